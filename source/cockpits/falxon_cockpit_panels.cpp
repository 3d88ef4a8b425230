/*
 * Composes one 2D cockpit view from a table row chosen by panel number. The layers go down in a
 * fixed order: frame, 3D scene, panel bitmap with drum and lamps, 3D instruments, 2D displays,
 * mask and last the HUD, each drawn over the ones before it. Calls go through the drawers table,
 * so a replacement table sees the same sequence. Direct pixel drawing happens between lock and
 * unlock, while the 3D passes run with the lock released.
 */
#include "source/cockpits/falxon_cockpit_panels.h"

#include "engine/graphics/2d_draw.h"
#include "engine/graphics/convert_graphics_formats.h"
#include "engine/graphics/screens.h"
#include "engine/system/fatal.h"
#include "source/avionics/falxon/falxon_hud.h"
#include "source/avionics/falxon/falxon_mfd.h"
#include "source/avionics/falxon/falxon_upfront.h"
#include "source/avionics/targets.h"
#include "source/cockpits/falxon_cockpit_lamps.h"
#include "source/cockpits/falxon_cockpit_layout.h"
#include "source/cockpits/falxon_instruments.h"
#include "source/cockpits/falxon_virtual_cockpit.h"
#include "source/global_options.h"
#include "source/misc/graphics_files.h"
#include "source/view3d/view3d_window.h"

const colour falxon_needle_colour = {200, 200, 200, 255};
const colour falxon_drum_digit_colour = {200, 200, 200, 255};
const colour falxon_second_instrument_colour = {188, 58, 26, 255};
const colour cockpit_frame_colour = {89, 89, 89, 255};

namespace
{
constexpr int R = FALXON_SCENE_MAIN_ROTOR, W = FALXON_SCENE_SWEEPING_WIPER, P = FALXON_SCENE_PARKED_WIPER, G = FALXON_SCENE_RAIN;
constexpr int A = FALXON_SCENE_ADI, C = FALXON_SCENE_COMPASS, L = FALXON_SCENE_LARGE_ADI;
constexpr int N = FALXON_INSTRUMENTS_NEEDLES, LN = FALXON_INSTRUMENTS_LARGE_NEEDLES, U = FALXON_INSTRUMENTS_UPFRONT;
constexpr int M1 = FALXON_INSTRUMENTS_LEFT_MFD, M2 = FALXON_INSTRUMENTS_RIGHT_MFD;
constexpr int NONE = NO_FALXON_GRAPHIC;
// LAMPS_n is 1 << (n - 1), the bit that draw_falxon_cockpit_panel tests for group n.
constexpr int LAMPS_1 = 1, LAMPS_2 = 2, LAMPS_3 = 4, LAMPS_4 = 8;
// A view with nothing but rotor, rain, its own bitmap and the HUD. The bitmap needs no field here
// because its offset is the panel number itself.
constexpr falxon_panel_row plain = {R | G, NONE, 0, 0, 0, 0, NONE, FALXON_PANEL_HUD};

void draw_graphic(int offset, int rgb)
{
	// A graphic that is not loaded is left out and the rest of the panel is still drawn.
	const void *graphic = get_graphics_file_data(get_falxon_panel_graphic_index(offset));
	if (!graphic)
		return;
	const int x = full_screen_3d_window.ix_640_480, y = full_screen_3d_window.iy_640_480;
	if (rgb)
		draw_rgb_graphic(graphic, x, y);
	else
		draw_rle_graphic(graphic, x, y);
}

void draw_lamps(int group, int panel)
{
	switch (group)
	{
		case 1: draw_falxon_lamps_1(panel); break;
		case 2: draw_falxon_lamps_2(panel); break;
		case 3: draw_falxon_lamps_3(panel); break;
		case 4: draw_falxon_lamps_4(panel); break;
		default: break;
	}
}

int lock_active(void)
{
	// The null test comes first so that lock_screen is not reached without an active screen.
	// unlock_active has no such test and may be called only after this returned nonzero.
	return active_screen && lock_screen(active_screen);
}

void unlock_active(void)
{
	unlock_screen(active_screen);
}

void draw_upfront(float x, float y)
{
	draw_falxon_upfront_display_on_panel(x, y);
}

// Entries are matched to the struct's members by position, so a new member needs its drawer at the
// same place here.
const falxon_cockpit_panel_functions real_functions = {
	draw_cockpit_frame, draw_falxon_virtual_cockpit_scene, draw_falxon_virtual_cockpit_instruments, lock_active, unlock_active,
	draw_graphic, draw_lamps, draw_falxon_altitude_drum, draw_upfront, draw_falxon_mfd, draw_falxon_hud,
};
falxon_cockpit_panel_functions drawers = real_functions;   // not a hook: seam

// A 3D window smaller than the 640 x 480 area has no room for the panel's pictures:
// blitted there they would write outside the screen.
bool panel_fits(void)
{
	return full_screen_3d_window.ix_640_480 >= 0 && full_screen_3d_window.iy_640_480 >= 0
		&& full_screen_3d_window.width >= 640.0f && full_screen_3d_window.height >= 480.0f;
}
}

