// Whole peers in one process on 127.0.0.1, each with its transport, comms, world and
// data exchange: clients browse a running game, join it, catch up and stay in step with
// the server's world through minutes of changes while packets are lost; and the packets
// of the join that arrive out of turn, too short or with unusable values change nothing.
//
// The sessions under loss read these settings from the environment:
//   FX_JOIN_LOSS      share of packets lost both ways, default 0.1
//   FX_JOIN_SEED      seed of the loss, default 26
//   FX_JOIN_PEERS     peers of the three-peer session, the server among them (3 or more;
//                     the clients after the first join late, one after another)
//   FX_JOIN_SECONDS   game seconds of changes, default 120
//   FX_JOIN_DEBUG     set: a client whose world differs prints what differs from the
//                     server's world as it was when the digest was made
// JoinTest.Soak* runs only when FX_JOIN_SOAK is set (scripts/soak_join.sh sets it): three
// peers, one joining late, at 20% loss for 10 minutes of game time.

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <map>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "engine/system/timing.h"

#include "engine/platform/net.h"
#include "engine/platform/testing/seams.h"
#include "engine/terrain/terrain_types.h"
#include "source/comms/data_exchange.h"
#include "source/entity/entity_types.h"
#include "source/entity/mobile/aircraft/fixwing/fixwing.h"
#include "source/entity/mobile/aircraft/helicop/helicop.h"
#include "source/entity/mobile/weapon/weapon.h"
#include "source/entity/special/camera/camera.h"
#include "source/entity/special/effect/effect.h"
#include "source/entity/special/force/force.h"
#include "source/entity/special/session/session.h"
#include "source/entity/system/en_comms.h"
#include "source/entity/system/en_create.h"
#include "source/entity/system/en_funcs.h"
#include "source/entity/system/en_list.h"
#include "source/entity/system/en_main.h"
#include "source/entity/system/en_pack.h"
#include "source/entity/system/en_world.h"
#include "source/global/game_state.h"
#include "source/options.h"
#include "tests/entity/entity_fixture.h"
#include "tests/net/peers.h"
#include "tests/terrain/terrain_fixture.h"

namespace {

constexpr int tick_ms = 1000 / 15;

double setting(const char *name, double fallback)
{
	const char *text = std::getenv(name);
	return text && *text ? std::atof(text) : fallback;
}

struct game_peer
{
	const char *name = "";
	test_peer net;
	entity_context *world = nullptr;
	comms_data_exchange_context *exchange = nullptr;
	// what the game hooks saw
	std::vector<std::string> information;
	std::vector<std::string> messages;
	int left = 0;
	entity *gunship = nullptr;
	entity *pilot = nullptr;
	int refused = 0;
	int gunship_asked = 0;
	// the world was found to differ from the server's, and sent again
	int diverged = 0;
	int repaired = 0;
};

game_peer *current;
game_peer *debug_server;
std::map<int, std::vector<std::string>> debug_snapshots;

void select_game_peer(game_peer &peer)
{
	current = &peer;
	select_test_peer(peer.net);
	select_entity_context(peer.world);
	select_comms_data_exchange_context(peer.exchange);
}

std::mt19937_64 loss_random;
double loss_share;

int lose_at_random(std::uint32_t, std::uint32_t, const void *, std::size_t)
{
	return std::uniform_real_distribution<double>(0.0, 1.0)(loss_random) < loss_share ? NET_FILTER_LOSE : NET_FILTER_DELIVER;
}

// Whether the worlds hold real helicopters beside the test types, and jets and weapons.
bool with_helicopters;
bool with_jets_and_weapons;

void install_session_test_types(void)
{
	install_test_entity_types();
	install_test_owner_packing();
	if (with_helicopters)
	{
		overload_helicopter_functions();
		overload_helicopter_message_responses();
	}
	if (with_jets_and_weapons)
	{
		overload_fixed_wing_functions();
		overload_fixed_wing_message_responses();
		overload_weapon_functions();
		overload_weapon_message_responses();
	}
}

// The update list as this machine holds it: each member's index once, in index order;
// consistent is cleared when a member names another owner, a pred that is not the one
// before it, or comes round again.
std::vector<int> read_update_list(bool *consistent)
{
	std::vector<int> members;
	std::vector<char> seen((std::size_t)TEST_ENTITY_COUNT, 0);
	*consistent = true;
	entity *update = get_update_entity();
	entity *pred = nullptr;
	for (entity *en = get_local_entity_first_child(update, LIST_TYPE_UPDATE); en; en = get_local_entity_child_succ(en, LIST_TYPE_UPDATE))
	{
		const int index = get_local_entity_index(en);
		if (get_local_entity_parent(en, LIST_TYPE_UPDATE) != update || get_local_entity_child_pred(en, LIST_TYPE_UPDATE) != pred ||
			seen[(std::size_t)index])
		{
			*consistent = false;
			break;
		}
		seen[(std::size_t)index] = 1;
		members.push_back(index);
		pred = en;
	}
	std::sort(members.begin(), members.end());
	return members;
}

void reinitialise_test_world(void)
{
	reinitialise_entity_system();
	install_session_test_types();
}

void start_world(void)
{
	set_map_dimensions(64, 64, 1024);
	initialise_entity_system(TEST_ENTITY_COUNT);
	install_session_test_types();
	create_local_only_entities(0);
}

// Values as the wire carries them, so that the server holds exactly what clients get.
float wire_float(int float_type, float value)
{
	unsigned char bytes[16] = {};
	open_pack_buffer(bytes, sizeof bytes);
	pack_float_value(nullptr, float_type, value);
	int n = close_pack_buffer();
	open_unpack_buffer(bytes, n);
	float result = unpack_float_value(nullptr, float_type);
	close_unpack_buffer();
	return result;
}

vec3d wire_position(vec3d value)
{
	unsigned char bytes[16] = {};
	open_pack_buffer(bytes, sizeof bytes);
	pack_vec3d(nullptr, VEC3D_TYPE_POSITION, &value);
	int n = close_pack_buffer();
	open_unpack_buffer(bytes, n);
	unpack_vec3d(nullptr, VEC3D_TYPE_POSITION, &value);
	close_unpack_buffer();
	return value;
}

void wire_angles(float *heading, float *pitch, float *roll)
{
	unsigned char bytes[16] = {};
	open_pack_buffer(bytes, sizeof bytes);
	pack_attitude_angles(nullptr, *heading, *pitch, *roll);
	int n = close_pack_buffer();
	open_unpack_buffer(bytes, n);
	unpack_attitude_angles(nullptr, heading, pitch, roll);
	close_unpack_buffer();
}

int index_of_parent(entity *en, int list_type)
{
	return get_local_entity_safe_index(get_local_entity_parent(en, list_type));
}

// The world as text, entity by entity (local-only ones aside), for comparing peers.
std::vector<std::string> describe_world(void)
{
	std::vector<std::string> lines;
	char line[512];
	for (int i = 0; i < TEST_ENTITY_COUNT; i++)
	{
		entity *en = get_local_entity_from_index(i);
		int type = get_local_entity_type(en);
		if (type == TEST_THING)
		{
			test_thing_data *t = get_test_thing(en);
			std::snprintf(line, sizeof line, "%d thing alive %d side %d angles %a %a %a radius %a tag %d name '%s' at %a %a %a member %d/%d target %d aircrew %d",
				i, t->alive, t->side, t->heading, t->pitch, t->roll, t->radius, t->tag, t->name, t->position.x, t->position.y, t->position.z,
				index_of_parent(en, LIST_TYPE_MEMBER), get_local_entity_safe_index(get_local_entity_child_pred(en, LIST_TYPE_MEMBER)),
				index_of_parent(en, LIST_TYPE_TARGET), index_of_parent(en, LIST_TYPE_AIRCREW));
			lines.push_back(line);
		}
		else if (type == TEST_OWNER)
		{
			std::string members;
			for (entity *m = get_local_entity_first_child(en, LIST_TYPE_MEMBER); m; m = get_local_entity_child_succ(m, LIST_TYPE_MEMBER))
				members += " " + std::to_string(get_local_entity_index(m));
			lines.push_back(std::to_string(i) + " owner" + members);
		}
	}
	return lines;
}

int count_differences(const std::vector<std::string> &a, const std::vector<std::string> &b, std::string *first)
{
	int differences = 0;
	std::size_t n = std::max(a.size(), b.size());
	for (std::size_t i = 0; i < n; i++)
	{
		const std::string &x = i < a.size() ? a[i] : std::string("(none)");
		const std::string &y = i < b.size() ? b[i] : std::string("(none)");
		if (x != y && differences++ == 0)
			*first = "server: " + x + "\nclient: " + y;
	}
	return differences;
}

struct JoinTest : ::testing::Test
{
	game_peer server, first, second;
	// clients beyond the second (FX_JOIN_PEERS)
	std::deque<game_peer> more;
	std::vector<game_peer *> clients;   // first, second, then the others
	std::vector<int> gunships;          // server indices of the gunships, each with one crew
	std::vector<int> owners;
	std::vector<int> changeable;        // what the server changes
	std::mt19937 world_random{7};
	int world_size = 0;
	int made = 0, destroyed = 0;

