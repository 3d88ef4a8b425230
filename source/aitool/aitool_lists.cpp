// The editor's drop-down lists (mode, type, sub type, and the entity panel's formation
// and criteria lists), opened at the mouse, and the entity panel whose rows set what
// new waypoints and objects take and change the current waypoint and the selection.
// The panel's state is kept here as well as drawn, so that it reads the same without
// a screen.

#include "source/aitool/aitool.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/3d/3d_object_names.h"
#include "engine/input/mouse.h"
#include "engine/ui/ui_font.h"
#include "engine/ui/ui_object.h"
#include "engine/ui/ui_types.h"
#include "source/entity/special/bridge/bridge.h"
#include "source/entity/special/force/force_names.h"
#include "source/entity/special/group/formation.h"
#include "source/entity/special/keysite/keysite_names.h"
#include "source/entity/special/landing/landing.h"
#include "source/entity/special/waypoint/waypoint_names.h"
#include "source/entity/system/entity.h"

// Fills and answers the editor's drop-down lists and keeps the entity panel in step with the
// selection. A choice or a typed value goes into the shared editor settings and, in the objective
// section, also into the current waypoint; headings go to the whole selection. Functions change
// the panel state first and then call show_panel_state, which copies it to the objects and skips
// those that are null. The objects carry their section in the user flag and their row in the spare
// value, which is how one function serves them all. create_editor_drop_downs must run before
// anything can be seen, and forget_editor_drop_downs drops the pointers again.
const char *const aitool_panel_row_names[NUM_AITOOL_PANEL_ROWS] = {"Formation", "Criteria", "Name", "Velocity", "Altitude", "Heading",
	"Count"};

