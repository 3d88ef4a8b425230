// Pack buffers and the packing of every kind of value.

#include "source/entity/system/en_pack.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/system/fatal.h"
#include "source/entity/system/operational_states.h"
#include "source/entity/system/en_attributes.h"
#include "source/entity/system/en_comms.h"
#include "source/entity/system/en_create.h"
#include "source/entity/system/en_list.h"
#include "source/entity/system/en_main.h"
#include "source/entity/system/en_world.h"

// Turns entity values into bit fields in memory the caller supplies, and reads them back. Every
// value, whatever its kind, ends in pack_field or unpack_field, which act on the current buffer
// held in the shared pack_buffers. The stream stores neither types nor widths, so a reader has to
// make the matching unpack calls in the order of the pack calls and with the same attribute rows.
// Running out of room or meeting unusable data sets a flag that stays set until the buffer is
// closed, so callers can make a whole series of calls and check once. A buffer marked
// discrete-only skips floats and vectors and can replace a run of members by a sum that ignores
// their order.
pack_buffer_state pack_buffers;

namespace {

constexpr double two_pi = 6.283185307179586;

// The bits of a byte in the other order: a field's low bit goes to the high end.
struct reversed_bytes
{
	unsigned char table[256];

	constexpr reversed_bytes() : table()
	{
		// Bit b of the index becomes bit 7 - b of the entry: 6 (00000110) gives 0x60 (01100000).
		for (int i = 0; i < 256; i++)
		{
			int r = 0;
			for (int b = 0; b < 8; b++)
				if (i & (1 << b))
					r |= 0x80 >> b;
			table[i] = static_cast<unsigned char>(r);
		}
	}
};

constexpr reversed_bytes reversed;

// The low k bits (1 to 8) of value, reversed into k bits.
inline unsigned reverse_bits(unsigned value, int k)
{
	// Bits of value above the low k land in the low 8 - k bits of the table entry and are shifted
	// out, so the caller need not mask them. For 6 in 3 bits, 0x60 >> 5 gives 3, which is 110
	// turned into 011.
	return reversed.table[value & 0xff] >> (8 - k);
}

inline unsigned low_mask(int bits)
{
	// Shifting a 32-bit value by 32 is undefined, so the full width has its own case.
	return bits >= 32 ? 0xffffffffu : (1u << bits) - 1u;
}

// Takes the first free record and makes it current, so from here on the pack or unpack calls go to
// the new buffer until it is closed.
void open_buffer(pack_buffer *records, int count, pack_buffer **current, unsigned char *memory, int size, const char *exhausted)
{
	pack_buffer *pb = nullptr;
	for (int i = 0; i < count; i++)
	{
		// A null start is the only mark of a free record, which is why the memory must not be
		// null.
		if (!records[i].start)
		{
			pb = &records[i];
			break;
		}
	}
	if (!pb)
		report_fatal_error("%s", exhausted);
	ASSERT(memory);
	pb->start = memory;
	pb->current = memory;
	pb->size = size;
	// Eight bits left means the byte at current is untouched. Its old contents are still there;
	// pack_field clears it at the first write.
	pb->bits_left = 8;
	pb->discrete_only = 0;
	pb->unordered_run = 0;
	pb->unordered_member = -1;
	pb->unordered_sum = 0;
	// nothing fits in no memory, not even the first bit
	pb->overflow = size <= 0;
	*current = pb;
}

void close_buffer(pack_buffer *records, int count, pack_buffer **current)
{
	(*current)->start = nullptr;
	(*current)->current = nullptr;
	*current = nullptr;
	// Runs after the closed record's start is cleared, so it can't be picked again. With two
	// records at most one is still open; with none, current stays null.
	for (int i = 0; i < count; i++)
	{
		if (records[i].start)
			*current = &records[i];
	}
}

// Writes the value in pieces, each filling what is left of one byte. For 0xABC in 12 bits on an
// empty buffer, the low 8 bits 0xBC are reversed to 0x3D and fill the first byte; the remaining
// 0xA is reversed in 4 bits to 5 and shifted up by 4, so the second byte is 0x50 with 4 bits left.
void pack_field(unsigned value, int bits)
{
	pack_buffer *pb = pack_buffers.current_pack;
	ASSERT(pb);
	ASSERT(bits >= 1 && bits <= 32);
	if (pb->overflow)
		return;
	// Cuts the sign bits of a negative number down to the field: -1 in 20 bits becomes 0xFFFFF.
	value &= low_mask(bits);
	while (bits > 0)
	{
		// The step to the next byte waits until another bit needs it. A full last byte therefore
		// keeps bits_left at 0, a stream that exactly fills its memory does not overflow, and
		// close_pack_buffer counts no byte that was never written.
		if (pb->bits_left == 0)
		{
			if (pb->current + 1 >= pb->start + pb->size)
			{
				pb->overflow = 1;
				return;
			}
			pb->current++;
			pb->bits_left = 8;
		}
		// The pieces are ORed in, so whatever the memory held before must go first. This also
		// leaves the unused low bits of the last byte 0.
		if (pb->bits_left == 8)
			*pb->current = 0;
		int k = bits < pb->bits_left ? bits : pb->bits_left;
		*pb->current = static_cast<unsigned char>(*pb->current | (reverse_bits(value, k) << (pb->bits_left - k)));
		value >>= k;
		bits -= k;
		pb->bits_left -= k;
	}
}

// The mirror of pack_field. From the bytes 0x3D and 0x50 a 12-bit read takes 0x3D, reversed to
// 0xBC, then the upper 4 bits of 0x50, reversed to 0xA and placed at bit 8, which gives 0xABC.
unsigned unpack_field(int bits)
{
	pack_buffer *pb = pack_buffers.current_unpack;
	ASSERT(pb);
	ASSERT(bits >= 1 && bits <= 32);
	if (pb->overflow)
		return 0;
	unsigned value = 0;
	int got = 0;
	while (got < bits)
	{
		if (pb->bits_left == 0)
		{
			if (pb->current + 1 >= pb->start + pb->size)
			{
				// The bits already gathered are dropped, so a field cut off by the end reads 0
				// rather than part of a value.
				pb->overflow = 1;
				return 0;
			}
			pb->current++;
			pb->bits_left = 8;
		}
		int k = bits - got < pb->bits_left ? bits - got : pb->bits_left;
		// The shift removes bits still to be read and the mask removes bits read earlier.
		unsigned chunk = (*pb->current >> (pb->bits_left - k)) & low_mask(k);
		value |= reverse_bits(chunk, k) << got;
		got += k;
		pb->bits_left -= k;
	}
	return value;
}

// When the field's top bit is set, all bits above the field are set too: 0xFFFFF in 20 bits
// becomes -1. A 32-bit field already has its sign in place.
inline int sign_extend(unsigned value, int bits)
{
	if (bits < 32 && (value & (1u << (bits - 1))))
		value |= ~low_mask(bits);
	return static_cast<int>(value);
}

// Float to int truncating toward zero; out of range saturates and NaN gives 0, so that
// no value, however it came, is undefined to convert.
int truncate_to_int(double value)
{
	if (!(value == value))
		return 0;
	// The comparison is made in double, which holds both int limits exactly; a float would round
	// 2147483647 up.
	if (value >= 2147483647.0)
		return 2147483647;
	if (value <= -2147483648.0)
		return -2147483647 - 1;
	return static_cast<int>(value);
}

unsigned float_bits(float value)
{
	// Copying the bytes keeps the exact bit pattern, and avoids the undefined behaviour of reading
	// a float through an integer pointer.
	std::uint32_t bits;
	std::memcpy(&bits, &value, sizeof(bits));
	return bits;
}

float bits_float(unsigned bits)
{
	std::uint32_t b = bits;
	float value;
	std::memcpy(&value, &b, sizeof(value));
	return value;
}

// An enumeration value read from the stream: inside [0, count) or the stream is unusable.
int checked_enumeration(unsigned value, int count)
{
	// The value is unsigned, so one comparison covers the whole range.
	if (value < static_cast<unsigned>(count))
		return static_cast<int>(value);
	set_unpack_buffer_overflow();
	return 0;
}

// How one vector pack type stores x, y and z: each component is multiplied by the scale, truncated
// and kept in its own number of bits. The step between stored values is 1 / scale.
struct vec3d_pack_form
{
	float scale;
	int bits[3];
	int is_signed[3];
};

// Indexed by pack type, so the rows must keep the order of that enumeration. A position has steps
// of 1/16, with x and z from 0 to just under 524288 and y from -65536 to just under 65536. A unit
// vector's 1.0 becomes 2047, the largest value 12 signed bits hold. The raw row's scale and widths
// are not read.
const vec3d_pack_form vec3d_pack_forms[NUM_VEC3D_PACK_TYPES] =
{
	{0.0f, {32, 32, 32}, {0, 0, 0}},       // raw
	{2047.0f, {12, 12, 12}, {1, 1, 1}},    // unit vector
	{16.0f, {23, 21, 23}, {0, 1, 0}},      // position
	{4.0f, {14, 14, 14}, {1, 1, 1}},       // relative position
	{8.0f, {10, 10, 10}, {1, 1, 1}},       // initial velocity
	{64.0f, {18, 18, 18}, {1, 1, 1}},      // motion vector
};

int received_int_value_limits[NUM_INT_TYPES];
// Sub types have a limit per entity type, because the table a sub type indexes depends on the type
// of its entity.
int received_sub_type_limits[NUM_ENTITY_TYPES];

}  // namespace

