// The pilots screen: the list of pilots, adding, renaming and deleting them, and the
// chosen pilot's rank, commissioning date and career for a gunship type.

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/dplay/dplay.h"
#include "engine/system/fatal.h"
#include "engine/ui/ui_font.h"
#include "engine/ui/ui_manager.h"
#include "engine/ui/ui_object.h"
#include "engine/ui/ui_types.h"
#include "source/global/language.h"
#include "source/misc/graphics_files.h"
#include "source/ui_menu/front_end.h"
#include "source/ui_menu/player_log.h"

// Shows the pilot list beside one pilot's career figures and lets the user add, rename, delete and
// select pilots. The pilot logs hold the data. Handlers change them and then call
// refresh_pilots_screen, which throws away the list items and rebuilds items and statistics from
// the logs. Adding and renaming share one floating text input: place_name_input puts it over a
// list item and name_input_function takes the result. While input_item is set, the add, rename and
// delete buttons do nothing. create_pilots_screen must run first, since the handlers use the
// objects it makes.
ui_object *pilots_screen;

const char *pilots_screen_value_names[NUM_PILOTS_SCREEN_VALUES + 1] =
{
	"PILOTS_SCREEN_AIR",
	"PILOTS_SCREEN_GROUND",
	"PILOTS_SCREEN_SEA",
	"PILOTS_SCREEN_FAILED_TOURS",
	"PILOTS_SCREEN_SUCCESSFUL_TOURS",
	"PILOTS_SCREEN_KIA",
	"PILOTS_SCREEN_HOURS_FLOWN",
	"PILOTS_SCREEN_MISSIONS_FLOWN",
	"PILOTS_SCREEN_SUCCESS_RATE",
	"PILOTS_SCREEN_TOTAL_POINTS",
	"PILOTS_SCREEN_RANK",
	"PILOTS_SCREEN_DATE",
	"NUM_PILOTS_SCREEN_VALUES",
};

