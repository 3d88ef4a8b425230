// The generator's UI font sheets: every sheet of the graphics table, in the layout the
// fonts read, converted the way the program converts them.

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "engine/graphics/psd.h"
#include "engine/system/memory.h"
#include "engine/ui/ui_font.h"
#include "source/misc/graphics_files.h"
#include "tests/support/test_support.h"
#include "tests/ui/ui_font_files.h"

namespace {

// Source sheets are looked up relative to the game folder, hence the change of folder first.
// Dimensions must divide evenly by 26 and 5, as the font cutter uses one whole-pixel cell size for
// all glyphs.
TEST(ui_font_sheets_test, every_font_row_has_a_sheet_of_26_by_5_cells_sized_by_its_name)
{
	const generated_ui_fonts &fonts = get_generated_ui_fonts();
	ASSERT_TRUE(fonts.ok) << fonts.error;
	current_folder_guard keep;
	ASSERT_EQ(chdir(fonts.game_folder.c_str()), 0);
	initialise_memory_blocks();
	int heights[4] = {};
	// Ordered from the largest to the smallest. A name that no row carries leaves its height at 0,
	// which fails one of the comparisons after the loop.
	const char *sized[4] = {"ARIAL22W", "ARIAL15W", "ARIAL11W", "ARIAL8W"};
	for (int row = FIRST_UI_FONT_GRAPHICS_FILE; row < FIRST_UI_FONT_GRAPHICS_FILE + NUM_UI_FONT_GRAPHICS_FILES; row++)
	{
		char source[256];
		ASSERT_EQ(find_graphics_source_file(row, source, sizeof(source)), 1) << graphics_files[row].name;
		int width = 0, height = 0, channels = 0;
		unsigned char *pixels = load_psd_file(source, &width, &height, &channels);
		// Only the dimensions are wanted; the pixels belong to the caller and are freed at once.
		free_memory(pixels);
		EXPECT_EQ(channels, 4) << source;
		EXPECT_EQ(width % UI_FONT_SHEET_COLUMNS, 0) << source;
		EXPECT_EQ(height % UI_FONT_SHEET_ROWS, 0) << source;
		for (int i = 0; i < 4; i++)
			if (std::string(graphics_files[row].name) == sized[i])
				heights[i] = height / UI_FONT_SHEET_ROWS;
	}
	EXPECT_GT(heights[0], heights[1]);
	EXPECT_GT(heights[1], heights[2]);
	EXPECT_GT(heights[2], heights[3]);
	// Also fails if the smallest size was not found at all.
	EXPECT_GE(heights[3], 8);
	deinitialise_memory_blocks();
}

TEST(ui_font_sheets_test, a_converted_sheet_makes_a_font_with_a_glyph_for_every_character)
{
	const generated_ui_fonts &fonts = get_generated_ui_fonts();
	ASSERT_TRUE(fonts.ok) << fonts.error;
	initialise_memory_blocks();
	initialise_ui_fonts();
	// at throws for a name that was not converted, where operator[] could not be used on the const
	// map.
	const std::vector<std::uint8_t> &sheet = fonts.converted.at("ARIAL15R");
	ui_font *font = create_ui_font_from_file_data(sheet.data(), (std::int64_t)sheet.size(), 0);
	for (int i = 0; i < NUM_UI_FONT_CHARACTERS; i++)
	{
		if (i != UI_FONT_BLANK_CHARACTER)
		{
			// A width is the last inked column plus two, so 3 asks for ink in column 1 or beyond.
			EXPECT_GE(font->glyphs[i].width, 3) << "glyph " << i << " has no ink";
		}
	}
	// The blank has no ink to measure and gets a third of the cell, rounded down.
	EXPECT_EQ(font->glyphs[UI_FONT_BLANK_CHARACTER].width, font->cell_width / 3);
	EXPECT_GT(get_ui_font_string_width("W"), get_ui_font_string_width("i"));
	// the colour plane is the red of the name
	std::uint16_t pixel = font->glyphs[0].pixels[0];
	// In 565 red has five bits and green six, so this asks for at least 25 of 31 in red and at
	// most 19 of 63 in green.
	EXPECT_GT(pixel >> 11, 24);
	EXPECT_LT((pixel >> 5) & 0x3f, 20);
	deinitialise_ui_fonts();
	deinitialise_memory_blocks();
}

}  // namespace
