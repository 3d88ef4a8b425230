// The session screen: choose a campaign, a saved game or a network session and start it;
// leaving a session; the screen's share of a client's join.

#include "source/ui_menu/session_screen.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/dplay/dplay.h"
#include "engine/input/mouse.h"
#include "engine/platform/platform.h"
#include "engine/maths/maths.h"
#include "engine/system/fatal.h"
#include "engine/system/files.h"
#include "engine/system/timing.h"
#include "engine/ui/ui_font.h"
#include "engine/ui/ui_manager.h"
#include "engine/ui/ui_object.h"
#include "engine/ui/ui_types.h"
#include "source/ai/campaign_file.h"
#include "source/ai/frontline.h"
#include "source/ai/route_network.h"
#include "source/ai/sector_side_map.h"
#include "source/ai/task_generation.h"
#include "source/comms/comms.h"
#include "source/comms/data_exchange.h"
#include "source/entity/entity_types.h"
#include "source/entity/mobile/aircraft/helicop/helicop.h"
#include "source/entity/special/group/formation.h"
#include "source/entity/system/en_list.h"
#include "source/entity/system/en_main.h"
#include "source/entity/system/en_pack.h"
#include "source/entity/system/entity.h"
#include "source/flight/flight.h"
#include "source/flight/game_exit.h"
#include "source/global/comms_model.h"
#include "source/global/front_end_records.h"
#include "source/global/game_state.h"
#include "source/global_options.h"
#include "source/entity/special/force/force.h"
#include "source/ui_menu/campaign_result_screen.h"
#include "source/ui_menu/session_parameters_screen.h"
#include "source/misc/file_tag.h"
#include "source/misc/graphics_files.h"
#include "source/options.h"
#include "source/ui_menu/gunship_screen.h"
#include "source/ui_menu/front_end.h"
#include "source/ui_menu/session_file_headers.h"
#include "source/ui_menu/session_list.h"

// Runs the menu screen on which a campaign file, a saved game or a network session is chosen and
// started, and supplies the functions through which the data exchange loads a client's campaign. A
// timed update rebuilds the list; choosing an item makes its entry the current session, and the
// start button then prepares a local game or asks the server for its campaign data. The current
// and the chosen session point into the session list, so a rebuild has to move both to the new
// entries before the old ones are freed. The screen has to be created before its functions run,
// since they use its objects.
ui_object *session_screen;

