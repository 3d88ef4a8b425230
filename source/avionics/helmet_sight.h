#pragma once
// The helmet sight: the entity nearest to the pilot's line of sight within a cone in
// front of the head; a locked target turns the head after it.

#include "engine/maths/maths.h"

struct entity;

struct helmet_sight_state
{
	int views_pushed;
	int target_locked;
	float cone_half_angle;
	float range;
};

extern helmet_sight_state helmet_sight;

// The pilot's head as the views keep it (installed by the views at start-up; without
// them the head sits at the gunship's position looking along its nose).
struct helmet_sight_view_functions
{
	// brings the head viewpoint up to date and gives it with the head's angles
	void (*get_pilot_head_viewpoint)(viewpoint *vp, float *heading, float *pitch);
	void (*set_pilot_head)(const viewpoint *vp, float heading, float pitch);
	void (*point_pilot_head_at_target)(entity *target);
	int (*get_closest_cockpit_view_mode)(float heading, float pitch);
	void (*push_numpad_cockpit_view_events)(void);
	void (*pop_numpad_cockpit_view_events)(void);
};

// Null restores the defaults; a null member keeps its default.
void set_helmet_sight_view_functions(const helmet_sight_view_functions *functions);
const helmet_sight_view_functions &get_helmet_sight_view_functions(void);

void initialise_helmet_sight(void);
void deinitialise_helmet_sight(void);
void activate_helmet_sight(void);
void deactivate_helmet_sight(void);
void update_helmet_sight(void);
void select_next_helmet_sight_target(void);
void select_previous_helmet_sight_target(void);
void initialise_falxon_helmet_sight(void);
// The pilot's head's heading and pitch off the nose, as the views keep them.
void get_pilot_head_angles(float *heading, float *pitch);
entity *find_helmet_sight_target(void);
int check_helmet_sight_target_visible(entity *en);
