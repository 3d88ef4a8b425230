// The routed vehicle's attributes, creation, kill, destruction, drawing, packing,
// messages and updates.

#include <cmath>
#include <cstring>

#include "engine/3d/3d_scene.h"
#include "engine/system/fatal.h"
#include "engine/system/timing.h"
#include "source/entity/mobile/mb_armed_record.h"
#include "source/entity/mobile/vehicle/routed/routed.h"
#include "source/entity/mobile/weapon/weapon.h"
#include "source/entity/special/effect/effect.h"
#include "source/entity/special/force/force.h"
#include "source/entity/special/group/group.h"
#include "source/entity/special/sector/sector.h"
#include "source/entity/special/waypoint/route_network_access.h"
#include "source/entity/system/en_3d_objects.h"
#include "source/entity/system/en_main.h"
#include "source/entity/system/en_world.h"
#include "source/global/comms_model.h"
#include "source/entity/special/camera/camera.h"
#include "source/entity/special/effect/soundeff/soundeff.h"

namespace {

// Keeps a road vehicle's route progress in packed bit fields, reached through the int attribute
// functions, and runs the vehicle from creation to removal. Creation and unpacking both start from
// clear_route_state, and the road point is derived from the two nodes and the sub waypoint count,
// so it is not packed. Each update counts down the sleep time and then branches on the alive flag:
// live vehicles move and work their parts, dying ones follow the death movement, and dead ones
// wait on the server for their timer. A kill has to finish its task and group work before the
// links are released.
constexpr int type = ENTITY_TYPE_ROUTED_VEHICLE;
constexpr const char *rv_float_file = "entity\\mobile\\vehicle\\routed\\rv_float";
constexpr const char *rv_int_file = "entity\\mobile\\vehicle\\routed\\rv_int";
constexpr float pi = 3.14159265358979f;
// Bits 2, 10, 13 and 15 (4 + 1024 + 8192 + 32768). Bits 2 and 10 are those of
// MOBILE_TASK_TARGET_TYPE_MASK.
constexpr int routed_vehicle_task_target_type = 41988;

// Packing, unpacking and campaign creation each pass this table's length as a literal 1, so
// another entry needs all three calls changed. Packing and unpacking also have to agree on the
// table for the stream to line up.
const vehicle_smoke_attachment routed_vehicle_meta_smoke_list_attachments[] = {{6, {184, -1}}};

// ---- node fields ----

int node_from_field(unsigned int field)
{
	return field == ROUTED_NODE_NONE_FIELD ? -1 : (int)field;
}

// Anything that does not fit becomes the none value: -1 and 1023 both give 0x3ff, while 1022 is
// the highest node that can be stored. The result stays within 10 bits, so callers can OR it into
// a word without a mask.
unsigned int field_from_node(int node)
{
	return node >= 0 && node < ROUTED_NODE_NONE_FIELD ? (unsigned int)node : (unsigned int)ROUTED_NODE_NONE_FIELD;
}

// ---- float ----

float *get_routed_float_field(routed_vehicle *raw, int float_type)
{
	// The one mapping from attribute to field, shared by the getter and the setter. A null answer
	// makes both of them report the attribute as invalid.
	switch (float_type)
	{
		case FLOAT_TYPE_DESIRED_VELOCITY:
			return &raw->desired_velocity;
		case FLOAT_TYPE_SLEEP:
			return &raw->sleep;
		default:
			return nullptr;
	}
}

float get_routed_float(entity *en, int float_type)
{
	if (float *field = get_routed_float_field(get_routed_vehicle_data(en), float_type))
		return *field;
	report_invalid_float_type(en, float_type, rv_float_file, __LINE__);
	return 0.0f;
}

void set_routed_float(entity *en, int float_type, float value)
{
	if (float *field = get_routed_float_field(get_routed_vehicle_data(en), float_type))
		*field = value;
	else
		report_invalid_float_type(en, float_type, rv_float_file, __LINE__);
}

// ---- int ----

int get_map_icon(entity *en)
{
	routed_vehicle *raw = get_routed_vehicle_data(en);
	const int side = get_local_entity_int_value(en, INT_TYPE_SIDE);
	// A dead vehicle, or one whose side is neither 1 nor 2, gets icon 0.
	if (!(raw->vh.mob.flags & MOBILE_FLAG_ALIVE) || (side != 1 && side != 2))
		return 0;
	entity *group = raw->vh.member_link.parent;
	// Side 2's icons lie 31 above side 1's, so a GROUP_SELF_PROPELLED_SAM vehicle shows 401 on
	// side 1 and 432 on side 2. A vehicle without a group switches on -1 and falls to the default
	// icon.
	const int red = side == 2 ? 31 : 0;
	switch (group ? get_local_entity_int_value(group, INT_TYPE_ENTITY_SUB_TYPE) : -1)
	{
		case GROUP_ANTI_AIRCRAFT:
		case GROUP_SELF_PROPELLED_AAA:
			return 386 + red;
		case GROUP_PRIMARY_FRONTLINE:
			return 406 + red;
		case GROUP_SECONDARY_FRONTLINE:
			return 387 + red;
		case GROUP_SELF_PROPELLED_ARTILLERY:
			return 388 + red;
		case GROUP_SELF_PROPELLED_SAM:
			return 401 + red;
		default:
			return 407 + red;
	}
}

// Unpacks the bit fields into plain numbers. With route_counters at 0x00050302 the sub waypoint
// count is 2, the waypoint count 3 and the next node 5; a node field of 0x3ff reads as -1.
int get_routed_int(entity *en, int int_type)
{
	routed_vehicle *raw = get_routed_vehicle_data(en);
	switch (int_type)
	{
		case INT_TYPE_SUB_WAYPOINT_COUNT:
			return (int)((raw->route_counters & ROUTED_COUNTER_SUB_WAYPOINT_MASK) >> ROUTED_COUNTER_SUB_WAYPOINT_SHIFT);
		case INT_TYPE_WAYPOINT_COUNT:
			return (int)((raw->route_counters & ROUTED_COUNTER_WAYPOINT_MASK) >> ROUTED_COUNTER_WAYPOINT_SHIFT);
		case INT_TYPE_WAYPOINT_NEXT_INDEX:
			return node_from_field((raw->route_counters & ROUTED_COUNTER_NEXT_NODE_MASK) >> ROUTED_COUNTER_NEXT_NODE_SHIFT);
		case INT_TYPE_WAYPOINT_THIS_INDEX:
			return node_from_field(raw->this_node_word & ROUTED_THIS_NODE_MASK);
		case INT_TYPE_TIMER:
			return raw->timer;
		case INT_TYPE_IDENTIFY_ROUTED:
			return 1;
		case INT_TYPE_MOVEMENT_TYPE:
			return MOVEMENT_TYPE_GROUND;
		case INT_TYPE_TASK_TARGET_TYPE:
			return routed_vehicle_task_target_type;
		case INT_TYPE_2D_SYMBOL_ICON:
			return get_map_icon(en);
		default:
			report_invalid_int_type(en, int_type, rv_int_file, __LINE__);
			return 0;
	}
}

// Each packed store clears its own field and then ORs in the new value, leaving the neighbours
// alone. The two counts keep 8 bits, so 256 is stored as 0 and -1 as 255. A node outside the
// field's range is stored as none.
void set_routed_int(entity *en, int int_type, int value)
{
	routed_vehicle *raw = get_routed_vehicle_data(en);
	switch (int_type)
	{
		case INT_TYPE_SUB_WAYPOINT_COUNT:
			raw->route_counters = (raw->route_counters & ~ROUTED_COUNTER_SUB_WAYPOINT_MASK) | ((unsigned int)value & 0xffu);
			break;
		case INT_TYPE_WAYPOINT_COUNT:
			raw->route_counters = (raw->route_counters & ~ROUTED_COUNTER_WAYPOINT_MASK) | (((unsigned int)value & 0xffu) << ROUTED_COUNTER_WAYPOINT_SHIFT);
			break;
		case INT_TYPE_WAYPOINT_NEXT_INDEX:
			raw->route_counters = (raw->route_counters & ~ROUTED_COUNTER_NEXT_NODE_MASK) | (field_from_node(value) << ROUTED_COUNTER_NEXT_NODE_SHIFT);
			break;
		case INT_TYPE_WAYPOINT_THIS_INDEX:
			raw->this_node_word = (raw->this_node_word & ~(unsigned int)ROUTED_THIS_NODE_MASK) | field_from_node(value);
			break;
		case INT_TYPE_TIMER:
			raw->timer = value;
			break;
		default:
			report_invalid_int_type(en, int_type, rv_int_file, __LINE__);
			break;
	}
}

// ---- creation ----

void randomise_routed_vehicle_wheels(entity *en)
{
	object_3d_instance *inst = get_routed_vehicle_data(en)->vh.inst3d;
	if (!inst)
		return;
	// Each wheel gets its own pitch between -pi and just under pi, so that vehicles do not all
	// start with their wheels at the same angle: random bits of 24576 give (24576 - 16384) / 16384
	// = 0.5, which is pi / 2.
	for (int sub_object_type : {181, 180})
	{
		object_3d_sub_object_search_data search;
		for (int i = 0; find_sub_object_type(inst, sub_object_type, i, &search) == SUB_OBJECT_SEARCH_RESULT_OBJECT_FOUND; i++)
			search.result_sub_object->pitch = (float)((get_random_value() & 0x7fff) - 16384) / 16384.0f * pi;
	}
}

// The empty route: both counts 0, both nodes none and no road point. Zeroed memory would not do,
// because node 0 is a real node. route_counters_set compares against exactly these two words, so
// the two functions must change together.
void clear_route_state(routed_vehicle *raw)
{
	raw->route_counters = (unsigned int)ROUTED_NODE_NONE_FIELD << ROUTED_COUNTER_NEXT_NODE_SHIFT;
	raw->this_node_word = ROUTED_NODE_NONE_FIELD;
	raw->road_point = -1;
}

entity *create_local_routed_vehicle_entity(int entity_type, int index, const entity_argument_list *attributes)
{
	entity *en = allocate_local_entity(entity_type, index);
	if (!en)
		return nullptr;
	routed_vehicle *raw = get_routed_vehicle_data(en);
	vehicle *vh = &raw->vh;
	// The defaults go in before the attributes, so that whatever the caller's list sets replaces
	// them.
	initialise_vehicle_record(vh);
	vh->loading_door_state = 2.0f;
	clear_route_state(raw);

	set_local_entity_attributes(en, attributes);

	complete_vehicle_creation_defaults(en, vh);
	// Built after the attributes and the creation defaults, since either may decide the shape. The
	// digits, the wheels and the weapon packages come after it.
	vh->inst3d = create_object_3d_instance(vh->object_3d_shape);
	set_vehicle_side_number_digits(en);
	randomise_routed_vehicle_wheels(en);
	settle_vehicle_on_terrain(vh);
	allocate_armed_mobile_weapon_packages(en, vh);
	// The side is read once the attributes are in; a side without a force entity is not counted.
	if (entity *force = get_local_force_entity(get_local_entity_int_value(en, INT_TYPE_SIDE)))
		add_entity_to_force_info(force, en);

	link_created_vehicle(en, vh, 1);
	return en;
}

// ---- kill and destruction ----

void set_routed_vehicle_destroyed_3d_object(entity *en)
{
	vehicle *vh = &get_routed_vehicle_data(en)->vh;
	const int destroyed = get_local_entity_int_value(en, INT_TYPE_DESTROYED_3D_SHAPE);
	// A vehicle whose destroyed shape is the one it already shows keeps its instance. Without an
	// instance the rebuild goes ahead even when the shapes match.
	if (destroyed == vh->object_3d_shape && vh->inst3d)
		return;
	if (vh->inst3d)
		destroy_object_3d_instance(vh->inst3d);
	vh->object_3d_shape = destroyed;
	vh->inst3d = create_object_3d_instance(destroyed);
	set_vehicle_side_number_digits(en);
}

// The sideways push of a dying vehicle, the same on every machine.
void add_routed_vehicle_death_push(entity *en, vehicle *vh)
{
	// The entity index seeds the push in place of the shared random source, which is what makes
	// machines agree. The 15 bits taken are scaled to a speed from 7 to 11: index 0 gives 0 and so
	// 7.0, index 1 gives 16838 and so about 9.06.
	const unsigned seed = (unsigned)get_local_entity_index(en) * 1103515245u + 12345u;
	const float v = (float)((seed >> 16) & 0x7fff) * 4.0f / 32767.0f + 7.0f;
	// Row 0 of the attitude is the right axis, so the push goes to the vehicle's right. Its
	// vertical part is left out.
	vh->mob.motion_vector.x += v * vh->mob.attitude[0][0];
	vh->mob.motion_vector.z += v * vh->mob.attitude[0][2];
}

// Takes a live vehicle to the dying state, from which the updates carry it on. The alive test
// makes a repeated kill do nothing, so the sector counts and the loss are taken once.
void kill_local_routed_vehicle_entity(entity *en)
{
	vehicle *vh = &get_routed_vehicle_data(en)->vh;
	if (!(vh->mob.flags & MOBILE_FLAG_ALIVE))
		return;
	if (entity *sector = get_local_entity_parent(en, LIST_TYPE_SECTOR))
		remove_entity_from_sector_counts(sector, en);
	vh->mob.flags &= ~(unsigned int)MOBILE_FLAG_ALIVE;
	set_routed_vehicle_destroyed_3d_object(en);
	entity *group = count_killed_vehicle_loss(en, vh);
	const int server = get_comms_model() == COMMS_MODEL_SERVER;
	if (server)
	{
		// Tasks, routes and group are settled while the vehicle is still linked to them. A member
		// count of 1 is the vehicle itself, so its group is killed along with it.
		terminate_vehicle_dependent_tasks(en);
		unlock_vehicle_task_routes(en, vh);
		if (group && get_local_entity_int_value(group, INT_TYPE_MEMBER_COUNT) <= 1)
			kill_client_server_entity(group);
	}
	// Has to come after the server's block, which works through the links released here.
	release_killed_vehicle_links(en);
	set_local_entity_raw_int_value(en, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_DYING);
	// Set now but counted down only by the server's update, and only once the state has become
	// dead. The time spent sliding or falling is not taken from it.
	vh->death_timer = get_mobile_death_delay(en);
	add_routed_vehicle_death_push(en, vh);
	if (server)
		create_entity_destruction_effects(en);
}

void destroy_local_routed_vehicle_entity(entity *en)
{
	destroy_local_vehicle_entity(en, 1);
}

void destroy_local_routed_vehicle_family(entity *en)
{
	destroy_vehicle_family(en, 0);
}

void destroy_server_routed_vehicle_family(entity *en)
{
	destroy_vehicle_family(en, 1);
}

// The client only sends the request; nothing is removed in this call.
void destroy_client_routed_vehicle_family(entity *en)
{
	transmit_entity_comms_message(ENTITY_COMMS_DESTROY_FAMILY, en);
}

// ---- drawing ----

void animate_routed_vehicle_wheels(entity *en)
{
	vehicle *vh = &get_routed_vehicle_data(en)->vh;
	object_3d_instance *inst = vh->inst3d;
	// Turns the wheels at most once a frame however often the vehicle is drawn, and not at all
	// while time stands still or the vehicle does not move.
	if (!inst || (vh->mob.flags & MOBILE_FLAG_DRAWN_ONCE_THIS_FRAME) || delta_time == 0.0f || !get_local_entity_int_value(en, INT_TYPE_MOBILE_MOVING))
		return;
	const float s = vh->mob.velocity;
	const int fast = s > 3.0f;
	// Above 3 metres per second the turn is a fixed 0.157 radians (pi / 20) per frame, whatever
	// the frame time. Below that it follows speed and time: at 2 metres per second and a 0.05
	// second frame it is 2 * 2 * 0.05 = 0.2 radians.
	const vec3d turn = {0.0f, fast ? 0.15707964f : s * 2.0f * delta_time, 0.0f};
	static const int wheel_pairs[2][2] = {{183, 181}, {182, 180}};   // blurred, plain
	for (const auto &pair : wheel_pairs)
	{
		// The plain wheels are hidden at speed only if the model has blurred ones to show instead.
		// At 5 metres per second a model without blurred wheels keeps its plain ones visible.
		const int blurred = count_sub_object_type(inst, pair[0]) > 0;
		set_sub_object_type_visible_and_rotate(inst, pair[0], fast, &turn);
		set_sub_object_type_visible_and_rotate(inst, pair[1], !fast || !blurred, &turn);
	}
	// Steps the first texture animation by one frame per drawn frame while driving forwards; a
	// model may have no such animation at all.
	if (s > 0.0f && inst->texture_animation_frames)
		inst->texture_animation_frames[0]++;
}

void draw_local_routed_vehicle_3d_object(entity *en, float)
{
	vehicle *vh = &get_routed_vehicle_data(en)->vh;
	object_3d_instance *inst = place_vehicle_instance(vh);
	if (!inst)
		return;
	animate_routed_vehicle_wheels(en);
	animate_vehicle_loading_door_sub_objects(en);
	animate_vehicle_radar_sub_objects(en);
	animate_vehicle_weapon_system_sub_objects(en);
	draw_weapon_muzzle_flashes(en);
	// Set after the animation calls, because animate_routed_vehicle_wheels does nothing once it
	// finds this flag.
	vh->mob.flags |= MOBILE_FLAG_DRAWN_ONCE_THIS_FRAME;
	insert_object_3d_instance_into_scene(SCENE_NODE_TYPE_OBJECT, inst, 0.0f);
}

void draw_routed_vehicle_on_map(entity *)
{
}

// ---- packing ----

int route_counters_set(const routed_vehicle *raw)
{
	// True as soon as either word differs from what clear_route_state leaves. When it is false one
	// flag value stands for all four route fields in the stream.
	return raw->route_counters != ((unsigned int)ROUTED_NODE_NONE_FIELD << ROUTED_COUNTER_NEXT_NODE_SHIFT) || raw->this_node_word != ROUTED_NODE_NONE_FIELD;
}

// Writes the fields in the exact order the unpack functions read them; a field added, dropped or
// moved here needs the same change there. For a saved game or a join the type and index lead,
// since the reader has to make the entity before it can fill it.
void pack_routed_vehicle_data(entity *en, int pack_mode)
{
	routed_vehicle *raw = get_routed_vehicle_data(en);
	switch (pack_mode)
	{
		case PACK_MODE_SAVED_GAME:
		case PACK_MODE_JOIN_TRANSFER:
		{
			pack_entity_type(get_local_entity_type(en));
			pack_entity_safe_ptr(en);
			pack_vehicle_data(en, &raw->vh, pack_mode);
			const int still = raw->vh.mob.velocity == 0.0f && raw->desired_velocity == 0.0f;
			// Here 1 means that no speeds follow, while the second INT_TYPE_VALID flag below uses
			// 1 to say that the route fields do follow. The reader tests them in opposite senses
			// to match.
			pack_int_value(en, INT_TYPE_VALID, still);
			if (!still)
			{
				pack_float_value(en, FLOAT_TYPE_LOW_VELOCITY, raw->vh.mob.velocity);
				pack_float_value(en, FLOAT_TYPE_DESIRED_VELOCITY, raw->desired_velocity);
			}
			pack_float_value(en, FLOAT_TYPE_SLEEP, raw->sleep);
			const int route = route_counters_set(raw);
			pack_int_value(en, INT_TYPE_VALID, route);
			if (route)
			{
				pack_int_value(en, INT_TYPE_SUB_WAYPOINT_COUNT, (int)(raw->route_counters & ROUTED_COUNTER_SUB_WAYPOINT_MASK));
				pack_int_value(en, INT_TYPE_WAYPOINT_COUNT, (int)((raw->route_counters & ROUTED_COUNTER_WAYPOINT_MASK) >> ROUTED_COUNTER_WAYPOINT_SHIFT));
				// The node fields go out raw, so none travels as 1023. check_road_node turns that
				// back into -1 on the other side.
				pack_int_value(en, INT_TYPE_WAYPOINT_NEXT_INDEX, (int)((raw->route_counters & ROUTED_COUNTER_NEXT_NODE_MASK) >> ROUTED_COUNTER_NEXT_NODE_SHIFT));
				pack_int_value(en, INT_TYPE_WAYPOINT_THIS_INDEX, (int)(raw->this_node_word & ROUTED_THIS_NODE_MASK));
			}
			pack_vehicle_smoke_list_attachments(en, routed_vehicle_meta_smoke_list_attachments, 1, pack_mode);
			pack_mobile_sound_effects(en, pack_mode);
			break;
		}
		case PACK_MODE_UPDATE_ENTITY:
		{
			pack_vec3d(en, VEC3D_TYPE_POSITION, &raw->vh.mob.position);
			pack_attitude_matrix(en, raw->vh.mob.attitude);
			pack_float_value(en, FLOAT_TYPE_LOW_VELOCITY, raw->vh.mob.velocity);
			pack_float_value(en, FLOAT_TYPE_SLEEP, raw->sleep);
			pack_float_value(en, FLOAT_TYPE_DESIRED_VELOCITY, raw->desired_velocity);
			pack_int_value(en, INT_TYPE_SUB_WAYPOINT_COUNT, (int)(raw->route_counters & ROUTED_COUNTER_SUB_WAYPOINT_MASK));
			entity *guide = raw->vh.waypoint_root.first_child;
			// Without a guide waypoint the vehicle's own position, speed 0 and formation 0 are
			// sent in its place. The message thus has the same fields either way and the reader
			// need not know whether a guide exists.
			vec3d guide_position = raw->vh.mob.position;
			float guide_velocity = 0.0f;
			int formation = 0;
			if (guide)
			{
				get_local_entity_vec3d(guide, VEC3D_TYPE_POSITION, &guide_position);
				guide_velocity = get_local_entity_float_value(guide, FLOAT_TYPE_VELOCITY);
				formation = get_local_entity_int_value(guide, INT_TYPE_WAYPOINT_FORMATION);
			}
			pack_vec3d(en, VEC3D_TYPE_POSITION, &guide_position);
			pack_float_value(en, FLOAT_TYPE_LOW_VELOCITY, guide_velocity);
			pack_int_value(en, INT_TYPE_WAYPOINT_FORMATION, formation);
			break;
		}
		default:
			break;
	}
}

void unpack_routed_vehicle_update(entity *en)
{
	routed_vehicle *raw = get_routed_vehicle_data(en);
	vec3d position, guide_position;
	matrix3x3 attitude;
	unpack_vec3d(en, VEC3D_TYPE_POSITION, &position);
	unpack_attitude_matrix(en, attitude);
	const float velocity = unpack_float_value(en, FLOAT_TYPE_LOW_VELOCITY);
	const float sleep = unpack_float_value(en, FLOAT_TYPE_SLEEP);
	const float desired = unpack_float_value(en, FLOAT_TYPE_DESIRED_VELOCITY);
	const int sub_count = unpack_int_value(en, INT_TYPE_SUB_WAYPOINT_COUNT);
	unpack_vec3d(en, VEC3D_TYPE_POSITION, &guide_position);
	const float guide_velocity = unpack_float_value(en, FLOAT_TYPE_LOW_VELOCITY);
	const int formation = unpack_int_value(en, INT_TYPE_WAYPOINT_FORMATION);
	// Everything is read into locals first, so a message that ran out of data is dropped whole and
	// leaves the vehicle as it was, not half updated.
	if (get_unpack_buffer_overflow())
		return;
	// Both positions are brought inside the map before they are stored, because they come from the
	// stream.
	bound_position_to_map_volume(&position);
	bound_position_to_map_volume(&guide_position);
	set_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &position);
	set_local_entity_attitude_matrix(en, attitude);
	raw->vh.mob.velocity = velocity;
	raw->sleep = sleep;
	raw->desired_velocity = desired;
	// Goes through the attribute setter, which keeps the count to its 8 bits and leaves the other
	// route fields in the word intact.
	set_local_entity_int_value(en, INT_TYPE_SUB_WAYPOINT_COUNT, sub_count);
	if (entity *guide = raw->vh.waypoint_root.first_child)
	{
		set_local_entity_raw_vec3d(guide, VEC3D_TYPE_POSITION, &guide_position);
		set_local_entity_float_value(guide, FLOAT_TYPE_VELOCITY, guide_velocity);
		set_local_entity_int_value(guide, INT_TYPE_WAYPOINT_FORMATION, formation);
	}
}

