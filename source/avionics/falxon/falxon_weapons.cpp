/*
 * Handles the Falxon's threat warnings, its jammers and the firing of its weapons. A new threat
 * brings up the ASE page, starts a tone with a timer and a spoken call; the threat update counts
 * the timers down and works the jammers when the CPG has charge of countermeasures. The firing
 * update turns trigger state and fire requests into launches, after checking the lock and the
 * rounds left. Rocket salvoes are spread over several updates through salvo_rounds_remaining, so
 * that count must be cleared whenever firing is refused.
 */
#include "source/avionics/falxon/falxon_weapons.h"

#include <cmath>

#include "engine/system/timing.h"
#include "source/avionics/avionics.h"
#include "source/avionics/avionics_damage.h"
#include "source/avionics/drask/drask_weapons.h"
#include "source/avionics/falxon/falxon_damage.h"
#include "source/avionics/falxon/falxon_mfd.h"
#include "source/avionics/weapons.h"
#include "source/entity/mobile/aircraft/helicop/helicop.h"
#include "source/entity/mobile/weapon/weapon.h"
#include "source/entity/special/effect/effect.h"
#include "source/entity/special/effect/soundeff/soundeff.h"
#include "source/entity/special/effect/soundeff/speech.h"
#include "source/entity/system/entity.h"
#include "source/global_options.h"

// Both timers are restarted by a new warning and passed to count_down_warning_tone on each threat
// update, together with the tone they belong to.
float missile_warning_timer;
float radar_lock_warning_timer;
// Angles in radians of the two circular motions that add up to seeker_position.
float seeker_phase_a;
float seeker_phase_b;
vec2d seeker_position;

namespace
{
constexpr float sound_fade_time = 0.5f;

void warn_missile(entity *gunship, int threat_type)
{
	show_falxon_mfd_ase_page();
	// Set to the full time again for each new missile, so the warning runs from the latest one.
	missile_warning_timer = falxon_threat_warning_time;
	resume_local_entity_sound_type(gunship, ENTITY_SUB_TYPE_EFFECT_SOUND_INCOMING_MISSILE_WARNING);
	play_cpg_missile_call(gunship, threat_type);
}

void warn_radar_lock(entity *gunship, entity *threat, int threat_type)
{
	show_falxon_mfd_ase_page();
	radar_lock_warning_timer = falxon_threat_warning_time;
	resume_local_entity_sound_type(gunship, ENTITY_SUB_TYPE_EFFECT_SOUND_RADAR_LOCKED);
	play_cpg_radar_lock_call(gunship, threat, threat_type);
}

int is_hellfire(int weapon)
{
	return weapon == WEAPON_AGM114L_LONGBOW_HELLFIRE || weapon == WEAPON_AGM114K_HELLFIRE_II;
}

int is_rocket(int weapon)
{
	return weapon == WEAPON_HYDRA70_M255 || weapon == WEAPON_HYDRA70_M261;
}

// Both counts go together: a salvo remainder left behind would start firing by itself once the
// lock allowed it again.
void clear_fire_requests(void)
{
	salvo_rounds_remaining = 0;
	pending_fire_requests = 0;
}

// Whether the lock lets the weapon fire.
int check_falxon_lock_rule(entity *gunship, int weapon)
{
	const int loal = get_local_entity_int_value(gunship, INT_TYPE_LOCK_ON_AFTER_LAUNCH);
	// The gun, the rockets and a Hellfire set to lock on after launch need no target lock, so any
	// state but WEAPON_LOCK_NO_WEAPON will do.
	if (weapon == WEAPON_M230_30MM_ROUND || is_rocket(weapon) || (is_hellfire(weapon) && loal))
		return weapon_lock_type != WEAPON_LOCK_NO_WEAPON;
	// Only Stingers and Hellfires that must lock before launch get this far. Being off boresight
	// or inside minimum range does not stop them; the remaining lock states do.
	if (weapon == WEAPON_AIM92_STINGER || is_hellfire(weapon))
		return weapon_lock_type == WEAPON_LOCK_NO_BORESIGHT || weapon_lock_type == WEAPON_LOCK_MIN_RANGE || weapon_lock_type == WEAPON_LOCK_VALID;
	return 1;
}
}

void notify_gunship_new_threat(entity *threat)
{
	// by the gunship whose avionics were started; a type without avionics does nothing
	if (!avionics_initialised || !threat)
		return;
	switch (avionics_gunship_type)
	{
		case GUNSHIP_TYPE_FALXON: warn_falxon_new_threat(threat); break;
		case GUNSHIP_TYPE_DRASK: react_to_drask_threat(threat); break;
		default: break;
	}
}

