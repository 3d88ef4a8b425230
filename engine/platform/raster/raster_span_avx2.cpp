// Triangle set-up again for machines with AVX2 (picked at run time by raster_span.cpp),
// four doubles a register. The AVX2 spans are in raster_span_avx2_k*.cpp: sixteen pixels
// a group in 256-bit registers, and byte shuffles, blends and saturating packs where the
// generic build spells them out. No FMA: fused rounding would change the perspective
// values and so the pixels.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include <immintrin.h>

#include "engine/platform/raster/raster_internal.h"

// Only what follows is built for AVX2; the library code above stays generic.
#include "engine/platform/raster/raster_avx2_target_push.h"

#include "engine/platform/raster/raster_span_body.h"
#include "engine/platform/raster/raster_setup_body.h"

raster_setup_function raster_select_setup_avx2(const raster_state_block &block, bool reference) { return select_setup(block, reference); }

#include "engine/platform/raster/raster_avx2_target_pop.h"
