// The entity comms message names, the transmission gate and the packing of every
// message.

#include "source/entity/system/en_comms.h"
#include "engine/system/hook_registry.h"

#include "engine/system/fatal.h"
#include "source/global/comms_model.h"
#include "source/entity/system/en_attribute_list.h"
#include "source/entity/system/en_create.h"
#include "source/entity/system/en_funcs.h"
#include "source/entity/system/en_list.h"
#include "source/entity/system/en_pack.h"

// Turns a call that reports an entity event into bits in the current pack buffer. A message passes
// the gate in transmit_entity_comms_message_with_fields, goes to whichever packer is installed,
// and pack_entity_comms_message_data then writes its type and fields. The fields come from one
// reader that moves forward with each read, so the order of reads must match the order in which
// the caller passed the arguments. Some messages carry little from the caller and take their
// content from the entities as they stand at that moment. The gate, the installed packer and the
// game slots are shared program-wide state.
const char *entity_comms_message_names[NUM_ENTITY_COMMS_MESSAGES + 1] =
{
	"ENTITY_COMMS_ZERO",
	"ENTITY_COMMS_ATTITUDE_ANGLES",
	"ENTITY_COMMS_ATTITUDE_MATRIX",
	"ENTITY_COMMS_CAPTURE_SECTOR",
	"ENTITY_COMMS_CHAR_VALUE",
	"ENTITY_COMMS_CREATE",
	"ENTITY_COMMS_CREATE_META_EXPLOSION",
	"ENTITY_COMMS_CREATE_META_SMOKE_LIST_SPECIFIED_OFFSET",
	"ENTITY_COMMS_CREATE_META_SMOKE_LIST_SUB_OBJECT_OFFSET",
	"ENTITY_COMMS_CREATE_SOUND_EFFECT",
	"ENTITY_COMMS_CREATE_TASK",
	"ENTITY_COMMS_CREATE_TASK_REQUEST",
	"ENTITY_COMMS_CREATE_WAYPOINT_ROUTE",
	"ENTITY_COMMS_CREATE_WEAPON",
	"ENTITY_COMMS_DAMAGE_PLAYER",
	"ENTITY_COMMS_DAMAGE_PLAYER_AVIONICS",
	"ENTITY_COMMS_DAMAGE_WEAPON_PACKAGE",
	"ENTITY_COMMS_DESTROY",
	"ENTITY_COMMS_DESTROY_FAMILY",
	"ENTITY_COMMS_DESTROY_LOCAL_FAMILY",
	"ENTITY_COMMS_DESTROY_WAYPOINT",
	"ENTITY_COMMS_END",
	"ENTITY_COMMS_FLOAT_VALUE",
	"ENTITY_COMMS_FORCE_HARDWARE_DESTROYED",
	"ENTITY_COMMS_INT_VALUE",
	"ENTITY_COMMS_KILL",
	"ENTITY_COMMS_MOBILE_LAND",
	"ENTITY_COMMS_MOBILE_TAKEOFF",
	"ENTITY_COMMS_MOVE_PLANNER_WAYPOINT",
	"ENTITY_COMMS_PAUSE_SOUND_TYPE",
	"ENTITY_COMMS_PAUSE_WEAPON_SOUND_TYPE",
	"ENTITY_COMMS_PILOT_COMMUNICATION",
	"ENTITY_COMMS_PLAY_CPG_MESSAGE",
	"ENTITY_COMMS_PLAY_WARNING_MESSAGE",
	"ENTITY_COMMS_PLAYER_KILL",
	"ENTITY_COMMS_PLAYER_REQUEST_GUNSHIP",
	"ENTITY_COMMS_PLAYER_TASK_TERMINATED",
	"ENTITY_COMMS_RADIO_MESSAGE",
	"ENTITY_COMMS_REQUEST_DESTROY_WAYPOINT",
	"ENTITY_COMMS_REQUEST_TARGET_LIST",
	"ENTITY_COMMS_RESTORE_ENTITY",
	"ENTITY_COMMS_SEND_TARGET_LIST",
	"ENTITY_COMMS_SET_GROUP_FORMATION_POSITIONS",
	"ENTITY_COMMS_SET_GROUP_INTERNAL_WAYPOINT",
	"ENTITY_COMMS_SET_GUNSHIP_ENTITY",
	"ENTITY_COMMS_SET_INTERNAL_WAYPOINT",
	"ENTITY_COMMS_SET_NEXT_WAYPOINT",
	"ENTITY_COMMS_SET_NEXT_WAYPOINT_REQUEST",
	"ENTITY_COMMS_SPEECH_MESSAGE",
	"ENTITY_COMMS_STRING",
	"ENTITY_COMMS_SWITCH_LIST",
	"ENTITY_COMMS_SWITCH_PARENT",
	"ENTITY_COMMS_TASK_ASSIGN_REFUSED",
	"ENTITY_COMMS_TASK_ASSIGN_REQUEST",
	"ENTITY_COMMS_TASK_REQUEST_CREATE_WAYPOINT_ROUTE",
	"ENTITY_COMMS_UPDATE",
	"ENTITY_COMMS_VEC3D",
	"ENTITY_COMMS_WAYPOINT_REACHED",
	"ENTITY_COMMS_ZERO_DESIRED_VELOCITY",
	"ENTITY_COMMS_ZERO_VELOCITY",
	"NUM_ENTITY_COMMS_MESSAGES",
};

