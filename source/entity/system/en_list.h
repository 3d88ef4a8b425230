#pragma once
// Entity lists: parent-child lists named by a list type. An owner holds the root (its
// first child) in its data block, one per list type it owns; a member holds a link
// (parent, succ, pred) in its data block, one per list type it can join. A list is
// doubly linked and open, and an entity belongs to at most one parent per list type.
//
// The links are reached only through eight operations per entity type and list type;
// a type fills the slots of the lists it serves, usually with the templates below, and
// every other slot is fatal "Invalid list type (...)" (a data error instead while
// received or loaded data is applied). The setters are plain stores that never
// maintain the other side; insertion and deletion keep both sides and notify both ends.

#include "source/entity/system/en_main.h"

enum list_types
{
	LIST_TYPE_INVALID,   // 0
	LIST_TYPE_AIRCREW,
	LIST_TYPE_AIR_REGISTRY,
	LIST_TYPE_AIR_TASK,
	LIST_TYPE_ASSIGNED_AIR_TASK,
	LIST_TYPE_ASSIGNED_GENERIC_TASK,
	LIST_TYPE_ASSIGNED_GROUND_TASK,
	LIST_TYPE_ASSIGNED_SEA_TASK,
	LIST_TYPE_CARGO,
	LIST_TYPE_CITY_BUILDING,
	LIST_TYPE_COMPLETED_AIR_TASK,   // 10
	LIST_TYPE_COMPLETED_GENERIC_TASK,
	LIST_TYPE_COMPLETED_GROUND_TASK,
	LIST_TYPE_COMPLETED_SEA_TASK,
	LIST_TYPE_CURRENT_WAYPOINT,
	LIST_TYPE_FORCE,
	LIST_TYPE_FREE_REGISTRY,
	LIST_TYPE_GROUND_REGISTRY,
	LIST_TYPE_GENERIC_TASK,
	LIST_TYPE_GROUND_TASK,
	LIST_TYPE_GROUP,   // 20
	LIST_TYPE_GUNSHIP_TARGET,
	LIST_TYPE_HIERARCHY,
	LIST_TYPE_KEYSITE_FORCE,
	LIST_TYPE_KEYSITE_MEMBER,
	LIST_TYPE_LANDING_SITE,
	LIST_TYPE_LAUNCHED_WEAPON,
	LIST_TYPE_LOCAL_GROUP,
	LIST_TYPE_MEMBER,
	LIST_TYPE_MOVEMENT_DEPENDENT,
	LIST_TYPE_PILOT,   // 30
	LIST_TYPE_REGEN,
	LIST_TYPE_SEA_REGISTRY,
	LIST_TYPE_SEA_TASK,
	LIST_TYPE_SECTOR,
	LIST_TYPE_SECTOR_FRONTLINE,
	LIST_TYPE_SECTOR_TASK,
	LIST_TYPE_SEGMENT,
	LIST_TYPE_SPECIAL_EFFECT,
	LIST_TYPE_TARGET,
	LIST_TYPE_TASK_DEPENDENT,   // 40
	LIST_TYPE_TASK_STACK,
	LIST_TYPE_UPDATE,
	LIST_TYPE_VIEW,
	LIST_TYPE_WAYPOINT,
	NUM_LIST_TYPES
};

extern const char *list_type_names[NUM_LIST_TYPES + 1];

enum { LIST_TYPE_PACK_SIZE = 6 };

// Any value: one out of range reads "INVALID_LIST_TYPE".
const char *get_list_type_name(int type);

struct list_root
{
	entity *first_child;
};

struct list_link
{
	entity *parent;
	entity *child_succ;
	entity *child_pred;
};

// ---- the eight operations ----

using get_local_entity_list_function = entity *(*)(entity *en, int list_type);
using set_local_entity_list_function = void (*)(entity *en, int list_type, entity *value);

extern get_local_entity_list_function fn_get_local_entity_first_child[NUM_ENTITY_TYPES][NUM_LIST_TYPES];
extern set_local_entity_list_function fn_set_local_entity_first_child[NUM_ENTITY_TYPES][NUM_LIST_TYPES];
extern get_local_entity_list_function fn_get_local_entity_parent[NUM_ENTITY_TYPES][NUM_LIST_TYPES];
extern set_local_entity_list_function fn_set_local_entity_parent[NUM_ENTITY_TYPES][NUM_LIST_TYPES];
extern get_local_entity_list_function fn_get_local_entity_child_succ[NUM_ENTITY_TYPES][NUM_LIST_TYPES];
extern set_local_entity_list_function fn_set_local_entity_child_succ[NUM_ENTITY_TYPES][NUM_LIST_TYPES];
extern get_local_entity_list_function fn_get_local_entity_child_pred[NUM_ENTITY_TYPES][NUM_LIST_TYPES];
extern set_local_entity_list_function fn_set_local_entity_child_pred[NUM_ENTITY_TYPES][NUM_LIST_TYPES];

inline entity *get_local_entity_first_child(entity *en, int list_type)
{
	return fn_get_local_entity_first_child[en->type][list_type](en, list_type);
}

inline void set_local_entity_first_child(entity *en, int list_type, entity *value)
{
	fn_set_local_entity_first_child[en->type][list_type](en, list_type, value);
}

inline entity *get_local_entity_parent(entity *en, int list_type)
{
	return fn_get_local_entity_parent[en->type][list_type](en, list_type);
}

inline void set_local_entity_parent(entity *en, int list_type, entity *value)
{
	fn_set_local_entity_parent[en->type][list_type](en, list_type, value);
}

