#pragma once
// Entity comms messages: what one machine of a multiplayer session tells the others
// about its entities. A message is a 6-bit type and its fields, packed into the pack
// buffer that the comms layer keeps open while a session is connected (en_pack.h); a
// batch of them ends with ENTITY_COMMS_END. The server transmits what happened; a client
// transmits requests, which the server carries out and transmits back to everybody.
//
// The arguments of transmit_entity_comms_message after the entity, and what travels
// (E: an entity as a 20-bit index, -1 for none; an attribute name: a value packed by
// that attribute's row; "no E": the entity argument is not packed):
//
//   1 ATTITUDE_ANGLES   E; heading, pitch, roll
//   2 ATTITUDE_MATRIX   E; matrix (travels as heading, pitch, roll)
//   3 CAPTURE_SECTOR    E sector; side (SIDE)
//   4 CHAR_VALUE        E; char type (2 bits); char (7 bits)
//   5 CREATE            no E; type (6 bits); index (-1 in a client's request); attribute list
//   6 CREATE_META_EXPLOSION  no E; type (META_EXPLOSION_TYPE); position (vec3d *, POSITION);
//                       entity or none (E); count, indices (int *; the count is not sent:
//                       the receiver knows it from the type)
//   7 CREATE_META_SMOKE_LIST_SPECIFIED_OFFSET  no E; type (META_SMOKE_LIST_TYPE); entity or
//                       none (E); offset (vec3d * or none: RELATIVE_POSITION with an entity,
//                       POSITION without); count, indices (count not sent)
//   8 CREATE_META_SMOKE_LIST_SUB_OBJECT_OFFSET  no E; type; entity (E); sub-object type
//                       (SUB_OBJECT_TYPE); depth (SUB_OBJECT_DEPTH); count, indices (count not sent)
//   9 CREATE_SOUND_EFFECT  no E; index; sub type (ENTITY_SUB_TYPE); parent (E); locality
//                       (SOUND_LOCALITY); position (vec3d * or none: VALID, then POSITION when
//                       given); amplification (AMPLIFICATION); valid (VALID_SOUND_EFFECT);
//                       looping (SOUND_EFFECT_LOOPING); count (SOUND_EFFECT_SEQUENCE_COUNT),
//                       samples (int *, each SOUND_EFFECT_INDEX)
//  10 CREATE_TASK       no E; index; sub type; route length (ROUTE_LENGTH), route points
//                       (vec3d *, each POSITION); list type (LIST_TYPE); start and stop timers
//                       (raw); parent on that list (E); parent on LIST_TYPE_TASK_STACK (E);
//                       movement type (MOVEMENT_TYPE); side (SIDE); difficulty (TASK_DIFFICULTY)
//  11 CREATE_TASK_REQUEST  E gunship; task type (ENTITY_SUB_TYPE)
//  12 CREATE_WAYPOINT_ROUTE  E task; group (E); from the entities: the task's ROUTE_LENGTH, its
//                       waypoint count (COUNT), each waypoint (E, ENTITY_SUB_TYPE, POSITION_TYPE,
//                       POSITION, position entity E, tag 7 bits), then for each member of the
//                       group its current waypoint when it belongs to the task, else none (E)
//  13 CREATE_WEAPON     no E; launcher (E); weapon type (ENTITY_SUB_TYPE); index; burst size;
//                       count, smoke trail indices (int *). From the server only: the burst
//                       (WEAPON_BURST_SIZE) when the weapon type fires bursts, the indices when
//                       it has a smoke trail (count not sent)
//  14 DAMAGE_PLAYER     E; damage flags (HELICOPTER_DAMAGE_FLAGS); pick one (VALID)
//  15 DAMAGE_PLAYER_AVIONICS  E; damage (2 bits)
//  16 DAMAGE_WEAPON_PACKAGE  E; package (WEAPON_PACKAGE_HEADING_DEPTH); weapon type
//                       (ENTITY_SUB_TYPE); damaged (WEAPON_PACKAGE_DAMAGED)
//  17 DESTROY, 18 DESTROY_FAMILY, 19 DESTROY_LOCAL_FAMILY, 20 DESTROY_WAYPOINT   E
//  21 END               nothing
//  22 FLOAT_VALUE       E; float type (7 bits); value
//  23 FORCE_HARDWARE_DESTROYED  E force; category (FORCE_INFO_CATAGORY); value (VALUE)
//  24 INT_VALUE         E; int type (8 bits); value
//  25 KILL              E
//  26 MOBILE_LAND       E mobile; waypoint (E)
//  27 MOBILE_TAKEOFF    E mobile
//  28 MOVE_PLANNER_WAYPOINT  E waypoint; position (vec3d *, POSITION)
//  29 PAUSE_SOUND_TYPE  E; sound type (ENTITY_SUB_TYPE); fade time (VALID_EFFECT_LIFETIME)
//  30 PAUSE_WEAPON_SOUND_TYPE  E; weapon type (ENTITY_SUB_TYPE)
//  31 PILOT_COMMUNICATION  E pilot; addressed pilot's UNIQUE_ID, -1 for all; text
//  32 PLAY_CPG_MESSAGE  E; SPEECH_INDEX; SPEECH_CATEGORY; SPEECH_CATEGORY_SILENCE_TIMER
//  33 PLAY_WARNING_MESSAGE  E; SPEECH_INDEX
//  34 PLAYER_KILL       E attacker; victim (E)
//  35 PLAYER_REQUEST_GUNSHIP  no E; gunship type (GUNSHIP_TYPE); player id (VALUE)
//  36 PLAYER_TASK_TERMINATED  E gunship; success rate (TASK_SUCCESS_RATE); task (E);
//                       termination (TASK_TERMINATED)
//  37 RADIO_MESSAGE     E; RADIO_MESSAGE_TYPE; RADIO_MESSAGE_VALUE
//  38 REQUEST_DESTROY_WAYPOINT  E waypoint
//  39 REQUEST_TARGET_LIST  E requester; holder (E)
//  40 RESTORE_ENTITY    E; position (vec3d *); OPERATIONAL_STATE
//  41 SEND_TARGET_LIST  E holder; requester (E); count (HAND_OFF_TARGET_COUNT), targets (int *)
//  42 SET_GROUP_FORMATION_POSITIONS  E group
//  43 SET_GROUP_INTERNAL_WAYPOINT  E group; member mask (FORMATION_POSITIONS); from the
//                       entities: the first member's internal waypoint (VELOCITY raw, TIME,
//                       WAYPOINT_FORMATION, TERRAIN_CHECK, WAYPOINT_CRITERIA), the mask, then
//                       for each member that is a live mobile in the mask its internal
//                       waypoint's POSITION_TYPE, POSITION and position entity (E)
//  44 SET_GUNSHIP_ENTITY  E none; player id (VALUE); helicopter or none (E)
//  45 SET_INTERNAL_WAYPOINT  E mobile; from its internal waypoint: POSITION_TYPE, POSITION,
//                       position entity (E), VELOCITY (raw), TIME, WAYPOINT_FORMATION,
//                       TERRAIN_CHECK, WAYPOINT_CRITERIA
//  46 SET_NEXT_WAYPOINT, 47 SET_NEXT_WAYPOINT_REQUEST  E mobile; waypoint (E)
//  49 STRING            E; string type (4 bits); text
//  50 SWITCH_LIST       E; list type A; new parent or none (E); list type B
//  51 SWITCH_PARENT     E; list type; new parent or none (E)
//  52 TASK_ASSIGN_REFUSED, 53 TASK_ASSIGN_REQUEST, 54 TASK_REQUEST_CREATE_WAYPOINT_ROUTE
//                       E gunship; task (E)
//  55 UPDATE            E; the entity's own update (its type's pack in PACK_MODE_UPDATE_ENTITY)
//  56 VEC3D             E; vec3d type (4 bits); vector (vec3d *)
//  57 WAYPOINT_REACHED  E mobile; waypoint (E)
//  58 ZERO_DESIRED_VELOCITY, 59 ZERO_VELOCITY  E
//
// ENTITY_COMMS_ZERO and ENTITY_COMMS_SPEECH_MESSAGE have no transmitted form.

