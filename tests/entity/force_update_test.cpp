// The force update: the campaign criteria and their all-success rule, the time limit
// over updates that jump past it, the end of a campaign by the balance of power, the
// counts the force's messages keep and the reactions table.

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "engine/maths/maths.h"
#include "engine/system/timing.h"
#include "source/entity/special/force/force.h"
#include "source/entity/special/force/force_update.h"
#include "source/entity/special/group/group.h"
#include "source/entity/special/sector/sector.h"
#include "source/global/game_state.h"
#include "tests/entity/entity_fixture.h"
#include "tests/support/test_support.h"

namespace {

// Filled in call order by record_game_exit. SetUp empties it, so a test sees the exits of its own
// updates and no earlier ones.
std::vector<int> game_exits;
// Put in place of start_game_exit by SetUp, so the end of a campaign leaves its mode here to be
// compared and the test carries on.
void record_game_exit(int mode)
{
	game_exits.push_back(mode);
}

// A criterion as a test gives it: type, required, count, identifier, result, active.
struct criterion
{
	// The order of the fields is the order of the braces in the tests: {COMPLETED, 2, 1, 7, FAIL,
	// 1} needs 2 and has 1, so it is unmet. What count and identifier mean depends on the type: a
	// time limit keeps its hours in count and its minutes in identifier.
	int type, required, count, identifier, result, active;
};

constexpr int NONE = CAMPAIGN_CRITERIA_RESULT_NONE, FAIL = CAMPAIGN_CRITERIA_RESULT_FAIL, SUCCESS = CAMPAIGN_CRITERIA_RESULT_SUCCESS,
	STALEMATE = CAMPAIGN_CRITERIA_RESULT_STALEMATE;

// A session with one force a side on a sector grid, in a running game whose exit is intercepted.
// It replaces two globals, the comms function table and the game status, and puts both back
// afterwards.
struct ForceUpdateTest : EntityTest
{
	entity *session = nullptr;
	entity *blue = nullptr;
	entity *red = nullptr;
	entity_comms_game_functions saved_game_functions = {};
	int saved_status = 0;

	void SetUp() override
	{
		EntityTest::SetUp();
		create_sector_grid();
		// Made before the forces, because make_force links them to it as their parent.
		session = create_local_entity(ENTITY_TYPE_SESSION, -1, ENTITY_ATTR_END);
		blue = make_force(SIDE_BLUE_FORCE);
		red = make_force(SIDE_RED_FORCE);
		// The whole table is copied before one entry is replaced, so TearDown can restore it by a
		// single assignment.
		saved_game_functions = entity_comms_game;
		entity_comms_game.start_game_exit = record_game_exit;
		game_exits.clear();
		saved_status = game_status;
		// update_force_server and the force's messages do nothing in a game that is not running,
		// so without this status the counts would stay at their start values.
		set_game_status(GAME_STATUS_INITIALISED);
	}

	void TearDown() override
	{
		// The globals go back before the base class takes its own set-up apart, the reverse of the
		// order in SetUp.
		set_game_status(saved_status);
		entity_comms_game = saved_game_functions;
		EntityTest::TearDown();
	}

	// Links a new force to the session. A side may have more than one: the table tests make a
	// further blue force for each row, so that no criteria carry over from the row before.
	entity *make_force(int side)
	{
		return create_local_entity(ENTITY_TYPE_FORCE, -1, ENTITY_ATTR_PARENT, LIST_TYPE_FORCE, session, ENTITY_ATTR_INT_VALUE, INT_TYPE_SIDE, side,
			ENTITY_ATTR_END);
	}

	// The force's list in the order given (new criteria go to the head).
	void set_criteria(entity *force, std::vector<criterion> list)
	{
		// Walked backwards because an added criterion becomes the head: for {A, B}, B goes in
		// first and A then lands in front of it, which leaves the list as A, B. The active flag is
		// no argument of the add call, so it is written to the returned criterion.
		for (auto c = list.rbegin(); c != list.rend(); ++c)
			add_force_campaign_criteria(force, c->type, c->required, c->count, c->identifier, 0, c->result, 0, 0, nullptr, nullptr)->valid =
				c->active;
	}

