/*
 * Draws the flight symbols of the head-up display, either over the active screen or into the
 * texture for the virtual cockpit. Both entry points fill a shared draw record and the shared
 * frame, set the 2D window to that frame, lock their screen and let the HUD mode choose the
 * navigation or weapon symbols. Initialisation has to come first, because it creates the 2D
 * environment and fills the circle table; without the environment nothing is drawn. The heading
 * scale, range and text helpers take their inputs as arguments, so other displays can use them
 * with their own frame.
 */
#include "source/avionics/drask/drask_damage.h"
#include "source/avionics/drask/drask_hud.h"

#include <cmath>
#include <cstdio>

#include "engine/3d/3d_environment.h"
#include "engine/3d/3d_instance_drawing.h"
#include "engine/graphics/mono_font.h"
#include "engine/graphics/screens.h"
#include "engine/graphics/textures.h"
#include "engine/maths/maths.h"
#include "engine/ui/env2d.h"
#include "source/avionics/avionics.h"
#include "source/avionics/avionics_damage.h"
#include "source/avionics/hud_state.h"
#include "source/dynamics/dynamics.h"
#include "source/entity/special/waypoint/waypoint.h"
#include "source/entity/mobile/aircraft/helicop/helicop.h"
#include "source/entity/system/entity.h"
#include "source/global/player_view.h"
#include "source/global_options.h"
#include "source/view3d/view3d_main.h"
#include "source/view3d/view3d_window.h"

// Rewritten by set_frame on each draw; the font, pixel offset and glyph choices of the drawing
// helpers all follow its large flag.
drask_hud_frame drask_hud_drawing;
environment_2d *drask_hud_env;
screen *drask_hud_screen;
// Holds zeros until initialise_drask_hud fills it.
float drask_hud_circle[DRASK_HUD_CIRCLE_POINTS][2];

// clang-format off
const std::uint8_t drask_hud_heading_caret_large[4 + 5 * 6] = {
	5, 6, (std::uint8_t)-2, 0,
	0,0,1,0,0,
	0,0,1,0,0,
	0,1,1,1,0,
	0,1,1,1,0,
	1,1,1,1,1,
	1,1,1,1,1,
};

const std::uint8_t drask_hud_heading_caret_small[4 + 5 * 3] = {
	5, 3, (std::uint8_t)-2, 0,
	0,0,1,0,0,
	0,1,1,1,0,
	1,1,1,1,1,
};

const std::uint8_t drask_hud_stored_heading_marker_large[4 + 5 * 11] = {
	5, 11, (std::uint8_t)-2, 0,
	0,0,1,0,0,
	0,0,1,0,0,
	0,1,1,1,0,
	0,1,1,1,0,
	1,1,1,1,1,
	1,1,1,1,1,
	0,0,1,0,0,
	0,0,1,0,0,
	0,0,1,0,0,
	0,0,1,0,0,
	0,0,1,0,0,
};

const std::uint8_t drask_hud_stored_heading_marker_small[4 + 5 * 5] = {
	5, 5, (std::uint8_t)-2, 0,
	0,0,1,0,0,
	0,1,1,1,0,
	1,1,1,1,1,
	0,0,1,0,0,
	0,0,1,0,0,
};

const std::uint8_t drask_hud_vertical_speed_pointer_large[4 + 15 * 9] = {
	15, 9, 0, (std::uint8_t)-4,
	0,0,0,0,1,0,0,0,0,0,0,0,0,0,0,
	0,0,0,1,1,0,0,0,0,0,0,0,0,0,0,
	0,0,1,0,1,1,1,1,1,1,1,1,1,1,1,
	0,1,0,0,0,0,0,0,0,0,0,0,0,0,1,
	1,0,0,0,0,0,0,0,0,0,0,0,0,0,1,
	0,1,0,0,0,0,0,0,0,0,0,0,0,0,1,
	0,0,1,0,1,1,1,1,1,1,1,1,1,1,1,
	0,0,0,1,1,0,0,0,0,0,0,0,0,0,0,
	0,0,0,0,1,0,0,0,0,0,0,0,0,0,0,
};

