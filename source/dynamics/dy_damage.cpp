// The dynamics options and the damage table: applying, repairing at a keysite, damage
// over time, and the fold between damage bits and the helicopter's hit points.

#include <cmath>

#include "engine/system/fatal.h"
#include "engine/system/timing.h"
#include "source/entity/special/effect/soundeff/speech.h"
#include "source/dynamics/dynamics.h"
#include "source/entity/mobile/aircraft/aircraft.h"
#include "source/entity/system/en_comms.h"
#include "source/entity/system/en_funcs.h"
#include "source/entity/system/en_main.h"
#include "source/global/avionics_access.h"

// Row n must describe damage bit 1 << n, because the loops below turn a row index into a bit and
// back. release_weights and warning_speech use the same row order, so a row added or moved here
// must be added or moved there too.
const dynamics_damage_type_data dynamics_damage_database[NUM_DYNAMICS_DAMAGE_TYPES] = {
	{"None", DYNAMICS_DAMAGE_NONE, 1.0f, 0.0f, 0.0f, 0, 0},
	{"Main rotor", DYNAMICS_DAMAGE_MAIN_ROTOR, 0.2f, 1.0f, 60.0f, 1, 0},
	{"Tail rotor", DYNAMICS_DAMAGE_TAIL_ROTOR, 0.3f, 0.7f, 50.0f, 1, 1},
	{"Left engine", DYNAMICS_DAMAGE_LEFT_ENGINE, 0.4f, 0.6f, 30.0f, 1, 1},
	{"Right engine", DYNAMICS_DAMAGE_RIGHT_ENGINE, 0.4f, 0.6f, 30.0f, 1, 1},
	{"Left engine fire", DYNAMICS_DAMAGE_LEFT_ENGINE_FIRE, 0.6f, 0.3f, 10.0f, 0, 1},
	{"Right engine fire", DYNAMICS_DAMAGE_RIGHT_ENGINE_FIRE, 0.6f, 0.3f, 10.0f, 0, 1},
	{"Low Hydraulics pressure", DYNAMICS_DAMAGE_LOW_HYDRAULICS, 0.7f, 0.3f, 20.0f, 0, 1},
	{"Stabiliser", DYNAMICS_DAMAGE_STABILISER, 0.75f, 0.3f, 20.0f, 0, 1},
	{"Fuel leak", DYNAMICS_DAMAGE_FUEL_LEAK, 0.6f, 0.1f, 10.0f, 0, 1},
	{"Low oil pressure", DYNAMICS_DAMAGE_LOW_OIL_PRESSURE, 0.8f, 0.1f, 10.0f, 0, 1},
	{"High oil pressure", DYNAMICS_DAMAGE_HIGH_OIL_PRESSURE, 0.9f, 0.1f, 10.0f, 0, 1},
	{"Avionics", DYNAMICS_DAMAGE_AVIONICS, 0.7f, 0.1f, 20.0f, 0, 1},
	{"Fire Extinguisher", DYNAMICS_DAMAGE_FIRE_EXTINGUISHER, 0.0f, 0.0f, 5.0f, 0, 1},
};