// The index is the panel number, so a row may not be moved or dropped. A lamp group may be set
// only where the lamp code's mask for that group has the panel, or the draw ends in a fatal error.
// Panel 18, for example, may have LAMPS_1 but not LAMPS_2.
const falxon_panel_row falxon_panel_rows[30] = {
	plain, plain, plain, plain, plain, plain, plain, plain, plain,
	{R | W | P | G, FALXON_GRAPHIC_WU20_L30, 0, 0, 0, 0, NONE, FALXON_PANEL_HUD},                                                   // 9
	{R | W | P | G, FALXON_GRAPHIC_WU20_AHD, 0, 0, 0, 0, NONE, FALXON_PANEL_HUD},                                                   // 10
	{R | W | G, NONE, 0, 0, 0, 0, NONE, FALXON_PANEL_HUD},                                                                          // 11
	plain, plain, plain, plain,
	{R | W | P | G, FALXON_GRAPHIC_WLVL_L30, LAMPS_1 | LAMPS_2, 0, 0, 0, NONE, FALXON_PANEL_HUD},                                   // 16
	{R | W | P | G, FALXON_GRAPHIC_WLVL_AHD, LAMPS_1 | LAMPS_2, 0, 0, FALXON_PANEL_UPFRONT_LEVEL, NONE, FALXON_PANEL_HUD},          // 17
	{R | W | P | G, FALXON_GRAPHIC_WLVL_R30, LAMPS_1, 0, U, 0, NONE, FALXON_PANEL_HUD},                                             // 18
	plain, plain, plain,
	{R | G, NONE, LAMPS_3, 0, N, 0, NONE, FALXON_PANEL_HUD},                                                                        // 22
	{R | W | P | G, FALXON_GRAPHIC_WD20_L30, LAMPS_1 | LAMPS_2 | LAMPS_3 | LAMPS_4, 0, U | N | M1 | M2, 0, FALXON_GRAPHIC_MD20_L30,
		FALXON_PANEL_HUD},                                                                                                           // 23
	{R | W | P | G | A | C, FALXON_GRAPHIC_WD20_AHD, LAMPS_1 | LAMPS_2 | LAMPS_3 | LAMPS_4, 1, N, FALXON_PANEL_DOWN_DISPLAYS,
		FALXON_GRAPHIC_MD20_AHD, FALXON_PANEL_HUD_WITH_HELMET_SIGHT},                                                                // 24
	{R | W | P | G | A | C, FALXON_GRAPHIC_WD20_R30, LAMPS_1 | LAMPS_4, 0, U | N | M1 | M2, 0, FALXON_GRAPHIC_MD20_R30, FALXON_PANEL_HUD},   // 25
	{R | G | A | C, NONE, 0, 0, N, 0, NONE, FALXON_PANEL_HUD},                                                                      // 26
	plain,
	{-1, NONE, LAMPS_3 | LAMPS_4, 0, 0, FALXON_PANEL_LARGE_LEFT_MFD, FALXON_GRAPHIC_MLHS_MFD, FALXON_PANEL_NO_HUD},                 // 28
	{L, NONE, LAMPS_4, 0, LN, FALXON_PANEL_LARGE_RIGHT_MFD, FALXON_GRAPHIC_MRHS_MFD, FALXON_PANEL_NO_HUD},                         // 29
};

void set_falxon_cockpit_panel_functions(const falxon_cockpit_panel_functions *functions)
{
	// The table is copied, so the caller's own may go away after the call.
	drawers = functions ? *functions : real_functions;
}

int get_falxon_panel_graphic_index(int offset)
{
	return FIRST_FALXON_COCKPIT_GRAPHICS_FILE + offset;
}

void initialise_falxon_cockpit_panels(void)
{
	initialise_falxon_lamps();
}

void draw_cockpit_frame(void)
{
	const window_3d &w = full_screen_3d_window;
	// A window of exactly 640 has no margin at the sides for the lines. The function takes and
	// releases its own lock, so it must be called with the screen unlocked.
	if (w.width <= 640.0f || !active_screen || !lock_screen(active_screen))
		return;
	// The lines run one pixel outside the picture: with the area's corner at (80, 60) they stand
	// at x 79 and 720 and at y 59 and 540.
	const float x1 = (float)w.ix_640_480 - 1.0f, y1 = (float)w.iy_640_480 - 1.0f;
	const float x2 = (float)w.ix_640_480 + 640.0f, y2 = (float)w.iy_640_480 + 480.0f;
	draw_line(x1, y1, x2, y1, cockpit_frame_colour);
	draw_line(x2, y1, x2, y2, cockpit_frame_colour);
	draw_line(x2, y2, x1, y2, cockpit_frame_colour);
	draw_line(x1, y2, x1, y1, cockpit_frame_colour);
	unlock_screen(active_screen);
}

