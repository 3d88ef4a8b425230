// Sound channels, the volume table and the sample slots.

#include "engine/sound/sound_channels.h"

#include <cmath>
#include <new>
#include <vector>

#include "engine/system/fatal.h"

// Plays sounds through a fixed pool of channels, each with its own duplicate of a sample slot's
// buffer. Slots are allocated, created and filled through lock and unlock; a channel is then
// created from a slot index, played, and destroyed by its user. A channel may also hold a sequence
// of samples, and update_sound_channels has to be called repeatedly to move it from one to the
// next. The flags in_use, playing, stopped and paused carry the state between calls, while
// all_sound_paused holds every channel at once. Nothing can be claimed until
// initialise_sound_channels has succeeded.
sound_channel sound_channels[MAX_SOUND_CHANNELS];
int sound_volume_table[NUM_SOUND_VOLUME_LEVELS];

namespace {

// Set by initialise_sound_channels; while it is 0 no channel can be claimed, so creation returns
// null.
int sound_enabled = 0;
int all_sound_paused = 0;
// Owns the slots' buffers. Allocating or freeing the samples invalidates pointers that
// get_sound_sample_slot gave out before.
std::vector<sound_sample_slot> sound_sample_slots;

// Makes the scale logarithmic: each halving of the level takes about 1000 off the mixer volume.
void build_sound_volume_table(void)
{
	// Level 0 is set apart because the formula would divide by zero.
	sound_volume_table[0] = PLATFORM_AUDIO_SILENT_VOLUME;
	for (int i = 1; i < NUM_SOUND_VOLUME_LEVELS; i++)
	{
		// Level 255 gives log2(1) = 0, full volume. Level 128 gives log2(1.992) = 0.994, stored as
		// -994 after the cast drops the fraction, and level 64 gives -1994. Results below the
		// mixer's silent volume are raised to it.
		double value = -1000.0 * std::log2(255.0 / i);
		if (value < (double)PLATFORM_AUDIO_SILENT_VOLUME)
			value = (double)PLATFORM_AUDIO_SILENT_VOLUME;
		if (value > 0.0)
			value = 0.0;
		sound_volume_table[i] = (int)value;
	}
}

// Clamps the level to the table: -5 reads entry 0 and 300 reads entry 255.
int get_volume_table_entry(int volume)
{
	if (volume < 0)
		volume = 0;
	if (volume >= NUM_SOUND_VOLUME_LEVELS)
		volume = NUM_SOUND_VOLUME_LEVELS - 1;
	return sound_volume_table[volume];
}

sound_buffer *get_sample_buffer(int sample_index)
{
	sound_sample_slot *slot = get_sound_sample_slot(sample_index);
	return slot ? slot->buffer : nullptr;
}

// Takes the first free channel, or returns null when sound is off or all 256 are in use.
sound_channel *claim_sound_channel(void)
{
	if (!sound_enabled)
		return nullptr;
	for (sound_channel &channel : sound_channels)
	{
		if (!channel.in_use)
		{
			// Wipes everything the last user left, the buffer pointer included. A free channel
			// must therefore hold no buffer, or it would be lost here; destroy_sound_channel and
			// the failed creations see to that.
			channel = {};
			channel.in_use = 1;
			return &channel;
		}
	}
	return nullptr;
}

// Needed after every change of buffer and before play, as rate, volume and pan belong to the
// buffer while the channel only remembers them.
void apply_channel_settings(sound_channel *channel, int position)
{
	set_sound_buffer_frequency(channel->buffer, channel->rate);
	set_sound_buffer_volume(channel->buffer, get_volume_table_entry(channel->volume));
	set_sound_buffer_pan(channel->buffer, channel->pan);
	set_sound_buffer_position(channel->buffer, position);
}

// Puts the entry's sample into the channel; false when its buffer cannot be made.
bool load_channel_entry(sound_channel *channel, int entry)
{
	channel->current_entry = entry;
	// The old duplicate goes before the pointer is overwritten. If the new one cannot be made the
	// channel is left with a null buffer, and the caller must not play it.
	release_sound_buffer(channel->buffer);
	channel->rate = channel->entries[entry].rate;
	channel->buffer = duplicate_sound_buffer(get_sample_buffer(channel->entries[entry].sample_index));
	return channel->buffer != nullptr;
}

bool buffer_playing(sound_channel *channel)
{
	return channel->buffer && get_sound_buffer_status(channel->buffer) == SOUND_BUFFER_STATUS_PLAYING;
}

// A sequence between two entries still plays: the update starts the next one.
bool sequence_continues(sound_channel *channel)
{
	// With 3 samples this holds on entries 0 and 1 but not on 2; with a single sample it never
	// holds.
	return channel->playing && !channel->stopped && channel->current_entry + 1 < channel->sample_count;
}

}  // namespace

