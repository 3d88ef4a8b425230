// The waypoint entity type.

#include "source/entity/special/waypoint/waypoint.h"

#include <cmath>
#include <cstdlib>

#include "engine/system/fatal.h"
#include "engine/system/timing.h"
#include "engine/terrain/terrain_3d.h"
#include "engine/terrain/terrain_elevation.h"
#include "source/entity/special/force/force.h"
#include "source/entity/special/force/force_names.h"
#include "source/entity/special/task/task.h"
#include "source/entity/special/task/task_names.h"
#include "source/entity/special/group/formation.h"
#include "source/entity/special/waypoint/route_network_access.h"
#include "source/entity/system/en_type_parts.h"
#include "source/entity/system/entity.h"
#include "source/entity/system/en_world.h"
#include "source/misc/terrain_type_classes.h"

namespace {

// A named array with static storage, because a string literal cannot be a template argument for
// the accessors below.
constexpr char this_file[] = __FILE__;

// The data behind a waypoint's raw pointer. The fields are plain ints even where a bit width is
// noted: the widths are kept by mask_int on the setters and by the masks in unpack_local_data, so
// a direct write must keep to them itself.
struct waypoint_block
{
	int sub_type;
	int criteria;
	// All three are in milliseconds. time is compared with the system clock, while delta_time is
	// the length of a wait and the value the running timer is reloaded with.
	int time, delta_time, timer;
	float radius;
	// What the point demands of an arriving member, apart from the heading and altitude further
	// down: the float accessors reach those two and not these.
	float reach_heading, reach_altitude;
	float velocity;
	list_root current_waypoint_root;
	// Its parent, when there is one, is the first choice of target in steer_attack.
	list_link dependent_link;
	// The parent is a task for a point of a route, or a mobile for an internal waypoint that the
	// mobile steers by.
	list_link waypoint_link;
	// Bit masks with one bit for each formation position, so position 3 is bit 8. Positions are
	// taken modulo 32 wherever a bit is made.
	int members_pursuing, members_waiting, members_reached;
	float altitude, heading;
	int inside_hangar;
	// 0 uses the stored position, 1 moves and turns with the owner through SET_ENTITY_POSITION,
	// and 2 reads the position of position_entity.
	int position_type;   // 2 bits
	// 0 stands for no node, as destroy_local tests it.
	int route_node;      // 10 bits
	char tag;
	int terrain_check;   // 1 bit
	int formation;       // 16 bits
	vec3d position;
	entity *position_entity;
};

// The cast is unchecked, so the entity must be a waypoint of this type; the public functions that
// may meet another type ask waypoint_type_installed first.
waypoint_block *get_data(entity *en)
{
	return static_cast<waypoint_block *>(en->raw);
}

// Null for an unlinked point and for an internal waypoint, whose parent is a mobile. Callers use
// that to skip work that concerns routes.
entity *get_task(entity *waypoint)
{
	entity *parent = get_data(waypoint)->waypoint_link.parent;
	return parent && get_local_entity_type(parent) == ENTITY_TYPE_TASK ? parent : nullptr;
}

// ---- attributes ----

char get_char(entity *en, int char_type)
{
	if (char_type != CHAR_TYPE_TAG)
		report_invalid_char_type(en, char_type, __FILE__, __LINE__);
	return get_data(en)->tag;
}

void set_char(entity *en, int char_type, char value)
{
	if (char_type != CHAR_TYPE_TAG)
		report_invalid_char_type(en, char_type, __FILE__, __LINE__);
	get_data(en)->tag = value;
}

// One mapping serves the getter and both setters. A null result means the value is not stored, and
// get_int then tries the computed ones.
int *get_int_field(waypoint_block *d, int int_type)
{
	switch (int_type)
	{
		case INT_TYPE_ENTITY_SUB_TYPE: return &d->sub_type;
		case INT_TYPE_DELTA_TIME: return &d->delta_time;
		case INT_TYPE_INSIDE_HANGAR: return &d->inside_hangar;
		case INT_TYPE_MEMBERS_PURSUING: return &d->members_pursuing;
		case INT_TYPE_MEMBERS_REACHED: return &d->members_reached;
		case INT_TYPE_MEMBERS_WAITING: return &d->members_waiting;
		case INT_TYPE_POSITION_TYPE: return &d->position_type;
		case INT_TYPE_ROUTE_NODE: return &d->route_node;
		case INT_TYPE_TERRAIN_CHECK: return &d->terrain_check;
		case INT_TYPE_TIME: return &d->time;
		case INT_TYPE_TIMER: return &d->timer;
		case INT_TYPE_WAYPOINT_CRITERIA: return &d->criteria;
		case INT_TYPE_WAYPOINT_FORMATION: return &d->formation;
		default: return nullptr;
	}
}

// The icon depends on the side of the task and on whether this is a target point: a blue target
// gives 410, and a target of another side 441. Without a task there is no side to go by, so the
// answer is 0.
int get_2d_symbol_icon(entity *en)
{
	entity *task = get_task(en);
	if (!task)
		return 0;
	const int target = get_data(en)->sub_type == WAYPOINT_TARGET;
	if (get_local_entity_int_value(task, INT_TYPE_SIDE) == SIDE_BLUE_FORCE)
		return target ? 410 : 409;
	return target ? 441 : 440;
}

// The ground is sampled under formation place 0, which may lie away from the point, and the
// point's own height must exceed it by more than 1. With ground at 120, a point at 120.5 is not
// airborne and one at 121.5 is. Without loaded terrain the ground counts as 0.
int get_airborne(entity *en)
{
	vec3d p;
	get_waypoint_formation_position(0, en, &p);
	const float ground = terrain_3d_map.loaded ? get_terrain_elevation(p.x, p.z, nullptr) : 0.0f;
	vec3d own;
	get_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &own);
	return own.y > ground + 1.0f;
}

// Stored fields come first; what remains is worked out on request from the task, the terrain or
// the waypoint database.
int get_int(entity *en, int int_type)
{
	waypoint_block *d = get_data(en);
	if (int *field = get_int_field(d, int_type))
		return *field;
	switch (int_type)
	{
		case INT_TYPE_2D_SYMBOL_ICON: return get_2d_symbol_icon(en);
		case INT_TYPE_AIRBORNE_WAYPOINT: return get_airborne(en);
		case INT_TYPE_IDENTIFY_WAYPOINT: return 1;
		case INT_TYPE_PLANNER_MOVEABLE: return get_waypoint_database_planner_moveable(d->sub_type);
		case INT_TYPE_VERBOSE_OPERATIONAL_STATE: return get_waypoint_database_verbose_operational_state(d->sub_type);
		default: report_invalid_int_type(en, int_type, __FILE__, __LINE__); return 0;
	}
}

// Cuts a value to the width its field is packed and unpacked with, so that both ends hold the same
// number. A route node of 1025, for example, becomes 1. Types not listed pass through whole.
int mask_int(int int_type, int value)
{
	switch (int_type)
	{
		case INT_TYPE_POSITION_TYPE: return value & 3;
		case INT_TYPE_ROUTE_NODE: return value & 0x3ff;
		case INT_TYPE_TERRAIN_CHECK: return value & 1;
		case INT_TYPE_WAYPOINT_CRITERIA:
		case INT_TYPE_WAYPOINT_FORMATION: return value & 0xffff;
		default: return value;
	}
}

// The setter without side effects: it is installed as the raw setter and also does the storing for
// set_int.
constexpr auto set_raw_int = set_int_field_value<waypoint_block, get_int_field, mask_int, this_file>;

void set_int(entity *en, int int_type, int value)
{
	// The store must come first, since tag_task_waypoints reads the sub-types back from the
	// waypoints.
	set_raw_int(en, int_type, value);
	// a new kind of point changes the route's letters
	if (int_type == INT_TYPE_ENTITY_SUB_TYPE)
		if (entity *task = get_task(en))
			tag_task_waypoints(task);
}

