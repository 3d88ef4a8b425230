/*
 * Runs the in-flight radio menu and the line of received text above it, and carries out the orders
 * picked there. Opening the menu builds pages in the shared message_menu state, each found by its
 * type and value; a number key looks up the page its item names and runs that page's action, which
 * shows the page, starts text entry or sends an order. A client passes an order to the server,
 * while any other machine acts on it at once through process_radio_message. Closing the menu
 * discards the pages, so no page pointer may be kept across it. Received messages and orders
 * arrive through hooks that install_message_menu sets.
 */
#include "source/flight/message_menu.h"

#include <cmath>
#include <cstdio>
#include <algorithm>
#include <cstring>

#include "engine/input/events.h"
#include "engine/input/key_chars.h"
#include "engine/platform/scan_codes.h"
#include "engine/system/timing.h"
#include "engine/ui/ui_font.h"
#include "source/comms/comms.h"
#include "source/comms/data_exchange.h"
#include "source/entity/system/en_session.h"
#include "source/entity/mobile/aircraft/helicop/helicop.h"
#include "source/entity/special/effect/soundeff/speech.h"
#include "source/ai/task_assignment.h"
#include "source/ai/task_generation.h"
#include "source/entity/special/task/task_names.h"
#include "source/entity/special/task/task.h"
#include "source/entity/special/sector/sector.h"
#include "source/entity/special/force/force.h"
#include "source/entity/special/group/group.h"
#include "source/entity/special/waypoint/waypoint_names.h"
#include "source/entity/system/operational_states.h"
#include "source/entity/system/en_comms.h"
#include "source/entity/system/entity.h"
#include "source/global/comms_model.h"

// Indexed by message type, with the name of the count itself as the last entry. A new type needs
// its name at the same position here.
const char *message_type_names[NUM_MESSAGE_TYPES + 1] = {"MESSAGE_TYPE_NONE", "MESSAGE_TYPE_ROOT", "MESSAGE_TYPE_FLIGHT_GROUP",
	"MESSAGE_TYPE_WINGMAN_LIST", "MESSAGE_TYPE_LOCAL_BASE", "MESSAGE_TYPE_PLAYER_LIST", "MESSAGE_TYPE_WINGMAN", "MESSAGE_TYPE_ATTACK_MY_TARGET",
	"MESSAGE_TYPE_HELP_ME", "MESSAGE_TYPE_WEAPONS_HOLD", "MESSAGE_TYPE_WEAPONS_FREE", "MESSAGE_TYPE_RETURN_TO_BASE",
	"MESSAGE_TYPE_REQUEST_TARGET_LIST", "MESSAGE_TYPE_KEYBOARD_MESSAGE", "MESSAGE_TYPE_REQUEST_AIRSTRIKE", "MESSAGE_TYPE_REQUEST_ASSISTANCE",
	"MESSAGE_TYPE_TRANSMIT_RECON", "MESSAGE_TYPE_PLAYER_MESSAGE", "NUM_MESSAGE_TYPES"};

// The order must match message_text_entries below, which supplies the indexes; an entry added to
// one and not the other shifts the wording of the lines after it.
const char *const message_texts[24] = {"SELECT DESTINATION", "FLIGHT GROUP", "WINGMEN", "LOCAL BASE", "OTHER PLAYERS", "WINGMAN LIST",
	"PLAYER LIST", "MORE...", "SELECT MESSAGE", "ATTACK MY TARGET", "HELP ME", "WEAPONS HOLD", "WEAPONS FREE", "RETURN TO BASE",
	"REQUEST TARGET LIST", "KEYBOARD MESSAGE", "REQUEST AIRSTRIKE", "REQUEST ASSISTANCE", "TRANSMIT RECON", "Enter Message", "ALL PLAYERS",
	"Esc - EXIT", "Heading", "Range"};

message_menu_state message_menu;

