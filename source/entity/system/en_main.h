#pragma once
// The entity record and the entity array. Every entity of the world is one record of
// one array made at start-up; its index in the array names it in saved games, session
// transfers and entity comms messages. Two chains run through the records: the free
// chain (type 0) and the used chain (every live entity). Both are stacks: a new entity
// takes the free head and goes to the used head; a freed record goes back to the free
// head, so the most recently freed index is taken first. After a reset the free chain
// runs 0, 1, 2 ... Records never move, so a pointer stays valid until its entity goes.
//
// Application thread only.

#include <cstdarg>

#include "source/entity/system/en_types.h"

struct entity
{
	int type;        // ENTITY_TYPE_UNKNOWN (0) for a free record
	void *raw;       // the type's data block; null in a free record
	entity *succ;    // next on the chain the record is on
	entity *pred;    // previous on that chain; null at the head
};

// ---- the array ----

extern entity *entities;
extern int number_of_entities;

void initialise_entity_array(int count);
// Every record free again, chained in index order. Frees no data block: only for use
// once every entity was destroyed.
void reset_entity_array(void);
void deinitialise_entity_array(void);

// Takes a record for a new entity: -1 takes the free head (null when none is left),
// any other index that record. A record in use is fatal "Entity already in use", an
// index outside the array fatal "Invalid entity index"; while received or loaded data
// is applied both are data errors instead: reported, and no record is taken (null).
// Type and data block are the caller's to set.
entity *get_free_entity(int index);
// Back to the free chain; type and data block cleared (the data block freed before).
void set_free_entity(entity *en);

inline int get_local_entity_index(const entity *en)
{
	return (int)(en - entities);
}

inline entity *get_local_entity_from_index(int index)
{
	return entities + index;
}

// -1 for none.
inline int get_local_entity_safe_index(const entity *en)
{
	return en ? get_local_entity_index(en) : -1;
}

// 1 when the index names a record of the array.
inline int check_entity_index(int index)
{
	return index >= 0 && index < number_of_entities;
}

// The record at the index; null for -1 and for an index outside the array.
inline entity *get_local_entity_safe_ptr(int index)
{
	return check_entity_index(index) ? entities + index : nullptr;
}

inline int get_local_entity_type(const entity *en)
{
	return en->type;
}

inline const char *get_local_entity_type_name(const entity *en)
{
	return get_entity_type_name(en->type);
}

// The used chain from its head: newest entity first.
entity *get_local_entity_list(void);
inline entity *get_local_entity_succ(const entity *en) { return en->succ; }
inline entity *get_local_entity_pred(const entity *en) { return en->pred; }
int get_local_entity_count(void);   // walks the used chain

// ---- the world's session ----

// The root of a game world, set by the session type; none without a world.
extern entity *session_entity;

// ---- creation counts ----

struct entity_creation_count
{
	int created;   // since the last reset
	int current;   // alive now
	int peak;
};

extern entity_creation_count entity_creation_counts[NUM_ENTITY_TYPES];
extern int total_entities_current;
extern int total_entities_peak;

void reset_entity_creation_counts(void);
// Counts only where entities are really made: on the server, or on a client while it
// applies the server's data.
void count_entity_creation(int type);
// Takes back a creation counted for an entity that was then not made.
void uncount_entity_creation(int type);
void count_entity_destruction(entity *en);

// ---- the system ----

// The core of initialise_entity_system, reinitialise_entity_system and
// deinitialise_entity_system (source/entity/entity_types.h), which also register the
// world's standing types and build and free the types' static tables.
void initialise_entity_core(int count);
// Empties the world and fills every table again.
void reinitialise_entity_core(void);
void deinitialise_entity_core(void);

// Destroys the whole world, family by family from the used head.
void destroy_all_local_entities(void);

// ---- data errors ----

// What received or loaded data asked that cannot be done (an index out of range or in
// use, an attribute or list its entity lacks). The program goes on without the change;
// the count and the last text are kept for the code that applied the data to report.
void report_entity_data_error(const char *format, ...) __attribute__((format(printf, 1, 2)));
int get_entity_data_error_count(void);
const char *get_last_entity_data_error(void);
void reset_entity_data_errors(void);

// 1 while received or loaded data is applied: faults in it are data errors, not fatal.
int get_entity_data_from_outside(void);


// ---- several worlds in one process (tests and tools) ----

// A context holds one world: the array and its chains, the counts, the special
// entities, the transmission state and the open pack buffers. The function tables are
// shared. A new context holds no world until initialise_entity_system makes one; its
// world must be ended (deinitialise_entity_system) before the context is destroyed.
struct entity_context;
entity_context *create_entity_context(void);
void destroy_entity_context(entity_context *context);
// null: the program's own
void select_entity_context(entity_context *context);
