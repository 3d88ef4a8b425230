// The weapon entity: creation, destruction, attributes, messages, drawing and packing.

#include <cmath>
#include <cstring>

#include "engine/3d/3d_frame.h"
#include "engine/3d/3d_instances.h"
#include "engine/3d/3d_object_names.h"
#include "engine/3d/3d_scene.h"
#include "engine/system/fatal.h"
#include "engine/system/memory.h"
#include "engine/system/timing.h"
#include "engine/terrain/terrain_elevation.h"
#include "source/entity/fixed/fixed_support.h"
#include "source/entity/special/effect/soundeff/soundeff.h"
#include "source/entity/mobile/weapon/weapon.h"
#include "source/entity/system/en_draw.h"
#include "source/global/comms_model.h"
#include "source/entity/special/effect/effect.h"

namespace {

constexpr const char *wn_int_file = "entity\\mobile\\weapon\\wn_int";

// Indexes the table with no check, so the sub type must be valid by now. create_local tests it
// before its first call, and destroy_local tests it again before asking for the decoy type.
const weapon_data &record(entity *en)
{
	return weapon_database[get_weapon_data(en)->mob.sub_type];
}

// ---- attributes ----

int get_weapon_int(entity *en, int int_type)
{
	weapon *raw = get_weapon_data(en);
	const weapon_data &w = record(en);
	switch (int_type)
	{
		case INT_TYPE_DEFAULT_3D_SHAPE:
			return w.default_3d_shape;
		case INT_TYPE_HARD_DAMAGE_CAPABILITY:
			return w.hard_damage_capability;
		case INT_TYPE_SOFT_DAMAGE_CAPABILITY:
			return w.soft_damage_capability;
		case INT_TYPE_THREAT_TYPE:
			return w.threat_type;
		case INT_TYPE_WEAPON_BURST_SIZE:
			return raw->burst_size;
		case INT_TYPE_WEAPON_DECOY_TYPE:
			return w.decoy_type;
		case INT_TYPE_WEAPON_GUIDANCE_TYPE:
			return w.guidance_type;
		case INT_TYPE_WEAPON_KILL_CODE:
			return raw->kill_code;
		case INT_TYPE_WEAPON_ON_GROUND:
			return raw->on_ground;
		case INT_TYPE_WEAPON_SMOKE_TRAIL_TYPE:
			return w.smoke_trail_type;
		case INT_TYPE_WEAPON_WARHEAD_TYPE:
			return w.warhead_type;
		case INT_TYPE_VIEWABLE:
			return w.viewable;
		default:
			report_invalid_int_type(en, int_type, wn_int_file, __LINE__);
			return 0;
	}
}

void set_weapon_int(entity *en, int int_type, int value)
{
	weapon *raw = get_weapon_data(en);
	switch (int_type)
	{
		case INT_TYPE_WEAPON_BURST_SIZE:
			raw->burst_size = value;
			break;
		case INT_TYPE_WEAPON_KILL_CODE:
			// Only the low three bits are kept, so a stored code lies between 0 and 7: a value of
			// 9 becomes 1.
			raw->kill_code = value & 7;
			break;
		case INT_TYPE_WEAPON_ON_GROUND:
			raw->on_ground = value & 1;
			break;
		default:
			report_invalid_int_type(en, int_type, wn_int_file, __LINE__);
			break;
	}
}

float get_weapon_float(entity *en, int float_type)
{
	weapon *raw = get_weapon_data(en);
	switch (float_type)
	{
		case FLOAT_TYPE_WEIGHT:
			return record(en).weight;
		case FLOAT_TYPE_MAX_3D_OBJECT_VISUAL_RANGE:
		{
			// The index is tested against the table before use. Shape 0 and shapes out of range
			// count as having no range and so fall to the default.
			const int shape = record(en).default_3d_shape;
			const float range = shape > 0 && shape < OBJECT_3D_LAST ? object_3d_name_table[shape].maximum_visual_range : 0.0f;
			// shapes the table gives no range are seen out to the entity system's default
			return range > 0.0f ? range : 5000.0f;
		}
		case FLOAT_TYPE_WEAPON_LIFETIME:
			return raw->weapon_lifetime;
		case FLOAT_TYPE_DECOY_TIMER:
			return raw->decoy_timer;
		default:
			report_invalid_float_type(en, float_type, "entity\\mobile\\weapon\\wn_float", __LINE__);
			return 0.0f;
	}
}

void set_weapon_float(entity *en, int float_type, float value)
{
	weapon *raw = get_weapon_data(en);
	if (float_type == FLOAT_TYPE_WEAPON_LIFETIME)
		raw->weapon_lifetime = value;
	else if (float_type == FLOAT_TYPE_DECOY_TIMER)
		raw->decoy_timer = value;
	else
		report_invalid_float_type(en, float_type, "entity\\mobile\\weapon\\wn_float", __LINE__);
}

// Any type other than the HUD name yields the full name. These are the two types that
// overload_weapon_functions installs it for.
const char *get_weapon_string(entity *en, int string_type)
{
	return string_type == STRING_TYPE_HUD_NAME ? record(en).hud_name : record(en).full_name;
}

// The position store tells the weapon's effects where it is now.
void set_weapon_position(entity *en, int vec3d_type, const vec3d *value)
{
	if (vec3d_type != VEC3D_TYPE_POSITION)
	{
		set_local_entity_raw_vec3d(en, vec3d_type, value);
		return;
	}
	set_mobile_position_resectoring(en, value, nullptr, nullptr);
	for (entity *child = get_local_entity_first_child(en, LIST_TYPE_SPECIAL_EFFECT); child;)
	{
		// The next effect is fetched before the message goes out, so the walk survives an effect
		// that leaves the list in its response.
		entity *next = get_local_entity_child_succ(child, LIST_TYPE_SPECIAL_EFFECT);
		notify_local_entity(SET_ENTITY_POSITION, child, en, value);
		child = next;
	}
}

// ---- creation and destruction ----

void link_into_sector(entity *en)
{
	const vec3d &p = get_weapon_data(en)->mob.position;
	if (entity *sector = get_local_raw_sector_entity(get_mobile_sector_coordinate(p.x), get_mobile_sector_coordinate(p.z)))
		insert_local_entity_into_parents_child_list(en, LIST_TYPE_SECTOR, sector, nullptr);
}

void link_into_update_list(entity *en)
{
	entity *update = get_update_entity();
	if (update && get_local_entity_type(update) == ENTITY_TYPE_UPDATE)
		insert_local_entity_into_parents_child_list(en, LIST_TYPE_UPDATE, update, nullptr);
}

// Builds a weapon in a fixed order: defaults, attributes, sub type check, speed and timers, launch
// position, then the lists. Returns null when there is no free entity or no usable sub type.
// Nothing is linked before the check, so a rejected weapon can simply be freed.
entity *create_local(int type, int index, const entity_argument_list *attributes)
{
	entity *en = allocate_local_entity(type, index);
	if (!en)
		return nullptr;
	weapon *raw = get_weapon_data(en);
	raw->mob.sub_type = -1;
	raw->mob.position = {middle_map_x, 0.0f, middle_map_z};
	get_3d_transformation_matrix(raw->mob.attitude, 0.0f, 0.0f, 0.0f);
	raw->mob.flags = MOBILE_FLAG_ALIVE;
	set_local_entity_attributes(en, attributes);

	// The attributes may have left bare parent pointers in these links. They are copied out and
	// the links cleared, so that the inserts below start from empty links and put the weapon
	// properly on its parents' lists.
	entity *launcher = raw->launched_weapon_link.parent;
	entity *target = raw->mob.target_link.parent;
	raw->launched_weapon_link = {};
	raw->mob.target_link = {};
	// a sub type beyond the table makes no weapon
	if (!check_weapon_sub_type(raw->mob.sub_type) || raw->mob.sub_type == WEAPON_NO_WEAPON)
	{
		free_local_entity(en);
		return nullptr;
	}
	const weapon_data &w = record(en);

	// Starting speed is the launcher's, if the sub type takes it on, plus muzzle velocity and a
	// random extra. A launcher at 60, a muzzle velocity of 700 and half of a 20 error give 770.
	raw->mob.velocity = (launcher && w.acquire_parent_forward_velocity) ? get_local_entity_float_value(launcher, FLOAT_TYPE_VELOCITY) : 0.0f;
	raw->mob.velocity += w.muzzle_velocity + get_weapon_random_fraction(en, 1) * w.muzzle_velocity_max_error;
	raw->weapon_lifetime = w.burn_time;
	// Sets only the wait for the first pulse: 0.1 s for chaff and flares, 3 s for smoke. Later
	// waits come from get_decoy_release_delay.
	switch (w.decoy_type)
	{
		case WEAPON_DECOY_TYPE_NONE:
			raw->decoy_timer = 0.0f;
			break;
		case WEAPON_DECOY_TYPE_CHAFF:
		case WEAPON_DECOY_TYPE_FLARE:
			raw->decoy_timer = 0.1f;
			break;
		case WEAPON_DECOY_TYPE_SMOKE:
			raw->decoy_timer = 3.0f;
			break;
		default:
			report_fatal_error("Invalid weapon decoy type = %d", w.decoy_type);
	}

	if (launcher)
	{
		weapon_launch_viewpoint vp;
		// The launch point depends on sub type and burst size, so both must be set by now. It
		// replaces any position or attitude given in the attributes.
		get_weapon_launch_viewpoint(launcher, raw->mob.sub_type, raw->burst_size, &vp);
		raw->mob.position = vp.position;
		std::memcpy(raw->mob.attitude, vp.attitude, sizeof(matrix3x3));
		set_local_entity_float_value(launcher, FLOAT_TYPE_VIEW_INTEREST_LEVEL, 5.0f);
		if (get_entity_type_list_root_served(launcher->type, LIST_TYPE_LAUNCHED_WEAPON))
			insert_local_entity_into_parents_child_list(en, LIST_TYPE_LAUNCHED_WEAPON, launcher, nullptr);
	}
	if (target && get_entity_type_list_root_served(target->type, LIST_TYPE_TARGET))
		insert_local_entity_into_parents_child_list(en, LIST_TYPE_TARGET, target, nullptr);
	link_into_sector(en);
	link_into_update_list(en);
	return en;
}

// A dying decoy first hands its chasers back to its launcher through DECOY_EXPIRED. That has to
// come before the target children are unlinked and the launcher link is dropped. Then the weapon
// leaves its lists and is freed, so en must not be used after this call.
void destroy_local(entity *en)
{
	weapon *raw = get_weapon_data(en);
	entity *launcher = raw->launched_weapon_link.parent;
	if (check_weapon_sub_type(raw->mob.sub_type) && record(en).decoy_type != WEAPON_DECOY_TYPE_NONE && launcher)
	{
		// each answer takes the chasing weapon off this list
		while (entity *chaser = raw->mob.target_root.first_child)
		{
			notify_local_entity(DECOY_EXPIRED, chaser, launcher);
			// If the response left the chaser at the head of the list, it is taken off here;
			// otherwise the loop would not end.
			if (raw->mob.target_root.first_child == chaser)
				delete_local_entity_from_parents_child_list(chaser, LIST_TYPE_TARGET);
		}
	}
	leave_local_entity_list(en, LIST_TYPE_LAUNCHED_WEAPON);
	kill_local_entity_sound_type(en, ENTITY_SUB_TYPE_EFFECT_SOUND_ENGINE_LOOPING1);
	unlink_local_entity_children(en, LIST_TYPE_SPECIAL_EFFECT);
	unlink_local_entity_children(en, LIST_TYPE_TARGET);
	for (int lt : {LIST_TYPE_SECTOR, LIST_TYPE_TARGET, LIST_TYPE_UPDATE})
		leave_local_entity_list(en, lt);
	free_local_entity(en);
}

void destroy_local_family(entity *en)
{
	destroy_local_entity_sound_effects(en);
	destroy_local_entity(en);
}

// ---- messages ----

int response_to_collision(int, entity *receiver, entity *, entity_argument_reader *)
{
	set_local_entity_int_value(receiver, INT_TYPE_KILL_NEXT_UPDATE, 1);
	return 1;
}

// The receiver is the chasing weapon and the sender the decoy. The chance is drawn first, then the
// decoy must suit the guidance: a flare draws off an infra-red weapon in about one pulse in ten,
// chaff not at all. The pairs here must agree with get_decoy_type_for_guidance.
int response_to_decoy_active(int, entity *receiver, entity *sender, entity_argument_reader *)
{
	const int decoy = get_local_entity_int_value(sender, INT_TYPE_WEAPON_DECOY_TYPE);
	if (!check_decoy_effective(decoy))
		return 1;
	const int guidance = get_local_entity_int_value(receiver, INT_TYPE_WEAPON_GUIDANCE_TYPE);
	int suits = 0;
	switch (guidance)
	{
		case WEAPON_GUIDANCE_TYPE_NONE:
			break;
		case WEAPON_GUIDANCE_TYPE_INFRA_RED:
			suits = decoy == WEAPON_DECOY_TYPE_FLARE;
			break;
		case WEAPON_GUIDANCE_TYPE_SEMI_ACTIVE_RADAR:
		case WEAPON_GUIDANCE_TYPE_ACTIVE_RADAR:
		case WEAPON_GUIDANCE_TYPE_RADIO_COMMAND:
			suits = decoy == WEAPON_DECOY_TYPE_CHAFF;
			break;
		case WEAPON_GUIDANCE_TYPE_SEMI_ACTIVE_LASER:
		case WEAPON_GUIDANCE_TYPE_LASER_BEAM_RIDER:
		case WEAPON_GUIDANCE_TYPE_OPTICAL:
		case WEAPON_GUIDANCE_TYPE_WIRE:
			suits = decoy == WEAPON_DECOY_TYPE_SMOKE;
			break;
		default:
			report_fatal_error("Invalid weapon guidance type = %d", guidance);
	}
	if (suits)
		set_client_server_entity_parent(receiver, LIST_TYPE_TARGET, sender);
	return 1;
}

// Sent by destroy_local with the launcher as sender, so the chaser goes back to the entity the
// decoy was protecting, or to no target if that type keeps no target list.
int response_to_decoy_expired(int, entity *receiver, entity *sender, entity_argument_reader *)
{
	delete_local_entity_from_parents_child_list(receiver, LIST_TYPE_TARGET);
	if (sender && get_entity_type_list_root_served(sender->type, LIST_TYPE_TARGET))
		insert_local_entity_into_parents_child_list(receiver, LIST_TYPE_TARGET, sender, nullptr);
	return 1;
}

// ---- drawing ----

void draw_local_3d_object(entity *en, float)
{
	weapon *raw = get_weapon_data(en);
	if (!(raw->mob.flags & MOBILE_FLAG_ALIVE) || get_local_entity_int_value(en, INT_TYPE_KILL_NEXT_UPDATE))
		return;
	const int shape = record(en).default_3d_shape;
	if (shape == 0)
		return;
	object_3d_instance *inst3d = create_temporary_object_3d_instance(shape);
	if (!inst3d)
		return;
	inst3d->position = raw->mob.position;
	std::memcpy(inst3d->attitude, raw->mob.attitude, sizeof(matrix3x3));
	inst3d->flags &= ~(std::uint32_t)4;
	if (shape == 1282)
		inst3d->scale = {10.0f, 10.0f, 10.0f};
	else if (shape == 1283)
	{
		float heading, pitch, roll;
		get_attitude_matrix_angles(raw->mob.attitude, &heading, &pitch, &roll);
		// A new random roll on each draw. The length is the distance flown in one update, so a
		// speed of 800 at 0.02 s gives 16 units.
		roll = (float)(get_random_value() - 16384) / 16384.0f * WEAPON_PI;
		get_3d_transformation_matrix(inst3d->attitude, heading, pitch, roll);
		inst3d->scale = {100.0f, 100.0f, raw->mob.velocity * delta_time};
	}
	else if (shape == 1285)
	{
		// f is the share of the cruise time used up, as lifetime is negative while coasting. With
		// a cruise time of 10 and a lifetime of -7.5, f is 0.75: shape 1286 at scale 16. Draw 2
		// fixes which way this weapon spins.
		const float f = -raw->weapon_lifetime / get_weapon_total_cruise_time(en);
		inst3d->object_3d_index = f < 0.7f ? 1285 : f < 0.8f ? 1286 : f < 0.9f ? 1287 : 1288;
		const float s = 20.0f * f + 1.0f;
		inst3d->scale = {s, s, s};
		float spin = 2.0f * WEAPON_PI * f;
		get_3d_transformation_matrix(inst3d->attitude, 0.0f, spin, get_weapon_random_value(en, 2) - 16384 < 0 ? -spin : spin);
	}
	insert_object_3d_instance_into_scene(1, inst3d, 0.0f);
}

// ---- packing ----

void pack_local_data(entity *en, int pack_mode)
{
	if (pack_mode != PACK_MODE_SAVED_GAME && pack_mode != PACK_MODE_JOIN_TRANSFER)
		return;
	weapon *raw = get_weapon_data(en);
	pack_entity_type(get_local_entity_type(en));
	pack_entity_safe_ptr(en);
	pack_mobile_data(en, &raw->mob, pack_mode);
	pack_float_value(en, FLOAT_TYPE_VERY_HIGH_VELOCITY, raw->mob.velocity);
	pack_float_value(en, FLOAT_TYPE_WEAPON_LIFETIME, raw->weapon_lifetime);
	if (pack_mode == PACK_MODE_SAVED_GAME)
		pack_float_value(en, FLOAT_TYPE_DECOY_TIMER, raw->decoy_timer);
	pack_int_value(en, INT_TYPE_WEAPON_ON_GROUND, raw->on_ground);
	pack_list_link(en, LIST_TYPE_LAUNCHED_WEAPON, &raw->launched_weapon_link);
}

// The entity passed in is ignored; en is replaced by the newly allocated one.
void unpack_local_data(entity *en, int type, int pack_mode)
{
	en = allocate_unpacked_mobile(type, pack_mode);
	if (!en)
		return;
	weapon *raw = get_weapon_data(en);
	unpack_mobile_data(en, &raw->mob, pack_mode);
	// a sub type the table does not hold makes the stream unusable
	if (!check_weapon_sub_type(raw->mob.sub_type))
	{
		// Reading goes on after the bad sub type is replaced, so the rest of this function still
		// works on a complete weapon.
		set_unpack_buffer_overflow();
		raw->mob.sub_type = WEAPON_NO_WEAPON;
	}
	vec3d &p = raw->mob.position;
	// fmax returns its other operand when one is not a number, so a NaN coordinate becomes the map
	// minimum, where std::clamp would let it through. This must come before the terrain and sector
	// lookups, which use x and z.
	p.x = std::fmin(std::fmax(p.x, minimum_map_x), maximum_map_x);
	p.z = std::fmin(std::fmax(p.z, minimum_map_z), maximum_map_z);
	if (!std::isfinite(p.y))
		p.y = 0.0f;
	// The weapon is lifted to at least 0.1 above the terrain, so its first flight step does not
	// start below ground.
	const float ground = get_terrain_elevation(p.x, p.z, nullptr) + 0.1f;
	if (ground >= p.y)
		p.y = ground;
	raw->mob.velocity = unpack_float_value(en, FLOAT_TYPE_VERY_HIGH_VELOCITY);
	raw->weapon_lifetime = unpack_float_value(en, FLOAT_TYPE_WEAPON_LIFETIME);
	// A joining machine gets no timer. Pulses are run by update_server_weapon alone, so the
	// client's flight does without it.
	if (pack_mode == PACK_MODE_SAVED_GAME)
		raw->decoy_timer = unpack_float_value(en, FLOAT_TYPE_DECOY_TIMER);
	raw->on_ground = unpack_int_value(en, INT_TYPE_WEAPON_ON_GROUND) & 1;
	unpack_list_link(en, LIST_TYPE_LAUNCHED_WEAPON, &raw->launched_weapon_link);
	link_into_sector(en);
	link_into_update_list(en);
}

// ---- comms ----

int get_weapon_fires_bursts(int weapon_type)
{
	return check_weapon_sub_type(weapon_type) && weapon_database[weapon_type].rate_of_fire != 0.0f;
}

int get_weapon_smoke_trail_entity_count(int weapon_type)
{
	if (!check_weapon_sub_type(weapon_type) || !weapon_database[weapon_type].smoke_trail_type)
		return 0;
	return get_meta_smoke_list_entity_count(weapon_database[weapon_type].smoke_trail_type);
}

void create_weapon_from_comms(entity *launcher, int weapon_type, int index, int burst_size, const int *smoke_indices)
{
	// what a peer names must be a weapon, launched by a mobile that can carry weapons
	if (!check_weapon_sub_type(weapon_type) || weapon_type == WEAPON_NO_WEAPON || !launcher)
		return;
	// A client drops a launch with a negative index or a burst size outside 0 to 1000 before
	// anything is created.
	if (get_comms_model() == COMMS_MODEL_CLIENT && (index < 0 || burst_size < 0 || burst_size > 1000))
		return;
	launch_weapon_worker(launcher, weapon_type, index, burst_size, smoke_indices);
}

void pause_weapon_sound_from_comms(entity *en, int weapon_type)
{
	pause_local_weapon_sound_type(en, weapon_type);
}

}  // namespace