const std::uint8_t drask_hud_vertical_speed_pointer_small[4 + 8 * 5] = {
	8, 5, 0, (std::uint8_t)-2,
	0,0,1,0,0,0,0,0,
	0,1,0,1,1,1,1,1,
	1,0,0,0,0,0,0,1,
	0,1,0,1,1,1,1,1,
	0,0,1,0,0,0,0,0,
};
// clang-format on

namespace
{

constexpr float radians_to_degrees = 57.29577951307855f;

// Set at the start of each draw. Projection is zero when drawing into the texture, where world
// points have no place on the 3D screen.
struct hud_draw
{
	colour c;
	entity *gunship;
	int projection;
};

hud_draw draw;

// True when at least one of the given damage bits is set.
int failed(std::uint32_t bits)
{
	return (drask_avionics_damage & bits) != 0;
}

float clamp(float v, float low, float high)
{
	return v < low ? low : v > high ? high : v;
}

void line(float x1, float y1, float x2, float y2)
{
	draw_2d_line(x1, y1, x2, y2, draw.c);
}

// Fonts one step larger on the large HUD.
int font(int large_font, int small_font)
{
	return drask_hud_drawing.large ? large_font : small_font;
}

// Picks a distance in pixels, not HUD units: the results go to the dx and dy of the text helpers.
float offset(float large_pixels, float small_pixels)
{
	return drask_hud_drawing.large ? large_pixels : small_pixels;
}

// Uses the current frame, so set_frame must have run before it.
void set_full_window(void)
{
	const drask_hud_frame &f = drask_hud_drawing;
	set_2d_extent(drask_hud_env, -1.0f, -1.0f, 0.999f, 0.999f);
	set_2d_window(drask_hud_env, f.x_min, f.y_min, f.x_max, f.y_max);
}

// The far edges stop 0.001 short so that the square covers exactly its size in pixels: a large
// frame centred on 320 runs from 192 to 447.999.
void set_frame(float centre_x, float centre_y, int large)
{
	drask_hud_frame &f = drask_hud_drawing;
	f.large = large;
	f.size = large ? 256.0f : 128.0f;
	f.centre_x = centre_x;
	f.centre_y = centre_y;
	f.x_min = centre_x - f.size / 2.0f;
	f.y_min = centre_y - f.size / 2.0f;
	f.x_max = centre_x + f.size / 2.0f - 0.001f;
	f.y_max = centre_y + f.size / 2.0f - 0.001f;
}

void draw_centre_cross(void)
{
	line(-0.1f, 0.0f, -0.05f, 0.0f);
	line(0.1f, 0.0f, 0.05f, 0.0f);
	line(0.0f, -0.1f, 0.0f, -0.05f);
	line(0.0f, 0.1f, 0.0f, 0.05f);
}

void draw_heading_scale(void)
{
	draw_drask_heading_scale(drask_hud_env, drask_hud_drawing, 0.8f, drask_hud_drawing.large, draw.c);
}

// The line moves down as the pitch grows: 0.5 radians puts it at about -0.22. The number beside it
// is whole degrees without a sign, here 28, so only the line's position tells up from down.
void draw_pitch_line(void)
{
	const float pitch = get_local_entity_float_value(draw.gunship, FLOAT_TYPE_PITCH);
	const float y = -0.4456338406572776f * pitch;
	line(-0.5f, y, 0.7f, y);
	char s[16];
	std::snprintf(s, sizeof s, "%d", (int)std::fabs(pitch * radians_to_degrees));
	draw_drask_right_text(font(4, 3), 0.7f, y, 0.0f, -offset(8.0f, 6.0f), s, draw.c);
}

// Each tick is drawn as a level line while the view is turned, once each way, which gives matching
// marks on the left and right. The rotation belongs to the environment and must go back to zero,
// or the symbols that follow would be turned too.
void draw_bank_scale(void)
{
	struct tick
	{
		float degrees, outer;
	};
	const tick ticks[] = {{5.0f, 0.475f}, {10.0f, 0.475f}, {15.0f, 0.55f}, {30.0f, 0.55f}, {60.0f, 0.55f}};
	line(-0.4f, 0.0f, -0.55f, 0.0f);
	line(0.4f, 0.0f, 0.55f, 0.0f);
	for (const tick &t : ticks)
	{
		const float a = t.degrees / radians_to_degrees;
		set_2d_view_rotation(drask_hud_env, a);
		line(-0.4f, 0.0f, -t.outer, 0.0f);
		set_2d_view_rotation(drask_hud_env, -a);
		line(0.4f, 0.0f, t.outer, 0.0f);
	}
	set_2d_view_rotation(drask_hud_env, 0.0f);
}

// Only this symbol turns with the roll; the bank scale it is read against stays fixed.
void draw_aircraft_symbol(void)
{
	set_2d_view_rotation(drask_hud_env, get_local_entity_float_value(draw.gunship, FLOAT_TYPE_ROLL));
	line(-0.35f, 0.0f, -0.15f, 0.0f);
	line(0.35f, 0.0f, 0.15f, 0.0f);
	line(0.0f, 0.15f, 0.0f, 0.25f);
	line(-0.2f, 0.0f, -0.2f, -0.04f);
	line(0.2f, 0.0f, 0.2f, -0.04f);
	set_2d_view_rotation(drask_hud_env, 0.0f);
}

void draw_airspeed(void)
{
	char s[16];
	// The factor 3.6 turns metres per second into km/h, and the cast drops the fraction: 50 gives
	// 180.
	std::snprintf(s, sizeof s, "%d", (int)(get_local_entity_float_value(draw.gunship, FLOAT_TYPE_VELOCITY) * 3.6f));
	draw_drask_right_text(font(5, 4), -0.55f, 0.8f, 0.0f, -offset(4.0f, 3.0f), s, draw.c);
}

void draw_altitude(void)
{
	vec3d position;
	get_local_entity_vec3d(draw.gunship, VEC3D_TYPE_POSITION, &position);
	// Without a flight dynamics record both altitudes fall back to the height of the gunship's
	// position.
	const dynamics_record *d = current_flight_dynamics;
	const float radar_altitude = d ? d->radar_altitude.value : position.y;
	const float height = d ? d->barometric_altitude.value : position.y;
	char s[16];
	format_drask_hud_altitude(radar_altitude, height, s, sizeof s);
	draw_drask_text(font(5, 4), 0.55f, 0.8f, 0.0f, -offset(4.0f, 3.0f), s, draw.c);
}

void draw_vertical_speed(void)
{
	line(0.8f, 0.5f, 0.8f, -0.5f);
	for (int i = -5; i <= 5; i++)
	{
		const float y = 0.1f * (float)i;
		// The ticks at the ends and the middle (-5, 0 and 5) are longer than the others.
		line(0.8f, y, i % 5 == 0 ? 0.85f : 0.825f, y);
	}
	const float climb = current_flight_dynamics ? current_flight_dynamics->vertical_speed.value : 0.0f;
	// The climb rate is limited to 10 either way and spans half a unit: 4 gives 0.2, and 15 stays
	// at the end of the scale at 0.5.
	const float y = clamp(climb, -10.0f, 10.0f) * 0.05f;
	line(0.8f, y, 0.85f, y);
	const int large = drask_hud_drawing.large;
	draw_2d_glyph(large ? drask_hud_vertical_speed_pointer_large : drask_hud_vertical_speed_pointer_small, 0.85f, y, 1, 0, draw.c);
	draw_drask_right_text(font(4, 3), 1.0f, 0.5f, 0.0f, -offset(12.0f, 8.0f), "10", draw.c);
	draw_drask_right_text(font(4, 3), 1.0f, -0.5f, 0.0f, offset(6.0f, 4.0f), "-10", draw.c);
}

void draw_rotor_speed(void)
{
	char s[16];
	std::snprintf(s, sizeof s, "%d%%", (int)get_local_entity_float_value(draw.gunship, FLOAT_TYPE_MAIN_ROTOR_RPM));
	draw_drask_centred_text(font(5, 4), 0.0f, 0.7f, 0.0f, 0.0f, s, draw.c);
}

// On failure x and y are not set. Callers use the result to choose another way of drawing or to
// draw nothing.
int project(const vec3d *point, float *x, float *y)
{
	if (!draw.projection)
		return 0;
	float sx, sy;
	const int result = get_3d_point_screen_position(point, &sx, &sy);
	if (result != 1 && result != 2)
		return 0;
	get_2d_world_position(sx, sy, x, y);
	clip_hud_point(x, y);
	return 1;
}

// The marker argument controls only the circle; the text line is written either way. A failed
// navigation computer removes the circle and turns the text into dashes.
void draw_waypoint(int marker)
{
	entity *gunship = draw.gunship;
	entity *waypoint = get_local_entity_current_waypoint(gunship);
	if (!waypoint)
		return;
	vec3d target, position;
	// Aims at the gunship's own formation place at the waypoint, or at the waypoint itself when no
	// such place is returned.
	if (!get_waypoint_formation_position(get_local_entity_int_value(gunship, INT_TYPE_FORMATION_POSITION), waypoint, &target))
		get_local_entity_vec3d(waypoint, VEC3D_TYPE_POSITION, &target);
	get_local_entity_vec3d(gunship, VEC3D_TYPE_POSITION, &position);
	const int navigation = !failed(DRASK_DAMAGE_NAVIGATION_COMPUTER);
	if (marker && navigation)
	{
		float x, y;
		if (project(&target, &x, &y))
			draw_2d_circle(x, y, 0.125f, draw.c);
		else
		{
			// A waypoint that cannot be projected is shown at the left or right edge, on the side
			// of the shorter turn. The angle is measured from the +z axis towards +x, as the
			// heading is, and the difference is wrapped so that its sign gives the side.
			const float bearing = wrap_hud_angle(std::atan2(target.x - position.x, target.z - position.z) -
				get_local_entity_float_value(gunship, FLOAT_TYPE_HEADING));
			draw_2d_circle(bearing >= 0.0f ? 1.0f : -1.0f, 0.0f, 0.125f, draw.c);
		}
	}
	char s[32];
	if (navigation)
		std::snprintf(s, sizeof s, "%c:%.1f", get_local_entity_char_value(waypoint, CHAR_TYPE_TAG), get_2d_range(&position, &target) / 1000.0f);
	else
		std::snprintf(s, sizeof s, "-:--.-");
	draw_drask_centred_text(font(4, 3), 0.0f, -0.8f, 0.0f, 0.0f, s, draw.c);
}

void draw_position_hold(void)
{
	// the marker and the drift vector both measure against the stored position
	if (!hud_reference_valid)
		return;
	entity *gunship = draw.gunship;
	const float heading = get_local_entity_float_value(gunship, FLOAT_TYPE_HEADING);
	vec3d position;
	get_local_entity_vec3d(gunship, VEC3D_TYPE_POSITION, &position);
	const float dx = hud_reference_position.x - position.x, dz = hud_reference_position.z - position.z;
	// 250000 is 500 m squared, which saves a square root. Drawing changes shared state here:
	// beyond that distance the stored reference is dropped, so the stored heading marker goes as
	// well from the next draw.
	if (dx * dx + dz * dz >= 250000.0f)
	{
		clear_hud_reference();
		return;
	}
	// Turns the world offset into the gunship's own axes, x to the right and y ahead, at 0.01
	// units per metre. With a heading of 90 degrees and the reference 50 m towards +x, x is 0 and
	// y is 0.5: straight ahead.
	float x = (dx * std::cos(heading) - dz * std::sin(heading)) * 0.01f;
	float y = (dx * std::sin(heading) + dz * std::cos(heading)) * 0.01f;
	clip_hud_point(&x, &y);
	const float corners[8][2] = {{-0.083f, 0.2f}, {0.083f, 0.2f}, {0.2f, 0.083f}, {0.2f, -0.083f}, {0.083f, -0.2f}, {-0.083f, -0.2f},
		{-0.2f, -0.083f}, {-0.2f, 0.083f}};
	for (int i = 0; i < 8; i++)
	{
		// The remainder joins the last corner back to the first and closes the octagon.
		const int j = (i + 1) % 8;
		line(x + corners[i][0], y + corners[i][1], x + corners[j][0], y + corners[j][1]);
	}
	// the drift vector: ground track against the nose, 20 km/h at full length
	vec3d motion;
	get_local_entity_vec3d(gunship, VEC3D_TYPE_MOTION_VECTOR, &motion);
	const float speed = std::sqrt(motion.x * motion.x + motion.z * motion.z);
	float length = 0.0f, direction = 0.0f;
	// Below about 0.1 km/h the direction of motion means little, so length and direction stay
	// zero.
	if (speed > 0.02778f)
	{
		// The speed is capped at 5.5556 m/s, which gives the full length of 0.5; 2 m/s gives 0.18.
		length = std::fmin(speed, 5.5556f) * 0.09f;
		direction = wrap_hud_angle(std::atan2(motion.x, motion.z) - heading);
	}
	set_2d_view_rotation(drask_hud_env, -direction);
	line(0.0f, 0.0f, 0.0f, length);
	if (drask_hud_drawing.large)
	{
		// Keeps the small cross line from falling behind the start of the vector when its length
		// is near zero.
		const float cross_y = std::fmax(length - 0.008f, 0.0f);
		line(-0.008f, cross_y, 0.008f, cross_y);
	}
	set_2d_view_rotation(drask_hud_env, 0.0f);
}

void draw_navigation(int marker)
{
	draw_centre_cross();
	draw_heading_scale();
	// The pitch line, bank scale and aircraft symbol appear only in views from inside the cockpit.
	if (get_player_view_functions().get_view_inside_cockpit())
	{
		draw_pitch_line();
		draw_bank_scale();
		draw_aircraft_symbol();
	}
	draw_airspeed();
	draw_altitude();
	draw_vertical_speed();
	draw_rotor_speed();
	draw_waypoint(marker);
	draw_position_hold();
}

void draw_weapon(void)
{
	if (get_player_view_functions().get_view_mode() != 17)
		draw_centre_cross();
	draw_heading_scale();
	draw_airspeed();
	draw_altitude();
	draw_rotor_speed();
	draw_position_hold();
}

// In other HUD modes nothing is drawn, though the caller has still prepared the screen.
void draw_mode(int marker)
{
	switch (hud_mode)
	{
		case HUD_MODE_NAVIGATION: draw_navigation(marker); break;
		case HUD_MODE_WEAPON: draw_weapon(); break;
		default: break;
	}
}

// Leaves projection alone: each entry point sets that itself. The gunship is not null here because
// drask_drawn has already tested for one.
void set_up_draw(void)
{
	draw.gunship = get_gunship_entity();
	draw.c = make_colour(hud_colour.red, hud_colour.green, hud_colour.blue, hud_colour.alpha);
}

// Only for a Drask whose avionics were started, whatever the options say now.
int drask_drawn(void)
{
	return avionics_initialised && avionics_gunship_type == GUNSHIP_TYPE_DRASK && drask_hud_env && get_gunship_entity();
}
}

