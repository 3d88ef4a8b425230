// The pylon type, its power lines and their files.

#include "source/entity/fixed/pylon.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/3d/3d_lines.h"
#include "engine/3d/3d_object_names.h"
#include "engine/graphics/colour.h"
#include "engine/system/fatal.h"
#include "engine/system/files.h"
#include "source/entity/fixed/crater.h"
#include "source/entity/fixed/fixed.h"
#include "source/entity/fixed/fixed_support.h"
#include "source/entity/system/en_attributes.h"
#include "source/entity/system/en_comms.h"
#include "source/entity/system/en_create.h"
#include "source/entity/system/en_funcs.h"
#include "source/entity/system/en_main.h"
#include "source/entity/system/en_messages.h"
#include "source/entity/system/en_pack.h"
#include "source/entity/system/en_session.h"
#include "source/entity/system/en_world.h"
#include "source/global/comms_model.h"
#include "source/entity/special/effect/effect.h"
#include "source/global/front_end_sessions.h"

namespace {

const char *const PY_INT_FILE = "entity\\fixed\\pylon\\py_int";
const char *const PY_PTR_FILE = "entity\\fixed\\pylon\\py_ptr";

constexpr int NUM_WIRES = 6;
// The greatest depth of a wire's curve, scaled by wire_sag. The largest factor is 0.96, so the
// deepest point drawn hangs 13.44 below the straight line.
constexpr float WIRE_SAG = 14.0f;
constexpr float HANGING_WIRE_LENGTH = 20.0f;
constexpr int PYLON_DAMAGE_LEVEL = 1000;

// One row for each pylon type. The same wire index in two rows means the two ends of one wire, so
// the order of the points must agree between rows.
struct pylon_type_data
{
	int shape;
	// A wire is drawn while its level is below the limit for the range. Level 0 is therefore seen
	// farthest, and level 2 only close up.
	unsigned char wire_levels[NUM_WIRES];
	float wire_points[NUM_WIRES][3];
};

// The third row has the x values of the second with their signs swapped, because an end
// terminator's heading is turned by half a turn. Its wire 0 at x 11.3 thus lands on the side where
// -11.3 would be without the turn, and the wires do not cross.
const pylon_type_data pylon_types[3] = {
	{OBJECT_3D_PYLON, {2, 2, 0, 0, 1, 1},
		{{-11.3f, 28.8f, 0.0f}, {11.3f, 28.8f, 0.0f}, {-16.3f, 28.8f, 0.0f}, {16.3f, 28.8f, 0.0f}, {-11.3f, 39.5f, 0.0f}, {11.3f, 39.5f, 0.0f}}},
	{OBJECT_3D_PYLON_TERMINATOR, {2, 2, 0, 0, 1, 1},
		{{-11.3f, 28.8f, 0.0f}, {11.3f, 28.8f, 0.0f}, {-16.3f, 28.8f, 0.0f}, {16.3f, 28.8f, 0.0f}, {-11.3f, 39.5f, 0.0f}, {11.3f, 39.5f, 0.0f}}},
	{OBJECT_3D_PYLON_TERMINATOR, {2, 2, 0, 0, 1, 1},
		{{11.3f, 28.8f, 0.0f}, {-11.3f, 28.8f, 0.0f}, {16.3f, 28.8f, 0.0f}, {-16.3f, 28.8f, 0.0f}, {11.3f, 39.5f, 0.0f}, {-11.3f, 39.5f, 0.0f}}},
};

// Filled once by overload_pylon_functions; the entries are the curve's depth at each point, from 0
// to 1.
float wire_sag[NUM_WIRES];

struct pylon_data
{
	// Kept first, so that the record's address is also that of its fixed part; the alive-flag code
	// reaches pylons through get_fixed_data.
	fixed_data fixed;
	int damage_level;
	// The pylon this one's wires run to. create_line stores the pylon made just before, so the
	// chain runs from the end of a line back to its start, where it is null.
	entity *succ;
};

pylon_data *get_pylon_data(entity *en)
{
	return static_cast<pylon_data *>(en->raw);
}

// Gives the row in pylon_types. A sub type outside the three is fatal, which is why received
// values are checked before they are stored.
int get_pylon_type(int sub_type)
{
	switch (sub_type)
	{
		case FIXED_ELECTRICITY_PYLON_STANDARD: return 0;
		case FIXED_ELECTRICITY_PYLON_START_TERMINATOR: return 1;
		case FIXED_ELECTRICITY_PYLON_END_TERMINATOR: return 2;
		default: report_fatal_error("Fixed sub type %d is not a valid pylon type", sub_type);
	}
}

int is_pylon_sub_type(int sub_type)
{
	return sub_type == FIXED_ELECTRICITY_PYLON_STANDARD || sub_type == FIXED_ELECTRICITY_PYLON_START_TERMINATOR ||
		sub_type == FIXED_ELECTRICITY_PYLON_END_TERMINATOR;
}

// A server's sub type that is not a pylon's would make the next draw fatal: refused as
// it is read.
void set_client_sub_type(entity *en, int int_type, int value)
{
	// Only values arriving from the server are checked. A refused one is reported and the old sub
	// type stays, so the pylon can still be drawn.
	if (get_comms_data_flow() && !is_pylon_sub_type(value))
	{
		report_entity_data_error("Pylon %d: sub type %d is not a pylon's", get_local_entity_index(en), value);
		return;
	}
	set_client_entity_int_value(en, int_type, value);
}

// ---- the type ----

entity *create_local(int type, int index, const entity_argument_list *attributes)
{
	entity *en = allocate_local_entity(type, index);
	if (!en)
		return nullptr;
	pylon_data *raw = get_pylon_data(en);
	set_fixed_creation_defaults(&raw->fixed);
	// Set before the attributes, so a list that carries a damage level overrides it.
	raw->damage_level = PYLON_DAMAGE_LEVEL;
	set_local_entity_attributes(en, attributes);
	// Shape 0 means the attributes gave none, and the sub type they set then decides. A shape that
	// was given is kept.
	if (get_fixed_shape(&raw->fixed) == 0)
		set_fixed_shape(&raw->fixed, pylon_types[get_pylon_type(get_fixed_sub_type(&raw->fixed))].shape);
	link_fixed_entity_to_sector(en);
	return en;
}

void destroy_local(entity *en)
{
	// The lists must let go of the entity before its memory is freed, or they would keep links
	// into it.
	unlink_fixed_entity_lists(en);
	free_local_entity(en);
}

void kill_local(entity *en)
{
	set_local_entity_int_value(en, INT_TYPE_ALIVE, 0);
	// One wreck shape serves all three types. It is set on both sides, before the part that only
	// the server runs.
	set_local_entity_int_value(en, INT_TYPE_OBJECT_3D_SHAPE, OBJECT_3D_PYLON_DAMAGE);
	// Asks for the task notices too. The result is 1 only on the server, so the crater, fire and
	// effects are made once and not by each client.
	if (release_killed_fixed_entity(en, 1))
	{
		// A copy: the crater and the fire use ground height while the pylon keeps its own
		// position.
		vec3d position = get_pylon_data(en)->fixed.position;
		position.y = get_fixed_ground_height(position.x, position.z, position.y);
		create_crater(CRATER_TYPE_PYLON, &position);
		// a fire on the ground, not carried by the wreck
		create_client_server_meta_smoke_list(META_SMOKE_LIST_TYPE_GROUND_FIRE, nullptr, &position);
		create_entity_destruction_effects(en);
	}
}

int get_int(entity *en, int int_type)
{
	switch (int_type)
	{
		case INT_TYPE_DAMAGE_LEVEL: return get_pylon_data(en)->damage_level;
		case INT_TYPE_TARGET_SYMBOL_TYPE:
		case INT_TYPE_TARGET_TYPE: return 0;
		case INT_TYPE_TASK_TARGET_TYPE: return 4096;
		case INT_TYPE_WARHEAD_EFFECTIVE_CLASS: return 256;
		default: report_invalid_int_type(en, int_type, PY_INT_FILE, __LINE__); return 0;
	}
}

// Serves both the normal and the raw setter, and only for the damage level; any other type is
// reported and nothing is stored.
void set_int(entity *en, int int_type, int value)
{
	if (int_type == INT_TYPE_DAMAGE_LEVEL)
		get_pylon_data(en)->damage_level = value;
	else
		report_invalid_int_type(en, int_type, PY_INT_FILE, __LINE__);
}

void *get_ptr(entity *en, int ptr_type)
{
	if (ptr_type == PTR_TYPE_SUCC)
		return get_pylon_data(en)->succ;
	report_invalid_ptr_type(en, ptr_type, PY_PTR_FILE, __LINE__);
	return nullptr;
}

void set_ptr(entity *en, int ptr_type, void *value)
{
	if (ptr_type == PTR_TYPE_SUCC)
		get_pylon_data(en)->succ = static_cast<entity *>(value);
	else
		report_invalid_ptr_type(en, ptr_type, PY_PTR_FILE, __LINE__);
}

void draw_local(entity *en, float range)
{
	pylon_data *raw = get_pylon_data(en);
	if (object_3d_instance *instance = create_fixed_entity_3d_instance(en, get_fixed_shape(&raw->fixed)))
		insert_fixed_entity_3d_instance(instance);
	// The pylon itself, or its wreck, is already in the scene. A fallen pylon draws no wires, and
	// neither does the one at the line's start, which has no succ.
	if (!get_fixed_alive(&raw->fixed) || !raw->succ)
		return;
	// The range to this pylon decides for the whole span, whatever the distance to the other end.
	const int limit = get_pylon_wire_level_limit(range);
	if (limit == 0)
		return;
	const colour wire_colour = make_colour(96, 96, 96, 255);
	const pylon_type_data &own = pylon_types[get_pylon_type(get_fixed_sub_type(&raw->fixed))];
	pylon_data *next = get_pylon_data(raw->succ);
	// Each span is drawn once, by the pylon that holds the succ. If the neighbour has fallen, the
	// wires hang from this end instead.
	const int next_stands = get_fixed_alive(&next->fixed);
	const pylon_type_data &other = pylon_types[get_pylon_type(get_fixed_sub_type(&next->fixed))];
	for (int wire = NUM_WIRES - 1; wire >= 0; wire--)
	{
		if (own.wire_levels[wire] >= limit)
			continue;
		const vec3d start = get_pylon_wire_point(&raw->fixed.position, raw->fixed.heading, own.wire_points[wire][0], own.wire_points[wire][1]);
		if (!next_stands)
		{
			// Straight down from the attachment point: a wire at height 28.8 on the pylon ends at
			// 8.8.
			const vec3d line[2] = {start, {start.x, start.y - HANGING_WIRE_LENGTH, start.z}};
			insert_3d_polyline_into_scene(2, 0.0f, 0, wire_colour, line);
			continue;
		}
		const vec3d end = get_pylon_wire_point(&next->fixed.position, next->fixed.heading, other.wire_points[wire][0], other.wire_points[wire][1]);
		vec3d points[6];
		for (int i = 0; i < 5; i++)
		{
			const float t = (float)i / 6.0f;
			points[i] = {start.x + (end.x - start.x) * t, start.y + (end.y - start.y) * t, start.z + (end.z - start.z) * t};
			// The first point stays on the attachment. Points 1 to 4 are lowered by 8.96, 13.44,
			// 13.44 and 8.96.
			if (i > 0)
				points[i].y -= wire_sag[i] * WIRE_SAG;
		}
		// Set from the far attachment itself, so the wire meets the other pylon exactly and
		// without sag.
		points[5] = end;
		insert_3d_polyline_into_scene(6, 0.0f, 0, wire_colour, points);
	}
}

int pylon_collision(int, entity *receiver, entity *sender, entity_argument_reader *args)
{
	const float factor = get_entity_arguments_left(args) > 0 ? (float)read_entity_argument_float(args) : 1.0f;
	// The strike lowers the level through the installed weapon damage model, starting from 1000
	// unless the attributes said otherwise. With no model installed the level stays as it is.
	damage_fixed_entity_with_weapon(receiver, sender, factor);
	if (get_local_entity_int_value(receiver, INT_TYPE_DAMAGE_LEVEL) <= 0)
		kill_client_server_entity(receiver);
	return 1;
}

void pack_nothing(entity *, int)
{
}

void unpack_nothing(entity *, int, int)
{
}

std::string read_file(const char *path)
{
	void *view = load_mapped_file(path);
	const std::int64_t size = get_mapped_file_size(view);
	// Built with an explicit length because the data is binary and may hold zero bytes. The copy
	// must be made before the view is unmapped.
	std::string bytes(static_cast<const char *>(view), (std::size_t)size);
	unload_mapped_file(view);
	return bytes;
}

void normalise_direction(vec3d *v)
{
	// Only x and z are tested; the callers pass y as 0. Below a length of about a millionth the
	// direction becomes zero, which adds nothing to a sum and avoids a division by zero.
	if (v->x * v->x + v->z * v->z > 1.0e-12f)
		normalise_3d_vector(v);
	else
		*v = {0.0f, 0.0f, 0.0f};
}

void create_line(const utility_network &network, const utility_line &line)
{
	const vec3d &start_node = network.nodes[(std::size_t)line.start_node];
	const vec3d &end_node = network.nodes[(std::size_t)line.end_node];
	const int count = (int)line.pylons.size();
	entity *previous = nullptr, *before_previous = nullptr;
	// A pylon's heading needs the point after it, so each pass creates one pylon and then turns
	// the one before it. The last is turned after the loop, towards the end node.
	for (int i = 0; i < count; i++)
	{
		// The first test wins, so a line with a single pylon gets a start terminator. Four pylons
		// give start, standard, standard, end.
		const int sub_type = i == 0 ? FIXED_ELECTRICITY_PYLON_START_TERMINATOR
			: (i == count - 1 ? FIXED_ELECTRICITY_PYLON_END_TERMINATOR : FIXED_ELECTRICITY_PYLON_STANDARD);
		const vec3d &p = line.pylons[(std::size_t)i];
		// The heading of 0 holds only until the next pass. The argument list is variadic, so the
		// pointer is cast to the plain type that is read back.
		entity *pylon = create_local_entity(ENTITY_TYPE_PYLON, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, sub_type, ENTITY_ATTR_VEC3D,
			VEC3D_TYPE_POSITION, p.x, p.y, p.z, ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_HEADING, 0.0, ENTITY_ATTR_PTR_VALUE, PTR_TYPE_SUCC,
			(void *)previous, ENTITY_ATTR_END);
		if (previous)
		{
			// The line's first pylon has no neighbour behind it, so the start node serves as its
			// previous point.
			const vec3d before = before_previous ? get_pylon_data(before_previous)->fixed.position : start_node;
			set_pylon_heading(previous, &before, &p, 1);
		}
		before_previous = previous;
		previous = pylon;
	}
	// Null only for a line without pylons, which makes nothing.
	if (previous)
	{
		const vec3d before = before_previous ? get_pylon_data(before_previous)->fixed.position : start_node;
		set_pylon_heading(previous, &before, &end_node, 0);
	}
}

}  // namespace