// Gives the nth number of a sequence seeded by the entity index, so a weapon gets the same value
// on each call and no state is stored. An n of 0 gives 0. Draws are shared between uses: draw 1
// sets the muzzle error, the cruise error and the response to jamming, so these vary together.
int get_weapon_random_value(entity *en, int n)
{
	int seed = get_local_entity_index(en);
	int value = 0;
	for (int i = 0; i < n; i++)
		value = get_seeded_random_value(&seed);
	return value;
}

float get_weapon_random_fraction(entity *en, int n)
{
	return (float)get_weapon_random_value(en, n) / 32767.0f;
}

// With a cruise_time of 5, a maximum error of 2 and a fraction of 0.5, the weapon coasts for 6 s,
// and update_weapon_flight ends it once its lifetime is below -6.
float get_weapon_total_cruise_time(entity *en)
{
	const weapon_data &w = record(en);
	return w.cruise_time + get_weapon_random_fraction(en, 1) * w.cruise_time_max_error;
}

// Names the decoy that works against a guidance type. get_weapon_target_point uses it to match
// jammers too: chaff stands for the radar jammer and flare for the infra-red one. Unguided weapons
// get WEAPON_NO_WEAPON, which matches neither.
int get_decoy_type_for_guidance(int guidance_type)
{
	switch (guidance_type)
	{
		case WEAPON_GUIDANCE_TYPE_NONE:
			return WEAPON_NO_WEAPON;
		case WEAPON_GUIDANCE_TYPE_INFRA_RED:
			return WEAPON_FLARE;
		case WEAPON_GUIDANCE_TYPE_SEMI_ACTIVE_RADAR:
		case WEAPON_GUIDANCE_TYPE_ACTIVE_RADAR:
		case WEAPON_GUIDANCE_TYPE_RADIO_COMMAND:
			return WEAPON_CHAFF;
		case WEAPON_GUIDANCE_TYPE_SEMI_ACTIVE_LASER:
		case WEAPON_GUIDANCE_TYPE_LASER_BEAM_RIDER:
		case WEAPON_GUIDANCE_TYPE_OPTICAL:
		case WEAPON_GUIDANCE_TYPE_WIRE:
			return WEAPON_SMOKE_GRENADE;
		default:
			report_fatal_error("Invalid weapon guidance type = %d", guidance_type);
	}
}

