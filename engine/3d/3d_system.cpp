#include "engine/3d/3d_system.h"

#include "engine/3d/3d_displacement.h"
#include "engine/3d/3d_frame.h"
#include "engine/3d/3d_instance_drawing.h"
#include "engine/3d/3d_objects.h"
#include "engine/graphics/textures.h"

// The texture bank comes first: everything 3D refers to its textures by index. The
// scene start-up (the z-buffer range, the temporary instances emptied) comes before the
// objects. The terrain and environments join this start-up as their modules arrive.
void initialise_3d_system(void)
{
	load_system_textures("..\\common\\3ddata\\textures.bin");
	initialise_3d_scene();
	initialise_3d_object_drawing();
	load_3d_objects("..\\common\\3ddata\\3dobjs.bin", "..\\common\\3ddata\\3dobjs.pts", "..\\common\\3ddata\\3dobjs.tex",
		"..\\common\\3ddata\\3dobjdb.bin");
	load_displacement_maps("..\\common\\3ddata\\displace.bin");
}

void deinitialise_3d_system(void)
{
	// Instances left from a last frame go before the objects they refer to.
	destroy_temporary_object_3d_instances();
	free_displacement_maps();
	deinitialise_3d_objects();
	unload_system_textures();
}
