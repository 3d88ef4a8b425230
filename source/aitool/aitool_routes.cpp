// The editor's route network tools: nodes and links inserted, spliced, broken and
// destroyed, nodes and link points dragged, river links picked and typed, link points
// snapped, and the road nodes' clear radii measured again. They work on the networks'
// own vectors: a node number below the loaded count is a loaded node, above it an
// added node.

#include "source/aitool/aitool.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/input/events.h"
#include "engine/graphics/pointer.h"
#include "engine/terrain/terrain_3d.h"
#include "engine/terrain/terrain_elevation.h"
#include "engine/terrain/terrain_types.h"
#include "engine/ui/ui_manager.h"
#include "engine/ui/ui_object.h"
#include "source/ai/route_network.h"
#include "source/ai/route_search.h"
#include "source/entity/system/en_world.h"
#include "source/misc/terrain_type_classes.h"

namespace {

// Set by node insertion and by splicing. It is -1 until one of them succeeds, and goes back to -1
// when the latest attempt added no node.
int last_added_node = -1;

// The point snap's first point, kept by record and point: a pointer into a record's
// points would not survive a record added between the two clicks.
int snap_record = -1, snap_point = -1;
// The dragged link point likewise.
int drag_record = -1, drag_point = -1;

// Loaded nodes take the low numbers and added ones follow, so with 100 loaded and 5 added the
// count is 105 and the valid numbers are 0 to 104.
int node_count(const route_network *network)
{
	return (int)(network->nodes.size() + network->additions.size());
}

int valid_node(const route_network *network, int node)
{
	return node >= 0 && node < node_count(network);
}

// The caller must pass a valid node. With 100 loaded nodes, node 103 is additions[3]. A loaded
// node with no entry in positions comes back as the origin, and an added node has no stored
// height, so its y is 0.
vec3d node_position(const route_network *network, int node)
{
	const int loaded = (int)network->nodes.size();
	if (node < loaded)
		return node < (int)network->positions.size() ? network->positions[(std::size_t)node] : vec3d{0.0f, 0.0f, 0.0f};
	const route_node_addition &added = network->additions[(std::size_t)(node - loaded)];
	return {added.x, 0.0f, added.z};
}

// The reference points into the network's own vectors, so it must not be held across add_node,
// which can move the additions.
std::vector<route_link> &node_links(route_network *network, int node)
{
	const int loaded = (int)network->nodes.size();
	if (node < loaded)
		return network->nodes[(std::size_t)node].links;
	return network->additions[(std::size_t)(node - loaded)].links;
}

// A loaded node stores its link count apart from the link vector, so this has to follow each
// change to the vector or the two disagree. For an added node nothing is written.
void set_link_count(route_network *network, int node)
{
	if (node < (int)network->nodes.size())
		set_route_node_link_count(&network->nodes[(std::size_t)node], (int)network->nodes[(std::size_t)node].links.size());
}

// Height is ignored and the result is cut to a whole number: offsets of 3 and 4 give 5, and
// anything under one unit gives 0, which the nearest searches take as an exact hit.
int horizontal_distance(const vec3d &a, const vec3d &b)
{
	const float dx = a.x - b.x, dz = a.z - b.z;
	return (int)std::sqrt(dx * dx + dz * dz);
}

// Looks in a's links alone. Since a link is stored at both ends, callers that must catch a
// one-sided link ask again with the nodes swapped.
int linked(route_network *network, int a, int b)
{
	for (const route_link &link : node_links(network, a))
		if (get_route_link_node(&link) == b)
			return 1;
	return 0;
}

int has_link_records(const route_network *network)
{
	return network == &road_network || network == &river_network;
}

// The river network keeps its points for each link; the road network gets them only
// from its files.
void add_link_record(route_network *network, int a, int b)
{
	if (network != &river_network)
		return;
	route_link_points record{};
	// The lower node number goes first whichever way the link was drawn, so linking 7 to 3 is
	// recorded as 3 to 7. The record starts without points.
	record.from = (std::uint16_t)std::min(a, b);
	record.to = (std::uint16_t)std::max(a, b);
	record.third = TERRAIN_TYPE_RIVER;
	network->link_points.push_back(record);
}

void remove_link_records(route_network *network, int a, int b)
{
	if (!has_link_records(network))
		return;
	const int low = std::min(a, b), high = std::max(a, b);
	std::vector<route_link_points> &records = network->link_points;
	// Both orders are matched, because records that did not come from add_link_record may hold the
	// higher number first.
	const auto gone = std::remove_if(records.begin(), records.end(),
		[&](const route_link_points &r) { return (r.from == low && r.to == high) || (r.from == high && r.to == low); });
	if (gone != records.end())
	{
		records.erase(gone, records.end());
		// Erasing moves the later records down, so a kept record number could now name a different
		// link. The selection, the half-made snap and the drag are all dropped, and only when
		// something was really erased.
		editor.picks.selected_river_link = -1;
		snap_record = drag_record = -1;
	}
}

// Networks are told apart by address, and a pointer to none of the four sets no flag.
void mark_changed(route_network *network)
{
	if (network == &road_network)
		editor.changed.road = 1;
	else if (network == &sea_network)
		editor.changed.sea = 1;
	else if (network == &air_network)
		editor.changed.air = 1;
	else if (network == &river_network)
		editor.changed.river = 1;
}

// A new added node at x, z with no links; -1 when its number would not fit a node id.
int add_node(route_network *network, float x, float z)
{
	// The count before the push is the new node's number, which keeps the rule that an added
	// node's number is the loaded count plus its index in additions.
	const int number = node_count(network);
	if (number >= MAX_ROUTE_NODES)
	{
		show_editor_message("No more route nodes");
		return -1;
	}
	route_node_addition added{};
	added.x = x;
	added.z = z;
	added.id = number;
	network->additions.push_back(added);
	mark_changed(network);
	return number;
}

// The nearest link point of the network's records: record and point, or -1.
int find_link_point(const route_network *network, const vec3d *position, int *point)
{
	// Distances are whole units and a later point must be strictly nearer to win, so ties keep the
	// first one found. Records without points are passed over, and when no record has points both
	// results are -1.
	int best = -1, best_d = 0;
	*point = -1;
	for (std::size_t r = 0; r < network->link_points.size(); r++)
	{
		const std::vector<vec3d> &points = network->link_points[r].points;
		for (std::size_t p = 0; p < points.size(); p++)
		{
			const int d = horizontal_distance(points[p], *position);
			if (best < 0 || d < best_d)
			{
				best = (int)r;
				*point = (int)p;
				best_d = d;
				if (d == 0)
					return best;
			}
		}
	}
	return best;
}

// Checks both numbers against the vectors as they are now, so kept numbers that have gone out of
// range, or were reset to -1, give null. The pointer lasts only until the records or their points
// are resized.
vec3d *link_point(route_network *network, int record, int point)
{
	if (record < 0 || record >= (int)network->link_points.size())
		return nullptr;
	std::vector<vec3d> &points = network->link_points[(std::size_t)record].points;
	if (point < 0 || point >= (int)points.size())
		return nullptr;
	return &points[(std::size_t)point];
}

float terrain_height_or(float x, float z, float otherwise)
{
	// The order matters: the map is asked about the position only once a terrain is loaded, and
	// the elevation is read only for a position on it. Otherwise the caller's own height is kept.
	return terrain_3d_map.loaded && check_terrain_position_on_map(x, z) ? get_terrain_elevation(x, z, nullptr) : otherwise;
}

// ---- the drag key sets ----

void end_drag(input_event *)
{
	set_mouse_pointer_display_on();
	request_editor_redraw(1);
	// Pops whichever set is on top, so the set pushed by start_drag must still be there when the
	// button is released.
	pop_event_set(get_top_event_set_function());
}

void route_node_motion(input_event *event)
{
	drag_editor_route_node(event->dx, event->dy);
}

void link_point_motion(input_event *event)
{
	drag_editor_link_point(event->dx, event->dy);
}

void end_route_drag(input_event *event)
{
	end_drag(event);
}

void set_edit_route_events(void)
{
	// Runs when the set is pushed and binds motion with the left button held, while the release is
	// bound to end_route_drag, which undoes start_drag.
	set_event(MOUSE_MOVE, MODIFIER_MOUSE_LEFT_BUTTON, KEY_STATE_EITHER, route_node_motion);
	bind_editor_drag_end(end_route_drag);
}

void set_edit_route_link_events(void)
{
	set_event(MOUSE_MOVE, MODIFIER_MOUSE_LEFT_BUTTON, KEY_STATE_EITHER, link_point_motion);
	bind_editor_drag_end(end_route_drag);
}

void start_drag(event_set_function set, const char *name)
{
	// The pointer stays hidden for the whole drag; end_drag shows it again, so the two must stay
	// paired.
	set_mouse_pointer_display_off();
	push_event_set(set, name);
}

}  // namespace

