// The entity array with its two chains, the creation counts and the system's start,
// restart and end.

#include "source/entity/system/en_main.h"

#include <cstdio>
#include <cstring>

#include "engine/system/fatal.h"
#include "engine/system/memory.h"
#include "source/global/comms_model.h"
#include "source/entity/system/en_comms.h"
#include "source/entity/system/en_debug.h"
#include "source/entity/system/en_funcs.h"
#include "source/entity/system/en_messages.h"
#include "source/entity/system/en_pack.h"
#include "source/entity/system/en_update.h"
#include "source/entity/system/en_world.h"

// Hands out and takes back entity records by moving them between a free chain and a used chain, so
// neither step searches the array. A restart destroys the live entities before it resets the
// chains, because the reset clears the data pointers without freeing what they point to. A bad or
// occupied index is fatal, except while outside data is applied, when it is only recorded as a
// count and a text. All this state lives in plain variables, which select_entity_context swaps as
// a set to change worlds.
entity *entities;
int number_of_entities;

entity *session_entity;

entity_creation_count entity_creation_counts[NUM_ENTITY_TYPES];
int total_entities_current;
int total_entities_peak;

namespace {

// Both chains run through the same succ and pred fields, so a record can be on only one of them at
// a time.
entity *first_free_entity;
entity *first_used_entity;

int entity_data_error_count;
char last_entity_data_error[256];

// The record must already be off its old chain, since both of its links are overwritten here.
void push_on_chain(entity **head, entity *en)
{
	en->succ = *head;
	if (*head)
		(*head)->pred = en;
	en->pred = nullptr;
	*head = en;
}

// What points into the array is gone with its records.
void forget_entity_pointers(void)
{
	session_entity = nullptr;
	update_entity = nullptr;
	next_update_entity = nullptr;
}

// Leaves the record's own links as they were, so the caller has to push it on a chain next. A null
// pred is taken to mean the head, so the head passed must belong to the chain the record is on.
void unlink_from_chain(entity **head, entity *en)
{
	if (en->pred)
		en->pred->succ = en->succ;
	else
		*head = en->succ;
	if (en->succ)
		en->succ->pred = en->pred;
}

}  // namespace

// ---- the array ----

void initialise_entity_array(int count)
{
	ASSERT(count > 0 && count <= ENTITY_UPDATED_FLAGS_SIZE * 8);
	number_of_entities = count;
	entities = static_cast<entity *>(allocate_general_memory_block(count * (int)sizeof(entity)));
	reset_entity_array();
}

void reset_entity_array(void)
{
	// leaving a session before any world was made finds no array
	if (entities)
		std::memset(entities, 0, (std::size_t)number_of_entities * sizeof(entity));
	// With three records succ gives 1, 2, null and pred gives null, 0, 1. With no array the count
	// is 0, the loop is skipped and both heads end up null.
	for (int i = 0; i < number_of_entities; i++)
	{
		entities[i].succ = i + 1 < number_of_entities ? &entities[i + 1] : nullptr;
		entities[i].pred = i > 0 ? &entities[i - 1] : nullptr;
	}
	first_free_entity = number_of_entities > 0 ? &entities[0] : nullptr;
	first_used_entity = nullptr;
	forget_entity_pointers();
}

void deinitialise_entity_array(void)
{
	free_memory_block(entities);
	entities = nullptr;
	// A count of 0 makes check_entity_index refuse every index from here on.
	number_of_entities = 0;
	first_free_entity = nullptr;
	first_used_entity = nullptr;
	forget_entity_pointers();
}

