// The editor's entity tools: the selection, picking (repeated clicks on one spot cycle
// through what stands there), placing bridges, objects, keysites, mobiles, traffic
// routes and waypoints, the landing of a keysite, editing with the drag of the
// selection, and destroying with every reference to the dead entities cleared.

#include "source/aitool/aitool.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_set>
#include <vector>

#include "engine/3d/3d_object_names.h"
#include "engine/input/events.h"
#include "engine/graphics/pointer.h"
#include "engine/terrain/terrain_3d.h"
#include "engine/terrain/terrain_elevation.h"
#include "engine/ui/ui_object.h"
#include "source/ai/keysite_route_file.h"
#include "source/ai/route_search.h"
#include "source/entity/fixed/fixed.h"
#include "source/entity/mobile/vehicle/vehicle.h"
#include "source/entity/special/bridge/bridge.h"
#include "source/entity/special/force/force.h"
#include "source/entity/special/keysite/keysite_names.h"
#include "source/entity/special/landing/landing.h"
#include "source/entity/special/task/task_names.h"
#include "source/entity/special/waypoint/waypoint.h"
#include "source/entity/system/en_world.h"
#include "source/entity/system/entity.h"
#include "source/global/front_end_sessions.h"

namespace {

constexpr double DEGREES_TO_RADIANS = 0.01745329251994444;

// Indexed by landing sub type in place_traffic_route, so the order has to follow that enumeration.
const char *const traffic_route_files[NUM_ENTITY_SUB_TYPE_LANDINGS] = {"FIXED_W.RT", "HELICOP.RT", "GROUND.RT", "SHIP.RT"};

// The elevation is read only when a terrain is loaded and the point lies on it; otherwise the
// caller's own height comes back, which lets the tools work without a terrain.
float terrain_height_or(float x, float z, float otherwise)
{
	return terrain_3d_map.loaded && check_terrain_position_on_map(x, z) ? get_terrain_elevation(x, z, nullptr) : otherwise;
}

// Decides by the editor's current type what a click can hit. For bridges it is the segments, and
// callers that need the bridge go up to the parent. The object, mobile and terrain object types
// share one family; an unlisted type lets nothing be picked.
int in_pick_family(int entity_type)
{
	switch (editor.type)
	{
		case AITOOL_TYPE_BRIDGE:
			return entity_type == ENTITY_TYPE_SEGMENT;
		case AITOOL_TYPE_OBJECT_3D:
		case AITOOL_TYPE_MOBILE:
		case AITOOL_TYPE_TERRAIN_OBJECT:
			return entity_type == ENTITY_TYPE_FIXED_WING || entity_type == ENTITY_TYPE_HELICOPTER || entity_type == ENTITY_TYPE_PYLON ||
				entity_type == ENTITY_TYPE_ROUTED_VEHICLE || entity_type == ENTITY_TYPE_SCENIC || entity_type == ENTITY_TYPE_SHIP_VEHICLE ||
				entity_type == ENTITY_TYPE_SITE;
		case AITOOL_TYPE_KEYSITE:
			return entity_type == ENTITY_TYPE_KEYSITE;
		case AITOOL_TYPE_TRAFFIC_ROUTE:
		case AITOOL_TYPE_WAYPOINT:
			return entity_type == ENTITY_TYPE_WAYPOINT;
		default:
			return 0;
	}
}

// Waypoints are measured at their formation position 0, other entities at their stored position.
vec3d pick_position(entity *en)
{
	vec3d p{};
	if (get_local_entity_type(en) == ENTITY_TYPE_WAYPOINT)
		get_waypoint_formation_position(0, en, &p);
	else
		get_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &p);
	return p;
}

// The keysites and terrain objects placed since the keysite route file was read.
std::vector<entity *> placed_entities;
// The route file's load count for which placed_entities was gathered. The list is valid while the
// two counts agree, and is_editor_entity_written checks this too.
int placed_load_count = -1;

void remember_placed(entity *en)
{
	// The file has been read again since the last placement, so the earlier entries belong to the
	// former load and are dropped before the new one is added.
	if (placed_load_count != get_keysite_route_file_load_count())
	{
		placed_entities.clear();
		placed_load_count = get_keysite_route_file_load_count();
	}
	placed_entities.push_back(en);
}

