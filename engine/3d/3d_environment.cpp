// 3D environments: projection, fog, weather and time-of-day lighting, activation.

#include "engine/3d/3d_environment.h"
#include "engine/system/hook_registry.h"

#include <cmath>

#include "engine/3d/3d_clip.h"
#include "engine/3d/3d_frame.h"
#include "engine/3d/3d_sun.h"
#include "engine/d3d/d3d.h"
#include "engine/d3d/d3d_vertex.h"
#include "engine/system/fatal.h"
#include "engine/system/memory.h"

// Keeps keyframe lists sorted by time for each weather mode, turns them into one set of fog and
// light values for the current moment, and publishes the result through globals and device calls.
// The add functions convert byte colours to floats and insert a key; the update looks up both
// weathers, blends them, runs the horizon hook and then works out the fog. The plain setters only
// store into the environment, so their values reach the clipper, the device and the globals at the
// next activation, which the update repeats for the active environment. The name table here is
// indexed by weather mode value.
const char *weather_mode_names[WEATHERMODE_LAST + 1] =
{
	"WEATHERMODE_INVALID",
	"WEATHERMODE_DRY",
	"WEATHERMODE_LIGHT_RAIN",
	"WEATHERMODE_HEAVY_RAIN",
	"WEATHERMODE_SNOW",
	"WEATHERMODE_LAST",
};

environment_3d *active_3d_environment;
viewpoint *current_3d_viewpoint;
// Stays 1 until the first activation computes it.
float field_of_view_ratio = 1.0f;
float object_3d_shadow_intensity;
int object_3d_shadow_flag;

