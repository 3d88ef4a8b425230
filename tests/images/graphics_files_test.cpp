/*
 * Takes the rows of the graphics table through their whole life: finding a source, converting it,
 * logging it, loading the result and unloading it again. Each installation is built in a temporary
 * folder that is also the current folder, which is why game paths are relative. A group is
 * converted first and loaded afterwards; a conversion writes its file and then one line in
 * install.log. The table's data pointers, the graphics_converted option, the thread count and the
 * colour masks are global, so tests that change them put them back. A conversion that fails must
 * leave neither a file nor a log line.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <sstream>
#include <unistd.h>

#include "engine/graphics/convert_graphics_formats.h"
#include "engine/graphics/psd.h"
#include "engine/platform/paths.h"
#include "source/global_options.h"
#include "source/misc/graphics_files.h"
#include "tests/images/image_fixtures.h"
#include "tests/support/demo_installation.h"
#include "tests/support/test_support.h"

namespace
{
int count_enabled(int group)
{
	int n = 0;
	for (const graphics_file &row : graphics_files)
		n += row.enabled && row.group == group;
	return n;
}

int index_of(int folder, const char *name, const char *extension = nullptr)
{
	return get_graphics_file_index(folder, name, extension);
}

// The font rows form one block of the table, tested as a half-open range. They are treated apart
// because the generated installation has no font sheets.
bool is_font_row(int i)
{
	return i >= FIRST_UI_FONT_GRAPHICS_FILE && i < FIRST_UI_FONT_GRAPHICS_FILE + NUM_UI_FONT_GRAPHICS_FILES;
}

std::vector<std::string> read_lines(const std::string &path)
{
	std::istringstream in(read_text_file(path));
	std::vector<std::string> lines;
	// getline removes the line feed but keeps a carriage return, and an empty file gives no lines
	// at all.
	for (std::string line; std::getline(in, line);)
		lines.push_back(line);
	return lines;
}

// A small installation: ROOT/fxdrask is the current folder; ROOT/install.log exists.
struct conversion_installation
{
	image_test_folder folder;
	// The log has to exist beforehand: recording an installed file does not create one.
	conversion_installation() { write_text_file(folder.root.file("install.log"), ""); }
	std::string log(void) const { return folder.root.file("install.log"); }
	// A four-channel source written below the root.
	void source(const std::string &below_root, int width, int height)
	{
		std::filesystem::create_directories(std::filesystem::path(folder.root.file(below_root)).parent_path());
		bytes rgba((std::size_t)width * height * 4, 0);
		// Every fourth byte is alpha 0, so the whole picture is opaque; the other bytes vary with
		// their position and wrap at 256.
		for (std::size_t i = 0; i < rgba.size(); i++)
			rgba[i] = (std::uint8_t)(i % 4 == 3 ? 0 : i * 3);
		// The current folder is ROOT/fxdrask, so going up one level reaches the same file whose
		// folders were just created through the host path.
		std::string game_path = "..\\" + below_root;
		save_psd_channels_file(game_path.c_str(), width, height, 4, rgba.data());
	}
	void tidy(void)
	{
		unload_graphics();
	}
	// Runs before the folder member is destroyed, so loaded graphics are dropped while the
	// installation is still there, and the next test finds the table empty.
	~conversion_installation() { tidy(); }
};
}

// Users address rows by number or by offset from the first row of a set. Inserting, removing or
// moving a row shifts everything behind it, and these checks show which users are affected.
TEST(graphics_files, the_table_holds_what_its_users_address)
{
	EXPECT_EQ(count_enabled(0), 45);
	EXPECT_EQ(count_enabled(1), 225);

	// the planner's symbol numbers
	EXPECT_EQ(index_of(GRAPHICS_FOLDER_UI_COMMON, "US_AAA"), 386);
	EXPECT_EQ(index_of(GRAPHICS_FOLDER_UI_COMMON, "US_SML4"), 404);
	EXPECT_EQ(index_of(GRAPHICS_FOLDER_UI_COMMON, "US_SML8"), 405);
	EXPECT_EQ(index_of(GRAPHICS_FOLDER_UI_COMMON, "US_WPNV"), 409);
	EXPECT_EQ(index_of(GRAPHICS_FOLDER_UI_COMMON, "US_GSHP"), 415);
	EXPECT_EQ(index_of(GRAPHICS_FOLDER_UI_COMMON, "CIS_SML4"), 435);
	EXPECT_EQ(index_of(GRAPHICS_FOLDER_UI_COMMON, "CIS_SML8"), 436);
	EXPECT_EQ(index_of(GRAPHICS_FOLDER_UI_COMMON, "CIS_WPNV"), 440);
	EXPECT_STREQ(graphics_files[446].name, "CIS_GFRP");
	EXPECT_EQ(graphics_files[410].converter, CONVERT_PSD_TO_RGB_ALPHA);   // masked waypoint symbol

	// the cockpit sets by offset from their first row
	EXPECT_STREQ(graphics_files[FIRST_FALXON_COCKPIT_GRAPHICS_FILE].name, "U40_L90");
	EXPECT_STREQ(graphics_files[FIRST_FALXON_COCKPIT_GRAPHICS_FILE + 28].name, "LHS_MFD");
	EXPECT_STREQ(graphics_files[FIRST_FALXON_COCKPIT_GRAPHICS_FILE + 44].destination_extension, "MSK");
	EXPECT_STREQ(graphics_files[FIRST_FALXON_COCKPIT_GRAPHICS_FILE + 46].name, "WPN_MFD");
	EXPECT_STREQ(graphics_files[FIRST_DRASK_COCKPIT_GRAPHICS_FILE + 28].name, "CRT");
	EXPECT_STREQ(graphics_files[FIRST_DRASK_COCKPIT_GRAPHICS_FILE + 45].name, "TWD");
	EXPECT_EQ(graphics_files[FIRST_FALXON_COCKPIT_GRAPHICS_FILE + FALXON_COCKPIT_GRAPHICS_SET_SIZE].folder, GRAPHICS_FOLDER_FALXON_LEVEL2);
	// The Falxon set is followed directly by its second level, while the row behind the Drask set
	// must be a disabled one.
	EXPECT_FALSE(graphics_files[FIRST_DRASK_COCKPIT_GRAPHICS_FILE + DRASK_COCKPIT_GRAPHICS_SET_SIZE].enabled);

	// every picture the front end loads is there, in the folders it looks in
	struct { int folder; const char *name; } wanted[] = {
		{GRAPHICS_FOLDER_UI_FALXON, "CAMPOVER"}, {GRAPHICS_FOLDER_UI_FALXON, "AITOOL"},
		{GRAPHICS_FOLDER_UI_FALXON, "FARP"}, {GRAPHICS_FOLDER_UI_DRASK, "FARP"},
		{GRAPHICS_FOLDER_UI_FALXON, "AIRBASE"}, {GRAPHICS_FOLDER_UI_DRASK, "AIRBASE"},
		{GRAPHICS_FOLDER_UI_FALXON, "SHIP"}, {GRAPHICS_FOLDER_UI_DRASK, "SHIP"},
		{GRAPHICS_FOLDER_UI_FALXON, "DYN_MIS"}, {GRAPHICS_FOLDER_UI_DRASK, "DYN_MIS"},
		{GRAPHICS_FOLDER_UI_FALXON, "MAIN"}, {GRAPHICS_FOLDER_UI_DRASK, "MAIN"},
		{GRAPHICS_FOLDER_UI_FALXON, "GUNSHPAU"}, {GRAPHICS_FOLDER_UI_COMMON, "UA_DTOP"},
	};
	for (const auto &w : wanted)
	{
		int i = index_of(w.folder, w.name);
		// The index is tested before it is used as a subscript, and ASSERT leaves the test instead
		// of reading outside the table.
		ASSERT_GE(i, 0) << w.name;
		EXPECT_TRUE(graphics_files[i].enabled) << w.name;
		EXPECT_EQ(graphics_files[i].group, 1) << w.name;
	}

	// each converter writes the extension its row names
	for (const graphics_file &row : graphics_files)
	{
		std::string extension = row.destination_extension;
		// An RGB row may also name the converter that adds alpha, as the masked symbols do. An
		// extension other than RGB, RGA and RLE is taken to be a mask.
		std::set<int> allowed = extension == "RGB" ? std::set<int>{CONVERT_PSD_TO_RGB, CONVERT_AND_DITHER_PSD_TO_RGB, CONVERT_PSD_TO_RGB_ALPHA}
			: extension == "RGA" ? std::set<int>{CONVERT_PSD_TO_RGB_ALPHA, CONVERT_AND_DITHER_PSD_TO_RGB_ALPHA}
			: extension == "RLE" ? std::set<int>{CONVERT_AND_DITHER_PSD_TO_RLE}
			: std::set<int>{CONVERT_PSD_TO_ALPHA_MASK};
		EXPECT_TRUE(allowed.count(row.converter)) << row.name;
		EXPECT_STREQ(row.source_extension, "PSD");
	}
}

TEST(graphics_files, a_generated_installation_converts_once_and_logs_each_file_once)
{
	image_test_folder folder;
	std::string error;
	ASSERT_TRUE(copy_demo_installation(folder.root.path, {"graphics"}, &error)) << error;
	std::string log = folder.root.file("install.log");
	ASSERT_TRUE(file_exists_on_disk(log));
	// Log lines hold the full path, so the current folder is needed to build the expected text.
	std::string program_folder = std::filesystem::current_path().string();
	global_options.graphics_converted = 0;

	// the UI font sheets are not part of this installation: passed over, not fatal;
	// two rows of the same converted file ("CIS_GFRP") convert once
	const int fonts = NUM_UI_FONT_GRAPHICS_FILES;
	int expected[2] = {45 - fonts, 225};
	// Missing graphics are counted by row, conversions by file. Once the first CIS_GFRP row is
	// converted the second finds its file present, so 225 rows take 224 conversions.
	int files[2] = {45 - fonts, 224};
	for (int group = 0; group < 2; group++)
	{
		SCOPED_TRACE(group);
		int missing = count_missing_converted_graphics(group);
		EXPECT_EQ(missing, expected[group]);
		int converted = 0;
		// The call returns 0 after converting one file and 1 when nothing is left. The ASSERT_LE
		// in the loop ends the test if the same file were converted again and again.
		while (!convert_next_graphics_file(group))
		{
			converted++;
			ASSERT_LE(converted, missing);
		}
		EXPECT_EQ(converted, files[group]);
		// Finishing group 0 leaves the option at 0; it becomes 1 when group 1 is done.
		EXPECT_EQ(global_options.graphics_converted, group);
	}

	std::vector<std::string> lines = read_lines(log);
	EXPECT_EQ((int)lines.size(), files[0] + files[1]);
	// A set drops duplicates, so equal sizes mean that no line occurs twice.
	EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()).size(), lines.size());
	EXPECT_NE(std::find(lines.begin(), lines.end(), "File Copy: " + program_folder + "/GRAPHICS/UI/FALXON/MAINPLAY.RGB"), lines.end());

	load_graphics_group(0);
	load_graphics_group(1);
	for (int i = 0; i < NUM_GRAPHICS_FILES; i++)
	{
		const graphics_file &row = graphics_files[i];
		// Font rows have neither a source nor a converted file here. Loading passes over them and
		// leaves their data null, as it does for disabled rows.
		if (row.enabled && !is_font_row(i))
			EXPECT_NE(row.data, nullptr) << row.name;
		else
			EXPECT_EQ(row.data, nullptr) << row.name;
	}
	struct { int folder; const char *name; int width, height; } sizes[] = {
		{GRAPHICS_FOLDER_UI_FALXON, "MAIN", 640, 480}, {GRAPHICS_FOLDER_UI_FALXON, "MAINPLAY", 170, 38},
		{GRAPHICS_FOLDER_UI_FALXON, "MAINMULT", 258, 38}, {GRAPHICS_FOLDER_UI_FALXON, "GUNSHP_H", 189, 49},
		{GRAPHICS_FOLDER_UI_FALXON, "PLAN_BU", 120, 28}, {GRAPHICS_FOLDER_UI_COMMON, "POINTER", 10, 20},
		{GRAPHICS_FOLDER_UI_COMMON, "UA_BRIEF", 308, 48}, {GRAPHICS_FOLDER_DRASK_LEVEL1, "CRT", 640, 480},
	};
	for (const auto &s : sizes)
	{
		const void *data = get_graphics_file_data(index_of(s.folder, s.name));
		ASSERT_TRUE(data) << s.name;
		EXPECT_EQ(get_converted_graphic_width(data), s.width) << s.name;
		EXPECT_EQ(get_converted_graphic_height(data), s.height) << s.name;
	}
	// a cockpit panel is a run-length picture with the canopy left open: looking level
	// ahead, the first span is the glareshield's, below the open windscreen
	const void *panel = get_graphics_file_data(FIRST_FALXON_COCKPIT_GRAPHICS_FILE + 17);
	// A run-length graphic has no width and height in front: word 0 is the x and word 1 the y of
	// its first span.
	const std::uint16_t *words = static_cast<const std::uint16_t *>(panel);
	EXPECT_GT(words[1], 200);
	EXPECT_LT(words[1], 480);
	// From here on panel, words and the other data pointers must not be used.
	unload_graphics();
	EXPECT_EQ(get_graphics_file_data(index_of(GRAPHICS_FOLDER_UI_FALXON, "MAIN")), nullptr);

	// the next start finds everything converted and logs nothing more
	std::string before = read_text_file(log);
	for (int group = 0; group < 2; group++)
	{
		EXPECT_EQ(count_missing_converted_graphics(group), 0);
		EXPECT_EQ(convert_next_graphics_file(group), 1);
	}
	EXPECT_EQ(read_text_file(log), before);

	// a changed pixel format deletes them all
	delete_converted_graphics();
	// Clearing the option along with the files makes the state match a fresh installation, and all
	// 225 rows count as missing again.
	EXPECT_EQ(global_options.graphics_converted, 0);
	EXPECT_EQ(count_missing_converted_graphics(1), 225);
	EXPECT_FALSE(file_exists_on_disk("GRAPHICS/UI/FALXON/MAIN.RGB"));
}

TEST(graphics_files, a_failed_conversion_leaves_no_log_line_and_no_file)
{
	conversion_installation install;
	// group 1 starts with "LOGO": a source that is not a PSD
	std::filesystem::create_directories("GRAPHICS/COCKPITS");
	write_text_file("GRAPHICS/COCKPITS/LOGO.PSD", "not an image");
	// Rows without a source are passed over, so LOGO is the one row this call can try. It is the
	// reading of the source that fails.
	EXPECT_FATAL(convert_next_graphics_file(1), "File not a photoshop psd format");
	EXPECT_EQ(read_text_file(install.log()), "");
	EXPECT_FALSE(file_exists_on_disk("GRAPHICS/COCKPITS/LOGO.RGA"));
	EXPECT_FALSE(file_exists_on_disk("GRAPHICS/COCKPITS/LOGO.RGA.new"));
}

TEST(graphics_files, sources_are_found_on_the_graphics_source_drive)
{
	conversion_installation install;
	// The folder drive_z under the root is what the game sees as drive Z:.
	install.source("drive_z/FXDRASK/GRAPHICS/COCKPITS/LOGO.PSD", 6, 4);
	// The source is not here this time, so the folder for the converted file must be made
	// separately.
	std::filesystem::create_directories("GRAPHICS/COCKPITS");
	int logo = index_of(GRAPHICS_FOLDER_COCKPITS, "LOGO");
	char path[256];
	ASSERT_TRUE(find_graphics_source_file(logo, path, sizeof(path)));
	EXPECT_STREQ(path, "Z:\\FXDRASK\\GRAPHICS\\COCKPITS\\LOGO.PSD");
	// Just the rows whose source can be found are counted, hence 1 and not 225.
	EXPECT_EQ(count_missing_converted_graphics(1), 1);
	EXPECT_EQ(convert_next_graphics_file(1), 0);
	EXPECT_TRUE(file_exists_on_disk("GRAPHICS/COCKPITS/LOGO.RGA"));

	// beside the converted file wins over the drive
	install.source("fxdrask/GRAPHICS/COCKPITS/LOGO.PSD", 6, 4);
	// Both copies exist now, and the relative path is tried before the drive.
	ASSERT_TRUE(find_graphics_source_file(logo, path, sizeof(path)));
	EXPECT_STREQ(path, "GRAPHICS\\COCKPITS\\LOGO.PSD");
}

TEST(graphics_files, a_converted_file_gone_while_its_source_is_there_is_fatal_to_load)
{
	conversion_installation install;
	install.source("fxdrask/GRAPHICS/COCKPITS/LOGO.PSD", 6, 4);
	// Loading does not convert a file that is absent altogether. With a source present this is an
	// error, while a row with neither file is passed over.
	EXPECT_FATAL(load_graphics_group(1), "Unable to load file GRAPHICS\\COCKPITS\\LOGO.RGA");
}

TEST(graphics_files, the_installation_log_lists_a_file_once_and_only_when_it_exists)
{
	image_test_folder folder;
	std::string log = folder.root.file("install.log");
	record_installed_file("GRAPHICS\\UI\\FALXON\\MAIN.RGB");
	EXPECT_FALSE(file_exists_on_disk(log));   // no log, no new file

	// a line in the game's own form still counts as listing its file
	write_text_file(log, "File Copy: C:\\FXDRASK\\game.cfg\r\nFile Copy: C:\\FXDRASK\\GRAPHICS\\UI\\FALXON\\MENU.RGB\r\n");
	// The existing lines have another folder, backslashes and carriage returns. They must stay
	// byte for byte as they are, and still count as listing their files.
	const std::string before = read_text_file(log);
	std::string folder_path = std::filesystem::current_path().string();
	record_installed_file("game.cfg");   // already listed
	record_installed_file("GRAPHICS\\UI\\FALXON\\MENU.RGB");
	record_installed_file("GRAPHICS\\UI\\FALXON\\MAIN.RGB");
	record_installed_file("GRAPHICS\\UI\\FALXON\\MAIN.RGB");   // listed by the line just written
	// new lines use one separator throughout
	EXPECT_EQ(read_text_file(log), before + "File Copy: " + folder_path + "/GRAPHICS/UI/FALXON/MAIN.RGB\n");
}

TEST(graphics_files, a_converted_file_cut_short_or_grown_is_converted_again)
{
	conversion_installation install;
	install.source("fxdrask/GRAPHICS/COCKPITS/LOGO.PSD", 6, 4);
	ASSERT_EQ(convert_next_graphics_file(1), 0);
	const std::string converted = "GRAPHICS/COCKPITS/LOGO.RGA";
	const bytes whole = read_bytes(converted);
	// A 6 x 4 picture takes 4 header bytes and 24 pixels of 3 bytes, 76 in all. The sizes tried
	// below are 0, 4, 75 and 78.
	ASSERT_EQ(whole.size(), 4u + 6 * 4 * 3);

	for (std::size_t size : {(std::size_t)0, (std::size_t)4, whole.size() - 1, whole.size() + 2})
	{
		SCOPED_TRACE(size);
		bytes damaged = whole;
		damaged.resize(size, 0);
		write_bytes(converted, damaged);
		// A file of the wrong size counts as missing, so the normal conversion replaces it. This
		// works because the source is still there.
		EXPECT_EQ(count_missing_converted_graphics(1), 1);
		EXPECT_EQ(convert_next_graphics_file(1), 0);
		EXPECT_EQ(read_bytes(converted), whole);
	}

	// a start that converts nothing still mends it before drawing it
	write_bytes(converted, bytes(whole.begin(), whole.begin() + 4));
	// The group is loaded without a conversion step before it; loading notices the bare header,
	// converts the source again and then reads the mended file.
	load_graphics_group(1);
	const void *logo = get_graphics_file_data(index_of(GRAPHICS_FOLDER_COCKPITS, "LOGO"));
	ASSERT_TRUE(logo);
	EXPECT_EQ(get_converted_graphic_width(logo), 6);
	EXPECT_EQ(read_bytes(converted), whole);
	unload_graphics();
}

TEST(graphics_files, a_damaged_converted_file_without_its_source_is_fatal_and_named)
{
	conversion_installation install;
	install.source("fxdrask/GRAPHICS/COCKPITS/LOGO.PSD", 6, 4);
	ASSERT_EQ(convert_next_graphics_file(1), 0);
	std::filesystem::remove("GRAPHICS/COCKPITS/LOGO.PSD");
	std::filesystem::resize_file("GRAPHICS/COCKPITS/LOGO.RGA", 4);
	// A damaged file with no source is not counted, so the conversion step does not report it.
	// Loading is where it must stop.
	EXPECT_EQ(count_missing_converted_graphics(1), 0);   // nothing to convert it from
	const std::string on_disk = std::filesystem::absolute("GRAPHICS/COCKPITS/LOGO.RGA").lexically_normal().string();
	// The message gives the game's path and also the absolute path on disk, so both are built into
	// the expected text.
	EXPECT_FATAL(load_graphics_group(1), "Converted graphic GRAPHICS\\COCKPITS\\LOGO.RGA (" + on_disk + ") is damaged");
}

TEST(graphics_files, ui_fonts_have_the_numbers_the_screens_use)
{
	const struct { int font; const char *sheet; } uses[] = {
		{0, "ARIAL22W"},    // loading screen, game type buttons
		{2, "ARIA22DG"},    // game type places without text
		{7, "ARIAL22Y"},    // the chosen game type
		{8, "ARIAL15R"},
		{10, "ARIAL15W"},   // the exit screen's caption
		{15, "ARIAL11W"},
		{16, "ARIA11BK"},
		{23, "ARIAL11Y"},
		{24, "ADS11W"},
		{37, "MONO7"},
		{38, "ARIAL8W"},
		{39, "ARIAL8Y"},
	};
	for (const auto &use : uses)
		EXPECT_STREQ(ui_font_graphics_names[use.font], use.sheet) << use.font;

	// every font sheet row makes one font, ARIA11BK's two rows one between them
	std::set<std::string> rows, fonts(std::begin(ui_font_graphics_names), std::end(ui_font_graphics_names));
	for (int i = FIRST_UI_FONT_GRAPHICS_FILE; i < FIRST_UI_FONT_GRAPHICS_FILE + NUM_UI_FONT_GRAPHICS_FILES; i++)
		rows.insert(graphics_files[i].name);
	// The sets hold the same names when no sheet lacks a font and no font lacks a sheet. The size
	// check below then shows that no font name is used twice.
	EXPECT_EQ(fonts, rows);
	EXPECT_EQ(fonts.size(), (std::size_t)NUM_UI_FONTS);
}

TEST(graphics_files, the_generator_stops_on_a_full_disk_and_leaves_no_file_cut_short)
{
	image_test_folder folder;
	std::string out;
	// files of at most 64 KiB: the first larger picture cannot be written
	const int status = run_command("sh -c \"trap '' XFSZ; ulimit -f 64; exec " + std::string(FXGEN_EXECUTABLE) + " " + folder.root.path + " graphics\" 2>&1", &out);
	EXPECT_NE(status, 0) << out;
	EXPECT_NE(out.find("fxgen: cannot write"), std::string::npos) << out;
	std::size_t files = 0;
	for (const auto &entry : std::filesystem::recursive_directory_iterator(folder.root.path))
	{
		if (!entry.is_regular_file())
			continue;
		files++;
		EXPECT_NE(entry.path().extension(), ".new") << entry.path();
		// A picture cut off by the limit would be exactly as large as the limit, so the comparison
		// is strict.
		EXPECT_LT(entry.file_size(), 64u * 1024) << entry.path();
	}
	// Without this the loop would also pass on an empty folder.
	EXPECT_GT(files, 0u);
}

namespace
{
// A small set of sources for group 1 covering each converter the table uses, a source two
// rows read (SPRITES) and a converted file two rows name (CIS_GFRP).
struct threaded_conversion_set
{
	// Must come first: it sets up the folder that the sources are written into, and it is
	// destroyed last.
	conversion_installation install;
	std::vector<std::string> converted;   // the files the set converts to

	void source(int folder, const char *name, int width, int height, int channels, unsigned seed)
	{
		char path[256];
		std::snprintf(path, sizeof(path), "%s%s.PSD", graphics_folders[folder].destination, name);
		std::string on_disk = path;
		// The save call takes the game's backslash path, while the folders are created through the
		// host's, so the same path is kept in both forms.
		std::replace(on_disk.begin(), on_disk.end(), '\\', '/');
		std::filesystem::create_directories(std::filesystem::path(on_disk).parent_path());
		bytes pixels((std::size_t)width * height * channels);
		for (std::size_t i = 0; i < pixels.size(); i++)
		{
			// A fixed seed gives the same bytes in each run. The unsigned product wraps by
			// definition, and the upper bits are used because the low bits of such a generator
			// repeat quickly.
			seed = seed * 1103515245u + 12345u;
			// alpha: runs of opaque and clear pixels, so that rows have several spans
			pixels[i] = channels == 4 && i % 4 == 3 ? ((seed >> 16) % 3 == 0 ? 255 : 0) : (std::uint8_t)(seed >> 16);
		}
		save_psd_channels_file(path, width, height, channels, pixels.data());
	}
	threaded_conversion_set()
	{
		source(GRAPHICS_FOLDER_COCKPITS, "LOGO", 13, 7, 4, 1);
		source(GRAPHICS_FOLDER_FALXON_LEVEL1, "U40_L90", 40, 30, 4, 2);
		source(GRAPHICS_FOLDER_FALXON_LEVEL1, "LHS_MFD", 21, 17, 3, 3);
		source(GRAPHICS_FOLDER_FALXON_LEVEL1, "SPRITES", 19, 11, 4, 4);
		source(GRAPHICS_FOLDER_UI_FALXON, "MAIN", 64, 48, 3, 5);
		source(GRAPHICS_FOLDER_UI_COMMON, "US_LNDF", 9, 9, 4, 6);
		source(GRAPHICS_FOLDER_UI_COMMON, "CIS_GFRP", 8, 5, 3, 7);
		// Seven sources make eight files, since SPRITES gives both an RGB and an MSK. The list
		// must follow the order of the table: log line i is compared with entry i.
		for (const char *file : {"COCKPITS/LOGO.RGA", "COCKPITS/FALXON/LEVEL1/U40_L90.RLE", "COCKPITS/FALXON/LEVEL1/LHS_MFD.RGB",
				 "COCKPITS/FALXON/LEVEL1/SPRITES.RGB", "COCKPITS/FALXON/LEVEL1/SPRITES.MSK", "UI/FALXON/MAIN.RGB",
				 "UI/COMMON/US_LNDF.RGB", "UI/COMMON/CIS_GFRP.RGB"})
			converted.push_back(std::string("GRAPHICS/") + file);
	}
	void remove_converted(void)
	{
		for (const std::string &file : converted)
			std::filesystem::remove(file);
		// The log is emptied together with the files, because a file that is already listed is not
		// logged again.
		write_text_file(install.log(), "");
	}
};

struct conversion_result
{
	std::vector<bytes> files;
	std::vector<std::string> log;
	std::vector<int> progress;
};

void note_progress(int converted, void *data)
{
	// The vector has no lock, so this relies on progress calls coming one at a time, whatever the
	// number of threads.
	static_cast<std::vector<int> *>(data)->push_back(converted);
}

conversion_result convert_set(threaded_conversion_set &set, int threads)
{
	// Only missing files are converted, so without this a second run would have nothing to do.
	set.remove_converted();
	set_graphics_conversion_threads(threads);
	global_options.graphics_converted = 0;
	conversion_result result;
	const int converted = convert_missing_graphics(1, note_progress, &result.progress);
	// The thread count is global and is set back before the checks, so it does not carry over into
	// later conversions.
	set_graphics_conversion_threads(0);
	EXPECT_EQ(converted, (int)set.converted.size());
	EXPECT_EQ(global_options.graphics_converted, 1);
	for (const std::string &file : set.converted)
		result.files.push_back(read_bytes(file));
	result.log = read_lines(set.install.log());
	return result;
}
}

TEST(graphics_files, converting_on_several_threads_writes_the_same_files_in_the_same_order)
{
	threaded_conversion_set set;
	const colour_mask_set display_masks = active_screen_masks;
	// the 565 display and a 555 one: each file is made in the format at conversion time
	for (bool five_five_five : {false, true})
	{
		SCOPED_TRACE(five_five_five);
		if (five_five_five)
			load_colour_mask_set(&active_screen_masks, 0x7c00, 0x03e0, 0x001f, 0);
		// The run on one thread is the reference for the others.
		const conversion_result one_by_one = convert_set(set, 1);
		ASSERT_EQ(one_by_one.log.size(), set.converted.size());
		for (std::size_t i = 0; i < set.converted.size(); i++)
		{
			EXPECT_FALSE(one_by_one.files[i].empty()) << set.converted[i];
			EXPECT_NE(one_by_one.log[i].find(set.converted[i]), std::string::npos) << one_by_one.log[i];
		}
		// The callback gets the running total after each file, not the size of a step.
		EXPECT_EQ(one_by_one.progress, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8}));
		for (int threads : {2, 3, 8})
		{
			SCOPED_TRACE(threads);
			const conversion_result together = convert_set(set, threads);
			EXPECT_EQ(together.files, one_by_one.files);
			EXPECT_EQ(together.log, one_by_one.log);   // written (and logged) in table order
			EXPECT_EQ(together.progress, one_by_one.progress);
		}
		if (five_five_five)
		{
			active_screen_masks = display_masks;
			// one_by_one still holds the 555 files, while this run uses the 565 masks again.
			// Different bytes show that the masks are read at conversion time and not kept from an
			// earlier run.
			EXPECT_NE(convert_set(set, 4).files, one_by_one.files);
		}
	}
	active_screen_masks = display_masks;
	// The run just before left all eight files in place.
	EXPECT_EQ(convert_missing_graphics(1, nullptr, nullptr), 0);   // nothing left
	for (int threads : {1, 4})
	{
		set.remove_converted();
		set_graphics_conversion_threads(threads);
		EXPECT_EQ(convert_missing_graphics(1, nullptr, nullptr), (int)set.converted.size()) << threads;
	}
	set_graphics_conversion_threads(0);
}

TEST(graphics_files, a_bad_source_ends_a_threaded_conversion_with_nothing_after_it_written)
{
	threaded_conversion_set set;
	// the cockpit panel (the set's second row) is not a PSD
	write_text_file("GRAPHICS/COCKPITS/FALXON/LEVEL1/U40_L90.PSD", "not an image");
	// One thread and several must fail alike: with four, later rows may already be converted in
	// memory when the bad one is met, yet must not be written.
	for (int threads : {1, 4})
	{
		SCOPED_TRACE(threads);
		set.remove_converted();
		set_graphics_conversion_threads(threads);
		EXPECT_FATAL(convert_missing_graphics(1, nullptr, nullptr), "File not a photoshop psd format: GRAPHICS\\COCKPITS\\FALXON\\LEVEL1\\U40_L90.PSD");
		set_graphics_conversion_threads(0);
		// nothing after the bad file was written and no file is left half made
		for (std::size_t i = 1; i < set.converted.size(); i++)
		{
			EXPECT_FALSE(file_exists_on_disk(set.converted[i])) << set.converted[i];
			EXPECT_FALSE(file_exists_on_disk(set.converted[i] + ".new")) << set.converted[i];
		}
		// LOGO is the only file that may be listed; an empty log passes too.
		for (const std::string &line : read_lines(set.install.log()))
			EXPECT_NE(line.find("LOGO.RGA"), std::string::npos) << line;
	}
}
