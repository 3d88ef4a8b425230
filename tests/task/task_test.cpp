// The task entity: its database, creation and lists, timers and termination, the
// assessment of success, and the risk of a route across the sector grid.

#include <gtest/gtest.h>

#include <vector>

#include "engine/system/memory.h"
#include "engine/system/timing.h"
#include "source/entity/entity_types.h"
#include "source/entity/special/force/force_names.h"
#include "source/entity/special/sector/sector.h"
#include "source/entity/special/task/task.h"
#include "source/entity/special/waypoint/waypoint.h"
#include "source/entity/system/entity.h"
#include "source/entity/system/en_world.h"
#include "source/global/comms_model.h"
#include "tests/support/test_support.h"

namespace {

// A stand-in group with a task stack; a stand-in keysite an objective can be; a
// stand-in vehicle whose threats the sectors count.
struct stand_in_group
{
	// Holds the tasks assigned to the group, the current one first.
	list_root task_stack_root;
};

// The dependent list holds tasks that have this keysite as their objective, the air list those
// that start from it.
struct stand_in_keysite
{
	list_root dependent_root;
	list_root air_task_root;
	vec3d position;
	float efficiency, minimum_efficiency;
};

struct stand_in_vehicle
{
	// add_threat fills these by position, so their order matters.
	int side, surface_to_air;
};

// The termination reasons told to groups, in order of arrival. SetUp empties it, since it outlives
// each test.
std::vector<int> group_heard;

// The field is a template argument, so every field gets a plain function of its own that fits the
// entity system's function table, which has no place for extra data.
template <typename T, float T::*field>
float get_float_field(entity *en, int)
{
	return static_cast<T *>(en->raw)->*field;
}

entity *create_plain(int type, int index, const entity_argument_list *attributes)
{
	entity *en = allocate_local_entity(type, index);
	if (en)
		set_local_entity_attributes(en, attributes);
	return en;
}

void destroy_plain(entity *en)
{
	free_local_entity(en);
}

void destroy_group(entity *en)
{
	// The tasks are unlinked before the group is freed; otherwise they would keep a link to a
	// parent that is gone.
	unlink_local_entity_children(en, LIST_TYPE_TASK_STACK);
	free_local_entity(en);
}

void destroy_keysite(entity *en)
{
	// A keysite is the parent in two lists, and both must be emptied before it is freed.
	unlink_local_entity_children(en, LIST_TYPE_TASK_DEPENDENT);
	unlink_local_entity_children(en, LIST_TYPE_AIR_TASK);
	free_local_entity(en);
}

int group_hears(int, entity *, entity *, entity_argument_reader *args)
{
	// The first argument of the message is the reason the task ended.
	group_heard.push_back(read_entity_argument_int(args));
	return 1;
}

// Answers as a living ground vehicle. Types installed for it but not listed here, such as
// INT_TYPE_IDENTIFY_AIRCRAFT, fall through to 0, which means no.
int vehicle_int(entity *en, int int_type)
{
	stand_in_vehicle *v = static_cast<stand_in_vehicle *>(en->raw);
	switch (int_type)
	{
		case INT_TYPE_ALIVE:
		case INT_TYPE_IDENTIFY_VEHICLE: return 1;
		case INT_TYPE_SIDE: return v->side;
		case INT_TYPE_MOVEMENT_TYPE: return 2;
		case INT_TYPE_POTENTIAL_SURFACE_TO_AIR_THREAT: return v->surface_to_air;
		default: return 0;
	}
}

void install_stand_ins(void)
{
	int t = ENTITY_TYPE_GROUP;
	// The size must be that of the struct the accessors cast raw to; with a smaller one they would
	// read and write past the entity's data.
	set_entity_type_data_size(t, sizeof(stand_in_group));
	fn_create_local_entity[t] = create_plain;
	fn_destroy_local_entity[t] = fn_destroy_local_entity_family[t] = destroy_group;
	install_list_root<stand_in_group, &stand_in_group::task_stack_root>(t, LIST_TYPE_TASK_STACK);

	t = ENTITY_TYPE_KEYSITE;
	set_entity_type_data_size(t, sizeof(stand_in_keysite));
	fn_create_local_entity[t] = create_plain;
	fn_destroy_local_entity[t] = fn_destroy_local_entity_family[t] = destroy_keysite;
	install_list_root<stand_in_keysite, &stand_in_keysite::dependent_root>(t, LIST_TYPE_TASK_DEPENDENT);
	install_list_root<stand_in_keysite, &stand_in_keysite::air_task_root>(t, LIST_TYPE_AIR_TASK);
	fn_get_local_entity_float_value[t][FLOAT_TYPE_EFFICIENCY] = get_float_field<stand_in_keysite, &stand_in_keysite::efficiency>;
	fn_get_local_entity_float_value[t][FLOAT_TYPE_MINIMUM_EFFICIENCY] = get_float_field<stand_in_keysite, &stand_in_keysite::minimum_efficiency>;
	fn_get_local_entity_vec3d[t][VEC3D_TYPE_POSITION] = [](entity *en, int, vec3d *v) { *v = static_cast<stand_in_keysite *>(en->raw)->position; };

	t = ENTITY_TYPE_ROUTED_VEHICLE;
	set_entity_type_data_size(t, sizeof(stand_in_vehicle));
	fn_create_local_entity[t] = create_plain;
	fn_destroy_local_entity[t] = fn_destroy_local_entity_family[t] = destroy_plain;
	// vehicle_int is entered for each value separately; a type missing from this list would not
	// reach its switch.
	for (int i : {INT_TYPE_ALIVE, INT_TYPE_IDENTIFY_AIRCRAFT, INT_TYPE_IDENTIFY_VEHICLE, INT_TYPE_SIDE, INT_TYPE_MOVEMENT_TYPE, INT_TYPE_POTENTIAL_SURFACE_TO_AIR_THREAT,
			 INT_TYPE_POTENTIAL_SURFACE_TO_SURFACE_THREAT})
		fn_get_local_entity_int_value[t][i] = vehicle_int;
}

void install_stand_in_messages(void)
{
	// Lets a test see through group_heard when and why a task on a group's stack ended.
	fn_notify_local_entity[ENTITY_TYPE_GROUP][TASK_TERMINATED] = group_hears;
}

struct task_test : ::testing::Test
{
	void SetUp() override
	{
		// The entity system is built up from here: map size and type masters come first, then
		// initialise_entity_system, and only then entities.
		set_comms_model(COMMS_MODEL_SERVER);
		// 8 by 8 sectors of 2048 units; centre_of relies on the same sector size.
		set_map_dimensions(8, 8, 2048);
		register_entity_type_master(overload_task_functions, overload_task_message_responses);
		register_entity_type_master(overload_waypoint_functions, overload_waypoint_message_responses);
		register_entity_type_master(install_stand_ins, install_stand_in_messages);
		initialise_entity_system(2000);
		create_local_only_entities(0);
		group_heard.clear();
	}
	void TearDown() override
	{
		// Entities go first, while the system and the destroy functions installed by the masters
		// are still in place.
		destroy_all_local_entities();
		deinitialise_entity_system();
		unregister_entity_type_masters();
	}

