// The campaign editor's first screen: the campaign files under the map folders, the
// combat zones (folders with a terrain file), a new campaign's name, and the way into
// the editor screen.

#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <string>
#include <vector>

#include "engine/input/events.h"
#include "engine/platform/platform.h"
#include "engine/system/fatal.h"
#include "engine/system/files.h"
#include "engine/system/timing.h"
#include "engine/ui/ui_manager.h"
#include "engine/ui/ui_object.h"
#include "engine/ui/ui_types.h"
#include "source/ai/sector_side_map.h"
#include "source/entity/system/en_world.h"
#include "source/misc/graphics_files.h"
#include "source/aitool/aitool.h"
#include "source/ui_menu/front_end.h"
#include "source/ui_menu/session_list.h"

// Scans the map folders for terrain files and campaign files, lists both, and hands the chosen
// campaign to the editor screen as the current session. The screen's function runs the two scans;
// the campaign scan rebuilds editor_sessions, and each list row is tied to its entry by a position
// number. A new campaign goes from the zone row through the name input to create_editor_campaign,
// which writes its files and adds an entry that still needs a list refill to get a row. Whoever
// frees the entries must first drop a current session that points into them. Messages block the
// caller in an event loop of their own.
ui_object *campaign_file_screen;

namespace
{
enum
{
	TEXT_FONT = 15,
	MESSAGE_FONT = 0,
	MESSAGE_MILLISECONDS = 3000,
};

ui_object *campaign_panel, *campaign_list, *zone_panel, *zone_list, *name_box, *name_input, *file_message_area;
// Head of the list owned here. It is freed on every rescan and when the screen is destroyed, so a
// pointer to an entry must not be kept across either.
session_list_entry *editor_sessions;
// Item numbers start at 1, which leaves 0 free to mean that no zone was picked. It is a place in
// the scan order; the name used for creating is kept beside it.
int remembered_zone;                  // item value, 0 none
std::string remembered_zone_name;

const char *const maps_folder = "..\\common\\maps";
const char *const maps_marker = "\\maps\\";

// Gives the part of a path below the maps folder: "..\common\maps\alps\terrain" becomes
// "alps\terrain". A path without the marker comes back unchanged.
std::string after_maps(const std::string &path)
{
	const std::size_t at = path.find(maps_marker);
	return at == std::string::npos ? path : path.substr(at + std::strlen(maps_marker));
}

int zone_count;

// Called by the folder search with the folder of a terrain file. The last folder is cut off
// because the file lies one level below the zone: "alps\terrain" is listed as "alps".
void add_zone(const std::string &folder, const std::string &)
{
	std::string zone = after_maps(folder);
	const std::size_t cut = zone.rfind('\\');
	if (cut != std::string::npos)
		zone = zone.substr(0, cut);
	ui_object *item = add_ui_list_box_item(zone.c_str(), zone_list, ++zone_count, TEXT_FONT);
	// The rows are new after a rescan, so the highlight has to be put back on the one with the
	// remembered number.
	if (zone_count == remembered_zone)
		set_ui_object_state(item, 1);
}

// Splits the path the same way as create_editor_campaign: "..\common\maps\alps\campaign" with
// "x.cmp" gives the directory "..\common\maps\alps" and the file name "campaign\x.cmp". entry_file
// joins the two again.
void add_campaign(const std::string &folder, const std::string &name)
{
	const std::size_t cut = folder.rfind('\\');
	if (cut == std::string::npos)
		return;
	const std::string directory = folder.substr(0, cut);
	const std::string file_name = folder.substr(cut + 1) + "\\" + name;
	const std::string title = folder + "\\" + name;
	// a path longer than the entry's fields cannot be opened again: not listed
	if (directory.size() >= SESSION_PATH_SIZE || file_name.size() >= SESSION_FILE_NAME_SIZE)
		return;
	add_session_list_item(title.c_str(), SESSION_LIST_TYPE_HOST, 1, nullptr, directory.c_str(), file_name.c_str(),
		after_maps(directory).c_str(), &editor_sessions);
}

// Renumbers the entries from 1 in list order and gives each row its entry's number. It must run
// after every change to editor_sessions, or campaign_list_function would match a row to the wrong
// entry or to none.
void fill_campaign_list_box(void)
{
	destroy_ui_object_children(campaign_list);
	int position = 0;
	for (session_list_entry *e = editor_sessions; e; e = e->next)
	{
		e->position = ++position;
		add_ui_list_box_item(e->title.c_str(), campaign_list, position, TEXT_FONT);
	}
	set_ui_object_redraw(campaign_file_screen, 1);
}

std::string entry_file(const session_list_entry *entry)
{
	return std::string(entry->path) + "\\" + entry->file_name;
}

// Finds the entry whose position equals the clicked row's number and makes it current. The editor
// screen is not entered here; that waits for the Ok button.
void campaign_list_function(ui_object *item, int)
{
	if (!get_ui_object_list_item(item))
		return;
	const int position = get_ui_object_item_number(item);
	for (session_list_entry *e = editor_sessions; e; e = e->next)
		if (e->position == position)
		{
			open_editor_campaign(e);
			return;
		}
}

// Picking a zone creates nothing yet: it remembers the zone, then shows the name box with an
// emptied input that is ready for typing. name_input_function does the rest.
void zone_list_function(ui_object *item, int)
{
	if (!get_ui_object_list_item(item))
		return;
	remembered_zone = get_ui_object_item_number(item);
	// The text is copied because the next zone scan destroys the rows. A row without text gives an
	// empty name.
	remembered_zone_name = get_ui_object_text(item) ? get_ui_object_text(item) : "";
	set_ui_object_drawable(name_box, 1);
	set_ui_object_text(name_input, "");
	set_ui_object_state(name_input, 1);
	set_ui_object_redraw(campaign_file_screen, 1);
}

// Ends the naming step. An empty name creates nothing but still closes the zone panel, and a
// refused name leaves the current session as it was.
void name_input_function(ui_object *input, int)
{
	set_ui_object_drawable(name_box, 0);
	if (!remembered_zone)
		return;
	const char *text = get_ui_object_text(input);
	if (text && text[0])
	{
		if (session_list_entry *entry = create_editor_campaign(remembered_zone_name.c_str(), text))
			set_current_session(entry);
	}
	// The new entry has no position or row until the list is filled again.
	fill_campaign_list_box();
	set_ui_object_drawable(zone_panel, 0);
	set_ui_object_redraw(campaign_file_screen, 1);
}

// Does nothing until a campaign is current, so the editor screen is not entered from here without
// one.
void ok_function(ui_object *, int)
{
	if (get_current_session())
		push_ui_screen(editor_screen);
}

void new_function(ui_object *, int)
{
	set_ui_object_drawable(zone_panel, 1);
	set_ui_object_redraw(campaign_file_screen, 1);
}

// Nothing is removed: a person deletes campaign files outside the editor.
void delete_function(ui_object *, int)
{
}

void exit_function(ui_object *, int)
{
	set_ui_quit_flag(1);
}

// Both lists are read from disk again whenever the screen's function runs, so files added or
// deleted outside the editor are picked up.
void campaign_file_screen_function(ui_object *, int *)
{
	fill_editor_combat_zone_list();
	fill_editor_campaign_list();
}

// Returns the panel and hands its list box back through list. The function given is called for the
// list's rows, and campaign_file_screen must exist already because it is the parent.
ui_object *make_panel(int x, int y, int width, int height, const char *title, ui_object **list, ui_function function)
{
	ui_object *panel = create_ui_object(UI_TYPE_AREA,
		UI_ATTR_PARENT, campaign_file_screen,
		UI_ATTR_POSITION, x, y,
		UI_ATTR_SIZE, width, height,
		UI_ATTR_END);
	create_ui_object(UI_TYPE_TEXT,
		UI_ATTR_PARENT, panel,
		UI_ATTR_POSITION, 10, 0,
		UI_ATTR_TEXT, title,
		UI_ATTR_FONT, TEXT_FONT,
		UI_ATTR_TEXT_JUSTIFY, UI_JUSTIFY_LEFT_TOP,
		UI_ATTR_STATE_TYPE, UI_STATE_TYPE_CANCEL,
		UI_ATTR_CLEAR, 1,
		UI_ATTR_END);
	*list = create_ui_object(UI_TYPE_LIST_BOX,
		UI_ATTR_PARENT, panel,
		UI_ATTR_POSITION, 2, 22,
		UI_ATTR_SIZE, width - 4, height - 4,
		UI_ATTR_FONT, TEXT_FONT,
		UI_ATTR_FUNCTION, function,
		UI_ATTR_END);
	return panel;
}

// The buttons share one row and are 69 wide; the callers step x by 70 (355, 425, 495, 565), which
// leaves one pixel between neighbours and ends at 634.
void make_button(const char *text, int x, ui_function function)
{
	create_ui_object(UI_TYPE_BUTTON,
		UI_ATTR_PARENT, campaign_file_screen,
		UI_ATTR_POSITION, x, 442,
		UI_ATTR_SIZE, 69, 40,
		UI_ATTR_TEXT, text,
		UI_ATTR_FONT, TEXT_FONT,
		UI_ATTR_STATE_TYPE, UI_STATE_TYPE_RELEASE,
		UI_ATTR_FUNCTION, function,
		UI_ATTR_END);
}

// 1 when the whole text was written.
int write_text(const std::string &path, const std::string &text)
{
	return replace_file(path.c_str(), text.data(), text.size(), 0);
}
}

