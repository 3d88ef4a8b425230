// The start-up's sound steps on the real window thread with SDL's disk driver as the
// sound device: the menu music reaches the device, and no_sound silences everything.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/platform/platform.h"
#include "engine/sound/cd_audio.h"
#include "engine/sound/sound_channels.h"
#include "engine/sound/sound_samples.h"
#include "engine/system/shell.h"
#include "source/global_options.h"
#include "source/misc/cd_music.h"
#include "tests/sound/sound_installation.h"
#include "tests/support/demo_installation.h"

namespace {

std::string device_file;
int start_with_no_sound;
const std::uintmax_t wanted_bytes = 44100 * 4;   // a second of the device's output

int start_up_main(int, char **)
{
	no_sound = start_with_no_sound;
	open_cd_audio();
	initialise_game_sound();
	global_options.cd_music = CD_MUSIC_OPTION_ON;
	set_cd_music(CD_MUSIC_SITUATION_MENUS);
	// the track plays once the request has run on the window thread
	std::error_code ec;
	std::uintmax_t before = std::filesystem::file_size(device_file, ec);
	if (!no_sound)
	{
		// the device's thread writes as fast as it can; wait for a second of music
		for (int i = 0; i < 2000; i++)
		{
			if (std::filesystem::file_size(device_file, ec) >= before + wanted_bytes && !ec)
				break;
			platform_sleep_milliseconds(5);
		}
	}
	EXPECT_EQ(get_game_sound_enabled(), no_sound ? 0 : 1);
	EXPECT_EQ(get_cd_audio_open(), no_sound ? 0 : 1);
	stop_cd_music();
	deinitialise_game_sound();
	// the game keeps its samples to the end; the test gives them back
	free_sound_samples();
	exit_application();
}

struct game_music : sound_installation, ::testing::WithParamInterface<int>
{
};

TEST_P(game_music, MenuMusicReachesTheDeviceUnlessSoundIsOff)
{
	std::string error;
	ASSERT_TRUE(copy_demo_installation(root.path, {"sounds", "music"}, &error)) << error;
	platform_clear_path_cache();
	device_file = root.file("device.raw");
	setenv("SDL_AUDIODRIVER", "disk", 1);
	setenv("SDL_DISKAUDIOFILE", device_file.c_str(), 1);
	setenv("SDL_DISKAUDIODELAY", "0", 1);
	start_with_no_sound = GetParam();

	set_program_directory_override(root.file("fxdrask").c_str());
	set_application_main_function(start_up_main);
	EXPECT_EQ(WinMain("", 1), 0);
	reset_shell_exit();
	set_program_directory_override(nullptr);
	setenv("SDL_AUDIODRIVER", "dummy", 1);

	if (start_with_no_sound)
	{
		// the device was never opened
		EXPECT_FALSE(file_exists_on_disk(device_file));
		return;
	}
	std::vector<std::uint8_t> device = read_bytes(device_file);
	ASSERT_GE(device.size(), wanted_bytes);
	std::vector<std::uint8_t> track = read_bytes(root.file("common/music/track02.wav"));
	auto sample = [](const std::vector<std::uint8_t> &b, std::size_t at) { return (std::int16_t)(b[at] | (b[at + 1] << 8)); };

	// the track's samples (22050 Hz mono) come out on both sides at every other frame
	const std::size_t first = 2000, count = 64;
	bool found = false;
	for (std::size_t frame = 0; frame + 2 * count < device.size() / 4 && !found; frame++)
	{
		found = true;
		for (std::size_t k = 0; k < count && found; k++)
		{
			std::int16_t expected = sample(track, 44 + (first + k) * 2);
			std::size_t at = (frame + 2 * k) * 4;
			found = sample(device, at) == expected && sample(device, at + 2) == expected;
		}
	}
	EXPECT_TRUE(found);
}

INSTANTIATE_TEST_SUITE_P(SoundOnAndOff, game_music, ::testing::Values(0, 1));

}  // namespace