namespace {

constexpr int SCREEN_WIDTH = 640, SCREEN_HEIGHT = 480;
constexpr int LIST_FONT = 15;
// a row runs across its section, so that a name or a heading with its unit has room
constexpr int ROW_WIDTH = 159;
constexpr double DEGREES_TO_RADIANS = 0.01745329251994444;

// ---- the sub-type tables ----

struct object_item
{
	const char *text;
	int object;
};

const object_item ship_objects[] = {{"KIEV_CLASS", OBJECT_3D_KIEV_CLASS}, {"TARAWA", OBJECT_3D_TARAWA},
	{"OLIVER_HAZARD_PERRY_CLASS", OBJECT_3D_OLIVER_HAZARD_PERRY_CLASS}, {"KRIVAK_II_CLASS", OBJECT_3D_KRIVAK_II_CLASS},
	{"TARAWA_LANDING_CRAFT", OBJECT_3D_TARAWA_LANDING_CRAFT}, {"LCAC", OBJECT_3D_LCAC}, {"AIST_CLASS", OBJECT_3D_AIST_CLASS}};

// The position in this table is the value stored as the current side, so the order matters. The
// landing names below work the same way, by sub type number.
const char *const side_items[] = {"NEUTRAL", "BLUE_FORCE", "RED_FORCE"};
const char *const landing_items[NUM_ENTITY_SUB_TYPE_LANDINGS] = {"FIXED_WING", "HELICOPTER", "GROUND", "SEA"};

// Some kinds appear more than once. Rows with the same text carry the same value, so it makes no
// difference which of them is chosen.
const int waypoint_items[] = {WAYPOINT_NAVIGATION, WAYPOINT_LOOP, WAYPOINT_LANDED, WAYPOINT_TAKEN_OFF, WAYPOINT_LANDED, WAYPOINT_TAKEN_OFF,
	WAYPOINT_NAVIGATION, WAYPOINT_LANDED, WAYPOINT_TAKEN_OFF, WAYPOINT_LOOP, WAYPOINT_NAVIGATION, WAYPOINT_LANDED, WAYPOINT_TAKEN_OFF,
	WAYPOINT_LOOP};

// Item 0 stands for no criterion and items 1 to 9 for one bit each.
constexpr int NUM_CRITERIA_ITEMS = 10;

// A name table's entry without its prefix ("KEYSITE_AIRBASE" shows "AIRBASE").
const char *without_prefix(const char *name, const char *prefix)
{
	// The result points into the name passed in, so it lives as long as that does. A name without
	// the prefix comes back whole.
	const std::size_t n = std::strlen(prefix);
	return std::strncmp(name, prefix, n) == 0 ? name + n : name;
}

// ---- the panel's state ----

struct panel_state
{
	int shown;
	// The section and row flags are cleared and set again by every update, from the type being
	// edited.
	int section_shown[NUM_AITOOL_PANEL_SECTIONS];
	int row_shown[NUM_AITOOL_PANEL_SECTIONS][NUM_AITOOL_PANEL_ROWS];
	char title[64];
	char sub_type[96];
	// The texts outlive an update: only those it has a value for are rewritten, so a row can go on
	// showing what was last typed. Longer texts are cut to 95 characters.
	char value[NUM_AITOOL_PANEL_SECTIONS][NUM_AITOOL_PANEL_ROWS][96];
};

panel_state panel;

// ---- the objects ----

struct drop_down
{
	// The list is a child of the pane. Showing and hiding is done on the pane, while both are
	// resized together when opened.
	ui_object *pane, *list;
	int width;
};

enum
{
	DROP_DOWN_MODE,
	DROP_DOWN_TYPE,
	DROP_DOWN_SUB_TYPE,
	// The objective and navigation entries must stay next to each other in this order, because the
	// functions reach them by adding the section number to the objective one.
	DROP_DOWN_OBJECTIVE_FORMATION,
	DROP_DOWN_NAVIGATION_FORMATION,
	DROP_DOWN_OBJECTIVE_CRITERIA,
	DROP_DOWN_NAVIGATION_CRITERIA,
	NUM_DROP_DOWNS
};

drop_down drop_downs[NUM_DROP_DOWNS];

struct panel_row_objects
{
	// The value and the input lie at the same place in the row, so the value is hidden while
	// typing. All three stay null for rows that a section is not given.
	ui_object *area, *value, *input;
};

ui_object *panel_object, *panel_title, *panel_sub_type;
ui_object *section_objects[NUM_AITOOL_PANEL_SECTIONS];
ui_object *row_objects_buttons[NUM_AITOOL_PANEL_SECTIONS][2];   // Formation, Criteria
panel_row_objects row_objects[NUM_AITOOL_PANEL_SECTIONS][NUM_AITOOL_PANEL_ROWS];

// The sub-type items as last filled, for the list's choice.
aitool_list_item sub_type_items[64];
// Bounds the row numbers that sub_type_item_function accepts, and is renewed with the items on
// each fill.
int sub_type_item_count;

// A null object is skipped here and in set_shown, which lets the state change and be read while no
// screen exists.
void set_text(ui_object *object, const char *text)
{
	if (object)
		set_ui_object_text(object, text);
}

void set_shown(ui_object *object, int shown)
{
	if (object)
		set_ui_object_drawable(object, shown);
}

// The panel's objects follow its state.
void show_panel_state(void)
{
	set_shown(panel_object, panel.shown);
	set_text(panel_title, panel.title);
	set_text(panel_sub_type, panel.sub_type);
	for (int s = 0; s < NUM_AITOOL_PANEL_SECTIONS; s++)
	{
		set_shown(section_objects[s], panel.section_shown[s]);
		// Formation and Criteria are buttons without a value text, so they are handled here and
		// the row loop starts at Name.
		set_shown(row_objects_buttons[s][0], panel.row_shown[s][AITOOL_PANEL_FORMATION]);
		set_shown(row_objects_buttons[s][1], panel.row_shown[s][AITOOL_PANEL_CRITERIA]);
		for (int r = AITOOL_PANEL_NAME; r < NUM_AITOOL_PANEL_ROWS; r++)
		{
			set_shown(row_objects[s][r].area, panel.row_shown[s][r]);
			set_text(row_objects[s][r].value, panel.value[s][r]);
			// The fitting depends on the length of the text, so it is repeated after each change.
			if (row_objects[s][r].value)
				fit_editor_text(row_objects[s][r].value);
		}
	}
	if (panel_object)
		set_ui_object_redraw(panel_object, 1);
}

// The format must hold exactly one conversion for a double. Whole numbers are converted on the way
// in, so 120 with "%0.2f m/s" shows "120.00 m/s".
void set_value(int section, int row, const char *format, double value)
{
	std::snprintf(panel.value[section][row], sizeof panel.value[section][row], format, value);
}

// Can only switch rows on. It relies on update_editor_entity_panel having cleared all the flags
// first.
void show_rows(int section, std::initializer_list<int> rows)
{
	panel.section_shown[section] = 1;
	for (int r : rows)
		panel.row_shown[section][r] = 1;
}

// Takes the whole number at the start of the text and ignores the rest: "120 m/s" gives 120 and
// "12.5" gives 12. The value is left untouched on failure.
int parse_number(const char *text, int *value)
{
	char *end;
	const long v = std::strtol(text, &end, 10);
	// No digits at all leaves end at the start of the text. A number too long for strtol comes
	// back as its largest or smallest value and fails the range test.
	if (end == text || v < -1000000 || v > 1000000)
		return 0;
	*value = (int)v;
	return 1;
}

// ---- opening and choosing ----

// The list font is current while items are made and measured: an item takes the height
// of the font current then.
struct list_font_scope
{
	// The initializer runs before the constructor's body, so the font is saved before it is
	// changed. The destructor puts it back on every way out, early returns included.
	int saved = get_ui_font();
	list_font_scope() { set_ui_font(LIST_FONT); }
	~list_font_scope() { set_ui_font(saved); }
};

// Sizes the list to its rows and places it near the mouse, inside the 640 by 480 screen. Nothing
// happens before the objects are made.
void open_drop_down(drop_down *d)
{
	if (!d->pane || !d->list)
		return;
	const list_font_scope font;
	// One line of the font is added below the last row, and a long list stops at the screen's
	// height. The measuring needs the list font set just above.
	const float height = std::min(get_ui_list_box_end_position(d->list) + get_ui_font_height(), (float)SCREEN_HEIGHT);
	// Centred on the mouse and then kept on screen: a list 230 wide with the mouse at 600 would
	// start at 485 and is moved to 410.
	const float x = std::clamp((float)get_mouse_x() - (float)d->width * 0.5f, 0.0f, (float)(SCREEN_WIDTH - d->width));
	// The list ends 20 above the mouse if there is room: with the mouse at 300 and a height of 100
	// it starts at 180. A list as tall as the screen starts at 0.
	const float y = std::clamp((float)get_mouse_y() - 20.0f - height, 0.0f, std::max(0.0f, (float)SCREEN_HEIGHT - height));
	set_ui_object_x(d->pane, x);
	set_ui_object_y(d->pane, y);
	set_ui_object_height(d->pane, height);
	set_ui_object_height(d->list, height);
	set_ui_object_drawable(d->pane, 1);
	set_ui_object_redraw(d->pane, 1);
}

void close_drop_down(drop_down *d)
{
	set_shown(d->pane, 0);
}

// The Mode and Type lists put the tool back when an item is chosen; the Sub Type list
// keeps it, or a placement type would place nothing once its sub type is chosen.
void before_main_drop_down(int clear_tool)
{
	if (clear_tool)
		editor.click_tool = nullptr;
	editor.display.hover_readout = 1;
	editor.display.focus_marker = 1;
}

// The new mode must be stored before the type is selected again. Opening the list dropped the
// click tool, so it is set anew at the end.
void mode_item_function(ui_object *item, int)
{
	close_drop_down(&drop_downs[DROP_DOWN_MODE]);
	editor.mode = get_ui_object_item_number(item);
	set_text(get_editor_mode_button(), get_ui_object_text(item));
	select_editor_type(editor.type);
	set_editor_click_tool();
}

// The heading is shown as "Unknown" before the new type is selected. The row number is the type,
// because the list was filled in type order.
void type_item_function(ui_object *item, int)
{
	close_drop_down(&drop_downs[DROP_DOWN_TYPE]);
	set_text(get_editor_type_button(), get_ui_object_text(item));
	std::snprintf(panel.title, sizeof panel.title, "Unknown");
	show_panel_state();
	select_editor_type(get_ui_object_item_number(item));
	set_editor_click_tool();
}

void sub_type_item_function(ui_object *item, int)
{
	close_drop_down(&drop_downs[DROP_DOWN_SUB_TYPE]);
	// The row number is an index into sub_type_items, not the sub type; the item holds the real
	// value. The range is checked before the table is read.
	const int k = get_ui_object_item_number(item);
	if (k >= 0 && k < sub_type_item_count)
		choose_editor_sub_type(&sub_type_items[k], sub_type_items[k].text);
}

void formation_item_function(ui_object *item, int)
{
	// The item carries no section of its own. It is read from the parent list box, which
	// make_drop_down marked with it.
	const int section = get_ui_object_user_flag1(get_ui_object_parent(item));
	close_drop_down(&drop_downs[DROP_DOWN_OBJECTIVE_FORMATION + section]);
	choose_editor_formation(section, get_ui_object_item_number(item));
}

void criteria_item_function(ui_object *item, int)
{
	const int section = get_ui_object_user_flag1(get_ui_object_parent(item));
	close_drop_down(&drop_downs[DROP_DOWN_OBJECTIVE_CRITERIA + section]);
	choose_editor_criteria(section, get_ui_object_item_number(item));
}

// The items are collected even when there is no list to draw them in. The old rows are then
// destroyed, so that row numbers and items match again.
void fill_sub_type_list(void)
{
	ui_object *list = drop_downs[DROP_DOWN_SUB_TYPE].list;
	sub_type_item_count = get_editor_sub_type_items(sub_type_items, (int)(sizeof sub_type_items / sizeof sub_type_items[0]));
	if (!list)
		return;
	const list_font_scope font;
	destroy_ui_object_children(list);
	for (int k = 0; k < sub_type_item_count; k++)
		add_ui_list_box_item(sub_type_items[k].text, list, k, LIST_FONT);
}

// ---- the panel's rows ----

void panel_row_function(ui_object *row, int)
{
	const int section = get_ui_object_user_flag1(row), r = get_ui_object_spare_value(row);
	panel_row_objects &o = row_objects[section][r];
	set_shown(o.value, 0);
	if (o.input)
	{
		set_ui_object_text(o.input, "");
		set_ui_object_drawable(o.input, 1);
		set_ui_object_state(o.input, 1);
	}
}

void panel_input_function(ui_object *input, int)
{
	const int section = get_ui_object_user_flag1(input), r = get_ui_object_spare_value(input);
	panel_row_objects &o = row_objects[section][r];
	set_shown(o.value, 1);
	const char *text = get_ui_object_text(input);
	// An empty input changes nothing, so the former value appears again. A refused value leaves
	// the stored text alone as well.
	if (text && text[0])
		set_editor_entity_panel_value(section, r, text);
	show_panel_state();
}

void close_panel_function(ui_object *, int)
{
	panel.shown = 0;
	show_panel_state();
}

void formation_button_function(ui_object *button, int)
{
	open_drop_down(&drop_downs[DROP_DOWN_OBJECTIVE_FORMATION + get_ui_object_user_flag1(button)]);
}

void criteria_button_function(ui_object *button, int)
{
	open_drop_down(&drop_downs[DROP_DOWN_OBJECTIVE_CRITERIA + get_ui_object_user_flag1(button)]);
}

// The position and the height of 70 are provisional, since open_drop_down sets both. The section
// matters for the formation and criteria lists; the three main lists pass 0 and do not read it.
drop_down make_drop_down(ui_object *screen, int width, ui_function choose, int section)
{
	drop_down d;
	d.width = width;
	d.pane = create_ui_object(UI_TYPE_AREA, UI_ATTR_PARENT, screen, UI_ATTR_POSITION, 0, 0, UI_ATTR_SIZE, width, 70, UI_ATTR_DRAWABLE, 0,
		UI_ATTR_CLEAR, 1, UI_ATTR_USER_FLAG1, section, UI_ATTR_END);
	d.list = create_ui_object(UI_TYPE_LIST_BOX, UI_ATTR_PARENT, d.pane, UI_ATTR_POSITION, 0, 0, UI_ATTR_SIZE, width, 70, UI_ATTR_FONT,
		LIST_FONT, UI_ATTR_HIGHLIGHTED_FONT, LIST_FONT, UI_ATTR_USER_FLAG1, section, UI_ATTR_FUNCTION, choose,
		UI_ATTR_END);
	return d;
}

ui_object *make_text(ui_object *parent, int x, int y, const char *text)
{
	return create_ui_object(UI_TYPE_TEXT, UI_ATTR_PARENT, parent, UI_ATTR_POSITION, x, y, UI_ATTR_TEXT, text, UI_ATTR_FONT, LIST_FONT,
		UI_ATTR_TEXT_JUSTIFY, UI_JUSTIFY_LEFT, UI_ATTR_STATE_TYPE, UI_STATE_TYPE_CANCEL, UI_ATTR_END);
}

// rows and row_y run in parallel and both need row_count entries. The two buttons stand at y 20
// and 50 with a height of 26, so the rows given start at 80.
void make_section(ui_object *parent, int section, int x, const char *caption, const int *rows, const int *row_y, int row_count)
{
	ui_object *area = create_ui_object(UI_TYPE_AREA, UI_ATTR_PARENT, parent, UI_ATTR_POSITION, x, 30, UI_ATTR_SIZE, 169, 168, UI_ATTR_CLEAR, 1,
		UI_ATTR_DRAWABLE, 0, UI_ATTR_END);
	section_objects[section] = area;
	fit_editor_text(make_text(area, 5, 2, caption), 169.0f - 7.0f);
	const char *const button_texts[2] = {"Formation", "Criteria"};
	const ui_function button_functions[2] = {formation_button_function, criteria_button_function};
	for (int b = 0; b < 2; b++)
		row_objects_buttons[section][b] = create_ui_object(UI_TYPE_BUTTON, UI_ATTR_PARENT, area, UI_ATTR_POSITION, 5, b ? 50 : 20, UI_ATTR_SIZE, 65,
			26, UI_ATTR_TEXT, button_texts[b], UI_ATTR_FONT, LIST_FONT, UI_ATTR_STATE_TYPE, UI_STATE_TYPE_RELEASE, UI_ATTR_USER_FLAG1, section,
			UI_ATTR_FUNCTION, button_functions[b], UI_ATTR_END);
	for (ui_object *button : row_objects_buttons[section])
		fit_editor_text(button, 63.0f);
	for (int k = 0; k < row_count; k++)
	{
		const int r = rows[k];
		// A reference into the global table, so that the objects made here are the ones
		// show_panel_state and the row functions find later.
		panel_row_objects &o = row_objects[section][r];
		o.area = create_ui_object(UI_TYPE_BUTTON, UI_ATTR_PARENT, area, UI_ATTR_POSITION, 5, row_y[k], UI_ATTR_SIZE, ROW_WIDTH, 20, UI_ATTR_STATE_TYPE, UI_STATE_TYPE_RELEASE, UI_ATTR_USER_FLAG1, section, UI_ATTR_SPARE_VALUE, r,
			UI_ATTR_FUNCTION, panel_row_function, UI_ATTR_DRAWABLE, 0, UI_ATTR_END);
		ui_object *caption = make_text(o.area, 5, 3, aitool_panel_row_names[r]);
		fit_editor_text(caption, 73.0f);
		// The value starts after the fitted caption, but no further right than 100, which leaves
		// at least 57 of the row's 159 for the value and the input.
		const int x = std::min(get_editor_value_x(caption, 80), 100);
		o.value = make_text(o.area, x, 3, panel.value[section][r]);
		set_editor_text_room(o.value, (float)(ROW_WIDTH - 2 - x));
		o.input = create_ui_object(UI_TYPE_TEXT_INPUT, UI_ATTR_PARENT, o.area, UI_ATTR_POSITION, x, 3, UI_ATTR_SIZE, ROW_WIDTH - 2 - x, 16, UI_ATTR_FONT,
			LIST_FONT, UI_ATTR_USER_FLAG1, section, UI_ATTR_SPARE_VALUE, r, UI_ATTR_FUNCTION, panel_input_function, UI_ATTR_END);
	}
}

const char *landing_name(int type)
{
	// A type outside the table gives an empty text instead of a read past its end.
	return type >= 0 && type < NUM_ENTITY_SUB_TYPE_LANDINGS ? entity_sub_type_landing_names[type] : "";
}

}  // namespace

