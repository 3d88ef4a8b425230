// The UI font sheets of the graphics table: 26 x 5 cells of anti-aliased glyphs
// rendered from the DejaVu fonts, one Photoshop source per sheet beside where its
// converted file goes. The
// colour plane holds the font's colour everywhere; the alpha channel is 0 where the
// glyph covers a pixel fully and 255 where it does not touch it.

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/graphics/psd.h"
#include "engine/ui/ui_font.h"
#include "source/misc/graphics_files.h"
#include "tools/fxgen/generator.h"

namespace {


const char *const font_folder = "/usr/share/fonts/truetype/dejavu/";

struct sheet_colour
{
	const char *suffix;
	unsigned char red, green, blue;
};

// Longer suffixes first: "GY" before "Y", "BK" before "B".
const sheet_colour sheet_colours[] = {
	{"BK", 0, 0, 0},
	{"DG", 70, 70, 70},
	{"GY", 160, 160, 160},
	{"W", 255, 255, 255},
	{"B", 90, 150, 255},
	{"G", 40, 220, 60},
	{"O", 255, 150, 20},
	{"R", 255, 50, 40},
	{"Y", 255, 230, 40},
};

struct sheet_style
{
	std::string face_file;
	int pixel_size;
	sheet_colour colour;
};

// The name says the face, the size in pixels and the colour.
sheet_style get_sheet_style(const std::string &name)
{
	sheet_style style;
	std::size_t digits = name.find_first_of("0123456789");
	std::size_t after = name.find_first_not_of("0123456789", digits);
	std::string face = name.substr(0, digits);
	std::string suffix = after == std::string::npos ? "" : name.substr(after);
	style.pixel_size = std::atoi(name.substr(digits, after - digits).c_str());
	if (face == "MONO")
		style.face_file = "DejaVuSansMono.ttf";
	else if (face == "ADS")
		style.face_file = "DejaVuSans-Bold.ttf";
	else
		style.face_file = "DejaVuSans.ttf";
	style.colour = {"W", 255, 255, 255};
	for (const sheet_colour &c : sheet_colours)
		if (suffix == c.suffix)
		{
			style.colour = c;
			break;
		}
	return style;
}

struct rendered_glyph
{
	int left, top, width, height;
	std::vector<unsigned char> coverage;
};

std::vector<unsigned char> render_sheet(FT_Library library, const sheet_style &style, int *sheet_width, int *sheet_height)
{
	std::string path = std::string(font_folder) + style.face_file;
	FT_Face face;
	if (FT_New_Face(library, path.c_str(), 0, &face))
		throw std::runtime_error("cannot open the font " + path);
	FT_Set_Pixel_Sizes(face, 0, (FT_UInt)style.pixel_size);
	// the cell reaches from the highest accent to the lowest descender
	int ascender = (int)((face->size->metrics.ascender + 63) >> 6);
	int descender = (int)((-face->size->metrics.descender + 63) >> 6);
	std::vector<int> bitmap_tops(NUM_UI_FONT_CHARACTERS, 0);

	std::vector<rendered_glyph> glyphs(NUM_UI_FONT_CHARACTERS);
	int cell_width = 1;
	for (int i = 0; i < NUM_UI_FONT_CHARACTERS; i++)
	{
		rendered_glyph &g = glyphs[i];
		g = {};
		if (i == UI_FONT_BLANK_CHARACTER)
			continue;
		// the sheet's bytes are Windows-1252, which is Latin-1 for every one of them
		FT_ULong code = ui_font_character_set[i];
		if (FT_Load_Char(face, code, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL))
			continue;
		FT_Bitmap &bitmap = face->glyph->bitmap;
		g.left = std::max(0, (int)face->glyph->bitmap_left);
		bitmap_tops[i] = face->glyph->bitmap_top;
		ascender = std::max(ascender, (int)face->glyph->bitmap_top);
		descender = std::max(descender, (int)bitmap.rows - face->glyph->bitmap_top);
		g.width = (int)bitmap.width;
		g.height = (int)bitmap.rows;
		g.coverage.resize((std::size_t)g.width * g.height);
		for (int y = 0; y < g.height; y++)
			std::memcpy(&g.coverage[(std::size_t)y * g.width], bitmap.buffer + (std::ptrdiff_t)y * bitmap.pitch, (std::size_t)g.width);
		cell_width = std::max(cell_width, g.left + g.width + 1);
	}
	FT_Done_Face(face);

	for (int i = 0; i < NUM_UI_FONT_CHARACTERS; i++)
		glyphs[i].top = ascender - bitmap_tops[i];
	int cell_height = ascender + descender + 1;
	int width = cell_width * UI_FONT_SHEET_COLUMNS, height = cell_height * UI_FONT_SHEET_ROWS;
	std::vector<unsigned char> rgba((std::size_t)width * height * 4);
	for (std::size_t p = 0; p < rgba.size(); p += 4)
	{
		rgba[p] = style.colour.red;
		rgba[p + 1] = style.colour.green;
		rgba[p + 2] = style.colour.blue;
		rgba[p + 3] = 255;
	}
	for (int i = 0; i < NUM_UI_FONT_CHARACTERS; i++)
	{
		const rendered_glyph &g = glyphs[i];
		int cell_x = (i % UI_FONT_SHEET_COLUMNS) * cell_width, cell_y = (i / UI_FONT_SHEET_COLUMNS) * cell_height;
		for (int y = 0; y < g.height; y++)
			for (int x = 0; x < g.width; x++)
			{
				int sx = g.left + x, sy = g.top + y;
				if (sx < 0 || sx >= cell_width || sy < 0 || sy >= cell_height)
					continue;
				std::size_t p = ((std::size_t)(cell_y + sy) * width + cell_x + sx) * 4;
				rgba[p + 3] = (unsigned char)(255 - g.coverage[(std::size_t)y * g.width + x]);
			}
	}
	*sheet_width = width;
	*sheet_height = height;
	return rgba;
}

void generate_ui_fonts(const generator_context &context)
{
	FT_Library library;
	if (FT_Init_FreeType(&library))
		throw std::runtime_error("FreeType does not start");
	std::set<std::string> written;
	for (int i = FIRST_UI_FONT_GRAPHICS_FILE; i < FIRST_UI_FONT_GRAPHICS_FILE + NUM_UI_FONT_GRAPHICS_FILES; i++)
	{
		const graphics_file &row = graphics_files[i];
		// one sheet serves two rows of the table
		if (!row.enabled || !written.insert(row.name).second)
			continue;
		std::string folder = graphics_folders[row.folder].destination;
		for (char &c : folder)
			if (c == '\\')
				c = '/';
		make_folders(context.game_folder + "/" + folder);
		int width = 0, height = 0;
		std::vector<unsigned char> rgba = render_sheet(library, get_sheet_style(row.name), &width, &height);
		std::string path = context.game_folder + "/" + folder + row.name + "." + row.source_extension;
		write_file_bytes(path, make_psd_channels_file(width, height, 4, rgba.data()));
	}
	FT_Done_FreeType(library);
}

}  // namespace

FXGEN_REGISTER("ui fonts", 21, generate_ui_fonts);
