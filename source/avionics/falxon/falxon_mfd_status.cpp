// The Falxon's status pages: the weapon page composed from the "WPN_MFD" sheet, the
// system page's list of systems and the engine page's eight bar gauges.

#include <algorithm>
#include <cstdio>

#include "engine/graphics/convert_graphics_formats.h"
#include "engine/graphics/mono_font.h"
#include "engine/graphics/screens.h"
#include "engine/ui/env2d.h"
#include "source/avionics/avionics_damage.h"
#include "source/avionics/falxon/falxon_damage.h"
#include "source/avionics/falxon/falxon_mfd.h"
#include "source/avionics/falxon/falxon_mfd_pages.h"
#include "source/avionics/falxon/falxon_weapon_sheet.h"
#include "source/avionics/weapons.h"
#include "source/dynamics/dynamics.h"
#include "source/entity/mobile/aircraft/helicop/helicop.h"
#include "source/entity/mobile/weapon/weapon.h"
#include "source/entity/system/entity.h"
#include "source/global_options.h"
#include "source/misc/graphics_files.h"

namespace
{
// The sheet's rows in the Falxon's first cockpit set.
constexpr int weapon_sheet_row = FIRST_FALXON_COCKPIT_GRAPHICS_FILE + 45;
constexpr int weapon_sheet_mask_row = FIRST_FALXON_COCKPIT_GRAPHICS_FILE + 46;

// Shared by the drawing helpers below and filled by draw_falxon_weapon_page on each call. Anything
// that draws an element must run after that, or it works with the origin, set and sheet of an
// earlier page.
struct weapon_page_state
{
	int origin_x, origin_y;
	int small;           // the small set: small displays and textures
	int texture_form;
	const void *sheet, *mask;
	entity *gunship;
};

weapon_page_state page;

// small is used directly as an array index, so it has to be exactly 0 or 1.
const falxon_weapon_sheet_cell &cell(int picture)
{
	return falxon_weapon_sheet_cells[picture][page.small];
}

void element(int picture, int x, int y)
{
	const falxon_weapon_sheet_cell &c = cell(picture);
	draw_falxon_weapon_page_element(x, y, c.source_x, c.source_y, c.width, c.height);
}

// A digit from a strip that runs 1 to 9, then 0.
void digit(int strip, int value, int x, int y)
{
	const falxon_weapon_sheet_cell &c = cell(strip);
	const int index = value == 0 ? 9 : value - 1;
	draw_falxon_weapon_page_element(x, y, c.source_x + falxon_sheet_digit_pitch[page.small] * index, c.source_y, c.width, c.height);
}

// A count as a fixed number of digits, clamped to what they can show.
void number(int strip, int value, int digits, int x, int y, int pitch)
{
	int limit = 1;
	for (int i = 0; i < digits; i++)
		limit *= 10;
	value = value < 0 ? 0 : value >= limit ? limit - 1 : value;
	for (int i = digits - 1; i >= 0; i--, value /= 10)
		digit(strip, value % 10, x + pitch * i, y);
}

// A large-set place in the small set: the small set is the large one at half size.
int small_x(int x) { return x / 2 + 2; }
int small_y(int y) { return y / 2 + 260; }

struct place
{
	int x, y;
};

// Gives a position in whichever set is in use from its large-set coordinates. Station 1 at 188,
// 177 becomes 96, 348 in the small set; the integer division drops the half pixel.
place at(int large_x, int large_y)
{
	return page.small ? place{small_x(large_x), small_y(large_y)} : place{large_x, large_y};
}

// The four wing stations (large set); the small set halves them.
const int wing_station_x[4] = {50, 188, 18, 220};
constexpr int wing_station_y = 177;
// The Stinger rails at the wing tips, hardpoints 4 and 5.
const int stinger_x[2] = {4, 248};
constexpr int stinger_y = 177;

int is_hellfire(int weapon)
{
	return weapon == WEAPON_AGM114L_LONGBOW_HELLFIRE || weapon == WEAPON_AGM114K_HELLFIRE_II;
}

int is_rocket(int weapon)
{
	return weapon == WEAPON_HYDRA70_M255 || weapon == WEAPON_HYDRA70_M261;
}

// The picture depends on rounds and selection, while the counter is drawn in all cases. An empty
// gun that is not selected gets no picture of its own, so the background shows there. Damage goes
// on last, over both.
void draw_gun(int rounds, int damaged, int selected)
{
	const place picture = page.small ? place{61, 360} : place{118, 200};
	if (rounds > 0)
		element(selected ? FALXON_SHEET_GUN_SELECTED : FALXON_SHEET_GUN, picture.x, picture.y);
	else if (selected)
		element(FALXON_SHEET_GUN_EMPTY_SELECTED, picture.x, picture.y);
	// The counter's places are written out for each set: halving 115 through small_x would give
	// 59, not the 60 used here.
	if (page.small)
		number(selected ? FALXON_SHEET_DIGITS : FALXON_SHEET_DIGITS_OTHER, rounds, 4, 60, 377, 4);
	else
		number(selected ? FALXON_SHEET_DIGITS : FALXON_SHEET_DIGITS_OTHER, rounds, 4, 115, 234, 9);
	if (damaged)
	{
		const place overlay = page.small ? place{60, 361} : place{116, 203};
		element(FALXON_SHEET_GUN_DAMAGE, overlay.x, overlay.y);
	}
}

// The overlay starts slightly up and to the left of the station, so it must be given the station's
// own place and drawn after its contents.
void draw_station_damage(place p)
{
	element(FALXON_SHEET_STATION_DAMAGE, p.x - (page.small ? 1 : 2), p.y - (page.small ? 1 : 2));
}

// station indexes wing_station_x unchecked, so the caller keeps it within 0 to 3. The count is
// shown only while rockets remain; an empty pod has its own picture instead.
void draw_rocket_pod(int station, int rounds, int damaged, int selected)
{
	const place p = at(wing_station_x[station], wing_station_y);
	if (rounds > 0)
	{
		element(selected ? FALXON_SHEET_POD_SELECTED : FALXON_SHEET_POD, p.x, p.y);
		// The small set reuses the gun counter's strips, while the large set has separate pod
		// digits with a pitch of 8 instead of 9.
		const int strip = page.small ? (selected ? FALXON_SHEET_DIGITS : FALXON_SHEET_DIGITS_OTHER)
									 : (selected ? FALXON_SHEET_POD_DIGITS : FALXON_SHEET_POD_DIGITS_OTHER);
		if (page.small)
			number(strip, rounds, 2, p.x + 2, p.y + 7, 4);
		else
			number(strip, rounds, 2, p.x + 4, p.y + 14, 8);
	}
	else
		element(selected ? FALXON_SHEET_POD_EMPTY_SELECTED : FALXON_SHEET_POD_EMPTY, p.x, p.y);
	if (damaged)
		draw_station_damage(p);
}

// Builds the station from the bottom up: launcher, one icon for each missile left, the label for
// radar or laser guidance, then damage. The same station limit applies as for the pods.
void draw_hellfire_launcher(int station, int weapon, int rounds, int damaged, int selected)
{
	const place p = at(wing_station_x[station], wing_station_y);
	element(FALXON_SHEET_LAUNCHER, p.x, p.y);
	const int radar = weapon == WEAPON_AGM114L_LONGBOW_HELLFIRE;
	const int icon = radar ? (selected ? FALXON_SHEET_RADAR_MISSILE_SELECTED : FALXON_SHEET_RADAR_MISSILE)
						   : (selected ? FALXON_SHEET_LASER_MISSILE_SELECTED : FALXON_SHEET_LASER_MISSILE);
	// The launcher has room for four icons, so other counts are held to 0 to 4. Fired missiles
	// simply leave a gap in the launcher picture.
	const int shown = rounds < 0 ? 0 : rounds > 4 ? 4 : rounds;
	for (int i = 0; i < shown; i++)
		element(icon, p.x + (page.small ? 1 + 3 * i : 2 + 6 * i), p.y + (page.small ? 5 : 10));
	const int kind = radar ? (selected ? FALXON_SHEET_RADAR_KIND_SELECTED : FALXON_SHEET_RADAR_KIND)
						   : (selected ? FALXON_SHEET_LASER_KIND_SELECTED : FALXON_SHEET_LASER_KIND);
	element(kind, p.x + (page.small ? 2 : 6), p.y + (page.small ? 18 : 35));
	if (damaged)
		draw_station_damage(p);
}

// Both places on the rail are drawn whatever the count, with a separate picture for an empty one:
// one round left shows the first loaded and the second empty. rail must be 0 or 1.
void draw_stinger_launcher(int rail, int rounds, int damaged, int selected)
{
	const place p = at(stinger_x[rail], stinger_y);
	element(FALXON_SHEET_STINGER_LAUNCHER, p.x, p.y);
	for (int i = 0; i < 2; i++)
	{
		const int loaded = i < rounds;
		const int icon = loaded ? (selected ? FALXON_SHEET_STINGER_SELECTED : FALXON_SHEET_STINGER)
								: (selected ? FALXON_SHEET_STINGER_EMPTY_SELECTED : FALXON_SHEET_STINGER_EMPTY);
		element(icon, p.x + (page.small ? 1 + 3 * i : 1 + 6 * i), p.y + (page.small ? 5 : 10));
	}
	if (damaged)
		element(FALXON_SHEET_STINGER_DAMAGE, p.x - (page.small ? 1 : 2), p.y - (page.small ? 1 : 2));
}

// Chaff and flares have no selected look. The picture goes when the dispenser is empty or damaged,
// but the count stays in view.
void draw_decoy(int weapon, int rounds, int damaged)
{
	const int chaff = weapon == WEAPON_CHAFF;
	const place p = at(chaff ? 40 : 180, 236);
	if (rounds > 0 && !damaged)
		element(chaff ? FALXON_SHEET_CHAFF : FALXON_SHEET_FLARE, p.x, p.y);
	if (page.small)
		number(FALXON_SHEET_DIGITS_OTHER, rounds, 2, p.x + 11, p.y, 4);
	else
		number(FALXON_SHEET_DIGITS_OTHER, rounds, 2, p.x + 22, p.y, 8);
	if (damaged)
		element(FALXON_SHEET_DECOY_DAMAGE, p.x - (page.small ? 0 : 1), p.y - (page.small ? 0 : 1));
}
}

