// The options screen. Every choice goes into the global options at once; sound and detail
// changes take effect at once, and "game.cfg" is written when the screen is left.

#include "source/ui_menu/options_screen.h"

#include <cstring>

#include "engine/graphics/display.h"
#include "engine/input/joystick.h"
#include "engine/sound/sound_samples.h"
#include "engine/ui/ui_manager.h"
#include "engine/ui/ui_object.h"
#include "engine/ui/ui_types.h"
#include "source/dynamics/dynamics.h"
#include "source/global_options.h"
#include "source/misc/cd_music.h"
#include "source/misc/graphics_files.h"
#include "source/ui_menu/front_end.h"
#include "source/view3d/view3d_window.h"

// Shows the options as rows of radio buttons, two lists and a column of toggles, and keeps the
// choices in the global options record. A click goes to a handler that changes the record; the
// radio and list handlers then call options_screen_function, which works out the highlights anew
// from the record, so a refused choice falls back by itself. create_options_screen must run first,
// since it makes the objects the other methods use and fills both lists. The back button saves the
// record before the screen is popped.
ui_object *options_screen;

const char *options_screen_row_names[NUM_OPTIONS_SCREEN_ROWS + 1] =
{
	"OPTIONS_ROW_CYCLIC",
	"OPTIONS_ROW_COLLECTIVE",
	"OPTIONS_ROW_PEDAL",
	"OPTIONS_ROW_EFFECTS",
	"OPTIONS_ROW_MUSIC",
	"OPTIONS_ROW_SPEECH",
	"OPTIONS_ROW_COPILOT_SPEECH",
	"OPTIONS_ROW_TERRAIN_DETAIL",
	"OPTIONS_ROW_OBJECT_DETAIL",
	"OPTIONS_ROW_RAIN_TEXTURES",
	"OPTIONS_ROW_COCKPIT_ROTORS",
	"OPTIONS_ROW_COUNTER_MEASURES",
	"OPTIONS_ROW_TARGET_ID",
	"OPTIONS_ROW_DIFFICULTY",
	"NUM_OPTIONS_SCREEN_ROWS",
};

