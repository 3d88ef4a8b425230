#pragma once
// The 3D system's start-up and shut-down: the 3D data files and the environments.

void initialise_3d_system(void);
void deinitialise_3d_system(void);