// Can be called again: buffers still held by channels are released before the flags are cleared.
// If the sound system does not open, the channels stay as they are and sound is marked off.
int initialise_sound_channels(void)
{
	if (!initialise_sound_system())
	{
		sound_enabled = 0;
		return 0;
	}
	all_sound_paused = 0;
	sound_enabled = 1;
	for (sound_channel &channel : sound_channels)
	{
		release_sound_buffer(channel.buffer);
		channel.buffer = nullptr;
		channel.stopped = 0;
		channel.playing = 0;
		channel.in_use = 0;
		channel.paused = 0;
	}
	build_sound_volume_table();
	return 1;
}

int get_sound_enabled(void)
{
	return sound_enabled;
}

// Sets up a channel without starting it; play_sound_channel does that. Returns null when no
// channel is free or the buffer cannot be duplicated.
sound_channel *create_sound_channel(int sample_index, int pan, int rate, int volume, int loop, void *owner)
{
	sound_channel *channel = claim_sound_channel();
	if (!channel)
		return nullptr;
	sound_sample_slot *slot = get_sound_sample_slot(sample_index);
	channel->sample_count = 1;
	channel->current_entry = 0;
	// The entry keeps the rate as asked, 0 included, while the line below resolves 0 to the slot's
	// own rate for playing.
	channel->entries[0] = {sample_index, rate};
	channel->rate = rate != 0 ? rate : slot ? slot->rate : 0;
	channel->volume = volume;
	channel->pan = pan;
	channel->loop = loop;
	channel->owner = owner;
	channel->buffer = duplicate_sound_buffer(slot ? slot->buffer : nullptr);
	if (!channel->buffer)
	{
		// Gives the claimed channel back, its buffer being null already.
		channel->in_use = 0;
		return nullptr;
	}
	return channel;
}

// Plays 1 to 12 samples one after another on a single channel, never looped. Only the first
// sample's buffer is made here; later ones are loaded when their turn comes.
sound_channel *create_sound_channel_sequence(int count, sound_channel_entry *entries, int pan, int volume, void *owner)
{
	// Checked before claiming, so a refused call takes no channel.
	if (count < 1 || count > MAX_SOUND_CHANNEL_SEQUENCE || !entries)
		return nullptr;
	sound_channel *channel = claim_sound_channel();
	if (!channel)
		return nullptr;
	channel->sample_count = count;
	channel->current_entry = 0;
	for (int i = 0; i < count; i++)
	{
		channel->entries[i] = entries[i];
		if (entries[i].rate == 0)
		{
			sound_sample_slot *slot = get_sound_sample_slot(entries[i].sample_index);
			entries[i].rate = slot ? slot->rate : 0;
		}
	}
	channel->loop = 0;
	channel->rate = entries[0].rate;
	channel->volume = volume;
	channel->pan = pan;
	channel->owner = owner;
	channel->buffer = duplicate_sound_buffer(get_sample_buffer(entries[0].sample_index));
	if (!channel->buffer)
	{
		channel->in_use = 0;
		return nullptr;
	}
	return channel;
}

// Accepts null. The owner is only a pointer the channel carries and is not freed.
void destroy_sound_channel(sound_channel *channel)
{
	if (!channel)
		return;
	release_sound_buffer(channel->buffer);
	channel->buffer = nullptr;
	channel->in_use = 0;
	channel->playing = 0;
	channel->paused = 0;
}

void destroy_all_sound_channels(void)
{
	for (sound_channel &channel : sound_channels)
		if (channel.in_use)
			destroy_sound_channel(&channel);
}

sound_channel *get_first_sound_channel(void)
{
	for (sound_channel &channel : sound_channels)
		if (channel.in_use)
			return &channel;
	return nullptr;
}

// The pointer must lie in sound_channels, as its index comes from subtraction. Only the address is
// used, so a loop may destroy a channel and still step on from it.
sound_channel *get_next_sound_channel(sound_channel *channel)
{
	if (!channel)
		return nullptr;
	for (int i = (int)(channel - sound_channels) + 1; i < MAX_SOUND_CHANNELS; i++)
		if (sound_channels[i].in_use)
			return &sound_channels[i];
	return nullptr;
}