// ---- the sub-type list ----

int get_editor_sub_type_items(aitool_list_item *items, int size)
{
	int n = 0;
	// Drops whatever no longer fits, so the count returned is never above size and the caller's
	// array is not overrun.
	const auto add = [&](const char *text, int value, entity *keysite) {
		if (n < size)
			items[n++] = {text, value, keysite};
	};
	switch (editor.type)
	{
		case AITOOL_TYPE_SET_SIDE:
			for (int s = 0; s < 3; s++)
				add(side_items[s], s, nullptr);
			break;
		case AITOOL_TYPE_BRIDGE:
			for (int b = 0; b < NUM_ENTITY_SUB_TYPE_BRIDGES; b++)
				add(entity_sub_type_bridge_names[b], b, nullptr);
			break;
		case AITOOL_TYPE_OBJECT_3D:
		case AITOOL_TYPE_MOBILE:
		case AITOOL_TYPE_TERRAIN_OBJECT:
			for (const object_item &o : ship_objects)
				add(o.text, o.object, nullptr);
			break;
		// Inserting and destroying offer the kinds of keysite. Editing offers the keysites already
		// placed, with the row number as value and the entity attached. Other modes get an empty
		// list.
		case AITOOL_TYPE_KEYSITE:
			if (editor.mode == AITOOL_MODE_INSERT || editor.mode == AITOOL_MODE_DESTROY)
				for (int k = 0; k < NUM_ENTITY_SUB_TYPE_KEYSITES; k++)
					add(without_prefix(entity_sub_type_keysite_names[k], "KEYSITE_"), k, nullptr);
			else if (editor.mode == AITOOL_MODE_EDIT)
				for (entity *en = get_local_entity_list(); en; en = get_local_entity_succ(en))
					if (get_local_entity_type(en) == ENTITY_TYPE_KEYSITE)
						add(get_local_entity_string(en, STRING_TYPE_KEYSITE_NAME), n, en);
			break;
		// Landings belong to a keysite, so the list is empty until one is current. Waypoints
		// depend on a current task in the same way.
		case AITOOL_TYPE_TRAFFIC_ROUTE:
			if (editor.current_keysite)
				for (int l = 0; l < NUM_ENTITY_SUB_TYPE_LANDINGS; l++)
					add(landing_items[l], l, nullptr);
			break;
		case AITOOL_TYPE_WAYPOINT:
			if (editor.current_task)
				for (int w : waypoint_items)
					add(without_prefix(entity_sub_type_waypoint_names[w], "WAYPOINT_"), w, nullptr);
			break;
		default:
			break;
	}
	return n;
}

