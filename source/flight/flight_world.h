#pragma once
// The session a flight starts on: the front end's current session, made or loaded by the
// front end; and where a game type's campaign file lies under a map folder.

#include <string>

// 1 new campaign, 2 network session, 4 saved game; 0 none chosen
int get_chosen_session_type(void);
// The chosen session's world made or loaded; 0 when it was refused (no session chosen
// counts as started).
int start_chosen_session(void);

// The game type's campaign file under the map folder, as the session list names it
// ("campaign\\x.FRE"): the first by name that is no saved game; "" when there is none.
std::string find_campaign_file(const char *map_folder, int game_type);