// Indexed by entity_pack_modes, so the order must follow the enumeration. The last string sits at
// index NUM_PACK_MODES and names the count itself. A name left out would shift the later ones and
// leave a null at the end without a compile error.
const char *entity_pack_mode_names[NUM_PACK_MODES + 1] =
{
	"PACK_MODE_SAVED_GAME",
	"PACK_MODE_JOIN_TRANSFER",
	"PACK_MODE_BROWSE_TRANSFER",
	"PACK_MODE_UPDATE_ENTITY",
	"NUM_PACK_MODES",
};

namespace {

int entity_transmission = 1;
// Null until set_entity_comms_packer is called, since it has static storage, so transmissions
// before that do nothing.
entity_comms_packer installed_packer;
REGISTER_HOOK_TABLE(installed_packer, "entity comms: packer");

}  // namespace

// Sets a plain flag, not a nesting count: one call turns transmission on again however many times
// it was turned off. Code that must keep an outer state should read get_entity_transmission first
// and put that value back.
void set_entity_transmission_on(void)
{
	entity_transmission = 1;
}

void set_entity_transmission_off(void)
{
	entity_transmission = 0;
}

int get_entity_transmission(void)
{
	return entity_transmission;
}

// Replaces whatever packer was there; a null packer makes later transmissions do nothing.
void set_entity_comms_packer(entity_comms_packer packer)
{
	installed_packer = packer;
}

entity_comms_packer get_entity_comms_packer(void)
{
	return installed_packer;
}

void transmit_entity_comms_message_with_fields(int message, entity *en, entity_argument_reader *fields)
{
	// A message stopped here is dropped, not queued, and its fields stay unread. The packer runs
	// before this call returns, and the reader and its arguments are locals of
	// transmit_entity_comms_message, so a packer must not keep pointers to them.
	if (entity_transmission && installed_packer)
		installed_packer(message, en, fields);
}

// Every slot starts out null because the table has static storage. The packing below uses just the
// two weapon slots and checks each before calling it.
entity_comms_game_functions entity_comms_game;
REGISTER_HOOK_TABLE(entity_comms_game, "entity comms: game");

// ---- packing ----

void pack_entity_attribute_list(const entity_argument_list *attributes)
{
	entity_argument_reader reader = start_entity_argument_reader(attributes);
	entity_attribute attribute;
	int more;
	// The result of the read is tested at the bottom, so the attribute delivered by the read that
	// returns 0 is still checked and packed.
	do
	{
		more = read_entity_attribute(&reader, &attribute);
		// This check comes before the tag is packed, so an attribute that may not travel is
		// reported before any of its own bits are written.
		if (!entity_attribute_travels(attribute.tag))
			report_fatal_error("Cannot pack entity attribute = %s", entity_attribute_names[attribute.tag]);
		// The tag goes ahead of the values because it tells a reader of the stream which values
		// follow.
		pack_entity_attribute(attribute.tag);
		pack_entity_attribute_values(&attribute);
	} while (more);
}

