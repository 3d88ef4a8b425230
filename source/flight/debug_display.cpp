// The debug pages and the processor-load average.

#include "source/flight/debug_display.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>

#include "engine/graphics/2d_draw.h"
#include "engine/graphics/mono_font.h"
#include "engine/graphics/screens.h"
#include "engine/system/fatal.h"
#include "engine/system/timing.h"
#include "source/entity/system/entity.h"
#include "source/global_options.h"
#include "source/pending_modules.h"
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

constexpr float METRES_PER_SECOND_TO_KNOTS = 1.943844f;
constexpr float RADIANS_TO_DEGREES = 57.29578f;

// This machine's player's gunship, when it has one.
entity *get_debug_gunship(void)
{
	return entity_comms_game.get_gunship_entity ? entity_comms_game.get_gunship_entity() : nullptr;
}

void draw_general_page(void)
{
	print_line("%-20.20s: %.2f", "Frame rate", frame_rate);
	if (!session_entity)
	{
		// The camera's mode and attitude join with the camera.
		return;
	}
	print_line("%-20.20s: %d", "Infinite weapons", get_local_entity_int_value(session_entity, INT_TYPE_INFINITE_WEAPONS));
	print_line("%-20.20s: %d", "Infinite fuel", get_local_entity_int_value(session_entity, INT_TYPE_INFINITE_FUEL));
	print_line("%-20.20s: %d", "Suppress AI fire", get_local_entity_int_value(session_entity, INT_TYPE_SUPPRESS_AI_FIRE));
	print_line("%-20.20s: %d", "Invulnerable", get_local_entity_int_value(session_entity, INT_TYPE_INVULNERABLE));
	entity *gunship = get_debug_gunship();
	if (!gunship)
		return;
	vec3d position, wind;
	get_local_entity_vec3d(gunship, VEC3D_TYPE_POSITION, &position);
	pending::get_session_wind_velocity_at_point(&position, &wind);
	const float speed = std::sqrt(wind.x * wind.x + wind.z * wind.z);
	const float heading = speed > 0.0f ? std::atan2(wind.x, wind.z) * RADIANS_TO_DEGREES : 0.0f;
	print_line("%-20.20s: %.2f kts, Heading %.2f", "Wind", speed * METRES_PER_SECOND_TO_KNOTS, heading);
	const int assist = global_options.cpg_assist_type;
	if (assist < CPG_ASSIST_TYPE_NONE || assist >= NUM_CPG_ASSIST_TYPES)
		report_fatal_error("Invalid cpg assist type = %d", assist);
	print_line("%-20.20s: %s", "CP/G Assistance", cpg_assist_type_names[assist]);
}

// The keysites, the forces, the inspected entity and the task stack show what those
// modules keep: their pages join with them.
void draw_keysites_page(void) {}
void draw_session_page(void) {}
void draw_drone_page(void) {}
void draw_task_stack_page(void) {}

const char *on_off(entity *en, int int_type, const char *on, const char *off)
{
	return get_local_entity_int_value(en, int_type) ? on : off;
}

