// The list slots' defaults and the operations built on the eight list functions.

#include "source/entity/system/en_list.h"

#include "source/global/comms_model.h"
#include "source/entity/system/en_comms.h"
#include "source/entity/system/en_funcs.h"
#include "source/entity/system/en_messages.h"
#include "source/entity/system/en_pack.h"
#include "source/entity/system/en_session.h"

// Keeps the doubly linked lists that tie a parent entity to its children, reaching the links
// through tables of functions indexed by entity type and list type. A type's slots are first
// filled with defaults that report an error, and a slot that still holds its default is how the
// code knows that the type lacks that list. Insertion and deletion change the links and then
// notify both entities; emptying a list, leaving one and switching parent are built on them. The
// pack and unpack functions carry the same links through a stream and queue fix-ups for what they
// read. The names below are indexed directly by list type, so their order must match the
// enumeration.
const char *list_type_names[NUM_LIST_TYPES + 1] =
{
	"LIST_TYPE_INVALID",
	"LIST_TYPE_AIRCREW",
	"LIST_TYPE_AIR_REGISTRY",
	"LIST_TYPE_AIR_TASK",
	"LIST_TYPE_ASSIGNED_AIR_TASK",
	"LIST_TYPE_ASSIGNED_GENERIC_TASK",
	"LIST_TYPE_ASSIGNED_GROUND_TASK",
	"LIST_TYPE_ASSIGNED_SEA_TASK",
	"LIST_TYPE_CARGO",
	"LIST_TYPE_CITY_BUILDING",
	"LIST_TYPE_COMPLETED_AIR_TASK",
	"LIST_TYPE_COMPLETED_GENERIC_TASK",
	"LIST_TYPE_COMPLETED_GROUND_TASK",
	"LIST_TYPE_COMPLETED_SEA_TASK",
	"LIST_TYPE_CURRENT_WAYPOINT",
	"LIST_TYPE_FORCE",
	"LIST_TYPE_FREE_REGISTRY",
	"LIST_TYPE_GROUND_REGISTRY",
	"LIST_TYPE_GENERIC_TASK",
	"LIST_TYPE_GROUND_TASK",
	"LIST_TYPE_GROUP",
	"LIST_TYPE_GUNSHIP_TARGET",
	"LIST_TYPE_HIERARCHY",
	"LIST_TYPE_KEYSITE_FORCE",
	"LIST_TYPE_KEYSITE_MEMBER",
	"LIST_TYPE_LANDING_SITE",
	"LIST_TYPE_LAUNCHED_WEAPON",
	"LIST_TYPE_LOCAL_GROUP",
	"LIST_TYPE_MEMBER",
	"LIST_TYPE_MOVEMENT_DEPENDENT",
	"LIST_TYPE_PILOT",
	"LIST_TYPE_REGEN",
	"LIST_TYPE_SEA_REGISTRY",
	"LIST_TYPE_SEA_TASK",
	"LIST_TYPE_SECTOR",
	"LIST_TYPE_SECTOR_FRONTLINE",
	"LIST_TYPE_SECTOR_TASK",
	"LIST_TYPE_SEGMENT",
	"LIST_TYPE_SPECIAL_EFFECT",
	"LIST_TYPE_TARGET",
	"LIST_TYPE_TASK_DEPENDENT",
	"LIST_TYPE_TASK_STACK",
	"LIST_TYPE_UPDATE",
	"LIST_TYPE_VIEW",
	"LIST_TYPE_WAYPOINT",
	"NUM_LIST_TYPES",
};

// The first index is the type of the entity passed in. First-child slots are therefore looked up
// by the parent's type, and the parent, successor and predecessor slots by the child's type.
get_local_entity_list_function fn_get_local_entity_first_child[NUM_ENTITY_TYPES][NUM_LIST_TYPES];   // not a hook: dispatch
set_local_entity_list_function fn_set_local_entity_first_child[NUM_ENTITY_TYPES][NUM_LIST_TYPES];   // not a hook: dispatch
get_local_entity_list_function fn_get_local_entity_parent[NUM_ENTITY_TYPES][NUM_LIST_TYPES];   // not a hook: dispatch
set_local_entity_list_function fn_set_local_entity_parent[NUM_ENTITY_TYPES][NUM_LIST_TYPES];   // not a hook: dispatch
get_local_entity_list_function fn_get_local_entity_child_succ[NUM_ENTITY_TYPES][NUM_LIST_TYPES];   // not a hook: dispatch
set_local_entity_list_function fn_set_local_entity_child_succ[NUM_ENTITY_TYPES][NUM_LIST_TYPES];   // not a hook: dispatch
get_local_entity_list_function fn_get_local_entity_child_pred[NUM_ENTITY_TYPES][NUM_LIST_TYPES];   // not a hook: dispatch
set_local_entity_list_function fn_set_local_entity_child_pred[NUM_ENTITY_TYPES][NUM_LIST_TYPES];   // not a hook: dispatch

