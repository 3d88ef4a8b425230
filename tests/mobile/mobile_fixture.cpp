// The mobile tests' fixture (mobile_fixture.h).

#include "tests/mobile/mobile_fixture.h"

#include <cstring>

#include "engine/terrain/terrain_grid.h"
#include "source/entity/entity_types.h"
#include "source/global/game_state.h"

// Builds a fresh server-side entity world before each mobile test and takes it down afterwards.
// Setup also empties the two logs the tests read, bag_messages and mobile_transmissions; connect
// installs the packer that fills the second one. set_elevation_grid points the global terrain grid
// at bytes the fixture owns, so teardown has to reset that grid before the bytes go.
std::vector<logged_mobile_transmission> mobile_transmissions;

namespace {

void log_transmission(int message, entity *en, entity_argument_reader *)
{
	mobile_transmissions.push_back({message, en});
}

}  // namespace

void MobileTest::SetUp()
{
	set_comms_model(COMMS_MODEL_SERVER);
	set_comms_data_flow(0);
	set_entity_comms_packer(nullptr);
	set_map_dimensions(8, 8, 2048);
	initialise_entity_system(8192);
	install_mobile_world_types();
	create_local_only_entities(0);
	create_mobile_world_sectors(1);
	bag_messages.clear();
	bag_message_result = 1;
	mobile_transmissions.clear();
	gametype = GAME_TYPE_FREE_FLIGHT;
	set_delta_time(1.0f);
	set_random_seed(1);
}

void MobileTest::TearDown()
{
	// Some tests switch to the client model, so the server model is put back before the entities
	// are destroyed.
	set_comms_model(COMMS_MODEL_SERVER);
	set_entity_comms_packer(nullptr);
	session_entity = nullptr;
	destroy_all_local_entities();
	destroy_local_only_entities();
	deinitialise_entity_system();
	terrain_3d_elevation_grid = {};
	gametype = 0;
}

void MobileTest::connect(void)
{
	set_entity_comms_packer(log_transmission);
}

void MobileTest::set_elevation_grid(float height, float ridge_x0, float ridge_x1, float ridge_height)
{
	const float cell = 256.0f;
	const int width = (int)(maximum_map_x / cell) + 2, depth = (int)(maximum_map_z / cell) + 2;
	grid_bytes.assign((size_t)width * (size_t)depth * 4, 0);
	for (int j = 0; j < depth; j++)
		for (int i = 0; i < width; i++)
		{
			const float x = (float)i * cell;
			// The default ridge of -1 to -1 matches no column, as x starts at 0. A ridge from 1500
			// to 1800 raises the columns at 1536 and 1792.
			const float h = x >= ridge_x0 && x <= ridge_x1 ? ridge_height : height;
			std::memcpy(&grid_bytes[((size_t)j * (size_t)width + (size_t)i) * 4], &h, 4);
		}
	terrain_3d_elevation_grid = {};
	terrain_3d_elevation_grid.width = width;
	terrain_3d_elevation_grid.height = depth;
	terrain_3d_elevation_grid.cell_size = cell;
	terrain_3d_elevation_grid.reciprocal_cell_size = 1.0f / cell;
	terrain_3d_elevation_grid.heights = grid_bytes.data();
}
