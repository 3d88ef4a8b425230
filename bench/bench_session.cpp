// Packing a world of 20,000 entities into a session stream and rebuilding it in a fresh
// world, as a saved game or a joining client does. The movers carry what a campaign's
// mobiles mostly pack: a sub type, side, alive flag and operational state, a position, an
// attitude, a motion vector, a velocity and three list links; every hundred of them
// belong to one group. And the digest of that world that sessions compare.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "bench/entity_bench_world.h"
#include "source/comms/data_exchange.h"
#include "source/entity/entity_types.h"

namespace {

// These are entity types of the game, but install_bench_types puts the bench's own functions and
// data sizes in their table slots, so the records below are the ones used.
constexpr int MOVER_TYPE = ENTITY_TYPE_ROUTED_VEHICLE;
constexpr int GROUP_TYPE = ENTITY_TYPE_GROUP;
constexpr int WORLD_MOVERS = 20000;

// The raw data behind a mover entity. A field added here travels in the stream only if pack_mover
// and unpack_mover both handle it, at the same place in their order.
struct bench_mover
{
	int sub_type;
	int side;
	int alive;
	int operational_state;
	vec3d position;
	float heading, pitch, roll;
	vec3d motion_vector;
	float velocity;
	list_link member_link;
	list_link update_link;
	list_link target_link;
};

struct bench_group
{
	int side;
	list_root member_root;
};

// The cast is unchecked: en must be non-null and of MOVER_TYPE.
bench_mover *mover(entity *en)
{
	return static_cast<bench_mover *>(en->raw);
}

entity *create_mover(int type, int index, const entity_argument_list *attributes)
{
	entity *en = allocate_local_entity(type, index);
	if (!en)
		return nullptr;
	set_local_entity_attributes(en, attributes);
	// The parent attribute leaves just a pointer in the link. It is taken out and cleared first,
	// and the insert then joins the mover to the group's list properly, with the group's root and
	// the siblings updated.
	if (entity *group = mover(en)->member_link.parent)
	{
		mover(en)->member_link.parent = nullptr;
		insert_local_entity_into_parents_child_list(en, LIST_TYPE_MEMBER, group, nullptr);
	}
	insert_local_entity_into_parents_child_list(en, LIST_TYPE_UPDATE, get_update_entity(), nullptr);
	return en;
}

// The links are undone before the entity is freed, or the neighbours and parents in those lists
// would keep pointers to freed memory.
void destroy_mover(entity *en)
{
	delete_local_entity_from_parents_child_list(en, LIST_TYPE_MEMBER);
	delete_local_entity_from_parents_child_list(en, LIST_TYPE_UPDATE);
	delete_local_entity_from_parents_child_list(en, LIST_TYPE_TARGET);
	free_local_entity(en);
}

// The order of these calls is the stream's format, as no field is read back by name: unpack_mover
// must read in exactly this order. The type goes first because the reader needs it to choose the
// unpack function, which receives it as an argument.
void pack_mover(entity *en, int)
{
	bench_mover *raw = mover(en);
	pack_entity_type(MOVER_TYPE);
	pack_entity_safe_ptr(en);
	pack_int_value(en, INT_TYPE_ENTITY_SUB_TYPE, raw->sub_type);
	pack_int_value(en, INT_TYPE_SIDE, raw->side);
	pack_int_value(en, INT_TYPE_ALIVE, raw->alive);
	pack_int_value(en, INT_TYPE_OPERATIONAL_STATE, raw->operational_state);
	pack_vec3d(en, VEC3D_TYPE_POSITION, &raw->position);
	pack_attitude_angles(en, raw->heading, raw->pitch, raw->roll);
	pack_vec3d(en, VEC3D_TYPE_MOTION_VECTOR, &raw->motion_vector);
	pack_float_value(en, FLOAT_TYPE_VELOCITY, raw->velocity);
	pack_list_link(en, LIST_TYPE_MEMBER, &raw->member_link);
	pack_list_link(en, LIST_TYPE_UPDATE, &raw->update_link);
	pack_list_link(en, LIST_TYPE_TARGET, &raw->target_link);
}

void unpack_mover(entity *, int type, int)
{
	// The entity is made again under the index it was packed with, not a new one. The index is
	// read here, before any field, as it comes next in the stream after the type.
	entity *en = allocate_local_entity(type, unpack_entity_index());
	if (!en)
	{
		// The rest of this record stays unread, so whatever follows in the stream could not be
		// read correctly. Raising the overflow flag reports the failure, since the function
		// returns nothing.
		set_unpack_buffer_overflow();
		return;
	}
	bench_mover *raw = mover(en);
	raw->sub_type = unpack_int_value(en, INT_TYPE_ENTITY_SUB_TYPE);
	raw->side = unpack_int_value(en, INT_TYPE_SIDE);
	raw->alive = unpack_int_value(en, INT_TYPE_ALIVE);
	raw->operational_state = unpack_int_value(en, INT_TYPE_OPERATIONAL_STATE);
	unpack_vec3d(en, VEC3D_TYPE_POSITION, &raw->position);
	unpack_attitude_angles(en, &raw->heading, &raw->pitch, &raw->roll);
	unpack_vec3d(en, VEC3D_TYPE_MOTION_VECTOR, &raw->motion_vector);
	raw->velocity = unpack_float_value(en, FLOAT_TYPE_VELOCITY);
	// The links are restored straight into the record rather than by inserting into lists as
	// create_mover does. The other ends come back the same way, the group's root for instance in
	// unpack_group.
	unpack_list_link(en, LIST_TYPE_MEMBER, &raw->member_link);
	unpack_list_link(en, LIST_TYPE_UPDATE, &raw->update_link);
	unpack_list_link(en, LIST_TYPE_TARGET, &raw->target_link);
}

entity *create_group(int type, int index, const entity_argument_list *attributes)
{
	entity *en = allocate_local_entity(type, index);
	if (en)
		set_local_entity_attributes(en, attributes);
	return en;
}

// The members are not destroyed with their group: they are unlinked first, so that none is left
// pointing at the freed entity.
void destroy_group(entity *en)
{
	unlink_local_entity_children(en, LIST_TYPE_MEMBER);
	free_local_entity(en);
}

// Read back in the same order by unpack_group. Only the root of the member list is packed here;
// each mover packs its own link.
void pack_group(entity *en, int)
{
	bench_group *raw = static_cast<bench_group *>(en->raw);
	pack_entity_type(GROUP_TYPE);
	pack_entity_safe_ptr(en);
	pack_int_value(en, INT_TYPE_SIDE, raw->side);
	pack_list_root(en, LIST_TYPE_MEMBER, &raw->member_root);
}

void unpack_group(entity *, int type, int)
{
	entity *en = allocate_local_entity(type, unpack_entity_index());
	if (!en)
	{
		set_unpack_buffer_overflow();
		return;
	}
	bench_group *raw = static_cast<bench_group *>(en->raw);
	raw->side = unpack_int_value(en, INT_TYPE_SIDE);
	unpack_list_root(en, LIST_TYPE_MEMBER, &raw->member_root);
}

// Handed to start_entity_bench_world as a callback. The tables are indexed by entity type, and the
// list installers take the member as a template argument, so a renamed or moved link field is
// followed by the compiler.
void install_bench_types(void)
{
	set_entity_type_data_size(MOVER_TYPE, sizeof(bench_mover));
	fn_create_local_entity[MOVER_TYPE] = create_mover;
	fn_destroy_local_entity[MOVER_TYPE] = destroy_mover;
	fn_destroy_local_entity_family[MOVER_TYPE] = destroy_local_entity;
	fn_pack_local_entity_data[MOVER_TYPE] = pack_mover;
	fn_unpack_local_entity_data[MOVER_TYPE] = unpack_mover;
	install_list_link<bench_mover, &bench_mover::member_link>(MOVER_TYPE, LIST_TYPE_MEMBER);
	install_list_link<bench_mover, &bench_mover::update_link>(MOVER_TYPE, LIST_TYPE_UPDATE);
	install_list_link<bench_mover, &bench_mover::target_link>(MOVER_TYPE, LIST_TYPE_TARGET);

	set_entity_type_data_size(GROUP_TYPE, sizeof(bench_group));
	fn_create_local_entity[GROUP_TYPE] = create_group;
	fn_destroy_local_entity[GROUP_TYPE] = destroy_group;
	fn_destroy_local_entity_family[GROUP_TYPE] = destroy_local_entity;
	fn_pack_local_entity_data[GROUP_TYPE] = pack_group;
	fn_unpack_local_entity_data[GROUP_TYPE] = unpack_group;
	// The group holds the root of the same list type for which the mover holds a link; both ends
	// must be installed for inserting and unlinking to work.
	install_list_root<bench_group, &bench_group::member_root>(GROUP_TYPE, LIST_TYPE_MEMBER);
}

void start_world(void)
{
	start_entity_bench_world((int)sizeof(bench_mover), install_bench_types);
}

void end_world(void)
{
	end_entity_bench_world();
}

void build_world(void)
{
	entity *group = nullptr;
	for (int i = 0; i < WORLD_MOVERS; i++)
	{
		// True at i = 0, so a group exists before the first mover needs a parent. 20,000 movers
		// make 200 groups.
		if (i % 100 == 0)
			group = create_local_entity(GROUP_TYPE, -1, ENTITY_ATTR_END);
		entity *en = create_local_entity(MOVER_TYPE, -1, ENTITY_ATTR_PARENT, LIST_TYPE_MEMBER, group, ENTITY_ATTR_END);
		bench_mover *raw = mover(en);
		// The values vary with i so that the records differ, yet are the same in every run. For i
		// = 1234: sub type 10, side 1, state 2, position (47800, 52, 5000) and heading 6.06. The
		// positions form a grid of 500 by 40, and the heading stays under a full turn in radians.
		raw->sub_type = i % 36;
		raw->side = 1 + (i & 1);
		raw->alive = 1;
		raw->operational_state = i % 14;
		raw->position = {1000.0f + (float)(i % 500) * 200.0f, 50.0f + (float)(i % 7), 1000.0f + (float)(i / 500) * 2000.0f};
		raw->heading = (float)(i % 628) * 0.01f;
		raw->motion_vector = {0.0f, 0.0f, 1.0f};
		raw->velocity = 12.5f;
	}
}

std::vector<unsigned char> stream_memory(4 << 20);

int pack_world(void)
{
	// Goes in as the buffer's capacity and comes back as the number of bytes packed. A non-zero
	// result means failure, and a timing of a partial stream would be worthless, so the run
	// aborts.
	int size = (int)stream_memory.size();
	if (pack_session(stream_memory.data(), &size, PACK_MODE_JOIN_TRANSFER))
		std::abort();
	return size;
}

// The local-only entities are made in the newly reinitialised system, before a stream is unpacked
// into it.
void fresh_world(void)
{
	reinitialise_entity_system();
	create_local_only_entities(1);
}

void BM_pack_session(benchmark::State &state)
{
	start_world();
	build_world();
	int size = 0;
	for (auto _ : state)
		size = pack_world();
	state.counters["bytes"] = size;
	end_world();
}

void BM_unpack_session(benchmark::State &state)
{
	start_world();
	build_world();
	// Packed once: the loop only reads stream_memory, so every pass unpacks the same bytes.
	int size = pack_world();
	for (auto _ : state)
	{
		// Clearing the world left by the build or by the previous pass is not part of unpacking
		// and is kept out of the time.
		state.PauseTiming();
		fresh_world();
		state.ResumeTiming();
		if (unpack_session(stream_memory.data(), size, PACK_MODE_JOIN_TRANSFER))
			std::abort();
	}
	end_world();
}

// Both together, as the server's pack and the client's unpack of one join.
void BM_pack_and_unpack_session(benchmark::State &state)
{
	start_world();
	build_world();
	for (auto _ : state)
	{
		int size = pack_world();
		state.PauseTiming();
		// The stream is copied, untimed, into a buffer of exactly its own size, apart from the one
		// the next pass packs into.
		std::vector<unsigned char> sent(stream_memory.begin(), stream_memory.begin() + size);
		fresh_world();
		state.ResumeTiming();
		// the unpacked world is packed the next time round
		if (unpack_session(sent.data(), size, PACK_MODE_JOIN_TRANSFER))
			std::abort();
	}
	end_world();
}

// The digest of the world that the server sends every second and each client compares.
void BM_world_digest(benchmark::State &state)
{
	start_world();
	build_world();
	// Declared outside the loop so that the entity count of the last digest can be reported after
	// it.
	comms_world_digest digest{};
	for (auto _ : state)
		benchmark::DoNotOptimize(digest = get_comms_world_digest(nullptr, 0));
	state.counters["entities"] = digest.entities;
	end_world();
}

BENCHMARK(BM_pack_session)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_world_digest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_unpack_session)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_pack_and_unpack_session)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
