/*
 * Draws one cockpit view, chosen by panel number, from a table row that names its 3D scene parts,
 * 2D draw functions, 3D instruments and HUD mode. draw_drask_cockpit_panel sets the graphics base
 * and the instrument colours first, since the draws that follow read both as globals. It then
 * works from back to front: frame, 3D scene, panel bitmap with needles and lamps, 3D instruments,
 * painted screens, HUD and helmet sight. The screen lock is held around the 2D bitmaps, needles,
 * lamps and frame lines, and is released before the MFD, HUD and 3D calls.
 */
#include "source/cockpits/drask_cockpit_panels.h"

#include "engine/graphics/2d_draw.h"
#include "engine/graphics/convert_graphics_formats.h"
#include "engine/graphics/screens.h"
#include "engine/system/fatal.h"
#include "source/avionics/drask/drask_ekran.h"
#include "source/avionics/drask/drask_hms.h"
#include "source/avionics/drask/drask_hud.h"
#include "source/avionics/drask/drask_mfd.h"
#include "source/avionics/targets.h"
#include "source/cockpits/drask_cockpit_layout.h"
#include "source/cockpits/drask_instruments.h"
#include "source/cockpits/drask_lamps_panel.h"
#include "source/cockpits/drask_virtual_cockpit.h"
#include "source/global_options.h"
#include "source/misc/graphics_files.h"
#include "source/view3d/view3d_window.h"

int drask_cockpit_graphics_base = FIRST_DRASK_COCKPIT_GRAPHICS_FILE;

