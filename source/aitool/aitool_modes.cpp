// The campaign editor's modes and types: what a left click does, the key sets, sector
// filling and painting, the drag box, stepping through nodes, pylons and bridges, and the
// focus keys.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/input/events.h"
#include "engine/input/mouse.h"
#include "engine/platform/scan_codes.h"
#include "engine/ui/ui_manager.h"
#include "engine/ui/ui_object.h"
#include "source/ai/route_network.h"
#include "source/entity/special/sector/sector.h"
#include "source/entity/system/entity.h"
#include "source/aitool/aitool.h"

namespace
{
// Written when a placing type is chosen and read through get_editor_entity_panel_title. A type
// that has no title of its own leaves the last one standing. The bounded prints cut a longer title
// to 31 characters and the terminator.
char entity_panel_title[32] = "";
// The sector most recently painted, kept so that a drag within one sector does not step its side
// again at every mouse move. It is cleared when painting starts and ends.
entity *last_painted_sector;

// Stands in click_tool for City Block in insert mode, so the pointer is non-null but a click
// changes nothing.
void nothing_tool(vec3d *)
{
}

void show_type(void)
{
	if (ui_object *button = get_editor_type_button())
		set_ui_object_text(button, aitool_type_type_names[editor.type]);
}

// Setting the title also marks the population as changed, so choosing a placing type counts as a
// change before any click places something.
void set_panel_title(const char *title)
{
	std::snprintf(entity_panel_title, sizeof entity_panel_title, "%s", title);
	editor.changed.population = 1;
}

int shown_network_of_type(int type)
{
	// The route types run in node and link pairs from AITOOL_TYPE_AIR_NODE, so halving the offset
	// gives the network: offset 3 is the second pair's link, 3 / 2 = 1, river. The order of the
	// type values must match these cases. A type without a network gives -1 and so
	// AITOOL_NETWORK_NONE.
	switch (get_editor_type_network(type) ? (type - AITOOL_TYPE_AIR_NODE) / 2 : -1)
	{
	case 0:
		return AITOOL_NETWORK_AIR;
	case 1:
		return AITOOL_NETWORK_RIVER;
	case 2:
		return AITOOL_NETWORK_ROAD;
	case 3:
		return AITOOL_NETWORK_SEA;
	default:
		return AITOOL_NETWORK_NONE;
	}
}

// AITOOL_NETWORK_NONE matches no case and marks nothing.
void mark_network_changed(int shown)
{
	switch (shown)
	{
	case AITOOL_NETWORK_AIR:
		editor.changed.air = 1;
		break;
	case AITOOL_NETWORK_RIVER:
		editor.changed.river = 1;
		break;
	case AITOOL_NETWORK_ROAD:
		editor.changed.road = 1;
		break;
	case AITOOL_NETWORK_SEA:
		editor.changed.sea = 1;
		break;
	}
}

aitool_click_tool route_tool(int type)
{
	const int link = is_editor_link_type(type);
	switch (editor.mode)
	{
	case AITOOL_MODE_SPLICE:
		// Road links get no tool for splicing or breaking, while road nodes and the links of the
		// other networks do.
		return link && type == AITOOL_TYPE_ROAD_LINK ? nullptr : splice_editor_route_link;
	case AITOOL_MODE_BREAK:
		return link && type == AITOOL_TYPE_ROAD_LINK ? nullptr : break_editor_route_link;
	case AITOOL_MODE_INSERT:
		return link ? insert_editor_route_link : insert_editor_route_node;
	case AITOOL_MODE_EDIT:
		return link ? edit_editor_link_point : edit_editor_route_node;
	case AITOOL_MODE_DESTROY:
		// Destroying works on nodes even when the link type is chosen.
		return destroy_editor_route_node;
	default:
		return nullptr;
	}
}

// The types whose click tool set_editor_click_tool swaps between placing, editing and destroying
// as the mode changes. A new placeable type has to be added here as well as in select_editor_type.
int is_entity_type(int type)
{
	switch (type)
	{
	case AITOOL_TYPE_PYLON:
	case AITOOL_TYPE_BRIDGE:
	case AITOOL_TYPE_OBJECT_3D:
	case AITOOL_TYPE_KEYSITE:
	case AITOOL_TYPE_MOBILE:
	case AITOOL_TYPE_TERRAIN_OBJECT:
	case AITOOL_TYPE_TRAFFIC_ROUTE:
	case AITOOL_TYPE_WAYPOINT:
		return 1;
	default:
		return 0;
	}
}

// A choice by key, as the lists make it.
void choose_type(int type)
{
	// The order matters. Some types, such as the display toggles, leave click_tool alone in
	// select_editor_type, so without this reset the previous type's tool would stay armed. The
	// mode's tool comes last because it overrides the type's default: Bridge in edit mode first
	// gets place_editor_entity, then edit_editor_entity.
	editor.click_tool = nullptr;
	select_editor_type(type);
	set_editor_click_tool();
}

// ---- key handlers ----

void escape_key(input_event *)
{
	request_editor_exit();
}

void fly_key(input_event *)
{
	fly_editor_world();
}

void left_key(input_event *) { move_editor_focus(-1, 0); }
void right_key(input_event *) { move_editor_focus(1, 0); }
void up_key(input_event *) { move_editor_focus(0, 1); }
void down_key(input_event *) { move_editor_focus(0, -1); }
void zoom_out_key(input_event *) { zoom_editor_map(-1); }
void zoom_in_key(input_event *) { zoom_editor_map(1); }

// Bound to both press and release, so the selection is dropped at either end and multi_select
// holds only while the key is down.
void shift_key(input_event *event)
{
	clear_editor_selection();
	editor.multi_select = event->state == KEY_STATE_DOWN;
}

void mode_key(input_event *event)
{
	switch (event->key)
	{
	case KEY_S:
		set_editor_mode(AITOOL_MODE_SPLICE);
		break;
	case KEY_B:
		set_editor_mode(AITOOL_MODE_BREAK);
		break;
	case KEY_I:
		set_editor_mode(AITOOL_MODE_INSERT);
		break;
	case KEY_E:
		set_editor_mode(AITOOL_MODE_EDIT);
		break;
	case KEY_D:
		set_editor_mode(AITOOL_MODE_DESTROY);
		break;
	}
}

void node_key(input_event *) { set_editor_node_or_link_type(0); }
void link_key(input_event *) { set_editor_node_or_link_type(1); }
void clear_picks_key(input_event *) { reset_editor_route_picks(); }
void select_route_key(input_event *) { choose_type(AITOOL_TYPE_SELECT_ROUTE); }
void river_type_key(input_event *) { choose_type(AITOOL_TYPE_RIVER_TYPE); }
void step_forward_key(input_event *) { step_editor(1); }
void step_back_key(input_event *) { step_editor(-1); }

void bridge_key(int direction)
{
	// Set directly and not through choose_type, so the click tool and the route picks stay as they
	// are. It has to come before step_editor, which reads the type to decide what to step through.
	editor.type = AITOOL_TYPE_BRIDGE;
	show_type();
	step_editor(direction);
}

void next_bridge_key(input_event *) { bridge_key(1); }
void previous_bridge_key(input_event *) { bridge_key(-1); }

// The world position under the mouse, off the map when the pointer is.
void mouse_world_position(float *x, float *z)
{
	ui_object *area = get_editor_map_area();
	// The map conversion takes coordinates relative to the map area, so its origin is subtracted.
	// Without an area the origin counts as 0, 0.
	const float ax = area ? get_ui_object_x(area) : 0.0f, ay = area ? get_ui_object_y(area) : 0.0f;
	get_editor_map_world_position((float)get_mouse_x() - ax, (float)get_mouse_y() - ay, x, z);
}

void paint_key(input_event *event)
{
	// The button is bound for both states; painting on the release too would step the side twice
	// for one click. Mouse moves pass this test whatever their state.
	if (event->type == INPUT_EVENT_MOUSE_BUTTON && event->state != KEY_STATE_DOWN)
		return;
	float x, z;
	mouse_world_position(&x, &z);
	paint_editor_sector(x, z, event->type == INPUT_EVENT_MOUSE_MOVE);
	request_editor_overlay_redraw(1);
}

void end_painting_key(input_event *)
{
	end_editor_sector_painting();
}

void drag_box_move_key(input_event *event)
{
	move_editor_drag_box(event->dx, event->dy);
}

void drag_box_end_key(input_event *)
{
	end_editor_drag_box();
}

// F12, the arrows, comma and full stop: the same in the editor's set and the painting set.
void set_view_keys(void)
{
	set_event(KEY_F12, MODIFIER_NONE, KEY_STATE_UP, fly_key);
	set_event(KEY_LEFT_ARROW, MODIFIER_NONE, KEY_STATE_DOWN, left_key);
	set_event(KEY_RIGHT_ARROW, MODIFIER_NONE, KEY_STATE_DOWN, right_key);
	set_event(KEY_UP_ARROW, MODIFIER_NONE, KEY_STATE_DOWN, up_key);
	set_event(KEY_DOWN_ARROW, MODIFIER_NONE, KEY_STATE_DOWN, down_key);
	set_event(KEY_COMMA, MODIFIER_NONE, KEY_STATE_DOWN, zoom_out_key);
	set_event(KEY_FULL_STOP, MODIFIER_NONE, KEY_STATE_DOWN, zoom_in_key);
}

// This function's address also serves as the mark that painting is under way: starting and ending
// compare it with the top of the event set stack.
void set_sector_events(void)
{
	set_event(MOUSE_MOVE, MODIFIER_MOUSE_LEFT_BUTTON, KEY_STATE_EITHER, paint_key);
	set_event(MOUSE_LEFT_BUTTON, MODIFIER_NONE, KEY_STATE_EITHER, paint_key);
	set_event(MOUSE_LEFT_BUTTON, MODIFIER_MOUSE_LEFT_BUTTON, KEY_STATE_EITHER, paint_key);
	set_event(MOUSE_RIGHT_BUTTON, MODIFIER_NONE, KEY_STATE_UP, end_painting_key);
	// leaving asks first here too when something changed
	set_event(KEY_ESCAPE, MODIFIER_NONE, KEY_STATE_UP, escape_key);
	set_view_keys();
}

void drag_box_events(void)
{
	// The hover readout is off during a drag; select_editor_type turns it on again.
	editor.display.hover_readout = 0;
	set_event(MOUSE_MOVE, MODIFIER_MOUSE_LEFT_BUTTON, KEY_STATE_EITHER, drag_box_move_key);
	set_event(MOUSE_LEFT_BUTTON, MODIFIER_NONE, KEY_STATE_EITHER, drag_box_end_key);
	set_event(MOUSE_LEFT_BUTTON, MODIFIER_MOUSE_LEFT_BUTTON, KEY_STATE_EITHER, drag_box_end_key);
}

void move_focus_to(const vec3d *position)
{
	// A copy is bounded, so the node's or entity's own position is not altered by looking at it.
	vec3d p = *position;
	bound_position_to_map_area(&p);
	editor.focus_x = p.x;
	// The focus counts z from the map's top edge downwards: with maximum_map_z at 1000, a position
	// at z 300 gives 700. move_editor_focus relies on the same direction.
	editor.focus_z = maximum_map_z - p.z;
	request_editor_redraw(1);
}

void show_number(int number)
{
	char text[16];
	std::snprintf(text, sizeof text, "%d", number);
	set_editor_bridge_text(text);
}

// Built afresh at each call, in the order of the local entity list, so a number shown for a pylon
// or bridge can shift when entities are added or removed.
std::vector<entity *> entities_of_type(int entity_type)
{
	std::vector<entity *> found;
	for (entity *en = get_local_entity_list(); en; en = get_local_entity_succ(en))
		if (get_local_entity_type(en) == entity_type)
			found.push_back(en);
	return found;
}

// Only pylons and bridges are stepped through as entities; -1 tells the callers that there is
// nothing to step.
int stepped_entity_type(void)
{
	if (editor.type == AITOOL_TYPE_PYLON)
		return ENTITY_TYPE_PYLON;
	if (editor.type == AITOOL_TYPE_BRIDGE)
		return ENTITY_TYPE_BRIDGE;
	return -1;
}

void focus_on_entity(entity *en)
{
	if (get_local_entity_type(en) == ENTITY_TYPE_BRIDGE)
	{
		// A bridge is located by its first segment. One without segments leaves the focus where it
		// is.
		if (entity *segment = get_local_entity_first_child(en, LIST_TYPE_SEGMENT))
			move_focus_to(get_local_entity_vec3d_ptr(segment, VEC3D_TYPE_POSITION));
		return;
	}
	if (vec3d *position = get_local_entity_vec3d_ptr(en, VEC3D_TYPE_POSITION))
		move_focus_to(position);
}

void step_network(int direction)
{
	route_network *network = get_editor_type_network(editor.type);
	// The shorter of the two arrays sets the count, so an index below it is valid in both.
	const int count = network ? (int)std::min(network->nodes.size(), network->positions.size()) : 0;
	if (count == 0)
		return;
	// A reference, so each network keeps its own current node while the editor switches between
	// types.
	int &index = editor.network_index[shown_network_of_type(editor.type)];
	// The remainder keeps the sign of its left side, so count is added before the second one: from
	// node 0 of 5, stepping back gives -1, then 4. An old index beyond a shrunken network is
	// wrapped into range as well.
	index = ((index + direction) % count + count) % count;
	move_focus_to(&network->positions[index]);
	show_number(index);
}
}

