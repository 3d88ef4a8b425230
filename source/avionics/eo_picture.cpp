#include "source/avionics/eo_picture.h"

#include "source/entity/system/entity.h"
#include "source/view3d/view3d_main.h"

void draw_eo_picture(const eo_picture *picture, const viewpoint *vp)
{
	environment_3d *env = main_3d_env;
	if (!env || !picture || !vp)
		return;
	float x1, y1, x2, y2, centre_x, centre_y;
	get_3d_viewport(env, &x1, &y1, &x2, &y2);
	get_3d_screen_centre(env, &centre_x, &centre_y);
	const float horizontal = env->horizontal_field_of_view, vertical = env->vertical_field_of_view;
	const float x_scale = env->x_projection_scale, y_scale = env->y_projection_scale;
	const main_3d_view_state kept = main_3d_view;

	set_main_3d_view(picture->kind, picture->tint_level, picture->noise_level, picture->x, picture->y, picture->width, picture->height,
		picture->field_of_view, picture->field_of_view);
	// what the sensor sees far off is drawn, not only what the eye would
	entity_fixed_draw_range_flag = 1;
	draw_main_3d_scene_from_viewpoint(vp);
	entity_fixed_draw_range_flag = 0;

	set_3d_viewport(env, x1, y1, x2, y2);
	set_3d_screen_centre(env, centre_x, centre_y);
	env->horizontal_field_of_view = horizontal;
	env->vertical_field_of_view = vertical;
	env->x_projection_scale = x_scale;
	env->y_projection_scale = y_scale;
	set_main_3d_environment_kind(kept.kind, kept.tint_level, kept.noise_level);
}
