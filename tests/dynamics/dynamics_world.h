#pragma once
// The flight model's test world: a flat land map of 6 x 6 sectors at a given height (or
// the demo installation's map and 3D objects),
// the entity system with the mobile world's types, and the stand-in helicopter (the
// mobile world's aircraft with the rotor, auto pilot and damage attributes the flight
// model reads and writes, and a kill that only marks it dead).

#include <gtest/gtest.h>

#include <string>

#include "engine/input/joystick.h"

#include "source/dynamics/dynamics.h"
#include "tests/mobile/mobile_world.h"
#include "tests/terrain/terrain_fixture.h"

// The stand-in's own attributes, per entity index.
struct stand_in_helicopter_state
{
	float main_rotor_rpm, main_rotor_pitch, main_rotor_roll, main_rotor_coning, tail_rotor_rpm;
	int auto_pilot, main_rotor_damaged, tail_rotor_damaged, kills;
};

stand_in_helicopter_state &get_stand_in_state(entity *en);

// Adds the stand-in's attributes to the mobile world's aircraft type.
void install_stand_in_helicopter(void);

// The player's gunship: a stand-in Falxon at the position, navigating (or landed), alive.
entity *create_stand_in_gunship(const vec3d &position, int landed);

// Collision points of the tests: four wheels 1.5 below the origin and two rotor points.
void set_stand_in_collision_points(void);

struct DynamicsTest : terrain_fixture
{
	entity *gunship = nullptr;
	// The installation whose map and 3D objects the world uses; empty: the flat map.
	std::string installation_root;
	void SetUp() override;
	void TearDown() override;
	// Loads the flat map with its ground at the height.
	void load_flat_map(int height);
	// Loads a map whose every sector rises from the height on its south edge by the rise
	// on its north edge.
	void load_sloped_map(int height, int rise);
	// Sets the flight model up for a stand-in gunship at the position.
	void fly(const vec3d &position, int landed);
	// n frames of the flight model at the frame time.
	void run_frames(int n, float frame_time);
};
