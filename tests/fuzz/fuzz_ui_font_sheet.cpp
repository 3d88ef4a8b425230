// UI font sheets as the fonts are cut from them: the header, the cells and the
// glyph widths measured from the alpha plane; every character is measured.

#include <vector>

#include "engine/ui/ui_font.h"
#include "tests/fuzz/fuzz_files.h"

namespace {

void write_seeds(const std::string &folder)
{
	// 26 x 5 cells of 4 x 6, glyphs of growing width
	const int width = 4 * UI_FONT_SHEET_COLUMNS, height = 6 * UI_FONT_SHEET_ROWS;
	std::vector<std::uint8_t> sheet = {(std::uint8_t)width, 0, (std::uint8_t)height, 0};
	sheet.resize(4 + (std::size_t)width * height * 3, 0xff);
	for (int y = 0; y < height; y++)
		for (int x = 0; x < width; x++)
			sheet[4 + (std::size_t)width * height * 2 + (std::size_t)y * width + x] = (std::uint8_t)(x % 4 <= (x / 4) % 3 ? 0 : 255);
	write_seed(folder, "sheet.rga", sheet);
}

}  // namespace

FUZZ_TARGET_SEEDS(write_seeds)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	initialise_ui_fonts();
	read_fuzz_input([&] {
		create_ui_font_from_file_data(data, (std::int64_t)size, 3);
		char text[257];
		for (int i = 0; i < 256; i++)
			text[i] = (char)(i == 0 ? 1 : i);
		text[256] = 0;
		get_ui_font_string_width(text);
	});
	deinitialise_ui_fonts();
	return 0;
}
