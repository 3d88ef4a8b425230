// Ships: sailing a route at sea level, the turn and speed limits, and sinking when
// killed until the wreck is gone.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "engine/3d/3d_instances.h"
#include "engine/3d/3d_objects.h"
#include "engine/system/timing.h"
#include "source/entity/special/group/group.h"
#include "source/entity/system/en_main.h"
#include "source/entity/mobile/aircraft/fixwing/fixwing.h"
#include "source/entity/special/effect/effect.h"
#include "source/entity/system/en_3d_objects.h"
#include "tests/support/demo_objects.h"
#include "tests/vehicle/vehicle_world.h"

namespace {

// Loops written as 15 * n therefore run n seconds of simulated time: 15 * 1200 updates are 1200 s.
constexpr float frame_time = 1.0f / 15.0f;

struct ShipTest : vehicle_world_fixture
{
	entity *group = nullptr;

	// The base fixture goes first because the group is created in the world it sets up. The 60 m
	// reach radius is also the tolerance the sailing test uses for the end of the route.
	void SetUp() override
	{
		vehicle_world_fixture::SetUp();
		set_test_waypoint_reach_radius(60.0f);
		group = create_test_group(1, GROUP_FRIGATE);
	}
};

}  // namespace

// The ship first sails a whole route, then is killed where it stopped, so the sinking half depends
// on the sailing half having passed. The ASSERT checks end the test early, before any shared shape
// data is changed.
TEST_F(ShipTest, AShipSailsItsRouteAtSeaLevelAndSinksWhenKilled)
{
	entity *ship = create_test_vehicle_of_type(ENTITY_TYPE_SHIP_VEHICLE, VEHICLE_OLIVER_HAZARD_PERRY_CLASS, group, {1000.0f, 0.0f, 1000.0f});
	// The heights of 30 and -20 are there to be ignored, as the ship must stay at y = 0. The legs
	// are 1500 m and about 2550 m, so at 12 m/s the route takes roughly 340 s, well inside the
	// limits of both loops.
	const std::vector<vec3d> route = {{1000.0f, 0.0f, 1000.0f}, {1000.0f, 30.0f, 2500.0f}, {3500.0f, -20.0f, 3000.0f}};
	entity *task = create_test_route(0, route, {}, 12.0f);
	start_test_route(ship, task);

	entity *last = get_local_entity_first_child(task, LIST_TYPE_WAYPOINT);
	// Walks the task's waypoint list to its tail, which is the waypoint the ship has to be heading
	// for when the next loop ends.
	while (get_local_entity_child_succ(last, LIST_TYPE_WAYPOINT))
		last = get_local_entity_child_succ(last, LIST_TYPE_WAYPOINT);
	float fastest = 0.0f;
	int updates = 0;
	// The update limit only stops a ship that never gets there. The check after the loop then
	// fails and reports how many updates were spent.
	for (; updates < 15 * 1200 && get_local_entity_parent(ship, LIST_TYPE_CURRENT_WAYPOINT) != last; updates++)
	{
		update_vehicle_world(frame_time);
		const vec3d *p = get_local_entity_vec3d_ptr(ship, VEC3D_TYPE_POSITION);
		// Height, pitch and roll are compared exactly, on each update, so even a passing deviation
		// on the way fails the test.
		ASSERT_EQ(p->y, 0.0f) << "a ship keeps to sea level whatever the waypoint's height";
		fastest = std::fmax(fastest, get_local_entity_float_value(ship, FLOAT_TYPE_VELOCITY));
		float heading, pitch, roll;
		get_local_entity_attitude_angles(ship, &heading, &pitch, &roll);
		ASSERT_EQ(pitch, 0.0f);
		ASSERT_EQ(roll, 0.0f);
	}
	ASSERT_EQ(get_local_entity_parent(ship, LIST_TYPE_CURRENT_WAYPOINT), last) << updates << " updates";
	EXPECT_LE(fastest, 12.0f + 1e-3f) << "never faster than the waypoint's speed";
	// Having the last waypoint as the current one only means that the ship is heading for it.
	// These 600 s let it cover the last leg, about 212 s at 12 m/s.
	for (int i = 0; i < 15 * 600; i++)
		update_vehicle_world(frame_time);
	const vec3d *p = get_local_entity_vec3d_ptr(ship, VEC3D_TYPE_POSITION);
	EXPECT_LT(std::hypot(p->x - route[2].x, p->z - route[2].z), 60.0f) << "at the end of the route";

	// killed: it stops and goes down by the bow and the side until it lies deeper than
	// half its size (a shape 120 m long here)
	const int index = get_local_entity_index(ship);
	const int destroyed_shape = get_local_entity_int_value(ship, INT_TYPE_DESTROYED_3D_SHAPE);
	// The shape database is shared beyond this test, so the box is saved here and put back after
	// the sinking. Only EXPECT checks may stand in between, because a failing ASSERT would return
	// and leave the altered box behind.
	const object_3d_bounds saved = objects_3d_scene_database[destroyed_shape].bounding_box;
	objects_3d_scene_database[destroyed_shape].bounding_box = {-10.0f, 10.0f, -10.0f, 10.0f, -60.0f, 60.0f};
	// The box measures 20 x 20 x 120 m, so its diagonal is sqrt(800 + 14400), about 123.3 m, and
	// half of it about 61.6 m. The wreck should vanish at about that depth.
	const float half_diagonal = 0.5f * std::sqrt(20.0f * 20.0f * 2.0f + 120.0f * 120.0f);
	kill_client_server_entity(ship);
	EXPECT_EQ(get_local_entity_int_value(ship, INT_TYPE_ALIVE), 0);
	EXPECT_EQ(get_local_entity_int_value(ship, INT_TYPE_OPERATIONAL_STATE), OPERATIONAL_STATE_STOPPED);
	EXPECT_TRUE(check_test_bag_killed(group)) << "its one-ship group goes with it";
	float deepest = 0.0f, last_roll = 0.0f;
	int sinking = 0;
	// The loop looks the slot up by index and checks its type before it uses the pointer, because
	// an update can remove the ship. Depth and roll are read before each update, so they hold the
	// last values seen while the wreck still existed.
	for (; sinking < 15 * 600 && get_local_entity_from_index(index)->type == ENTITY_TYPE_SHIP_VEHICLE; sinking++)
	{
		deepest = get_local_entity_vec3d_ptr(ship, VEC3D_TYPE_POSITION)->y;
		float heading, pitch;
		get_local_entity_attitude_angles(ship, &heading, &pitch, &last_roll);
		update_vehicle_world(frame_time);
	}
	// Put back before the remaining checks, so that their results cannot affect the restoring.
	objects_3d_scene_database[destroyed_shape].bounding_box = saved;
	EXPECT_NE(get_local_entity_from_index(index)->type, ENTITY_TYPE_SHIP_VEHICLE) << "the wreck is gone";
	EXPECT_LT(deepest, -half_diagonal + 1.0f) << "only once deep enough";
	// Together with the check above this puts the last depth within 1 m of half the diagonal,
	// between about -62.6 and -60.6. The margin is needed because the depth is sampled once per
	// update.
	EXPECT_GE(deepest, -half_diagonal - 1.0f);
	EXPECT_GT(last_roll, 0.0f) << "listing as it goes";
}

