// Route editing on the planner map: picking, dragging, inserting and deleting the
// waypoints of the player's route, the route's reach times, the deleted-waypoint list
// and the goto tool.

#include "source/planner/planner.h"

#include <algorithm>
#include <cmath>

#include "engine/graphics/pointer.h"
#include "engine/input/events.h"
#include "engine/input/mouse.h"
#include "engine/system/memory.h"
#include "engine/terrain/terrain_3d.h"
#include "engine/terrain/terrain_elevation.h"
#include "engine/ui/ui_manager.h"
#include "engine/ui/ui_object.h"
#include "source/ai/frontline.h"
#include "source/dynamics/dynamics.h"
#include "source/entity/mobile/aircraft/aircraft.h"
#include "source/entity/mobile/aircraft/helicop/helicop.h"
#include "source/entity/system/operational_states.h"
#include "source/entity/special/waypoint/waypoint_names.h"
#include "source/entity/system/en_world.h"
#include "source/entity/system/entity.h"
#include "source/global/comms_model.h"

namespace
{
constexpr int MAX_PLANNER_ROUTE_WAYPOINTS = 20;
constexpr float PICK_PIXELS = 10.0f;
constexpr float CLOSEST_WAYPOINT_RANGE = 10.0f;
constexpr float INSERTED_WAYPOINT_RADIUS = 20.0f;
constexpr float INSERTED_WAYPOINT_VELOCITY = 61.844383f;
constexpr int INSERTED_WAYPOINT_CRITERIA = 4, INSERTED_WAYPOINT_FORMATION = 15;
constexpr float GOTO_HEIGHT = 50.0f;

// Node of a singly linked list of waypoints whose removal has been requested. The list owns its
// nodes, which come from allocate_memory_block, but not the entities they point to.
struct deleted_waypoint
{
	entity *waypoint;
	deleted_waypoint *next;
};

// Head of the list, null when empty. New nodes go in at the front.
deleted_waypoint *deleted_waypoints;
// Shared by clicking, dragging, dropping and deleting: a click sets it and the later steps act on
// it without taking a waypoint as an argument. It is a plain pointer, so it has to be cleared when
// the entity is destroyed.
entity *selected_waypoint;
planner_map_click_tool click_tool;   // not a hook: state

entity *player_gunship(void)
{
	return get_gunship_entity();
}

// The task at the head of the player's group's task stack.
entity *get_player_route_task(void)
{
	entity *gunship = player_gunship();
	// Null is passed along each step, so a missing gunship, group or task all reach the caller as
	// a null task.
	entity *group = gunship ? get_local_entity_parent(gunship, LIST_TYPE_MEMBER) : nullptr;
	return group ? get_local_entity_first_child(group, LIST_TYPE_TASK_STACK) : nullptr;
}

int count_waypoints(entity *task)
{
	int n = 0;
	for (entity *w = get_local_entity_first_child(task, LIST_TYPE_WAYPOINT); w; w = get_local_entity_child_succ(w, LIST_TYPE_WAYPOINT))
		n++;
	return n;
}

float pick_radius(void)
{
	return planner_map.metres_per_pixel_x * PICK_PIXELS * planner_map.inverse_pixel_zoom;
}

// Height is left out because a click on the flat map says nothing about it.
float xz_distance(const vec3d &a, const vec3d &b)
{
	const float dx = a.x - b.x, dz = a.z - b.z;
	return std::sqrt(dx * dx + dz * dz);
}

void click_point(vec3d *point)
{
	const input_event *e = get_ui_mouse_event();
	// The event's own coordinates are preferred, since the pointer may have moved on by the time
	// the event is handled. The live mouse position is used when there is no event.
	get_planner_map_world_position(e ? e->x : get_mouse_x(), e ? e->y : get_mouse_y(), point);
}

// The key set that follows a press on a moveable waypoint until the button goes up.

// A leg is timed by the speed that ends it; a waypoint without one (the editor takes 0)
// counts as reached at once rather than at an endless time.
int leg_milliseconds(entity *from, entity *to)
{
	vec3d a, b;
	get_local_entity_vec3d(from, VEC3D_TYPE_POSITION, &a);
	get_local_entity_vec3d(to, VEC3D_TYPE_POSITION, &b);
	const float velocity = get_local_entity_float_value(to, FLOAT_TYPE_VELOCITY);
	// Written as a negated test so that a NaN is caught along with zero and negative speeds,
	// before the division.
	if (!(velocity > 0.0f))
		return 0;
	// The factor of 1000 turns seconds into milliseconds, and the cast drops the fraction: a range
	// of 1000 at a speed of 50 gives 20000.
	return (int)(get_approx_3d_range(&a, &b) * 1000.0f / velocity);
}

void set_time(entity *waypoint, int time, int client_server)
{
	if (get_local_entity_int_value(waypoint, INT_TYPE_TIME) == time)
		return;
	if (client_server)
		set_client_server_entity_int_value(waypoint, INT_TYPE_TIME, time);
	else
		set_local_entity_int_value(waypoint, INT_TYPE_TIME, time);
}

void drag_key(input_event *event)
{
	drag_planner_waypoint(event);
}

void drop_key(input_event *event)
{
	drop_planner_waypoint(event);
}


// Map tool that moves the player's gunship to the clicked point and centres the map there. It acts
// only on a press, with a gunship present and the zoom level at PLANNER_MIN_ZOOM or above.
void planner_goto_tool(ui_object *object, int event)
{
	entity *gunship = player_gunship();
	if (event != UI_NOTIFY_PRESS || !gunship || planner_map.zoom_level < PLANNER_MIN_ZOOM)
		return;
	(void)object;
	vec3d p;
	click_point(&p);
	set_planner_map_position(&p);
	const aircraft_data *row = get_aircraft_database_row(gunship);
	// The height is built from the ground, taken as 0 without loaded terrain, plus the distance
	// from centre of gravity to ground, so a landed gunship rests on the surface. With ground at
	// 120 and a distance of 2, a landed gunship goes to 122 and any other to 172.
	p.y = (terrain_3d_map.loaded ? get_terrain_elevation(p.x, p.z, nullptr) : 0.0f) + (row ? row->centre_of_gravity_to_ground_distance : 0.0f);
	if (get_local_entity_int_value(gunship, INT_TYPE_OPERATIONAL_STATE) != OPERATIONAL_STATE_LANDED)
		p.y += GOTO_HEIGHT;
	set_client_server_entity_vec3d(gunship, VEC3D_TYPE_POSITION, &p);
	if (current_flight_dynamics)
	{
		// The flight model is reloaded from the moved entity first and its motion zeroed
		// afterwards; in the other order the reload could bring the old velocity back.
		set_dynamics_from_entity(gunship);
		current_flight_dynamics->body_velocity = current_flight_dynamics->world_velocity = vec3d{};
		current_flight_dynamics->body_acceleration = current_flight_dynamics->world_acceleration = vec3d{};
	}
	update_planner_map_view();
	rebuild_planner_own_object_lists(minimum_map_x, minimum_map_z, maximum_map_x, maximum_map_z);
}
}

