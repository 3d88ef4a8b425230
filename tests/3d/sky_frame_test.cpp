// A whole sky drawn in one 3D frame through the device, in the game's order: stars, sun,
// moon, the scene, rain, lightning. Pixels are checked where each thing stands, and the
// frames are written as pictures (sky_frame.ppm, night_sky.ppm) to look at.

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "tests/3d/sky_fixture.h"
#include "engine/3d/3d_frame.h"
#include "engine/3d/3d_lightning.h"
#include "engine/3d/3d_precipitation.h"
#include "engine/3d/3d_scene.h"
#include "engine/3d/3d_sun.h"
#include "engine/platform/paths.h"
#include "tests/support/demo_installation.h"
#include "tests/support/test_support.h"

namespace
{
using sky_frame = sky_fixture<160, 120>;

constexpr std::uint16_t BACKGROUND = 0x0008;   // a dark blue: blue 8 of 31

vec3d direction(float heading, float pitch)
{
	return {std::cos(pitch) * std::sin(heading), std::sin(pitch), std::cos(pitch) * std::cos(heading)};
}

struct screen_point
{
	int x, y;
};

screen_point project(const environment_3d *environment, const viewpoint &eye, const vec3d &d)
{
	vec3d v;
	multiply_transpose_matrix3x3_vec3d(&v, eye.attitude, &d);
	return {(int)std::lround(environment->screen_centre_x + environment->x_projection_scale * v.x / v.z),
		(int)std::lround(environment->screen_centre_y - environment->y_projection_scale * v.y / v.z)};
}

std::uint16_t to_u16(float unit)
{
	return (std::uint16_t)std::lround((unit + 1.0f) * 0.5f * 65535.0f);
}

// Stars at given directions, each with its own colour.
std::vector<std::uint8_t> star_file(const std::vector<vec3d> &stars, const std::vector<light_colour> &colours)
{
	std::vector<std::uint8_t> out;
	auto u32 = [&](std::uint32_t v) { for (int i = 0; i < 4; i++) out.push_back((std::uint8_t)(v >> (8 * i))); };
	auto f32 = [&](float f) { std::uint32_t v; std::memcpy(&v, &f, 4); u32(v); };
	auto u16 = [&](std::uint32_t v) { out.push_back((std::uint8_t)v); out.push_back((std::uint8_t)(v >> 8)); };
	u32((std::uint32_t)stars.size());
	u32((std::uint32_t)colours.size());
	for (const light_colour &c : colours)
		for (float f : {c.red, c.green, c.blue, c.alpha})
			f32(f);
	for (int i = 0; i < 3; i++)
		f32(-1.0f);
	for (int i = 0; i < 3; i++)
		f32(2.0f / 65535.0f);
	for (size_t i = 0; i < stars.size(); i++)
	{
		u16(to_u16(stars[i].x));
		u16(to_u16(stars[i].y));
		u16(to_u16(stars[i].z));
		u16((std::uint32_t)i);
	}
	return out;
}

int bolt_frames(int) { return 1; }
int bolt_texture(int, int) { return TEST_BOLT_TEXTURE; }
float ground(float, float) { return 0.0f; }
}

