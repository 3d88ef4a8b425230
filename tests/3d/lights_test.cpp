// Lights: the environments' dynamic lists, the frame's list and object light colours.

#include <gtest/gtest.h>

#include "engine/3d/3d_environment.h"
#include "engine/3d/3d_frame.h"
#include "engine/3d/3d_lights.h"
#include "tests/support/test_support.h"

namespace
{
// Each test starts with an empty environment of its own and three point lights that are on no
// list. Lists link the lights through their own next and previous, so a test can put the same
// three on the environment's list or on the frame's list. The lights belong to the fixture, which
// destroys them itself after the environment.
struct lights_fixture : ::testing::Test
{
	environment_3d *environment = nullptr;
	light_3d *lights[3] = {};

	void SetUp() override
	{
		environment = create_3d_environment();
		vec3d origin = {0.0f, 0.0f, 0.0f};
		for (auto &l : lights)
			l = create_light(LIGHT_3D_TYPE_POINT, &origin, 40000.0f, 1.0f, 1.0f, 1.0f);
	}

	void TearDown() override
	{
		// The active environment is cleared before the destroy, so that the global does not go on
		// naming freed memory.
		set_3d_active_environment(nullptr);
		destroy_3d_environment(environment);
		for (auto l : lights)
			destroy_light(l);
	}

	// Follows the next links from the head of the frame's list and returns the lights in order.
	// The limit of 1000 ends the walk if a bad link ever makes the list circular, so a test then
	// fails instead of hanging.
	std::vector<light_3d *> frame_list(void)
	{
		std::vector<light_3d *> list;
		for (light_3d *l = current_3d_lights; l && list.size() < 1000; l = l->next)
			list.push_back(l);
		return list;
	}
};
}

TEST_F(lights_fixture, a_light_is_made_with_its_values)
{
	vec3d at = {1.0f, 2.0f, 3.0f};
	light_3d *l = create_light(LIGHT_3D_TYPE_POINT, &at, 40000.0f, 0.5f, 0.25f, 0.125f);
	EXPECT_EQ(l->type, LIGHT_3D_TYPE_POINT);
	EXPECT_FLOAT_EQ(l->position.z, 3.0f);
	EXPECT_FLOAT_EQ(l->radius, 40000.0f);
	EXPECT_FLOAT_EQ(l->colour.green, 0.25f);
	EXPECT_EQ(l->next, nullptr);
	set_light_colour(l, 1.0f, 0.0f, 0.0f);
	set_light_radius(l, 100.0f);
	EXPECT_FLOAT_EQ(l->colour.red, 1.0f);
	EXPECT_FLOAT_EQ(l->radius, 100.0f);
	destroy_light(l);
}

TEST_F(lights_fixture, dynamic_lights_go_first_and_only_once)
{
	// The result is the former head of the list, so null for the first light and lights[0] for the
	// second. A light already on the list is itself returned, which is lights[0] again, so the
	// links have to be checked as well to tell the two cases apart.
	EXPECT_EQ(add_light_to_3d_environment(environment, lights[0]), nullptr);
	EXPECT_EQ(add_light_to_3d_environment(environment, lights[1]), lights[0]);
	// Adding a light again returns it and leaves the order alone.
	EXPECT_EQ(add_light_to_3d_environment(environment, lights[0]), lights[0]);
	EXPECT_EQ(environment->dynamic_lights, lights[1]);
	EXPECT_EQ(lights[1]->next, lights[0]);
	EXPECT_EQ(lights[0]->previous, lights[1]);
	EXPECT_EQ(lights[0]->next, nullptr);

	// lights[1] is the head here. Removing it must move the head on, clear the new head's previous
	// and clear the removed light's own links, or it would still lead into the list.
	remove_light_from_3d_environment(environment, lights[1]);
	EXPECT_EQ(environment->dynamic_lights, lights[0]);
	EXPECT_EQ(lights[0]->previous, nullptr);
	EXPECT_EQ(lights[1]->next, nullptr);
	remove_light_from_3d_environment(environment, lights[0]);
	EXPECT_EQ(environment->dynamic_lights, nullptr);
	EXPECT_EQ(lights[0]->previous, nullptr);
	EXPECT_EQ(lights[0]->next, nullptr);
	// lights[2] was never added. Taking an absent light from an environment is a fatal error,
	// whereas remove_light_from_list ignores one.
	EXPECT_FATAL(remove_light_from_3d_environment(environment, lights[2]),
		"Trying to remove light from environment, but its not in there in the first place!");
}

