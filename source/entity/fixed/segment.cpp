// The segment type.

#include "source/entity/fixed/segment.h"

#include "engine/3d/3d_frame.h"
#include "engine/3d/3d_instances.h"
#include "engine/3d/3d_object_names.h"
#include "engine/system/timing.h"
#include "engine/terrain/terrain_3d.h"
#include "engine/terrain/terrain_elevation.h"
#include "source/entity/fixed/fixed.h"
#include "source/entity/fixed/fixed_support.h"
#include "source/entity/system/en_3d_objects.h"
#include "source/entity/system/en_attributes.h"
#include "source/entity/system/en_comms.h"
#include "source/entity/system/en_create.h"
#include "source/entity/system/en_funcs.h"
#include "source/entity/system/en_messages.h"
#include "source/entity/system/en_pack.h"
#include "source/entity/system/en_session.h"
#include "source/entity/system/en_update.h"
#include "source/entity/system/en_world.h"
#include "source/global/comms_model.h"
#include "source/misc/terrain_type_classes.h"
#include "source/entity/special/effect/effect.h"

namespace {

const char *const SG_INT_FILE = "entity\\fixed\\segment\\sg_int";

// sub-objects a bridge's pitch and scale apply to
constexpr int SUB_OBJECT_BRIDGE_PIER = 133;

struct segment_data
{
	fixed_data fixed;
	// During creation this only carries the parent and pred from the attributes; afterwards it is
	// the real membership in the bridge's list of segments.
	list_link segment_link;
	list_link update_link;
	// Selects the row of get_segment_type_data that gives the length and the target values.
	int segment_type;
	int damage_level;
};

segment_data *get_segment_data(entity *en)
{
	return static_cast<segment_data *>(en->raw);
}

entity *create_local(int type, int index, const entity_argument_list *attributes)
{
	entity *en = allocate_local_entity(type, index);
	if (!en)
		return nullptr;
	segment_data *raw = get_segment_data(en);
	set_fixed_creation_defaults(&raw->fixed);
	set_local_entity_attributes(en, attributes);
	set_fixed_default_shape(&raw->fixed);
	link_fixed_entity_to_sector(en);
	// The wished place is taken out and the link cleared before the insertion, which then finds an
	// unlinked segment. Without a bridge the segment simply stands alone.
	entity *bridge = raw->segment_link.parent, *pred = raw->segment_link.child_pred;
	raw->segment_link = {};
	if (bridge)
		insert_local_entity_into_parents_child_list(en, LIST_TYPE_SEGMENT, bridge, pred);
	return en;
}

void destroy_local(entity *en)
{
	// The segment must leave its sector, its bridge and the update list before it is freed, or
	// those lists would point at freed memory.
	unlink_fixed_entity_lists(en);
	delete_local_entity_from_parents_child_list(en, LIST_TYPE_SEGMENT);
	delete_local_entity_from_parents_child_list(en, LIST_TYPE_UPDATE);
	free_local_entity(en);
}

void kill_local(entity *en)
{
	set_local_entity_int_value(en, INT_TYPE_ALIVE, 0);
	// Effects and vehicle kills belong to the server alone; the bridge is told on both sides.
	if (release_killed_fixed_entity(en, 1))
	{
		create_entity_destruction_effects(en);
		kill_segment_routed_vehicles(en);
	}
	entity *bridge = get_local_entity_parent(en, LIST_TYPE_SEGMENT);
	// Here COLLISION does not mean a weapon's hit: the bridge gets it with this segment as the
	// sender, and a non-zero answer means that it has seen to the shape.
	const int shape_set = bridge && notify_local_entity(COLLISION, bridge, en, 1.0);
	// Sent whether or not the bridge answered the first message, and after it.
	if (bridge)
		notify_local_entity(CHILD_KILLED, bridge, en);
	// without a bridge that answers, the piece takes its destroyed shape itself
	if (!shape_set)
		set_local_entity_int_value(en, INT_TYPE_OBJECT_3D_SHAPE, get_segment_3d_shape(en, nullptr, nullptr));
}

float get_water_ground(float x, float z, float otherwise)
{
	float height = get_fixed_ground_height(x, z, otherwise);
	if (terrain_3d_map.loaded && check_terrain_position_on_map(x, z))
	{
		terrain_point_data data = {};
		get_terrain_elevation(x, z, &data);
		// Over water the result lies 1 below the ground height, so a height of 12 becomes 11.
		if (get_terrain_type_class(get_terrain_point_data_type(&data)) == TERRAIN_CLASS_WATER)
			height -= 1.0f;
	}
	return height;
}

void update_local(entity *en)
{
	segment_data *raw = get_segment_data(en);
	entity *bridge = get_local_entity_parent(en, LIST_TYPE_SEGMENT);
	if (bridge)
	{
		// Both neighbours are put to the bridge in the same way a killed segment is in kill_local.
		// An end segment has only one.
		if (entity *next = get_local_entity_child_succ(en, LIST_TYPE_SEGMENT))
			notify_local_entity(COLLISION, bridge, next, 1.0);
		if (entity *previous = get_local_entity_child_pred(en, LIST_TYPE_SEGMENT))
			notify_local_entity(COLLISION, bridge, previous, 1.0);
	}
	// Only an unsupported mid section falls. Any other segment gets this single pass for its
	// neighbours' sake and leaves the update list.
	if (get_fixed_sub_type(&raw->fixed) != FIXED_BRIDGE_UNSUPPORTED_MID_SECTION)
	{
		delete_local_entity_from_parents_child_list(en, LIST_TYPE_UPDATE);
		return;
	}
	// Falls at a steady 10 units a second, without acceleration: a frame of 0.05 seconds lowers it
	// by 0.5.
	raw->fixed.position.y -= 10.0f * delta_time;
	const float ground = get_water_ground(raw->fixed.position.x, raw->fixed.position.z, raw->fixed.position.y);
	// Still in the air, so it stays on the update list for the next frame.
	if (raw->fixed.position.y > ground)
		return;
	// The last step may overshoot, so the height is set exactly to the resting level. Leaving the
	// update list ends the fall, and the code below runs just once.
	raw->fixed.position.y = ground;
	delete_local_entity_from_parents_child_list(en, LIST_TYPE_UPDATE);
	if (get_comms_model() == COMMS_MODEL_SERVER)
	{
		// Stays 0 when no terrain is loaded or the position is off the map, where no elevation can
		// be looked up.
		int terrain_type = 0;
		if (terrain_3d_map.loaded && check_terrain_position_on_map(raw->fixed.position.x, raw->fixed.position.z))
		{
			terrain_point_data data = {};
			get_terrain_elevation(raw->fixed.position.x, raw->fixed.position.z, &data);
			terrain_type = get_terrain_point_data_type(&data);
		}
		create_crash_explosion(en, terrain_type);
	}
}

void draw_local(entity *en, float)
{
	segment_data *raw = get_segment_data(en);
	const int shape = get_fixed_shape(&raw->fixed);
	// Shape 0 is no shape, and anything from OBJECT_3D_LAST up is outside the table of objects.
	if (!shape || shape >= OBJECT_3D_LAST)
		return;
	object_3d_instance *instance = create_temporary_object_3d_instance(shape);
	if (!instance)
		return;
	instance->flags &= ~(std::uint32_t)INSTANCE_FLAG_SHADOW;
	instance->position = raw->fixed.position;
	entity *bridge = get_local_entity_parent(en, LIST_TYPE_SEGMENT);
	// The type is tested because pitch and scale are read from the parent; without a bridge the
	// segment is drawn level and at its own size.
	const bool owned = bridge && bridge->type == ENTITY_TYPE_BRIDGE;
	const float pitch = owned ? get_local_entity_float_value(bridge, FLOAT_TYPE_PITCH) : 0.0f;
	get_3d_transformation_matrix(instance->attitude, raw->fixed.heading, pitch, 0.0f);
	if (owned)
	{
		const float scale = get_local_entity_float_value(bridge, FLOAT_TYPE_SCALE);
		if (scale != 1.0f)
		{
			// Only the height is scaled, so the piers grow longer or shorter without getting
			// thicker.
			const vec3d s = {1.0f, scale, 1.0f};
			set_sub_object_type_scale(instance, SUB_OBJECT_BRIDGE_PIER, &s);
		}
		// The whole segment has already been pitched with the bridge; the piers get a rotation of
		// their own by the same angle.
		set_sub_object_type_rotation(instance, SUB_OBJECT_BRIDGE_PIER, 0.0f, pitch, 0.0f);
	}
	insert_fixed_entity_3d_instance(instance);
}

int get_int(entity *en, int int_type)
{
	segment_data *raw = get_segment_data(en);
	// Looked up before the switch, so the stored segment type must be a valid row whichever value
	// is asked for.
	const segment_type_data &row = get_segment_type_data(raw->segment_type);
	switch (int_type)
	{
		case INT_TYPE_BRIDGE_SEGMENT_TYPE: return raw->segment_type;
		case INT_TYPE_DAMAGE_LEVEL: return raw->damage_level;
		case INT_TYPE_TARGET_TYPE: return row.target_type;
		case INT_TYPE_WARHEAD_EFFECTIVE_CLASS: return row.warhead_effective_class;
		case INT_TYPE_EXPLOSIVE_POWER:
		case INT_TYPE_EXPLOSIVE_QUALITY: return 1;
		case INT_TYPE_TARGET_SYMBOL_TYPE: return 7;
		case INT_TYPE_TASK_TARGET_TYPE: return 16;
		default: report_invalid_int_type(en, int_type, SG_INT_FILE, __LINE__); return 0;
	}
}

void set_int(entity *en, int int_type, int value)
{
	segment_data *raw = get_segment_data(en);
	switch (int_type)
	{
		case INT_TYPE_BRIDGE_SEGMENT_TYPE: raw->segment_type = value; break;
		case INT_TYPE_DAMAGE_LEVEL: raw->damage_level = value; break;
		default: report_invalid_int_type(en, int_type, SG_INT_FILE, __LINE__); break;
	}
}

int segment_collision(int, entity *receiver, entity *sender, entity_argument_reader *args)
{
	const float factor = get_entity_arguments_left(args) > 0 ? (float)read_entity_argument_float(args) : 1.0f;
	damage_fixed_entity_with_weapon(receiver, sender, factor);
	// The kill ends in kill_local above, which passes the news on to the bridge.
	if (get_local_entity_int_value(receiver, INT_TYPE_DAMAGE_LEVEL) < 1)
		kill_client_server_entity(receiver);
	return 1;
}

void pack_nothing(entity *, int)
{
}

void unpack_nothing(entity *, int, int)
{
}

entity *previous_segment(entity *en)
{
	// The neighbour is asked for only when the segment hangs on a bridge; otherwise there is none.
	return get_local_entity_parent(en, LIST_TYPE_SEGMENT) ? get_local_entity_child_pred(en, LIST_TYPE_SEGMENT) : nullptr;
}

entity *next_segment(entity *en)
{
	return get_local_entity_parent(en, LIST_TYPE_SEGMENT) ? get_local_entity_child_succ(en, LIST_TYPE_SEGMENT) : nullptr;
}

}  // namespace

