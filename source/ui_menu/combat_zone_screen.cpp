// The combat zone screen: the long description of the current session's campaign over
// a picture of the war zone; and the session's terrain.

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/system/fatal.h"
#include "engine/system/files.h"
#include "engine/ui/ui_manager.h"
#include "engine/ui/ui_object.h"
#include "engine/ui/ui_types.h"
#include "source/ui_menu/session_list.h"
#include "source/ui_menu/session_screen.h"
#include "source/misc/file_tag.h"
#include "source/misc/graphics_files.h"
#include "source/ui_menu/front_end.h"
#include "source/view3d/view3d_system.h"

// Shows a campaign's long description as rows of text over a picture chosen by side, and loads the
// session's terrain. create_combat_zone_screen has to run first, because the fill functions hang
// their text lines on the area it makes. show_combat_zone_screen stores the picture choice and
// pushes the screen; the screen function fills the text again from the session's campaign file and
// sets the matching graphic. Each fill destroys the old lines before it reads, so descriptions
// don't pile up.
ui_object *combat_zone_screen;

namespace
{
constexpr int DESCRIPTION_FONT = 15, LINE_HEIGHT = 12, MAX_LINE_BYTES = 1024;

ui_object *text_area;
int drask_picture = 1;




void add_description_line(const char *text, int k)
{
	create_ui_object(UI_TYPE_TEXT,
		UI_ATTR_PARENT, text_area,
		UI_ATTR_POSITION, 10, LINE_HEIGHT * k,
		UI_ATTR_TEXT, text,
		UI_ATTR_FONT, DESCRIPTION_FONT,
		UI_ATTR_TEXT_JUSTIFY, UI_JUSTIFY_LEFT,
		UI_ATTR_STATE_TYPE, UI_STATE_TYPE_CANCEL,
		UI_ATTR_END);
}

// A line without its line end; 0 at the end of the file. A longer line comes in pieces.
int read_line(FILE *file, char *line)
{
	// fgets counts the terminator in its limit, so at most 1024 bytes land in the caller's buffer
	// of 1025.
	if (!std::fgets(line, MAX_LINE_BYTES + 1, file))
		return 0;
	std::size_t length = std::strlen(line);
	while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r'))
		line[--length] = '\0';
	return 1;
}

int read_long_text(FILE *file)
{
	char line[MAX_LINE_BYTES + 1];
	// the rest of the tag's own line, when there is nothing on it, is no line of the text
	long start = std::ftell(file);
	if (read_line(file, line))
	{
		bool blank = true;
		for (const char *c = line; *c; c++)
			blank = blank && (*c == ' ' || *c == '\t');
		// When ftell failed, start is -1 and there is no position to go back to, so the line just
		// read stays consumed.
		if (!blank && start >= 0)
			std::fseek(file, start, SEEK_SET);
	}
	int k = 0;
	while (read_line(file, line))
	{
		// The comparison skips the first character, so the tag's lead character is not checked; an
		// empty line is kept out because line + 1 would lie past its terminator.
		if (line[0] && std::strcmp(line + 1, "TEXT_END") == 0)
			break;
		// k is raised before use, so the first line sits at y = 12 and the third at y = 36.
		add_description_line(line, ++k);
	}
	return 1;
}

void leave_combat_zone_screen(ui_object *)
{
	pop_ui_screen();
}

void back_function(ui_object *button, int event)
{
	notify_front_end_button(button, event, FRONT_END_BACK_BUTTON, leave_combat_zone_screen);
}

void combat_zone_screen_function(ui_object *screen_object, int *)
{
	fill_war_zone_description();
	const int folder = drask_picture ? GRAPHICS_FOLDER_UI_DRASK : GRAPHICS_FOLDER_UI_FALXON;
	set_ui_object_graphic(screen_object, get_front_end_graphic(folder, "CZONE"));
	set_ui_object_redraw(screen_object, 1);
}
}

int fill_war_zone_description_from_file(const char *campaign_file)
{
	destroy_ui_object_children(text_area);
	FILE *file = safe_fopen(campaign_file, "r");
	// a fatal error that returns (tests) leaves no file open
	struct file_closer
	{
		FILE *&file;
		~file_closer()
		{
			if (file)
				safe_fclose(file);
		}
	} closer{file};
	// Declared after the closer, so it is destroyed before the file is closed.
	const file_tag_file_name naming(file, campaign_file);
	int result = 0;
	for (;;)
	{
		const int tag = get_next_file_tag(file);
		if (tag == FILE_TAG_END || file_tag_at_end(file, tag))
			break;
		// Tags this call handles itself must not reach the switch below.
		if (read_conditional_and_language_file_tag(file, tag))
			continue;
		switch (tag)
		{
			case FILE_TAG_LONG_TEXT_START:
				result = read_long_text(file);
				break;
			default:
				break;
		}
	}
	set_ui_object_redraw(text_area, 1);
	return result;
}

// Without a session directory or campaign name the area is emptied, so no earlier session's text
// stays, and 0 is returned.
int fill_war_zone_description(void)
{
	const char *path = get_session_map_directory();
	const char *file_name = get_session_campaign_file_name();
	if (!path || !file_name)
	{
		destroy_ui_object_children(text_area);
		return 0;
	}
	const std::string campaign_file = std::string(path) + "\\" + file_name;
	return fill_war_zone_description_from_file(campaign_file.c_str());
}

void show_combat_zone_screen(int drask)
{
	// Stored before the push, because the screen function reads it to choose the graphic folder.
	drask_picture = drask;
	push_ui_screen(combat_zone_screen);
}

void load_warzone_terrain(void)
{
	const char *path = get_session_map_directory();
	if (!path)
		report_fatal_error("ZONE_FN: unable to load terrain");
	load_warzone_terrain(path);
}

ui_object *get_combat_zone_text_area(void)
{
	return text_area;
}

void create_combat_zone_screen(void)
{
	drask_picture = 1;
	combat_zone_screen = create_front_end_screen(get_front_end_graphic(GRAPHICS_FOLDER_UI_DRASK, "CZONE"), combat_zone_screen_function);
	// The area ends at y = 440, just above the back button at 442.
	text_area = create_ui_object(UI_TYPE_AREA,
		UI_ATTR_PARENT, combat_zone_screen,
		UI_ATTR_POSITION, 10, 20,
		UI_ATTR_SIZE, 620, 420,
		UI_ATTR_CLEAR, 1,
		UI_ATTR_END);
	create_front_end_button(combat_zone_screen, FRONT_END_BACK_BUTTON, 10, 442, 120, 28, back_function);
}