float *get_float_field(waypoint_block *d, int float_type)
{
	switch (float_type)
	{
		case FLOAT_TYPE_ALTITUDE: return &d->altitude;
		case FLOAT_TYPE_HEADING: return &d->heading;
		case FLOAT_TYPE_RADIUS: return &d->radius;
		case FLOAT_TYPE_VELOCITY: return &d->velocity;
		default: return nullptr;
	}
}

constexpr auto get_float = get_float_field_value<waypoint_block, get_float_field, this_file>;
constexpr auto set_float = set_float_field_value<waypoint_block, get_float_field, this_file>;

// With position type 2 this is the followed entity's own position, so the point moves along
// without being updated. A write through the pointer would then move that entity. If no entity is
// set, the stored position serves instead.
vec3d *get_position_ptr(entity *en, int vec3d_type)
{
	if (vec3d_type != VEC3D_TYPE_POSITION)
		report_invalid_vec3d_type(en, vec3d_type, __FILE__, __LINE__);
	waypoint_block *d = get_data(en);
	if (d->position_type == 2 && d->position_entity)
		return get_local_entity_vec3d_ptr(d->position_entity, VEC3D_TYPE_POSITION);
	return &d->position;
}

void get_position(entity *en, int vec3d_type, vec3d *value)
{
	*value = *get_position_ptr(en, vec3d_type);
}

void set_position(entity *en, int vec3d_type, const vec3d *value)
{
	if (vec3d_type != VEC3D_TYPE_POSITION)
		report_invalid_vec3d_type(en, vec3d_type, __FILE__, __LINE__);
	// Goes to the stored position even while the point follows an entity, so it shows only once
	// the position type is changed or the entity is cleared.
	get_data(en)->position = *value;
}

void *get_ptr(entity *en, int ptr_type)
{
	if (ptr_type != PTR_TYPE_POSITION_ENTITY)
		report_invalid_ptr_type(en, ptr_type, __FILE__, __LINE__);
	return get_data(en)->position_entity;
}

void set_ptr(entity *en, int ptr_type, void *value)
{
	if (ptr_type != PTR_TYPE_POSITION_ENTITY)
		report_invalid_ptr_type(en, ptr_type, __FILE__, __LINE__);
	// Kept as a bare pointer without a list link, so the followed entity does not have this point
	// among its children.
	get_data(en)->position_entity = static_cast<entity *>(value);
}

// ---- creation and destruction ----

entity *create_local(int type, int index, const entity_argument_list *attributes)
{
	entity *en = allocate_local_entity(type, index);
	if (!en)
		return nullptr;
	waypoint_block *d = get_data(en);
	// These defaults go in before the attributes, so a creator need pass only what differs. The
	// radius of 5 is squared for the range test, which makes the limit 25.
	d->sub_type = WAYPOINT_NAVIGATION;
	d->criteria = CRITERIA_MIN_RADIUS;
	d->radius = 5.0f;
	d->velocity = 20.0f;
	d->terrain_check = 1;
	d->formation = 15;
	d->position = {middle_map_x, middle_map_y, middle_map_z};
	set_local_entity_attributes(en, attributes);
	// The attributes may have written parents and a predecessor straight into the link fields.
	// They are taken out and the links cleared, because the insertions below must start from an
	// unlinked entity and make the links on both sides themselves.
	entity *dependent_parent = d->dependent_link.parent;
	entity *parent = d->waypoint_link.parent;
	entity *pred = d->waypoint_link.child_pred;
	d->dependent_link = {};
	d->waypoint_link = {};
	if (dependent_parent)
		insert_local_entity_into_parents_child_list(en, LIST_TYPE_TASK_DEPENDENT, dependent_parent, nullptr);
	// The predecessor decides the place in the route; the dependent list above is given none.
	if (parent)
		insert_local_entity_into_parents_child_list(en, LIST_TYPE_WAYPOINT, parent, pred);
	return en;
}

void destroy_local(entity *en)
{
	// The order matters throughout: the task is needed for the recon mark, so the point leaves its
	// route after that, and the memory is freed when no list refers to it.
	waypoint_block *d = get_data(en);
	// a recon point gives up its side's mark on the node it looks at
	if (d->sub_type == WAYPOINT_RECON && d->route_node)
		if (entity *task = get_task(en))
		{
			// Side and movement type both come from the task, because the waypoint holds neither.
			// A recon point without a task leaves the node's mark alone.
			const int side = get_local_entity_int_value(task, INT_TYPE_SIDE);
			clear_route_node_recon_side(get_local_entity_int_value(task, INT_TYPE_MOVEMENT_TYPE), d->route_node, side);
		}
	// Movers that have this as their current waypoint are detached and live on without one.
	unlink_local_entity_children(en, LIST_TYPE_CURRENT_WAYPOINT);
	delete_local_entity_from_parents_child_list(en, LIST_TYPE_TASK_DEPENDENT);
	delete_local_entity_from_parents_child_list(en, LIST_TYPE_WAYPOINT);
	free_local_entity(en);
}

// ---- packing ----

void pack_position(entity *en, waypoint_block *d)
{
	// A relative point has its meaning through its owner's movements, so an attempt to pack one
	// ends in a fatal error.
	if (d->position_type == 1)
		report_fatal_error("WP_PACK: internal waypoint with relative position");
	// The stored position is packed even for a following point, and the reference beside it lets
	// the receiver follow the same entity.
	pack_vec3d(en, VEC3D_TYPE_POSITION, &d->position);
	pack_entity_safe_ptr(d->position_entity);
}

void unpack_position(entity *en, waypoint_block *d)
{
	unpack_vec3d(en, VEC3D_TYPE_POSITION, &d->position);
	d->position_entity = unpack_entity_safe_ptr();
}

// Decides whether the point goes into a record at all. Points of anti-aircraft and of the landing,
// take-off and holding tasks stay out; points without a parent and those of other parents go in,
// subject to the pack mode.
bool packed(entity *en)
{
	entity *parent = get_data(en)->waypoint_link.parent;
	if (!parent)
		return true;
	if (get_local_entity_type(parent) == ENTITY_TYPE_ANTI_AIRCRAFT)
		return false;
	if (get_local_entity_type(parent) == ENTITY_TYPE_TASK)
	{
		const int t = get_local_entity_int_value(parent, INT_TYPE_ENTITY_SUB_TYPE);
		return t != TASK_LANDING && t != TASK_LANDING_HOLDING && t != TASK_TAKEOFF && t != TASK_TAKEOFF_HOLDING;
	}
	return true;
}

