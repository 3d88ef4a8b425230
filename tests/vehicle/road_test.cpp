// Road vehicles on a hand-built road network: a convoy drives its route along the road
// links end to end, stops when a link it drives is cut, reverses its order and drives
// back; a guide behind makes a vehicle reverse; dying vehicles slide to a stop.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/system/timing.h"
#include "source/entity/special/bridge/bridge.h"
#include "source/entity/special/group/group.h"
#include "source/entity/special/group/group_modes.h"
#include "source/entity/special/task/task_names.h"
#include "source/entity/system/en_main.h"
#include "tests/vehicle/vehicle_world.h"

namespace {

// Drives vehicles over a four-node network in steps of 1/15 second and compares the path with the
// points of the links. The fixture sets up the network, a session and a group; make_convoy adds
// vehicles, route_through puts a task on the group's stack, start_test_route sets each vehicle
// going, and drive steps the world while it records the first vehicle's guide. The order matters,
// because drive looks the guide up once, at its start. Two tests work without road nodes and set
// the guide or the death timer by hand.
constexpr float frame_time = 1.0f / 15.0f;

// Nodes 0, 1 and 2 along x at z = 1000; the link 0-1 straight, the link 1-2 bending
// north; node 3 is joined to nothing.
test_road_network make_network(void)
{
	// The points of a link run from its lower node to its higher one and leave out the nodes
	// themselves: link 0-1 holds x = 1100 to 1400 between the nodes at 1000 and 1500.
	test_road_network n;
	n.node_count = 4;
	n.links.push_back({0, 1, {{1100.0f, 0.0f, 1000.0f}, {1200.0f, 0.0f, 1000.0f}, {1300.0f, 0.0f, 1000.0f}, {1400.0f, 0.0f, 1000.0f}}});
	n.links.push_back({1, 2, {{1600.0f, 0.0f, 1050.0f}, {1700.0f, 0.0f, 1120.0f}, {1800.0f, 0.0f, 1120.0f}}});
	return n;
}

// The index is the node number, as route_through relies on. A node moved here has to be matched by
// the link points in make_network.
const vec3d node_positions[] = {{1000.0f, 0.0f, 1000.0f}, {1500.0f, 0.0f, 1000.0f}, {1900.0f, 0.0f, 1100.0f}, {1900.0f, 0.0f, 1600.0f}};

// convoy keeps the vehicles in order of creation, so convoy[0] is the first leader and stays at
// index 0 even after the order of march is reversed. make_convoy appends to it, and a second
// convoy in one test needs a clear first.
struct RoadTest : vehicle_world_fixture
{
	entity *group = nullptr;
	std::vector<entity *> convoy;

	void SetUp() override
	{
		vehicle_world_fixture::SetUp();
		set_test_road_network(make_network());
		session_entity = create_bag(BAG_SESSION);
		group = create_test_group(1, GROUP_UTILITY_TRUCK);
	}

	entity *route_through(const std::vector<int> &nodes, float velocity = 10.0f)
	{
		std::vector<vec3d> positions;
		for (int node : nodes)
			positions.push_back(node_positions[node]);
		// Positions and node numbers go in as two lists of the same length and order, one entry
		// for each waypoint.
		entity *task = create_test_route(0, positions, nodes, velocity);
		// The task stays on the group's stack after the drive. A test that gives the same group
		// another route takes the old task off first.
		insert_local_entity_into_parents_child_list(task, LIST_TYPE_TASK_STACK, group, nullptr);
		return task;
	}

	void make_convoy(int count, const vec3d &start)
	{
		for (int i = 0; i < count; i++)
		{
			// Each vehicle starts 30 m behind the one before, along -x whatever the route: three
			// from x = 1000 stand at 1000, 970 and 940. Formation position 0 is the leader.
			entity *en = create_test_vehicle_of_type(ENTITY_TYPE_ROUTED_VEHICLE, VEHICLE_M923A1_BIG_FOOT, group, {start.x - 30.0f * (float)i, start.y, start.z});
			set_local_entity_int_value(en, INT_TYPE_FORMATION_POSITION, i);
			convoy.push_back(en);
		}
	}