namespace {

// An argument given as a vector, or none: (0, 0, 0).
vec3d read_vec3d_argument(entity_argument_reader *fields)
{
	// The cast checks nothing: the caller must have passed a vec3d pointer in this place. A null
	// becomes the origin, which a receiver cannot tell from a real (0, 0, 0); where that matters,
	// as for sound effects, a separate flag is packed.
	const vec3d *v = static_cast<const vec3d *>(read_entity_argument_pointer(fields));
	return v ? *v : vec3d{0.0f, 0.0f, 0.0f};
}

// Consumes one argument and packs it by the row of int_type. The null entity means the value is
// packed without reference to an entity.
void pack_int_field(int int_type, entity_argument_reader *fields)
{
	pack_int_value(nullptr, int_type, read_entity_argument_int(fields));
}

void pack_float_field(int float_type, entity_argument_reader *fields)
{
	pack_float_value(nullptr, float_type, (float)read_entity_argument_float(fields));
}

void pack_entity_field(entity_argument_reader *fields)
{
	pack_entity_safe_ptr(read_entity_argument_entity(fields));
}

// A count the caller gives and then that many indices (int *); the count itself travels
// only when count_int_type is given.
void pack_index_list(entity_argument_reader *fields, int count_int_type)
{
	int count = read_entity_argument_int(fields);
	const int *indices = static_cast<const int *>(read_entity_argument_pointer(fields));
	// A negative type, passed as -1, keeps the count off the wire, and the receiver must then know
	// it by other means. With count 2 and indices 14 and 90, a target list sends 2, 14, 90, while
	// a meta explosion sends just 14, 90.
	if (count_int_type >= 0)
		pack_int_value(nullptr, count_int_type, count);
	// The indices are read without a null check, so a null array is acceptable only with a count
	// of 0 or less.
	for (int i = 0; i < count; i++)
		pack_entity_index(indices[i]);
}

// The internal waypoint is the first child on the mobile's own waypoint list. The result may be
// null, and the two internal waypoint packers below accept that.
entity *get_internal_waypoint(entity *mobile)
{
	return get_local_entity_first_child(mobile, LIST_TYPE_WAYPOINT);
}

void pack_position_of(entity *waypoint)
{
	vec3d position;
	get_local_entity_vec3d(waypoint, VEC3D_TYPE_POSITION, &position);
	pack_vec3d(waypoint, VEC3D_TYPE_POSITION, &position);
}

// The part of an internal waypoint that tells how to fly to it.
void pack_internal_waypoint_manner(entity *waypoint)
{
	// Without a waypoint, zeros are packed instead of nothing, so the message keeps the same
	// fields and whatever follows stays in step.
	pack_float_value(waypoint, FLOAT_TYPE_VELOCITY, waypoint ? get_local_entity_float_value(waypoint, FLOAT_TYPE_VELOCITY) : 0.0f);
	// The order of this list is the order on the wire; reordering it changes the message format.
	for (int int_type : {INT_TYPE_TIME, INT_TYPE_WAYPOINT_FORMATION, INT_TYPE_TERRAIN_CHECK, INT_TYPE_WAYPOINT_CRITERIA})
		pack_int_value(waypoint, int_type, waypoint ? get_local_entity_int_value(waypoint, int_type) : 0);
}

void pack_internal_waypoint_place(entity *waypoint)
{
	if (!waypoint)
	{
		const vec3d nowhere = {0.0f, 0.0f, 0.0f};
		pack_int_value(nullptr, INT_TYPE_POSITION_TYPE, 0);
		pack_vec3d(nullptr, VEC3D_TYPE_POSITION, &nowhere);
		pack_entity_safe_ptr(nullptr);
		return;
	}
	pack_int_value(waypoint, INT_TYPE_POSITION_TYPE, get_local_entity_int_value(waypoint, INT_TYPE_POSITION_TYPE));
	pack_position_of(waypoint);
	pack_entity_safe_ptr(static_cast<entity *>(get_local_entity_ptr_value(waypoint, PTR_TYPE_POSITION_ENTITY)));
}

// Returns 1 when the member's formation position is a set bit of the mask. Mask 5 is binary 101,
// so positions 0 and 2 pass and position 1 does not.
int formation_position_in_mask(entity *member, int mask)
{
	int position = get_local_entity_int_value(member, INT_TYPE_FORMATION_POSITION);
	// The range is tested first because shifting an int by a negative amount, or by 32 or more, is
	// undefined in C++. A member outside 0 to 31 counts as not in the mask.
	return position >= 0 && position < 32 && (mask & (1 << position));
}

// Everything is read from the entities at the time of the call, so the task's waypoints and the
// members' current waypoints must already be linked when the message is transmitted.
void pack_waypoint_route(entity *task, entity *group)
{
	pack_int_value(task, INT_TYPE_ROUTE_LENGTH, get_local_entity_int_value(task, INT_TYPE_ROUTE_LENGTH));
	// The count must come from the same list the loop walks, since it tells how many waypoint
	// records follow. A task with 3 waypoints packs 3 and then three records of six fields each.
	pack_int_value(task, INT_TYPE_COUNT, get_local_entity_child_count(task, LIST_TYPE_WAYPOINT));
	for (entity *wp = get_local_entity_first_child(task, LIST_TYPE_WAYPOINT); wp; wp = get_local_entity_child_succ(wp, LIST_TYPE_WAYPOINT))
	{
		pack_entity_safe_ptr(wp);
		pack_int_value(wp, INT_TYPE_ENTITY_SUB_TYPE, get_local_entity_int_value(wp, INT_TYPE_ENTITY_SUB_TYPE));
		pack_int_value(wp, INT_TYPE_POSITION_TYPE, get_local_entity_int_value(wp, INT_TYPE_POSITION_TYPE));
		pack_position_of(wp);
		pack_entity_safe_ptr(static_cast<entity *>(get_local_entity_ptr_value(wp, PTR_TYPE_POSITION_ENTITY)));
		pack_char_value(wp, CHAR_TYPE_TAG, get_local_entity_char_value(wp, CHAR_TYPE_TAG));
	}
	// No member count is sent: each entry is tied to its member just by its place in the group's
	// member list, so the receiving side needs the same members in the same order.
	for (entity *member = get_local_entity_first_child(group, LIST_TYPE_MEMBER); member;
		member = get_local_entity_child_succ(member, LIST_TYPE_MEMBER))
	{
		entity *wp = get_local_entity_parent(member, LIST_TYPE_CURRENT_WAYPOINT);
		// A member may be heading for a waypoint of some other task. That one is sent as none, but
		// an entry is still packed so that later members keep their places.
		pack_entity_safe_ptr(wp && get_local_entity_parent(wp, LIST_TYPE_WAYPOINT) == task ? wp : nullptr);
	}
}

void pack_group_internal_waypoint(entity *group, int mask)
{
	entity *first = get_local_entity_first_child(group, LIST_TYPE_MEMBER);
	// The first member speaks for the whole group, whether or not it is alive or in the mask. An
	// empty group sends zeros here.
	pack_internal_waypoint_manner(first ? get_internal_waypoint(first) : nullptr);
	// The mask goes ahead of the places because it decides which members have one.
	pack_int_value(group, INT_TYPE_FORMATION_POSITIONS, mask);
	for (entity *member = first; member; member = get_local_entity_child_succ(member, LIST_TYPE_MEMBER))
	{
		// A place is packed for each member that passes all three tests, with no count or member
		// index beside it. With mask 6 and live mobiles at positions 0, 1 and 2, two places
		// follow, for positions 1 and 2. A receiver that judged a member differently would read
		// the rest of the batch out of step.
		if (get_local_entity_int_value(member, INT_TYPE_IDENTIFY_MOBILE) && get_local_entity_int_value(member, INT_TYPE_ALIVE) &&
			formation_position_in_mask(member, mask))
			pack_internal_waypoint_place(get_internal_waypoint(member));
	}
}

int weapon_fires_bursts(int weapon_type)
{
	// An unfilled slot means no bursts, and no burst size is then packed.
	return entity_comms_game.get_weapon_fires_bursts && entity_comms_game.get_weapon_fires_bursts(weapon_type);
}

int weapon_smoke_trail_entity_count(int weapon_type)
{
	return entity_comms_game.get_weapon_smoke_trail_entity_count ? entity_comms_game.get_weapon_smoke_trail_entity_count(weapon_type) : 0;
}

}  // namespace

