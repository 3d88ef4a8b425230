// Drawing the converted graphics of a frame: a 640 x 480 cockpit panel (run-length,
// the canopy open) and a 640 x 480 menu picture, and making them at conversion.

#include <benchmark/benchmark.h>

#include <vector>

#include "engine/graphics/convert_graphics_formats.h"
#include "engine/graphics/packbits.h"

namespace
{
// Times the drawing and the making of two graphic formats in memory. The panel and picture
// benchmarks take their pixels from the shared art(); the drawing ones encode once before the loop
// and then draw into a buffer of their own, while the making one encodes on each pass. The
// packbits benchmark encodes a single row it builds itself.
const int W = 640, H = 480;

struct panel_art
{
	std::vector<std::uint16_t> pixels;
	std::vector<std::uint8_t> alpha;
	panel_art() : pixels((std::size_t)W * H), alpha((std::size_t)W * H)
	{
		for (int y = 0; y < H; y++)
			for (int x = 0; x < W; x++)
			{
				// Neighbours in a row differ by 31, so the colours hold no runs of equal pixels.
				pixels[(std::size_t)y * W + x] = (std::uint16_t)(x * 31 + y);
				// frame and coaming opaque, a strut, the rest open
				bool opaque = y < 26 || y >= 320 || (x >= 440 && x < 464);
				// Alpha 0 is opaque and 255 open. 186 full rows and 24 strut columns in the other
				// 294 make 126,096 opaque pixels, about 41 per cent.
				alpha[(std::size_t)y * W + x] = opaque ? 0 : 255;
			}
	}
};

const panel_art &art(void)
{
	static panel_art a;
	return a;
}
}

static void bench_draw_rle_panel(benchmark::State &state)
{
	std::vector<std::uint8_t> rle = make_rle_graphic(W, H, art().pixels.data(), art().alpha.data(), 1);
	std::vector<std::uint16_t> screen((std::size_t)W * H);
	graphic_destination destination{screen.data(), W * 2, W, H};
	for (auto _ : state)
	{
		draw_rle_graphic_into(destination, rle.data(), 0, 0);
		benchmark::ClobberMemory();
	}
	// Open pixels count too, so the rate is per panel area.
	state.SetItemsProcessed(state.iterations() * W * H);
}
BENCHMARK(bench_draw_rle_panel);

static void bench_draw_rgb_picture(benchmark::State &state)
{
	std::vector<std::uint8_t> rgb = make_rgb_graphic(W, H, art().pixels.data());
	std::vector<std::uint16_t> screen((std::size_t)W * H);
	graphic_destination destination{screen.data(), W * 2, W, H};
	for (auto _ : state)
	{
		draw_rgb_graphic_into(destination, rgb.data(), 0, 0);
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed(state.iterations() * W * H);
}
BENCHMARK(bench_draw_rgb_picture);

static void bench_make_rle_panel(benchmark::State &state)
{
	for (auto _ : state)
		benchmark::DoNotOptimize(make_rle_graphic(W, H, art().pixels.data(), art().alpha.data(), 1));
}
BENCHMARK(bench_make_rle_panel);

static void bench_encode_packbits_rows(benchmark::State &state)
{
	std::vector<std::uint8_t> row(W), out((std::size_t)get_packbits_row_limit(W));
	// Runs of five equal bytes: 0 five times, then 7, and so on, 128 runs in the row.
	for (int x = 0; x < W; x++)
		row[(std::size_t)x] = (std::uint8_t)(x / 5 * 7);
	for (auto _ : state)
		benchmark::DoNotOptimize(encode_packbits_row(row.data(), out.data(), W));
	state.SetBytesProcessed(state.iterations() * W);
}
BENCHMARK(bench_encode_packbits_rows);

BENCHMARK_MAIN();
