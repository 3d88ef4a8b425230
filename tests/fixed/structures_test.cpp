// Objects, scenic objects, sites, cities with their buildings and updatable sites: their
// creation, kills on the server and on clients, the city's box and the doors and radar.

#include <cmath>

#include "engine/3d/3d_object_names.h"
#include "engine/3d/3d_objects.h"
#include "engine/system/timing.h"
#include "source/entity/mobile/weapon/weapon.h"
#include "source/entity/fixed/crater.h"
#include "source/entity/fixed/fixed.h"
#include "source/entity/fixed/structure_damage.h"
#include "source/entity/mobile/weapon/weapon.h"
#include "source/entity/system/en_3d_objects.h"
#include "source/entity/system/en_destroyed_objects.h"
#include "source/global/comms_model.h"
#include "tests/fixed/fixed_world.h"
#include "tests/geometry/geometry_world.h"
#include "tests/support/test_support.h"

namespace {

// Makes any of the structure types from a shape and a position. The parent attribute needs a call
// of its own, because a variadic list cannot leave out an entry at run time. The list type is used
// only together with a parent.
entity *make_structure(int type, int shape, vec3d p, entity *parent = nullptr, int list_type = LIST_TYPE_MEMBER)
{
	if (!parent)
		return create_local_entity(type, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_OBJECT_3D_SHAPE, shape, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION,
			p.x, p.y, p.z, ENTITY_ATTR_END);
	return create_local_entity(type, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_OBJECT_3D_SHAPE, shape, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION,
		p.x, p.y, p.z, ENTITY_ATTR_PARENT, list_type, parent, ENTITY_ATTR_END);
}

int count_type(int type)
{
	int n = 0;
	for (entity *en = get_local_entity_list(); en; en = get_local_entity_succ(en))
		n += en->type == type;
	return n;
}

// Counts the logged messages of one kind, so a test can ignore whatever else was sent.
int count_transmitted(int message)
{
	int n = 0;
	for (const transmitted &t : transmissions)
		n += t.message == message;
	return n;
}

}  // namespace

TEST_F(FixedTest, StructuresStartWithTheirTableDamageAndDefaults)
{
	struct
	{
		// No damage level is passed to the creation, so this is the value the entity must find for
		// itself from its shape and type.
		int type, shape, damage;
	} cases[] = {
		{ENTITY_TYPE_SCENIC, OBJECT_3D_CRATES_UNDER_CAMO01, 10},
		{ENTITY_TYPE_SCENIC, OBJECT_3D_PYLON, 500},   // no entry: 500
		{ENTITY_TYPE_SITE, OBJECT_3D_AMERICAN_BARRACKS01, 750},
		{ENTITY_TYPE_SITE_UPDATABLE, OBJECT_3D_AMERICAN_HANGAR01, 2000},
		{ENTITY_TYPE_CITY_BUILDING, OBJECT_3D_GRG_HOUSING1_2X2, 500},
		{ENTITY_TYPE_OBJECT, OBJECT_3D_CRATE, 0},   // objects hold no damage
	};
	for (const auto &c : cases)
	{
		entity *en = make_structure(c.type, c.shape, {500, 0, 500});
		EXPECT_EQ(get_local_entity_int_value(en, INT_TYPE_DAMAGE_LEVEL), c.damage) << get_entity_type_name(c.type);
		EXPECT_EQ(get_local_entity_int_value(en, INT_TYPE_ALIVE), 1);
		// 500 is below 2048 on both axes, hence sector (0, 0). Linking into the sector is common
		// to all the types in the table.
		EXPECT_EQ(get_local_entity_parent(en, LIST_TYPE_SECTOR), get_test_sector(0, 0));
	}
	// With no attributes at all the shape falls back to the crate.
	entity *plain = create_local_entity(ENTITY_TYPE_SCENIC, -1, ENTITY_ATTR_END);
	EXPECT_EQ(get_local_entity_int_value(plain, INT_TYPE_OBJECT_3D_SHAPE), OBJECT_3D_CRATE);
	vec3d scaling;
	entity *object = make_structure(ENTITY_TYPE_OBJECT, OBJECT_3D_CRATE, {100, 0, 100});
	get_local_entity_vec3d(object, VEC3D_TYPE_OBJECT_SCALING, &scaling);
	EXPECT_EQ(scaling.x, 1.0f);
	EXPECT_EQ(scaling.z, 1.0f);
	entity *updatable = make_structure(ENTITY_TYPE_SITE_UPDATABLE, OBJECT_3D_AMERICAN_RADAR01, {100, 0, 100});
	// An updatable site joins the update list when it is created; its doors and radar advance only
	// through those updates.
	EXPECT_EQ(get_local_entity_parent(updatable, LIST_TYPE_UPDATE), get_update_entity());
	EXPECT_EQ(get_local_entity_int_value(updatable, INT_TYPE_TASK_TARGET_TYPE), 12);
}

