/*
 * Paints the Drask cockpit's flat graphics from the layout tables in drask_cockpit_layout.h, so
 * that the art lines up with the positions those tables give. The entry point at the end takes one
 * row of the graphics table, picks a painter by the row's place in the set or by its name, and
 * returns whether it painted. Each painter covers the whole canvas first and then draws from back
 * to front, so later shapes overwrite earlier ones and the order of calls matters. Areas filled
 * with the CLEAR alpha are holes through which the 3D scene shows.
 */
#include "tools/fxgen/gen_drask_cockpit.h"

#include <cmath>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "source/cockpits/drask_cockpit_layout.h"
#include "source/misc/graphics_files.h"

namespace
{
const art_colour face{62, 74, 66}, face_dark{44, 54, 48}, dial{16, 18, 16}, scale{210, 210, 200}, screen_black{6, 10, 8};
const art_colour bezel{30, 34, 32}, legend{200, 190, 150};
constexpr int CLEAR = 255;

art_colour lamp_colour(int group)
{
	switch (group)
	{
		case DRASK_LAMPS_WEAPON: return {90, 220, 90};
		case DRASK_LAMPS_DAMAGE: return {235, 60, 40};
		case DRASK_LAMPS_THREAT_WARNING: return {250, 190, 40};
		case DRASK_LAMPS_MASTER_WARNING: return {255, 40, 30};
		case DRASK_LAMPS_STATUS: return {80, 210, 240};
		default: return {120, 230, 110};
	}
}

art_colour dim(art_colour c)
{
	// A fifth of the lit colour plus a grey floor of 12, so an unlit lamp still shows its hue:
	// {255, 40, 30} becomes {63, 20, 18}.
	return {c.r / 5 + 12, c.g / 5 + 12, c.b / 5 + 12};
}

// The panel's coaming: the top of its opaque face, by the look direction's pitch.
int coaming_of(int panel)
{
	// Panels are numbered seven to a row, so panel 17 is in row 2 and its face starts at 300. The
	// first row's 480 means no face at all, which paint_panel tests for.
	const int row = panel / 7;
	return row == 0 ? 480 : row == 1 ? 440 : row == 2 ? 300 : drask_panel_24.coaming_y;
}

void paint_dial(art_canvas &art, const drask_dial_layout &d)
{
	const int r = (int)d.length + 4;
	// Painting the shared face again would wipe out the marks already drawn on it.
	if (d.element == DRASK_DIAL_ALTIMETER_SHORT || d.element == DRASK_DIAL_SIDEWAYS_AIRSPEED || d.element == DRASK_DIAL_CLOCK_MINUTE)
		return;   // shares its face with the dial drawn for the first element
	art.disc(d.centre_x, d.centre_y, r + 2, bezel);
	art.disc(d.centre_x, d.centre_y, r, dial);
	// a mark at each tip, longer every few steps, so the needle ends on the scale
	const int major = d.entries > 60 ? 10 : 5;
	for (int k = 0; k < d.entries; k++)
	{
		const drask_point p = get_drask_dial_point(d, k);
		// With 60 entries or fewer, step 5 gets a line, 6 a dot and 7 nothing; above 60 entries
		// the lines fall on every tenth step and the dots on the other even ones.
		if (k % major == 0)
		{
			// The line runs outwards from the tip for 3 pixels, inside the face's margin of 4. A
			// tip that rounds onto the centre has no direction and is skipped, which avoids a
			// division by zero.
			const float dx = (float)(p.x - d.centre_x), dy = (float)(p.y - d.centre_y);
			const float len = std::sqrt(dx * dx + dy * dy);
			if (len > 0.0f)
				art.line(p.x, p.y, (int)std::lround((float)p.x + dx / len * 3.0f), (int)std::lround((float)p.y + dy / len * 3.0f), scale);
		}
		else if (k % 2 == 0)
			art.set(p.x, p.y, {120, 120, 115});
	}
	art.disc(d.centre_x, d.centre_y, 1, {90, 90, 90});
}

void paint_bar(art_canvas &art, const drask_bar_layout &b)
{
	for (int k = 0; k < b.entries; k++)
	{
		const drask_point p = get_drask_bar_point(b, k);
		art.fill(p.x - 1, p.y, p.x + 2, p.y + 1, dial);
		if (k % 10 == 0)
			art.set(p.x - 2, p.y, scale);
	}
}

void paint_lamps(art_canvas &art, int panel)
{
	// A lamp group can appear in several views, each shifting the lamps by its own dx, dy. Only
	// the unlit state is painted here; the lit pieces are on the sprite sheet.
	for (const drask_lamp_view &v : drask_lamp_views)
		if (v.panel == panel)
			for (const drask_lamp_layout &lamp : drask_lamp_layouts)
				if (lamp.group == v.group && drask_lamp_view_shows(v, lamp.lamp))
				{
					const drask_sprite_layout &s = lamp.sprite;
					art.fill(s.x + v.dx - 1, s.y + v.dy - 1, s.x + v.dx + s.width + 1, s.y + v.dy + s.height + 1, bezel);
					art.fill(s.x + v.dx, s.y + v.dy, s.x + v.dx + s.width, s.y + v.dy + s.height, dim(lamp_colour(lamp.group)));
				}
}

void paint_main_panel_screens(art_canvas &art)
{
	const drask_panel_24_layout &l = drask_panel_24;
	// The bezel goes down first and the black screen over it; the margins of 36 and 14 are the
	// same as in paint_screen_frame, so change both together.
	art.fill(l.mfd_x - l.mfd_half_size - 36, l.mfd_y - l.mfd_half_size - 14, l.mfd_x + l.mfd_half_size + 36, l.mfd_y + l.mfd_half_size + 14, bezel);
	art.fill(l.mfd_x - l.mfd_half_size, l.mfd_y - l.mfd_half_size, l.mfd_x + l.mfd_half_size, l.mfd_y + l.mfd_half_size, screen_black);
	art.fill(l.ekran_x - 4, l.ekran_y - 4, l.ekran_x + l.ekran_size + 4, l.ekran_y + l.ekran_size + 4, bezel);
	art.fill(l.ekran_x, l.ekran_y, l.ekran_x + l.ekran_size, l.ekran_y + l.ekran_size, screen_black);
	art.text(l.ekran_x, l.ekran_y + l.ekran_size + 6, "EKRAN", 1, legend);
	// the 3D ADI and HSI show through their holes
	art.disc(l.adi_x, l.adi_y, l.adi_radius + 5, bezel);
	art.disc(l.adi_x, l.adi_y, l.adi_radius, {0, 0, 0}, CLEAR);
	art.disc(l.hsi_x, l.hsi_y, l.hsi_radius + 5, bezel);
	art.disc(l.hsi_x, l.hsi_y, l.hsi_radius, {0, 0, 0}, CLEAR);
	// the range counter's and the letter's windows sit on the HSI's rim
	art.fill(l.counter_x1 - 1, l.counter_y1 - 1, l.counter_x2 + 2, l.counter_y2 + 2, {0, 0, 0});
	art.fill(l.letter_x1 - 1, l.letter_y1 - 1, l.letter_x2 + 2, l.letter_y2 + 2, {0, 0, 0});
	// the threat display's face, which "TWD" shows on its own
	art.fill(drask_threat_display_x, drask_threat_display_y, drask_threat_display_x + drask_threat_display_width,
		drask_threat_display_y + drask_threat_display_height, face_dark);
	art.text(drask_threat_display_x + 4, drask_threat_display_y + 70, "SPO", 1, legend);
}

void paint_panel(art_canvas &art, int panel)
{
	art.fill(0, 0, art.width, art.height, {0, 0, 0}, CLEAR);
	const int coaming = coaming_of(panel);
	art.fill(0, 0, art.width, 18, face_dark);   // canopy arch
	const int column = panel % 7;
	if (column != 3)
	{
		// The frame post moves with the look direction: columns 0, 1, 2 put it at x 470, 430, 390
		// and columns 4, 5, 6 at 150, 190, 230. Column 3 looks straight ahead and has none.
		const int x = column < 3 ? 470 - column * 40 : 150 + (column - 4) * 40;
		art.fill(x, 0, x + 22, coaming, face_dark);   // canopy frame
	}
	if (coaming < 480)
	{
		art.fill(0, coaming, art.width, art.height, face);
		art.fill(0, coaming, art.width, coaming + 4, face_dark);
	}
	// The screens go before the dials, bars and lamps, because their filled areas would cover any
	// instrument placed there.
	if (panel == 24)
		paint_main_panel_screens(art);
	for (const drask_dial_layout &d : drask_dial_layouts)
		if (d.panel == panel)
			paint_dial(art, d);
	for (const drask_bar_layout &b : drask_bar_layouts)
		if (b.panel == panel)
			paint_bar(art, b);
	paint_lamps(art, panel);
}

void paint_hud_close_up(art_canvas &art)
{
	art.fill(0, 0, art.width, art.height, {0, 0, 0}, CLEAR);
	art.fill(0, 360, art.width, art.height, face);
	art.frame(120, 30, 520, 350, bezel, 12);
	// 31 lies past the 28 look directions; it selects the lamp views laid out for this close-up.
	paint_lamps(art, 31);
}

void paint_crt(art_canvas &art, int frame_only)
{
	const int x = drask_large_mfd_x, y = drask_large_mfd_y, h = drask_large_mfd_half_size;
	if (frame_only)
	{
		art.fill(0, 0, art.width, art.height, {0, 0, 0}, CLEAR);
		// the large MFD draws its picture well past the screen: the bezel covers it
		art.fill(x - h - 86, y - h - 26, x + h + 86, y + h + 26, bezel);
		// The hole has to be cut after the bezel, whose fill covers the screen area too.
		art.fill(x - h, y - h, x + h, y + h, {0, 0, 0}, CLEAR);
		for (int i = 0; i < 6; i++)
		{
			art.fill(x - h - 11, y - 100 + i * 40, x - h - 3, y - 88 + i * 40, {70, 70, 70});
			art.fill(x + h + 3, y - 100 + i * 40, x + h + 11, y - 88 + i * 40, {70, 70, 70});
		}
		return;
	}
	art.fill(0, 0, art.width, art.height, face);
	art.fill(x - h, y - h, x + h, y + h, screen_black);
	art.text_centred(x, y + h + 20, "MFD", 2, legend);
}

// The frame over panel 24's two screens: their bezels' inner edges, clear elsewhere.
void paint_screen_frame(art_canvas &art)
{
	const drask_panel_24_layout &l = drask_panel_24;
	art.fill(0, 0, art.width, art.height, {0, 0, 0}, CLEAR);
	// the small MFD draws its picture out to 176 x 132 around the screen: the bezel covers it
	const int h = l.mfd_half_size;
	art.fill(l.mfd_x - h - 36, l.mfd_y - h - 14, l.mfd_x + h + 36, l.mfd_y + h + 14, bezel);
	art.fill(l.mfd_x - h, l.mfd_y - h, l.mfd_x + h, l.mfd_y + h, {0, 0, 0}, CLEAR);
	art.frame(l.ekran_x - 3, l.ekran_y - 3, l.ekran_x + l.ekran_size + 3, l.ekran_y + l.ekran_size + 3, bezel, 3);
}

// The sheet's colours in every row; the mask row also carries each piece's value as its
// alpha (both rows convert from the one "SPRITES" source).
void paint_sprites(art_canvas &art, int mask)
{
	// Alpha starts at 0 here, not CLEAR, because on this sheet alpha carries mask values.
	art.fill(0, 0, art.width, art.height, {0, 0, 0}, 0);
	// The two lists run in parallel: a piece and its colour share an index, so they must grow
	// together.
	std::vector<drask_sprite_layout> pieces;
	std::vector<art_colour> colours;
	for (const drask_lamp_layout &lamp : drask_lamp_layouts)
	{
		pieces.push_back(lamp.sprite);
		colours.push_back(lamp_colour(lamp.group));
	}
	for (const drask_sprite_layout &s : get_drask_sprite_pieces())
		if (s.mask_value == 237 || s.mask_value == 235)
		{
			pieces.push_back(s);
			colours.push_back(s.mask_value == 237 ? art_colour{220, 220, 220} : art_colour{110, 110, 110});
		}
	std::vector<int> order(pieces.size());
	for (std::size_t i = 0; i < order.size(); i++)
		order[i] = (int)i;
	// Largest area first, so a small piece overlapping a big one is painted later and stays
	// visible. Equal areas keep their list order.
	std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
		return pieces[(std::size_t)a].width * pieces[(std::size_t)a].height > pieces[(std::size_t)b].width * pieces[(std::size_t)b].height;
	});
	// lit pieces: a bright core in a rim, in the mask's order
	for (int i : order)
	{
		const drask_sprite_layout &s = pieces[(std::size_t)i];
		const art_colour c = colours[(std::size_t)i];
		art.fill(s.source_x, s.source_y, s.source_x + s.width, s.source_y + s.height, c);
		// Pieces 4 pixels or less either way stay flat. The core is 30 brighter, capped at 255:
		// {255, 40, 30} gives {255, 70, 60}.
		if (s.width > 4 && s.height > 4)
			art.fill(s.source_x + 1, s.source_y + 1, s.source_x + s.width - 1, s.source_y + s.height - 1,
				{std::min(255, c.r + 30), std::min(255, c.g + 30), std::min(255, c.b + 30)});
	}
	if (!mask)
		return;
	std::vector<std::uint8_t> values((std::size_t)art.width * (std::size_t)art.height, 0);
	paint_drask_sprite_mask(values.data(), art.width, art.height);
	for (int y = 0; y < art.height; y++)
		for (int x = 0; x < art.width; x++)
			art.set_alpha(x, y, values[(std::size_t)y * (std::size_t)art.width + (std::size_t)x]);
}