namespace
{
const colour frame_colour = {89, 89, 89, 255};

// Short names keep the table rows readable. G to V are bits for scene_flags and E to N are bits
// for instrument_flags; the two sets must not be mixed, because each goes to a different draw
// call.
constexpr int G = DRASK_SCENE_GLASS, M = DRASK_SCENE_MOVING_WIPER, W = DRASK_SCENE_PARKED_WIPER_GRAPHIC;
constexpr int R = DRASK_SCENE_MAIN_ROTOR, C = DRASK_SCENE_COMPASS, H = DRASK_SCENE_HSI_CARD, A = DRASK_SCENE_ADI;
constexpr int V = DRASK_SCENE_HUD_VIEW;
constexpr int E = DRASK_INSTRUMENTS_EKRAN, S = DRASK_INSTRUMENTS_CRT, D = DRASK_INSTRUMENTS_HUD;
constexpr int L = DRASK_INSTRUMENTS_HUD_GLASS, B = DRASK_INSTRUMENTS_LARGE_HUD_GLASS, N = DRASK_INSTRUMENTS_HSI_NEEDLES;
constexpr int NONE = NO_DRASK_GRAPHIC;

constexpr drask_panel_row plain = {G | R, NONE, {}, 0, 0};
// The negative scene_flags value marks a panel number without a row; get_drask_panel_row tests for
// it and returns null.
constexpr drask_panel_row missing = {-1, NONE, {}, 0, 0};

// The position in the array is the panel number, so a row can't be added or removed without
// shifting those after it. Unfilled draws entries are null and get skipped, and the filled ones
// run in the order listed. The two rows with a nonzero hud, 17 and 31, leave out D.
const drask_panel_row rows[NUM_DRASK_PANELS] = {
	plain, plain,
	{G | M | R | C, NONE, {}, 0, 0},                                  // 2
	{G | M | W | R | C, DRASK_GRAPHIC_WU40_AHD, {}, 0, 0},            // 3
	{G | M | W | R, DRASK_GRAPHIC_WU40_R30, {}, 0, 0},                // 4
	plain, plain, plain, plain,
	{G | M | R | C, NONE, {}, D | L, 0},                              // 9
	{G | M | W | R | C, DRASK_GRAPHIC_WU20_AHD, {}, D | L, 0},        // 10
	{G | M | W | R, DRASK_GRAPHIC_WU20_R30, {}, D | L, 0},            // 11
	plain, plain, plain, plain,
	{G | M | W | R, DRASK_GRAPHIC_WLVL_L30,
		{draw_drask_g_meter, draw_drask_radar_altimeter, draw_drask_weapon_lamps, draw_drask_master_warning_lamp}, D | L, 0},   // 16
	{G | M | W | R, DRASK_GRAPHIC_WLVL_AHD,
		{draw_drask_g_meter, draw_drask_radar_altimeter, draw_drask_weapon_lamps, draw_drask_threat_warning_lamps,
			draw_drask_master_warning_lamp, draw_drask_status_lamps}, L, 1},   // 17
	{G | M | W | R, DRASK_GRAPHIC_WLVL_R30, {draw_drask_damage_lamps, draw_drask_threat_warning_lamps, draw_drask_status_lamps}, D | L, 0},   // 18
	plain, plain, plain,
	{G | R, NONE, {draw_drask_altimeter, draw_drask_weapon_lamps}, 0, 0},   // 22
	{G | M | W | R | H | A, DRASK_GRAPHIC_WD20_L30,
		{draw_drask_altimeter, draw_drask_airspeed_indicator, draw_drask_rotor_rpm_indicator, draw_drask_g_meter,
			draw_drask_vertical_speed_indicator, draw_drask_clock, draw_drask_radar_altimeter, draw_drask_weapon_lamps,
			draw_drask_master_warning_lamp}, N | S | D | L, 0},   // 23
	{G | M | W | R | H | A, DRASK_GRAPHIC_WD20_AHD,
		{draw_drask_altimeter, draw_drask_airspeed_indicator, draw_drask_rotor_rpm_indicator, draw_drask_g_meter,
			draw_drask_torque_gauges, draw_drask_engine_temperature_gauges, draw_drask_engine_rpm_gauges,
			draw_drask_engine_gauge_marks, draw_drask_vertical_speed_indicator, draw_drask_clock, draw_drask_radar_altimeter,
			draw_drask_fuel_gauge, draw_drask_waypoint_range_counter, draw_drask_waypoint_letter, draw_drask_weapon_lamps,
			draw_drask_damage_lamps, draw_drask_threat_warning_lamps, draw_drask_master_warning_lamp, draw_drask_status_lamps,
			draw_drask_unassigned_lamp, draw_drask_fixed_lamps}, N | D | L, 0},   // 24
	{G | M | W | R, DRASK_GRAPHIC_WD20_R30,
		{draw_drask_torque_gauges, draw_drask_engine_temperature_gauges, draw_drask_engine_rpm_gauges, draw_drask_engine_gauge_marks,
			draw_drask_fuel_gauge, draw_drask_damage_lamps, draw_drask_threat_warning_lamps, draw_drask_status_lamps,
			draw_drask_unassigned_lamp, draw_drask_fixed_lamps}, E | S | D | L, 0},   // 25
	{G | R, NONE, {draw_drask_damage_lamps, draw_drask_unassigned_lamp, draw_drask_fixed_lamps}, 0, 0},   // 26
	plain,
	missing, missing, missing,
	{G | M | W | R | V, DRASK_GRAPHIC_WHUD, {draw_drask_threat_warning_lamps, draw_drask_master_warning_lamp, draw_drask_status_lamps}, B | L, 2},   // 31
};

// A null active_screen ends the test before lock_screen is reached. A true result means the lock
// is held, and the caller must release it with unlock_screen.
int lock_active(void)
{
	return active_screen && lock_screen(active_screen);
}

// The callers here hold the screen lock. A graphic that isn't loaded is skipped, so the rest of
// the panel still draws. rgb must match how the picture is stored, as it selects between the two
// decoders.
void draw_set_graphic(int offset, int rgb)
{
	const void *graphic = get_drask_cockpit_graphic(offset);
	if (!graphic)
		return;
	const int x = full_screen_3d_window.ix_640_480, y = full_screen_3d_window.iy_640_480;
	if (rgb)
		draw_rgb_graphic(graphic, x, y);
	else
		draw_rle_graphic(graphic, x, y);
}

// A 3D window smaller than the panel area has no room for the panel's pictures.
bool panel_fits(void)
{
	const window_3d &w = full_screen_3d_window;
	return w.ix_640_480 >= 0 && w.iy_640_480 >= 0 && w.width >= 640.0f && w.height >= 480.0f;
}

// The order makes the layers: the CRT picture, the MFD on it, then the MCRT picture over both. The
// lock is dropped before draw_drask_mfd and taken again after it. In a window too small for the
// pictures the MFD is still drawn.
void draw_crt_close_up(void)
{
	const float x0 = full_screen_3d_window.x_640_480, y0 = full_screen_3d_window.y_640_480;
	draw_drask_cockpit_frame();
	if (panel_fits() && lock_active())
	{
		draw_set_graphic(DRASK_GRAPHIC_CRT, 1);
		unlock_screen(active_screen);
	}
	draw_drask_mfd(x0 + (float)drask_large_mfd_x, y0 + (float)drask_large_mfd_y, 1, 0);
	if (panel_fits() && lock_active())
	{
		draw_set_graphic(DRASK_GRAPHIC_MCRT, 0);
		unlock_screen(active_screen);
	}
}
}

// The range test also turns NO_DRASK_GRAPHIC (-1) into null, so it can't reach the graphics file
// table as the row before the set.
const void *get_drask_cockpit_graphic(int offset)
{
	if (offset < 0 || offset >= DRASK_COCKPIT_GRAPHICS_SET_SIZE)
		return nullptr;
	return get_graphics_file_data(drask_cockpit_graphics_base + offset);
}

