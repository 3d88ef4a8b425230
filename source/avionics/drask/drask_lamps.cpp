/*
 * Works out, once per update, which cockpit lamps are lit and keeps them as bits in one shared
 * record. The update entry point runs a fixed series of steps, each writing its own range of lamps
 * through the bounds-checked setter, so the steps do not overwrite one another. Two file-level
 * timers drive the threat and weapon flashing, while the master warning is a latch: an overheating
 * engine or an outside call starts it, and it flashes until acknowledged. The sector and
 * approach-bar functions turn a bearing or a time into lamp numbers or counts and touch no state.
 * Initialise before the first update, and deinitialise to silence the alarm.
 */
#include "source/avionics/drask/drask_lamps.h"
#include "source/avionics/hud_state.h"

#include <cmath>
#include <cstring>

#include "engine/maths/maths.h"
#include "engine/system/timing.h"
#include "source/avionics/avionics_damage.h"
#include "source/avionics/drask/drask_damage.h"
#include "source/avionics/weapons.h"
#include "source/dynamics/dynamics.h"
#include "source/entity/mobile/aircraft/helicop/helicop.h"
#include "source/entity/mobile/weapon/weapon.h"
#include "source/entity/special/effect/effect.h"
#include "source/entity/special/effect/soundeff/soundeff.h"
#include "source/entity/special/effect/soundeff/speech.h"
#include "source/entity/system/entity.h"
#include "source/global_options.h"

drask_lamp_record drask_lamp_state;

