#pragma once
// Frame timing, the millisecond clock, the date, timers and the FPU control word.

#include <cstdint>

extern float delta_time;   // seconds
extern float frame_rate;

enum { FRAME_TIME_RING_SIZE = 200 };

void initialise_delta_time(void);
void update_delta_time(void);
void set_delta_time(float value);
void set_fixed_frame_rate(float rate);
void clear_fixed_frame_rate(void);
// 1 while the fixed frame rate is set: the frame time is then the fixed one.
int get_fixed_frame_rate_mode(void);
float get_average_frame_time(void);

std::uint32_t get_system_milliseconds(void);
int get_current_time_of_day(void);
void get_current_date(int *day, int *month, int *year);
double get_timing_counter_difference(void);

void initialise_timers(void);
int start_periodic_timer(int delay, int resolution, void (*function)(void));
int stop_periodic_timer(void);

// Hundredths of a second of active time, advanced by 10 every 100 ms.
int get_system_tick_count(void);

void convert_float_to_int(float value, int *result);
void convert_double_to_int(double value, int *result);

// The control word is a per-thread shadow: the real rounding mode is never changed,
// conversions truncate by themselves.
enum
{
	FPU_ROUNDING_MASK = 0x0c00,
	FPU_ROUNDING_NEAREST = 0x0000,
	FPU_ROUNDING_DOWN = 0x0400,
	FPU_ROUNDING_UP = 0x0800,
	FPU_ROUNDING_CHOP = 0x0c00,
	FPU_PRECISION_MASK = 0x0300,
	FPU_PRECISION_SINGLE = 0x0000,
	FPU_PRECISION_DOUBLE = 0x0200,
	FPU_PRECISION_EXTENDED = 0x0300,
};

void set_fpu_rounding_nearest(void);
void set_fpu_rounding_up(void);
void set_fpu_rounding_down(void);
void set_fpu_rounding_chop(void);
void set_fpu_precision_single(void);
void set_fpu_precision_double(void);
void set_fpu_precision_extended(void);
int get_fpu_control_word(void);
void set_fpu_control_word(int word);

int empty_timing_hook(int value);

// Tests: a clock to read instead of the system's (nullptr restores it).
void set_timing_clock_override(std::uint32_t (*clock)(void));