TEST_F(lights_fixture, the_frame_list_is_built_from_the_environment)
{
	add_light_to_3d_environment(environment, lights[0]);
	add_light_to_3d_environment(environment, lights[1]);
	// The fill lights derive from these values: a green of 0.5 gives 0.1 from below and 0.05 from
	// above, and the highlight of 0.5 gives the same two numbers.
	environment->sun_light.colour = {1.0f, 0.5f, 0.25f, 0.0f};
	environment->sun_light.specular_intensity = 0.5f;

	// built_in is the expected start of the frame's list, with nullptr standing for a fill light,
	// which has no address known to the test. Sun and moon together give moon, sun, two fills and
	// then the two dynamic lights, six in all. The moon alone brings no fills, and the fixed modes
	// ignore both flags.
	struct { int light_mode, sun, moon; std::vector<const light_3d *> built_in; } cases[] =
	{
		{LIGHTMODE_KEYFRAMED, 1, 0, {&environment->sun_light, nullptr, nullptr}},
		{LIGHTMODE_KEYFRAMED, 1, 1, {&environment->moon_light, &environment->sun_light, nullptr, nullptr}},
		{LIGHTMODE_KEYFRAMED, 0, 1, {&environment->moon_light}},
		{LIGHTMODE_KEYFRAMED, 0, 0, {}},
		{LIGHTMODE_FIXED, 1, 1, {&environment->fixed_light}},
		{LIGHTMODE_FIXED_DIRECTIONAL, 0, 0, {&environment->fixed_light}},
	};
	for (const auto &c : cases)
	{
		environment->light_mode = c.light_mode;
		environment->sun_state.light_flag = c.sun;
		environment->moon_state.light_flag = c.moon;
		set_3d_frame_lights(environment);
		std::vector<light_3d *> list = frame_list();
		// The 2 are the dynamic lights. This must stop the test when it fails, because the
		// indexing below relies on the size.
		ASSERT_EQ(list.size(), c.built_in.size() + 2) << c.light_mode << c.sun << c.moon;
		for (size_t i = 0; i < c.built_in.size(); i++)
			if (c.built_in[i])
			{
				EXPECT_EQ(list[i], c.built_in[i]) << i;
			}
			else
			{
				// The fill lights: from below at a fifth, from above at a tenth of the sun.
				bool below = list[i]->position.y < 0.0f;
				// The sign of the fill light's height tells which of the two it is, so its share
				// of the sun can be chosen without assuming an order.
				float share = below ? 0.2f : 0.1f;
				EXPECT_FLOAT_EQ(list[i]->colour.green, 0.5f * share);
				EXPECT_FLOAT_EQ(list[i]->specular_intensity, 0.5f * share);
				EXPECT_EQ(list[i]->type, LIGHT_3D_TYPE_DIRECTIONAL);
				// The fill from below comes straight after the sun and the one from above follows
				// it. Index i - 1 is valid because each case with fills has the sun before them.
				EXPECT_EQ(below, list[i - 1] == &environment->sun_light);
			}
		// With neither sun nor moon the list starts with a dynamic light, and the main light is
		// left unchecked.
		if (!c.built_in.empty())
		{
			EXPECT_EQ(main_3d_light, list[0]);
		}
		// The dynamic lights follow, reached through their own links.
		EXPECT_EQ(list[list.size() - 2], lights[1]);
		EXPECT_EQ(list[list.size() - 1], lights[0]);
	}
}

TEST_F(lights_fixture, main_light_and_removal_on_the_frame_list)
{
	clear_light_list();
	append_light_to_list(lights[0]);
	append_light_to_list(lights[1]);
	append_light_to_list(lights[2]);
	// Moves a light that is already listed to the front, turning 0, 1, 2 into 2, 0, 1, and makes
	// it the main light. The others keep their order.
	make_main_light(lights[2]);
	EXPECT_EQ(frame_list(), (std::vector<light_3d *>{lights[2], lights[0], lights[1]}));
	EXPECT_EQ(main_3d_light, lights[2]);
	EXPECT_EQ(lights[0]->previous, lights[2]);
	remove_light_from_list(lights[0]);
	EXPECT_EQ(frame_list(), (std::vector<light_3d *>{lights[2], lights[1]}));
	EXPECT_EQ(lights[1]->previous, lights[2]);
	remove_light_from_list(lights[2]);
	EXPECT_EQ(current_3d_lights, lights[1]);
	EXPECT_EQ(lights[1]->previous, nullptr);
	remove_light_from_list(lights[0]);   // not on it: nothing happens
	remove_light_from_list(lights[1]);
	EXPECT_EQ(current_3d_lights, nullptr);
	EXPECT_EQ(lights[1]->next, nullptr);
	EXPECT_EQ(get_number_of_frame_lights(), 0);
}