// An update changes an entity that already exists, while a saved game or a join makes a new one
// and fills it. In the second case the order of reads mirrors pack_routed_vehicle_data.
void unpack_routed_vehicle_data(entity *en, int entity_type, int pack_mode)
{
	if (pack_mode == PACK_MODE_UPDATE_ENTITY)
	{
		if (en)
			unpack_routed_vehicle_update(en);
		return;
	}
	en = allocate_unpacked_mobile(entity_type, pack_mode);
	if (!en)
		return;
	routed_vehicle *raw = get_routed_vehicle_data(en);
	// Comes before the reads, because a stream whose route flag is 0 carries no route fields and
	// the vehicle must then be left with none.
	clear_route_state(raw);
	unpack_vehicle_data(en, &raw->vh, pack_mode);
	if (!unpack_int_value(en, INT_TYPE_VALID))
	{
		raw->vh.mob.velocity = unpack_float_value(en, FLOAT_TYPE_LOW_VELOCITY);
		raw->desired_velocity = unpack_float_value(en, FLOAT_TYPE_DESIRED_VELOCITY);
	}
	raw->sleep = unpack_float_value(en, FLOAT_TYPE_SLEEP);
	if (unpack_int_value(en, INT_TYPE_VALID))
	{
		// Masked to 8 bits so that an oversized number cannot spill into the next field when the
		// word is put together below.
		const unsigned int sub_count = (unsigned int)unpack_int_value(en, INT_TYPE_SUB_WAYPOINT_COUNT) & 0xffu;
		const unsigned int count = (unsigned int)unpack_int_value(en, INT_TYPE_WAYPOINT_COUNT) & 0xffu;
		// a node the network does not hold names none
		const int next = check_road_node(unpack_int_value(en, INT_TYPE_WAYPOINT_NEXT_INDEX));
		const int here = check_road_node(unpack_int_value(en, INT_TYPE_WAYPOINT_THIS_INDEX));
		raw->route_counters = sub_count | count << ROUTED_COUNTER_WAYPOINT_SHIFT | field_from_node(next) << ROUTED_COUNTER_NEXT_NODE_SHIFT;
		raw->this_node_word = field_from_node(here);
	}
	set_vehicle_lights(en, get_local_entity_int_value(en, INT_TYPE_LIGHTS_ON));
	int points;
	const int here = get_routed_vehicle_this_node(en), next = get_routed_vehicle_next_node(en);
	// The road point is not in the stream, so it is worked out again from the nodes and the sub
	// waypoint count. Without a link between the nodes it stays at -1.
	if (find_routed_road_link(here, next, &points))
	{
		const int remaining = get_local_entity_int_value(en, INT_TYPE_SUB_WAYPOINT_COUNT);
		// Points are numbered from the lower node. On a link of 5 points with a count of 2, a
		// vehicle driving up the node numbers heads for point 5 - 2 = 3 and one driving down for
		// point 2 - 1 = 1. A count of 0 gives 5 or -1, neither of them a point, and so none.
		const int point = here < next ? points - remaining : remaining - 1;
		raw->road_point = point >= 0 && point < points ? point : -1;
	}
	// The radar angle is not carried in this function's own fields, so it starts at a random phase
	// from 0 to 1.
	raw->vh.radar_rotation_state = (float)(get_random_value() & 0x7fff) / 32767.0f;
	set_vehicle_side_number_digits(en);
	randomise_routed_vehicle_wheels(en);
	// The position is bounded first because the terrain and sector lookups below both use it.
	bound_position_to_map_volume(&raw->vh.mob.position);
	get_terrain_elevation(raw->vh.mob.position.x, raw->vh.mob.position.z, &raw->vh.terrain_info);
	if (entity *camera = get_camera_entity())
		insert_local_entity_into_parents_child_list(en, LIST_TYPE_VIEW, camera, nullptr);
	if (entity *sector = get_vehicle_sector_entity(&raw->vh.mob.position))
		insert_local_entity_into_parents_child_list(en, LIST_TYPE_SECTOR, sector, nullptr);
	if (entity *update = get_update_entity())
		insert_local_entity_into_parents_child_list(en, LIST_TYPE_UPDATE, update, nullptr);
	unpack_vehicle_smoke_list_attachments(en, routed_vehicle_meta_smoke_list_attachments, 1, pack_mode);
	unpack_mobile_sound_effects(en, pack_mode);
}