namespace
{
constexpr float pi = 3.1415927f;
constexpr float degrees = pi / 180.0f;
constexpr float master_warning_flash_time = 0.5f;
constexpr float alarm_time = 3.0f;
constexpr float threat_flash_time = 0.333f;
constexpr float weapon_flash_time = 0.75f;
constexpr float sound_fade_time = 0.5f;
// A share of each engine's own maximum: with a maximum of 1000 the warning comes above 800.
constexpr float engine_warning_fraction = 0.8f;
constexpr int engine_over_temperature_speech = 32;
// Start value for the search for the nearest impact; a missile must beat it to become the urgent
// one.
constexpr float no_missile_time = 1000000.0f;

// The sectors' outer edges, in degrees off the nose on either side.
const float sector_edges[4] = {34.0f, 56.25f, 78.75f, 101.25f};

// Latched: stays set after the engines cool, until the warning is acknowledged or the lamps are
// initialised.
int master_warning_active;
float master_warning_flash_timer;
// Seconds of alarm sound left. The lamp goes on flashing after this runs out.
float alarm_timer;
int engine_condition;
int previous_engine_condition;
float threat_flash_timer;
int threat_flash_state;
float weapon_flash_timer;
int weapon_flash_state;

// The damage lamps 3.1 to 4.6, in order.
const std::uint32_t damage_lamp_bits[] = {DRASK_DAMAGE_RADAR, DRASK_DAMAGE_FLIR, DRASK_DAMAGE_LLLTV, DRASK_DAMAGE_LASER, DRASK_DAMAGE_RADAR_JAMMER,
	DRASK_DAMAGE_IR_JAMMER, DRASK_DAMAGE_NAVIGATION_COMPUTER, DRASK_DAMAGE_COMMS, DRASK_DAMAGE_RWS, DRASK_DAMAGE_HUD, DRASK_DAMAGE_HMS, DRASK_DAMAGE_TV,
	DRASK_DAMAGE_TWD, DRASK_DAMAGE_NVG};

// A station's lamps: which package it asks for, lit while loaded (or available) and while
// damaged; whether the selected weapon's station flashes.
struct station_lamps
{
	// Handed with weapon_type to the package query. Stations 4 and 5 have two rows each, one per
	// kind of round.
	int station;
	int weapon_type;   // 0 any weapon
	int loaded_lamp;
	int damaged_lamp;
	int flashes;
};

// Together the rows use each lamp from 0.1 to 2.0 once, the same range that update_weapon_lamps
// clears. A lamp added outside it would not be put out again.
const station_lamps weapon_station_lamps[] = {
	{2, 0, drask_lamp(0, 1), drask_lamp(0, 7), 1},
	{0, 0, drask_lamp(0, 2), drask_lamp(1, 0), 1},
	{1, 0, drask_lamp(0, 3), drask_lamp(1, 1), 1},
	{3, 0, drask_lamp(0, 4), drask_lamp(1, 2), 1},
	{4, WEAPON_2A42_30MM_AP_ROUND, drask_lamp(0, 5), drask_lamp(1, 3), 1},
	{4, WEAPON_2A42_30MM_HE_ROUND, drask_lamp(0, 6), drask_lamp(1, 4), 1},
	{5, WEAPON_CHAFF, drask_lamp(1, 5), drask_lamp(1, 7), 0},
	{5, WEAPON_FLARE, drask_lamp(1, 6), drask_lamp(2, 0), 0},
};

int damaged(std::uint32_t bits)
{
	return (drask_avionics_damage & bits) != 0;
}

// Both ends are included. Lamp numbers run on across bytes, so 5.3 to 10.7 is simply 43 to 87.
void clear_lamps(int first, int last)
{
	for (int lamp = first; lamp <= last; lamp++)
		set_drask_lamp(lamp, 0);
}

int engine_hot(const dynamics_variable &temperature)
{
	return temperature.value > engine_warning_fraction * temperature.max;
}

void update_master_warning(entity *gunship)
{
	const dynamics_record *d = current_flight_dynamics;
	engine_condition = d && (engine_hot(d->left_engine_temperature) || engine_hot(d->right_engine_temperature));
	// Acts on the change from cool to hot, not on the heat itself. Otherwise each update with a
	// hot engine would restart the warning and undo an acknowledgement; as it is, the engine must
	// cool and overheat again.
	if (engine_condition && !previous_engine_condition)
	{
		if (gunship)
			play_client_server_warning_message(gunship, engine_over_temperature_speech);
		start_drask_master_warning();
	}
	previous_engine_condition = engine_condition;
	if (!master_warning_active)
		return;
	master_warning_flash_timer -= delta_time;
	if (master_warning_flash_timer <= 0.0f)
	{
		// The lamp bit itself holds the flash phase, so nothing else may write 0.0 while the
		// warning is active.
		set_drask_lamp(DRASK_LAMP_MASTER_WARNING, !get_drask_lamp(DRASK_LAMP_MASTER_WARNING));
		master_warning_flash_timer = master_warning_flash_time;
	}
	alarm_timer -= delta_time;
	if (alarm_timer <= 0.0f)
	{
		// Held at zero, so the pause below is asked for again in each update until the warning is
		// acknowledged.
		alarm_timer = 0.0f;
		if (gunship)
			pause_local_entity_sound_type(gunship, ENTITY_SUB_TYPE_EFFECT_SOUND_MCA, sound_fade_time);
	}
}

// Type 1 gives lamp 5.3 and type 5 gives 5.7. Call it with a type the threat switch has accepted;
// THREAT_TYPE_NONE has no lamp of its own.
int get_threat_type_lamp(int type)
{
	return type == THREAT_TYPE_RADAR_4 ? DRASK_LAMP_THREAT_TYPE_6 : DRASK_LAMP_FIRST_THREAT_TYPE + type - 1;
}

void update_threat_warning(entity *gunship)
{
	// The display is rebuilt from nothing each time, which also leaves it dark when the threat
	// display itself has failed.
	clear_lamps(drask_lamp(5, 3), drask_lamp(10, 7));
	if (damaged(DRASK_DAMAGE_TWD))
		return;
	// A failed RWS hides radars and radar missiles, but infrared missiles are still shown.
	const int rws_damaged = damaged(DRASK_DAMAGE_RWS);
	vec3d position;
	get_local_entity_vec3d(gunship, VEC3D_TYPE_POSITION, &position);
	const float heading = get_local_entity_float_value(gunship, FLOAT_TYPE_HEADING);

	int urgent_type = THREAT_TYPE_NONE;
	float urgent_time = no_missile_time, urgent_bearing = 0.0f;
	vec3d urgent_position = {};
	// The children on this list are the entities that have the gunship as their target.
	for (entity *en = get_local_entity_first_child(gunship, LIST_TYPE_TARGET); en; en = get_local_entity_child_succ(en, LIST_TYPE_TARGET))
	{
		// a threat type outside the table poses no threat
		const int type = get_entity_threat_type(en);
		int threat;
		switch (type)
		{
			case THREAT_TYPE_RADAR_MISSILE: threat = !rws_damaged; break;
			case THREAT_TYPE_INFRARED_MISSILE: threat = 1; break;
			case THREAT_TYPE_RADAR_1:
			case THREAT_TYPE_RADAR_2:
			case THREAT_TYPE_RADAR_3:
			case THREAT_TYPE_RADAR_4: threat = !rws_damaged && get_local_entity_int_value(en, INT_TYPE_RADAR_ON); break;
			default: threat = 0; break;
		}
		if (!threat)
			continue;
		set_drask_lamp(get_threat_type_lamp(type), 1);
		vec3d threat_position;
		get_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &threat_position);
		// atan2 takes x before z, so the angle runs clockwise from +z, as the heading does. With a
		// heading of 90 degrees, a threat straight along +x has bearing 0. The difference can pass
		// the half circle, hence the wrap.
		const float bearing = wrap_hud_angle(std::atan2(threat_position.x - position.x, threat_position.z - position.z) - heading);
		if (type != THREAT_TYPE_RADAR_MISSILE && type != THREAT_TYPE_INFRARED_MISSILE)
		{
			set_drask_lamp(get_drask_threat_sector_lamp(bearing), 1);
			continue;
		}
		const float range = get_3d_range(&threat_position, &position);
		const float velocity = get_local_entity_float_value(en, FLOAT_TYPE_VELOCITY);
		// Uses the missile's own speed and ignores the gunship's motion: range 600 at velocity 300
		// gives 2 seconds. The floor of 1 keeps a missile at rest from dividing by zero.
		const float time = range / (velocity > 1.0f ? velocity : 1.0f);
		if (time < 1.0f)
		{
			// in its last second a missile counts while it still closes
			if (range <= 1.0f)
				continue;
			matrix3x3 attitude;
			get_local_entity_attitude_matrix(en, attitude);
			const vec3d to_gunship = {(position.x - threat_position.x) / range, (position.y - threat_position.y) / range,
				(position.z - threat_position.z) / range};
			// The dot product of the missile's forward axis and the direction to the gunship. It
			// is negative once the missile has flown past, for example -1 when the gunship is
			// straight behind it. The range test above also keeps the division from a tiny range.
			if (attitude[2][0] * to_gunship.x + attitude[2][1] * to_gunship.y + attitude[2][2] * to_gunship.z < 0.0f)
				continue;
		}
		set_drask_lamp(get_drask_threat_sector_lamp(bearing), 1);
		set_drask_lamp(get_drask_missile_sector_lamp(bearing), 1);
		// Strictly less, so of two missiles with equal times the first in the list stays the
		// urgent one.
		if (time < urgent_time)
		{
			urgent_type = type;
			urgent_time = time;
			urgent_bearing = bearing;
			urgent_position = threat_position;
		}
	}
	if (urgent_type == THREAT_TYPE_NONE)
		return;
	threat_flash_timer -= delta_time;
	if (threat_flash_timer <= 0.0f)
	{
		threat_flash_timer = threat_flash_time;
		threat_flash_state = !threat_flash_state;
	}
	// Comes after the loop because it replaces the steady light set there. Another missile in the
	// same sector or of the same type flashes along with the urgent one.
	set_drask_lamp(get_drask_missile_sector_lamp(urgent_bearing), threat_flash_state);
	set_drask_lamp(get_threat_type_lamp(urgent_type), threat_flash_state);
	const int segments = get_drask_approach_segments(urgent_time);
	for (int i = 0; i < segments; i++)
		set_drask_lamp(DRASK_LAMP_FIRST_APPROACH_SEGMENT + i, 1);
	set_drask_lamp(DRASK_LAMP_MISSILE_WARNING_1, 1);
	set_drask_lamp(DRASK_LAMP_MISSILE_WARNING_2, 1);
	// above and below are heights, as the cockpit shows them
	set_drask_lamp(urgent_position.y >= position.y ? DRASK_LAMP_MISSILE_ABOVE : DRASK_LAMP_MISSILE_BELOW, 1);
}

