// The session list and saved games.

#include "source/ui_menu/session_list.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/dplay/dplay.h"
#include "engine/system/fatal.h"
#include "engine/system/files.h"
#include "engine/ui/ui_manager.h"
#include "source/ai/campaign_file.h"
#include "source/ai/task_generation.h"
#include "source/entity/system/entity.h"
#include "source/global/comms_model.h"
#include "source/global/front_end_sessions.h"
#include "source/global/game_state.h"
#include "source/global_options.h"
#include "source/misc/cd_music.h"
#include "source/misc/file_tag.h"
#include "source/ui_menu/session_file_headers.h"
#include "source/ui_menu/session_parameters_screen.h"
#include "source/ui_menu/session_screen.h"

const char *session_list_type_names[NUM_SESSION_LIST_TYPES + 1] = {
	"SESSION_LIST_TYPE_INVALID",
	"SESSION_LIST_TYPE_HOST",
	"SESSION_LIST_TYPE_JOIN",
	"SESSION_LIST_TYPE_UNUSED_3",
	"SESSION_LIST_TYPE_RESTORE",
	nullptr,
};

const char *const session_maps_folder = "..\\common\\maps";

namespace
{
// Indexed by game type and written without the dot, which scan_campaign_files puts in front when
// it builds its pattern.
const char *const campaign_file_extensions[NUM_GAME_TYPES] = {"CMP", "FRE", "SGL", "CMP", "SPC", "DEM", "DMO"};

// Entries are linked by next in title order. Entries sharing both title and type hang from the
// first of them by next_alternative and are not reached through next.
session_list_entry *session_list;
session_list_entry *current_session;
session_list_entry *chosen_session;
// Shared by every list that add_session_list_item fills, and set back to 0 when any list is freed.
int position_count;

// Copies into a fixed field, cut to it.
void copy_field(char *field, int size, const char *text)
{
	std::snprintf(field, (std::size_t)size, "%s", text ? text : "");
}

// The map folder of a path: the text after "\maps\" up to the last backslash after it
// (or its end).
std::string map_folder_of(const char *path)
{
	// For "..\common\maps\MAP1\CAMP" the rest is "MAP1\CAMP" and the answer "MAP1"; for
	// "..\common\maps\MAP1" no backslash is left and the whole rest is the answer. A null path, or
	// one without "\maps\", gives an empty name.
	const char *maps = path ? std::strstr(path, "\\maps\\") : nullptr;
	if (!maps)
		return "";
	std::string rest = maps + 6;
	const std::size_t slash = rest.rfind('\\');
	return slash == std::string::npos ? rest : rest.substr(0, slash);
}

// Frees the entry and its chain of alternatives, but not the entries after it by next. The current
// and chosen pointers are cleared before the delete so that neither is left pointing at freed
// memory; the current one goes through set_current_session, which also updates the start button.
void free_entry(session_list_entry *entry)
{
	while (entry)
	{
		session_list_entry *alternative = entry->next_alternative;
		if (entry == current_session)
			set_current_session(nullptr);
		if (entry == chosen_session)
			chosen_session = nullptr;
		delete entry;
		entry = alternative;
	}
}




// A saved game is listed only when its stream was written whole beside its description:
// the description is written last, and a stream holds at least its version.
bool saved_game_is_whole(const std::string &folder, const char *file_name)
{
	std::string stream = std::string(folder) + "\\" + file_name;
	const std::size_t dot = stream.rfind('.');
	const std::size_t slash = stream.rfind('\\');
	// The dot must come after the last backslash, or the ".." of a relative folder would pass for
	// an extension. "CAMP\A.CMP" becomes "CAMP\A.SAV".
	if (dot != std::string::npos && dot > slash)
		stream.resize(dot);
	stream += ".SAV";
	return check_file_exists(stream.c_str()) && get_file_size(stream.c_str()) >= 4;
}

// The files the last scan left out, each with why: the player is told which and why,
// and the debug log hears of each once.
std::vector<std::string> unlisted_files;
// Kept across scans, unlike unlisted_files, so that a rescan tells the player again without
// repeating the message in the log.
std::set<std::string> logged_unlisted_files;

void leave_out(const std::string &file, const char *why)
{
	const std::string message = file + " is not listed: " + why;
	unlisted_files.push_back(message);
	if (logged_unlisted_files.insert(message).second)
		report_debug_log_message("%s", message.c_str());
}

// One campaign file's header: its title, whether it is a saved game and its map folder.
void read_campaign_file(const char *folder, const char *file_name, session_list_entry **list)
{
	const std::string full = std::string(folder) + "\\" + file_name;
	FILE *file = safe_fopen(full.c_str(), "r");
	struct closer
	{
		FILE *file;
		// Closes the file on every way out, including the early returns below. Being declared
		// before naming, it is destroyed after it, so the file is still open when naming goes.
		~closer() { safe_fclose(file); }
	} close{file};
	const file_tag_file_name naming(file, full.c_str());
	session_file_header header;
	read_session_file_header(file, &header);
	const int type = header.saved_game ? SESSION_LIST_TYPE_RESTORE : SESSION_LIST_TYPE_HOST;
	const bool titled = header.titled;
	const std::string &title = header.title;
	const std::string &map_folder = header.warzone_name;
	// the map folder's path, and the campaign's folder below it with the file
	std::string path, relative;
	const std::string f = folder;
	const std::size_t maps = f.find("\\maps\\");
	const std::size_t slash = f.rfind('\\');
	// maps + 5 is the backslash that closes "\maps\", so the last backslash must lie beyond it.
	// "..\common\maps\MAP1\CAMP" with "A.CMP" gives the path "..\common\maps\MAP1" and the
	// relative name "CAMP\A.CMP". The folder "..\common\maps\MAP1" has no later backslash, so the
	// path stays empty and the file is left out below.
	if (maps != std::string::npos && slash > maps + 5)
	{
		path = f.substr(0, slash);
		relative = f.substr(slash + 1) + "\\" + file_name;
	}
	// a file directly in a map folder has no campaign folder; a file name longer than its
	// field could not be found again
	if (!titled)
		return leave_out(full, "it has no TITLE");
	if (path.empty())
		return leave_out(full, "it lies in no campaign folder under a map folder");
	// A length equal to the field size is already too long, since the ending zero needs a place;
	// copy_field would cut the name without a word.
	if (path.size() >= SESSION_PATH_SIZE || relative.size() >= SESSION_FILE_NAME_SIZE)
		return leave_out(full, "its name is too long");
	if (type == SESSION_LIST_TYPE_RESTORE && !saved_game_is_whole(path, relative.c_str()))
		return leave_out(full, "the saved game it names is missing or cut short");
	// Without a war zone name a null is passed, and the map folder is then taken from the path.
	add_session_list_item(title.c_str(), type, 1, nullptr, path.c_str(), relative.c_str(), map_folder.empty() ? nullptr : map_folder.c_str(),
		list);
}

const char *current_map_directory(void)
{
	return current_session ? current_session->path : nullptr;
}

const char *current_campaign_file_name(void)
{
	return current_session ? current_session->file_name : nullptr;
}

const char *current_title(void)
{
	return current_session ? current_session->title.c_str() : nullptr;
}
}

