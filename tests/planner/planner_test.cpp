// The planner map: zoom levels and their images, the view's clamp at the image's edges,
// scrolling, centring on a task's route, the grid, the object lists (growth, merging,
// reconnaissance), route times and the route's editing rules, the deleted-waypoint list,
// the selection's clearing on destruction, and the timed functions' registration.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/input/events.h"
#include "engine/platform/scan_codes.h"
#include "source/entity/entity_types.h"
#include "source/entity/mobile/aircraft/helicop/helicop.h"
#include "source/entity/special/force/force_names.h"
#include "source/entity/special/session/session.h"
#include "source/entity/special/task/task.h"
#include "source/entity/special/task/task_names.h"
#include "source/entity/special/waypoint/waypoint.h"
#include "source/entity/special/waypoint/waypoint_database.h"
#include "source/entity/special/waypoint/waypoint_names.h"
#include "source/entity/special/sector/sector.h"
#include "source/entity/system/en_world.h"
#include "source/entity/system/entity.h"
#include "source/global/comms_model.h"
#include "source/global/planner_access.h"
#include "source/global_options.h"
#include "source/planner/planner.h"
#include "source/planner/planner_pages.h"
#include "source/update/update.h"

namespace {

// A stand-in unit: what the lists read of an entity, and its place on a sector's list.
struct stand_in_unit
{
	// The link sits inside the unit's own data; the sector's child list reaches it through the
	// accessors installed for this type.
	list_link sector_link;
	int side, player;
	vec3d position;
};

// One getter serves both integer types installed for the unit and tells them apart by int_type;
// another type would read as 0.
int unit_int(entity *en, int int_type)
{
	const stand_in_unit *u = static_cast<stand_in_unit *>(en->raw);
	switch (int_type)
	{
		case INT_TYPE_SIDE: return u->side;
		case INT_TYPE_PLAYER: return u->player;
		default: return 0;
	}
}

void draw_unit_on_map(entity *) {}

// Takes over the routed vehicle's slots in the entity function tables. It is registered as a type
// master in SetUp, so it is not called directly by the tests.
void install_stand_in_units(void)
{
	const int t = ENTITY_TYPE_ROUTED_VEHICLE;
	// Each getter casts raw to stand_in_unit, so the size of the type's data has to match that
	// struct.
	set_entity_type_data_size(t, sizeof(stand_in_unit));
	fn_create_local_entity[t] = [](int type, int index, const entity_argument_list *attributes) {
		entity *en = allocate_local_entity(type, index);
		if (en)
			set_local_entity_attributes(en, attributes);
		return en;
	};
	// A unit has no children, so destroying it alone or as a family is the same work. It leaves
	// the sector's list before it is freed, or the list would keep a link into freed data.
	fn_destroy_local_entity[t] = fn_destroy_local_entity_family[t] = [](entity *en) {
		delete_local_entity_from_parents_child_list(en, LIST_TYPE_SECTOR);
		free_local_entity(en);
	};
	fn_get_local_entity_int_value[t][INT_TYPE_SIDE] = unit_int;
	fn_get_local_entity_int_value[t][INT_TYPE_PLAYER] = unit_int;
	fn_get_local_entity_vec3d[t][VEC3D_TYPE_POSITION] = [](entity *en, int, vec3d *v) { *v = static_cast<stand_in_unit *>(en->raw)->position; };
	fn_draw_local_entity_on_map[t] = draw_unit_on_map;
	install_list_link<stand_in_unit, &stand_in_unit::sector_link>(t, LIST_TYPE_SECTOR);
}

// A stand-in group with its members and task stack, and a stand-in gunship in it.
struct stand_in_group
{
	// The two roots are separate lists: the gunship hangs on the first, the route's task on the
	// second.
	list_root member_root;
	list_root task_stack_root;
};

struct stand_in_gunship
{
	list_link member_link;
	vec3d position;
};

void install_stand_in_group_and_gunship(void)
{
	int t = ENTITY_TYPE_GROUP;
	set_entity_type_data_size(t, sizeof(stand_in_group));
	fn_create_local_entity[t] = [](int type, int index, const entity_argument_list *attributes) {
		entity *en = allocate_local_entity(type, index);
		if (en)
			set_local_entity_attributes(en, attributes);
		return en;
	};
	// The children are unlinked, not destroyed: members and tasks outlive the group and must not
	// keep a parent that has been freed.
	fn_destroy_local_entity[t] = fn_destroy_local_entity_family[t] = [](entity *en) {
		unlink_local_entity_children(en, LIST_TYPE_TASK_STACK);
		unlink_local_entity_children(en, LIST_TYPE_MEMBER);
		free_local_entity(en);
	};
	install_list_root<stand_in_group, &stand_in_group::member_root>(t, LIST_TYPE_MEMBER);
	install_list_root<stand_in_group, &stand_in_group::task_stack_root>(t, LIST_TYPE_TASK_STACK);

	t = ENTITY_TYPE_HELICOPTER;
	set_entity_type_data_size(t, sizeof(stand_in_gunship));
	// The group's creation function works from the type it is given, so the helicopter can share
	// it. The group's slot must therefore be filled before this line.
	fn_create_local_entity[t] = fn_create_local_entity[ENTITY_TYPE_GROUP];
	// The gunship takes itself off its group's member list before it is freed, as the unit does
	// with its sector.
	fn_destroy_local_entity[t] = fn_destroy_local_entity_family[t] = [](entity *en) {
		delete_local_entity_from_parents_child_list(en, LIST_TYPE_MEMBER);
		free_local_entity(en);
	};
	install_list_link<stand_in_gunship, &stand_in_gunship::member_link>(t, LIST_TYPE_MEMBER);
	fn_get_local_entity_vec3d[t][VEC3D_TYPE_POSITION] = [](entity *en, int, vec3d *v) { *v = static_cast<stand_in_gunship *>(en->raw)->position; };
}

void no_messages(void) {}

// Linking and unlinking the group's children goes through entities of these two types, which get
// the default responses in place of their real ones.
void plain_group_and_gunship_messages(void)
{
	install_default_entity_message_responses(ENTITY_TYPE_GROUP);
	install_default_entity_message_responses(ENTITY_TYPE_HELICOPTER);
}

struct PlannerTest : ::testing::Test
{
	// The player's side is a global option; SetUp keeps the old value here and TearDown puts it
	// back.
	int saved_side = 0;