#include <array>
#include <vector>

#include "engine/maths/maths.h"
#include "source/entity/system/en_attributes.h"

#include "source/entity/system/en_arguments.h"

enum entity_comms_messages
{
	ENTITY_COMMS_ZERO,   // 0
	ENTITY_COMMS_ATTITUDE_ANGLES,
	ENTITY_COMMS_ATTITUDE_MATRIX,
	ENTITY_COMMS_CAPTURE_SECTOR,
	ENTITY_COMMS_CHAR_VALUE,
	ENTITY_COMMS_CREATE,
	ENTITY_COMMS_CREATE_META_EXPLOSION,
	ENTITY_COMMS_CREATE_META_SMOKE_LIST_SPECIFIED_OFFSET,
	ENTITY_COMMS_CREATE_META_SMOKE_LIST_SUB_OBJECT_OFFSET,
	ENTITY_COMMS_CREATE_SOUND_EFFECT,
	ENTITY_COMMS_CREATE_TASK,   // 10
	ENTITY_COMMS_CREATE_TASK_REQUEST,
	ENTITY_COMMS_CREATE_WAYPOINT_ROUTE,
	ENTITY_COMMS_CREATE_WEAPON,
	ENTITY_COMMS_DAMAGE_PLAYER,
	ENTITY_COMMS_DAMAGE_PLAYER_AVIONICS,
	ENTITY_COMMS_DAMAGE_WEAPON_PACKAGE,
	ENTITY_COMMS_DESTROY,
	ENTITY_COMMS_DESTROY_FAMILY,
	ENTITY_COMMS_DESTROY_LOCAL_FAMILY,
	ENTITY_COMMS_DESTROY_WAYPOINT,   // 20
	ENTITY_COMMS_END,
	ENTITY_COMMS_FLOAT_VALUE,
	ENTITY_COMMS_FORCE_HARDWARE_DESTROYED,
	ENTITY_COMMS_INT_VALUE,
	ENTITY_COMMS_KILL,
	ENTITY_COMMS_MOBILE_LAND,
	ENTITY_COMMS_MOBILE_TAKEOFF,
	ENTITY_COMMS_MOVE_PLANNER_WAYPOINT,
	ENTITY_COMMS_PAUSE_SOUND_TYPE,
	ENTITY_COMMS_PAUSE_WEAPON_SOUND_TYPE,   // 30
	ENTITY_COMMS_PILOT_COMMUNICATION,
	ENTITY_COMMS_PLAY_CPG_MESSAGE,
	ENTITY_COMMS_PLAY_WARNING_MESSAGE,
	ENTITY_COMMS_PLAYER_KILL,
	ENTITY_COMMS_PLAYER_REQUEST_GUNSHIP,
	ENTITY_COMMS_PLAYER_TASK_TERMINATED,
	ENTITY_COMMS_RADIO_MESSAGE,
	ENTITY_COMMS_REQUEST_DESTROY_WAYPOINT,
	ENTITY_COMMS_REQUEST_TARGET_LIST,
	ENTITY_COMMS_RESTORE_ENTITY,   // 40
	ENTITY_COMMS_SEND_TARGET_LIST,
	ENTITY_COMMS_SET_GROUP_FORMATION_POSITIONS,
	ENTITY_COMMS_SET_GROUP_INTERNAL_WAYPOINT,
	ENTITY_COMMS_SET_GUNSHIP_ENTITY,
	ENTITY_COMMS_SET_INTERNAL_WAYPOINT,
	ENTITY_COMMS_SET_NEXT_WAYPOINT,
	ENTITY_COMMS_SET_NEXT_WAYPOINT_REQUEST,
	ENTITY_COMMS_SPEECH_MESSAGE,
	ENTITY_COMMS_STRING,
	ENTITY_COMMS_SWITCH_LIST,   // 50
	ENTITY_COMMS_SWITCH_PARENT,
	ENTITY_COMMS_TASK_ASSIGN_REFUSED,
	ENTITY_COMMS_TASK_ASSIGN_REQUEST,
	ENTITY_COMMS_TASK_REQUEST_CREATE_WAYPOINT_ROUTE,
	ENTITY_COMMS_UPDATE,
	ENTITY_COMMS_VEC3D,
	ENTITY_COMMS_WAYPOINT_REACHED,
	ENTITY_COMMS_ZERO_DESIRED_VELOCITY,
	ENTITY_COMMS_ZERO_VELOCITY,
	NUM_ENTITY_COMMS_MESSAGES
};

