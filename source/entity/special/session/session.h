#pragma once
// The session entity: the root of a game world. It heads the world's task lists, group
// registries, forces and its own sounds, and keeps the calendar, the time of day, the
// weather (one mode for the whole map, or a moving rain cell whose radius breathes) and
// the wind (a moving cell with a speed band and a gust cycle). Server and clients both
// advance the clock, weather and wind each update; the server re-sends the moving state
// every 60 seconds. Weather modes are the renderer's (WEATHERMODE_DRY ...).
// Application thread only.

#include "engine/3d/3d_environment.h"
#include "engine/maths/maths.h"
#include "source/entity/special/session/session_calendar.h"

struct entity;

void overload_session_functions(void);
void overload_session_message_responses(void);

void set_session_entity(entity *session);

// Without the local model the session's own mode, target and status; with it, the
// place of the position in the rain cell: dry outside, light rain towards two thirds of
// the radius, heavy rain in the inner third.
void get_session_weather_at_position(const vec3d *position, int *mode, int *target_mode, float *fraction);
int get_weather_mode_at_position(const vec3d *position);
void set_session_weather_mode(entity *session, int mode);
void randomise_session_weather(entity *session);

// The wind factor (0 to 1) at the position, and the horizontal wind there.
float get_session_wind_velocity(const vec3d *position, vec3d *velocity);
// The gust profile read at a gusting value of 0 to 1.
float get_wind_gust_factor(float gusting_value);

void create_session_ambient_sound_effects(entity *session);

// 0 from a join's transfer of the session until the server's first session update
// arrives: until then a client knows no time left to count down.
int get_session_countdown_seen(void);
