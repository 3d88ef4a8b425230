// The bridge entity type, its type table and its file.

#include "source/entity/special/bridge/bridge.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/system/fatal.h"
#include "engine/system/files.h"
#include "engine/system/memory.h"
#include "engine/terrain/terrain_3d.h"
#include "engine/terrain/terrain_elevation.h"
#include "source/entity/special/bridge/bridge_segments.h"
#include "source/entity/special/effect/effect.h"
#include "source/entity/special/group/group_modes.h"
#include "source/entity/special/sector/sector.h"
#include "source/entity/special/task/task.h"
#include "source/entity/special/task/task_ai_access.h"
#include "source/entity/special/task/task_names.h"
#include "source/entity/special/waypoint/route_network_access.h"
#include "source/entity/system/en_main.h"
#include "source/entity/system/en_type_parts.h"
#include "source/entity/system/en_values.h"
#include "source/entity/system/entity.h"
#include "source/entity/system/en_update.h"
#include "source/entity/system/en_world.h"
#include "source/entity/system/operational_states.h"
#include "source/global/comms_model.h"
#include "source/global/front_end_sessions.h"

// Builds the table of bridge types, picks a type for a crossing and creates each bridge as a
// parent entity with an ordered list of segment children. Compact rows are expanded into
// bridge_type_database, which has to be built before get_type can serve from it.
// get_bridge_dimensions decides how often the middle pattern repeats, and walk_mid_segments turns
// that into positions shared by create_bridge and the clearance functions, so both see the same
// deck. Loading goes from file bytes through checked records to create_bridge. Later, kill and
// collision messages about a segment reach its bridge, whose handlers close the road link and
// refresh shapes.
const char *entity_sub_type_bridge_names[NUM_ENTITY_SUB_TYPE_BRIDGES + 1] = {"BOAT_BRIDGE", "CAUSEWAY_BRIDGE", "CONCRETE_ARCH_BRIDGE",
	"CONCRETE_WIDE_BRIDGE", "GIRDER_BRIDGE", "STONE_BRIDGE", "SUSPENSION_BRIDGE", "NUM_ENTITY_SUB_TYPE_BRIDGES"};

// Indexed by bridge sub type. It starts zeroed, and a null mid_segment_pattern is what marks an
// entry as not built.
bridge_type_data bridge_type_database[NUM_ENTITY_SUB_TYPE_BRIDGES];