	// A task of the side with its route (owned by the task from here).
	entity *make_task(int sub_type, std::vector<vec3d> route, int side = SIDE_BLUE_FORCE, entity *objective = nullptr, entity *stack = nullptr,
		float start_timer = 0.0f, float user_data = 0.0f)
	{
		// One node more than the route has points, for the end mark. A route of two points takes
		// three nodes but is stored with length 2. The memory must come from allocate_memory,
		// because the task takes it over.
		vec3d *nodes = static_cast<vec3d *>(allocate_memory((int)((route.size() + 1) * sizeof(vec3d))));
		for (std::size_t i = 0; i < route.size(); i++)
			nodes[i] = route[i];
		nodes[route.size()] = {-1.0f, -1.0f, -1.0f};
		// The attributes are variadic, so each value must have exactly the type its reader takes:
		// floats travel as double and the node pointer as void *. ENTITY_ATTR_END closes the list.
		// A null objective or stack leaves the task without that parent. Movement type 1 makes it
		// an air task.
		return create_local_entity(ENTITY_TYPE_TASK, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, sub_type, ENTITY_ATTR_INT_VALUE, INT_TYPE_SIDE,
			side, ENTITY_ATTR_INT_VALUE, INT_TYPE_MOVEMENT_TYPE, 1, ENTITY_ATTR_INT_VALUE, INT_TYPE_ROUTE_LENGTH, (int)route.size(), ENTITY_ATTR_PTR_VALUE,
			PTR_TYPE_ROUTE_NODE, (void *)nodes, ENTITY_ATTR_PARENT, LIST_TYPE_TASK_DEPENDENT, objective, ENTITY_ATTR_PARENT, LIST_TYPE_TASK_STACK, stack,
			ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_START_TIMER, (double)start_timer, ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_TASK_USER_DATA,
			(double)user_data, ENTITY_ATTR_END);
	}

