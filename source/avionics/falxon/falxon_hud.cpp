/*
 * Draws the pilot's HUD once per call in a square of 256 pixels, using coordinates from about -1
 * to 1 around the centre. draw_falxon_hud checks that drawing is possible, fills the shared frame
 * record with colour, view and gunship, then locks the screen and runs the drawing functions for
 * navigation or weapon mode. Those functions read frame instead of taking arguments, so none of
 * them may run before set_up_frame. Symbols over the outside world are projected through the 3D
 * view, while scales and texts have fixed places.
 */
#include "source/avionics/falxon/falxon_hud.h"

#include <cmath>
#include <cstdio>

#include "engine/3d/3d_environment.h"
#include "engine/3d/3d_instance_drawing.h"
#include "engine/graphics/mono_font.h"
#include "engine/graphics/screens.h"
#include "engine/maths/maths.h"
#include "engine/system/fatal.h"
#include "engine/ui/env2d.h"
#include "source/avionics/avionics.h"
#include "source/avionics/avionics_damage.h"
#include "source/avionics/eo_sensor.h"
#include "source/avionics/falxon/falxon_weapons.h"
#include "source/avionics/hud_state.h"
#include "source/avionics/radar.h"
#include "source/avionics/targets.h"
#include "source/avionics/weapons.h"
#include "source/dynamics/dynamics.h"
#include "source/entity/mobile/aircraft/helicop/helicop.h"
#include "source/entity/mobile/weapon/weapon.h"
#include "source/entity/special/waypoint/waypoint.h"
#include "source/entity/system/entity.h"
#include "source/global/player_view.h"
#include "source/view3d/view3d_main.h"

environment_2d *falxon_hud_env;

// clang-format off
const std::uint8_t falxon_hud_reference_marker[4 + 11 * 6] = {
	11, 6, (std::uint8_t)-5, 0,
	0,0,0,0,0,1,0,0,0,0,0,
	0,0,0,0,1,0,1,0,0,0,0,
	0,0,0,1,0,0,0,1,0,0,0,
	0,0,1,0,0,0,0,0,1,0,0,
	0,1,0,0,0,0,0,0,0,1,0,
	1,0,0,0,0,0,0,0,0,0,1,
};

const std::uint8_t falxon_hud_waypoint_marker[4 + 11 * 7] = {
	11, 7, (std::uint8_t)-5, 0,
	0,1,1,0,0,0,0,0,1,1,0,
	1,1,1,1,0,0,0,1,1,1,1,
	1,1,1,1,0,0,0,1,1,1,1,
	1,1,1,1,0,0,0,1,1,1,1,
	1,1,1,1,0,0,0,1,1,1,1,
	1,1,1,1,0,0,0,1,1,1,1,
	0,1,1,0,0,0,0,0,1,1,0,
};

const std::uint8_t falxon_hud_radar_scan_marker[4 + 7 * 9] = {
	7, 9, (std::uint8_t)-3, 0,
	0,0,0,1,0,0,0,
	0,0,1,1,1,0,0,
	0,1,1,1,1,1,0,
	1,1,1,1,1,1,1,
	0,0,1,1,1,0,0,
	0,0,1,1,1,0,0,
	0,0,1,1,1,0,0,
	0,0,1,1,1,0,0,
	0,0,1,1,1,0,0,
};

const std::uint8_t falxon_hud_vertical_speed_caret[4 + 5 * 9] = {
	5, 9, (std::uint8_t)-5, (std::uint8_t)-4,
	1,0,0,0,0,
	1,1,0,0,0,
	1,1,1,0,0,
	1,1,1,1,0,
	1,1,1,1,1,
	1,1,1,1,0,
	1,1,1,0,0,
	1,1,0,0,0,
	1,0,0,0,0,
};
// clang-format on

