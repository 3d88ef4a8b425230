// The camera entity over the mobile tests' world: viewable entities are bags on the
// camera's view list with the force, side, position and chase distances the tests give.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/system/fatal.h"
#include "engine/system/timing.h"
#include "source/entity/special/camera/camera.h"
#include "source/entity/special/force/force_names.h"
#include "source/entity/system/en_comms.h"
#include "source/entity/system/en_funcs.h"
#include "source/entity/system/en_messages.h"
#include "tests/mobile/mobile_fixture.h"

namespace {

constexpr float PI = 3.14159265f;
constexpr float MIN_DISTANCE = 10.0f;
constexpr float MAX_DISTANCE = 110.0f;

// What the views, the planner and the weapon loading screen saw of the camera.
int view_mode;
// Non-zero makes the setter below return 0 and leave view_mode as it was.
int refuse_view_mode;
std::vector<int> view_modes_asked;
// The camera reads this array through the pointer the function table returns, so a test holds a
// key by writing 1 to its element, and the key stays held over later updates until it is written
// again.
int view_keys[10];
int weapon_loading_entered, weapon_loading_left;
std::vector<float> board_fractions;
// Handed out by the get_gunship_entity hook. The hook is a lambda without captures, so it needs a
// variable at file level and cannot use a member of the fixture.
entity *gunship;

// The slots are filled by position, so their order must follow the members of
// camera_game_functions. The lambdas only record the calls or answer from the variables above,
// which lets a test see what the camera asked for.
const camera_game_functions test_functions = {
	[] { return view_mode; },
	[](int mode) {
		// Recorded before the refusal is looked at, so a refused request is in the list as well.
		view_modes_asked.push_back(mode);
		if (refuse_view_mode)
			return 0;
		view_mode = mode;
		return 1;
	},
	[]() -> const int * { return view_keys; },
	nullptr,
	nullptr,
	nullptr,
	[] { weapon_loading_entered++; },
	[] { weapon_loading_left++; },
	[](float fraction) { board_fractions.push_back(fraction); },
	nullptr,
	nullptr,
};

// Builds a new camera for each test, with the view functions and the gunship hook pointing at the
// variables above. Tests drive it by messages and update_camera, then read the result from its
// values or straight from its data.
struct CameraTest : MobileTest
{
	entity *camera = nullptr;

	void SetUp() override
	{
		MobileTest::SetUp();
		overload_camera_functions();
		overload_camera_message_responses();
		// These variables outlive a test, so what the last one left in them is cleared here.
		// Starting in the external view lets a test update the camera without entering that view
		// first.
		view_mode = CAMERA_VIEW_MODE_EXTERNAL;
		refuse_view_mode = 0;
		view_modes_asked.clear();
		for (int &key : view_keys)
			key = 0;
		weapon_loading_entered = weapon_loading_left = 0;
		board_fractions.clear();
		gunship = nullptr;
		set_camera_game_functions(&test_functions);
		entity_comms_game.get_gunship_entity = [] { return gunship; };
		camera = create_camera_entity();
		ASSERT_NE(camera, nullptr);
		// From here a fatal error throws instead of ending the program, which fatal_message
		// depends on.
		set_fatal_errors_throw(true);
	}

	void TearDown() override
	{
		entity_comms_game.get_gunship_entity = nullptr;
		set_camera_game_functions(nullptr);
		MobileTest::TearDown();
		// The fixture does not destroy the camera itself. The base teardown has to remove it with
		// the rest of the world, and get_camera_entity must not keep the old pointer.
		EXPECT_EQ(get_camera_entity(), nullptr);
	}

	camera_data *data(void) { return get_camera_data(camera); }

	// A viewable entity at the head of the view list.
	entity *viewable(int force, int side, vec3d position = {1000.0f, 100.0f, 1000.0f}, float heading = 0.0f)
	{
		entity *en = create_bag_child(BAG_PILOT, LIST_TYPE_VIEW, camera);
		set_local_entity_int_value(en, INT_TYPE_FORCE, force);
		set_local_entity_int_value(en, INT_TYPE_SIDE, side);
		// A living entity is the normal case: the chase follows the heading only of a living one,
		// and the interest test shows a dead one losing.
		set_local_entity_int_value(en, INT_TYPE_ALIVE, 1);
		set_local_entity_float_value(en, FLOAT_TYPE_HEADING, heading);
		set_local_entity_float_value(en, FLOAT_TYPE_CHASE_VIEW_MIN_DISTANCE, MIN_DISTANCE);
		set_local_entity_float_value(en, FLOAT_TYPE_CHASE_VIEW_MAX_DISTANCE, MAX_DISTANCE);
		set_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &position);
		return en;
	}

	void set_motion(entity *en, vec3d motion) { set_local_entity_vec3d(en, VEC3D_TYPE_MOTION_VECTOR, &motion); }