// Calls the movement function directly, with one step of a whole second, so that each change in
// heading or speed equals the rate per second.
TEST_F(ShipTest, AShipAtRestCannotTurnAndSlowsToTurnAtSpeed)
{
	entity *ship = create_test_vehicle_of_type(ENTITY_TYPE_SHIP_VEHICLE, VEHICLE_TARAWA_CLASS, group, {4000.0f, 0.0f, 2000.0f});
	// the target 90 degrees to starboard, 1000 m away
	entity *task = create_test_route(0, {{4000.0f, 0.0f, 2000.0f}, {5000.0f, 0.0f, 2000.0f}}, {}, 20.0f);
	start_test_route(ship, task);
	// The ship steers by its own waypoint, the first child on its waypoint list. Position and
	// speed are written to it directly, so the target is exactly 1000 m along x from a ship facing
	// along z.
	entity *own = get_local_entity_first_child(ship, LIST_TYPE_WAYPOINT);
	const vec3d target = {5000.0f, 0.0f, 2000.0f};
	set_local_entity_vec3d(own, VEC3D_TYPE_POSITION, &target);
	set_local_entity_float_value(own, FLOAT_TYPE_VELOCITY, 20.0f);

	set_delta_time(1.0f);
	ship_vehicle_movement(ship);
	float heading, pitch, roll;
	get_local_entity_attitude_angles(ship, &heading, &pitch, &roll);
	EXPECT_FLOAT_EQ(heading, 0.0f) << "no speed, no turn";
	// speed limited by the lateral acceleration: sqrt(0.5 x 0.1962 x 1000), reached at
	// the maximum acceleration of 2 m/s per second
	EXPECT_FLOAT_EQ(get_local_entity_float_value(ship, FLOAT_TYPE_VELOCITY), 2.0f);

	// Writing the field sets the speed without waiting for the ship to accelerate. The heading was
	// still 0 after the first step, so the heading after this one is the turn of a single second.
	get_vehicle_data(ship)->mob.velocity = 10.0f;
	ship_vehicle_movement(ship);
	get_local_entity_attitude_angles(ship, &heading, &pitch, &roll);
	// The turn rate is the lateral acceleration divided by the speed: 0.1962 / 10 = 0.01962
	// radians per second.
	EXPECT_NEAR(heading, 0.01962f, 1e-5f) << "the turn rate at 10 m/s";
	// The limit is sqrt(98.1), about 9.905 m/s. The excess of about 0.095 m/s is far below the 2
	// m/s a step may change, so it goes in one step.
	EXPECT_NEAR(get_local_entity_float_value(ship, FLOAT_TYPE_VELOCITY), std::sqrt(98.1f), 0.05f) << "slows by the whole difference";
}

