// The fixed entity base: attributes, lists and messages every fixed type shares, the
// common packing and the helpers of the fixed types.

#include "source/entity/fixed/fixed.h"

#include "engine/3d/3d_frame.h"
#include "engine/3d/3d_instances.h"
#include "engine/3d/3d_object_names.h"
#include "engine/3d/3d_objects.h"
#include "engine/3d/3d_scene.h"
#include "engine/terrain/terrain_3d.h"
#include "engine/terrain/terrain_elevation.h"
#include "source/entity/fixed/fixed_support.h"
#include "source/entity/fixed/structure_damage.h"
#include "source/entity/special/task/task_names.h"
#include "source/entity/system/en_attributes.h"
#include "source/entity/system/en_comms.h"
#include "source/entity/system/en_draw.h"
#include "source/entity/system/en_funcs.h"
#include "source/entity/system/en_messages.h"
#include "source/entity/system/en_pack.h"
#include "source/entity/system/en_world.h"

// Supplies the common behaviour of entity types whose data block begins with fixed_data.
// overload_fixed_functions puts the getters, setters and list fields into a type's slots, and the
// type then replaces what it does differently. Answers come from three places: the entity's own
// fields and packed state word, this table by sub type, and the structure damage functions by
// shape. A new entity takes the creation defaults, then its attributes, then a default shape, and
// is linked to its sector last. That sector link has to follow the position, which set_local_vec3d
// sees to on later moves.
const fixed_database_entry fixed_database[NUM_ENTITY_SUB_TYPE_FIXED] = {
	{OBJECT_3D_CRATE, 0, 0, 0},
	{OBJECT_3D_STONE_BRIDGE_START, 0, 1, 0},
	{OBJECT_3D_STONE_BRIDGE_MID, 0, 1, 0},
	{OBJECT_3D_STONE_BRIDGE_MID, 0, 1, 0},
	{0, 0, 1, 1},
	{OBJECT_3D_CRATE, 0, 1, 0},
	{OBJECT_3D_EFFECT_CRATER, 1, 0, 0},
	{OBJECT_3D_PYLON, 0, 1, 0},
	{OBJECT_3D_PYLON, 0, 1, 0},
	{OBJECT_3D_PYLON, 0, 1, 0},
	{OBJECT_3D_PYLON, 0, 1, 0},
	{OBJECT_3D_PYLON, 0, 1, 0},
	{OBJECT_3D_CRATE, 0, 1, 0},
	{OBJECT_3D_CRATE, 0, 0, 0},
	{OBJECT_3D_CRATE, 0, 0, 0},
};

// The state word keeps the sub type in 8 bits, so it can hold numbers beyond the table's end; the
// check keeps such a value from indexing outside it.
const fixed_database_entry &get_fixed_database_entry(int sub_type)
{
	if (sub_type < 0 || sub_type >= NUM_ENTITY_SUB_TYPE_FIXED)
		sub_type = FIXED_UNKNOWN;
	return fixed_database[sub_type];
}

