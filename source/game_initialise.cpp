// The two start-up phases and the shut-down.

#include <cstdio>

#include "engine/graphics/pointer.h"
#include "engine/graphics/screens.h"
#include "engine/input/events.h"
#include "engine/input/joystick.h"
#include "engine/input/key_chars.h"
#include "engine/maths/maths.h"
#include "engine/system/fatal.h"
#include "engine/system/files.h"
#include "engine/system/memory.h"
#include "engine/system/timing.h"
#include "engine/3d/3d_objects.h"
#include "source/ui_menu/session_list.h"
#include "source/aitool/aitool.h"
#include "source/ui_menu/session_screen.h"
#include "source/entity/entity_types.h"
#include "source/entity/mobile/mobile.h"
#include "source/entity/mobile/aircraft/helicop/helicop.h"
#include "source/entity/mobile/weapon/weapon.h"
#include "source/game.h"
#include "source/front_end_screens.h"
#include "source/global/front_end_records.h"
#include "source/global/front_end_sessions.h"
#include "source/global_options.h"
#include "source/misc/file_tag.h"
#include "source/misc/graphics_files.h"
#include "source/misc/terrain_type_classes.h"
#include "source/options.h"
#include "engine/dplay/dplay.h"
#include "engine/sound/cd_audio.h"
#include "engine/sound/sound_samples.h"
#include "engine/ui/ui_font.h"
#include "engine/ui/ui_manager.h"
#include "engine/ui/ui_object.h"
#include "engine/ui/ui_types.h"
#include "source/ai/ai_system.h"
#include "source/ai/campaign_file.h"
#include "source/avionics/avionics.h"
#include "source/ai/faction.h"
#include "source/ai/frontline.h"
#include "source/ai/high_level.h"
#include "source/ai/route_network.h"
#include "source/ai/task_generation.h"
#include "source/comms/comms.h"
#include "source/comms/data_exchange.h"
#include "source/dynamics/dynamics.h"
#include "source/entity/system/en_main.h"
#include "source/entity/special/bridge/bridge.h"
#include "source/entity/special/camera/camera.h"
#include "source/entity/special/effect/effect.h"
#include "source/entity/special/waypoint/waypoint.h"
#include "source/entity/special/pilot/pilot.h"
#include "source/flight/ui_events.h"
#include "source/flight/flight.h"
#include "source/flight/game_exit.h"
#include "source/flight/message_menu.h"
#include "source/flight/user_keys.h"
#include "source/view3d/view3d_system.h"
#include "source/views/views.h"
#include "source/ui_menu/debriefing.h"
#include "source/ui_menu/front_end.h"
#include "source/ui_menu/gunship_screen.h"
#include "source/ui_menu/player_log.h"
#include "source/update/update.h"
#include "source/weapon_loading/weapon_loading.h"
#include "source/global/planner_access.h"
#include "source/planner/planner.h"

const char *const game_version_letter = "C";

// Builds one entry with five rows, numbered 1 to 5. Rows 1 to 4 carry the English text and row 5
// the Spanish one.
#define GAME_TEXT(ID, ENGLISH, SPANISH) \
	{ID, {{1, ENGLISH, 0, 0, 0, 0}, {2, ENGLISH, 0, 0, 0, 0}, {3, ENGLISH, 0, 0, 0, 0}, {4, ENGLISH, 0, 0, 0, 0}, {5, SPANISH, 0, 0, 0, 0}}}

// The ids are plain numbers and must stay in step with enum game_initialisation_texts. Text 0 is a
// printf format, so each translation must keep %d, %d and %s in that order. Literals such as
// "Gr\xe1" "ficos" are split because a hex escape takes in every hex digit that follows: joined
// up, the f would become part of the character code. "Matem\xe1ticas" needs no split, as t is no
// hex digit.
static const language_list_entry game_initialisation_texts[NUM_GAME_INITIALISATION_TEXTS] =
{
	GAME_TEXT(0, "Version %d.%d %s", "Versi\xf3n %d.%d %s"),
	GAME_TEXT(1, "First Time Graphics Conversion", "Primera conversi\xf3n de gr\xe1" "ficos"),
	GAME_TEXT(2, "Graphics", "Gr\xe1" "ficos"),
	GAME_TEXT(3, "Maths", "Matem\xe1ticas"),
	GAME_TEXT(4, "CD Rom", "CD Rom"),
	GAME_TEXT(5, "Joystick", "Joystick"),
	GAME_TEXT(6, "Update", "Actualizaci\xf3n"),
	GAME_TEXT(7, "Comms System", "Sistema de comunicaciones"),
	GAME_TEXT(8, "3D System", "Sistema 3D"),
	GAME_TEXT(9, "Tag System", "Sistema de etiquetas"),
	GAME_TEXT(10, "UI Manager", "Gestor de interfaz"),
	GAME_TEXT(11, "System Manager", "Gestor del sistema"),
	GAME_TEXT(12, "AI System", "Sistema de IA"),
	GAME_TEXT(13, "Players", "Jugadores"),
	GAME_TEXT(14, "Sound System", "Sistema de sonido"),
	GAME_TEXT(15, "Finished Initialisation", "Inicializaci\xf3n terminada"),
};

