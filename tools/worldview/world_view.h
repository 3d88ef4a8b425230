#pragma once
// The game's world seen from a viewpoint through the real 3D start-up, the main 3D view
// and the 3D device, into a memory target: the world viewer's pictures, the world frame
// benchmark and the world picture test share it. The installation is the current one;
// the first map's terrain is loaded.

#include <cstdint>
#include <string>
#include <vector>

struct world_view
{
	int width = 0, height = 0;
	std::vector<std::uint16_t> colour, depth;
};

// A viewpoint over the map: position, heading and pitch (degrees), the time of day
// (hours) and the weather mode (1 dry .. 4 snow).
struct world_eye
{
	const char *name;
	float x, y, z;
	float heading, pitch;
	float hours;
	int weather;
};

// The fixed viewpoints over the demo map: low over hills and forest, over the coast at
// sunset, high above the cloud, in rain at night.
extern const world_eye world_eyes[4];

// false when the device or a data file is missing.
bool open_world_view(world_view &view, int width, int height);
void close_world_view(world_view &view);
void set_world_view_size(world_view &view, int width, int height);
void set_world_view_eye(const world_eye &eye);
// One frame of the main view; its parts for timing: the world inserted and the scene
// drawn (everything the game does), then the device finishing the frame.
void draw_world_view(world_view &view);
// Moves the time of day on, as a flight does between frames: rain and snow fall only
// while time passes.
void advance_world_view_time(float seconds);
std::vector<std::uint8_t> get_world_view_rgb(const world_view &view);
// One frame of the main view drawn on a black target and recorded as a frame trace into
// file_name (engine/d3d/d3d_trace.h); false when the file cannot be made.
bool record_world_view_trace(world_view &view, const char *file_name);

// The session of a world placed in the view, at the view's time of day, so that what
// lights up at dusk and night does; the session type's master is registered before the
// entity system starts.
struct entity;
entity *create_world_view_session(void);

// Helicopters in the view set by the last eye: the player's gunship hovering 30 m ahead
// with its rotor at the speed given, an AI helicopter flying beyond it. Drawn with the
// world from then on, until removed.
void place_world_view_helicopters(float gunship_rotor_rpm);
// Between two drawn frames: the rotors turn by the time given.
void turn_world_view_helicopter_rotors(float seconds);
void remove_world_view_helicopters(void);

// The game type's campaign of the first map, as a session's start loads it; with list its
// keysites, towns and bridges are named on the standard output with their places (as
// fractions of the map, then in metres). false when there is no campaign file for it.
bool place_world_view_campaign(int game_type, bool list);
void remove_world_view_campaign(void);
// The bridges of the map's "route\bridge.dat" (their number).
int place_world_view_bridges(void);
void remove_world_view_bridges(void);

// The weapon loading screen: the player's gunship of the type (0 western, 1 eastern)
// landed 25 m ahead of the eye, the camera's weapon loading shot run to its end (the
// main viewpoint is left there), after the screen's keys moved to the station and
// stepped through its loads as often as given. false when the shot cannot be had.
bool place_world_view_weapon_loading(int gunship_type, int station, int steps);
// The screen's texts over the picture last drawn.
void draw_world_view_weapon_loading_text(world_view &view);
void remove_world_view_weapon_loading(void);
// Jets in the view set by the last eye: one on its take-off run 60 m ahead with its
// afterburner lit, one cruising beyond it. Drawn with the world until removed.
void place_world_view_jets(void);
void remove_world_view_jets(void);
// Vehicles in the view set by the last eye: a convoy on the road nearest ahead, an air
// defence site beside it and a frigate at sea ahead, updated for the seconds given;
// false when neither a road nor the sea is in reach. Drawn until removed.
bool place_world_view_vehicles(float seconds);
void remove_world_view_vehicles(void);
// The Drask's CRT drawn large in the middle of the picture with its EO page: the player's
// Drask at the eye with the sensor of the system (3 FLIR, 6 LLLTV) looking where the eye
// looks, the session's time of day and weather those of the eye. false for another
// system.
bool place_world_view_drask_mfd(int system, int weather);
// The page over the picture last drawn: the sensor's picture drawn again through the main
// 3D view, then its symbols.
void draw_world_view_drask_mfd(world_view &view);
void remove_world_view_drask_mfd(void);
// The Drask's cockpit panel over the picture: the Drask of the CRT's FLIR page at the eye
// and the cockpit graphics loaded (converted first where they are not).
bool place_world_view_drask_cockpit(int weather);
void draw_world_view_drask_cockpit(world_view &view, int panel, int lamps_lit, int graphics);
void remove_world_view_drask_cockpit(void);
