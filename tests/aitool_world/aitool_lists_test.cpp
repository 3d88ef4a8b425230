// The editor's sub-type lists by type and mode, the sub-type choice, and the entity
// panel: its rows by type, its values, and what its fields change.

#include <gtest/gtest.h>

#include <cstring>

#include "engine/3d/3d_object_names.h"
#include "source/entity/special/task/task_names.h"
#include "source/entity/special/waypoint/waypoint_names.h"
#include "tests/aitool_world/aitool_world.h"

namespace {

// Checks what the editor offers for its current type and mode, and what choosing or typing does to
// the editor and the world. The helpers ask for the lists and panel rows afresh on each call, so a
// test sets editor.type and editor.mode first and then reads. Some lists depend on more than those
// two: they stay empty until a keysite or a task is current. The panel tests follow a value in
// both directions, from the entity to the formatted text and from typed text back to the entity.
struct AitoolLists : AitoolWorldTest
{
	std::vector<aitool_list_item> items(void)
	{
		aitool_list_item buffer[64];
		// The returned count bounds the copy, so a type with nothing to offer gives an empty
		// vector rather than unset entries.
		const int n = get_editor_sub_type_items(buffer, 64);
		return std::vector<aitool_list_item>(buffer, buffer + n);
	}

	std::vector<std::string> texts(void)
	{
		std::vector<std::string> out;
		for (const aitool_list_item &i : items())
			out.push_back(i.text);
		return out;
	}

	std::vector<int> values(void)
	{
		std::vector<int> out;
		for (const aitool_list_item &i : items())
			out.push_back(i.value);
		return out;
	}