	// Updates until every vehicle has stopped (or the time runs out); the guide's road
	// points the first vehicle was sent to, in order.
	std::vector<vec3d> drive(float seconds)
	{
		std::vector<vec3d> guide_points;
		// The guide is the first child on the vehicle's waypoint list, so the convoy must not be
		// empty and start_test_route must have run before.
		entity *guide = get_local_entity_first_child(convoy[0], LIST_TYPE_WAYPOINT);
		for (float t = 0.0f; t < seconds; t += frame_time)
		{
			update_vehicle_world(frame_time);
			const vec3d g = *get_local_entity_vec3d_ptr(guide, VEC3D_TYPE_POSITION);
			// Compared with the last entry alone: a guide that stands still for many frames gives
			// one entry, while a return to an earlier point gives a new one.
			if (guide_points.empty() || guide_points.back().x != g.x || guide_points.back().z != g.z)
				guide_points.push_back(g);
			// One vehicle still moving clears this, so the drive goes on until the followers are
			// in as well as the leader.
			bool all_stopped = true;
			for (entity *en : convoy)
				all_stopped &= get_local_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE) == OPERATIONAL_STATE_STOPPED;
			if (all_stopped)
				break;
		}
		// Running out of time gives no error here, so the callers check the operational state
		// themselves.
		return guide_points;
	}

	static bool passes(const std::vector<vec3d> &points, const vec3d &p)
	{
		for (const vec3d &q : points)
			if (std::fabs(q.x - p.x) < 0.01f && std::fabs(q.z - p.z) < 0.01f)
				return true;
		return false;
	}

	static int index_of(const std::vector<vec3d> &points, const vec3d &p)
	{
		// The first match within 1 cm in x and z counts and the height is ignored. A point that
		// was not visited gives -1.
		for (size_t i = 0; i < points.size(); i++)
			if (std::fabs(points[i].x - p.x) < 0.01f && std::fabs(points[i].z - p.z) < 0.01f)
				return (int)i;
		return -1;
	}
};

}  // namespace

TEST_F(RoadTest, AConvoyDrivesTheRoadLinksOfItsRouteEndToEndAndStops)
{
	const struct
	{
		std::vector<int> nodes;
		bool reversed;
	} routes[] = {{{0, 1, 2}, false}, {{2, 1, 0}, true}};
	const test_road_network network = make_network();
	for (const auto &r : routes)
	{
		// The vehicles of the round before are destroyed by now, and their pointers must not be
		// used again.
		convoy.clear();
		make_convoy(2, node_positions[r.nodes[0]]);
		entity *task = route_through(r.nodes);
		for (entity *en : convoy)
			start_test_route(en, task);

		const std::vector<vec3d> guide_points = drive(400.0f);

		// every road point in the link's order, or the reverse order from the higher node
		std::vector<vec3d> expected;
		// The route 2, 1, 0 takes link 1 before link 0 and each of them back to front: x = 1800,
		// 1700, 1600, then 1400 down to 1100.
		for (int l : {r.reversed ? 1 : 0, r.reversed ? 0 : 1})
		{
			const std::vector<vec3d> &link = network.links[(size_t)l].points;
			const std::vector<vec3d> pts = r.reversed ? std::vector<vec3d>(link.rbegin(), link.rend()) : link;
			expected.insert(expected.end(), pts.begin(), pts.end());
		}
		// Starts at the value index_of gives for a missing point, so even a missing first point
		// fails the check. Rising indexes prove the order and still allow other guide points, such
		// as the nodes, in between.
		int last = -1;
		for (const vec3d &p : expected)
		{
			const int i = index_of(guide_points, p);
			ASSERT_GT(i, last) << "road point " << p.x << ", " << p.z << " in its turn";
			last = i;
		}
		const vec3d &end = node_positions[r.nodes.back()];
		for (entity *en : convoy)
		{
			EXPECT_EQ(get_local_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE), OPERATIONAL_STATE_STOPPED);
			EXPECT_FLOAT_EQ(get_local_entity_float_value(en, FLOAT_TYPE_VELOCITY), 0.0f);
			const vec3d *p = get_local_entity_vec3d_ptr(en, VEC3D_TYPE_POSITION);
			// Both vehicles have to come within 2 m of the last node although they set out 30 m
			// apart, so a follower drives the route to its end and does not stop at its gap.
			EXPECT_LT(std::hypot(p->x - end.x, p->z - end.z), 2.0f) << "at the end of the route";
			EXPECT_EQ(get_local_entity_int_value(en, INT_TYPE_WAYPOINT_COUNT), 2);
		}
		for (entity *en : convoy)
			destroy_local_entity_family(en);
		// Both rounds use the same group, so the finished task leaves its stack before the next
		// route goes on.
		delete_local_entity_from_parents_child_list(task, LIST_TYPE_TASK_STACK);
	}
}

