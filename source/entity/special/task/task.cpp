// The task entity type.

#include "source/entity/special/task/task.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/system/fatal.h"
#include "engine/system/memory.h"
#include "engine/system/timing.h"
#include "source/entity/special/force/force.h"
#include "source/entity/special/sector/sector.h"
#include "source/entity/system/en_type_parts.h"
#include "source/entity/system/entity.h"
#include "source/entity/system/en_world.h"
#include "source/global/front_end_records.h"
#include "source/global/game_state.h"
#include "source/global/planner_access.h"

namespace {

// A named array, because a string literal such as __FILE__ cannot itself be a template argument of
// the accessor templates below.
constexpr char this_file[] = __FILE__;

// The data behind a task entity's raw pointer. The block owns its route arrays and thread_data,
// which destroy_local frees; entities reached through links, roots and route_dependents are not
// freed with it.
struct task_block
{
	int sub_type;
	vec3d position;
	vec3d *route_nodes;   // route length + 1, the last the invalid position
	float user_data;
	float sleep;
	float start_timer, stop_timer, expire_timer;
	// The three route arrays run parallel to route_nodes, one entry for each node without the end
	// marker. They can be null, and the packing code tests for that.
	entity **route_dependents;
	int *route_formation_types;
	int *route_waypoint_types;
	list_root dependent_root;
	list_root waypoint_root;
	list_link sector_link;
	list_link dependent_link;
	// One link serves all twelve task lists, so a task stands on at most one of them at a time,
	// and list_type tells which.
	list_link task_list_link;
	list_link task_stack_link;
	list_link update_link;
	// The attribute setter is given mask_int, which cuts several of these to the width they have
	// when packed, although they are held as full ints.
	int target_source;
	int target_type;
	int terminated;
	void *thread_data;
	int kills, losses, player_task, thread_level;
	int list_type, movement_type, difficulty, updateable, route_length, side;
};

const int task_list_types[] = {LIST_TYPE_AIR_TASK, LIST_TYPE_GROUND_TASK, LIST_TYPE_SEA_TASK, LIST_TYPE_ASSIGNED_AIR_TASK,
	LIST_TYPE_ASSIGNED_GROUND_TASK, LIST_TYPE_ASSIGNED_SEA_TASK, LIST_TYPE_COMPLETED_AIR_TASK, LIST_TYPE_COMPLETED_GROUND_TASK,
	LIST_TYPE_COMPLETED_SEA_TASK, LIST_TYPE_GENERIC_TASK, LIST_TYPE_ASSIGNED_GENERIC_TASK, LIST_TYPE_COMPLETED_GENERIC_TASK};

task_block *get_data(entity *en)
{
	return static_cast<task_block *>(en->raw);
}

// The constant database row for the task's type. The assertion means sub_type must be valid first,
// which is why creation and unpacking check it before anything asks for the row.
const task_data &get_row(task_block *d)
{
	ASSERT(d->sub_type >= 0 && d->sub_type < NUM_ENTITY_SUB_TYPE_TASKS);
	return task_database[d->sub_type];
}

bool is_task_list(int list_type)
{
	return std::find(std::begin(task_list_types), std::end(task_list_types), list_type) != std::end(task_list_types);
}

bool is_landing_or_takeoff(int sub_type)
{
	return sub_type == TASK_LANDING || sub_type == TASK_LANDING_HOLDING || sub_type == TASK_TAKEOFF || sub_type == TASK_TAKEOFF_HOLDING;
}

// ---- attributes ----

int *get_int_field(task_block *d, int int_type)
{
	// The one place that maps an attribute to its stored field, shared by the getter and the
	// setter. Null means the value is not held in the task; get_int then looks in the database
	// row.
	switch (int_type)
	{
		case INT_TYPE_ENTITY_SUB_TYPE: return &d->sub_type;
		case INT_TYPE_LIST_TYPE: return &d->list_type;
		case INT_TYPE_MOVEMENT_TYPE: return &d->movement_type;
		case INT_TYPE_PLAYER_TASK: return &d->player_task;
		case INT_TYPE_ROUTE_LENGTH: return &d->route_length;
		case INT_TYPE_SIDE: return &d->side;
		case INT_TYPE_TASK_DIFFICULTY: return &d->difficulty;
		case INT_TYPE_TASK_KILLS: return &d->kills;
		case INT_TYPE_TASK_LOSSES: return &d->losses;
		case INT_TYPE_TASK_TARGET_SOURCE: return &d->target_source;
		case INT_TYPE_TASK_TARGET_TYPE: return &d->target_type;
		case INT_TYPE_TASK_TERMINATED: return &d->terminated;
		case INT_TYPE_TASK_THREAD_LEVEL: return &d->thread_level;
		case INT_TYPE_UPDATEABLE: return &d->updateable;
		default: return nullptr;
	}
}

// The widths of the packed words.
int mask_int(int int_type, int value)
{
	// Masking keeps the low bits and does not clamp: 1023 kills stay 1023 but 1024 become 0, and a
	// list type of -1 becomes 63.
	switch (int_type)
	{
		case INT_TYPE_TASK_KILLS:
		case INT_TYPE_TASK_LOSSES: return value & 0x3ff;
		case INT_TYPE_PLAYER_TASK:
		case INT_TYPE_UPDATEABLE: return value & 1;
		case INT_TYPE_TASK_THREAD_LEVEL: return value & 0xff;
		case INT_TYPE_LIST_TYPE: return value & 0x3f;
		case INT_TYPE_MOVEMENT_TYPE: return value & 7;
		case INT_TYPE_TASK_DIFFICULTY: return value & 0xf;
		case INT_TYPE_ROUTE_LENGTH: return value & 0xffff;
		case INT_TYPE_SIDE: return value & 3;
		default: return value;
	}
}

int get_int(entity *en, int int_type)
{
	task_block *d = get_data(en);
	// Stored fields come first, so the row is looked up only for values fixed by the task's type.
	if (int *field = get_int_field(d, int_type))
		return *field;
	const task_data &row = get_row(d);
	switch (int_type)
	{
		case INT_TYPE_ASSESS_LANDING: return row.assess_landing;
		case INT_TYPE_DEFAULT_UPDATEABLE: return row.default_updateable;
		// Flags are packed into one number: assignment_flags of 33 has bits 0 and 5 set, so both
		// this and INT_TYPE_WAIT_FOR_END_TASK read 1.
		case INT_TYPE_DELAY_TASK_ASSIGNMENT: return row.assignment_flags & 1;
		case INT_TYPE_PERFORM_DEBRIEF: return row.perform_debrief;
		case INT_TYPE_TASK_DEFAULT_TARGET_CLASS: return row.default_target_class;
		case INT_TYPE_TASK_DEFAULT_TARGET_SOURCE: return row.default_target_source;
		case INT_TYPE_TASK_DEFAULT_TARGET_TYPE: return row.default_target_type;
		case INT_TYPE_TASK_PASS_PERCENTAGE: return row.pass_percentage;
		case INT_TYPE_TASK_ROUTE_SEARCH: return row.route_search;
		case INT_TYPE_TASK_START_WAYPOINT: return row.start_waypoint;
		case INT_TYPE_TASK_STOP_WAYPOINT: return row.stop_waypoint;
		case INT_TYPE_VERBOSE_OPERATIONAL_STATE: return 0;
		case INT_TYPE_WAIT_FOR_END_TASK: return (row.assignment_flags >> 5) & 1;
		default: report_invalid_int_type(en, int_type, __FILE__, __LINE__); return 0;
	}
}

constexpr auto set_int = set_int_field_value<task_block, get_int_field, mask_int, this_file>;

float *get_float_field(task_block *d, int float_type)
{
	switch (float_type)
	{
		case FLOAT_TYPE_EXPIRE_TIMER: return &d->expire_timer;
		case FLOAT_TYPE_SLEEP: return &d->sleep;
		case FLOAT_TYPE_START_TIMER: return &d->start_timer;
		case FLOAT_TYPE_STOP_TIMER: return &d->stop_timer;
		case FLOAT_TYPE_TASK_USER_DATA: return &d->user_data;
		default: return nullptr;
	}
}

constexpr auto get_float = get_float_field_value<task_block, get_float_field, this_file>;
constexpr auto set_float = set_float_field_value<task_block, get_float_field, this_file>;

// Stands for a position that does not exist and also ends each unpacked route. It is shared by all
// tasks and handed out by non-const pointer, so a caller must not write through a pointer it gets
// for the start or stop position.
vec3d no_route_position = {-1.0f, -1.0f, -1.0f};

vec3d *get_vec3d_ptr(entity *en, int vec3d_type)
{
	task_block *d = get_data(en);
	switch (vec3d_type)
	{
		case VEC3D_TYPE_POSITION: return &d->position;
		// Start and stop are not stored; they are the first and last real nodes. With three nodes
		// the stop is index 2, as index 3 holds the end marker. Without a route both give the
		// invalid position.
		case VEC3D_TYPE_START_POSITION: return d->route_nodes && d->route_length > 0 ? &d->route_nodes[0] : &no_route_position;
		case VEC3D_TYPE_STOP_POSITION: return d->route_nodes && d->route_length > 0 ? &d->route_nodes[d->route_length - 1] : &no_route_position;
		default: report_invalid_vec3d_type(en, vec3d_type, __FILE__, __LINE__); return &d->position;
	}
}

void get_vec3d(entity *en, int vec3d_type, vec3d *value)
{
	*value = *get_vec3d_ptr(en, vec3d_type);
}

void set_vec3d(entity *en, int vec3d_type, const vec3d *value)
{
	if (vec3d_type != VEC3D_TYPE_POSITION)
		report_invalid_vec3d_type(en, vec3d_type, __FILE__, __LINE__);
	get_data(en)->position = *value;
}

// Gives the address of the pointer field so that get_ptr and set_ptr share one switch. Null means
// the task has no such pointer.
void **get_ptr_field(task_block *d, int ptr_type)
{
	switch (ptr_type)
	{
		case PTR_TYPE_ROUTE_NODE: return reinterpret_cast<void **>(&d->route_nodes);
		case PTR_TYPE_ROUTE_DEPENDENTS: return reinterpret_cast<void **>(&d->route_dependents);
		case PTR_TYPE_ROUTE_FORMATION_TYPES: return reinterpret_cast<void **>(&d->route_formation_types);
		case PTR_TYPE_ROUTE_WAYPOINT_TYPES: return reinterpret_cast<void **>(&d->route_waypoint_types);
		case PTR_TYPE_TASK_THREAD_DATA: return &d->thread_data;
		default: return nullptr;
	}
}

void *get_ptr(entity *en, int ptr_type)
{
	if (void **field = get_ptr_field(get_data(en), ptr_type))
		return *field;
	report_invalid_ptr_type(en, ptr_type, __FILE__, __LINE__);
	return nullptr;
}

// Stores the pointer alone: the array held before is not freed here. The task owns what is set,
// since destroy_local passes it to free_memory, so it must come from the matching allocator.
void set_ptr(entity *en, int ptr_type, void *value)
{
	if (void **field = get_ptr_field(get_data(en), ptr_type))
		*field = value;
	else
		report_invalid_ptr_type(en, ptr_type, __FILE__, __LINE__);
}

const char *get_string(entity *en, int string_type)
{
	if (string_type != STRING_TYPE_FULL_NAME)
		report_invalid_string_type(en, string_type, __FILE__, __LINE__);
	return get_row(get_data(en)).full_name;
}

// ---- creation and destruction ----

entity *create_local(int type, int index, const entity_argument_list *attributes)
{
	entity *en = allocate_local_entity(type, index);
	if (!en)
		return nullptr;
	task_block *d = get_data(en);
	// Set before the attributes are applied, so that an attribute given by the caller wins. 63 and
	// 3 are the highest values that the six bits of the list type and the two bits of the side can
	// hold.
	d->target_source = TASK_TARGET_SOURCE_NONE;
	d->list_type = 63;
	d->side = 3;
	set_local_entity_attributes(en, attributes);
	// Must come before get_row, which indexes the database by this value.
	if (d->sub_type < 0 || d->sub_type >= NUM_ENTITY_SUB_TYPE_TASKS)
		report_fatal_error("TASK: unknown task %d", d->sub_type);
	d->updateable = get_row(d).default_updateable;
	// A task given no expiry expires when its start time runs out: with a start timer of 600 both
	// count down from 600 together.
	if (d->expire_timer == 0.0f)
		d->expire_timer = d->start_timer;
	// The attributes can name parents, which at this point stand in the links without the task
	// being in those parents' lists. They are read out and the links cleared, then the task is
	// inserted properly, so that the parent's root and the neighbours' links agree with its own.
	entity *dependent_parent = d->dependent_link.parent;
	entity *stack_parent = d->task_stack_link.parent;
	entity *list_parent = d->task_list_link.parent;
	d->dependent_link = {};
	d->task_stack_link = {};
	d->task_list_link = {};
	d->update_link = {};
	const int sub_type = d->sub_type;
	// Tasks of these types are not put on the update list here, so update_server is not run for
	// them through that list and their timers stand still.
	if (sub_type != TASK_ADVANCE && sub_type != TASK_RETREAT && sub_type != TASK_RETURN && !is_landing_or_takeoff(sub_type))
		if (entity *update = get_update_entity())
			insert_local_entity_into_parents_child_list(en, LIST_TYPE_UPDATE, update, nullptr);
	if (dependent_parent)
		insert_local_entity_into_parents_child_list(en, LIST_TYPE_TASK_DEPENDENT, dependent_parent, nullptr);
	if (stack_parent)
		insert_local_entity_into_parents_child_list(en, LIST_TYPE_TASK_STACK, stack_parent, nullptr);
	// onto the list its list type names, under the parent given or the session
	if (is_task_list(d->list_type))
		insert_task_by_urgency(en, d->list_type, list_parent ? list_parent : session_entity);
	return en;
}

// Removes the task from every list it can be a child on. The task list is left first and only when
// its link has a parent, since list_type may hold a value while the task is on no list. The
// removal goes by list_type, so that must name the list the task is really on.
void take_off_lists(entity *en)
{
	task_block *d = get_data(en);
	if (d->task_list_link.parent)
		delete_local_entity_from_parents_child_list(en, d->list_type);
	delete_local_entity_from_parents_child_list(en, LIST_TYPE_SECTOR_TASK);
	delete_local_entity_from_parents_child_list(en, LIST_TYPE_TASK_DEPENDENT);
	delete_local_entity_from_parents_child_list(en, LIST_TYPE_TASK_STACK);
	delete_local_entity_from_parents_child_list(en, LIST_TYPE_UPDATE);
}

// Works in a fixed order: the debriefing record forgets the task, its dependents are let go, the
// task leaves its lists, and only then is memory freed. Freeing earlier would leave other
// entities' links pointing at a dead task.
void destroy_local(entity *en)
{
	task_block *d = get_data(en);
	// the player's debriefing outlives the tasks that end under it
	get_front_end_record_functions().forget_debriefing_entity(en);
	// Dependent tasks are unlinked, not destroyed; they live on without this parent.
	unlink_local_entity_children(en, LIST_TYPE_TASK_DEPENDENT);
	take_off_lists(en);
	// off its lists now, the task is no longer offered on the mission page
	if (game_status != GAME_STATUS_UNINITIALISING)
		get_planner_functions().update_mission_screen();
	// The block itself goes with the entity, so the arrays it points to are freed while it can
	// still be read.
	free_memory(d->route_dependents);
	free_memory(d->route_formation_types);
	free_memory(d->route_waypoint_types);
	free_memory(d->route_nodes);
	free_memory(d->thread_data);
	free_local_entity(en);
}

// Waypoints belong to the task and go before it. The loop takes the first child anew each time,
// because the one just destroyed can no longer be asked for its successor; it relies on a
// destroyed waypoint leaving the list.
void destroy_local_family(entity *en)
{
	while (entity *wp = get_local_entity_first_child(en, LIST_TYPE_WAYPOINT))
		destroy_local_entity_family(wp);
	destroy_local_entity(en);
}

// The same order as destroy_local_family, but through the client-server calls, so that the
// waypoints and the task are removed by the shared route and not on this machine alone.
void destroy_server_family(entity *en)
{
	while (entity *wp = get_local_entity_first_child(en, LIST_TYPE_WAYPOINT))
		destroy_client_server_entity_family(wp);
	destroy_client_server_entity(en);
}

// ---- packing ----

void pack_route(entity *en, task_block *d)
{
	// The node count comes first because the reader sizes its arrays from it. If the nodes are
	// missing, invalid positions are written in their place, so that the number of values still
	// matches the count. The end marker is not sent.
	pack_int_value(en, INT_TYPE_ROUTE_LENGTH, d->route_length);
	for (int i = 0; i < d->route_length; i++)
		pack_vec3d(en, VEC3D_TYPE_POSITION, d->route_nodes ? &d->route_nodes[i] : &no_route_position);
}

// The route of the length read: its nodes and the invalid position after them; the other
// arrays only for a route.
void unpack_route(entity *en, task_block *d)
{
	// The length is stored only after the count check. A refused length leaves route_length
	// untouched, so the loops in unpack_local_data do not run over arrays that were not allocated.
	const int length = unpack_int_value(en, INT_TYPE_ROUTE_LENGTH) & 0xffff;
	if (!check_unpack_count(length, 1))
		return;
	d->route_length = length;
	// One node more than the length leaves room for the end marker; a route of length 0 still gets
	// an array of one node holding just that marker.
	d->route_nodes = static_cast<vec3d *>(allocate_memory((length + 1) * (int)sizeof(vec3d)));
	for (int i = 0; i < length; i++)
		unpack_vec3d(en, VEC3D_TYPE_POSITION, &d->route_nodes[i]);
	d->route_nodes[length] = no_route_position;
	if (length == 0)
		return;
	d->route_dependents = static_cast<entity **>(allocate_memory(length * (int)sizeof(entity *)));
	d->route_formation_types = static_cast<int *>(allocate_memory(length * (int)sizeof(int)));
	d->route_waypoint_types = static_cast<int *>(allocate_memory(length * (int)sizeof(int)));
	for (int i = 0; i < length; i++)
	{
		// Cleared because not all of it is filled afterwards: a join transfer carries none of
		// these arrays, and a saved game carries a dependent only where its bit is set.
		d->route_dependents[i] = nullptr;
		d->route_formation_types[i] = d->route_waypoint_types[i] = 0;
	}
}

void pack_optional_root(entity *en, int list_type, const list_root *root)
{
	// One bit tells whether a root follows, so an empty list costs a single bit. The four optional
	// helpers work in pairs, and the bit must be read even when nothing follows or the rest of the
	// stream is misread.
	pack_unsigned_data(root->first_child != nullptr, 1);
	if (root->first_child)
		pack_list_root(en, list_type, root);
}

void unpack_optional_root(entity *en, int list_type, list_root *root)
{
	if (unpack_unsigned_data(1))
		unpack_list_root(en, list_type, root);
}

void pack_optional_link(entity *en, int list_type, const list_link *link)
{
	// The parent decides whether the link is worth sending; a task without one is not on that
	// list.
	pack_unsigned_data(link->parent != nullptr, 1);
	if (link->parent)
		pack_list_link(en, list_type, link);
}

void unpack_optional_link(entity *en, int list_type, list_link *link)
{
	if (unpack_unsigned_data(1))
		unpack_list_link(en, list_type, link);
}

void pack_local_data(entity *en, int pack_mode)
{
	// The order of the calls below is the format itself. A field added, moved or dropped here
	// needs the same change in unpack_local_data, in the same branch, or each later value is read
	// from the wrong bits.
	task_block *d = get_data(en);
	// Landing and takeoff tasks are left out of both saved games and join transfers, and other
	// pack modes write nothing at all.
	if (is_landing_or_takeoff(d->sub_type) || (pack_mode != PACK_MODE_SAVED_GAME && pack_mode != PACK_MODE_JOIN_TRANSFER))
		return;
	pack_entity_type(get_local_entity_type(en));
	pack_entity_safe_ptr(en);
	pack_int_value(en, INT_TYPE_ENTITY_SUB_TYPE, d->sub_type);
	pack_vec3d(en, VEC3D_TYPE_POSITION, &d->position);
	pack_route(en, d);
	pack_int_value(en, INT_TYPE_LIST_TYPE, d->list_type);
	pack_int_value(en, INT_TYPE_MOVEMENT_TYPE, d->movement_type);
	// A joining client gets a shorter record without sleep, expiry, user data, route dependents or
	// target. Its own update does nothing, so it does not run the timers.
	if (pack_mode == PACK_MODE_JOIN_TRANSFER)
	{
		pack_float_value(en, FLOAT_TYPE_START_TIMER, d->start_timer);
		pack_float_value(en, FLOAT_TYPE_STOP_TIMER, d->stop_timer);
		// Written without a presence bit, unlike the links around it, so the reader reads it
		// unconditionally too.
		pack_list_link(en, d->list_type, &d->task_list_link);
		pack_optional_link(en, LIST_TYPE_TASK_STACK, &d->task_stack_link);
		pack_int_value(en, INT_TYPE_TASK_DIFFICULTY, d->difficulty);
		pack_int_value(en, INT_TYPE_SIDE, d->side);
		return;
	}
	pack_float_value(en, FLOAT_TYPE_TASK_USER_DATA, d->user_data);
	pack_float_value(en, FLOAT_TYPE_SLEEP, d->sleep);
	pack_float_value(en, FLOAT_TYPE_START_TIMER, d->start_timer);
	pack_float_value(en, FLOAT_TYPE_STOP_TIMER, d->stop_timer);
	pack_float_value(en, FLOAT_TYPE_EXPIRE_TIMER, d->expire_timer);
	for (int i = 0; i < d->route_length; i++)
	{
		// Entities are sent as safe pointers, each behind a bit, since an entry or the whole array
		// may be null.
		entity *dependent = d->route_dependents ? d->route_dependents[i] : nullptr;
		pack_unsigned_data(dependent != nullptr, 1);
		if (dependent)
			pack_entity_safe_ptr(dependent);
	}
	for (int i = 0; i < d->route_length; i++)
		pack_int_value(en, INT_TYPE_WAYPOINT_FORMATION, d->route_formation_types ? d->route_formation_types[i] : 0);
	for (int i = 0; i < d->route_length; i++)
		pack_int_value(en, INT_TYPE_ENTITY_SUB_TYPE, d->route_waypoint_types ? d->route_waypoint_types[i] : 0);
	pack_optional_root(en, LIST_TYPE_TASK_DEPENDENT, &d->dependent_root);
	pack_optional_root(en, LIST_TYPE_WAYPOINT, &d->waypoint_root);
	pack_optional_link(en, LIST_TYPE_SECTOR_TASK, &d->sector_link);
	pack_optional_link(en, LIST_TYPE_TASK_DEPENDENT, &d->dependent_link);
	pack_list_link(en, d->list_type, &d->task_list_link);
	pack_optional_link(en, LIST_TYPE_TASK_STACK, &d->task_stack_link);
	pack_int_value(en, INT_TYPE_PLAYER_TASK, d->player_task);
	pack_int_value(en, INT_TYPE_TASK_DIFFICULTY, d->difficulty);
	pack_int_value(en, INT_TYPE_TASK_TARGET_SOURCE, d->target_source);
	pack_int_value(en, INT_TYPE_TASK_TARGET_TYPE, d->target_type);
	pack_int_value(en, INT_TYPE_TASK_TERMINATED, d->terminated);
	pack_int_value(en, INT_TYPE_SIDE, d->side);
}

void unpack_local_data(entity *, int type, int pack_mode)
{
	entity *en = allocate_unpacked_local_entity(type, pack_mode);
	if (!en)
		return;
	task_block *d = get_data(en);
	d->sub_type = unpack_int_value(en, INT_TYPE_ENTITY_SUB_TYPE);
	// A value out of range would index past the database. It is replaced by a valid type and the
	// buffer is marked as overflowed, so that the rest of the read goes on with usable values
	// while the failure is recorded. The list type below is treated in the same way.
	if (d->sub_type < 0 || d->sub_type >= NUM_ENTITY_SUB_TYPE_TASKS)
	{
		d->sub_type = TASK_NOTHING;
		set_unpack_buffer_overflow();
	}
	unpack_vec3d(en, VEC3D_TYPE_POSITION, &d->position);
	unpack_route(en, d);
	// Read before any link, because the list type selects which list the task's main link is
	// unpacked for.
	d->list_type = unpack_int_value(en, INT_TYPE_LIST_TYPE) & 0x3f;
	if (!is_task_list(d->list_type))
	{
		// the list its link names must be one of the twelve
		d->list_type = LIST_TYPE_GENERIC_TASK;
		set_unpack_buffer_overflow();
	}
	d->movement_type = unpack_int_value(en, INT_TYPE_MOVEMENT_TYPE) & 7;
	if (pack_mode == PACK_MODE_JOIN_TRANSFER)
	{
		d->start_timer = unpack_float_value(en, FLOAT_TYPE_START_TIMER);
		d->stop_timer = unpack_float_value(en, FLOAT_TYPE_STOP_TIMER);
		unpack_list_link(en, d->list_type, &d->task_list_link);
		unpack_optional_link(en, LIST_TYPE_TASK_STACK, &d->task_stack_link);
		d->difficulty = unpack_int_value(en, INT_TYPE_TASK_DIFFICULTY) & 0xf;
		d->side = unpack_int_value(en, INT_TYPE_SIDE) & 3;
		// A joining client stops here, so its task is not put on the update list.
		return;
	}
	d->user_data = unpack_float_value(en, FLOAT_TYPE_TASK_USER_DATA);
	d->sleep = unpack_float_value(en, FLOAT_TYPE_SLEEP);
	d->start_timer = unpack_float_value(en, FLOAT_TYPE_START_TIMER);
	d->stop_timer = unpack_float_value(en, FLOAT_TYPE_STOP_TIMER);
	d->expire_timer = unpack_float_value(en, FLOAT_TYPE_EXPIRE_TIMER);
	// Where the bit is clear, the entry keeps the null that unpack_route gave it.
	for (int i = 0; i < d->route_length; i++)
		if (unpack_unsigned_data(1))
			d->route_dependents[i] = unpack_entity_safe_ptr();
	for (int i = 0; i < d->route_length; i++)
		d->route_formation_types[i] = unpack_int_value(en, INT_TYPE_WAYPOINT_FORMATION);
	for (int i = 0; i < d->route_length; i++)
		d->route_waypoint_types[i] = unpack_int_value(en, INT_TYPE_ENTITY_SUB_TYPE);
	unpack_optional_root(en, LIST_TYPE_TASK_DEPENDENT, &d->dependent_root);
	unpack_optional_root(en, LIST_TYPE_WAYPOINT, &d->waypoint_root);
	unpack_optional_link(en, LIST_TYPE_SECTOR_TASK, &d->sector_link);
	unpack_optional_link(en, LIST_TYPE_TASK_DEPENDENT, &d->dependent_link);
	unpack_list_link(en, d->list_type, &d->task_list_link);
	unpack_optional_link(en, LIST_TYPE_TASK_STACK, &d->task_stack_link);
	d->player_task = unpack_int_value(en, INT_TYPE_PLAYER_TASK) & 1;
	d->difficulty = unpack_int_value(en, INT_TYPE_TASK_DIFFICULTY) & 0xf;
	d->target_source = unpack_int_value(en, INT_TYPE_TASK_TARGET_SOURCE);
	d->target_type = unpack_int_value(en, INT_TYPE_TASK_TARGET_TYPE);
	d->terminated = unpack_int_value(en, INT_TYPE_TASK_TERMINATED);
	d->side = unpack_int_value(en, INT_TYPE_SIDE) & 3;
	// The update link is not part of the saved data, so a loaded task is inserted into the list
	// afresh.
	if (entity *update = get_update_entity())
		insert_local_entity_into_parents_child_list(en, LIST_TYPE_UPDATE, update, nullptr);
}

// ---- update ----

void update_server(entity *en)
{
	// Start and expiry run down at every update and stop at 0, while the rest of the work waits
	// for sleep to run out and so happens about every ten seconds.
	task_block *d = get_data(en);
	d->start_timer = std::max(d->start_timer - delta_time, 0.0f);
	d->expire_timer = std::max(d->expire_timer - delta_time, 0.0f);
	d->sleep -= delta_time;
	if (d->sleep > 0.0f)
		return;
	d->sleep = 10.0f;
	// A task on a group's stack is ended by its stop time, one on no stack by its expiry. The two
	// clocks do not both end the same task at the same moment.
	if (entity *group = d->task_stack_link.parent)
	{
		// Only the first task on the stack uses up its stop time; those behind it wait with theirs
		// unchanged.
		if (d->updateable && get_local_entity_first_child(group, LIST_TYPE_TASK_STACK) == en)
		{
			// Takes off the ten seconds that sleep has just covered. A stop timer of 25 goes to
			// 15, then 5, then 0, and the task ends on the third visit.
			d->stop_timer = std::max(d->stop_timer - 10.0f, 0.0f);
			// The response can destroy this task, so nothing may touch it or its block after the
			// call.
			if (d->stop_timer == 0.0f)
				notify_local_entity(TASK_TERMINATED, en, en, (int)TASK_TERMINATED_STOP_TIME_REACHED);
		}
	}
	else if (d->expire_timer == 0.0f && get_row(d).default_updateable)
		notify_local_entity(TASK_TERMINATED, en, en, (int)TASK_TERMINATED_EXPIRE_TIME_REACHED);
}

// Installed for clients: the timers run on the server, and the end of a task reaches clients
// through its messages.
void update_nothing(entity *)
{
}

// ---- messages ----

int response_to_task_terminated(int, entity *receiver, entity *sender, entity_argument_reader *args)
{
	// Ends a task: records the reason, judges the result, tells the dependent tasks, the group and
	// the force, and then destroys it. The verdict is taken first, while the task's links and
	// route still stand.
	task_block *d = get_data(receiver);
	// A message without a reason counts as TASK_TERMINATED_IN_PROGRESS.
	const int reason = get_entity_arguments_left(args) > 0 ? read_entity_argument_int(args) : TASK_TERMINATED_IN_PROGRESS;
	d->terminated = reason;
	const float success = assess_task_success(receiver, reason);
	const int pass = get_row(d).pass_percentage;
	for (entity *dependant = get_local_entity_first_child(receiver, LIST_TYPE_TASK_DEPENDENT); dependant;)
	{
		// The successor is fetched first because the dependent may destroy itself in answer, and
		// its link would be gone. The sender is passed over, so that the message does not go back
		// to the task it came from.
		entity *next = get_local_entity_child_succ(dependant, LIST_TYPE_TASK_DEPENDENT);
		if (dependant != sender && get_local_entity_type(dependant) == ENTITY_TYPE_TASK)
			notify_local_entity(TASK_TERMINATED, dependant, receiver, reason);
		dependant = next;
	}
	if (entity *group = d->task_stack_link.parent)
		notify_local_entity(TASK_TERMINATED, group, receiver, reason);
	// Success is a fraction and the pass mark a percentage. With a mark of 50, a success of 0.5
	// gives 50, which the mark does not exceed, so the task counts as completed; 0.4 gives 40 and
	// fails. The force gets the task type with the verdict.
	if (entity *force = get_local_force_entity(d->side))
		notify_local_entity((float)pass > success * 100.0f ? FORCE_TASK_FAILED : FORCE_TASK_COMPLETED, force, receiver, d->sub_type);
	// Landing, takeoff and player tasks are marked and reported but not destroyed here.
	if (is_landing_or_takeoff(d->sub_type) || d->player_task)
		return 1;
	// Time left on the expiry leads to the client-server kill. At 0 the family is destroyed
	// locally on each side instead.
	if (d->expire_timer > 0.0f)
		kill_client_server_entity(receiver);
	else
	{
		// Sent before the local destruction, since the message names the entity and needs it to
		// exist.
		transmit_entity_comms_message(ENTITY_COMMS_DESTROY_LOCAL_FAMILY, receiver);
		destroy_local_entity_family(receiver);
	}
	return 1;
}

int response_to_link_parent(int, entity *receiver, entity *, entity_argument_reader *args)
{
	// Keeps list_type in step when a task moves from one task list to another, because
	// take_off_lists removes it by that value. Links to other lists, such as the update list or a
	// group's stack, leave it alone.
	const int list_type = get_entity_arguments_left(args) > 0 ? read_entity_argument_int(args) : -1;
	if (is_task_list(list_type))
		get_data(receiver)->list_type = list_type;
	return 1;
}

int response_to_unlink(int, entity *, entity *, entity_argument_reader *)
{
	return 1;
}

int response_to_set_entity_position(int, entity *receiver, entity *, entity_argument_reader *args)
{
	// The arguments are read in the order they were sent: a pointer to the position, then two
	// optional numbers that count as 0 when missing. A null position changes nothing.
	const vec3d *p = static_cast<const vec3d *>(read_entity_argument_pointer(args));
	const double heading = get_entity_arguments_left(args) > 0 ? read_entity_argument_float(args) : 0.0;
	const double other = get_entity_arguments_left(args) > 0 ? read_entity_argument_float(args) : 0.0;
	if (!p)
		return 1;
	// The waypoints are told first, so while they answer, the task still has its old position.
	for (entity *wp = get_local_entity_first_child(receiver, LIST_TYPE_WAYPOINT); wp; wp = get_local_entity_child_succ(wp, LIST_TYPE_WAYPOINT))
		notify_local_entity(SET_ENTITY_POSITION, wp, receiver, p, heading, other);
	set_local_entity_vec3d(receiver, VEC3D_TYPE_POSITION, p);
	return 1;
}

// ---- route risk ----

void cell_of(const vec3d &p, int *x, int *z)
{
	// The side is taken as 1 when the world has none set, to avoid dividing by zero. Division
	// drops the fraction: with a side of 2048, an x of 5000 lies in cell 2, and an x of -1 is
	// drawn to cell 0.
	const int side = world_sector_side > 0 ? world_sector_side : 1;
	*x = (int)p.x / side;
	*z = (int)p.z / side;
}

// Running totals for one route, carried through walk_leg into visit_cell. They count visits, so a
// cell passed twice counts twice.
struct risk_count
{
	int side;
	int threat_cells, enemy_cells;
};

void visit_cell(risk_count *count, int x, int z)
{
	// A cell without a sector adds nothing, so a leg may run over such cells.
	entity *sector = get_local_raw_sector_entity(x, z);
	if (!sector)
		return;
	// A cell with both kinds of threat still counts once. Its owner is judged separately, so one
	// visit can raise both totals.
	if (get_sector_enemy_surface_to_air_threat(sector, count->side) > 0 || get_sector_enemy_air_to_air_threat(sector, count->side) > 0)
		count->threat_cells++;
	// Any side other than the task's own counts here, whatever its value.
	if (get_local_entity_int_value(sector, INT_TYPE_SIDE) != count->side)
		count->enemy_cells++;
}

// Bresenham's line over the cells, both ends visited.
void walk_leg(risk_count *count, int x0, int z0, int x1, int z1)
{
	const int dx = x1 - x0, dz = z1 - z0;
	// Doubled distances keep the error term whole, so the walk needs no fractions. From (0,0) to
	// (4,2), ax is 8, az is 4 and d starts at 0; the cells visited are (0,0), (1,1), (2,1), (3,2)
	// and (4,2).
	const int ax = 2 * std::abs(dx), az = 2 * std::abs(dz);
	const int sx = dx > 0 ? 1 : -1, sz = dz > 0 ? 1 : -1;
	int x = x0, z = z0;
	if (ax > az)
	{
		int d = az - ax / 2;
		for (;;)
		{
			visit_cell(count, x, z);
			// Tested after the visit and before the step, so the end cell is counted and never
			// passed.
			if (x == x1)
				return;
			if (d >= 0)
			{
				z += sz;
				d -= ax;
			}
			x += sx;
			d += az;
		}
	}
	// The same walk with z leading. Equal distances come here too, and so does a leg within one
	// cell, which is visited once before the return.
	int d = ax - az / 2;
	for (;;)
	{
		visit_cell(count, x, z);
		if (z == z1)
			return;
		if (d >= 0)
		{
			x += sx;
			d -= az;
		}
		z += sz;
		d += ax;
	}
}

// the task types a received request may name
int task_type_exists(int task_type)
{
	return task_type >= 0 && task_type < NUM_ENTITY_SUB_TYPE_TASKS;
}

}  // namespace

