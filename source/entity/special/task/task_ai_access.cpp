#include "source/entity/special/task/task_ai_access.h"

namespace {

const task_ai_functions *ai_functions;

}  // namespace

void install_task_ai_functions(const task_ai_functions *functions)
{
	ai_functions = functions;
}

entity *request_sead_task(int side, entity *sector, entity *originator)
{
	return ai_functions && ai_functions->create_sead_task ? ai_functions->create_sead_task(side, sector, originator) : nullptr;
}

entity *request_repair_task(int side, const vec3d *position, entity *originator)
{
	return ai_functions && ai_functions->create_repair_task ? ai_functions->create_repair_task(side, position, originator) : nullptr;
}

void request_engage_targets_in_area(entity *group, const vec3d *position, float radius, int target_type_mask)
{
	if (ai_functions && ai_functions->engage_targets_in_area)
		ai_functions->engage_targets_in_area(group, position, radius, target_type_mask);
}

void request_engage_group_members(entity *group, entity *enemy_group)
{
	if (ai_functions && ai_functions->engage_group_members)
		ai_functions->engage_group_members(group, enemy_group);
}
