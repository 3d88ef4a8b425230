// The generated installation's objects and sky: everything the generator writes loads,
// every scene is one the game names, the gunships turn their rotors by sub-object id,
// and the sky drawn from its images looks like a sky.

#include "tests/3d/device_fixture.h"
#include "tests/support/demo_installation.h"
#include "tests/support/test_support.h"

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <unistd.h>

#include "engine/3d/3d_horizon.h"
#include "engine/3d/3d_instances.h"
#include "engine/3d/3d_object_names.h"
#include "engine/3d/3d_objects.h"
#include "engine/platform/paths.h"
#include "tools/fxgen/gen_objects.h"

namespace {

// One generated installation for the whole file, its objects loaded.
struct generated_installation
{
	// Declared before keep_folder, so it is built first and destroyed last: the folder still
	// exists when the guard is destroyed.
	temporary_folder root;
	current_folder_guard keep_folder;

	// A constructor cannot hold ASSERT checks, so a failure here is only recorded and building
	// goes on. SetUp then stops each test if the objects did not initialise. The steps depend on
	// each other: the files must be copied before the process can move into fxdrask, and both the
	// folder and the root must be set before the load.
	generated_installation()
	{
		std::string error;
		EXPECT_TRUE(copy_demo_installation(root.path, {"objects", "horizon"}, &error)) << error;
		// The object paths below begin with "..", which from fxdrask leads to the installation's
		// common folder.
		EXPECT_EQ(chdir(root.file("fxdrask").c_str()), 0);
		platform_set_installation_root(root.path.c_str());
		load_3d_objects("..\\common\\3ddata\\3dobjs.bin", "..\\common\\3ddata\\3dobjs.pts", "..\\common\\3ddata\\3dobjs.tex",
			"..\\common\\3ddata\\3dobjdb.bin");
	}
	// This body runs before the members are destroyed, so the objects are released and the root is
	// cleared while the folder is still there.
	~generated_installation()
	{
		deinitialise_3d_objects();
		platform_set_installation_root(nullptr);
	}
};

// Held here rather than in the fixture, because the test framework builds a new fixture object for
// each test while loading happens once per suite.
std::unique_ptr<generated_installation> installation;

struct generated_set : device_fixture<96, 72>
{
	// drawn_sky inherits this, so each of the two suites makes its own installation and frees it
	// at the end.
	static void SetUpTestSuite() { installation = std::make_unique<generated_installation>(); }
	static void TearDownTestSuite() { installation.reset(); }
	void SetUp() override
	{
		// Switched on first so that it also covers the device's own set-up. It is switched off
		// last in TearDown for the same reason.
		set_fatal_errors_throw(true);
		device_fixture::SetUp();
		ASSERT_EQ(get_3d_objects_initialised(), 1);
	}
	void TearDown() override
	{
		device_fixture::TearDown();
		set_3d_horizon_functions(nullptr, nullptr);
		set_fatal_errors_throw(false);
	}
};

// Main object 0 counts as none, so a scene with main object 0 still counts as written if it has
// sub-objects.
bool scene_written(int index)
{
	return objects_3d_scene_database[index].main_object != 0 || objects_3d_scene_database[index].number_of_sub_objects != 0;
}

// A failed search is recorded as a test failure but does not stop the caller, which still gets the
// search data back. Check result_sub_object before using it where the search may fail.
object_3d_sub_object_search_data find(object_3d_instance *instance, int id, int number = 0)
{
	object_3d_sub_object_search_data s = {};
	s.search_source = instance;
	s.sub_object_id = id;
	s.sub_object_number = number;
	EXPECT_EQ(find_object_3d_sub_object(&s), SUB_OBJECT_SEARCH_RESULT_OBJECT_FOUND) << "scene " << instance->object_3d_index << " id " << id << " #" << number;
	return s;
}

// Asks for number 0, 1, 2 and so on until a search fails; the first number not found is the count.
// With two main rotors, 0 and 1 are found, 2 is not, and 2 is returned. An id that is absent gives
// 0. This relies on the numbers running without gaps.
int count_sub_objects(object_3d_instance *instance, int id)
{
	int n = 0;
	for (;; n++)
	{
		object_3d_sub_object_search_data s = {};
		s.search_source = instance;
		s.sub_object_id = id;
		s.sub_object_number = n;
		if (find_object_3d_sub_object(&s) != SUB_OBJECT_SEARCH_RESULT_OBJECT_FOUND)
			return n;
	}
}

float distance(vec3d a, vec3d b)
{
	return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

}  // namespace

TEST_F(generated_set, EveryWrittenSceneIsOneTheGameNames)
{
	int written = 0;
	for (int i = 1; i < OBJECT_3D_LAST; i++)
		if (scene_written(i))
		{
			written++;
			EXPECT_STRNE(object_3d_name_table[i].name, "") << "scene " << i << " has no name";
		}
	// Without this floor an empty database would pass, since the loop above would have nothing to
	// check.
	EXPECT_GT(written, 1000);
	// the horizon is the smooth untextured dome round the eye
	const object_3d &dome = objects_3d_data[objects_3d_scene_database[OBJECT_3D_HORIZON].main_object];
	EXPECT_GT(dome.number_of_points, 100);
	// The box must reach both above and below zero, so the dome continues under the eye's level.
	EXPECT_GT(dome.bounding_box.ymax, 0.0f);
	EXPECT_LT(dome.bounding_box.ymin, 0.0f);
	// Masking with both flags and comparing with one checks two things at once: smooth must be set
	// and textured must be clear. Other flags are ignored.
	for (int s = 0; s < dome.number_of_surfaces; s++)
		EXPECT_EQ(dome.surfaces[s].flags & (SURFACE_FLAG_TEXTURED | SURFACE_FLAG_SMOOTH), (unsigned)SURFACE_FLAG_SMOOTH);
}

TEST_F(generated_set, EachGunshipTurnsItsRotorsBySubObjectId)
{
	for (int gunship : {1, 6, 11, 12})
	{
		SCOPED_TRACE(object_3d_name_table[gunship].name);
		object_3d_instance *instance = create_object_3d_instance(gunship);
		// With no rotation on the instance the mast stands along world y, so the distances below
		// can be measured in the x-z plane.
		get_identity_matrix3x3(instance->attitude);

		// the coaxial gunship has two main rotors and no tail rotor
		const int rotors = count_sub_objects(instance, ID_MAIN_ROTOR);
		EXPECT_EQ(rotors, gunship == 11 ? 2 : 1);
		for (int number = 0; number < rotors; number++)
		{
			SCOPED_TRACE(number);
			// Each search below starts from the part found before it: rotor, hub, blade, segment.
			// That ties the parts to this rotor, which matters when the gunship has two.
			object_3d_sub_object_search_data rotor = find(instance, ID_MAIN_ROTOR, number);
			ASSERT_NE(rotor.result_sub_object, nullptr);
			object_3d_sub_object_search_data hub = {};
			hub.search_source = instance;
			hub.sub_object_id = ID_ROTOR_HUB;
			ASSERT_EQ(find_object_3d_sub_object_from_sub_object(&rotor, &hub), SUB_OBJECT_SEARCH_RESULT_OBJECT_FOUND);
			object_3d_sub_object_search_data blade = {};
			blade.search_source = instance;
			blade.sub_object_id = ID_ROTOR_BLADE;
			ASSERT_EQ(find_object_3d_sub_object_from_sub_object(&hub, &blade), SUB_OBJECT_SEARCH_RESULT_OBJECT_FOUND);
			object_3d_sub_object_search_data tip = {};
			tip.search_source = instance;
			tip.sub_object_id = ID_ROTOR_BLADE_SEGMENT;
			// Numbers start at 0, so this asks for the second segment of the blade.
			tip.sub_object_number = 1;
			ASSERT_EQ(find_object_3d_sub_object_from_sub_object(&blade, &tip), SUB_OBJECT_SEARCH_RESULT_OBJECT_FOUND);
			// Only the presence of these three is checked; the results are dropped.
			find(instance, ID_ROTOR_DISC);
			find(instance, ID_ROTOR_SLOW_PART);
			find(instance, ID_ROTOR_FAST_PART);

			// turning the hub carries the blade tip round the mast; the mast stays
			viewpoint mast, before, after;
			get_3d_sub_object_world_viewpoint(hub.result_sub_object, &mast);
			get_3d_sub_object_world_viewpoint(tip.result_sub_object, &before);
			// The heading is in radians, and one radian is what the 0.5 in the chord check below
			// comes from.
			hub.result_sub_object->heading += 1.0f;
			get_3d_sub_object_world_viewpoint(tip.result_sub_object, &after);
			const float radius = std::hypot(before.position.x - mast.position.x, before.position.z - mast.position.z);
			EXPECT_GT(radius, 3.0f);
			EXPECT_NEAR(std::hypot(after.position.x - mast.position.x, after.position.z - mast.position.z), radius, 0.01f * radius);
			// A point turned by an angle moves along a chord of 2 * radius * sin(angle / 2). For
			// one radian and a radius of 5 that is 10 * 0.479, about 4.79, with 0.1 allowed either
			// way.
			EXPECT_NEAR(distance(before.position, after.position), 2.0f * radius * std::sin(0.5f), 0.02f * radius);
		}

		// the tail rotor turns about the sideways axis
		if (gunship == 11)
		{
			EXPECT_EQ(count_sub_objects(instance, ID_TAIL_ROTOR_BLADES), 0);
			// The continue skips the destroy at the end of the loop, so the instance has to be
			// released here.
			destroy_object_3d_instance(instance);
			continue;
		}
		object_3d_sub_object_search_data tail = find(instance, ID_TAIL_ROTOR_BLADES);
		viewpoint tail_before, tail_after;
		get_3d_sub_object_world_viewpoint(tail.result_sub_object, &tail_before);
		tail.result_sub_object->pitch += 1.0f;
		get_3d_sub_object_world_viewpoint(tail.result_sub_object, &tail_after);
		// The turn is about the part's own origin, so its position must not move and only its
		// attitude may change.
		EXPECT_NEAR(distance(tail_before.position, tail_after.position), 0.0f, 0.001f);
		// Sums the absolute change over the nine matrix elements. Starting from an identity
		// attitude, one radian changes two elements by 0.46 and two by 0.84, about 2.6 in all,
		// well over the limit of 0.5.
		float changed = 0.0f;
		for (int r = 0; r < 3; r++)
			for (int c = 0; c < 3; c++)
				changed += std::fabs(tail_before.attitude[r][c] - tail_after.attitude[r][c]);
		EXPECT_GT(changed, 0.5f);
		find(instance, ID_TAIL_ROTOR_DISC);
		destroy_object_3d_instance(instance);
	}
}

// ---- the sky ----

namespace {

struct drawn_sky : generated_set
{
	void SetUp() override
	{
		generated_set::SetUp();
		// Comes after the base set-up, which provides the environment that the images are added
		// to.
		set_3d_game_horizon(environment, "..\\common\\3ddata\\horizon\\");
	}

