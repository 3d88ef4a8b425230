/*
 * Gives each test a session with a blue and a red force over a fresh sector grid, inside a
 * temporary installation that becomes the current folder. Entity functions and message responses
 * are registered before the session is created, and the forces come after it because they take it
 * as their parent. Tests add map files through the write helpers and pass the returned path to the
 * loaders. TearDown drops the side map, the installation root and the game type before the base
 * fixture takes down the entities.
 */
#pragma once
// A world of the real campaign types on a small map: the session and two forces.

#include <cstdio>
#include <filesystem>
#include <unistd.h>
#include <string>

#include "engine/platform/paths.h"
#include "engine/system/files.h"
#include "source/ai/sector_side_map.h"
#include "source/entity/special/force/force.h"
#include "source/entity/special/force/force_names.h"
#include "source/entity/special/group/group.h"
#include "source/entity/special/sector/sector.h"
#include "source/entity/special/task/task.h"
#include "source/entity/special/waypoint/waypoint.h"
#include "source/entity/system/en_world.h"
#include "source/entity/system/entity.h"
#include "source/global/game_state.h"
#include "tests/entity/entity_fixture.h"
#include "tests/support/test_support.h"

// The supply boxes a keysite in use keeps: a sub type on its LIST_TYPE_CARGO list.
struct campaign_test_cargo
{
	int sub_type;
	list_link cargo_link;
};

// Fills the function tables for the cargo type by hand, enough to create a box on a parent's cargo
// list, read or set its sub type and destroy it.
inline void install_campaign_test_cargo(void)
{
	const int t = ENTITY_TYPE_CARGO;
	set_entity_type_data_size(t, sizeof(campaign_test_cargo));
	fn_create_local_entity[t] = [](int type, int index, const entity_argument_list *attributes) -> entity * {
		entity *en = allocate_local_entity(type, index);
		if (!en)
			return nullptr;
		set_local_entity_attributes(en, attributes);
		campaign_test_cargo *c = static_cast<campaign_test_cargo *>(en->raw);
		// The attributes may already have put the parent into the link. It is taken out and the
		// link cleared, so that the insertion starts from an unlinked box; without a parent the
		// box stays off the lists.
		entity *parent = c->cargo_link.parent;
		c->cargo_link = {};
		if (parent)
			insert_local_entity_into_parents_child_list(en, LIST_TYPE_CARGO, parent, nullptr);
		return en;
	};
	install_client_server_create_functions(t);
	fn_destroy_local_entity[t] = [](entity *en) {
		// Unlinked before it is freed, or the parent's list would still point at released memory.
		delete_local_entity_from_parents_child_list(en, LIST_TYPE_CARGO);
		free_local_entity(en);
	};
	fn_destroy_local_entity_family[t] = destroy_local_entity;
	for (int model = 0; model < NUM_COMMS_MODEL_TYPES; model++)
		fn_destroy_client_server_entity_family[t][model] = destroy_local_entity;
	fn_get_local_entity_int_value[t][INT_TYPE_ENTITY_SUB_TYPE] = [](entity *en, int) { return static_cast<campaign_test_cargo *>(en->raw)->sub_type; };
	fn_set_local_entity_raw_int_value[t][INT_TYPE_ENTITY_SUB_TYPE] = [](entity *en, int, int value) {
		static_cast<campaign_test_cargo *>(en->raw)->sub_type = value;
	};
	install_list_link<campaign_test_cargo, &campaign_test_cargo::cargo_link>(t, LIST_TYPE_CARGO);
}

struct CampaignWorldTest : EntityTest
{
	entity *session = nullptr;
	// an installation of its own: the game's folder is current, the map folder below
	// "common" is the session's folder
	temporary_folder root;
	// Declared after root and therefore destroyed before it, which matters because SetUp makes a
	// folder inside root current.
	current_folder_guard keep_folder;
	// Relative to fxdrask, so it leads to common/maps/map1 under root only once SetUp has changed
	// folder.
	std::string folder = "..\\common\\maps\\map1";

	void SetUp() override
	{
		EntityTest::SetUp();
		set_fatal_errors_throw(true);
		create_sector_grid();
		// For each type the defaults go in first and the type's own functions over them.
		install_default_entity_functions(ENTITY_TYPE_GROUP);
		install_default_entity_message_responses(ENTITY_TYPE_GROUP);
		overload_group_functions();
		overload_group_message_responses();
		for (int type : {ENTITY_TYPE_TASK, ENTITY_TYPE_WAYPOINT})
		{
			install_default_entity_functions(type);
			install_default_entity_message_responses(type);
		}
		overload_task_functions();
		overload_task_message_responses();
		overload_waypoint_functions();
		overload_waypoint_message_responses();
		install_campaign_test_cargo();
		session = create_local_entity(ENTITY_TYPE_SESSION, -1, ENTITY_ATTR_END);
		for (int side : {SIDE_BLUE_FORCE, SIDE_RED_FORCE})
			create_local_entity(ENTITY_TYPE_FORCE, -1, ENTITY_ATTR_PARENT, LIST_TYPE_FORCE, session, ENTITY_ATTR_INT_VALUE, INT_TYPE_SIDE, side,
				ENTITY_ATTR_END);
		std::filesystem::create_directories(root.file("fxdrask"));
		std::filesystem::create_directories(root.file("common/maps/map1/route"));
		std::filesystem::create_directories(root.file("common/maps/map1/campaign"));
		if (chdir(root.file("fxdrask").c_str()) != 0)
			ADD_FAILURE() << "cannot enter " << root.path;
		platform_set_installation_root(root.path.c_str());
		gametype = GAME_TYPE_DYNAMIC_CAMPAIGN;
	}

	void TearDown() override
	{
		free_sector_side_map();
		platform_set_installation_root(nullptr);
		gametype = GAME_TYPE_INVALID;
		EntityTest::TearDown();
	}

	// Returns the path with backslashes only: "route/GROUND.RT" becomes
	// "..\common\maps\map1\route\GROUND.RT". A failed write marks the test as failed but still
	// returns the path.
	std::string write(const std::string &name, const std::string &text)
	{
		std::string path = folder + "\\" + name;
		for (char &c : path)
			c = c == '/' ? '\\' : c;
		// through the program's files, so that its resolver knows of the new file
		if (!replace_file(path.c_str(), text.data(), text.size(), 0))
			ADD_FAILURE() << "cannot write " << path;
		return path;
	}

	std::string write_bytes(const std::string &name, const std::vector<std::uint8_t> &bytes)
	{
		// The text carries its length, so zero bytes in the data are written too.
		return write(name, std::string(bytes.begin(), bytes.end()));
	}
};
