#pragma once
// 3D environments: everything a 3D view needs besides what it shows. The projection,
// the viewpoint, fog, the weather mode and time of day, and the lighting (ambient, sun,
// moon, cloud light, shadow colour, a fixed directional light and dynamic lights).
//
// The weather-dependent settings are keyframe lists, one per weather mode and kind,
// sorted by time of day (a key added at a time already present goes after the keys of
// that time). Every frame the owner sets the weather and the time and calls
// update_3d_environment, which interpolates the keys, blends the current weather toward
// the target weather and, when the environment is the active one, activates it again so
// that the clipper, the device's fog and the lighting take the new values.
//
// Key lookup at time t: a list of one key gives that key; otherwise t is matched to
// the first key with time >= t and the key before it. At or before the first key the
// first key's values hold; after the last key the values run from the last key toward
// the first one across midnight (86400 s). Headings and pitches turn forward through
// 2 pi when that is the shorter way round.
//
// Exactly one environment is active; every 3D routine reads it and the current
// viewpoint through the globals below. Application thread only.

#include <cstdint>

#include "engine/3d/3d_lights.h"
#include "engine/graphics/colour.h"
#include "engine/maths/maths.h"

enum weather_modes
{
	WEATHERMODE_INVALID,
	WEATHERMODE_DRY,
	WEATHERMODE_LIGHT_RAIN,
	WEATHERMODE_HEAVY_RAIN,
	WEATHERMODE_SNOW,
	WEATHERMODE_LAST
};

extern const char *weather_mode_names[WEATHERMODE_LAST + 1];

enum fog_modes_3d
{
	FOGMODE_INVALID,
	FOGMODE_KEYFRAMED,
	FOGMODE_FIXED,
	FOGMODE_OFF,
	NUM_FOGMODES
};

enum light_modes_3d
{
	LIGHTMODE_FIXED,              // the fixed directional light and the ambient set directly
	LIGHTMODE_KEYFRAMED,          // ambient, sun, moon, clouds and shadows from the keys
	LIGHTMODE_FIXED_DIRECTIONAL,  // as 0: the object view, the sensor views, the virtual cockpits
	NUM_LIGHTMODES
};

enum visual_modes_3d
{
	VISUAL_MODE_INVALID,
	VISUAL_MODE_NORMAL,    // colour view with sky and weather
	VISUAL_MODE_SENSOR,    // grey levels, no sky
	NUM_VISUAL_MODES
};

// The one horizontal field of view of the game's views, radians (the vertical one
// follows from a 4:3 window).
constexpr float MAIN_3D_HORIZONTAL_FIELD_OF_VIEW = 1.0471975f;
constexpr float MAIN_3D_VERTICAL_FIELD_OF_VIEW = 0.81716317f;
// The field of view the level-of-detail distances were tuned at; a touch narrower than
// the main view's, so the main view's ratio is not exactly 1.
constexpr double LEVEL_OF_DETAIL_REFERENCE_FIELD_OF_VIEW = 1.047023018271467;

struct fog_key_3d
{
	fog_key_3d *next;
	float scale, start, end;   // the fog runs from start x scale to end x scale
	float time;
};

// Ambient keys (colour byte / 255 x intensity) and shadow keys (colour byte / 255).
struct colour_key_3d
{
	colour_key_3d *next;
	float red, green, blue;
	float time;
};
using ambient_key_3d = colour_key_3d;
using shadow_key_3d = colour_key_3d;

// Also the moon's key (whose alpha words carry nothing) and the interpolated states.
struct sun_key_3d
{
	sun_key_3d *next;
	light_colour light;        // colour byte / 255 x light intensity
	light_colour disc;         // colour byte / 255 x disc intensity
	float heading;             // radians
	float pitch;               // 0 rising at the heading, pi / 2 overhead, pi setting opposite
	float time;
	float disc_scale;
	float shadow_intensity;
	int light_flag;            // the body lights the scene
};

struct cloud_light_3d
{
	light_colour colour_a;
	light_colour colour_b;
	float heading, pitch;
};

