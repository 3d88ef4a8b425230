// The effect base: sub type, position, the special-effect and update links, the sector
// link, and the shared part of packing.

#include "source/entity/special/effect/effect.h"

#include "source/entity/system/en_arguments.h"
#include "source/entity/system/en_attributes.h"
#include "source/entity/system/en_comms.h"
#include "source/entity/system/en_create.h"
#include "source/entity/system/en_draw.h"
#include "source/entity/system/en_funcs.h"
#include "source/entity/system/en_messages.h"
#include "source/entity/system/en_pack.h"
#include "source/entity/system/en_update.h"
#include "source/entity/system/en_world.h"

// Holds what effect types have in common, working on the effect struct at the start of the
// entity's data. Attribute reads and writes arrive through the function tables, and a position set
// the ordinary way also moves the effect between sector lists. A new effect is linked by
// link_new_effect and taken apart by free_effect; a read-back one goes through unpack_effect_base
// and then link_unpacked_effect. The name table follows the order of entity_sub_type_effects, so a
// sub type added to one belongs at the same place in the other.
const char *entity_sub_type_effect_names[NUM_ENTITY_SUB_TYPE_EFFECTS + 1] = {
	"EFFECT_PARTICLE",
	"EFFECT_SMOKE_LIST_EXPLOSION_PARTICLE",
	"EFFECT_SMOKE_LIST_EXPLOSION_TRAIL",
	"EFFECT_SMOKE_LIST_FIRE",
	"EFFECT_SMOKE_LIST_LIGHT_DAMAGE",
	"EFFECT_SMOKE_LIST_MEDIUM_DAMAGE",
	"EFFECT_SMOKE_LIST_MISSILE_TRAIL",
	"EFFECT_SMOKE_LIST_HEAVY_DAMAGE",
	"EFFECT_SMOKE_LIST_VEHICLE_WAKE",
	"EFFECT_SOUND_AMBIENT_HEAVY_RAIN",
	"EFFECT_SOUND_AMBIENT_HEAVY_WIND",
	"EFFECT_SOUND_AMBIENT_LIGHT_RAIN",
	"EFFECT_SOUND_AMBIENT_LIGHT_WIND",
	"EFFECT_SOUND_AMBIENT_JUNGLE",
	"EFFECT_SOUND_AMBIENT_SEA",
	"EFFECT_SOUND_CHAIN_GUN",
	"EFFECT_SOUND_ENGINE",
	"EFFECT_SOUND_ENGINE_LOOPING1",
	"EFFECT_SOUND_ENGINE_LOOPING2",
	"EFFECT_SOUND_HEAVY_MACHINE_GUN",
	"EFFECT_SOUND_INCOMING_MISSILE_WARNING",
	"EFFECT_SOUND_LIGHT_MACHINE_GUN",
	"EFFECT_SOUND_LOCK_ON_TONE",
	"EFFECT_SOUND_MCA",
	"EFFECT_SOUND_MISC",
	"EFFECT_SOUND_MISC_SPEECH",
	"EFFECT_SOUND_PERSONAL_MESSAGE",
	"EFFECT_SOUND_RADAR_LOCKED",
	"EFFECT_SOUND_RADAR_TRACKED",
	"EFFECT_SOUND_RADIO_BLUE_FORCE_MESSAGE",
	"EFFECT_SOUND_RADIO_RED_FORCE_MESSAGE",
	"EFFECT_SOUND_ROTOR_LOOPING",
	"EFFECT_SOUND_ROTOR_WIND_DOWN",
	"EFFECT_SOUND_ROTOR_WIND_UP",
	"EFFECT_SPRITE",
	"NUM_ENTITY_SUB_TYPE_EFFECTS",
};

// Values not listed, even those outside the enum, give 0: the two looping engine sounds are local,
// EFFECT_SOUND_ENGINE is not. get_packed_neighbour skips whatever gives 1 here, so changing the
// list changes the links that are packed.
int get_local_effect_sub_type(int sub_type)
{
	switch (sub_type)
	{
		case ENTITY_SUB_TYPE_EFFECT_SMOKE_LIST_LIGHT_DAMAGE:
		case ENTITY_SUB_TYPE_EFFECT_SMOKE_LIST_MEDIUM_DAMAGE:
		case ENTITY_SUB_TYPE_EFFECT_SMOKE_LIST_HEAVY_DAMAGE:
		case ENTITY_SUB_TYPE_EFFECT_SMOKE_LIST_VEHICLE_WAKE:
		case ENTITY_SUB_TYPE_EFFECT_SOUND_ENGINE_LOOPING1:
		case ENTITY_SUB_TYPE_EFFECT_SOUND_ENGINE_LOOPING2:
		case ENTITY_SUB_TYPE_EFFECT_SOUND_LOCK_ON_TONE:
		case ENTITY_SUB_TYPE_EFFECT_SOUND_MCA:
		case ENTITY_SUB_TYPE_EFFECT_SOUND_RADAR_LOCKED:
		case ENTITY_SUB_TYPE_EFFECT_SOUND_RADAR_TRACKED: return 1;
		default: return 0;
	}
}

