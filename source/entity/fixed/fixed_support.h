#pragma once
// What the fixed types share beyond the base: their client/server forms, the structure
// kill, a weapon's strike and the collision responses, and the alive-flag run blocks of
// the session stream.

#include "engine/maths/maths.h"
#include "source/entity/system/en_arguments.h"

struct entity;
struct fixed_data;
struct list_link;

// ---- client/server forms ----

// Server: transmits the destruction while the index still names the entity, then
// destroys it locally. Client: destroys while it applies the server's data, otherwise
// only asks. Both serve destroy and destroy family.
void destroy_server_fixed_entity(entity *en);
void destroy_client_fixed_entity(entity *en);
// Server: transmits the kill, then kills locally. Client: kills while it applies the
// server's data, otherwise only asks.
void kill_server_fixed_entity(entity *en);
void kill_client_fixed_entity(entity *en);
// The local family destroy of the types whose family is the entity alone.
void destroy_local_fixed_entity_family(entity *en);
// Create (the usual forms), destroy, destroy family and kill forms above.
void install_fixed_client_server_functions(int type);

// ---- structures ----

// A structure's creation once its record is made: the fixed defaults, the attributes,
// the default shape and that shape's starting damage, the group membership the list
// stored (where the type has a member link; may be null) and the sector.
void create_fixed_structure(entity *en, fixed_data *fixed, int *damage_level, list_link *member_link, const entity_argument_list *attributes);
// What a killed fixed entity lets go of: its tasks hear on the server that their
// objective is gone (when asked), then its task dependent and target children are
// unlinked. 1 on the server, which goes on to make the wreck's effects.
int release_killed_fixed_entity(entity *en, int notify_tasks);
// Steps 2 to 6 of a destroyed structure: alive 0, task notices (server, when asked),
// task dependent and target children unlinked, destruction effects and a crater of
// type 5 on the server, the destroyed shape.
void kill_local_fixed_structure(entity *en, int notify_tasks);
// What one strike of a weapon does to a fixed entity's damage level is the weapons'
// damage model (damage_entity_with_weapon), which the weapon type's master installs:
// the damage done; 0 without a weapon or without the model.
using fixed_weapon_damage_function = int (*)(entity *target, entity *weapon, float damage_factor);
void set_fixed_weapon_damage_function(fixed_weapon_damage_function function);
int damage_fixed_entity_with_weapon(entity *target, entity *weapon, float damage_factor);
// COLLISION: damage, then a kill below 1 (objects, which hold no damage, always die).
int fixed_structure_collision(int message, entity *receiver, entity *sender, entity_argument_reader *args);
// COLLISION with the kill credited to the player whose weapon it was.
int fixed_structure_credited_collision(int message, entity *receiver, entity *sender, entity_argument_reader *args);

// ---- alive-flag runs ----
//
// A block of one type's alive flags in the order of the used chain: runs of {count
// (INT_TYPE_LENGTH, 16 bits), flag (INT_TYPE_ALIVE, 1 bit)}. The first run is opened
// with the flag 1, so a block whose first entity is dead starts with (0, 1); a run
// longer than the count holds is written as runs of 65535 with the same flag. Only the
// opening run may be empty: a later empty run, a first run not opened with flag 1,
// a stream that runs out or flags left over once every entity has one make the block
// damaged.

struct alive_run_writer
{
	int flag;
	int count;
};

void start_alive_runs(alive_run_writer *writer);
void add_alive_run_flag(alive_run_writer *writer, int alive);
void finish_alive_runs(alive_run_writer *writer);

struct alive_run_reader
{
	int flag;
	int count;
	int damaged;
	int refused_before;   // the stream was refused before the block: nothing more to say
};

void start_alive_run_reader(alive_run_reader *reader);
// 1 and the next entity's flag; 0 when the block is damaged.
int read_alive_run_flag(alive_run_reader *reader, int *alive);
// 1 when the block was sound and every flag was used; otherwise reports the block
// (named) as a data error and makes the stream unusable (a stream refused before the
// block keeps the first fault's report).
int finish_alive_run_reader(alive_run_reader *reader, const char *block_name);

// Every entity of the type on the used chain from its head, packed as one block.
void pack_type_alive_states(int type);
// Read back onto the same entities; a dead one runs the extra step (may be none),
// then takes its destroyed shape. 0 when the block was damaged.
using dead_structure_function = void (*)(entity *en);
int unpack_type_alive_states(int type, const char *block_name, dead_structure_function extra_step);
// Read back onto the same entities, each given its flag (alive or not) by the type's own
// step. 0 when the block was damaged.
using alive_state_function = void (*)(entity *en, int alive);
int read_type_alive_states(int type, const char *block_name, alive_state_function apply);
// The same two, for saved games and joins only.
void pack_saved_type_alive_states(int type, int pack_mode);
void unpack_saved_type_alive_states(int type, int pack_mode, const char *block_name, dead_structure_function extra_step);

// A group membership the creation list stored is made for real, behind its pred.
void link_new_fixed_member(entity *en, list_link *member_link);

// A site is drawn unless its group's keysite is out of use or destroyed.
int get_site_keysite_drawable(entity *site);
