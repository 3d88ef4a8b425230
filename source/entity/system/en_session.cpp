// Packing the whole world and rebuilding it.

#include "source/entity/system/en_session.h"
#include "engine/system/hook_registry.h"

#include <cstring>
#include <utility>
#include <vector>

#include "engine/system/fatal.h"
#include "source/global/comms_model.h"
#include "source/entity/system/en_comms.h"
#include "source/entity/system/en_funcs.h"
#include "source/entity/system/en_list.h"
#include "source/entity/system/en_main.h"
#include "source/entity/system/en_messages.h"
#include "source/entity/system/en_pack.h"

const char *session_block_names[NUM_SESSION_BLOCKS + 1] =
{
	"SESSION_BLOCK_SECTOR_SIDES",
	"SESSION_BLOCK_PYLONS",
	"SESSION_BLOCK_SEGMENTS",
	"SESSION_BLOCK_SESSION",
	"SESSION_BLOCK_FORCES",
	"SESSION_BLOCK_KEYSITES",
	"SESSION_BLOCK_CITY_BUILDINGS",
	"SESSION_BLOCK_SCENIC_OBJECTS",
	"SESSION_BLOCK_SITES",
	"SESSION_BLOCK_UPDATABLE_SITES",
	"SESSION_BLOCK_ANTI_AIRCRAFT",
	"SESSION_BLOCK_HELICOPTERS",
	"NUM_SESSION_BLOCKS",
};

session_unpack_functions session_unpack_game;
REGISTER_HOOK_TABLE(session_unpack_game, "session unpack");

