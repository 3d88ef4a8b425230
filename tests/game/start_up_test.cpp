// The game status, the display device and modes the main function sets up, the
// graphics check of the first phase and its first key set.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <unistd.h>

#include "engine/graphics/display.h"
#include "engine/graphics/screens.h"
#include "engine/platform/display.h"
#include "engine/platform/testing/testing.h"
#include "engine/input/events.h"
#include "engine/system/files.h"
#include "engine/ui/ui_font.h"
#include "engine/ui/ui_manager.h"
#include "source/game.h"
#include "source/global_options.h"
#include "source/misc/graphics_files.h"
#include "source/options.h"
#include "tests/support/test_support.h"
#include "tests/ui/ui_fixture.h"

namespace {

// The loop takes each status from 0 to NUM_GAME_STATUS_TYPES - 1 and checks that number and name
// move together. The status is global, so the test puts it back to uninitialised at its end.
TEST(GameStatus, NameFollowsTheStatusAndStrayValuesAreFatal)
{
	for (int status = 0; status < NUM_GAME_STATUS_TYPES; status++)
	{
		set_game_status(status);
		EXPECT_EQ(game_status, status);
		EXPECT_STREQ(game_status_name, game_status_names[status]);
	}
	set_game_status(GAME_STATUS_INITIALISED);
	// The text fixes the count as well: the first value past the range prints as 4, so a further
	// status type needs this message changed.
	EXPECT_FATAL(set_game_status(NUM_GAME_STATUS_TYPES), "Invalid game status = 4");
	EXPECT_FATAL(set_game_status(-1), "Invalid game status = -1");
	// A refused value must leave both the status and its name as they were before the call.
	EXPECT_EQ(game_status, GAME_STATUS_INITIALISED);
	EXPECT_STREQ(game_status_name, "GAME_STATUS_INITIALISED");
	set_game_status(GAME_STATUS_UNINITIALISED);
}

TEST(GameInitialisationTexts, ProgressTextsInStepOrder)
{
	// The array takes its size from the enum. A new text without an entry here leaves a null
	// pointer at the end, which fails the comparison below, and an entry too many does not
	// compile.
	const char *const english[NUM_GAME_INITIALISATION_TEXTS] =
	{
		"Version %d.%d %s", "First Time Graphics Conversion", "Graphics", "Maths", "CD Rom", "Joystick", "Update",
		"Comms System", "3D System", "Tag System", "UI Manager", "System Manager", "AI System", "Players",
		"Sound System", "Finished Initialisation",
	};
	for (int id = 0; id < NUM_GAME_INITIALISATION_TEXTS; id++)
	{
		EXPECT_STREQ(get_language_item_text(game_initialisation_text_list, id), english[id]) << id;
		// every language is filled, so no look-up can fail
		for (int language = 1; language <= NUM_LANGUAGES; language++)
			EXPECT_NE(get_language_item(game_initialisation_text_list, id, language)->text, nullptr);
	}
}

// The options, the command line and the display are global state, so they are reset on both sides
// of each test. A test may then change them freely, even when an assertion ends it early.
struct display_fixture : ::testing::Test
{
	void SetUp() override
	{
		set_global_options_defaults();
		reset_command_line_options();
	}

