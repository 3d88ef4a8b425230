// The join of a client and the periodic exchange of entity comms messages.

#include "source/comms/data_exchange.h"
#include "engine/system/hook_registry.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/dplay/dplay.h"
#include "engine/system/byte_reader.h"
#include "engine/system/fatal.h"
#include "engine/system/timing.h"
#include "source/comms/comms.h"
#include "source/entity/entity_types.h"
#include "source/entity/system/en_comms.h"
#include "source/entity/system/en_create.h"
#include "source/entity/system/en_funcs.h"
#include "source/entity/system/en_list.h"
#include "source/entity/system/en_main.h"
#include "source/entity/system/en_pack.h"
#include "source/entity/system/en_session.h"
#include "source/entity/system/en_world.h"
#include "source/global/game_state.h"
#include "source/global_options.h"
#include "source/options.h"
#include "source/update/update.h"

// Takes a client from browsing a server's session to playing in it, then keeps the two worlds in
// step. Outgoing entity messages gather in the pack buffer; an exchange closes that batch into a
// length-prefixed item of the data record and sends the record to the group or the server.
// Incoming messages are drawn per connection and dispatched by handle_comms_message, where the
// join state decides which of them a client accepts. The server also puts digests of its world
// into the stream, and a client whose own digest differs may ask for the whole session again. The
// state lives in the context dx points at, whose buffers exist only between
// initialise_comms_data_exchange and deinitialise_comms_data_exchange.
const char *comms_join_state_names[NUM_COMMS_JOIN_STATES + 1] =
{
	"COMMS_JOIN_NONE",
	"COMMS_JOIN_BROWSING",
	"COMMS_JOIN_BROWSED",
	"COMMS_JOIN_REQUESTED",
	"COMMS_JOIN_LOADED",
	"COMMS_JOIN_IN_SESSION",
	"NUM_COMMS_JOIN_STATES",
};

// One entry longer than the reasons: the last string names the count itself.
const char *comms_message_drop_reason_names[NUM_COMMS_MESSAGE_DROP_REASONS + 1] =
{
	"COMMS_MESSAGE_DROP_BAD_LENGTH",
	"COMMS_MESSAGE_DROP_OUT_OF_TURN",
	"COMMS_MESSAGE_DROP_BAD_VALUE",
	"NUM_COMMS_MESSAGE_DROP_REASONS",
};

// show_browse_players tests for 0 to 3 before it indexes this.
const char *gunship_type_names[4] =
{
	"Falxon Gunship",
	"Drask Gunship",
	"Talvenor Gunship",
	"Quessa Gunship",
};

// The game's side of the exchange. The hooks called here are tested for null first: world reset
// and group join fall back to the engine's own functions, a missing find_requested_gunship refuses
// the request, and the others are skipped.
comms_data_exchange_game_functions comms_data_exchange_game;
REGISTER_HOOK_TABLE(comms_data_exchange_game, "comms data exchange: game",
	HOOK_OPTIONAL(comms_data_exchange_game_functions, reinitialise_entity_system, "default"),
	HOOK_OPTIONAL(comms_data_exchange_game_functions, join_session_group, "default"));

// What one machine knows of its exchange. The record and the pack buffer are owned here and come
// from malloc or calloc, so they must be released with free.
struct comms_data_exchange_context
{
	unsigned char *record = nullptr;
	// The bytes allocated, while record_length is the bytes in use. reserve_record keeps the
	// length within the size and may move the record, so no pointer into it outlives a call that
	// adds to it.
	int record_size = 0;
	int record_length = 0;
	int record_items = 0;
	// Null until initialise_comms_data_exchange has run, which is how packing and flushing know to
	// do nothing.
	unsigned char *pack_buffer = nullptr;
	int pack_buffer_size = 0;
	// Moves from browsing to browsed, requested, loaded and in session. A repair takes it back to
	// requested, and leaving sets it to none from wherever it stands.
	int join_state = COMMS_JOIN_NONE;
	int browse_players = 0;
	// Kept from the browse answer, because the campaign transfer does not repeat it: both the
	// first join and a repair load from this copy.
	comms_campaign_description campaign{};
	std::uint32_t next_poll_time = 0;
	int drops[NUM_COMMS_MESSAGE_DROP_REASONS] = {};
	// the world's digest: when the server sends the next, what clients compared
	std::uint32_t next_digest_time = 0;
	int digests_compared = 0;
	int divergences = 0;
	int repairs = 0;
	// a client waiting for the fresh transfer it asked for, and when it asked last
	int repairing = 0;
	// last_repair_time means something only once this is set; without it the first repair could be
	// held back by a time that was never taken.
	int repaired_before = 0;
	// a client's own gunship, which it moves ahead of the server (-1: none)
	int own_gunship = -1;
	std::uint32_t last_repair_time = 0;
};

namespace {

comms_data_exchange_context own_context;
// Not null: selecting null, or destroying the selected context, comes back to own_context. The
// functions read it at each call, so a switch takes effect at once.
comms_data_exchange_context *dx = &own_context;

// The connection whose data record is being applied on the server.
comms_connection *applying_connection;

// Low byte first whatever the machine, and p needs no alignment: 0x01020304 is stored as 04 03 02
// 01.
void put32(unsigned char *p, std::uint32_t v)
{
	p[0] = static_cast<unsigned char>(v);
	p[1] = static_cast<unsigned char>(v >> 8);
	p[2] = static_cast<unsigned char>(v >> 16);
	p[3] = static_cast<unsigned char>(v >> 24);
}

float get_float32(const unsigned char *p)
{
	// The bits are copied rather than the pointer cast, which keeps clear of alignment and
	// aliasing rules.
	std::uint32_t bits = load_le_uint32(p);
	float value;
	std::memcpy(&value, &bits, sizeof value);
	return value;
}

void put_float32(std::vector<unsigned char> &out, float value)
{
	std::uint32_t bits;
	std::memcpy(&bits, &value, sizeof bits);
	unsigned char b[4];
	put32(b, bits);
	out.insert(out.end(), b, b + 4);
}

void put_int32(std::vector<unsigned char> &out, int value)
{
	unsigned char b[4];
	put32(b, static_cast<std::uint32_t>(value));
	out.insert(out.end(), b, b + 4);
}

void put_text(std::vector<unsigned char> &out, const char *text)
{
	// The terminator goes along, since payload_reader::text finds the end of the text by it.
	out.insert(out.end(), text, text + std::strlen(text) + 1);
}

// Room for n more bytes in the record, which doubles until they fit.
void reserve_record(int n)
{
	// A record of 16 bytes holding 10 grows to 32 for 20 more. The size must not be zero or
	// doubling would never end; initialise_comms_data_exchange starts it at 16 or more.
	while (dx->record_length + n > dx->record_size)
	{
		int size = dx->record_size * 2;
		unsigned char *bigger = static_cast<unsigned char *>(std::calloc(static_cast<std::size_t>(size), 1));
		ASSERT(bigger);
		std::memcpy(bigger, dx->record, static_cast<std::size_t>(dx->record_length));
		std::free(dx->record);
		dx->record = bigger;
		dx->record_size = size;
		// The grown size is written back to the option, so a later initialisation starts with it
		// instead of growing again.
		command_line.command_line_comms_data_record_size = size;
	}
}

int is_server(void);

int drop_message(int reason)
{
	// Counts the drop and returns 1, so that handle_comms_message can return this call directly:
	// the message is used up and the connection stays.
	dx->drops[reason]++;
	return 1;
}

int comms_on(void)
{
	// The state may be null, which counts as comms being off.
	direct_play_state_record *state = get_direct_play_state();
	return state && (state->flags & DIRECT_PLAY_FLAG_COMMS_ON);
}

// Reads payload fields, stopping for good at the first that does not fit.
struct payload_reader
{
	// at stays between 0 and length. Once bad is set each read gives zero or an empty text and
	// moves nothing, so a caller can read all its fields and test bad once at the end.
	const unsigned char *data;
	int length;
	int at;
	int bad;

