#pragma once
// Bridge segments: the start, middle and end pieces of a bridge, children of the bridge
// on LIST_TYPE_SEGMENT in order from start to end. A destroyed piece breaks its
// neighbours' ends, brings the unsupported middle pieces next to it down one after
// another and cuts the bridge's road; only the alive flags travel in sessions.

#include "engine/maths/maths.h"
#include "source/entity/special/bridge/bridge_segments.h"

struct entity;

// Every alive routed vehicle of the segment's sector nearer than its length x sqrt 2.
void kill_segment_routed_vehicles(entity *segment);

void pack_segments(int pack_mode);
void unpack_segments(int pack_mode);
