#pragma once
// The four route networks (air, road, sea, river): numbered nodes with positions and
// weighted links, and for road and river the points each link follows. Each network is
// read from the map folder's "route\..." files (".dat" nodes and links, ".nde"
// positions, ".wp" link points), kept here, marked with the side holding each node, and
// written back by the campaign editor. Application thread only.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/maths/maths.h"

enum route_network_type
{
	ROUTE_NETWORK_AIR = 1,   // the movement types: 1 air, 2 ground, 3 sea
	ROUTE_NETWORK_ROAD = 2,
	ROUTE_NETWORK_SEA = 3,
	ROUTE_NETWORK_RIVER = 4,
};

enum
{
	MAX_ROUTE_NODES = 1 << 14,        // ids are 14 bits
	MAX_ROUTE_NODE_LINKS = 127,       // the link count is 7 bits
	MAX_ROUTE_CLEAR_RADIUS = (1 << 14) - 1,
	ROUTE_SEARCH_MARK_NOT_REACHED = 100,
	MAX_ROUTE_NODE_ADDITIONS = 200,
};

// A link: its cost, and in one 16-bit word the other node (bits 0-13) and the link's
// status (bits 14-15: 0 closed, 1 open, as loaded).
struct route_link
{
	std::int32_t cost;
	std::uint16_t node_and_status;
	std::uint16_t unused;
};

int get_route_link_node(const route_link *link);
int get_route_link_status(const route_link *link);
void set_route_link_status(route_link *link, int status);

// Word 0: id (bits 0-13), clear radius (14-27). Word 1: link count (0-6), search mark
// (7-13), occupying side (14-15), side (16-17), recon marks or reserved side (18-19).
struct route_node
{
	std::uint32_t word0, word1;
	std::vector<route_link> links;   // room kept for one more
};

int get_route_node_id(const route_node *node);
int get_route_node_clear_radius(const route_node *node);
int get_route_node_link_count(const route_node *node);
int get_route_node_search_mark(const route_node *node);
void set_route_node_search_mark(route_node *node, int mark);
int get_route_node_occupying_side(const route_node *node);
void set_route_node_occupying_side(route_node *node, int side);
int get_route_node_side(const route_node *node);
void set_route_node_side(route_node *node, int side);
int get_route_node_recon_sides(const route_node *node);
void set_route_node_recon_sides(route_node *node, int sides);
void set_route_node_fields(route_node *node, int id, int clear_radius);
// Word 1's link count, kept with the links the campaign editor adds and removes.
void set_route_node_link_count(route_node *node, int count);

// The points a road or river follows between two nodes (the lower id first).
struct route_link_points
{
	std::uint16_t from, to, third, count;
	std::vector<vec3d> points;
};

// A node the campaign editor added; the writers append them after the loaded nodes.
struct route_node_addition
{
	float x, z;
	int id, clear_radius;
	std::vector<route_link> links;
};

struct route_network
{
	std::vector<route_node> nodes;
	std::vector<vec3d> positions;              // by node id
	std::vector<route_link_points> link_points;   // road and river
	int loaded;
	std::vector<route_node_addition> additions;
};

extern route_network road_network, sea_network, air_network, river_network;

// The largest accumulated link cost the path search expands.
extern int route_cost_limit;

// The network of a type (1 air, 2 road, 3 sea, 4 river); none for any other.
route_network *get_route_network(int type);

// ---- file names ----

enum route_file_name_slot
{
	ROUTE_FILE_ROAD_DATA,
	ROUTE_FILE_ROAD_NODES,
	ROUTE_FILE_ROAD_LINK_POINTS,
	ROUTE_FILE_SEA_DATA,
	ROUTE_FILE_SEA_NODES,
	ROUTE_FILE_AIR_DATA,
	ROUTE_FILE_AIR_NODES,
	ROUTE_FILE_RIVER_DATA,
	ROUTE_FILE_RIVER_NODES,
	ROUTE_FILE_RIVER_LINK_POINTS,
	NUM_ROUTE_FILE_NAME_SLOTS
};

void set_route_file_name(int slot, const char *text);
void free_route_file_name(int slot);
const char *get_route_file_name(int slot);

void initialise_route_network_file_names(void);

// ---- reading and writing bytes ----
// Each reader checks every count, id and length against the bytes and the network it
// fills: 1 when sound; 0 with the fault in error and the network left as it was.

int read_route_network_data(const unsigned char *bytes, std::size_t size, route_network *network, std::string *error);
// The positions, which must cover every node of the data file.
int read_route_network_nodes(const unsigned char *bytes, std::size_t size, route_network *network, std::string *error);
// The link points, clamped into 0 .. maximum x (z); their nodes must be the network's.
int read_route_network_link_points(const unsigned char *bytes, std::size_t size, float maximum_x, float maximum_z,
	route_network *network, std::string *error);

std::vector<std::uint8_t> encode_route_network_data(const route_network *network, float maximum_x, float maximum_z);
// positions: one per node, then one per addition
std::vector<std::uint8_t> encode_route_network_nodes(const std::vector<vec3d> &positions);
// Records whose ends are both 0 (deleted in the editor) are passed over when asked.
std::vector<std::uint8_t> encode_route_network_link_points(const route_network *network, int skip_deleted);

// ---- the networks ----

void load_road_network(void);
void load_sea_network(void);
void load_air_network(void);
void load_river_network(void);
void free_road_network(void);
void free_sea_network(void);
void free_air_network(void);
void free_river_network(void);
void free_route_networks(void);

// Road, sea, air and (in the campaign editor) river from the map folder; the current
// session's folder for load_route_networks.
void load_route_networks(void);
void load_route_networks_in_folder(const char *folder);

// A network's files are replaced as one set (a start finishes or undoes a set a kill
// left half replaced, before the network is read). 1 saved; 0 when a file cannot be
// written, the old files kept and the network in memory as it was.
int save_road_network(void);
int save_sea_network(void);
int save_air_network(void);
int save_river_network(void);
int save_route_networks_in_folder(const char *folder);
// The file the last failed save could not write.
const char *get_failed_route_network_path(void);
// The files a network's save writes (1 air, 2 road, 3 sea, 4 river); none for any
// other type.
std::vector<std::string> get_route_network_save_paths(int type);

// The side of the sector under each air, road and sea node.
void set_route_node_sides(void);

void initialise_route_node_additions(void);
void free_route_node_additions(void);

// ---- city names ----

struct city_name
{
	char *name;
	int zoom_level;
	float x, z;
	city_name *next;
};

extern city_name *city_names;

void load_city_names(void);
void load_city_names_in_folder(const char *folder);
void free_city_names(void);

// ---- what the entities ask of the networks (installed for them at start-up) ----

int get_route_network_node_count(int movement_type);
float get_route_network_node_radius(int movement_type, int node);
void add_route_network_node_side(int movement_type, int node, int side);
void clear_route_network_node_recon_side(int movement_type, int node, int side);
void install_route_network_functions(void);

// The AI's start-up: default names, empty networks and addition tables, and the
// entities' access installed; its shut-down frees it all.
void initialise_route_networks(void);
void deinitialise_route_networks(void);