TEST_F(lights_fixture, the_frame_list_counts_at_most_128_lights)
{
	std::vector<light_3d *> many;
	vec3d origin = {0.0f, 0.0f, 0.0f};
	for (int i = 0; i < 200; i++)
	{
		many.push_back(create_light(LIGHT_3D_TYPE_POINT, &origin, 1.0f, 1.0f, 1.0f, 1.0f));
		add_light_to_3d_environment(environment, many.back());
	}
	environment->light_mode = LIGHTMODE_KEYFRAMED;
	environment->sun_state.light_flag = 1;
	set_3d_frame_lights(environment);
	// Sun, two fills and 200 dynamic lights would come to 203, but the count stops at 128. The
	// built-in lights go in first, so the sun still heads the list.
	EXPECT_EQ(get_number_of_frame_lights(), MAX_3D_FRAME_LIGHTS);
	EXPECT_EQ(current_3d_lights, &environment->sun_light);
	// Each light leaves the environment before it is destroyed, since its neighbours' links point
	// straight at it.
	for (auto l : many)
	{
		remove_light_from_3d_environment(environment, l);
		destroy_light(l);
	}
}

TEST_F(lights_fixture, object_light_colours_scale_the_ambient_and_hide_the_lights)
{
	environment->visual_mode = VISUAL_MODE_NORMAL;
	environment->ambient_light = {0.5f, 0.5f, 0.5f, 0.0f};
	environment->light_mode = LIGHTMODE_FIXED;
	// Making the environment active already loads the frame's ambient light and light list, so no
	// frame has to begin before they are read.
	set_3d_active_environment(environment);
	light_3d *before = current_3d_lights;
	ASSERT_NE(before, nullptr);

	// Black scales the ambient to nothing and the light list is hidden until the restore, which
	// brings back both the same head and the ambient of 0.5.
	set_object_light_colour(0x000000);
	EXPECT_EQ(current_3d_lights, nullptr);
	EXPECT_FLOAT_EQ(ambient_3d_light.colour.red, 0.0f);
	EXPECT_FLOAT_EQ(ambient_3d_light.colour.blue, 0.0f);
	restore_object_light_colour();
	EXPECT_EQ(current_3d_lights, before);
	EXPECT_FLOAT_EQ(ambient_3d_light.colour.red, 0.5f);

	// Each channel is ambient * byte / 255 * 1.8666. Red is 0.5 * 1.8666, about 0.933; blue, with
	// 0x89 = 137, comes to about 0.501.
	set_object_light_colour(0xFF0089);
	EXPECT_NEAR(ambient_3d_light.colour.red, 0.5f * 1.8666f, 1e-5f);
	EXPECT_FLOAT_EQ(ambient_3d_light.colour.green, 0.0f);
	EXPECT_NEAR(ambient_3d_light.colour.blue, 0.5f * 137.0f / 255.0f * 1.8666f, 1e-5f);
	restore_object_light_colour();

	// The sensor view turns the colour into one grey factor.
	environment->visual_mode = VISUAL_MODE_SENSOR;
	// Blue weighs 0.11 in the grey, so all three channels become 0.5 * 0.11 * 1.8666, about 0.103.
	set_object_light_colour(0x0000FF);
	for (float c : {ambient_3d_light.colour.red, ambient_3d_light.colour.green, ambient_3d_light.colour.blue})
		EXPECT_NEAR(c, 0.5f * 0.11f * 1.8666f, 1e-5f);
	restore_object_light_colour();

	// An empty list stays empty.
	clear_light_list();
	// The head saved here is null, and the restore must put null back rather than a head left from
	// an earlier call.
	set_object_light_colour(0x808080);
	restore_object_light_colour();
	EXPECT_EQ(current_3d_lights, nullptr);
}

TEST_F(lights_fixture, directional_and_ambient_settings)
{
	light_colour colour = {0.1f, 0.2f, 0.3f, 0.4f};
	vec3d direction = {0.0f, 0.0f, 1.0f};
	// A directional light keeps its direction in position, which is why the z of 1 is looked for
	// there.
	set_3d_directional_light(environment, &colour, &direction, 1);
	EXPECT_EQ(environment->fixed_light.type, LIGHT_3D_TYPE_DIRECTIONAL);
	EXPECT_FLOAT_EQ(environment->fixed_light.colour.alpha, 0.4f);
	EXPECT_FLOAT_EQ(environment->fixed_light.position.z, 1.0f);
	EXPECT_EQ(environment->shadow_flag, 1);
	// The 7 is a marker: set_3d_ambient_light_colour writes red, green and blue and leaves alpha
	// alone, while set_3d_ambient_light further down replaces all four.
	environment->ambient_light.alpha = 7.0f;
	light_colour ambient = {0.5f, 0.6f, 0.7f, 0.0f};
	set_3d_ambient_light_colour(environment, &ambient);
	EXPECT_FLOAT_EQ(environment->ambient_light.green, 0.6f);
	EXPECT_FLOAT_EQ(environment->ambient_light.alpha, 7.0f);
	set_3d_ambient_light(environment, &ambient);
	EXPECT_FLOAT_EQ(environment->ambient_light.alpha, 0.0f);
}
