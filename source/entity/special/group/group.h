#pragma once
// The group entity: the unit the campaign AI commands (a flight, a column, a squadron,
// or the buildings of a keysite). Its members are on its LIST_TYPE_MEMBER list; it keeps
// its sub type, side, callsign, score, member count, task stack and its place in the
// session's registries. Application thread only.

#include "source/entity/special/group/group_modes.h"

struct entity;

enum entity_sub_type_groups
{
	GROUP_ATTACK_ASSAULT_HELICOPTER,
	GROUP_ATTACK_HELICOPTER,
	GROUP_HEAVY_LIFT_TRANSPORT_HELICOPTER,
	GROUP_MARINE_ASSAULT_HELICOPTER,
	GROUP_MEDIUM_LIFT_TRANSPORT_HELICOPTER,
	GROUP_RECON_ATTACK_HELICOPTER,
	GROUP_CARRIER_BORNE_ATTACK_AIRCRAFT,
	GROUP_CARRIER_BORNE_INTERCEPTOR,
	GROUP_CLOSE_AIR_SUPPORT_AIRCRAFT,
	GROUP_MULTI_ROLE_FIGHTER,
	GROUP_ANTI_AIRCRAFT,   // 10
	GROUP_ARMOURED_PERSONNEL_CARRIER,
	GROUP_FUEL_TANKER,
	GROUP_INFANTRY_FIGHTING_VEHICLE,
	GROUP_LIGHT_4X4_VEHICLE,
	GROUP_MAIN_BATTLE_TANK,
	GROUP_PRIMARY_FRONTLINE,
	GROUP_SCOUT_CAR,
	GROUP_SECONDARY_FRONTLINE,
	GROUP_SELF_PROPELLED_ARTILLERY,
	GROUP_SELF_PROPELLED_AAA,   // 20
	GROUP_SELF_PROPELLED_MLRS,
	GROUP_SELF_PROPELLED_SAM,
	GROUP_UTILITY_TRUCK,
	GROUP_INFANTRY,
	GROUP_ASSAULT_SHIP,
	GROUP_FRIGATE,
	GROUP_LANDING_CRAFT,
	GROUP_BUILDINGS,
	NUM_ENTITY_SUB_TYPE_GROUPS
};

extern const char *entity_sub_type_group_names[NUM_ENTITY_SUB_TYPE_GROUPS + 1];

// The seven ratings a group type and a task type are matched by.
enum ai_suitability_types
{
	CARGO_SPACE,
	ATTACK_POWER,
	ATTACK_RANGE,
	MOVEMENT_TYPE,
	MOVEMENT_SPEED,
	MOVEMENT_STEALTH,
	MOVEMENT_RANGE,
	NUM_AI_SUITABILITY_TYPES
};

// Bits of a group type's flags.
enum
{
	GROUP_FLAG_FRONTLINE_MASK = 3,
	GROUP_FLAG_LOCAL_ONLY = 4,
	GROUP_FLAG_DEFAULT_ENGAGE_ENEMY = 8,
};

struct group_data_record
{
	const char *full_name;
	const char *short_name;
	int registry_list_type;   // 0: on no registry
	int landing_type;
	int member_entity_type;
	int blue_member_sub_type;
	int red_member_sub_type;
	float rearming_time;
	int flags;
	int transport_capacity;
	int suitability[NUM_AI_SUITABILITY_TYPES];
};

extern const group_data_record group_database[NUM_ENTITY_SUB_TYPE_GROUPS];

enum { NUM_GROUP_CALLSIGNS = 50 };

extern const char *group_callsign_names[NUM_GROUP_CALLSIGNS + 1];

// The next callsign a group gets: handed out round robin over every group of the
// process, never reset.
int get_group_callsign_counter(void);

void overload_group_functions(void);
void overload_group_message_responses(void);

// Moves the group from the session's registry it is on to the one given (0 for none),
// keeping the group's record of where it is linked, so that its destroy unlinks it from
// the right list.
void move_local_group_registry(entity *group, int list_type);

// The member type a group of the sub type takes on the side by default; -1 for a sub
// type outside the table.
int get_group_default_member_type(int group_sub_type, int side);
