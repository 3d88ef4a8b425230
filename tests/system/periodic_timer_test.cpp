// Periodic timers in the whole two-thread shell: the ticks run on the window thread
// while the application thread starts and stops the timer.

#include <gtest/gtest.h>

#include <atomic>

#include "engine/platform/platform.h"
#include "engine/system/shell.h"
#include "engine/system/timing.h"
#include "tests/support/shell_runner.h"

namespace {

std::atomic<int> periodic_ticks;
int ticks_at_start_of_check;
int ticks_at_end_of_check;

void count_tick(void)
{
	periodic_ticks++;
}

int nothing_on_window_thread(int argument)
{
	return argument;
}

void keep_window_thread_busy(void *)
{
	platform_sleep_milliseconds(50);
}

void periodic_timer_in_shell(void)
{
	EXPECT_NE(start_periodic_timer(1, 1, count_tick), 0);
	for (int i = 0; i < 10000 && periodic_ticks < 5; i++)
		platform_sleep_milliseconds(1);
	// ticks queue up behind the busy window thread and reach it after the stop
	platform_post_to_window_thread(keep_window_thread_busy, nullptr);
	platform_sleep_milliseconds(10);
	EXPECT_EQ(stop_periodic_timer(), 1);
	EXPECT_EQ(stop_periodic_timer(), 0);
	platform_sleep_milliseconds(100);
	call_function_on_window_thread(nothing_on_window_thread, 0);
	ticks_at_start_of_check = periodic_ticks;
	platform_sleep_milliseconds(20);
	call_function_on_window_thread(nothing_on_window_thread, 0);
	ticks_at_end_of_check = periodic_ticks;
}

TEST(PeriodicTimer, TicksUntilStoppedAndNotAfter)
{
	periodic_ticks = 0;
	EXPECT_EQ(run_in_shell(periodic_timer_in_shell), 0);
	EXPECT_GT(ticks_at_start_of_check, 0);
	EXPECT_EQ(ticks_at_end_of_check, ticks_at_start_of_check);
}

}  // namespace