	int int32(void)
	{
		// Compared as what is left, not as at + 4, so the sum cannot overflow.
		if (bad || length - at < 4)
		{
			bad = 1;
			return 0;
		}
		int v = load_le_int32(data + at);
		at += 4;
		return v;
	}

	float float32(void)
	{
		if (bad || length - at < 4)
		{
			bad = 1;
			return 0.0f;
		}
		float v = get_float32(data + at);
		at += 4;
		return v;
	}

	// a NUL-terminated text of fewer than size bytes
	void text(char *out, int size)
	{
		// Written first, so that out is a terminated text on the failing paths as well.
		out[0] = '\0';
		if (bad)
			return;
		// The search is bounded by the bytes left; a text without its terminator in the payload
		// gives -1 and sets bad.
		const void *end = std::memchr(data + at, 0, static_cast<std::size_t>(length - at));
		int n = end ? static_cast<int>(static_cast<const unsigned char *>(end) - (data + at)) : -1;
		// With a size of 8 a text of 7 characters fits and one of 8 does not, the terminator
		// needing the last byte.
		if (n < 0 || n >= size)
		{
			bad = 1;
			return;
		}
		std::memcpy(out, data + at, static_cast<std::size_t>(n) + 1);
		at += n + 1;
	}
};

void reinitialise_world(void)
{
	if (comms_data_exchange_game.reinitialise_entity_system)
		comms_data_exchange_game.reinitialise_entity_system();
	else
		reinitialise_entity_system();
}

void leave_session(int result_kind, const char *why)
{
	// Cleared before the hook runs, so the game already sees a client out of any session. The
	// world is left as it is: callers that need it emptied do so themselves. The reason may be
	// null, as when the server leaves.
	dx->join_state = COMMS_JOIN_NONE;
	dx->own_gunship = -1;
	if (comms_data_exchange_game.leave_session)
		comms_data_exchange_game.leave_session(result_kind, why);
}

// The transport reaches the game's entities only while a session is connected.
void pack_when_connected(int message, entity *en, entity_argument_reader *fields)
{
	if (comms_on() && dx->pack_buffer)
		pack_entity_comms_message_data(message, en, fields);
}

// A client changes only its own gunship and pilot.
int applying_client_owns(entity *en)
{
	// en is tested before the comparison, so a null entity cannot match a connection that has no
	// gunship or pilot yet.
	return applying_connection && en && (en == applying_connection->gunship || en == applying_connection->pilot);
}

// pack_session into a buffer that doubles until the world fits.
std::vector<unsigned char> pack_whole_session(int pack_mode)
{
	std::vector<unsigned char> buffer(static_cast<std::size_t>(std::max(command_line.command_line_comms_pack_buffer_size, 4096)));
	for (;;)
	{
		// Each attempt starts from zeroed bytes, not from what a failed one left behind.
		std::fill(buffer.begin(), buffer.end(), 0);
		int size = static_cast<int>(buffer.size());
		// A nonzero result means the world did not fit: 4096 bytes become 8192 and the packing
		// starts over. On success size holds the bytes used and the buffer is cut to it.
		if (!pack_session(buffer.data(), &size, pack_mode))
		{
			buffer.resize(static_cast<std::size_t>(size));
			return buffer;
		}
		buffer.resize(buffer.size() * 2);
	}
}

entity *live_entity_at(int index)
{
	// The indices given here come from messages, so an index that leads to no entity, or to one of
	// unknown type, gives null for the caller to refuse.
	entity *en = get_local_entity_safe_ptr(index);
	return en && get_local_entity_type(en) != ENTITY_TYPE_UNKNOWN ? en : nullptr;
}

entity *first_child_if_owned(entity *en, int list_type)
{
	// Asks first whether this type of entity serves the list as its root. A null entity simply has
	// no children.
	return en && get_entity_type_list_root_served(get_local_entity_type(en), list_type) ? get_local_entity_first_child(en, list_type) : nullptr;
}

entity *child_succ_if_linked(entity *en, int list_type)
{
	// en must not be null here, unlike in first_child_if_owned; the loops call it only with the
	// child they stand on.
	return get_entity_type_list_link_served(get_local_entity_type(en), list_type) ? get_local_entity_child_succ(en, list_type) : nullptr;
}

// ---- the server's answers ----

void send_session_information(int destination)
{
	// Zeroed, so that without the hook the names go out empty and the planner values as zero.
	comms_campaign_description campaign{};
	if (comms_data_exchange_game.get_campaign_description)
		comms_data_exchange_game.get_campaign_description(&campaign);
	// The hook fills fixed arrays, and put_text measures with strlen: a last byte forced to zero
	// keeps it inside each array.
	campaign.directory[sizeof campaign.directory - 1] = '\0';
	campaign.population_file_name[sizeof campaign.population_file_name - 1] = '\0';
	campaign.sector_side_file_name[sizeof campaign.sector_side_file_name - 1] = '\0';
	campaign.keysite_route_file_name[sizeof campaign.keysite_route_file_name - 1] = '\0';

	// The order of the fields is the format: take_session_information reads four integers, four
	// texts, two floats and two integers in this same order. A change here needs the same change
	// there.
	std::vector<unsigned char> message;
	// The version of the running session if there is one, otherwise that of this program.
	put_int32(message, session_entity && get_local_entity_type(session_entity) != ENTITY_TYPE_UNKNOWN
		? get_local_entity_int_value(session_entity, INT_TYPE_VERSION_NUMBER) : global_options.version_number);
	put_int32(message, num_map_x_sectors);
	put_int32(message, num_map_z_sectors);
	put_int32(message, world_sector_side);
	put_text(message, campaign.directory);
	put_text(message, campaign.population_file_name);
	put_text(message, campaign.sector_side_file_name);
	put_text(message, campaign.keysite_route_file_name);
	put_float32(message, campaign.planner_x);
	put_float32(message, campaign.planner_z);
	put_int32(message, campaign.planner_zoom);
	int players = 0;
	// Counts connections, with or without a gunship, so it can be larger than the number of pilots
	// a client lists.
	for (comms_connection *c = get_comms_connection_list(); c; c = c->next)
		players++;
	put_int32(message, players);
	// The packed session carries no length of its own. It must come last, as the receiver takes
	// all that is left after the fields.
	std::vector<unsigned char> session = pack_whole_session(PACK_MODE_BROWSE_TRANSFER);
	message.insert(message.end(), session.begin(), session.end());
	send_comms_data(destination, PACKET_TYPE_SESSION_INFORMATION, message.data(), static_cast<int>(message.size()), SEND_TYPE_PERSONAL);
}

// The world goes out before the packet number, and that order matters: a client accepts the number
// only in the loaded state, which the world brings it to, and would drop it if it came first.
void send_campaign_data(comms_connection *c, int destination)
{
	// what is pending goes to the group first: the joining client asks for group packets
	// from the number sent after the world
	update_client_comms_data_exchange();
	std::vector<unsigned char> session = pack_whole_session(PACK_MODE_JOIN_TRANSFER);
	send_comms_data(destination, PACKET_TYPE_CAMPAIGN_DATA, session.data(), static_cast<int>(session.size()), SEND_TYPE_PERSONAL);
	unsigned char number[4];
	put32(number, static_cast<std::uint32_t>(get_group_packet_counter()));
	// the client may ask for the group stream from here on, and for nothing before
	set_comms_group_packets_needed_from(c, get_group_packet_counter());
	send_comms_data(destination, PACKET_TYPE_GROUP_PACKET_NUMBER, number, 4, SEND_TYPE_PERSONAL);
}

// Sends again the group packets from first up to two below the counter: with the counter at 10 and
// first at 7 these are 7 and 8. A first beyond that sends nothing.
void resend_group_packets(int destination, int first)
{
	int last = get_group_packet_counter() - 2;
	for (int p = first; p <= last; p++)
	{
		// Fragment 1 goes first because its header tells how many more there are. When it cannot
		// be found the whole run ends, later packets included.
		comms_packet_node *node = resend_comms_packet(destination, p, 1, SEND_TYPE_GROUP);
		if (!node)
			return;
		for (int n = 2; n <= node->header.fragment_count; n++)
			resend_comms_packet(destination, p, n, SEND_TYPE_GROUP);
	}
}

entity *find_free_crew_member(entity *gunship)
{
	for (entity *crew = first_child_if_owned(gunship, LIST_TYPE_AIRCREW); crew; crew = child_succ_if_linked(crew, LIST_TYPE_AIRCREW))
	{
		// Free means that no player holds the place and the sub type is 0; the first such crew
		// member in list order is taken.
		if (get_local_entity_int_value(crew, INT_TYPE_PLAYER) == 0 && get_local_entity_int_value(crew, INT_TYPE_ENTITY_SUB_TYPE) == 0)
			return crew;
	}
	return nullptr;
}

void answer_gunship_request(comms_connection *c, int sender, int gunship_type, int index)
{
	// The request is refused when the hook is missing, finds no gunship, or finds one without a
	// free crew member. The connection is then left unchanged.
	entity *gunship = comms_data_exchange_game.find_requested_gunship ? comms_data_exchange_game.find_requested_gunship(gunship_type, index)
		: nullptr;
	entity *pilot = gunship ? find_free_crew_member(gunship) : nullptr;
	if (!gunship || !pilot)
	{
		send_comms_data(sender, PACKET_TYPE_GUNSHIP_REFUSED, nullptr, 0, SEND_TYPE_PERSONAL);
		return;
	}
	// Eight bytes, gunship index then pilot index, the exact length handle_comms_message demands
	// of this type.
	unsigned char payload[8];
	put32(payload, static_cast<std::uint32_t>(get_local_entity_index(gunship)));
	put32(payload + 4, static_cast<std::uint32_t>(get_local_entity_index(pilot)));
	send_comms_data(sender, PACKET_TYPE_GUNSHIP_ASSIGNED, payload, sizeof payload, SEND_TYPE_PERSONAL);
	c->requested_gunship = index;
	// From here the server accepts this client's changes to the two entities, leaves them out of
	// the digest, and knows what to free when the client goes.
	c->gunship = gunship;
	c->pilot = pilot;
	// taken from now on, whenever the client's own word of it arrives: a second request
	// for it is refused
	set_client_server_entity_int_value(gunship, INT_TYPE_PLAYER, 2);
	set_client_server_entity_int_value(pilot, INT_TYPE_KILLS, 0);
	if (comms_data_exchange_game.update_gunship_current_waypoint)
		comms_data_exchange_game.update_gunship_current_waypoint(gunship);
}

// Player 0 is what find_free_crew_member looks for, so the pilot's place can be given out again.
// Entities whose type has become unknown are skipped, and the cleared pointers make a second call
// do nothing.
void release_connection_player(comms_connection *c)
{
	for (entity *en : {c->gunship, c->pilot})
	{
		if (en && get_local_entity_type(en) != ENTITY_TYPE_UNKNOWN)
			set_client_server_entity_int_value(en, INT_TYPE_PLAYER, 0);
	}
	c->gunship = nullptr;
	c->pilot = nullptr;
}

// ---- a client's browse and join ----

void show_browse_players(int players)
{
	std::vector<std::string> lines;
	char line[320];
	std::snprintf(line, sizeof line, "Players : %d", players);
	lines.push_back(line);
	int row = 1;
	for (entity *force = first_child_if_owned(session_entity, LIST_TYPE_FORCE); force; force = child_succ_if_linked(force, LIST_TYPE_FORCE))
	{
		for (entity *pilot = first_child_if_owned(force, LIST_TYPE_PILOT); pilot; pilot = child_succ_if_linked(pilot, LIST_TYPE_PILOT))
		{
			int player = get_local_entity_int_value(pilot, INT_TYPE_PLAYER);
			// Only pilots whose player value is 1 or 2 are listed; the others get no row number
			// either.
			if (player != 1 && player != 2)
				continue;
			int gunship_type = get_local_entity_int_value(pilot, INT_TYPE_GUNSHIP_TYPE);
			const char *name = get_local_entity_string(pilot, STRING_TYPE_PILOTS_NAME);
			// A missing name or a gunship type outside the table prints as empty text. The first
			// pilot with type 1 gives " 1  name : Drask Gunship".
			std::snprintf(line, sizeof line, "%2d  %s : %s", row++, name ? name : "",
				gunship_type >= 0 && gunship_type < 4 ? gunship_type_names[gunship_type] : "");
			lines.push_back(line);
		}
	}
	// The pointers are collected only once lines is complete: adding a string may move the earlier
	// ones and leave their pointers dangling.
	std::vector<const char *> texts;
	for (const std::string &l : lines)
		texts.push_back(l.c_str());
	if (comms_data_exchange_game.show_session_information)
		comms_data_exchange_game.show_session_information(texts.data(), static_cast<int>(texts.size()));
}

// Unpacks the server's browse world only to list its players, then empties it again; joining
// brings a transfer of its own. The checks on the fields come before the first change, so a
// refused message leaves the world and the join state alone.
void take_session_information(int sender, const unsigned char *data, int length)
{
	payload_reader in{data, length, 0, 0};
	int version = in.int32();
	int x_sectors = in.int32();
	int z_sectors = in.int32();
	int sector_side = in.int32();
	comms_campaign_description campaign{};
	in.text(campaign.directory, sizeof campaign.directory);
	in.text(campaign.population_file_name, sizeof campaign.population_file_name);
	in.text(campaign.sector_side_file_name, sizeof campaign.sector_side_file_name);
	in.text(campaign.keysite_route_file_name, sizeof campaign.keysite_route_file_name);
	campaign.planner_x = in.float32();
	campaign.planner_z = in.float32();
	campaign.planner_zoom = in.int32();
	int players = in.int32();
	// One test covers all the fields above, as the reader stays bad after its first failure.
	if (in.bad)
	{
		drop_message(COMMS_MESSAGE_DROP_BAD_LENGTH);
		return;
	}
	// These values size the map and name files, so they are bounded before use. The population,
	// sector side and route names may be empty; the directory may not.
	if (x_sectors < 1 || x_sectors > COMMS_MAX_MAP_SECTORS || z_sectors < 1 || z_sectors > COMMS_MAX_MAP_SECTORS || sector_side < 1 ||
		sector_side > COMMS_MAX_SECTOR_SIDE || players < 0 || !check_comms_received_map_directory(campaign.directory, COMMS_CAMPAIGN_DIRECTORY_SIZE) ||
		!check_comms_received_name(campaign.population_file_name, COMMS_FILE_NAME_SIZE, 1) ||
		!check_comms_received_name(campaign.sector_side_file_name, COMMS_FILE_NAME_SIZE, 1) ||
		!check_comms_received_name(campaign.keysite_route_file_name, COMMS_FILE_NAME_SIZE, 1))
	{
		drop_message(COMMS_MESSAGE_DROP_BAD_VALUE);
		return;
	}

	reinitialise_world();
	if (comms_data_exchange_game.redraw_session_screen)
		comms_data_exchange_game.redraw_session_screen();
	// Compared before the session bytes are unpacked, so a server of another version ends the
	// browse with a message naming both numbers.
	if (version != global_options.version_number)
	{
		char why[128];
		std::snprintf(why, sizeof why, "COMM_MAN: Incorrect version. Server Version No. %d, Client Version No. %d", version,
			global_options.version_number);
		leave_session(COMMS_RESULT_KIND_SERVER_LOST, why);
		return;
	}
	set_map_dimensions(x_sectors, z_sectors, sector_side);
	dx->campaign = campaign;
	if (comms_data_exchange_game.set_campaign_description)
		comms_data_exchange_game.set_campaign_description(&campaign);
	// Without the map the client stays in the browsing state: no server is set and joining is not
	// enabled.
	if (comms_data_exchange_game.campaign_map_exists && !comms_data_exchange_game.campaign_map_exists(campaign.directory))
	{
		if (comms_data_exchange_game.show_session_message)
			comms_data_exchange_game.show_session_message("Server using unrecognised warzone");
		return;
	}
	// Made before the unpacking, in the same order as take_campaign_data.
	create_local_only_entities(1);
	// A nonzero result is a failure that may leave part of a world behind, so it is cleared before
	// leaving.
	if (unpack_session(data + in.at, length - in.at, PACK_MODE_BROWSE_TRANSFER))
	{
		reinitialise_world();
		leave_session(COMMS_RESULT_KIND_SERVER_LOST, "COMMS MAN: browse: received size overflow");
		return;
	}
	dx->browse_players = players;
	// Must come before the world is emptied below, since it walks the forces and pilots just
	// unpacked.
	show_browse_players(players);
	// From now on this sender counts as the server: requests go to it, and messages tested with
	// from_server are taken from it alone.
	set_server_id(sender);
	reinitialise_world();
	dx->join_state = COMMS_JOIN_BROWSED;
	if (comms_data_exchange_game.enable_join)
		comms_data_exchange_game.enable_join();
}

// Serves the first join and a repair alike; dx->repairing tells them apart. It ends in the loaded
// state, and the group packet number that follows completes the join.
void take_campaign_data(const unsigned char *data, int length)
{
	// a fresh transfer replaces the world that differed
	if (dx->repairing)
		reinitialise_world();
	// The description comes from the browse answer, so a client must have browsed before it can
	// load.
	if (comms_data_exchange_game.load_campaign)
		comms_data_exchange_game.load_campaign(&dx->campaign);
	create_local_only_entities(1);
	if (unpack_session(data, length, PACK_MODE_JOIN_TRANSFER))
	{
		reinitialise_world();
		leave_session(COMMS_RESULT_KIND_SERVER_LOST, "COMMS MAN: received size overflow");
		return;
	}
	if (comms_data_exchange_game.finish_campaign_load)
		comms_data_exchange_game.finish_campaign_load();
	// a fresh transfer comes to a client in the group already
	if (!dx->repairing)
	{
		if (comms_data_exchange_game.join_session_group)
			comms_data_exchange_game.join_session_group();
		else
			join_direct_play_group();
	}
	dx->join_state = COMMS_JOIN_LOADED;
}

// The caller has checked that data holds 8 bytes. A pilot index of -1 means no pilot and is
// accepted; any other index must lead to a live entity, or the whole assignment is dropped.
void take_gunship_assignment(const unsigned char *data)
{
	entity *gunship = live_entity_at(load_le_int32(data));
	int pilot_index = load_le_int32(data + 4);
	entity *pilot = pilot_index == -1 ? nullptr : live_entity_at(pilot_index);
	if (!gunship || (pilot_index != -1 && !pilot))
	{
		drop_message(COMMS_MESSAGE_DROP_BAD_VALUE);
		return;
	}
	// take_digest looks for this index among those the server set aside.
	dx->own_gunship = get_local_entity_index(gunship);
	if (comms_data_exchange_game.gunship_assigned)
		comms_data_exchange_game.gunship_assigned(gunship, pilot);
}

// What the server sets aside of the digest: its clients' gunships and pilots.
std::vector<int> digest_aside(void)
{
	std::vector<int> aside;
	// Room for both the gunship and the pilot is asked for before a connection is added, so the
	// list cannot pass the count that take_digest accepts.
	for (comms_connection *c = get_comms_connection_list(); c && aside.size() + 2 <= COMMS_MAX_DIGEST_ASIDE; c = c->next)
	{
		for (entity *en : {c->gunship, c->pilot})
		{
			if (en)
				aside.push_back(get_local_entity_index(en));
		}
	}
	return aside;
}

// The digest item: {COMMS_DIGEST_ITEM, body length, sum low, sum high, entities,
// count set aside, the indices set aside}.
void add_digest_item(void)
{
	std::vector<int> aside = digest_aside();
	comms_world_digest digest = get_comms_world_digest(aside.data(), static_cast<int>(aside.size()));
	// Sixteen bytes of sum, entity count and aside count, then 4 for each index: with two set
	// aside the body is 24 bytes and the whole item 32.
	int body = 16 + 4 * static_cast<int>(aside.size());
	// Room is made before p is taken, because growing moves the record.
	reserve_record(8 + body);
	unsigned char *p = dx->record + dx->record_length;
	// The marker stands where a data item has its length, which is how apply_data_record tells the
	// two kinds apart.
	put32(p, static_cast<std::uint32_t>(COMMS_DIGEST_ITEM));
	put32(p + 4, static_cast<std::uint32_t>(body));
	put32(p + 8, static_cast<std::uint32_t>(digest.sum));
	put32(p + 12, static_cast<std::uint32_t>(digest.sum >> 32));
	put32(p + 16, static_cast<std::uint32_t>(digest.entities));
	put32(p + 20, static_cast<std::uint32_t>(aside.size()));
	for (std::size_t i = 0; i < aside.size(); i++)
		put32(p + 24 + 4 * i, static_cast<std::uint32_t>(aside[i]));
	dx->record_length += 8 + body;
	dx->record_items++;
}

// Whether a client takes the group stream and so compares the digest. A machine out of
// any session (the session screen runs the exchange too) makes none: a record sent to no
// group uses up a group packet number, and a server would hold the browse request that
// follows behind that packet for good.
int group_stream_taken(void)
{
	for (comms_connection *c = get_comms_connection_list(); c; c = c->next)
	{
		// send_campaign_data sets the number needed from, so a client that has only browsed does
		// not count, nor does one already dropped.
		if (!c->dropped && c->group_packets_needed_from >= 0)
			return 1;
	}
	return 0;
}

// A client asks for the session afresh, as a late joiner gets it; group packets wait
// until the number to go on from comes with it.
void start_repair(comms_connection *c)
{
	// Makes take_campaign_data empty the old world and skip joining the group, and stops further
	// digests from being compared until the stream has restarted.
	dx->repairing = 1;
	dx->repaired_before = 1;
	dx->repairs++;
	dx->last_repair_time = get_system_milliseconds();
	c->expected_group_packet_number = 0;
	// The transfer is accepted only in this state, so it is set before the request goes out.
	dx->join_state = COMMS_JOIN_REQUESTED;
	send_comms_data(get_server_id(), PACKET_TYPE_CAMPAIGN_DATA_REQUEST, nullptr, 0, SEND_TYPE_PERSONAL);
}

// The server's digest, compared with this world at the same point of the stream.
void take_digest(comms_connection *c, const unsigned char *body, int length)
{
	// The count of indices lies in bytes 12 to 15, so a shorter body cannot even be measured.
	if (length < 16)
	{
		drop_message(COMMS_MESSAGE_DROP_BAD_LENGTH);
		return;
	}
	int count = load_le_int32(body + 12);
	// The count is bounded before it is multiplied, and the length must then match exactly: three
	// indices need 28 bytes.
	if (count < 0 || count > COMMS_MAX_DIGEST_ASIDE || length != 16 + 4 * count)
	{
		drop_message(COMMS_MESSAGE_DROP_BAD_VALUE);
		return;
	}
	// Until the join or the repair is complete this world is not expected to match, so the digest
	// is passed over without being counted.
	if (dx->join_state != COMMS_JOIN_IN_SESSION || dx->repairing)
		return;
	// In flight a client moves the world's entities itself between the server's messages,
	// so its world cannot match the server's byte for byte there: only a client that is
	// not flying compares.
	if (game_status == GAME_STATUS_INITIALISED)
		return;
	// Each half goes through an unsigned 32-bit type first; a low half with its top bit set would
	// otherwise spread its sign over the high half.
	comms_world_digest theirs{static_cast<std::uint32_t>(load_le_int32(body)) | static_cast<std::uint64_t>(static_cast<std::uint32_t>(load_le_int32(body + 4))) << 32,
		load_le_int32(body + 8)};
	std::vector<int> aside(static_cast<std::size_t>(count));
	for (int i = 0; i < count; i++)
		aside[static_cast<std::size_t>(i)] = load_le_int32(body + 16 + 4 * i);
	// a digest made before the server knew our gunship counts it as the server has it,
	// and we are ahead on it: that one cannot be compared
	if (dx->own_gunship >= 0 && std::find(aside.begin(), aside.end(), dx->own_gunship) == aside.end())
		return;
	// Leaves out the same indices as the server did, so both sums cover the same part of the
	// world.
	comms_world_digest ours = get_comms_world_digest(aside.data(), count);
	dx->digests_compared++;
	if (ours.sum == theirs.sum && ours.entities == theirs.entities)
		return;
	dx->divergences++;
	char why[160];
	std::snprintf(why, sizeof why, "This machine's world differs from the server's (%d entities here, %d there): it is sent again",
		ours.entities, theirs.entities);
	// The game hears of each divergence, also when no fresh transfer is asked for.
	if (comms_data_exchange_game.session_diverged)
		comms_data_exchange_game.session_diverged(why);
	// a world that differs again at once is said so, but not sent again before its time
	if (!dx->repaired_before || static_cast<std::int32_t>(get_system_milliseconds() - dx->last_repair_time) >= COMMS_REPAIR_INTERVAL)
		start_repair(c);
}

// The entity comms messages of every item of a record: a record holds more than one
// when an exchange flushed the open batch while it handled messages. A digest item is
// compared where it stands.
void apply_data_record(comms_connection *c, const unsigned char *data, int length)
{
	// Only a server restricts the sender to its own entities; a client takes what its server says.
	// Both settings are undone after the loop, which is why bad items end in break and not in
	// return.
	applying_connection = get_comms_model() == COMMS_MODEL_SERVER ? c : nullptr;
	set_entity_comms_sender_check(get_comms_model() == COMMS_MODEL_SERVER ? applying_client_owns : nullptr);
	// Steps over the items by their lengths: a data item of 10 bytes moves at from 0 to 14, a
	// digest with a 24-byte body by 32.
	for (int at = 0; at < length;)
	{
		// With fewer than 4 bytes left there is no header to read, and the -2 leads to the bad
		// length drop.
		int n = length - at >= 4 ? load_le_int32(data + at) : -2;
		if (n == COMMS_DIGEST_ITEM)
		{
			int body = length - at >= 8 ? load_le_int32(data + at + 4) : -1;
			// The body is compared with the bytes left after its 8-byte header, so no sum of
			// received numbers can overflow.
			if (body < 0 || body > length - at - 8)
			{
				drop_message(COMMS_MESSAGE_DROP_BAD_LENGTH);
				break;
			}
			if (!is_server())
				take_digest(c, data + at + 8, body);
			// A server steps over a digest without comparing it.
			at += 8 + body;
			continue;
		}
		if (n < 0 || n > length - at - 4)
		{
			// After a wrong length the start of the next item is unknown, so the rest of the
			// record is given up. Items before it have been applied already.
			drop_message(COMMS_MESSAGE_DROP_BAD_LENGTH);
			break;
		}
		open_unpack_buffer(data + at + 4, n);
		receive_entity_comms_messages();
		close_unpack_buffer();
		at += 4 + n;
	}
	set_entity_comms_sender_check(nullptr);
	applying_connection = nullptr;
}

int is_server(void)
{
	return get_comms_model() == COMMS_MODEL_SERVER;
}

}  // namespace