void warn_falxon_new_threat(entity *threat)
{
	entity *gunship = get_gunship_entity();
	if (!gunship)
		return;
	// A failed radar warning receiver silences radar missiles and radar locks, but infrared
	// missiles are still announced.
	const int radar_warning_failed = (falxon_avionics_damage & FALXON_DAMAGE_RADAR_WARNING) != 0;
	const int type = get_entity_threat_type(threat);
	switch (type)
	{
		case THREAT_TYPE_RADAR_MISSILE:
			if (!radar_warning_failed)
				warn_missile(gunship, type);
			break;
		case THREAT_TYPE_INFRARED_MISSILE: warn_missile(gunship, type); break;
		case THREAT_TYPE_RADAR_1:
		case THREAT_TYPE_RADAR_2:
		case THREAT_TYPE_RADAR_3:
		case THREAT_TYPE_RADAR_4:
			if (!radar_warning_failed)
				warn_radar_lock(gunship, threat, type);
			break;
		default: break;
	}
}

void initialise_falxon_threat_warning(void)
{
	missile_warning_timer = 0.0f;
	radar_lock_warning_timer = 0.0f;
}

void deinitialise_falxon_threat_warning(void)
{
	// The tones are faded out only if there is still a gunship to carry them.
	if (entity *gunship = get_gunship_entity())
	{
		pause_local_entity_sound_type(gunship, ENTITY_SUB_TYPE_EFFECT_SOUND_INCOMING_MISSILE_WARNING, sound_fade_time);
		pause_local_entity_sound_type(gunship, ENTITY_SUB_TYPE_EFFECT_SOUND_RADAR_LOCKED, sound_fade_time);
	}
}

void update_falxon_threat_warning(void)
{
	entity *gunship = get_gunship_entity();
	if (!gunship)
		return;
	int radar_jammer, ir_jammer;
	survey_gunship_threats(gunship, &radar_jammer, &ir_jammer);
	// With the receiver failed, the radar jammer gets no reason to run, so the automatic control
	// below switches it off. The infrared jammer is unaffected.
	if (falxon_avionics_damage & FALXON_DAMAGE_RADAR_WARNING)
		radar_jammer = 0;
	set_falxon_radar_jammer_automatic(radar_jammer);
	set_falxon_ir_jammer_automatic(ir_jammer);
	count_down_warning_tone(&missile_warning_timer, gunship, ENTITY_SUB_TYPE_EFFECT_SOUND_INCOMING_MISSILE_WARNING);
	count_down_warning_tone(&radar_lock_warning_timer, gunship, ENTITY_SUB_TYPE_EFFECT_SOUND_RADAR_LOCKED);
}

void toggle_falxon_radar_jammer(void)
{
	entity *gunship = get_gunship_entity();
	// The manual switches work only while the CPG is not in charge of countermeasures, and the
	// automatic setters only while he is, so the two never work against each other.
	if (!gunship || (falxon_avionics_damage & FALXON_DAMAGE_RADAR_JAMMER) || check_cpg_countermeasures_on())
		return;
	set_gunship_jammer(INT_TYPE_RADAR_JAMMER_ON, !get_local_entity_int_value(gunship, INT_TYPE_RADAR_JAMMER_ON));
}

void toggle_falxon_ir_jammer(void)
{
	entity *gunship = get_gunship_entity();
	if (!gunship || (falxon_avionics_damage & FALXON_DAMAGE_IR_JAMMER) || check_cpg_countermeasures_on())
		return;
	set_gunship_jammer(INT_TYPE_INFRA_RED_JAMMER_ON, !get_local_entity_int_value(gunship, INT_TYPE_INFRA_RED_JAMMER_ON));
}

void set_falxon_radar_jammer_automatic(int state)
{
	if ((falxon_avionics_damage & FALXON_DAMAGE_RADAR_JAMMER) || !check_cpg_countermeasures_on())
		return;
	set_gunship_jammer(INT_TYPE_RADAR_JAMMER_ON, state ? 1 : 0);
}

void set_falxon_ir_jammer_automatic(int state)
{
	if ((falxon_avionics_damage & FALXON_DAMAGE_IR_JAMMER) || !check_cpg_countermeasures_on())
		return;
	set_gunship_jammer(INT_TYPE_INFRA_RED_JAMMER_ON, state ? 1 : 0);
}

void initialise_falxon_weapon_firing(void)
{
	seeker_phase_a = 0.0f;
	seeker_phase_b = 0.0f;
	seeker_position = {0.0f, 0.0f};
}

