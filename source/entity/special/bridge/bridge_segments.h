#pragma once
// The pieces a bridge is made of: one row per segment type (INT_TYPE_BRIDGE_SEGMENT_TYPE)
// with its shapes, fixed sub type, length and starting damage, and the shape a segment
// shows as it and its neighbours stand or fall. The bridge lays its segments by these
// rows; the segment type (source/entity/fixed/segment.h) serves their attributes.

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
