// Sound channels: sequences, the volume table, pause and resume, the per-frame update,
// and the channel faults (stopped status, own-rate duration, sequence length).

#include <gtest/gtest.h>

#include <cstring>

#include "engine/sound/sound_channels.h"
#include "tests/sound/sound_test_helpers.h"
#include "tests/support/test_support.h"

namespace {

// Channels on the mixer alone, with sample slots to play.
struct channels_fixture : ::testing::Test
{
	// The switch to the mixer alone has to come before the start, or the start would open a
	// device.
	void SetUp() override
	{
		platform_set_audio_without_device(true);
		ASSERT_EQ(initialise_sound_channels(), 1);
		allocate_sound_samples(16);
	}
	// Runs even when SetUp or the test failed, so it must cope with any state. Channels go before
	// the samples they play, and the samples before the system. The device switch is global to the
	// process and is cleared last, so that other tests can open a device.
	void TearDown() override
	{
		// Lifts a pause left behind by a test that ended early.
		if (get_sound_paused())
			resume_all_sound_channels();
		destroy_all_sound_channels();
		free_sound_samples();
		deinitialise_sound_system();
		platform_set_audio_without_device(false);
	}
	// An 8-bit mono sample of constant value in the slot.
	void make_sample(int index, int rate, int frames, int value)
	{
		// The last argument is a size in bytes, which equals the frame count because an 8-bit mono
		// frame is one byte.
		create_sound_sample(index, SOUND_SAMPLE_TYPE_8BIT_MONO, rate, frames);
		std::uint8_t *p = static_cast<std::uint8_t *>(lock_sound_sample(index));
		// A failed assert leaves only this helper, not the calling test, which then goes on with a
		// sample that was not filled.
		ASSERT_NE(p, nullptr);
		std::memset(p, value, (std::size_t)frames);
		unlock_sound_sample(index);
	}
};

TEST(SoundVolumeTable, RunsFromSilentToFull)
{
	// This test does not use the fixture, so it switches the device off and cleans up by itself.
	platform_set_audio_without_device(true);
	ASSERT_EQ(initialise_sound_channels(), 1);
	// Each halving of the index costs 10 dB: the entries follow 1000 * log2(index / 255), cut
	// toward zero. For 128 that is -994.4, stored as -994; for 254 it is -5.7, stored as -5. Index
	// 0 has no logarithm and takes the silent -10000.
	const int table[][2] = {{0, -10000}, {1, -7994}, {2, -6994}, {64, -1994}, {128, -994}, {254, -5}, {255, 0}};
	for (const auto &row : table)
		EXPECT_EQ(sound_volume_table[row[0]], row[1]) << row[0];
	deinitialise_sound_system();
	platform_set_audio_without_device(false);
}

TEST_F(channels_fixture, ChannelPlaysItsSampleAtTheTableVolume)
{
	make_sample(1, 44100, 100, 0xc0);
	struct volume_case { int index; int level; };
	// 128 is -9.94 dB
	const volume_case cases[] = {{255, 16384}, {128, 5216}, {0, 0}};
	for (const volume_case &c : cases)
	{
		sound_channel *channel = create_sound_channel(1, 0, 0, c.index, 0, nullptr);
		ASSERT_NE(channel, nullptr);
		// The channel was created with rate 0, which stands for the sample's own rate and is
		// resolved in the channel's rate field.
		EXPECT_EQ(channel->rate, 44100);
		play_sound_channel(channel, 0);
		EXPECT_NEAR(mix_frames(1)[0], c.level, 1) << c.index;
		destroy_sound_channel(channel);
	}
	// changing the volume of a playing channel reaches the mix
	sound_channel *channel = create_sound_channel(1, 0, 0, 255, 1, nullptr);
	play_sound_channel(channel, 0);
	set_sound_channel_volume(channel, 0);
	EXPECT_EQ(get_sound_channel_volume(channel), 0);
	EXPECT_EQ(mix_frames(1)[0], 0);
	// Set while the volume is 0. The volume change that follows must leave the pan alone, so the
	// left side stays silent and the right returns to 16384.
	set_sound_channel_pan(channel, 10000);
	set_sound_channel_volume(channel, 255);
	std::vector<std::int16_t> mix = mix_frames(1);
	EXPECT_EQ(mix[0], 0);
	EXPECT_EQ(mix[1], 16384);
}

TEST_F(channels_fixture, StoppedChannelIsNotPlaying)
{
	make_sample(1, 44100, 100, 0xc0);
	sound_channel *channel = create_sound_channel(1, 0, 0, 255, 0, nullptr);
	EXPECT_EQ(is_sound_channel_playing(channel), 0);
	play_sound_channel(channel, 0);
	EXPECT_EQ(is_sound_channel_playing(channel), 1);
	stop_sound_channel(channel);
	EXPECT_EQ(is_sound_channel_playing(channel), 0);
	restart_sound_channel(channel);
	EXPECT_EQ(is_sound_channel_playing(channel), 1);
	// The sample has 100 frames, so it runs out inside this mix. The status must then report the
	// end without a call to the per-frame update.
	mix_frames(200);   // plays to its end
	EXPECT_EQ(is_sound_channel_playing(channel), 0);
}

TEST_F(channels_fixture, PlayingAChannelThatPlaysChangesNothing)
{
	make_sample(1, 44100, 100, 0xc0);
	sound_channel *channel = create_sound_channel(1, 0, 0, 255, 0, nullptr);
	play_sound_channel(channel, 0);
	mix_frames(40);
	play_sound_channel(channel, 0);
	// At one byte per frame the position is still 40, so the second play did not rewind and 60
	// frames remain.
	EXPECT_EQ(get_sound_buffer_position(channel->buffer), 40);
	EXPECT_EQ(count_sounding_frames(mix_frames(100)), 60);
}

TEST_F(channels_fixture, RewindTakesASingleSampleBackToTheStart)
{
	make_sample(1, 44100, 100, 0xc0);
	sound_channel *channel = create_sound_channel(1, 0, 0, 255, 0, nullptr);
	play_sound_channel(channel, 0);
	mix_frames(70);
	rewind_sound_channel(channel);
	// The channel goes on playing after the rewind, now from frame 0. Without the rewind only 30
	// frames would be left.
	EXPECT_EQ(count_sounding_frames(mix_frames(200)), 100);
}

TEST_F(channels_fixture, SequencePlaysItsEntriesBackToBackThenStops)
{
	make_sample(1, 44100, 100, 0x90);
	make_sample(2, 22050, 50, 0xa0);
	make_sample(3, 44100, 100, 0xb0);
	// Each entry is a sample index and a rate. The third one overrides its sample's 44100 Hz with
	// 22050, which doubles its length.
	sound_channel_entry entries[] = {{1, 0}, {2, 0}, {3, 22050}};
	sound_channel *channel = create_sound_channel_sequence(3, entries, 0, 255, nullptr);
	ASSERT_NE(channel, nullptr);
	// rate 0 stays 0 in the channel and becomes the sample's rate in the caller's list
	EXPECT_EQ(channel->entries[1].rate, 0);
	EXPECT_EQ(entries[1].rate, 22050);
	// The channel's rate is that of its first entry, resolved from 0 to the rate of sample 1.
	EXPECT_EQ(channel->rate, 44100);

	play_sound_channel(channel, 0);
	// the game's frame: mix a little, then the per-frame update
	std::vector<int> levels;
	int frames = 0;
	// The pass limit keeps a channel that never ends from hanging the test. The 400 sounding
	// frames need about 40 passes of ten.
	for (int pass = 0; pass < 200 && is_sound_channel_playing(channel); pass++)
	{
		std::vector<std::int16_t> mix = mix_frames(10);
		for (std::size_t i = 0; i < mix.size(); i += 2)
		{
			if (mix[i] != 0)
				frames++;
			// Records a level only when it differs from the last one, so each entry leaves one
			// value and the list shows the order they played in. Silent frames are left out.
			if (mix[i] != 0 && (levels.empty() || levels.back() != mix[i]))
				levels.push_back(mix[i]);
		}
		// A sequence moves on to its next entry here and not in the mixer, so without this call
		// only the first entry would be heard.
		update_sound_channels();
	}
	EXPECT_EQ(is_sound_channel_playing(channel), 0);
	EXPECT_EQ(channel->playing, 0);
	ASSERT_EQ(levels.size(), 3u);
	// The samples are 0x10, 0x20 and 0x30 above the 0x80 centre, and an 8-bit step is 256 in the
	// mix.
	EXPECT_EQ(levels[0], 0x10 * 256);
	EXPECT_EQ(levels[1], 0x20 * 256);
	EXPECT_EQ(levels[2], 0x30 * 256);
	// 100 frames, 50 frames at half rate, 100 frames at half rate
	EXPECT_EQ(frames, 100 + 100 + 200);
	// A finished sequence stays on its last entry and does not go back to 0.
	EXPECT_EQ(channel->current_entry, 2);
}

TEST_F(channels_fixture, SequenceFromALaterEntryAndStoppedByItsOwner)
{
	make_sample(1, 44100, 100, 0x90);
	make_sample(2, 44100, 100, 0xa0);
	sound_channel_entry entries[] = {{1, 0}, {2, 0}};
	sound_channel *channel = create_sound_channel_sequence(2, entries, 0, 255, nullptr);
	// Entries count from 0, so this starts with sample 2 and skips the first.
	play_sound_channel_from_entry(channel, 1, 0);
	EXPECT_EQ(channel->current_entry, 1);
	EXPECT_EQ(mix_frames(1)[0], 0x20 * 256);
	EXPECT_EQ(is_sound_channel_playing(channel), 1);
	destroy_sound_channel(channel);

	// stopped in its first entry: the update does not move it on
	channel = create_sound_channel_sequence(2, entries, 0, 255, nullptr);
	play_sound_channel(channel, 0);
	mix_frames(10);
	// A stop by the owner must not be taken for the natural end of an entry, or the update would
	// start the second one.
	stop_sound_channel(channel);
	for (int i = 0; i < 5; i++)
	{
		update_sound_channels();
		EXPECT_EQ(count_sounding_frames(mix_frames(50)), 0);
	}
	EXPECT_EQ(channel->current_entry, 0);
}

TEST_F(channels_fixture, SequenceOfMoreThanTwelveIsRefused)
{
	make_sample(1, 44100, 10, 0x90);
	sound_channel_entry entries[13];
	for (sound_channel_entry &e : entries)
		e = {1, 0};
	// Too long a list is refused as a whole, not cut to twelve, and an empty one is refused too.
	EXPECT_EQ(create_sound_channel_sequence(13, entries, 0, 255, nullptr), nullptr);
	EXPECT_EQ(create_sound_channel_sequence(0, entries, 0, 255, nullptr), nullptr);
	// The refused calls must not leave a claimed channel in the table.
	EXPECT_EQ(get_first_sound_channel(), nullptr);
	sound_channel *channel = create_sound_channel_sequence(12, entries, 0, 255, nullptr);
	ASSERT_NE(channel, nullptr);
	EXPECT_EQ(channel->sample_count, 12);
}

TEST_F(channels_fixture, DurationAddsTheEntriesAtTheirRates)
{
	make_sample(1, 22050, 22050, 0x90);   // one second at its own rate
	make_sample(2, 11025, 5512, 0x90);
	struct duration_case {
		int count;
		sound_channel_entry entries[2];
		int loop;
		float seconds;
	};
	// An entry lasts its frames divided by its rate, and an entry's own rate replaces the
	// sample's. In the last row 22050 / 11025 is 2 seconds, plus 5512 / 11025, just under 0.5. A
	// looping channel has no end and reports 0.
	const duration_case cases[] = {
		{1, {{1, 0}}, 0, 1.0f},
		{1, {{1, 44100}}, 0, 0.5f},
		{1, {{1, 0}}, 1, 0.0f},
		{2, {{1, 0}, {2, 0}}, 0, 1.5f},
		{2, {{1, 11025}, {2, 0}}, 0, 2.5f},
	};
	for (const duration_case &c : cases)
	{
		sound_channel *channel;
		if (c.count == 1)
			channel = create_sound_channel(c.entries[0].sample_index, 0, c.entries[0].rate, 255, c.loop, nullptr);
		else
		{
			// Creating a sequence writes the resolved rates into the list it is given, so it gets
			// a copy and the const case stays as it is.
			sound_channel_entry list[2] = {c.entries[0], c.entries[1]};
			channel = create_sound_channel_sequence(2, list, 0, 255, nullptr);
		}
		ASSERT_NE(channel, nullptr);
		EXPECT_NEAR(get_sound_channel_duration(channel), c.seconds, 0.001f) << c.count << " " << c.entries[0].rate;
		destroy_sound_channel(channel);
	}
}

TEST_F(channels_fixture, PauseAndResumeAll)
{
	make_sample(1, 44100, 1000, 0x90);
	make_sample(2, 44100, 1000, 0xa0);
	make_sample(3, 44100, 10, 0xb0);
	sound_channel *looping = create_sound_channel(1, 0, 0, 255, 1, nullptr);
	sound_channel *owner_stopped = create_sound_channel(2, 0, 0, 255, 0, nullptr);
	sound_channel *ended = create_sound_channel(3, 0, 0, 255, 0, nullptr);
	// Played out before the other two start, so that this mix does not move them on.
	play_sound_channel(ended, 0);
	mix_frames(20);
	play_sound_channel(looping, 0);
	play_sound_channel(owner_stopped, 0);
	stop_sound_channel(owner_stopped);

	pause_all_sound_channels();
	// Pauses do not nest: the one resume below must undo both calls.
	pause_all_sound_channels();
	EXPECT_EQ(get_sound_paused(), 1);
	// The looping channel would sound here if the pause had not reached it.
	EXPECT_EQ(count_sounding_frames(mix_frames(10)), 0);
	// paused sounds have not ended
	update_sound_channels();
	EXPECT_EQ(is_sound_channel_playing(looping), 1);

	resume_all_sound_channels();
	EXPECT_EQ(get_sound_paused(), 0);
	// only the looping channel: the stopped one stays silent, the ended one does not restart
	std::vector<std::int16_t> mix = mix_frames(10);
	for (std::size_t i = 0; i < mix.size(); i += 2)
		EXPECT_EQ(mix[i], 0x10 * 256);
	EXPECT_EQ(is_sound_channel_playing(looping), 1);
	EXPECT_EQ(is_sound_channel_playing(owner_stopped), 0);
	EXPECT_EQ(is_sound_channel_playing(ended), 0);

	// an owner's restart during a pause waits for the resume
	pause_all_sound_channels();
	// The restart is only noted while the pause lasts. After the resume both channels sound,
	// giving 4096 + 8192 = 12288.
	restart_sound_channel(owner_stopped);
	EXPECT_EQ(count_sounding_frames(mix_frames(10)), 0);
	resume_all_sound_channels();
	EXPECT_EQ(mix_frames(1)[0], 0x10 * 256 + 0x20 * 256);
}

TEST_F(channels_fixture, ChannelsRunOutAtTwoHundredAndFiftySix)
{
	make_sample(1, 44100, 10, 0x90);
	int owner = 0;
	// One owner may hold any number of channels, up to the whole table.
	for (int i = 0; i < MAX_SOUND_CHANNELS; i++)
		ASSERT_NE(create_sound_channel(1, 0, 0, 255, 0, &owner), nullptr) << i;
	// A full table gives null and does not take a channel away from a sound that has one.
	EXPECT_EQ(create_sound_channel(1, 0, 0, 255, 0, &owner), nullptr);

	// freeing one makes it the next one claimed
	destroy_sound_channel(&sound_channels[7]);
	// Slot 7 is the only free one, so the new channel must be that very address.
	EXPECT_EQ(create_sound_channel(1, 0, 0, 255, 0, nullptr), &sound_channels[7]);
}

TEST_F(channels_fixture, ChannelsInUseAreWalkedInTableOrder)
{
	make_sample(1, 44100, 10, 0x90);
	int owner_a = 0, owner_b = 0;
	sound_channel *a = create_sound_channel(1, 0, 0, 255, 0, &owner_a);
	sound_channel *gap = create_sound_channel(1, 0, 0, 255, 0, nullptr);
	sound_channel *b = create_sound_channel(1, 0, 0, 255, 0, &owner_b);
	// Leaves a free slot between the two, which the walk has to step over.
	destroy_sound_channel(gap);
	EXPECT_EQ(get_first_sound_channel(), a);
	EXPECT_EQ(get_next_sound_channel(a), b);
	EXPECT_EQ(get_next_sound_channel(b), nullptr);
	EXPECT_EQ(get_sound_channel_owner(b), &owner_b);
	// Changing the owner touches only that field.
	set_sound_channel_owner(b, &owner_a);
	EXPECT_EQ(get_sound_channel_owner(b), &owner_a);
}

TEST_F(channels_fixture, ChannelOfAMissingSampleIsNotMade)
{
	// slot 5 has no buffer, slot 99 does not exist
	EXPECT_EQ(create_sound_channel(5, 0, 0, 255, 0, nullptr), nullptr);
	EXPECT_EQ(create_sound_channel(99, 0, 0, 255, 0, nullptr), nullptr);
	sound_channel_entry entries[] = {{99, 0}};
	EXPECT_EQ(create_sound_channel_sequence(1, entries, 0, 255, nullptr), nullptr);
	EXPECT_EQ(get_first_sound_channel(), nullptr);
	// Making a sample in a slot that does not exist is a fatal error, whereas making a channel
	// from one just returns null.
	EXPECT_FATAL(create_sound_sample(99, SOUND_SAMPLE_TYPE_8BIT_MONO, 22050, 10), "Invalid sound sample index 99");
}

TEST(SoundChannels, WithoutASoundDeviceNothingIsCreated)
{
	// The fixture is not used here, so the start goes to SDL, which has no driver of this name and
	// fails.
	setenv("SDL_AUDIODRIVER", "no_such_sound_driver", 1);
	EXPECT_EQ(initialise_sound_channels(), 0);
	EXPECT_EQ(get_sound_enabled(), 0);
	allocate_sound_samples(4);
	create_sound_sample(1, SOUND_SAMPLE_TYPE_8BIT_MONO, 22050, 100);
	// Creating the sample passed without an error but left the slot without a buffer, so there is
	// nothing to lock and no channel can be made from it.
	EXPECT_EQ(lock_sound_sample(1), nullptr);
	EXPECT_EQ(create_sound_channel(1, 0, 0, 255, 0, nullptr), nullptr);
	pause_all_sound_channels();
	// With sound disabled a pause is ignored, so no paused state is left behind for a later start.
	EXPECT_EQ(get_sound_paused(), 0);
	update_sound_channels();
	free_sound_samples();
	// Puts back the dummy driver for tests that follow in the same process. The checks above are
	// all EXPECTs, which do not leave the test, so a failure among them still reaches this line.
	setenv("SDL_AUDIODRIVER", "dummy", 1);
}

}  // namespace
