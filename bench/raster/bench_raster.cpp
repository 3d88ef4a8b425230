// The rasterizer's speed: fill rate of textured, z-tested, Gouraud, fogged triangles by
// size, the game's frame mix in frames per second, and the same frames through Mesa's
// llvmpipe, with the ratio printed at the end.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/raster/game_scene.h"
#include "bench/raster/gl_replay.h"
#include "engine/d3d/d3d_trace.h"
#include "engine/platform/raster/raster.h"

namespace
{
int workers_for(int arg) { return arg > 0 ? arg : raster_get_default_worker_count(); }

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

// Arguments: triangle area in pixels, workers (0 = all), width, height, bilinear.
void BM_fill(benchmark::State &state)
{
	const int area = (int)state.range(0), width = (int)state.range(2), height = (int)state.range(3);
	raster_set_worker_count(workers_for((int)state.range(1)));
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
	for (auto _ : state)
	{
		for (int first = 0; first < squares; first += 16384)
		{
			int n = std::min(16384, squares - first);
			raster_draw_indexed_triangles(vertices.data() + first * 4, n * 4, indices.data(), n * 6);
		}
		raster_finish();
	}
	raster_set_target(nullptr);
	state.counters["pixels_per_second"] = benchmark::Counter(pixels, benchmark::Counter::kIsIterationInvariantRate);
	state.counters["triangles"] = squares * 2;
}

// ---- the game's mix ----

struct scene
{
	d3d_trace trace;
	double overdraw = 0.0;
	int triangles = 0;
};

const scene &scene_at(int width, int height)
{
	static std::map<std::pair<int, int>, std::unique_ptr<scene>> scenes;
	auto &slot = scenes[{width, height}];
	if (!slot)
	{
		slot = std::make_unique<scene>();
		std::string file = "/tmp/fx_bench_scene_" + std::to_string(width) + "x" + std::to_string(height) + "_" + std::to_string(getpid()) + ".trace";
		std::string error;
		if (!record_game_scene_trace(file, width, height) || !load_d3d_trace(file.c_str(), &slot->trace, &error))
			std::fprintf(stderr, "scene %dx%d: %s\n", width, height, error.c_str());
		std::remove(file.c_str());
		// Overdraw: the area of every triangle drawn over the screen's.
		double area = 0.0;
		for (const d3d_trace_command &c : slot->trace.commands)
		{
			if (c.type != D3D_TRACE_COMMAND_DRAW)
				continue;
			const raster_vertex *v = slot->trace.vertices.data() + c.first_vertex;
			auto tri = [&](const raster_vertex &a, const raster_vertex &b, const raster_vertex &d) {
				area += std::fabs((b.x - a.x) * (d.y - a.y) - (d.x - a.x) * (b.y - a.y)) * 0.5;
				slot->triangles++;
			};
			if (c.kind == D3D_TRACE_INDEXED_TRIANGLES)
				for (std::uint32_t k = 0; k + 2 < c.index_count; k += 3)
				{
					const std::uint16_t *i = slot->trace.indices.data() + c.first_index + k;
					tri(v[i[0]], v[i[1]], v[i[2]]);
				}
			else if (c.kind == D3D_TRACE_TRIANGLE_FAN)
				for (std::uint32_t k = 1; k + 1 < c.vertex_count; k++)
					tri(v[0], v[k], v[k + 1]);
		}
		slot->overdraw = area / ((double)width * height);
	}
	return *slot;
}

// Arguments: width, height, workers (0 = all).
void BM_scene_ours(benchmark::State &state)
{
	const int width = (int)state.range(0), height = (int)state.range(1);
	const scene &s = scene_at(width, height);
	raster_set_worker_count(workers_for((int)state.range(2)));
	target_memory memory(width, height);
	raster_set_target(&memory.target);
	{
		d3d_trace_player player(s.trace);
		player.draw_frame(0);
		for (auto _ : state)
			player.draw_frame(0);
	}
	raster_set_target(nullptr);
	state.counters["fps"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
	state.counters["triangles"] = s.triangles;
	state.counters["overdraw"] = s.overdraw;
}

// Arguments: width, height.
void BM_scene_llvmpipe(benchmark::State &state)
{
	const int width = (int)state.range(0), height = (int)state.range(1);
	const scene &s = scene_at(width, height);
	std::string error;
	gl_replay *replay = create_gl_replay(s.trace, &error);
	if (!replay)
	{
		state.SkipWithError(error.c_str());
		return;
	}
	draw_gl_replay_frame(replay, 0);   // llvmpipe compiles its shaders on the first frame
	for (auto _ : state)
		draw_gl_replay_frame(replay, 0);
	destroy_gl_replay(replay);
	state.counters["fps"] = benchmark::Counter(1, benchmark::Counter::kIsIterationInvariantRate);
	state.counters["triangles"] = s.triangles;
}

void fill_arguments(benchmark::internal::Benchmark *b)
{
	b->ArgNames({"area", "workers", "width", "height", "bilinear"});
	for (int size : {640, 1920})
		for (int workers : {1, 0})
			for (int area : {8, 32, 128})
				b->Args({area, workers, size, size == 640 ? 480 : 1080, 0});
	b->Args({32, 1, 640, 480, 1});
	b->Args({8192, 1, 640, 480, 0});
	b->Args({32, 0, 1920, 1080, 1});
}

void scene_arguments(benchmark::internal::Benchmark *b)
{
	b->ArgNames({"width", "height", "workers"});
	for (auto size : {std::pair{640, 480}, std::pair{1280, 1024}, std::pair{1920, 1080}})
	{
		b->Args({size.first, size.second, 1});
		b->Args({size.first, size.second, 0});
	}
}

void llvmpipe_arguments(benchmark::internal::Benchmark *b)
{
	b->ArgNames({"width", "height"});
	for (auto size : {std::pair{640, 480}, std::pair{1280, 1024}, std::pair{1920, 1080}})
		b->Args({size.first, size.second});
}

BENCHMARK(BM_fill)->Apply(fill_arguments)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_scene_ours)->Apply(scene_arguments)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_scene_llvmpipe)->Apply(llvmpipe_arguments)->UseRealTime()->Unit(benchmark::kMillisecond);

