/*
 * Holds one table of function pointers between the planner and the modules that call it. Callers
 * fetch it with get_planner_functions and call through a member, while set_planner_functions
 * rebuilds it from the defaults and whatever the installer supplies. Every member but
 * set_planner_events has a default that can be called, so that one has to be tested for null
 * first. A new member needs an entry in the struct, in the defaults and among the take calls.
 */
#include "source/global/planner_access.h"
#include "engine/system/hook_registry.h"

namespace
{
void nothing(void) {}
entity *none(void) { return nullptr; }
void ignore_entity(entity *) {}
int not_marked(entity *, int) { return 0; }
void ignore_position(const vec3d *) {}
void ignore_text(const char *) {}
void ignore_value(int) {}

// A member left out of this list would start as null, and a call through it before the planner is
// installed would crash.
const planner_functions defaults = {
	.initialise_planner = nothing,
	.deinitialise_planner = nothing,
	.clear_planner_selection = nothing,
	.get_planner_base = none,
	.set_planner_base = ignore_entity,
	.set_planner_view_entity = ignore_entity,
	.forget_planner_view_entity = ignore_entity,
	.forget_planner_group = ignore_entity,
	.forget_planner_entity = ignore_entity,
	.get_planner_current_task = none,
	.get_planner_current_group = none,
	.mark_planner_map_object = not_marked,
	.set_planner_map_position = ignore_position,
	.set_planner_map_zoom = ignore_value,
	.set_planner_map_exit_question_text = ignore_text,
	.set_planner_exit_questions_drawable = ignore_value,
	.set_planner_events = nullptr,
	.show_planner_map_screen = nothing,
	.go_to_planner_map_screen = nothing,
	.reenter_planner_screen = nothing,
	.register_planner_update_functions = nothing,
	.remove_planner_update_functions = nothing,
	.show_whole_planner_map = nothing,
	.mark_planner_map_redraw = nothing,
	.push_mission_screen = nothing,
	.push_base_screen = nothing,
	.set_mission_exit_question_text = ignore_text,
	.update_mission_screen = nothing,
};
planner_functions installed = defaults;
REGISTER_HOOK_TABLE_WITH_DEFAULTS(installed, defaults, "planner access");

// Both parameters share one type, so pairing members of different signatures fails to compile.
// Members of the same signature, such as push_mission_screen and push_base_screen, would compile
// even if crossed, so each call has to name the same member twice.
template <typename T>
void take(T &to, T from)
{
	if (from)
		to = from;
}
}

void set_planner_functions(const planner_functions *functions)
{
	// A second installation replaces the first whole: if the first gave get_planner_base and the
	// second leaves it null, the answer is null again.
	installed = defaults;
	if (!functions)
		return;
	take(installed.initialise_planner, functions->initialise_planner);
	take(installed.deinitialise_planner, functions->deinitialise_planner);
	take(installed.clear_planner_selection, functions->clear_planner_selection);
	take(installed.get_planner_base, functions->get_planner_base);
	take(installed.set_planner_base, functions->set_planner_base);
	take(installed.set_planner_view_entity, functions->set_planner_view_entity);
	take(installed.forget_planner_view_entity, functions->forget_planner_view_entity);
	take(installed.forget_planner_group, functions->forget_planner_group);
	take(installed.forget_planner_entity, functions->forget_planner_entity);
	take(installed.get_planner_current_task, functions->get_planner_current_task);
	take(installed.get_planner_current_group, functions->get_planner_current_group);
	take(installed.mark_planner_map_object, functions->mark_planner_map_object);
	take(installed.set_planner_map_position, functions->set_planner_map_position);
	take(installed.set_planner_map_zoom, functions->set_planner_map_zoom);
	take(installed.set_planner_map_exit_question_text, functions->set_planner_map_exit_question_text);
	take(installed.set_planner_exit_questions_drawable, functions->set_planner_exit_questions_drawable);
	// A null here leaves the member null, since its default is null too.
	take(installed.set_planner_events, functions->set_planner_events);
	take(installed.show_planner_map_screen, functions->show_planner_map_screen);
	take(installed.go_to_planner_map_screen, functions->go_to_planner_map_screen);
	take(installed.reenter_planner_screen, functions->reenter_planner_screen);
	take(installed.register_planner_update_functions, functions->register_planner_update_functions);
	take(installed.remove_planner_update_functions, functions->remove_planner_update_functions);
	take(installed.show_whole_planner_map, functions->show_whole_planner_map);
	take(installed.mark_planner_map_redraw, functions->mark_planner_map_redraw);
	take(installed.push_mission_screen, functions->push_mission_screen);
	take(installed.push_base_screen, functions->push_base_screen);
	take(installed.set_mission_exit_question_text, functions->set_mission_exit_question_text);
	take(installed.update_mission_screen, functions->update_mission_screen);
}

const planner_functions &get_planner_functions(void)
{
	// The reference shows later installations as well; a function pointer copied out of it does
	// not.
	return installed;
}
