// Weapon packages: the rounds each armed entity still carries, package damage, the
// weapon sub-objects shown, the choice of the next weapon and the co-pilot's phrases.

#include <cstring>

#include "engine/3d/3d_instances.h"
#include "source/entity/special/effect/soundeff/soundeff.h"
#include "source/entity/special/effect/soundeff/speech.h"
#include "source/entity/mobile/weapon/weapon.h"
#include "source/entity/system/en_3d_objects.h"
#include "source/global/comms_model.h"
#include "source/entity/system/en_main.h"
#include "source/global/avionics_access.h"

namespace {

// Keeps count of the rounds in each weapon package of an entity and answers what can be fired,
// selected, shown or heard. The configuration's package table and the entity's status array run in
// parallel, so entry i of one belongs to entry i of the other, and a change of configuration needs
// initialise_weapon_package_status to bring them back in step. Availability, the best package and
// the walks to another weapon are read from those counts, leaving out damaged packages. The damage
// and sound functions come in local forms and forms that also pass the change over the network.
enum
{
	SUB_OBJECT_WEAPON_HEADING = 3,
	SUB_OBJECT_WEAPON_PITCH = 30,
	SUB_OBJECT_WEAPON_ROUND = 31,
};

weapon_package_status *get_status_array(entity *en)
{
	return static_cast<weapon_package_status *>(get_local_entity_ptr_value(en, PTR_TYPE_WEAPON_PACKAGE_STATUS_ARRAY));
}

const weapon_package *get_entity_packages(entity *en)
{
	return get_weapon_configuration(get_local_entity_int_value(en, INT_TYPE_WEAPON_CONFIG_TYPE));
}

// The table ends at the first entry with sub type 0, or at NUM_WEAPON_PACKAGES if it is full. A
// gap in the middle would hide the packages after it.
int package_count(const weapon_package *packages)
{
	int n = 0;
	while (n < NUM_WEAPON_PACKAGES && packages[n].sub_type)
		n++;
	return n;
}

// Decoys are fired without being selected, so the walks and the first-weapon search pass over
// them.
int is_selectable(int weapon_type)
{
	return weapon_type > 0 && weapon_type < NUM_ENTITY_SUB_TYPE_WEAPONS && weapon_database[weapon_type].decoy_type == WEAPON_DECOY_TYPE_NONE;
}

void say_weapon_phrase(entity *en, int weapon_type, int phrase, int category, float category_silence)
{
	(void)weapon_type;
	// A phrase of -1 means that the weapon has none. Entities not flown by a player stay silent.
	if (phrase == -1 || !get_local_entity_int_value(en, INT_TYPE_PLAYER))
		return;
	play_player_speech_message(en, 1, -1.0f, category, category_silence, WEAPON_SPEECH_GROUP, phrase, 0, nullptr);
}

// The array order is the order of selection, and a weapon missing from it can't be reached by
// stepping. The lengths 6 and 7 are written by hand in walk_available and must change with these
// arrays.
const int western_cycle[] = {WEAPON_M230_30MM_ROUND, WEAPON_AIM92_STINGER, WEAPON_AGM114L_LONGBOW_HELLFIRE, WEAPON_AGM114K_HELLFIRE_II,
	WEAPON_HYDRA70_M255, WEAPON_HYDRA70_M261};
const int eastern_cycle[] = {WEAPON_2A42_30MM_HE_ROUND, WEAPON_2A42_30MM_AP_ROUND, WEAPON_IGLA_V, WEAPON_ATAKA, WEAPON_S8, WEAPON_S13,
	WEAPON_GSH23_23MM_ROUND};

// Steps round a gunship's fixed cycle from the selected weapon (from any weapon not in
// it, the first step lands on the cycle's first).
int walk_cycle(entity *en, const int *cycle, int length, int direction)
{
	const int selected = get_local_entity_int_value(en, INT_TYPE_SELECTED_WEAPON);
	int at = -1;
	for (int i = 0; i < length; i++)
		if (cycle[i] == selected)
			at = i;
	// Adding length before the modulo keeps a backward step in range: from 0 of 6, (0 - 1 + 6) % 6
	// gives 5. A full round ends on the selected weapon itself, so it is returned if it is the
	// only one with rounds.
	for (int step = 0; step < length; step++)
	{
		if (at < 0)
			at = 0;
		else
			at = (at + direction + length) % length;
		if (check_weapon_available(en, cycle[at]))
			return cycle[at];
	}
	return 0;
}

// Walks the whole weapon table in number order, wrapping between 1 and the last type. An invalid
// selection starts from 0, so that a forward step lands on 1 and a backward one on the last type.
int walk_generic(entity *en, int direction)
{
	int weapon_type = get_local_entity_int_value(en, INT_TYPE_SELECTED_WEAPON);
	if (!check_weapon_sub_type(weapon_type))
		weapon_type = 0;
	// One step fewer than the table size visits each type from 1 up once, with the starting weapon
	// last.
	for (int step = 0; step < NUM_ENTITY_SUB_TYPE_WEAPONS - 1; step++)
	{
		weapon_type += direction;
		if (weapon_type >= NUM_ENTITY_SUB_TYPE_WEAPONS)
			weapon_type = 1;
		if (weapon_type < 1)
			weapon_type = NUM_ENTITY_SUB_TYPE_WEAPONS - 1;
		if (is_selectable(weapon_type) && check_weapon_available(en, weapon_type))
			return weapon_type;
	}
	return 0;
}

// The two named helicopters use their fixed cycles, everything else the table order. The result is
// 0 when nothing selectable has rounds.
int walk_available(entity *en, int direction)
{
	if (get_local_entity_int_value(en, INT_TYPE_IDENTIFY_HELICOPTER))
	{
		const int sub_type = get_local_entity_int_value(en, INT_TYPE_ENTITY_SUB_TYPE);
		if (sub_type == AIRCRAFT_AH64D_FALXON_LONGBOW)
			return walk_cycle(en, western_cycle, 6, direction);
		if (sub_type == AIRCRAFT_MI28N_DRASK_B)
			return walk_cycle(en, eastern_cycle, 7, direction);
	}
	return walk_generic(en, direction);
}

}  // namespace