namespace
{
constexpr float ONE_DAY = 86400.0f;
constexpr float FULL_TURN = 6.28318530718f;
constexpr float BYTE_SCALE = 0.00392156862745098f;

// Both hooks are shared by all environments and may be null; the callers test them before use.
horizon_3d_function horizon_update_function;
REGISTER_HOOK_TABLE(horizon_update_function, "horizon: update");
horizon_3d_function horizon_free_function;
REGISTER_HOOK_TABLE(horizon_free_function, "horizon: free");

float colour_byte(int byte)
{
	return (float)byte * BYTE_SCALE;
}

// Nothing is clamped, so an intensity above 1 can give components above 1: byte 255 at intensity
// 1.5 gives 1.5. The intensity scales alpha too.
light_colour get_light_colour(colour c, float intensity, bool with_alpha)
{
	light_colour l;
	l.red = colour_byte(c.red) * intensity;
	l.green = colour_byte(c.green) * intensity;
	l.blue = colour_byte(c.blue) * intensity;
	l.alpha = with_alpha ? colour_byte(c.alpha) * intensity : 0.0f;
	return l;
}

// Must run before a mode is used as an index: the head arrays have WEATHERMODE_LAST entries, and
// entry 0 belongs to WEATHERMODE_INVALID.
void check_key_weather_mode(int weather_mode)
{
	if (weather_mode <= WEATHERMODE_INVALID || weather_mode >= WEATHERMODE_LAST)
		report_fatal_error("Invalid weather mode %d for a 3d environment key", weather_mode);
}

// Sorted by time; a key goes after the keys of equal time.
template <typename key>
void insert_key(key **head, key *k)
{
	// Walking the address of the link rather than the key lets an empty list, a new first key and
	// a new last key all take the same path.
	key **link = head;
	while (*link && (*link)->time <= k->time)
		link = &(*link)->next;
	k->next = *link;
	*link = k;
}

template <typename key>
key *new_key(void)
{
	// The memory is raw until the assignment clears it, which also leaves next null.
	key *k = (key *)allocate_memory(sizeof(key));
	*k = {};
	return k;
}

// The count covers the lists of all modes together, so every insertion has to raise it: at zero
// the lists are taken as empty and left alone.
template <typename key>
void free_keys(key *heads[WEATHERMODE_LAST], int *count)
{
	if (*count == 0)
		return;
	for (int mode = 0; mode < WEATHERMODE_LAST; mode++)
	{
		for (key *k = heads[mode]; k;)
		{
			// Read the link before the key that holds it is freed.
			key *next = k->next;
			free_memory(k);
			k = next;
		}
		// Cleared heads make a later look-up report missing keys instead of following freed ones,
		// and let new keys be added afresh.
		heads[mode] = nullptr;
	}
	*count = 0;
}

// The pair of keys around time t and the fraction between them.
template <typename key>
void find_keys(key *head, float t, const key **previous, const key **next, float *fraction)
{
	*fraction = 0.0f;
	// The head must not be null; blend_weather checks that first. A lone key is returned as both
	// ends with fraction 0.
	if (!head->next)
	{
		*previous = *next = head;
		return;
	}
	const key *before = nullptr;
	const key *k = head;
	// The strict comparison makes before->time < t <= k->time, so the division between two keys
	// never has a zero divisor, even with keys of equal time. Two keys at the same time give a
	// step: the first one added holds up to and including that time, the second takes over just
	// after it.
	while (k && k->time < t)
	{
		before = k;
		k = k->next;
	}
	// With keys at 21600 and 64800 and t = 75600, the span across midnight is 21600 + 86400 -
	// 64800 = 43200 and the fraction is 10800 / 43200 = 0.25.
	if (!k)
	{
		// After the last key: toward the first key across midnight.
		*previous = before;
		*next = head;
		*fraction = (t - before->time) / (head->time + ONE_DAY - before->time);
	}
	else if (!before)
		*previous = *next = head;
	else
	{
		*previous = before;
		*next = k;
		*fraction = (t - before->time) / (k->time - before->time);
	}
}

float interpolate(float a, float b, float f)
{
	return a + f * (b - a);
}

// Headings and pitches turn forward through a whole turn when that is shorter: the keys
// of a day run forward.
float interpolate_angle(float a, float b, float f)
{
	float d = b - a;
	// The forward way is shorter only when b lies more than half a turn below a. From 6.0 to 0.5,
	// d is -5.5 and w about 0.78, so the angle goes on through the full turn; halfway it is 6.39,
	// wrapped to about 0.11. From 0.5 to 6.0 it still sweeps forward by 5.5 and is never taken
	// backward by 0.78.
	float w = b + FULL_TURN - a;
	if (std::fabs(w) >= std::fabs(d))
		return a + f * d;
	float r = a + f * w;
	if (r < 0.0f)
		r += FULL_TURN;
	if (r > FULL_TURN)
		r -= FULL_TURN;
	return r;
}

light_colour interpolate_colour(const light_colour &a, const light_colour &b, float f)
{
	return {interpolate(a.red, b.red, f), interpolate(a.green, b.green, f), interpolate(a.blue, b.blue, f), interpolate(a.alpha, b.alpha, f)};
}

// One overload for each key type, picked by the templates below. Copying a first means that fields
// not blended, such as next and time, come from the earlier key or, in the weather blend, from the
// current weather.
fog_key_3d interpolate_key(const fog_key_3d &a, const fog_key_3d &b, float f)
{
	fog_key_3d r = a;
	r.scale = interpolate(a.scale, b.scale, f);
	r.start = interpolate(a.start, b.start, f);
	r.end = interpolate(a.end, b.end, f);
	return r;
}

colour_key_3d interpolate_key(const colour_key_3d &a, const colour_key_3d &b, float f)
{
	colour_key_3d r = a;
	r.red = interpolate(a.red, b.red, f);
	r.green = interpolate(a.green, b.green, f);
	r.blue = interpolate(a.blue, b.blue, f);
	return r;
}

sun_key_3d interpolate_key(const sun_key_3d &a, const sun_key_3d &b, float f)
{
	// light_flag is not interpolated: it comes with this copy, so it switches when a key is passed
	// rather than halfway between two keys.
	sun_key_3d r = a;
	r.light = interpolate_colour(a.light, b.light, f);
	r.disc = interpolate_colour(a.disc, b.disc, f);
	r.heading = interpolate_angle(a.heading, b.heading, f);
	r.pitch = interpolate_angle(a.pitch, b.pitch, f);
	r.disc_scale = interpolate(a.disc_scale, b.disc_scale, f);
	r.shadow_intensity = interpolate(a.shadow_intensity, b.shadow_intensity, f);
	return r;
}

cloud_light_key_3d interpolate_key(const cloud_light_key_3d &a, const cloud_light_key_3d &b, float f)
{
	cloud_light_key_3d r = a;
	r.light.colour_a = interpolate_colour(a.light.colour_a, b.light.colour_a, f);
	r.light.colour_b = interpolate_colour(a.light.colour_b, b.light.colour_b, f);
	r.light.heading = interpolate_angle(a.light.heading, b.light.heading, f);
	r.light.pitch = interpolate_angle(a.light.pitch, b.light.pitch, f);
	return r;
}

template <typename key>
key look_up_keys(key *head, float t)
{
	const key *previous, *next;
	float f;
	find_keys(head, t, &previous, &next, &f);
	key r = interpolate_key(*previous, *next, f);
	// The result is a copy that may be stored in the environment for long, so it must not keep a
	// link into a list that can be freed.
	r.next = nullptr;
	return r;
}

// The keys of the weather mode blended toward the target weather's by the transition.
template <typename key>
key blend_weather(const environment_3d *environment, key *const heads[WEATHERMODE_LAST], const char *message)
{
	// At exactly 0 or 1 only one weather counts, and the other mode is replaced by it, so a
	// weather that contributes nothing needs no keys. Any other fraction needs keys for both
	// modes, or the error is fatal. The message must take one %d for the mode.
	int m1 = environment->weather_mode, m2 = environment->target_weather_mode;
	float x = environment->weather_transition;
	if (x == 0.0f)
		m2 = m1;
	if (x == 1.0f)
		m1 = m2;
	if (m1 <= WEATHERMODE_INVALID || m1 >= WEATHERMODE_LAST || !heads[m1])
		report_fatal_error(message, m1);
	if (m2 <= WEATHERMODE_INVALID || m2 >= WEATHERMODE_LAST || !heads[m2])
		report_fatal_error(message, m2);
	float t = environment->time_of_day;
	// Time is resolved first within each weather, then the two results are blended, so the two
	// lists may have different key times and counts.
	key a = look_up_keys(heads[m1], t);
	key b = look_up_keys(heads[m2], t);
	return interpolate_key(a, b, x);
}

void set_directional_light(light_3d *light, const sun_key_3d &state)
{
	matrix3x3 m;
	get_3d_transformation_matrix(m, state.heading, state.pitch, 0.0f);
	// For a directional light the position field carries a direction: the third row of the
	// rotation, which is the axis pointing ahead in get_3d_view_direction.
	light->position = {m[2][0], m[2][1], m[2][2]};
	light->colour = state.light;
	light->type = LIGHT_3D_TYPE_DIRECTIONAL;
}

// Shared by both bodies, which differ only in their lists and in whether alpha is kept. The
// parameter light_colour hides the type of the same name inside this function.
void add_sun_or_moon_key(sun_key_3d **heads, int *count, bool with_alpha, int weather_mode, float disc_scale,
	float shadow_intensity, colour disc_colour, float disc_intensity, colour light_colour, float light_intensity, float heading, float pitch,
	int light_flag, float time)
{
	check_key_weather_mode(weather_mode);
	sun_key_3d *k = new_key<sun_key_3d>();
	k->light = get_light_colour(light_colour, light_intensity, with_alpha);
	k->disc = get_light_colour(disc_colour, disc_intensity, with_alpha);
	k->heading = heading;
	k->pitch = pitch;
	k->time = time;
	k->disc_scale = disc_scale;
	k->shadow_intensity = shadow_intensity;
	k->light_flag = light_flag;
	insert_key(&heads[weather_mode], k);
	(*count)++;
}

void add_colour_key(colour_key_3d **heads, int *count, int weather_mode, colour c, float intensity, float time)
{
	check_key_weather_mode(weather_mode);
	colour_key_3d *k = new_key<colour_key_3d>();
	// Alpha is dropped, since a colour key has no field for it.
	light_colour l = get_light_colour(c, intensity, false);
	k->red = l.red;
	k->green = l.green;
	k->blue = l.blue;
	k->time = time;
	insert_key(&heads[weather_mode], k);
	(*count)++;
}

int checked_weather_mode(int mode)
{
	// Setters fall back to dry where the key functions raise a fatal error: 0, 5 and -1 all become
	// 1.
	return mode > WEATHERMODE_INVALID && mode < WEATHERMODE_LAST ? mode : WEATHERMODE_DRY;
}
}