route_network *get_editor_current_network(void)
{
	// The network belonging to the editor's current type wins over the one chosen for display. The
	// result is null when neither names a network, and callers have to allow for that.
	if (route_network *network = get_editor_type_network(editor.type))
		return network;
	switch (editor.display.network)
	{
		case AITOOL_NETWORK_ROAD:
			return &road_network;
		case AITOOL_NETWORK_SEA:
			return &sea_network;
		case AITOOL_NETWORK_AIR:
			return &air_network;
		case AITOOL_NETWORK_RIVER:
			return &river_network;
		default:
			return nullptr;
	}
}

int get_editor_last_added_node(void)
{
	return last_added_node;
}

// There is no distance limit, so the nearest node is returned however far away it is, and -1 means
// a null or empty network. A result of 0 or more therefore also tells the caller that the network
// is not null.
int find_editor_route_node(route_network *network, vec3d *position)
{
	if (!network)
		return -1;
	int best = -1, best_d = 0;
	const int loaded = (int)network->nodes.size();
	for (int i = 0; i < loaded; i++)
	{
		const int d = horizontal_distance(node_position(network, i), *position);
		if (best < 0 || d < best_d)
		{
			best = i;
			best_d = d;
			if (d == 0)
				break;
		}
	}
	// Carries on with the best distance from the loaded nodes, so an added node must be strictly
	// nearer to replace a loaded one.
	for (int k = 0; k < (int)network->additions.size(); k++)
	{
		const int d = horizontal_distance(node_position(network, loaded + k), *position);
		if (best < 0 || d < best_d)
		{
			best = loaded + k;
			best_d = d;
			if (d == 0)
				break;
		}
	}
	return best;
}

