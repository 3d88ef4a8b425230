// The crater type.

#include "source/entity/fixed/crater.h"

#include "engine/3d/3d_instances.h"
#include "engine/3d/3d_object_names.h"
#include "engine/system/timing.h"
#include "source/entity/fixed/fixed.h"
#include "source/entity/fixed/fixed_support.h"
#include "source/entity/special/effect/effect.h"
#include "source/entity/system/en_attributes.h"
#include "source/entity/system/en_comms.h"
#include "source/entity/system/en_create.h"
#include "source/entity/system/en_funcs.h"
#include "source/entity/system/en_type_parts.h"
#include "source/entity/system/en_messages.h"
#include "source/entity/system/en_pack.h"
#include "source/entity/system/en_update.h"
#include "source/entity/system/en_world.h"
#include "source/global/comms_model.h"

// Gives craters their place in the entity system, from the choice of size to removal. A caller
// names a crater type or passes a weapon; create_crater turns that into a shape, lifetime and
// scale from this table and asks the client/server layer for the entity, which create_local
// builds. overload_crater_functions must have filled the type's function slots before that. Once
// linked, a crater hangs on a sector list for its place and on the update entity's list for its
// countdown. The base code in fixed.cpp handles position, shape, heading and state.
const crater_type_data crater_types[NUM_CRATER_TYPES] = {
	{0, 0.0f, 0.0f, 0.0f},
	{OBJECT_3D_EFFECT_CRATER, 1.0f, 2.0f, 20.0f},
	{OBJECT_3D_CRATER_ROUND, 10.0f, 20.0f, 200.0f},
	{OBJECT_3D_EFFECT_CRATER, 7.0f, 10.0f, 200.0f},
	{OBJECT_3D_CRATER_ROUND, 10.0f, 16.0f, 400.0f},
	{OBJECT_3D_CRATER_ROUND, 16.0f, 24.0f, 600.0f},
};