// Reaching a waypoint can end the task, and the task's end destroys its route with the
// waypoint just reached.
int end_the_route(int, entity *receiver, entity *, entity_argument_reader *)
{
	// The waypoint is gone when this returns, so the caller must not read it afterwards and has to
	// go by the vehicle's own link to a current waypoint.
	destroy_local_entity(receiver);
	return 4;
}

TEST_F(RoadTest, AVehicleWhoseRouteGoesAsItReachesAWaypointStops)
{
	make_convoy(1, node_positions[0]);
	entity *task = route_through({0, 1});
	start_test_route(convoy[0], task);
	ASSERT_NE(get_local_entity_parent(convoy[0], LIST_TYPE_CURRENT_WAYPOINT), nullptr);
	// Read from the waypoint in use, so that the entry swapped below is the one its notification
	// goes through.
	const int waypoint_type = get_local_entity_type(get_local_entity_parent(convoy[0], LIST_TYPE_CURRENT_WAYPOINT));
	const auto answer = fn_notify_local_entity[waypoint_type][WAYPOINT_REACHED];
	fn_notify_local_entity[waypoint_type][WAYPOINT_REACHED] = end_the_route;
	const int result = advance_routed_vehicle_route_waypoint(convoy[0]);
	// The table outlives this test, so the real answer is put back before anything is checked.
	fn_notify_local_entity[waypoint_type][WAYPOINT_REACHED] = answer;
	EXPECT_EQ(result, VEHICLE_WAYPOINT_STOP);
	EXPECT_EQ(get_local_entity_parent(convoy[0], LIST_TYPE_CURRENT_WAYPOINT), nullptr);
}

