// Segments against a small hand-built scene: entities in sectors (triangles, boxes,
// cities, movers), trees and flat ground, at sector edges, at the map's edge and
// beyond it; target points.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/system/fatal.h"
#include "engine/system/timing.h"
#include "engine/terrain/terrain.h"
#include "source/entity/special/effect/soundeff/speech.h"
#include "source/entity/system/en_line_of_sight.h"
#include "source/misc/terrain_type_classes.h"
#include "tests/geometry/geometry_world.h"
#include "tests/terrain/terrain_fixture.h"

namespace {

// Checks line-of-sight queries by running segments through small scenes whose hits can be worked
// out by hand. Most tests fill a table of segments with the expected entity, point and normal, and
// run_cases compares each with what the query reports. One fixture has only entities, the other
// adds flat ground with three trees; each starts the world after loading the shapes and releases
// them in the opposite order. Several results depend on the order in which faces and sector
// members are tried, so the reported hit is often not the nearest one.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// A world of 2 x 2 sectors (4096 units square) with the test shapes.
struct entity_scene : ::testing::Test
{
	void SetUp() override
	{
		set_fatal_errors_throw(true);
		load_geometry_shapes();
		start_geometry_world(2, 2, 1024);
		// One second a frame makes a mover's step equal to its motion vector, so the speeds in the
		// tests can be read as distances.
		set_delta_time(1.0f);
	}
	void TearDown() override
	{
		// Entities refer to shapes by number, so the world goes before the shapes are released.
		end_geometry_world();
		deinitialise_3d_objects();
		set_fatal_errors_throw(false);
	}
};

struct segment_case
{
	const char *what;
	vec3d from, to;
	int hit;                  // index into the scene's entities, -1 for none
	// All zero means that the point is not checked, and then the normal is not checked either.
	vec3d point;              // when hit
	vec3d normal;             // when hit and not zero: the expected normal
};

void expect_near(const vec3d &a, const vec3d &b, float tolerance, const std::string &what)
{
	EXPECT_NEAR(a.x, b.x, tolerance) << what;
	EXPECT_NEAR(a.y, b.y, tolerance) << what;
	EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

// Segment hits are given as positions in scene, so a table can be written before the entities'
// addresses are known. The source and target are passed to the query as the entities to leave out.
void run_cases(const segment_case *cases, int count, entity *const *scene, entity *source = nullptr, entity *target = nullptr)
{
	for (int i = 0; i < count; i++)
	{
		const segment_case &c = cases[i];
		vec3d point = {-1, -1, -1}, normal = {};
		entity *hit = get_line_of_sight_collision_entity(source, target, &c.from, &c.to, &point, &normal);
		EXPECT_EQ(hit, c.hit < 0 ? nullptr : scene[c.hit]) << c.what;
		// A case can state only which entity is hit, as the diagonal through a corner does, by
		// leaving the point at zero. The normal is compared only inside this branch, so a case
		// that wants it must give a point too.
		if (hit && c.hit >= 0 && (c.point.x != 0.0f || c.point.y != 0.0f || c.point.z != 0.0f))
		{
			expect_near(point, c.point, 1e-2f, c.what);
			if (c.normal.x != 0.0f || c.normal.y != 0.0f || c.normal.z != 0.0f)
				expect_near(normal, c.normal, 1e-4f, c.what);
		}
	}
}

}  // namespace

// The limits count as part of a shape: a segment ending at x 995 or running along y 10 hits, while
// 994.9 and 10.1 miss. An entity is also found from a neighbouring sector: the cube at x 2046
// reaches 2051, and a segment at x 2049, one sector further on, still hits it. A segment with an
// end that is not a number hits nothing.
TEST_F(entity_scene, SegmentsAgainstFixedShapes)
{
	// 0: cube with triangles at (1000, 0, 1000): x, z 995..1005, y 0..10
	// 1: cube with a box only at (1000, 0, 3000)
	// 2: cube without collision data at (3000, 0, 1000)
	// 3: cube with triangles across the sector edge: at (2046, 0, 2500) in sector (0, 1), x to 2051
	// 4: cube with a box only at the map's edge: (3, 0, 3000), x from -2
	entity *scene[] = {
		create_geometry_entity(ENTITY_TYPE_OBJECT, SHAPE_TRIANGLES, {1000, 0, 1000}),
		create_geometry_entity(ENTITY_TYPE_OBJECT, SHAPE_BOX, {1000, 0, 3000}),
		create_geometry_entity(ENTITY_TYPE_OBJECT, SHAPE_NO_COLLISION, {3000, 0, 1000}),
		create_geometry_entity(ENTITY_TYPE_OBJECT, SHAPE_TRIANGLES, {2046, 0, 2500}),
		create_geometry_entity(ENTITY_TYPE_OBJECT, SHAPE_BOX, {3, 0, 3000}),
	};
	const segment_case cases[] = {
		// triangles are tried in the shape's order: the x-min face comes first whichever way the segment runs
		{"through the cube along +x", {900, 5, 1000}, {1100, 5, 1000}, 0, {995, 5, 1000}, {}},
		{"through the cube along -x", {1100, 5, 1000}, {900, 5, 1000}, 0, {995, 5, 1000}, {}},
		{"down through the roof: the floor comes first", {1001, 50, 999}, {1001, -5, 999}, 0, {1001, 0, 999}, {}},
		{"from inside out through the roof", {1000, 5, 1000}, {1000, 50, 1000}, 0, {1000, 10, 1000}, {}},
		{"grazing the roof's edge", {900, 10, 1000}, {1100, 10, 1000}, 0, {995, 10, 1000}, {}},
		{"ending on the face", {900, 5, 1000}, {995, 5, 1000}, 0, {995, 5, 1000}, {}},
		{"stopping short", {900, 5, 1000}, {994.9f, 5, 1000}, -1, {}, {}},
		{"passing over", {900, 10.1f, 1000}, {1100, 10.1f, 1000}, -1, {}, {}},
		{"passing beside", {900, 5, 1005.1f}, {1100, 5, 1005.1f}, -1, {}, {}},
		{"diagonal through a corner", {990, 5, 1010}, {1010, 5, 990}, 0, {}, {}},
		{"zero length inside", {1000, 5, 1000}, {1000, 5, 1000}, -1, {}, {}},
		{"zero length on the face", {995, 5, 1000}, {995, 5, 1000}, -1, {}, {}},
		// box faces are wound outward and tried z min, x max, z max, x min, y max, y min
		{"box along +x: x max before x min", {900, 5, 3000}, {1100, 5, 3000}, 1, {1005, 5, 3000}, {1, 0, 0}},
		{"box along -x", {1100, 5, 3000}, {900, 5, 3000}, 1, {1005, 5, 3000}, {1, 0, 0}},
		{"box along +z", {1001, 5, 2900}, {1001, 5, 3100}, 1, {1001, 5, 2995}, {0, 0, -1}},
		{"box down", {1001, 50, 3001}, {1001, -50, 3001}, 1, {1001, 10, 3001}, {0, 1, 0}},
		{"box missed", {900, 11, 3000}, {1100, 11, 3000}, -1, {}, {}},
		{"no collision data", {2900, 5, 1000}, {3100, 5, 1000}, -1, {}, {}},
		{"no collision data through its centre", {3000, -10, 1000}, {3000, 20, 1000}, -1, {}, {}},
		{"in the next sector, within reach", {2049, 5, 2400}, {2049, 5, 2600}, 3, {2049, 5, 2495}, {}},
		{"along the sector edge", {2048, 5, 2400}, {2048, 5, 2600}, 3, {2048, 5, 2495}, {}},
		{"from beyond the map's edge", {-100, 5, 3000}, {100, 5, 3000}, 4, {8, 5, 3000}, {1, 0, 0}},
		{"wholly beyond the map's edge", {-500, 5, 3000}, {-200, 5, 3000}, -1, {}, {}},
		{"beyond the far edge", {5000, 5, 1000}, {9000, 5, 1000}, -1, {}, {}},
		{"far away", {-1e30f, 5, 1e30f}, {1e30f, 5, -1e30f}, -1, {}, {}},
		{"not a number", {NaN, 5, 1000}, {1100, 5, 1000}, -1, {}, {}},
	};
	run_cases(cases, (int)std::size(cases), scene);
}

TEST_F(entity_scene, SourceAndTargetAreNeverReported)
{
	entity *near = create_geometry_entity(ENTITY_TYPE_OBJECT, SHAPE_TRIANGLES, {1000, 0, 1000});
	entity *far = create_geometry_entity(ENTITY_TYPE_OBJECT, SHAPE_BOX, {1100, 0, 1000});
	entity *scene[] = {near, far};
	// With the near cube as the source, the segment goes on to the far box, whose x max face at
	// 1105 is tried before its nearer one at 1095.
	const segment_case through_both[] = {{"through both", {900, 5, 1000}, {1200, 5, 1000}, 1, {1105, 5, 1000}, {}}};
	run_cases(through_both, 1, scene, near);
	const segment_case none[] = {{"through both", {900, 5, 1000}, {1200, 5, 1000}, -1, {}, {}}};
	run_cases(none, 1, scene, near, far);
	// Exchanging the two shows that the source and the target are left out alike.
	run_cases(none, 1, scene, far, near);
}

// New entities go to the head of the sector's list, so trying from the tail reaches the one
// created first. It wins from either side, even when the segment meets the second box earlier.
TEST_F(entity_scene, SectorMembersAreTriedFromTheLastToTheFirst)
{
	entity *first = create_geometry_entity(ENTITY_TYPE_OBJECT, SHAPE_BOX, {1000, 0, 1000});
	entity *second = create_geometry_entity(ENTITY_TYPE_OBJECT, SHAPE_BOX, {1100, 0, 1000});   // at the head
	entity *scene[] = {first, second};
	const segment_case cases[] = {
		{"towards the second", {1200, 5, 1000}, {900, 5, 1000}, 0, {1005, 5, 1000}, {}},
		{"towards the first", {900, 5, 1000}, {1200, 5, 1000}, 0, {1005, 5, 1000}, {}},
	};
	run_cases(cases, 2, scene);
}

// Fixed entities are skipped only if the whole segment is above the tallest structure, here 6. At
// 8 throughout, the cube is passed over but the helicopter is still tried, as it is a mover. A
// segment starting at exactly 6 is not above it: it climbs 2 over 100 units and meets the cube at
// x 995 at 6 + 2 * 0.95 = 7.9.
TEST_F(entity_scene, ASectorWhoseTallestStructureIsBelowTheSegmentSkipsFixedEntities)
{
	entity *cube = create_geometry_entity(ENTITY_TYPE_OBJECT, SHAPE_BOX, {1000, 0, 1000});
	entity *still = create_geometry_entity(ENTITY_TYPE_HELICOPTER, SHAPE_AIRCRAFT, {1100, 8, 1000});
	get_geometry_data(get_geometry_sector(0, 0))->tallest_structure = 6.0f;
	entity *scene[] = {cube, still};
	const segment_case cases[] = {
		{"above the tallest", {900, 8, 1000}, {1200, 8, 1000}, 1, {1098, 8, 1000}, {}},
		{"at the tallest", {900, 6, 1000}, {1000, 8, 1000}, 0, {995, 7.9f, 1000}, {}},
		{"dipping below the tallest", {900, 5.9f, 1000}, {1200, 8, 1000}, 0, {}, {}},
	};
	run_cases(cases, 3, scene);
}

TEST_F(entity_scene, AFixedShapeTurnsWithItsHeading)
{
	entity *long_box = create_geometry_entity(ENTITY_TYPE_OBJECT, SHAPE_AIRCRAFT_BOX, {1000, 0, 1000});
	entity *scene[] = {long_box};
	// The box is 4 wide in x, 998..1002, so a segment at x 1005 passes beside it.
	const segment_case across_z = {"across z, 5 along x", {1005, 0, 900}, {1005, 0, 1100}, -1, {}, {}};
	run_cases(&across_z, 1, scene);
	// After a quarter turn the box covers x 994..1006 and z 998..1002. The same segment now enters
	// at z 998, and the normal comes back in world directions.
	get_geometry_data(long_box)->heading = (float)M_PI / 2.0f;   // its length now along x
	segment_case turned = across_z;
	turned.hit = 0;
	turned.point = {1005, 0, 998};
	turned.normal = {0, 0, -1};
	run_cases(&turned, 1, scene);
}

// A segment has to meet the city's own box, x 1900..2100 and y 0..50, before its buildings are
// tried. The city is in the scene list only to give it an index; no case expects it as the hit.
TEST_F(entity_scene, CitiesScreenTheirBuildings)
{
	entity *city = create_geometry_city({2000, 0, 1000}, {-100, 0, -100}, {100, 50, 100});
	entity *inside = create_geometry_city_building(city, SHAPE_BOX, {2000, 0, 1000});
	entity *outside = create_geometry_city_building(city, SHAPE_BOX, {2500, 0, 1000});   // beyond the city's box
	entity *scene[] = {inside, outside, city};
	const segment_case cases[] = {
		{"through a building", {1900, 5, 1000}, {2100, 5, 1000}, 0, {2005, 5, 1000}, {}},
		{"through a building the city's box leaves out", {2400, 5, 1000}, {2450, 5, 1000}, -1, {}, {}},
		{"over the city", {1900, 60, 1000}, {2100, 60, 1000}, -1, {}, {}},
	};
	run_cases(cases, 3, scene);
	// buildings are only reached through their city: not even as the source
	run_cases(cases, 1, scene, inside);
}

// The number of places tried depends on the length of the step. At 0.5 it is the position alone,
// at 2 the midpoint alone, at 5 both ends, and at 100 the ends and the midpoint. The shape reaches
// 6 either side of each place, so with a step from 3000 to 3100 a segment at 3025 slips between
// 3006 and 3044.
TEST_F(entity_scene, MoversAreTriedAlongTheirStep)
{
	// the aircraft is 12 long in z; its step this frame runs from its position along z
	entity *mover = create_geometry_entity(ENTITY_TYPE_HELICOPTER, SHAPE_AIRCRAFT, {3000, 100, 3000});
	entity *scene[] = {mover};
	geometry_entity_data *d = get_geometry_data(mover);
	struct row
	{
		const char *what;
		float speed;          // along z, a second's step
		int updated;          // the step ends at the position
		float crossing_z;     // a segment across x at this z
		bool hit;
	} rows[] = {
		{"still: at its position", 0.5f, 0, 3005.5f, true},
		{"still: beyond its nose", 0.5f, 0, 3006.5f, false},
		{"fast: at the end", 100.0f, 0, 3100.0f, true},
		{"fast: at the midpoint", 100.0f, 0, 3050.0f, true},
		{"fast: at the start", 100.0f, 0, 2995.0f, true},
		{"fast: between the places", 100.0f, 0, 3025.0f, false},
		{"fast, updated: at the start", 100.0f, 1, 2900.0f, true},
		{"fast, updated: ahead", 100.0f, 1, 3100.0f, false},
		{"medium: start and end", 5.0f, 0, 2994.5f, true},
		{"slow: the midpoint only", 2.0f, 0, 2994.5f, false},
		{"slow: the midpoint", 2.0f, 0, 3006.5f, true},
	};
	for (const row &r : rows)
	{
		d->motion = {0, 0, r.speed};
		// With the flag set the position is already the end of the step, so a speed of 100 puts
		// the start at 2900 and nothing at 3100.
		set_local_entity_int_value(mover, INT_TYPE_UPDATED, r.updated);
		// The expected x of 2998 is the x min side, 2 left of the position, which comes first in
		// the order of the triangles.
		const segment_case c = {r.what, {2900, 100, r.crossing_z}, {3100, 100, r.crossing_z}, r.hit ? 0 : -1, {2998, 100, r.crossing_z}, {}};
		run_cases(&c, 1, scene);
	}
	// The next cases use a mover at rest and must not inherit the flag from the last row.
	set_local_entity_int_value(mover, INT_TYPE_UPDATED, 0);

	// turned a quarter, its length lies along x
	d->motion = {};
	// The quarter turn lays the length over x 2994..3006 and leaves z 2998..3002. The side that
	// was x min now faces +z, and as it is still tried first the hit is at 3002, although the
	// segment enters at 2998.
	get_3d_transformation_matrix(d->attitude, (float)M_PI / 2.0f, 0.0f, 0.0f);
	const segment_case turned[] = {
		{"turned: across its length", {3005, 100, 2900}, {3005, 100, 3100}, 0, {3005, 100, 3002}, {}},
		{"turned: beside its old nose", {2900, 100, 3005}, {3100, 100, 3005}, -1, {}, {}},
	};
	run_cases(turned, 2, scene);
}

// The places are the same as for triangles: a step of 100 is tried at 3000, 3050 and 3100. The hit
// is on the x max face at 3002 whichever way the segment runs, and z 3025 falls between the
// places.
TEST_F(entity_scene, AMoverWithOnlyABoxIsTriedAtEachPlace)
{
	entity *mover = create_geometry_entity(ENTITY_TYPE_SHIP_VEHICLE, SHAPE_AIRCRAFT_BOX, {3000, 0, 3000});
	get_geometry_data(mover)->motion = {0, 0, 100};
	entity *scene[] = {mover};
	const segment_case cases[] = {
		{"at the end", {2900, 0, 3100}, {3100, 0, 3100}, 0, {3002, 0, 3100}, {1, 0, 0}},
		{"at the midpoint", {3100, 0, 3050}, {2900, 0, 3050}, 0, {3002, 0, 3050}, {1, 0, 0}},
		{"between", {2900, 0, 3025}, {3100, 0, 3025}, -1, {}, {}},
	};
	run_cases(cases, 3, scene);
}

TEST_F(entity_scene, AnEntityWithNeitherCollisionTestIsAnInvalidTarget)
{
	entity *cube = create_geometry_entity(ENTITY_TYPE_OBJECT, SHAPE_BOX, {1000, 0, 1000});
	// With this cleared the cube has neither test, as objects are created without the mobile one.
	get_geometry_data(cube)->collision_fixed = 0;
	const vec3d from = {900, 5, 1000}, to = {1100, 5, 1000};
	vec3d point, normal;
	// the sector pass leaves it alone
	EXPECT_EQ(get_line_of_sight_collision_entity(nullptr, nullptr, &from, &to, &point, &normal), nullptr);
	// Fatal errors throw because SetUp asked for it, which lets the message be compared. Reaching
	// the line after the call counts as a failure.
	try
	{
		check_line_entity_shape_collision(cube, &from, &to, SHAPE_BOX, get_object_3d_collision_bounding_box(SHAPE_BOX), &point, &normal);
		ADD_FAILURE() << "no fatal error";
	}
	catch (const fatal_error_exception &e)
	{
		EXPECT_STREQ(e.what(), "Invalid target (type = ENTITY_TYPE_OBJECT)");
	}
}

TEST_F(entity_scene, TargetPoints)
{
	object_3d_instance *parts = create_object_3d_instance(SHAPE_PARTS);
	object_3d_instance *plain = create_object_3d_instance(SHAPE_BOX);
	entity *mover = create_geometry_entity(ENTITY_TYPE_HELICOPTER, SHAPE_PARTS, {100, 50, 200});
	geometry_entity_data *d = get_geometry_data(mover);
	d->instance = parts;
	// A quarter turn takes the target's (1, 8, 2) to (2, 8, -1); added to (100, 50, 200) this
	// gives (102, 58, 199). Asking for the point also moves the instance to the entity.
	get_3d_transformation_matrix(d->attitude, (float)M_PI / 2.0f, 0.0f, 0.0f);
	vec3d point;
	get_entity_target_point(mover, &point);
	expect_near(point, {102, 58, 199}, 1e-4f, "the target sub-object, turned with the entity");
	expect_near(parts->position, {100, 50, 200}, 0.0f, "the instance placed at the entity");

	// a fixed entity: its shape's table offset turned by its heading, unless it has an
	// instance without a target sub-object
	object_3d_target_point_offset[SHAPE_BOX] = {1, 2, 3};
	entity *cube = create_geometry_entity(ENTITY_TYPE_OBJECT, SHAPE_BOX, {1000, 0, 1000});
	get_geometry_data(cube)->heading = (float)M_PI / 2.0f;
	get_entity_target_point(cube, &point);
	expect_near(point, {1003, 2, 999}, 1e-4f, "the table offset turned");
	// An attached instance takes precedence over the table: it has no target sub-object, so the
	// answer is the bare position and not the table's offset.
	get_geometry_data(cube)->instance = plain;
	get_entity_target_point(cube, &point);
	expect_near(point, {1000, 0, 1000}, 0.0f, "an instance without a target sub-object");
	get_geometry_data(cube)->instance = nullptr;
	get_geometry_data(cube)->identify_fixed = 0;
	get_entity_target_point(cube, &point);
	expect_near(point, {1000, 0, 1000}, 0.0f, "not a fixed entity");
	object_3d_target_point_offset[SHAPE_BOX] = {};

	// The helicopter lives until TearDown, so it is detached from the instance before that is
	// destroyed.
	d->instance = nullptr;
	destroy_object_3d_instance(parts);
	destroy_object_3d_instance(plain);
}

// There is nothing to compare: the test passes if each call returns without a fatal error, which
// would arrive here as an exception. The sides run from -1 to 1000 to go past the real ones, and
// the last call gives a building in place of the aircraft.
TEST_F(entity_scene, TheStructureDestroyedCallWantsAnAircraftOfASide)
{
	entity *cube = create_geometry_entity(ENTITY_TYPE_OBJECT, SHAPE_BOX, {1000, 0, 1000});
	entity *aircraft = create_geometry_entity(ENTITY_TYPE_HELICOPTER, SHAPE_AIRCRAFT, {1000, 100, 1000});
	for (int side : {-1, 0, 1, 2, 3, 1000})
		for (int player : {0, 1})
		{
			get_geometry_data(aircraft)->side = side;
			get_geometry_data(aircraft)->player = player;
			play_structure_destroyed_speech(cube, aircraft);
		}
	play_structure_destroyed_speech(cube, cube);
}

// ---- trees and the ground ----

namespace {

// Two by two flat sectors of land at height 100. Trees: A at (1024, 1024) with its flag
// bit, B at (1100, 1024) without, C in the next sector at (2050, 1024); each 27.5 high
// of which the lower three quarters count: from 100 to 120.625.
struct terrain_scene : terrain_fixture
{
	void SetUp() override
	{
		terrain_fixture::SetUp();
		set_fatal_errors_throw(true);
		initialise_terrain_type_classes();
		load_geometry_shapes();
		start_geometry_world(2, 2, 1024);
		test_terrain_map map;
		map.columns = map.rows = 2;
		for (int i = 0; i < 4; i++)
			map.sectors.push_back(make_flat_terrain_sector(TERRAIN_TYPE_LAND, 100));
		map.trees = true;
		// Tree positions are in 1/32 units from the middle of their sector: 76 * 32 from the
		// middle at 1024 is x 1100. In the next sector the middle is 3072, hence the subtraction
		// for x 2050.
		map.sector(0, 0).trees = {{0, 0, 200, 0, 127 | 0x80}, {76 * 32, 0, 200, 0, 127}};
		map.sector(1, 0).trees = {{(2050 - 3072) * 32, 0, 200, 0, 127}};
		load(map);
	}
	// The world and the shapes go first and the terrain after them, the reverse of how they were
	// set up.
	void TearDown() override
	{
		end_geometry_world();
		deinitialise_3d_objects();
		terrain_fixture::TearDown();
		set_fatal_errors_throw(false);
	}
};

struct tree_case
{
	const char *what;
	vec3d from, to;
	// Both are passed straight to the query: the first limits it to trees with the flag bit, the
	// second leaves out hits on the crown.
	int flagged_only, no_crown;
	int hit;
	vec3d point;
};

}  // namespace

TEST_F(terrain_scene, SegmentsAgainstTrees)
{
	const tree_case cases[] = {
		{"along x through A and B: A is nearer", {1000, 110, 1024}, {1200, 110, 1024}, 0, 1, 1, {1024, 110, 1024}},
		{"back through B and A: B is nearer", {1200, 110, 1024}, {1000, 110, 1024}, 0, 1, 1, {1100, 110, 1024}},
		{"flagged trees only: A", {1200, 110, 1024}, {1000, 110, 1024}, 1, 1, 1, {1024, 110, 1024}},
		{"along z through A", {1024, 110, 900}, {1024, 110, 1100}, 0, 1, 1, {1024, 110, 1024}},
		{"beside A", {1000, 110, 1030}, {1060, 110, 1030}, 0, 1, 0, {}},
		{"over the trees", {1000, 121, 1024}, {1200, 121, 1024}, 0, 0, 0, {}},
		{"40 above to 36 above", {1000, 140, 1024}, {1200, 136, 1024}, 0, 0, 0, {}},
		{"36 above to 34 above: tried, above the trees", {1200, 136, 1024}, {1000, 134, 1024}, 0, 0, 0, {}},
		// passing 3 to the side of A's trunk, down through its crown
		{"down into the crown", {1017, 132.646f, 1014}, {1037, 104.362f, 1034}, 0, 0, 1, {1025.5f, 120.625f, 1022.5f}},
		{"down into the crown, no crown", {1017, 132.646f, 1014}, {1037, 104.362f, 1034}, 0, 1, 0, {}},
		{"almost vertical", {1024, 130, 1024}, {1024.05f, 105, 1024.05f}, 0, 0, 0, {}},
		{"zero length", {1024, 110, 1024}, {1024, 110, 1024}, 0, 0, 0, {}},
		{"across the sector edge to C", {2000, 110, 1024}, {2100, 110, 1024}, 0, 1, 1, {2050, 110, 1024}},
		{"from beyond the map's edge", {-100, 110, 1024}, {1050, 110, 1024}, 0, 1, 1, {1024, 110, 1024}},
		{"wholly beyond the map's edge", {-500, 110, 1024}, {-100, 110, 1024}, 0, 0, 0, {}},
		{"beyond the far edge", {5000, 110, 1024}, {9000, 110, 1024}, 0, 0, 0, {}},
		{"not a number", {NaN, 110, 1024}, {1200, 110, 1024}, 0, 0, 0, {}},
	};
	for (const tree_case &c : cases)
	{
		vec3d point = {}, normal = {};
		// The return value is compared directly, so a hit has to be exactly 1 and not just
		// nonzero.
		EXPECT_EQ(get_terrain_line_of_sight_collision(&c.from, &c.to, &point, &normal, c.flagged_only, c.no_crown), c.hit) << c.what;
		if (c.hit)
		{
			expect_near(point, c.point, 1e-2f, c.what);
			// The squared length is enough to show that the normal is a unit vector; its direction
			// is left unchecked.
			EXPECT_NEAR(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z, 1.0f, 1e-4f) << c.what;
		}
	}
}

// The ground is at 100, so a line from 300 down to -100 crosses it half way, at (600, 100, 600).
// Halving ends about a unit from the crossing, hence the wider tolerance for slanting lines. Two
// equal points at y 50 still give y 100, so the height comes from the ground and not from the
// line. Beyond the map's edge the same flat height is expected.
TEST_F(terrain_scene, TheGroundCrossingHalvesDownToAUnit)
{
	struct row
	{
		const char *what;
		vec3d above, below;
		vec3d point;
		float tolerance;
	} rows[] = {
		{"straight down", {1000, 200, 1000}, {1000, 0, 1000}, {1000, 100, 1000}, 1e-3f},
		{"slanting", {500, 300, 500}, {700, -100, 700}, {600, 100, 600}, 0.5f},
		{"half a unit apart: one halving", {1000, 100.25f, 1000}, {1000, 99.75f, 1000}, {1000, 100, 1000}, 1e-3f},
		{"the same point", {1000, 50, 1000}, {1000, 50, 1000}, {1000, 100, 1000}, 1e-3f},
		{"beyond the map's edge", {-300, 200, 1000}, {-100, 0, 1000}, {-200, 100, 1000}, 0.5f},
		{"beyond the far corner", {5000, 200, 5000}, {5000, -10, 5000}, {5000, 100, 5000}, 0.5f},
	};
	for (const row &r : rows)
	{
		vec3d point;
		EXPECT_EQ(get_line_terrain_intersection(&r.above, &r.below, &point), TERRAIN_CLASS_LAND) << r.what;
		expect_near(point, r.point, r.tolerance, r.what);
	}
}

TEST_F(terrain_scene, AShapeAlignedWithTheGroundOffTheMapFollowsItsHeading)
{
	entity *cube = create_geometry_entity(ENTITY_TYPE_OBJECT, SHAPE_BOX, {1000, 100, 1000});
	get_geometry_data(cube)->align_with_terrain = 1;
	vec3d point, normal;
	const vec3d from = {900, 105, 1000}, to = {1100, 105, 1000};
	EXPECT_EQ(get_line_of_sight_collision_entity(nullptr, nullptr, &from, &to, &point, &normal), cube);
	expect_near(point, {1005, 105, 1000}, 1e-3f, "on flat ground");
	// Moving the position directly leaves the cube in its old sector's list, so the check below is
	// called on the entity itself instead of through the sectors. The box now covers x -55..-45,
	// and its x max face gives -45.
	get_geometry_data(cube)->position = {-50, 100, 1000};
	const vec3d from_outside = {-200, 105, 1000}, to_outside = {0, 105, 1000};
	EXPECT_EQ(check_line_entity_shape_collision(cube, &from_outside, &to_outside, SHAPE_BOX, get_object_3d_collision_bounding_box(SHAPE_BOX), &point, &normal), 1);
	expect_near(point, {-45, 105, 1000}, 1e-3f, "off the map");
}

// Uses no fixture, so neither terrain nor entities have been set up. The tree query reports no
// hit, and the ground query reports no class and hands back its second point unchanged.
TEST(LineOfSightWithoutAWorld, QueriesAnswerNothing)
{
	vec3d from = {10, 10, 10}, to = {20, 20, 20}, point = {}, normal = {};
	EXPECT_EQ(get_terrain_line_of_sight_collision(&from, &to, &point, &normal, 0, 0), 0);
	EXPECT_EQ(get_line_terrain_intersection(&from, &to, &point), TERRAIN_CLASS_NONE);
	expect_near(point, to, 0.0f, "the lower point");
}
