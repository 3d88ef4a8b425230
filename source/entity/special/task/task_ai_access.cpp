/*
 * Routes the entities' requests for tasks through one pointer to a table of functions. The pointer
 * starts on a table whose functions return null or 0 and do nothing else, so a request made before
 * an install is harmless and no caller tests the pointer. Four requests have wrappers here; the
 * other functions are reached through task_ai().
 */
#include "source/entity/special/task/task_ai_access.h"
#include "engine/system/hook_registry.h"

namespace {

entity *no_sector_task(int, entity *, entity *) { return nullptr; }
entity *no_position_task(int, const vec3d *, entity *) { return nullptr; }
void no_area_engagement(entity *, const vec3d *, float, int) {}
void no_group_engagement(entity *, entity *) {}
int no_suitability(int, int) { return 0; }
entity *no_recon_task(int, const vec3d *, const vec3d *, entity *) { return nullptr; }
entity *no_supply_task(entity *, entity *, int, entity *) { return nullptr; }
entity *no_keysite_task(int, entity *) { return nullptr; }
int no_assignment(entity *, entity *, int) { return 0; }
entity *no_task(int, int, int, entity *, float, float, float, entity *, float, const vec3d *, entity *const *, const int *, const int *, int, entity *)
{
	return nullptr;
}
entity *no_ground_movement_task(int, entity *, int, int) { return nullptr; }

// Each member needs an entry, because the calls go through without a null test. Members of the
// same signature share a function: no_sector_task serves the SEAD, scout, ground strike and
// intercept entries.
const task_ai_functions no_task_ai = {
	.create_sead_task = no_sector_task,
	.create_repair_task = no_position_task,
	.engage_targets_in_area = no_area_engagement,
	.engage_group_members = no_group_engagement,
	.get_group_task_suitability = no_suitability,
	.create_recon_task = no_recon_task,
	.create_scout_task = no_sector_task,
	.create_ground_strike_task = no_sector_task,
	.create_rescue_task = no_position_task,
	.create_intercept_task = no_sector_task,
	.create_pick_up_and_drop_off_task = no_supply_task,
	.create_combat_air_patrol_task = no_keysite_task,
	.create_farp_recon_task = no_keysite_task,
	.assign_task_to_group = no_assignment,
	.create_task = no_task,
	.create_ground_movement_task = no_ground_movement_task,
};

const task_ai_functions *ai_functions = &no_task_ai;
REGISTER_HOOK_TABLE_POINTER(ai_functions, &no_task_ai, "tasks: AI");

}  // namespace

void install_task_ai_functions(const task_ai_functions *functions)
{
	// Null brings the do-nothing table back. Only the pointer is kept, so the installed table must
	// outlive its use.
	ai_functions = functions ? functions : &no_task_ai;
}

const task_ai_functions &task_ai(void)
{
	// A reference held across a later install still names the former table.
	return *ai_functions;
}

entity *request_sead_task(int side, entity *sector, entity *originator)
{
	// Null means no task was made, as with the default table.
	return ai_functions->create_sead_task(side, sector, originator);
}

entity *request_repair_task(int side, const vec3d *position, entity *originator)
{
	return ai_functions->create_repair_task(side, position, originator);
}

void request_engage_targets_in_area(entity *group, const vec3d *position, float radius, int target_type_mask)
{
	ai_functions->engage_targets_in_area(group, position, radius, target_type_mask);
}

void request_engage_group_members(entity *group, entity *enemy_group)
{
	ai_functions->engage_group_members(group, enemy_group);
}