// Writes one of two records, a full one for saved games and a shorter one for joining machines.
// unpack_local_data must read the same fields in the same order and under the same types, so a
// change here needs its twin there.
void pack_local_data(entity *en, int pack_mode)
{
	waypoint_block *d = get_data(en);
	// Returns before the entity type is written, so a point left out leaves no trace in the
	// record.
	if (!packed(en))
		return;
	if (pack_mode == PACK_MODE_SAVED_GAME)
	{
		pack_entity_type(get_local_entity_type(en));
		pack_entity_safe_ptr(en);
		pack_int_value(en, INT_TYPE_ENTITY_SUB_TYPE, d->sub_type);
		pack_int_value(en, INT_TYPE_WAYPOINT_CRITERIA, d->criteria);
		pack_int_value(en, INT_TYPE_TIME, d->time);
		pack_int_value(en, INT_TYPE_DELTA_TIME, d->delta_time);
		// The altitude type is used twice in this record, here for the demanded value and below
		// for the point's own. Order is all that tells them apart, and the same goes for the
		// heading.
		pack_float_value(en, FLOAT_TYPE_ALTITUDE, d->reach_altitude);
		pack_float_value(en, FLOAT_TYPE_HEADING, d->reach_heading);
		pack_float_value(en, FLOAT_TYPE_RADIUS, d->radius);
		// The velocity travels under the high velocity type, which the unpacking must use too.
		pack_float_value(en, FLOAT_TYPE_HIGH_VELOCITY, d->velocity);
		pack_list_link(en, LIST_TYPE_WAYPOINT, &d->waypoint_link);
		pack_list_root(en, LIST_TYPE_CURRENT_WAYPOINT, &d->current_waypoint_root);
		pack_list_link(en, LIST_TYPE_TASK_DEPENDENT, &d->dependent_link);
		pack_int_value(en, INT_TYPE_MEMBERS_PURSUING, d->members_pursuing);
		pack_int_value(en, INT_TYPE_MEMBERS_WAITING, d->members_waiting);
		pack_int_value(en, INT_TYPE_MEMBERS_REACHED, d->members_reached);
		pack_float_value(en, FLOAT_TYPE_ALTITUDE, d->altitude);
		pack_float_value(en, FLOAT_TYPE_HEADING, d->heading);
		pack_int_value(en, INT_TYPE_INSIDE_HANGAR, d->inside_hangar);
	}
	else if (pack_mode == PACK_MODE_JOIN_TRANSFER)
	{
		// only the internal waypoints of mobiles
		entity *parent = d->waypoint_link.parent;
		// Route points are turned away here before anything is written, as are points without a
		// parent.
		if (!parent || get_local_entity_type(parent) == ENTITY_TYPE_TASK)
			return;
		pack_entity_type(get_local_entity_type(en));
		pack_entity_safe_ptr(en);
		pack_int_value(en, INT_TYPE_ENTITY_SUB_TYPE, d->sub_type);
		// A single bit covers the plain radius criterion and spares the criteria, time and
		// demanded altitude. A 0 bit announces that these three follow.
		if (d->criteria == CRITERIA_MIN_RADIUS)
			pack_unsigned_data(1, 1);
		else
		{
			pack_unsigned_data(0, 1);
			pack_int_value(en, INT_TYPE_WAYPOINT_CRITERIA, d->criteria);
			pack_int_value(en, INT_TYPE_TIME, d->time);
			pack_float_value(en, FLOAT_TYPE_ALTITUDE, d->reach_altitude);
		}
		pack_float_value(en, FLOAT_TYPE_HIGH_VELOCITY, d->velocity);
		// A plain reference takes the place of the list link; the receiver inserts the point into
		// the parent's list itself.
		pack_entity_safe_ptr(parent);
		pack_float_value(en, FLOAT_TYPE_ALTITUDE, d->altitude);
		pack_int_value(en, INT_TYPE_INSIDE_HANGAR, d->inside_hangar);
	}
	else
		return;
	// both records end with where the point is, as the unpack reads them
	pack_int_value(en, INT_TYPE_POSITION_TYPE, d->position_type);
	pack_int_value(en, INT_TYPE_ROUTE_NODE, d->route_node);
	pack_char_value(en, CHAR_TYPE_TAG, d->tag);
	pack_int_value(en, INT_TYPE_TERRAIN_CHECK, d->terrain_check);
	pack_int_value(en, INT_TYPE_WAYPOINT_FORMATION, d->formation);
	pack_position(en, d);
}

void unpack_local_data(entity *, int type, int pack_mode)
{
	// When no entity comes back, the function returns without reading any of the fields below.
	entity *en = allocate_unpacked_local_entity(type, pack_mode);
	if (!en)
		return;
	waypoint_block *d = get_data(en);
	d->sub_type = unpack_int_value(en, INT_TYPE_ENTITY_SUB_TYPE);
	if (pack_mode == PACK_MODE_SAVED_GAME)
	{
		// The fields are written directly here, past the setters, so the widths that mask_int
		// keeps have to be applied by hand.
		d->criteria = unpack_int_value(en, INT_TYPE_WAYPOINT_CRITERIA) & 0xffff;
		d->time = unpack_int_value(en, INT_TYPE_TIME);
		d->delta_time = unpack_int_value(en, INT_TYPE_DELTA_TIME);
		d->reach_altitude = unpack_float_value(en, FLOAT_TYPE_ALTITUDE);
		d->reach_heading = unpack_float_value(en, FLOAT_TYPE_HEADING);
		d->radius = unpack_float_value(en, FLOAT_TYPE_RADIUS);
		d->velocity = unpack_float_value(en, FLOAT_TYPE_HIGH_VELOCITY);
		// Links and roots are restored as saved, without insertion, which preserves the order of
		// the route and the lists of movers.
		unpack_list_link(en, LIST_TYPE_WAYPOINT, &d->waypoint_link);
		unpack_list_root(en, LIST_TYPE_CURRENT_WAYPOINT, &d->current_waypoint_root);
		unpack_list_link(en, LIST_TYPE_TASK_DEPENDENT, &d->dependent_link);
		d->members_pursuing = unpack_int_value(en, INT_TYPE_MEMBERS_PURSUING);
		d->members_waiting = unpack_int_value(en, INT_TYPE_MEMBERS_WAITING);
		d->members_reached = unpack_int_value(en, INT_TYPE_MEMBERS_REACHED);
		d->altitude = unpack_float_value(en, FLOAT_TYPE_ALTITUDE);
		d->heading = unpack_float_value(en, FLOAT_TYPE_HEADING);
		d->inside_hangar = unpack_int_value(en, INT_TYPE_INSIDE_HANGAR);
	}
	else
	{
		// Set beforehand, since a 1 bit means that no criteria follow in the record.
		d->criteria = CRITERIA_MIN_RADIUS;
		if (!unpack_unsigned_data(1))
		{
			d->criteria = unpack_int_value(en, INT_TYPE_WAYPOINT_CRITERIA) & 0xffff;
			d->time = unpack_int_value(en, INT_TYPE_TIME);
			d->reach_altitude = unpack_float_value(en, FLOAT_TYPE_ALTITUDE);
		}
		d->velocity = unpack_float_value(en, FLOAT_TYPE_HIGH_VELOCITY);
		// The reference is read into a local first, because the insertion waits until the
		// remaining fields of this part have been read.
		entity *parent = unpack_entity_safe_ptr();
		d->altitude = unpack_float_value(en, FLOAT_TYPE_ALTITUDE);
		d->inside_hangar = unpack_int_value(en, INT_TYPE_INSIDE_HANGAR);
		// A missing parent, or one whose type keeps no waypoint list, leaves the point unlinked;
		// the fields below are still read, so the record stays in step.
		if (parent && get_entity_type_list_root_served(get_local_entity_type(parent), LIST_TYPE_WAYPOINT))
			insert_local_entity_into_parents_child_list(en, LIST_TYPE_WAYPOINT, parent, nullptr);
	}
	d->position_type = unpack_int_value(en, INT_TYPE_POSITION_TYPE) & 3;
	d->route_node = unpack_int_value(en, INT_TYPE_ROUTE_NODE) & 0x3ff;
	d->tag = unpack_char_value(en, CHAR_TYPE_TAG);
	d->terrain_check = unpack_int_value(en, INT_TYPE_TERRAIN_CHECK) & 1;
	d->formation = unpack_int_value(en, INT_TYPE_WAYPOINT_FORMATION) & 0xffff;
	unpack_position(en, d);
}

// ---- messages ----

int response_to_link_parent(int, entity *receiver, entity *sender, entity_argument_reader *args)
{
	// Answers both LINK_PARENT and UNLINK_PARENT: a point that joins or leaves a task shifts the
	// letters of the others, so the whole route is tagged again. Without an argument the list type
	// becomes -1, which matches no list.
	const int list_type = get_entity_arguments_left(args) > 0 ? read_entity_argument_int(args) : -1;
	if (list_type == LIST_TYPE_WAYPOINT && sender && get_local_entity_type(sender) == ENTITY_TYPE_TASK)
		tag_task_waypoints(sender);
	(void)receiver;
	return 1;
}