namespace
{
// The share of hit points each damage takes in set_entity_damage_from_dynamics. The shares are
// added up, so together they can pass 1.
const float release_weights[NUM_DYNAMICS_DAMAGE_TYPES] = {0.0f, 0.6f, 0.8f, 0.4f, 0.4f, 0.2f, 0.2f, 0.2f, 0.2f, 0.1f, 0.1f, 0.1f, 0.1f, 0.0f};

// Warning speech per row (-1 none).
const int warning_speech[NUM_DYNAMICS_DAMAGE_TYPES] = {-1, 34, -1, 20, 21, 18, 19, 23, -1, 33, 24, 25, -1, -1};

// Without a session entity every session setting reads as 0, so the player then counts as
// vulnerable.
int session_int(int int_type)
{
	return session_entity ? get_local_entity_int_value(session_entity, int_type) : 0;
}

// Hover hold and the auto pilot drop out on this damage.
void drop_flight_aids(void)
{
	// Unlike cancel_hover_hold, this switches the auto pilot off whether or not hover hold was on.
	current_flight_dynamics->flags &= ~DYNAMICS_FLAG_HOVER_HOLD;
	set_dynamics_auto_pilot(0);
}

// Sets or clears the damaged marks on the variables that one damage affects. Applying and
// repairing share this one list, so a repair undoes exactly the marks the damage made. Damages
// that reach the default have no marks and exist only as a bit in the record's mask.
void mark_damaged(int damage, int flag)
{
	dynamics_record *d = current_flight_dynamics;
	switch (damage)
	{
		case DYNAMICS_DAMAGE_MAIN_ROTOR:
			d->main_rotor_blade_pitch.damaged = d->main_rotor_roll.damaged = d->main_rotor_pitch.damaged = d->main_rotor_rpm.damaged = (std::int16_t)flag;
			break;
		case DYNAMICS_DAMAGE_TAIL_ROTOR:
			d->tail_rotor_blade_pitch.damaged = d->tail_rotor_rpm.damaged = d->main_rotor_torque.damaged = (std::int16_t)flag;
			break;
		case DYNAMICS_DAMAGE_LEFT_ENGINE:
			d->left_engine_rpm.damaged = d->left_engine_torque.damaged = (std::int16_t)flag;
			break;
		case DYNAMICS_DAMAGE_RIGHT_ENGINE:
			d->right_engine_rpm.damaged = d->right_engine_torque.damaged = (std::int16_t)flag;
			break;
		case DYNAMICS_DAMAGE_LOW_HYDRAULICS:
			// update_cyclic reads the horizontal mark and then shakes both axes.
			d->cyclic_horizontal.damaged = d->cyclic_vertical.damaged = (std::int16_t)flag;
			break;
		default:
			break;
	}
}

// Expects exactly one bit. A combined mask or zero matches no row and ends in the fatal error.
int get_damage_row(int damage)
{
	for (int row = 0; row < NUM_DYNAMICS_DAMAGE_TYPES; row++)
		if (damage == 1 << row)
			return row;
	report_fatal_error("DYNAMICS: unknown damage %d", damage);
}

// Holds a plain pointer that is null until a collision is recorded or the setter is called;
// passing null to the setter clears it.
entity *last_collision_entity;
}

entity *get_dynamics_last_collision_entity(void)
{
	return last_collision_entity;
}

void set_dynamics_last_collision_entity(entity *en)
{
	last_collision_entity = en;
}

void set_dynamics_option(int option, int flag)
{
	if (option < 0 || option >= NUM_DYNAMICS_OPTIONS_TYPES)
		report_fatal_error("DYNAMICS: unknown option");
	dynamics_record *d = current_flight_dynamics;
	// Clears the option's bit before setting it, and only the lowest bit of flag counts: 1 turns
	// the option on, 2 turns it off.
	d->options = (d->options & ~(1 << option)) | ((flag & 1) << option);
}

int get_dynamics_option(int option)
{
	if (option < 0 || option >= NUM_DYNAMICS_OPTIONS_TYPES)
		report_fatal_error("DYNAMICS: unknown option");
	return (current_flight_dynamics->options >> option) & 1;
}

// Returns the fraction of hit points left. An initial level of zero counts as undamaged, which
// also avoids dividing by zero.
float get_dynamics_damage_ratio(int damage_level, int initial_damage_level)
{
	return initial_damage_level != 0 ? (float)damage_level / (float)initial_damage_level : 1.0f;
}

