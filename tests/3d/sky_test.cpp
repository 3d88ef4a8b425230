// The sky's pieces one by one: sun and glare, moon, stars, lightning, rain and snow.

#include <cmath>
#include <cstring>
#include <set>
#include <vector>

#include "tests/3d/sky_fixture.h"
#include "engine/3d/3d_lightning.h"
#include "engine/3d/3d_precipitation.h"
#include "engine/3d/3d_scene.h"
#include "engine/3d/3d_sun.h"
#include "engine/graphics/2d_draw.h"
#include "tests/support/test_support.h"

namespace
{
using sky = sky_fixture<64, 48>;

// Radians in one degree: 10.0f * DEGREE is about 0.1745.
constexpr float DEGREE = 0.017453292f;

// The tests in this file open their scenes through here. A failed assertion returns from this
// helper alone, so the calling test goes on to its own checks.
void begin(void)
{
	ASSERT_EQ(begin_d3d_scene(), 1);
	// Dithering would vary a pixel's low bits with its place on the screen, and the tests compare
	// exact channel values.
	set_d3d_render_state(D3DRENDERSTATE_DITHERENABLE, 0);
}

// Sets the sun's whole state in one go, so a test does not inherit a scale or glare from an
// earlier one. Angles are in radians. A scale of 0 leaves out the disc and a glare of 0 leaves out
// the glare, which lets a test look at one of them alone.
void set_sun(float heading, float pitch, light_colour colour, float scale, float glare)
{
	set_3d_sun_textures(TEST_SUN_TEXTURE, TEST_GLARE_TEXTURE);
	set_3d_sun_position(heading, pitch);
	set_3d_sun_colour(&colour);
	set_3d_sun_scale(scale);
	set_3d_sun_glare(glare);
}

// Counts pixels that are not 0, so it tells what was drawn only if the buffer was black before.
// Something drawn in pure black is not counted.
int changed_pixels(const std::vector<std::uint16_t> &pixels)
{
	int n = 0;
	for (std::uint16_t p : pixels)
		n += p != 0;
	return n;
}
}

TEST_F(sky, looking_into_the_sun_gives_the_full_glare)
{
	// Expected values are eight-bit channels cut down to the 5, 6 and 5 bits of a pixel: 74, 177
	// and 248 become 9, 44 and 31. At 10 degrees they are scaled by 0.14, so 177 falls to 24,
	// which is stored as 6.
	struct { float eye_heading; int red, green, blue; } cases[] =
	{
		{0.0f, 74 >> 3, 177 >> 2, 248 >> 3},
		// 10 degrees away: cos^128 is about 0.14, the glare (10, 24, 34).
		{10.0f * DEGREE, 10 >> 3, 24 >> 2, 34 >> 3},
	};
	for (const auto &c : cases)
	{
		// Back to black, so the second case does not read the glare of the first.
		std::fill(colour.begin(), colour.end(), 0);
		get_3d_transformation_matrix(eye.attitude, c.eye_heading, 0.0f, 0.0f);
		begin();
		// The sun stays at heading 0 while the eye turns. With a scale of 0 there is no disc, and
		// the centre pixel shows the glare alone.
		set_sun(0.0f, 0.0f, {1.0f, 1.0f, 1.0f, 1.0f}, 0.0f, 1.0f);
		draw_3d_sun();
		end_d3d_scene();
		EXPECT_EQ(red(width / 2, height / 2), c.red) << c.eye_heading;
		EXPECT_EQ(green(width / 2, height / 2), c.green) << c.eye_heading;
		EXPECT_EQ(blue(width / 2, height / 2), c.blue) << c.eye_heading;
	}
}