// ---- life ----

environment_3d *create_3d_environment(void)
{
	// Zeroed memory leaves all lists empty, the light mode fixed, and the fog and weather modes at
	// their invalid value 0. The owner must set the fog mode, the weather and the field of view
	// before they are used.
	environment_3d *environment = (environment_3d *)allocate_memory(sizeof(environment_3d));
	*environment = {};
	return environment;
}

void destroy_3d_environment(environment_3d *environment)
{
	if (!environment)
		return;
	// Clear the globals first so that no 3D routine reads this environment or its viewpoint
	// through them afterwards. The viewpoint itself belongs to the caller and is not freed.
	if (active_3d_environment == environment)
	{
		active_3d_environment = nullptr;
		current_3d_viewpoint = nullptr;
	}
	free_3d_fog_keys(environment);
	free_3d_ambient_light_keys(environment);
	free_3d_sun_keys(environment);
	free_3d_moon_keys(environment);
	free_3d_cloud_light_keys(environment);
	free_3d_shadow_light_keys(environment);
	// The hook receives the environment, so it has to run before the memory is released.
	if (horizon_free_function)
		horizon_free_function(environment);
	free_memory(environment);
}

horizon_3d_function get_3d_horizon_update_function(void)
{
	return horizon_update_function;
}

void set_3d_horizon_functions(horizon_3d_function update, horizon_3d_function free_images)
{
	horizon_update_function = update;
	horizon_free_function = free_images;
}

