#pragma once
// The whole world as one bit-packed stream (en_pack.h): saved games, the world sent to a
// joining client, the session description sent to a browsing one.
//
// The stream, in order:
//   1. the sector sides block           7. the forces block
//   2. the pylon alive states           8. the keysites block
//   3. the segment states               9. the structure alive states: city buildings,
//   4. every entity on the used chain      scenic objects, sites, updatable sites
//      from its head, each its type's  10. the anti-aircraft alive states
//      own block, which begins with    11. the helicopter block
//      its entity type (6 bits)
//   5. entity type 0: the end of the entities
//   6. the session block
// The blocks carry no entity indices: every machine makes those entities itself, in the
// same order, from the map's and the campaign's files. The stream has no version or
// length of its own; the file or packet that carries it has them.
//
// Unpacking runs on a world that holds only its local-only entities. Links may name
// entities made later in the stream, so they are stored as read and queued; once every
// entity exists the queues make the lists consistent, landing locks are taken again
// from the routes, and smoke lists and sound effects are attached. A stream that runs
// out, holds a value no packer of ours writes, names a record that is never made or
// links entities in a way no list can be is refused as a whole: the caller must empty
// the world again.
//
// Application thread only.

struct entity;

// The bulk blocks, each packed and unpacked by the module of its types. A block
// without functions carries nothing.
enum session_blocks
{
	SESSION_BLOCK_SECTOR_SIDES,
	SESSION_BLOCK_PYLONS,
	SESSION_BLOCK_SEGMENTS,
	SESSION_BLOCK_SESSION,
	SESSION_BLOCK_FORCES,
	SESSION_BLOCK_KEYSITES,
	SESSION_BLOCK_CITY_BUILDINGS,
	SESSION_BLOCK_SCENIC_OBJECTS,
	SESSION_BLOCK_SITES,
	SESSION_BLOCK_UPDATABLE_SITES,
	SESSION_BLOCK_ANTI_AIRCRAFT,
	SESSION_BLOCK_HELICOPTERS,
	NUM_SESSION_BLOCKS
};

extern const char *session_block_names[NUM_SESSION_BLOCKS + 1];

using pack_session_block_function = void (*)(int pack_mode);
using unpack_session_block_function = void (*)(int pack_mode);

// Stored by the types' masters; every fill of the function tables clears them first.
void set_session_block_functions(int block, pack_session_block_function pack, unpack_session_block_function unpack);
void reset_session_block_functions(void);

// What an unpack asks of modules above the entity system; each may be left null.
struct session_unpack_functions
{
	// the front end's "unpacking" progress text
	void (*show_unpacking_progress)(void);
	// creates the meta smoke lists at the entity's sub-objects of the type, at the indices
	int (*create_sub_object_meta_smoke_lists)(entity *en, int meta_smoke_list_type, int sub_object_type, const int *indices);
	void (*set_entity_smoke_list_generator_state)(entity *en, int smoke_list_type, float state);
	// a looping sound effect of one sample on the parent, at the index
	void (*create_local_sound_effect)(int index, int sub_type, entity *parent, int value, int sample_index);
	void (*recompute_force_strengths)(void);
	void (*clear_received_message)(void);
	// a joined session's population and keysite routes, read again from the campaign's files
	void (*reload_campaign_population_and_routes)(void);
};

extern session_unpack_functions session_unpack_game;

// Packs the world. size: in, the buffer's bytes; out, the bytes used. 1 when the buffer
// was too small (the stream is cut and must not be used), else 0. Entities of local-only
// groups are taken off their lists while the stream is made and put back afterwards.
int pack_session(unsigned char *buffer, int *size, int pack_mode);

// Rebuilds the world from a stream of the same pack mode: 0 when it was whole and sound,
// 1 when it was refused.
int unpack_session(const unsigned char *data, int size, int pack_mode);

// For the types' unpack functions: work that waits until every entity exists.
void queue_list_link_fix_up(entity *member, int list_type);
void queue_list_root_fix_up(entity *owner, int list_type);
void queue_meta_smoke_list_attachment(entity *en, int meta_smoke_list_type, int sub_object_type, const int *indices, int count);
void queue_local_sound_effect(entity *parent, int index, int sub_type, int value, int sample_index);
