#pragma once
// A width x height environment looking down +z from the origin, clip vertices made from
// view-space points the way the point transforms make them, and the clipper's fixture
// over an active 640 x 480 view.

#include <vector>

#include <gtest/gtest.h>

#include "engine/3d/3d_clip.h"
#include "engine/3d/3d_environment.h"
#include "engine/3d/3d_scene.h"

// Fixed fog to 1000, near 1.0, the fixed light; the viewpoint is the caller's.
inline environment_3d *make_test_3d_environment(viewpoint *eye, int width, int height)
{
	environment_3d *environment = create_3d_environment();
	get_identity_matrix3x3(eye->attitude);
	set_3d_environment_viewpoint(environment, eye);
	set_3d_field_of_view(environment, (float)width, (float)height, MAIN_3D_HORIZONTAL_FIELD_OF_VIEW, MAIN_3D_VERTICAL_FIELD_OF_VIEW);
	set_3d_viewport(environment, 0.0f, 0.0f, (float)width - 1.0f, (float)height - 1.0f);
	set_3d_screen_centre(environment, (float)width * 0.5f, (float)height * 0.5f);
	set_3d_fogmode(environment, FOGMODE_FIXED);
	set_3d_fog_distances(environment, 0.0f, 1000.0f);
	set_3d_clip_distances(environment, 1000.0f, 1.0f);
	set_3d_weather_mode(environment, WEATHERMODE_DRY);
	set_3d_target_weather_mode(environment, WEATHERMODE_DRY);
	environment->light_mode = LIGHTMODE_FIXED;
	environment->visual_mode = VISUAL_MODE_NORMAL;
	return environment;
}

// A vertex of a view-space point, projected and outcoded with the active environment.
inline clip_vertex make_view_vertex(float x, float y, float z, float u = 0.0f, float v = 0.0f, std::uint32_t colour = 0xFFFFFFFF)
{
	clip_vertex c{};
	project_3d_clip_vertex(&c, {x, y, z});
	if (z > clip_3d.far_distance)
		c.outcode |= CLIP_FAR;
	c.u = u;
	c.v = v;
	c.colour = c.colour2 = colour;
	c.fog = 255;
	return c;
}

// A vertex placed at a screen position at depth z.
inline clip_vertex make_screen_vertex(float sx, float sy, float z, float u = 0.0f, float v = 0.0f, std::uint32_t colour = 0xFFFFFFFF)
{
	const environment_3d *e = active_3d_environment;
	return make_view_vertex((sx - e->screen_centre_x) * z / e->x_projection_scale, (e->screen_centre_y - sy) * z / e->y_projection_scale, z, u, v,
		colour);
}

struct clip_fixture : ::testing::Test
{
	environment_3d *environment = nullptr;
	viewpoint eye{};

	void SetUp() override
	{
		reset_3d_scene();
		environment = make_test_3d_environment(&eye, 640, 480);
		set_3d_active_environment(environment);
		reset_3d_clip_vertex_pool();
	}

	void TearDown() override
	{
		destroy_3d_environment(environment);
	}

	static clip_vertex make_vertex(float x, float y, float z, float u = 0.0f, float v = 0.0f, std::uint32_t colour = 0xFFFFFFFF)
	{
		return make_view_vertex(x, y, z, u, v, colour);
	}

	static clip_vertex screen_vertex(float sx, float sy, float z, float u = 0.0f, float v = 0.0f, std::uint32_t colour = 0xFFFFFFFF)
	{
		return make_screen_vertex(sx, sy, z, u, v, colour);
	}
};

// A face's vertices, linked in order.
struct face
{
	std::vector<clip_vertex> v;
	explicit face(std::initializer_list<clip_vertex> points) : v(points) { link(); }
	void link()
	{
		for (size_t i = 0; i < v.size(); i++)
			v[i].next = i + 1 < v.size() ? &v[i + 1] : nullptr;
	}
	clip_vertex *list() { return v.data(); }
	int outcode_or() const
	{
		int o = 0;
		for (const auto &c : v)
			o |= c.outcode;
		return o;
	}
};

inline std::vector<const clip_vertex *> walk(const clip_vertex *list)
{
	std::vector<const clip_vertex *> out;
	for (; list && out.size() < 200; list = list->next)
		out.push_back(list);
	return out;
}