	// The type masters are registered before the entity system starts, and the sectors exist
	// before their sides are set. The planner's own state comes last, on top of a complete world.
	void SetUp() override
	{
		set_comms_model(COMMS_MODEL_SERVER);
		// 64 sectors of 2048 m make a map of about 131 km each way; with an image of 1280 pixels
		// that is about 102.4 m per image pixel.
		set_map_dimensions(64, 64, 2048);
		register_entity_type_master(overload_task_functions, overload_task_message_responses);
		register_entity_type_master(overload_waypoint_functions, overload_waypoint_message_responses);
		register_entity_type_master(overload_session_functions, overload_session_message_responses);
		register_entity_type_master(install_stand_in_units, no_messages);
		register_entity_type_master(install_stand_in_group_and_gunship, plain_group_and_gunship_messages);
		initialise_entity_system(10000);
		create_local_only_entities(0);
		saved_side = global_options.player_side;
		global_options.player_side = SIDE_BLUE_FORCE;
		// The whole map starts as the player's own ground, so that reconnaissance hides nothing
		// unless a test turns a sector red.
		for (int x = 0; x < num_map_x_sectors; x++)
			for (int z = 0; z < num_map_z_sectors; z++)
				set_local_entity_int_value(get_local_raw_sector_entity(x, z), INT_TYPE_SIDE, SIDE_BLUE_FORCE);
		// The map's state is global and would otherwise carry the zoom and centre of the previous
		// test into this one.
		planner_map = {};
		select_planner_map_zoom(2);
		set_planner_map_image_size(1280, 1280);
		install_planner_functions();
	}

	// What the planner holds of entities is let go before the entities are destroyed, and the type
	// masters are removed only after the entity system, which still needs their destroy functions,
	// has been shut down.
	void TearDown() override
	{
		free_planner_map_object_lists();
		clear_deleted_planner_waypoints();
		clear_planner_selection();
		set_planner_selected_waypoint(nullptr);
		set_raw_gunship_entity(nullptr);
		destroy_all_local_entities();
		deinitialise_entity_system();
		unregister_entity_type_masters();
		set_planner_functions(nullptr);
		set_session_entity(nullptr);
		global_options.player_side = saved_side;
	}

	entity *make_task(void)
	{
		return create_local_entity(ENTITY_TYPE_TASK, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, TASK_RECON, ENTITY_ATTR_INT_VALUE,
			INT_TYPE_SIDE, SIDE_BLUE_FORCE, ENTITY_ATTR_END);
	}

	// Appends to the route: the walk ends at the last waypoint, which is named as the predecessor.
	// On an empty route it is null and the new waypoint becomes the first. The floats are cast to
	// double because that is how a variable argument list carries them.
	entity *add_waypoint(entity *task, float x, float z, float velocity = 50.0f)
	{
		entity *last = get_local_entity_first_child(task, LIST_TYPE_WAYPOINT);
		while (last && get_local_entity_child_succ(last, LIST_TYPE_WAYPOINT))
			last = get_local_entity_child_succ(last, LIST_TYPE_WAYPOINT);
		return create_local_entity(ENTITY_TYPE_WAYPOINT, -1, ENTITY_ATTR_PARENT, LIST_TYPE_WAYPOINT, task, ENTITY_ATTR_CHILD_PRED,
			LIST_TYPE_WAYPOINT, last, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, WAYPOINT_NAVIGATION, ENTITY_ATTR_INT_VALUE,
			INT_TYPE_TERRAIN_CHECK, 0, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION,
			(double)x, 0.0, (double)z, ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_VELOCITY, (double)velocity, ENTITY_ATTR_END);
	}

	// The data is written straight into raw after creation, and the unit is linked last because
	// its sector is looked up from its position.
	entity *make_unit(float x, float z, int side, int player = 0)
	{
		entity *en = create_local_entity(ENTITY_TYPE_ROUTED_VEHICLE, -1, ENTITY_ATTR_END);
		stand_in_unit *u = static_cast<stand_in_unit *>(en->raw);
		u->side = side;
		u->player = player;
		u->position = {x, 0.0f, z};
		insert_local_entity_into_parents_child_list(en, LIST_TYPE_SECTOR, get_local_sector_entity(&u->position), nullptr);
		return en;
	}

	// Looks through the whole capacity and counts the entries in use, so a gap in the list would
	// not hide the ones behind it.
	int count(int list)
	{
		int n = 0;
		for (int i = 0; i < planner_map_objects[list].capacity; i++)
			n += planner_map_objects[list].entries[i].en != nullptr;
		return n;
	}
};

}  // namespace

TEST_F(PlannerTest, ZoomLevelsChooseTheirImageAndMagnification)
{
	struct row
	{
		// Asked levels are clamped to 1 to 8. Levels 1 and 2 have an image of their own; above
		// that image 2 is magnified by the level less one, so level 3 is drawn 2 times and level 8
		// 7 times as large.
		int asked, level, base, pixel;
	} rows[] = {{0, 1, 1, 1}, {1, 1, 1, 1}, {2, 2, 2, 1}, {3, 3, 2, 2}, {8, 8, 2, 7}, {9, 8, 2, 7}, {-4, 1, 1, 1}};
	for (const row &r : rows)
	{
		set_planner_map_zoom(r.asked);
		EXPECT_EQ(planner_map.zoom_level, r.level) << r.asked;
		EXPECT_EQ(planner_map.image_base_zoom, r.base) << r.asked;
		EXPECT_EQ(planner_map.pixel_zoom, r.pixel) << r.asked;
		EXPECT_FLOAT_EQ(planner_map.inverse_pixel_zoom, 1.0f / (float)r.pixel) << r.asked;
	}
}

