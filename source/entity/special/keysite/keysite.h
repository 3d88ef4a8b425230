#pragma once
// The keysite entity: a place a side holds and fights over (airbase, FARP, port ...).
// It heads the air tasks based there, the entities based there, its buildings group,
// its cargo boxes and its landing sites; its server update runs the supply cycle and
// the usable states, and its presence weights the sectors around it for its side.
// Application thread only.

#include "engine/maths/maths.h"
#include "source/entity/special/keysite/keysite_names.h"

struct entity;

struct keysite_data_record
{
	const char *full_name;
	int unused_1358_a;
	int unused_1358_b;
	int unused_zero_a;
	int unused_zero_b;
	float ammo_supply_rate;   // a 60 s cycle's change; below 0 the keysite consumes
	float fuel_supply_rate;
	int unused_zero_c;
	float importance;
	float minimum_efficiency;
	float comms_radius;
	int flags;
};

enum
{
	KEYSITE_FLAG_ALIGN_WITH_TERRAIN = 1,
	KEYSITE_FLAG_TEMPORARY = 2,
};

extern const keysite_data_record keysite_database[NUM_ENTITY_SUB_TYPE_KEYSITES];

// The supply kinds of the cycle; a cargo box's sub type is its kind.
enum keysite_supply_types
{
	KEYSITE_SUPPLY_AMMO,
	KEYSITE_SUPPLY_FUEL,
};

// The supply cycle's period, the size of one cargo box, and the bounds of the levels.
constexpr float KEYSITE_SUPPLY_PERIOD = 60.0f;
constexpr float KEYSITE_CARGO_UNIT = 10.0f;
constexpr float KEYSITE_MINIMUM_SUPPLY_LEVEL = 10.0f;
constexpr float KEYSITE_MAXIMUM_SUPPLY_LEVEL = 100.0f;

// The 3D object whose box sizes the cargo boxes.
enum { KEYSITE_CARGO_BOX_OBJECT = 1405 };

void overload_keysite_functions(void);

// "ks%d.txt" (numbered from 0 by the reports of this run) with the session's elapsed time
// and every keysite's state; 0 without a session or when the file cannot be written.
int write_keysite_report(void);
void overload_keysite_message_responses(void);

vec3d *get_keysite_position_ptr(entity *keysite);
// The first WAYPOINT_TAKEN_OFF of the takeoff route of the keysite's landing of the sub
// type: its position and 1; otherwise the keysite's position and 0.
int get_keysite_takeoff_position(entity *keysite, vec3d *position, int landing_type);
// The first waypoint of the landing route of the keysite's landing of the sub type: its
// position and 1; otherwise the keysite's position and 0.
int get_keysite_landing_route_start_position(entity *keysite, vec3d *position, int landing_type);

// Shows the level as cargo boxes of one unit each beside the keysite, and asks the
// keysite's force for supplies when a consumer runs low.
void update_keysite_supply_cargo(entity *keysite, float level, int supply_type, float unit);

void activate_frontline_farps(entity *force);
void check_frontline_farps_near_sector(entity *en, int x_sector, int z_sector);
// add 1 adds the keysite's importance to the sectors within 6 of it, 0 removes it.
void update_keysite_sector_importance(entity *keysite, int add);

void add_keysite_strength_for_object(entity *object, entity *keysite);
// The keysite's strength (not its maximum) falls by what the object gave.
void remove_keysite_strength_for_object(entity *object, entity *keysite);
// For a site about to die: its group's keysite loses its share.
void reduce_keysite_strength_for_object(entity *object);

// The keysite block of the session stream.
void pack_keysite_states(int pack_mode);
void unpack_keysite_states(int pack_mode);

// The shared blink timer of the planner symbols: the planner marks each of its draws.
void set_keysite_symbol_frame_flag(void);
