// The receiver of entity comms messages: reads a batch and applies each message.
//
// Everything read comes from another machine. What makes the rest of a batch unreadable
// (the stream ran out, a value outside its table, a count longer than the batch, a
// message whose length this machine cannot know) drops the rest of the batch; what only
// makes one message unusable (a free record, an entity that cannot take the change, a
// change the sender may not make) skips that message. Both are counted data errors.

#include <algorithm>
#include <vector>

#include "engine/dplay/dplay.h"
#include "engine/system/memory.h"
#include "source/global/comms_model.h"
#include "source/global/game_exit_modes.h"
#include "source/entity/system/en_attribute_list.h"
#include "source/entity/system/en_comms.h"
#include "source/entity/system/en_create.h"
#include "source/entity/system/en_funcs.h"
#include "source/entity/system/en_list.h"
#include "source/entity/system/en_messages.h"
#include "source/entity/system/en_pack.h"
#include "source/entity/system/en_world.h"
#include "source/entity/system/operational_states.h"

namespace {

// The planner adds to a route of fewer waypoints only.
constexpr int MAX_PLANNER_ROUTE_WAYPOINTS = 20;

// Sizes the index array in receive_target_lists and caps the count sent from it, so the two have
// to change together.
constexpr int max_hand_off_targets = 255;

// Null until set_entity_comms_sender_check installs a check. While it is null the ownership tests
// let the change through, as they do on a machine that is not the server.
entity_comms_sender_check sender_check;   // not a hook: state
// Raised once for each batch cut short in receive_entity_comms_messages, whatever the number of
// messages lost with it.
int dropped_batch_count;

// Each field is ENTITY_INDEX_PACK_SIZE bits: the indices of entities a message asks this
// machine to make, -1 for none.
std::vector<int> unpack_index_list(int count)
{
	std::vector<int> indices;
	// Tested before the resize, so a refused count costs no allocation and comes back as an empty
	// list.
	if (!check_unpack_count(count, ENTITY_INDEX_PACK_SIZE))
		return indices;
	indices.resize((std::size_t)count);
	for (int &index : indices)
	{
		index = unpack_entity_index();
		if (index != -1 && !check_entity_index(index))
		{
			// The list keeps its full length after a bad index. With a count of 4 and a bad second
			// index it holds the first, the bad one, 0 and 0, so callers have to test the buffer
			// for overflow before they use any entry.
			set_unpack_buffer_overflow();
			break;
		}
	}
	return indices;
}

// Indexes the table directly, so the number has to be a message that has a name there.
const char *message_name(int message)
{
	return entity_comms_message_names[message];
}

// Null and a record of unknown type both count as not live. An unpacked entity pointer can be
// non-null and still name a free record, so a null test alone is not enough.
int live(const entity *en)
{
	return en && get_local_entity_type(en) != ENTITY_TYPE_UNKNOWN;
}

// With a real type this also proves the entity live, so callers need no separate test. Asking for
// ENTITY_TYPE_UNKNOWN would match free records instead.
int live_of_type(const entity *en, int type)
{
	return en && get_local_entity_type(en) == type;
}

// A message may name no entity at all: its report says so.
const char *reported_type_name(const entity *en)
{
	return en ? get_local_entity_type_name(en) : "no entity";
}

// The entity a message is about exists here.
int check_live(const entity *en, int message)
{
	if (live(en))
		return 1;
	// The pointer may be null here, hence the safe index and no type name in the report.
	report_entity_data_error("%s about a free record (index = %d)", message_name(message), get_local_entity_safe_index(en));
	return 0;
}

// A change a client asks of the server: only to what that client owns.
int check_sender_may_change(entity *en, int message)
{
	// Passes on a machine that is not the server and when no check is installed; otherwise the
	// installed check decides. The refusal below reads the type name and index from the entity, so
	// callers establish that it is live first.
	if (get_comms_model() != COMMS_MODEL_SERVER || !sender_check || sender_check(en))
		return 1;
	report_entity_data_error("%s from a client about %s (index = %d), which it does not own", message_name(message),
		get_local_entity_type_name(en), get_local_entity_index(en));
	return 0;
}

// The shared gate of the attribute messages: live, then settable, then owned by the sender, with
// the first failure reported. Callers work out settable before the call, so they guard the type
// lookup with live(en) themselves.
int check_settable(entity *en, int message, int settable, const char *attribute)
{
	// Has to come before the settable test. Callers pass settable as 0 for a free record, and
	// testing that first would report a missing attribute and read a type name and index from a
	// possibly null entity.
	if (!check_live(en, message))
		return 0;
	if (!settable)
	{
		report_entity_data_error("%s: %s (index = %d) has no %s to set", message_name(message), get_local_entity_type_name(en),
			get_local_entity_index(en), attribute);
		return 0;
	}
	return check_sender_may_change(en, message);
}

// List links, read only where the entity's type has them: received entities may be of
// any type.
entity *get_parent_if_linked(entity *en, int list_type)
{
	// A null, free or unlinked entity gives null, so calls can be chained without tests in
	// between, as receive_mobile_takeoff does from mobile to waypoint to task to landing.
	return live(en) && get_entity_type_list_link_served(get_local_entity_type(en), list_type) ? get_local_entity_parent(en, list_type) : nullptr;
}

entity *get_first_child_if_owned(entity *en, int list_type)
{
	// Null stands both for an empty list and for a type that has no such list; callers treat the
	// two alike.
	return live(en) && get_entity_type_list_root_served(get_local_entity_type(en), list_type) ? get_local_entity_first_child(en, list_type)
		: nullptr;
}

// May be null, when the hook is not installed or has no gunship to give. Callers make sure the
// entity they compare with it is not null, since otherwise null would equal null and pass as the
// player's own helicopter.
entity *get_gunship(void)
{
	return entity_comms_game.get_gunship_entity ? entity_comms_game.get_gunship_entity() : nullptr;
}

int is_local_player(entity *en)
{
	// Exactly 1 is wanted here. receive_set_next_waypoint accepts any non-zero player value, so
	// the two tests are not interchangeable.
	return live(en) && get_local_entity_int_value(en, INT_TYPE_PLAYER) == 1;
}

// The old link is removed before the new one is made, so the mobile does not stand in the lists of
// two waypoints at once.
void move_to_current_waypoint(entity *mobile, entity *waypoint)
{
	delete_local_entity_from_parents_child_list(mobile, LIST_TYPE_CURRENT_WAYPOINT);
	insert_local_entity_into_parents_child_list(mobile, LIST_TYPE_CURRENT_WAYPOINT, waypoint, nullptr);
}

// ---- the internal waypoints of mobiles ----

struct waypoint_place
{
	// The part of an internal waypoint that differs between the members of a group: the group
	// message carries one of these for each member that takes part.
	int position_type;
	vec3d position;
	entity *position_entity;
};

struct waypoint_manner
{
	// The part of an internal waypoint that a whole group shares: the group message carries it
	// once, ahead of the places.
	float velocity;
	int time;
	int formation;
	int terrain_check;
	int criteria;
};

// The reads follow the order of the fields in the stream and may not be rearranged. Overflow is
// not tested here, so the caller tests it before using the result.
waypoint_place unpack_waypoint_place(void)
{
	waypoint_place p;
	p.position_type = unpack_int_value(nullptr, INT_TYPE_POSITION_TYPE);
	unpack_vec3d(nullptr, VEC3D_TYPE_POSITION, &p.position);
	p.position_entity = unpack_entity_safe_ptr();
	return p;
}

// Five fields in stream order. As with the place, the result means something only once the caller
// has found no overflow.
waypoint_manner unpack_waypoint_manner(void)
{
	waypoint_manner m;
	m.velocity = unpack_float_value(nullptr, FLOAT_TYPE_VELOCITY);
	m.time = unpack_int_value(nullptr, INT_TYPE_TIME);
	m.formation = unpack_int_value(nullptr, INT_TYPE_WAYPOINT_FORMATION);
	m.terrain_check = unpack_int_value(nullptr, INT_TYPE_TERRAIN_CHECK);
	m.criteria = unpack_int_value(nullptr, INT_TYPE_WAYPOINT_CRITERIA);
	return m;
}

// Rewrites the first waypoint in the mobile's own waypoint list. It makes none, so a mobile
// without one is left as it was.
void set_internal_waypoint(entity *mobile, const waypoint_place &p, const waypoint_manner &m)
{
	entity *waypoint = get_first_child_if_owned(mobile, LIST_TYPE_WAYPOINT);
	if (!waypoint)
		return;
	set_local_entity_ptr_value(waypoint, PTR_TYPE_POSITION_ENTITY, p.position_entity);
	set_local_entity_vec3d(waypoint, VEC3D_TYPE_POSITION, &p.position);
	set_local_entity_float_value(waypoint, FLOAT_TYPE_VELOCITY, m.velocity);
	// Radius and heading are not in the message: each internal waypoint set here gets the same 5
	// and 0.
	set_local_entity_float_value(waypoint, FLOAT_TYPE_RADIUS, 5.0f);
	set_local_entity_float_value(waypoint, FLOAT_TYPE_HEADING, 0.0f);
	set_local_entity_int_value(waypoint, INT_TYPE_TIME, m.time);
	set_local_entity_int_value(waypoint, INT_TYPE_WAYPOINT_CRITERIA, m.criteria);
	set_local_entity_int_value(waypoint, INT_TYPE_WAYPOINT_FORMATION, m.formation);
	set_local_entity_int_value(waypoint, INT_TYPE_TERRAIN_CHECK, m.terrain_check);
	set_local_entity_int_value(waypoint, INT_TYPE_POSITION_TYPE, p.position_type);
}

// Decides two things at once: whether the member is changed, and whether a place for it is read
// from the stream. The sender has to reach the same answer for each member, or the places that
// follow are read for the wrong ones. With a mask of 5 (binary 101), positions 0 and 2 take the
// waypoint and position 1 does not.
int member_takes_group_waypoint(entity *member, int mask)
{
	if (!live(member) || !get_local_entity_int_value(member, INT_TYPE_IDENTIFY_MOBILE) || !get_local_entity_int_value(member, INT_TYPE_ALIVE))
		return 0;
	int position = get_local_entity_int_value(member, INT_TYPE_FORMATION_POSITION);
	// The range is tested before the shift because shifting a 32-bit int by a negative amount or
	// by 32 and more is undefined.
	return position >= 0 && position < 32 && (mask & (1 << position));
}

// The members of a group as this machine has them: the messages that walk them are only
// readable when the group exists here.
int get_group_members(entity *group, int message, std::vector<entity *> *members)
{
	// The type has to own a member list as well as be live: the index comes from the stream and
	// may name an entity that is no group.
	if (!live(group) || !get_entity_type_list_root_served(get_local_entity_type(group), LIST_TYPE_MEMBER))
	{
		report_entity_data_error("%s for a group this machine does not have (index = %d)", message_name(message), get_local_entity_safe_index(group));
		set_unpack_buffer_overflow();
		return 0;
	}
	// Collected in list order, which is the order in which the fields of the members stand in the
	// stream. The vector is appended to, so callers pass an empty one.
	for (entity *member = get_local_entity_first_child(group, LIST_TYPE_MEMBER); member;
		member = get_local_entity_child_succ(member, LIST_TYPE_MEMBER))
		members->push_back(member);
	return 1;
}

// ---- the messages that need more than a line ----

int check_client_waypoint_insert(const received_attribute_list &received);

void receive_create(void)
{
	// The whole message is read before any of it is judged. A bad type or index then costs this
	// message alone, and the next one starts at the right bit.
	int type = unpack_entity_type();
	int index = unpack_entity_index();
	received_attribute_list received;
	if (!unpack_entity_attribute_list(&received))
		return;
	// An index of -1 passes, as it means that no index was given; any other index has to be within
	// range.
	if (type == ENTITY_TYPE_UNKNOWN || (index != -1 && !check_entity_index(index)))
	{
		report_entity_data_error("ENTITY_COMMS_CREATE of %s at index %d", get_entity_type_name(type), index);
		return;
	}
	// Comes after the attribute list is complete, because the check searches that list for the
	// task the waypoint hangs from.
	if (type == ENTITY_TYPE_WAYPOINT && !check_client_waypoint_insert(received))
		return;
	// The list points into the storage of received, so received has to outlive this call.
	create_client_server_entity_from_list(type, index, &received.list);
}

void receive_create_task(void)
{
	int index = unpack_entity_index();
	int sub_type = unpack_int_value(nullptr, INT_TYPE_ENTITY_SUB_TYPE);
	int route_length = unpack_int_value(nullptr, INT_TYPE_ROUTE_LENGTH);
	std::vector<vec3d> points;
	// The second argument is the size in bits of one item, here a position, so 10 points need 670
	// bits in the batch. The test comes before the resize so that the length alone cannot force a
	// large allocation.
	if (check_unpack_count(route_length, 67))
	{
		points.resize((std::size_t)route_length);
		for (vec3d &point : points)
			unpack_vec3d(nullptr, VEC3D_TYPE_POSITION, &point);
	}
	int list_type = unpack_int_value(nullptr, INT_TYPE_LIST_TYPE);
	float start_timer = unpack_float_value(nullptr, FLOAT_TYPE_START_TIMER);
	float stop_timer = unpack_float_value(nullptr, FLOAT_TYPE_STOP_TIMER);
	entity *parent = unpack_entity_safe_ptr();
	entity *stack_parent = unpack_entity_safe_ptr();
	int movement_type = unpack_int_value(nullptr, INT_TYPE_MOVEMENT_TYPE);
	int side = unpack_int_value(nullptr, INT_TYPE_SIDE);
	int difficulty = unpack_int_value(nullptr, INT_TYPE_TASK_DIFFICULTY);
	// One test after the last read covers all the fields above. Nothing has been made or allocated
	// for the task before this point, so returning leaves nothing to undo.
	if (get_unpack_buffer_overflow())
		return;
	// A failed test skips just this task, since all its fields have been read. Of the three, the
	// parent test is the one that reports from here.
	if (list_type == LIST_TYPE_INVALID || !check_live(parent, ENTITY_COMMS_CREATE_TASK) || (index != -1 && !check_entity_index(index)))
		return;

	// The target source and type do not travel; they are looked up from the sub type on this
	// machine and stay 0 when there is no hook.
	int target_source = 0, target_type = 0;
	if (entity_comms_game.get_task_target)
		entity_comms_game.get_task_target(sub_type, &target_source, &target_type);
	// the task keeps the route and frees it when it goes
	vec3d *route = nullptr;
	// A task without a route gets a null pointer. Otherwise the points are copied to memory of
	// their own, because the vector is gone when this method returns and the task keeps the
	// pointer.
	if (route_length > 0)
	{
		route = static_cast<vec3d *>(allocate_memory(route_length * (int)sizeof(vec3d)));
		std::copy(points.begin(), points.end(), route);
	}
	// The arguments are a run of tags, each followed by its own values, closed by ENTITY_ATTR_END.
	// A missing value or end tag would make the reader take the wrong arguments. The list type
	// goes in twice: as the link to the parent and as a value of the task.
	entity *task = create_local_entity(ENTITY_TYPE_TASK, index,
		ENTITY_ATTR_PARENT, list_type, parent,
		ENTITY_ATTR_PARENT, LIST_TYPE_TASK_STACK, stack_parent,
		ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, sub_type,
		ENTITY_ATTR_INT_VALUE, INT_TYPE_LIST_TYPE, list_type,
		ENTITY_ATTR_INT_VALUE, INT_TYPE_MOVEMENT_TYPE, movement_type,
		ENTITY_ATTR_INT_VALUE, INT_TYPE_ROUTE_LENGTH, route_length,
		ENTITY_ATTR_INT_VALUE, INT_TYPE_SIDE, side,
		ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_START_TIMER, start_timer,
		ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_STOP_TIMER, stop_timer,
		ENTITY_ATTR_INT_VALUE, INT_TYPE_TASK_TARGET_SOURCE, target_source,
		ENTITY_ATTR_INT_VALUE, INT_TYPE_TASK_TARGET_TYPE, target_type,
		ENTITY_ATTR_INT_VALUE, INT_TYPE_TASK_DIFFICULTY, difficulty,
		ENTITY_ATTR_PTR_VALUE, PTR_TYPE_ROUTE_NODE, route,
		ENTITY_ATTR_END);
	// No task took over the route, so it is still this method's to free.
	if (!task)
	{
		free_memory(route);
		return;
	}
	// For a keysite, and only if the task really hangs under it in that list, the task is taken
	// out and put back with no predecessor, so its place comes from this insert and not from
	// creation.
	if (live_of_type(parent, ENTITY_TYPE_KEYSITE) && get_parent_if_linked(task, list_type) == parent)
	{
		delete_local_entity_from_parents_child_list(task, list_type);
		insert_local_entity_into_parents_child_list(task, list_type, parent, nullptr);
	}
}

// The message has two parts: the waypoints, with their count, and one current waypoint for each
// member of the group, with no count. Both are read in full before the task is touched.
void receive_create_waypoint_route(entity *task)
{
	entity *group = unpack_entity_safe_ptr();
	int route_length = unpack_int_value(nullptr, INT_TYPE_ROUTE_LENGTH);
	int count = unpack_int_value(nullptr, INT_TYPE_COUNT);
	struct received_waypoint
	{
		int index;
		int sub_type;
		int position_type;
		vec3d position;
		entity *position_entity;
		char tag;
	};
	std::vector<received_waypoint> waypoints;
	// The size of one waypoint as the loop below reads it: two entity indices, sub type, position
	// type, position and tag. Apart from the indices and the tag that is 7 + 2 + 67 = 76 bits. A
	// field added to the loop has to be added here too, or the count is checked against too small
	// a size.
	constexpr int waypoint_bits = ENTITY_INDEX_PACK_SIZE * 2 + 7 + 2 + 67 + CHAR_VALUE_PACK_SIZE;
	if (!check_unpack_count(count, waypoint_bits))
		return;
	waypoints.resize((std::size_t)count);
	for (received_waypoint &w : waypoints)
	{
		w.index = unpack_entity_index();
		w.sub_type = unpack_int_value(nullptr, INT_TYPE_ENTITY_SUB_TYPE);
		w.position_type = unpack_int_value(nullptr, INT_TYPE_POSITION_TYPE);
		unpack_vec3d(nullptr, VEC3D_TYPE_POSITION, &w.position);
		w.position_entity = unpack_entity_safe_ptr();
		w.tag = unpack_char_value(nullptr, CHAR_TYPE_TAG);
		// There is no exception for -1 here, unlike in receive_create: a waypoint of a route needs
		// a given index, since other messages refer to it by that index. The loop runs on, and the
		// overflow test further down stops the message.
		if (!check_entity_index(w.index))
			set_unpack_buffer_overflow();
	}
	std::vector<entity *> members;
	if (!get_group_members(group, ENTITY_COMMS_CREATE_WAYPOINT_ROUTE, &members))
		return;
	std::vector<entity *> current_waypoints;
	// The number of pointers is the number of members found here, so the group needs the same
	// members in the same order as on the sender. A pointer may name a record that is still free
	// at this moment, because the waypoint is made further down by this same message.
	for (std::size_t i = 0; i < members.size(); i++)
		current_waypoints.push_back(unpack_entity_safe_ptr());
	// Tested after both parts are read, so a task that is a free record loses this message and not
	// the rest of the batch.
	if (get_unpack_buffer_overflow() || !check_live(task, ENTITY_COMMS_CREATE_WAYPOINT_ROUTE))
		return;

	// Taken from its own field, not from the count of waypoints, and set even when the task
	// already has its waypoints.
	set_local_entity_int_value(task, INT_TYPE_ROUTE_LENGTH, route_length);
	// A task that already has waypoints keeps them, so receiving the route twice makes no
	// duplicates. The current waypoints of the members are still applied.
	if (!get_first_child_if_owned(task, LIST_TYPE_WAYPOINT))
	{
		// Chains the waypoints in the order received: the first has no predecessor, the second
		// follows the first, and so on.
		entity *pred = nullptr;
		for (const received_waypoint &w : waypoints)
		{
			// Radius and velocity do not travel; they are looked up here from the sub type and the
			// group, and are 0 when the hook is not installed.
			float radius = entity_comms_game.get_waypoint_database_radius ? entity_comms_game.get_waypoint_database_radius(w.sub_type, group) : 0.0f;
			float velocity = entity_comms_game.get_waypoint_database_velocity ? entity_comms_game.get_waypoint_database_velocity(w.sub_type, group)
				: 0.0f;
			// The waypoint has to take the index sent, since the current waypoints read above
			// point to records by index. The altitude is the y of the position.
			entity *made = create_local_entity(ENTITY_TYPE_WAYPOINT, w.index,
				ENTITY_ATTR_PARENT, LIST_TYPE_WAYPOINT, task,
				ENTITY_ATTR_CHILD_PRED, LIST_TYPE_WAYPOINT, pred,
				ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, w.sub_type,
				ENTITY_ATTR_INT_VALUE, INT_TYPE_WAYPOINT_CRITERIA, 4,
				ENTITY_ATTR_INT_VALUE, INT_TYPE_WAYPOINT_FORMATION, 15,
				ENTITY_ATTR_INT_VALUE, INT_TYPE_POSITION_TYPE, w.position_type,
				ENTITY_ATTR_INT_VALUE, INT_TYPE_TERRAIN_CHECK, 1,
				ENTITY_ATTR_CHAR_VALUE, CHAR_TYPE_TAG, w.tag,
				ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, w.position.x, w.position.y, w.position.z,
				ENTITY_ATTR_PTR_VALUE, PTR_TYPE_POSITION_ENTITY, w.position_entity,
				ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_RADIUS, radius,
				ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_VELOCITY, velocity,
				ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_ALTITUDE, w.position.y,
				ENTITY_ATTR_END);
			// The ones after it would no longer follow their true predecessor, so the route ends
			// here. Those already made stay.
			if (!made)
				break;
			pred = made;
		}
	}
	entity *gunship = get_gunship();
	for (std::size_t i = 0; i < members.size(); i++)
	{
		// Null means that no waypoint was sent for this member, which then keeps the one it has.
		if (!current_waypoints[i])
			continue;
		move_to_current_waypoint(members[i], current_waypoints[i]);
		// A debriefing starts only if the member just moved is this machine's gunship and the hook
		// says that this kind of task has one.
		if (members[i] == gunship && entity_comms_game.get_task_debriefing &&
			entity_comms_game.get_task_debriefing(get_local_entity_int_value(task, INT_TYPE_ENTITY_SUB_TYPE)) &&
			entity_comms_game.start_mission_debriefing)
			entity_comms_game.start_mission_debriefing(task);
	}
}

// The message is longer on a client than on the server: a client also gets the burst size and the
// smoke trail indices, while the server reads the first three fields alone.
void receive_create_weapon(void)
{
	entity *launcher = unpack_entity_safe_ptr();
	int weapon_type = unpack_int_value(nullptr, INT_TYPE_ENTITY_SUB_TYPE);
	int index = unpack_entity_index();
	// Decides whether a burst size is in the stream at all, so the weapon data here has to agree
	// with the sender's, or all that follows is read from the wrong bit.
	int fires_bursts = entity_comms_game.get_weapon_fires_bursts && entity_comms_game.get_weapon_fires_bursts(weapon_type);
	int burst_size = 0;
	std::vector<int> smoke_indices;
	if (get_comms_model() == COMMS_MODEL_CLIENT)
	{
		// A weapon that does not fire bursts has no such field and counts as a burst of 1. On a
		// machine that is not a client the size stays 0.
		burst_size = fires_bursts ? unpack_int_value(nullptr, INT_TYPE_WEAPON_BURST_SIZE) : 1;
		// The number of indices is not sent: it comes from this machine's weapon data and has to
		// match what the sender packed.
		int n = entity_comms_game.get_weapon_smoke_trail_entity_count ? entity_comms_game.get_weapon_smoke_trail_entity_count(weapon_type) : 0;
		smoke_indices = unpack_index_list(n);
	}
	if (get_unpack_buffer_overflow() || !check_live(launcher, ENTITY_COMMS_CREATE_WEAPON) || (index != -1 && !check_entity_index(index)))
		return;
	// An empty list is passed as a null pointer. The indices belong to a local vector, so they are
	// good for the length of the call.
	if (entity_comms_game.create_client_server_weapon)
		entity_comms_game.create_client_server_weapon(launcher, weapon_type, index, burst_size, smoke_indices.empty() ? nullptr : smoke_indices.data());
}

void receive_sound_effect(void)
{
	int index = unpack_entity_index();
	int sub_type = unpack_int_value(nullptr, INT_TYPE_ENTITY_SUB_TYPE);
	entity *parent = unpack_entity_safe_ptr();
	int locality = unpack_int_value(nullptr, INT_TYPE_SOUND_LOCALITY);
	vec3d position = {0.0f, 0.0f, 0.0f};
	// The position is in the stream only when this flag is set, so the flag has to be read first.
	// The hook is told of a missing position by a null pointer, not by the zero vector.
	int has_position = unpack_int_value(nullptr, INT_TYPE_VALID);
	if (has_position)
		unpack_vec3d(nullptr, VEC3D_TYPE_POSITION, &position);
	float amplification = unpack_float_value(nullptr, FLOAT_TYPE_AMPLIFICATION);
	int valid = unpack_int_value(nullptr, INT_TYPE_VALID_SOUND_EFFECT);
	int looping = unpack_int_value(nullptr, INT_TYPE_SOUND_EFFECT_LOOPING);
	int count = unpack_int_value(nullptr, INT_TYPE_SOUND_EFFECT_SEQUENCE_COUNT);
	std::vector<int> samples((std::size_t)count);
	for (int &sample : samples)
		sample = unpack_int_value(nullptr, INT_TYPE_SOUND_EFFECT_INDEX);
	if (get_unpack_buffer_overflow() || (index != -1 && !check_entity_index(index)))
		return;
	// The position and the samples handed over are locals of this method and end with it, so the
	// pointers hold for the call alone.
	if (entity_comms_game.create_local_sound_effect)
		entity_comms_game.create_local_sound_effect(index, sub_type, parent, locality, has_position ? &position : nullptr, amplification, valid,
			looping, count, samples.data());
}

// Applied on the server alone. The mobile starts to navigate and then, unless its group has a task
// to fly, gives up the landing site and the waypoint it still held.
void receive_mobile_takeoff(entity *mobile)
{
	if (get_comms_model() != COMMS_MODEL_SERVER || !check_live(mobile, ENTITY_COMMS_MOBILE_TAKEOFF))
		return;
	set_local_entity_int_value(mobile, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_NAVIGATING);
	// The mobile may be of any type, so the link is looked up before it is removed.
	if (get_entity_type_list_link_served(get_local_entity_type(mobile), LIST_TYPE_MOVEMENT_DEPENDENT))
		delete_local_entity_from_parents_child_list(mobile, LIST_TYPE_MOVEMENT_DEPENDENT);
	entity *group = get_parent_if_linked(mobile, LIST_TYPE_MEMBER);
	// A group with a task on its stack returns here, and the member keeps its current waypoint.
	if (group && get_first_child_if_owned(group, LIST_TYPE_TASK_STACK))
		return;
	// Climbs from the mobile to its waypoint, to the task of that waypoint, and to the entity that
	// holds the task as a generic task. Any missing step gives null, and the unlock is then left
	// out. The climb starts at the current waypoint link, so that link is removed last.
	entity *waypoint = get_parent_if_linked(mobile, LIST_TYPE_CURRENT_WAYPOINT);
	entity *task = get_parent_if_linked(waypoint, LIST_TYPE_WAYPOINT);
	if (entity *landing = get_parent_if_linked(task, LIST_TYPE_GENERIC_TASK))
		notify_local_entity(UNLOCK_LANDING_SITE, landing, mobile);
	if (waypoint)
		delete_local_entity_from_parents_child_list(mobile, LIST_TYPE_CURRENT_WAYPOINT);
}

void receive_set_next_waypoint(entity *mobile, entity *waypoint)
{
	if (!check_live(mobile, ENTITY_COMMS_SET_NEXT_WAYPOINT))
		return;
	// Of the mobiles named here, only this machine's own gunship has its link moved; the rest of
	// the method is for players of either kind.
	if (mobile == get_gunship() && live(waypoint))
		move_to_current_waypoint(mobile, waypoint);
	if (!get_local_entity_int_value(mobile, INT_TYPE_PLAYER))
		return;
	// Three cases: a live waypoint is flown to, a null one changes nothing, and one that is not
	// null but free names a route this machine has not made yet.
	if (live(waypoint))
	{
		if (entity_comms_game.set_local_entity_internal_waypoint)
			entity_comms_game.set_local_entity_internal_waypoint(mobile, waypoint);
	}
	else if (waypoint && entity_comms_game.get_local_group_primary_task)
	{
		// not made here yet: ask for the route
		entity *group = get_parent_if_linked(mobile, LIST_TYPE_MEMBER);
		// The server answers with ENTITY_COMMS_CREATE_WAYPOINT_ROUTE, which makes the waypoints
		// and moves the members to their current ones.
		if (entity *task = group ? entity_comms_game.get_local_group_primary_task(group) : nullptr)
			transmit_entity_comms_message(ENTITY_COMMS_TASK_REQUEST_CREATE_WAYPOINT_ROUTE, mobile, task);
	}
}

// A client edits only its own route: the task heads the task stack of a group that
// holds what the client owns.
int check_client_task_route(entity *task, int message)
{
	// Passes at once where there is no client to hold back, without looking at the task: a pass
	// here does not prove the task live.
	if (get_comms_model() != COMMS_MODEL_SERVER || !sender_check)
		return 1;
	entity *group = live(task) ? get_parent_if_linked(task, LIST_TYPE_TASK_STACK) : nullptr;
	// The task has to be the first on the stack, so a task further down is refused even for its
	// own group. One member that the sender owns is enough.
	if (group && get_local_entity_first_child(group, LIST_TYPE_TASK_STACK) == task &&
		get_entity_type_list_root_served(get_local_entity_type(group), LIST_TYPE_MEMBER))
		for (entity *member = get_local_entity_first_child(group, LIST_TYPE_MEMBER); member;
			member = get_local_entity_child_succ(member, LIST_TYPE_MEMBER))
			if (sender_check(member))
				return 1;
	report_entity_data_error("%s from a client about a route not its own (index = %d)", message_name(message), get_local_entity_safe_index(task));
	return 0;
}

int check_client_route(entity *waypoint, int message)
{
	// A waypoint that is null, free or on no route gives a null task, which is refused with a
	// report wherever the check applies.
	return check_client_task_route(get_parent_if_linked(waypoint, LIST_TYPE_WAYPOINT), message);
}

// A client's new waypoint: on its own route, while the planner may still add to it.
int check_client_waypoint_insert(const received_attribute_list &received)
{
	if (get_comms_model() != COMMS_MODEL_SERVER || !sender_check)
		return 1;
	// Walks the attributes just received, from the first value on, without changing them; the same
	// list is used for the creation afterwards.
	entity_argument_reader reader = {received.list.values, received.list.count, 0};
	entity_attribute a;
	entity *task = nullptr;
	// If several attributes name a parent in the waypoint list, the last one counts. If none does,
	// the task stays null and the next check refuses it.
	while (read_entity_attribute(&reader, &a))
		if (a.tag == ENTITY_ATTR_PARENT && a.type == LIST_TYPE_WAYPOINT)
			task = a.en;
	// Has to pass before the count below, which reads the children of the task and needs it to be
	// live.
	if (!check_client_task_route(task, ENTITY_COMMS_CREATE))
		return 0;
	int count = 0;
	for (entity *w = get_local_entity_first_child(task, LIST_TYPE_WAYPOINT); w; w = get_local_entity_child_succ(w, LIST_TYPE_WAYPOINT))
		count++;
	// Counts the waypoints before the new one is added: 19 lets it in and makes 20, while 20
	// refuses it.
	if (count < MAX_PLANNER_ROUTE_WAYPOINTS)
		return 1;
	report_entity_data_error("ENTITY_COMMS_CREATE of a waypoint on a full route (index = %d)", get_local_entity_index(task));
	return 0;
}

// The planner's rules for a moved waypoint: never the first, and only one it may move.
int check_moveable_waypoint(entity *waypoint, int message)
{
	// The type is tested first, because the predecessor and the moveable flag are read from the
	// entity. The first waypoint of a route has no predecessor, which is how it is told apart.
	if (live_of_type(waypoint, ENTITY_TYPE_WAYPOINT) && get_local_entity_child_pred(waypoint, LIST_TYPE_WAYPOINT) &&
		get_local_entity_int_value(waypoint, INT_TYPE_PLANNER_MOVEABLE))
		return check_client_route(waypoint, message);
	report_entity_data_error("%s about %s (index = %d), which the planner may not move", message_name(message),
		reported_type_name(waypoint), get_local_entity_safe_index(waypoint));
	return 0;
}

void receive_request_destroy_waypoint(entity *waypoint)
{
	// Passed over without a report: the waypoint may already be gone, for instance when two
	// requests name the same one.
	if (get_comms_model() != COMMS_MODEL_SERVER || !live_of_type(waypoint, ENTITY_TYPE_WAYPOINT))
		return;
	if (!check_client_route(waypoint, ENTITY_COMMS_REQUEST_DESTROY_WAYPOINT))
		return;
	// Also without a report: a waypoint that a mobile is flying to stays, and so do the first and
	// last of the route. On a route of A, B and C, only B can go.
	if (get_first_child_if_owned(waypoint, LIST_TYPE_CURRENT_WAYPOINT) || !get_local_entity_child_pred(waypoint, LIST_TYPE_WAYPOINT) ||
		!get_local_entity_child_succ(waypoint, LIST_TYPE_WAYPOINT))
		return;
	// Sent while the waypoint still exists, because the message names it by its record; once
	// destroyed, that record is free.
	transmit_entity_comms_message(ENTITY_COMMS_DESTROY_WAYPOINT, waypoint);
	destroy_local_entity(waypoint);
}

// The request travels from the asking helicopter to the machine that flies the holder. That
// machine answers with its targets, and a server that is not that machine passes the request on.
void receive_target_lists(int message, entity *first, entity *second)
{
	if (message == ENTITY_COMMS_REQUEST_TARGET_LIST)
	{
		entity *requester = first, *holder = second;
		if (live(holder) && holder == get_gunship())
		{
			int count = entity_comms_game.count_gunship_targets_near ? entity_comms_game.count_gunship_targets_near(requester) : 0;
			// Keeps the count from 0 to the size of the array: -3 becomes 0 and 300 becomes 255.
			count = count < 0 ? 0 : count > max_hand_off_targets ? max_hand_off_targets : count;
			// With nothing to hand over no answer is sent, so the requester cannot count on one.
			if (count == 0 || !entity_comms_game.get_gunship_target_near)
				return;
			int indices[max_hand_off_targets];
			for (int depth = 0; depth < count; depth++)
				indices[depth] = entity_comms_game.get_gunship_target_near(requester, depth);
			transmit_entity_comms_message(ENTITY_COMMS_SEND_TARGET_LIST, holder, requester, count, indices);
		}
		else if (get_comms_model() == COMMS_MODEL_SERVER)
			transmit_entity_comms_message(ENTITY_COMMS_REQUEST_TARGET_LIST, requester, holder);
	}
}

// The way back of the target list: the machine that flies the requester adds the targets, and a
// server that does not fly it sends the list on unchanged.
void receive_send_target_list(entity *holder, entity *requester)
{
	int count = unpack_int_value(nullptr, INT_TYPE_HAND_OFF_TARGET_COUNT);
	std::vector<int> indices = unpack_index_list(count);
	// Covers both the count and the indices. Without it a list cut short would be added or passed
	// on with entries that were not read.
	if (get_unpack_buffer_overflow())
		return;
	if (live(requester) && requester == get_gunship())
	{
		for (int index : indices)
			if (entity_comms_game.add_gunship_target_by_index)
				entity_comms_game.add_gunship_target_by_index(holder, index);
	}
	else if (get_comms_model() == COMMS_MODEL_SERVER)
		transmit_entity_comms_message(ENTITY_COMMS_SEND_TARGET_LIST, holder, requester, count, indices.data());
}

void receive_group_internal_waypoint(entity *group)
{
	// Stands once at the head of the message and applies to each member; the places follow, one
	// for each member that takes part.
	waypoint_manner manner = unpack_waypoint_manner();
	int mask = unpack_int_value(nullptr, INT_TYPE_FORMATION_POSITIONS);
	std::vector<entity *> members;
	if (!get_group_members(group, ENTITY_COMMS_SET_GROUP_INTERNAL_WAYPOINT, &members))
		return;
	for (entity *member : members)
	{
		// No place was sent for such a member, so none may be read for it. With a mask of 6
		// (binary 110) and live members at positions 0 to 3, two places are read, for positions 1
		// and 2.
		if (!member_takes_group_waypoint(member, mask))
			continue;
		waypoint_place place = unpack_waypoint_place();
		// Tested for each place, since each is applied as soon as it is read. If the stream ends
		// halfway, the members before this one keep their new waypoints.
		if (get_unpack_buffer_overflow())
			return;
		set_internal_waypoint(member, place, manner);
	}
}

// A client's planner asks for its helicopter: one still flying, in a group.
int check_requesting_helicopter(entity *helicopter, int message)
{
	// The type is tested first, so the alive value is read from a helicopter and not from a null
	// pointer.
	if (live_of_type(helicopter, ENTITY_TYPE_HELICOPTER) && get_local_entity_int_value(helicopter, INT_TYPE_ALIVE) &&
		get_parent_if_linked(helicopter, LIST_TYPE_MEMBER))
		return 1;
	report_entity_data_error("%s for %s (index = %d), which is no helicopter of a group", message_name(message),
		reported_type_name(helicopter), get_local_entity_safe_index(helicopter));
	return 0;
}

// The task a client asks about: a task of the helicopter's side that is free, or that
// the helicopter's own group already has; with own_only, only the latter.
int check_requested_task(entity *helicopter, entity *task, int message, bool own_only)
{
	// Comes first because the side and the group are read from the task below.
	if (!live_of_type(task, ENTITY_TYPE_TASK))
	{
		report_entity_data_error("%s about %s (index = %d), which is no task", message_name(message), reported_type_name(task),
			get_local_entity_safe_index(task));
		return 0;
	}
	if (get_local_entity_int_value(task, INT_TYPE_SIDE) != get_local_entity_int_value(helicopter, INT_TYPE_SIDE))
	{
		report_entity_data_error("%s about a task of the other side (index = %d)", message_name(message), get_local_entity_index(task));
		return 0;
	}
	entity *group = get_parent_if_linked(task, LIST_TYPE_TASK_STACK);
	// Relies on check_requesting_helicopter having found a group for the helicopter. Without one,
	// null would equal null here and a free task would pass even with own_only.
	if (group == get_parent_if_linked(helicopter, LIST_TYPE_MEMBER) || (!group && !own_only))
		return 1;
	report_entity_data_error("%s about a task of another group (index = %d)", message_name(message), get_local_entity_index(task));
	return 0;
}

// A new player task: of a type there is, for a helicopter whose group has none yet.
int check_create_task_request(entity *helicopter, int task_type)
{
	if (!check_requesting_helicopter(helicopter, ENTITY_COMMS_CREATE_TASK_REQUEST))
		return 0;
	// Without the hook there is no way to tell which types exist, so each request is refused.
	if (task_type <= 0 || !entity_comms_game.task_type_exists || !entity_comms_game.task_type_exists(task_type))
	{
		report_entity_data_error("ENTITY_COMMS_CREATE_TASK_REQUEST of task type %d, which there is not", task_type);
		return 0;
	}
	// The helicopter is known to have a group at this point, so an empty result means that the
	// group has no task.
	if (get_first_child_if_owned(get_parent_if_linked(helicopter, LIST_TYPE_MEMBER), LIST_TYPE_TASK_STACK))
	{
		report_entity_data_error("ENTITY_COMMS_CREATE_TASK_REQUEST for a group that has a task (index = %d)", get_local_entity_index(helicopter));
		return 0;
	}
	return 1;
}

void receive_task_assign_request(entity *gunship, entity *task)
{
	// The helicopter is checked before the task, because the task check compares its side and
	// group with the helicopter's.
	if (get_comms_model() != COMMS_MODEL_SERVER || !check_requesting_helicopter(gunship, ENTITY_COMMS_TASK_ASSIGN_REQUEST) ||
		!check_requested_task(gunship, task, ENTITY_COMMS_TASK_ASSIGN_REQUEST, false))
		return;
	entity *group = get_parent_if_linked(gunship, LIST_TYPE_MEMBER);
	// A hook that is not installed counts as a refusal, so the client still gets an answer.
	int assigned = group && entity_comms_game.assign_task_to_group && entity_comms_game.assign_task_to_group(group, task);
	// The current waypoint is read after the assignment, so the answer carries the link as it
	// stands now. A refusal names the task instead.
	if (assigned)
		transmit_entity_comms_message(ENTITY_COMMS_SET_NEXT_WAYPOINT, gunship, get_parent_if_linked(gunship, LIST_TYPE_CURRENT_WAYPOINT));
	else
		transmit_entity_comms_message(ENTITY_COMMS_TASK_ASSIGN_REFUSED, gunship, task);
}

void receive_update(entity *en)
{
	// A refused sender ends the batch too, not just the message: the body is still in the stream,
	// and nothing here skips over it.
	if (!live(en) || !check_sender_may_change(en, ENTITY_COMMS_UPDATE))
	{
		// its length is its type's: nothing after it can be read
		if (!live(en))
			report_entity_data_error("ENTITY_COMMS_UPDATE about a free record (index = %d)", get_local_entity_safe_index(en));
		set_unpack_buffer_overflow();
		return;
	}
	// The unpacking gives no result that is used here, so a failure inside it shows as a higher
	// error count. The stream may then stand at the wrong bit, which is why the batch is ended.
	int errors = get_entity_data_error_count();
	unpack_local_entity_data(en, get_local_entity_type(en), PACK_MODE_UPDATE_ENTITY);
	if (get_entity_data_error_count() > errors)
	{
		set_unpack_buffer_overflow();
		return;
	}
	// Sent on after the update has been applied, so the others get the state as the server now
	// holds it.
	if (get_comms_model() == COMMS_MODEL_SERVER && !get_unpack_buffer_overflow())
		transmit_entity_comms_message(ENTITY_COMMS_UPDATE, en);
}

// ---- one message ----

void receive_message(int message)
{
	// This first switch takes the messages that do not start with the entity they are about. Each
	// of its cases returns; the rest fall through to the common read of the entity below, so a new
	// message has to go into the switch that matches its layout.
	switch (message)
	{
		case ENTITY_COMMS_CREATE:
			receive_create();
			return;
		case ENTITY_COMMS_CREATE_META_EXPLOSION:
		{
			int type = unpack_int_value(nullptr, INT_TYPE_META_EXPLOSION_TYPE);
			vec3d position;
			unpack_vec3d(nullptr, VEC3D_TYPE_POSITION, &position);
			entity *owner = unpack_entity_safe_ptr();
			// The number of indices is not in the message but comes from this machine's data for
			// the type, and has to be the same as on the sender.
			int n = entity_comms_game.get_meta_explosion_entity_count ? entity_comms_game.get_meta_explosion_entity_count(type) : 0;
			std::vector<int> indices = unpack_index_list(n);
			if (!get_unpack_buffer_overflow() && entity_comms_game.create_meta_explosion)
				entity_comms_game.create_meta_explosion(type, &position, owner, indices.data());
			return;
		}
		case ENTITY_COMMS_CREATE_META_SMOKE_LIST_SPECIFIED_OFFSET:
		{
			int type = unpack_int_value(nullptr, INT_TYPE_META_SMOKE_LIST_TYPE);
			entity *owner = unpack_entity_safe_ptr();
			vec3d offset;
			// The owner decides how the offset was packed, relative to it or as a position in the
			// world, so it has to be read first. The test is for null and not for live, because a
			// free record was still packed as an owner.
			unpack_vec3d(nullptr, owner ? VEC3D_TYPE_RELATIVE_POSITION : VEC3D_TYPE_POSITION, &offset);
			int n = entity_comms_game.get_meta_smoke_list_entity_count ? entity_comms_game.get_meta_smoke_list_entity_count(type) : 0;
			std::vector<int> indices = unpack_index_list(n);
			if (!get_unpack_buffer_overflow() && entity_comms_game.create_meta_smoke_list)
				entity_comms_game.create_meta_smoke_list(type, owner, &offset, indices.data());
			return;
		}
		case ENTITY_COMMS_CREATE_META_SMOKE_LIST_SUB_OBJECT_OFFSET:
		{
			int type = unpack_int_value(nullptr, INT_TYPE_META_SMOKE_LIST_TYPE);
			entity *owner = unpack_entity_safe_ptr();
			int sub_object_type = unpack_int_value(nullptr, INT_TYPE_SUB_OBJECT_TYPE);
			int depth = unpack_int_value(nullptr, INT_TYPE_SUB_OBJECT_DEPTH);
			// Tested before the owner, so a stream that ran out is not reported as a free record.
			if (get_unpack_buffer_overflow())
				return;
			if (!live(owner))
			{
				// the count is the entity's: nothing after it can be read
				report_entity_data_error("%s about a free record (index = %d)", message_name(message), get_local_entity_safe_index(owner));
				set_unpack_buffer_overflow();
				return;
			}
			int n = entity_comms_game.get_sub_object_meta_smoke_list_entity_count
				? entity_comms_game.get_sub_object_meta_smoke_list_entity_count(owner, type, sub_object_type, depth) : 0;
			std::vector<int> indices = unpack_index_list(n);
			if (!get_unpack_buffer_overflow() && entity_comms_game.create_sub_object_meta_smoke_lists)
				entity_comms_game.create_sub_object_meta_smoke_lists(owner, type, sub_object_type, depth, indices.data());
			return;
		}
		case ENTITY_COMMS_CREATE_SOUND_EFFECT:
			receive_sound_effect();
			return;
		case ENTITY_COMMS_CREATE_TASK:
			receive_create_task();
			return;
		case ENTITY_COMMS_CREATE_WEAPON:
			receive_create_weapon();
			return;
		case ENTITY_COMMS_PLAYER_REQUEST_GUNSHIP:
		{
			int gunship_type = unpack_int_value(nullptr, INT_TYPE_GUNSHIP_TYPE);
			int player_id = unpack_int_value(nullptr, INT_TYPE_VALUE);
			if (get_unpack_buffer_overflow() || get_comms_model() != COMMS_MODEL_SERVER)
				return;
			// May be null when no helicopter of that type is free. The answer is sent all the
			// same.
			entity *helicopter = entity_comms_game.find_free_gunship_of_type ? entity_comms_game.find_free_gunship_of_type(gunship_type) : nullptr;
			// The player id is sent back so that the machine that asked can know the answer as its
			// own; the others read it and do nothing.
			transmit_entity_comms_message(ENTITY_COMMS_SET_GUNSHIP_ENTITY, nullptr, player_id, helicopter);
			return;
		}
		default:
			break;
	}

	// May be null or name a free record, so each case has to test it before use.
	entity *en = unpack_entity_safe_ptr();
	switch (message)
	{
		case ENTITY_COMMS_ATTITUDE_ANGLES:
		{
			float heading, pitch, roll;
			unpack_attitude_angles(en, &heading, &pitch, &roll);
			// The fields are read before the entity is judged, so an entity that cannot take the
			// change costs this message alone. The same order is kept in the other attribute
			// cases.
			if (!get_unpack_buffer_overflow() && check_settable(en, message, live(en) && get_entity_type_attitude_angles_settable(get_local_entity_type(en)), "attitude"))
				set_client_server_entity_attitude_angles(en, heading, pitch, roll);
			return;
		}
		case ENTITY_COMMS_ATTITUDE_MATRIX:
		{
			matrix3x3 attitude;
			unpack_attitude_matrix(en, attitude);
			if (!get_unpack_buffer_overflow() && check_settable(en, message, live(en) && get_entity_type_attitude_matrix_settable(get_local_entity_type(en)), "attitude"))
				set_client_server_entity_attitude_matrix(en, attitude);
			return;
		}
		case ENTITY_COMMS_CAPTURE_SECTOR:
			// The side is read to move the stream past it and then dropped; the hook gets the
			// sector of the entity.
			unpack_int_value(nullptr, INT_TYPE_SIDE);
			if (!get_unpack_buffer_overflow() && check_live(en, message) && entity_comms_game.capture_sector)
				entity_comms_game.capture_sector(en, get_local_entity_int_value(en, INT_TYPE_X_SECTOR), get_local_entity_int_value(en, INT_TYPE_Z_SECTOR));
			return;
		case ENTITY_COMMS_CHAR_VALUE:
		{
			// The type is read first because it says how the value after it is packed.
			int char_type = unpack_char_type();
			char value = unpack_char_value(en, char_type);
			if (!get_unpack_buffer_overflow() && check_settable(en, message, live(en) && get_entity_type_char_value_settable(get_local_entity_type(en), char_type), get_char_type_name(char_type)))
				set_client_server_entity_char_value(en, char_type, value);
			return;
		}
		case ENTITY_COMMS_CREATE_TASK_REQUEST:
		{
			int task_type = unpack_int_value(nullptr, INT_TYPE_ENTITY_SUB_TYPE);
			// The request is checked only on the server, so a client that gets one drops it
			// without a report.
			if (!get_unpack_buffer_overflow() && get_comms_model() == COMMS_MODEL_SERVER && check_create_task_request(en, task_type) &&
				entity_comms_game.create_player_task)
				entity_comms_game.create_player_task(en, task_type);
			return;
		}
		case ENTITY_COMMS_CREATE_WAYPOINT_ROUTE:
			receive_create_waypoint_route(en);
			return;
		case ENTITY_COMMS_DAMAGE_PLAYER:
		{
			int flags = unpack_int_value(nullptr, INT_TYPE_HELICOPTER_DAMAGE_FLAGS);
			int pick_one = unpack_int_value(nullptr, INT_TYPE_VALID);
			// Damage is applied only by the machine whose own gunship is named; the others have
			// read the fields and do nothing.
			if (!get_unpack_buffer_overflow() && live(en) && en == get_gunship() && entity_comms_game.apply_dynamics_damage)
				entity_comms_game.apply_dynamics_damage(flags, pick_one);
			return;
		}
		case ENTITY_COMMS_DAMAGE_PLAYER_AVIONICS:
		{
			int damage = unpack_int_value(nullptr, INT_TYPE_HELICOPTER_DAMAGE_LEVEL);
			// the field holds 0 to 3; the levels are 0 to 2, and a peer's other value is no level
			if (!get_unpack_buffer_overflow() && damage >= 0 && damage <= 2 && live(en) && en == get_gunship() &&
				entity_comms_game.damage_gunship_avionics)
				entity_comms_game.damage_gunship_avionics(damage);
			return;
		}
		case ENTITY_COMMS_DAMAGE_WEAPON_PACKAGE:
		{
			int package = unpack_int_value(nullptr, INT_TYPE_WEAPON_PACKAGE_HEADING_DEPTH);
			int weapon_type = unpack_int_value(nullptr, INT_TYPE_ENTITY_SUB_TYPE);
			int damaged = unpack_int_value(nullptr, INT_TYPE_WEAPON_PACKAGE_DAMAGED);
			if (!get_unpack_buffer_overflow() && check_live(en, message) && entity_comms_game.damage_client_server_weapon_package)
				entity_comms_game.damage_client_server_weapon_package(en, package, weapon_type, damaged);
			return;
		}
		case ENTITY_COMMS_DESTROY:
			if (check_live(en, message))
				destroy_client_server_entity(en);
			return;
		case ENTITY_COMMS_DESTROY_FAMILY:
			if (check_live(en, message))
				destroy_client_server_entity_family(en);
			return;
		case ENTITY_COMMS_DESTROY_LOCAL_FAMILY:
			if (check_live(en, message))
				destroy_local_entity_family(en);
			return;
		case ENTITY_COMMS_DESTROY_WAYPOINT:
			// A waypoint already gone is passed over without a report, unlike in the other destroy
			// messages.
			if (live_of_type(en, ENTITY_TYPE_WAYPOINT))
				destroy_local_entity(en);
			return;
		case ENTITY_COMMS_FLOAT_VALUE:
		{
			int float_type = unpack_float_type();
			float value = unpack_float_value(en, float_type);
			if (!get_unpack_buffer_overflow() && check_settable(en, message, live(en) && get_entity_type_float_value_settable(get_local_entity_type(en), float_type), get_float_type_name(float_type)))
				set_client_server_entity_float_value(en, float_type, value);
			return;
		}
		case ENTITY_COMMS_FORCE_HARDWARE_DESTROYED:
		{
			int category = unpack_int_value(nullptr, INT_TYPE_FORCE_INFO_CATAGORY);
			// Read to move the stream past it; the hook is given the category alone.
			unpack_int_value(nullptr, INT_TYPE_VALUE);
			if (!get_unpack_buffer_overflow() && check_live(en, message) && entity_comms_game.add_force_hardware_destroyed)
				entity_comms_game.add_force_hardware_destroyed(en, category);
			return;
		}
		case ENTITY_COMMS_INT_VALUE:
		{
			int int_type = unpack_int_type();
			int value = unpack_int_value(en, int_type);
			if (!get_unpack_buffer_overflow() && check_settable(en, message, live(en) && get_entity_type_int_value_settable(get_local_entity_type(en), int_type), get_int_type_name(int_type)))
				set_client_server_entity_int_value(en, int_type, value);
			return;
		}
		case ENTITY_COMMS_KILL:
			if (check_live(en, message))
				kill_client_server_entity(en);
			return;
		case ENTITY_COMMS_MOBILE_LAND:
		{
			entity *waypoint = unpack_entity_safe_ptr();
			// Both entities have to be live before either is touched, so the mobile is not left
			// landed without its waypoint.
			if (get_unpack_buffer_overflow() || !check_live(en, message) || !check_live(waypoint, message))
				return;
			move_to_current_waypoint(en, waypoint);
			set_local_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_LANDED);
			return;
		}
		case ENTITY_COMMS_MOBILE_TAKEOFF:
			receive_mobile_takeoff(en);
			return;
		case ENTITY_COMMS_MOVE_PLANNER_WAYPOINT:
		{
			vec3d position;
			unpack_vec3d(en, VEC3D_TYPE_POSITION, &position);
			if (get_unpack_buffer_overflow() || !check_live(en, message))
				return;
			// The planner's rules are applied on the server; a client takes the move as it is
			// sent.
			if (get_comms_model() == COMMS_MODEL_SERVER && !check_moveable_waypoint(en, message))
				return;
			// Bounded before it is set, so a position off the map is not stored in the waypoint.
			bound_position_to_map_area(&position);
			set_client_server_entity_vec3d(en, VEC3D_TYPE_POSITION, &position);
			// The mobiles that are flying to this waypoint hold an internal waypoint of their own,
			// so each is given the chance to set it anew from the moved one.
			for (entity *mobile = get_first_child_if_owned(en, LIST_TYPE_CURRENT_WAYPOINT); mobile;
				mobile = get_local_entity_child_succ(mobile, LIST_TYPE_CURRENT_WAYPOINT))
			{
				if (entity_comms_game.set_entity_internal_waypoint)
					entity_comms_game.set_entity_internal_waypoint(mobile);
			}
			return;
		}
		case ENTITY_COMMS_PAUSE_SOUND_TYPE:
		{
			int sound_type = unpack_int_value(nullptr, INT_TYPE_ENTITY_SUB_TYPE);
			float fade_time = unpack_float_value(nullptr, FLOAT_TYPE_VALID_EFFECT_LIFETIME);
			if (!get_unpack_buffer_overflow() && check_live(en, message) && entity_comms_game.pause_local_entity_sound_type)
				entity_comms_game.pause_local_entity_sound_type(en, sound_type, fade_time);
			return;
		}
		case ENTITY_COMMS_PAUSE_WEAPON_SOUND_TYPE:
		{
			int weapon_type = unpack_int_value(nullptr, INT_TYPE_ENTITY_SUB_TYPE);
			if (!get_unpack_buffer_overflow() && check_live(en, message) && entity_comms_game.pause_local_weapon_sound_type)
				entity_comms_game.pause_local_weapon_sound_type(en, weapon_type);
			return;
		}
		case ENTITY_COMMS_PILOT_COMMUNICATION:
		{
			int addressed = unpack_int_value(nullptr, INT_TYPE_UNIQUE_ID);
			// One longer than the longest packed string, for the terminating null.
			char text[MAX_PACKED_STRING_LENGTH + 1];
			unpack_string(en, STRING_TYPE_PILOT_MESSAGE, text);
			if (get_unpack_buffer_overflow() || !check_live(en, message))
				return;
			entity *pilot = entity_comms_game.get_pilot_entity ? entity_comms_game.get_pilot_entity() : nullptr;
			// Shown unless the local pilot is the one who spoke, and only if it is addressed to
			// everyone (-1) or to this pilot's unique id.
			if (live(pilot) && pilot != en && (addressed == -1 || addressed == get_local_entity_int_value(pilot, INT_TYPE_UNIQUE_ID)) &&
				entity_comms_game.show_received_pilot_message)
				entity_comms_game.show_received_pilot_message(en, text);
			// The server passes the text on whether or not it was shown here, since it may be
			// meant for another machine.
			if (get_comms_model() == COMMS_MODEL_SERVER)
				transmit_entity_comms_message(ENTITY_COMMS_PILOT_COMMUNICATION, en, addressed, text);
			return;
		}
		case ENTITY_COMMS_PLAY_CPG_MESSAGE:
		{
			int speech_index = unpack_int_value(nullptr, INT_TYPE_SPEECH_INDEX);
			int category = unpack_int_value(nullptr, INT_TYPE_SPEECH_CATEGORY);
			float silence_timer = unpack_float_value(nullptr, FLOAT_TYPE_SPEECH_CATEGORY_SILENCE_TIMER);
			// Acted on by the server alone; on another machine the fields are read and the message
			// has no effect.
			if (!get_unpack_buffer_overflow() && get_comms_model() == COMMS_MODEL_SERVER && check_live(en, message) &&
				entity_comms_game.play_client_server_cpg_message)
				entity_comms_game.play_client_server_cpg_message(en, speech_index, category, silence_timer);
			return;
		}
		case ENTITY_COMMS_PLAY_WARNING_MESSAGE:
		{
			int speech_index = unpack_int_value(nullptr, INT_TYPE_SPEECH_INDEX);
			if (!get_unpack_buffer_overflow() && get_comms_model() == COMMS_MODEL_SERVER && check_live(en, message) &&
				entity_comms_game.play_client_server_warning_message)
				entity_comms_game.play_client_server_warning_message(en, speech_index);
			return;
		}
		case ENTITY_COMMS_PLAYER_KILL:
		{
			entity *victim = unpack_entity_safe_ptr();
			// Only the victim has to be live. The killer may be null or already gone, and the loss
			// of the player's gunship still has to be handled.
			if (get_unpack_buffer_overflow() || !live(victim))
				return;
			if ((is_local_player(victim) || is_local_player(en)) && entity_comms_game.add_player_log_kill)
				entity_comms_game.add_player_log_kill(victim);
			if (victim == get_gunship() && entity_comms_game.start_game_exit)
				entity_comms_game.start_game_exit(GAME_EXIT_PLAYER_LOST);
			return;
		}
		case ENTITY_COMMS_PLAYER_TASK_TERMINATED:
		{
			float success_rate = unpack_float_value(nullptr, FLOAT_TYPE_TASK_SUCCESS_RATE);
			entity *task = unpack_entity_safe_ptr();
			int termination = unpack_int_value(nullptr, INT_TYPE_TASK_TERMINATED);
			// The local player test includes the live test, so a null or free entity ends here.
			// The task is handed on as it came and may be null.
			if (get_unpack_buffer_overflow() || !is_local_player(en))
				return;
			if (entity_comms_game.add_player_log_mission_result)
				entity_comms_game.add_player_log_mission_result(success_rate);
			if (entity_comms_game.finish_mission_debriefing)
				entity_comms_game.finish_mission_debriefing(task, success_rate, termination);
			return;
		}
		case ENTITY_COMMS_RADIO_MESSAGE:
		{
			int type = unpack_int_value(nullptr, INT_TYPE_RADIO_MESSAGE_TYPE);
			int value = unpack_int_value(nullptr, INT_TYPE_RADIO_MESSAGE_VALUE);
			if (get_unpack_buffer_overflow() || !check_live(en, message))
				return;
			// the value names an entity, -1 for none
			if (value != -1 && !check_entity_index(value))
			{
				report_entity_data_error("ENTITY_COMMS_RADIO_MESSAGE with the value %d", value);
				return;
			}
			if (entity_comms_game.play_received_radio_message)
				entity_comms_game.play_received_radio_message(en, type, value);
			return;
		}
		case ENTITY_COMMS_REQUEST_DESTROY_WAYPOINT:
			receive_request_destroy_waypoint(en);
			return;
		case ENTITY_COMMS_REQUEST_TARGET_LIST:
		{
			entity *holder = unpack_entity_safe_ptr();
			if (!get_unpack_buffer_overflow())
				receive_target_lists(message, en, holder);
			return;
		}
		case ENTITY_COMMS_RESTORE_ENTITY:
		{
			vec3d position;
			// The position and the operational state are read only to move the stream past them;
			// the rotors are what is restored.
			unpack_vec3d(en, VEC3D_TYPE_POSITION, &position);
			unpack_int_value(nullptr, INT_TYPE_OPERATIONAL_STATE);
			if (!get_unpack_buffer_overflow() && live_of_type(en, ENTITY_TYPE_HELICOPTER) && entity_comms_game.restore_helicopter_rotors)
				entity_comms_game.restore_helicopter_rotors(en);
			return;
		}
		case ENTITY_COMMS_SEND_TARGET_LIST:
		{
			entity *requester = unpack_entity_safe_ptr();
			// The count and the indices are still in the stream; the method called reads them and
			// tests for overflow.
			receive_send_target_list(en, requester);
			return;
		}
		case ENTITY_COMMS_SET_GROUP_FORMATION_POSITIONS:
			if (check_live(en, message) && entity_comms_game.set_group_formation_positions)
				entity_comms_game.set_group_formation_positions(en);
			return;
		case ENTITY_COMMS_SET_GROUP_INTERNAL_WAYPOINT:
			receive_group_internal_waypoint(en);
			return;
		case ENTITY_COMMS_SET_GUNSHIP_ENTITY:
		{
			int player_id = unpack_int_value(nullptr, INT_TYPE_VALUE);
			entity *helicopter = unpack_entity_safe_ptr();
			if (get_unpack_buffer_overflow())
				return;
			// Every receiver reads the answer, but only the player whose id it carries switches.
			// An answer without a helicopter ends here too.
			if (player_id == (int)get_direct_play_player_id() && live_of_type(helicopter, ENTITY_TYPE_HELICOPTER))
			{
				if (entity_comms_game.switch_player_to_gunship)
					entity_comms_game.switch_player_to_gunship(helicopter);
				if (entity_comms_game.reset_game_exit)
					entity_comms_game.reset_game_exit();
			}
			return;
		}
		case ENTITY_COMMS_SET_INTERNAL_WAYPOINT:
		{
			// Here the place comes before the manner; in the group message the manner comes first.
			// The two read orders may not be swapped.
			waypoint_place place = unpack_waypoint_place();
			waypoint_manner manner = unpack_waypoint_manner();
			if (!get_unpack_buffer_overflow() && check_live(en, message))
				set_internal_waypoint(en, place, manner);
			return;
		}
		case ENTITY_COMMS_SET_NEXT_WAYPOINT:
		{
			entity *waypoint = unpack_entity_safe_ptr();
			if (!get_unpack_buffer_overflow())
				receive_set_next_waypoint(en, waypoint);
			return;
		}
		case ENTITY_COMMS_SET_NEXT_WAYPOINT_REQUEST:
		{
			entity *waypoint = unpack_entity_safe_ptr();
			if (get_unpack_buffer_overflow() || get_comms_model() != COMMS_MODEL_SERVER || !check_live(en, message) || !check_live(waypoint, message))
				return;
			// The server makes the change itself first and then tells the others, with the same
			// waypoint the client asked for.
			move_to_current_waypoint(en, waypoint);
			if (entity_comms_game.set_local_entity_internal_waypoint)
				entity_comms_game.set_local_entity_internal_waypoint(en, waypoint);
			transmit_entity_comms_message(ENTITY_COMMS_SET_NEXT_WAYPOINT, en, waypoint);
			return;
		}
		case ENTITY_COMMS_STRING:
		{
			int string_type = unpack_string_type();
			char text[MAX_PACKED_STRING_LENGTH + 1];
			unpack_string(en, string_type, text);
			if (!get_unpack_buffer_overflow() && check_settable(en, message, live(en) && get_entity_type_string_settable(get_local_entity_type(en), string_type), get_string_type_name(string_type)))
				set_client_server_entity_string(en, string_type, text);
			return;
		}
		case ENTITY_COMMS_SWITCH_LIST:
		{
			int from_list = unpack_list_type();
			entity *parent = unpack_entity_safe_ptr();
			int to_list = unpack_list_type();
			// A null parent is allowed and means that the entity just leaves its list; one that is
			// given has to be live.
			if (get_unpack_buffer_overflow() || !check_live(en, message) || (parent && !check_live(parent, message)))
				return;
			delete_local_entity_from_parents_child_list(en, from_list);
			if (parent)
			{
				// The entity may already hang under another parent in the new list, so that link
				// goes before the new one is made.
				delete_local_entity_from_parents_child_list(en, to_list);
				insert_local_entity_into_parents_child_list(en, to_list, parent, nullptr);
			}
			return;
		}
		case ENTITY_COMMS_SWITCH_PARENT:
		{
			int list_type = unpack_list_type();
			entity *parent = unpack_entity_safe_ptr();
			if (get_unpack_buffer_overflow() || !check_live(en, message) || (parent && !check_live(parent, message)))
				return;
			set_client_server_entity_parent(en, list_type, parent);
			return;
		}
		case ENTITY_COMMS_TASK_ASSIGN_REFUSED:
		{
			// The refused task is read to move the stream past it and is not used.
			unpack_entity_safe_ptr();
			// The gunship is given up only on the machine that was flying it.
			if (!get_unpack_buffer_overflow() && live(en) && en == get_gunship() && entity_comms_game.set_gunship_entity)
				entity_comms_game.set_gunship_entity(nullptr);
			return;
		}
		case ENTITY_COMMS_TASK_ASSIGN_REQUEST:
		{
			entity *task = unpack_entity_safe_ptr();
			if (!get_unpack_buffer_overflow())
				receive_task_assign_request(en, task);
			return;
		}
		case ENTITY_COMMS_TASK_REQUEST_CREATE_WAYPOINT_ROUTE:
		{
			entity *task = unpack_entity_safe_ptr();
			// Calls with own_only set, so a task that is free or belongs to another group is not
			// answered with its route.
			if (get_unpack_buffer_overflow() || get_comms_model() != COMMS_MODEL_SERVER || !check_requesting_helicopter(en, message) ||
				!check_requested_task(en, task, message, true))
				return;
			transmit_entity_comms_message(ENTITY_COMMS_CREATE_WAYPOINT_ROUTE, task, get_parent_if_linked(en, LIST_TYPE_MEMBER));
			return;
		}
		case ENTITY_COMMS_UPDATE:
			receive_update(en);
			return;
		case ENTITY_COMMS_VEC3D:
		{
			int vec3d_type = unpack_vec3d_type();
			vec3d value;
			unpack_vec3d(en, vec3d_type, &value);
			if (!get_unpack_buffer_overflow() && check_settable(en, message, live(en) && get_entity_type_vec3d_settable(get_local_entity_type(en), vec3d_type), get_vec3d_type_name(vec3d_type)))
				set_client_server_entity_vec3d(en, vec3d_type, &value);
			return;
		}
		case ENTITY_COMMS_WAYPOINT_REACHED:
		{
			entity *waypoint = unpack_entity_safe_ptr();
			// Acted on only while the mobile is still flying to that waypoint, so a late or
			// repeated report does not count it as reached again.
			if (!get_unpack_buffer_overflow() && live(en) && live(waypoint) && get_parent_if_linked(en, LIST_TYPE_CURRENT_WAYPOINT) == waypoint)
				notify_local_entity(WAYPOINT_REACHED, waypoint, en, 0.0);
			return;
		}
		case ENTITY_COMMS_ZERO_DESIRED_VELOCITY:
			if (check_live(en, message))
				set_local_entity_float_value(en, FLOAT_TYPE_DESIRED_VELOCITY, 0.0f);
			return;
		case ENTITY_COMMS_ZERO_VELOCITY:
			if (check_live(en, message))
				set_local_entity_float_value(en, FLOAT_TYPE_VELOCITY, 0.0f);
			return;
		default:
			// never sent: the rest of the batch cannot be read
			set_unpack_buffer_overflow();
			return;
	}
}

}  // namespace

