// The connection screen. Serial links, modems and IPX are not offered on this platform:
// their panels never show, and only "None" and TCP/IP are listed.

#include "source/ui_menu/connection_screen.h"

#include <cstdio>
#include <cstring>

#include "engine/dplay/dplay.h"
#include "engine/ui/ui_manager.h"
#include "engine/ui/ui_object.h"
#include "engine/ui/ui_types.h"
#include "source/comms/comms.h"
#include "source/comms/data_exchange.h"
#include "source/options.h"
#include "source/misc/graphics_files.h"
#include "source/ui_menu/front_end.h"

// Lets the player pick a network provider and edit the host address, and brings the connection up
// with them. A pick in the list goes through switch_provider, which closes the session,
// initialises the new provider, applies the settings and records its identifier. The provider in
// use is always looked up from the direct play state, so list marks, status and panel are derived
// from that state. The address lives in the display text while the screen is open and reaches
// global_options when it is left. create_connection_screen must come before the rest, since the
// handlers work on the objects it makes.
ui_object *connection_screen;

// "FXDRASK:UDP/ENET" in ASCII: what this program calls its TCP/IP provider.
const device_identifier tcpip_provider_identifier = {0x46, 0x58, 0x44, 0x52, 0x41, 0x53, 0x4b, 0x3a, 0x55, 0x44, 0x50, 0x2f, 0x45, 0x4e, 0x45, 0x54};

namespace
{

// A choice shown chosen or not: a toggle's own state change would flip it.
void show_selected(ui_object *object, int selected)
{
	if (selected)
		select_ui_object(object);
	else
		unselect_ui_object(object);
}
enum
{
	CAPTION_FONT = 10,   // light on the dark picture
	SMALL_FONT = 15,
	HIGHLIGHT_FONT = 23,
	TCPIP_UPDATE_RATE = 5,
	OTHER_UPDATE_RATE = 15,
};

const char *const text_none = "None";
const char *const text_installed = "Installed";
const char *const text_no_provider = "No service provider";

ui_object *provider_list;
ui_object *status_text;
ui_object *tcpip_panel;
ui_object *address_display;
ui_object *address_input;

// Finds the list node whose service provider equals the one in the state; null stands for "None",
// and also for a state that does not exist yet.
direct_play_connection_node *current_provider(void)
{
	direct_play_state_record *state = get_direct_play_state();
	if (!state || state->service_provider == DIRECT_PLAY_SERVICE_PROVIDER_NONE)
		return nullptr;
	for (direct_play_connection_node *node = get_direct_play_connection_list(); node; node = node->next)
		if (node->service_provider == state->service_provider)
			return node;
	return nullptr;
}

void show_status(const direct_play_connection_node *provider)
{
	char text[128];
	std::snprintf(text, sizeof text, "%s %s", provider ? provider->name.c_str() : text_no_provider, text_installed);
	set_ui_object_text(status_text, text);
}

// The panel shows for TCP/IP alone; the whole screen is redrawn so that a panel just hidden is
// painted over.
void refresh_connection_panels(void)
{
	const direct_play_connection_node *provider = current_provider();
	set_ui_object_drawable(tcpip_panel, provider && provider->service_provider == DIRECT_PLAY_SERVICE_PROVIDER_TCPIP);
	set_ui_object_redraw(connection_screen, 1);
}

void fill_provider_list(void)
{
	destroy_ui_object_children(provider_list);
	const direct_play_connection_node *current = current_provider();
	// "None" takes item number 0 and the providers count from 1 in list order;
	// provider_list_function turns numbers back into nodes by the same count, so both must change
	// together.
	ui_object *none = add_ui_list_box_item(text_none, provider_list, 0, SMALL_FONT);
	show_selected(none, current == nullptr);
	int n = 1;
	for (direct_play_connection_node *node = get_direct_play_connection_list(); node; node = node->next, n++)
	{
		ui_object *item = add_ui_list_box_item(node->name.c_str(), provider_list, n, SMALL_FONT);
		show_selected(item, node == current);
	}
}

// A rate given on the command line wins over the provider's default.
void set_update_rate(int rate)
{
	if (!command_line.max_update_rate_given)
		command_line.command_line_max_update_rate = rate;
}

void leave_connection_screen(ui_object *)
{
	// The address has to be stored before the settings are applied, because
	// apply_connection_settings reads it from global_options; saving comes after both so the file
	// gets the new address.
	const char *address = get_ui_object_text(address_display);
	std::snprintf(global_options.connection_text_1, GLOBAL_OPTIONS_TEXT_SIZE, "%s", address ? address : "");
	apply_connection_settings();
	set_ui_update_function(nullptr);
	save_global_options_data();
	pop_ui_screen();
}

ui_object *make_text(ui_object *parent, int x, int y, int font, const char *text)
{
	return create_ui_object(UI_TYPE_TEXT,
		UI_ATTR_PARENT, parent,
		UI_ATTR_POSITION, x, y,
		UI_ATTR_FONT, font,
		UI_ATTR_TEXT, text,
		UI_ATTR_END);
}
}

