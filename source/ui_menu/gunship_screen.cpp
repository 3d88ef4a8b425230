// The gunship screen and the session progress text.

#include "source/ui_menu/gunship_screen.h"

#include <cstdio>
#include <string>

#include "engine/input/mouse.h"
#include "engine/system/fatal.h"
#include "engine/system/timing.h"
#include "engine/ui/ui_manager.h"
#include "engine/ui/ui_object.h"
#include "engine/ui/ui_types.h"
#include "source/comms/comms.h"
#include "source/entity/entity_types.h"
#include "source/entity/special/group/group_modes.h"
#include "source/entity/special/session/session.h"
#include "source/entity/system/en_funcs.h"
#include "source/entity/system/en_list.h"
#include "source/entity/system/en_main.h"
#include "source/entity/system/en_session.h"
#include "source/entity/system/en_update.h"
#include "source/flight/flight_world.h"
#include "source/global/comms_model.h"
#include "source/global/planner_access.h"
#include "source/global_options.h"
#include "source/misc/cd_music.h"
#include "source/misc/graphics_files.h"
#include "source/ui_menu/front_end.h"
#include "source/ui_menu/session_list.h"
#include "source/ui_menu/session_screen.h"

// Lets the player choose one of two gunships and leads from that choice into the flight. A release
// on a gunship button stores the type and side, then either starts the hosted session or, in a
// network session, goes on only if the session entity exists; after that the flight screen is
// pushed. The busy flag links the parts: while it is set, the progress text shows and a click
// changes the gunship but starts nothing. Loading code advances the progress dots through
// installed hooks. The lookups at the end search the update list for helicopters.
ui_object *gunship_screen;

const char *session_progress_kind_names[NUM_SESSION_PROGRESS_KINDS + 1] = {"SESSION_PROGRESS_CONNECTING",
	"SESSION_PROGRESS_GENERATING_CAMPAIGN", "NUM_SESSION_PROGRESS_KINDS"};

namespace
{
struct progress_text
{
	const char *text;
	int x;
};
// Indexed by progress kind. Each text has its own x because the lengths differ: the longer one
// starts further left.
const progress_text progress_texts[NUM_SESSION_PROGRESS_KINDS] = {{"Connecting", 262}, {"Generating Campaign", 210}};

constexpr int PROGRESS_TEXT_Y = 380, MAX_PROGRESS_DOTS = 5;
constexpr unsigned PROGRESS_DOT_MILLISECONDS = 1000;

ui_object *frames[2];
ui_object *buttons[2];
ui_object *back_button;
ui_object *progress_backdrop;
ui_object *progress_text_object;

int busy;
int progress_kind;
int progress_dots;
unsigned next_dot_time;

int session_type(void)
{
	return get_chosen_session_type();
}

void fatal_unknown_session(void)
{
	report_fatal_error("GUNS_SC: unknown game type");
}

void show_progress_text(void)
{
	// Built anew from the base text each time, so dots never accumulate: two dots give "Connecting
	// . .".
	std::string text = progress_texts[progress_kind].text;
	for (int i = 0; i < progress_dots; i++)
		text += " .";
	set_ui_object_text(progress_text_object, text.c_str());
	set_ui_object_x(progress_text_object, (float)progress_texts[progress_kind].x);
	set_ui_object_y(progress_text_object, (float)PROGRESS_TEXT_Y);
}

void set_player_side_for_gunship(int gunship_type)
{
	global_options.player_side = gunship_type == 0 ? 1 : 2;
}

// The host's campaign made or loaded, the progress text running meanwhile; 0 when it was
// refused.
int start_hosted_session(void)
{
	set_mouse_pointer_off();
	// The text is set before the busy flag shows it, so the box does not appear with the previous
	// kind.
	set_session_progress_text(SESSION_PROGRESS_GENERATING_CAMPAIGN);
	// Busy lasts for the whole start, so a gunship button event handled meanwhile stops at its
	// busy test and cannot start a second session.
	set_gunship_screen_busy(1);
	const int started = start_chosen_session();
	set_gunship_screen_busy(0);
	return started;
}

void back_to_session_screen(ui_object *)
{
	// Only a client starts the entity system afresh on the way back, and does so before the screen
	// below returns.
	if (get_comms_model() == COMMS_MODEL_CLIENT)
		reinitialise_entity_system();
	pop_ui_screen();
}
}

void set_session_progress_text(int kind)
{
	if (kind < 0 || kind >= NUM_SESSION_PROGRESS_KINDS)
		report_fatal_error("Invalid session progress kind = %d", kind);
	// The kind and dot count are kept even before the text object exists; a new kind starts again
	// without dots.
	progress_kind = kind;
	progress_dots = 0;
	if (progress_text_object)
		show_progress_text();
}