// Copies one cell of the sheet through its mask to the page origin plus the given destination.
// Every picture on the weapon page passes through here, so the checks on the sheet and the screen
// edges are made in this one place.
void draw_falxon_weapon_page_element(int destination_x, int destination_y, int source_x, int source_y, int width, int height)
{
	if (!page.sheet || !page.mask || !active_screen || width <= 0 || height <= 0)
		return;
	// the sheet is a file: a cell it does not hold is not drawn rather than read past its end
	const int sheet_width = std::min(get_converted_graphic_width(page.sheet), get_converted_graphic_width(page.mask));
	const int sheet_height = std::min(get_converted_graphic_height(page.sheet), get_converted_graphic_height(page.mask));
	if (source_x < 0 || source_y < 0 || source_x + width > sheet_width || source_y + height > sheet_height)
		return;
	// and what falls off the screen is cut, as a display may stand partly off it
	int x = page.origin_x + destination_x, y = page.origin_y + destination_y;
	const int screen_width = get_screen_width(active_screen), screen_height = get_screen_height(active_screen);
	// Cutting on the left or top must move the source by the same amount or the picture would
	// shift. At x = -4 with width 20, the copy starts 4 pixels further into the cell, is 16 wide
	// and lands at 0. The right and bottom edges only need the size reduced.
	if (x < 0)
		source_x -= x, width += x, x = 0;
	if (y < 0)
		source_y -= y, height += y, y = 0;
	width = std::min(width, screen_width - x);
	height = std::min(height, screen_height - y);
	// An element wholly off the screen ends up with no width or height and is dropped here.
	if (width <= 0 || height <= 0)
		return;
	const graphic_region region = {x, y, source_x, source_y, width, height, 0};
	if (page.texture_form)
		draw_converted_rgb_graphic_region_by_alpha_mask(page.sheet, page.mask, region, main_screen);
	else
		draw_rgb_graphic_region_by_alpha_mask(page.sheet, page.mask, region);
}

