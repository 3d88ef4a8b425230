/*
 * Tests the list of functions that are called again and again at a period, each after a first
 * countdown. The registered functions append a letter to one shared string, which therefore shows
 * what ran, how often and in what order. The fixture gives each test a newly initialised list, an
 * empty string and a frame time of half a second. A test then registers its functions and walks
 * the list by hand, one call per frame.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/system/timing.h"
#include "source/update/update.h"

namespace {

std::string calls;

void function_a(void) { calls += 'a'; }
void function_b(void) { calls += 'b'; }
void function_c(void) { calls += 'c'; }

struct update_fixture : ::testing::Test
{
	void SetUp() override
	{
		initialise_update_functions();
		calls.clear();
		set_delta_time(0.5f);
	}
	void TearDown() override
	{
		deinitialise_update_functions();
	}
};

TEST_F(update_fixture, RunsFirstAfterItsCountdownThenEveryPeriod)
{
	register_update_function(function_a, 5.0f, 2.0f);
	std::string times;
	// The 2 second countdown is used up on step 4 (4 * 0.5) and the 5 second period then gives 7
	// and 12. The loop ends at 15, before the run due at 17.
	for (int step = 1; step <= 30; step++)
	{
		calls.clear();
		process_update_functions();
		if (!calls.empty())
			times += std::to_string(step * 0.5f).substr(0, 4) + " ";
	}
	EXPECT_EQ(times, "2.00 7.00 12.0 ");
}

TEST_F(update_fixture, APeriodShorterThanTheFrameRunsOncePerUpdate)
{
	register_update_function(function_a, 0.1f, 0.0f);
	for (int step = 0; step < 3; step++)
		process_update_functions();
	EXPECT_EQ(calls, "aaa");
}

TEST_F(update_fixture, RegisteringTwiceKeepsTwoNodesNewestFirst)
{
	EXPECT_EQ(register_update_function(function_a, 1.0f, 0.0f), 1);
	EXPECT_EQ(register_update_function(function_b, 1.0f, 0.0f), 1);
	// A function already in the list gets a second node even though the result is 0; a null
	// pointer also gives 0 but adds nothing.
	EXPECT_EQ(register_update_function(function_a, 1.0f, 0.0f), 0);
	EXPECT_EQ(register_update_function(nullptr, 1.0f, 0.0f), 0);
	process_update_functions();
	EXPECT_EQ(calls, "aba");

	// Only the newer of the two nodes goes, which leaves b ahead of the older a.
	EXPECT_EQ(unregister_update_function(function_a), 1);
	calls.clear();
	set_delta_time(1.0f);
	process_update_functions();
	EXPECT_EQ(calls, "ba");

	EXPECT_EQ(unregister_update_function(function_a), 1);
	EXPECT_EQ(unregister_update_function(function_a), 0);
	EXPECT_EQ(unregister_update_function(function_c), 0);
	EXPECT_EQ(unregister_update_function(nullptr), 0);
	calls.clear();
	process_update_functions();
	EXPECT_EQ(calls, "b");
}

// Functions that change the list while it is walked.
void remove_self(void) { calls += 's'; unregister_update_function(remove_self); }
void remove_next(void) { calls += 'n'; unregister_update_function(function_a); }
void remove_all(void) { calls += 'x'; unregister_all_update_functions(); }
void add_another(void) { calls += '+'; register_update_function(function_c, 0.0f, 0.0f); }
void remove_twice_then_add(void)
{
	calls += 't';
	unregister_update_function(function_a);
	unregister_update_function(function_b);
	register_update_function(function_b, 0.0f, 0.0f);
}

TEST_F(update_fixture, FunctionsMayChangeTheListWhileItIsWalked)
{
	// A node added during a walk goes in at the head, which the walk has already passed, so it
	// first runs in the second walk: "b+a" becomes "cb+a".
	struct walk_case
	{
		const char *what;
		update_function registered[3];   // oldest first: the walk starts at the last
		const char *first_walk;
		const char *second_walk;
	} cases[] = {
		{"one removes itself", {function_a, remove_self, function_b}, "bsa", "ba"},
		{"one removes the node after it", {function_b, function_a, remove_next}, "nb", "nb"},
		{"one removes every node", {function_a, function_b, remove_all}, "x", ""},
		{"one adds a node", {function_a, add_another, function_b}, "b+a", "cb+a"},
		{"one removes two and adds one", {function_a, function_b, remove_twice_then_add}, "t", "bt"},
	};
	for (const walk_case &c : cases)
	{
		SCOPED_TRACE(c.what);
		unregister_all_update_functions();
		// With no period and no countdown every node is due on each walk, so the letters depend on
		// the list alone.
		for (update_function function : c.registered)
			register_update_function(function, 0.0f, 0.0f);
		calls.clear();
		process_update_functions();
		EXPECT_EQ(calls, c.first_walk);
		calls.clear();
		process_update_functions();
		EXPECT_EQ(calls, c.second_walk);
	}
}

}  // namespace
