// Spans of texel kind 4 (linear or trilinear samples, clamped), Gouraud shaded, in the generic build.
#define RASTER_SPAN_TEX 4
#define RASTER_SPAN_GOURAUD true
#define RASTER_SPAN_PICK raster_spans_k4_gouraud
#include "engine/platform/raster/raster_span_instances.h"