// Accepts the usual maps prefix once, at the very start, and checks what follows as an ordinary
// name. The prefix alone is refused, its remainder being empty, and a parent step elsewhere is
// refused too.
int check_comms_received_map_directory(const char *name, int size)
{
	// the maps lie beside the program's folder: their one parent step is the usual one
	static const char maps[] = "..\\common\\maps\\";
	// Fifteen characters, the terminator not counted; the size allowed for the rest shrinks by as
	// many.
	const int prefix = static_cast<int>(sizeof maps) - 1;
	if (strnlen(name, static_cast<std::size_t>(size)) < static_cast<std::size_t>(size) && std::strncmp(name, maps, prefix) == 0)
		return check_comms_received_name(name + prefix, size - prefix, 0);
	return check_comms_received_name(name, size, 0);
}

// Accepts a relative path that stays below its folder: "maps\a.txt" passes, while "a\..\b", "a\\b"
// and "a\" are refused. A name without a terminator within size is refused as well.
int check_comms_received_name(const char *name, int size, int empty_allowed)
{
	int n = static_cast<int>(strnlen(name, static_cast<std::size_t>(size)));
	if (n >= size)
		return 0;
	if (n == 0)
		return empty_allowed;
	if (name[0] == '\\' || name[0] == '/')
		return 0;
	// each part between separators: not empty, not "." or "..", nothing outside printing ASCII
	int part = 0;
	// Runs on to the terminator, which ends the last part and has it checked like the others.
	for (int i = 0; i <= n; i++)
	{
		char ch = name[i];
		if (ch == '\\' || ch == '/' || ch == '\0')
		{
			if (part == 0)
				return 0;
			// The part that has just ended; part is its length, so start lies inside the name.
			const char *start = name + i - part;
			if ((part == 1 && start[0] == '.') || (part == 2 && start[0] == '.' && start[1] == '.'))
				return 0;
			part = 0;
			continue;
		}
		// Refusing the colon keeps out drive letters. Bytes above 127 fail one of the first two
		// tests, whether char is signed or not.
		if (ch < ' ' || ch > '~' || ch == ':' || ch == '*' || ch == '?' || ch == '"' || ch == '<' || ch == '>' || ch == '|')
			return 0;
		part++;
	}
	return 1;
}