namespace {

constexpr float DEGREE = 0.0174532925199444f;

// a repeated segment type in a pattern: type, times
struct pattern_run
{
	int segment_type;
	int times;
};

// The hand-written form of a bridge type: the slope is in degrees and the pattern is run-length
// coded. initialise_bridge_type_database converts both.
struct bridge_type_row
{
	int start, end;
	float reference_height, minimum_length, maximum_length, minimum_height, maximum_height, maximum_slope_degrees;
	bool valid;
	std::vector<pattern_run> pattern;
};

// Rows are matched to entity_sub_type_bridges by position, so the order must follow the enum.
// FLT_MAX stands for no upper limit. The second row is not valid: get_bridge_type never offers it,
// yet a file record may still name it, since its entry is built like the others.
const bridge_type_row bridge_type_rows[NUM_ENTITY_SUB_TYPE_BRIDGES] = {
	{1, 2, 5.0f, 0.0f, 300.0f, 0.0f, 12.0f, 5.0f, true, {{4, 1}, {3, 1}, {4, 1}}},
	{6, 5, 500.0f, 250.0f, FLT_MAX, 0.0f, 20.0f, 2.0f, false, {{7, 2}, {6, 1}, {20, 3}, {5, 1}, {7, 2}}},
	{11, 12, 500.0f, 250.0f, FLT_MAX, 0.0f, FLT_MAX, 15.0f, true, {{13, 1}, {8, 1}, {10, 12}, {9, 1}, {13, 1}}},
	{11, 12, 500.0f, 0.0f, 300.0f, 0.0f, 20.0f, 90.0f, true, {{13, 1}}},
	{14, 15, 500.0f, 250.0f, FLT_MAX, 0.0f, FLT_MAX, 90.0f, true, {{17, 1}, {16, 1}, {17, 1}}},
	{18, 19, 500.0f, 0.0f, 500.0f, 10.0f, 30.0f, 20.0f, true, {{20, 1}}},
	{21, 22, 500.0f, 200.0f, FLT_MAX, 10.0f, FLT_MAX, 10.0f, true, {{24, 10}, {23, 1}, {24, 9}}},
};

// Both names serve only as labels in the fatal messages of the attribute functions; nothing here
// opens them.
const char *const BR_INT_FILE = "entity\\special\\bridge\\br_int";
const char *const BR_FLOAT_FILE = "entity\\special\\bridge\\br_float";

// Lives in the entity's raw block, whose size overload_bridge_functions registers. segment_root
// heads the list of segments, kept in order from the start bank to the end bank.
struct bridge_data
{
	int sub_type;
	int start_node;
	int end_node;
	float pitch;
	float scale;
	list_root segment_root;
};

bridge_data *get_data(entity *en)
{
	return static_cast<bridge_data *>(en->raw);
}

// The count shares its word with BRIDGE_TYPE_VALID, so it has to be masked: 0x8010 is a valid type
// with 16 middle segments.
int mid_count(const bridge_type_data &t)
{
	return t.mid_segment_count_and_valid & BRIDGE_MID_SEGMENT_COUNT_MASK;
}

// The one checked way into the table. A bad index or a table that was never built stops the
// program here, before a null pattern can be read.
const bridge_type_data &get_type(int bridge_type)
{
	if (bridge_type < 0 || bridge_type >= NUM_ENTITY_SUB_TYPE_BRIDGES)
		report_fatal_error("BRIDGE: invalid bridge type %d", bridge_type);
	if (!bridge_type_database[bridge_type].mid_segment_pattern)
		report_fatal_error("BRIDGE: the bridge type table is not built");
	return bridge_type_database[bridge_type];
}

// Type 0 means no segment and is never looked up in the segment table, so a missing end section
// simply adds no length.
float segment_length(int segment_type)
{
	return segment_type ? get_segment_type_data(segment_type).length : 0.0f;
}

// Coincident points give the zero vector, which avoids a division by zero; the deck then collapses
// onto that point with heading and pitch 0.
vec3d unit_span(const vec3d *start, const vec3d *end)
{
	vec3d u = {end->x - start->x, end->y - start->y, end->z - start->z};
	const float d = std::sqrt(u.x * u.x + u.y * u.y + u.z * u.z);
	if (d > 0.0f)
		u = {u.x / d, u.y / d, u.z / d};
	return u;
}

// Calls place for every middle section position, in the order they are made.
template <typename F>
void walk_mid_segments(const vec3d *start, const vec3d *end, int bridge_type, F place)
{
	const bridge_type_data &t = get_type(bridge_type);
	vec3d deck_start;
	int repeats = 0;
	get_bridge_dimensions(start, end, bridge_type, &deck_start, nullptr, &repeats);
	const vec3d u = unit_span(start, end);
	// deck_start is the centre of the start section, so the walk begins half that section further
	// on. Each middle section is placed at its own centre, half a length before and half after.
	// With a start section of 20 and middle sections of 30, the centres lie at 25, 55, 85 and so
	// on.
	float along = segment_length(t.start_segment_type) * 0.5f;
	for (int n = 0; n < repeats; n++)
		for (int i = 0; i < mid_count(t); i++)
		{
			const int m = t.mid_segment_pattern[i];
			along += segment_length(m) * 0.5f;
			place(m, vec3d{deck_start.x + u.x * along, deck_start.y + u.y * along, deck_start.z + u.z * along});
			along += segment_length(m) * 0.5f;
		}
}

// Only x and z are tested, with the map's edges counted as inside; height is not limited.
bool on_map(const vec3d &p)
{
	return p.x >= minimum_map_x && p.x <= maximum_map_x && p.z >= minimum_map_z && p.z <= maximum_map_z;
}

// Has the signature get_bridge_max_ground_clearance expects, hence the unused context. Without a
// loaded terrain, or off the map, the ground counts as height 0; a deck longer than its span can
// reach past the banks, so such points can occur.
float terrain_height(float x, float z, void *)
{
	if (!terrain_3d_map.loaded || !check_terrain_position_on_map(x, z))
		return 0.0f;
	return get_terrain_elevation(x, z, nullptr);
}

// ---- attributes ----

int *get_int_field(bridge_data *d, int int_type)
{
	switch (int_type)
	{
		case INT_TYPE_ENTITY_SUB_TYPE: return &d->sub_type;
		case INT_TYPE_START_NODE: return &d->start_node;
		case INT_TYPE_END_NODE: return &d->end_node;
		default: return nullptr;
	}
}

float *get_float_field(bridge_data *d, int float_type)
{
	switch (float_type)
	{
		case FLOAT_TYPE_PITCH: return &d->pitch;
		case FLOAT_TYPE_SCALE: return &d->scale;
		default: return nullptr;
	}
}

int get_int(entity *en, int int_type)
{
	if (int *field = get_int_field(get_data(en), int_type))
		return *field;
	// No value is returned after this, so the function relies on report_fatal_error not coming
	// back.
	report_fatal_error("%s: invalid int type %d", BR_INT_FILE, int_type);
}

void set_int(entity *en, int int_type, int value)
{
	int *field = get_int_field(get_data(en), int_type);
	if (!field)
		report_fatal_error("%s: invalid int type %d", BR_INT_FILE, int_type);
	*field = value;
}

float get_float(entity *en, int float_type)
{
	if (float *field = get_float_field(get_data(en), float_type))
		return *field;
	report_fatal_error("%s: invalid float type %d", BR_FLOAT_FILE, float_type);
}

void set_float(entity *en, int float_type, float value)
{
	float *field = get_float_field(get_data(en), float_type);
	if (!field)
		report_fatal_error("%s: invalid float type %d", BR_FLOAT_FILE, float_type);
	*field = value;
}

// ---- creation and destruction ----

entity *create_local(int type, int index, const entity_argument_list *attributes)
{
	entity *en = allocate_local_entity(type, index);
	if (!en)
		return nullptr;
	// Set before the attributes are applied, so that a scale passed by the caller replaces this
	// default.
	get_data(en)->scale = 1.0f;
	set_local_entity_attributes(en, attributes);
	return en;
}

// Segments go first, while the bridge that heads their list still exists; the bridge itself is
// freed last.
void destroy_local(entity *en)
{
	entity *segment = get_local_entity_first_child(en, LIST_TYPE_SEGMENT);
	while (segment)
	{
		// Read before the segment is destroyed, because its list links cannot be used afterwards.
		entity *next = get_local_entity_child_succ(segment, LIST_TYPE_SEGMENT);
		destroy_local_entity_family(segment);
		segment = next;
	}
	free_local_entity(en);
}

void destroy_server(entity *en)
{
	destroy_server_entity(en);
}

// A bridge contributes nothing to the packed stream. This and unpack_nothing form a pair: if one
// starts to move data, the other must move the same amount or the stream goes out of step.
void pack_nothing(entity *, int)
{
}

void unpack_nothing(entity *, int, int)
{
}

// ---- messages ----

int bridge_child_killed(int, entity *receiver, entity *sender, entity_argument_reader *)
{
	bridge_data *d = get_data(receiver);
	if (get_comms_model() == COMMS_MODEL_SERVER && get_road_link_status_of_nodes(d->start_node, d->end_node) > 0)
	{
		set_road_link_status_of_nodes(d->start_node, d->end_node, 0);
		stop_routed_vehicles_on_road_link(d->start_node, d->end_node);
		vec3d position;
		get_local_entity_vec3d(sender, VEC3D_TYPE_POSITION, &position);
		entity *sector = get_local_sector_entity(&position);
		// A repair is requested while the sector has none or one, so broken segments close
		// together do not pile up requests there. The sector's side is the one asked to do the
		// work.
		if (sector && get_sector_task_count(sector, TASK_REPAIR) < 2)
			request_repair_task(get_local_entity_int_value(sector, INT_TYPE_SIDE), &position, sender);
	}
	if (entity *update = get_update_entity())
	{
		// Taken off the list before it is inserted, so that a segment already being updated is not
		// linked twice.
		delete_local_entity_from_parents_child_list(sender, LIST_TYPE_UPDATE);
		insert_local_entity_into_parents_child_list(sender, LIST_TYPE_UPDATE, update, nullptr);
	}
	return 1;
}

// The sender is the segment that was hit. An unsupported middle section that is still alive is
// killed, by the server alone; other kinds only have their shape refreshed.
int bridge_collision(int, entity *receiver, entity *sender, entity_argument_reader *)
{
	(void)receiver;
	if (get_local_entity_int_value(sender, INT_TYPE_ENTITY_SUB_TYPE) == FIXED_BRIDGE_UNSUPPORTED_MID_SECTION &&
		get_local_entity_int_value(sender, INT_TYPE_ALIVE) && get_comms_model() == COMMS_MODEL_SERVER)
	{
		kill_client_server_entity(sender);
		create_entity_destruction_effects(sender);
	}
	// The shape depends on the neighbours along the chain, so it is worked out after the possible
	// kill, from the segment's latest state. At either end of the chain one neighbour is absent.
	entity *previous = get_local_entity_child_pred(sender, LIST_TYPE_SEGMENT);
	entity *next = get_local_entity_child_succ(sender, LIST_TYPE_SEGMENT);
	set_local_entity_int_value(sender, INT_TYPE_OBJECT_3D_SHAPE, get_segment_3d_shape(sender, previous, next));
	return 1;
}

// Links the new segment directly after previous, which is null for the first one; bridge_collision
// needs this order to find true neighbours. sub_type is passed in because end sections use a fixed
// one while middle sections take theirs from the segment table. The attribute list must finish
// with ENTITY_ATTR_END.
entity *create_segment(entity *bridge, entity *previous, int segment_type, int sub_type, const vec3d &p, float heading)
{
	const segment_type_data &s = get_segment_type_data(segment_type);
	return create_local_entity(ENTITY_TYPE_SEGMENT, -1, ENTITY_ATTR_PARENT, LIST_TYPE_SEGMENT, bridge, ENTITY_ATTR_CHILD_PRED,
		LIST_TYPE_SEGMENT, previous, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, sub_type, ENTITY_ATTR_INT_VALUE,
		INT_TYPE_BRIDGE_SEGMENT_TYPE, segment_type, ENTITY_ATTR_INT_VALUE, INT_TYPE_OBJECT_3D_SHAPE, s.shapes[0], ENTITY_ATTR_INT_VALUE,
		INT_TYPE_DAMAGE_LEVEL, s.initial_damage_level, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, p.x, p.y, p.z, ENTITY_ATTR_FLOAT_VALUE,
		FLOAT_TYPE_HEADING, heading, ENTITY_ATTR_END);
}

}  // namespace

