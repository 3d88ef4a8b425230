// The rasterizer's speed: fill rate of textured, z-tested, Gouraud, fogged triangles by
// size, and whole frames (the game's synthetic mix and recorded frames of the world)
// against the same frames through Mesa's llvmpipe.
//
// Every group of runs (the fill rates; ours and llvmpipe on each thread count) runs in
// a child process of its own, made before anything is drawn: no side inherits the heap,
// the threads or the caches another left, and llvmpipe reads LP_NUM_THREADS, which it
// takes once a process, set to the same count as our workers. Every run draws warm-up
// frames first. The frame groups run in rounds, ours and llvmpipe alternating, so that
// both sides see the same stretches of a machine whose speed drifts; the summary takes
// the medians over the rounds (the ratios are the medians of each round's ratio), and a
// last child draws each frame once on both sides and counts the pixels that differ.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include <dirent.h>
#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include "bench/raster/game_scene.h"
#include "bench/raster/gl_replay.h"
#include "engine/d3d/d3d_trace.h"
#include "engine/platform/raster/raster.h"
#include "engine/platform/raster/raster_internal.h"

namespace
{
constexpr int warm_up_frames = 3;

struct target_memory
{
	std::vector<std::uint16_t> colour, depth;
	raster_target target;
	target_memory(int w, int h) : colour((size_t)w * h, 0), depth((size_t)w * h, 0xFFFF)
	{
		target = {colour.data(), w * 2, depth.data(), w * 2, w, h};
	}
};

raster_texture *fill_texture(void)
{
	static raster_texture *texture;
	if (!texture)
	{
		texture = raster_create_texture(RASTER_TEXEL_565, 64, 64, 1);
		std::uint16_t *p = raster_get_texture_texels(texture, 0, nullptr);
		for (int i = 0; i < 64 * 64; i++)
			p[i] = (std::uint16_t)(i * 2654435761u >> 16);
		raster_texture_changed(texture);
	}
	return texture;
}

// Arguments: triangle area in pixels, workers, width, height, bilinear.
void BM_fill(benchmark::State &state)
{
	const int area = (int)state.range(0), width = (int)state.range(2), height = (int)state.range(3);
	raster_set_worker_count((int)state.range(1));
	target_memory memory(width, height);
	raster_set_target(&memory.target);
	raster_state s;
	s.z_enable = 1;
	s.z_write = 1;
	s.z_compare = RASTER_COMPARE_LESSEQUAL;
	s.shade = RASTER_SHADE_GOURAUD;
	s.colour_op = RASTER_TEXTURE_OP_MODULATE;
	s.fog_enable = 1;
	s.fog_colour = 0x8090A0;
	s.dither_enable = 1;
	s.mag_filter = s.min_filter = (std::uint8_t)(state.range(4) ? RASTER_FILTER_LINEAR : RASTER_FILTER_POINT);
	s.texture = fill_texture();
	raster_set_state(&s);

	// Squares of two right triangles tile the screen: every pixel drawn once a frame.
	const int leg = (int)std::lround(std::sqrt(2.0 * area));
	std::vector<raster_vertex> vertices;
	std::uint32_t random = 1;
	for (int y = 0; y + leg <= height; y += leg)
		for (int x = 0; x + leg <= width; x += leg)
			for (int k = 0; k < 4; k++)
			{
				random = random * 1103515245u + 12345u;
				float vx = (float)(x + (k & 1) * leg), vy = (float)(y + (k >> 1) * leg);
				// 1/w over the screen as a ground plane gives it, a texel a pixel.
				float q = 0.6f + 0.4f * vy / (float)height;
				vertices.push_back({vx - 0.5f, vy - 0.5f, 0.5f, q, 0xFF000000u | (random & 0xFFFFFF), (random >> 8) << 24, vx / 64.0f, vy / 64.0f});
			}
	std::vector<std::uint16_t> indices;
	for (int i = 0; i < 16384; i++)
	{
		const int b = i * 4;
		const std::uint16_t quad[6] = {(std::uint16_t)b, (std::uint16_t)(b + 1), (std::uint16_t)(b + 3), (std::uint16_t)b, (std::uint16_t)(b + 3), (std::uint16_t)(b + 2)};
		indices.insert(indices.end(), quad, quad + 6);
	}
	const int squares = (int)vertices.size() / 4;
	const double pixels = (double)squares * leg * leg;
	auto frame = [&] {
		for (int first = 0; first < squares; first += 16384)
		{
			int n = std::min(16384, squares - first);
			raster_draw_indexed_triangles(vertices.data() + first * 4, n * 4, indices.data(), n * 6);
		}
		raster_finish();
	};
	for (int i = 0; i < warm_up_frames; i++)
		frame();
	for (auto _ : state)
		frame();
	raster_set_target(nullptr);
	state.counters["pixels_per_second"] = benchmark::Counter(pixels, benchmark::Counter::kIsIterationInvariantRate);
	state.counters["triangles"] = squares * 2;
}

// ---- set-up alone ----

// Arguments: triangle area in pixels, random angles. Set-up of 16384 triangles in the
// textured, Gouraud, fogged fill state, on the calling thread: squares split in two as
// BM_fill draws them, or triangles of the same size turned through random angles.
void BM_setup(benchmark::State &state)
{
	const int area = (int)state.range(0);
	const bool random_angles = state.range(1) != 0;
	raster_state_block block{};
	block.state.z_enable = 1;
	block.state.shade = RASTER_SHADE_GOURAUD;
	block.state.colour_op = RASTER_TEXTURE_OP_MODULATE;
	block.state.fog_enable = 1;
	block.state.mag_filter = block.state.min_filter = RASTER_FILTER_LINEAR;
	block.state.texture = fill_texture();
	block.texture_colour = true;
	block.setup = raster_select_setup_function(block);
	struct corners
	{
		std::int32_t sx[3], sy[3];
		raster_vertex v[3];
	};
	const int count = 16384;
	std::vector<corners> in((size_t)count);
	std::uint32_t random = 1;
	auto next = [&] { return (random = random * 1103515245u + 12345u) >> 8; };
	const double leg = std::sqrt(2.0 * area);
	for (int i = 0; i < count; i++)
	{
		float x[3], y[3];
		const float ox = (float)(next() % 1800) + 16.0f, oy = (float)(next() % 1000) + 16.0f;
		if (!random_angles)
		{
			const float l = (float)std::lround(leg);
			x[0] = ox, y[0] = oy, x[1] = ox + ((i & 1) ? l : 0.0f), y[1] = oy + ((i & 1) ? 0.0f : l), x[2] = ox + l, y[2] = oy + l;
		}
		else
		{
			const double angle = (double)(next() % 6283) * 0.001;
			const double c = std::cos(angle) * leg, sn = std::sin(angle) * leg;
			x[0] = ox, y[0] = oy, x[1] = ox + (float)c, y[1] = oy + (float)sn, x[2] = ox - (float)sn, y[2] = oy + (float)c;
		}
		corners &t = in[(size_t)i];
		for (int k = 0; k < 3; k++)
		{
			t.sx[k] = (std::int32_t)std::floor(x[k] * 16.0f + 0.5f);
			t.sy[k] = (std::int32_t)std::floor(y[k] * 16.0f + 0.5f);
			// 1/w and texels as BM_fill gives them.
			const float q = 0.6f + 0.4f * y[k] / 1080.0f;
			t.v[k] = {x[k], y[k], 0.5f, q, 0xFF000000u | (next() & 0xFFFFFF), next() << 24, x[k] / 64.0f, y[k] / 64.0f};
		}
	}
	// Packed one after the other at their sizes, as a chunk holds them.
	std::vector<raster_record_room> out((size_t)count);
	auto run = [&] {
		unsigned char *at = out[0].bytes;
		for (int i = 0; i < count; i++)
		{
			const corners &t = in[(size_t)i];
			at += block.setup(t.sx, t.sy, t.v, block, *reinterpret_cast<raster_triangle_setup *>(at));
		}
	};
	run();
	for (auto _ : state)
	{
		run();
		benchmark::ClobberMemory();
	}
	state.counters["per_triangle"] = benchmark::Counter((double)count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// ---- frames ----

// A frame to draw: the synthetic mix, or the first frame of a recorded trace. A trace
// NAME is read from FOLDER/WIDTHxHEIGHT/NAME.trace where there is one for the size, else
// from FOLDER/NAME.trace, scaled to the size when recorded at another.
struct frame_case
{
	std::string name;
	std::string folder;   // empty: the mix
};

bool file_exists(const std::string &name)
{
	return access(name.c_str(), R_OK) == 0;
}

std::vector<frame_case> cases;

struct loaded_frame
{
	d3d_trace trace;
	int frame = 0;
	double overdraw = 0.0;
	int triangles = 0;
};

// A recorded frame drawn at another size: its screen positions scaled, nothing else.
void scale_frame(d3d_trace &trace, int frame, int width, int height)
{
	d3d_trace_frame &f = trace.frames[(size_t)frame];
	if (f.width == width && f.height == height)
		return;
	const float sx = (float)width / (float)f.width, sy = (float)height / (float)f.height;
	// Pixel centres sit at integers: scale about the corner of the screen.
	for (raster_vertex &v : trace.vertices)
	{
		v.x = (v.x + 0.5f) * sx - 0.5f;
		v.y = (v.y + 0.5f) * sy - 0.5f;
	}
	f.width = width;
	f.height = height;
}

const loaded_frame &frame_at(int index, int width, int height)
{
	static std::map<std::tuple<int, int, int>, std::unique_ptr<loaded_frame>> frames;
	auto &slot = frames[{index, width, height}];
	if (slot)
		return *slot;
	slot = std::make_unique<loaded_frame>();
	const frame_case &c = cases[(size_t)index];
	std::string error;
	if (c.folder.empty())
	{
		std::string file = "/tmp/fx_bench_scene_" + std::to_string(width) + "x" + std::to_string(height) + "_" + std::to_string(getpid()) + ".trace";
		if (!record_game_scene_trace(file, width, height) || !load_d3d_trace(file.c_str(), &slot->trace, &error))
			std::fprintf(stderr, "mix %dx%d: %s\n", width, height, error.c_str());
		std::remove(file.c_str());
	}
	else
	{
		std::string file = c.folder + "/" + std::to_string(width) + "x" + std::to_string(height) + "/" + c.name + ".trace";
		if (!file_exists(file))
			file = c.folder + "/" + c.name + ".trace";
		if (!load_d3d_trace(file.c_str(), &slot->trace, &error) || slot->trace.frames.empty())
		{
			std::fprintf(stderr, "%s: %s\n", file.c_str(), error.empty() ? "no frame" : error.c_str());
			slot->trace = d3d_trace{};
		}
		else
			scale_frame(slot->trace, 0, width, height);
	}
	if (slot->trace.frames.empty())
		return *slot;
	// Overdraw: the area of every triangle drawn over the screen's.
	const d3d_trace_frame &f = slot->trace.frames[(size_t)slot->frame];
	double area = 0.0;
	for (size_t k = f.first_command; k < f.first_command + f.command_count; k++)
	{
		const d3d_trace_command &cmd = slot->trace.commands[k];
		if (cmd.type != D3D_TRACE_COMMAND_DRAW)
			continue;
		const raster_vertex *v = slot->trace.vertices.data() + cmd.first_vertex;
		auto tri = [&](const raster_vertex &a, const raster_vertex &b, const raster_vertex &d) {
			area += std::fabs((b.x - a.x) * (d.y - a.y) - (d.x - a.x) * (b.y - a.y)) * 0.5;
			slot->triangles++;
		};
		if (cmd.kind == D3D_TRACE_INDEXED_TRIANGLES)
			for (std::uint32_t i = 0; i + 2 < cmd.index_count; i += 3)
			{
				const std::uint16_t *ix = slot->trace.indices.data() + cmd.first_index + i;
				tri(v[ix[0]], v[ix[1]], v[ix[2]]);
			}
		else if (cmd.kind == D3D_TRACE_TRIANGLE_FAN)
			for (std::uint32_t i = 1; i + 1 < cmd.vertex_count; i++)
				tri(v[0], v[i], v[i + 1]);
	}
	slot->overdraw = area / ((double)width * height);
	return *slot;
}

// Arguments: case, width, height, workers.
void BM_frame_ours(benchmark::State &state)
{
	const int width = (int)state.range(1), height = (int)state.range(2);
	const loaded_frame &f = frame_at((int)state.range(0), width, height);
	if (f.trace.frames.empty())
	{
		state.SkipWithError("no frame");
		return;
	}
	raster_set_worker_count((int)state.range(3));
	target_memory memory(width, height);
	raster_set_target(&memory.target);
	{
		d3d_trace_player player(f.trace);
		for (int i = 0; i < warm_up_frames; i++)
			player.draw_frame(f.frame);
		for (auto _ : state)
			player.draw_frame(f.frame);
	}
	raster_set_target(nullptr);
	state.counters["fps"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
	state.counters["triangles"] = f.triangles;
	state.counters["overdraw"] = f.overdraw;
}

// Arguments: case, width, height, threads (LP_NUM_THREADS of this process).
void BM_frame_llvmpipe(benchmark::State &state)
{
	const int width = (int)state.range(1), height = (int)state.range(2);
	const loaded_frame &f = frame_at((int)state.range(0), width, height);
	std::string error;
	gl_replay *replay = f.trace.frames.empty() ? nullptr : create_gl_replay(f.trace, &error);
	if (!replay)
	{
		state.SkipWithError(error.empty() ? "no frame" : error.c_str());
		return;
	}
	// The first frames compile llvmpipe's shaders.
	for (int i = 0; i < warm_up_frames; i++)
		draw_gl_replay_frame(replay, f.frame);
	for (auto _ : state)
		draw_gl_replay_frame(replay, f.frame);
	destroy_gl_replay(replay);
	state.counters["fps"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
	state.counters["triangles"] = f.triangles;
}

const std::pair<int, int> frame_sizes[] = {{640, 480}, {1280, 1024}, {1920, 1080}};

// What one child process runs.
enum group_kind
{
	GROUP_FILL,
	GROUP_OURS,
	GROUP_LLVMPIPE,
};

void register_group(group_kind kind, int threads)
{
	if (kind == GROUP_FILL)
	{
		auto *b = benchmark::RegisterBenchmark("BM_fill", BM_fill);
		b->ArgNames({"area", "workers", "width", "height", "bilinear"});
		for (int size : {640, 1920})
			for (int workers : {1, threads})
				for (int area : {8, 32, 128})
					b->Args({area, workers, size, size == 640 ? 480 : 1080, 0});
		// Bilinear, as the game samples most textures.
		for (int size : {640, 1920})
			for (int area : {8, 32})
				b->Args({area, 1, size, size == 640 ? 480 : 1080, 1});
		b->Args({8192, 1, 640, 480, 0});
		b->Args({32, threads, 1920, 1080, 1});
		b->UseRealTime()->Unit(benchmark::kMillisecond);
		auto *setup = benchmark::RegisterBenchmark("BM_setup", BM_setup);
		setup->ArgNames({"area", "random_angles"});
		for (int area : {8, 32})
			for (int random_angles : {0, 1})
				setup->Args({area, random_angles});
		setup->Unit(benchmark::kMicrosecond);
		return;
	}
	auto *b = kind == GROUP_OURS ? benchmark::RegisterBenchmark("BM_frame_ours", BM_frame_ours) : benchmark::RegisterBenchmark("BM_frame_llvmpipe", BM_frame_llvmpipe);
	b->ArgNames({"case", "width", "height", kind == GROUP_OURS ? "workers" : "threads"});
	for (size_t c = 0; c < cases.size(); c++)
		for (auto size : frame_sizes)
			b->Args({(int)c, size.first, size.second, threads});
	b->UseRealTime()->Unit(benchmark::kMillisecond);
}

// Prints the table and sends every run's median frame rate to the parent: "name fps".
struct median_reporter : benchmark::ConsoleReporter
{
	FILE *out = nullptr;
	void ReportRuns(const std::vector<Run> &runs) override
	{
		for (const Run &run : runs)
		{
			auto found = run.counters.find("fps");
			if (found == run.counters.end() || run.error_occurred)
				continue;
			// Single runs, or the median when repeated.
			if (run.run_type == Run::RT_Iteration ? run.repetitions <= 1 : run.aggregate_name == "median")
				std::fprintf(out, "%s %.6f\n", run.run_name.str().c_str(), found->second.value);
		}
		std::fflush(out);
		ConsoleReporter::ReportRuns(runs);
	}
};

// Every child's heap starts the same way: blocks a frame frees stay for the next frame
// instead of going back to the system, which otherwise made llvmpipe's speed depend on
// what ran before it in the process.
void prepare_heap(void)
{
	mallopt(M_MMAP_THRESHOLD, 32 << 20);
	mallopt(M_TRIM_THRESHOLD, 1 << 30);
	mallopt(M_TOP_PAD, 64 << 20);
}

// Runs work in a child process with a prepared heap and returns the "NAME VALUE" lines
// it wrote to the given stream.
std::vector<std::pair<std::string, double>> in_child(const char *what, const std::function<void(FILE *)> &work)
{
	int fds[2];
	if (pipe(fds) != 0)
		return {};
	std::fflush(stdout);
	const pid_t child = fork();
	if (child == 0)
	{
		close(fds[0]);
		prepare_heap();
		FILE *out = fdopen(fds[1], "w");
		work(out);
		std::fclose(out);
		raster_shutdown();
		std::fflush(stdout);
		_exit(0);
	}
	close(fds[1]);
	std::vector<std::pair<std::string, double>> results;
	FILE *in = fdopen(fds[0], "r");
	char name[512];
	double value;
	while (in && std::fscanf(in, "%511s %lf", name, &value) == 2)
		results.emplace_back(name, value);
	if (in)
		std::fclose(in);
	int status = 0;
	waitpid(child, &status, 0);
	if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
		std::fprintf(stderr, "bench_raster: %s failed (status %d)\n", what, status);
	return results;
}

// Runs a group of benchmarks in a child; returns the median frame rates by run name.
std::vector<std::pair<std::string, double>> run_group(group_kind kind, int threads, const std::vector<std::string> &arguments)
{
	return in_child("a group of runs", [&](FILE *out) {
		if (kind == GROUP_LLVMPIPE)
			setenv("LP_NUM_THREADS", std::to_string(threads).c_str(), 1);
		std::vector<char *> argv;
		for (const std::string &a : arguments)
			argv.push_back(const_cast<char *>(a.c_str()));
		int argc = (int)argv.size();
		argv.push_back(nullptr);
		benchmark::Initialize(&argc, argv.data());
		register_group(kind, threads);
		median_reporter reporter;
		reporter.out = out;
		benchmark::RunSpecifiedBenchmarks(&reporter);
	});
}

// 0xRRGGBB-ish channels of a 565 pixel in 0..255.
void channels(std::uint16_t p, int c[3])
{
	c[0] = ((p >> 11) << 3) | (p >> 13);
	c[1] = (((p >> 5) & 63) << 2) | ((p >> 9) & 3);
	c[2] = ((p & 31) << 3) | ((p >> 2) & 7);
}

bool write_ppm(const std::string &name, const std::vector<std::uint16_t> &pixels, int width, int height)
{
	FILE *f = std::fopen(name.c_str(), "wb");
	if (!f)
		return false;
	std::fprintf(f, "P6\n%d %d\n255\n", width, height);
	for (std::uint16_t p : pixels)
	{
		int c[3];
		channels(p, c);
		std::fputc(c[0], f);
		std::fputc(c[1], f);
		std::fputc(c[2], f);
	}
	return std::fclose(f) == 0;
}

// A channel difference above this is a different pixel: dither and rounding stay under it.
constexpr int pixel_tolerance = 24;

// The share of pixels that differ, for every case and size, by name; the pictures go to
// picture_folder when it is set.
std::map<std::string, double> compare_pictures(const std::string &picture_folder)
{
	std::map<std::string, double> shares;
	const auto results = in_child("the picture comparison", [&](FILE *out) {
		raster_set_worker_count(raster_get_default_worker_count());
		for (size_t c = 0; c < cases.size(); c++)
			for (auto size : frame_sizes)
			{
				const int width = size.first, height = size.second;
				const loaded_frame &f = frame_at((int)c, width, height);
				std::string error;
				gl_replay *replay = f.trace.frames.empty() ? nullptr : create_gl_replay(f.trace, &error);
				if (!replay)
					continue;
				target_memory memory(width, height);
				raster_set_target(&memory.target);
				{
					d3d_trace_player player(f.trace);
					player.draw_frame(f.frame);
				}
				raster_set_target(nullptr);
				draw_gl_replay_frame(replay, f.frame);
				const std::vector<std::uint16_t> &theirs = gl_replay_pixels(replay);
				size_t differing = 0;
				for (size_t i = 0; i < memory.colour.size(); i++)
				{
					int a[3], b[3];
					channels(memory.colour[i], a);
					channels(theirs[i], b);
					if (std::abs(a[0] - b[0]) > pixel_tolerance || std::abs(a[1] - b[1]) > pixel_tolerance || std::abs(a[2] - b[2]) > pixel_tolerance)
						differing++;
				}
				std::fprintf(out, "%s@%dx%d %.6f\n", cases[c].name.c_str(), width, height, (double)differing / (double)memory.colour.size());
				if (!picture_folder.empty())
				{
					const std::string stem = picture_folder + "/" + cases[c].name + "_" + std::to_string(width) + "x" + std::to_string(height);
					if (!write_ppm(stem + "_ours.ppm", memory.colour, width, height) || !write_ppm(stem + "_llvmpipe.ppm", theirs, width, height))
						std::fprintf(stderr, "bench_raster: could not write the pictures %s_*.ppm\n", stem.c_str());
				}
				destroy_gl_replay(replay);
			}
	});
	// "NAME@WxH" back to "NAME WxH".
	for (const auto &r : results)
		shares[r.first.substr(0, r.first.rfind('@')) + " " + r.first.substr(r.first.rfind('@') + 1)] = r.second;
	return shares;
}

// The build's "traces" folder, beside bench/ in the build tree of this program.
std::string default_frame_folder(void)
{
	char path[4096];
	const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
	if (n <= 0)
		return "";
	std::string exe(path, (size_t)n);
	for (int i = 0; i < 3 && exe.find('/') != std::string::npos; i++)
		exe = exe.substr(0, exe.find_last_of('/'));
	return exe + "/traces";
}

// "case:1/width:640/height:480/threads:8" style names of a frame run.
std::string frame_key(size_t c, int width, int height, int threads)
{
	return "case:" + std::to_string(c) + "/width:" + std::to_string(width) + "/height:" + std::to_string(height) + "/" + std::to_string(threads);
}

// The median of a run's rounds; rounds without a figure (0) are left out.
double median_of_rounds(std::vector<double> values)
{
	values.erase(std::remove(values.begin(), values.end(), 0.0), values.end());
	if (values.empty())
		return 0.0;
	std::sort(values.begin(), values.end());
	const size_t n = values.size();
	return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

// One run over another, each round against the same round.
double ratio_of_rounds(const std::vector<double> &a, const std::vector<double> &b)
{
	std::vector<double> ratios(a.size(), 0.0);
	for (size_t i = 0; i < a.size() && i < b.size(); i++)
		ratios[i] = a[i] > 0.0 && b[i] > 0.0 ? a[i] / b[i] : 0.0;
	return median_of_rounds(ratios);
}

std::string frame_key_of(const std::string &run_name)
{
	// BM_frame_x/case:C/width:W/height:H/workers:N/real_time -> case:C/width:W/height:H/N
	std::string rest = run_name.substr(run_name.find('/') + 1);
	const size_t threads_at = rest.find("/workers:") != std::string::npos ? rest.find("/workers:") : rest.find("/threads:");
	if (threads_at == std::string::npos)
		return "";
	std::string head = rest.substr(0, threads_at);
	std::string tail = rest.substr(rest.find(':', threads_at) + 1);
	return head + "/" + tail.substr(0, tail.find('/'));
}
}

int main(int argc, char **argv)
{
	// Our own flags; the rest goes to Google Benchmark in every child.
	//   --write_scene_trace=FILE [--scene_size=WxH]: records the mix and stops.
	//   --frames=FOLDER: the recorded frames to draw besides the mix, FOLDER/NAME.trace (and
	//     FOLDER/WIDTHxHEIGHT/NAME.trace for other sizes); by default the build's "traces"
	//     folder where the world_traces target wrote them. --frames= draws the mix alone.
	//   --only=fill|frames|compare: one part.  --pictures=FOLDER: both sides' pictures of every frame.
	//   --rounds=N: rounds of the frame groups (default 5).
	std::string trace_file, pictures, only, frame_folder = default_frame_folder();
	int width = 640, height = 480, rounds = 5;
	std::vector<std::string> arguments{argv[0]};
	bool repetitions_given = false;
	for (int i = 1; i < argc; i++)
	{
		const std::string a = argv[i];
		if (a.rfind("--write_scene_trace=", 0) == 0)
			trace_file = a.substr(20);
		else if (a.rfind("--scene_size=", 0) == 0)
			std::sscanf(a.c_str() + 13, "%dx%d", &width, &height);
		else if (a.rfind("--frames=", 0) == 0)
			frame_folder = a.substr(9);
		else if (a.rfind("--pictures=", 0) == 0)
			pictures = a.substr(11);
		else if (a.rfind("--only=", 0) == 0)
			only = a.substr(7);
		else if (a.rfind("--rounds=", 0) == 0)
			rounds = std::max(1, std::atoi(a.c_str() + 9));
		else
		{
			repetitions_given |= a.rfind("--benchmark_repetitions=", 0) == 0;
			arguments.push_back(a);
		}
	}
	if (!pictures.empty())
	{
		std::error_code error;
		std::filesystem::create_directories(pictures, error);
		if (error || !std::filesystem::is_directory(pictures))
		{
			std::fprintf(stderr, "bench_raster: cannot make the pictures folder %s: %s\n", pictures.c_str(),
				error ? error.message().c_str() : "not a folder");
			return 1;
		}
	}
	if (!trace_file.empty())
	{
		bool ok = width > 0 && height > 0 && record_game_scene_trace(trace_file, width, height);
		std::printf("%s %s (%d x %d)\n", ok ? "wrote" : "could not write", trace_file.c_str(), width, height);
		raster_shutdown();
		return ok ? 0 : 1;
	}
	// The fill rates are repeated in their one child; a frame group runs each frame once a
	// round unless asked otherwise.
	std::vector<std::string> fill_arguments = arguments;
	if (!repetitions_given)
	{
		fill_arguments.push_back("--benchmark_repetitions=5");
		fill_arguments.push_back("--benchmark_report_aggregates_only=true");
	}

	cases.push_back({"mix", ""});
	if (!frame_folder.empty())
	{
		std::vector<std::string> names;
		if (DIR *folder = opendir(frame_folder.c_str()))
		{
			while (const dirent *e = readdir(folder))
			{
				const std::string n = e->d_name;
				if (n.size() > 6 && n.compare(n.size() - 6, 6, ".trace") == 0)
					names.push_back(n.substr(0, n.size() - 6));
			}
			closedir(folder);
		}
		std::sort(names.begin(), names.end());
		for (const std::string &n : names)
			cases.push_back({n, frame_folder});
		std::printf("Frames: the mix%s%s\n", names.empty() ? "; no recorded frames in " : " and the recorded frames in ", frame_folder.c_str());
	}

	const int all = raster_get_default_worker_count();
	if (only.empty() || only == "fill")
		run_group(GROUP_FILL, all, fill_arguments);
	if (only == "fill")
		return 0;
	// Every run's frame rate by round (0 where a round has none).
	std::map<std::string, std::vector<double>> ours_by_round, theirs_by_round;
	for (int round = 0; round < rounds && only != "compare"; round++)
	{
		std::printf("\nRound %d of %d\n", round + 1, rounds);
		for (int threads : {1, all})
			for (int side = 0; side < 2; side++)
			{
				// Every other round llvmpipe goes first.
				const bool llvmpipe = (side == 0) == (round % 2 == 1);
				if (llvmpipe && !gl_replay_available())
					continue;
				auto &runs = llvmpipe ? theirs_by_round : ours_by_round;
				for (auto &r : run_group(llvmpipe ? GROUP_LLVMPIPE : GROUP_OURS, threads, arguments))
				{
					std::vector<double> &v = runs[frame_key_of(r.first)];
					v.resize((size_t)rounds, 0.0);
					v[(size_t)round] = r.second;
				}
			}
	}
	std::map<std::string, double> ours, theirs;
	for (const auto &r : ours_by_round)
		ours[r.first] = median_of_rounds(r.second);
	for (const auto &r : theirs_by_round)
		theirs[r.first] = median_of_rounds(r.second);
	std::map<std::string, double> differing;
	if (gl_replay_available())
	{
		differing = compare_pictures(pictures);
		if (differing.empty())
			std::printf("\nThe pictures could not be compared.\n");
		if (only == "compare")
			for (auto &d : differing)
				std::printf("  %-36s %.2f%% of the pixels differ\n", d.first.c_str(), d.second * 100.0);
	}

	std::printf("\nFrames per second, medians of %d rounds; ours against llvmpipe on the same thread count (the median of each round's ratio); pixels that differ by more than %d of 255 in a channel:\n", rounds, pixel_tolerance);
	std::printf("  %-24s %11s %7s %10s %10s %7s %9s\n", "frame", "size", "threads", "ours", "llvmpipe", "ratio", "differ");
	for (size_t c = 0; c < cases.size(); c++)
		for (auto size : frame_sizes)
			for (int threads : {1, all})
			{
				const std::string key = frame_key(c, size.first, size.second, threads);
				auto a = ours.find(key), b = theirs.find(key);
				if (a == ours.end())
					continue;
				const std::string dims = std::to_string(size.first) + "x" + std::to_string(size.second);
				auto d = differing.find(cases[c].name + " " + dims);
				char ratio[32] = "-", other[32] = "-", share[32] = "-";
				if (b != theirs.end() && b->second > 0.0)
				{
					std::snprintf(ratio, sizeof ratio, "%.2f", ratio_of_rounds(ours_by_round.at(key), theirs_by_round.at(key)));
					std::snprintf(other, sizeof other, "%.1f", b->second);
				}
				if (d != differing.end())
					std::snprintf(share, sizeof share, "%.2f%%", d->second * 100.0);
				std::printf("  %-24s %11s %7d %10.1f %10s %7s %9s\n", cases[c].name.c_str(), dims.c_str(), threads, a->second, other, ratio, share);
			}
	std::printf("\nOurs, %d workers over 1 (the median of each round's ratio):\n", all);
	for (size_t c = 0; c < cases.size(); c++)
		for (auto size : frame_sizes)
		{
			auto one = ours_by_round.find(frame_key(c, size.first, size.second, 1)), many = ours_by_round.find(frame_key(c, size.first, size.second, all));
			if (one != ours_by_round.end() && many != ours_by_round.end())
				std::printf("  %-24s %4d x %4d: %.2fx\n", cases[c].name.c_str(), size.first, size.second, ratio_of_rounds(many->second, one->second));
		}
	return 0;
}
