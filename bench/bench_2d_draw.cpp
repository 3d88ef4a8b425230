// 2D drawing speed in pixels per second: fills and plain blits against memset and
// memcpy of the same bytes, stretched blits, lines and triangles, at 640 x 480 and
// 1920 x 1080.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "engine/graphics/2d_draw.h"
#include "engine/graphics/display.h"
#include "engine/graphics/screens.h"

namespace {

// Times 2D drawing calls on off-screen screens and sets them beside memset and memcpy over as many
// 16-bit values. Each drawing benchmark builds a bench_screens, which makes the target active and
// sets the viewport before anything is drawn. The fill, line and triangle benchmarks lock the
// target once ahead of the timed loop and leave the unlock to the destructor, while the blits take
// no lock here. All of them finish through set_pixel_counters, so their rates compare directly.
struct bench_screens
{
	screen *target;
	screen *source;
	screen *half_source;
	bench_screens(int width, int height)
	{
		// A function-local static runs its initialiser once, so later fixtures reuse the graphics
		// system that the first one started.
		static bool initialised = initialise_graphics_system(nullptr) != 0;
		(void)initialised;
		target = create_screen(width, height, 1);
		source = create_screen(width, height, 1);
		half_source = create_screen(width / 2, height / 2, 1);
		set_active_screen(target);
		// The far edges stop just short of the size: 639.999 truncates to 639, the last column of
		// a 640 wide screen.
		set_viewport(0, 0, width - 0.001f, height - 0.001f);
	}
	~bench_screens()
	{
		if (target->locked)
			unlock_screen(target);
		destroy_screen(target);
		destroy_screen(source);
		destroy_screen(half_source);
	}
};

// Call it after the timed loop, when the iteration count is final. A 640 x 480 pass counts 307,200
// items and, at two bytes a pixel, 614,400 bytes.
void set_pixel_counters(benchmark::State &state, std::int64_t pixels_per_iteration)
{
	state.SetItemsProcessed(state.iterations() * pixels_per_iteration);
	state.SetBytesProcessed(state.iterations() * pixels_per_iteration * 2);
}

void BM_fill_screen_rectangle(benchmark::State &state)
{
	int w = (int)state.range(0), h = (int)state.range(1);
	bench_screens s(w, h);
	lock_screen(s.target);
	colour c = make_colour(10, 200, 30, 255);
	for (auto _ : state)
	{
		fill_screen_rectangle(0, 0, w - 1, h - 1, c);
		benchmark::ClobberMemory();
	}
	set_pixel_counters(state, (std::int64_t)w * h);
}

void BM_memset_same_bytes(benchmark::State &state)
{
	int w = (int)state.range(0), h = (int)state.range(1);
	std::vector<std::uint16_t> buffer((std::size_t)w * h);
	for (auto _ : state)
	{
		std::memset(buffer.data(), 0x5a, buffer.size() * 2);
		benchmark::ClobberMemory();
	}
	set_pixel_counters(state, (std::int64_t)w * h);
}

void BM_blit_screen_rectangle(benchmark::State &state)
{
	int w = (int)state.range(0), h = (int)state.range(1);
	bench_screens s(w, h);
	for (auto _ : state)
	{
		blit_screen_rectangle(s.source, s.target, 0, 0, w, h, 0, 0, w, h);
		benchmark::ClobberMemory();
	}
	set_pixel_counters(state, (std::int64_t)w * h);
}

void BM_memcpy_same_bytes(benchmark::State &state)
{
	int w = (int)state.range(0), h = (int)state.range(1);
	std::vector<std::uint16_t> from((std::size_t)w * h, 1), to((std::size_t)w * h);
	for (auto _ : state)
	{
		std::memcpy(to.data(), from.data(), from.size() * 2);
		benchmark::ClobberMemory();
	}
	set_pixel_counters(state, (std::int64_t)w * h);
}

void BM_blit_stretched(benchmark::State &state)
{
	int w = (int)state.range(0), h = (int)state.range(1);
	bench_screens s(w, h);
	for (auto _ : state)
	{
		// Each half-size source pixel covers four target pixels (320 x 240 into 640 x 480). The
		// counter takes the pixels written, not those read.
		blit_screen_rectangle(s.half_source, s.target, 0, 0, w / 2, h / 2, 0, 0, w, h);
		benchmark::ClobberMemory();
	}
	set_pixel_counters(state, (std::int64_t)w * h);
}

void BM_draw_line(benchmark::State &state)
{
	int w = (int)state.range(0), h = (int)state.range(1);
	bench_screens s(w, h);
	lock_screen(s.target);
	colour c = make_colour(255, 255, 255, 255);
	// a fan of lines across the screen, steep and shallow
	std::int64_t pixels = 0;
	for (int i = 0; i < 16; i++)
	{
		int x = i * (w - 1) / 15, y = i * (h - 1) / 15;
		// A line is counted as its longer axis plus one. At 640 x 480, i = 0 gives 640 pixels,
		// while i = 7 has x = 298, a width of only 43, and counts 480.
		pixels += std::max(std::abs(w - 1 - 2 * x), h - 1) + 1;
		pixels += std::max(w - 1, std::abs(h - 1 - 2 * y)) + 1;
	}
	for (auto _ : state)
	{
		for (int i = 0; i < 16; i++)
		{
			// The same integer division as in the count above, so the lines drawn are the lines
			// counted.
			float x = (float)(i * (w - 1) / 15), y = (float)(i * (h - 1) / 15);
			draw_line(x, 0, (float)(w - 1) - x, (float)(h - 1), c);
			draw_line(0, y, (float)(w - 1), (float)(h - 1) - y, c);
		}
		benchmark::ClobberMemory();
	}
	set_pixel_counters(state, pixels);
}

void BM_draw_2d_triangle(benchmark::State &state)
{
	int w = (int)state.range(0), h = (int)state.range(1);
	bench_screens s(w, h);
	lock_screen(s.target);
	colour c = make_colour(0, 0, 255, 255);
	for (auto _ : state)
	{
		// The two triangles share the diagonal from the origin to (w, h) and together cover the
		// screen once, hence w * h pixels.
		draw_2d_triangle(0, 0, (float)w, 0, (float)w, (float)h, c);
		draw_2d_triangle(0, 0, (float)w, (float)h, 0, (float)h, c);
		benchmark::ClobberMemory();
	}
	set_pixel_counters(state, (std::int64_t)w * h);
}

void screen_sizes(benchmark::internal::Benchmark *b)
{
	b->Args({640, 480})->Args({1920, 1080});
}

}  // namespace

BENCHMARK(BM_fill_screen_rectangle)->Apply(screen_sizes);
BENCHMARK(BM_memset_same_bytes)->Apply(screen_sizes);
BENCHMARK(BM_blit_screen_rectangle)->Apply(screen_sizes);
BENCHMARK(BM_memcpy_same_bytes)->Apply(screen_sizes);
BENCHMARK(BM_blit_stretched)->Apply(screen_sizes);
BENCHMARK(BM_draw_line)->Apply(screen_sizes);
BENCHMARK(BM_draw_2d_triangle)->Apply(screen_sizes);

BENCHMARK_MAIN();