// ---- buffers ----

void open_pack_buffer(unsigned char *memory, int size)
{
	open_buffer(pack_buffers.pack, NUM_PACK_BUFFERS, &pack_buffers.current_pack, memory, size, "Exhausted pack buffers");
}

int close_pack_buffer(void)
{
	pack_buffer *pb = pack_buffers.current_pack;
	ASSERT(pb);
	int length;
	// Since the step to a new byte waits for a bit to write, 8 bits left happens only at the very
	// start, and the length is then 0. After 12 bits current is at byte 1, which gives 2 bytes.
	if (pb->bits_left == 8)
		length = static_cast<int>(pb->current - pb->start);   // the current byte untouched
	else
		length = static_cast<int>(pb->current - pb->start) + 1;
	close_buffer(pack_buffers.pack, NUM_PACK_BUFFERS, &pack_buffers.current_pack);
	return length;
}

// Holds for this buffer alone, and opening a record clears it again.
void set_pack_buffer_discrete_only(void)
{
	ASSERT(pack_buffers.current_pack);
	pack_buffers.current_pack->discrete_only = 1;
}

namespace
{
// The pack buffer's write position set back to a bit it has passed; the bits after it
// are cleared for the fields that follow.
void rewind_pack_buffer(pack_buffer *pb, int bit)
{
	if (bit <= 0)
	{
		pb->current = pb->start;
		pb->bits_left = 8;
		return;
	}
	// Goes to the byte holding the last kept bit, the state pack_field itself would have left. Bit
	// 12 gives byte 1 with 4 bits left; bit 8 gives byte 0 with none left, not byte 1 with 8. The
	// bits after it must be cleared because pack_field clears only a byte it starts.
	pb->current = pb->start + (bit - 1) / 8;
	pb->bits_left = 8 - ((bit - 1) % 8 + 1);
	*pb->current = static_cast<unsigned char>(*pb->current & ~((1u << pb->bits_left) - 1u));
}

// The open member's bits leave the stream and join the run's sum.
void close_unordered_member(pack_buffer *pb)
{
	// The start is taken and reset first, so a call with no member open, as at the first member of
	// a run, does nothing.
	const int from = pb->unordered_member;
	pb->unordered_member = -1;
	if (from < 0 || pb->overflow)
		return;
	const int to = get_pack_buffer_bit_size();
	// the member's length and its bits, eight to a byte
	digest_hash h;
	// Hashing the length keeps apart members that differ only in trailing zero bits, such as three
	// 0 bits and four.
	h.add_word(static_cast<unsigned>(to - from));
	unsigned byte = 0;
	for (int bit = from; bit < to; bit++)
	{
		byte = (byte << 1) | ((pb->start[bit / 8] >> (7 - bit % 8)) & 1u);
		if ((bit - from) % 8 == 7)
			h.add(byte), byte = 0;
	}
	h.add(byte);
	// Addition gives the same total in any order, wrapping at 64 bits, and two equal members still
	// both count, where an exclusive or would cancel them.
	pb->unordered_sum += h.value;
	// The next member is packed over the same place, so a run takes only the room of its longest
	// member while open.
	rewind_pack_buffer(pb, from);
}
}