namespace {

const char *const FX_FLOAT_FILE = "entity\\fixed\\fx_float";
const char *const FX_INT_FILE = "entity\\fixed\\fx_int";
const char *const FX_STR_FILE = "entity\\fixed\\fx_str";
const char *const FX_VEC3D_FILE = "entity\\fixed\\fx_vec3d";

// Indexed by the target symbol type, 0 to 7.
const char *const target_symbol_names[8] = {"UNKNOWN", "VEHICLE", "VEHICLE", "AIR DEFENCE", "AIRCRAFT", "HELICOPTER", "SHIP", "STRUCTURE"};

// ---- float ----

float get_local_float_value(entity *en, int float_type)
{
	fixed_data *raw = get_fixed_data(en);
	switch (float_type)
	{
		// The height coordinate itself, not the height above the ground.
		case FLOAT_TYPE_ALTITUDE: return raw->position.y;
		case FLOAT_TYPE_FIXED_OBJECT_IMPORTANCE: return get_structure_importance(get_fixed_shape(raw));
		case FLOAT_TYPE_HEADING: return raw->heading;
		case FLOAT_TYPE_MAX_3D_OBJECT_VISUAL_RANGE:
		{
			const int shape = get_fixed_shape(raw);
			// The shape field is unsigned, so just the upper bound needs a test before the table
			// is read. A shape past the end, or one whose listed range is 0, falls back to 5000.
			const float range = shape < OBJECT_3D_LAST ? object_3d_name_table[shape].maximum_visual_range : 0.0f;
			return range > 0.0f ? range : 5000.0f;
		}
		default: report_invalid_float_type(en, float_type, FX_FLOAT_FILE, __LINE__); return 0.0f;
	}
}

// Heading is the one float that can be written; altitude changes through the position. The value
// is stored as given, with no wrapping to a range.
void set_local_float_value(entity *en, int float_type, float value)
{
	if (float_type == FLOAT_TYPE_HEADING)
		get_fixed_data(en)->heading = value;
	else
		report_invalid_float_type(en, float_type, FX_FLOAT_FILE, __LINE__);
}

// ---- int ----

int get_local_int_value(entity *en, int int_type)
{
	fixed_data *raw = get_fixed_data(en);
	// Read once up front because the structure functions below are keyed by shape, while the table
	// values are keyed by sub type. Two entities of one sub type can therefore differ in, say,
	// explosive power.
	const int shape = get_fixed_shape(raw);
	switch (int_type)
	{
		case INT_TYPE_ALIGN_WITH_TERRAIN: return get_fixed_database_entry(get_fixed_sub_type(raw)).align_with_terrain;
		case INT_TYPE_ALIVE: return get_fixed_alive(raw);
		case INT_TYPE_COLLISION_TEST_FIXED: return get_fixed_database_entry(get_fixed_sub_type(raw)).collision_test_fixed;
		case INT_TYPE_DEFAULT_3D_SHAPE: return get_fixed_database_entry(get_fixed_sub_type(raw)).default_3d_shape;
		case INT_TYPE_ENTITY_SUB_TYPE: return get_fixed_sub_type(raw);
		case INT_TYPE_EXPLOSIVE_POWER: return get_structure_explosive_power(shape);
		case INT_TYPE_EXPLOSIVE_QUALITY: return get_structure_explosive_quality(shape);
		case INT_TYPE_GROUND_RADAR_CLUTTER: return get_fixed_database_entry(get_fixed_sub_type(raw)).ground_radar_clutter;
		case INT_TYPE_GUNSHIP_RADAR_LOS_CLEAR: return get_fixed_state_field(raw, FIXED_STATE_RADAR_LOS_CLEAR_SHIFT, 1);
		case INT_TYPE_IDENTIFY_FIXED: return 1;
		case INT_TYPE_INITIAL_DAMAGE_LEVEL: return get_structure_initial_damage_level(shape);
		case INT_TYPE_MOVEMENT_TYPE: return 4;
		case INT_TYPE_OBJECT_3D_SHAPE: return shape;
		case INT_TYPE_OBJECT_DRAWN_ONCE_THIS_FRAME: return get_fixed_state_field(raw, FIXED_STATE_DRAWN_ONCE_SHIFT, 1);
		case INT_TYPE_SIDE: return get_fixed_state_field(raw, FIXED_STATE_SIDE_SHIFT, FIXED_STATE_SIDE_WIDTH);
		case INT_TYPE_TARGET_PRIORITY_TYPE: return 1;
		case INT_TYPE_TARGET_SYMBOL_TYPE: return get_structure_target_symbol_type(shape);
		case INT_TYPE_TARGET_TYPE: return get_structure_target_type(shape);
		case INT_TYPE_TASK_TARGET_TYPE: return 0;
		case INT_TYPE_WARHEAD_EFFECTIVE_CLASS: return get_structure_warhead_effective_class(shape);
		default: report_invalid_int_type(en, int_type, FX_INT_FILE, __LINE__); return 0;
	}
}

// Values are cut to the width of their field and do not spill into the neighbouring bits: a side
// of 5 in its 2 bits is stored as 1. Changing the sub type leaves the shape as it was.
void set_local_int_value(entity *en, int int_type, int value)
{
	fixed_data *raw = get_fixed_data(en);
	switch (int_type)
	{
		case INT_TYPE_ALIVE: set_fixed_state_field(raw, FIXED_STATE_ALIVE_SHIFT, 1, value); break;
		case INT_TYPE_ENTITY_SUB_TYPE: set_fixed_state_field(raw, FIXED_STATE_SUB_TYPE_SHIFT, FIXED_STATE_SUB_TYPE_WIDTH, value); break;
		case INT_TYPE_GUNSHIP_RADAR_LOS_CLEAR: set_fixed_state_field(raw, FIXED_STATE_RADAR_LOS_CLEAR_SHIFT, 1, value); break;
		case INT_TYPE_OBJECT_3D_SHAPE: set_fixed_state_field(raw, FIXED_STATE_SHAPE_SHIFT, FIXED_STATE_SHAPE_WIDTH, value); break;
		case INT_TYPE_OBJECT_DRAWN_ONCE_THIS_FRAME: set_fixed_state_field(raw, FIXED_STATE_DRAWN_ONCE_SHIFT, 1, value); break;
		case INT_TYPE_SIDE: set_fixed_state_field(raw, FIXED_STATE_SIDE_SHIFT, FIXED_STATE_SIDE_WIDTH, value); break;
		default: report_invalid_int_type(en, int_type, FX_INT_FILE, __LINE__); break;
	}
}

// ---- string ----

const char *get_local_string(entity *en, int string_type)
{
	switch (string_type)
	{
		case STRING_TYPE_EASY_DISPLAY_NAME:
		case STRING_TYPE_LONG_DISPLAY_NAME:
		case STRING_TYPE_SHORT_DISPLAY_NAME:
		{
			// Asked through the entity's function table and not from the structure code directly,
			// so a type that installs its own getter for the symbol type gets a matching name as
			// well.
			const int symbol = get_local_entity_int_value(en, INT_TYPE_TARGET_SYMBOL_TYPE);
			// A symbol outside the table is named like entry 7.
			return symbol >= 0 && symbol < 8 ? target_symbol_names[symbol] : "STRUCTURE";
		}
		case STRING_TYPE_FULL_NAME: return "Structure";
		default: report_invalid_string_type(en, string_type, FX_STR_FILE, __LINE__); return "";
	}
}

// ---- vec3d ----

void get_local_vec3d(entity *en, int vec3d_type, vec3d *value)
{
	if (vec3d_type == VEC3D_TYPE_POSITION)
		*value = get_fixed_data(en)->position;
	else
	{
		// The caller's vector is zeroed after the report, so it does not go on with unset
		// coordinates.
		report_invalid_vec3d_type(en, vec3d_type, FX_VEC3D_FILE, __LINE__);
		*value = {};
	}
}

// Points into the entity's own data, so it lasts no longer than the entity. Writing through it
// would skip the sector move made by set_local_vec3d.
vec3d *get_local_vec3d_ptr(entity *en, int vec3d_type)
{
	if (vec3d_type == VEC3D_TYPE_POSITION)
		return &get_fixed_data(en)->position;
	report_invalid_vec3d_type(en, vec3d_type, FX_VEC3D_FILE, __LINE__);
	return nullptr;
}

// Stores the position and nothing else: the entity stays on the sector list it was on, even if the
// new position lies in another cell. set_local_vec3d is the one that moves it.
void set_local_raw_vec3d(entity *en, int vec3d_type, const vec3d *value)
{
	if (vec3d_type == VEC3D_TYPE_POSITION)
		get_fixed_data(en)->position = *value;
	else
		report_invalid_vec3d_type(en, vec3d_type, FX_VEC3D_FILE, __LINE__);
}

// The sector cell of a position held inside the map.
void get_sector_cell(const vec3d *position, int *x, int *z)
{
	// Works on a copy, so a position outside the map counts towards a cell at the edge while the
	// caller's value stays unchanged.
	vec3d p = *position;
	bound_position_to_map_area(&p);
	// Keeps the divisions below from dividing by zero when there is no sector grid. With a side of
	// 2048, an x of 5000.7 becomes 5000 / 2048 = cell 2.
	const int side = world_sector_side > 0 ? world_sector_side : 1;
	*x = (int)p.x / side;
	*z = (int)p.z / side;
}

// Moves the entity and keeps its sector link in step. The link is changed just when the cell
// changes, so small moves cost no list work and keep the entity's place in the list.
void set_local_vec3d(entity *en, int vec3d_type, const vec3d *value)
{
	if (vec3d_type != VEC3D_TYPE_POSITION)
	{
		report_invalid_vec3d_type(en, vec3d_type, FX_VEC3D_FILE, __LINE__);
		return;
	}
	fixed_data *raw = get_fixed_data(en);
	int old_x, old_z, new_x, new_z;
	// The old cell must be worked out before the position is overwritten.
	get_sector_cell(&raw->position, &old_x, &old_z);
	get_sector_cell(value, &new_x, &new_z);
	if (old_x == new_x && old_z == new_z)
	{
		raw->position = *value;
		return;
	}
	// Order matters: leave the old list, store the position, then link, because
	// link_fixed_entity_to_sector finds the new sector from the stored position.
	delete_local_entity_from_parents_child_list(en, LIST_TYPE_SECTOR);
	raw->position = *value;
	link_fixed_entity_to_sector(en);
}

// ---- messages ----

const int float_gets[] = {FLOAT_TYPE_ALTITUDE, FLOAT_TYPE_FIXED_OBJECT_IMPORTANCE, FLOAT_TYPE_HEADING, FLOAT_TYPE_MAX_3D_OBJECT_VISUAL_RANGE};
const int int_gets[] = {INT_TYPE_ALIGN_WITH_TERRAIN, INT_TYPE_ALIVE, INT_TYPE_COLLISION_TEST_FIXED, INT_TYPE_DEFAULT_3D_SHAPE,
	INT_TYPE_ENTITY_SUB_TYPE, INT_TYPE_EXPLOSIVE_POWER, INT_TYPE_EXPLOSIVE_QUALITY, INT_TYPE_GROUND_RADAR_CLUTTER,
	INT_TYPE_GUNSHIP_RADAR_LOS_CLEAR, INT_TYPE_IDENTIFY_FIXED, INT_TYPE_INITIAL_DAMAGE_LEVEL, INT_TYPE_MOVEMENT_TYPE,
	INT_TYPE_OBJECT_3D_SHAPE, INT_TYPE_OBJECT_DRAWN_ONCE_THIS_FRAME, INT_TYPE_SIDE, INT_TYPE_TARGET_PRIORITY_TYPE,
	INT_TYPE_TARGET_SYMBOL_TYPE, INT_TYPE_TARGET_TYPE, INT_TYPE_TASK_TARGET_TYPE, INT_TYPE_WARHEAD_EFFECTIVE_CLASS};
const int int_sets[] = {INT_TYPE_ALIVE, INT_TYPE_ENTITY_SUB_TYPE, INT_TYPE_GUNSHIP_RADAR_LOS_CLEAR, INT_TYPE_OBJECT_3D_SHAPE,
	INT_TYPE_OBJECT_DRAWN_ONCE_THIS_FRAME, INT_TYPE_SIDE};
// The values that also get client/server setters. The other three in int_sets, the shape and the
// two per-entity flags, get local setters alone here.
const int int_client_server_sets[] = {INT_TYPE_ALIVE, INT_TYPE_ENTITY_SUB_TYPE, INT_TYPE_SIDE};
const int string_gets[] = {STRING_TYPE_EASY_DISPLAY_NAME, STRING_TYPE_FULL_NAME, STRING_TYPE_LONG_DISPLAY_NAME, STRING_TYPE_SHORT_DISPLAY_NAME};

}  // namespace