TEST_F(PlannerTest, TheViewStaysInsideTheImageAtTheMapsCorners)
{
	set_planner_map_zoom(2);
	const vec3d far_right = {maximum_map_x, 0.0f, maximum_map_z};
	set_planner_map_position(&far_right);
	// At level 2 nothing is magnified, so the half sizes are those of a 640 by 480 view.
	EXPECT_EQ(planner_map.half_width, 320);
	EXPECT_EQ(planner_map.half_height, 240);
	// The view's right edge stops 2 pixels short of the image's width, at 1278, and the left edge
	// follows 640 pixels before it.
	EXPECT_EQ(planner_map.view_right, 1280 - 2);
	EXPECT_EQ(planner_map.view_left, 1280 - 2 - 640);
	// The image's rows run down from the north, so the largest world z is at the top.
	EXPECT_EQ(planner_map.view_top, 0);
	EXPECT_EQ(planner_map.view_bottom, 480);

	const vec3d near_left = {0.0f, 0.0f, 0.0f};
	set_planner_map_position(&near_left);
	EXPECT_EQ(planner_map.view_left, 0);
	EXPECT_EQ(planner_map.view_bottom, 1280 - 2);

	// magnified 7 times the view is a seventh as wide, and still clamped
	set_planner_map_zoom(8);
	// 320 / 7 is 45.7 and is cut to 45, which makes the view 90 image pixels wide.
	EXPECT_EQ(planner_map.half_width, 45);
	EXPECT_EQ(planner_map.view_left, 0);
	EXPECT_EQ(planner_map.view_right, 90);
}

TEST_F(PlannerTest, AClickLandsWhereTheViewShowsItAtEveryZoom)
{
	const vec3d middle = {middle_map_x, 0.0f, middle_map_z};
	for (int zoom = 2; zoom <= 8; zoom++)
	{
		// The zoom is set before the position, so that the view's edges are worked out with the
		// magnification under test.
		set_planner_map_zoom(zoom);
		set_planner_map_position(&middle);
		vec3d p;
		get_planner_map_world_position(0, 0, &p);
		EXPECT_NEAR(p.x, (float)planner_map.view_left * planner_map.metres_per_pixel_x, 0.5f) << zoom;
		// The screen's y runs down while world z runs up, so z is taken off the map's far edge.
		EXPECT_NEAR(p.z, maximum_map_z - (float)planner_map.view_top * planner_map.metres_per_pixel_z, 0.5f) << zoom;
		// one image pixel further takes pixel zoom screen pixels
		vec3d q;
		get_planner_map_world_position(planner_map.pixel_zoom, 0, &q);
		EXPECT_NEAR(q.x - p.x, planner_map.metres_per_pixel_x, 0.01f) << zoom;
	}
}

TEST_F(PlannerTest, ScrollStepsShrinkWithZoomAndFollowTheModifier)
{
	set_planner_map_zoom(4);
	// At the same zoom, shift makes the step 5 times as long and alt makes it a quarter.
	EXPECT_FLOAT_EQ(get_planner_scroll_step(MODIFIER_NONE), 5000.0f);
	EXPECT_FLOAT_EQ(get_planner_scroll_step(MODIFIER_LEFT_SHIFT), 25000.0f);
	EXPECT_FLOAT_EQ(get_planner_scroll_step(MODIFIER_LEFT_ALT), 1250.0f);
	const vec3d middle = {middle_map_x, 0.0f, middle_map_z};
	set_planner_map_position(&middle);
	const float z = planner_map.centre.z, x = planner_map.centre.x;
	scroll_planner_map_by(KEY_UP_ARROW, MODIFIER_NONE);
	// The stored centre counts z down from the map's north edge, opposite to world z, so scrolling
	// up makes it smaller.
	EXPECT_FLOAT_EQ(planner_map.centre.z, z - 5000.0f);
	scroll_planner_map_by(KEY_RIGHT_ARROW, MODIFIER_LEFT_SHIFT);
	EXPECT_FLOAT_EQ(planner_map.centre.x, x + 25000.0f);
}

TEST_F(PlannerTest, TabFourTimesBringsTheOverviewBack)
{
	set_planner_map_overview_corner(0);
	for (int i = 1; i <= 4; i++)
	{
		next_planner_map_overview_corner(nullptr);
		// The corners are numbered 0 to 3, and the fourth step wraps from 3 to 0. The call takes a
		// null event.
		EXPECT_EQ(planner_map.overview_corner, i % 4);
	}
}

