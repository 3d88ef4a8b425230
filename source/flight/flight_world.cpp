// The session a flight starts on, and the campaign files of a game type.

#include "source/flight/flight_world.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/system/files.h"
#include "source/global/front_end_sessions.h"
#include "source/global/game_state.h"

namespace
{
// The campaign files' extensions, by game type.
const char *const campaign_file_extensions[NUM_GAME_TYPES] = {"CMP", "FRE", "SGL", "CMP", "SPC", "DEM", "DMO"};
}

int get_chosen_session_type(void)
{
	return get_front_end_session_functions().get_current_session_type();
}

int start_chosen_session(void)
{
	if (!get_front_end_session_functions().get_current_session_type())
		return 1;
	return get_front_end_session_functions().start_current_session();
}

std::string find_campaign_file(const char *map_folder, int game_type)
{
	if (game_type <= GAME_TYPE_INVALID || game_type >= NUM_GAME_TYPES)
		return "";
	const std::string folder = std::string(map_folder) + "\\campaign\\";
	const std::string pattern = folder + "*." + campaign_file_extensions[game_type];
	std::vector<std::string> names;
	if (directory_search *search = start_directory_search(pattern.c_str()))
	{
		do
			if (get_directory_search_file_type(search) == DIRECTORY_SEARCH_TYPE_FILE)
				names.push_back(get_directory_search_filename(search));
		while (continue_directory_search(search));
		stop_directory_search(search);
	}
	std::sort(names.begin(), names.end());
	for (const std::string &name : names)
	{
		// a saved game's description has its stream beside it
		const std::string stem = name.substr(0, name.rfind('.'));
		if (!check_file_exists((folder + stem + ".SAV").c_str()))
			return "campaign\\" + name;
	}
	return "";
}