// The common end of the placing functions. A null entity, from a failed creation, changes nothing.
// Otherwise the entity is remembered if it is a keysite, scenic or site, becomes one of the three
// current references, and joins the selection. The keysite flag goes before the waypoint flag.
void placed(entity *en, int make_current_keysite, int make_current_waypoint)
{
	if (!en)
		return;
	const int type = get_local_entity_type(en);
	if (type == ENTITY_TYPE_KEYSITE || type == ENTITY_TYPE_SCENIC || type == ENTITY_TYPE_SITE)
		remember_placed(en);
	if (make_current_keysite)
		editor.current_keysite = en;
	else if (make_current_waypoint)
		editor.current_waypoint = en;
	else
		editor.last_placed = en;
	add_editor_selection(en);
}

// The vehicle a ship's 3D object stands for; -1 when no vehicle is drawn with it.
int vehicle_of_object(int object)
{
	// The first entry that matches both the shape and the force value wins, so a shape shared by
	// several vehicles gives the lowest number.
	for (int v = 0; v < NUM_ENTITY_SUB_TYPE_VEHICLES; v++)
		if (vehicle_database[v].default_3d_shape == object && vehicle_database[v].force == 3)
			return v;
	return -1;
}

// Null has two meanings here, no current keysite or a keysite without groups. The callers look at
// current_keysite to choose between the two messages.
entity *keysite_group(void)
{
	return editor.current_keysite ? get_local_entity_first_child(editor.current_keysite, LIST_TYPE_GROUP) : nullptr;
}

int valid_object(int object)
{
	return object > 0 && object < OBJECT_3D_LAST;
}

void place_bridge(const vec3d &position)
{
	// A bridge takes two clicks, and the type is tested at both because it can change in between.
	// The type chosen at the second click is the one built.
	if (editor.sub_type < 0 || editor.sub_type >= NUM_ENTITY_SUB_TYPE_BRIDGES)
	{
		show_editor_message("Choose a bridge type first");
		return;
	}
	// The first click just stores its position and waits; no entity is made until the second
	// supplies the other end.
	if (!editor.bridge_waiting)
	{
		editor.bridge_first_position = position;
		editor.bridge_waiting = 1;
		return;
	}
	const vec3d start = editor.bridge_first_position, end = position;
	// Cleared before the bridge is made, so that a failed creation still leaves the next click as
	// the start of a new bridge.
	editor.bridge_waiting = 0;
	const int start_node = get_closest_road_node(&start, 10.0f), end_node = get_closest_road_node(&end, 10.0f);
	const float clearance = get_bridge_max_terrain_clearance(&start, &end, editor.sub_type);
	placed(create_bridge(&start, &end, start_node, end_node, editor.sub_type, clearance), 0, 0);
}

void place_site(const vec3d &position)
{
	entity *group = keysite_group();
	if (!group)
	{
		show_editor_message(editor.current_keysite ? "The keysite has no group for its buildings" : "Choose a keysite first");
		return;
	}
	if (!valid_object(editor.sub_type))
	{
		show_editor_message("Choose an object first");
		return;
	}
	// The chosen number goes in as the 3D shape, while the entity's sub type is fixed. The side is
	// the keysite's and not the editor's current one, so a building matches the keysite it joins.
	// The heading is held in degrees and passed in radians: 90 becomes about 1.571.
	placed(create_local_entity(ENTITY_TYPE_SITE, -1, ENTITY_ATTR_PARENT, LIST_TYPE_MEMBER, group, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE,
			   FIXED_MILITARY_BUILDING, ENTITY_ATTR_INT_VALUE, INT_TYPE_OBJECT_3D_SHAPE, editor.sub_type, ENTITY_ATTR_INT_VALUE, INT_TYPE_SIDE,
			   get_local_entity_int_value(editor.current_keysite, INT_TYPE_SIDE), ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, (double)position.x,
			   (double)position.y, (double)position.z, ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_HEADING, (double)editor.heading * DEGREES_TO_RADIANS,
			   ENTITY_ATTR_END),
		0, 0);
}

