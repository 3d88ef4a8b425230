/*
 * Keeps the single table of campaign AI functions that group code calls; installing null puts the
 * empty table back, so callers still get a table.
 */
#include "source/entity/special/group/group_ai_access.h"
#include "engine/system/hook_registry.h"

namespace {

const group_ai_functions no_functions = {};
const group_ai_functions *installed = &no_functions;
REGISTER_HOOK_TABLE_POINTER(installed, &no_functions, "groups: AI");

}  // namespace

void install_group_ai_functions(const group_ai_functions *functions)
{
	installed = functions ? functions : &no_functions;
}

const group_ai_functions *get_group_ai_functions(void)
{
	return installed;
}
