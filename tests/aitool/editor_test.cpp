// The campaign editor's own rules: campaign names, zoom and cost, the click tool each
// mode and type give, stepping through a network, the drag box's grid, the focus keys,
// the grid's line count, the picture's scale, and sectors drawn and painted where the
// game has them.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/input/events.h"
#include "source/ai/route_network.h"
#include "source/entity/entity_types.h"
#include "source/entity/special/sector/sector.h"
#include "source/entity/system/entity.h"
#include "source/options.h"
#include "source/aitool/aitool.h"
#include "tests/support/test_support.h"

namespace {

// Runs the editor's rules without an installation or a campaign: map, events, editor state and
// picture scale are set by hand. The map is 8 by 8 sectors of 2048, or 16384 units a side. Editor,
// road network and options are global, so a test that needs a certain value sets it, and TearDown
// clears the ones that would reach other tests.
struct editor_state_fixture : ::testing::Test
{
	void SetUp() override
	{
		set_map_dimensions(8, 8, 2048);
		initialise_events();
		initialise_event_sets();
		initialise_editor_state();
		// After set_map_dimensions, because the scale is the map's size divided by the picture's:
		// 16384 over 512 gives 32 units to a pixel.
		set_editor_world_scale(512, 512);
	}

	void TearDown() override
	{
		// nodes and positions run side by side, one position to a node, so they are filled and
		// cleared together.
		road_network.nodes.clear();
		road_network.positions.clear();
		// Zero means no pitch is set, and the grid then takes its pitch from the view.
		command_line.command_line_aitool_grid_pitch = 0.0f;
		deinitialise_event_sets();
	}
};

TEST_F(editor_state_fixture, campaign_names_are_letters_digits_underscores_and_dashes_within_the_field)
{
	// The name becomes part of a file name, as "Fresh" does in campaign\Fresh.cmp, so separators,
	// drive colons and dots are refused. The two long names show that 40 characters fit and 60 do
	// not.
	const struct
	{
		const char *name;
		int valid;
	} cases[] = {
		{"Valley_Front-2", 1},
		{"a\\b", 0},
		{"a/b", 0},
		{"..", 0},
		{"", 0},
		{"two words", 0},
		{"c:drive", 0},
		{"1234567890123456789012345678901234567890", 1},                              // 40
		{"123456789012345678901234567890123456789012345678901234567890", 0},          // 60
	};
	for (const auto &c : cases)
		EXPECT_EQ(check_editor_campaign_name(c.name), c.valid) << "\"" << c.name << "\"";
	EXPECT_EQ(check_editor_campaign_name(nullptr), 0);
}

// In the table the text is the zoom less 3 from 4 upwards: 4 shows "1", 5 shows "2" and 64 shows
// "61". Zoom 1 shows "0.5". One step therefore goes between 1 and 4, and a step at either end
// changes nothing.
TEST_F(editor_state_fixture, the_2d_zoom_skips_2_and_3_and_stays_within_1_and_64)
{
	const struct
	{
		int from, direction, to;
		const char *text;
	} cases[] = {
		{1, 1, 4, "1"},
		{4, -1, 1, "0.5"},
		{4, 1, 5, "2"},
		{5, -1, 4, "1"},
		{64, 1, 64, "61"},
		{1, -1, 1, "0.5"},
		{3, -1, 2, "1"},
	};
	for (const auto &c : cases)
	{
		// Each case sets its own starting zoom, so the rows do not depend on one another.
		editor.zoom = c.from;
		zoom_editor_map(c.direction);
		EXPECT_EQ(editor.zoom, c.to) << c.from << " by " << c.direction;
		EXPECT_STREQ(get_editor_zoom_text(), c.text) << c.from << " by " << c.direction;
	}
	// No step from 1 or 4 lands on 2, but it can be set directly, and its text must still read
	// "1".
	editor.zoom = 2;
	EXPECT_STREQ(get_editor_zoom_text(), "1");
}

TEST_F(editor_state_fixture, the_3d_zoom_doubles_and_halves_within_8_and_32768_and_leaving_it_brings_the_zoom_to_8)
{
	// A 2D zoom below the 3D minimum. Entering keeps the 4, and the first step in the table takes
	// it to 8.
	editor.zoom = 4;
	set_editor_3d_map(1);
	EXPECT_EQ(editor.zoom, 4) << "the 3D map shows the view as it was";
	const struct
	{
		int from, direction, to;
	} cases[] = {{4, 1, 8}, {8, 1, 16}, {16, -1, 8}, {8, -1, 8}, {32768, 1, 32768}, {16384, 1, 32768}, {512, -1, 256}};
	for (const auto &c : cases)
	{
		editor.zoom = c.from;
		zoom_editor_map(c.direction);
		EXPECT_EQ(editor.zoom, c.to) << c.from << " by " << c.direction;
	}
	// Far above the 2D limit of 64, so leaving the 3D map has to bring it back into range.
	editor.zoom = 512;
	set_editor_3d_map(0);
	EXPECT_EQ(editor.zoom, 8);
	EXPECT_EQ(editor.map_3d, 0);
}

TEST_F(editor_state_fixture, the_cost_stays_within_0_and_100)
{
	// At each bound one step outwards must change nothing and one step inwards must move by one.
	editor.cost = 0;
	change_editor_cost(-1);
	EXPECT_EQ(editor.cost, 0);
	change_editor_cost(1);
	EXPECT_EQ(editor.cost, 1);
	editor.cost = 100;
	change_editor_cost(1);
	EXPECT_EQ(editor.cost, 100);
	change_editor_cost(-1);
	EXPECT_EQ(editor.cost, 99);
}

TEST_F(editor_state_fixture, each_mode_and_type_give_their_click_tool)
{
	// A mark for the table and not a real function: it is compared with, never called. Its rows
	// ask only that some other tool is set.
	const aitool_click_tool any = reinterpret_cast<aitool_click_tool>(1);
	// The types of one family differ: splicing belongs to the node type for roads but to the link
	// type for rivers, and null means that a click does nothing in that mode.
	const struct
	{
		int mode, type;
		aitool_click_tool tool;
	} cases[] = {
		{AITOOL_MODE_INSERT, AITOOL_TYPE_DRAG_BOX, start_editor_drag_box},
		{AITOOL_MODE_EDIT, AITOOL_TYPE_DRAG_BOX, start_editor_drag_box},
		{AITOOL_MODE_DESTROY, AITOOL_TYPE_DRAG_BOX, start_editor_drag_box},
		{AITOOL_MODE_SPLICE, AITOOL_TYPE_DRAG_BOX, nullptr},
		{AITOOL_MODE_INSERT, AITOOL_TYPE_KEYSITE, place_editor_entity},
		{AITOOL_MODE_SPLICE, AITOOL_TYPE_KEYSITE, place_editor_entity},
		{AITOOL_MODE_BREAK, AITOOL_TYPE_WAYPOINT, place_editor_entity},
		{AITOOL_MODE_EDIT, AITOOL_TYPE_KEYSITE, edit_editor_entity},
		{AITOOL_MODE_DESTROY, AITOOL_TYPE_WAYPOINT, destroy_editor_entity},
		{AITOOL_MODE_INSERT, AITOOL_TYPE_PYLON, place_editor_entity},
		{AITOOL_MODE_SPLICE, AITOOL_TYPE_PYLON, nullptr},
		{AITOOL_MODE_INSERT, AITOOL_TYPE_CITY_BLOCK, any},
		{AITOOL_MODE_SPLICE, AITOOL_TYPE_CITY_BLOCK, nullptr},
		{AITOOL_MODE_SPLICE, AITOOL_TYPE_ROAD_NODE, splice_editor_route_link},
		{AITOOL_MODE_SPLICE, AITOOL_TYPE_ROAD_LINK, nullptr},
		{AITOOL_MODE_SPLICE, AITOOL_TYPE_RIVER_LINK, splice_editor_route_link},
		{AITOOL_MODE_BREAK, AITOOL_TYPE_ROAD_LINK, nullptr},
		{AITOOL_MODE_BREAK, AITOOL_TYPE_AIR_LINK, break_editor_route_link},
		{AITOOL_MODE_INSERT, AITOOL_TYPE_SEA_NODE, insert_editor_route_node},
		{AITOOL_MODE_INSERT, AITOOL_TYPE_RIVER_LINK, insert_editor_route_link},
		{AITOOL_MODE_EDIT, AITOOL_TYPE_ROAD_NODE, edit_editor_route_node},
		{AITOOL_MODE_EDIT, AITOOL_TYPE_ROAD_LINK, edit_editor_link_point},
		{AITOOL_MODE_DESTROY, AITOOL_TYPE_AIR_LINK, destroy_editor_route_node},
		{AITOOL_MODE_DESTROY, AITOOL_TYPE_SEA_NODE, destroy_editor_route_node},
		{AITOOL_MODE_SPLICE, AITOOL_TYPE_SELECT_ROUTE, select_editor_river_link},
		{AITOOL_MODE_INSERT, AITOOL_TYPE_SET_POINT_SNAP, snap_editor_link_point},
		{AITOOL_MODE_EDIT, AITOOL_TYPE_NONE, nullptr},
		{AITOOL_MODE_INSERT, AITOOL_TYPE_SET_SIDE, nullptr},
	};
	for (const auto &c : cases)
	{
		// The type has to be in place before set_editor_mode, which picks the tool from mode and
		// type together.
		editor.type = c.type;
		editor.click_tool = place_editor_entity;   // whatever came before
		set_editor_mode(c.mode);
		const std::string what = std::string(aitool_mode_type_names[c.mode]) + " " + aitool_type_type_names[c.type];
		EXPECT_EQ(editor.type, c.type) << what;
		// Setting a mode keeps the type but drops the sub-type to -1.
		EXPECT_EQ(editor.sub_type, -1) << what;
		if (c.tool == any)
		{
			ASSERT_NE(editor.click_tool, nullptr) << what;
			// Shows that the tool set beforehand was replaced and not merely left there.
			EXPECT_NE(editor.click_tool, place_editor_entity) << what;
			// This fixture starts no entity system, so the call must get by without one.
			vec3d p = {100.0f, 0.0f, 100.0f};
			editor.click_tool(&p);   // does nothing
		}
		else
			EXPECT_EQ(editor.click_tool, c.tool) << what;
	}
}

TEST_F(editor_state_fixture, route_types_show_their_network_and_n_and_l_swap_node_and_link)
{
	// Each row names its changed flag by a pointer to member, so that one loop can check four
	// different flags.
	const struct
	{
		int type, network;
		int aitool_changed_flags::*flag;
	} cases[] = {
		{AITOOL_TYPE_AIR_NODE, AITOOL_NETWORK_AIR, &aitool_changed_flags::air},
		{AITOOL_TYPE_RIVER_LINK, AITOOL_NETWORK_RIVER, &aitool_changed_flags::river},
		{AITOOL_TYPE_ROAD_NODE, AITOOL_NETWORK_ROAD, &aitool_changed_flags::road},
		{AITOOL_TYPE_SEA_LINK, AITOOL_NETWORK_SEA, &aitool_changed_flags::sea},
	};
	for (const auto &c : cases)
	{
		// All flags are cleared first, so a flag found at 1 was raised by this selection.
		editor.changed = {};
		select_editor_type(c.type);
		EXPECT_EQ(editor.display.network, c.network) << aitool_type_type_names[c.type];
		EXPECT_EQ(editor.changed.*c.flag, 1) << aitool_type_type_names[c.type];
	}
	select_editor_type(AITOOL_TYPE_ROAD_NODE);
	// 1 asks for the link type and 0 for the node type, within the network already chosen.
	set_editor_node_or_link_type(1);
	EXPECT_EQ(editor.type, AITOOL_TYPE_ROAD_LINK);
	set_editor_node_or_link_type(0);
	EXPECT_EQ(editor.type, AITOOL_TYPE_ROAD_NODE);
	select_editor_type(AITOOL_TYPE_NO_ROUTES);
	EXPECT_EQ(editor.display.network, AITOOL_NETWORK_NONE);
	set_editor_node_or_link_type(1);
	EXPECT_EQ(editor.type, AITOOL_TYPE_NO_ROUTES) << "N and L leave other types alone";

	select_editor_type(AITOOL_TYPE_TRAFFIC_ROUTE);
	EXPECT_STREQ(get_editor_entity_panel_title(), "Traffic route 30");
	EXPECT_EQ(editor.changed.population, 1);
	// Selecting this type switches the grid over each time, so the test compares with the state
	// before and not with a fixed value.
	const int grid = editor.display.grid;
	select_editor_type(AITOOL_TYPE_SET_GRID);
	EXPECT_EQ(editor.display.grid, !grid);
}

TEST_F(editor_state_fixture, space_steps_through_a_network_and_wraps_at_both_ends)
{
	// Three nodes with their three positions; stepping reads the focus from the position at the
	// node's index.
	road_network.nodes.resize(3);
	road_network.positions = {{1000.0f, 0.0f, 2000.0f}, {3000.0f, 0.0f, 4000.0f}, {5000.0f, 0.0f, 6000.0f}};
	select_editor_type(AITOOL_TYPE_ROAD_NODE);
	// The index starts at 0, so the first step goes to 1. After 2 it wraps to 0.
	const int expected_forward[] = {1, 2, 0, 1};
	for (int index : expected_forward)
	{
		step_editor(1);
		EXPECT_EQ(editor.network_index[AITOOL_NETWORK_ROAD], index);
		EXPECT_FLOAT_EQ(editor.focus_x, road_network.positions[index].x);
		EXPECT_FLOAT_EQ(maximum_map_z - editor.focus_z, road_network.positions[index].z);
	}
	// Goes on from 1, where the forward steps ended: back to 0, round to 2, then 1.
	const int expected_back[] = {0, 2, 1};
	for (int index : expected_back)
	{
		step_editor(-1);
		EXPECT_EQ(editor.network_index[AITOOL_NETWORK_ROAD], index);
	}
	// a typed number outside the network leaves the node; one inside goes there
	EXPECT_EQ(go_to_editor_item(7), 1);
	// Numbers here are indices from 0, so 2 is the third node, at x 5000. The 7 before it was
	// outside the network and left node 1.
	EXPECT_EQ(go_to_editor_item(2), 2);
	EXPECT_FLOAT_EQ(editor.focus_x, 5000.0f);

	// each network keeps its own index; an empty one does nothing
	select_editor_type(AITOOL_TYPE_SEA_NODE);
	// The focus from the road network, which a step in the empty sea network must not move.
	const float focus = editor.focus_x;
	step_editor(1);
	EXPECT_EQ(editor.network_index[AITOOL_NETWORK_SEA], 0);
	EXPECT_FLOAT_EQ(editor.focus_x, focus);
	EXPECT_EQ(editor.network_index[AITOOL_NETWORK_ROAD], 2);
}

TEST_F(editor_state_fixture, the_drag_box_snaps_both_corners_to_the_grid)
{
	// The values agree with rounding to the nearest line: 2600 / 250 is 10.4, so 10 lines or 2500,
	// while 1500 lies halfway and goes up to 2000. A pitch of 0 has no lines and gives the value
	// back, which also avoids dividing by zero.
	const struct
	{
		float v, pitch, snapped;
	} cases[] = {
		{1499.0f, 1000.0f, 1000.0f},
		{1500.0f, 1000.0f, 2000.0f},
		{0.0f, 1000.0f, 0.0f},
		{-400.0f, 1000.0f, 0.0f},
		{1234.0f, 0.0f, 1234.0f},   // no grid yet
		{2600.0f, 250.0f, 2500.0f},
	};
	for (const auto &c : cases)
		EXPECT_FLOAT_EQ(snap_to_editor_grid(c.v, c.pitch), c.snapped) << c.v << " on " << c.pitch;

	// A set for the drag box's own to lie on, so that the count is 1 again when the box ends.
	push_empty_event_set();
	editor.grid_pitch = 1000.0f;
	// x and z round in different directions, 1499 down to 1000 and 2600 up to 3000.
	vec3d click = {1499.0f, 30.0f, 2600.0f};
	start_editor_drag_box(&click);
	EXPECT_STREQ(get_top_event_set_name(), "aitool drag box events");
	EXPECT_EQ(editor.display.drag_box, 1);
	EXPECT_FLOAT_EQ(editor.drag_box_corner_a.x, 1000.0f);
	EXPECT_FLOAT_EQ(editor.drag_box_corner_a.z, 3000.0f);
	// 639 pixels right cross the map's width at scale 1 (zoom 2: magnification -1)
	editor.zoom = 2;
	move_editor_drag_box(639, 0);
	// 17384 is not on the grid: the moving corner follows the mouse freely and is snapped only
	// when the drag ends.
	EXPECT_NEAR(editor.drag_box_corner_b.x, 1000.0f + 8 * 2048.0f, 0.5f);
	// 320 of 639 pixels take x back by about 8205, to 9179, which snaps to 9000.
	move_editor_drag_box(-320, 100);
	end_editor_drag_box();
	EXPECT_EQ(std::fmod(editor.drag_box_corner_b.x, 1000.0f), 0.0f);
	EXPECT_EQ(std::fmod(editor.drag_box_corner_b.z, 1000.0f), 0.0f);
	EXPECT_LT(editor.drag_box_corner_b.z, 3000.0f) << "down the screen is down the map";
	EXPECT_EQ(get_number_of_event_sets(), 1) << "the drag box's set is gone";
}

TEST_F(editor_state_fixture, the_arrow_keys_move_the_focus_by_the_grid_pitch_once_the_grid_was_shown)
{
	editor.focus_x = 5000.0f;
	editor.focus_z = 5000.0f;
	// With a pitch of 0 a key press has no distance to move by.
	move_editor_focus(1, 0);
	EXPECT_FLOAT_EQ(editor.focus_x, 5000.0f) << "no pitch before the grid was drawn";
	editor.grid_pitch = 1000.0f;
	move_editor_focus(1, 0);
	move_editor_focus(0, 1);
	EXPECT_FLOAT_EQ(editor.focus_x, 6000.0f);
	EXPECT_FLOAT_EQ(editor.focus_z, 4000.0f) << "up is towards larger world z";
	// Twenty steps of 1000 from 6000 would reach 26000, beyond the map's 16384, so the focus has
	// to stop at the edge.
	for (int i = 0; i < 20; i++)
		move_editor_focus(1, 0);
	EXPECT_FLOAT_EQ(editor.focus_x, maximum_map_x) << "kept on the map";
}

TEST_F(editor_state_fixture, a_tiny_grid_pitch_draws_a_bounded_number_of_lines)
{
	// The smallest zoom shows the most land and so needs the most grid lines. The view must be set
	// up first, because the line count is taken from it.
	editor.zoom = 1;
	set_up_editor_view();
	command_line.command_line_aitool_grid_pitch = 1000.0f;
	EXPECT_FLOAT_EQ(get_editor_grid_pitch(), 1000.0f) << "a pitch that fits is kept";
	// Two units would put thousands of lines across this view. The pitch is made larger until the
	// count is within the limit, and the option given is not used as it stands.
	command_line.command_line_aitool_grid_pitch = 2.0f;
	const float pitch = get_editor_grid_pitch();
	EXPECT_GT(pitch, 2.0f);
	EXPECT_LE(count_editor_grid_lines(pitch), (int)AITOOL_MAXIMUM_GRID_LINES);
	// Zero is the unset option, for which the pitch comes from the width of the view.
	command_line.command_line_aitool_grid_pitch = 0.0f;
	float x1, z1, x2, z2;
	get_editor_view_world_rectangle(&x1, &z1, &x2, &z2);
	EXPECT_NEAR(get_editor_grid_pitch(), (x2 - x1) / 5.0f, 1.0f) << "unset, a fifth of the view";
}

TEST_F(editor_state_fixture, the_picture_scale_follows_each_zone)
{
	// 32 * 4096 is 131072 units: over 1024 pixels that is 128 a pixel in x, and over 512 pixels
	// 256 in z. The unequal sides would show x and z exchanged.
	set_map_dimensions(32, 32, 4096);
	set_editor_world_scale(1024, 512);
	const float first_x = editor.world_units_per_pixel_x, first_z = editor.world_units_per_pixel_z;
	EXPECT_NEAR(first_x, 128.0f, 0.01f);
	EXPECT_NEAR(first_z, 256.0f, 0.01f);
	// a smaller zone with a picture of its own
	set_map_dimensions(8, 8, 2048);
	set_editor_world_scale(256, 256);
	// 8 * 2048 over 256 pixels; nothing of the first zone's 128 may remain.
	EXPECT_NEAR(editor.world_units_per_pixel_x, 64.0f, 0.01f);
	// a click at the view's far corner lies at the map's far corner
	editor.zoom = 1;
	// With the focus in the middle, the smallest zoom puts the map's edges at the view's edges.
	editor.focus_x = middle_map_x;
	editor.focus_z = middle_map_z;
	float x, z;
	get_editor_map_world_position(1.0f, 1.0f, &x, &z);
	// Near 1, 1 the world x is about 0 and z about the maximum, so the second coordinate runs down
	// the map. The tolerance is two picture pixels of 64 units each.
	EXPECT_NEAR(x, 0.0f, 64.0f * 2.0f);
	EXPECT_NEAR(z, maximum_map_z, 64.0f * 2.0f);
}

// ---- sectors, with the entity system's sector grid ----

struct editor_sector_fixture : editor_state_fixture
{
	// The base comes first, because the sector entities are made for the map dimensions that it
	// sets.
	void SetUp() override
	{
		editor_state_fixture::SetUp();
		initialise_entity_system(2000);
		create_local_only_entities(0);
	}

