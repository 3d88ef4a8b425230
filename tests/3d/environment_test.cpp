// 3D environments: key lookup by time of day, weather blends, activation and the game's
// own day.

#include <cmath>

#include <gtest/gtest.h>

#include "tests/3d/clip_fixture.h"
#include "engine/3d/3d_frame.h"
#include "engine/graphics/2d_draw.h"
#include "engine/d3d/d3d.h"
#include "tests/support/test_support.h"

namespace
{
// Times of day are seconds since midnight, so a table entry of 4.5f * HOUR is 04:30, or 16200, and
// a whole day is 86400.
constexpr float HOUR = 3600.0f;

// Gives each test a new environment for a 640 by 480 view with no light keys yet, so a test sees
// just the keys it adds. Values are read back by running the full environment update and looking
// at the fields it leaves behind.
struct environment_fixture : ::testing::Test
{
	environment_3d *environment = nullptr;
	// Activation hands out the address of this viewpoint, not a copy, so it has to live at least
	// as long as the environment does.
	viewpoint eye{};

	void SetUp() override
	{
		environment = make_test_3d_environment(&eye, 640, 480);
	}

	void TearDown() override
	{
		// The activation test destroys its environment early and sets the pointer to null, so that
		// the same one is not destroyed a second time here.
		destroy_3d_environment(environment);
	}

	// An ambient key whose red carries the value to look up.
	void add_value(int weather, float value, float time)
	{
		// Full red, 255, scaled by the value makes the resulting ambient red equal to the value
		// itself: 0.4 goes in and 0.4 comes out.
		add_3d_ambient_light_key(environment, weather, make_colour(255, 0, 0, 0), value, time);
	}

	// The update works out the sun, moon, cloud and shadow lights as well as the ambient one, so
	// every weather in use needs keys of those kinds too, or the call ends in a fatal error. Some
	// tests call this just for that update and ignore the result.
	float ambient_red_at(float time)
	{
		set_3d_light_mode(environment, LIGHTMODE_KEYFRAMED);
		set_3d_time_of_day(environment, time);
		update_3d_environment(environment);
		return environment->ambient_light.red;
	}

	// Used by tests that loop over a table, so that keys added or freed for one row do not carry
	// over into the next. The pointer is replaced, which leaves just the newest environment for
	// TearDown.
	void start_again(void)
	{
		destroy_3d_environment(environment);
		environment = make_test_3d_environment(&eye, 640, 480);
	}

	// The keys the update needs besides the ambient ones, plain, for the weather modes.
	void add_other_keys(int weather)
	{
		colour black = make_colour(0, 0, 0, 0);
		// One key at time 0 is enough for each kind, since a lone key holds all day. The last
		// argument is the key's time, and the one before it is the flag that says whether the sun
		// or moon gives light.
		add_3d_sun_key(environment, weather, 1.0f, 1.0f, black, 1.0f, black, 1.0f, 0.0f, 0.0f, 0, 0.0f);
		add_3d_moon_key(environment, weather, 1.0f, 0.0f, black, 1.0f, black, 1.0f, 0.0f, 0.0f, 0, 0.0f);
		add_3d_cloud_light_key(environment, weather, black, black, 0.0f, 0.0f, 0.0f);
		add_3d_shadow_light_key(environment, weather, black, 0.0f);
	}
};
}

TEST_F(environment_fixture, keys_looked_up_by_time_of_day)
{
	// Keys at 22:00 and 04:30 only: after the last key the values run toward the first
	// across midnight; before the first key they are the first key's.
	add_value(WEATHERMODE_DRY, 0.2f, 22.0f * HOUR);
	// This earlier time is added after the later one, so the lookup gives the expected values only
	// if adding a key sorts it by time.
	add_value(WEATHERMODE_DRY, 0.8f, 4.5f * HOUR);
	add_other_keys(WEATHERMODE_DRY);
	// From 22:00 to 04:30 is 23400 seconds, so 23:00 lies 3600 / 23400 of the way and gives about
	// 0.292. At 01:00 the time is before the first key, so the value is already 0.8 and not a
	// point on the run across midnight. At 13:15, halfway through the 17.5 hours between the keys,
	// the result is 0.5.
	struct { float time; float expected; } cases[] =
	{
		{23.0f * HOUR, 0.2f + 3600.0f / 23400.0f * 0.6f},
		{1.0f * HOUR, 0.8f},
		{4.5f * HOUR, 0.8f},
		{22.0f * HOUR, 0.2f + 0.0f},
		{13.25f * HOUR, 0.2f + (13.25f - 4.5f) / 17.5f * 0.6f},
		{0.0f, 0.8f},
	};
	for (const auto &c : cases)
		EXPECT_NEAR(ambient_red_at(c.time), c.expected, 1e-5f) << c.time;
}