TEST_F(PlannerTest, CentringOnATaskZoomsToItsRoute)
{
	const float eighth = maximum_map_x / 8.0f;
	// 639 by 479 is the view's own shape in pixels, so a route of this depth fills width and
	// height alike.
	const float eighth_depth = eighth * 479.0f / 639.0f;
	struct row
	{
		const char *what;
		std::vector<vec3d> points;
		int zoom;
	} rows[] = {
		{"whole map", {{0, 0, 0}, {maximum_map_x, 0, maximum_map_z}}, 1},
		{"an eighth", {{1000, 0, 1000}, {1000 + eighth, 0, 1000 + eighth_depth}}, 3},
		{"one point", {{5000, 0, 5000}, {5000, 0, 5000}}, 1},
		{"north-south", {{5000, 0, 1000}, {5000, 0, 1000 + eighth_depth}}, 3},
		{"east-west", {{1000, 0, 5000}, {1000 + eighth, 0, 5000}}, 3},
	};
	// At level 3 the view spans 320 of the 1280 image pixels, a quarter of the map, so a route of
	// an eighth takes half of it. A route with only one extent is judged by that one, and a route
	// with none falls back to level 1.
	for (const row &r : rows)
	{
		entity *task = make_task();
		for (const vec3d &p : r.points)
			add_waypoint(task, p.x, p.z);
		// Level 5 is none of the expected results, so a zoom that was left alone would be noticed.
		set_planner_map_zoom(5);
		centre_planner_map_on_task(task);
		EXPECT_EQ(planner_map.zoom_level, r.zoom) << r.what;
		// The centre is the exact middle of the route even near the map's edge, where only the
		// view's edges are clamped.
		EXPECT_FLOAT_EQ(planner_map.centre.x, (r.points[0].x + r.points[1].x) * 0.5f) << r.what;
		// Destroying the family takes the waypoints along with their task, so the next row starts
		// afresh.
		destroy_local_entity_family(task);
	}
	// neither waypoints nor a base: centre and zoom stay
	entity *bare = make_task();
	set_planner_map_zoom(6);
	const vec3d before = planner_map.centre;
	centre_planner_map_on_task(bare);
	EXPECT_EQ(planner_map.zoom_level, 6);
	EXPECT_FLOAT_EQ(planner_map.centre.x, before.x);
	EXPECT_FLOAT_EQ(planner_map.centre.z, before.z);
}

TEST_F(PlannerTest, GridSpacingDoublesUntilTenLinesAtMost)
{
	struct row
	{
		float extent, sector, spacing;
		const char *label;
	} rows[] = {
		{30000.0f, 2000.0f, 4000.0f, "Grid : 4 km"},
		{15000.0f, 2000.0f, 2000.0f, "Grid : 2 km"},
		{5000.0f, 500.0f, 500.0f, "Grid : 500 m"},
		{131071.0f, 2048.0f, 16384.0f, "Grid : 16 km"},
	};
	// The sector size is doubled while it gives more than ten lines. 30000 / 2000 is 15, so 4000
	// is used; 5000 / 500 is exactly 10 and stays. 131071 / 2048 is about 64 and takes three
	// doublings to 16384, whose label drops the rest and says 16 km.
	for (const row &r : rows)
	{
		const float spacing = get_planner_grid_spacing(r.extent, r.sector);
		EXPECT_FLOAT_EQ(spacing, r.spacing) << r.extent;
		char text[32];
		get_planner_grid_label(spacing, text, sizeof(text));
		EXPECT_STREQ(text, r.label);
	}
}

// Time labels of waypoints close together stand one under the other, clear of the
// symbols, and one that would run off the map's right edge stands left of its symbol.
TEST(PlannerTimeLabels, LabelsNeverCoverSymbolsOrEachOther)
{
	// The symbols of the first two waypoints, 16 pixels square around (100, 100) and (105, 97).
	// They overlap each other, as close waypoints do.
	std::vector<planner_label_box> taken = {{92.0f, 92.0f, 108.0f, 108.0f}, {97.0f, 89.0f, 113.0f, 105.0f}};
	const struct
	{
		const char *what;
		float sx, sy, x, y;
	} rows[] = {
		{"first waypoint: below its neighbour's symbol", 100.0f, 100.0f, 108.0f, 106.0f},
		{"its neighbour: right of every symbol, above the first label", 105.0f, 97.0f, 113.0f, 93.0f},
		{"at the right edge: left of the symbol", 620.0f, 300.0f, 620.0f - 8.0f - 50.0f, 296.0f},
		{"far off: where it belongs", 300.0f, 300.0f, 308.0f, 296.0f},
	};
	for (const auto &r : rows)
	{
		float x, y;
		// A free label starts 8 pixels right of and 4 above its point. The first would start at y
		// 96 and cover the second symbol, which ends at 105, so it moves down to 106. At x 620 the
		// label would end at 678, beyond the map, and goes to 562.
		place_planner_time_label(&taken, 50.0f, 12.0f, r.sx, r.sy, &x, &y);
		EXPECT_FLOAT_EQ(x, r.x) << r.what;
		EXPECT_FLOAT_EQ(y, r.y) << r.what;
	}
	for (std::size_t i = 0; i < taken.size(); i++)
		for (std::size_t j = i + 1; j < taken.size(); j++)
		{
			const planner_label_box &a = taken[i], &b = taken[j];
			// The first two boxes are the symbols, which may overlap; from index 2 on they are
			// placed labels, and each is compared with everything before it.
			if (j >= 2)
			{
				EXPECT_FALSE(a.x1 < b.x2 && a.x2 > b.x1 && a.y1 < b.y2 && a.y2 > b.y1) << i << " " << j;
			}
		}
}

TEST_F(PlannerTest, UnitsWithin22PixelsOfTheSameSideMerge)
{
	allocate_planner_map_object_lists();
	set_planner_map_zoom(2);
	// The merging radius in metres at level 2, where one screen pixel is one image pixel.
	const float r = planner_map.metres_per_pixel_x * 22.0f;
	entity *first = make_unit(10000.0f, 10000.0f, SIDE_BLUE_FORCE);
	// The result is 1 for a new entry and for a merged one alike, so the count has to tell them
	// apart.
	EXPECT_EQ(add_planner_map_object(PLANNER_LIST_OWN_UNITS, first), 1);
	EXPECT_EQ(add_planner_map_object(PLANNER_LIST_OWN_UNITS, make_unit(10000.0f + r * 0.9f, 10000.0f, SIDE_BLUE_FORCE)), 1);
	EXPECT_EQ(count(PLANNER_LIST_OWN_UNITS), 1) << "merged";
	// This unit is only 0.2 radii from the merged one but 1.1 from the first. It gets its own
	// entry, so distance is measured from the listed unit and a chain of merges cannot creep
	// along.
	EXPECT_EQ(add_planner_map_object(PLANNER_LIST_OWN_UNITS, make_unit(10000.0f + r * 1.1f, 10000.0f, SIDE_BLUE_FORCE)), 1);
	EXPECT_EQ(count(PLANNER_LIST_OWN_UNITS), 2) << "beyond the radius";
	add_planner_map_object(PLANNER_LIST_OWN_UNITS, make_unit(10000.0f, 10000.0f, SIDE_RED_FORCE));
	add_planner_map_object(PLANNER_LIST_OWN_UNITS, make_unit(10000.0f, 10000.0f, SIDE_BLUE_FORCE, 1));
	EXPECT_EQ(count(PLANNER_LIST_OWN_UNITS), 4) << "another side and a player are never merged";
	// magnified, the same distance is further on screen
	set_planner_map_zoom(8);
	// At 7 times magnification half the old radius is 77 screen pixels, well beyond 22, and the
	// unit stays separate.
	EXPECT_EQ(add_planner_map_object(PLANNER_LIST_OWN_UNITS, make_unit(10000.0f, 10000.0f + r * 0.5f, SIDE_BLUE_FORCE)), 1);
	EXPECT_EQ(count(PLANNER_LIST_OWN_UNITS), 5);
}