// Passed by address as the overlay's set function, and the same address is what
// drop_planner_waypoint uses to remove it. The pointer hidden here is shown again by that drop, so
// the two must stay paired.
void push_planner_move_waypoint_events(void)
{
	set_event(MOUSE_MOVE, MODIFIER_MOUSE_LEFT_BUTTON, KEY_STATE_EITHER, drag_key);
	set_mouse_pointer_display_off();
	set_event(MOUSE_LEFT_BUTTON, MODIFIER_NONE, KEY_STATE_EITHER, drop_key);
}

// ---- the rules ----

int planner_route_can_insert(entity *task)
{
	// The limit is tested before inserting: a route of 19 waypoints may grow to 20, and one of 20
	// is full.
	return task && count_waypoints(task) < MAX_PLANNER_ROUTE_WAYPOINTS;
}

// The first waypoint has no predecessor and so can't be moved, whatever its moveable flag says.
int planner_waypoint_can_move(entity *waypoint)
{
	return waypoint && get_local_entity_child_pred(waypoint, LIST_TYPE_WAYPOINT)
		&& get_local_entity_int_value(waypoint, INT_TYPE_PLANNER_MOVEABLE) != 0;
}

// A waypoint that some entity currently has as its current one is kept, and so are both ends of
// the route, as each lacks a neighbour on one side.
int planner_waypoint_can_delete(entity *waypoint)
{
	return waypoint && !get_local_entity_first_child(waypoint, LIST_TYPE_CURRENT_WAYPOINT)
		&& get_local_entity_child_pred(waypoint, LIST_TYPE_WAYPOINT) && get_local_entity_child_succ(waypoint, LIST_TYPE_WAYPOINT);
}

entity *get_planner_selected_waypoint(void)
{
	return selected_waypoint;
}

void set_planner_selected_waypoint(entity *waypoint)
{
	selected_waypoint = waypoint;
}

void set_planner_map_click_tool(planner_map_click_tool tool)
{
	click_tool = tool;
}

// ---- clicks ----

void planner_map_click(ui_object *object, int event)
{
	// An installed tool receives every event, not just presses, and has to filter them itself.
	// Route editing is skipped while one is set.
	if (click_tool)
	{
		click_tool(object, event);
		return;
	}
	if (event != UI_NOTIFY_PRESS)
		return;
	const input_event *e = get_ui_mouse_event();
	edit_planner_route_at(e ? e->x : get_mouse_x(), e ? e->y : get_mouse_y());
}