namespace
{
constexpr int LIST_FONT_CAMPAIGN = 10, LIST_FONT_NETWORK = 13, LIST_FONT_SAVED = 14, LIST_FONT_EMPTY = 8, LIST_HIGHLIGHT_FONT = 11;
constexpr int DESCRIPTION_FONT = 15, LINE_HEIGHT = 12;
// the description area's width less its lines' indent and a margin
constexpr float DESCRIPTION_WIDTH = 305.0f - 10.0f - 10.0f;
constexpr float GAME_TYPE_NOTICE_WIDTH = 330.0f;
constexpr float UNLISTED_AREA_WIDTH = 292.0f;

ui_object *briefing_header;
ui_object *list_box;
ui_object *description_area;
ui_object *start_caption;
ui_object *start_button;
ui_object *delete_button;
ui_object *setup_button;
// tells of the campaign files the list leaves out
ui_object *unlisted_area;
// The lines last put into the area, kept to tell whether a new scan changed them.
std::vector<std::string> shown_unlisted;

// A mask of SESSION_SOURCE_* bits that tells refresh_session_list which kinds of entries to
// collect.
int session_sources;
// The time in milliseconds at which the list is next rebuilt; 0 asks for it at once.
std::uint32_t next_refresh;
// Kept apart from the button so that the state can be set and read while no button exists.
int start_visible;

const char *const unrecognised_warzone_text = "Server using unrecognised warzone";

int campaign_map_exists(const char *directory);
void show_session_message(const char *text);

// k is the line's row, 12 pixels high: row 1 starts at y 12. Two lines given the same row would
// overlap, so callers clear the area before they start again at 1.
void add_description_line(const char *text, int k)
{
	create_ui_object(UI_TYPE_TEXT,
		UI_ATTR_PARENT, description_area,
		UI_ATTR_POSITION, 10, LINE_HEIGHT * k,
		UI_ATTR_TEXT, text,
		UI_ATTR_FONT, DESCRIPTION_FONT,
		UI_ATTR_TEXT_JUSTIFY, UI_JUSTIFY_LEFT,
		UI_ATTR_STATE_TYPE, UI_STATE_TYPE_CANCEL,
		UI_ATTR_END);
}


void clear_description(void)
{
	destroy_ui_object_children(description_area);
	set_ui_object_redraw(description_area, 1);
}




// The chosen campaign file's short text into the description area; a saved game of
// another version is refused.
void show_campaign_description(const session_list_entry *entry)
{
	const std::string name = std::string(entry->path) + "\\" + entry->file_name;
	FILE *file = safe_fopen(name.c_str(), "r");
	// Closes the file on every way out of the function, also when an exception passes through.
	struct closer
	{
		FILE *file;
		~closer() { safe_fclose(file); }
	} close{file};
	const file_tag_file_name naming(file, name.c_str());
	session_description description;
	read_session_description(file, &description);
	int k = 0;
	for (const std::string &line : description.lines)
		add_description_line(line.c_str(), ++k);
	const int version = description.version;
	// The lines are already in the area when the version is compared, so they are cleared before
	// the notice goes in. With the current session dropped, start_session finds no entry and does
	// nothing.
	if (entry->type == SESSION_LIST_TYPE_RESTORE && version != global_options.version_number)
	{
		clear_description();
		add_description_line("Invalid saved game", 1);
		set_current_session(nullptr);
	}
	set_ui_object_redraw(description_area, 1);
}

// Gives -1 for an entry type that the list box does not show; renumber_list_box skips those
// entries in both its passes.
int get_list_font(const session_list_entry *e)
{
	if (e->type == SESSION_LIST_TYPE_HOST)
		return LIST_FONT_CAMPAIGN;
	if (e->type == SESSION_LIST_TYPE_JOIN)
		return LIST_FONT_NETWORK;
	if (e->type == SESSION_LIST_TYPE_RESTORE)
		return gametype == GAME_TYPE_DYNAMIC_MISSIONS ? LIST_FONT_CAMPAIGN : LIST_FONT_SAVED;
	return -1;
}

// When the refreshed list shows the same titles, its items stay and take the new
// positions: an item pressed just before a refresh still takes its release.
bool renumber_list_box(void)
{
	// The first pass compares without changing anything, so a mismatch halfway leaves the old
	// numbers whole for the rebuild.
	ui_object *item = get_ui_object_child(list_box);
	for (session_list_entry *e = get_session_list(); e; e = e->next)
	{
		if (get_list_font(e) < 0)
			continue;
		if (!item || !get_ui_object_text(item) || e->title != get_ui_object_text(item))
			return false;
		item = get_ui_object_next(item);
	}
	// An item left over means the new list is shorter. An empty list counts as a mismatch too, so
	// that fill_list_box gets to put in its "No games" item.
	if (item || !get_session_list())
		return false;
	item = get_ui_object_child(list_box);
	for (session_list_entry *e = get_session_list(); e; e = e->next)
		if (get_list_font(e) >= 0)
		{
			set_ui_object_item_number(item, e->position);
			item = get_ui_object_next(item);
		}
	return true;
}

void fill_list_box(void)
{
	// When the titles are the same, the items are neither destroyed nor redrawn.
	if (renumber_list_box())
		return;
	destroy_ui_object_children(list_box);
	int items = 0;
	for (session_list_entry *e = get_session_list(); e; e = e->next)
	{
		int font;
		if (e->type == SESSION_LIST_TYPE_HOST)
			font = LIST_FONT_CAMPAIGN;
		else if (e->type == SESSION_LIST_TYPE_JOIN)
			font = LIST_FONT_NETWORK;
		else if (e->type == SESSION_LIST_TYPE_RESTORE)
			font = gametype == GAME_TYPE_DYNAMIC_MISSIONS ? LIST_FONT_CAMPAIGN : LIST_FONT_SAVED;
		else
			continue;
		// The entry's position becomes the item number, by which session_list_function finds the
		// entry again.
		add_ui_list_box_item(e->title.c_str(), list_box, e->position, font);
		items++;
	}
	if (!items)
		add_ui_list_box_item("No games", list_box, 0, LIST_FONT_EMPTY);
	set_ui_object_redraw(list_box, 1);
}

// The first of the files the scan left out, which and why, in the area's two lines.
void show_unlisted_files(void)
{
	// Long messages are wrapped to the area's width first, and the two lines are counted after
	// that, so one long message may take both.
	std::vector<std::string> lines;
	for (const std::string &unlisted : get_unlisted_session_files())
		for (const std::string &line : break_text_into_lines(unlisted, DESCRIPTION_FONT, UNLISTED_AREA_WIDTH))
			if (lines.size() < 2)
				lines.push_back(line);
	// The scan repeats on a timer; unchanged lines are left alone rather than rebuilt.
	if (!unlisted_area || lines == shown_unlisted)
		return;
	shown_unlisted = lines;
	show_ui_area_lines(unlisted_area, lines, DESCRIPTION_FONT, LINE_HEIGHT);
}

void leave_to_game_type_screen(ui_object *)
{
	// the data exchange keeps its own pack buffer open between its passes; entering the
	// game type screen again (a push pops down to it) clears its choice and highlight
	set_ui_update_function(nullptr);
	push_ui_screen(game_type_screen);
}

// Works on the current session, which is empty when nothing was chosen or when the chosen saved
// game was refused; then the press has no effect.
void start_session(ui_object *)
{
	session_list_entry *entry = get_current_session();
	if (!entry)
		return;
	initialise_delta_time();
	switch (entry->type)
	{
		case SESSION_LIST_TYPE_HOST:
		case SESSION_LIST_TYPE_RESTORE:
		{
			// The names that the transport offers to other players are made from the pilot's name:
			// pilot "Ace" and title "Valley" give "Ace's Valley" and "Ace's group".
			const char *pilot = get_front_end_record_functions().get_current_player_log_name();
			const std::string session_name = std::string(pilot) + "'s " + entry->title;
			const std::string group_name = std::string(pilot) + "'s group";
			set_direct_play_session_name(session_name.c_str());
			set_direct_play_group_name(group_name.c_str());
			// Stops the timed rebuild, which would otherwise go on replacing the list while the
			// game loads. A joining client keeps its update function, as its campaign data still
			// has to arrive.
			set_ui_update_function(nullptr);
			load_warzone_terrain();
			load_city_names();
			reinitialise_entity_system();
			break;
		}
		case SESSION_LIST_TYPE_JOIN:
		{
			// the server's map folder must be installed here before its campaign is asked
			// for: the campaign's terrain is loaded from it as the data arrives
			const char *directory = get_session_map_directory();
			// Returns before the request is sent and before another screen is pushed, so the
			// player stays here with the message and without a start button.
			if (!directory || !*directory || !campaign_map_exists(directory))
			{
				show_session_message(unrecognised_warzone_text);
				show_session_start_button(0);
				return;
			}
			send_comms_campaign_data_request();
			break;
		}
		default:
			report_fatal_error("SESS_FN: unknown session type");
	}
	// The demo goes straight into the flight; the other game types pass through the gunship screen
	// first. The range test relies on the order of the game type values.
	if (gametype == GAME_TYPE_DEMO)
		push_ui_screen(flight_screen);
	else if (gametype >= GAME_TYPE_FREE_FLIGHT && gametype <= GAME_TYPE_SPECIAL)
		push_gunship_screen();
	// the flight runs inside the push; the screen its exit left on top is drawn afresh
	if (ui_object *top = get_ui_top_screen())
		set_ui_object_redraw(top, 1);
}

// A client joins the network session the entry names: the session, its group and its
// player; then it asks the server what it plays.
void join_network_session(session_list_entry *entry)
{
	// Set before anything is sent, since leave_current_session also goes by this model when it
	// decides what to tell the other side.
	set_comms_model(COMMS_MODEL_CLIENT);
	direct_play_session_node *node = static_cast<direct_play_session_node *>(entry->data);
	// Names the session that join_direct_play_session is to join, so it has to come first.
	if (node)
		set_direct_play_chosen_session(&node->session);
	if (get_direct_play_connection_ready() && node)
	{
		// A failed join returns before the entry becomes the current session and before the update
		// function changes, so the list goes on being refreshed.
		if (!join_direct_play_session())
		{
			add_description_line("The session could not be joined", 1);
			return;
		}
		if (enumerate_direct_play_groups() <= 0)
			report_fatal_error("SESSION: Client can't enumerate any groups, restart machine");
		// The first group of the enumerated list is the one joined, and it is set before the
		// player is created.
		set_direct_play_joined_group(get_direct_play_group_list());
		create_direct_play_player();
	}
	set_current_session(entry);
	// Blocks the whole program for the time given on the command line before the first request is
	// sent.
	platform_sleep_milliseconds((std::uint32_t)command_line.command_line_comms_initial_sleep_time);
	send_comms_browse_request();
	// Takes the place of update_session_screen, so the list is no longer rebuilt once a session
	// has been joined.
	set_ui_update_function(poll_comms_data_exchange);
}

// ---- the data exchange's game functions ----

void get_campaign_description(comms_campaign_description *description)
{
	*description = {};
	// Without a current session the directory stays empty, as cleared above. Names longer than
	// their fields are cut and still end in a zero.
	if (const char *directory = get_session_map_directory())
		std::snprintf(description->directory, sizeof description->directory, "%s", directory);
	std::snprintf(description->population_file_name, sizeof description->population_file_name, "%s", get_campaign_population_name());
	std::snprintf(description->sector_side_file_name, sizeof description->sector_side_file_name, "%s", get_campaign_sector_map_name());
	std::snprintf(description->keysite_route_file_name, sizeof description->keysite_route_file_name, "%s", get_campaign_keysite_route_name());
	get_campaign_planner_start(&description->planner_x, &description->planner_z, &description->planner_zoom);
}

void set_campaign_description(const comms_campaign_description *description)
{
	// The client's side of get_campaign_description: the directory goes into the current session,
	// where start_session and the loaders look it up, and the file names go to the campaign file's
	// store.
	set_session_map_directory(description->directory);
	set_campaign_file_names(description->directory, description->population_file_name, description->sector_side_file_name,
		description->keysite_route_file_name);
}

int campaign_map_exists(const char *directory)
{
	// One file stands for the whole map: for the folder "maps\a" it is
	// "maps\a\terrain\terrain.ffp".
	const std::string terrain = std::string(directory) + "\\terrain\\terrain.ffp";
	return check_file_exists(terrain.c_str());
}

// Runs a frame at once, so the change is seen even if the caller goes on to something long.
void redraw_session_screen(void)
{
	set_ui_object_redraw(session_screen, 1);
	process_ui_frame();
}

void show_session_information(const char *const *lines, int count)
{
	clear_description();
	// The first line is set off by an empty row: three lines go to rows 1, 3 and 4.
	for (int i = 0; i < count; i++)
		add_description_line(lines[i], i == 0 ? 1 : i + 2);
}

void enable_join(void)
{
	show_session_start_button(1);
}

void show_session_message(const char *text)
{
	clear_description();
	add_description_line(text, 1);
}


// Loads from this machine's own files what the server merely names. set_campaign_description has
// to come first, since the terrain loader is given no directory here. The pointer stays off until
// finish_client_campaign_load.
void load_client_campaign(const comms_campaign_description *description)
{
	set_mouse_pointer_off();
	load_warzone_terrain();
	load_city_names();
	load_route_networks();
	load_campaign_sector_sides(description->directory, description->sector_side_file_name);
	// Formations of an earlier game are dropped before the new ones are read.
	unload_formations();
	load_formations();
	load_formation_components();
}

void finish_client_campaign_load(void)
{
	// The front lines are built from the session's forces, so this step belongs after the server's
	// entities have arrived. Without a session entity it is skipped, and the pointer and the
	// gunship screen are still released.
	if (session_entity)
		for (entity *force = get_local_entity_first_child(session_entity, LIST_TYPE_FORCE); force;
			 force = get_local_entity_child_succ(force, LIST_TYPE_FORCE))
			build_force_frontline(force);
	set_route_node_sides();
	set_gunship_screen_busy(0);
	set_mouse_pointer_on();
}

void leave_client_session(int result_kind, const char *why)
{
	// The reason goes into the description only when this screen is on top; in a flight the result
	// screen has to carry it.
	if (why && session_screen && get_ui_top_screen() == session_screen)
		show_session_message(why);
	// Set before the result screen is shown, so that the screen can find it.
	set_campaign_result_reason(why);
	show_campaign_result_screen(get_local_force_entity(global_options.player_side), result_kind);
	start_game_exit(GAME_EXIT_KICK_OUT);
}
}