int get_effect_sub_type_rebuilt(int sub_type)
{
	return get_local_effect_sub_type(sub_type);
}

namespace {

const char *const EF_INT_FILE = "entity\\special\\effect\\ef_int";
const char *const EF_VEC3D_FILE = "entity\\special\\effect\\ef_vec3d";

// Works on a copy bounded to the map area, leaving the caller's position alone. The fraction is
// dropped before the integer division: x 5000.7 with a side of 2048 gives 5000 / 2048 = 2.
void get_sector_numbers(const vec3d *position, int *x, int *z)
{
	vec3d p = *position;
	bound_position_to_map_area(&p);
	// Keeps the division defined when the world has no sector side yet.
	const int side = world_sector_side > 0 ? world_sector_side : 1;
	*x = (int)p.x / side;
	*z = (int)p.z / side;
}

int get_int(entity *en, int int_type)
{
	if (int_type == INT_TYPE_ENTITY_SUB_TYPE)
		return get_effect_data(en)->sub_type;
	report_invalid_int_type(en, int_type, EF_INT_FILE, __LINE__);
	return 0;
}

void set_int(entity *en, int int_type, int value)
{
	if (int_type == INT_TYPE_ENTITY_SUB_TYPE)
		get_effect_data(en)->sub_type = value;
	else
		report_invalid_int_type(en, int_type, EF_INT_FILE, __LINE__);
}

void get_vec3d(entity *en, int vec3d_type, vec3d *value)
{
	if (vec3d_type == VEC3D_TYPE_POSITION)
		*value = get_effect_data(en)->position;
	else
		report_invalid_vec3d_type(en, vec3d_type, EF_VEC3D_FILE, __LINE__);
}

// A write through this pointer skips the sector relinking that set_local_vec3d does.
vec3d *get_vec3d_ptr(entity *en, int vec3d_type)
{
	if (vec3d_type == VEC3D_TYPE_POSITION)
		return &get_effect_data(en)->position;
	report_invalid_vec3d_type(en, vec3d_type, EF_VEC3D_FILE, __LINE__);
	return nullptr;
}

// Stores the position alone; the effect stays on the sector list it was on.
void set_raw_vec3d(entity *en, int vec3d_type, const vec3d *value)
{
	if (vec3d_type == VEC3D_TYPE_POSITION)
		get_effect_data(en)->position = *value;
	else
		report_invalid_vec3d_type(en, vec3d_type, EF_VEC3D_FILE, __LINE__);
}

// A move into another sector moves the effect onto that sector's list.
void set_local_vec3d(entity *en, int vec3d_type, const vec3d *value)
{
	if (vec3d_type != VEC3D_TYPE_POSITION)
	{
		report_invalid_vec3d_type(en, vec3d_type, EF_VEC3D_FILE, __LINE__);
		return;
	}
	effect *raw = get_effect_data(en);
	int old_x, old_z, new_x, new_z;
	// The old sector has to be worked out before the store overwrites the position it comes from.
	get_sector_numbers(&raw->position, &old_x, &old_z);
	get_sector_numbers(value, &new_x, &new_z);
	// With a side of 2048, x going from 100 to 2000 stays in sector 0, so the links need no
	// change.
	if (old_x == new_x && old_z == new_z)
	{
		raw->position = *value;
		return;
	}
	delete_local_entity_from_parents_child_list(en, LIST_TYPE_SECTOR);
	// link_effect_to_sector finds the sector from the stored position, so the store comes before
	// it.
	raw->position = *value;
	link_effect_to_sector(en);
}

int response_to_set_entity_position(int, entity *receiver, entity *, entity_argument_reader *args)
{
	// the moving parent's new position; a helicopter or vehicle adds its heading and speed
	const vec3d *position = static_cast<const vec3d *>(read_entity_argument_pointer(args));
	// Setting it through the attribute table, not the raw field, lets the sector link follow the
	// move. The effect stores the position exactly as sent, with no offset added.
	if (position)
		set_local_entity_vec3d(receiver, VEC3D_TYPE_POSITION, position);
	return 1;
}

// The nearest neighbour in the parent's list that is packed (local effects never are).
entity *get_packed_neighbour(entity *en, int forward)
{
	entity *other = en;
	for (;;)
	{
		// The walk continues from the skipped effect: in a list of sprite, light damage smoke,
		// particle, the sprite's successor is the particle. Running off either end gives null.
		other = forward ? get_local_entity_child_succ(other, LIST_TYPE_SPECIAL_EFFECT) : get_local_entity_child_pred(other, LIST_TYPE_SPECIAL_EFFECT);
		if (!other)
			return nullptr;
		if (!get_local_effect_sub_type(get_local_entity_int_value(other, INT_TYPE_ENTITY_SUB_TYPE)))
			return other;
	}
}

}  // namespace

