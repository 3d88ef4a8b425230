// The waypoint entity: its database, the letters of a route, the formation position's
// direction, and the reach criteria a member is held to.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/system/timing.h"
#include "source/entity/entity_types.h"
#include "source/entity/special/force/force_names.h"
#include "source/entity/special/task/task_names.h"
#include "source/entity/special/waypoint/waypoint.h"
#include "source/entity/system/entity.h"
#include "source/entity/system/en_world.h"
#include "source/global/comms_model.h"
#include "tests/support/test_support.h"

namespace {

// A stand-in task: the route's parent with a side and a movement type.
struct stand_in_task
{
	// The route hangs here in order, first waypoint to last, and destroy_task takes it down with
	// the task.
	list_root waypoint_root;
	list_link task_stack_link;
	int side, movement_type, sub_type;
	vec3d position;
};

// A stand-in mover (a routed vehicle) of a stand-in group (a group): what the criteria
// read of a member, and the messages it got.
struct stand_in_mover
{
	// Holds the mover's own internal waypoint, the one the fly-past and target tests create. A
	// route's waypoints hang on a task instead, and current_waypoint_link ties the mover to one of
	// those.
	list_root waypoint_root;
	// Waypoints that have this mover as their objective. They belong to their task, so destroying
	// the mover unlinks them and leaves them alive.
	list_root task_dependent_root;
	list_link member_link;
	list_link current_waypoint_link;
	// formation_position also picks the member's bit in a waypoint's pursuing mask: position 2
	// gives 1 << 2, which is 4.
	int formation_position, side, player, transmitting;
	float heading, velocity, ground_distance, cruise_velocity;
	vec3d position, motion;
};

struct stand_in_group
{
	list_root member_root;
	list_root task_stack_root;
	// Kept by hand in make_mover, which adds one for each member it links. Destroying a mover does
	// not take it down again.
	int member_count;
};

// Reach messages in the order they were delivered. Both message responses append here and SetUp
// empties it, so a test that runs several rounds has to clear it itself.
std::vector<int> received;

// The field is a template argument, so each use yields a plain function of the signature the
// entity function tables hold. The value number the table passes in is ignored, because the field
// is already bound.
template <typename T, int T::*field>
int get_field(entity *en, int)
{
	return static_cast<T *>(en->raw)->*field;
}

template <typename T, int T::*field>
void set_field(entity *en, int, int value)
{
	static_cast<T *>(en->raw)->*field = value;
}

template <typename T, float T::*field>
float get_float_field(entity *en, int)
{
	return static_cast<T *>(en->raw)->*field;
}

template <typename T, vec3d T::*field>
void get_vec(entity *en, int, vec3d *v)
{
	*v = static_cast<T *>(en->raw)->*field;
}

// Hands out the address of the live field, where get_vec copies it. The pointer lasts no longer
// than the entity's raw block.
template <typename T, vec3d T::*field>
vec3d *get_vec_ptr(entity *en, int)
{
	return &(static_cast<T *>(en->raw)->*field);
}

// The attribute list is applied after allocation, so a type that uses this creator gets its links
// and values through its own table entries. A failed allocation comes back as null.
entity *create_plain(int type, int index, const entity_argument_list *attributes)
{
	entity *en = allocate_local_entity(type, index);
	if (en)
		set_local_entity_attributes(en, attributes);
	return en;
}

// Takes no values from the argument reader and changes no entity, so a test sees the waypoint's
// own bookkeeping alone.
int record_message(int message, entity *, entity *, entity_argument_reader *)
{
	received.push_back(message);
	return 1;
}

// A member whose response ends its task, as a reconnaissance point reached does: the
// task goes with its waypoints.
entity *task_ended_by_response;
int end_task_message(int message, entity *, entity *, entity_argument_reader *)
{
	received.push_back(message);
	if (entity *task = task_ended_by_response)
	{
		// Cleared before the destruction, so the response ends the task once: any further call
		// just records its message and does not touch the freed entity.
		task_ended_by_response = nullptr;
		destroy_local_entity_family(task);
	}
	return 1;
}

void destroy_children(entity *en, int list_type)
{
	// Asks for the first child afresh on each pass, since the child just destroyed cannot be asked
	// for its successor. The loop ends because a destroyed child leaves the list.
	while (entity *child = get_local_entity_first_child(en, list_type))
		destroy_local_entity(child);
}

// Waypoints go before the task's own block, because their parent links lead into it. The task
// stack link is left alone, so a task put on a group's stack must be taken off by the test first.
void destroy_task(entity *en)
{
	destroy_children(en, LIST_TYPE_WAYPOINT);
	free_local_entity(en);
}

// The internal waypoint dies with the mover, dependents are merely unlinked, and the mover leaves
// its group before its block is freed. The current waypoint link is not handled, so a test that
// sets it removes it before destroying the mover.
void destroy_mover(entity *en)
{
	destroy_children(en, LIST_TYPE_WAYPOINT);
	unlink_local_entity_children(en, LIST_TYPE_TASK_DEPENDENT);
	delete_local_entity_from_parents_child_list(en, LIST_TYPE_MEMBER);
	free_local_entity(en);
}

// Members outlive their group: they are unlinked, not destroyed, so none keeps a link into the
// freed block. The task stack is not emptied here.
void destroy_group(entity *en)
{
	unlink_local_entity_children(en, LIST_TYPE_MEMBER);
	free_local_entity(en);
}

void install_stand_in_messages(void)
{
	for (int message : {WAYPOINT_NAVIGATION_REACHED, WAYPOINT_END_REACHED, WAYPOINT_LANDED_REACHED, WAYPOINT_DEFEND_REACHED})
		fn_notify_local_entity[ENTITY_TYPE_ROUTED_VEHICLE][message] = record_message;
	// the stand-in group keeps no member bookkeeping of the real type's
	install_default_entity_message_responses(ENTITY_TYPE_GROUP);
}

void install_stand_ins(void)
{
	int t = ENTITY_TYPE_TASK;
	set_entity_type_data_size(t, sizeof(stand_in_task));
	fn_create_local_entity[t] = create_plain;
	// Destroying a task alone or as a family runs the same function, so the tests may use either
	// call and the route goes in both cases.
	fn_destroy_local_entity[t] = fn_destroy_local_entity_family[t] = destroy_task;
	install_list_root<stand_in_task, &stand_in_task::waypoint_root>(t, LIST_TYPE_WAYPOINT);
	install_list_link<stand_in_task, &stand_in_task::task_stack_link>(t, LIST_TYPE_TASK_STACK);
	fn_get_local_entity_int_value[t][INT_TYPE_SIDE] = get_field<stand_in_task, &stand_in_task::side>;
	fn_set_local_entity_raw_int_value[t][INT_TYPE_SIDE] = set_field<stand_in_task, &stand_in_task::side>;
	fn_get_local_entity_int_value[t][INT_TYPE_MOVEMENT_TYPE] = get_field<stand_in_task, &stand_in_task::movement_type>;
	fn_get_local_entity_int_value[t][INT_TYPE_ENTITY_SUB_TYPE] = get_field<stand_in_task, &stand_in_task::sub_type>;
	fn_get_local_entity_vec3d[t][VEC3D_TYPE_POSITION] = get_vec<stand_in_task, &stand_in_task::position>;

	// movers: on the road, and the two kinds of aircraft
	for (int mover : {ENTITY_TYPE_ROUTED_VEHICLE, ENTITY_TYPE_FIXED_WING, ENTITY_TYPE_HELICOPTER})
	{
		t = mover;
		set_entity_type_data_size(t, sizeof(stand_in_mover));
		fn_create_local_entity[t] = create_plain;
		fn_destroy_local_entity[t] = fn_destroy_local_entity_family[t] = destroy_mover;
		install_list_root<stand_in_mover, &stand_in_mover::waypoint_root>(t, LIST_TYPE_WAYPOINT);
		install_list_root<stand_in_mover, &stand_in_mover::task_dependent_root>(t, LIST_TYPE_TASK_DEPENDENT);
		install_list_link<stand_in_mover, &stand_in_mover::member_link>(t, LIST_TYPE_MEMBER);
		install_list_link<stand_in_mover, &stand_in_mover::current_waypoint_link>(t, LIST_TYPE_CURRENT_WAYPOINT);
		fn_get_local_entity_int_value[t][INT_TYPE_FORMATION_POSITION] = get_field<stand_in_mover, &stand_in_mover::formation_position>;
		fn_set_local_entity_raw_int_value[t][INT_TYPE_FORMATION_POSITION] = set_field<stand_in_mover, &stand_in_mover::formation_position>;
		fn_get_local_entity_int_value[t][INT_TYPE_SIDE] = get_field<stand_in_mover, &stand_in_mover::side>;
		fn_get_local_entity_int_value[t][INT_TYPE_PLAYER] = get_field<stand_in_mover, &stand_in_mover::player>;
		fn_get_local_entity_int_value[t][INT_TYPE_TRANSMITTING_DATA] = get_field<stand_in_mover, &stand_in_mover::transmitting>;
		// This value needs a setter as well as a getter: the criteria test expects the flag back
		// at 0 once the waypoint has been reached.
		fn_set_local_entity_int_value[t][INT_TYPE_TRANSMITTING_DATA] = set_field<stand_in_mover, &stand_in_mover::transmitting>;
		install_client_server_int_value(t, INT_TYPE_TRANSMITTING_DATA);
		fn_get_local_entity_float_value[t][FLOAT_TYPE_HEADING] = get_float_field<stand_in_mover, &stand_in_mover::heading>;
		fn_get_local_entity_float_value[t][FLOAT_TYPE_VELOCITY] = get_float_field<stand_in_mover, &stand_in_mover::velocity>;
		fn_get_local_entity_float_value[t][FLOAT_TYPE_CRUISE_VELOCITY] = get_float_field<stand_in_mover, &stand_in_mover::cruise_velocity>;
		fn_get_local_entity_float_value[t][FLOAT_TYPE_CENTRE_OF_GRAVITY_TO_GROUND_DISTANCE] =
			get_float_field<stand_in_mover, &stand_in_mover::ground_distance>;
		fn_get_local_entity_vec3d[t][VEC3D_TYPE_POSITION] = get_vec<stand_in_mover, &stand_in_mover::position>;
		// Position is installed both as a copy and as a pointer, so either way of asking reaches
		// the same field.
		fn_get_local_entity_vec3d_ptr[t][VEC3D_TYPE_POSITION] = get_vec_ptr<stand_in_mover, &stand_in_mover::position>;
		fn_get_local_entity_vec3d[t][VEC3D_TYPE_MOTION_VECTOR] = get_vec<stand_in_mover, &stand_in_mover::motion>;
	}

	t = ENTITY_TYPE_GROUP;
	set_entity_type_data_size(t, sizeof(stand_in_group));
	fn_create_local_entity[t] = create_plain;
	fn_destroy_local_entity[t] = fn_destroy_local_entity_family[t] = destroy_group;
	install_list_root<stand_in_group, &stand_in_group::member_root>(t, LIST_TYPE_MEMBER);
	install_list_root<stand_in_group, &stand_in_group::task_stack_root>(t, LIST_TYPE_TASK_STACK);
	fn_get_local_entity_int_value[t][INT_TYPE_MEMBER_COUNT] = get_field<stand_in_group, &stand_in_group::member_count>;
}

struct waypoint_test : ::testing::Test
{
	void SetUp() override
	{
		set_comms_model(COMMS_MODEL_SERVER);
		// 8 times 2048 makes a map 16384 across, which the target test relies on: a run that would
		// start at x 18750 has to be held at the edge.
		set_map_dimensions(8, 8, 2048);
		register_entity_type_master(overload_waypoint_functions, overload_waypoint_message_responses);
		register_entity_type_master(install_stand_ins, install_stand_in_messages);
		initialise_entity_system(1000);
		received.clear();
	}
	void TearDown() override
	{
		// Entities go first, while the tables with their destroy functions are still in place; the
		// type masters are dropped last.
		destroy_all_local_entities();
		deinitialise_entity_system();
		unregister_entity_type_masters();
	}

