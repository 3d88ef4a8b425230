// The second start-up phase as the loading screen shows it: the version line, every
// step's progress text in order and the first-time conversion's percentages.

#include <gtest/gtest.h>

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
#include "engine/system/files.h"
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

// Every hook of a module that is part of the program, as the start-up left it: a hook
// that only tests fill is a stub. Hooks of modules still to come (the sector grid's
// sector lookup, the views' gunship and sensor queries) are not listed.
void record_empty_hooks(void)
{
	const object_3d_shadow_terrain *shadow = get_object_3d_shadow_terrain();
	const debug_3d_marker_drawing_functions *markers = get_debug_3d_marker_drawing_functions();
	const struct
	{
		const char *name;
		bool filled;
	} hooks[] = {
		{"lightning: terrain height", get_3d_lightning_elevation_function() != nullptr},
		{"lightning: bolt frame count", get_3d_lightning_frame_count_function() != nullptr},
		{"lightning: bolt frame texture", get_3d_lightning_frame_texture_function() != nullptr},
		{"debug markers: insert object", markers->insert_object != nullptr},
		{"debug markers: insert line", markers->insert_line != nullptr},
		{"object shadows: terrain", shadow->on_map && shadow->elevation && shadow->last_normal},
		{"precipitation: terrain", get_3d_precipitation_terrain_function() != nullptr},
		{"horizon: update", get_3d_horizon_update_function() != nullptr},
		{"scene: object instance functions", get_object_3d_scene_functions() != nullptr},
		{"scene drawer: terrain sector", get_3d_scene_node_drawer(SCENE_NODE_TYPE_TERRAIN_SECTOR) != nullptr},
		{"scene drawer: terrain sector screen clipped", get_3d_scene_node_drawer(SCENE_NODE_TYPE_TERRAIN_SECTOR_SCREEN_CLIPPED) != nullptr},
		{"scene drawer: terrain sector unclipped", get_3d_scene_node_drawer(SCENE_NODE_TYPE_TERRAIN_SECTOR_UNCLIPPED) != nullptr},
		{"scene drawer: tree", get_3d_scene_node_drawer(SCENE_NODE_TYPE_TREE) != nullptr},
		{"scene drawer: cloud", get_3d_scene_node_drawer(SCENE_NODE_TYPE_CLOUD) != nullptr},
		{"scene drawer: sprite", get_3d_scene_node_drawer(SCENE_NODE_TYPE_SPRITE) != nullptr},
		{"scene drawer: smoke trail", get_3d_scene_node_drawer(SCENE_NODE_TYPE_SMOKE_TRAIL_SEGMENT) != nullptr},
		{"scene drawer: animated object", get_3d_scene_node_drawer(SCENE_NODE_TYPE_ANIMATED_OBJECT) != nullptr},
		{"entity comms: a peer's sound effect", entity_comms_game.create_local_sound_effect != nullptr},
		{"entity comms: a peer's pause of a sound type", entity_comms_game.pause_local_entity_sound_type != nullptr},
		{"entity comms: a co-pilot message asked of the server", entity_comms_game.play_client_server_cpg_message != nullptr},
		{"entity comms: a warning message asked of the server", entity_comms_game.play_client_server_warning_message != nullptr},
		{"session unpack: a local sound effect", session_unpack_game.create_local_sound_effect != nullptr},
		{"speech table", speech_table[SPEECH_GROUP_CPG_MESSAGES][SPEECH_ORIGINATOR_CO_PILOT][1].count > 0},
	};
	for (const auto &hook : hooks)
		if (!hook.filled)
			empty_hooks.push_back(hook.name);
}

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
	record_empty_hooks();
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
	empty_hooks.clear();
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
	// every hook of the program's own modules is filled by its start-up
	EXPECT_EQ(empty_hooks, std::vector<std::string>{});
}

}  // namespace