void set_3d_active_environment(environment_3d *environment)
{
	// Null only clears the pointer; the other published values stay as they are.
	active_3d_environment = environment;
	if (!environment)
		return;

	// Every mode except FOGMODE_OFF turns the fog on.
	set_d3d_fog_parameters(environment->fog_mode == FOGMODE_OFF ? 0 : 1, get_colour_value(environment->fog_colour), environment->fog_start,
		environment->fog_end);
	// Done even when fog is off, and before the clip planes are set, because they take this value.
	// The fog end therefore decides how far the view reaches.
	environment->far_clip_distance = environment->fog_end;

	set_3d_clip_planes(environment->far_clip_distance, environment->near_clip_distance, environment->viewport_x1, environment->viewport_y1,
		environment->viewport_x2, environment->viewport_y2);
	// Uses the tangent of the full angle, not of half of it. The main view's 1.0471975 gives about
	// 1.7321 / 1.7314 = 1.0004.
	field_of_view_ratio = (float)(std::tan((double)environment->horizontal_field_of_view) / std::tan(LEVEL_OF_DETAIL_REFERENCE_FIELD_OF_VIEW));

	// The list is rebuilt at every activation, so it must be emptied before this environment's
	// ambient and lights go in.
	clear_light_list();
	set_lighting_ambient(environment->ambient_light.red, environment->ambient_light.green, environment->ambient_light.blue);
	set_3d_frame_lights(environment);
	object_3d_shadow_intensity = environment->shadow_intensity;
	// Only the published flag is forced to 0 for a faint shadow; the environment keeps its own.
	object_3d_shadow_flag = environment->shadow_intensity < 0.004f ? 0 : environment->shadow_flag;

	current_3d_viewpoint = environment->vp;

	// Shadow colours are kept as 0..1 and scaled to 0..255 here; the alpha is fixed.
	set_d3d_polygon_colour(environment->shadow_red * 255.0f, environment->shadow_green * 255.0f, environment->shadow_blue * 255.0f, 128.0f);
}

