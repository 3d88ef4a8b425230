#pragma once
// The weapons' world: a flat 4 x 2 sector map of land at height 0 (loaded terrain, so
// the flight's ground tests run), the mobile world's sectors, and "armed" stand-ins of
// their own entity type that carry a weapon configuration, launch, and are struck (their
// COLLISION response goes through the damage model). Server model, fixed frame time.

#include <gtest/gtest.h>

#include "source/entity/mobile/weapon/weapon.h"
#include "tests/mobile/mobile_world.h"
#include "tests/terrain/terrain_fixture.h"

struct test_armed
{
	mobile mob;
	list_root launched_weapon_root;
	list_root task_dependent_root;   // the tasks and waypoints that have it as their objective
	weapon_package_status status[NUM_WEAPON_PACKAGES];
	int config;
	int selected;
	int damage_level;
	int warhead_class;
	int player;
	int vehicle;
	int helicopter;
	int airborne;
	int los;
	int ready;
	int selected_ready;
	int vectors_valid;
	float burst_timer;
	float view_interest;
	vec3d weapon_vector;
	vec3d weapon_to_target_vector;
	struct object_3d_instance *instance;   // none unless a test gives it a shape
};

enum { TEST_ARMED_TYPE = ENTITY_TYPE_ANTI_AIRCRAFT };

inline test_armed *get_test_armed(entity *en)
{
	return static_cast<test_armed *>(en->raw);
}

void install_weapon_world_types(void);
// An armed stand-in at the position facing the heading, loaded with the configuration
// (0: none), side 1, damage level 3000, a hard target (class 1024); its air scan window
// (for a vehicle) is 0 to 200 m, its radar altitude its height.
entity *create_test_armed(const vec3d &position, float heading, int config);
// One simulation update of every entity on the update list at the frame time.
void update_weapon_world(float frame_time);
// The session left and the next one started: every entity destroyed, the entity system
// made again with the world's types, local-only entities (creation pass) and sectors.
void remake_weapon_world(int local_only_pass);

struct weapon_world_fixture : terrain_fixture
{
	void SetUp() override;
	void TearDown() override;
};
