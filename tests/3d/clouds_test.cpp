// The cloud layer: which sectors go into the scene, their fade and shade, the weather
// textures, and the layer drawn through the device.

#include <cmath>

#include "tests/3d/sky_fixture.h"
#include "engine/3d/3d_clouds.h"
#include "engine/3d/3d_frame.h"
#include "engine/3d/3d_scene.h"
#include "tests/support/test_support.h"

namespace
{
using cloud_layer = sky_fixture<160, 120>;

constexpr int DRY_TEXTURE = 984, HEAVY_TEXTURE = 985, LIGHT_TEXTURE = 986, SNOW_TEXTURE = 987;

struct clouds_ready : cloud_layer
{
	void SetUp() override
	{
		cloud_layer::SetUp();
		for (int index : {DRY_TEXTURE, HEAVY_TEXTURE, LIGHT_TEXTURE, SNOW_TEXTURE})
			make_white_texture(index);
		reset_3d_clouds();
		set_3d_cloud_texture(DRY_TEXTURE, WEATHERMODE_DRY);
		set_3d_cloud_texture(LIGHT_TEXTURE, WEATHERMODE_LIGHT_RAIN);
		set_3d_cloud_texture(HEAVY_TEXTURE, WEATHERMODE_HEAVY_RAIN);
		set_3d_cloud_texture(SNOW_TEXTURE, WEATHERMODE_SNOW);
		set_3d_cloud_height(6000.0f);
		set_3d_cloud_scan_radius(7);
		set_3d_fog_distances(environment, 0.0f, 200000.0f);
		set_3d_clip_distances(environment, 200000.0f, 0.001f);
		environment->cloud_light = {{1.0f, 1.0f, 1.0f, 1.0f}, {1.0f, 0.0f, 0.0f, 1.0f}, 0.0f, 0.0f};
		set_3d_active_environment(environment);
		eye.position = {100.0f, 0.0f, 100.0f};
		reset_3d_scene_lists();
	}

	static int cloud_nodes(void)
	{
		int n = 0;
		for (scene_node *node = scene_lists.clouds.far_end; node; node = node->nearer)
		{
			EXPECT_EQ(node->type, SCENE_NODE_TYPE_CLOUD);
			n++;
		}
		return n;
	}
};
}

TEST_F(clouds_ready, the_grid_around_the_eye_and_its_order)
{
	// a scan radius whose whole grid lies within the fade
	set_3d_cloud_scan_radius(2);
	get_3d_transformation_matrix(eye.attitude, 0.0f, 0.0f, 0.0f);
	insert_3d_clouds_into_scene();
	EXPECT_EQ(cloud_nodes(), 16);
	float last = -1e30f;
	int lowest_column = 99, highest_column = -99;
	for (scene_node *node = scene_lists.clouds.far_end; node; node = node->nearer)
	{
		if (node->depth >= 0.0f)
		{
			EXPECT_LE(node->depth, last == -1e30f ? node->depth : last) << "farthest first";
			last = node->depth;
		}
		lowest_column = std::min(lowest_column, (int)node->payload.values[0]);
		highest_column = std::max(highest_column, (int)node->payload.values[0]);
	}
	EXPECT_EQ(lowest_column, -2);
	EXPECT_EQ(highest_column, 1);
}

// The layer ends where it has faded out, whatever the far clip: every sector with a part
// inside the fade circle is kept, every sector wholly beyond it dropped, so no sector
// that still shows is cut off into an edge across the sky.
TEST_F(clouds_ready, sectors_kept_to_the_end_of_the_fade_whatever_the_far_clip)
{
	get_3d_transformation_matrix(eye.attitude, 0.0f, 0.0f, 0.0f);
	const double fade_radius = std::sqrt(2147483648.0);
	int expected = 0;
	for (int w = -7; w < 7; w++)
		for (int c = -7; c < 7; c++)
		{
			const double nx = std::fmax(std::fmax(c * 16384.0 - 100.0, 100.0 - (c + 1) * 16384.0), 0.0);
			const double nz = std::fmax(std::fmax(w * 16384.0 - 100.0, 100.0 - (w + 1) * 16384.0), 0.0);
			expected += std::sqrt(nx * nx + nz * nz) < fade_radius;
		}
	for (float far_clip : {200000.0f, 10000.0f})
	{
		set_3d_clip_distances(environment, far_clip, 0.001f);
		set_3d_active_environment(environment);
		reset_3d_scene_lists();
		insert_3d_clouds_into_scene();
		EXPECT_EQ(cloud_nodes(), expected) << far_clip;
		for (scene_node *node = scene_lists.clouds.far_end; node; node = node->nearer)
		{
			unsigned colour;
			float nearest = 0.0f;
			const float cx = node->payload.values[0] * 16384.0f + 8192.0f - 100.0f, cz = node->payload.values[1] * 16384.0f + 8192.0f - 100.0f;
			// the sector's nearest corner still shows
			for (float sx : {-8192.0f, 8192.0f})
				for (float sz : {-8192.0f, 8192.0f})
				{
					float opacity;
					get_3d_cloud_corner_shade(cx + sx, cz + sz, &colour, &opacity);
					nearest = std::max(nearest, opacity);
				}
			EXPECT_GT(nearest, 0.0f);
		}
	}
}

