// The force update, the campaign criteria and the force's reactions.

#include "source/entity/special/force/force_update.h"

#include <climits>

#include "engine/system/fatal.h"
#include "engine/system/timing.h"
#include "source/entity/special/effect/soundeff/speech.h"
#include "source/entity/special/force/force_ai_access.h"
#include "source/entity/special/group/group.h"
#include "source/entity/special/keysite/keysite_names.h"
#include "source/entity/special/sector/sector.h"
#include "source/entity/special/task/task.h"
#include "source/entity/special/task/task_ai_access.h"
#include "source/entity/system/en_world.h"
#include "source/entity/system/entity.h"
#include "source/entity/system/operational_states.h"
#include "source/global/front_end_records.h"
#include "source/global/game_state.h"
#include "source/global_options.h"
#include "source/global/planner_access.h"

const char *campaign_criteria_type_names[NUM_CAMPAIGN_CRITERIA_TYPES + 1] = {"BALANCE_OF_POWER", "CAPTURED_SECTORS", "COMPLETED_TASKS",
	"DESTROYED_ALLIED_OBJECTS", "DESTROYED_ENEMY_OBJECTS", "ENEMY_FIRED", "FAILED_TASKS", "INEFFICIENT_ALLIED_KEYSITES",
	"INEFFICIENT_ENEMY_KEYSITES", "LOST_SECTORS", "REACHED_WAYPOINTS", "SECTOR_REACHED", "SURRENDERED_SIDES", "TIME_DURATION",
	"NUM_CAMPAIGN_CRITERIAS", "NUM_CAMPAIGN_CRITERIA_TYPES"};

// The rows of the reaction choice, in the same order as the rows of force_reaction_weights; the
// two tables must be changed together. Row 0 is also what the choice falls back on when no row
// scores below INT_MAX, so its place matters.
const int force_reaction_task_types[NUM_FORCE_REACTIONS] = {TASK_RETURN, TASK_NOTHING, TASK_RECON, TASK_INTERCEPT, TASK_DEEP_STRIKE};

// Multipliers on a group's suitability for each reaction, where the lowest product wins: a small
// weight favours a reaction. With equal suitabilities of 100 and no random spread, COWARD scores
// 25 for TASK_RETURN and 200 for TASK_DEEP_STRIKE and so returns, while DESTRUCTIVE scores 200 and
// 25 and so strikes.
const float force_reaction_weights[NUM_FORCE_REACTIONS][NUM_FORCE_ATTITUDES] = {
	// COWARD PASSIVE CAUTIOUS NORMAL FEISTY AGGRESSIVE DESTRUCTIVE ERRATIC
	{0.25f, 0.25f, 1.25f, 1.25f, 1.25f, 1.5f, 2.0f, 1.0f},
	{0.5f, 0.5f, 0.75f, 1.0f, 1.0f, 1.25f, 1.25f, 1.0f},
	{0.75f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.5f, 1.0f},
	{1.25f, 1.5f, 1.25f, 1.0f, 1.0f, 0.75f, 0.25f, 1.0f},
	{2.0f, 1.75f, 1.5f, 1.0f, 0.75f, 0.5f, 0.25f, 1.0f},
};

namespace
{

// The end of a flight that leads to the campaign result screen.
constexpr int CAMPAIGN_OVER_GAME_EXIT = 6;
constexpr int CAMPAIGN_OVER_RESULT_KIND = 2;   // the result screen's "campaign over"

// Any side but blue gives blue, the neutral side included, so callers that need a true opponent
// must pass blue or red.
int other_side(int side)
{
	return side == SIDE_BLUE_FORCE ? SIDE_RED_FORCE : SIDE_BLUE_FORCE;
}

int force_side(entity *force)
{
	return get_local_entity_int_value(force, INT_TYPE_SIDE);
}

// The gate of the responses that change the campaign: they return 0 when it fails, leaving counts
// and task creation to the server of an initialised game.
int is_running_on_server(void)
{
	return get_comms_model() == COMMS_MODEL_SERVER && game_status == GAME_STATUS_INITIALISED;
}

vec3d get_position(entity *en)
{
	vec3d p;
	get_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &p);
	return p;
}

// Sums the present count over the hardware categories; destroyed, reserve and landing capacity
// stay out of the balance of power.
long long get_present_total(entity *force)
{
	long long total = 0;
	for (int category = 0; category < NUM_FORCE_INFO_CATAGORIES; category++)
	{
		force_hardware_counts counts;
		get_force_hardware_counts(force, category, &counts);
		total += counts.present;
	}
	return total;
}

// Moves value2 of the first matching criterion and leaves further matches alone; a force without a
// match is left unchanged. The identifier is compared with value3, and -1 takes the first
// criterion of the type whatever its value3.
void add_to_criterion(entity *force, int criteria_type, int identifier, int amount)
{
	if (campaign_criteria_type *c = get_force_campaign_criteria(force, criteria_type, identifier))
		c->value2 += amount;
}

// The campaign's elapsed time in seconds: its days and its time of day.
double get_elapsed_campaign_seconds(void)
{
	if (!session_entity)
		return 0.0;
	return (double)get_local_entity_int_value(session_entity, INT_TYPE_ELAPSED_DAYS) * 86400.0 +
		(double)get_local_entity_float_value(session_entity, FLOAT_TYPE_ELAPSED_TIME_OF_DAY);
}