// With no second key to run toward, times before, at and after the key must all give its value.
TEST_F(environment_fixture, a_single_key_holds_all_day)
{
	add_value(WEATHERMODE_DRY, 0.4f, 12.0f * HOUR);
	add_other_keys(WEATHERMODE_DRY);
	for (float t : {0.0f, 11.0f * HOUR, 12.0f * HOUR, 23.9f * HOUR})
		EXPECT_FLOAT_EQ(ambient_red_at(t), 0.4f) << t;
}

TEST_F(environment_fixture, a_key_at_an_existing_time_goes_after_it)
{
	add_value(WEATHERMODE_DRY, 0.0f, 50.0f);
	add_value(WEATHERMODE_DRY, 0.1f, 100.0f);
	add_value(WEATHERMODE_DRY, 0.3f, 200.0f);
	// Goes in after the other key at 100 but before the one at 200, though it is added last.
	add_value(WEATHERMODE_DRY, 0.2f, 100.0f);
	add_other_keys(WEATHERMODE_DRY);
	// The time of the two equal keys yields the first of them; past it the later one leads.
	EXPECT_NEAR(ambient_red_at(100.0f), 0.1f, 1e-6f);
	// Halfway from the later equal key, 0.2, to 0.3 gives 0.25; had the new key been put before
	// the old one, the run would start at 0.1 and give 0.2.
	EXPECT_NEAR(ambient_red_at(150.0f), 0.25f, 1e-6f);
	// The run up to time 100 ends at the first equal key: halfway from 0.0 to 0.1 is 0.05.
	EXPECT_NEAR(ambient_red_at(75.0f), 0.05f, 1e-6f);
	int n = 0;
	// Walking the list as well as reading the counter shows that the equal key was added and did
	// not replace the old one, and that both agree.
	for (ambient_key_3d *k = environment->ambient_keys[WEATHERMODE_DRY]; k; k = k->next)
		n++;
	EXPECT_EQ(n, 4);
	EXPECT_EQ(environment->ambient_key_count, 4);
}

TEST_F(environment_fixture, headings_and_pitches_turn_forward_through_a_whole_turn)
{
	colour black = make_colour(0, 0, 0, 0);
	// A large drop is taken as passing through a whole turn. From 6.0 to 0.5 the forward way is
	// 0.783, half of that leads to 6.392, and taking off 2 pi leaves 0.108. A small drop, 1.5 to
	// 0.5, simply runs backward. A rise is followed directly even when the way back through 0
	// would be shorter, so 0.5 to 6.0 passes 3.25.
	struct { float from, to, fraction, expected; } cases[] =
	{
		{5.49779f, 0.0f, 0.5f, 5.8905f},                    // 04:30 to dawn, through 2 pi
		{6.0f, 0.5f, 0.5f, 6.0f + 0.5f * (0.5f + 6.28318530718f - 6.0f) - 6.28318530718f},
		{0.5f, 1.5f, 0.5f, 1.0f},                           // the short way is the direct one
		{1.5f, 0.5f, 0.25f, 1.25f},                         // backward only without a wrap
		{0.5f, 6.0f, 0.5f, 3.25f},                          // never backward through 0
	};
	for (const auto &c : cases)
	{
		start_again();
		add_value(WEATHERMODE_DRY, 0.0f, 0.0f);
		add_other_keys(WEATHERMODE_DRY);
		// Removes the plain sun key just added with the others, leaving only the two whose angles
		// are being tested.
		free_3d_sun_keys(environment);
		add_3d_sun_key(environment, WEATHERMODE_DRY, 1.0f, 0.0f, black, 1.0f, black, 1.0f, 0.0f, c.from, 1, 1000.0f);
		add_3d_sun_key(environment, WEATHERMODE_DRY, 1.0f, 0.0f, black, 1.0f, black, 1.0f, 0.0f, c.to, 1, 2000.0f);
		// Called for the update alone. The keys stand at 1000 and 2000, so a fraction of 0.25 asks
		// for time 1250.
		ambient_red_at(1000.0f + 1000.0f * c.fraction);
		EXPECT_NEAR(environment->sun_state.pitch, c.expected, 1e-4f) << c.from << " to " << c.to;
	}
}