// The record returned is on the used chain but still has type ENTITY_TYPE_UNKNOWN. The in-use test
// reads only the type, so the caller must set it before the same index can be asked for again.
entity *get_free_entity(int index)
{
	entity *en;
	if (index == -1)
	{
		en = first_free_entity;
		if (!en)
			return nullptr;
		first_free_entity = en->succ;
		if (first_free_entity)
			first_free_entity->pred = nullptr;
	}
	else
	{
		if (!check_entity_index(index))
		{
			if (get_entity_data_from_outside())
			{
				report_entity_data_error("Invalid entity index = %d", index);
				return nullptr;
			}
			// The lines below index the array, so they rely on this report not returning.
			report_fatal_error("Invalid entity index = %d", index);
		}
		en = &entities[index];
		if (en->type != ENTITY_TYPE_UNKNOWN)
		{
			if (get_entity_data_from_outside())
			{
				report_entity_data_error("Entity already in use: %s (index = %d)", get_entity_type_name(en->type), index);
				return nullptr;
			}
			report_fatal_error("Entity already in use: %s (index = %d)", get_entity_type_name(en->type), index);
		}
		// A named record may sit anywhere in the free chain, so it needs the full unlink, not the
		// pop from the head used above.
		unlink_from_chain(&first_free_entity, en);
	}
	push_on_chain(&first_used_entity, en);
	return en;
}

// If 5 and then 2 are freed, the next two requests with -1 take 2 and then 5.
void set_free_entity(entity *en)
{
	en->type = ENTITY_TYPE_UNKNOWN;
	en->raw = nullptr;
	unlink_from_chain(&first_used_entity, en);
	push_on_chain(&first_free_entity, en);
}

entity *get_local_entity_list(void)
{
	return first_used_entity;
}

// Counts the chain itself because total_entities_current is not raised for creations that
// count_entity_creation skips.
int get_local_entity_count(void)
{
	int count = 0;
	for (entity *en = first_used_entity; en; en = en->succ)
		count++;
	return count;
}

// ---- creation counts ----

void reset_entity_creation_counts(void)
{
	std::memset(entity_creation_counts, 0, sizeof(entity_creation_counts));
	total_entities_current = 0;
	total_entities_peak = 0;
}

// Three creations, one destruction and one more creation leave created at 4, current at 3 and peak
// at 3.
void count_entity_creation(int type)
{
	if (get_comms_model() != COMMS_MODEL_SERVER && !get_comms_data_flow())
		return;
	ASSERT(type >= 0 && type < NUM_ENTITY_TYPES);
	total_entities_current++;
	if (total_entities_current > total_entities_peak)
		total_entities_peak = total_entities_current;
	entity_creation_count &count = entity_creation_counts[type];
	count.created++;
	count.current++;
	if (count.current > count.peak)
		count.peak = count.current;
}

// Makes the same test as count_entity_creation, so it must run under the same comms state to undo
// that count. A peak raised by the creation stays raised.
void uncount_entity_creation(int type)
{
	if (get_comms_model() != COMMS_MODEL_SERVER && !get_comms_data_flow())
		return;
	total_entities_current--;
	entity_creation_counts[type].created--;
	entity_creation_counts[type].current--;
}

// Reads the type from the record, so it must run before set_free_entity clears it. The created
// count is kept, as it covers everything since the reset.
void count_entity_destruction(entity *en)
{
	entity_creation_counts[en->type].current--;
	total_entities_current--;
}

// ---- the system ----

void initialise_entity_core(int count)
{
	initialise_entity_array(count);
	initialise_entity_type_names();
	initialise_entity_function_tables();
	initialise_entity_message_responses();
	reset_entity_creation_counts();
	set_entity_transmission_on();
}

void reinitialise_entity_core(void)
{
	destroy_all_local_entities();
	reset_entity_array();
	initialise_entity_function_tables();
	initialise_entity_message_responses();
	reset_entity_creation_counts();
	set_entity_transmission_on();
}

// Destroys no entities itself, so the world should be emptied first, while data blocks can still
// be reached through the records.
void deinitialise_entity_core(void)
{
	// the grid's entries go with the array they point into
	free_memory(local_sector_grid.sectors);
	local_sector_grid = {nullptr, -1, -1, -1, -1, 0};
	deinitialise_entity_type_names();
	deinitialise_entity_array();
	destroy_debug_3d_objects();
	destroy_debug_3d_lines();
}

void destroy_all_local_entities(void)
{
	// The head is read afresh each turn, since one call may remove a whole family and a remembered
	// successor could be among them.
	while (first_used_entity)
		destroy_local_entity_family(first_used_entity);
}

// ---- data errors ----

void report_entity_data_error(const char *format, ...)
{
	va_list args;
	va_start(args, format);
	// A longer text is cut to 255 characters and stays terminated.
	std::vsnprintf(last_entity_data_error, sizeof(last_entity_data_error), format, args);
	va_end(args);
	entity_data_error_count++;
}