namespace
{
enum message_text_entries
{
	TEXT_SELECT_DESTINATION,
	TEXT_FLIGHT_GROUP,
	TEXT_WINGMEN,
	TEXT_LOCAL_BASE,
	TEXT_OTHER_PLAYERS,
	TEXT_WINGMAN_LIST,
	TEXT_PLAYER_LIST,
	TEXT_MORE,
	TEXT_SELECT_MESSAGE,
	TEXT_ATTACK_MY_TARGET,
	TEXT_HELP_ME,
	TEXT_WEAPONS_HOLD,
	TEXT_WEAPONS_FREE,
	TEXT_RETURN_TO_BASE,
	TEXT_REQUEST_TARGET_LIST,
	TEXT_KEYBOARD_MESSAGE,
	TEXT_REQUEST_AIRSTRIKE,
	TEXT_REQUEST_ASSISTANCE,
	TEXT_TRANSMIT_RECON,
	TEXT_ENTER_MESSAGE,
	TEXT_ALL_PLAYERS,
	TEXT_ESC_EXIT,
	TEXT_HEADING,
	TEXT_RANGE,
};

// Counted down by delta_time in draw_message_area, so it is in the same unit as delta_time.
constexpr float RECEIVED_MESSAGE_TIME = 8.0f;
// The INT_TYPE_PLAYER value that picks out the pilots to whom text is sent over the network. Other
// tests in this code take any non-zero value as a player.
constexpr int PLAYER_REMOTE = 2;
constexpr int RADIO_REPLY_PHRASE_GROUP = 5;
enum
{
	RADIO_REPLY_NEGATIVE = 28,
	RADIO_REPLY_RETURNING = 30,
	RADIO_REPLY_ENGAGING = 31,
	RADIO_REPLY_AFFIRMATIVE = 47,
};

// Null until the hook is set, and callers treat that as having no pilot: the menu stays shut and
// no text is sent.
entity *get_player_pilot(void)
{
	return entity_comms_game.get_pilot_entity ? entity_comms_game.get_pilot_entity() : nullptr;
}

// Adds the page at the front, so a search meets the newest page first. The insertion may move the
// pages already there: fill the returned page completely before creating another one. A negative
// title leaves the page untitled.
message_menu_page &create_message_menu_page(int type, int value, message_menu_action action, int item_count, int title)
{
	message_menu.pages.insert(message_menu.pages.begin(), message_menu_page{});
	message_menu_page &page = message_menu.pages.front();
	page.type = type;
	page.value = value;
	page.action = action;
	page.items.resize(item_count);
	page.has_title = title >= 0;
	if (title >= 0)
		page.title = message_texts[title];
	return page;
}

// A page without items or title that only carries an action. It lets an order be looked up by type
// and value in the same way as a page that can be shown, so select_message_menu_item needs no
// special case for orders.
void create_message_menu_action(int type, int value, message_menu_action action)
{
	create_message_menu_page(type, value, action, 0, -1);
}

// The index must lie within the item count given when the page was created. The type and value
// must equal those of some page, or the item's key does nothing. A negative text leaves the
// wording to draw_message_menu_item.
void set_message_menu_item(message_menu_page &page, int index, int type, int value, int key, int text)
{
	message_menu_item &item = page.items[index];
	item.type = type;
	item.value = value;
	item.key = key;
	item.has_text = text >= 0;
	item.text = text >= 0 ? message_texts[text] : "";
}

// Records only the type and value, not the page itself; the page is looked up again on each key
// press and each draw, so no pointer goes stale.
void set_message_menu_page(message_menu_page *page, int type, int value)
{
	(void)page;
	message_menu.page_type = type;
	message_menu.page_value = value;
}

// The scan code of the number key n (1..9, then 0 for 10).
int number_key(int n)
{
	return n == 10 ? KEY_0 : KEY_1 + n - 1;
}

// Speaks for a receiver that is a single member or a group. A group answers through its first
// member that is not a player; a player never gets a synthetic voice, so a group made up of
// players stays silent.
void play_radio_message_reply(entity *receiver, int phrase)
{
	if (!receiver)
		return;
	entity *speaker = receiver;
	if (get_local_entity_type(receiver) == ENTITY_TYPE_GROUP)
	{
		speaker = nullptr;
		for (entity *m = get_local_entity_first_child(receiver, LIST_TYPE_MEMBER); m && !speaker; m = get_local_entity_child_succ(m, LIST_TYPE_MEMBER))
			if (!get_local_entity_int_value(m, INT_TYPE_PLAYER))
				speaker = m;
	}
	if (!speaker || get_local_entity_int_value(speaker, INT_TYPE_PLAYER))
		return;
	play_member_radio_speech(speaker, get_local_entity_int_value(speaker, INT_TYPE_SIDE), SPEECH_ORIGINATOR_WINGMAN, -1.0f, 11, -1.0f, 1,
		RADIO_REPLY_PHRASE_GROUP, phrase, 0, nullptr);
}

// The members an assignment may use, as bits by formation position: a group gives -1, which has
// every bit set, and a single member at position 2 gives 1 << 2 = 4.
int get_member_mask(entity *receiver)
{
	if (get_local_entity_type(receiver) == ENTITY_TYPE_GROUP)
		return -1;
	return 1 << get_local_entity_int_value(receiver, INT_TYPE_FORMATION_POSITION);
}

// Accepts null and passes it on as null, so callers can chain it from a lookup that may have
// failed.
entity *get_group(entity *en)
{
	return en ? get_local_entity_parent(en, LIST_TYPE_MEMBER) : nullptr;
}

// A hold of 1 forbids firing and 0 frees it. For a group, only members whose setting differs are
// written, which spares needless client and server updates.
void radio_weapons_hold(entity *receiver, int hold)
{
	if (!receiver)
		return;
	if (get_local_entity_type(receiver) == ENTITY_TYPE_GROUP)
	{
		for (entity *m = get_local_entity_first_child(receiver, LIST_TYPE_MEMBER); m; m = get_local_entity_child_succ(m, LIST_TYPE_MEMBER))
			if (get_local_entity_int_value(m, INT_TYPE_WEAPONS_HOLD) != hold)
				set_client_server_entity_int_value(m, INT_TYPE_WEAPONS_HOLD, hold);
	}
	else
		set_client_server_entity_int_value(receiver, INT_TYPE_WEAPONS_HOLD, hold);
	play_radio_message_reply(receiver, RADIO_REPLY_AFFIRMATIVE);
}

// The sender's target is its parent on the target list. The engage task is created for the
// sender's own group, and the member mask narrows it to the receiver. A target of the group's own
// side gets no task and is answered with the negative phrase.
void radio_attack_my_target(entity *sender, entity *receiver)
{
	entity *target = get_local_entity_parent(sender, LIST_TYPE_TARGET);
	entity *group = get_group(sender);
	if (!target || !group || !receiver)
		return;
	int assigned = 0;
	if (get_local_entity_int_value(target, INT_TYPE_SIDE) != get_local_entity_int_value(group, INT_TYPE_SIDE))
		if (entity *task = create_engage_task(group, target, sender))
		{
			assigned = assign_task_to_group(group, task, get_member_mask(receiver));
			radio_weapons_hold(receiver, 0);
		}
	play_radio_message_reply(receiver, assigned ? RADIO_REPLY_AFFIRMATIVE : RADIO_REPLY_NEGATIVE);
}

// Read from the other end, the target list gives the children of the sender: the entities that
// have the sender as their target. Each one that is an aircraft or a vehicle gets its own engage
// task, and a single successful assignment is enough for the reply and for freeing weapons. With
// none assigned there is no reply.
void radio_help_me(entity *sender, entity *receiver)
{
	entity *group = get_group(sender);
	if (!group || !receiver)
		return;
	int assigned = 0;
	for (entity *threat = get_local_entity_first_child(sender, LIST_TYPE_TARGET); threat; threat = get_local_entity_child_succ(threat, LIST_TYPE_TARGET))
		if (get_local_entity_int_value(threat, INT_TYPE_IDENTIFY_AIRCRAFT) || get_local_entity_int_value(threat, INT_TYPE_IDENTIFY_VEHICLE))
			if (entity *task = create_engage_task(group, threat, sender))
				assigned |= assign_task_to_group(group, task, get_member_mask(receiver));
	if (assigned)
	{
		play_radio_message_reply(receiver, RADIO_REPLY_ENGAGING);
		radio_weapons_hold(receiver, 0);
	}
}

// Applies to the sender's whole group, whichever receiver the order named. The tasks on the stack
// are ended as aborted, except return tasks, which are left to bring the group home.
void radio_return_to_base(entity *sender)
{
	entity *group = get_group(sender);
	if (!group)
		return;
	for (entity *task = get_local_entity_first_child(group, LIST_TYPE_TASK_STACK); task;)
	{
		// Fetched before the notification, because terminating a task can take it off the stack
		// and break the walk from it.
		entity *next = get_local_entity_child_succ(task, LIST_TYPE_TASK_STACK);
		if (get_local_entity_int_value(task, INT_TYPE_ENTITY_SUB_TYPE) != TASK_RETURN)
			notify_local_entity(TASK_TERMINATED, task, task, (int)TASK_TERMINATED_GROUP_ABORTED);
		task = next;
	}
	play_radio_message_reply(group, RADIO_REPLY_RETURNING);
}

// At most this many tasks of a kind stand against one sector or keysite.
constexpr int MAXIMUM_REQUESTED_TASKS = 3;

// The three kinds share one limit: with one of each against a sector the count is 3, which reaches
// MAXIMUM_REQUESTED_TASKS, and a further request creates nothing.
int count_ground_strike_tasks(entity *sector)
{
	return get_sector_task_count(sector, TASK_CLOSE_AIR_SUPPORT) + get_sector_task_count(sector, TASK_BATTLEFIELD_AIR_INTERDICTION)
		+ get_sector_task_count(sector, TASK_TANK_BUSTING);
}

// The keysite a site belongs to, when it stands at or above its minimum efficiency.
entity *get_strike_keysite(entity *site)
{
	// Climbs from the site to its group and from there to the keysite, checking the type at each
	// step because the parent may be another kind of entity.
	entity *group = get_local_entity_parent(site, LIST_TYPE_MEMBER);
	if (!group || get_local_entity_type(group) != ENTITY_TYPE_GROUP)
		return nullptr;
	entity *keysite = get_local_entity_parent(group, LIST_TYPE_GROUP);
	if (!keysite || get_local_entity_type(keysite) != ENTITY_TYPE_KEYSITE)
		return nullptr;
	if (get_local_entity_float_value(keysite, FLOAT_TYPE_EFFICIENCY) < get_local_entity_float_value(keysite, FLOAT_TYPE_MINIMUM_EFFICIENCY))
		return nullptr;
	return keysite;
}

// The kind of target decides the kind of task: air defence gives a suppression task and a routed
// vehicle a ground strike, both against the target's sector, while a site gives a deep strike
// against its keysite. Nothing is created or said without a target, for a target of the sender's
// own side, for other kinds of target or once the limit is reached.
void radio_request_airstrike(entity *sender)
{
	entity *target = get_local_entity_parent(sender, LIST_TYPE_TARGET);
	const int side = get_local_entity_int_value(sender, INT_TYPE_SIDE);
	if (!target || get_local_entity_int_value(target, INT_TYPE_SIDE) == side)
		return;
	entity *group = get_group(sender);
	entity *task = nullptr;
	switch (get_local_entity_type(target))
	{
		case ENTITY_TYPE_ANTI_AIRCRAFT:
			if (entity *sector = get_local_entity_parent(target, LIST_TYPE_SECTOR))
				if (get_sector_task_count(sector, TASK_SUPPRESSION_OF_ENEMY_AIR_DEFENCES) < MAXIMUM_REQUESTED_TASKS)
					task = create_sead_task(side, sector, group);
			break;
		case ENTITY_TYPE_ROUTED_VEHICLE:
			if (entity *sector = get_local_entity_parent(target, LIST_TYPE_SECTOR))
				if (count_ground_strike_tasks(sector) < MAXIMUM_REQUESTED_TASKS)
					task = create_ground_strike_task(side, sector, group);
			break;
		case ENTITY_TYPE_SITE:
		case ENTITY_TYPE_SITE_UPDATABLE:
			// Null for a keysite below its minimum efficiency, so one already knocked out draws no
			// further strikes.
			if (entity *keysite = get_strike_keysite(target))
				if (get_dependent_task_count(keysite, TASK_DEEP_STRIKE, side) < MAXIMUM_REQUESTED_TASKS)
					task = create_deep_strike_task(side, keysite, group);
			break;
		default:
			break;
	}
	// the acknowledgement, without the sender's callsign
	if (task)
		play_member_radio_speech(sender, side, SPEECH_ORIGINATOR_WINGMAN, -1.0f, 11, -1.0f, 0, RADIO_REPLY_PHRASE_GROUP, RADIO_REPLY_AFFIRMATIVE,
			0, nullptr);
}

// A group that can come to help: alive, flying, armed, of range 4 or more, every member
// navigating, and within its range of the sender.
int check_assisting_group(entity *group, const vec3d *sender_position)
{
	if (get_local_entity_type(group) != ENTITY_TYPE_GROUP || !get_local_entity_int_value(group, INT_TYPE_ALIVE))
		return 0;
	const int sub_type = get_local_entity_int_value(group, INT_TYPE_ENTITY_SUB_TYPE);
	// Guards the index into group_database on the next line.
	if (sub_type < 0 || sub_type >= NUM_ENTITY_SUB_TYPE_GROUPS)
		return 0;
	const group_data_record &record = group_database[sub_type];
	const int range = record.suitability[MOVEMENT_RANGE];
	if (record.suitability[MOVEMENT_TYPE] != 1 || record.suitability[ATTACK_POWER] <= 0 || range < 4)
		return 0;
	// An empty group has to be refused here, as the loop below would find no member to object to
	// and let it pass.
	entity *member = get_local_entity_first_child(group, LIST_TYPE_MEMBER);
	if (!member)
		return 0;
	for (; member; member = get_local_entity_child_succ(member, LIST_TYPE_MEMBER))
		if (get_local_entity_int_value(member, INT_TYPE_OPERATIONAL_STATE) != OPERATIONAL_STATE_NAVIGATING)
			return 0;
	vec3d position;
	get_local_entity_vec3d(group, VEC3D_TYPE_POSITION, &position);
	// Each point of range counts for 2000 units: the lowest accepted range, 4, reaches 8000. Both
	// sides are compared squared, which avoids a square root.
	const float reach = range * 2000.0f;
	return get_2d_range_squared(&position, sender_position) <= reach * reach;
}

int check_threat(entity *threat)
{
	return get_local_entity_int_value(threat, INT_TYPE_IDENTIFY_AIRCRAFT) || get_local_entity_int_value(threat, INT_TYPE_IDENTIFY_VEHICLE);
}

// Calls on the other groups of the sender's force, where radio_help_me uses the sender's own
// group. It does nothing when no entity has the sender as its target.
void radio_request_assistance(entity *sender)
{
	if (!get_local_entity_first_child(sender, LIST_TYPE_TARGET))
		return;
	entity *force = get_local_force_entity(get_local_entity_int_value(sender, INT_TYPE_SIDE));
	if (!force)
		return;
	entity *own_group = get_group(sender);
	vec3d sender_position;
	get_local_entity_vec3d(sender, VEC3D_TYPE_POSITION, &sender_position);
	for (entity *group = get_local_entity_first_child(force, LIST_TYPE_GROUP); group; group = get_local_entity_child_succ(group, LIST_TYPE_GROUP))
	{
		if (group == own_group || !check_assisting_group(group, &sender_position))
			continue;
		int replied = 0;
		for (entity *threat = get_local_entity_first_child(sender, LIST_TYPE_TARGET); threat; threat = get_local_entity_child_succ(threat, LIST_TYPE_TARGET))
		{
			if (!check_threat(threat))
				continue;
			entity *task = create_engage_task(group, threat, sender);
			// The first task that cannot be created or assigned ends the attempts for this group;
			// the outer loop then goes on to the next one. The mask -1 offers the task to all its
			// members.
			if (!task || !assign_task_to_group(group, task, -1))
				break;
			// One reply for each group, however many threats it takes on.
			if (!replied)
				play_radio_message_reply(group, RADIO_REPLY_ENGAGING);
			replied = 1;
		}
	}
}

// Human crew cannot act on an assigned task the way the computer's pilots do, so the order also
// reaches them as text. Only crew with the remote player value are sent it. Types without a
// wording here are dropped, and so is an attack order for which no target text could be made.
void notify_radio_message_players(entity *sender, int type, entity *receiver)
{
	if (!receiver)
		return;
	const char *text = nullptr;
	switch (type)
	{
		case MESSAGE_TYPE_ATTACK_MY_TARGET:
			text = get_attack_target_text(sender, receiver);
			break;
		case MESSAGE_TYPE_HELP_ME:
			text = message_texts[TEXT_HELP_ME];
			break;
		case MESSAGE_TYPE_WEAPONS_HOLD:
			text = message_texts[TEXT_WEAPONS_HOLD];
			break;
		case MESSAGE_TYPE_WEAPONS_FREE:
			text = message_texts[TEXT_WEAPONS_FREE];
			break;
		case MESSAGE_TYPE_RETURN_TO_BASE:
			text = message_texts[TEXT_RETURN_TO_BASE];
			break;
		default:
			return;
	}
	if (!text || !text[0])
		return;
	for (entity *crew = get_local_entity_first_child(receiver, LIST_TYPE_AIRCREW); crew; crew = get_local_entity_child_succ(crew, LIST_TYPE_AIRCREW))
		if (get_local_entity_int_value(crew, INT_TYPE_PLAYER) == PLAYER_REMOTE)
			send_pilot_message(text, get_local_entity_int_value(crew, INT_TYPE_UNIQUE_ID));
}

// Changes to tasks and weapons hold are made away from clients: a client transmits the order and
// the server runs it through play_received_radio_message. In any other mode the order is processed
// here directly.
void send_radio_message(entity *gunship, int type, int value)
{
	if (get_comms_model() == COMMS_MODEL_CLIENT)
		transmit_entity_comms_message(ENTITY_COMMS_RADIO_MESSAGE, gunship, type, value);
	else
		process_radio_message(gunship, type, value);
}

// The value is the wingman's entity index, turned back into an entity when used, since the wingman
// may have gone while the menu was open. The menu closes even when there is no gunship to send
// from.
void send_wingman_radio_message(message_menu_page *, int type, int value)
{
	if (entity *gunship = get_gunship_entity())
	{
		send_radio_message(gunship, type, value);
		notify_radio_message_players(gunship, type, get_local_entity_safe_ptr(value));
	}
	close_message_menu(nullptr);
}

// The order goes out once for the group, but the text is made member by member, because the
// heading and range of a target differ with each receiver's position.
void send_group_radio_message(message_menu_page *, int type, int value)
{
	if (entity *gunship = get_gunship_entity())
	{
		send_radio_message(gunship, type, value);
		if (entity *group = get_local_entity_safe_ptr(value))
			for (entity *m = get_local_entity_first_child(group, LIST_TYPE_MEMBER); m; m = get_local_entity_child_succ(m, LIST_TYPE_MEMBER))
				notify_radio_message_players(gunship, type, m);
	}
	close_message_menu(nullptr);
}

void send_base_radio_message(message_menu_page *, int type, int value)
{
	if (entity *gunship = get_gunship_entity())
		send_radio_message(gunship, type, value);
	close_message_menu(nullptr);
}

// Goes straight to process_radio_message even on a client: this order only transmits a request
// naming the receiver and changes nothing in the world here.
void request_wingman_target_list(message_menu_page *, int, int value)
{
	if (entity *gunship = get_gunship_entity())
		process_radio_message(gunship, MESSAGE_TYPE_REQUEST_TARGET_LIST, value);
	close_message_menu(nullptr);
}

void abort_message_input(int)
{
	close_message_menu(nullptr);
}

// The selection value is the recipient's unique id, or -1 for all players. It was stored by
// select_message_menu_item before text entry began.
void end_player_message_input(int)
{
	send_pilot_message(message_menu.typed_text, message_menu.selection_value);
	close_message_menu(nullptr);
}

// Here the selection value is an aircraft's entity index, not a pilot's id, so the text is sent
// separately to each player among its crew. If the wingman has gone, nothing is sent and the menu
// just closes.
void end_wingman_message_input(int)
{
	if (entity *wingman = get_local_entity_safe_ptr(message_menu.selection_value))
		for (entity *crew = get_local_entity_first_child(wingman, LIST_TYPE_AIRCREW); crew; crew = get_local_entity_child_succ(crew, LIST_TYPE_AIRCREW))
			if (get_local_entity_int_value(crew, INT_TYPE_PLAYER))
				send_pilot_message(message_menu.typed_text, get_local_entity_int_value(crew, INT_TYPE_UNIQUE_ID));
	close_message_menu(nullptr);
}

// Puts the text keys on top of the menu's own events. The finishing function decides how the
// stored selection value is read; every way out ends in close_message_menu.
void start_message_input(alpha_end_function end)
{
	set_alpha_event_functions(add_message_input_character, end, abort_message_input);
	push_event_overlay(set_alpha_events, "mesage input events");
}

void select_wingman_message(message_menu_page *, int, int)
{
	start_message_input(end_wingman_message_input);
}

void select_player_message(message_menu_page *, int, int)
{
	start_message_input(end_player_message_input);
}

void select_page(message_menu_page *page, int type, int value)
{
	set_message_menu_page(page, type, value);
}

// Makes one list page with a line for each wingman, and then for each wingman a page of orders
// with the actions those orders lead to. The gunship itself is left out.
void build_wingman_pages(entity *gunship, entity *group)
{
	std::vector<entity *> wingmen;
	for (entity *m = get_local_entity_first_child(group, LIST_TYPE_MEMBER); m; m = get_local_entity_child_succ(m, LIST_TYPE_MEMBER))
		if (m != gunship)
			wingmen.push_back(m);
	if (!wingmen.empty())
	{
		// Capped at ten lines because there are ten number keys, 1 to 9 and then 0.
		message_menu_page &list = create_message_menu_page(MESSAGE_TYPE_WINGMAN_LIST, 0, select_page, (int)std::min<size_t>(wingmen.size(), 10),
			TEXT_WINGMAN_LIST);
		// from the last member of the list to the first
		for (int i = 0; i < (int)list.items.size(); i++)
		{
			entity *m = wingmen[wingmen.size() - 1 - i];
			set_message_menu_item(list, i, MESSAGE_TYPE_WINGMAN, get_local_entity_index(m), number_key(i + 1), -1);
		}
	}
	for (entity *m : wingmen)
	{
		const int index = get_local_entity_index(m);
		const int player = get_local_entity_int_value(m, INT_TYPE_PLAYER) != 0;
		message_menu_page &page = create_message_menu_page(MESSAGE_TYPE_WINGMAN, index, select_page, player ? 5 : 3, TEXT_SELECT_MESSAGE);
		set_message_menu_item(page, 0, MESSAGE_TYPE_ATTACK_MY_TARGET, index, number_key(1), TEXT_ATTACK_MY_TARGET);
		set_message_menu_item(page, 1, MESSAGE_TYPE_HELP_ME, index, number_key(2), TEXT_HELP_ME);
		// Only the change that makes sense is offered. The state is read when the menu is built,
		// so it is not refreshed while the menu stays open.
		if (get_local_entity_int_value(m, INT_TYPE_WEAPONS_HOLD))
			set_message_menu_item(page, 2, MESSAGE_TYPE_WEAPONS_FREE, index, number_key(3), TEXT_WEAPONS_FREE);
		else
			set_message_menu_item(page, 2, MESSAGE_TYPE_WEAPONS_HOLD, index, number_key(3), TEXT_WEAPONS_HOLD);
		if (player)
		{
			set_message_menu_item(page, 3, MESSAGE_TYPE_REQUEST_TARGET_LIST, index, number_key(4), TEXT_REQUEST_TARGET_LIST);
			set_message_menu_item(page, 4, MESSAGE_TYPE_KEYBOARD_MESSAGE, index, number_key(5), TEXT_KEYBOARD_MESSAGE);
		}
		// Relies on the attack, help, hold and free types having consecutive values in that order.
		// Actions are made for both hold and free, though the page shows just one of them.
		for (int type = MESSAGE_TYPE_ATTACK_MY_TARGET; type <= MESSAGE_TYPE_WEAPONS_FREE; type++)
			create_message_menu_action(type, index, send_wingman_radio_message);
		create_message_menu_action(MESSAGE_TYPE_REQUEST_TARGET_LIST, index, request_wingman_target_list);
		create_message_menu_action(MESSAGE_TYPE_KEYBOARD_MESSAGE, index, select_wingman_message);
	}
}

// Collects the remote players of all forces and spreads them over numbered pages, each found by
// its page number as the value. With no players there is still one page, holding only the line for
// all players.
void build_player_pages(void)
{
	std::vector<entity *> players;
	if (session_entity)
		for (entity *force = get_local_entity_first_child(session_entity, LIST_TYPE_FORCE); force;
			 force = get_local_entity_child_succ(force, LIST_TYPE_FORCE))
			for (entity *pilot = get_local_entity_first_child(force, LIST_TYPE_PILOT); pilot; pilot = get_local_entity_child_succ(pilot, LIST_TYPE_PILOT))
				if (get_local_entity_int_value(pilot, INT_TYPE_PLAYER) == PLAYER_REMOTE && get_local_entity_int_value(pilot, INT_TYPE_ENTITY_SUB_TYPE) == 0)
					players.push_back(pilot);
	const int n = (int)players.size();
	const int page_count = n / PLAYERS_PER_MESSAGE_PAGE + 1;
	for (int p = 0; p < page_count; p++)
	{
		const int first = p * PLAYERS_PER_MESSAGE_PAGE;
		const int on_page = std::min((int)PLAYERS_PER_MESSAGE_PAGE, n - first);
		// Another page is offered only when this one is full and players remain after it.
		const bool more = on_page == PLAYERS_PER_MESSAGE_PAGE && n > first + on_page;
		message_menu_page &page = create_message_menu_page(MESSAGE_TYPE_PLAYER_LIST, p, select_page, on_page + (more ? 2 : 1), -1);
		char title[64];
		if (n <= PLAYERS_PER_MESSAGE_PAGE)
			std::snprintf(title, sizeof title, "%s", message_texts[TEXT_PLAYER_LIST]);
		else
			std::snprintf(title, sizeof title, "%s (%d/%d)", message_texts[TEXT_PLAYER_LIST], p + 1, page_count);
		page.title = title;
		page.has_title = true;
		for (int i = 0; i < on_page; i++)
			set_message_menu_item(page, i, MESSAGE_TYPE_PLAYER_MESSAGE, get_local_entity_int_value(players[first + i], INT_TYPE_UNIQUE_ID), number_key(i + 1),
				-1);
		int i = on_page;
		// Key 9 turns the page and key 0 addresses everyone, so a page can list at most eight
		// players before the keys would clash.
		if (more)
			set_message_menu_item(page, i++, MESSAGE_TYPE_PLAYER_LIST, p + 1, number_key(9), TEXT_MORE);
		set_message_menu_item(page, i, MESSAGE_TYPE_PLAYER_MESSAGE, -1, number_key(10), -1);
		for (int j = 0; j < on_page; j++)
			create_message_menu_action(MESSAGE_TYPE_PLAYER_MESSAGE, get_local_entity_int_value(players[first + j], INT_TYPE_UNIQUE_ID),
				select_player_message);
	}
	// One action serves the all players line of every page, as each of them carries the same type
	// and the value -1.
	create_message_menu_action(MESSAGE_TYPE_PLAYER_MESSAGE, -1, select_player_message);
}

void set_message_menu_events(void)
{
	for (int n = 1; n <= 10; n++)
		set_event(number_key(n), MODIFIER_NONE, KEY_STATE_DOWN, select_message_menu_item);
	set_event(KEY_ESCAPE, MODIFIER_NONE, KEY_STATE_DOWN, close_message_menu);
}

void draw_message_menu_item(const message_menu_page &page, int index, float y)
{
	const message_menu_item &item = page.items[index];
	char text[160];
	// The number stays visible even when the lookups below fail, so a line whose wingman or player
	// has gone shows as a bare number.
	std::snprintf(text, sizeof text, "%d.", get_message_menu_item_number(&page, index));
	draw_ui_font_string(text, 2.0f, y);
	switch (item.type)
	{
		case MESSAGE_TYPE_NONE:
			return;
		case MESSAGE_TYPE_WINGMAN:
		{
			entity *wingman = get_local_entity_safe_ptr(item.value);
			entity *group = get_group(wingman);
			if (!wingman || !get_local_entity_int_value(wingman, INT_TYPE_ALIVE) || !group)
				return;
			int n = std::snprintf(text, sizeof text, "%s 1-%d", get_local_entity_string(group, STRING_TYPE_GROUP_CALLSIGN),
				get_local_entity_int_value(wingman, INT_TYPE_GROUP_MEMBER_NUMBER));
			if (get_local_entity_int_value(wingman, INT_TYPE_PLAYER))
				for (entity *crew = get_local_entity_first_child(wingman, LIST_TYPE_AIRCREW); crew; crew = get_local_entity_child_succ(crew, LIST_TYPE_AIRCREW))
					if (get_local_entity_int_value(crew, INT_TYPE_PLAYER))
					{
						// snprintf returns the length the full text would have had, which can
						// exceed the buffer. Without this test the offset could point past the end
						// and the remaining size would wrap round to a huge value.
						if (n < (int)sizeof text)
							std::snprintf(text + n, sizeof text - n, " (%s)", get_local_entity_string(crew, STRING_TYPE_PILOTS_NAME));
						break;
					}
			draw_ui_font_string(text, 20.0f, y);
			return;
		}
		case MESSAGE_TYPE_PLAYER_MESSAGE:
		{
			if (item.value == -1)
			{
				draw_ui_font_string(message_texts[TEXT_ALL_PLAYERS], 20.0f, y);
				return;
			}
			if (session_entity)
				for (entity *force = get_local_entity_first_child(session_entity, LIST_TYPE_FORCE); force;
					 force = get_local_entity_child_succ(force, LIST_TYPE_FORCE))
					for (entity *pilot = get_local_entity_first_child(force, LIST_TYPE_PILOT); pilot;
						 pilot = get_local_entity_child_succ(pilot, LIST_TYPE_PILOT))
						if (get_local_entity_int_value(pilot, INT_TYPE_UNIQUE_ID) == item.value)
						{
							// The font marks the player's side. Font 25, which draw_message_area
							// chose for the menu, must be put back for the lines that follow.
							set_ui_font(get_local_entity_int_value(pilot, INT_TYPE_SIDE) == 1 ? 27 : 28);
							draw_ui_font_string(get_local_entity_string(pilot, STRING_TYPE_PILOTS_NAME), 20.0f, y);
							set_ui_font(25);
							return;
						}
			return;
		}
		default:
			draw_ui_font_string(item.has_text ? item.text.c_str() : "(NO TITLE)", 16.0f, y);
			return;
	}
}
}