// The screen itself comes first because every other object here names it as parent. The zone
// panel, the name box and the message area start hidden and are shown by the functions that need
// them.
void create_campaign_file_screen(void)
{
	campaign_file_screen = create_front_end_screen(get_front_end_graphic(GRAPHICS_FOLDER_UI_FALXON, "AITOOL"), campaign_file_screen_function);
	create_ui_object(UI_TYPE_TEXT,
		UI_ATTR_PARENT, campaign_file_screen,
		UI_ATTR_POSITION, 170, 10,
		UI_ATTR_TEXT, "AI-Tool Campaign Editor v2.0",
		UI_ATTR_FONT, TEXT_FONT,
		UI_ATTR_TEXT_JUSTIFY, UI_JUSTIFY_LEFT_TOP,
		UI_ATTR_STATE_TYPE, UI_STATE_TYPE_CANCEL,
		UI_ATTR_CLEAR, 1,
		UI_ATTR_END);
	campaign_panel = make_panel(20, 90, 410, 330, "Campaign Files", &campaign_list, campaign_list_function);
	zone_panel = make_panel(430, 90, 200, 330, "Combat Zone", &zone_list, zone_list_function);
	set_ui_object_drawable(zone_panel, 0);

	name_box = create_ui_object(UI_TYPE_AREA,
		UI_ATTR_PARENT, campaign_file_screen,
		UI_ATTR_POSITION, 200, 220,
		UI_ATTR_SIZE, 260, 80,
		UI_ATTR_DRAWABLE, 0,
		UI_ATTR_END);
	create_ui_object(UI_TYPE_TEXT,
		UI_ATTR_PARENT, name_box,
		UI_ATTR_POSITION, 10, 4,
		UI_ATTR_TEXT, "Enter New aitool_campaign Name",
		UI_ATTR_FONT, TEXT_FONT,
		UI_ATTR_TEXT_JUSTIFY, UI_JUSTIFY_LEFT_TOP,
		UI_ATTR_STATE_TYPE, UI_STATE_TYPE_CANCEL,
		UI_ATTR_CLEAR, 1,
		UI_ATTR_END);
	name_input = create_ui_object(UI_TYPE_TEXT_INPUT,
		UI_ATTR_PARENT, name_box,
		UI_ATTR_POSITION, 10, 25,
		UI_ATTR_SIZE, 240, 20,
		UI_ATTR_FONT, TEXT_FONT,
		UI_ATTR_FUNCTION, name_input_function,
		UI_ATTR_END);

	make_button("Ok", 355, ok_function);
	make_button("New", 425, new_function);
	make_button("Delete", 495, delete_function);
	make_button("Exit", 565, exit_function);

	file_message_area = create_ui_object(UI_TYPE_AREA,
		UI_ATTR_PARENT, campaign_file_screen,
		UI_ATTR_POSITION, 190, 210,
		UI_ATTR_SIZE, 260, 60,
		UI_ATTR_FONT, MESSAGE_FONT,
		UI_ATTR_DRAWABLE, 0,
		UI_ATTR_END);
}