void place_keysite(const vec3d &position)
{
	if (editor.sub_type < 0 || editor.sub_type >= NUM_ENTITY_SUB_TYPE_KEYSITES)
	{
		show_editor_message("Choose a keysite type first");
		return;
	}
	// The force is the keysite's parent, so a side without one cannot take a keysite.
	entity *force = get_local_force_entity(editor.current_side);
	if (!force)
	{
		show_editor_message("The side has no force to hold the keysite");
		return;
	}
	// The new keysite becomes the current one, so the buildings and ships placed next go to it.
	placed(create_local_entity(ENTITY_TYPE_KEYSITE, -1, ENTITY_ATTR_PARENT, LIST_TYPE_KEYSITE_FORCE, force, ENTITY_ATTR_INT_VALUE,
			   INT_TYPE_ENTITY_SUB_TYPE, editor.sub_type, ENTITY_ATTR_INT_VALUE, INT_TYPE_SIDE, editor.current_side, ENTITY_ATTR_VEC3D,
			   VEC3D_TYPE_POSITION, (double)position.x, (double)position.y, (double)position.z, ENTITY_ATTR_END),
		1, 0);
}

void place_mobile(const vec3d &position)
{
	entity *group = keysite_group();
	if (!group)
	{
		show_editor_message(editor.current_keysite ? "The keysite has no group for its vehicles" : "Choose a keysite first");
		return;
	}
	// The editor holds a 3D object number here, but the entity needs a vehicle sub type, so the
	// number is translated first. An object that is no ship's shape gives -1 and is refused.
	const int vehicle = vehicle_of_object(editor.sub_type);
	if (vehicle < 0)
	{
		show_editor_message("Choose a ship first");
		return;
	}
	placed(create_local_entity(ENTITY_TYPE_SHIP_VEHICLE, -1, ENTITY_ATTR_PARENT, LIST_TYPE_MEMBER, group, ENTITY_ATTR_INT_VALUE,
			   INT_TYPE_ENTITY_SUB_TYPE, vehicle, ENTITY_ATTR_INT_VALUE, INT_TYPE_SIDE, get_local_entity_int_value(editor.current_keysite, INT_TYPE_SIDE),
			   ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, (double)position.x, (double)position.y, (double)position.z, ENTITY_ATTR_END),
		0, 0);
}

void place_terrain_object(const vec3d &position)
{
	if (!valid_object(editor.sub_type))
	{
		show_editor_message("Choose an object first");
		return;
	}
	// A terrain object has no parent and needs no keysite, so its side comes from the editor's
	// current side.
	placed(create_local_entity(ENTITY_TYPE_SCENIC, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, FIXED_TERRAIN_OBJECT,
			   ENTITY_ATTR_INT_VALUE, INT_TYPE_OBJECT_3D_SHAPE, editor.sub_type, ENTITY_ATTR_INT_VALUE, INT_TYPE_SIDE, editor.current_side,
			   ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, (double)position.x, (double)position.y, (double)position.z, ENTITY_ATTR_FLOAT_VALUE,
			   FLOAT_TYPE_HEADING, (double)editor.heading * DEGREES_TO_RADIANS, ENTITY_ATTR_END),
		0, 0);
}

int landing_has_routes(entity *landing)
{
	// One waypoint in one of the four tasks is enough to count as having routes.
	for (int task : {TASK_LANDING, TASK_TAKEOFF, TASK_LANDING_HOLDING, TASK_TAKEOFF_HOLDING})
		if (get_landing_route_first_waypoint(landing, task))
			return 1;
	return 0;
}