inline entity *get_local_entity_child_succ(entity *en, int list_type)
{
	return fn_get_local_entity_child_succ[en->type][list_type](en, list_type);
}

inline void set_local_entity_child_succ(entity *en, int list_type, entity *value)
{
	fn_set_local_entity_child_succ[en->type][list_type](en, list_type, value);
}

inline entity *get_local_entity_child_pred(entity *en, int list_type)
{
	return fn_get_local_entity_child_pred[en->type][list_type](en, list_type);
}

inline void set_local_entity_child_pred(entity *en, int list_type, entity *value)
{
	fn_set_local_entity_child_pred[en->type][list_type](en, list_type, value);
}

// The defaults of the eight slots; each names the list module and a line of its own.
void install_default_entity_list_functions(int type);

// 1 when the type has filled the slots of a list root or link for the list type.
int get_entity_type_list_root_served(int type, int list_type);
int get_entity_type_list_link_served(int type, int list_type);
// The parent where en's type has the link at all, else null (as for no entity).
entity *get_served_parent(entity *en, int list_type);

// ---- the list templates: a data block's root or link member ----

template <typename T, list_root T::*root>
entity *get_frst(entity *en, int)
{
	return (static_cast<T *>(en->raw)->*root).first_child;
}

template <typename T, list_root T::*root>
void set_frst(entity *en, int, entity *value)
{
	(static_cast<T *>(en->raw)->*root).first_child = value;
}

template <typename T, list_link T::*link>
entity *get_prnt(entity *en, int)
{
	return (static_cast<T *>(en->raw)->*link).parent;
}

template <typename T, list_link T::*link>
void set_prnt(entity *en, int, entity *value)
{
	(static_cast<T *>(en->raw)->*link).parent = value;
}

template <typename T, list_link T::*link>
entity *get_succ(entity *en, int)
{
	return (static_cast<T *>(en->raw)->*link).child_succ;
}

template <typename T, list_link T::*link>
void set_succ(entity *en, int, entity *value)
{
	(static_cast<T *>(en->raw)->*link).child_succ = value;
}

template <typename T, list_link T::*link>
entity *get_pred(entity *en, int)
{
	return (static_cast<T *>(en->raw)->*link).child_pred;
}

template <typename T, list_link T::*link>
void set_pred(entity *en, int, entity *value)
{
	(static_cast<T *>(en->raw)->*link).child_pred = value;
}

// Fills the two root slots, or the six link slots, of a type for one list type.
template <typename T, list_root T::*root>
void install_list_root(int type, int list_type)
{
	fn_get_local_entity_first_child[type][list_type] = get_frst<T, root>;
	fn_set_local_entity_first_child[type][list_type] = set_frst<T, root>;
}

template <typename T, list_link T::*link>
void install_list_link(int type, int list_type)
{
	fn_get_local_entity_parent[type][list_type] = get_prnt<T, link>;
	fn_set_local_entity_parent[type][list_type] = set_prnt<T, link>;
	fn_get_local_entity_child_succ[type][list_type] = get_succ<T, link>;
	fn_set_local_entity_child_succ[type][list_type] = set_succ<T, link>;
	fn_get_local_entity_child_pred[type][list_type] = get_pred<T, link>;
	fn_set_local_entity_child_pred[type][list_type] = set_pred<T, link>;
}

// ---- operations on lists ----

// Links the child after pred, or at the head when pred is none, then notifies
// LINK_CHILD to the parent and LINK_PARENT to the child. The child must not be on that
// list already.
void insert_local_entity_into_parents_child_list(entity *child, int list_type, entity *parent, entity *pred);
// Unlinks the child and clears its link, then notifies UNLINK_CHILD to the old parent
// and UNLINK_PARENT to the child; nothing when it has no parent on that list.
void delete_local_entity_from_parents_child_list(entity *child, int list_type);
// Deletes every child from the list (each deletion notifies); the children live on.
void unlink_local_entity_children(entity *parent, int list_type);
// Off the list when the list is sound; otherwise only the child's own link is cleared.
void leave_local_entity_list(entity *child, int list_type);

// The next child, the first after the last; the previous child, the last before the first.
entity *get_local_entity_child_succ_circular(entity *child, int list_type);
entity *get_local_entity_child_pred_circular(entity *child, int list_type);
int get_local_entity_child_count(entity *parent, int list_type);

// Server: re-links the child at the head of the new parent's list (or only removes it)
// and transmits the switch. A client does the same while it applies the server's data
// and otherwise only transmits the request.
void set_client_server_entity_parent(entity *child, int list_type, entity *parent);

// ---- packing links (saved games and session transfers) ----

// The first child, or a member's parent, succ and pred, as entity indices (-1 for
// none). The unpacked values are only stored: they may name entities made later in the
// stream. A root is always queued for the fix-ups at the end of the session unpack, a
// link when any of the three is set (en_session.h).
void pack_list_root(entity *owner, int list_type, const list_root *root);
void unpack_list_root(entity *owner, int list_type, list_root *root);
void pack_list_link(entity *member, int list_type, const list_link *link);
void unpack_list_link(entity *member, int list_type, list_link *link);
// A root or link that may be empty: its INT_TYPE_VALID flag, then the list data when set.
void pack_optional_list_root(entity *owner, int list_type, const list_root *root);
void unpack_optional_list_root(entity *owner, int list_type, list_root *root);
void pack_optional_list_link(entity *member, int list_type, const list_link *link);
void unpack_optional_list_link(entity *member, int list_type, list_link *link);