TEST_F(sky, the_disc_is_added_where_the_sun_stands)
{
	begin();
	// A little above the view's centre, no glare.
	float pitch = 0.15f;
	set_sun(0.0f, pitch, {1.0f, 0.5f, 0.25f, 1.0f}, 1.0f, 0.0f);
	// Blue 8 of 31, with red and green at 0. A background that is not black shows whether the disc
	// is added to it or replaces it.
	std::fill(colour.begin(), colour.end(), (std::uint16_t)0x0008);   // a dark blue sky
	draw_3d_sun();
	end_d3d_scene();
	// A direction at this pitch lands projection scale times tan(pitch) from the centre. It is
	// subtracted because screen y grows downward.
	float sy = height * 0.5f - environment->y_projection_scale * std::tan(pitch);
	int y = (int)std::lround(sy);
	EXPECT_EQ(red(width / 2, y), 31);
	EXPECT_NEAR(green(width / 2, y), 127 >> 2, 1);
	// A colour of 0.25 gives 63 of 255, or 7 of 31, and with the sky's 8 the sum is 15. A disc
	// that replaced the sky would give 7 and fail.
	EXPECT_NEAR(blue(width / 2, y), 8 + (63 >> 3), 1);   // added to the sky
	// Its size: 32000 at 100000, about nine pixels each side of the centre.
	float half = 16000.0f / 100000.0f * environment->x_projection_scale;
	// The last column inside the half width is still disc, and two columns past it the sky is
	// unchanged. The gap between them leaves room for rounding at the edge.
	EXPECT_EQ(red(width / 2 + (int)half - 1, y), 31);
	EXPECT_EQ(pixel(width / 2 + (int)half + 2, y), 0x0008);
	EXPECT_EQ(pixel(width / 2, height - 1), 0x0008);
}

TEST_F(sky, nothing_of_a_sun_without_size_and_glare_or_behind_the_eye)
{
	begin();
	// The first sun stands straight ahead but has neither size nor glare; the second has both but
	// stands half a turn away, behind the eye. Both go into one scene, so a pixel from either
	// fails the count below.
	set_sun(0.0f, 0.0f, {1.0f, 1.0f, 1.0f, 1.0f}, 0.0f, 0.0f);
	draw_3d_sun();
	set_sun(3.14159265f, 0.0f, {1.0f, 1.0f, 1.0f, 1.0f}, 1.0f, 1.0f);
	draw_3d_sun();
	end_d3d_scene();
	EXPECT_EQ(changed_pixels(colour), 0);
	matrix3x3 behind;
	get_3d_transformation_matrix(behind, 3.14159265f, 0.0f, 0.0f);
	sky_quad_3d quad;
	// A null list is how the quad builder says there is nothing to draw, so callers must test for
	// it before walking the vertices.
	EXPECT_EQ(get_3d_sky_quad(behind, &quad, 32000.0f, 32000.0f, 100000.0f), nullptr);
}

TEST_F(sky, a_square_over_the_screen_edge_is_clipped_not_dropped)
{
	// Half way out of the right edge of the view.
	float heading = 0.5f * MAIN_3D_HORIZONTAL_FIELD_OF_VIEW;
	matrix3x3 attitude;
	get_3d_transformation_matrix(attitude, heading, 0.0f, 0.0f);
	sky_quad_3d quad;
	clip_vertex *list = get_3d_sky_quad(attitude, &quad, 20000.0f, 20000.0f, 100000.0f);
	ASSERT_NE(list, nullptr);
	int n = 0;
	// The result is a list linked through next and ended by null. The cut runs through the middle
	// of the texture, so u stops at 0.5, with a little slack for float error.
	for (const clip_vertex *c = list; c; c = c->next, n++)
	{
		EXPECT_LE(c->screen_x, clip_rectangle.x_max);
		EXPECT_GE(c->u, 0.0f);
		EXPECT_LE(c->u, 0.5001f);   // the left half of the texture shows
	}
	// Cutting a rectangle with one upright edge leaves four corners: the two on the left and two
	// new ones on the edge.
	EXPECT_EQ(n, 4);
}

