// The pixel pipeline: spans of triangles and single fragments of lines and points.
// Along a span the perspective divide is made at the ends of 8 to 64-pixel segments aligned
// to the screen, and values are stepped in fixed point between them; segment ends
// never depend on the tile, so every tiling gives the same pixels.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#if !defined(__SSE2__)
#error "the spans are written for SSE2, which every x86-64 machine has"
#endif
#include <immintrin.h>

#include "engine/platform/raster/raster_internal.h"

#include "engine/platform/raster/raster_span_body.h"
#include "engine/platform/raster/raster_setup_body.h"

raster_span_functions raster_select_spans_avx2(const raster_state_block &block);
raster_setup_function raster_select_setup_avx2(const raster_state_block &block, bool reference);

namespace
{
bool generic_spans = false;
bool reference_setup = false;
}

void raster_use_generic_spans(bool generic) { generic_spans = generic; }

void raster_use_reference_setup(bool reference) { reference_setup = reference; }

bool raster_stamps_enabled = true;

void raster_use_stamps(bool stamps) { raster_stamps_enabled = stamps; }

raster_span_functions raster_select_span_functions(const raster_state_block &block)
{
	// The same spans built for AVX2 where the machine has it: wider multiplies and blends.
	static const bool avx2 = __builtin_cpu_supports("avx2");
	return avx2 && !generic_spans ? raster_select_spans_avx2(block) : select_spans(block);
}

raster_setup_function raster_select_setup_function(const raster_state_block &block)
{
	// Four doubles a register where the machine has them; the same values either way.
	static const bool avx2 = __builtin_cpu_supports("avx2");
	return avx2 && !generic_spans ? raster_select_setup_avx2(block, reference_setup) : select_setup(block, reference_setup);
}

void raster_draw_fragment(const raster_tile_context &tile, const raster_state_block &block, int x, int y, const raster_fragment &f)
{
	const raster_target &t = *tile.target;
	if (block.z_mode)
	{
		std::uint16_t *depth = (std::uint16_t *)((char *)t.depth + (size_t)y * t.depth_pitch) + x;
		int zq = raster_quantise_depth(f.z);
		if (!depth_passes(block.z_mode, zq, *depth))
			return;
		if (block.z_write)
			*depth = (std::uint16_t)zq;
	}
	bool textured = block.texture_colour || block.texture_alpha;
	std::uint32_t texel = 0;
	if (textured)
	{
		const raster_texture *texture = block.state.texture;
		sampler s = make_sampler(block.state, texture, 0, block.state.mag_filter);
		float u = f.u, v = f.v, unused = 0.0f;
		u = reduce(u, unused, block.state.address_u);
		v = reduce(v, unused, block.state.address_v);
		texel = sample(s, to_fixed_texel(u, s.width), to_fixed_texel(v, s.height));
	}
	std::uint16_t *out = (std::uint16_t *)((char *)t.colour + (size_t)y * t.colour_pitch) + x;
	const pixel_constants k = make_constants(block);
	const int dither = dither_matrix[((y & 3) << 2) | (x & 3)];
	bool fog = block.state.fog_enable;
	switch (block.state.blend)
	{
		case RASTER_BLEND_OFF:
			fog ? write_fragment<true, RASTER_BLEND_OFF>(k, out, dither, textured, texel, f) : write_fragment<false, RASTER_BLEND_OFF>(k, out, dither, textured, texel, f);
			break;
		case RASTER_BLEND_SRCALPHA_INVSRCALPHA:
			fog ? write_fragment<true, RASTER_BLEND_SRCALPHA_INVSRCALPHA>(k, out, dither, textured, texel, f) : write_fragment<false, RASTER_BLEND_SRCALPHA_INVSRCALPHA>(k, out, dither, textured, texel, f);
			break;
		default:
			fog ? write_fragment<true, RASTER_BLEND_ONE_ONE>(k, out, dither, textured, texel, f) : write_fragment<false, RASTER_BLEND_ONE_ONE>(k, out, dither, textured, texel, f);
			break;
	}
}