TEST_F(sky_frame, sun_moon_stars_rain_and_a_bolt_in_one_frame)
{
	// A bolt texture that is white only down its middle.
	{
		std::uint16_t *texels = raster_get_texture_texels(system_textures[TEST_BOLT_TEXTURE].texture, 0, nullptr);
		for (int i = 0; i < 64; i++)
			texels[i] = (i % 8 == 3 || i % 8 == 4) ? 0xFFFF : 0x0000;
		raster_texture_changed(system_textures[TEST_BOLT_TEXTURE].texture);
	}
	get_3d_transformation_matrix(eye.attitude, 0.0f, 0.3f, 0.0f);   // looking a little up
	set_3d_clip_distances(environment, 10000.0f, 0.001f);
	environment->ambient_light = {0.125f, 0.125f, 0.125f, 0.0f};
	set_3d_active_environment(environment);

	const float sun_heading = -0.35f, sun_pitch = 0.32f, moon_heading = 0.35f, moon_pitch = 0.45f;
	light_colour sun_colour = {0.5f, 0.25f, 0.0f, 1.0f}, moon_colour = {0.5f, 0.5f, 0.5f, 0.0f};
	set_3d_sun_textures(TEST_SUN_TEXTURE, TEST_GLARE_TEXTURE);
	set_3d_sun_position(sun_heading, sun_pitch);
	set_3d_sun_colour(&sun_colour);
	set_3d_sun_scale(1.0f);
	set_3d_sun_glare(0.0f);
	set_3d_moon_texture(TEST_MOON_TEXTURE);
	set_3d_moon_position(moon_heading, moon_pitch);
	set_3d_moon_colour(&moon_colour);

	// One star alone, one behind the moon.
	const vec3d lone = direction(0.15f, 0.55f), hidden = direction(moon_heading, moon_pitch);
	std::vector<std::uint8_t> stars = star_file({lone, hidden}, {{1.0f, 1.0f, 0.0f, 1.0f}, {0.0f, 1.0f, 0.0f, 1.0f}});
	read_3d_stars(stars.data(), stars.size(), "stars.bin");

	// A raindrop across the sun's disc.
	initialise_3d_precipitation(0.0f);
	vec3d sun_at = direction(sun_heading, sun_pitch);
	precipitation.particles[0] = {{sun_at.x * 20.0f, sun_at.y * 20.0f, sun_at.z * 20.0f}, sun_at.x * 20.0f, sun_at.y * 20.0f - 1.5f,
		sun_at.z * 20.0f, PRECIPITATION_PARTICLE_RAINDROP};
	precipitation.raindrops = 1;

	// A bolt straight ahead, 12 km away (within the 15 km lightning is drawn to).
	initialise_3d_lightning(20, TEST_FLASH_TEXTURE);
	set_3d_lightning_texture_animation_functions(bolt_frames, bolt_texture);
	set_3d_lightning_elevation_function(ground);
	set_3d_time_of_day(environment, 1000.0f);
	start_3d_lightning_strike(LIGHTNING_TYPE_BOLT_1, 1.0f, 0.0f, 12000.0f);

	std::fill(colour.begin(), colour.end(), BACKGROUND);
	ASSERT_EQ(begin_3d_frame(), 1);
	set_d3d_render_state(D3DRENDERSTATE_DITHERENABLE, 0);
	draw_3d_stars();
	draw_3d_sun();
	draw_3d_moon();
	draw_3d_scene();
	draw_3d_precipitation();
	draw_3d_lightning();
	end_3d_frame();
	write_picture(picture_path("sky_frame.ppm"));

	// The sun added to the sky where it stands: red 127, green 63 over the blue.
	screen_point sun = project(environment, eye, sun_at);
	int sun_x = sun.x + 4;   // beside the raindrop
	EXPECT_NEAR(red(sun_x, sun.y), 127 >> 3, 1);
	EXPECT_NEAR(green(sun_x, sun.y), 63 >> 2, 1);
	EXPECT_NEAR(blue(sun_x, sun.y), 8, 1);
	// The raindrop over the sun: blended after it, so the red stays the sun's while the
	// drop's grey lifts green and blue.
	int drop_pixels = 0;
	for (int y = sun.y; y <= sun.y + 8; y++)
		if (green(sun.x, y) > (63 >> 2) + 1)
		{
			drop_pixels++;
			EXPECT_NEAR(red(sun.x, y), 127 >> 3, 1) << y;
		}
	EXPECT_GT(drop_pixels, 0);

	// The lone star blended into the sky: alpha = brightness x moonlight, faded by height.
	screen_point star = project(environment, eye, lone);
	float y16 = (float)to_u16(lone.y), fade = std::fmin(1.0f, (1.0f - y16 * 1.5259021896696422e-05f) * 2.0f);
	int alpha = (int)((1.0f - fade * fade) * (float)(int)(0.5f * 255.0f));
	EXPECT_NEAR(red(star.x, star.y), (255 * alpha / 255) >> 3, 1);
	EXPECT_NEAR(blue(star.x, star.y), (66 * (255 - alpha) / 255) >> 3, 1);

	// The moon added over the star behind it: green above the moon's own grey.
	screen_point moon = project(environment, eye, hidden);
	EXPECT_NEAR(red(moon.x, moon.y), 127 >> 3, 1);
	EXPECT_GT(green(moon.x, moon.y), (127 >> 2) + 4);
	EXPECT_NEAR(red(moon.x + 3, moon.y), 127 >> 3, 1);
	EXPECT_NEAR(green(moon.x + 3, moon.y), 127 >> 2, 1);

	// The bolt, last and added, is white down the middle from the ground up.
	screen_point bolt = project(environment, eye, {0.0f, 3000.0f, 12000.0f});
	EXPECT_EQ(pixel(bolt.x, bolt.y), 0xFFFF);
	screen_point foot = project(environment, eye, {0.0f, 0.0f, 12000.0f});
	EXPECT_EQ(pixel(bolt.x, foot.y - 2), 0xFFFF);
	EXPECT_EQ(pixel(bolt.x + 30, bolt.y), BACKGROUND);
	screen_point top = project(environment, eye, {0.0f, 6000.0f, 12000.0f});
	EXPECT_EQ(pixel(bolt.x, top.y - 2), BACKGROUND);

	set_3d_lightning_texture_animation_functions(nullptr, nullptr);
	set_3d_lightning_elevation_function(nullptr);
	initialise_3d_lightning(20, TEST_FLASH_TEXTURE);
	free_3d_stars();
	clear_3d_precipitation();
}

