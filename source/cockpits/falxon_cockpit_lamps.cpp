/*
 * Four entry points each pass a group index to draw_group, which checks the panel, walks the
 * group's bits in falxon_lamps, finds the panel's record for a set bit and hands it to blit with
 * the 640 x 480 area's corner added. The caller holds the active screen's lock throughout, since
 * nothing here takes it.
 */
#include "source/cockpits/falxon_cockpit_lamps.h"

#include "engine/graphics/convert_graphics_formats.h"
#include "engine/system/fatal.h"
#include "source/avionics/falxon/falxon_lamps.h"
#include "source/cockpits/falxon_cockpit_layout.h"
#include "source/misc/graphics_files.h"
#include "source/view3d/view3d_window.h"

namespace
{
constexpr int SPRITES_OFFSET = 43;

// The one blit record, refilled for every lamp.
graphic_region lamp_blit;

void blit_from_sheet(const falxon_lamp_record &record, int x, int y)
{
	const void *sheet = get_graphics_file_data(FIRST_FALXON_COCKPIT_GRAPHICS_FILE + SPRITES_OFFSET);
	const void *mask = get_graphics_file_data(FIRST_FALXON_COCKPIT_GRAPHICS_FILE + SPRITES_OFFSET + 1);
	if (!sheet || !mask)
		return;
	lamp_blit = {x, y, record.source_x, record.source_y, record.width, record.height, (unsigned char)record.mask_value};
	draw_rgb_graphic_region_by_mask_value(sheet, mask, lamp_blit);
}

falxon_lamp_blit_function blit = blit_from_sheet;   // not a hook: seam

struct lamp_group
{
	int first_bit, last_bit;
	unsigned panels;   // bit n: panel n shows some lamp of the group
};

// Defaults of -1 are skipped, so shorter lists work. Panel numbers stay below 30 and fit the 32
// bits.
constexpr unsigned panel_bits(int a, int b = -1, int c = -1, int d = -1, int e = -1, int f = -1)
{
	unsigned bits = 0;
	for (int p : {a, b, c, d, e, f})
		if (p >= 0)
			bits |= 1u << p;
	return bits;
}

const lamp_group groups[4] = {
	{0, 8, panel_bits(16, 17, 18, 23, 24, 25)},
	{9, 11, panel_bits(16, 17, 23, 24)},
	{12, 13, panel_bits(22, 23, 24, 28)},
	{14, 15, panel_bits(23, 24, 25, 28, 29)},
};

void draw_group(int group, int panel)
{
	const lamp_group &g = groups[group];
	// A panel outside the group's mask is fatal, so the lamp groups in falxon_panel_rows must
	// agree with these masks.
	if (panel < 0 || panel >= NUM_FALXON_PANELS || !(g.panels & (1u << panel)))
		report_fatal_error("Cannot draw lamps on panel");
	// A panel may show part of a group: panel 18 has records for bits 4 to 8 only, so a lit bit 2
	// finds null there and is skipped.
	for (int bit = g.first_bit; bit <= g.last_bit; bit++)
		if (falxon_lamps & (1u << bit))
			if (const falxon_lamp_record *r = find_falxon_lamp_record(panel, bit))
				blit(*r, full_screen_3d_window.ix_640_480 + r->x, full_screen_3d_window.iy_640_480 + r->y);
}
}

void initialise_falxon_lamps(void)
{
	falxon_lamps = 0;
}

const falxon_lamp_record *find_falxon_lamp_record(int panel, int bit)
{
	for (const falxon_lamp_record &r : falxon_cockpit_layout.lamps)
		if (r.panel == panel && r.bit == bit)
			return &r;
	return nullptr;
}

void set_falxon_lamp_blit_function(falxon_lamp_blit_function function)
{
	blit = function ? function : blit_from_sheet;
}

void draw_falxon_lamps_1(int panel)
{
	draw_group(0, panel);
}

void draw_falxon_lamps_2(int panel)
{
	draw_group(1, panel);
}

void draw_falxon_lamps_3(int panel)
{
	draw_group(2, panel);
}

void draw_falxon_lamps_4(int panel)
{
	draw_group(3, panel);
}