// Each weather has a single ambient key, so the hour does not matter and only the transition moves
// the result: 0.25 of the way from 0.2 to 0.6 is 0.3.
TEST_F(environment_fixture, weather_blends_by_the_transition)
{
	add_value(WEATHERMODE_DRY, 0.2f, 0.0f);
	add_other_keys(WEATHERMODE_DRY);
	add_value(WEATHERMODE_SNOW, 0.6f, 0.0f);
	add_other_keys(WEATHERMODE_SNOW);
	set_3d_target_weather_mode(environment, WEATHERMODE_SNOW);
	struct { float transition; float expected; } cases[] = {{0.0f, 0.2f}, {0.5f, 0.4f}, {1.0f, 0.6f}, {0.25f, 0.3f}};
	for (const auto &c : cases)
	{
		set_3d_weather_transition(environment, c.transition);
		EXPECT_NEAR(ambient_red_at(12.0f * HOUR), c.expected, 1e-6f) << c.transition;
	}
}

// At a transition of 0 only the current weather is looked up, at 1 only the target, and in between
// both, so missing keys are fatal only when their weather has a share in the blend.
TEST_F(environment_fixture, only_the_weathers_in_use_need_keys)
{
	add_value(WEATHERMODE_DRY, 0.2f, 0.0f);
	add_other_keys(WEATHERMODE_DRY);
	set_3d_target_weather_mode(environment, WEATHERMODE_HEAVY_RAIN);
	set_3d_weather_transition(environment, 0.0f);
	EXPECT_FLOAT_EQ(ambient_red_at(0.0f), 0.2f);
	set_3d_weather_transition(environment, 0.5f);
	// Heavy rain, mode 3, now has a share but no keys, and the message must name that mode and not
	// the current one.
	EXPECT_FATAL(ambient_red_at(0.0f), "Unable to calculate the ambient light - no settings have been specified for weather mode 3");
	// A transition of exactly 1 uses the target alone, even when the current weather has none.
	set_3d_weather_mode(environment, WEATHERMODE_LIGHT_RAIN);
	set_3d_target_weather_mode(environment, WEATHERMODE_DRY);
	set_3d_weather_transition(environment, 1.0f);
	EXPECT_FLOAT_EQ(ambient_red_at(0.0f), 0.2f);
	set_3d_weather_transition(environment, 0.5f);
	// Below 1 the current weather, light rain, counts again, and it is the one without keys.
	EXPECT_FATAL(ambient_red_at(0.0f), "for weather mode 2");
}

TEST_F(environment_fixture, each_kind_of_key_names_itself_when_missing)
{
	struct { void (*free_keys)(environment_3d *); const char *text; } cases[] =
	{
		{free_3d_ambient_light_keys, "Unable to calculate the ambient light - no settings have been specified for weather mode 1"},
		{free_3d_sun_keys, "Unable to calculate the sun light - no settings have been specified for mode 1"},
		{free_3d_moon_keys, "Unable to calculate the moon light - no settings have been specified for mode 1"},
		{free_3d_cloud_light_keys, "Unable to calculate the cloud light - no settings have been specified for weather mode 1"},
		{free_3d_shadow_light_keys, "Unable to calculate the shadow light - no settings have been specified for weather mode 1"},
		{free_3d_fog_keys, "Unable to calculate the fog levels - no settings have been specified for weather mode 1"},
	};
	for (const auto &c : cases)
	{
		start_again();
		// Fog keys are needed only in this mode; without it the last row would update without an
		// error.
		set_3d_fogmode(environment, FOGMODE_KEYFRAMED);
		add_main_3d_environment_keys(environment);
		c.free_keys(environment);
		// Reading the ambient red runs the whole update, so it reaches the missing kind whichever
		// one was freed.
		EXPECT_FATAL(ambient_red_at(0.0f), c.text);
	}
}

