// worldview: the game's world from a viewpoint over the first map, drawn by the game's own
// 3D start-up, main view and 3D device into a PNG.
//
// worldview ROOT OUT.png X Y Z HEADING PITCH HOURS WEATHER [WIDTH HEIGHT]
//   X and Z as fractions of the map (0..1), Y above the ground, angles in degrees, the
//   time of day in hours, the weather 1 dry, 2 light rain, 3 heavy rain, 4 snow.
// worldview ROOT FOLDER fixed [WIDTH HEIGHT]
//   the fixed viewpoints, one picture each (NAME.png).

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "engine/platform/paths.h"
#include "engine/system/fatal.h"
#include "tools/terrain_preview/terrain_view.h"
#include "tools/worldview/world_view.h"

int main(int argc, char **argv)
{
	if (argc < 4)
	{
		std::fprintf(stderr, "usage: worldview ROOT OUT.png X Y Z HEADING PITCH HOURS WEATHER [WIDTH HEIGHT]\n"
			"       worldview ROOT FOLDER fixed [WIDTH HEIGHT]\n");
		return 2;
	}
	setenv("SDL_VIDEODRIVER", "dummy", 0);
	const std::string root = argv[1], out = argv[2];
	if (chdir((root + "/fxdrask").c_str()) != 0)
	{
		std::fprintf(stderr, "worldview: no folder %s/fxdrask\n", root.c_str());
		return 1;
	}
	platform_set_installation_root(root.c_str());
	set_fatal_errors_throw(true);
	const bool fixed = std::string(argv[3]) == "fixed";
	const int size_at = fixed ? 4 : 10;
	const int width = argc > size_at + 1 ? std::atoi(argv[size_at]) : 640, height = argc > size_at + 1 ? std::atoi(argv[size_at + 1]) : 480;
	if (!fixed && argc < 10)
		return 2;
	try
	{
		world_view view;
		if (!open_world_view(view, width, height))
		{
			std::fprintf(stderr, "worldview: no 3D device or data\n");
			return 1;
		}
		if (fixed)
			for (const world_eye &eye : world_eyes)
			{
				set_world_view_eye(eye);
				draw_world_view(view);
				write_rgb_png(out + "/" + eye.name + ".png", width, height, get_world_view_rgb(view));
			}
		else
		{
			const world_eye eye = {"view", (float)std::atof(argv[3]), (float)std::atof(argv[4]), (float)std::atof(argv[5]), (float)std::atof(argv[6]),
				(float)std::atof(argv[7]), (float)std::atof(argv[8]), std::atoi(argv[9])};
			set_world_view_eye(eye);
			draw_world_view(view);
			write_rgb_png(out, width, height, get_world_view_rgb(view));
		}
		close_world_view(view);
	}
	catch (const fatal_error_exception &e)
	{
		std::fprintf(stderr, "worldview: %s\n", e.what());
		return 1;
	}
	return 0;
}
