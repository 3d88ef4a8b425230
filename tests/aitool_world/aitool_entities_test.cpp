// The editor's entity tools: picks that cycle through what stands at one spot, what
// each placement makes and refuses, the landing of a keysite, dragging (a segment takes
// its bridge along) and destroying without leaving the editor naming dead entities.

#include <gtest/gtest.h>

#include "engine/3d/3d_object_names.h"
#include "engine/input/mouse.h"
#include "source/ai/keysite_route_file.h"
#include "source/entity/fixed/fixed.h"
#include "source/entity/mobile/vehicle/vehicle.h"
#include "source/entity/special/task/task_names.h"
#include "source/entity/special/waypoint/waypoint_names.h"
#include "tests/aitool_world/aitool_world.h"

namespace {

// Runs the editor's entity tools against a live world, then reads back both the entities and the
// shared editor state. Each test places what it needs, sets the type, mode or selection the tool
// depends on, calls the tool, and checks positions, parents and the references the editor holds.
// Order matters because placing a keysite makes it the current one, and landings, routes and
// waypoints then hang from whatever is current. Picks and destroys read editor.type to decide
// which family a click can hit, so tests set it again before them.
struct AitoolEntities : AitoolWorldTest
{
	// A keysite at (5000, 6000) with a helicopter landing, its landing route task current.
	entity *keysite_with_route(void)
	{
		// The keysite has to come first, because choosing a landing works on the current keysite
		// and the task is then looked up on the landing that choice made current.
		entity *keysite = place_keysite(5000.0f, 6000.0f);
		choose_editor_landing(LANDING_HELICOPTER);
		editor.current_task = get_landing_route_task(editor.current_landing, TASK_LANDING);
		return keysite;
	}