	// Goes through the message response registered in SetUp, not a direct call, so the response's
	// own checks are tested too. It has taken effect when the call returns, and the tests read the
	// camera right after it.
	void action(int camera_action) { notify_local_entity(SET_CAMERA_ACTION, camera, nullptr, camera_action); }

	vec3d camera_position(void)
	{
		vec3d p;
		get_local_entity_vec3d(camera, VEC3D_TYPE_POSITION, &p);
		return p;
	}

	float range_to(entity *en)
	{
		vec3d p = camera_position(), q;
		get_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &q);
		return get_3d_range(&p, &q);
	}
};

// Runs the callback and returns the text of the fatal error it throws, or an empty string when it
// throws none. Exceptions of another type pass through and fail the test.
std::string fatal_message(const std::function<void()> &run)
{
	try
	{
		run();
	}
	catch (const fatal_error_exception &e)
	{
		return e.what();
	}
	return "";
}

TEST_F(CameraTest, IsTheOneCameraOnTheUpdateListWithItsDefaults)
{
	EXPECT_EQ(get_camera_entity(), camera);
	EXPECT_EQ(get_local_entity_parent(camera, LIST_TYPE_UPDATE), get_update_entity());
	EXPECT_EQ(get_local_entity_int_value(camera, INT_TYPE_CAMERA_MODE), CAMERA_MODE_CHASE);
	EXPECT_EQ(data()->chase_lock_rotate, 1);
	// Angles are kept in radians: 15 degrees down is about -0.262.
	EXPECT_NEAR(data()->chase_pitch, -15.0f * PI / 180.0f, 1e-6f);
	EXPECT_NEAR(data()->chase_zoom, 0.333f, 1e-6f);
	EXPECT_EQ(data()->last_moving_camera_index, -1);
	EXPECT_EQ(data()->last_fixed_camera_index, -1);
	// Creating the camera chooses nothing to look at; that is left to an action or an update.
	EXPECT_EQ(get_external_view_entity(), nullptr);
}

// The list runs newest first: c, b, a.
TEST_F(CameraTest, SteppingFindsTheNextPreviousAndNearestMatch)
{
	entity *a = viewable(FORCE_AIR, SIDE_BLUE_FORCE, {0.0f, 0.0f, 100.0f});
	// At range 5 it is nearer than a, b and c, so a nearest search that ignored the side would
	// return it.
	entity *other_side = viewable(FORCE_AIR, SIDE_RED_FORCE, {0.0f, 0.0f, 5.0f});
	entity *b = viewable(FORCE_AIR, SIDE_BLUE_FORCE, {0.0f, 0.0f, 40.0f});
	// It matches the selection and lies nearer than a, b and c, so only its hangar flag keeps it
	// from being the nearest, or the one that follows c.
	entity *hangar = viewable(FORCE_AIR, SIDE_BLUE_FORCE, {0.0f, 0.0f, 10.0f});
	set_local_entity_int_value(hangar, INT_TYPE_INSIDE_HANGAR, 1);
	entity *c = viewable(FORCE_AIR, SIDE_BLUE_FORCE, {0.0f, 0.0f, 40.0f});
	(void)other_side;
	// Added last, so it heads the list, which now runs gunship, c, hangar, b, other_side, a. It
	// matches blue air itself, so stepping may land on it. Ranges are measured from it, which
	// gives a 100 and both b and c 40.
	gunship = viewable(FORCE_AIR, SIDE_BLUE_FORCE, {0.0f, 0.0f, 0.0f});
	const camera_view_selection blue_air = {1, FORCE_AIR, SIDE_BLUE_FORCE};
	const camera_view_selection sea = {1, FORCE_SEA, SIDE_BLUE_FORCE};

	// The mode is 0 for the next, 1 for the previous and 2 for the nearest. With no current entity
	// the search starts behind the head, so the answer is c although the gunship in front of it
	// matches too.
	struct step
	{
		const char *what;
		entity *current;
		int mode;
		const camera_view_selection *selection;
		entity *expected;
	} steps[] = {
		{"next after c skips the hangar", c, 0, &blue_air, b},
		{"next after b", b, 0, &blue_air, a},
		{"next wraps from the last to the first", a, 0, &blue_air, gunship},
		{"previous after b", b, 1, &blue_air, c},
		{"previous wraps from the first", gunship, 1, &blue_air, a},
		{"next from none starts after the head", nullptr, 0, &blue_air, c},
		{"nothing matches", c, 0, &sea, nullptr},
		{"nearest is never the gunship; equal ranges keep the earlier", nullptr, 2, &blue_air, c},
		{"an unknown mode finds nothing", c, 3, &blue_air, nullptr},
	};
	for (const step &s : steps)
		EXPECT_EQ(get_view_entity(s.current, s.mode, s.selection), s.expected) << s.what;

	// The entity stays on the view list; only the hook now returns null, which leaves mode 2
	// without a point to measure from.
	gunship = nullptr;
	EXPECT_EQ(get_view_entity(nullptr, 2, &blue_air), nullptr) << "no nearest without a gunship";
}