void kill_segment_routed_vehicles(entity *segment)
{
	segment_data *raw = get_segment_data(segment);
	const float length = get_segment_type_data(raw->segment_type).length;
	// A type with no length has no stretch of road to clear.
	if (length == 0.0f)
		return;
	// The length times the square root of 2: a segment 20 long reaches about 28.28 from its
	// position.
	const float radius = length * 1.414213562f;
	// The search covers the list of this one sector, found from the segment's position.
	entity *sector = get_fixed_sector_entity(&raw->fixed.position);
	if (!sector)
		return;
	entity *en = get_local_entity_first_child(sector, LIST_TYPE_SECTOR);
	while (en)
	{
		// Taken before the kill, which may remove the vehicle from the list being walked.
		entity *next = get_local_entity_child_succ(en, LIST_TYPE_SECTOR);
		// The dead are passed over, so a wreck is not killed a second time.
		if (en->type == ENTITY_TYPE_ROUTED_VEHICLE && get_local_entity_int_value(en, INT_TYPE_ALIVE))
		{
			vec3d position;
			get_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &position);
			if (get_approx_3d_range(&position, &raw->fixed.position) < radius)
				kill_client_server_entity(en);
		}
		en = next;
	}
}

void pack_segments(int pack_mode)
{
	// Segments are left out of a browse transfer, and unpack_segments makes the same test so that
	// both sides agree on what the stream holds.
	if (pack_mode == PACK_MODE_BROWSE_TRANSFER)
		return;
	pack_type_alive_states(ENTITY_TYPE_SEGMENT);
}

