// The update pass: how many passes a frame gets, what each update sees, and entities
// that leave the list or the world while the pass runs.

#include "source/entity/entity_types.h"
#include "tests/entity/entity_fixture.h"

#include <cmath>

#include "engine/system/timing.h"
#include "source/options.h"

namespace {

// Starts each test with no fixed frame rate, an update rate of 2 and a frame of 0.1 s. As 0.1 * 2
// is below 1, a call of update_local_entities then makes a single pass, so tests that leave these
// settings alone can count on one update per entity.
struct EntityUpdate : EntityTest
{
	void SetUp() override
	{
		EntityTest::SetUp();
		clear_fixed_frame_rate();
		command_line.command_line_entity_update_frame_rate = 2;
		set_delta_time(0.1f);
	}
	void TearDown() override
	{
		// The fixed rate and the frame time outlive the test, so they are put back before the base
		// fixture is torn down.
		clear_fixed_frame_rate();
		set_delta_time(0.1f);
		EntityTest::TearDown();
	}
};

// Shared between tests, so it has to be cleared right before the update that is measured.
std::vector<float> seen_frame_times;

void record_frame_time(entity *)
{
	seen_frame_times.push_back(delta_time);
}

TEST_F(EntityUpdate, LongFramesAreCutIntoPasses)
{
	// The expected count is the whole part of frame_time * rate, plus one: 0.49 * 2 = 0.98 gives
	// 1, 0.5 * 2 = 1 gives 2, and 1.2 * 2 = 2.4 gives 3. A rate of zero or below gives a single
	// pass, however long the frame.
	struct pass_case { float frame_time; int rate; int passes; } cases[] = {
		{0.2f, 2, 1}, {0.49f, 2, 1}, {0.5f, 2, 2}, {0.99f, 2, 2}, {1.0f, 2, 3}, {1.2f, 2, 3},
		{0.2f, 10, 3}, {0.05f, 30, 2}, {3.0f, 1, 4}, {5.0f, 0, 1}, {5.0f, -1, 1},
	};
	entity *thing = create_test_thing(-1, nullptr, 1);
	get_test_thing(thing)->action = record_frame_time;
	for (const pass_case &c : cases)
	{
		SCOPED_TRACE(testing::Message() << c.frame_time << " s at " << c.rate);
		set_delta_time(c.frame_time);
		command_line.command_line_entity_update_frame_rate = c.rate;
		seen_frame_times.clear();
		get_test_thing(thing)->updates = 0;
		update_local_entities();
		EXPECT_EQ(get_test_thing(thing)->updates, c.passes);
		ASSERT_EQ((int)seen_frame_times.size(), c.passes);
		// The passes share the frame evenly, so 1.2 s in 3 passes shows each update 0.4 s.
		for (float t : seen_frame_times)
			EXPECT_FLOAT_EQ(t, c.frame_time / (float)c.passes);
		// The shortened time holds only inside the passes; afterwards delta_time must be exactly
		// the whole frame again, hence no tolerance.
		EXPECT_EQ(delta_time, c.frame_time);
	}
}

TEST_F(EntityUpdate, AFixedFrameRateMakesOnePassAndLeavesTheFrameTime)
{
	entity *thing = create_test_thing(-1, nullptr, 1);
	get_test_thing(thing)->action = record_frame_time;
	set_fixed_frame_rate(25.0f);
	// Turns the fixed rate into the frame time, 1 / 25 = 0.04 s, in place of the 0.1 s from SetUp.
	update_delta_time();
	seen_frame_times.clear();
	update_local_entities();
	EXPECT_EQ(get_test_thing(thing)->updates, 1);
	ASSERT_EQ(seen_frame_times.size(), 1u);
	EXPECT_FLOAT_EQ(seen_frame_times[0], 0.04f);
	EXPECT_FLOAT_EQ(delta_time, 0.04f);
}

// Things on the update list in list order; each update adds its index to the trace.
std::vector<int> update_trace;

void trace_update(entity *en)
{
	update_trace.push_back(get_local_entity_index(en));
}

void destroy_self(entity *en)
{
	// Traced first, while the entity still exists to be asked for its index.
	trace_update(en);
	destroy_local_entity(en);
}

// Each action below works once; its entity then only traces.
void destroy_target(entity *en)
{
	trace_update(en);
	destroy_local_entity(get_test_thing(en)->action_target);
	// Without this the second pass would try to destroy the same target again.
	get_test_thing(en)->action = trace_update;
}

void unlink_target(entity *en)
{
	trace_update(en);
	delete_local_entity_from_parents_child_list(get_test_thing(en)->action_target, LIST_TYPE_UPDATE);
	get_test_thing(en)->action = trace_update;
}

void destroy_self_and_target(entity *en)
{
	trace_update(en);
	// Read before the entity is destroyed, since the target is kept in the entity's own data.
	entity *target = get_test_thing(en)->action_target;
	destroy_local_entity(en);
	destroy_local_entity(target);
}

void add_newcomer(entity *en)
{
	trace_update(en);
	// A new entity goes to the head of the list, which the pass has already left behind, so the
	// walk does not reach it this time.
	entity *newcomer = create_test_thing(-1, nullptr, 1);
	get_test_thing(newcomer)->action = trace_update;
	get_test_thing(en)->action = trace_update;
}

struct removal_case
{
	const char *label;
	void (*action)(entity *);   // given to the second entity of the list
	int target;                 // the entity (by list position) the action works on
	// Both vectors hold positions in the starting list, with 4 for a newcomer. An entity that
	// destroys itself still appears in the first one, as it traces before it goes.
	std::vector<int> first_pass;
	std::vector<int> second_pass;
};

TEST_F(EntityUpdate, EntitiesLeavingDuringThePassDoNotStopIt)
{
	const removal_case cases[] = {
		{"nothing happens", trace_update, -1, {0, 1, 2, 3}, {0, 1, 2, 3}},
		{"an entity destroys itself", destroy_self, -1, {0, 1, 2, 3}, {0, 2, 3}},
		{"an entity destroys the one after it", destroy_target, 2, {0, 1, 3}, {0, 1, 3}},
		{"an entity destroys the last one", destroy_target, 3, {0, 1, 2}, {0, 1, 2}},
		{"an entity takes the one after it off the list", unlink_target, 2, {0, 1, 3}, {0, 1, 3}},
		{"an entity destroys one it has passed", destroy_target, 0, {0, 1, 2, 3}, {1, 2, 3}},
		{"an entity destroys itself and the one after it", destroy_self_and_target, 2, {0, 1, 3}, {0, 3}},
		{"a newcomer at the head waits for the next pass", add_newcomer, -1, {0, 1, 2, 3}, {4, 0, 1, 2, 3}},
	};
	for (const removal_case &c : cases)
	{
		SCOPED_TRACE(c.label);
		// Each case rebuilds the entities, so removals and additions of the case before cannot
		// show up in its trace.
		reinitialise();
		create_local_only_entities(0);
		// made in reverse, so that the list (newest first) runs 0, 1, 2, 3 by position
		std::vector<entity *> things(4);
		for (int i = 3; i >= 0; i--)
		{
			things[i] = create_test_thing(-1, nullptr, 1);
			get_test_thing(things[i])->action = trace_update;
		}
		// The trace holds entity indices, which need not follow list order, so this table turns
		// them back into positions; -1 marks an index that is not one of the four.
		std::vector<int> position_of(TEST_ENTITY_COUNT, -1);
		for (int i = 0; i < 4; i++)
			position_of[get_local_entity_index(things[i])] = i;
		// Position 1 has one entity behind it and two ahead, so a target can be already passed
		// (0), next (2) or last (3).
		get_test_thing(things[1])->action = c.action;
		if (c.target >= 0)
			get_test_thing(things[1])->action_target = things[c.target];

		// The second pass walks the list as the first one left it, which shows that a removal or
		// an addition lasts.
		for (const std::vector<int> *expected : {&c.first_pass, &c.second_pass})
		{
			update_trace.clear();
			update_local_entities();
			std::vector<int> positions;
			for (int index : update_trace)
				positions.push_back(position_of[index] >= 0 ? position_of[index] : 4);
			EXPECT_EQ(positions, *expected);
			EXPECT_EQ(next_update_entity, nullptr);
			// the newcomer, once made, is remembered by its index
			for (int index : update_trace)
				if (position_of[index] < 0)
					position_of[index] = 4;
		}
	}
}

TEST_F(EntityUpdate, TheUpdatedFlagIsSetBehindThePass)
{
	// Static, so that the lambda can use them without a capture and still serve as a plain
	// function pointer.
	static entity *watched;
	static int seen_updated;
	entity *later = create_test_thing(-1, nullptr, 1);
	entity *earlier = create_test_thing(-1, nullptr, 1);
	watched = later;
	get_test_thing(earlier)->action = [](entity *) { seen_updated = get_local_entity_int_value(watched, INT_TYPE_UPDATED); };
	// Imitates a flag left over from a former pass, so the 0 seen below must come from clearing
	// and not from a starting value.
	set_local_entity_int_value(later, INT_TYPE_UPDATED, 1);
	update_local_entities();
	// cleared at the start of the pass: not yet updated when the earlier one looked
	EXPECT_EQ(seen_updated, 0);
	EXPECT_EQ(get_local_entity_int_value(earlier, INT_TYPE_UPDATED), 1);
	EXPECT_EQ(get_local_entity_int_value(later, INT_TYPE_UPDATED), 1);
}

TEST_F(EntityUpdate, AnEmptyListOrNoUpdateEntityMakesAnEmptyPass)
{
	// No thing has been created yet, so this call has nothing to update; the second one lacks even
	// the entity that heads the list.
	update_local_entities();
	destroy_all_local_entities();
	EXPECT_EQ(get_update_entity(), nullptr);
	update_local_entities();
	EXPECT_EQ(delta_time, 0.1f);
}

TEST_F(EntityUpdate, DestroyingTheUpdateEntityReleasesItsList)
{
	entity *a = create_test_thing(-1, nullptr, 1);
	entity *b = create_test_thing(-1, nullptr, 1);
	// Drops the messages logged while the things were made, so that only those from the
	// destruction are counted.
	message_log.clear();
	destroy_local_entity(get_update_entity());
	EXPECT_EQ(get_update_entity(), nullptr);
	EXPECT_EQ(get_local_entity_parent(a, LIST_TYPE_UPDATE), nullptr);
	EXPECT_EQ(get_local_entity_parent(b, LIST_TYPE_UPDATE), nullptr);
	int unlinks = 0;
	for (const logged_message &m : message_log)
		unlinks += m.message == UNLINK_PARENT && m.list_type == LIST_TYPE_UPDATE;
	EXPECT_EQ(unlinks, 2);
	// The things themselves survive; only their link to the list is gone.
	EXPECT_EQ(get_local_entity_type(a), TEST_THING);
}

}  // namespace
