// The high-level AI's functions as the entities reach them.

#include "source/entity/special/force/high_level_access.h"
#include "engine/system/hook_registry.h"

namespace
{
// Null pointers until something is installed; each call below tests its own pointer first, so a
// partly filled table is allowed.
high_level_ai_functions installed = {};
REGISTER_HOOK_TABLE(installed, "forces: high-level AI");
}

void install_high_level_ai_functions(const high_level_ai_functions *functions)
{
	// The table is copied, so the caller's need not outlive the call; null clears both pointers.
	installed = functions ? *functions : high_level_ai_functions{};
}

void forget_high_level_frontline_group(entity *group)
{
	if (installed.forget_frontline_group_cursor)
		installed.forget_frontline_group_cursor(group);
}

void request_keysite_strike_tasks(int side, entity *keysite, entity *originator)
{
	if (installed.generate_keysite_strike_tasks)
		installed.generate_keysite_strike_tasks(side, keysite, originator);
}
