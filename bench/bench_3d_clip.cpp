// The point transform and lighting, the polygon clipper and the vertex-list builders: fan triangles of a mix of objects
// inside the view, across the screen edges, across the near plane and outside it,
// built, rejected or clipped the way the object drawers do it; alone, and drawn through
// the 3D device into a 640 x 480 target.
//
//   bench_3d_clip [--picture=FILE.ppm] [benchmark options]
// writes the drawn frame as a picture to look at.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/3d/3d_clip.h"
#include "engine/3d/3d_environment.h"
#include "engine/3d/3d_frame.h"
#include "engine/3d/3d_vertex_lists.h"
#include "engine/d3d/d3d.h"
#include "engine/d3d/d3d_translucent.h"
#include "engine/d3d/d3d_vertex.h"
#include "engine/system/fatal.h"

namespace
{
constexpr int WIDTH = 640, HEIGHT = 480;
constexpr int RINGS = 10, SEGMENTS = 18;
constexpr int POINTS_PER_OBJECT = (RINGS + 1) * SEGMENTS;
constexpr int FACES_PER_OBJECT = RINGS * SEGMENTS;

struct placed_object
{
	vec3d centre;
	float radius;
	const char *kind;
};

// Ten inside, six across screen edges, four across the near plane, five outside.
const placed_object objects[] =
{
	{{-9.0f, -5.0f, 30.0f}, 3.0f, "inside"}, {{-3.0f, -5.0f, 30.0f}, 3.0f, "inside"}, {{3.0f, -5.0f, 30.0f}, 3.0f, "inside"},
	{{9.0f, -5.0f, 30.0f}, 3.0f, "inside"}, {{-9.0f, 4.0f, 40.0f}, 3.0f, "inside"}, {{-3.0f, 4.0f, 40.0f}, 3.0f, "inside"},
	{{3.0f, 4.0f, 40.0f}, 3.0f, "inside"}, {{9.0f, 4.0f, 40.0f}, 3.0f, "inside"}, {{0.0f, 0.0f, 20.0f}, 2.0f, "inside"},
	{{0.0f, -8.0f, 50.0f}, 4.0f, "inside"},
	{{-17.0f, 0.0f, 30.0f}, 3.0f, "edge"}, {{17.0f, 0.0f, 30.0f}, 3.0f, "edge"}, {{0.0f, 13.0f, 30.0f}, 3.0f, "edge"},
	{{0.0f, -13.0f, 30.0f}, 3.0f, "edge"}, {{-17.0f, -13.0f, 30.0f}, 3.0f, "edge"}, {{23.0f, 17.0f, 40.0f}, 3.0f, "edge"},
	{{-2.0f, -1.5f, 2.5f}, 2.0f, "near"}, {{2.5f, -1.0f, 2.0f}, 2.0f, "near"}, {{0.0f, -3.0f, 1.0f}, 2.5f, "near"},
	{{-1.0f, 1.5f, 1.5f}, 1.5f, "near"},
	{{40.0f, 0.0f, 30.0f}, 3.0f, "outside"}, {{-40.0f, 0.0f, 30.0f}, 3.0f, "outside"}, {{0.0f, 0.0f, -20.0f}, 3.0f, "outside"},
	{{0.0f, 30.0f, 30.0f}, 3.0f, "outside"}, {{5.0f, -30.0f, 35.0f}, 3.0f, "outside"},
};
constexpr int OBJECTS = (int)(sizeof objects / sizeof objects[0]);
static_assert(OBJECTS * POINTS_PER_OBJECT <= MAX_OBJECT_3D_POINTS);

struct scene
{
	std::vector<vec3d> unit_points;
	std::vector<object_3d_normal> normals;
	std::vector<std::vector<vec3d>> object_points;
	std::vector<object_3d> shapes;
	light_3d lights[3] = {};
	std::vector<std::uint16_t> face_points;   // four a face
	std::vector<object_3d_texture_coordinate> face_uvs;
	environment_3d *environment = nullptr;
	viewpoint eye{};
	std::vector<std::uint16_t> colour, depth;
	raster_target target;
	raster_texture *texture = nullptr;
};

scene *the_scene;

// Every object's points through the software transform into its own part of the arrays.
void transform_scene(void)
{
	scene &s = *the_scene;
	for (int o = 0; o < OBJECTS; o++)
		transform_object_3d_points(&s.shapes[(size_t)o], &objects[o].centre, o * POINTS_PER_OBJECT);
}

bool give_target(raster_target *t)
{
	*t = the_scene->target;
	return true;
}

// Spheres of quads, projected into the object point arrays the way the point transform
// does it, each object at its own first index.
void make_scene(void)
{
	if (the_scene)
		return;
	set_fatal_errors_throw(true);
	the_scene = new scene;
	scene &s = *the_scene;
	s.environment = create_3d_environment();
	get_identity_matrix3x3(s.eye.attitude);
	set_3d_environment_viewpoint(s.environment, &s.eye);
	set_3d_field_of_view(s.environment, (float)WIDTH, (float)HEIGHT, MAIN_3D_HORIZONTAL_FIELD_OF_VIEW, MAIN_3D_VERTICAL_FIELD_OF_VIEW);
	set_3d_viewport(s.environment, 0.0f, 0.0f, (float)WIDTH - 0.001f, (float)HEIGHT - 0.001f);
	set_3d_screen_centre(s.environment, WIDTH * 0.5f, HEIGHT * 0.5f);
	set_3d_fogmode(s.environment, FOGMODE_OFF);
	set_3d_fog_distances(s.environment, 0.0f, 1000.0f);
	set_3d_clip_distances(s.environment, 1000.0f, 1.0f);
	s.environment->light_mode = LIGHTMODE_FIXED;
	set_3d_active_environment(s.environment);
	get_identity_matrix3x3(object_view_matrix);

	// One unit sphere, its points and its normals; each object is the sphere scaled and
	// moved to its centre in view space.
	for (int ring = 0; ring <= RINGS; ring++)
		for (int segment = 0; segment < SEGMENTS; segment++)
		{
			float pitch = 3.14159265f * ((float)ring / RINGS - 0.5f), heading = 6.2831853f * (float)segment / SEGMENTS;
			vec3d n = {std::cos(pitch) * std::sin(heading), std::sin(pitch), std::cos(pitch) * std::cos(heading)};
			s.unit_points.push_back(n);
			s.normals.push_back({(std::int16_t)std::lround(n.x * 32767.0f), (std::int16_t)std::lround(n.y * 32767.0f),
				(std::int16_t)std::lround(n.z * 32767.0f)});
		}
	for (int o = 0; o < OBJECTS; o++)
	{
		std::vector<vec3d> points;
		for (const vec3d &p : s.unit_points)
			points.push_back({p.x * objects[o].radius, p.y * objects[o].radius, p.z * objects[o].radius});
		s.object_points.push_back(points);
	}
	for (int o = 0; o < OBJECTS; o++)
	{
		object_3d shape{};
		shape.number_of_points = (std::uint16_t)POINTS_PER_OBJECT;
		shape.points = s.object_points[(size_t)o].data();
		shape.number_of_normals = shape.number_of_lit_normals = (std::uint16_t)POINTS_PER_OBJECT;
		shape.normals = s.normals.data();
		s.shapes.push_back(shape);
	}
	transform_scene();
	// A light from the upper left, and a tint of its own for each object.
	set_lighting_ambient(0.35f, 0.35f, 0.35f);
	s.lights[0].position = {-0.58f, 0.81f, 0.0f};
	s.lights[0].highlight_direction = {-0.3f, 0.4f, -0.866f};
	s.lights[0].colour = {0.65f, 0.65f, 0.65f, 0.0f};
	s.lights[0].specular_intensity = 0.65f;
	for (int o = 0; o < OBJECTS; o++)
	{
		light_object_3d_normals(&s.shapes[(size_t)o], &s.lights[0], nullptr, o * POINTS_PER_OBJECT);
		std::uint32_t tint = 0x50 + (std::uint32_t)(o * 37 % 160);
		for (int p = o * POINTS_PER_OBJECT; p < (o + 1) * POINTS_PER_OBJECT; p++)
		{
			std::uint32_t level = lit_normals[p].colour >> 16 & 255;
			lit_normals[p].colour = 0xFF000000u | level << 16 | (level * tint / 255) << 8 | (level * 3 / 4);
		}
	}
	for (int ring = 0; ring < RINGS; ring++)
		for (int segment = 0; segment < SEGMENTS; segment++)
		{
			int next = (segment + 1) % SEGMENTS;
			std::uint16_t quad[4] = {(std::uint16_t)(ring * SEGMENTS + segment), (std::uint16_t)((ring + 1) * SEGMENTS + segment),
				(std::uint16_t)((ring + 1) * SEGMENTS + next), (std::uint16_t)(ring * SEGMENTS + next)};
			s.face_points.insert(s.face_points.end(), quad, quad + 4);
			float u0 = (float)segment / SEGMENTS * 4.0f, u1 = (float)(segment + 1) / SEGMENTS * 4.0f;
			float v0 = (float)ring / RINGS * 2.0f, v1 = (float)(ring + 1) / RINGS * 2.0f;
			object_3d_texture_coordinate uv[4] = {{u0, v0}, {u0, v1}, {u1, v1}, {u1, v0}};
			s.face_uvs.insert(s.face_uvs.end(), uv, uv + 4);
		}
}

struct counts
{
	long long rejected = 0, unclipped = 0, clipped = 0, clipped_away = 0;
};

// The drawer's path for one fan triangle: reject, draw as it is, or clip near and
// screen with the perspective fix-up. draw: also emit into the device's batches.
inline void process_triangle(int triangle, const std::uint16_t *points, int first, const object_3d_texture_coordinate *uv, counts &c, bool draw)
{
	// One lit normal a point: the normal list is the point list.
	int outcode_or;
	clip_vertex *list = build_3d_textured_gouraud_triangle(triangle, points, first, uv, points, 200.0f, &outcode_or);
	if (!list)
	{
		c.rejected++;
		return;
	}
	if (!outcode_or)
	{
		c.unclipped++;
		if (draw)
			draw_d3d_textured_lit_polygon(build_3d_unclipped_textured_gouraud_triangle(triangle, points, first, uv, points));
		return;
	}
	reset_3d_clip_vertex_pool();
	if (outcode_or & CLIP_NEAR)
		list = clip_3d_polygon_to_near_plane(list, &outcode_or);
	if (list && outcode_or)
	{
		multiply_texture_coordinates_by_q(list);
		list = clip_3d_polygon_to_screen_edges(list, outcode_or);
		if (list)
			multiply_texture_coordinates_by_z(list);
	}
	if (!list)
	{
		c.clipped_away++;
		return;
	}
	c.clipped++;
	if (draw)
		draw_d3d_textured_lit_polygon(list);
}

counts process_scene(bool draw)
{
	counts c;
	const scene &s = *the_scene;
	for (int o = 0; o < OBJECTS; o++)
		for (int f = 0; f < FACES_PER_OBJECT; f++)
			for (int t = 0; t < 2; t++)
				process_triangle(t, &s.face_points[(size_t)f * 4], o * POINTS_PER_OBJECT, &s.face_uvs[(size_t)f * 4], c, draw);
	return c;
}

void report(benchmark::State &state, const counts &c)
{
	double triangles = (double)(c.rejected + c.unclipped + c.clipped + c.clipped_away);
	state.counters["triangles/s"] = benchmark::Counter(triangles * (double)state.iterations(), benchmark::Counter::kIsRate);
	state.counters["clipped/s"] = benchmark::Counter((double)c.clipped * (double)state.iterations(), benchmark::Counter::kIsRate);
	state.counters["rejected%"] = 100.0 * (double)c.rejected / triangles;
	state.counters["unclipped%"] = 100.0 * (double)c.unclipped / triangles;
	state.counters["clipped%"] = 100.0 * (double)c.clipped / triangles;
	state.counters["clipped_away%"] = 100.0 * (double)c.clipped_away / triangles;
}

void BM_clip_and_build(benchmark::State &state)
{
	make_scene();
	counts c;
	for (auto _ : state)
	{
		c = process_scene(false);
		benchmark::DoNotOptimize(clip_vertex_pool_count);
	}
	report(state, c);
}
BENCHMARK(BM_clip_and_build)->Unit(benchmark::kMicrosecond);

// Only the triangles that need clipping (some outcode set, none shared by all three):
// the clipper's own rate.
void BM_clip_crossing(benchmark::State &state)
{
	make_scene();
	struct job { int object, face, triangle; };
	static std::vector<job> jobs;
	if (jobs.empty())
		for (int o = 0; o < OBJECTS; o++)
			for (int f = 0; f < FACES_PER_OBJECT; f++)
				for (int t = 0; t < 2; t++)
				{
					int outcode_or;
					if (build_3d_flat_triangle(t, &the_scene->face_points[(size_t)f * 4], o * POINTS_PER_OBJECT, &outcode_or) && outcode_or)
						jobs.push_back({o, f, t});
				}
	counts c;
	for (auto _ : state)
	{
		c = {};
		for (const job &j : jobs)
			process_triangle(j.triangle, &the_scene->face_points[(size_t)j.face * 4], j.object * POINTS_PER_OBJECT,
				&the_scene->face_uvs[(size_t)j.face * 4], c, false);
		benchmark::DoNotOptimize(clip_vertex_pool_count);
	}
	report(state, c);
}
BENCHMARK(BM_clip_crossing)->Unit(benchmark::kMicrosecond);

// The point work before the faces: every object's points transformed and lit by a sun
// with its two fill lights, as a frame in daylight lights them.
void BM_transform_and_light(benchmark::State &state)
{
	make_scene();
	scene &s = *the_scene;
	light_3d lights[3] = {s.lights[0], s.lights[0], s.lights[0]};
	lights[1].position = {0.0f, -1.0f, 0.0f};
	lights[2].position = {0.0f, 1.0f, 0.0f};
	lights[0].next = &lights[1];
	lights[1].next = &lights[2];
	for (auto _ : state)
	{
		transform_scene();
		for (int o = 0; o < OBJECTS; o++)
			light_object_3d_normals(&s.shapes[(size_t)o], lights, nullptr, o * POINTS_PER_OBJECT);
		benchmark::DoNotOptimize(lit_normals);
	}
	state.counters["points/s"] = benchmark::Counter((double)(OBJECTS * POINTS_PER_OBJECT) * (double)state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_transform_and_light)->Unit(benchmark::kMicrosecond);

void start_device(void)
{
	scene &s = *the_scene;
	if (s.texture)
		return;
	s.colour.assign((size_t)WIDTH * HEIGHT, 0);
	s.depth.assign((size_t)WIDTH * HEIGHT, 0xFFFF);
	s.target = {s.colour.data(), WIDTH * 2, s.depth.data(), WIDTH * 2, WIDTH, HEIGHT};
	set_d3d_render_target_function(give_target);
	if (!create_d3d_device())
		std::abort();
	create_d3d_vertex_buffers();
	set_d3d_zbuffer_constant(0.9998779f);   // the 3D start-up's depth range: depth = constant - q
	s.texture = raster_create_texture(RASTER_TEXEL_565, 32, 32, 1);
	std::uint16_t *texels = raster_get_texture_texels(s.texture, 0, nullptr);
	for (int y = 0; y < 32; y++)
		for (int x = 0; x < 32; x++)
			texels[y * 32 + x] = ((x / 8 + y / 8) & 1) ? 0xFFFF : 0xAD55;
	raster_texture_changed(s.texture);
}

// One frame: clear, the mix drawn textured, Gouraud and z-tested, the device's end of
// the frame (the rasterizer finishes there).
counts draw_frame(void)
{
	scene &s = *the_scene;
	std::fill(s.colour.begin(), s.colour.end(), (std::uint16_t)0x3186);
	std::fill(s.depth.begin(), s.depth.end(), (std::uint16_t)0xFFFF);
	begin_d3d_scene();
	set_d3d_render_state(D3DRENDERSTATE_ZENABLE, 1);
	set_d3d_render_state(D3DRENDERSTATE_ZWRITEENABLE, 1);
	set_d3d_render_state(D3DRENDERSTATE_SHADEMODE, D3DSHADE_GOURAUD);
	set_d3d_render_state(D3DRENDERSTATE_SPECULARENABLE, 1);
	set_d3d_texture(0, s.texture);
	set_d3d_texture_stage_state(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
	set_d3d_texture_stage_state(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
	set_d3d_texture_stage_state(0, D3DTSS_MINFILTER, D3DTFN_LINEAR);
	counts c = process_scene(true);
	end_d3d_scene();
	return c;
}

void BM_clip_build_and_draw(benchmark::State &state)
{
	make_scene();
	start_device();
	counts c;
	for (auto _ : state)
		c = draw_frame();
	report(state, c);
	state.counters["frames/s"] = benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_clip_build_and_draw)->Unit(benchmark::kMicrosecond);

void write_picture(const char *name)
{
	make_scene();
	start_device();
	draw_frame();
	std::FILE *f = std::fopen(name, "wb");
	if (!f)
	{
		std::fprintf(stderr, "bench_3d_clip: cannot write %s\n", name);
		return;
	}
	std::fprintf(f, "P6\n%d %d\n255\n", WIDTH, HEIGHT);
	for (std::uint16_t p : the_scene->colour)
	{
		unsigned char rgb[3] = {(unsigned char)((p >> 11) << 3), (unsigned char)(((p >> 5) & 63) << 2), (unsigned char)((p & 31) << 3)};
		std::fwrite(rgb, 1, 3, f);
	}
	std::fclose(f);
}
}

int main(int argc, char **argv)
{
	std::vector<char *> arguments;
	for (int i = 0; i < argc; i++)
	{
		if (!std::strncmp(argv[i], "--picture=", 10))
		{
			write_picture(argv[i] + 10);
			continue;
		}
		arguments.push_back(argv[i]);
	}
	int count = (int)arguments.size();
	benchmark::Initialize(&count, arguments.data());
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	return 0;
}
