#pragma once
// The fixed entities: cities and their buildings, craters, objects, pylons, scenic
// objects, bridge segments, sites and updatable sites. Every fixed type's data block
// begins with fixed_data; this is their common base (attributes, lists and the common
// packing; its two message responses, overload_fixed_message_responses, are the core's
// in en_type_parts.h, which keysites and regens take too) and the helpers the types
// share.
//
// Application thread only.

#include <cstdint>

#include "engine/maths/maths.h"
#include "source/entity/system/en_list.h"
#include "source/entity/system/en_type_parts.h"
#include "source/entity/system/en_values.h"

struct entity;
struct object_3d_instance;

struct fixed_database_entry
{
	int default_3d_shape;
	int align_with_terrain;
	int collision_test_fixed;
	int ground_radar_clutter;
};

extern const fixed_database_entry fixed_database[NUM_ENTITY_SUB_TYPE_FIXED];

// A sub type outside the table reads the row of FIXED_UNKNOWN.
const fixed_database_entry &get_fixed_database_entry(int sub_type);

struct fixed_data
{
	vec3d position;
	list_root task_dependent_root;
	list_root target_root;
	list_link gunship_target_link;
	list_link sector_link;
	std::uint32_t state;   // bits: 0-7 sub type, 8-18 shape, 19 alive, 20-21 side, 22 radar los clear, 23 drawn this frame
	float heading;
};

inline fixed_data *get_fixed_data(entity *en)
{
	return static_cast<fixed_data *>(en->raw);
}

// ---- the fixed state word ----

enum fixed_state_fields
{
	FIXED_STATE_SUB_TYPE_SHIFT = 0,
	FIXED_STATE_SUB_TYPE_WIDTH = 8,
	FIXED_STATE_SHAPE_SHIFT = 8,
	FIXED_STATE_SHAPE_WIDTH = 11,
	FIXED_STATE_ALIVE_SHIFT = 19,
	FIXED_STATE_SIDE_SHIFT = 20,
	FIXED_STATE_SIDE_WIDTH = 2,
	FIXED_STATE_RADAR_LOS_CLEAR_SHIFT = 22,
	FIXED_STATE_DRAWN_ONCE_SHIFT = 23,
};

inline int get_fixed_state_field(const fixed_data *raw, int shift, int width)
{
	return (int)((raw->state >> shift) & ((1u << width) - 1u));
}

inline void set_fixed_state_field(fixed_data *raw, int shift, int width, int value)
{
	const std::uint32_t mask = ((1u << width) - 1u) << shift;
	raw->state = (raw->state & ~mask) | (((std::uint32_t)value << shift) & mask);
}

inline int get_fixed_sub_type(const fixed_data *raw) { return get_fixed_state_field(raw, FIXED_STATE_SUB_TYPE_SHIFT, FIXED_STATE_SUB_TYPE_WIDTH); }
inline int get_fixed_shape(const fixed_data *raw) { return get_fixed_state_field(raw, FIXED_STATE_SHAPE_SHIFT, FIXED_STATE_SHAPE_WIDTH); }
inline int get_fixed_alive(const fixed_data *raw) { return get_fixed_state_field(raw, FIXED_STATE_ALIVE_SHIFT, 1); }
inline void set_fixed_shape(fixed_data *raw, int shape) { set_fixed_state_field(raw, FIXED_STATE_SHAPE_SHIFT, FIXED_STATE_SHAPE_WIDTH, shape); }
inline void set_fixed_alive(fixed_data *raw, int alive) { set_fixed_state_field(raw, FIXED_STATE_ALIVE_SHIFT, 1, alive); }
inline void set_fixed_sub_type(fixed_data *raw, int sub_type) { set_fixed_state_field(raw, FIXED_STATE_SUB_TYPE_SHIFT, FIXED_STATE_SUB_TYPE_WIDTH, sub_type); }

// ---- the base ----

// The base's float, int, list, string and vec3d functions into the type's row.
void overload_fixed_functions(int type);

// Modes 0 and 1 only: position, (mode 0) the task dependent root, the target root, sub
// type (7 bits), shape, alive, side and heading.
void pack_local_fixed_data(entity *en, fixed_data *raw, int pack_mode);
void unpack_local_fixed_data(entity *en, fixed_data *raw, int pack_mode);

// ---- shared by the fixed types ----

// The creation defaults every fixed type starts from: alive, the world's centre, sub
// type, shape, side and heading 0.
void set_fixed_creation_defaults(fixed_data *raw);
// After the attribute list: a shape still 0 takes the sub type's default shape.
void set_fixed_default_shape(fixed_data *raw);

// The sector entity under the position, the position held inside the map first; none
// without a sector grid.
entity *get_fixed_sector_entity(const vec3d *position);
// At the head of the sector's LIST_TYPE_SECTOR list under the entity's position.
void link_fixed_entity_to_sector(entity *en);
// Unlinks the task dependent and target children; leaves the gunship target and
// sector lists.
void unlink_fixed_entity_lists(entity *en);
// Server: TASK_TERMINATED (objective message) to every task on the entity's task
// dependent list.
void notify_fixed_entity_tasks_terminated(entity *en);

// A temporary instance of the shape at the entity's position, turned by its heading or
// laid on the terrain when the sub type aligns with it; none when none can be made.
object_3d_instance *create_fixed_entity_3d_instance(entity *en, int shape);
// Into the scene as an object with no depth bias.
void insert_fixed_entity_3d_instance(object_3d_instance *instance);

// ---- the fixed types' masters ----

void overload_city_functions(void);
void overload_city_message_responses(void);
void overload_city_building_functions(void);
void overload_city_building_message_responses(void);
void overload_crater_functions(void);
void overload_crater_message_responses(void);
void overload_object_functions(void);
void overload_object_message_responses(void);
void overload_pylon_functions(void);
void overload_pylon_message_responses(void);
void overload_scenic_functions(void);
void overload_scenic_message_responses(void);
void overload_segment_functions(void);
void overload_segment_message_responses(void);
void overload_site_functions(void);
void overload_site_message_responses(void);
void overload_site_updatable_functions(void);
void overload_site_updatable_message_responses(void);