// Carries a relative point along with its owner, keeping its place as seen from the owner. The
// sender must still be at its old position when it sends this, because the offset is measured from
// there; the new position and heading come as arguments.
int response_to_set_entity_position(int, entity *receiver, entity *sender, entity_argument_reader *args)
{
	waypoint_block *d = get_data(receiver);
	const vec3d *p = static_cast<const vec3d *>(read_entity_argument_pointer(args));
	const float heading = (float)read_entity_argument_float(args);
	if (d->position_type != 1 || !sender || !p)
		return 1;
	vec3d old;
	get_local_entity_vec3d(sender, VEC3D_TYPE_POSITION, &old);
	const vec3d v = {d->position.x - old.x, d->position.y - old.y, d->position.z - old.z};
	// Only the change of heading turns the offset. An owner that goes from (100, 0, 100) to (200,
	// 0, 100) and turns by 90 degrees takes an offset of (0, 0, 10) to (10, 0, 0), and the point
	// lands at (210, 0, 100).
	const float r = heading - d->heading;
	const float c = std::cos(r), s = std::sin(r);
	const vec3d moved = {c * v.x + s * v.z + p->x, v.y + p->y, c * v.z - s * v.x + p->z};
	set_local_entity_vec3d(receiver, VEC3D_TYPE_POSITION, &moved);
	// Remembered so that the next message turns the point by the new difference alone.
	d->heading = heading;
	return 1;
}

int count_bits(int v)
{
	int n = 0;
	// Each turn clears the lowest set bit, so binary 1011 takes three turns and gives 3.
	for (; v; v &= v - 1)
		n++;
	return n;
}

entity *get_member_group(entity *member)
{
	// The type is asked first, because not every mobile has a member link to look up.
	if (!get_entity_type_list_link_served(get_local_entity_type(member), LIST_TYPE_MEMBER))
		return nullptr;
	return get_local_entity_parent(member, LIST_TYPE_MEMBER);
}

// The fly-past test: the member's step this frame towards its internal waypoint passes
// within the radius (by the approximate 2D range).
bool flies_past(entity *member, float radius)
{
	// The step is measured against the member's own internal waypoint and not against the route
	// point being judged. A member without one has not flown past.
	entity *internal = get_entity_type_list_root_served(get_local_entity_type(member), LIST_TYPE_WAYPOINT)
		? get_local_entity_first_child(member, LIST_TYPE_WAYPOINT) : nullptr;
	if (!internal)
		return false;
	vec3d t, p, motion;
	get_local_entity_vec3d(internal, VEC3D_TYPE_POSITION, &t);
	get_local_entity_vec3d(member, VEC3D_TYPE_POSITION, &p);
	get_local_entity_vec3d(member, VEC3D_TYPE_MOTION_VECTOR, &motion);
	// Where the member will be at the end of this frame, with its motion per second scaled by the
	// frame time.
	const vec3d e = {p.x + motion.x * delta_time, p.y + motion.y * delta_time, p.z + motion.z * delta_time};
	if (get_approx_2d_range(&p, &t) <= radius || get_approx_2d_range(&e, &t) <= radius)
		return true;
	const float sx = e.x - p.x, sz = e.z - p.z;
	const float length = std::sqrt(sx * sx + sz * sz);
	// Both ends are outside the radius by now, and a step no longer than the radius is not
	// examined further.
	if (length <= radius)
		return false;
	// the perpendicular distance from t to the step, within the step
	const float along = ((t.x - p.x) * sx + (t.z - p.z) * sz) / length;
	// The nearest point of the line must lie on the step itself, not before its start or past its
	// end.
	if (along < 0.0f || along > length)
		return false;
	// The cross product over the length is the distance sideways. For a step from (0, 0) to (30,
	// 0), a target at (15, 3) and a radius of 5, both ends are about 15 away, along is 15 and
	// across is 3, so the member flies past.
	const float across = std::fabs((t.x - p.x) * sz - (t.z - p.z) * sx) / length;
	return across < radius;
}

// A jet that has come up to its target flies on across it to the start of its next run:
// this far past the target at its cruise speed, room to turn and line up again.
constexpr float attack_run_out_time = 25.0f;

// The position from which a jet attacks the target: the start of its next run, on past
// the target the way it came (straight on when over the target), at the target's height.
void get_member_attack_position(entity *member, entity *target, vec3d *position)
{
	vec3d p, t;
	get_local_entity_vec3d(member, VEC3D_TYPE_POSITION, &p);
	get_local_entity_vec3d(target, VEC3D_TYPE_POSITION, &t);
	float dx = t.x - p.x, dz = t.z - p.z;
	float length = std::sqrt(dx * dx + dz * dz);
	// Closer than 1 the direction to the target is too short to divide by, so the member's motion
	// gives it. A member without horizontal motion gets the z axis, which keeps the division below
	// sound.
	if (length < 1.0f)
	{
		vec3d motion;
		get_local_entity_vec3d(member, VEC3D_TYPE_MOTION_VECTOR, &motion);
		dx = motion.x, dz = motion.z;
		length = std::sqrt(dx * dx + dz * dz);
		if (length <= 0.0f)
			dx = 0.0f, dz = 1.0f, length = 1.0f;
	}
	// At a cruise speed of 200 the run starts 200 * 25 = 5000 past the target.
	const float run_out = get_local_entity_float_value(member, FLOAT_TYPE_CRUISE_VELOCITY) * attack_run_out_time;
	*position = {t.x + dx / length * run_out, t.y, t.z + dz / length * run_out};
	// Near the edge of the map this shortens the run or bends it aside.
	bound_position_to_map_area(position);
}

// An aircraft at its target point turns to attack what the point follows. A helicopter
// stays on the target, where it hovers and aims; a jet cannot, so it alternates: from
// following the target it flies on to the start of a new run, and from there it turns
// back onto the target.
void steer_attack(entity *member, waypoint_block *d)
{
	// The internal waypoint is what gets changed here, so the route point and the other members
	// that use it are not affected.
	entity *internal = get_entity_type_list_root_served(get_local_entity_type(member), LIST_TYPE_WAYPOINT)
		? get_local_entity_first_child(member, LIST_TYPE_WAYPOINT) : nullptr;
	if (!internal)
		return;
	// The entity the point depends on comes first, and the one it follows is the fallback.
	entity *target = d->dependent_link.parent ? d->dependent_link.parent : d->position_entity;
	const int jet = get_local_entity_type(member) == ENTITY_TYPE_FIXED_WING;
	// Position type 2 on the internal waypoint means that the jet has been following the target,
	// so this arrival starts the run out. The type is thus the memory of which half of the attack
	// the jet is in.
	if (jet && target && get_local_entity_int_value(internal, INT_TYPE_POSITION_TYPE) == 2)
	{
		vec3d start;
		get_member_attack_position(member, target, &start);
		// Back to a stored position, as otherwise the start of the run set next would be hidden
		// behind the followed entity.
		set_local_entity_int_value(internal, INT_TYPE_POSITION_TYPE, 0);
		set_local_entity_vec3d(internal, VEC3D_TYPE_POSITION, &start);
		// The start of the run is a fixed place on the map, so it is kept inside the map and above
		// the ground.
		set_local_entity_int_value(internal, INT_TYPE_TERRAIN_CHECK, 1);
		return;
	}
	// a jet back from its run start makes for the target even where the point follows none
	entity *followed = d->position_entity ? d->position_entity : jet ? target : nullptr;
	// A helicopter at a point that follows nothing keeps its internal waypoint as it is.
	if (!followed)
		return;
	set_local_entity_int_value(internal, INT_TYPE_POSITION_TYPE, 2);
	set_local_entity_ptr_value(internal, PTR_TYPE_POSITION_ENTITY, followed);
	// A followed target sets the height itself, so the terrain must not raise the place.
	set_local_entity_int_value(internal, INT_TYPE_TERRAIN_CHECK, 0);
}

