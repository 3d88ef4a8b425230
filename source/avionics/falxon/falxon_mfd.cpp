/*
 * Keeps the page mode of the two displays and draws the pages, either on the active screen or into
 * the virtual cockpit's textures. Keys and automatic page changes end in select_falxon_mfd_mode,
 * which applies display damage and keeps one page from being on both displays. The automatic show
 * functions try displays in a fixed order of preference before they call it. Both draw functions
 * set up the shared 2D environment and falxon_mfd_drawing, then lock a screen and let draw_page
 * pick the page function. initialise_falxon_mfds must run first, since nothing is drawn without
 * the environment it creates.
 */
#include "source/avionics/falxon/falxon_mfd.h"

#include "source/avionics/falxon/falxon_mfd_pages.h"

#include "engine/3d/3d_frame.h"
#include "engine/d3d/d3d.h"
#include "engine/d3d/d3d_vertex.h"
#include "engine/graphics/screens.h"
#include "engine/graphics/textures.h"
#include "engine/maths/maths.h"
#include "engine/system/fatal.h"
#include "engine/ui/env2d.h"
#include "source/avionics/avionics.h"
#include "source/avionics/avionics_damage.h"
#include "source/avionics/display_backing.h"
#include "source/avionics/eo_sensor.h"
#include "source/avionics/targets.h"
#include "source/global/player_view.h"

int left_falxon_mfd_mode;
int right_falxon_mfd_mode;
// The range keys look this value up by exact match in their own table, so it should only hold
// values from there.
float falxon_tsd_ase_range;
int falxon_tsd_declutter_level;
int falxon_auto_ase_page;
float falxon_tsd_symbol_timer, falxon_ase_symbol_timer;
int falxon_tsd_symbol_phase, falxon_ase_symbol_phase;
// The square being drawn now, in pixels. Each draw call overwrites it, so its values hold only for
// the page in progress.
falxon_mfd_frame falxon_mfd_drawing;
environment_2d *falxon_mfd_env;
// Indexed by display number; an entry stays null until that display's texture is first drawn.
screen *falxon_mfd_texture_screens[2];