extern const char *entity_comms_message_names[NUM_ENTITY_COMMS_MESSAGES + 1];

enum { ENTITY_COMMS_MESSAGE_PACK_SIZE = 6 };

// What a pack or unpack operation is packing for.
enum entity_pack_modes
{
	PACK_MODE_SAVED_GAME,
	PACK_MODE_JOIN_TRANSFER,
	PACK_MODE_BROWSE_TRANSFER,
	PACK_MODE_UPDATE_ENTITY,
	NUM_PACK_MODES
};

extern const char *entity_pack_mode_names[NUM_PACK_MODES + 1];

// On from start-up; off only while the entities every machine makes for itself are made.
void set_entity_transmission_on(void);
void set_entity_transmission_off(void);
int get_entity_transmission(void);

// Packs one message with its fields, while entity transmission is on and a packer is
// installed (the comms layer installs it while a session is connected; single play has
// none, and every transmission is then nothing).
using entity_comms_packer = void (*)(int message, entity *en, entity_argument_reader *fields);

void set_entity_comms_packer(entity_comms_packer packer);
entity_comms_packer get_entity_comms_packer(void);

void transmit_entity_comms_message_with_fields(int message, entity *en, entity_argument_reader *fields);

template <typename... Args>
void transmit_entity_comms_message(int message, entity *en, Args... args)
{
	const std::array<entity_argument, sizeof...(Args)> fields = {entity_argument(args)...};
	entity_argument_reader reader = {fields.data(), (int)fields.size(), 0};
	transmit_entity_comms_message_with_fields(message, en, &reader);
}

