// The connection screen: "None" and TCP/IP, the stored provider chosen again at start-up,
// the address typed on the panel, and "game.cfg" written on Back.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <string>

#include "engine/dplay/dplay.h"
#include "engine/platform/platform.h"
#include "source/comms/comms.h"
#include "source/comms/data_exchange.h"
#include "source/global_options.h"
#include "source/misc/graphics_files.h"
#include "source/options.h"
#include "source/ui_menu/connection_screen.h"
#include "source/ui_menu/front_end.h"
#include "tests/game/front_end_pictures.h"
#include "tests/support/test_support.h"
#include "tests/ui/ui_fixture.h"

namespace {

// Gives each test its own transport and comms contexts and a temporary current folder, where
// leaving the screen writes "game.cfg". The screen is not made in SetUp, because a test may first
// need to store a provider for it to find.
struct ConnectionScreen : ui_fixture
{
	fake_front_end_pictures pictures;
	temporary_folder folder;
	current_folder_guard keep_folder;
	direct_play_context *transport = nullptr;
	comms_context *comms = nullptr;
	// Opening the screen with a stored provider can change the global update rate, so the old
	// value is kept here and put back in TearDown.
	int kept_update_rate = 0;

	// The contexts are created and selected before the initialise calls, which take no argument
	// and so work on whichever context is selected.
	void SetUp() override
	{
		ui_fixture::SetUp();
		ASSERT_EQ(chdir(folder.path.c_str()), 0);
		platform_mark_window_thread();
		pictures.put({{GRAPHICS_FOLDER_UI_FALXON, "PLAN_BU"}, {GRAPHICS_FOLDER_UI_FALXON, "PLAN_BS"}, {GRAPHICS_FOLDER_UI_FALXON, "MULTI"}});
		set_global_options_defaults();
		// the defaults leave the stored connection as it was
		global_options.connection_identifier.fill(0);
		std::memset(global_options.connection_text_1, 0, GLOBAL_OPTIONS_TEXT_SIZE);
		kept_update_rate = command_line.command_line_max_update_rate;
		transport = create_direct_play_context();
		comms = create_comms_context();
		select_direct_play_context(transport);
		select_comms_context(comms);
		initialise_direct_play();
		initialise_comms();
		initialise_comms_data_exchange();
	}

	// The data exchange is shut down while both contexts still exist. The selections are then set
	// to null, so a later test does not find a destroyed context.
	void TearDown() override
	{
		deinitialise_comms_data_exchange();
		destroy_comms_context(comms);
		destroy_direct_play_context(transport);
		select_direct_play_context(nullptr);
		select_comms_context(nullptr);
		command_line.command_line_max_update_rate = kept_update_rate;
		global_options.connection_identifier.fill(0);
		pictures.take_away();
		ui_fixture::TearDown();
	}

	void open_screen()
	{
		create_connection_screen();
		push_ui_screen(connection_screen);
	}

	// Clicks just inside the object's top left corner. The assertion leaves this helper alone: the
	// test is marked as failed but goes on after the call.
	void click_object(ui_object *object)
	{
		ASSERT_NE(object, nullptr);
		const int x = (int)get_ui_object_x(object) + 2, y = (int)get_ui_object_y(object) + 4;
		press(x, y);
		release(x, y);
	}

	// Compares the whole text and returns null when no item matches; click_object reports that as
	// a failure.
	ui_object *provider_item(const char *name)
	{
		for (ui_object *it = get_ui_object_child(get_connection_provider_list()); it; it = get_ui_object_next(it))
			if (get_ui_object_text(it) && std::strcmp(get_ui_object_text(it), name) == 0)
				return it;
		return nullptr;
	}

