// Updatable sites: keysite structures with moving parts, hangar doors that open and
// close and radars that turn, on the update list.

#include "engine/3d/3d_instances.h"
#include "engine/system/timing.h"
#include "source/entity/special/effect/effect.h"
#include "source/entity/special/effect/soundeff/soundeff.h"
#include "source/entity/fixed/fixed.h"
#include "source/entity/fixed/fixed_support.h"
#include "source/entity/fixed/structure_damage.h"
#include "source/entity/system/en_3d_objects.h"
#include "source/entity/system/en_attributes.h"
#include "source/entity/system/en_comms.h"
#include "source/entity/system/en_create.h"
#include "source/entity/system/en_funcs.h"
#include "source/entity/system/en_type_parts.h"
#include "source/entity/system/en_messages.h"
#include "source/entity/system/en_session.h"
#include "source/entity/system/en_update.h"
#include "source/global/comms_model.h"
#include "source/entity/special/keysite/keysite.h"

namespace {

// Handed with __LINE__ to the invalid-type reports in the getters and setters below.
const char *const SU_FLOAT_FILE = "entity\\fixed\\siteupdt\\su_float";
const char *const SU_INT_FILE = "entity\\fixed\\siteupdt\\su_int";

// sub-object types of the shapes' moving parts
constexpr int SUB_OBJECT_LOADING_DOORS = 54;
constexpr int SUB_OBJECT_RADAR = 132;
constexpr int SAMPLE_HANGAR_DOORS = 63;

// The entity's raw block, sized by set_entity_type_data_size and reached through get_data. The two
// links live inside it, so the site must leave both lists before the block is freed.
struct site_updatable_data
{
	fixed_data fixed;
	// Runs down by delta_time on the server, and only while loading_door_state is exactly 2.0.
	float loading_door_timer;
	float loading_door_state;
	// Fraction of a turn; update_radar brings it back to 1.0 or less on each update.
	float radar_rotation_state;
	int damage_level;
	list_link member_link;
	list_link update_link;
};

site_updatable_data *get_data(entity *en)
{
	return static_cast<site_updatable_data *>(en->raw);
}

// Returns null when no entity can be allocated. Without an update entity the site is still
// created, but it is on no update list, so its doors and radar stay still.
entity *create_local(int type, int index, const entity_argument_list *attributes)
{
	entity *en = allocate_local_entity(type, index);
	if (!en)
		return nullptr;
	site_updatable_data *raw = get_data(en);
	create_fixed_structure(en, &raw->fixed, &raw->damage_level, &raw->member_link, attributes);
	if (entity *update = get_update_entity())
		insert_local_entity_into_parents_child_list(en, LIST_TYPE_UPDATE, update, nullptr);
	return en;
}

// The lists are left first and the entity freed last, because the links being undone are stored in
// the entity's own data.
void destroy_local(entity *en)
{
	unlink_fixed_entity_lists(en);
	delete_local_entity_from_parents_child_list(en, LIST_TYPE_MEMBER);
	delete_local_entity_from_parents_child_list(en, LIST_TYPE_UPDATE);
	free_local_entity(en);
}

void kill_local(entity *en)
{
	// The alive flag is read before the structure is killed, so killing a site that is already
	// dead does not take its share of the keysite's strength a second time.
	if (get_fixed_alive(get_fixed_data(en)))
		reduce_keysite_strength_for_object(en);
	// a destroyed site no longer moves
	kill_local_fixed_structure(en, 1);
	// Off the list, neither update function runs for the site, and the doors and radar keep the
	// states they had.
	delete_local_entity_from_parents_child_list(en, LIST_TYPE_UPDATE);
}

void update_loading_doors(entity *en)
{
	animate_articulation_state(en, &get_data(en)->loading_door_state, 0.5f);
}

// Adds about a sixth of a turn per unit of delta_time and wraps. With state 0.95 and delta_time
// 0.6 the sum is about 1.05, which wraps to 0.05. The loop also copes with a step of several
// turns; exactly 1.0 is left as it is.
void update_radar(entity *en)
{
	site_updatable_data *raw = get_data(en);
	raw->radar_rotation_state += 0.16666f * delta_time;
	while (raw->radar_rotation_state > 1.0f)
		raw->radar_rotation_state -= 1.0f;
}

// Moves the parts as the client does, then decides when open doors close. That decision is made
// here alone; update_client only animates.
void update_server(entity *en)
{
	update_loading_doors(en);
	update_radar(en);
	site_updatable_data *raw = get_data(en);
	// An exact comparison: at any other state, however near to 2.0, the timer stands still.
	if (raw->loading_door_state == 2.0f)
	{
		raw->loading_door_timer -= delta_time;
		// With 0.02 left and delta_time 0.05 the timer falls to -0.03, is put back to 0 and the
		// doors are told to close. A timer at exactly 0 waits for the next update.
		if (raw->loading_door_timer < 0.0f)
		{
			raw->loading_door_timer = 0.0f;
			close_entity_loading_doors(en);
		}
	}
}

void update_client(entity *en)
{
	update_loading_doors(en);
	update_radar(en);
}

void draw_local(entity *en, float)
{
	// A site whose keysite is out of use or dead is not drawn at all.
	if (!get_site_keysite_drawable(en))
		return;
	site_updatable_data *raw = get_data(en);
	object_3d_instance *instance = create_fixed_entity_3d_instance(en, get_fixed_shape(&raw->fixed));
	if (!instance)
		return;
	// The parts are posed only while the site is alive and its drawn-once bit is clear. Otherwise
	// the instance goes in without the radar and door states applied.
	if (get_fixed_alive(&raw->fixed) && !get_fixed_state_field(&raw->fixed, FIXED_STATE_DRAWN_ONCE_SHIFT, 1))
	{
		animate_sub_object_type_checked(instance, SUB_OBJECT_RADAR, raw->radar_rotation_state);
		animate_sub_object_type_articulation(instance, SUB_OBJECT_LOADING_DOORS, raw->loading_door_state);
	}
	insert_fixed_entity_3d_instance(instance);
}

// One reader serves all three float types, which must match the list given to
// install_float_value_functions. An unknown type is reported and reads 0.0.
float get_float(entity *en, int float_type)
{
	site_updatable_data *raw = get_data(en);
	switch (float_type)
	{
		case FLOAT_TYPE_LOADING_DOOR_STATE: return raw->loading_door_state;
		case FLOAT_TYPE_LOADING_DOOR_TIMER: return raw->loading_door_timer;
		case FLOAT_TYPE_RADAR_ROTATION_STATE: return raw->radar_rotation_state;
		default: report_invalid_float_type(en, float_type, SU_FLOAT_FILE, __LINE__); return 0.0f;
	}
}

void set_float(entity *en, int float_type, float value)
{
	site_updatable_data *raw = get_data(en);
	switch (float_type)
	{
		case FLOAT_TYPE_LOADING_DOOR_STATE: raw->loading_door_state = value; break;
		case FLOAT_TYPE_LOADING_DOOR_TIMER: raw->loading_door_timer = value; break;
		case FLOAT_TYPE_RADAR_ROTATION_STATE: raw->radar_rotation_state = value; break;
		default: report_invalid_float_type(en, float_type, SU_FLOAT_FILE, __LINE__); break;
	}
}

int get_int(entity *en, int int_type)
{
	switch (int_type)
	{
		case INT_TYPE_DAMAGE_LEVEL: return get_data(en)->damage_level;
		// The same for every updatable site and not stored, so set_int has no case for it.
		case INT_TYPE_TASK_TARGET_TYPE: return 12;
		default: report_invalid_int_type(en, int_type, SU_INT_FILE, __LINE__); return 0;
	}
}

void set_int(entity *en, int int_type, int value)
{
	if (int_type == INT_TYPE_DAMAGE_LEVEL)
		get_data(en)->damage_level = value;
	else
		report_invalid_int_type(en, int_type, SU_INT_FILE, __LINE__);
}

// Only makes the door sound, at the sector of the receiver's position; the door state is not
// touched here.
int articulate_loading_doors(int, entity *receiver, entity *, entity_argument_reader *)
{
	const int sample = SAMPLE_HANGAR_DOORS;
	create_client_server_sound_effect(ENTITY_SUB_TYPE_EFFECT_SOUND_MISC, get_fixed_sector_entity(&get_fixed_data(receiver)->position), 0, nullptr,
		1.0f, 1, 0, 1, &sample);
	return 1;
}

// Writes nothing, and unpack_nothing reads nothing. The two must change together or the reader
// would lose its place in the data.
void pack_nothing(entity *, int)
{
}

void unpack_nothing(entity *, int, int)
{
}

// The callback for unpacking alive flags. It does the two steps that kill_local adds around
// kill_local_fixed_structure, without testing the alive flag itself.
void dead_site(entity *en)
{
	delete_local_entity_from_parents_child_list(en, LIST_TYPE_UPDATE);
	reduce_keysite_strength_for_object(en);
}

void pack_alive_states(int pack_mode)
{
	pack_saved_type_alive_states(ENTITY_TYPE_SITE_UPDATABLE, pack_mode);
}

void unpack_alive_states(int pack_mode)
{
	unpack_saved_type_alive_states(ENTITY_TYPE_SITE_UPDATABLE, pack_mode, "updatable sites", dead_site);
}

}  // namespace