vec3d *find_editor_link_point(route_network *network, vec3d *position)
{
	if (!network)
		return nullptr;
	int point;
	const int record = find_link_point(network, position, &point);
	return link_point(network, record, point);
}

void add_editor_route_link(route_network *network, int a, int b)
{
	if (!network || !valid_node(network, a) || !valid_node(network, b) || a == b)
		return;
	const vec3d pa = node_position(network, a), pb = node_position(network, b);
	// Two nodes on one spot are not linked, nor is a first node at x 0, z 0, which is also what
	// node_position gives for a loaded node without a position.
	if ((pa.x == pb.x && pa.z == pb.z) || (pa.x == 0.0f && pa.z == 0.0f))
		return;
	if (linked(network, a, b) || linked(network, b, a))
	{
		show_editor_message("The nodes are linked already");
		return;
	}
	// Both ends are tested before anything is written, so a full node cannot leave a link stored
	// at one end only.
	if ((int)node_links(network, a).size() >= MAX_ROUTE_NODE_LINKS || (int)node_links(network, b).size() >= MAX_ROUTE_NODE_LINKS)
	{
		show_editor_message("A node has all the links it can hold");
		return;
	}
	// The distance is already a whole number when multiplied: with an editor cost of 2 and nodes
	// 30 and 40 units apart along the axes, the distance is 50 and the link costs 100.
	const int cost = (int)((float)editor.cost * (float)horizontal_distance(pa, pb));
	// The first pass stores the link to b in a, the second the link to a in b, both with the same
	// cost.
	for (int k = 0; k < 2; k++)
	{
		const int from = k ? b : a, to = k ? a : b;
		route_link link = {cost, (std::uint16_t)to, 0};
		// open, as the loader makes every link
		set_route_link_status(&link, 1);
		node_links(network, from).push_back(link);
		set_link_count(network, from);
	}
	add_link_record(network, a, b);
	mark_changed(network);
	request_editor_overlay_redraw(1);
}

