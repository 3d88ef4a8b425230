// The Falxon's "WPN_MFD" sheet: every cell of the weapon page's table painted with
// the picture the page shows from it (the gunship seen from ahead, the tags, the digit
// strips, the gun, rocket pods, Hellfire and Stinger launchers with their missiles, the
// decoy icons and the damage overlays), large and small. The mask lights each picture's
// own pixels only, so what is not drawn stays clear.

#include "tools/fxgen/gen_weapon_sheet.h"

#include <cstring>
#include <string>

#include "source/avionics/falxon/falxon_weapon_sheet.h"

namespace
{
// Paints the weapon page's pictures into their cells on one canvas, with positions and sizes read
// from falxon_weapon_sheet_cells. paint_falxon_weapon_sheet clears the canvas, then runs the same
// paint functions over both cell sizes, so each shape has to scale from its cell alone. Drawing
// goes through painter, which adds one alpha value to each call. That value is all that differs
// between the mask pass and the colour pass, so both cover the same pixels.
const art_colour page_green{0, 220, 0}, dim_green{0, 120, 0}, bright{200, 255, 200}, dark_green{0, 36, 0};
const art_colour hull{0, 90, 0}, damage_red{230, 40, 30}, radar_tip{80, 200, 255}, laser_tip{255, 190, 40};

// A 3 x 5 pixel font for the small cells and the digit strips.
struct tiny_glyph
{
	// The character is matched exactly, and there are no lower case glyphs.
	char c;
	const char *rows[5];
};

// clang-format off
const tiny_glyph tiny_font[] = {
	{'0', {"###", "#.#", "#.#", "#.#", "###"}}, {'1', {".#.", "##.", ".#.", ".#.", "###"}},
	{'2', {"###", "..#", "###", "#..", "###"}}, {'3', {"###", "..#", ".##", "..#", "###"}},
	{'4', {"#.#", "#.#", "###", "..#", "..#"}}, {'5', {"###", "#..", "###", "..#", "###"}},
	{'6', {"###", "#..", "###", "#.#", "###"}}, {'7', {"###", "..#", ".#.", ".#.", ".#."}},
	{'8', {"###", "#.#", "###", "#.#", "###"}}, {'9', {"###", "#.#", "###", "..#", "###"}},
	{'A', {".#.", "#.#", "###", "#.#", "#.#"}}, {'C', {"###", "#..", "#..", "#..", "###"}},
	{'E', {"###", "#..", "##.", "#..", "###"}}, {'F', {"###", "#..", "##.", "#..", "#.."}},
	{'L', {"#..", "#..", "#..", "#..", "###"}}, {'M', {"#.#", "###", "###", "#.#", "#.#"}},
	{'O', {"###", "#.#", "#.#", "#.#", "###"}}, {'R', {"##.", "#.#", "##.", "#.#", "#.#"}},
	{'S', {"###", "#..", "###", "..#", "###"}}, {'V', {"#.#", "#.#", "#.#", "#.#", ".#."}},
};
// clang-format on

struct painter
{
	art_canvas &art;
	int alpha;   // what the mask gets where a picture's pixel is

	void pixel(int x, int y, art_colour c) { art.set(x, y, c, alpha); }
	// Here x2 and y2 are exclusive, unlike in box, so a rectangle that reaches a cell's last pixel
	// must pass one more.
	void fill(int x1, int y1, int x2, int y2, art_colour c) { art.fill(x1, y1, x2, y2, c, alpha); }
	void line(int x1, int y1, int x2, int y2, art_colour c) { art.line(x1, y1, x2, y2, c, alpha); }
	void box(int x1, int y1, int x2, int y2, art_colour c)   // x2, y2 inclusive
	{
		line(x1, y1, x2, y1, c);
		line(x2, y1, x2, y2, c);
		line(x2, y2, x1, y2, c);
		line(x1, y2, x1, y1, c);
	}
	void disc(int cx, int cy, int r, art_colour c) { art.disc(cx, cy, r, c, alpha); }

