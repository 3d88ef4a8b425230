// The game exit: its modes, the question's key set, the answers and the box over the 3D view.

#include "source/flight/game_exit.h"

#include "engine/dplay/dplay.h"
#include "engine/graphics/screens.h"
#include "engine/input/events.h"
#include "engine/platform/scan_codes.h"
#include "engine/system/fatal.h"
#include "engine/ui/ui_draw.h"
#include "engine/ui/ui_font.h"
#include "engine/ui/ui_manager.h"
#include "engine/ui/ui_object.h"
#include "source/comms/comms.h"
#include "source/entity/special/camera/camera.h"
#include "source/entity/special/force/force.h"
#include "source/entity/special/pilot/pilot.h"
#include "source/entity/system/en_comms.h"
#include "source/entity/system/en_messages.h"
#include "source/entity/system/entity.h"
#include "source/flight/flight.h"
#include "source/flight/message_menu.h"
#include "source/flight/screenshots.h"
#include "source/global/player_view.h"
#include "source/global/game_state.h"
#include "source/global/language.h"
#include "source/global_options.h"
#include "source/misc/graphics_files.h"
#include "source/view3d/view3d_window.h"
#include "source/global/front_end_records.h"
#include "source/global/planner_access.h"

// Indexed by mode; the additional last entry names the count itself.
const char *game_exit_mode_names[NUM_GAME_EXIT_TYPES + 1] = {"GAME_EXIT_INVALID", "GAME_EXIT_QUIT_MISSION",
	"GAME_EXIT_EXIT_CAMPAIGN", "GAME_EXIT_QUIT_DYNAMIC_MISSIONS", "GAME_EXIT_EXIT_PROGRAM", "GAME_EXIT_ENGINES_SHUT_DOWN",
	"GAME_EXIT_KICK_OUT", "GAME_EXIT_EXIT_DEMO", "GAME_EXIT_NEW_GUNSHIP", "GAME_EXIT_PLAYER_LOST", "GAME_EXIT_KEYS",
	"NUM_GAME_EXIT_TYPES"};

// Set by start_game_exit and read by the key set, both answers, the display switch and the box.
// Closing a question leaves the last mode here, so the display flag, not this value, tells whether
// a question is shown.
int game_exit_mode;

