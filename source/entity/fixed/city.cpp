// City blocks and their buildings. A city owns its buildings, keeps a box around them
// and stands for all of them with one approximation shape far from the eye.

#include <cmath>

#include "engine/3d/3d_environment.h"
#include "engine/3d/3d_frame.h"
#include "engine/3d/3d_instances.h"
#include "engine/3d/3d_objects.h"
#include "source/entity/fixed/fixed.h"
#include "source/entity/fixed/fixed_support.h"
#include "source/entity/fixed/structure_damage.h"
#include "source/entity/special/effect/soundeff/speech.h"
#include "source/entity/system/en_attributes.h"
#include "source/entity/system/en_comms.h"
#include "source/entity/system/en_create.h"
#include "source/entity/system/en_funcs.h"
#include "source/entity/system/en_line_of_sight.h"
#include "source/entity/system/en_messages.h"
#include "source/entity/system/en_session.h"
#include "source/global/comms_model.h"
#include "source/options.h"

namespace {

// Labels handed to the invalid-type reports, one for each kind of value; the line number passed
// beside them is a line of this source file.
const char *const CB_INT_FILE = "entity\\fixed\\cbuild\\cb_int";
const char *const CT_FLOAT_FILE = "entity\\fixed\\city\\ct_float";
const char *const CT_INT_FILE = "entity\\fixed\\city\\ct_int";
const char *const CT_VEC3D_FILE = "entity\\fixed\\city\\ct_vec3d";

struct city_building_data
{
	fixed_data fixed;
	// While a building is created, the attributes may leave the wanted city and predecessor here;
	// create_building takes them out before the real link is made.
	list_link city_link;
	// Starts at a level looked up from the shape; a collision that leaves it below 1 kills the
	// building.
	int damage_level;
};

struct city_data
{
	fixed_data fixed;
	list_root building_root;
	// The box is relative to the city's position but keeps the world's axes: the city's own
	// heading is not applied to it.
	vec3d bounding_box_min;
	vec3d bounding_box_max;
	// Only the low 11 bits count, and 0 means that the city has no approximation.
	std::uint32_t approximation_shape;
};

city_building_data *get_building_data(entity *en)
{
	return static_cast<city_building_data *>(en->raw);
}

city_data *get_city_data(entity *en)
{
	return static_cast<city_data *>(en->raw);
}

int get_approximation_shape(const city_data *raw)
{
	// The mask keeps 0 to 2047, so a stored 2049 would read back as 1.
	return (int)(raw->approximation_shape & 0x7ffu);
}

// ---- city buildings ----

entity *create_building(int type, int index, const entity_argument_list *attributes)
{
	entity *en = allocate_local_entity(type, index);
	if (!en)
		return nullptr;
	city_building_data *raw = get_building_data(en);
	set_fixed_creation_defaults(&raw->fixed);
	set_local_entity_attributes(en, attributes);
	// Shape 0 means that the attributes named none, so the database's default building is used.
	if (get_fixed_shape(&raw->fixed) == 0)
		set_fixed_shape(&raw->fixed, get_fixed_database_entry(FIXED_CITY_BUILDING).default_3d_shape);
	// This has to follow the choice of shape, since the level is looked up by shape. It also
	// replaces any level the attributes have set.
	raw->damage_level = get_structure_starting_damage_level(get_fixed_shape(&raw->fixed));
	// The parent and predecessor are only requests at this point. They are copied out and the link
	// is cleared, so that the insertion starts from an unlinked building instead of one that
	// already claims a city.
	entity *city = raw->city_link.parent, *pred = raw->city_link.child_pred;
	raw->city_link = {};
	if (city)
		insert_local_entity_into_parents_child_list(en, LIST_TYPE_CITY_BUILDING, city, pred);
	link_fixed_entity_to_sector(en);
	return en;
}

void destroy_building(entity *en)
{
	// Both removals come before the free, as the sector's and the city's lists would otherwise
	// still lead to a freed entity.
	unlink_fixed_entity_lists(en);
	delete_local_entity_from_parents_child_list(en, LIST_TYPE_CITY_BUILDING);
	free_local_entity(en);
}

void kill_building(entity *en)
{
	kill_local_fixed_structure(en, 1);
}

int get_building_int(entity *en, int int_type)
{
	if (int_type == INT_TYPE_DAMAGE_LEVEL)
		return get_building_data(en)->damage_level;
	report_invalid_int_type(en, int_type, CB_INT_FILE, __LINE__);
	return 0;
}

void set_building_int(entity *en, int int_type, int value)
{
	if (int_type == INT_TYPE_DAMAGE_LEVEL)
		get_building_data(en)->damage_level = value;
	else
		report_invalid_int_type(en, int_type, CB_INT_FILE, __LINE__);
}

// Takes the damage first, then reads the level that is left: at 1 or more the building stands,
// below 1 it is killed on all machines through the client/server call.
int building_collision(int, entity *receiver, entity *sender, entity_argument_reader *args)
{
	// The damage factor is an optional argument; a sender that gives none gets the full 1.0.
	const float factor = get_entity_arguments_left(args) > 0 ? (float)read_entity_argument_float(args) : 1.0f;
	damage_fixed_entity_with_weapon(receiver, sender, factor);
	if (get_local_entity_int_value(receiver, INT_TYPE_DAMAGE_LEVEL) < 1)
	{
		// The call goes to the weapon's launcher, found through its launched-weapon link. A weapon
		// without a launcher, or a sender of another type, still destroys the building but says
		// nothing. Speech comes before the kill, while the building is still intact to be
		// described.
		if (sender && sender->type == ENTITY_TYPE_WEAPON)
			if (entity *launcher = get_local_entity_parent(sender, LIST_TYPE_LAUNCHED_WEAPON))
				play_structure_destroyed_speech(receiver, launcher);
		kill_client_server_entity(receiver);
	}
	return 1;
}

void draw_building(entity *en)
{
	object_3d_instance *instance = create_fixed_entity_3d_instance(en, get_fixed_shape(get_fixed_data(en)));
	if (instance)
		insert_fixed_entity_3d_instance(instance);
}

// Stands in for the per-entity packing of both cities and buildings, which write no data of their
// own; the buildings' alive states travel in a session block instead.
void pack_nothing(entity *, int)
{
}

void unpack_nothing(entity *, int, int)
{
}

void pack_building_alive_states(int pack_mode)
{
	pack_saved_type_alive_states(ENTITY_TYPE_CITY_BUILDING, pack_mode);
}

void unpack_building_alive_states(int pack_mode)
{
	unpack_saved_type_alive_states(ENTITY_TYPE_CITY_BUILDING, pack_mode, "city buildings", nullptr);
}

// ---- cities ----

entity *create_city(int type, int index, const entity_argument_list *attributes)
{
	entity *en = allocate_local_entity(type, index);
	if (!en)
		return nullptr;
	city_data *raw = get_city_data(en);
	set_fixed_creation_defaults(&raw->fixed);
	// The box starts inside out, so that the first corner replaces both ends: a corner at x = -20
	// gives a minimum and a maximum of -20. A city that never gains a measurable building keeps a
	// minimum above its maximum, which readers of the box must expect.
	raw->bounding_box_min = {1000000.0f, 1000000.0f, 1000000.0f};
	raw->bounding_box_max = {-1000000.0f, -1000000.0f, -1000000.0f};
	set_local_entity_attributes(en, attributes);
	link_fixed_entity_to_sector(en);
	return en;
}

// Frees the city alone. Its buildings must be gone already, which is why the family versions
// destroy them first.
void destroy_city(entity *en)
{
	unlink_fixed_entity_lists(en);
	free_local_entity(en);
}

void destroy_city_family_local(entity *en)
{
	// Children go first: destroy_building takes each one out of the city's list, so the city must
	// still exist then.
	destroy_local_entity_children(en, LIST_TYPE_CITY_BUILDING);
	destroy_local_entity(en);
}

void destroy_city_family_server(entity *en)
{
	// The same order as the local version, but through the client/server calls, for use where the
	// server decides.
	destroy_client_server_entity_children(en, LIST_TYPE_CITY_BUILDING);
	destroy_client_server_entity(en);
}

float get_city_float(entity *en, int float_type)
{
	if (float_type == FLOAT_TYPE_MAX_3D_OBJECT_VISUAL_RANGE)
	{
		// The range is not stored but follows the current view's far clip distance, with 10000
		// when no environment is active.
		environment_3d *environment = get_3d_active_environment();
		return environment ? environment->far_clip_distance : 10000.0f;
	}
	report_invalid_float_type(en, float_type, CT_FLOAT_FILE, __LINE__);
	return 0.0f;
}

// The visual range is derived, so every attempt to set it is only reported and changes nothing.
void set_city_float(entity *en, int float_type, float)
{
	report_invalid_float_type(en, float_type, CT_FLOAT_FILE, __LINE__);
}

int get_city_int(entity *en, int int_type)
{
	if (int_type == INT_TYPE_APPROXIMATION_OBJECT_3D_SHAPE)
		return get_approximation_shape(get_city_data(en));
	report_invalid_int_type(en, int_type, CT_INT_FILE, __LINE__);
	return 0;
}

void set_city_int(entity *en, int int_type, int value)
{
	if (int_type == INT_TYPE_APPROXIMATION_OBJECT_3D_SHAPE)
		get_city_data(en)->approximation_shape = (std::uint32_t)value & 0x7ffu;
	else
		report_invalid_int_type(en, int_type, CT_INT_FILE, __LINE__);
}

void get_city_vec3d(entity *en, int vec3d_type, vec3d *value)
{
	city_data *raw = get_city_data(en);
	switch (vec3d_type)
	{
		case VEC3D_TYPE_BOUNDING_BOX_MIN: *value = raw->bounding_box_min; break;
		case VEC3D_TYPE_BOUNDING_BOX_MAX: *value = raw->bounding_box_max; break;
		default: report_invalid_vec3d_type(en, vec3d_type, CT_VEC3D_FILE, __LINE__); *value = {}; break;
	}
}

// Hands out the address of the box inside the city's own data: writes through it change the city,
// and it must not be kept beyond the city's life. An unknown type gives null.
vec3d *get_city_vec3d_ptr(entity *en, int vec3d_type)
{
	city_data *raw = get_city_data(en);
	switch (vec3d_type)
	{
		case VEC3D_TYPE_BOUNDING_BOX_MIN: return &raw->bounding_box_min;
		case VEC3D_TYPE_BOUNDING_BOX_MAX: return &raw->bounding_box_max;
		default: report_invalid_vec3d_type(en, vec3d_type, CT_VEC3D_FILE, __LINE__); return nullptr;
	}
}

void grow_box(vec3d *box_min, vec3d *box_max, const vec3d &p)
{
	box_min->x = std::fmin(box_min->x, p.x);
	box_min->y = std::fmin(box_min->y, p.y);
	box_min->z = std::fmin(box_min->z, p.z);
	box_max->x = std::fmax(box_max->x, p.x);
	box_max->y = std::fmax(box_max->y, p.y);
	box_max->z = std::fmax(box_max->z, p.z);
}

// Every corner of the building's rotated collision box, so that a turned building lies
// wholly inside the city's box (line of sight screens by it).
int city_link_child(int, entity *receiver, entity *sender, entity_argument_reader *args)
{
	// The message names the list being joined; children of other lists leave the box alone.
	if (read_entity_argument_int(args) != LIST_TYPE_CITY_BUILDING || !sender)
		return 1;
	city_data *city = get_city_data(receiver);
	const int shape = get_local_entity_int_value(sender, INT_TYPE_OBJECT_3D_SHAPE);
	// Without a shape or loaded 3D objects there are no bounds to measure. The building still
	// counts as linked, but the box does not grow.
	const object_3d_bounds *bounds = shape > 0 && get_3d_objects_initialised() ? get_object_3d_collision_bounding_box(shape) : nullptr;
	if (!bounds)
		return 1;
	matrix3x3 m;
	// Only the heading turns the box; pitch and roll are taken as 0.
	get_3d_transformation_matrix(m, get_local_entity_float_value(sender, FLOAT_TYPE_HEADING), 0.0f, 0.0f);
	vec3d building_position, offset;
	get_local_entity_vec3d(sender, VEC3D_TYPE_POSITION, &building_position);
	// Moves the corners into the city's frame: a building at x = 130 in a city at x = 100 has an
	// offset of 30, so a turned corner at 10 lands at 40.
	offset = {building_position.x - city->fixed.position.x, building_position.y - city->fixed.position.y,
		building_position.z - city->fixed.position.z};
	// The three bits of the counter choose the maximum or minimum on x, y and z: corner 5 (binary
	// 101) is xmax, ymin, zmax. All eight are needed because after a turn any of them may be the
	// outermost.
	for (int corner = 0; corner < 8; corner++)
	{
		const vec3d c = {corner & 1 ? bounds->xmax : bounds->xmin, corner & 2 ? bounds->ymax : bounds->ymin, corner & 4 ? bounds->zmax : bounds->zmin};
		vec3d r;
		multiply_matrix3x3_vec3d(&r, m, &c);
		r = {r.x + offset.x, r.y + offset.y, r.z + offset.z};
		// The box only ever grows here; a building that leaves the city does not shrink it.
		grow_box(&city->bounding_box_min, &city->bounding_box_max, r);
	}
	return 1;
}

void draw_city_shape(entity *en, int shape)
{
	// Shape 0 means nothing to draw, and the upper limit keeps the number within the object table.
	if (shape <= 0 || shape >= OBJECT_3D_LAST)
		return;
	object_3d_instance *instance = create_temporary_object_3d_instance(shape);
	if (!instance)
		return;
	city_data *raw = get_city_data(en);
	instance->position = raw->fixed.position;
	get_3d_transformation_heading_matrix(instance->attitude, raw->fixed.heading);
	// Both the city's own shape and its approximation are drawn without a shadow.
	instance->flags &= ~(std::uint32_t)INSTANCE_FLAG_SHADOW;
	insert_fixed_entity_3d_instance(instance);
}

void draw_city(entity *en, float range)
{
	city_data *raw = get_city_data(en);
	// The range is scaled by the field of view before the comparison: with a ratio of 0.5, a city
	// at 4000 is judged as if at 2000 and keeps its full detail further out.
	range *= field_of_view_ratio;
	const int approximation = get_approximation_shape(raw);
	// Far away the one approximation replaces the ground shape and all buildings. A city without
	// an approximation falls through and is drawn in full at any range.
	if (range >= command_line.command_line_city_block_approximation_range && approximation)
	{
		if (get_fixed_alive(&raw->fixed))
			draw_city_shape(en, approximation);
		return;
	}
	draw_city_shape(en, get_fixed_shape(&raw->fixed));
	// The city draws its buildings itself by walking its own list, so a building outside that list
	// is not reached from here.
	for (entity *b = raw->building_root.first_child; b; b = get_local_entity_child_succ(b, LIST_TYPE_CITY_BUILDING))
		draw_building(b);
}

}  // namespace