TEST_F(ShipTest, ADestroyOfTheShipAloneTakesItsOwnWaypointAsTheFamilyDestroyDoes)
{
	// Pass 0 destroys the ship alone and pass 1 its whole family. Both must leave no waypoint
	// behind, and a failure prints the pass.
	for (int family : {0, 1})
	{
		entity *ship = create_test_vehicle_of_type(ENTITY_TYPE_SHIP_VEHICLE, VEHICLE_LCAC, group, {3000.0f, 0.0f, 3000.0f});
		entity *own = get_local_entity_first_child(ship, LIST_TYPE_WAYPOINT);
		ASSERT_NE(own, nullptr);
		// The index is taken while the waypoint exists, since its pointer must not be used after
		// the destruction. The slot is then judged by its type.
		const int own_index = get_local_entity_index(own);
		if (family)
			destroy_client_server_entity_family(ship);
		else
			destroy_client_server_entity(ship);
		EXPECT_NE(get_local_entity_from_index(own_index)->type, ENTITY_TYPE_WAYPOINT) << family;
	}
}

// No task is started, so the ship's own waypoint is all it has to sail by. The ship is set up
// under the server model and only the updates run as a client.
TEST_F(ShipTest, TheClientsCopySailsTowardsItsWaypointButNeverScans)
{
	entity *ship = create_test_vehicle_of_type(ENTITY_TYPE_SHIP_VEHICLE, VEHICLE_KIEV_CLASS, group, {2000.0f, 0.0f, 1000.0f});
	set_local_entity_int_value(ship, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_NAVIGATING);
	entity *own = get_local_entity_first_child(ship, LIST_TYPE_WAYPOINT);
	const vec3d target = {2000.0f, 0.0f, 3000.0f};
	set_local_entity_vec3d(own, VEC3D_TYPE_POSITION, &target);
	set_local_entity_float_value(own, FLOAT_TYPE_VELOCITY, 10.0f);
	set_comms_model(COMMS_MODEL_CLIENT);
	// Cleared just before the updates, so that the message counts below cover the client's sailing
	// alone.
	bag_messages.clear();
	for (int i = 0; i < 15 * 30; i++)
		update_vehicle_world(frame_time);
	// The model is global, so it goes back to server before the checks. In 30 s at no more than 10
	// m/s the ship can cover 300 m at most; the check asks for 100 m, which leaves time to gather
	// speed.
	set_comms_model(COMMS_MODEL_SERVER);
	EXPECT_GT(get_local_entity_vec3d_ptr(ship, VEC3D_TYPE_POSITION)->z, 1100.0f) << "sailed on its own waypoint alone";
	EXPECT_EQ(count_bag_messages(WAYPOINT_REACHED), 0) << "route progress is the server's";
	EXPECT_EQ(count_bag_messages(FORCE_TARGET_GROUP), 0);
	EXPECT_EQ(get_local_entity_float_value(ship, FLOAT_TYPE_TARGET_SCAN_TIMER), 0.0f) << "no scan ran";
}

namespace {

// Loaded once for the suite and shared by its tests, then released in the suite's teardown.
std::unique_ptr<demo_objects> objects;

// Ships of the demo installation's shapes, whose wakes carry width markers.
struct ShipOverDemoObjects : ShipTest
{
	static void SetUpTestSuite() { objects = std::make_unique<demo_objects>(); }
	static void TearDownTestSuite() { objects.reset(); }
	void SetUp() override
	{
		// A fatal failure in SetUp keeps the test body from running, so a test never starts
		// without the shapes.
		ASSERT_TRUE(objects && objects->ready);
		ShipTest::SetUp();
	}