// Also refreshes the playing flag from the buffer's real state, so asking can change the channel.
// In the gap between two samples of a sequence the buffer has stopped, yet the answer is still 1.
int is_sound_channel_playing(sound_channel *channel)
{
	if (!channel->buffer)
	{
		channel->playing = 0;
		return 0;
	}
	// while everything is paused the buffers are stopped, not the sounds
	if (all_sound_paused)
		return channel->playing;
	channel->playing = buffer_playing(channel) || sequence_continues(channel) ? 1 : 0;
	return channel->playing;
}

// Does nothing on a channel already marked playing, so position has no effect then. All settings
// go to the buffer before it starts.
void play_sound_channel(sound_channel *channel, int position)
{
	if (channel->playing)
		return;
	channel->playing = 1;
	channel->stopped = 0;
	apply_channel_settings(channel, position);
	play_sound_buffer(channel->buffer, channel->loop);
}

// Starts a sequence part way: entry 2 of 4 plays entries 2 and 3. Entry 0 takes the ordinary path
// without reloading a buffer, and an entry outside the sequence is ignored.
void play_sound_channel_from_entry(sound_channel *channel, int entry, int position)
{
	if (channel->playing)
		return;
	if (entry == 0)
	{
		play_sound_channel(channel, position);
		return;
	}
	if (entry < 0 || entry >= channel->sample_count)
		return;
	if (!load_channel_entry(channel, entry))
		return;
	// playing like a sequence started from its first entry, so that it goes on to the next
	channel->playing = 1;
	channel->stopped = 0;
	apply_channel_settings(channel, position);
	play_sound_buffer(channel->buffer, 0);
}

// Leaves the channel claimed, with its buffer kept for restart_sound_channel.
void stop_sound_channel(sound_channel *channel)
{
	if (channel->stopped)
		return;
	channel->stopped = 1;
	// Keeps resume_all_sound_channels from starting a sound that was stopped during the pause. Its
	// buffer is already silent then, so only the flags change.
	channel->paused = 0;
	if (!all_sound_paused)
		stop_sound_buffer(channel->buffer);
}

// Undoes stop_sound_channel and nothing else: without an earlier stop it returns at once. The
// position is not set here.
void restart_sound_channel(sound_channel *channel)
{
	if (!channel->stopped)
		return;
	channel->stopped = 0;
	if (all_sound_paused)
		channel->paused = 1;   // the resume starts it
	else
		play_sound_buffer(channel->buffer, channel->loop);
}

// A sequence is left alone, as its buffer holds only the current sample and not the start of the
// whole.
void rewind_sound_channel(sound_channel *channel)
{
	if (channel->sample_count == 1)
		set_sound_buffer_position(channel->buffer, 0);
}

void set_sound_channel_pan(sound_channel *channel, int pan)
{
	channel->pan = pan;
	set_sound_buffer_pan(channel->buffer, pan);
}

int get_sound_channel_pan(sound_channel *channel)
{
	return channel->pan;
}

// Stores the level unclamped, so after setting 300 the getter returns 300 while the buffer plays
// at the level of 255.
void set_sound_channel_volume(sound_channel *channel, int volume)
{
	channel->volume = volume;
	set_sound_buffer_volume(channel->buffer, get_volume_table_entry(volume));
}

int get_sound_channel_volume(sound_channel *channel)
{
	return channel->volume;
}

void set_sound_channel_owner(sound_channel *channel, void *owner)
{
	channel->owner = owner;
}

void *get_sound_channel_owner(sound_channel *channel)
{
	return channel->owner;
}

// Adds up size divided by rate over all entries: size 22050 at rate 11025 adds 2.0. A looped
// channel has no end and gives 0. Entries without a slot or a positive rate add nothing.
float get_sound_channel_duration(sound_channel *channel)
{
	if (channel->loop)
		return 0.0f;
	float duration = 0.0f;
	for (int i = 0; i < channel->sample_count; i++)
	{
		sound_sample_slot *slot = get_sound_sample_slot(channel->entries[i].sample_index);
		if (!slot)
			continue;
		// rate 0 asks for the sample's own rate
		int rate = channel->entries[i].rate != 0 ? channel->entries[i].rate : slot->rate;
		if (rate > 0)
			duration += (float)slot->size / (float)rate;
	}
	return duration;
}

