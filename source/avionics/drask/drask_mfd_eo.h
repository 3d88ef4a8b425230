#pragma once
// The Drask's EO page on the CRT while the FLIR or the LLLTV is in use: the sensor's
// picture (the scene drawn again from the sensor head, tinted and noisy by weather and
// time of day) and the symbology over it.

#include "source/avionics/drask/drask_eo.h"

enum
{
	NUM_DRASK_EO_WEATHER_MODES = 5,
	NUM_DRASK_EO_DAY_SEGMENTS = 4,
};

// The channel's current field of view (its field-of-view record's index) and the system,
// FLIR or LLLTV.
void draw_drask_eo_picture(int field_of_view, int system);
void draw_drask_eo_overlay(int field_of_view, int system);

// The sensor look for the channel by weather mode (0..4) and day segment (0..3).
void get_drask_eo_sensor_look(int system, int weather_mode, int day_segment, int *tint_level, int *noise_level);
// The share of the wide view angle the field of view shows.
float get_drask_eo_field_of_view_factor(int field_of_view);