// Adds damage bits to the current record and sets off what follows from each new one: marks, rotor
// state, warning speech and the loss of flight aids. With pick_one at most one of the given
// damages is applied, chosen at random. Without a record nothing happens.
void apply_dynamics_damage(int damage, int pick_one)
{
	dynamics_record *d = current_flight_dynamics;
	if (!d)
		return;
	if (damage & ~((1 << NUM_DYNAMICS_DAMAGE_TYPES) - 1))
		report_fatal_error("DYNAMICS: unknown damage %d", damage);
	// While invulnerable, only the fire extinguisher bit gets through.
	if (session_int(INT_TYPE_INVULNERABLE))
		damage &= DYNAMICS_DAMAGE_FIRE_EXTINGUISHER;
	if (pick_one)
	{
		int candidates[NUM_DYNAMICS_DAMAGE_TYPES + 1];
		int count = 0;
		// None is always a candidate, so a hit may do nothing and count is never zero in the
		// modulo below. With a single damage bit passed in there are two candidates, about an even
		// chance.
		candidates[count++] = DYNAMICS_DAMAGE_NONE;
		for (int row = 0; row < NUM_DYNAMICS_DAMAGE_TYPES; row++)
			if (damage & (1 << row))
				candidates[count++] = 1 << row;
		damage = candidates[get_random_value() % count];
	}
	get_avionics_access_functions().show_gunship_dynamics_damage(damage);
	entity *gunship = get_dynamics_gunship();
	for (int row = 0; row < NUM_DYNAMICS_DAMAGE_TYPES; row++)
	{
		const int bit = 1 << row;
		// A damage already present is skipped, so its warning is not spoken again and the rotor
		// state is not sent again, even when the cause repeats every frame.
		if (!(damage & bit) || (d->damage & bit))
			continue;
		mark_damaged(bit, 1);
		d->damage = (std::int16_t)(d->damage | bit);
		if (gunship && bit == DYNAMICS_DAMAGE_MAIN_ROTOR)
			set_client_server_entity_int_value(gunship, INT_TYPE_MAIN_ROTOR_DAMAGED, 1);
		if (gunship && bit == DYNAMICS_DAMAGE_TAIL_ROTOR)
			set_client_server_entity_int_value(gunship, INT_TYPE_TAIL_ROTOR_DAMAGED, 1);
		if (warning_speech[row] >= 0 && gunship)
			play_client_server_warning_message(gunship, warning_speech[row]);
		// These four leave hover hold and the auto pilot running; any other new damage drops both.
		if (bit != DYNAMICS_DAMAGE_FUEL_LEAK && bit != DYNAMICS_DAMAGE_AVIONICS && bit != DYNAMICS_DAMAGE_FIRE_EXTINGUISHER && bit != DYNAMICS_DAMAGE_NONE)
			drop_flight_aids();
	}
}

void repair_dynamics_damage(int damage)
{
	dynamics_record *d = current_flight_dynamics;
	if (damage & ~((1 << NUM_DYNAMICS_DAMAGE_TYPES) - 1))
		report_fatal_error("DYNAMICS: unknown damage %d", damage);
	entity *gunship = get_dynamics_gunship();
	for (int row = 0; row < NUM_DYNAMICS_DAMAGE_TYPES; row++)
	{
		const int bit = 1 << row;
		// Only damage that is present is repaired. The None bit is left in place because
		// update_dynamics_repair compares the whole mask with it to tell that nothing is damaged.
		if (!(damage & bit) || !(d->damage & bit) || bit == DYNAMICS_DAMAGE_NONE)
			continue;
		d->damage = (std::int16_t)(d->damage & ~bit);
		mark_damaged(bit, 0);
		if (bit == DYNAMICS_DAMAGE_AVIONICS && gunship)
		{
			entity *keysite = get_dynamics_landed_keysite();
			// At a keysite of sub-type 4 the avionics are only partly restored, though the damage
			// bit has been cleared all the same.
			if (keysite && get_local_entity_int_value(keysite, INT_TYPE_ENTITY_SUB_TYPE) == 4)
				get_avionics_access_functions().partially_repair_gunship_avionics(gunship);
			else
				get_avionics_access_functions().repair_gunship_avionics(gunship);
		}
		if (bit == DYNAMICS_DAMAGE_FIRE_EXTINGUISHER)
			get_avionics_access_functions().clear_fire_extinguisher_used();
	}
}

