// The debriefing: points from the task's level, rating and kills; whether it counts; the
// tour of duty's bonus and countdown; and what applying it gives the pilot.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/system/timing.h"
#include "engine/system/memory.h"
#include "source/entity/special/task/task.h"
#include "source/entity/special/waypoint/waypoint.h"
#include "source/global/front_end_records.h"
#include "source/global/game_state.h"
#include "source/global_options.h"
#include "source/misc/file_tag.h"
#include "source/options.h"
#include "source/ui_menu/debriefing.h"
#include "source/ui_menu/player_log.h"
#include "tests/entity/entity_fixture.h"
#include "tests/support/test_support.h"

namespace {

// Checks how a finished mission turns into points, tour time and a pilot's record. The first tests
// call the points and counting rules directly; the fixture's tests drive the global debriefing as
// a mission does: start_mission_debriefing opens it on a task, destroyed entities are added while
// it is open, finish_mission_debriefing rates it, and apply_mission_debriefing credits the current
// pilot and closes it. That order matters, as kills before the start and a finish for another task
// are ignored. The debriefing, gametype, global_options and the pilot list are shared globals, so
// they are put back after a test.
TEST(DebriefingPoints, PointsFromTheTaskLevelRatingAndKills)
{
	// The level times the rating in per cent, plus 10 for each enemy, less 1000 for each friendly,
	// cut to a whole number and held at 0 or more. Level 3 with a rating of 0.5 gives 3 x 50 =
	// 150; in the last row one friendly outweighs a full rating, so the result is 0 and not
	// negative.
	struct { int task_type; float rating; int enemy, friendly, points; } cases[] = {
		{TASK_DEEP_STRIKE, 0.8f, 3, 0, 350},                 // trunc (4 x 80 + 30)
		{TASK_COMBAT_AIR_PATROL, 1.0f, 50, 1, 0},            // max (0, 100 + 500 - 1000)
		{TASK_CLOSE_AIR_SUPPORT, 0.5f, 0, 0, 150},
		{TASK_CLOSE_AIR_SUPPORT, 0.333f, 1, 0, 109},         // trunc (3 x 33.3 + 10)
		{TASK_TAKEOFF, 1.0f, 2, 0, 20},                      // level 0: kills only
		{TASK_SUPPRESSION_OF_ENEMY_AIR_DEFENCES, 1.0f, 0, 1, 0},
	};
	for (const auto &c : cases)
		EXPECT_EQ(get_mission_points(task_database[c.task_type].base_risk, c.rating, c.enemy, c.friendly), c.points)
			<< entity_sub_type_task_names[c.task_type];
	// the levels the points use
	struct { int task_type, level; } levels[] = {{TASK_NOTHING, 0}, {TASK_ESCORT, 1}, {TASK_TROOP_INSERTION, 2}, {TASK_INTERCEPT, 3},
		{TASK_DEEP_STRIKE, 4}, {TASK_VISIT, 0}};
	for (const auto &l : levels)
		EXPECT_EQ(task_database[l.task_type].base_risk, l.level) << entity_sub_type_task_names[l.task_type];
}

// "game.cfg" keeps four realism bits for each of four groups of game types (Free Flight,
// Dynamic Missions, the campaign, the others); only Dynamic Missions' own group decides
// whether its missions count.
TEST(DebriefingPoints, OnlyTheCampaignAndFairDynamicMissionsCount)
{
	const int options[] = {SESSION_OPTION_INFINITE_WEAPONS, SESSION_OPTION_INFINITE_FUEL, SESSION_OPTION_INVULNERABLE, SESSION_OPTION_SUPPRESS_AI_FIRE};
	for (int group = 0; group < 4; group++)
		for (int option : options)
		{
			// A shift by group * 4 moves the option into that group's own four bits: group 1,
			// Dynamic Missions, has bits 4 to 7. One bit is set at a time, so each option is
			// judged alone.
			global_options.session_options = option << (group * 4);
			// Suppressed AI fire is the one option that leaves a Dynamic Mission counting even
			// when it is set in group 1.
			const int unfair = group == 1 && option != SESSION_OPTION_SUPPRESS_AI_FIRE;
			struct { int game_type, counts; } cases[] = {
				{GAME_TYPE_DYNAMIC_CAMPAIGN, 1},
				{GAME_TYPE_DYNAMIC_MISSIONS, !unfair},
				{GAME_TYPE_FREE_FLIGHT, 0},
				{GAME_TYPE_SPECIAL, 0},
				{GAME_TYPE_DEMO, 0},
			};
			for (const auto &c : cases)
			{
				gametype = c.game_type;
				EXPECT_EQ(get_debriefing_counts(), c.counts) << "game type " << c.game_type << " group " << group << " option " << option;
			}
		}
	gametype = GAME_TYPE_DYNAMIC_MISSIONS;
	global_options.session_options = 0;
	EXPECT_EQ(get_debriefing_counts(), 1) << "no realism option at all";
	// the defaults give Free Flight infinite fuel; Dynamic Missions still count
	set_global_options_defaults();
	// The infinite fuel bit is now set, but in Free Flight's group, so reading the bits without
	// regard to their group would give 0 here.
	EXPECT_EQ(get_debriefing_counts(), 1);
	gametype = GAME_TYPE_INVALID;
	set_global_options_defaults();
}

// A task without a route, among the entity tests' things.
entity *make_task(int sub_type)
{
	vec3d *nodes = static_cast<vec3d *>(allocate_memory((int)sizeof(vec3d)));
	nodes[0] = {-1.0f, -1.0f, -1.0f};
	// The arguments are read as a run of attributes and values, so ENTITY_ATTR_END has to close
	// the list, and the cast to void * is needed because nothing converts a variadic argument. The
	// task is on side 1, the side the fixture gives the player.
	return create_local_entity(ENTITY_TYPE_TASK, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, sub_type, ENTITY_ATTR_INT_VALUE, INT_TYPE_SIDE,
		1, ENTITY_ATTR_INT_VALUE, INT_TYPE_MOVEMENT_TYPE, 1, ENTITY_ATTR_INT_VALUE, INT_TYPE_ROUTE_LENGTH, 0, ENTITY_ATTR_PTR_VALUE,
		PTR_TYPE_ROUTE_NODE, (void *)nodes, ENTITY_ATTR_END);
}

// A mission on a task of its own, with a pilot to credit.
struct debriefing_fixture : EntityTest
{
	player_log *pilot = nullptr;
	entity *task = nullptr;

