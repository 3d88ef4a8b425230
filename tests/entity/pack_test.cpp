// Bit packing: the bit order, every pack type against hand-worked bytes and values,
// the overflow rules at the end of a buffer, nesting, and what a reader does with
// enumeration values and texts that no packer of ours writes.

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "tests/entity/entity_fixture.h"
#include "tests/support/test_support.h"

namespace {

// Fixture for the packing tests. It owns one block of bytes to pack into and puts the shared state
// in pack_buffers back to its initial value before and after each test, so a buffer left open by a
// failed test can't shift the nesting depth of the next one.
struct EntityPack : EntityTest
{
	// The tests' scratch buffer. It is filled with 0x55 rather than 0, so a byte the packer never
	// touched can be told from one it wrote as zero.
	unsigned char memory[4096];

	void SetUp() override
	{
		EntityTest::SetUp();
		pack_buffers = {};
		// Positions are clamped to the map when they are unpacked, so the dimensions must be set
		// before a test reads one. Tests that depend on other limits set their own.
		set_map_dimensions(64, 64, 1024);
		std::memset(memory, 0x55, sizeof(memory));
	}

	void TearDown() override
	{
		pack_buffers = {};
		EntityTest::TearDown();
	}

	// Packs with the function into a fresh buffer of the size; the bytes packed.
	template <typename F>
	std::vector<unsigned char> pack(F function, int size = 4096)
	{
		// The size must not exceed the 4096 bytes of memory, since the packer is told the size and
		// not the real extent of the array. The result is a copy, so a test may call pack again,
		// or open memory itself, without disturbing bytes it got earlier.
		open_pack_buffer(memory, size);
		function();
		int length = close_pack_buffer();
		return std::vector<unsigned char>(memory, memory + length);
	}
};

TEST_F(EntityPack, BitOrderIsLowBitFirstIntoTheTopOfEachByte)
{
	struct field_case
	{
		int value;
		int bits;
		std::vector<unsigned char> bytes;
	};
	// Worked example: 5 in 3 bits is 101, sent from the low bit as 1, 0, 1 into the top of the
	// byte, which gives 1010 0000 = 0xA0. 6 is 110, sent as 0, 1, 1, which gives 0x60. In the
	// 32-bit case each byte comes out mirrored and the low byte goes first: 0x78 becomes 0x1E. The
	// unused bits of the last byte are expected to be 0 even though memory held 0x55.
	const field_case cases[] = {
		{5, 3, {0xA0}},
		{6, 3, {0x60}},
		{1, 1, {0x80}},
		{0x01, 8, {0x80}},
		{0x80, 8, {0x01}},
		{0x0F, 12, {0xF0, 0x00}},
		{0x800, 12, {0x00, 0x10}},
		{-1, 20, {0xFF, 0xFF, 0xF0}},
		{0x12345678, 32, {0x1E, 0x6A, 0x2C, 0x48}},
	};
	for (const field_case &c : cases)
	{
		EXPECT_EQ(pack([&] { pack_unsigned_data(c.value, c.bits); }), c.bytes) << c.value << " in " << c.bits;
		open_unpack_buffer(c.bytes.data(), (int)c.bytes.size());
		// A shift by 32 is undefined for a 32-bit unsigned, so the full width gets its mask apart.
		// The mask is needed for values wider than their field: -1 in 20 bits reads back unsigned
		// as 0xFFFFF.
		unsigned mask = c.bits == 32 ? 0xffffffffu : (1u << c.bits) - 1u;
		EXPECT_EQ((unsigned)unpack_unsigned_data(c.bits), (unsigned)c.value & mask);
		close_unpack_buffer();
	}
}

TEST_F(EntityPack, FieldsRunOnAcrossBytesAndReadBackInOrder)
{
	// The widths are chosen so that most fields start in the middle of a byte. -1 and 1048575 in
	// 20 bits are the same twenty 1 bits; the stream holds no sign, so the reader must pick the
	// signed or unsigned call that matches the writer.
	std::vector<unsigned char> bytes = pack([] {
		pack_unsigned_data(5, 3);
		pack_signed_data(-1, 20);
		pack_unsigned_data(1048575, 20);
		pack_signed_data(-300, 11);
		pack_unsigned_data(0, 1);
		pack_unsigned_data(0x7fffffff, 32);
	});
	// 87 bits in all, and (87 + 7) / 8 = 11 bytes, as a partly filled last byte counts as a whole
	// one.
	EXPECT_EQ((int)bytes.size(), (3 + 20 + 20 + 11 + 1 + 32 + 7) / 8);
	open_unpack_buffer(bytes.data(), (int)bytes.size());
	EXPECT_EQ(unpack_unsigned_data(3), 5);
	EXPECT_EQ(unpack_signed_data(20), -1);
	EXPECT_EQ(unpack_unsigned_data(20), 1048575);
	EXPECT_EQ(unpack_signed_data(11), -300);
	EXPECT_EQ(unpack_unsigned_data(1), 0);
	EXPECT_EQ(unpack_unsigned_data(32), 0x7fffffff);
	EXPECT_FALSE(get_unpack_buffer_overflow());
	close_unpack_buffer();
}

TEST_F(EntityPack, ReadingLeavesTheBytesAsTheyWere)
{
	std::vector<unsigned char> bytes = pack([] { pack_unsigned_data(0xABCDE, 20); });
	std::vector<unsigned char> copy = bytes;
	// The second pass would fail if the reader shifted or masked bits within the caller's buffer
	// instead of in a copy of its own.
	for (int pass = 0; pass < 2; pass++)
	{
		open_unpack_buffer(bytes.data(), (int)bytes.size());
		EXPECT_EQ(unpack_unsigned_data(20), 0xABCDE);
		close_unpack_buffer();
	}
	EXPECT_EQ(bytes, copy);
}

TEST_F(EntityPack, TheEndOfTheBufferSetsOverflowAndEveryLaterFieldIsIgnoredOrZero)
{
	open_pack_buffer(memory, 4);
	// 32 fields of one bit fill the 4 bytes exactly. A full buffer is not yet an overflow; the
	// 33rd bit is what sets the flag, and the length stays at 4.
	for (int i = 0; i < 32; i++)
		pack_unsigned_data(1, 1);
	EXPECT_FALSE(get_pack_buffer_overflow());
	pack_unsigned_data(1, 1);
	EXPECT_TRUE(get_pack_buffer_overflow());
	EXPECT_EQ(close_pack_buffer(), 4);
	EXPECT_EQ(memory[4], 0x55);   // nothing written beyond the end

	open_unpack_buffer(memory, 4);
	for (int i = 0; i < 32; i++)
		EXPECT_EQ(unpack_unsigned_data(1), 1);
	EXPECT_EQ(unpack_unsigned_data(1), 0);
	EXPECT_TRUE(get_unpack_buffer_overflow());
	close_unpack_buffer();

	// a field that only partly fits keeps its first bits, and the rest of the packing stops
	open_pack_buffer(memory, 1);
	// Six 1 bits leave room for two more, so the 4-bit field puts down its first two and the byte
	// becomes 0xFF. The last field is dropped, and the length doesn't grow past the buffer's size.
	pack_unsigned_data(0x3f, 6);
	pack_unsigned_data(0xf, 4);
	pack_unsigned_data(1, 1);
	EXPECT_TRUE(get_pack_buffer_overflow());
	EXPECT_EQ(close_pack_buffer(), 1);
	EXPECT_EQ(memory[0], 0xFF);

	// a field read across the end gives 0 as a whole, and so does every later field
	open_unpack_buffer(memory, 1);
	EXPECT_EQ(unpack_unsigned_data(4), 0xf);
	// Four bits are left and eight are asked for. The answer is 0, not the 0xF that could still be
	// read, and the 1-bit read after it gives 0 too although those four bits were never handed
	// out: overflow lasts until the buffer is closed.
	EXPECT_EQ(unpack_unsigned_data(8), 0);
	EXPECT_EQ(unpack_unsigned_data(1), 0);
	close_unpack_buffer();
}

TEST_F(EntityPack, EmptyBuffersCloseToNoBytes)
{
	open_pack_buffer(memory, 16);
	EXPECT_EQ(get_pack_buffer_bit_size(), 0);
	EXPECT_EQ(close_pack_buffer(), 0);
	EXPECT_EQ(memory[0], 0x55);
	EXPECT_EQ(get_pack_buffer_bit_size(), 0);

	// A buffer of size 0 may be opened, but the first field overflows it, and the byte at its
	// address stays untouched.
	open_pack_buffer(memory, 0);
	pack_unsigned_data(1, 1);
	EXPECT_TRUE(get_pack_buffer_overflow());
	EXPECT_EQ(close_pack_buffer(), 0);
	EXPECT_EQ(memory[0], 0x55);

	open_unpack_buffer(memory, 0);
	EXPECT_EQ(unpack_unsigned_data(1), 0);
	EXPECT_TRUE(get_unpack_buffer_overflow());
	close_unpack_buffer();
}

// Opening a buffer while another of its kind is open suspends the outer one, and closing brings it
// back at the bit where it stopped. Pack and unpack buffers each allow two levels. The calls
// without a buffer argument act on the innermost open one, so each open needs its own close.
TEST_F(EntityPack, TwoBuffersOfAKindNestAndAThirdIsFatal)
{
	unsigned char outer[8];
	open_pack_buffer(outer, 8);
	pack_unsigned_data(5, 3);
	open_pack_buffer(memory, 8);
	pack_unsigned_data(1, 1);
	EXPECT_EQ(get_pack_buffer_bit_size(), 1);
	unsigned char third[4];
	// The refused open must leave both open buffers as they were: the close that follows still
	// ends the inner buffer with its one byte.
	EXPECT_FATAL(open_pack_buffer(third, 4), "Exhausted pack buffers");
	EXPECT_EQ(close_pack_buffer(), 1);
	// back to the outer buffer, which goes on where it was
	EXPECT_EQ(get_pack_buffer_bit_size(), 3);
	pack_unsigned_data(1, 1);
	EXPECT_EQ(close_pack_buffer(), 1);
	// The outer buffer got 101 before the nesting and 1 after it: 1011 0000 = 0xB0.
	EXPECT_EQ(outer[0], 0xB0);
	EXPECT_FALSE(get_pack_buffer_open());

	open_unpack_buffer(outer, 1);
	open_unpack_buffer(memory, 1);
	EXPECT_FATAL(open_unpack_buffer(third, 4), "Exhausted unpack buffers");
	EXPECT_EQ(unpack_unsigned_data(1), 1);
	close_unpack_buffer();
	// The same four bits 1, 0, 1, 1 read as one field, low bit first: 1 + 4 + 8 = 13 = 0xD.
	EXPECT_EQ(unpack_unsigned_data(4), 0xD);
	close_unpack_buffer();
	EXPECT_FALSE(get_unpack_buffer_open());
}

TEST_F(EntityPack, IntValuesTakeTheirRowsWidthAndSign)
{
	struct int_case
	{
		int int_type;
		int value;
		int bits;
		int read_back;
	};
	// The row of each int type fixes both width and sign. 5 is 101, and a 2-bit side keeps 01, so
	// it reads back as 1 with no overflow reported. Kills and damage level are both 16 bits wide,
	// but -2 returns as -2 in the one and 65535 as 65535 in the other. -1024 is the lowest value
	// that 11 signed bits can hold.
	const int_case cases[] = {
		{INT_TYPE_ALIVE, 1, 1, 1},
		{INT_TYPE_SIDE, 2, 2, 2},
		{INT_TYPE_SIDE, 5, 2, 1},   // only the row's bits travel
		{INT_TYPE_MOVEMENT_TYPE, -3, 3, -3},
		{INT_TYPE_OPERATIONAL_STATE, 13, 5, 13},
		{INT_TYPE_OBJECT_INDEX, -1024, 11, -1024},
		{INT_TYPE_KILLS, -2, 16, -2},
		{INT_TYPE_UNIQUE_ID, -123456789, 32, -123456789},
		{INT_TYPE_TIMER, -1, 32, -1},
		{INT_TYPE_DAMAGE_LEVEL, 65535, 16, 65535},
	};
	for (const int_case &c : cases)
	{
		open_pack_buffer(memory, 64);
		pack_int_value(nullptr, c.int_type, c.value);
		EXPECT_EQ(get_pack_buffer_bit_size(), c.bits) << int_type_names[c.int_type];
		int length = close_pack_buffer();
		open_unpack_buffer(memory, length);
		EXPECT_EQ(unpack_int_value(nullptr, c.int_type), c.read_back) << int_type_names[c.int_type];
		close_unpack_buffer();
	}
}

TEST_F(EntityPack, FloatValuesByPackType)
{
	struct float_case
	{
		int float_type;
		float value;
		int bits;
		int packed;        // the field as an integer (raw rows: not checked)
		float read_back;
	};
	// Scaled rows multiply and then cut toward zero: -1.3 * 64 = -83.2 is packed as -83, and 100.9
	// * 64 = 6457.6 as 6457. Angles are first brought into one turn: 7.0 - 2 pi = 0.7168, times
	// 256 is 183.5, packed as 183. 99.9 becomes 99 = 1100011, of which 4 bits keep 0011 = 3. The
	// read-back values are exact binary fractions, so they can be compared for equality.
	const float_case cases[] = {
		{FLOAT_TYPE_HEADING, 7.0f, 12, 183, 183.0f / 256.0f},
		{FLOAT_TYPE_HEADING, -1.0f, 12, -256, -1.0f},
		{FLOAT_TYPE_PITCH, 0.5f, 12, 128, 0.5f},
		{FLOAT_TYPE_EXPLOSION_STATE, -1.3f, 9, -83, -83.0f / 64.0f},
		{FLOAT_TYPE_DESIRED_VELOCITY, 100.9f, 14, 6457, 6457.0f / 64.0f},
		{FLOAT_TYPE_MAIN_ROTOR_RPM, 99.9f, 4, 3, 3.0f},   // only the row's bits travel
		{FLOAT_TYPE_AMPLIFICATION, 1.5f, 5, 24, 1.5f},
		{FLOAT_TYPE_TASK_SUCCESS_RATE, 0.75f, 8, 96, 0.75f},
		{FLOAT_TYPE_TIME_OF_DAY, 43200.3f, 21, 691204, 691204.0f / 16.0f},
		{FLOAT_TYPE_VELOCITY, -12.345f, 32, 0, -12.345f},
	};
	for (const float_case &c : cases)
	{
		open_pack_buffer(memory, 64);
		pack_float_value(nullptr, c.float_type, c.value);
		EXPECT_EQ(get_pack_buffer_bit_size(), c.bits) << float_type_names[c.float_type];
		int length = close_pack_buffer();
		if (float_type_database[c.float_type].pack_type != FLOAT_PACK_TYPE_RAW)
		{
			// The bytes are read twice. This first pass takes the field as a plain integer and
			// pins what travels; the second goes through unpack_float_value. A round trip alone
			// would still pass if packer and unpacker changed their scale together.
			open_unpack_buffer(memory, length);
			int row_signed = float_type_database[c.float_type].pack_type == FLOAT_PACK_TYPE_SIGNED ||
				float_type_database[c.float_type].pack_type == FLOAT_PACK_TYPE_SIGNED_ANGLE;
			EXPECT_EQ(row_signed ? unpack_signed_data(c.bits) : unpack_unsigned_data(c.bits), c.packed) << float_type_names[c.float_type];
			close_unpack_buffer();
		}
		open_unpack_buffer(memory, length);
		EXPECT_EQ(unpack_float_value(nullptr, c.float_type), c.read_back) << float_type_names[c.float_type];
		close_unpack_buffer();
	}
}

TEST_F(EntityPack, VectorsByPackType)
{
	set_map_dimensions(64, 64, 2048);
	struct vec3d_case
	{
		int vec3d_type;
		vec3d value;
		int bits;
		vec3d read_back;
	};
	// Components are cut toward zero as well. A position counts in sixteenths: 32000.99 * 16 =
	// 512015.84 becomes 512015, which is 32000.9375, and its 67 bits are 23 for x, 21 for y and 23
	// for z. -10.3 returns as -10.25, nearer to zero. Object scaling takes 96 bits, three whole
	// floats, so even 1e-9 comes back exactly.
	const vec3d_case cases[] = {
		{VEC3D_TYPE_POSITION, {1000.03f, -20.5f, 32000.99f}, 67, {1000.0f, -20.5f, 32000.9375f}},
		{VEC3D_TYPE_RELATIVE_POSITION, {-10.3f, 2.6f, 0.1f}, 42, {-10.25f, 2.5f, 0.0f}},
		{VEC3D_TYPE_INITIAL_VELOCITY, {-63.9f, 1.1f, 0.0f}, 30, {-63.875f, 1.0f, 0.0f}},
		{VEC3D_TYPE_MOTION_VECTOR, {1.0f, -0.5f, 100.01f}, 54, {1.0f, -0.5f, 100.0f}},
		{VEC3D_TYPE_OBJECT_SCALING, {1.25f, -7.0f, 1e-9f}, 96, {1.25f, -7.0f, 1e-9f}},
	};
	for (const vec3d_case &c : cases)
	{
		open_pack_buffer(memory, 64);
		pack_vec3d(nullptr, c.vec3d_type, &c.value);
		EXPECT_EQ(get_pack_buffer_bit_size(), c.bits) << vec3d_type_names[c.vec3d_type];
		int length = close_pack_buffer();
		open_unpack_buffer(memory, length);
		vec3d v;
		unpack_vec3d(nullptr, c.vec3d_type, &v);
		close_unpack_buffer();
		EXPECT_EQ(v.x, c.read_back.x) << vec3d_type_names[c.vec3d_type];
		EXPECT_EQ(v.y, c.read_back.y) << vec3d_type_names[c.vec3d_type];
		EXPECT_EQ(v.z, c.read_back.z) << vec3d_type_names[c.vec3d_type];
	}
}

TEST_F(EntityPack, UnitVectorsComeBackUnitAndAZeroVectorStaysZero)
{
	vec3d unit = {0.48f, -0.6f, 0.64f};
	normalise_3d_vector(&unit);
	std::vector<unsigned char> bytes = pack([&] {
		pack_vec3d(nullptr, VEC3D_TYPE_WEAPON_VECTOR, &unit);
		vec3d zero = {0.0f, 0.0f, 0.0f};
		pack_vec3d(nullptr, VEC3D_TYPE_WEAPON_VECTOR, &zero);
	});
	EXPECT_EQ(bytes.size(), 9u);
	open_unpack_buffer(bytes.data(), (int)bytes.size());
	vec3d v, zero;
	unpack_vec3d(nullptr, VEC3D_TYPE_WEAPON_VECTOR, &v);
	unpack_vec3d(nullptr, VEC3D_TYPE_WEAPON_VECTOR, &zero);
	close_unpack_buffer();
	// The length is held to 1e-6 but the components only to 1e-3: the packed form may round the
	// direction, yet the result must still have unit length. The zero vector has no direction to
	// restore and must return as exact zeros.
	EXPECT_NEAR(get_3d_vector_magnitude(&v), 1.0f, 1e-6f);
	EXPECT_NEAR(v.x, unit.x, 1e-3f);
	EXPECT_NEAR(v.y, unit.y, 1e-3f);
	EXPECT_NEAR(v.z, unit.z, 1e-3f);
	EXPECT_EQ(zero.x, 0.0f);
	EXPECT_EQ(zero.y, 0.0f);
	EXPECT_EQ(zero.z, 0.0f);
}

TEST_F(EntityPack, PositionsFromTheStreamAreClampedIntoTheMap)
{
	set_map_dimensions(4, 4, 2048);   // x and z up to 8191
	// The fields are written by hand with the position's widths and its scale of 16, to carry
	// values outside the map. They fit their fields: 500000 * 16 = 8000000 is below 2^23, and
	// -960000 is within 21 signed bits. So it is the clamp, not a cut-off field, that yields the
	// map's limits, while z = 100 passes unchanged.
	std::vector<unsigned char> bytes = pack([] {
		pack_unsigned_data(500000 * 16, 23);
		pack_signed_data(-60000 * 16, 21);
		pack_unsigned_data(100 * 16, 23);
	});
	open_unpack_buffer(bytes.data(), (int)bytes.size());
	vec3d v;
	unpack_vec3d(nullptr, VEC3D_TYPE_POSITION, &v);
	close_unpack_buffer();
	EXPECT_EQ(v.x, maximum_map_x);
	EXPECT_EQ(v.y, minimum_map_y);
	EXPECT_EQ(v.z, 100.0f);
}

TEST_F(EntityPack, AttitudesTravelAsHeadingPitchAndRoll)
{
	matrix3x3 m, back;
	get_3d_transformation_matrix(m, 1.0f, -0.25f, 0.5f);
	std::vector<unsigned char> bytes = pack([&] {
		pack_attitude_matrix(nullptr, m);
		pack_attitude_angles(nullptr, 7.0f, 0.5f, -1.0f);
	});
	EXPECT_EQ(bytes.size(), 9u);   // six angles of 12 bits
	open_unpack_buffer(bytes.data(), (int)bytes.size());
	unpack_attitude_matrix(nullptr, back);
	float heading, pitch, roll;
	unpack_attitude_angles(nullptr, &heading, &pitch, &roll);
	close_unpack_buffer();
	// The matrix is rebuilt from three angles that were cut to steps of 1/256, about 0.004
	// radians, so its elements match closely but not exactly.
	for (int i = 0; i < 3; i++)
		for (int j = 0; j < 3; j++)
			EXPECT_NEAR(back[i][j], m[i][j], 0.01f);
	EXPECT_EQ(heading, 183.0f / 256.0f);
	EXPECT_EQ(pitch, 0.5f);
	EXPECT_EQ(roll, -1.0f);
}

TEST_F(EntityPack, TextsAndCharacters)
{
	std::string long_text(255, 'q');
	std::string too_long(300, 'z');
	std::vector<unsigned char> bytes = pack([&] {
		pack_string(nullptr, STRING_TYPE_FULL_NAME, "");
		pack_string(nullptr, STRING_TYPE_FULL_NAME, long_text.c_str());
		pack_string(nullptr, STRING_TYPE_FULL_NAME, too_long.c_str());
		pack_char_value(nullptr, CHAR_TYPE_TAG, 'A');
		pack_char_value(nullptr, CHAR_TYPE_TAG, (char)0xC1);   // only the low 7 bits travel
	});
	// The empty text costs 7 bits, its end mark alone. The 255-character text costs 256 * 7, and
	// the 300-character one the same, as it is cut to 255 characters and still ended. With 14 bits
	// for the two characters that makes 3605 bits, or 451 bytes.
	EXPECT_EQ((int)bytes.size(), (7 + 256 * 7 + 256 * 7 + 14 + 7) / 8);
	open_unpack_buffer(bytes.data(), (int)bytes.size());
	char text[256];
	unpack_string(nullptr, STRING_TYPE_FULL_NAME, text);
	EXPECT_STREQ(text, "");
	unpack_string(nullptr, STRING_TYPE_FULL_NAME, text);
	EXPECT_EQ(std::string(text), long_text);
	unpack_string(nullptr, STRING_TYPE_FULL_NAME, text);
	EXPECT_EQ(std::string(text), too_long.substr(0, 255));
	EXPECT_EQ(unpack_char_value(nullptr, CHAR_TYPE_TAG), 'A');
	EXPECT_EQ(unpack_char_value(nullptr, CHAR_TYPE_TAG), 'A');
	EXPECT_FALSE(get_unpack_buffer_overflow());
	close_unpack_buffer();
}

// 400 characters without an end mark are more than a text may hold. The reader keeps 255, ends
// them, and marks the stream as overflowed although bytes are left in it, since it can no longer
// tell where the next field starts. That is why the next read gives 0.
TEST_F(EntityPack, ATextWithoutItsEndStopsAt255CharactersAndSpoilsTheStream)
{
	std::vector<unsigned char> bytes = pack([] {
		for (int i = 0; i < 400; i++)
			pack_unsigned_data('k', 7);
	});
	open_unpack_buffer(bytes.data(), (int)bytes.size());
	char text[256 + 8];
	std::memset(text, 'x', sizeof(text));
	unpack_string(nullptr, STRING_TYPE_FULL_NAME, text);
	EXPECT_EQ(std::strlen(text), 255u);
	EXPECT_EQ(text[257], 'x');   // nothing written past the 256 bytes of a text
	EXPECT_TRUE(get_unpack_buffer_overflow());
	EXPECT_EQ(unpack_unsigned_data(7), 0);
	close_unpack_buffer();
}

TEST_F(EntityPack, EntityReferences)
{
	entity *en = create_test_thing(12345);
	std::vector<unsigned char> bytes = pack([&] {
		pack_entity_safe_ptr(en);
		pack_entity_safe_ptr(nullptr);
		// A reference to a free record is valid: it reads back as that record's address and raises
		// no overflow. An index at or beyond the array's size gives nullptr, just as a packed null
		// does, so only the overflow flag tells the two apart.
		pack_entity_index(77);   // a free record
		pack_entity_index(TEST_ENTITY_COUNT);
	});
	EXPECT_EQ(bytes.size(), 10u);
	open_unpack_buffer(bytes.data(), (int)bytes.size());
	EXPECT_EQ(unpack_entity_safe_ptr(), en);
	EXPECT_EQ(unpack_entity_safe_ptr(), nullptr);
	EXPECT_EQ(unpack_entity_safe_ptr(), get_local_entity_from_index(77));
	EXPECT_FALSE(get_unpack_buffer_overflow());
	EXPECT_EQ(unpack_entity_safe_ptr(), nullptr);   // outside the array
	EXPECT_TRUE(get_unpack_buffer_overflow());
	close_unpack_buffer();
}

TEST_F(EntityPack, EnumerationsOutsideTheirTablesSpoilTheStream)
{
	struct enumeration_case
	{
		const char *name;
		int bits;
		// The count of the enumeration, one past its last value. It has to fit in the field's
		// bits, or the case would pack a shortened value that might be valid.
		int first_invalid;
		int (*unpack)(void);
	};
	const enumeration_case cases[] = {
		{"entity type", 6, NUM_ENTITY_TYPES, unpack_entity_type},
		{"char type", 2, NUM_CHAR_TYPES, unpack_char_type},
		{"float type", 7, NUM_FLOAT_TYPES, unpack_float_type},
		{"int type", 8, NUM_INT_TYPES, unpack_int_type},
		{"string type", 4, NUM_STRING_TYPES, unpack_string_type},
		{"list type", 6, NUM_LIST_TYPES, unpack_list_type},
		{"attribute", 4, NUM_ENTITY_ATTRIBUTES, unpack_entity_attribute},
		{"comms message", 6, NUM_ENTITY_COMMS_MESSAGES, unpack_entity_comms_message},
	};
	for (const enumeration_case &c : cases)
	{
		std::vector<unsigned char> bytes = pack([&] {
			// The last valid value, the first invalid one, then 1. The 1 is valid in itself but
			// must read as 0, because the invalid value before it has spoiled the stream.
			pack_unsigned_data(c.first_invalid - 1, c.bits);
			pack_unsigned_data(c.first_invalid, c.bits);
			pack_unsigned_data(1, c.bits);
		});
		open_unpack_buffer(bytes.data(), (int)bytes.size());
		EXPECT_EQ(c.unpack(), c.first_invalid - 1) << c.name;
		EXPECT_FALSE(get_unpack_buffer_overflow()) << c.name;
		EXPECT_EQ(c.unpack(), 0) << c.name;
		EXPECT_TRUE(get_unpack_buffer_overflow()) << c.name;
		EXPECT_EQ(c.unpack(), 0) << c.name;
		close_unpack_buffer();
	}
}

}  // namespace