int load_utility_network(const char *map_folder, utility_network *network)
{
	char nde_path[1024], wp_path[1024];
	std::snprintf(nde_path, sizeof nde_path, "%s\\%s", map_folder, "route\\utildata.nde");
	std::snprintf(wp_path, sizeof wp_path, "%s\\%s", map_folder, "route\\utildata.wp");
	if (!check_file_exists(nde_path))
		return 0;
	std::string error;
	const std::string nodes = read_file(nde_path);
	// The nodes are read before the lines, because a line names its two end nodes by index into
	// them.
	if (!read_utility_network_nodes(reinterpret_cast<const unsigned char *>(nodes.data()), nodes.size(), network, &error))
		report_fatal_error("Bad utility network file %s: %s", nde_path, error.c_str());
	const std::string lines = read_file(wp_path);
	if (!read_utility_network_lines(reinterpret_cast<const unsigned char *>(lines.data()), lines.size(), network, &error))
		report_fatal_error("Bad utility network file %s: %s", wp_path, error.c_str());
	return 1;
}

void create_pylon_entities_in_map_folder(int mode, const char *map_folder)
{
	// Tested before the comms model, so a mode that makes no pylons may be used from any role.
	if (mode == 2 || !map_folder)
		return;
	if (get_comms_model() != COMMS_MODEL_SERVER)
		report_fatal_error("ASSERT get_comms_model () == COMMS_MODEL_SERVER (py_creat)");
	utility_network network;
	if (!load_utility_network(map_folder, &network))
		return;
	create_pylon_lines(&network);
}