	void SetUp() override
	{
		// The task and waypoint types are registered before the base SetUp and unregistered after
		// the base TearDown, so the two functions mirror each other.
		register_entity_type_master(overload_task_functions, overload_task_message_responses);
		register_entity_type_master(overload_waypoint_functions, overload_waypoint_message_responses);
		EntityTest::SetUp();
		set_global_options_defaults();
		// Side 1 makes victims of side 2 enemies and victims of side 1 friendly fire; gunship type
		// 1 sends points to block 1 of the pilot, which lets a test see that block 0 stays at 0.
		global_options.player_side = 1;
		global_options.gunship_type = 1;
		command_line.command_line_no_pilot_rejection = 0;
		pilot = create_named_player_log("Ace");
		set_current_player_log(pilot);
		task = make_task(TASK_CLOSE_AIR_SUPPORT);
	}

	void TearDown() override
	{
		// Closes a debriefing the test left open, so the next test starts with none. It has to
		// come before free_player_logs, since applying credits the current pilot.
		apply_mission_debriefing();
		free_player_logs();
		clear_file_tag_variables();
		gametype = GAME_TYPE_INVALID;
		set_global_options_defaults();
		set_delta_time(0.0f);
		EntityTest::TearDown();
		unregister_entity_type_masters();
	}