// The pointer holds only until the pages are next added to or cleared. Null is an ordinary result:
// without a group there is no wingman list page, so that root item does nothing.
message_menu_page *find_message_menu_page(int type, int value)
{
	for (message_menu_page &page : message_menu.pages)
		if (page.type == type && page.value == value)
			return &page;
	return nullptr;
}

// The digit shown beside an item. The subtraction gives the right digit only while KEY_1 has the
// value 2 and the keys up to 9 follow it; KEY_0 comes after them and is handled apart.
int get_message_menu_item_number(const message_menu_page *page, int index)
{
	const int key = page->items[index].key;
	return key == KEY_0 ? 0 : key - 1;
}

// Builds every page afresh from the state of the world at this moment. The wingman and flight
// group pages exist only when the gunship belongs to a group, whereas the root, base and player
// pages are made regardless.
void build_message_menu(void)
{
	message_menu.pages.clear();
	message_menu_page &root = create_message_menu_page(MESSAGE_TYPE_ROOT, 0, select_page, 4, TEXT_SELECT_DESTINATION);
	set_message_menu_item(root, 0, MESSAGE_TYPE_FLIGHT_GROUP, 0, number_key(1), TEXT_FLIGHT_GROUP);
	set_message_menu_item(root, 1, MESSAGE_TYPE_WINGMAN_LIST, 0, number_key(2), TEXT_WINGMEN);
	set_message_menu_item(root, 2, MESSAGE_TYPE_LOCAL_BASE, 0, number_key(3), TEXT_LOCAL_BASE);
	set_message_menu_item(root, 3, MESSAGE_TYPE_PLAYER_LIST, 0, number_key(4), TEXT_OTHER_PLAYERS);

	entity *gunship = get_gunship_entity();
	entity *group = get_group(gunship);
	if (group)
	{
		build_wingman_pages(gunship, group);
		const int index = get_local_entity_index(group);
		message_menu_page &page = create_message_menu_page(MESSAGE_TYPE_FLIGHT_GROUP, 0, select_page, 5, TEXT_SELECT_MESSAGE);
		set_message_menu_item(page, 0, MESSAGE_TYPE_ATTACK_MY_TARGET, index, number_key(1), TEXT_ATTACK_MY_TARGET);
		set_message_menu_item(page, 1, MESSAGE_TYPE_HELP_ME, index, number_key(2), TEXT_HELP_ME);
		set_message_menu_item(page, 2, MESSAGE_TYPE_WEAPONS_HOLD, index, number_key(3), TEXT_WEAPONS_HOLD);
		set_message_menu_item(page, 3, MESSAGE_TYPE_WEAPONS_FREE, index, number_key(4), TEXT_WEAPONS_FREE);
		set_message_menu_item(page, 4, MESSAGE_TYPE_RETURN_TO_BASE, index, number_key(10), TEXT_RETURN_TO_BASE);
		// Depends on the types from attack to return to base being consecutive. These actions do
		// not collide with those of the wingmen, because their value is the group's index and not
		// a member's.
		for (int type = MESSAGE_TYPE_ATTACK_MY_TARGET; type <= MESSAGE_TYPE_RETURN_TO_BASE; type++)
			create_message_menu_action(type, index, send_group_radio_message);
	}
	// The base items and their actions must share this value or the lookup fails. Without a group
	// it is -1, which process_radio_message reads as no receiver; the base orders work from the
	// sender alone.
	const int base_value = group ? get_local_entity_index(group) : -1;
	entity *waypoint = gunship ? get_local_entity_parent(gunship, LIST_TYPE_CURRENT_WAYPOINT) : nullptr;
	// Recon can be sent only while the current waypoint asks for data. The item is left out
	// otherwise, though its action is created either way.
	const int recon = waypoint && (get_local_entity_int_value(waypoint, INT_TYPE_WAYPOINT_CRITERIA) & CRITERIA_TRANSMIT_DATA);
	message_menu_page &base = create_message_menu_page(MESSAGE_TYPE_LOCAL_BASE, 0, select_page, recon ? 3 : 2, TEXT_SELECT_MESSAGE);
	set_message_menu_item(base, 0, MESSAGE_TYPE_REQUEST_AIRSTRIKE, base_value, number_key(1), TEXT_REQUEST_AIRSTRIKE);
	set_message_menu_item(base, 1, MESSAGE_TYPE_REQUEST_ASSISTANCE, base_value, number_key(2), TEXT_REQUEST_ASSISTANCE);
	if (recon)
		set_message_menu_item(base, 2, MESSAGE_TYPE_TRANSMIT_RECON, base_value, number_key(3), TEXT_TRANSMIT_RECON);
	for (int type : {MESSAGE_TYPE_REQUEST_AIRSTRIKE, MESSAGE_TYPE_REQUEST_ASSISTANCE, MESSAGE_TYPE_TRANSMIT_RECON})
		create_message_menu_action(type, base_value, send_base_radio_message);
	build_player_pages();
}

