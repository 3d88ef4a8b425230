/*
 * Holds the gunship's weapon selection, rocket salvo size and lock verdict, and makes the
 * co-pilot's calls about threats. initialise_gunship_weapons has to run before the salvo size is
 * stepped, since the size must be one found in salvo_sizes. update_weapon_lock_type judges the
 * selected weapon against the target in a fixed order of tests and leaves the first failure, or a
 * valid lock, in weapon_lock_type. For the threats, survey_gunship_threats walks the entities that
 * target the gunship and sorts them with get_entity_threat_type; the call functions depend on
 * random draws, and some draws stay silent.
 */
#include "source/avionics/weapons.h"

#include <cmath>

#include "engine/system/fatal.h"
#include "engine/system/timing.h"
#include "source/avionics/hud_state.h"
#include "source/avionics/targets.h"
#include "source/entity/mobile/aircraft/helicop/helicop.h"
#include "source/entity/mobile/weapon/weapon.h"
#include "source/entity/special/effect/effect.h"
#include "source/entity/special/effect/soundeff/soundeff.h"
#include "source/entity/special/effect/soundeff/speech.h"
#include "source/entity/system/entity.h"
#include "source/global_options.h"

const char *weapon_lock_type_names[NUM_WEAPON_LOCK_TYPES + 1] = {"WEAPON_LOCK_NO_ACQUIRE", "WEAPON_LOCK_NO_WEAPON", "WEAPON_LOCK_NO_TARGET",
	"WEAPON_LOCK_INVALID_TARGET", "WEAPON_LOCK_SEEKER_LIMIT", "WEAPON_LOCK_NO_LOS", "WEAPON_LOCK_NO_BORESIGHT", "WEAPON_LOCK_MIN_RANGE",
	"WEAPON_LOCK_MAX_RANGE", "WEAPON_LOCK_VALID", "NUM_WEAPON_LOCK_TYPES"};

const char *weapon_lock_type_texts[NUM_WEAPON_LOCK_TYPES] = {"NO ACQUIRE", "NO WEAPON", "NO TARGET", "INVALID TARGET", "SEEKER LIMIT", "NO LOS",
	"NO BORESIGHT", "MIN RANGE", "MAX RANGE", "VALID LOCK"};

const char *threat_type_names[NUM_THREAT_TYPES + 1] = {"THREAT_TYPE_NONE", "THREAT_TYPE_RADAR_MISSILE", "THREAT_TYPE_INFRARED_MISSILE",
	"THREAT_TYPE_RADAR_1", "THREAT_TYPE_RADAR_2", "THREAT_TYPE_RADAR_3", "THREAT_TYPE_RADAR_4", "NUM_THREAT_TYPES"};

int fire_held;
int pending_fire_requests;
int salvo_rounds_remaining;
int rocket_salvo_size;
int weapon_lock_type;

namespace
{
// In rising order, because the next and previous functions move one entry at a time and stop at
// either end: next goes from 16 to 1000 and then stays there.
const int salvo_sizes[] = {1, 2, 4, 8, 16, 1000};
constexpr int num_salvo_sizes = (int)(sizeof(salvo_sizes) / sizeof(salvo_sizes[0]));

int get_salvo_size_index(void)
{
	for (int i = 0; i < num_salvo_sizes; i++)
		if (salvo_sizes[i] == rocket_salvo_size)
			return i;
	report_fatal_error("Invalid rocket salvo size = %d", rocket_salvo_size);
	return 0;
}

// The angle between the weapon's line and its line to the target, when the vectors are
// valid; -1 otherwise.
float get_weapon_to_target_angle(entity *gunship)
{
	// The validity flag and both vectors are read back from the gunship, so they have to be
	// refreshed first.
	update_weapon_and_target_vectors(gunship);
	if (!get_local_entity_int_value(gunship, INT_TYPE_WEAPON_AND_TARGET_VECTORS_VALID))
		return -1.0f;
	vec3d weapon_vector, target_vector;
	get_local_entity_vec3d(gunship, VEC3D_TYPE_WEAPON_VECTOR, &weapon_vector);
	get_local_entity_vec3d(gunship, VEC3D_TYPE_WEAPON_TO_TARGET_VECTOR, &target_vector);
	float dot = weapon_vector.x * target_vector.x + weapon_vector.y * target_vector.y + weapon_vector.z * target_vector.z;
	// Rounding can carry the dot product of two unit vectors slightly past 1, where acos gives
	// NaN; comparisons with NaN are false, so the callers' angle limits would not apply.
	dot = dot > 1.0f ? 1.0f : dot < -1.0f ? -1.0f : dot;
	return std::acos(dot);
}
}

void initialise_gunship_weapons(void)
{
	fire_held = 0;
	pending_fire_requests = 0;
	salvo_rounds_remaining = 0;
	rocket_salvo_size = 1;
	if (entity *gunship = get_gunship_entity())
		set_client_server_entity_int_value(gunship, INT_TYPE_LOCK_ON_AFTER_LAUNCH, 0);
	select_gunship_weapon(WEAPON_NO_WEAPON);
}