// A repeated call keeps the existing environment and just refills the table. The points are about
// 2.77 degrees apart, and the last stops one step short of the top so that the first is not
// repeated.
void initialise_drask_hud(void)
{
	if (!drask_hud_env)
		drask_hud_env = create_2d_environment();
	const double step = 2.0 * 3.141592653589793 / (double)(int)DRASK_HUD_CIRCLE_POINTS;
	for (int k = 0; k < DRASK_HUD_CIRCLE_POINTS; k++)
	{
		drask_hud_circle[k][0] = (float)(0.15 * std::sin(step * k));
		drask_hud_circle[k][1] = (float)(0.15 * std::cos(step * k));
	}
}

// The pointers are cleared so that the draw calls do nothing afterwards and a later start creates
// both objects again.
void deinitialise_drask_hud(void)
{
	if (drask_hud_env)
		destroy_2d_environment(drask_hud_env);
	drask_hud_env = nullptr;
	if (drask_hud_screen)
		destroy_screen(drask_hud_screen);
	drask_hud_screen = nullptr;
}

void draw_drask_hud(int large)
{
	if (!drask_drawn() || !active_screen || failed(DRASK_DAMAGE_HUD))
		return;
	set_up_draw();
	float centre_x, centre_y;
	set_hud_display_view(&centre_x, &centre_y, &draw.projection);
	set_2d_active_environment(drask_hud_env);
	// In this view mode the player's option decides the size and the caller's argument is ignored.
	if (get_player_view_functions().get_view_mode() == 17)
		large = global_options.large_hud;
	set_frame(centre_x, centre_y, large ? 1 : 0);
	set_full_window();
	if (!lock_screen(active_screen))
		return;
	set_mono_font_colour(draw.c);
	draw_mode(1);
	unlock_screen(active_screen);
}

