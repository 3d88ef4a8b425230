#pragma once
// What the building groups share: blocks with windows, roofs, arched hangars, rubble
// for the destroyed forms and the finishing of a building scene.

#include <cstdint>
#include <vector>

#include "tools/fxgen/gen_objects.h"

// A small generator of numbers from a seed, so that each building is the same every run.
struct building_random
{
	std::uint32_t seed;
	float next(void);                      // 0 .. 1
	float between(float low, float high);
	int below(int n);
};

std::uint32_t hash_name(const char *name);

// A block from x0..x1, z0..z1, y0..y1 with a flat roof; floors of windows when floor_height > 0.
void add_block(model_mesh &m, float x0, float x1, float z0, float z1, float y0, float y1, const model_style &walls, const model_style &roof, const model_style &windows, float floor_height);
// A hip roof over a rectangle rising to a ridge (or a point when the rectangle is square).
void add_hip_roof(model_mesh &m, float x0, float x1, float z0, float z1, float eave, float height, const model_style &roof);
// An arched hangar along z: width, length, height, with its end walls.
void add_arched_hall(model_mesh &m, const model_frame &f, float width, float length, float height, const model_style &roof, const model_style &ends);
// A low heap of broken walls and rubble over a footprint.
void add_rubble(model_mesh &m, float x0, float x1, float z0, float z1, float height, const model_style &walls, std::uint32_t seed);

// A building scene: the main object, a simple far object, a target point on top and,
// with a destroyed index, its ruin.
struct building_parts
{
	model_mesh mesh;
	model_mesh far;                 // empty: a box of the mesh's bounds
	std::vector<model_node> nodes;
	std::vector<file_sprite_light> lights;
	std::vector<file_placement> parts;    // object, offset and heading (float bits) of each
	model_style wall_colour;        // for the far box and the ruin
	model_style roof_colour;
};

void finish_building(object_set &set, int index, const char *name, building_parts &b, int destroyed_index, const char *destroyed_name);
