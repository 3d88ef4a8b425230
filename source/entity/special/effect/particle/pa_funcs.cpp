// The particle entity: a burst of ballistic fragments from one point, each possibly
// carrying a tumbling 3D object and dragging a smoke list. Every machine computes the
// same fragment velocities from the entity's index, so only the creation travels.

#include <cmath>

#include "engine/3d/3d_instances.h"
#include "engine/3d/3d_objects.h"
#include "engine/3d/3d_scene.h"
#include "engine/system/memory.h"
#include "engine/system/timing.h"
#include "source/entity/special/effect/effect.h"
#include "source/entity/system/en_attributes.h"
#include "source/entity/system/en_comms.h"
#include "source/entity/system/en_create.h"
#include "source/entity/system/en_funcs.h"
#include "source/entity/system/en_type_parts.h"
#include "source/entity/system/en_messages.h"
#include "source/entity/system/en_pack.h"
#include "source/entity/system/en_world.h"
#include "source/global/comms_model.h"

namespace {

// Simulates a burst as parallel arrays with one entry per fragment: a valid flag, a velocity, a
// position and an optional 3D object. create_local reads the count from the attributes, allocates
// the arrays and fills the velocities from a generator seeded with the entity index;
// update_particles then flies the fragments until they hit the ground or leave the map. Attached
// special effects are paired with the fragments by order alone: the first child belongs to the
// first valid fragment, and so on. The server destroys the burst once nothing flew in an update,
// while a client just runs the motion. get_particle_fragment_velocity replays the same generator,
// so its loop and the one in create_local must stay in step.
const char *const PA_INT_FILE = "entity\\special\\effect\\particle\\pa_int";
const char *const PA_FLOAT_FILE = "entity\\special\\effect\\particle\\pa_float";
constexpr float PI = 3.14159265358979f;

// The four pointers are arrays of particle_count entries, allocated together. A non-null
// particle_valid also tells set_int that the arrays exist and the count may no longer change.
struct particle
{
	effect eff;
	float initial_speed;
	int particle_count;
	unsigned char *particle_valid;
	int object_3d_shape;
	object_3d_instance **particle_instance;
	vec3d *particle_velocity;
	vec3d *particle_position;
	// The children keep the order of the fragments that are still valid; update_particles depends
	// on that when it walks both side by side.
	list_root special_effect_root;
};

particle *get_particle_data(entity *en)
{
	return static_cast<particle *>(en->raw);
}

// Shape 0 means a fragment without an object. The last test makes a machine whose 3D objects are
// not initialised run the same burst with no instances.
int get_shape_usable(int shape)
{
	return shape > 0 && shape < OBJECT_3D_LAST && get_3d_objects_initialised();
}

void allocate_fragments(particle *raw)
{
	const int n = raw->particle_count;
	// A count of 0 still allocates one entry, so particle_valid is not left unset and the count
	// stays locked for an empty burst too.
	raw->particle_valid = static_cast<unsigned char *>(allocate_memory(n > 0 ? n : 1));
	raw->particle_instance = static_cast<object_3d_instance **>(allocate_memory((n > 0 ? n : 1) * (int)sizeof(object_3d_instance *)));
	raw->particle_velocity = static_cast<vec3d *>(allocate_memory((n > 0 ? n : 1) * (int)sizeof(vec3d)));
	raw->particle_position = static_cast<vec3d *>(allocate_memory((n > 0 ? n : 1) * (int)sizeof(vec3d)));
	for (int i = 0; i < n; i++)
	{
		// Entries start as not valid and without an instance, so destroy_local can walk the arrays
		// whatever the caller fills in afterwards.
		raw->particle_valid[i] = 0;
		raw->particle_instance[i] = nullptr;
		raw->particle_velocity[i] = {0.0f, 0.0f, 0.0f};
		raw->particle_position[i] = raw->eff.position;
	}
}

// A linear congruential step in unsigned arithmetic, where wrapping is well defined. The result is
// bits 16 to 30 of the new seed, from 0 to 32767; a seed of 1 gives 16838 first, then 5758 and
// 10113.
unsigned next_value(unsigned *seed)
{
	*seed = *seed * 1103515245u + 12345u;
	return (*seed >> 16) & 32767u;
}

void make_velocity(unsigned *seed, float speed, vec3d *velocity)
{
	// The three draws happen from left to right, one per declarator, and that order is part of the
	// shared sequence. With seed 1 and a speed of 10 they give x = 10 * 454 / 16384, about 0.28, y
	// about 1.76 and z about -3.83. Sideways motion goes either way, while y starts at 0 or above,
	// so no fragment begins by flying down.
	const float a = (float)next_value(seed), b = (float)next_value(seed), c = (float)next_value(seed);
	velocity->x = speed * (a - 16384.0f) / 16384.0f;
	velocity->y = speed * b / 32767.0f;
	velocity->z = speed * (c - 16384.0f) / 16384.0f;
}

entity *create_local(int type, int index, const entity_argument_list *attributes)
{
	entity *en = allocate_local_entity(type, index);
	if (!en)
		return nullptr;
	particle *raw = get_particle_data(en);
	get_effect_default_position(&raw->eff.position);
	// The attributes must be applied before the arrays are allocated, because they bring the
	// particle count that sizes them and the position that the fragments start from.
	set_local_entity_attributes(en, attributes);
	allocate_fragments(raw);
	unsigned seed = (unsigned)get_local_entity_index(en);
	// The loop runs from the last fragment down to the first, which fixes who gets which draws.
	// Turning it round would give other velocities than get_particle_fragment_velocity reports.
	for (int i = raw->particle_count - 1; i >= 0; i--)
	{
		raw->particle_valid[i] = 1;
		if (get_shape_usable(raw->object_3d_shape))
		{
			object_3d_instance *instance = create_object_3d_instance(raw->object_3d_shape);
			// The starting angles, from -PI up to just under PI, come from the general random
			// source and not from the seed. Drawing them from the seed would shift the velocities
			// on a machine that has no usable shape and skips this block.
			const float roll = PI * (float)(get_random_value() - 16384) / 16384.0f;
			const float pitch = PI * (float)(get_random_value() - 16384) / 16384.0f;
			const float heading = PI * (float)(get_random_value() - 16384) / 16384.0f;
			get_3d_transformation_matrix(instance->attitude, heading, pitch, roll);
			raw->particle_instance[i] = instance;
		}
		raw->particle_position[i] = raw->eff.position;
		make_velocity(&seed, raw->initial_speed, &raw->particle_velocity[i]);
	}
	link_new_effect(en);
	return en;
}

void destroy_local(entity *en)
{
	particle *raw = get_particle_data(en);
	for (int i = 0; i < raw->particle_count; i++)
		if (raw->particle_instance[i])
			destroy_object_3d_instance(raw->particle_instance[i]);
	free_memory(raw->particle_valid);
	free_memory(raw->particle_instance);
	free_memory(raw->particle_velocity);
	free_memory(raw->particle_position);
	// Attached effects are unlinked rather than destroyed here, while the entity and its list root
	// still exist; free_effect comes last.
	unlink_local_entity_children(en, LIST_TYPE_SPECIAL_EFFECT);
	free_effect(en);
}

int get_int(entity *en, int int_type)
{
	particle *raw = get_particle_data(en);
	switch (int_type)
	{
		case INT_TYPE_PARTICLE_COUNT: return raw->particle_count;
		case INT_TYPE_OBJECT_3D_SHAPE: return raw->object_3d_shape;
		default: report_invalid_int_type(en, int_type, PA_INT_FILE, __LINE__); return 0;
	}
}

// The count is fixed once the fragments exist; the stream holds at most 63 of them, so
// a burst never holds more.
void set_int(entity *en, int int_type, int value)
{
	particle *raw = get_particle_data(en);
	switch (int_type)
	{
		case INT_TYPE_PARTICLE_COUNT:
			// Once the arrays exist a new count is ignored without a report, because the loops
			// over the fragments use the count as the array length.
			if (!raw->particle_valid)
				raw->particle_count = value < 0 ? 0 : value > MAX_PARTICLE_COUNT ? MAX_PARTICLE_COUNT : value;
			break;
		// The shape is stored unchecked, since get_shape_usable tests it before an instance is
		// made. A later change does not touch instances that already exist.
		case INT_TYPE_OBJECT_3D_SHAPE: raw->object_3d_shape = value; break;
		default: report_invalid_int_type(en, int_type, PA_INT_FILE, __LINE__); break;
	}
}

float get_float(entity *en, int float_type)
{
	if (float_type == FLOAT_TYPE_INITIAL_SPEED)
		return get_particle_data(en)->initial_speed;
	report_invalid_float_type(en, float_type, PA_FLOAT_FILE, __LINE__);
	return 0.0f;
}

void set_float(entity *en, int float_type, float value)
{
	if (float_type == FLOAT_TYPE_INITIAL_SPEED)
		get_particle_data(en)->initial_speed = value;
	else
		report_invalid_float_type(en, float_type, PA_FLOAT_FILE, __LINE__);
}

// 1 while any fragment flew this update.
int update_particles(entity *en)
{
	particle *raw = get_particle_data(en);
	const float dt = delta_time;
	entity *child = get_local_entity_first_child(en, LIST_TYPE_SPECIAL_EFFECT);
	matrix3x3 rotation;
	// One rotation step serves the whole burst: half a turn per second in heading, an eighth in
	// pitch and a quarter in roll.
	get_3d_transformation_matrix(rotation, dt * PI, dt * PI / 4.0f, dt * PI / 2.0f);
	int flying = 0;
	for (int i = 0; i < raw->particle_count; i++)
	{
		if (!raw->particle_valid[i])
			continue;
		// The position moves with the old velocity and gravity is applied afterwards. With v.y =
		// 10 and dt = 0.1 the fragment rises by 1.0, and v.y then falls to 9.019.
		vec3d &p = raw->particle_position[i];
		vec3d &v = raw->particle_velocity[i];
		p.x += v.x * dt;
		p.y += v.y * dt;
		p.z += v.z * dt;
		// This must be tested before the position is bounded to the map, since a bounded position
		// no longer shows that the fragment had left.
		const int off_map = p.x < minimum_map_x || p.x > maximum_map_x || p.z < minimum_map_z || p.z > maximum_map_z;
		bound_position_to_map_volume(&p);
		v.y -= 9.81f * dt;
		// Set before the fragment is tested for its end, so the update in which the last fragment
		// dies still returns 1 and the server destroys the burst in the next one. A burst of 0
		// fragments goes at its first update.
		flying = 1;
		if (object_3d_instance *instance = raw->particle_instance[i])
		{
			// The product goes into a separate matrix because the attitude is also an input of the
			// multiplication.
			matrix3x3 turned;
			multiply_matrix3x3_matrix3x3(turned, instance->attitude, rotation);
			for (int r = 0; r < 3; r++)
				for (int c = 0; c < 3; c++)
					instance->attitude[r][c] = turned[r][c];
		}
		// The successor is fetched now, because a dying fragment takes its child out of the list
		// below and the link could not be followed afterwards.
		entity *next = child ? get_local_entity_child_succ(child, LIST_TYPE_SPECIAL_EFFECT) : nullptr;
		const float ground = get_fixed_ground_height(p.x, p.z, minimum_map_y);
		const int dies = off_map || p.y < ground || p.y >= maximum_map_y;
		if (!dies)
		{
			if (child)
				notify_local_entity(SET_ENTITY_POSITION, child, en, static_cast<const vec3d *>(&p));
		}
		else
		{
			// Removing the child together with its fragment keeps the pairing right: if the second
			// of three dies, the third fragment meets the third child's place as second in both
			// rows next time.
			if (child)
				delete_local_entity_from_parents_child_list(child, LIST_TYPE_SPECIAL_EFFECT);
			raw->particle_valid[i] = 0;
			if (raw->particle_instance[i])
			{
				destroy_object_3d_instance(raw->particle_instance[i]);
				raw->particle_instance[i] = nullptr;
			}
		}
		// Reached for valid fragments only; the skip at the top of the loop must leave the child
		// where it is.
		child = next;
	}
	return flying;
}

void update_server(entity *en)
{
	if (!update_particles(en))
		destroy_client_server_entity_family(en);
}

void update_client(entity *en)
{
	// The result is dropped: a client keeps the entity, even with nothing flying, until the server
	// removes it.
	update_particles(en);
}

void draw_local(entity *en, float)
{
	particle *raw = get_particle_data(en);
	for (int i = 0; i < raw->particle_count; i++)
	{
		object_3d_instance *instance = raw->particle_instance[i];
		if (!raw->particle_valid[i] || !instance)
			continue;
		instance->flags &= ~4u;
		// The simulation moves particle_position alone, so the instance gets its position here,
		// just before it enters the scene.
		instance->position = raw->particle_position[i];
		insert_object_3d_instance_into_scene(SCENE_NODE_TYPE_OBJECT, instance, 0.0f);
	}
}

void pack_local(entity *en, int pack_mode)
{
	if (pack_mode != PACK_MODE_SAVED_GAME && pack_mode != PACK_MODE_JOIN_TRANSFER)
		return;
	particle *raw = get_particle_data(en);
	pack_effect_base(en, pack_mode);
	pack_float_value(en, FLOAT_TYPE_INITIAL_SPEED, raw->initial_speed);
	pack_int_value(en, INT_TYPE_PARTICLE_COUNT, raw->particle_count);
	pack_int_value(en, INT_TYPE_OBJECT_3D_SHAPE, raw->object_3d_shape);
	// The velocities are sent although they could be computed from the index, because gravity has
	// changed them since creation. The attitudes are not sent.
	for (int i = 0; i < raw->particle_count; i++)
	{
		pack_int_value(en, INT_TYPE_VALID, raw->particle_valid[i]);
		pack_vec3d(en, VEC3D_TYPE_MOTION_VECTOR, &raw->particle_velocity[i]);
		pack_vec3d(en, VEC3D_TYPE_POSITION, &raw->particle_position[i]);
	}
	pack_list_root(en, LIST_TYPE_SPECIAL_EFFECT, &raw->special_effect_root);
}

void unpack_local(entity *, int type, int pack_mode)
{
	entity *en = unpack_effect_base(type, pack_mode);
	if (!en)
		return;
	particle *raw = get_particle_data(en);
	raw->initial_speed = unpack_float_value(en, FLOAT_TYPE_INITIAL_SPEED);
	const int count = unpack_int_value(en, INT_TYPE_PARTICLE_COUNT);
	// The field is written directly, so the limits that set_int applies are repeated here before
	// the count sizes the arrays.
	raw->particle_count = count < 0 ? 0 : count > MAX_PARTICLE_COUNT ? MAX_PARTICLE_COUNT : count;
	raw->object_3d_shape = unpack_int_value(en, INT_TYPE_OBJECT_3D_SHAPE);
	// The count and the base position must be read before this call, and the fragment values after
	// it, since they go straight into the new arrays.
	allocate_fragments(raw);
	for (int i = 0; i < raw->particle_count; i++)
	{
		if (get_shape_usable(raw->object_3d_shape))
			raw->particle_instance[i] = create_object_3d_instance(raw->object_3d_shape);
		raw->particle_valid[i] = (unsigned char)(unpack_int_value(en, INT_TYPE_VALID) & 1);
		unpack_vec3d(en, VEC3D_TYPE_MOTION_VECTOR, &raw->particle_velocity[i]);
		unpack_vec3d(en, VEC3D_TYPE_POSITION, &raw->particle_position[i]);
	}
	unpack_list_root(en, LIST_TYPE_SPECIAL_EFFECT, &raw->special_effect_root);
	link_effect_to_sector(en);
	link_effect_to_update_list(en, nullptr);
}

}  // namespace