TEST_F(sky, the_moon_shines_ahead_in_its_colour)
{
	begin();
	set_3d_moon_texture(TEST_MOON_TEXTURE);
	set_3d_moon_position(0.0f, 0.0f);
	// Half of 255 is 127, stored as 15 in red and 31 in green. The fourth value is 0 here and the
	// moon still shows.
	light_colour grey = {0.5f, 0.5f, 0.5f, 0.0f};
	set_3d_moon_colour(&grey);
	draw_3d_moon();
	end_d3d_scene();
	EXPECT_EQ(red(width / 2, height / 2), 127 >> 3);
	EXPECT_EQ(green(width / 2, height / 2), 127 >> 2);
	// The corner stays black: the moon covers the middle of the view and does not fill it.
	EXPECT_EQ(pixel(0, 0), 0);
	EXPECT_EQ(get_3d_moon_colour()->red, 0.5f);
}

// ---- stars ----

namespace
{
// A file of stars straight up at distinct small angles, all of one colour.
std::vector<std::uint8_t> star_file(int count, float brightness, std::uint16_t y16 = 65535)
{
	std::vector<std::uint8_t> out;
	// Shifting the low byte out first gives the same file whatever the byte order of the machine
	// running the test.
	auto u32 = [&](std::uint32_t v) { for (int i = 0; i < 4; i++) out.push_back((std::uint8_t)(v >> (8 * i))); };
	auto f32 = [&](float f) { std::uint32_t v; std::memcpy(&v, &f, 4); u32(v); };
	auto u16 = [&](std::uint32_t v) { out.push_back((std::uint8_t)v); out.push_back((std::uint8_t)(v >> 8)); };
	u32((std::uint32_t)count);
	u32(1);
	for (float f : {1.0f, 1.0f, 1.0f, brightness})
		f32(f);
	// Offset -1 and scale 2 / 65535 spread the 16-bit coordinates over -1 to 1: 0 gives -1, 32768
	// gives just over 0 and 65535 gives 1.
	for (int i = 0; i < 3; i++)
		f32(-1.0f);
	for (int i = 0; i < 3; i++)
		f32(2.0f / 65535.0f);
	for (int i = 0; i < count; i++)
	{
		// x and z spread over a small patch of sky overhead, one star a pixel.
		u16((std::uint32_t)(32768 + (i % 20) * 600));
		u16(y16);
		u16((std::uint32_t)(32768 + (i / 20) * 600));
		// The star's colour index; 0 is the one colour in the file.
		u16(0);
	}
	return out;
}

// Star directions are about a unit long: the game's near distance lets them through.
void look_up(viewpoint &eye, environment_3d *environment)
{
	// A pitch of half pi turns the view straight up, where star_file puts its stars by default.
	get_3d_transformation_matrix(eye.attitude, 0.0f, 1.5707963f, 0.0f);
	set_3d_clip_distances(environment, 10000.0f, 0.001f);
}
}

