#pragma once
// The bridge entity: carries a road link over a river as a chain of segments (an end
// section at each bank, a repeated pattern of middle sections between). Bridges are
// made locally on every machine from the map's "route\bridge.dat" and never sent; a
// destroyed segment closes the road link, asks for a repair and lets the unsupported
// middle sections beside the hole fall. Application thread only.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/maths/maths.h"

struct entity;

enum entity_sub_type_bridges
{
	BOAT_BRIDGE,
	CAUSEWAY_BRIDGE,
	CONCRETE_ARCH_BRIDGE,
	CONCRETE_WIDE_BRIDGE,
	GIRDER_BRIDGE,
	STONE_BRIDGE,
	SUSPENSION_BRIDGE,
	NUM_ENTITY_SUB_TYPE_BRIDGES
};

extern const char *entity_sub_type_bridge_names[NUM_ENTITY_SUB_TYPE_BRIDGES + 1];

enum
{
	BRIDGE_MID_SEGMENT_COUNT_MASK = 0x7fff,
	BRIDGE_TYPE_VALID = 0x8000,   // the type may be chosen for a crossing
};

struct bridge_type_data
{
	int start_segment_type;   // 0: none
	int end_segment_type;
	float reference_height;
	float minimum_length, maximum_length;
	float minimum_height, maximum_height;
	float maximum_slope;             // radians
	std::uint16_t mid_segment_count_and_valid;
	int *mid_segment_pattern;        // the count's entries
};

extern bridge_type_data bridge_type_database[NUM_ENTITY_SUB_TYPE_BRIDGES];

void initialise_bridge_type_database(void);
void deinitialise_bridge_type_database(void);

// The deck's total length; the deck is centred on the span. Any output may be none.
float get_bridge_dimensions(const vec3d *start, const vec3d *end, int bridge_type, vec3d *deck_start, vec3d *deck_end, int *repeat_count);
// The type for a crossing whose banks' heights differ by height_range: the valid type
// that fits and whose length is closest to the span; GIRDER_BRIDGE when none fits.
int get_bridge_type(const vec3d *start, const vec3d *end, float height_range);
// The largest height of the deck above the terrain at the middle sections (never
// below 0); the second form takes the ground height from a function of its own.
float get_bridge_max_terrain_clearance(const vec3d *start, const vec3d *end, int bridge_type);
float get_bridge_max_ground_clearance(const vec3d *start, const vec3d *end, int bridge_type, float (*ground_height)(float x, float z, void *context),
	void *context);

entity *create_bridge(const vec3d *start, const vec3d *end, int start_node, int end_node, int bridge_type, float terrain_clearance);

// A cut road link: the first group of routed vehicles on an assigned ground task that
// is on the link (either way) loses its task, turns busy and stops.
void stop_routed_vehicles_on_road_link(int node_a, int node_b);

// ---- the bridge file ----

struct bridge_file_record
{
	vec3d start, end;
	int start_node, end_node;
	int bridge_type;
	float terrain_clearance;
};

enum
{
	BRIDGE_FILE_HEADER_SIZE = 4,
	BRIDGE_FILE_RECORD_SIZE = 40,
};

// The file's bytes: 1 and the records, or 0 with the reason (a count that does not
// match the file's length, a type outside the table, a negative node, a coordinate that
// is not a number).
int read_bridge_file(const unsigned char *bytes, std::size_t size, std::vector<bridge_file_record> *records, std::string *error);
std::vector<std::uint8_t> encode_bridge_file(const std::vector<bridge_file_record> &records);

// "%s\route\bridge.dat" of the folder: a bridge for each record (none in mode 2, the
// second join transfer). A missing file is a map without bridges; a bad one is fatal,
// naming the file. load_bridges reads the session's map folder.
void load_bridges_in_folder(int mode, const char *folder);
void load_bridges(int mode);

void install_bridge_type(void);
void overload_bridge_functions(void);
void overload_bridge_message_responses(void);