namespace
{
using generated_sky = sky_fixture<480, 360>;

int generated_bolt_frames(int) { return 3; }
int generated_bolt_texture(int, int frame) { return 759 + frame; }
}

// The generated textures and star field under the game's own day: a clear night with the
// moon, a bolt and a flash in the clouds, and the setting sun at dusk, when no star shows.
TEST_F(generated_sky, the_generated_night_sky)
{
	const std::string night = picture_path("night_sky.ppm"), dusk = picture_path("dusk_sky.ppm");
	temporary_folder folder;
	current_folder_guard keep_folder;
	std::string error;
	ASSERT_TRUE(copy_demo_installation(folder.path, {"textures", "stars"}, &error)) << error;
	ASSERT_EQ(chdir(folder.file("fxdrask").c_str()), 0);
	platform_set_installation_root(folder.path.c_str());
	for (int index : made)
	{
		raster_destroy_texture(system_textures[index].texture);
		system_textures[index] = {};
	}
	made.clear();
	ASSERT_EQ(initialise_hardware_textures(), 1);
	ASSERT_EQ(load_system_textures("..\\common\\3ddata\\textures.bin"), 1);
	load_3d_stars("..\\common\\3ddata\\stars.bin");
	EXPECT_GT(star_field.star_count, 2000);

	add_main_3d_environment_keys(environment);
	set_3d_light_mode(environment, LIGHTMODE_KEYFRAMED);
	set_3d_fogmode(environment, FOGMODE_FIXED);
	set_3d_clip_distances(environment, 10000.0f, 0.001f);
	set_3d_sun_textures(791, 792);
	set_3d_moon_texture(769);
	set_3d_lightning_texture_animation_functions(generated_bolt_frames, generated_bolt_texture);

	// Toward the moon at night; toward the setting sun at dusk.
	struct { float time; float heading, pitch; std::string picture; bool stars; } cases[] =
	{
		{23.0f * 3600.0f, 1.45f, 0.85f, night, true},
		{19.0f * 3600.0f, 4.36f, 0.2f, dusk, false},
	};
	for (const auto &c : cases)
	{
		get_3d_transformation_matrix(eye.attitude, c.heading, c.pitch, 0.0f);
		set_3d_time_of_day(environment, c.time);
		update_3d_environment(environment);
		set_3d_active_environment(environment);
		initialise_3d_lightning(20, 762);
		start_3d_lightning_strike(LIGHTNING_TYPE_FLASH, 0.3f, 2000.0f, 4000.0f);
		start_3d_lightning_strike(LIGHTNING_TYPE_BOLT_1, 0.3f, 9000.0f, -1500.0f);
		set_3d_time_of_day(environment, c.time + 0.1f);
		update_3d_lightning(environment);
		std::fill(colour.begin(), colour.end(), (std::uint16_t)0x0002);
		ASSERT_EQ(begin_3d_frame(), 1);
		draw_3d_stars();
		int star_pixels = 0;
		end_3d_frame();
		for (std::uint16_t p : colour)
			star_pixels += p != 0x0002;
		ASSERT_EQ(begin_3d_frame(), 1);
		draw_3d_sun();
		draw_3d_moon();
		draw_3d_lightning();
		end_3d_frame();
		write_picture(c.picture);
		if (c.stars)
			EXPECT_GT(star_pixels, 100) << c.picture;
		else
			EXPECT_EQ(star_pixels, 0) << c.picture;
	}
	free_3d_stars();
	initialise_3d_lightning(20, 762);
	set_3d_lightning_texture_animation_functions(nullptr, nullptr);
	free_system_textures();
	platform_set_installation_root(nullptr);
}