namespace {

void set_segment_alive_state(entity *en, int alive)
{
	segment_data *raw = get_segment_data(en);
	set_fixed_alive(&raw->fixed, alive);
	// A fallen mid section is put straight at its resting height, the same one update_local falls
	// to, instead of falling again after a load. The shape is left for later, as it depends on the
	// neighbours.
	if (!alive && get_fixed_sub_type(&raw->fixed) == FIXED_BRIDGE_UNSUPPORTED_MID_SECTION)
		raw->fixed.position.y = get_water_ground(raw->fixed.position.x, raw->fixed.position.z, raw->fixed.position.y);
}

}  // namespace

void unpack_segments(int pack_mode)
{
	if (pack_mode == PACK_MODE_BROWSE_TRANSFER)
		return;
	// After a damaged block the shapes are not recomputed, though flags read before the fault have
	// been applied.
	if (!read_type_alive_states(ENTITY_TYPE_SEGMENT, "segments", set_segment_alive_state))
		return;
	// A second pass, because a segment's shape depends on whether the ones beside it stand, and
	// that is known only when every flag has been read.
	for (entity *en = get_local_entity_list(); en; en = get_local_entity_succ(en))
		if (en->type == ENTITY_TYPE_SEGMENT)
			set_fixed_shape(&get_segment_data(en)->fixed, get_segment_3d_shape(en, previous_segment(en), next_segment(en)));
}