	// Current and target weather are set alike so that no second weather is mixed in. The update
	// has to come before the drawing, because it works out the point colours for the new time and
	// weather. Call look first, as the eye is used as it stands.
	void draw_at(float time, int weather)
	{
		set_3d_weather_mode(environment, weather);
		set_3d_target_weather_mode(environment, weather);
		set_3d_time_of_day(environment, time);
		update_3d_horizon(environment);
		// Clearing makes a pixel the dome misses read as black, and keeps an earlier draw in the
		// same test from showing through.
		std::fill(colour.begin(), colour.end(), 0);
		ASSERT_EQ(begin_d3d_scene(), 1);
		draw_3d_horizon();
		end_d3d_scene();
	}

	void look(float heading, float pitch)
	{
		get_3d_transformation_matrix(eye.attitude, heading, pitch, 0.0f);
	}

	// A weighted sum for comparisons only, with red and blue counted twice: a pixel of 4, 4, 4
	// gives 20.
	static int brightness(int x, int y) { return red(x, y) * 2 + green(x, y) + blue(x, y) * 2; }
};

}  // namespace

TEST_F(drawn_sky, TheImagesAreCachedForTheGeneratedDome)
{
	// One name for each of the four weathers. Nothing is loaded here, since SetUp has already
	// added the images.
	for (const char *name : {"dry6am", "lr12pm", "hr9pm", "snow12am"})
		EXPECT_TRUE(file_exists_on_disk(installation->root.file(std::string("common/3ddata/horizon/") + name + ".bin"))) << name;
}

TEST_F(drawn_sky, NoonIsBlueOverheadAndPaleAtTheHorizon)
{
	look(0.0f, 0.3f);
	// Times are seconds since midnight, so 43200 is 12 * 3600, noon.
	draw_at(43200.0f, WEATHERMODE_DRY);
	for (int x = 0; x < width; x += 8)
	{
		EXPECT_GT(blue(x, 1), red(x, 1) + 8) << x;
		// paler further down
		EXPECT_GT(brightness(x, height - 2), brightness(x, 1)) << x;
	}
	// the fog colour is the horizon's
	EXPECT_GT(environment->horizon.fog_colour.blue, environment->horizon.fog_colour.red);
	EXPECT_GT(environment->horizon.fog_colour.blue, 150);
}

TEST_F(drawn_sky, DawnGlowsInTheEastAndMidnightIsDark)
{
	look(1.22f, 0.1f);
	draw_at(21600.0f, WEATHERMODE_DRY);
	// Kept in variables because the next draw overwrites the colour buffer. The sample lies a
	// little below the middle of a view pitched slightly up, so it falls near the horizon.
	const int east_red = red(width / 2, height / 2 + 4), east_blue = blue(width / 2, height / 2 + 4);
	EXPECT_GT(east_red, east_blue + 4);
	// Adding pi turns the view to face the opposite way at the same time of day.
	look(1.22f + 3.1416f, 0.1f);
	draw_at(21600.0f, WEATHERMODE_DRY);
	EXPECT_LT(red(width / 2, height / 2 + 4), east_red);

	look(0.0f, 0.3f);
	draw_at(0.0f, WEATHERMODE_DRY);
	for (int x = 0; x < width; x += 8)
		EXPECT_LT(brightness(x, 1), 20) << x;
}

TEST_F(drawn_sky, RainGreysTheNoonSky)
{
	look(0.0f, 0.4f);
	draw_at(43200.0f, WEATHERMODE_DRY);
	// The lead of blue over red measures how blue the sky is. If dry weather gives a lead of 60,
	// heavy rain must give less than 30 at the same pixel.
	const int clear = blue(width / 2, 4) - red(width / 2, 4);
	draw_at(43200.0f, WEATHERMODE_HEAVY_RAIN);
	EXPECT_LT(blue(width / 2, 4) - red(width / 2, 4), clear / 2);
}