void initialise_comms_data_exchange(void)
{
	// At least 16, as reserve_record can only double a size above zero.
	dx->record_size = std::max(command_line.command_line_comms_data_record_size, 16);
	dx->record = static_cast<unsigned char *>(std::malloc(static_cast<std::size_t>(dx->record_size)));
	ASSERT(dx->record);
	reset_comms_data_record();
	dx->pack_buffer_size = std::max(command_line.command_line_comms_pack_buffer_size, 16);
	dx->pack_buffer = static_cast<unsigned char *>(std::calloc(static_cast<std::size_t>(dx->pack_buffer_size), 1));
	ASSERT(dx->pack_buffer);
	// The buffer stays open between exchanges, so entity messages sent at any time have a batch to
	// go into.
	open_pack_buffer(dx->pack_buffer, dx->pack_buffer_size);
	set_entity_comms_packer(pack_when_connected);
	comms_game.reset_comms_data_record = reset_comms_data_record;
	comms_game.release_connection_player = release_connection_player;
	// Does nothing for a client already out of its session, so the game is not told twice.
	comms_game.give_up_session = [](const char *why) {
		if (dx->join_state != COMMS_JOIN_NONE)
			leave_session(COMMS_RESULT_KIND_SERVER_LOST, why);
	};
	// The larger of the option and 1 guards the division; a rate of 10 gives 0.1.
	register_update_function(update_comms_data_exchange, 1.0f / static_cast<float>(std::max(command_line.command_line_max_update_rate, 1)), 1.0f);
}