	void set_side(int x, int z, int side) { set_local_entity_int_value(get_local_raw_sector_entity(x, z), INT_TYPE_SIDE, side); }

	void add_threat(int x, int z, int side, int threat)
	{
		// The side and threat must be in place before the next call, as the sector counts what the
		// vehicle reports through vehicle_int.
		entity *v = create_local_entity(ENTITY_TYPE_ROUTED_VEHICLE, -1, ENTITY_ATTR_END);
		*static_cast<stand_in_vehicle *>(v->raw) = {side, threat};
		add_entity_to_sector_counts(get_local_raw_sector_entity(x, z), v);
	}

	void run_updates(entity *task, int passes, float seconds)
	{
		set_delta_time(seconds);
		// An update can terminate and destroy the task, so its type is checked before each pass
		// and the loop ends early once it is no longer a task.
		for (int i = 0; i < passes && get_local_entity_type(task) == ENTITY_TYPE_TASK; i++)
			update_client_server_entity(task);
	}
};

vec3d centre_of(int x, int z)
{
	// Sector (3, 3), for example, has its centre at x = z = 3 * 2048 + 1024 = 7168.
	return {(float)x * 2048.0f + 1024.0f, 0.0f, (float)z * 2048.0f + 1024.0f};
}

}  // namespace

TEST(TaskDatabase, RowsAndTheirListTypes)
{
	EXPECT_STREQ(task_database[TASK_VISIT].full_name, "Coastal Patrol");
	EXPECT_STREQ(task_database[TASK_FLIGHT_COMMAND].short_name, "FLGHT");
	// A row may lack a short name, and then holds null rather than an empty string.
	EXPECT_EQ(task_database[TASK_LANDING].short_name, nullptr);
	EXPECT_EQ(task_database[TASK_DEEP_STRIKE].base_risk, 4);
	EXPECT_EQ(task_database[TASK_SCOUT].default_target_type, 0x408);
	EXPECT_EQ(task_database[TASK_ESCORT].stop_waypoint, WAYPOINT_ESCORT_RESYNC);
	EXPECT_EQ(task_database[TASK_ESCORT].start_formation, 20);
	EXPECT_EQ(task_database[TASK_RESCUE].route_formation, 1);
	EXPECT_EQ(task_database[TASK_ENGAGE].unused, 4);
	EXPECT_EQ(task_database[TASK_REPAIR].transport_capacity, 6);
	EXPECT_EQ(task_database[TASK_FLIGHT_COMMAND].pass_percentage, 0);
	EXPECT_EQ(task_database[TASK_RECON].profile[6], 10);
	// The first argument picks air (1), ground (2) or sea (3), the second unassigned (0), assigned
	// (1) or completed (2). Another movement type, such as 4, is fatal.
	EXPECT_EQ(get_movement_type_task_list_type(1, 0), LIST_TYPE_AIR_TASK);
	EXPECT_EQ(get_movement_type_task_list_type(2, 1), LIST_TYPE_ASSIGNED_GROUND_TASK);
	EXPECT_EQ(get_movement_type_task_list_type(3, 2), LIST_TYPE_COMPLETED_SEA_TASK);
	EXPECT_FATAL(get_movement_type_task_list_type(4, 0), "TASK: no list type for task");
}