namespace
{
// Gives the five inner entries, numbered 1 to 5, the same text and the same x and y.
#define GAME_EXIT_TEXT(ID, TEXT, X, Y) \
	{ID, {{1, TEXT, X, Y, 0, 0}, {2, TEXT, X, Y, 0, 0}, {3, TEXT, X, Y, 0, 0}, {4, TEXT, X, Y, 0, 0}, {5, TEXT, X, Y, 0, 0}}}

// One entry per mode; the keys' entry keeps the yes key in x and the no key in y.
const language_list_entry game_exit_texts[NUM_GAME_EXIT_TYPES + 1] =
{
	GAME_EXIT_TEXT(0, "Exit INVALID", 0, 0),
	GAME_EXIT_TEXT(1, "Quit Mission? (Y/N)", 0, 0),
	GAME_EXIT_TEXT(2, "Exit Campaign? (Y/N)", 0, 0),
	GAME_EXIT_TEXT(3, "Quit Dynamic Missions? (Y/N)", 0, 0),
	GAME_EXIT_TEXT(4, "Exit Falxon Drask? (Y/N)", 0, 0),
	GAME_EXIT_TEXT(5, "Press Space", 0, 0),
	GAME_EXIT_TEXT(6, "Kick out", 0, 0),
	GAME_EXIT_TEXT(7, "Exit Demo? (Y/N)", 0, 0),
	GAME_EXIT_TEXT(8, "SIERRA HOTEL", 0, 0),
	GAME_EXIT_TEXT(9, "Quit Mission? (Y/N)", 0, 0),
	GAME_EXIT_TEXT(10, "", KEY_Y, KEY_N),
	GAME_EXIT_TEXT(11, "NUM_GAME_EXIT_TYPES", 0, 0),
};

#undef GAME_EXIT_TEXT

// The count takes in the entry after the last mode, which get_game_exit_text also accepts.
const language_list game_exit_text_list = {game_exit_texts, NUM_GAME_EXIT_TYPES + 1};

int game_exit_display;

// the front end's, handed over as it makes them
ui_object *front_end_game_type_screen;
ui_object *front_end_exit_screen;
// Only the pointer to the front end's array is kept, so the array must stay alive until
// exit_program has walked it.
ui_object *const *front_end_exit_screen_objects;
int front_end_exit_screen_object_count;

constexpr int GAME_EXIT_FONT = 34, GAME_EXIT_SCORE_FONT = 29;
// The view a gunship starts in.
constexpr int VIEW_MODE_NEW_GUNSHIP = 17;

// The message carries the mode's text, not its number: an out-of-range mode reads "Exit INVALID".
// As it does not return, the default cases that call it need no break.
[[noreturn]] void illegal_exit_mode(int mode)
{
	report_fatal_error("GAMEEXIT: Illegal exit mode for %s", get_game_exit_text(mode));
}

entity *get_player_gunship(void)
{
	// A hook that is not installed counts as having no gunship.
	return entity_comms_game.get_gunship_entity ? entity_comms_game.get_gunship_entity() : nullptr;
}

void set_player_gunship(entity *helicopter)
{
	if (entity_comms_game.set_gunship_entity)
		entity_comms_game.set_gunship_entity(helicopter);
}

// Without a camera entity nothing.
void notify_camera(int action)
{
	if (entity *camera = get_camera_entity())
		notify_local_entity(SET_CAMERA_ACTION, camera, nullptr, action);
}

void pop_game_exit_events(void)
{
	pop_event_set(set_game_exit_events);
}

// Only pushes the screen; callers set flight_exit_flag themselves to end the loop.
void go_to_game_type_screen(void)
{
	push_ui_screen(front_end_game_type_screen);
}

void screenshot_key(input_event *)
{
	save_screenshot();
}

// Modes 1, 5 and 9: the mission is over; the planner takes over in the game types that
// have one, the others go back to the menus.
void end_mission(void)
{
	pop_game_exit_events();
	set_game_exit_display(0);
	set_player_gunship(nullptr);
	set_flight_display_mode(FLIGHT_DISPLAY_MODE_PLANNER);
	switch (gametype)
	{
		// The two dynamic types leave flight_exit_flag alone: the loop goes on, now drawing the
		// planner, with the mission or base screen pushed. Only the default case ends the flight.
		case GAME_TYPE_DYNAMIC_MISSIONS:
			get_planner_functions().push_mission_screen();
			get_front_end_record_functions().apply_mission_debriefing();
			break;
		case GAME_TYPE_DYNAMIC_CAMPAIGN:
			get_planner_functions().push_base_screen();
			get_front_end_record_functions().apply_mission_debriefing();
			break;
		default:
			go_to_game_type_screen();
			flight_exit_flag = 1;
			break;
	}
}

void take_new_gunship(void)
{
	// Only the server model picks a gunship itself. In the other models the request goes out with
	// the wanted type and the player's id, and the question stays open meanwhile.
	if (get_comms_model() == COMMS_MODEL_SERVER)
	{
		entity *helicopter = entity_comms_game.find_free_gunship_of_type ? entity_comms_game.find_free_gunship_of_type(global_options.gunship_type) : nullptr;
		if (!helicopter)
			return;   // the question stays until one is free
		pop_game_exit_events();
		if (entity_comms_game.switch_player_to_gunship)
			entity_comms_game.switch_player_to_gunship(helicopter);
		set_game_exit_display(0);
	}
	else
		// the server's answer switches the player over and resets the exit
		transmit_entity_comms_message(ENTITY_COMMS_PLAYER_REQUEST_GUNSHIP, nullptr, global_options.gunship_type,
			(int)get_direct_play_player_id());
}

// Two loops have to end: flight_exit_flag stops the flight loop, and the UI quit flag is for the
// UI loop around it. The listed objects of the exit screen are hidden, with null entries skipped.
void exit_program(void)
{
	push_ui_screen(front_end_exit_screen);
	for (int i = 0; i < front_end_exit_screen_object_count; i++)
		if (front_end_exit_screen_objects[i])
			set_ui_object_drawable(front_end_exit_screen_objects[i], 0);
	pop_game_exit_events();
	set_game_exit_display(0);
	flight_exit_flag = 1;
	set_ui_quit_flag(1);
}

// The lost server's exit: the result screen first, then the player is kicked out.
void leave_lost_server(int result_kind)
{
	get_front_end_record_functions().show_campaign_result_screen(get_local_force_entity(global_options.player_side), result_kind);
	start_game_exit(GAME_EXIT_KICK_OUT);
}

// Offsets within the 640 x 480 area. text_x is the text's middle, not its left edge, and lies 102
// right of box_x in each place used below (220 and 322, 340 and 442, 218 and 320).
struct exit_box_place
{
	int box_x, box_y, text_x, text_y;
};
}