void overload_segment_functions(void)
{
	const int type = ENTITY_TYPE_SEGMENT;
	// Installed first; the assignments that follow replace the base forms where a segment differs.
	overload_fixed_functions(type);
	set_entity_type_data_size(type, sizeof(segment_data));
	fn_create_local_entity[type] = create_local;
	install_fixed_client_server_functions(type);
	fn_destroy_local_entity[type] = destroy_local;
	fn_kill_local_entity[type] = kill_local;
	fn_draw_local_entity_3d_object[type] = draw_local;
	for (int i : {INT_TYPE_BRIDGE_SEGMENT_TYPE, INT_TYPE_DAMAGE_LEVEL, INT_TYPE_TARGET_TYPE, INT_TYPE_WARHEAD_EFFECTIVE_CLASS, INT_TYPE_EXPLOSIVE_POWER,
			 INT_TYPE_EXPLOSIVE_QUALITY, INT_TYPE_TARGET_SYMBOL_TYPE, INT_TYPE_TASK_TARGET_TYPE})
		fn_get_local_entity_int_value[type][i] = get_int;
	for (int i : {INT_TYPE_BRIDGE_SEGMENT_TYPE, INT_TYPE_DAMAGE_LEVEL})
	{
		// The normal and raw setters are the same function, as storing either value has no side
		// effects.
		fn_set_local_entity_int_value[type][i] = set_int;
		fn_set_local_entity_raw_int_value[type][i] = set_int;
		install_client_server_int_value(type, i);
	}
	// Gives the list code access to the two links inside segment_data, one for each list the type
	// joins.
	install_list_link<segment_data, &segment_data::segment_link>(type, LIST_TYPE_SEGMENT);
	install_list_link<segment_data, &segment_data::update_link>(type, LIST_TYPE_UPDATE);
	fn_pack_local_entity_data[type] = pack_nothing;
	fn_unpack_local_entity_data[type] = unpack_nothing;
	// Both roles run the same update, so each machine works out the fall for itself; only the
	// explosion at its end is the server's.
	fn_update_client_server_entity[type][COMMS_MODEL_SERVER] = update_local;
	fn_update_client_server_entity[type][COMMS_MODEL_CLIENT] = update_local;
	// Limits what the stream may deliver, as the value is used to pick a row of the type table.
	set_received_int_value_limit(INT_TYPE_BRIDGE_SEGMENT_TYPE, NUM_BRIDGE_SEGMENT_TYPES);
	set_session_block_functions(SESSION_BLOCK_SEGMENTS, pack_segments, unpack_segments);
}

void overload_segment_message_responses(void)
{
	overload_fixed_message_responses(ENTITY_TYPE_SEGMENT);
	// Comes after the base responses, whose collision entry it replaces.
	fn_notify_local_entity[ENTITY_TYPE_SEGMENT][COLLISION] = segment_collision;
}