int message_of_sub_type(int sub_type)
{
	// Indexed directly by sub-type, so the entries must keep the order of the sub-type enum and a
	// new sub-type needs its entry at the same index. An entry of -1 has no message. The index is
	// not tested, so it must be in range.
	static const int messages[NUM_ENTITY_SUB_TYPE_WAYPOINTS] = {WAYPOINT_APPROACH_REACHED, WAYPOINT_ATTACK_REACHED, WAYPOINT_CONVOY_REACHED,
		WAYPOINT_DEFEND_REACHED, WAYPOINT_DROP_OFF_REACHED, WAYPOINT_END_REACHED, WAYPOINT_ESCORT_REACHED, -1, -1,
		WAYPOINT_ESCORT_RESYNC_REACHED, WAYPOINT_FARP_RECON_REACHED, -1, WAYPOINT_INTERCEPT_REACHED, WAYPOINT_LAND_REACHED,
		WAYPOINT_LANDED_REACHED, WAYPOINT_LIFT_OFF_REACHED, WAYPOINT_LOOP_REACHED, WAYPOINT_LOWER_UNDERCARRIAGE_REACHED,
		WAYPOINT_NAVIGATION_REACHED, WAYPOINT_PICK_UP_REACHED, WAYPOINT_RAISE_UNDERCARRIAGE_REACHED, WAYPOINT_RECON_REACHED,
		WAYPOINT_REVERSE_CONVOY_REACHED, WAYPOINT_START_UP_REACHED, WAYPOINT_SUB_ROUTE_NAVIGATION_REACHED, WAYPOINT_TAKEN_OFF_REACHED,
		WAYPOINT_END_REACHED, WAYPOINT_TAXI_REACHED, WAYPOINT_TOUCH_DOWN_REACHED, WAYPOINT_TROOP_EXTRACT_REACHED,
		WAYPOINT_TROOP_INSERT_REACHED};
	return messages[sub_type];
}

int result_of_sub_type(int sub_type)
{
	// Tells the member how to go on after an arrival. Sub-types not listed give a plain yes.
	switch (sub_type)
	{
		case WAYPOINT_DEFEND: case WAYPOINT_LAND: case WAYPOINT_LANDED: case WAYPOINT_RECON: case WAYPOINT_TAKEN_OFF: case WAYPOINT_END:
			return WAYPOINT_REACHED_ROUTE_END;
		case WAYPOINT_ESCORT_RESYNC: return WAYPOINT_REACHED_VELOCITY_OR_HOLD;
		case WAYPOINT_LOOP: return WAYPOINT_REACHED_LOOP;
		default: return WAYPOINT_REACHED_YES;
	}
}

bool is_aircraft(entity *en)
{
	const int t = get_local_entity_type(en);
	return t == ENTITY_TYPE_HELICOPTER || t == ENTITY_TYPE_FIXED_WING;
}

void move_member_bit(entity *waypoint, entity *next, int bit)
{
	// Hands one member on: its pursuing bit leaves this point and is added to the next one's mask.
	// Without a next point the bit is simply dropped.
	waypoint_block *d = get_data(waypoint);
	d->members_pursuing &= ~bit;
	if (next)
		set_local_entity_int_value(next, INT_TYPE_MEMBERS_PURSUING, get_local_entity_int_value(next, INT_TYPE_MEMBERS_PURSUING) | bit);
}

