// The 3D frame and its lights.

#include "engine/3d/3d_frame.h"

#include "engine/3d/3d_clip.h"
#include "engine/3d/3d_instances.h"
#include "engine/3d/3d_lines.h"
#include "engine/3d/3d_scene.h"
#include "engine/d3d/d3d.h"
#include "engine/d3d/d3d_translucent.h"
#include "engine/graphics/2d_draw.h"
#include "engine/system/fatal.h"
#include "engine/system/memory.h"

object_3d_projected_point projected_points[MAX_OBJECT_3D_POINTS];
object_3d_view_point view_points[MAX_OBJECT_3D_POINTS];
std::uint8_t point_outcodes[MAX_OBJECT_3D_POINTS];
object_3d_lit_normal lit_normals[MAX_OBJECT_3D_POINTS];
float facing_values[MAX_OBJECT_3D_POINTS];
int object_3d_textures_enabled = 1;

namespace
{
enum { MAX_FRAME_RESET_FUNCTIONS = 16 };
frame_3d_reset_function frame_reset_functions[MAX_FRAME_RESET_FUNCTIONS];   // not a hook: list
int frame_reset_function_count;

// Weak light from below and from above, so that faces turned away from the sun are not
// left to the ambient alone.
light_3d fill_lights[2];

// The light's position holds a direction, so y = -1 shines from below and y = 1 from above. A
// share of 0.2 turns a sun red of 0.5 into 0.1.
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

struct temporary_instance_node
{
	object_3d_instance *instance;
	temporary_instance_node *next;
};

// Head of the list, newest first; it owns both the nodes and their instances.
temporary_instance_node *temporary_instances;

light_3d *last_frame_light(void)
{
	light_3d *last = current_3d_lights;
	while (last && last->next)
		last = last->next;
	return last;
}
}

// The lights are linked in place, not copied, so the environment must outlive the frame's use of
// the list. The moon is added after the sun's chain is complete, because the main light goes to
// the front.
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
		// The list is empty when neither sun nor moon is lit; the dynamic lights then become the
		// whole list.
		if (light_3d *last = last_frame_light())
			last->next = environment->dynamic_lights;
		else
			current_3d_lights = environment->dynamic_lights;
	}
}

// Registering the same function again does nothing, so a module may call this more than once. A
// seventeenth different function is a fatal error.
void register_3d_frame_reset_function(frame_3d_reset_function function)
{
	for (int i = 0; i < frame_reset_function_count; i++)
		if (frame_reset_functions[i] == function)
			return;
	if (frame_reset_function_count >= MAX_FRAME_RESET_FUNCTIONS)
		report_fatal_error("Too many 3d frame reset functions");
	frame_reset_functions[frame_reset_function_count++] = function;
}

// Forgets the list without destroying what is on it, so it belongs before the first instance is
// created.
void initialise_temporary_object_3d_instances(void)
{
	temporary_instances = nullptr;
}

// The list keeps ownership: a caller that destroyed the returned instance itself would have it
// destroyed again at the frame's end.
object_3d_instance *create_temporary_object_3d_instance(int object_3d_index)
{
	auto *node = static_cast<temporary_instance_node *>(allocate_memory_block((int)sizeof(temporary_instance_node)));
	node->instance = create_object_3d_instance(object_3d_index);
	node->next = temporary_instances;
	temporary_instances = node;
	return node->instance;
}

void destroy_temporary_object_3d_instances(void)
{
	while (temporary_instances)
	{
		// The node is unlinked before its instance goes, so the head never points at freed memory.
		temporary_instance_node *node = temporary_instances;
		temporary_instances = node->next;
		destroy_object_3d_instance(node->instance);
		free_memory_block(node);
	}
}

int get_number_of_temporary_object_3d_instances(void)
{
	int n = 0;
	for (const temporary_instance_node *node = temporary_instances; node; node = node->next)
		n++;
	return n;
}

// The device's result is only passed back; the resets after it run either way. Without an active
// environment the light list stays empty and textures stay on.
int begin_3d_frame(void)
{
	reset_3d_line_lists();
	for (int i = 0; i < frame_reset_function_count; i++)
		frame_reset_functions[i]();
	reset_translucent_polygon_buffers();
	int result = begin_d3d_scene();
	reset_d3d_frame_statistics();
	reset_3d_scene_lists();
	clear_light_list();
	environment_3d *environment = get_3d_active_environment();
	if (environment)
		set_3d_frame_lights(environment);
	// Catches instances left over when the previous frame never reached end_3d_frame.
	destroy_temporary_object_3d_instances();
	set_d3d_fog_render_states();
	object_3d_textures_enabled = environment && environment->visual_mode == VISUAL_MODE_SENSOR ? 0 : 1;
	return result;
}

// The scene is closed before the temporary instances are destroyed, so they last as long as the
// drawing does.
void end_3d_frame(void)
{
	end_d3d_scene();
	store_d3d_frame_statistics();
	destroy_temporary_object_3d_instances();
}

void draw_3d_view_point(float x, float y, float z, colour c)
{
	const environment_3d *environment = active_3d_environment;
	// Written as a negated comparison so that a z that is not a number is turned away too.
	if (!environment || !(z >= clip_3d.near_distance))
		return;
	// With a centre of 320, a scale of 500, x = 1 and z = 2 the pixel column is 320 + 250 = 570.
	// View y points up and screen y down, hence the minus below.
	float sx = environment->screen_centre_x + environment->x_projection_scale * x / z;
	float sy = environment->screen_centre_y - environment->y_projection_scale * y / z;
	const clip_rectangle_record &r = clip_rectangle;
	if (sx >= r.x_min && sx <= r.x_max && sy >= r.y_min && sy <= r.y_max)
		set_pixel((int)sx, (int)sy, c);
}
