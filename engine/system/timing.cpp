// Frame time measured once per flight pass; every timer of the game counts down by it.

#include "engine/system/timing.h"

#include <atomic>
#include <mutex>

#include "engine/platform/platform.h"
#include "engine/system/fatal.h"
#include "engine/system/shell.h"

// Measures the seconds between successive calls of update_delta_time and publishes them with their
// inverse, the frame rate, keeping the last 200 frame times in a ring for an average. A fixed rate
// can replace the measurement. Periodic timers live in 16 slots whose addresses travel with the
// platform ticks, and a separate 100 ms timer advances the tick count through the WM_TIMER
// handler. initialise_delta_time has to run before the first update, and initialise_timers before
// the first timer is started.
float delta_time = 0.1f;
float frame_rate = 10.0f;

namespace {

std::uint32_t last_clock_reading;
float frame_time_ring[FRAME_TIME_RING_SIZE];
int frame_time_index;

// While the mode is on, the two values below replace the measured ones; they are kept as inverses,
// 0.04 s and 25 frames.
int fixed_frame_rate_mode = 0;
float fixed_delta_time = 0.04f;
float fixed_frame_rate = 25.0f;

struct periodic_timer {
	int in_use;
	int id;
	void (*function)(void);
};
// The application thread starts and stops timers while their ticks, queued earlier,
// still reach the window thread.
std::mutex periodic_timer_lock;
periodic_timer periodic_timers[16];
int number_of_periodic_timers;

std::atomic<int> system_tick_count{0};
int window_timer_id;

std::int64_t performance_start, performance_end;

std::uint32_t (*clock_override)(void) = nullptr;   // not a hook: seam

// x87 default: all exceptions masked, 64-bit precision, round to nearest.
thread_local int fpu_control_word = 0x037f;

std::uint32_t read_clock(void)
{
	return clock_override ? clock_override() : platform_get_milliseconds();
}

void window_timer_tick(void *)
{
	main_window_procedure(WM_TIMER, 1, 0);
}

// The window timer fires every 100 ms, which is 10 hundredths of a second. Ticks that arrive while
// the application is inactive or exiting add nothing, so the count stands still then.
std::int64_t process_timer_message(int, std::int64_t, std::int64_t)
{
	if (!exiting && application_active)
		system_tick_count += 10;
	return 0;
}

// The argument is the slot itself. A tick that was queued before its timer stopped finds in_use 0
// and calls nothing.
void periodic_timer_tick(void *arg)
{
	periodic_timer *timer = static_cast<periodic_timer *>(arg);
	void (*function)(void) = nullptr;
	{
		std::lock_guard<std::mutex> g(periodic_timer_lock);
		if (timer->in_use)
			function = timer->function;
	}
	// called without the lock: the function may stop its own timer
	if (!exiting && application_active && function)
		function();
}

// Registered as an exit function by initialise_timers. Zeroed slots and ids make a second call
// harmless, since it finds nothing left to stop.
void deinitialise_timers(void)
{
	std::lock_guard<std::mutex> g(periodic_timer_lock);
	for (periodic_timer &timer : periodic_timers)
	{
		if (timer.in_use)
			platform_stop_periodic_timer(timer.id);
		timer = {};
	}
	number_of_periodic_timers = 0;
	if (window_timer_id)
		platform_stop_periodic_timer(window_timer_id);
	window_timer_id = 0;
}

}  // namespace

void initialise_delta_time(void)
{
	// A full ring of 0.1 s makes the average 0.1 from the start; these values drop out one by one
	// over the next 200 frames.
	for (float &f : frame_time_ring)
		f = 0.1f;
	frame_time_index = 0;
	delta_time = 0.1f;
	frame_rate = 10.0f;
	last_clock_reading = read_clock();
}

void update_delta_time(void)
{
	std::uint32_t now = read_clock();
	if (fixed_frame_rate_mode)
	{
		// The clock is still followed in fixed mode, so the first measured frame after the mode
		// ends covers one frame and not the whole fixed period.
		last_clock_reading = now;
		delta_time = fixed_delta_time;
		frame_rate = fixed_frame_rate;
		return;
	}
	// unsigned subtraction: right across the wrap of the counter
	std::uint32_t elapsed = now - last_clock_reading;
	// Milliseconds to seconds: readings of 1000 and 1040 give 0.04 s and a rate of 25.
	delta_time = (float)elapsed * 0.001f;
	// Two readings in the same millisecond would give 0 and a division by zero below; such a frame
	// counts as a whole second instead.
	if (delta_time == 0.0f)
		delta_time = 1.0f;
	last_clock_reading = now;
	frame_time_ring[frame_time_index] = delta_time;
	frame_time_index = (frame_time_index + 1) % FRAME_TIME_RING_SIZE;
	frame_rate = 1.0f / delta_time;
}

void set_delta_time(float value)
{
	if (fixed_frame_rate_mode)
		return;
	delta_time = value;
	frame_rate = 1.0f / value;
	frame_time_ring[frame_time_index] = value;
	frame_time_index = (frame_time_index + 1) % FRAME_TIME_RING_SIZE;
}

// Takes effect at the next update_delta_time: a rate of 50 then gives 0.02 s per frame. The rate
// must not be 0.
void set_fixed_frame_rate(float rate)
{
	fixed_frame_rate_mode = 1;
	fixed_frame_rate = rate;
	fixed_delta_time = 1.0f / rate;
}

void clear_fixed_frame_rate(void)
{
	fixed_frame_rate_mode = 0;
}

