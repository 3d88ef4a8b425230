// The main 3D view.

#include "source/view3d/view3d_main.h"

environment_3d *main_3d_env;
environment_3d *main_3d_single_light_env;
viewpoint main_vp;