// ---- messages ----

int respond_task_terminated(int, entity *en, entity *, entity_argument_reader *)
{
	routed_vehicle *raw = get_routed_vehicle_data(en);
	entity *group = raw->vh.member_link.parent;
	// While the group still has a task the route state stays, as the vehicle has more to drive.
	// Otherwise the route is cleared and the guide waypoint comes back to where the vehicle
	// stands, so that it has nowhere left to go.
	if (group && get_entity_type_list_root_served(get_local_entity_type(group), LIST_TYPE_TASK_STACK) &&
		get_local_entity_first_child(group, LIST_TYPE_TASK_STACK))
		return 1;
	clear_route_state(raw);
	if (entity *guide = raw->vh.waypoint_root.first_child)
		set_local_entity_vec3d(guide, VEC3D_TYPE_POSITION, &raw->vh.mob.position);
	return 1;
}

int respond_reverse_convoy_reached(int, entity *en, entity *, entity_argument_reader *)
{
	vehicle *vh = &get_routed_vehicle_data(en)->vh;
	entity *group = vh->member_link.parent;
	// Only the member at formation position 0 turns the convoy round. Letting the others answer
	// too would flip the order back again.
	if (!group || get_local_entity_int_value(en, INT_TYPE_FORMATION_POSITION) != 0)
		return 1;
	// The highest position has to be known before any is changed, hence two passes. Each member
	// then takes highest minus its own: 0, 1, 2, 3 become 3, 2, 1, 0, and with a gap 0, 2, 3
	// become 3, 1, 0.
	int highest = 0;
	for (entity *m = get_local_entity_first_child(group, LIST_TYPE_MEMBER); m; m = get_local_entity_child_succ(m, LIST_TYPE_MEMBER))
	{
		const int p = get_local_entity_int_value(m, INT_TYPE_FORMATION_POSITION);
		highest = p > highest ? p : highest;
	}
	for (entity *m = get_local_entity_first_child(group, LIST_TYPE_MEMBER); m; m = get_local_entity_child_succ(m, LIST_TYPE_MEMBER))
		set_local_entity_int_value(m, INT_TYPE_FORMATION_POSITION, highest - get_local_entity_int_value(m, INT_TYPE_FORMATION_POSITION));
	return 1;
}