void draw_drask_hud_texture(void)
{
	if (!drask_drawn())
		return;
	// made when the virtual cockpit first asks: a flight without one needs none
	if (!drask_hud_screen)
		drask_hud_screen = create_texture_screen(128, 128, DRASK_HUD_TEXTURE_INDEX, 2);
	set_up_draw();
	// Together with the marker argument of 0 below, this keeps projected symbols out of the
	// texture.
	draw.projection = 0;
	set_2d_active_environment(drask_hud_env);
	set_frame(64.0f, 64.0f, 0);
	set_full_window();
	// Remembered because the texture has to be the active screen while it is drawn; the last line
	// puts the old one back, or the main screen if there was none.
	screen *previous = active_screen;
	set_active_screen(drask_hud_screen);
	if (lock_screen(drask_hud_screen))
	{
		clear_screen();
		// The clear comes before this test, so a failed HUD leaves a blank texture and not the
		// last picture.
		if (!failed(DRASK_DAMAGE_HUD))
		{
			set_mono_font_colour(draw.c);
			draw_mode(0);
		}
		invalidate_screen_texture(drask_hud_screen);
		unlock_screen(drask_hud_screen);
	}
	set_active_screen(previous ? previous : main_screen);
}

// A degree is 0.05 units and the current heading sits at x = 0. For 47 the remainder is 7 and the
// first label 20, at -1.35; 40 lands at -0.35 and 50 at 0.15. For -5 the remainder is -5 and the
// labels run 340, 350, 0, 10, 20, with 0 at 0.25. The remainder and the cast both round towards
// zero, which keeps ticks and labels in step for negative headings.
void get_drask_heading_scale_ticks(float heading_degrees, float x[5], int label[5])
{
	const float r = std::fmod(heading_degrees, 10.0f);
	const int t = (int)(heading_degrees * 0.1f);
	int l = 10 * t - 20;
	if (l < 0)
		l += 360;
	for (int i = 0; i < 5; i++)
	{
		x[i] = -(r + 20.0f) * 0.05f + 0.5f * (float)i;
		label[i] = l;
		l += 10;
		if (l == 360)
			l = 0;
	}
}

