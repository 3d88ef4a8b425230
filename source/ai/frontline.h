#pragma once
// Each force's frontline (its sectors that touch another side's, as one chain of
// edge-adjacent sectors on the force's LIST_TYPE_SECTOR_FRONTLINE list) and the
// nearest-entity queries over keysites, waypoints, landings and air nodes. Every query
// returns the first candidate within its range at once, else the nearest (by the
// approximate 2D range); none, with the distance 1e8, when nothing qualifies.
// Application thread only.

#include "engine/maths/maths.h"

struct entity;

enum { MAX_FRONTLINE_SECTORS = 16384 };

struct frontline_sector_entry
{
	int x_sector, z_sector;
	entity *sector;
	unsigned char neighbour_count;
	unsigned char placed;
};

struct frontline_work_table
{
	frontline_sector_entry entries[MAX_FRONTLINE_SECTORS];
	int count;
	entity *force;
};

extern frontline_work_table frontline_work;

void build_force_frontline(entity *force);
void build_all_force_frontlines(void);
// The sector takes the force's side; it joins the work table while there is room.
int add_force_frontline_sector(entity *force, entity *sector);
int is_frontline_sector(int side, int x_sector, int z_sector);

// Keysite sub type NUM_ENTITY_SUB_TYPE_KEYSITES means any; only keysites in use count.
// The distance may be none.
entity *get_closest_keysite(int keysite_sub_type, int side, const vec3d *position, float range, float *distance);
entity *get_closest_occupied_keysite(int keysite_sub_type, int side, const vec3d *position, float range, float *distance);
// The nearest occupied keysite strictly farther than the previous one.
entity *get_next_closest_keysite(int keysite_sub_type, entity *previous, int side, const vec3d *position, float range, float *distance);

entity *get_closest_waypoint(entity *en, const vec3d *position, float range, float *distance);
// The first waypoint of the leg whose middle is nearest; none without a leg.
entity *get_closest_waypoint_leg(entity *en, const vec3d *position, float range, float *distance);

// The distance must be given.
entity *get_closest_free_landing_site(int landing_sub_type, entity *force, const vec3d *position, float range, float *distance, int sites_needed);
entity *get_closest_landing_site(int landing_sub_type, entity *force, const vec3d *position, float range, float *distance);

// The nearest air node with links in the quadrant of the signs (a difference of 0 counts
// as +1) at least the minimum away; -1 when none.
int get_closest_air_node_in_quadrant(const vec3d *position, float minimum, int x_sign, int z_sign);

// Hands the frontline build and the keysite query to the entities and the flight model.
void install_frontline_functions(void);
