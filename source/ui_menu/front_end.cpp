// What every front-end screen shares: its picture, its creation and the arrow buttons.

#include "source/ui_menu/front_end.h"

#include "engine/system/fatal.h"
#include "engine/ui/ui_font.h"
#include "engine/ui/ui_object.h"
#include "engine/ui/ui_types.h"
#include "source/misc/graphics_files.h"

// Supplies the parts the front-end screens share: full-size screens, arrow buttons and wrapped
// text. An arrow button keeps no pressed flag; its picture follows from the latest event alone.
// Long messages pass through two steps: break_text_into_lines measures and splits them, then
// show_ui_area_lines turns each line into a text object.
const char *front_end_button_type_names[NUM_FRONT_END_BUTTON_TYPES + 1] =
{
	"FRONT_END_BACK_BUTTON",
	"FRONT_END_FORWARD_BUTTON",
	"NUM_FRONT_END_BUTTON_TYPES",
};

ui_object *create_front_end_screen(void *picture, void (*screen_function)(ui_object *, int *))
{
	ui_screen_function function = screen_function;
	return create_ui_object(UI_TYPE_SCREEN,
		UI_ATTR_POSITION, 0, 0,
		UI_ATTR_SIZE, FRONT_END_SCREEN_WIDTH, FRONT_END_SCREEN_HEIGHT,
		UI_ATTR_GRAPHIC, picture,
		UI_ATTR_FUNCTION, function,
		UI_ATTR_END);
}

// Rows follow front_end_button_types, and the second index is the pressed flag: 0 plain, 1
// pressed. A new button type needs a row here and a name in the list above.
static const char *const front_end_button_pictures[NUM_FRONT_END_BUTTON_TYPES][2] =
{
	{"PLAN_BU", "PLAN_BS"},
	{"PLAN_FU", "PLAN_FS"},
};

static void set_front_end_button_picture(ui_object *button, int button_type, int pressed)
{
	if (button_type < 0 || button_type >= NUM_FRONT_END_BUTTON_TYPES)
		report_fatal_error("Invalid front end button type = %d", button_type);
	set_ui_object_graphic(button, get_front_end_graphic(GRAPHICS_FOLDER_UI_FALXON, front_end_button_pictures[button_type][pressed]));
}

void notify_front_end_button(ui_object *button, int event, int button_type, front_end_button_action action)
{
	ui_object *owner = get_ui_object_parent(button);
	if (event == UI_NOTIFY_PRESS)
	{
		set_front_end_button_picture(button, button_type, 1);
		if (owner)
			set_ui_object_redraw(owner, 1);
	}
	else if (event == UI_NOTIFY_RELEASE)
	{
		// The plain picture is back before the action runs, so the button is already up if the
		// action changes screens.
		set_front_end_button_picture(button, button_type, 0);
		if (action)
			action(button);
	}
	else
	{
		set_front_end_button_picture(button, button_type, 0);
		if (owner)
			set_ui_object_redraw(owner, 1);
	}
	// This also runs after the action, so an action must not destroy its own button.
	set_ui_object_graphic_type(button, UI_GRAPHIC_RGB_ALPHA);
}

ui_object *create_front_end_button(ui_object *parent, int button_type, int x, int y, int width, int height, void (*function)(ui_object *, int))
{
	ui_function notify = function;
	ui_object *button = create_ui_object(UI_TYPE_BUTTON,
		UI_ATTR_PARENT, parent,
		UI_ATTR_POSITION, x, y,
		UI_ATTR_SIZE, width, height,
		UI_ATTR_STATE_TYPE, UI_STATE_TYPE_PRESS_OR_RELEASE,
		UI_ATTR_FUNCTION, notify,
		UI_ATTR_END);
	set_front_end_button_picture(button, button_type, 0);
	set_ui_object_graphic_type(button, UI_GRAPHIC_RGB_ALPHA);
	return button;
}

std::vector<std::string> break_text_into_lines(const std::string &text, int font, float width)
{
	const int kept_font = get_ui_font();
	set_ui_font(font);
	std::vector<std::string> lines;
	std::string line;
	std::size_t start = 0;
	while (start < text.size())
	{
		// Each piece keeps its separator at the end: "a b" gives "a " and then "b". Joining the
		// returned lines therefore gives the original text back.
		std::size_t end = text.find_first_of(" \\", start);
		end = end == std::string::npos ? text.size() : end + 1;
		const std::string word = text.substr(start, end - start);
		// A trailing blank counts towards the width. The test needs a line already begun, so a
		// single word wider than the width gets a line to itself, uncut, and no empty line is
		// made.
		if (!line.empty() && get_ui_font_string_width((line + word).c_str()) > width)
		{
			lines.push_back(line);
			line.clear();
		}
		line += word;
		start = end;
	}
	if (!line.empty())
		lines.push_back(line);
	// The current font is shared state that measuring had to change, so the caller's font is put
	// back.
	set_ui_font(kept_font);
	return lines;
}

void show_ui_area_lines(ui_object *area, const std::vector<std::string> &lines, int font, int line_height)
{
	// Old lines go first, so repeated calls do not pile up text; an empty list just empties the
	// area. With a line height of 12 the third line lies at y 24.
	destroy_ui_object_children(area);
	for (std::size_t i = 0; i < lines.size(); i++)
		create_ui_object(UI_TYPE_TEXT,
			UI_ATTR_PARENT, area,
			UI_ATTR_POSITION, 0, (int)i * line_height,
			UI_ATTR_TEXT, lines[i].c_str(),
			UI_ATTR_FONT, font,
			UI_ATTR_TEXT_JUSTIFY, UI_JUSTIFY_LEFT,
			UI_ATTR_END);
	set_ui_object_redraw(area, 1);
}

void show_front_end_choice(ui_object *object, int selected)
{
	if (selected)
		select_ui_object(object);
	else
		unselect_ui_object(object);
}