TEST_F(task_test, CreationDefaultsAndTheNewestTaskOnAStackFirst)
{
	entity *group = create_local_entity(ENTITY_TYPE_GROUP, -1, ENTITY_ATTR_END);
	entity *first = make_task(TASK_RECON, {{100, 0, 100}}, SIDE_BLUE_FORCE, nullptr, nullptr, 30.0f);
	EXPECT_EQ(get_local_entity_int_value(first, INT_TYPE_TASK_TARGET_SOURCE), TASK_TARGET_SOURCE_NONE);
	EXPECT_EQ(get_local_entity_int_value(first, INT_TYPE_LIST_TYPE), 63);
	EXPECT_EQ(get_local_entity_float_value(first, FLOAT_TYPE_EXPIRE_TIMER), 30.0f);   // from the start timer
	EXPECT_EQ(get_local_entity_int_value(first, INT_TYPE_UPDATEABLE), 1);
	EXPECT_STREQ(get_local_entity_string(first, STRING_TYPE_FULL_NAME), "Recon");
	EXPECT_EQ(get_local_entity_int_value(first, INT_TYPE_TASK_STOP_WAYPOINT), WAYPOINT_RECON);
	// An updateable task is entered in the update list on creation; the advance below must have no
	// parent there.
	EXPECT_NE(get_local_entity_parent(first, LIST_TYPE_UPDATE), nullptr);
	vec3d stop;
	get_local_entity_vec3d(first, VEC3D_TYPE_STOP_POSITION, &stop);
	EXPECT_EQ(stop.x, 100.0f);
	// advances, landings and the like are not updated
	entity *advance = make_task(TASK_ADVANCE, {{100, 0, 100}});
	EXPECT_EQ(get_local_entity_parent(advance, LIST_TYPE_UPDATE), nullptr);
	EXPECT_EQ(get_local_entity_int_value(advance, INT_TYPE_UPDATEABLE), 0);

	// The task inserted last comes first, so the stack reads advance, recon.
	insert_task_by_urgency(first, LIST_TYPE_TASK_STACK, group);
	insert_task_by_urgency(advance, LIST_TYPE_TASK_STACK, group);
	EXPECT_EQ(get_local_entity_first_child(group, LIST_TYPE_TASK_STACK), advance);
	EXPECT_EQ(get_local_entity_child_succ(advance, LIST_TYPE_TASK_STACK), first);
	EXPECT_EQ(get_local_group_primary_task(group), advance);
	// Given a stack at creation, the task goes to the front by itself, without
	// insert_task_by_urgency.
	entity *engage = make_task(TASK_ENGAGE, {{100, 0, 100}}, SIDE_BLUE_FORCE, nullptr, group);
	EXPECT_EQ(get_local_entity_first_child(group, LIST_TYPE_TASK_STACK), engage);
	// The search for the primary task passes over the engagement on top and finds the advance
	// beneath it.
	EXPECT_EQ(get_local_group_primary_task(group), advance);   // an engagement is not primary
}

TEST_F(task_test, AnUnassignedTaskExpiresByItsExpireTimerUnlessItIsNotUpdateable)
{
	entity *recon = make_task(TASK_RECON, {{100, 0, 100}}, SIDE_BLUE_FORCE, nullptr, nullptr, 15.0f);
	// The index is taken while the task exists. After the termination the entity is looked up by
	// it instead of through the old pointer.
	const int index = get_local_entity_index(recon);
	run_updates(recon, 1, 1.0f);   // the first pass looks: 14 s left
	EXPECT_EQ(get_local_entity_type(recon), ENTITY_TYPE_TASK);
	// 30 passes of one second are well beyond the 14 s left, so the test doesn't depend on the
	// exact pass in which the expiry is noticed.
	run_updates(recon, 30, 1.0f);
	EXPECT_EQ(get_local_entity_type(get_local_entity_safe_ptr(index)), ENTITY_TYPE_UNKNOWN);   // terminated and gone

	entity *retreat = make_task(TASK_RETREAT, {{100, 0, 100}});
	// A retreat isn't updateable, so 40 s pass without effect and it is still in progress.
	run_updates(retreat, 40, 1.0f);
	EXPECT_EQ(get_local_entity_type(retreat), ENTITY_TYPE_TASK);
	EXPECT_EQ(get_local_entity_int_value(retreat, INT_TYPE_TASK_TERMINATED), TASK_TERMINATED_IN_PROGRESS);
}