const char *get_editor_entity_panel_title(void)
{
	return entity_panel_title;
}

// ---- types and modes ----

void select_editor_type(int type)
{
	// The type also indexes the table of names in show_type, so a value out of range is dropped
	// before anything changes.
	if (type < 0 || type >= NUM_AITOOL_TYPE_TYPES)
		return;
	editor.type = type;
	editor.display.hover_readout = 1;
	switch (type)
	{
	case AITOOL_TYPE_SET_GRID:
		// Choosing a display toggle again flips it back. Fill Sectors, further down, likewise acts
		// at once and does not wait for a click.
		editor.display.grid = !editor.display.grid;
		break;
	case AITOOL_TYPE_SELECT_ROUTE:
		editor.click_tool = select_editor_river_link;
		break;
	case AITOOL_TYPE_DRAW_ENTITIES:
		editor.display.entities = !editor.display.entities;
		break;
	case AITOOL_TYPE_SET_POINT_SNAP:
		editor.click_tool = snap_editor_link_point;
		break;
	case AITOOL_TYPE_DRAW_SECTORS:
		editor.display.sectors = !editor.display.sectors;
		break;
	case AITOOL_TYPE_FILL_SECTORS:
		fill_editor_sectors();
		break;
	case AITOOL_TYPE_SET_SECTOR:
		start_editor_sector_painting();
		break;
	case AITOOL_TYPE_RIVER_TYPE:
		cycle_editor_river_type();
		break;
	case AITOOL_TYPE_NO_ROUTES:
		editor.display.network = AITOOL_NETWORK_NONE;
		break;
	case AITOOL_TYPE_PYLON:
		editor.display.pylons = !editor.display.pylons;
		break;
	case AITOOL_TYPE_BRIDGE:
		editor.click_tool = place_editor_entity;
		set_panel_title("Bridge");
		break;
	case AITOOL_TYPE_OBJECT_3D:
	case AITOOL_TYPE_MOBILE:
	case AITOOL_TYPE_TERRAIN_OBJECT:
		editor.click_tool = place_editor_entity;
		set_panel_title("Object");
		break;
	case AITOOL_TYPE_KEYSITE:
		editor.click_tool = place_editor_entity;
		set_panel_title("Keysite");
		break;
	case AITOOL_TYPE_TRAFFIC_ROUTE:
		editor.click_tool = place_editor_entity;
		std::snprintf(entity_panel_title, sizeof entity_panel_title, "Traffic route %d", type);
		editor.changed.population = 1;
		break;
	case AITOOL_TYPE_WAYPOINT:
		editor.click_tool = place_editor_entity;
		set_panel_title("Waypoint");
		break;
	default:
		if (is_editor_route_type(type))
		{
			// Only the chosen type's network is shown, and it is marked as changed by the choice
			// itself, before any edit.
			editor.display.network = shown_network_of_type(type);
			mark_network_changed(editor.display.network);
			editor.click_tool = route_tool(type);
		}
		else
			editor.click_tool = nullptr;   // None, Drag Box, Set Side, the separators, City Block
		break;
	}
	// Done for every valid type, so nodes or links picked under the previous type are not carried
	// into the next tool.
	reset_editor_route_picks();
	editor.sub_type = -1;
	show_type();
	update_editor_entity_panel();
	request_editor_redraw(1);
}