// Packs in two stages. The first switch handles messages that do not start with the entity and
// returns from each; the others fall out of it, have the entity packed, and go through the second
// switch. Fields are read in the caller's order, and a change to the reads or packs of a case
// changes the wire form, so the receiver must change with it.
void pack_entity_comms_message_data(int message, entity *en, entity_argument_reader *fields)
{
	// Tested on its own because 0 would pass the range check below, and it has its own error text.
	if (message == ENTITY_COMMS_ZERO)
		report_fatal_error("ENTITY_COMMS_ZERO encountered during transmit");
	if (message < 0 || message >= NUM_ENTITY_COMMS_MESSAGES || message == ENTITY_COMMS_SPEECH_MESSAGE)
		report_fatal_error("Transmit invalid entity comms message = %d", message);

	pack_entity_comms_message(message);
	switch (message)
	{
		case ENTITY_COMMS_CREATE:
		{
			pack_entity_type(read_entity_argument_int(fields));
			pack_entity_index(read_entity_argument_int(fields));
			pack_entity_attribute_list(read_entity_argument_list(fields));
			return;
		}
		case ENTITY_COMMS_CREATE_META_EXPLOSION:
		{
			pack_int_field(INT_TYPE_META_EXPLOSION_TYPE, fields);
			// The position has no presence flag in this message, so none travels as the origin.
			vec3d position = read_vec3d_argument(fields);
			pack_vec3d(nullptr, VEC3D_TYPE_POSITION, &position);
			pack_entity_field(fields);
			pack_index_list(fields, -1);
			return;
		}
		case ENTITY_COMMS_CREATE_META_SMOKE_LIST_SPECIFIED_OFFSET:
		{
			pack_int_field(INT_TYPE_META_SMOKE_LIST_TYPE, fields);
			// The owner is kept in a local because it also selects how the offset is packed:
			// relative to the entity when there is one, otherwise as a world position.
			entity *owner = read_entity_argument_entity(fields);
			pack_entity_safe_ptr(owner);
			vec3d offset = read_vec3d_argument(fields);
			pack_vec3d(nullptr, owner ? VEC3D_TYPE_RELATIVE_POSITION : VEC3D_TYPE_POSITION, &offset);
			pack_index_list(fields, -1);
			return;
		}
		case ENTITY_COMMS_CREATE_META_SMOKE_LIST_SUB_OBJECT_OFFSET:
			pack_int_field(INT_TYPE_META_SMOKE_LIST_TYPE, fields);
			pack_entity_field(fields);
			pack_int_field(INT_TYPE_SUB_OBJECT_TYPE, fields);
			pack_int_field(INT_TYPE_SUB_OBJECT_DEPTH, fields);
			pack_index_list(fields, -1);
			return;
		case ENTITY_COMMS_CREATE_SOUND_EFFECT:
		{
			pack_entity_index(read_entity_argument_int(fields));
			pack_int_field(INT_TYPE_ENTITY_SUB_TYPE, fields);
			pack_entity_field(fields);
			pack_int_field(INT_TYPE_SOUND_LOCALITY, fields);
			const vec3d *position = static_cast<const vec3d *>(read_entity_argument_pointer(fields));
			// The flag tells a sound without a position from one at the origin, and tells the
			// receiver whether a vector follows.
			pack_int_value(nullptr, INT_TYPE_VALID, position != nullptr);
			if (position)
				pack_vec3d(nullptr, VEC3D_TYPE_POSITION, position);
			pack_float_field(FLOAT_TYPE_AMPLIFICATION, fields);
			pack_int_field(INT_TYPE_VALID_SOUND_EFFECT, fields);
			pack_int_field(INT_TYPE_SOUND_EFFECT_LOOPING, fields);
			pack_index_list(fields, INT_TYPE_SOUND_EFFECT_SEQUENCE_COUNT);
			return;
		}
		case ENTITY_COMMS_CREATE_TASK:
		{
			pack_entity_index(read_entity_argument_int(fields));
			pack_int_field(INT_TYPE_ENTITY_SUB_TYPE, fields);
			int route_length = read_entity_argument_int(fields);
			const vec3d *points = static_cast<const vec3d *>(read_entity_argument_pointer(fields));
			// The length goes before the points so that the receiver knows how many to read. With
			// a length of 0 the points are never touched and may be null.
			pack_int_value(nullptr, INT_TYPE_ROUTE_LENGTH, route_length);
			for (int i = 0; i < route_length; i++)
				pack_vec3d(nullptr, VEC3D_TYPE_POSITION, &points[i]);
			pack_int_field(INT_TYPE_LIST_TYPE, fields);
			pack_float_field(FLOAT_TYPE_START_TIMER, fields);
			pack_float_field(FLOAT_TYPE_STOP_TIMER, fields);
			// Two entities in a row: first the parent on the list type packed above, then the
			// parent on LIST_TYPE_TASK_STACK. Nothing on the wire tells them apart except their
			// order.
			pack_entity_field(fields);
			pack_entity_field(fields);
			pack_int_field(INT_TYPE_MOVEMENT_TYPE, fields);
			pack_int_field(INT_TYPE_SIDE, fields);
			pack_int_field(INT_TYPE_TASK_DIFFICULTY, fields);
			return;
		}
		case ENTITY_COMMS_CREATE_WEAPON:
		{
			pack_entity_field(fields);
			int weapon_type = read_entity_argument_int(fields);
			pack_int_value(nullptr, INT_TYPE_ENTITY_SUB_TYPE, weapon_type);
			pack_entity_index(read_entity_argument_int(fields));
			// The last three arguments are read in every comms model, though they are packed just
			// by the server. A client's message ends after the weapon index.
			int burst_size = read_entity_argument_int(fields);
			int count = read_entity_argument_int(fields);
			const int *indices = static_cast<const int *>(read_entity_argument_pointer(fields));
			if (get_comms_model() == COMMS_MODEL_SERVER)
			{
				if (weapon_fires_bursts(weapon_type))
					pack_int_value(nullptr, INT_TYPE_WEAPON_BURST_SIZE, burst_size);
				// The number of indices sent comes from the weapon type, not from the caller's
				// count, which is why the count itself need not travel.
				int n = weapon_smoke_trail_entity_count(weapon_type);
				// A caller that supplies indices must supply at least as many as the weapon type
				// needs. A null array is allowed at any count: for a type that needs 3, it sends
				// -1 three times.
				ASSERT(n <= count || !indices);
				for (int i = 0; i < n; i++)
					pack_entity_index(indices ? indices[i] : -1);
			}
			return;
		}
		case ENTITY_COMMS_PLAYER_REQUEST_GUNSHIP:
			pack_int_field(INT_TYPE_GUNSHIP_TYPE, fields);
			pack_int_field(INT_TYPE_VALUE, fields);
			return;
		// The message type alone is the whole message; neither the entity nor the reader is used.
		case ENTITY_COMMS_END:
			return;
		default:
			break;
	}

	// the rest are about the entity first
	pack_entity_safe_ptr(en);
	switch (message)
	{
		case ENTITY_COMMS_ATTITUDE_ANGLES:
			pack_float_field(FLOAT_TYPE_HEADING, fields);
			pack_float_field(FLOAT_TYPE_PITCH, fields);
			pack_float_field(FLOAT_TYPE_ROLL, fields);
			break;
		case ENTITY_COMMS_ATTITUDE_MATRIX:
			// The caller passes the matrix as a pointer to rows of three floats, and the cast does
			// not verify that.
			pack_attitude_matrix(en, static_cast<const float (*)[3]>(read_entity_argument_pointer(fields)));
			break;
		case ENTITY_COMMS_CAPTURE_SECTOR:
			pack_int_field(INT_TYPE_SIDE, fields);
			break;
		case ENTITY_COMMS_CHAR_VALUE:
		{
			int char_type = read_entity_argument_int(fields);
			// The attribute type goes before the value because the type decides how the value is
			// packed, and so how it must be read. The float, int, string and vec3d messages keep
			// the same order. The type is also read into a local first, which fixes the order of
			// the two reads; inside one call's arguments C++ would leave it open.
			pack_char_type(char_type);
			pack_char_value(en, char_type, (char)read_entity_argument_int(fields));
			break;
		}
		case ENTITY_COMMS_CREATE_TASK_REQUEST:
			pack_int_field(INT_TYPE_ENTITY_SUB_TYPE, fields);
			break;
		case ENTITY_COMMS_CREATE_WAYPOINT_ROUTE:
		{
			entity *group = read_entity_argument_entity(fields);
			pack_entity_safe_ptr(group);
			pack_waypoint_route(en, group);
			break;
		}
		case ENTITY_COMMS_DAMAGE_PLAYER:
			pack_int_field(INT_TYPE_HELICOPTER_DAMAGE_FLAGS, fields);
			pack_int_field(INT_TYPE_VALID, fields);
			break;
		case ENTITY_COMMS_DAMAGE_PLAYER_AVIONICS:
			pack_int_field(INT_TYPE_HELICOPTER_DAMAGE_LEVEL, fields);
			break;
		case ENTITY_COMMS_DAMAGE_WEAPON_PACKAGE:
			pack_int_field(INT_TYPE_WEAPON_PACKAGE_HEADING_DEPTH, fields);
			pack_int_field(INT_TYPE_ENTITY_SUB_TYPE, fields);
			pack_int_field(INT_TYPE_WEAPON_PACKAGE_DAMAGED, fields);
			break;
		case ENTITY_COMMS_DESTROY:
		case ENTITY_COMMS_DESTROY_FAMILY:
		case ENTITY_COMMS_DESTROY_LOCAL_FAMILY:
		case ENTITY_COMMS_DESTROY_WAYPOINT:
		case ENTITY_COMMS_KILL:
		case ENTITY_COMMS_MOBILE_TAKEOFF:
		case ENTITY_COMMS_REQUEST_DESTROY_WAYPOINT:
		case ENTITY_COMMS_SET_GROUP_FORMATION_POSITIONS:
		case ENTITY_COMMS_ZERO_DESIRED_VELOCITY:
		case ENTITY_COMMS_ZERO_VELOCITY:
			// These messages say everything by their type and the entity already packed, so no
			// further argument is read.
			break;
		case ENTITY_COMMS_FLOAT_VALUE:
		{
			int float_type = read_entity_argument_int(fields);
			pack_float_type(float_type);
			pack_float_value(en, float_type, (float)read_entity_argument_float(fields));
			break;
		}
		case ENTITY_COMMS_FORCE_HARDWARE_DESTROYED:
			pack_int_field(INT_TYPE_FORCE_INFO_CATAGORY, fields);
			pack_int_field(INT_TYPE_VALUE, fields);
			break;
		case ENTITY_COMMS_INT_VALUE:
		{
			int int_type = read_entity_argument_int(fields);
			pack_int_type(int_type);
			pack_int_value(en, int_type, read_entity_argument_int(fields));
			break;
		}
		case ENTITY_COMMS_MOBILE_LAND:
		case ENTITY_COMMS_PLAYER_KILL:
		case ENTITY_COMMS_REQUEST_TARGET_LIST:
		case ENTITY_COMMS_SET_NEXT_WAYPOINT:
		case ENTITY_COMMS_SET_NEXT_WAYPOINT_REQUEST:
		case ENTITY_COMMS_TASK_ASSIGN_REFUSED:
		case ENTITY_COMMS_TASK_ASSIGN_REQUEST:
		case ENTITY_COMMS_TASK_REQUEST_CREATE_WAYPOINT_ROUTE:
		case ENTITY_COMMS_WAYPOINT_REACHED:
			// One more entity is the whole remainder. Its role depends on the message: a waypoint,
			// a victim, a holder of targets or a task.
			pack_entity_field(fields);
			break;
		case ENTITY_COMMS_MOVE_PLANNER_WAYPOINT:
		{
			vec3d position = read_vec3d_argument(fields);
			pack_vec3d(en, VEC3D_TYPE_POSITION, &position);
			break;
		}
		case ENTITY_COMMS_PAUSE_SOUND_TYPE:
			pack_int_field(INT_TYPE_ENTITY_SUB_TYPE, fields);
			pack_float_field(FLOAT_TYPE_VALID_EFFECT_LIFETIME, fields);
			break;
		case ENTITY_COMMS_PAUSE_WEAPON_SOUND_TYPE:
			pack_int_field(INT_TYPE_ENTITY_SUB_TYPE, fields);
			break;
		case ENTITY_COMMS_PILOT_COMMUNICATION:
			pack_int_field(INT_TYPE_UNIQUE_ID, fields);
			pack_string(en, STRING_TYPE_PILOT_MESSAGE, read_entity_argument_text(fields));
			break;
		case ENTITY_COMMS_PLAY_CPG_MESSAGE:
			pack_int_field(INT_TYPE_SPEECH_INDEX, fields);
			pack_int_field(INT_TYPE_SPEECH_CATEGORY, fields);
			pack_float_field(FLOAT_TYPE_SPEECH_CATEGORY_SILENCE_TIMER, fields);
			break;
		case ENTITY_COMMS_PLAY_WARNING_MESSAGE:
			pack_int_field(INT_TYPE_SPEECH_INDEX, fields);
			break;
		case ENTITY_COMMS_PLAYER_TASK_TERMINATED:
			pack_float_field(FLOAT_TYPE_TASK_SUCCESS_RATE, fields);
			pack_entity_field(fields);
			pack_int_field(INT_TYPE_TASK_TERMINATED, fields);
			break;
		case ENTITY_COMMS_RADIO_MESSAGE:
			pack_int_field(INT_TYPE_RADIO_MESSAGE_TYPE, fields);
			pack_int_field(INT_TYPE_RADIO_MESSAGE_VALUE, fields);
			break;
		case ENTITY_COMMS_RESTORE_ENTITY:
		{
			vec3d position = read_vec3d_argument(fields);
			pack_vec3d(en, VEC3D_TYPE_POSITION, &position);
			pack_int_field(INT_TYPE_OPERATIONAL_STATE, fields);
			break;
		}
		case ENTITY_COMMS_SEND_TARGET_LIST:
			pack_entity_field(fields);
			// Here the count does travel, because nothing else in the message would tell the
			// receiver how many targets follow.
			pack_index_list(fields, INT_TYPE_HAND_OFF_TARGET_COUNT);
			break;
		case ENTITY_COMMS_SET_GROUP_INTERNAL_WAYPOINT:
			pack_group_internal_waypoint(en, read_entity_argument_int(fields));
			break;
		case ENTITY_COMMS_SET_GUNSHIP_ENTITY:
			pack_int_field(INT_TYPE_VALUE, fields);
			pack_entity_field(fields);
			break;
		case ENTITY_COMMS_SET_INTERNAL_WAYPOINT:
		{
			// Place comes before manner here, the reverse of the group message, which sends one
			// shared manner and then a place for each chosen member. A mobile without an internal
			// waypoint sends the zero forms of both.
			entity *waypoint = get_internal_waypoint(en);
			pack_internal_waypoint_place(waypoint);
			pack_internal_waypoint_manner(waypoint);
			break;
		}
		case ENTITY_COMMS_STRING:
		{
			int string_type = read_entity_argument_int(fields);
			pack_string_type(string_type);
			pack_string(en, string_type, read_entity_argument_text(fields));
			break;
		}
		case ENTITY_COMMS_SWITCH_LIST:
			// The new parent sits between the two list types, so the three reads must stay in this
			// order.
			pack_list_type(read_entity_argument_int(fields));
			pack_entity_field(fields);
			pack_list_type(read_entity_argument_int(fields));
			break;
		case ENTITY_COMMS_SWITCH_PARENT:
			pack_list_type(read_entity_argument_int(fields));
			pack_entity_field(fields);
			break;
		case ENTITY_COMMS_UPDATE:
			// The caller's fields are not used: the content is the entity's own state at this
			// moment, packed in update mode.
			pack_local_entity_data(en, PACK_MODE_UPDATE_ENTITY);
			break;
		case ENTITY_COMMS_VEC3D:
		{
			int vec3d_type = read_entity_argument_int(fields);
			pack_vec3d_type(vec3d_type);
			vec3d value = read_vec3d_argument(fields);
			pack_vec3d(en, vec3d_type, &value);
			break;
		}
		default:
			// Every message that passes the checks at the top has a case now, so this catches a
			// type added to the enumeration without one. By then its type and entity are already
			// in the buffer.
			report_fatal_error("Transmit invalid entity comms message = %d", message);
	}
}
