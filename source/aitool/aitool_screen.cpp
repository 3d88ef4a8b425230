// The campaign editor's screen: the map that fills it, the title and tool bars, loading
// the chosen campaign, map clicks, zoom, cost, the map toggles, Quit and flying.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "engine/graphics/2d_draw.h"
#include "engine/input/events.h"
#include "engine/input/mouse.h"
#include "engine/platform/scan_codes.h"
#include "engine/system/fatal.h"
#include "engine/terrain/terrain_elevation.h"
#include "engine/terrain/terrain_types.h"
#include "engine/ui/ui_font.h"
#include "engine/ui/ui_manager.h"
#include "engine/ui/ui_object.h"
#include "engine/ui/ui_types.h"
#include "source/ai/frontline.h"
#include "source/ai/route_network.h"
#include "source/ai/task_generation.h"
#include "source/entity/entity_types.h"
#include "source/entity/special/force/force.h"
#include "source/entity/system/en_main.h"
#include "source/entity/system/en_pack.h"
#include "source/entity/system/en_world.h"
#include "source/entity/system/entity.h"
#include "source/flight/flight.h"
#include "source/flight/game_exit.h"
#include "source/global/comms_model.h"
#include "source/global/game_state.h"
#include "source/aitool/aitool.h"
#include "source/ui_menu/front_end.h"
#include "source/ui_menu/session_list.h"
#include "source/ui_menu/session_screen.h"

// Null until create_editor_screen has run and again after destroy_editor_screens;
// set_up_campaign_editor tests it to decide whether to build the screen.
ui_object *editor_screen;