TEST_F(PlannerTest, AFullListGrowsToTwiceItsCapacity)
{
	allocate_planner_map_object_lists();
	set_planner_map_zoom(8);
	// The units stand 5000 m apart, ten to a row, far beyond the merging radius at level 8, so all
	// 51 need an entry. The last one no longer fits in the first 50.
	for (int i = 0; i < 51; i++)
		make_unit(2000.0f + (float)(i % 10) * 5000.0f, 2000.0f + (float)(i / 10) * 5000.0f, SIDE_BLUE_FORCE);
	rebuild_planner_own_object_lists(minimum_map_x, minimum_map_z, maximum_map_x, maximum_map_z);
	EXPECT_EQ(planner_map_objects[PLANNER_LIST_OWN_UNITS].capacity, 100);
	EXPECT_EQ(count(PLANNER_LIST_OWN_UNITS), 51);
	EXPECT_EQ(count(PLANNER_LIST_ENEMY_UNITS), 0);
	// With only blue units on the map, the search for enemies must find none of the 51.
	rebuild_planner_enemy_object_lists(minimum_map_x, minimum_map_z, maximum_map_x, maximum_map_z);
	EXPECT_EQ(count(PLANNER_LIST_ENEMY_UNITS), 0);
}

TEST_F(PlannerTest, UnreconnoitredEnemyGroundHidesWhatIsOnIt)
{
	entity *session = create_local_entity(ENTITY_TYPE_SESSION, -1, ENTITY_ATTR_END);
	set_session_entity(session);
	set_local_entity_int_value(session, INT_TYPE_ELAPSED_DAYS, 1);
	set_local_entity_float_value(session, FLOAT_TYPE_ELAPSED_TIME_OF_DAY, 1000.0f);
	// Expiry times count seconds from the session's start, whole days included: one day of 86400
	// seconds and 1000 of the second.
	const float now = 86400.0f + 1000.0f;
	allocate_planner_map_object_lists();
	set_planner_map_zoom(8);
	entity *red_sector = get_local_raw_sector_entity(10, 10);
	set_local_entity_int_value(red_sector, INT_TYPE_SIDE, SIDE_RED_FORCE);
	// The middle of sector 10, well clear of its borders, so that the unit is surely on the red
	// sector.
	const float x = 10.5f * 2048.0f, z = 10.5f * 2048.0f;

	// Reconnaissance is kept for each side; blue's ends at this very second, and an expiry equal
	// to the present no longer counts.
	set_sector_reconnaissance_expiry(red_sector, SIDE_BLUE_FORCE, now);
	add_planner_map_object(PLANNER_LIST_ENEMY_UNITS, make_unit(x, z, SIDE_RED_FORCE));
	EXPECT_EQ(count(PLANNER_LIST_ENEMY_UNITS), 0) << "expired at this moment";
	add_planner_map_object(PLANNER_LIST_OWN_PLAYERS, make_unit(x, z, SIDE_BLUE_FORCE, 1));
	EXPECT_EQ(count(PLANNER_LIST_OWN_PLAYERS), 1) << "the player's own side's players show anywhere";
	// Even an own unit is hidden on such ground unless it is a player.
	add_planner_map_object(PLANNER_LIST_OWN_UNITS, make_unit(x, z, SIDE_BLUE_FORCE));
	EXPECT_EQ(count(PLANNER_LIST_OWN_UNITS), 0);

	// One minute left is enough: the same kind of unit at the same place is now listed.
	set_sector_reconnaissance_expiry(red_sector, SIDE_BLUE_FORCE, now + 60.0f);
	add_planner_map_object(PLANNER_LIST_ENEMY_UNITS, make_unit(x, z, SIDE_RED_FORCE));
	EXPECT_EQ(count(PLANNER_LIST_ENEMY_UNITS), 1) << "seen recently";
}

TEST_F(PlannerTest, MarkingFindsAListedEntityAndADestroyedOneLeavesItsList)
{
	allocate_planner_map_object_lists();
	set_planner_map_zoom(8);
	entity *a = make_unit(5000.0f, 5000.0f, SIDE_BLUE_FORCE);
	entity *b = make_unit(50000.0f, 5000.0f, SIDE_BLUE_FORCE);
	entity *c = make_unit(90000.0f, 5000.0f, SIDE_BLUE_FORCE);
	rebuild_planner_own_object_lists(minimum_map_x, minimum_map_z, maximum_map_x, maximum_map_z);
	// Marking returns 1 when the entity has an entry and 0 when it has none, as for the session
	// entity on the next line.
	EXPECT_EQ(mark_planner_map_object(b, 1), 1);
	EXPECT_EQ(mark_planner_map_object(session_entity, 0), 0);
	// Nothing is rebuilt after this: the destruction itself has to take the entry out.
	destroy_local_entity(a);
	EXPECT_EQ(count(PLANNER_LIST_OWN_UNITS), 2);
	// the entries in use stay at the front, and keep their marks
	const planner_map_object_list &l = planner_map_objects[PLANNER_LIST_OWN_UNITS];
	// Closing the gap may change the order, so either unit is accepted in either place.
	EXPECT_TRUE(l.entries[0].en == b || l.entries[0].en == c);
	EXPECT_TRUE(l.entries[1].en == b || l.entries[1].en == c);
	for (int i = 0; i < 2; i++)
	{
		if (l.entries[i].en == b)
		{
			// The mark was set before the removal, so an entry that is moved must take its flags
			// along.
			EXPECT_EQ(l.entries[i].flags, 3);
		}
	}
	// a new entity in the freed slot is not taken for the old one
	entity *d = make_unit(5000.0f, 5000.0f, SIDE_BLUE_FORCE);
	// This unit was made after the lists were built and has no entry. A match here would mean the
	// old unit's entry was still being found.
	EXPECT_EQ(mark_planner_map_object(d, 0), 0);
}

