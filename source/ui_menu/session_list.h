#pragma once
// The session list: the campaign files of the current game type under the map folders,
// the games saved from them and the network sessions other copies offer; the current
// session that the loaders read; saved games written and deleted.

#include <functional>
#include <string>
#include <vector>

enum session_list_types
{
	SESSION_LIST_TYPE_INVALID,
	SESSION_LIST_TYPE_HOST,       // a new campaign from a file
	SESSION_LIST_TYPE_JOIN,       // a network session
	SESSION_LIST_TYPE_UNUSED_3,
	SESSION_LIST_TYPE_RESTORE,    // a saved game
	NUM_SESSION_LIST_TYPES
};

extern const char *session_list_type_names[NUM_SESSION_LIST_TYPES + 1];

enum
{
	SESSION_PATH_SIZE = 128,
	SESSION_FILE_NAME_SIZE = 64,
	SESSION_TITLE_SIZE = 1024,
	SESSION_MAP_FOLDER_SIZE = 128,
};

struct session_list_entry
{
	std::string title;
	int type;
	int position;   // the list box item value
	int number;     // 1 for files; the order among the listed network sessions
	void *data;     // a network entry's transport session node
	std::string map_folder;
	char path[SESSION_PATH_SIZE];
	char file_name[SESSION_FILE_NAME_SIZE];
	session_list_entry *next_alternative;
	session_list_entry *next;
};

// The folder the scan starts from, and the map folders' name in it.
extern const char *const session_maps_folder;   // "..\common\maps"

// The campaign files' extension of a game type ("" for none).
const char *get_campaign_file_extension(int game_type);

session_list_entry *add_session_list_item(const char *title, int type, int number, void *data, const char *path, const char *file_name,
	const char *map_folder, session_list_entry **list);
session_list_entry *get_session_list(void);
void set_session_list(session_list_entry *list);
void free_session_list(session_list_entry **list);
void free_session_list_and_leave(void);

void set_current_session(session_list_entry *entry);
session_list_entry *get_current_session(void);
// The entry the session screen's list chose last.
session_list_entry *get_chosen_session(void);
void set_chosen_session(session_list_entry *entry);
// The n-th entry of the list (from 1), none past its end.
session_list_entry *get_nth_session_list_entry(session_list_entry *list, int n);

// The files of one pattern in a folder, then its sub-folders' the same way, depth first.
void search_folders_depth_first(const std::string &folder, const char *pattern,
	const std::function<void(const std::string &folder, const std::string &name)> &found);
void scan_campaign_files(const char *folder, session_list_entry **list);
void add_local_session_entries(session_list_entry **list);
// What the last scan left out: a line per campaign file ("<file> is not listed: <why>");
// for the demo, which starts its first file by itself, also that there was none.
const std::vector<std::string> &get_unlisted_session_files(void);
void add_network_session_entries(session_list_entry **list);
void add_saved_game_entries(session_list_entry **list);

// The number of a campaign's saved game under the folder: 0, unless that name is a
// campaign file's (not a saved game's), then the first number whose name is not; -1
// when all are.
int get_saved_game_number(const char *path, const char *campaign_file_name);
// Writes the current world as a saved game of the entry's campaign (both files whole or
// not at all); 1 when written. The entry becomes the current session.
int save_current_game(session_list_entry *entry);
// Deletes the files of a saved-game entry; 1 when its description went.
int delete_saved_game(const session_list_entry *entry);

// The flight's start for the current session: loads the campaign (a new one or a saved
// game); a client's world comes from its server. 1 when the world is there; 0 when a
// campaign or saved game was refused, the reason, naming its file, in
// get_session_start_error.
int start_current_session(void);
const char *get_session_start_error(void);

// The current session's folder, campaign file name and title; none without a session.
const char *get_session_map_directory(void);
const char *get_session_campaign_file_name(void);
const char *get_current_session_title(void);
// A client takes the directory its server names (cut to the field).
void set_session_map_directory(const char *directory);

// What the session list shows of a saved game whose version differs.
int get_saved_game_version(const char *campaign_file, int *version);

// Installs the front end's session functions for the modules below it.
void install_front_end_sessions(void);