const char *get_campaign_file_extension(int game_type)
{
	return game_type >= 0 && game_type < NUM_GAME_TYPES ? campaign_file_extensions[game_type] : "";
}

// Adds an entry to *list and returns it. An entry whose title and type are already listed becomes
// an alternative of that one; any other is inserted by title. The data pointer is only stored, and
// freeing the entry does not free what it points to.
session_list_entry *add_session_list_item(const char *title, int type, int number, void *data, const char *path, const char *file_name,
	const char *map_folder, session_list_entry **list)
{
	position_count++;
	session_list_entry *entry = new session_list_entry{};
	entry->title = title ? title : "";
	entry->type = type;
	// Positions start at 1 and count alternatives too, so they follow the order of adding, not the
	// sorted order.
	entry->position = position_count;
	entry->number = number;
	entry->data = data;
	// Without a file name both path fields stay empty, as for network sessions; save_current_game
	// refuses such an entry.
	if (file_name)
	{
		copy_field(entry->path, SESSION_PATH_SIZE, path);
		copy_field(entry->file_name, SESSION_FILE_NAME_SIZE, file_name);
	}
	entry->map_folder = map_folder ? map_folder : map_folder_of(path);

	session_list_entry **link = list;
	for (session_list_entry *e = *list; e; e = e->next)
		if (e->title == entry->title && e->type == type)
		{
			// The newcomer goes directly behind the listed entry: adding A1, A2 and A3 gives the
			// chain A1, A3, A2.
			entry->next_alternative = e->next_alternative;
			e->next_alternative = entry;
			return entry;
		}
	// Walking the links rather than the entries lets the same assignment insert at the head, in
	// the middle or at the end. The order is by byte value, so capitals come before small letters,
	// and an equal title of another type stays ahead of the new entry.
	while (*link && std::strcmp((*link)->title.c_str(), entry->title.c_str()) <= 0)
		link = &(*link)->next;
	entry->next = *link;
	*link = entry;
	return entry;
}

