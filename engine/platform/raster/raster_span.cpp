// The pixel pipeline: the spans chosen for a block, and single fragments of lines and points.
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

raster_setup_function raster_select_setup_avx2(const raster_state_block &block, bool reference);

// The spans' instances, a file each texel kind and shading (raster_span_instances.h), in
// the generic build and the AVX2 one; each picks among fog, blend and depth test.
raster_span_functions raster_spans_k0_flat(bool fog, int blend, bool z_test);
raster_span_functions raster_spans_k0_gouraud(bool fog, int blend, bool z_test);
raster_span_functions raster_spans_k1_flat(bool fog, int blend, bool z_test);
raster_span_functions raster_spans_k1_gouraud(bool fog, int blend, bool z_test);
raster_span_functions raster_spans_k2_flat(bool fog, int blend, bool z_test);
raster_span_functions raster_spans_k2_gouraud(bool fog, int blend, bool z_test);
raster_span_functions raster_spans_k3_flat(bool fog, int blend, bool z_test);
raster_span_functions raster_spans_k3_gouraud(bool fog, int blend, bool z_test);
raster_span_functions raster_spans_k4_flat(bool fog, int blend, bool z_test);
raster_span_functions raster_spans_k4_gouraud(bool fog, int blend, bool z_test);
raster_span_functions raster_spans_k5_flat(bool fog, int blend, bool z_test);
raster_span_functions raster_spans_k5_gouraud(bool fog, int blend, bool z_test);
raster_span_functions raster_spans_avx2_k0_flat(bool fog, int blend, bool z_test);
raster_span_functions raster_spans_avx2_k0_gouraud(bool fog, int blend, bool z_test);
raster_span_functions raster_spans_avx2_k1_flat(bool fog, int blend, bool z_test);
raster_span_functions raster_spans_avx2_k1_gouraud(bool fog, int blend, bool z_test);
raster_span_functions raster_spans_avx2_k2_flat(bool fog, int blend, bool z_test);
raster_span_functions raster_spans_avx2_k2_gouraud(bool fog, int blend, bool z_test);
raster_span_functions raster_spans_avx2_k3_flat(bool fog, int blend, bool z_test);
raster_span_functions raster_spans_avx2_k3_gouraud(bool fog, int blend, bool z_test);
raster_span_functions raster_spans_avx2_k4_flat(bool fog, int blend, bool z_test);
raster_span_functions raster_spans_avx2_k4_gouraud(bool fog, int blend, bool z_test);
raster_span_functions raster_spans_avx2_k5_flat(bool fog, int blend, bool z_test);
raster_span_functions raster_spans_avx2_k5_gouraud(bool fog, int blend, bool z_test);

namespace
{
using span_pick = raster_span_functions (*)(bool fog, int blend, bool z_test);

// [texel kind][Gouraud]
constexpr span_pick generic_picks[6][2] = {
	{raster_spans_k0_flat, raster_spans_k0_gouraud},
	{raster_spans_k1_flat, raster_spans_k1_gouraud},
	{raster_spans_k2_flat, raster_spans_k2_gouraud},
	{raster_spans_k3_flat, raster_spans_k3_gouraud},
	{raster_spans_k4_flat, raster_spans_k4_gouraud},
	{raster_spans_k5_flat, raster_spans_k5_gouraud},
};
constexpr span_pick avx2_picks[6][2] = {
	{raster_spans_avx2_k0_flat, raster_spans_avx2_k0_gouraud},
	{raster_spans_avx2_k1_flat, raster_spans_avx2_k1_gouraud},
	{raster_spans_avx2_k2_flat, raster_spans_avx2_k2_gouraud},
	{raster_spans_avx2_k3_flat, raster_spans_avx2_k3_gouraud},
	{raster_spans_avx2_k4_flat, raster_spans_avx2_k4_gouraud},
	{raster_spans_avx2_k5_flat, raster_spans_avx2_k5_gouraud},
};

// The kind of texel reads a block's spans make: 0 none, 1 the general sampler, 2 point
// samples of a wrapped power-of-two texture, 3 bilinear ones, 4 and 5 (tri)linear clamped
// or wrapped.
int span_texel_kind(const raster_state_block &block)
{
	if (!(block.texture_colour || block.texture_alpha))
		return 0;
	const raster_state &st = block.state;
	const raster_texture_level &l = st.texture->levels[0];
	// Every level of a power-of-two texture is one too; one filter and one level a pixel.
	bool one_filter = st.mag_filter == st.min_filter && (st.mip_filter != RASTER_MIP_FILTER_LINEAR || st.texture->level_count == 1);
	bool wrapped = st.address_u == RASTER_ADDRESS_WRAP && st.address_v == RASTER_ADDRESS_WRAP && l.width_mask >= 0 && l.height_mask >= 0;
	bool clamped = st.address_u == RASTER_ADDRESS_CLAMP && st.address_v == RASTER_ADDRESS_CLAMP;
	if (one_filter && wrapped)
		return st.mag_filter == RASTER_FILTER_POINT ? 2 : 3;
	if (st.mag_filter == RASTER_FILTER_LINEAR && st.min_filter == RASTER_FILTER_LINEAR && (wrapped || clamped))
		return wrapped ? 5 : 4;   // (tri)linear: the ground and everything on it; sprites and the sun
	return 1;
}
}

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
	const span_pick(&picks)[6][2] = avx2 && !generic_spans ? avx2_picks : generic_picks;
	const bool gouraud = block.state.shade == RASTER_SHADE_GOURAUD;
	return picks[span_texel_kind(block)][gouraud](block.state.fog_enable, block.state.blend, block.z_mode != 0);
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