int get_fixed_frame_rate_mode(void)
{
	return fixed_frame_rate_mode;
}

float get_average_frame_time(void)
{
	float sum = 0.0f;
	for (float f : frame_time_ring)
		sum += f;
	// 0.005 is 1/200, the inverse of FRAME_TIME_RING_SIZE; the two have to change together.
	return sum * 0.005f;
}

std::uint32_t get_system_milliseconds(void)
{
	return read_clock();
}

// Seconds since midnight UTC, so 01:02:03 gives 3723. A failed clock query also gives 0, the same
// as midnight.
int get_current_time_of_day(void)
{
	int hour, minute, second;
	if (!platform_get_utc_time(nullptr, nullptr, nullptr, &hour, &minute, &second))
		return 0;
	return hour * 3600 + minute * 60 + second;
}

// The year keeps two digits only: 1999 becomes 99 and 2000 becomes 0.
void get_current_date(int *day, int *month, int *year)
{
	int y, m, d;
	if (!platform_get_utc_time(&y, &m, &d, nullptr, nullptr, nullptr))
		report_fatal_error("Coordinated Universal Time not supported by system");
	*day = d;
	*month = m;
	*year = y % 100;
}

double get_timing_counter_difference(void)
{
	std::int64_t d = performance_end - performance_start;
	return (double)(std::uint32_t)(d >> 32) * 4294967296.0 + (double)(std::uint32_t)d;
}

void initialise_timers(void)
{
	{
		std::lock_guard<std::mutex> g(periodic_timer_lock);
		// Slots are cleared without stopping their platform timers, so no periodic timer may be
		// running at this point.
		for (periodic_timer &timer : periodic_timers)
			timer = {};
		number_of_periodic_timers = 0;
	}
	system_tick_count = 0;
	register_exit_function(deinitialise_timers);
	// The handler is in place before the timer starts, so the first tick already reaches it.
	register_window_message_function(WM_TIMER, process_timer_message);
	window_timer_id = platform_start_periodic_timer(100, window_timer_tick, nullptr);
}

// Returns the platform's timer id, or 0 when all 16 slots are taken or the platform refuses. The
// second argument is ignored.
int start_periodic_timer(int delay, int, void (*function)(void))
{
	std::lock_guard<std::mutex> g(periodic_timer_lock);
	for (periodic_timer &timer : periodic_timers)
	{
		if (!timer.in_use)
		{
			// The slot is filled before the platform timer starts; a tick that comes early waits
			// for the lock and then sees a complete slot.
			timer.function = function;
			timer.in_use = 1;
			timer.id = platform_start_periodic_timer((std::uint32_t)(delay > 0 ? delay : 1), periodic_timer_tick, &timer);
			if (!timer.id)
			{
				timer = {};
				return 0;
			}
			number_of_periodic_timers++;
			return timer.id;
		}
	}
	return 0;
}

// Stops the timer in the lowest used slot, whichever was started last, and returns 0 when none is
// running.
int stop_periodic_timer(void)
{
	std::lock_guard<std::mutex> g(periodic_timer_lock);
	for (periodic_timer &timer : periodic_timers)
	{
		if (timer.in_use)
		{
			platform_stop_periodic_timer(timer.id);
			timer = {};
			number_of_periodic_timers--;
			return 1;
		}
	}
	return 0;
}

int get_system_tick_count(void)
{
	return system_tick_count;
}

// The cast truncates toward zero by itself, 2.7 to 2 and -2.7 to -2. The thread's shadow word
// stays on chop afterwards.
void convert_float_to_int(float value, int *result)
{
	set_fpu_rounding_chop();
	*result = (int)value;
}

void convert_double_to_int(double value, int *result)
{
	set_fpu_rounding_chop();
	*result = (int)value;
}

// Each setter clears its own two-bit field and leaves the other bits: from 0x037f, chop gives
// 0x0f7f and single precision 0x007f.
void set_fpu_rounding_nearest(void) { fpu_control_word = (fpu_control_word & ~FPU_ROUNDING_MASK) | FPU_ROUNDING_NEAREST; }
void set_fpu_rounding_up(void) { fpu_control_word = (fpu_control_word & ~FPU_ROUNDING_MASK) | FPU_ROUNDING_UP; }
void set_fpu_rounding_down(void) { fpu_control_word = (fpu_control_word & ~FPU_ROUNDING_MASK) | FPU_ROUNDING_DOWN; }
void set_fpu_rounding_chop(void) { fpu_control_word = (fpu_control_word & ~FPU_ROUNDING_MASK) | FPU_ROUNDING_CHOP; }
void set_fpu_precision_single(void) { fpu_control_word = (fpu_control_word & ~FPU_PRECISION_MASK) | FPU_PRECISION_SINGLE; }
void set_fpu_precision_double(void) { fpu_control_word = (fpu_control_word & ~FPU_PRECISION_MASK) | FPU_PRECISION_DOUBLE; }
void set_fpu_precision_extended(void) { fpu_control_word = (fpu_control_word & ~FPU_PRECISION_MASK) | FPU_PRECISION_EXTENDED; }

int get_fpu_control_word(void)
{
	return fpu_control_word & 0xffff;
}

void set_fpu_control_word(int word)
{
	fpu_control_word = word & 0xffff;
}

int empty_timing_hook(int value)
{
	return value;
}

// The last reading still comes from the previous clock; call initialise_delta_time after a switch,
// or the next frame time spans two unrelated clocks.
void set_timing_clock_override(std::uint32_t (*clock)(void))
{
	clock_override = clock;
}
