// The generated main menu, as the game loads it: its picture buttons show their
// picture only while pressed, so the background must carry their normal look.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/graphics/convert_graphics_formats.h"
#include "source/misc/graphics_files.h"
#include "tests/images/image_fixtures.h"
#include "tests/support/demo_installation.h"
#include "tests/support/test_support.h"

namespace
{
const std::uint16_t *loaded_pixels(int folder, const char *name, int *width)
{
	const void *data = get_graphics_file_data(get_graphics_file_index(folder, name, nullptr));
	if (!data)
		return nullptr;
	*width = get_converted_graphic_width(data);
	return get_rgb_graphic_pixels(data);
}
}

TEST(menu_art, the_main_menu_background_carries_each_button_and_a_press_shows)
{
	image_test_folder folder;
	std::string error;
	ASSERT_TRUE(copy_demo_installation(folder.root.path, {"graphics"}, &error)) << error;
	for (int group = 0; group < 2; group++)
	{
		while (!convert_next_graphics_file(group))
		{
		}
		load_graphics_group(group);
	}

	struct { const char *picture; int x, y, width, height; } buttons[] = {
		{"MAINPLAY", 118, 328, 170, 38}, {"MAINMULT", 349, 369, 258, 38},
		{"MAINOPTI", 354, 327, 202, 39}, {"MAINCOMB", 42, 367, 244, 36},
	};
	for (int side : {GRAPHICS_FOLDER_UI_FALXON, GRAPHICS_FOLDER_UI_DRASK})
	{
		int width = 0;
		const std::uint16_t *menu = loaded_pixels(side, "MAIN", &width);
		ASSERT_TRUE(menu) << side;
		ASSERT_EQ(width, 640);
		for (const auto &b : buttons)
		{
			SCOPED_TRACE(std::string(b.picture) + " in folder " + std::to_string(side));
			int lit_width = 0;
			const std::uint16_t *lit = loaded_pixels(GRAPHICS_FOLDER_UI_FALXON, b.picture, &lit_width);
			ASSERT_TRUE(lit);
			ASSERT_EQ(lit_width, b.width);
			// the button stands out from the background just beside it, row by row,
			// and the lit picture drawn over it differs from that normal look
			int unlike_beside = 0, unlike_lit = 0, varied_rows = 0;
			for (int y = 0; y < b.height; y++)
			{
				const std::uint16_t *row = menu + (std::size_t)(b.y + y) * 640;
				std::uint16_t beside = row[b.x - 2];
				bool varied = false;
				for (int x = 0; x < b.width; x++)
				{
					std::uint16_t normal = row[b.x + x];
					unlike_beside += normal != beside;
					unlike_lit += normal != lit[(std::size_t)y * b.width + x];
					varied |= normal != row[b.x + b.width / 2];
				}
				varied_rows += varied;
			}
			const int area = b.width * b.height;
			EXPECT_GT(unlike_beside, area * 9 / 10);
			EXPECT_GT(unlike_lit, area * 9 / 10);
			EXPECT_GT(varied_rows, b.height / 3) << "no label or edges";
		}
	}
	unload_graphics();
}
