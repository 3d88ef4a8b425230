#pragma once
// The mobile base: what every moving entity type shares (aircraft, vehicles, cargo,
// weapons). Each mobile type's data block begins with the mobile block below; the
// type's master runs overload_mobile_functions first and then its own fillers, which
// replace what they overload.

#include "engine/maths/maths.h"
#include "source/entity/system/entity.h"
#include "source/entity/system/en_values.h"
#include "source/entity/system/operational_states.h"

struct mobile
{
	int sub_type;
	vec3d position;
	matrix3x3 attitude;        // rows: right, up, forward in world axes
	vec3d motion_vector;       // metres per second
	float velocity;            // the one speed behind the five velocity attributes
	list_root special_effect_root;
	list_root target_root;
	list_link sector_link;
	list_link target_link;
	list_link update_link;
	unsigned int flags;        // MOBILE_FLAG_ bits and fields
};

enum mobile_flag_bits
{
	MOBILE_FLAG_ALIVE = 1u << 0,
	MOBILE_FLAG_SIDE_SHIFT = 1,
	MOBILE_FLAG_SIDE_MASK = 3u << 1,
	MOBILE_FLAG_KILL_NEXT_UPDATE_SHIFT = 3,
	MOBILE_FLAG_KILL_NEXT_UPDATE_MASK = 3u << 3,
	MOBILE_FLAG_DRAWN_ONCE_THIS_FRAME = 1u << 6,
};

inline mobile *get_mobile_data(entity *en)
{
	return static_cast<mobile *>(en->raw);
}

// Bits of the task target type mask (INT_TYPE_TASK_TARGET_TYPE).
enum
{
	MOBILE_TASK_TARGET_TYPE_MASK = (1 << 2) | (1 << 10),
	AIRCRAFT_TASK_TARGET_TYPE_MASK = (1 << 0) | (1 << 2) | (1 << 10),
};

// ---- installers ----

// The attitude, float, int, list and vec3d operations common to every mobile.
void overload_mobile_functions(int type);
// ASSIGN_TASK and the waypoint-reached responses every mobile shares.
void overload_mobile_message_responses(int type);

// ---- operational states ----

// 1 for the states of a mobile on its way along a route: taking off, navigating,
// landing, or holding before a take-off or a landing.
int get_operational_state_en_route(int state);

// ---- attitude ----

// heading = atan2(m6, m8), pitch = asin(m7), roll = atan2(-m1, m4).
void get_attitude_matrix_angles(const matrix3x3 m, float *heading, float *pitch, float *roll);

// The sector of a coordinate: trunc(value) / sector side.
int get_mobile_sector_coordinate(float value);
// The position store of every mobile: a move into another sector takes the mobile off
// the old sector's list and puts it at the head of the new one's. 1 when the sector
// changed, with the old and new sector entities (either may be none).
int set_mobile_position_resectoring(entity *en, const vec3d *position, entity **old_sector, entity **new_sector);

// ---- packing (saved games and joins; nothing in the other modes) ----

void pack_mobile_data(entity *en, mobile *raw, int pack_mode);
void unpack_mobile_data(entity *en, mobile *raw, int pack_mode);
void pack_mobile_sound_effects(entity *en, int pack_mode);
void unpack_mobile_sound_effects(entity *en, int pack_mode);

// ---- creation and release ----

// A link a creation list gave is only stored: it is made real (after the predecessor the
// list named).
void link_mobile_stored_parent(entity *en, list_link *link, int list_type);
// Each only where there is something to unlink.
void unlink_mobile_children(entity *en, int list_type);
void leave_mobile_parent(entity *en, int list_type);
// The mobile block's own lists on release: its effects and targets let go, its sector,
// target and update parents left.
void release_mobile_lists(entity *en);
// Destroys the families of en's children on the list; of the special effects only the
// sound effects, the others go with en.
void destroy_mobile_children_families(entity *en, int list_type, int client_server);
// The entity a saved game or a join names for an unpacked mobile: none in the other
// modes; none, and the stream unusable, when the index cannot be had.
entity *allocate_unpacked_mobile(int type, int pack_mode);
// A group member the campaign loader makes on this machine alone, at the position.
entity *create_local_campaign_member(int type, int index, int sub_type, entity *group, const vec3d *position);

