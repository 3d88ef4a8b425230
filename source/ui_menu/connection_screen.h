#pragma once
// The connection screen: the multiplayer transport ("None" or TCP/IP, which here is UDP
// through our own session transport) and the host address it asks.

#include "source/global_options.h"

struct ui_object;
struct direct_play_connection_node;

extern ui_object *connection_screen;

// The providers' identifiers as "game.cfg" keeps them: our own stable values, all zero
// for none.
extern const device_identifier tcpip_provider_identifier;

void create_connection_screen(void);
void connection_screen_function(ui_object *screen, int *);
void connection_back_button_function(ui_object *button, int event);
void provider_list_function(ui_object *item, int event);
void change_address_button_function(ui_object *button, int event);
void address_input_function(ui_object *input, int event);

// The chosen provider set up with the stored address (also when the screen is left).
void apply_connection_settings(void);
// At start-up: the provider whose identifier is stored is chosen again.
void select_stored_provider(void);
// The provider chosen (null for none), as the list does it.
void switch_provider(direct_play_connection_node *provider);

// The provider's stored identifier; all zero for none.
device_identifier get_provider_identifier(const direct_play_connection_node *provider);

ui_object *get_connection_provider_list(void);
ui_object *get_connection_status_text(void);
ui_object *get_connection_tcpip_panel(void);
ui_object *get_connection_address_display(void);
ui_object *get_connection_address_input(void);
