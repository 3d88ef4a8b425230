#pragma once
// Formations: named lists of member positions relative to a group's origin and heading,
// read from "campaign\forms.dat", with user formations added by the population file;
// and formation components (which group type, in which formation, with which members,
// makes one kind of combat group), read from "campaign\formcomp.dat".
// Application thread only.

#include <cstdio>

#include "engine/maths/maths.h"

enum formation_types
{
	FORMATION_NONE,
	FORMATION_1,
	FORMATION_2_ROW_LEFT,
	FORMATION_2_ROW_RIGHT,
	FORMATION_2_COLUMN,
	FORMATION_2_VERTICAL,
	FORMATION_3_ROW_LEFT,
	FORMATION_3_ROW_RIGHT,
	FORMATION_3_COLUMN,
	FORMATION_3_VERTICAL,
	FORMATION_3_VEE,   // 10
	FORMATION_4_ROW_LEFT,
	FORMATION_4_ROW_RIGHT,
	FORMATION_4_COLUMN,
	FORMATION_4_VERTICAL,
	FORMATION_5_ROW_LEFT,
	FORMATION_5_ROW_LEFT_LOOSE,
	FORMATION_5_ROW_RIGHT,
	FORMATION_5_ROW_RIGHT_LOOSE,
	FORMATION_5_COLUMN,
	FORMATION_5_VERTICAL,   // 20
	FORMATION_5_VEE,
	FORMATION_7_VEE,
	FORMATION_9_VEE,
	FORMATION_16_ROW_LEFT,
	FORMATION_16_ROW_RIGHT,
	FORMATION_16_COLUMN_LOOSE,
	FORMATION_16_COLUMN_TIGHT,
	FORMATION_80M_ROAD_NODE_16_TANKS,
	FORMATION_TARAWA_HELICOPTER_LANDING_SITES,
	FORMATION_KIEV_HELICOPTER_LANDING_SITES,   // 30
	FORMATION_INVALID,
	NUM_FORMATION_TYPES
};

extern const char *formation_names[NUM_FORMATION_TYPES + 1];

enum formation_component_types
{
	FORMATION_COMPONENT_HELICOPTER_SCOUT_GROUP,
	FORMATION_COMPONENT_HELICOPTER_STRIKE_GROUP,
	FORMATION_COMPONENT_HELICOPTER_ESCORT_GROUP,
	FORMATION_COMPONENT_HELICOPTER_RECON_GROUP,
	FORMATION_COMPONENT_HELICOPTER_MARINE_ASSAULT_GROUP,
	FORMATION_COMPONENT_HELICOPTER_MEDIUM_LIFT_GROUP,
	FORMATION_COMPONENT_HELICOPTER_HEAVY_LIFT_GROUP,
	FORMATION_COMPONENT_FIXED_WING_CLOSE_AIR_SUPPORT_GROUP,
	FORMATION_COMPONENT_FIXED_WING_MULTI_ROLE_GROUP,
	FORMATION_COMPONENT_FIXED_WING_CARRIER_BORNE_STRIKE_GROUP,
	FORMATION_COMPONENT_FIXED_WING_CARRIER_BORNE_INTERCEPTOR_GROUP,   // 10
	FORMATION_COMPONENT_PRIMARY_FRONTLINE_GROUP,
	FORMATION_COMPONENT_SECONDARY_FRONTLINE_GROUP,
	FORMATION_COMPONENT_HEAVY_SAM_AAA_GROUP,
	FORMATION_COMPONENT_LIGHT_SAM_AAA_GROUP,
	FORMATION_COMPONENT_INFANTRY_SAM_GROUP,
	FORMATION_COMPONENT_ARTILLERY_GROUP,
	FORMATION_COMPONENT_MLRS_GROUP,
	FORMATION_COMPONENT_INFANTRY_GROUP1,
	FORMATION_COMPONENT_INFANTRY_GROUP2,
	FORMATION_COMPONENT_AIRCRAFT_CARRIER_GROUP,   // 20
	FORMATION_COMPONENT_FRIGATE_GROUP,
	FORMATION_COMPONENT_LANDING_GROUP,
	NUM_FORMATION_COMPONENT_TYPES
};

extern const char *formation_component_names[NUM_FORMATION_COMPONENT_TYPES + 1];

// The first number a user formation takes.
enum { FIRST_USER_FORMATION = NUM_FORMATION_TYPES + 1 };

struct formation
{
	int type;
	char *name;
	short count;
	float (*positions)[3];   // count entries, member 0 first
	formation *next;
};

struct formation_component
{
	int component_type;
	int formation_type;
	int group_type;
	int count;
	int *member_types;   // 2 x count: entry 2k for the blue side, 2k + 1 for the other
	formation_component *next;
};

// The vehicle sub type names the component file gives ground and sea members, in the
// vehicles' numbering (until their own table comes with the vehicle types).
extern const char *formation_vehicle_sub_type_names[];
extern const int num_formation_vehicle_sub_type_names;

// "%s\campaign\forms.dat" and "%s\campaign\formcomp.dat" in the current session's
// folder; without a session nothing is read. A missing file is fatal.
void load_formations(void);
void load_formation_components(void);
// The readers themselves: records are added at the head of their lists. A file that
// ends inside a record, or whose counts cannot be right, is fatal ("FORMS: ...",
// "FORMCOMP: ...").
void read_formations(FILE *file);
void read_formation_components(FILE *file);

// A new formation numbered one above the highest type so far (33 for the first); its
// name is "USER FORMATION %d". A count below 0 is taken as 0.
int add_user_formation(int count, const float (*positions)[3]);
void build_formation_index(void);
int get_formation_type_count(void);

// None, size 0 or name none for a type that was never loaded (any number).
formation *get_formation(int type);
int get_formation_size(int type);
const char *get_formation_name(int type);
// The member's position: 1 when the type has that member, else 0 and (0, 0, 0).
int get_formation_position(int type, int member, vec3d *position);
// The length of the one among the first count positions that lies furthest out in x and
// z; 0.0 for a type that was never loaded or has no positions.
float get_formation_radius(int type, int count);

formation_component *get_formation_component(int component_type);

void unload_formations(void);
void unload_formation_components(void);
