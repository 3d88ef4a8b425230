#pragma once
// The Falxon cockpit's analogue instruments: sideways airspeed, airspeed, altimeter needle
// and altitude drum, clock, attitude ball and compass card. Readings come from the player's
// flight model and the session's time of day; angles are radians about the needle's roll
// axis, negative clockwise.

#include "engine/maths/maths.h"

constexpr float METRES_PER_SECOND_TO_KNOTS = 1.940354016648213f;
constexpr float METRES_TO_FEET = 3.280839895013124f;

// Readings from the flight model (0 without one).
float get_falxon_sideways_airspeed_knots(void);
float get_falxon_airspeed_knots(void);
float get_falxon_altitude_feet(void);

// The dial of each reading.
float get_falxon_sideways_airspeed_angle_for(float knots);
float get_falxon_airspeed_angle_for(float knots);
float get_falxon_altimeter_angle_for(float feet);
void get_falxon_clock_angles_for(float time_of_day, float *hours, float *minutes, float *seconds);

float get_falxon_sideways_airspeed_needle_angle(void);
float get_falxon_airspeed_needle_angle(void);
float get_falxon_altimeter_needle_angle(void);
void get_falxon_clock_hand_angles(float *hours, float *minutes, float *seconds);
void get_falxon_adi_attitude(const matrix3x3 attitude, float *heading, float *pitch, float *roll);

// The altitude drum's two wheels: the digit at the window and the wheel's pixel roll.
enum
{
	ALTITUDE_DRUM_THOUSANDS,
	ALTITUDE_DRUM_TEN_THOUSANDS,
};
void get_falxon_altitude_drum_wheel(float feet, int wheel, int *digit, float *roll);
// In 2D on the locked active screen, panel 24 only.
void draw_falxon_altitude_drum(int panel);
