// Light records, the environments' dynamic lights and the frame's light list.

#include "engine/3d/3d_lights.h"

#include "engine/3d/3d_environment.h"
#include "engine/system/fatal.h"
#include "engine/system/memory.h"

const char *light_3d_type_names[NUM_LIGHT_3D_TYPES + 1] =
{
	"LIGHT_3D_TYPE_INVALID",
	"LIGHT_3D_TYPE_DIRECTIONAL",
	"LIGHT_3D_TYPE_POINT",
	"NUM_LIGHT_3D_TYPES",
};

light_3d *current_3d_lights;
light_3d *main_3d_light;
light_3d ambient_3d_light;

namespace
{
// Room for one level only: a second set_object_light_colour before the restore would overwrite
// both, the list with null.
light_3d saved_ambient_light;
light_3d *saved_light_list;

bool on_frame_list(const light_3d *light)
{
	for (const light_3d *l = current_3d_lights; l; l = l->next)
		if (l == light)
			return true;
	return false;
}
}

light_3d *create_light(int type, const vec3d *position, float radius, float red, float green, float blue)
{
	// The caller owns the record and gives it back through destroy_light. It starts zeroed, so
	// both links are null and it is on no list.
	light_3d *light = (light_3d *)allocate_memory(sizeof(light_3d));
	*light = {};
	light->type = type;
	light->position = *position;
	light->radius = radius;
	light->colour.red = red;
	light->colour.green = green;
	light->colour.blue = blue;
	return light;
}

void destroy_light(light_3d *light)
{
	// Nothing is unlinked here: take the light off the environment's list and the frame's list
	// first, or they keep a pointer to freed memory.
	free_memory(light);
}

void set_light_colour(light_3d *light, float red, float green, float blue)
{
	light->colour.red = red;
	light->colour.green = green;
	light->colour.blue = blue;
}

void set_light_radius(light_3d *light, float radius)
{
	light->radius = radius;
}

light_3d *add_light_to_3d_environment(environment_3d *environment, light_3d *light)
{
	// Linking a light in twice would corrupt the list: the first light would become its own next,
	// and walks would not end.
	for (light_3d *l = environment->dynamic_lights; l; l = l->next)
		if (l == light)
			return light;
	light_3d *first = environment->dynamic_lights;
	light->previous = nullptr;
	light->next = first;
	if (first)
		first->previous = light;
	environment->dynamic_lights = light;
	return first;
}

void remove_light_from_3d_environment(environment_3d *environment, light_3d *light)
{
	// The list is searched first because the light's links alone do not tell which list it is on.
	light_3d *l = environment->dynamic_lights;
	while (l && l != light)
		l = l->next;
	if (!l)
		report_fatal_error("Trying to remove light from environment, but its not in there in the first place!");
	if (light->previous)
		light->previous->next = light->next;
	else
		environment->dynamic_lights = light->next;
	if (light->next)
		light->next->previous = light->previous;
	// Cleared links let the light be added again later, to this environment or another.
	light->previous = nullptr;
	light->next = nullptr;
}

void set_3d_directional_light(environment_3d *environment, const light_colour *colour, const vec3d *direction, int shadows)
{
	environment->fixed_light.position = *direction;
	environment->fixed_light.colour = *colour;
	environment->fixed_light.type = LIGHT_3D_TYPE_DIRECTIONAL;
	environment->shadow_flag = shadows;
}

void set_3d_ambient_light_colour(environment_3d *environment, const light_colour *colour)
{
	environment->ambient_light.red = colour->red;
	// The fourth word, alpha, is left as it was.
	environment->ambient_light.green = colour->green;
	environment->ambient_light.blue = colour->blue;
}

void set_lighting_ambient(float red, float green, float blue)
{
	ambient_3d_light.colour.red = red;
	ambient_3d_light.colour.green = green;
	ambient_3d_light.colour.blue = blue;
}

void clear_light_list(void)
{
	// Only the head is dropped. The lights keep their links, so an environment's dynamic list
	// survives.
	current_3d_lights = nullptr;
}

void append_light_to_list(light_3d *light)
{
	// Whatever followed the light is cut off here, so it must not be part of a list whose rest is
	// still needed.
	light->next = nullptr;
	if (!current_3d_lights)
	{
		light->previous = nullptr;
		current_3d_lights = light;
		return;
	}
	light_3d *last = current_3d_lights;
	while (last->next)
		last = last->next;
	last->next = light;
	light->previous = last;
}

void remove_light_from_list(light_3d *light)
{
	// A light that is not on the list is ignored and keeps its links, which lets make_main_light
	// call this for any light.
	if (!on_frame_list(light))
		return;
	if (current_3d_lights == light)
		current_3d_lights = light->next;
	else
		for (light_3d *l = current_3d_lights; l; l = l->next)
			if (l->next == light)
			{
				l->next = light->next;
				break;
			}
	// The neighbour's back link is corrected only if it really points at this light; the
	// predecessor above was found by walking forward, without relying on back links.
	if (light->next && light->next->previous == light)
		light->next->previous = light->previous;
	if (current_3d_lights)
		current_3d_lights->previous = nullptr;
	light->previous = nullptr;
	light->next = nullptr;
}

void make_main_light(light_3d *light)
{
	// Taken out first, so that a light already on the list moves to the front instead of appearing
	// twice.
	remove_light_from_list(light);
	light->previous = nullptr;
	light->next = current_3d_lights;
	if (current_3d_lights)
		current_3d_lights->previous = light;
	current_3d_lights = light;
	main_3d_light = light;
}

int get_number_of_frame_lights(void)
{
	int n = 0;
	// Counts only the lights that are used for lighting: a list of 200 gives 128.
	for (const light_3d *l = current_3d_lights; l && n < MAX_3D_FRAME_LIGHTS; l = l->next)
		n++;
	return n;
}

void set_object_light_colour(int colour)
{
	// A byte of about 137 gives 1.0.
	float red = (float)((colour >> 16) & 255) * (1.0f / 255.0f) * 1.8666f;
	float green = (float)((colour >> 8) & 255) * (1.0f / 255.0f) * 1.8666f;
	float blue = (float)(colour & 255) * (1.0f / 255.0f) * 1.8666f;
	environment_3d *environment = get_3d_active_environment();
	// Sensor view has no hues, so the colour becomes its weighted brightness. Pure red at 255 is
	// 1.8666 before this and about 0.56 in each channel after it.
	if (environment && environment->visual_mode == VISUAL_MODE_SENSOR)
		red = green = blue = 0.3f * red + 0.59f * green + 0.11f * blue;
	// Saved before scaling, so that the restore brings back the exact values instead of dividing,
	// which would fail for a channel of 0.
	saved_ambient_light = ambient_3d_light;
	ambient_3d_light.colour.red *= red;
	ambient_3d_light.colour.green *= green;
	ambient_3d_light.colour.blue *= blue;
	saved_light_list = current_3d_lights;
	// Emptying the head hides the lights without touching their links, so restoring this one
	// pointer brings the whole list back.
	current_3d_lights = nullptr;
}

void restore_object_light_colour(void)
{
	current_3d_lights = saved_light_list;
	ambient_3d_light = saved_ambient_light;
}