TEST_F(environment_fixture, weather_modes_from_outside_fall_back_to_dry)
{
	// The modes kept run from 1 to 4. The values just outside, 0 and 5, fall back like the far
	// ones, and no error is raised.
	struct { int given, kept; } cases[] = {{1, 1}, {4, 4}, {0, 1}, {5, 1}, {-1, 1}, {1000000, 1}};
	for (const auto &c : cases)
	{
		set_3d_weather_mode(environment, c.given);
		set_3d_target_weather_mode(environment, c.given);
		EXPECT_EQ(get_3d_weather_mode(environment), c.kept) << c.given;
		EXPECT_EQ(get_3d_target_weather_mode(environment), c.kept) << c.given;
	}
}

TEST_F(environment_fixture, modes_outside_their_ranges_are_fatal)
{
	EXPECT_FATAL(set_3d_fogmode(environment, 0), "Unknown fogmode in set_3d_fogmode");
	EXPECT_FATAL(set_3d_fogmode(environment, 4), "Unknown fogmode in set_3d_fogmode");
	EXPECT_FATAL(set_3d_light_mode(environment, 3), "Trying to set an unknown light mode for 3d environment");
	EXPECT_FATAL(set_3d_light_mode(environment, -1), "Trying to set an unknown light mode for 3d environment");
	// A newly created environment has not been given a fog mode yet, and setting fog distances
	// before choosing one is fatal.
	environment_3d *fresh = create_3d_environment();
	EXPECT_FATAL(set_3d_fog_distances(fresh, 0.0f, 100.0f), "Unknown fogmode");
	destroy_3d_environment(fresh);
	// Unlike the weather setters, which fall back to dry, adding a key for a weather out of range
	// is fatal.
	EXPECT_FATAL(add_3d_fog_key(environment, 5, 1.0f, 0.0f, 1.0f, 0.0f), "weather mode 5");
}