// A time limit uses the four values as days, hours, minutes and seconds, so value2 is no running
// count here and must not be added to. Values 0, 1, 30, 0 give 3600 + 1800 = 5400 seconds.
double get_time_limit_seconds(const campaign_criteria_type *c)
{
	return (double)c->value1 * 86400.0 + (double)c->value2 * 3600.0 + (double)c->value3 * 60.0 + (double)c->value4;
}

// Gives none for a null entity, for anything that is not a mobile (a group itself included) and
// for a mobile without a group as its member-list parent. Callers rely on this to filter out what
// cannot react.
entity *get_group_of(entity *en)
{
	if (!en || !get_local_entity_int_value(en, INT_TYPE_IDENTIFY_MOBILE))
		return nullptr;
	entity *group = get_local_entity_parent(en, LIST_TYPE_MEMBER);
	return group && get_local_entity_type(group) == ENTITY_TYPE_GROUP ? group : nullptr;
}

int is_ground_vehicle(entity *en)
{
	return get_local_entity_int_value(en, INT_TYPE_IDENTIFY_VEHICLE) && !get_local_entity_int_value(en, INT_TYPE_IDENTIFY_SHIP_VEHICLE);
}

// Fills one suitability per reaction row, in the order of force_reaction_task_types, and leaves
// the scoring to choose_force_reaction_row. The sub type is range-checked before it indexes
// group_database; one outside the table counts as having no attack power.
int choose_reaction_for_group(entity *force, entity *group)
{
	const int group_type = get_local_entity_int_value(group, INT_TYPE_ENTITY_SUB_TYPE);
	const int no_attack_power = group_type < 0 || group_type >= NUM_ENTITY_SUB_TYPE_GROUPS || group_database[group_type].suitability[ATTACK_POWER] == 0;
	int suitability[NUM_FORCE_REACTIONS];
	for (int row = 0; row < NUM_FORCE_REACTIONS; row++)
		suitability[row] = task_ai().get_group_task_suitability(group_type, force_reaction_task_types[row]);
	return choose_force_reaction_row(get_local_entity_int_value(force, INT_TYPE_FORCE_ATTITUDE), suitability, no_attack_power);
}

// Two independent tests over the group's task stack: a negative task_type switches off the test by
// type and a null dependent the test by target. A task matching either one is enough.
int task_stack_has(entity *group, int task_type, entity *dependent)
{
	for (entity *t = get_local_entity_first_child(group, LIST_TYPE_TASK_STACK); t; t = get_local_entity_child_succ(t, LIST_TYPE_TASK_STACK))
	{
		if (task_type >= 0 && get_local_entity_int_value(t, INT_TYPE_ENTITY_SUB_TYPE) == task_type)
			return 1;
		if (dependent && get_local_entity_parent(t, LIST_TYPE_TASK_DEPENDENT) == dependent)
			return 1;
	}
	return 0;
}

// Keeps a sector to three scout tasks: with two there a third is made, with three the result is
// none. Callers must accept a null task.
entity *make_scout_task(int side, entity *at, entity *group)
{
	const vec3d position = get_position(at);
	entity *sector = get_local_sector_entity(&position);
	if (get_sector_task_count(sector, TASK_SCOUT) < 3)
		return task_ai().create_scout_task(side, sector, group);
	return nullptr;
}

// ---- message responses ----

int response_to_nothing(int, entity *, entity *, entity_argument_reader *)
{
	return is_running_on_server();
}

// Answers resistance met by the side's armour with a ground strike, provided the sector holds an
// enemy surface threat. The sector is that of the resisting entity, not of the sender.
int response_to_armour_resisting(int, entity *receiver, entity *sender, entity_argument_reader *args)
{
	if (!is_running_on_server())
		return 0;
	entity *resisting = get_entity_arguments_left(args) ? read_entity_argument_entity(args) : nullptr;
	if (!sender || !resisting)
		return 1;
	const int side = force_side(receiver);
	const vec3d position = get_position(resisting);
	entity *sector = get_local_sector_entity(&position);
	if (get_sector_enemy_surface_to_surface_threat(sector, side) + get_sector_enemy_surface_to_air_threat(sector, side) > 0)
	{
		// The three kinds of strike are counted together, so one close air support and one tank
		// busting task already block a third strike. The speech message below is played whether or
		// not a new strike was made.
		const int strikes = get_sector_task_count(sector, TASK_CLOSE_AIR_SUPPORT) + get_sector_task_count(sector, TASK_TANK_BUSTING) +
			get_sector_task_count(sector, TASK_BATTLEFIELD_AIR_INTERDICTION);
		if (strikes < 2)
			task_ai().create_ground_strike_task(side, sector, nullptr);
		play_speech_message(session_entity, receiver, 1, side, SPEECH_ORIGINATOR_GROUND_CONTROL, -1.0f, 2, -1.0, SPEECH_GROUP_GC_MESSAGES, 0,
			SPEECH_GROUP_GC_MESSAGES, 1, -1);
	}
	return 1;
}