int get_movement_type_task_list_type(int movement_type, int list_kind)
{
	static const int lists[3][3] = {{LIST_TYPE_AIR_TASK, LIST_TYPE_GROUND_TASK, LIST_TYPE_SEA_TASK},
		{LIST_TYPE_ASSIGNED_AIR_TASK, LIST_TYPE_ASSIGNED_GROUND_TASK, LIST_TYPE_ASSIGNED_SEA_TASK},
		{LIST_TYPE_COMPLETED_AIR_TASK, LIST_TYPE_COMPLETED_GROUND_TASK, LIST_TYPE_COMPLETED_SEA_TASK}};
	// Movement types count from 1 and list kinds from 0. Type 2 with kind 1 gives
	// LIST_TYPE_ASSIGNED_GROUND_TASK. The generic lists are not in the table and cannot be reached
	// this way, and a movement type of 0 is fatal.
	if (movement_type < 1 || movement_type > 3 || list_kind < 0 || list_kind > 2)
		report_fatal_error("TASK: no list type for task");
	return lists[list_kind][movement_type - 1];
}

int get_local_task_list_type(entity *task, int list_kind)
{
	return get_movement_type_task_list_type(get_local_entity_int_value(task, INT_TYPE_MOVEMENT_TYPE), list_kind);
}

