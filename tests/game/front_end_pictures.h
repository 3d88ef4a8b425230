#pragma once
// Distinct stand-ins for loaded menu graphics, so that the picture an object shows can be
// told apart: a 1 x 1 rgb_alpha graphic each, put in place and taken away again.

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "source/misc/graphics_files.h"

struct front_end_picture
{
	int folder;
	const char *name;
};

struct fake_front_end_pictures
{
	struct fake_graphic
	{
		int index;
		std::vector<std::uint8_t> bytes = {1, 0, 1, 0, 0, 0, 0};
	};
	std::vector<fake_graphic> graphics;

	void put(std::initializer_list<front_end_picture> pictures)
	{
		graphics.reserve(pictures.size());
		for (const front_end_picture &p : pictures)
		{
			int index = get_graphics_file_index(p.folder, p.name, nullptr);
			ASSERT_GE(index, 0) << p.name;
			graphics.push_back({index});
		}
		for (fake_graphic &g : graphics)
			graphics_files[g.index].data = g.bytes.data();
	}

	void take_away(void)
	{
		for (const fake_graphic &g : graphics)
			graphics_files[g.index].data = nullptr;
		graphics.clear();
	}
};
