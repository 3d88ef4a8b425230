#pragma once
// The campaign world's people: each side's force; groups at a keysite with their members
// parked and locked on its landing sites; mobile groups in formation at a position;
// aircraft groups regenerated at a keysite; and, at campaign start, each side's ground
// forces along the line of contact on the road network. Every creating operation runs
// only where the comms model is the server (a fatal assertion otherwise). The client/
// server flag makes the creation and the settings travel to the clients.
// Application thread only.

#include "engine/maths/maths.h"

struct entity;

// Member operational states used here.
enum
{
	FACTION_MEMBER_LANDED = 5,
	FACTION_MEMBER_STOPPED = 9,
	FACTION_MEMBER_TAXIING = 12,
	FACTION_GROUP_WAITING = 22,   // the group's verbose operational state
};

entity *create_faction_force(int side, int colour);
// One of the five mobile types, else fatal "FACTION : Invalid mobile created ( type %s )".
entity *create_faction_member(int entity_type, int client_server, entity *group, const vec3d *position, int member_sub_type,
	int formation_position, int operational_state, float undercarriage_state);
entity *create_keysite_group_members(entity *force, entity *keysite, int member_sub_type, int group_type, int member_count, int client_server);
entity *create_keysite_formation_group(entity *keysite, entity *force, int group_type, int formation_component_type, int client_server);
entity *regenerate_group(entity *force, entity *keysite, int member_sub_type, int group_type, int member_count, entity *waypoint,
	const vec3d *position, int client_server);
// The count is cut to the component's member entries.
entity *create_mobile_formation_group(entity *force, int group_type, int formation_component_type, int member_count, int side,
	const vec3d *position, int client_server, int terrain_flag);
void place_frontline_forces(entity *force, int maximum_group_size);
void reset_campaign_loader_state(void);

// The count of level-1 frontline nodes placed by every placement of the process.
extern int frontline_placement_counter;

// The readers' state that reset_campaign_loader_state clears: the campaign, keysite
// route and population readers register theirs here.
void set_campaign_loader_state_reset_function(int slot, void (*reset)(void));
enum { MAX_CAMPAIGN_LOADER_STATES = 8 };
