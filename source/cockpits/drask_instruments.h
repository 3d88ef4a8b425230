#pragma once
// The Drask's needle dials, bar gauges, range counter and waypoint letter painted over its
// 2D panels from breakpoint tables, and the angles of the virtual cockpit's ADI and HSI.
// The instrument draws expect the active screen locked by the panel draw.

#include <cstdint>

#include "engine/graphics/colour.h"
#include "engine/maths/maths.h"

// One breakpoint: a point in panel coordinates and the value from which it stands; a
// table ends with the marker {0, 0, FLT_MAX}.
struct drask_instrument_entry
{
	std::int16_t x, y;
	float value;
};

extern colour drask_red_instrument_colour;
extern colour drask_orange_instrument_colour;
extern colour drask_white_instrument_colour;
extern colour drask_amber_range_colour;
extern colour drask_amber_sideways_colour;
extern colour drask_second_white_instrument_colour;

void set_drask_instrument_colours(void);

// The entry covering v: the first one below the first value, never the end marker; a
// value that is not finite answers null.
const drask_instrument_entry *find_instrument_table_entry(const drask_instrument_entry *table, float v);
void draw_instrument_bar(const drask_instrument_entry *table, float v, colour c);
void draw_instrument_scale(const drask_instrument_entry *table, float from, float to, float step);

// The breakpoint table of a dial element or bar column on a panel (null when the panel
// has none); column counts the gauge's columns from 0.
const drask_instrument_entry *get_drask_dial_table(int panel, int element);
const drask_instrument_entry *get_drask_bar_table(int panel, int gauge, int column);

void draw_drask_altimeter(int panel);
void draw_drask_airspeed_indicator(int panel);
void draw_drask_rotor_rpm_indicator(int panel);
void draw_drask_g_meter(int panel);
void draw_drask_torque_gauges(int panel);
void draw_drask_engine_temperature_gauges(int panel);
void draw_drask_engine_rpm_gauges(int panel);
void draw_drask_engine_gauge_marks(int panel);
void draw_drask_vertical_speed_indicator(int panel);
void draw_drask_clock(int panel);
void draw_drask_radar_altimeter(int panel);
void draw_drask_fuel_gauge(int panel);
void draw_drask_waypoint_range_counter(int panel);
void draw_drask_waypoint_letter(int panel);

// The counter's drums for a range in kilometres: digit and roll (pixels) of tenths,
// units and tens.
struct drask_range_drums
{
	int digit[3];
	float roll[3];
};
drask_range_drums get_drask_range_drums(float range);

void get_drask_hsi_angles(float *bearing_to_waypoint, float *bearing_to_previous, float *drift);
void get_drask_virtual_cockpit_hsi_angles(float *bearing_to_waypoint, float *bearing_to_previous, float *drift);
void get_drask_adi_angles(const matrix3x3 m, float *heading, float *pitch, float *roll);
// The drift shown: clamped to 30 degrees either way.
float clamp_drask_drift(float drift);