void insert_task_by_urgency(entity *task, int list_type, entity *parent)
{
	if (list_type == 0 || !parent)
		return;
	// Keeps the list falling by urgency by placing the new task after the last one that is
	// strictly more urgent. Into 9, 5, 5, 2 a new 5 goes directly behind the 9, ahead of its
	// equals. The tasks already there are not sorted again.
	const float urgency = get_local_entity_float_value(task, FLOAT_TYPE_TASK_URGENCY);
	entity *pred = nullptr;
	for (entity *en = get_local_entity_first_child(parent, list_type); en; en = get_local_entity_child_succ(en, list_type))
	{
		if (get_local_entity_float_value(en, FLOAT_TYPE_TASK_URGENCY) <= urgency)
			break;
		pred = en;
	}
	insert_local_entity_into_parents_child_list(task, list_type, parent, pred);
}

int get_dependent_task_count(entity *en, int task_type, int side)
{
	// Counts direct dependents only, not the dependents of those. Both type and side must match.
	int count = 0;
	for (entity *t = get_local_entity_first_child(en, LIST_TYPE_TASK_DEPENDENT); t; t = get_local_entity_child_succ(t, LIST_TYPE_TASK_DEPENDENT))
		if (get_local_entity_type(t) == ENTITY_TYPE_TASK && get_local_entity_int_value(t, INT_TYPE_ENTITY_SUB_TYPE) == task_type &&
			get_local_entity_int_value(t, INT_TYPE_SIDE) == side)
			count++;
	return count;
}

