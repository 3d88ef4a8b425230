#pragma once
// The sun and the moon: textured squares far away in a fixed direction, drawn after the
// horizon and the stars and before the scene, added to what is there, without depth test
// or fog. The sun has a disc and a wide glare that brightens as the view looks into it.
// The environment's update hands them their direction, colour and size every frame.

#include "engine/3d/3d_lights.h"
#include "engine/d3d/d3d_clip_vertex.h"
#include "engine/maths/maths.h"

// A square facing the eye: four clip vertices with texture coordinates (0, 0), (1, 0),
// (1, 1), (0, 1) at its corners (-w/2, h/2), (w/2, h/2), (w/2, -h/2), (-w/2, -h/2).
struct sky_quad_3d
{
	clip_vertex points[4];
};

void set_3d_sun_textures(int disc_texture, int glare_texture);
void set_3d_sun_position(float heading, float pitch);
void set_3d_sun_colour(const light_colour *colour);   // the disc's
void set_3d_sun_glare(float value);
void set_3d_sun_scale(float scale);
void draw_3d_sun(void);

void set_3d_moon_texture(int texture);
void set_3d_moon_position(float heading, float pitch);
void set_3d_moon_colour(const light_colour *colour);
void draw_3d_moon(void);
// The moon's disc colour of this frame (the stars shine with it).
const light_colour *get_3d_moon_colour(void);

// Builds the square at `distance` along the attitude's z axis, its sides along the
// attitude's x and y axes; turns it with the view (never moved: it stays with the eye),
// projects and clips it. Null when nothing of it is visible. The clip vertex pool is
// reset first.
clip_vertex *get_3d_sky_quad(const matrix3x3 attitude, sky_quad_3d *quad, float width, float height, float distance);

// The same for a square whose four corners are world positions: moved by the viewpoint,
// turned, projected and clipped (the lightning's squares).
clip_vertex *get_3d_world_quad(const vec3d corners[4], sky_quad_3d *quad);
