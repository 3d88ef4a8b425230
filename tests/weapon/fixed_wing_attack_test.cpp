// A computer-flown jet on an engage task against a ground target, through the fixed
// wing's own update and the waypoint type's reach test: it keeps flying while it turns
// onto the target and aims, and it launches.

#include <cmath>
#include <memory>
#include <string>

#include "engine/system/timing.h"
#include "source/entity/mobile/aircraft/aircraft.h"
#include "source/entity/entity_types.h"
#include "source/entity/mobile/aircraft/fixwing/fixwing.h"
#include "source/entity/special/task/task_names.h"
#include "source/entity/special/waypoint/waypoint.h"
#include "source/entity/special/waypoint/waypoint_names.h"
#include "source/global/comms_model.h"
#include "tests/support/demo_objects.h"
#include "tests/weapon/weapon_world.h"

namespace {

constexpr float frame = 1.0f / 30.0f;
constexpr float PI = 3.14159265358979f;

std::unique_ptr<demo_objects> objects;

// The jet's weapons are aimed from the parts of its real shape: the demo installation's.
struct FixedWingAttackTest : weapon_world_fixture
{
	entity *target = nullptr;
	entity *jet = nullptr;

	static void SetUpTestSuite() { objects = std::make_unique<demo_objects>(); }
	static void TearDownTestSuite() { objects.reset(); }

	void SetUp() override
	{
		ASSERT_TRUE(objects && objects->ready);
		weapon_world_fixture::SetUp();
		overload_fixed_wing_functions();
		overload_fixed_wing_message_responses();
		// the real waypoints in place of the stand-ins: their reach test decides
		install_default_entity_functions(ENTITY_TYPE_WAYPOINT);
		install_default_entity_message_responses(ENTITY_TYPE_WAYPOINT);
		overload_waypoint_functions();
		overload_waypoint_message_responses();
	}

	// An A-10 of side 1 at the position and heading, flying an engage task against a
	// soft ground target of side 2 at the target position, as the engage route makes it:
	// one target point following the target, at the jet's cruise speed.
	void engage(const vec3d &at, float heading, const vec3d &objective)
	{
		target = create_test_armed(objective, 0.0f, 0);
		set_local_entity_int_value(target, INT_TYPE_SIDE, 2);
		// a soft target: the jet's rockets and gun hurt it
		set_local_entity_int_value(target, INT_TYPE_WARHEAD_EFFECTIVE_CLASS, 16);

		entity *group = create_bag(BAG_GROUP);
		set_local_entity_int_value(group, INT_TYPE_ENGAGE_ENEMY, 1);
		jet = create_local_entity(ENTITY_TYPE_FIXED_WING, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, AIRCRAFT_A10A_THUNDERBOLT,
			ENTITY_ATTR_INT_VALUE, INT_TYPE_SIDE, 1, ENTITY_ATTR_INT_VALUE, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_NAVIGATING, ENTITY_ATTR_VEC3D,
			VEC3D_TYPE_POSITION, at.x, at.y, at.z, ENTITY_ATTR_ATTITUDE_ANGLES, heading, 0.0, 0.0, ENTITY_ATTR_PARENT, LIST_TYPE_MEMBER, group,
			ENTITY_ATTR_END);
		create_local_entity(ENTITY_TYPE_WAYPOINT, -1, ENTITY_ATTR_PARENT, LIST_TYPE_WAYPOINT, jet, ENTITY_ATTR_END);
		set_local_entity_int_value(jet, INT_TYPE_WEAPON_CONFIG_TYPE, get_local_entity_int_value(jet, INT_TYPE_AIR_TO_SURFACE_WEAPON_CONFIG_TYPE));
		const float cruise = get_local_entity_float_value(jet, FLOAT_TYPE_CRUISE_VELOCITY);
		set_local_entity_float_value(jet, FLOAT_TYPE_VELOCITY, cruise);

		entity *task = create_bag(BAG_TASK);
		set_local_entity_int_value(task, INT_TYPE_ENTITY_SUB_TYPE, TASK_ENGAGE);
		set_local_entity_int_value(task, INT_TYPE_TASK_TARGET_SOURCE, TASK_TARGET_SOURCE_TASK_OBJECTIVE);
		insert_local_entity_into_parents_child_list(task, LIST_TYPE_TASK_DEPENDENT, target, nullptr);
		entity *point = create_local_entity(ENTITY_TYPE_WAYPOINT, -1, ENTITY_ATTR_PARENT, LIST_TYPE_WAYPOINT, task, ENTITY_ATTR_INT_VALUE,
			INT_TYPE_ENTITY_SUB_TYPE, WAYPOINT_TARGET, ENTITY_ATTR_INT_VALUE, INT_TYPE_WAYPOINT_CRITERIA,
			get_waypoint_database_criteria(WAYPOINT_TARGET, ENTITY_TYPE_FIXED_WING), ENTITY_ATTR_INT_VALUE, INT_TYPE_POSITION_TYPE, 2,
			ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, objective.x, objective.y, objective.z, ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_RADIUS,
			(double)get_waypoint_database_radius(WAYPOINT_TARGET, ENTITY_TYPE_FIXED_WING), ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_VELOCITY,
			(double)cruise, ENTITY_ATTR_PTR_VALUE, PTR_TYPE_POSITION_ENTITY, target, ENTITY_ATTR_END);
		insert_local_entity_into_parents_child_list(point, LIST_TYPE_TASK_DEPENDENT, target, nullptr);
		insert_local_entity_into_parents_child_list(jet, LIST_TYPE_CURRENT_WAYPOINT, point, nullptr);
		set_entity_internal_waypoint(jet, point);
	}