// Counts a loss for the receiving force, as allied or enemy by the sender's side, then lets the
// force react on behalf of the destroyed entity.
int response_to_destroyed(int message, entity *receiver, entity *sender, entity_argument_reader *args)
{
	if (!is_running_on_server())
		return 0;
	if (!sender)
		return 1;
	entity *attacker = get_entity_arguments_left(args) ? read_entity_argument_entity(args) : nullptr;
	const int side = force_side(receiver);
	const int own = get_local_entity_int_value(sender, INT_TYPE_SIDE) == side;
	const int type = own ? CAMPAIGN_CRITERIA_DESTROYED_ALLIED_OBJECTS : CAMPAIGN_CRITERIA_DESTROYED_ENEMY_OBJECTS;
	// A criterion for this very object shape goes before the one for any object. One loss
	// therefore moves a single criterion, even when the force has both kinds.
	campaign_criteria_type *c = get_force_campaign_criteria(receiver, type, get_local_entity_int_value(sender, INT_TYPE_OBJECT_3D_SHAPE));
	if (!c)
		c = get_force_campaign_criteria(receiver, type, CAMPAIGN_CRITERIA_ANY_OBJECT);
	if (c)
		c->value2++;
	if (own)
	{
		const int category = get_local_entity_int_value(sender, INT_TYPE_FORCE_INFO_CATAGORY);
		// The new total is sent rather than a step of one. A category outside the table gives -1,
		// and then nothing is sent.
		const int count = add_force_hardware_destroyed(receiver, category);
		if (count >= 0)
			transmit_entity_comms_message(ENTITY_COMMS_FORCE_HARDWARE_DESTROYED, receiver, category, count);
	}
	perform_force_reaction(receiver, sender, attacker, message);
	// the two gunship types are the players': a rescue goes out for a crew that went down
	if (get_local_entity_type(sender) == ENTITY_TYPE_HELICOPTER)
	{
		const int sub_type = get_local_entity_int_value(sender, INT_TYPE_ENTITY_SUB_TYPE);
		if (sub_type == 0 || sub_type == 1)
		{
			const vec3d position = get_position(sender);
			if (get_sector_task_count(get_local_sector_entity(&position), TASK_RESCUE) < 2)
				task_ai().create_rescue_task(get_local_entity_int_value(sender, INT_TYPE_SIDE), &position, sender);
		}
	}
	return 1;
}

// Updates the capture, loss and sector criteria as a unit enters a sector, then may call for an
// intercept. Below, f is the force's side, u the unit's and s the sector's; s is read before the
// sector can be taken, so the later tests work on the side it had on entry.
int response_to_entered_sector(int, entity *receiver, entity *sender, entity_argument_reader *args)
{
	if (!is_running_on_server())
		return 0;
	entity *sector = get_entity_arguments_left(args) ? read_entity_argument_entity(args) : nullptr;
	if (!sender || !sector)
		return 1;
	const int f = force_side(receiver);
	const int u = get_local_entity_int_value(sender, INT_TYPE_SIDE);
	const int s = get_local_entity_int_value(sector, INT_TYPE_SIDE);
	const int objective = get_local_entity_int_value(sector, INT_TYPE_SIDE_OBJECTIVE);
	// Objective flags hold one bit per side, at side - 1: blue is 1, red is 2, and a sector that
	// both sides want holds 3.
	const int own_bit = 1 << (f - 1), other_bit = 1 << (other_side(f) - 1);
	if (u == f)
	{
		// A capture needs a sector not yet the force's, no enemy mobile left in it, the force's
		// objective bit and a captured-sectors criterion. Without that criterion this response
		// does not take the sector.
		if (s != f && get_sector_enemy_mobile_count(sector, f) == 0 && (objective & own_bit))
			if (campaign_criteria_type *captured = get_force_campaign_criteria(receiver, CAMPAIGN_CRITERIA_CAPTURED_SECTORS, -1))
			{
				captured->value2++;
				take_force_frontline_sector(receiver, sector);
				if (objective & other_bit)
					if (entity *other = get_local_force_entity(other_side(f)))
						add_to_criterion(other, CAMPAIGN_CRITERIA_CAPTURED_SECTORS, -1, -1);
			}
	}
	else if (s == f && (objective & own_bit))
		add_to_criterion(receiver, CAMPAIGN_CRITERIA_LOST_SECTORS, -1, 1);
	// For this criterion value3 and value4 are the x and z of the wanted sector, and value2 counts
	// the entries into it.
	if (campaign_criteria_type *reached = get_force_campaign_criteria(receiver, CAMPAIGN_CRITERIA_SECTOR_REACHED, -1))
		if (reached->value3 == get_local_entity_int_value(sector, INT_TYPE_X_SECTOR) &&
			reached->value4 == get_local_entity_int_value(sector, INT_TYPE_Z_SECTOR))
			reached->value2++;
	// An intruder in the force's own sector draws an intercept. Both the unit and its group are
	// checked for an existing one, since the task made here depends on the group, and other
	// members entering would otherwise each ask for another.
	if (s == f && u != s && !get_dependent_task_count(sender, TASK_INTERCEPT, f))
		if (entity *group = get_group_of(sender))
			if (!get_dependent_task_count(group, TASK_INTERCEPT, s))
				task_ai().create_intercept_task(s, group, group);
	return 1;
}

