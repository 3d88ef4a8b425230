// The debug pages and the processor-load average.

#include "source/flight/debug_display.h"

#include <cstdarg>
#include <cstdio>

#include "engine/graphics/2d_draw.h"
#include "engine/graphics/mono_font.h"
#include "engine/graphics/screens.h"
#include "engine/system/timing.h"
#include "source/view3d/view3d_window.h"

const char *debug_display_page_names[NUM_DEBUG_DISPLAY_PAGES + 1] = {"DEBUG_DISPLAY_PAGE_GENERAL", "DEBUG_DISPLAY_PAGE_KEYSITES",
	"DEBUG_DISPLAY_PAGE_SESSION", "DEBUG_DISPLAY_PAGE_DRONE", "DEBUG_DISPLAY_PAGE_TASK_STACK", "DEBUG_DISPLAY_PAGE_WEAPONS",
	"DEBUG_DISPLAY_PAGE_GUNSHIP_TARGETS", "NUM_DEBUG_DISPLAY_PAGES"};

int debug_display_page_flags[NUM_DEBUG_DISPLAY_PAGES];
processor_load_average processor_load;

namespace
{
constexpr int DEBUG_MONO_FONT = MONO_FONT_TYPE_7X12;
const colour debug_text_colour = {255, 255, 255, 255};

float text_y;
debug_display_line_function line_function;

void print_line(const char *format, ...) __attribute__((format(printf, 1, 2)));
void print_line(const char *format, ...)
{
	char text[256];
	va_list args;
	va_start(args, format);
	std::vsnprintf(text, sizeof text, format, args);
	va_end(args);
	if (line_function)
		line_function(text);
	set_mono_font_position(0.0f, text_y);
	print_mono_font_string(text);
	text_y += get_mono_font_char_height();
}

void draw_general_page(void)
{
	print_line("%-20.20s: %.2f", "Frame rate", frame_rate);
	// The camera's, the session's and the gunship's lines join with those entities.
}

// A page: the 2D viewport over the 3D window, the screen locked, the debug font.
void draw_page(void (*lines)(void))
{
	set_3d_window_viewport();
	if (!lock_screen(get_active_screen()))
		return;
	set_mono_font_type(DEBUG_MONO_FONT);
	set_mono_font_colour(debug_text_colour);
	lines();
	unlock_screen(get_active_screen());
}
}

void set_debug_display_line_function(debug_display_line_function function)
{
	line_function = function;
}

float get_debug_display_y(void)
{
	return text_y;
}

void draw_debug_display(void)
{
	text_y = 0.0f;
	if (debug_display_page_flags[DEBUG_DISPLAY_PAGE_GENERAL])
		draw_page(draw_general_page);
	// The other pages show keysites, forces, tasks, weapons and targets: they join with
	// those modules.
}

void update_processor_load_average(void)
{
	processor_load_average &p = processor_load;
	double sample = delta_time > 0.0f ? get_timing_counter_difference() / delta_time : 0.0;
	p.samples[p.index] = sample;
	p.index = (p.index + 1) % PROCESSOR_LOAD_SAMPLES;
	if (sample > p.largest)
		p.largest = sample;
	double sum = 0.0;
	for (double s : p.samples)
		sum += s;
	p.average = sum * 0.01;
	p.load = p.average * 5e-9 * 100.0;
}

void clear_processor_load_average(void)
{
	processor_load = {};
}