	// Makes the victims test things of one type that differ only by side, so they all share one
	// node of the destroyed list. A count of 0 adds nothing, which the bonus table relies on.
	void destroy(int side, int count)
	{
		for (int i = 0; i < count; i++)
		{
			entity *victim = create_test_thing();
			get_test_thing(victim)->side = side;
			add_debriefing_destroyed_entity(victim);
		}
	}

	std::string row(int r)
	{
		char text[256];
		get_debriefing_row_value(r, text, sizeof text);
		return text;
	}
};

TEST_F(debriefing_fixture, KillsGoToOneNodePerTypeAndOnlyWhileADebriefingIsOpen)
{
	// This kill comes before any start and must leave no trace: the counts checked further down
	// are 2 and 1, not 3 and 1.
	destroy(2, 1);
	EXPECT_EQ(debriefing.destroyed, nullptr) << "no debriefing open yet";
	start_mission_debriefing(task);
	EXPECT_EQ(debriefing.active, 1);
	EXPECT_EQ(debriefing.task, task);
	destroy(2, 2);
	destroy(1, 1);
	ASSERT_NE(debriefing.destroyed, nullptr);
	EXPECT_EQ(debriefing.destroyed->next, nullptr) << "one node for one type and sub type";
	EXPECT_EQ(debriefing.destroyed->enemy_count, 2);
	EXPECT_EQ(debriefing.destroyed->friendly_count, 1);
	EXPECT_EQ(debriefing.enemy_kills, 2);
	EXPECT_EQ(debriefing.friendly_kills, 1);

	// a new task starts afresh
	start_mission_debriefing(task);
	EXPECT_EQ(debriefing.destroyed, nullptr);
	EXPECT_EQ(debriefing.enemy_kills, 0);
	start_mission_debriefing(nullptr);
	EXPECT_EQ(debriefing.active, 1) << "no task: nothing changes";

	// an entity that goes leaves no pointer behind
	set_debriefing_player_killed(task);
	// Both pointers named the same entity and both are cleared, while player_killed stays 1: the
	// death still counts after the killer is gone.
	forget_debriefing_entity(task);
	EXPECT_EQ(debriefing.task, nullptr);
	EXPECT_EQ(debriefing.killer, nullptr);
	EXPECT_EQ(debriefing.player_killed, 1);
}

TEST_F(debriefing_fixture, FinishingAnotherTaskIsIgnoredAndTheOwnTaskScores)
{
	gametype = GAME_TYPE_DYNAMIC_CAMPAIGN;
	start_mission_debriefing(task);
	// The fixture's task is close air support, level 3. Points are worked out from the type kept
	// in the debriefing and not from the entity, so this alone raises the level to 4: 4 x 80 + 3 x
	// 10 = 350.
	debriefing.task_type = TASK_DEEP_STRIKE;
	destroy(2, 3);
	// The sub type matches and the rating is full, yet the finish is ignored because it is another
	// entity: the debriefing compares the task itself.
	finish_mission_debriefing(make_task(TASK_DEEP_STRIKE), 1.0f, 0);
	EXPECT_EQ(debriefing.finished, 0);
	finish_mission_debriefing(task, 0.8f, 0);
	EXPECT_EQ(debriefing.finished, 1);
	EXPECT_EQ(debriefing.points, 350);
	EXPECT_EQ(row(DEBRIEFING_ROW_POINTS), "350");
	EXPECT_EQ(row(DEBRIEFING_ROW_TARGETS), "3");
	EXPECT_EQ(row(DEBRIEFING_ROW_FRIENDLY_FIRE), "0");
	EXPECT_EQ(row(DEBRIEFING_ROW_MISSION), "Deep Strike");

	apply_mission_debriefing();
	EXPECT_EQ(get_player_log_experience(pilot, 1), 350);
	EXPECT_EQ(get_player_log_rank(pilot, 1), 0);
	EXPECT_EQ(get_player_log_experience(pilot, 0), 0) << "the current gunship type's block only";
	EXPECT_EQ(debriefing.active, 0);
	EXPECT_EQ(debriefing.destroyed, nullptr);
	EXPECT_NE(get_local_entity_type(task), ENTITY_TYPE_TASK) << "a task on no group's stack goes with its debriefing";

	// enough points for a rank
	set_player_log_experience(pilot, 1, 4900);
	// The first task went with its debriefing, so a new one is needed. 4900 + 4 x 50 = 5100 passes
	// the 5000 points of the second rank, and applying raises the rank along with the experience.
	task = make_task(TASK_DEEP_STRIKE);
	start_mission_debriefing(task);
	debriefing.task_type = TASK_DEEP_STRIKE;
	finish_mission_debriefing(task, 0.5f, 0);
	apply_mission_debriefing();
	EXPECT_EQ(get_player_log_experience(pilot, 1), 5100);
	EXPECT_EQ(get_player_log_rank(pilot, 1), PILOT_RANK_CAPTAIN);
}

TEST_F(debriefing_fixture, AKilledPlayerGetsNoPointsAndLosesTourTime)
{
	gametype = GAME_TYPE_DYNAMIC_CAMPAIGN;
	start_mission_debriefing(task);
	debriefing.task_type = TASK_CLOSE_AIR_SUPPORT;
	debriefing.flight_time = 600.0f;
	finish_mission_debriefing(task, 1.0f, 0);
	// The death is reported after the finish and still takes away the 3 x 100 points. A null
	// killer is allowed.
	set_debriefing_player_killed(nullptr);
	// The 600 seconds flown earn nothing; a killed player loses a flat 1800 seconds, which the row
	// shows as half an hour with a minus sign.
	EXPECT_EQ(get_tour_of_duty_bonus(), -1800);
	EXPECT_EQ(row(DEBRIEFING_ROW_POINTS), "0");
	EXPECT_EQ(row(DEBRIEFING_ROW_TIME_BONUS), "-00:30:00");
	EXPECT_NE(row(DEBRIEFING_ROW_RATING).find("Failure - Crashed"), std::string::npos) << row(DEBRIEFING_ROW_RATING);
	apply_mission_debriefing();
	EXPECT_EQ(get_player_log_experience(pilot, 1), 0);
}

TEST_F(debriefing_fixture, TourOfDutyBonusFromTheRatingTimeAndKills)
{
	// A mission passes when the rating in per cent reaches the pass percentage plus 10 for each
	// rank, held at 95. Only a pass earns the flight time, but kills count either way: 840 seconds
	// plus 60 for each enemy once there is at least one, so 1, 2 and 4 kills give 900, 960 and
	// 1080. A friendly kill takes 3600.
	struct
	{
		int task_type, pass, rank;
		float rating, flight_time;
		int enemy, friendly, bonus;
	} cases[] = {
		{TASK_CLOSE_AIR_SUPPORT, 50, 0, 0.8f, 1000.0f, 0, 0, 1000},          // passed: the flight time
		{TASK_CLOSE_AIR_SUPPORT, 50, 0, 0.4f, 1000.0f, 0, 0, 0},             // failed
		{TASK_CLOSE_AIR_SUPPORT, 50, 4, 0.8f, 1000.0f, 0, 0, 0},             // 50 + 40 is past 80
		{TASK_CLOSE_AIR_SUPPORT, 90, 2, 0.96f, 100.0f, 0, 0, 100},           // 110 held at 95
		{TASK_RECON, 50, 0, 0.8f, 1000.0f, 0, 0, 1500},                      // no objective: half again
		{TASK_RECON, 50, 0, 0.8f, 5000.0f, 0, 0, 6800},                      // the half held at 1800
		{TASK_CLOSE_AIR_SUPPORT, 50, 0, 0.4f, 0.0f, 1, 0, 900},
		{TASK_CLOSE_AIR_SUPPORT, 50, 0, 0.4f, 0.0f, 4, 0, 1080},
		{TASK_CLOSE_AIR_SUPPORT, 50, 0, 0.4f, 0.0f, 2, 1, 960 - 3600},
		{TASK_CLOSE_AIR_SUPPORT, 50, 0, 0.4f, 0.0f, 0, 1, -3600},
	};
	for (const auto &c : cases)
	{
		// Starting again clears the kills of the row before, which would otherwise add up from row
		// to row.
		start_mission_debriefing(task);
		debriefing.task_type = c.task_type;
		destroy(2, c.enemy);
		destroy(1, c.friendly);
		finish_mission_debriefing(task, c.rating, 0);
		// The pass mark, flight time and rank are set after the finish, because the bonus is
		// worked out from them when it is asked for.
		debriefing.pass_percentage = c.pass;
		debriefing.flight_time = c.flight_time;
		set_player_log_rank(pilot, 1, c.rank);
		EXPECT_EQ(get_tour_of_duty_bonus(), c.bonus) << entity_sub_type_task_names[c.task_type] << " " << c.rating << " " << c.enemy;
	}
}

TEST_F(debriefing_fixture, ATaskThatEndsAndGoesLeavesTheDebriefingWithoutIt)
{
	// Installed for this test and removed at its end, since TearDown does not take the record
	// functions out.
	install_front_end_records();
	gametype = GAME_TYPE_DYNAMIC_CAMPAIGN;
	start_mission_debriefing(task);
	debriefing.task_type = TASK_DEEP_STRIKE;
	finish_mission_debriefing(task, 0.8f, 0);
	// The rating and points were stored by the finish, so they outlive the task: 4 x 80 = 320 is
	// still credited below, while the losses row, which reads the task, turns empty.
	destroy_local_entity_family(task);
	EXPECT_EQ(debriefing.task, nullptr);
	EXPECT_EQ(row(DEBRIEFING_ROW_LOSSES), "") << "no task to read its losses from";
	EXPECT_NE(row(DEBRIEFING_ROW_RATING).find("80% - Success"), std::string::npos) << row(DEBRIEFING_ROW_RATING);
	apply_mission_debriefing();
	EXPECT_EQ(get_player_log_experience(pilot, 1), 320);
	set_front_end_record_functions(nullptr);
}

TEST_F(debriefing_fixture, TourOfDutyRunsDownOnlyInACampaignWithoutRejectionOff)
{
	// A frame time above zero gives the countdown something to take off; TearDown sets it back to
	// 0.
	set_delta_time(2.0f);
	struct { int game_type, no_rejection, option; bool runs; } cases[] = {
		{GAME_TYPE_DYNAMIC_CAMPAIGN, 0, 1, true},
		{GAME_TYPE_DYNAMIC_CAMPAIGN, 1, 1, false},
		{GAME_TYPE_DYNAMIC_CAMPAIGN, 0, 0, false},
		{GAME_TYPE_DYNAMIC_MISSIONS, 0, 1, false},
	};
	for (const auto &c : cases)
	{
		gametype = c.game_type;
		command_line.command_line_no_pilot_rejection = c.no_rejection;
		global_options.tour_of_duty_on = c.option;
		// Read again for each row, because the first row raises the count by one and the later
		// rows must leave it there.
		const int failed = pilot->gunship[1].failed_tours;
		// without a session the tour is 0: run out
		EXPECT_EQ(check_tour_of_duty_expired(), c.runs ? 1 : 0) << c.game_type << c.no_rejection << c.option;
		EXPECT_EQ(pilot->gunship[1].failed_tours, failed + (c.runs ? 1 : 0));
	}
	command_line.command_line_no_pilot_rejection = 0;
}

}  // namespace