void overload_fixed_functions(int type)
{
	for (int f : float_gets)
		fn_get_local_entity_float_value[type][f] = get_local_float_value;
	// The plain and raw slots share one function, as setting a heading has no side effect to leave
	// out. The same holds for the ints below, but not for the position, whose plain setter also
	// moves the sector link.
	fn_set_local_entity_float_value[type][FLOAT_TYPE_HEADING] = set_local_float_value;
	fn_set_local_entity_raw_float_value[type][FLOAT_TYPE_HEADING] = set_local_float_value;
	install_client_server_float_value(type, FLOAT_TYPE_HEADING);

	for (int i : int_gets)
		fn_get_local_entity_int_value[type][i] = get_local_int_value;
	for (int i : int_sets)
	{
		fn_set_local_entity_int_value[type][i] = set_local_int_value;
		fn_set_local_entity_raw_int_value[type][i] = set_local_int_value;
	}
	for (int i : int_client_server_sets)
		install_client_server_int_value(type, i);

	// The links are the entity's own places in other entities' lists; the roots hold its children.
	// The member pointers are those of fixed_data, which works for a derived type because its
	// block begins with that struct.
	install_list_link<fixed_data, &fixed_data::gunship_target_link>(type, LIST_TYPE_GUNSHIP_TARGET);
	install_list_link<fixed_data, &fixed_data::sector_link>(type, LIST_TYPE_SECTOR);
	install_list_root<fixed_data, &fixed_data::target_root>(type, LIST_TYPE_TARGET);
	install_list_root<fixed_data, &fixed_data::task_dependent_root>(type, LIST_TYPE_TASK_DEPENDENT);

	for (int s : string_gets)
		fn_get_local_entity_string[type][s] = get_local_string;

	fn_get_local_entity_vec3d[type][VEC3D_TYPE_POSITION] = get_local_vec3d;
	fn_get_local_entity_vec3d_ptr[type][VEC3D_TYPE_POSITION] = get_local_vec3d_ptr;
	fn_set_local_entity_raw_vec3d[type][VEC3D_TYPE_POSITION] = set_local_raw_vec3d;
	fn_set_local_entity_vec3d[type][VEC3D_TYPE_POSITION] = set_local_vec3d;
	install_client_server_vec3d(type, VEC3D_TYPE_POSITION);

	set_received_sub_type_limit(type, NUM_ENTITY_SUB_TYPE_FIXED);
}

