#pragma once
// The sun and the moon: textured squares far away in a fixed direction, drawn after the
// horizon and the stars and before the scene, added to what is there, without depth test
// or fog. The sun has a disc and a wide glare that brightens as the view looks into it.
// The environment's update hands them their direction, colour and size every frame.

#include "engine/3d/3d_lights.h"

void set_3d_sun_textures(int disc_texture, int glare_texture);
void set_3d_sun_position(float heading, float pitch);
void set_3d_sun_colour(const light_colour *colour);   // the disc's
void set_3d_sun_glare(float value);
void set_3d_sun_scale(float scale);

void set_3d_moon_texture(int texture);
void set_3d_moon_position(float heading, float pitch);
void set_3d_moon_colour(const light_colour *colour);
// The moon's disc colour of this frame (the stars fade with it).
const light_colour *get_3d_moon_colour(void);