const char *get_list_type_name(int type)
{
	// NUM_LIST_TYPES itself gives "INVALID_LIST_TYPE", although the table has an entry at that
	// index.
	return type >= 0 && type < NUM_LIST_TYPES ? list_type_names[type] : "INVALID_LIST_TYPE";
}

namespace {

const char *const list_module = "entity\\system\\en_funcs\\en_list";

entity *default_get_first_child(entity *en, int list_type)
{
	// Each default passes its own __LINE__, so the report tells which of the eight operations was
	// tried on a list the type lacks.
	report_invalid_list_type(en, list_type, list_module, __LINE__);
	return nullptr;
}

void default_set_first_child(entity *en, int list_type, entity *)
{
	report_invalid_list_type(en, list_type, list_module, __LINE__);
}

entity *default_get_parent(entity *en, int list_type)
{
	report_invalid_list_type(en, list_type, list_module, __LINE__);
	return nullptr;
}

void default_set_parent(entity *en, int list_type, entity *)
{
	report_invalid_list_type(en, list_type, list_module, __LINE__);
}

entity *default_get_child_succ(entity *en, int list_type)
{
	report_invalid_list_type(en, list_type, list_module, __LINE__);
	return nullptr;
}

void default_set_child_succ(entity *en, int list_type, entity *)
{
	report_invalid_list_type(en, list_type, list_module, __LINE__);
}

entity *default_get_child_pred(entity *en, int list_type)
{
	report_invalid_list_type(en, list_type, list_module, __LINE__);
	return nullptr;
}

void default_set_child_pred(entity *en, int list_type, entity *)
{
	report_invalid_list_type(en, list_type, list_module, __LINE__);
}

// Received or loaded data may name a list that one of the two entities lacks: then the
// change is refused as a whole rather than half made.
int check_list_served_from_outside(entity *child, int list_type, entity *parent, int inserting)
{
	// Local changes skip these checks. A wrong list type there ends in the default functions,
	// which report it.
	if (!get_entity_data_from_outside())
		return 1;
	// The range is tested first because the list type indexes both the function tables and the
	// name table below.
	if (list_type < 0 || list_type >= NUM_LIST_TYPES)
	{
		report_entity_data_error("Invalid list type = %d", list_type);
		return 0;
	}
	if (!get_entity_type_list_link_served(child->type, list_type))
	{
		report_entity_data_error("Invalid list type (entity type = %s, index = %d, list type = %s)",
			get_entity_type_name(child->type), get_local_entity_index(child), list_type_names[list_type]);
		return 0;
	}
	// Only an insertion needs a parent. A deletion passes null here and looks the parent up from
	// the child afterwards.
	if (inserting && !parent)
	{
		report_entity_data_error("No parent to link %s (index = %d) to on %s", get_entity_type_name(child->type),
			get_local_entity_index(child), list_type_names[list_type]);
		return 0;
	}
	if (parent && !get_entity_type_list_root_served(parent->type, list_type))
	{
		report_entity_data_error("Invalid list type (entity type = %s, index = %d, list type = %s)",
			get_entity_type_name(parent->type), get_local_entity_index(parent), list_type_names[list_type]);
		return 0;
	}
	return 1;
}

// An insertion from outside may also name a member to go after that is the child
// itself or is on no list of that parent: either would break the lists.
int check_insertion_from_outside(entity *child, int list_type, entity *parent, entity *pred)
{
	if (!get_entity_data_from_outside())
		return 1;
	// The link test comes before the parent lookup, since the lookup on a type without this list
	// would reach the default getter and report. A null pred is accepted and means the head of the
	// list.
	if (pred && (pred == child || !get_entity_type_list_link_served(pred->type, list_type) || get_local_entity_parent(pred, list_type) != parent))
	{
		report_entity_data_error("%s (index = %d) is not a member of the list it is to follow on %s",
			get_entity_type_name(pred->type), get_local_entity_index(pred), list_type_names[list_type]);
		return 0;
	}
	return 1;
}

}  // namespace

// Overwrites every slot of the type, so it must run before the type's own functions are put in.
// Until it has run, the slots are zero, which differs from the defaults and would read as served.
void install_default_entity_list_functions(int type)
{
	for (int list_type = 0; list_type < NUM_LIST_TYPES; list_type++)
	{
		fn_get_local_entity_first_child[type][list_type] = default_get_first_child;
		fn_set_local_entity_first_child[type][list_type] = default_set_first_child;
		fn_get_local_entity_parent[type][list_type] = default_get_parent;
		fn_set_local_entity_parent[type][list_type] = default_set_parent;
		fn_get_local_entity_child_succ[type][list_type] = default_get_child_succ;
		fn_set_local_entity_child_succ[type][list_type] = default_set_child_succ;
		fn_get_local_entity_child_pred[type][list_type] = default_get_child_pred;
		fn_set_local_entity_child_pred[type][list_type] = default_set_child_pred;
	}
}

