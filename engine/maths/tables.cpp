// The precomputed tables and the shared random generator.

#include "engine/maths/maths.h"

#include <cmath>
#include <cstring>

#include "engine/system/memory.h"
#include "engine/system/timing.h"

// Fills the lookup tables for sines, reciprocals and inverse square roots, and runs a linear
// congruential random generator. initialise_maths prepares everything, and the reciprocal tables
// are null pointers until it or initialise_reciprocal_tables has run. The random functions share
// random_seed, except get_seeded_random_value, which advances a seed its caller owns.
float sine_table[SINE_TABLE_SIZE];
float *reciprocal_table;
float *reciprocal_2_table;
float *reciprocal_4_table;
float *reciprocal_8_table;
float *reciprocal_16_table;
int inverse_square_root_table[INVERSE_SQUARE_ROOT_TABLE_SIZE];

// Before any seeding the sequence starts from 1 and is therefore the same in each run.
int random_seed = 1;

namespace {

float *make_reciprocal_table(float *table, int size, float numerator)
{
	// Memory is taken only on the first call. Later calls refill the same table, so initialising
	// again leaks nothing and pointers already handed out stay valid.
	if (!table)
		table = static_cast<float *>(allocate_memory(size * (int)sizeof(float)));
	table[0] = 0.0f;   // never used: callers index from 1
	for (int i = 1; i < size; i++)
		table[i] = numerator / (float)i;
	return table;
}

std::uint32_t get_float_bits(float f)
{
	std::uint32_t bits;
	std::memcpy(&bits, &f, sizeof(bits));
	return bits;
}

float get_bits_float(std::uint32_t bits)
{
	float f;
	std::memcpy(&f, &bits, sizeof(f));
	return f;
}

void initialise_inverse_square_root_table(void)
{
	for (int i = 0; i < INVERSE_SQUARE_ROOT_TABLE_SIZE; i++)
	{
		// The low eight bits of i become the top mantissa bits and bit 8 the lowest exponent bit,
		// so entries 0 to 255 cover 0.5 up to 1 and those from 256 start at 1.0.
		float y = get_bits_float(0x3F000000u | ((std::uint32_t)i << 15));
		float r = 1.0f / std::sqrt(y);
		// Keeps only eight mantissa bits of the root and drops its exponent. For i = 0, y is 0.5,
		// r is 1.41421 and the entry is 106, since 1 + 106/256 is about 1.4141.
		inverse_square_root_table[i] = (int)(((get_float_bits(r) + 0x2000u) >> 15) & 0xFFu);
	}
	// 1.0 exactly would read back as 0.5 through the exponent rule
	inverse_square_root_table[256] = 255;
}

}  // namespace

void initialise_maths(void)
{
	// Replaces the current seed, so a repeatable sequence needs set_random_seed after this call.
	set_random_seed_from_time();
	initialise_sine_table();
	initialise_reciprocal_tables();
	initialise_inverse_square_root_table();
}

void initialise_sine_table(void)
{
	// the game's own constant for a turn, not a more precise one
	for (int i = 0; i < SINE_TABLE_SIZE; i++)
		sine_table[i] = (float)std::sin((double)i * 6.28318530718 / (double)SINE_TABLE_SIZE);
}

void initialise_reciprocal_tables(void)
{
	reciprocal_table = make_reciprocal_table(reciprocal_table, RECIPROCAL_TABLE_SIZE, 1.0f);
	reciprocal_2_table = make_reciprocal_table(reciprocal_2_table, SMALL_RECIPROCAL_TABLE_SIZE, 2.0f);
	reciprocal_4_table = make_reciprocal_table(reciprocal_4_table, SMALL_RECIPROCAL_TABLE_SIZE, 4.0f);
	reciprocal_8_table = make_reciprocal_table(reciprocal_8_table, SMALL_RECIPROCAL_TABLE_SIZE, 8.0f);
	reciprocal_16_table = make_reciprocal_table(reciprocal_16_table, SMALL_RECIPROCAL_TABLE_SIZE, 16.0f);
}

void set_random_seed_from_time(void)
{
	std::uint32_t clock = get_system_milliseconds();
	// The clock can read 0, in which case the seed becomes 1.
	set_random_seed(clock ? (int)clock : 1);
}

void set_random_seed(int seed)
{
	random_seed = seed;
}

// Returns the generator's present state; handing it to set_random_seed later resumes the sequence
// from here.
int get_random_seed(void)
{
	return random_seed;
}

// The unsigned arithmetic wraps at 32 bits, where signed overflow would be undefined. Returns bits
// 16 to 30, a value from 0 to 32767, because the low bits of such a generator repeat quickly. Seed
// 1 becomes 1103527590 and gives 16838.
int get_seeded_random_value(int *seed)
{
	*seed = (int)((std::uint32_t)*seed * 1103515245u + 12345u);
	return (int)(((std::uint32_t)*seed >> 16) & 0x7fff);
}

int get_random_value(void)
{
	return get_seeded_random_value(&random_seed);
}