void update_session_progress_text(void)
{
	const unsigned now = get_system_milliseconds();
	// The signed difference keeps the order right when the millisecond counter wraps: with the
	// next time at 5 and now 16 below the wrap, it is -21, so there are still 21 ms to wait.
	if ((int)(now - next_dot_time) < 0)
		return;
	// Counted from now, not from the missed time, so a long gap adds one dot instead of a burst.
	next_dot_time = now + PROGRESS_DOT_MILLISECONDS;
	// The count runs from 0 to 5 and then back to 0, a cycle of six steps.
	progress_dots = progress_dots >= MAX_PROGRESS_DOTS ? 0 : progress_dots + 1;
	if (!progress_text_object)
		return;
	show_progress_text();
	// Drawn at once, because the loading code that calls this through the hooks holds control
	// between calls.
	update_ui_display();
}

void set_gunship_screen_busy(int flag)
{
	// Stored before the object check, so get_gunship_screen_busy is right even when the screen has
	// not been made.
	busy = flag;
	if (!progress_text_object)
		return;
	set_ui_object_drawable(progress_backdrop, flag);
	set_ui_object_drawable(progress_text_object, flag);
	// a client sees no gunships until the server's campaign has arrived
	if (session_type() == GUNSHIP_SCREEN_SESSION_NETWORK)
		for (ui_object *frame : frames)
			set_ui_object_drawable(frame, !flag);
	set_ui_object_redraw(gunship_screen, 1);
}

int get_gunship_screen_busy(void)
{
	return busy;
}

ui_object *get_gunship_screen_button(int gunship_type)
{
	return gunship_type == 0 || gunship_type == 1 ? buttons[gunship_type] : nullptr;
}

ui_object *get_gunship_screen_progress_text(void)
{
	return progress_text_object;
}

void gunship_screen_function(ui_object *screen_object, int *)
{
	// The starting text for either kind of session; start_hosted_session replaces it once a
	// campaign is being made or loaded.
	set_session_progress_text(SESSION_PROGRESS_CONNECTING);
	clear_ui_radio_button_group(buttons[0]);
	clear_ui_radio_button_group(buttons[1]);
	const int type = global_options.gunship_type;
	// Another gunship type leaves the picture, the button states and the player's side as they
	// were.
	if (type == 0 || type == 1)
	{
		set_ui_object_graphic(screen_object, get_front_end_graphic(GRAPHICS_FOLDER_UI_FALXON, "GUNSHIP"));
		for (ui_object *button : buttons)
			set_ui_object_state(button, 0);
		set_player_side_for_gunship(type);
	}
	for (ui_object *button : buttons)
		set_ui_object_drawable(button, 1);
	set_ui_object_drawable(back_button, 1);
	// A hosted session waits for the player's click, so it begins idle. A network session begins
	// busy and stays so until set_gunship_screen_busy is called with 0.
	switch (session_type())
	{
		case GUNSHIP_SCREEN_SESSION_NEW_CAMPAIGN:
		case GUNSHIP_SCREEN_SESSION_SAVED_GAME:
			set_gunship_screen_busy(0);
			break;
		case GUNSHIP_SCREEN_SESSION_NETWORK:
			set_gunship_screen_busy(1);
			break;
		default:
			fatal_unknown_session();
	}
}

void gunship_button_function(ui_object *button, int event)
{
	// A press or any other event only redraws; the choice is made on the release.
	if (event != UI_NOTIFY_RELEASE)
	{
		set_ui_object_redraw(gunship_screen, 1);
		return;
	}
	const int type = get_ui_object_item_number(button);
	// Type and side are stored before the busy test, so a choice made while waiting still counts.
	set_global_gunship_type(type);
	set_player_side_for_gunship(type);
	if (busy)
		return;
	switch (session_type())
	{
		case GUNSHIP_SCREEN_SESSION_NEW_CAMPAIGN:
		case GUNSHIP_SCREEN_SESSION_SAVED_GAME:
			// a refused file starts no flight: the session screen says why
			if (!start_hosted_session())
			{
				// Returns before the steps after the switch, so the UI update function, the music
				// and the screen stack are not changed here for a refused session.
				refuse_session_start(get_session_start_error());
				return;
			}
			break;
		case GUNSHIP_SCREEN_SESSION_NETWORK:
			// The planner selection is cleared even when there is no session entity yet; in that
			// case the player stays here and can click again.
			get_planner_functions().clear_planner_selection();
			if (!session_entity)
				return;
			break;
		default:
			fatal_unknown_session();
	}
	// Reached only with a session to fly. The update function is removed before the flight screen
	// goes on the stack.
	set_ui_update_function(nullptr);
	set_cd_music(type == 0 ? 2 : 3);
	push_ui_screen(flight_screen);
}

void gunship_back_button_function(ui_object *button, int event)
{
	notify_front_end_button(button, event, FRONT_END_BACK_BUTTON, back_to_session_screen);
}

void push_gunship_screen(void)
{
	push_ui_screen(gunship_screen);
}