// Picks the undamaged package with the most rounds, the earlier one on a tie. Two pods of 4
// therefore fire in turn: the first drops to 3, then the second is fuller. The chosen package may
// be empty, so callers must check its count as well as the -1.
int get_best_weapon_package(entity *en, int weapon_type)
{
	weapon_package_status *status = get_status_array(en);
	const weapon_package *packages = get_entity_packages(en);
	if (!status || !packages || weapon_type <= 0)
		return -1;
	int best = -1;
	for (int i = 0; i < package_count(packages); i++)
		if (packages[i].sub_type == weapon_type && !status[i].damaged && (best < 0 || status[i].number > status[best].number))
			best = i;
	return best;
}

// The counts must be filled before the selection is checked and the model is updated, since both
// read them.
void initialise_weapon_package_status(entity *en)
{
	weapon_package_status *status = get_status_array(en);
	if (status)
	{
		// Clears damage, flash timers and mount angles along with the counts, so a reload also
		// repairs the packages.
		std::memset(status, 0, sizeof(weapon_package_status) * NUM_WEAPON_PACKAGES);
		if (const weapon_package *packages = get_entity_packages(en))
			for (int i = 0; i < package_count(packages); i++)
				status[i].number = (short)packages[i].number;
	}
	// A selected weapon the new load still carries is kept. Otherwise the default is tried, then
	// the first available, which may be 0.
	if (!check_weapon_available(en, get_local_entity_int_value(en, INT_TYPE_SELECTED_WEAPON)))
	{
		int weapon_type = get_local_entity_int_value(en, INT_TYPE_DEFAULT_WEAPON_TYPE);
		if (!check_weapon_available(en, weapon_type))
			weapon_type = get_first_available_weapon(en);
		set_local_entity_int_value(en, INT_TYPE_SELECTED_WEAPON, weapon_type);
	}
	set_weapon_package_3d_object_state(en);
	if (get_local_entity_int_value(en, INT_TYPE_PLAYER) == 1)
		get_avionics_access_functions().notify_gunship_weapons_reloaded(en);
}

int check_weapon_available(entity *en, int weapon_type)
{
	return get_weapon_rounds_available(en, weapon_type) > 0;
}

// Adds up all undamaged packages of the type: pods holding 4 and 3 give 7, or 4 if the second is
// damaged. Type 0 and missing data give 0, which callers read as not available.
int get_weapon_rounds_available(entity *en, int weapon_type)
{
	weapon_package_status *status = get_status_array(en);
	const weapon_package *packages = get_entity_packages(en);
	if (!status || !packages || weapon_type <= 0)
		return 0;
	int rounds = 0;
	for (int i = 0; i < package_count(packages); i++)
		if (packages[i].sub_type == weapon_type && !status[i].damaged)
			rounds += status[i].number;
	return rounds;
}