environment_3d *get_3d_active_environment(void)
{
	return active_3d_environment;
}

void update_3d_environment(environment_3d *environment)
{
	// Needs ambient, sun, moon, cloud and shadow keys for each weather that takes part. In the
	// other light modes these values stay as they were set.
	if (environment->light_mode == LIGHTMODE_KEYFRAMED)
	{
		ambient_key_3d ambient = blend_weather(environment, environment->ambient_keys,
			"Unable to calculate the ambient light - no settings have been specified for weather mode %d");
		environment->ambient_light.red = ambient.red;
		environment->ambient_light.green = ambient.green;
		environment->ambient_light.blue = ambient.blue;

		environment->sun_state = blend_weather(environment, environment->sun_keys,
			"Unable to calculate the sun light - no settings have been specified for mode %d");
		const sun_key_3d &sun = environment->sun_state;
		set_3d_sun_position(sun.heading, sun.pitch);
		set_3d_sun_colour(&sun.disc);
		set_3d_sun_scale(sun.disc_scale);
		// When neither body is lit, shadow_flag and shadow_intensity keep their last values.
		if (sun.light_flag)
		{
			set_directional_light(&environment->sun_light, sun);
			environment->shadow_flag = 1;
			environment->shadow_intensity = sun.shadow_intensity;
			set_3d_sun_glare(sun.disc.alpha);
		}

		environment->moon_state = blend_weather(environment, environment->moon_keys,
			"Unable to calculate the moon light - no settings have been specified for mode %d");
		const sun_key_3d &moon = environment->moon_state;
		set_3d_moon_position(moon.heading, moon.pitch);
		set_3d_moon_colour(&moon.disc);
		if (moon.light_flag)
		{
			// The moon comes after the sun and wins when both are lit; it casts no shadows.
			set_directional_light(&environment->moon_light, moon);
			environment->shadow_flag = 0;
			environment->shadow_intensity = moon.shadow_intensity;
		}

		environment->cloud_light = blend_weather(environment, environment->cloud_light_keys,
			"Unable to calculate the cloud light - no settings have been specified for weather mode %d").light;

		shadow_key_3d shadow = blend_weather(environment, environment->shadow_keys,
			"Unable to calculate the shadow light - no settings have been specified for weather mode %d");
		environment->shadow_red = shadow.red;
		environment->shadow_green = shadow.green;
		environment->shadow_blue = shadow.blue;
	}

	// Runs in every light mode, and has to come before the fog step, which reads the fog colour
	// the horizon blended.
	if (horizon_update_function)
		horizon_update_function(environment);

	if (environment->fog_mode == FOGMODE_KEYFRAMED)
	{
		environment->fog_colour = environment->horizon.fog_colour;
		fog_key_3d fog = blend_weather(environment, environment->fog_keys,
			"Unable to calculate the fog levels - no settings have been specified for weather mode %d");
		// Scale and distances are interpolated separately and multiplied afterwards. Halfway
		// between scale 1, end 1000 and scale 2, end 2000 the fog ends at 1.5 x 1500 = 2250.
		environment->fog_start = fog.start * fog.scale;
		environment->fog_end = fog.end * fog.scale;
	}

	// Has to be last, so that the activation publishes the finished values. An environment that is
	// not active is only updated in place.
	if (environment == active_3d_environment)
		set_3d_active_environment(environment);
}

// ---- view ----