namespace
{
enum
{
	TEXT_FONT = 15,
	// the same face, smaller: for a text that would run past its room in TEXT_FONT
	SMALL_TEXT_FONT = 38,
	MESSAGE_FONT = 0,
	// Bytes in pack_memory.
	PACK_BUFFER_SIZE = 64 * 1024,
	// Highest step of the 2D zoom, which moves by one at a time.
	ZOOM_2D_MAXIMUM = 64,
	// The 3D zoom doubles and halves, so its limits are powers of two: twelve doublings lead from
	// 8 to 32768.
	ZOOM_3D_MINIMUM = 8,
	ZOOM_3D_MAXIMUM = 32768,
	ZOOM_LEAVING_3D_MAXIMUM = 8,
	COST_MAXIMUM = 100,
};

// These point at children of editor_screen and are valid only as long as it is;
// destroy_editor_screens sets them all back to null.
ui_object *map_area, *title_bar, *tool_bar, *altitude_text, *position_text, *entity_name_text, *grid_text;
ui_object *mode_button, *type_button, *sub_type_button, *zoom_text, *cost_text, *bridge_input, *bridge_text;
ui_object *map_3d_toggle, *map_2d_toggle, *saving_box, *message_area;
// Lent to the pack buffer while a campaign loads and again while the world is flown, so the two
// uses must not overlap.
std::vector<unsigned char> pack_memory(PACK_BUFFER_SIZE);
// Path of the campaign entry loaded last; load_editor_campaign compares it to see whether the map
// has changed.
std::string loaded_zone;
// The room each value may take; its own width follows its text.
std::vector<std::pair<ui_object *, float>> text_rooms;

// Measuring works on the UI's current font, so that font is switched for the call and put back
// afterwards. Null text is 0 wide.
float text_width(int font, const char *text)
{
	const int before = get_ui_font();
	set_ui_font(font);
	const float width = text ? get_ui_font_string_width(text) : 0.0f;
	set_ui_font(before);
	return width;
}

// Fits the text once without remembering the room. A text that will change later needs
// set_editor_text_room instead.
void fit_text(ui_object *o, float room)
{
	fit_editor_text(o, room);
}


ui_object *make_text(ui_object *parent, int x, int y, const char *text)
{
	return create_ui_object(UI_TYPE_TEXT,
		UI_ATTR_PARENT, parent,
		UI_ATTR_POSITION, x, y,
		UI_ATTR_TEXT, text,
		UI_ATTR_FONT, TEXT_FONT,
		UI_ATTR_TEXT_JUSTIFY, UI_JUSTIFY_LEFT_TOP,
		UI_ATTR_STATE_TYPE, UI_STATE_TYPE_CANCEL,
		UI_ATTR_CLEAR, 1,
		UI_ATTR_END);
}

// The item number lets several buttons share one function, as the plus and minus buttons do with 1
// and -1.
ui_object *make_button(ui_object *parent, int type, int x, int y, int width, int height, const char *text, ui_function function,
	int item = 0)
{
	ui_object *button = create_ui_object(type,
		UI_ATTR_PARENT, parent,
		UI_ATTR_POSITION, x, y,
		UI_ATTR_SIZE, width, height,
		UI_ATTR_TEXT, text,
		UI_ATTR_FONT, TEXT_FONT,
		UI_ATTR_STATE_TYPE, UI_STATE_TYPE_RELEASE,
		UI_ATTR_ITEM_NUMBER, item,
		UI_ATTR_FUNCTION, function,
		UI_ATTR_END);
	fit_text(button, (float)(width - 2));
	return button;
}

// A caption with a button under it (Mode, Type, Sub Type).
ui_object *make_caption_button(int x, int width, const char *caption, const char *text, ui_function function)
{
	// The tool bar must exist already, since the box is made its child. The button is returned
	// rather than the box, because its text is what changes later.
	ui_object *box = create_ui_object(UI_TYPE_AREA,
		UI_ATTR_PARENT, tool_bar,
		UI_ATTR_POSITION, x, 0,
		UI_ATTR_SIZE, width, 36,
		UI_ATTR_END);
	fit_text(make_text(box, 3, 2, caption), (float)(width - 3));
	ui_object *button = make_button(box, UI_TYPE_BUTTON, 1, 16, width - 2, 18, text, function);
	set_ui_object_state_type(button, UI_STATE_TYPE_PRESS_OR_RELEASE);
	return button;
}

// Asks for the map to be drawn again and marks the screen itself, if there is one, so that the
// bars are drawn too.
void redraw_everything(void)
{
	request_editor_redraw(1);
	if (editor_screen)
		set_ui_object_redraw(editor_screen, 1);
}

// ---- map clicks ----

void map_position_of_event(float *x, float *z)
{
	// The place stored in the click event is preferred, as the mouse may have moved on since; its
	// present position serves when there is no button event. The result is taken relative to the
	// map area, turned into world coordinates and held inside the map.
	float sx = (float)get_mouse_x(), sy = (float)get_mouse_y();
	if (input_event *event = get_ui_mouse_event())
		if (event->type == INPUT_EVENT_MOUSE_BUTTON)
		{
			sx = (float)event->x;
			sy = (float)event->y;
		}
	get_editor_map_world_position(sx - get_ui_object_x(map_area), sy - get_ui_object_y(map_area), x, z);
	vec3d p = {*x, 0.0f, *z};
	bound_position_to_map_area(&p);
	*x = p.x;
	*z = p.z;
}

// Only a press reaches the current tool, but each notification turns the focus marker on and
// redraws. The drag box is cleared before the tool runs, so the tool can set it again.
void map_left_function(ui_object *, int notification)
{
	if (notification == UI_NOTIFY_PRESS)
	{
		float x, z;
		map_position_of_event(&x, &z);
		vec3d position = {x, get_terrain_elevation(x, z, nullptr), z};
		// a new press on the map takes the last drag box away
		editor.display.drag_box = 0;
		if (editor.click_tool)
			editor.click_tool(&position);
	}
	editor.display.focus_marker = 1;
	redraw_everything();
}

// Centres the view on the clicked point.
void map_right_function(ui_object *, int notification)
{
	if (notification != UI_NOTIFY_PRESS)
		return;
	float x, z;
	map_position_of_event(&x, &z);
	editor.focus_x = x;
	// The focus counts z from the far edge of the map: with a maximum of 1000, a click at z 200
	// gives 800. load_editor_campaign uses the same conversion.
	editor.focus_z = maximum_map_z - z;
	redraw_everything();
}

// ---- the tool bar ----

void show_zoom(void)
{
	// The null test lets this be called when no tool bar exists. The text is fitted again after
	// each change because its width changes with it.
	if (zoom_text)
	{
		set_ui_object_text(zoom_text, get_editor_zoom_text());
		fit_editor_text(zoom_text);
	}
}

void show_cost(void)
{
	char text[16];
	std::snprintf(text, sizeof text, "%d", editor.cost);
	if (cost_text)
	{
		set_ui_object_text(cost_text, text);
		fit_editor_text(cost_text);
	}
}

void quit_function(ui_object *, int)
{
	quit_editor();
}

void save_function(ui_object *, int)
{
	save_editor_campaign();
	redraw_everything();
}

void recalculate_function(ui_object *, int)
{
	recalculate_editor_road_clearance();
	redraw_everything();
}

void bridge_file_function(ui_object *, int)
{
	write_bridge_file();
	// the question or message drawn over the map goes
	request_editor_redraw(1);
}

void road_error_function(ui_object *, int)
{
	write_road_error_file();
}

// Passes on the state the toggle has just taken; the setter writes it back to the toggle, so calls
// from elsewhere keep the two in step as well.
void map_3d_function(ui_object *toggle, int)
{
	set_editor_3d_map(get_ui_object_state(toggle) == 1);
}

void map_2d_function(ui_object *toggle, int)
{
	set_editor_2d_map(get_ui_object_state(toggle) == 1);
}

void zoom_function(ui_object *button, int)
{
	zoom_editor_map(get_ui_object_item_number(button));
}

void cost_function(ui_object *button, int)
{
	change_editor_cost(get_ui_object_item_number(button));
}

// Takes the leading number, so "12abc" goes to item 12 while "abc" goes nowhere. The field is
// emptied either way.
void bridge_input_function(ui_object *input, int)
{
	const char *text = get_ui_object_text(input);
	int number = 0;
	if (text && std::sscanf(text, "%d", &number) == 1)
		go_to_editor_item(number);
	set_ui_object_text(input, "");
}

// Releasing on the shown number empties the input field that lies at the same place and sets its
// state to 1.
void bridge_text_function(ui_object *, int notification)
{
	if (notification == UI_NOTIFY_RELEASE && bridge_input)
	{
		set_ui_object_text(bridge_input, "");
		set_ui_object_state(bridge_input, 1);
	}
}

// Builds a caption, a value and the two step buttons, and hands the value's text object back
// through the pointer. The value stands at value_place or further right if the caption needs it.
// In the zoom box, 65 wide with the value at 39, a room of 65 - 39 - 2 = 24 is left.
ui_object *make_plus_minus_box(int x, int width, const char *caption, int value_place, ui_object **value, ui_function function)
{
	ui_object *box = create_ui_object(UI_TYPE_AREA,
		UI_ATTR_PARENT, tool_bar,
		UI_ATTR_POSITION, x, 0,
		UI_ATTR_SIZE, width, 36,
		UI_ATTR_END);
	const int at = get_editor_value_x(make_text(box, 5, 2, caption), value_place);
	*value = make_text(box, at, 2, "1");
	set_editor_text_room(*value, (float)(width - at - 2));
	make_button(box, UI_TYPE_BUTTON, 3, 18, 21, 16, "+", function, 1);
	make_button(box, UI_TYPE_BUTTON, 26, 18, 21, 16, "-", function, -1);
	return box;
}

void create_tool_bar(void)
{
	// Set before anything else here, because the box helpers attach what they make to tool_bar.
	tool_bar = create_ui_object(UI_TYPE_AREA,
		UI_ATTR_PARENT, editor_screen,
		UI_ATTR_POSITION, 0, 440,
		UI_ATTR_SIZE, 640, 40,
		UI_ATTR_END);
	make_button(tool_bar, UI_TYPE_BUTTON, 0, 0, 30, 36, "Quit", quit_function);
	mode_button = make_caption_button(31, 55, "Mode", "None", editor_mode_button_function);
	type_button = make_caption_button(87, 70, "Type", aitool_type_type_names[AITOOL_TYPE_NONE], editor_type_button_function);
	sub_type_button = make_caption_button(158, 100, "Sub Type", "", editor_sub_type_button_function);
	make_button(tool_bar, UI_TYPE_BUTTON, 259, 0, 30, 36, "Save", save_function);
	make_button(tool_bar, UI_TYPE_BUTTON, 290, 0, 30, 36, "Rclc", recalculate_function);
	make_button(tool_bar, UI_TYPE_BUTTON, 321, 0, 30, 36, "Brdg", bridge_file_function);
	make_button(tool_bar, UI_TYPE_BUTTON, 352, 0, 30, 36, "RdErr", road_error_function);
	map_3d_toggle = make_button(tool_bar, UI_TYPE_TOGGLE, 383, 0, 36, 36, "3DMap", map_3d_function);
	map_2d_toggle = make_button(tool_bar, UI_TYPE_TOGGLE, 420, 0, 36, 36, "2DMap", map_2d_function);
	// Matches initialise_editor_state, which starts with the coloured 2D map on.
	set_ui_object_state_bits(map_2d_toggle, 1);
	make_plus_minus_box(457, 65, "Zoom =", 39, &zoom_text, zoom_function);
	make_plus_minus_box(523, 60, "Cost =", 35, &cost_text, cost_function);

	ui_object *bridge_box = create_ui_object(UI_TYPE_AREA,
		UI_ATTR_PARENT, tool_bar,
		UI_ATTR_POSITION, 584, 0,
		UI_ATTR_SIZE, 40, 50,
		UI_ATTR_END);
	fit_text(make_text(bridge_box, 3, 2, "Bridge"), 40.0f - 3.0f);
	bridge_text = create_ui_object(UI_TYPE_TEXT,
		UI_ATTR_PARENT, bridge_box,
		UI_ATTR_POSITION, 10, 23,
		UI_ATTR_SIZE, 28, 14,
		UI_ATTR_TEXT, "1",
		UI_ATTR_FONT, TEXT_FONT,
		UI_ATTR_TEXT_JUSTIFY, UI_JUSTIFY_LEFT_TOP,
		UI_ATTR_STATE_TYPE, UI_STATE_TYPE_RELEASE,
		UI_ATTR_FUNCTION, bridge_text_function,
		UI_ATTR_CLEAR, 1,
		UI_ATTR_END);
	bridge_input = create_ui_object(UI_TYPE_TEXT_INPUT,
		UI_ATTR_PARENT, bridge_box,
		UI_ATTR_POSITION, 10, 23,
		UI_ATTR_SIZE, 10, 60,
		UI_ATTR_FONT, TEXT_FONT,
		UI_ATTR_FUNCTION, bridge_input_function,
		UI_ATTR_CLEAR, 1,
		UI_ATTR_END);
}

// Each readout is given a room that ends before its neighbour starts: altitude runs from 200 to
// 296 with position at 300, and the entity name stops at 556 with the grid caption at 560.
void create_title_bar(void)
{
	title_bar = create_ui_object(UI_TYPE_AREA,
		UI_ATTR_PARENT, editor_screen,
		UI_ATTR_POSITION, 0, 0,
		UI_ATTR_SIZE, 640, 20,
		UI_ATTR_END);
	make_text(title_bar, 10, 5, "AI-Tool Campaign Editor");
	altitude_text = make_text(title_bar, 200, 5, "");
	set_editor_text_room(altitude_text, 96.0f);
	position_text = make_text(title_bar, 300, 5, "");
	set_editor_text_room(position_text, 96.0f);
	const int entity_x = get_editor_value_x(make_text(title_bar, 400, 5, "Entity:"), 440);
	entity_name_text = make_text(title_bar, entity_x, 5, "none");
	set_editor_text_room(entity_name_text, (float)(556 - entity_x));
	const int grid_x = get_editor_value_x(make_text(title_bar, 560, 5, "Grid :"), 590);
	grid_text = make_text(title_bar, grid_x, 5, "");
	set_editor_text_room(grid_text, (float)(640 - grid_x));
}

// Only takes the editor's two UI callbacks away; the entities are left as they are.
// load_editor_campaign installs the callbacks again.
void destroy_world_of_editor(void)
{
	set_ui_update_function(nullptr);
	set_ui_redraw_test_function(nullptr);
}
}

