// Spans of texel kind 1 (the general sampler), flat shaded, in the generic build.
#define RASTER_SPAN_TEX 1
#define RASTER_SPAN_GOURAUD false
#define RASTER_SPAN_PICK raster_spans_k1_flat
#include "engine/platform/raster/raster_span_instances.h"
