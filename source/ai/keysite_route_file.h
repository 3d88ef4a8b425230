#pragma once
// Keysite route files: the tagged text that places a zone's hand-made installations
// (keysites with their landings, their buildings and regeneration points, free-standing
// buildings, scenic and terrain objects), and the route files each landing names, with
// the waypoints of its four route tasks.
//
// Reading is in two steps: the text is parsed into the records below (every count
// checked, the end of the file before END refused), then the records make the
// entities. A file name inside a keysite route file is relative to the session's folder.

#include <cstdio>
#include <string>
#include <vector>

#include "engine/maths/maths.h"

struct entity;

enum keysite_route_record_kinds
{
	KEYSITE_ROUTE_RECORD_KEYSITE,
	KEYSITE_ROUTE_RECORD_TRAFFIC_ROUTE,
	KEYSITE_ROUTE_RECORD_BUILDING,
	KEYSITE_ROUTE_RECORD_KEYSITE_END,
	KEYSITE_ROUTE_RECORD_SCENIC_OBJECT,
	KEYSITE_ROUTE_RECORD_TERRAIN_OBJECT,
};

struct keysite_route_record
{
	int kind;
	int sub_type;          // keysite type, landing type
	int side;              // keysite side; a building's outside a keysite (-1 when not given)
	std::string text;      // keysite name, route file name
	int count;             // a landing's total sites
	int object;            // 3D object
	float heading;         // radians
	vec3d position;
	vec3d scaling;
	int has_regen;
	int regen_type;
	float regen_frequency;
};

struct route_file_waypoint
{
	int type;
	int formation;
	vec3d offset;
	int criteria;
	float velocity;
	float radius;
};

struct route_file_route
{
	int task_type;
	std::vector<route_file_waypoint> waypoints;   // in the file's order: the route's end first
};

enum { MAXIMUM_ROUTE_FILE_WAYPOINTS = 1024 };

// Parse the open file; the name goes into the messages. A file that ends before END,
// a word not in its list or a count out of range is fatal, naming the file.
std::vector<keysite_route_record> parse_keysite_route_file(FILE *file, const char *name);
std::vector<route_file_route> parse_route_file(FILE *file, const char *name);

// Reads the keysite route file at the path, and each route file it names from the
// session's "route" folder, into the world. A file that cannot be opened is fatal.
void load_keysite_route_file(const char *path);
// The same with the folder the route files' "route" folder is in given.
void load_keysite_route_file_in_folder(const char *path, const char *folder);
// The keysites and buildings the last keysite route file made, and how many files have
// been read: the campaign editor writes back only these (and what it placed itself),
// never what the population file made. A keysite of the file that stands where the
// population file made one of its type, side and name is that keysite, not a second
// one (it is not among these; its buildings from the file are).
const std::vector<entity *> &get_keysite_route_file_entities(void);
// The terrain objects the last file read: they are drawn with the terrain, not
// entities, so the editor makes its own of them to keep them for the next save.
const std::vector<keysite_route_record> &get_keysite_route_file_terrain_objects(void);
int get_keysite_route_file_load_count(void);

// Reads one route file (a name in the folder's "route" folder) onto a landing, as a
// landing of a keysite route file gets it: the campaign editor's traffic route. 0 when
// the file cannot be opened; a damaged file is fatal as in the loader.
int load_landing_route_file(entity *landing, const char *folder, const char *file_name);
// Checks the waypoints of one landing route task; every failure is fatal. 1.
int check_landing_route(entity *route_task);

// The writers: the text a keysite route file or route file is made of.
std::string write_keysite_route_file_text(const std::vector<keysite_route_record> &records);
std::string write_route_file_text(const std::vector<route_file_route> &routes);