TEST_F(sky, stars_shine_with_the_moon_and_at_most_255_of_them)
{
	look_up(eye, environment);
	set_3d_active_environment(environment);
	std::vector<std::uint8_t> file = star_file(300, 1.0f);
	read_3d_stars(file.data(), file.size(), "stars.bin");
	light_colour dark = {0.0f, 0.0f, 0.0f, 0.0f}, bright = {1.0f, 1.0f, 1.0f, 0.0f};

	// The stars take their strength from the moon's colour, so a black moon must leave the screen
	// black even with 300 stars loaded.
	set_3d_moon_colour(&dark);
	begin();
	draw_3d_stars();
	end_d3d_scene();
	EXPECT_EQ(changed_pixels(colour), 0);

	set_3d_moon_colour(&bright);
	begin();
	draw_3d_stars();
	end_d3d_scene();
	// The stars fall on separate pixels, so the number of lit pixels is the number of stars drawn.
	EXPECT_EQ(changed_pixels(colour), MAX_VISIBLE_STARS);
	// The last 45 in the file are the ones left out.
	const viewpoint *vp = &eye;
	// The first star, both sides of the limit of 255, and the last star.
	for (int i : {0, 254, 255, 299})
	{
		const star_3d &s = star_field.stars[i];
		// Works out by hand where the star should appear: stored value times scale plus offset
		// gives its direction in the world.
		vec3d d = {s.x * star_field.scale[0] + star_field.offset[0], s.y * star_field.scale[1] + star_field.offset[1],
			s.z * star_field.scale[2] + star_field.offset[2]};
		vec3d v;
		// The transposed attitude turns a world direction into the eye's axes; dividing by v.z
		// then projects it onto the screen.
		multiply_transpose_matrix3x3_vec3d(&v, vp->attitude, &d);
		int x = (int)std::lround(environment->screen_centre_x + environment->x_projection_scale * v.x / v.z);
		int y = (int)std::lround(environment->screen_centre_y - environment->y_projection_scale * v.y / v.z);
		EXPECT_EQ(pixel(x, y) != 0, i < MAX_VISIBLE_STARS) << i;
	}
	free_3d_stars();
}

TEST_F(sky, stars_fade_toward_the_horizon)
{
	// Looking at the horizon from the ground: a star at a given height shows by half of 65535.
	struct { std::uint16_t y16; bool shows; } cases[] = {{65535, true}, {49152, true}, {32768, false}, {20000, false}};
	light_colour bright = {1.0f, 1.0f, 1.0f, 0.0f};
	set_3d_moon_colour(&bright);
	for (const auto &c : cases)
	{
		look_up(eye, environment);
		set_3d_active_environment(environment);
		std::fill(colour.begin(), colour.end(), 0);
		std::vector<std::uint8_t> file = star_file(1, 1.0f, c.y16);
		// Reading again replaces the star of the case before, so one free after the loop is
		// enough.
		read_3d_stars(file.data(), file.size(), "stars.bin");
		// Turn the view to the star.
		const star_3d &s = star_field.stars[0];
		vec3d d = {s.x * star_field.scale[0] + star_field.offset[0], s.y * star_field.scale[1] + star_field.offset[1],
			s.z * star_field.scale[2] + star_field.offset[2]};
		normalise_3d_vector(&d);
		// Puts the star in the middle of the view, so a missing pixel cannot come from a star
		// beyond the screen's edges.
		get_matrix3x3_from_unit_vec3d(eye.attitude, &d);
		begin();
		draw_3d_stars();
		end_d3d_scene();
		EXPECT_EQ(changed_pixels(colour) > 0, c.shows) << c.y16;
	}
	free_3d_stars();
}

TEST_F(sky, star_files_are_checked_against_their_size_and_colours)
{
	std::vector<std::uint8_t> good = star_file(3, 1.0f);
	read_3d_stars(good.data(), good.size(), "stars.bin");
	EXPECT_EQ(star_field.star_count, 3);

	// Each case but the first changes the good file by one byte. The byte second from the end is
	// the low half of the last star's colour index, and 1 is too high with one colour. Byte 3 is
	// the top of the star count, where 0x80 makes it negative. Byte 4 set to 0 removes the colour,
	// so 56 bytes are needed and 72 are there.
	struct { const char *what; std::vector<std::uint8_t> bytes; const char *text; } cases[] =
	{
		{"short", {1, 0, 0}, "too short"},
		{"cut", std::vector<std::uint8_t>(good.begin(), good.end() - 1), "need 72 bytes, the file has 71"},
		{"longer", [&] { auto b = good; b.push_back(0); return b; }(), "the file has 73"},
		{"colour", [&] { auto b = good; b[b.size() - 2] = 1; return b; }(), "star 2 has colour 1 of 1"},
		{"negative", [&] { auto b = good; b[3] = 0x80; return b; }(), "out of range"},
		{"no colours", [&] { auto b = good; b[4] = 0; return b; }(), "need"},
	};
	for (const auto &c : cases)
	{
		// A file must pass its checks before the loaded stars are touched. That holds even for the
		// colour error, which sits in the last star.
		EXPECT_FATAL(read_3d_stars(c.bytes.data(), c.bytes.size(), "stars.bin"), c.text);
		// What was there stays.
		EXPECT_EQ(star_field.star_count, 3) << c.what;
	}
	free_3d_stars();
}