void draw_drask_heading_scale(environment_2d *env, const drask_hud_frame &frame, float y, int large_glyphs, colour c)
{
	entity *gunship = get_gunship_entity();
	if (!gunship)
		return;
	// the middle half of the square
	set_2d_extent(env, -0.5f, -1.0f, 0.499f, 0.999f);
	// Extent and window are halved together, so a unit keeps its size in pixels and the tick
	// spacing still fits the rest of the display.
	set_2d_window(env, frame.centre_x - frame.size / 4.0f, frame.y_min, frame.centre_x + frame.size / 4.0f - 0.001f, frame.y_max);

	draw_2d_line(-0.5f, y, 0.5f, y, c);
	draw_2d_glyph(large_glyphs ? drask_hud_heading_caret_large : drask_hud_heading_caret_small, 0.0f, y, 0, 1, c);

	const float heading = get_local_entity_float_value(gunship, FLOAT_TYPE_HEADING);
	float x[5];
	int label[5];
	get_drask_heading_scale_ticks(heading * radians_to_degrees, x, label);
	const int text_font = frame.large ? 4 : 3;
	for (int i = 0; i < 5; i++)
	{
		draw_2d_line(x[i], y, x[i], y + 0.05f, c);
		// The short tick lies 0.25 further on, which is 5 degrees.
		draw_2d_line(x[i] + 0.25f, y, x[i] + 0.25f, y + 0.025f, c);
		char s[16];
		std::snprintf(s, sizeof s, "%d", label[i] == 0 ? 360 : label[i]);
		draw_drask_centred_text(text_font, x[i], y + 0.05f, 0.0f, -(frame.large ? 8.0f : 6.0f), s, c);
	}

	if (hud_reference_valid)
	{
		const float limit = 10.0f / radians_to_degrees;
		// Wrapping comes before the limit, so headings either side of north differ by a few
		// degrees and not by nearly a full turn. At the 10 degree limit the factors put the marker
		// at 0.48 (large) or 0.46 (small), just inside the edge, where it stays for larger
		// differences.
		const float difference = clamp(wrap_hud_angle(hud_reference_heading - heading), -limit, limit);
		const float factor = frame.large ? 2.75019741662777f : 2.635605857601614f;
		draw_2d_glyph(large_glyphs ? drask_hud_stored_heading_marker_large : drask_hud_stored_heading_marker_small, difference * factor, y, 0, 1, c);
	}

	// Callers go on drawing in the full square after this, so the extent and window must be put
	// back.
	set_2d_extent(env, -1.0f, -1.0f, 0.999f, 0.999f);
	set_2d_window(env, frame.x_min, frame.y_min, frame.x_max, frame.y_max);
}