TEST_F(clouds_ready, eye_sector_truncates_toward_zero)
{
	set_3d_cloud_scan_radius(2);
	eye.position = {-100.0f, 0.0f, -100.0f};
	insert_3d_clouds_into_scene();
	int lowest = 99;
	for (scene_node *node = scene_lists.clouds.far_end; node; node = node->nearer)
		lowest = std::min(lowest, (int)node->payload.values[0]);
	EXPECT_EQ(lowest, -2);   // column 0, not -1
}

TEST_F(clouds_ready, fade_near_the_layer_and_with_distance)
{
	struct row
	{
		float eye_height;
		float factor;
	} rows[] = {{5950.0f, 0.5f}, {5900.0f, 1.0f}, {6000.0f, 0.0f}, {6050.0f, 0.5f}, {0.0f, 1.0f}};
	for (const row &r : rows)
	{
		eye.position.y = r.eye_height;
		reset_3d_scene_lists();
		insert_3d_clouds_into_scene();
		unsigned colour;
		float opacity;
		get_3d_cloud_corner_shade(0.0f, 0.0f, &colour, &opacity);
		EXPECT_NEAR(opacity, 0.8888889f * r.factor, 1e-5f) << r.eye_height;
	}
	unsigned colour;
	float opacity;
	get_3d_cloud_corner_shade(46341.0f, 0.0f, &colour, &opacity);
	EXPECT_EQ(opacity, 0.0f);
	EXPECT_EQ(get_altitude_relative_to_3d_clouds(6000.0f), 1);
	EXPECT_EQ(get_altitude_relative_to_3d_clouds(6000.5f), 2);
	EXPECT_EQ(get_altitude_relative_to_3d_clouds(0.0f), 0);
}

TEST_F(clouds_ready, shade_toward_the_cloud_light)
{
	insert_3d_clouds_into_scene();
	// Light along +z: a corner far along +z gets the second colour, one to the side the first.
	unsigned colour;
	float opacity;
	get_3d_cloud_corner_shade(0.0f, 4096.0f, &colour, &opacity);
	EXPECT_EQ(colour, 0xFF0000u);
	get_3d_cloud_corner_shade(4096.0f, 0.0f, &colour, &opacity);
	EXPECT_EQ(colour, 0xFFFFFFu);
	get_3d_cloud_corner_shade(0.5f, 0.5f, &colour, &opacity);   // under the eye
	EXPECT_EQ(colour, 0xFFFFFFu);
}

TEST_F(clouds_ready, weather_textures_and_their_weights)
{
	environment->cloud_light.colour_a.alpha = 0.5f;
	struct row
	{
		int mode, target;
		float transition;
		int first, second;
		float first_weight, second_weight;
	} rows[] = {
		{1, 2, 0.25f, DRY_TEXTURE, LIGHT_TEXTURE, 0.375f, 0.125f},
		{1, 1, 0.25f, DRY_TEXTURE, -1, 0.5f, 0.0f},
		{3, 4, 1.0f, SNOW_TEXTURE, -1, 0.5f, 0.0f},
		{3, 4, 0.0f, HEAVY_TEXTURE, -1, 0.5f, 0.0f},
	};
	for (const row &r : rows)
	{
		environment->weather_mode = r.mode;
		environment->target_weather_mode = r.target;
		environment->weather_transition = r.transition;
		reset_3d_scene_lists();
		insert_3d_clouds_into_scene();
		EXPECT_EQ(clouds_3d.first_texture, r.first);
		EXPECT_EQ(clouds_3d.second_texture, r.second);
		EXPECT_FLOAT_EQ(clouds_3d.first_weight, r.first_weight);
		EXPECT_FLOAT_EQ(clouds_3d.second_weight, r.second_weight);
	}
}

TEST_F(clouds_ready, failures)
{
	EXPECT_FATAL(set_3d_cloud_scan_radius(0), "Trying to set cloud scan radius to 0");
	EXPECT_FATAL(set_3d_cloud_scan_radius(33), "Trying to set cloud scan radius to 33");
	reset_3d_clouds();
	set_3d_cloud_texture(DRY_TEXTURE, WEATHERMODE_DRY);
	environment->target_weather_mode = WEATHERMODE_SNOW;
	EXPECT_FATAL(insert_3d_clouds_into_scene(), "Unable to draw clouds - no texture set for target weathermode: 4");
	environment->weather_mode = WEATHERMODE_HEAVY_RAIN;
	EXPECT_FATAL(insert_3d_clouds_into_scene(), "Unable to draw clouds - no texture set for current weathermode: 3");
}

// The layer seen from below fills the upper screen with the cloud colour, stronger
// overhead than toward the horizon; from within the layer nothing shows.
TEST_F(clouds_ready, drawn_from_below_and_from_within)
{
	environment->cloud_light = {{1.0f, 1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, 0.0f, 0.0f};
	get_3d_transformation_matrix(eye.attitude, 0.0f, 0.6f, 0.0f);   // looking up
	auto draw = [&] {
		std::fill(colour.begin(), colour.end(), 0);
		ASSERT_EQ(begin_3d_frame(), 1);
		set_d3d_render_state(D3DRENDERSTATE_DITHERENABLE, 0);
		insert_3d_clouds_into_scene();
		draw_3d_scene();
		end_3d_frame();
	};
	draw();
	write_picture(picture_path("cloud_layer.ppm"));
	EXPECT_GT(red(80, 10), 20);                // high up: nearly opaque white
	EXPECT_GT(red(80, 10), red(80, 110));       // toward the horizon: fainter
	EXPECT_EQ(red(80, 10), blue(80, 10));

	eye.position.y = 6000.0f;
	draw();
	EXPECT_EQ(red(80, 10), 0);
}
