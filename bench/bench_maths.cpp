// The table functions against the C library's: they are used only where they win.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/maths/maths.h"

namespace {

constexpr int BATCH = 1024;

// 7919 is odd and so shares no factor with 1024: i * 7919 % BATCH gives each value from 0 to 1023
// once, in scattered order. The angles therefore cover -12 up to just under 12 evenly, without
// neighbours in sequence. For i = 1 the remainder is 751 and the angle about 5.6.
std::vector<float> make_angles(void)
{
	std::vector<float> angles(BATCH);
	for (int i = 0; i < BATCH; i++)
		angles[i] = -12.0f + 24.0f * (float)((i * 7919) % BATCH) / BATCH;
	return angles;
}

// The same scattered order as make_angles, over 0.001 to about 999. The 0.001 matters at i = 0,
// where the product is zero and an inverse square root would be infinite.
std::vector<float> make_positives(void)
{
	std::vector<float> values(BATCH);
	for (int i = 0; i < BATCH; i++)
		values[i] = 0.001f + 1000.0f * (float)((i * 7919) % BATCH) / BATCH;
	return values;
}

void BM_table_sine(benchmark::State &state)
{
	// Done before the timed loop, so that the cost of the set-up stays out of the result.
	initialise_maths();
	std::vector<float> angles = make_angles();
	for (auto _ : state)
	{
		float sum = 0.0f;
		for (float a : angles)
			sum += get_table_sine(a);
		// The sum is used nowhere else; without this the compiler could drop the whole inner loop.
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(state.iterations() * BATCH);
}
BENCHMARK(BM_table_sine);

void BM_library_sine(benchmark::State &state)
{
	std::vector<float> angles = make_angles();
	for (auto _ : state)
	{
		float sum = 0.0f;
		for (float a : angles)
			sum += std::sin(a);
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(state.iterations() * BATCH);
}
BENCHMARK(BM_library_sine);

void BM_table_sine_and_cosine(benchmark::State &state)
{
	initialise_maths();
	std::vector<float> angles = make_angles();
	for (auto _ : state)
	{
		float sum = 0.0f;
		for (float a : angles)
			sum += get_table_sine(a) * get_table_cosine(a);
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(state.iterations() * BATCH);
}
BENCHMARK(BM_table_sine_and_cosine);

void BM_library_sine_and_cosine(benchmark::State &state)
{
	std::vector<float> angles = make_angles();
	for (auto _ : state)
	{
		float sum = 0.0f;
		for (float a : angles)
			sum += std::sin(a) * std::cos(a);
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(state.iterations() * BATCH);
}
BENCHMARK(BM_library_sine_and_cosine);

void BM_fast_transformation_matrix(benchmark::State &state)
{
	initialise_maths();
	std::vector<float> angles = make_angles();
	matrix3x3 m;
	for (auto _ : state)
	{
		// Each call takes three neighbouring angles, so i stops at 1021 and a pass makes 1022
		// calls. The item count below uses BATCH - 2 to match.
		for (int i = 0; i + 2 < BATCH; i++)
			get_3d_transformation_matrix_fast(m, angles[i], angles[i + 1], angles[i + 2]);
		benchmark::DoNotOptimize(m);
	}
	state.SetItemsProcessed(state.iterations() * (BATCH - 2));
}
BENCHMARK(BM_fast_transformation_matrix);

void BM_transformation_matrix(benchmark::State &state)
{
	std::vector<float> angles = make_angles();
	matrix3x3 m;
	for (auto _ : state)
	{
		for (int i = 0; i + 2 < BATCH; i++)
			get_3d_transformation_matrix(m, angles[i], angles[i + 1], angles[i + 2]);
		benchmark::DoNotOptimize(m);
	}
	state.SetItemsProcessed(state.iterations() * (BATCH - 2));
}
BENCHMARK(BM_transformation_matrix);

void BM_reciprocal_table(benchmark::State &state)
{
	initialise_maths();
	for (auto _ : state)
	{
		float sum = 0.0f;
		// Runs from 1 to 1024 inclusive, which leaves out the reciprocal of zero and needs a table
		// of at least 1025 entries. The division benchmark must keep the same range to be
		// comparable.
		for (int i = 1; i <= BATCH; i++)
			sum += reciprocal_table[i];
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(state.iterations() * BATCH);
}
BENCHMARK(BM_reciprocal_table);

void BM_reciprocal_division(benchmark::State &state)
{
	for (auto _ : state)
	{
		float sum = 0.0f;
		for (int i = 1; i <= BATCH; i++)
			sum += 1.0f / (float)i;
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(state.iterations() * BATCH);
}
BENCHMARK(BM_reciprocal_division);

// The function is a template argument, fixed at compile time, so the call can be direct or inlined
// and no pointer call is added to the figures.
template <float (*FUNCTION)(float)>
void BM_inverse_square_root(benchmark::State &state)
{
	initialise_maths();
	std::vector<float> values = make_positives();
	for (auto _ : state)
	{
		float sum = 0.0f;
		for (float x : values)
			sum += FUNCTION(x);
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(state.iterations() * BATCH);
}

// Wrapped to have the float (*)(float) signature that the template takes; the float overload of
// std::sqrt keeps the work in single precision.
float library_inverse_square_root(float x)
{
	return 1.0f / std::sqrt(x);
}

BENCHMARK_TEMPLATE(BM_inverse_square_root, get_inverse_square_root_estimate);
BENCHMARK_TEMPLATE(BM_inverse_square_root, get_inverse_square_root_1_step);
BENCHMARK_TEMPLATE(BM_inverse_square_root, get_inverse_square_root_2_steps);
BENCHMARK_TEMPLATE(BM_inverse_square_root, library_inverse_square_root);

}  // namespace

BENCHMARK_MAIN();