// Drops the pointers without destroying the objects. The null values are what
// show_session_start_button and show_unlisted_files test before they draw.
void forget_session_screen(void)
{
	session_screen = nullptr;
	briefing_header = list_box = description_area = unlisted_area = nullptr;
	shown_unlisted.clear();
	start_caption = start_button = delete_button = setup_button = nullptr;
}

void show_session_start_button(int visible)
{
	// Recorded even when the button does not exist. Button and caption are switched together.
	start_visible = visible;
	if (start_button)
	{
		set_ui_object_drawable(start_button, visible);
		set_ui_object_drawable(start_caption, visible);
		set_ui_object_redraw(session_screen, 1);
	}
}

int get_session_start_button_visible(void)
{
	return start_visible;
}

ui_object *get_session_list_box(void)
{
	return list_box;
}

ui_object *get_session_description_area(void)
{
	return description_area;
}

ui_object *get_session_delete_button(void)
{
	return delete_button;
}

void session_screen_function(ui_object *, int *)
{
	// before Setup can be opened from here, so what the player sets there still counts
	reset_free_flight_session_parameters();
	set_game_status(GAME_STATUS_UNINITIALISED);
	session_sources = SESSION_SOURCE_CAMPAIGN_FILES | SESSION_SOURCE_NETWORK | SESSION_SOURCE_SAVED_GAMES;
	// The old list may belong to another game type, so the screen starts empty and the first
	// update fills it.
	session_list_entry *list = get_session_list();
	free_session_list(&list);
	set_session_list(nullptr);
	destroy_ui_object_children(list_box);
	clear_description();
	set_current_session(nullptr);

	// The demo has no choice to offer: it builds the list once and then goes through the same
	// functions as a player's click and button press.
	if (gametype == GAME_TYPE_DEMO)
	{
		next_refresh = 0;
		update_session_screen();
		if (get_session_list() && get_ui_object_child(list_box))
		{
			// Choosing comes first, since start_session works on the current session that this
			// call sets.
			session_list_function(get_ui_object_child(list_box), 1);
			start_session_button_function(start_button, UI_NOTIFY_RELEASE);
		}
		else
		{
			// nothing to start: the game type screen says which file and why
			pop_ui_screen();
			std::vector<std::string> lines;
			// Unlike the area on this screen, the notice takes the lines of all the files left
			// out, wrapped to its own width.
			for (const std::string &unlisted : get_unlisted_session_files())
				for (const std::string &line : break_text_into_lines(unlisted, DESCRIPTION_FONT, GAME_TYPE_NOTICE_WIDTH))
					lines.push_back(line);
			show_game_type_screen_notice(lines);
		}
		return;
	}
	// Hidden for the two game types for which session_list_function shows no description.
	set_ui_object_drawable(briefing_header, gametype != GAME_TYPE_FREE_FLIGHT && gametype != GAME_TYPE_DYNAMIC_MISSIONS);
	next_refresh = 0;
	set_ui_update_function(update_session_screen);
	clear_comms_packet_lists();
	reset_comms_data_record();
	// Comes back when a saved game that may be deleted is chosen.
	set_ui_object_drawable(delete_button, 0);
	// the game types whose settings the session parameters keep
	set_ui_object_drawable(setup_button, get_session_parameters_slot(gametype) >= 0);
}

