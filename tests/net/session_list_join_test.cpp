// The session list over 127.0.0.1: a client lists the special session a host offers (and
// only under the special game type), and the session's hooks of the data exchange take
// the campaign a server describes.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/dplay/dplay.h"
#include "engine/system/timing.h"
#include "source/ai/campaign_file.h"
#include "source/comms/data_exchange.h"
#include "source/global/comms_model.h"
#include "source/global/front_end_sessions.h"
#include "source/global/game_state.h"
#include "source/ui_menu/session_list.h"
#include "source/ui_menu/session_screen.h"
#include "tests/net/peers.h"

namespace {

struct SessionListJoin : ::testing::Test
{
	test_peer server, client;
	session_list_entry *list = nullptr;
	comms_data_exchange_game_functions kept_functions = comms_data_exchange_game;

	void SetUp() override
	{
		create_test_peer(server);
		create_test_peer(client);
		install_front_end_sessions();
	}

	void TearDown() override
	{
		set_current_session(nullptr);
		free_session_list(&list);
		set_front_end_session_functions(nullptr);
		comms_data_exchange_game = kept_functions;
		gametype = GAME_TYPE_INVALID;
		destroy_test_peer(client);
		destroy_test_peer(server);
		set_timing_clock_override(nullptr);
		reset_campaign_file_state();
	}

	// The client's session list of the game type, asking the host's address.
	void list_sessions(int game_type)
	{
		const int port = get_test_server_port(server);
		select_test_peer(client);
		set_direct_play_tcpip_address(("127.0.0.1:" + std::to_string(port)).c_str());
		free_session_list(&list);
		gametype = game_type;
		const int search_wait = direct_play_search_wait;
		direct_play_search_wait = 2000;
		add_network_session_entries(&list);
		direct_play_search_wait = search_wait;
	}
};

TEST_F(SessionListJoin, AClientListsTheHostsSpecialSessionOnlyUnderSpecial)
{
	open_test_server(server, "Tallowmere's Valley Front");
	set_direct_play_session_user_value(GAME_TYPE_SPECIAL);
	ASSERT_EQ(update_direct_play_session_description(), 1);

	list_sessions(GAME_TYPE_SPECIAL);
	ASSERT_NE(list, nullptr);
	EXPECT_EQ(list->title, "Tallowmere's Valley Front");
	EXPECT_EQ(list->type, SESSION_LIST_TYPE_JOIN);
	EXPECT_EQ(list->number, 1);
	EXPECT_EQ(list->map_folder, "Multiplayer");
	ASSERT_NE(list->data, nullptr);
	EXPECT_EQ(static_cast<direct_play_session_node *>(list->data)->session.name, "Tallowmere's Valley Front");
	EXPECT_EQ(list->next, nullptr);

	// the client joins the listed session as the session screen does
	set_direct_play_chosen_session(&static_cast<direct_play_session_node *>(list->data)->session);
	ASSERT_EQ(join_direct_play_session(), 1);
	ASSERT_GE(enumerate_direct_play_groups(), 1);
	EXPECT_EQ(create_direct_play_player(), 1);

	for (int other : {GAME_TYPE_FREE_FLIGHT, GAME_TYPE_DEMO})
	{
		list_sessions(other);
		EXPECT_EQ(list, nullptr) << other;
	}
}

TEST_F(SessionListJoin, TheClientTakesTheDirectoryTheServerNamesCutToItsField)
{
	install_session_comms_functions();
	select_test_peer(client);
	set_comms_model(COMMS_MODEL_CLIENT);
	gametype = GAME_TYPE_SPECIAL;
	session_list_entry *entry = add_session_list_item("Tallowmere's Valley Front", SESSION_LIST_TYPE_JOIN, 1, nullptr, nullptr, nullptr,
		"Multiplayer", &list);
	set_current_session(entry);

	comms_campaign_description description = {};
	std::snprintf(description.directory, sizeof description.directory, "..\\common\\maps\\map1");
	std::snprintf(description.population_file_name, sizeof description.population_file_name, "campaign\\populate.dat");
	std::snprintf(description.sector_side_file_name, sizeof description.sector_side_file_name, "campaign\\sides.SID");
	std::snprintf(description.keysite_route_file_name, sizeof description.keysite_route_file_name, "campaign\\keysite.dat");
	comms_data_exchange_game.set_campaign_description(&description);
	EXPECT_STREQ(get_front_end_session_functions().get_session_map_directory(), "..\\common\\maps\\map1");
	// the joined world's towns and keysites are read again from the server's files
	EXPECT_STREQ(get_campaign_folder(), "..\\common\\maps\\map1");
	EXPECT_STREQ(get_campaign_population_name(), "campaign\\populate.dat");
	EXPECT_STREQ(get_campaign_sector_map_name(), "campaign\\sides.SID");
	EXPECT_STREQ(get_campaign_keysite_route_name(), "campaign\\keysite.dat");

	// the server's campaign comes back as it describes it
	set_comms_model(COMMS_MODEL_SERVER);
	comms_campaign_description told = {};
	comms_data_exchange_game.get_campaign_description(&told);
	EXPECT_STREQ(told.directory, "..\\common\\maps\\map1");
	EXPECT_STREQ(told.population_file_name, "campaign\\populate.dat");

	// a name the server leaves empty clears the client's
	description.population_file_name[0] = 0;
	comms_data_exchange_game.set_campaign_description(&description);
	EXPECT_STREQ(get_campaign_population_name(), "");

	// a map this machine lacks is not taken
	EXPECT_EQ(comms_data_exchange_game.campaign_map_exists("..\\common\\maps\\nowhere"), 0);

	// a directory as long as the field is cut to it
	std::string longest(COMMS_CAMPAIGN_DIRECTORY_SIZE - 1, 'd');
	std::snprintf(description.directory, sizeof description.directory, "%s", longest.c_str());
	comms_data_exchange_game.set_campaign_description(&description);
	EXPECT_EQ(std::string(get_session_map_directory()).size(), (std::size_t)SESSION_PATH_SIZE - 1);
}

}  // namespace