void choose_editor_sub_type(const aitool_list_item *item, const char *text)
{
	editor.sub_type = item->value;
	// Rows for kinds of keysite carry a null pointer and must not replace the current keysite;
	// only rows for placed ones do.
	if (editor.mode == AITOOL_MODE_EDIT && editor.type == AITOOL_TYPE_KEYSITE && item->keysite)
		editor.current_keysite = item->keysite;
	set_text(get_editor_sub_type_button(), text);
	std::snprintf(panel.sub_type, sizeof panel.sub_type, "Unknown");
	// The remaining types need nothing beyond the stored sub type. Sides and landings have a
	// current choice of their own to bring up to date.
	if (editor.type == AITOOL_TYPE_SET_SIDE)
		editor.current_side = item->value;
	else if (editor.type == AITOOL_TYPE_TRAFFIC_ROUTE)
		choose_editor_landing(item->value);
	show_panel_state();
}

// ---- the entity panel ----

void show_editor_entity_panel(void)
{
	// Set before the update, which takes it back when the type being edited has no panel.
	panel.shown = 1;
	update_editor_entity_panel();
}

int get_editor_entity_panel_shown(void)
{
	return panel.shown;
}

int get_editor_entity_panel_section_shown(int section)
{
	return section >= 0 && section < NUM_AITOOL_PANEL_SECTIONS ? panel.section_shown[section] : 0;
}