namespace {

// A run of members of uneven widths between a leading and a trailing field, as a list
// whose receiver reverses it is packed.
void pack_run(const std::vector<int> &members, bool digest)
{
	// The digest mode is a property of the open buffer, so it is set after the open and before the
	// first field.
	if (digest)
		set_pack_buffer_discrete_only();
	pack_unsigned_data(5, 3);
	begin_pack_unordered_run();
	for (int m : members)
	{
		// Each member has to be announced before its fields, so that the packer knows where one
		// ends and the next begins. A member takes 7 + 13 = 20 bits on the wire and must be at
		// most 127 to survive its 7-bit field.
		begin_pack_unordered_member();
		pack_unsigned_data(m, 7);
		pack_signed_data(-m, 13);
	}
	end_pack_unordered_run();
	pack_unsigned_data(0x2A, 6);
}

}  // namespace

TEST_F(EntityPack, AnOrderFreeRunCountsItsMembersNotTheirOrderInADigestAndLeavesTheWireAlone)
{
	struct run_case
	{
		const char *what;
		std::vector<int> members;
		bool same;   // the digest form equals that of {3, 17, 100}
	};
	// {4, 16, 100} adds up to 120, just like {3, 17, 100}, so adding the plain values would not
	// tell them apart; the digest must mix each member's bits before it sums. {3, 17, 100, 100}
	// shows that repeats count too.
	const run_case cases[] = {
		{"the same order", {3, 17, 100}, true},
		{"reversed", {100, 17, 3}, true},
		{"shuffled", {17, 100, 3}, true},
		{"a member missing", {3, 17}, false},
		{"a member changed", {3, 18, 100}, false},
		{"a member twice", {3, 17, 100, 100}, false},
		{"a value moved between members", {4, 16, 100}, false},
		{"no members", {}, false},
	};
	const std::vector<unsigned char> reference = pack([] { pack_run({3, 17, 100}, true); });
	for (const run_case &c : cases)
	{
		const std::vector<unsigned char> digest = pack([&] { pack_run(c.members, true); });
		EXPECT_EQ(digest == reference, c.same) << c.what;
		// the fields after the run follow its sum: 3 + 64 + 6 bits
		EXPECT_EQ(digest.size(), 10u) << c.what;

		// the wire: every member in its place, in the order given
		const std::vector<unsigned char> wire = pack([&] { pack_run(c.members, false); });
		open_unpack_buffer(wire.data(), (int)wire.size());
		EXPECT_EQ(unpack_unsigned_data(3), 5) << c.what;
		// The wire holds no member count and no mark for the run: the 6-bit field follows the last
		// member at once, so a reader has to know the number from elsewhere.
		for (int m : c.members)
		{
			EXPECT_EQ(unpack_unsigned_data(7), m) << c.what;
			EXPECT_EQ(unpack_signed_data(13), -m) << c.what;
		}
		EXPECT_EQ(unpack_unsigned_data(6), 0x2A) << c.what;
		EXPECT_EQ(get_unpack_buffer_overflow(), 0) << c.what;
		close_unpack_buffer();
	}
}