namespace {

// The task sub types whose routes hold landing locks.
constexpr int landing_task = 11;
constexpr int landing_holding_task = 12;
constexpr int takeoff_task = 22;

// The smoke lists whose generators follow whether their entity moves (wakes).
constexpr int moving_smoke_list_type = 8;

struct session_block
{
	pack_session_block_function pack;
	unpack_session_block_function unpack;
};

session_block session_block_table[NUM_SESSION_BLOCKS];

struct smoke_list_attachment
{
	entity *en;
	int meta_smoke_list_type;
	int sub_object_type;
	std::vector<int> indices;
};

struct sound_effect_attachment
{
	entity *parent;
	int index;
	int sub_type;
	int value;
	int sample_index;
};

// Kept from the start to the end of one unpack.
// by list type: the members whose links were read, the owners whose roots were read
std::vector<entity *> link_fix_ups[NUM_LIST_TYPES];
std::vector<entity *> root_fix_ups[NUM_LIST_TYPES];
// members whose link the fix-ups set although the stream gave them none
std::vector<std::pair<entity *, int>> fixed_up_links;
std::vector<smoke_list_attachment> smoke_list_attachments;
std::vector<sound_effect_attachment> sound_effect_attachments;

// What the fix-ups overwrote, oldest first: a refused stream puts it back, so that the
// records the stream did not make (the update entity, the camera, the sectors) keep the
// lists they had.
enum link_field
{
	LINK_FIELD_FIRST_CHILD,
	LINK_FIELD_PARENT,
	LINK_FIELD_SUCC,
	LINK_FIELD_PRED,
};

struct link_change
{
	entity *en;
	int list_type;
	int field;
	entity *before;
};

std::vector<link_change> link_changes;

void change_link(entity *en, int list_type, int field, entity *value)
{
	switch (field)
	{
		case LINK_FIELD_FIRST_CHILD:
			link_changes.push_back({en, list_type, field, get_local_entity_first_child(en, list_type)});
			set_local_entity_first_child(en, list_type, value);
			break;
		case LINK_FIELD_PARENT:
			link_changes.push_back({en, list_type, field, get_local_entity_parent(en, list_type)});
			set_local_entity_parent(en, list_type, value);
			break;
		case LINK_FIELD_SUCC:
			link_changes.push_back({en, list_type, field, get_local_entity_child_succ(en, list_type)});
			set_local_entity_child_succ(en, list_type, value);
			break;
		default:
			link_changes.push_back({en, list_type, field, get_local_entity_child_pred(en, list_type)});
			set_local_entity_child_pred(en, list_type, value);
			break;
	}
}

void undo_link_changes(void)
{
	for (auto it = link_changes.rbegin(); it != link_changes.rend(); ++it)
	{
		switch (it->field)
		{
			case LINK_FIELD_FIRST_CHILD:
				set_local_entity_first_child(it->en, it->list_type, it->before);
				break;
			case LINK_FIELD_PARENT:
				set_local_entity_parent(it->en, it->list_type, it->before);
				break;
			case LINK_FIELD_SUCC:
				set_local_entity_child_succ(it->en, it->list_type, it->before);
				break;
			default:
				set_local_entity_child_pred(it->en, it->list_type, it->before);
				break;
		}
	}
	link_changes.clear();
}

void empty_queues(void)
{
	for (int list_type = 0; list_type < NUM_LIST_TYPES; list_type++)
	{
		link_fix_ups[list_type].clear();
		root_fix_ups[list_type].clear();
	}
	fixed_up_links.clear();
	link_changes.clear();
	smoke_list_attachments.clear();
	sound_effect_attachments.clear();
}

// A refused stream leaves links that may name anything: what the fix-ups changed is put
// back as it was, and every link and root the stream itself gave is cleared, so that the
// world can be emptied without following them.
void forget_unpacked_links(void)
{
	undo_link_changes();
	for (int list_type = 0; list_type < NUM_LIST_TYPES; list_type++)
	{
		for (entity *en : link_fix_ups[list_type])
		{
			if (get_local_entity_type(en) == ENTITY_TYPE_UNKNOWN || !get_entity_type_list_link_served(get_local_entity_type(en), list_type))
				continue;
			set_local_entity_parent(en, list_type, nullptr);
			set_local_entity_child_succ(en, list_type, nullptr);
			set_local_entity_child_pred(en, list_type, nullptr);
		}
		for (entity *owner : root_fix_ups[list_type])
		{
			if (get_local_entity_type(owner) != ENTITY_TYPE_UNKNOWN && get_entity_type_list_root_served(get_local_entity_type(owner), list_type))
				set_local_entity_first_child(owner, list_type, nullptr);
		}
	}
}

void pack_block(int block, int pack_mode)
{
	if (session_block_table[block].pack)
		session_block_table[block].pack(pack_mode);
}

void unpack_block(int block, int pack_mode)
{
	if (session_block_table[block].unpack)
		session_block_table[block].unpack(pack_mode);
}

// ---- the local-only groups, off their lists while the stream is made ----

struct unlinked_member
{
	entity *en;
	int list_type;
	entity *parent;
	entity *pred;
};

std::vector<unlinked_member> unlink_local_only_group_members(void)
{
	std::vector<unlinked_member> unlinked;
	for (entity *en = get_local_entity_list(); en; en = get_local_entity_succ(en))
	{
		if (!get_local_entity_int_value(en, INT_TYPE_LOCAL_ONLY_GROUP))
			continue;
		int list_type = get_local_entity_int_value(en, INT_TYPE_LIST_TYPE);
		if (list_type <= LIST_TYPE_INVALID || list_type >= NUM_LIST_TYPES)
			continue;
		entity *parent = get_local_entity_parent(en, list_type);
		if (!parent)
			continue;
		unlinked.push_back({en, list_type, parent, get_local_entity_child_pred(en, list_type)});
		delete_local_entity_from_parents_child_list(en, list_type);
	}
	return unlinked;
}

// Newest first, so that each goes back behind the member it followed.
void relink_local_only_group_members(const std::vector<unlinked_member> &unlinked)
{
	for (auto it = unlinked.rbegin(); it != unlinked.rend(); ++it)
		insert_local_entity_into_parents_child_list(it->en, it->list_type, it->parent, it->pred);
}

void transmit_multiplayer_group_routes(void)
{
	if (!session_entity)
		return;
	for (entity *task = get_local_entity_first_child(session_entity, LIST_TYPE_ASSIGNED_AIR_TASK); task;
		task = get_local_entity_child_succ(task, LIST_TYPE_ASSIGNED_AIR_TASK))
	{
		entity *group = get_local_entity_parent(task, LIST_TYPE_TASK_STACK);
		if (group && get_local_entity_int_value(group, INT_TYPE_MULTIPLAYER_GROUP))
			transmit_entity_comms_message(ENTITY_COMMS_CREATE_WAYPOINT_ROUTE, task, group);
	}
}

// ---- checks of what the stream linked ----

int live_entity(const entity *en)
{
	return en && get_local_entity_type(en) != ENTITY_TYPE_UNKNOWN;
}

int serves_link(const entity *en, int list_type)
{
	return live_entity(en) && get_entity_type_list_link_served(get_local_entity_type(en), list_type);
}

int serves_root(const entity *en, int list_type)
{
	return live_entity(en) && get_entity_type_list_root_served(get_local_entity_type(en), list_type);
}

// Every entity a queued link or root names exists and takes part in that list.
int check_queued_links(int list_type)
{
	for (entity *en : link_fix_ups[list_type])
	{
		entity *parent = get_local_entity_parent(en, list_type);
		entity *succ = get_local_entity_child_succ(en, list_type);
		entity *pred = get_local_entity_child_pred(en, list_type);
		if (!serves_link(en, list_type) || (parent && !serves_root(parent, list_type)) ||
			(succ && !serves_link(succ, list_type)) || (pred && !serves_link(pred, list_type)))
		{
			report_entity_data_error("Session link of %s (index = %d) on %s names a record that was not made",
				get_local_entity_type_name(en), get_local_entity_index(en), get_list_type_name(list_type));
			return 0;
		}
	}
	for (entity *owner : root_fix_ups[list_type])
	{
		entity *first = get_local_entity_first_child(owner, list_type);
		if (!serves_root(owner, list_type) || (first && !serves_link(first, list_type)))
		{
			report_entity_data_error("Session list of %s (index = %d) on %s begins with a record that was not made",
				get_local_entity_type_name(owner), get_local_entity_index(owner), get_list_type_name(list_type));
			return 0;
		}
	}
	return 1;
}

// Marks of one pass over the queues: an entity's mark holds the pass's stamp once the
// pass has been there, so that no member is walked twice and no loop in the links
// keeps a walk going.
struct walk_marks
{
	std::vector<int> marks;
	int stamp = 0;

