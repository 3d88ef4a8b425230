#include "engine/3d/3d_sun.h"

namespace
{
struct sun_state
{
	light_colour colour;
	float glare;
	float heading, pitch;
	float scale;
	int disc_texture, glare_texture;
};

struct moon_state
{
	light_colour colour;
	float heading, pitch;
	int texture;
};

sun_state sun;
moon_state moon;
}

void set_3d_sun_textures(int disc_texture, int glare_texture)
{
	sun.disc_texture = disc_texture;
	sun.glare_texture = glare_texture;
}

void set_3d_sun_position(float heading, float pitch)
{
	sun.heading = heading;
	sun.pitch = pitch;
}

void set_3d_sun_colour(const light_colour *colour)
{
	sun.colour = *colour;
}

void set_3d_sun_glare(float value)
{
	sun.glare = value;
}

void set_3d_sun_scale(float scale)
{
	sun.scale = scale;
}

void set_3d_moon_texture(int texture)
{
	moon.texture = texture;
}

void set_3d_moon_position(float heading, float pitch)
{
	moon.heading = heading;
	moon.pitch = pitch;
}

void set_3d_moon_colour(const light_colour *colour)
{
	moon.colour = *colour;
}

const light_colour *get_3d_moon_colour(void)
{
	return &moon.colour;
}
