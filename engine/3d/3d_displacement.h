#pragma once
// Displacement maps: byte grids laid round an animated object's origin by direction
// (columns by heading, rows by pitch) whose values push its points outward. The
// animated objects step through DISPLACEMENT_SEQUENCE_LENGTH maps (none without that
// many) and cache each point's map offset by object and map size.
//
// Also the 3D scene's start-up hook.

#include <cstddef>
#include <cstdint>

enum { DISPLACEMENT_SEQUENCE_LENGTH = 30 };

struct displacement_map
{
	int width, height;
	std::uint8_t *data;       // height rows of width bytes
};

extern int number_of_displacement_maps;
extern displacement_map *displacement_maps;

// "displace.bin": a count, then per map its width, height and bytes. An empty file or a
// count of 0 loads no maps; a file whose maps run past its end, or with bytes after
// them, is fatal and leaves the loaded maps.
void load_displacement_maps(const char *path);
void read_displacement_maps(const std::uint8_t *bytes, std::size_t size, const char *file_name);
void free_displacement_maps(void);

// Sets the z-buffer range and empties the temporary instances; then the scene is ready.
void initialise_3d_scene(void);
int get_3d_scene_initialised(void);