void overload_effect_functions(int type)
{
	fn_get_local_entity_int_value[type][INT_TYPE_ENTITY_SUB_TYPE] = get_int;
	fn_set_local_entity_int_value[type][INT_TYPE_ENTITY_SUB_TYPE] = set_int;
	// The raw and ordinary setters share one function, as a sub type change touches no links.
	fn_set_local_entity_raw_int_value[type][INT_TYPE_ENTITY_SUB_TYPE] = set_int;
	install_client_server_int_value(type, INT_TYPE_ENTITY_SUB_TYPE);

	fn_get_local_entity_vec3d[type][VEC3D_TYPE_POSITION] = get_vec3d;
	fn_get_local_entity_vec3d_ptr[type][VEC3D_TYPE_POSITION] = get_vec3d_ptr;
	fn_set_local_entity_raw_vec3d[type][VEC3D_TYPE_POSITION] = set_raw_vec3d;
	fn_set_local_entity_vec3d[type][VEC3D_TYPE_POSITION] = set_local_vec3d;
	install_client_server_vec3d(type, VEC3D_TYPE_POSITION);

	install_list_link<effect, &effect::special_effect_link>(type, LIST_TYPE_SPECIAL_EFFECT);
	install_list_link<effect, &effect::update_link>(type, LIST_TYPE_UPDATE);
	install_list_link<effect, &effect::sector_link>(type, LIST_TYPE_SECTOR);
}

void overload_effect_message_responses(int type)
{
	fn_notify_local_entity[type][SET_ENTITY_POSITION] = response_to_set_entity_position;
}

void pack_effect_base(entity *en, int pack_mode)
{
	if (pack_mode != PACK_MODE_SAVED_GAME && pack_mode != PACK_MODE_JOIN_TRANSFER)
		return;
	effect *raw = get_effect_data(en);
	// The type reaches unpack_effect_base as an argument; from the index on, that function reads
	// the values in the order written here, so the two must change together.
	pack_entity_type(en->type);
	pack_entity_safe_ptr(en);
	pack_int_value(en, INT_TYPE_ENTITY_SUB_TYPE, raw->sub_type);
	pack_vec3d(en, VEC3D_TYPE_POSITION, &raw->position);
	const int linked = raw->special_effect_link.parent != nullptr;
	// Tells the reader whether a link follows, as an effect without a parent packs none.
	pack_int_value(en, INT_TYPE_VALID, linked);
	if (linked)
	{
		// Only this copy gets the replaced neighbours, so the live list stays whole. Local effects
		// are not in the stream, and a link naming one could not be resolved by the reader.
		list_link link = raw->special_effect_link;
		link.child_succ = get_packed_neighbour(en, 1);
		link.child_pred = get_packed_neighbour(en, 0);
		pack_list_link(en, LIST_TYPE_SPECIAL_EFFECT, &link);
	}
}

entity *unpack_effect_base(int type, int pack_mode)
{
	entity *en = allocate_unpacked_local_entity(type, pack_mode);
	if (!en)
		return nullptr;
	effect *fields = get_effect_data(en);
	fields->sub_type = unpack_int_value(en, INT_TYPE_ENTITY_SUB_TYPE);
	unpack_vec3d(en, VEC3D_TYPE_POSITION, &fields->position);
	// The flag must be read even when no link follows. The update and sector links are left for
	// link_unpacked_effect.
	if (unpack_int_value(en, INT_TYPE_VALID))
		unpack_list_link(en, LIST_TYPE_SPECIAL_EFFECT, &fields->special_effect_link);
	return en;
}

entity *get_effect_sector_entity(const vec3d *position)
{
	// get_sector_numbers would carry on with a side of 1, so a missing grid has to be caught here.
	if (world_sector_side <= 0)
		return nullptr;
	int x, z;
	get_sector_numbers(position, &x, &z);
	return get_local_raw_sector_entity(x, z);
}

