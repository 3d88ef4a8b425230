#pragma once
// Sides, force attitudes and the force info categories of the hardware counts, with
// their name tables.

enum entity_sides
{
	SIDE_NEUTRAL,
	SIDE_BLUE_FORCE,
	SIDE_RED_FORCE,
	NUM_ENTITY_SIDES
};

extern const char *entity_side_names[NUM_ENTITY_SIDES + 1];

// INT_TYPE_FORCE: the kind of force a mobile fights in.
enum entity_forces
{
	FORCE_UNKNOWN,
	FORCE_AIR,
	FORCE_GROUND,
	FORCE_SEA,
	NUM_ENTITY_FORCES
};

extern const char *entity_force_names[NUM_ENTITY_FORCES + 1];

enum force_attitudes
{
	FORCE_ATTITUDE_COWARD,
	FORCE_ATTITUDE_PASSIVE,
	FORCE_ATTITUDE_CAUTIOUS,
	FORCE_ATTITUDE_NORMAL,
	FORCE_ATTITUDE_FEISTY,
	FORCE_ATTITUDE_AGGRESSIVE,
	FORCE_ATTITUDE_DESTRUCTIVE,
	FORCE_ATTITUDE_ERRATIC,
	NUM_FORCE_ATTITUDES
};

extern const char *force_attitude_names[NUM_FORCE_ATTITUDES + 1];

enum force_info_catagories
{
	ARMED_FIXED_WING,
	UNARMED_FIXED_WING,
	ARMED_HELICOPTER,
	UNARMED_HELICOPTER,
	ARMED_ROUTED_VEHICLE,
	UNARMED_ROUTED_VEHICLE,
	ARMED_SHIP_VEHICLE,
	UNARMED_SHIP_VEHICLE,
	NUM_FORCE_INFO_CATAGORIES
};

extern const char *force_info_catagory_names[NUM_FORCE_INFO_CATAGORIES + 1];