namespace
{
// The order matters, because ids double as indexes. ADD to DELETE pick from button_functions, AIR
// to TOTAL_POINTS are the statistics rows in screen order, and FALXON plus a gunship type gives
// that type's radio button.
enum pilots_screen_texts
{
	PILOTS_TEXT_ADD,
	PILOTS_TEXT_RENAME,
	PILOTS_TEXT_DELETE,
	PILOTS_TEXT_AIR,
	PILOTS_TEXT_GROUND,
	PILOTS_TEXT_SEA,
	PILOTS_TEXT_FAILED_TOURS,
	PILOTS_TEXT_SUCCESSFUL_TOURS,
	PILOTS_TEXT_KIA,
	PILOTS_TEXT_HOURS_FLOWN,
	PILOTS_TEXT_MISSIONS_FLOWN,
	PILOTS_TEXT_SUCCESS_RATE,
	PILOTS_TEXT_TOTAL_POINTS,
	PILOTS_TEXT_DATE_COMMISSIONED,
	PILOTS_TEXT_GUNSHIP,
	PILOTS_TEXT_FALXON,
	PILOTS_TEXT_DRASK,
	NUM_PILOTS_TEXTS
};

#define PILOTS_TEXT(ID, TEXT, X, Y, W, H) \
	{ID, {{1, TEXT, X, Y, W, H}, {2, TEXT, X, Y, W, H}, {3, TEXT, X, Y, W, H}, {4, TEXT, X, Y, W, H}, {5, TEXT, X, Y, W, H}}}

// The literal ids repeat the enum values, so an entry added here needs its place in
// pilots_screen_texts too. Entry 13 is a printf format that must keep three integer fields, in
// every language, because show_statistics passes it day, month and year.
const language_list_entry pilots_texts[NUM_PILOTS_TEXTS] =
{
	PILOTS_TEXT(0, "Add", 60, 414, 88, 24),
	PILOTS_TEXT(1, "Rename", 156, 414, 88, 24),
	PILOTS_TEXT(2, "Delete", 252, 414, 88, 24),
	PILOTS_TEXT(3, "Air", 403, 150, 0, 0),
	PILOTS_TEXT(4, "Ground", 403, 170, 0, 0),
	PILOTS_TEXT(5, "Sea", 403, 190, 0, 0),
	PILOTS_TEXT(6, "Failed Tours", 403, 230, 0, 0),
	PILOTS_TEXT(7, "Successful Tours", 403, 250, 0, 0),
	PILOTS_TEXT(8, "KIA", 403, 270, 0, 0),
	PILOTS_TEXT(9, "Hours Flown", 403, 290, 0, 0),
	PILOTS_TEXT(10, "Missions Flown", 403, 310, 0, 0),
	PILOTS_TEXT(11, "Success Rate", 403, 330, 0, 0),
	PILOTS_TEXT(12, "Total Points", 403, 350, 0, 0),
	PILOTS_TEXT(13, "Date Commissioned : %02d/%02d/%02d", 400, 420, 96, 14),
	PILOTS_TEXT(14, "Gunship", 409, 116, 0, 0),
	PILOTS_TEXT(15, "Falxon", 15, 0, 54, 14),
	PILOTS_TEXT(16, "Drask", 72, 0, 54, 14),
};

#undef PILOTS_TEXT

const language_list pilots_text_list = {pilots_texts, NUM_PILOTS_TEXTS};

// Ten rows: TOTAL_POINTS is 12 and AIR is 3, so 12 - 3 + 1 = 10.
constexpr int NUM_STATISTICS = PILOTS_TEXT_TOTAL_POINTS - PILOTS_TEXT_AIR + 1;
constexpr int LIST_FONT = 10, LIST_HIGHLIGHT_FONT = 11, BUTTON_FONT = 15, BUTTON_HIGHLIGHT_FONT = 23, VALUE_FONT = 15, GUNSHIP_FONT = 16,
	RANK_FONT = 0, INPUT_FONT = 10;

ui_object *list_box;
ui_object *value_texts[NUM_STATISTICS];
ui_object *rank_text;
ui_object *date_text;
ui_object *gunship_buttons[2];
ui_object *name_input_area;
ui_object *name_input;
ui_object *input_item;   // the list item the name input stands over

// 0 or 1, taken from the radio buttons' item numbers. It picks the block of the pilot's log whose
// figures are shown.
int shown_gunship_type;
int adding;   // the name input adds a pilot (else it renames one)

const char *text_of(int id)
{
	return get_language_item_text(pilots_text_list, id);
}

// The row counts from 0 at PILOTS_TEXT_AIR and isn't range-checked here.
void set_value(int row, const char *text)
{
	set_ui_object_text(value_texts[row], text);
}

// Fills the right-hand side from one log, or blanks it when there is no current pilot.
void show_statistics(player_log *log)
{
	char text[64];
	if (!log)
	{
		for (ui_object *value : value_texts)
			set_ui_object_text(value, "");
		set_ui_object_text(rank_text, "");
		set_ui_object_text(date_text, "");
		return;
	}
	const player_log_gunship &block = get_player_log_gunship(log, shown_gunship_type);
	const char *rank = get_rank_name(block.rank);
	// An out-of-range rank has a null name, which becomes empty text here.
	set_ui_object_text(rank_text, rank ? rank : "");
	// Showing a pilot also makes that name the direct play player name. write_summary later
	// compares against it to mark the current player, so this call affects the saved summary.
	if (log->name[0])
		set_direct_play_player_name(log->name);

	// The date is packed as day in bits 0-4, month in bits 5-8 and two-digit year in bits 9-15.
	// For example 2161 is 17 + (3 << 5) + (4 << 9) and prints as 17/03/04.
	const int date = log->date_commissioned;
	std::snprintf(text, sizeof text, text_of(PILOTS_TEXT_DATE_COMMISSIONED), date & 31, (date >> 5) & 15, (date >> 9) & 127);
	set_ui_object_text(date_text, text);

	// The values follow the row order of the text ids. The two zeros hold the places of hours
	// flown and success rate, which aren't plain integers and are overwritten after the loop.
	const int counts[NUM_STATISTICS] = {block.air_kills, block.ground_kills, block.sea_kills, block.failed_tours, block.successful_tours,
		block.losses, 0, block.missions_flown, 0, block.experience};
	for (int row = 0; row < NUM_STATISTICS; row++)
	{
		std::snprintf(text, sizeof text, "%d", counts[row]);
		set_value(row, text);
	}
	// Whole seconds times 1/3600 gives hours: 5400000 ms is 5400 s and shows as 1.5.
	std::snprintf(text, sizeof text, "%.1f", (double)((float)(block.flight_time / 1000) * 0.000277778f));
	set_value(PILOTS_TEXT_HOURS_FLOWN - PILOTS_TEXT_AIR, text);
	// The mean is a fraction from the log, cut rather than rounded: 0.756 shows as 75%.
	std::snprintf(text, sizeof text, "%d%%", (int)std::trunc(block.mean_success_rate * 100.0f));
	set_value(PILOTS_TEXT_SUCCESS_RATE - PILOTS_TEXT_AIR, text);
}

// Clearing input_item is what lets the add, rename and delete buttons work again.
void hide_name_input(void)
{
	set_ui_object_drawable(name_input_area, 0);
	input_item = nullptr;
}

// Over the item, as wide as the list.
void place_name_input(ui_object *item)
{
	// From here until hide_name_input, a non-null input_item means an edit is in progress.
	input_item = item;
	set_ui_object_x(name_input_area, get_ui_object_x(list_box));
	set_ui_object_y(name_input_area, get_ui_object_y(item));
	set_ui_object_width(name_input_area, get_ui_object_width(list_box));
	// The input sits at 5, 2 inside its area, so 4 more in height and 10 less in width leave an
	// even margin round it. With the 280 wide list the input is 270 wide.
	set_ui_object_height(name_input_area, get_ui_object_height(item) + 4.0f);
	set_ui_object_width(name_input, get_ui_object_width(list_box) - 10.0f);
	set_ui_object_height(name_input, get_ui_object_height(item));
	set_ui_object_drawable(name_input_area, 1);
	set_ui_object_text(name_input, "");
	set_ui_object_state(name_input, 1);
	set_ui_object_redraw(pilots_screen, 1);
}

void select_pilot_function(ui_object *item, int)
{
	const int id = get_ui_object_item_number(item);
	// a click on the list's empty space comes with the list itself; the empty line of a
	// pilot being added stands for no one yet
	if (!get_ui_object_list_item(item) || id == 0)
		return;
	const char *name = get_ui_object_text(item);
	// Both id and name must match the log. An item that matches no log means list and logs have
	// drifted apart, which is treated as fatal.
	for (player_log *log = get_player_log_list(); log; log = log->next)
		if (log->id == id && name && std::strcmp(log->name, name) == 0)
		{
			set_current_player_log(log);
			// This destroys and rebuilds the list items, including the one passed in, so nothing
			// may use the item or its text afterwards.
			refresh_pilots_screen();
			return;
		}
	if (name)
		report_fatal_error("PLAY_SC: Can't locate player log %s", name);
	report_fatal_error("PLAY_SC: Can't locate player log");
}

void add_function(ui_object *, int event)
{
	// One edit at a time, and no more than MAX_PLAYER_LOGS pilots, which is also the size of the
	// record array used when the file is read.
	if (event != UI_NOTIFY_RELEASE || input_item || count_player_logs() >= MAX_PLAYER_LOGS)
		return;
	adding = 1;
	// The new line gets item number 0. Real log ids start at 1, so select_pilot_function can tell
	// it from a pilot. No log exists until a name is entered.
	place_name_input(add_ui_list_box_item("", list_box, 0, LIST_FONT));
}

// Finds the current pilot's list item by id and opens the input over it. An unnamed log has no
// item, so nothing happens for it.
void rename_function(ui_object *, int event)
{
	player_log *current = get_current_player_log();
	if (event != UI_NOTIFY_RELEASE || input_item || !current)
		return;
	for (ui_object *item = get_ui_object_child(list_box); item; item = get_ui_object_next(item))
		if (get_ui_object_item_number(item) == current->id)
		{
			adding = 0;
			// Blanked so that the old name doesn't show with the input; name_input_function writes
			// a name back.
			set_ui_object_text(item, "");
			place_name_input(item);
			return;
		}
}

void delete_function(ui_object *, int event)
{
	player_log *current = get_current_player_log();
	// The last remaining pilot can't be deleted, which also guarantees that a successor exists
	// below.
	if (event != UI_NOTIFY_RELEASE || input_item || !current || count_player_logs() < 2)
		return;
	// The pilot before the deleted one becomes current, or the one after it when the first is
	// deleted. With A, B, C, deleting B selects A and deleting A selects B. The choice is made
	// before the removal because that frees the log and its next pointer.
	player_log *before = nullptr;
	for (player_log *log = get_player_log_list(); log && log != current; log = log->next)
		before = log;
	player_log *next_current = before ? before : current->next;
	remove_player_log(current);
	set_current_player_log(next_current);
	refresh_pilots_screen();
	save_player_logs();
}

// Ends an edit for both adding and renaming. The name is first cut to fit a log's name field.
void name_input_function(ui_object *input, int)
{
	const char *text = get_ui_object_text(input);
	char name[PLAYER_LOG_NAME_LENGTH + 1];
	cut_player_log_name(text, name);
	// Kept in a local because hide_name_input clears input_item.
	ui_object *item = input_item;
	hide_name_input();
	if (adding)
	{
		// An empty name cancels the addition: no log is created and the placeholder line is
		// removed.
		if (name[0])
			set_current_player_log(create_named_player_log(name));
		else if (item)
			destroy_ui_object_child(list_box, item);
		refresh_pilots_screen();
		return;
	}
	if (player_log *log = item ? find_player_log(get_ui_object_item_number(item)) : nullptr)
	{
		// An empty name leaves the log unchanged, and the line below then restores the old name to
		// the item.
		if (name[0])
			rename_player_log(log->id, name);
		set_ui_object_text(item, log->name);
	}
	refresh_pilots_screen();
}

// Acts on press as well as release; other events are ignored.
void gunship_button_function(ui_object *button, int event)
{
	if (event != UI_NOTIFY_RELEASE && event != UI_NOTIFY_PRESS)
		return;
	shown_gunship_type = get_ui_object_item_number(button);
	refresh_pilots_screen();
}

void back_to_main_menu(ui_object *)
{
	pop_ui_screen();
}

void back_function(ui_object *button, int event)
{
	notify_front_end_button(button, event, FRONT_END_BACK_BUTTON, back_to_main_menu);
}

void pilots_screen_function(ui_object *, int *)
{
	// Brings the radio buttons into line with shown_gunship_type before the figures are drawn.
	select_ui_radio_button(gunship_buttons[shown_gunship_type == 1 ? 1 : 0]);
	refresh_pilots_screen();
}

ui_object *create_label(ui_object *parent, int id, int font)
{
	return create_ui_object(UI_TYPE_TEXT,
		UI_ATTR_PARENT, parent,
		UI_ATTR_POSITION, get_language_item_x(pilots_text_list, id), get_language_item_y(pilots_text_list, id),
		UI_ATTR_TEXT, text_of(id),
		UI_ATTR_FONT, font,
		UI_ATTR_STATE_TYPE, UI_STATE_TYPE_CANCEL,
		UI_ATTR_END);
}
}

