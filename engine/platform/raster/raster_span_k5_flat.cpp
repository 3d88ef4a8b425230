// Spans of texel kind 5 (linear or trilinear samples, wrapped), flat shaded, in the generic build.
#define RASTER_SPAN_TEX 5
#define RASTER_SPAN_GOURAUD false
#define RASTER_SPAN_PICK raster_spans_k5_flat
#include "engine/platform/raster/raster_span_instances.h"