void update_session_screen(void)
{
	const std::uint32_t now = get_system_milliseconds();
	// The signed difference keeps working when the millisecond counter wraps: with now 0xFFFFFFF0
	// and next_refresh 0x10 it is -32, so the refresh still waits.
	if (next_refresh && (std::int32_t)(now - next_refresh) < 0)
		return;
	update_comms_data_exchange();
	refresh_session_list();
	// The clock is read again, so the interval counts from the end of the scan and a slow disk
	// does not cause back-to-back scans.
	next_refresh = get_system_milliseconds() + SESSION_REFRESH_MILLISECONDS;
	// 0 is taken as "at once", so a sum that wraps to exactly 0 is moved on by a millisecond.
	if (!next_refresh)
		next_refresh = 1;
	update_delta_time();
	set_ui_object_redraw(session_screen, 1);
}

void refresh_session_list(void)
{
	// The highlight belongs to the list box items, which the refill may destroy, so the
	// highlighted text is noted and searched for afterwards.
	char remembered[SESSION_LIST_ITEM_TEXT_LENGTH + 1] = "";
	for (ui_object *item = get_ui_object_child(list_box); item; item = get_ui_object_next(item))
		if (get_ui_object_state(item) == 1 && get_ui_object_text(item))
			std::snprintf(remembered, sizeof remembered, "%s", get_ui_object_text(item));

	// The new list is built complete beside the old one, so entries can still be compared between
	// the two.
	session_list_entry *list = nullptr;
	if (session_sources & SESSION_SOURCE_CAMPAIGN_FILES)
		add_local_session_entries(&list);
	if (session_sources & SESSION_SOURCE_NETWORK)
		add_network_session_entries(&list);
	if (session_sources & SESSION_SOURCE_SAVED_GAMES)
		add_saved_game_entries(&list);

	// The scan creates new entries, so the current session is recognised by its title; the first
	// entry with the same title takes over both roles.
	if (session_list_entry *current = get_current_session())
		for (session_list_entry *e = list; e; e = e->next)
			if (e->title == current->title)
			{
				set_current_session(e);
				set_chosen_session(e);
				break;
			}
	show_unlisted_files();
	session_list_entry *old = get_session_list();
	// the current session went over to the new list; freeing the old one must not drop it
	session_list_entry *current = get_current_session();
	session_list_entry *chosen = get_chosen_session();
	free_session_list(&old);
	set_session_list(list);
	if (current)
		set_current_session(current);
	set_chosen_session(chosen);
	fill_list_box();
	// At most SESSION_LIST_ITEM_TEXT_LENGTH characters are compared, which is as much as the noted
	// text can hold.
	if (remembered[0])
		for (ui_object *item = get_ui_object_child(list_box); item; item = get_ui_object_next(item))
			if (get_ui_object_text(item) && std::strncmp(get_ui_object_text(item), remembered, SESSION_LIST_ITEM_TEXT_LENGTH) == 0)
				set_ui_object_state(item, 1);
}

