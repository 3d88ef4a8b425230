/*
 * Paints the lit cockpit lamps by copying masked pieces of one sprite sheet. The group draws pass
 * a group and a panel to draw_group, which looks up the panel's view, walks the whole layout table
 * and hands each lit lamp it shows to draw_drask_sprite. That adds the origin of the 640 x 480
 * area, and draw_drask_sprite_at clips and copies. The threat warning display joins at this last
 * step with its own offset and takes the screen lock itself.
 */
#include "source/cockpits/drask_lamps_panel.h"

#include <cstring>

#include "engine/graphics/convert_graphics_formats.h"
#include "engine/graphics/screens.h"
#include "engine/system/fatal.h"
#include "source/avionics/drask/drask_lamps.h"
#include "source/cockpits/drask_cockpit_layout.h"
#include "source/cockpits/drask_cockpit_panels.h"
#include "source/view3d/view3d_window.h"

namespace
{
// The one region record each lamp fills before its copy.
graphic_region lamp_region;

void draw_group(int group, int panel)
{
	// A panel without a view for the group is reported as a fatal error, not skipped, so callers
	// must ask only for groups the panel has.
	const drask_lamp_view *view = find_drask_lamp_view(panel, group);
	if (!view)
		report_fatal_error("Cannot draw lamps on panel");
	for (const drask_lamp_layout &lamp : drask_lamp_layouts)
		if (lamp.group == group && drask_lamp_view_shows(*view, lamp.lamp) && get_drask_lamp(lamp.lamp))
			draw_drask_sprite(lamp.sprite, view->dx, view->dy);
}
}

void clear_drask_lamp_state(void)
{
	std::memset(drask_lamp_state.bytes, 0, sizeof(drask_lamp_state.bytes));
}

void draw_drask_sprite_at(const drask_sprite_layout &s, int x, int y, int x_min, int y_min, int x_max, int y_max)
{
	const void *sheet = get_drask_cockpit_graphic(DRASK_GRAPHIC_SPRITES);
	const void *mask = get_drask_cockpit_graphic(DRASK_GRAPHIC_SPRITES_MASK);
	if (!sheet || !mask)
		return;
	int sx = s.source_x, sy = s.source_y, w = s.width, h = s.height;
	// Cutting the left or top edge also moves the source start, or the picture would slide: x = -5
	// with x_min = 0, sx = 100 and w = 20 becomes x = 0, sx = 105, w = 15. x is reset last because
	// the terms before it read its old value.
	if (x < x_min)
		w -= x_min - x, sx += x_min - x, x = x_min;
	if (y < y_min)
		h -= y_min - y, sy += y_min - y, y = y_min;
	// The limits are inclusive, hence the ones: x = 630 with w = 20 and x_max = 639 leaves w = 10.
	if (x + w - 1 > x_max)
		w = x_max - x + 1;
	if (y + h - 1 > y_max)
		h = y_max - y + 1;
	if (w <= 0 || h <= 0)
		return;
	lamp_region = {x, y, sx, sy, w, h, (unsigned char)s.mask_value};
	draw_rgb_graphic_region_by_mask_value(sheet, mask, lamp_region);
}

void draw_drask_sprite(const drask_sprite_layout &s, int dx, int dy)
{
	const int x0 = full_screen_3d_window.ix_640_480, y0 = full_screen_3d_window.iy_640_480;
	draw_drask_sprite_at(s, x0 + s.x + dx, y0 + s.y + dy, x0, y0, x0 + 639, y0 + 479);
}

void draw_drask_weapon_lamps(int panel)
{
	draw_group(DRASK_LAMPS_WEAPON, panel);
}

void draw_drask_damage_lamps(int panel)
{
	draw_group(DRASK_LAMPS_DAMAGE, panel);
}

void draw_drask_threat_warning_lamps(int panel)
{
	draw_group(DRASK_LAMPS_THREAT_WARNING, panel);
}

void draw_drask_master_warning_lamp(int panel)
{
	draw_group(DRASK_LAMPS_MASTER_WARNING, panel);
}

void draw_drask_status_lamps(int panel)
{
	draw_group(DRASK_LAMPS_STATUS, panel);
}

void draw_drask_unassigned_lamp(int panel)
{
	draw_group(DRASK_LAMPS_UNASSIGNED, panel);
}

void draw_drask_fixed_lamps(int panel)
{
	draw_group(DRASK_LAMPS_FIXED, panel);
}

void draw_drask_threat_warning_display(int x, int y)
{
	// Unlike the group draws this one locks the screen, so a return added further down must unlock
	// it first.
	if (!active_screen || !lock_screen(active_screen))
		return;
	if (const void *twd = get_drask_cockpit_graphic(DRASK_GRAPHIC_TWD))
		draw_rgb_graphic(twd, x, y);
	// Shifts the lamps from their panel places to the display's: one laid out 10 pixels right of
	// drask_threat_display_x lands at x + 10.
	const int dx = x - drask_threat_display_x, dy = y - drask_threat_display_y;
	const int width = get_screen_width(active_screen), height = get_screen_height(active_screen);
	for (const drask_lamp_layout &lamp : drask_lamp_layouts)
		if (lamp.group == DRASK_LAMPS_THREAT_WARNING && get_drask_lamp(lamp.lamp))
			draw_drask_sprite_at(lamp.sprite, lamp.sprite.x + dx, lamp.sprite.y + dy, 0, 0, width - 1, height - 1);
	unlock_screen(active_screen);
}