	entity *make_unit(int side)
	{
		// The unit has a side but belongs to no group, and it counts towards a force's hardware
		// only after add_entity_to_force_info.
		entity *thing = create_test_thing();
		set_local_entity_int_value(thing, INT_TYPE_SIDE, side);
		return thing;
	}

	// The time is split into whole days and the seconds of the current day, so day 1 at 600 s is
	// later than day 0 at 9000 s although its seconds are fewer.
	void set_elapsed(int days, float time_of_day)
	{
		set_local_entity_int_value(session, INT_TYPE_ELAPSED_DAYS, days);
		set_local_entity_float_value(session, FLOAT_TYPE_ELAPSED_TIME_OF_DAY, time_of_day);
	}
};

constexpr int COMPLETED = CAMPAIGN_CRITERIA_COMPLETED_TASKS;

// What the test things answer as the aircraft of the reaction tests.
struct aircraft_state
{
	// A global, because the lambdas that read it capture nothing. A change made by a test shows at
	// the next query of any test thing.
	int airborne, on_landing_route;
} aircraft;

std::vector<double> returns_to_base;

// Takes the place of the group's own answer to GROUP_RETURN_TO_BASE: the order is logged with its
// float argument and not carried out.
int log_return_to_base(int, entity *, entity *, entity_argument_reader *args)
{
	returns_to_base.push_back(read_entity_argument_float(args));
	return 1;
}

// Adds working groups to the forces and makes the test things pass for aircraft, so that a
// reaction runs from the force's message down to the order its group receives.
struct ForceReactionTest : ForceUpdateTest
{
	void SetUp() override
	{
		ForceUpdateTest::SetUp();
		// The defaults go in first and the group's own functions over them; the reverse order
		// would let the defaults replace the overloads.
		install_default_entity_functions(ENTITY_TYPE_GROUP);
		install_default_entity_message_responses(ENTITY_TYPE_GROUP);
		overload_group_functions();
		overload_group_message_responses();
		// Set after the overloads, so that neither of them can replace the log.
		fn_notify_local_entity[ENTITY_TYPE_GROUP][GROUP_RETURN_TO_BASE] = log_return_to_base;
		auto yes = [](entity *, int) { return 1; };
		fn_get_local_entity_int_value[TEST_THING][INT_TYPE_IDENTIFY_MOBILE] = yes;
		fn_get_local_entity_int_value[TEST_THING][INT_TYPE_IDENTIFY_AIRCRAFT] = yes;
		fn_get_local_entity_int_value[TEST_THING][INT_TYPE_AIRBORNE_AIRCRAFT] = [](entity *, int) { return aircraft.airborne; };
		fn_get_local_entity_int_value[TEST_THING][INT_TYPE_ON_LANDING_ROUTE] = [](entity *, int) { return aircraft.on_landing_route; };
		// The starting state is one in which a return is possible: airborne and not yet on a
		// landing route.
		aircraft = {1, 0};
		returns_to_base.clear();
	}

	// An aircraft of a group of the type on the side.
	entity *make_aircraft(int group_type, int side)
	{
		// Each call makes a new group, so the aircraft is the first member its group gets. The
		// group type matters, since the reaction depends on the group's attack power.
		entity *group = create_local_entity(ENTITY_TYPE_GROUP, -1, ENTITY_ATTR_PARENT, LIST_TYPE_GROUP, side == SIDE_BLUE_FORCE ? blue : red,
			ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, group_type, ENTITY_ATTR_END);
		entity *thing = create_test_thing(-1, group);
		set_local_entity_int_value(thing, INT_TYPE_SIDE, side);
		set_local_entity_int_value(thing, INT_TYPE_ALIVE, 1);
		return thing;
	}
};

}  // namespace