namespace
{

enum
{
	CAPTION_FONT = 15,
	CHOICE_FONT = 15,
	CHOICE_HIGHLIGHT_FONT = 23,
	MAX_ROW_CHOICES = 3,
	DEVICE_KEYBOARD = 1,
	DEVICE_JOYSTICK = 2,
	DEVICE_RUDDER = 4,
	DEVICE_THROTTLE = 5,
	MUSIC_ON = 2,
	MUSIC_OFF = 1,
	CARD_CHOICE_BITS = GLOBAL_OPTION_DEFAULT_3D_DRIVER | GLOBAL_OPTION_PRIMARY_DISPLAY_DRIVER,
};

struct choice
{
	const char *text;
	// The value is what choose gets and what stored_value must return for this choice to be lit; x
	// counts from the left of the row.
	int value, x, width;
};

// A row: its caption, its place (in the co-pilot frame for the last three) and choices;
// placed for this program's fonts, which are wider than the rows were first drawn for.
struct row_layout
{
	const char *caption;
	int x, y, width, height;
	// A row with two choices leaves the third text null, which ends the loop in make_row and
	// leaves a null button in row_choices.
	choice choices[MAX_ROW_CHOICES];
	int in_frame;
};

// Indexed by OPTIONS_ROW_ value, so the order must match. Some values go into the record as they
// are: Difficulty stores 3 for Easy and 1 for Hard, and Music 2 for on and 1 for off. The other On
// and Off rows use 1 and 2, which choose turns into a flag or into 1 and 0.
const row_layout rows[NUM_OPTIONS_SCREEN_ROWS] =
{
	{"Cyclic", 389, 89, 250, 12, {{"Keyboard", DEVICE_KEYBOARD, 100, 64}, {"Joystick", DEVICE_JOYSTICK, 168, 64}}, 0},
	{"Collective", 389, 111, 250, 12, {{"Keyboard", DEVICE_KEYBOARD, 100, 64}, {"Throttle", DEVICE_THROTTLE, 168, 64}}, 0},
	{"Pedal", 389, 133, 250, 12, {{"Keyboard", DEVICE_KEYBOARD, 100, 64}, {"Rudder", DEVICE_RUDDER, 168, 64}}, 0},
	{"Effects", 53, 342, 260, 12, {{"On", 1, 112, 30}, {"Off", 2, 140, 30}}, 0},
	{"Music", 53, 364, 260, 22, {{"On", MUSIC_ON, 112, 30}, {"Off", MUSIC_OFF, 140, 30}}, 0},
	{"Speech", 53, 386, 260, 22, {{"On", 1, 112, 30}, {"Off", 2, 140, 30}}, 0},
	{"Co-Pilot Speech", 53, 408, 260, 22, {{"On", 1, 112, 30}, {"Off", 2, 140, 30}}, 0},
	{"Terrain Detail", 60, 145, 270, 12, {{"Low", 1, 120, 30}, {"Medium", 2, 151, 50}, {"High", 3, 202, 30}}, 0},
	{"Object Detail", 60, 167, 270, 12, {{"Low", 1, 120, 30}, {"Medium", 2, 151, 50}, {"High", 3, 202, 30}}, 0},
	{"Rain Textures", 60, 189, 270, 12, {{"On", 1, 116, 30}, {"Off", 2, 141, 30}}, 0},
	{"Cockpit Rotors", 60, 211, 270, 12, {{"On", 1, 116, 30}, {"Off", 2, 141, 30}}, 0},
	{"Co-Pilot Counter Measures", 0, 20, 305, 20, {{"On", 1, 180, 30}, {"Off", 2, 210, 30}}, 1},
	{"Co-Pilot Target ID", 0, 42, 305, 20, {{"Novice", 1, 150, 52}, {"Realistic", 2, 204, 62}, {"Off", 3, 268, 30}}, 1},
	{"Difficulty", 0, 64, 305, 20, {{"Easy", 3, 150, 40}, {"Medium", 2, 192, 54}, {"Hard", 1, 248, 40}}, 1},
};

struct dynamics_toggle
{
	const char *text;
	int option;
};

// The place in this table is the toggle's item number, and get_options_dynamics_toggle_option
// leads from it back to the option.
const dynamics_toggle dynamics_toggles[NUM_OPTIONS_DYNAMICS_TOGGLES] =
{
	{"Wind", DYNAMICS_OPTIONS_WIND},
	{"Retreating Blade Stall", DYNAMICS_OPTIONS_RETREATING_BLADE_STALL},
	{"Cross Coupling", DYNAMICS_OPTIONS_CROSS_COUPLING},
	{"Ground Effect", DYNAMICS_OPTIONS_GROUND_EFFECT},
	{"Over-torque Effect", DYNAMICS_OPTIONS_OVER_TORQUE},
	{"Reverse Throttle Input", DYNAMICS_OPTIONS_REVERSE_THROTTLE_INPUT},
	{"Keyboard Assistance", DYNAMICS_OPTIONS_KEYBOARD_ASSISTANCE},
};

ui_object *row_areas[NUM_OPTIONS_SCREEN_ROWS];
ui_object *row_choices[NUM_OPTIONS_SCREEN_ROWS][MAX_ROW_CHOICES];
ui_object *toggles[NUM_OPTIONS_DYNAMICS_TOGGLES];
ui_object *joystick_list;
ui_object *card_list;
ui_object *restart_text;

global_options_data &o = global_options;

void set_flag(std::uint32_t bit, int on)
{
	if (on)
		o.option_flags |= bit;
	else
		o.option_flags &= ~bit;
}

// Started while any of effects, speech and co-pilot speech is on, stopped when none is.
void follow_sound_choices(void)
{
	// The record must already hold the new choice, because the wanted state is read from it. A
	// change of 0 leaves running sound alone, so turning off Effects while Speech is on stops
	// nothing here.
	const int change = get_options_sound_change(get_game_sound_enabled());
	if (change > 0)
		initialise_game_sound();
	else if (change < 0)
		deinitialise_game_sound();
}

void set_all_devices_to_keyboard(void)
{
	o.cyclic_input = DEVICE_KEYBOARD;
	o.collective_input = DEVICE_KEYBOARD;
	o.pedal_input = DEVICE_KEYBOARD;
}

void choose(int row, int value)
{
	// Without a joystick device, values other than the keyboard are dropped in the three input
	// rows and the record keeps its old value.
	const int sticks = number_of_joystick_devices > 0;
	switch (row)
	{
		case OPTIONS_ROW_CYCLIC:
			if (value == DEVICE_KEYBOARD || sticks)
				o.cyclic_input = value;
			break;
		case OPTIONS_ROW_COLLECTIVE:
			if (value == DEVICE_KEYBOARD || sticks)
				o.collective_input = value;
			break;
		case OPTIONS_ROW_PEDAL:
			if (value == DEVICE_KEYBOARD || sticks)
				o.pedal_input = value;
			break;
		case OPTIONS_ROW_EFFECTS:
			set_flag(GLOBAL_OPTION_SOUND_EFFECTS, value == 1);
			follow_sound_choices();
			break;
		case OPTIONS_ROW_SPEECH:
			set_flag(GLOBAL_OPTION_SPEECH, value == 1);
			follow_sound_choices();
			break;
		case OPTIONS_ROW_COPILOT_SPEECH:
			o.optional_speech = value == 1;
			follow_sound_choices();
			break;
		case OPTIONS_ROW_MUSIC:
			o.cd_music = value;
			if (value == MUSIC_ON)
				set_cd_music(1);
			else
				stop_cd_music();
			break;
		case OPTIONS_ROW_TERRAIN_DETAIL:
			// set_3d_detail_levels takes no argument, so the level has to be in the record before
			// the call.
			o.terrain_detail_level = value;
			set_3d_detail_levels();
			break;
		case OPTIONS_ROW_OBJECT_DETAIL:
			o.object_detail_level = value;
			set_3d_detail_levels();
			break;
		case OPTIONS_ROW_RAIN_TEXTURES:
			set_flag(GLOBAL_OPTION_RAIN_TEXTURES, value == 1);
			break;
		case OPTIONS_ROW_COCKPIT_ROTORS:
			o.cockpit_rotors = value == 1;
			break;
		case OPTIONS_ROW_COUNTER_MEASURES:
			// kept in the automatic-mode field: 1 on
			o.automatic_mode = value == 1;
			break;
		case OPTIONS_ROW_TARGET_ID:
			o.cpg_assist_type = value == 1 ? CPG_ASSIST_TYPE_EASY : value == 2 ? CPG_ASSIST_TYPE_REAL : CPG_ASSIST_TYPE_NONE;
			break;
		case OPTIONS_ROW_DIFFICULTY:
			o.difficulty_level = value;
			break;
		default:
			break;
	}
}

void options_choice_function(ui_object *button, int)
{
	if (get_ui_object_state(button) != 1)
		return;
	// The parent area carries the row and the button the value: a click on Rudder calls choose
	// with OPTIONS_ROW_PEDAL and 4.
	choose(get_ui_object_item_number(get_ui_object_parent(button)), get_ui_object_item_number(button));
	// a device without a joystick stays on the keyboard: the highlight follows the record
	options_screen_function(options_screen, nullptr);
}

void dynamics_toggle_function(ui_object *toggle, int)
{
	const int option = get_options_dynamics_toggle_option(get_ui_object_item_number(toggle));
	set_flag(1u << get_dynamics_option_flag_bit(option), get_ui_object_state(toggle) == 1);
}

void joystick_list_function(ui_object *item, int)
{
	if (!item || item == joystick_list)
		return;
	o.joystick_device_index = get_ui_object_item_number(item);
	// The identifier is kept beside the index, since the index alone may mean another device at
	// the next start.
	store_joystick_guid(o.joystick_device_index);
	options_screen_function(options_screen, nullptr);
}

// Walks the linked driver list from 0; null when it ends before n, in which case
// card_list_function leaves the record as it was.
direct_draw_driver *nth_card(int n)
{
	direct_draw_driver *driver = direct_draw_drivers;
	for (int i = 0; driver && i < n; i++)
		driver = driver->next;
	return driver;
}

void card_list_function(ui_object *item, int)
{
	if (!item || item == card_list)
		return;
	const int n = get_ui_object_item_number(item);
	// The state before the click is kept for the comparison at the end: picking the card already
	// chosen changes neither flags nor identifier, and the restart text is left as it is.
	const std::uint32_t before = o.option_flags & CARD_CHOICE_BITS;
	const device_identifier stored = o.graphics_device_identifier;
	// Item 0 is Automatic, so drivers start at item 1 and nth_card gets n - 1. With two drivers, a
	// click on the second gives n = 2 and nth_card(1).
	if (n == 0)
		o.option_flags |= GLOBAL_OPTION_DEFAULT_3D_DRIVER;
	else if (direct_draw_driver *driver = nth_card(n - 1))
	{
		o.option_flags &= ~GLOBAL_OPTION_DEFAULT_3D_DRIVER;
		// A primary driver is remembered by a flag alone, another one by its identifier, with both
		// flags cleared so that the identifier decides when options_screen_function looks for the
		// card.
		if (driver->primary)
			o.option_flags |= GLOBAL_OPTION_PRIMARY_DISPLAY_DRIVER;
		else
		{
			o.option_flags &= ~GLOBAL_OPTION_PRIMARY_DISPLAY_DRIVER;
			device_identifier identifier;
			std::memcpy(identifier.data(), driver->guid, identifier.size());
			set_global_3d_device_guid(identifier);
		}
	}
	if ((o.option_flags & CARD_CHOICE_BITS) != before || o.graphics_device_identifier != stored)
		set_ui_object_drawable(restart_text, 1);
	options_screen_function(options_screen, nullptr);
}

void leave_options_screen(ui_object *)
{
	save_global_options_data();
	pop_ui_screen();
}

void highlight_list(ui_object *list, int value)
{
	// The item number is compared with the value, so -1 highlights nothing, as both lists number
	// their items from 0.
	for (ui_object *item = get_ui_object_child(list); item; item = get_ui_object_next(item))
		show_front_end_choice(item, get_ui_object_item_number(item) == value);
}

// The reverse of choose: it must return the number that the row table gives for the current
// choice, or no button of the row is lit. With the effects flag set it gives 1, the On button;
// with the flag cleared 2, the Off button.
int stored_value(int row)
{
	switch (row)
	{
		case OPTIONS_ROW_CYCLIC: return o.cyclic_input;
		case OPTIONS_ROW_COLLECTIVE: return o.collective_input;
		case OPTIONS_ROW_PEDAL: return o.pedal_input;
		case OPTIONS_ROW_EFFECTS: return o.option_flags & GLOBAL_OPTION_SOUND_EFFECTS ? 1 : 2;
		case OPTIONS_ROW_MUSIC: return o.cd_music;
		case OPTIONS_ROW_SPEECH: return o.option_flags & GLOBAL_OPTION_SPEECH ? 1 : 2;
		case OPTIONS_ROW_COPILOT_SPEECH: return o.optional_speech ? 1 : 2;
		case OPTIONS_ROW_TERRAIN_DETAIL: return o.terrain_detail_level;
		case OPTIONS_ROW_OBJECT_DETAIL: return o.object_detail_level;
		case OPTIONS_ROW_RAIN_TEXTURES: return o.option_flags & GLOBAL_OPTION_RAIN_TEXTURES ? 1 : 2;
		case OPTIONS_ROW_COCKPIT_ROTORS: return o.cockpit_rotors == 1 ? 1 : 2;
		case OPTIONS_ROW_COUNTER_MEASURES: return o.automatic_mode == 1 ? 1 : 2;
		case OPTIONS_ROW_TARGET_ID: return o.cpg_assist_type == CPG_ASSIST_TYPE_EASY ? 1 : o.cpg_assist_type == CPG_ASSIST_TYPE_REAL ? 2 : 3;
		case OPTIONS_ROW_DIFFICULTY: return o.difficulty_level;
		default: return 0;
	}
}

void make_row(int row, ui_object *frame)
{
	const row_layout &r = rows[row];
	// The area's item number is the row, which options_choice_function reads through the button's
	// parent; the buttons must therefore be its direct children.
	row_areas[row] = create_ui_object(UI_TYPE_AREA,
		UI_ATTR_PARENT, r.in_frame ? frame : options_screen,
		UI_ATTR_POSITION, r.x, r.y,
		UI_ATTR_SIZE, r.width, r.height,
		UI_ATTR_ITEM_NUMBER, row,
		UI_ATTR_END);
	create_ui_object(UI_TYPE_TEXT,
		UI_ATTR_PARENT, row_areas[row],
		UI_ATTR_POSITION, 0, -1,
		UI_ATTR_FONT, CAPTION_FONT,
		UI_ATTR_TEXT, r.caption,
		UI_ATTR_END);
	for (int i = 0; i < MAX_ROW_CHOICES && r.choices[i].text; i++)
		row_choices[row][i] = create_ui_object(UI_TYPE_RADIO,
			UI_ATTR_PARENT, row_areas[row],
			UI_ATTR_POSITION, r.choices[i].x, -1,
			UI_ATTR_SIZE, r.choices[i].width, 14,
			UI_ATTR_FONT, CHOICE_FONT,
			UI_ATTR_HIGHLIGHTED_FONT, CHOICE_HIGHLIGHT_FONT,
			UI_ATTR_STATE_TYPE, UI_STATE_TYPE_RELEASE,
			UI_ATTR_CLEAR, 1,
			UI_ATTR_ITEM_NUMBER, r.choices[i].value,
			UI_ATTR_TEXT, r.choices[i].text,
			UI_ATTR_FUNCTION, options_choice_function,
			UI_ATTR_END);
}

ui_object *make_list(ui_object *parent, int x, int y, int width, int height, ui_function function)
{
	return create_ui_object(UI_TYPE_LIST_BOX,
		UI_ATTR_PARENT, parent,
		UI_ATTR_POSITION, x, y,
		UI_ATTR_SIZE, width, height,
		UI_ATTR_FONT, CHOICE_FONT,
		UI_ATTR_HIGHLIGHTED_FONT, CHOICE_HIGHLIGHT_FONT,
		UI_ATTR_STATE_TYPE, UI_STATE_TYPE_RELEASE,
		UI_ATTR_CLEAR, 1,
		UI_ATTR_FUNCTION, function,
		UI_ATTR_END);
}
}

