/*
 * Turns flight model readings and the time of day into needle, clock hand and ball angles, and
 * draws the altitude drum in 2D. Readings, the conversions ending in _for and the functions that
 * join the two are kept apart, so a dial can be computed from a plain number. Without a flight
 * model or session the inputs are 0. The drum borrows the global clip rectangle and puts it back
 * when done.
 */
#include "source/cockpits/falxon_instruments.h"

#include <algorithm>
#include <cmath>

#include "engine/graphics/2d_draw.h"
#include "engine/graphics/mono_font.h"
#include "engine/system/fatal.h"
#include "source/cockpits/falxon_cockpit_layout.h"
#include "source/cockpits/falxon_cockpit_panels.h"
#include "source/dynamics/dynamics.h"
#include "source/entity/system/en_main.h"
#include "source/entity/system/entity.h"
#include "source/flight/flight.h"
#include "source/view3d/view3d_window.h"

float get_falxon_sideways_airspeed_knots(void)
{
	if (!current_flight_dynamics)
		return 0.0f;
	return std::clamp(current_flight_dynamics->indicated_lateral_airspeed.value * METRES_PER_SECOND_TO_KNOTS, -30.0f, 30.0f);
}

float get_falxon_airspeed_knots(void)
{
	if (!current_flight_dynamics)
		return 0.0f;
	return std::clamp(current_flight_dynamics->indicated_airspeed.value * METRES_PER_SECOND_TO_KNOTS, 0.0f, 250.0f);
}

float get_falxon_altitude_feet(void)
{
	// Negative altitudes pass through here; the needle and the drum raise them to 0 themselves.
	return current_flight_dynamics ? current_flight_dynamics->barometric_altitude.value * METRES_TO_FEET : 0.0f;
}

float get_falxon_sideways_airspeed_angle_for(float knots)
{
	// One degree per knot, so 30 knots gives 0.5236. The sign is kept, unlike on the other dials.
	return std::clamp(knots, -30.0f, 30.0f) * 0.01745329251994444f;
}

float get_falxon_airspeed_angle_for(float knots)
{
	// The scale is uneven: 60 degrees for the first 50 knots, 90 for the next 50, then 60 for each
	// further 50, ending at 330. Each branch adds the degrees already swept, so the pieces meet.
	// At 75 knots it is 60 + 45 = 105 degrees, returned as -1.8326.
	const float v = std::clamp(knots, 0.0f, 250.0f), s = 0.02f;
	float a;
	if (v <= 50.0f)
		a = v * s * 1.047197551196667f;
	else if (v <= 100.0f)
		a = (v - 50.0f) * s * 1.570796326795f + 1.047197551196667f;
	else if (v <= 150.0f)
		a = (v - 100.0f) * s * 1.047197551196667f + 2.617993877991666f;
	else if (v <= 200.0f)
		a = (v - 150.0f) * s * 1.047197551196667f + 3.665191429188334f;
	else
		a = (v - 200.0f) * s * 1.047197551196667f + 4.712388980385f;
	return -a;
}

float get_falxon_altimeter_angle_for(float feet)
{
	// One full turn per 1000 feet: 3250 feet leaves 250, a quarter turn of -1.5708.
	return std::fmod(feet, 1000.0f) * -0.00628318530718f;
}

void get_falxon_clock_angles_for(float time_of_day, float *hours, float *minutes, float *seconds)
{
	float h, m, s;
	// The factors are 30 degrees per hour and 6 per minute or second, negated for clockwise.
	convert_seconds_to_analogue_clock(time_of_day, &h, &m, &s);
	*hours = h * -0.5235987755983333f;
	*minutes = m * -0.1047197551196667f;
	*seconds = s * -0.1047197551196667f;
}

float get_falxon_sideways_airspeed_needle_angle(void)
{
	return get_falxon_sideways_airspeed_angle_for(get_falxon_sideways_airspeed_knots());
}

float get_falxon_airspeed_needle_angle(void)
{
	return get_falxon_airspeed_angle_for(get_falxon_airspeed_knots());
}

float get_falxon_altimeter_needle_angle(void)
{
	return get_falxon_altimeter_angle_for(std::max(get_falxon_altitude_feet(), 0.0f));
}

