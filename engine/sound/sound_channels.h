#pragma once
// Sound channels and sample slots: every sound that plays gets a channel, a duplicate
// of its sample slot's buffer with its own rate, volume, pan and position.

#include "engine/sound/sound_buffers.h"

enum
{
	MAX_SOUND_CHANNELS = 256,
	MAX_SOUND_CHANNEL_SEQUENCE = 12,
	NUM_SOUND_VOLUME_LEVELS = 256,
};

struct sound_sample_slot
{
	sound_buffer *buffer;
	int size;
	int locked;
	int rate;
	void *lock_pointer;
};

struct sound_channel_entry
{
	int sample_index;   // the sample slot
	int rate;           // 0: the sample's own rate
};

struct sound_channel
{
	sound_buffer *buffer;
	int sample_count;
	int current_entry;
	sound_channel_entry entries[MAX_SOUND_CHANNEL_SEQUENCE];
	int rate;
	int volume;   // index into sound_volume_table
	int pan;
	int stopped;
	int playing;
	int in_use;
	int loop;
	void *owner;
	int paused;   // 1 when pausing all sound stopped it
};

extern sound_channel sound_channels[MAX_SOUND_CHANNELS];
extern int sound_volume_table[NUM_SOUND_VOLUME_LEVELS];

int initialise_sound_channels(void);
int get_sound_enabled(void);

sound_channel *create_sound_channel(int sample_index, int pan, int rate, int volume, int loop, void *owner);
sound_channel *create_sound_channel_sequence(int count, sound_channel_entry *entries, int pan, int volume, void *owner);
void destroy_sound_channel(sound_channel *channel);
void destroy_all_sound_channels(void);

sound_channel *get_first_sound_channel(void);
sound_channel *get_next_sound_channel(sound_channel *channel);

int is_sound_channel_playing(sound_channel *channel);
void play_sound_channel(sound_channel *channel, int position);
void play_sound_channel_from_entry(sound_channel *channel, int entry, int position);
void stop_sound_channel(sound_channel *channel);
void restart_sound_channel(sound_channel *channel);
void rewind_sound_channel(sound_channel *channel);

void set_sound_channel_pan(sound_channel *channel, int pan);
int get_sound_channel_pan(sound_channel *channel);
void set_sound_channel_volume(sound_channel *channel, int volume);
int get_sound_channel_volume(sound_channel *channel);
void set_sound_channel_owner(sound_channel *channel, void *owner);
void *get_sound_channel_owner(sound_channel *channel);

float get_sound_channel_duration(sound_channel *channel);

void update_sound_channels(void);
void pause_all_sound_channels(void);
void resume_all_sound_channels(void);
int get_sound_paused(void);

// Sample slots, indexed by sample index.
void allocate_sound_samples(int count);
void free_sound_samples(void);
int get_number_of_sound_samples(void);
sound_sample_slot *get_sound_sample_slot(int sample_index);
void create_sound_sample(int sample_index, int sample_type, int rate, int size);
void *lock_sound_sample(int sample_index);
void unlock_sound_sample(int sample_index);