TEST_F(CameraTest, TheOnlyMatchIsItselfAndViewingItAgainSetsNothingUp)
{
	entity *only = viewable(FORCE_GROUND, SIDE_RED_FORCE);
	viewable(FORCE_AIR, SIDE_RED_FORCE);
	set_camera_view_entity(camera, only);
	// Viewing an entity takes over its force and side as the selection, here ground and red. The
	// air entity does not match it, so both directions go round the list and come back to the
	// start.
	const camera_view_selection selection = data()->view_selection;
	EXPECT_EQ(get_view_entity(only, 0, &selection), only);
	EXPECT_EQ(get_view_entity(only, 1, &selection), only);
	// A marker that setting up the view would overwrite, so finding the 3 again shows that the
	// set-up was skipped.
	data()->last_fixed_camera_index = 3;
	action(CAMERA_ACTION_VIEW_NEXT_OBJECT);
	EXPECT_EQ(get_external_view_entity(), only);
	EXPECT_EQ(data()->last_fixed_camera_index, 3) << "the same entity is not set up again";
}

TEST_F(CameraTest, ForcesStepRoundAndSidesToggle)
{
	// Air, ground and sea form a ring in that order. A force outside it enters at the end the step
	// comes from: next from 9 gives air, the first, and previous from -4 gives sea, the last. A
	// neutral side toggles to blue.
	struct change
	{
		void (*step)(camera_view_selection *);
		int force, side, expected_force, expected_side;
	} changes[] = {
		{get_next_view_force, FORCE_AIR, 1, FORCE_GROUND, 1},
		{get_next_view_force, FORCE_SEA, 1, FORCE_AIR, 1},
		{get_previous_view_force, FORCE_AIR, 1, FORCE_SEA, 1},
		{get_previous_view_force, FORCE_GROUND, 1, FORCE_AIR, 1},
		// a force outside the table (a peer's bad data) steps into it
		{get_next_view_force, 9, 1, FORCE_AIR, 1},
		{get_previous_view_force, -4, 1, FORCE_SEA, 1},
		{toggle_view_side, FORCE_AIR, SIDE_BLUE_FORCE, FORCE_AIR, SIDE_RED_FORCE},
		{toggle_view_side, FORCE_AIR, SIDE_RED_FORCE, FORCE_AIR, SIDE_BLUE_FORCE},
		{toggle_view_side, FORCE_AIR, SIDE_NEUTRAL, FORCE_AIR, SIDE_BLUE_FORCE},
	};
	for (const change &c : changes)
	{
		// Both fields are compared afterwards, so a force step that disturbed the side, or a
		// toggle that disturbed the force, would fail.
		camera_view_selection selection = {1, c.force, c.side};
		c.step(&selection);
		EXPECT_EQ(selection.force, c.expected_force);
		EXPECT_EQ(selection.side, c.expected_side);
	}
}

TEST_F(CameraTest, SteppingBackToAForceFindsTheEntityLastViewedThereEvenInAHangar)
{
	// The older of the two blue air entities. A search from the head of the list would meet the
	// other one first, so getting this one back shows that it was remembered for its force.
	entity *air = viewable(FORCE_AIR, SIDE_BLUE_FORCE);
	viewable(FORCE_AIR, SIDE_BLUE_FORCE);
	entity *ground = viewable(FORCE_GROUND, SIDE_RED_FORCE);
	set_camera_view_entity(camera, air);
	action(CAMERA_ACTION_VIEW_NEXT_FORCE);
	EXPECT_EQ(get_external_view_entity(), ground) << "the other side of the next force";
	// The hangar flag bars an entity from being found by stepping, but not from being returned to
	// as the one last viewed.
	set_local_entity_int_value(air, INT_TYPE_INSIDE_HANGAR, 1);
	action(CAMERA_ACTION_VIEW_PREVIOUS_FORCE);
	EXPECT_EQ(get_external_view_entity(), air);
}

TEST_F(CameraTest, AnUnlinkedEntityIsNoLongerViewedNorRemembered)
{
	entity *en = viewable(FORCE_SEA, SIDE_BLUE_FORCE);
	set_camera_view_entity(camera, en);
	// Two places hold the entity: the current view and the slot for its force. Both must be
	// cleared when it leaves the view list, or a later step to the sea force would return an
	// entity that is no longer linked.
	delete_local_entity_from_parents_child_list(en, LIST_TYPE_VIEW);
	EXPECT_EQ(get_external_view_entity(), nullptr);
	EXPECT_EQ(data()->force_view_entity[FORCE_SEA], nullptr);
	entity *next = viewable(FORCE_SEA, SIDE_BLUE_FORCE);
	update_camera(camera);
	EXPECT_EQ(get_external_view_entity(), next) << "the update chooses again";
}