	void TearDown() override
	{
		// The fault stays set until it is cleared, so one left behind would make the next test's
		// device initialisation fail.
		set_graphics_initialise_fault(0);
		deinitialise_screens();
		deinitialise_direct_draw();
		set_global_options_defaults();
		reset_command_line_options();
	}
};

// Each fault is planted before the call that should report it. A missing interface and a failed
// mode enumeration share one message, so the text alone does not tell these two apart.
TEST_F(display_fixture, EachDeviceFailureEndsWithItsMessage)
{
	struct { int fault; const char *message; } cases[] =
	{
		{GRAPHICS_FAILURE_DRIVER_ENUMERATION, "Unable to look for video card.\n\nPlease ensure you have the latest drivers"},
		{GRAPHICS_FAILURE_CREATE_OBJECT, "Unable to access video card.\n\n"},
		{GRAPHICS_FAILURE_NO_INTERFACE, "Unable to access DirectX6 drivers.\n\n"},
		{GRAPHICS_FAILURE_MODE_ENUMERATION, "Unable to access DirectX6 drivers.\n\n"},
		{GRAPHICS_FAILURE_NO_3D, "Unable to find a 3D graphics card.\n\n"},
	};
	for (const auto &c : cases)
	{
		set_graphics_initialise_fault(c.fault);
		EXPECT_FATAL(initialise_game_display_device(), c.message);
	}
	// A code that is none of those in the table falls back to the general message.
	EXPECT_STREQ(get_graphics_failure_message(99), "Unable to initialise a 3d video card.\n\nPlease ensure you have the latest drivers\nfor your 3d card and have installed\nDirectX 6");
}

TEST_F(display_fixture, RefusedDisplayModeIsFatal)
{
	initialise_game_display_device();
	// The refusal is switched on only after the device is up, so that the mode change is the step
	// that fails. The same call then succeeds once the refusal is off, which shows that a failed
	// attempt does not block a later one.
	platform_set_display_mode_failure(true);
	EXPECT_FATAL(set_game_display_resolution(0), "Unable to set display resolution 640 x 480 x 16");
	platform_set_display_mode_failure(false);
	set_game_display_resolution(0);
	EXPECT_EQ(ddraw.width, 640);
	EXPECT_EQ(ddraw.windowed, 1);
}

TEST_F(display_fixture, WindowedModeListIsOnly640x480)
{
	initialise_game_display_device();
	// The longer list is built first, so that the single entry afterwards proves that the second
	// call replaces the list and does not add to it.
	set_up_game_display_modes(1);
	ASSERT_GT(number_of_display_modes, 1);
	set_up_game_display_modes(0);
	ASSERT_EQ(number_of_display_modes, 1);
	EXPECT_EQ(display_mode_list[0].width, 640);
	EXPECT_EQ(display_mode_list[0].height, 480);
	EXPECT_EQ(display_mode_list[0].reduced_textures, 0);
}

// The stored identifier decides between probing and reuse. Filling it with 0xee makes it differ
// from the card's own, which forces a probe, and that probe also stores the card's identifier. The
// second half relies on this: the identifiers now match, so the list in the options is used.
TEST_F(display_fixture, NewCardIsProbedAndStoredStoredCardIsNotProbedAgain)
{
	initialise_game_display_device();
	device_identifier card = {};
	get_graphics_device_identifier(card.data());

	// another card in "game.cfg": the modes are probed and stored with this card
	global_options.display_modes_device_identifier.fill(0xee);
	set_up_game_display_modes(1);
	EXPECT_EQ(global_options.display_modes_device_identifier, card);
	ASSERT_GT(global_options.number_of_display_modes, 0);
	// The counts must agree before the loop, because it indexes both lists with the one count.
	ASSERT_EQ(global_options.number_of_display_modes, number_of_display_modes);
	for (int i = 0; i < number_of_display_modes; i++)
	{
		EXPECT_EQ(global_options.display_modes[i].width, display_mode_list[i].width);
		EXPECT_EQ(global_options.display_modes[i].height, display_mode_list[i].height);
	}

	// the same card: the stored list is taken as it stands, without probing
	global_options.number_of_display_modes = 2;
	// No probe would offer 123 x 45, so finding it in the display list proves that the entry came
	// from the options. The reduced textures flag has to come across with it.
	global_options.display_modes[0] = {123, 45, 1};
	global_options.display_modes[1] = {640, 480, 0};
	set_up_game_display_modes(1);
	ASSERT_EQ(number_of_display_modes, 2);
	EXPECT_EQ(display_mode_list[0].width, 123);
	EXPECT_EQ(display_mode_list[0].height, 45);
	EXPECT_EQ(display_mode_list[0].reduced_textures, 1);
}

// The first phase's graphics check on the display's pixel format.
struct graphics_format_fixture : display_fixture
{
	// Members are destroyed in reverse order, so the guard ends before the folder does. Swapping
	// the two would end the folder while the process still stands in it.
	temporary_folder folder;
	current_folder_guard keep_folder;
	std::string converted = "GRAPHICS/UI/FALXON/MAIN.RGB";