void set_3d_environment_viewpoint(environment_3d *environment, viewpoint *vp)
{
	// Only the pointer is kept, so the viewpoint must outlive its use here. current_3d_viewpoint
	// follows at the next activation.
	environment->vp = vp;
}

viewpoint *get_3d_environment_viewpoint(environment_3d *environment)
{
	return environment->vp;
}

void set_3d_viewport(environment_3d *environment, float x1, float y1, float x2, float y2)
{
	// Only stored; the clip planes are made from these bounds at the next activation.
	environment->viewport_x1 = x1;
	environment->viewport_y1 = y1;
	environment->viewport_x2 = x2;
	environment->viewport_y2 = y2;
}

void get_3d_viewport(environment_3d *environment, float *x1, float *y1, float *x2, float *y2)
{
	*x1 = environment->viewport_x1;
	*y1 = environment->viewport_y1;
	*x2 = environment->viewport_x2;
	*y2 = environment->viewport_y2;
}

void set_3d_screen_centre(environment_3d *environment, float x, float y)
{
	// Independent of the viewport: moving one does not move the other.
	environment->screen_centre_x = x;
	environment->screen_centre_y = y;
}

void get_3d_screen_centre(environment_3d *environment, float *x, float *y)
{
	*x = environment->screen_centre_x;
	*y = environment->screen_centre_y;
}

void set_3d_clip_distances(environment_3d *environment, float far_distance, float near_distance)
{
	// The far distance lasts only until the next activation, which replaces it with the fog end.
	// To change the view range for good, change the fog distances.
	environment->far_clip_distance = far_distance;
	environment->near_clip_distance = near_distance;
}

void get_3d_clip_distances(environment_3d *environment, float *far_distance, float *near_distance)
{
	*far_distance = environment->far_clip_distance;
	*near_distance = environment->near_clip_distance;
}

void set_3d_field_of_view(environment_3d *environment, float width, float height, float horizontal_angle, float vertical_angle)
{
	environment->horizontal_field_of_view = horizontal_angle;
	environment->vertical_field_of_view = vertical_angle;
	// Half the width divided by the tangent of half the angle. A width of 640 at 60 degrees gives
	// 640 / (2 x 0.577) = about 554, so a point at x / z = 0.577 lands 320 pixels from the centre,
	// at the edge. The angles must lie above 0 and below pi.
	environment->x_projection_scale = width / (2.0f * std::tan(0.5f * horizontal_angle));
	environment->y_projection_scale = height / (2.0f * std::tan(0.5f * vertical_angle));
}

// ---- fog ----

void set_3d_fogmode(environment_3d *environment, int mode)
{
	// Call this before set_3d_fog_distances, which reports a fatal error while the mode still has
	// its initial invalid value.
	if (mode <= FOGMODE_INVALID || mode >= NUM_FOGMODES)
		report_fatal_error("Unknown fogmode in set_3d_fogmode");
	environment->fog_mode = mode;
}

int get_3d_fogmode(environment_3d *environment)
{
	return environment->fog_mode;
}

void set_3d_fog_distances(environment_3d *environment, float start, float end)
{
	// In keyframed mode the next update overwrites both distances. The end also becomes the far
	// clip distance at activation.
	environment->fog_start = start;
	environment->fog_end = end;
	if (environment->fog_mode <= FOGMODE_INVALID || environment->fog_mode >= NUM_FOGMODES)
		report_fatal_error("Unknown fogmode");
}

void get_3d_fog_distances(environment_3d *environment, float *start, float *end)
{
	*start = environment->fog_start;
	*end = environment->fog_end;
}

void set_3d_fog_colour(environment_3d *environment, colour c)
{
	// Replaced by the horizon's colour at each update in keyframed mode.
	environment->fog_colour = c;
}

colour get_3d_fog_colour(environment_3d *environment)
{
	return environment->fog_colour;
}