void place_traffic_route(void)
{
	const int sub_type = editor.sub_type;
	entity *landing = editor.current_landing;
	// The landing's sub type has to equal the chosen one, because the sub type also selects the
	// route file to load.
	if (sub_type < 0 || sub_type >= NUM_ENTITY_SUB_TYPE_LANDINGS || !landing ||
		get_local_entity_int_value(landing, INT_TYPE_ENTITY_SUB_TYPE) != sub_type)
		show_editor_message("Choose a traffic route of the keysite first");
	else if (!landing_has_routes(landing))
	{
		// Reached only for a landing without routes, so existing ones are not loaded over. Without
		// a session folder the current directory is used.
		const char *folder = get_front_end_session_functions().get_session_map_directory();
		if (!load_landing_route_file(landing, folder ? folder : ".", traffic_route_files[sub_type]))
		{
			char text[96];
			std::snprintf(text, sizeof text, "Cannot read route\\%s", traffic_route_files[sub_type]);
			show_editor_message(text);
		}
	}
	// The landing's own landing task becomes the parent for the waypoints placed next. When the
	// landing has no such task, the earlier current task stays.
	if (landing && get_local_entity_type(landing) == ENTITY_TYPE_LANDING)
		if (entity *task = get_landing_route_task(landing, TASK_LANDING))
			editor.current_task = task;
	// The tool moves on to waypoints after this step, so the next click places one.
	select_editor_type(AITOOL_TYPE_WAYPOINT);
	set_editor_click_tool();
}

void place_waypoint(const vec3d &position)
{
	// The current task is the waypoint's parent. It is set by place_traffic_route or by editing an
	// existing waypoint.
	if (!editor.current_task)
	{
		show_editor_message("Choose a traffic route first");
		return;
	}
	if (editor.sub_type < 0 || editor.sub_type >= NUM_ENTITY_SUB_TYPE_WAYPOINTS)
	{
		show_editor_message("Choose a waypoint type first");
		return;
	}
	placed(create_local_entity(ENTITY_TYPE_WAYPOINT, -1, ENTITY_ATTR_PARENT, LIST_TYPE_WAYPOINT, editor.current_task, ENTITY_ATTR_VEC3D,
			   VEC3D_TYPE_POSITION, (double)position.x, (double)position.y, (double)position.z, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE,
			   editor.sub_type, ENTITY_ATTR_INT_VALUE, INT_TYPE_WAYPOINT_FORMATION, (int)editor.objective_formation, ENTITY_ATTR_INT_VALUE,
			   INT_TYPE_WAYPOINT_CRITERIA, editor.objective_criteria, ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_VELOCITY,
			   (double)editor.objective_velocity, ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_RADIUS, (double)editor.waypoint_radius, ENTITY_ATTR_END),
		0, 1);
}

// ---- dragging ----

void move_entity(entity *en, float wx, float wz)
{
	vec3d p;
	get_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &p);
	const float old_y = p.y;
	p.x += wx;
	p.z += wz;
	bound_position_to_map_area(&p);
	// The height can rise but not fall. An entity at 100 dragged over ground at 60 stays at 100,
	// and over ground at 140 it is lifted to 140. The position is bounded first, so that the
	// ground is read where the entity ends up.
	p.y = std::fmax(old_y, terrain_height_or(p.x, p.z, old_y));
	set_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &p);
}

void entity_motion(input_event *event)
{
	drag_editor_selection(event->dx, event->dy);
}

void end_entity_drag(input_event *)
{
	// Undoes what edit_editor_entity set up: the pointer is shown again and the drag's event set,
	// pushed last, is taken off. Both have to stay paired with that function.
	set_mouse_pointer_display_on();
	request_editor_redraw(1);
	pop_event_set(get_top_event_set_function());
}

void set_edit_entity_events(void)
{
	// Passed to push_event_set to fill the drag's event set: movement with the left button held
	// moves the selection, and the button itself ends the drag.
	set_event(MOUSE_MOVE, MODIFIER_MOUSE_LEFT_BUTTON, KEY_STATE_EITHER, entity_motion);
	bind_editor_drag_end(end_entity_drag);
}

// ---- destroying ----

void collect_live(std::unordered_set<entity *> *live)
{
	// Gathers the addresses of the entities still in the list, so that a kept pointer can be
	// tested without being followed.
	live->clear();
	for (entity *en = get_local_entity_list(); en; en = get_local_entity_succ(en))
		live->insert(en);
}

void forget_dead(entity **reference, const std::unordered_set<entity *> &live)
{
	if (*reference && !live.count(*reference))
		*reference = nullptr;
}

}  // namespace

int is_editor_entity_written(entity *en)
{
	// An entity counts when it was read from the keysite route file or placed since that file was
	// read. The second list is ignored if the file has been loaded again, because it is not
	// emptied until the next placement.
	const std::vector<entity *> &read = get_keysite_route_file_entities();
	if (std::find(read.begin(), read.end(), en) != read.end())
		return 1;
	return placed_load_count == get_keysite_route_file_load_count() &&
		std::find(placed_entities.begin(), placed_entities.end(), en) != placed_entities.end();
}