	entity *make_task(void)
	{
		entity *task = create_local_entity(ENTITY_TYPE_TASK, -1, ENTITY_ATTR_END);
		// Written straight into the block, past the entity setters, so no side effects of a side
		// change come into play.
		static_cast<stand_in_task *>(task->raw)->side = SIDE_BLUE_FORCE;
		return task;
	}

	// A waypoint at the end of the task's route.
	entity *add(entity *task, int sub_type, vec3d p, int position_type = 0)
	{
		// Walks to the tail so the new waypoint can name it as predecessor. On an empty route last
		// stays null and the waypoint becomes the first child.
		entity *last = get_local_entity_first_child(task, LIST_TYPE_WAYPOINT);
		while (last && get_local_entity_child_succ(last, LIST_TYPE_WAYPOINT))
			last = get_local_entity_child_succ(last, LIST_TYPE_WAYPOINT);
		// The attributes travel through a variable argument list, so order and type must match
		// what each tag expects, and ENTITY_ATTR_END must close it. The floats of p are widened to
		// double on the way. The terrain check is switched off here, as a new waypoint has it on
		// by default.
		return create_local_entity(ENTITY_TYPE_WAYPOINT, -1, ENTITY_ATTR_PARENT, LIST_TYPE_WAYPOINT, task, ENTITY_ATTR_CHILD_PRED,
			LIST_TYPE_WAYPOINT, last, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, sub_type, ENTITY_ATTR_INT_VALUE, INT_TYPE_POSITION_TYPE,
			position_type, ENTITY_ATTR_INT_VALUE, INT_TYPE_TERRAIN_CHECK, 0, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, p.x, p.y, p.z, ENTITY_ATTR_END);
	}