void remove_editor_route_link(route_network *network, int a, int b)
{
	if (!network || !valid_node(network, a) || !valid_node(network, b))
		return;
	// Removes the link from both ends, including repeated entries for the same neighbour. An end
	// that holds no such link is left as it was.
	for (int k = 0; k < 2; k++)
	{
		const int from = k ? b : a, to = k ? a : b;
		std::vector<route_link> &links = node_links(network, from);
		links.erase(std::remove_if(links.begin(), links.end(), [&](const route_link &l) { return get_route_link_node(&l) == to; }), links.end());
		set_link_count(network, from);
	}
	remove_link_records(network, a, b);
	mark_changed(network);
	request_editor_overlay_redraw(1);
}

void insert_editor_route_node(vec3d *position)
{
	route_network *network = get_editor_current_network();
	last_added_node = network ? add_node(network, position->x, position->z) : -1;
	request_editor_overlay_redraw(1);
}

void insert_editor_route_link(vec3d *position)
{
	route_network *network = get_editor_current_network();
	const int node = find_editor_route_node(network, position);
	if (node < 0)
		return;
	// The first click only stores a node number; the second makes the link. The pick is then
	// cleared whether or not add_editor_route_link accepted the pair, so the next click starts a
	// new one.
	if (editor.picks.link_first_node < 0)
	{
		editor.picks.link_first_node = node;
		request_editor_overlay_redraw(1);
		return;
	}
	add_editor_route_link(network, editor.picks.link_first_node, node);
	editor.picks.link_first_node = -1;
}

void splice_editor_route_link(vec3d *position)
{
	route_network *network = get_editor_current_network();
	const int node = find_editor_route_node(network, position);
	if (node < 0)
		return;
	aitool_route_picks &p = editor.picks;
	if (p.splice_first_node < 0)
	{
		p.splice_first_node = node;
		p.splice_first_position = *position;
		request_editor_overlay_redraw(1);
		return;
	}
	p.splice_second_node = node;
	p.splice_second_position = *position;
	const int a = p.splice_first_node, b = p.splice_second_node;
	last_added_node = -1;
	// Picking the same node twice adds nothing and leaves last_added_node at -1.
	if (a != b)
	{
		// The new node goes halfway between the two clicks, not between the nodes they found:
		// clicks at x 100 and x 300 place it at x 200.
		const float x = p.splice_first_position.x + (p.splice_second_position.x - p.splice_first_position.x) * 0.5f;
		const float z = p.splice_first_position.z + (p.splice_second_position.z - p.splice_first_position.z) * 0.5f;
		const int n = add_node(network, x, z);
		// The node is added before the old link is removed, so when no more nodes fit the existing
		// link stays whole.
		if (n >= 0)
		{
			remove_editor_route_link(network, a, b);
			add_editor_route_link(network, a, n);
			add_editor_route_link(network, n, b);
			last_added_node = n;
		}
	}
	p.splice_first_node = p.splice_second_node = -1;
}