void draw_falxon_cockpit_panel(int panel)
{
	if (panel < 0 || panel >= NUM_FALXON_PANELS)
		report_fatal_error("Invalid cockpit panel = %d", panel);
	// The two MFD close-ups are drawn as full panels even when cockpit panels are switched off.
	const bool special = panel == FALXON_PANEL_LHS_MFD || panel == FALXON_PANEL_RHS_MFD;
	const window_3d &w = full_screen_3d_window;
	// Without panels the MFDs can stand in the window's lower corners. The position is the
	// display's centre, so in a 1024 x 768 window they are at (68, 700) and (956, 700), and half
	// of the 128-pixel size leaves 4 pixels to the edges.
	if (!global_options.cockpit_panels && global_options.mfds_without_panels && !special)
	{
		drawers.draw_mfd(68.0f, w.height - 68.0f, 0, 1, 0);
		drawers.draw_mfd(w.width - 68.0f, w.height - 68.0f, 0, 1, 1);
	}
	if (!global_options.cockpit_panels && !special)
	{
		drawers.draw_hud();
		return;
	}
	const falxon_panel_row &row = falxon_panel_rows[panel];
	const float ix = (float)w.ix_640_480, iy = (float)w.iy_640_480;
	const bool fits = panel_fits();
	drawers.draw_cockpit_frame();
	// A scene of -1 skips the pass, as on panel 28. Graphic 0 tells the scene drawer that there is
	// no parked wiper picture; otherwise the row's offset is turned into a graphics file index.
	if (row.scene >= 0)
		drawers.draw_scene(row.scene, row.parked_wiper == NONE ? 0 : get_falxon_panel_graphic_index(row.parked_wiper));
	// The bitmap has to follow the scene, which shows through its holes, and the drum and lamps
	// have to follow the bitmap or it would cover them. The lock ends here because the instrument
	// pass runs its own 3D frames.
	if (fits && drawers.lock())
	{
		// Only the left MFD close-up's bitmap is drawn as RGB; the other panels use the run-length
		// form with its holes.
		drawers.draw_graphic(panel, panel == FALXON_PANEL_LHS_MFD);
		if (row.altitude_drum)
			drawers.draw_altitude_drum(panel);
		for (int group = 1; group <= 4; group++)
			if (row.lamp_groups & (1 << (group - 1)))
				drawers.draw_lamps(group, panel);
		drawers.unlock();
	}
	// The 3D instruments do not depend on fits, so a window too small for the bitmap still gets
	// them.
	if (row.instruments)
		drawers.draw_instruments(row.instruments);
	if (fits)
	{
		const falxon_cockpit_layout_table &t = falxon_cockpit_layout;
		if (row.displays & FALXON_PANEL_UPFRONT_LEVEL)
			drawers.draw_upfront(ix + (float)t.upfront_level_x, iy + (float)t.upfront_level_y);
		// Both displays and MFDs are placed from the area's corner: with the corner at (80, 60)
		// the left MFD's centre is at (306, 427).
		if (row.displays & FALXON_PANEL_DOWN_DISPLAYS)
		{
			drawers.draw_upfront(ix + (float)t.upfront_down_x, iy + (float)t.upfront_down_y);
			drawers.draw_mfd(ix + (float)t.left_mfd_x, iy + (float)t.left_mfd_y, 0, 0, 0);
			drawers.draw_mfd(ix + (float)t.right_mfd_x, iy + (float)t.right_mfd_y, 0, 0, 1);
		}
		if (row.displays & FALXON_PANEL_LARGE_LEFT_MFD)
			drawers.draw_mfd(ix + (float)t.large_mfd_x, iy + (float)t.large_mfd_y, 1, 0, 0);
		if (row.displays & FALXON_PANEL_LARGE_RIGHT_MFD)
			drawers.draw_mfd(ix + (float)t.large_mfd_x, iy + (float)t.large_mfd_y, 1, 0, 1);
		// The mask is laid over the displays, so it comes after them and needs a second lock.
		if (row.mask != NONE && drawers.lock())
		{
			drawers.draw_graphic(row.mask, 0);
			drawers.unlock();
		}
	}
	// Panel 24 gets the HUD only while the helmet sight is the acquisition system, and the
	// close-ups have a rule that matches neither test.
	if (row.hud == FALXON_PANEL_HUD || (row.hud == FALXON_PANEL_HUD_WITH_HELMET_SIGHT && target_acquisition_system == TARGET_ACQUISITION_SYSTEM_IHADSS))
		drawers.draw_hud();
}