TEST_F(RoadTest, ACutLinkStopsTheConvoyOnItWhichThenReversesAndDrivesBack)
{
	make_convoy(3, node_positions[0]);
	entity *task = route_through({0, 1, 2});
	insert_local_entity_into_parents_child_list(task, LIST_TYPE_ASSIGNED_GROUND_TASK, session_entity, nullptr);
	for (entity *en : convoy)
		start_test_route(en, task);
	// another group on the same task list, on no link
	entity *other_group = create_test_group(1, GROUP_UTILITY_TRUCK);
	entity *other_task = create_test_route(0, {node_positions[3]}, {3}, 10.0f);
	insert_local_entity_into_parents_child_list(other_task, LIST_TYPE_TASK_STACK, other_group, nullptr);
	insert_local_entity_into_parents_child_list(other_task, LIST_TYPE_ASSIGNED_GROUND_TASK, session_entity, nullptr);
	entity *parked = create_test_vehicle_of_type(ENTITY_TYPE_ROUTED_VEHICLE, VEHICLE_URAL_4320, other_group, node_positions[3]);

	// drive until the leader is on the link from node 1 to node 2
	int updates = 0;
	// Waits up to 300 seconds for the leader alone. The followers set out 30 m apart behind it and
	// may still be on link 0-1, yet the whole convoy has to stop.
	for (; updates < 15 * 300 && get_routed_vehicle_this_node(convoy[0]) != 1; updates++)
		update_vehicle_world(frame_time);
	ASSERT_EQ(get_routed_vehicle_next_node(convoy[0]), 2);
	bag_messages.clear();
	// The nodes are named as 2, 1 while the convoy drives from 1 to 2, so the link has to match in
	// either direction.
	stop_routed_vehicles_on_road_link(2, 1);
	// Three vehicles share the task, but its end is told once and not once for each. The check is
	// fatal because the next lines read the first message.
	ASSERT_EQ(count_bag_messages(TASK_TERMINATED), 1);
	EXPECT_EQ(bag_messages[0].receiver, task);
	EXPECT_EQ(bag_messages[0].value, (int)TASK_TERMINATED_GROUP_DESTROYED);
	EXPECT_EQ(get_local_entity_int_value(group, INT_TYPE_GROUP_MODE), (int)GROUP_MODE_BUSY);
	EXPECT_NE(get_local_entity_int_value(parked, INT_TYPE_OPERATIONAL_STATE), OPERATIONAL_STATE_STOPPED) << "only the group on the link";
	std::vector<vec3d> stopped_at;
	for (entity *en : convoy)
	{
		EXPECT_EQ(get_local_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE), OPERATIONAL_STATE_STOPPED);
		stopped_at.push_back(*get_local_entity_vec3d_ptr(en, VEC3D_TYPE_POSITION));
	}
	// Two seconds of updates, enough to show a vehicle that is marked as stopped but still creeps.
	for (int i = 0; i < 30; i++)
		update_vehicle_world(frame_time);
	for (size_t i = 0; i < convoy.size(); i++)
	{
		const vec3d *p = get_local_entity_vec3d_ptr(convoy[i], VEC3D_TYPE_POSITION);
		EXPECT_FLOAT_EQ(p->x, stopped_at[i].x) << "a stopped vehicle stays";
		EXPECT_FLOAT_EQ(p->z, stopped_at[i].z);
	}

	// the convoy turns round: the last vehicle leads; the message at a follower does nothing
	notify_local_entity(WAYPOINT_REVERSE_CONVOY_REACHED, convoy[1], nullptr);
	EXPECT_EQ(get_local_entity_int_value(convoy[1], INT_TYPE_FORMATION_POSITION), 1);
	notify_local_entity(WAYPOINT_REVERSE_CONVOY_REACHED, convoy[0], nullptr);
	// 2 - i swaps the ends and leaves the middle: positions 0, 1, 2 become 2, 1, 0. Had the
	// message at the follower turned the convoy too, this order would not come out of one more
	// turn.
	for (size_t i = 0; i < convoy.size(); i++)
		EXPECT_EQ(get_local_entity_int_value(convoy[i], INT_TYPE_FORMATION_POSITION), 2 - (int)i);

	// and drives back over the road it came to node 0
	delete_local_entity_from_parents_child_list(task, LIST_TYPE_TASK_STACK);
	// Begins at node 1, the last node the leader passed, and goes on to node 0.
	entity *back = route_through({1, 0});
	for (entity *en : convoy)
	{
		// The old task is ended at each vehicle and its waypoint count goes back to 0 before the
		// new route starts, so that the count does not run on from the cut one.
		notify_local_entity(TASK_TERMINATED, en, nullptr, (int)TASK_TERMINATED_TASK_CANCELLED);
		set_local_entity_int_value(en, INT_TYPE_WAYPOINT_COUNT, 0);
		start_test_route(en, back);
	}
	drive(400.0f);
	for (entity *en : convoy)
	{
		EXPECT_EQ(get_local_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE), OPERATIONAL_STATE_STOPPED);
		const vec3d *p = get_local_entity_vec3d_ptr(en, VEC3D_TYPE_POSITION);
		EXPECT_LT(std::hypot(p->x - node_positions[0].x, p->z - node_positions[0].z), 2.0f);
	}
}

