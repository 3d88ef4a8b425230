#pragma once
// The Drask's helmet-mounted sight symbology: in weapon mode, over the view, 256 pixels
// square about the centre of the 3D view: the target marker with its lock and gun range
// arc, the aiming point for air targets, the range scale, the weapon and the
// acquisition texts.

void draw_drask_hms(void);

// The number of points of the gun range arc: the circle table's first n + 1 points, n
// by the range's share of the weapon's maximum range.
int get_drask_hms_gun_arc_points(float range, float max_range);