	// Makes a mover on the blue side, the same side as make_task. With a null group it stands
	// alone; otherwise it is linked as a member and counted.
	entity *make_mover(entity *group, int formation_position, vec3d p, int type = ENTITY_TYPE_ROUTED_VEHICLE)
	{
		entity *en = create_local_entity(type, -1, ENTITY_ATTR_END);
		stand_in_mover *m = static_cast<stand_in_mover *>(en->raw);
		m->formation_position = formation_position;
		m->side = SIDE_BLUE_FORCE;
		m->position = p;
		if (group)
		{
			insert_local_entity_into_parents_child_list(en, LIST_TYPE_MEMBER, group, nullptr);
			static_cast<stand_in_group *>(group->raw)->member_count++;
		}
		return en;
	}
};

}  // namespace

// Runs without the fixture: the database is a constant table that needs no entity system. The same
// waypoint kind gives different values by mover class, as the target radius shows with 200 for a
// helicopter and 1000 for a ship.
TEST(WaypointDatabase, ColumnsByMoverClassAndStrangersRefused)
{
	EXPECT_EQ(get_waypoint_database_radius(WAYPOINT_TARGET, ENTITY_TYPE_HELICOPTER), 200.0f);
	EXPECT_EQ(get_waypoint_database_velocity(WAYPOINT_APPROACH, ENTITY_TYPE_FIXED_WING), 72.1518f);
	// Anti-aircraft and routed vehicles are expected to agree on this waypoint, so both are asked.
	EXPECT_EQ(get_waypoint_database_criteria(WAYPOINT_DEFEND, ENTITY_TYPE_ANTI_AIRCRAFT), 0x206);
	EXPECT_EQ(get_waypoint_database_criteria(WAYPOINT_DEFEND, ENTITY_TYPE_ROUTED_VEHICLE), 0x206);
	EXPECT_EQ(get_waypoint_database_criteria(WAYPOINT_LANDED, ENTITY_TYPE_HELICOPTER), 0x34);
	EXPECT_EQ(get_waypoint_database_delta_time(WAYPOINT_TROOP_INSERT, ENTITY_TYPE_HELICOPTER), 5000);
	EXPECT_EQ(get_waypoint_database_position_type(WAYPOINT_ESCORT, ENTITY_TYPE_SHIP_VEHICLE), 2);
	EXPECT_EQ(get_waypoint_database_radius(WAYPOINT_TARGET, ENTITY_TYPE_SHIP_VEHICLE), 1000.0f);
	EXPECT_EQ(get_waypoint_database_verbose_operational_state(WAYPOINT_APPROACH), 18);   // "Returing to base"
	EXPECT_EQ(get_waypoint_database_planner_moveable(WAYPOINT_NAVIGATION), 1);
	EXPECT_EQ(get_waypoint_database_planner_moveable(WAYPOINT_LAND), 0);
	EXPECT_STREQ(waypoint_database[WAYPOINT_TROOP_INSERT].name, "WAYPOINT_TROOP_INSERT");
	// A city is no mover and has no column, and the lookup stops with a fatal error naming the
	// type instead of returning a default.
	EXPECT_FATAL(get_waypoint_database_radius(WAYPOINT_END, ENTITY_TYPE_CITY), "WP_DBASE : Invalid entity type (ENTITY_TYPE_CITY)");
}

// Navigation and end points take A, B, C in route order, while approach and target points take
// letters near the end of the alphabet. Six points of mixed kinds therefore read A, X, B, W, X, C.
TEST_F(waypoint_test, ARoutesLettersCountRoutePointsAndOtherKindsApart)
{
	entity *task = make_task();
	const int route[] = {WAYPOINT_NAVIGATION, WAYPOINT_APPROACH, WAYPOINT_NAVIGATION, WAYPOINT_TARGET, WAYPOINT_TARGET, WAYPOINT_END};
	std::vector<entity *> points;
	for (int sub_type : route)
		points.push_back(add(task, sub_type, {100, 0, 100}));
	std::string tags;
	for (entity *wp : points)
		tags += get_local_entity_char_value(wp, CHAR_TYPE_TAG);
	EXPECT_EQ(tags, "AXBWXC");
	// a new kind re-letters the route
	set_local_entity_int_value(points[1], INT_TYPE_ENTITY_SUB_TYPE, WAYPOINT_NAVIGATION);
	tags.clear();
	for (entity *wp : points)
		tags += get_local_entity_char_value(wp, CHAR_TYPE_TAG);
	// Turning the approach into a navigation point makes it B and shifts what follows: the later
	// navigation point goes from B to C, the end from C to D, and the two targets from W and X to
	// X and Y.
	EXPECT_EQ(tags, "ABCXYD");
	// The raw setter stores the kind without lettering the route again, so the fatal error comes
	// from the explicit call below and not from here.
	set_local_entity_raw_int_value(points[2], INT_TYPE_ENTITY_SUB_TYPE, WAYPOINT_ESCORTED);
	EXPECT_FATAL(tag_task_waypoints(task), "Invalid waypoint entity sub-type = 7");
	// A valid kind goes back before the fixture takes the route down, so no later lettering can
	// meet the bad one.
	set_local_entity_raw_int_value(points[2], INT_TYPE_ENTITY_SUB_TYPE, WAYPOINT_NAVIGATION);
}

