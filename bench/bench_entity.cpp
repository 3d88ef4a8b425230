// The entity core's hot paths on a world of the game's size: creating and destroying
// entities (record, data block, attribute list, the update list), walking a list of
// 100,000 members, and the update pass over 20,000 moving entities. Per-entity times
// are the items-per-second figures inverted.

#include <benchmark/benchmark.h>

#include <vector>

#include "bench/entity_bench_world.h"
#include "engine/system/timing.h"

namespace {

// Plugs two small entity types into the engine's function tables and times creation, list walking
// and updating with them. Each benchmark starts the world, which is handed install_bench_types,
// makes one owner and hangs its movers on the owner's member list. Movers also join the update
// entity's list, the one the update pass is about. The world is ended before the item count is
// reported, one item per mover per iteration.
constexpr int BENCH_TYPE = ENTITY_TYPE_ROUTED_VEHICLE;
constexpr int OWNER_TYPE = ENTITY_TYPE_GROUP;

// A small mover: what an update pass of a campaign world mostly meets.
struct bench_mover
{
	vec3d position;
	vec3d motion_vector;
	float velocity;
	int side;
	list_link member_link;
	list_link update_link;
};

struct bench_owner
{
	list_root member_root;
};

// The type argument is ignored because this is installed for INT_TYPE_SIDE alone; the setters
// below rely on the same arrangement.
int get_mover_int(entity *en, int)
{
	return static_cast<bench_mover *>(en->raw)->side;
}

void set_mover_int(entity *en, int, int value)
{
	static_cast<bench_mover *>(en->raw)->side = value;
}

void set_mover_float(entity *en, int, float value)
{
	static_cast<bench_mover *>(en->raw)->velocity = value;
}

void set_mover_vec3d(entity *en, int, const vec3d *value)
{
	static_cast<bench_mover *>(en->raw)->position = *value;
}

// Accepts the value and drops it, as bench_mover has no field for it.
void set_mover_updated(entity *, int, int)
{
}

// Returns null when no entity could be allocated. Otherwise the order matters: defaults, then
// attributes over them, then the lists.
entity *create_mover(int type, int index, const entity_argument_list *attributes)
{
	entity *en = allocate_local_entity(type, index);
	if (!en)
		return nullptr;
	bench_mover *raw = static_cast<bench_mover *>(en->raw);
	raw->position = {middle_map_x, 0.0f, middle_map_z};
	raw->motion_vector = {0.0f, 0.0f, 1.0f};
	set_local_entity_attributes(en, attributes);
	// The parent attribute leaves only a bare owner pointer in the link. It is taken out and
	// cleared first, so that the insertion starts from an unlinked member and makes the real
	// connection.
	if (entity *owner = raw->member_link.parent)
	{
		raw->member_link.parent = nullptr;
		insert_local_entity_into_parents_child_list(en, LIST_TYPE_MEMBER, owner, nullptr);
	}
	insert_local_entity_into_parents_child_list(en, LIST_TYPE_UPDATE, get_update_entity(), nullptr);
	return en;
}

// Both links go before the record is freed, or the neighbours in the two lists would still point
// at it.
void destroy_mover(entity *en)
{
	delete_local_entity_from_parents_child_list(en, LIST_TYPE_MEMBER);
	delete_local_entity_from_parents_child_list(en, LIST_TYPE_UPDATE);
	free_local_entity(en);
}

// Moves along motion_vector by velocity times delta_time, then holds the result inside the map.
// With a velocity of 20 and a delta of 0.033 the step is 0.66, all of it along z for the default
// vector.
void update_mover(entity *en)
{
	bench_mover *raw = static_cast<bench_mover *>(en->raw);
	float step = raw->velocity * delta_time;
	raw->position.x += raw->motion_vector.x * step;
	raw->position.y += raw->motion_vector.y * step;
	raw->position.z += raw->motion_vector.z * step;
	bound_position_to_map_area(&raw->position);
}

entity *create_owner(int type, int index, const entity_argument_list *attributes)
{
	entity *en = allocate_local_entity(type, index);
	set_local_entity_attributes(en, attributes);
	return en;
}

// Detaches the members without destroying them, so no mover keeps a link to the freed owner.
void destroy_owner(entity *en)
{
	unlink_local_entity_children(en, LIST_TYPE_MEMBER);
	free_local_entity(en);
}

// The data sizes and table entries must be in place before any entity of these types is created. A
// new attribute in create_bench_mover needs its raw setter installed here as well.
void install_bench_types(void)
{
	set_entity_type_data_size(BENCH_TYPE, sizeof(bench_mover));
	fn_create_local_entity[BENCH_TYPE] = create_mover;
	fn_destroy_local_entity[BENCH_TYPE] = destroy_mover;
	fn_destroy_local_entity_family[BENCH_TYPE] = destroy_local_entity;
	fn_get_local_entity_int_value[BENCH_TYPE][INT_TYPE_SIDE] = get_mover_int;
	fn_set_local_entity_raw_int_value[BENCH_TYPE][INT_TYPE_SIDE] = set_mover_int;
	fn_set_local_entity_int_value[BENCH_TYPE][INT_TYPE_UPDATED] = set_mover_updated;
	fn_set_local_entity_raw_float_value[BENCH_TYPE][FLOAT_TYPE_VELOCITY] = set_mover_float;
	fn_set_local_entity_raw_vec3d[BENCH_TYPE][VEC3D_TYPE_POSITION] = set_mover_vec3d;
	fn_update_client_server_entity[BENCH_TYPE][COMMS_MODEL_SERVER] = update_mover;
	install_list_link<bench_mover, &bench_mover::member_link>(BENCH_TYPE, LIST_TYPE_MEMBER);
	install_list_link<bench_mover, &bench_mover::update_link>(BENCH_TYPE, LIST_TYPE_UPDATE);

	set_entity_type_data_size(OWNER_TYPE, sizeof(bench_owner));
	fn_create_local_entity[OWNER_TYPE] = create_owner;
	fn_destroy_local_entity[OWNER_TYPE] = destroy_owner;
	fn_destroy_local_entity_family[OWNER_TYPE] = destroy_local_entity;
	install_list_root<bench_owner, &bench_owner::member_root>(OWNER_TYPE, LIST_TYPE_MEMBER);
}

void start_world(void)
{
	start_entity_bench_world((int)sizeof(bench_mover), install_bench_types);
}

void end_world(void)
{
	end_entity_bench_world();
}

// Sides alternate between 1 and 2, and positions step by one in x and z, so mover 0 stands at
// (1000, 0, 2000) and mover 5 at (1005, 0, 2005).
entity *create_bench_mover(entity *owner, int i)
{
	return create_local_entity(BENCH_TYPE, -1,
		ENTITY_ATTR_PARENT, LIST_TYPE_MEMBER, owner,
		ENTITY_ATTR_INT_VALUE, INT_TYPE_SIDE, 1 + (i & 1),
		ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_VELOCITY, 20.0,
		ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, 1000.0 + i, 0.0, 2000.0 + i,
		ENTITY_ATTR_END);
}

void BM_create_and_destroy(benchmark::State &state)
{
	const int count = (int)state.range(0);
	start_world();
	entity *owner = create_local_entity(OWNER_TYPE, -1, ENTITY_ATTR_END);
	std::vector<entity *> made((std::size_t)count);
	for (auto _ : state)
	{
		for (int i = 0; i < count; i++)
			made[(std::size_t)i] = create_bench_mover(owner, i);
		// destroyed out of order, as entities die
		for (int i = 0; i < count; i += 2)
			destroy_local_entity(made[(std::size_t)i]);
		// The even movers went first, each from between two live neighbours. Taking the odd ones
		// now empties the lists, so the next iteration starts from the same state with the same
		// owner.
		for (int i = 1; i < count; i += 2)
			destroy_local_entity(made[(std::size_t)i]);
	}
	end_world();
	state.SetItemsProcessed(state.iterations() * count);
}

void BM_list_walk(benchmark::State &state)
{
	const int count = (int)state.range(0);
	start_world();
	entity *owner = create_local_entity(OWNER_TYPE, -1, ENTITY_ATTR_END);
	for (int i = 0; i < count; i++)
		create_bench_mover(owner, i);
	for (auto _ : state)
	{
		int sides = 0;
		// Each step also fetches the side through get_local_entity_int_value, so the figure covers
		// the lookup as well as the link. 100,000 movers add up to 150,000.
		for (entity *en = get_local_entity_first_child(owner, LIST_TYPE_MEMBER); en; en = get_local_entity_child_succ(en, LIST_TYPE_MEMBER))
			sides += get_local_entity_int_value(en, INT_TYPE_SIDE);
		benchmark::DoNotOptimize(sides);
	}
	end_world();
	state.SetItemsProcessed(state.iterations() * count);
}

void BM_update_pass(benchmark::State &state)
{
	const int count = (int)state.range(0);
	start_world();
	entity *owner = create_local_entity(OWNER_TYPE, -1, ENTITY_ATTR_END);
	for (int i = 0; i < count; i++)
		create_bench_mover(owner, i);
	// Set once, so that each pass moves the entities by the same time step.
	set_delta_time(0.033f);
	for (auto _ : state)
		update_local_entities();
	end_world();
	state.SetItemsProcessed(state.iterations() * count);
}

BENCHMARK(BM_create_and_destroy)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_list_walk)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_update_pass)->Arg(20000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