// Replays the draws of create_local from the last fragment down to the wanted one and leaves the
// final result in velocity. For a count of 10 and fragment 7 it makes the velocities of 9, 8 and
// 7. The index must be the entity's own, and a fragment at or above the count yields zero.
void get_particle_fragment_velocity(int index, int count, int fragment, float initial_speed, vec3d *velocity)
{
	unsigned seed = (unsigned)index;
	*velocity = {0.0f, 0.0f, 0.0f};
	for (int i = count - 1; i >= fragment && i >= 0; i--)
		make_velocity(&seed, initial_speed, velocity);
}

entity *create_client_server_particle(int count, const vec3d *position, float initial_speed, int shape)
{
	const int flow = get_comms_data_flow();
	// Data flow 0 is the transmitting mode, so the creation is sent to the other machines. The
	// caller's mode is put back right after the creation, whether or not an entity came back.
	set_comms_data_flow(0);
	entity *en = create_client_server_entity(ENTITY_TYPE_PARTICLE, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE,
		(int)ENTITY_SUB_TYPE_EFFECT_PARTICLE, ENTITY_ATTR_INT_VALUE, INT_TYPE_PARTICLE_COUNT, count, ENTITY_ATTR_INT_VALUE,
		INT_TYPE_OBJECT_3D_SHAPE, shape, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, position->x, position->y, position->z,
		ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_INITIAL_SPEED, initial_speed, ENTITY_ATTR_END);
	set_comms_data_flow(flow);
	return en;
}