void session_list_function(ui_object *item, int)
{
	// Events of the list box itself name no entry.
	if (!item || item == list_box)
		return;
	const int n = get_ui_object_item_number(item);
	set_ui_object_redraw(session_screen, 1);
	// The session chosen before is left first: its connections and entities must be gone before
	// another one is set up.
	leave_current_session();
	session_list_entry *entry = nullptr;
	for (session_list_entry *e = get_session_list(); e; e = e->next)
		if (e->position == n)
			entry = e;
	if (!entry)
		return;
	set_chosen_session(entry);
	// Seeds the random numbers with the item's position, so the same position starts from the same
	// seed.
	set_random_seed(n);
	switch (entry->type)
	{
		case SESSION_LIST_TYPE_INVALID:
			report_fatal_error("session invalid");
		case SESSION_LIST_TYPE_HOST:
		case SESSION_LIST_TYPE_RESTORE:
			// Saved games of this one game type are listed without the offer to delete them.
			set_ui_object_drawable(delete_button, entry->type == SESSION_LIST_TYPE_RESTORE && gametype != GAME_TYPE_DYNAMIC_MISSIONS);
			if (entry->type == SESSION_LIST_TYPE_RESTORE)
				set_ui_object_drawable(setup_button, 0);
			// A local game runs as the server, also when nobody else joins.
			set_comms_model(COMMS_MODEL_SERVER);
			// Set before the description is read, because show_campaign_description takes it back
			// when the saved game's version differs.
			set_current_session(entry);
			clear_description();
			if (gametype == GAME_TYPE_FREE_FLIGHT || gametype == GAME_TYPE_DYNAMIC_MISSIONS)
				return;
			show_campaign_description(entry);
			break;
		case SESSION_LIST_TYPE_JOIN:
			set_ui_object_drawable(delete_button, 0);
			// the host's settings make the session
			set_ui_object_drawable(setup_button, 0);
			// Cleared before joining, since join_network_session may write its failure on row 1.
			clear_description();
			join_network_session(entry);
			break;
		default:
			report_fatal_error("ERROR: session_list_function, unknown session_type %d", entry->type);
	}
}