void set_editor_click_tool(void)
{
	// Modes and types without a case here keep the tool they already have. That is how route types
	// hold on to the one route_tool gave them.
	const int type = editor.type;
	switch (editor.mode)
	{
	case AITOOL_MODE_INSERT:
		if (type == AITOOL_TYPE_DRAG_BOX)
			editor.click_tool = start_editor_drag_box;
		else if (is_entity_type(type))
			editor.click_tool = place_editor_entity;
		else if (type == AITOOL_TYPE_CITY_BLOCK)
			editor.click_tool = nothing_tool;
		break;
	case AITOOL_MODE_EDIT:
		if (type == AITOOL_TYPE_DRAG_BOX)
			editor.click_tool = start_editor_drag_box;
		else if (is_entity_type(type))
			editor.click_tool = edit_editor_entity;
		break;
	case AITOOL_MODE_DESTROY:
		if (type == AITOOL_TYPE_DRAG_BOX)
			editor.click_tool = start_editor_drag_box;
		else if (is_entity_type(type))
			editor.click_tool = destroy_editor_entity;
		break;
	}
}

void set_editor_mode(int mode)
{
	if (mode < 0 || mode >= NUM_AITOOL_MODE_TYPES)
		return;
	editor.mode = mode;
	if (ui_object *button = get_editor_mode_button())
		set_ui_object_text(button, aitool_mode_type_names[mode]);
	// Choosing the current type again gives it the tool for the new mode, which is why the mode is
	// stored first.
	choose_type(editor.type);
}