namespace
{
constexpr std::uint32_t failed_left_mfd = 0x8000;
constexpr std::uint32_t failed_right_mfd = 0x20000;

// Returns a reference, so callers can assign the mode as well as read it. Any number other than
// the left display's means the right one.
int &mode_of(int mfd)
{
	return mfd == FALXON_LEFT_MFD ? left_falxon_mfd_mode : right_falxon_mfd_mode;
}

int &other_mode_of(int mfd)
{
	return mfd == FALXON_LEFT_MFD ? right_falxon_mfd_mode : left_falxon_mfd_mode;
}

int works(int mfd)
{
	return (falxon_avionics_damage & (mfd == FALXON_LEFT_MFD ? failed_left_mfd : failed_right_mfd)) == 0;
}

int is_eo_mode(int mode)
{
	return mode == MFD_MODE_FLIR || mode == MFD_MODE_DTV || mode == MFD_MODE_DVO;
}

int view_mode(void)
{
	return get_player_view_functions().get_view_mode();
}

// Rules 1 and 2 of the pages that come up on their own: a display picked by the view.
int put_by_view(int mode)
{
	// The view decides the display whatever page it shows now. If that display has failed, the
	// result is 0 and the caller goes on to its next rule.
	if (view_mode() == 28 && works(FALXON_LEFT_MFD))
	{
		select_falxon_mfd_mode(mode, FALXON_LEFT_MFD);
		return 1;
	}
	if (view_mode() == 29 && works(FALXON_RIGHT_MFD))
	{
		select_falxon_mfd_mode(mode, FALXON_RIGHT_MFD);
		return 1;
	}
	return 0;
}

// Rule 5, then rule 6.
void put_on_free_display(int mode)
{
	// An unused working display comes first, left before right, so that no page is lost.
	for (int mfd = FALXON_LEFT_MFD; mfd <= FALXON_RIGHT_MFD; mfd++)
		if (mode_of(mfd) == MFD_MODE_OFF && works(mfd))
		{
			select_falxon_mfd_mode(mode, mfd);
			return;
		}
	// With none unused, the first working display gives up its page. If both have failed, nothing
	// changes.
	for (int mfd = FALXON_LEFT_MFD; mfd <= FALXON_RIGHT_MFD; mfd++)
		if (works(mfd))
		{
			select_falxon_mfd_mode(mode, mfd);
			return;
		}
}

void show_radar_page(int mode, int replaced_mode)
{
	if (put_by_view(mode))
		return;
	// A page already on show stays where it is, unless the view rule above has moved it.
	if (left_falxon_mfd_mode == mode || right_falxon_mfd_mode == mode)
		return;
	// One radar page takes the place of the other, so switching radars doesn't use up the second
	// display.
	for (int mfd = FALXON_LEFT_MFD; mfd <= FALXON_RIGHT_MFD; mfd++)
		if (mode_of(mfd) == replaced_mode)
		{
			select_falxon_mfd_mode(mode, mfd);
			return;
		}
	put_on_free_display(mode);
}

void select_next(int mfd)
{
	int mode = get_next_falxon_mfd_mode(mode_of(mfd));
	// Skips the page on the other display, because selecting it would switch that display off.
	// With ASE here and WEAPON on the other, the step goes to SYSTEM. One skip is enough with a
	// single other display. DAMAGED is left out because it is its own successor.
	if (mode != MFD_MODE_DAMAGED && mode == other_mode_of(mfd))
		mode = get_next_falxon_mfd_mode(mode);
	select_falxon_mfd_mode(mode, mfd);
}

void select_previous(int mfd)
{
	int mode = get_previous_falxon_mfd_mode(mode_of(mfd));
	// The same skip backwards: with WEAPON here and ASE on the other display, the step goes to
	// TSD.
	if (mode != MFD_MODE_DAMAGED && mode == other_mode_of(mfd))
		mode = get_previous_falxon_mfd_mode(mode);
	select_falxon_mfd_mode(mode, mfd);
}

void toggle(int mfd)
{
	// A damaged display counts as lit and can be switched off. Switching a failed one on again
	// brings back DAMAGED, since select_falxon_mfd_mode replaces the requested page.
	if (mode_of(mfd) != MFD_MODE_OFF)
		select_falxon_mfd_mode(MFD_MODE_OFF, mfd);
	else
		select_falxon_mfd_mode(get_next_falxon_mfd_mode(MFD_MODE_OFF), mfd);
}

void set_frame(float x, float y, int large)
{
	falxon_mfd_frame &f = falxon_mfd_drawing;
	f.large = large;
	f.size = large ? 331.0f : 128.0f;
	const float half = f.size / 2.0f;
	f.centre_x = x;
	f.centre_y = y;
	f.left = x - half;
	f.top = y - half;
	// Keeps the edge just inside the last pixel: a small display centred on 64 runs from 0 to
	// 127.999, not to 128.
	f.right = x + half - 0.001f;
	f.bottom = y + half - 0.001f;
}

// The page of the mode, on the locked active screen.
void draw_page(int mode, int mfd, int texture_form)
{
	// OFF has no case and draws nothing. Only the weapon page is told the display and whether it
	// is drawn into a texture.
	switch (mode)
	{
		case MFD_MODE_DAMAGED: draw_falxon_mfd_noise(); break;
		case MFD_MODE_GROUND_RADAR: draw_falxon_ground_radar_page(); break;
		case MFD_MODE_AIR_RADAR: draw_falxon_air_radar_page(); break;
		case MFD_MODE_FLIR: draw_falxon_mfd_flir_page(); break;
		case MFD_MODE_DTV: draw_falxon_mfd_dtv_page(); break;
		case MFD_MODE_DVO: draw_falxon_mfd_dvo_page(); break;
		case MFD_MODE_TSD: draw_falxon_tsd_page(); break;
		case MFD_MODE_ASE: draw_falxon_ase_page(); break;
		case MFD_MODE_WEAPON: draw_falxon_weapon_page(mfd, texture_form); break;
		case MFD_MODE_SYSTEM: draw_falxon_system_page(); break;
		case MFD_MODE_ENGINE: draw_falxon_engine_page(); break;
		default: break;
	}
}

// The sensor picture under an EO page, drawn in 3D before the screen is locked.
void draw_eo_view(int mode, int mfd)
{
	switch (mode)
	{
		case MFD_MODE_FLIR: draw_falxon_mfd_flir_view(mfd); break;
		case MFD_MODE_DTV: draw_falxon_mfd_dtv_view(mfd); break;
		case MFD_MODE_DVO: draw_falxon_mfd_dvo_view(mfd); break;
		default: break;
	}
}

// Only for a Falxon whose avionics were started, whatever the options say now.
int falxon_drawn(void)
{
	return avionics_initialised && avionics_gunship_type == GUNSHIP_TYPE_FALXON && falxon_mfd_env;
}

float signed_random(void)
{
	// Maps 0 to -1, 16384 to 0 and 32767 to just under 1.
	return (float)(get_random_value() - 16384) / 16384.0f;
}

float unsigned_random(void)
{
	return (float)get_random_value() / 32767.0f;
}
}