void begin_pack_unordered_run(void)
{
	pack_buffer *pb = pack_buffers.current_pack;
	if (!pb || !pb->discrete_only)
		return;
	// There is one sum and one start per buffer, so runs cannot nest.
	ASSERT(!pb->unordered_run);
	pb->unordered_run = 1;
	pb->unordered_member = -1;
	pb->unordered_sum = 0;
}

void begin_pack_unordered_member(void)
{
	pack_buffer *pb = pack_buffers.current_pack;
	if (!pb || !pb->unordered_run)
		return;
	// Starting a member also ends the one before it, so members need no end call of their own.
	close_unordered_member(pb);
	pb->unordered_member = get_pack_buffer_bit_size();
}

void end_pack_unordered_run(void)
{
	pack_buffer *pb = pack_buffers.current_pack;
	if (!pb || !pb->unordered_run)
		return;
	// The last member has no successor to close it. It has to be closed before the sum is packed,
	// since closing moves the write position back.
	close_unordered_member(pb);
	pb->unordered_run = 0;
	// pack_field takes at most 32 bits, so the 64-bit sum goes in two halves, low half first. An
	// empty run packs zeros.
	pack_field(static_cast<unsigned>(pb->unordered_sum), 32);
	pack_field(static_cast<unsigned>(pb->unordered_sum >> 32), 32);
}

