// The stack of named event sets: replacing, adding and empty sets.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/events.h"
#include "engine/platform/scan_codes.h"
#include "tests/input/event_log.h"

namespace {

// Each set binds one key of its own; the set-up runs are written down.
std::vector<std::string> setups_run;

// The name is written down before the binding is made, so setups_run shows a re-run even where the
// table ends up the same.
void set_a(void) { setups_run.push_back("a"); set_event(KEY_A, 0, KEY_STATE_DOWN, log_event<1>); }
void set_b(void) { setups_run.push_back("b"); set_event(KEY_B, 0, KEY_STATE_DOWN, log_event<2>); }
void set_c(void) { setups_run.push_back("c"); set_event(KEY_C, 0, KEY_STATE_DOWN, log_event<3>); }
// rebinds a's key
void set_d(void) { setups_run.push_back("d"); set_event(KEY_A, 0, KEY_STATE_DOWN, log_event<4>); }

// Which handler each of the keys 30 (a), 48 (b), 46 (c) has now; 0 none.
std::vector<int> bound_handlers(void)
{
	std::vector<int> result;
	for (int row : {30, 48, 46})
	{
		// Column 0 is enough, as the sets above bind nowhere else. An inactive entry counts as 0
		// even if a handler pointer is still in it.
		const event_table_entry &e = event_table[row][0];
		int id = 0;
		for (int i = 1; i <= 4; i++)
			if (e.active && e.handler == get_log_handler(i))
				id = i;
		result.push_back(id);
	}
	return result;
}

struct EventSetTest : ::testing::Test
{
	void SetUp() override
	{
		// Table and stack are both global, so each test starts by resetting the two of them.
		initialise_events();
		initialise_event_sets();
		setups_run.clear();
	}
	void TearDown() override
	{
		deinitialise_event_sets();
		initialise_events();
	}
};

enum operation_kind { PUSH, OVERLAY, EMPTY, POP, POP_TO_EMPTY, REMOVE };

struct operation
{
	operation_kind kind;
	// Not used by EMPTY and POP_TO_EMPTY. For POP, nullptr takes whatever set is on top, while a
	// named set is popped only if it is the top one.
	event_set_function setup;
};

struct set_case
{
	const char *name;
	std::vector<operation> operations;
	std::vector<int> bound;            // handlers of keys a, b, c
	// The depth of the stack at the end, with empty sets counted.
	int sets;
	// nullptr stands both for an empty stack and for an empty set on top; the count in sets tells
	// them apart.
	event_set_function top;
	std::vector<std::string> setups;   // set-ups run by the last operation
};

void run(const operation &op)
{
	switch (op.kind)
	{
		case PUSH: push_event_set(op.setup, "named"); break;
		case OVERLAY: push_event_overlay(op.setup, "named"); break;
		case EMPTY: push_empty_event_set(); break;
		case POP: pop_event_set(op.setup); break;
		case POP_TO_EMPTY: pop_event_sets_to_empty_set(); break;
		case REMOVE: remove_event_set(op.setup); break;
	}
}

TEST_F(EventSetTest, PushAndPopKeepTheTableToTheSetsOnTheStack)
{
	// In the case with a set three levels down, the stack is a, b, c, d when b is pushed again.
	// Popping d re-runs c, popping c re-runs a and then b, and b is left on top: set-ups c, a, b,
	// two sets, and the table back at {1, 2, 0}. In the pop to the empty set, the empty set goes
	// as well, which leaves a and c.
	const set_case cases[] = {
		{"a replacing set clears the table", {{PUSH, set_a}, {PUSH, set_b}}, {0, 2, 0}, 2, set_b, {"b"}},
		{"an adding set binds over the set below", {{PUSH, set_a}, {OVERLAY, set_b}}, {1, 2, 0}, 2, set_b, {"b"}},
		{"an adding set may rebind a key", {{PUSH, set_a}, {OVERLAY, set_d}}, {4, 0, 0}, 2, set_d, {"d"}},
		{"pop re-runs from the newest replacing set up", {{PUSH, set_c}, {PUSH, set_a}, {OVERLAY, set_b}, {OVERLAY, set_d}, {POP, nullptr}},
			{1, 2, 0}, 3, set_b, {"a", "b"}},
		{"popping a set that is not on top does nothing", {{PUSH, set_a}, {OVERLAY, set_b}, {POP, set_a}}, {1, 2, 0}, 2, set_b, {}},
		{"popping the named top set", {{PUSH, set_a}, {OVERLAY, set_b}, {POP, set_b}}, {1, 0, 0}, 1, set_a, {"a"}},
		{"the last pop leaves the table as it is", {{PUSH, set_a}, {POP, nullptr}}, {1, 0, 0}, 0, nullptr, {}},
		{"pop of an empty stack", {{POP, nullptr}}, {0, 0, 0}, 0, nullptr, {}},
		{"a set three levels down: the two above are popped and the set-ups re-run",
			{{PUSH, set_a}, {OVERLAY, set_b}, {PUSH, set_c}, {OVERLAY, set_d}, {PUSH, set_b}},
			{1, 2, 0}, 2, set_b, {"c", "a", "b"}},
		{"pushing the top set again does nothing", {{PUSH, set_a}, {PUSH, set_a}}, {1, 0, 0}, 1, set_a, {}},
		{"an empty set clears the table", {{PUSH, set_a}, {EMPTY, nullptr}}, {0, 0, 0}, 2, nullptr, {}},
		{"sets above an empty set start from nothing", {{PUSH, set_a}, {EMPTY, nullptr}, {OVERLAY, set_b}}, {0, 2, 0}, 3, set_b, {"b"}},
		{"pop to the empty set: the table holds the keys of the sets below it",
			{{PUSH, set_a}, {OVERLAY, set_c}, {EMPTY, nullptr}, {PUSH, set_b}, {OVERLAY, set_d}, {POP_TO_EMPTY, nullptr}},
			{1, 0, 3}, 2, set_c, {"a", "c"}},
		{"pop to the empty set when it is on top", {{PUSH, set_a}, {EMPTY, nullptr}, {POP_TO_EMPTY, nullptr}}, {1, 0, 0}, 1, set_a, {"a"}},
		{"removing a set under the top keeps the sets above it", {{PUSH, set_a}, {OVERLAY, set_b}, {OVERLAY, set_c}, {REMOVE, set_b}}, {1, 0, 3}, 2,
			set_c, {"a", "c"}},
		{"removing the top set pops it", {{PUSH, set_a}, {OVERLAY, set_b}, {REMOVE, set_b}}, {1, 0, 0}, 1, set_a, {"a"}},
		{"removing the bottom set", {{PUSH, set_a}, {OVERLAY, set_b}, {REMOVE, set_a}}, {0, 2, 0}, 1, set_b, {"b"}},
		{"removing a set that is not on the stack does nothing", {{PUSH, set_a}, {REMOVE, set_c}}, {1, 0, 0}, 1, set_a, {}},
	};
	for (const set_case &c : cases)
	{
		deinitialise_event_sets();
		initialise_event_sets();
		// Cleared by hand, as a set's bindings can outlive it: the last pop leaves the table as it
		// is.
		clear_event_table();
		for (size_t i = 0; i < c.operations.size(); i++)
		{
			// Cleared before each operation, so that after the loop the list holds the set-ups of
			// the last one and nothing from the operations that built the stack.
			setups_run.clear();
			run(c.operations[i]);
		}
		EXPECT_EQ(bound_handlers(), c.bound) << c.name;
		EXPECT_EQ(get_number_of_event_sets(), c.sets) << c.name;
		EXPECT_EQ(get_top_event_set_function(), c.top) << c.name;
		EXPECT_EQ(setups_run, c.setups) << c.name;
	}
}

TEST_F(EventSetTest, TheActiveBaseIsTheNewestReplacingSetUnderTheOverlays)
{
	// A null base has two causes here: no sets at all, or an empty set below the overlays. With
	// overlays alone there is no replacing set to find, so the lowest overlay stands in for it.
	const struct
	{
		const char *name;
		std::vector<operation> operations;
		event_set_function base;
	} cases[] = {
		{"no sets", {}, nullptr},
		{"a replacing set on top", {{PUSH, set_a}, {PUSH, set_b}}, set_b},
		{"overlays over it", {{PUSH, set_c}, {PUSH, set_a}, {OVERLAY, set_b}, {OVERLAY, set_d}}, set_a},
		{"an empty set is the base", {{PUSH, set_a}, {EMPTY, nullptr}, {OVERLAY, set_b}}, nullptr},
		{"overlays alone: the lowest", {{OVERLAY, set_b}, {OVERLAY, set_d}}, set_b},
	};
	for (const auto &c : cases)
	{
		deinitialise_event_sets();
		initialise_event_sets();
		// The table is not cleared between these cases, because the answer compared below comes
		// from the stack.
		for (const operation &o : c.operations)
			run(o);
		EXPECT_EQ(get_active_base_event_set_function(), c.base) << c.name;
	}
}

TEST_F(EventSetTest, KeysOfTheSetOnTopReachTheirHandlers)
{
	// Both sets bind the same key, so the logged handler tells which set was in force: 4 for the
	// overlay, 1 for the set below it.
	push_event_set(set_a, "ui events");
	push_event_overlay(set_d, "flight events");
	EXPECT_STREQ(get_top_event_set_name(), "flight events");
	event_log.clear();
	queue_key_event(KEY_A, KEY_STATE_DOWN);
	process_events();
	ASSERT_EQ(event_log.size(), 1u);
	EXPECT_EQ(event_log[0].handler, 4);

	// The pop runs set_a again, which puts handler 1 back on the key that set_d had taken over.
	pop_event_set(set_d);
	EXPECT_STREQ(get_top_event_set_name(), "ui events");
	event_log.clear();
	// The key is still held from the first half, so it is let go before it is pressed again. The
	// binding wants presses, so the release adds no record and the size stays 1.
	queue_key_event(KEY_A, KEY_STATE_UP);
	queue_key_event(KEY_A, KEY_STATE_DOWN);
	process_events();
	ASSERT_EQ(event_log.size(), 1u);
	EXPECT_EQ(event_log[0].handler, 1);
}

TEST_F(EventSetTest, TheNameIsCopied)
{
	// A writable array, so that it can be changed after the push. A stack that kept the pointer
	// would give "Xlanner events" below.
	char name[] = "planner events";
	push_event_set(set_a, name);
	name[0] = 'X';
	EXPECT_STREQ(get_top_event_set_name(), "planner events");
	push_empty_event_set();
	// An empty set has a null name, not an empty string, so a caller has to check before using it
	// as text.
	EXPECT_EQ(get_top_event_set_name(), nullptr);
}

}  // namespace

// A second start of the input module frees the sets an earlier run left (the leak
// checker of the sanitizer build sees it if they are dropped) and starts empty.
TEST_F(EventSetTest, StartingAgainFreesTheSetsLeftOnTheStack)
{
	push_event_set(set_a, "a");
	push_event_overlay(set_b, "b");
	initialise_event_sets();
	EXPECT_EQ(get_number_of_event_sets(), 0);
	EXPECT_EQ(get_top_event_set_function(), nullptr);
	// The count of 1, not 3, shows that the new stack does not go on from the old one.
	push_event_set(set_c, "c");
	EXPECT_EQ(get_number_of_event_sets(), 1);
	EXPECT_EQ(get_top_event_set_function(), set_c);
}