void destroy_campaign_file_screen(void)
{
	if (campaign_file_screen)
		destroy_ui_object(campaign_file_screen);
	campaign_file_screen = nullptr;
	// The pointers must not outlive the screen: shown_message_area takes a null file_message_area
	// to mean that there is nowhere to show a message.
	campaign_panel = campaign_list = zone_panel = zone_list = name_box = name_input = file_message_area = nullptr;
	// A current session that belongs to this list would point at freed memory after the next step.
	// The inner loop also covers the alternatives that hang on each entry; a session from
	// elsewhere stays current.
	if (get_current_session())
		for (session_list_entry *e = editor_sessions; e; e = e->next)
			for (session_list_entry *a = e; a; a = a->next_alternative)
				if (a == get_current_session())
					set_current_session(nullptr);
	free_session_list(&editor_sessions);
}

void push_campaign_file_screen(void)
{
	push_ui_screen(campaign_file_screen);
}

void fill_editor_combat_zone_list(void)
{
	destroy_ui_object_children(zone_list);
	// Numbering restarts with each scan, so that an unchanged folder tree gives a zone the same
	// number as before and remembered_zone still fits.
	zone_count = 0;
	search_folders_depth_first(maps_folder, "*.ffp", add_zone);
}

void fill_editor_campaign_list(void)
{
	// the current entry may be one of these: it is found again by its file
	session_list_entry *current = get_current_session();
	// The path is copied before the list is freed, since it is all that is left to recognise the
	// entry by.
	const std::string current_file = current ? entry_file(current) : std::string();
	// Compares pointers, so a session that another list owns counts as foreign and is left current
	// through the rescan.
	const bool current_is_ours = [&] {
		for (session_list_entry *e = editor_sessions; e; e = e->next)
			for (session_list_entry *a = e; a; a = a->next_alternative)
				if (a == current)
					return true;
		return false;
	}();
	if (current_is_ours)
		set_current_session(nullptr);
	free_session_list(&editor_sessions);
	search_folders_depth_first(maps_folder, "*.cmp", add_campaign);
	// The rebuilt entry for the same file becomes current again. If the file has gone from the
	// disk, no session is current afterwards.
	if (current_is_ours)
		for (session_list_entry *e = editor_sessions; e; e = e->next)
			if (entry_file(e) == current_file)
				set_current_session(e);
	fill_campaign_list_box();
}