int get_pack_buffer_bit_size(void)
{
	const pack_buffer *pb = pack_buffers.current_pack;
	if (!pb)
		return 0;
	// With current at byte 1 and 4 bits left this is 8 + 8 - 4 = 12, and on a fresh buffer 0.
	return static_cast<int>(pb->current - pb->start) * 8 + 8 - pb->bits_left;
}

int get_pack_buffer_overflow(void)
{
	ASSERT(pack_buffers.current_pack);
	return pack_buffers.current_pack->overflow;
}

void open_unpack_buffer(const unsigned char *data, int size)
{
	// the bytes are only read
	open_buffer(pack_buffers.unpack, NUM_UNPACK_BUFFERS, &pack_buffers.current_unpack, const_cast<unsigned char *>(data), size,
		"Exhausted unpack buffers");
}

void close_unpack_buffer(void)
{
	ASSERT(pack_buffers.current_unpack);
	close_buffer(pack_buffers.unpack, NUM_UNPACK_BUFFERS, &pack_buffers.current_unpack);
}

int get_unpack_buffer_overflow(void)
{
	ASSERT(pack_buffers.current_unpack);
	return pack_buffers.current_unpack->overflow;
}

void set_unpack_buffer_overflow(void)
{
	ASSERT(pack_buffers.current_unpack);
	pack_buffers.current_unpack->overflow = 1;
}

int get_unpack_buffer_bit_position(void)
{
	const pack_buffer *pb = pack_buffers.current_unpack;
	if (!pb)
		return 0;
	return static_cast<int>(pb->current - pb->start) * 8 + 8 - pb->bits_left;
}

// Lets a reader refuse a count before it loops on it. With 64 bits left, 8 fields of 8 bits pass
// and 9 do not. The product is formed in 64 bits so that a huge count cannot wrap round to a small
// one.
int check_unpack_count(int count, int bits_each)
{
	const pack_buffer *pb = pack_buffers.current_unpack;
	ASSERT(pb);
	long long left = (long long)pb->size * 8 - get_unpack_buffer_bit_position();
	if (count >= 0 && !pb->overflow && (long long)count * bits_each <= left)
		return 1;
	set_unpack_buffer_overflow();
	return 0;
}

int get_pack_buffer_open(void)
{
	return pack_buffers.current_pack != nullptr;
}

int get_unpack_buffer_open(void)
{
	return pack_buffers.current_unpack != nullptr;
}

// ---- raw fields ----

void pack_signed_data(int value, int bits)
{
	// Signed and unsigned fields are written alike; only the reader's choice of unpack call
	// decides whether the top bit is a sign.
	pack_field(static_cast<unsigned>(value), bits);
}

void pack_unsigned_data(int value, int bits)
{
	pack_field(static_cast<unsigned>(value), bits);
}