void stop_routed_vehicles_on_road_link(int node_a, int node_b)
{
	if (!session_entity || !get_entity_type_list_root_served(get_local_entity_type(session_entity), LIST_TYPE_ASSIGNED_GROUND_TASK))
		return;
	for (entity *task = get_local_entity_first_child(session_entity, LIST_TYPE_ASSIGNED_GROUND_TASK); task;
		 task = get_local_entity_child_succ(task, LIST_TYPE_ASSIGNED_GROUND_TASK))
	{
		// A task that is on no group's stack has no vehicles to stop.
		entity *group = get_served_parent(task, LIST_TYPE_TASK_STACK);
		if (!group)
			continue;
		for (entity *m = get_local_entity_first_child(group, LIST_TYPE_MEMBER); m; m = get_local_entity_child_succ(m, LIST_TYPE_MEMBER))
		{
			if (get_local_entity_type(m) != ENTITY_TYPE_ROUTED_VEHICLE)
				continue;
			const int here = get_local_entity_int_value(m, INT_TYPE_WAYPOINT_THIS_INDEX), next = get_local_entity_int_value(m, INT_TYPE_WAYPOINT_NEXT_INDEX);
			// Both directions count: for link 5 to 9, a vehicle going from 5 to 9 or from 9 to 5
			// matches, but one going from 5 to 6 does not.
			if (!((here == node_a && next == node_b) || (here == node_b && next == node_a)))
				continue;
			notify_local_entity(TASK_TERMINATED, task, group, (int)TASK_TERMINATED_GROUP_DESTROYED);
			set_client_server_entity_int_value(group, INT_TYPE_GROUP_MODE, GROUP_MODE_BUSY);
			// The whole group halts, including members that are not on the link or are not routed
			// vehicles.
			for (entity *v = get_local_entity_first_child(group, LIST_TYPE_MEMBER); v; v = get_local_entity_child_succ(v, LIST_TYPE_MEMBER))
				set_client_server_entity_int_value(v, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_STOPPED);
			// Leaves both loops at once, so the walk never steps on from a task that has just been
			// terminated.
			return;
		}
	}
}