void select_gunship_weapon(int weapon_type)
{
	entity *gunship = get_gunship_entity();
	if (!gunship)
		return;
	if (weapon_type != get_local_entity_int_value(gunship, INT_TYPE_SELECTED_WEAPON))
		set_client_server_entity_int_value(gunship, INT_TYPE_SELECTED_WEAPON, weapon_type);
	if (weapon_type == WEAPON_NO_WEAPON)
		hud_mode = HUD_MODE_NAVIGATION;
}

void select_next_rocket_salvo_size(void)
{
	const int index = get_salvo_size_index();
	rocket_salvo_size = salvo_sizes[index < num_salvo_sizes - 1 ? index + 1 : index];
}

void select_previous_rocket_salvo_size(void)
{
	const int index = get_salvo_size_index();
	rocket_salvo_size = salvo_sizes[index > 0 ? index - 1 : 0];
}

void reset_player_weapon_avionics(int weapon_selected)
{
	salvo_rounds_remaining = 0;
	hud_mode = weapon_selected ? HUD_MODE_WEAPON : HUD_MODE_NAVIGATION;
}

void update_weapon_lock_type(int system)
{
	entity *gunship = get_gunship_entity();
	const int weapon = gunship ? get_local_entity_int_value(gunship, INT_TYPE_SELECTED_WEAPON) : WEAPON_NO_WEAPON;
	entity *target = gunship ? get_local_entity_parent(gunship, LIST_TYPE_TARGET) : nullptr;
	// The order decides what is reported when several tests fail: with the system off and no
	// target chosen the result is NO ACQUIRE, not NO TARGET.
	if (system == TARGET_ACQUISITION_SYSTEM_OFF)
	{
		weapon_lock_type = WEAPON_LOCK_NO_ACQUIRE;
		return;
	}
	if (!check_weapon_sub_type(weapon) || weapon == WEAPON_NO_WEAPON)
	{
		weapon_lock_type = WEAPON_LOCK_NO_WEAPON;
		return;
	}
	if (!target)
	{
		weapon_lock_type = WEAPON_LOCK_NO_TARGET;
		return;
	}
	const weapon_data &data = weapon_database[weapon];
	if (data.guidance_type == 1 && (data.weapon_class & 0x1) && !get_local_entity_int_value(target, INT_TYPE_AIRBORNE_AIRCRAFT))
	{
		weapon_lock_type = WEAPON_LOCK_INVALID_TARGET;
		return;
	}
	if (data.guidance_type != 0)
	{
		const float angle = get_weapon_to_target_angle(gunship);
		// Vectors that are not valid give -1, which skips this limit instead of refusing the lock.
		if (angle >= 0.0f && angle > data.max_launch_angle_error)
		{
			weapon_lock_type = WEAPON_LOCK_SEEKER_LIMIT;
			return;
		}
	}
	if ((system == TARGET_ACQUISITION_SYSTEM_GROUND_RADAR || system == TARGET_ACQUISITION_SYSTEM_AIR_RADAR) &&
		!get_local_entity_int_value(target, INT_TYPE_GUNSHIP_RADAR_LOS_CLEAR))
	{
		weapon_lock_type = WEAPON_LOCK_NO_LOS;
		return;
	}
	if (data.boresight_weapon)
	{
		const float angle = get_weapon_to_target_angle(gunship);
		// The limit is one degree in radians: an angle of 0.02 fails and 0.01 passes.
		if (angle >= 0.0f && angle > 0.0174533f)
		{
			weapon_lock_type = WEAPON_LOCK_NO_BORESIGHT;
			return;
		}
	}
	vec3d a, b;
	get_local_entity_vec3d(gunship, VEC3D_TYPE_POSITION, &a);
	get_local_entity_vec3d(target, VEC3D_TYPE_POSITION, &b);
	const float range = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z));
	const int loal = data.hellfire_flight_profile && get_local_entity_int_value(gunship, INT_TYPE_LOCK_ON_AFTER_LAUNCH);
	// The limits themselves count as in range. The lock-on-after-launch ranges apply only when the
	// weapon has the Hellfire flight profile and the gunship has that mode on.
	if (range < (loal ? data.min_range_loal : data.min_range))
		weapon_lock_type = WEAPON_LOCK_MIN_RANGE;
	else if (range > (loal ? data.max_range_loal : data.max_range))
		weapon_lock_type = WEAPON_LOCK_MAX_RANGE;
	else
		weapon_lock_type = WEAPON_LOCK_VALID;
}