void make_editor_terrain_objects(void)
{
	// These go straight to remember_placed and not through placed, so filling the map leaves the
	// selection and the last placed entity as they were. The record's heading is passed on without
	// the degree conversion used for the editor's own.
	for (const keysite_route_record &r : get_keysite_route_file_terrain_objects())
		if (entity *en = create_local_entity(ENTITY_TYPE_SCENIC, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, FIXED_TERRAIN_OBJECT,
				ENTITY_ATTR_INT_VALUE, INT_TYPE_OBJECT_3D_SHAPE, r.object, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, (double)r.position.x,
				(double)r.position.y, (double)r.position.z, ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_HEADING, (double)r.heading, ENTITY_ATTR_END))
			remember_placed(en);
}

void bind_editor_drag_end(void (*handler)(input_event *event))
{
	// The handler is bound both with and without the left button as modifier, so the end of the
	// drag is caught whichever column the event falls in.
	for (int column : {MODIFIER_NONE, MODIFIER_MOUSE_LEFT_BUTTON})
	{
		set_event(MOUSE_LEFT_BUTTON, column, KEY_STATE_EITHER, handler);
		// The button is already held when a drag begins, so its last state is recorded as down and
		// letting go counts as a change.
		event_table[MOUSE_LEFT_BUTTON][column].last_state = KEY_STATE_DOWN;
	}
}

// ---- the selection ----

void add_editor_selection(entity *en)
{
	if (!en)
		return;
	// An entity already selected is left in its place, and the last slot does not move to it.
	for (int i = 0; i <= editor.selection_last; i++)
		if (editor.selection[i] == en)
			return;
	// Multiple selection moves on to a new slot only when the present one is filled and another
	// remains. Otherwise the last slot is overwritten, which replaces the entry in single
	// selection and the final entry when the array is full.
	if (editor.multi_select && editor.selection[editor.selection_last] && editor.selection_last < AITOOL_SELECTION_SIZE - 1)
		editor.selection_last++;
	editor.selection[editor.selection_last] = en;
}

void clear_editor_selection(void)
{
	for (entity *&en : editor.selection)
		en = nullptr;
	// An empty selection is index 0 with a null in it, not -1, so get_editor_selected_entity can
	// index without a test and returns null.
	editor.selection_last = 0;
}

entity *get_editor_selected_entity(void)
{
	return editor.selection[editor.selection_last];
}

// ---- picking ----

entity *find_editor_entity(vec3d *position)
{
	// Searches the entities of the current family for the nearest, by distance on the ground, that
	// lies beyond the remembered distance. The two memory fields carry over from click to click
	// and let a repeated click reach another entity.
	entity *best = nullptr;
	int best_d = INT_MAX, last_d = 0;
	for (entity *en = get_local_entity_list(); en; en = get_local_entity_succ(en))
	{
		if (!in_pick_family(get_local_entity_type(en)))
			continue;
		const vec3d p = pick_position(en);
		const float dx = p.x - position->x, dz = p.z - position->z;
		// Cut to a whole number, so 0.8 becomes 0 and distances within the same unit count as
		// equal.
		const int d = (int)std::sqrt(dx * dx + dz * dz);
		last_d = d;
		// At the remembered distance itself, only the remembered entity is refused. With A and B
		// both on the clicked spot, the first click returns A, the second B and the third A again.
		if (d < best_d && (d > editor.pick_memory_distance || (d == editor.pick_memory_distance && en != editor.pick_memory)))
		{
			best = en;
			best_d = d;
			// Less than one unit away nothing nearer can be found, so the search stops and this
			// entity is the one passed over next time.
			if (d < 1)
			{
				editor.pick_memory = en;
				editor.pick_memory_distance = d;
				return en;
			}
		}
	}
	editor.pick_memory = nullptr;
	editor.pick_memory_distance = last_d > 50 ? 0 : last_d;
	return best;
}

// ---- placing ----