int get_decoy_type_for_weapon(entity *en)
{
	return get_decoy_type_for_guidance(get_local_entity_int_value(en, INT_TYPE_WEAPON_GUIDANCE_TYPE));
}

void overload_weapon_functions(void)
{
	const int type = ENTITY_TYPE_WEAPON;
	set_entity_type_data_size(type, sizeof(weapon));
	// The shared mobile functions go in first, so that the weapon's own entries below replace
	// them. In the other order the mobile versions could overwrite the weapon's.
	overload_mobile_functions(type);
	fn_create_local_entity[type] = create_local;
	fn_destroy_local_entity[type] = destroy_local;
	fn_destroy_local_entity_family[type] = destroy_local_family;
	fn_kill_local_entity[type] = destroy_local;
	install_client_server_create_functions(type);
	install_client_server_destroy_functions(type);

	// Values read from the weapon table get a getter only. The state of a single weapon, in the
	// next loop, gets setters as well, both plain and raw.
	for (int t : {INT_TYPE_DEFAULT_3D_SHAPE, INT_TYPE_HARD_DAMAGE_CAPABILITY, INT_TYPE_SOFT_DAMAGE_CAPABILITY, INT_TYPE_THREAT_TYPE,
			 INT_TYPE_WEAPON_DECOY_TYPE, INT_TYPE_WEAPON_GUIDANCE_TYPE, INT_TYPE_WEAPON_SMOKE_TRAIL_TYPE, INT_TYPE_WEAPON_WARHEAD_TYPE, INT_TYPE_VIEWABLE})
		fn_get_local_entity_int_value[type][t] = get_weapon_int;
	for (int t : {INT_TYPE_WEAPON_BURST_SIZE, INT_TYPE_WEAPON_KILL_CODE, INT_TYPE_WEAPON_ON_GROUND})
	{
		fn_get_local_entity_int_value[type][t] = get_weapon_int;
		fn_set_local_entity_int_value[type][t] = set_weapon_int;
		fn_set_local_entity_raw_int_value[type][t] = set_weapon_int;
	}
	fn_get_local_entity_float_value[type][FLOAT_TYPE_WEIGHT] = get_weapon_float;
	fn_get_local_entity_float_value[type][FLOAT_TYPE_MAX_3D_OBJECT_VISUAL_RANGE] = get_weapon_float;
	for (int t : {FLOAT_TYPE_WEAPON_LIFETIME, FLOAT_TYPE_DECOY_TIMER})
	{
		fn_get_local_entity_float_value[type][t] = get_weapon_float;
		fn_set_local_entity_float_value[type][t] = set_weapon_float;
		fn_set_local_entity_raw_float_value[type][t] = set_weapon_float;
	}
	for (int t : {STRING_TYPE_FULL_NAME, STRING_TYPE_HUD_NAME})
		fn_get_local_entity_string[type][t] = get_weapon_string;
	// The position stores in update_weapon_flight go through this entry, which is how the sector
	// and the attached effects keep up with the weapon.
	fn_set_local_entity_vec3d[type][VEC3D_TYPE_POSITION] = set_weapon_position;
	install_list_link<weapon, &weapon::launched_weapon_link>(type, LIST_TYPE_LAUNCHED_WEAPON);

	fn_update_client_server_entity[type][COMMS_MODEL_SERVER] = update_server_weapon;
	fn_update_client_server_entity[type][COMMS_MODEL_CLIENT] = update_client_weapon;
	fn_draw_local_entity_3d_object[type] = draw_local_3d_object;
	fn_pack_local_entity_data[type] = pack_local_data;
	fn_unpack_local_entity_data[type] = unpack_local_data;
	set_received_sub_type_limit(type, NUM_ENTITY_SUB_TYPE_WEAPONS);
	set_received_int_value_limit(INT_TYPE_SELECTED_WEAPON, NUM_ENTITY_SUB_TYPE_WEAPONS);
	set_received_int_value_limit(INT_TYPE_WEAPON_CONFIG_TYPE, NUM_WEAPON_CONFIGURATION_TYPES);

	entity_comms_game.get_weapon_fires_bursts = get_weapon_fires_bursts;
	entity_comms_game.get_weapon_smoke_trail_entity_count = get_weapon_smoke_trail_entity_count;
	entity_comms_game.create_client_server_weapon = create_weapon_from_comms;
	entity_comms_game.damage_client_server_weapon_package = damage_client_server_weapon_package;
	entity_comms_game.pause_local_weapon_sound_type = pause_weapon_sound_from_comms;
	// a weapon's strike on a structure, a pylon, a city or a bridge segment
	set_fixed_weapon_damage_function(damage_entity_with_weapon);

	check_weapon_database();
}

void overload_weapon_message_responses(void)
{
	const int type = ENTITY_TYPE_WEAPON;
	// As with the functions, the mobile responses must be installed before the three weapon
	// responses that follow.
	overload_mobile_message_responses(type);
	fn_notify_local_entity[type][COLLISION] = response_to_collision;
	fn_notify_local_entity[type][DECOY_ACTIVE] = response_to_decoy_active;
	fn_notify_local_entity[type][DECOY_EXPIRED] = response_to_decoy_expired;
}

void register_weapon_entity_type(void)
{
	register_entity_type_master(overload_weapon_functions, overload_weapon_message_responses);
}