void overload_city_building_functions(void)
{
	const int type = ENTITY_TYPE_CITY_BUILDING;
	// The common fixed entries go in first, and the lines below replace some of them; called
	// later, this would overwrite the building's own.
	overload_fixed_functions(type);
	set_entity_type_data_size(type, sizeof(city_building_data));
	fn_create_local_entity[type] = create_building;
	install_fixed_client_server_functions(type);
	fn_destroy_local_entity[type] = destroy_building;
	fn_kill_local_entity[type] = kill_building;
	fn_get_local_entity_int_value[type][INT_TYPE_DAMAGE_LEVEL] = get_building_int;
	fn_set_local_entity_int_value[type][INT_TYPE_DAMAGE_LEVEL] = set_building_int;
	fn_set_local_entity_raw_int_value[type][INT_TYPE_DAMAGE_LEVEL] = set_building_int;
	install_client_server_int_value(type, INT_TYPE_DAMAGE_LEVEL);
	// The link here and the root installed for cities use the same list type, which is what joins
	// a building to its city.
	install_list_link<city_building_data, &city_building_data::city_link>(type, LIST_TYPE_CITY_BUILDING);
	fn_pack_local_entity_data[type] = pack_nothing;
	fn_unpack_local_entity_data[type] = unpack_nothing;
	// Saves and restores the alive states of all buildings as one block, in place of data packed
	// with each entity.
	set_session_block_functions(SESSION_BLOCK_CITY_BUILDINGS, pack_building_alive_states, unpack_building_alive_states);
}

