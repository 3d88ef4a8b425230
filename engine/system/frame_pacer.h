#pragma once
// The frame pacer: the one owner of a loop pass of the program, "process events, update,
// draw and flip, then wait until the next frame is due". The UI loop runs on it, and the
// flight loop's frame limiter is its arithmetic: the sleep is what is left of the
// period 1 / maximum frame rate once the time already spent on the frame is taken
// off, truncated to whole milliseconds.
//
// Steps are functions given by the loop's owner (the pacer sits below the modules that
// own events and drawing). Application thread.

#include <cstdint>

struct frame_pacer
{
	// The pass, in this order; a step may be null.
	void (*process_events)(void);
	void (*update)(void);
	void (*draw)(void);              // draws what changed and presents it
	// Non-zero ends the loop; asked before each pass and again before its wait.
	int (*finished)(void);
	// Passes a second at most; 0 or less: no wait, only a yield.
	float maximum_frame_rate;
	// The time spent on the frame so far, in seconds, asked before the wait; null:
	// the pacer's own measure from the start of the pass.
	float (*get_time_spent)(void);

	// Kept by the pacer.
	std::uint32_t pass_start;              // the clock (get_system_milliseconds) at the pass's start
	std::uint32_t last_sleep_milliseconds;
	int passes;
};

// The milliseconds to sleep: trunc((1 / rate - time spent) x 1000) when the time spent
// is below the period 1 / rate (in float, as the period is kept), else 0.
std::uint32_t get_frame_pacer_sleep_milliseconds(float maximum_frame_rate, float time_spent);

// One pass: the three steps, then the wait unless the loop has finished.
void run_frame_pacer_pass(frame_pacer *pacer);

// Passes until finished says so (asked first, so a finished loop runs no pass).
void run_frame_pacer(frame_pacer *pacer);

// The wait alone, for a loop that runs its own steps: sleeps what the period leaves
// after the time spent, or yields when nothing is left.
void wait_for_next_frame(frame_pacer *pacer);