namespace {

const char *const CR_FLOAT_FILE = "entity\\fixed\\crater\\cr_float";

struct crater_data
{
	// Must stay the first member: the base functions cast the same raw block to fixed_data, so
	// anything placed before it would shift each field they read and write.
	fixed_data fixed;
	// Remaining time in the units of delta_time, lowered by update_server.
	float lifetime;
	float scale;
	list_link update_link;
};

crater_data *get_crater_data(entity *en)
{
	return static_cast<crater_data *>(en->raw);
}

// Shared by creation and unpacking. The sector is looked up from the stored position, so the
// position must be final before this runs. Without an update entity the crater goes on no update
// list, and its lifetime is then not counted down through one.
void link_crater(entity *en)
{
	link_fixed_entity_to_sector(en);
	if (entity *update = get_update_entity())
		insert_local_entity_into_parents_child_list(en, LIST_TYPE_UPDATE, update, nullptr);
}

entity *create_local(int type, int index, const entity_argument_list *attributes)
{
	entity *en = allocate_local_entity(type, index);
	if (!en)
		return nullptr;
	crater_data *raw = get_crater_data(en);
	// Has to come before the other setters, because it clears the whole state word and marks the
	// entity alive. The sub type and the alive value of 0 set next would be lost if the order were
	// turned round.
	set_fixed_creation_defaults(&raw->fixed);
	set_fixed_sub_type(&raw->fixed, FIXED_CRATER);
	set_fixed_alive(&raw->fixed, 0);
	// Spreads headings by hashing the entity index, so the same index gives the same heading and
	// no random number is drawn. Index 1 gives 1103527590, shifted down to r = 16838.
	const unsigned r = (((unsigned)get_local_entity_index(en) * 1103515245u + 12345u) >> 16) & 0x7fffu;
	// Maps r from 0..32767 to -pi up to just below pi. For r = 16838 that is 454 / 16384 * pi,
	// about 0.087 radians; r = 0 gives -pi. It is set before the attribute list, so a heading in
	// the list replaces it.
	raw->fixed.heading = (float)((int)r - 16384) * (1.0f / 16384.0f) * 3.14159265359f;
	set_local_entity_attributes(en, attributes);
	// Waits for the attributes, since it fills in a shape just when they left it at 0.
	set_fixed_default_shape(&raw->fixed);
	link_crater(en);
	return en;
}

void destroy_local(entity *en)
{
	// Leaves the lists known to the base; the update list belongs to this type and is left
	// separately below. Both must happen before the free, as the link fields lie inside the
	// entity's own data.
	unlink_fixed_entity_lists(en);
	delete_local_entity_from_parents_child_list(en, LIST_TYPE_UPDATE);
	free_local_entity(en);
}

float get_local_float(entity *en, int float_type)
{
	crater_data *raw = get_crater_data(en);
	switch (float_type)
	{
		case FLOAT_TYPE_CRATER_LIFETIME: return raw->lifetime;
		case FLOAT_TYPE_SCALE: return raw->scale;
		default: report_invalid_float_type(en, float_type, CR_FLOAT_FILE, __LINE__); return 0.0f;
	}
}

void set_local_float(entity *en, int float_type, float value)
{
	crater_data *raw = get_crater_data(en);
	switch (float_type)
	{
		case FLOAT_TYPE_CRATER_LIFETIME: raw->lifetime = value; break;
		case FLOAT_TYPE_SCALE: raw->scale = value; break;
		default: report_invalid_float_type(en, float_type, CR_FLOAT_FILE, __LINE__); break;
	}
}

void draw_local(entity *en, float)
{
	crater_data *raw = get_crater_data(en);
	object_3d_instance *instance = create_fixed_entity_3d_instance(en, get_fixed_shape(&raw->fixed));
	if (!instance)
		return;
	// Sets the two flags from a known state: shadow ends up off and the translucent flag on,
	// whatever the new instance carried.
	instance->flags &= ~(std::uint32_t)(INSTANCE_FLAG_DRAW_TRANSLUCENT_AT_ONCE | INSTANCE_FLAG_SHADOW);
	instance->flags |= INSTANCE_FLAG_DRAW_TRANSLUCENT_AT_ONCE;
	instance->scale = {raw->scale, raw->scale, raw->scale};
	// always on the slope of the ground
	vec3d normal;
	// The helper lays an instance on the slope just for sub types whose table row asks for it.
	// Working the attitude out again here makes it hold for a crater whatever its sub type, and
	// replaces the helper's result.
	get_fixed_ground_normal(raw->fixed.position.x, raw->fixed.position.z, &normal);
	get_matrix3x3_from_normal_and_heading(instance->attitude, &normal, raw->fixed.heading);
	insert_fixed_entity_3d_instance(instance);
}

// Takes one frame's time off and destroys the crater on the first update that reaches 0 or less. A
// lifetime of 20 with steps of 0.05 lasts about 400 updates. The entity must not be used after the
// destroy call.
void update_server(entity *en)
{
	crater_data *raw = get_crater_data(en);
	raw->lifetime -= delta_time;
	if (raw->lifetime <= 0.0f)
		destroy_client_server_entity_family(en);
}

// Empty because the countdown is the server's. link_crater puts craters on the update list without
// looking at the comms model, so the client slot is filled too.
void update_client(entity *)
{
}

// The order is a contract with unpack_local: base data, lifetime, then scale. The update and
// sector links are not written, because link_crater makes them anew on the reading side.
void pack_local(entity *en, int pack_mode)
{
	if (pack_mode != PACK_MODE_SAVED_GAME && pack_mode != PACK_MODE_JOIN_TRANSFER)
		return;
	crater_data *raw = get_crater_data(en);
	pack_entity_type(en->type);
	pack_entity_safe_ptr(en);
	pack_local_fixed_data(en, &raw->fixed, pack_mode);
	pack_float_value(en, FLOAT_TYPE_CRATER_LIFETIME, raw->lifetime);
	pack_float_value(en, FLOAT_TYPE_SCALE, raw->scale);
}

void unpack_local(entity *, int type, int pack_mode)
{
	entity *en = allocate_unpacked_local_entity(type, pack_mode);
	if (!en)
		return;
	crater_data *raw = get_crater_data(en);
	unpack_local_fixed_data(en, &raw->fixed, pack_mode);
	raw->lifetime = unpack_float_value(en, FLOAT_TYPE_CRATER_LIFETIME);
	raw->scale = unpack_float_value(en, FLOAT_TYPE_SCALE);
	// Comes last, as the sector is found from the position just unpacked.
	link_crater(en);
}

}  // namespace

