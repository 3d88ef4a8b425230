// The 3D frame and its lights.

#include "engine/3d/3d_frame.h"

object_3d_projected_point projected_points[MAX_OBJECT_3D_POINTS];
object_3d_view_point view_points[MAX_OBJECT_3D_POINTS];
std::uint8_t point_outcodes[MAX_OBJECT_3D_POINTS];
object_3d_lit_normal lit_normals[MAX_OBJECT_3D_POINTS];
float facing_values[MAX_OBJECT_3D_POINTS];

namespace
{
// Weak light from below and from above, so that faces turned away from the sun are not
// left to the ambient alone.
light_3d fill_lights[2];

void set_fill_light(light_3d *fill, const light_3d *sun, float y, float share)
{
	fill->position = {0.0f, y, 0.0f};
	fill->colour.red = sun->colour.red * share;
	fill->colour.green = sun->colour.green * share;
	fill->colour.blue = sun->colour.blue * share;
	fill->specular_intensity = sun->specular_intensity * share;
	fill->type = LIGHT_3D_TYPE_DIRECTIONAL;
	fill->next = nullptr;
}

light_3d *last_frame_light(void)
{
	light_3d *last = current_3d_lights;
	while (last && last->next)
		last = last->next;
	return last;
}
}

void set_3d_frame_lights(environment_3d *environment)
{
	clear_light_list();
	if (environment->light_mode == LIGHTMODE_KEYFRAMED)
	{
		if (environment->sun_state.light_flag)
		{
			make_main_light(&environment->sun_light);
			set_fill_light(&fill_lights[0], &environment->sun_light, -1.0f, 0.2f);
			set_fill_light(&fill_lights[1], &environment->sun_light, 1.0f, 0.1f);
			environment->sun_light.next = &fill_lights[0];
			fill_lights[0].next = &fill_lights[1];
		}
		if (environment->moon_state.light_flag)
			make_main_light(&environment->moon_light);
	}
	else
		make_main_light(&environment->fixed_light);
	if (environment->dynamic_lights)
	{
		if (light_3d *last = last_frame_light())
			last->next = environment->dynamic_lights;
		else
			current_3d_lights = environment->dynamic_lights;
	}
}