ui_object *get_editor_combat_zone_list(void)
{
	return zone_list;
}

ui_object *get_editor_campaign_list(void)
{
	return campaign_list;
}

// The list stays owned here, and the returned head is valid until the next scan or the end of the
// screen.
session_list_entry *get_editor_session_list(void)
{
	return editor_sessions;
}

// Returns 1 when the file can be written and 0 when not; the entry becomes current either way. A
// missing file fails the check too and gives the same warning.
int open_editor_campaign(session_list_entry *entry)
{
	// a permission check: opening for appending would make a missing file
	const std::string disk = get_file_path_on_disk(entry_file(entry).c_str());
	const int writable = access(disk.c_str(), W_OK) == 0;
	if (!writable)
		show_editor_message("Warning: data read only");
	set_current_session(entry);
	return writable;
}

// The name becomes part of two file paths and a word in the campaign text, so backslashes, dots
// and spaces are refused, as are an empty name and one over the length limit.
int check_editor_campaign_name(const char *name)
{
	if (!name)
		return 0;
	const std::size_t length = std::strlen(name);
	if (length < 1 || length > AITOOL_CAMPAIGN_NAME_LENGTH)
		return 0;
	for (std::size_t i = 0; i < length; i++)
	{
		// isalnum is undefined for negative values, which a plain char above 127 can be.
		const unsigned char c = (unsigned char)name[i];
		if (!std::isalnum(c) && c != '_' && c != '-')
			return 0;
	}
	return 1;
}