TEST_F(CameraTest, WithNothingToViewTheFixedViewIsAskedFor)
{
	// The view list is empty, so the update and the action each ask once for the fixed view. The
	// whole list of requests is compared, so an extra one, such as for the external view, would
	// fail as well.
	update_camera(camera);
	action(CAMERA_ACTION_CHASE);
	EXPECT_EQ(view_modes_asked, (std::vector<int>{CAMERA_VIEW_MODE_FIXED, CAMERA_VIEW_MODE_FIXED}));
}

// Zoom 0 puts the camera at the minimum distance, 1 at the maximum, with the square between.
TEST_F(CameraTest, TheChaseCameraSitsBehindTheEntityAtTheZoomedDistance)
{
	const vec3d at = {2000.0f, 300.0f, 3000.0f};
	entity *en = viewable(FORCE_AIR, SIDE_BLUE_FORCE, at, PI / 2.0f);
	set_camera_view_entity(camera, en);
	// With a level pitch the camera stays at the entity's height and the whole distance falls on
	// the x axis.
	data()->chase_pitch = 0.0f;
	// A frame of no length, so the update places the camera without time to change the zoom set in
	// the loop.
	set_delta_time(0.0f);
	for (float zoom : {0.0f, 0.5f, 1.0f})
	{
		data()->chase_zoom = zoom;
		update_camera(camera);
		// With the limits 10 and 110 the zooms 0, 0.5 and 1 give 10, 10 + 100 * 0.25 = 35 and 110,
		// so half the zoom is only a quarter of the way out.
		const float distance = MIN_DISTANCE + (MAX_DISTANCE - MIN_DISTANCE) * zoom * zoom;
		const vec3d p = camera_position();
		// heading 90 degrees looks along +x: the camera waits at -x
		EXPECT_NEAR(p.x, at.x - distance, 1e-2f) << zoom;
		EXPECT_NEAR(p.y, at.y, 1e-2f) << zoom;
		EXPECT_NEAR(p.z, at.z, 1e-2f) << zoom;
		EXPECT_NEAR(get_local_entity_float_value(camera, FLOAT_TYPE_HEADING), PI / 2.0f, 1e-4f);
	}
	// a dead entity's heading no longer turns the camera
	set_local_entity_int_value(en, INT_TYPE_ALIVE, 0);
	// Without the entity's heading the camera looks along +z and waits at -z, at the minimum
	// distance: z = 3000 - 10 = 2990.
	data()->chase_zoom = 0.0f;
	update_camera(camera);
	EXPECT_NEAR(camera_position().z, at.z - MIN_DISTANCE, 1e-2f);
}

TEST_F(CameraTest, TheViewKeysTurnPitchAndZoomTheChaseWithinTheirLimits)
{
	entity *en = viewable(FORCE_AIR, SIDE_BLUE_FORCE);
	set_camera_view_entity(camera, en);
	// A frame of one second makes each change equal to its rate: a quarter turn of heading and
	// half the zoom range. The zoom goes from 0.333 to 0.833, and the second update would reach
	// 1.333 but is held at 1.
	set_delta_time(1.0f);
	view_keys[0] = 1;   // heading up
	view_keys[4] = 1;   // pitch down
	view_keys[9] = 1;   // zoom out
	update_camera(camera);
	EXPECT_NEAR(data()->chase_heading, PI / 2.0f, 1e-5f);
	EXPECT_NEAR(data()->chase_pitch, -PI / 2.0f, 1e-5f) << "held at straight down";
	EXPECT_NEAR(data()->chase_zoom, 0.833f, 1e-5f);
	update_camera(camera);
	EXPECT_NEAR(data()->chase_zoom, 1.0f, 1e-6f);
	// out of the external view the camera stays where it is
	view_mode = 17;
	// The keys are still held, so an update that did not look at the view mode would turn the
	// heading further.
	const float heading = data()->chase_heading;
	update_camera(camera);
	EXPECT_EQ(data()->chase_heading, heading);
}

TEST_F(CameraTest, TogglingTheChaseLockTwiceKeepsTheHeading)
{
	entity *en = viewable(FORCE_AIR, SIDE_BLUE_FORCE, {1000.0f, 100.0f, 1000.0f}, 1.2f);
	set_camera_view_entity(camera, en);
	// While locked the chase heading is relative to the entity's. Unlocking adds the entity's 1.2
	// to give 0.7 + 1.2 = 1.9, and locking again takes it off, so the camera does not jump at
	// either change.
	data()->chase_heading = 0.7f;
	action(CAMERA_ACTION_TOGGLE_CHASE_LOCK_ROTATE);
	EXPECT_EQ(data()->chase_lock_rotate, 0);
	EXPECT_NEAR(data()->chase_heading, 1.9f, 1e-5f) << "the same direction, now absolute";
	action(CAMERA_ACTION_TOGGLE_CHASE_LOCK_ROTATE);
	EXPECT_EQ(data()->chase_lock_rotate, 1);
	// The heading may come back a whole turn away from 0.7, which is the same direction, so only
	// the difference modulo a full turn is compared.
	EXPECT_NEAR(std::remainder(data()->chase_heading - 0.7f, 2.0f * PI), 0.0f, 1e-5f);
}