const char *get_game_exit_text(int mode)
{
	// NUM_GAME_EXIT_TYPES itself is allowed because the table has an entry for it; -1 or 12 falls
	// back to entry 0.
	if (mode < 0 || mode > NUM_GAME_EXIT_TYPES)
		mode = GAME_EXIT_INVALID;
	return get_language_item_text(game_exit_text_list, mode);
}

int get_game_exit_yes_key(void)
{
	// The x field holds a key code here, not a position.
	return get_language_item_x(game_exit_text_list, GAME_EXIT_KEYS);
}

int get_game_exit_no_key(void)
{
	return get_language_item_y(game_exit_text_list, GAME_EXIT_KEYS);
}

void start_game_exit(int mode)
{
	// Replaced before the mode is stored, so in these game types a lost player is offered a new
	// gunship with Space instead of the yes/no question.
	if ((gametype == GAME_TYPE_NO_MENU_ENTRY || gametype == GAME_TYPE_SPECIAL) && mode == GAME_EXIT_PLAYER_LOST)
		mode = GAME_EXIT_NEW_GUNSHIP;
	// Must come before the key set is pushed and the display switched on, since both choose by
	// this mode.
	game_exit_mode = mode;
	reset_time_acceleration();
	close_message_menu(nullptr);

	switch (mode)
	{
		case GAME_EXIT_ENGINES_SHUT_DOWN:
		case GAME_EXIT_NEW_GUNSHIP:
			// The two modes answered with Space go to the 3D view, where the box is drawn. The
			// modes that fall in below keep the current display, as the planner is given the
			// question too.
			set_flight_display_mode(FLIGHT_DISPLAY_MODE_3D_VIEW);
			[[fallthrough]];
		case GAME_EXIT_QUIT_MISSION:
		case GAME_EXIT_EXIT_CAMPAIGN:
		case GAME_EXIT_EXIT_DEMO:
		case GAME_EXIT_PLAYER_LOST:
			// a second exit replaces the first one's keys
			if (get_top_event_set_function() == set_game_exit_events)
				pop_game_exit_events();
			push_event_set(set_game_exit_events, "Exit Game Events");
			set_game_exit_display(1);
			notify_camera(CAMERA_ACTION_DEBRIEFING);
			break;
		case GAME_EXIT_EXIT_PROGRAM:
			// Leaving the program asks nothing: the confirmation runs at once, and no key set is
			// pushed for it.
			confirm_game_exit(nullptr);
			break;
		case GAME_EXIT_KICK_OUT:
			// A kick-out may come with or without an open question, so the keys are popped only
			// when they are on top.
			if (get_top_event_set_function() == set_game_exit_events)
				pop_game_exit_events();
			flight_exit_flag = 1;
			get_front_end_record_functions().push_campaign_result_screen();
			break;
		// GAME_EXIT_INVALID, GAME_EXIT_QUIT_DYNAMIC_MISSIONS and GAME_EXIT_KEYS end up here: the
		// last two serve as text table entries, not as exits to start.
		default:
			illegal_exit_mode(mode);
	}
}

void request_game_exit(input_event *)
{
	// Having a gunship decides first, so a demo player with one is asked about the mission; the
	// demo's own question comes only without a gunship.
	if (get_player_gunship())
		start_game_exit(GAME_EXIT_QUIT_MISSION);
	else if (gametype == GAME_TYPE_DEMO)
		start_game_exit(GAME_EXIT_EXIT_DEMO);
	else
		start_game_exit(GAME_EXIT_EXIT_CAMPAIGN);
}

void request_program_exit(input_event *)
{
	start_game_exit(GAME_EXIT_EXIT_PROGRAM);
}

// Builds the set from game_exit_mode, so the mode has to be valid by then. The screenshot and
// program exit keys are set in every mode, the answer keys by mode.
void set_game_exit_events(void)
{
	set_event(KEY_S, MODIFIER_RIGHT_SHIFT, KEY_STATE_DOWN, screenshot_key);
	// The question replaces the flight's keys; leaving the program still works under it.
	set_event(KEY_X, MODIFIER_LEFT_CONTROL, KEY_STATE_UP, request_program_exit);
	switch (game_exit_mode)
	{
		case GAME_EXIT_QUIT_MISSION:
		case GAME_EXIT_EXIT_CAMPAIGN:
		case GAME_EXIT_EXIT_PROGRAM:
		case GAME_EXIT_EXIT_DEMO:
		case GAME_EXIT_PLAYER_LOST:
			set_event(get_game_exit_yes_key(), MODIFIER_NONE, KEY_STATE_DOWN, confirm_game_exit);
			set_event(get_game_exit_no_key(), MODIFIER_NONE, KEY_STATE_DOWN, cancel_game_exit);
			break;
		// These modes have no key for no: Space confirms, and cancel_game_exit treats them as
		// illegal.
		case GAME_EXIT_ENGINES_SHUT_DOWN:
		case GAME_EXIT_NEW_GUNSHIP:
			set_event(KEY_SPACE, MODIFIER_NONE, KEY_STATE_DOWN, confirm_game_exit);
			break;
		case GAME_EXIT_KICK_OUT:
			break;
		default:
			illegal_exit_mode(game_exit_mode);
	}
}