TEST_F(waypoint_test, DefaultsAndAttributesOfTheBlock)
{
	entity *task = make_task();
	// Only the parent is given, so the values checked below are the ones a waypoint has when its
	// creator says nothing.
	entity *wp = create_local_entity(ENTITY_TYPE_WAYPOINT, -1, ENTITY_ATTR_PARENT, LIST_TYPE_WAYPOINT, task, ENTITY_ATTR_END);
	EXPECT_EQ(get_local_entity_int_value(wp, INT_TYPE_ENTITY_SUB_TYPE), WAYPOINT_NAVIGATION);
	EXPECT_EQ(get_local_entity_int_value(wp, INT_TYPE_WAYPOINT_CRITERIA), CRITERIA_MIN_RADIUS);
	EXPECT_EQ(get_local_entity_int_value(wp, INT_TYPE_WAYPOINT_FORMATION), 15);
	EXPECT_EQ(get_local_entity_int_value(wp, INT_TYPE_TERRAIN_CHECK), 1);
	EXPECT_EQ(get_local_entity_float_value(wp, FLOAT_TYPE_RADIUS), 5.0f);
	EXPECT_EQ(get_local_entity_float_value(wp, FLOAT_TYPE_VELOCITY), 20.0f);
	EXPECT_EQ(get_local_entity_int_value(wp, INT_TYPE_IDENTIFY_WAYPOINT), 1);
	EXPECT_EQ(get_local_entity_int_value(wp, INT_TYPE_2D_SYMBOL_ICON), 409);
	EXPECT_EQ(get_local_entity_int_value(wp, INT_TYPE_VERBOSE_OPERATIONAL_STATE), 7);   // "En route"
	vec3d p;
	get_local_entity_vec3d(wp, VEC3D_TYPE_POSITION, &p);
	EXPECT_EQ(p.x, middle_map_x);
	// following an entity: its position
	entity *other = add(task, WAYPOINT_END, {10, 20, 30});
	// Position type 2 makes the waypoint report the position of the entity it points to. Here that
	// is another waypoint at z 30, so z reads 30 and no longer the middle of the map.
	set_local_entity_int_value(wp, INT_TYPE_POSITION_TYPE, 2);
	set_local_entity_ptr_value(wp, PTR_TYPE_POSITION_ENTITY, other);
	get_local_entity_vec3d(wp, VEC3D_TYPE_POSITION, &p);
	EXPECT_EQ(p.z, 30.0f);
}

// The leg in and the leg out are summed and made unit length; the cosine is then minus the sum's z
// and the sine its x. For "x then z" the legs (1000, 0) and (0, 500) sum to (1000, 500), or
// (0.894, 0.447) as a unit, giving cosine -0.447 and sine 0.894.
TEST_F(waypoint_test, TheFormationTurnsWithTheRouteUnlessALegRunsAlongAnAxisOrTheWaypointIsRelative)
{
	const struct
	{
		const char *what;
		vec3d previous, here, next;
		float heading;
		int position_type;
		// Expected cosine and sine. A pair of 1 and 0 means the formation is not turned.
		float c, s;
	} cases[] = {
		// legs along the axes are not normalised: the longer one leads
		{"x then z", {0, 0, 0}, {1000, 0, 0}, {1000, 0, 500}, 0.0f, 0, -0.4472136f, 0.8944272f},
		// diagonal legs are normalised; their sum along an axis leaves the formation unturned
		{"a symmetric bend", {1000, 0, 1000}, {2000, 0, 2000}, {3000, 0, 1000}, 0.0f, 0, 1.0f, 0.0f},
		{"a diagonal", {0, 0, 0}, {1000, 0, 1000}, {2000, 0, 2000}, 0.0f, 0, -0.7071068f, 0.7071068f},
		{"turned by the heading", {0, 0, 0}, {1000, 0, 1000}, {2000, 0, 2000}, 1.5707963f, 0, 0.7071068f, 0.7071068f},
		{"relative", {0, 0, 0}, {1000, 0, 0}, {1000, 0, 500}, 0.0f, 1, 1.0f, 0.0f},
	};
	for (const auto &c : cases)
	{
		entity *task = make_task();
		add(task, WAYPOINT_NAVIGATION, c.previous);
		entity *here = add(task, WAYPOINT_NAVIGATION, c.here, c.position_type);
		add(task, WAYPOINT_NAVIGATION, c.next);
		// The heading is taken off the route's angle. The diagonal alone gives cosine -0.707 and
		// sine 0.707, an angle of 135 degrees; a heading of 90 degrees leaves 45, so both become
		// 0.707.
		set_local_entity_float_value(here, FLOAT_TYPE_HEADING, c.heading);
		float cosine, sine;
		get_waypoint_formation_direction(here, &cosine, &sine);
		EXPECT_NEAR(cosine, c.c, 1e-5f) << c.what;
		EXPECT_NEAR(sine, c.s, 1e-5f) << c.what;
		// without formations every member's place is the waypoint itself
		vec3d out;
		// Asserted and not merely expected, because out holds nothing usable if the call gave no
		// position.
		ASSERT_EQ(get_waypoint_formation_position(3, here, &out), 1);
		EXPECT_EQ(out.x, c.here.x) << c.what;
		// Takes the three waypoints along, so each case starts with a route of its own.
		destroy_local_entity(task);
	}
	// a loop's last point looks back to the first
	entity *task = make_task();
	entity *first = add(task, WAYPOINT_NAVIGATION, {1000, 0, 0});
	add(task, WAYPOINT_NAVIGATION, {2000, 0, 0});
	add(task, WAYPOINT_LOOP, {3000, 0, 0});
	float cosine, sine;
	// With the loop point as its predecessor, the first point's legs are (-2000, 0) and (1000, 0),
	// which sum to (-1000, 0).
	get_waypoint_formation_direction(first, &cosine, &sine);
	EXPECT_NEAR(cosine, 1.0f, 1e-6f);   // the legs sum along the x axis: unturned
	EXPECT_EQ(sine, 0.0f);
}