void initialise_bridge_type_database(void)
{
	// Frees the patterns of an earlier build, so the table can be rebuilt without leaking them.
	deinitialise_bridge_type_database();
	for (int i = 0; i < NUM_ENTITY_SUB_TYPE_BRIDGES; i++)
	{
		const bridge_type_row &r = bridge_type_rows[i];
		bridge_type_data &t = bridge_type_database[i];
		int count = 0;
		for (const pattern_run &run : r.pattern)
			count += run.times;
		t.start_segment_type = r.start;
		t.end_segment_type = r.end;
		t.reference_height = r.reference_height;
		t.minimum_length = r.minimum_length;
		t.maximum_length = r.maximum_length;
		t.minimum_height = r.minimum_height;
		t.maximum_height = r.maximum_height;
		t.maximum_slope = r.maximum_slope_degrees * DEGREE;
		// The count has to stay within 15 bits, or it would spill into the valid flag.
		t.mid_segment_count_and_valid = (std::uint16_t)(count | (r.valid ? BRIDGE_TYPE_VALID : 0));
		t.mid_segment_pattern = static_cast<int *>(allocate_memory((int)sizeof(int) * count));
		int k = 0;
		// Writes the runs out in order: {7, 2}, {6, 1} becomes 7, 7, 6. Repeated entries matter,
		// as each one is a segment to be placed.
		for (const pattern_run &run : r.pattern)
			for (int j = 0; j < run.times; j++)
				t.mid_segment_pattern[k++] = run.segment_type;
	}
}