	int launched(void) { return get_local_entity_first_child(jet, LIST_TYPE_LAUNCHED_WEAPON) != nullptr; }
};

}  // namespace

// Whether it starts inside the target point's radius or must first turn onto the target,
// the jet never stops or slows to a stall while it aims, and it gets its shot away.
TEST_F(FixedWingAttackTest, AJetKeepsFlyingWhileItTurnsOntoItsTargetAndLaunches)
{
	const struct
	{
		const char *start;
		vec3d at;
		float heading;
	} cases[] = {
		{"inside the radius, flying away", {2000.0f, 700.0f, 1700.0f}, PI},
		{"inside the radius, abeam", {2300.0f, 700.0f, 2000.0f}, 0.0f},
		{"far off, abeam", {2000.0f, 700.0f, 500.0f}, PI / 2.0f},
	};
	const vec3d objective = {2000.0f, 0.0f, 2000.0f};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.start);
		engage(c.at, c.heading, objective);
		// in the air it never drops below the speed it lifts off at, and never stands still
		const float floor = aircraft_database[AIRCRAFT_A10A_THUNDERBOLT].liftoff_velocity;
		int updates = 0, aimed = 0;
		for (; updates < 90 * 30 && !launched(); updates++)
		{
			vec3d before, after;
			get_local_entity_vec3d(jet, VEC3D_TYPE_POSITION, &before);
			update_weapon_world(frame);
			ASSERT_EQ(get_local_entity_type(jet), ENTITY_TYPE_FIXED_WING);
			get_local_entity_vec3d(jet, VEC3D_TYPE_POSITION, &after);
			const float speed = get_local_entity_float_value(jet, FLOAT_TYPE_VELOCITY);
			ASSERT_GT(speed, floor) << "update " << updates;
			ASSERT_GT(get_3d_range(&before, &after), 0.5f) << "update " << updates;
			aimed |= get_local_entity_int_value(jet, INT_TYPE_OPERATIONAL_STATE) == OPERATIONAL_STATE_AIMING;
		}
		EXPECT_TRUE(aimed);
		ASSERT_TRUE(launched()) << updates << " updates";
		EXPECT_EQ(get_local_entity_parent(jet, LIST_TYPE_TARGET), target);
		EXPECT_EQ(get_local_entity_parent(get_local_entity_first_child(jet, LIST_TYPE_LAUNCHED_WEAPON), LIST_TYPE_TARGET), target);
		destroy_all_local_entities();
		destroy_local_only_entities();
		create_local_only_entities(0);
		create_mobile_world_sectors(1);
	}
}