void break_editor_route_link(vec3d *position)
{
	route_network *network = get_editor_current_network();
	const int node = find_editor_route_node(network, position);
	if (node < 0)
		return;
	if (editor.picks.break_first_node < 0)
	{
		editor.picks.break_first_node = node;
		request_editor_overlay_redraw(1);
		return;
	}
	const int a = editor.picks.break_first_node;
	editor.picks.break_first_node = -1;
	// Either direction counts as a link here. For an unlinked pair nothing is removed, and the
	// network is not marked as changed.
	if (linked(network, a, node) || linked(network, node, a))
		remove_editor_route_link(network, a, node);
}

void destroy_editor_route_node(vec3d *position)
{
	route_network *network = get_editor_current_network();
	const int x = find_editor_route_node(network, position);
	if (x < 0)
		return;
	// its links go from both ends, with their link records
	std::vector<int> neighbours;
	// The neighbour numbers are copied first because remove_editor_route_link erases from the very
	// vector being walked.
	for (const route_link &link : node_links(network, x))
		neighbours.push_back(get_route_link_node(&link));
	for (int other : neighbours)
		remove_editor_route_link(network, x, other);
	// Catches links held only at the far end, which the node's own list could not show.
	for (int n = 0; n < node_count(network); n++)
		if (n != x && linked(network, n, x))
			remove_editor_route_link(network, n, x);
	// remove_editor_route_link turns away numbers outside the network, so links to such numbers
	// are still here and are cleared now. The node itself keeps its place, so no other node's
	// number shifts.
	node_links(network, x).clear();
	set_link_count(network, x);
	mark_changed(network);
	request_editor_overlay_redraw(1);
}

void edit_editor_route_node(vec3d *position)
{
	route_network *network = get_editor_current_network();
	const int node = find_editor_route_node(network, position);
	if (node < 0)
		return;
	editor.picks.dragged_node = node;
	mark_changed(network);
	const vec3d p = node_position(network, node);
	const float dx = p.x - position->x, dz = p.z - position->z;
	float d = std::sqrt(dx * dx + dz * dz);
	// A loaded node has a stored height, so the height difference counts too. An added node's y is
	// just a filler 0 and is left out.
	if (node < (int)network->nodes.size())
	{
		const float dy = p.y - position->y;
		d = std::sqrt(dx * dx + dy * dy + dz * dz);
	}
	// The press must fall within ten pixels' worth of world units: at 5 units per pixel, within 50
	// units of the node.
	if (d < 10.0f * editor.world_units_per_pixel_x)
		start_drag(set_edit_route_events, "aitool edit route events");
}

void drag_editor_route_node(float dx, float dy)
{
	route_network *network = get_editor_current_network();
	const int node = editor.picks.dragged_node;
	if (!network || !valid_node(network, node))
		return;
	float wx, wz;
	get_editor_world_motion(dx, dy, &wx, &wz);
	vec3d p = node_position(network, node);
	p.x += wx;
	p.z += wz;
	bound_position_to_map_area(&p);
	const int loaded = (int)network->nodes.size();
	if (node < loaded)
	{
		// Road nodes are put back on the ground after each move, while nodes of the other networks
		// keep the height they had.
		if (network == &road_network)
			p.y = terrain_height_or(p.x, p.z, p.y);
		if (node < (int)network->positions.size())
			network->positions[(std::size_t)node] = p;
	}
	else
	{
		route_node_addition &added = network->additions[(std::size_t)(node - loaded)];
		added.x = p.x;
		added.z = p.z;
	}
	request_editor_redraw(1);
}

