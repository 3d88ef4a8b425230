#pragma once
// The sector grid and the sector entity. The map is cut into square sectors, each an
// entity: the campaign's spatial index (every fixed and mobile entity is on the
// LIST_TYPE_SECTOR list of the sector under it) and its territory (the side holding it,
// per-side counts and threats of the mobiles in it, reconnaissance times). Sectors are
// made on every machine from the map's dimensions and never sent; only their persistent
// fields travel in the session stream. Application thread only.

#include "engine/maths/maths.h"

struct entity;

void overload_sector_functions(void);
void overload_sector_message_responses(void);

// Made when the local-only entities are made; a new grid needs the old sectors gone
// (fatal "SC_CREAT: uninitialised sector entity").
void create_sector_grid(void);
void destroy_sector_grid(void);

// The sector under a position. Off the map it is fatal "Position off map: (x = %f, z =
// %f)"; while received or loaded data is applied the position is instead taken to the
// map's edge and the fault counted as a data error.
entity *get_local_sector_entity(const vec3d *position);

float get_sector_importance(int x_sector, int z_sector, int side);
float add_sector_importance(int x_sector, int z_sector, int side, int add, float value);
int get_sector_task_count(entity *sector, int task_type);
int get_sector_enemy_movement_type_count(entity *sector, int side, int movement_type);
int get_sector_enemy_mobile_count(entity *sector, int side);
int get_sector_enemy_air_to_air_threat(entity *sector, int side);
int get_sector_enemy_air_to_surface_threat(entity *sector, int side);
int get_sector_enemy_surface_to_air_threat(entity *sector, int side);
int get_sector_enemy_surface_to_surface_threat(entity *sector, int side);
float get_sector_reconnaissance_expiry(entity *sector, int side);
void set_sector_reconnaissance_expiry(entity *sector, int side, float expiry);
void set_sector_warmth(entity *sector, int side, int ground, int sea);
// 0 for a side outside 0 to 2.
int get_sector_ground_warmth(entity *sector, int side);
int get_sector_sea_warmth(entity *sector, int side);

void add_entity_to_sector_counts(entity *sector, entity *en);
void remove_entity_from_sector_counts(entity *sector, entity *en);

// The sides as runs (and in saved games every sector's persistent fields): the first
// block of the session stream.
void pack_sector_sides(int pack_mode);
void unpack_sector_sides(int pack_mode);

// Debug check: each entity on a sector's list lies in that sector.
void check_sector_entity_positions(void);