void create_pylon_lines(const utility_network *network)
{
	for (const utility_line &line : network->lines)
		create_line(*network, line);
}

void create_pylon_entities(int mode)
{
	create_pylon_entities_in_map_folder(mode, get_front_end_session_functions().get_session_map_directory());
}

void set_pylon_heading(entity *pylon, const vec3d *previous, const vec3d *next, int has_follower)
{
	const vec3d p = get_pylon_data(pylon)->fixed.position;
	vec3d u = {next->x - p.x, 0.0f, next->z - p.z};
	vec3d v = {p.x - previous->x, 0.0f, p.z - previous->z};
	// a pylon standing on its node (or on its neighbour) takes the other side's
	// direction alone rather than a heading of no number
	normalise_direction(&u);
	normalise_direction(&v);
	// The sum of two unit vectors halves the angle between them, however far apart the pylons
	// stand. Coming from (0, 0) through (0, 100) to (100, 100) in x and z, v is (0, 1), u is (1,
	// 0), and the heading is a quarter of pi, about 0.785. Opposite directions cancel out and give
	// heading 0.
	vec3d w = {u.x + v.x, 0.0f, u.z + v.z};
	normalise_direction(&w);
	float heading = std::atan2(w.x, w.z);
	// atan2 gives -pi to pi, so adding pi cannot go below zero, and fmod brings a full turn back
	// to 0. A heading of 0.785 becomes about 3.927.
	if (!has_follower)
		heading = std::fmod(heading + 3.14159265f, 2.0f * 3.14159265f);
	// Brings the result into the range from 0 to a full turn: minus half pi becomes one and a half
	// pi.
	if (heading < 0.0f)
		heading += 2.0f * 3.14159265f;
	set_local_entity_float_value(pylon, FLOAT_TYPE_HEADING, heading);
}