// The order must match unpack_local_fixed_data value for value. The gunship target and sector
// links and the two flags for radar and drawing are not written.
void pack_local_fixed_data(entity *en, fixed_data *raw, int pack_mode)
{
	if (pack_mode != PACK_MODE_SAVED_GAME && pack_mode != PACK_MODE_JOIN_TRANSFER)
		return;
	pack_vec3d(en, VEC3D_TYPE_POSITION, &raw->position);
	// Task dependents go into saved games alone. A join transfer writes neither the list nor its
	// flag, so the reader must not expect a flag there.
	if (pack_mode == PACK_MODE_SAVED_GAME)
	{
		pack_int_value(en, INT_TYPE_VALID, raw->task_dependent_root.first_child ? 1 : 0);
		if (raw->task_dependent_root.first_child)
			pack_list_root(en, LIST_TYPE_TASK_DEPENDENT, &raw->task_dependent_root);
	}
	// The flag tells the reader whether a list follows, so an empty list costs one value and no
	// root.
	pack_int_value(en, INT_TYPE_VALID, raw->target_root.first_child ? 1 : 0);
	if (raw->target_root.first_child)
		pack_list_root(en, LIST_TYPE_TARGET, &raw->target_root);
	pack_int_value(en, INT_TYPE_ENTITY_SUB_TYPE, get_fixed_sub_type(raw));
	pack_int_value(en, INT_TYPE_OBJECT_3D_SHAPE, get_fixed_shape(raw));
	pack_int_value(en, INT_TYPE_ALIVE, get_fixed_alive(raw));
	pack_int_value(en, INT_TYPE_SIDE, get_fixed_state_field(raw, FIXED_STATE_SIDE_SHIFT, FIXED_STATE_SIDE_WIDTH));
	pack_float_value(en, FLOAT_TYPE_HEADING, raw->heading);
}