int response_to_fire(int message, entity *receiver, entity *sender, entity_argument_reader *args)
{
	if (!is_running_on_server())
		return 0;
	// The argument is the entity fired at and the sender is the one firing. The target's weapons
	// hold is lifted before the reaction is chosen, and the change goes through the client-server
	// setter so that it is shared.
	entity *target = get_entity_arguments_left(args) ? read_entity_argument_entity(args) : nullptr;
	if (target && get_local_entity_int_value(target, INT_TYPE_WEAPONS_HOLD))
		set_client_server_entity_int_value(target, INT_TYPE_WEAPONS_HOLD, 0);
	if (sender && get_local_entity_int_value(sender, INT_TYPE_SIDE) != force_side(receiver))
		add_to_criterion(receiver, CAMPAIGN_CRITERIA_ENEMY_FIRED, -1, 1);
	perform_force_reaction(receiver, target, sender, message);
	return 1;
}

int response_to_inefficient_keysite(int, entity *receiver, entity *sender, entity_argument_reader *)
{
	if (!is_running_on_server())
		return 0;
	if (!sender)
		return 1;
	const int own = get_local_entity_int_value(sender, INT_TYPE_SIDE) == force_side(receiver);
	add_to_criterion(receiver, own ? CAMPAIGN_CRITERIA_INEFFICIENT_ALLIED_KEYSITES : CAMPAIGN_CRITERIA_INEFFICIENT_ENEMY_KEYSITES, -1, 1);
	return 1;
}

// The second type is tried only when the first finds nothing. An airbase then replaces the find if
// it is strictly closer: a factory at 8000 loses to an airbase at 5000, while at equal distance
// the factory stays.
entity *find_supplier(int first_type, int second_type, int side, const vec3d *position)
{
	float distance = 0.0f;
	entity *supplier = find_closest_keysite(first_type, side, position, 10000.0f, &distance);
	if (!supplier)
		supplier = find_closest_keysite(second_type, side, position, 10000.0f, &distance);
	float airbase_distance = 0.0f;
	entity *airbase = find_closest_keysite(KEYSITE_AIRBASE, side, position, 10000.0f, &airbase_distance);
	if (airbase && (!supplier || airbase_distance < distance))
		supplier = airbase;
	return supplier;
}

// Sends a supply flight to the sender from a keysite of its own side. The kind decides which
// keysite type is searched first and must also match the sub type of the cargo waiting there;
// without a supplier or such cargo no task is made.
int response_to_low_on_supplies(int, entity *, entity *sender, entity_argument_reader *args)
{
	if (!is_running_on_server())
		return 0;
	if (!sender)
		return 1;
	const int kind = get_entity_arguments_left(args) ? read_entity_argument_int(args) : 0;
	const int side = get_local_entity_int_value(sender, INT_TYPE_SIDE);
	const vec3d position = get_position(sender);
	entity *supplier = kind == 0 ? find_supplier(KEYSITE_FACTORY, KEYSITE_OIL_RIG, side, &position)
								 : find_supplier(KEYSITE_OIL_RIG, KEYSITE_FACTORY, side, &position);
	if (!supplier)
		return 1;
	entity *cargo = get_local_entity_first_child(supplier, LIST_TYPE_CARGO);
	while (cargo && get_local_entity_int_value(cargo, INT_TYPE_ENTITY_SUB_TYPE) != kind)
		cargo = get_local_entity_child_succ(cargo, LIST_TYPE_CARGO);
	if (!cargo)
		return 1;
	const vec3d supplier_position = get_position(supplier);
	const float distance = get_2d_range(&position, &supplier_position);
	if (distance > 75000.0f)
		return 0;
	// Distance sets the third argument: 2 up to 15000, 1 beyond it, and past 75000 the response
	// has already returned 0. A supplier at 20000 thus gives 1.
	task_ai().create_pick_up_and_drop_off_task(sender, supplier, distance > 15000.0f ? 1 : 2, cargo);
	return 1;
}

int response_to_special_kill(int, entity *receiver, entity *, entity_argument_reader *args)
{
	const int kills = get_entity_arguments_left(args) ? read_entity_argument_int(args) : 0;
	// The message carries a running total, so the highest one seen is kept instead of a sum: 3
	// followed by 2 stays at 3, and a repeated message changes nothing.
	if (campaign_criteria_type *c = get_force_campaign_criteria(receiver, CAMPAIGN_CRITERIA_SURRENDERED_SIDES, -1))
		if (kills > c->value2)
			c->value2 = kills;
	return 1;
}

// Both forces may answer a targeting: the one opposing the receiver reacts for the target, then
// the receiver reacts for the sender. Sender and target of the same side are ignored. The target's
// members are marked on the planner map whatever the reactions choose.
int response_to_target_group(int message, entity *receiver, entity *sender, entity_argument_reader *args)
{
	if (!is_running_on_server())
		return 0;
	entity *target = get_entity_arguments_left(args) ? read_entity_argument_entity(args) : nullptr;
	if (!target || !sender || get_local_entity_int_value(sender, INT_TYPE_SIDE) == get_local_entity_int_value(target, INT_TYPE_SIDE))
		return 1;
	if (entity *other = get_local_force_entity(other_side(force_side(receiver))))
		perform_force_reaction(other, target, sender, message);
	perform_force_reaction(receiver, sender, target, message);
	for (entity *m = get_local_entity_first_child(target, LIST_TYPE_MEMBER); m; m = get_local_entity_child_succ(m, LIST_TYPE_MEMBER))
		get_planner_functions().mark_planner_map_object(m, 1);
	return 1;
}