int get_pylon_wire_level_limit(float range)
{
	// A range equal to a bound falls into the next band. At 1000 the limit is 2, which draws the
	// four wires of levels 0 and 1; at 800 it is 2 as well.
	if (range < 800.0f)
		return 3;
	if (range < 1600.0f)
		return 2;
	if (range < 4000.0f)
		return 1;
	return 0;
}

vec3d get_pylon_wire_point(const vec3d *position, float heading, float x, float y)
{
	// The across axis is (cos, -sin) in x and z, at right angles to the heading's (sin, cos).
	// Heading 0 puts the point along +x, a quarter turn along -z.
	return {position->x + x * std::cos(heading), position->y + y, position->z - x * std::sin(heading)};
}

void pack_pylon_alive_states(int pack_mode)
{
	// Must match the test on the unpacking side, since a block written but not read would shift
	// all that follows it.
	if (pack_mode == PACK_MODE_BROWSE_TRANSFER)
		return;
	pack_type_alive_states(ENTITY_TYPE_PYLON);
}

namespace {

void set_pylon_alive_state(entity *en, int alive)
{
	fixed_data *raw = get_fixed_data(en);
	// Written straight to the record, so restoring a fallen pylon makes no crater or fire. A
	// standing one keeps the shape its creation chose.
	set_fixed_alive(raw, alive);
	if (!alive)
		set_fixed_shape(raw, OBJECT_3D_PYLON_DAMAGE);
}

}  // namespace

