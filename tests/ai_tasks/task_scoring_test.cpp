// What task assignment and generation decide without a world: how well a group type
// suits a task type and at what distance cost, the combat air patrol's corners, the
// route point of a player's task, and the refusal of every entry point on a client.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "engine/maths/maths.h"
#include "source/ai/task_assignment.h"
#include "source/ai/task_generation.h"
#include "source/entity/special/force/force_names.h"
#include "source/entity/special/group/group.h"
#include "source/entity/special/task/task_names.h"
#include "source/entity/system/en_world.h"
#include "source/entity/system/entity.h"
#include "source/global/comms_model.h"
#include "tests/support/test_support.h"

namespace {

struct suitability_case
{
	int group_type;
	int task_type;
	int sum;
};

TEST(TaskSuitability, IsTheSumOfTheSevenDifferencesBetweenGroupRatingsAndTaskProfile)
{
	// attack helicopters {3,8,3,1,4,7,6} and recon/attack {3,4,3,1,4,8,7} against the
	// recon profile {1,1,0,4,5,5,10} and the scout profile {3,2,0,4,4,5,6}
	const suitability_case cases[] = {
		{GROUP_ATTACK_HELICOPTER, TASK_RECON, 2 + 7 + 3 + 3 + 1 + 2 + 4},
		{GROUP_RECON_ATTACK_HELICOPTER, TASK_RECON, 2 + 3 + 3 + 3 + 1 + 3 + 3},
		{GROUP_ATTACK_HELICOPTER, TASK_SCOUT, 0 + 6 + 3 + 3 + 0 + 2 + 0},
		{GROUP_RECON_ATTACK_HELICOPTER, TASK_SCOUT, 0 + 2 + 3 + 3 + 0 + 3 + 1},
	};
	for (const suitability_case &c : cases)
	{
		SCOPED_TRACE(entity_sub_type_group_names[c.group_type]);
		SCOPED_TRACE(entity_sub_type_task_names[c.task_type]);
		EXPECT_EQ(get_group_task_suitability(c.group_type, c.task_type), c.sum);
	}
}

TEST(TaskSuitability, TheDistanceCostsAKilometrePerMovementRangeStep)
{
	// attack helicopters have range 6, recon/attack 7
	EXPECT_FLOAT_EQ(get_group_task_score(GROUP_ATTACK_HELICOPTER, TASK_RECON, 0.0f), 22.0f);
	EXPECT_FLOAT_EQ(get_group_task_score(GROUP_ATTACK_HELICOPTER, TASK_RECON, 6000.0f), 23.0f);
	EXPECT_FLOAT_EQ(get_group_task_score(GROUP_RECON_ATTACK_HELICOPTER, TASK_RECON, 28000.0f), 22.0f);
	// the better-suited type loses once it is far enough away
	EXPECT_LT(get_group_task_score(GROUP_ATTACK_HELICOPTER, TASK_RECON, 6000.0f),
		get_group_task_score(GROUP_RECON_ATTACK_HELICOPTER, TASK_RECON, 40000.0f));
}

TEST(TaskSuitability, AGroupTypeThatDoesNotMoveIsNeverTheBest)
{
	ASSERT_EQ(group_database[GROUP_ANTI_AIRCRAFT].suitability[MOVEMENT_RANGE], 0);
	for (int task_type : {TASK_ADVANCE, TASK_ENGAGE, TASK_RECON})
	{
		const float score = get_group_task_score(GROUP_ANTI_AIRCRAFT, task_type, 0.0f);
		EXPECT_FALSE(score < FLT_MAX) << entity_sub_type_task_names[task_type];
	}
}

// The seed whose next draw of the shared generator is the value.
int seed_drawing(int value)
{
	for (int seed = 1;; seed++)
	{
		set_random_seed(seed);
		if (get_random_value() == value)
			return seed;
	}
}

TEST(CombatAirPatrol, AnAngleOfAQuarterTurnPutsTheCornersOnTheEastWestLine)
{
	// the first draw 24576 gives r = 8192, the angle pi x 8192 / 16384
	const int seed = seed_drawing(24576);
	set_random_seed(seed);
	const vec3d keysite = {0.0f, 120.0f, 0.0f};
	vec3d corners[4];
	get_combat_air_patrol_points(&keysite, corners);
	for (int i = 0; i < 4; i++)
	{
		SCOPED_TRACE(i);
		EXPECT_NEAR(corners[i].z, 0.0f, 1.0f);
		EXPECT_EQ(corners[i].y, 120.0f);
		const float east = i < 2 ? corners[i].x : -corners[i].x;
		EXPECT_GE(east, 6000.0f);
		EXPECT_LE(east, 10000.0f);
	}
}

TEST(CombatAirPatrol, CornersLieInTheirQuadrantsBetweenSixAndTenKilometresOut)
{
	const vec3d keysite = {50000.0f, 80.0f, 40000.0f};
	for (int seed : {3, 77, 1234, 98765})
	{
		SCOPED_TRACE(seed);
		set_random_seed(seed);
		const int first = get_random_value() - 16384;
		const float a = 3.14159265f * (float)first / 16384.0f;
		set_random_seed(seed);
		vec3d c[4];
		get_combat_air_patrol_points(&keysite, c);
		const float s = std::sin(a), co = std::cos(a);
		// each offset is the angle's sine or cosine times a radius of 6 to 10 km
		const float dx[4] = {c[0].x - keysite.x, c[1].x - keysite.x, -(c[2].x - keysite.x), -(c[3].x - keysite.x)};
		const float dz[4] = {c[0].z - keysite.z, -(c[1].z - keysite.z), -(c[2].z - keysite.z), c[3].z - keysite.z};
		for (int i = 0; i < 4; i++)
		{
			if (std::fabs(s) > 0.1f)
			{
				EXPECT_GE(dx[i] / s, 5999.0f);
				EXPECT_LE(dx[i] / s, 10001.0f);
			}
			if (std::fabs(co) > 0.1f)
			{
				EXPECT_GE(dz[i] / co, 5999.0f);
				EXPECT_LE(dz[i] / co, 10001.0f);
			}
		}
		// nine draws each
		set_random_seed(seed);
		for (int i = 0; i < 9; i++)
			get_random_value();
		const int after = get_random_seed();
		set_random_seed(seed);
		get_combat_air_patrol_points(&keysite, c);
		EXPECT_EQ(get_random_seed(), after);
	}
}

struct player_point_case
{
	vec3d target;
	vec3d point;
};

TEST(PlayerTask, TheRoutePointIsTenKilometresTowardsTheMapCentre)
{
	set_map_dimensions(32, 32, 4096);
	const float mx = middle_map_x, mz = middle_map_z;
	const player_point_case cases[] = {
		{{1000.0f, 5.0f, 2000.0f}, {11000.0f, 5.0f, 12000.0f}},
		{{120000.0f, 0.0f, 100000.0f}, {110000.0f, 0.0f, 90000.0f}},
		{{1000.0f, 0.0f, 120000.0f}, {11000.0f, 0.0f, 110000.0f}},
		// on the centre line it goes towards +x and +z
		{{mx, 0.0f, mz}, {mx + 10000.0f, 0.0f, mz + 10000.0f}},
	};
	for (const player_point_case &c : cases)
	{
		vec3d p;
		get_player_task_route_point(&c.target, &p);
		EXPECT_FLOAT_EQ(p.x, c.point.x);
		EXPECT_FLOAT_EQ(p.y, c.point.y);
		EXPECT_FLOAT_EQ(p.z, c.point.z);
	}
}

TEST(TaskEntryPoints, AreRefusedOnAClient)
{
	set_fatal_errors_throw(true);
	const int model = get_comms_model();
	set_comms_model(COMMS_MODEL_CLIENT);
	const char *text = "get_comms_model () == COMMS_MODEL_SERVER";
	EXPECT_FATAL(update_task_assignment(), text);
	EXPECT_FATAL(assign_task_from_list(LIST_TYPE_AIR_TASK, LIST_TYPE_AIR_REGISTRY), text);
	EXPECT_FATAL(get_best_group_for_task(LIST_TYPE_AIR_REGISTRY, nullptr), text);
	EXPECT_FATAL(assign_task_to_group(nullptr, nullptr, -1), text);
	const vec3d p = {1000.0f, 0.0f, 1000.0f};
	EXPECT_FATAL(create_repair_task(SIDE_BLUE_FORCE, &p, nullptr), text);
	set_comms_model(model);
}

}  // namespace
