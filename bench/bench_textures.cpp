// Screen textures: what a draw pays to learn whether a cockpit display was redrawn, and
// to take a redrawn one; and converting a bank texture's paletted level.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "engine/graphics/textures.h"

namespace {

void BM_screen_texture_unchanged(benchmark::State &state)
{
	choose_texture_formats();
	int size = (int)state.range(0);
	system_texture *t = create_screen_system_texture(size, size, 0, TEXTURE_TYPE_SINGLE_ALPHA);
	// The first fetch is made outside the loop, so that the work a new texture needs is not
	// counted and the loop sees only an unchanged one.
	get_hardware_texture_interface(t);
	for (auto _ : state)
		benchmark::DoNotOptimize(get_hardware_texture_interface(t));
	destroy_system_texture_index(0);
}
BENCHMARK(BM_screen_texture_unchanged)->Arg(64)->Arg(128)->Arg(256);

void BM_screen_texture_redrawn(benchmark::State &state)
{
	choose_texture_formats();
	int size = (int)state.range(0);
	system_texture *t = create_screen_system_texture(size, size, 0, TEXTURE_TYPE_SINGLE_ALPHA);
	std::uint16_t value = 0;
	for (auto _ : state)
	{
		t->surface->pixels[0] = ++value;
		// The pixel is written directly into the surface, so the change has to be flagged by hand;
		// the flag is set again each pass to make every fetch a redrawn one.
		t->invalidated = 1;
		benchmark::DoNotOptimize(get_hardware_texture_interface(t));
	}
	destroy_system_texture_index(0);
	state.SetItemsProcessed(state.iterations() * size * size);
}
BENCHMARK(BM_screen_texture_redrawn)->Arg(64)->Arg(128);

void BM_convert_bank_level(benchmark::State &state)
{
	choose_texture_formats();
	palette_entry palette[TEXTURE_PALETTE_SIZE];
	// The casts wrap the products into a byte: entry 100 is {100, 44, 155, 0}, as 300 - 256 is 44.
	for (int i = 0; i < TEXTURE_PALETTE_SIZE; i++)
		palette[i] = {(std::uint8_t)i, (std::uint8_t)(i * 3), (std::uint8_t)(255 - i), 0};
	system_texture *t = create_system_texture(128, 128, TEXTURE_TYPE_MULTIPLE_ALPHA, 1, palette);
	for (auto _ : state)
	{
		lock_system_texture_level(t, 0);
		// x ^ y stays within 0 to 127 and x * 2 within 0 to 254, so both fit a byte. Filling the
		// texels is timed along with the conversion.
		for (int y = 0; y < 128; y++)
			for (int x = 0; x < 128; x++)
				set_system_texture_texel(t, x, y, x ^ y, x * 2);
		unlock_system_texture(t);
		get_hardware_texture_interface(t);
	}
	free_system_textures();
	state.SetItemsProcessed(state.iterations() * 128 * 128);
}
BENCHMARK(BM_convert_bank_level);

}  // namespace

BENCHMARK_MAIN();