void deinitialise_comms_data_exchange(void)
{
	// First of all, so that no exchange is called on buffers about to be freed.
	unregister_update_function(update_comms_data_exchange);
	if (dx->pack_buffer)
	{
		// The open buffer is closed and the packer removed while the memory still exists. With no
		// pack buffer there is nothing open to close.
		close_pack_buffer();
		set_entity_comms_packer(nullptr);
	}
	std::free(dx->record);
	std::free(dx->pack_buffer);
	// Cleared so that a second call finds nothing to close and frees only null.
	dx->record = nullptr;
	dx->pack_buffer = nullptr;
	dx->record_size = 0;
	dx->record_length = 0;
	dx->record_items = 0;
}

void reset_comms_data_record(void)
{
	// Also callable without a record, as it is handed to the comms code as a hook.
	if (dx->record)
		std::memset(dx->record, 0, static_cast<std::size_t>(dx->record_size));
	dx->record_length = 0;
	dx->record_items = 0;
}

void add_comms_data_record_item(const void *data, int length)
{
	ASSERT(dx->record && length >= 0);
	// Four more than the data, for the length in front of it: 10 bytes of data use 14 of the
	// record. With a length of 0 data is not read and may be null.
	reserve_record(length + 4);
	put32(dx->record + dx->record_length, static_cast<std::uint32_t>(length));
	if (length > 0)
		std::memcpy(dx->record + dx->record_length + 4, data, static_cast<std::size_t>(length));
	dx->record_length += length + 4;
	dx->record_items++;
}