// Asks what the hardpoint holds and passes it to the matching drawing function. weapon matters
// where one hardpoint holds several, as with chaff and flares at 7. A weapon type with no branch
// here draws nothing.
void draw_falxon_weapon_hardpoint(int hardpoint, int weapon, int selected_weapon)
{
	int sub_type = 0, rounds = 0, damaged = 0;
	entity *gunship = get_gunship_entity();
	if (!gunship || !get_weapon_package_status(gunship, hardpoint, weapon, &sub_type, &rounds, &damaged))
		return;
	// Damage cancels selection, so a damaged station is drawn in its unselected colours beneath
	// the damage overlay even when its weapon is the selected one.
	const int selected = sub_type == selected_weapon && !damaged;
	if (sub_type == WEAPON_M230_30MM_ROUND)
		draw_gun(rounds, damaged, selected);
	else if (is_rocket(sub_type))
	{
		// only the four wing stations carry pods
		if (hardpoint >= 0 && hardpoint < 4)
			draw_rocket_pod(hardpoint, rounds, damaged, selected);
	}
	else if (is_hellfire(sub_type))
	{
		if (hardpoint >= 0 && hardpoint < 4)
			draw_hellfire_launcher(hardpoint, sub_type, rounds, damaged, selected);
	}
	else if (sub_type == WEAPON_AIM92_STINGER)
	{
		if (hardpoint == 4 || hardpoint == 5)
			draw_stinger_launcher(hardpoint - 4, rounds, damaged, selected);
	}
	else if (sub_type == WEAPON_CHAFF || sub_type == WEAPON_FLARE)
		draw_decoy(sub_type, rounds, damaged);
}