TEST_F(waypoint_test, ReachedWithinTheRadiusTheMemberGetsTheMessageAndMovesOn)
{
	entity *task = make_task();
	entity *first = add(task, WAYPOINT_NAVIGATION, {1000, 0, 1000});
	entity *last = add(task, WAYPOINT_END, {2000, 0, 1000});
	set_local_entity_float_value(first, FLOAT_TYPE_RADIUS, 20.0f);
	entity *mover = make_mover(nullptr, 2, {1010, 0, 1000});
	// The number passed is the squared distance. The radius of 20 allows up to 400, so 500 is
	// outside although the mover stands 10 m away; the 100 passed later is its true 10 squared and
	// is inside.
	EXPECT_EQ(notify_local_entity(WAYPOINT_REACHED, first, mover, 500.0), WAYPOINT_REACHED_OUTSIDE_RADIUS);
	// Formation position 2 sets bit 2 of the pursuing mask, hence 4. A reach clears that bit here
	// and sets it on the next waypoint.
	EXPECT_EQ(get_local_entity_int_value(first, INT_TYPE_MEMBERS_PURSUING), 4);
	EXPECT_TRUE(received.empty());
	EXPECT_EQ(notify_local_entity(WAYPOINT_REACHED, first, mover, 100.0), WAYPOINT_REACHED_YES);
	EXPECT_EQ(received, std::vector<int>{WAYPOINT_NAVIGATION_REACHED});
	EXPECT_EQ(get_local_entity_int_value(first, INT_TYPE_MEMBERS_PURSUING), 0);
	EXPECT_EQ(get_local_entity_int_value(last, INT_TYPE_MEMBERS_PURSUING), 4);
	EXPECT_EQ(notify_local_entity(WAYPOINT_REACHED, last, mover, 0.0), WAYPOINT_REACHED_ROUTE_END);
	EXPECT_EQ(received.back(), WAYPOINT_END_REACHED);
}

TEST_F(waypoint_test, AStepThatCrossesTheCircleCountsAsReached)
{
	entity *task = make_task();
	entity *wp = add(task, WAYPOINT_NAVIGATION, {1000, 0, 1000});
	set_local_entity_float_value(wp, FLOAT_TYPE_RADIUS, 10.0f);
	// the member's internal waypoint, which the fly-past looks at
	entity *mover = make_mover(nullptr, 0, {900, 0, 1000});
	create_local_entity(ENTITY_TYPE_WAYPOINT, -1, ENTITY_ATTR_PARENT, LIST_TYPE_WAYPOINT, mover, ENTITY_ATTR_INT_VALUE, INT_TYPE_TERRAIN_CHECK, 0,
		ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, 1000.0, 0.0, 1000.0, ENTITY_ATTR_END);
	stand_in_mover *m = static_cast<stand_in_mover *>(mover->raw);
	// Motion is per second, so with a frame of one second the motion vector is also the length of
	// the step.
	set_delta_time(1.0f);
	m->motion = {150, 0, 0};   // from 900 to 1050: neither end is within 10 m
	// A negative distance is not taken as a measurement, or it would count as inside the radius;
	// the waypoint then goes by the mover's own position and step.
	EXPECT_EQ(notify_local_entity(WAYPOINT_REACHED, wp, mover, -1.0), WAYPOINT_REACHED_YES);
	m->motion = {50, 0, 0};   // falls short
	// The step ends at x 950, still 50 m short of the centre and well outside the 10 m circle.
	EXPECT_EQ(notify_local_entity(WAYPOINT_REACHED, wp, mover, -1.0), WAYPOINT_REACHED_OUTSIDE_RADIUS);
	m->position = {900, 0, 1020};
	m->motion = {150, 0, 0};   // passes 20 m off
	EXPECT_EQ(notify_local_entity(WAYPOINT_REACHED, wp, mover, -1.0), WAYPOINT_REACHED_OUTSIDE_RADIUS);
}

// One waypoint is put through one set of criteria after another. The mover passes 0.0 as its
// distance throughout, so the radius is met and whatever holds it back is the criterion under
// test.
TEST_F(waypoint_test, CriteriaHoldTheMemberByHeadingHeightDataAndTime)
{
	entity *task = make_task();
	entity *wp = add(task, WAYPOINT_LANDED, {1000, 50, 1000});
	entity *mover = make_mover(nullptr, 0, {1000, 52, 1000});
	stand_in_mover *m = static_cast<stand_in_mover *>(mover->raw);
	m->ground_distance = 2.0f;
	m->heading = 0.5f;
	// The wanted height is the waypoint's 50 plus the mover's 2 m from centre of gravity to
	// ground, so 52. At 52.08 it is too high, at 51.85 too low, and 52.05 passes.
	set_local_entity_int_value(wp, INT_TYPE_WAYPOINT_CRITERIA, CRITERIA_MIN_RADIUS | CRITERIA_HEADING | CRITERIA_ALTITUDE);
	// Height is exactly right at this point, so the half radian of heading is the sole reason to
	// refuse.
	EXPECT_EQ(notify_local_entity(WAYPOINT_REACHED, wp, mover, 0.0), WAYPOINT_REACHED_HEADING);
	m->heading = 0.1f;
	m->position.y = 52.08f;
	EXPECT_EQ(notify_local_entity(WAYPOINT_REACHED, wp, mover, 0.0), WAYPOINT_REACHED_TOO_HIGH);
	m->position.y = 51.85f;
	EXPECT_EQ(notify_local_entity(WAYPOINT_REACHED, wp, mover, 0.0), WAYPOINT_REACHED_TOO_LOW);
	m->position.y = 52.05f;
	EXPECT_EQ(notify_local_entity(WAYPOINT_REACHED, wp, mover, 0.0), WAYPOINT_REACHED_ROUTE_END);
	EXPECT_EQ(received.back(), WAYPOINT_LANDED_REACHED);

	set_local_entity_int_value(wp, INT_TYPE_WAYPOINT_CRITERIA, CRITERIA_TRANSMIT_DATA);
	EXPECT_EQ(notify_local_entity(WAYPOINT_REACHED, wp, mover, 0.0), WAYPOINT_REACHED_NOT_TRANSMITTING);
	m->transmitting = 1;
	EXPECT_EQ(notify_local_entity(WAYPOINT_REACHED, wp, mover, 0.0), WAYPOINT_REACHED_ROUTE_END);
	// Reaching the waypoint uses up the flag: the member must transmit again before the criterion
	// can be met another time.
	EXPECT_EQ(m->transmitting, 0);

	// a delta time keeps a member that arrived waiting while the timer runs down
	set_local_entity_int_value(wp, INT_TYPE_WAYPOINT_CRITERIA, CRITERIA_DELTA_TIME | CRITERIA_MIN_RADIUS);
	set_local_entity_int_value(wp, INT_TYPE_DELTA_TIME, 1500);
	set_local_entity_int_value(wp, INT_TYPE_TIMER, 1500);
	set_delta_time(1.0f);
	// The timer counts milliseconds and the frame lasts one second, so 1500 drops to 500. The next
	// call runs it out but still answers waiting, and the third finds it expired, lets the member
	// go and winds it back to 1500.
	EXPECT_EQ(notify_local_entity(WAYPOINT_REACHED, wp, mover, 0.0), WAYPOINT_REACHED_WAITING);
	EXPECT_EQ(get_local_entity_int_value(wp, INT_TYPE_TIMER), 500);
	EXPECT_EQ(notify_local_entity(WAYPOINT_REACHED, wp, mover, 0.0), WAYPOINT_REACHED_WAITING);
	EXPECT_EQ(notify_local_entity(WAYPOINT_REACHED, wp, mover, 0.0), WAYPOINT_REACHED_ROUTE_END);
	EXPECT_EQ(get_local_entity_int_value(wp, INT_TYPE_TIMER), 1500);

	set_local_entity_int_value(wp, INT_TYPE_WAYPOINT_CRITERIA, CRITERIA_MAX_RADIUS);
	// No check answers for this criterion on its own, so the waypoint stops with a fatal error
	// instead of letting the member through.
	EXPECT_FATAL(notify_local_entity(WAYPOINT_REACHED, wp, mover, 0.0), "WP_MSGS: type = 14 Invalid criteria check");
}

