/*
 * Forwards frontline and keysite requests through one installed table of functions. The table
 * pointer and the entry needed are both tested before each call, so a request made too early does
 * nothing or returns none or 0.
 */
#include "source/entity/special/force/force_ai_access.h"
#include "engine/system/hook_registry.h"

namespace {

const force_ai_functions *ai_functions;
REGISTER_HOOK_TABLE_POINTER(ai_functions, nullptr, "forces: AI");

}  // namespace

void install_force_ai_functions(const force_ai_functions *functions)
{
	ai_functions = functions;
}

void rebuild_all_force_frontlines(void)
{
	if (ai_functions && ai_functions->build_all_force_frontlines)
		ai_functions->build_all_force_frontlines();
}

entity *find_closest_keysite(int keysite_sub_type, int side, const vec3d *position, float range, float *distance)
{
	// Written before the table is tested, so the distance reads as very far when nothing can
	// answer.
	if (distance)
		*distance = 1.0e8f;
	if (!ai_functions || !ai_functions->get_closest_keysite)
		return nullptr;
	return ai_functions->get_closest_keysite(keysite_sub_type, side, position, range, distance);
}

int take_force_frontline_sector(entity *force, entity *sector)
{
	if (!ai_functions || !ai_functions->add_force_frontline_sector)
		return 0;
	return ai_functions->add_force_frontline_sector(force, sector);
}