int get_editor_entity_panel_row_shown(int section, int row)
{
	if (section < 0 || section >= NUM_AITOOL_PANEL_SECTIONS || row < 0 || row >= NUM_AITOOL_PANEL_ROWS)
		return 0;
	return panel.row_shown[section][row];
}

const char *get_editor_entity_panel_heading(void)
{
	return panel.title;
}

const char *get_editor_entity_panel_sub_type(void)
{
	return panel.sub_type;
}

const char *get_editor_entity_panel_value(int section, int row)
{
	if (section < 0 || section >= NUM_AITOOL_PANEL_SECTIONS || row < 0 || row >= NUM_AITOOL_PANEL_ROWS)
		return "";
	return panel.value[section][row];
}

// Rebuilds the flags, the titles and the values that can be read from the selection. It does not
// open the panel; it only closes it for a type without one.
void update_editor_entity_panel(void)
{
	for (int s = 0; s < NUM_AITOOL_PANEL_SECTIONS; s++)
	{
		panel.section_shown[s] = 0;
		for (int r = 0; r < NUM_AITOOL_PANEL_ROWS; r++)
			panel.row_shown[s][r] = 0;
	}
	panel.title[0] = panel.sub_type[0] = 0;
	entity *selected = get_editor_selected_entity();
	// Writes nothing without a selection or for a number outside the table, which leaves the sub
	// type empty as cleared above.
	const auto sub_type_of = [&](const char *const *names, int count, int value) {
		if (selected && value >= 0 && value < count)
			std::snprintf(panel.sub_type, sizeof panel.sub_type, "%s", names[value]);
	};
	int has_panel = 1;
	switch (editor.type)
	{
		case AITOOL_TYPE_PYLON:
			std::snprintf(panel.title, sizeof panel.title, "Pylon");
			show_rows(AITOOL_PANEL_OBJECTIVE, {AITOOL_PANEL_HEADING});
			break;
		case AITOOL_TYPE_OBJECT_3D:
		case AITOOL_TYPE_TERRAIN_OBJECT:
		{
			std::snprintf(panel.title, sizeof panel.title, "Object");
			if (selected)
			{
				const int object = get_local_entity_int_value(selected, INT_TYPE_OBJECT_3D_SHAPE);
				if (object >= 0 && object < OBJECT_3D_LAST && object_3d_name_table[object].name)
					std::snprintf(panel.sub_type, sizeof panel.sub_type, "%s", object_3d_name_table[object].name);
			}
			show_rows(AITOOL_PANEL_OBJECTIVE, {AITOOL_PANEL_ALTITUDE, AITOOL_PANEL_HEADING});
			break;
		}
		case AITOOL_TYPE_KEYSITE:
			std::snprintf(panel.title, sizeof panel.title, "Keysite");
			// The selection can hold another kind of entity than the type being edited, so its
			// type is checked before keysite values are read from it.
			if (selected && get_local_entity_type(selected) == ENTITY_TYPE_KEYSITE)
			{
				sub_type_of(entity_sub_type_keysite_names, NUM_ENTITY_SUB_TYPE_KEYSITES, get_local_entity_int_value(selected, INT_TYPE_ENTITY_SUB_TYPE));
				const char *name = get_local_entity_string(selected, STRING_TYPE_KEYSITE_NAME);
				std::snprintf(panel.value[AITOOL_PANEL_OBJECTIVE][AITOOL_PANEL_NAME], sizeof panel.value[0][0], "%s", name && name[0] ? name : "Unknown");
			}
			show_rows(AITOOL_PANEL_OBJECTIVE, {AITOOL_PANEL_ALTITUDE, AITOOL_PANEL_HEADING, AITOOL_PANEL_NAME});
			break;
		case AITOOL_TYPE_TRAFFIC_ROUTE:
			std::snprintf(panel.title, sizeof panel.title, "Traffic Route");
			// The sub type shown here comes from the current landing and not from the selection.
			if (editor.current_landing)
				std::snprintf(panel.sub_type, sizeof panel.sub_type, "%s",
					landing_name(get_local_entity_int_value(editor.current_landing, INT_TYPE_ENTITY_SUB_TYPE)));
			show_rows(AITOOL_PANEL_OBJECTIVE,
				{AITOOL_PANEL_FORMATION, AITOOL_PANEL_CRITERIA, AITOOL_PANEL_VELOCITY, AITOOL_PANEL_ALTITUDE, AITOOL_PANEL_HEADING});
			show_rows(AITOOL_PANEL_NAVIGATION,
				{AITOOL_PANEL_FORMATION, AITOOL_PANEL_CRITERIA, AITOOL_PANEL_VELOCITY, AITOOL_PANEL_ALTITUDE, AITOOL_PANEL_COUNT});
			break;
		case AITOOL_TYPE_WAYPOINT:
			std::snprintf(panel.title, sizeof panel.title, "Waypoint");
			if (selected && get_local_entity_type(selected) == ENTITY_TYPE_WAYPOINT)
			{
				sub_type_of(entity_sub_type_waypoint_names, NUM_ENTITY_SUB_TYPE_WAYPOINTS, get_local_entity_int_value(selected, INT_TYPE_ENTITY_SUB_TYPE));
				set_value(AITOOL_PANEL_OBJECTIVE, AITOOL_PANEL_VELOCITY, "%0.2f m/s", get_local_entity_float_value(selected, FLOAT_TYPE_VELOCITY));
				// The altitude shown is relative to the task: a waypoint at 150 under a task at
				// 100 shows "50.00 m". Without a parent task base stays zero and the height is
				// shown as it is.
				vec3d p, base{};
				get_local_entity_vec3d(selected, VEC3D_TYPE_POSITION, &p);
				if (entity *task = get_local_entity_parent(selected, LIST_TYPE_WAYPOINT))
					get_local_entity_vec3d(task, VEC3D_TYPE_POSITION, &base);
				set_value(AITOOL_PANEL_OBJECTIVE, AITOOL_PANEL_ALTITUDE, "%0.2f m", p.y - base.y);
			}
			show_rows(AITOOL_PANEL_OBJECTIVE,
				{AITOOL_PANEL_FORMATION, AITOOL_PANEL_CRITERIA, AITOOL_PANEL_VELOCITY, AITOOL_PANEL_ALTITUDE, AITOOL_PANEL_HEADING});
			break;
		default:
			has_panel = 0;
			break;
	}
	if (!has_panel)
		panel.shown = 0;
	// Comes after the switch because it depends on the row flags set there. Headings are held in
	// radians and shown in degrees, so 1.5708 appears as "90.00 deg".
	if (selected && panel.row_shown[AITOOL_PANEL_OBJECTIVE][AITOOL_PANEL_HEADING])
		set_value(AITOOL_PANEL_OBJECTIVE, AITOOL_PANEL_HEADING, "%0.2f deg",
			get_local_entity_float_value(selected, FLOAT_TYPE_HEADING) / DEGREES_TO_RADIANS);
	show_panel_state();
}