// ---- updates ----

void count_down_sleep(routed_vehicle *raw)
{
	raw->sleep -= delta_time;
	// Stops at exactly 0, which the live update relies on when it compares sleep with 0.0f. With
	// 0.02 seconds left and a 0.05 second frame the vehicle is awake in that same update.
	if (raw->sleep < 0.0f)
		raw->sleep = 0.0f;
}

void refresh_terrain_point(routed_vehicle *raw, int only_when_checked)
{
	entity *guide = raw->vh.waypoint_root.first_child;
	// Live vehicles pass 1 and pay for the terrain lookup only when their guide waypoint asks for
	// it. Dying ones pass 0 and get it on each update, with or without a guide.
	if (!only_when_checked || (guide && get_local_entity_int_value(guide, INT_TYPE_TERRAIN_CHECK)))
		get_terrain_elevation(raw->vh.mob.position.x, raw->vh.mob.position.z, &raw->vh.terrain_info);
}

}  // namespace

int check_road_node(int node)
{
	const int count = get_route_node_count(MOVEMENT_TYPE_GROUND);
	// The second upper limit matters for a network of 1023 nodes or more: a higher index could not
	// be told from none in the 10-bit field, so it is refused even if the network holds it.
	return node >= 0 && node < count && node < ROUTED_NODE_NONE_FIELD ? node : -1;
}