void edit_editor_link_point(vec3d *position)
{
	route_network *network = get_editor_current_network();
	if (!network)
		return;
	int point;
	const int record = find_link_point(network, position, &point);
	vec3d *p = link_point(network, record, point);
	if (!p)
		return;
	// The numbers are what the drag relies on, since link_point can check them again at each
	// motion.
	drag_record = record;
	drag_point = point;
	editor.picks.dragged_point = p;
	// Clears motion left over from an earlier drag, which would otherwise count towards this one's
	// first grid step.
	editor.picks.drag_accumulator_x = editor.picks.drag_accumulator_z = 0;
	mark_changed(network);
	const float dx = p->x - position->x, dy = p->y - position->y, dz = p->z - position->z;
	// A zoom of 0 or less becomes 1 to avoid dividing by zero. The reach shrinks as the zoom
	// number grows, in whole units: a zoom of 300 gives 33.
	const int zoom = editor.zoom > 0 ? editor.zoom : 1;
	if (std::sqrt(dx * dx + dy * dy + dz * dz) < (float)(10000 / zoom))
		start_drag(set_edit_route_link_events, "aitool edit route link events");
}

void drag_editor_link_point(int dx, int dy)
{
	route_network *network = get_editor_current_network();
	vec3d *p = network ? link_point(network, drag_record, drag_point) : nullptr;
	if (!p)
		return;
	editor.picks.dragged_point = p;
	const float pitch = editor.grid_pitch;
	if (editor.display.grid && pitch > 1.0f)
	{
		int &ax = editor.picks.drag_accumulator_x, &az = editor.picks.drag_accumulator_z;
		// On the grid, ten counts of motion make one pitch step and the rest is carried over: 7
		// held plus 8 new is 15, so one step is taken and 5 are kept. Negative motion works the
		// same way, with a negative remainder.
		ax += dx;
		az += dy;
		// The point is cut to a grid line towards zero: with a pitch of 100, x 250 and one step,
		// 350 becomes 300. Even with no full step, 250 becomes 200, so the first motion already
		// puts the point on the grid.
		p->x = pitch * std::trunc((p->x + pitch * (float)(ax / 10)) / pitch);
		p->z = pitch * std::trunc((p->z - pitch * (float)(az / 10)) / pitch);
		ax %= 10;
		az %= 10;
	}
	else
	{
		float wx, wz;
		get_editor_world_motion((float)dx, (float)dy, &wx, &wz);
		p->x += wx;
		p->z += wz;
	}
	bound_position_to_map_area(p);
	if (network == &road_network)
		p->y = terrain_height_or(p->x, p->z, p->y);
	request_editor_redraw(1);
}

void select_editor_river_link(vec3d *position)
{
	const int node = get_closest_river_node(position, 10.0f);
	if (node < 0)
		return;
	aitool_route_picks &p = editor.picks;
	if (p.river_select_first_node < 0)
	{
		p.river_select_first_node = node;
		return;
	}
	// The link selected before is handed to the search. If that finds nothing, the search is
	// repeated without it, and the selection is lost only when both fail.
	route_link_points *previous = nullptr;
	if (p.selected_river_link >= 0 && p.selected_river_link < (int)river_network.link_points.size())
		previous = &river_network.link_points[(std::size_t)p.selected_river_link];
	int count;
	route_link_points *found = find_river_link(p.river_select_first_node, node, &count, previous);
	if (!found && previous)
		found = find_river_link(p.river_select_first_node, node, &count, nullptr);
	// Turns the pointer into a record number, which stays good when the vector grows and moves;
	// remove_link_records resets it when records are erased.
	p.selected_river_link = found ? (int)(found - river_network.link_points.data()) : -1;
	p.river_select_first_node = -1;
	request_editor_overlay_redraw(1);
}

void cycle_editor_river_type(void)
{
	const int k = editor.picks.selected_river_link;
	if (k < 0 || k >= (int)river_network.link_points.size())
		return;
	std::uint16_t &type = river_network.link_points[(std::size_t)k].third;
	// The type goes from river to lake to coastal river and back to river, and any other value
	// also becomes river. The reference writes straight into the record.
	if (type == TERRAIN_TYPE_RIVER)
		type = TEMP_TERRAIN_TYPE_LAKE;
	else if (type == TEMP_TERRAIN_TYPE_LAKE)
		type = TEMP_TERRAIN_TYPE_COASTAL_RIVER;
	else
		type = TERRAIN_TYPE_RIVER;
	editor.changed.river = 1;
	request_editor_overlay_redraw(1);
}