// The tone and the seeker motion come before the firing checks and their early returns, so they
// carry on when nothing can be fired.
void update_falxon_weapon_firing(void)
{
	entity *gunship = get_gunship_entity();
	if (!gunship)
		return;
	const int weapon = get_local_entity_int_value(gunship, INT_TYPE_SELECTED_WEAPON);

	if (weapon == WEAPON_AIM92_STINGER && weapon_lock_type == WEAPON_LOCK_VALID)
		resume_local_entity_sound_type(gunship, ENTITY_SUB_TYPE_EFFECT_SOUND_LOCK_ON_TONE);
	else
		pause_local_entity_sound_type(gunship, ENTITY_SUB_TYPE_EFFECT_SOUND_LOCK_ON_TONE, sound_fade_time);

	// Two circles of radius 0.125 and 0.25 are added, so the seeker stays between 0.125 and 0.375
	// from the centre. One turns once in 3 seconds and the other once in 2 the opposite way, so
	// the pattern repeats every 6 seconds.
	seeker_position.x = 0.125f * std::sin(seeker_phase_a) + 0.25f * std::sin(seeker_phase_b);
	seeker_position.y = 0.125f * std::cos(seeker_phase_a) + 0.25f * std::cos(seeker_phase_b);
	seeker_phase_b += 2.0943951f * delta_time;
	seeker_phase_a -= 3.1415927f * delta_time;

	if (!check_falxon_lock_rule(gunship, weapon))
	{
		// Requests made without a usable lock are dropped rather than kept, so nothing is launched
		// later when the lock returns.
		clear_fire_requests();
		return;
	}
	// Also keeps an invalid number from indexing weapon_database further down.
	if (weapon == WEAPON_NO_WEAPON || !check_weapon_sub_type(weapon))
	{
		clear_fire_requests();
		return;
	}
	const int rounds = get_weapon_rounds_available(gunship, weapon);
	if (is_rocket(weapon))
	{
		// However many requests are waiting, they add one salvo. A salvo size of 4 becomes two
		// requests in this update and two in the next. Changing to a weapon other than rockets
		// drops what remains.
		if (pending_fire_requests > 0)
			salvo_rounds_remaining += rocket_salvo_size;
		if (salvo_rounds_remaining > 0)
		{
			// an "all" salvo ends with the pods: nothing is launched from empty ones
			if (rounds <= 0)
			{
				clear_fire_requests();
				return;
			}
			pending_fire_requests = salvo_rounds_remaining < 2 ? salvo_rounds_remaining : 2;
			salvo_rounds_remaining -= pending_fire_requests;
			if (salvo_rounds_remaining < 0)
				salvo_rounds_remaining = 0;
		}
	}
	else
		salvo_rounds_remaining = 0;

	if (!fire_held && !pending_fire_requests)
	{
		pending_fire_requests = 0;
		return;
	}
	// A zero rate marks weapons launched one per request, at most two per update and no more than
	// the rounds left; holding the trigger alone launches none. Other weapons get one launch call
	// per update while the trigger is held or a request waits.
	if (weapon_database[weapon].rate_of_fire == 0.0f)
	{
		int launches = pending_fire_requests >= 2 ? 2 : pending_fire_requests;
		if (launches > rounds)
			launches = rounds;
		for (int i = 0; i < launches; i++)
			launch_weapon(gunship, weapon);
	}
	else
		launch_weapon(gunship, weapon);
	// Requests are used up here, including those beyond the two launched, so none carries over to
	// the next update.
	pending_fire_requests = 0;
}

void get_falxon_seeker_position(float *x, float *y)
{
	*x = seeker_position.x;
	*y = seeker_position.y;
}

// Takes the first launched Hellfire that has a target and divides its straight-line range by its
// present velocity: 3000 at 300 gives 10. Missiles without a target are passed over, and 0 is
// returned when none qualifies.
float get_falxon_missile_time_of_flight(void)
{
	entity *gunship = get_gunship_entity();
	if (!gunship)
		return 0.0f;
	for (entity *en = get_local_entity_first_child(gunship, LIST_TYPE_LAUNCHED_WEAPON); en; en = get_local_entity_child_succ(en, LIST_TYPE_LAUNCHED_WEAPON))
	{
		if (!is_hellfire(get_local_entity_int_value(en, INT_TYPE_ENTITY_SUB_TYPE)))
			continue;
		entity *target = get_local_entity_parent(en, LIST_TYPE_TARGET);
		if (!target)
			continue;
		const float velocity = get_local_entity_float_value(en, FLOAT_TYPE_VELOCITY);
		// A missile that is not moving gives 0 instead of a division by zero.
		if (velocity <= 0.0f)
			return 0.0f;
		vec3d a, b;
		get_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &a);
		get_local_entity_vec3d(target, VEC3D_TYPE_POSITION, &b);
		return get_3d_range(&a, &b) / velocity;
	}
	return 0.0f;
}