void unpack_local_fixed_data(entity *en, fixed_data *raw, int pack_mode)
{
	if (pack_mode != PACK_MODE_SAVED_GAME && pack_mode != PACK_MODE_JOIN_TRANSFER)
		return;
	unpack_vec3d(en, VEC3D_TYPE_POSITION, &raw->position);
	// The mode is tested first on purpose: in a join transfer the && stops before reading a flag
	// that was not packed, which would put the following reads out of step.
	if (pack_mode == PACK_MODE_SAVED_GAME && unpack_int_value(en, INT_TYPE_VALID))
		unpack_list_root(en, LIST_TYPE_TASK_DEPENDENT, &raw->task_dependent_root);
	if (unpack_int_value(en, INT_TYPE_VALID))
		unpack_list_root(en, LIST_TYPE_TARGET, &raw->target_root);
	// The field setters keep the bits around them, so the word is cleared first. This also leaves
	// the radar and drawn flags at 0 after a load.
	raw->state = 0;
	set_fixed_sub_type(raw, unpack_int_value(en, INT_TYPE_ENTITY_SUB_TYPE));
	set_fixed_shape(raw, unpack_int_value(en, INT_TYPE_OBJECT_3D_SHAPE));
	set_fixed_alive(raw, unpack_int_value(en, INT_TYPE_ALIVE));
	set_fixed_state_field(raw, FIXED_STATE_SIDE_SHIFT, FIXED_STATE_SIDE_WIDTH, unpack_int_value(en, INT_TYPE_SIDE));
	raw->heading = unpack_float_value(en, FLOAT_TYPE_HEADING);
}