int assess_task_route_risk(entity *task, int *threat_cells, int *enemy_cells)
{
	// Walks the route cell by cell and turns the totals into a risk figure. threat_cells must
	// point to an int, while enemy_cells may be null.
	task_block *d = get_data(task);
	risk_count count = {d->side, 0, 0};
	const int length = d->route_length;
	if (d->route_nodes && length > 0)
	{
		entity *list_parent = d->task_list_link.parent;
		vec3d start;
		int first_leg_end;
		// A task listed under a keysite is taken to set out from there, so the leg from the
		// keysite to node 0 is walked as well.
		if (list_parent && get_local_entity_type(list_parent) == ENTITY_TYPE_KEYSITE)
		{
			get_local_entity_vec3d(list_parent, VEC3D_TYPE_POSITION, &start);
			first_leg_end = 0;
		}
		else
		{
			start = d->route_nodes[0];
			// Otherwise the walk starts at node 0 and the first leg ends at node 1. With a single
			// node the minimum gives 0, a leg from the node to itself, so its cell is still looked
			// at.
			first_leg_end = std::min(1, length - 1);
		}
		int x0, z0;
		cell_of(start, &x0, &z0);
		for (int i = first_leg_end; i < length; i++)
		{
			int x1, z1;
			cell_of(d->route_nodes[i], &x1, &z1);
			// A node between two legs is visited as the end of one and the start of the next, and
			// the last cell gets its second visit after the loop. Nodes therefore weigh double
			// against cells merely passed.
			walk_leg(&count, x0, z0, x1, z1);
			x0 = x1;
			z0 = z1;
		}
		visit_cell(&count, x0, z0);
	}
	*threat_cells = count.threat_cells;
	if (enemy_cells)
		*enemy_cells = count.enemy_cells;
	// The route adds at most 6 to the base. A base of 3 with 6 threat visits and 3 enemy visits
	// gives 3 + 4 + 1 = 8, as the halving drops the fraction.
	return get_row(d).base_risk + std::min(count.threat_cells, 4) + std::min(count.enemy_cells / 2, 2);
}