// Returns 1 when the value was taken and 0 when it was refused, in which case the settings, the
// entities and the panel stay as they were.
int set_editor_entity_panel_value(int section, int row, const char *text)
{
	if (!text || !text[0] || section < 0 || section >= NUM_AITOOL_PANEL_SECTIONS || row < 0 || row >= NUM_AITOOL_PANEL_ROWS)
		return 0;
	entity *selected = get_editor_selected_entity();
	// Names are dealt with before the number is parsed, as a name need not hold one.
	if (section == AITOOL_PANEL_OBJECTIVE && row == AITOOL_PANEL_NAME)
	{
		// only a keysite has a name to set
		if (!selected || get_local_entity_type(selected) != ENTITY_TYPE_KEYSITE)
			return 0;
		set_local_entity_string(selected, STRING_TYPE_KEYSITE_NAME, text);
		std::snprintf(panel.value[section][row], sizeof panel.value[section][row], "%s", text);
		// Marks the keysite data as changed.
		editor.changed.population = 1;
		show_panel_state();
		return 1;
	}
	int value;
	if (!parse_number(text, &value))
		return 0;
	entity *waypoint = editor.current_waypoint;
	switch (row)
	{
		case AITOOL_PANEL_VELOCITY:
			if (value <= 0)
			{
				show_editor_message("A velocity must be above 0");
				return 0;
			}
			// The objective value is kept for new waypoints and also put on the current one. The
			// navigation value is only kept.
			if (section == AITOOL_PANEL_OBJECTIVE)
			{
				editor.objective_velocity = (float)value;
				if (waypoint)
					set_local_entity_float_value(waypoint, FLOAT_TYPE_VELOCITY, (float)value);
				set_value(section, row, "%0.2f m/s", value);
			}
			else
			{
				editor.navigation_velocity = (float)value;
				set_value(section, row, "%0.2f", value);
			}
			break;
		case AITOOL_PANEL_ALTITUDE:
			if (section == AITOOL_PANEL_OBJECTIVE)
			{
				editor.objective_altitude = (float)value;
				if (waypoint)
				{
					vec3d p;
					get_local_entity_vec3d(waypoint, VEC3D_TYPE_POSITION, &p);
					p.y = (float)value;
					set_local_entity_vec3d(waypoint, VEC3D_TYPE_POSITION, &p);
				}
			}
			else
				editor.navigation_altitude = (float)value;
			set_value(section, row, "%0.2f m", value);
			break;
		case AITOOL_PANEL_HEADING:
			// The setting stays in degrees while the entities take radians, so typing 90 stores 90
			// here and 1.5708 in each of them.
			editor.heading = (float)value;
			// selection_last is the index of the last slot in use, not a count, hence the <=.
			// Empty slots in between are skipped.
			for (int i = 0; i <= editor.selection_last; i++)
				if (entity *en = editor.selection[i])
					set_local_entity_float_value(en, FLOAT_TYPE_HEADING, (float)(value * DEGREES_TO_RADIANS));
			set_value(section, row, "%0.2f deg", value);
			break;
		case AITOOL_PANEL_COUNT:
			editor.navigation_count = (float)value;
			set_value(section, row, "%0.0f", value);
			break;
		// Formation and Criteria are set through their lists, and a name exists in the objective
		// section alone, so none of them is taken here.
		default:
			return 0;
	}
	show_panel_state();
	return 1;
}