	// the protocol had work to do: packets were lost and sent again
	void expect_losses_were_mended(void)
	{
		int resent = 0;
		for (game_peer *peer : all_peers())
		{
			select_game_peer(*peer);
			resent += get_comms_resent_packet_count();
		}
		EXPECT_GT(resent, 0);
		EXPECT_GT(made, 0);
		EXPECT_GT(destroyed, 0);
		EXPECT_GT(world_size, 200);
		std::printf("session: %d entities compared, %d made and %d destroyed on the way, %d packets resent\n", world_size, made, destroyed, resent);
	}

	std::vector<game_peer *> all_peers(void)
	{
		std::vector<game_peer *> peers = {&server};
		peers.insert(peers.end(), clients.begin(), clients.end());
		return peers;
	}

	void SetUp() override
	{
		server.name = "server";
		first.name = "first";
		second.name = "second";
		clients = {&first, &second};
		static const char *const names[] = {"third", "fourth", "fifth", "sixth", "seventh", "eighth"};
		int peer_count = std::clamp(static_cast<int>(setting("FX_JOIN_PEERS", 3)), 3, 8);
		for (int i = 3; i < peer_count; i++)
		{
			more.emplace_back();
			more.back().name = names[i - 3];
			clients.push_back(&more.back());
		}
		command_line.command_line_comms_pack_buffer_size = 204800;
		command_line.command_line_comms_data_record_size = 204800;
		command_line.command_line_max_update_rate = 15;
		// the protocol's clock runs far ahead of the wall's: a busy machine that holds the
		// transport back for a moment must not look like a peer gone silent
		comms_timeout = 100000;
		comms_game = {};
		comms_data_exchange_game = {};
		comms_data_exchange_game.reinitialise_entity_system = reinitialise_test_world;
		comms_data_exchange_game.get_campaign_description = [](comms_campaign_description *campaign) {
			std::strcpy(campaign->directory, "MAPS\\MAP1\\CAMP01");
			std::strcpy(campaign->population_file_name, "POPULATE.BIN");
			campaign->planner_x = 1000.0f;
			campaign->planner_z = 2000.0f;
			campaign->planner_zoom = 3;
		};
		comms_data_exchange_game.show_session_information = [](const char *const *lines, int count) {
			current->information.assign(lines, lines + count);
		};
		comms_data_exchange_game.show_session_message = [](const char *text) { current->messages.push_back(text); };
		comms_data_exchange_game.leave_session = [](int kind, const char *why) {
			current->left = kind;
			if (why)
				current->messages.push_back(why);
		};
		comms_data_exchange_game.find_requested_gunship = [](int, int index) {
			entity *en = get_local_entity_safe_ptr(index);
			return en && get_local_entity_type(en) == TEST_THING && get_local_entity_first_child(en, LIST_TYPE_AIRCREW) ? en : nullptr;
		};
		comms_data_exchange_game.gunship_assigned = [](entity *gunship, entity *pilot) {
			current->gunship = gunship;
			current->pilot = pilot;
		};
		comms_data_exchange_game.gunship_refused = [] { current->refused++; };
		comms_data_exchange_game.session_diverged = [](const char *why) {
			current->diverged++;
			current->messages.push_back(why);
			if (std::getenv("FX_JOIN_DEBUG"))
			{
				game_peer *client = current;
				std::vector<std::string> here = describe_world();
				comms_connection *sc = get_connection(get_server_id());
				int number = sc ? sc->expected_group_packet_number - 1 : -1;
				std::vector<std::string> there = debug_snapshots[number];
				std::printf("DIFF at group packet %d (%zu lines)\n", number, there.size());
				select_game_peer(*client);
				int shown = 0;
				for (std::size_t i = 0; i < std::max(here.size(), there.size()) && shown < 12; i++)
				{
					std::string a = i < there.size() ? there[i] : "-", b = i < here.size() ? here[i] : "-";
					if (a != b)
					{
						std::printf("DIFF server: %s\nDIFF %s: %s\n", a.c_str(), client->name, b.c_str());
						shown++;
					}
				}
			}
		};
		comms_data_exchange_game.session_repaired = [] { current->repaired++; };

		for (game_peer *peer : all_peers())
		{
			create_test_peer(peer->net);
			peer->world = create_entity_context();
			peer->exchange = create_comms_data_exchange_context();
			select_game_peer(*peer);
			start_world();
			initialise_comms_data_exchange();
			get_direct_play_state()->flags |= DIRECT_PLAY_FLAG_COMMS_ON;
		}
		debug_server = &server;
		select_game_peer(server);
		open_test_server(server.net, "Join Zone");
		make_server_world();
	}

	void TearDown() override
	{
		net_set_loss_filter(nullptr);
		std::vector<game_peer *> peers = all_peers();
		for (auto it = peers.rbegin(); it != peers.rend(); ++it)
		{
			game_peer *peer = *it;
			select_game_peer(*peer);
			deinitialise_comms_data_exchange();
			set_comms_model(COMMS_MODEL_SERVER);
			set_comms_data_flow(0);
			destroy_all_local_entities();
			deinitialise_entity_system();
			select_entity_context(nullptr);
			destroy_entity_context(peer->world);
			select_comms_data_exchange_context(nullptr);
			destroy_comms_data_exchange_context(peer->exchange);
			destroy_test_peer(peer->net);
		}
		comms_data_exchange_game = {};
		comms_game = {};
		comms_timeout = 120;
		comms_resend_list_bytes = 64 * 1024 * 1024;
		current = nullptr;
		with_helicopters = false;
		with_jets_and_weapons = false;
	}

	vec3d random_position(void)
	{
		std::uniform_real_distribution<float> along(0.0f, 64.0f * 1024.0f - 1.0f), up(0.0f, 3000.0f);
		return wire_position({along(world_random), up(world_random), along(world_random)});
	}

	void make_server_world(void)
	{
		for (int i = 0; i < 6; i++)
			owners.push_back(get_local_entity_index(create_test_owner()));
		for (int i = 0; i < 300; i++)
		{
			entity *owner = get_local_entity_from_index(owners[(std::size_t)i % owners.size()]);
			entity *thing = create_test_thing(-1, owner, i % 3 == 0);
			test_thing_data *t = get_test_thing(thing);
			t->side = i % 4;
			t->radius = wire_float(FLOAT_TYPE_RADIUS, 1.5f + (float)i);
			t->tag = (char)('a' + i % 26);
			std::snprintf(t->name, sizeof t->name, "thing %d", i);
			t->position = random_position();
			changeable.push_back(get_local_entity_index(thing));
		}
		for (std::size_t i = 0; i < std::max<std::size_t>(2, clients.size()); i++)
		{
			entity *gunship = create_test_thing();
			entity *crew = create_test_thing();
			insert_local_entity_into_parents_child_list(crew, LIST_TYPE_AIRCREW, gunship, nullptr);
			get_test_thing(gunship)->position = random_position();
			gunships.push_back(get_local_entity_index(gunship));
		}
	}