// ---- creation ----

void create_editor_screen(void)
{
	editor_screen = create_ui_object(UI_TYPE_SCREEN,
		UI_ATTR_POSITION, 0, 0,
		UI_ATTR_SIZE, FRONT_END_SCREEN_WIDTH, FRONT_END_SCREEN_HEIGHT,
		UI_ATTR_CLEAR, 1,
		UI_ATTR_END);
	// Loading hangs on the screen itself, which is why fly_editor_world needs only to push this
	// screen to get the campaign back.
	set_ui_screen_function(editor_screen, load_editor_campaign);

	// The map takes up the whole screen, and the bars lie over its top 20 and bottom 40 lines.
	map_area = create_ui_object(UI_TYPE_AREA,
		UI_ATTR_PARENT, editor_screen,
		UI_ATTR_POSITION, 0, 0,
		UI_ATTR_SIZE, 639, 479,
		UI_ATTR_CLEAR, 1,
		UI_ATTR_STATE_TYPE, UI_STATE_TYPE_PRESS_OR_RELEASE,
		UI_ATTR_FUNCTION, map_left_function,
		UI_ATTR_RIGHT_FUNCTION, map_right_function,
		UI_ATTR_DRAW_FUNCTION, draw_editor_map_area,
		UI_ATTR_END);
	set_ui_object_state_bits(map_area, 1);

	create_title_bar();
	create_tool_bar();
	create_editor_drop_downs(editor_screen);

	saving_box = create_ui_object(UI_TYPE_AREA,
		UI_ATTR_PARENT, editor_screen,
		UI_ATTR_POSITION, 220, 220,
		UI_ATTR_SIZE, 200, 40,
		UI_ATTR_TEXT, "Saving...",
		UI_ATTR_FONT, MESSAGE_FONT,
		UI_ATTR_DRAWABLE, 0,
		UI_ATTR_END);
	// wide enough for a question with a file's name
	message_area = create_ui_object(UI_TYPE_AREA,
		UI_ATTR_PARENT, editor_screen,
		UI_ATTR_POSITION, 20, 210,
		UI_ATTR_SIZE, 600, 60,
		UI_ATTR_FONT, MESSAGE_FONT,
		UI_ATTR_DRAWABLE, 0,
		UI_ATTR_END);
	// Has to follow create_tool_bar, which makes the value texts and records their rooms; the "1"
	// they were made with is replaced here.
	show_zoom();
	show_cost();
}