TEST_F(PlannerTest, RouteTimesAreMillisecondsFromTheFirstWaypoint)
{
	entity *task = make_task();
	entity *a = add_waypoint(task, 1000.0f, 1000.0f);
	entity *b = add_waypoint(task, 2000.0f, 1000.0f);
	entity *c = add_waypoint(task, 3000.0f, 1000.0f);
	// A leftover time on the first waypoint shows that the update sets it to 0 and does not count
	// on from it.
	set_local_entity_int_value(a, INT_TYPE_TIME, 777);
	update_planner_route_times(task, 0);
	EXPECT_EQ(get_local_entity_int_value(a, INT_TYPE_TIME), 0);
	// Each leg is 1000 m at 50 m/s, which is 20 seconds or 20000 ms, and the legs add up.
	EXPECT_EQ(get_local_entity_int_value(b, INT_TYPE_TIME), 20000);
	EXPECT_EQ(get_local_entity_int_value(c, INT_TYPE_TIME), 40000);
	int h, m, s;
	// 3723999 ms are 1 hour, 2 minutes, 3 seconds and 999 ms; the broken second is dropped, not
	// rounded up.
	set_local_entity_int_value(c, INT_TYPE_TIME, 3600000 + 2 * 60000 + 3000 + 999);
	get_waypoint_time_hms(c, &h, &m, &s);
	EXPECT_EQ(h, 1);
	EXPECT_EQ(m, 2);
	EXPECT_EQ(s, 3);

	// a leg without a speed is reached at once, not at an endless time
	set_local_entity_float_value(b, FLOAT_TYPE_VELOCITY, 0.0f);
	// A leg is flown at the speed of the waypoint it leads to. The leg into the second waypoint
	// therefore takes no time, while the one into the third still takes its own 20 seconds.
	update_planner_route_times(task, 0);
	EXPECT_EQ(get_local_entity_int_value(b, INT_TYPE_TIME), 0);
	EXPECT_EQ(get_local_entity_int_value(c, INT_TYPE_TIME), 20000);
}

TEST_F(PlannerTest, TheRouteKeepsItsEndsAndTwentyWaypointsAtMost)
{
	entity *task = make_task();
	std::vector<entity *> w;
	// 19 waypoints leave room for just one more, so the next two checks stand on either side of
	// the limit.
	for (int i = 0; i < 19; i++)
		w.push_back(add_waypoint(task, 1000.0f + 1000.0f * (float)i, 5000.0f));
	EXPECT_EQ(planner_route_can_insert(task), 1);
	w.push_back(add_waypoint(task, 30000.0f, 5000.0f));
	EXPECT_EQ(planner_route_can_insert(task), 0);

	EXPECT_EQ(planner_waypoint_can_move(w.front()), 0) << "the first stays";
	EXPECT_EQ(planner_waypoint_can_move(w[5]), 1);
	// the waypoint's kind says whether the planner may move it
	for (int sub_type = 0; sub_type < NUM_ENTITY_SUB_TYPE_WAYPOINTS; sub_type++)
	{
		if (sub_type == WAYPOINT_ESCORTED)
			continue;   // no route holds one
		// The kind is changed in place on a waypoint inside the route, so its position among the
		// others cannot decide the answer.
		set_local_entity_int_value(w[6], INT_TYPE_ENTITY_SUB_TYPE, sub_type);
		EXPECT_EQ(planner_waypoint_can_move(w[6]), get_waypoint_database_planner_moveable(sub_type)) << sub_type;
	}
	// Both ends are refused for their place in the route, since all these waypoints were made of
	// the same kind.
	EXPECT_EQ(planner_waypoint_can_delete(w.front()), 0);
	EXPECT_EQ(planner_waypoint_can_delete(w.back()), 0);
	EXPECT_EQ(planner_waypoint_can_delete(w[5]), 1);
}

TEST_F(PlannerTest, ADeletedWaypointIsListedOnceUntilItGoes)
{
	entity *task = make_task();
	entity *a = add_waypoint(task, 1000.0f, 1000.0f);
	entity *b = add_waypoint(task, 2000.0f, 1000.0f);
	add_deleted_planner_waypoint(a);
	add_deleted_planner_waypoint(b);
	EXPECT_EQ(is_deleted_planner_waypoint(a), 1);
	EXPECT_EQ(is_deleted_planner_waypoint(b), 1);
	// The waypoint is both listed and selected, so its destruction has to clear two places at
	// once.
	set_planner_selected_waypoint(b);
	destroy_local_entity(b);
	EXPECT_EQ(is_deleted_planner_waypoint(b), 0) << "its destruction takes it off";
	EXPECT_EQ(get_planner_selected_waypoint(), nullptr);
	EXPECT_EQ(is_deleted_planner_waypoint(a), 1);
	// Clearing only forgets the entries; the waypoint itself is not destroyed and can still be
	// asked about.
	clear_deleted_planner_waypoints();
	EXPECT_EQ(is_deleted_planner_waypoint(a), 0);
}