// The fraction is dropped, so 499.9 gives "R499". The test looks only at the radar altitude, and
// exactly 500 already switches to the other height.
void format_drask_hud_altitude(float radar_altitude, float height, char *buffer, int size)
{
	if (radar_altitude < 500.0f)
		std::snprintf(buffer, (std::size_t)size, "R%d", (int)radar_altitude);
	else
		std::snprintf(buffer, (std::size_t)size, "%d", (int)height);
}

// With a working laser 840 gives "840m"; without one it gives "0.8Km", the coarser form.
void format_drask_range(float range, int laser_working, char *buffer, int size)
{
	if (range >= 1000.0f || !laser_working)
		std::snprintf(buffer, (std::size_t)size, "%.1fKm", range / 1000.0f);
	else
		std::snprintf(buffer, (std::size_t)size, "%dm", (int)range);
}

// Leaves the given font selected as a side effect.
float get_drask_text_width(int font, const char *s)
{
	set_mono_font_type(font);
	return get_mono_font_string_width(s);
}

// The position is set in HUD units first and then moved by pixels, so the move has to follow it.
// The font and colour stay set afterwards.
void draw_drask_text(int font, float x, float y, float dx, float dy, const char *s, colour c)
{
	set_mono_font_type(font);
	set_mono_font_colour(c);
	set_2d_text_position(x, y);
	move_mono_font_position(dx, dy);
	print_mono_font_string(s);
}

// Starting one text width further left makes the text end at the point plus dx, whatever its
// length.
void draw_drask_right_text(int font, float x, float y, float dx, float dy, const char *s, colour c)
{
	draw_drask_text(font, x, y, dx - get_drask_text_width(font, s), dy, s, c);
}

void draw_drask_centred_text(int font, float x, float y, float dx, float dy, const char *s, colour c)
{
	draw_drask_text(font, x, y, dx - get_drask_text_width(font, s) / 2.0f, dy, s, c);
}