int unpack_signed_data(int bits)
{
	return sign_extend(unpack_field(bits), bits);
}

int unpack_unsigned_data(int bits)
{
	// A full 32-bit field with its top bit set comes back as a negative int.
	return static_cast<int>(unpack_field(bits));
}

// ---- values by their rows ----

void pack_int_value(entity *, int int_type, int value)
{
	ASSERT(int_type >= 0 && int_type < NUM_INT_TYPES);
	const int_type_data &row = int_type_database[int_type];
	switch (row.pack_type)
	{
		case INT_PACK_TYPE_SIGNED:
			pack_signed_data(value, row.pack_size);
			break;
		case INT_PACK_TYPE_UNSIGNED:
			pack_unsigned_data(value, row.pack_size);
			break;
		default:
			report_fatal_error("Invalid int pack type = %d", row.pack_type);
	}
}

int unpack_int_value(entity *en, int int_type)
{
	// The type may itself have come from the stream, so a bad one spoils the stream here, whereas
	// pack_int_value asserts.
	if (int_type < 0 || int_type >= NUM_INT_TYPES)
	{
		set_unpack_buffer_overflow();
		return 0;
	}
	const int_type_data &row = int_type_database[int_type];
	int value;
	switch (row.pack_type)
	{
		case INT_PACK_TYPE_SIGNED:
			value = unpack_signed_data(row.pack_size);
			break;
		case INT_PACK_TYPE_UNSIGNED:
			value = unpack_unsigned_data(row.pack_size);
			break;
		default:
			report_fatal_error("Invalid int pack type = %d", row.pack_type);
	}
	// Checked after the field is read, because the limit applies to the decoded value.
	if (!check_received_int_value(en, int_type, value))
	{
		set_unpack_buffer_overflow();
		return 0;
	}
	return value;
}

void reset_received_int_value_limits(void)
{
	for (int &limit : received_int_value_limits)
		limit = 0;
	for (int &limit : received_sub_type_limits)
		limit = 0;
	// These two tables belong to the entity system, so their limits are put back straight after
	// clearing.
	received_int_value_limits[INT_TYPE_OPERATIONAL_STATE] = NUM_OPERATIONAL_STATE_TYPES;
	received_int_value_limits[INT_TYPE_LIST_TYPE] = NUM_LIST_TYPES;
}

void set_received_int_value_limit(int int_type, int limit)
{
	ASSERT(int_type >= 0 && int_type < NUM_INT_TYPES);
	received_int_value_limits[int_type] = limit;
}

void set_received_sub_type_limit(int entity_type, int limit)
{
	ASSERT(entity_type >= 0 && entity_type < NUM_ENTITY_TYPES);
	received_sub_type_limits[entity_type] = limit;
}

int check_received_int_value(entity *en, int int_type, int value)
{
	if (int_type < 0 || int_type >= NUM_INT_TYPES)
		return 0;
	int limit = received_int_value_limits[int_type];
	// Without an entity the sub type falls back to the general limit of its int type.
	if (int_type == INT_TYPE_ENTITY_SUB_TYPE && en)
		limit = received_sub_type_limits[get_local_entity_type(en)];
	// A limit of 0 accepts anything, negative values included; otherwise the value must lie from 0
	// to limit - 1.
	return limit == 0 || (value >= 0 && value < limit);
}