void destroy_editor_screens(void)
{
	release_editor_map_pictures();
	if (editor_screen)
		destroy_ui_object(editor_screen);
	editor_screen = nullptr;
	map_area = title_bar = tool_bar = altitude_text = position_text = entity_name_text = grid_text = nullptr;
	// The list holds plain pointers to objects that have just been destroyed. If it were kept, a
	// new object at an old address would be fitted to the wrong room.
	text_rooms.clear();
	mode_button = type_button = sub_type_button = zoom_text = cost_text = bridge_input = bridge_text = nullptr;
	map_3d_toggle = map_2d_toggle = saving_box = message_area = nullptr;
	// the drop-downs and the entity panel went with the screen
	forget_editor_drop_downs();
	destroy_campaign_file_screen();
}

void set_up_campaign_editor(void)
{
	// Comes before the screens are made, because their creation reads the zoom and cost from the
	// state.
	initialise_editor_state();
	set_terrain_type_drawing_mode(0);
	loaded_zone.clear();
	// Both screens are made once and used again on later calls.
	if (!editor_screen)
		create_editor_screen();
	if (!campaign_file_screen)
		create_campaign_file_screen();
}

// Nothing is built here; the work waits until the loading screen calls the function it is given.
void install_campaign_editor(void)
{
	set_loading_screen_editor_start([] {
		set_up_campaign_editor();
		push_campaign_file_screen();
	});
}