TEST_F(PlannerTest, TheSelectionLetsGoOfWhatIsDestroyed)
{
	entity *task = make_task();
	entity *other = make_task();
	set_planner_task(task);
	// One entity stands in for both the base and the viewed entity, so a single destruction must
	// empty both, and leave the task alone.
	set_planner_base(other);
	set_planner_view_entity(other);
	// The task is read through the installed function table as well, which has to give the same
	// answer as the planner's own getter.
	EXPECT_EQ(get_planner_functions().get_planner_current_task(), task);
	destroy_local_entity(other);
	EXPECT_EQ(get_planner_base(), nullptr);
	EXPECT_EQ(get_planner_view_entity(), nullptr);
	EXPECT_EQ(get_planner_task(), task);
	clear_planner_selection();
	EXPECT_EQ(get_planner_task(), nullptr);
}

TEST_F(PlannerTest, TimedFunctionsAreListedOnceHoweverOftenRegistered)
{
	initialise_update_functions();
	register_planner_update_functions();
	register_planner_update_functions();
	const update_function planner_functions[] = {update_base_page, update_base_page_clock, update_status_page, update_status_page_clock,
		update_mission_screen, update_mission_page_clock, blink_receiving_orders};
	for (update_function f : planner_functions)
	{
		// Removing takes out one entry and returns 1, so the 0 on the second try proves that
		// registering twice left no duplicate.
		EXPECT_EQ(unregister_update_function(f), 1);
		EXPECT_EQ(unregister_update_function(f), 0);
	}
	register_planner_update_functions();
	// The planner's own removal must take out all of them, which leaves nothing for the loop to
	// find.
	remove_planner_update_functions();
	for (update_function f : planner_functions)
		EXPECT_EQ(unregister_update_function(f), 0);
	deinitialise_update_functions();
}

namespace {

// The player's route: a gunship whose group has the task at the head of its stack, and
// the map at level 2 centred on the route.
struct PlannerRouteTest : PlannerTest
{
	entity *task = nullptr;
	// The four waypoints in their first order. The vector does not follow later edits, so an entry
	// whose waypoint has been deleted must not be used again.
	std::vector<entity *> route;

	void SetUp() override
	{
		// The base comes first, because everything below creates entities.
		PlannerTest::SetUp();
		// Pressing on a moveable waypoint puts an event set on top, so the event sets have to
		// exist before any press.
		initialise_event_sets();
		entity *group = create_local_entity(ENTITY_TYPE_GROUP, -1, ENTITY_ATTR_END);
		entity *gunship = create_local_entity(ENTITY_TYPE_HELICOPTER, -1, ENTITY_ATTR_END);
		insert_local_entity_into_parents_child_list(gunship, LIST_TYPE_MEMBER, group, nullptr);
		set_raw_gunship_entity(gunship);
		task = make_task();
		// The planner gets from the gunship to its group, and from there to the task on the stack,
		// so both links are needed for edits to find this route.
		insert_local_entity_into_parents_child_list(task, LIST_TYPE_TASK_STACK, group, nullptr);
		// The waypoints stand at x 40000, 50000, 60000 and 70000, in a line at z 60000.
		for (int i = 0; i < 4; i++)
			route.push_back(add_waypoint(task, 40000.0f + 10000.0f * (float)i, 60000.0f));
		set_planner_map_zoom(2);
		const vec3d centre = {55000.0f, 0.0f, 60000.0f};
		set_planner_map_position(&centre);
	}

	void TearDown() override
	{
		deinitialise_event_sets();
		PlannerTest::TearDown();
	}

	// The screen point (map area pixels) of a world point.
	void screen_of(float x, float z, int *sx, int *sy)
	{
		*sx = (int)((x / planner_map.metres_per_pixel_x - (float)planner_map.view_left) * (float)planner_map.pixel_zoom + 0.5f);
		*sy = (int)(((maximum_map_z - z) / planner_map.metres_per_pixel_z - (float)planner_map.view_top) * (float)planner_map.pixel_zoom + 0.5f);
	}

	// Goes from world to screen and rounds to the nearest pixel, so the edit sees a point that may
	// be off by part of a pixel, as with a real pointer.
	void press_at(float x, float z)
	{
		int sx, sy;
		screen_of(x, z, &sx, &sy);
		edit_planner_route_at(sx, sy);
	}

	int route_length(void)
	{
		int n = 0;
		for (entity *w = get_local_entity_first_child(task, LIST_TYPE_WAYPOINT); w; w = get_local_entity_child_succ(w, LIST_TYPE_WAYPOINT))
			n++;
		return n;
	}

	// The deletion acts on the selected waypoint, not on a pointer position, so the event carries
	// nothing but the pressed state.
	void right_click(void)
	{
		input_event e = {};
		e.state = KEY_STATE_DOWN;
		delete_planner_waypoint(&e);
	}
};

}  // namespace

TEST_F(PlannerRouteTest, APressOnTheFirstWaypointSelectsItWithoutADragAndItStays)
{
	const char *before = get_top_event_set_name();
	// 300 m are about 3 pixels at this zoom, close enough to count as a hit on the waypoint.
	press_at(40000.0f + 300.0f, 60000.0f);
	EXPECT_EQ(get_planner_selected_waypoint(), route[0]);
	EXPECT_EQ(get_top_event_set_name(), before) << "the first waypoint is not dragged";
	right_click();
	EXPECT_EQ(route_length(), 4) << "nor deleted";
}

