// The second start-up phase as the loading screen shows it: the version line, every
// step's progress text in order and the first-time conversion's percentages.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/3d/3d_environment.h"
#include "engine/3d/3d_lightning.h"
#include "engine/3d/3d_near_objects.h"
#include "engine/3d/3d_precipitation.h"
#include "engine/3d/3d_scene.h"
#include "engine/graphics/display.h"
#include "engine/graphics/psd.h"
#include "engine/graphics/screens.h"
#include "engine/input/events.h"
#include "engine/sound/sound_samples.h"
#include "engine/d3d/d3d.h"
#include "engine/system/files.h"
#include "engine/system/hook_registry.h"
#include "engine/system/memory.h"
#include "engine/ui/ui_font.h"
#include "engine/ui/ui_manager.h"
#include "engine/ui/ui_object.h"
#include "source/entity/special/effect/soundeff/speech.h"
#include "source/entity/system/en_comms.h"
#include "source/entity/system/en_session.h"
#include "source/entity/system/en_debug.h"
#include "source/entity/system/entity.h"
#include "source/game.h"
#include "source/global_options.h"
#include "source/ui_menu/front_end.h"
#include "tests/support/shell_runner.h"
#include "tests/support/demo_installation.h"

namespace {

std::vector<std::string> status_texts;
std::vector<std::string> list_lines;
int options_saved, converted_flag, converted_files;
int entity_records, update_list_served;
std::vector<std::string> empty_hooks;
std::vector<std::string> hook_table_names;

std::string text_of(ui_object *object)
{
	const char *text = get_ui_object_text(object);
	return text ? text : "";
}

// Each UI frame of the phase: the list's last line is its status line.
void record_status_line(void)
{
	ui_object *line = get_ui_object_child(loading_screen_list_box);
	while (line && get_ui_object_next(line))
		line = get_ui_object_next(line);
	status_texts.push_back(line ? text_of(line) : "<none>");
}

void run_second_phase(void)
{
	initialise_memory_blocks();
	create_memory_block_pools(memory_block_table, NUM_MEMORY_BLOCK_TABLE_ROWS);
	if (!initialise_graphics_system(nullptr) || !set_display_resolution(640, 480, 16, WINDOW_STATUS_WINDOWED))
		return;
	set_active_screen(main_screen);
	initialise_event_sets();
	initialise_ui_fonts();
	initialise_ui_manager(UI_OBJECT_POOL_SIZE);
	no_sound = 1;
	set_global_options_defaults();

	// artwork of two menu pictures of the second group, not yet converted
	std::filesystem::create_directories("GRAPHICS/UI/FALXON");
	const std::vector<unsigned char> pixels(8 * 8 * 3, 0x80);
	save_psd_channels_file("GRAPHICS\\UI\\FALXON\\MAIN.PSD", 8, 8, 3, pixels.data());
	save_psd_channels_file("GRAPHICS\\UI\\FALXON\\EXIT.PSD", 8, 8, 3, pixels.data());

	// the 3D system's start-up reads the texture bank, the objects, the sky and the stars
	const std::string root = std::filesystem::current_path().parent_path().string();
	if (!copy_demo_installation(root, {"textures", "objects", "horizon", "stars", "displacement maps"}))
		return;

	create_loading_screen(initialise_game_systems);
	set_ui_update_function(record_status_line);
	initialise_game_systems();

	for (ui_object *line = get_ui_object_child(loading_screen_list_box); line; line = get_ui_object_next(line))
		list_lines.push_back(text_of(line));
	entity_records = number_of_entities;
	update_list_served = get_entity_type_list_root_served(ENTITY_TYPE_UPDATE, LIST_TYPE_UPDATE);
	options_saved = check_file_exists("game.cfg");
	converted_flag = global_options.graphics_converted;
	converted_files = check_file_exists("GRAPHICS\\UI\\FALXON\\MAIN.RGB") + check_file_exists("GRAPHICS\\UI\\FALXON\\EXIT.RGB");
	// and the shut-down releases what the start-up made (a leak check sees what it does not)
	deinitialise_game();
}

TEST(SecondPhase, ShowsVersionProgressTextsAndConversionPercentages)
{
	status_texts.clear();
	list_lines.clear();
	ASSERT_EQ(run_in_shell(run_second_phase), 0);

	const std::vector<std::string> expected_list = {"", "Version 1.1 C", "", "Finished Initialisation"};
	EXPECT_EQ(list_lines, expected_list);

	const std::vector<std::string> expected_status =
	{
		"First Time Graphics Conversion",
		"First Time Graphics Conversion 50%",
		"First Time Graphics Conversion 100%",
		"First Time Graphics Conversion",
		"Graphics", "Maths", "CD Rom", "Joystick", "Update",
		"Comms System", "Comms System",
		"3D System", "Tag System", "UI Manager", "System Manager", "AI System", "Players", "Sound System",
		"Finished Initialisation",
	};
	EXPECT_EQ(status_texts, expected_status);

	EXPECT_EQ(converted_files, 2);
	EXPECT_EQ(converted_flag, 1);
	EXPECT_EQ(options_saved, 1);
	EXPECT_NE(main_menu_screen, nullptr);
	EXPECT_NE(exit_screen, nullptr);
	// the System Manager step made the entity array and filled the type tables
	EXPECT_EQ(entity_records, ENTITY_ARRAY_SIZE);
	EXPECT_EQ(update_list_served, 1);
}

// The program's own start-up, as its main function runs it before the menus: the
// display and 3D device, the first phase and the second.
void run_both_phases(void)
{
	const std::string root = std::filesystem::current_path().parent_path().string();
	if (!copy_demo_installation(root, {}))
		return;
	set_global_options_defaults();
	install_option_functions();
	no_sound = 1;
	initialise_game_display_device();
	set_up_game_display_modes(0);
	set_game_display_resolution(0);
	initialise_d3d_system();
	initialise_game();
	initialise_game_systems();
	empty_hooks = find_empty_hook_slots();
	for (const hook_table_registration &table : get_hook_tables())
		hook_table_names.push_back(table.name);
	deinitialise_game();
}

TEST(StartUp, FillsEverySlotOfEveryHookTable)
{
	empty_hooks = {"not run"};
	hook_table_names.clear();
	ASSERT_EQ(run_in_shell(run_both_phases), 0);
	// the registry holds the tables of the engine and of the game
	for (const char *name : {"lightning: terrain height", "entity comms: game", "comms: game", "session unpack", "planner access"})
		EXPECT_NE(std::find(hook_table_names.begin(), hook_table_names.end(), name), hook_table_names.end()) << name;
	std::string empty;
	for (const std::string &slot : empty_hooks)
		empty += "\n" + slot;
	EXPECT_TRUE(empty_hooks.empty()) << "left empty:" << empty;
}

}  // namespace