TEST_F(task_test, AnAssignedTaskSpendsItsStopTimeOnlyOnTopOfItsStack)
{
	entity *group = create_local_entity(ENTITY_TYPE_GROUP, -1, ENTITY_ATTR_END);
	entity *task = make_task(TASK_SCOUT, {{100, 0, 100}}, SIDE_BLUE_FORCE, nullptr, group, 100.0f);
	set_local_entity_float_value(task, FLOAT_TYPE_STOP_TIMER, 25.0f);
	// Created after the scout task, the engagement lies above it on the stack.
	entity *engage = make_task(TASK_ENGAGE, {{100, 0, 100}}, SIDE_BLUE_FORCE, nullptr, group);
	// 50 s pass, twice the stop time, but none of it counts while the engagement is on top.
	run_updates(task, 5, 10.0f);
	EXPECT_EQ(get_local_entity_float_value(task, FLOAT_TYPE_STOP_TIMER), 25.0f);   // not on top
	destroy_local_entity(engage);
	// With the engagement gone the scout task is on top, and two passes of 10 s take 25 down to 5.
	run_updates(task, 2, 10.0f);
	EXPECT_EQ(get_local_entity_float_value(task, FLOAT_TYPE_STOP_TIMER), 5.0f);
	EXPECT_TRUE(group_heard.empty());
	// The last 10 s use up the remaining 5, and the group hears of it exactly once.
	run_updates(task, 1, 10.0f);
	EXPECT_EQ(group_heard, std::vector<int>{TASK_TERMINATED_STOP_TIME_REACHED});
}

TEST_F(task_test, APlayerTaskStaysWithItsReasonAndDependantsHearOfTheEnd)
{
	entity *player = make_task(TASK_RECON, {{100, 0, 100}});
	// This flag makes the difference: an ended task without it is destroyed, while a player's task
	// stays and keeps its reason.
	set_local_entity_int_value(player, INT_TYPE_PLAYER_TASK, 1);
	entity *keysite = create_local_entity(ENTITY_TYPE_KEYSITE, -1, ENTITY_ATTR_END);
	(void)keysite;
	// The reason is a variadic argument that is read back as an int, hence the cast.
	notify_local_entity(TASK_TERMINATED, player, nullptr, (int)TASK_TERMINATED_TASK_CANCELLED);
	EXPECT_EQ(get_local_entity_type(player), ENTITY_TYPE_TASK);
	EXPECT_EQ(get_local_entity_int_value(player, INT_TYPE_TASK_TERMINATED), TASK_TERMINATED_TASK_CANCELLED);
}

