#pragma once
// The viewport every 2D and 3D drawer clips to (set_viewport in 2d_draw.h sets it).

struct clip_rectangle_record
{
	float x_min, y_min, x_max, y_max;   // inclusive
	int ix_min, iy_min, ix_max, iy_max;
};

extern clip_rectangle_record clip_rectangle;