void start_session_button_function(ui_object *button, int event)
{
	set_game_status(GAME_STATUS_INITIALISING);
	notify_front_end_button(button, event, FRONT_END_FORWARD_BUTTON, start_session);
}

void session_back_button_function(ui_object *button, int event)
{
	notify_front_end_button(button, event, FRONT_END_BACK_BUTTON, leave_to_game_type_screen);
}

void delete_saved_game_button_function(ui_object *, int event)
{
	if (event != UI_NOTIFY_RELEASE)
		return;
	// Looked up at the press rather than taken from the button's visibility; anything but a saved
	// game is left alone.
	session_list_entry *entry = get_current_session();
	if (!entry || entry->type != SESSION_LIST_TYPE_RESTORE)
		return;
	delete_saved_game(entry);
	// Dropped before the refresh, which would otherwise look for the deleted game's title in the
	// new list.
	set_current_session(nullptr);
	set_ui_object_drawable(delete_button, 0);
	clear_description();
	refresh_session_list();
}

void session_setup_button_function(ui_object *, int event)
{
	if (event == UI_NOTIFY_RELEASE)
		push_ui_screen(session_parameters_screen);
}

// Takes a session down from the outside in: the other side is told while the connections still
// stand, then the transport is closed, then the entities and the campaign's names go. Without a
// current session it changes nothing, so it may be called again.
void leave_current_session(void)
{
	if (!get_current_session())
		return;
	// A client that has no server id yet has nobody to tell.
	if (get_comms_model() == COMMS_MODEL_CLIENT && get_server_id())
		send_comms_leaving(get_gunship_entity());
	for (comms_connection *c = get_comms_connection_list(); c;)
	{
		// Read before unregister_connection, which takes the connection out of the list.
		comms_connection *next = c->next;
		if (get_comms_model() == COMMS_MODEL_SERVER)
			send_comms_data(c->connection_id, PACKET_TYPE_DROPPED, nullptr, 0, SEND_TYPE_PERSONAL);
		unregister_connection(c->connection_id);
		c = next;
	}
	// The player leaves the group before being destroyed, and the session closes last. The group
	// is destroyed by the server alone, as the clients share it.
	if (get_direct_play_connection_ready())
	{
		remove_direct_play_player_from_group();
		destroy_direct_play_player();
		if (get_comms_model() == COMMS_MODEL_SERVER)
			destroy_direct_play_group();
		close_direct_play_session();
	}
	set_current_session(nullptr);
	set_gunship_entity(nullptr);
	reinitialise_entity_system();
	clear_comms_packet_lists();
	reset_comms_data_record();
	clear_campaign_file_names();
	flight_exit_flag = 1;
}