TEST_F(environment_fixture, activation_hands_the_view_to_the_clipper_fog_and_lighting)
{
	set_3d_fogmode(environment, FOGMODE_OFF);
	set_3d_fog_distances(environment, 0.0f, 7000.0f);
	// The far clip is set beyond the fog end of 7000 on purpose, so that activation has to pull it
	// in. The near distance of 0.5 gives the reciprocal 2.0 checked below.
	set_3d_clip_distances(environment, 10000.0f, 0.5f);
	set_3d_viewport(environment, 10.0f, 20.0f, 300.0f, 200.0f);
	environment->ambient_light = {0.25f, 0.5f, 0.75f, 0.0f};
	light_colour white = {1.0f, 1.0f, 1.0f, 0.0f};
	vec3d down = {0.0f, -1.0f, 0.0f};
	set_3d_directional_light(environment, &white, &down, 1);
	environment->shadow_intensity = 0.003f;
	set_3d_active_environment(environment);

	EXPECT_EQ(get_3d_active_environment(), environment);
	EXPECT_EQ(current_3d_viewpoint, &eye);
	// Fog mode 3 still ends the view at the fog end.
	EXPECT_EQ(d3d_state.fog_on, 0);
	EXPECT_FLOAT_EQ(environment->far_clip_distance, 7000.0f);
	EXPECT_FLOAT_EQ(clip_3d.far_distance, 7000.0f);
	EXPECT_FLOAT_EQ(clip_3d.near_distance, 0.5f);
	EXPECT_FLOAT_EQ(clip_3d.near_reciprocal, 2.0f);
	EXPECT_FLOAT_EQ(clip_rectangle.x_min, 10.0f);
	EXPECT_FLOAT_EQ(clip_rectangle.y_max, 200.0f);
	EXPECT_FLOAT_EQ(ambient_3d_light.colour.blue, 0.75f);
	// The light list points into the environment itself, so it is valid only while that
	// environment exists.
	EXPECT_EQ(current_3d_lights, &environment->fixed_light);
	EXPECT_EQ(main_3d_light, &environment->fixed_light);
	// The ratio compares the tangent of the environment's horizontal angle with that of a fixed
	// reference angle, and comes to about 1.0004 here.
	EXPECT_NEAR(field_of_view_ratio, std::tan(1.0471975) / std::tan(1.047023018271467), 1e-5);
	// Too faint a shadow is no shadow.
	EXPECT_EQ(object_3d_shadow_flag, 0);
	environment->shadow_intensity = 0.004f;
	// Activation is what passes the intensity on, so the environment is activated again after the
	// change. The limit for a visible shadow lies between 0.003 and 0.004.
	set_3d_active_environment(environment);
	EXPECT_EQ(object_3d_shadow_flag, 1);

	set_3d_fogmode(environment, FOGMODE_FIXED);
	set_3d_active_environment(environment);
	EXPECT_EQ(d3d_state.fog_on, 1);
	EXPECT_FLOAT_EQ(d3d_state.fog_end, 7000.0f);

	// Destroying the active environment must also clear the active pointers, or later drawing
	// would use freed memory.
	destroy_3d_environment(environment);
	environment = nullptr;
	EXPECT_EQ(get_3d_active_environment(), nullptr);
	EXPECT_EQ(current_3d_viewpoint, nullptr);
}

// Each scale is half the screen size over the tangent of half the angle: a right angle across 640
// gives 320 / tan(45 degrees) = 320. The ratio takes the tangent of the whole horizontal angle
// instead, so 0.5 gives about 0.316, and the vertical angle plays no part in it.
TEST_F(environment_fixture, projection_scales_follow_the_field_of_view)
{
	set_3d_field_of_view(environment, 640.0f, 480.0f, 1.5707963f, 1.0f);
	EXPECT_NEAR(environment->x_projection_scale, 320.0f, 1e-3f);
	EXPECT_NEAR(environment->y_projection_scale, 240.0f / std::tan(0.5f), 1e-3f);
	set_3d_field_of_view(environment, 640.0f, 480.0f, 0.5f, 0.4f);
	set_3d_active_environment(environment);
	EXPECT_NEAR(field_of_view_ratio, std::tan(0.5) / std::tan(1.047023018271467), 1e-6);
	// The main view's own angle is a hair wider than the reference one.
	set_3d_field_of_view(environment, 640.0f, 480.0f, MAIN_3D_HORIZONTAL_FIELD_OF_VIEW, MAIN_3D_VERTICAL_FIELD_OF_VIEW);
	set_3d_active_environment(environment);
	EXPECT_NEAR(field_of_view_ratio, std::tan(1.0471975) / std::tan(1.047023018271467), 1e-6);
	EXPECT_GT(field_of_view_ratio, 1.0f);
}

TEST_F(environment_fixture, fog_scale_reaches_every_weather)
{
	// The keys have to exist first, since the test looks for the scale inside each of them.
	add_main_3d_environment_keys(environment);
	set_3d_fog_scale(environment, 0.7f);
	set_3d_fogmode(environment, FOGMODE_KEYFRAMED);
	set_3d_light_mode(environment, LIGHTMODE_KEYFRAMED);
	for (int weather = WEATHERMODE_DRY; weather < WEATHERMODE_LAST; weather++)
		for (fog_key_3d *k = environment->fog_keys[weather]; k; k = k->next)
			EXPECT_FLOAT_EQ(k->scale, 0.7f);
	set_3d_time_of_day(environment, 12.0f * HOUR);
	update_3d_environment(environment);
	// The dry noon fog end is 10000, and 0.7 of that is 7000.
	EXPECT_FLOAT_EQ(environment->fog_end, 7000.0f);
}