// Passes on the number of bytes read, so that the decoder can tell a short header from a whole
// one. The caller takes 0 as a zone without a usable map.
int read_editor_zone_sectors(const char *zone_directory, int *x_sectors, int *z_sectors)
{
	const std::string path = std::string(zone_directory) + "\\terrain\\default.sec";
	FILE *file = safe_fopen(path.c_str(), "rb");
	std::uint8_t header[AITOOL_ZONE_HEADER_SIZE] = {};
	const std::size_t got = std::fread(header, 1, sizeof header, file);
	safe_fclose(file);
	return decode_editor_zone_sectors(header, got, x_sectors, z_sectors);
}

// Makes all its checks before it writes anything and returns null on any failure. On success the
// entry belongs to editor_sessions, and the caller makes it current and refills the list.
session_list_entry *create_editor_campaign(const char *zone, const char *name)
{
	if (!check_editor_campaign_name(name))
	{
		show_editor_message("Names are letters, digits, _ and -");
		return nullptr;
	}
	const std::string directory = std::string(maps_folder) + "\\" + zone;
	const std::string file_name = std::string("campaign\\") + name + ".cmp";
	const std::string keysite_name = std::string("campaign\\") + name + ".pop";
	if (directory.size() >= SESSION_PATH_SIZE)
		return nullptr;
	// An existing campaign is never written over; the check comes before the map dimensions are
	// changed.
	if (check_file_exists((directory + "\\" + file_name).c_str()))
	{
		show_editor_message("That campaign exists already");
		return nullptr;
	}
	int x_sectors = 0, z_sectors = 0;
	if (!read_editor_zone_sectors(directory.c_str(), &x_sectors, &z_sectors))
	{
		show_editor_message("The zone's terrain gives no map");
		return nullptr;
	}
	set_map_dimensions(x_sectors, z_sectors, AITOOL_NEW_MAP_SECTOR_SIDE);

	// the sides Save paints are read back from the zone's sector side file, unless the
	// zone's holds another grid than the new campaign's (Save then keeps it as it is)
	const std::string sides_path = directory + "\\" + EDITOR_SECTOR_SIDE_FILE;
	const char *sides_name = EDITOR_SECTOR_SIDE_FILE;
	// A sector side file takes 4 bytes a sector, so a 64 by 64 grid needs 16384 bytes. The cast
	// makes the product 64 bits wide. A missing file keeps the usual name.
	if (check_file_exists(sides_path.c_str()) && get_file_size(sides_path.c_str()) != (std::int64_t)x_sectors * z_sectors * 4)
		sides_name = "campaign\\none";
	char text[1024];
	// There are two :FILENAME lines: the first names the sector side file, the second the keysite
	// file. The arguments after the format must keep that order.
	std::snprintf(text, sizeof text,
		":START\n"
		":TITLE %s\n"
		":WARZONE_NAME %s\n"
		":CAMPAIGN_DATA\n"
		":FILENAME %s\n"
		":MAP_X_SIZE %d\n"
		":MAP_Z_SIZE %d\n"
		":MAP_SECTOR_SIZE %d\n"
		":FILENAME %s\n"
		":FACTION :SIDE SIDE_BLUE_FORCE :COLOUR COL_BLUE_FORCE\n"
		":FACTION :SIDE SIDE_RED_FORCE :COLOUR COL_RED_FORCE\n"
		":FACTION :SIDE SIDE_BLUE_FORCE :COLOUR COL_BLUE_FORCE :ATTITUDE FORCE_ATTITUDE_NORMAL\n"
		":FACTION :SIDE SIDE_RED_FORCE :COLOUR COL_RED_FORCE :ATTITUDE FORCE_ATTITUDE_NORMAL\n"
		":END\n",
		name, zone, sides_name, x_sectors, z_sectors, AITOOL_NEW_MAP_SECTOR_SIDE, keysite_name.c_str());
	// a zone without campaigns has no campaign folder yet
	std::error_code ignored;
	// The error is dropped because a folder that could not be made shows up as a failed write just
	// below, which is reported.
	std::filesystem::create_directories(get_file_path_on_disk((directory + "\\campaign").c_str()), ignored);
	// The keysite file is written first, so the campaign file that names it does not appear
	// without it. If either fails, both are deleted, or a later scan could list half a campaign.
	if (!write_text(directory + "\\" + keysite_name, ":START\n:END\n") || !write_text(directory + "\\" + file_name, text))
	{
		delete_file((directory + "\\" + keysite_name).c_str());
		delete_file((directory + "\\" + file_name).c_str());
		show_editor_message("The campaign cannot be written");
		return nullptr;
	}

	const std::string title = directory + "\\" + file_name;
	return add_session_list_item(title.c_str(), SESSION_LIST_TYPE_HOST, 1, nullptr, directory.c_str(), file_name.c_str(), zone,
		&editor_sessions);
}