void create_gunship_screen(void)
{
	gunship_screen = create_front_end_screen(get_front_end_graphic(GRAPHICS_FOLDER_UI_FALXON, "GUNSHIP"), gunship_screen_function);

	// The index is the gunship type, which also becomes the button's item number, so the order of
	// the entries matters.
	struct choice
	{
		int x;
		const char *frame, *button;
	} choices[2] = {{90, "GUNSHPAU", "GUNSHP_A"}, {360, "GUNSHPHU", "GUNSHP_H"}};
	for (int type = 0; type < 2; type++)
	{
		frames[type] = create_ui_object(UI_TYPE_AREA,
			UI_ATTR_PARENT, gunship_screen,
			UI_ATTR_POSITION, choices[type].x, 215,
			UI_ATTR_SIZE, 189, 49,
			UI_ATTR_GRAPHIC, get_front_end_graphic(GRAPHICS_FOLDER_UI_FALXON, choices[type].frame),
			UI_ATTR_END);
		// The button is a child of its frame, at 0, 0 with the same size, so it covers the frame
		// exactly; the frame must be made first.
		buttons[type] = create_ui_object(UI_TYPE_RADIO,
			UI_ATTR_PARENT, frames[type],
			UI_ATTR_POSITION, 0, 0,
			UI_ATTR_SIZE, 189, 49,
			UI_ATTR_ITEM_NUMBER, type,
			UI_ATTR_STATE_TYPE, UI_STATE_TYPE_PRESS_OR_RELEASE,
			UI_ATTR_STATE, 0,
			UI_ATTR_GRAPHIC, get_front_end_graphic(GRAPHICS_FOLDER_UI_FALXON, choices[type].button),
			UI_ATTR_FUNCTION, gunship_button_function,
			UI_ATTR_END);
	}
	back_button = create_front_end_button(gunship_screen, FRONT_END_BACK_BUTTON, 10, 450, 120, 28, gunship_back_button_function);
	// Hidden until gunship_screen_function makes it drawable.
	set_ui_object_drawable(back_button, 0);
	progress_backdrop = create_ui_object(UI_TYPE_AREA,
		UI_ATTR_PARENT, gunship_screen,
		UI_ATTR_POSITION, 237, 364,
		UI_ATTR_SIZE, 165, 49,
		UI_ATTR_CLEAR, 1,
		UI_ATTR_END);
	// Made after the backdrop so that it is drawn over it.
	progress_text_object = create_ui_object(UI_TYPE_TEXT,
		UI_ATTR_PARENT, gunship_screen,
		UI_ATTR_POSITION, progress_texts[0].x, PROGRESS_TEXT_Y,
		UI_ATTR_FONT, 0,
		UI_ATTR_TEXT, progress_texts[0].text,
		UI_ATTR_END);
	// Matches the text just given to the object, so the next timed update continues from the same
	// kind.
	progress_kind = SESSION_PROGRESS_CONNECTING;
	progress_dots = 0;
}

void install_gunship_screen_functions(void)
{
	// Both hooks get the same function and so share one timer and dot count, whichever of them
	// calls.
	comms_game.update_session_progress_text = update_session_progress_text;
	session_unpack_game.show_unpacking_progress = update_session_progress_text;
}

// ---- the player's gunship among the session's helicopters ----

namespace
{
entity *first_update_entity(void)
{
	// Without an update entity there is no list, and the searches below end with none.
	entity *update = get_update_entity();
	return update ? get_local_entity_first_child(update, LIST_TYPE_UPDATE) : nullptr;
}

bool is_gunship_of(entity *en, int sub_type)
{
	// The type is tested first, so the sub type is read only from helicopters.
	return get_local_entity_type(en) == ENTITY_TYPE_HELICOPTER && get_local_entity_int_value(en, INT_TYPE_ENTITY_SUB_TYPE) == sub_type;
}
}

entity *find_player_gunship(int sub_type, int index)
{
	for (entity *en = first_update_entity(); en; en = get_local_entity_child_succ(en, LIST_TYPE_UPDATE))
	{
		if (!is_gunship_of(en, sub_type))
			continue;
		// An index of 0 also accepts the first gunship of the sub type whose player value is 0.
		// Any other index, say 7, accepts only the entity with that index, whatever its player
		// value.
		if (get_local_entity_index(en) != index && !(index == 0 && get_local_entity_int_value(en, INT_TYPE_PLAYER) == 0))
			continue;
		// The search has a side effect: the found gunship's group, if it has one, becomes busy.
		// Use get_nth_gunship for a plain lookup.
		if (entity *group = get_local_entity_parent(en, LIST_TYPE_MEMBER))
			set_client_server_entity_int_value(group, INT_TYPE_GROUP_MODE, GROUP_MODE_BUSY);
		return en;
	}
	return nullptr;
}

entity *get_nth_gunship(int sub_type, int n)
{
	// n counts down only on a matching gunship, because the right side of the && is not reached
	// for others. With n at 1 the first match lowers it to 0 and the second is returned; n counts
	// from 0.
	for (entity *en = first_update_entity(); en; en = get_local_entity_child_succ(en, LIST_TYPE_UPDATE))
		if (is_gunship_of(en, sub_type) && n-- == 0)
			return en;
	return nullptr;
}
