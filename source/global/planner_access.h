#pragma once
// The planner as the modules below it, the front end's screens among them, reach it: its
// selection, its map's position and object marks, its exit prompt, and what the flight
// loop does with it. The start-up installs the planner's functions; until then each does
// nothing or answers none.

#include "engine/maths/maths.h"

struct entity;

struct planner_functions
{
	void (*initialise_planner)(void);
	void (*deinitialise_planner)(void);
	void (*clear_planner_selection)(void);
	entity *(*get_planner_base)(void);
	void (*set_planner_base)(entity *keysite);
	void (*set_planner_view_entity)(entity *en);
	// the selection lets go of an entity that is going
	void (*forget_planner_view_entity)(entity *en);
	void (*forget_planner_group)(entity *group);
	// an entity that is going: out of the selection, the map's lists and its route editing
	void (*forget_planner_entity)(entity *en);
	entity *(*get_planner_current_task)(void);
	entity *(*get_planner_current_group)(void);
	int (*mark_planner_map_object)(entity *en, int track);
	void (*set_planner_map_position)(const vec3d *position);
	void (*set_planner_map_zoom)(int zoom_level);
	void (*set_planner_map_exit_question_text)(const char *text);
	void (*set_planner_exit_questions_drawable)(int visible);
	// the flight loop: the key set-up of "planner events" (none until the planner is
	// installed, when the flight has no planner keys to push), the map screen brought up
	// (centred on the gunship when there is one), the timed functions, the whole map
	// shown, and one frame's redraw of the map while it is on top
	void (*set_planner_events)(void);
	void (*show_planner_map_screen)(void);
	// the map screen entered even when it is on top already, so that its screen function
	// runs (the planner entered from the flight with a gunship)
	void (*go_to_planner_map_screen)(void);
	// the planner's screen on top entered again (the planner without a gunship)
	void (*reenter_planner_screen)(void);
	void (*register_planner_update_functions)(void);
	void (*remove_planner_update_functions)(void);
	void (*show_whole_planner_map)(void);
	void (*mark_planner_map_redraw)(void);
	// the planner's pages: the mission and base pages brought up, the mission page's exit
	// prompt, and its lists refilled when the tasks change
	void (*push_mission_screen)(void);
	void (*push_base_screen)(void);
	void (*set_mission_exit_question_text)(const char *text);
	void (*update_mission_screen)(void);
};

// Null restores the defaults; a null member keeps its default.
void set_planner_functions(const planner_functions *functions);
const planner_functions &get_planner_functions(void);