namespace
{
// These masks repeat the values of the matching bits in falxon_avionics_damage_bits, so a bit
// moved there has to move here too.
constexpr std::uint32_t failed_laser_designator = 0x40;
constexpr std::uint32_t failed_navigation_computer = 0x400;
constexpr std::uint32_t failed_ihadss = 0x4000;
constexpr std::uint32_t failed_radar = 0x1;

constexpr float pi = 3.1415927f;
constexpr float degrees = pi / 180.0f;
// The cockpit area's fields of view, for a frame drawn without a 3D view.
constexpr float default_horizontal_field_of_view = 1.047023f;
constexpr float default_vertical_field_of_view = 0.81716317f;

// What one drawing pass needs, filled by set_up_frame. The drawing functions use gunship without a
// null test, which holds because draw_falxon_hud returns early when there is no gunship.
struct hud_frame
{
	float centre_x, centre_y;
	float view_width, view_height;
	float horizontal_field_of_view, vertical_field_of_view;
	int projection;   // a 3D view to project targets into
	colour c;
	entity *gunship;
};

hud_frame frame;

// Gives 1 when at least one of the given bits is set, so a mask of several systems would count as
// failed with the first of them.
int failed(std::uint32_t bits)
{
	return (falxon_avionics_damage & bits) != 0;
}

float clamp(float v, float low, float high)
{
	return v < low ? low : v > high ? high : v;
}

void line(float x1, float y1, float x2, float y2)
{
	draw_2d_line(x1, y1, x2, y2, frame.c);
}

// x and y are HUD coordinates, while dx and dy move the text on from there in font units. That
// lets a caller centre or right-align a string by its measured width without converting it to HUD
// scale.
void text(int font, float x, float y, float dx, float dy, const char *s)
{
	set_mono_font_type(font);
	set_mono_font_colour(frame.c);
	set_2d_text_position(x, y);
	move_mono_font_position(dx, dy);
	print_mono_font_string(s);
}

// Leaves the font set to the one measured. text sets the font again itself, so callers can measure
// first and draw afterwards.
float text_width(int font, const char *s)
{
	set_mono_font_type(font);
	return get_mono_font_string_width(s);
}

void right_text(int font, float x, float y, float dy, const char *s)
{
	text(font, x, y, -text_width(font, s), dy, s);
}

// One HUD unit is 128 pixels here. Functions that narrow the extent and window for a scale call
// this at their end, because the functions after them place their symbols by the full window.
void set_full_window(void)
{
	set_2d_extent(falxon_hud_env, -1.0f, -1.0f, 0.999f, 0.999f);
	set_2d_window(falxon_hud_env, frame.centre_x - 128.0f, frame.centre_y - 128.0f, frame.centre_x + 127.999f, frame.centre_y + 127.999f);
}

// ---- centre cross ----

void draw_centre_cross(void)
{
	line(0.05f, 0.0f, 0.1f, 0.0f);
	line(-0.05f, 0.0f, -0.1f, 0.0f);
	line(0.0f, 0.05f, 0.0f, 0.1f);
	line(0.0f, -0.05f, 0.0f, -0.1f);
}

// ---- heading scale ----

float get_marker_x(float bearing, float factor)
{
	return clamp(wrap_hud_angle(bearing), -pi / 2.0f, pi / 2.0f) * factor;
}

// Prefers the gunship's own formation place at the waypoint and falls back to the waypoint itself.
// Without a current waypoint it returns 0 and leaves position unset, so the result must be tested
// unless the caller already knows there is one.
int get_waypoint_position(entity *gunship, vec3d *position)
{
	entity *waypoint = get_local_entity_current_waypoint(gunship);
	if (!waypoint)
		return 0;
	if (!get_waypoint_formation_position(get_local_entity_int_value(gunship, INT_TYPE_FORMATION_POSITION), waypoint, position))
		get_local_entity_vec3d(waypoint, VEC3D_TYPE_POSITION, position);
	return 1;
}

void draw_falxon_hud_heading_scale(void)
{
	entity *gunship = frame.gunship;
	// Both the extent and the window shrink to 0.6 of the width, which keeps 128 pixels per unit,
	// so positions here match those of the full window.
	set_2d_extent(falxon_hud_env, -0.6f, -1.0f, 0.5994f, 0.999f);
	set_2d_window(falxon_hud_env, frame.centre_x - 76.8f, frame.centre_y - 128.0f, frame.centre_x + 76.799f, frame.centre_y + 127.999f);

	line(0.0f, 0.845f, 0.0f, 0.8f);

	const float heading = get_local_entity_float_value(gunship, FLOAT_TYPE_HEADING);
	float heading_degrees = heading / degrees;
	// A negative heading is lifted into 0 to 360 so that the cast to int below rounds down;
	// truncating a negative value would round towards north and shift the marks.
	if (heading_degrees < 0.0f)
		heading_degrees += 360.0f;
	const float h = heading_degrees / 10.0f;
	const int n = (int)h;
	const float spacing = 0.063158f;
	// Starts ten marks left of the current one, less the fraction already turned past it. At
	// heading 95, h is 9.5 and n is 9, so x starts at -10.5 spacings and mark 9, the E, lands half
	// a spacing left of centre. The 21 marks reach slightly past both edges, so the scale has no
	// gap while it slides.
	float x = -((h - (float)n) + 10.0f) * spacing;
	for (int i = 0; i < 21; i++, x += spacing)
	{
		const int label = get_falxon_heading_scale_label(n - 10 + i);
		if (label % 3 == 0)
		{
			line(x, 0.93f, x, 0.855f);
			char s[16];
			switch (label)
			{
				case 0: std::snprintf(s, sizeof s, "N"); break;
				case 9: std::snprintf(s, sizeof s, "E"); break;
				case 18: std::snprintf(s, sizeof s, "S"); break;
				case 27: std::snprintf(s, sizeof s, "W"); break;
				default: std::snprintf(s, sizeof s, "%d", label); break;
			}
			// s[1] is the terminator when the label has one character, which then needs a smaller
			// shift to the left to sit centred over its mark.
			text(2, x, 0.93f, s[1] ? -5.0f : -2.0f, -8.0f, s);
		}
		else
			line(x, 0.915f, x, 0.87f);
	}

	vec3d position;
	get_local_entity_vec3d(gunship, VEC3D_TYPE_POSITION, &position);
	vec3d waypoint;
	if (!failed(failed_navigation_computer) && get_waypoint_position(gunship, &waypoint))
	{
		const float bearing = std::atan2(waypoint.x - position.x, waypoint.z - position.z) - heading;
		draw_2d_glyph(falxon_hud_waypoint_marker, get_marker_x(bearing, 0.3501409f), 0.845f, 0, 0, frame.c);
	}
	if ((target_acquisition_system == TARGET_ACQUISITION_SYSTEM_GROUND_RADAR || target_acquisition_system == TARGET_ACQUISITION_SYSTEM_AIR_RADAR) &&
		!failed(failed_radar))
	{
		const radar_params &r = target_acquisition_system == TARGET_ACQUISITION_SYSTEM_GROUND_RADAR ? ground_radar : air_radar;
		// The sum of datum and sweep goes in without subtracting the heading, unlike the waypoint
		// and reference bearings, so it is used as an angle from the nose.
		draw_2d_glyph(falxon_hud_radar_scan_marker, get_marker_x(r.scan_datum + r.sweep_offset, 0.3565071f), 0.845f, 0, 0, frame.c);
	}
	if (hud_reference_valid)
		draw_2d_glyph(falxon_hud_reference_marker, get_marker_x(hud_reference_heading - heading, 0.3501409f), 0.845f, 0, 0, frame.c);

	set_full_window();
}

// ---- pitch ladder and bank scale ----

struct rung_place
{
	float x, y, c, s;
};

// Turns two points from the rung's own axes, u along it and v across it, by the roll and then
// moves them to the rung's centre. Callers can thus describe a rung as if the wings were level.
void rung_line(const rung_place &p, float u1, float v1, float u2, float v2)
{
	line(p.x + p.c * u1 - p.s * v1, p.y + p.s * u1 + p.c * v1, p.x + p.c * u2 - p.s * v2, p.y + p.s * u2 + p.c * v2);
}

// Both sides of a rung, mirrored about its point.
void rung_pair(const rung_place &p, float u1, float v1, float u2, float v2)
{
	rung_line(p, u1, v1, u2, v2);
	rung_line(p, -u1, v1, -u2, v2);
}

// The line style tells the rungs apart: the horizon is solid and longest, rungs above it are
// solid, and those below are four dashes covering the same 0.125 to 0.37. In the weapon form the
// horizon alone is drawn, as six dashes, and the other rungs return with nothing.
void draw_rung(const rung_place &p, int number, int folded, int weapon_form)
{
	if (weapon_form)
	{
		if (number == 0)
			for (int i = 0; i < 6; i++)
				rung_pair(p, 0.125f + 0.07f * (float)i, 0.0f, 0.16f + 0.07f * (float)i, 0.0f);
		return;
	}
	if (number == 0)
	{
		rung_pair(p, 0.125f, 0.0f, 0.405f, 0.0f);
		return;
	}
	if (number > 0)
		rung_pair(p, 0.125f, 0.0f, 0.37f, 0.0f);
	else
		for (int i = 0; i < 4; i++)
			rung_pair(p, 0.125f + 0.07f * (float)i, 0.0f, 0.16f + 0.07f * (float)i, 0.0f);
	// The rungs at 90 degrees get neither tick nor number.
	if (number == 9 || number == -9)
		return;
	// The end ticks point down on a normal rung and up on a folded one, which shows that the
	// ladder has passed the vertical.
	const float tick = folded ? 0.05f : -0.05f;
	rung_pair(p, 0.125f, 0.0f, 0.125f, tick);
	char s[16];
	// The number counts tens of degrees, so a 0 is appended: -3 prints as -30. Rung 0 would print
	// 00, but it has returned above.
	std::snprintf(s, sizeof s, "%d0", number);
	const float v = number > 0 ? 0.05f : -0.05f;
	const float width = text_width(4, s);
	for (float u : {-0.335f, 0.335f})
		text(4, p.x + p.c * u - p.s * v, p.y + p.s * u + p.c * v, -(width / 2.0f + 1.0f), -3.0f, s);
}

void draw_falxon_hud_pitch_ladder(int weapon_form)
{
	const float pitch = get_local_entity_float_value(frame.gunship, FLOAT_TYPE_PITCH);
	const float roll = get_local_entity_float_value(frame.gunship, FLOAT_TYPE_ROLL);
	// HUD units per unit of tangent, from half the view's size and half its field of view, so the
	// ladder keeps to the angles of the 3D view behind it when the zoom or window changes.
	const float kx = (frame.view_width / 2.0f) / std::tan(frame.horizontal_field_of_view / 2.0f) / 128.0f;
	const float ky = (frame.view_height / 2.0f) / std::tan(frame.vertical_field_of_view / 2.0f) / 128.0f;
	const float step = 10.0f * degrees;
	// fmod and the cast to int both cut towards zero, so f and n agree for a nose-down pitch as
	// well: -23 degrees gives n = -2 and f = -3 degrees.
	const float f = std::fmod(pitch, step);
	const int n = (int)(pitch / step);
	const float t = std::tan(step);
	const float sr = std::sin(roll), cr = std::cos(roll);
	// Places the first of five rungs, two above the current one. At 23 degrees of pitch with level
	// wings, n is 2 and f is 3 degrees, so rung 4 starts at 0.300 * ky above the centre and rung 2
	// ends up 0.052 * ky below it. Each pass moves one tan(10 degrees) down the rolled vertical,
	// which spaces the rungs evenly.
	rung_place p = {sr * kx * (std::tan(f) - 2.0f * t), cr * ky * (2.0f * t - std::tan(f)), cr, sr};
	for (int i = 0; i < 5; i++)
	{
		int folded;
		const int number = get_falxon_pitch_ladder_rung(n + 2 - i, &folded);
		draw_rung(p, number, folded, weapon_form);
		p.x += sr * kx * t;
		p.y -= cr * ky * t;
	}
}

void draw_falxon_hud_bank_scale(void)
{
	set_2d_extent(falxon_hud_env, -1.0f, 0.4995f, 0.999f, 0.7992f);
	set_2d_window(falxon_hud_env, frame.centre_x - 128.0f, frame.centre_y - 102.4f, frame.centre_x + 127.999f, frame.centre_y - 64.0f);
	const float roll = get_local_entity_float_value(frame.gunship, FLOAT_TYPE_ROLL);
	for (int k = -6; k <= 6; k++)
	{
		// Thirteen ticks, 5 degrees apart, reach 30 degrees to each side of the roll angle. Even
		// k, which is each 10 degrees, gets the longer tick.
		const float a = roll + (float)k * 5.0f * degrees;
		const float inner = k % 2 == 0 ? 0.69f : 0.715f, outer = k % 2 == 0 ? 0.79f : 0.765f;
		line(-std::sin(a) * inner, std::cos(a) * inner, -std::sin(a) * outer, std::cos(a) * outer);
	}
	set_full_window();
}

// ---- flight values ----

void draw_airspeed_altitude_and_torque(void)
{
	const dynamics_record *d = current_flight_dynamics;
	if (!d)
		return;
	char s[32];
	std::snprintf(s, sizeof s, "%d", (int)(d->indicated_airspeed.value * 1.940354f));
	text(5, -1.0f, 0.0f, 1.0f, -4.0f, s);
	std::snprintf(s, sizeof s, "%d", (int)(d->barometric_altitude.value * 3.2808399f));
	right_text(4, 0.8f, 0.8f, -3.0f, s);

	// altitude scale
	for (float y : {0.8f, 0.4f, 0.0f, -0.4f, -0.8f})
	{
		// The two columns belong to different readings. The left one is for vertical speed, where
		// 0.08 is 100 feet per minute; the right one is for radar altitude, where the short ticks
		// between -0.8 and -0.4 stand 10 feet apart.
		line(0.85f, y, 0.895f, y);
		line(0.95f, y, 0.995f, y);
	}
	for (float y : {0.08f, 0.16f, 0.24f, 0.32f})
	{
		line(0.857f, y, 0.885f, y);
		line(0.857f, -y, 0.885f, -y);
	}
	for (float y : {-0.48f, -0.56f, -0.64f, -0.72f})
		line(0.957f, y, 0.985f, y);
	const float feet = d->radar_altitude.value * 3.2808399f;
	// The bar grows from -0.8 by 0.008 per foot: 50 feet reaches the tick at -0.4 and 200 feet
	// fills the scale. Above 200 feet it disappears, and above 1500 feet the digits go too.
	if (feet <= 200.0f)
		draw_2d_filled_rectangle(0.895f, -0.8f, 0.895f + 6.0f / 128.0f, -0.8f + 0.008f * feet, frame.c);
	if (feet <= 1500.0f)
	{
		std::snprintf(s, sizeof s, "%d", (int)feet);
		text(5, 0.85f, 0.0f, -text_width(5, s) - 5.0f, -4.0f, s);
	}
	// Metres per second become feet per minute. Holding the value at 1000 either way keeps the
	// caret within the scale, as 0.0008 * 1000 is 0.8, the height of the end ticks.
	const float climb = clamp(d->vertical_speed.value * 196.8504f, -1000.0f, 1000.0f);
	draw_2d_glyph(falxon_hud_vertical_speed_caret, 0.85f, 0.0008f * climb, 0, 0, frame.c);

	std::snprintf(s, sizeof s, "%d%%", (int)d->engine_torque_indicator.value);
	text(5, -1.0f, 0.7f, 1.0f, -4.0f, s);
}

// ---- navigation ----

void draw_falxon_hud_waypoint_information(void)
{
	entity *gunship = frame.gunship;
	entity *waypoint = get_local_entity_current_waypoint(gunship);
	if (!waypoint)
		return;
	vec3d position, target;
	get_local_entity_vec3d(gunship, VEC3D_TYPE_POSITION, &position);
	// The result can be ignored because the null test above has already established that there is
	// a waypoint.
	get_waypoint_position(gunship, &target);
	const float range = get_2d_range(&position, &target);
	const char tag = get_local_entity_char_value(waypoint, CHAR_TYPE_TAG);
	const int navigation = !failed(failed_navigation_computer);
	char s[32];
	format_falxon_hud_waypoint_range(tag, range, navigation, s, sizeof s);
	text(4, -1.0f, -0.6f, 1.0f, 0.0f, s);

	const float airspeed = current_flight_dynamics ? current_flight_dynamics->indicated_airspeed.value : 0.0f;
	// The airspeed limit keeps the division away from zero, and a missing dynamics record counts
	// as 0, which gives dashes. For example, 5000 m at 50 m/s is 100 seconds, shown as 00:01:40.
	// The hours are taken modulo 100 to stay at two digits.
	if (navigation && airspeed > 0.1f)
	{
		const int seconds = (int)(range / airspeed);
		std::snprintf(s, sizeof s, "%02d:%02d:%02d", seconds / 3600 % 100, seconds / 60 % 60, seconds % 60);
	}
	else
		std::snprintf(s, sizeof s, "--:--:--");
	text(4, -1.0f, -0.7f, 1.0f, 0.0f, s);
}

void draw_falxon_hud_hover_position(void)
{
	// the box and the velocity vector both measure against the stored reference
	if (!hud_reference_valid)
		return;
	entity *gunship = frame.gunship;
	vec3d position;
	get_local_entity_vec3d(gunship, VEC3D_TYPE_POSITION, &position);
	const float dx = hud_reference_position.x - position.x, dz = hud_reference_position.z - position.z;
	// The comparison is with 500 m squared. Beyond that the stored reference is dropped for good,
	// not just hidden, so its marker on the heading scale is gone from the next pass too.
	if (dx * dx + dz * dz >= 250000.0f)
	{
		hud_reference_valid = 0;
		return;
	}
	const float h = get_local_entity_float_value(gunship, FLOAT_TYPE_HEADING);
	// Turns the offset by the heading so that up on the HUD is straight ahead, at 100 m per unit.
	// A reference 50 m dead ahead gives y = 0.5 whatever the heading.
	float x = (dx * std::cos(h) - dz * std::sin(h)) * 0.01f;
	float y = (dx * std::sin(h) + dz * std::cos(h)) * 0.01f;
	clip_hud_point(&x, &y);
	const float w = 0.2f, hh = 0.083f, arm = 0.05f;
	for (float sx : {-1.0f, 1.0f})
		for (float sy : {-1.0f, 1.0f})
		{
			line(x + sx * w, y + sy * hh, x + sx * (w - arm), y + sy * hh);
			line(x + sx * w, y + sy * hh, x + sx * w, y + sy * (hh - arm));
		}
	vec3d motion;
	get_local_entity_vec3d(gunship, VEC3D_TYPE_MOTION_VECTOR, &motion);
	const float speed = std::sqrt(motion.x * motion.x + motion.z * motion.z);
	// Below this speed the direction means little, so the box stays without a vector.
	if (speed <= 0.0515f)
		return;
	const float track = wrap_hud_angle(std::atan2(motion.x, motion.z) - h);
	// The length grows with speed up to 5.1537 and then stays, since 0.0970177 * 5.1537 is 0.5,
	// halfway to the HUD's edge.
	const float length = 0.0970177f * std::fmin(speed, 5.1537f);
	const float ux = std::sin(track), uy = std::cos(track);
	line(0.0f, 0.0f, ux * length, uy * length);
	// The crossbar sits just short of the tip. A vector shorter than 0.0075 would put it behind
	// the centre, hence the lower limit of 0.
	const float back = std::fmax(length - 0.0075f, 0.0f);
	const float bx = ux * back, by = uy * back;
	line(bx - uy * 0.0075f, by + ux * 0.0075f, bx + uy * 0.0075f, by - ux * 0.0075f);
}

// ---- weapons ----

void draw_falxon_hud_weapon_information(void)
{
	entity *gunship = frame.gunship;
	const int weapon = get_local_entity_int_value(gunship, INT_TYPE_SELECTED_WEAPON);
	// This has to come before weapon_database is indexed, because a selection of no weapon has no
	// entry to show.
	if (weapon == WEAPON_NO_WEAPON || !check_weapon_sub_type(weapon))
		return;
	char s[64];
	std::snprintf(s, sizeof s, "%s:%d", weapon_database[weapon].hud_name, get_weapon_rounds_available(gunship, weapon));
	text(3, -1.0f, -0.6f, 1.0f, 0.0f, s);
	if (weapon == WEAPON_HYDRA70_M255 || weapon == WEAPON_HYDRA70_M261)
	{
		// A salvo size of 1000 stands for all rockets, so it is shown as a word instead of a
		// count.
		if (rocket_salvo_size == 1000)
			std::snprintf(s, sizeof s, "Salvo:ALL");
		else
			std::snprintf(s, sizeof s, "Salvo:%d", rocket_salvo_size);
		text(3, -1.0f, -0.7f, 1.0f, 0.0f, s);
	}
	else if (weapon == WEAPON_AGM114L_LONGBOW_HELLFIRE || weapon == WEAPON_AGM114K_HELLFIRE_II)
	{
		text(3, -1.0f, -0.7f, 1.0f, 0.0f, get_local_entity_int_value(gunship, INT_TYPE_LOCK_ON_AFTER_LAUNCH) ? "LOAL" : "LOBL");
		const float time_of_flight = get_falxon_missile_time_of_flight();
		if (time_of_flight > 0.0f)
		{
			std::snprintf(s, sizeof s, "%.1f", clamp(time_of_flight, 0.0f, 99.9f));
			text(3, -1.0f, -0.8f, 1.0f, 0.0f, s);
		}
	}
}

void draw_falxon_hud_acquisition_status(void)
{
	const char *name = nullptr;
	switch (target_acquisition_system)
	{
		case TARGET_ACQUISITION_SYSTEM_OFF: break;
		case TARGET_ACQUISITION_SYSTEM_GROUND_RADAR: name = "GND RDR"; break;
		case TARGET_ACQUISITION_SYSTEM_AIR_RADAR: name = "AIR RDR"; break;
		case TARGET_ACQUISITION_SYSTEM_FLIR: name = "FLIR"; break;
		case TARGET_ACQUISITION_SYSTEM_DTV: name = "DTV"; break;
		case TARGET_ACQUISITION_SYSTEM_DVO: name = "DVO"; break;
		case TARGET_ACQUISITION_SYSTEM_IHADSS: name = "IHADSS"; break;
		default: report_fatal_error("Invalid target acquisition system = %d", target_acquisition_system);
	}
	if (name)
		right_text(3, 0.8f, -0.6f, 0.0f, name);
	if (gunship_target_locked)
		right_text(3, 0.8f, -0.7f, 0.0f, "LOCKED");
	// Checked before the value indexes the text table, where a bad one would read outside it. An
	// unknown acquisition system is reported as fatal in the same way.
	if (weapon_lock_type < 0 || weapon_lock_type >= NUM_WEAPON_LOCK_TYPES)
		report_fatal_error("Invalid weapon lock type = %d", weapon_lock_type);
	const char *lock = weapon_lock_type_texts[weapon_lock_type];
	text(3, 0.0f, -0.6f, -text_width(3, lock) / 2.0f, -9.0f, lock);

	// The texts above appear without a target; what follows needs one.
	entity *target = get_local_entity_parent(frame.gunship, LIST_TYPE_TARGET);
	if (!target)
		return;
	char buffer[64];
	if (const char *identification = get_target_identification_text(target, buffer, sizeof buffer, 0))
		text(3, 0.0f, -0.8f, -text_width(3, identification) / 2.0f, 8.0f, identification);
	vec3d a, b;
	get_local_entity_vec3d(frame.gunship, VEC3D_TYPE_POSITION, &a);
	get_local_entity_vec3d(target, VEC3D_TYPE_POSITION, &b);
	const float range = get_3d_range(&a, &b);
	char s[32];
	// Metres need both a range below 1000 and a working laser designator. A target at 870 m reads
	// 870m, or 0.9Km once the designator has failed.
	if (range < 1000.0f && !failed(failed_laser_designator))
		std::snprintf(s, sizeof s, "%dm", (int)range);
	else
		std::snprintf(s, sizeof s, "%.1fKm", range / 1000.0f);
	right_text(3, 0.8f, -0.8f, 0.0f, s);
}

void draw_falxon_hud_eo_position(void)
{
	line(-0.3f, -0.6f, 0.3f, -0.6f);
	line(0.3f, -0.6f, 0.3f, -0.825f);
	line(0.3f, -0.825f, -0.3f, -0.825f);
	line(-0.3f, -0.825f, -0.3f, -0.6f);
	for (float x : {-0.225f, 0.0f, 0.225f})
	{
		line(x, -0.6f, x, -0.6f - 0.0225f);
		line(x, -0.825f, x, -0.825f + 0.0225f);
	}
	line(-0.3f, -0.675f, -0.3f + 0.0225f, -0.675f);
	line(0.3f, -0.675f, 0.3f - 0.0225f, -0.675f);
	// Maps the turret's offsets into the box, with a zero limit giving the rest position instead
	// of a division by zero. With this gunship's limits, 60 degrees down puts the small square's
	// centre on the lower edge at -0.825 and 30 degrees up puts it on the upper edge at -0.6,
	// which is why rest is at -0.675 and not mid-height.
	const float x = eo.max_heading_offset != 0.0f ? 0.3f * eo.heading_offset / eo.max_heading_offset : 0.0f;
	const float y = eo.min_pitch_offset != 0.0f ? -0.675f - 0.15f * eo.pitch_offset / eo.min_pitch_offset : -0.675f;
	line(x - 0.04f, y - 0.03f, x + 0.04f, y - 0.03f);
	line(x + 0.04f, y - 0.03f, x + 0.04f, y + 0.03f);
	line(x + 0.04f, y + 0.03f, x - 0.04f, y + 0.03f);
	line(x - 0.04f, y + 0.03f, x - 0.04f, y - 0.03f);
}

// A world point on the HUD: 0 when the 3D view does not show it.
int project_onto_hud(const vec3d *point, float *x, float *y)
{
	// On a return of 0 the caller's x and y keep their old values, so they must not be used
	// without testing the result.
	if (!frame.projection)
		return 0;
	float sx, sy;
	const int result = get_3d_point_screen_position(point, &sx, &sy);
	if (result != 1 && result != 2)
		return 0;
	get_2d_world_position(sx, sy, x, y);
	clip_hud_point(x, y);
	return 1;
}

void solid_square(float x, float y, float half)
{
	line(x - half, y - half, x + half, y - half);
	line(x + half, y - half, x + half, y + half);
	line(x + half, y + half, x - half, y + half);
	line(x - half, y + half, x - half, y - half);
}

// Dashes along each side, given as pairs of positions from the side's centre.
void dashed_square(float x, float y, float half, const float *dashes, int number_of_dashes)
{
	for (int i = 0; i < number_of_dashes; i++)
	{
		const float a = dashes[i * 2], b = dashes[i * 2 + 1];
		line(x + a, y - half, x + b, y - half);
		line(x + a, y + half, x + b, y + half);
		line(x - half, y + a, x - half, y + b);
		line(x + half, y + a, x + half, y + b);
	}
}

// Each array holds start and end pairs, so the count passed to dashed_square is half the number of
// values: 5, 5 and 8. The outermost values equal the half size of the square they are drawn with,
// which closes its corners.
const float gun_dashes[] = {-0.1f, -0.0788f, -0.0556f, -0.0334f, -0.0112f, 0.011f, 0.0332f, 0.0554f, 0.0776f, 0.1f};
const float hellfire_dashes[] = {-0.15f, -0.13125f, -0.09375f, -0.05626f, -0.01875f, 0.01875f, 0.05625f, 0.09375f, 0.13125f, 0.15f};
const float loal_dashes[] = {-0.7f, -0.65f, -0.55f, -0.45f, -0.35f, -0.25f, -0.15f, -0.05f, 0.05f, 0.15f, 0.25f, 0.35f, 0.45f, 0.55f, 0.65f, 0.7f};

void draw_rocket_steering_cue(float x, float y, int solid)
{
	if (solid)
	{
		for (float sy : {-0.2f, 0.2f})
		{
			line(x - 0.0875f, y + sy, x - 0.0125f, y + sy);
			line(x + 0.0125f, y + sy, x + 0.0875f, y + sy);
		}
		line(x, y + 0.1125f, x, y + 0.1875f);
		line(x, y - 0.1125f, x, y - 0.1875f);
		return;
	}
	for (float sy : {-0.2f, 0.2f})
		for (float cx : {-0.075f, -0.025f, 0.025f, 0.075f})
			line(x + cx - 0.0125f, y + sy, x + cx + 0.0125f, y + sy);
	for (float cy : {-0.175f, -0.125f, -0.075f, -0.025f, 0.025f, 0.075f, 0.125f, 0.175f})
		line(x, y + cy - 0.0125f, x, y + cy + 0.0125f);
}

// Each step of 30 degrees has an outer dash over its first half and an inner dash over its second,
// so the two rings alternate. The outer dash is made of two chords to look rounder at twice the
// radius.
void draw_dashed_circle(float x, float y)
{
	for (int i = 0; i < 12; i++)
	{
		const float a = (float)(i * 30) * degrees;
		for (int j = 0; j < 2; j++)
		{
			const float a1 = a + (float)j * 7.5f * degrees, a2 = a1 + 7.5f * degrees;
			line(x + 0.2f * std::sin(a1), y + 0.2f * std::cos(a1), x + 0.2f * std::sin(a2), y + 0.2f * std::cos(a2));
		}
		const float b1 = a + 15.0f * degrees, b2 = b1 + 15.0f * degrees;
		line(x + 0.1f * std::sin(b1), y + 0.1f * std::cos(b1), x + 0.1f * std::sin(b2), y + 0.1f * std::cos(b2));
	}
}

void draw_falxon_hud_aiming_symbols(void)
{
	entity *gunship = frame.gunship;
	const int weapon = get_local_entity_int_value(gunship, INT_TYPE_SELECTED_WEAPON);
	if (weapon == WEAPON_NO_WEAPON || !check_weapon_sub_type(weapon))
		return;
	entity *target = get_local_entity_parent(gunship, LIST_TYPE_TARGET);
	float tx = 0.0f, ty = 0.0f;
	int on_hud = 0;
	if (target)
	{
		vec3d position;
		get_local_entity_vec3d(target, VEC3D_TYPE_POSITION, &position);
		on_hud = project_onto_hud(&position, &tx, &ty);
		// A dotted cross marks the target whichever weapon is selected.
		if (on_hud)
			for (float d : {0.025f, 0.05f, 0.075f, 0.1f})
			{
				draw_2d_point(tx + d, ty, frame.c);
				draw_2d_point(tx - d, ty, frame.c);
				draw_2d_point(tx, ty + d, frame.c);
				draw_2d_point(tx, ty - d, frame.c);
			}
	}
	const int valid = weapon_lock_type == WEAPON_LOCK_VALID;
	switch (weapon)
	{
		case WEAPON_M230_30MM_ROUND:
			if (on_hud)
			{
				if (valid)
					solid_square(tx, ty, 0.1f);
				else
					dashed_square(tx, ty, 0.1f, gun_dashes, 5);
			}
			break;
		case WEAPON_HYDRA70_M255:
		case WEAPON_HYDRA70_M261:
		{
			if (!on_hud)
				break;
			// on_hud can be set only when there is a target, so target is not null here.
			if (get_local_entity_int_value(target, INT_TYPE_AIRBORNE_AIRCRAFT))
			{
				vec3d intercept;
				get_weapon_intercept_point(gunship, target, weapon, &intercept);
				float ix, iy;
				if (project_onto_hud(&intercept, &ix, &iy))
				{
					line(ix - 0.05f, iy, ix + 0.05f, iy);
					line(ix, iy - 0.05f, ix, iy + 0.05f);
				}
			}
			float azimuth, elevation;
			if (get_selected_weapon_aim_angles(gunship, &azimuth, &elevation))
				draw_rocket_steering_cue(clamp(azimuth, -10.0f * degrees, 10.0f * degrees) * 4.0107045f,
					clamp(elevation, -5.0f * degrees, 5.0f * degrees) * 4.0107047f, valid);
			break;
		}
		case WEAPON_AIM92_STINGER:
			// With a valid lock the circles go on the target; without one, or with the target off
			// the HUD, a dashed circle shows where the seeker points.
			if (valid && on_hud)
			{
				draw_2d_circle(tx, ty, 0.2f, frame.c);
				draw_2d_circle(tx, ty, 0.1f, frame.c);
			}
			else
			{
				float sx = 0.0f, sy = 0.0f;
				get_falxon_seeker_position(&sx, &sy);
				draw_dashed_circle(sx, sy);
			}
			break;
		case WEAPON_AGM114L_LONGBOW_HELLFIRE:
		case WEAPON_AGM114K_HELLFIRE_II:
			if (get_local_entity_int_value(gunship, INT_TYPE_LOCK_ON_AFTER_LAUNCH))
			{
				// The large box is drawn even without a target, then at the centre. Holding its
				// middle within 0.295 keeps its sides, 0.7 away, at 0.995 and so inside the HUD.
				const float x = on_hud ? clamp(tx, -0.295f, 0.295f) : 0.0f, y = on_hud ? clamp(ty, -0.295f, 0.295f) : 0.0f;
				if (valid && on_hud)
					solid_square(x, y, 0.7f);
				else
					dashed_square(x, y, 0.7f, loal_dashes, 8);
			}
			else if (on_hud)
			{
				if (valid)
					solid_square(tx, ty, 0.15f);
				else
					dashed_square(tx, ty, 0.15f, hellfire_dashes, 5);
			}
			break;
		default: break;
	}
}

void set_up_frame(void)
{
	frame.gunship = get_gunship_entity();
	const hud_colour_value &h = hud_colour;
	frame.c = make_colour(h.red, h.green, h.blue, h.alpha);
	float centre_x, centre_y;
	set_hud_display_view(&centre_x, &centre_y, &frame.projection);
	environment_3d *env = main_3d_env;
	if (env)
	{
		frame.centre_x = centre_x;
		frame.centre_y = centre_y;
		frame.view_width = env->viewport_x2 - env->viewport_x1;
		frame.view_height = env->viewport_y2 - env->viewport_y1;
		frame.horizontal_field_of_view = env->horizontal_field_of_view;
		frame.vertical_field_of_view = env->vertical_field_of_view;
	}
	// Without a 3D view, or with an empty viewport, the whole screen and the default fields of
	// view stand in. A zero width or height would otherwise collapse the pitch ladder onto the
	// centre.
	if (!env || frame.view_width <= 0.0f || frame.view_height <= 0.0f)
	{
		const float w = (float)get_screen_width(active_screen), hgt = (float)get_screen_height(active_screen);
		frame.centre_x = w / 2.0f;
		frame.centre_y = hgt / 2.0f;
		frame.view_width = w;
		frame.view_height = hgt;
		frame.horizontal_field_of_view = default_horizontal_field_of_view;
		frame.vertical_field_of_view = default_vertical_field_of_view;
	}
}
}