TEST_F(environment_fixture, view_outcodes_against_the_field_of_view_planes)
{
	set_3d_active_environment(environment);
	float h = MAIN_3D_HORIZONTAL_FIELD_OF_VIEW, v = MAIN_3D_VERTICAL_FIELD_OF_VIEW;
	EXPECT_EQ(get_3d_view_outcode(0.0f, 0.0f, 100.0f), 0);
	// Just past each plane by the margin of 10.1.
	float z = 100.0f;
	// Solves x * cos(h) - z * sin(h) = 10.2 for x, which puts the point 10.2 outside the side
	// plane, just over the margin. With h at 60 degrees and z at 100, x is about 193.6.
	float x = (z * std::sin(h) + 10.2f) / std::cos(h);
	float y = (z * std::sin(v) + 10.2f) / std::cos(v);
	EXPECT_EQ(get_3d_view_outcode(-x, 0.0f, z), CLIP_LEFT);
	EXPECT_EQ(get_3d_view_outcode(x, 0.0f, z), CLIP_RIGHT);
	EXPECT_EQ(get_3d_view_outcode(0.0f, -y, z), CLIP_TOP);
	EXPECT_EQ(get_3d_view_outcode(0.0f, y, z), CLIP_BOTTOM);
}

// ---- the game's day ----

namespace
{
// The same fixture filled with the game's own keys, with light and fog both read from them.
struct game_day : environment_fixture
{
	void SetUp() override
	{
		// The base has to run first, because it creates the environment the keys are added to.
		environment_fixture::SetUp();
		add_main_3d_environment_keys(environment);
		set_3d_light_mode(environment, LIGHTMODE_KEYFRAMED);
		set_3d_fogmode(environment, FOGMODE_KEYFRAMED);
	}

	// Current and target weather are set alike, so the result is that weather's own value whatever
	// the transition is.
	void at(int weather, float time)
	{
		set_3d_weather_mode(environment, weather);
		set_3d_target_weather_mode(environment, weather);
		set_3d_time_of_day(environment, time);
		update_3d_environment(environment);
	}
};
}

TEST_F(game_day, fog_follows_the_day)
{
	// The equal values at 23:00 and 02:00 show the night fog staying level across midnight. In
	// every row the fog starts at the eye.
	struct { int weather; float time; float fog_end; } cases[] =
	{
		{WEATHERMODE_DRY, 7.5f * HOUR, 9000.0f},
		{WEATHERMODE_DRY, 2.0f * HOUR, 6000.0f},
		{WEATHERMODE_DRY, 23.0f * HOUR, 6000.0f},
		{WEATHERMODE_DRY, 12.0f * HOUR, 10000.0f},
		{WEATHERMODE_LIGHT_RAIN, 12.0f * HOUR, 9000.0f},
		{WEATHERMODE_HEAVY_RAIN, 19.5f * HOUR, 4000.0f},
		{WEATHERMODE_SNOW, 4.5f * HOUR, 3000.0f},
	};
	for (const auto &c : cases)
	{
		at(c.weather, c.time);
		EXPECT_NEAR(environment->fog_end, c.fog_end, 0.5f) << c.weather << " " << c.time;
		EXPECT_FLOAT_EQ(environment->fog_start, 0.0f);
	}
}

