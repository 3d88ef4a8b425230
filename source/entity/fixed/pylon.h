#pragma once
// Electricity pylons: the power lines of the map's utility network, built on every
// machine from "route\utildata.nde" and "route\utildata.wp" at the start of a session
// and never sent as entities; only whether each one stands travels.
//

#include "source/entity/fixed/utility_network.h"

struct entity;

// Mode 0 at a campaign's load, 1 when joining; 2 makes none. The map folder is the
// session's; without one, or without "route\utildata.nde" in it, no pylon is made. A
// damaged file is fatal, naming it. Only as the server with transmission off.
void create_pylon_entities(int mode);
void create_pylon_entities_in_map_folder(int mode, const char *map_folder);
// Both files of one folder into a network; fatal on a damaged file. 0 when the node
// file is missing.
int load_utility_network(const char *map_folder, utility_network *network);

// The pylons of every line of a network read whole (node indices checked).
void create_pylon_lines(const utility_network *network);

// The pylon's heading along its line: between the previous point and the next; with
// no next pylon the end node stands in and the heading is turned round.
void set_pylon_heading(entity *pylon, const vec3d *previous, const vec3d *next, int has_follower);

void pack_pylon_alive_states(int pack_mode);
void unpack_pylon_alive_states(int pack_mode);

// The wire level limit at the range: wires of a lower level are drawn.
int get_pylon_wire_level_limit(float range);
// A wire's end on a pylon for the attachment point (x across, y up).
vec3d get_pylon_wire_point(const vec3d *position, float heading, float x, float y);
