#pragma once
// The device fixture with plain white textures at the system texture numbers the sky
// uses, and a helper that writes the target as a picture beside the test's build folder.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/3d/device_fixture.h"
#include "engine/graphics/textures.h"

enum
{
	TEST_BOLT_TEXTURE = 759,
	TEST_FLASH_TEXTURE = 762,
	TEST_MOON_TEXTURE = 769,
	TEST_SNOW_TEXTURE = 785,
	TEST_SUN_TEXTURE = 791,
	TEST_GLARE_TEXTURE = 792,
};

template <int target_width, int target_height>
struct sky_fixture : device_fixture<target_width, target_height>
{
	std::vector<int> made;

	void SetUp() override
	{
		device_fixture<target_width, target_height>::SetUp();
		set_d3d_hardware_texture_function(get_hardware_texture_interface);
		for (int index : {TEST_BOLT_TEXTURE, TEST_FLASH_TEXTURE, TEST_MOON_TEXTURE, TEST_SNOW_TEXTURE, TEST_SUN_TEXTURE, TEST_GLARE_TEXTURE})
			make_white_texture(index);
	}

	void TearDown() override
	{
		for (int index : made)
		{
			raster_destroy_texture(system_textures[index].texture);
			system_textures[index] = {};
		}
		device_fixture<target_width, target_height>::TearDown();
	}

	// Opaque white 565 texels: a textured square draws in its vertex colour.
	void make_white_texture(int index)
	{
		system_texture &t = system_textures[index];
		t.type = TEXTURE_TYPE_COLOUR;
		t.in_use = 1;
		t.width = t.height = 8;
		t.texture = raster_create_texture(RASTER_TEXEL_565, 8, 8, 1);
		std::uint16_t *texels = raster_get_texture_texels(t.texture, 0, nullptr);
		for (int i = 0; i < 64; i++)
			texels[i] = 0xFFFF;
		raster_texture_changed(t.texture);
		made.push_back(index);
	}

	// In the current folder: the test's build folder when run by the suite.
	static std::string picture_path(const std::string &name)
	{
		return std::filesystem::current_path() / name;
	}
};
