// Spans of texel kind 5 (linear or trilinear samples, wrapped), Gouraud shaded, in the generic build.
#define RASTER_SPAN_TEX 5
#define RASTER_SPAN_GOURAUD true
#define RASTER_SPAN_PICK raster_spans_k5_gouraud
#include "engine/platform/raster/raster_span_instances.h"