int unpack_entity_attribute_list(received_attribute_list *received)
{
	// Lets a list be used again without the values of the message before it.
	received->values.clear();
	for (;;)
	{
		int tag = unpack_entity_attribute();
		if (get_unpack_buffer_overflow())
			return 0;
		// Tested before the values are read, since such an attribute has no form in the stream to
		// read.
		if (!entity_attribute_travels(tag))
		{
			report_entity_data_error("Cannot unpack entity attribute = %s", entity_attribute_names[tag]);
			set_unpack_buffer_overflow();
			return 0;
		}
		entity_attribute attribute;
		unpack_entity_attribute_values(tag, &attribute, received);
		// The end tag is appended as well, so those who walk the list find it closed like any
		// other.
		append_entity_attribute(&received->values, &attribute);
		if (tag == ENTITY_ATTR_END)
		{
			// Set only after the last append, because a growing vector may move its storage. The
			// list stays good as long as received exists and its values are not changed.
			received->list = {received->values.data(), (int)received->values.size()};
			return 1;
		}
	}
}

void receive_entity_comms_messages(void)
{
	// Kept so that the flow can be put back at the end. The loop is left by break and not by
	// return, so that this happens on each way out.
	int data_flow = get_comms_data_flow();
	set_comms_data_flow(1);
	for (;;)
	{
		int message = unpack_entity_comms_message();
		// An end tag counts only if the buffer has not overflowed; otherwise the batch goes on to
		// be treated as cut below.
		if (message == ENTITY_COMMS_END && !get_unpack_buffer_overflow())
			break;
		// Compared after the message: a higher count means that the message has already reported
		// something.
		int errors = get_entity_data_error_count();
		// These two messages are not handled here, and how much they hold is not read, so they end
		// the batch in the test below.
		if (message != ENTITY_COMMS_ZERO && message != ENTITY_COMMS_SPEECH_MESSAGE && !get_unpack_buffer_overflow())
			receive_message(message);
		if (get_unpack_buffer_overflow() || message == ENTITY_COMMS_ZERO || message == ENTITY_COMMS_SPEECH_MESSAGE)
		{
			// a message that stopped the batch has told why already
			if (get_entity_data_error_count() == errors)
				report_entity_data_error("Entity comms batch cut at %s (bit %d)", message_name(message), get_unpack_buffer_bit_position());
			// Messages applied before the cut stay applied; only what follows in the batch is
			// lost.
			dropped_batch_count++;
			break;
		}
	}
	// Puts back the flow found on entry, so this method can be called in the midst of other work.
	set_comms_data_flow(data_flow);
}

int get_entity_comms_dropped_batch_count(void)
{
	return dropped_batch_count;
}

void set_entity_comms_sender_check(entity_comms_sender_check check)
{
	// Takes the place of the check before it. A null check turns the ownership tests off.
	sender_check = check;
}