void unpack_pylon_alive_states(int pack_mode)
{
	if (pack_mode == PACK_MODE_BROWSE_TRANSFER)
		return;
	read_type_alive_states(ENTITY_TYPE_PYLON, "pylons", set_pylon_alive_state);
}

void overload_pylon_functions(void)
{
	const int type = ENTITY_TYPE_PYLON;
	// The base forms go in first; the assignments after this replace them where a pylon differs.
	overload_fixed_functions(type);
	set_entity_type_data_size(type, sizeof(pylon_data));
	fn_create_local_entity[type] = create_local;
	fn_destroy_local_entity[type] = destroy_local;
	fn_destroy_local_entity_family[type] = destroy_local_fixed_entity_family;
	fn_destroy_client_server_entity[type][COMMS_MODEL_SERVER] = destroy_server_fixed_entity;
	fn_destroy_client_server_entity[type][COMMS_MODEL_CLIENT] = destroy_client_fixed_entity;
	fn_destroy_client_server_entity_family[type][COMMS_MODEL_SERVER] = destroy_server_fixed_entity;
	fn_destroy_client_server_entity_family[type][COMMS_MODEL_CLIENT] = destroy_client_fixed_entity;
	fn_kill_local_entity[type] = kill_local;
	fn_kill_client_server_entity[type][COMMS_MODEL_SERVER] = kill_server_fixed_entity;
	fn_kill_client_server_entity[type][COMMS_MODEL_CLIENT] = kill_client_fixed_entity;
	fn_draw_local_entity_3d_object[type] = draw_local;
	for (int i : {INT_TYPE_DAMAGE_LEVEL, INT_TYPE_TARGET_SYMBOL_TYPE, INT_TYPE_TARGET_TYPE, INT_TYPE_TASK_TARGET_TYPE, INT_TYPE_WARHEAD_EFFECTIVE_CLASS})
		fn_get_local_entity_int_value[type][i] = get_int;
	fn_set_local_entity_int_value[type][INT_TYPE_DAMAGE_LEVEL] = set_int;
	fn_set_local_entity_raw_int_value[type][INT_TYPE_DAMAGE_LEVEL] = set_int;
	install_client_server_int_value(type, INT_TYPE_DAMAGE_LEVEL);
	// Placed after the base forms so that the checked setter is the one a client uses for the sub
	// type.
	fn_set_client_server_entity_int_value[type][INT_TYPE_ENTITY_SUB_TYPE][COMMS_MODEL_CLIENT] = set_client_sub_type;
	fn_pack_local_entity_data[type] = pack_nothing;
	fn_unpack_local_entity_data[type] = unpack_nothing;
	fn_get_local_entity_ptr_value[type][PTR_TYPE_SUCC] = get_ptr;
	fn_set_local_entity_ptr_value[type][PTR_TYPE_SUCC] = set_ptr;
	for (int i = 0; i < NUM_WIRES; i++)
	{
		// Spreads i over -1 to 1 in steps of 0.4; the parabola below then gives 0, 0.64, 0.96,
		// 0.96, 0.64 and 0.
		const float t = -1.0f + 2.0f * 0.2f * (float)i;
		wire_sag[i] = 1.0f - t * t;
	}
	set_session_block_functions(SESSION_BLOCK_PYLONS, pack_pylon_alive_states, unpack_pylon_alive_states);
}

void overload_pylon_message_responses(void)
{
	// Called first, so that the pylon's own collision response replaces the one of the base.
	overload_fixed_message_responses(ENTITY_TYPE_PYLON);
	fn_notify_local_entity[ENTITY_TYPE_PYLON][COLLISION] = pylon_collision;
}