// A null provider, or one other than TCP/IP, gets the value-initialised identifier that means
// none.
device_identifier get_provider_identifier(const direct_play_connection_node *provider)
{
	device_identifier identifier{};
	if (provider && provider->service_provider == DIRECT_PLAY_SERVICE_PROVIDER_TCPIP)
		identifier = tcpip_provider_identifier;
	return identifier;
}

void switch_provider(direct_play_connection_node *provider)
{
	// Picking the provider already in use does nothing. "None" is the exception: with no current
	// provider but the connection still marked ready, the code goes on and releases it.
	if (provider == current_provider() && (provider || !get_direct_play_connection_ready()))
		return;
	// The old session is closed before its provider is released or replaced.
	close_direct_play_session();
	if (!provider)
		release_direct_play_connection();
	else if (initialise_direct_play_connection(provider))
		apply_connection_settings();
	show_status(provider);
	// This changes the options in memory; leaving the screen writes them to disk.
	global_options.connection_identifier = get_provider_identifier(provider);
	refresh_connection_panels();
}

void provider_list_function(ui_object *item, int)
{
	// A click on the list box itself, outside its items, chooses nothing.
	if (!item || item == provider_list)
		return;
	const int n = get_ui_object_item_number(item);
	direct_play_connection_node *provider = nullptr;
	int place = 1;
	// Places start at 1, so item 2 gives the second node, while item 0 skips the loop and leaves
	// null, which is "None".
	for (direct_play_connection_node *node = get_direct_play_connection_list(); node && n > 0; node = node->next, place++)
		if (place == n)
			provider = node;
	switch_provider(provider);
	// The list is built again so that the marks follow the state and not the click.
	fill_provider_list();
}

// Restarts the data exchange with the current provider's rate and address. It does nothing without
// a provider, so it can be called when the screen is left with "None" chosen.
void apply_connection_settings(void)
{
	direct_play_connection_node *provider = current_provider();
	if (!provider)
		return;
	set_direct_play_connection_ready(1);
	// Old packets are dropped and the exchange is shut down before rate and address change, then
	// it starts again at the end with the new values.
	clear_comms_packet_lists();
	deinitialise_comms_data_exchange();
	if (provider->service_provider == DIRECT_PLAY_SERVICE_PROVIDER_TCPIP)
	{
		set_update_rate(TCPIP_UPDATE_RATE);
		set_direct_play_tcpip_address(global_options.connection_text_1);
	}
	else
		set_update_rate(OTHER_UPDATE_RATE);
	// with a connection chosen the data exchange runs, and a host opens its session
	get_direct_play_state()->flags |= DIRECT_PLAY_FLAG_COMMS_ON;
	initialise_comms_data_exchange();
}

void select_stored_provider(void)
{
	const device_identifier stored = global_options.connection_identifier;
	// The second test keeps a stored "none" from matching a provider that has no identifier of its
	// own. When nothing matches, the present connection is left alone.
	for (direct_play_connection_node *node = get_direct_play_connection_list(); node; node = node->next)
		if (get_provider_identifier(node) == stored && stored != device_identifier{})
		{
			switch_provider(node);
			return;
		}
}

void change_address_button_function(ui_object *, int event)
{
	// Buttons report other events too; acting on the release alone opens the input once per click.
	if (event != UI_NOTIFY_RELEASE)
		return;
	const char *text = get_ui_object_text(address_display);
	set_ui_object_text(address_input, text ? text : "");
	set_ui_object_state(address_input, 1);
	// Display and input share one place in the frame, so the display is hidden while the input is
	// edited.
	set_ui_object_drawable(address_display, 0);
	set_ui_object_redraw(connection_screen, 1);
}

void address_input_function(ui_object *input, int)
{
	const char *text = get_ui_object_text(input);
	// The typed address goes back to the display, where leave_connection_screen picks it up;
	// nothing is applied or saved yet.
	set_ui_object_text(address_display, text ? text : "");
	set_ui_object_drawable(address_display, 1);
	process_ui_frame();
}