	void SetUp() override
	{
		// The base set-up comes first because it resets the options. Run later, it would wipe the
		// converted flag set at the end of this function.
		display_fixture::SetUp();
		// a program folder with one converted graphic and no artwork to convert from
		ASSERT_EQ(run_command("mkdir -p " + folder.path + "/fxdrask/GRAPHICS/UI/FALXON"), 0);
		ASSERT_EQ(chdir((folder.path + "/fxdrask").c_str()), 0);
		// The tests ask only whether this file still exists, so its contents need not be a real
		// graphic.
		write_text_file(converted, "converted");
		initialise_game_display_device();
		ASSERT_EQ(set_display_resolution(640, 480, 16, WINDOW_STATUS_WINDOWED), 1);
		// The colour masks are read from the active screen, so one must be set before the format
		// check or the helper below runs.
		set_active_screen(main_screen);
		global_options.graphics_converted = 1;
	}

	void store_display_masks(void)
	{
		// Puts the display's own masks in the options, as if an earlier run had stored them, so
		// that the check finds no difference.
		get_active_screen_colour_masks(&global_options.red_mask, &global_options.green_mask, &global_options.blue_mask, &global_options.alpha_mask);
	}
};

TEST_F(graphics_format_fixture, SameFormatKeepsTheConvertedGraphics)
{
	store_display_masks();
	check_game_graphics_format();
	EXPECT_EQ(global_options.pixel_format_changed, 0);
	EXPECT_TRUE(file_exists_on_disk(converted));
	EXPECT_EQ(global_options.graphics_converted, 1);
}

TEST_F(graphics_format_fixture, ChangedFormatIsStoredAndDeletesTheConvertedGraphics)
{
	// 0x7c00 is bits 10 to 14, while this display has red in bits 11 to 15, 0xf800. That one
	// difference is enough to count as a changed format, whatever the other masks hold.
	global_options.red_mask = 0x7c00;   // the masks of another display
	check_game_graphics_format();
	EXPECT_EQ(global_options.pixel_format_changed, 1);
	EXPECT_EQ(global_options.red_mask, 0xf800u);
	EXPECT_EQ(global_options.green_mask, 0x07e0u);
	EXPECT_EQ(global_options.blue_mask, 0x001fu);
	EXPECT_FALSE(file_exists_on_disk(converted));
	// The flag has to fall with the files, or the options would claim converted graphics that are
	// gone.
	EXPECT_EQ(global_options.graphics_converted, 0);
}

TEST_F(graphics_format_fixture, NoConvertGraphicsKeepsThemOnAChangedFormat)
{
	// The option holds back the deletion only: the change of format is still noted.
	command_line.command_line_no_convert_graphics = 1;
	global_options.red_mask = 0x7c00;
	check_game_graphics_format();
	EXPECT_EQ(global_options.pixel_format_changed, 1);
	EXPECT_TRUE(file_exists_on_disk(converted));
}

TEST_F(graphics_format_fixture, CleanGraphicsDeletesThemWhateverTheFormat)
{
	// With matching masks the format gives no cause to delete, so the option alone must do it.
	store_display_masks();
	command_line.command_line_clean_graphics = 1;
	check_game_graphics_format();
	EXPECT_FALSE(file_exists_on_disk(converted));
}

TEST(GameInstallation, AFolderWithoutTheGamesGraphicsIsNoInstallation)
{
	temporary_folder folder;
	current_folder_guard keep_folder;
	ASSERT_EQ(run_command("mkdir -p " + folder.path + "/fxdrask"), 0);
	ASSERT_EQ(chdir((folder.path + "/fxdrask").c_str()), 0);
	EXPECT_FATAL(check_game_installation(), "No installation found: " + folder.path + "/fxdrask/GRAPHICS holds none");
	// The same failure is provoked twice to look for two parts of one message: the folder that was
	// searched and the script to run.
	EXPECT_FATAL(check_game_installation(), "scripts/run.sh");

	// the artwork to convert from is an installation
	ASSERT_EQ(run_command("mkdir -p GRAPHICS/UI/COMMON"), 0);
	// The contents are no picture, so passing shows that the check goes by the file being there
	// and not by what it holds.
	write_text_file("GRAPHICS/UI/COMMON/POINTER.PSD", "art");
	check_game_installation();
}

TEST(GameUiFonts, EachFontIsCutFromTheSheetOfItsNumber)
{
	temporary_folder folder;
	current_folder_guard keep_folder;
	ASSERT_EQ(chdir(folder.path.c_str()), 0);
	// every sheet row its own cell height, so that a font shows the sheet it came from
	std::vector<void *> views;
	// Sheet number n, counted from 0, gets cells n + 2 high. A font of height 4 must therefore
	// come from sheet 2, which is how the look-up below turns a height back into a sheet name.
	for (int i = FIRST_UI_FONT_GRAPHICS_FILE; i < FIRST_UI_FONT_GRAPHICS_FILE + NUM_UI_FONT_GRAPHICS_FILES; i++)
	{
		const std::string name = "sheet" + std::to_string(i) + ".rga";
		const std::vector<std::uint8_t> sheet = make_test_font_sheet(2, 2 + i - FIRST_UI_FONT_GRAPHICS_FILE, 0xffff);
		write_text_file(name, std::string(sheet.begin(), sheet.end()));
		// The views are kept in their own list because the table entries are cleared before the
		// unmapping at the end.
		views.push_back(map_file(name.c_str()));
		ASSERT_NE(views.back(), nullptr);
		graphics_files[i].data = views.back();
	}
	create_game_ui_fonts();
	auto sheet_of = [](int font) {
		const ui_font *record = get_ui_font_record(font);
		return record ? graphics_files[FIRST_UI_FONT_GRAPHICS_FILE + record->height - 2].name : "none";
	};
	// the numbers the screens use: the exit caption's white, and those past the two ARIA11BK rows
	EXPECT_STREQ(sheet_of(8), "ARIAL15R");
	EXPECT_STREQ(sheet_of(10), "ARIAL15W");
	EXPECT_STREQ(sheet_of(16), "ARIA11BK");
	EXPECT_STREQ(sheet_of(24), "ADS11W");
	EXPECT_STREQ(sheet_of(39), "ARIAL8Y");
	for (int font = 0; font < NUM_UI_FONTS; font++)
		EXPECT_STREQ(sheet_of(font), ui_font_graphics_names[font]) << font;
	EXPECT_EQ(get_ui_font_record(NUM_UI_FONTS), nullptr);

	// The fonts go first, then the table's pointers, then the mappings, so that neither is left
	// pointing at unmapped memory for later tests.
	deinitialise_ui_fonts();
	for (int i = FIRST_UI_FONT_GRAPHICS_FILE; i < FIRST_UI_FONT_GRAPHICS_FILE + NUM_UI_FONT_GRAPHICS_FILES; i++)
		graphics_files[i].data = nullptr;
	for (void *view : views)
		unmap_file(view);
}

TEST(StartUpEventSet, RunModeChoosesTheEditorsKeysOrTheMenus)
{
	struct { int run_mode; const char *name; } cases[] = {{0, "ui events"}, {1, "aitool events"}};
	for (const auto &c : cases)
	{
		reset_command_line_options();
		command_line.command_line_run_mode = c.run_mode;
		initialise_events();
		push_start_up_event_set();
		EXPECT_EQ(get_number_of_event_sets(), 1);
		EXPECT_STREQ(get_top_event_set_name(), c.name);
		// The sets are taken down in each pass, since the next one again expects to find exactly
		// one.
		deinitialise_event_sets();
	}
	reset_command_line_options();
}

TEST(StartUpEventSet, MenusKeysReachTheUiMouseHandlers)
{
	reset_command_line_options();
	initialise_events();
	push_start_up_event_set();
	// The table is indexed by key and then by modifier, so these are the plain clicks with no
	// modifier held.
	const event_table_entry &left = event_table[MOUSE_LEFT_BUTTON][MODIFIER_NONE];
	const event_table_entry &right = event_table[MOUSE_RIGHT_BUTTON][MODIFIER_NONE];
	EXPECT_TRUE(left.active);
	EXPECT_EQ(left.wanted_state, KEY_STATE_EITHER);
	EXPECT_EQ(left.handler, handle_ui_left_mouse_button);
	EXPECT_TRUE(right.active);
	EXPECT_EQ(right.wanted_state, KEY_STATE_EITHER);
	EXPECT_EQ(right.handler, handle_ui_right_mouse_button);
	deinitialise_event_sets();
}

}  // namespace

