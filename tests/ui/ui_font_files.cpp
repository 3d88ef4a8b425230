// Takes the generated "ui fonts" once and converts every sheet as the program does.

#include "tests/ui/ui_font_files.h"

#include <unistd.h>

#include <fstream>
#include <iterator>

#include "engine/graphics/convert_graphics_formats.h"
#include "engine/system/memory.h"
#include "source/misc/graphics_files.h"
#include "tests/support/demo_installation.h"
#include "tests/support/test_support.h"

namespace {

generated_ui_fonts fonts;

}  // namespace

// The first call does all the work and later calls return the same object. The flag is set before
// the work starts, so a failure is kept too and not tried again: callers check ok and read error.
const generated_ui_fonts &get_generated_ui_fonts(void)
{
	// Static, so that the folder outlives this call and game_folder stays usable by later tests.
	static temporary_folder installation;
	static bool made;
	if (made)
		return fonts;
	made = true;
	std::string error;
	if (!copy_demo_installation(installation.path, {"ui fonts"}, &error))
	{
		fonts.error = error;
		return fonts;
	}
	fonts.game_folder = installation.path + "/fxdrask";
	// Puts the caller's folder back on each return below, the early ones included.
	current_folder_guard keep;
	if (chdir(fonts.game_folder.c_str()) != 0)
	{
		fonts.error = "no game folder";
		return fonts;
	}
	initialise_memory_blocks();
	for (int row = FIRST_UI_FONT_GRAPHICS_FILE; row < FIRST_UI_FONT_GRAPHICS_FILE + NUM_UI_FONT_GRAPHICS_FILES; row++)
	{
		char source[256], destination[256];
		if (!find_graphics_source_file(row, source, sizeof(source)))
		{
			fonts.error = std::string("no sheet for ") + graphics_files[row].name;
			// The early return has to release the blocks as the normal end does.
			deinitialise_memory_blocks();
			return fonts;
		}
		get_converted_graphics_file_path(row, destination, sizeof(destination));
		graphics_converter_functions[graphics_files[row].converter](source, destination);
		std::string path = destination;
		// The converted path uses backslashes, which a POSIX file system takes for ordinary
		// characters of a name.
		for (char &c : path)
			if (c == '\\')
				c = '/';
		std::ifstream in(fonts.game_folder + "/" + path, std::ios::binary);
		fonts.converted[graphics_files[row].name] = std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
	}
	deinitialise_memory_blocks();
	// Reached only when every row had a source sheet, so ok means that converted has an entry for
	// each font name.
	fonts.ok = true;
	return fonts;
}