// The fault mended: bad data from a stream or a peer must not end the program.
TEST_F(CameraTest, AFlyByOnAForceOutsideTheTableFallsBackToTheChase)
{
	// Force 7 has no slot in the tables indexed by force, so nothing may be looked up or stored
	// under it. The entity can still be viewed by the chase, which does not need the force.
	entity *en = viewable(7, SIDE_BLUE_FORCE);
	set_camera_view_entity(camera, en);
	action(CAMERA_ACTION_FLY_BY);
	EXPECT_EQ(get_local_entity_int_value(camera, INT_TYPE_CAMERA_MODE), CAMERA_MODE_CHASE);
	// The bad force must not be filed under the unknown slot either.
	EXPECT_EQ(data()->force_view_entity[FORCE_UNKNOWN], nullptr);
	// A later update must keep the chase and not try the fly-by again.
	update_camera(camera);
	EXPECT_EQ(get_local_entity_int_value(camera, INT_TYPE_CAMERA_MODE), CAMERA_MODE_CHASE);
}

TEST_F(CameraTest, AFlyByWaitsBesideThePathHalfItsLengthAhead)
{
	const vec3d at = {5000.0f, 500.0f, 5000.0f};
	for (int force : {FORCE_AIR, FORCE_GROUND, FORCE_SEA})
	{
		entity *en = viewable(force, SIDE_BLUE_FORCE, at);
		// Moving along +z only, so the path is a line of constant x and y and the offsets below
		// can be read straight from the coordinates.
		set_motion(en, {0.0f, 0.0f, 20.0f});
		set_camera_view_entity(camera, en);
		action(CAMERA_ACTION_FLY_BY);
		ASSERT_EQ(get_local_entity_int_value(camera, INT_TYPE_CAMERA_MODE), CAMERA_MODE_FLY_BY);
		const float duration = data()->fly_by_time;
		const vec3d p = camera_position();
		// Where the entity will be after half the shot. With a duration of 4, for example, that is
		// 20 * 4 * 0.5 = 40 ahead of it.
		const vec3d half_way = {at.x, at.y, at.z + 20.0f * duration * 0.5f};
		// The camera is the minimum distance from the half-way point, and the next check puts it
		// at the same z, so the whole offset is square to the path.
		EXPECT_NEAR(get_3d_range(&p, &half_way), MIN_DISTANCE, 1e-2f) << force;
		EXPECT_NEAR(p.z, half_way.z, 1e-2f) << "beside the path, not on it";
		// The angle from straight up, the same for either side of the path: 0 is overhead and 90
		// is level with it.
		const float angle = std::fabs(std::atan2(p.x - at.x, p.y - at.y)) * 180.0f / PI;
		// Indexed by force, and element 0 is not used by the loop. The lower limit differs by
		// force, while 80 degrees at most keeps the camera above the path: at distance 10 by at
		// least 10 * cos 80 = 1.7.
		const float lowest[] = {0.0f, 5.0f, 30.0f, 60.0f}, highest[] = {0.0f, 80.0f, 80.0f, 80.0f};
		EXPECT_GE(angle, lowest[force] - 1e-3f) << force;
		EXPECT_LE(angle, highest[force] + 1e-3f) << force;
	}
}

TEST_F(CameraTest, AFlyByOnAHoveringEntityTakesAHorizontalPath)
{
	const vec3d at = {5000.0f, 500.0f, 5000.0f};
	entity *en = viewable(FORCE_AIR, SIDE_BLUE_FORCE, at);
	// Slow and straight up, so the motion gives no usable direction for a path and a random
	// horizontal one takes its place. The seeds below make those draws repeatable.
	set_motion(en, {0.0f, 0.3f, 0.0f});
	set_camera_view_entity(camera, en);
	for (int seed = 1; seed <= 5; seed++)
	{
		set_random_seed(seed);
		action(CAMERA_ACTION_FLY_BY);
		const vec3d p = camera_position();
		// a unit speed along the random direction: the camera is min from a point half the time ahead
		const float horizontal = std::hypot(p.x - at.x, p.z - at.z);
		// The half-way point is half the time away horizontally and the camera is at most the
		// minimum distance from it, so the sum bounds the offset: for a time of 6, 3 + 10 = 13.
		// The path adds no height, which leaves the minimum distance alone as the bound on y.
		EXPECT_LE(horizontal, MIN_DISTANCE + data()->fly_by_time * 0.5f + 1e-2f);
		EXPECT_LE(std::fabs(p.y - at.y), MIN_DISTANCE + 1e-3f);
	}
}