void set_editor_node_or_link_type(int link)
{
	if (!is_editor_route_type(editor.type))
		return;
	// Goes back to the pair's node first, then adds 1 for the link, so asking for a link while on
	// a link stays on it and does not run into the next network.
	const int node_type = editor.type - (is_editor_link_type(editor.type) ? 1 : 0);
	choose_type(node_type + (link ? 1 : 0));
}

// ---- the key sets ----

void set_aitool_events(void)
{
	set_event(KEY_ESCAPE, MODIFIER_NONE, KEY_STATE_UP, escape_key);
	set_view_keys();
	set_event(KEY_MINUS, MODIFIER_NONE, KEY_STATE_DOWN, zoom_out_key);
	set_event(KEY_EQUALS, MODIFIER_NONE, KEY_STATE_DOWN, zoom_in_key);
	// Bound with and without shift, so clicks still reach the interface while shift is held and
	// the shift release is seen under its own modifier.
	for (int modifier : {MODIFIER_NONE, MODIFIER_LEFT_SHIFT})
	{
		set_event(MOUSE_LEFT_BUTTON, modifier, KEY_STATE_EITHER, handle_ui_left_mouse_button);
		set_event(MOUSE_RIGHT_BUTTON, modifier, KEY_STATE_EITHER, handle_ui_right_mouse_button);
		set_event(KEY_LEFT_SHIFT, modifier, KEY_STATE_EITHER, shift_key);
	}
	for (int key : {KEY_S, KEY_B, KEY_I, KEY_E, KEY_D})
		set_event(key, MODIFIER_NONE, KEY_STATE_EITHER, mode_key);
	set_event(KEY_N, MODIFIER_NONE, KEY_STATE_EITHER, node_key);
	set_event(KEY_L, MODIFIER_NONE, KEY_STATE_EITHER, link_key);
	set_event(KEY_C, MODIFIER_NONE, KEY_STATE_EITHER, clear_picks_key);
	set_event(KEY_R, MODIFIER_NONE, KEY_STATE_UP, select_route_key);
	set_event(KEY_T, MODIFIER_NONE, KEY_STATE_UP, river_type_key);
	set_event(KEY_SPACE, MODIFIER_NONE, KEY_STATE_UP, step_forward_key);
	set_event(KEY_SPACE, MODIFIER_LEFT_SHIFT, KEY_STATE_UP, step_back_key);
	set_event(KEY_TAB, MODIFIER_NONE, KEY_STATE_UP, next_bridge_key);
	set_event(KEY_TAB, MODIFIER_LEFT_SHIFT, KEY_STATE_UP, previous_bridge_key);
	// Keeps the shift bit in step with multi_select when the set is installed during a multiple
	// selection, so the shift bindings still match.
	if (editor.multi_select)
		modifier_mask |= 1 << MODIFIER_LEFT_SHIFT;
}