// Fills the shared state first, then draws the background and lays everything else over it. With
// no gunship the state is still refreshed but nothing is drawn.
void draw_falxon_weapon_page(int mfd, int texture_form)
{
	(void)mfd;
	const falxon_mfd_frame &f = falxon_mfd_drawing;
	page.gunship = get_gunship_entity();
	page.sheet = get_graphics_file_data(weapon_sheet_row);
	page.mask = get_graphics_file_data(weapon_sheet_mask_row);
	page.texture_form = texture_form;
	// The || yields exactly 0 or 1, as the cell and digit tables need. Rendering to a texture uses
	// the small set even on a large display.
	page.small = texture_form || !f.large;
	// These origins cancel the background's own offset. The small background goes to 4, 265, so it
	// lands on the display's top left corner, or at 0, 0 in a texture; the large one at 4, 4 ends
	// up 38 pixels in and 32 down.
	if (texture_form)
		page.origin_x = -4, page.origin_y = -265;
	else if (f.large)
		page.origin_x = (int)f.left + 34, page.origin_y = (int)f.top + 28;
	else
		page.origin_x = (int)f.left - 4, page.origin_y = (int)f.top - 265;
	if (!page.gunship)
		return;

	element(FALXON_SHEET_BACKGROUND, 4, page.small ? 265 : 4);
	const int selected = get_local_entity_int_value(page.gunship, INT_TYPE_SELECTED_WEAPON);
	if (selected != WEAPON_NO_WEAPON)
		page.small ? element(FALXON_SHEET_SELECTED_TAG, 53, 318) : element(FALXON_SHEET_SELECTED_TAG, 102, 116);
	for (int hardpoint : {6, 4, 5, 0, 1, 2, 3})
		draw_falxon_weapon_hardpoint(hardpoint, 0, selected);
	// Both decoys are at hardpoint 7, so it is drawn twice, with the weapon telling them apart.
	draw_falxon_weapon_hardpoint(7, WEAPON_CHAFF, selected);
	draw_falxon_weapon_hardpoint(7, WEAPON_FLARE, selected);
	if (global_options.automatic_mode)
		page.small ? element(FALXON_SHEET_COUNTERMEASURES_TAG, 56, 347) : element(FALXON_SHEET_COUNTERMEASURES_TAG, 108, 176);
	// The salvo setting is shown only while at least one of the two rocket types is available.
	if (check_weapon_available(page.gunship, WEAPON_HYDRA70_M255) || check_weapon_available(page.gunship, WEAPON_HYDRA70_M261))
	{
		page.small ? element(FALXON_SHEET_SALVO_LABEL, 34, 385) : element(FALXON_SHEET_SALVO_LABEL, 66, 268);
		// 1000 stands for firing all rockets. Without this case the two-digit counter would clamp
		// it to 99.
		if (rocket_salvo_size == 1000)
			page.small ? element(FALXON_SHEET_SALVO_ALL, 84, 385) : element(FALXON_SHEET_SALVO_ALL, 167, 268);
		else if (page.small)
			number(FALXON_SHEET_DIGITS, rocket_salvo_size, 2, 86, 386, 4);
		else
			number(FALXON_SHEET_DIGITS, rocket_salvo_size, 2, 167, 270, 8);
	}
}