void edit_planner_route_at(int mouse_x, int mouse_y)
{
	entity *task = get_player_route_task();
	if (!task || !planner_map.has_image)
		return;
	vec3d point;
	get_planner_map_world_position(mouse_x, mouse_y, &point);
	float d = 0.0f;
	entity *nearest = get_closest_waypoint(task, &point, CLOSEST_WAYPOINT_RANGE, &d);
	if (!nearest)
		return;
	// The selection changes before the distance is tested, so a waypoint that can't be moved can
	// still be selected, and the drag that may follow already has its target.
	selected_waypoint = nearest;
	const float r = pick_radius();
	if (d < r)
	{
		if (planner_waypoint_can_move(nearest))
			push_event_overlay(push_planner_move_waypoint_events, "planner move waypoint events");
		return;
	}
	if (!planner_route_can_insert(task))
		return;
	float leg_distance = 0.0f;
	entity *leg = get_closest_waypoint_leg(task, &point, CLOSEST_WAYPOINT_RANGE, &leg_distance);
	// The leg is named by its starting waypoint, so its end is the next one in the list.
	entity *leg_end = leg ? get_local_entity_child_succ(leg, LIST_TYPE_WAYPOINT) : nullptr;
	if (!leg_end)
		return;
	vec3d a, b;
	get_local_entity_vec3d(leg, VEC3D_TYPE_POSITION, &a);
	get_local_entity_vec3d(leg_end, VEC3D_TYPE_POSITION, &b);
	const vec3d middle = {(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f};
	// Only a click near the middle of the leg inserts a waypoint; one elsewhere recentres the map.
	// For ends at x 0 and 100 the new waypoint lands at x 50, not at the exact click.
	if (xz_distance(point, middle) < r)
	{
		// The argument list is read by tag, so each attribute must keep its operands in order and
		// ENTITY_ATTR_END must close it. Naming the leg's start as predecessor places the new
		// waypoint between the two ends.
		entity *inserted = create_client_server_entity(ENTITY_TYPE_WAYPOINT, -1, ENTITY_ATTR_PARENT, LIST_TYPE_WAYPOINT, task,
			ENTITY_ATTR_CHILD_PRED, LIST_TYPE_WAYPOINT, leg,
			ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, WAYPOINT_NAVIGATION,
			ENTITY_ATTR_INT_VALUE, INT_TYPE_WAYPOINT_CRITERIA, INSERTED_WAYPOINT_CRITERIA,
			ENTITY_ATTR_INT_VALUE, INT_TYPE_WAYPOINT_FORMATION, INSERTED_WAYPOINT_FORMATION,
			ENTITY_ATTR_INT_VALUE, INT_TYPE_POSITION_TYPE, 0,
			ENTITY_ATTR_INT_VALUE, INT_TYPE_TERRAIN_CHECK, 1,
			ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, middle.x, middle.y, middle.z,
			ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_RADIUS, INSERTED_WAYPOINT_RADIUS,
			ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_VELOCITY, INSERTED_WAYPOINT_VELOCITY,
			ENTITY_ATTR_END);
		if (inserted)
			selected_waypoint = inserted;
		update_planner_route_times(task, 0);
	}
	else
		set_planner_map_position(&point);
}

void drag_planner_waypoint(input_event *event)
{
	if (!selected_waypoint || !planner_map.has_image)
		return;
	vec3d p;
	get_local_entity_vec3d(selected_waypoint, VEC3D_TYPE_POSITION, &p);
	const float old_height = p.y;
	// the same conversion as a click, so the waypoint stays under the pointer at every zoom
	p.x += (float)event->dx * planner_map.inverse_pixel_zoom * planner_map.metres_per_pixel_x;
	// Subtracted because screen y grows downwards while map z grows upwards.
	p.z -= (float)event->dy * planner_map.inverse_pixel_zoom * planner_map.metres_per_pixel_z;
	bound_position_to_map_area(&p);
	const float ground = terrain_3d_map.loaded ? get_terrain_elevation(p.x, p.z, nullptr) : 0.0f;
	// The waypoint keeps its height unless the ground is above it: at 100 over ground of 130 it is
	// raised to 130.
	p.y = std::max(old_height, ground);
	// During the drag only the local position changes; drop_planner_waypoint passes the final one
	// on.
	set_local_entity_vec3d(selected_waypoint, VEC3D_TYPE_POSITION, &p);
	if (entity *task = get_local_entity_parent(selected_waypoint, LIST_TYPE_WAYPOINT))
		update_planner_route_times(task, 0);
}

void drop_planner_waypoint(input_event *)
{
	set_mouse_pointer_display_on();
	// Done before the selection test, so the drag keys are removed even if the selection has gone
	// in the meantime.
	remove_event_set(push_planner_move_waypoint_events);
	if (!selected_waypoint)
		return;
	entity *task = get_local_entity_parent(selected_waypoint, LIST_TYPE_WAYPOINT);
	vec3d p;
	get_local_entity_vec3d(selected_waypoint, VEC3D_TYPE_POSITION, &p);
	if (get_comms_model() == COMMS_MODEL_SERVER)
	{
		set_client_server_entity_vec3d(selected_waypoint, VEC3D_TYPE_POSITION, &p);
		// The hook is optional. It is called for each entity that has this waypoint as its current
		// one, since their destination has just moved.
		if (entity_comms_game.set_entity_internal_waypoint)
			for (entity *m = get_local_entity_first_child(selected_waypoint, LIST_TYPE_CURRENT_WAYPOINT); m;
				m = get_local_entity_child_succ(m, LIST_TYPE_CURRENT_WAYPOINT))
				entity_comms_game.set_entity_internal_waypoint(m);
	}
	else
		transmit_entity_comms_message(ENTITY_COMMS_MOVE_PLANNER_WAYPOINT, selected_waypoint, &p);
	if (task)
		update_planner_route_times(task, 1);
}

void delete_planner_waypoint(input_event *event)
{
	if (!event || event->state != KEY_STATE_DOWN || !selected_waypoint || !planner_waypoint_can_delete(selected_waypoint))
		return;
	// A client only asks for the removal and leaves the entity in place. The list remembers the
	// request, so deleting the same waypoint again doesn't send a second one.
	if (get_comms_model() == COMMS_MODEL_CLIENT)
	{
		if (!is_deleted_planner_waypoint(selected_waypoint))
		{
			add_deleted_planner_waypoint(selected_waypoint);
			transmit_entity_comms_message(ENTITY_COMMS_REQUEST_DESTROY_WAYPOINT, selected_waypoint);
		}
		selected_waypoint = nullptr;
		return;
	}
	entity *waypoint = selected_waypoint;
	// The task is fetched and the message sent while the waypoint still exists; after the local
	// destruction neither its parent nor the entity itself can be used.
	entity *task = get_local_entity_parent(waypoint, LIST_TYPE_WAYPOINT);
	transmit_entity_comms_message(ENTITY_COMMS_DESTROY_WAYPOINT, waypoint);
	destroy_local_entity(waypoint);
	selected_waypoint = nullptr;
	if (task)
		update_planner_route_times(task, 0);
}

// Times are running totals from the first waypoint, which is set to 0. Legs of 20000 and 15000
// milliseconds give 0, 20000 and 35000. A null task or an empty route is ignored.
void update_planner_route_times(entity *task, int client_server)
{
	entity *w = task ? get_local_entity_first_child(task, LIST_TYPE_WAYPOINT) : nullptr;
	if (!w)
		return;
	set_time(w, 0, client_server);
	int t = 0;
	for (entity *v = w, *next = get_local_entity_child_succ(w, LIST_TYPE_WAYPOINT); next;
		v = next, next = get_local_entity_child_succ(next, LIST_TYPE_WAYPOINT))
	{
		t += leg_milliseconds(v, next);
		set_time(next, t, client_server);
	}
}

// ---- the deleted-waypoint list ----

void add_deleted_planner_waypoint(entity *waypoint)
{
	deleted_waypoint *node = static_cast<deleted_waypoint *>(allocate_memory_block(sizeof(deleted_waypoint)));
	node->waypoint = waypoint;
	node->next = deleted_waypoints;
	deleted_waypoints = node;
}

void remove_deleted_planner_waypoint(entity *waypoint)
{
	// Walks the links rather than the nodes, so the head needs no special case. After an unlink
	// the link already holds the next node and isn't advanced, which removes duplicates too.
	for (deleted_waypoint **link = &deleted_waypoints; *link;)
		if ((*link)->waypoint == waypoint)
		{
			deleted_waypoint *gone = *link;
			*link = gone->next;
			free_memory_block(gone);
		}
		else
			link = &(*link)->next;
}

void clear_deleted_planner_waypoints(void)
{
	while (deleted_waypoints)
	{
		// The next pointer is saved before its node is freed.
		deleted_waypoint *next = deleted_waypoints->next;
		free_memory_block(deleted_waypoints);
		deleted_waypoints = next;
	}
}

int is_deleted_planner_waypoint(entity *waypoint)
{
	for (deleted_waypoint *n = deleted_waypoints; n; n = n->next)
		if (n->waypoint == waypoint)
			return 1;
	return 0;
}

void planner_goto_toggle_function(ui_object *object, int event)
{
	if (event != UI_NOTIFY_RELEASE && event != UI_NOTIFY_PRESS)
		return;
	// Switching the toggle off clears whatever tool is installed, which returns map clicks to
	// route editing.
	click_tool = get_ui_object_state(object) ? planner_goto_tool : nullptr;
}