// Ignored while already open, which would push the events twice, and without a pilot to speak for.
// The text and selection are cleared here and not on closing, so a selection left from last time
// cannot bring up the text prompt.
void open_message_menu(input_event *)
{
	if (message_menu.open || !get_player_pilot())
		return;
	build_message_menu();
	message_menu.typed_text[0] = 0;
	message_menu.page_type = message_menu.page_value = 0;
	message_menu.selection_type = message_menu.selection_value = 0;
	message_menu.open = 1;
	push_event_overlay(set_message_menu_events, "message events");
	set_message_menu_page(find_message_menu_page(MESSAGE_TYPE_ROOT, 0), MESSAGE_TYPE_ROOT, 0);
}

// Harmless when the menu is already closed. The finishing functions read the typed text and the
// selection before calling this.
void close_message_menu(input_event *)
{
	if (!message_menu.open)
		return;
	message_menu.page_type = message_menu.page_value = 0;
	pop_event_set(set_message_menu_events);
	message_menu.open = 0;
	message_menu.pages.clear();
}

// From the root, key 2 finds the item for the wingman list with value 0 and shows that page; key 1
// there names a wingman by index and shows the page of orders; key 1 again finds the attack
// action, which sends the order and closes the menu. Keys that match no item are ignored.
void select_message_menu_item(input_event *event)
{
	message_menu_page *page = find_message_menu_page(message_menu.page_type, message_menu.page_value);
	if (!page)
		return;
	for (const message_menu_item &item : page->items)
		if (item.key == event->key)
		{
			// Copied because the action may close the menu and clear the pages, which destroys the
			// item. For the same reason the loop must return after the action and not go on to
			// another item.
			const int type = item.type, value = item.value;
			if (message_menu_page *target = find_message_menu_page(type, value))
			{
				// Stored before the action runs: text entry takes its recipient from the value,
				// and draw_message_area switches to the text prompt by the type.
				message_menu.selection_type = type;
				message_menu.selection_value = value;
				if (target->action)
					target->action(target, type, value);
			}
			return;
		}
}