TEST_F(ForceUpdateTest, EverySuccessCriterionMustBeMetTogetherAndAMetFailEndsTheLook)
{
	// The winner is the result expected of the whole list. For "one success of two" the second
	// criterion has 1 of the 2 it needs, so the first, though met, decides nothing.
	struct row
	{
		const char *name;
		std::vector<criterion> criteria;   // in list order
		int winner;
	} rows[] = {
		{"nothing", {}, NONE},
		{"one success of two", {{COMPLETED, 2, 2, 1, SUCCESS, 1}, {COMPLETED, 2, 1, 2, SUCCESS, 1}}, NONE},
		{"both successes", {{COMPLETED, 2, 2, 1, SUCCESS, 1}, {COMPLETED, 1, 3, 2, SUCCESS, 1}}, SUCCESS},
		{"a success and a fail", {{COMPLETED, 2, 2, 1, SUCCESS, 1}, {COMPLETED, 1, 1, 2, FAIL, 1}}, FAIL},
		{"a fail before an unmet success", {{COMPLETED, 1, 1, 2, FAIL, 1}, {COMPLETED, 5, 0, 1, SUCCESS, 1}}, FAIL},
		{"a stalemate after a success", {{COMPLETED, 2, 2, 1, SUCCESS, 1}, {COMPLETED, 1, 1, 2, STALEMATE, 1}}, STALEMATE},
		{"an unmet fail", {{COMPLETED, 3, 1, 2, FAIL, 1}, {COMPLETED, 1, 1, 1, SUCCESS, 1}}, SUCCESS},
		{"an inactive success is never met", {{COMPLETED, 1, 1, 1, SUCCESS, 1}, {COMPLETED, 0, 0, 2, SUCCESS, 0}}, NONE},
		{"inefficient keysites are counted like the rest",
			{{CAMPAIGN_CRITERIA_INEFFICIENT_ALLIED_KEYSITES, 2, 2, 0, SUCCESS, 1}, {CAMPAIGN_CRITERIA_INEFFICIENT_ENEMY_KEYSITES, 1, 1, 0, SUCCESS, 1}},
			SUCCESS},
		{"a time duration of 0", {{CAMPAIGN_CRITERIA_TIME_DURATION, 0, 0, 0, STALEMATE, 1}}, STALEMATE},
	};
	for (const row &r : rows)
	{
		// A new force for each row, destroyed at the end of it, so that a list holds just the
		// row's criteria.
		entity *force = make_force(SIDE_BLUE_FORCE);
		set_criteria(force, r.criteria);
		campaign_criteria_type *chosen = nullptr;
		EXPECT_EQ(evaluate_force_campaign_criteria(force, &chosen), r.winner) << r.name;
		// With no winner the pointer is not checked, so callers should not rely on it after NONE.
		// Otherwise it must point to a criterion that has the winning result.
		if (r.winner != NONE)
		{
			EXPECT_TRUE(chosen && chosen->result == r.winner) << r.name;
		}
		destroy_local_entity(force);
	}
}

TEST_F(ForceUpdateTest, CriteriaAfterAMetFailAreNotLookedAt)
{
	// A look at the balance of power would write 75 into the second criterion's count. It starts
	// at -1, which no share gives, so finding -1 afterwards shows that the evaluation stopped at
	// the met fail.
	set_local_entity_float_value(blue, FLOAT_TYPE_FORCE_PERCENTAGE, 0.75f);
	set_criteria(blue, {{COMPLETED, 1, 1, 2, FAIL, 1}, {CAMPAIGN_CRITERIA_BALANCE_OF_POWER, 60, -1, 0, SUCCESS, 1}});
	EXPECT_EQ(evaluate_force_campaign_criteria(blue, nullptr), FAIL);
	EXPECT_EQ(get_force_campaign_criteria(blue, CAMPAIGN_CRITERIA_BALANCE_OF_POWER, -1)->value2, -1);
}