	void start(void)
	{
		if (marks.size() != (std::size_t)number_of_entities)
			marks.assign((std::size_t)number_of_entities, 0);
		stamp++;
	}

	// 1 the first time in this pass
	int visit(const entity *en)
	{
		int &mark = marks[(std::size_t)get_local_entity_index(en)];
		if (mark == stamp)
			return 0;
		mark = stamp;
		return 1;
	}
};

walk_marks marks;
walk_marks reached;

// From the member back to the first of its chain: each member with a parent makes its
// neighbours point back at it and gives them its parent; the first member becomes its
// parent's first child.
void fix_up_links(int list_type, entity *member)
{
	for (entity *en = member; en; )
	{
		if (!marks.visit(en))
			return;
		entity *parent = get_local_entity_parent(en, list_type);
		entity *pred = get_local_entity_child_pred(en, list_type);
		if (parent)
		{
			if (entity *succ = get_local_entity_child_succ(en, list_type))
			{
				if (get_local_entity_child_pred(succ, list_type) != en)
					change_link(succ, list_type, LINK_FIELD_PRED, en);
				if (!get_local_entity_parent(succ, list_type))
					change_link(succ, list_type, LINK_FIELD_PARENT, parent);
				fixed_up_links.push_back({succ, list_type});
			}
			if (pred)
			{
				if (get_local_entity_child_succ(pred, list_type) != en)
					change_link(pred, list_type, LINK_FIELD_SUCC, en);
				if (!get_local_entity_parent(pred, list_type))
					change_link(pred, list_type, LINK_FIELD_PARENT, parent);
				fixed_up_links.push_back({pred, list_type});
			}
		}
		if (!pred)
		{
			if (parent && get_local_entity_first_child(parent, list_type) != en)
			{
				change_link(parent, list_type, LINK_FIELD_FIRST_CHILD, en);
			}
			return;
		}
		en = pred;
	}
}

// The list of one owner as it now stands: every member names the owner, each pred the
// member before, no member twice (no loop), and each is marked as reached.
int check_owner_list(entity *owner, int list_type)
{
	entity *pred = nullptr;
	for (entity *en = get_local_entity_first_child(owner, list_type); en; en = get_local_entity_child_succ(en, list_type))
	{
		if (!serves_link(en, list_type) || get_local_entity_parent(en, list_type) != owner ||
			get_local_entity_child_pred(en, list_type) != pred || !reached.visit(en))
			return 0;
		pred = en;
	}
	return 1;
}

int check_lists(int list_type)
{
	marks.start();
	reached.start();
	for (entity *en : link_fix_ups[list_type])
	{
		entity *parent = get_local_entity_parent(en, list_type);
		if (!parent)
		{
			// a member on no list has no neighbours either
			if (get_local_entity_child_succ(en, list_type) || get_local_entity_child_pred(en, list_type))
				return 0;
			continue;
		}
		if (marks.visit(parent) && !check_owner_list(parent, list_type))
			return 0;
	}
	for (entity *owner : root_fix_ups[list_type])
	{
		if (marks.visit(owner) && !check_owner_list(owner, list_type))
			return 0;
	}
	// the owners whose first member the link fix-ups set: that member may since have been
	// given to an owner whose root names it, leaving this root naming a member of another
	for (const link_change &c : link_changes)
	{
		if (c.field == LINK_FIELD_FIRST_CHILD && c.list_type == list_type && marks.visit(c.en) && !check_owner_list(c.en, list_type))
			return 0;
	}
	// and every member that names an owner is on that owner's list, the ones the fix-ups
	// gave an owner too: another chain may have taken their place as first
	for (entity *en : link_fix_ups[list_type])
	{
		if (get_local_entity_parent(en, list_type) && reached.visit(en))
			return 0;
	}
	for (const auto &[en, fixed_list_type] : fixed_up_links)
	{
		if (fixed_list_type == list_type && get_local_entity_parent(en, list_type) && reached.visit(en))
			return 0;
	}
	return 1;
}

// Every link and root read names what exists; then, a list type at a time (marks are
// per pass), the links are made to agree and every list touched is checked whole.
int make_lists_consistent(void)
{
	for (int list_type = 0; list_type < NUM_LIST_TYPES; list_type++)
	{
		if (!check_queued_links(list_type))
			return 0;
	}
	for (int list_type = 0; list_type < NUM_LIST_TYPES; list_type++)
	{
		std::vector<entity *> &links = link_fix_ups[list_type];
		std::vector<entity *> &roots = root_fix_ups[list_type];
		if (links.empty() && roots.empty())
			continue;
		marks.start();
		for (auto it = links.rbegin(); it != links.rend(); ++it)
			fix_up_links(list_type, *it);
		for (auto it = roots.rbegin(); it != roots.rend(); ++it)
		{
			entity *first = get_local_entity_first_child(*it, list_type);
			if (first && get_local_entity_parent(first, list_type) != *it)
			{
				change_link(first, list_type, LINK_FIELD_PARENT, *it);
				fixed_up_links.push_back({first, list_type});
			}
		}
		if (!check_lists(list_type))
		{
			report_entity_data_error("Session lists of type %s are not consistent", get_list_type_name(list_type));
			return 0;
		}
	}
	return 1;
}

// The landing entity of a route: the task's owner on LIST_TYPE_GENERIC_TASK.
void take_landing_locks(void)
{
	for (entity *en = get_local_entity_list(); en; en = get_local_entity_succ(en))
	{
		if (!get_local_entity_int_value(en, INT_TYPE_IDENTIFY_AIRCRAFT) && !get_local_entity_int_value(en, INT_TYPE_IDENTIFY_VEHICLE))
			continue;
		if (!get_entity_type_list_link_served(get_local_entity_type(en), LIST_TYPE_CURRENT_WAYPOINT))
			continue;
		entity *waypoint = get_local_entity_parent(en, LIST_TYPE_CURRENT_WAYPOINT);
		if (!waypoint || !get_entity_type_list_link_served(get_local_entity_type(waypoint), LIST_TYPE_WAYPOINT))
			continue;
		entity *task = get_local_entity_parent(waypoint, LIST_TYPE_WAYPOINT);
		if (!task || !get_entity_type_list_link_served(get_local_entity_type(task), LIST_TYPE_GENERIC_TASK))
			continue;
		entity *landing = get_local_entity_parent(task, LIST_TYPE_GENERIC_TASK);
		if (!landing)
			continue;
		switch (get_local_entity_int_value(task, INT_TYPE_ENTITY_SUB_TYPE))
		{
			case landing_task:
				if (!get_local_entity_int_value(en, INT_TYPE_LANDED))
					notify_local_entity(LOCK_LANDING_ROUTE, landing, en);
				notify_local_entity(LOCK_LANDING_SITE, landing, en);
				break;
			case landing_holding_task:
				notify_local_entity(LOCK_LANDING_SITE, landing, en);
				break;
			case takeoff_task:
				notify_local_entity(LOCK_TAKEOFF_ROUTE, landing, en);
				break;
			default:
				break;
		}
	}
}

void attach_smoke_lists_and_sounds(void)
{
	for (auto it = smoke_list_attachments.rbegin(); it != smoke_list_attachments.rend(); ++it)
	{
		if (session_unpack_game.create_sub_object_meta_smoke_lists)
			session_unpack_game.create_sub_object_meta_smoke_lists(it->en, it->meta_smoke_list_type, it->sub_object_type,
				it->indices.empty() ? nullptr : it->indices.data());
		if (session_unpack_game.set_entity_smoke_list_generator_state)
		{
			float state = get_local_entity_int_value(it->en, INT_TYPE_MOBILE_MOVING) ? 1.0f : 0.0f;
			session_unpack_game.set_entity_smoke_list_generator_state(it->en, moving_smoke_list_type, state);
		}
	}
	for (auto it = sound_effect_attachments.rbegin(); it != sound_effect_attachments.rend(); ++it)
	{
		if (session_unpack_game.create_local_sound_effect)
			session_unpack_game.create_local_sound_effect(it->index, it->sub_type, it->parent, it->value, it->sample_index);
	}
}

}  // namespace