// Backspace removes the last character and does nothing on empty text. One place is kept for the
// terminating zero, so characters typed once the buffer is full are dropped.
void add_message_input_character(int character)
{
	char *text = message_menu.typed_text;
	const std::size_t length = std::strlen(text);
	if (character == get_key_character(KEY_BACKSPACE))
	{
		if (length > 0)
			text[length - 1] = 0;
	}
	else if (length < MESSAGE_TEXT_SIZE - 1)
	{
		text[length] = (char)character;
		text[length + 1] = 0;
	}
}

// Shows the last text again for the full time. The text survives the countdown, which only hides
// it; clear_received_message is what empties it.
void recall_received_message(input_event *)
{
	message_menu.received_shown = 1;
	message_menu.received_countdown = RECEIVED_MESSAGE_TIME;
}

void show_game_message(const char *text)
{
	message_menu.received_shown = 1;
	message_menu.received_countdown = RECEIVED_MESSAGE_TIME;
	std::snprintf(message_menu.received_text, MESSAGE_TEXT_SIZE, "%s", text);
}

void clear_received_message(void)
{
	message_menu.received_countdown = 0.0f;
	message_menu.received_shown = 0;
	message_menu.received_text[0] = 0;
}

int is_message_area_active(void)
{
	return message_menu.open || message_menu.received_shown;
}