void update_status_lamps(entity *gunship)
{
	const dynamics_record *d = current_flight_dynamics;
	// Without a dynamics record both words are zero, so the lamps that depend on them go out.
	const int damage = d ? d->damage : 0;
	const int flags = d ? d->flags : 0;
	const int auto_pilot = get_local_entity_int_value(gunship, INT_TYPE_AUTO_PILOT);
	set_drask_lamp(DRASK_LAMP_ENGINE_1_FIRE, (damage & DYNAMICS_DAMAGE_LEFT_ENGINE_FIRE) != 0);
	set_drask_lamp(DRASK_LAMP_ENGINE_2_FIRE, (damage & DYNAMICS_DAMAGE_RIGHT_ENGINE_FIRE) != 0);
	set_drask_lamp(DRASK_LAMP_OVER_TORQUE, !auto_pilot && (flags & (DYNAMICS_FLAG_LEFT_ENGINE_OVER_TORQUE | DYNAMICS_FLAG_RIGHT_ENGINE_OVER_TORQUE)));
	set_drask_lamp(DRASK_LAMP_RADAR, get_local_entity_int_value(gunship, INT_TYPE_RADAR_ON) != 0);
	set_drask_lamp(DRASK_LAMP_AUTO_PILOT, auto_pilot != 0);
	set_drask_lamp(DRASK_LAMP_HOVER_HOLD, (flags & DYNAMICS_FLAG_HOVER_HOLD) != 0);
	set_drask_lamp(DRASK_LAMP_RADAR_JAMMER, get_local_entity_int_value(gunship, INT_TYPE_RADAR_JAMMER_ON) != 0);
	set_drask_lamp(DRASK_LAMP_IR_JAMMER, get_local_entity_int_value(gunship, INT_TYPE_INFRA_RED_JAMMER_ON) != 0);
}