void pack_float_value(entity *, int float_type, float value)
{
	// Nothing is written in place of the value, so a discrete-only stream cannot be read back with
	// the unpack calls.
	if (pack_buffers.current_pack && pack_buffers.current_pack->discrete_only)
		return;
	ASSERT(float_type >= 0 && float_type < NUM_FLOAT_TYPES);
	const float_type_data &row = float_type_database[float_type];
	// Fixed point: with 3 integer and 8 fraction bits the scale is 256, so 1.5 is stored as 384. A
	// signed row takes one bit more for the sign, so -1.5 is -384 in 12 bits, and
	// unpack_float_value divides it back to -1.5.
	double scale = static_cast<double>(1 << row.fraction_bits);
	int bits = row.integer_bits + row.fraction_bits;
	switch (row.pack_type)
	{
		case FLOAT_PACK_TYPE_RAW:
			pack_unsigned_data(static_cast<int>(float_bits(value)), 32);
			break;
		case FLOAT_PACK_TYPE_SIGNED_ANGLE:
			// fmod brings the angle within one turn and keeps its sign, so the integer bits need
			// to cover only values below two pi.
			pack_signed_data(truncate_to_int(std::fmod(static_cast<double>(value), two_pi) * scale), bits + 1);
			break;
		case FLOAT_PACK_TYPE_UNSIGNED_ANGLE:
			pack_unsigned_data(truncate_to_int(std::fmod(static_cast<double>(value), two_pi) * scale), bits);
			break;
		case FLOAT_PACK_TYPE_SIGNED:
			pack_signed_data(truncate_to_int(static_cast<double>(value) * scale), bits + 1);
			break;
		case FLOAT_PACK_TYPE_UNSIGNED:
			pack_unsigned_data(truncate_to_int(static_cast<double>(value) * scale), bits);
			break;
		default:
			report_fatal_error("Invalid float pack type = %d", row.pack_type);
	}
}

float unpack_float_value(entity *, int float_type)
{
	if (float_type < 0 || float_type >= NUM_FLOAT_TYPES)
	{
		set_unpack_buffer_overflow();
		return 0.0f;
	}
	const float_type_data &row = float_type_database[float_type];
	float scale = static_cast<float>(1 << row.fraction_bits);
	int bits = row.integer_bits + row.fraction_bits;
	switch (row.pack_type)
	{
		case FLOAT_PACK_TYPE_RAW:
			return bits_float(unpack_field(32));
		case FLOAT_PACK_TYPE_SIGNED_ANGLE:
		case FLOAT_PACK_TYPE_SIGNED:
			// The extra bit must match the one pack_float_value adds, or every later field would
			// be read from the wrong place.
			return static_cast<float>(unpack_signed_data(bits + 1)) / scale;
		case FLOAT_PACK_TYPE_UNSIGNED_ANGLE:
		case FLOAT_PACK_TYPE_UNSIGNED:
			return static_cast<float>(unpack_unsigned_data(bits)) / scale;
		default:
			report_fatal_error("Invalid float pack type = %d", row.pack_type);
	}
}

void pack_vec3d(entity *, int vec3d_type, const vec3d *value)
{
	if (pack_buffers.current_pack && pack_buffers.current_pack->discrete_only)
		return;
	ASSERT(vec3d_type >= 0 && vec3d_type < NUM_VEC3D_TYPES);
	int pack_type = vec3d_type_database[vec3d_type].pack_type;
	// The pack type comes from the attribute table and not from the stream, so a bad one is fatal
	// instead of an overflow.
	if (pack_type < 0 || pack_type >= NUM_VEC3D_PACK_TYPES)
		report_fatal_error("Invalid vec3d pack type = %d", pack_type);
	const float components[3] = {value->x, value->y, value->z};
	const vec3d_pack_form &form = vec3d_pack_forms[pack_type];
	for (int i = 0; i < 3; i++)
	{
		if (pack_type == VEC3D_PACK_TYPE_RAW)
			pack_unsigned_data(static_cast<int>(float_bits(components[i])), 32);
		else
			pack_field(static_cast<unsigned>(truncate_to_int(static_cast<double>(components[i]) * form.scale)), form.bits[i]);
	}
}

void unpack_vec3d(entity *, int vec3d_type, vec3d *value)
{
	if (vec3d_type < 0 || vec3d_type >= NUM_VEC3D_TYPES)
	{
		set_unpack_buffer_overflow();
		*value = {0.0f, 0.0f, 0.0f};
		return;
	}
	int pack_type = vec3d_type_database[vec3d_type].pack_type;
	if (pack_type < 0 || pack_type >= NUM_VEC3D_PACK_TYPES)
		report_fatal_error("Invalid vec3d pack type = %d", pack_type);
	const vec3d_pack_form &form = vec3d_pack_forms[pack_type];
	float components[3];
	for (int i = 0; i < 3; i++)
	{
		if (pack_type == VEC3D_PACK_TYPE_RAW)
			components[i] = bits_float(unpack_field(32));
		else if (form.is_signed[i])
			components[i] = static_cast<float>(unpack_signed_data(form.bits[i])) * (1.0f / form.scale);
		else
			components[i] = static_cast<float>(unpack_unsigned_data(form.bits[i])) * (1.0f / form.scale);
	}
	*value = {components[0], components[1], components[2]};
	// Truncation shortens a direction slightly: 0.7071 is stored as 1447 and read as 0.7069, so it
	// is brought back to unit length. A position's fields can hold points beyond the map, hence
	// the clamp.
	if (pack_type == VEC3D_PACK_TYPE_UNIT_VECTOR)
		normalise_any_3d_vector(value);
	else if (pack_type == VEC3D_PACK_TYPE_POSITION)
		bound_position_to_map_volume(value);
}