// The packer of the wire form above, into the current pack buffer; the comms layer
// installs it while a session is connected. ENTITY_COMMS_ZERO is fatal "ENTITY_COMMS_ZERO
// encountered during transmit"; a type outside the enumeration and
// ENTITY_COMMS_SPEECH_MESSAGE "Transmit invalid entity comms message = %d".
void pack_entity_comms_message_data(int message, entity *en, entity_argument_reader *fields);

// The wire form of a creation attribute list: each group's tag (4 bits) and its values;
// pointers never travel ("Cannot pack entity attribute = %s").
void pack_entity_attribute_list(const entity_argument_list *attributes);

// A list read from the wire: its values, and the texts they point at.
struct received_attribute_list
{
	std::vector<entity_argument> values;
	char texts[NUM_STRING_TYPES][256];
	entity_argument_list list;
};

// 1 when a whole and usable list was read; otherwise the stream is unusable.
int unpack_entity_attribute_list(received_attribute_list *received);

// ---- reception ----

// Reads and applies messages from the current unpack buffer until ENTITY_COMMS_END,
// with the comms data-flow flag set meanwhile. Nothing a peer sends ends the program or
// breaks the world: a batch that runs out, a message type that is never sent, a value
// outside its table or a count longer than the batch drops the rest of the batch; a
// message about a free record, about an entity whose type cannot take it, or (on the
// server) a change to an entity the sending client does not own is skipped. Each is
// counted as a data error (en_main.h) with its reason.
void receive_entity_comms_messages(void);

// Batches cut short since the program started.
int get_entity_comms_dropped_batch_count(void);

// On the server, whether the client whose batch is being applied may change the entity
// by a setter or an update (its own gunship and pilot); installed by the comms layer
// around each batch; none: every change is taken.
using entity_comms_sender_check = int (*)(entity *en);
void set_entity_comms_sender_check(entity_comms_sender_check check);

// What received messages ask of modules above the entity system; each may be left null
// (the message is read and nothing more is done; a count it needs is 0). The entity
// types below the mobiles reach the gunship and a mobile's own waypoint through the
// same slots.
struct entity_comms_game_functions
{
	// this machine's player's gunship and pilot (none without)
	entity *(*get_gunship_entity)(void);
	entity *(*get_pilot_entity)(void);