struct cloud_light_key_3d
{
	cloud_light_key_3d *next;
	cloud_light_3d light;      // colour bytes / 255
	float time;
};

// The sky dome's state, kept and worked by the horizon.
struct horizon_image_3d;
struct horizon_3d
{
	std::uint8_t *point_colours;           // 4 bytes per dome point
	int object_index;
	int shape_index;
	float dome_height;
	horizon_image_3d *images[WEATHERMODE_LAST];
	colour fog_colour;                     // of the last blend
};

struct environment_3d
{
	float x_projection_scale;              // screen pixels per unit of x / z
	float y_projection_scale;
	float horizontal_field_of_view;        // full angles, radians
	float vertical_field_of_view;
	float screen_centre_x, screen_centre_y;
	float far_clip_distance;               // the fog end at every activation
	float near_clip_distance;
	float viewport_x1, viewport_y1, viewport_x2, viewport_y2;
	viewpoint *vp;                         // owned by the caller

	int fog_mode;
	int fog_key_count;
	fog_key_3d *fog_keys[WEATHERMODE_LAST];
	float fog_start, fog_end;
	colour fog_colour;

	int light_mode;
	int ambient_key_count, sun_key_count, moon_key_count, cloud_light_key_count, shadow_key_count;
	ambient_key_3d *ambient_keys[WEATHERMODE_LAST];
	cloud_light_key_3d *cloud_light_keys[WEATHERMODE_LAST];
	sun_key_3d *sun_keys[WEATHERMODE_LAST];
	sun_key_3d *moon_keys[WEATHERMODE_LAST];
	shadow_key_3d *shadow_keys[WEATHERMODE_LAST];

	sun_key_3d sun_state;
	sun_key_3d moon_state;
	cloud_light_3d cloud_light;
	float shadow_red, shadow_green, shadow_blue;
	light_colour ambient_light;
	light_3d sun_light;
	light_3d moon_light;
	light_3d fixed_light;
	int shadow_flag;                       // the main light casts object shadows
	float shadow_intensity;                // alpha factor of object shadows, 0..1
	light_3d *dynamic_lights;

	horizon_3d horizon;

	int visual_mode;
	int weather_mode;
	int target_weather_mode;
	float weather_transition;              // 0..1 from the weather mode to the target
	float time_of_day;                     // seconds
	float spare_value;                     // the owner's
};

// What activation publishes: the active environment, the viewpoint every transform
// reads, the level-of-detail distance factor tan(field of view) / tan(the game's field
// of view), and the object-shadow settings (off when the intensity is below 0.004).
extern environment_3d *active_3d_environment;
extern viewpoint *current_3d_viewpoint;
extern float field_of_view_ratio;
extern float object_3d_shadow_intensity;
extern int object_3d_shadow_flag;

environment_3d *create_3d_environment(void);
void destroy_3d_environment(environment_3d *environment);
void set_3d_active_environment(environment_3d *environment);
environment_3d *get_3d_active_environment(void);
void update_3d_environment(environment_3d *environment);

void set_3d_environment_viewpoint(environment_3d *environment, viewpoint *vp);
viewpoint *get_3d_environment_viewpoint(environment_3d *environment);
void set_3d_viewport(environment_3d *environment, float x1, float y1, float x2, float y2);
void get_3d_viewport(environment_3d *environment, float *x1, float *y1, float *x2, float *y2);
void set_3d_screen_centre(environment_3d *environment, float x, float y);
void get_3d_screen_centre(environment_3d *environment, float *x, float *y);
void set_3d_clip_distances(environment_3d *environment, float far_distance, float near_distance);
void get_3d_clip_distances(environment_3d *environment, float *far_distance, float *near_distance);
void set_3d_field_of_view(environment_3d *environment, float width, float height, float horizontal_angle, float vertical_angle);

void set_3d_fogmode(environment_3d *environment, int mode);
int get_3d_fogmode(environment_3d *environment);
void set_3d_fog_distances(environment_3d *environment, float start, float end);
void get_3d_fog_distances(environment_3d *environment, float *start, float *end);
void set_3d_fog_colour(environment_3d *environment, colour c);
colour get_3d_fog_colour(environment_3d *environment);
void set_3d_fog_scale(environment_3d *environment, float scale);