int get_entity_data_error_count(void)
{
	return entity_data_error_count;
}

const char *get_last_entity_data_error(void)
{
	return last_entity_data_error;
}

void reset_entity_data_errors(void)
{
	entity_data_error_count = 0;
	last_entity_data_error[0] = '\0';
}

int get_entity_data_from_outside(void)
{
	return get_comms_data_flow();
}

// ---- several worlds in one process ----

struct entity_context
{
	// A new piece of per-world state needs a field here and a line in both save_entity_context and
	// load_entity_context, or it would carry over from one world to the next.
	entity *entities;
	int number_of_entities;
	entity *first_free_entity;
	entity *first_used_entity;
	entity *session_entity;
	entity *update_entity;
	entity *next_update_entity;
	entity_creation_count creation_counts[NUM_ENTITY_TYPES];
	int total_current;
	int total_peak;
	int data_error_count;
	char last_data_error[sizeof(last_entity_data_error)];
	int transmission;
	entity_comms_packer packer;
	pack_buffer_state pack_buffers;
	sector_grid_state sector_grid;
};

namespace {

entity_context program_entity_context = {nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr, {}, 0, 0, 0, {}, 1, nullptr, {}, {nullptr, -1, -1, -1, -1, 0}};
// While a context is selected its world lives in the global variables, and the struct holds only
// what was saved when it was last left.
entity_context *current_entity_context = &program_entity_context;

// Copies pointers, not the records behind them, so the array stays where it is and entity pointers
// remain valid across a switch.
void save_entity_context(entity_context *c)
{
	c->entities = entities;
	c->number_of_entities = number_of_entities;
	c->first_free_entity = first_free_entity;
	c->first_used_entity = first_used_entity;
	c->session_entity = session_entity;
	c->update_entity = update_entity;
	c->next_update_entity = next_update_entity;
	std::memcpy(c->creation_counts, entity_creation_counts, sizeof(entity_creation_counts));
	c->total_current = total_entities_current;
	c->total_peak = total_entities_peak;
	c->data_error_count = entity_data_error_count;
	std::memcpy(c->last_data_error, last_entity_data_error, sizeof(last_entity_data_error));
	c->transmission = get_entity_transmission();
	c->packer = get_entity_comms_packer();
	c->pack_buffers = pack_buffers;
	c->sector_grid = local_sector_grid;
}

void load_entity_context(const entity_context *c)
{
	entities = c->entities;
	number_of_entities = c->number_of_entities;
	first_free_entity = c->first_free_entity;
	first_used_entity = c->first_used_entity;
	session_entity = c->session_entity;
	update_entity = c->update_entity;
	next_update_entity = c->next_update_entity;
	std::memcpy(entity_creation_counts, c->creation_counts, sizeof(entity_creation_counts));
	total_entities_current = c->total_current;
	total_entities_peak = c->total_peak;
	entity_data_error_count = c->data_error_count;
	std::memcpy(last_entity_data_error, c->last_data_error, sizeof(last_entity_data_error));
	if (c->transmission)
		set_entity_transmission_on();
	else
		set_entity_transmission_off();
	set_entity_comms_packer(c->packer);
	pack_buffers = c->pack_buffers;
	local_sector_grid = c->sector_grid;
}

}  // namespace

entity_context *create_entity_context(void)
{
	// The empty parentheses zero the plain fields; transmission and the grid follow because their
	// starting values are not all zero.
	entity_context *c = new entity_context();
	c->transmission = 1;
	c->sector_grid = {nullptr, -1, -1, -1, -1, 0};
	return c;
}

void destroy_entity_context(entity_context *context)
{
	// Switching away first keeps current_entity_context from pointing at deleted memory. The
	// delete frees only the struct, not an entity array.
	if (context == current_entity_context)
		select_entity_context(nullptr);
	delete context;
}

void select_entity_context(entity_context *context)
{
	if (!context)
		context = &program_entity_context;
	if (context == current_entity_context)
		return;
	// Saving has to come first, since loading overwrites the variables that hold the world being
	// left.
	save_entity_context(current_entity_context);
	load_entity_context(context);
	current_entity_context = context;
}