// The waypoint sends its message before it has finished its own work, and the response may free
// the task, the waypoint and the rest of the route. Both ways of releasing members are run: one
// member for itself, and the last one releasing all.
TEST_F(waypoint_test, AResponseThatEndsTheTaskLeavesTheWaypointUntouched)
{
	fn_notify_local_entity[ENTITY_TYPE_ROUTED_VEHICLE][WAYPOINT_DEFEND_REACHED] = end_task_message;
	for (const bool last_to_reach : {false, true})
	{
		received.clear();
		entity *task = make_task();
		entity *group = create_local_entity(ENTITY_TYPE_GROUP, -1, ENTITY_ATTR_END);
		entity *wp = add(task, WAYPOINT_DEFEND, {1000, 0, 1000});
		add(task, WAYPOINT_END, {2000, 0, 1000});
		set_local_entity_int_value(wp, INT_TYPE_WAYPOINT_CRITERIA, CRITERIA_MIN_RADIUS | (last_to_reach ? CRITERIA_LAST_TO_REACH : 0));
		std::vector<entity *> members;
		for (int i = 0; i < 3; i++)
			members.push_back(make_mover(group, i, {1000, 0, 1000}));
		if (last_to_reach)
		{
			for (int i = 0; i < 2; i++)
				EXPECT_EQ(notify_local_entity(WAYPOINT_REACHED, wp, members[(std::size_t)i], 0.0), WAYPOINT_REACHED_WAITING);
		}
		// Armed after the waiting members have been checked, so the task ends on the reach that
		// follows and not earlier.
		task_ended_by_response = task;
		EXPECT_EQ(notify_local_entity(WAYPOINT_REACHED, wp, members[2], 0.0), WAYPOINT_REACHED_ROUTE_END) << last_to_reach;
		// the first response ended the task: nobody else is told of a route that is gone
		EXPECT_EQ(received, std::vector<int>{WAYPOINT_DEFEND_REACHED}) << last_to_reach;
		// The waypoint was freed along with its task, and its slot now reports the unknown type.
		// Nothing else may be read through wp from here on.
		EXPECT_EQ(get_local_entity_type(wp), ENTITY_TYPE_UNKNOWN);
		// Members leave before the group they are linked to. The task is not destroyed here, since
		// the response has already done so.
		for (entity *m : members)
			destroy_local_entity(m);
		destroy_local_entity(group);
	}
}

// With the last-to-reach criterion, arrivals are noted in the pursuing mask and held without a
// message. The fourth member completes the mask, and all four then get their message and move on
// together.
TEST_F(waypoint_test, TheLastOfFourToReachReleasesTheOthers)
{
	entity *task = make_task();
	entity *group = create_local_entity(ENTITY_TYPE_GROUP, -1, ENTITY_ATTR_END);
	entity *wp = add(task, WAYPOINT_DEFEND, {1000, 0, 1000});
	entity *next = add(task, WAYPOINT_END, {2000, 0, 1000});
	set_local_entity_int_value(wp, INT_TYPE_WAYPOINT_CRITERIA, CRITERIA_MIN_RADIUS | CRITERIA_LAST_TO_REACH);
	std::vector<entity *> members;
	for (int i = 0; i < 4; i++)
		members.push_back(make_mover(group, i, {1000, 0, 1000}));
	for (int i = 0; i < 3; i++)
		EXPECT_EQ(notify_local_entity(WAYPOINT_REACHED, wp, members[(std::size_t)i], 0.0), WAYPOINT_REACHED_WAITING) << i;
	// Positions 0, 1 and 2 have arrived: 1 + 2 + 4 is 7.
	EXPECT_EQ(get_local_entity_int_value(wp, INT_TYPE_MEMBERS_PURSUING), 7);
	EXPECT_TRUE(received.empty());
	EXPECT_EQ(notify_local_entity(WAYPOINT_REACHED, wp, members[3], 0.0), WAYPOINT_REACHED_ROUTE_END);
	EXPECT_EQ(received, std::vector<int>(4, WAYPOINT_DEFEND_REACHED));
	EXPECT_EQ(get_local_entity_int_value(wp, INT_TYPE_MEMBERS_PURSUING), 0);
	// All four bits, 1 + 2 + 4 + 8, are now on the next waypoint, although the reach itself
	// answered with route end.
	EXPECT_EQ(get_local_entity_int_value(next, INT_TYPE_MEMBERS_PURSUING), 15);
}