// Adds up the severities of all present damages, so several lesser ones can together count as
// severe.
int get_dynamics_damage_severe(void)
{
	const dynamics_record *d = current_flight_dynamics;
	float sum = 0.0f;
	for (int row = 0; row < NUM_DYNAMICS_DAMAGE_TYPES; row++)
		if (d->damage & (1 << row))
			sum += dynamics_damage_database[row].severity;
	return sum >= 1.0f;
}

// Repairs one damage at a time while landed at a keysite with the repair flag set. When the timer
// runs out, the current damage is repaired and the next one chosen in the same call. On the first
// call with no time left and no damage chosen, it goes straight to the choice.
void update_dynamics_repair(void)
{
	dynamics_record *d = current_flight_dynamics;
	if (!get_dynamics_landed_keysite() || !(d->flags & DYNAMICS_FLAG_REPAIRING) || d->damage == DYNAMICS_DAMAGE_NONE)
		return;
	d->repair_time = std::fmax(0.0f, d->repair_time - delta_time);
	if (d->repair_time > 0.0f)
		return;
	// The damage may have been repaired by another route while the timer ran, so its bit is tested
	// again.
	if (d->repair_damage != DYNAMICS_DAMAGE_NONE && (d->damage & d->repair_damage))
		repair_dynamics_damage(d->repair_damage);
	d->repair_damage = DYNAMICS_DAMAGE_NONE;
	// The lowest repairable row goes first, whatever its severity or repair time.
	for (int row = 0; row < NUM_DYNAMICS_DAMAGE_TYPES; row++)
		if ((d->damage & (1 << row)) && dynamics_damage_database[row].repairable)
		{
			d->repair_damage = (std::int16_t)(1 << row);
			d->repair_time = dynamics_damage_database[row].repair_time;
			break;
		}
	entity *gunship = get_dynamics_gunship();
	if (d->repair_damage == DYNAMICS_DAMAGE_NONE && gunship)
	{
		if (entity_comms_game.restore_helicopter_rotors)
			entity_comms_game.restore_helicopter_rotors(gunship);
		// The hit points go back to full with the repairs. Left low, they would make
		// damage_dynamics_from_hit_points find the same thresholds passed at the next hit.
		set_client_server_entity_int_value(gunship, INT_TYPE_DAMAGE_LEVEL, get_local_entity_int_value(gunship, INT_TYPE_INITIAL_DAMAGE_LEVEL));
		vec3d position;
		get_local_entity_vec3d(gunship, VEC3D_TYPE_POSITION, &position);
		transmit_entity_comms_message(ENTITY_COMMS_RESTORE_ENTITY, gunship, &position, get_local_entity_int_value(gunship, INT_TYPE_OPERATIONAL_STATE));
	}
}