// Notices sounds that have ended and starts the next sample of each sequence, so a sequence
// advances no sooner than the next call.
void update_sound_channels(void)
{
	// paused buffers have not ended: nothing to advance
	if (!sound_enabled || all_sound_paused)
		return;
	for (sound_channel &channel : sound_channels)
	{
		if (!channel.in_use || !channel.playing)
			continue;
		if (channel.sample_count == 1)
		{
			if (get_sound_buffer_status(channel.buffer) == SOUND_BUFFER_STATUS_STOPPED)
				channel.playing = 0;
			continue;
		}
		// a sequence its owner stopped stays on its entry
		if (channel.stopped || buffer_playing(&channel))
			continue;
		if (channel.current_entry + 1 >= channel.sample_count)
		{
			channel.playing = 0;
			continue;
		}
		// Loading replaces the buffer, so the settings are applied again before it plays from
		// position 0. If the load fails, the sequence ends here.
		if (!load_channel_entry(&channel, channel.current_entry + 1))
		{
			channel.playing = 0;
			continue;
		}
		apply_channel_settings(&channel, 0);
		play_sound_buffer(channel.buffer, 0);
	}
}

// Marks just the channels whose buffers were running, so that the resume can tell them from ended
// ones. A sequence caught between two samples is not marked; it stays playing, and the first
// update after the resume moves it on.
void pause_all_sound_channels(void)
{
	if (!sound_enabled || all_sound_paused)
		return;
	for (sound_channel &channel : sound_channels)
	{
		if (channel.in_use && !channel.stopped && buffer_playing(&channel))
		{
			stop_sound_buffer(channel.buffer);
			channel.paused = 1;
		}
	}
	all_sound_paused = 1;
}

void resume_all_sound_channels(void)
{
	if (!all_sound_paused)
		return;
	// only what the pause stopped: a sound that had ended does not start again
	for (sound_channel &channel : sound_channels)
	{
		if (channel.in_use && !channel.stopped && channel.paused)
			play_sound_buffer(channel.buffer, channel.loop);
		// Cleared on every channel, so that no mark is left for a later resume.
		channel.paused = 0;
	}
	all_sound_paused = 0;
}

int get_sound_paused(void)
{
	return all_sound_paused;
}

// Replaces the whole set: the old slots are released first, and the new ones start zeroed with no
// buffer. A negative count gives an empty set.
void allocate_sound_samples(int count)
{
	free_sound_samples();
	if (count < 0)
		count = 0;
	try
	{
		sound_sample_slots.assign((std::size_t)count, sound_sample_slot{});
	}
	catch (const std::bad_alloc &)
	{
		report_fatal_error("Unable to allocate enough memory for sound samples");
	}
}

void free_sound_samples(void)
{
	// The slots hold raw pointers that the vector would not release, so the buffers must go before
	// clear().
	for (sound_sample_slot &slot : sound_sample_slots)
		release_sound_buffer(slot.buffer);
	sound_sample_slots.clear();
	sound_sample_slots.shrink_to_fit();
}

int get_number_of_sound_samples(void)
{
	return (int)sound_sample_slots.size();
}

// Returns null for an index out of range, also when no samples are allocated.
sound_sample_slot *get_sound_sample_slot(int sample_index)
{
	if (sample_index < 0 || sample_index >= (int)sound_sample_slots.size())
		return nullptr;
	return &sound_sample_slots[(std::size_t)sample_index];
}

// Gives the slot a new buffer, releasing the one it had. The sample data comes afterwards, through
// lock_sound_sample and unlock_sound_sample. An index outside the slots is a fatal error, unlike
// in the other slot functions.
void create_sound_sample(int sample_index, int sample_type, int rate, int size)
{
	sound_sample_slot *slot = get_sound_sample_slot(sample_index);
	if (!slot)
		report_fatal_error("Invalid sound sample index %d", sample_index);
	release_sound_buffer(slot->buffer);
	slot->buffer = create_sound_buffer(sample_type, rate, size);
	// Recorded even when no buffer could be made, so the slot still knows its size and rate with
	// sound off.
	slot->size = size;
	slot->rate = rate;
	slot->locked = 0;
	slot->lock_pointer = nullptr;
}

// Opens the whole buffer for writing. One lock at a time: a second call before the unlock returns
// null, as does a slot without a buffer.
void *lock_sound_sample(int sample_index)
{
	sound_sample_slot *slot = get_sound_sample_slot(sample_index);
	if (!slot || !slot->buffer || slot->locked)
		return nullptr;
	slot->lock_pointer = lock_sound_buffer(slot->buffer, 0, slot->size);
	if (!slot->lock_pointer)
		return nullptr;
	slot->locked = 1;
	return slot->lock_pointer;
}

// Hands back the pointer kept from the lock, so the caller needs only the index. Without a lock
// held it does nothing.
void unlock_sound_sample(int sample_index)
{
	sound_sample_slot *slot = get_sound_sample_slot(sample_index);
	if (!slot || !slot->locked)
		return;
	unlock_sound_buffer(slot->buffer, slot->lock_pointer, slot->size);
	slot->locked = 0;
	slot->lock_pointer = nullptr;
}