namespace
{
// One over 32767, so a random value of 16384 gives about 0.5.
constexpr float random_fraction_scale = 3.0518509e-5f;
constexpr float tone_fade_time = 0.5f;

// A co-pilot call: the message and its speech value; a decoy the call asks for (0 none).
struct cpg_call
{
	int message;
	int speech_value;
	int decoy;
};

// Each table must keep six entries, because the draw is taken modulo 6; the -1 entry makes that
// draw silent.
const cpg_call radar_missile_calls[6] = {{7, 21, WEAPON_CHAFF}, {2, 27, 0}, {3, 27, 0}, {9, 27, 0}, {10, 27, 0}, {-1, 0, 0}};
const cpg_call infrared_missile_calls[6] = {{8, 21, WEAPON_FLARE}, {2, 27, 0}, {3, 27, 0}, {9, 27, 0}, {10, 27, 0}, {-1, 0, 0}};
const int many_threats_messages[4] = {11, 108, 115, -1};

float random_fraction(void)
{
	return (float)get_random_value() * random_fraction_scale;
}
}

int get_entity_threat_type(entity *en)
{
	const int type = en ? get_local_entity_int_value(en, INT_TYPE_THREAT_TYPE) : THREAT_TYPE_NONE;
	// Values outside the enum, and a null entity, become THREAT_TYPE_NONE, so callers can compare
	// without a range check.
	return type > THREAT_TYPE_NONE && type < NUM_THREAT_TYPES ? type : THREAT_TYPE_NONE;
}

int check_cpg_countermeasures_on(void)
{
	return global_options.automatic_mode != 0;
}

void play_cpg_missile_call(entity *gunship, int threat_type)
{
	const cpg_call *calls = threat_type == THREAT_TYPE_INFRARED_MISSILE ? infrared_missile_calls : radar_missile_calls;
	const cpg_call &call = calls[get_random_value() % 6];
	if (call.message < 0)
		return;
	// A call for a decoy is dropped when countermeasures are automatic or no such decoy is
	// available; no other call replaces it.
	if (call.decoy && (check_cpg_countermeasures_on() || !check_weapon_available(gunship, call.decoy)))
		return;
	play_client_server_cpg_message(gunship, call.message, call.speech_value, 10.0f + 5.0f * random_fraction());
}

void play_cpg_radar_lock_call(entity *gunship, entity *threat, int threat_type)
{
	// only the jets answer INT_TYPE_IDENTIFY_FIXED_WING: any other threat is no fixed wing
	if (threat_type == THREAT_TYPE_RADAR_1 && get_local_entity_type(threat) != ENTITY_TYPE_FIXED_WING)
		return;
	if (!(get_random_value() & 1))
		return;
	if (threat_type == THREAT_TYPE_RADAR_1)
		play_client_server_cpg_message(gunship, 112, 24, 20.0f + 10.0f * random_fraction());
	else
		play_client_server_cpg_message(gunship, 106, 26, 20.0f + 10.0f * random_fraction());
}

void play_cpg_many_threats_call(entity *gunship)
{
	const int message = many_threats_messages[get_random_value() % 4];
	if (message >= 0)
		play_client_server_cpg_message(gunship, message, 26, 20.0f + 10.0f * random_fraction());
}

void count_down_warning_tone(float *timer, entity *gunship, int sound)
{
	// A timer already run out does nothing, so the tone is paused once, in the update where the
	// timer reaches or crosses zero: 0.05 less a step of 0.1 gives -0.05 and pauses, and the next
	// call returns here.
	if (*timer <= 0.0f)
		return;
	*timer -= delta_time;
	if (*timer <= 0.0f && gunship)
		pause_local_entity_sound_type(gunship, sound, tone_fade_time);
}

void set_gunship_jammer(int int_type, int state)
{
	entity *gunship = get_gunship_entity();
	if (gunship && get_local_entity_int_value(gunship, int_type) != state)
		set_client_server_entity_int_value(gunship, int_type, state);
}

void survey_gunship_threats(entity *gunship, int *radar_threat, int *infrared_threat)
{
	constexpr int max_quiet_threats = 8;
	int threats = 0;
	*radar_threat = 0;
	*infrared_threat = 0;
	// Children on LIST_TYPE_TARGET are the entities that have the gunship as their target; the
	// gunship's own target is its parent on that list.
	for (entity *en = get_local_entity_first_child(gunship, LIST_TYPE_TARGET); en; en = get_local_entity_child_succ(en, LIST_TYPE_TARGET))
	{
		const int type = get_entity_threat_type(en);
		if (type == THREAT_TYPE_NONE)
			continue;
		threats++;
		// Radar missiles and the four radar types all count as a radar threat.
		if (type == THREAT_TYPE_INFRARED_MISSILE)
			*infrared_threat = 1;
		else
			*radar_threat = 1;
	}
	// Eight threats bring no call, nine can; nothing here spaces out the calls, so each survey
	// above the limit draws again.
	if (threats > max_quiet_threats)
		play_cpg_many_threats_call(gunship);
}