session_list_entry *get_session_list(void)
{
	return session_list;
}

// Only replaces the head; the entries of the former list are not freed.
void set_session_list(session_list_entry *list)
{
	session_list = list;
}

void free_session_list(session_list_entry **list)
{
	// The caller's head is cleared before any entry is freed, so it does not point at freed
	// entries meanwhile.
	session_list_entry *entry = *list;
	*list = nullptr;
	while (entry)
	{
		session_list_entry *next = entry->next;
		free_entry(entry);
		entry = next;
	}
	position_count = 0;
}

void free_session_list_and_leave(void)
{
	// Leaving comes first, while the current entry still exists; freeing the list then clears the
	// current and chosen pointers if they lie in it.
	leave_current_session();
	free_session_list(&session_list);
}

void set_current_session(session_list_entry *entry)
{
	// The start button shows only with a session selected and this machine as the server, so other
	// code should change the selection through here.
	current_session = entry;
	show_session_start_button(entry && get_comms_model() == COMMS_MODEL_SERVER);
}

session_list_entry *get_current_session(void)
{
	return current_session;
}

session_list_entry *get_chosen_session(void)
{
	return chosen_session;
}

// Independent of the current session: choosing an entry does not touch the start button.
void set_chosen_session(session_list_entry *entry)
{
	chosen_session = entry;
}

// Counts from 1 along next, so alternatives are not counted. An n below 1 or past the end gives
// null.
session_list_entry *get_nth_session_list_entry(session_list_entry *list, int n)
{
	for (int i = 1; list && i < n; i++)
		list = list->next;
	return n >= 1 ? list : nullptr;
}

void search_folders_depth_first(const std::string &folder, const char *pattern,
	const std::function<void(const std::string &folder, const std::string &name)> &found)
{
	// Names are gathered first and the search is stopped before any callback or recursion, so no
	// search of this function stays open while deeper folders are read.
	std::vector<std::string> files, folders;
	if (directory_search *search = start_directory_search((folder + "\\" + pattern).c_str()))
	{
		do
			if (get_directory_search_file_type(search) == DIRECTORY_SEARCH_TYPE_FILE)
				files.push_back(get_directory_search_filename(search));
		while (continue_directory_search(search));
		stop_directory_search(search);
	}
	for (const std::string &name : files)
		found(folder, name);
	// Folders need a search of their own, because a pattern such as "*.CMP" would pass over folder
	// names without that extension.
	if (directory_search *search = start_directory_search((folder + "\\*").c_str()))
	{
		do
		{
			const std::string name = get_directory_search_filename(search);
			// Following "." or ".." would send the recursion round in circles.
			if (get_directory_search_file_type(search) == DIRECTORY_SEARCH_TYPE_DIRECTORY && name != "." && name != "..")
				folders.push_back(name);
		} while (continue_directory_search(search));
		stop_directory_search(search);
	}
	for (const std::string &name : folders)
		search_folders_depth_first(folder + "\\" + name, pattern, found);
}