// Ignores a value outside the formation names. A valid one closes the panel, is kept for its
// section and, for the objective section, is also set on the current waypoint.
void choose_editor_formation(int section, int value)
{
	if (value < 0 || value >= FORMATION_INVALID)
		return;
	panel.shown = 0;
	if (section == AITOOL_PANEL_OBJECTIVE)
	{
		editor.objective_formation = (float)value;
		if (editor.current_waypoint)
			set_local_entity_int_value(editor.current_waypoint, INT_TYPE_WAYPOINT_FORMATION, value);
	}
	else
		editor.navigation_formation = (float)value;
	show_panel_state();
}

void choose_editor_criteria(int section, int value)
{
	// With the value held to 0 to 9 the shift stays within bit 8: item 1 gives 1, item 3 gives 4
	// and item 9 gives 256, while 0 gives CRITERIA_NONE.
	if (value < 0 || value >= NUM_CRITERIA_ITEMS)
		return;
	// the list's item n names the criterion of bit n - 1, as in the route files
	const int criteria = value ? 1 << (value - 1) : CRITERIA_NONE;
	panel.shown = 0;
	if (section == AITOOL_PANEL_OBJECTIVE)
	{
		editor.objective_criteria = criteria;
		if (editor.current_waypoint)
			set_local_entity_int_value(editor.current_waypoint, INT_TYPE_WAYPOINT_CRITERIA, criteria);
	}
	else
		editor.navigation_criteria = criteria;
	show_panel_state();
}

// ---- the buttons and the objects ----

void editor_mode_button_function(ui_object *, int)
{
	before_main_drop_down(1);
	open_drop_down(&drop_downs[DROP_DOWN_MODE]);
}

void editor_type_button_function(ui_object *, int)
{
	before_main_drop_down(1);
	open_drop_down(&drop_downs[DROP_DOWN_TYPE]);
}

void editor_sub_type_button_function(ui_object *, int)
{
	// The 0 keeps the click tool, unlike the two buttons above.
	before_main_drop_down(0);
	// The rows depend on the mode, the type and the current keysite or task, so they are made anew
	// at each opening. With no rows the list is not opened.
	fill_sub_type_list();
	if (sub_type_item_count > 0)
		open_drop_down(&drop_downs[DROP_DOWN_SUB_TYPE]);
}