	// Undone in the opposite order: the entities, the system that holds them, then the base's
	// state.
	void TearDown() override
	{
		destroy_all_local_entities();
		deinitialise_entity_system();
		editor_state_fixture::TearDown();
	}

	// Takes sector indices, not world places; they must lie on the map, 0 to 7 each way here.
	int side_of(int x, int z)
	{
		return get_local_entity_int_value(get_local_raw_sector_entity(x, z), INT_TYPE_SIDE);
	}
};

TEST_F(editor_sector_fixture, each_drawn_sector_square_lies_in_the_sector_the_game_finds_there)
{
	ASSERT_NE(get_local_raw_sector_entity(0, 0), nullptr);
	for (int x = 0; x < num_map_x_sectors; x++)
		for (int z = 0; z < num_map_z_sectors; z++)
		{
			float x1, z1, x2, z2;
			// All four corners must fall in the same cell, so the square has to stop short of the
			// next one. Sector 1 runs from 2048 to 4096, and a corner at 4096 would already be
			// found in sector 2.
			get_editor_sector_square(x, z, &x1, &z1, &x2, &z2);
			for (const vec3d corner : {vec3d{x1, 0.0f, z1}, vec3d{x2, 0.0f, z2}, vec3d{x1, 0.0f, z2}, vec3d{x2, 0.0f, z1}})
				EXPECT_EQ(get_local_sector_entity(&corner), get_local_raw_sector_entity(x, z)) << x << ", " << z;
		}
}

TEST_F(editor_sector_fixture, painting_cycles_the_side_of_the_sector_under_the_point_and_ignores_points_off_the_map)
{
	// Gives every sector the current side, which is 1 here, as a known start for the painting.
	fill_editor_sectors();
	EXPECT_EQ(editor.changed.sectors, 1);
	EXPECT_EQ(side_of(3, 5), 1);
	// a point near the top right of sector (3, 5) paints that sector, not its neighbour
	const float s = (float)world_sector_side;
	// Nine tenths into the cell, x / s is 3.9 and z / s is 5.9. Cutting gives sector (3, 5), while
	// rounding would give (4, 6), which is checked as well.
	paint_editor_sector(3 * s + s * 0.9f, 5 * s + s * 0.9f, 0);
	EXPECT_EQ(side_of(3, 5), 2);
	EXPECT_EQ(side_of(4, 6), 1);
	// moving over the sector painted last leaves it; a press paints again
	paint_editor_sector(3 * s + 10.0f, 5 * s + 10.0f, 1);
	EXPECT_EQ(side_of(3, 5), 2);
	paint_editor_sector(3 * s + 10.0f, 5 * s + 10.0f, 0);
	// The cycle is 1, 2, 0, so the second press on this sector gives 0.
	EXPECT_EQ(side_of(3, 5), 0);
	// -10 / 2048 cut to a whole number is 0, which would be sector (0, 0), so the point has to be
	// refused before it is turned into an index.
	paint_editor_sector(-10.0f, 100.0f, 0);
	paint_editor_sector(100.0f, maximum_map_z + 500.0f, 0);
	EXPECT_EQ(side_of(0, 0), 1) << "off the map nothing is painted";

	// The sides now differ from sector to sector, and the fill must overwrite them all.
	editor.current_side = 2;
	fill_editor_sectors();
	for (int x = 0; x < num_map_x_sectors; x++)
		for (int z = 0; z < num_map_z_sectors; z++)
			ASSERT_EQ(side_of(x, z), 2);
}

}  // namespace