// ---- timed messages ----

namespace
{
// The editor screen's own area is used only while that screen is on top and has one. Otherwise it
// is the file screen's, which is null when that screen does not exist.
ui_object *shown_message_area(void)
{
	return get_ui_top_screen() == editor_screen && get_editor_message_area() ? get_editor_message_area() : file_message_area;
}
}

// Blocks until a key event, a mouse button release or 3 seconds have passed. Returns the key, or
// -1 for a click, a timeout or no area to draw in, so a caller asking a question must treat -1 as
// no.
int show_editor_message_until_key(const char *text)
{
	ui_object *area = shown_message_area();
	if (!area)
		return -1;
	set_ui_object_text(area, text);
	set_ui_object_drawable(area, 1);
	set_ui_object_redraw(area, 1);
	// The text has to be drawn here, because the loop below only reads events and runs no frames.
	process_ui_frame();
	const std::uint32_t start = get_system_milliseconds();
	int key = -1;
	// Unsigned subtraction stays right when the clock wraps: from 0xFFFFFFF0 to 0x10 is 32
	// milliseconds. Events taken in this loop are used up and do not reach the screens.
	while (get_system_milliseconds() - start < MESSAGE_MILLISECONDS)
	{
		input_event event;
		if (!get_next_event(&event))
		{
			platform_sleep_milliseconds(1);
			continue;
		}
		if (event.type == INPUT_EVENT_KEY)
		{
			key = event.key;
			break;
		}
		if (event.type == INPUT_EVENT_MOUSE_BUTTON && event.state == KEY_STATE_UP)
			break;
	}
	set_ui_object_drawable(area, 0);
	if (ui_object *screen_object = get_ui_top_screen())
		set_ui_object_redraw(screen_object, 1);
	return key;
}

void show_editor_message(const char *text)
{
	show_editor_message_until_key(text);
}
