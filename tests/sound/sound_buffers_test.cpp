// The mixer through the sound buffers: volume, pan, frequency, formats, looping,
// duplicates, status, position and locks, checked on the mixed output.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/sound/sound_buffers.h"
#include "tests/sound/sound_test_helpers.h"
#include "tests/support/test_support.h"

namespace {

// 8-bit 0xC0 is +64 steps of 256 above the centre.
const int loud_byte = 0xc0;
// 0xC0 is 64 above the 0x80 centre of unsigned 8-bit samples, so the expected 16-bit value is
// 16384, half of full scale.
const int loud_value = 64 * 256;

// Volume and pan are hundredths of a decibel, and 20 dB is a factor of ten in amplitude, hence the
// division by 2000. For -600 the factor is about 0.501, so 16384 becomes 8211. The cast drops the
// fraction.
int attenuated(int value, int hundredths)
{
	return (int)(value * std::pow(10.0, hundredths / 2000.0));
}

TEST(SoundBuffers, VolumeAndPanAttenuateEachSide)
{
	struct volume_pan_case {
		int volume, pan;
		int left, right;
	};
	// Volume applies to both sides and pan takes a further cut from one: a positive pan lowers the
	// left, a negative one the right. The two cuts add up in decibels, so volume -600 with pan 600
	// gives -1200 on the left and -600 on the right. At -10000 a side is fully silent, not merely
	// faint.
	const volume_pan_case cases[] = {
		{0, 0, loud_value, loud_value},
		{-600, 0, attenuated(loud_value, -600), attenuated(loud_value, -600)},
		{-2000, 0, loud_value / 10, loud_value / 10},
		{-10000, 0, 0, 0},
		{0, -10000, loud_value, 0},
		{0, 10000, 0, loud_value},
		{0, -600, loud_value, attenuated(loud_value, -600)},
		{0, 2000, attenuated(loud_value, -2000), loud_value},
		{-600, 600, attenuated(loud_value, -1200), attenuated(loud_value, -600)},
	};
	mixer_without_device mixer;
	ASSERT_EQ(mixer.started, 1);
	for (const volume_pan_case &c : cases)
	{
		// A fresh buffer for each row keeps the volume and pan of one case from leaking into the
		// next.
		sound_buffer *buffer = make_constant_buffer(SOUND_SAMPLE_TYPE_8BIT_MONO, 44100, 64, loud_byte);
		ASSERT_NE(buffer, nullptr);
		set_sound_buffer_volume(buffer, c.volume);
		set_sound_buffer_pan(buffer, c.pan);
		EXPECT_EQ(get_sound_buffer_volume(buffer), c.volume);
		EXPECT_EQ(get_sound_buffer_pan(buffer), c.pan);
		play_sound_buffer(buffer, 1);
		// The mix is interleaved stereo: frame f has its left value at f * 2 and its right value
		// at f * 2 + 1.
		std::vector<std::int16_t> mix = mix_frames(16);
		for (int f = 0; f < 16; f++)
		{
			// The tolerance of 1 absorbs the difference between the mixer's rounding and the
			// truncation in the expected values.
			EXPECT_NEAR(mix[f * 2], c.left, 1) << "volume " << c.volume << " pan " << c.pan;
			EXPECT_NEAR(mix[f * 2 + 1], c.right, 1) << "volume " << c.volume << " pan " << c.pan;
		}
		release_sound_buffer(buffer);
	}
}

TEST(SoundBuffers, PlaysEachOfTheFourSampleTypes)
{
	struct format_case {
		int type;
		int left_sample, right_sample;
		int left, right;
	};
	// 8-bit samples are unsigned around 0x80, so 0x40 comes out as -16384, while 16-bit samples
	// are signed and pass unchanged. A mono sample reaches both sides at its full value; its
	// right_sample is left at 0 and must not show in the mix.
	const format_case cases[] = {
		{SOUND_SAMPLE_TYPE_8BIT_MONO, 0x40, 0, -loud_value, -loud_value},
		{SOUND_SAMPLE_TYPE_8BIT_STEREO, 0xc0, 0x40, loud_value, -loud_value},
		{SOUND_SAMPLE_TYPE_16BIT_MONO, -1234, 0, -1234, -1234},
		{SOUND_SAMPLE_TYPE_16BIT_STEREO, 1000, -2000, 1000, -2000},
	};
	mixer_without_device mixer;
	for (const format_case &c : cases)
	{
		sound_buffer *buffer = make_constant_buffer(c.type, 22050, 50, c.left_sample, c.right_sample);
		ASSERT_NE(buffer, nullptr) << sound_sample_type_names[c.type];
		play_sound_buffer(buffer, 0);
		// 200 frames is twice the length of the sound, so its end falls inside the mix and the
		// count below also proves that it stops.
		std::vector<std::int16_t> mix = mix_frames(200);
		// The very first frame must already carry the full sample value, so a fade-in or a start
		// delay in the mixer would fail here.
		EXPECT_EQ(mix[0], c.left) << sound_sample_type_names[c.type];
		EXPECT_EQ(mix[1], c.right) << sound_sample_type_names[c.type];
		// 50 frames at half the output rate last 100 output frames
		EXPECT_EQ(count_sounding_frames(mix), 100) << sound_sample_type_names[c.type];
		release_sound_buffer(buffer);
	}
}

TEST(SoundBuffers, FrequencySetsTheSpeedAndZeroRestoresTheSamplesOwnRate)
{
	struct frequency_case {
		int frequency;
		int expected_frequency;
		int sounding_frames;   // of 1000 frames at 22050 Hz
	};
	// The sounding length is 1000 * 44100 / frequency output frames: 88200 Hz skips through in
	// 500, 11025 Hz stretches to 4000. Frequency 0 stands for the 22050 Hz the buffer was made
	// with.
	const frequency_case cases[] = {
		{0, 22050, 2000},
		{22050, 22050, 2000},
		{44100, 44100, 1000},
		{11025, 11025, 4000},
		{88200, 88200, 500},
	};
	mixer_without_device mixer;
	for (const frequency_case &c : cases)
	{
		sound_buffer *buffer = make_constant_buffer(SOUND_SAMPLE_TYPE_16BIT_MONO, 22050, 1000, 3000);
		// Moves the buffer away from its own rate first. Without this, the 0 and 22050 rows would
		// pass even if setting the frequency did nothing.
		set_sound_buffer_frequency(buffer, 30000);
		set_sound_buffer_frequency(buffer, c.frequency);
		EXPECT_EQ(get_sound_buffer_frequency(buffer), c.expected_frequency);
		play_sound_buffer(buffer, 0);
		// 5000 frames outlast the slowest case, which needs 4000, so no count is cut short by the
		// end of the mix.
		EXPECT_EQ(count_sounding_frames(mix_frames(5000)), c.sounding_frames) << c.frequency;
		release_sound_buffer(buffer);
	}
}

TEST(SoundBuffers, FrequencyChangesThePitch)
{
	mixer_without_device mixer;
	// a square wave of 100 frames per period at 44100 Hz
	const int frames = 1000;
	sound_buffer *buffer = create_sound_buffer(SOUND_SAMPLE_TYPE_16BIT_MONO, 44100, frames * 2);
	// Offsets and sizes of a lock are in bytes, so 1000 frames of 16-bit mono take 2000. The same
	// pointer and size go back to the unlock.
	std::int16_t *p = static_cast<std::int16_t *>(lock_sound_buffer(buffer, 0, frames * 2));
	for (int f = 0; f < frames; f++)
		p[f] = (f / 50) % 2 ? -8000 : 8000;
	unlock_sound_buffer(buffer, p, frames * 2);

	// Steps by two to look at the left channel alone, comparing each frame with the one before it.
	// Zero counts as positive.
	auto count_sign_changes = [](const std::vector<std::int16_t> &mix) {
		int changes = 0;
		for (std::size_t i = 2; i < mix.size(); i += 2)
			if ((mix[i] < 0) != (mix[i - 2] < 0))
				changes++;
		return changes;
	};
	// The 1000 frames hold ten whole periods, so the loop point is an ordinary edge of the wave
	// and adds no false sign change.
	play_sound_buffer(buffer, 1);
	int at_own_rate = count_sign_changes(mix_frames(2000));
	// The frequency changes while the buffer plays and must take effect in the next mix without a
	// restart.
	set_sound_buffer_frequency(buffer, 22050);
	int at_half_rate = count_sign_changes(mix_frames(2000));
	// 2000 frames hold 20 periods with two edges each. The edge at the very start has no earlier
	// frame to differ from, so 39 is as good as 40. At half the rate the same mix covers 10
	// periods.
	EXPECT_NEAR(at_own_rate, 40, 1);
	EXPECT_NEAR(at_half_rate, 20, 1);
	release_sound_buffer(buffer);
}

TEST(SoundBuffers, LoopingPlaysOnAndTheStatusTellsPlayingFromStopped)
{
	mixer_without_device mixer;
	sound_buffer *buffer = make_constant_buffer(SOUND_SAMPLE_TYPE_8BIT_MONO, 44100, 100, loud_byte);
	EXPECT_EQ(get_sound_buffer_status(buffer), SOUND_BUFFER_STATUS_STOPPED);

	play_sound_buffer(buffer, 1);
	EXPECT_EQ(get_sound_buffer_status(buffer), SOUND_BUFFER_STATUS_PLAYING);
	// The sound is 100 frames long, so every one of 1050 frames can only sound if the loop wraps
	// without a gap.
	EXPECT_EQ(count_sounding_frames(mix_frames(1050)), 1050);
	EXPECT_EQ(get_sound_buffer_status(buffer), SOUND_BUFFER_STATUS_PLAYING);
	// Ten full turns and 50 frames more; at one byte per frame that is byte 50.
	EXPECT_EQ(get_sound_buffer_position(buffer), 50);

	// once: plays to the end, stops and goes back to the start
	play_sound_buffer(buffer, 0);
	// Playing a buffer that already plays does not rewind it: it only drops the looping, so the 50
	// frames left of this turn are heard and then silence.
	EXPECT_EQ(count_sounding_frames(mix_frames(200)), 50);
	EXPECT_EQ(get_sound_buffer_status(buffer), SOUND_BUFFER_STATUS_STOPPED);
	EXPECT_EQ(get_sound_buffer_position(buffer), 0);
	release_sound_buffer(buffer);
}

TEST(SoundBuffers, StopKeepsThePositionAndPlayGoesOnFromIt)
{
	mixer_without_device mixer;
	sound_buffer *buffer = make_constant_buffer(SOUND_SAMPLE_TYPE_16BIT_STEREO, 44100, 1000, 500, 500);
	play_sound_buffer(buffer, 0);
	mix_frames(300);
	stop_sound_buffer(buffer);
	EXPECT_EQ(get_sound_buffer_status(buffer), SOUND_BUFFER_STATUS_STOPPED);
	// The position counts bytes, and a 16-bit stereo frame takes four, so 300 frames are 1200
	// bytes.
	EXPECT_EQ(get_sound_buffer_position(buffer), 300 * 4);
	EXPECT_EQ(count_sounding_frames(mix_frames(100)), 0);
	play_sound_buffer(buffer, 0);
	// 700 of the 1000 frames were left at the stop. A play that rewound would give 1000.
	EXPECT_EQ(count_sounding_frames(mix_frames(1000)), 700);

	// a position is a byte offset rounded down to whole frames
	set_sound_buffer_position(buffer, 403);
	EXPECT_EQ(get_sound_buffer_position(buffer), 400);
	// The buffer is 1000 * 4 bytes long, so 4000 is the first offset outside it. A refused
	// position leaves the old one in place.
	set_sound_buffer_position(buffer, 4000);   // past the end: refused
	EXPECT_EQ(get_sound_buffer_position(buffer), 400);
	play_sound_buffer(buffer, 0);
	// Byte 400 is frame 100, which leaves 900 frames to hear.
	EXPECT_EQ(count_sounding_frames(mix_frames(1000)), 900);
	release_sound_buffer(buffer);
}

TEST(SoundBuffers, DuplicatesShareTheSamplesButPlayOnTheirOwn)
{
	mixer_without_device mixer;
	sound_buffer *original = make_constant_buffer(SOUND_SAMPLE_TYPE_16BIT_MONO, 44100, 100, 1000);
	set_sound_buffer_volume(original, -2000);
	// The duplicate starts with the volume its original has at this moment; from then on each has
	// its own.
	sound_buffer *copy = duplicate_sound_buffer(original);
	ASSERT_NE(copy, nullptr);
	EXPECT_EQ(get_sound_buffer_volume(copy), -2000);

	// new samples written through the original reach the duplicate
	std::int16_t *p = static_cast<std::int16_t *>(lock_sound_buffer(original, 0, 200));
	for (int i = 0; i < 100; i++)
		p[i] = 2000;
	unlock_sound_buffer(original, p, 200);
	// Only the copy goes back to full volume. The original stays at -2000, a tenth, which the sum
	// below relies on.
	set_sound_buffer_volume(copy, 0);
	play_sound_buffer(copy, 1);
	EXPECT_EQ(mix_frames(1)[0], 2000);

	// both play at once and add up; stopping one leaves the other
	play_sound_buffer(original, 1);
	// The copy gives 2000 and the original, at a tenth, 200.
	EXPECT_EQ(mix_frames(1)[0], 2200);
	stop_sound_buffer(original);
	EXPECT_EQ(get_sound_buffer_status(copy), SOUND_BUFFER_STATUS_PLAYING);
	EXPECT_EQ(mix_frames(1)[0], 2000);

	// the samples live as long as a duplicate does
	release_sound_buffer(original);
	// Releasing the original must not free samples the copy still reads. Only after the copy goes
	// as well does the mix fall to zero.
	EXPECT_EQ(mix_frames(1)[0], 2000);
	release_sound_buffer(copy);
	EXPECT_EQ(mix_frames(1)[0], 0);
}

TEST(SoundBuffers, LoudSoundsClipInsteadOfWrapping)
{
	mixer_without_device mixer;
	sound_buffer *a = make_constant_buffer(SOUND_SAMPLE_TYPE_16BIT_STEREO, 44100, 10, 30000, -30000);
	sound_buffer *b = duplicate_sound_buffer(a);
	play_sound_buffer(a, 1);
	play_sound_buffer(b, 1);
	std::vector<std::int16_t> mix = mix_frames(4);
	// The sums are 60000 and -60000. Cut down to 16 bits they would wrap to -5536 and 5536, loud
	// noise of the wrong sign, so the mixer has to hold them at the limits.
	EXPECT_EQ(mix[0], 32767);
	EXPECT_EQ(mix[1], -32768);
	release_sound_buffer(a);
	release_sound_buffer(b);
}

TEST(SoundBuffers, LocksStayInsideTheBufferAndSilenceItWhileHeld)
{
	mixer_without_device mixer;
	sound_buffer *buffer = make_constant_buffer(SOUND_SAMPLE_TYPE_8BIT_MONO, 44100, 100, loud_byte);
	// A lock must start inside the buffer and end no later than its last byte. An offset equal to
	// the size is refused even for a length of zero.
	EXPECT_EQ(lock_sound_buffer(buffer, 0, 101), nullptr);
	EXPECT_EQ(lock_sound_buffer(buffer, 100, 0), nullptr);
	EXPECT_EQ(lock_sound_buffer(buffer, -1, 10), nullptr);
	EXPECT_EQ(unlock_sound_buffer(buffer, nullptr, 0), 0);

	// 90 plus 10 ends exactly at the buffer's size, the furthest a lock from here may reach.
	void *p = lock_sound_buffer(buffer, 90, 10);
	ASSERT_NE(p, nullptr);
	play_sound_buffer(buffer, 1);
	// The mix would start at frame 0, outside the locked bytes, yet it is silent: a lock on any
	// part silences the whole buffer.
	EXPECT_EQ(count_sounding_frames(mix_frames(10)), 0);
	EXPECT_EQ(unlock_sound_buffer(buffer, p, 10), 1);
	// The play request made during the lock was kept, so the sound starts after the unlock without
	// another call.
	EXPECT_EQ(count_sounding_frames(mix_frames(10)), 10);
	release_sound_buffer(buffer);
}

TEST(SoundBuffers, CreateMakesTheFourKindsAndRefusesOthers)
{
	mixer_without_device mixer;
	sound_buffer *mono = create_sound_buffer(SOUND_SAMPLE_TYPE_8BIT_MONO, 22050, 441);
	ASSERT_NE(mono, nullptr);
	EXPECT_EQ(get_sound_buffer_frequency(mono), 22050);
	EXPECT_EQ(platform_get_audio_buffer_bytes(mono), 441);
	sound_buffer *stereo16 = create_sound_buffer(SOUND_SAMPLE_TYPE_16BIT_STEREO, 11025, 4000);
	ASSERT_NE(stereo16, nullptr);
	EXPECT_EQ(get_sound_buffer_frequency(stereo16), 11025);
	// not whole frames, or empty
	EXPECT_EQ(create_sound_buffer(SOUND_SAMPLE_TYPE_16BIT_STEREO, 11025, 4002), nullptr);
	EXPECT_EQ(create_sound_buffer(SOUND_SAMPLE_TYPE_8BIT_MONO, 11025, 0), nullptr);
	release_sound_buffer(mono);
	release_sound_buffer(stereo16);

	EXPECT_FATAL(create_sound_buffer(0, 22050, 100), "Unknown sample type in create_sound_buffer");
	EXPECT_FATAL(create_sound_buffer(5, 22050, 100), "Unknown sample type in create_sound_buffer");
}

TEST(SoundBuffers, WithoutASoundDeviceTheGameRunsSilent)
{
	const char *saved = std::getenv("SDL_AUDIODRIVER");
	// Copied at once, because the setenv below may invalidate the pointer that getenv returned.
	// Afterwards saved serves only to tell whether the variable was set.
	std::string saved_driver = saved ? saved : "";
	setenv("SDL_AUDIODRIVER", "no_such_sound_driver", 1);
	// SDL finds no driver of that name, so the device cannot be opened and starting the system
	// reports 0.
	EXPECT_EQ(initialise_sound_system(), 0);
	EXPECT_EQ(get_sound_system_initialised(), 0);
	EXPECT_EQ(create_sound_buffer(SOUND_SAMPLE_TYPE_8BIT_MONO, 22050, 100), nullptr);
	EXPECT_EQ(duplicate_sound_buffer(nullptr), nullptr);
	// every other call takes the missing buffer quietly
	play_sound_buffer(nullptr, 1);
	set_sound_buffer_volume(nullptr, -100);
	EXPECT_EQ(get_sound_buffer_status(nullptr), SOUND_BUFFER_STATUS_STOPPED);
	// The environment belongs to the whole process, so the variable is put back for the tests that
	// open a device through SDL.
	if (saved)
		setenv("SDL_AUDIODRIVER", saved_driver.c_str(), 1);
	else
		unsetenv("SDL_AUDIODRIVER");
}

TEST(SoundBuffers, OpensTheRealDeviceThroughSdl)
{
	// the test main's dummy driver: a device that takes the mix and plays nothing
	ASSERT_EQ(initialise_sound_system(), 1);
	// Starting a running system succeeds again, and the starts are not counted: the single
	// shutdown at the end is enough.
	EXPECT_EQ(initialise_sound_system(), 1);
	sound_buffer *buffer = make_constant_buffer(SOUND_SAMPLE_TYPE_8BIT_MONO, 22050, 2000, loud_byte);
	ASSERT_NE(buffer, nullptr);
	// the application thread works the buffers while the device's thread mixes them
	for (int i = 0; i < 2000; i++)
	{
		play_sound_buffer(buffer, i & 1);
		// Sweeps the pan from -10000 to 10000 in steps of 1000. The loop checks no values: it is
		// there to run the calls against the mixing thread, where a fault would show as a crash or
		// a hang.
		set_sound_buffer_pan(buffer, (i % 21 - 10) * 1000);
		set_sound_buffer_frequency(buffer, 11025 + i);
		if (i % 3 == 0)
			stop_sound_buffer(buffer);
	}
	// The last pass, i = 1999, starts the buffer looping and does not stop it, so it is released
	// while it plays.
	release_sound_buffer(buffer);
	EXPECT_EQ(deinitialise_sound_system(), 1);
	EXPECT_EQ(get_sound_system_initialised(), 0);
}

TEST(SoundBuffers, ListenerKeepsItsSettingsWhileTheSoundSystemRuns)
{
	vec3d position = {1.0f, 2.0f, 3.0f}, seen = {};
	EXPECT_EQ(set_sound_listener_position(&position), 0);
	{
		// The inner scope ends the sound system when the mixer is destroyed, which the two checks
		// after it need.
		mixer_without_device mixer;
		EXPECT_EQ(set_sound_listener_position(&position), 1);
		EXPECT_EQ(get_sound_listener_position(&seen), 1);
		EXPECT_EQ(seen.z, 3.0f);
		// Zeroed first, so the 1.0 values below can only come from the call: by default the
		// listener faces along +z with +y up.
		vec3d front = {}, top = {};
		EXPECT_EQ(get_sound_listener_orientation(&front, &top), 1);
		EXPECT_EQ(front.z, 1.0f);
		EXPECT_EQ(top.y, 1.0f);
		EXPECT_EQ(set_sound_listener_rolloff_factor(2.0f), 1);
		float factor = 0.0f;
		EXPECT_EQ(get_sound_listener_rolloff_factor(&factor), 1);
		EXPECT_EQ(factor, 2.0f);
		EXPECT_EQ(commit_sound_listener_settings(), 1);

		// the mixer's buffers have no 3D control
		sound_buffer *buffer = create_sound_buffer(SOUND_SAMPLE_TYPE_8BIT_MONO, 22050, 10);
		EXPECT_EQ(sound_buffer_has_3d_control(buffer), 0);
		// Without 3D control these calls report 0 even though the sound system is running.
		EXPECT_EQ(set_sound_buffer_3d_position(buffer, &position), 0);
		EXPECT_EQ(set_sound_buffer_3d_minimum_distance(buffer, 10.0f), 0);
		release_sound_buffer(buffer);
	}
	EXPECT_EQ(get_sound_listener_position(&seen), 0);
	EXPECT_EQ(commit_sound_listener_settings(), 0);
}

TEST(SoundBuffers, ErrorStringsNameTheResult)
{
	EXPECT_STREQ(get_sound_error_string(SOUND_RESULT_BUFFER_LOST), "DSERR_BUFFERLOST");
	EXPECT_STREQ(get_sound_error_string(SOUND_RESULT_ALLOCATED), "DSERR_ALLOCATED");
	EXPECT_STREQ(get_sound_error_string(SOUND_RESULT_UNINITIALISED), "DSERR_UNINITIALIZED");
	// Success and a code that is not in the table, such as 12345, share one fallback string.
	EXPECT_STREQ(get_sound_error_string(SOUND_RESULT_OK), "DS_OK - should not have got here!");
	EXPECT_STREQ(get_sound_error_string(12345), "DS_OK - should not have got here!");
	// The name table has one entry past the last result, naming the count itself. A name missing
	// from the table or added to it would shift this entry.
	EXPECT_STREQ(sound_result_names[NUM_SOUND_RESULTS], "NUM_SOUND_RESULTS");
}

}  // namespace
