/*
 * Decides on each update whether the selected weapon may launch and how many rounds go, and turns
 * threats into warning tones, co-pilot calls and jammer switching. Firing uses up the shared
 * pending_fire_requests, while salvo_rounds_remaining carries an unfinished rocket salvo from one
 * update to the next. A new threat starts a tone and sets its timer; update_drask_threat_tones
 * later hands both timers to the countdown and lets the co-pilot's jammers follow the threat
 * survey. The jammer functions here all go through set_jammer_under, so pilot and co-pilot
 * requests meet the same damage and ownership test.
 */
#include "source/avionics/drask/drask_weapons.h"

#include "source/avionics/avionics_damage.h"
#include "source/avionics/drask/drask_damage.h"
#include "source/avionics/weapons.h"
#include "source/entity/mobile/aircraft/helicop/helicop.h"
#include "source/entity/mobile/weapon/weapon.h"
#include "source/entity/special/effect/effect.h"
#include "source/entity/special/effect/soundeff/soundeff.h"
#include "source/entity/system/entity.h"

float drask_missile_tone_timer;
float drask_radar_lock_tone_timer;

namespace
{
constexpr float sound_fade_time = 0.5f;

int damaged(std::uint32_t bits)
{
	return (drask_avionics_damage & bits) != 0;
}

int is_gun(int weapon)
{
	return weapon == WEAPON_GSH23_23MM_ROUND || weapon == WEAPON_2A42_30MM_HE_ROUND || weapon == WEAPON_2A42_30MM_AP_ROUND;
}

int is_rocket(int weapon)
{
	return weapon == WEAPON_S8 || weapon == WEAPON_S13;
}

void clear_fire_requests(void)
{
	salvo_rounds_remaining = 0;
	pending_fire_requests = 0;
}

void sound_missile_tone(entity *gunship)
{
	// The timer is set, not added to: a second missile with 0.5 seconds left on the tone brings it
	// back to 1.5, not to 2.0.
	drask_missile_tone_timer = drask_threat_tone_time;
	resume_local_entity_sound_type(gunship, ENTITY_SUB_TYPE_EFFECT_SOUND_INCOMING_MISSILE_WARNING);
}

void sound_radar_lock_tone(entity *gunship)
{
	drask_radar_lock_tone_timer = drask_threat_tone_time;
	resume_local_entity_sound_type(gunship, ENTITY_SUB_TYPE_EFFECT_SOUND_RADAR_LOCKED);
}

// A jammer the pilot switches, or the co-pilot: only the one who has it, and never a
// damaged one.
void set_jammer_under(int int_type, std::uint32_t damage_bit, int co_pilot, int on)
{
	// A refused request leaves the jammer in its present state, and that goes for switching off as
	// well as on.
	if (damaged(damage_bit) || check_cpg_countermeasures_on() != co_pilot)
		return;
	// Callers may pass any non-zero value, such as the survey's infrared result as it comes, so it
	// is brought down to 1 here.
	set_gunship_jammer(int_type, on ? 1 : 0);
}
}

void initialise_drask_weapon_tones(void)
{
	drask_missile_tone_timer = 0.0f;
	drask_radar_lock_tone_timer = 0.0f;
}

void deinitialise_drask_weapon_tones(void)
{
	if (entity *gunship = get_gunship_entity())
	{
		pause_local_entity_sound_type(gunship, ENTITY_SUB_TYPE_EFFECT_SOUND_INCOMING_MISSILE_WARNING, sound_fade_time);
		pause_local_entity_sound_type(gunship, ENTITY_SUB_TYPE_EFFECT_SOUND_RADAR_LOCKED, sound_fade_time);
	}
}