// Damaged packages count too, because their rounds are still on board even though they can't be
// fired.
float get_weapon_load_weight(entity *en)
{
	weapon_package_status *status = get_status_array(en);
	const weapon_package *packages = get_entity_packages(en);
	if (!status || !packages)
		return 0.0f;
	float weight = 0.0f;
	for (int i = 0; i < package_count(packages); i++)
		weight += (float)status[i].number * weapon_database[packages[i].sub_type].weight;
	return weight;
}

// Reports the first package at that heading part, where a weapon type of 0 matches whatever is
// there. On a result of 0 the three outputs are not written.
int get_weapon_package_status(entity *en, int heading_depth, int weapon_type, int *sub_type, int *rounds, int *damaged)
{
	weapon_package_status *status = get_status_array(en);
	const weapon_package *packages = get_entity_packages(en);
	if (!status || !packages)
		return 0;
	for (int i = 0; i < package_count(packages); i++)
		if (packages[i].heading_depth == heading_depth && (weapon_type == 0 || packages[i].sub_type == weapon_type))
		{
			*sub_type = packages[i].sub_type;
			*rounds = status[i].number;
			*damaged = status[i].damaged;
			return 1;
		}
	return 0;
}

// Marks just the first matching package. The rounds are kept, so clearing the flag with a damaged
// value of 0 gives back the same count.
void damage_local_weapon_package(entity *en, int heading_depth, int weapon_type, int damaged)
{
	weapon_package_status *status = get_status_array(en);
	const weapon_package *packages = get_entity_packages(en);
	if (!status || !packages)
		return;
	for (int i = 0; i < package_count(packages); i++)
		if (packages[i].heading_depth == heading_depth && (weapon_type == 0 || packages[i].sub_type == weapon_type))
		{
			status[i].damaged = (short)(damaged ? 1 : 0);
			return;
		}
}

// A server applies the change and sends it on. A client with data flow on applies it without
// sending, so that a received change does not echo; with data flow off it sends the request and
// leaves its own state alone.
void damage_client_server_weapon_package(entity *en, int heading_depth, int weapon_type, int damaged)
{
	// a peer's weapon type beyond the table names no package
	if (!check_weapon_sub_type(weapon_type))
		return;
	if (get_comms_model() == COMMS_MODEL_SERVER || get_comms_data_flow())
		damage_local_weapon_package(en, heading_depth, weapon_type, damaged);
	if (get_comms_model() == COMMS_MODEL_SERVER || !get_comms_data_flow())
		transmit_entity_comms_message(ENTITY_COMMS_DAMAGE_WEAPON_PACKAGE, en, heading_depth, weapon_type, damaged);
}

// Brings the model into line with the counts and mount angles. It can be called again at any time,
// as it rebuilds the visible rounds from nothing.
void set_weapon_package_3d_object_state(entity *en)
{
	object_3d_instance *inst3d = static_cast<object_3d_instance *>(get_local_entity_ptr_value(en, PTR_TYPE_INSTANCE_3D_OBJECT));
	weapon_package_status *status = get_status_array(en);
	const weapon_package *packages = get_entity_packages(en);
	if (!inst3d || !status || !packages)
		return;
	object_3d_sub_object_search_data heading_part, pitch_part, round;
	// All rounds are hidden first, even below mounts that the present configuration doesn't use,
	// or those would go on showing rounds of an earlier load. Each loop ends at the first depth
	// the model lacks.
	for (int h = 0; find_sub_object_type(inst3d, SUB_OBJECT_WEAPON_HEADING, h, &heading_part); h++)
		for (int p = 0; find_sub_object_type_below(&heading_part, SUB_OBJECT_WEAPON_PITCH, p, &pitch_part); p++)
			for (int r = 0; find_sub_object_type_below(&pitch_part, SUB_OBJECT_WEAPON_ROUND, r, &round); r++)
				round.result_sub_object->flags &= (std::uint16_t)~SUB_OBJECT_INSTANCE_VISIBLE;
	for (int i = 0; i < package_count(packages); i++)
	{
		const weapon_package &package = packages[i];
		if (!find_sub_object_type(inst3d, SUB_OBJECT_WEAPON_HEADING, package.heading_depth, &heading_part))
			continue;
		// Only turning mounts take their angles from the status. Fixed ones keep those of the
		// model.
		if (package.rotate)
			heading_part.result_sub_object->heading = status[i].weapon_system_heading;
		if (!find_sub_object_type_below(&heading_part, SUB_OBJECT_WEAPON_PITCH, package.pitch_depth, &pitch_part))
			continue;
		if (package.rotate)
			pitch_part.result_sub_object->pitch = -status[i].weapon_system_pitch;
		pitch_part.result_sub_object->flags |= SUB_OBJECT_INSTANCE_VISIBLE;
		// Starts past the rounds already fired, matching the order in which launches hide them: 8
		// with 6 left shows 2 to 7. A count above the package's size gives a negative start, and
		// then none are shown.
		for (int r = package.number - status[i].number; r >= 0 && find_sub_object_type_below(&pitch_part, SUB_OBJECT_WEAPON_ROUND, r, &round); r++)
			round.result_sub_object->flags |= SUB_OBJECT_INSTANCE_VISIBLE;
	}
}

