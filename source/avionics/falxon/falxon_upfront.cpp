/*
 * Holds the upfront display's text in one shared array and draws it either on the main screen or
 * into a texture. Writers go through set_falxon_upfront_lines, which cuts text to the line length;
 * both drawing paths read the array through the same text routine. The periodic update fills only
 * the clock and fuel lines, so messages on the other two stay until they are replaced.
 */
#include "source/avionics/falxon/falxon_upfront.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/graphics/2d_draw.h"
#include "engine/graphics/mono_font.h"
#include "engine/graphics/screens.h"
#include "engine/graphics/textures.h"
#include "source/dynamics/dynamics.h"
#include "source/entity/special/session/session.h"
#include "source/entity/system/entity.h"

// The extra character in each line is for the terminating zero.
char falxon_upfront_lines[FALXON_UPFRONT_LINES][FALXON_UPFRONT_LINE_LENGTH + 1];

namespace
{
screen *upfront_texture_screen;

constexpr float pounds_per_kilogram = 2.205f;
constexpr float max_fuel_pounds = 2500.0f;

void set_line(int line, const char *text)
{
	if (!text)
		return;
	const std::size_t length = std::min(std::strlen(text), (std::size_t)FALXON_UPFRONT_LINE_LENGTH);
	std::memcpy(falxon_upfront_lines[line], text, length);
	falxon_upfront_lines[line][length] = '\0';
}
}

void initialise_falxon_upfront_display(void)
{
	std::memset(falxon_upfront_lines, 0, sizeof(falxon_upfront_lines));
}

void deinitialise_falxon_upfront_display(void)
{
	// The pointer is cleared afterwards, so a second call does nothing and the next texture draw
	// makes a new screen.
	if (upfront_texture_screen)
		destroy_screen(upfront_texture_screen);
	upfront_texture_screen = nullptr;
}

void set_falxon_upfront_lines(const char *line_1, const char *line_2, const char *line_3, const char *line_4)
{
	set_line(0, line_1);
	set_line(1, line_2);
	set_line(2, line_3);
	set_line(3, line_4);
}

void draw_falxon_upfront_text(float x, float y)
{
	set_viewport(x, y, x + 83.999f, y + 83.999f);
	set_mono_font_type(MONO_FONT_TYPE_5X9);
	set_mono_font_colour(make_colour(0, 255, 0, 255));
	for (int line = 0; line < FALXON_UPFRONT_LINES; line++)
	{
		set_mono_font_position(x, y + 10.0f * (float)line);
		print_mono_font_string(falxon_upfront_lines[line]);
	}
}

void draw_falxon_upfront_display_on_panel(float x, float y)
{
	if (!main_screen || !lock_screen(main_screen))
		return;
	draw_falxon_upfront_text(x, y);
	unlock_screen(main_screen);
}

void draw_falxon_upfront_display_texture(void)
{
	// made when the virtual cockpit first asks, as the MFDs' are: a flight without one (and
	// a program without the texture bank) needs none
	if (!upfront_texture_screen)
		upfront_texture_screen = create_texture_screen(128, 128, FALXON_UPFRONT_TEXTURE_INDEX, 2);
	set_active_screen(upfront_texture_screen);
	clear_screen();
	if (lock_screen(upfront_texture_screen))
	{
		draw_falxon_upfront_text(0.0f, 0.0f);
		invalidate_screen_texture(upfront_texture_screen);
		unlock_screen(upfront_texture_screen);
	}
	// Done even when the lock fails, so later drawing does not land in the texture.
	set_active_screen(main_screen);
}

void format_falxon_upfront_clock(float time_of_day, char *line, int size)
{
	// whole hours, minutes and seconds of the day, each truncated
	const int t = time_of_day > 0.0f ? (int)time_of_day : 0;
	// 45296.7 seconds gives 12:34:56. Hours are not wrapped at 24; the remainder by 100 only holds
	// them to two digits.
	std::snprintf(line, (size_t)size, "%02d:%02d:%02d", (t / 3600) % 100, (t / 60) % 60, t % 60);
}

void format_falxon_upfront_fuel(float fuel_kilograms, char *line, int size)
{
	float pounds = fuel_kilograms * pounds_per_kilogram;
	// Held between 0 and 2500 so the number fits four digits: 1000 kg shows as 2205, 2000 kg as
	// 2500. The whole text is 13 characters, within the 14 of a line.
	pounds = pounds < 0.0f ? 0.0f : pounds > max_fuel_pounds ? max_fuel_pounds : pounds;
	std::snprintf(line, (size_t)size, "FUEL %04d LBS", (int)pounds);
}

void update_falxon_upfront_clock_and_fuel(void)
{
	char clock[32], fuel[32];
	// Without a session or flight dynamics the lines show 00:00:00 and 0000 pounds.
	format_falxon_upfront_clock(session_entity ? get_local_entity_float_value(session_entity, FLOAT_TYPE_TIME_OF_DAY) : 0.0f, clock, (int)sizeof(clock));
	format_falxon_upfront_fuel(current_flight_dynamics ? current_flight_dynamics->fuel.value : 0.0f, fuel, (int)sizeof(fuel));
	set_falxon_upfront_lines(nullptr, nullptr, clock, fuel);
}