int response_to_task_creation(int, entity *, entity *sender, entity_argument_reader *args)
{
	if (!is_running_on_server())
		return 0;
	entity *objective = get_entity_arguments_left(args) ? read_entity_argument_entity(args) : nullptr;
	if (!sender || !objective || get_local_entity_type(objective) != ENTITY_TYPE_KEYSITE)
		return 1;
	const int task_type = get_local_entity_int_value(sender, INT_TYPE_ENTITY_SUB_TYPE);
	if (task_type != TASK_DEEP_STRIKE && task_type != TASK_TROOP_INSERTION)
		return 1;
	// The patrol goes to the side that holds the keysite, so it covers the objective of the strike
	// or landing. A keysite that already has such a patrol from that side gets no second one.
	const int side = get_local_entity_int_value(objective, INT_TYPE_SIDE);
	if (!get_dependent_task_count(objective, TASK_COMBAT_AIR_PATROL, side))
		task_ai().create_combat_air_patrol_task(side, objective);
	return 1;
}

// Serves both the completed and the failed message and tells them apart by the message number. The
// task type also serves as the criterion's identifier, so a criterion counts only results of the
// type in its value3. Without a row for the type neither count moves.
int response_to_task_result(int message, entity *receiver, entity *, entity_argument_reader *args)
{
	if (!is_running_on_server())
		return 0;
	const int task_type = get_entity_arguments_left(args) ? read_entity_argument_int(args) : -1;
	force_task_generation_row *row = get_force_task_generation_row(receiver, task_type);
	if (!row)
		return 1;
	if (message == FORCE_TASK_COMPLETED)
	{
		row->completed++;
		add_to_criterion(receiver, CAMPAIGN_CRITERIA_COMPLETED_TASKS, task_type, 1);
	}
	else
	{
		row->failed++;
		add_to_criterion(receiver, CAMPAIGN_CRITERIA_FAILED_TASKS, task_type, 1);
	}
	return 1;
}

int response_to_vacant_farp(int, entity *receiver, entity *sender, entity_argument_reader *)
{
	if (!is_running_on_server())
		return 0;
	if (!sender)
		return 1;
	const int side = force_side(receiver);
	// One reconnaissance per side and site at a time, so a repeated message about the same site
	// adds no further task.
	if (!get_dependent_task_count(sender, TASK_FARP_RECON, side))
		task_ai().create_farp_recon_task(side, sender);
	return 1;
}

int response_to_waypoint_reached(int, entity *receiver, entity *sender, entity_argument_reader *)
{
	if (!is_running_on_server())
		return 0;
	if (!sender)
		return 1;
	add_to_criterion(receiver, CAMPAIGN_CRITERIA_REACHED_WAYPOINTS, get_local_entity_int_value(sender, INT_TYPE_ENTITY_SUB_TYPE), 1);
	return 1;
}

// ---- the end of a campaign ----

// The result screen names the side that won: the force itself when its success criteria
// ended the campaign, the other side's force when a failure criterion did.
void end_campaign(entity *force, int winner, campaign_criteria_type *chosen)
{
	if (winner == CAMPAIGN_CRITERIA_RESULT_SUCCESS)
	{
		// chosen is set whenever the evaluation returns success, so it needs no null test here.
		// The points go through the criterion's own pointers, either of which may be null, and a
		// failure pays none.
		if (chosen->experience_variable)
			*chosen->experience_variable += chosen->experience_points;
		if (chosen->rank_variable)
			*chosen->rank_variable += chosen->rank_points;
		if (gametype == GAME_TYPE_DYNAMIC_CAMPAIGN)
			get_front_end_record_functions().add_player_log_campaign_won(global_options.gunship_type);
	}
	else if (gametype == GAME_TYPE_DYNAMIC_CAMPAIGN)
		get_front_end_record_functions().add_player_log_campaign_lost(global_options.gunship_type);
	// the game exit shows the filled result screen as the flight ends
	entity *winning_force = winner == CAMPAIGN_CRITERIA_RESULT_SUCCESS ? force : get_local_force_entity(other_side(force_side(force)));
	// The screen is filled before the game exit starts, because the exit is what shows it. When
	// the other side has no force, this force is passed instead, so the screen does not get a null
	// one.
	get_front_end_record_functions().show_campaign_result_screen(winning_force ? winning_force : force, CAMPAIGN_OVER_RESULT_KIND);
	if (entity_comms_game.start_game_exit)
		entity_comms_game.start_game_exit(CAMPAIGN_OVER_GAME_EXIT);
}

}  // namespace

// ---- criteria ----

campaign_criteria_type *get_force_campaign_criteria(entity *force, int criteria_type, int identifier)
{
	// Returns the first match in list order. The identifier means value3, so criteria that use
	// value3 for something else, such as the minutes of a time limit, have to be looked up with
	// -1.
	for (campaign_criteria_type *c = get_force_campaign_criteria(force); c; c = c->next)
		if (c->criteria_type == criteria_type && (identifier == -1 || c->value3 == identifier))
			return c;
	return nullptr;
}

