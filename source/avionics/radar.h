/*
 * Gives the ground and air radar the same shape: one radar_params block each, and matching calls
 * to activate, deactivate, update and step through targets. The sweep helpers take the block by
 * pointer, so they can work on either radar. Angles are in radians, with a full circle of two pi.
 */
#pragma once
// The ground and air radars both gunships carry: a beam sweeping across an arc around a
// datum bearing from the nose puts what it finds on the gunship target list and keeps a
// target chosen.

#include "engine/maths/maths.h"

struct entity;

constexpr float radar_full_circle = 6.2831855f;

struct radar_params
{
	float scan_range;
	float scan_datum;
	float scan_arc_size;
	float sweep_offset;
	float sweep_rate;
	float sweep_direction;
	float reserved;
	int show_allied_targets;
	int target_locked;
	int auto_target;
	int sweep_mode;
	int target_priority;
};

// The values count up from zero, so they can index radar_sweep_mode_names; a new mode goes before
// NUM_RADAR_SWEEP_MODES, with its name at the same position.
enum radar_sweep_modes
{
	RADAR_SWEEP_MODE_CONTINUOUS,
	RADAR_SWEEP_MODE_SINGLE_INACTIVE,
	RADAR_SWEEP_MODE_SINGLE_ACTIVE,
	NUM_RADAR_SWEEP_MODES
};

// One slot longer than the number of modes, so the count value itself is also a legal index.
extern const char *radar_sweep_mode_names[NUM_RADAR_SWEEP_MODES + 1];

extern radar_params ground_radar;
extern radar_params air_radar;

void update_ground_radar(void);
void update_air_radar(void);
void activate_ground_radar(void);
void activate_air_radar(void);
void deactivate_ground_radar(void);
void deactivate_air_radar(void);
void select_next_ground_radar_target(void);
void select_previous_ground_radar_target(void);
void select_next_air_radar_target(void);
void select_previous_air_radar_target(void);

void update_radar_sweep(radar_params *radar, float *low, float *high);
void clamp_radar_sweep(radar_params *radar);
int check_bearing_in_sweep(float bearing, float low, float high);

entity *get_best_ground_radar_target(void);
entity *get_best_air_radar_target(void);

int check_ground_radar_target(entity *en);
int check_ground_radar_contact(entity *en);
int check_air_radar_target(entity *en);
int check_air_radar_contact(entity *en);
int check_ground_radar_target_priority(entity *en);
int check_air_radar_target_side(entity *en, int side);
int check_ground_radar_selectable(entity *en);
int check_air_radar_selectable(entity *en);
int check_radar_terrain_line_of_sight(const vec3d *from, const vec3d *to);
int check_radar_entity_line_of_sight(entity *target, const vec3d *from, const vec3d *to);
int check_ground_radar_line_of_sight(entity *en);
int check_air_radar_line_of_sight(entity *en);
