// Spans of texel kind 4 (linear or trilinear samples, clamped), flat shaded, in the generic build.
#define RASTER_SPAN_TEX 4
#define RASTER_SPAN_GOURAUD false
#define RASTER_SPAN_PICK raster_spans_k4_flat
#include "engine/platform/raster/raster_span_instances.h"