// ---- sectors ----

void get_editor_sector_square(int x_sector, int z_sector, float *x1, float *z1, float *x2, float *z2)
{
	// the sector (i, j) covers [i, i + 1) x [j, j + 1) sides, as the game and the planner
	// take it: the square is drawn about that area's centre
	const float side = (float)world_sector_side;
	// The square spans eight ninths of the side, leaving a gap between neighbours. With a side of
	// 900, half is 400, so sector 0, 0 is drawn from 50 to 850.
	const float half = side * 0.888888888888889f * 0.5f;
	const float cx = ((float)x_sector + 0.5f) * side, cz = ((float)z_sector + 0.5f) * side;
	*x1 = cx - half;
	*z1 = cz - half;
	*x2 = cx + half;
	*z2 = cz + half;
}

void fill_editor_sectors(void)
{
	for (int x = 0; x < num_map_x_sectors; x++)
		for (int z = 0; z < num_map_z_sectors; z++)
			if (entity *sector = get_local_raw_sector_entity(x, z))
			{
				set_local_entity_int_value(sector, INT_TYPE_SIDE, editor.current_side);
				// With every sector on one side no front line remains, so the flag is cleared
				// along with the change of side.
				set_local_entity_int_value(sector, INT_TYPE_FRONTLINE_FLAG, 0);
			}
	editor.changed.sectors = 1;
}