	// Each character advances four pixels times the scale: three for the glyph and one for the
	// gap. A character absent from tiny_font paints nothing but still takes its room.
	void tiny_text(int x, int y, const char *s, int scale, art_colour c)
	{
		for (; *s; s++, x += 4 * scale)
			for (const tiny_glyph &g : tiny_font)
				if (g.c == *s)
					for (int row = 0; row < 5; row++)
						for (int column = 0; column < 3; column++)
							if (g.rows[row][column] == '#')
								fill(x + column * scale, y + row * scale, x + (column + 1) * scale, y + (row + 1) * scale, c);
	}
	// Centred in a cell, at the largest whole scale that fits.
	void label(const falxon_weapon_sheet_cell &cell, const char *s, art_colour c, bool framed)
	{
		const int n = (int)std::strlen(s);
		// n glyphs take 4n - 1 pixels, as the last needs no gap, and the 2 taken off the cell
		// leaves a pixel on each side for the frame. SALVO is 19 wide, so in a cell of 40 x 14
		// scale 2 fits, with 38 of 38 and 10 of 12, and scale 3 does not. Scale 1 is used even
		// where it is too big.
		int scale = 1;
		while ((4 * n - 1) * (scale + 1) <= cell.width - 2 && 5 * (scale + 1) <= cell.height - 2)
			scale++;
		const int w = (4 * n - 1) * scale, h = 5 * scale;
		if (framed)
			box(cell.source_x, cell.source_y, cell.source_x + cell.width - 1, cell.source_y + cell.height - 1, c);
		tiny_text(cell.source_x + (cell.width - w) / 2, cell.source_y + (cell.height - h) / 2, s, scale, c);
	}
};

void paint_background(painter &p, const falxon_weapon_sheet_cell &c)
{
	const int x = c.source_x, y = c.source_y;
	// in the large set's 256-pixel units
	auto X = [&](int u) { return x + u * c.width / 256; };
	// Multiplying before dividing keeps the position: in a cell 128 high, 62 becomes 62 * 128 /
	// 256 = 31, while 62 / 256 alone would be 0.
	auto Y = [&](int v) { return y + v * c.height / 256; };
	// The panel has to come first, as the gunship is painted over it.
	p.fill(x, y, x + c.width, y + c.height, dark_green);
	p.box(x, y, x + c.width - 1, y + c.height - 1, dim_green);
	// the rotor and its mast
	p.line(X(14), Y(40), X(242), Y(40), hull);
	p.fill(X(124), Y(40), X(133), Y(62), hull);
	// the fuselage from ahead, the cockpit glass and the engines either side
	p.fill(X(104), Y(62), X(153), Y(186), hull);
	p.fill(X(112), Y(70), X(145), Y(100), dim_green);
	p.fill(X(84), Y(84), X(104), Y(122), hull);
	p.fill(X(153), Y(84), X(173), Y(122), hull);
	// the stub wings carrying the stations and the wing-tip rails
	p.fill(X(10), Y(160), X(246), Y(170), hull);
	// Four short hangers, each starting at the wing's lower edge, 170.
	for (int u : {31, 63, 201, 233})
		p.fill(X(u - 2), Y(170), X(u + 2), Y(174), hull);
	// the landing gear
	p.line(X(100), Y(186), X(80), Y(240), hull);
	p.line(X(157), Y(186), X(177), Y(240), hull);
	p.fill(X(74), Y(238), X(86), Y(250), hull);
	p.fill(X(171), Y(238), X(183), Y(250), hull);
}

// The cell c covers the first digit only, and the other nine follow at steps of pitch. The strip
// runs from 1 to 9 and ends with 0, so with a pitch of 8 the digit 7 has its place 48 pixels in
// and 0 has its place 72 in.
void paint_digits(painter &p, const falxon_weapon_sheet_cell &c, int pitch, art_colour colour)
{
	const char *order = "1234567890";
	// At scale 2 a glyph is 6 pixels wide, so a cell of 8 leaves one clear pixel on each side.
	const int scale = c.width >= 8 ? 2 : 1;
	for (int i = 0; i < 10; i++)
	{
		const char digit[2] = {order[i], 0};
		p.tiny_text(c.source_x + pitch * i + (c.width - 3 * scale) / 2, c.source_y + (c.height - 5 * scale) / 2, digit, scale, colour);
	}
}

// The turret's radius is a quarter of the cell's width and its centre lies r + 1 down, which
// leaves the cell's top row free: a width of 20 gives r = 5 and a centre 6 down. An empty gun is a
// square outline with a thin barrel instead of the filled disc.
void paint_gun(painter &p, const falxon_weapon_sheet_cell &c, art_colour colour, bool empty)
{
	const int cx = c.source_x + c.width / 2, r = c.width / 4;
	const int turret_y = c.source_y + r + 1;
	if (empty)
	{
		p.box(cx - r, turret_y - r, cx + r, turret_y + r, colour);
		p.line(cx, turret_y + r, cx, c.source_y + c.height - 1, colour);
		return;
	}
	p.disc(cx, turret_y, r, colour);
	// As fill leaves out its far edge, 1 makes a barrel three pixels wide and 0 a barrel of one.
	const int barrel = c.width >= 20 ? 1 : 0;
	p.fill(cx - barrel, turret_y, cx + barrel + 1, c.source_y + c.height, colour);
}

void paint_pod(painter &p, const falxon_weapon_sheet_cell &c, art_colour colour, bool empty)
{
	const int x1 = c.source_x, y1 = c.source_y, x2 = c.source_x + c.width - 1, y2 = c.source_y + c.height - 1;
	// The two outlines overlap except at the corners, whose four pixels stay unpainted, so the pod
	// looks rounded.
	p.box(x1 + 1, y1, x2 - 1, y2, colour);
	p.box(x1, y1 + 1, x2, y2 - 1, colour);
	if (empty)
		return;
	// the tube mouths
	const int step = c.width >= 20 ? 5 : 3;
	// The limits keep the mouths inside the outline: in a cell 20 wide, with a step of 5, they
	// fall at 3, 8 and 13.
	for (int y = y1 + 3; y < y2 - 1; y += step)
		for (int x = x1 + 3; x < x2 - 1; x += step)
			p.pixel(x, y, colour);
}

void paint_cross(painter &p, const falxon_weapon_sheet_cell &c)
{
	const int x1 = c.source_x, y1 = c.source_y, x2 = c.source_x + c.width - 1, y2 = c.source_y + c.height - 1;
	p.line(x1, y1, x2, y2, damage_red);
	p.line(x2, y1, x1, y2, damage_red);
	// A second pair of lines one pixel beside the first thickens the cross, which would look thin
	// in a wide cell.
	if (c.width >= 20)
	{
		p.line(x1 + 1, y1, x2, y2 - 1, damage_red);
		p.line(x2 - 1, y1, x1, y2 - 1, damage_red);
	}
}

void paint_launcher(painter &p, const falxon_weapon_sheet_cell &c)
{
	const int x1 = c.source_x, y1 = c.source_y, x2 = c.source_x + c.width - 1;
	// the pylon and the rails the missiles hang from
	p.fill(x1 + c.width / 2 - 1, y1, x1 + c.width / 2 + 1, y1 + c.height / 6, dim_green);
	// The frame stays open at the bottom: in a cell 60 high the rail lies at 10 and the sides end
	// at 50.
	p.line(x1, y1 + c.height / 6, x2, y1 + c.height / 6, dim_green);
	p.line(x1, y1 + c.height / 6, x1, y1 + c.height * 5 / 6, dim_green);
	p.line(x2, y1 + c.height / 6, x2, y1 + c.height * 5 / 6, dim_green);
}

void paint_missile(painter &p, const falxon_weapon_sheet_cell &c, art_colour body, art_colour tip, bool empty)
{
	const int x1 = c.source_x, y1 = c.source_y, x2 = c.source_x + c.width - 1, y2 = c.source_y + c.height - 1;
	// The top fifth belongs to the tip: a cell 20 high has 4 rows of tip and 16 of body.
	const int nose = c.height / 5;
	// An empty place keeps only the body's outline, so tip is not used.
	if (empty)
	{
		p.box(x1, y1 + nose, x2, y2, body);
		return;
	}
	// The tip is two pixels wide, or one in a cell of 3 or less, where two would nearly fill the
	// width.
	p.fill(x1 + c.width / 2 - (c.width > 3 ? 1 : 0), y1, x1 + c.width / 2 + 1, y1 + nose, tip);
	p.fill(x1, y1 + nose, x2 + 1, y2 + 1, body);
}

void paint_stinger_launcher(painter &p, const falxon_weapon_sheet_cell &c)
{
	const int x1 = c.source_x, y1 = c.source_y, x2 = c.source_x + c.width - 1, y2 = c.source_y + c.height - 1;
	// The rail lies two pixels down whatever the cell's size, and the bottom stays open.
	p.line(x1, y1 + 2, x2, y1 + 2, dim_green);
	p.line(x1, y1 + 2, x1, y2, dim_green);
	p.line(x2, y1 + 2, x2, y2, dim_green);
}

// The letter needs a glyph in tiny_font, or only the frame appears.
void paint_decoy(painter &p, const falxon_weapon_sheet_cell &c, const char *letter, art_colour colour)
{
	p.label(c, letter, colour, true);
}
}