TEST_F(CameraTest, AFlyByTheEntityComesCloseToIsSetUpAgainAtOnce)
{
	const vec3d at = {5000.0f, 500.0f, 5000.0f};
	entity *en = viewable(FORCE_GROUND, SIDE_BLUE_FORCE, at);
	set_motion(en, {0.0f, 0.0f, 20.0f});
	set_camera_view_entity(camera, en);
	action(CAMERA_ACTION_FLY_BY);
	// the entity jumps to within half the minimum distance of the camera
	vec3d close = camera_position();
	// A quarter of 10 is 2.5, well inside the limit of 5.
	close.x += MIN_DISTANCE * 0.25f;
	set_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &close);
	// Kept short so that the closeness, and not the end of the shot's time, brings on the new
	// set-up.
	set_delta_time(0.01f);
	update_camera(camera);
	// The entity has not moved since, so a range of 5 or more means that the camera did. The mode
	// check then tells a new fly-by from a fall back to the chase.
	EXPECT_GE(range_to(en), MIN_DISTANCE * 0.5f);
	EXPECT_EQ(get_local_entity_int_value(camera, INT_TYPE_CAMERA_MODE), CAMERA_MODE_FLY_BY);
}

TEST_F(CameraTest, APathlessCinematicShotTakesOneOfEightHeadings)
{
	entity *en = viewable(FORCE_GROUND, SIDE_BLUE_FORCE);
	set_camera_view_entity(camera, en);
	for (int seed = 1; seed <= 8; seed++)
	{
		set_random_seed(seed);
		// Each action draws a new shot, and the fixed seeds give the same eight on each run.
		action(CAMERA_ACTION_CINEMATIC);
		EXPECT_EQ(data()->cinematic_camera_type, 0);
		// The heading in steps of 45 degrees: three quarters of pi gives 3. A heading between two
		// steps would leave a fraction and fail the check below.
		const float eighths = data()->cinematic_heading / (PI / 4.0f);
		EXPECT_NEAR(eighths, std::round(eighths), 1e-4f);
		EXPECT_GE(data()->cinematic_duration, 2.0f);
		EXPECT_LE(data()->cinematic_duration, 4.0f);
		// The shot is either level or looks down at 45 degrees.
		EXPECT_TRUE(data()->cinematic_pitch == 0.0f || std::fabs(data()->cinematic_pitch + PI / 4.0f) < 1e-5f);
	}
}

TEST_F(CameraTest, ModesThatCannotShowTheEntityBecomeTheChase)
{
	entity *en = viewable(FORCE_AIR, SIDE_BLUE_FORCE);
	gunship = viewable(FORCE_AIR, SIDE_BLUE_FORCE);
	set_camera_view_entity(camera, en);
	for (int mode : {CAMERA_MODE_WEAPON_LOADING, CAMERA_MODE_DEBRIEFING, CAMERA_MODE_RECOGNITION_GUIDE_TOP_VIEW,
			 CAMERA_MODE_RECOGNITION_GUIDE_3D_VIEW})
	{
		// The last argument asks for auto edit. Finding it off afterwards shows that the fallback
		// to the chase drops that request along with the mode.
		set_camera_mode(camera, mode, 1);
		EXPECT_EQ(get_local_entity_int_value(camera, INT_TYPE_CAMERA_MODE), CAMERA_MODE_CHASE) << mode;
		EXPECT_EQ(get_camera_auto_edit(camera), 0);
	}
	// the gunship without a loading camera path cannot be shown loading either
	action(CAMERA_ACTION_WEAPON_LOADING);
	// The action moves the view to the gunship before it tries the mode, so the view has changed
	// although the mode could not be entered.
	EXPECT_EQ(get_external_view_entity(), gunship);
	EXPECT_EQ(get_local_entity_int_value(camera, INT_TYPE_CAMERA_MODE), CAMERA_MODE_CHASE);
	// The screen's enter function belongs to the mode itself and must not run when the camera ends
	// in the chase.
	EXPECT_EQ(weapon_loading_entered, 0);
	// but the debriefing shows it from in front
	action(CAMERA_ACTION_DEBRIEFING);
	EXPECT_EQ(get_local_entity_int_value(camera, INT_TYPE_CAMERA_MODE), CAMERA_MODE_DEBRIEFING);
	// The count is the first number past the valid modes, so this checks the upper limit of the
	// range.
	EXPECT_EQ(fatal_message([&] { set_camera_mode(camera, NUM_CAMERA_MODES, 0); }), "Invalid camera mode = 10");
}

