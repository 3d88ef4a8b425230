#include "tests/fixed/fixed_world.h"

#include "source/entity/system/en_draw.h"
#include "source/global/comms_model.h"
#include "source/entity/special/effect/effect.h"

std::vector<transmitted> transmissions;

namespace {

constexpr int SECTORS = 4;
entity *sectors[SECTORS * SECTORS];

struct test_sector_data
{
	list_root sector_root;
};

entity *create_sector(int type, int index, const entity_argument_list *attributes)
{
	entity *en = allocate_local_entity(type, index);
	if (en)
		set_local_entity_attributes(en, attributes);
	return en;
}

void destroy_sector(entity *en)
{
	unlink_local_entity_children(en, LIST_TYPE_SECTOR);
	for (entity *&s : sectors)
		if (s == en)
			s = nullptr;
	free_local_entity(en);
}

void destroy_sector_family(entity *en)
{
	destroy_local_entity(en);
}

void pack_sector(entity *, int)
{
}

void unpack_sector(entity *, int, int)
{
}

void install_test_sector(void)
{
	const int t = ENTITY_TYPE_SECTOR;
	install_default_entity_functions(t);
	set_entity_type_data_size(t, sizeof(test_sector_data));
	fn_create_local_entity[t] = create_sector;
	fn_destroy_local_entity[t] = destroy_sector;
	fn_destroy_local_entity_family[t] = destroy_sector_family;
	fn_pack_local_entity_data[t] = pack_sector;
	fn_unpack_local_entity_data[t] = unpack_sector;
	install_list_root<test_sector_data, &test_sector_data::sector_root>(t, LIST_TYPE_SECTOR);
}

entity *lookup_sector(int x, int z)
{
	return x >= 0 && z >= 0 && x < SECTORS && z < SECTORS ? sectors[z * SECTORS + x] : nullptr;
}

void log_transmission(int message, entity *en, entity_argument_reader *)
{
	transmissions.push_back({message, en ? get_local_entity_index(en) : -1});
}

void make_world(void)
{
	create_local_only_entities(0);
	for (int i = 0; i < SECTORS * SECTORS; i++)
		sectors[i] = create_local_entity(ENTITY_TYPE_SECTOR, -1, ENTITY_ATTR_END);
	transmissions.clear();
	reset_entity_data_errors();
}

}  // namespace

entity *get_test_sector(int x, int z)
{
	return lookup_sector(x, z);
}

void FixedTest::SetUp()
{
	set_comms_model(COMMS_MODEL_SERVER);
	set_comms_data_flow(0);
	set_entity_comms_packer(log_transmission);
	set_map_dimensions(SECTORS, SECTORS, 2048);
	register_entity_type_master(install_test_sector, nullptr);
	// what a destroyed structure leaves: explosions, smoke and fire
	register_entity_type_master(overload_effect_type_functions, overload_effect_type_message_responses);
	initialise_entity_system(20000);
	set_local_sector_entity_function(lookup_sector);
	make_world();
}

void FixedTest::TearDown()
{
	set_comms_model(COMMS_MODEL_SERVER);
	set_comms_data_flow(0);
	destroy_all_local_entities();
	set_local_sector_entity_function(nullptr);
	deinitialise_entity_system();
	unregister_entity_type_masters();
	set_entity_comms_packer(nullptr);
}

void FixedTest::restart(void)
{
	reinitialise_entity_system();
	make_world();
}