void draw_weapons_page(void)
{
	entity *gunship = get_debug_gunship();
	if (!gunship)
	{
		print_line("NO WEAPONS");
		return;
	}
	print_line("SELECTED WEAPON       = %d", get_local_entity_int_value(gunship, INT_TYPE_SELECTED_WEAPON));
	print_line("WEAPONS CONFIGURATION = %d (%d to %d)", get_local_entity_int_value(gunship, INT_TYPE_WEAPON_CONFIG_TYPE),
		get_local_entity_int_value(gunship, INT_TYPE_MIN_WEAPON_CONFIG_TYPE), get_local_entity_int_value(gunship, INT_TYPE_MAX_WEAPON_CONFIG_TYPE));
	// The weapon packages and their load weight join with the gunships' weapon tables.
	print_line("WEAPON BURST TIMER = %.2f", get_local_entity_float_value(gunship, FLOAT_TYPE_WEAPON_BURST_TIMER));
	print_line("RADAR        : %s", on_off(gunship, INT_TYPE_RADAR_ON, "ON", "OFF"));
	print_line("LASER        : %s", on_off(gunship, INT_TYPE_LASER_ON, "ON", "OFF"));
	print_line("LOS TO TARGET: %s", on_off(gunship, INT_TYPE_LOS_TO_TARGET, "CLEAR", "OBSCURED"));
	print_line("RADAR JAMMER : %s", on_off(gunship, INT_TYPE_RADAR_JAMMER_ON, "ON", "OFF"));
	print_line("IR JAMMER    : %s", on_off(gunship, INT_TYPE_INFRA_RED_JAMMER_ON, "ON", "OFF"));
	print_line("HELLFIRE     : %s", on_off(gunship, INT_TYPE_LOCK_ON_AFTER_LAUNCH, "LOAL", "LOBL"));
	print_line("WEAPONS      : %s", on_off(gunship, INT_TYPE_WEAPONS_HOLD, "HOLD", "FREE"));
	vec3d position;
	get_local_entity_vec3d(gunship, VEC3D_TYPE_POSITION, &position);
	const float scan_timer = get_local_entity_float_value(gunship, FLOAT_TYPE_TARGET_SCAN_TIMER);
	entity *target = get_local_entity_parent(gunship, LIST_TYPE_TARGET);
	if (target)
	{
		vec3d target_position;
		get_local_entity_vec3d(target, VEC3D_TYPE_POSITION, &target_position);
		print_line("TARGET (TARGET SCAN TIMER = %.2f):", scan_timer);
		print_line("%-25.25s (INDEX = %5d, RANGE = %8.2f, DAMAGE = %d)", get_local_entity_type_name(target), get_local_entity_index(target),
			get_3d_range(&position, &target_position), get_local_entity_int_value(target, INT_TYPE_DAMAGE_LEVEL));
	}
	else
		print_line("NO TARGET (TARGET SCAN TIMER = %.2f):", scan_timer);
	entity *pursuer = get_local_entity_first_child(gunship, LIST_TYPE_TARGET);
	print_line(pursuer ? "PERSUERS:" : "NO PERSUERS");
	for (; pursuer; pursuer = get_local_entity_child_succ(pursuer, LIST_TYPE_TARGET))
	{
		vec3d pursuer_position;
		get_local_entity_vec3d(pursuer, VEC3D_TYPE_POSITION, &pursuer_position);
		print_line("%-25.25s (INDEX = %5d, RANGE = %8.2f, DAMAGE = %d)", get_local_entity_type_name(pursuer), get_local_entity_index(pursuer),
			get_3d_range(&position, &pursuer_position), get_local_entity_int_value(pursuer, INT_TYPE_DAMAGE_LEVEL));
	}
}

void draw_gunship_targets_page(void)
{
	entity *gunship = get_debug_gunship();
	if (!gunship)
		return;
	vec3d position;
	get_local_entity_vec3d(gunship, VEC3D_TYPE_POSITION, &position);
	print_line("GUNSHIP TARGET LIST: ");
	for (entity *target = get_local_entity_first_child(gunship, LIST_TYPE_GUNSHIP_TARGET); target;
		target = get_local_entity_child_succ(target, LIST_TYPE_GUNSHIP_TARGET))
	{
		vec3d target_position;
		get_local_entity_vec3d(target, VEC3D_TYPE_POSITION, &target_position);
		print_line(" %-25.25s (INDEX = %5d, RANGE = %8.2f)", get_local_entity_type_name(target), get_local_entity_index(target),
			get_3d_range(&position, &target_position));
	}
}

// In drawing order.
void (*const page_functions[NUM_DEBUG_DISPLAY_PAGES])(void) = {draw_general_page, draw_keysites_page, draw_session_page,
	draw_drone_page, draw_task_stack_page, draw_weapons_page, draw_gunship_targets_page};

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
	for (int page = 0; page < NUM_DEBUG_DISPLAY_PAGES; page++)
		if (debug_display_page_flags[page])
			draw_page(page_functions[page]);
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