TEST_F(CameraTest, ActionsEnterTheExternalViewAndStopWhenItIsRefused)
{
	entity *en = viewable(FORCE_AIR, SIDE_BLUE_FORCE);
	set_camera_view_entity(camera, en);
	set_camera_mode(camera, CAMERA_MODE_CINEMATIC, 1);
	view_mode = 3;
	action(CAMERA_ACTION_VIEW_NEXT_OBJECT);
	EXPECT_EQ(view_mode, CAMERA_VIEW_MODE_EXTERNAL);
	EXPECT_EQ(get_local_entity_int_value(camera, INT_TYPE_CAMERA_MODE), CAMERA_MODE_CHASE) << "entering with reset";
	// The same action again, but view_mode is external by now, so no view is entered and nothing
	// resets the mode.
	set_camera_mode(camera, CAMERA_MODE_CINEMATIC, 1);
	action(CAMERA_ACTION_VIEW_NEXT_OBJECT);
	EXPECT_EQ(get_camera_auto_edit(camera), 1) << "already outside: the mode stays";

	// refused: the weapon loading screen is left all the same, and nothing else happens
	data()->camera_mode = CAMERA_MODE_WEAPON_LOADING;
	// The mode above is written straight into the data because set_camera_mode would turn it into
	// the chase for an entity that is not the gunship.
	view_mode = 3;
	refuse_view_mode = 1;
	action(CAMERA_ACTION_DROP);
	EXPECT_EQ(weapon_loading_left, 1);
	// Leaving the screen also puts the boards back to their start, in a single call with fraction
	// 0.
	EXPECT_EQ(board_fractions, std::vector<float>{0.0f});
	// The drop itself was not carried out, so the mode is still the one written above.
	EXPECT_EQ(get_local_entity_int_value(camera, INT_TYPE_CAMERA_MODE), CAMERA_MODE_WEAPON_LOADING);

	// The refusal is still on, so an invalid action number is reported even when the external view
	// cannot be entered.
	EXPECT_EQ(fatal_message([&] { action(NUM_CAMERA_ACTIONS); }), "Invalid camera action = 23");
}

TEST_F(CameraTest, ViewingTheTargetLooksFromBeyondItTowardsTheSource)
{
	gunship = viewable(FORCE_AIR, SIDE_BLUE_FORCE, {1000.0f, 100.0f, 1000.0f});
	entity *target = viewable(FORCE_GROUND, SIDE_RED_FORCE, {1000.0f, 100.0f, 1100.0f});
	set_local_entity_int_value(target, INT_TYPE_VIEWABLE, 1);
	// The gunship goes on the target's list, which makes the target its parent there; the action
	// finds the target through that link.
	insert_local_entity_into_parents_child_list(gunship, LIST_TYPE_TARGET, target, nullptr);
	// Unlocked, so the chase heading is an absolute direction and the target's own heading plays
	// no part in the value expected below.
	data()->chase_lock_rotate = 0;
	action(CAMERA_ACTION_VIEW_PLAYER_TARGET);
	EXPECT_EQ(get_external_view_entity(), target);
	// the source lies towards -z of the target: the camera sits beyond the target at +z
	EXPECT_NEAR(data()->chase_heading, PI, 1e-5f);
	// Both entities are at height 100, so the line between them is level.
	EXPECT_NEAR(data()->chase_pitch, 0.0f, 1e-5f);

	// a target within a metre of its source leaves the heading and pitch as they are
	const vec3d near = {1000.0f, 100.0f, 1000.5f};
	set_local_entity_vec3d(target, VEC3D_TYPE_POSITION, &near);
	// Neither value equals the pi and 0 set by the look back above, so an overwrite would show.
	data()->chase_heading = 0.25f;
	data()->chase_pitch = -0.5f;
	action(CAMERA_ACTION_VIEW_PLAYER_TARGET);
	EXPECT_EQ(data()->chase_heading, 0.25f);
	EXPECT_EQ(data()->chase_pitch, -0.5f);

	// a target that cannot be viewed is not
	set_local_entity_int_value(target, INT_TYPE_VIEWABLE, 0);
	// The target is still viewed from the steps before. Moving the view away first is what lets
	// the last check tell a refused action from one that viewed the target again.
	set_camera_view_entity(camera, gunship);
	action(CAMERA_ACTION_VIEW_PLAYER_TARGET);
	EXPECT_EQ(get_external_view_entity(), gunship);
}