entity *get_local_group_primary_task(entity *group)
{
	if (!group)
		return nullptr;
	for (entity *t = get_local_entity_first_child(group, LIST_TYPE_TASK_STACK); t; t = get_local_entity_child_succ(t, LIST_TYPE_TASK_STACK))
	{
		// Engagements, landings and takeoffs are passed over, so the task found is the one they
		// interrupt or serve. Null means the stack holds nothing else.
		const int sub_type = get_local_entity_int_value(t, INT_TYPE_ENTITY_SUB_TYPE);
		if (sub_type != TASK_ENGAGE && !is_landing_or_takeoff(sub_type))
			return t;
	}
	return nullptr;
}

entity *get_local_entity_primary_task(entity *member)
{
	// The type is asked whether it serves the list before the list is used, because not every
	// entity can be a group member; the parent is tested for a task stack in the same way.
	if (!get_entity_type_list_link_served(get_local_entity_type(member), LIST_TYPE_MEMBER))
		return nullptr;
	entity *group = get_local_entity_parent(member, LIST_TYPE_MEMBER);
	return group && get_entity_type_list_root_served(get_local_entity_type(group), LIST_TYPE_TASK_STACK) ? get_local_group_primary_task(group)
																									   : nullptr;
}

int get_estimated_route_time(entity *en, entity *waypoint)
{
	vec3d a, b;
	get_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &a);
	get_local_entity_vec3d(waypoint, VEC3D_TYPE_POSITION, &b);
	const float velocity = get_local_entity_float_value(waypoint, FLOAT_TYPE_VELOCITY);
	// The leg to the next waypoint is measured from the entity's present position, in thousandths
	// of the velocity's time unit: a range of 500 at a velocity of 50 gives 10000. A waypoint
	// without velocity adds 0 and avoids the division.
	int time = velocity > 0.0f ? (int)(get_2d_range(&a, &b) * 1000.0f / velocity) : 0;
	// Later legs use the time held by each waypoint. The first waypoint's own time is left out,
	// since the measured leg replaces it.
	for (entity *wp = get_local_entity_child_succ(waypoint, LIST_TYPE_WAYPOINT); wp; wp = get_local_entity_child_succ(wp, LIST_TYPE_WAYPOINT))
		time += get_local_entity_int_value(wp, INT_TYPE_TIME);
	return time;
}