// ---- shared by the types ----

void set_fixed_creation_defaults(fixed_data *raw)
{
	// Wipes the sub type, shape, side and flags at once, so it must run before a type sets its own
	// values.
	raw->state = 0;
	set_fixed_alive(raw, 1);
	// Gives the entity a defined position before its attributes arrive; set_local_vec3d reads the
	// old position to find the old cell.
	raw->position = {middle_map_x, middle_map_y, middle_map_z};
	raw->heading = 0.0f;
}

// A shape of 0 counts as not chosen. If the sub type's row also has 0, the shape stays 0 and
// create_fixed_entity_3d_instance makes nothing for it.
void set_fixed_default_shape(fixed_data *raw)
{
	if (get_fixed_shape(raw) == 0)
		set_fixed_shape(raw, get_fixed_database_entry(get_fixed_sub_type(raw)).default_3d_shape);
}

entity *get_fixed_sector_entity(const vec3d *position)
{
	// Tested here because get_sector_cell would go on with a side of 1 and return cell numbers
	// that belong to no grid.
	if (world_sector_side <= 0)
		return nullptr;
	int x, z;
	get_sector_cell(position, &x, &z);
	return get_local_raw_sector_entity(x, z);
}

// Does not leave an earlier sector list first; a caller that moves an entity has to do that, as
// set_local_vec3d does. With no sector found, the entity stays unlinked and nothing is reported.
void link_fixed_entity_to_sector(entity *en)
{
	if (entity *sector = get_fixed_sector_entity(&get_fixed_data(en)->position))
		insert_local_entity_into_parents_child_list(en, LIST_TYPE_SECTOR, sector, nullptr);
}

// The first two calls detach the entity's children, the last two take the entity itself off its
// parents' lists. A type with links of its own, such as the crater's update link, must remove
// those itself before freeing.
void unlink_fixed_entity_lists(entity *en)
{
	unlink_local_entity_children(en, LIST_TYPE_TASK_DEPENDENT);
	unlink_local_entity_children(en, LIST_TYPE_TARGET);
	delete_local_entity_from_parents_child_list(en, LIST_TYPE_GUNSHIP_TARGET);
	delete_local_entity_from_parents_child_list(en, LIST_TYPE_SECTOR);
}

void notify_fixed_entity_tasks_terminated(entity *en)
{
	entity *task = get_local_entity_first_child(en, LIST_TYPE_TASK_DEPENDENT);
	while (task)
	{
		// Fetched before the notification, since a task that ends in response may leave this list
		// and take its successor link with it.
		entity *next = get_local_entity_child_succ(task, LIST_TYPE_TASK_DEPENDENT);
		// The list may hold entities that are not tasks; they are passed over.
		if (task->type == ENTITY_TYPE_TASK)
			notify_local_entity(TASK_TERMINATED, task, en, TASK_TERMINATED_OBJECTIVE_MESSAGE);
		task = next;
	}
}

// The instance is not in the scene yet. A caller may still change its scale, flags or attitude, as
// the crater does, and then hands it to insert_fixed_entity_3d_instance.
object_3d_instance *create_fixed_entity_3d_instance(entity *en, int shape)
{
	// Shape 0 stands for no shape, and the 11-bit field can hold up to 2047, so both ends are
	// checked before an instance is made.
	if (shape <= 0 || shape >= OBJECT_3D_LAST)
		return nullptr;
	object_3d_instance *instance = create_temporary_object_3d_instance(shape);
	if (!instance)
		return nullptr;
	fixed_data *raw = get_fixed_data(en);
	instance->position = raw->position;
	if (get_fixed_database_entry(get_fixed_sub_type(raw)).align_with_terrain)
	{
		vec3d normal;
		get_fixed_ground_normal(raw->position.x, raw->position.z, &normal);
		get_matrix3x3_from_normal_and_heading(instance->attitude, &normal, raw->heading);
	}
	else
		get_3d_transformation_matrix(instance->attitude, raw->heading, 0.0f, 0.0f);
	// Fixed entities start without a shadow; a type that wants one has to set the flag on the
	// returned instance.
	instance->flags &= ~(std::uint32_t)INSTANCE_FLAG_SHADOW;
	return instance;
}

void insert_fixed_entity_3d_instance(object_3d_instance *instance)
{
	insert_object_3d_instance_into_scene(SCENE_NODE_TYPE_OBJECT, instance, 0.0f);
}