TEST_F(RoadTest, AGuideBehindMakesTheVehicleReverseWithoutTheForwardMinimum)
{
	make_convoy(1, {3000.0f, 0.0f, 2000.0f});
	entity *en = convoy[0];
	// The empty node list gives the waypoints no road nodes, so the vehicle steers by its guide
	// across open ground.
	entity *task = create_test_route(0, {{3000.0f, 0.0f, 2500.0f}, {3000.0f, 0.0f, 1950.0f}}, {}, 4.0f);
	start_test_route(en, task);
	// the guide 50 m behind (the vehicle faces +z)
	entity *guide = get_local_entity_first_child(en, LIST_TYPE_WAYPOINT);
	const vec3d behind = {3000.0f, 0.0f, 1950.0f};
	set_local_entity_vec3d(guide, VEC3D_TYPE_POSITION, &behind);
	set_local_entity_float_value(guide, FLOAT_TYPE_VELOCITY, 4.0f);
	update_vehicle_world(frame_time);
	// A guide behind turns the asked speed of 4 into -4. The forward minimum of 0.25 would
	// otherwise lift any negative speed to a crawl ahead.
	EXPECT_FLOAT_EQ(get_local_entity_float_value(en, FLOAT_TYPE_DESIRED_VELOCITY), -4.0f);
	EXPECT_LT(get_local_entity_float_value(en, FLOAT_TYPE_VELOCITY), 0.0f);
	EXPECT_LT(get_local_entity_vec3d_ptr(en, VEC3D_TYPE_POSITION)->z, 2000.0f) << "backing towards the guide";

	// a guide almost abeam asks a forward speed no lower than the minimum
	const vec3d abeam = {3100.0f, 0.0f, get_local_entity_vec3d_ptr(en, VEC3D_TYPE_POSITION)->z + 0.5f};
	// The guide is 100 m to the side and 0.5 m ahead, measured from where the vehicle stands after
	// backing. That is about 0.3 degrees short of square abeam, so hardly any forward speed is
	// asked.
	set_local_entity_vec3d(guide, VEC3D_TYPE_POSITION, &abeam);
	// Faces the vehicle along +z again. The update before may have turned it, and at 100 m a turn
	// of a third of a degree is enough to put the guide behind.
	get_3d_transformation_matrix(get_vehicle_data(en)->mob.attitude, 0.0f, 0.0f, 0.0f);
	update_vehicle_world(frame_time);
	EXPECT_FLOAT_EQ(get_local_entity_float_value(en, FLOAT_TYPE_DESIRED_VELOCITY), 0.25f);
}

TEST_F(RoadTest, AKilledVehicleSlidesToAStopAndItsWreckGoesWhenItsTimeIsUp)
{
	make_convoy(1, {3000.0f, 0.0f, 2000.0f});
	entity *en = convoy[0];
	// Kept for the last check, since the pointer must not be relied on once the wreck is
	// destroyed.
	const int index = get_local_entity_index(en);
	kill_local_entity(en);
	EXPECT_EQ(get_local_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE), OPERATIONAL_STATE_DYING);
	EXPECT_GT(get_local_entity_vec3d_magnitude(en, VEC3D_TYPE_MOTION_VECTOR), 7.0f) << "pushed sideways";
	// Up to 10 seconds for the slide. Leaving the loop early on DEAD keeps the wreck's own time
	// from running down here.
	for (int i = 0; i < 15 * 10 && get_local_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE) != OPERATIONAL_STATE_DEAD; i++)
		update_vehicle_world(frame_time);
	EXPECT_EQ(get_local_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE), OPERATIONAL_STATE_DEAD);
	// The vehicle faced +z, so a change in x comes from the sideways push and not from driving on.
	EXPECT_NE(get_local_entity_vec3d_ptr(en, VEC3D_TYPE_POSITION)->x, 3000.0f);
	// Shortens the wait to half a second; the 15 updates below make a full second, so the time
	// runs out about half-way through.
	get_vehicle_data(en)->death_timer = 0.5f;
	for (int i = 0; i < 15; i++)
		update_vehicle_world(frame_time);
	// Looks at the slot by its index and asks that it no longer holds a vehicle of this type.
	EXPECT_NE(get_local_entity_from_index(index)->type, ENTITY_TYPE_ROUTED_VEHICLE) << "the wreck's family is destroyed";
}