void initialise_falxon_hud(void)
{
	// A second call keeps the existing environment. deinitialise_falxon_hud clears the pointer,
	// which makes a later start create a new one and stops drawing in between.
	if (!falxon_hud_env)
		falxon_hud_env = create_2d_environment();
}

void deinitialise_falxon_hud(void)
{
	if (falxon_hud_env)
		destroy_2d_environment(falxon_hud_env);
	falxon_hud_env = nullptr;
}

// Counts back down once the ladder passes the vertical: rung 10 becomes 8 and rung -11 becomes -7,
// both with folded set, while 9 and -9 stay as they are.
int get_falxon_pitch_ladder_rung(int rung, int *folded)
{
	*folded = 0;
	if (rung > 9)
	{
		*folded = 1;
		return 18 - rung;
	}
	if (rung < -9)
	{
		*folded = 1;
		return -rung - 18;
	}
	return rung;
}

void format_falxon_hud_waypoint_range(char tag, float range, int navigation_working, char *buffer, int size)
{
	if (!navigation_working)
		std::snprintf(buffer, (std::size_t)size, "-:--.-");
	else if (range < 1000.0f)
		std::snprintf(buffer, (std::size_t)size, "%c:%dm", tag, (int)range);
	else if (range < 100000.0f)
		std::snprintf(buffer, (std::size_t)size, "%c:%.1fKm", tag, (double)((float)(int)(range / 100.0f) / 10.0f));
	else
		std::snprintf(buffer, (std::size_t)size, "%c:%dKm", tag, (int)(range / 1000.0f));
}