float assess_task_success(entity *task, int termination)
{
	task_block *d = get_data(task);
	// What this number means depends on the task type: a threat level to compare against for the
	// strikes on ground forces, an efficiency for the deep strike.
	const float u = d->user_data;
	switch (d->sub_type)
	{
		case TASK_NOTHING:
		case TASK_LANDING:
		case TASK_LANDING_HOLDING:
		case TASK_TAKEOFF:
		case TASK_TAKEOFF_HOLDING:
		// a flight command can stand in a campaign file; it assesses nothing
		case TASK_FLIGHT_COMMAND:
			return 0.0f;
		case TASK_BATTLEFIELD_AIR_INTERDICTION:
		case TASK_CLOSE_AIR_SUPPORT:
		case TASK_TANK_BUSTING:
		case TASK_SUPPRESSION_OF_ENEMY_AIR_DEFENCES:
		{
			// Also guards the division by u further down.
			if (u <= 0.0f || !d->route_nodes || d->route_length <= 0)
				return 0.0f;
			const vec3d &stop = d->route_nodes[d->route_length - 1];
			int x, z;
			cell_of(stop, &x, &z);
			entity *sector = get_local_raw_sector_entity(x, z);
			if (!sector)
				return 0.0f;
			// Success is the share of the threat level u that is gone from the sector at the
			// route's last node. With u at 40 and 10 left it is 0.75; with 60 left the clamp makes
			// it 0. Suppression counts only the surface-to-air threat, the others
			// surface-to-surface as well.
			float threat = (float)get_sector_enemy_surface_to_air_threat(sector, d->side);
			if (d->sub_type != TASK_SUPPRESSION_OF_ENEMY_AIR_DEFENCES)
				threat += (float)get_sector_enemy_surface_to_surface_threat(sector, d->side);
			return std::clamp((u - threat) / u, 0.0f, 1.0f);
		}
		case TASK_DEEP_STRIKE:
		{
			entity *objective = d->dependent_link.parent;
			if (!objective)
				return 0.0f;
			const float e = get_local_entity_float_value(objective, FLOAT_TYPE_EFFICIENCY);
			const float m = get_local_entity_float_value(objective, FLOAT_TYPE_MINIMUM_EFFICIENCY);
			// An objective below its minimum efficiency is a full success, however little it had
			// before.
			if (m > e)
				return 1.0f;
			// The loss measured against the range above the minimum: from 0.9 down to 0.7 with a
			// minimum of 0.5 gives 0.2 / 0.5 = 0.4. It is not clamped, so an objective that gained
			// efficiency gives a negative value, which counts against the pass mark.
			return (u - e) / (1.0f - m);
		}
		case TASK_ENGAGE:
		case TASK_ESCORT:
		case TASK_INTERCEPT:
		case TASK_RESCUE:
			// All or nothing: of the possible endings, only the objective message counts as
			// success.
			return termination == TASK_TERMINATED_OBJECTIVE_MESSAGE ? 1.0f : 0.0f;
		default:
			if (d->sub_type < 0 || d->sub_type >= NUM_ENTITY_SUB_TYPE_TASKS)
				report_fatal_error("TASK: assessing unknown task %d", d->sub_type);
			// The other types succeed only by completing their waypoint route; running out of time
			// gives 0.
			return termination == TASK_TERMINATED_WAYPOINT_ROUTE_COMPLETE ? 1.0f : 0.0f;
	}
}