// Recounts from the whole map and overwrites value2, whereas the sector response moves it by
// single steps. A sector counts when the side both holds it and has its objective bit; holding
// alone is not enough.
void count_captured_objective_sectors(int side)
{
	entity *force = get_local_force_entity(side);
	if (!force || side < SIDE_BLUE_FORCE || side > SIDE_RED_FORCE)
		return;
	campaign_criteria_type *c = get_force_campaign_criteria(force, CAMPAIGN_CRITERIA_CAPTURED_SECTORS, -1);
	if (!c)
		return;
	int count = 0;
	for (int x = 0; x < num_map_x_sectors; x++)
		for (int z = 0; z < num_map_z_sectors; z++)
			if (entity *sector = get_local_raw_sector_entity(x, z))
				if (get_local_entity_int_value(sector, INT_TYPE_SIDE) == side &&
					(get_local_entity_int_value(sector, INT_TYPE_SIDE_OBJECTIVE) & (1 << (side - 1))))
					count++;
	c->value2 = count;
}

// More than a test: it refreshes value2 for the balance of power and publishes the objective
// sector figures. Calling it can therefore change the force and send updates.
int is_force_campaign_criterion_met(entity *force, campaign_criteria_type *c)
{
	switch (c->criteria_type)
	{
		case CAMPAIGN_CRITERIA_BALANCE_OF_POWER:
			// The share becomes whole percent, cut off rather than rounded: 0.5 gives 50, and
			// 0.509 also gives 50. The value is only as fresh as the percentage stored by
			// update_force_server.
			c->value2 = (int)(get_local_entity_float_value(force, FLOAT_TYPE_FORCE_PERCENTAGE) * 100.0f);
			return c->value2 >= c->value1;
		case CAMPAIGN_CRITERIA_CAPTURED_SECTORS:
		{
			// With 3 of 4 sectors the ratio is 0.75. A required count of 0 is taken as fully
			// reached, which also avoids dividing by zero. The comparison with the stored ratio
			// keeps unchanged figures from being sent at every update.
			const float ratio = c->value1 ? (float)c->value2 / (float)c->value1 : 1.0f;
			if (ratio != get_local_entity_float_value(force, FLOAT_TYPE_OBJECTIVE_SECTORS_PERCENTAGE))
			{
				set_client_server_entity_float_value(force, FLOAT_TYPE_OBJECTIVE_SECTORS_PERCENTAGE, ratio);
				set_client_server_entity_int_value(force, INT_TYPE_OBJECTIVE_SECTORS_HELD, c->value2);
				set_client_server_entity_int_value(force, INT_TYPE_OBJECTIVE_SECTORS_REQUIRED, c->value1);
			}
			return c->valid && c->value2 >= c->value1;
		}
		case CAMPAIGN_CRITERIA_COMPLETED_TASKS:
		case CAMPAIGN_CRITERIA_DESTROYED_ALLIED_OBJECTS:
		case CAMPAIGN_CRITERIA_DESTROYED_ENEMY_OBJECTS:
		case CAMPAIGN_CRITERIA_ENEMY_FIRED:
		case CAMPAIGN_CRITERIA_FAILED_TASKS:
		// the loader takes these from campaign files: counted like the others, not fatal
		case CAMPAIGN_CRITERIA_INEFFICIENT_ALLIED_KEYSITES:
		case CAMPAIGN_CRITERIA_INEFFICIENT_ENEMY_KEYSITES:
		case CAMPAIGN_CRITERIA_LOST_SECTORS:
		case CAMPAIGN_CRITERIA_REACHED_WAYPOINTS:
		case CAMPAIGN_CRITERIA_SECTOR_REACHED:
		case CAMPAIGN_CRITERIA_SURRENDERED_SIDES:
		case CAMPAIGN_CRITERIA_TIME_DURATION:
			return c->valid && c->value2 >= c->value1;
		case CAMPAIGN_CRITERIA_TIME_LIMIT:
			// whole seconds against the total, so an update that jumps over the moment
			// (time acceleration, the night skip) still finds it passed
			return c->valid && get_elapsed_campaign_seconds() >= get_time_limit_seconds(c);
		default:
			report_fatal_error("FC_UPDT: undefined campaign critera type %s",
				c->criteria_type >= 0 && c->criteria_type < NUM_CAMPAIGN_CRITERIA_TYPES ? campaign_criteria_type_names[c->criteria_type] : "(unknown)");
			return 0;
	}
}

// Walks the list and lets each met criterion replace the earlier result until a failure is met,
// which is final and stops the walk. With two success criteria and one met, the result falls back
// to none although chosen is still set, so callers must go by the returned value.
int evaluate_force_campaign_criteria(entity *force, campaign_criteria_type **chosen)
{
	int winner = CAMPAIGN_CRITERIA_RESULT_NONE;
	int success_criteria = 0, met_success_criteria = 0;
	campaign_criteria_type *decided = nullptr;
	for (campaign_criteria_type *c = get_force_campaign_criteria(force); c; c = c->next)
	{
		if (c->result == CAMPAIGN_CRITERIA_RESULT_SUCCESS)
			success_criteria++;
		if (is_force_campaign_criterion_met(force, c))
		{
			if (winner != CAMPAIGN_CRITERIA_RESULT_FAIL)
			{
				winner = c->result;
				decided = c;
			}
			if (c->result == CAMPAIGN_CRITERIA_RESULT_SUCCESS)
				met_success_criteria++;
		}
		if (winner == CAMPAIGN_CRITERIA_RESULT_FAIL)
			break;
	}
	// a campaign is won only with every success criterion met together
	if (winner == CAMPAIGN_CRITERIA_RESULT_SUCCESS && met_success_criteria < success_criteria)
		winner = CAMPAIGN_CRITERIA_RESULT_NONE;
	if (chosen)
		*chosen = decided;
	return winner;
}