void paint_editor_sector(float x, float z, int moving)
{
	// Written as a negated range test so that a NaN coordinate is rejected too. The map's edges
	// themselves count as inside.
	if (!(x >= minimum_map_x && x <= maximum_map_x && z >= minimum_map_z && z <= maximum_map_z) || world_sector_side <= 0)
		return;
	const vec3d position = {x, 0.0f, z};
	entity *sector = get_local_sector_entity(&position);
	// Only a moving pointer skips the last painted sector; a fresh click on it steps the side
	// again.
	if (!sector || (moving && sector == last_painted_sector))
		return;
	last_painted_sector = sector;
	const int side = get_local_entity_int_value(sector, INT_TYPE_SIDE);
	// The side cycles 0, 1, 2 and back to 0.
	set_local_entity_int_value(sector, INT_TYPE_SIDE, (side + 1) % 3);
}

void start_editor_sector_painting(void)
{
	editor.display.sectors = 1;
	editor.changed.sectors = 1;
	// Painting is already active, and a second push would need a second pop to leave it.
	if (get_top_event_set_function() == set_sector_events)
		return;
	push_event_set(set_sector_events, "aitool set sector events");
	last_painted_sector = nullptr;
	float x, z;
	mouse_world_position(&x, &z);
	if (!(x >= minimum_map_x && x <= maximum_map_x && z >= minimum_map_z && z <= maximum_map_z) || world_sector_side <= 0)
		return;
	const vec3d position = {x, 0.0f, z};
	if (entity *sector = get_local_sector_entity(&position))
	{
		const int side = get_local_entity_int_value(sector, INT_TYPE_SIDE);
		// The sector under the mouse swaps between sides 1 and 2, as 3 - 1 = 2 and 3 - 2 = 1. Side
		// 0 is left alone.
		if (side == 1 || side == 2)
			set_local_entity_int_value(sector, INT_TYPE_SIDE, 3 - side);
	}
}

void end_editor_sector_painting(void)
{
	// Popped only when it is on top, so another set pushed above it is not disturbed.
	if (get_top_event_set_function() == set_sector_events)
		pop_event_set(set_sector_events);
	last_painted_sector = nullptr;
	editor.type = AITOOL_TYPE_NONE;
	editor.click_tool = nullptr;
	show_type();
	request_editor_redraw(1);
}

// ---- the drag box ----

float snap_to_editor_grid(float v, float pitch)
{
	// Without a positive pitch there is no grid, and the value passes through unchanged; this also
	// avoids a division by zero.
	if (!(pitch > 0.0f))
		return v;
	// Adding half a pitch before truncating rounds a positive value to the nearest line: at pitch
	// 100, 260 becomes 310 / 100, cut to 3, giving 300.
	return std::trunc((pitch * 0.5f + v) / pitch) * pitch;
}

void start_editor_drag_box(vec3d *position)
{
	const float pitch = editor.grid_pitch;
	vec3d corner = {snap_to_editor_grid(position->x, pitch), position->y, snap_to_editor_grid(position->z, pitch)};
	// Both corners start at the same snapped point, so the box begins empty. Dragging moves only
	// corner b.
	editor.drag_box_corner_a = corner;
	editor.drag_box_corner_b = corner;
	char text[64];
	std::snprintf(text, sizeof text, "%.0f, %.0f", corner.x, corner.z);
	set_editor_title_readouts(nullptr, text);
	editor.display.drag_box = 1;
	push_event_set(drag_box_events, "aitool drag box events");
}