// An aircraft at the target point of its engage route: a jet alternates between the start
// of its next run, on past the target the way it came (its cruise speed for 25 s, within
// the map), and the target itself; a helicopter stays on the target.
TEST_F(waypoint_test, AtItsTargetAJetAlternatesBetweenTheTargetAndItsNextRunWhileAHelicopterStaysOnIt)
{
	// A run starts 3750 m beyond the target, 150 m/s for 25 s, along the line from the jet to the
	// target and at the target's height. From the north-east the offset (-300, -400) is 500 long,
	// so the direction is (-0.6, -0.8) and the start is 4000 - 2250 = 1750 by 4000 - 3000 = 1000.
	// Right over the target that line has no length, and the jet's motion gives the direction.
	const struct
	{
		const char *name;
		int type;
		bool point_follows;   // else the point only depends on the target, as a planned route's
		vec3d target, at, motion, run_start;
	} cases[] = {
		{"jet from the south", ENTITY_TYPE_FIXED_WING, true, {4000, 20, 4000}, {4000, 300, 3700}, {0, 0, 150}, {4000, 20, 7750}},
		{"jet from the north-east", ENTITY_TYPE_FIXED_WING, true, {4000, 20, 4000}, {4300, 300, 4400}, {-90, 0, -120}, {1750, 20, 1000}},
		{"jet over the target, flying east", ENTITY_TYPE_FIXED_WING, true, {4000, 20, 4000}, {4000, 300, 4000}, {150, 0, 0}, {7750, 20, 4000}},
		{"jet near the map's edge", ENTITY_TYPE_FIXED_WING, true, {15000, 20, 4000}, {14700, 300, 4000}, {150, 0, 0}, {maximum_map_x, 20, 4000}},
		{"jet at a point of a planned route", ENTITY_TYPE_FIXED_WING, false, {4000, 20, 4000}, {4000, 300, 3700}, {0, 0, 150}, {4000, 20, 7750}},
		{"helicopter", ENTITY_TYPE_HELICOPTER, true, {4000, 20, 4000}, {4000, 300, 3900}, {0, 0, 40}, {}},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.name);
		entity *task = make_task();
		entity *objective = make_mover(nullptr, 0, c.target);
		entity *wp = add(task, WAYPOINT_TARGET, c.target, c.point_follows ? 2 : 0);
		if (c.point_follows)
			set_local_entity_ptr_value(wp, PTR_TYPE_POSITION_ENTITY, objective);
		// Linked whether or not the point follows the target, so the objective can be found from a
		// planned route's fixed point too.
		insert_local_entity_into_parents_child_list(wp, LIST_TYPE_TASK_DEPENDENT, objective, nullptr);
		set_local_entity_float_value(wp, FLOAT_TYPE_RADIUS, 500.0f);

		entity *aircraft = make_mover(nullptr, 0, c.at, c.type);
		stand_in_mover *m = static_cast<stand_in_mover *>(aircraft->raw);
		m->motion = c.motion;
		m->cruise_velocity = 150.0f;
		// the guide as the route gave it: on the target
		entity *guide = create_local_entity(ENTITY_TYPE_WAYPOINT, -1, ENTITY_ATTR_PARENT, LIST_TYPE_WAYPOINT, aircraft, ENTITY_ATTR_INT_VALUE,
			INT_TYPE_POSITION_TYPE, 2, ENTITY_ATTR_PTR_VALUE, PTR_TYPE_POSITION_ENTITY, objective, ENTITY_ATTR_INT_VALUE, INT_TYPE_TERRAIN_CHECK, 1,
			ENTITY_ATTR_END);
		// Ties the aircraft to the route's waypoint, while the guide created above is its own
		// child. The reach is reported to the first and moves the second.
		insert_local_entity_into_parents_child_list(aircraft, LIST_TYPE_CURRENT_WAYPOINT, wp, nullptr);

		// The aircraft is not moved between reaches, so both runs, at 0 and 2, must give the same
		// start, and the reaches at 1 and 3 must return the guide to the target.
		for (int reach = 0; reach < 4; reach++)
		{
			EXPECT_EQ(notify_local_entity(WAYPOINT_REACHED, wp, aircraft, 0.0), WAYPOINT_REACHED_ROUTE_END) << reach;
			vec3d p;
			get_local_entity_vec3d(guide, VEC3D_TYPE_POSITION, &p);
			if (c.type == ENTITY_TYPE_FIXED_WING && reach % 2 == 0)
			{
				// For a run the guide becomes a fixed point with the terrain check on; back on the
				// target it follows the objective with the check off.
				EXPECT_EQ(get_local_entity_int_value(guide, INT_TYPE_POSITION_TYPE), 0) << reach;
				EXPECT_EQ(get_local_entity_int_value(guide, INT_TYPE_TERRAIN_CHECK), 1) << reach;
				EXPECT_NEAR(p.x, c.run_start.x, 0.5f) << reach;
				EXPECT_NEAR(p.y, c.run_start.y, 0.5f) << reach;
				EXPECT_NEAR(p.z, c.run_start.z, 0.5f) << reach;
			}
			else
			{
				EXPECT_EQ(get_local_entity_int_value(guide, INT_TYPE_POSITION_TYPE), 2) << reach;
				EXPECT_EQ(get_local_entity_ptr_value(guide, PTR_TYPE_POSITION_ENTITY), objective) << reach;
				// The guide was created with the check on, so even the helicopter's first reach
				// shows that the value is written and not just left as it was.
				EXPECT_EQ(get_local_entity_int_value(guide, INT_TYPE_TERRAIN_CHECK), 0) << reach;
				EXPECT_EQ(p.x, c.target.x) << reach;
				EXPECT_EQ(p.z, c.target.z) << reach;
			}
		}
		// no message: the aircraft stays on its engage route
		EXPECT_TRUE(received.empty());
		// destroy_mover does not remove this link, so it has to go before the aircraft does.
		delete_local_entity_from_parents_child_list(aircraft, LIST_TYPE_CURRENT_WAYPOINT);
		destroy_local_entity(aircraft);
		// Unlinks the waypoint from its objective without destroying it; the waypoint goes with
		// the task on the next line.
		destroy_local_entity(objective);
		destroy_local_entity_family(task);
	}
}