// ---- lightning ----

namespace
{
int three_frames(int) { return 3; }
// The remainder keeps the result within three consecutive bolt textures for any frame from 0 up.
int frame_texture(int, int frame) { return TEST_BOLT_TEXTURE + frame % 3; }
// The same height everywhere, so a strike's ground_y can be checked without a terrain.
float flat_ground(float, float) { return 100.0f; }
}

TEST_F(sky, strikes_run_on_the_time_of_day)
{
	initialise_3d_lightning(20, TEST_FLASH_TEXTURE);
	set_3d_lightning_texture_animation_functions(three_frames, frame_texture);
	set_3d_lightning_elevation_function(flat_ground);
	// Times are seconds of the day, so this is noon. A strike takes its start time from here,
	// which means the time must be set before the strike is started.
	set_3d_time_of_day(environment, 43200.0f);
	start_3d_lightning_strike(LIGHTNING_TYPE_FLASH, 0.3f, 100.0f, 200.0f);
	start_3d_lightning_strike(LIGHTNING_TYPE_BOLT_1, 0.3f, 100.0f, 200.0f);
	EXPECT_EQ(lightning_strikes[0].top_y, 6000.0f);
	EXPECT_EQ(lightning_strikes[0].ground_y, 100.0f);
	EXPECT_EQ(lightning_strikes[1].start_time, 43200.0f);

	set_3d_time_of_day(environment, 43200.25f);
	update_3d_lightning(environment);
	EXPECT_EQ(lightning_strikes[0].frame, 8);
	// A quarter of a second is 0.83 of the bolt's 0.3; of three frames that makes 2.5, in
	// agreement with frame 2.
	EXPECT_EQ(lightning_strikes[1].frame, 2);
	// Sweeps the bolt's life in small steps. A frame of 3 would lie past the end of the
	// three-frame animation.
	for (int i = 0; i < 300; i++)
	{
		float t = 43200.0f + (float)i * 0.001f;
		set_3d_time_of_day(environment, t);
		update_3d_lightning(environment);
		// Near 43200 a float moves in steps of 1/256, so the last time, 43200.299, is held as
		// about 43200.3008, beyond the 0.3 seconds. The frame matters only while the strike is
		// active.
		if (lightning_strikes[1].active)
		{
			EXPECT_LT(lightning_strikes[1].frame, 3) << t;
		}
	}
	set_3d_time_of_day(environment, 43200.5f);
	update_3d_lightning(environment);
	EXPECT_EQ(lightning_strikes[0].active, 0);
	EXPECT_EQ(lightning_strikes[1].active, 0);

	// Across midnight.
	set_3d_time_of_day(environment, 86399.9f);
	start_3d_lightning_strike(LIGHTNING_TYPE_FLASH, 0.3f, 0.0f, 0.0f);
	// From 86399.9 to 0.1 is 0.2 seconds once the day wraps. A plain difference would be about
	// -86400 and give no usable frame.
	set_3d_time_of_day(environment, 0.1f);
	update_3d_lightning(environment);
	EXPECT_EQ(lightning_strikes[0].active, 1);
	EXPECT_EQ(lightning_strikes[0].frame, 6);

	// Written straight into the slot to get a type that neither the update nor the drawing knows.
	lightning_strikes[0].type = 9;
	EXPECT_FATAL(update_3d_lightning(environment), "Updating unknown lightning type");
	EXPECT_FATAL(draw_3d_lightning(), "Drawing unknown lightning type");
	// These settings outlive the test, so they are put back. Initialising again also clears the
	// strike with the bad type.
	set_3d_lightning_texture_animation_functions(nullptr, nullptr);
	set_3d_lightning_elevation_function(nullptr);
	initialise_3d_lightning(20, TEST_FLASH_TEXTURE);
}

