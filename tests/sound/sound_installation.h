/*
 * Sets up a throwaway installation for each test and builds WAV bytes that a test can store in it.
 * SetUp makes the folders, enters fxdrask and points the platform's installation root at the
 * temporary folder; TearDown sets that root back to null. Files go in through write_bytes and come
 * back through read_bytes, both byte for byte.
 */
#pragma once
// A small installation in a temporary folder for the bank and the music: ROOT/fxdrask
// is the current folder, the sounds and the music lie in ROOT/common.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/platform/paths.h"
#include "tests/support/test_support.h"

struct sound_installation : ::testing::Test
{
	temporary_folder root;
	// Declared after root, so it is destroyed first: the working folder is restored before the
	// temporary folder is deleted.
	current_folder_guard keep_folder;

	void SetUp() override
	{
		std::filesystem::create_directories(root.file("fxdrask"));
		std::filesystem::create_directories(root.file("common/sounds"));
		ASSERT_EQ(chdir(root.file("fxdrask").c_str()), 0);
		platform_set_installation_root(root.path.c_str());
		platform_clear_path_cache();
	}
	void TearDown() override
	{
		platform_set_installation_root(nullptr);
	}
	std::string sounds(const std::string &name) const { return root.file("common/sounds/" + name); }

	void write_bytes(const std::string &path, const std::vector<std::uint8_t> &bytes)
	{
		std::filesystem::create_directories(std::filesystem::path(path).parent_path());
		write_text_file(path, std::string(bytes.begin(), bytes.end()));
		// Path lookups cached before this file existed must not hide it.
		platform_clear_path_cache();
	}
	std::vector<std::uint8_t> read_bytes(const std::string &path)
	{
		std::string text = read_text_file(path);
		return std::vector<std::uint8_t>(text.begin(), text.end());
	}
};

// A PCM WAV file of a constant 16-bit mono value.
inline std::vector<std::uint8_t> make_wave_file(int rate, int frames, int value)
{
	std::vector<std::uint8_t> w;
	auto u32 = [&w](std::uint32_t v) { for (int i = 0; i < 4; i++) w.push_back((std::uint8_t)(v >> (8 * i))); };
	auto u16 = [&w](std::uint32_t v) { w.push_back((std::uint8_t)v); w.push_back((std::uint8_t)(v >> 8)); };
	auto text = [&w](const char *t) { for (int i = 0; i < 4; i++) w.push_back((std::uint8_t)t[i]); };
	text("RIFF");
	// Counts what follows these first 8 bytes: 4 for WAVE, 24 for the fmt chunk, 8 for the data
	// header, then the samples; 100 frames give 236.
	u32(36 + (std::uint32_t)frames * 2);
	text("WAVE");
	text("fmt ");
	u32(16);
	u16(1);
	u16(1);
	u32((std::uint32_t)rate);
	u32((std::uint32_t)rate * 2);
	u16(2);
	u16(16);
	text("data");
	u32((std::uint32_t)frames * 2);
	for (int i = 0; i < frames; i++)
		u16((std::uint32_t)(std::uint16_t)(std::int16_t)value);
	return w;
}