TEST_F(task_test, SuccessBySubTypeAndHowTheTaskEnded)
{
	// the BAI's sector: threats of the other side against the strength stored at creation
	const vec3d target = centre_of(3, 3);
	add_threat(3, 3, SIDE_RED_FORCE, 4);
	entity *bai = make_task(TASK_BATTLEFIELD_AIR_INTERDICTION, {centre_of(0, 0), target}, SIDE_BLUE_FORCE, nullptr, nullptr, 0.0f, 10.0f);
	// Blue's target sector holds a red threat of 4 against a stored strength of 10: 1 - 4 / 10 =
	// 0.6.
	EXPECT_NEAR(assess_task_success(bai, TASK_TERMINATED_WAYPOINT_ROUTE_COMPLETE), 0.6f, 1e-6f);
	entity *no_strength = make_task(TASK_BATTLEFIELD_AIR_INTERDICTION, {target}, SIDE_BLUE_FORCE);
	// The user data is 0, so there is no strength to compare with; the result is 0 instead of a
	// division by zero.
	EXPECT_EQ(assess_task_success(no_strength, TASK_TERMINATED_WAYPOINT_ROUTE_COMPLETE), 0.0f);
	// The threats add up to 24, which would give 1 - 24 / 10 = -1.4.
	add_threat(3, 3, SIDE_RED_FORCE, 20);
	EXPECT_EQ(assess_task_success(bai, TASK_TERMINATED_WAYPOINT_ROUTE_COMPLETE), 0.0f);   // clamped

	// a deep strike whose keysite fell below its minimum succeeded, whatever else
	entity *keysite = create_local_entity(ENTITY_TYPE_KEYSITE, -1, ENTITY_ATTR_END);
	stand_in_keysite *k = static_cast<stand_in_keysite *>(keysite->raw);
	// 0.9 lies below the minimum of 0.95, so the strike counts as a full success even though the
	// group aborted.
	k->efficiency = 0.9f;
	k->minimum_efficiency = 0.95f;
	entity *strike = make_task(TASK_DEEP_STRIKE, {target}, SIDE_BLUE_FORCE, keysite, nullptr, 0.0f, 0.8f);
	EXPECT_EQ(assess_task_success(strike, TASK_TERMINATED_GROUP_ABORTED), 1.0f);
	// Now 0.6 is above the minimum of 0.5, so the strike gets only a partial success from the
	// efficiency.
	k->minimum_efficiency = 0.5f;
	k->efficiency = 0.6f;
	EXPECT_NEAR(assess_task_success(strike, TASK_TERMINATED_GROUP_ABORTED), 0.4f, 1e-6f);

	const struct
	{
		// The same sub-type can give different results: a recon succeeds when its route is
		// complete and fails when its stop time runs out.
		int sub_type, termination;
		float success;
	} cases[] = {
		{TASK_ENGAGE, TASK_TERMINATED_OBJECTIVE_MESSAGE, 1.0f},
		{TASK_ESCORT, TASK_TERMINATED_WAYPOINT_ROUTE_COMPLETE, 0.0f},
		{TASK_RECON, TASK_TERMINATED_WAYPOINT_ROUTE_COMPLETE, 1.0f},
		{TASK_RECON, TASK_TERMINATED_STOP_TIME_REACHED, 0.0f},
		{TASK_LANDING, TASK_TERMINATED_WAYPOINT_ROUTE_COMPLETE, 0.0f},
		// a flight command can come from a campaign file: it assesses 0, not fatal
		{TASK_FLIGHT_COMMAND, TASK_TERMINATED_WAYPOINT_ROUTE_COMPLETE, 0.0f},
	};
	for (const auto &c : cases)
		EXPECT_EQ(assess_task_success(make_task(c.sub_type, {target}), c.termination), c.success) << c.sub_type;
	entity *strange = make_task(TASK_RECON, {target});
	// 40 is no known sub-type; the raw setter puts it straight into the task so that the
	// assessment meets it.
	set_local_entity_raw_int_value(strange, INT_TYPE_ENTITY_SUB_TYPE, 40);
	EXPECT_FATAL(assess_task_success(strange, TASK_TERMINATED_WAYPOINT_ROUTE_COMPLETE), "TASK: assessing unknown task 40");
	// The real sub-type is put back before TearDown destroys the task, so nothing there has to
	// deal with sub-type 40.
	set_local_entity_raw_int_value(strange, INT_TYPE_ENTITY_SUB_TYPE, TASK_RECON);
}