void overload_particle_functions(void)
{
	const int type = ENTITY_TYPE_PARTICLE;
	overload_effect_functions(type);
	set_entity_type_data_size(type, sizeof(particle));

	fn_create_local_entity[type] = create_local;
	install_client_server_create_functions(type);
	install_lone_destroy_functions(type, destroy_local);

	install_int_value_functions(type, {INT_TYPE_PARTICLE_COUNT, INT_TYPE_OBJECT_3D_SHAPE}, get_int, set_int);
	// The single float value is entered by hand, with the same setter for the plain and the raw
	// table.
	fn_get_local_entity_float_value[type][FLOAT_TYPE_INITIAL_SPEED] = get_float;
	fn_set_local_entity_float_value[type][FLOAT_TYPE_INITIAL_SPEED] = set_float;
	fn_set_local_entity_raw_float_value[type][FLOAT_TYPE_INITIAL_SPEED] = set_float;
	install_client_server_float_value(type, FLOAT_TYPE_INITIAL_SPEED);
	// Serving this list is what allows other entities, such as smoke lists, to be attached to a
	// burst as children.
	install_list_root<particle, &particle::special_effect_root>(type, LIST_TYPE_SPECIAL_EFFECT);

	fn_draw_local_entity_3d_object[type] = draw_local;
	fn_pack_local_entity_data[type] = pack_local;
	fn_unpack_local_entity_data[type] = unpack_local;
	fn_update_client_server_entity[type][COMMS_MODEL_SERVER] = update_server;
	fn_update_client_server_entity[type][COMMS_MODEL_CLIENT] = update_client;
}

void overload_particle_message_responses(void)
{
	overload_effect_message_responses(ENTITY_TYPE_PARTICLE);
}
