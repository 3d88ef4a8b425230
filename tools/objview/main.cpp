// objview: one object of an installation drawn by the game's own 3D start-up, instance
// drawing and 3D device into a PNG (or PPM), for looking at it as a player would.
//
// objview ROOT OUT.png [options]
//   --object N|NAME    the object: its number or name ("M1A2_ABRAMS"); 1 by default
//   --distance M       eye to the object's centre in metres (by the object's size)
//   --heading DEG      the eye's heading (215) and pitch (-15), looking at the object
//   --pitch DEG
//   --time HOURS       time of day (12)
//   --weather N        1 dry, 2 light rain, 3 heavy rain, 4 snow (1)
//   --size W H         picture size (640 480)
//   --ground X Z       on the first map's ground, at X and Z as fractions of the map
//   --fraction F       play the object as an animated effect at F (0..1)
//   --scale S          the effect's scale (1)

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "engine/platform/paths.h"
#include "engine/system/fatal.h"
#include "tools/objview/object_view.h"

namespace
{
int usage(void)
{
	std::fprintf(stderr,
		"usage: objview ROOT OUT.png [--object N|NAME] [--distance M] [--heading DEG] [--pitch DEG] [--time HOURS]\n"
		"               [--weather 1-4] [--size W H] [--ground X Z] [--fraction F] [--scale S]\n");
	return 2;
}
}

int main(int argc, char **argv)
{
	if (argc < 3)
		return usage();
	setenv("SDL_VIDEODRIVER", "dummy", 0);
	setenv("SDL_AUDIODRIVER", "dummy", 0);
	// both named from where the viewer was started: it works in the installation's folder
	const std::string root = std::filesystem::absolute(argv[1]).string(), out = std::filesystem::absolute(argv[2]).string();
	object_view_shot shot;
	std::string object = "1";
	int width = 640, height = 480;
	bool ground = false;
	for (int i = 3; i < argc; i++)
	{
		const std::string a = argv[i];
		auto value = [&](void) -> const char * { return i + 1 < argc ? argv[++i] : nullptr; };
		const char *v = value();
		if (!v)
			return usage();
		if (a == "--object")
			object = v;
		else if (a == "--distance")
			shot.distance = (float)std::atof(v);
		else if (a == "--heading")
			shot.heading = (float)std::atof(v);
		else if (a == "--pitch")
			shot.pitch = (float)std::atof(v);
		else if (a == "--time")
			shot.hours = (float)std::atof(v);
		else if (a == "--weather")
			shot.weather = std::atoi(v);
		else if (a == "--fraction")
			shot.fraction = (float)std::atof(v);
		else if (a == "--scale")
			shot.scale = (float)std::atof(v);
		else if (a == "--size" || a == "--ground")
		{
			const char *w = value();
			if (!w)
				return usage();
			if (a == "--size")
				width = std::atoi(v), height = std::atoi(w);
			else
				ground = true, shot.place_x = (float)std::atof(v), shot.place_z = (float)std::atof(w);
		}
		else
			return usage();
	}
	if (width < 16 || height < 16 || width > 4096 || height > 4096 || shot.weather < 1 || shot.weather > 4)
		return usage();
	if (chdir((root + "/fxdrask").c_str()) != 0)
	{
		std::fprintf(stderr, "objview: no folder %s/fxdrask\n", root.c_str());
		return 1;
	}
	platform_set_installation_root(root.c_str());
	set_fatal_errors_throw(true);
	try
	{
		object_view view;
		if (!open_object_view(view, width, height, ground))
		{
			std::fprintf(stderr, "objview: no 3D device or data\n");
			return 1;
		}
		shot.object = find_object_view_object(object);
		if (!shot.object)
		{
			std::fprintf(stderr, "objview: no object %s\n", object.c_str());
			return 1;
		}
		draw_object_view(view, shot);
		if (!write_object_view_picture(view, out))
		{
			std::fprintf(stderr, "objview: cannot write %s\n", out.c_str());
			return 1;
		}
		close_object_view(view);
	}
	catch (const fatal_error_exception &e)
	{
		std::fprintf(stderr, "objview: %s\n", e.what());
		return 1;
	}
	return 0;
}