TEST_F(task_test, RouteRiskCountsTheCellsOfEachLeg)
{
	// All sectors start blue, the side of the tasks here, so only those set to red below count as
	// enemy. They stay red for the rest of the test, and later routes avoid the ones they don't
	// mean to count.
	for (int x = 0; x < 8; x++)
		for (int z = 0; z < 8; z++)
			set_side(x, z, SIDE_BLUE_FORCE);
	// a route of one point away from a keysite visits its cell twice
	int threat = -1, enemy = -1;
	set_side(5, 5, SIDE_RED_FORCE);
	add_threat(5, 5, SIDE_RED_FORCE, 3);
	entity *one = make_task(TASK_RECON, {centre_of(5, 5)});
	// The sum is the base risk 1, the threat 2 and half of the 2 enemy cells. The vehicle's threat
	// of 3 adds 1 for each of the two visits.
	EXPECT_EQ(assess_task_route_risk(one, &threat, &enemy), 1 + 2 + 1);
	EXPECT_EQ(threat, 2);
	EXPECT_EQ(enemy, 2);

	// along x from (0, 2) to (4, 2) then back to (2, 2): the shared cells count per leg
	set_side(2, 2, SIDE_RED_FORCE);
	set_side(3, 2, SIDE_RED_FORCE);
	// The first leg covers x = 0 to 4, the second x = 4 down to 2, and the last point is counted
	// once more.
	entity *there_and_back = make_task(TASK_DEEP_STRIKE, {centre_of(0, 2), centre_of(4, 2), centre_of(2, 2)});
	// Base risk 4, no threat, and half of 5 enemy cells in whole numbers, which is 2. The enemy
	// output may be null when it isn't wanted.
	EXPECT_EQ(assess_task_route_risk(there_and_back, &threat, nullptr), 4 + 0 + 2);
	assess_task_route_risk(there_and_back, &threat, &enemy);
	// (2,2) and (3,2) in the first leg, (3,2) and (2,2) in the second, (2,2) at the end
	EXPECT_EQ(enemy, 5);
	// The red sectors on this route hold no vehicles; the only one stands in (5, 5).
	EXPECT_EQ(threat, 0);

	// a diagonal leg by Bresenham: (0,0) to (3,1) visits (0,0) (1,0) (2,1) (3,1), then the end
	set_side(1, 0, SIDE_RED_FORCE);
	set_side(2, 1, SIDE_RED_FORCE);
	set_side(1, 1, SIDE_RED_FORCE);   // not on the line
	entity *diagonal = make_task(TASK_RECON, {centre_of(0, 0), centre_of(3, 1)});
	assess_task_route_risk(diagonal, &threat, &enemy);
	// (1, 0) and (2, 1) are counted; a walk that also touched (1, 1) would give 3.
	EXPECT_EQ(enemy, 2);

	// under a keysite the walk starts at the keysite
	entity *keysite = create_local_entity(ENTITY_TYPE_KEYSITE, -1, ENTITY_ATTR_END);
	// The position is written into the raw data after creation; the walk obtains it through the
	// position function installed for keysites.
	static_cast<stand_in_keysite *>(keysite->raw)->position = centre_of(1, 0);
	entity *under = make_task(TASK_RECON, {centre_of(2, 1)});
	// The task is taken out of its air task list before it is entered under the keysite, since one
	// set of links can't serve two places.
	delete_local_entity_from_parents_child_list(under, LIST_TYPE_AIR_TASK);
	insert_local_entity_into_parents_child_list(under, LIST_TYPE_AIR_TASK, keysite, nullptr);
	assess_task_route_risk(under, &threat, &enemy);
	// Without the keysite a route of one point would count (2, 1) twice and give 2.
	EXPECT_EQ(enemy, 3);   // (1,0) (2,1), then (2,1) again at the end
}

