#pragma once
// The campaign file: the tagged text that starts a campaign (the map, the session, the
// forces, their groups and scripted tasks) or resumes a saved game (its description
// names the saved session's stream).
//
// Folders: every file name inside a campaign file or a saved-game description is
// relative to the session's folder, the folder the file is read from (such as
// "..\common\maps\map1"); the generator writes them so. The names stay in force after
// a load, for the saved-game writer and the restore of a session.
//
// Application thread, on the machine that owns the world.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct entity;

// Reads "%s\%s" (folder, file name) to its END and builds the world. A file that ends
// without END stops with a warning in the log. 1 when read; 0 when a saved game it names
// was refused (the message in the log and in get_campaign_load_error, the world emptied
// again).
int parse_campaign_file(const char *folder, const char *file_name);
const char *get_campaign_load_error(void);
// 1 when the file read last resumed the saved game it names.
int get_campaign_saved_game_read(void);

// The entities every machine makes for itself from the map, for a campaign of the folder.
void create_campaign_local_only_entities(const char *folder);

// The loader's state, cleared at every campaign start.
void reset_campaign_file_state(void);
// The session folder of the file read last (its saved game's folder once one is resumed).
const char *get_campaign_folder(void);
const char *get_campaign_sector_map_name(void);
const char *get_campaign_population_name(void);
const char *get_campaign_keysite_route_name(void);
// A joining client takes the server's campaign folder and file names (null or "" clears
// a name): its world's towns and keysites are read again from them.
void set_campaign_file_names(const char *folder, const char *population, const char *sector_map, const char *keysite_routes);
// The flight dynamics options a campaign forces on (bit n: option n).
int get_campaign_flight_dynamics_override(void);
float get_campaign_regen_frequency(int side);
// The planner's start from the file: its map centre and zoom.
void get_campaign_planner_start(float *x, float *z, int *zoom);

// ---- saved games ----
// A saved game's binary file: int32 version, then the session packed in the saved-game
// mode. make gives the bytes, or none when the world cannot be packed.
std::vector<std::uint8_t> make_saved_game_bytes(int version);
// Unpacks the bytes into the world a description's campaign data made (the map's
// local-only entities, the session, the forces and what the campaign's files make). 0 with the
// reason when they are shorter than the version, of another version, or their stream is
// short or overflows; the world is then emptied, its local-only entities too.
int load_saved_game_bytes(const std::uint8_t *bytes, std::size_t size, int version, std::string *error);
// The description file and its "A%02d.SAV" beside it, under the folder, for the campaign
// file name (such as "campaign\demo.FRE" gives "campaign\demoA00.FRE" and
// "campaign\demoA00.SAV"). 1 when both were written.
int save_campaign_game(const char *folder, const char *campaign_file_name, const char *title, int number);
// The saved-game names of a campaign file name and number.
std::string get_saved_game_description_name(const char *campaign_file_name, int number);
std::string get_saved_game_stream_name(const char *campaign_file_name, int number);
