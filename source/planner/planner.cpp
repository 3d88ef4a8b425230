// The planner's selection, the refresh of its buttons, its timed functions, and the
// planner as the flight loop and the modules below the front end reach it.

#include "source/planner/planner.h"

#include <cstdio>

#include "engine/ui/ui_manager.h"
#include "engine/ui/ui_object.h"
#include "source/entity/special/session/session.h"
#include "source/entity/system/en_funcs.h"
#include "source/entity/system/en_world.h"
#include "source/flight/flight.h"
#include "source/entity/system/entity.h"
#include "source/global/planner_access.h"
#include "source/comms/comms.h"
#include "source/global/game_state.h"
#include "source/global_options.h"
#include "source/planner/planner_pages.h"
#include "source/update/update.h"

namespace
{
entity *planner_task, *planner_group, *planner_base, *planner_view_entity;

struct planner_update_entry
{
	update_function function;
	float period, first_countdown;
};

// The base page's pair; the status and mission pages register their own.
const planner_update_entry base_page_updates[] = {
	{update_base_page, 5.0f, 2.0f},
	{update_base_page_clock, 1.0f, 0.0f},
};
}

// ---- the selection ----

void set_planner_task(entity *task)
{
	planner_task = task;
	refresh_planner_pages();
}

void set_planner_group(entity *group)
{
	planner_group = group;
	refresh_planner_pages();
}

void set_planner_base(entity *keysite)
{
	planner_base = keysite;
	refresh_planner_pages();
}

void set_planner_view_entity(entity *en)
{
	planner_view_entity = en;
	refresh_planner_pages();
}

entity *get_planner_task(void)
{
	return planner_task;
}

entity *get_planner_group(void)
{
	return planner_group;
}

entity *get_planner_base(void)
{
	return planner_base;
}

entity *get_planner_view_entity(void)
{
	return planner_view_entity;
}

void clear_planner_selection(void)
{
	planner_task = planner_group = planner_base = planner_view_entity = nullptr;
}

// Whatever the selection holds of a going entity is cleared, the base too, so that no
// page reads an entity whose slot was given to another.
void forget_planner_entity(entity *en)
{
	if (!en)
		return;
	remove_planner_map_object(en);
	remove_deleted_planner_waypoint(en);
	if (get_planner_selected_waypoint() == en)
		set_planner_selected_waypoint(nullptr);
	if (planner_task == en)
		set_planner_task(nullptr);
	if (planner_group == en)
		set_planner_group(nullptr);
	if (planner_base == en)
		set_planner_base(nullptr);
	if (planner_view_entity == en)
		set_planner_view_entity(nullptr);
}

int planner_tour_of_duty_shown(void)
{
	return gametype == GAME_TYPE_DYNAMIC_CAMPAIGN && !get_comms_connection_list() && global_options.tour_of_duty_on;
}

void show_planner_tour_of_duty_clock(ui_object *clock)
{
	if (!session_entity || !clock)
		return;
	int hours, minutes, seconds;
	convert_seconds_to_int_clock_time(get_local_entity_float_value(session_entity, FLOAT_TYPE_TOUR_OF_DUTY_TIME), &hours, &minutes, &seconds);
	char text[64];
	std::snprintf(text, sizeof text, "Tour of duty %02d:%02d:%02d", hours, minutes, seconds);
	set_ui_object_text(clock, text);
}

ui_object *make_planner_caption(ui_object *parent, int x, int y, const char *text)
{
	return create_ui_object(UI_TYPE_TEXT, UI_ATTR_PARENT, parent, UI_ATTR_POSITION, x, y, UI_ATTR_TEXT, text, UI_ATTR_FONT, 10,
		UI_ATTR_STATE_TYPE, UI_STATE_TYPE_CANCEL, UI_ATTR_END);
}

// The base page's rules, the mission page's, the map's, then the status page's.
void refresh_planner_pages(void)
{
	refresh_base_page();
	refresh_mission_page();
	refresh_planner_map_buttons();
	refresh_status_page();
}