// Keeps the frame rates to print the comparison after the table.
struct ratio_reporter : benchmark::ConsoleReporter
{
	std::map<std::string, double> fps;
	void ReportRuns(const std::vector<Run> &runs) override
	{
		for (const Run &run : runs)
		{
			// Single runs, or the mean of repetitions when only aggregates are reported.
			auto found = run.counters.find("fps");
			if (found == run.counters.end())
				continue;
			if (run.run_type == Run::RT_Iteration)
				fps[run.run_name.str()] = found->second.value;
			else if (run.aggregate_name == "mean")
				fps[run.run_name.str()] = found->second.value;
		}
		ConsoleReporter::ReportRuns(runs);
	}
};
}

int main(int argc, char **argv)
{
	// --write_scene_trace=FILE [--scene_size=WIDTHxHEIGHT]: records the frame and stops.
	std::string trace_file;
	int width = 640, height = 480;
	for (int i = 1; i < argc; i++)
	{
		if (!std::strncmp(argv[i], "--write_scene_trace=", 20))
			trace_file = argv[i] + 20;
		else if (!std::strncmp(argv[i], "--scene_size=", 13))
			std::sscanf(argv[i] + 13, "%dx%d", &width, &height);
	}
	if (!trace_file.empty())
	{
		bool ok = width > 0 && height > 0 && record_game_scene_trace(trace_file, width, height);
		std::printf("%s %s (%d x %d)\n", ok ? "wrote" : "could not write", trace_file.c_str(), width, height);
		raster_shutdown();
		return ok ? 0 : 1;
	}
	benchmark::Initialize(&argc, argv);
	if (benchmark::ReportUnrecognizedArguments(argc, argv))
		return 1;
	ratio_reporter reporter;
	benchmark::RunSpecifiedBenchmarks(&reporter);
	std::printf("\nThe game's mix, ours on all %d threads against llvmpipe:\n", raster_get_default_worker_count());
	for (auto size : {std::pair{640, 480}, std::pair{1280, 1024}, std::pair{1920, 1080}})
	{
		std::string dims = std::to_string(size.first) + "/height:" + std::to_string(size.second);
		auto ours = reporter.fps.find("BM_scene_ours/width:" + dims + "/workers:0/real_time");
		auto theirs = reporter.fps.find("BM_scene_llvmpipe/width:" + dims + "/real_time");
		if (ours == reporter.fps.end() || theirs == reporter.fps.end() || theirs->second <= 0.0)
			continue;
		std::printf("  %4d x %4d: ours %8.1f fps, llvmpipe %8.1f fps, ratio %.2f (%s)\n", size.first, size.second, ours->second,
			theirs->second, ours->second / theirs->second, ours->second > theirs->second ? "ours faster" : "OURS SLOWER");
	}
	raster_shutdown();
	benchmark::Shutdown();
	return 0;
}
