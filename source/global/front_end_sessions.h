#pragma once
// The front end's current session as the modules below the front end see them: its map
// folder, its campaign file and title, and leaving it. The start-up installs the front
// end's functions; until then there is no session and leaving does nothing.

struct front_end_session_functions
{
	// "..\common\maps\map1"; none without a session
	const char *(*get_session_map_directory)(void);
	// "campaign\freeflt.FRE" under the map folder; none without a session
	const char *(*get_session_campaign_file_name)(void);
	// the title the session list shows; none without a session
	const char *(*get_current_session_title)(void);
	void (*leave_current_session)(void);
	// the current session entry's type (the session list's: 1 new campaign, 2 network
	// session, 4 saved game); 0 without one
	int (*get_current_session_type)(void);
	// the current session made or loaded (a client's awaited); 0 when it could not be
	int (*start_current_session)(void);
};

// Null restores the defaults; a null member keeps its default.
void set_front_end_session_functions(const front_end_session_functions *functions);
const front_end_session_functions &get_front_end_session_functions(void);
