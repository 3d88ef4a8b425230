#pragma once
// The landing entity: one landing facility of a keysite (runway, helipad, vehicle park,
// anchorage). It heads the four route tasks its users fly or drive (landing, landing
// holding, takeoff, takeoff holding), counts its sites and hands out sites and route
// slots through three 32-bit lock masks, answering the messages of the groups' members.
// Application thread only.

struct entity;

enum entity_sub_type_landings
{
	LANDING_FIXED_WING,
	LANDING_HELICOPTER,
	LANDING_GROUND,
	LANDING_SEA,
	NUM_ENTITY_SUB_TYPE_LANDINGS
};

extern const char *entity_sub_type_landing_names[NUM_ENTITY_SUB_TYPE_LANDINGS + 1];

void overload_landing_functions(void);
void overload_landing_message_responses(void);

// The keysite's landing of the sub type (the first on its LIST_TYPE_LANDING_SITE), or none.
entity *get_keysite_landing_entity(entity *keysite, int landing_type);
entity *get_landing_route_task(entity *landing, int task_type);
// None when the entity is not a landing or has no such route.
entity *get_landing_route_first_waypoint(entity *landing, int task_type);

// The number of slots of a route: the position count of the formation of its first
// (landing) or last (takeoff) waypoint, and 1 for a route without one, so that a slot
// number is always defined.
int get_landing_route_slot_count(entity *landing, int task_type);

int check_member_landing_site_free(entity *landing, entity *member);
int check_member_takeoff_site_free(entity *landing, entity *member);
// The landing-route slots now free.
unsigned get_landing_free_sites_mask(entity *landing);

// The tower's clearance to a player's gunship about to take off.
void play_landing_tower_speech(entity *member);

// The lowest site number whose bit is clear in the landed lock: total sites when all
// are taken (so a member may hold a number past the sites: whatever is looked up by it
// is bounds-checked), 0 for a total of 0. Sites from 32 on share the bits of 0 on.
int get_lowest_free_landing_site(unsigned landed_lock, int total_sites);
