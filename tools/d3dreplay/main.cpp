// d3dreplay TRACE [-o PICTURE.ppm] [-w WORKERS] [-f FRAME] [-r REPEATS]
// Draws a frame of a trace recorded by the 3D device (start_d3d_trace) and writes the
// picture as a binary PPM; prints the time per frame, after a first frame untimed (it
// makes the textures).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/d3d/d3d_trace.h"
#include "engine/platform/file_replace.h"
#include "engine/platform/raster/raster.h"

// Control runs straight through main: it reads the options, loads the trace, and sizes a 16-bit
// colour buffer and a depth buffer from the chosen frame. These are bound as the raster target
// before a player draws into them. The picture is converted from the colour buffer only after the
// target is unbound. Bad arguments exit with 2, and a failed load, frame choice or write with 1.
static int usage(void)
{
	std::fprintf(stderr, "usage: d3dreplay TRACE [-o PICTURE.ppm] [-w WORKERS] [-f FRAME] [-r REPEATS]\n");
	return 2;
}

// Each 5-6-5 pixel widens to three bytes by repeating a channel's top bits in its empty low bits,
// so full intensity reaches 255 and zero stays 0. A red of 16 gives 128 | 4 = 132.
static bool write_ppm(const std::string &name, const std::vector<std::uint16_t> &pixels, int width, int height)
{
	char header[64];
	const int header_length = std::snprintf(header, sizeof(header), "P6\n%d %d\n255\n", width, height);
	std::vector<unsigned char> bytes(header, header + header_length);
	for (std::uint16_t p : pixels)
	{
		bytes.push_back((unsigned char)(((p >> 11) << 3) | (p >> 13)));
		bytes.push_back((unsigned char)((((p >> 5) & 63) << 2) | ((p >> 9) & 3)));
		bytes.push_back((unsigned char)(((p & 31) << 3) | ((p >> 2) & 7)));
	}
	return platform_replace_file(name, bytes.data(), bytes.size(), false);
}

int main(int argc, char **argv)
{
	if (argc < 2)
		return usage();
	std::string trace_name = argv[1], picture;
	int workers = raster_get_default_worker_count(), frame = 0, repeats = 1;
	for (int i = 2; i < argc; i++)
	{
		// Every option takes a value, so a last argument standing alone is refused here, before
		// argv[++i] could step past the end.
		if (i + 1 >= argc)
			return usage();
		if (!std::strcmp(argv[i], "-o"))
			picture = argv[++i];
		else if (!std::strcmp(argv[i], "-w"))
			workers = std::atoi(argv[++i]);
		else if (!std::strcmp(argv[i], "-f"))
			frame = std::atoi(argv[++i]);
		else if (!std::strcmp(argv[i], "-r"))
			repeats = std::max(1, std::atoi(argv[++i]));
		else
			return usage();
	}
	d3d_trace trace;
	std::string error;
	if (!load_d3d_trace(trace_name.c_str(), &trace, &error))
	{
		std::fprintf(stderr, "d3dreplay: %s: %s\n", trace_name.c_str(), error.c_str());
		return 1;
	}
	// This must precede the indexing of trace.frames below; an empty trace fails it for any
	// number.
	if (frame < 0 || frame >= (int)trace.frames.size())
	{
		std::fprintf(stderr, "d3dreplay: the trace has %zu frames\n", trace.frames.size());
		return 1;
	}
	const int width = trace.frames[(size_t)frame].width, height = trace.frames[(size_t)frame].height;
	std::vector<std::uint16_t> colour((size_t)width * height), depth((size_t)width * height);
	// Row pitches are in bytes, two for each 16-bit pixel.
	raster_target target{colour.data(), width * 2, depth.data(), width * 2, width, height};
	raster_set_worker_count(workers);
	raster_set_target(&target);
	double seconds = 0.0;
	{
		// The inner scope destroys the player while the target is still bound and before
		// raster_shutdown.
		d3d_trace_player player(trace);
		player.draw_frame(frame);
		for (int r = 0; r < repeats; r++)
		{
			auto start = std::chrono::steady_clock::now();
			player.draw_frame(frame);
			seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
		}
	}
	raster_set_target(nullptr);
	std::printf("%s frame %d: %d x %d, %zu commands, %d workers, %.3f ms a frame\n", trace_name.c_str(), frame, width, height,
		trace.frames[(size_t)frame].command_count, workers, seconds * 1000.0 / repeats);
	if (!picture.empty() && !write_ppm(picture, colour, width, height))
	{
		std::fprintf(stderr, "d3dreplay: cannot write %s\n", picture.c_str());
		return 1;
	}
	raster_shutdown();
	return 0;
}