// Runs the real work once per FORCE_UPDATE_PERIOD by counting the sleep value down by the frame
// time. The force percentage has to be stored before the criteria are evaluated, because the
// balance of power reads it back from the entity.
void update_force_server(entity *force)
{
	if (game_status != GAME_STATUS_INITIALISED)
		return;
	float sleep = get_local_entity_float_value(force, FLOAT_TYPE_SLEEP) - delta_time;
	if (sleep > 0.0f)
	{
		set_local_entity_float_value(force, FLOAT_TYPE_SLEEP, sleep);
		return;
	}
	set_local_entity_float_value(force, FLOAT_TYPE_SLEEP, (float)FORCE_UPDATE_PERIOD);

	float ratio = 0.0f;
	if (entity *other = get_local_force_entity(other_side(force_side(force))))
	{
		const long long own = get_present_total(force), total = own + get_present_total(other);
		// With 30 present against 10 the share is 0.75. It is 0 when neither side has anything
		// present, and also when there is no other force to compare with.
		ratio = total ? (float)own / (float)total : 0.0f;
	}
	if (ratio != get_local_entity_float_value(force, FLOAT_TYPE_FORCE_PERCENTAGE))
		set_client_server_entity_float_value(force, FLOAT_TYPE_FORCE_PERCENTAGE, ratio);

	campaign_criteria_type *chosen = nullptr;
	const int winner = evaluate_force_campaign_criteria(force, &chosen);
	// A stalemate result ends nothing here; only success and failure lead to the result screen.
	if (winner == CAMPAIGN_CRITERIA_RESULT_SUCCESS || winner == CAMPAIGN_CRITERIA_RESULT_FAIL)
		end_campaign(force, winner, chosen);
}

// ---- reactions ----

int choose_force_reaction_row(int attitude, const int *suitability, int no_attack_power)
{
	// An attitude outside the table is read as normal, which keeps the weight lookup below in
	// range.
	if (attitude < 0 || attitude >= NUM_FORCE_ATTITUDES)
		attitude = FORCE_ATTITUDE_NORMAL;
	int best_score = INT_MAX, best_row = 0;
	for (int row = 0; row < NUM_FORCE_REACTIONS; row++)
	{
		// each row's suitability taken at 0.75 to 1.25 of itself
		const float factor = ((float)get_random_value() / 32767.0f - 0.5f) * 0.5f + 1.0f;
		const int adjusted = (int)(factor * (float)suitability[row]);
		// Without attack power each row scores INT_MAX, none is lower than the starting best, and
		// row 0, the return, stands. Otherwise a suitability of 100 with a factor of 0.9 and a
		// weight of 1.25 is cut to about 112.
		const int score = no_attack_power ? INT_MAX : (int)((float)adjusted * force_reaction_weights[row][attitude]);
		// ties keep the earlier row
		if (score < best_score)
		{
			best_score = score;
			best_row = row;
		}
	}
	return force_reaction_task_types[best_row];
}

int choose_force_reaction(entity *force, entity *en, entity *)
{
	if (!en || !get_local_entity_int_value(en, INT_TYPE_ALIVE))
		return TASK_NOTHING;
	entity *group = get_group_of(en);
	if (!group)
		return TASK_NOTHING;
	// An aircraft has to be airborne and any other mobile landed before its own group may react.
	// Failing that the result is TASK_NOTHING, which sends the caller on to the fallback choice.
	const int ready = get_local_entity_int_value(en, INT_TYPE_IDENTIFY_AIRCRAFT) ? get_local_entity_int_value(en, INT_TYPE_AIRBORNE_AIRCRAFT)
																				 : get_local_entity_int_value(en, INT_TYPE_LANDED);
	if (!ready)
		return TASK_NOTHING;
	return choose_reaction_for_group(force, group);
}

// Tried when the first choice gave TASK_NOTHING. It asks neither for a living entity nor for a
// ready one, and rules out only the landed, landing, takeoff and taxiing states.
int choose_force_fallback_reaction(entity *force, entity *en, entity *)
{
	entity *group = get_group_of(en);
	if (!group)
		return TASK_NOTHING;
	switch (get_local_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE))
	{
		case OPERATIONAL_STATE_LANDED:
		case OPERATIONAL_STATE_LANDING:
		case OPERATIONAL_STATE_TAKEOFF:
		case OPERATIONAL_STATE_TAXIING:
			return TASK_NOTHING;
		default:
			return choose_reaction_for_group(force, group);
	}
}