// ---- system page ----

namespace
{
int system_font(void)
{
	return falxon_mfd_drawing.large ? 5 : 0;
}
}

// Draws one row and returns the pixel offset for the next, so callers chain the result from row to
// row. state is printed only when failed is set; otherwise the row reads "OK".
float draw_falxon_status_line(const char *label, const char *state, int failed, float y_offset)
{
	const int font = system_font();
	draw_falxon_mfd_text(font, -0.8f, 0.9f, 0.0f, y_offset, label);
	draw_falxon_mfd_right_text(font, 0.8f, 0.9f, 0.0f, y_offset, failed ? state : "OK");
	// The character height below belongs to the selected font, so the font has to be right before
	// it is read. The large display adds 2 pixels between rows.
	set_mono_font_type(font);
	return y_offset + get_mono_font_char_height() + (falxon_mfd_drawing.large ? 2.0f : 0.0f);
}

// Lists two separate damage words one after the other. The bits of one mean nothing in the other,
// so each table must hold masks of its own kind, and a new row belongs in the table for its word.
void draw_falxon_system_page(void)
{
	struct avionics_line
	{
		const char *label;
		std::uint32_t mask;
	};
	static const avionics_line avionics_lines[] = {
		{"RADAR", FALXON_DAMAGE_RADAR},
		{"FLIR", FALXON_DAMAGE_FLIR},
		{"DTV", FALXON_DAMAGE_DTV},
		{"DVO", FALXON_DAMAGE_DVO},
		{"LASER DESIGNATOR", FALXON_DAMAGE_LASER_DESIGNATOR},
		{"RADAR JAMMER", FALXON_DAMAGE_RADAR_JAMMER},
		{"IR JAMMER", FALXON_DAMAGE_IR_JAMMER},
		{"NAVIGATION COMPUTER", FALXON_DAMAGE_NAVIGATION_COMPUTER},
		{"COMMUNICATIONS", FALXON_DAMAGE_COMMS},
		{"RADAR WARNING SYSTEM", FALXON_DAMAGE_RADAR_WARNING},
		{"IHADSS", FALXON_DAMAGE_IHADSS},
		{"PNVS", FALXON_DAMAGE_PNVS},
	};
	// the flight model's damage word carries its own bits (low oil pressure is 0x400)
	struct dynamics_line
	{
		const char *label;
		const char *state;
		int mask;
	};
	static const dynamics_line dynamics_lines[] = {
		{"STABILISER", "FAIL", DYNAMICS_DAMAGE_STABILISER},
		{"MAIN ROTOR", "DAMAGED", DYNAMICS_DAMAGE_MAIN_ROTOR},
		{"TAIL ROTOR", "DAMAGED", DYNAMICS_DAMAGE_TAIL_ROTOR},
		{"ENGINE 1", "DAMAGED", DYNAMICS_DAMAGE_LEFT_ENGINE},
		{"ENGINE 2", "DAMAGED", DYNAMICS_DAMAGE_RIGHT_ENGINE},
		{"HYDRAULIC PRESSURE", "LOW", DYNAMICS_DAMAGE_LOW_HYDRAULICS},
	};
	float y = falxon_mfd_drawing.large ? 5.0f : -2.0f;
	for (const avionics_line &l : avionics_lines)
		y = draw_falxon_status_line(l.label, "FAIL", (falxon_avionics_damage & l.mask) != 0, y);
	// With no flight model the damage counts as 0, so the flight model rows and the oil row all
	// read "OK".
	const int damage = current_flight_dynamics ? current_flight_dynamics->damage : 0;
	for (const dynamics_line &l : dynamics_lines)
		y = draw_falxon_status_line(l.label, l.state, (damage & l.mask) != 0, y);
	// Two bits share one row. Low pressure wins if both are set, and "HIGH" is passed but not
	// printed when neither is.
	const int oil_low = (damage & DYNAMICS_DAMAGE_LOW_OIL_PRESSURE) != 0, oil_high = (damage & DYNAMICS_DAMAGE_HIGH_OIL_PRESSURE) != 0;
	y = draw_falxon_status_line("OIL PRESSURE", oil_low ? "LOW" : "HIGH", oil_low || oil_high, y);
	y += falxon_mfd_drawing.large ? 14.0f : 3.0f;
	draw_falxon_status_line("FIRE EXTINGUISHER", "USED", fire_extinguisher_used, y);
}