void update_dynamics_damage_over_time(void)
{
	dynamics_record *d = current_flight_dynamics;
	if (d->damage & DYNAMICS_DAMAGE_LEFT_ENGINE_FIRE)
	{
		d->left_engine_temperature.value += delta_time;
		// Once the limit is passed this call repeats while the fire burns, but
		// apply_dynamics_damage ignores an engine damage that is already set.
		if (d->left_engine_temperature.value > d->left_engine_temperature.max)
			apply_dynamics_damage(DYNAMICS_DAMAGE_LEFT_ENGINE, 0);
	}
	if (d->damage & DYNAMICS_DAMAGE_RIGHT_ENGINE_FIRE)
	{
		d->right_engine_temperature.value += delta_time * 10.0f;
		if (d->right_engine_temperature.value > d->right_engine_temperature.max)
			apply_dynamics_damage(DYNAMICS_DAMAGE_RIGHT_ENGINE, 0);
	}
	// The leak takes 0.945 units per second and stops at empty, so 100 units last about 106
	// seconds.
	if (d->damage & DYNAMICS_DAMAGE_FUEL_LEAK)
		d->fuel.value = std::fmax(0.0f, d->fuel.value - delta_time * 0.945f);
	entity *gunship = get_dynamics_gunship();
	// The drift stops on the ground. With no gunship entity the helicopter counts as flying.
	if ((d->damage & DYNAMICS_DAMAGE_STABILISER) && !(gunship && get_local_entity_int_value(gunship, INT_TYPE_LANDED)))
	{
		// the drift tuned per frame at the reference rate, as a rate per second
		const float t = dynamics_reference_sub_step_time * dynamics_reference_frame_rate * delta_time;
		// Roll and pitch push the centre of gravity along, so a tilt that is held makes the
		// imbalance grow, up to 0.1 either way.
		d->centre_of_gravity.x = std::fmin(std::fmax(d->centre_of_gravity.x + d->roll.value * t, -0.1f), 0.1f);
		d->centre_of_gravity.z = std::fmin(std::fmax(d->centre_of_gravity.z - d->pitch.value * t, -0.1f), 0.1f);
	}
}

// Turns lost hit points into system damage. Each row whose threshold is at or above the remaining
// ratio gets its own random try, so the lower the ratio, the more systems are at risk: a threshold
// of 0.4 is passed at 0.3 but not at 0.5.
void damage_dynamics_from_hit_points(entity *helicopter, entity *collision_entity)
{
	if (!helicopter)
		return;
	const float r = get_dynamics_damage_ratio(get_local_entity_int_value(helicopter, INT_TYPE_DAMAGE_LEVEL),
		get_local_entity_int_value(helicopter, INT_TYPE_INITIAL_DAMAGE_LEVEL));
	// The player's own helicopter is damaged directly; for another one the same two arguments go
	// out as a message.
	const int player = helicopter == get_dynamics_gunship() && current_flight_dynamics;
	for (int row = 0; row < NUM_DYNAMICS_DAMAGE_TYPES; row++)
	{
		const dynamics_damage_type_data &data = dynamics_damage_database[row];
		if (data.hit_point_threshold < r)
			continue;
		if (player)
			apply_dynamics_damage(data.damage, 1);
		else
			transmit_entity_comms_message(ENTITY_COMMS_DAMAGE_PLAYER, helicopter, data.damage, 1);
		// Recorded once the threshold is passed, even if the random choice came out as no damage.
		if (collision_entity && data.store_collision_entity)
			last_collision_entity = collision_entity;
	}
}

// The way back from system damage to hit points. A left engine (0.4) with a fire (0.2) takes 0.6,
// so 1000 initial points become about 400.
void set_entity_damage_from_dynamics(entity *helicopter)
{
	const dynamics_record *d = current_flight_dynamics;
	if (!d || !helicopter)
		return;
	float s = 0.0f;
	for (int row = 0; row < NUM_DYNAMICS_DAMAGE_TYPES; row++)
		if (d->damage & (1 << row))
			s += release_weights[row];
	// The loss stops at 0.9: main and tail rotor add up to 1.4, yet a tenth of the initial points
	// remains.
	s = std::fmin(std::fmax(s, 0.0f), 0.9f);
	int level;
	convert_float_to_int((float)get_local_entity_int_value(helicopter, INT_TYPE_INITIAL_DAMAGE_LEVEL) * (1.0f - s), &level);
	set_client_server_entity_int_value(helicopter, INT_TYPE_DAMAGE_LEVEL, level);
}

// Returns a table row, not a damage bit. With no repair chosen it returns 0, the row of None.
int get_dynamics_repair_damage_type(void)
{
	const dynamics_record *d = current_flight_dynamics;
	if (d->repair_damage == DYNAMICS_DAMAGE_NONE)
		return 0;
	return get_damage_row(d->repair_damage);
}
