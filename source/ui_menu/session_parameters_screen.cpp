// The session parameters screen and the application of its settings to a new or saved
// session.

#include "source/ui_menu/session_parameters_screen.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "engine/system/fatal.h"
#include "engine/ui/ui_manager.h"
#include "engine/ui/ui_object.h"
#include "engine/ui/ui_types.h"
#include "source/entity/special/force/force.h"
#include "source/entity/special/force/force_update.h"
#include "source/entity/special/session/session.h"
#include "source/entity/special/session/session_calendar.h"
#include "source/entity/system/en_attributes.h"
#include "source/entity/system/en_funcs.h"
#include "source/entity/system/en_list.h"
#include "source/entity/system/en_main.h"
#include "source/global/game_state.h"
#include "source/global_options.h"
#include "source/misc/graphics_files.h"
#include "source/ui_menu/front_end.h"

// Builds a menu screen of radio rows, toggles and limit inputs, and keeps the player's picks in
// global_options, from which the session entity is set when a game starts. Creation fills the
// object tables below; the screen function then sets highlights and row visibility from the stored
// values of the current gametype, and the button functions write new picks back. The screen has to
// be created before its screen function runs, because that function uses the tables' objects. The
// apply functions take their values from global_options and write to session_entity, so they work
// without the screen having been opened.
ui_object *session_parameters_screen;

// The order is that of enum session_parameter_rows, with the name of the count last. A row added
// to the enum needs its name at the same place here.
const char *session_parameter_row_names[NUM_SESSION_PARAMETER_ROWS + 1] =
{
	"SESSION_ROW_TIME_OF_DAY",
	"SESSION_ROW_WEATHER",
	"SESSION_ROW_REALISM",
	"SESSION_ROW_INFINITE_WEAPONS",
	"SESSION_ROW_INFINITE_FUEL",
	"SESSION_ROW_INVULNERABLE",
	"SESSION_ROW_SUPPRESS_AI_FIRE",
	"SESSION_ROW_TOUR_OF_DUTY",
	"SESSION_ROW_MULTIPLAYER_TYPE",
	"SESSION_ROW_TIME_LIMIT",
	"SESSION_ROW_KILL_LIMIT",
	"NUM_SESSION_PARAMETER_ROWS",
};