int get_falxon_heading_scale_label(int mark)
{
	// The remainder of a negative number is negative or zero in C++, so marks left of north need
	// the 36 added: -1 becomes 35.
	mark %= 36;
	return mark < 0 ? mark + 36 : mark;
}

void draw_falxon_hud(void)
{
	// only for a Falxon whose avionics were started, whatever the options say now
	if (!avionics_initialised || avionics_gunship_type != GUNSHIP_TYPE_FALXON)
		return;
	if (failed(failed_ihadss) || !falxon_hud_env || !active_screen || !get_gunship_entity())
		return;
	set_up_frame();
	set_2d_active_environment(falxon_hud_env);
	set_full_window();
	// The returns above come before the lock, and from here on the function runs through to the
	// unlock. A return added in between would leave the screen locked.
	if (!lock_screen(active_screen))
		return;
	set_mono_font_colour(frame.c);
	const int view = get_player_view_functions().get_view_mode();
	// The ladder, and with it the bank scale in navigation mode, belongs to these two view modes
	// alone.
	const int ladder = view == 17 || view == 24;
	if (hud_mode == HUD_MODE_NAVIGATION)
	{
		draw_centre_cross();
		draw_falxon_hud_heading_scale();
		draw_airspeed_altitude_and_torque();
		draw_falxon_hud_waypoint_information();
		draw_falxon_hud_hover_position();
		if (ladder)
		{
			draw_falxon_hud_pitch_ladder(0);
			draw_falxon_hud_bank_scale();
		}
	}
	else if (hud_mode == HUD_MODE_WEAPON)
	{
		draw_centre_cross();
		draw_falxon_hud_heading_scale();
		draw_airspeed_altitude_and_torque();
		// The aiming symbols and the box for the stored reference share the space around the
		// centre, while the weapon texts take the places that the waypoint texts have in
		// navigation mode.
		draw_falxon_hud_aiming_symbols();
		draw_falxon_hud_weapon_information();
		draw_falxon_hud_acquisition_status();
		draw_falxon_hud_eo_position();
		draw_falxon_hud_hover_position();
		if (ladder)
			draw_falxon_hud_pitch_ladder(1);
	}
	unlock_screen(active_screen);
}