// Draws the received text on the top line and the open menu under it. The countdown runs here, so
// a message's time passes only on frames in which this is called.
void draw_message_area(void)
{
	float y = 2.0f;
	if (message_menu.received_shown)
	{
		set_ui_font(24);
		draw_ui_font_string(message_menu.received_text, 2.0f, 2.0f);
		message_menu.received_countdown -= delta_time;
		if (message_menu.received_countdown <= 0.0f)
			message_menu.received_shown = 0;
	}
	if (!message_menu.open)
		return;
	set_ui_font(25);
	const float line = get_ui_font_height();
	// The line for the received text is kept free even when none is shown, so the menu does not
	// jump. With a font height of 10 the title stands at 14, the first item at 34 and the second
	// at 44.
	y += line + 2.0f;
	char text[160];
	if (message_menu.selection_type == MESSAGE_TYPE_KEYBOARD_MESSAGE || message_menu.selection_type == MESSAGE_TYPE_PLAYER_MESSAGE)
	{
		// The cursor shows while the phase is below 0.5.
		std::snprintf(text, sizeof text, message_menu.blink_phase < 0.5f ? "%s : %s_" : "%s : %s", message_texts[TEXT_ENTER_MESSAGE],
			message_menu.typed_text);
		draw_ui_font_string(text, 2.0f, y);
		float whole;
		// Keeps just the fraction, so the phase stays below 1: 0.95 plus a step of 0.10 becomes
		// 0.05 and the cursor returns.
		message_menu.blink_phase = std::modf(message_menu.blink_phase + delta_time, &whole);
		return;
	}
	const message_menu_page *page = find_message_menu_page(message_menu.page_type, message_menu.page_value);
	if (!page)
		return;
	std::snprintf(text, sizeof text, "%s :", page->has_title ? page->title.c_str() : "(NO TITLE)");
	draw_ui_font_string(text, 2.0f, y);
	y += line;
	for (int i = 0; i < (int)page->items.size(); i++)
	{
		y += line;
		draw_message_menu_item(*page, i, y);
	}
	y += line + 2.0f;
	draw_ui_font_string(message_texts[TEXT_ESC_EXIT], 2.0f, y);
}