	// What the server's game does in one update: a few changes, each the way the game
	// makes them (client/server functions, and the types' updates for what moves).
	void change_server_world(void)
	{
		std::uniform_int_distribution<int> pick(0, 99);
		for (int n = 0; n < 4; n++)
		{
			if (changeable.empty())
				break;
			std::size_t at = (std::size_t)std::uniform_int_distribution<int>(0, (int)changeable.size() - 1)(world_random);
			entity *en = get_local_entity_from_index(changeable[at]);
			test_thing_data *t = get_test_thing(en);
			int what = pick(world_random);
			if (what < 40)
			{
				t->position = random_position();
				t->heading = (float)pick(world_random) / 50.0f - 1.0f;
				t->pitch = (float)pick(world_random) / 100.0f;
				t->roll = -(float)pick(world_random) / 100.0f;
				wire_angles(&t->heading, &t->pitch, &t->roll);
				transmit_entity_comms_message(ENTITY_COMMS_UPDATE, en);
			}
			else if (what < 55)
				set_client_server_entity_int_value(en, INT_TYPE_SIDE, pick(world_random) % 4);
			else if (what < 62)
				set_client_server_entity_float_value(en, FLOAT_TYPE_RADIUS, wire_float(FLOAT_TYPE_RADIUS, (float)pick(world_random) * 0.25f));
			else if (what < 67)
			{
				char name[32];
				std::snprintf(name, sizeof name, "renamed %d", pick(world_random));
				set_client_server_entity_string(en, STRING_TYPE_FULL_NAME, name);
			}
			else if (what < 72)
				set_client_server_entity_char_value(en, CHAR_TYPE_TAG, (char)('A' + pick(world_random) % 26));
			else if (what < 80)
			{
				entity *owner = get_local_entity_from_index(owners[(std::size_t)pick(world_random) % owners.size()]);
				set_client_server_entity_parent(en, LIST_TYPE_MEMBER, owner);
			}
			else if (what < 86)
			{
				entity *owner = get_local_entity_from_index(owners[(std::size_t)pick(world_random) % owners.size()]);
				vec3d p = random_position();
				entity *made = create_client_server_entity(TEST_THING, -1, ENTITY_ATTR_PARENT, LIST_TYPE_MEMBER, owner, ENTITY_ATTR_INT_VALUE,
					INT_TYPE_SIDE, pick(world_random) % 4, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, (double)p.x, (double)p.y, (double)p.z,
					ENTITY_ATTR_END);
				changeable.push_back(get_local_entity_index(made));
				this->made++;
			}
			else if (what < 92)
			{
				destroy_client_server_entity(en);
				changeable.erase(changeable.begin() + (std::ptrdiff_t)at);
				destroyed++;
			}
			else if (what < 94)
				kill_client_server_entity(en);
			else
			{
				entity *target = get_local_entity_from_index(changeable[(std::size_t)pick(world_random) % changeable.size()]);
				if (target != en)
					set_client_server_entity_parent(en, LIST_TYPE_TARGET, target);
			}
		}
	}

	// A client flies its gunship once it has one, and now and then asks for a change to it.
	void change_client_world(game_peer &peer, int tick)
	{
		if (!peer.gunship)
			return;
		test_thing_data *t = get_test_thing(peer.gunship);
		t->position = wire_position({t->position.x + 7.0f, 100.0f + (float)(tick % 50), t->position.z + 3.0f});
		t->heading = (float)(tick % 60) / 30.0f - 1.0f;
		wire_angles(&t->heading, &t->pitch, &t->roll);
		transmit_entity_comms_message(ENTITY_COMMS_UPDATE, peer.gunship);
		if (tick % 45 == 0)
			set_client_server_entity_int_value(peer.gunship, INT_TYPE_SIDE, (tick / 45) % 4);
	}

	void start_join(game_peer &client)
	{
		enter_test_session(client.net, server.net);
		select_game_peer(client);
		set_comms_model(COMMS_MODEL_CLIENT);
		send_comms_browse_request();
	}

