// The flight model over the demo map with the generated gunship's collision points, at
// a fixed frame time: hover hold keeps its place, a parked gunship stays, a hard descent
// onto flat ground destroys it.

#include <cmath>

#include "engine/3d/3d_objects.h"
#include "engine/terrain/terrain_3d.h"
#include "engine/terrain/terrain_elevation.h"
#include "source/entity/mobile/aircraft/aircraft.h"
#include "tests/dynamics/dynamics_world.h"
#include "tests/support/demo_installation.h"

namespace
{

struct DemoMapFlight : DynamicsTest
{
	vec3d flat = {};

	void SetUp() override
	{
		std::string error;
		installation_root = get_demo_installation(&error);
		ASSERT_FALSE(installation_root.empty()) << error;
		DynamicsTest::SetUp();
		flat = find_flat_land();
	}

	// A point of the map whose ground is level for 20 m around (searched from the middle).
	vec3d find_flat_land(void)
	{
		const float middle_x = terrain_3d_map.maximum_x * 0.5f, middle_z = terrain_3d_map.maximum_z * 0.5f;
		for (float r = 0.0f; r < 20000.0f; r += 256.0f)
			for (float a = 0.0f; a < 6.2832f; a += 0.25f)
			{
				const float x = middle_x + r * std::sin(a), z = middle_z + r * std::cos(a);
				if (!check_terrain_position_on_map(x, z))
					continue;
				terrain_point_data data = {};
				const float h = get_terrain_elevation(x, z, &data);
				if (h < 5.0f)
					continue;
				bool level = true;
				for (float dx = -20.0f; dx <= 20.0f && level; dx += 10.0f)
					for (float dz = -20.0f; dz <= 20.0f && level; dz += 10.0f)
						level = std::fabs(get_terrain_elevation(x + dx, z + dz, &data) - h) < 0.05f;
				if (level)
					return {x, h, z};
			}
		ADD_FAILURE() << "no flat land";
		return {middle_x, 0.0f, middle_z};
	}

	float ground_clearance(void)
	{
		return aircraft_database[AIRCRAFT_AH64D_FALXON_LONGBOW].centre_of_gravity_to_ground_distance;
	}

