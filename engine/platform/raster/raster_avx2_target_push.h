// Included (not once: no guard) where code built for AVX2 begins; raster_avx2_target_pop.h
// ends it. Every function in between gets the target, never the whole file, so that no
// inline function shared with the generic code (a standard one, say) is kept in its AVX2
// build. No FMA: fused rounding would change the perspective values and so the pixels.
// The target does not define the instruction-set macros: the bodies ask for this one.
#define RASTER_SPANS_AVX2 1
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