void deinitialise_bridge_type_database(void)
{
	for (bridge_type_data &t : bridge_type_database)
	{
		if (t.mid_segment_pattern)
			free_memory(t.mid_segment_pattern);
		// Clears the pointer along with the rest, so a repeated call frees nothing twice and
		// get_type sees the table as not built.
		t = {};
	}
}

// Works from centre to centre of the end sections, which is why only half of each is counted. The
// pattern is repeated whole, never cut, so the deck usually overshoots the span, and the excess is
// shared equally between the banks.
float get_bridge_dimensions(const vec3d *start, const vec3d *end, int bridge_type, vec3d *deck_start, vec3d *deck_end, int *repeat_count)
{
	const bridge_type_data &t = get_type(bridge_type);
	float pattern = 0.0f;
	for (int i = 0; i < mid_count(t); i++)
		pattern += segment_length(t.mid_segment_pattern[i]);
	const vec3d m = {(start->x + end->x) * 0.5f, (start->y + end->y) * 0.5f, (start->z + end->z) * 0.5f};
	const vec3d u = unit_span(start, end);
	const float dx = end->x - start->x, dy = end->y - start->y, dz = end->z - start->z;
	const float span = std::sqrt(dx * dx + dy * dy + dz * dz);
	const float ends = segment_length(t.start_segment_type) * 0.5f + segment_length(t.end_segment_type) * 0.5f;
	const float gap = span - ends;
	// a pattern of no length would never cover the gap
	const int n = (gap <= 0.0f || pattern <= 0.0f) ? 0 : (int)(gap / pattern) + 1;
	// With ends of 20, a pattern of 30 and a span of 100, the gap is 80, so n is 2 + 1 = 3 and the
	// length 110, 5 past each bank. A gap of exactly 90 still gets the extra repeat: n is 4.
	const float length = ends + (float)n * pattern;
	if (deck_start)
		*deck_start = {m.x - u.x * length * 0.5f, m.y - u.y * length * 0.5f, m.z - u.z * length * 0.5f};
	if (deck_end)
		*deck_end = {m.x + u.x * length * 0.5f, m.y + u.y * length * 0.5f, m.z + u.z * length * 0.5f};
	if (repeat_count)
		*repeat_count = n;
	return length;
}