void set_3d_fog_scale(environment_3d *environment, float scale)
{
	// Overwrites the scale of the keys already present, in every weather, rather than multiplying
	// it. Keys added later keep their own scale, and the change shows after the next keyframed
	// update.
	for (int mode = 0; mode < WEATHERMODE_LAST; mode++)
		for (fog_key_3d *k = environment->fog_keys[mode]; k; k = k->next)
			k->scale = scale;
}

// ---- modes ----

void set_3d_light_mode(environment_3d *environment, int mode)
{
	// Mode 0 is valid here, unlike in the fog and weather modes.
	if (mode < LIGHTMODE_FIXED || mode >= NUM_LIGHTMODES)
		report_fatal_error("Trying to set an unknown light mode for 3d environment");
	environment->light_mode = mode;
}

int get_3d_light_mode(environment_3d *environment)
{
	return environment->light_mode;
}

void set_3d_visual_mode(environment_3d *environment, int mode)
{
	environment->visual_mode = mode;
}

int get_3d_visual_mode(environment_3d *environment)
{
	return environment->visual_mode;
}

void set_3d_weather_mode(environment_3d *environment, int mode)
{
	environment->weather_mode = checked_weather_mode(mode);
}

int get_3d_weather_mode(environment_3d *environment)
{
	return environment->weather_mode;
}

void set_3d_target_weather_mode(environment_3d *environment, int mode)
{
	// Has no effect while the transition is exactly 0.
	environment->target_weather_mode = checked_weather_mode(mode);
}

int get_3d_target_weather_mode(environment_3d *environment)
{
	return environment->target_weather_mode;
}

void set_3d_weather_transition(environment_3d *environment, float fraction)
{
	// Not clamped: a value outside 0..1 would extrapolate past one of the two weathers.
	environment->weather_transition = fraction;
}

float get_3d_weather_transition(environment_3d *environment)
{
	return environment->weather_transition;
}

void set_3d_time_of_day(environment_3d *environment, float seconds)
{
	// Not wrapped here, so the caller keeps it within one day, 0 to 86400; the key look-up counts
	// on that.
	environment->time_of_day = seconds;
}

float get_3d_time_of_day(environment_3d *environment)
{
	return environment->time_of_day;
}

void set_3d_environment_spare_value(environment_3d *environment, float value)
{
	// Only stored and handed back; the update and the activation do not read it.
	environment->spare_value = value;
}

float get_3d_environment_spare_value(environment_3d *environment)
{
	return environment->spare_value;
}

void set_3d_ambient_light(environment_3d *environment, const light_colour *colour)
{
	// Copies all four components. A keyframed update later replaces red, green and blue but leaves
	// alpha alone.
	environment->ambient_light = *colour;
}

// ---- keys ----

void add_3d_fog_key(environment_3d *environment, int weather_mode, float scale, float start, float end, float time)
{
	// Checked before the allocation and before the mode indexes the list heads.
	check_key_weather_mode(weather_mode);
	fog_key_3d *k = new_key<fog_key_3d>();
	k->scale = scale;
	k->start = start;
	k->end = end;
	k->time = time;
	insert_key(&environment->fog_keys[weather_mode], k);
	environment->fog_key_count++;
}

void add_3d_ambient_light_key(environment_3d *environment, int weather_mode, colour c, float intensity, float time)
{
	add_colour_key(environment->ambient_keys, &environment->ambient_key_count, weather_mode, c, intensity, time);
}

void add_3d_sun_key(environment_3d *environment, int weather_mode, float disc_scale, float shadow_intensity, colour disc_colour,
	float disc_intensity, colour light_colour, float light_intensity, float heading, float pitch, int light_flag, float time)
{
	// The sun keeps its alpha, because the update passes the disc's alpha on as the glare.
	add_sun_or_moon_key(environment->sun_keys, &environment->sun_key_count, true, weather_mode, disc_scale, shadow_intensity,
		disc_colour, disc_intensity, light_colour, light_intensity, heading, pitch, light_flag, time);
}