void snap_editor_link_point(vec3d *position)
{
	route_network *network = get_editor_current_network();
	if (!network)
		return;
	aitool_route_picks &p = editor.picks;
	int point;
	const int record = find_link_point(network, position, &point);
	// The first click stores the point that stays put. If it finds none, snap_record remains -1
	// and the next click counts as the first again.
	if (snap_record < 0)
	{
		p.snap_first_node = get_closest_river_node(position, 10.0f);
		snap_record = record;
		snap_point = point;
		p.snap_first_point = link_point(network, record, point);
		return;
	}
	// The second click's point takes the first one's whole position, height included. When either
	// lookup gives null nothing moves, but the pair is still dropped.
	vec3d *first = link_point(network, snap_record, snap_point);
	vec3d *second = link_point(network, record, point);
	if (first && second)
	{
		*second = *first;
		mark_changed(network);
	}
	snap_record = snap_point = -1;
	p.snap_first_node = -1;
	p.snap_first_point = nullptr;
	request_editor_overlay_redraw(1);
}

void reset_editor_route_picks(void)
{
	aitool_route_picks &p = editor.picks;
	// With -1 meaning that no first node is held, the next click of the link, splice and break
	// tools starts a new pair.
	p.link_first_node = -1;
	p.splice_first_node = p.splice_second_node = -1;
	p.break_first_node = -1;
	p.selected_river_link = -1;
}

void recalculate_editor_road_clearance(void)
{
	if (!terrain_3d_map.loaded)
	{
		show_editor_message("No terrain to measure against");
		return;
	}
	ui_object *area = get_editor_message_area();
	terrain_point_data data;
	clear_terrain_point_data(&data);
	const int count = (int)road_network.nodes.size();
	for (int i = 0; i < count; i++)
	{
		// The measuring runs in one long loop, so a UI frame is processed every 64 nodes to show
		// the progress text.
		if (area && i % 64 == 0)
		{
			char text[64];
			std::snprintf(text, sizeof text, "Clearance ... %d / %d", i, count);
			set_ui_object_text(area, text);
			set_ui_object_drawable(area, 1);
			process_ui_frame();
		}
		const vec3d p = node_position(&road_network, i);
		int r = 0;
		int failed = 0;
		// Rings of points an eighth of a turn apart widen by one unit until a point is off the map
		// or not on clear ground. The counter still goes up after the failing ring, so bad ground
		// first met at 25 units gives 26.
		while (r < 10000 && !failed)
		{
			for (float angle = 0.0f; angle < 6.28318530718f && !failed; angle += 0.7853981852531433f)
			{
				const float x = p.x + std::sin(angle) * (float)r, z = p.z + std::cos(angle) * (float)r;
				// The bounds and map tests come before the elevation call, so the terrain is never
				// read outside the map. The map's edge ends the clear radius just as bad ground
				// does.
				if (!(x > minimum_map_x && x < maximum_map_x && z > minimum_map_z && z < maximum_map_z) || !check_terrain_position_on_map(x, z))
				{
					failed = 1;
					break;
				}
				get_terrain_elevation(x, z, &data);
				if (!get_terrain_type_clear_ground(get_terrain_point_data_type(&data)))
					failed = 1;
			}
			r++;
		}
		route_node &node = road_network.nodes[(std::size_t)i];
		// The id and the radius are set in one call, so the id is read back and passed in
		// unchanged. The radius is capped at MAX_ROUTE_CLEAR_RADIUS, although the search may have
		// gone further.
		set_route_node_fields(&node, get_route_node_id(&node), std::min(r, (int)MAX_ROUTE_CLEAR_RADIUS));
	}
	if (area)
		set_ui_object_drawable(area, 0);
	editor.changed.road = 1;
	request_editor_overlay_redraw(1);
}
