// The frame pacer: a loop pass and the wait until the next frame is due.

#include "engine/system/frame_pacer.h"

#include "engine/platform/platform.h"
#include "engine/system/timing.h"

std::uint32_t get_frame_pacer_sleep_milliseconds(float maximum_frame_rate, float time_spent)
{
	if (!(maximum_frame_rate > 0.0f))
		return 0;
	const float period = (float)(1.0f / maximum_frame_rate);
	if (!(time_spent < period))
		return 0;
	return (std::uint32_t)((period - time_spent) * 1000.0f);
}

void wait_for_next_frame(frame_pacer *pacer)
{
	float spent = pacer->get_time_spent
		? pacer->get_time_spent()
		: (float)(get_system_milliseconds() - pacer->pass_start) * 0.001f;
	pacer->last_sleep_milliseconds = get_frame_pacer_sleep_milliseconds(pacer->maximum_frame_rate, spent);
	// with nothing left of the period the pass still gives way once
	platform_sleep_milliseconds(pacer->last_sleep_milliseconds);
}

void run_frame_pacer_pass(frame_pacer *pacer)
{
	pacer->pass_start = get_system_milliseconds();
	if (pacer->process_events)
		pacer->process_events();
	if (pacer->update)
		pacer->update();
	if (pacer->draw)
		pacer->draw();
	pacer->passes++;
	if (pacer->finished && pacer->finished())
		return;
	wait_for_next_frame(pacer);
}

void run_frame_pacer(frame_pacer *pacer)
{
	while (!(pacer->finished && pacer->finished()))
		run_frame_pacer_pass(pacer);
}