// Judges whether a member has reached this point. The criteria are tested in turn until one fails;
// a failure or a running wait leaves the member pursuing, and an arrival informs the force,
// handles the special sub-types, passes the member to the next point and sends it the matching
// message.
int response_to_waypoint_reached(int, entity *receiver, entity *member, entity_argument_reader *args)
{
	waypoint_block *d = get_data(receiver);
	// A client judges sub-route navigation points alone and answers 0 for the others.
	if (get_comms_model() == COMMS_MODEL_CLIENT && d->sub_type != WAYPOINT_SUB_ROUTE_NAVIGATION)
		return 0;
	// A squared range. Below zero it asks for the fly-past test instead, and when it is not given
	// it counts as 0, which is inside any radius.
	double distance = get_entity_arguments_left(args) > 0 ? read_entity_argument_float(args) : 0.0;
	// The mask keeps the shift below within the width of an int.
	const int f = get_local_entity_int_value(member, INT_TYPE_FORMATION_POSITION) & 31;
	const int bit = 1 << f;
	int result = WAYPOINT_REACHED_CHECKS_NOT_FINISHED;
	int arrived = 1, wait = 0;
	// Walks the 16 criteria bits from the lowest up. The first failure sets a result and ends the
	// loop, so the lowest failing bit decides what the member is told.
	for (int check = 1; check <= 0x8000 && result == WAYPOINT_REACHED_CHECKS_NOT_FINISHED; check <<= 1)
	{
		if (!(d->criteria & check))
			continue;
		switch (check)
		{
			case CRITERIA_TIME:
				if ((int)get_system_milliseconds() < d->time)
					result = WAYPOINT_REACHED_WAITING, arrived = 0;
				break;
			case CRITERIA_DELTA_TIME:
				// A running timer is no failure: it is noted, and the remaining criteria still
				// have to pass before the wait counts.
				if (d->timer > 0)
					wait = 1;
				break;
			case CRITERIA_MIN_RADIUS:
			case CRITERIA_RADIUS_OR_FLY_PAST:
				// With a radius of 5, a squared range of 25 still counts as inside and 26 does
				// not.
				if (distance >= 0.0 ? distance > (double)d->radius * d->radius : !flies_past(member, d->radius))
					result = WAYPOINT_REACHED_OUTSIDE_RADIUS, arrived = 0;
				break;
			case CRITERIA_HEADING:
				// The tolerance is 10 degrees in radians. Players are exempt from it.
				if (!get_local_entity_int_value(member, INT_TYPE_PLAYER) &&
					std::fabs(get_local_entity_float_value(member, FLOAT_TYPE_HEADING) - d->reach_heading) > 0.1745329252f)
					result = WAYPOINT_REACHED_HEADING, arrived = 0;
				break;
			case CRITERIA_ALTITUDE:
			{
				vec3d p, place;
				get_local_entity_vec3d(member, VEC3D_TYPE_POSITION, &p);
				get_waypoint_formation_position(f, receiver, &place);
				// The height of the member's lowest point over its own place in the formation, not
				// over the waypoint. From 0.1 below to 0.07 above passes.
				const float u = p.y - get_local_entity_float_value(member, FLOAT_TYPE_CENTRE_OF_GRAVITY_TO_GROUND_DISTANCE) - place.y;
				if (u > 0.07f)
					result = WAYPOINT_REACHED_TOO_HIGH, arrived = 0;
				else if (u < -0.1f)
					result = WAYPOINT_REACHED_TOO_LOW, arrived = 0;
				break;
			}
			case CRITERIA_VELOCITY:
				if (std::fabs(get_local_entity_float_value(member, FLOAT_TYPE_VELOCITY) - d->velocity) > 5.0f)
					result = WAYPOINT_REACHED_VELOCITY_OR_HOLD, arrived = 0;
				break;
			case CRITERIA_TRANSMIT_DATA:
				// Passing uses the transmission up, on client and server alike, so one
				// transmission serves for one point.
				if (get_local_entity_int_value(member, INT_TYPE_TRANSMITTING_DATA))
					set_client_server_entity_int_value(member, INT_TYPE_TRANSMITTING_DATA, 0);
				else
					result = WAYPOINT_REACHED_NOT_TRANSMITTING, arrived = 0;
				break;
			case CRITERIA_LAST_TO_REACH:
			{
				entity *group = get_member_group(member);
				// A member without a group counts as a group of one and does not wait for others.
				const int n = group ? get_local_entity_int_value(group, INT_TYPE_MEMBER_COUNT) : 1;
				if (arrived)
				{
					d->members_waiting |= bit;
					d->members_reached |= bit;
				}
				// The marks stay between calls, so arrivals add up. In a group of four, the third
				// arrival gives 4 > 3 and waits; the fourth gives 4 > 4, which is false, and
				// releases the group.
				if (n > count_bits(d->members_waiting | d->members_reached))
					result = WAYPOINT_REACHED_WAITING, arrived = 0;
				break;
			}
			// A criteria bit without a case above stops the program.
			default: report_fatal_error("WP_MSGS: type = %d Invalid criteria check", d->sub_type);
		}
	}
	// Everything else has passed, so the wait runs: a frame of 0.02 seconds takes 20 off the
	// timer. The timer belongs to the point and is shared by the members that wait there.
	if (arrived && wait)
	{
		d->timer -= (int)(delta_time * 1000.0f);
		d->members_pursuing |= bit;
		return WAYPOINT_REACHED_WAITING;
	}
	if (!arrived)
	{
		// A failed criterion reloads the timer, so a member that drifts out has to begin the wait
		// again.
		d->timer = d->delta_time;
		d->members_pursuing |= bit;
		return result;
	}
	// Reloaded for the next arrival, as the timer has run down by now.
	d->timer = d->delta_time;
	if (entity *force = get_local_force_entity(get_local_entity_int_value(member, INT_TYPE_SIDE)))
		notify_local_entity(FORCE_WAYPOINT_REACHED, force, receiver, member);

	// Looked up before the messages below go out, since they may unlink or free this point.
	entity *next = get_local_entity_child_succ(receiver, LIST_TYPE_WAYPOINT);
	switch (d->sub_type)
	{
		case WAYPOINT_ESCORTED:
		case WAYPOINT_ESCORT_END:
			report_fatal_error("WAYPOINT: entity %d reached unknown waypoint", get_local_entity_index(member));
		// The answer is a hold, and the member's bits stay where they are.
		case WAYPOINT_IMPOSSIBLE: return WAYPOINT_REACHED_VELOCITY_OR_HOLD;
		case WAYPOINT_DROP_OFF:
		case WAYPOINT_PICK_UP:
			// The member is told, but its bits are not moved, so as far as this point is concerned
			// it has not gone on.
			notify_local_entity(message_of_sub_type(d->sub_type), member, receiver);
			return WAYPOINT_REACHED_YES;
		case WAYPOINT_TARGET:
			// Ground and sea movers treat a target as the end of the route. Aircraft get the same
			// result without the message and are steered instead.
			if (!is_aircraft(member))
			{
				notify_local_entity(WAYPOINT_END_REACHED, member, receiver);
				return WAYPOINT_REACHED_ROUTE_END;
			}
			// Steering happens on the server, which decides for the aircraft.
			if (get_comms_model() == COMMS_MODEL_SERVER)
				steer_attack(member, d);
			return WAYPOINT_REACHED_ROUTE_END;
		case WAYPOINT_LOOP:
			// The member's reached marks go from the whole route, or a mark from the last lap
			// would count as an arrival on the next.
			for (entity *wp = get_local_entity_first_child(d->waypoint_link.parent, LIST_TYPE_WAYPOINT); wp;
				 wp = get_local_entity_child_succ(wp, LIST_TYPE_WAYPOINT))
				get_data(wp)->members_reached &= ~bit;
			// A loop at the end of the list leads back to the first point.
			if (!next)
				next = get_local_entity_first_child(d->waypoint_link.parent, LIST_TYPE_WAYPOINT);
			break;
		default: break;
	}
	move_member_bit(receiver, next, bit);
	d->members_reached &= ~bit;
	// a member's response may end the task and free its waypoints, this one too
	const int sub_type = d->sub_type;
	// The last arrival releases the whole group: other members still pursuing this point get their
	// message and are handed on as well.
	if (d->criteria & CRITERIA_LAST_TO_REACH)
		if (entity *group = get_member_group(member))
			for (entity *other = get_local_entity_first_child(group, LIST_TYPE_MEMBER); other; other = get_local_entity_child_succ(other, LIST_TYPE_MEMBER))
			{
				// Must be made the same way as the bit above, or it would match the wrong member.
				const int other_bit = 1 << (get_local_entity_int_value(other, INT_TYPE_FORMATION_POSITION) & 31);
				if (other == member || !(d->members_pursuing & other_bit))
					continue;
				notify_local_entity(message_of_sub_type(sub_type), other, nullptr);
				// Each message may have freed this point, or let its slot be used again, so both
				// the type and the data pointer are compared before d is touched. If the point is
				// gone, the copied sub-type still gives the result.
				if (get_local_entity_type(receiver) != ENTITY_TYPE_WAYPOINT || get_data(receiver) != d)
					return result_of_sub_type(sub_type);
				move_member_bit(receiver, next, other_bit);
			}
	// The waiting marks last until no reached mark remains, so that stragglers are counted
	// correctly up to then.
	if (d->members_reached == 0)
		d->members_waiting = 0;
	// Comes last because the response may free the point; after it only the copied sub-type is
	// used.
	notify_local_entity(message_of_sub_type(sub_type), member, receiver);
	return result_of_sub_type(sub_type);
}

// The waypoint functions serve waypoints of this type only (tests install types of
// their own in its place).
bool waypoint_type_installed(void)
{
	// The installed create function identifies the type, and with it the layout that get_data
	// relies on.
	return fn_create_local_entity[ENTITY_TYPE_WAYPOINT] == create_local;
}

}  // namespace

void clear_waypoint_route_member_flags(entity *waypoint, entity *mobile)
{
	if (!waypoint || !waypoint_type_installed())
		return;
	// With a parent the member is wiped from its whole route, and without one from this point
	// alone. The three masks are cleared together, so a later holder of the same formation
	// position does not inherit arrivals.
	entity *parent = get_data(waypoint)->waypoint_link.parent;
	const int bit = 1 << (get_local_entity_int_value(mobile, INT_TYPE_FORMATION_POSITION) & 31);
	for (entity *wp = parent ? get_local_entity_first_child(parent, LIST_TYPE_WAYPOINT) : waypoint; wp;
		 wp = parent ? get_local_entity_child_succ(wp, LIST_TYPE_WAYPOINT) : nullptr)
	{
		waypoint_block *d = get_data(wp);
		d->members_pursuing &= ~bit;
		d->members_waiting &= ~bit;
		d->members_reached &= ~bit;
	}
}

void take_player_next_waypoint(entity *gunship, entity *waypoint)
{
	if (!waypoint || !waypoint_type_installed())
		return;
	// The end of the route does not wrap here: at the last point nothing changes.
	entity *next = get_local_entity_child_succ(waypoint, LIST_TYPE_WAYPOINT);
	if (!next || !get_entity_type_list_link_served(get_local_entity_type(gunship), LIST_TYPE_CURRENT_WAYPOINT))
		return;
	// The gunship has one current waypoint link, so it must leave the old point before it joins
	// the next.
	delete_local_entity_from_parents_child_list(gunship, LIST_TYPE_CURRENT_WAYPOINT);
	insert_local_entity_into_parents_child_list(gunship, LIST_TYPE_CURRENT_WAYPOINT, next, nullptr);
	entity *internal = get_entity_type_list_root_served(get_local_entity_type(gunship), LIST_TYPE_WAYPOINT)
		? get_local_entity_first_child(gunship, LIST_TYPE_WAYPOINT) : nullptr;
	if (internal && internal != next)
	{
		// The place is copied once, so the internal waypoint does not follow later moves of the
		// route point.
		vec3d p;
		get_local_entity_vec3d(next, VEC3D_TYPE_POSITION, &p);
		set_local_entity_vec3d(internal, VEC3D_TYPE_POSITION, &p);
	}
}