void initialise_falxon_mfds(void)
{
	// Both modes are cleared first, so that the two selections below don't react to pages left
	// over from an earlier flight.
	left_falxon_mfd_mode = MFD_MODE_OFF;
	right_falxon_mfd_mode = MFD_MODE_OFF;
	select_falxon_mfd_mode(MFD_MODE_ENGINE, FALXON_LEFT_MFD);
	select_falxon_mfd_mode(MFD_MODE_TSD, FALXON_RIGHT_MFD);
	falxon_tsd_ase_range = 5000.0f;
	falxon_tsd_declutter_level = 0;
	falxon_auto_ase_page = 1;
	falxon_tsd_symbol_timer = 0.1f;
	falxon_ase_symbol_timer = 0.1f;
	falxon_tsd_symbol_phase = 0;
	falxon_ase_symbol_phase = 0;
	// Made only if there is none, so a repeated call doesn't leak an environment.
	if (!falxon_mfd_env)
		falxon_mfd_env = create_2d_environment();
}

void deinitialise_falxon_mfds(void)
{
	if (falxon_mfd_env)
		destroy_2d_environment(falxon_mfd_env);
	// falxon_drawn tests this pointer, so clearing it makes later draw calls return at once.
	falxon_mfd_env = nullptr;
	// The loop variable is a reference to the array entry, so setting it to null makes the next
	// texture draw create a new screen.
	for (screen *&s : falxon_mfd_texture_screens)
	{
		if (s)
			destroy_screen(s);
		s = nullptr;
	}
}

// Puts a page on a display after checking it against damage and the other display. If the other
// display shows the same page, that one is switched off, so the page moves; OFF and DAMAGED may be
// on both.
void select_falxon_mfd_mode(int mode, int mfd)
{
	int &current = mode_of(mfd);
	// A display that is off stays off when it is reported damaged, and shows no noise until it is
	// switched on.
	if (mode == MFD_MODE_DAMAGED && current == MFD_MODE_OFF)
		mode = MFD_MODE_OFF;
	// On a failed display any page request turns into DAMAGED; only OFF passes unchanged.
	if (!works(mfd) && mode != MFD_MODE_OFF)
		mode = MFD_MODE_DAMAGED;
	else if (mode != MFD_MODE_OFF && mode != MFD_MODE_DAMAGED && other_mode_of(mfd) == mode)
		other_mode_of(mfd) = MFD_MODE_OFF;
	current = mode;
}

// The pages form a ring: ground radar, air radar, EO, TSD, ASE, weapon, system, engine, then
// ground radar again. The three EO pages share one place, filled by the sensor in use. OFF enters
// at TSD, DAMAGED leads to itself, and a mode without a case is a fatal error.
int get_next_falxon_mfd_mode(int mode)
{
	switch (mode)
	{
		case MFD_MODE_OFF: return MFD_MODE_TSD;
		case MFD_MODE_DAMAGED: return MFD_MODE_DAMAGED;
		case MFD_MODE_GROUND_RADAR: return MFD_MODE_AIR_RADAR;
		case MFD_MODE_AIR_RADAR: return get_falxon_eo_mfd_mode();
		case MFD_MODE_FLIR:
		case MFD_MODE_DTV:
		case MFD_MODE_DVO: return MFD_MODE_TSD;
		case MFD_MODE_TSD: return MFD_MODE_ASE;
		case MFD_MODE_ASE: return MFD_MODE_WEAPON;
		case MFD_MODE_WEAPON: return MFD_MODE_SYSTEM;
		case MFD_MODE_SYSTEM: return MFD_MODE_ENGINE;
		case MFD_MODE_ENGINE: return MFD_MODE_GROUND_RADAR;
		default: report_fatal_error("Invalid mfd mode = %d", mode);
	}
}

int get_previous_falxon_mfd_mode(int mode)
{
	switch (mode)
	{
		// OFF enters at TSD in this direction too; the rest is the ring of
		// get_next_falxon_mfd_mode reversed.
		case MFD_MODE_OFF: return MFD_MODE_TSD;
		case MFD_MODE_DAMAGED: return MFD_MODE_DAMAGED;
		case MFD_MODE_GROUND_RADAR: return MFD_MODE_ENGINE;
		case MFD_MODE_AIR_RADAR: return MFD_MODE_GROUND_RADAR;
		case MFD_MODE_FLIR:
		case MFD_MODE_DTV:
		case MFD_MODE_DVO: return MFD_MODE_AIR_RADAR;
		case MFD_MODE_TSD: return get_falxon_eo_mfd_mode();
		case MFD_MODE_ASE: return MFD_MODE_TSD;
		case MFD_MODE_WEAPON: return MFD_MODE_ASE;
		case MFD_MODE_SYSTEM: return MFD_MODE_WEAPON;
		case MFD_MODE_ENGINE: return MFD_MODE_SYSTEM;
		default: report_fatal_error("Invalid mfd mode = %d", mode);
	}
}

