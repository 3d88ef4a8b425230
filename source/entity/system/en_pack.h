#pragma once
// Bit packing of entity data: the wire and file format of saved games, session
// transfers and entity comms messages.
//
// A stream is a run of bit fields. A value of n bits is written least significant bit
// first; within a byte the first bit written takes bit 7, the next bit 6, and so on, a
// value running on into the next byte. Closing a pack buffer shifts a partly filled last
// byte up so that its unused low bits are 0; the packed length is the number of bytes
// touched. So 5 in 3 bits gives the byte 0xA0. Reading takes each byte's bits from bit 7
// down and builds the value from its lowest bit up; signed fields are sign-extended from
// their top bit. Reading leaves the bytes as they were.
//
// Two pack and two unpack buffers can be open at once (the comms layer keeps one of
// each kind open during a session; saves and transfers open one beside it); a third of
// a kind is fatal. Closing falls back to the other open buffer of that kind.
//
// A field that would run past the end sets the buffer's overflow flag: packing stops
// at the first bit that does not fit (the bits before it stay) and every later field is
// ignored; unpacking gives 0 for that field and every later one. A reader that meets
// data it cannot use (an enumeration value outside its table, a text without its end)
// sets the same flag, so that everything after it reads 0 and the caller, which checks
// the flag, drops the rest.
//
// Field widths: entity index 20 bits signed (-1 for none), entity type 6, entity comms
// message 6, ENTITY_ATTR tag 4, char type 2, char 7 (the character's low 7 bits), float
// type 7, int type 8, list type 6, string type 4, vec3d type 4, text 7 bits a character
// then a 0 character (at most 255 characters). Int, float and vec3d values take the
// widths of their attribute rows (en_attributes.h).
//
// Application thread only.

#include "engine/maths/maths.h"

struct entity;

// The hash a world's digest sums: FNV-1a, a byte at a time.
struct digest_hash
{
	unsigned long long value = 14695981039346656037ull;
	void add(unsigned byte) { value = (value ^ (byte & 0xffu)) * 1099511628211ull; }
	// the four bytes of a 32-bit word, lowest first
	void add_word(unsigned word)
	{
		for (int i = 0; i < 4; i++)
			add(word >> (8 * i));
	}
};

struct pack_buffer
{
	unsigned char *start;     // none while the record is free
	unsigned char *current;   // the byte being filled or read
	int size;                 // bytes
	int bits_left;            // bits of the current byte not yet written or read
	int overflow;
	int discrete_only;        // floats and vectors left out (a world's digest)
	int unordered_run;        // 1 inside an order-free run of a digest
	int unordered_member;     // bit where the run's open member starts; -1 none
	unsigned long long unordered_sum;   // the run's closed members, summed
};

enum
{
	NUM_PACK_BUFFERS = 2,
	NUM_UNPACK_BUFFERS = 2,
	MAX_PACKED_STRING_LENGTH = 255,
	ENTITY_INDEX_PACK_SIZE = 20,
	ENTITY_TYPE_PACK_SIZE = 6,
	CHAR_VALUE_PACK_SIZE = 7,
};

// The open buffers of one world (several worlds live in one process in tests).
struct pack_buffer_state
{
	pack_buffer pack[NUM_PACK_BUFFERS];
	pack_buffer unpack[NUM_UNPACK_BUFFERS];
	pack_buffer *current_pack;     // none when no pack buffer is open
	pack_buffer *current_unpack;
};

extern pack_buffer_state pack_buffers;

// ---- buffers ----

void open_pack_buffer(unsigned char *memory, int size);
// The bytes packed; the buffer is closed.
int close_pack_buffer(void);
// Bits packed so far into the current pack buffer; 0 when none is open.
int get_pack_buffer_bit_size(void);
// The open pack buffer leaves out every float, vector and attitude from now until it is
// closed: the form a world's digest sums. Those are the values each machine advances
// itself between the server's updates (clocks, timers, positions, attitudes), and a
// receiver holds them as the wire rounded them.
void set_pack_buffer_discrete_only(void);
// A list whose receiver keeps its members but not their order (each is pushed at the
// head as it arrives): in a digest the members count whatever their order. Between
// begin and end, each member starts with begin_pack_unordered_member; in a digest its
// bits are taken back out of the stream and summed, and the end packs the sum in their
// place. Outside a digest these do nothing, so the wire is as it was.
void begin_pack_unordered_run(void);
void begin_pack_unordered_member(void);
void end_pack_unordered_run(void);
int get_pack_buffer_overflow(void);

