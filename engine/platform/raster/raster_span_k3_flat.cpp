// Spans of texel kind 3 (bilinear samples, wrapped), flat shaded, in the generic build.
#define RASTER_SPAN_TEX 3
#define RASTER_SPAN_GOURAUD false
#define RASTER_SPAN_PICK raster_spans_k3_flat
#include "engine/platform/raster/raster_span_instances.h"