TEST_F(CameraTest, InterestingEntitiesWinOnTheirScoreAndHangarsNever)
{
	entity *dull = viewable(FORCE_AIR, SIDE_BLUE_FORCE);
	entity *busy = viewable(FORCE_AIR, SIDE_BLUE_FORCE);
	entity *dead = viewable(FORCE_AIR, SIDE_BLUE_FORCE);
	set_local_entity_int_value(dead, INT_TYPE_ALIVE, 0);
	set_local_entity_float_value(busy, FLOAT_TYPE_VIEW_INTEREST_LEVEL, 5.0f);
	set_local_entity_float_value(dead, FLOAT_TYPE_VIEW_INTEREST_LEVEL, 5.0f);
	// interest 5 gives 2 points, more than any draw
	for (int seed = 1; seed <= 20; seed++)
	{
		set_random_seed(seed);
		EXPECT_EQ(get_interesting_view_entity(camera, FORCE_AIR, SIDE_BLUE_FORCE, 0), busy);
	}
	// the force and side count one point each
	set_random_seed(3);
	// With its interest gone busy has one point for the side, while dull has two for force and
	// side. The seed is fixed because a random draw is added to the points. The dead one would
	// have two for its interest and one for its force, so it loses by being dead.
	set_local_entity_float_value(busy, FLOAT_TYPE_VIEW_INTEREST_LEVEL, 0.0f);
	set_local_entity_int_value(dull, INT_TYPE_SIDE, SIDE_RED_FORCE);
	set_local_entity_int_value(busy, INT_TYPE_FORCE, FORCE_SEA);
	set_local_entity_int_value(busy, INT_TYPE_SIDE, SIDE_RED_FORCE);
	EXPECT_EQ(get_interesting_view_entity(camera, FORCE_AIR, SIDE_RED_FORCE, 0), dull);
	for (entity *en : {dull, busy, dead})
		set_local_entity_int_value(en, INT_TYPE_INSIDE_HANGAR, 1);
	// With each entity in a hangar there is no candidate left, and the answer is null, not a poor
	// choice.
	EXPECT_EQ(get_interesting_view_entity(camera, 0, 0, 0), nullptr);
}

TEST_F(CameraTest, AutoEditingPicksCinematicForStandingEntitiesAndMayChangeOnTheShotsEnd)
{
	// It has no motion, so there is no path to fly by, and the choice must be the cinematic
	// whatever the draw.
	entity *standing = viewable(FORCE_GROUND, SIDE_BLUE_FORCE);
	set_camera_view_entity(camera, standing);
	for (int seed = 1; seed <= 10; seed++)
	{
		set_random_seed(seed);
		EXPECT_EQ(choose_auto_edit_camera_mode(camera), CAMERA_MODE_CINEMATIC);
	}
	entity *moving = viewable(FORCE_AIR, SIDE_BLUE_FORCE);
	set_motion(moving, {30.0f, 0.0f, 0.0f});
	set_camera_view_entity(camera, moving);
	int fly_bys = 0;
	for (int seed = 1; seed <= 40; seed++)
	{
		set_random_seed(seed);
		// The draw is read first and the seed set again, so the choice below meets the same
		// number. This holds only while the choice decides on its first draw.
		const int draw = get_random_value();
		set_random_seed(seed);
		const int mode = choose_auto_edit_camera_mode(camera);
		// The draw is scaled to 0 to 1 and split in the middle: 16383 gives just under 0.5 and a
		// fly-by, 16384 just over it and the cinematic.
		EXPECT_EQ(mode, (float)draw / 32767.0f >= 0.5f ? CAMERA_MODE_CINEMATIC : CAMERA_MODE_FLY_BY) << seed;
		fly_bys += mode == CAMERA_MODE_FLY_BY;
	}
	// Guards the loop above against seeds that draw nothing but cinematics.
	EXPECT_GT(fly_bys, 0);

	// the auto edit keeps running shot after shot on whatever it chose
	action(CAMERA_ACTION_AUTO_EDIT);
	EXPECT_EQ(get_camera_auto_edit(camera), 1);
	set_delta_time(0.5f);
	// 100 seconds in all. A pathless cinematic shot lasts 2 to 4 seconds, so the loop passes the
	// ends of many shots and the choices made there.
	for (int frame = 0; frame < 200; frame++)
	{
		update_camera(camera);
		const int mode = get_local_entity_int_value(camera, INT_TYPE_CAMERA_MODE);
		ASSERT_TRUE(mode == CAMERA_MODE_CINEMATIC || mode == CAMERA_MODE_FLY_BY) << mode;
		ASSERT_NE(get_external_view_entity(), nullptr);
	}
	EXPECT_EQ(get_camera_auto_edit(camera), 1);
}

TEST_F(CameraTest, AnInterestLevelSinksWithTheFrameTime)
{
	entity *en = viewable(FORCE_AIR, SIDE_BLUE_FORCE);
	// The level sinks by one a second: 1.5 becomes 0.5, and the next second would give -0.5 but is
	// held at 0.
	set_local_entity_float_value(en, FLOAT_TYPE_VIEW_INTEREST_LEVEL, 1.5f);
	set_delta_time(1.0f);
	update_view_interest_level(en);
	EXPECT_FLOAT_EQ(get_local_entity_float_value(en, FLOAT_TYPE_VIEW_INTEREST_LEVEL), 0.5f);
	update_view_interest_level(en);
	EXPECT_FLOAT_EQ(get_local_entity_float_value(en, FLOAT_TYPE_VIEW_INTEREST_LEVEL), 0.0f);
}

}  // namespace