// Needs the position already set and the effect off any sector list. Without a sector entity the
// effect simply stays unlinked.
void link_effect_to_sector(entity *en)
{
	if (entity *sector = get_effect_sector_entity(&get_effect_data(en)->position))
		insert_local_entity_into_parents_child_list(en, LIST_TYPE_SECTOR, sector, nullptr);
}

void get_effect_default_position(vec3d *position)
{
	*position = {middle_map_x, middle_map_y, middle_map_z};
}

void get_effect_attached_position(entity *en, const vec3d *relative_position, vec3d *position)
{
	entity *parent = get_local_entity_parent(en, LIST_TYPE_SPECIAL_EFFECT);
	if (!parent)
	{
		*position = get_effect_data(en)->position;
		return;
	}
	get_local_entity_vec3d(parent, VEC3D_TYPE_POSITION, position);
	// Without an offset the parent's attitude makes no difference, so the matrix is not fetched.
	if (relative_position->x == 0.0f && relative_position->y == 0.0f && relative_position->z == 0.0f)
		return;
	matrix3x3 m;
	get_local_entity_attitude_matrix(parent, m);
	// Each matrix row is one of the parent's axes, scaled by the matching part of the offset:
	// offset (0, 0, 2) with a third row of (1, 0, 0) adds 2 to x.
	for (int axis = 0; axis < 3; axis++)
	{
		const float r = axis == 0 ? relative_position->x : axis == 1 ? relative_position->y : relative_position->z;
		position->x += r * m[axis][0];
		position->y += r * m[axis][1];
		position->z += r * m[axis][2];
	}
}

void link_effect_to_parent(entity *en)
{
	effect *raw = get_effect_data(en);
	entity *parent = raw->special_effect_link.parent;
	if (!parent)
		return;
	// Until now the link held just a parent pointer, with the effect not yet in that parent's
	// list. The pointer was saved above because this wipes it before the real insertion.
	raw->special_effect_link = {};
	insert_local_entity_into_parents_child_list(en, LIST_TYPE_SPECIAL_EFFECT, parent, nullptr);
}

void link_effect_to_update_list(entity *en, entity *pred)
{
	entity *update = get_update_entity();
	if (!update)
		return;
	get_effect_data(en)->update_link = {};
	// A pred counts only if it is on this same update entity's list; otherwise the effect goes to
	// the head. The type is checked first, so the parent is not asked of a type that has no update
	// link.
	if (pred && (!get_entity_type_list_link_served(get_local_entity_type(pred), LIST_TYPE_UPDATE) ||
					get_local_entity_parent(pred, LIST_TYPE_UPDATE) != update))
		pred = nullptr;
	insert_local_entity_into_parents_child_list(en, LIST_TYPE_UPDATE, update, pred);
}

const int effect_colour_int_types[4] = {INT_TYPE_COLOUR_RED, INT_TYPE_COLOUR_GREEN, INT_TYPE_COLOUR_BLUE, INT_TYPE_COLOUR_ALPHA};

// The slot is the index in effect_colour_int_types, so INT_TYPE_COLOUR_BLUE gives 2. Callers must
// test for -1 before using it as an index.
int get_effect_colour_slot(int int_type)
{
	for (int c = 0; c < 4; c++)
		if (effect_colour_int_types[c] == int_type)
			return c;
	return -1;
}

// Writes four separate ints in table order, which unpack_effect_colour relies on.
void pack_effect_colour(entity *en, const unsigned char colour[4])
{
	for (int c = 0; c < 4; c++)
		pack_int_value(en, effect_colour_int_types[c], colour[c]);
}

void unpack_effect_colour(entity *en, unsigned char colour[4])
{
	for (int c = 0; c < 4; c++)
		colour[c] = (unsigned char)unpack_int_value(en, effect_colour_int_types[c]);
}

// The stored parent and the position must be set beforehand, as the parent and sector links are
// made from them.
void link_new_effect(entity *en)
{
	link_effect_to_parent(en);
	link_effect_to_update_list(en, nullptr);
	link_effect_to_sector(en);
}

void free_effect(entity *en)
{
	// The effect leaves all three lists before it is freed, or its neighbours would keep pointers
	// to a freed entity.
	leave_local_entity_list(en, LIST_TYPE_SECTOR);
	leave_local_entity_list(en, LIST_TYPE_UPDATE);
	leave_local_entity_list(en, LIST_TYPE_SPECIAL_EFFECT);
	free_local_entity(en);
}

// link_effect_to_parent is not called here: it would clear the neighbours read from the stream and
// move the effect to the head of its parent's list.
void link_unpacked_effect(entity *en)
{
	link_effect_to_update_list(en, nullptr);
	link_effect_to_sector(en);
}