int find_routed_road_link(int node_a, int node_b, int *point_count)
{
	*point_count = 0;
	// Two equal nodes or an unknown one give no link. The count has already been set to 0 by then,
	// so the caller has a defined value on this way out.
	if (check_road_node(node_a) < 0 || check_road_node(node_b) < 0 || node_a == node_b)
		return 0;
	return find_road_link(node_a, node_b, point_count) && *point_count > 0;
}

int get_routed_vehicle_this_node(entity *en)
{
	return get_local_entity_int_value(en, INT_TYPE_WAYPOINT_THIS_INDEX);
}

int get_routed_vehicle_next_node(entity *en)
{
	return get_local_entity_int_value(en, INT_TYPE_WAYPOINT_NEXT_INDEX);
}

void reaim_routed_vehicle_road_point(entity *en)
{
	routed_vehicle *raw = get_routed_vehicle_data(en);
	const int here = get_routed_vehicle_this_node(en), next = get_routed_vehicle_next_node(en);
	int points;
	if (!find_routed_road_link(here, next, &points))
		return;
	const int point = get_sub_route_point_index(here, next, get_local_entity_int_value(en, INT_TYPE_SUB_WAYPOINT_COUNT), points);
	// When the count names no point of the link the old road point is kept, unlike on unpacking,
	// where it becomes none.
	if (point >= 0)
		raw->road_point = point;
}