	int count_of_type(int type)
	{
		int n = 0;
		for (entity *en = get_local_entity_list(); en; en = get_local_entity_succ(en))
			n += get_local_entity_type(en) == type;
		return n;
	}
};

TEST_F(AitoolEntities, RepeatedPicksAtOneSpotCycleThroughWhatStandsThere)
{
	keysite_with_route();
	ASSERT_NE(editor.current_task, nullptr);
	// Both waypoints share the same coordinates, so distance cannot tell them apart and only the
	// pick memory can make the second call return the other one.
	entity *a = place(AITOOL_TYPE_WAYPOINT, WAYPOINT_NAVIGATION, 5200.0f, 6100.0f);
	entity *b = place(AITOOL_TYPE_WAYPOINT, WAYPOINT_NAVIGATION, 5200.0f, 6100.0f);
	ASSERT_NE(a, nullptr);
	ASSERT_NE(b, nullptr);
	editor.type = AITOOL_TYPE_WAYPOINT;
	vec3d spot = entity_position(a);
	entity *first = find_editor_entity(&spot);
	entity *second = find_editor_entity(&spot);
	entity *third = find_editor_entity(&spot);
	EXPECT_TRUE((first == a && second == b) || (first == b && second == a));
	EXPECT_EQ(third, first);

	// a click 51 m from the only keysite still finds it, and the memory starts again
	editor.type = AITOOL_TYPE_KEYSITE;
	vec3d far = {5051.0f, 0.0f, 6000.0f};
	EXPECT_EQ(find_editor_entity(&far), editor.current_keysite);
	EXPECT_EQ(editor.pick_memory_distance, 0);
	EXPECT_EQ(editor.pick_memory, nullptr);

	// types without a family pick nothing
	editor.type = AITOOL_TYPE_CITY_BLOCK;
	EXPECT_EQ(find_editor_entity(&spot), nullptr);
}

TEST_F(AitoolEntities, EachPlacementMakesItsEntityAndRefusesWhatItCannotPlace)
{
	struct row
	{
		const char *what;
		int type;
		int sub_type;
		bool with_keysite;
		int made;   // entity type, or -1 for nothing
	} rows[] = {
		{"keysite", AITOOL_TYPE_KEYSITE, KEYSITE_FARP, false, ENTITY_TYPE_KEYSITE},
		{"keysite without a sub type", AITOOL_TYPE_KEYSITE, -1, false, -1},
		{"keysite past the last sub type", AITOOL_TYPE_KEYSITE, NUM_ENTITY_SUB_TYPE_KEYSITES, false, -1},
		{"3D object", AITOOL_TYPE_OBJECT_3D, OBJECT_3D_TARAWA, true, ENTITY_TYPE_SITE},
		{"3D object without a keysite", AITOOL_TYPE_OBJECT_3D, OBJECT_3D_TARAWA, false, -1},
		{"3D object without a sub type", AITOOL_TYPE_OBJECT_3D, -1, true, -1},
		{"terrain object", AITOOL_TYPE_TERRAIN_OBJECT, OBJECT_3D_LCAC, false, ENTITY_TYPE_SCENIC},
		{"terrain object without a sub type", AITOOL_TYPE_TERRAIN_OBJECT, -1, false, -1},
		{"mobile without a keysite", AITOOL_TYPE_MOBILE, OBJECT_3D_KIEV_CLASS, false, -1},
		{"mobile without a sub type", AITOOL_TYPE_MOBILE, -1, true, -1},
		{"mobile of an object no ship is drawn with", AITOOL_TYPE_MOBILE, 1, true, -1},
		{"waypoint without a route", AITOOL_TYPE_WAYPOINT, WAYPOINT_NAVIGATION, false, -1},
		{"bridge without a sub type", AITOOL_TYPE_BRIDGE, -1, false, -1},
		{"city block", AITOOL_TYPE_CITY_BLOCK, 0, false, -1},
		{"pylon", AITOOL_TYPE_PYLON, 0, false, -1},
	};
	for (const row &r : rows)
	{
		// Starts each row from a fresh state, otherwise the current keysite made for one row would
		// let the next succeed: the row of the 3D object without a keysite comes straight after
		// one that placed a keysite. The mode is set after the reset so that the reset cannot undo
		// it.
		initialise_editor_state();
		editor.mode = AITOOL_MODE_INSERT;
		if (r.with_keysite)
		{
			ASSERT_NE(place_keysite(1000.0f, 1000.0f), nullptr) << r.what;
		}
		entity *made = place(r.type, r.sub_type, 1200.0f, 1300.0f);
		if (r.made < 0)
		{
			EXPECT_EQ(made, nullptr) << r.what;
			continue;
		}
		ASSERT_NE(made, nullptr) << r.what;
		EXPECT_EQ(get_local_entity_type(made), r.made) << r.what;
		const vec3d p = entity_position(made);
		EXPECT_FLOAT_EQ(p.x, 1200.0f) << r.what;
		EXPECT_FLOAT_EQ(p.z, 1300.0f) << r.what;
	}
}

TEST_F(AitoolEntities, ObjectsHangFromTheKeysitesGroupWithTheKeysitesSideAndTheHeadingInRadians)
{
	editor.current_side = SIDE_RED_FORCE;
	entity *keysite = place_keysite(2000.0f, 2000.0f, KEYSITE_PORT);
	ASSERT_NE(keysite, nullptr);
	EXPECT_EQ(get_local_entity_int_value(keysite, INT_TYPE_SIDE), SIDE_RED_FORCE);
	EXPECT_EQ(editor.current_keysite, keysite);
	// The editor holds the heading in degrees and the entity in radians, so 90 must arrive as half
	// of pi, 1.5707963; the tolerance covers float rounding.
	editor.heading = 90.0f;
	entity *site = place(AITOOL_TYPE_OBJECT_3D, OBJECT_3D_OLIVER_HAZARD_PERRY_CLASS, 2100.0f, 2050.0f);
	ASSERT_NE(site, nullptr);
	// The site is not a direct child of the keysite: its member parent is a group, and the group's
	// parent is the keysite.
	EXPECT_EQ(get_local_entity_parent(get_local_entity_parent(site, LIST_TYPE_MEMBER), LIST_TYPE_GROUP), keysite);
	EXPECT_EQ(get_local_entity_int_value(site, INT_TYPE_SIDE), SIDE_RED_FORCE);
	EXPECT_EQ(get_local_entity_int_value(site, INT_TYPE_OBJECT_3D_SHAPE), OBJECT_3D_OLIVER_HAZARD_PERRY_CLASS);
	EXPECT_EQ(get_local_entity_int_value(site, INT_TYPE_ENTITY_SUB_TYPE), FIXED_MILITARY_BUILDING);
	EXPECT_NEAR(get_local_entity_float_value(site, FLOAT_TYPE_HEADING), 1.5707963f, 1e-5f);
	EXPECT_EQ(editor.last_placed, site);

	// a keysite of the neutral side has no force to belong to
	editor.current_side = SIDE_NEUTRAL;
	EXPECT_EQ(place_keysite(3000.0f, 3000.0f), nullptr);
}

TEST_F(AitoolEntities, AMobileStoresTheShipItsObjectStandsFor)
{
	// The pointer difference is the entry's index in the table, so an entry drawn with this object
	// must sit at the named vehicle's index. The case of no such entry is left to the loop below,
	// which requires exactly one match for each object.
	for (const vehicle_data &v : vehicle_database)
		if (v.default_3d_shape == OBJECT_3D_KRIVAK_II_CLASS)
		{
			EXPECT_EQ(&v - vehicle_database, VEHICLE_KRIVAK_II_CLASS);
		}
	for (int object : {OBJECT_3D_KIEV_CLASS, OBJECT_3D_TARAWA, OBJECT_3D_OLIVER_HAZARD_PERRY_CLASS, OBJECT_3D_KRIVAK_II_CLASS,
			 OBJECT_3D_TARAWA_LANDING_CRAFT, OBJECT_3D_LCAC, OBJECT_3D_AIST_CLASS})
	{
		int found = 0;
		for (const vehicle_data &v : vehicle_database)
			found += v.default_3d_shape == object && v.force == 3;
		EXPECT_EQ(found, 1) << object;
	}
}

TEST_F(AitoolEntities, ASeaLandingIsMadeOnceWithFiveSites)
{
	entity *keysite = place_keysite(4000.0f, 4000.0f, KEYSITE_ANCHORAGE);
	ASSERT_NE(keysite, nullptr);
	ASSERT_EQ(get_keysite_landing_entity(keysite, LANDING_SEA), nullptr);
	choose_editor_landing(LANDING_SEA);
	entity *landing = get_keysite_landing_entity(keysite, LANDING_SEA);
	ASSERT_NE(landing, nullptr);
	EXPECT_EQ(editor.current_landing, landing);
	EXPECT_EQ(get_local_entity_int_value(landing, INT_TYPE_TOTAL_LANDING_SITES), 5);
	EXPECT_EQ(get_local_entity_parent(landing, LIST_TYPE_LANDING_SITE), keysite);
	EXPECT_FLOAT_EQ(entity_position(landing).x, 4000.0f);
	// The second choice has to find the existing landing: the child count stays at 1 and the
	// current landing is the same pointer.
	choose_editor_landing(LANDING_SEA);
	int landings = 0;
	for (entity *l = get_local_entity_first_child(keysite, LIST_TYPE_LANDING_SITE); l; l = get_local_entity_child_succ(l, LIST_TYPE_LANDING_SITE))
		landings++;
	EXPECT_EQ(landings, 1);
	EXPECT_EQ(editor.current_landing, landing);
}

TEST_F(AitoolEntities, ATrafficRouteReadsItsRouteFileOntoTheCurrentLandingOnce)
{
	const std::vector<route_file_route> routes = {{TASK_LANDING, {{WAYPOINT_LANDED, 0, {0, 0, 10}, 0, 5.0f, 10.0f},
											 {WAYPOINT_NAVIGATION, 0, {0, 0, 200}, 0, 20.0f, 10.0f}}},
		{TASK_TAKEOFF, {{WAYPOINT_TAKEN_OFF, 0, {0, 0, 300}, 0, 20.0f, 10.0f}}}};
	write("route/HELICOP.RT", write_route_file_text(routes));
	place_keysite(5000.0f, 6000.0f);
	editor.type = AITOOL_TYPE_TRAFFIC_ROUTE;
	choose_editor_landing(LANDING_HELICOPTER);
	entity *landing = editor.current_landing;
	ASSERT_NE(landing, nullptr);
	// Placing the same route twice must read the file once: the landing route ends with 2
	// waypoints, where a second read would give 4. The type turns to Waypoint each time, ready for
	// adding to the route that is now current.
	for (int k = 0; k < 2; k++)
	{
		place(AITOOL_TYPE_TRAFFIC_ROUTE, LANDING_HELICOPTER, 0.0f, 0.0f);
		EXPECT_EQ(editor.type, AITOOL_TYPE_WAYPOINT);
		EXPECT_EQ(editor.current_task, get_landing_route_task(landing, TASK_LANDING));
	}
	int waypoints = 0;
	for (entity *w = get_landing_route_first_waypoint(landing, TASK_LANDING); w; w = get_local_entity_child_succ(w, LIST_TYPE_WAYPOINT))
		waypoints++;
	EXPECT_EQ(waypoints, 2);

	// a waypoint placed now joins that route with the panel's values
	editor.objective_velocity = 33.0f;
	entity *w = place(AITOOL_TYPE_WAYPOINT, WAYPOINT_NAVIGATION, 5100.0f, 6100.0f);
	ASSERT_NE(w, nullptr);
	EXPECT_EQ(get_local_entity_parent(w, LIST_TYPE_WAYPOINT), editor.current_task);
	EXPECT_FLOAT_EQ(get_local_entity_float_value(w, FLOAT_TYPE_VELOCITY), 33.0f);
	EXPECT_EQ(editor.current_waypoint, w);
}

TEST_F(AitoolEntities, DraggingASegmentMovesItsWholeBridge)
{
	editor.world_units_per_pixel_x = editor.world_units_per_pixel_z = 4.0f;
	editor.mode = AITOOL_MODE_INSERT;
	// The first placement only records one end, so bridge_waiting is 1 and no result is read; the
	// second, 40 units further along x, builds the bridge and returns it.
	place(AITOOL_TYPE_BRIDGE, STONE_BRIDGE, 3000.0f, 3000.0f);
	EXPECT_EQ(editor.bridge_waiting, 1);
	entity *bridge = place(AITOOL_TYPE_BRIDGE, STONE_BRIDGE, 3040.0f, 3000.0f);
	ASSERT_NE(bridge, nullptr);
	ASSERT_EQ(get_local_entity_type(bridge), ENTITY_TYPE_BRIDGE);
	std::vector<entity *> segments;
	std::vector<vec3d> before;
	for (entity *s = get_local_entity_first_child(bridge, LIST_TYPE_SEGMENT); s; s = get_local_entity_child_succ(s, LIST_TYPE_SEGMENT))
	{
		segments.push_back(s);
		before.push_back(entity_position(s));
	}
	ASSERT_GE(segments.size(), 2u);

	clear_editor_selection();
	add_editor_selection(segments[1]);
	float wx, wz;
	// The expected shift is asked from the editor's own conversion, so this test checks that each
	// segment, selected or not, gets the whole shift, and leaves scale and sign to the conversion.
	get_editor_world_motion(10.0f, -5.0f, &wx, &wz);
	drag_editor_selection(10.0f, -5.0f);
	for (std::size_t i = 0; i < segments.size(); i++)
	{
		const vec3d p = entity_position(segments[i]);
		EXPECT_FLOAT_EQ(p.x, before[i].x + wx) << i;
		EXPECT_FLOAT_EQ(p.z, before[i].z + wz) << i;
	}
}

TEST_F(AitoolEntities, AnEditPickHoldsTheDragSetUntilTheReleaseOfItsPress)
{
	// the editor's screen takes the mouse
	const int pointer_was_on = get_mouse_pointer_on();
	set_mouse_pointer_on();
	entity *keysite = place_keysite(3000.0f, 3000.0f);
	editor.mode = AITOOL_MODE_EDIT;
	vec3d at = entity_position(keysite);
	edit_editor_entity(&at);
	EXPECT_EQ(editor.current_keysite, keysite);
	ASSERT_STREQ(get_top_event_set_name(), "aitool edit entity events");
	// The edit pushed an event set to follow the drag. Queuing the left button's release and
	// processing it must take that set off again, or it would stay on top after the drag is over.
	queue_mouse_button_event(MOUSE_LEFT_BUTTON, KEY_STATE_UP);
	process_events();
	// The name can be null when no set is left, and building a std::string from null is undefined,
	// so an empty string stands in.
	EXPECT_NE(get_top_event_set_name() ? std::string(get_top_event_set_name()) : std::string(), "aitool edit entity events");
	if (!pointer_was_on)
		set_mouse_pointer_off();
}

TEST_F(AitoolEntities, ADragStopsAtTheMapsEdge)
{
	editor.world_units_per_pixel_x = editor.world_units_per_pixel_z = 1000.0f;
	entity *keysite = place_keysite(100.0f, 100.0f);
	clear_editor_selection();
	add_editor_selection(keysite);
	// At 1000 units a pixel, 50 pixels carry the keysite far beyond the edge from its start at
	// 100. A negative x motion lowers x and a positive y motion lowers z, so both coordinates end
	// on the map's minimum.
	drag_editor_selection(-50.0f, 50.0f);
	const vec3d p = entity_position(keysite);
	EXPECT_FLOAT_EQ(p.x, minimum_map_x);
	EXPECT_FLOAT_EQ(p.z, minimum_map_z);
}

TEST_F(AitoolEntities, DestroyingAKeysiteLeavesNothingNamingItsFamily)
{
	entity *keysite = keysite_with_route();
	entity *other = place(AITOOL_TYPE_TERRAIN_OBJECT, OBJECT_3D_LCAC, 9000.0f, 9000.0f);
	ASSERT_NE(other, nullptr);
	entity *site = place(AITOOL_TYPE_OBJECT_3D, OBJECT_3D_TARAWA, 5100.0f, 6000.0f);
	entity *waypoint = place(AITOOL_TYPE_WAYPOINT, WAYPOINT_NAVIGATION, 5300.0f, 6300.0f);
	ASSERT_NE(site, nullptr);
	ASSERT_NE(waypoint, nullptr);
	// Multi select keeps both entities in the list, the doomed keysite ahead of the live object,
	// so the destroy must close the gap.
	editor.multi_select = 1;
	add_editor_selection(keysite);
	add_editor_selection(other);
	// These references are filled by hand, one with a child of the keysite and one with the
	// keysite itself, so that the destroy has to clear both kinds.
	editor.pick_memory = site;
	editor.step_entity = keysite;
	ASSERT_NE(editor.current_landing, nullptr);

	editor.type = AITOOL_TYPE_KEYSITE;
	vec3d at = entity_position(keysite);
	destroy_editor_entity(&at);

	EXPECT_EQ(count_of_type(ENTITY_TYPE_KEYSITE), 0);
	EXPECT_EQ(count_of_type(ENTITY_TYPE_SITE), 0);
	EXPECT_EQ(count_of_type(ENTITY_TYPE_WAYPOINT), 0);
	for (entity *reference : {editor.current_keysite, editor.current_landing, editor.current_task, editor.current_waypoint, editor.last_placed,
			 editor.pick_memory, editor.step_entity})
		EXPECT_EQ(reference, nullptr);
	// the live entity stays selected, alone
	EXPECT_EQ(editor.selection[0], other);
	// The survivor was added after the keysite, so it has moved down to entry 0, and the entries
	// behind it are null rather than stale.
	EXPECT_EQ(editor.selection_last, 0);
	for (int i = 1; i < AITOOL_SELECTION_SIZE; i++)
		EXPECT_EQ(editor.selection[i], nullptr);

	// a click where nothing stands destroys nothing
	const int scenic = count_of_type(ENTITY_TYPE_SCENIC);
	// The point is where the dead keysite stood. With the type at Keysite and no keysite left, the
	// pick finds nothing and the scenic count holds.
	editor.type = AITOOL_TYPE_KEYSITE;
	destroy_editor_entity(&at);
	EXPECT_EQ(count_of_type(ENTITY_TYPE_SCENIC), scenic);
}

TEST_F(AitoolEntities, DestroyingASegmentTakesItsWholeBridge)
{
	editor.mode = AITOOL_MODE_INSERT;
	place(AITOOL_TYPE_BRIDGE, GIRDER_BRIDGE, 3000.0f, 3000.0f);
	entity *bridge = place(AITOOL_TYPE_BRIDGE, GIRDER_BRIDGE, 3000.0f, 3200.0f);
	ASSERT_NE(bridge, nullptr);
	entity *segment = get_local_entity_first_child(bridge, LIST_TYPE_SEGMENT);
	ASSERT_NE(segment, nullptr);
	editor.type = AITOOL_TYPE_BRIDGE;
	// The click aims at a segment with the type set to Bridge; the destroy reaches the bridge
	// through that segment, and the bridge and its other segments go together.
	vec3d at = entity_position(segment);
	destroy_editor_entity(&at);
	EXPECT_EQ(count_of_type(ENTITY_TYPE_BRIDGE), 0);
	EXPECT_EQ(count_of_type(ENTITY_TYPE_SEGMENT), 0);
	EXPECT_EQ(editor.last_placed, nullptr);
}

TEST_F(AitoolEntities, TheSelectionKeepsOneEntryWithoutMultiSelectAndStopsAtItsLastEntryWithIt)
{
	std::vector<entity *> keysites;
	for (int i = 0; i < 103; i++)
		keysites.push_back(create_local_entity(ENTITY_TYPE_KEYSITE, -1, ENTITY_ATTR_PARENT, LIST_TYPE_KEYSITE_FORCE,
			get_local_force_entity(SIDE_BLUE_FORCE), ENTITY_ATTR_INT_VALUE, INT_TYPE_SIDE, SIDE_BLUE_FORCE, ENTITY_ATTR_END));
	add_editor_selection(keysites[0]);
	add_editor_selection(keysites[1]);
	EXPECT_EQ(editor.selection_last, 0);
	EXPECT_EQ(get_editor_selected_entity(), keysites[1]);
	editor.multi_select = 1;
	for (entity *k : keysites)
		add_editor_selection(k);
	// Keysite 1 already holds entry 0 and keysite 0 takes entry 1; keysite 1 is then skipped as a
	// duplicate, and from 2 on each lands at the entry of its own number. Keysite 99 is thus the
	// last but one, at entry 99, and 100, 101 and 102 take the final entry 100 in turn. Adding
	// keysite 5 again changes nothing, so 102 is still the selected one.
	add_editor_selection(keysites[5]);
	EXPECT_EQ(editor.selection_last, AITOOL_SELECTION_SIZE - 1);
	EXPECT_EQ(get_editor_selected_entity(), keysites[102]);
	EXPECT_EQ(editor.selection[AITOOL_SELECTION_SIZE - 2], keysites[99]);
	clear_editor_selection();
	EXPECT_EQ(get_editor_selected_entity(), nullptr);
}

}  // namespace