// Carries out the exit for the stored mode. It runs from the yes key or Space, and directly from
// start_game_exit for a program exit; the event argument is unused, so null will do.
void confirm_game_exit(input_event *)
{
	switch (game_exit_mode)
	{
		case GAME_EXIT_QUIT_MISSION:
		case GAME_EXIT_ENGINES_SHUT_DOWN:
		case GAME_EXIT_PLAYER_LOST:
			end_mission();
			break;
		// Unlike end_mission, these go back to the game type screen whatever the game type, and
		// always end the loop.
		case GAME_EXIT_EXIT_CAMPAIGN:
		case GAME_EXIT_EXIT_DEMO:
			pop_game_exit_events();
			set_game_exit_display(0);
			flight_exit_flag = 1;
			go_to_game_type_screen();
			break;
		case GAME_EXIT_EXIT_PROGRAM:
			exit_program();
			break;
		case GAME_EXIT_NEW_GUNSHIP:
			take_new_gunship();
			break;
		case GAME_EXIT_INVALID:
		case GAME_EXIT_KICK_OUT:
			break;
		default:
			illegal_exit_mode(game_exit_mode);
	}
}

void cancel_game_exit(input_event *)
{
	// Only a guard: the four yes/no modes pass, and the work common to them follows the switch.
	switch (game_exit_mode)
	{
		case GAME_EXIT_QUIT_MISSION:
		case GAME_EXIT_EXIT_CAMPAIGN:
		case GAME_EXIT_EXIT_DEMO:
		case GAME_EXIT_PLAYER_LOST:
			break;
		default:
			illegal_exit_mode(game_exit_mode);
	}
	reset_time_acceleration();
	set_game_exit_display(0);
	pop_game_exit_events();
	entity *gunship = get_player_gunship();
	// A living gunship gets the camera and its starting view back. With a dead one or none, as
	// after the player was lost, the camera goes to its auto edit action.
	if (gunship && get_local_entity_int_value(gunship, INT_TYPE_ALIVE))
	{
		notify_camera(CAMERA_ACTION_VIEW_PLAYER);
		get_player_view_functions().set_view_mode(VIEW_MODE_NEW_GUNSHIP);
	}
	else
		notify_camera(CAMERA_ACTION_AUTO_EDIT);
}

// Switches the question on or off in both places: the flag is for the box over the 3D view, the
// calls below are for the planner. Callers set game_exit_mode first, because the texts depend on
// it.
void set_game_exit_display(int visible)
{
	game_exit_display = visible;
	switch (game_exit_mode)
	{
		case GAME_EXIT_QUIT_MISSION:
		case GAME_EXIT_EXIT_CAMPAIGN:
		case GAME_EXIT_NEW_GUNSHIP:
		case GAME_EXIT_PLAYER_LOST:
			get_planner_functions().set_planner_map_exit_question_text(get_game_exit_text(game_exit_mode));
			break;
		case GAME_EXIT_KICK_OUT:
			// A kick-out asks nothing, so the box stays off even when the caller passed 1.
			game_exit_display = 0;
			break;
		case GAME_EXIT_INVALID:
		case GAME_EXIT_EXIT_PROGRAM:
		case GAME_EXIT_ENGINES_SHUT_DOWN:
		case GAME_EXIT_EXIT_DEMO:
			break;
		default:
			illegal_exit_mode(game_exit_mode);
	}
	// This text follows the game type, not the mode: dynamic missions get entry 3, every other
	// type entry 2.
	get_planner_functions().set_mission_exit_question_text(
		get_game_exit_text(gametype == GAME_TYPE_DYNAMIC_MISSIONS ? GAME_EXIT_QUIT_DYNAMIC_MISSIONS : GAME_EXIT_EXIT_CAMPAIGN));
	get_planner_functions().set_planner_exit_questions_drawable(visible);
}

int get_game_exit_display(void)
{
	return game_exit_display;
}