void set_session_block_functions(int block, pack_session_block_function pack, unpack_session_block_function unpack)
{
	ASSERT(block >= 0 && block < NUM_SESSION_BLOCKS);
	session_block_table[block] = {pack, unpack};
}

void reset_session_block_functions(void)
{
	for (session_block &b : session_block_table)
		b = {nullptr, nullptr};
}

int pack_session(unsigned char *buffer, int *size, int pack_mode)
{
	open_pack_buffer(buffer, *size);

	std::vector<unlinked_member> unlinked = unlink_local_only_group_members();

	pack_block(SESSION_BLOCK_SECTOR_SIDES, pack_mode);
	pack_block(SESSION_BLOCK_PYLONS, pack_mode);
	pack_block(SESSION_BLOCK_SEGMENTS, pack_mode);
	for (entity *en = get_local_entity_list(); en; en = get_local_entity_succ(en))
		pack_local_entity_data(en, pack_mode);
	pack_entity_type(ENTITY_TYPE_UNKNOWN);
	for (int block = SESSION_BLOCK_SESSION; block < NUM_SESSION_BLOCKS; block++)
		pack_block(block, pack_mode);

	int overflow = get_pack_buffer_overflow();
	*size = close_pack_buffer();

	relink_local_only_group_members(unlinked);

	transmit_multiplayer_group_routes();
	return overflow;
}