entity *get_local_entity_current_waypoint(entity *mover)
{
	// A mover is a child of its current waypoint, so the answer is its parent in that list. Types
	// without the link give null.
	return get_entity_type_list_link_served(get_local_entity_type(mover), LIST_TYPE_CURRENT_WAYPOINT)
		? get_local_entity_parent(mover, LIST_TYPE_CURRENT_WAYPOINT) : nullptr;
}

namespace {

// The route a mover follows: its group's primary task, else the task of its current waypoint.
entity *get_mover_route_task(entity *mover)
{
	// The task comes first because it gives a route even to a mover that has no current waypoint
	// yet.
	if (entity *task = get_local_entity_primary_task(mover))
		return task;
	entity *current = get_local_entity_current_waypoint(mover);
	return current ? get_local_entity_parent(current, LIST_TYPE_WAYPOINT) : nullptr;
}

}  // namespace

entity *get_local_entity_first_waypoint(entity *mover)
{
	entity *task = get_mover_route_task(mover);
	return task ? get_local_entity_first_child(task, LIST_TYPE_WAYPOINT) : nullptr;
}

entity *get_local_entity_last_waypoint(entity *mover)
{
	// Walks to the end of the list from the first point, and gives null when there is no route.
	entity *last = get_local_entity_first_waypoint(mover);
	while (entity *next = last ? get_local_entity_child_succ(last, LIST_TYPE_WAYPOINT) : nullptr)
		last = next;
	return last;
}

namespace {

// The neighbour of the current waypoint that way, past the route's end the other end.
entity *step_from_current_waypoint(entity *mover, bool forward)
{
	// Without a current waypoint there is nothing to step from, so the route's ends are not tried.
	entity *current = get_local_entity_current_waypoint(mover);
	if (!current)
		return nullptr;
	if (entity *neighbour = forward ? get_local_entity_child_succ(current, LIST_TYPE_WAYPOINT) : get_local_entity_child_pred(current, LIST_TYPE_WAYPOINT))
		return neighbour;
	// On a route with a single point this gives that same point in both directions.
	return forward ? get_local_entity_first_waypoint(mover) : get_local_entity_last_waypoint(mover);
}

}  // namespace

entity *get_local_entity_next_waypoint(entity *mover)
{
	return step_from_current_waypoint(mover, true);
}

entity *get_local_entity_previous_waypoint(entity *mover)
{
	return step_from_current_waypoint(mover, false);
}

void tag_task_waypoints(entity *task)
{
	// Two runs of letters: n goes from A to V and starts over, while m starts at X. The route
	// navigation, target, approach, recon gets A, X, Y, W.
	char n = 'A', m = 'X';
	for (entity *wp = get_local_entity_first_child(task, LIST_TYPE_WAYPOINT); wp; wp = get_local_entity_child_succ(wp, LIST_TYPE_WAYPOINT))
	{
		const int sub_type = get_local_entity_int_value(wp, INT_TYPE_ENTITY_SUB_TYPE);
		switch (sub_type)
		{
			case WAYPOINT_END: case WAYPOINT_LOOP: case WAYPOINT_NAVIGATION:
				set_local_entity_char_value(wp, CHAR_TYPE_TAG, n);
				n = n == 'V' ? 'A' : (char)(n + 1);
				break;
			case WAYPOINT_APPROACH: case WAYPOINT_CONVOY: case WAYPOINT_LAND: case WAYPOINT_LANDED: case WAYPOINT_LIFT_OFF:
			case WAYPOINT_LOWER_UNDERCARRIAGE: case WAYPOINT_RAISE_UNDERCARRIAGE: case WAYPOINT_REVERSE_CONVOY: case WAYPOINT_START_UP:
			case WAYPOINT_SUB_ROUTE_NAVIGATION: case WAYPOINT_TAKEN_OFF: case WAYPOINT_TAXI: case WAYPOINT_TOUCH_DOWN:
				set_local_entity_char_value(wp, CHAR_TYPE_TAG, m);
				// The next letter from this run is W, after which it goes on with X, Y and Z.
				m = 'W';
				break;
			default:
				// An escorted point cannot be tagged, and a number outside the enum means damaged
				// data, so both are fatal.
				if (sub_type == WAYPOINT_ESCORTED || sub_type < 0 || sub_type >= NUM_ENTITY_SUB_TYPE_WAYPOINTS)
					report_fatal_error("Invalid waypoint entity sub-type = %d", sub_type);
				set_local_entity_char_value(wp, CHAR_TYPE_TAG, m);
				// After Z the run returns to X; W comes up again only through the case above.
				m = m == 'Z' ? 'X' : (char)(m + 1);
				break;
		}
	}
}

// Finds how far the formation is turned at a waypoint, from the leg that leads in and the leg that
// leads out, and gives it as a cosine and sine. 1 and 0, the unturned formation, stand wherever no
// direction can be found.
void get_waypoint_formation_direction(entity *waypoint, float *cosine, float *sine)
{
	waypoint_block *d = get_data(waypoint);
	*cosine = 1.0f;
	*sine = 0.0f;
	// A relative point already turns with its owner, so the route plays no part.
	if (d->position_type == 1)
		return;
	entity *parent = d->waypoint_link.parent;
	entity *previous = d->waypoint_link.child_pred;
	entity *next = d->waypoint_link.child_succ;
	// The first point of a looping route is entered from the loop point at its end; on other
	// routes it has no leg in.
	if (!previous && parent)
	{
		entity *last = get_local_entity_first_child(parent, LIST_TYPE_WAYPOINT);
		while (last && get_local_entity_child_succ(last, LIST_TYPE_WAYPOINT))
			last = get_local_entity_child_succ(last, LIST_TYPE_WAYPOINT);
		if (last && last != waypoint && get_local_entity_int_value(last, INT_TYPE_ENTITY_SUB_TYPE) == WAYPOINT_LOOP)
			previous = last;
	}
	// A closing loop point leads out to the first point, unless it is alone in the list.
	if (!next && parent && d->sub_type == WAYPOINT_LOOP)
	{
		entity *first = get_local_entity_first_child(parent, LIST_TYPE_WAYPOINT);
		if (first != waypoint)
			next = first;
	}
	if (!previous && !next)
		return;
	vec3d w;
	get_local_entity_vec3d(waypoint, VEC3D_TYPE_POSITION, &w);
	// A missing neighbour keeps the point's own position, which makes that leg zero and leaves the
	// direction to the other.
	vec3d p = w, q = w;
	if (previous)
		get_local_entity_vec3d(previous, VEC3D_TYPE_POSITION, &p);
	if (next)
		get_local_entity_vec3d(next, VEC3D_TYPE_POSITION, &q);
	vec3d a = {w.x - p.x, w.y - p.y, w.z - p.z}, b = {q.x - w.x, q.y - w.y, q.z - w.z};
	// a leg along an axis is not normalised, so the longer leg leads
	if (a.x != 0.0f && a.z != 0.0f)
		normalise_3d_vector(&a);
	if (b.x != 0.0f && b.z != 0.0f)
		normalise_3d_vector(&b);
	const float h = d->heading;
	// The sum of the two legs points between them, so the formation stands halfway through the
	// turn.
	const float sx = a.x + b.x, sz = a.z + b.z;
	// With heading 0 and both legs (3, 0, 4), each is normalised to (0.6, 0, 0.8) and the sum is
	// (1.2, 1.6). That makes c -1.6 and s 1.2, with length 2, so the cosine is -0.8 and the sine
	// 0.6.
	const float c = sx * std::sin(h) - sz * std::cos(h), s = sx * std::cos(h) + sz * std::sin(h);
	// If either is exactly 0, the unturned values stay. This also covers legs that cancel out,
	// where the length would be 0.
	if (c == 0.0f || s == 0.0f)
		return;
	const float length = std::sqrt(c * c + s * s);
	*cosine = c / length;
	*sine = s / length;
}