const drask_panel_row *get_drask_panel_row(int panel)
{
	if (panel < 0 || panel >= NUM_DRASK_PANELS || rows[panel].scene_flags < 0)
		return nullptr;
	return &rows[panel];
}

void initialise_drask_cockpit(void)
{
	clear_drask_lamp_state();
}

void deinitialise_drask_cockpit(void)
{
}

void update_drask_cockpit(void)
{
}

// Takes the screen lock itself, so call it without holding one. Nothing is drawn unless the window
// is flagged wide.
void draw_drask_cockpit_frame(void)
{
	const window_3d &w = full_screen_3d_window;
	if (!w.wide || !lock_active())
		return;
	// The lines run one pixel outside the panel area, where the panel bitmap doesn't cover them.
	// With the area starting at x = 80 it fills 80 to 719, and the vertical lines stand at 79 and
	// 720.
	const float x1 = w.x_640_480 - 1.0f, y1 = w.y_640_480 - 1.0f;
	const float x2 = w.x_640_480 + 640.0f, y2 = w.y_640_480 + 480.0f;
	draw_line(x1, y1, x2, y1, frame_colour);
	draw_line(x2, y1, x2, y2, frame_colour);
	draw_line(x2, y2, x1, y2, frame_colour);
	draw_line(x1, y2, x1, y1, frame_colour);
	unlock_screen(active_screen);
}

void draw_drask_cockpit_panel(int panel)
{
	// Panels 28 and 29 have no row to draw from. Panel 30 has none either but is let through,
	// because the CRT branch below handles it before the table is read.
	if (panel < 0 || panel >= NUM_DRASK_PANELS || panel == 28 || panel == 29)
		report_fatal_error("Invalid cockpit panel = %d", panel);
	drask_cockpit_graphics_base = FIRST_DRASK_COCKPIT_GRAPHICS_FILE;
	set_drask_instrument_colours();
	const window_3d &w = full_screen_3d_window;
	// With panels switched off, the MFD and threat display can be overlaid instead, placed from
	// the window's bottom and right edges. In a 640 x 480 window they go to (92, 411) and (576,
	// 396). The CRT close-up is left out because it draws its own MFD.
	if (!global_options.cockpit_panels && global_options.mfds_without_panels && panel != DRASK_PANEL_CRT)
	{
		draw_drask_mfd(92.0f, w.height - 69.0f, 0, 1);
		draw_drask_threat_warning_display((int)w.width - 64, (int)w.height - 84);
	}
	// Must return before rows is indexed for use: the row of panel 30 is a marker with scene_flags
	// -1, which would read as every flag set. The close-up therefore gets no HUD or helmet sight,
	// and it is drawn even with cockpit panels switched off.
	if (panel == DRASK_PANEL_CRT)
	{
		draw_crt_close_up();
		return;
	}
	const drask_panel_row &row = rows[panel];
	if (global_options.cockpit_panels)
	{
		draw_drask_cockpit_frame();
		draw_drask_virtual_cockpit_scene(row.scene_flags, row.parked_wiper);
		if (panel_fits() && lock_active())
		{
			// The panel number doubles as the offset of its bitmap, so panel 24 uses graphic 24.
			// Panel 31 is the exception: offset 31 is the MCRT picture, and its own bitmap is at
			// 29.
			draw_set_graphic(panel == DRASK_PANEL_HUD ? DRASK_GRAPHIC_HUD : panel, 0);
			for (drask_panel_draw_function draw : row.draws)
				if (draw)
					draw(panel);
			unlock_screen(active_screen);
		}
		if (row.instrument_flags)
			draw_drask_virtual_cockpit_instruments(row.instrument_flags);
		// The main panel carries live screens. They are painted after the panel bitmap, and the
		// MD20 picture goes on last so that it lies over them.
		if (panel == DRASK_PANEL_MAIN)
		{
			const float x0 = w.x_640_480, y0 = w.y_640_480;
			draw_drask_mfd(x0 + (float)drask_panel_24.mfd_x, y0 + (float)drask_panel_24.mfd_y, 0, 0);
			draw_drask_ekran_on_panel(x0 + (float)drask_panel_24.ekran_x, y0 + (float)drask_panel_24.ekran_y);
			if (panel_fits() && lock_active())
			{
				draw_set_graphic(DRASK_GRAPHIC_MD20_AHD, 0);
				unlock_screen(active_screen);
			}
		}
	}
	// Outside the cockpit_panels test, so the HUD of panels 17 and 31 also appears when the panel
	// art is switched off.
	if (row.hud)
		draw_drask_hud(row.hud == 2);
	// Panels other than the main one always call the helmet sight. On the main panel with its art
	// shown, it is called only while HMS is the selected acquisition system.
	if (panel != DRASK_PANEL_MAIN || !global_options.cockpit_panels || target_acquisition_system == TARGET_ACQUISITION_SYSTEM_HMS)
		draw_drask_hms();
}