int options_sound_wanted(void)
{
	return (o.option_flags & (GLOBAL_OPTION_SOUND_EFFECTS | GLOBAL_OPTION_SPEECH)) || o.optional_speech;
}

// Returns 1 to start the sound, -1 to stop it and 0 to leave it as it is. With running 0 and just
// co-pilot speech on, the result is 1; with running 1 and effects, speech and co-pilot speech all
// off, it is -1.
int get_options_sound_change(int running)
{
	const int wanted = options_sound_wanted();
	return wanted && !running ? 1 : !wanted && running ? -1 : 0;
}

void store_joystick_guid(int index)
{
	std::uint8_t *stored = o.reserved + JOYSTICK_GUID_RESERVED_OFFSET;
	// An index out of range, such as -1 for no device, writes zeros, which find_stored_joystick
	// takes as nothing stored.
	if (index >= 0 && index < number_of_joystick_devices)
		std::memcpy(stored, joystick_devices[index].guid, JOYSTICK_GUID_SIZE);
	else
		std::memset(stored, 0, JOYSTICK_GUID_SIZE);
}

int find_stored_joystick(void)
{
	static const std::uint8_t none[JOYSTICK_GUID_SIZE] = {};
	const std::uint8_t *stored = o.reserved + JOYSTICK_GUID_RESERVED_OFFSET;
	if (std::memcmp(stored, none, JOYSTICK_GUID_SIZE) == 0)
		return -1;
	// the stored index first: two sticks of one model share an identifier
	const int index = o.joystick_device_index;
	// With two sticks of one model at 0 and 1 and index 1 stored, this check returns 1, where the
	// search below would stop at 0.
	if (index >= 0 && index < number_of_joystick_devices && std::memcmp(joystick_devices[index].guid, stored, JOYSTICK_GUID_SIZE) == 0)
		return index;
	for (int i = 0; i < number_of_joystick_devices; i++)
		if (std::memcmp(joystick_devices[i].guid, stored, JOYSTICK_GUID_SIZE) == 0)
			return i;
	return -1;
}