TEST_F(FixedTest, ServerKillLeavesTheRuinAndACrater)
{
	for (int type : {ENTITY_TYPE_OBJECT, ENTITY_TYPE_SCENIC, ENTITY_TYPE_SITE, ENTITY_TYPE_CITY_BUILDING, ENTITY_TYPE_SITE_UPDATABLE})
	{
		SCOPED_TRACE(get_entity_type_name(type));
		transmissions.clear();
		// The craters of earlier rounds stay in the world, so the count is taken before the kill
		// and compared with one more after it.
		const int craters = count_type(ENTITY_TYPE_CRATER);
		entity *en = make_structure(type, OBJECT_3D_AMERICAN_HANGAR01, {2500, 30, 2500});
		kill_client_server_entity(en);
		EXPECT_EQ(get_local_entity_int_value(en, INT_TYPE_ALIVE), 0);
		EXPECT_EQ(get_local_entity_int_value(en, INT_TYPE_OBJECT_3D_SHAPE), get_destroyed_object_3d_index(OBJECT_3D_AMERICAN_HANGAR01));
		// The ruin stays in the world and in its sector: 2500 / 2048 gives 1 on both axes.
		EXPECT_EQ(get_local_entity_parent(en, LIST_TYPE_SECTOR), get_test_sector(1, 1));
		EXPECT_EQ(count_type(ENTITY_TYPE_CRATER), craters + 1);
		ASSERT_FALSE(transmissions.empty());
		// The log was cleared before the entity was made, so the kill being entry 0 also shows
		// that the local creation sent nothing.
		EXPECT_EQ(transmissions[0].message, ENTITY_COMMS_KILL);   // sent before the local work
		if (type == ENTITY_TYPE_SITE_UPDATABLE)   // a destroyed site no longer moves
		{
			EXPECT_EQ(get_local_entity_parent(en, LIST_TYPE_UPDATE), nullptr);
		}
	}
}

TEST_F(FixedTest, ObjectDiesAtTheFirstCollisionOthersKeepTheirDamage)
{
	entity *object = make_structure(ENTITY_TYPE_OBJECT, OBJECT_3D_CRATE, {500, 0, 500});
	entity *scenic = make_structure(ENTITY_TYPE_SCENIC, OBJECT_3D_CRATES_UNDER_CAMO01, {500, 0, 500});
	// An object holds no damage, so even a strength of 0.001 kills it. The scenic entity starts at
	// 10 and lives through a collision of 1.0.
	notify_local_entity(COLLISION, object, nullptr, 0.001);
	notify_local_entity(COLLISION, scenic, nullptr, 1.0);
	EXPECT_EQ(get_local_entity_int_value(object, INT_TYPE_ALIVE), 0);
	EXPECT_EQ(get_local_entity_int_value(scenic, INT_TYPE_ALIVE), 1);
	// With the level at 0 the same collision is now deadly.
	set_local_entity_int_value(scenic, INT_TYPE_DAMAGE_LEVEL, 0);
	notify_local_entity(COLLISION, scenic, nullptr, 1.0);
	EXPECT_EQ(get_local_entity_int_value(scenic, INT_TYPE_ALIVE), 0);
}