	// One update of every peer: changes (when asked), then each one's exchange. A client
	// that may join asks for the campaign; one in the session asks for its gunship.
	void tick(std::vector<game_peer *> peers, int number, bool changes)
	{
		advance_test_clock(tick_ms);
		for (game_peer *peer : peers)
		{
			select_game_peer(*peer);
			if (peer == &server)
			{
				if (changes)
					change_server_world();
			}
			else
			{
				if (get_comms_join_state() == COMMS_JOIN_BROWSED)
					send_comms_campaign_data_request();
				if (get_comms_join_state() == COMMS_JOIN_IN_SESSION && !peer->gunship_asked)
				{
					peer->gunship_asked = 1;
					std::size_t n = (std::size_t)(std::find(clients.begin(), clients.end(), peer) - clients.begin());
					send_comms_gunship_request(0, get_local_entity_from_index(gunships[n]));
				}
				if (changes)
					change_client_world(*peer, number);
			}
			update_comms_data_exchange();
			if (peer == &server && std::getenv("FX_JOIN_DEBUG"))
				debug_snapshots[get_group_packet_counter() - 1] = describe_world();
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}

	// Ticks without changes until every client holds the server's world.
	bool settle(std::vector<game_peer *> peers, int seconds, std::string *difference)
	{
		for (int n = 0; n < seconds * 15; n++)
		{
			tick(peers, n, false);
			if (n % 15 == 0 && worlds_agree(peers, difference))
				return true;
		}
		return worlds_agree(peers, difference);
	}

	bool worlds_agree(std::vector<game_peer *> peers, std::string *difference)
	{
		select_game_peer(server);
		std::vector<std::string> expected = describe_world();
		world_size = (int)expected.size();
		for (game_peer *peer : peers)
		{
			if (peer == &server)
				continue;
			select_game_peer(*peer);
			std::string first_difference;
			int n = count_differences(expected, describe_world(), &first_difference);
			if (n)
			{
				*difference = std::string(peer->name) + ": " + std::to_string(n) + " differences; first:\n" + first_difference;
				return false;
			}
		}
		return true;
	}

	// The server and its clients: the first joins at once, each later one at its own
	// tick (late_joiner_tick, then every 10 s after it).
	void run_session(std::vector<game_peer *> peers, int late_joiner_tick, int seconds, double loss, std::uint64_t seed)
	{
		loss_random.seed(seed);
		loss_share = loss;
		net_set_loss_filter(lose_at_random);
		std::printf("session: %zu peers, loss %.3f, seed %" PRIu64 ", %d s of changes\n", peers.size(), loss, seed, seconds);
		start_join(first);
		int ticks = seconds * 15;
		std::vector<game_peer *> running = {&server, &first};
		for (int n = 0; n < ticks; n++)
		{
			for (std::size_t i = running.size(); i < peers.size(); i++)
			{
				if (n == late_joiner_tick + 150 * (int)(i - 2))
				{
					start_join(*peers[i]);
					running.push_back(peers[i]);
				}
			}
			tick(running, n, true);
		}
	}

	// More game seconds of changes in a running session.
	void run_changes(std::vector<game_peer *> peers, int seconds)
	{
		for (int n = 0; n < seconds * 15; n++)
			tick(peers, n, true);
	}

	void run_session(std::vector<game_peer *> peers, int late_joiner_tick, int seconds)
	{
		run_session(peers, late_joiner_tick, (int)setting("FX_JOIN_SECONDS", seconds), setting("FX_JOIN_LOSS", 0.1),
			(std::uint64_t)setting("FX_JOIN_SEED", 26));
	}

	// Every client is in the session with its gunship and has not left, or, when it left
	// or its world was sent again, it said why: nothing differs unsaid.
	void expect_clients_in_session(std::vector<game_peer *> peers)
	{
		for (game_peer *client : peers)
		{
			if (client == &server)
				continue;
			select_game_peer(*client);
			EXPECT_EQ(get_comms_join_state(), COMMS_JOIN_IN_SESSION) << client->name;
			EXPECT_NE(client->gunship, nullptr) << client->name;
			EXPECT_EQ(client->left, 0) << client->name << ": " << (client->messages.empty() ? "" : client->messages.back());
			EXPECT_EQ(client->diverged, client->repaired) << client->name;
			std::printf("%s: %d digests compared, %d differed, %d fresh transfers\n", client->name, get_comms_digests_compared(),
				client->diverged, client->repaired);
		}
	}
};

TEST_F(JoinTest, TwoPeersJoinCatchUpAndStayInStepThroughLoss)
{
	std::vector<game_peer *> peers = {&server, &first};
	run_session(peers, 0, 120);
	std::string difference;
	EXPECT_TRUE(settle(peers, 120, &difference)) << difference;
	expect_losses_were_mended();

	select_game_peer(first);
	EXPECT_EQ(get_comms_join_state(), COMMS_JOIN_IN_SESSION);
	ASSERT_FALSE(first.information.empty());
	EXPECT_EQ(first.information[0], "Players : 1");
	EXPECT_EQ(first.left, 0);
	ASSERT_NE(first.gunship, nullptr);
	EXPECT_EQ(get_local_entity_index(first.gunship), gunships[0]);
	EXPECT_EQ(get_local_entity_index(first.pilot), get_local_entity_index(get_local_entity_first_child(first.gunship, LIST_TYPE_AIRCREW)));

	// the gunship was flown by the client and the server took it
	select_game_peer(server);
	test_thing_data *flown = get_test_thing(get_local_entity_from_index(gunships[0]));
	EXPECT_GT(flown->position.y, 99.0f);
	comms_connection *connection = get_comms_connection_list();
	ASSERT_NE(connection, nullptr);
	EXPECT_EQ(get_local_entity_safe_index(connection->gunship), gunships[0]);

	// leaving gives the gunship back
	select_game_peer(first);
	send_comms_leaving(first.gunship);
	for (int n = 0; n < 60 * 15; n++)
	{
		tick({&server, &first}, n, false);
		select_game_peer(server);
		if (!get_comms_connection_list())
			break;
	}
	EXPECT_EQ(get_comms_connection_list(), nullptr);
}

// The session screen runs the exchange before a session is chosen, as the host model;
// what it did there must not stand in the way of the browse that follows.
TEST_F(JoinTest, AClientThatExchangedOutsideAnySessionBrowsesAndJoins)
{
	for (int n = 0; n < 5 * 15; n++)
		tick({&server, &second}, n, false);
	select_game_peer(second);
	EXPECT_EQ(get_comms_connection_list(), nullptr);
	start_join(second);
	bool joined = false;
	for (int n = 0; n < 30 * 15 && !joined; n++)
	{
		tick({&server, &second}, n, false);
		select_game_peer(second);
		joined = get_comms_join_state() == COMMS_JOIN_IN_SESSION;
	}
	EXPECT_TRUE(joined) << comms_join_state_names[get_comms_join_state()];
	ASSERT_FALSE(second.information.empty());
	EXPECT_EQ(second.information[0], "Players : 1");
}

TEST_F(JoinTest, AClientGetsTheGunshipItAsksForAndAnotherPlayersGunshipIsRefused)
{
	// the server's world: two gunships of the western type, each with a pilot
	with_helicopters = true;
	comms_data_exchange_game.find_requested_gunship = find_requested_gunship;
	select_game_peer(server);
	reinitialise_test_world();
	create_local_only_entities(0);
	int index[2];
	for (int i = 0; i < 2; i++)
	{
		entity *en = create_local_entity(ENTITY_TYPE_HELICOPTER, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, (int)AIRCRAFT_AH64D_FALXON_LONGBOW,
			ENTITY_ATTR_INT_VALUE, INT_TYPE_SIDE, 1, ENTITY_ATTR_INT_VALUE, INT_TYPE_OPERATIONAL_STATE, (int)OPERATIONAL_STATE_LANDED, ENTITY_ATTR_VEC3D,
			VEC3D_TYPE_POSITION, 20000.0 + i * 100.0, 50.0, 30000.0, ENTITY_ATTR_END);
		insert_local_entity_into_parents_child_list(create_test_thing(), LIST_TYPE_AIRCREW, en, nullptr);
		index[i] = get_local_entity_index(en);
	}

	auto ask = [&](game_peer &client, int wanted) {
		select_game_peer(client);
		const int refused = client.refused;
		send_comms_gunship_request(0, get_local_entity_from_index(wanted));
		for (int n = 0; n < 10 * 15 && !client.gunship && client.refused == refused; n++)
			tick({&server, &first, &second}, n, false);
		select_game_peer(client);
	};
	auto join = [&](game_peer &client) {
		client.gunship_asked = 1;   // this test asks itself
		start_join(client);
		for (int n = 0; n < 30 * 15; n++)
		{
			tick({&server, &first, &second}, n, false);
			select_game_peer(client);
			if (get_comms_join_state() == COMMS_JOIN_IN_SESSION)
				return true;
		}
		return false;
	};
	ASSERT_TRUE(join(first));
	ask(first, index[0]);
	ASSERT_NE(first.gunship, nullptr);
	EXPECT_EQ(get_local_entity_index(first.gunship), index[0]);
	EXPECT_EQ(first.refused, 0);

	ASSERT_TRUE(join(second));
	ask(second, index[0]);
	EXPECT_EQ(second.refused, 1);
	EXPECT_EQ(second.gunship, nullptr);
	ask(second, index[1]);
	ASSERT_NE(second.gunship, nullptr);
	EXPECT_EQ(get_local_entity_index(second.gunship), index[1]);

	// the server holds both as other machines' players', and each client knows the other's
	select_game_peer(server);
	EXPECT_EQ(get_local_entity_int_value(get_local_entity_from_index(index[0]), INT_TYPE_PLAYER), 2);
	EXPECT_EQ(get_local_entity_int_value(get_local_entity_from_index(index[1]), INT_TYPE_PLAYER), 2);
	int known = 0;
	for (int n = 0; n < 10 * 15 && !known; n++)
	{
		tick({&server, &first, &second}, n, false);
		select_game_peer(first);
		known = get_local_entity_int_value(get_local_entity_from_index(index[1]), INT_TYPE_PLAYER) == 2;
	}
	EXPECT_TRUE(known);
}

// Each machine builds its own update list: the camera is on the joining client's from
// the start, and the session, the forces, helicopters, a jet, weapons and effects each
// link themselves as they are read. Both lists then hold every member once and empty
// cleanly.
TEST_F(JoinTest, AJoinedWorldHasEveryEntityThatUpdatesOnItsUpdateListOnce)
{
	// flat ground under the world, which weapons and aircraft ask for
	struct flat_ground : terrain_fixture
	{
		flat_ground()
		{
			SetUp();
			test_terrain_map map;
			map.columns = 4;
			map.rows = 2;
			for (int i = 0; i < 8; i++)
				map.sectors.push_back(make_flat_terrain_sector(TERRAIN_TYPE_LAND, 0));
			load(map);
		}
		~flat_ground() override { TearDown(); }
		void TestBody() override {}
	} ground;
	struct masters_left
	{
		~masters_left() { unregister_entity_type_masters(); }
	} leave_masters;
	install_camera_type();
	with_helicopters = true;
	with_jets_and_weapons = true;
	comms_data_exchange_game.find_requested_gunship = find_requested_gunship;
	select_game_peer(server);
	set_comms_model(COMMS_MODEL_SERVER);
	reinitialise_test_world();
	create_local_only_entities(0);
	ASSERT_NE(get_camera_entity(), nullptr);
	std::vector<int> updating = {get_local_entity_index(get_camera_entity())};
	entity *session = create_local_entity(ENTITY_TYPE_SESSION, -1, ENTITY_ATTR_END);
	updating.push_back(get_local_entity_index(session));
	for (int side : {SIDE_BLUE_FORCE, SIDE_RED_FORCE})
		updating.push_back(get_local_entity_index(create_local_entity(ENTITY_TYPE_FORCE, -1, ENTITY_ATTR_PARENT, LIST_TYPE_FORCE, session,
			ENTITY_ATTR_INT_VALUE, INT_TYPE_SIDE, side, ENTITY_ATTR_END)));
	entity *first_helicopter = nullptr;
	for (int i = 0; i < 3; i++)
	{
		entity *en = create_local_entity(ENTITY_TYPE_HELICOPTER, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, (int)AIRCRAFT_AH64D_FALXON_LONGBOW,
			ENTITY_ATTR_INT_VALUE, INT_TYPE_SIDE, 1, ENTITY_ATTR_INT_VALUE, INT_TYPE_OPERATIONAL_STATE, (int)OPERATIONAL_STATE_NAVIGATING,
			ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, 2000.0 + i * 300.0, 200.0, 3000.0, ENTITY_ATTR_END);
		updating.push_back(get_local_entity_index(en));
		if (!first_helicopter)
			first_helicopter = en;
		for (int type : {(int)WEAPON_AGM114K_HELLFIRE_II, (int)WEAPON_FLARE})
		{
			entity *shot = create_local_entity(ENTITY_TYPE_WEAPON, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, type, ENTITY_ATTR_INT_VALUE,
				INT_TYPE_WEAPON_BURST_SIZE, 1, ENTITY_ATTR_PARENT, LIST_TYPE_LAUNCHED_WEAPON, en, ENTITY_ATTR_END);
			ASSERT_NE(shot, nullptr);
			updating.push_back(get_local_entity_index(shot));
		}
	}
	entity *jet = create_local_entity(ENTITY_TYPE_FIXED_WING, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, 12, ENTITY_ATTR_INT_VALUE,
		INT_TYPE_OPERATIONAL_STATE, (int)OPERATIONAL_STATE_NAVIGATING, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, 3000.0, 400.0, 3500.0,
		ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_VELOCITY, 120.0, ENTITY_ATTR_END);
	updating.push_back(get_local_entity_index(jet));
	const vec3d centre = {2500.0f, 100.0f, 3200.0f};
	create_local_meta_explosion(14, &centre, nullptr, nullptr);
	const vec3d offset = {0.0f, 0.0f, -2.0f};
	create_local_meta_smoke_list(META_SMOKE_LIST_TYPE_MISSILE_TRAIL, first_helicopter, &offset, nullptr);
	bool consistent = false;
	const std::vector<int> server_list = read_update_list(&consistent);
	ASSERT_TRUE(consistent);
	for (int index : updating)
		ASSERT_TRUE(std::binary_search(server_list.begin(), server_list.end(), index)) << get_local_entity_type_name(get_local_entity_from_index(index));
	// effects beside the named entities
	ASSERT_GT(server_list.size(), updating.size());

	start_join(first);
	bool joined = false;
	for (int n = 0; n < 30 * 15 && !joined; n++)
	{
		tick({&server, &first}, n, false);
		select_game_peer(first);
		joined = get_comms_join_state() == COMMS_JOIN_IN_SESSION;
	}
	ASSERT_TRUE(joined) << comms_join_state_names[get_comms_join_state()];
	EXPECT_EQ(first.diverged, 0);
	ASSERT_NE(session_entity, nullptr);
	ASSERT_NE(get_camera_entity(), nullptr);
	// the session runs right after the camera
	EXPECT_EQ(get_local_entity_child_pred(session_entity, LIST_TYPE_UPDATE), get_camera_entity());
	const std::vector<int> client_list = read_update_list(&consistent);
	EXPECT_TRUE(consistent);
	EXPECT_EQ(client_list, server_list);
	for (int index : client_list)
	{
		select_game_peer(server);
		const int type = get_local_entity_type(get_local_entity_from_index(index));
		select_game_peer(first);
		EXPECT_EQ(get_local_entity_type(get_local_entity_from_index(index)), type) << index;
	}

	for (game_peer *peer : {&first, &server})
	{
		select_game_peer(*peer);
		set_comms_model(COMMS_MODEL_SERVER);
		set_comms_data_flow(0);
		destroy_all_local_entities();
		EXPECT_EQ(get_local_entity_list(), nullptr) << peer->name;
		EXPECT_EQ(get_update_entity(), nullptr) << peer->name;
	}
}

TEST_F(JoinTest, ThreePeersStayInStepWithOneJoiningLate)
{
	std::vector<game_peer *> peers = all_peers();
	run_session(peers, 40 * 15, 120);
	std::string difference;
	EXPECT_TRUE(settle(peers, 120, &difference)) << difference;
	expect_losses_were_mended();
	expect_clients_in_session(peers);
	// the late joiner was told of the one already there
	ASSERT_FALSE(second.information.empty());
	EXPECT_EQ(second.information[0], "Players : 2");
}

// At 30% loss both ways the session holds; were a world to part from the server's, its
// client would say so and have it sent again, never play on in another world.
TEST_F(JoinTest, AtThirtyPercentLossWorldsStayEqualOrAreSentAgain)
{
	std::vector<game_peer *> peers = {&server, &first, &second};
	run_session(peers, 20 * 15, 60, 0.3, 3);
	std::string difference;
	EXPECT_TRUE(settle(peers, 120, &difference)) << difference;
	expect_clients_in_session(peers);
	select_game_peer(first);
	EXPECT_GT(get_comms_digests_compared(), 30);
}

// A thing moved and a member list reordered in the selected peer's world alone.
bool change_the_world_here_alone(const std::vector<int> &changeable, const std::vector<int> &owners)
{
	entity *moved = get_local_entity_from_index(changeable[5]);
	get_test_thing(moved)->side = (get_test_thing(moved)->side + 1) % 4;
	entity *owner = get_local_entity_from_index(owners[0]);
	entity *member = get_local_entity_first_child(owner, LIST_TYPE_MEMBER);
	if (!member)
		return false;
	delete_local_entity_from_parents_child_list(member, LIST_TYPE_MEMBER);
	std::vector<entity *> rest;
	for (entity *m = get_local_entity_first_child(owner, LIST_TYPE_MEMBER); m; m = get_local_entity_child_succ(m, LIST_TYPE_MEMBER))
		rest.push_back(m);
	if (rest.empty())
		return false;
	insert_local_entity_into_parents_child_list(member, LIST_TYPE_MEMBER, owner, rest.back());
	return true;
}

// A client whose world differs (here changed behind the session's back) finds it at the
// next digest, says so, and gets the session afresh as a late joiner would.
TEST_F(JoinTest, AWorldThatDiffersIsFoundSaidAndSentAgain)
{
	std::vector<game_peer *> peers = {&server, &first};
	run_session(peers, 0, 10, 0.0, 1);
	std::string difference;
	ASSERT_TRUE(settle(peers, 30, &difference)) << difference;
	select_game_peer(first);
	ASSERT_EQ(get_comms_join_state(), COMMS_JOIN_IN_SESSION);
	int compared = get_comms_digests_compared();
	EXPECT_GT(compared, 0);
	EXPECT_EQ(first.diverged, 0);

	ASSERT_TRUE(change_the_world_here_alone(changeable, owners));
	ASSERT_FALSE(worlds_agree(peers, &difference));

	for (int n = 0; n < 5 * 15 && !first.repaired; n++)
		tick(peers, n, false);
	EXPECT_EQ(first.diverged, 1);
	EXPECT_EQ(first.repaired, 1);
	ASSERT_FALSE(first.messages.empty());
	EXPECT_NE(first.messages.back().find("differs from the server's"), std::string::npos) << first.messages.back();
	EXPECT_TRUE(worlds_agree(peers, &difference)) << difference;

	// the session goes on: the server's changes reach the world sent again
	run_changes(peers, 5);
	EXPECT_TRUE(settle(peers, 30, &difference)) << difference;
	expect_clients_in_session(peers);
	EXPECT_EQ(first.diverged, 1);
}

// In flight a client moves the entities itself between the server's messages: its world
// is not compared then, and nothing is sent again while it flies; once the flight is
// over the next digest finds the difference.
TEST_F(JoinTest, AFlyingClientsWorldIsNotComparedUntilItsFlightEnds)
{
	std::vector<game_peer *> peers = {&server, &first};
	run_session(peers, 0, 10, 0.0, 1);
	std::string difference;
	ASSERT_TRUE(settle(peers, 30, &difference)) << difference;
	select_game_peer(first);
	ASSERT_TRUE(change_the_world_here_alone(changeable, owners));
	ASSERT_FALSE(worlds_agree(peers, &difference));

	const int kept_status = game_status;
	game_status = GAME_STATUS_INITIALISED;
	for (int n = 0; n < 5 * 15; n++)
		tick(peers, n, false);
	game_status = kept_status;
	EXPECT_EQ(first.diverged, 0);
	EXPECT_EQ(first.repaired, 0);
	select_game_peer(first);
	EXPECT_EQ(get_comms_join_state(), COMMS_JOIN_IN_SESSION);

	for (int n = 0; n < 5 * 15 && !first.repaired; n++)
		tick(peers, n, false);
	EXPECT_EQ(first.diverged, 1);
	EXPECT_EQ(first.repaired, 1);
	EXPECT_TRUE(worlds_agree(peers, &difference)) << difference;
}

// What the server's game moves itself between its updates, never sending it: the
// vehicles along their routes, their attitudes, their timers. A client before its
// flight holds them as the join gave them.
void advance_server_world_unsent(const std::vector<int> &changeable)
{
	for (std::size_t i = 0; i < changeable.size(); i += 3)
	{
		test_thing_data *t = get_test_thing(get_local_entity_from_index(changeable[i]));
		t->position.x = std::fmod(t->position.x + 3.3f, 60000.0f);
		t->heading = std::fmod(t->heading + 0.01f, 3.0f);
		t->radius += 0.37f;
	}
}

// A client joined through the whole join passes the check while the server runs its
// world on, and is sent nothing again; a discrete difference of its own is still found.
TEST_F(JoinTest, AFreshlyJoinedClientPassesTheCheckWhileTheServerMovesItsWorld)
{
	std::vector<game_peer *> peers = {&server, &first};
	start_join(first);
	bool joined = false;
	for (int n = 0; n < 30 * 15 && !joined; n++)
	{
		tick(peers, n, false);
		select_game_peer(first);
		joined = get_comms_join_state() == COMMS_JOIN_IN_SESSION;
	}
	ASSERT_TRUE(joined);
	for (int n = 0; n < 6 * 15; n++)
	{
		select_game_peer(server);
		advance_server_world_unsent(changeable);
		tick(peers, n, false);
	}
	select_game_peer(first);
	EXPECT_GE(get_comms_digests_compared(), 4);
	EXPECT_EQ(first.diverged, 0) << (first.messages.empty() ? "" : first.messages.back());
	EXPECT_EQ(get_comms_repairs(), 0);
	EXPECT_EQ(get_comms_join_state(), COMMS_JOIN_IN_SESSION);

	ASSERT_TRUE(change_the_world_here_alone(changeable, owners));
	for (int n = 0; n < 5 * 15 && !first.repaired; n++)
		tick(peers, n, false);
	EXPECT_EQ(first.diverged, 1);
	EXPECT_EQ(first.repaired, 1);
	// the world sent again is the server's (its moved values as the wire rounds them)
	select_game_peer(server);
	const comms_world_digest theirs = get_comms_world_digest(nullptr, 0);
	const int side = get_test_thing(get_local_entity_from_index(changeable[5]))->side;
	select_game_peer(first);
	const comms_world_digest ours = get_comms_world_digest(nullptr, 0);
	EXPECT_EQ(ours.sum, theirs.sum);
	EXPECT_EQ(ours.entities, theirs.entities);
	EXPECT_EQ(get_test_thing(get_local_entity_from_index(changeable[5]))->side, side);
}

// The digest's form: what each machine advances itself leaves it as it was; an entity,
// a link, an order or a discrete value that differs changes it.
TEST_F(JoinTest, TheDigestSumsWhatTheStreamKeepsInStepAndNotWhatEachMachineAdvances)
{
	struct change_case
	{
		const char *what;
		bool counts;
		void (*change)(entity *thing, entity *owner);
	};
	const change_case cases[] = {
		{"position", false, [](entity *t, entity *) { get_test_thing(t)->position.x += 16.0f; }},
		{"attitude", false, [](entity *t, entity *) { get_test_thing(t)->heading += 0.5f; get_test_thing(t)->roll -= 0.25f; }},
		{"float value", false, [](entity *t, entity *) { get_test_thing(t)->radius *= 3.0f; }},
		{"side", true, [](entity *t, entity *) { get_test_thing(t)->side = (get_test_thing(t)->side + 1) % 4; }},
		{"alive", true, [](entity *t, entity *) { get_test_thing(t)->alive = !get_test_thing(t)->alive; }},
		{"parent", true, [](entity *t, entity *o) { set_client_server_entity_parent(t, LIST_TYPE_MEMBER, o); }},
		{"member order", true, [](entity *, entity *o) {
			entity *m = get_local_entity_first_child(o, LIST_TYPE_MEMBER);
			entity *last = m;
			while (get_local_entity_child_succ(last, LIST_TYPE_MEMBER))
				last = get_local_entity_child_succ(last, LIST_TYPE_MEMBER);
			delete_local_entity_from_parents_child_list(m, LIST_TYPE_MEMBER);
			insert_local_entity_into_parents_child_list(m, LIST_TYPE_MEMBER, o, last);
		}},
		{"entity destroyed", true, [](entity *t, entity *) { destroy_local_entity(t); }},
	};
	select_game_peer(server);
	set_comms_model(COMMS_MODEL_SERVER);
	for (const change_case &c : cases)
	{
		entity *thing = get_local_entity_from_index(changeable[10]);
		// an owner other than the thing's own, with more than one member
		entity *owner = get_local_entity_from_index(owners[3]);
		ASSERT_NE(get_local_entity_parent(thing, LIST_TYPE_MEMBER), owner) << c.what;
		const comms_world_digest before = get_comms_world_digest(nullptr, 0);
		c.change(thing, owner);
		const comms_world_digest after = get_comms_world_digest(nullptr, 0);
		EXPECT_EQ(after.sum != before.sum || after.entities != before.entities, c.counts) << c.what;
		// the next case starts from a world with the thing where it was
		if (std::string(c.what) == "entity destroyed")
			break;
		if (std::string(c.what) == "parent")
			set_client_server_entity_parent(thing, LIST_TYPE_MEMBER, get_local_entity_from_index(owners[10 % owners.size()]));
	}
}

// A client that holds back more of the server's packets than the history may keep is
// dropped and told why; from the session screen it browses and joins again.
int cut_off_player;
int cut_off(std::uint32_t, std::uint32_t to, const void *, std::size_t)
{
	return (int)to == cut_off_player ? NET_FILTER_LOSE : NET_FILTER_DELIVER;
}

TEST_F(JoinTest, AClientTooFarBehindIsDroppedToldWhyAndJoinsAgain)
{
	std::vector<game_peer *> peers = {&server, &first};
	run_session(peers, 0, 5, 0.0, 1);
	std::string difference;
	ASSERT_TRUE(settle(peers, 30, &difference)) << difference;

	// nothing reaches the client while the server goes on changing its world
	select_game_peer(first);
	cut_off_player = (int)get_direct_play_player_id();
	net_set_loss_filter(cut_off);
	select_game_peer(server);
	comms_resend_list_bytes = 60000;
	comms_connection *c = get_comms_connection_list();
	ASSERT_NE(c, nullptr);
	for (int n = 0; n < 120 * 15 && !c->dropped; n++)
		tick(peers, n, true);
	ASSERT_TRUE(c->dropped);
	EXPECT_LE(get_comms_sent_list_bytes(), comms_resend_list_bytes);
	EXPECT_EQ(c->gunship, nullptr);
	// (a bound that small would not hold the world sent to a joining client)
	comms_resend_list_bytes = 64 * 1024 * 1024;

	// the link comes back: the client hears that it was dropped, and why
	net_set_loss_filter(nullptr);
	for (int n = 0; n < 30 * 15 && !first.left; n++)
		tick(peers, n, false);
	EXPECT_EQ(first.left, COMMS_RESULT_KIND_SERVER_LOST);
	ASSERT_FALSE(first.messages.empty());
	EXPECT_EQ(first.messages.back(), comms_dropped_reason_texts[COMMS_DROPPED_TOO_FAR_BEHIND]);

	// and joins again as from the session screen
	select_game_peer(first);
	forget_comms_session();
	first.left = 0;
	first.gunship = nullptr;
	first.gunship_asked = 0;
	send_comms_browse_request();
	for (int n = 0; n < 30 * 15 && !first.gunship; n++)
		tick(peers, n, false);
	select_game_peer(first);
	ASSERT_NE(first.gunship, nullptr) << comms_join_state_names[get_comms_join_state()];
	ASSERT_TRUE(settle(peers, 60, &difference)) << difference;
	loss_share = 0.1;
	net_set_loss_filter(lose_at_random);
	run_changes(peers, 10);
	EXPECT_TRUE(settle(peers, 60, &difference)) << difference;
	expect_clients_in_session(peers);
	select_game_peer(server);
	c = get_comms_connection_list();
	ASSERT_NE(c, nullptr);
	EXPECT_FALSE(c->dropped);
	EXPECT_EQ(get_local_entity_safe_index(c->gunship), gunships[0]);
}

// Three peers, one joining late, at 20% loss both ways for 10 minutes of game time: one
// world at the end. Run on demand (FX_JOIN_SOAK; scripts/soak_join.sh).
TEST_F(JoinTest, SoakThreePeersTenMinutesAtTwentyPercentLoss)
{
	if (!std::getenv("FX_JOIN_SOAK"))
		GTEST_SKIP() << "set FX_JOIN_SOAK to run it";
	std::vector<game_peer *> peers = all_peers();
	run_session(peers, 60 * 15, (int)setting("FX_JOIN_SECONDS", 600), setting("FX_JOIN_LOSS", 0.2), (std::uint64_t)setting("FX_JOIN_SEED", 1));
	std::string difference;
	EXPECT_TRUE(settle(peers, 120, &difference)) << difference;
	expect_losses_were_mended();
	expect_clients_in_session(peers);
	// nothing was left to be repaired by a fresh transfer
	for (game_peer *client : peers)
		EXPECT_EQ(client->diverged, 0) << client->name;
}

// A total outage of the link in a session over 20% loss, three peers: shorter than the
// connections' timeout, it loses no player, and the worlds agree again after it.
struct JoinOutage : JoinTest, ::testing::WithParamInterface<std::tuple<int, int>>
{
};

TEST_P(JoinOutage, NoPlayerIsDroppedAndTheWorldsAgreeAfter)
{
	const auto [outage_seconds, seed] = GetParam();
	ASSERT_LT(outage_seconds, comms_timeout);
	std::vector<game_peer *> peers = all_peers();
	run_session(peers, 0, 20, 0.2, (std::uint64_t)seed);
	std::string difference;
	ASSERT_TRUE(settle(peers, 60, &difference)) << difference;

	// the link goes while changes flow over it, with packets still missing
	run_changes(peers, 10);
	loss_share = 1.0;
	run_changes(peers, outage_seconds);
	loss_share = 0.2;
	run_changes(peers, 20);
	EXPECT_TRUE(settle(peers, 120, &difference)) << difference;
	expect_clients_in_session(peers);
	select_game_peer(server);
	int connections = 0;
	for (comms_connection *c = get_comms_connection_list(); c; c = c->next, connections++)
		EXPECT_FALSE(c->dropped) << c->connection_id;
	EXPECT_EQ(connections, 2);
}

INSTANTIATE_TEST_SUITE_P(TwentyAndSixtySeconds, JoinOutage,
	::testing::Combine(::testing::Values(20, 60), ::testing::Range(1, 9)));

// ---- single packets of the join ----

struct payload
{
	std::vector<unsigned char> bytes;
	payload &int32(int v)
	{
		for (int i = 0; i < 4; i++)
			bytes.push_back((unsigned char)((unsigned)v >> (8 * i)));
		return *this;
	}
	payload &float32(float v)
	{
		int bits;
		std::memcpy(&bits, &v, 4);
		return int32(bits);
	}
	payload &text(const char *t)
	{
		bytes.insert(bytes.end(), t, t + std::strlen(t) + 1);
		return *this;
	}
	payload &append(const std::vector<unsigned char> &more)
	{
		bytes.insert(bytes.end(), more.begin(), more.end());
		return *this;
	}
};

struct JoinPackets : JoinTest
{
	static constexpr int server_id = 4242;
	comms_connection *connection = nullptr;