#undef GAME_TEXT

const language_list game_initialisation_text_list = {game_initialisation_texts, NUM_GAME_INITIALISATION_TEXTS};

// ---- first phase ----

void check_game_graphics_format(void)
{
	std::uint32_t red, green, blue, alpha;
	// The masks are those of the active screen, so a screen must be active before this runs; the
	// main function sees to it before run_game. A difference in a single mask is enough to count
	// as a new format.
	get_active_screen_colour_masks(&red, &green, &blue, &alpha);
	if (red != global_options.red_mask || green != global_options.green_mask
		|| blue != global_options.blue_mask || alpha != global_options.alpha_mask)
	{
		global_options.red_mask = red;
		global_options.green_mask = green;
		global_options.blue_mask = blue;
		global_options.alpha_mask = alpha;
		global_options.pixel_format_changed = 1;
	}

	// The clean_graphics option deletes in any case. The no_convert_graphics option holds back
	// only the deletion caused by a changed pixel format.
	if (command_line.command_line_clean_graphics || (global_options.pixel_format_changed && !command_line.command_line_no_convert_graphics))
		delete_converted_graphics();

	// Only group 0 is converted here, without a progress function, since there is no loading
	// screen yet to show progress on. The rest waits for convert_remaining_graphics in the second
	// phase.
	if (!global_options.graphics_converted || command_line.command_line_new_graphics)
		convert_missing_graphics(0, nullptr, nullptr);
}

void push_start_up_event_set(void)
{
	// The event sets must be initialised before the first push. Run mode 1 starts with the aitool
	// keys, every other value with those of the user interface.
	initialise_event_sets();
	if (command_line.command_line_run_mode == 1)
		push_event_set(set_aitool_events, "aitool events");
	else
		push_event_set(set_ui_events, "ui events");
}

// A sheet the installation lacks leaves its font out, and text in it is not drawn.
void create_game_ui_fonts(void)
{
	initialise_ui_fonts();
	for (int font = 0; font < NUM_UI_FONTS; font++)
	{
		// Two failures are kept apart. A sheet name without an index is fatal, while an indexed
		// sheet whose data is not there only leaves its font uncreated.
		const int index = get_graphics_file_index(GRAPHICS_FOLDER_UI_COMMON, ui_font_graphics_names[font], "RGA");
		if (index < 0)
			report_fatal_error("UI font %d has no sheet %s", font, ui_font_graphics_names[font]);
		const void *sheet = get_graphics_file_data(index);
		if (sheet)
			create_ui_font_from_file_data(sheet, get_mapped_file_size(sheet), font);
	}
	// Leaves font 0 selected, whichever font the loop created last.
	set_ui_font(0);
}


namespace
{
// The camera reaches the views, the planner, the debriefing, the flight model and the
// weapon loading screen through these; the screen reaches the flight's display switch.
void install_camera_game_functions(void)
{
	// The initialisers go by position, so their order must follow the members of
	// camera_game_functions. Both tables are static and therefore outlive this call, even if the
	// receiver keeps the pointer. deinitialise_game takes both away again by passing null.
	static const camera_game_functions camera = {get_view_mode, set_view_mode, get_view_control_key_states,
		set_planner_map_position, set_debriefing_view_flag, set_dynamics_wheel_brake, enter_weapon_loading,
		leave_weapon_loading, animate_weapon_loading_boards, hide_weapon_loading_sub_objects, refresh_weapon_loading_choices};
	set_camera_game_functions(&camera);
	static const weapon_loading_functions loading = {toggle_flight_display_mode};
	set_weapon_loading_functions(&loading);
	initialise_weapon_loading();
}
}