namespace
{

enum
{
	CAPTION_FONT = 10,
	CHOICE_FONT = 15,
	CHOICE_HIGHLIGHT_FONT = 23,
	MAX_CHOICES = 6,
	// The realism options of a slot are four neighbouring bits of one integer: slot 0 has bits 0
	// to 3, slot 3 bits 12 to 15.
	REALISM_BITS_PER_GAME_TYPE = 4,
	// LIMIT_TIME and LIMIT_KILL index limit_inputs and limit_displays.
	LIMIT_TIME = 0,
	LIMIT_KILL = 1,
	KILL_LIMIT_CRITERION = CAMPAIGN_CRITERIA_SURRENDERED_SIDES,
	TIME_LIMIT_CRITERION = CAMPAIGN_CRITERIA_TIME_LIMIT,
};

// A choice's x counts from its row's area, not from the screen. Its value becomes the object's
// item number and is what the button function stores. A null text ends a row's choices.
struct choice_row
{
	const char *text;
	int value, x, width;
};

// Each row's caption, its area on the screen and its choices in the area, spaced for
// this program's fonts.
struct row_layout
{
	const char *caption;
	int caption_x, caption_y, area_x, area_y, area_width;
	choice_row choices[MAX_CHOICES];
	ui_function function;
};

// "Dawn" has x 54 in an area at 334, so it stands at 388 on the screen. The values have to stay
// within 1 to SESSION_TIME_OF_DAY_SETTINGS, or apply_time_of_day_setting stops the program.
const row_layout time_of_day_row = {"Time of day", 314, 209, 334, 210, 305,
	{{"Random", 1, 0, 52}, {"Dawn", 2, 54, 38}, {"Midday", 3, 94, 48}, {"Afternoon", 4, 144, 66}, {"Dusk", 5, 212, 36}, {"Midnight", 6, 250, 54}},
	time_of_day_button_function};
// Four of the six places are filled; the rest are zero, and their null text stops make_radio_row.
const row_layout weather_row = {"Weather", 314, 239, 334, 240, 305,
	{{"Variable", 1, 0, 58}, {"Good", 2, 62, 40}, {"Light rain", 3, 106, 66}, {"Heavy rain", 4, 176, 72}}, weather_button_function};
// The values are the flag itself here, so "Off" is 0 and not a second menu number.
const row_layout tour_row = {"Tour of duty", 314, 269, 334, 270, 290, {{"On", 1, 0, 22}, {"Off", 0, 22, 26}}, tour_of_duty_button_function};
const row_layout multiplayer_row = {"Game type", 314, 344, 334, 345, 290,
	{{"Deathmatch", 1, 0, 78}, {"Cooperative", 2, 84, 84}}, multiplayer_type_button_function};

// The toggles have no area of their own, so these are screen positions.
struct realism_toggle
{
	const char *text;
	int x, y, width;
};

// The index is the option's bit within the slot and also its row's distance from
// SESSION_ROW_INFINITE_WEAPONS. Reordering these means reordering the enum, the shifts in
// apply_realism and what a stored setting means.
const realism_toggle realism_toggles[4] =
{
	{"Infinite Weapons", 332, 270, 120},
	{"Infinite Fuel", 332, 285, 120},
	{"Invulnerable", 332, 300, 80},
	{"Suppress AI Fire", 332, 315, 130},
};

// Rows by game type (1, 2, 3, 4 and 6 together, 5): 1 shown.
const unsigned char rows_shown[5][NUM_SESSION_PARAMETER_ROWS] =
{
	//  tod wth real weap fuel invu supp tour mp  time kill
	{1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0},
	{1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0},
	{1, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0},
	{1, 1, 1, 1, 1, 0, 0, 0, 1, 1, 1},
	{1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
};

// Null for the four toggle rows, whose text is on the toggle itself. The areas are null for those
// rows and for the realism heading too.
ui_object *captions[NUM_SESSION_PARAMETER_ROWS];
ui_object *areas[NUM_SESSION_PARAMETER_ROWS];
// Toggle rows use element 0 alone. Places left over stay null, so loops over a row have to test
// for that.
ui_object *choices[NUM_SESSION_PARAMETER_ROWS][MAX_CHOICES];
ui_object *limit_inputs[2];
ui_object *limit_displays[2];

// The result is both the row of rows_shown and, where the game type stores settings, its slot. Two
// game types share 3 and therefore share their stored settings.
int row_table_index(int game_type)
{
	switch (game_type)
	{
		case GAME_TYPE_FREE_FLIGHT: return 0;
		case GAME_TYPE_DYNAMIC_MISSIONS: return 1;
		case GAME_TYPE_DYNAMIC_CAMPAIGN: return 2;
		case GAME_TYPE_NO_MENU_ENTRY:
		case GAME_TYPE_SPECIAL: return 3;
		case GAME_TYPE_DEMO: return 4;
		default: return -1;
	}
}

// Highlights the choice whose item number is the value, and leaves the others as they are, so
// clear_choices has to come first. A value that no choice carries highlights nothing.
void select_choice(int row, int value)
{
	for (ui_object *choice : choices[row])
		if (choice && get_ui_object_item_number(choice) == value)
			show_front_end_choice(choice, 1);
}

void clear_choices(int row)
{
	for (ui_object *choice : choices[row])
		if (choice)
			show_front_end_choice(choice, 0);
}

void show_row(int row, int shown)
{
	if (captions[row])
		set_ui_object_drawable(captions[row], shown);
	if (areas[row])
		set_ui_object_drawable(areas[row], shown);
	// The toggles hang on the screen and have neither caption nor area in the tables, so they are
	// switched one by one; radio choices belong to their area.
	if (row >= SESSION_ROW_INFINITE_WEAPONS && row <= SESSION_ROW_SUPPRESS_AI_FIRE)
		set_ui_object_drawable(choices[row][0], shown);
}

// A limit of 0 is written as "0" here, although leaving the input empty shows an empty text until
// the screen is entered again.
void show_limit(int which, int value)
{
	char text[16];
	std::snprintf(text, sizeof text, "%d", value);
	set_ui_object_text(limit_displays[which], text);
}

// Brings the input, the display and the stored limit to the same value. "90" typed as a time limit
// is cut to 60, and 60 goes to all three; an empty text gives -1, leaves both texts empty and
// stores 0.
void end_limit_input(ui_object *input, int which)
{
	const int maximum = which == LIMIT_TIME ? SESSION_TIME_LIMIT_MAXIMUM : SESSION_KILL_LIMIT_MAXIMUM;
	const char *typed = get_ui_object_text(input);
	const int value = parse_session_limit(typed, maximum);
	char text[16] = "";
	if (value >= 0)
		std::snprintf(text, sizeof text, "%d", value);
	set_ui_object_text(input, text);
	set_ui_object_text(limit_displays[which], text);
	// an empty text means no limit
	(which == LIMIT_TIME ? global_options.session_time_limit : global_options.session_kill_limit) = value < 0 ? 0 : value;
	set_ui_object_drawable(limit_displays[which], 1);
	process_ui_frame();
}

void back_function(ui_object *)
{
	pop_ui_screen();
}

void session_parameters_back_function(ui_object *button, int event)
{
	notify_front_end_button(button, event, FRONT_END_BACK_BUTTON, back_function);
}

ui_object *make_caption(const char *text, int x, int y)
{
	return create_ui_object(UI_TYPE_TEXT,
		UI_ATTR_PARENT, session_parameters_screen,
		UI_ATTR_POSITION, x, y,
		UI_ATTR_FONT, CAPTION_FONT,
		UI_ATTR_TEXT_JUSTIFY, UI_JUSTIFY_RIGHT,
		UI_ATTR_TEXT, text,
		UI_ATTR_END);
}

ui_object *make_area(int x, int y, int width)
{
	return create_ui_object(UI_TYPE_AREA,
		UI_ATTR_PARENT, session_parameters_screen,
		UI_ATTR_POSITION, x, y,
		UI_ATTR_SIZE, width, 20,
		UI_ATTR_CLEAR, 1,
		UI_ATTR_END);
}

// Creates the choices as children of the row's area, stopping at the first null text. The item
// number set here is the link between the object and the stored value: select_choice searches by
// it and the button functions read it back.
void make_radio_row(int row, const row_layout &layout)
{
	captions[row] = make_caption(layout.caption, layout.caption_x, layout.caption_y);
	areas[row] = make_area(layout.area_x, layout.area_y, layout.area_width);
	for (int i = 0; i < MAX_CHOICES && layout.choices[i].text; i++)
		choices[row][i] = create_ui_object(UI_TYPE_RADIO,
			UI_ATTR_PARENT, areas[row],
			UI_ATTR_POSITION, layout.choices[i].x, 0,
			UI_ATTR_SIZE, layout.choices[i].width, 14,
			UI_ATTR_FONT, CHOICE_FONT,
			UI_ATTR_HIGHLIGHTED_FONT, CHOICE_HIGHLIGHT_FONT,
			UI_ATTR_STATE_TYPE, UI_STATE_TYPE_RELEASE,
			UI_ATTR_CLEAR, 1,
			UI_ATTR_ITEM_NUMBER, layout.choices[i].value,
			UI_ATTR_TEXT, layout.choices[i].text,
			UI_ATTR_FUNCTION, layout.function,
			UI_ATTR_END);
}

// The display and the input lie on the same spot of one frame, which is why end_limit_input writes
// both. The caption sits one pixel above the area: y 375 puts it at 374.
void make_limit_row(int row, const char *caption, int y, int which, ui_function function)
{
	captions[row] = make_caption(caption, 314, y - 1);
	areas[row] = make_area(334, y, 290);
	ui_object *frame = create_ui_object(UI_TYPE_AREA,
		UI_ATTR_PARENT, areas[row],
		UI_ATTR_POSITION, 0, 0,
		UI_ATTR_SIZE, 80, 14,
		UI_ATTR_END);
	limit_displays[which] = create_ui_object(UI_TYPE_TEXT,
		UI_ATTR_PARENT, frame,
		UI_ATTR_POSITION, 0, 0,
		UI_ATTR_SIZE, 80, 14,
		UI_ATTR_FONT, CHOICE_FONT,
		UI_ATTR_TEXT_JUSTIFY, UI_JUSTIFY_LEFT,
		UI_ATTR_ITEM_NUMBER, which,
		UI_ATTR_TEXT, "",
		UI_ATTR_END);
	limit_inputs[which] = create_ui_object(UI_TYPE_TEXT_INPUT,
		UI_ATTR_PARENT, frame,
		UI_ATTR_POSITION, 0, 0,
		UI_ATTR_SIZE, 80, 14,
		UI_ATTR_FONT, CHOICE_FONT,
		UI_ATTR_FUNCTION, function,
		UI_ATTR_END);
	if (which == LIMIT_TIME)
		create_ui_object(UI_TYPE_TEXT,
			UI_ATTR_PARENT, areas[row],
			UI_ATTR_POSITION, 84, 0,
			UI_ATTR_FONT, CHOICE_FONT,
			UI_ATTR_TEXT, "(minutes)",
			UI_ATTR_END);
}

// The setters go through this, so a call made before the session entity exists ends in a named
// fatal error rather than in a null entity.
entity *session(void)
{
	if (!session_entity)
		report_fatal_error("SPARM_SC: no session to apply the settings to");
	return session_entity;
}

// With options 0x50, slot 1 shifts by 4 and gets 0x5: bits 0 and 2, infinite weapons and
// invulnerable. The slot must not be -1, as a negative shift is undefined.
int realism_bits_of_slot(int slot)
{
	return (global_options.session_options >> (slot * REALISM_BITS_PER_GAME_TYPE)) & 0xf;
}

// Writes the four flags whether set or not, so an option that is off also clears what the session
// held. Needs a slot of 0 or more.
void apply_realism(int slot)
{
	const int bits = realism_bits_of_slot(slot);
	entity *s = session();
	set_local_entity_int_value(s, INT_TYPE_INFINITE_FUEL, (bits >> 1) & 1);
	set_local_entity_int_value(s, INT_TYPE_INFINITE_WEAPONS, bits & 1);
	set_local_entity_int_value(s, INT_TYPE_INVULNERABLE, (bits >> 2) & 1);
	set_local_entity_int_value(s, INT_TYPE_SUPPRESS_AI_FIRE, (bits >> 3) & 1);
}

// Without a slot both settings are 1, the random choice, and the stored arrays are not indexed
// with -1.
void apply_weather_and_time(int slot)
{
	apply_weather_setting(slot < 0 ? 1 : global_options.session_weather[slot]);
	apply_time_of_day_setting(slot < 0 ? 1 : global_options.session_time_of_day[slot]);
}

// The limits end the game for every force: a criterion that fails on the limit.
void add_multiplayer_limits(void)
{
	for (entity *force = get_local_entity_first_child(session(), LIST_TYPE_FORCE); force;
		 force = get_local_entity_child_succ(force, LIST_TYPE_FORCE))
	{
		// The minutes are split into hours and the rest: 60 passes 1 and 0, 45 passes 0 and 45. A
		// limit of 0 adds no criterion.
		const int minutes = global_options.session_time_limit;
		if (minutes > 0)
			add_force_campaign_criteria(force, TIME_LIMIT_CRITERION, 0, minutes / 60, minutes % 60, 0,
				CAMPAIGN_CRITERIA_RESULT_FAIL, 0, 0, nullptr, nullptr);
		if (global_options.session_kill_limit > 0)
			add_force_campaign_criteria(force, KILL_LIMIT_CRITERION, global_options.session_kill_limit, 0, 0, 0,
				CAMPAIGN_CRITERIA_RESULT_FAIL, 0, 0, nullptr, nullptr);
	}
}
}

// The slot equals the row table's index as long as a stored setting exists for it. A game type may
// therefore have rows in rows_shown and still get -1.
int get_session_parameters_slot(int game_type)
{
	const int index = row_table_index(game_type);
	return index >= 0 && index < NUM_SESSION_GAME_TYPE_SETTINGS ? index : -1;
}

int get_session_realism_bits(int game_type)
{
	const int slot = get_session_parameters_slot(game_type);
	return slot < 0 ? 0 : realism_bits_of_slot(slot);
}

// The slot is used unchecked, which holds because Free Flight has index 0. The mask then clears
// bits 0 to 3 and keeps the bits of the other game types.
void reset_free_flight_session_parameters(void)
{
	const int slot = get_session_parameters_slot(GAME_TYPE_FREE_FLIGHT);
	global_options.session_time_of_day[slot] = 1;
	global_options.session_weather[slot] = 1;
	global_options.session_options &= ~(0xf << (slot * REALISM_BITS_PER_GAME_TYPE));
}

// An unknown game type or a row out of range counts as not shown.
int get_session_parameter_row_shown(int game_type, int row)
{
	const int index = row_table_index(game_type);
	if (index < 0 || row < 0 || row >= NUM_SESSION_PARAMETER_ROWS)
		return 0;
	return rows_shown[index][row];
}

// Reads the leading number and ignores what follows it: "12abc" gives 12. Text without a number
// gives 0, which means no limit, while -1 is kept for the empty text so that the caller can leave
// the field empty.
int parse_session_limit(const char *text, int maximum)
{
	if (!text || !text[0])
		return -1;
	errno = 0;
	char *end = nullptr;
	const long value = std::strtol(text, &end, 10);
	if (end == text)
		return 0;
	// "-5" gives 0, and so does a number too small for a long, for which strtol returns LONG_MIN.
	if (value < 0 || (errno == ERANGE && value == LONG_MIN))
		return 0;
	// A number too large for a long comes back as LONG_MAX with ERANGE and ends at the maximum
	// like other large values.
	if (value > maximum || errno == ERANGE)
		return maximum;
	return (int)value;
}

ui_object *get_session_parameter_caption(int row)
{
	return row >= 0 && row < NUM_SESSION_PARAMETER_ROWS ? captions[row] : nullptr;
}

// A toggle's item number is its bit, not 0 or 1: the invulnerable row's object is found with value
// 2. Null when the row has no such choice or the screen is not yet created.
ui_object *get_session_parameter_choice(int row, int value)
{
	if (row < 0 || row >= NUM_SESSION_PARAMETER_ROWS)
		return nullptr;
	for (ui_object *choice : choices[row])
		if (choice && get_ui_object_item_number(choice) == value)
			return choice;
	return nullptr;
}

ui_object *get_session_limit_input(int row)
{
	return row == SESSION_ROW_TIME_LIMIT ? limit_inputs[LIMIT_TIME] : row == SESSION_ROW_KILL_LIMIT ? limit_inputs[LIMIT_KILL] : nullptr;
}

ui_object *get_session_limit_display(int row)
{
	return row == SESSION_ROW_TIME_LIMIT ? limit_displays[LIMIT_TIME] : row == SESSION_ROW_KILL_LIMIT ? limit_displays[LIMIT_KILL] : nullptr;
}

void session_parameters_screen_function(ui_object *, int *)
{
	// Highlights may be left from another game type, so they are cleared before the stored values
	// are selected.
	for (int row : {SESSION_ROW_TIME_OF_DAY, SESSION_ROW_WEATHER, SESSION_ROW_TOUR_OF_DUTY, SESSION_ROW_MULTIPLAYER_TYPE})
		clear_choices(row);
	for (int row = SESSION_ROW_INFINITE_WEAPONS; row <= SESSION_ROW_SUPPRESS_AI_FIRE; row++)
		show_front_end_choice(choices[row][0], 0);
	// These write the displays; the input objects keep their text.
	show_limit(LIMIT_KILL, global_options.session_kill_limit);
	show_limit(LIMIT_TIME, global_options.session_time_limit);

	// game type 5 keeps no values: nothing is selected
	const int slot = get_session_parameters_slot(gametype);
	if (slot >= 0)
	{
		select_choice(SESSION_ROW_TIME_OF_DAY, global_options.session_time_of_day[slot]);
		select_choice(SESSION_ROW_WEATHER, global_options.session_weather[slot]);
		// Bits of 0x5 highlight the toggles 0 and 2, Infinite Weapons and Invulnerable.
		const int bits = get_session_realism_bits(gametype);
		for (int bit = 0; bit < 4; bit++)
			if (bits & (1 << bit))
				show_front_end_choice(choices[SESSION_ROW_INFINITE_WEAPONS + bit][0], 1);
		if (gametype == GAME_TYPE_DYNAMIC_CAMPAIGN)
			select_choice(SESSION_ROW_TOUR_OF_DUTY, global_options.tour_of_duty_on);
		// The slot is tested rather than the game type because two game types share it.
		if (slot == 3)
			select_choice(SESSION_ROW_MULTIPLAYER_TYPE, global_options.multiplayer_game_type);
	}
	// Goes through the whole table, so rows that belonged to the previous game type are hidden as
	// well as this one's shown.
	for (int row = 0; row < NUM_SESSION_PARAMETER_ROWS; row++)
		show_row(row, get_session_parameter_row_shown(gametype, row));
	set_ui_object_redraw(session_parameters_screen, 1);
}

void time_of_day_button_function(ui_object *button, int)
{
	const int slot = get_session_parameters_slot(gametype);
	if (slot >= 0)
		global_options.session_time_of_day[slot] = get_ui_object_item_number(button);
}

void weather_button_function(ui_object *button, int)
{
	const int slot = get_session_parameters_slot(gametype);
	if (slot >= 0)
		global_options.session_weather[slot] = get_ui_object_item_number(button);
}

// The item number is the bit within the slot: toggle 3 in slot 1 changes bit 1 * 4 + 3 = 7. The
// other slots' bits are kept.
void realism_button_function(ui_object *button, int)
{
	const int slot = get_session_parameters_slot(gametype);
	if (slot < 0)
		return;
	const int bit = 1 << (slot * REALISM_BITS_PER_GAME_TYPE + get_ui_object_item_number(button));
	if (get_ui_object_state(button) == 1)
		global_options.session_options |= bit;
	else
		global_options.session_options &= ~bit;
}

void tour_of_duty_button_function(ui_object *button, int)
{
	global_options.tour_of_duty_on = get_ui_object_item_number(button);
}

void multiplayer_type_button_function(ui_object *button, int)
{
	global_options.multiplayer_game_type = get_ui_object_item_number(button);
}

void time_limit_input_function(ui_object *input, int)
{
	end_limit_input(input, LIMIT_TIME);
}

void kill_limit_input_function(ui_object *input, int)
{
	end_limit_input(input, LIMIT_KILL);
}

// Setting 1 asks for random weather; 2 to 4 become the modes 1 to 3, so "Heavy rain" with value 4
// sets mode 3.
void apply_weather_setting(int weather)
{
	if (weather < 1 || weather > SESSION_WEATHER_SETTINGS)
		report_fatal_error("SPARM_SC: Invalid weather setting %d", weather);
	if (weather == 1)
		randomise_session_weather(session());
	else
		set_session_weather_mode(session(), weather - 1);
}

// Setting 1 draws a random time. The presets are asked for by their menu number, 2 to 6, without
// the shift that the weather modes need.
void apply_time_of_day_setting(int time_of_day)
{
	if (time_of_day < 1 || time_of_day > SESSION_TIME_OF_DAY_SETTINGS)
		report_fatal_error("SPARM_SC: Invalid time of day setting %d", time_of_day);
	const float t = time_of_day == 1 ? get_random_time_of_day() : get_preset_time_of_day(time_of_day);
	set_local_entity_float_value(session(), FLOAT_TYPE_TIME_OF_DAY, t);
}

void apply_new_session_parameters(void)
{
	const int slot = get_session_parameters_slot(gametype);
	if (slot >= 0)
		apply_realism(slot);
	// Has to follow apply_realism, which would otherwise write the stored bits over the two flags
	// forced here. The rows of these two toggles are hidden for this slot.
	if (slot == 3)
	{
		// deathmatch: nobody is invulnerable and the AI holds its fire
		set_local_entity_int_value(session(), INT_TYPE_INVULNERABLE, 0);
		set_local_entity_int_value(session(), INT_TYPE_SUPPRESS_AI_FIRE, 1);
	}
	// Runs for game types without a slot too; they get random weather and a random time.
	apply_weather_and_time(slot);
	if (slot == 3)
		add_multiplayer_limits();
}

// For the other game types the loaded session keeps the values it was saved with. Both types let
// through have a slot, so it needs no check before apply_realism.
void apply_saved_session_parameters(void)
{
	if (gametype != GAME_TYPE_FREE_FLIGHT && gametype != GAME_TYPE_DYNAMIC_MISSIONS)
		return;
	const int slot = get_session_parameters_slot(gametype);
	apply_realism(slot);
	apply_weather_and_time(slot);
}

void create_session_parameters_screen(void)
{
	session_parameters_screen = create_front_end_screen(get_front_end_graphic(GRAPHICS_FOLDER_UI_COMMON, "AVAILS"), session_parameters_screen_function);
	make_radio_row(SESSION_ROW_TIME_OF_DAY, time_of_day_row);
	make_radio_row(SESSION_ROW_WEATHER, weather_row);
	// This row is a heading with no area, a case show_row allows for.
	captions[SESSION_ROW_REALISM] = make_caption("Realism", 314, 269);
	for (int bit = 0; bit < 4; bit++)
	{
		const realism_toggle &t = realism_toggles[bit];
		// Stored in the row that matches the bit, at place 0, where show_row and the screen
		// function expect it.
		choices[SESSION_ROW_INFINITE_WEAPONS + bit][0] = create_ui_object(UI_TYPE_TOGGLE,
			UI_ATTR_PARENT, session_parameters_screen,
			UI_ATTR_POSITION, t.x, t.y,
			UI_ATTR_SIZE, t.width, 14,
			UI_ATTR_FONT, CHOICE_FONT,
			UI_ATTR_HIGHLIGHTED_FONT, CHOICE_HIGHLIGHT_FONT,
			UI_ATTR_TEXT_JUSTIFY, UI_JUSTIFY_LEFT,
			UI_ATTR_STATE_TYPE, UI_STATE_TYPE_RELEASE,
			UI_ATTR_CLEAR, 1,
			UI_ATTR_ITEM_NUMBER, bit,
			UI_ATTR_TEXT, t.text,
			UI_ATTR_FUNCTION, realism_button_function,
			UI_ATTR_END);
	}
	make_radio_row(SESSION_ROW_TOUR_OF_DUTY, tour_row);
	make_radio_row(SESSION_ROW_MULTIPLAYER_TYPE, multiplayer_row);
	make_limit_row(SESSION_ROW_TIME_LIMIT, "Time limit", 375, LIMIT_TIME, time_limit_input_function);
	make_limit_row(SESSION_ROW_KILL_LIMIT, "Kill limit", 405, LIMIT_KILL, kill_limit_input_function);
	create_front_end_button(session_parameters_screen, FRONT_END_BACK_BUTTON, 10, 450, 120, 28, session_parameters_back_function);
}