void overload_city_building_message_responses(void)
{
	overload_fixed_message_responses(ENTITY_TYPE_CITY_BUILDING);
	fn_notify_local_entity[ENTITY_TYPE_CITY_BUILDING][COLLISION] = building_collision;
}

void overload_city_functions(void)
{
	const int type = ENTITY_TYPE_CITY;
	overload_fixed_functions(type);
	set_entity_type_data_size(type, sizeof(city_data));
	fn_create_local_entity[type] = create_city;
	install_client_server_create_functions(type);
	fn_destroy_local_entity[type] = destroy_city;
	fn_destroy_local_entity_family[type] = destroy_city_family_local;
	// A city has no dead state of its own: killing it destroys its buildings and then the city,
	// just as the family destroy does.
	fn_kill_local_entity[type] = destroy_city_family_local;
	fn_destroy_client_server_entity[type][COMMS_MODEL_SERVER] = destroy_server_fixed_entity;
	fn_destroy_client_server_entity[type][COMMS_MODEL_CLIENT] = destroy_client_fixed_entity;
	fn_destroy_client_server_entity_family[type][COMMS_MODEL_SERVER] = destroy_city_family_server;
	// a client takes the server's family destroy while it applies the server's data and
	// only asks otherwise
	fn_destroy_client_server_entity_family[type][COMMS_MODEL_CLIENT] = destroy_client_entity_family;
	// Killing follows the same path as the family destroy on either side, so the two pairs of
	// entries should change together.
	fn_kill_client_server_entity[type][COMMS_MODEL_SERVER] = destroy_city_family_server;
	fn_kill_client_server_entity[type][COMMS_MODEL_CLIENT] = destroy_client_entity_family;
	fn_draw_local_entity_3d_object[type] = draw_city;

	fn_get_local_entity_float_value[type][FLOAT_TYPE_MAX_3D_OBJECT_VISUAL_RANGE] = get_city_float;
	fn_set_local_entity_float_value[type][FLOAT_TYPE_MAX_3D_OBJECT_VISUAL_RANGE] = set_city_float;
	fn_set_local_entity_raw_float_value[type][FLOAT_TYPE_MAX_3D_OBJECT_VISUAL_RANGE] = set_city_float;
	// The reporting setter is installed for each comms model, so neither a server nor a client can
	// set the range.
	for (int model = 0; model < NUM_COMMS_MODEL_TYPES; model++)
		fn_set_client_server_entity_float_value[type][FLOAT_TYPE_MAX_3D_OBJECT_VISUAL_RANGE][model] = set_city_float;

	fn_get_local_entity_int_value[type][INT_TYPE_APPROXIMATION_OBJECT_3D_SHAPE] = get_city_int;
	fn_set_local_entity_int_value[type][INT_TYPE_APPROXIMATION_OBJECT_3D_SHAPE] = set_city_int;
	fn_set_local_entity_raw_int_value[type][INT_TYPE_APPROXIMATION_OBJECT_3D_SHAPE] = set_city_int;
	install_client_server_int_value(type, INT_TYPE_APPROXIMATION_OBJECT_3D_SHAPE);

	for (int v : {VEC3D_TYPE_BOUNDING_BOX_MIN, VEC3D_TYPE_BOUNDING_BOX_MAX})
	{
		fn_get_local_entity_vec3d[type][v] = get_city_vec3d;
		fn_get_local_entity_vec3d_ptr[type][v] = get_city_vec3d_ptr;
	}
	install_list_root<city_data, &city_data::building_root>(type, LIST_TYPE_CITY_BUILDING);
	fn_pack_local_entity_data[type] = pack_nothing;
	fn_unpack_local_entity_data[type] = unpack_nothing;
}

void overload_city_message_responses(void)
{
	overload_fixed_message_responses(ENTITY_TYPE_CITY);
	// This response is what builds the city's box as buildings join, so the box depends on a
	// child's shape, heading and position being set before it is linked.
	fn_notify_local_entity[ENTITY_TYPE_CITY][LINK_CHILD] = city_link_child;
}
