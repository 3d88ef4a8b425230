// Feeds arbitrary bytes to the session stream's reader (a saved game, a world sent to a
// joining client, a session described to a browsing one), the first byte choosing the
// mode. The reader refuses what it cannot rebuild; what it accepts must be a world that
// packs again and comes back from its own stream. A fatal error is a finding: data
// from outside is refused, never fatal.
//
// The entities are the entity tests' own kinds: a thing with values of every kind and
// three lists, and an owner with a member list.
//
// "--write-seeds DIR" writes streams of small worlds in each mode.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/system/fatal.h"
#include "tests/entity/entity_fixture.h"

namespace {

const int session_pack_modes[] = {PACK_MODE_SAVED_GAME, PACK_MODE_JOIN_TRANSFER, PACK_MODE_BROWSE_TRANSFER};
const int FUZZ_ENTITY_COUNT = 512;

void pack_owner(entity *en, int pack_mode)
{
	if (pack_mode == PACK_MODE_UPDATE_ENTITY)
		return;
	test_owner_data *raw = static_cast<test_owner_data *>(en->raw);
	pack_entity_type(get_local_entity_type(en));
	pack_entity_safe_ptr(en);
	pack_int_value(en, INT_TYPE_SIDE, raw->side);
	pack_list_root(en, LIST_TYPE_MEMBER, &raw->member_root);
}

void unpack_owner(entity *en, int type, int pack_mode)
{
	if (pack_mode == PACK_MODE_UPDATE_ENTITY)
		return;
	en = allocate_local_entity(type, unpack_entity_index());
	if (!en)
	{
		set_unpack_buffer_overflow();
		return;
	}
	test_owner_data *raw = static_cast<test_owner_data *>(en->raw);
	raw->side = unpack_int_value(en, INT_TYPE_SIDE);
	unpack_list_root(en, LIST_TYPE_MEMBER, &raw->member_root);
}

int get_owner_side(entity *en, int)
{
	return static_cast<test_owner_data *>(en->raw)->side;
}

void set_owner_side(entity *en, int, int value)
{
	static_cast<test_owner_data *>(en->raw)->side = value;
}

void install_types(void)
{
	install_test_entity_types();
	const int t = TEST_OWNER;
	fn_get_local_entity_int_value[t][INT_TYPE_SIDE] = get_owner_side;
	fn_set_local_entity_int_value[t][INT_TYPE_SIDE] = set_owner_side;
	fn_set_local_entity_raw_int_value[t][INT_TYPE_SIDE] = set_owner_side;
	fn_pack_local_entity_data[t] = pack_owner;
	fn_unpack_local_entity_data[t] = unpack_owner;
}

// A world of local-only entities, as a joining client has before the stream.
void fresh_world(void)
{
	destroy_all_local_entities();
	reinitialise_entity_system();
	install_types();
	create_local_only_entities(1);
	reset_entity_data_errors();
}

std::vector<unsigned char> pack_world(int pack_mode)
{
	static std::vector<unsigned char> buffer(1 << 20);
	int used = (int)buffer.size();
	if (pack_session(buffer.data(), &used, pack_mode))
		std::abort();   // a megabyte holds any world of this size
	return std::vector<unsigned char>(buffer.begin(), buffer.begin() + used);
}

// Owners with things in their member lists, some updating, some targeting others.
void build_world(int owners, int things)
{
	std::vector<entity *> owner_list, thing_list;
	for (int i = 0; i < owners; i++)
	{
		owner_list.push_back(create_test_owner());
		set_local_entity_int_value(owner_list.back(), INT_TYPE_SIDE, i % 3);
	}
	for (int i = 0; i < things; i++)
	{
		entity *en = create_test_thing(-1, owners ? owner_list[(std::size_t)i % owner_list.size()] : nullptr, i % 2);
		test_thing_data *raw = get_test_thing(en);
		raw->side = i % 4;
		raw->heading = (float)i / 8.0f;
		raw->radius = 0.5f * (float)(i + 1);
		raw->tag = (char)('a' + i % 26);
		std::snprintf(raw->name, sizeof(raw->name), "thing %d", i);
		raw->position = {100.0f + (float)i, 20.0f, 3000.0f - (float)i};
		thing_list.push_back(en);
	}
	for (int i = 1; i < things; i += 3)
		insert_local_entity_into_parents_child_list(thing_list[(std::size_t)i], LIST_TYPE_TARGET, thing_list[0], nullptr);
}

void write_seeds(const std::string &folder)
{
	int n = 0;
	for (int size : {0, 1, 6})
		for (int pack_mode : session_pack_modes)
		{
			fresh_world();
			build_world(size ? 2 : 0, size);
			std::vector<unsigned char> seed(1, (unsigned char)pack_mode);
			const std::vector<unsigned char> stream = pack_world(pack_mode);
			seed.insert(seed.end(), stream.begin(), stream.end());
			const std::string name = folder + "/session_" + std::to_string(n++);
			std::FILE *file = std::fopen(name.c_str(), "wb");
			if (!file || std::fwrite(seed.data(), 1, seed.size(), file) != seed.size() || std::fclose(file) != 0)
				std::abort();
		}
}

// The stream accepted, or refused (1).
int read_stream(const unsigned char *data, std::size_t size, int pack_mode)
{
	try
	{
		return unpack_session(data, (int)size, pack_mode);
	}
	catch (const fatal_error_exception &error)
	{
		std::fprintf(stderr, "fatal error from a session stream: %s\n", error.what());
		std::abort();
	}
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
	set_fatal_errors_throw(true);
	set_comms_model(COMMS_MODEL_SERVER);
	set_comms_data_flow(0);
	set_entity_comms_packer(nullptr);
	set_map_dimensions(64, 64, 1024);
	initialise_entity_system(FUZZ_ENTITY_COUNT);
	install_types();
	for (int i = 1; i + 1 < *argc; i++)
		if (!std::strcmp((*argv)[i], "--write-seeds"))
		{
			write_seeds((*argv)[i + 1]);
			std::exit(0);
		}
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	if (size < 1 || size > (1 << 16))
		return 0;
	const int pack_mode = session_pack_modes[data[0] % 3];
	fresh_world();
	if (read_stream(data + 1, size - 1, pack_mode))
		return 0;
	// accepted: the world packs, and its stream reads back into the same world. Each
	// unpack makes the entities in stream order, which turns the packing order around,
	// so the stream comes back after two rounds.
	const std::vector<unsigned char> first = pack_world(pack_mode);
	std::vector<unsigned char> stream = first;
	for (int round = 0; round < 2; round++)
	{
		fresh_world();
		if (read_stream(stream.data(), stream.size(), pack_mode))
		{
			std::fprintf(stderr, "a stream packed from an accepted world is refused\n");
			std::abort();
		}
		stream = pack_world(pack_mode);
	}
	if (stream != first)
	{
		std::fprintf(stderr, "an accepted world does not come back from its stream\n");
		std::abort();
	}
	return 0;
}