void fill_joystick_list(void)
{
	destroy_ui_object_children(joystick_list);
	for (int i = 0; i < number_of_joystick_devices; i++)
	{
		const char *name = joystick_devices[i].product_name[0] ? joystick_devices[i].product_name : joystick_devices[i].instance_name;
		add_ui_list_box_item(name, joystick_list, i, CHOICE_FONT);
	}
	// SDL numbers the devices as it finds them: the stored one is found by its identifier
	const int found = find_stored_joystick();
	if (found >= 0)
		o.joystick_device_index = found;
	// Reached without a match as well: an old index still in range stays, -1 or one past the end
	// becomes 0, and with no devices the three inputs go back to the keyboard.
	if (o.joystick_device_index == -1 || o.joystick_device_index >= number_of_joystick_devices)
	{
		if (number_of_joystick_devices > 0)
			o.joystick_device_index = 0;
		else
		{
			set_all_devices_to_keyboard();
			o.joystick_device_index = -1;
		}
	}
	store_joystick_guid(o.joystick_device_index);
}

void fill_3d_card_list(void)
{
	destroy_ui_object_children(card_list);
	add_ui_list_box_item("Automatic", card_list, 0, CHOICE_FONT);
	// The numbering must match card_list_function and options_screen_function, where 0 is
	// Automatic and drivers count from 1 in list order.
	int n = 1;
	for (direct_draw_driver *driver = direct_draw_drivers; driver; driver = driver->next)
		add_ui_list_box_item(driver->name ? driver->name : "", card_list, n++, CHOICE_FONT);
}

