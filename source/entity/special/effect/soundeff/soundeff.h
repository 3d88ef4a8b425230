#pragma once
// Sound effects: entities that play one sample, or up to 12 one after another, on behalf
// of a parent (a helicopter's rotor, a weapon's launch, a radio message, the session's
// rain). The entity makes no sound itself: each frame the entity system's sound pass
// hands every sound near the listener to the type's sound hook, which claims, drives and
// releases a channel of the sound layer. The updates only count the timers down.
// Application thread.

#include "engine/maths/maths.h"

struct entity;

enum
{
	MAX_SOUND_EFFECT_SEQUENCE = 12,   // samples played of one sound effect
	SOUND_LOCALITY_ALL = 0,
	SOUND_LOCALITY_INTERIOR = 1,      // heard only from inside the cockpit
	SOUND_LOCALITY_EXTERIOR = 2,      // heard only from outside
};

// 1 for the sub types that are sound effects.
int get_sound_effect_sub_type(int sub_type);

// Index -1 takes the first free record. Position null: the parent's position, else the
// middle of the map. Radio messages are heard only on their side, by the range from the
// player's gunship; a personal message only on the player's gunship.
entity *create_local_sound_effect(int index, int sub_type, entity *parent, int sound_locality, const vec3d *position, float amplification,
	int valid, int looping, int sample_count, const int *samples);
// The form game code calls: made here and sent to the other machines.
entity *create_client_server_sound_effect(int sub_type, entity *parent, int sound_locality, const vec3d *position, float amplification,
	int valid, int looping, int sample_count, const int *samples);
// The count goes into the 4-bit sequence count; the lifetime becomes the samples' length
// (0 for a looping sound).
void set_sound_effect_sample_list(entity *sound_effect, int sample_count, const int *samples);
// A radio message fades in steps with the range from the player's gunship.
float get_radio_message_amplification(float amplification, const vec3d *position);

// ---- the sound effects of a parent, by sub type ----
void pause_local_entity_sound_type(entity *en, int sub_type, float fade_time);
void pause_client_server_entity_sound_type(entity *en, int sub_type, float fade_time);
void resume_local_entity_sound_type(entity *en, int sub_type);
// How many matched.
int resume_client_server_entity_sound_type(entity *en, int sub_type);
void kill_local_entity_sound_type(entity *en, int sub_type);
void kill_client_server_entity_sound_type(entity *en, int sub_type);
void destroy_local_entity_sound_effects(entity *en);
void destroy_client_server_entity_sound_effects(entity *en);
// The valid bit of the first matching sound, 0 without one.
int get_local_entity_sound_type_valid(entity *en, int sub_type);

// ---- where a sound is in its samples ----
// Seconds into the first sample: from its channel while it plays, else from its lifetime.
float get_sound_effect_play_position(entity *sound_effect);
float get_sound_effect_first_sample_duration(entity *sound_effect);
// The sound goes on from seconds into its first sample.
void set_sound_effect_play_position(entity *sound_effect, float seconds);
// Every channel the entity owns is freed.
void release_entity_sound_channel(entity *en);

// ---- packing ----
// The compact record of a local-effect sound, packed by its owner: its index (join
// transfers only), sub type, valid bit and first sample. The unpack queues the sound
// for creation under the owner once the session is read.
void pack_local_effect_sound(entity *sound_effect, int pack_mode);
void unpack_local_effect_sound(entity *owner, int pack_mode);

// ---- the listener ----
// Where the sound pass hears from: its position and its right (x) axis set the pan. Set
// by the view before each sound pass; the middle of the map facing north until then.
void set_sound_effect_listener(const viewpoint *listener);
const viewpoint *get_sound_effect_listener(void);

// The hook the sound pass runs for each sound near the listener (distance: the cheap
// range of its parent, 0 for the session's sounds).
void update_local_sound_effect(entity *sound_effect, const vec3d *listener, float distance);

// The type's functions and message responses, and what received messages ask of it.
void install_sound_effect_comms_functions(void);
void overload_sound_effect_functions(void);
void overload_sound_effect_message_responses(void);