int get_entity_type_list_root_served(int type, int list_type)
{
	// Only the first-child getter is compared, so a type that replaces it must replace the setter
	// too. The link test below relies on the parent getter in the same way for the parent,
	// successor and predecessor slots.
	return fn_get_local_entity_first_child[type][list_type] != default_get_first_child;
}

int get_entity_type_list_link_served(int type, int list_type)
{
	return fn_get_local_entity_parent[type][list_type] != default_get_parent;
}

// Puts the child straight after pred, or at the head when pred is null. With a list A, B and pred
// A, a new C takes B as successor and A as predecessor, then B's predecessor and A's successor
// become C, giving A, C, B. The child must not already be on a list of this type, since its old
// neighbours are not touched.
void insert_local_entity_into_parents_child_list(entity *child, int list_type, entity *parent, entity *pred)
{
	if (!check_list_served_from_outside(child, list_type, parent, 1) || !check_insertion_from_outside(child, list_type, parent, pred))
		return;

	// Read before any link is written, because the writes below replace the very link that it
	// comes from.
	entity *succ = pred ? get_local_entity_child_succ(pred, list_type) : get_local_entity_first_child(parent, list_type);

	set_local_entity_child_succ(child, list_type, succ);
	set_local_entity_child_pred(child, list_type, pred);
	set_local_entity_parent(child, list_type, parent);

	if (succ)
		set_local_entity_child_pred(succ, list_type, child);
	if (pred)
		set_local_entity_child_succ(pred, list_type, child);
	else
		set_local_entity_first_child(parent, list_type, child);

	// Sent once all links are in place, so that whatever handles the message sees the finished
	// list.
	notify_local_entity(LINK_CHILD, parent, child, list_type);
	notify_local_entity(LINK_PARENT, child, parent, list_type);
}

void delete_local_entity_from_parents_child_list(entity *child, int list_type)
{
	if (!check_list_served_from_outside(child, list_type, nullptr, 0))
		return;

	entity *parent = get_local_entity_parent(child, list_type);
	// A child on no list of this type is left as it is and no message is sent, so a second
	// deletion does nothing.
	if (!parent)
		return;

	entity *succ = get_local_entity_child_succ(child, list_type);
	entity *pred = get_local_entity_child_pred(child, list_type);

	// Closes the gap around the child. Taking A from A, B makes B the parent's first child and
	// clears B's predecessor; taking the only member leaves the first child null.
	if (pred)
		set_local_entity_child_succ(pred, list_type, succ);
	else
		set_local_entity_first_child(parent, list_type, succ);
	if (succ)
		set_local_entity_child_pred(succ, list_type, pred);

	set_local_entity_parent(child, list_type, nullptr);
	set_local_entity_child_succ(child, list_type, nullptr);
	set_local_entity_child_pred(child, list_type, nullptr);

	// The child's own links are already cleared here, so the former successor goes along with the
	// message for a handler that needs the place in the list.
	notify_local_entity(UNLINK_CHILD, parent, child, list_type, succ);
	notify_local_entity(UNLINK_PARENT, child, parent, list_type);
}

void unlink_local_entity_children(entity *parent, int list_type)
{
	// Reads the head afresh each time instead of following successors, since deletion clears the
	// child's successor. The loop relies on each deletion moving the head on.
	while (entity *child = get_local_entity_first_child(parent, list_type))
		delete_local_entity_from_parents_child_list(child, list_type);
}

namespace {

int live(entity *en)
{
	// The null test must come first, as the type is read from the entity. An entity of type
	// ENTITY_TYPE_UNKNOWN counts as gone.
	return en && get_local_entity_type(en) != ENTITY_TYPE_UNKNOWN;
}

}  // namespace

// A world read back from a refused or damaged stream may hold lists whose neighbours do
// not name the child, or are gone: then the child only forgets its own link.
void leave_local_entity_list(entity *child, int list_type)
{
	entity *parent = get_local_entity_parent(child, list_type);
	if (!parent)
		return;
	entity *succ = get_local_entity_child_succ(child, list_type);
	entity *pred = get_local_entity_child_pred(child, list_type);
	// The normal deletion writes to the parent and both neighbours, so it is used only when each
	// of them is live and points back at the child. Without a predecessor, the parent must name
	// the child as its first.
	const int consistent = live(parent) && get_entity_type_list_root_served(parent->type, list_type) &&
						   (!succ || (live(succ) && get_local_entity_child_pred(succ, list_type) == child)) &&
						   (pred ? live(pred) && get_local_entity_child_succ(pred, list_type) == child : get_local_entity_first_child(parent, list_type) == child);
	if (consistent)
	{
		delete_local_entity_from_parents_child_list(child, list_type);
		return;
	}
	// The neighbours and the parent are left untouched, and no unlink messages are sent on this
	// path.
	set_local_entity_parent(child, list_type, nullptr);
	set_local_entity_child_succ(child, list_type, nullptr);
	set_local_entity_child_pred(child, list_type, nullptr);
}