// The offset from the task is (100, 5, 0). A quarter turn carries it to (0, 5, -100), and added to
// the new place (3000, 10, 3000) it gives (3000, 15, 2900). The waypoint with position type 0 gets
// the same message and stays put.
TEST_F(waypoint_test, ARelativeWaypointMovesAndTurnsWithItsTask)
{
	entity *task = make_task();
	static_cast<stand_in_task *>(task->raw)->position = {1000, 0, 1000};
	entity *wp = add(task, WAYPOINT_NAVIGATION, {1100, 5, 1000}, 1);
	entity *fixed = add(task, WAYPOINT_NAVIGATION, {1100, 5, 1000}, 0);
	const vec3d moved_to = {3000, 10, 3000};
	const float quarter = 1.5707963f;
	// The task still holds its old position when the message arrives, and the offset is measured
	// from that. The arguments are variadic, so the vector goes by pointer and the angles as
	// doubles.
	notify_local_entity(SET_ENTITY_POSITION, wp, task, &moved_to, (double)quarter, 0.0);
	notify_local_entity(SET_ENTITY_POSITION, fixed, task, &moved_to, (double)quarter, 0.0);
	vec3d p;
	get_local_entity_vec3d(wp, VEC3D_TYPE_POSITION, &p);
	EXPECT_NEAR(p.x, 3000.0f, 0.01f);
	EXPECT_NEAR(p.z, 2900.0f, 0.01f);
	EXPECT_EQ(p.y, 15.0f);
	EXPECT_NEAR(get_local_entity_float_value(wp, FLOAT_TYPE_HEADING), quarter, 1e-6f);
	get_local_entity_vec3d(fixed, VEC3D_TYPE_POSITION, &p);
	EXPECT_EQ(p.x, 1100.0f);
}

TEST_F(waypoint_test, AReceivedRouteTakesTheDefaultsOfItsGroupsMovers)
{
	// Sets the lookup functions in entity_comms_game that the checks below call. They take a
	// group, not an entity type, and use the type of its members to choose the column.
	install_waypoint_type();
	entity *group = create_local_entity(ENTITY_TYPE_GROUP, -1, ENTITY_ATTR_END);
	EXPECT_EQ(entity_comms_game.get_waypoint_database_radius(WAYPOINT_TARGET, group), 0.0f);   // no members
	make_mover(group, 0, {0, 0, 0});
	EXPECT_EQ(entity_comms_game.get_waypoint_database_radius(WAYPOINT_TARGET, group), 10.0f);
	EXPECT_EQ(entity_comms_game.get_waypoint_database_velocity(WAYPOINT_CONVOY, group), 5.1537f);
	// An unknown waypoint kind gives 0 here, as an empty group does, and not a fatal error.
	EXPECT_EQ(entity_comms_game.get_waypoint_database_velocity(99, group), 0.0f);
	// These pointers are global and TearDown does not reset them, so they are cleared here to keep
	// them from reaching into other tests.
	entity_comms_game.get_waypoint_database_radius = nullptr;
	entity_comms_game.get_waypoint_database_velocity = nullptr;
}

TEST_F(waypoint_test, TheRouteQueriesWrapAtBothEndsOfRoutesOfOneTwoAndFiveWaypoints)
{
	// One waypoint is its own successor and predecessor, and with two the next and the previous
	// are the same point; five tells the two directions apart.
	for (int n : {1, 2, 5})
		for (bool grouped : {false, true})
		{
			entity *task = make_task();
			std::vector<entity *> route;
			for (int i = 0; i < n; i++)
				route.push_back(add(task, WAYPOINT_NAVIGATION, {100.0f * (float)i, 0.0f, 0.0f}));
			// a group's primary task gives the route; a mover without one follows its waypoint's task
			entity *group = nullptr;
			if (grouped)
			{
				group = create_local_entity(ENTITY_TYPE_GROUP, -1, ENTITY_ATTR_END);
				insert_local_entity_into_parents_child_list(task, LIST_TYPE_TASK_STACK, group, nullptr);
			}
			entity *mover = make_mover(group, 0, {0.0f, 0.0f, 0.0f});
			SCOPED_TRACE(testing::Message() << n << " waypoints, " << (grouped ? "grouped" : "alone"));

			// without a current waypoint only the group's route answers
			EXPECT_EQ(get_local_entity_next_waypoint(mover), nullptr);
			EXPECT_EQ(get_local_entity_previous_waypoint(mover), nullptr);
			EXPECT_EQ(get_local_entity_first_waypoint(mover), grouped ? route.front() : nullptr);
			EXPECT_EQ(get_local_entity_last_waypoint(mover), grouped ? route.back() : nullptr);

			for (int i = 0; i < n; i++)
			{
				// A mover has a single current waypoint link, so it is taken off at the end of
				// each pass before the next point can be set.
				insert_local_entity_into_parents_child_list(mover, LIST_TYPE_CURRENT_WAYPOINT, route[(std::size_t)i], nullptr);
				EXPECT_EQ(get_local_entity_current_waypoint(mover), route[(std::size_t)i]);
				EXPECT_EQ(get_local_entity_first_waypoint(mover), route.front()) << i;
				EXPECT_EQ(get_local_entity_last_waypoint(mover), route.back()) << i;
				EXPECT_EQ(get_local_entity_next_waypoint(mover), route[(std::size_t)((i + 1) % n)]) << i;
				// Adding n before the remainder keeps the index from going negative: for i 0 of 5
				// it is 4, the last point.
				EXPECT_EQ(get_local_entity_previous_waypoint(mover), route[(std::size_t)((i + n - 1) % n)]) << i;
				delete_local_entity_from_parents_child_list(mover, LIST_TYPE_CURRENT_WAYPOINT);
			}
			destroy_local_entity(mover);
			if (group)
			{
				// Neither the task's nor the group's destroy function touches the stack link, so
				// it is undone while both still exist.
				delete_local_entity_from_parents_child_list(task, LIST_TYPE_TASK_STACK);
				destroy_local_entity(group);
			}
			destroy_local_entity_family(task);
		}
}