// Filters by length, height and slope in turn, falling back to GIRDER_BRIDGE as soon as no
// candidate is left. For a height range of 25 and a slope of 17 degrees, among types that pass on
// length, the height test drops the boat and wide concrete types, and the slope test drops the
// arch and suspension types, leaving girder and stone.
int get_bridge_type(const vec3d *start, const vec3d *end, float height_range)
{
	const float dx = end->x - start->x, dy = end->y - start->y, dz = end->z - start->z;
	const float span = std::sqrt(dx * dx + dy * dy + dz * dz);
	// The clamp keeps rounding from pushing the sine past 1, where asin gives no number.
	const float slope = std::fabs(std::asin(std::max(-1.0f, std::min(1.0f, unit_span(start, end).y))));
	bool candidate[NUM_ENTITY_SUB_TYPE_BRIDGES] = {};
	float length[NUM_ENTITY_SUB_TYPE_BRIDGES] = {};
	int count = 0;
	for (int i = 0; i < NUM_ENTITY_SUB_TYPE_BRIDGES; i++)
	{
		const bridge_type_data &t = get_type(i);
		if (!(t.mid_segment_count_and_valid & BRIDGE_TYPE_VALID))
			continue;
		length[i] = get_bridge_dimensions(start, end, i, nullptr, nullptr, nullptr);
		// The limits apply to the built length, not the span: a span of 290 that needs a deck of
		// 310 fails a maximum of 300.
		if (length[i] >= t.minimum_length && length[i] <= t.maximum_length)
			candidate[i] = true, count++;
	}
	if (count == 0)
		return GIRDER_BRIDGE;
	for (int i = 0; i < NUM_ENTITY_SUB_TYPE_BRIDGES; i++)
		if (candidate[i] && (height_range < bridge_type_database[i].minimum_height || height_range > bridge_type_database[i].maximum_height))
			candidate[i] = false, count--;
	if (count == 0)
		return GIRDER_BRIDGE;
	for (int i = 0; i < NUM_ENTITY_SUB_TYPE_BRIDGES; i++)
		if (candidate[i] && bridge_type_database[i].maximum_slope < slope)
			candidate[i] = false, count--;
	if (count == 0)
		return GIRDER_BRIDGE;
	int best = -1;
	// The comparison is strict, so on a tie the type that comes first in the enum wins.
	for (int i = 0; i < NUM_ENTITY_SUB_TYPE_BRIDGES; i++)
		if (candidate[i] && (best < 0 || std::fabs(length[i] - span) < std::fabs(length[best] - span)))
			best = i;
	// A check on the bookkeeping: with count above 0 some candidate must have been taken, unless
	// count and the flags disagree.
	if (best < 0)
	{
		report_fatal_error("BRIDGE: suitable type counter = %d, but no suitable types found", count);
	}
	return best;
}

float get_bridge_max_ground_clearance(const vec3d *start, const vec3d *end, int bridge_type, float (*ground_height)(float x, float z, void *context),
	void *context)
{
	float best = 0.0f;
	// Samples the ground only under the centre of each middle section, so a dip between two
	// centres goes unnoticed. Differences of -2, 18 and 7 give 18.
	walk_mid_segments(start, end, bridge_type, [&](int, const vec3d &p) { best = std::max(best, p.y - ground_height(p.x, p.z, context)); });
	return best;
}

float get_bridge_max_terrain_clearance(const vec3d *start, const vec3d *end, int bridge_type)
{
	return get_bridge_max_ground_clearance(start, end, bridge_type, terrain_height, nullptr);
}

// Creates the bridge first, since every segment needs it as parent, then the start section, the
// middle sections and the end section, each linked after the one before. The pitch is kept on the
// bridge; segments are given only the heading.
entity *create_bridge(const vec3d *start, const vec3d *end, int start_node, int end_node, int bridge_type, float terrain_clearance)
{
	const bridge_type_data &t = get_type(bridge_type);
	vec3d deck_start, deck_end;
	get_bridge_dimensions(start, end, bridge_type, &deck_start, &deck_end, nullptr);
	const vec3d u = unit_span(start, end);
	// Heading 0 points along +z and a quarter turn along +x.
	const float heading = std::atan2(u.x, u.z);
	const float pitch = std::asin(std::max(-1.0f, std::min(1.0f, u.y)));
	entity *bridge = create_local_entity(ENTITY_TYPE_BRIDGE, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, bridge_type,
		ENTITY_ATTR_INT_VALUE, INT_TYPE_START_NODE, start_node, ENTITY_ATTR_INT_VALUE, INT_TYPE_END_NODE, end_node, ENTITY_ATTR_FLOAT_VALUE,
		FLOAT_TYPE_PITCH, pitch, ENTITY_ATTR_END);
	if (!bridge)
		return nullptr;
	entity *last = nullptr;
	if (t.start_segment_type)
		last = create_segment(bridge, last, t.start_segment_type, FIXED_BRIDGE_END_SECTION, deck_start, heading);
	walk_mid_segments(start, end, bridge_type, [&](int m, const vec3d &p) {
		last = create_segment(bridge, last, m, get_segment_type_data(m).sub_type, p, heading);
	});
	if (t.end_segment_type)
		create_segment(bridge, last, t.end_segment_type, FIXED_BRIDGE_END_SECTION, deck_end, heading);
	// The scale relates the actual clearance to the height the type was designed around: a
	// clearance of 250 against 500 gives 0.5. A reference height of 0 would divide by zero, so it
	// keeps scale 1.
	set_local_entity_float_value(bridge, FLOAT_TYPE_SCALE, t.reference_height != 0.0f ? terrain_clearance / t.reference_height : 1.0f);
	return bridge;
}

