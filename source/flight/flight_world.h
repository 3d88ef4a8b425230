#pragma once
// The world a flight opens on until the session screens are part of the program: the
// first map of the installation with the game type's campaign on it, in the campaign's
// weather and time of day, or, without a campaign file for the game type, the campaign
// world's root alone in the given weather and time. The views show it.

#include <string>

// The flight screen's start: loads the map when none is loaded, loads the game type's
// campaign (or makes the world's root) and puts the main eye over the map's middle.
void start_flight_over_first_map(void);

// The game type's campaign file under the map folder, as the session list names it
// ("campaign\\x.FRE"): the first by name that is no saved game; "" when there is none.
// The session the flight starts on: the session list's current entry once the session
// screen is part of the program; until then the game type screen chooses the stand-in,
// a new campaign of the game type's first campaign on the first map.
void choose_stand_in_session(void);
void forget_stand_in_session(void);
// 1 new campaign, 2 network session, 4 saved game; 0 none chosen
int get_chosen_session_type(void);
// The chosen session's world made or loaded.
void start_chosen_session(void);

std::string find_campaign_file(const char *map_folder, int game_type);

struct flight_world_settings
{
	float time_of_day;       // seconds
	int weather_mode;
	float height;            // above the ground
	float speed;             // units a second along the heading
	float heading, pitch;    // radians
};

extern flight_world_settings flight_world;