namespace {

// Builds a width and a height of two bytes each, low byte first, then two bytes per pixel. The
// pixel count is separate so that the data can contradict the header: 10 x 20 with 200 pixels
// gives 404 bytes, with 199 only 402.
std::string make_rgb_graphic_bytes(int width, int height, int pixel_count)
{
	std::string bytes = {(char)width, (char)(width >> 8), (char)height, (char)(height >> 8)};
	bytes.append((std::size_t)pixel_count * 2, '\x11');
	return bytes;
}

TEST_F(display_fixture, PointerGraphicMustBeThereAndOfThePointersSize)
{
	initialise_game_display_device();
	ASSERT_EQ(set_display_resolution(640, 480, 16, WINDOW_STATUS_WINDOWED), 1);
	temporary_folder folder;
	current_folder_guard keep_folder;
	ASSERT_EQ(run_command("mkdir -p " + folder.path + "/fxdrask/GRAPHICS/UI/COMMON"), 0);
	ASSERT_EQ(chdir((folder.path + "/fxdrask").c_str()), 0);
	// The pointer is read from this table row and not from the disk, so each case below has to
	// place its mapped file there.
	const int row = get_graphics_file_index(GRAPHICS_FOLDER_UI_COMMON, "POINTER", "RGB");
	ASSERT_GE(row, 0);

	struct { std::string bytes; const char *fatal; } cases[] =
	{
		{make_rgb_graphic_bytes(10, 20, 200), nullptr},
		{make_rgb_graphic_bytes(10, 20, 199), "is not 10 x 20"},   // cut short
		{make_rgb_graphic_bytes(20, 20, 400), "is not 10 x 20"},
		{"", "is not 10 x 20"},
	};
	for (const auto &c : cases)
	{
		write_text_file("GRAPHICS/UI/COMMON/POINTER.RGB", c.bytes);
		graphics_files[row].data = load_mapped_file("GRAPHICS\\UI\\COMMON\\POINTER.RGB");
		if (c.fatal)
			EXPECT_FATAL(initialise_game_mouse_pointer(), c.fatal);
		else
			initialise_game_mouse_pointer();
		// The mapping is released before the next pass writes the same file again.
		unload_mapped_file(graphics_files[row].data);
		graphics_files[row].data = nullptr;
	}
	// The loop leaves the row's data null, which must be reported as a graphic that was not
	// loaded, not as one of the wrong size.
	EXPECT_FATAL(initialise_game_mouse_pointer(), "not loaded");
}

}  // namespace
