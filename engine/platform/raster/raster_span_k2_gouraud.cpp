// Spans of texel kind 2 (point samples, wrapped), Gouraud shaded, in the generic build.
#define RASTER_SPAN_TEX 2
#define RASTER_SPAN_GOURAUD true
#define RASTER_SPAN_PICK raster_spans_k2_gouraud
#include "engine/platform/raster/raster_span_instances.h"