// Gives the place of one formation position at the waypoint. It returns 0 and leaves out untouched
// when the waypoint type is not installed, and 1 otherwise.
int get_waypoint_formation_position(int formation_position, entity *waypoint, vec3d *out)
{
	if (!waypoint_type_installed())
		return 0;
	waypoint_block *d = get_data(waypoint);
	vec3d o;
	get_formation_position(d->formation, formation_position, &o);
	vec3d w;
	get_local_entity_vec3d(waypoint, VEC3D_TYPE_POSITION, &w);
	float c, s;
	get_waypoint_formation_direction(waypoint, &c, &s);
	// The offset turns about the vertical axis and its height is added as it is. With cosine -0.8
	// and sine 0.6, an offset of (10, 0, 0) becomes (-8, 0, 6).
	out->x = c * o.x - s * o.z + w.x;
	out->y = w.y + o.y;
	out->z = s * o.x + c * o.z + w.z;
	if (d->terrain_check)
	{
		// Bounded before the elevation is read, so that the ground is looked up at the final
		// place. The height is only raised: with ground at 50, a place at 30 goes to 50 and one at
		// 80 stays.
		bound_position_to_map_area(out);
		if (terrain_3d_map.loaded)
			out->y = std::fmax(out->y, get_terrain_elevation(out->x, out->z, nullptr));
	}
	else if (d->sub_type == WAYPOINT_LANDED && terrain_3d_map.loaded)
	{
		terrain_point_data data{};
		const float y = get_terrain_elevation(out->x, out->z, &data);
		// A landed place is put on the ground, down as well as up. Over water it keeps the height
		// worked out above.
		if (get_terrain_type_class(data.terrain_type) != TERRAIN_CLASS_WATER)
			out->y = y;
	}
	return 1;
}

void overload_waypoint_functions(void)
{
	const int t = ENTITY_TYPE_WAYPOINT;
	// The size must match the block that get_data casts to, since the entity's data is made from
	// it.
	set_entity_type_data_size(t, sizeof(waypoint_block));
	fn_create_local_entity[t] = create_local;
	install_client_server_create_functions(t);
	install_lone_destroy_functions(t, destroy_local);

	fn_get_local_entity_char_value[t][CHAR_TYPE_TAG] = get_char;
	fn_set_local_entity_char_value[t][CHAR_TYPE_TAG] = set_char;
	// The tag has no side effects, so the plain setter also serves as the raw one.
	fn_set_local_entity_raw_char_value[t][CHAR_TYPE_TAG] = set_char;
	install_client_server_char_value(t, CHAR_TYPE_TAG);
	install_int_value_functions(t, {INT_TYPE_ENTITY_SUB_TYPE, INT_TYPE_DELTA_TIME, INT_TYPE_INSIDE_HANGAR, INT_TYPE_MEMBERS_PURSUING,
		INT_TYPE_MEMBERS_REACHED, INT_TYPE_MEMBERS_WAITING, INT_TYPE_POSITION_TYPE, INT_TYPE_ROUTE_NODE, INT_TYPE_TERRAIN_CHECK,
		INT_TYPE_TIME, INT_TYPE_TIMER, INT_TYPE_WAYPOINT_CRITERIA, INT_TYPE_WAYPOINT_FORMATION}, get_int, set_int, set_raw_int);
	// These are computed, so they get a getter and no setter.
	for (int i : {INT_TYPE_2D_SYMBOL_ICON, INT_TYPE_AIRBORNE_WAYPOINT, INT_TYPE_IDENTIFY_WAYPOINT, INT_TYPE_PLANNER_MOVEABLE,
			 INT_TYPE_VERBOSE_OPERATIONAL_STATE})
		fn_get_local_entity_int_value[t][i] = get_int;
	install_float_value_functions(t, {FLOAT_TYPE_ALTITUDE, FLOAT_TYPE_HEADING, FLOAT_TYPE_RADIUS, FLOAT_TYPE_VELOCITY},
		get_float, set_float);
	install_vec3d_functions(t, {VEC3D_TYPE_POSITION}, get_position, get_position_ptr, set_position);
	fn_get_local_entity_ptr_value[t][PTR_TYPE_POSITION_ENTITY] = get_ptr;
	fn_set_local_entity_ptr_value[t][PTR_TYPE_POSITION_ENTITY] = set_ptr;

	install_list_root<waypoint_block, &waypoint_block::current_waypoint_root>(t, LIST_TYPE_CURRENT_WAYPOINT);
	install_list_link<waypoint_block, &waypoint_block::waypoint_link>(t, LIST_TYPE_WAYPOINT);
	install_list_link<waypoint_block, &waypoint_block::dependent_link>(t, LIST_TYPE_TASK_DEPENDENT);
	fn_pack_local_entity_data[t] = pack_local_data;
	fn_unpack_local_entity_data[t] = unpack_local_data;
}

void overload_waypoint_message_responses(void)
{
	const int t = ENTITY_TYPE_WAYPOINT;
	// Joining and leaving a list have the same effect on the letters, so one response serves both.
	fn_notify_local_entity[t][LINK_PARENT] = response_to_link_parent;
	fn_notify_local_entity[t][UNLINK_PARENT] = response_to_link_parent;
	fn_notify_local_entity[t][SET_ENTITY_POSITION] = response_to_set_entity_position;
	fn_notify_local_entity[t][WAYPOINT_REACHED] = response_to_waypoint_reached;
}

namespace {

// The mover class of a group: its first member's type; -1 without a mover.
int get_group_mover_type(entity *group)
{
	// The type must keep a member list before its first child can be asked for.
	if (!group || !get_entity_type_list_root_served(get_local_entity_type(group), LIST_TYPE_MEMBER))
		return -1;
	entity *member = get_local_entity_first_child(group, LIST_TYPE_MEMBER);
	if (!member)
		return -1;
	const int type = get_local_entity_type(member);
	// The types that the waypoint defaults are looked up for. Any other first member gives -1, and
	// the radius and velocity then come out as 0; later members are not looked at.
	switch (type)
	{
		case ENTITY_TYPE_FIXED_WING:
		case ENTITY_TYPE_HELICOPTER:
		case ENTITY_TYPE_ANTI_AIRCRAFT:
		case ENTITY_TYPE_ROUTED_VEHICLE:
		case ENTITY_TYPE_SHIP_VEHICLE: return type;
		default: return -1;
	}
}

bool valid_waypoint_type(int waypoint_type)
{
	// Guards the database lookups below, as the type may come from another machine.
	return waypoint_type >= 0 && waypoint_type < NUM_ENTITY_SUB_TYPE_WAYPOINTS;
}

// A received route's waypoints take the defaults of their group's movers.
float get_group_waypoint_radius(int waypoint_type, entity *group)
{
	// The database is asked only with a valid mover and a valid waypoint type; otherwise the
	// radius is 0.
	const int type = get_group_mover_type(group);
	return type >= 0 && valid_waypoint_type(waypoint_type) ? get_waypoint_database_radius(waypoint_type, type) : 0.0f;
}

float get_group_waypoint_velocity(int waypoint_type, entity *group)
{
	const int type = get_group_mover_type(group);
	return type >= 0 && valid_waypoint_type(waypoint_type) ? get_waypoint_database_velocity(waypoint_type, type) : 0.0f;
}

}  // namespace

void install_waypoint_type(void)
{
	// The type is registered through its two overload functions, and the hooks below let the
	// communications code look up radius and velocity without depending on the waypoints.
	register_entity_type_master(overload_waypoint_functions, overload_waypoint_message_responses);
	entity_comms_game.get_waypoint_database_radius = get_group_waypoint_radius;
	entity_comms_game.get_waypoint_database_velocity = get_group_waypoint_velocity;
}