void refresh_pilots_screen(void)
{
	// Makes the call harmless before the screen has been created.
	if (!pilots_screen)
		return;
	// An open edit is dropped without being applied. This must come before the children are
	// destroyed, or input_item would point at a deleted item.
	if (input_item)
	{
		set_ui_object_state(name_input, 0);
		hide_name_input();
	}
	destroy_ui_object_children(list_box);
	player_log *current = get_current_player_log();
	// Logs without a name are left out of the list, though they still exist and count towards the
	// limit.
	for (player_log *log = get_player_log_list(); log; log = log->next)
		if (log->name[0])
		{
			ui_object *item = add_ui_list_box_item(log->name, list_box, log->id, LIST_FONT);
			if (log == current)
				set_ui_object_state(item, 1);
		}
	show_statistics(current);
	set_ui_object_redraw(pilots_screen, 1);
}

int get_pilots_screen_gunship_type(void)
{
	return shown_gunship_type;
}

ui_object *get_pilots_screen_list_box(void)
{
	return list_box;
}

ui_object *get_pilots_screen_name_input(void)
{
	return name_input;
}

// Rank and date have their own text objects, so they are tested before the row is used as an
// index. Row 3 gives failed tours; a row outside the table gives null.
const char *get_pilots_screen_value_text(int row)
{
	if (row == PILOTS_SCREEN_RANK)
		return get_ui_object_text(rank_text);
	if (row == PILOTS_SCREEN_DATE)
		return get_ui_object_text(date_text);
	return row >= 0 && row < NUM_STATISTICS ? get_ui_object_text(value_texts[row]) : nullptr;
}