void select_next_left_falxon_mfd_mode(void) { select_next(FALXON_LEFT_MFD); }
void select_previous_left_falxon_mfd_mode(void) { select_previous(FALXON_LEFT_MFD); }
void select_next_right_falxon_mfd_mode(void) { select_next(FALXON_RIGHT_MFD); }
void select_previous_right_falxon_mfd_mode(void) { select_previous(FALXON_RIGHT_MFD); }
void toggle_left_falxon_mfd(void) { toggle(FALXON_LEFT_MFD); }
void toggle_right_falxon_mfd(void) { toggle(FALXON_RIGHT_MFD); }

int get_falxon_eo_mfd_mode(void)
{
	// eo.eo_sensor must already hold one of these three sensors when a page step or an EO page
	// request gets here, as any other value is fatal.
	switch (eo.eo_sensor)
	{
		case TARGET_ACQUISITION_SYSTEM_FLIR: return MFD_MODE_FLIR;
		case TARGET_ACQUISITION_SYSTEM_DTV: return MFD_MODE_DTV;
		case TARGET_ACQUISITION_SYSTEM_DVO: return MFD_MODE_DVO;
		default: report_fatal_error("Invalid EO sensor = %d", eo.eo_sensor);
	}
}

void show_falxon_mfd_ground_radar_page(void)
{
	show_radar_page(MFD_MODE_GROUND_RADAR, MFD_MODE_AIR_RADAR);
}

void show_falxon_mfd_air_radar_page(void)
{
	show_radar_page(MFD_MODE_AIR_RADAR, MFD_MODE_GROUND_RADAR);
}

void show_falxon_mfd_eo_page(void)
{
	const int mode = get_falxon_eo_mfd_mode();
	if (put_by_view(mode))
		return;
	// Any EO page counts, not just the wanted one, so changing from FLIR to DTV replaces the
	// picture on the same display.
	for (int mfd = FALXON_LEFT_MFD; mfd <= FALXON_RIGHT_MFD; mfd++)
		if (is_eo_mode(mode_of(mfd)))
		{
			select_falxon_mfd_mode(mode, mfd);
			return;
		}
	put_on_free_display(mode);
}

void show_falxon_mfd_ase_page(void)
{
	if (!falxon_auto_ase_page)
		return;
	if (put_by_view(MFD_MODE_ASE))
		return;
	if (left_falxon_mfd_mode == MFD_MODE_ASE || right_falxon_mfd_mode == MFD_MODE_ASE)
		return;
	for (int mfd = FALXON_LEFT_MFD; mfd <= FALXON_RIGHT_MFD; mfd++)
		if (mode_of(mfd) == MFD_MODE_OFF && works(mfd))
		{
			select_falxon_mfd_mode(MFD_MODE_ASE, mfd);
			return;
		}
	// Before it overwrites a page, it looks for a working display that isn't showing the
	// acquisition system's page, so that the pilot keeps the sensor in use.
	for (int mfd = FALXON_LEFT_MFD; mfd <= FALXON_RIGHT_MFD; mfd++)
		if (!falxon_mfd_page_is_acquisition_page(mfd) && works(mfd))
		{
			select_falxon_mfd_mode(MFD_MODE_ASE, mfd);
			return;
		}
	// Reached when no working display can be spared, for example with the acquisition page on the
	// left and the right one failed; the ASE page then replaces the acquisition page.
	put_on_free_display(MFD_MODE_ASE);
}

int falxon_mfd_page_is_acquisition_page(int mfd)
{
	const int mode = mode_of(mfd);
	switch (target_acquisition_system)
	{
		case TARGET_ACQUISITION_SYSTEM_GROUND_RADAR: return mode == MFD_MODE_GROUND_RADAR;
		case TARGET_ACQUISITION_SYSTEM_AIR_RADAR: return mode == MFD_MODE_AIR_RADAR;
		case TARGET_ACQUISITION_SYSTEM_FLIR: return mode == MFD_MODE_FLIR;
		case TARGET_ACQUISITION_SYSTEM_DTV: return mode == MFD_MODE_DTV;
		case TARGET_ACQUISITION_SYSTEM_DVO: return mode == MFD_MODE_DVO;
		default: return 0;
	}
}