int unpack_session(const unsigned char *data, int size, int pack_mode)
{
	int data_flow = get_comms_data_flow();
	set_comms_data_flow(1);
	int errors_before = get_entity_data_error_count();

	if (session_unpack_game.show_unpacking_progress)
		session_unpack_game.show_unpacking_progress();
	empty_queues();

	open_unpack_buffer(data, size);

	unpack_block(SESSION_BLOCK_SECTOR_SIDES, pack_mode);
	unpack_block(SESSION_BLOCK_PYLONS, pack_mode);
	unpack_block(SESSION_BLOCK_SEGMENTS, pack_mode);
	while (!get_unpack_buffer_overflow())
	{
		int type = unpack_entity_type();
		if (type == ENTITY_TYPE_UNKNOWN)
			break;
		if (pack_mode == PACK_MODE_SAVED_GAME || pack_mode == PACK_MODE_JOIN_TRANSFER)
			count_entity_creation(type);
		unpack_local_entity_data(nullptr, type, pack_mode);
		// an entity that could not be made leaves the rest of the stream unreadable
		if (get_entity_data_error_count() > errors_before)
			set_unpack_buffer_overflow();
	}
	for (int block = SESSION_BLOCK_SESSION; block < NUM_SESSION_BLOCKS; block++)
		unpack_block(block, pack_mode);

	int refused = get_unpack_buffer_overflow() || get_entity_data_error_count() > errors_before;
	close_unpack_buffer();

	if (!refused)
		refused = !make_lists_consistent();
	if (!refused)
	{
		take_landing_locks();
		attach_smoke_lists_and_sounds();
	}
	else
		forget_unpacked_links();
	empty_queues();

	if (!refused)
	{
		if (session_unpack_game.recompute_force_strengths)
			session_unpack_game.recompute_force_strengths();
		if (session_unpack_game.clear_received_message)
			session_unpack_game.clear_received_message();
	}

	set_comms_data_flow(data_flow);
	return refused;
}

void queue_list_link_fix_up(entity *member, int list_type)
{
	ASSERT(list_type >= 0 && list_type < NUM_LIST_TYPES);
	link_fix_ups[list_type].push_back(member);
}

void queue_list_root_fix_up(entity *owner, int list_type)
{
	ASSERT(list_type >= 0 && list_type < NUM_LIST_TYPES);
	root_fix_ups[list_type].push_back(owner);
}

void queue_meta_smoke_list_attachment(entity *en, int meta_smoke_list_type, int sub_object_type, const int *indices, int count)
{
	smoke_list_attachment a = {en, meta_smoke_list_type, sub_object_type, {}};
	if (indices && count > 0)
		a.indices.assign(indices, indices + count);
	smoke_list_attachments.push_back(std::move(a));
}

void queue_local_sound_effect(entity *parent, int index, int sub_type, int value, int sample_index)
{
	sound_effect_attachments.push_back({parent, index, sub_type, value, sample_index});
}
