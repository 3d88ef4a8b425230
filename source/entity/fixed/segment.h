#pragma once
// Bridge segments: the start, middle and end pieces of a bridge, children of the bridge
// on LIST_TYPE_SEGMENT in order from start to end. A destroyed piece breaks its
// neighbours' ends, brings the unsupported middle pieces next to it down one after
// another and cuts the bridge's road; only the alive flags travel in sessions.

#include "engine/maths/maths.h"

struct entity;

enum { NUM_BRIDGE_SEGMENT_TYPES = 25 };

enum segment_shapes
{
	SEGMENT_SHAPE_INTACT,
	SEGMENT_SHAPE_DESTROYED,
	SEGMENT_SHAPE_PREVIOUS_GONE,
	SEGMENT_SHAPE_NEXT_GONE,
	SEGMENT_SHAPE_BOTH_GONE,
	NUM_SEGMENT_SHAPES
};

struct segment_type_data
{
	int shapes[NUM_SEGMENT_SHAPES];
	int sub_type;
	float length;
	int initial_damage_level;
	int target_type;
	int warhead_effective_class;
};

extern const segment_type_data segment_database[NUM_BRIDGE_SEGMENT_TYPES];

// A segment type outside the table reads row 0.
const segment_type_data &get_segment_type_data(int segment_type);

// The shape by the segment's own state and whether its neighbours stand (exist and are
// alive).
int get_segment_3d_shape(entity *segment, entity *previous, entity *next);

// Every alive routed vehicle of the segment's sector nearer than its length x sqrt 2.
void kill_segment_routed_vehicles(entity *segment);

void pack_segments(int pack_mode);
void unpack_segments(int pack_mode);