void overload_crater_functions(void)
{
	const int type = ENTITY_TYPE_CRATER;
	// The base goes in first, so that the slots set below replace its entries where a crater
	// differs.
	overload_fixed_functions(type);
	set_entity_type_data_size(type, sizeof(crater_data));

	fn_create_local_entity[type] = create_local;
	install_client_server_create_functions(type);

	fn_destroy_local_entity[type] = destroy_local;
	fn_destroy_local_entity_family[type] = destroy_local_fixed_entity_family;
	// A crater has no separate killed state: kill and destroy share the same functions, here and
	// for both sides below.
	fn_kill_local_entity[type] = destroy_local_fixed_entity_family;
	for (int model = 0; model < NUM_COMMS_MODEL_TYPES; model++)
	{
		auto destroy = model == COMMS_MODEL_SERVER ? destroy_server_fixed_entity : destroy_client_fixed_entity;
		fn_destroy_client_server_entity[type][model] = destroy;
		fn_destroy_client_server_entity_family[type][model] = destroy;
		fn_kill_client_server_entity[type][model] = destroy;
	}

	fn_draw_local_entity_3d_object[type] = draw_local;

	install_float_value_functions(type, {FLOAT_TYPE_CRATER_LIFETIME, FLOAT_TYPE_SCALE}, get_local_float, set_local_float);

	install_list_link<crater_data, &crater_data::update_link>(type, LIST_TYPE_UPDATE);

	fn_pack_local_entity_data[type] = pack_local;
	fn_unpack_local_entity_data[type] = unpack_local;

	fn_update_client_server_entity[type][COMMS_MODEL_SERVER] = update_server;
	fn_update_client_server_entity[type][COMMS_MODEL_CLIENT] = update_client;

	set_weapon_crater_function(create_weapon_crater);
}

void overload_crater_message_responses(void)
{
	overload_fixed_message_responses(ENTITY_TYPE_CRATER);
}

// A type outside the table, or CRATER_TYPE_NONE, makes nothing. No heading is passed, so the one
// create_local derives from the index stays.
entity *create_crater(int crater_type, const vec3d *position)
{
	if (crater_type <= CRATER_TYPE_NONE || crater_type >= NUM_CRATER_TYPES)
		return nullptr;
	const crater_type_data &row = crater_types[crater_type];
	const float u = (float)get_random_value() / 32767.0f;
	// The scale is drawn between the row's two limits. CRATER_TYPE_LARGE has 7 and 10, so u = 0.5
	// gives 7 + 0.5 * 3 = 8.5, with a lifetime of 200.
	return create_client_server_entity(ENTITY_TYPE_CRATER, -1, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, position->x, position->y, position->z,
		ENTITY_ATTR_INT_VALUE, INT_TYPE_OBJECT_3D_SHAPE, row.shape, ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_CRATER_LIFETIME, row.lifetime,
		ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_SCALE, row.scale_from + u * (row.scale_to - row.scale_from), ENTITY_ATTR_END);
}

// Types 1, 2 and 4 go by soft damage, type 3 by hard damage; a capability of 0 or less leaves no
// crater. For types 2 and 4, 99 gives LARGE, 100 and 999 give PYLON and 1000 gives STRUCTURE. For
// type 3, 99 gives SMALL and 100 gives ROUND.
int get_weapon_crater_type(int warhead_type, int soft_damage_capability, int hard_damage_capability)
{
	switch (warhead_type)
	{
		case 1: return soft_damage_capability > 0 ? CRATER_TYPE_SMALL : CRATER_TYPE_NONE;
		case 2:
		case 4:
			if (soft_damage_capability <= 0)
				return CRATER_TYPE_NONE;
			if (soft_damage_capability < 100)
				return CRATER_TYPE_LARGE;
			return soft_damage_capability < 1000 ? CRATER_TYPE_PYLON : CRATER_TYPE_STRUCTURE;
		case 3:
			if (hard_damage_capability <= 0)
				return CRATER_TYPE_NONE;
			return hard_damage_capability < 100 ? CRATER_TYPE_SMALL : CRATER_TYPE_ROUND;
		default: return CRATER_TYPE_NONE;
	}
}

entity *create_weapon_crater(entity *weapon, const vec3d *position)
{
	const int crater_type = get_weapon_crater_type(get_local_entity_int_value(weapon, INT_TYPE_WEAPON_WARHEAD_TYPE),
		get_local_entity_int_value(weapon, INT_TYPE_SOFT_DAMAGE_CAPABILITY), get_local_entity_int_value(weapon, INT_TYPE_HARD_DAMAGE_CAPABILITY));
	return crater_type ? create_crater(crater_type, position) : nullptr;
}