TEST_F(game_day, sun_and_moon_through_the_day)
{
	at(WEATHERMODE_DRY, 12.0f * HOUR);
	// Noon: overhead, lit, casting shadows.
	EXPECT_NEAR(environment->sun_light.position.y, 1.0f, 1e-4f);
	EXPECT_EQ(environment->sun_state.light_flag, 1);
	EXPECT_EQ(environment->moon_state.light_flag, 0);
	EXPECT_EQ(environment->shadow_flag, 1);
	EXPECT_FLOAT_EQ(environment->shadow_intensity, 1.0f);
	// The key's colour byte is scaled by its intensity: 128 / 255 * 1.5 is about 0.753.
	EXPECT_NEAR(environment->sun_state.light.red, 128.0f / 255.0f * 1.5f, 1e-5f);

	at(WEATHERMODE_HEAVY_RAIN, 12.0f * HOUR);
	EXPECT_NEAR(environment->sun_state.disc.red, 0.2f, 1e-6f);
	at(WEATHERMODE_HEAVY_RAIN, 19.5f * HOUR);
	EXPECT_NEAR(environment->sun_state.disc.red, 0.05f, 1e-6f);
	EXPECT_FLOAT_EQ(environment->sun_state.disc_scale, 2.0f);

	// 01:00: the sun is out, the moon lights the scene and casts no shadow.
	at(WEATHERMODE_DRY, 1.0f * HOUR);
	EXPECT_EQ(environment->sun_state.light_flag, 0);
	EXPECT_EQ(environment->moon_state.light_flag, 1);
	EXPECT_EQ(environment->shadow_flag, 0);
	EXPECT_NEAR(environment->moon_state.light.blue, 41.0f / 255.0f, 1e-6f);
}

// Dry shadows are yellow at 06:00 and red at 19:30. Snow at the same early hour has no red in its
// shadow, so the tint belongs to the weather and not just to the time.
TEST_F(game_day, only_dry_weather_has_coloured_shadows_at_dawn_and_dusk)
{
	at(WEATHERMODE_DRY, 6.0f * HOUR);
	EXPECT_FLOAT_EQ(environment->shadow_red, 1.0f);
	EXPECT_FLOAT_EQ(environment->shadow_green, 1.0f);
	EXPECT_FLOAT_EQ(environment->shadow_blue, 0.0f);
	at(WEATHERMODE_DRY, 19.5f * HOUR);
	EXPECT_FLOAT_EQ(environment->shadow_green, 0.0f);
	EXPECT_FLOAT_EQ(environment->shadow_red, 1.0f);
	at(WEATHERMODE_SNOW, 6.0f * HOUR);
	EXPECT_FLOAT_EQ(environment->shadow_red, 0.0f);
}

// Steps through every weather in half hours, 48 times a day, to catch a gap between keys that the
// chosen hours above would miss. The fog limits are the thickest and clearest values of the day,
// and at no time may both sun and moon be without light.
TEST_F(game_day, every_time_and_weather_updates)
{
	for (int weather = WEATHERMODE_DRY; weather < WEATHERMODE_LAST; weather++)
		for (float t = 0.0f; t < 86400.0f; t += 1800.0f)
		{
			at(weather, t);
			EXPECT_GE(environment->fog_end, 3000.0f);
			EXPECT_LE(environment->fog_end, 10000.0f);
			EXPECT_GE(environment->ambient_light.red, 0.0f);
			EXPECT_LE(environment->ambient_light.red, 1.0f);
			EXPECT_TRUE(environment->sun_state.light_flag || environment->moon_state.light_flag) << weather << " " << t;
		}
}

TEST_F(game_day, clouds_redden_toward_the_sun_only_at_a_clear_sunset)
{
	// the colour the clouds take on the light's side: a sunset's red under a clear sky
	// at dusk, grey under rain and snow at any hour (no pink snow clouds at noon)
	for (int weather = WEATHERMODE_DRY; weather < WEATHERMODE_LAST; weather++)
		for (float t = 0.0f; t < 86400.0f; t += 1800.0f)
		{
			at(weather, t);
			const auto &c = environment->cloud_light.colour_b;
			// Compares red with the weaker of the other two, so pink, with its high blue, counts
			// as reddened as well as orange does, while a grey gives 0.
			const bool reddened = c.red - std::fmin(c.green, c.blue) > 0.1f;
			// The steps are whole multiples of 1800, which a float holds exactly, so 18:00 and
			// 21:00 themselves are tested and both count as evening.
			const bool clear_evening = weather == WEATHERMODE_DRY && t >= 18.0f * HOUR && t <= 21.0f * HOUR;
			// Equality checks both ways: the red must be there in a clear evening and absent at
			// 17:30, at 21:30 and in every other weather.
			EXPECT_EQ(reddened, clear_evening) << weather << " " << t / HOUR;
		}
}