void draw_falxon_mfd_noise(void)
{
	// The larger square gets twice as many lines.
	const int lines = falxon_mfd_drawing.large ? 150 : 75;
	for (int i = 0; i < lines; i++)
	{
		const int green = 128 + (int)(127.0f * unsigned_random());
		const float y = signed_random();
		const float x = signed_random();
		// The display spans -1 to 1 and a line is 0.5 to 1.5 long in all, so lines may reach past
		// its sides.
		const float half_length = 0.25f + 0.5f * unsigned_random();
		draw_2d_line(x - half_length, y, x + half_length, y, make_colour(0, green, 0, 255));
	}
}

namespace
{
// True for the pages that get a backing drawn under them; OFF and the EO pages get none.
int has_underlay(int mode)
{
	switch (mode)
	{
		case MFD_MODE_DAMAGED:
		case MFD_MODE_GROUND_RADAR:
		case MFD_MODE_AIR_RADAR:
		case MFD_MODE_TSD:
		case MFD_MODE_ASE:
		case MFD_MODE_WEAPON:
		case MFD_MODE_SYSTEM:
		case MFD_MODE_ENGINE: return 1;
		default: return 0;
	}
}
}

void draw_falxon_mfd(float x, float y, int large, int background, int mfd)
{
	// The display number later picks a mode and, in the texture version, an array entry, so other
	// numbers are turned away here.
	if (!falxon_drawn() || (mfd != FALXON_LEFT_MFD && mfd != FALXON_RIGHT_MFD))
		return;
	set_2d_active_environment(falxon_mfd_env);
	set_2d_extent(falxon_mfd_env, -1.0f, -1.0f, 0.999f, 0.999f);
	set_frame(x, y, large);
	const falxon_mfd_frame &f = falxon_mfd_drawing;
	set_2d_window(falxon_mfd_env, f.left, f.top, f.right, f.bottom);
	const int mode = mode_of(mfd);
	// The backing has a fixed size of 128 pixels, which fits only the small square.
	if (background && !large && has_underlay(mode))
		draw_display_backing(f.left, f.top, 128.0f, 128.0f);
	if (mode == MFD_MODE_LLLTV)
		return;
	if (is_eo_mode(mode))
	{
		draw_eo_view(mode, mfd);
		// the picture leaves the 3D view's window on the screen's clip rectangle
		set_2d_window(falxon_mfd_env, f.left, f.top, f.right, f.bottom);
	}
	// If the lock fails, the page is left out for this frame, and there is nothing to unlock.
	if (!lock_screen(active_screen))
		return;
	draw_page(mode, mfd, 0);
	unlock_screen(active_screen);
}

void draw_falxon_mfd_texture(int mfd)
{
	if (!falxon_drawn() || (mfd != FALXON_LEFT_MFD && mfd != FALXON_RIGHT_MFD))
		return;
	// made when the virtual cockpit first asks: a flight without one (and a program
	// without the texture bank) needs none
	screen *&texture = falxon_mfd_texture_screens[mfd];
	if (!texture)
		texture = create_texture_screen(128, 128, mfd == FALXON_LEFT_MFD ? FALXON_LEFT_MFD_TEXTURE : FALXON_RIGHT_MFD_TEXTURE, 2);
	set_2d_active_environment(falxon_mfd_env);
	set_2d_extent(falxon_mfd_env, -1.0f, -1.0f, 0.999f, 0.999f);
	// Centred on 64 with a size of 128, the frame covers the whole texture and matches the window
	// set below.
	set_frame(64.0f, 64.0f, 0);
	set_2d_window(falxon_mfd_env, 0.0f, 0.0f, 127.999f, 127.999f);
	// Drawing goes to the active screen, so the texture takes its place for a while and the
	// caller's screen is put back at the end.
	screen *previous = active_screen;
	set_active_screen(texture);
	if (lock_screen(texture))
	{
		// The texture still holds the last page drawn; clearing it also blanks a display that is
		// off.
		clear_screen();
		const int mode = mode_of(mfd);
		if (mode != MFD_MODE_LLLTV)
			draw_page(mode, mfd, 1);
		invalidate_screen_texture(texture);
		unlock_screen(texture);
	}
	// Runs even when the lock failed, so the texture is never left active; main_screen steps in if
	// no screen was active before.
	set_active_screen(previous ? previous : main_screen);
}