// Reads as "name (callsign 1-2): text" for a pilot whose aircraft is in a group, and as "name :
// text" for one without an aircraft or group. Text too long for the buffer is cut.
void show_received_pilot_message(entity *pilot, const char *text)
{
	message_menu.received_shown = 1;
	message_menu.received_countdown = RECEIVED_MESSAGE_TIME;
	const char *name = get_local_entity_string(pilot, STRING_TYPE_PILOTS_NAME);
	entity *aircraft = get_local_entity_parent(pilot, LIST_TYPE_AIRCREW);
	entity *group = get_group(aircraft);
	if (group)
		std::snprintf(message_menu.received_text, MESSAGE_TEXT_SIZE, "%s (%s 1-%d): %s", name, get_local_entity_string(group, STRING_TYPE_GROUP_CALLSIGN),
			get_local_entity_int_value(aircraft, INT_TYPE_GROUP_MEMBER_NUMBER), text);
	else
		std::snprintf(message_menu.received_text, MESSAGE_TEXT_SIZE, "%s : %s", name, text);
}

// A receiver of -1 stands for all players. Empty text is not sent, and neither is anything when
// there is no player pilot to send it from.
void send_pilot_message(const char *text, int receiver)
{
	if (!text || !text[0])
		return;
	char copy[MESSAGE_TEXT_SIZE];
	int n = 0;
	for (const char *c = text; *c && n < MESSAGE_TEXT_SIZE - 1; c++)
		if ((unsigned char)*c < 128)
			copy[n++] = *c;
	copy[n] = 0;
	if (entity *pilot = get_player_pilot())
		transmit_entity_comms_message(ENTITY_COMMS_PILOT_COMMUNICATION, pilot, receiver, (const char *)copy);
}

