// The game's day and weather: the light, fog and shadow keys of the main environment.
// Eight keys a day (fog without midnight): dawn at 06:00, morning, noon, afternoon, dusk
// at 19:30, late evening, midnight and the small hours at 04:30.

#include "engine/3d/3d_environment.h"

namespace
{
enum { KEYS = 8 };

const float key_times[KEYS] = {21600.0f, 32400.0f, 43200.0f, 61200.0f, 70200.0f, 79200.0f, 0.0f, 16200.0f};
enum { DAWN, MORNING, NOON, AFTERNOON, DUSK, EVENING, MIDNIGHT, SMALL_HOURS };

// Position on the sun's arc: rising at dawn, overhead at noon, setting at dusk.
const float sun_arc[KEYS] = {0.0f, 0.785398f, 1.5708f, 2.35619f, 3.14159f, 3.92699f, 4.71239f, 5.49779f};
// The moon runs half a turn ahead.
const float moon_arc[KEYS] = {3.14159f, 3.92699f, 4.71239f, 5.49779f, 0.0f, 0.785398f, 1.5708f, 2.35619f};

struct weather_values
{
	float ambient_intensity;
	float sun_light_intensity;
	float sun_disc_intensity;
	float sun_disc_intensity_low;   // at dawn and dusk
	float shadow_intensity;
	float sun_heading;
	float moon_disc_intensity;
	float moon_light_intensity;
	float fog_ends[3];              // dawn and dusk, day, night
};

const weather_values weathers[WEATHERMODE_LAST] =
{
	{},
	{0.75f, 1.5f, 1.0f, 1.0f, 1.0f, 1.22173f, 1.0f, 1.0f, {8000.0f, 10000.0f, 6000.0f}},
	{0.675f, 1.35f, 0.7f, 0.7f, 0.6f, 1.5708f, 0.7f, 0.9f, {7000.0f, 9000.0f, 5000.0f}},
	{0.525f, 1.05f, 0.2f, 0.05f, 0.2f, 1.5708f, 0.0f, 0.7f, {4000.0f, 5000.0f, 3000.0f}},
	{0.6f, 1.2f, 0.1f, 0.1f, 0.3f, 1.5708f, 0.5f, 0.8f, {4000.0f, 6000.0f, 3000.0f}},
};

colour rgb(int red, int green, int blue, int alpha = 0)
{
	return make_colour(red, green, blue, alpha);
}

const colour black = rgb(0, 0, 0);
const colour night_sky = rgb(19, 34, 50);

colour ambient_colour(bool dry, int key)
{
	switch (key)
	{
		case DAWN: return dry ? rgb(50, 50, 63) : rgb(51, 51, 61);
		case MORNING: return rgb(90, 97, 118);
		case NOON: return rgb(127, 127, 127);
		case AFTERNOON: return rgb(85, 100, 110);
		case DUSK: return dry ? rgb(100, 40, 20) : rgb(53, 53, 53);
		default: return night_sky;
	}
}

colour sun_light_colour(bool dry, int key)
{
	switch (key)
	{
		case DAWN: return dry ? rgb(64, 58, 33) : rgb(56, 56, 56);
		case MORNING: return rgb(128, 116, 66);
		case NOON: return rgb(128, 128, 128);
		case AFTERNOON: return rgb(125, 113, 98);
		case DUSK: return dry ? rgb(122, 23, 15) : rgb(51, 51, 51);
		case EVENING: return rgb(55, 12, 1);
		default: return black;
	}
}

colour sun_disc_colour(bool dry, int key)
{
	switch (key)
	{
		case DAWN: return rgb(255, 232, 112, 0);
		case MORNING: return rgb(255, 243, 183, 128);
		case NOON:
		case AFTERNOON: return rgb(255, 255, 255, 255);
		default: return rgb(255, 255, 255, dry ? 0 : 255);
	}
}

bool by_day(int key)
{
	return key <= DUSK;
}

void add_cloud_keys(environment_3d *environment, int mode)
{
	bool dry = mode == WEATHERMODE_DRY;
	const colour white = rgb(255, 255, 255, 255), pale = rgb(196, 196, 196, 255), blue_grey = rgb(59, 62, 76, 255),
		red = rgb(122, 23, 15, 255), grey = rgb(128, 128, 128, 64);
	for (int key = 0; key < KEYS; key++)
	{
		colour a, b;
		switch (key)
		{
			case DAWN: a = pale; b = blue_grey; break;
			case MORNING:
			case NOON:
			// by day under rain or snow the clouds darken toward the light's side, as at
			// dawn: a sunset's red there turned a grey sky's clouds pink at noon
			case AFTERNOON: a = white; b = dry ? white : blue_grey; break;
			case DUSK: a = pale; b = dry ? red : blue_grey; break;
			default: a = grey; b = dry ? grey : rgb(0, 0, 0, 255); break;
		}
		add_3d_cloud_light_key(environment, mode, a, b, 1.5708f, sun_arc[key], key_times[key]);
	}
}
}

void add_main_3d_environment_keys(environment_3d *environment)
{
	for (int mode = WEATHERMODE_DRY; mode < WEATHERMODE_LAST; mode++)
	{
		const weather_values &w = weathers[mode];
		bool dry = mode == WEATHERMODE_DRY;
		for (int key = 0; key < KEYS; key++)
		{
			float t = key_times[key];
			add_3d_ambient_light_key(environment, mode, ambient_colour(dry, key), w.ambient_intensity, t);

			float disc_scale = key == DUSK ? 2.0f : by_day(key) ? 1.0f : 0.0f;
			float disc_intensity = key == DAWN || key == DUSK ? w.sun_disc_intensity_low : w.sun_disc_intensity;
			add_3d_sun_key(environment, mode, disc_scale, by_day(key) ? w.shadow_intensity : 0.0f, sun_disc_colour(dry, key), disc_intensity,
				sun_light_colour(dry, key), w.sun_light_intensity, w.sun_heading, sun_arc[key], key == MIDNIGHT ? 0 : 1, t);

			bool moon_up = key >= DUSK;
			bool moon_bright = key > DUSK;
			add_3d_moon_key(environment, mode, 1.0f, 0.0f, moon_bright ? rgb(255, 255, 255) : black, w.moon_disc_intensity,
				moon_bright ? rgb(23, 33, 41) : black, w.moon_light_intensity, 1.5708f, moon_arc[key], moon_up ? 1 : 0, t);

			colour shadow = black;
			if (dry && key == DAWN)
				shadow = rgb(255, 255, 0);
			if (dry && key == DUSK)
				shadow = rgb(255, 0, 0);
			add_3d_shadow_light_key(environment, mode, shadow, t);

			if (key != MIDNIGHT)
			{
				float end = key == DAWN || key == DUSK ? w.fog_ends[0] : by_day(key) ? w.fog_ends[1] : w.fog_ends[2];
				add_3d_fog_key(environment, mode, 1.0f, 0.0f, end, t);
			}
		}
		add_cloud_keys(environment, mode);
	}
}
