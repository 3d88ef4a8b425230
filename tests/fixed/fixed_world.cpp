/*
 * Builds and clears away the entity world that each FixedTest case runs in, and logs the messages
 * the entity system sends. SetUp picks the server role, installs the logger and sets the map size
 * before it starts the entity system, then makes the local-only entities. The log is emptied after
 * that, so a test finds just its own messages.
 */
#include "tests/fixed/fixed_world.h"

#include "source/entity/entity_types.h"
#include "source/entity/system/en_world.h"
#include "source/global/comms_model.h"

std::vector<transmitted> transmissions;

namespace {

constexpr int SECTORS = 4;
void log_transmission(int message, entity *en, entity_argument_reader *)
{
	// An index of -1 marks a message that came without an entity.
	transmissions.push_back({message, en ? get_local_entity_index(en) : -1});
}

void make_world(void)
{
	create_local_only_entities(0);
	transmissions.clear();
	reset_entity_data_errors();
}

}  // namespace

// the real sector grid, made with the local-only entities
entity *get_test_sector(int x, int z)
{
	return get_local_raw_sector_entity(x, z);
}

void FixedTest::SetUp()
{
	set_comms_model(COMMS_MODEL_SERVER);
	set_comms_data_flow(0);
	set_entity_comms_packer(log_transmission);
	set_map_dimensions(SECTORS, SECTORS, 2048);
	initialise_entity_system(20000);
	make_world();
}

void FixedTest::TearDown()
{
	// A test may stop while it is still a client, so the role and data flow are put back before
	// the entities go.
	set_comms_model(COMMS_MODEL_SERVER);
	set_comms_data_flow(0);
	destroy_all_local_entities();
	deinitialise_entity_system();
	unregister_entity_type_masters();
	set_entity_comms_packer(nullptr);
}

void FixedTest::restart(void)
{
	reinitialise_entity_system();
	make_world();
}