void get_falxon_clock_hand_angles(float *hours, float *minutes, float *seconds)
{
	const float t = session_entity ? get_local_entity_float_value(session_entity, FLOAT_TYPE_TIME_OF_DAY) : 0.0f;
	get_falxon_clock_angles_for(t, hours, minutes, seconds);
}

void get_falxon_adi_attitude(const matrix3x3 attitude, float *heading, float *pitch, float *roll)
{
	matrix3x3 h, transposed, r;
	// For a rotation the transpose is the inverse, so r relates the aircraft to a level frame that
	// has its heading. The three angles are then read from r.
	get_3d_transformation_matrix(h, std::atan2(attitude[2][0], attitude[2][2]), 0.0f, 0.0f);
	for (int i = 0; i < 3; i++)
		for (int j = 0; j < 3; j++)
			transposed[i][j] = attitude[j][i];
	multiply_matrix3x3_matrix3x3(r, h, transposed);
	*heading = std::atan2(r[2][0], r[2][2]);
	// a unit element a rounding past 1 would give no angle at all
	*pitch = std::asin(std::clamp(r[2][1], -1.0f, 1.0f));
	*roll = std::atan2(-r[0][1], r[1][1]);
}

void get_falxon_altitude_drum_wheel(float feet, int wheel, int *digit, float *roll)
{
	const float step = wheel == ALTITUDE_DRUM_THOUSANDS ? 1000.0f : 10000.0f;
	const float d = std::trunc(std::fmod(feet, step * 10.0f) / step);
	const float r = std::fmod(feet, step);
	*digit = (int)d;
	*roll = 0.0f;
	// The wheel turns only within 20 feet of a change of digit. At 2990 feet the thousands digit
	// is 2 with roll 1.5; just below 3000 the roll nears 3, and at 3000 digit 3 starts at -3, the
	// same place on a 6-pixel pitch. The test on feet keeps the zeros still near the ground.
	if (feet >= 20.0f && r <= 20.0f)
		*roll = (r - 20.0f) * 0.15f;
	else if (feet >= 20.0f && r >= step - 20.0f)
		*roll = (r - (step - 20.0f)) * 0.15f;
}

void draw_falxon_altitude_drum(int panel)
{
	if (panel != FALXON_PANEL_DOWN20_AHEAD)
		report_fatal_error("Cannot draw instrument on panel");
	const float ix = full_screen_3d_window.ix_640_480, iy = full_screen_3d_window.iy_640_480;
	const falxon_panel_rectangle &window = falxon_cockpit_layout.drum_window;
	const clip_rectangle_record saved = clip_rectangle;
	// The layout's rectangle is inclusive, so 0.999 takes in the last column and row. Digits
	// outside the window are clipped.
	set_viewport(ix + window.x1, iy + window.y1, ix + window.x2 + 0.999f, iy + window.y2 + 0.999f);
	set_mono_font_type(MONO_FONT_TYPE_3X6);
	set_mono_font_colour(falxon_drum_digit_colour);
	const float feet = std::max(get_falxon_altitude_feet(), 0.0f);
	const struct
	{
		int wheel;
		int x;
	} wheels[] = {{ALTITUDE_DRUM_THOUSANDS, window.x1 + 4}, {ALTITUDE_DRUM_TEN_THOUSANDS, window.x1}};
	static const char strip[] = "901234567890";
	for (const auto &w : wheels)
	{
		int digit;
		float roll;
		get_falxon_altitude_drum_wheel(feet, w.wheel, &digit, &roll);
		// Characters go upwards 6 pixels apart and digit d is number d + 1 in the strip, so it
		// lands at window.y1 + roll. The extra 9 and 0 at the ends give digits 0 and 9 a neighbour
		// to roll in.
		float y = iy + window.y1 + 6.0f + 6.0f * (float)digit + roll;
		for (const char *c = strip; *c; c++)
		{
			set_mono_font_position(ix + (float)w.x, y);
			print_mono_font_char(*c);
			y -= 6.0f;
		}
	}
	set_viewport(saved.x_min, saved.y_min, saved.x_max, saved.y_max);
}
