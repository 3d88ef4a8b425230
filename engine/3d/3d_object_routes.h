#pragma once
// What the object database knows of an object beyond its geometry: the route graphs of
// its route sub-objects and its parts. The route graphs come from "3droute.bin" beside
// the object files (little-endian):
//
//   int32 graph count, then per graph:
//     int32 object 3D index (1..1468), int32 sub-object id (0..190),
//     int32 point count, points (three float32 each, offsets from the object),
//     int32 segment count, segments (two uint16 point numbers each),
//     int32 group count, groups (uint16 segment count, uint8 red, green, blue);
//   the groups' segment counts add up to the segment count.
//
// The parts are the scene's placement records: kind the part's object 3D index, the
// offset from the object, and the first further value the heading (float32 bits, radians).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/maths/maths.h"

struct object_3d_route_group
{
	int segment_count;
	unsigned char red, green, blue;   // (0, 0, 0) black: the starts; (0, 255, 0) green: the main line
};

struct object_3d_route_graph
{
	std::vector<vec3d> points;                    // offsets from the object
	std::vector<int> segments;                    // two point numbers a segment
	std::vector<object_3d_route_group> groups;    // the segments in order, group by group
};

struct object_3d_route_graph_entry
{
	int object_3d_index;
	int sub_object_id;
	object_3d_route_graph graph;
};

struct object_3d_part
{
	int object_3d_index;
	vec3d offset;
	float heading;
};

// 0 with the reason for bytes that are not a whole route graph file.
int parse_object_3d_route_graphs(const std::uint8_t *bytes, std::size_t size, std::vector<object_3d_route_graph_entry> *entries,
	const char **error);
std::vector<std::uint8_t> make_object_3d_route_graph_bytes(const std::vector<object_3d_route_graph_entry> &entries);

// A file that cannot be opened or parsed is fatal, naming it.
void load_object_3d_route_graphs(const char *path);
void set_object_3d_route_graphs(const std::vector<object_3d_route_graph_entry> &entries);
void unload_object_3d_route_graphs(void);

// None when the object has no graph for that sub-object.
const object_3d_route_graph *get_object_3d_route_graph(int object_3d_index, int sub_object_id);

// The parts of a loaded object: placement records naming no object are not parts.
int get_object_3d_part_count(int object_3d_index);
// 1 and the n-th part (from 0), else 0.
int get_object_3d_part(int object_3d_index, int n, object_3d_part *part);