int get_routed_vehicle_road_point_position(entity *en, vec3d *position)
{
	const int here = get_routed_vehicle_this_node(en), next = get_routed_vehicle_next_node(en);
	int points;
	if (!find_routed_road_link(here, next, &points))
		return 0;
	routed_vehicle *raw = get_routed_vehicle_data(en);
	// The stored point may date from another link, so it is checked against this link's count
	// before it is used.
	if (raw->road_point < 0 || raw->road_point >= points)
		return 0;
	// The lower node is passed first, because the point index counts from that end in both
	// directions. Driving from node 7 to node 3 asks for the link 3, 7 with the same index.
	return get_road_link_point(here < next ? here : next, here < next ? next : here, raw->road_point, position);
}

// A live vehicle moves by its route when awake and turns its parts; only the server fires.
void update_live_routed_vehicle(entity *en, routed_vehicle *raw, int server)
{
	// The exact comparison works because count_down_sleep, which both updates call first, stops at
	// 0. Only the movement waits for this; doors, radar and weapons go on while the vehicle
	// sleeps.
	if (raw->sleep == 0.0f)
	{
		refresh_terrain_point(raw, 1);
		routed_vehicle_movement(en);
	}
	update_vehicle_loading_doors(en);
	update_vehicle_radar_rotation(en);
	if (get_local_entity_int_value(en, INT_TYPE_OFFENSIVE_CAPABILITY))
		update_vehicle_weapons(en, server, update_routed_vehicle_weapon_fire);
}