// These return null while the screen does not exist, so callers need to test the result.
ui_object *get_editor_message_area(void) { return message_area; }
ui_object *get_editor_mode_button(void) { return mode_button; }
ui_object *get_editor_type_button(void) { return type_button; }
ui_object *get_editor_sub_type_button(void) { return sub_type_button; }
ui_object *get_editor_entity_name_text(void) { return entity_name_text; }

// Remembers the room for later fits by object alone. An object has one entry, so a second call
// replaces its room instead of adding another.
void set_editor_text_room(ui_object *o, float room)
{
	for (auto &r : text_rooms)
		if (r.first == o)
		{
			r.second = room;
			fit_editor_text(o);
			return;
		}
	text_rooms.push_back({o, room});
	fit_editor_text(o);
}

// Uses the remembered room; an object that was never given one keeps its font.
void fit_editor_text(ui_object *o)
{
	for (const auto &r : text_rooms)
		if (r.first == o)
			fit_editor_text(o, r.second);
}

// Always measures in the larger font, so a text that becomes short again gets that font back. A
// text too long even for the smaller font is not cut. The highlighted font is set as well, so that
// highlighting does not change the size.
void fit_editor_text(ui_object *o, float room)
{
	if (!o)
		return;
	const int font = text_width(TEXT_FONT, get_ui_object_text(o)) <= room ? TEXT_FONT : SMALL_TEXT_FONT;
	set_ui_object_font(o, font);
	set_ui_object_highlighted_font(o, font);
}

