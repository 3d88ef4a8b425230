// Smoke trails and sprites: the frame pools, the trail's copy in view space with its
// texture coordinates and colours, its segments in the scene, and both drawn through
// the device.

#include "tests/3d/sky_fixture.h"

#include <cmath>

#include "engine/3d/3d_lights.h"
#include "engine/3d/3d_scene.h"
#include "engine/3d/3d_smoke_trails.h"

namespace {

constexpr int TRAIL_TEXTURE = 720;

struct smoke_trails : sky_fixture<64, 48>
{
	void SetUp() override
	{
		sky_fixture::SetUp();
		make_white_texture(TRAIL_TEXTURE);
		initialise_3d_smoke_trails();
		reset_3d_smoke_trails();
		reset_3d_scene_lists();
		set_3d_scene_cloud_height(6000.0f);
		set_lighting_ambient(0.5357143f, 0.5357143f, 0.5357143f);   // leaves a smoke colour as given
		set_d3d_render_state(D3DRENDERSTATE_ZENABLE, 0);
		set_d3d_render_state(D3DRENDERSTATE_DITHERENABLE, 0);
	}

	// A straight trail along +z at height y, width 2, one point per unit of z.
	static std::vector<smoke_trail_source_point> straight(int n, float z0, float y = 0.0f, std::uint32_t colour = 0xff808080u)
	{
		std::vector<smoke_trail_source_point> p((std::size_t)n);
		for (int i = 0; i < n; i++)
		{
			p[(std::size_t)i].left = {-1.0f, y, z0 + (float)i};
			p[(std::size_t)i].right = {1.0f, y, z0 + (float)i};
			p[(std::size_t)i].colour = colour;
		}
		return p;
	}

	static int count(scene_node *far_end, int type)
	{
		int n = 0;
		for (scene_node *node = far_end; node; node = node->nearer)
			n += node->type == type;
		return n;
	}
};

}  // namespace

TEST_F(smoke_trails, ThePoolsRefuseTheRequestThatWouldFillThem)
{
	for (int i = 0; i < MAX_3D_SMOKE_TRAILS - 1; i++)
		ASSERT_NE(allocate_3d_smoke_trail(), nullptr) << i;
	EXPECT_EQ(allocate_3d_smoke_trail(), nullptr);
	EXPECT_EQ(get_3d_smoke_trail_count(), 151);

	ASSERT_NE(allocate_3d_smoke_trail_points(1000), nullptr);
	EXPECT_EQ(allocate_3d_smoke_trail_points(24), nullptr);
	EXPECT_NE(allocate_3d_smoke_trail_points(23), nullptr);
	EXPECT_EQ(get_3d_smoke_trail_point_count(), 1023);
	release_3d_smoke_trail_points(23);
	EXPECT_EQ(get_3d_smoke_trail_point_count(), 1000);
	reset_3d_smoke_trails();
	EXPECT_EQ(get_3d_smoke_trail_count(), 0);
	EXPECT_EQ(get_3d_smoke_trail_point_count(), 0);
}

TEST_F(smoke_trails, ATrailIsMeasuredAlongItsMiddleAndFiledBySegment)
{
	std::vector<smoke_trail_source_point> p = straight(4, 5.0f);
	p[3].left.z = p[3].right.z = 10.0f;      // a longer last segment: 3 units
	p[2].left.y = 7000.0f;                   // segment 2 starts above the clouds
	insert_smoke_trail_into_3d_scene(4, 100.0f, 0, &system_textures[TRAIL_TEXTURE], 2.0f, 4.0f, p.data());
	ASSERT_EQ(get_3d_smoke_trail_count(), 1);
	EXPECT_EQ(get_3d_smoke_trail_point_count(), 4);
	EXPECT_EQ(count(scene_lists.translucent_below_clouds.far_end, SCENE_NODE_TYPE_SMOKE_TRAIL_SEGMENT), 2);
	EXPECT_EQ(count(scene_lists.translucent_above_clouds.far_end, SCENE_NODE_TYPE_SMOKE_TRAIL_SEGMENT), 1);

	const smoke_trail_3d &trail = *scene_lists.translucent_below_clouds.far_end->payload.smoke_trail.trail;
	EXPECT_FLOAT_EQ(trail.points[0].u, 0.5f);
	EXPECT_FLOAT_EQ(trail.points[1].u, 0.75f);
	// the middle of point 2 rose by 3500: the trail is measured in the world
	EXPECT_NEAR(trail.points[2].u, 0.75f + std::sqrt(1.0f + 3500.0f * 3500.0f) / 4.0f, 0.01f);
	EXPECT_FLOAT_EQ(trail.points[3].centre.z, 10.0f);
	// depth: the bias and the mean of the four edge depths; the farther segment below is 1
	EXPECT_FLOAT_EQ(scene_lists.translucent_below_clouds.far_end->depth, 100.0f + (6.0f * 2 + 7.0f * 2) / 4.0f);
	EXPECT_EQ(scene_lists.translucent_below_clouds.far_end->payload.smoke_trail.segment, 1);
}