	std::string status()
	{
		return get_ui_object_text(get_connection_status_text());
	}
};

// Goes from "None" to TCP/IP and back. Choosing an item stores its identifier at once, without
// waiting for Back, and the panel and the ready flag follow the choice in both directions.
TEST_F(ConnectionScreen, ChoosingTcpIpStoresItsIdentifierAndShowsTheAddressPanel)
{
	open_screen();
	EXPECT_EQ(status(), "No service provider Installed");
	ASSERT_NE(provider_item("None"), nullptr);
	EXPECT_EQ(get_ui_object_state(provider_item("None")), 1);
	EXPECT_EQ(get_ui_object_drawable(get_connection_tcpip_panel()), 0);

	click_object(provider_item("TCP/IP"));
	EXPECT_EQ(status(), "TCP/IP Installed");
	EXPECT_EQ(global_options.connection_identifier, tcpip_provider_identifier);
	EXPECT_EQ(get_ui_object_drawable(get_connection_tcpip_panel()), 1);
	EXPECT_EQ(get_ui_object_state(provider_item("TCP/IP")), 1);
	EXPECT_EQ(get_direct_play_connection_ready(), 1);
	EXPECT_NE(get_direct_play_state()->flags & DIRECT_PLAY_FLAG_COMMS_ON, 0) << "a host opens its session";

	click_object(provider_item("None"));
	EXPECT_EQ(status(), "No service provider Installed");
	EXPECT_EQ(global_options.connection_identifier, device_identifier{});
	EXPECT_EQ(get_ui_object_drawable(get_connection_tcpip_panel()), 0);
	EXPECT_EQ(get_direct_play_connection_ready(), 0);
}

TEST_F(ConnectionScreen, StoredProviderIsChosenAgainAtStartUpWithItsAddress)
{
	// Identifier and address are written before the screen opens, as they would stand after
	// loading the options; opening it must then connect without a click.
	global_options.connection_identifier = tcpip_provider_identifier;
	std::snprintf(global_options.connection_text_1, GLOBAL_OPTIONS_TEXT_SIZE, "127.0.0.1:47801");
	// Marks the update rate as not given on the command line, in which case connecting sets it to
	// the 5 expected below.
	command_line.max_update_rate_given = 0;
	open_screen();
	EXPECT_EQ(get_direct_play_connection_ready(), 1);
	EXPECT_EQ(get_direct_play_state()->connection_data, "127.0.0.1:47801");
	EXPECT_EQ(command_line.command_line_max_update_rate, 5);
	EXPECT_EQ(get_ui_object_state(provider_item("TCP/IP")), 1);

	// an identifier of no provider chooses none
	deinitialise_ui_manager();
	initialise_ui_manager(pool_size);
	// The connection is held outside the UI manager, so restarting that does not end it; left
	// ready from the first half, it would spoil the last check.
	release_direct_play_connection();
	global_options.connection_identifier.fill(0x5a);
	open_screen();
	EXPECT_EQ(get_direct_play_connection_ready(), 0);
}

TEST_F(ConnectionScreen, TypedAddressIsStoredAndSavedOnBack)
{
	open_screen();
	click_object(provider_item("TCP/IP"));
	ui_object *change = nullptr;
	// The button is found by its text among the panel's direct children. If it is missing, change
	// stays null and click_object fails the test.
	for (ui_object *o = get_ui_object_child(get_connection_tcpip_panel()); o; o = get_ui_object_next(o))
		if (get_ui_object_text(o) && std::strcmp(get_ui_object_text(o), "Change") == 0)
			change = o;
	click_object(change);
	EXPECT_EQ(get_ui_input_object(), get_connection_address_input());
	// The display is hidden while the input has the keys, and returns with the new text once
	// typing ends.
	EXPECT_EQ(get_ui_object_drawable(get_connection_address_display()), 0);
	// the keys as the input takes them
	for (char c : std::string("[::1]:4000"))
		ui_text_input_character(c);
	ui_text_input_end(0);
	EXPECT_STREQ(get_ui_object_text(get_connection_address_display()), "[::1]:4000");
	EXPECT_EQ(get_ui_object_drawable(get_connection_address_display()), 1);
	EXPECT_STREQ(global_options.connection_text_1, "") << "stored when the screen is left";

	// A click on Back. Leaving the screen copies the address into the options and the transport,
	// and writes the options file.
	press(20, 460);
	release(20, 460);
	EXPECT_STREQ(global_options.connection_text_1, "[::1]:4000");
	EXPECT_EQ(get_direct_play_state()->connection_data, "[::1]:4000");
	const std::string saved = read_text_file(folder.path + "/game.cfg");
	// The size is asserted first because substr throws when its start lies past the end of the
	// string.
	ASSERT_EQ(saved.size(), (std::size_t)GLOBAL_OPTIONS_FILE_SIZE);
	// Pins the file layout: the address text starts at 0x90 and the 16 identifier bytes at 0x38,
	// so moving either field breaks files already saved.
	EXPECT_EQ(saved.substr(0x90, 10), "[::1]:4000");
	EXPECT_EQ(saved.substr(0x38, 16), std::string(reinterpret_cast<const char *>(tcpip_provider_identifier.data()), 16));
}

}  // namespace