void options_screen_function(ui_object *screen, int *)
{
	set_ui_object_graphic(screen, get_front_end_graphic(GRAPHICS_FOLDER_UI_FALXON, "GAMEOP"));
	for (int row = 0; row < NUM_OPTIONS_SCREEN_ROWS; row++)
	{
		const int value = stored_value(row);
		for (ui_object *button : row_choices[row])
			if (button)
				show_front_end_choice(button, get_ui_object_item_number(button) == value);
	}
	highlight_list(joystick_list, o.joystick_device_index);

	// Stays -1 when the stored choice matches no driver in the list; then no card is highlighted.
	int card = -1;
	// The default flag wins over the primary flag, and that one over the identifier, so an
	// identifier left from an earlier choice is ignored while either flag is set.
	if (o.option_flags & GLOBAL_OPTION_DEFAULT_3D_DRIVER)
		card = 0;
	else
	{
		int n = 1;
		for (direct_draw_driver *driver = direct_draw_drivers; driver; driver = driver->next, n++)
			if ((o.option_flags & GLOBAL_OPTION_PRIMARY_DISPLAY_DRIVER) ? driver->primary
				: std::memcmp(driver->guid, o.graphics_device_identifier.data(), 16) == 0)
			{
				card = n;
				break;
			}
	}
	highlight_list(card_list, card);

	for (int place = 0; place < NUM_OPTIONS_DYNAMICS_TOGGLES; place++)
		show_front_end_choice(toggles[place], (o.option_flags >> get_dynamics_option_flag_bit(dynamics_toggles[place].option)) & 1);
	set_ui_object_redraw(screen, 1);
}

