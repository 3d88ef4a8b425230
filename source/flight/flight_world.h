#pragma once
// The world a flight opens on until the session screens, the gunship and the views are
// part of the program: the first map of the installation, seen from an eye that cruises
// over it at a fixed height above the ground, in the session's weather and time of day
// or, without a session, in dry weather at the given time. Once the camera entity views
// an entity the world is seen from the camera, with the weapon loading screen while it
// is open.

// The flight screen's start: loads the map when none is loaded and registers the view.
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