void scan_campaign_files(const char *folder, session_list_entry **list)
{
	const std::string pattern = std::string("*.") + get_campaign_file_extension(gametype);
	search_folders_depth_first(folder, pattern.c_str(),
		[list](const std::string &in, const std::string &name) { read_campaign_file(in.c_str(), name.c_str(), list); });
}

void add_local_session_entries(session_list_entry **list)
{
	// Emptied at each scan, so get_unlisted_session_files speaks only of the latest one.
	unlisted_files.clear();
	scan_campaign_files(session_maps_folder, list);
	// In the demo an empty list with no file left out would give the player no reason, so one
	// message names the pattern that was looked for.
	if (gametype == GAME_TYPE_DEMO && !*list && unlisted_files.empty())
		leave_out(std::string(session_maps_folder) + "\\*\\*." + get_campaign_file_extension(gametype), "there is no such file");
}

const std::vector<std::string> &get_unlisted_session_files(void)
{
	return unlisted_files;
}

void add_network_session_entries(session_list_entry **list)
{
	if (!get_direct_play_connection_ready())
		return;
	if (enumerate_direct_play_sessions() <= 0)
		return;
	int number = 0;
	// Sessions are listed only when this game type is the special one and theirs matches it. The
	// entry's data is the node itself, so it is valid only as long as the DirectPlay list keeps
	// that node.
	for (direct_play_session_node *node = get_direct_play_session_list(); node; node = node->next)
		if (node->session.user_value == gametype && gametype == GAME_TYPE_SPECIAL)
			add_session_list_item(node->session.name.c_str(), SESSION_LIST_TYPE_JOIN, ++number, node, nullptr, nullptr, "Multiplayer", list);
}

// Saved games are found by the campaign scan beside their campaign files; this search of
// the first map folder adds nothing of its own.
void add_saved_game_entries(session_list_entry **)
{
}

// 1 when the file is there and is a campaign of its own, not a saved game's description.
bool is_campaign_file(const std::string &path)
{
	if (!check_file_exists(path.c_str()))
		return false;
	FILE *file = open_file(path.c_str(), "r");
	// A file that exists but cannot be opened counts as a campaign, so its name is passed over
	// rather than written to.
	if (!file)
		return true;
	session_file_header header;
	read_session_file_header(file, &header);
	std::fclose(file);
	return !header.saved_game;
}

// Tries the numbers 0 to 99 and takes the first whose description name is free or belongs to an
// earlier save. If number 0 is a campaign and number 1 an old save, the answer is 1 and that save
// is replaced. With all hundred taken by campaigns it is -1.
int get_saved_game_number(const char *path, const char *campaign_file_name)
{
	// a save replaces the save before it, never a campaign that happens to bear its name
	for (int number = 0; number < 100; number++)
		if (!is_campaign_file(std::string(path) + "\\" + get_saved_game_description_name(campaign_file_name, number)))
			return number;
	return -1;
}

int save_current_game(session_list_entry *entry)
{
	if (!entry || !entry->file_name[0])
		return 0;
	// a campaign file without a folder part has no saved-game name of its own
	if (!std::strchr(entry->file_name, '\\'))
		return 0;
	const int number = get_saved_game_number(entry->path, entry->file_name);
	if (number < 0)
	{
		report_debug_log_message("SAVED_GAME: every saved-game name of %s\\%s is a campaign's", entry->path, entry->file_name);
		return 0;
	}
	if (!save_campaign_game(entry->path, entry->file_name, entry->title.c_str(), number))
		return 0;
	set_current_session(entry);
	return 1;
}

