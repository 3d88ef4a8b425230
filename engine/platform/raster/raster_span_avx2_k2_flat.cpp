// Spans of texel kind 2 (point samples, wrapped), flat shaded, in the AVX2 build.
#define RASTER_SPANS_AVX2 1
#define RASTER_SPAN_TEX 2
#define RASTER_SPAN_GOURAUD false
#define RASTER_SPAN_PICK raster_spans_avx2_k2_flat
#include "engine/platform/raster/raster_span_instances.h"
