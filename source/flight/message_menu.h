#pragma once
// Radio and typed messages in flight: the message menu (Tab) whose pages lead by number
// keys to commands for one wingman or the flight group, requests to the local base and
// typed texts to other players; the received text shown at the top of the 3D view for 8
// seconds; and the server's handling of the radio commands. Application thread.

#include <string>
#include <vector>

struct entity;
struct input_event;

enum message_types
{
	MESSAGE_TYPE_NONE,
	MESSAGE_TYPE_ROOT,
	MESSAGE_TYPE_FLIGHT_GROUP,
	MESSAGE_TYPE_WINGMAN_LIST,
	MESSAGE_TYPE_LOCAL_BASE,
	MESSAGE_TYPE_PLAYER_LIST,
	MESSAGE_TYPE_WINGMAN,
	MESSAGE_TYPE_ATTACK_MY_TARGET,
	MESSAGE_TYPE_HELP_ME,
	MESSAGE_TYPE_WEAPONS_HOLD,
	MESSAGE_TYPE_WEAPONS_FREE,
	MESSAGE_TYPE_RETURN_TO_BASE,
	MESSAGE_TYPE_REQUEST_TARGET_LIST,
	MESSAGE_TYPE_KEYBOARD_MESSAGE,
	MESSAGE_TYPE_REQUEST_AIRSTRIKE,
	MESSAGE_TYPE_REQUEST_ASSISTANCE,
	MESSAGE_TYPE_TRANSMIT_RECON,
	MESSAGE_TYPE_PLAYER_MESSAGE,
	NUM_MESSAGE_TYPES
};

extern const char *message_type_names[NUM_MESSAGE_TYPES + 1];

enum
{
	MESSAGE_TEXT_SIZE = 64,   // at most 63 characters kept
	RECEIVED_MESSAGE_SECONDS = 8,
	PLAYERS_PER_MESSAGE_PAGE = 8,
};

// The message texts, by entry.
extern const char *const message_texts[24];

struct message_menu_item
{
	int type, value;   // the page or action it leads to
	int key;           // scan code: 2..11 for the keys 1..9 and 0
	std::string text;
	bool has_text;
};

using message_menu_action = void (*)(struct message_menu_page *page, int type, int value);

// A page without items is an action.
struct message_menu_page
{
	int type, value;
	std::string title;
	bool has_title;
	std::vector<message_menu_item> items;
	message_menu_action action;
};

struct message_menu_state
{
	int open;
	int page_type, page_value;
	int selection_type, selection_value;
	char typed_text[MESSAGE_TEXT_SIZE];
	float blink_phase;
	std::vector<message_menu_page> pages;   // newest first

	char received_text[MESSAGE_TEXT_SIZE];
	int received_shown;
	float received_countdown;
};

extern message_menu_state message_menu;

void open_message_menu(input_event *event);
void close_message_menu(input_event *event);
void recall_received_message(input_event *event);
void clear_received_message(void);
// A message of the game itself, shown as a received one (at most 63 characters).
void show_game_message(const char *text);
int is_message_area_active(void);
void draw_message_area(void);
void show_received_pilot_message(entity *pilot, const char *text);
void process_radio_message(entity *sender, int type, int value);
void send_pilot_message(const char *text, int receiver);

message_menu_page *find_message_menu_page(int type, int value);
int get_message_menu_item_number(const message_menu_page *page, int index);
void build_message_menu(void);
void select_message_menu_item(input_event *event);
void add_message_input_character(int character);
// The attack-target text for the receiver, "" when there is none.
const char *get_attack_target_text(entity *sender, entity *receiver);

// The received messages and radio commands of the entity comms (the start-up).
void install_message_menu(void);