void place_editor_entity(vec3d *position)
{
	// Works on a copy, so the caller's position keeps its height while the entity is put on the
	// ground.
	vec3d p = *position;
	p.y = terrain_height_or(p.x, p.z, p.y);
	switch (editor.type)
	{
		case AITOOL_TYPE_BRIDGE:
			place_bridge(p);
			break;
		case AITOOL_TYPE_OBJECT_3D:
			place_site(p);
			break;
		case AITOOL_TYPE_KEYSITE:
			place_keysite(p);
			break;
		case AITOOL_TYPE_MOBILE:
			place_mobile(p);
			break;
		case AITOOL_TYPE_TERRAIN_OBJECT:
			place_terrain_object(p);
			break;
		case AITOOL_TYPE_TRAFFIC_ROUTE:
			place_traffic_route();
			break;
		case AITOOL_TYPE_WAYPOINT:
			place_waypoint(p);
			break;
		// A type that places nothing leaves before the panel is shown and the redraw requested.
		default:
			return;
	}
	show_editor_entity_panel();
	request_editor_overlay_redraw(1);
}

void choose_editor_landing(int landing_sub_type)
{
	entity *keysite = editor.current_keysite;
	if (!keysite || landing_sub_type < 0 || landing_sub_type >= NUM_ENTITY_SUB_TYPE_LANDINGS)
		return;
	// An existing landing of this sub type is used again; one is made only when the keysite lacks
	// it, so repeated choices add no duplicates.
	entity *landing = get_keysite_landing_entity(keysite, landing_sub_type);
	if (!landing)
	{
		vec3d k;
		get_local_entity_vec3d(keysite, VEC3D_TYPE_POSITION, &k);
		// The new landing starts at the keysite's position. Its sub type is then added as a bit to
		// the keysite's landing types: sub type 2 adds 4, so a value of 1 becomes 5 and the
		// earlier landings stay marked.
		landing = create_local_entity(ENTITY_TYPE_LANDING, -1, ENTITY_ATTR_PARENT, LIST_TYPE_LANDING_SITE, keysite, ENTITY_ATTR_VEC3D,
			VEC3D_TYPE_POSITION, (double)k.x, (double)k.y, (double)k.z, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, landing_sub_type,
			ENTITY_ATTR_INT_VALUE, INT_TYPE_TOTAL_LANDING_SITES, 5, ENTITY_ATTR_END);
		// as the keysite route loader marks the keysite's landings
		set_local_entity_int_value(keysite, INT_TYPE_LANDING_TYPES, get_local_entity_int_value(keysite, INT_TYPE_LANDING_TYPES) | 1 << landing_sub_type);
		editor.changed.population = 1;
	}
	editor.current_landing = landing;
	update_editor_entity_panel();
}

// ---- editing ----

void edit_editor_entity(vec3d *position)
{
	// When nothing is hit, the function leaves before the event set is pushed and the pointer
	// hidden, since no drag would follow to undo them.
	entity *picked = find_editor_entity(position);
	if (!picked)
		return;
	add_editor_selection(picked);
	// Goes on with the last slot of the selection, which can differ from the picked entity when
	// that one was already selected in an earlier slot.
	entity *en = get_editor_selected_entity();
	const int type = get_local_entity_type(en);
	// the type's name without the prefix every type shares, as the lists show names
	const char *name = get_entity_type_name(type);
	// ENTITY_TYPE_KEYSITE is shown as KEYSITE; a name without the prefix is shown whole.
	const std::size_t prefix = std::strlen("ENTITY_TYPE_");
	set_editor_entity_name_text(std::strncmp(name, "ENTITY_TYPE_", prefix) == 0 ? name + prefix : name);
	switch (type)
	{
		case ENTITY_TYPE_BRIDGE:
			editor.last_placed = en;
			break;
		case ENTITY_TYPE_LANDING:
			editor.current_landing = en;
			break;
		case ENTITY_TYPE_KEYSITE:
			editor.current_keysite = en;
			break;
		case ENTITY_TYPE_SITE:
			// A building hangs below a group and the group below the keysite, so the climb takes
			// two steps. When one is missing, the current keysite stays.
			if (entity *group = get_local_entity_parent(en, LIST_TYPE_MEMBER))
				if (entity *keysite = get_local_entity_parent(group, LIST_TYPE_GROUP))
					editor.current_keysite = keysite;
			break;
		case ENTITY_TYPE_WAYPOINT:
		{
			editor.current_waypoint = en;
			// Climbs from the waypoint to its task, landing and keysite, making them current on
			// the way, so that further placements continue the same route. The climb stops at the
			// first missing parent, and the references above it keep their values.
			entity *task = get_local_entity_parent(en, LIST_TYPE_WAYPOINT);
			if (task && get_local_entity_type(task) == ENTITY_TYPE_TASK)
			{
				editor.current_task = task;
				if (entity *landing = get_local_entity_parent(task, LIST_TYPE_GENERIC_TASK))
				{
					editor.current_landing = landing;
					if (entity *keysite = get_local_entity_parent(landing, LIST_TYPE_LANDING_SITE))
						editor.current_keysite = keysite;
				}
			}
			break;
		}
		default:
			break;
	}
	show_editor_entity_panel();
	// The drag's event set stays on top until end_entity_drag takes it off and shows the pointer
	// again.
	push_event_set(set_edit_entity_events, "aitool edit entity events");
	set_mouse_pointer_display_off();
}