void options_back_button_function(ui_object *button, int event)
{
	notify_front_end_button(button, event, FRONT_END_BACK_BUTTON, leave_options_screen);
}

// Looks a button up by its value, not its place: for Difficulty, 3 gives Easy, the first button.
// Null for a row out of range or a value the row does not have.
ui_object *get_options_choice(int row, int value)
{
	if (row < 0 || row >= NUM_OPTIONS_SCREEN_ROWS)
		return nullptr;
	for (ui_object *button : row_choices[row])
		if (button && get_ui_object_item_number(button) == value)
			return button;
	return nullptr;
}

ui_object *get_options_dynamics_toggle(int place)
{
	return place >= 0 && place < NUM_OPTIONS_DYNAMICS_TOGGLES ? toggles[place] : nullptr;
}

int get_options_dynamics_toggle_option(int place)
{
	return place >= 0 && place < NUM_OPTIONS_DYNAMICS_TOGGLES ? dynamics_toggles[place].option : -1;
}

ui_object *get_options_joystick_list(void)
{
	return joystick_list;
}

ui_object *get_options_3d_card_list(void)
{
	return card_list;
}

ui_object *get_options_restart_text(void)
{
	return restart_text;
}

void create_options_screen(void)
{
	// The screen comes first because the rows, lists and toggles hang from it, and the frame comes
	// before the rows because the last three lie in it.
	options_screen = create_front_end_screen(get_front_end_graphic(GRAPHICS_FOLDER_UI_FALXON, "GAMEOP"), options_screen_function);
	ui_object *frame = create_ui_object(UI_TYPE_AREA,
		UI_ATTR_PARENT, options_screen,
		UI_ATTR_POSITION, 332, 265,
		UI_ATTR_SIZE, 305, 80,
		UI_ATTR_CLEAR, 1,
		UI_ATTR_END);
	for (int row = 0; row < NUM_OPTIONS_SCREEN_ROWS; row++)
		make_row(row, frame);
	create_ui_object(UI_TYPE_TEXT,
		UI_ATTR_PARENT, options_screen,
		UI_ATTR_POSITION, 389, 155,
		UI_ATTR_FONT, CAPTION_FONT,
		UI_ATTR_TEXT, "Device",
		UI_ATTR_END);
	// the lists lie on the screen itself: items of a list inside an area are not found by
	// the mouse
	joystick_list = make_list(options_screen, 389 + 97, 155 + 1, 170, 40, joystick_list_function);
	create_ui_object(UI_TYPE_TEXT,
		UI_ATTR_PARENT, options_screen,
		UI_ATTR_POSITION, 60, 232,
		UI_ATTR_FONT, CAPTION_FONT,
		UI_ATTR_TEXT, "Device Selection",
		UI_ATTR_END);
	card_list = make_list(options_screen, 60 + 118, 233 + 1, 150, 40, card_list_function);
	// Created hidden; card_list_function makes it drawable when the card choice changes.
	restart_text = create_ui_object(UI_TYPE_TEXT,
		UI_ATTR_PARENT, options_screen,
		UI_ATTR_POSITION, 60 + 10, 233 + 27,
		UI_ATTR_FONT, CHOICE_HIGHLIGHT_FONT,
		UI_ATTR_TEXT, "Restart Game",
		UI_ATTR_DRAWABLE, 0,
		UI_ATTR_END);
	create_ui_object(UI_TYPE_TEXT,
		UI_ATTR_PARENT, options_screen,
		UI_ATTR_POSITION, 332, 351,
		UI_ATTR_FONT, CAPTION_FONT,
		UI_ATTR_TEXT, "Flight Dynamics",
		UI_ATTR_END);
	// The toggles stand 13 apart, place 0 at y 350 and place 6 at 428, and carry their place as
	// item number for dynamics_toggle_function.
	for (int place = 0; place < NUM_OPTIONS_DYNAMICS_TOGGLES; place++)
		toggles[place] = create_ui_object(UI_TYPE_TOGGLE,
			UI_ATTR_PARENT, options_screen,
			UI_ATTR_POSITION, 430, 350 + 13 * place,
			UI_ATTR_SIZE, 180, 14,
			UI_ATTR_FONT, CHOICE_FONT,
			UI_ATTR_HIGHLIGHTED_FONT, CHOICE_HIGHLIGHT_FONT,
			UI_ATTR_TEXT_JUSTIFY, UI_JUSTIFY_LEFT,
			UI_ATTR_STATE_TYPE, UI_STATE_TYPE_RELEASE,
			UI_ATTR_CLEAR, 1,
			UI_ATTR_ITEM_NUMBER, place,
			UI_ATTR_TEXT, dynamics_toggles[place].text,
			UI_ATTR_FUNCTION, dynamics_toggle_function,
			UI_ATTR_END);
	create_front_end_button(options_screen, FRONT_END_BACK_BUTTON, 10, 450, 120, 28, options_back_button_function);
	// Filled last, because the items need the list boxes. This call also settles the joystick
	// index in the record and, with no device present, sets the three inputs to the keyboard.
	fill_joystick_list();
	fill_3d_card_list();
}
