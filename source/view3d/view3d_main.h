#pragma once
// The main 3D view: the environment every main-view frame is drawn in and the one eye it
// is seen from. The view code writes the viewpoint before each frame; the environment's
// reference position follows it for the whole game, so the sky stays with the eye.

#include "engine/3d/3d_environment.h"
#include "engine/maths/maths.h"

// Made by the 3D start-up, gone at its shut-down.
extern environment_3d *main_3d_env;
extern environment_3d *main_3d_single_light_env;   // the object view: one fixed white light
extern viewpoint main_vp;