void overload_task_functions(void)
{
	// Fills the global function tables for the task type. The block size is set along with them
	// because entities of this type are allocated with that much raw data.
	const int t = ENTITY_TYPE_TASK;
	set_entity_type_data_size(t, sizeof(task_block));
	entity_comms_game.task_type_exists = task_type_exists;
	fn_create_local_entity[t] = create_local;
	install_client_server_create_functions(t);
	fn_destroy_local_entity[t] = destroy_local;
	install_client_server_destroy_functions(t);
	fn_destroy_local_entity_family[t] = destroy_local_family;
	fn_kill_local_entity[t] = destroy_local_family;
	// Set after the client-server destroy functions are installed, so that the server's entries
	// are these, which take the waypoints along.
	fn_destroy_client_server_entity_family[t][COMMS_MODEL_SERVER] = destroy_server_family;
	fn_kill_client_server_entity[t][COMMS_MODEL_SERVER] = destroy_server_family;
	fn_update_client_server_entity[t][COMMS_MODEL_SERVER] = update_server;
	fn_update_client_server_entity[t][COMMS_MODEL_CLIENT] = update_nothing;

	install_int_value_functions(t, {INT_TYPE_ENTITY_SUB_TYPE, INT_TYPE_LIST_TYPE, INT_TYPE_MOVEMENT_TYPE, INT_TYPE_PLAYER_TASK,
		INT_TYPE_ROUTE_LENGTH, INT_TYPE_SIDE, INT_TYPE_TASK_DIFFICULTY, INT_TYPE_TASK_KILLS, INT_TYPE_TASK_LOSSES,
		INT_TYPE_TASK_TARGET_SOURCE, INT_TYPE_TASK_TARGET_TYPE, INT_TYPE_TASK_TERMINATED, INT_TYPE_TASK_THREAD_LEVEL, INT_TYPE_UPDATEABLE},
		get_int, set_int);
	// These come from the database row and get a getter only; they belong to the type, not to one
	// task.
	for (int i : {INT_TYPE_ASSESS_LANDING, INT_TYPE_DEFAULT_UPDATEABLE, INT_TYPE_DELAY_TASK_ASSIGNMENT, INT_TYPE_PERFORM_DEBRIEF,
			 INT_TYPE_TASK_DEFAULT_TARGET_CLASS, INT_TYPE_TASK_DEFAULT_TARGET_SOURCE, INT_TYPE_TASK_DEFAULT_TARGET_TYPE,
			 INT_TYPE_TASK_PASS_PERCENTAGE, INT_TYPE_TASK_ROUTE_SEARCH, INT_TYPE_TASK_START_WAYPOINT, INT_TYPE_TASK_STOP_WAYPOINT,
			 INT_TYPE_VERBOSE_OPERATIONAL_STATE, INT_TYPE_WAIT_FOR_END_TASK})
		fn_get_local_entity_int_value[t][i] = get_int;
	install_float_value_functions(t, {FLOAT_TYPE_EXPIRE_TIMER, FLOAT_TYPE_SLEEP, FLOAT_TYPE_START_TIMER, FLOAT_TYPE_STOP_TIMER,
		FLOAT_TYPE_TASK_USER_DATA}, get_float, set_float);
	// Start and stop can be read but not set, since they are derived from the route nodes.
	for (int i : {VEC3D_TYPE_POSITION, VEC3D_TYPE_START_POSITION, VEC3D_TYPE_STOP_POSITION})
	{
		fn_get_local_entity_vec3d[t][i] = get_vec3d;
		fn_get_local_entity_vec3d_ptr[t][i] = get_vec3d_ptr;
	}
	fn_set_local_entity_vec3d[t][VEC3D_TYPE_POSITION] = set_vec3d;
	fn_set_local_entity_raw_vec3d[t][VEC3D_TYPE_POSITION] = set_vec3d;
	install_client_server_vec3d(t, VEC3D_TYPE_POSITION);
	for (int i : {PTR_TYPE_ROUTE_NODE, PTR_TYPE_ROUTE_DEPENDENTS, PTR_TYPE_ROUTE_FORMATION_TYPES, PTR_TYPE_ROUTE_WAYPOINT_TYPES,
			 PTR_TYPE_TASK_THREAD_DATA})
	{
		fn_get_local_entity_ptr_value[t][i] = get_ptr;
		fn_set_local_entity_ptr_value[t][i] = set_ptr;
	}
	fn_get_local_entity_string[t][STRING_TYPE_FULL_NAME] = get_string;

	// The twelve lists are given the same link accessors, so a task must leave one list before it
	// joins another, or the first list's neighbours would be left pointing at it.
	for (int list_type : task_list_types)
	{
		fn_get_local_entity_parent[t][list_type] = get_prnt<task_block, &task_block::task_list_link>;
		fn_set_local_entity_parent[t][list_type] = set_prnt<task_block, &task_block::task_list_link>;
		fn_get_local_entity_child_succ[t][list_type] = get_succ<task_block, &task_block::task_list_link>;
		fn_set_local_entity_child_succ[t][list_type] = set_succ<task_block, &task_block::task_list_link>;
		fn_get_local_entity_child_pred[t][list_type] = get_pred<task_block, &task_block::task_list_link>;
		fn_set_local_entity_child_pred[t][list_type] = set_pred<task_block, &task_block::task_list_link>;
	}
	install_list_link<task_block, &task_block::sector_link>(t, LIST_TYPE_SECTOR_TASK);
	install_list_link<task_block, &task_block::dependent_link>(t, LIST_TYPE_TASK_DEPENDENT);
	install_list_link<task_block, &task_block::task_stack_link>(t, LIST_TYPE_TASK_STACK);
	install_list_link<task_block, &task_block::update_link>(t, LIST_TYPE_UPDATE);
	// Tasks have both a link and a root for this list type, so a task can depend on one entity and
	// have dependents of its own.
	install_list_root<task_block, &task_block::dependent_root>(t, LIST_TYPE_TASK_DEPENDENT);
	install_list_root<task_block, &task_block::waypoint_root>(t, LIST_TYPE_WAYPOINT);
	fn_pack_local_entity_data[t] = pack_local_data;
	fn_unpack_local_entity_data[t] = unpack_local_data;
}

