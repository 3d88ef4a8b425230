#pragma once
// The real 3D device drawing into a memory target of the environment's size, with an
// active environment over the whole target.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/3d/clip_fixture.h"
#include "engine/d3d/d3d.h"
#include "engine/d3d/d3d_translucent.h"
#include "engine/d3d/d3d_vertex.h"

// Untextured flat faces added into the target without the z-buffer: a pixel drawn twice
// shows twice as bright.
inline void set_additive_untextured_states(void)
{
	set_d3d_untextured_flat_shading();
	set_d3d_render_state(D3DRENDERSTATE_ZENABLE, 0);
	set_d3d_render_state(D3DRENDERSTATE_DITHERENABLE, 0);
	set_d3d_render_state(D3DRENDERSTATE_FOGENABLE, 0);
	set_d3d_render_state(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
	set_d3d_render_state(D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE);
	set_d3d_render_state(D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE);
	set_d3d_texture_stage_state(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
}

// A triangle clipped on its own, as the object drawers clip a face's fan triangles,
// and drawn flat in its first vertex's colour.
inline void draw_clipped_flat_triangle(clip_vertex a, clip_vertex b, clip_vertex c)
{
	clip_vertex v[3] = {a, b, c};
	v[0].next = &v[1];
	v[1].next = &v[2];
	v[2].next = nullptr;
	if (v[0].outcode & v[1].outcode & v[2].outcode)
		return;
	int o = v[0].outcode | v[1].outcode | v[2].outcode;
	clip_vertex *list = v;
	reset_3d_clip_vertex_pool();
	if (o & CLIP_NEAR)
		list = clip_3d_polygon_to_near_plane(list, &o);
	if (list && o)
		list = clip_3d_polygon_to_screen_edges(list, o);
	if (list)
		draw_d3d_flat_polygon(list, list->colour, 0xFF000000);
}

template <int target_width, int target_height>
struct device_fixture : ::testing::Test
{
	static constexpr int width = target_width, height = target_height;
	static inline std::vector<std::uint16_t> colour, depth;
	static inline raster_target target;

	environment_3d *environment = nullptr;
	viewpoint eye{};

	static bool give_target(raster_target *t)
	{
		*t = target;
		return true;
	}

	void SetUp() override
	{
		colour.assign((size_t)width * height, 0);
		depth.assign((size_t)width * height, 0xFFFF);
		target = {colour.data(), width * 2, depth.data(), width * 2, width, height};
		reset_d3d_device();
		reset_3d_scene();
		set_d3d_render_target_function(give_target);
		ASSERT_EQ(create_d3d_device(), 1);
		create_d3d_vertex_buffers();
		reset_translucent_polygon_buffers();
		set_d3d_zbuffer_constant(1.0f);

		environment = make_test_3d_environment(&eye, width, height);
		// Every pixel's centre inside.
		set_3d_viewport(environment, 0.0f, 0.0f, (float)width - 0.001f, (float)height - 0.001f);
		set_3d_fogmode(environment, FOGMODE_OFF);
		set_3d_fog_distances(environment, 0.0f, 10000.0f);
		set_3d_active_environment(environment);
		set_d3d_constant_fog_value(255);
	}

	void TearDown() override
	{
		destroy_3d_environment(environment);
		deinitialise_d3d_device();
	}

	static std::uint16_t pixel(int x, int y) { return colour[(size_t)y * width + x]; }
	static int red(int x, int y) { return pixel(x, y) >> 11; }
	static int green(int x, int y) { return (pixel(x, y) >> 5) & 63; }
	static int blue(int x, int y) { return pixel(x, y) & 31; }

	// The target as a binary PPM, to look at.
	static void write_picture(const std::string &name)
	{
		std::FILE *f = std::fopen(name.c_str(), "wb");
		if (!f)
			return;
		std::fprintf(f, "P6\n%d %d\n255\n", width, height);
		for (std::uint16_t p : colour)
		{
			unsigned char rgb[3] = {(unsigned char)((p >> 11) << 3), (unsigned char)(((p >> 5) & 63) << 2), (unsigned char)((p & 31) << 3)};
			std::fwrite(rgb, 1, 3, f);
		}
		std::fclose(f);
	}
};