// Turns the chosen reaction of a towards b into orders or a task. own stays 1 only for the first
// choice; after the fallback a return is ignored and a new task is not assigned to the group here.
// The first choice may also draw TASK_NOTHING by score, and then the fallback draws again with
// fresh random factors.
void perform_force_reaction(entity *force, entity *a, entity *b, int)
{
	if (a == b)
		return;
	int type = choose_force_reaction(force, a, b);
	int own = 1;
	entity *group = get_group_of(a);
	if (type == TASK_NOTHING)
	{
		type = choose_force_fallback_reaction(force, a, b);
		own = 0;
	}
	const int side = force_side(force);
	entity *task = nullptr;
	switch (type)
	{
		case TASK_RETREAT:
		case TASK_RETURN:
			if (!own || !a || !group)
				break;
			// A frontline group stops engaging and is told to retreat. Another group is sent to
			// base unless the entity is already on a landing route or a return is on the group's
			// stack, so repeated reactions do not pile up returns.
			if (get_local_entity_int_value(group, INT_TYPE_FRONTLINE_FLAG))
			{
				set_local_entity_int_value(group, INT_TYPE_ENGAGE_ENEMY, 0);
				notify_local_entity(GROUND_FORCE_RETREAT, group, nullptr, -1);
			}
			else if (!get_local_entity_int_value(a, INT_TYPE_ON_LANDING_ROUTE) && !task_stack_has(group, TASK_RETURN, nullptr))
				notify_local_entity(GROUP_RETURN_TO_BASE, group, nullptr, 10.0);
			break;
		case TASK_COMBAT_AIR_PATROL:
		case TASK_ESCORT:
		case TASK_RECON:
		case TASK_SCOUT:
		case TASK_VISIT:
			if (a && !is_ground_vehicle(a))
			{
				const vec3d position = get_position(a);
				// At most two reconnaissance tasks per sector; the entity's own position serves as
				// both positions of the task.
				if (get_sector_task_count(get_local_sector_entity(&position), TASK_RECON) < 2)
					task = task_ai().create_recon_task(side, &position, &position, group);
			}
			break;
		case TASK_ENGAGE:
		case TASK_INTERCEPT:
		case TASK_ADVANCE:
		case TASK_BATTLEFIELD_AIR_INTERDICTION:
		case TASK_CLOSE_AIR_SUPPORT:
		case TASK_DEEP_STRIKE:
		case TASK_SUPPRESSION_OF_ENEMY_AIR_DEFENCES:
		case TASK_TANK_BUSTING:
			if (!b)
			{
				if (a)
					task = make_scout_task(side, a, group);
			}
			else if (!a || !group || (!is_ground_vehicle(a) && !get_local_entity_int_value(a, INT_TYPE_IDENTIFY_AIRCRAFT)))
				task = make_scout_task(side, b, group);
			else
			{
				// b may be a group or one of its members, and the engagement is between groups in
				// either case. A target already on the stack as a dependent is skipped, as is the
				// group itself.
				entity *target = get_local_entity_type(b) == ENTITY_TYPE_GROUP ? b : get_group_of(b);
				if (target && target != group && !task_stack_has(group, -1, target))
					task_ai().engage_group_members(group, target);
			}
			break;
		default:
			break;
	}
	// A group with anything on its task stack keeps its present work; the new task then exists
	// without being assigned here.
	if (own && task && group && !get_local_entity_first_child(group, LIST_TYPE_TASK_STACK))
		task_ai().assign_task_to_group(group, task, -1);
}

// ---- the time-limit countdown ----

int get_force_time_limit_remaining(entity *force)
{
	campaign_criteria_type *c = force ? get_force_campaign_criteria(force, CAMPAIGN_CRITERIA_TIME_LIMIT, -1) : nullptr;
	if (!c || !c->valid)
		return 0;
	// the whole seconds of the session's clock, as its digits show them
	const double remaining = get_time_limit_seconds(c) - (double)(long long)get_elapsed_campaign_seconds();
	return remaining > 0.0 ? (int)remaining : 0;
}

// Fills the force's row of the message table. A response added here has to take the same four
// arguments, and should test for the server itself if it changes the campaign, since the table
// does not do so.
void overload_force_update_message_responses(void)
{
	const int t = ENTITY_TYPE_FORCE;
	for (int m : {FORCE_ARMOUR_ADVANCING, FORCE_ARMOUR_RETREATING, FORCE_ARMOUR_STUCK})
		fn_notify_local_entity[t][m] = response_to_nothing;
	fn_notify_local_entity[t][FORCE_ARMOUR_RESISTING] = response_to_armour_resisting;
	fn_notify_local_entity[t][FORCE_DESTROYED] = response_to_destroyed;
	fn_notify_local_entity[t][FORCE_ENTERED_SECTOR] = response_to_entered_sector;
	fn_notify_local_entity[t][FORCE_FIRE] = response_to_fire;
	fn_notify_local_entity[t][FORCE_INEFFICIENT_KEYSITE] = response_to_inefficient_keysite;
	fn_notify_local_entity[t][FORCE_LOW_ON_SUPPLIES] = response_to_low_on_supplies;
	fn_notify_local_entity[t][FORCE_SPECIAL_KILL] = response_to_special_kill;
	fn_notify_local_entity[t][FORCE_TARGET_GROUP] = response_to_target_group;
	fn_notify_local_entity[t][FORCE_TASK_CREATION] = response_to_task_creation;
	fn_notify_local_entity[t][FORCE_TASK_COMPLETED] = response_to_task_result;
	fn_notify_local_entity[t][FORCE_TASK_FAILED] = response_to_task_result;
	fn_notify_local_entity[t][FORCE_VACANT_FARP] = response_to_vacant_farp;
	fn_notify_local_entity[t][FORCE_WAYPOINT_REACHED] = response_to_waypoint_reached;
}
