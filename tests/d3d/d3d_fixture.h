/*
 * Backs the device tests with a 64 by 48 image of 16-bit colour and depth held in static vectors.
 * SetUp clears both, resets the device and installs give_target before creating it, since creation
 * asks that function for its surfaces; pixel then reads the colour back. clip_face turns a list of
 * points into linked vertices that the emitters can walk.
 */
#pragma once
// A device drawing into a small memory target, and clip vertex lists for the emitters.

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "engine/d3d/d3d.h"
#include "engine/d3d/d3d_translucent.h"
#include "engine/d3d/d3d_vertex.h"

struct device_test : ::testing::Test
{
	static constexpr int width = 64, height = 48;
	static inline std::vector<std::uint16_t> colour, depth;
	static inline raster_target target;
	static inline bool target_available = true;

	static bool give_target(raster_target *t)
	{
		if (!target_available)
			return false;
		*t = target;
		return true;
	}

	void SetUp() override
	{
		colour.assign(width * height, 0);
		// 0xFFFF is the farthest depth, so the first thing drawn at a pixel passes.
		depth.assign(width * height, 0xFFFF);
		target = {colour.data(), width * 2, depth.data(), width * 2, width, height};
		target_available = true;
		reset_d3d_device();
		set_d3d_render_target_function(give_target);
		ASSERT_EQ(create_d3d_device(), 1);
		create_d3d_vertex_buffers();
		reset_translucent_polygon_buffers();
		reset_unsorted_translucent_polygons();
		set_d3d_zbuffer_constant(1.0f);
		set_d3d_constant_fog_value(255);
		d3d_state.statistics = {};
		translucent_drops = {};
	}

	void TearDown() override
	{
		deinitialise_d3d_device();
	}

	std::uint16_t pixel(int x, int y) const { return colour[(size_t)y * width + x]; }
};

// A face of n vertices linked through next, at depth z (q = 1 / z).
struct clip_face
{
	std::vector<clip_vertex> v;
	clip_face(std::initializer_list<std::pair<float, float>> points, float z = 2.0f, std::uint32_t colour = 0xFFFFFFFF)
	{
		for (auto p : points)
		{
			clip_vertex c{};
			c.screen_x = p.first;
			c.screen_y = p.second;
			c.z = z;
			c.q = 1.0f / z;
			c.colour = colour;
			c.fog = 255;
			v.push_back(c);
		}
		link();
	}
	// The links are addresses inside v, so adding a vertex or copying the face calls for link
	// again.
	void link()
	{
		for (size_t i = 0; i < v.size(); i++)
			v[i].next = i + 1 < v.size() ? &v[i + 1] : nullptr;
	}
	clip_vertex *list() { return v.data(); }
};
