#pragma once
// The world a flight opens on until the session screens are part of the program: the
// first map of the installation, in the session's weather and time of day or, without a
// session, in the given weather and time. The views show it.

// The flight screen's start: loads the map when none is loaded, makes the world's root
// and puts the main eye over the map's middle.
void start_flight_over_first_map(void);

struct flight_world_settings
{
	float time_of_day;       // seconds
	int weather_mode;
	float height;            // above the ground
	float speed;             // units a second along the heading
	float heading, pitch;    // radians
};

extern flight_world_settings flight_world;