TEST_F(sky, at_most_32_strikes_and_none_without_an_environment)
{
	initialise_3d_lightning(20, TEST_FLASH_TEXTURE);
	// One more than there are slots. Slots fill in order and the extra strike is dropped, so the
	// last slot still holds x = 31 and not 32.
	for (int i = 0; i < MAX_3D_LIGHTNING_STRIKES + 1; i++)
		start_3d_lightning_strike(LIGHTNING_TYPE_FLASH, 1.0f, (float)i, 0.0f);
	int active = 0;
	for (const lightning_3d &s : lightning_strikes)
		active += s.active;
	EXPECT_EQ(active, MAX_3D_LIGHTNING_STRIKES);
	EXPECT_EQ(lightning_strikes[MAX_3D_LIGHTNING_STRIKES - 1].x, 31.0f);

	initialise_3d_lightning(20, TEST_FLASH_TEXTURE);
	set_3d_active_environment(nullptr);
	// The start time comes from the active environment; without one the call returns and leaves
	// the slot unused.
	start_3d_lightning_strike(LIGHTNING_TYPE_FLASH, 1.0f, 0.0f, 0.0f);
	EXPECT_EQ(lightning_strikes[0].active, 0);
	set_3d_active_environment(environment);
}

TEST_F(sky, flashes_light_the_cloud_base_near_the_eye_only)
{
	initialise_3d_lightning(20, TEST_FLASH_TEXTURE);
	eye.position = {0.0f, 5000.0f, 0.0f};
	get_3d_transformation_matrix(eye.attitude, 0.0f, 1.5707963f, 0.0f);   // looking up
	// The eye is 1000 below the flash. At 14000 to the side the distance is about 14036 and it is
	// drawn; at 14990 it is about 15023 and it is not.
	struct { float x; int frame; int expected; } cases[] =
	{
		{0.0f, 0, 42 >> 3}, {0.0f, 1, 85 >> 3}, {0.0f, 4, 21 >> 3}, {14000.0f, 1, 85 >> 3}, {14990.0f, 1, 0},
	};
	for (const auto &c : cases)
	{
		std::fill(colour.begin(), colour.end(), 0);
		set_3d_time_of_day(environment, 100.0f);
		// No update runs here, so the strike is written into slot 0 with its frame already chosen,
		// and the drawing uses that frame's brightness.
		lightning_strikes[0] = {c.x, 6000.0f, 0.0f, 100.0f, 1.0f, 0.0f, LIGHTNING_TYPE_FLASH, 1, c.frame};
		begin();
		draw_3d_lightning();
		end_d3d_scene();
		// 14990 to the side is still over the eye but too far away to be drawn.
		EXPECT_EQ(red(width / 2, height / 2), c.expected) << c.x << " " << c.frame;
	}
	initialise_3d_lightning(20, TEST_FLASH_TEXTURE);
}

// ---- rain and snow ----

namespace
{
// A fixed starting point for rain and snow: no wind, a fall of 64 a second and clouds at 6000. The
// seed makes the random particle places the same on each run.
struct precipitation_fixture : sky
{
	matrix3x3 attitude;

	void SetUp() override
	{
		sky::SetUp();
		get_identity_matrix3x3(attitude);
		set_random_seed(1);
		// An update at this same time has a step of 0: it can create particles but does not move
		// them.
		initialise_3d_precipitation(43200.0f);
		set_3d_precipitation_fall_speed(64.0f);
		vec3d down = {0.0f, -1.0f, 0.0f};
		set_3d_wind(&down, 0.0f);
		set_3d_snow_texture(TEST_SNOW_TEXTURE);
		set_3d_scene_cloud_height(6000.0f);
	}