void initialise_game_mouse_pointer(void)
{
	const int index = get_graphics_file_index(GRAPHICS_FOLDER_UI_COMMON, "POINTER", "RGB");
	// A name without an index and a file without data both end as null here, so the one test below
	// reports either.
	const void *graphic = index < 0 ? nullptr : get_graphics_file_data(index);
	if (!graphic)
		report_fatal_error("Mouse pointer graphic GRAPHICS\\UI\\COMMON\\POINTER.RGB (%s) not loaded",
			get_file_path_on_disk("GRAPHICS\\UI\\COMMON\\POINTER.RGB").c_str());
	// the pointer is copied as a 10 x 20 block: a smaller file would be read past its end
	if (get_mapped_file_size(graphic) < MOUSE_POINTER_IMAGE_SIZE
		|| get_converted_graphic_width(graphic) != MOUSE_POINTER_WIDTH || get_converted_graphic_height(graphic) != MOUSE_POINTER_HEIGHT)
		report_fatal_error("Mouse pointer graphic GRAPHICS\\UI\\COMMON\\POINTER.RGB is not %d x %d", MOUSE_POINTER_WIDTH, MOUSE_POINTER_HEIGHT);
	// The checks above ran in a set order: the length of the file first, then the width and height
	// read out of it. A file that is too short is therefore refused before its contents are looked
	// at.
	initialise_mouse_pointer(static_cast<const std::uint8_t *>(graphic));
}

void check_game_installation(void)
{
	// Runs ahead of the format check, which may delete and convert graphics. An empty folder thus
	// ends with this explanation instead of a later complaint about one missing graphic.
	if (!count_installed_graphics())
		report_fatal_error("No installation found: %s holds none of the game's graphics, converted or to convert.\n"
			"Make one and start the game in it with scripts/run.sh, or write one with tools/fxgen ROOT and run the program copied into ROOT/fxdrask.",
			get_file_path_on_disk("GRAPHICS").c_str());
}

void install_option_functions(void)
{
	set_comms_options_function(apply_comms_options);
}

// The first phase sets up just what the title and loading screens need: memory, the graphics of
// group 0, the keys, the user interface and its fonts. The slow remainder is left to
// initialise_game_systems, which can then report its progress on the loading screen.
void initialise_game(void)
{
	set_game_status(GAME_STATUS_UNINITIALISED);
	set_comms_model(COMMS_MODEL_SERVER);

	reset_allocation_count();
	reset_file_load_count();
	// The memory blocks and their pools come before the graphics and the user interface, so that
	// these can allocate from them. deinitialise_game gives them up last for the same reason.
	initialise_memory_blocks();
	create_memory_block_pools(memory_block_table, NUM_MEMORY_BLOCK_TABLE_ROWS);

	// These steps depend on each other: the folder must hold graphics, their format must suit the
	// display, and only then is group 0 loaded. The changed-format flag is cleared last, when the
	// check above has made use of it.
	check_game_installation();
	check_game_graphics_format();
	load_graphics_group(0);
	global_options.pixel_format_changed = 0;

	push_start_up_event_set();

	initialise_key_character_table();
	initialise_ui_manager(UI_OBJECT_POOL_SIZE);

	create_game_ui_fonts();
	// The count starts from zero just before the first screens are made. deinitialise_game checks
	// it once the UI manager is gone, so the two calls belong together.
	reset_ui_object_count();

	create_title_screen();
	// initialise_game_systems is handed over as a function and not called here; the loading screen
	// starts the second phase.
	create_loading_screen(initialise_game_systems);
	install_campaign_editor();
	initialise_game_mouse_pointer();
}

// ---- second phase ----

static ui_object *initialisation_status_line;

// The steps of the second phase follow each other inside one call, so a new text would not appear
// until all of them were done. Processing one frame by hand shows it at once. The status line must
// already exist.
static void show_initialisation_text(const char *text)
{
	set_ui_object_text(initialisation_status_line, text);
	process_ui_frame();
}

static void show_initialisation_step(int button_id)
{
	show_initialisation_text(get_language_item_text(game_initialisation_text_list, button_id));
}

namespace
{
// Travels through convert_missing_graphics as a void pointer. It lives on the stack of
// convert_remaining_graphics, so it may be used only while that call runs.
struct conversion_progress
{
	const char *text;
	int total;
};

void show_conversion_progress(int converted, void *data)
{
	const conversion_progress &progress = *static_cast<const conversion_progress *>(data);
	char line[128];
	// The cast to double keeps the division from being done in integers, which would give 0 until
	// the last file. With 30 of 120 converted the line ends in "25%". The total cannot be 0, as
	// convert_remaining_graphics returns before that. A text too long for the buffer is cut off,
	// not overrun.
	std::snprintf(line, sizeof(line), "%s %.0f%%", progress.text, (double)converted / progress.total * 100.0);
	set_ui_object_text(initialisation_status_line, line);
	set_ui_object_redraw(loading_screen_list_box, 1);
	process_ui_frame();
}
}