	// The width adjustments of the ship's smoke lists of the wake's smoke type, in
	// list order.
	static std::vector<std::pair<int, float>> wake_adjustments(entity *ship)
	{
		std::vector<std::pair<int, float>> found;
		// Takes each smoke list found on the ship, whatever its smoke type, and passes over other
		// effects. The type is kept with the adjustment so that the caller can look up the radius.
		for (entity *e = get_local_entity_first_child(ship, LIST_TYPE_SPECIAL_EFFECT); e; e = get_local_entity_child_succ(e, LIST_TYPE_SPECIAL_EFFECT))
			if (get_local_entity_type(e) == ENTITY_TYPE_SMOKE_LIST)
				found.push_back({get_local_entity_int_value(e, INT_TYPE_SMOKE_TYPE), get_local_entity_float_value(e, FLOAT_TYPE_WIDTH_ADJUSTMENT)});
		return found;
	}
};

// How far the first width marker lies below the n-th wake point of the type.
float marker_distance(entity *ship, int wake_type)
{
	auto *instance = static_cast<object_3d_instance *>(get_local_entity_ptr_value(ship, PTR_TYPE_INSTANCE_3D_OBJECT));
	object_3d_sub_object_search_data wake, marker;
	// The marker is searched for only below a wake point that was found. If either is missing the
	// distance is 0, which the caller rejects by asking for more than 1.
	if (!find_sub_object_type(instance, wake_type, 0, &wake) || !find_sub_object_type_below(&wake, 168, 0, &marker))
		return 0.0f;
	const vec3d &p = marker.result_sub_object->position;
	return std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
}

}  // namespace

TEST_F(ShipOverDemoObjects, AWakeStartsAsWideAsItsMarkerMeasuresOnTheServerAndAfterAnUnpack)
{
	entity *ship = create_test_vehicle_of_type(ENTITY_TYPE_SHIP_VEHICLE, VEHICLE_TARAWA_CLASS, group, {2000.0f, 0.0f, 2000.0f});
	ASSERT_NE(ship, nullptr);
	const float stern = marker_distance(ship, 170), bow = marker_distance(ship, 167);
	ASSERT_GT(stern, 1.0f);
	ASSERT_GT(bow, 1.0f);
	// Pairs a name for the failure messages with a way of attaching the wakes. The lambda captures
	// nothing, so it converts to the plain function pointer.
	struct path
	{
		const char *what;
		void (*attach)(entity *);
	} paths[] = {
		{"made by the server", attach_ship_vehicle_meta_smoke_lists},
		{"re-attached after an unpack", [](entity *en) {
			 // Type 170 is attached before type 167. As the later list comes first on the ship,
			 // the checks below expect 170 at index 1 and 167 at index 0.
			 create_local_sub_object_meta_smoke_lists(en, META_SMOKE_LIST_TYPE_SHIP_WAKE_1, 170, nullptr);
			 create_local_sub_object_meta_smoke_lists(en, META_SMOKE_LIST_TYPE_SHIP_WAKE_2, 167, nullptr);
		 }},
	};
	for (const path &p : paths)
	{
		p.attach(ship);
		const auto lists = wake_adjustments(ship);
		// Exactly two also shows that the ship had no smoke lists before the first path ran, and
		// that the cleanup below worked before the second.
		ASSERT_EQ(lists.size(), 2u) << p.what;
		// each starts as wide as its wake point: the smoke type's own radius plus the
		// adjustment (the later list is the first on the ship's list)
		EXPECT_NEAR(lists[1].second + smoke_type_table[lists[1].first].radius_0, stern, 1e-4f) << p.what;
		EXPECT_NEAR(lists[0].second + smoke_type_table[lists[0].first].radius_0, bow, 1e-4f) << p.what;
		// The successor is read before the list is destroyed, as the link is lost with it. Without
		// this cleanup the second path would find four lists.
		for (entity *e = get_local_entity_first_child(ship, LIST_TYPE_SPECIAL_EFFECT), *next; e; e = next)
		{
			next = get_local_entity_child_succ(e, LIST_TYPE_SPECIAL_EFFECT);
			if (get_local_entity_type(e) == ENTITY_TYPE_SMOKE_LIST)
				destroy_local_entity(e);
		}
	}
}