void pack_attitude_matrix(entity *en, const matrix3x3 attitude)
{
	float heading = std::atan2(attitude[2][0], attitude[2][2]);
	// Rounding can leave the matrix element just past 1 or -1, where asin would give NaN.
	float pitch = std::asin(std::fmax(-1.0f, std::fmin(1.0f, attitude[2][1])));
	float roll = std::atan2(-attitude[0][1], attitude[1][1]);
	pack_attitude_angles(en, heading, pitch, roll);
}

void unpack_attitude_matrix(entity *en, matrix3x3 attitude)
{
	float heading, pitch, roll;
	unpack_attitude_angles(en, &heading, &pitch, &roll);
	// The matrix is rebuilt from three rounded angles, so it is close to the packed one but not
	// bit for bit the same.
	get_3d_transformation_matrix(attitude, heading, pitch, roll);
}

void pack_attitude_angles(entity *en, float heading, float pitch, float roll)
{
	// The order heading, pitch, roll is part of the format and must match unpack_attitude_angles.
	pack_float_value(en, FLOAT_TYPE_HEADING, heading);
	pack_float_value(en, FLOAT_TYPE_PITCH, pitch);
	pack_float_value(en, FLOAT_TYPE_ROLL, roll);
}

void unpack_attitude_angles(entity *en, float *heading, float *pitch, float *roll)
{
	*heading = unpack_float_value(en, FLOAT_TYPE_HEADING);
	*pitch = unpack_float_value(en, FLOAT_TYPE_PITCH);
	*roll = unpack_float_value(en, FLOAT_TYPE_ROLL);
}

void pack_char_value(entity *, int, char value)
{
	pack_unsigned_data(value, CHAR_VALUE_PACK_SIZE);
}

char unpack_char_value(entity *, int)
{
	return static_cast<char>(unpack_unsigned_data(CHAR_VALUE_PACK_SIZE));
}

void pack_string(entity *, int, const char *text)
{
	// A null text packs just the end character, so it reads back as an empty one.
	if (text)
	{
		for (int i = 0; i < MAX_PACKED_STRING_LENGTH && text[i]; i++)
			pack_unsigned_data(text[i], CHAR_VALUE_PACK_SIZE);
	}
	pack_unsigned_data(0, CHAR_VALUE_PACK_SIZE);
}

void unpack_string(entity *, int, char *text)
{
	// Reads up to 256 characters, 255 of text and the end. A stream that runs out gives 0, which
	// also ends the text.
	for (int i = 0; i <= MAX_PACKED_STRING_LENGTH; i++)
	{
		int c = unpack_unsigned_data(CHAR_VALUE_PACK_SIZE);
		text[i] = static_cast<char>(c);
		if (c == 0)
			return;
	}
	// 255 characters and no end: not a text this system wrote
	text[MAX_PACKED_STRING_LENGTH] = '\0';
	set_unpack_buffer_overflow();
}

// ---- entities and enumerations ----

void pack_entity_index(int index)
{
	pack_signed_data(index, ENTITY_INDEX_PACK_SIZE);
}

int unpack_entity_index(void)
{
	return unpack_signed_data(ENTITY_INDEX_PACK_SIZE);
}

void pack_entity_safe_ptr(entity *en)
{
	pack_entity_index(get_local_entity_safe_index(en));
}

entity *unpack_entity_safe_ptr(void)
{
	int index = unpack_entity_index();
	// -1 is the one index that means no entity. A stream that has run out gives index 0 and not
	// -1, so the overflow flag, not a null result, tells the caller of it.
	if (index == -1)
		return nullptr;
	if (!check_entity_index(index))
	{
		set_unpack_buffer_overflow();
		return nullptr;
	}
	return get_local_entity_from_index(index);
}