void drag_editor_selection(float dx, float dy)
{
	float wx, wz;
	get_editor_world_motion(dx, dy, &wx, &wz);
	// Holds what this step has already moved. Two selected segments of one bridge would otherwise
	// move the whole bridge twice.
	std::unordered_set<entity *> moved;
	for (int i = 0; i <= editor.selection_last; i++)
	{
		entity *en = editor.selection[i];
		if (!en)
			continue;
		// A segment stands for its bridge, so its siblings move with it and the bridge keeps its
		// shape. A segment without a parent is moved alone, by the code below.
		if (get_local_entity_type(en) == ENTITY_TYPE_SEGMENT)
		{
			entity *bridge = get_local_entity_parent(en, LIST_TYPE_SEGMENT);
			if (bridge)
			{
				for (entity *s = get_local_entity_first_child(bridge, LIST_TYPE_SEGMENT); s; s = get_local_entity_child_succ(s, LIST_TYPE_SEGMENT))
					if (moved.insert(s).second)
						move_entity(s, wx, wz);
				continue;
			}
		}
		if (moved.insert(en).second)
			move_entity(en, wx, wz);
	}
	request_editor_redraw(1);
}

// ---- destroying ----

void destroy_editor_entity(vec3d *position)
{
	entity *en = find_editor_entity(position);
	if (!en)
		return;
	// Bridges are picked by their segments, so the destruction is raised to the whole bridge.
	if (get_local_entity_type(en) == ENTITY_TYPE_SEGMENT)
		if (entity *bridge = get_local_entity_parent(en, LIST_TYPE_SEGMENT))
			en = bridge;
	destroy_local_entity_family(en);

	// Destroying a family can take more entities than the one picked, so the references are
	// checked against what is still in the list, after the destruction.
	std::unordered_set<entity *> live;
	collect_live(&live);
	// A new editor field that holds an entity has to be added here, or it would keep pointing at a
	// destroyed one.
	for (entity **reference : {&editor.current_keysite, &editor.current_waypoint, &editor.current_landing, &editor.current_task,
			 &editor.current_pylon, &editor.last_placed, &editor.pick_memory, &editor.step_entity})
		forget_dead(reference, live);
	// the selection keeps its live entries, packed from the start
	int kept = 0;
	for (int i = 0; i <= editor.selection_last; i++)
	{
		entity *s = editor.selection[i];
		// Each slot is emptied before a live entry is written back. Since kept does not pass i, no
		// unread entry is overwritten: A, dead, C becomes A, C, null.
		editor.selection[i] = nullptr;
		if (s && live.count(s))
			editor.selection[kept++] = s;
	}
	// The index of the last kept entry, or 0 for an empty selection, as clear_editor_selection
	// leaves it.
	editor.selection_last = kept > 0 ? kept - 1 : 0;
	// The next pick starts again from the nearest entity, as the remembered distance belonged to
	// the earlier set of entities.
	editor.pick_memory_distance = 0;
	update_editor_entity_panel();
	request_editor_overlay_redraw(1);
}
