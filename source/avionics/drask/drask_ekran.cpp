#include "source/avionics/drask/drask_damage.h"
#include "source/avionics/drask/drask_ekran.h"

#include <cstdio>
#include <cstring>

#include "engine/graphics/2d_draw.h"
#include "engine/graphics/mono_font.h"
#include "engine/graphics/screens.h"
#include "engine/graphics/textures.h"
#include "source/avionics/avionics.h"
#include "source/avionics/avionics_damage.h"
#include "source/dynamics/dynamics.h"
#include "source/entity/mobile/weapon/weapon.h"
#include "source/entity/mobile/aircraft/helicop/helicop.h"
#include "source/entity/system/entity.h"

char drask_ekran_lines[DRASK_EKRAN_LINES][DRASK_EKRAN_LINE_LENGTH + 1];
screen *drask_ekran_screen;

namespace
{

const colour amber = make_colour(255, 147, 0, 255);

// Cuts the text at nine characters and always ends it with a zero, for which each buffer has a
// tenth place. "HARDPOINT" just fits.
void copy_line(int n, const char *text)
{
	if (!text)
		return;
	int i = 0;
	for (; i < DRASK_EKRAN_LINE_LENGTH && text[i]; i++)
		drask_ekran_lines[n][i] = text[i];
	drask_ekran_lines[n][i] = '\0';
}

// Keeps a count to two digits: -3 becomes 0 and 150 becomes 99.
int clamp_count(int count)
{
	return count < 0 ? 0 : count > 99 ? 99 : count;
}

// Only for a Drask whose avionics were started, whatever the options say now.
int drask_drawn(void)
{
	return avionics_initialised && avionics_gunship_type == GUNSHIP_TYPE_DRASK;
}
}

void initialise_drask_ekran(void)
{
	std::memset(drask_ekran_lines, 0, sizeof drask_ekran_lines);
}

void deinitialise_drask_ekran(void)
{
	if (drask_ekran_screen)
		destroy_screen(drask_ekran_screen);
	// The null makes the next texture draw create a new screen instead of using the destroyed one.
	drask_ekran_screen = nullptr;
}

void set_drask_ekran_lines(const char *line1, const char *line2, const char *line3, const char *line4)
{
	copy_line(0, line1);
	copy_line(1, line2);
	copy_line(2, line3);
	copy_line(3, line4);
}

void format_drask_ekran_countermeasures(int chaff, int flares, int chaff_failed, int flares_failed, char *buffer, int size)
{
	// each count in its two digits, whatever a reload or a cheat put there
	std::snprintf(buffer, (std::size_t)size, "C:%02d F:%02d", clamp_count(chaff), clamp_count(flares));
	// The X's go to fixed places, which the two digit counts guarantee, and a buffer under ten
	// characters could not hold them all. With 5 chaff, 30 flares and the chaff failed the line
	// reads "C:XX F:30".
	if (size > 9)
	{
		if (chaff_failed)
			buffer[2] = buffer[3] = 'X';
		if (flares_failed)
			buffer[7] = buffer[8] = 'X';
	}
}

void format_drask_ekran_fuel(float fuel, char *buffer, int size)
{
	// Limited to four digits so that the line fills exactly nine characters. A fuel of 850.7 gives
	// "FUEL 0850" and 12500 gives "FUEL 9999".
	const float shown = fuel < 0.0f ? 0.0f : fuel > 9999.0f ? 9999.0f : fuel;
	std::snprintf(buffer, (std::size_t)size, "FUEL %04d", (int)shown);
}

void update_drask_ekran(void)
{
	entity *gunship = get_gunship_entity();
	if (!gunship)
		return;
	char line3[16], line4[16];
	format_drask_ekran_countermeasures(get_weapon_rounds_available(gunship, WEAPON_CHAFF), get_weapon_rounds_available(gunship, WEAPON_FLARE),
		(drask_avionics_damage & DRASK_DAMAGE_CHAFF) != 0, (drask_avionics_damage & DRASK_DAMAGE_FLARES) != 0, line3, sizeof line3);
	// Without flight dynamics the fuel is shown as zero.
	format_drask_ekran_fuel(current_flight_dynamics ? current_flight_dynamics->fuel.value : 0.0f, line4, sizeof line4);
	set_drask_ekran_lines(nullptr, nullptr, line3, line4);
}

void draw_drask_ekran(float x, float y)
{
	// the panel's instruments and the HUD are drawn after it through the caller's viewport
	const clip_rectangle_record saved = clip_rectangle;
	// The text is clipped to a square of 36 pixels. The four lines start 6 pixels apart, at 0, 6,
	// 12 and 18 below y.
	set_viewport(x, y, x + 35.999f, y + 35.999f);
	set_mono_font_type(MONO_FONT_TYPE_3X6);
	set_mono_font_colour(amber);
	for (int n = 0; n < DRASK_EKRAN_LINES; n++)
	{
		set_mono_font_position(x, y + 6.0f * (float)n);
		print_mono_font_string(drask_ekran_lines[n]);
	}
	set_viewport(saved.x_min, saved.y_min, saved.x_max, saved.y_max);
}

void draw_drask_ekran_on_panel(float x, float y)
{
	if (!drask_drawn() || !active_screen || !lock_screen(active_screen))
		return;
	draw_drask_ekran(x, y);
	unlock_screen(active_screen);
}

void draw_drask_ekran_texture(void)
{
	if (!drask_drawn())
		return;
	// made when the virtual cockpit first asks: a flight without one needs none
	if (!drask_ekran_screen)
		drask_ekran_screen = create_texture_screen(64, 64, DRASK_EKRAN_TEXTURE_INDEX, 2);
	// Drawing goes to the active screen, so the texture takes its place for a moment and the
	// previous screen has to be put back.
	screen *previous = active_screen;
	set_active_screen(drask_ekran_screen);
	if (lock_screen(drask_ekran_screen))
	{
		clear_screen();
		draw_drask_ekran(0.0f, 0.0f);
		invalidate_screen_texture(drask_ekran_screen);
		unlock_screen(drask_ekran_screen);
	}
	// Done even when the lock failed, or later drawing would land in the texture. With no previous
	// screen the main one is used.
	set_active_screen(previous ? previous : main_screen);
}