int check_drask_launch_allowed(int weapon, int lock_type)
{
	if (weapon == WEAPON_NO_WEAPON)
		return 0;
	// Guns and rockets need no valid lock, only a lock state other than WEAPON_LOCK_NO_WEAPON.
	if (is_gun(weapon) || is_rocket(weapon))
		return lock_type != WEAPON_LOCK_NO_WEAPON;
	if (weapon == WEAPON_IGLA_V || weapon == WEAPON_ATAKA)
		return lock_type == WEAPON_LOCK_NO_BORESIGHT || lock_type == WEAPON_LOCK_MIN_RANGE || lock_type == WEAPON_LOCK_VALID;
	// the rest, the Vikhr among them, fire whatever the lock
	return 1;
}

void update_drask_weapon_firing(void)
{
	entity *gunship = get_gunship_entity();
	if (!gunship)
		return;
	const int weapon = get_local_entity_int_value(gunship, INT_TYPE_SELECTED_WEAPON);

	// The tone is settled before the launch checks below can return, so it also stops when the
	// pilot changes to a weapon that may not fire.
	if (weapon == WEAPON_IGLA_V && weapon_lock_type == WEAPON_LOCK_VALID)
		resume_local_entity_sound_type(gunship, ENTITY_SUB_TYPE_EFFECT_SOUND_LOCK_ON_TONE);
	else
		pause_local_entity_sound_type(gunship, ENTITY_SUB_TYPE_EFFECT_SOUND_LOCK_ON_TONE, sound_fade_time);

	if (!check_weapon_sub_type(weapon) || !check_drask_launch_allowed(weapon, weapon_lock_type))
	{
		// A refused launch drops the rest of a salvo too, so the salvo does not start again by
		// itself once the lock allows it.
		clear_fire_requests();
		return;
	}
	const int rounds = get_weapon_rounds_available(gunship, weapon);
	if (is_rocket(weapon))
	{
		// However many requests are pending, they add one salvo. With a salvo size of 5 the
		// updates get 2, 2 and 1 rockets: 5 leaves 3 remaining, 3 leaves 1, and 1 leaves 0.
		int to_go = salvo_rounds_remaining + (pending_fire_requests > 0 ? rocket_salvo_size : 0);
		// an "all" salvo ends with the pods: nothing is launched from empty ones
		if (rounds <= 0)
			to_go = 0;
		pending_fire_requests = to_go < 2 ? to_go : 2;
		salvo_rounds_remaining = to_go - pending_fire_requests;
	}
	else
		salvo_rounds_remaining = 0;

	if (fire_held || pending_fire_requests > 0)
	{
		// A weapon with a rate of fire is launched on each update while fire is held. The others
		// launch by request, so holding fire without a new request gives zero launches.
		if (weapon_database[weapon].rate_of_fire != 0.0f)
		{
			launch_weapon(gunship, weapon);
			if (weapon == WEAPON_GSH23_23MM_ROUND)
				launch_weapon(gunship, weapon);
		}
		else
		{
			// Two limits apply in turn: 3 requests with 1 round left become 2, then 1.
			int launches = pending_fire_requests < 2 ? pending_fire_requests : 2;
			if (launches > rounds)
				launches = rounds;
			for (int i = 0; i < launches; i++)
				launch_weapon(gunship, weapon);
		}
	}
	// Requests live for one update, so a third single request made within the same update is lost.
	// Only the salvo count carries over.
	pending_fire_requests = 0;
}

void react_to_drask_threat(entity *threat)
{
	entity *gunship = get_gunship_entity();
	// Damage to the TWD silences the reaction to all threats; damage to the RWS, tested per case
	// below, silences only the radar ones.
	if (!gunship || !threat || damaged(DRASK_DAMAGE_TWD))
		return;
	const int rws_damaged = damaged(DRASK_DAMAGE_RWS);
	// a threat type outside the table is no threat
	const int type = get_entity_threat_type(threat);
	switch (type)
	{
		case THREAT_TYPE_RADAR_MISSILE:
			if (rws_damaged)
				break;
			sound_missile_tone(gunship);
			play_cpg_missile_call(gunship, type);
			break;
		case THREAT_TYPE_INFRARED_MISSILE:
			sound_missile_tone(gunship);
			play_cpg_missile_call(gunship, type);
			break;
		case THREAT_TYPE_RADAR_1:
		case THREAT_TYPE_RADAR_2:
		case THREAT_TYPE_RADAR_3:
		case THREAT_TYPE_RADAR_4:
			if (rws_damaged)
				break;
			sound_radar_lock_tone(gunship);
			play_cpg_radar_lock_call(gunship, threat, type);
			break;
		default: break;
	}
}