	// The transition runs from 0, wholly the first weather, to 1, wholly the second.
	void weather(int from, int to, float transition)
	{
		set_3d_weather_mode(environment, from);
		set_3d_target_weather_mode(environment, to);
		set_3d_weather_transition(environment, transition);
	}
};

int snowy_everywhere(float, float) { return 1; }
}

TEST_F(precipitation_fixture, the_weather_sets_how_much_falls)
{
	// Light rain is 256 drops, heavy rain 512 and snow 256 flakes, mixed in proportion. Half way
	// from heavy rain to snow leaves 256 drops and brings 128 flakes.
	struct { int from, to; float transition; int rain, snow; } cases[] =
	{
		{WEATHERMODE_DRY, WEATHERMODE_DRY, 0.0f, 0, 0},
		{WEATHERMODE_LIGHT_RAIN, WEATHERMODE_HEAVY_RAIN, 0.0f, 256, 0},
		{WEATHERMODE_LIGHT_RAIN, WEATHERMODE_HEAVY_RAIN, 0.5f, 384, 0},
		{WEATHERMODE_LIGHT_RAIN, WEATHERMODE_HEAVY_RAIN, 1.0f, 512, 0},
		{WEATHERMODE_HEAVY_RAIN, WEATHERMODE_SNOW, 0.5f, 256, 128},
		{WEATHERMODE_SNOW, WEATHERMODE_SNOW, 0.0f, 0, 256},
	};
	for (const auto &c : cases)
	{
		// Starts from no particles, so the counts come from this case's weather alone.
		clear_3d_precipitation();
		weather(c.from, c.to, c.transition);
		update_3d_precipitation(environment, 43200.0f, attitude);
		EXPECT_EQ(precipitation.raindrops, c.rain) << c.from << " " << c.to << " " << c.transition;
		EXPECT_EQ(precipitation.snowflakes, c.snow) << c.from << " " << c.to << " " << c.transition;
		// The counters must agree with the kinds stored in the particle slots, since they are kept
		// separately.
		int kinds[3] = {};
		for (const auto &p : precipitation.particles)
			kinds[p.kind]++;
		EXPECT_EQ(kinds[PRECIPITATION_PARTICLE_RAINDROP], c.rain);
		EXPECT_EQ(kinds[PRECIPITATION_PARTICLE_SNOWFLAKE], c.snow);
	}
	// On snow-making ground rain falls as snow.
	set_3d_precipitation_terrain_function(snowy_everywhere);
	set_3d_precipitation_terrain_check(1);
	clear_3d_precipitation();
	weather(WEATHERMODE_HEAVY_RAIN, WEATHERMODE_HEAVY_RAIN, 0.0f);
	update_3d_precipitation(environment, 43200.0f, attitude);
	EXPECT_EQ(precipitation.raindrops, 0);
	// It is the heavy rain's 512 turned to flakes, not the 256 of snowy weather.
	EXPECT_EQ(precipitation.snowflakes, 512);
	set_3d_precipitation_terrain_check(0);
	set_3d_precipitation_terrain_function(nullptr);
}