	// the first peer as a client that has sent its browse request
	void browse_as_client(void)
	{
		select_game_peer(first);
		set_comms_model(COMMS_MODEL_CLIENT);
		connection = register_connection(server_id);
		set_server_id(server_id);
		set_comms_join_state(COMMS_JOIN_BROWSING);
	}

	std::vector<unsigned char> browse_session(void)
	{
		select_game_peer(server);
		std::vector<unsigned char> stream(4096);
		int size = (int)stream.size();
		EXPECT_EQ(pack_session(stream.data(), &size, PACK_MODE_BROWSE_TRANSFER), 0);
		stream.resize((std::size_t)size);
		browse_as_client();
		return stream;
	}

	payload session_information(int version, int x_sectors, const char *directory, const char *population = "")
	{
		payload p;
		p.int32(version).int32(x_sectors).int32(64).int32(1024).text(directory).text(population).text("").text("");
		p.float32(10.0f).float32(20.0f).int32(2).int32(1);
		return p;
	}

	int handle(int type, const payload &p, int sender = server_id)
	{
		return handle_comms_message(connection, type, sender, p.bytes.data(), (int)p.bytes.size());
	}

	std::vector<int> drops(void)
	{
		std::vector<int> counts;
		for (int r = 0; r < NUM_COMMS_MESSAGE_DROP_REASONS; r++)
			counts.push_back(get_comms_message_drop_count(r));
		return counts;
	}
};

TEST_F(JoinPackets, SessionInformationIsTakenOnlyWhenWholeAndSound)
{
	std::vector<unsigned char> stream = browse_session();
	struct bad_case
	{
		const char *name;
		payload message;
		int reason;
	};
	const bad_case cases[] = {
		{"cut in its fields", payload().int32(0).int32(64), COMMS_MESSAGE_DROP_BAD_LENGTH},
		{"a text without its end", payload().int32(0).int32(64).int32(64).int32(1024).int32(0x41414141), COMMS_MESSAGE_DROP_BAD_LENGTH},
		{"a parent step", session_information(0, 64, "MAPS\\..\\..\\SECRET"), COMMS_MESSAGE_DROP_BAD_VALUE},
		{"a drive", session_information(0, 64, "C:\\MAPS"), COMMS_MESSAGE_DROP_BAD_VALUE},
		{"from the top", session_information(0, 64, "/etc"), COMMS_MESSAGE_DROP_BAD_VALUE},
		{"no directory", session_information(0, 64, ""), COMMS_MESSAGE_DROP_BAD_VALUE},
		{"a file name that climbs", session_information(0, 64, "MAPS", "..\\X.BIN"), COMMS_MESSAGE_DROP_BAD_VALUE},
		{"no sectors", session_information(0, 0, "MAPS"), COMMS_MESSAGE_DROP_BAD_VALUE},
		{"too many sectors", session_information(0, 100000, "MAPS"), COMMS_MESSAGE_DROP_BAD_VALUE},
		{"more sectors than their numbers hold", session_information(0, 257, "MAPS"), COMMS_MESSAGE_DROP_BAD_VALUE},
	};
	for (const bad_case &c : cases)
	{
		std::vector<int> before = drops();
		// what is cut is cut at the end; the others carry the world after their fields
		payload message = c.message;
		if (c.reason != COMMS_MESSAGE_DROP_BAD_LENGTH)
			message.append(stream);
		handle(PACKET_TYPE_SESSION_INFORMATION, message);
		EXPECT_EQ(drops()[(std::size_t)c.reason], before[(std::size_t)c.reason] + 1) << c.name;
		EXPECT_EQ(get_comms_join_state(), COMMS_JOIN_BROWSING) << c.name;
		EXPECT_EQ(num_map_x_sectors, 64) << c.name;
	}

	// another version, or a world that cannot be unpacked, leaves with a message
	handle(PACKET_TYPE_SESSION_INFORMATION, session_information(99, 64, "MAPS").append(stream));
	EXPECT_EQ(first.left, COMMS_RESULT_KIND_SERVER_LOST);
	ASSERT_FALSE(first.messages.empty());
	EXPECT_EQ(first.messages.back(), "COMM_MAN: Incorrect version. Server Version No. 99, Client Version No. 0");

	first.left = 0;
	set_comms_join_state(COMMS_JOIN_BROWSING);
	handle(PACKET_TYPE_SESSION_INFORMATION, session_information(0, 64, "MAPS").append({0xff, 0xff, 0xff}));
	EXPECT_EQ(first.left, COMMS_RESULT_KIND_SERVER_LOST);
	EXPECT_EQ(first.messages.back(), "COMMS MAN: browse: received size overflow");

	// a map this machine lacks stops the browse with a text
	set_comms_join_state(COMMS_JOIN_BROWSING);
	comms_data_exchange_game.campaign_map_exists = [](const char *) { return 0; };
	handle(PACKET_TYPE_SESSION_INFORMATION, session_information(0, 64, "MAPS").append(stream));
	EXPECT_EQ(first.messages.back(), "Server using unrecognised warzone");
	EXPECT_EQ(get_comms_join_state(), COMMS_JOIN_BROWSING);

	comms_data_exchange_game.campaign_map_exists = nullptr;
	handle(PACKET_TYPE_SESSION_INFORMATION, session_information(0, 64, "MAPS\\MAP2").append(stream));
	EXPECT_EQ(get_comms_join_state(), COMMS_JOIN_BROWSED);
	EXPECT_STREQ(get_comms_campaign_description()->directory, "MAPS\\MAP2");
	EXPECT_EQ(get_comms_campaign_description()->planner_zoom, 2);
	ASSERT_FALSE(first.information.empty());
	EXPECT_EQ(first.information[0], "Players : 1");
}

// A packet is taken only by the side it is for and in the step of the join that expects
// it: a stray session or campaign transfer never rebuilds a running world.
TEST_F(JoinPackets, PacketsOutOfTurnOrWithUnusableValuesChangeNothing)
{
	std::vector<unsigned char> stream = browse_session();
	select_game_peer(server);
	std::vector<unsigned char> campaign(1 << 20);
	int size = (int)campaign.size();
	ASSERT_EQ(pack_session(campaign.data(), &size, PACK_MODE_JOIN_TRANSFER), 0);
	campaign.resize((std::size_t)size);
	browse_as_client();

	struct turn_case
	{
		const char *name;
		int state;
		int type;
		payload message;
		int sender;
		int reason;
	};
	const turn_case cases[] = {
		{"session information in the session", COMMS_JOIN_IN_SESSION, PACKET_TYPE_SESSION_INFORMATION,
			session_information(0, 64, "MAPS").append(stream), server_id, COMMS_MESSAGE_DROP_OUT_OF_TURN},
		{"campaign data not asked for", COMMS_JOIN_IN_SESSION, PACKET_TYPE_CAMPAIGN_DATA, payload().append(campaign), server_id,
			COMMS_MESSAGE_DROP_OUT_OF_TURN},
		{"campaign data from another peer", COMMS_JOIN_REQUESTED, PACKET_TYPE_CAMPAIGN_DATA, payload().append(campaign), 777,
			COMMS_MESSAGE_DROP_OUT_OF_TURN},
		{"a group number before the world", COMMS_JOIN_REQUESTED, PACKET_TYPE_GROUP_PACKET_NUMBER, payload().int32(5), server_id,
			COMMS_MESSAGE_DROP_OUT_OF_TURN},
		{"a group number of 0", COMMS_JOIN_LOADED, PACKET_TYPE_GROUP_PACKET_NUMBER, payload().int32(0), server_id, COMMS_MESSAGE_DROP_BAD_VALUE},
		{"a group number cut short", COMMS_JOIN_LOADED, PACKET_TYPE_GROUP_PACKET_NUMBER, payload().int32(5).int32(1), server_id,
			COMMS_MESSAGE_DROP_BAD_LENGTH},
		{"a gunship outside the array", COMMS_JOIN_IN_SESSION, PACKET_TYPE_GUNSHIP_ASSIGNED, payload().int32(5000000).int32(-1), server_id,
			COMMS_MESSAGE_DROP_BAD_VALUE},
		{"a gunship that is a free record", COMMS_JOIN_IN_SESSION, PACKET_TYPE_GUNSHIP_ASSIGNED, payload().int32(90000).int32(-1), server_id,
			COMMS_MESSAGE_DROP_BAD_VALUE},
		{"a gunship assigned while browsing", COMMS_JOIN_BROWSING, PACKET_TYPE_GUNSHIP_ASSIGNED, payload().int32(1).int32(-1), server_id,
			COMMS_MESSAGE_DROP_OUT_OF_TURN},
		{"a campaign data request to a client", COMMS_JOIN_IN_SESSION, PACKET_TYPE_CAMPAIGN_DATA_REQUEST, payload(), server_id,
			COMMS_MESSAGE_DROP_OUT_OF_TURN},
		{"a data record longer than it holds", COMMS_JOIN_IN_SESSION, PACKET_TYPE_DATA, payload().int32(100).int32(0), server_id,
			COMMS_MESSAGE_DROP_BAD_LENGTH},
		{"a data record from another client", COMMS_JOIN_IN_SESSION, PACKET_TYPE_DATA, payload().int32(0), 777, COMMS_MESSAGE_DROP_OUT_OF_TURN},
		{"packet type 1", COMMS_JOIN_IN_SESSION, PACKET_TYPE_RESERVED_1, payload(), server_id, COMMS_MESSAGE_DROP_OUT_OF_TURN},
		{"packet type 13", COMMS_JOIN_IN_SESSION, PACKET_TYPE_RESERVED_13, payload(), server_id, COMMS_MESSAGE_DROP_OUT_OF_TURN},
		{"packet type 16", COMMS_JOIN_IN_SESSION, NUM_PACKET_TYPES, payload(), server_id, COMMS_MESSAGE_DROP_OUT_OF_TURN},
		{"dropped from another client", COMMS_JOIN_IN_SESSION, PACKET_TYPE_DROPPED, payload(), 777, COMMS_MESSAGE_DROP_OUT_OF_TURN},
	};
	for (const turn_case &c : cases)
	{
		set_comms_join_state(c.state);
		reinitialise_test_world();
		create_local_only_entities(1);
		entity *kept = create_test_thing(90);
		std::vector<int> before = drops();
		handle(c.type, c.message, c.sender);
		EXPECT_EQ(drops()[(std::size_t)c.reason], before[(std::size_t)c.reason] + 1) << c.name;
		EXPECT_EQ(get_comms_join_state(), c.state) << c.name;
		EXPECT_EQ(get_local_entity_type(kept), TEST_THING) << c.name;
		EXPECT_EQ(first.left, 0) << c.name;
		EXPECT_EQ(first.gunship, nullptr) << c.name;
	}
}

TEST_F(JoinPackets, TheServerChecksGunshipRequestsAndLeavingClients)
{
	select_game_peer(server);
	connection = register_connection(555);
	payload wanted;
	wanted.int32(0).int32(gunships[0]).int32(0).int32(0).int32(0).int32(1).int32(0).int32(0).int32(555);
	std::vector<int> before = drops();
	payload outside = wanted;
	outside.bytes[4] = 0xff;
	outside.bytes[7] = 0x7f;
	handle(PACKET_TYPE_GUNSHIP_REQUEST, outside, 555);
	payload bad_type = wanted;
	bad_type.bytes[0] = 7;
	handle(PACKET_TYPE_GUNSHIP_REQUEST, bad_type, 555);
	EXPECT_EQ(drops()[COMMS_MESSAGE_DROP_BAD_VALUE], before[COMMS_MESSAGE_DROP_BAD_VALUE] + 2);
	EXPECT_EQ(connection->gunship, nullptr);

	// a thing without crew is refused; a gunship with a free crew member is given
	payload crewless = wanted;
	crewless.bytes[4] = (unsigned char)changeable[0];
	crewless.bytes[5] = (unsigned char)(changeable[0] >> 8);
	handle(PACKET_TYPE_GUNSHIP_REQUEST, crewless, 555);
	EXPECT_EQ(connection->gunship, nullptr);
	handle(PACKET_TYPE_GUNSHIP_REQUEST, wanted, 555);
	EXPECT_EQ(get_local_entity_safe_index(connection->gunship), gunships[0]);
	EXPECT_NE(connection->pilot, nullptr);

	// a leaving client without a gunship, and one with: the connection goes either way
	comms_connection *other = register_connection(556);
	EXPECT_EQ(handle_comms_message(other, PACKET_TYPE_LEAVING, 556, payload().int32(-1).bytes.data(), 4), 0);
	EXPECT_EQ(get_connection(556), nullptr);
	EXPECT_EQ(handle(PACKET_TYPE_LEAVING, payload().int32(gunships[0]), 555), 0);
	EXPECT_EQ(get_comms_connection_list(), nullptr);
}

TEST_F(JoinPackets, ARecordAppliesEveryItemItHolds)
{
	browse_as_client();
	set_comms_join_state(COMMS_JOIN_IN_SESSION);
	entity *a = create_test_thing();
	entity *b = create_test_thing();
	payload record;
	for (entity *en : {a, b})
	{
		unsigned char batch[64] = {};
		set_comms_model(COMMS_MODEL_SERVER);
		entity_comms_packer packer = get_entity_comms_packer();
		set_entity_comms_packer(pack_entity_comms_message_data);
		open_pack_buffer(batch, sizeof batch);
		set_client_server_entity_int_value(en, INT_TYPE_SIDE, 3);
		transmit_entity_comms_message(ENTITY_COMMS_END, nullptr);
		int n = close_pack_buffer();
		set_entity_comms_packer(packer);
		set_comms_model(COMMS_MODEL_CLIENT);
		get_test_thing(en)->side = 0;
		record.int32(n).append(std::vector<unsigned char>(batch, batch + n));
	}
	handle(PACKET_TYPE_DATA, record);
	EXPECT_EQ(get_test_thing(a)->side, 3);
	EXPECT_EQ(get_test_thing(b)->side, 3);
}

TEST_F(JoinPackets, AClientThatLeavesRequestsUnansweredIsDroppedAtEveryPass)
{
	select_game_peer(server);
	connection = register_connection(555);
	auto dropped_packets = [] {
		int n = 0;
		for (comms_packet_node *node = get_comms_packet_list(COMMS_LIST_SENT); node; node = node->next)
			n += node->header.packet_type == PACKET_TYPE_DROPPED && node->destination_id == 555;
		return n;
	};
	connection->unanswered_requests = comms_rerequest_limit;
	advance_test_clock(comms_timeout * 1000 + 1);
	process_comms_data_exchange();
	EXPECT_EQ(dropped_packets(), 0);
	// past the limit, but heard from within the timeout: kept
	connection->unanswered_requests = comms_rerequest_limit + 1;
	connection->last_receive_time = get_system_milliseconds() - comms_timeout * 1000;
	process_comms_data_exchange();
	EXPECT_EQ(dropped_packets(), 0);
	EXPECT_FALSE(connection->dropped);
	advance_test_clock(1);
	process_comms_data_exchange();
	process_comms_data_exchange();
	EXPECT_EQ(dropped_packets(), 2);
	EXPECT_TRUE(connection->dropped);
	// and what it sends now is not taken, but its leaving is
	std::vector<int> before = drops();
	handle(PACKET_TYPE_GUNSHIP_REQUEST, payload().int32(0).int32(gunships[0]).int32(0).int32(0).int32(0).int32(1).int32(0).int32(0).int32(555), 555);
	EXPECT_EQ(drops()[COMMS_MESSAGE_DROP_OUT_OF_TURN], before[COMMS_MESSAGE_DROP_OUT_OF_TURN] + 1);
	EXPECT_EQ(connection->gunship, nullptr);
	EXPECT_EQ(handle(PACKET_TYPE_LEAVING, payload().int32(-1), 555), 0);
	EXPECT_EQ(get_comms_connection_list(), nullptr);
}

// The same rule on a client: a server left unanswering through the limit and silent for
// the timeout is left, said so.
TEST_F(JoinPackets, AClientLeavesAServerThatStoppedAnswering)
{
	browse_as_client();
	set_comms_join_state(COMMS_JOIN_IN_SESSION);
	connection->unanswered_requests = comms_rerequest_limit;
	advance_test_clock(comms_timeout * 1000 + 1);
	process_comms_data_exchange();
	EXPECT_EQ(first.left, 0);
	connection->unanswered_requests = comms_rerequest_limit + 1;
	connection->last_receive_time = get_system_milliseconds() - comms_timeout * 1000;
	process_comms_data_exchange();
	EXPECT_EQ(first.left, 0) << "heard from within the timeout";
	advance_test_clock(1);
	process_comms_data_exchange();
	EXPECT_EQ(first.left, COMMS_RESULT_KIND_SERVER_LOST);
	ASSERT_FALSE(first.messages.empty());
	EXPECT_EQ(first.messages.back(), "Left the session: the server stopped answering");
	EXPECT_EQ(get_comms_join_state(), COMMS_JOIN_NONE);
	// once
	process_comms_data_exchange();
	EXPECT_EQ(first.messages.size(), 1u);
}

}  // namespace