	// 3: rebuilds the front lines of every force around the sector
	void (*capture_sector)(entity *sector, int x_sector, int z_sector);
	// 6, 7, 8: the entity counts of the recipes, and the creations at the given indices
	int (*get_meta_explosion_entity_count)(int type);
	void (*create_meta_explosion)(int type, const vec3d *position, entity *en, const int *indices);
	int (*get_meta_smoke_list_entity_count)(int type);
	void (*create_meta_smoke_list)(int type, entity *en, const vec3d *offset, const int *indices);
	int (*get_sub_object_meta_smoke_list_entity_count)(entity *en, int type, int sub_object_type, int depth);
	void (*create_sub_object_meta_smoke_lists)(entity *en, int type, int sub_object_type, int depth, const int *indices);
	// 9
	void (*create_local_sound_effect)(int index, int sub_type, entity *parent, int locality, const vec3d *position,
		float amplification, int valid, int looping, int count, const int *samples);
	// 10: the task type's default target source and type
	void (*get_task_target)(int task_type, int *source, int *target_type);
	int (*task_type_exists)(int task_type);
	// 11, on the server: a player task for the gunship (route, assignment, refusal)
	void (*create_player_task)(entity *gunship, int task_type);
	// 12: the waypoint database and the debriefing of the player's task
	float (*get_waypoint_database_radius)(int waypoint_type, entity *group);
	float (*get_waypoint_database_velocity)(int waypoint_type, entity *group);
	int (*get_task_debriefing)(int task_type);
	void (*start_mission_debriefing)(entity *task);
	// 13
	int (*get_weapon_fires_bursts)(int weapon_type);
	int (*get_weapon_smoke_trail_entity_count)(int weapon_type);
	void (*create_client_server_weapon)(entity *launcher, int weapon_type, int index, int burst_size, const int *smoke_indices);
	// 14, 15, 16
	void (*apply_dynamics_damage)(int damage_flags, int pick_one);
	void (*damage_gunship_avionics)(int damage);
	void (*damage_client_server_weapon_package)(entity *en, int package, int weapon_type, int damaged);
	// 23
	void (*add_force_hardware_destroyed)(entity *force, int category);
	// 29, 30
	void (*pause_local_entity_sound_type)(entity *en, int sound_type, float fade_time);
	void (*pause_local_weapon_sound_type)(entity *en, int weapon_type);
	// 31
	void (*show_received_pilot_message)(entity *pilot, const char *text);
	// 32, 33, on the server
	void (*play_client_server_cpg_message)(entity *en, int speech_index, int category, float silence_timer);
	void (*play_client_server_warning_message)(entity *en, int speech_index);
	// 34, 36
	void (*add_player_log_kill)(entity *victim);
	void (*start_game_exit)(int exit_mode);
	void (*add_player_log_mission_result)(float success_rate);
	void (*finish_mission_debriefing)(entity *task, float success_rate, int termination);
	// 35, on the server
	entity *(*find_free_gunship_of_type)(int gunship_type);
	// 37
	void (*play_received_radio_message)(entity *en, int type, int value);
	// 39: how many of the player's gunship's targets it offers the requester, and the
	// entity index of each (depth 0 .. count - 1); 41: one index of a list the sender
	// answered with (checked by the avionics: it may name anything)
	int (*count_gunship_targets_near)(entity *requester);
	int (*get_gunship_target_near)(entity *requester, int depth);
	void (*add_gunship_target_by_index)(entity *sender, int index);
	// 40
	void (*restore_helicopter_rotors)(entity *helicopter);
	// 42
	void (*set_group_formation_positions)(entity *group);
	// 44
	void (*switch_player_to_gunship)(entity *helicopter);
	void (*reset_game_exit)(void);
	// 28: a mobile heading for a moved waypoint steers at it again (and one a landing
	// route hands on to its next waypoint steers at that one)
	void (*set_entity_internal_waypoint)(entity *mobile);
	// 46, 47
	void (*set_local_entity_internal_waypoint)(entity *mobile, entity *waypoint);
	entity *(*get_local_group_primary_task)(entity *group);
	// 52
	void (*set_gunship_entity)(entity *helicopter);
	// 53, on the server: 1 when the task was assigned to the group
	int (*assign_task_to_group)(entity *group, entity *task);
};

extern entity_comms_game_functions entity_comms_game;