// Brings the player back here from whatever screen the start had reached and shows why. The loop
// also ends when no screen is left.
void refuse_session_start(const char *why)
{
	leave_current_session();
	while (get_ui_top_screen() && get_ui_top_screen() != session_screen)
		pop_ui_screen();
	set_game_status(GAME_STATUS_UNINITIALISED);
	set_mouse_pointer_on();
	set_ui_object_drawable(delete_button, 0);
	clear_description();
	// A null or empty reason is replaced by a general sentence. Long reasons are wrapped to the
	// description's width, one row to a line.
	const std::vector<std::string> lines = break_text_into_lines(why && *why ? why : "The session could not be started", DESCRIPTION_FONT, DESCRIPTION_WIDTH);
	for (std::size_t k = 0; k < lines.size(); k++)
		add_description_line(lines[k].c_str(), (int)k + 1);
	set_ui_object_redraw(session_screen, 1);
	// The list's update is switched on again, with the first rebuild a full interval away.
	next_refresh = get_system_milliseconds() + SESSION_REFRESH_MILLISECONDS;
	set_ui_update_function(update_session_screen);
}

// The exchange reaches the screen and the loaders through this table, so it has to be filled
// before a session is joined or offered.
void install_session_comms_functions(void)
{
	comms_data_exchange_game.get_campaign_description = get_campaign_description;
	comms_data_exchange_game.set_campaign_description = set_campaign_description;
	comms_data_exchange_game.campaign_map_exists = campaign_map_exists;
	comms_data_exchange_game.redraw_session_screen = redraw_session_screen;
	comms_data_exchange_game.show_session_information = show_session_information;
	comms_data_exchange_game.enable_join = enable_join;
	comms_data_exchange_game.show_session_message = show_session_message;
	comms_data_exchange_game.load_campaign = load_client_campaign;
	comms_data_exchange_game.finish_campaign_load = finish_client_campaign_load;
	comms_data_exchange_game.leave_session = leave_client_session;
}