void paint_threat_display(art_canvas &art)
{
	art.fill(0, 0, art.width, art.height, face_dark);
	art.frame(0, 0, art.width, art.height, bezel, 2);
	for (const drask_lamp_layout &lamp : drask_lamp_layouts)
		if (lamp.group == DRASK_LAMPS_THREAT_WARNING)
		{
			const drask_sprite_layout &s = lamp.sprite;
			// Lamp positions are in panel 24's coordinates; subtracting the display's corner makes
			// them local to this canvas.
			const int x = s.x - drask_threat_display_x, y = s.y - drask_threat_display_y;
			art.fill(x, y, x + s.width, y + s.height, dim(lamp_colour(lamp.group)));
		}
	art.text(4, 70, "SPO", 1, legend);
}
}

int paint_drask_cockpit_graphic(art_canvas &art, const graphics_file &row)
{
	if (row.folder != GRAPHICS_FOLDER_DRASK_LEVEL1)
		return 0;
	// The index comes from the row's address, so the row must be an element of graphics_files
	// itself, not a copy.
	const int index = (int)(&row - graphics_files);
	const int offset = index - FIRST_DRASK_COCKPIT_GRAPHICS_FILE;
	if (offset < 0 || offset >= DRASK_COCKPIT_GRAPHICS_SET_SIZE)
		return 0;
	const std::string name = row.name;
	// The first 28 rows of the set are the panels, four rows of seven, and the offset is the panel
	// number; the rest are told apart by name.
	if (offset < 28)
		paint_panel(art, offset);
	else if (name == "CRT")
		paint_crt(art, 0);
	else if (name == "MCRT")
		paint_crt(art, 1);
	else if (name == "HUD")
		paint_hud_close_up(art);
	else if (name == "MD20_AHD")
		paint_screen_frame(art);
	else if (name == "SPRITES")
		paint_sprites(art, std::strcmp(row.destination_extension, "MSK") == 0);
	else if (name == "TWD")
		paint_threat_display(art);
	else
		return 0;   // the parked wipers keep the common overlay
	return 1;
}
