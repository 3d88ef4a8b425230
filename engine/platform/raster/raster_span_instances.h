// A share of the spans' instances: those of one texel kind and shading, for every fog,
// blend and depth test. The span files are each a share, so that no compiler run has to
// hold them all. A file defines, then includes this:
//   RASTER_SPAN_TEX       the texel kind (span_texel_kind in raster_span.cpp)
//   RASTER_SPAN_GOURAUD   true or false
//   RASTER_SPAN_PICK      the name of the function that picks among the share
//   RASTER_SPANS_AVX2     for the AVX2 build (raster_avx2_target_push.h defines it again)
// The instances are chosen by raster_select_span_functions (raster_span.cpp).

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include <immintrin.h>

#include "engine/platform/raster/raster_internal.h"

#if defined(RASTER_SPANS_AVX2)
#include "engine/platform/raster/raster_avx2_target_push.h"
#elif !defined(__SSE2__)
#error "the spans are written for SSE2, which every x86-64 machine has"
#endif

#include "engine/platform/raster/raster_span_body.h"

namespace
{
template <bool FOG, int BLEND>
raster_span_functions pick_z(bool z_test)
{
	constexpr int TEX = RASTER_SPAN_TEX;
	constexpr bool GOURAUD = RASTER_SPAN_GOURAUD;
	if (z_test)
		return {draw_rows<TEX, GOURAUD, FOG, BLEND, true>, draw_affine_run<TEX, GOURAUD, FOG, BLEND, true>};
	return {draw_rows<TEX, GOURAUD, FOG, BLEND, false>, draw_affine_run<TEX, GOURAUD, FOG, BLEND, false>};
}

template <bool FOG>
raster_span_functions pick_blend(int blend, bool z_test)
{
	switch (blend)
	{
		case RASTER_BLEND_OFF: return pick_z<FOG, RASTER_BLEND_OFF>(z_test);
		case RASTER_BLEND_SRCALPHA_INVSRCALPHA: return pick_z<FOG, RASTER_BLEND_SRCALPHA_INVSRCALPHA>(z_test);
		default: return pick_z<FOG, RASTER_BLEND_ONE_ONE>(z_test);
	}
}
}

raster_span_functions RASTER_SPAN_PICK(bool fog, int blend, bool z_test)
{
	return fog ? pick_blend<true>(blend, z_test) : pick_blend<false>(blend, z_test);
}

#if defined(RASTER_SPANS_AVX2)
#include "engine/platform/raster/raster_avx2_target_pop.h"
#endif