void load_bridges_in_folder(int mode, const char *folder)
{
	if (mode == 2 || !folder)
		return;
	char path[1024];
	std::snprintf(path, sizeof path, "%s\\%s", folder, "route\\bridge.dat");
	if (!check_file_exists(path))
		return;
	FILE *file = safe_fopen(path, "rb");
	std::vector<unsigned char> bytes;
	unsigned char buffer[4096];
	std::size_t got;
	while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
		bytes.insert(bytes.end(), buffer, buffer + got);
	safe_fclose(file);
	std::vector<bridge_file_record> records;
	std::string error;
	// The whole file is checked before the first bridge is made. An empty file arrives with size
	// 0, which the reader refuses before it looks at the bytes.
	if (!read_bridge_file(bytes.data(), bytes.size(), &records, &error))
		report_fatal_error("Bad bridge file %s: %s", path, error.c_str());
	for (const bridge_file_record &r : records)
	{
		// the segments are placed on the map's sectors
		if (!on_map(r.start) || !on_map(r.end))
			report_fatal_error("Bad bridge file %s: a bridge off the map at (%f, %f)", path, r.start.x, r.start.z);
		create_bridge(&r.start, &r.end, r.start_node, r.end_node, r.bridge_type, r.terrain_clearance);
	}
}

void load_bridges(int mode)
{
	load_bridges_in_folder(mode, get_front_end_session_functions().get_session_map_directory());
}

void overload_bridge_functions(void)
{
	const int t = ENTITY_TYPE_BRIDGE;
	// get_data casts the raw block to bridge_data, so the registered size must be that of this
	// struct.
	set_entity_type_data_size(t, sizeof(bridge_data));
	fn_create_local_entity[t] = create_local;
	install_client_server_create_functions(t);
	install_lone_destroy_functions(t, destroy_local);
	// Killing a bridge amounts to destroying it: both kill slots get a destroy function.
	fn_kill_client_server_entity[t][COMMS_MODEL_SERVER] = destroy_server;
	fn_kill_client_server_entity[t][COMMS_MODEL_CLIENT] = destroy_client_entity;
	install_int_value_functions(t, {INT_TYPE_ENTITY_SUB_TYPE, INT_TYPE_START_NODE, INT_TYPE_END_NODE}, get_int, set_int);
	install_float_value_functions(t, {FLOAT_TYPE_PITCH, FLOAT_TYPE_SCALE}, get_float, set_float);
	install_list_root<bridge_data, &bridge_data::segment_root>(t, LIST_TYPE_SEGMENT);
	fn_pack_local_entity_data[t] = pack_nothing;
	fn_unpack_local_entity_data[t] = unpack_nothing;
}

// In both messages the bridge is the receiver and the segment the sender.
void overload_bridge_message_responses(void)
{
	fn_notify_local_entity[ENTITY_TYPE_BRIDGE][CHILD_KILLED] = bridge_child_killed;
	fn_notify_local_entity[ENTITY_TYPE_BRIDGE][COLLISION] = bridge_collision;
}

// Registers the two overload functions for the entity system to call, and builds the type table
// that get_type depends on.
void install_bridge_type(void)
{
	register_entity_type_master(overload_bridge_functions, overload_bridge_message_responses);
	initialise_bridge_type_database();
}
