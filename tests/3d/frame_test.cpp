// The 3D frame's bracket: what begin_3d_frame empties and sets up, and view points.

#include "tests/3d/device_fixture.h"
#include "engine/3d/3d_frame.h"
#include "engine/3d/3d_lines.h"
#include "engine/3d/3d_scene.h"
#include "tests/graphics/graphics_fixture.h"
#include "tests/support/test_support.h"

namespace
{
using frame = device_fixture<64, 48>;

// The test zeroes this after registering, so a later value of 1 means one call per begun frame
// even though the function was registered twice.
int resets;
void count_reset(void) { resets++; }
}

TEST_F(frame, beginning_a_frame_empties_its_stores_and_lights_it)
{
	register_3d_frame_reset_function(count_reset);
	register_3d_frame_reset_function(count_reset);   // once is enough
	resets = 0;
	vec3d a = {0.0f, 0.0f, 10.0f}, b = {1.0f, 0.0f, 10.0f};
	ASSERT_EQ(insert_3d_line_into_scene(make_colour(1, 2, 3, 0), &a, &b), 1);
	ASSERT_NE(allocate_3d_scene_node(), nullptr);
	clear_light_list();

	// In sensor mode the frame lights with fixed_light at the head of the list and turns object
	// textures off; the normal frame further down turns them on again.
	environment->visual_mode = VISUAL_MODE_SENSOR;
	ASSERT_EQ(begin_3d_frame(), 1);
	EXPECT_EQ(resets, 1);
	EXPECT_EQ(get_number_of_3d_lines(), 0);
	EXPECT_EQ(scene_lists.nodes_used, 0);
	EXPECT_EQ(scene_lists.opaque_below_clouds.far_end, nullptr);
	EXPECT_EQ(current_3d_lights, &environment->fixed_light);
	EXPECT_EQ(object_3d_textures_enabled, 0);
	end_3d_frame();

	environment->visual_mode = VISUAL_MODE_NORMAL;
	ASSERT_EQ(begin_3d_frame(), 1);
	EXPECT_EQ(resets, 2);
	EXPECT_EQ(object_3d_textures_enabled, 1);
	end_3d_frame();
}

TEST_F(frame, nothing_begins_while_the_device_has_no_target)
{
	// A begin that returns 0 has opened nothing, so no end_3d_frame is paired with it. Once
	// give_target is back the next begin succeeds, which shows the refusal left no state behind.
	set_d3d_render_target_function([](raster_target *) { return false; });
	EXPECT_EQ(begin_3d_frame(), 0);
	set_d3d_render_target_function(give_target);
	EXPECT_EQ(begin_3d_frame(), 1);
	end_3d_frame();
}

namespace
{
struct view_points : graphics_fixture
{
	environment_3d *environment = nullptr;
	viewpoint eye{};

	void SetUp() override
	{
		graphics_fixture::SetUp();
		environment = make_test_3d_environment(&eye, 64, 48);
		set_3d_active_environment(environment);
	}

	void TearDown() override
	{
		destroy_3d_environment(environment);
		graphics_fixture::TearDown();
	}
};
}

TEST_F(view_points, a_view_point_is_one_pixel_where_it_projects)
{
	const colour white = make_colour(255, 255, 255, 255);
	draw_3d_view_point(0.0f, 0.0f, 10.0f, white);
	EXPECT_NE(pixel(32, 24), 0);
	// Nearer than the near distance, or off the clip rectangle: nothing.
	draw_3d_view_point(0.0f, 0.0f, 0.5f, white);
	draw_3d_view_point(-100.0f, 0.0f, 10.0f, white);
	// This is the projection solved for x: screen x is 32 + scale * x / z, so at depth 10 a screen
	// x of 0 needs x = 10 * (0 - 32) / scale.
	float x = 10.0f * (0.0f - 32.0f) / environment->x_projection_scale;
	draw_3d_view_point(x, 0.0f, 10.0f, white);   // exactly on the left edge
	int lit = 0;
	for (int y = 0; y < 48; y++)
		for (int i = 0; i < 64; i++)
			lit += pixel(i, y) != 0;
	// The two are the centre point and the one on the left edge; the near point and the one far to
	// the left add none.
	EXPECT_EQ(lit, 2);
	EXPECT_NE(pixel(0, 24), 0);
}