// Clears the pointers and destroys nothing. The panel's state is kept, so it can still be read and
// changed, and the drawing functions do nothing until the objects are made again.
void forget_editor_drop_downs(void)
{
	for (drop_down &d : drop_downs)
		d = {};
	panel_object = panel_title = panel_sub_type = nullptr;
	for (int s = 0; s < NUM_AITOOL_PANEL_SECTIONS; s++)
	{
		section_objects[s] = nullptr;
		row_objects_buttons[s][0] = row_objects_buttons[s][1] = nullptr;
		for (panel_row_objects &o : row_objects[s])
			o = {};
	}
}

void create_editor_drop_downs(ui_object *screen)
{
	// The state is reset before any object is made, because the texts below take their first
	// contents from it.
	panel = panel_state{};
	std::snprintf(panel.title, sizeof panel.title, "None");
	std::snprintf(panel.sub_type, sizeof panel.sub_type, "None");
	for (int s = 0; s < NUM_AITOOL_PANEL_SECTIONS; s++)
		for (int r = 0; r < NUM_AITOOL_PANEL_ROWS; r++)
			std::snprintf(panel.value[s][r], sizeof panel.value[s][r], "%s", r == AITOOL_PANEL_NAME ? "Unknown" : "0.0");

	// Held to the end of the function, since the rows added below take their height from the font
	// that is current.
	const list_font_scope font;
	drop_downs[DROP_DOWN_MODE] = make_drop_down(screen, 70, mode_item_function, 0);
	// Rows are numbered by mode, so that the row number can be stored as the mode directly. The
	// type, formation and criteria lists follow the same rule.
	for (int m = 0; m < NUM_AITOOL_MODE_TYPES; m++)
		add_ui_list_box_item(aitool_mode_type_names[m], drop_downs[DROP_DOWN_MODE].list, m, LIST_FONT);
	drop_downs[DROP_DOWN_TYPE] = make_drop_down(screen, 140, type_item_function, 0);
	for (int t = 0; t < NUM_AITOOL_TYPE_TYPES; t++)
		add_ui_list_box_item(aitool_type_type_names[t], drop_downs[DROP_DOWN_TYPE].list, t, LIST_FONT);
	drop_downs[DROP_DOWN_SUB_TYPE] = make_drop_down(screen, 230, sub_type_item_function, 0);
	for (int s = 0; s < NUM_AITOOL_PANEL_SECTIONS; s++)
	{
		drop_down &f = drop_downs[DROP_DOWN_OBJECTIVE_FORMATION + s];
		f = make_drop_down(screen, 230, formation_item_function, s);
		for (int k = 0; k < FORMATION_INVALID; k++)
			add_ui_list_box_item(formation_names[k], f.list, k, LIST_FONT);
		drop_down &c = drop_downs[DROP_DOWN_OBJECTIVE_CRITERIA + s];
		c = make_drop_down(screen, 230, criteria_item_function, s);
		for (int k = 0; k < NUM_CRITERIA_ITEMS; k++)
			add_ui_list_box_item(waypoint_criteria_names[k], c.list, k, LIST_FONT);
	}

	panel_object = create_ui_object(UI_TYPE_AREA, UI_ATTR_PARENT, screen, UI_ATTR_POSITION, 150, 150, UI_ATTR_SIZE, 340, 200, UI_ATTR_CLEAR, 1,
		UI_ATTR_DRAWABLE, 0, UI_ATTR_END);
	panel_title = make_text(panel_object, 2, 2, panel.title);
	ui_object *box = create_ui_object(UI_TYPE_AREA, UI_ATTR_PARENT, panel_object, UI_ATTR_POSITION, 110, 2, UI_ATTR_SIZE, 210, 20, UI_ATTR_END);
	panel_sub_type = make_text(box, 2, 2, panel.sub_type);
	create_ui_object(UI_TYPE_BUTTON, UI_ATTR_PARENT, panel_object, UI_ATTR_POSITION, 320, 2, UI_ATTR_SIZE, 18, 18, UI_ATTR_TEXT, "X",
		UI_ATTR_FONT, LIST_FONT, UI_ATTR_STATE_TYPE, UI_STATE_TYPE_RELEASE, UI_ATTR_FUNCTION, close_panel_function, UI_ATTR_END);
	const int objective_rows[] = {AITOOL_PANEL_NAME, AITOOL_PANEL_VELOCITY, AITOOL_PANEL_ALTITUDE, AITOOL_PANEL_HEADING};
	// Name and Velocity share y 80. That works because no type shows both: keysites show the name,
	// traffic routes and waypoints the velocity.
	const int objective_y[] = {80, 80, 110, 140};
	make_section(panel_object, AITOOL_PANEL_OBJECTIVE, 1, "Objective", objective_rows, objective_y, 4);
	const int navigation_rows[] = {AITOOL_PANEL_VELOCITY, AITOOL_PANEL_ALTITUDE, AITOOL_PANEL_COUNT};
	const int navigation_y[] = {80, 110, 140};
	make_section(panel_object, AITOOL_PANEL_NAVIGATION, 171, "Navigation Waypoint", navigation_rows, navigation_y, 3);
	// Brings the new objects in line with the state just reset, in which the panel, its sections
	// and its rows are all hidden.
	show_panel_state();
}