void pack_entity_type(int type)
{
	ASSERT(type >= 0 && type < NUM_ENTITY_TYPES);
	pack_unsigned_data(type, ENTITY_TYPE_PACK_SIZE);
}

int unpack_entity_type(void)
{
	// The 0 returned for a bad or exhausted stream is also a valid type, so the caller can tell
	// them apart only by the overflow flag.
	return checked_enumeration(unpack_field(ENTITY_TYPE_PACK_SIZE), NUM_ENTITY_TYPES);
}

void pack_char_type(int char_type)
{
	ASSERT(char_type >= 0 && char_type < NUM_CHAR_TYPES);
	pack_unsigned_data(char_type, CHAR_TYPE_PACK_SIZE);
}

int unpack_char_type(void)
{
	return checked_enumeration(unpack_field(CHAR_TYPE_PACK_SIZE), NUM_CHAR_TYPES);
}

void pack_float_type(int float_type)
{
	ASSERT(float_type >= 0 && float_type < NUM_FLOAT_TYPES);
	pack_unsigned_data(float_type, FLOAT_TYPE_PACK_SIZE);
}

int unpack_float_type(void)
{
	return checked_enumeration(unpack_field(FLOAT_TYPE_PACK_SIZE), NUM_FLOAT_TYPES);
}

void pack_int_type(int int_type)
{
	ASSERT(int_type >= 0 && int_type < NUM_INT_TYPES);
	pack_unsigned_data(int_type, INT_TYPE_PACK_SIZE);
}

int unpack_int_type(void)
{
	return checked_enumeration(unpack_field(INT_TYPE_PACK_SIZE), NUM_INT_TYPES);
}

void pack_string_type(int string_type)
{
	ASSERT(string_type >= 0 && string_type < NUM_STRING_TYPES);
	pack_unsigned_data(string_type, STRING_TYPE_PACK_SIZE);
}

int unpack_string_type(void)
{
	return checked_enumeration(unpack_field(STRING_TYPE_PACK_SIZE), NUM_STRING_TYPES);
}

void pack_vec3d_type(int vec3d_type)
{
	ASSERT(vec3d_type >= 0 && vec3d_type < NUM_VEC3D_TYPES);
	pack_unsigned_data(vec3d_type, VEC3D_TYPE_PACK_SIZE);
}

int unpack_vec3d_type(void)
{
	return checked_enumeration(unpack_field(VEC3D_TYPE_PACK_SIZE), NUM_VEC3D_TYPES);
}

void pack_list_type(int list_type)
{
	// pack_field keeps just the low bits, so an unchecked 70 in 6 bits would arrive as 6, a
	// different list.
	ASSERT(list_type >= 0 && list_type < NUM_LIST_TYPES);
	pack_unsigned_data(list_type, LIST_TYPE_PACK_SIZE);
}

int unpack_list_type(void)
{
	return checked_enumeration(unpack_field(LIST_TYPE_PACK_SIZE), NUM_LIST_TYPES);
}

void pack_entity_attribute(int attribute)
{
	ASSERT(attribute >= 0 && attribute < NUM_ENTITY_ATTRIBUTES);
	pack_unsigned_data(attribute, ENTITY_ATTRIBUTE_PACK_SIZE);
}

int unpack_entity_attribute(void)
{
	return checked_enumeration(unpack_field(ENTITY_ATTRIBUTE_PACK_SIZE), NUM_ENTITY_ATTRIBUTES);
}

void pack_entity_comms_message(int message)
{
	ASSERT(message >= 0 && message < NUM_ENTITY_COMMS_MESSAGES);
	pack_unsigned_data(message, ENTITY_COMMS_MESSAGE_PACK_SIZE);
}

int unpack_entity_comms_message(void)
{
	// One message outside the table sets the overflow flag, so the messages after it are not
	// decoded from a stream that has lost its place.
	return checked_enumeration(unpack_field(ENTITY_COMMS_MESSAGE_PACK_SIZE), NUM_ENTITY_COMMS_MESSAGES);
}