void set_3d_light_mode(environment_3d *environment, int mode);
int get_3d_light_mode(environment_3d *environment);
void set_3d_visual_mode(environment_3d *environment, int mode);
int get_3d_visual_mode(environment_3d *environment);
// Weather modes come from sessions, saved games and the network: anything but 1-4
// becomes 1 (dry).
void set_3d_weather_mode(environment_3d *environment, int mode);
int get_3d_weather_mode(environment_3d *environment);
void set_3d_target_weather_mode(environment_3d *environment, int mode);
int get_3d_target_weather_mode(environment_3d *environment);
void set_3d_weather_transition(environment_3d *environment, float fraction);
float get_3d_weather_transition(environment_3d *environment);
void set_3d_time_of_day(environment_3d *environment, float seconds);
float get_3d_time_of_day(environment_3d *environment);
void set_3d_environment_spare_value(environment_3d *environment, float value);
float get_3d_environment_spare_value(environment_3d *environment);
void set_3d_ambient_light(environment_3d *environment, const light_colour *colour);

// Keys; colours are the game's `colour` (red, green, blue, alpha bytes), each byte / 255.
void add_3d_fog_key(environment_3d *environment, int weather_mode, float scale, float start, float end, float time);
void add_3d_ambient_light_key(environment_3d *environment, int weather_mode, colour c, float intensity, float time);
void add_3d_sun_key(environment_3d *environment, int weather_mode, float disc_scale, float shadow_intensity, colour disc_colour,
	float disc_intensity, colour light_colour, float light_intensity, float heading, float pitch, int light_flag, float time);
void add_3d_moon_key(environment_3d *environment, int weather_mode, float disc_scale, float shadow_intensity, colour disc_colour,
	float disc_intensity, colour light_colour, float light_intensity, float heading, float pitch, int light_flag, float time);
void add_3d_cloud_light_key(environment_3d *environment, int weather_mode, colour colour_a, colour colour_b, float heading, float pitch, float time);
void add_3d_shadow_light_key(environment_3d *environment, int weather_mode, colour c, float time);
void free_3d_fog_keys(environment_3d *environment);
void free_3d_ambient_light_keys(environment_3d *environment);
void free_3d_sun_keys(environment_3d *environment);
void free_3d_moon_keys(environment_3d *environment);
void free_3d_cloud_light_keys(environment_3d *environment);
void free_3d_shadow_light_keys(environment_3d *environment);

// An offset in world axes turned into the current viewpoint's axes (x right, y up, z
// ahead), and a world point seen from the eye.
inline vec3d get_3d_view_direction(const vec3d &d)
{
	const matrix3x3 &m = current_3d_viewpoint->attitude;
	return {d.x * m[0][0] + d.y * m[0][1] + d.z * m[0][2], d.x * m[1][0] + d.y * m[1][1] + d.z * m[1][2],
		d.x * m[2][0] + d.y * m[2][1] + d.z * m[2][2]};
}

inline vec3d get_3d_view_point(const vec3d &p)
{
	const vec3d &eye = current_3d_viewpoint->position;
	return get_3d_view_direction({p.x - eye.x, p.y - eye.y, p.z - eye.z});
}

// Outcode of a view-space point against four planes made from the active environment's
// field-of-view angles (bits as the clipper's left, top, right, bottom).
int get_3d_view_outcode(float x, float y, float z);

// The horizon blends its images and the fog colour in every update and frees its images
// with the environment; it hands the two functions over when it starts.
using horizon_3d_function = void (*)(environment_3d *environment);
void set_3d_horizon_functions(horizon_3d_function update, horizon_3d_function free_images);
horizon_3d_function get_3d_horizon_update_function(void);

// The game's key data for the main environment: ambient, sun, moon, cloud light, fog and
// shadow keys for the four weather modes at its eight times of day.
void add_main_3d_environment_keys(environment_3d *environment);
