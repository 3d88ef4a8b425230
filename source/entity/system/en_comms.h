#pragma once
// Entity comms messages: what one machine of a multiplayer session tells the others
// about its entities. A message is a 6-bit type and its fields, packed into the pack
// buffer that the comms layer keeps open while a session is connected.

#include <array>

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
