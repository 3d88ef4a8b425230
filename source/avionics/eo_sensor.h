#pragma once
// The gunship's turreted electro-optical sensor: where it looks, whether its picture is
// usable, what it sees on its line of sight, its lock, its target steps and its turn
// towards the target that another system chose.

#include "engine/maths/maths.h"

struct entity;

struct eo_params
{
	int eo_sensor;
	float heading_offset;
	float min_heading_offset, max_heading_offset;
	float pitch_offset;
	float min_pitch_offset, max_pitch_offset;
	float max_range;
	int low_light;
	int on_target;
	int target_locked;
};

// An EO channel's fields of view: index 0 is the narrowest, 2 the widest.
struct eo_field_of_view
{
	int current;
	int smallest;
	int largest;
};

extern eo_params eo;
extern viewpoint eo_viewpoint;

void initialise_eo(void);
void activate_eo(void);
void deactivate_eo(void);
void get_eo_sensor_position(viewpoint *vp);
void update_eo_target(void);
void slave_eo_to_target(void);
void select_next_eo_target(void);
void select_previous_eo_target(void);
void update_eo_low_light(void);
entity *find_eo_boresight_target(void);
int check_eo_target_visible(entity *en);