void add_3d_moon_key(environment_3d *environment, int weather_mode, float disc_scale, float shadow_intensity, colour disc_colour,
	float disc_intensity, colour light_colour, float light_intensity, float heading, float pitch, int light_flag, float time)
{
	// The moon's alphas are stored as 0, as no glare is taken from them.
	add_sun_or_moon_key(environment->moon_keys, &environment->moon_key_count, false, weather_mode, disc_scale, shadow_intensity,
		disc_colour, disc_intensity, light_colour, light_intensity, heading, pitch, light_flag, time);
}

void add_3d_cloud_light_key(environment_3d *environment, int weather_mode, colour colour_a, colour colour_b, float heading, float pitch, float time)
{
	check_key_weather_mode(weather_mode);
	cloud_light_key_3d *k = new_key<cloud_light_key_3d>();
	// The bytes are only divided by 255, since these keys have no intensity. Both colours share
	// one heading and pitch.
	k->light.colour_a = get_light_colour(colour_a, 1.0f, true);
	k->light.colour_b = get_light_colour(colour_b, 1.0f, true);
	k->light.heading = heading;
	k->light.pitch = pitch;
	k->time = time;
	insert_key(&environment->cloud_light_keys[weather_mode], k);
	environment->cloud_light_key_count++;
}

void add_3d_shadow_light_key(environment_3d *environment, int weather_mode, colour c, float time)
{
	// Shares the ambient key code; intensity 1 leaves the colour at byte / 255.
	add_colour_key(environment->shadow_keys, &environment->shadow_key_count, weather_mode, c, 1.0f, time);
}

void free_3d_fog_keys(environment_3d *environment)
{
	// A repeated call does nothing, so destruction may follow an explicit free. A keyframed update
	// after it needs new keys first; the same goes for the functions below.
	free_keys(environment->fog_keys, &environment->fog_key_count);
}

void free_3d_ambient_light_keys(environment_3d *environment)
{
	free_keys(environment->ambient_keys, &environment->ambient_key_count);
}

void free_3d_sun_keys(environment_3d *environment)
{
	free_keys(environment->sun_keys, &environment->sun_key_count);
}

void free_3d_moon_keys(environment_3d *environment)
{
	free_keys(environment->moon_keys, &environment->moon_key_count);
}

void free_3d_cloud_light_keys(environment_3d *environment)
{
	free_keys(environment->cloud_light_keys, &environment->cloud_light_key_count);
}

void free_3d_shadow_light_keys(environment_3d *environment)
{
	free_keys(environment->shadow_keys, &environment->shadow_key_count);
}

// ---- outcodes ----

int get_3d_view_outcode(float x, float y, float z)
{
	// An environment must be active, with its field of view set.
	const environment_3d *environment = active_3d_environment;
	float h = environment->horizontal_field_of_view, v = environment->vertical_field_of_view;
	float ch = std::cos(h), sh = std::sin(h), cv = std::cos(v), sv = std::sin(v);
	int outcode = 0;
	// Cosine and sine form a unit normal, so each sum is a distance from a plane through the eye,
	// and a point may lie up to 10.1 units outside without being marked. At 60 degrees, x = -50, z
	// = 20 gives -25 + 17.3 = -7.7 and no bit; x = -100 gives -32.7 and sets CLIP_LEFT. The full
	// angle is used, so this plane lies 60 degrees off the axis.
	if (x * ch + z * sh < -10.1f)
		outcode |= CLIP_LEFT;
	if (-x * ch + z * sh < -10.1f)
		outcode |= CLIP_RIGHT;
	if (y * cv + z * sv < -10.1f)
		outcode |= CLIP_TOP;
	if (-y * cv + z * sv < -10.1f)
		outcode |= CLIP_BOTTOM;
	// Zero means inside all four planes; near and far distances are not tested. A point behind the
	// eye can carry opposite bits together: x = 0, z = -20 gives -17.3 for both left and right at
	// 60 degrees.
	return outcode;
}
