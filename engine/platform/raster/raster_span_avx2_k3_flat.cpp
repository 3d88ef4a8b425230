// Spans of texel kind 3 (bilinear samples, wrapped), flat shaded, in the AVX2 build.
#define RASTER_SPANS_AVX2 1
#define RASTER_SPAN_TEX 3
#define RASTER_SPAN_GOURAUD false
#define RASTER_SPAN_PICK raster_spans_avx2_k3_flat
#include "engine/platform/raster/raster_span_instances.h"