void create_pilots_screen(void)
{
	shown_gunship_type = 0;
	input_item = nullptr;
	pilots_screen = create_front_end_screen(get_front_end_graphic(GRAPHICS_FOLDER_UI_FALXON, "PLAYER"), pilots_screen_function);

	ui_function select = select_pilot_function;
	list_box = create_ui_object(UI_TYPE_LIST_BOX,
		UI_ATTR_PARENT, pilots_screen,
		UI_ATTR_POSITION, 60, 110,
		UI_ATTR_SIZE, 280, 296,
		UI_ATTR_ITEM_SPACING, 3,
		UI_ATTR_FONT, LIST_FONT,
		UI_ATTR_HIGHLIGHTED_FONT, LIST_HIGHLIGHT_FONT,
		UI_ATTR_FUNCTION, select,
		UI_ATTR_END);

	const ui_function button_functions[3] = {add_function, rename_function, delete_function};
	for (int id = PILOTS_TEXT_ADD; id <= PILOTS_TEXT_DELETE; id++)
		create_ui_object(UI_TYPE_BUTTON,
			UI_ATTR_PARENT, pilots_screen,
			UI_ATTR_POSITION, get_language_item_x(pilots_text_list, id), get_language_item_y(pilots_text_list, id),
			UI_ATTR_SIZE, get_language_item_width(pilots_text_list, id), get_language_item_height(pilots_text_list, id),
			UI_ATTR_TEXT, text_of(id),
			UI_ATTR_FONT, BUTTON_FONT,
			UI_ATTR_HIGHLIGHTED_FONT, BUTTON_HIGHLIGHT_FONT,
			UI_ATTR_STATE_TYPE, UI_STATE_TYPE_RELEASE,
			UI_ATTR_FUNCTION, button_functions[id],
			UI_ATTR_END);

	date_text = create_ui_object(UI_TYPE_TEXT,
		UI_ATTR_PARENT, pilots_screen,
		UI_ATTR_POSITION, 400, 420,
		UI_ATTR_SIZE, 96, 14,
		UI_ATTR_FONT, VALUE_FONT,
		UI_ATTR_TEXT_JUSTIFY, UI_JUSTIFY_LEFT,
		UI_ATTR_STATE_TYPE, UI_STATE_TYPE_CANCEL,
		UI_ATTR_END);

	// The area groups the two radio buttons, whose table positions, 15 and 72, are offsets inside
	// it.
	create_label(pilots_screen, PILOTS_TEXT_GUNSHIP, GUNSHIP_FONT);
	ui_object *gunship_area = create_ui_object(UI_TYPE_AREA,
		UI_ATTR_PARENT, pilots_screen,
		UI_ATTR_POSITION, 495, 116,
		UI_ATTR_SIZE, 140, 14,
		UI_ATTR_CLEAR, 1,
		UI_ATTR_END);
	for (int type = 0; type < 2; type++)
	{
		const int id = PILOTS_TEXT_FALXON + type;
		// The item number carries the gunship type back to gunship_button_function.
		gunship_buttons[type] = create_ui_object(UI_TYPE_RADIO,
			UI_ATTR_PARENT, gunship_area,
			UI_ATTR_POSITION, get_language_item_x(pilots_text_list, id), get_language_item_y(pilots_text_list, id),
			UI_ATTR_SIZE, get_language_item_width(pilots_text_list, id), get_language_item_height(pilots_text_list, id),
			UI_ATTR_TEXT, text_of(id),
			UI_ATTR_FONT, VALUE_FONT,
			UI_ATTR_HIGHLIGHTED_FONT, BUTTON_HIGHLIGHT_FONT,
			UI_ATTR_STATE_TYPE, UI_STATE_TYPE_RELEASE,
			UI_ATTR_CLEAR, 1,
			UI_ATTR_ITEM_NUMBER, type,
			UI_ATTR_FUNCTION, gunship_button_function,
			UI_ATTR_END);
	}

	// Each statistic is a label from the table and a value text at the same height in a column at
	// x 565. The values stay empty until show_statistics runs.
	for (int row = 0; row < NUM_STATISTICS; row++)
	{
		const int id = PILOTS_TEXT_AIR + row;
		create_label(pilots_screen, id, VALUE_FONT);
		value_texts[row] = create_ui_object(UI_TYPE_TEXT,
			UI_ATTR_PARENT, pilots_screen,
			UI_ATTR_POSITION, 565, get_language_item_y(pilots_text_list, id),
			UI_ATTR_TEXT_JUSTIFY, UI_JUSTIFY_LEFT,
			UI_ATTR_FONT, VALUE_FONT,
			UI_ATTR_STATE_TYPE, UI_STATE_TYPE_CANCEL,
			UI_ATTR_END);
	}

	rank_text = create_ui_object(UI_TYPE_TEXT,
		UI_ATTR_PARENT, pilots_screen,
		UI_ATTR_POSITION, 348, 378,
		UI_ATTR_SIZE, 230, 26,
		UI_ATTR_TEXT_JUSTIFY, UI_JUSTIFY_RIGHT_TOP,
		UI_ATTR_FONT, RANK_FONT,
		UI_ATTR_STATE_TYPE, UI_STATE_TYPE_CANCEL,
		UI_ATTR_END);

	create_front_end_button(pilots_screen, FRONT_END_BACK_BUTTON, 10, 450, 120, 28, back_function);

	// made last, so it lies over the list it edits
	name_input_area = create_ui_object(UI_TYPE_AREA,
		UI_ATTR_PARENT, pilots_screen,
		UI_ATTR_POSITION, 60, 110,
		UI_ATTR_SIZE, 50, 40,
		UI_ATTR_DRAWABLE, 0,
		UI_ATTR_END);
	name_input = create_ui_object(UI_TYPE_TEXT_INPUT,
		UI_ATTR_PARENT, name_input_area,
		UI_ATTR_POSITION, 5, 2,
		UI_ATTR_SIZE, 40, 20,
		UI_ATTR_FONT, INPUT_FONT,
		UI_ATTR_FUNCTION, name_input_function,
		UI_ATTR_END);
}