// ---- timed functions ----

namespace
{
// A function already listed stays listed once, with its running countdown: the second
// node, the newest, is the one taken out again.
void register_planner_update(const planner_update_entry &e)
{
	if (!register_update_function(e.function, e.period, e.first_countdown))
		unregister_update_function(e.function);
}
}

void register_planner_update_function(void (*function)(void), float period, float first_countdown)
{
	register_planner_update(planner_update_entry {function, period, first_countdown});
}

void register_planner_update_functions(void)
{
	for (const planner_update_entry &e : base_page_updates)
		register_planner_update(e);
	register_status_page_update_functions();
	register_mission_page_update_functions();
}

void remove_planner_update_functions(void)
{
	for (const planner_update_entry &e : base_page_updates)
		unregister_update_function(e.function);
	remove_status_page_update_functions();
	remove_mission_page_update_functions();
}

// ---- the flight's planner ----

void initialise_planner(void)
{
	initialise_planner_map();
}

void deinitialise_planner(void)
{
	deinitialise_planner_map();
}

namespace
{
void forget_view_entity(entity *en)
{
	if (en && planner_view_entity == en)
		set_planner_view_entity(nullptr);
}

void forget_group(entity *group)
{
	if (group && planner_group == group)
		set_planner_group(nullptr);
}

int mark_object(entity *en, int track)
{
	return mark_planner_map_object(en, track);
}

void show_map_screen(void)
{
	ui_object *screen = get_planner_map_screen();
	if (screen && get_ui_top_screen() != screen)
		push_ui_screen(screen);
}

// Entering the map screen runs its screen function even when it is on top: the pages'
// buttons are refreshed and a map tool left from the last visit is let go.
void go_to_map_screen(void)
{
	push_ui_screen(get_planner_map_screen());
}

void reenter_top_screen(void)
{
	if (ui_object *top = get_ui_top_screen())
		push_ui_screen(top);
}

void show_whole_map(void)
{
	set_planner_map_extent(minimum_map_x, minimum_map_z, maximum_map_x, maximum_map_z);
}

void mark_map_redraw(void)
{
	ui_object *screen = get_planner_map_screen();
	if (screen && get_ui_top_screen() == screen)
		set_ui_object_redraw(get_planner_map_area(), 1);
}
}

void install_planner_functions(void)
{
	planner_functions functions = {};
	functions.initialise_planner = initialise_planner;
	functions.deinitialise_planner = deinitialise_planner;
	functions.clear_planner_selection = clear_planner_selection;
	functions.get_planner_base = get_planner_base;
	functions.set_planner_base = set_planner_base;
	functions.set_planner_view_entity = set_planner_view_entity;
	functions.forget_planner_view_entity = forget_view_entity;
	functions.forget_planner_group = forget_group;
	functions.forget_planner_entity = forget_planner_entity;
	functions.get_planner_current_task = get_planner_task;
	functions.get_planner_current_group = get_planner_group;
	functions.mark_planner_map_object = mark_object;
	functions.set_planner_map_position = set_planner_map_position;
	functions.set_planner_map_zoom = set_planner_map_zoom;
	functions.set_planner_map_exit_question_text = set_planner_map_exit_question_text;
	functions.set_planner_exit_questions_drawable = set_planner_exit_questions_drawable;
	functions.set_planner_events = set_planner_events;
	functions.show_planner_map_screen = show_map_screen;
	functions.go_to_planner_map_screen = go_to_map_screen;
	functions.reenter_planner_screen = reenter_top_screen;
	functions.register_planner_update_functions = register_planner_update_functions;
	functions.remove_planner_update_functions = remove_planner_update_functions;
	functions.show_whole_planner_map = show_whole_map;
	functions.mark_planner_map_redraw = mark_map_redraw;
	functions.push_mission_screen = push_mission_page;
	functions.push_base_screen = push_base_page;
	functions.set_mission_exit_question_text = set_mission_exit_question_text;
	functions.update_mission_screen = update_shown_mission_screen;
	set_planner_functions(&functions);
}