static void convert_remaining_graphics(void)
{
	const int total = count_missing_converted_graphics(1);
	// With nothing missing there is no conversion to report, and the percentage is never worked
	// out with a total of 0.
	if (total <= 0)
		return;
	conversion_progress progress{get_language_item_text(game_initialisation_text_list, GAME_INITIALISATION_TEXT_FIRST_TIME_GRAPHICS_CONVERSION), total};
	convert_missing_graphics(1, show_conversion_progress, &progress);
	// Puts the bare text back in place of the last percentage.
	show_initialisation_text(progress.text);
}

// The helicopters' share of the comms: the server's answer to a gunship request, the
// client's request and the pause the rotors keep still in.
static int get_flight_paused(void)
{
	// The pause is a time acceleration of 0; any other value counts as running.
	return get_time_acceleration() == 0;
}

// Links modules that do not call each other directly, by filling in their function pointers. The
// lambdas capture nothing, which is what lets them become plain function pointers. The
// player-controlled query is the reverse of the auto pilot value: auto pilot on gives 0, off gives
// 1. It runs before initialise_entity_system, so the links are in place when the entity system
// starts.
static void install_helicopter_comms_functions(void)
{
	comms_data_exchange_game.find_requested_gunship = find_requested_gunship;
	comms_data_exchange_game.update_gunship_current_waypoint = set_player_gunship_current_waypoint;
	comms_data_exchange_game.gunship_assigned = gunship_assigned;
	set_helicopter_gunship_request_function(send_comms_gunship_request);
	set_helicopter_paused_query(get_flight_paused);
	// a client that leaves names its gunship, so that the server frees it
	comms_game.get_gunship_entity_index = [] { return get_local_entity_safe_index(get_gunship_entity()); };
	// a connection's gunship counts as flown while its player has the controls
	comms_game.is_gunship_player_controlled = [](entity *gunship) { return (int)!get_local_entity_int_value(gunship, INT_TYPE_AUTO_PILOT); };
	entity_comms_game.get_pilot_entity = get_player_pilot_entity;
}