// Draws nothing while the display flag is 0. Otherwise the game type and mode choose the place,
// and some pairs of them draw nothing.
void draw_game_exit_box(void)
{
	if (!game_exit_display)
		return;
	const int mode = game_exit_mode;
	// Accepts 1 to 9 without 3, which is a text for the planner only; any other mode under a set
	// flag is a fatal error.
	if (mode < GAME_EXIT_QUIT_MISSION || mode > GAME_EXIT_PLAYER_LOST || mode == GAME_EXIT_QUIT_DYNAMIC_MISSIONS)
		illegal_exit_mode(mode);

	// The places are those of a 640 x 480 area centred on the 3D window.
	exit_box_place place;
	bool score = false;
	switch (gametype)
	{
		case GAME_TYPE_FREE_FLIGHT:
			place = {220, 180, 322, 243};
			break;
		case GAME_TYPE_NO_MENU_ENTRY:
		case GAME_TYPE_SPECIAL:
			// Only a new gunship in these two game types adds the session title, and the prompt
			// then moves down from 83 to 96.
			score = mode == GAME_EXIT_NEW_GUNSHIP;
			place = {220, 20, 322, score ? 96 : 83};
			break;
		case GAME_TYPE_DYNAMIC_MISSIONS:
		case GAME_TYPE_DYNAMIC_CAMPAIGN:
		case GAME_TYPE_DEMO:
			if (mode == GAME_EXIT_KICK_OUT || mode == GAME_EXIT_NEW_GUNSHIP)
				return;
			// The modes that end_mission handles have their box further right and slightly higher
			// than the remaining ones.
			if (mode == GAME_EXIT_QUIT_MISSION || mode == GAME_EXIT_ENGINES_SHUT_DOWN || mode == GAME_EXIT_PLAYER_LOST)
				place = {340, 170, 442, 238};
			else
				place = {218, 178, 320, 246};
			break;
		default:
			return;
	}

	set_3d_window_viewport();
	screen *s = get_active_screen();
	// A failed lock skips the box for this pass; once the lock is held, there is no return before
	// the unlock.
	if (!lock_screen(s))
		return;
	set_ui_draw_origin(0.0f, 0.0f);
	set_ui_font(GAME_EXIT_FONT);
	// The area's top left corner: a window centred on 512, 384 gives 192, 144, so the free flight
	// box at 220, 180 lands on 412, 324.
	const int x0 = (int)(full_screen_3d_window.centre_x - 320.0f), y0 = (int)(full_screen_3d_window.centre_y - 240.0f);

	const void *box = get_front_end_graphic(GRAPHICS_FOLDER_UI_COMMON, "UA_V");
	draw_rgb_alpha_graphic((float)(x0 + place.box_x), (float)(y0 + place.box_y), 0.0f, 0.0f, box);
	if (score)
	{
		// The title is placed from the window's horizontal centre and top edge, not from the 640 x
		// 480 area.
		const pilot_draw_area area = {full_screen_3d_window.centre_x, full_screen_3d_window.y_min};
		draw_session_title_and_prompt(&area);
		set_ui_font(GAME_EXIT_SCORE_FONT);
	}
	const char *text = get_game_exit_text(mode);
	// Half the width is taken off to centre the text: with x0 192, text_x 322 and a width of 100
	// it starts at 464. The width must be measured after the font is chosen.
	const int width = (int)get_ui_font_string_width(text);
	draw_ui_font_string(text, (float)(x0 + place.text_x - width / 2), (float)(y0 + place.text_y));
	if (score)
		set_ui_font(GAME_EXIT_FONT);
	unlock_screen(s);
}

// Closes the question without carrying out its exit; game_exit_mode keeps its value.
void reset_game_exit(void)
{
	pop_game_exit_events();
	set_game_exit_display(0);
}

// Fills the hooks through which the comms code starts, resets or forces an exit, so it has to run
// before they are used.
void initialise_game_exit(void)
{
	entity_comms_game.start_game_exit = start_game_exit;
	entity_comms_game.reset_game_exit = reset_game_exit;
	comms_game.leave_lost_server = leave_lost_server;
}

void set_game_exit_game_type_screen(ui_object *screen)
{
	front_end_game_type_screen = screen;
}

// Keeps the pointers for exit_program and copies nothing; a count of 0 hides no objects.
void set_game_exit_exit_screen(ui_object *screen, ui_object *const *hidden_objects, int hidden_object_count)
{
	front_end_exit_screen = screen;
	front_end_exit_screen_objects = hidden_objects;
	front_end_exit_screen_object_count = hidden_object_count;
}
