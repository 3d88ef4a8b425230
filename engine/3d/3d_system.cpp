#include "engine/3d/3d_system.h"

#include "engine/graphics/textures.h"

// The texture bank comes first: everything 3D refers to its textures by index. The
// objects, terrain and environments join this start-up as their modules arrive.
void initialise_3d_system(void)
{
	load_system_textures("..\\common\\3ddata\\textures.bin");
}

void deinitialise_3d_system(void)
{
	unload_system_textures();
}
