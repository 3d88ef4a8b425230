// The frame pacer: the limiter's arithmetic, the order of a pass, and the wait.

#include <gtest/gtest.h>

#include <string>

#include "engine/system/frame_pacer.h"
#include "engine/system/timing.h"
#include "tests/support/test_support.h"

namespace {

TEST(frame_pacer, sleep_is_what_the_period_leaves_truncated)
{
	struct { float rate, spent; std::uint32_t sleep; } cases[] = {
		{30.0f, 0.010f, 23},        // 33.3 - 10, truncated
		{30.0f, 0.0f, 33},
		{30.0f, (float)(1.0f / 30.0f), 0},   // a whole period spent
		{30.0f, 0.050f, 0},         // over the period: no sleep
		{60.0f, 0.001f, 15},
		{1.0f, 0.25f, 750},
		{0.0f, 0.0f, 0},            // no rate: never waits
		{-5.0f, 0.0f, 0},
	};
	for (const auto &c : cases)
		EXPECT_EQ(get_frame_pacer_sleep_milliseconds(c.rate, c.spent), c.sleep) << c.rate << " " << c.spent;
}

std::string steps_seen;
std::uint32_t fake_now;
int passes_wanted;
frame_pacer *running;

std::uint32_t fake_clock(void) { return fake_now; }
void note_events(void) { steps_seen += 'E'; }
void note_update(void) { steps_seen += 'U'; fake_now += 10; }
void note_draw(void) { steps_seen += 'D'; }
int enough_passes(void) { return running->passes >= passes_wanted; }

struct frame_pacer_loop : ::testing::Test
{
	frame_pacer pacer = {};
	void SetUp() override
	{
		steps_seen.clear();
		fake_now = 5000;
		set_timing_clock_override(fake_clock);
		pacer.process_events = note_events;
		pacer.update = note_update;
		pacer.draw = note_draw;
		pacer.finished = enough_passes;
		pacer.maximum_frame_rate = 30.0f;
		running = &pacer;
	}
	void TearDown() override { set_timing_clock_override(nullptr); }
};

TEST_F(frame_pacer_loop, a_pass_processes_events_updates_draws_then_waits_out_the_frame)
{
	passes_wanted = 2;
	run_frame_pacer(&pacer);
	EXPECT_EQ(steps_seen, "EUDEUD");
	EXPECT_EQ(pacer.passes, 2);
	// 10 ms of work in a 33.3 ms frame after the first pass; the last pass does not wait
	EXPECT_EQ(pacer.last_sleep_milliseconds, 23u);
}

TEST_F(frame_pacer_loop, a_finished_loop_runs_no_pass_and_null_steps_are_skipped)
{
	passes_wanted = 0;
	run_frame_pacer(&pacer);
	EXPECT_EQ(steps_seen, "");

	passes_wanted = 1;
	pacer.process_events = nullptr;
	pacer.draw = nullptr;
	run_frame_pacer(&pacer);
	EXPECT_EQ(steps_seen, "U");
}

TEST_F(frame_pacer_loop, the_time_spent_can_come_from_the_loop)
{
	// a flight loop counts its previous frame time as spent
	pacer.get_time_spent = [] { return 0.030f; };
	wait_for_next_frame(&pacer);
	EXPECT_EQ(pacer.last_sleep_milliseconds, 3u);
	pacer.get_time_spent = [] { return 0.040f; };
	wait_for_next_frame(&pacer);
	EXPECT_EQ(pacer.last_sleep_milliseconds, 0u);
}

}  // namespace