TEST_F(ForceUpdateTest, TheBalanceOfPowerCountsWholePercentsOfThePresentHardware)
{
	// The percentage is cut to a whole number, not rounded: 0.599 gives 59 and misses 60. 0.7f
	// lies slightly below 0.7 as a float and must still count as 70.
	struct row
	{
		float share;
		int required, active, count, met;
	} rows[] = {
		{0.599f, 60, 1, 59, 0},
		{0.6f, 60, 1, 60, 1},
		{1.0f, 100, 1, 100, 1},
		{0.7f, 60, 0, 70, 1},   // met whether active or not
		{0.0f, 0, 1, 0, 1},
	};
	for (const row &r : rows)
	{
		entity *force = make_force(SIDE_BLUE_FORCE);
		set_local_entity_float_value(force, FLOAT_TYPE_FORCE_PERCENTAGE, r.share);
		set_criteria(force, {{CAMPAIGN_CRITERIA_BALANCE_OF_POWER, r.required, 0, 0, SUCCESS, r.active}});
		campaign_criteria_type *c = get_force_campaign_criteria(force, CAMPAIGN_CRITERIA_BALANCE_OF_POWER, -1);
		// The check itself stores the percentage in value2, which set_criteria left at 0. The
		// count below can therefore be compared only after this call.
		EXPECT_EQ(is_force_campaign_criterion_met(force, c), r.met) << r.share;
		EXPECT_EQ(c->value2, r.count) << r.share;
		destroy_local_entity(force);
	}
}

TEST_F(ForceUpdateTest, AnUndefinedCriterionTypeEndsTheProgramWithItsName)
{
	// The number of types is one past the last real type, which makes it the smallest value that
	// has no case of its own.
	set_criteria(blue, {{NUM_CAMPAIGN_CRITERIA_TYPES, 1, 1, 0, SUCCESS, 1}});
	EXPECT_FATAL(evaluate_force_campaign_criteria(blue, nullptr), "FC_UPDT: undefined campaign critera type");
}

TEST_F(ForceUpdateTest, TheTimeLimitIsPassedByTheTotalTimeWhateverAnUpdateJumpsOver)
{
	// one hour thirty
	set_criteria(blue, {{CAMPAIGN_CRITERIA_TIME_LIMIT, 0, 1, 30, FAIL, 1}});
	// An identifier of -1 finds the first criterion of the type whatever its identifier is, here
	// 30.
	campaign_criteria_type *c = get_force_campaign_criteria(blue, CAMPAIGN_CRITERIA_TIME_LIMIT, -1);
	c->value4 = 0;
	// The limit is 1 * 3600 + 30 * 60 = 5400 s and is met from exactly that second on. Comparing
	// hours and minutes one by one would fail at 2:00:00, where 0 minutes are fewer than 30.
	struct row
	{
		int days;
		float time_of_day;
		int met;
	} rows[] = {
		{0, 5399.5f, 0},
		{0, 5400.0f, 1},
		{0, 5404.0f, 1},   // a 5 s update past 1:30:00
		{0, 7200.0f, 1},   // 2:00:00: its minutes are below 30
		{0, 9000.0f, 1},
		{1, 600.0f, 1},    // the next day, its hour below 1
		{0, 3600.0f + 1799.0f, 0},
	};
	for (const row &r : rows)
	{
		// The rows share one criterion and the clock also runs back: the last row is unmet after
		// several met ones. The answer thus comes from the present time and is not remembered.
		set_elapsed(r.days, r.time_of_day);
		EXPECT_EQ(is_force_campaign_criterion_met(blue, c), r.met) << r.days << " days " << r.time_of_day;
	}
	c->valid = 0;
	EXPECT_EQ(is_force_campaign_criterion_met(blue, c), 0);
}

TEST_F(ForceUpdateTest, TheCountdownShowsTheSecondsLeftOfTheTimeLimit)
{
	// Without a time limit the countdown is 0, the same answer as for a limit that has passed.
	EXPECT_EQ(get_force_time_limit_remaining(blue), 0);
	set_criteria(blue, {{CAMPAIGN_CRITERIA_TIME_LIMIT, 0, 1, 30, FAIL, 1}});
	// Part of a second still counts as a whole one left: at 5391.7 the rest is 8.3 s and 9 is
	// shown. Past the limit the answer stays at 0 and does not turn negative.
	struct row
	{
		float time_of_day;
		int remaining;
	} rows[] = {
		{5391.0f, 9},
		{5391.7f, 9},
		{5400.0f, 0},
		{5460.0f, 0},
		{1800.0f, 3600},
	};
	for (const row &r : rows)
	{
		set_elapsed(0, r.time_of_day);
		EXPECT_EQ(get_force_time_limit_remaining(blue), r.remaining) << r.time_of_day;
	}
}