void send_comms_data_record(void)
{
	// An empty record is not sent, so a quiet exchange uses up no group packet number. The send
	// type is group on a client too, though its destination is the server alone.
	if (dx->record_length > 0)
		send_comms_data(get_comms_data_destination(), PACKET_TYPE_DATA, dx->record, dx->record_length, SEND_TYPE_GROUP);
}

int get_comms_data_destination(void)
{
	// A server speaks to the whole group, a client to its server only.
	return is_server() ? static_cast<int>(get_direct_play_group_id()) : get_server_id();
}

int get_comms_data_record_length(void)
{
	return dx->record_length;
}

int get_comms_data_record_item_count(void)
{
	return dx->record_items;
}

namespace {

// Steps 2 to 4 of an exchange: the open batch ends and goes into the record.
void move_pack_buffer_to_record(void)
{
	if (!dx->pack_buffer)
		return;
	// The end message closes a batch that holds something; an idle batch stays empty and adds no
	// item.
	if (get_pack_buffer_bit_size() > 0)
		transmit_entity_comms_message(ENTITY_COMMS_END, nullptr);
	int n = close_pack_buffer();
	if (n > 0)
		add_comms_data_record_item(dx->pack_buffer, n);
	std::memset(dx->pack_buffer, 0, static_cast<std::size_t>(n > 0 ? n : 0));
	// Opened again at once over zeroed bytes, so that messages made while others are handled are
	// kept for the next flush.
	open_pack_buffer(dx->pack_buffer, dx->pack_buffer_size);
}

}  // namespace

void update_comms_data_exchange(void)
{
	if (!comms_on())
		return;
	// The batch and the digest are taken before anything is received, since applying received
	// messages changes the world the digest has to sum.
	move_pack_buffer_to_record();
	// the digest stands right behind the messages that made the world it sums
	if (is_server() && static_cast<std::int32_t>(get_system_milliseconds() - dx->next_digest_time) >= 0 && group_stream_taken())
	{
		add_digest_item();
		// Moved on only when a digest was made: with nobody to compare it stays due, and goes out
		// at the first exchange with a client in the stream.
		dx->next_digest_time = get_system_milliseconds() + COMMS_DIGEST_INTERVAL;
	}
	receive_comms_data();
	process_comms_data_exchange();
	// Sent after the processing, so it takes along any item added to the record in the meantime.
	send_comms_data_record();
	reset_comms_data_record();
	trim_comms_sent_list(comms_resend_list_size);
}

// Sends what is pending and receives nothing, so it can be called from inside the handling of a
// message, as send_campaign_data does.
void update_client_comms_data_exchange(void)
{
	move_pack_buffer_to_record();
	send_comms_data_record();
	reset_comms_data_record();
}

void poll_comms_data_exchange(void)
{
	std::uint32_t now = get_system_milliseconds();
	// The signed difference holds across the wrap of the millisecond counter: with now 16 before
	// the wrap and the next poll 5 after it, the result is -21 and the poll waits.
	if (static_cast<std::int32_t>(now - dx->next_poll_time) >= 0)
	{
		update_comms_data_exchange();
		// Counted from the time read before the exchange, so the length of the exchange is part of
		// the 200 milliseconds.
		dx->next_poll_time = now + 200;
		update_delta_time();
	}
}

// Returns 1 on each path; whether the session came up shows in the state's flags, not in the
// result.
int open_server_comms_session(void)
{
	direct_play_state_record *state = get_direct_play_state();
	if (!state || !(state->flags & DIRECT_PLAY_FLAG_COMMS_ON))
		return 1;
	// a host of the front end's own campaign has no chosen session: its game type names it,
	// and the session lists of the others show only sessions of their own game type
	int game_type = state->chosen_session ? static_cast<int>(state->chosen_session->user_value) : gametype;
	// An open session is kept with its group and players, and only its game type is renewed.
	if (state->session_open)
	{
		set_direct_play_session_user_value(game_type);
		return 1;
	}
	close_direct_play_session();
	// Each step runs only if the one before it succeeded, ending with the player whose id becomes
	// the server id.
	if (create_direct_play_session(game_type) && update_direct_play_session_description() && create_direct_play_group() &&
		create_direct_play_player())
	{
		set_server_id(static_cast<int>(get_direct_play_player_id()));
		return 1;
	}
	if (!state->session_open)
		state->flags &= ~DIRECT_PLAY_FLAG_COMMS_ON;
	return 1;
}