	vec3d position(void)
	{
		vec3d p;
		get_local_entity_vec3d(gunship, VEC3D_TYPE_POSITION, &p);
		return p;
	}
};

TEST_F(DemoMapFlight, TheGeneratedGunshipHasCollisionPoints)
{
	fly({flat.x, flat.y + 100.0f, flat.z}, 0);
	const dynamics_record *d = current_flight_dynamics;
	EXPECT_GE(d->number_of_fixed_collision_points, 3);
	EXPECT_GE(d->number_of_rotor_collision_points, 1);
	for (int i = 0; i < d->number_of_fixed_collision_points; i++)
		if (d->fixed_collision_points[i].type == DYNAMICS_COLLISION_POINT_WHEEL)
		{
			EXPECT_NEAR(d->fixed_collision_points[i].model_position.y, -ground_clearance(), 0.05f);
		}
}

TEST_F(DemoMapFlight, HoverHoldKeepsItsPlace)
{
	fly({flat.x, flat.y + 60.0f, flat.z}, 0);
	set_dynamics_auto_pilot(0);
	current_flight_dynamics->collective.value = 60.0f;
	toggle_dynamics_hover_hold();
	ASSERT_NE(current_flight_dynamics->flags & DYNAMICS_FLAG_HOVER_HOLD, 0);
	run_frames(600, 1.0f / 30.0f);
	const vec3d p = position();
	EXPECT_NEAR(p.x, flat.x, 5.0f);
	EXPECT_NEAR(p.z, flat.z, 5.0f);
	EXPECT_NEAR(p.y, flat.y + 60.0f, 10.0f);
	EXPECT_EQ(get_local_entity_int_value(gunship, INT_TYPE_ALIVE), 1);
	EXPECT_EQ(current_flight_dynamics->damage, 1);
}

// Parked, engines off or running, it stays where it stands at any frame rate.
TEST_F(DemoMapFlight, ParkedStaysWhereItStands)
{
	struct { int engines; float frame_rate; } cases[] = {{0, 20.0f}, {0, 30.0f}, {1, 60.0f}, {0, 144.0f}};
	const float x = flat.x;
	for (const auto &c : cases)
	{
		SCOPED_TRACE(::testing::Message() << "engines " << c.engines << ", " << c.frame_rate << " fps");
		fly({x, flat.y + ground_clearance(), flat.z}, 1);
		ASSERT_NE(current_flight_dynamics->flags & DYNAMICS_FLAG_ENGINES_SHUT_DOWN, 0);
		if (c.engines)
			set_dynamics_engine_shutdown(0);
		// it settles a little off level on its three wheels in the first seconds, the tail
		// wheel lifting it, then stays
		run_frames((int)(c.frame_rate * 10.0f), 1.0f / c.frame_rate);
		const vec3d settled = position();
		EXPECT_NEAR(settled.y, flat.y + ground_clearance(), 0.6f);
		EXPECT_LT(std::fabs(current_flight_dynamics->pitch.value), 0.1f);
		run_frames((int)(c.frame_rate * 110.0f), 1.0f / c.frame_rate);
		const vec3d p = position();
		EXPECT_NEAR(p.x, x, 0.01f);
		EXPECT_NEAR(p.z, flat.z, 0.01f);
		EXPECT_NEAR(p.y, settled.y, 0.01f);
		EXPECT_EQ(get_local_entity_int_value(gunship, INT_TYPE_LANDED), 1);
		EXPECT_EQ(current_flight_dynamics->damage, 1);
		deinitialise_flight_dynamics();
		const vec3d away = {x, flat.y + 2000.0f, flat.z};   // out of the next one's way
		set_local_entity_vec3d(gunship, VEC3D_TYPE_POSITION, &away);
	}
}

TEST_F(DemoMapFlight, HardDescentOntoFlatGroundDestroys)
{
	fly({flat.x, flat.y + 40.0f, flat.z}, 0);
	set_dynamics_auto_pilot(0);
	current_flight_dynamics->world_velocity = {0.0f, -15.0f, 0.0f};
	current_flight_dynamics->collective.value = 0.0f;
	run_frames(120, 1.0f / 30.0f);
	EXPECT_EQ(get_local_entity_int_value(gunship, INT_TYPE_ALIVE), 0);
	EXPECT_EQ(get_stand_in_state(gunship).kills, 1);
	EXPECT_EQ(get_dynamics_damage_severe(), 1);
}

}  // namespace

namespace
{

// A keysite that moves with its parent (a ship's deck): the gunship's offset is turned
// into the parent's frame, both components from the unturned offset, and tested against
// the parent's box.
TEST_F(DemoMapFlight, AMovingKeysitesAreaTurnsWithItsParent)
{
	fly({flat.x, flat.y + 100.0f, flat.z}, 0);
	entity *parent = create_test_aircraft(AIRCRAFT_CH47D_CHINOOK, {flat.x, flat.y + 3.0f, flat.z}, 1, nullptr);
	const float heading = 1.0f;
	set_local_entity_attitude_angles(parent, heading, 0.0f, 0.0f);
	entity *keysite = create_bag_child(BAG_KEYSITE, LIST_TYPE_MOVEMENT_DEPENDENT, parent);
	set_local_entity_int_value(keysite, INT_TYPE_ENTITY_SUB_TYPE, 2);
	const object_3d_bounds *box = get_object_3d_bounding_box(get_local_entity_int_value(parent, INT_TYPE_OBJECT_3D_SHAPE));
	ASSERT_GT(box->zmax - box->zmin, 4.0f);
	matrix3x3 attitude;
	get_local_entity_attitude_matrix(parent, attitude);
	int inside = 0, outside = 0;
	for (float dx = -20.0f; dx <= 20.0f; dx += 1.3f)
		for (float dz = -20.0f; dz <= 20.0f; dz += 1.3f)
		{
			const vec3d offset = {dx, 0.0f, dz};
			vec3d local;
			multiply_transpose_matrix3x3_vec3d(&local, attitude, &offset);
			const int expected = local.x > box->xmin && local.x < box->xmax && local.z > box->zmin && local.z < box->zmax;
			const vec3d position = {flat.x + dx, flat.y + 3.0f, flat.z + dz};
			EXPECT_EQ(check_dynamics_keysite_landing_area(keysite, &position), expected) << dx << ", " << dz;
			(expected ? inside : outside)++;
		}
	EXPECT_GT(inside, 10);
	EXPECT_GT(outside, 10);
}

}  // namespace
