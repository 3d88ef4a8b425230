// The world of a flight: the first map with the game type's campaign on it (or, without
// one, the campaign world's root alone) and a cruising eye.

#include "source/flight/flight_world.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/terrain/terrain_3d.h"
#include "engine/terrain/terrain_elevation.h"
#include "engine/system/files.h"
#include "source/ai/campaign_file.h"
#include "source/ai/route_network.h"
#include "source/ai/task_generation.h"
#include "source/entity/special/force/force.h"
#include "source/entity/special/session/session.h"
#include "source/entity/system/entity.h"
#include "source/entity/system/en_comms.h"
#include "source/entity/system/en_world.h"
#include "source/global/comms_model.h"
#include "source/global/front_end_sessions.h"
#include "source/global/game_state.h"
#include "source/pending_modules.h"
#include "source/view3d/view3d_main.h"
#include "source/view3d/view3d_system.h"

flight_world_settings flight_world = {10.0f * 3600.0f, 1, 300.0f, 40.0f, 0.6f, -0.12f};

namespace
{
const char *const first_map_folder = "..\\common\\maps\\map1";

// The campaign files' extensions, by game type.
const char *const campaign_file_extensions[NUM_GAME_TYPES] = {"CMP", "FRE", "SGL", "CMP", "SPC", "DEM", "DMO"};

void place_eye(float x, float z)
{
	// held inside the map, a sector from its edges
	const float margin = (float)TERRAIN_3D_SECTOR_SIDE_LENGTH;
	x = std::fmin(std::fmax(x, margin), terrain_3d_map.maximum_x - margin);
	z = std::fmin(std::fmax(z, margin), terrain_3d_map.maximum_z - margin);
	float ground = get_terrain_elevation(x, z, nullptr);
	main_vp.position = {x, std::fmax(ground, 0.0f) + flight_world.height, z};
	get_3d_transformation_matrix(main_vp.attitude, flight_world.heading, flight_world.pitch, 0.0f);
}

// Until campaigns are loaded the flight makes the world's root itself: the map's sectors
// and the update entity, the session at the flight's time of day and weather, and one
// force a side.
void create_stand_in_campaign_root(void)
{
	if (!entities || session_entity)
		return;
	create_local_only_entities(0);
	entity *session = create_local_entity(ENTITY_TYPE_SESSION, -1, ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_TIME_OF_DAY, (double)flight_world.time_of_day,
		ENTITY_ATTR_END);
	if (!session)
		return;
	// the map's route networks and city names, each node marked with its sector's side
	load_route_networks_in_folder("..\\common\\maps\\map1");
	load_city_names_in_folder("..\\common\\maps\\map1");
	set_route_node_sides();
	set_session_weather_mode(session, flight_world.weather_mode);
	create_session_ambient_sound_effects(session);
	for (int side : {SIDE_RED_FORCE, SIDE_BLUE_FORCE})
		create_local_entity(ENTITY_TYPE_FORCE, -1, ENTITY_ATTR_PARENT, LIST_TYPE_FORCE, session, ENTITY_ATTR_INT_VALUE, INT_TYPE_SIDE, side,
			ENTITY_ATTR_END);
}

// Loads the game type's campaign when the map's campaign folder holds one; the session's
// time of day and weather then come from it.
bool load_game_type_campaign(void)
{
	if (!entities || session_entity || get_comms_model() != COMMS_MODEL_SERVER)
		return false;
	const std::string file = find_campaign_file(first_map_folder, gametype);
	if (file.empty())
		return false;
	// as a session's start: no cargo or tower speech while the world is made, nothing sent
	const int status = game_status;
	set_game_status(GAME_STATUS_INITIALISING);
	const int loaded = load_campaign(first_map_folder, file.c_str());
	set_game_status(status);
	if (session_entity)
		create_session_ambient_sound_effects(session_entity);
	return loaded && session_entity;
}

// Without a session the 3D view takes the flight's own time of day and weather.
void set_world_weather(void)
{
	set_main_3d_full_view(MAIN_3D_ENVIRONMENT_KIND_NORMAL, 2, 0);
	if (!session_entity && main_3d_env)
	{
		set_3d_time_of_day(main_3d_env, flight_world.time_of_day);
		set_3d_weather_mode(main_3d_env, flight_world.weather_mode);
		set_3d_target_weather_mode(main_3d_env, flight_world.weather_mode);
		set_3d_weather_transition(main_3d_env, 0.0f);
	}
}
}

void start_flight_over_first_map(void)
{
	if (!terrain_3d_map.loaded)
		load_warzone_terrain("..\\common\\maps\\map1");
	if (!load_game_type_campaign())
		create_stand_in_campaign_root();
	place_eye(terrain_3d_map.maximum_x * 0.5f, terrain_3d_map.maximum_z * 0.5f);
	set_world_weather();
}

namespace
{
int stand_in_chosen;
}

void choose_stand_in_session(void)
{
	stand_in_chosen = 1;
	// the host of a new campaign
	set_comms_model(COMMS_MODEL_SERVER);
}

void forget_stand_in_session(void)
{
	stand_in_chosen = 0;
}

int get_chosen_session_type(void)
{
	if (int type = get_front_end_session_functions().get_current_session_type())
		return type;
	return stand_in_chosen ? 1 : 0;
}

void start_chosen_session(void)
{
	if (get_front_end_session_functions().get_current_session_type())
		get_front_end_session_functions().start_current_session();
	else if (stand_in_chosen)
		start_flight_over_first_map();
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