// ---- engine page ----

const falxon_engine_gauge falxon_engine_gauges[NUM_FALXON_ENGINE_GAUGES] = {
	{-0.8f, "TORQUE", 120.0f, 0.01f, 3, "1"},
	{-0.625f, nullptr, 120.0f, 0.01f, 3, "2"},
	{-0.3f, "TEMP", 125.0f, 0.0096f, 3, "1"},
	{-0.125f, nullptr, 125.0f, 0.0096f, 3, "2"},
	{0.2f, "NP", 120.0f, 0.01f, 3, "1"},
	{0.3375f, "NR", 125.0f, 0.0096f, 3, nullptr},
	{0.475f, "NP", 120.0f, 0.01f, 3, "2"},
	{0.7875f, "FUEL", 2500.0f, 0.00048f, 4, "LBS"},
};

// Fills the values in the order of the gauge table, which is joined to them by index alone;
// reordering one means reordering the other. Without a flight model every gauge reads 0.
void get_falxon_engine_gauge_values(float values[NUM_FALXON_ENGINE_GAUGES])
{
	const dynamics_record *d = current_flight_dynamics;
	if (!d)
	{
		for (int i = 0; i < NUM_FALXON_ENGINE_GAUGES; i++)
			values[i] = 0.0f;
		return;
	}
	values[0] = d->left_engine_torque.value;
	values[1] = d->right_engine_torque.value;
	// An eighth of the stored temperature is shown, so 800 reads 100 and the gauge's top of 125
	// stands for 1000.
	values[2] = d->left_engine_temperature.value * 0.125f;
	values[3] = d->right_engine_temperature.value * 0.125f;
	values[4] = d->left_engine_rpm.value;
	values[5] = d->main_rotor_rpm.value;
	values[6] = d->right_engine_rpm.value;
	// 2.205 converts kilograms to the pounds named under the gauge: 1000 reads 2205, and above
	// about 1134 the gauge stays at its top of 2500.
	values[7] = d->fuel.value * 2.205f;
}

// Holds a value between 0 and the gauge's maximum, so that neither the bar nor the figure leaves
// its scale. gauge is not checked and must be a valid index.
float clamp_falxon_engine_gauge_value(int gauge, float value)
{
	const float maximum = falxon_engine_gauges[gauge].maximum;
	return value < 0.0f ? 0.0f : value > maximum ? maximum : value;
}