// The screen comes first because the other objects name it as their parent. The buttons that
// depend on a choice start hidden.
void create_session_screen(void)
{
	session_screen = create_front_end_screen(get_front_end_graphic(GRAPHICS_FOLDER_UI_COMMON, "AVAILS"), session_screen_function);
	briefing_header = create_ui_object(UI_TYPE_AREA,
		UI_ATTR_PARENT, session_screen,
		UI_ATTR_POSITION, 330, 90,
		UI_ATTR_SIZE, 308, 48,
		UI_ATTR_GRAPHIC, get_front_end_graphic(GRAPHICS_FOLDER_UI_COMMON, "UA_BRIEF"),
		UI_ATTR_END);
	set_ui_object_graphic_type(briefing_header, UI_GRAPHIC_RGB_ALPHA);
	create_ui_object(UI_TYPE_AREA,
		UI_ATTR_PARENT, session_screen,
		UI_ATTR_POSITION, 10, 10,
		UI_ATTR_SIZE, 300, 30,
		UI_ATTR_CLEAR, 1,
		UI_ATTR_END);
	// between the briefing header and the description, where nothing else is drawn
	unlisted_area = create_ui_object(UI_TYPE_AREA,
		UI_ATTR_PARENT, session_screen,
		UI_ATTR_POSITION, 340, 142,
		UI_ATTR_SIZE, 295, 26,
		UI_ATTR_CLEAR, 1,
		UI_ATTR_END);
	// The new area is empty. Lines remembered from an earlier one would make show_unlisted_files
	// think they are already drawn.
	shown_unlisted.clear();
	// the list box lies on the screen itself where its frame would hold it: items of a
	// list inside another area are not found by the mouse
	ui_function list_function = session_list_function;
	list_box = create_ui_object(UI_TYPE_LIST_BOX,
		UI_ATTR_PARENT, session_screen,
		UI_ATTR_POSITION, 2, 70,
		UI_ATTR_SIZE, 326, 400,
		UI_ATTR_ITEM_SPACING, 3,
		UI_ATTR_FONT, LIST_FONT_CAMPAIGN,
		UI_ATTR_HIGHLIGHTED_FONT, LIST_HIGHLIGHT_FONT,
		UI_ATTR_CLEAR, 1,
		UI_ATTR_FUNCTION, list_function,
		UI_ATTR_END);
	description_area = create_ui_object(UI_TYPE_AREA,
		UI_ATTR_PARENT, session_screen,
		UI_ATTR_POSITION, 330, 170,
		UI_ATTR_SIZE, 305, 300,
		UI_ATTR_FONT, DESCRIPTION_FONT,
		UI_ATTR_CLEAR, 1,
		UI_ATTR_END);
	create_front_end_button(session_screen, FRONT_END_BACK_BUTTON, 10, 450, 120, 28, session_back_button_function);
	start_caption = create_ui_object(UI_TYPE_TEXT,
		UI_ATTR_PARENT, session_screen,
		UI_ATTR_POSITION, 518, 442,
		UI_ATTR_TEXT, "",
		UI_ATTR_FONT, 10,
		UI_ATTR_DRAWABLE, 0,
		UI_ATTR_END);
	start_button = create_front_end_button(session_screen, FRONT_END_FORWARD_BUTTON, 510, 450, 120, 28, start_session_button_function);
	// The shared button function takes no attribute for this, so the button is hidden after it is
	// made.
	set_ui_object_drawable(start_button, 0);
	delete_button = create_ui_object(UI_TYPE_BUTTON,
		UI_ATTR_PARENT, session_screen,
		UI_ATTR_POSITION, 360, 60,
		UI_ATTR_SIZE, 78, 14,
		UI_ATTR_TEXT, "Delete Game",
		UI_ATTR_FONT, 15,
		UI_ATTR_STATE_TYPE, UI_STATE_TYPE_RELEASE,
		UI_ATTR_CLEAR, 1,
		UI_ATTR_FUNCTION, delete_saved_game_button_function,
		UI_ATTR_DRAWABLE, 0,
		UI_ATTR_END);
	setup_button = create_ui_object(UI_TYPE_BUTTON,
		UI_ATTR_PARENT, session_screen,
		UI_ATTR_POSITION, 286, 450,
		UI_ATTR_SIZE, 80, 20,
		UI_ATTR_TEXT, "Setup",
		UI_ATTR_FONT, 10,
		UI_ATTR_STATE_TYPE, UI_STATE_TYPE_RELEASE,
		UI_ATTR_CLEAR, 1,
		UI_ATTR_FUNCTION, session_setup_button_function,
		UI_ATTR_DRAWABLE, 0,
		UI_ATTR_END);
	// Matches the hidden start button and caption.
	start_visible = 0;
}