// ---- support ----

// Group kill count, this machine's pilot log, or the attacker's machine told.
void credit_mobile_kill(entity *victim, entity *attacker);
// A type that keeps a landing or take-off route locked while its site is free for it
// gives the two checks (each: 1 when the landing's site is free for the member).
struct mobile_site_checks
{
	int (*landing_site_free)(entity *landing, entity *member);
	int (*takeoff_site_free)(entity *landing, entity *member);
};
// The server's messages of a mobile being killed: its dependent tasks end, and the
// landing route, site or take-off route its current task held is given back (a route
// only where the checks, when given, find its site not free).
void notify_killed_mobile_tasks_and_landings(entity *en, const mobile_site_checks *checks);
// Then a group left without another member is killed.
void kill_group_left_by_killed_mobile(entity *en);
// Seconds a killed mobile lies before it goes: longer the farther from every keysite.
float get_mobile_death_delay(entity *en);
float get_mobile_death_delay_for_distance(float squared_distance);
// Once per simulation update: the two aircraft light phases.
void update_aircraft_strobe_timers(void);
// A phase in [0, 1) moved on by half the frame time, wrapping.
float step_light_phase(float phase, float frame_time);

// ---- movement (mb_move) ----

// Moves the mobile's own waypoint onto the waypoint (plus its formation offset) and
// tells the other machines.
void set_entity_internal_waypoint(entity *en, entity *waypoint);
void set_local_entity_internal_waypoint(entity *en, entity *waypoint);
// A mobile gives up its route at the end of its task: the current waypoint (if any)
// forgets it and lets it go, and its own waypoint (if any) leaves the task that held it
// and comes back where the mobile stands.
void leave_mobile_route(entity *en, entity *current, entity *internal, const vec3d *position);
// The terrain height (v + 10) m ahead of the mobile; with a clearance other than -1 the
// target's height is carried toward it.
float get_mobile_terrain_following_height(entity *en, vec3d *target, float *distance, float clearance);

// The road link's point a routed vehicle heads for after a new task: n - i when node a
// is below node b, i - 1 otherwise; -1 when that is not a point of the link.
int get_sub_route_point_index(int node_a, int node_b, int sub_route_index, int point_count);

// The flight loop's time acceleration reset, which the landed player's gunship asks
// for; the flight module installs it.
void set_mobile_time_acceleration_reset_function(void (*reset)(void));
void reset_mobile_time_acceleration(void);

// The flight model's calls for the landed player's gunship; the flight model installs
// them at start-up (none: the gunship is on no auto pilot).
// The gunship's flight model, above the entities, installs what they call of it; a
// member left empty does nothing (answers 0 or none).
struct mobile_dynamics_functions
{
	int (*get_dynamics_auto_pilot)(void);
	void (*set_dynamics_landed_keysite)(entity *keysite);
	void (*set_dynamics_engine_shutdown)(int shutdown);
	// whether a flight model is set up, its set-up for a gunship and its release
	int (*get_flight_dynamics_current)(void);
	void (*initialise_flight_dynamics)(entity *gunship);
	void (*deinitialise_flight_dynamics)(void);
	// each update of the player's gunship
	void (*update_flight_dynamics)(void);
	void (*update_dynamics_fuel_consumption)(void);
	void (*set_dynamics_auto_pilot)(int on);
	void (*set_dynamics_from_entity)(entity *gunship);
	void (*set_entity_damage_from_dynamics)(entity *gunship);
	entity *(*get_dynamics_landed_keysite)(void);
	// hits and the loss of the player's gunship
	void (*damage_dynamics_from_hit_points)(entity *gunship, entity *attacker);
	void (*crash_dynamics)(int reason, entity *collision_entity);
	// under auto pilot: the current waypoint reached moves the route on
	void (*update_player_waypoint_reached)(void);
};

void set_mobile_dynamics_functions(const mobile_dynamics_functions *functions);
const mobile_dynamics_functions &get_mobile_dynamics_functions(void);

// Puts what received messages and the landing routes ask of mobiles into the entity
// comms functions; overload_mobile_functions does so for every mobile type.
void install_mobile_comms_functions(void);