// Returns 0 only when the connection has been unregistered, after which the caller must not touch
// c. Handled and dropped messages both return 1.
int handle_comms_message(comms_connection *c, int type, int sender, const unsigned char *data, int length)
{
	// the messages each type must hold (-1: any length)
	// (a dropped packet may say why in 4 bytes)
	static const int lengths[NUM_PACKET_TYPES] = {-1, -1, 12, -1, 36, 0, 0, 8, -1, 4, 4, -1, 4, -1, 0, -1};
	// Comes before the table is read, as type is its index.
	if (type <= PACKET_TYPE_NONE || type >= NUM_PACKET_TYPES || type == PACKET_TYPE_RESERVED_1 || type == PACKET_TYPE_RESERVED_13)
		return drop_message(COMMS_MESSAGE_DROP_OUT_OF_TURN);
	if (length < 0 || (lengths[type] >= 0 && length != lengths[type]))
		return drop_message(COMMS_MESSAGE_DROP_BAD_LENGTH);

	// Never set on a server, so the cases that ask for it are a client's alone.
	int from_server = !is_server() && sender == get_server_id();
	// a client the server gave up is heard only when it leaves
	if (is_server() && c && c->dropped && type != PACKET_TYPE_LEAVING)
		return drop_message(COMMS_MESSAGE_DROP_OUT_OF_TURN);
	switch (type)
	{
		case PACKET_TYPE_RESEND_REQUEST:
			resend_comms_packet(sender, load_le_int32(data), load_le_int32(data + 4), load_le_int32(data + 8));
			return 1;

		case PACKET_TYPE_BROWSE_REQUEST:
			// The browse request goes to the whole group, so other clients hear it too; they pass
			// over it without counting a drop.
			if (!is_server())
				return 1;
			// One answer per connection, since packing the whole world for each repeated request
			// would be costly.
			if (!c->session_information_sent)
			{
				c->session_information_sent = 1;
				send_session_information(sender);
			}
			return 1;

		case PACKET_TYPE_SESSION_INFORMATION:
			if (is_server() || dx->join_state != COMMS_JOIN_BROWSING)
				return drop_message(COMMS_MESSAGE_DROP_OUT_OF_TURN);
			take_session_information(sender, data, length);
			return 1;

		case PACKET_TYPE_CAMPAIGN_DATA_REQUEST:
			if (!is_server())
				return drop_message(COMMS_MESSAGE_DROP_OUT_OF_TURN);
			send_campaign_data(c, sender);
			return 1;

		case PACKET_TYPE_CAMPAIGN_DATA:
			if (!from_server || dx->join_state != COMMS_JOIN_REQUESTED)
				return drop_message(COMMS_MESSAGE_DROP_OUT_OF_TURN);
			take_campaign_data(data, length);
			return 1;

		case PACKET_TYPE_GROUP_PACKET_NUMBER:
		{
			if (!from_server || dx->join_state != COMMS_JOIN_LOADED)
				return drop_message(COMMS_MESSAGE_DROP_OUT_OF_TURN);
			int number = load_le_int32(data);
			// Zero is what start_repair sets as the expected number while it waits, so only a
			// number above it can restart the stream.
			if (number <= 0)
				return drop_message(COMMS_MESSAGE_DROP_BAD_VALUE);
			restart_comms_group_stream(c, number);
			dx->join_state = COMMS_JOIN_IN_SESSION;
			// Returns the same 4 bytes as the first number wanted, to get the group packets sent
			// since the world was packed.
			send_comms_data(get_server_id(), PACKET_TYPE_GROUP_RESEND_REQUEST, data, 4, SEND_TYPE_PERSONAL);
			if (dx->repairing)
			{
				// Cleared only now that the stream runs again, which lets digests be compared once
				// more.
				dx->repairing = 0;
				if (comms_data_exchange_game.session_repaired)
					comms_data_exchange_game.session_repaired();
			}
			return 1;
		}

		case PACKET_TYPE_GROUP_RESEND_REQUEST:
		{
			if (!is_server())
				return drop_message(COMMS_MESSAGE_DROP_OUT_OF_TURN);
			int first = load_le_int32(data);
			// A number equal to the counter is valid and means that nothing has been missed.
			if (first < 0 || first > get_group_packet_counter())
				return drop_message(COMMS_MESSAGE_DROP_BAD_VALUE);
			resend_group_packets(sender, first);
			return 1;
		}

		case PACKET_TYPE_GUNSHIP_REQUEST:
		{
			if (!is_server())
				return drop_message(COMMS_MESSAGE_DROP_OUT_OF_TURN);
			int gunship_type = load_le_int32(data);
			int index = load_le_int32(data + 4);
			// Index 0 passes unchecked, because send_comms_gunship_request sends it when no
			// particular gunship is named.
			if (gunship_type < 0 || gunship_type > 1 || (index != 0 && !check_entity_index(index)))
				return drop_message(COMMS_MESSAGE_DROP_BAD_VALUE);
			answer_gunship_request(c, sender, gunship_type, index);
			return 1;
		}

		case PACKET_TYPE_GUNSHIP_REFUSED:
			if (!from_server || dx->join_state != COMMS_JOIN_IN_SESSION)
				return drop_message(COMMS_MESSAGE_DROP_OUT_OF_TURN);
			if (comms_data_exchange_game.gunship_refused)
				comms_data_exchange_game.gunship_refused();
			return 1;

		case PACKET_TYPE_GUNSHIP_ASSIGNED:
			if (!from_server || dx->join_state != COMMS_JOIN_IN_SESSION)
				return drop_message(COMMS_MESSAGE_DROP_OUT_OF_TURN);
			take_gunship_assignment(data);
			return 1;

		case PACKET_TYPE_DROPPED:
		{
			if (length != 0 && length != 4)
				return drop_message(COMMS_MESSAGE_DROP_BAD_LENGTH);
			if (!from_server)
				return drop_message(COMMS_MESSAGE_DROP_OUT_OF_TURN);
			// told already as it arrived
			if (dx->join_state == COMMS_JOIN_NONE)
				return 1;
			int reason = length == 4 ? load_le_int32(data) : COMMS_DROPPED_UNSPECIFIED;
			// An unknown reason becomes the unspecified one, which also keeps the index inside the
			// table of texts.
			if (reason < 0 || reason >= NUM_COMMS_DROPPED_REASONS)
				reason = COMMS_DROPPED_UNSPECIFIED;
			leave_session(COMMS_RESULT_KIND_SERVER_LOST, comms_dropped_reason_texts[reason]);
			return 1;
		}

		case PACKET_TYPE_LEAVING:
			if (is_server())
			{
				// The player's places are freed before the connection that names them is
				// unregistered.
				release_connection_player(c);
				unregister_connection(c->connection_id);
				return 0;
			}
			if (!from_server)
				return drop_message(COMMS_MESSAGE_DROP_OUT_OF_TURN);
			leave_session(COMMS_RESULT_KIND_SERVER_LEFT, nullptr);
			return 1;

		case PACKET_TYPE_DATA:
			// a client takes the server's data once it has the world, and nobody else's
			if (!is_server() && (!from_server || dx->join_state < COMMS_JOIN_LOADED))
				return drop_message(COMMS_MESSAGE_DROP_OUT_OF_TURN);
			apply_data_record(c, data, length);
			c->message_length = 0;
			return 1;

		default:
			return drop_message(COMMS_MESSAGE_DROP_OUT_OF_TURN);
	}
}