void paint_falxon_weapon_sheet(art_canvas &art, bool mask)
{
	// Must run before any picture, so that pixels outside the pictures end up black with alpha 0
	// whatever the canvas held.
	art.fill(0, 0, art.width, art.height, {0, 0, 0}, 0);
	painter p{art, mask ? 255 : 0};
	for (int size = 0; size < 2; size++)
	{
		auto cell = [&](int picture) -> const falxon_weapon_sheet_cell & { return falxon_weapon_sheet_cells[picture][size]; };
		// The table gives only the first digit's cell, so the spacing of the strip comes from
		// here, one value per size.
		const int pitch = falxon_sheet_digit_pitch[size];
		paint_background(p, cell(FALXON_SHEET_BACKGROUND));
		p.label(cell(FALXON_SHEET_SELECTED_TAG), "SEL", bright, true);
		p.label(cell(FALXON_SHEET_COUNTERMEASURES_TAG), "CM", page_green, true);
		p.label(cell(FALXON_SHEET_SALVO_LABEL), "SALVO", page_green, false);
		p.label(cell(FALXON_SHEET_SALVO_ALL), "ALL", bright, false);
		paint_digits(p, cell(FALXON_SHEET_DIGITS), pitch, bright);
		paint_digits(p, cell(FALXON_SHEET_DIGITS_OTHER), pitch, dim_green);
		paint_digits(p, cell(FALXON_SHEET_POD_DIGITS), pitch, bright);
		paint_digits(p, cell(FALXON_SHEET_POD_DIGITS_OTHER), pitch, page_green);
		paint_gun(p, cell(FALXON_SHEET_GUN), page_green, false);
		paint_gun(p, cell(FALXON_SHEET_GUN_SELECTED), bright, false);
		// The empty gun is painted in its selected form only, while empty pods and stingers get
		// both forms.
		paint_gun(p, cell(FALXON_SHEET_GUN_EMPTY_SELECTED), bright, true);
		paint_cross(p, cell(FALXON_SHEET_GUN_DAMAGE));
		paint_pod(p, cell(FALXON_SHEET_POD), page_green, false);
		paint_pod(p, cell(FALXON_SHEET_POD_SELECTED), bright, false);
		paint_pod(p, cell(FALXON_SHEET_POD_EMPTY), dim_green, true);
		paint_pod(p, cell(FALXON_SHEET_POD_EMPTY_SELECTED), bright, true);
		paint_cross(p, cell(FALXON_SHEET_STATION_DAMAGE));
		paint_launcher(p, cell(FALXON_SHEET_LAUNCHER));
		// The body's colour shows the selection and the tip's colour the kind of missile, so a
		// selected missile keeps its tip colour.
		paint_missile(p, cell(FALXON_SHEET_RADAR_MISSILE), page_green, radar_tip, false);
		paint_missile(p, cell(FALXON_SHEET_RADAR_MISSILE_SELECTED), bright, radar_tip, false);
		paint_missile(p, cell(FALXON_SHEET_LASER_MISSILE), page_green, laser_tip, false);
		paint_missile(p, cell(FALXON_SHEET_LASER_MISSILE_SELECTED), bright, laser_tip, false);
		p.label(cell(FALXON_SHEET_RADAR_KIND), "RF", page_green, false);
		p.label(cell(FALXON_SHEET_RADAR_KIND_SELECTED), "RF", bright, false);
		p.label(cell(FALXON_SHEET_LASER_KIND), "L", page_green, false);
		p.label(cell(FALXON_SHEET_LASER_KIND_SELECTED), "L", bright, false);
		paint_stinger_launcher(p, cell(FALXON_SHEET_STINGER_LAUNCHER));
		paint_missile(p, cell(FALXON_SHEET_STINGER), page_green, page_green, false);
		paint_missile(p, cell(FALXON_SHEET_STINGER_SELECTED), bright, bright, false);
		paint_missile(p, cell(FALXON_SHEET_STINGER_EMPTY), dim_green, dim_green, true);
		paint_missile(p, cell(FALXON_SHEET_STINGER_EMPTY_SELECTED), bright, bright, true);
		paint_cross(p, cell(FALXON_SHEET_STINGER_DAMAGE));
		paint_decoy(p, cell(FALXON_SHEET_CHAFF), "C", page_green);
		paint_decoy(p, cell(FALXON_SHEET_FLARE), "F", page_green);
		paint_cross(p, cell(FALXON_SHEET_DECOY_DAMAGE));
	}
}