entity *get_local_entity_child_succ_circular(entity *child, int list_type)
{
	entity *succ = get_local_entity_child_succ(child, list_type);
	if (succ)
		return succ;
	entity *parent = get_local_entity_parent(child, list_type);
	// The last member wraps to the first, so a sole member gets itself, as does a child that is on
	// no list.
	return parent ? get_local_entity_first_child(parent, list_type) : child;
}

entity *get_local_entity_child_pred_circular(entity *child, int list_type)
{
	entity *pred = get_local_entity_child_pred(child, list_type);
	if (pred)
		return pred;
	// No link to the tail is kept, so stepping back from the first member walks the whole list
	// forward to its end.
	entity *last = child;
	while (entity *succ = get_local_entity_child_succ(last, list_type))
		last = succ;
	return last;
}

int get_local_entity_child_count(entity *parent, int list_type)
{
	int count = 0;
	for (entity *en = get_local_entity_first_child(parent, list_type); en; en = get_local_entity_child_succ(en, list_type))
		count++;
	return count;
}

// The server both makes the change and sends it. Elsewhere the data flow decides: non-zero makes
// the change here without sending, zero only sends and leaves the local lists alone.
void set_client_server_entity_parent(entity *child, int list_type, entity *parent)
{
	if (get_comms_model() == COMMS_MODEL_SERVER || get_comms_data_flow())
	{
		// Must precede the insertion, which does not take the child off its old list. The child
		// goes to the head of the new list, even when the parent is unchanged; a null parent only
		// removes it.
		delete_local_entity_from_parents_child_list(child, list_type);
		if (parent)
			insert_local_entity_into_parents_child_list(child, list_type, parent, nullptr);
	}
	if (get_comms_model() == COMMS_MODEL_SERVER || !get_comms_data_flow())
		transmit_entity_comms_message(ENTITY_COMMS_SWITCH_PARENT, child, list_type, parent);
}

void pack_list_root(entity *, int, const list_root *root)
{
	pack_entity_safe_ptr(root->first_child);
}

void unpack_list_root(entity *owner, int list_type, list_root *root)
{
	root->first_child = unpack_entity_safe_ptr();
	queue_list_root_fix_up(owner, list_type);
}

void pack_list_link(entity *, int, const list_link *link)
{
	pack_entity_safe_ptr(link->parent);
	pack_entity_safe_ptr(link->child_succ);
	pack_entity_safe_ptr(link->child_pred);
}

void unpack_list_link(entity *member, int list_type, list_link *link)
{
	// Read in the order pack_list_link writes them: parent, successor, predecessor.
	link->parent = unpack_entity_safe_ptr();
	link->child_succ = unpack_entity_safe_ptr();
	link->child_pred = unpack_entity_safe_ptr();
	if (link->parent || link->child_succ || link->child_pred)
		queue_list_link_fix_up(member, list_type);
}

void pack_optional_list_root(entity *owner, int list_type, const list_root *root)
{
	// The flag goes first so that an empty root costs no pointer, and the reader knows whether one
	// follows.
	pack_int_value(owner, INT_TYPE_VALID, root->first_child ? 1 : 0);
	if (root->first_child)
		pack_list_root(owner, list_type, root);
}

void unpack_optional_list_root(entity *owner, int list_type, list_root *root)
{
	// With the flag zero the root is not written, so it keeps whatever it held before.
	if (unpack_int_value(owner, INT_TYPE_VALID))
		unpack_list_root(owner, list_type, root);
}

void pack_optional_list_link(entity *member, int list_type, const list_link *link)
{
	// The parent alone decides whether the link is stored.
	pack_int_value(member, INT_TYPE_VALID, link->parent ? 1 : 0);
	if (link->parent)
		pack_list_link(member, list_type, link);
}

void unpack_optional_list_link(entity *member, int list_type, list_link *link)
{
	if (unpack_int_value(member, INT_TYPE_VALID))
		unpack_list_link(member, list_type, link);
}

entity *get_served_parent(entity *en, int list_type)
{
	// Asks whether the type has the list before looking, so a null entity or one without the list
	// gives null and no error report.
	return en && get_entity_type_list_link_served(get_local_entity_type(en), list_type) ? get_local_entity_parent(en, list_type) : nullptr;
}
