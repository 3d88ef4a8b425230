// CD audio from the music folder: track files, the notification that loops a track,
// pausing, the last track, failures; and the music chosen by situation.

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/platform/platform.h"
#include "engine/sound/cd_audio.h"
#include "engine/sound/sound_samples.h"
#include "engine/system/shell.h"
#include "source/global_options.h"
#include "source/misc/cd_music.h"
#include "tests/sound/sound_installation.h"
#include "tests/sound/sound_test_helpers.h"

namespace {

// Track n at the output rate: sample i is n * 1000 + i, so the mix tells where it is.
const int track_frames[] = {0, 0, 600, 400, 300};

std::vector<std::uint8_t> make_track(int track)
{
	std::vector<std::uint8_t> w = make_wave_file(PLATFORM_AUDIO_OUTPUT_RATE, track_frames[track], 0);
	for (int i = 0; i < track_frames[track]; i++)
	{
		int v = track * 1000 + i;
		w[44 + (std::size_t)i * 2] = (std::uint8_t)v;
		w[45 + (std::size_t)i * 2] = (std::uint8_t)(v >> 8);
	}
	return w;
}

int mixed_value(void)
{
	return mix_frames(1)[0];
}

// Whatever the window thread was given before this has run when it returns.
int nothing(int) { return 0; }
void let_window_thread_catch_up(void)
{
	call_function_on_window_thread(nothing, 0);
}

struct cd_audio_fixture : sound_installation
{
	void SetUp() override
	{
		sound_installation::SetUp();
		for (int track = 2; track <= 4; track++)
			write_bytes(root.file("common/music/track0" + std::to_string(track) + ".wav"), make_track(track));
		platform_set_audio_without_device(true);
		set_program_directory_override(root.file("fxdrask").c_str());
		no_sound = 0;
	}
	void TearDown() override
	{
		set_program_directory_override(nullptr);
		platform_set_audio_without_device(false);
		sound_installation::TearDown();
	}
	void run_on_the_two_threads(application_main_function main)
	{
		set_application_main_function(main);
		EXPECT_EQ(WinMain("", 1), 0);
		reset_shell_exit();
	}
};

TEST(WaveFileFormat, ReadsPcmAndRefusesTheRest)
{
	std::vector<std::uint8_t> good = make_wave_file(22050, 10, 5);
	struct wave_case {
		const char *what;
		std::size_t at;          // byte to change (or size to cut to, when cut)
		std::uint8_t value;
		bool cut;
		bool valid;
		std::size_t data_size;
	};
	const wave_case cases[] = {
		{"as written", 0, 'R', false, true, 20},
		{"not RIFF", 0, 'X', false, false, 0},
		{"not WAVE", 8, 'X', false, false, 0},
		{"not PCM", 20, 3, false, false, 0},
		{"three channels", 22, 3, false, false, 0},
		{"24-bit", 34, 24, false, false, 0},
		{"block align wrong", 32, 4, false, false, 0},
		{"rate too low", 25, 0, false, false, 0},
		{"format cut short", 30, 0, true, false, 0},
		{"no data", 36, 0, true, false, 0},
		{"data cut short", 50, 0, true, true, 6},
		{"data of less than a frame", 45, 0, true, false, 0},
	};
	for (const wave_case &c : cases)
	{
		std::vector<std::uint8_t> w = good;
		if (c.cut)
			w.resize(c.at);
		else
			w[c.at] = c.value;
		wave_file_format format = {};
		EXPECT_EQ(read_wave_file_format(w.data(), w.size(), &format), c.valid) << c.what;
		if (c.valid)
		{
			EXPECT_EQ(format.sample_type, SOUND_SAMPLE_TYPE_16BIT_MONO) << c.what;
			EXPECT_EQ(format.rate, 22050) << c.what;
			EXPECT_EQ(format.data_offset, 44u) << c.what;
			EXPECT_EQ(format.data_size, c.data_size) << c.what;
		}
	}

	// other chunks are stepped over, odd sizes padded; 8-bit stereo
	std::vector<std::uint8_t> w(good.begin(), good.begin() + 36);
	const std::uint8_t list[] = {'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
	w.insert(w.end(), list, list + sizeof(list));
	w.insert(w.end(), good.begin() + 36, good.end());
	w[22] = 2;   // channels
	w[34] = 8;   // bits
	wave_file_format format = {};
	ASSERT_TRUE(read_wave_file_format(w.data(), w.size(), &format));
	EXPECT_EQ(format.sample_type, SOUND_SAMPLE_TYPE_8BIT_STEREO);
	EXPECT_EQ(format.data_offset, 56u);
}

TEST_F(cd_audio_fixture, WithoutTracksOrWithNoSoundThereIsNoCd)
{
	platform_mark_window_thread();
	std::filesystem::remove_all(root.file("common/music"));
	platform_clear_path_cache();
	EXPECT_EQ(open_cd_audio(), 0);
	// every command does nothing
	play_cd_audio_track_looped(2);
	pause_cd_audio();
	resume_cd_audio();
	stop_cd_audio();
	EXPECT_EQ(get_cd_audio_playing(), 0);
	EXPECT_EQ(find_cd_drive_with_file("fxdrask.exe"), 0);

	write_bytes(root.file("common/music/track02.wav"), make_track(2));
	no_sound = 1;
	EXPECT_EQ(open_cd_audio(), 0);
	no_sound = 0;
	EXPECT_EQ(open_cd_audio(), 1);
	close_cd_audio();
}

int loop_and_pause_main(int, char **)
{
	EXPECT_EQ(open_cd_audio(), 1);
	play_cd_audio_track_looped(2);
	EXPECT_EQ(get_cd_audio_playing(), 1);
	EXPECT_EQ(get_cd_audio_track(), 2);
	std::vector<std::int16_t> mix = mix_frames(track_frames[2]);
	EXPECT_EQ(mix[0], 2000);
	EXPECT_EQ(mix[mix.size() - 2], 2000 + track_frames[2] - 1);

	// the end comes back to the window thread, which starts the track again
	let_window_thread_catch_up();
	EXPECT_EQ(get_cd_audio_playing(), 1);
	EXPECT_EQ(mixed_value(), 2000);

	// a paused looped track stays paused
	mix_frames(99);
	pause_cd_audio();
	let_window_thread_catch_up();
	EXPECT_EQ(get_cd_audio_playing(), 0);
	EXPECT_EQ(count_sounding_frames(mix_frames(2000)), 0);
	let_window_thread_catch_up();
	EXPECT_EQ(count_sounding_frames(mix_frames(100)), 0);

	// and resumes where it was
	resume_cd_audio();
	EXPECT_EQ(get_cd_audio_playing(), 1);
	EXPECT_EQ(mixed_value(), 2100);

	// the pause's news arrives after the resume: it is out of date
	pause_cd_audio();
	resume_cd_audio();
	let_window_thread_catch_up();
	EXPECT_EQ(get_cd_audio_playing(), 1);
	EXPECT_EQ(mixed_value(), 2101);

	// stopping ends the loop
	stop_cd_audio();
	let_window_thread_catch_up();
	EXPECT_EQ(get_cd_audio_playing(), 0);
	EXPECT_EQ(count_sounding_frames(mix_frames(2000)), 0);
	exit_application();
}

TEST_F(cd_audio_fixture, LoopedTrackRestartsWhenItEndsButNotWhenPaused)
{
	run_on_the_two_threads(loop_and_pause_main);
}

int last_track_main(int, char **)
{
	EXPECT_EQ(open_cd_audio(), 1);
	// the last track plays to its end, once
	play_cd_audio_track(4);
	std::vector<std::int16_t> mix = mix_frames(track_frames[4] + 100);
	EXPECT_EQ(count_sounding_frames(mix), track_frames[4]);
	EXPECT_EQ(mix[0], 4000);
	let_window_thread_catch_up();
	EXPECT_EQ(get_cd_audio_playing(), 0);
	EXPECT_EQ(count_sounding_frames(mix_frames(1000)), 0);

	// a track that is not there closes the CD for the rest of the run
	play_cd_audio_track(5);
	EXPECT_EQ(get_cd_audio_open(), 0);
	EXPECT_EQ(get_cd_audio_playing(), 0);
	play_cd_audio_track(2);
	EXPECT_EQ(count_sounding_frames(mix_frames(100)), 0);
	exit_application();
}

TEST_F(cd_audio_fixture, LastTrackPlaysToItsEndAndAMissingTrackClosesTheCd)
{
	run_on_the_two_threads(last_track_main);
}

int music_main(int, char **)
{
	EXPECT_EQ(open_cd_audio(), 1);
	global_options.cd_music = CD_MUSIC_OPTION_ON;

	// the menus loop track 2; asking again does not restart it
	set_cd_music(CD_MUSIC_SITUATION_MENUS);
	EXPECT_EQ(get_cd_music_situation(), CD_MUSIC_SITUATION_MENUS);
	mix_frames(50);
	set_cd_music(CD_MUSIC_SITUATION_MENUS);
	EXPECT_EQ(mixed_value(), 2050);

	// a gunship's track replaces it and plays once
	set_cd_music(CD_MUSIC_SITUATION_WESTERN_GUNSHIP);
	EXPECT_EQ(get_cd_audio_track(), 3);
	EXPECT_EQ(mixed_value(), 3000);
	mix_frames(9);
	set_cd_music(CD_MUSIC_SITUATION_WESTERN_GUNSHIP);
	EXPECT_EQ(mixed_value(), 3010);
	EXPECT_EQ(count_sounding_frames(mix_frames(1000)), track_frames[3] - 11);
	let_window_thread_catch_up();
	EXPECT_EQ(get_cd_audio_playing(), 0);
	// asked again after it has ended, it plays again
	set_cd_music(CD_MUSIC_SITUATION_WESTERN_GUNSHIP);
	EXPECT_EQ(mixed_value(), 3000);

	set_cd_music(CD_MUSIC_SITUATION_EASTERN_GUNSHIP);
	EXPECT_EQ(get_cd_audio_track(), 4);
	EXPECT_EQ(mixed_value(), 4000);

	// with the option off every call stops the music
	global_options.cd_music = CD_MUSIC_OPTION_OFF;
	set_cd_music(CD_MUSIC_SITUATION_MENUS);
	EXPECT_EQ(get_cd_music_situation(), CD_MUSIC_SITUATION_NONE);
	let_window_thread_catch_up();
	EXPECT_EQ(get_cd_audio_playing(), 0);
	EXPECT_EQ(count_sounding_frames(mix_frames(1000)), 0);

	global_options.cd_music = CD_MUSIC_OPTION_ON;
	set_cd_music(CD_MUSIC_SITUATION_MENUS);
	EXPECT_EQ(mixed_value(), 2000);
	stop_cd_music();
	EXPECT_EQ(get_cd_music_situation(), CD_MUSIC_SITUATION_NONE);
	EXPECT_EQ(count_sounding_frames(mix_frames(100)), 0);
	exit_application();
}

TEST_F(cd_audio_fixture, MusicFollowsTheSituation)
{
	run_on_the_two_threads(music_main);
}

}  // namespace