TEST_F(ForceUpdateTest, TheCampaignEndsWithTheBalanceOfPowerOnceTheOtherSidesHardwareIsDestroyed)
{
	// With 100 required, a single remaining red unit keeps the criterion unmet. Red gets no
	// criteria, so an exit can come from blue alone.
	set_criteria(blue, {{CAMPAIGN_CRITERIA_BALANCE_OF_POWER, 100, 0, 0, SUCCESS, 1}});
	std::vector<entity *> blue_units = {make_unit(SIDE_BLUE_FORCE), make_unit(SIDE_BLUE_FORCE)};
	std::vector<entity *> red_units = {make_unit(SIDE_RED_FORCE)};
	for (entity *u : blue_units)
		add_entity_to_force_info(blue, u);
	for (entity *u : red_units)
		add_entity_to_force_info(red, u);

	// the forces are on the update list: the entity update runs them
	set_delta_time(0.1f);
	update_local_entities();
	// Blue's share is its own hardware over that of both sides: 2 / (2 + 1).
	EXPECT_NEAR(get_local_entity_float_value(blue, FLOAT_TYPE_FORCE_PERCENTAGE), 2.0f / 3.0f, 1e-6f);
	EXPECT_TRUE(game_exits.empty());

	// the red unit dies; the next look is 5 s after the last
	remove_entity_from_force_info(red, red_units[0]);
	// 1 s and 3 s make 4 s, still short of the 5 s interval, so the loss of the red unit has no
	// effect yet.
	for (float step : {1.0f, 3.0f})
	{
		set_delta_time(step);
		update_force_server(blue);
		update_force_server(red);
	}
	EXPECT_TRUE(game_exits.empty());
	// This step completes the 5 s, and both forces work out their shares again: 2 of 2 for blue
	// and 0 of 1 + 1 for red.
	set_delta_time(1.0f);
	update_force_server(red);
	update_force_server(blue);
	EXPECT_EQ(get_local_entity_float_value(blue, FLOAT_TYPE_FORCE_PERCENTAGE), 1.0f);
	EXPECT_EQ(get_local_entity_float_value(red, FLOAT_TYPE_FORCE_PERCENTAGE), 0.0f);
	EXPECT_EQ(get_force_campaign_criteria(blue, CAMPAIGN_CRITERIA_BALANCE_OF_POWER, -1)->value2, 100);
	// One entry exactly: the end of the campaign is announced once.
	EXPECT_EQ(game_exits, std::vector<int>{6});
}

TEST_F(ForceUpdateTest, NoForceUpdateWhileTheGameIsNotRunning)
{
	// A duration of 0 is met at the first look, so nothing but the game status can hold the exit
	// back.
	set_criteria(blue, {{CAMPAIGN_CRITERIA_TIME_DURATION, 0, 0, 0, SUCCESS, 1}});
	set_game_status(GAME_STATUS_UNINITIALISING);
	// Longer than the 5 s between looks, so the interval cannot be what stops the first update.
	// The second one runs with the same step and does exit.
	set_delta_time(10.0f);
	update_force_server(blue);
	EXPECT_TRUE(game_exits.empty());
	set_game_status(GAME_STATUS_INITIALISED);
	update_force_server(blue);
	EXPECT_EQ(game_exits, std::vector<int>{6});
}

