/*
 * Gives texture tests a temporary installation root with its game folder as the current one, so
 * that a bank stored by write_bank lies where the relative bank path leads. SetUp leaves the bank
 * file unwritten; a test writes it before it asks for a texture from it. The free functions at the
 * end compute 16-bit colours from a palette index or a texel, to be compared with what texel or a
 * read of the screen returns.
 */
#pragma once
// A display and a small installation whose "..\common\3ddata\textures.bin" a test
// writes, with a builder for hand-made banks.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/graphics/textures.h"
#include "engine/platform/paths.h"
#include "tests/graphics/graphics_fixture.h"
#include "tests/support/texture_bank_builder.h"
#include "tests/support/test_support.h"

inline const char *const bank_path = "..\\common\\3ddata\\textures.bin";

struct texture_fixture : graphics_fixture
{
	temporary_folder root;
	// Declared after root and so destroyed before it: the guard is done before the temporary
	// folder goes.
	current_folder_guard keep_folder;

	void SetUp() override
	{
		graphics_fixture::SetUp();
		std::filesystem::create_directories(root.file("fxdrask"));
		std::filesystem::create_directories(root.file("common/3ddata"));
		write_text_file(root.file("install.log"), "");
		// The leading ".." of bank_path is resolved from here, one level below the root.
		ASSERT_EQ(chdir(root.file("fxdrask").c_str()), 0);
		platform_set_installation_root(root.path.c_str());
		ASSERT_EQ(initialise_hardware_textures(), 1);
	}
	void TearDown() override
	{
		deinitialise_screens();
		free_system_textures();
		platform_set_installation_root(nullptr);
		graphics_fixture::TearDown();
	}
	void write_bank(const std::vector<std::uint8_t> &bytes)
	{
		std::ofstream f(root.file("common/3ddata/textures.bin"), std::ios::binary | std::ios::trunc);
		f.write(reinterpret_cast<const char *>(bytes.data()), (std::streamsize)bytes.size());
	}
	// A texel of a locked level.
	static std::uint16_t texel(system_texture *t, int level, int x, int y)
	{
		EXPECT_EQ(lock_system_texture_level(t, level), 1);
		// The pitch counts bytes, so the row offset is added to a byte pointer and x then steps in
		// 16-bit texels.
		std::uint16_t v = reinterpret_cast<const std::uint16_t *>(reinterpret_cast<const std::uint8_t *>(get_system_texture_data(t)) + y * get_system_texture_pitch(t))[x];
		unlock_system_texture(t);
		return v;
	}
};

// The builder's palette entry as 565, 1555 and 4444 colour bits.
inline std::uint16_t palette_565(int i)
{
	// For i = 100 the channels are 100, 300 & 255 = 44 and 155, which pack to 12, 11 and 19, or
	// 0x6173.
	int r = i, g = (i * 3) & 255, b = 255 - i;
	return (std::uint16_t)((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
}
inline std::uint16_t palette_1555(int i)
{
	int r = i, g = (i * 3) & 255, b = 255 - i;
	// Bit 15, the alpha bit, stays 0, so a texel with alpha must be masked before comparing.
	return (std::uint16_t)((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
}
inline std::uint16_t palette_4444(int i)
{
	int r = i, g = (i * 3) & 255, b = 255 - i;
	return (std::uint16_t)((r >> 4) << 8 | (g >> 4) << 4 | (b >> 4));
}

// What the rasterizer draws of a 1555 or 4444 texel's colour on a 565 target.
inline std::uint16_t drawn_1555(std::uint16_t t)
{
	int r = (t >> 10) & 31, g = (t >> 5) & 31, b = t & 31;
	// Green grows from five bits to six by repeating its top bit: 31 becomes 63 and 16 becomes 33.
	return (std::uint16_t)(r << 11 | (g << 1 | g >> 4) << 5 | b);
}
inline std::uint16_t drawn_4444(std::uint16_t t)
{
	int r = (t >> 8) & 15, g = (t >> 4) & 15, b = t & 15;
	// Repeating the top bits keeps full intensity full: 15 becomes 31 in red and blue, 63 in
	// green.
	return (std::uint16_t)((r << 1 | r >> 3) << 11 | (g << 2 | g >> 2) << 5 | (b << 1 | b >> 3));
}