// Removes the description and, for a ".CMP" name, the ".SAV" stream beside it. The answer is that
// of deleting the description alone, and the entry stays in its list.
int delete_saved_game(const session_list_entry *entry)
{
	if (!entry || entry->type != SESSION_LIST_TYPE_RESTORE)
		return 0;
	std::string name = std::string(entry->path) + "\\" + entry->file_name;
	const int deleted = delete_file(name.c_str());
	const std::size_t cmp = name.find(".CMP");
	if (cmp != std::string::npos)
	{
		name.replace(cmp, 4, ".SAV");
		if (check_file_exists(name.c_str()))
			delete_file(name.c_str());
	}
	return deleted;
}

namespace
{
std::string session_start_error;
}

int start_current_session(void)
{
	// Cleared first so that the text describes this attempt only; a 0 for want of a session leaves
	// it empty.
	session_start_error.clear();
	session_list_entry *entry = current_session;
	if (!entry)
		return 0;
	int result = 1;
	switch (entry->type)
	{
		case SESSION_LIST_TYPE_HOST:
		case SESSION_LIST_TYPE_RESTORE:
			// Loading comes before the parameters are applied, since they are applied only once a
			// session entity exists. A new campaign takes the new session parameters and a
			// restored one those of the saved game.
			result = load_campaign(entry->path, entry->file_name);
			// a description cut before the saved game it names would start its campaign
			// afresh under the saved game's title
			if (result && entry->type == SESSION_LIST_TYPE_RESTORE && !get_campaign_saved_game_read())
			{
				session_start_error = std::string("Saved game ") + entry->path + "\\" + entry->file_name + " names no saved game to load";
				result = 0;
			}
			else if (!result)
				session_start_error = get_campaign_load_error();
			if (!result)
			{
				report_debug_log_message("%s", session_start_error.c_str());
				return 0;
			}
			if (session_entity)
			{
				if (entry->type == SESSION_LIST_TYPE_HOST)
					apply_new_session_parameters();
				else
					apply_saved_session_parameters();
			}
			break;
		case SESSION_LIST_TYPE_JOIN:
			if (!session_entity)
				return 0;
			break;
		default:
			report_fatal_error("GUNS_SC: unknown game type");
	}
	// Reached only when the start succeeded, so after a failure the menu keeps its update function
	// and its music.
	set_ui_update_function(nullptr);
	set_cd_music(global_options.gunship_type == 0 ? 2 : 3);
	return result;
}

const char *get_session_start_error(void)
{
	return session_start_error.c_str();
}

const char *get_session_map_directory(void)
{
	return current_map_directory();
}

const char *get_session_campaign_file_name(void)
{
	return current_campaign_file_name();
}

const char *get_current_session_title(void)
{
	return current_title();
}

// Does nothing without a current session; a directory longer than the field is cut to fit.
void set_session_map_directory(const char *directory)
{
	if (current_session)
		copy_field(current_session->path, SESSION_PATH_SIZE, directory);
}

int get_saved_game_version(const char *campaign_file, int *version)
{
	FILE *file = safe_fopen(campaign_file, "r");
	const int found = read_saved_game_version(file, version);
	safe_fclose(file);
	return found;
}

namespace
{
int current_session_type(void)
{
	const session_list_entry *entry = get_current_session();
	// With no session the answer is 0, the slot named SESSION_LIST_TYPE_INVALID in the name table.
	return entry ? entry->type : 0;
}
}

void install_front_end_sessions(void)
{
	// Static because only the table's address is handed over, and it must outlive this call.
	static const front_end_session_functions functions = {
		.get_session_map_directory = current_map_directory,
		.get_session_campaign_file_name = current_campaign_file_name,
		.get_current_session_title = current_title,
		.leave_current_session = leave_current_session,
		.get_current_session_type = current_session_type,
		.start_current_session = start_current_session,
	};
	set_front_end_session_functions(&functions);
}