TEST_F(smoke_trails, TrailsThatCannotBeSeenGiveBackOrKeepTheirPoints)
{
	// one point: taken, no segment
	std::vector<smoke_trail_source_point> one = straight(1, 5.0f);
	insert_smoke_trail_into_3d_scene(1, 0.0f, 0, &system_textures[TRAIL_TEXTURE], 0.0f, 1.0f, one.data());
	EXPECT_EQ(get_3d_smoke_trail_point_count(), 1);
	EXPECT_EQ(scene_lists.translucent_below_clouds.far_end, nullptr);

	// wholly behind the near distance: points given back, no record
	std::vector<smoke_trail_source_point> behind = straight(3, -5.0f);
	insert_smoke_trail_into_3d_scene(3, 0.0f, 0, &system_textures[TRAIL_TEXTURE], 0.0f, 1.0f, behind.data());
	EXPECT_EQ(get_3d_smoke_trail_point_count(), 1);
	EXPECT_EQ(get_3d_smoke_trail_count(), 1);

	// only the right edge of the second point beyond the near distance: still a segment
	std::vector<smoke_trail_source_point> edge = straight(2, -5.0f);
	edge[1].right.z = 1.5f;
	insert_smoke_trail_into_3d_scene(2, 0.0f, 0, &system_textures[TRAIL_TEXTURE], 0.0f, 1.0f, edge.data());
	EXPECT_EQ(count(scene_lists.translucent_below_clouds.far_end, SCENE_NODE_TYPE_SMOKE_TRAIL_SEGMENT), 1);
}

TEST_F(smoke_trails, PointColoursFollowTheAmbientUnlessAdditive)
{
	const struct
	{
		float ambient;
		std::uint32_t in, additive_out, blended_out;
	} cases[] = {
		{1.0f, 0x80ffffffu, 0x80ffffffu, 0x80ffffffu},
		{0.3f, 0x40ffffffu, 0x40ffffffu, 0x408e8e8eu},
		{0.0f, 0xff102030u, 0xff102030u, 0xff000000u},
	};
	for (const auto &c : cases)
	{
		set_lighting_ambient(c.ambient, c.ambient, c.ambient);
		EXPECT_EQ(get_3d_smoke_trail_point_colour(c.in, 1, 0), c.additive_out) << c.ambient;
		EXPECT_EQ(get_3d_smoke_trail_point_colour(c.in, 0, 0), c.blended_out) << c.ambient;
	}
	// the sensor view greys additive points by the ambient
	environment->visual_mode = VISUAL_MODE_SENSOR;
	set_lighting_ambient(1.0f, 0.5f, 0.0f);
	EXPECT_EQ(get_3d_smoke_trail_point_colour(0x7f0000ffu, 1, 0), 0x7f1c0e00u);
	environment->visual_mode = VISUAL_MODE_NORMAL;
}

TEST_F(smoke_trails, ATrailFromBehindTheEyeIsDrawnUpTheMiddleOfTheView)
{
	ASSERT_EQ(begin_d3d_scene(), 1);
	// white additive smoke along the floor from behind the eye into the distance
	std::vector<smoke_trail_source_point> p = straight(3, -2.0f, -1.0f, 0xffffffffu);
	p[2].left.z = p[2].right.z = 60.0f;
	insert_smoke_trail_into_3d_scene(3, 0.0f, 1, &system_textures[TRAIL_TEXTURE], 0.0f, 1.0f, p.data());
	set_d3d_translucent_render_states();
	draw_3d_translucent_objects(scene_lists.translucent_below_clouds.far_end);
	set_d3d_opaque_render_states();
	end_d3d_scene();
	write_picture(picture_path("smoke_trail.ppm"));
	// the ribbon narrows toward the horizon: wide at the bottom, thin in the middle
	auto lit = [&](int x, int y) { return red(x, y) > 20 && green(x, y) > 40; };
	EXPECT_TRUE(lit(32, 47));
	EXPECT_TRUE(lit(10, 47));
	EXPECT_TRUE(lit(32, 26));
	EXPECT_FALSE(lit(20, 26));
	EXPECT_FALSE(lit(32, 10));   // nothing above the horizon
}

TEST_F(smoke_trails, SpritesTurnWithTheirRoll)
{
	const float pi = 3.14159265f;
	for (float roll : {0.0f, pi / 2})
	{
		reset_3d_scene_lists();
		sprite_3d s = {{0.0f, 0.0f, 10.0f}, 0xffff0000u, 4.0f, roll, 0, &system_textures[TRAIL_TEXTURE]};
		insert_object_3d_instance_into_scene(SCENE_NODE_TYPE_SPRITE, &s, 0.0f);
		ASSERT_NE(scene_lists.translucent_below_clouds.far_end, nullptr);
		scene_node *node = scene_lists.translucent_below_clouds.far_end;
		colour.assign(colour.size(), 0);
		ASSERT_EQ(begin_d3d_scene(), 1);
		set_d3d_translucent_render_states();
		draw_3d_sprite(node);
		set_d3d_opaque_render_states();
		end_d3d_scene();
		// a square of 4 units at 10: about 0.4 of the half-width of 32 pixels... centred
		EXPECT_GT(red(32, 24), 20) << roll;
		EXPECT_EQ(red(2, 2), 0) << roll;
		EXPECT_EQ(red(32, 2), 0) << roll;
	}
	// a sprite just nearer than the near distance is not inserted
	reset_3d_scene_lists();
	sprite_3d near = {{0.0f, 0.0f, 0.999f}, 0xffff0000u, 1.0f, 0.0f, 0, &system_textures[TRAIL_TEXTURE]};
	insert_object_3d_instance_into_scene(SCENE_NODE_TYPE_SPRITE, &near, 0.0f);
	EXPECT_EQ(scene_lists.translucent_below_clouds.far_end, nullptr);
}