// The same call does two different things on a client. On its own account it sends the kill and
// changes nothing; while the server's data is applied it does the local work and sends nothing.
TEST_F(FixedTest, ClientKillsOnlyWhileApplyingTheServersData)
{
	entity *en = make_structure(ENTITY_TYPE_SCENIC, OBJECT_3D_AMERICAN_HANGAR01, {500, 0, 500});
	set_comms_model(COMMS_MODEL_CLIENT);
	kill_client_server_entity(en);
	EXPECT_EQ(get_local_entity_int_value(en, INT_TYPE_ALIVE), 1);
	EXPECT_EQ(count_transmitted(ENTITY_COMMS_KILL), 1);

	transmissions.clear();
	// Data flow marks the call as coming from the server. Without it the kill would be sent back
	// as a new request, and the log would not stay empty.
	set_comms_data_flow(1);
	kill_client_server_entity(en);
	set_comms_data_flow(0);
	EXPECT_EQ(get_local_entity_int_value(en, INT_TYPE_ALIVE), 0);
	EXPECT_EQ(get_local_entity_int_value(en, INT_TYPE_OBJECT_3D_SHAPE), get_destroyed_object_3d_index(OBJECT_3D_AMERICAN_HANGAR01));
	EXPECT_EQ(count_type(ENTITY_TYPE_CRATER), 0);   // the server's crater comes as its own entity
	EXPECT_TRUE(transmissions.empty());
}

TEST_F(FixedTest, CityFamilyDestroyTakesItsBuildingsAndClientsOnlyAsk)
{
	entity *city = create_local_entity(ENTITY_TYPE_CITY, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, FIXED_CITY, ENTITY_ATTR_VEC3D,
		VEC3D_TYPE_POSITION, 1000.0, 0.0, 1000.0, ENTITY_ATTR_END);
	// The city's own child list links the buildings to it, and the family destroy finds them
	// through that list.
	for (int i = 0; i < 3; i++)
		make_structure(ENTITY_TYPE_CITY_BUILDING, OBJECT_3D_GRG_HOUSING1_2X2, {1000.0f + 20.0f * (float)i, 0, 1000}, city, LIST_TYPE_CITY_BUILDING);
	EXPECT_EQ(get_local_entity_child_count(city, LIST_TYPE_CITY_BUILDING), 3);

	set_comms_model(COMMS_MODEL_CLIENT);
	destroy_client_server_entity_family(city);
	// Killing a city is treated as destroying its family, so both calls send the same message,
	// which makes 2. Nothing is removed until the server's answer comes.
	kill_client_server_entity(city);
	EXPECT_EQ(count_type(ENTITY_TYPE_CITY_BUILDING), 3);
	EXPECT_EQ(count_transmitted(ENTITY_COMMS_DESTROY_FAMILY), 2);

	set_comms_data_flow(1);   // the server's family destroy arriving
	transmissions.clear();
	destroy_client_server_entity_family(city);
	set_comms_data_flow(0);
	EXPECT_EQ(count_type(ENTITY_TYPE_CITY_BUILDING), 0);
	EXPECT_EQ(count_type(ENTITY_TYPE_CITY), 0);
	EXPECT_TRUE(transmissions.empty());

	set_comms_model(COMMS_MODEL_SERVER);
	entity *town = create_local_entity(ENTITY_TYPE_CITY, -1, ENTITY_ATTR_END);
	make_structure(ENTITY_TYPE_CITY_BUILDING, OBJECT_3D_GRG_HOUSING1_2X2, {1000, 0, 1000}, town, LIST_TYPE_CITY_BUILDING);
	transmissions.clear();
	kill_client_server_entity(town);
	EXPECT_EQ(count_type(ENTITY_TYPE_CITY_BUILDING), 0);
	EXPECT_EQ(count_type(ENTITY_TYPE_CITY), 0);
	// The server removes the family one entity at a time and sends a destroy for each: one for the
	// building and one for the town.
	EXPECT_EQ(count_transmitted(ENTITY_COMMS_DESTROY), 2);
}