TEST_F(task_test, ASavedTaskAndItsWaypointsComeBackWhole)
{
	// (without a session: the loader makes the session a saved game's lists come back to)
	entity *task = make_task(TASK_RECON, {centre_of(1, 1), centre_of(2, 3)}, SIDE_RED_FORCE, nullptr, nullptr, 40.0f, 0.5f);
	set_local_entity_int_value(task, INT_TYPE_LIST_TYPE, LIST_TYPE_AIR_TASK);
	set_local_entity_float_value(task, FLOAT_TYPE_STOP_TIMER, 12.5f);
	set_local_entity_int_value(task, INT_TYPE_TASK_DIFFICULTY, 7);
	entity *first = create_local_entity(ENTITY_TYPE_WAYPOINT, -1, ENTITY_ATTR_PARENT, LIST_TYPE_WAYPOINT, task, ENTITY_ATTR_INT_VALUE,
		INT_TYPE_ENTITY_SUB_TYPE, WAYPOINT_NAVIGATION, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, 1000.0, 50.0, 2000.0, ENTITY_ATTR_END);
	// Naming the first waypoint as predecessor places this one behind it, the order checked after
	// loading.
	create_local_entity(ENTITY_TYPE_WAYPOINT, -1, ENTITY_ATTR_PARENT, LIST_TYPE_WAYPOINT, task, ENTITY_ATTR_CHILD_PRED, LIST_TYPE_WAYPOINT, first,
		ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, WAYPOINT_RECON, ENTITY_ATTR_INT_VALUE, INT_TYPE_WAYPOINT_CRITERIA, 0x104, ENTITY_ATTR_VEC3D,
		VEC3D_TYPE_POSITION, 3000.0, 60.0, 4000.0, ENTITY_ATTR_END);
	// The rebuilt world holds new entities, so the old pointers are useless after the reset; the
	// index is what finds the task again.
	const int task_index = get_local_entity_index(task);

	// the map's fixed types are not part of this world
	reset_session_block_functions();
	std::vector<unsigned char> stream(1 << 20);
	// Goes in as the room in the buffer and comes out as the bytes written, which is the length
	// unpack_session gets.
	int used = (int)stream.size();
	ASSERT_EQ(pack_session(stream.data(), &used, PACK_MODE_SAVED_GAME), 0);
	// Empties the world, so what is found below can only come from the stream. The local-only
	// entities are made again before unpacking, as SetUp did at first.
	reinitialise_entity_system();
	reset_session_block_functions();
	create_local_only_entities(0);
	ASSERT_EQ(unpack_session(stream.data(), used, PACK_MODE_SAVED_GAME), 0) << get_last_entity_data_error();

	entity *back = get_local_entity_safe_ptr(task_index);
	ASSERT_EQ(get_local_entity_type(back), ENTITY_TYPE_TASK);
	EXPECT_EQ(get_local_entity_int_value(back, INT_TYPE_ENTITY_SUB_TYPE), TASK_RECON);
	EXPECT_EQ(get_local_entity_int_value(back, INT_TYPE_SIDE), SIDE_RED_FORCE);
	EXPECT_EQ(get_local_entity_int_value(back, INT_TYPE_TASK_DIFFICULTY), 7);
	EXPECT_EQ(get_local_entity_int_value(back, INT_TYPE_ROUTE_LENGTH), 2);
	EXPECT_EQ(get_local_entity_float_value(back, FLOAT_TYPE_STOP_TIMER), 12.5f);
	EXPECT_EQ(get_local_entity_float_value(back, FLOAT_TYPE_TASK_USER_DATA), 0.5f);
	const vec3d *route = static_cast<const vec3d *>(get_local_entity_ptr_value(back, PTR_TYPE_ROUTE_NODE));
	ASSERT_NE(route, nullptr);
	// Positions are compared with a tolerance of one unit, while the timer and the user data above
	// must come back exactly.
	EXPECT_NEAR(route[1].x, centre_of(2, 3).x, 1.0f);
	// The end mark is there again behind the two points, although the route length doesn't count
	// it.
	EXPECT_EQ(route[2].x, -1.0f);
	EXPECT_EQ(get_local_entity_int_value(back, INT_TYPE_LIST_TYPE), LIST_TYPE_AIR_TASK);
	// Being on the update list must be restored too, or the loaded task's timers would stand
	// still.
	EXPECT_NE(get_local_entity_parent(back, LIST_TYPE_UPDATE), nullptr);
	entity *wp = get_local_entity_first_child(back, LIST_TYPE_WAYPOINT);
	ASSERT_NE(wp, nullptr);
	// The tags show that the order survived: the navigation waypoint comes first with 'A', the
	// recon waypoint after it with 'X'.
	EXPECT_EQ(get_local_entity_char_value(wp, CHAR_TYPE_TAG), 'A');
	entity *second = get_local_entity_child_succ(wp, LIST_TYPE_WAYPOINT);
	ASSERT_NE(second, nullptr);
	EXPECT_EQ(get_local_entity_int_value(second, INT_TYPE_WAYPOINT_CRITERIA), 0x104);
	EXPECT_EQ(get_local_entity_char_value(second, CHAR_TYPE_TAG), 'X');
	vec3d p;
	get_local_entity_vec3d(second, VEC3D_TYPE_POSITION, &p);
	EXPECT_NEAR(p.z, 4000.0f, 1.0f);
}