// Clamps for itself, so raw values may be passed in. The fraction is dropped and zeros are added
// in front: 87.6 gives "087", and fuel uses four places.
void format_falxon_engine_gauge_value(int gauge, float value, char *buffer, int size)
{
	const int shown = (int)clamp_falxon_engine_gauge_value(gauge, value);
	std::snprintf(buffer, (std::size_t)size, falxon_engine_gauges[gauge].digits == 4 ? "%04d" : "%03d", shown);
}

// Draws each gauge from its table row: frame, bar, marker, figure and labels. Bar and figure are
// clamped by the same function, so they agree at the ends of the scale.
void draw_falxon_engine_page(void)
{
	const int large = falxon_mfd_drawing.large;
	const int font = large ? 5 : 0;
	const colour c = get_falxon_mfd_main_colour();
	float values[NUM_FALXON_ENGINE_GAUGES];
	get_falxon_engine_gauge_values(values);
	// a pixel in MFD units across the display
	const float pixel = 2.0f / falxon_mfd_drawing.size;
	for (int i = 0; i < NUM_FALXON_ENGINE_GAUGES; i++)
	{
		const falxon_engine_gauge &g = falxon_engine_gauges[i];
		const float value = clamp_falxon_engine_gauge_value(i, values[i]);
		// Widths are counted in pixels and turned into page units, so the frame stays 8 pixels
		// wide on a large display and 4 on a small one whatever the display measures.
		const float frame_half = (large ? 4.0f : 2.0f) * pixel;
		const float bar_half = (large ? 1.5f : 0.5f) * pixel;
		draw_2d_line(g.x - frame_half, 0.6f, g.x + frame_half, 0.6f, c);
		draw_2d_line(g.x + frame_half, 0.6f, g.x + frame_half, -0.6f, c);
		draw_2d_line(g.x + frame_half, -0.6f, g.x - frame_half, -0.6f, c);
		draw_2d_line(g.x - frame_half, -0.6f, g.x - frame_half, 0.6f, c);
		if (value > 0.0f)
		{
			// maximum * scale is 1.2 for each gauge, the frame's full height from -0.6 to 0.6: 120
			// * 0.01, 125 * 0.0096 and 2500 * 0.00048. Changing a maximum means changing its scale
			// with it. A torque of 60 fills the bar to 0.
			const float top = -0.6f + value * g.scale;
			if (large)
				draw_2d_filled_rectangle(g.x - bar_half, -0.6f, g.x + bar_half, top, c);
			else
				draw_2d_line(g.x, -0.6f, g.x, top, c);
		}
		// A radar symbol, filled and in its small form on both displays, serves as a marker beside
		// the frame. Its place is fixed and does not follow the value.
		draw_2d_glyph(get_falxon_radar_symbol(1, 1, 0), g.x + frame_half + 5.0f * pixel, 0.6f, 0, large ? 30 : 11, c);

		char s[16];
		format_falxon_engine_gauge_value(i, values[i], s, sizeof s);
		const int second_of_pair = i == 1 || i == 3 || i == 6;
		// The rotor gauge stands only 0.1375 from its neighbours on either side, so its figure is
		// put higher to keep clear of theirs.
		const float value_y = i == 5 ? -0.4f : -0.6f;
		if (large)
			draw_falxon_mfd_text(font, g.x, value_y, second_of_pair ? -4.0f : -13.0f, 8.0f, s);
		else
			draw_falxon_mfd_text(font, g.x, value_y, -6.0f, 3.0f, s);
		if (g.under)
			draw_falxon_mfd_text(font, g.x, -0.6f, large ? 0.0f : 0.0f, large ? 25.0f : 13.0f, g.under);
		if (g.label)
		{
			float dx = large ? -6.0f : -4.0f;
			if (large && i == 2)
				dx = 2.0f;
			else if (large && i == 7)
				dx = -12.0f;
			draw_falxon_mfd_text(font, g.x, 0.6f, dx, large ? -16.0f : -7.0f, g.label);
		}
		// This goes above the label row, over the middle of the three speed gauges, and heads all
		// of them.
		if (i == 5)
			draw_falxon_mfd_text(font, g.x, 0.6f, large ? -8.0f : -4.0f, large ? -33.0f : -14.0f, "RPM");
	}
}