TEST_F(FixedTest, CityVisualRangeCannotBeSet)
{
	entity *city = create_local_entity(ENTITY_TYPE_CITY, -1, ENTITY_ATTR_END);
	// Reading is not affected; a write to this value stops the program, and the message names the
	// place.
	EXPECT_FATAL(set_local_entity_float_value(city, FLOAT_TYPE_MAX_3D_OBJECT_VISUAL_RANGE, 5.0f), "entity\\fixed\\city\\ct_float");
}

TEST_F(FixedTest, CityBoxHoldsEveryCornerOfItsTurnedBuildings)
{
	// The building's box is taken from its 3D shape, so the shapes must be loaded before the
	// building is made.
	load_geometry_shapes();
	entity *city = create_local_entity(ENTITY_TYPE_CITY, -1, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, 1000.0, 50.0, 1000.0, ENTITY_ATTR_END);
	vec3d box_min, box_max;
	get_local_entity_vec3d(city, VEC3D_TYPE_BOUNDING_BOX_MIN, &box_min);
	get_local_entity_vec3d(city, VEC3D_TYPE_BOUNDING_BOX_MAX, &box_max);
	// An empty box has its minimum above its maximum, so the first corner added can replace both.
	// Code that reads the box has to expect this for a city without buildings.
	EXPECT_GT(box_min.x, box_max.x);   // empty

	// 4 wide and 12 long, turned by 120 degrees: the far corners are not the stored ones
	const float heading = 2.0943951f;
	// Linking the building to the city is what enlarges the box, so the heading must be known by
	// then. It is given ahead of the parent in the list.
	create_local_entity(ENTITY_TYPE_CITY_BUILDING, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_OBJECT_3D_SHAPE, (int)SHAPE_AIRCRAFT_BOX,
		ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, 1100.0, 50.0, 1000.0, ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_HEADING, (double)heading,
		ENTITY_ATTR_PARENT, LIST_TYPE_CITY_BUILDING, city, ENTITY_ATTR_END);
	get_local_entity_vec3d(city, VEC3D_TYPE_BOUNDING_BOX_MIN, &box_min);
	get_local_entity_vec3d(city, VEC3D_TYPE_BOUNDING_BOX_MAX, &box_max);
	// Half the width is 2 and half the length 6. At 120 degrees the cosine is -0.5 and the sine
	// 0.866, so the reach is 2 * 0.5 + 6 * 0.866 = 6.196 in x and 2 * 0.866 + 6 * 0.5 = 4.732 in
	// z. The absolute values pick the farthest corner for any heading.
	const float reach_x = 2.0f * std::fabs(std::cos(heading)) + 6.0f * std::fabs(std::sin(heading));
	const float reach_z = 2.0f * std::fabs(std::sin(heading)) + 6.0f * std::fabs(std::cos(heading));
	// The box is relative to the city: the building at 1100 lies 100 from the city at 1000, which
	// gives about 93.8 to 106.2 in x. In height both stand at 50, so just the shape's own 1 up and
	// down remains.
	EXPECT_NEAR(box_min.x, 100.0f - reach_x, 1e-3f);
	EXPECT_NEAR(box_max.x, 100.0f + reach_x, 1e-3f);
	EXPECT_NEAR(box_min.z, -reach_z, 1e-3f);
	EXPECT_NEAR(box_max.z, reach_z, 1e-3f);
	EXPECT_NEAR(box_min.y, -1.0f, 1e-4f);
	EXPECT_NEAR(box_max.y, 1.0f, 1e-4f);
	// The fixture does not load shapes and so does not free them either.
	deinitialise_3d_objects();
}