// The second phase, run from the loading screen. Each step shows its text before it does its work,
// so the line on screen names the step in progress, and after a failure it names the step that
// failed. The order matters: later steps use what earlier ones set up.
void initialise_game_systems(void)
{
	ui_object *list_box = loading_screen_list_box;
	char version[64];
	// The format comes from the text list and is filled from the version constants: version 1, 1
	// and "C" give "Version 1.1 C" in English.
	std::snprintf(version, sizeof(version), get_language_item_text(game_initialisation_text_list, GAME_INITIALISATION_TEXT_VERSION),
		GAME_VERSION_MAJOR, GAME_VERSION_MINOR, game_version_letter);
	add_ui_list_box_item("", list_box, 0, LOADING_SCREEN_LIST_FONT);
	add_ui_list_box_item(version, list_box, 0, LOADING_SCREEN_LIST_FONT);
	add_ui_list_box_item("", list_box, 0, LOADING_SCREEN_LIST_FONT);
	// This empty row is the one each later step writes into. It must be added before the first
	// show_initialisation_step, which uses the pointer without a test.
	initialisation_status_line = add_ui_list_box_item("", list_box, 0, LOADING_SCREEN_LIST_FONT);

	show_initialisation_step(GAME_INITIALISATION_TEXT_FIRST_TIME_GRAPHICS_CONVERSION);
	if (!global_options.graphics_converted || command_line.command_line_new_graphics)
		convert_remaining_graphics();
	// Saved now and not just at shut-down, so that newly probed display modes and new colour masks
	// are kept even if a later step ends the program.
	save_global_options_data();

	show_initialisation_step(GAME_INITIALISATION_TEXT_GRAPHICS);
	load_graphics_group(1);

	show_initialisation_step(GAME_INITIALISATION_TEXT_MATHS);
	initialise_maths();

	show_initialisation_step(GAME_INITIALISATION_TEXT_CD_ROM);
	open_cd_audio();

	show_initialisation_step(GAME_INITIALISATION_TEXT_JOYSTICK);
	initialise_joysticks();

	show_initialisation_step(GAME_INITIALISATION_TEXT_UPDATE);
	initialise_update_functions();

	show_initialisation_step(GAME_INITIALISATION_TEXT_COMMS_SYSTEM);
	initialise_direct_play();
	register_direct_play_lobby_application("FALXON DRASK", "fxdrask.exe");
	show_initialisation_step(GAME_INITIALISATION_TEXT_COMMS_SYSTEM);
	initialise_comms_data_exchange();
	initialise_comms();
	reset_comms_counters();

	show_initialisation_step(GAME_INITIALISATION_TEXT_3D_SYSTEM);
	initialise_3d_system();
	initialise_terrain_type_classes();
	set_fpu_rounding_chop();

	show_initialisation_step(GAME_INITIALISATION_TEXT_TAG_SYSTEM);
	clear_file_tag_variables();

	show_initialisation_step(GAME_INITIALISATION_TEXT_UI_MANAGER);
	// The screens are made only now, after the fonts of the first phase and the graphics of group
	// 1 are loaded.
	create_front_end_screens();

	show_initialisation_step(GAME_INITIALISATION_TEXT_SYSTEM_MANAGER);
	// The type masters are installed before the entity system starts. The shut-down goes the other
	// way round: first the entity system, then the masters.
	install_entity_type_masters();
	install_helicopter_comms_functions();
	initialise_entity_system(ENTITY_ARRAY_SIZE);
	// The target point offsets belong to the 3D objects, so they are left out when those were not
	// initialised; the start-up goes on without them.
	if (get_3d_objects_initialised())
		initialise_object_3d_target_point_offsets();
	initialise_game_exit();
	set_mobile_time_acceleration_reset_function(reset_time_acceleration);
	install_dynamics_functions();
	install_camera_game_functions();
	install_avionics();
	install_views();
	install_message_menu();
	install_flight_comms_functions();

	show_initialisation_step(GAME_INITIALISATION_TEXT_AI_SYSTEM);
	initialise_ai_system();
	install_frontline_functions();
	install_high_level_ai();
	install_task_generation_functions();
	set_campaign_loader_state_reset_function(0, reset_campaign_file_state);
	read_user_defined_keys();

	show_initialisation_step(GAME_INITIALISATION_TEXT_PLAYERS);
	// The tables of the records, the sessions and the planner are filled here, ahead of loading
	// the player logs. deinitialise_game empties these three again by passing null.
	install_front_end_records();
	install_gunship_screen_functions();
	install_front_end_sessions();
	install_planner_functions();
	install_session_comms_functions();
	// a damaged pilot file was kept aside: the player reads why under the steps and on
	// the main menu
	if (const char *message = load_player_logs())
	{
		add_ui_list_box_item(message, list_box, 0, LOADING_SCREEN_LIST_FONT);
		add_main_menu_notice(message);
	}

	show_initialisation_step(GAME_INITIALISATION_TEXT_SOUND_SYSTEM);
	initialise_game_sound();

	show_initialisation_step(GAME_INITIALISATION_TEXT_FINISHED);
}

// ---- shut-down ----

void deinitialise_game(void)
{
	// The shut-down is not a plain reversal of the start-up. What must be saved goes first, then
	// the links between modules, then the systems, and last the memory beneath them all.
	deinitialise_update_functions();
	save_global_options_data();
	// Saving must come before freeing, since the next call drops the logs held in memory.
	save_player_logs();
	free_player_logs();
	// The logs are gone, so the record functions go back to their defaults. A caller asking for
	// the pilot's name from now on gets an empty string and does not reach into freed logs.
	set_front_end_record_functions(nullptr);
	// The session is left while its functions are still installed and the comms are still up; both
	// go further down.
	free_session_list_and_leave();
	set_front_end_session_functions(nullptr);
	set_planner_functions(nullptr);
	clear_file_tag_variables();
	deinitialise_ai_system();
	uninstall_high_level_ai();
	deinitialise_comms_data_exchange();
	deinitialise_comms();
	// its floodlight leaves the 3D environment before that goes
	deinitialise_weapon_loading();
	deinitialise_3d_system();
	deinitialise_game_sound();
	deinitialise_event_sets();
	// The UI manager goes before the fonts its objects draw with. Only after that does the object
	// count mean something: what it still holds was left over.
	deinitialise_ui_manager();
	deinitialise_ui_fonts();
	check_ui_object_count();
	close_cd_audio();
	// The graphics are unloaded after the fonts, which were built from their sheets.
	unload_graphics();
	deinitialise_entity_system();
	// the types' masters go with the tables they filled
	unregister_entity_type_masters();
	deinitialise_bridge_type_database();
	set_camera_game_functions(nullptr);
	set_weapon_loading_functions(nullptr);
	// Must stay last: the systems above may still give blocks back while they shut down.
	deinitialise_memory_blocks();
}
