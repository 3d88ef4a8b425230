/*
 * Lets other modules call the front end's session code through a table of function pointers. The
 * table starts with functions that do nothing, the setter lays the given ones over them, and the
 * getter hands out the result, so its members can be called without testing them for null.
 */
#include "source/global/front_end_sessions.h"
#include "engine/system/hook_registry.h"

namespace
{
const char *no_text(void)
{
	// Null rather than an empty string, so callers test the answer before using it as text.
	return nullptr;
}

void nothing(void) {}

int none(void)
{
	return 0;
}

const front_end_session_functions defaults = {
	.get_session_map_directory = no_text,
	.get_session_campaign_file_name = no_text,
	.get_current_session_title = no_text,
	.leave_current_session = nothing,
	.get_current_session_type = none,
	.start_current_session = none,
};
front_end_session_functions installed = defaults;
REGISTER_HOOK_TABLE_WITH_DEFAULTS(installed, defaults, "front end sessions");
}

void set_front_end_session_functions(const front_end_session_functions *functions)
{
	// Starting from the defaults keeps an earlier installation's functions from surviving where
	// the new table has null.
	installed = defaults;
	if (!functions)
		return;
	if (functions->get_session_map_directory)
		installed.get_session_map_directory = functions->get_session_map_directory;
	if (functions->get_session_campaign_file_name)
		installed.get_session_campaign_file_name = functions->get_session_campaign_file_name;
	if (functions->get_current_session_title)
		installed.get_current_session_title = functions->get_current_session_title;
	if (functions->leave_current_session)
		installed.leave_current_session = functions->leave_current_session;
	if (functions->get_current_session_type)
		installed.get_current_session_type = functions->get_current_session_type;
	if (functions->start_current_session)
		installed.start_current_session = functions->start_current_session;
}

const front_end_session_functions &get_front_end_session_functions(void)
{
	return installed;
}
