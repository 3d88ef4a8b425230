#pragma once
// Light sources and the frame's light list. Lighting is done in software per vertex
// from the ambient light record and the lights on the frame's list; an environment owns
// a sun, a moon, a fixed directional light and a list of dynamic lights, and its
// activation rebuilds the frame's list from them.
//
// The frame's list is the environment's built-in lights followed by its dynamic-light
// list itself: the last built-in light's next is the first dynamic light, so the
// dynamic lights keep their own links and are reached from both heads. Whoever walks
// the frame's list stops after MAX_3D_FRAME_LIGHTS lights; the built-in lights come
// first, so only dynamic lights beyond the limit go unlit.
//
// Application thread only.

#include "engine/maths/maths.h"

struct environment_3d;

enum light_3d_types
{
	LIGHT_3D_TYPE_INVALID,
	LIGHT_3D_TYPE_DIRECTIONAL,
	LIGHT_3D_TYPE_POINT,
	NUM_LIGHT_3D_TYPES
};

extern const char *light_3d_type_names[NUM_LIGHT_3D_TYPES + 1];

enum { MAX_3D_FRAME_LIGHTS = 128 };

// Red, green, blue intensities (1.0 full, more brightens) and a fourth word kept with
// them (the sun and the moon keep their light alpha there).
struct light_colour
{
	float red, green, blue, alpha;
};

struct light_3d
{
	vec3d position;              // point light: world position; directional: unit vector toward the light
	vec3d highlight_direction;   // work space of the lighting code
	light_colour colour;
	float specular_intensity;    // work space of the lighting code
	float radius;                // the square of a point light's reach
	int type;
	light_3d *previous;
	light_3d *next;
};

// The frame's light list, the light last made main (the shadow light), and the ambient
// light every vertex starts from (only its colour is used).
extern light_3d *current_3d_lights;
extern light_3d *main_3d_light;
extern light_3d ambient_3d_light;

light_3d *create_light(int type, const vec3d *position, float radius, float red, float green, float blue);
void destroy_light(light_3d *light);
void set_light_colour(light_3d *light, float red, float green, float blue);
void set_light_radius(light_3d *light, float radius);

// Adding a light already on the list changes nothing and returns it; otherwise the
// light goes first and the former first light (or null) is returned.
light_3d *add_light_to_3d_environment(environment_3d *environment, light_3d *light);
// Removing a light that is not on the list is fatal.
void remove_light_from_3d_environment(environment_3d *environment, light_3d *light);
void set_3d_directional_light(environment_3d *environment, const light_colour *colour, const vec3d *direction, int shadows);
void set_3d_ambient_light_colour(environment_3d *environment, const light_colour *colour);

void set_lighting_ambient(float red, float green, float blue);
void clear_light_list(void);
void append_light_to_list(light_3d *light);
void make_main_light(light_3d *light);
void remove_light_from_list(light_3d *light);
int get_number_of_frame_lights(void);

// An object with a light colour of its own (0x00RRGGBB) is lit by the ambient scaled by
// that colour and by no light; always paired with restore_object_light_colour.
void set_object_light_colour(int colour);
void restore_object_light_colour(void);