void open_unpack_buffer(const unsigned char *data, int size);
void close_unpack_buffer(void);
int get_unpack_buffer_overflow(void);
// Received data that cannot be used: everything after it reads 0.
void set_unpack_buffer_overflow(void);
// Bits read so far from the current unpack buffer; 0 when none is open.
int get_unpack_buffer_bit_position(void);

// 1 when a pack or an unpack buffer is open.
int get_pack_buffer_open(void);
int get_unpack_buffer_open(void);

// ---- raw fields, 1 to 32 bits ----

void pack_signed_data(int value, int bits);
void pack_unsigned_data(int value, int bits);
int unpack_signed_data(int bits);
int unpack_unsigned_data(int bits);

// 1 when the rest of the current unpack buffer holds at least count fields of the
// bits; otherwise the stream is unusable (a count read from it cannot be true) and 0.
int check_unpack_count(int count, int bits_each);

// ---- values by their attribute rows ----
// The entity is the one the value belongs to; the packing itself does not use it,
// except that a value read for an int type whose values index a table of some module
// must lie inside that table (below, for a sub type, the table of the entity's type):
// one outside makes the stream unusable and reads as 0.

void pack_int_value(entity *en, int int_type, int value);
int unpack_int_value(entity *en, int int_type);

// The sizes of the tables that received int values index. Limits are cleared at every
// fill of the function tables, which sets the entity system's own (operational states,
// list types); the types' masters set the rest (0: no limit).
void reset_received_int_value_limits(void);
void set_received_int_value_limit(int int_type, int limit);
void set_received_sub_type_limit(int entity_type, int limit);
// 1 when a received value for the int type of the entity (or of no entity) may be used.
int check_received_int_value(entity *en, int int_type, int value);

void pack_float_value(entity *en, int float_type, float value);
float unpack_float_value(entity *en, int float_type);

// Positions are clamped into the map's volume when read.
void pack_vec3d(entity *en, int vec3d_type, const vec3d *value);
void unpack_vec3d(entity *en, int vec3d_type, vec3d *value);

// As heading, pitch and roll, each by the row of its float type.
void pack_attitude_matrix(entity *en, const matrix3x3 attitude);
void unpack_attitude_matrix(entity *en, matrix3x3 attitude);
void pack_attitude_angles(entity *en, float heading, float pitch, float roll);
void unpack_attitude_angles(entity *en, float *heading, float *pitch, float *roll);

void pack_char_value(entity *en, int char_type, char value);
char unpack_char_value(entity *en, int char_type);

// At most 255 characters travel; a longer text is cut. The text out holds 256 bytes.
void pack_string(entity *en, int string_type, const char *text);
void unpack_string(entity *en, int string_type, char *text);

// ---- entities and enumerations ----

void pack_entity_index(int index);
int unpack_entity_index(void);
// An index outside the array reads as none and makes the stream unusable. A record
// that is free is given as it is: links may name entities unpacked later.
void pack_entity_safe_ptr(entity *en);
entity *unpack_entity_safe_ptr(void);

// Each unpack of an enumeration gives a value inside it: one outside makes the stream
// unusable and reads as 0.
void pack_entity_type(int type);
int unpack_entity_type(void);
void pack_char_type(int char_type);
int unpack_char_type(void);
void pack_float_type(int float_type);
int unpack_float_type(void);
void pack_int_type(int int_type);
int unpack_int_type(void);
void pack_string_type(int string_type);
int unpack_string_type(void);
void pack_vec3d_type(int vec3d_type);
int unpack_vec3d_type(void);
void pack_list_type(int list_type);
int unpack_list_type(void);
void pack_entity_attribute(int attribute);
int unpack_entity_attribute(void);
void pack_entity_comms_message(int message);
// ENTITY_COMMS_ZERO (0) once the stream has run out or become unusable.
int unpack_entity_comms_message(void);