// Takes the lowest numbered weapon, without regard to a helicopter's fixed cycle.
int get_first_available_weapon(entity *en)
{
	for (int weapon_type = 1; weapon_type < NUM_ENTITY_SUB_TYPE_WEAPONS; weapon_type++)
		if (is_selectable(weapon_type) && check_weapon_available(en, weapon_type))
			return weapon_type;
	return 0;
}

int get_next_available_weapon(entity *en)
{
	return walk_available(en, 1);
}

int get_previous_available_weapon(entity *en)
{
	return walk_available(en, -1);
}

void play_weapon_selected_speech(entity *en, int weapon_type)
{
	if (check_weapon_sub_type(weapon_type))
		say_weapon_phrase(en, weapon_type, weapon_database[weapon_type].weapon_selected_speech, 29, -1.0f);
}

void play_weapon_launched_speech(entity *en, int weapon_type)
{
	if (check_weapon_sub_type(weapon_type))
		say_weapon_phrase(en, weapon_type, weapon_database[weapon_type].weapon_launched_speech, 23, 8.0f);
}

// Silent with infinite weapons, where a low count is no warning. The out phrase has no such test
// here, as launch_weapon_worker makes it before calling.
void play_weapon_low_speech(entity *en, int weapon_type)
{
	if (check_weapon_sub_type(weapon_type) && !(session_entity && get_local_entity_int_value(session_entity, INT_TYPE_INFINITE_WEAPONS)))
		say_weapon_phrase(en, weapon_type, weapon_database[weapon_type].weapon_low_speech, 18, -1.0f);
}

void play_weapon_out_speech(entity *en, int weapon_type)
{
	if (check_weapon_sub_type(weapon_type))
		say_weapon_phrase(en, weapon_type, weapon_database[weapon_type].weapon_out_speech, 18, -1.0f);
}

namespace
{
// The weapon's launch sound; ENTITY_SUB_TYPE_EFFECT_SOUND_MISC where it has none or is no weapon.
int get_launch_sound_sub_type(int weapon_type)
{
	return check_weapon_sub_type(weapon_type) ? weapon_database[weapon_type].launch_sound_effect_sub_type : ENTITY_SUB_TYPE_EFFECT_SOUND_MISC;
}
}

// Ends the burst as well as the sound.
void pause_local_weapon_sound_type(entity *en, int weapon_type)
{
	// A timer of zero makes the next shot count as a new burst, with its immediate round and its
	// sound resumed. This comes before the sound test, so it also holds for weapons with a misc
	// sound.
	if (get_comms_model() == COMMS_MODEL_SERVER)
		set_local_entity_float_value(en, FLOAT_TYPE_WEAPON_BURST_TIMER, 0.0f);
	const int sub_type = get_launch_sound_sub_type(weapon_type);
	if (sub_type != ENTITY_SUB_TYPE_EFFECT_SOUND_MISC)
		pause_local_entity_sound_type(en, sub_type, 0.5f);
}

// Sends in every comms role, so code handling the received message should use the local form to
// avoid sending it back.
void pause_client_server_weapon_sound_type(entity *en, int weapon_type)
{
	pause_local_weapon_sound_type(en, weapon_type);
	transmit_entity_comms_message(ENTITY_COMMS_PAUSE_WEAPON_SOUND_TYPE, en, weapon_type);
}

// A result of 0 tells launch_weapon_worker to create the sounds anew, which is always so for misc
// sounds.
int resume_client_server_weapon_sound_type(entity *en, int weapon_type)
{
	const int sub_type = get_launch_sound_sub_type(weapon_type);
	return sub_type == ENTITY_SUB_TYPE_EFFECT_SOUND_MISC ? 0 : resume_client_server_entity_sound_type(en, sub_type);
}

// Misc sounds give 0 even while one is playing, since they are not held through a burst.
int get_weapon_launch_sound_sustained(entity *launcher, int weapon_type)
{
	const int sub_type = get_launch_sound_sub_type(weapon_type);
	return sub_type == ENTITY_SUB_TYPE_EFFECT_SOUND_MISC ? 0 : get_local_entity_sound_type_valid(launcher, sub_type);
}