void overload_task_message_responses(void)
{
	const int t = ENTITY_TYPE_TASK;
	// The unlink messages are answered without any change; of the link messages, only this one
	// updates the task.
	fn_notify_local_entity[t][LINK_PARENT] = response_to_link_parent;
	fn_notify_local_entity[t][UNLINK_CHILD] = response_to_unlink;
	fn_notify_local_entity[t][UNLINK_PARENT] = response_to_unlink;
	fn_notify_local_entity[t][SET_ENTITY_POSITION] = response_to_set_entity_position;
	fn_notify_local_entity[t][TASK_TERMINATED] = response_to_task_terminated;
}

namespace {

void get_task_default_target(int task_type, int *source, int *target_type)
{
	// An unknown type gives the two NONE values instead of reading outside the database.
	if (task_type < 0 || task_type >= NUM_ENTITY_SUB_TYPE_TASKS)
	{
		*source = TASK_TARGET_SOURCE_NONE;
		*target_type = TASK_TARGET_TYPE_NONE;
		return;
	}
	*source = task_database[task_type].default_target_source;
	*target_type = task_database[task_type].default_target_type;
}

}  // namespace

void install_task_type(void)
{
	// Registers the two functions that fill the tables. The hooks set after it let the
	// communication code ask about tasks through pointers.
	register_entity_type_master(overload_task_functions, overload_task_message_responses);
	entity_comms_game.get_task_target = get_task_default_target;
	entity_comms_game.get_local_group_primary_task = get_local_group_primary_task;
}

entity *create_local_landing_route_task(int task_type, const vec3d *position)
{
	// Gives null when the task type's create function is not the one defined here, for instance
	// before the tables are filled, so callers must allow for that.
	if (fn_create_local_entity[ENTITY_TYPE_TASK] != create_local)
		return nullptr;
	// A list type of 0 keeps the task off the urgency lists, as insert_task_by_urgency returns at
	// once for it. The coordinates are passed as doubles, the form in which a float travels
	// through a variable argument list.
	return create_local_entity(ENTITY_TYPE_TASK, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, task_type, ENTITY_ATTR_INT_VALUE,
		INT_TYPE_LIST_TYPE, 0, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, (double)position->x, (double)position->y, (double)position->z,
		ENTITY_ATTR_END);
}