// Gives the wanted x, or a place 4 past the end of the caption if that is further right. A caption
// at 5 that is 30.2 wide ends at 36 after rounding up, so a wanted 39 becomes 40; one 20 wide
// leaves 39 as it is.
int get_editor_value_x(ui_object *caption, int x)
{
	if (!caption)
		return x;
	return std::max(x, (int)std::ceil(get_ui_object_x(caption) - get_ui_object_x(get_ui_object_parent(caption)) +
		text_width(get_ui_object_font(caption), get_ui_object_text(caption))) + 4);
}

void set_editor_entity_name_text(const char *text)
{
	if (!entity_name_text)
		return;
	set_ui_object_text(entity_name_text, text);
	fit_editor_text(entity_name_text);
	if (title_bar)
		set_ui_object_redraw(title_bar, 1);
}
ui_object *get_editor_map_area(void) { return map_area; }

// A null argument leaves that readout unchanged, so either one can be set alone.
void set_editor_title_readouts(const char *altitude, const char *position)
{
	if (altitude && altitude_text)
	{
		set_ui_object_text(altitude_text, altitude);
		fit_editor_text(altitude_text);
	}
	if (position && position_text)
	{
		set_ui_object_text(position_text, position);
		fit_editor_text(position_text);
	}
	if (title_bar)
		set_ui_object_redraw(title_bar, 1);
}

// Does nothing when the text is the same, which spares the title bar a redraw on each call. The
// text is compared as a string and must not be null.
void set_editor_grid_text(const char *text)
{
	if (grid_text && (!get_ui_object_text(grid_text) || std::string(get_ui_object_text(grid_text)) != text))
	{
		set_ui_object_text(grid_text, text);
		fit_editor_text(grid_text);
		if (title_bar)
			set_ui_object_redraw(title_bar, 1);
	}
}

