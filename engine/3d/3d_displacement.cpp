/*
 * Loads a displacement map file whole and hands its bytes to the parser, and runs the 3D scene's
 * start-up steps, noting in a flag that they are done.
 */
#include "engine/3d/3d_displacement.h"

#include <cstdio>
#include <vector>

#include "engine/3d/3d_frame.h"
#include "engine/3d/3d_near_objects.h"
#include "engine/system/files.h"

namespace {
int scene_initialised;
}

void load_displacement_maps(const char *path)
{
	FILE *file = safe_fopen(path, "rb");
	const std::int64_t size = get_file_size(path);
	// A size of 0 skips the read; the parser then drops any maps loaded earlier.
	std::vector<std::uint8_t> bytes(size > 0 ? (std::size_t)size : 0);
	if (!bytes.empty())
		safe_fread(bytes.data(), 1, bytes.size(), file);
	safe_fclose(file);
	read_displacement_maps(bytes.data(), bytes.size(), path);
}

void initialise_3d_scene(void)
{
	apply_3d_zbuffer_range();
	initialise_temporary_object_3d_instances();
	scene_initialised = 1;
}

int get_3d_scene_initialised(void)
{
	return scene_initialised;
}