TEST_F(ForceUpdateTest, TheForcesMessagesKeepTheirCounts)
{
	// The required 9 is out of reach of the few messages below and the results are NONE, so the
	// counts can grow without ending the campaign.
	set_criteria(blue, {{COMPLETED, 9, 0, TASK_RECON, NONE, 1}, {COMPLETED, 9, 0, TASK_SCOUT, NONE, 1},
		{CAMPAIGN_CRITERIA_FAILED_TASKS, 9, 0, TASK_RECON, NONE, 1}, {CAMPAIGN_CRITERIA_ENEMY_FIRED, 9, 0, 0, NONE, 1},
		{CAMPAIGN_CRITERIA_SURRENDERED_SIDES, 9, 0, 0, NONE, 1}, {CAMPAIGN_CRITERIA_INEFFICIENT_ALLIED_KEYSITES, 9, 0, 0, NONE, 1},
		{CAMPAIGN_CRITERIA_INEFFICIENT_ENEMY_KEYSITES, 9, 0, 0, NONE, 1}});
	entity *own = make_unit(SIDE_BLUE_FORCE);
	entity *enemy = make_unit(SIDE_RED_FORCE);
	auto count = [this](int type, int identifier) { return get_force_campaign_criteria(blue, type, identifier)->value2; };

	// A task message counts in two places, the criterion with the same task as its identifier and
	// the force's task generation row. The scout criterion has the same type and must stay at 0.
	notify_local_entity(FORCE_TASK_COMPLETED, blue, own, (int)TASK_RECON);
	notify_local_entity(FORCE_TASK_COMPLETED, blue, own, (int)TASK_RECON);
	notify_local_entity(FORCE_TASK_FAILED, blue, own, (int)TASK_RECON);
	EXPECT_EQ(count(COMPLETED, TASK_RECON), 2);
	EXPECT_EQ(count(COMPLETED, TASK_SCOUT), 0);
	EXPECT_EQ(count(CAMPAIGN_CRITERIA_FAILED_TASKS, TASK_RECON), 1);
	EXPECT_EQ(get_force_task_generation_row(blue, TASK_RECON)->completed, 2);
	EXPECT_EQ(get_force_task_generation_row(blue, TASK_RECON)->failed, 1);

	// fire from its own side counts no enemy fire
	notify_local_entity(FORCE_FIRE, blue, own, nullptr);
	EXPECT_EQ(count(CAMPAIGN_CRITERIA_ENEMY_FIRED, -1), 0);
	notify_local_entity(FORCE_FIRE, blue, enemy, nullptr);
	EXPECT_EQ(count(CAMPAIGN_CRITERIA_ENEMY_FIRED, -1), 1);

	// the kill limit keeps the most kills reported
	notify_local_entity(FORCE_SPECIAL_KILL, blue, enemy, 4);
	// The smaller second report changes nothing: the count stays 4 and becomes neither 2 nor the
	// sum, 6.
	notify_local_entity(FORCE_SPECIAL_KILL, blue, enemy, 2);
	EXPECT_EQ(count(CAMPAIGN_CRITERIA_SURRENDERED_SIDES, -1), 4);

	// The side of the sender picks the criterion: a keysite of blue's own side counts as allied,
	// one of the other side as enemy.
	notify_local_entity(FORCE_INEFFICIENT_KEYSITE, blue, own);
	notify_local_entity(FORCE_INEFFICIENT_KEYSITE, blue, enemy);
	notify_local_entity(FORCE_INEFFICIENT_KEYSITE, blue, enemy);
	EXPECT_EQ(count(CAMPAIGN_CRITERIA_INEFFICIENT_ALLIED_KEYSITES, -1), 1);
	EXPECT_EQ(count(CAMPAIGN_CRITERIA_INEFFICIENT_ENEMY_KEYSITES, -1), 2);

	// a client, or a game not running, counts nothing
	set_game_status(GAME_STATUS_UNINITIALISING);
	EXPECT_EQ(notify_local_entity(FORCE_TASK_COMPLETED, blue, own, (int)TASK_RECON), 0);
	set_game_status(GAME_STATUS_INITIALISED);
	set_comms_model(COMMS_MODEL_CLIENT);
	EXPECT_EQ(notify_local_entity(FORCE_TASK_COMPLETED, blue, own, (int)TASK_RECON), 0);
	// Put back by hand, because ForceUpdateTest saves the game status but not the comms model. The
	// count below is still 2, so neither refused message was added.
	set_comms_model(COMMS_MODEL_SERVER);
	EXPECT_EQ(count(COMPLETED, TASK_RECON), 2);
}