TEST_F(FixedTest, HangarDoorsStayOpenForTheirTimeThenClose)
{
	entity *hangar = make_structure(ENTITY_TYPE_SITE_UPDATABLE, OBJECT_3D_AMERICAN_HANGAR01, {500, 0, 500});
	// The door state counts up: it reaches 2 when the doors are fully open and passes 3 when they
	// start to close or are beyond it.
	open_entity_loading_doors(hangar);
	set_local_entity_float_value(hangar, FLOAT_TYPE_LOADING_DOOR_TIMER, 30.0f);
	set_delta_time(0.5f);
	for (int i = 0; i < 4; i++)   // 2 s to open at 0.5 per second
		update_client_server_entity(hangar);
	// the timer runs from the update that opens them fully
	EXPECT_EQ(get_local_entity_float_value(hangar, FLOAT_TYPE_LOADING_DOOR_STATE), 2.0f);
	// The fourth update opens the doors fully and also takes its own 0.5 seconds off the timer,
	// leaving 29.5 of the 30.
	EXPECT_FLOAT_EQ(get_local_entity_float_value(hangar, FLOAT_TYPE_LOADING_DOOR_TIMER), 29.5f);
	set_delta_time(1.0f);
	// These 29 seconds bring the timer from 29.5 to 0.5, so the doors are still open. The next
	// update uses up the rest, and the timer stops at 0 instead of going to -0.5.
	for (int i = 0; i < 29; i++)
		update_client_server_entity(hangar);
	EXPECT_EQ(get_local_entity_float_value(hangar, FLOAT_TYPE_LOADING_DOOR_STATE), 2.0f);
	update_client_server_entity(hangar);
	EXPECT_GE(get_local_entity_float_value(hangar, FLOAT_TYPE_LOADING_DOOR_STATE), 3.0f);
	EXPECT_EQ(get_local_entity_float_value(hangar, FLOAT_TYPE_LOADING_DOOR_TIMER), 0.0f);

	// the timer runs only once the doors are fully open
	entity *other = make_structure(ENTITY_TYPE_SITE_UPDATABLE, OBJECT_3D_AMERICAN_HANGAR01, {500, 0, 500});
	// The step adds 0.5 * 0.001, which gives 1.9995. That is still short of 2, so the timer must
	// keep its full 5 seconds.
	set_local_entity_float_value(other, FLOAT_TYPE_LOADING_DOOR_STATE, 1.999f);
	set_local_entity_float_value(other, FLOAT_TYPE_LOADING_DOOR_TIMER, 5.0f);
	set_delta_time(0.001f);
	update_client_server_entity(other);
	EXPECT_FLOAT_EQ(get_local_entity_float_value(other, FLOAT_TYPE_LOADING_DOOR_TIMER), 5.0f);
}

TEST_F(FixedTest, RadarTurnsAndWrapsOnlyAboveOneTurn)
{
	entity *radar = make_structure(ENTITY_TYPE_SITE_UPDATABLE, OBJECT_3D_AMERICAN_RADAR01, {500, 0, 500});
	set_delta_time(3.0f);
	update_client_server_entity(radar);
	// Three seconds give 0.49998, a speed of 0.16666 turns per second and not an exact sixth.
	EXPECT_NEAR(get_local_entity_float_value(radar, FLOAT_TYPE_RADAR_ROTATION_STATE), 0.49998f, 1e-5f);
	set_local_entity_float_value(radar, FLOAT_TYPE_RADAR_ROTATION_STATE, 1.0f);
	// A step of no time leaves the state as it is, so this looks at the wrap alone: exactly 1.0 is
	// kept and does not become 0.
	set_delta_time(0.0f);
	update_client_server_entity(radar);
	EXPECT_EQ(get_local_entity_float_value(radar, FLOAT_TYPE_RADAR_ROTATION_STATE), 1.0f);
	set_delta_time(1.2f);
	update_client_server_entity(radar);
	// 1.0 + 1.2 * 0.16666 = 1.199992, and taking off one turn leaves 0.199992. The part beyond the
	// turn is carried over, so the radar does not jump.
	EXPECT_NEAR(get_local_entity_float_value(radar, FLOAT_TYPE_RADAR_ROTATION_STATE), 0.199992f, 1e-5f);

	kill_client_server_entity(radar);
	EXPECT_EQ(get_local_entity_parent(radar, LIST_TYPE_UPDATE), nullptr);
}