// Handles three stages in turn: alive, dead and waiting for the timer, and dying in between. Decoy
// release and the final removal are left to this update and do not appear in the client's.
void update_server_routed_vehicle(entity *en)
{
	routed_vehicle *raw = get_routed_vehicle_data(en);
	update_view_interest_level(en);
	count_down_sleep(raw);
	if (raw->vh.mob.flags & MOBILE_FLAG_ALIVE)
	{
		update_live_routed_vehicle(en, raw, 1);
		update_vehicle_decoy_release(en);
		return;
	}
	if (get_vehicle_operational_state(&raw->vh) == OPERATIONAL_STATE_DEAD)
	{
		raw->vh.death_timer -= delta_time;
		// The vehicle may be gone after this call, so nothing below may touch it; the return that
		// follows sees to that.
		if (raw->vh.death_timer <= 0.0f)
			destroy_client_server_entity_family(en);
		return;
	}
	refresh_terrain_point(raw, 0);
	routed_vehicle_death_movement(en);
}

// Runs the same live upkeep with the server flag off. A dead vehicle is simply left alone here,
// since its timer and removal are the server's business.
void update_client_routed_vehicle(entity *en)
{
	routed_vehicle *raw = get_routed_vehicle_data(en);
	update_view_interest_level(en);
	count_down_sleep(raw);
	if (raw->vh.mob.flags & MOBILE_FLAG_ALIVE)
	{
		update_live_routed_vehicle(en, raw, 0);
		return;
	}
	if (get_vehicle_operational_state(&raw->vh) != OPERATIONAL_STATE_DEAD)
	{
		refresh_terrain_point(raw, 0);
		routed_vehicle_death_movement(en);
	}
}