// Rebuilds everything that depends on the provider, so a change made while the screen was closed
// shows as well.
void connection_screen_function(ui_object *, int *)
{
	fill_provider_list();
	show_status(current_provider());
	refresh_connection_panels();
}

void connection_back_button_function(ui_object *button, int event)
{
	notify_front_end_button(button, event, FRONT_END_BACK_BUTTON, leave_connection_screen);
}

ui_object *get_connection_provider_list(void)
{
	return provider_list;
}

ui_object *get_connection_status_text(void)
{
	return status_text;
}

ui_object *get_connection_tcpip_panel(void)
{
	return tcpip_panel;
}

ui_object *get_connection_address_display(void)
{
	return address_display;
}

ui_object *get_connection_address_input(void)
{
	return address_input;
}

void create_connection_screen(void)
{
	connection_screen = create_front_end_screen(get_front_end_graphic(GRAPHICS_FOLDER_UI_FALXON, "MULTI"), connection_screen_function);
	make_text(connection_screen, 89, 98, CAPTION_FONT, "Connections");
	provider_list = create_ui_object(UI_TYPE_LIST_BOX,
		UI_ATTR_PARENT, connection_screen,
		UI_ATTR_POSITION, 190, 99,
		UI_ATTR_SIZE, 270, 130,
		UI_ATTR_FONT, SMALL_FONT,
		UI_ATTR_HIGHLIGHTED_FONT, HIGHLIGHT_FONT,
		UI_ATTR_STATE_TYPE, UI_STATE_TYPE_RELEASE,
		UI_ATTR_CLEAR, 1,
		UI_ATTR_FUNCTION, provider_list_function,
		UI_ATTR_END);
	status_text = make_text(connection_screen, 82, 370, SMALL_FONT, "");
	create_front_end_button(connection_screen, FRONT_END_BACK_BUTTON, 10, 450, 120, 28, connection_back_button_function);

	// Created hidden; refresh_connection_panels shows it once TCP/IP is the provider.
	tcpip_panel = create_ui_object(UI_TYPE_AREA,
		UI_ATTR_PARENT, connection_screen,
		UI_ATTR_POSITION, 244, 242,
		UI_ATTR_SIZE, 355, 134,
		UI_ATTR_DRAWABLE, 0,
		UI_ATTR_END);
	create_ui_object(UI_TYPE_BUTTON,
		UI_ATTR_PARENT, tcpip_panel,
		UI_ATTR_POSITION, 228, 48,
		UI_ATTR_SIZE, 60, 20,
		UI_ATTR_FONT, SMALL_FONT,
		UI_ATTR_HIGHLIGHTED_FONT, HIGHLIGHT_FONT,
		UI_ATTR_STATE_TYPE, UI_STATE_TYPE_RELEASE,
		UI_ATTR_CLEAR, 1,
		UI_ATTR_TEXT, "Change",
		UI_ATTR_FUNCTION, change_address_button_function,
		UI_ATTR_END);
	make_text(tcpip_panel, 10, 53, SMALL_FONT, "IP Address:");
	ui_object *frame = create_ui_object(UI_TYPE_AREA,
		UI_ATTR_PARENT, tcpip_panel,
		UI_ATTR_POSITION, 100, 48,
		UI_ATTR_SIZE, 120, 18,
		UI_ATTR_END);
	address_input = create_ui_object(UI_TYPE_TEXT_INPUT,
		UI_ATTR_PARENT, frame,
		UI_ATTR_POSITION, 5, 5,
		UI_ATTR_SIZE, 115, 13,
		UI_ATTR_FONT, SMALL_FONT,
		UI_ATTR_FUNCTION, address_input_function,
		UI_ATTR_END);
	// Starts with the stored address, so leaving the screen without a change writes the same text
	// back.
	address_display = create_ui_object(UI_TYPE_TEXT,
		UI_ATTR_PARENT, frame,
		UI_ATTR_POSITION, 5, 5,
		UI_ATTR_SIZE, 115, 13,
		UI_ATTR_FONT, SMALL_FONT,
		UI_ATTR_TEXT_JUSTIFY, UI_JUSTIFY_LEFT,
		UI_ATTR_TEXT, global_options.connection_text_1,
		UI_ATTR_END);
	// Comes last because switch_provider writes to the status text and the TCP/IP panel, which
	// must exist by then.
	select_stored_provider();
}
