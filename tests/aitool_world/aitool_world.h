/*
 * Supplies a googletest fixture that layers bridge functions, terrain classes, session callbacks,
 * editor state and event sets over the base campaign world, and takes them down again before the
 * base goes. A test calls load_terrain if it needs ground, then places entities through the global
 * editor: mode, type and sub-type are written first, and the new entity is found by comparing the
 * selection before and after.
 */
#pragma once
// The editor's test world: the campaign world's session and two forces on a small map
// folder, bridges, the editor's state fresh, empty route networks and, for the tests
// that ask, a terrain of 4 x 2 sectors of 2048 m whose sector types they choose.

#include <filesystem>
#include <string>
#include <vector>

#include "engine/input/events.h"
#include "engine/platform/paths.h"
#include "engine/terrain/terrain_3d.h"
#include "engine/terrain/terrain_types.h"
#include "source/ai/campaign_file.h"
#include "source/ai/route_network.h"
#include "source/entity/special/bridge/bridge.h"
#include "source/entity/special/keysite/keysite_names.h"
#include "source/entity/special/landing/landing.h"
#include "source/entity/special/waypoint/route_network_access.h"
#include "source/global/front_end_sessions.h"
#include "source/misc/terrain_type_classes.h"
#include "source/aitool/aitool.h"
#include "tests/campaign_world/campaign_world_fixture.h"
#include "tests/terrain/terrain_fixture.h"

inline const char *aitool_test_folder(void)
{
	return "..\\common\\maps\\map1";
}

struct AitoolWorldTest : CampaignWorldTest
{
	// SetUp registers this table's address and TearDown clears the registration, so as a member it
	// lives as long as it is in use.
	front_end_session_functions sessions{};

	void SetUp() override
	{
		CampaignWorldTest::SetUp();
		install_default_entity_functions(ENTITY_TYPE_BRIDGE);
		install_default_entity_message_responses(ENTITY_TYPE_BRIDGE);
		overload_bridge_functions();
		overload_bridge_message_responses();
		initialise_bridge_type_database();
		initialise_terrain_type_classes();
		sessions.get_session_map_directory = aitool_test_folder;
		set_front_end_session_functions(&sessions);
		initialise_terrain_3d_type_textures();
		free_route_networks();
		initialise_route_node_additions();
		initialise_editor_state();
		initialise_events();
		initialise_event_sets();
	}

	void TearDown() override
	{
		deinitialise_event_sets();
		// Tests that never called load_terrain have no map to unload.
		if (terrain_3d_map.loaded)
			unload_3d_terrain();
		free_route_networks();
		free_route_node_additions();
		set_campaign_file_names(nullptr, nullptr, nullptr, nullptr);
		set_front_end_session_functions(nullptr);
		deinitialise_bridge_type_database();
		install_route_network_access(nullptr);
		CampaignWorldTest::TearDown();
	}

	// Sector types by row (row 0 first), each row four columns.
	void load_terrain(const std::vector<std::vector<int>> &types)
	{
		test_terrain_map map;
		// The column count is fixed while the rows follow the outer vector, so a row that is not
		// four long would put the sector count out of step with columns x rows.
		map.columns = 4;
		map.rows = (int)types.size();
		for (const std::vector<int> &row : types)
			for (int type : row)
			{
				test_terrain_sector sector = make_flat_terrain_sector(type, 0);
				// water, roads and tracks are strips: two triangles over the square
				if (type != TERRAIN_TYPE_LAND)
					sector.points = {{-16384, -16384, 0, 240, 0}, {-16384, 16384, 0, 240, 0}, {16384, -16384, 0, 240, 0}, {16384, 16384, 0, 240, 0}};
				map.sectors.push_back(sector);
			}
		write_terrain_files(root.file("common/maps/map1/terrain"), build_terrain_files(map), false);
		// The files have only just been written, so remembered path lookups are dropped before the
		// load.
		platform_clear_path_cache();
		ASSERT_EQ(load_3d_terrain("..\\common\\maps\\map1\\terrain"), 1);
	}

	entity *place(int type, int sub_type, float x, float z)
	{
		// The mode is not set here, so the caller chooses it first. A null result means that the
		// selection did not change.
		editor.type = type;
		editor.sub_type = sub_type;
		vec3d p = {x, 0.0f, z};
		entity *before = get_editor_selected_entity();
		place_editor_entity(&p);
		entity *after = get_editor_selected_entity();
		return after != before ? after : nullptr;
	}

	entity *place_keysite(float x, float z, int sub_type = KEYSITE_AIRBASE)
	{
		editor.mode = AITOOL_MODE_INSERT;
		return place(AITOOL_TYPE_KEYSITE, sub_type, x, z);
	}
};

inline vec3d entity_position(entity *en)
{
	// Filled in by the call below.
	vec3d p;
	get_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &p);
	return p;
}
