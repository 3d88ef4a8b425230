// The device bound to the display: it draws into the render surface and z-buffer, into
// the new back buffer after a flip, and is rebuilt at a new resolution.

#include "engine/d3d/d3d.h"
#include "engine/d3d/d3d_vertex.h"
#include "engine/graphics/zbuffer.h"
#include "tests/graphics/graphics_fixture.h"

namespace
{
struct display_binding_test : graphics_fixture
{
	void SetUp() override
	{
		graphics_fixture::SetUp();
		unlock_screen(main_screen);
		reset_d3d_device();
		bind_d3d_device_to_display();
		ASSERT_EQ(create_d3d_device(), 1);
		create_d3d_vertex_buffers();
		set_d3d_zbuffer_constant(1.0f);
		set_d3d_constant_fog_value(255);
	}
	void TearDown() override
	{
		// The device goes first and the display's change functions are cleared next, so that
		// nothing in the display's own teardown can call into it.
		reset_d3d_device();
		set_display_device_change_functions(nullptr, nullptr);
		graphics_fixture::TearDown();
	}

	// The four corners become a linked list for one polygon. Only q gives depth here: the stored
	// value is the constant 1.0 minus q, so a larger q is nearer.
	static void draw_square(float x0, float y0, float x1, float y1, std::uint32_t colour, float q = 0.5f)
	{
		clip_vertex v[4]{};
		const float xy[4][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
		for (int i = 0; i < 4; i++)
		{
			v[i].screen_x = xy[i][0];
			v[i].screen_y = xy[i][1];
			v[i].q = q;
			v[i].next = i < 3 ? &v[i + 1] : nullptr;
		}
		draw_d3d_flat_polygon(v, colour, 0xFF000000);
	}

	std::uint16_t render_pixel(int x, int y) const
	{
		// pitch counts bytes, so the row is found through a byte pointer and x is doubled for
		// 16-bit pixels.
		const display_surface *s = ddraw.render_surface;
		return *reinterpret_cast<const std::uint16_t *>(reinterpret_cast<const std::uint8_t *>(s->pixels) + y * s->pitch + x * 2);
	}

	std::uint16_t depth_at(int x, int y) const
	{
		const display_surface *s = ddraw.zbuffer_surface;
		return *reinterpret_cast<const std::uint16_t *>(reinterpret_cast<const std::uint8_t *>(s->pixels) + y * s->pitch + x * 2);
	}
};
}

TEST_F(display_binding_test, draws_into_the_render_surface_and_z_buffer)
{
	clear_zbuffer();
	ASSERT_EQ(begin_d3d_scene(), 1);
	draw_square(4, 4, 20, 20, 0xFFFF0000);
	ASSERT_EQ(end_d3d_scene(), 1);
	EXPECT_EQ(render_pixel(10, 10), 0xF800);
	EXPECT_EQ(render_pixel(30, 30), 0);
	EXPECT_EQ(depth_at(10, 10), raster_quantise_depth(0.5f));
	EXPECT_EQ(depth_at(30, 30), 0xFFFF);
}

TEST_F(display_binding_test, follows_the_back_buffer_across_flips)
{
	ASSERT_EQ(begin_d3d_scene(), 1);
	draw_square(0, 0, 64, 48, 0xFF00FF00);
	ASSERT_EQ(end_d3d_scene(), 1);
	// Kept to see whether the flip moved render_surface to other memory; if not, the test has
	// nothing to show and is skipped.
	std::uint16_t *drawn = ddraw.render_surface->pixels;
	ASSERT_EQ(flip_screen(), 1);
	if (ddraw.render_surface->pixels == drawn)
		GTEST_SKIP() << "the render surface does not flip";
	platform_fill_surface(ddraw.render_surface, 0, 0, 64, 48, 0);
	clear_zbuffer();
	ASSERT_EQ(begin_d3d_scene(), 1);
	draw_square(0, 0, 8, 8, 0xFF0000FF);
	ASSERT_EQ(end_d3d_scene(), 1);
	EXPECT_EQ(render_pixel(2, 2), 0x001F);
	EXPECT_EQ(render_pixel(40, 40), 0);
}

TEST_F(display_binding_test, rebuilt_at_a_new_resolution)
{
	ASSERT_EQ(change_display_resolution(96, 64, 16), 1);
	clear_zbuffer();
	ASSERT_EQ(begin_d3d_scene(), 1);
	ASSERT_NE(raster_get_target(), nullptr);
	EXPECT_EQ(raster_get_target()->width, 96);
	// Fills the corner of the 96 by 64 screen, which a target still sized for a smaller one would
	// cut off.
	draw_square(80, 50, 96, 64, 0xFFFFFFFF);
	ASSERT_EQ(end_d3d_scene(), 1);
	EXPECT_EQ(render_pixel(90, 60), 0xFFFF);
}

// Red has depth 1 - 0.8 = 0.2 and green 1 - 0.2 = 0.8, so green appears at (8, 8) only if the
// clear took effect after red was drawn. A clear applied last would have left 0xFFFF there and not
// green's 0.8. At (24, 24) red's colour remains while its depth is gone.
TEST_F(display_binding_test, a_depth_clear_keeps_its_place_among_the_drawing)
{
	clear_zbuffer();
	ASSERT_EQ(begin_d3d_scene(), 1);
	draw_square(0, 0, 32, 32, 0xFFFF0000, 0.8f);   // near
	clear_d3d_depth_buffer();
	draw_square(0, 0, 16, 16, 0xFF00FF00, 0.2f);   // far, seen only if the clear came between
	ASSERT_EQ(end_d3d_scene(), 1);
	EXPECT_EQ(render_pixel(8, 8), 0x07E0);
	EXPECT_EQ(render_pixel(24, 24), 0xF800);
	EXPECT_EQ(depth_at(8, 8), raster_quantise_depth(0.8f));
	EXPECT_EQ(depth_at(24, 24), 0xFFFF);
	EXPECT_EQ(depth_at(40, 40), 0xFFFF);
}