// Gives the target's name with its heading and range as seen from the receiver, not the sender.
// The result lies in a static buffer that the next call overwrites, so use or copy it at once. It
// is empty, never null, when the sender, target, receiver or name is lacking.
const char *get_attack_target_text(entity *sender, entity *receiver)
{
	static char text[128];
	text[0] = 0;
	entity *target = sender ? get_local_entity_parent(sender, LIST_TYPE_TARGET) : nullptr;
	if (!target || !receiver)
		return text;
	// The short display name is used only once the target has been identified; until then the text
	// gives the easy display name.
	const char *name = get_local_entity_string(target, get_local_entity_int_value(target, INT_TYPE_CPG_IDENTIFIED) ? STRING_TYPE_SHORT_DISPLAY_NAME
		: STRING_TYPE_EASY_DISPLAY_NAME);
	if (!name)
		return text;
	vec3d from, to;
	get_local_entity_vec3d(receiver, VEC3D_TYPE_POSITION, &from);
	get_local_entity_vec3d(target, VEC3D_TYPE_POSITION, &to);
	const float dx = to.x - from.x, dz = to.z - from.z;
	const float range = std::sqrt(dx * dx + dz * dz);
	// Measured from the positive z axis towards positive x, in degrees with the fraction dropped.
	// A target 3000 along x from the receiver gives heading 090 and, being at 1500 or more, the
	// range 3.0km.
	const int heading = (int)(std::atan2(dx, dz) * 57.29578f);
	if (range < 1500.0f)
		std::snprintf(text, sizeof text, "%s - %s %s %03d %s %.0fm", message_texts[TEXT_ATTACK_MY_TARGET], name, message_texts[TEXT_HEADING], heading,
			message_texts[TEXT_RANGE], range);
	else
		std::snprintf(text, sizeof text, "%s - %s %s %03d %s %.1fkm", message_texts[TEXT_ATTACK_MY_TARGET], name, message_texts[TEXT_HEADING], heading,
			message_texts[TEXT_RANGE], range * 0.001f);
	return text;
}

// Carries out an order on behalf of the sender. The value is the entity index of a wingman or
// group, and -1 means no receiver. The orders that need a receiver do nothing without one; return
// to base, airstrike, assistance and recon look only at the sender.
void process_radio_message(entity *sender, int type, int value)
{
	if (!sender)
		return;
	entity *receiver = value == -1 ? nullptr : get_local_entity_safe_ptr(value);
	switch (type)
	{
		case MESSAGE_TYPE_ATTACK_MY_TARGET:
			radio_attack_my_target(sender, receiver);
			break;
		case MESSAGE_TYPE_HELP_ME:
			radio_help_me(sender, receiver);
			break;
		case MESSAGE_TYPE_WEAPONS_HOLD:
			radio_weapons_hold(receiver, 1);
			break;
		case MESSAGE_TYPE_WEAPONS_FREE:
			radio_weapons_hold(receiver, 0);
			break;
		case MESSAGE_TYPE_RETURN_TO_BASE:
			radio_return_to_base(sender);
			break;
		case MESSAGE_TYPE_REQUEST_TARGET_LIST:
			if (receiver)
				transmit_entity_comms_message(ENTITY_COMMS_REQUEST_TARGET_LIST, sender, receiver);
			break;
		case MESSAGE_TYPE_REQUEST_AIRSTRIKE:
			radio_request_airstrike(sender);
			break;
		case MESSAGE_TYPE_REQUEST_ASSISTANCE:
			radio_request_assistance(sender);
			break;
		case MESSAGE_TYPE_TRANSMIT_RECON:
			set_gunship_transmitting_data(sender);
			break;
		default:
			break;
	}
}

namespace
{
// The receiving end of send_radio_message. Machines other than the server ignore the message, so
// an order is not carried out twice.
void play_received_radio_message(entity *sender, int type, int value)
{
	if (get_comms_model() == COMMS_MODEL_SERVER)
		process_radio_message(sender, type, value);
}
}

// Connects this code to the entity messages, the session unpacking and the data exchange, which
// reach it only through these hooks.
void install_message_menu(void)
{
	entity_comms_game.show_received_pilot_message = show_received_pilot_message;
	entity_comms_game.play_received_radio_message = play_received_radio_message;
	session_unpack_game.clear_received_message = clear_received_message;
	// what the server answers a client is said where the player looks
	comms_data_exchange_game.gunship_refused = [] { show_game_message("GUNSHIP REQUEST REFUSED: no such gunship is free"); };
	comms_data_exchange_game.session_diverged = [](const char *) { show_game_message("World differs from the server's: sent again"); };
	comms_data_exchange_game.session_repaired = [] { show_game_message("World received again from the server"); };
}