TEST_F(ForceUpdateTest, TheReactionsTableWeighsEachRowByTheForcesAttitude)
{
	// One entry for each row of the table, saying how badly the row fits. The lowest score wins
	// after weighting, so with equal entries the attitude and the random factor decide.
	const int equal[NUM_FORCE_REACTIONS] = {1000, 1000, 1000, 1000, 1000};
	std::set<int> coward, destructive, unarmed;
	for (int seed = 0; seed < 200; seed++)
	{
		set_random_seed(seed);
		// At worst the return scores 1000 * 0.25 * 1.25 = 312.5, while the best of the others is
		// 1000 * 0.5 * 0.75 = 375. The two ranges do not meet, so the result holds for any seed.
		coward.insert(choose_force_reaction_row(FORCE_ATTITUDE_COWARD, equal, 0));
		destructive.insert(choose_force_reaction_row(FORCE_ATTITUDE_DESTRUCTIVE, equal, 0));
		// The seed also steps through the attitudes, so that a group without attack power is tried
		// with all of them.
		unarmed.insert(choose_force_reaction_row(seed % NUM_FORCE_ATTITUDES, equal, 1));
	}
	// a coward's return weighs 0.25 against 0.5 and more: 0.75 to 1.25 of it always wins
	EXPECT_EQ(coward, std::set<int>{TASK_RETURN});
	// the destructive weigh intercept and deep strike at 0.25, the rest at 0.5 and more
	EXPECT_EQ(destructive, (std::set<int>{TASK_INTERCEPT, TASK_DEEP_STRIKE}));
	// a group without attack power always returns
	EXPECT_EQ(unarmed, std::set<int>{TASK_RETURN});

	// a perfect match scores 0; of equal scores the earlier row stays
	const int recon_fits[NUM_FORCE_REACTIONS] = {1000, 1000, 0, 1000, 0};
	// Rows 2 and 4 both score 0, since neither weight nor random factor can change a zero. Row 2
	// comes first and stays.
	EXPECT_EQ(choose_force_reaction_row(FORCE_ATTITUDE_NORMAL, recon_fits, 0), TASK_RECON);
	const int all_fit[NUM_FORCE_REACTIONS] = {};
	EXPECT_EQ(choose_force_reaction_row(FORCE_ATTITUDE_AGGRESSIVE, all_fit, 0), TASK_RETURN);
}

TEST_F(ForceReactionTest, AnUnarmedFlightFiredOnInTheAirReturnsToBase)
{
	// a transport group has no attack power: the first row, return, is its only reaction
	entity *transport = make_aircraft(GROUP_MEDIUM_LIFT_TRANSPORT_HELICOPTER, SIDE_BLUE_FORCE);
	entity *enemy = make_unit(SIDE_RED_FORCE);
	struct row
	{
		const char *name;
		int airborne, on_landing_route;
		size_t returns;
	} rows[] = {
		{"in the air", 1, 0, 1},
		{"on its landing route it lands anyway", 1, 1, 0},
		// not airborne: only the fallback reaction, which is not the group's own
		{"on the ground", 0, 0, 0},
	};
	for (const row &r : rows)
	{
		// Set before the message, because the aircraft answers from this state while the force is
		// choosing its reaction.
		aircraft = {r.airborne, r.on_landing_route};
		returns_to_base.clear();
		// The enemy is the sender and the aircraft fired on is the argument; it is the argument
		// whose group reacts.
		notify_local_entity(FORCE_FIRE, blue, enemy, transport);
		EXPECT_EQ(returns_to_base.size(), r.returns) << r.name;
		if (!returns_to_base.empty())
		{
			EXPECT_EQ(returns_to_base[0], 10.0) << r.name;
		}
	}
	// a unit reacting to itself does nothing
	returns_to_base.clear();
	perform_force_reaction(blue, transport, transport, FORCE_FIRE);
	EXPECT_TRUE(returns_to_base.empty());
}
