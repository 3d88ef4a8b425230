#pragma once
// Fixed entities the world viewer places itself (a campaign's come with --campaign): the
// power lines of the demo map's utility network, and near the first line's river
// crossing a small town, an airbase with hangars and a radar, and a girder bridge. The
// entity system runs as the server, over the sector grid of its local-only entities.

#include <vector>

#include "engine/maths/maths.h"
#include "tools/worldview/world_view.h"

struct entity;

struct world_fixed_scene
{
	vec3d crossing;      // where the first power line crosses its valley
	vec3d along, across; // the line's direction and the one across it (level, unit)
	vec3d town, base, bridge;
	std::vector<entity *> buildings, hangars, bridge_pieces, pylons;
	entity *city, *radar, *tower;
};

// The entity system with its local-only entities (the sector grid among them) and the pylons
// of the current installation's first map; false without a utility network.
bool open_world_fixed_entities(int entity_count);
void close_world_fixed_entities(void);
void place_world_fixed_scene(world_fixed_scene *scene);
// One hit on each kind: three houses, a hangar, the radar, a pylon, a bridge deck.
void hit_world_fixed_scene(world_fixed_scene *scene);
// A viewpoint low over one part: 0 town, 1 base, 2 power line, 3 bridge.
world_eye get_world_fixed_eye(const world_fixed_scene *scene, int part);
extern const char *const world_fixed_part_names[4];

// A city of count buildings on a square grid around the centre, on the ground; its
// approximation shape may be 0.
entity *place_world_town(vec3d centre, int count, float spacing, int approximation_shape, std::vector<entity *> *buildings);
// Entities advanced by one update pass (what the flight loop runs between frames).
void update_world_fixed_entities(float seconds);