void overload_site_updatable_functions(void)
{
	const int type = ENTITY_TYPE_SITE_UPDATABLE;
	// Has to come first: the assignments below replace entries of the shared fixed set, and a
	// later call could overwrite them.
	overload_fixed_functions(type);
	// Must be the size of the struct that get_data casts to.
	set_entity_type_data_size(type, sizeof(site_updatable_data));
	fn_create_local_entity[type] = create_local;
	install_fixed_client_server_functions(type);
	fn_destroy_local_entity[type] = destroy_local;
	fn_kill_local_entity[type] = kill_local;
	fn_draw_local_entity_3d_object[type] = draw_local;
	install_float_value_functions(type, {FLOAT_TYPE_LOADING_DOOR_STATE, FLOAT_TYPE_LOADING_DOOR_TIMER, FLOAT_TYPE_RADAR_ROTATION_STATE},
		get_float, set_float);
	fn_get_local_entity_int_value[type][INT_TYPE_DAMAGE_LEVEL] = get_int;
	// Only a getter is installed for this type, as its value is a constant.
	fn_get_local_entity_int_value[type][INT_TYPE_TASK_TARGET_TYPE] = get_int;
	fn_set_local_entity_int_value[type][INT_TYPE_DAMAGE_LEVEL] = set_int;
	fn_set_local_entity_raw_int_value[type][INT_TYPE_DAMAGE_LEVEL] = set_int;
	install_client_server_int_value(type, INT_TYPE_DAMAGE_LEVEL);
	install_list_link<site_updatable_data, &site_updatable_data::member_link>(type, LIST_TYPE_MEMBER);
	install_list_link<site_updatable_data, &site_updatable_data::update_link>(type, LIST_TYPE_UPDATE);
	fn_pack_local_entity_data[type] = pack_nothing;
	fn_unpack_local_entity_data[type] = unpack_nothing;
	fn_update_client_server_entity[type][COMMS_MODEL_SERVER] = update_server;
	fn_update_client_server_entity[type][COMMS_MODEL_CLIENT] = update_client;
	set_session_block_functions(SESSION_BLOCK_UPDATABLE_SITES, pack_alive_states, unpack_alive_states);
}

void overload_site_updatable_message_responses(void)
{
	const int type = ENTITY_TYPE_SITE_UPDATABLE;
	// The shared responses go in before this type's own, so that the two below are the ones that
	// stay.
	overload_fixed_message_responses(type);
	fn_notify_local_entity[type][COLLISION] = fixed_structure_credited_collision;
	fn_notify_local_entity[type][ARTICULATE_LOADING_DOORS] = articulate_loading_doors;
}