void process_comms_data_exchange(void)
{
	for (comms_connection *c = get_comms_connection_list(); c;)
	{
		// Read before any message is handled, because a leaving client's connection is
		// unregistered inside the loop.
		comms_connection *next = c->next;
		bool gone = false;
		// For each connection the group messages are drained first, then the personal ones.
		for (int kind : {SEND_TYPE_GROUP, SEND_TYPE_PERSONAL})
		{
			int sender = 0, length = 0;
			unsigned char *data = nullptr;
			for (;;)
			{
				int type = get_next_comms_message(kind, c, &sender, &data, &length);
				if (type == PACKET_TYPE_NONE)
					break;
				if (!handle_comms_message(c, type, sender, data, length))
				{
					gone = true;
					break;
				}
				if (type == PACKET_TYPE_LEAVING)
					break;
			}
			if (gone)
				break;
		}
		// One rule on both sides: a peer is given up when more than comms_rerequest_limit
		// rounds of resend requests went to it unanswered and nothing at all was heard
		// from it for comms_timeout seconds: an outage of the link shorter than that
		// loses nobody. The server drops the client, again at every pass; a client leaves.
		const bool silent = static_cast<std::int32_t>(get_system_milliseconds() - c->last_receive_time) > comms_timeout * 1000;
		if (!gone && c->unanswered_requests > comms_rerequest_limit && silent)
		{
			if (is_server())
				drop_comms_connection(c, COMMS_DROPPED_NO_ANSWER);
			else if (c->connection_id == get_server_id() && dx->join_state >= COMMS_JOIN_REQUESTED)
				leave_session(COMMS_RESULT_KIND_SERVER_LOST, "Left the session: the server stopped answering");
		}
		c = next;
	}
}

void send_comms_browse_request(void)
{
	dx->join_state = COMMS_JOIN_BROWSING;
	// Sent to the group with destination 0, as the server's id is learnt only from its answer.
	send_comms_data(0, PACKET_TYPE_BROWSE_REQUEST, nullptr, 0, SEND_TYPE_GROUP);
}

void send_comms_campaign_data_request(void)
{
	// Set before the request, since the transfer is accepted only in this state. Here repairing is
	// not set by the call, unlike in start_repair.
	dx->join_state = COMMS_JOIN_REQUESTED;
	send_comms_data(get_server_id(), PACKET_TYPE_CAMPAIGN_DATA_REQUEST, nullptr, 0, SEND_TYPE_PERSONAL);
}

void send_comms_gunship_request(int gunship_type, entity *gunship)
{
	// The server insists on these 36 bytes but reads only the first 8, type and index; bytes not
	// written stay zero. A null gunship sends index 0.
	unsigned char payload[36] = {};
	put32(payload, static_cast<std::uint32_t>(gunship_type));
	put32(payload + 4, static_cast<std::uint32_t>(gunship ? get_local_entity_index(gunship) : 0));
	put32(payload + 8, static_cast<std::uint32_t>(gunship ? get_local_entity_int_value(gunship, INT_TYPE_PILOT_RANK) : 0));
	put32(payload + 20, static_cast<std::uint32_t>(gunship ? get_local_entity_int_value(gunship, INT_TYPE_SIDE) : 0));
	put32(payload + 32, get_direct_play_player_id());
	send_comms_data(get_server_id(), PACKET_TYPE_GUNSHIP_REQUEST, payload, sizeof payload, SEND_TYPE_PERSONAL);
}

void send_comms_leaving(entity *gunship)
{
	unsigned char payload[4];
	put32(payload, static_cast<std::uint32_t>(get_local_entity_safe_index(gunship)));
	send_comms_data(get_server_id(), PACKET_TYPE_LEAVING, payload, sizeof payload, SEND_TYPE_PERSONAL);
	// The leave hook is not called here, so the caller sees to the game's side of leaving.
	dx->join_state = COMMS_JOIN_NONE;
}

int get_comms_join_state(void)
{
	return dx->join_state;
}

void set_comms_join_state(int state)
{
	// Sets the state alone: no message is sent and no hook runs, but it decides which messages are
	// accepted next.
	dx->join_state = state;
}

const comms_campaign_description *get_comms_campaign_description(void)
{
	// Points into the selected context: the contents change with the next accepted session
	// information, and the pointer dies with the context.
	return &dx->campaign;
}

int get_comms_browse_player_count(void)
{
	return dx->browse_players;
}

// Adds up one hash per entity, so two machines agree even when their entity lists run in different
// orders. Entities whose index is in aside are neither summed nor counted.
comms_world_digest get_comms_world_digest(const int *aside, int aside_count)
{
	comms_world_digest digest{};
	std::vector<unsigned char> scratch(4096);
	for (entity *en = get_local_entity_list(); en; en = get_local_entity_succ(en))
	{
		int index = get_local_entity_index(en);
		if (std::find(aside, aside + std::max(aside_count, 0), index) != aside + std::max(aside_count, 0))
			continue;
		int n;
		for (;;)
		{
			open_pack_buffer(scratch.data(), static_cast<int>(scratch.size()));
			// each machine advances its clocks, timers, positions and attitudes itself
			// between the server's updates, and a client holds them as the wire rounded
			// them: only the discrete part of the form can match byte for byte
			set_pack_buffer_discrete_only();
			pack_local_entity_data(en, PACK_MODE_JOIN_TRANSFER);
			// An entity that overflows the scratch buffer is packed again from the start in one
			// twice as large; the larger buffer serves the entities after it too.
			int overflow = get_pack_buffer_overflow();
			n = close_pack_buffer();
			if (!overflow)
				break;
			scratch.assign(scratch.size() * 2, 0);
		}
		if (n <= 0)
			continue;
		// the index and the entity's bytes
		digest_hash h;
		// With the index in the hash, two entities that exchanged their contents still change the
		// sum.
		h.add_word(static_cast<unsigned>(index));
		for (int i = 0; i < n; i++)
			h.add(scratch[static_cast<std::size_t>(i)]);
		// Unsigned, so overflow wraps the same way on each machine.
		digest.sum += h.value;
		digest.entities++;
		// Only the bytes used are cleared, so the next entity is again packed over zeros.
		std::fill(scratch.begin(), scratch.begin() + n, 0);
	}
	return digest;
}

int get_comms_digests_compared(void)
{
	return dx->digests_compared;
}

int get_comms_divergences(void)
{
	return dx->divergences;
}

int get_comms_repairs(void)
{
	return dx->repairs;
}

void forget_comms_session(void)
{
	clear_comms_packet_lists();
	clear_comms_rerequest_list();
	// Takes the head anew each time, as the connection just unregistered cannot be followed to its
	// successor.
	while (comms_connection *c = get_comms_connection_list())
		unregister_connection(c->connection_id);
	set_server_id(0);
	reinitialise_world();
	dx->join_state = COMMS_JOIN_NONE;
	// Left set, it would make the next join pass for a repair and skip joining the group.
	dx->repairing = 0;
}

int get_comms_message_drop_count(int reason)
{
	return reason >= 0 && reason < NUM_COMMS_MESSAGE_DROP_REASONS ? dx->drops[reason] : 0;
}

comms_data_exchange_context *create_comms_data_exchange_context(void)
{
	// Comes without buffers: select it, then call initialise_comms_data_exchange to give it some.
	// The caller owns it and returns it to destroy_comms_data_exchange_context.
	return new comms_data_exchange_context{};
}

void destroy_comms_data_exchange_context(comms_data_exchange_context *context)
{
	// Moved off the context before it is freed, so dx does not dangle. Only contexts from
	// create_comms_data_exchange_context may be passed, or null.
	if (dx == context)
		dx = &own_context;
	if (context)
	{
		std::free(context->record);
		std::free(context->pack_buffer);
	}
	delete context;
}

void select_comms_data_exchange_context(comms_data_exchange_context *context)
{
	// Only the pointer moves. The hooks, the options and the connection being applied are not part
	// of a context and stay common to them all.
	dx = context ? context : &own_context;
}