entity *create_campaign_routed_vehicle(int index, int sub_type, entity *group, const vec3d *position)
{
	entity *en = create_campaign_vehicle(type, index, sub_type, group, position);
	if (!en)
		return nullptr;
	// Uses the client/server call for the waypoint, whereas the local version below makes its
	// waypoint on this machine alone and leaves out the smoke, lights and engine sounds. The
	// argument list has to end with ENTITY_ATTR_END.
	create_client_server_entity(ENTITY_TYPE_WAYPOINT, -1, ENTITY_ATTR_PARENT, LIST_TYPE_WAYPOINT, en, ENTITY_ATTR_INT_VALUE, INT_TYPE_POSITION_TYPE, 0,
		ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, 24, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, position->x, position->y, position->z,
		ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_VELOCITY, 10.0, ENTITY_ATTR_END);
	attach_vehicle_meta_smoke_lists(en, routed_vehicle_meta_smoke_list_attachments, 1);
	set_vehicle_lights(en, 0);
	start_vehicle_engine_sounds(en);
	return en;
}

entity *create_local_campaign_routed_vehicle(int index, int sub_type, entity *group, const vec3d *position)
{
	entity *en = create_local_campaign_vehicle(type, index, sub_type, group, position);
	if (!en)
		return nullptr;
	create_local_vehicle_road_waypoint(en, position);
	return en;
}

void overload_routed_vehicle_functions(void)
{
	// The data block must be the size of the whole routed_vehicle, because the type's own fields
	// lie behind the vehicle part. That part has to stay the first member, as the shared mobile
	// code reads its block from the start of the data.
	set_entity_type_data_size(type, sizeof(routed_vehicle));
	// Goes before the entries below, which replace some of what it installs.
	overload_vehicle_functions(type);
	install_client_server_create_functions(type);
	install_client_server_destroy_functions(type);
	fn_create_local_entity[type] = create_local_routed_vehicle_entity;
	fn_destroy_local_entity[type] = destroy_local_routed_vehicle_entity;
	fn_destroy_local_entity_family[type] = destroy_local_routed_vehicle_family;
	fn_destroy_client_server_entity_family[type][COMMS_MODEL_SERVER] = destroy_server_routed_vehicle_family;
	fn_destroy_client_server_entity_family[type][COMMS_MODEL_CLIENT] = destroy_client_routed_vehicle_family;
	fn_kill_local_entity[type] = kill_local_routed_vehicle_entity;
	fn_draw_local_entity_3d_object[type] = draw_local_routed_vehicle_3d_object;
	fn_draw_local_entity_on_map[type] = draw_routed_vehicle_on_map;
	for (int t : {FLOAT_TYPE_DESIRED_VELOCITY, FLOAT_TYPE_SLEEP})
	{
		fn_get_local_entity_float_value[type][t] = get_routed_float;
		fn_set_local_entity_float_value[type][t] = set_routed_float;
		// The plain and the raw store share one function here, as these fields have no side
		// effects to skip. The same holds for the ints below.
		fn_set_local_entity_raw_float_value[type][t] = set_routed_float;
		install_client_server_float_value(type, t);
	}
	for (int t : {INT_TYPE_SUB_WAYPOINT_COUNT, INT_TYPE_WAYPOINT_COUNT, INT_TYPE_WAYPOINT_NEXT_INDEX, INT_TYPE_WAYPOINT_THIS_INDEX, INT_TYPE_TIMER})
	{
		fn_get_local_entity_int_value[type][t] = get_routed_int;
		fn_set_local_entity_int_value[type][t] = set_routed_int;
		fn_set_local_entity_raw_int_value[type][t] = set_routed_int;
		install_client_server_int_value(type, t);
	}
	// These four are worked out or fixed, so they get a getter and no setter.
	for (int t : {INT_TYPE_IDENTIFY_ROUTED, INT_TYPE_MOVEMENT_TYPE, INT_TYPE_TASK_TARGET_TYPE, INT_TYPE_2D_SYMBOL_ICON})
		fn_get_local_entity_int_value[type][t] = get_routed_int;
	fn_pack_local_entity_data[type] = pack_routed_vehicle_data;
	fn_unpack_local_entity_data[type] = unpack_routed_vehicle_data;
	fn_update_client_server_entity[type][COMMS_MODEL_SERVER] = update_server_routed_vehicle;
	fn_update_client_server_entity[type][COMMS_MODEL_CLIENT] = update_client_routed_vehicle;
}

void overload_routed_vehicle_message_responses(void)
{
	// The shared vehicle responses go in first, and the four entries below then take precedence
	// over them.
	overload_vehicle_message_responses(type);
	fn_notify_local_entity[type][COLLISION] = respond_vehicle_collision_message;
	fn_notify_local_entity[type][SET_ENTITY_POSITION] = respond_vehicle_set_position_message;
	fn_notify_local_entity[type][TASK_TERMINATED] = respond_task_terminated;
	fn_notify_local_entity[type][WAYPOINT_REVERSE_CONVOY_REACHED] = respond_reverse_convoy_reached;
}
