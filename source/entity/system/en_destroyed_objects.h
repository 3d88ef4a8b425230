#pragma once
// The destroyed twin of every 3D object: the object named as it with "_DESTROYED"
// after, else the object itself. Built from the object name table at the start of the
// entity system; before that (or out of range) every object is its own twin.

void initialise_destroyed_object_3d_indices(void);
void deinitialise_destroyed_object_3d_indices(void);
int get_destroyed_object_3d_index(int object_3d_index);
