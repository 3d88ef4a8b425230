// Spans of texel kind 5 (linear or trilinear samples, wrapped), Gouraud shaded, in the AVX2 build.
#define RASTER_SPANS_AVX2 1
#define RASTER_SPAN_TEX 5
#define RASTER_SPAN_GOURAUD true
#define RASTER_SPAN_PICK raster_spans_avx2_k5_gouraud
#include "engine/platform/raster/raster_span_instances.h"