TEST_F(PlannerRouteTest, APressOnAMoveableWaypointDragsItUnderThePointerAtEveryZoom)
{
	// These levels magnify the image 1, 2 and 7 times, so a drag that forgot the magnification
	// would fail at the last two.
	for (int zoom : {2, 3, 8})
	{
		SCOPED_TRACE(zoom);
		set_planner_map_zoom(zoom);
		const vec3d centre = {50000.0f, 0.0f, 60000.0f};
		set_planner_map_position(&centre);
		press_at(50000.0f, 60000.0f);
		ASSERT_EQ(get_planner_selected_waypoint(), route[1]);
		EXPECT_STREQ(get_top_event_set_name(), "planner move waypoint events");
		vec3d before;
		get_local_entity_vec3d(route[1], VEC3D_TYPE_POSITION, &before);
		input_event move = {};
		// The motion is in screen pixels: at level 8, 14 and -7 are 2 image pixels to the right
		// and 1 up, and up means a larger z.
		move.dx = 14;
		move.dy = -7;
		drag_planner_waypoint(&move);
		vec3d after;
		get_local_entity_vec3d(route[1], VEC3D_TYPE_POSITION, &after);
		// the pointer's motion, read back through the click's own conversion
		vec3d from, to;
		get_planner_map_world_position(100, 100, &from);
		// 114 and 93 are the starting point plus the same motion.
		get_planner_map_world_position(114, 93, &to);
		EXPECT_NEAR(after.x - before.x, to.x - from.x, 1.0f);
		EXPECT_NEAR(after.z - before.z, to.z - from.z, 1.0f);
		// the leg into it is longer: its time with it
		EXPECT_GT(get_local_entity_int_value(route[1], INT_TYPE_TIME), 0);
		input_event up = {};
		// Dropping ends the drag, and its event set must no longer be on top.
		drop_planner_waypoint(&up);
		EXPECT_STRNE(get_top_event_set_name(), "planner move waypoint events");
		// The waypoint goes back to its old place, since the next zoom level presses there again.
		set_local_entity_vec3d(route[1], VEC3D_TYPE_POSITION, &before);
	}
}

TEST_F(PlannerRouteTest, APressAtALegsMiddleInsertsAWaypointThereAndRetimesTheRoute)
{
	// 55000 lies halfway between the second and third waypoints, 5000 m from either and so clear
	// of both.
	press_at(55000.0f, 60000.0f);
	ASSERT_EQ(route_length(), 5);
	entity *inserted = get_local_entity_child_succ(route[1], LIST_TYPE_WAYPOINT);
	EXPECT_EQ(get_planner_selected_waypoint(), inserted);
	EXPECT_NE(inserted, route[2]);
	vec3d p;
	get_local_entity_vec3d(inserted, VEC3D_TYPE_POSITION, &p);
	// The new waypoint sits at the leg's exact middle, not at the pressed pixel, which could be
	// many metres off.
	EXPECT_FLOAT_EQ(p.x, 55000.0f);
	// An inserted waypoint brings its own speed and does not take the 50 m/s of its neighbours. At
	// that speed the 5000 m take 80848 ms.
	EXPECT_FLOAT_EQ(get_local_entity_float_value(inserted, FLOAT_TYPE_VELOCITY), 61.844383f);
	// 5000 m at the inserted waypoint's speed
	EXPECT_EQ(get_local_entity_int_value(inserted, INT_TYPE_TIME) - get_local_entity_int_value(route[1], INT_TYPE_TIME),
		(int)(5000.0f * 1000.0f / 61.844383f));
}

TEST_F(PlannerRouteTest, AFullRouteTakesNoMoreAndIsNotRecentred)
{
	// The length is read anew for each waypoint, so they spread north from z 72000 to 117000, away
	// from the leg that is pressed.
	while (route_length() < 20)
		add_waypoint(task, 70000.0f, 60000.0f + 3000.0f * (float)route_length());
	const float centre_x = planner_map.centre.x;
	press_at(55000.0f, 60000.0f);
	EXPECT_EQ(route_length(), 20);
	// Away from the route a press would normally recentre the map; with a full route the centre
	// must stay where it was.
	press_at(48000.0f, 75000.0f);
	EXPECT_FLOAT_EQ(planner_map.centre.x, centre_x);
}

TEST_F(PlannerRouteTest, APressAwayFromTheRouteRecentresAndARightClickDeletesTheNearest)
{
	press_at(48000.0f, 75000.0f);
	// The press is rounded to a pixel, so the centre may differ by up to one image pixel.
	EXPECT_NEAR(planner_map.centre.x, 48000.0f, planner_map.metres_per_pixel_x);
	EXPECT_NEAR(maximum_map_z - planner_map.centre.z, 75000.0f, planner_map.metres_per_pixel_z);
	// No waypoint is under the press, so the nearest is chosen: the second is 2000 m off in x, the
	// first 8000 m.
	EXPECT_EQ(get_planner_selected_waypoint(), route[1]);
	right_click();
	EXPECT_EQ(route_length(), 3);
	EXPECT_EQ(get_planner_selected_waypoint(), nullptr);
	// The neighbours of the deleted waypoint are now linked to each other.
	EXPECT_EQ(get_local_entity_child_succ(route[0], LIST_TYPE_WAYPOINT), route[2]);
	// the last one stays
	set_planner_selected_waypoint(route[3]);
	right_click();
	EXPECT_EQ(route_length(), 3);
}

TEST_F(PlannerRouteTest, AClientAsksOnceToDeleteAWaypoint)
{
	set_planner_selected_waypoint(route[2]);
	set_comms_model(COMMS_MODEL_CLIENT);
	// On a client the waypoint is only put on the deleted list and stays in the route.
	right_click();
	EXPECT_EQ(is_deleted_planner_waypoint(route[2]), 1);
	EXPECT_EQ(route_length(), 4) << "the server destroys it";
	set_planner_selected_waypoint(route[2]);
	// A second request for the same waypoint must not list it twice.
	right_click();
	set_comms_model(COMMS_MODEL_SERVER);
	// This plays the server's part. Had the waypoint been listed twice, one entry would be left
	// after it and the last check would find it.
	destroy_local_entity(route[2]);
	EXPECT_EQ(is_deleted_planner_waypoint(route[2]), 0);
}