void update_drask_threat_tones(void)
{
	entity *gunship = get_gunship_entity();
	if (!gunship)
		return;
	int radar_threat, infrared_threat;
	survey_gunship_threats(gunship, &radar_threat, &infrared_threat);
	// A damaged RWS counts as no radar threat, so a radar jammer in the co-pilot's hands is
	// switched off, not left as it was. The infrared jammer does not depend on the RWS.
	set_drask_auto_radar_jammer(radar_threat && !damaged(DRASK_DAMAGE_RWS));
	set_drask_auto_ir_jammer(infrared_threat);
	count_down_warning_tone(&drask_missile_tone_timer, gunship, ENTITY_SUB_TYPE_EFFECT_SOUND_INCOMING_MISSILE_WARNING);
	count_down_warning_tone(&drask_radar_lock_tone_timer, gunship, ENTITY_SUB_TYPE_EFFECT_SOUND_RADAR_LOCKED);
}

void toggle_drask_radar_jammer(void)
{
	entity *gunship = get_gunship_entity();
	if (gunship)
		set_jammer_under(INT_TYPE_RADAR_JAMMER_ON, DRASK_DAMAGE_RADAR_JAMMER, 0, !get_local_entity_int_value(gunship, INT_TYPE_RADAR_JAMMER_ON));
}

void toggle_drask_ir_jammer(void)
{
	entity *gunship = get_gunship_entity();
	if (gunship)
		set_jammer_under(INT_TYPE_INFRA_RED_JAMMER_ON, DRASK_DAMAGE_IR_JAMMER, 0, !get_local_entity_int_value(gunship, INT_TYPE_INFRA_RED_JAMMER_ON));
}

void set_drask_auto_radar_jammer(int on)
{
	set_jammer_under(INT_TYPE_RADAR_JAMMER_ON, DRASK_DAMAGE_RADAR_JAMMER, 1, on);
}

void set_drask_auto_ir_jammer(int on)
{
	set_jammer_under(INT_TYPE_INFRA_RED_JAMMER_ON, DRASK_DAMAGE_IR_JAMMER, 1, on);
}

void set_drask_radar_jammer(int on)
{
	set_jammer_under(INT_TYPE_RADAR_JAMMER_ON, DRASK_DAMAGE_RADAR_JAMMER, 0, on);
}

void set_drask_ir_jammer(int on)
{
	set_jammer_under(INT_TYPE_INFRA_RED_JAMMER_ON, DRASK_DAMAGE_IR_JAMMER, 0, on);
}

float get_drask_ataka_time_to_impact(void)
{
	entity *gunship = get_gunship_entity();
	if (!gunship)
		return 0.0f;
	// The first Ataka in list order that has a target and is moving decides the result, even if a
	// later one is nearer its target. The time is straight range over present speed: 2000 metres
	// at 400 metres a second gives 5.
	for (entity *en = get_local_entity_first_child(gunship, LIST_TYPE_LAUNCHED_WEAPON); en; en = get_local_entity_child_succ(en, LIST_TYPE_LAUNCHED_WEAPON))
	{
		if (get_local_entity_int_value(en, INT_TYPE_ENTITY_SUB_TYPE) != WEAPON_ATAKA)
			continue;
		entity *target = get_local_entity_parent(en, LIST_TYPE_TARGET);
		const float velocity = get_local_entity_float_value(en, FLOAT_TYPE_VELOCITY);
		if (!target || velocity <= 0.0f)
			continue;
		vec3d a, b;
		get_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &a);
		get_local_entity_vec3d(target, VEC3D_TYPE_POSITION, &b);
		return get_3d_range(&a, &b) / velocity;
	}
	return 0.0f;
}
