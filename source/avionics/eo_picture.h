#pragma once
// The scene through an EO sensor: the main 3D view drawn a second time from the
// sensor's viewpoint into a rectangle of the active screen, tinted and noisy as a
// sensor picture, with the main view's rectangle, field of view and colour kind as they
// were afterwards (the HUD drawn after it still projects through the main view).

#include "engine/maths/maths.h"

struct eo_picture
{
	unsigned kind;           // main_3d_environment_kinds
	unsigned tint_level;
	unsigned noise_level;
	float x, y, width, height;   // screen pixels
	float field_of_view;     // on both axes, radians
};

void draw_eo_picture(const eo_picture *picture, const viewpoint *vp);
// A world point through the same picture: the screen pixel where the sensor shows it,
// with the projection's result (1 in front of the eye, 3 before the near distance, 0
// without a 3D view); the main view is as it was afterwards.
int get_eo_picture_point_screen_position(const eo_picture *picture, const viewpoint *vp, const vec3d *point, float *x, float *y);
