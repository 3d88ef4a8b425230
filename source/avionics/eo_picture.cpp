/*
 * Borrows the main 3D environment to draw a sensor picture or to project a point through one, then
 * puts the main view back. Both functions first copy the view into a kept_main_view, then let
 * set_picture_view overwrite it, and restore at the end. The copy has to come first, or the
 * sensor's own settings would be what is restored.
 */
#include "source/avionics/eo_picture.h"

#include "engine/3d/3d_instance_drawing.h"
#include "source/entity/system/entity.h"
#include "source/view3d/view3d_main.h"

namespace
{
// The main view's rectangle, projection and colour kind, put back once the sensor is done.
struct kept_main_view
{
	float x1, y1, x2, y2, centre_x, centre_y;
	float horizontal, vertical, x_scale, y_scale;
	main_3d_view_state state;

	explicit kept_main_view(environment_3d *env)
	{
		get_3d_viewport(env, &x1, &y1, &x2, &y2);
		get_3d_screen_centre(env, &centre_x, &centre_y);
		horizontal = env->horizontal_field_of_view, vertical = env->vertical_field_of_view;
		x_scale = env->x_projection_scale, y_scale = env->y_projection_scale;
		state = main_3d_view;
	}

	void restore(environment_3d *env) const
	{
		set_3d_viewport(env, x1, y1, x2, y2);
		set_3d_screen_centre(env, centre_x, centre_y);
		env->horizontal_field_of_view = horizontal;
		env->vertical_field_of_view = vertical;
		env->x_projection_scale = x_scale;
		env->y_projection_scale = y_scale;
		// The colour kind lives outside env, so it goes back through its own setter.
		set_main_3d_environment_kind(state.kind, state.tint_level, state.noise_level);
	}
};

void set_picture_view(const eo_picture *picture)
{
	set_main_3d_view(picture->kind, picture->tint_level, picture->noise_level, picture->x, picture->y, picture->width, picture->height,
		picture->field_of_view, picture->field_of_view);
}
}

void draw_eo_picture(const eo_picture *picture, const viewpoint *vp)
{
	environment_3d *env = main_3d_env;
	if (!env || !picture || !vp)
		return;
	const kept_main_view kept(env);
	set_picture_view(picture);
	// what the sensor sees far off is drawn, not only what the eye would
	entity_fixed_draw_range_flag = 1;
	draw_main_3d_scene_from_viewpoint(vp);
	// The flag is global, so it is cleared before anything else is drawn.
	entity_fixed_draw_range_flag = 0;
	kept.restore(env);
}

int get_eo_picture_point_screen_position(const eo_picture *picture, const viewpoint *vp, const vec3d *point, float *x, float *y)
{
	environment_3d *env = main_3d_env;
	if (!env || !picture || !vp || !point)
		return 0;
	const kept_main_view kept(env);
	environment_3d *active = get_3d_active_environment();
	// kept_main_view does not cover main_vp or the active environment, so this function saves and
	// restores those two itself.
	const viewpoint saved = main_vp;
	main_vp = *vp;
	set_picture_view(picture);
	set_3d_active_environment(env);
	const int result = get_3d_point_screen_position(point, x, y);
	main_vp = saved;
	kept.restore(env);
	// With no environment active beforehand, the main one stays active.
	set_3d_active_environment(active ? active : env);
	return result;
}