void set_editor_bridge_text(const char *text)
{
	if (bridge_text)
		set_ui_object_text(bridge_text, text);
}

// ---- loading ----

void load_editor_campaign(ui_object *, int *)
{
	// Without a chosen session the function returns before touching the world or installing the
	// callbacks.
	session_list_entry *entry = get_current_session();
	if (!entry)
		return;
	load_editor_map_pictures(entry->path);
	load_warzone_terrain();
	// Empties the world of the campaign loaded before, so it has to come ahead of load_campaign.
	reinitialise_entity_system();
	set_comms_model(COMMS_MODEL_SERVER);

	// The buffer is open only for these loads and closed straight after, which leaves pack_memory
	// free for fly_editor_world.
	open_pack_buffer(pack_memory.data(), (int)pack_memory.size());
	load_city_names();
	load_campaign(entry->path, entry->file_name);
	close_pack_buffer();
	make_editor_terrain_objects();
	// each zone's map has its own size: the picture's scale is taken again
	set_editor_world_scale(editor.picture_width, editor.picture_height);

	// Drops the state's pointers to entities of the previous world before the update and redraw
	// callbacks can follow them.
	reset_editor_state_for_load();
	set_mouse_pointer_on();
	set_ui_update_function(editor_update_function);
	set_ui_redraw_test_function(editor_redraw_test);

	// the first load, and another zone whose map the focus may lie off, start centred
	if (!editor.first_load_done || loaded_zone != entry->path)
	{
		editor.focus_x = middle_map_x;
		editor.focus_z = maximum_map_z - middle_map_z;
		loaded_zone = entry->path;
	}
	// View and tool settings get their starting values once; later loads keep the zoom, cost, grid
	// and tool in use.
	if (!editor.first_load_done)
	{
		editor.first_load_done = 1;
		editor.display.grid = 0;
		editor.click_tool = nullptr;
		editor.zoom_base = 4;
		editor.zoom = 1;
		editor.cost = 1;
	}
	// Focus x keeps to the map's own range. Focus z is mirrored, so with z running from 100 to
	// 1000 its range is 0 to 900.
	editor.focus_x = std::clamp(editor.focus_x, minimum_map_x, maximum_map_x);
	editor.focus_z = std::clamp(editor.focus_z, 0.0f, maximum_map_z - minimum_map_z);

	// Frontlines are built from the campaign just loaded, one force at a time; without a session
	// entity the loop does not run.
	for (entity *force = session_entity ? get_local_entity_first_child(session_entity, LIST_TYPE_FORCE) : nullptr; force;
		 force = get_local_entity_child_succ(force, LIST_TYPE_FORCE))
		build_force_frontline(force);

	show_zoom();
	show_cost();
	// The toggles and the Type button are brought into line with the state that was kept through
	// the load.
	set_ui_object_state_bits(map_3d_toggle, editor.map_3d);
	set_ui_object_state_bits(map_2d_toggle, editor.map_2d_colour);
	// the Mode button says "None" until a mode is chosen
	set_ui_object_text(type_button, aitool_type_type_names[editor.type]);
	redraw_everything();
}

// ---- zoom, cost and the maps ----

void zoom_editor_map(int direction)
{
	// In 3D the zoom doubles or halves, and the limits pull a smaller 2D value up: the first step
	// from 1 gives 8. In 2D it moves by one but jumps over 2 and 3, so it goes 1, 4, 5 upwards and
	// 5, 4, 1 downwards.
	int &zoom = editor.zoom;
	if (editor.map_3d)
		zoom = std::clamp(direction > 0 ? zoom * 2 : zoom / 2, (int)ZOOM_3D_MINIMUM, (int)ZOOM_3D_MAXIMUM);
	else if (direction > 0)
		zoom = zoom == 1 ? 4 : std::min(zoom + 1, (int)ZOOM_2D_MAXIMUM);
	else
		zoom = zoom == 4 ? 1 : std::max(zoom - 1, 1);
	show_zoom();
	redraw_everything();
}