	std::vector<int> rows_shown(int section)
	{
		// Rows are gathered in ascending index order, so an expected list must name its rows in
		// that order to compare equal.
		std::vector<int> out;
		for (int r = 0; r < NUM_AITOOL_PANEL_ROWS; r++)
			if (get_editor_entity_panel_row_shown(section, r))
				out.push_back(r);
		return out;
	}
};

TEST_F(AitoolLists, TheSubTypeListsByType)
{
	const struct
	{
		int type, mode;
		std::vector<std::string> texts;
		std::vector<int> values;
	} rows[] = {
		{AITOOL_TYPE_SET_SIDE, AITOOL_MODE_INSERT, {"NEUTRAL", "BLUE_FORCE", "RED_FORCE"}, {0, 1, 2}},
		{AITOOL_TYPE_BRIDGE, AITOOL_MODE_INSERT,
			{"BOAT_BRIDGE", "CAUSEWAY_BRIDGE", "CONCRETE_ARCH_BRIDGE", "CONCRETE_WIDE_BRIDGE", "GIRDER_BRIDGE", "STONE_BRIDGE", "SUSPENSION_BRIDGE"},
			{0, 1, 2, 3, 4, 5, 6}},
		{AITOOL_TYPE_MOBILE, AITOOL_MODE_INSERT,
			{"KIEV_CLASS", "TARAWA", "OLIVER_HAZARD_PERRY_CLASS", "KRIVAK_II_CLASS", "TARAWA_LANDING_CRAFT", "LCAC", "AIST_CLASS"},
			{1350, 1353, 1352, 1351, 1329, 1328, 1327}},
		{AITOOL_TYPE_KEYSITE, AITOOL_MODE_SPLICE, {}, {}},
		{AITOOL_TYPE_TRAFFIC_ROUTE, AITOOL_MODE_INSERT, {}, {}},
		{AITOOL_TYPE_WAYPOINT, AITOOL_MODE_INSERT, {}, {}},
		{AITOOL_TYPE_PYLON, AITOOL_MODE_INSERT, {}, {}},
		{AITOOL_TYPE_CITY_BLOCK, AITOOL_MODE_INSERT, {}, {}},
	};
	// Traffic Route and Waypoint give nothing here because no keysite or task is current; with
	// them current the same types fill their lists in the next test. The Keysite row is empty on
	// account of its mode, Splice, and Insert brings the full list below.
	for (const auto &r : rows)
	{
		editor.type = r.type;
		editor.mode = r.mode;
		EXPECT_EQ(texts(), r.texts) << aitool_type_type_names[r.type];
		EXPECT_EQ(values(), r.values) << aitool_type_type_names[r.type];
	}
	// every object offered is a ship's, named as the object table names it
	editor.type = AITOOL_TYPE_OBJECT_3D;
	// The value is an index into the object name table, and placing an object takes that same
	// index as the sub type.
	for (const aitool_list_item &i : items())
		EXPECT_STREQ(object_3d_name_table[i.value].name, i.text);

	editor.type = AITOOL_TYPE_KEYSITE;
	editor.mode = AITOOL_MODE_INSERT;
	const std::vector<std::string> keysites = texts();
	ASSERT_EQ(keysites.size(), (std::size_t)NUM_ENTITY_SUB_TYPE_KEYSITES);
	EXPECT_EQ(keysites.front(), "AIRBASE");
	EXPECT_EQ(keysites.back(), "SPECIAL");
}

TEST_F(AitoolLists, ListsThatNeedACurrentEntityOpenOnlyWithIt)
{
	entity *port = place_keysite(1000.0f, 1000.0f, KEYSITE_PORT);
	set_local_entity_string(port, STRING_TYPE_KEYSITE_NAME, "Port one");
	// Placed second, the airbase is the current keysite, so the later choice of the port is a
	// visible change and not the state left by placing.
	entity *base = place_keysite(2000.0f, 1000.0f, KEYSITE_AIRBASE);
	set_local_entity_string(base, STRING_TYPE_KEYSITE_NAME, "Base two");

	// in mode Edit the keysite list names the keysites, and choosing one makes it current
	editor.type = AITOOL_TYPE_KEYSITE;
	editor.mode = AITOOL_MODE_EDIT;
	const std::vector<aitool_list_item> named = items();
	ASSERT_EQ(named.size(), 2u);
	// The order of the named keysites is not part of the rule, so the port is looked for by its
	// name.
	const aitool_list_item *port_item = std::strcmp(named[0].text, "Port one") == 0 ? &named[0] : &named[1];
	EXPECT_EQ(port_item->keysite, port);
	choose_editor_sub_type(port_item, port_item->text);
	EXPECT_EQ(editor.current_keysite, port);

	editor.type = AITOOL_TYPE_TRAFFIC_ROUTE;
	editor.mode = AITOOL_MODE_INSERT;
	EXPECT_EQ(texts(), (std::vector<std::string>{"FIXED_WING", "HELICOPTER", "GROUND", "SEA"}));
	// choosing a traffic route makes the current keysite's landing of that type
	const aitool_list_item sea = items()[3];
	choose_editor_sub_type(&sea, sea.text);
	EXPECT_EQ(editor.sub_type, LANDING_SEA);
	ASSERT_NE(editor.current_landing, nullptr);
	// The landing hangs from the port, so the keysite chosen from the list above is the one used
	// and not the airbase placed last.
	EXPECT_EQ(get_local_entity_parent(editor.current_landing, LIST_TYPE_LANDING_SITE), port);

	editor.type = AITOOL_TYPE_WAYPOINT;
	// The waypoint list opens only with a current task, and this lookup needs the landing the sea
	// choice just made current.
	editor.current_task = get_landing_route_task(editor.current_landing, TASK_LANDING);
	const std::vector<int> waypoint_values = values();
	ASSERT_EQ(waypoint_values.size(), 14u);
	EXPECT_EQ(waypoint_values[0], WAYPOINT_NAVIGATION);
	EXPECT_EQ(waypoint_values[1], WAYPOINT_LOOP);
	EXPECT_EQ(waypoint_values[2], WAYPOINT_LANDED);
	EXPECT_EQ(waypoint_values[3], WAYPOINT_TAKEN_OFF);
	EXPECT_EQ(texts()[0], "NAVIGATION");

	// Set Side's choice is the side of what is placed next
	editor.type = AITOOL_TYPE_SET_SIDE;
	// Index 2 is RED_FORCE. The item is copied because the vector it comes from dies at the end of
	// this statement, and choosing needs its address.
	const aitool_list_item red = items()[2];
	choose_editor_sub_type(&red, red.text);
	EXPECT_EQ(editor.current_side, SIDE_RED_FORCE);
}

TEST_F(AitoolLists, TheEntityPanelsRowsByType)
{
	const int O = AITOOL_PANEL_OBJECTIVE, N = AITOOL_PANEL_NAVIGATION;
	const struct
	{
		int type;
		const char *title;
		std::vector<int> objective, navigation;
	} rows[] = {
		{AITOOL_TYPE_PYLON, "Pylon", {AITOOL_PANEL_HEADING}, {}},
		{AITOOL_TYPE_OBJECT_3D, "Object", {AITOOL_PANEL_ALTITUDE, AITOOL_PANEL_HEADING}, {}},
		{AITOOL_TYPE_TERRAIN_OBJECT, "Object", {AITOOL_PANEL_ALTITUDE, AITOOL_PANEL_HEADING}, {}},
		{AITOOL_TYPE_KEYSITE, "Keysite", {AITOOL_PANEL_NAME, AITOOL_PANEL_ALTITUDE, AITOOL_PANEL_HEADING}, {}},
		{AITOOL_TYPE_TRAFFIC_ROUTE, "Traffic Route",
			{AITOOL_PANEL_FORMATION, AITOOL_PANEL_CRITERIA, AITOOL_PANEL_VELOCITY, AITOOL_PANEL_ALTITUDE, AITOOL_PANEL_HEADING},
			{AITOOL_PANEL_FORMATION, AITOOL_PANEL_CRITERIA, AITOOL_PANEL_VELOCITY, AITOOL_PANEL_ALTITUDE, AITOOL_PANEL_COUNT}},
		{AITOOL_TYPE_WAYPOINT, "Waypoint",
			{AITOOL_PANEL_FORMATION, AITOOL_PANEL_CRITERIA, AITOOL_PANEL_VELOCITY, AITOOL_PANEL_ALTITUDE, AITOOL_PANEL_HEADING}, {}},
	};
	for (const auto &r : rows)
	{
		editor.type = r.type;
		show_editor_entity_panel();
		EXPECT_EQ(get_editor_entity_panel_shown(), 1) << r.title;
		EXPECT_STREQ(get_editor_entity_panel_heading(), r.title);
		EXPECT_EQ(rows_shown(O), r.objective) << r.title;
		EXPECT_EQ(rows_shown(N), r.navigation) << r.title;
		// The Navigation section shows only when it has a row, which in this table is the Traffic
		// Route alone.
		EXPECT_EQ(get_editor_entity_panel_section_shown(N), !r.navigation.empty()) << r.title;
		// nothing selected: no sub type shown
		EXPECT_STREQ(get_editor_entity_panel_sub_type(), "") << r.title;
	}
	editor.type = AITOOL_TYPE_SET_GRID;
	update_editor_entity_panel();
	EXPECT_EQ(get_editor_entity_panel_shown(), 0);
}

TEST_F(AitoolLists, ThePanelShowsThePickedWaypointAndItsFieldsChangeIt)
{
	place_keysite(5000.0f, 6000.0f);
	choose_editor_landing(LANDING_GROUND);
	editor.current_task = get_landing_route_task(editor.current_landing, TASK_LANDING);
	entity *w = place(AITOOL_TYPE_WAYPOINT, WAYPOINT_LOOP, 5100.0f, 6100.0f);
	ASSERT_NE(w, nullptr);
	set_local_entity_float_value(w, FLOAT_TYPE_HEADING, 0.5f * 3.14159265f);
	editor.mode = AITOOL_MODE_EDIT;
	vec3d at = entity_position(w);
	edit_editor_entity(&at);
	// The edit pushed the event set that follows a drag, and no button release comes here to take
	// it off.
	pop_event_sets_to_empty_set();
	EXPECT_EQ(editor.current_waypoint, w);
	EXPECT_STREQ(get_editor_entity_panel_sub_type(), "WAYPOINT_LOOP");
	EXPECT_STREQ(get_editor_entity_panel_value(AITOOL_PANEL_OBJECTIVE, AITOOL_PANEL_VELOCITY), "10.00 m/s");
	EXPECT_STREQ(get_editor_entity_panel_value(AITOOL_PANEL_OBJECTIVE, AITOOL_PANEL_HEADING), "90.00 deg");

	EXPECT_EQ(set_editor_entity_panel_value(AITOOL_PANEL_OBJECTIVE, AITOOL_PANEL_VELOCITY, "25"), 1);
	EXPECT_FLOAT_EQ(get_local_entity_float_value(w, FLOAT_TYPE_VELOCITY), 25.0f);
	// Zero, a negative number and a word are each refused with 0, and the 25 set before stays.
	for (const char *refused : {"0", "-4", "fast"})
	{
		EXPECT_EQ(set_editor_entity_panel_value(AITOOL_PANEL_OBJECTIVE, AITOOL_PANEL_VELOCITY, refused), 0) << refused;
		EXPECT_FLOAT_EQ(get_local_entity_float_value(w, FLOAT_TYPE_VELOCITY), 25.0f) << refused;
	}
	EXPECT_EQ(set_editor_entity_panel_value(AITOOL_PANEL_OBJECTIVE, AITOOL_PANEL_ALTITUDE, "120"), 1);
	EXPECT_FLOAT_EQ(entity_position(w).y, 120.0f);
	EXPECT_EQ(set_editor_entity_panel_value(AITOOL_PANEL_OBJECTIVE, AITOOL_PANEL_HEADING, "180"), 1);
	EXPECT_NEAR(get_local_entity_float_value(w, FLOAT_TYPE_HEADING), 3.1415927f, 1e-5f);
	// only a keysite takes a name
	EXPECT_EQ(set_editor_entity_panel_value(AITOOL_PANEL_OBJECTIVE, AITOOL_PANEL_NAME, "Somewhere"), 0);

	// Confirms the panel is open first, so that its being shut after the formation choice is the
	// choice's own doing.
	EXPECT_EQ(get_editor_entity_panel_shown(), 1);
	choose_editor_formation(AITOOL_PANEL_OBJECTIVE, 3);
	EXPECT_EQ(get_local_entity_int_value(w, INT_TYPE_WAYPOINT_FORMATION), 3);
	EXPECT_EQ(get_editor_entity_panel_shown(), 0);
	// filling the panel again does not open it; a placement does
	update_editor_entity_panel();
	EXPECT_EQ(get_editor_entity_panel_shown(), 0);
	// The choice is an index into waypoint_criteria_names; in the Objective section it reaches the
	// selected waypoint, and in the Navigation section it goes to editor.navigation_criteria.
	choose_editor_criteria(AITOOL_PANEL_OBJECTIVE, 3);
	EXPECT_EQ(get_local_entity_int_value(w, INT_TYPE_WAYPOINT_CRITERIA), CRITERIA_MIN_RADIUS);
	EXPECT_STREQ(waypoint_criteria_names[3], "CRITERIA_MIN_RADIUS");
	choose_editor_criteria(AITOOL_PANEL_NAVIGATION, 0);
	EXPECT_EQ(editor.navigation_criteria, CRITERIA_NONE);

	// with nothing selected the heading changes no entity
	clear_editor_selection();
	// The value is still accepted and kept as the editor's own heading, 45, while the waypoint
	// stays at pi from the 180 typed earlier.
	EXPECT_EQ(set_editor_entity_panel_value(AITOOL_PANEL_OBJECTIVE, AITOOL_PANEL_HEADING, "45"), 1);
	EXPECT_NEAR(get_local_entity_float_value(w, FLOAT_TYPE_HEADING), 3.1415927f, 1e-5f);
	EXPECT_FLOAT_EQ(editor.heading, 45.0f);
}

TEST_F(AitoolLists, AKeysitesNameIsSetThroughThePanel)
{
	entity *keysite = place_keysite(5000.0f, 6000.0f, KEYSITE_FARP);
	editor.type = AITOOL_TYPE_KEYSITE;
	// Nothing is selected by hand: placing the keysite is enough for the panel to show it and for
	// the name to reach it.
	update_editor_entity_panel();
	EXPECT_STREQ(get_editor_entity_panel_sub_type(), "KEYSITE_FARP");
	EXPECT_EQ(set_editor_entity_panel_value(AITOOL_PANEL_OBJECTIVE, AITOOL_PANEL_NAME, "Hill camp"), 1);
	EXPECT_STREQ(get_local_entity_string(keysite, STRING_TYPE_KEYSITE_NAME), "Hill camp");
	EXPECT_STREQ(get_editor_entity_panel_value(AITOOL_PANEL_OBJECTIVE, AITOOL_PANEL_NAME), "Hill camp");
}

}  // namespace