TEST_F(precipitation_fixture, drops_fall_and_leave_the_box_and_none_are_made_above_the_clouds)
{
	weather(WEATHERMODE_HEAVY_RAIN, WEATHERMODE_HEAVY_RAIN, 0.0f);
	update_3d_precipitation(environment, 43200.0f, attitude);
	ASSERT_EQ(precipitation.raindrops, 512);
	float y0 = precipitation.particles[0].position.y;
	update_3d_precipitation(environment, 43200.125f, attitude);
	// An eighth of a second at 64 a second is a fall of 8.
	EXPECT_FLOAT_EQ(precipitation.particles[0].position.y, y0 - 8.0f);
	for (const auto &p : precipitation.particles)
	{
		EXPECT_GE(p.position.z, 20.0f);
		EXPECT_LE(p.position.z, 110.1f);
		// The streak runs 1.5 along the fall, straight down.
		EXPECT_NEAR(p.position.y - p.tail_y, 1.5f, 1e-4f);
		EXPECT_EQ(p.tail_x, p.position.x);
	}
	eye.position.y = 6001.0f;
	y0 = precipitation.particles[0].position.y;
	update_3d_precipitation(environment, 43200.625f, attitude);
	// Drops already made go on falling above the clouds: half a second at 64 is 32.
	EXPECT_FLOAT_EQ(precipitation.particles[0].position.y, y0 - 32.0f);
	// About 600 more of fall. With the eye above the clouds, drops that leave the box are not
	// replaced, so the count runs down to 0.
	for (int i = 0; i < 10; i++)
		update_3d_precipitation(environment, 43201.0f + (float)i, attitude);
	EXPECT_EQ(precipitation.raindrops, 0);
	// Across midnight the step is negative for one frame.
	update_3d_precipitation(environment, 86399.0f, attitude);
	update_3d_precipitation(environment, 1.0f, attitude);
	// The step is the plain difference, 1 - 86399, and is not wrapped at midnight as the
	// lightning's time is.
	EXPECT_FLOAT_EQ(precipitation.step_time, -86398.0f);
}

TEST_F(precipitation_fixture, the_box_edges_are_inside)
{
	// Dry weather makes no particles, so the count is that of the one placed by hand.
	weather(WEATHERMODE_DRY, WEATHERMODE_DRY, 0.0f);
	struct { float x; bool kept; } cases[] = {{160.0f, true}, {160.01f, false}, {-160.0f, true}, {-160.01f, false}};
	for (const auto &c : cases)
	{
		clear_3d_precipitation();
		precipitation.particles[0] = {{c.x, 0.0f, 0.0f}, 0.0f, 0.0f, 0.0f, PRECIPITATION_PARTICLE_RAINDROP};
		// The counter has to be set along with the slot, because the update takes one off it when
		// it frees the particle.
		precipitation.raindrops = 1;
		update_3d_precipitation(environment, 43200.0f, attitude);
		EXPECT_EQ(precipitation.raindrops, c.kept ? 1 : 0) << c.x;
	}
}

TEST_F(precipitation_fixture, rain_and_snow_draw_in_front_of_the_eye)
{
	weather(WEATHERMODE_HEAVY_RAIN, WEATHERMODE_SNOW, 0.5f);
	update_3d_precipitation(environment, 43200.0f, attitude);
	environment->ambient_light = {0.25f, 0.25f, 0.25f, 0.0f};
	set_3d_active_environment(environment);
	begin();
	draw_3d_precipitation();
	end_d3d_scene();
	// A loose lower bound: the particles lie at random places and may overlap or miss the screen.
	EXPECT_GT(changed_pixels(colour), 100);
	// A flake behind the eye is let go.
	precipitation.particles[0].position = {0.0f, 0.0f, -5.0f};
	// Saved before drawing, because freeing the particle overwrites its kind and the test must
	// still know which counter to look at.
	int kind = precipitation.particles[0].kind;
	int count = kind == PRECIPITATION_PARTICLE_RAINDROP ? precipitation.raindrops : precipitation.snowflakes;
	begin();
	draw_3d_precipitation();
	end_d3d_scene();
	// It is the drawing, without an update, that frees the particle and lowers its counter.
	EXPECT_EQ(precipitation.particles[0].kind, PRECIPITATION_PARTICLE_FREE);
	EXPECT_EQ(kind == PRECIPITATION_PARTICLE_RAINDROP ? precipitation.raindrops : precipitation.snowflakes, count - 1);
}