void move_editor_drag_box(int dx, int dy)
{
	const float side = (float)world_sector_side;
	const float width = (float)num_map_x_sectors * side, depth = (float)num_map_z_sectors * side;
	const float s = get_editor_zoom_scale();
	// Mouse steps become world units: at a zoom scale of 1, a move of 639 across covers the map's
	// full width. Corner b is not snapped here, because rounding at each event would swallow moves
	// smaller than half a pitch; end_editor_drag_box snaps it once.
	editor.drag_box_corner_b.x += (float)dx * (width / 639.0f) * s;
	// Screen y grows downwards while world z grows upwards, hence the subtraction.
	editor.drag_box_corner_b.z -= (float)dy * (depth / 479.0f) * s;
	request_editor_overlay_redraw(1);
}

void end_editor_drag_box(void)
{
	const float pitch = editor.grid_pitch;
	editor.drag_box_corner_b.x = snap_to_editor_grid(editor.drag_box_corner_b.x, pitch);
	editor.drag_box_corner_b.z = snap_to_editor_grid(editor.drag_box_corner_b.z, pitch);
	// The drag_box display flag is not cleared here, so the finished box stays in place after its
	// event set is gone.
	if (get_top_event_set_function() == drag_box_events)
		pop_event_set(drag_box_events);
	request_editor_overlay_redraw(1);
}

// ---- stepping and the focus ----

void step_editor(int direction)
{
	if (is_editor_route_type(editor.type))
	{
		step_network(direction);
		return;
	}
	const int entity_type = stepped_entity_type();
	if (entity_type < 0)
		return;
	const std::vector<entity *> found = entities_of_type(entity_type);
	if (found.empty())
		return;
	const int count = (int)found.size();
	// Stays -1 when the last stepped entity is not in the list, for instance after a change from
	// pylons to bridges. Stepping then starts at the first entity going forward or the last going
	// back. The stored pointer is only compared, not followed.
	int at = -1;
	for (int i = 0; i < count; i++)
		if (found[i] == editor.step_entity)
			at = i;
	if (at < 0)
		at = direction > 0 ? 0 : count - 1;
	else
		at = ((at + direction) % count + count) % count;
	editor.step_entity = found[at];
	focus_on_entity(found[at]);
	// Entities are numbered from 1 for the user, while network nodes are shown by their index from
	// 0.
	show_number(at + 1);
}

int go_to_editor_item(int number)
{
	if (is_editor_route_type(editor.type))
	{
		route_network *network = get_editor_type_network(editor.type);
		const int count = network ? (int)std::min(network->nodes.size(), network->positions.size()) : 0;
		int &index = editor.network_index[shown_network_of_type(editor.type)];
		// a number outside the network leaves the current node
		if (number >= 0 && number < count)
		{
			index = number;
			move_focus_to(&network->positions[index]);
		}
		// Shown even when the number was refused, so the text goes back to the node that is really
		// current.
		show_number(index);
		return index;
	}
	const int entity_type = stepped_entity_type();
	if (entity_type < 0)
		return 0;
	const std::vector<entity *> found = entities_of_type(entity_type);
	if (found.empty() || number < 1)
		return 0;
	// Numbers start at 1 and one past the end goes to the last entity: 12 among 5 gives 5. A
	// number below 1 has already returned 0 with the focus unmoved.
	const int at = std::min(number, (int)found.size());
	editor.step_entity = found[at - 1];
	focus_on_entity(found[at - 1]);
	show_number(at);
	return at;
}

void move_editor_focus(int dx, int dz)
{
	const float pitch = editor.grid_pitch;
	// Each key press moves by one grid pitch, so without a grid the arrows do nothing.
	if (!(pitch > 0.0f))
		return;
	editor.focus_x = std::clamp(editor.focus_x + (float)dx * pitch, minimum_map_x, maximum_map_x);
	// The focus counts z from the top edge, so moving up subtracts, and the range is 0 to the
	// map's depth instead of the world limits used for x.
	editor.focus_z = std::clamp(editor.focus_z - (float)dz * pitch, 0.0f, maximum_map_z - minimum_map_z);
	request_editor_redraw(1);
}