void update_damage_lamps(void)
{
	const dynamics_record *d = current_flight_dynamics;
	const int flags = d ? d->flags : 0;
	// The table's order is the lamp order: its 14 entries fill 3.1 to 4.6, and one more would run
	// into the extinguisher lamp at 4.7.
	for (int i = 0; i < (int)(sizeof(damage_lamp_bits) / sizeof(damage_lamp_bits[0])); i++)
		set_drask_lamp(DRASK_LAMP_FIRST_DAMAGE + i, damaged(damage_lamp_bits[i]));
	set_drask_lamp(DRASK_LAMP_FIRE_EXTINGUISHER_USED, fire_extinguisher_used != 0);
	set_drask_lamp(DRASK_LAMP_ENGINES_SHUT_DOWN, (flags & DYNAMICS_FLAG_ENGINES_SHUT_DOWN) != 0);
	set_drask_lamp(DRASK_LAMP_WHEEL_BRAKE, (flags & DYNAMICS_FLAG_WHEEL_BRAKE) != 0);
	set_drask_lamp(DRASK_LAMP_CPG_COUNTERMEASURES, check_cpg_countermeasures_on());
}

void update_weapon_lamps(entity *gunship)
{
	clear_lamps(drask_lamp(0, 1), drask_lamp(2, 0));
	weapon_flash_timer -= delta_time;
	if (weapon_flash_timer <= 0.0f)
	{
		// The state flips every 0.75 seconds, a full on and off cycle of 1.5, and it runs on
		// whether or not a lamp is using it.
		weapon_flash_timer = weapon_flash_time;
		weapon_flash_state = !weapon_flash_state;
	}
	const int selected = get_local_entity_int_value(gunship, INT_TYPE_SELECTED_WEAPON);
	for (const station_lamps &s : weapon_station_lamps)
	{
		int sub_type, rounds, package_damaged;
		if (!get_weapon_package_status(gunship, s.station, s.weapon_type, &sub_type, &rounds, &package_damaged))
			continue;
		// Damage wins over load, so a damaged package shows one lamp whatever its rounds. An
		// intact but empty one shows neither.
		if (package_damaged)
			set_drask_lamp(s.damaged_lamp, 1);
		else if (rounds > 0)
			set_drask_lamp(s.loaded_lamp, s.flashes && sub_type == selected ? weapon_flash_state : 1);
	}
}

void update_fixed_lamps(void)
{
	const dynamics_record *d = current_flight_dynamics;
	// With no dynamics record this is 0 and the good lamps light.
	const int low_oil = d && (d->damage & DYNAMICS_DAMAGE_LOW_OIL_PRESSURE);
	set_drask_lamp(DRASK_LAMP_OIL_PRESSURE_GOOD_1, !low_oil);
	set_drask_lamp(DRASK_LAMP_OIL_PRESSURE_GOOD_2, !low_oil);
	set_drask_lamp(DRASK_LAMP_OIL_PRESSURE_LOW_1, low_oil);
	set_drask_lamp(DRASK_LAMP_OIL_PRESSURE_LOW_2, low_oil);
	set_drask_lamp(DRASK_LAMP_ALWAYS_LIT_1, 1);
	set_drask_lamp(DRASK_LAMP_ALWAYS_LIT_2, 1);
	set_drask_lamp(drask_lamp(11, 7), 0);
	set_drask_lamp(drask_lamp(12, 0), 0);
}
}

int get_drask_lamp(int lamp)
{
	// Tested before the arithmetic below, since a negative number would give a negative index and
	// shift. Lamps outside the record read as dark.
	if (lamp < 0 || lamp >= (int)sizeof(drask_lamp_state.bytes) * 8)
		return 0;
	return (drask_lamp_state.bytes[lamp / 8] >> (lamp % 8)) & 1;
}