// With a base of 4, zoom 4 shows as 1, zoom 5 as 2 and zoom 64 as 61, while the step below 4 shows
// as 0.5. The buffer is static, so the next call may overwrite the text.
const char *get_editor_zoom_text(void)
{
	static char text[16];
	if (editor.zoom == 1)
		return "0.5";
	if (editor.zoom == 2 || editor.zoom == 3)
		return "1";
	std::snprintf(text, sizeof text, "%d", editor.zoom - editor.zoom_base + 1);
	return text;
}

// Held between 0 and 100; a step past either end changes nothing. Only the readout is updated,
// without a map redraw.
void change_editor_cost(int delta)
{
	editor.cost = std::clamp(editor.cost + delta, 0, (int)COST_MAXIMUM);
	show_cost();
}

void set_editor_3d_map(int on)
{
	// Any non-zero value becomes 1, since it is also used as the toggle's state bits.
	editor.map_3d = on ? 1 : 0;
	// the map area never clears itself: the 2D draw fills it and the 3D map lies under it
	if (map_3d_toggle)
		set_ui_object_state_bits(map_3d_toggle, editor.map_3d);
	// the 3D map shows the view as it is; leaving it brings a deep zoom back into the
	// pictures' range
	if (!editor.map_3d)
		editor.zoom = std::clamp(editor.zoom, 1, (int)ZOOM_LEAVING_3D_MAXIMUM);
	show_zoom();
	redraw_everything();
}

void set_editor_2d_map(int colour)
{
	editor.map_2d_colour = colour ? 1 : 0;
	if (map_2d_toggle)
		set_ui_object_state_bits(map_2d_toggle, editor.map_2d_colour);
	redraw_everything();
}

// ---- leaving ----

int get_editor_changed(void)
{
	// Save clears a flag only when its part was written, so this stays true after a save that
	// failed in part.
	const aitool_changed_flags &c = editor.changed;
	return c.population || c.road || c.sea || c.air || c.river || c.sectors;
}

// The callbacks go first, so that no update or redraw runs on released pictures or a session
// already left. The screen object itself is kept for the next time.
void quit_editor(void)
{
	destroy_world_of_editor();
	release_editor_map_pictures();
	leave_current_session();
	pop_ui_screen();
}

int request_editor_exit(void)
{
	// Carries the answer from one request to the next. Esc at the question sets it and returns 0;
	// the request that follows skips the question and exits. Any other key leaves it clear, so the
	// question comes up again next time.
	static int confirmed;
	if (get_editor_changed() && !confirmed)
	{
		// the Esc that answers is taken here; its release comes back as a second request
		if (show_editor_message_until_key("Unsaved changes: Esc again leaves without saving") != KEY_ESCAPE)
			return 0;
		confirmed = 1;
		return 0;
	}
	// Cleared before leaving so that the answer serves for one exit only.
	confirmed = 0;
	request_program_exit(nullptr);
	return 1;
}

void fly_editor_world(void)
{
	// Fetched before the flight, because the flight leaves the session and the entry is needed to
	// set it again.
	session_list_entry *entry = get_current_session();
	if (!entry || !session_entity)
		return;
	// The editor's update and redraw callbacks must not run during the flight.
	destroy_world_of_editor();
	// a game type the flight loop takes, over the world as it was edited
	gametype = GAME_TYPE_FREE_FLIGHT;
	// The flight loop runs with the pack buffer open on the same memory the loader uses, so it is
	// closed again before the screen is pushed and the campaign loaded.
	open_pack_buffer(pack_memory.data(), (int)pack_memory.size());
	run_flight_loop();
	close_pack_buffer();
	set_mouse_pointer_on();
	set_game_status(GAME_STATUS_UNINITIALISED);
	// the flight left the session: the same campaign comes back from its files
	set_current_session(entry);
	push_ui_screen(editor_screen);
}
