// The cost of a drain of the event ring through a flight-sized key set.

#include <benchmark/benchmark.h>

#include "engine/input/events.h"
#include "engine/input/mouse.h"
#include "engine/platform/scan_codes.h"

namespace {

// Times a full drain of the event ring and the swapping of key sets. Both benchmarks initialise
// the events, then the event sets, and push flight_keys before the loop; its bindings all lead to
// count_event, which just adds to this counter, so handler work stays negligible.
int handled;

void count_event(input_event *) { handled++; }

void flight_keys(void)
{
	// every key in three modifier columns, the mouse rows and the joystick buttons
	for (int row = KEY_ESCAPE; row <= KEY_APPLICATION; row++)
		for (int column = 0; column < 4; column++)
			set_event(row, column, KEY_STATE_EITHER, count_event);
	for (int row = MOUSE_LEFT_BUTTON; row <= MOUSE_MOVE_RIGHT; row++)
		set_event(row, 0, KEY_STATE_EITHER, count_event);
	for (int button = 0; button < NUM_JOYSTICK_BUTTON_ROWS; button++)
		set_event(JOYSTICK_BUTTON_ROW + button, 0, KEY_STATE_EITHER, count_event);
}

// Binds ten keys in column 0, on key down only.
void overlay_keys(void)
{
	for (int row = KEY_F1; row <= KEY_F10; row++)
		set_event(row, 0, KEY_STATE_DOWN, count_event);
}

void BM_process_full_ring(benchmark::State &state)
{
	initialise_events();
	initialise_event_sets();
	push_event_set(flight_keys, "flight events");
	set_mouse_pointer_on();
	for (auto _ : state)
	{
		// Four events are queued per pass, so a quarter of the ring size fills it.
		for (int i = 0; i < EVENT_QUEUE_SIZE / 4; i++)
		{
			int key = KEY_1 + i % 50;
			queue_key_event(key, KEY_STATE_DOWN);
			// Shift goes up on even passes and down on odd ones.
			queue_key_event(KEY_LEFT_SHIFT, i % 2 ? KEY_STATE_DOWN : KEY_STATE_UP);
			// The first argument cycles from -3 to 3, zero included.
			queue_mouse_move_event(i % 7 - 3, 2);
			queue_key_event(key, KEY_STATE_UP);
		}
		process_events();
	}
	benchmark::DoNotOptimize(handled);
	state.SetItemsProcessed(state.iterations() * EVENT_QUEUE_SIZE);
	set_mouse_pointer_off();
	deinitialise_event_sets();
}
BENCHMARK(BM_process_full_ring);

void BM_push_and_pop_key_set(benchmark::State &state)
{
	initialise_events();
	initialise_event_sets();
	push_event_set(flight_keys, "flight events");
	for (auto _ : state)
	{
		push_empty_event_set();
		push_event_overlay(overlay_keys, "overlay");
		pop_event_sets_to_empty_set();
	}
	deinitialise_event_sets();
}
BENCHMARK(BM_push_and_pop_key_set);

}  // namespace

BENCHMARK_MAIN();