void set_drask_lamp(int lamp, int lit)
{
	if (lamp < 0 || lamp >= (int)sizeof(drask_lamp_state.bytes) * 8)
		return;
	const std::uint8_t bit = (std::uint8_t)(1u << (lamp % 8));
	if (lit)
		drask_lamp_state.bytes[lamp / 8] |= bit;
	else
		drask_lamp_state.bytes[lamp / 8] &= (std::uint8_t)~bit;
}

// The edges belong to the inner sector: 34 degrees is sector 0, while 60 degrees passes 56.25 and
// falls in sector 2.
int get_drask_bearing_sector(float bearing)
{
	const float b = std::fabs(bearing) / degrees;
	for (int sector = 0; sector < 4; sector++)
		if (b <= sector_edges[sector])
			return sector;
	return 4;
}

int get_drask_threat_sector_lamp(float bearing)
{
	const int sector = get_drask_bearing_sector(bearing);
	if (sector == 4)
		return bearing >= 0.0f ? DRASK_LAMP_THREAT_RIGHT_REAR : DRASK_LAMP_THREAT_LEFT_REAR;
	// Eight lamps run from far left to far right, with the nose between the fourth and fifth.
	// Sector 2 is therefore first + 6 on the right and first + 1 on the left. A bearing of exactly
	// 0 counts as right.
	return bearing >= 0.0f ? DRASK_LAMP_FIRST_THREAT_SECTOR + 4 + sector : DRASK_LAMP_FIRST_THREAT_SECTOR + 3 - sector;
}

int get_drask_missile_sector_lamp(float bearing)
{
	const int sector = get_drask_bearing_sector(bearing);
	if (sector == 4)
		return bearing >= 0.0f ? DRASK_LAMP_MISSILE_RIGHT_REAR : DRASK_LAMP_MISSILE_LEFT_REAR;
	return bearing >= 0.0f ? DRASK_LAMP_FIRST_MISSILE_SECTOR + 4 + sector : DRASK_LAMP_FIRST_MISSILE_SECTOR + 3 - sector;
}

int get_drask_approach_segments(float time_to_impact)
{
	// Written as a negated comparison so that a time that is not a number also gives an empty bar.
	if (!(time_to_impact < drask_approach_time))
		return 0;
	const int n = (int)(drask_approach_time - time_to_impact);
	// One segment more for each second nearer: 14.5 seconds gives 1, 5.2 gives 10 and 0.3 gives
	// 15. A time of 0 or less gives an empty bar.
	return n > drask_approach_segments - 1 ? 0 : n + 1;
}

void initialise_drask_lamps(void)
{
	master_warning_active = 0;
	master_warning_flash_timer = 0.0f;
	alarm_timer = 0.0f;
	engine_condition = 0;
	previous_engine_condition = 0;
	// Zero timers run out in the first update that uses them, turning the state to 1, so flashing
	// begins lit.
	threat_flash_timer = 0.0f;
	threat_flash_state = 0;
	weapon_flash_timer = 0.0f;
	weapon_flash_state = 0;
}

void deinitialise_drask_lamps(void)
{
	// The alarm may still be sounding when the avionics stop, and no later update would end it.
	if (entity *gunship = get_gunship_entity())
		pause_local_entity_sound_type(gunship, ENTITY_SUB_TYPE_EFFECT_SOUND_MCA, sound_fade_time);
}

void update_drask_lamps(void)
{
	entity *gunship = get_gunship_entity();
	if (!gunship)
		return;
	update_master_warning(gunship);
	update_threat_warning(gunship);
	update_status_lamps(gunship);
	update_damage_lamps();
	update_weapon_lamps(gunship);
	update_fixed_lamps();
}

// Calling it during a warning starts the half-second flash and the three-second alarm afresh.
void start_drask_master_warning(void)
{
	set_drask_lamp(DRASK_LAMP_MASTER_WARNING, 1);
	master_warning_active = 1;
	master_warning_flash_timer = master_warning_flash_time;
	alarm_timer = alarm_time;
	if (entity *gunship = get_gunship_entity())
		resume_local_entity_sound_type(gunship, ENTITY_SUB_TYPE_EFFECT_SOUND_MCA);
}

// Leaves previous_engine_condition alone, so an engine that is still hot does not set the warning
// off again.
void acknowledge_drask_master_warning(void)
{
	master_warning_active = 0;
	master_warning_flash_timer = 0.0f;
	alarm_timer = 0.0f;
	set_drask_lamp(DRASK_LAMP_MASTER_WARNING, 0);
	if (entity *gunship = get_gunship_entity())
		pause_local_entity_sound_type(gunship, ENTITY_SUB_TYPE_EFFECT_SOUND_MCA, sound_fade_time);
}
