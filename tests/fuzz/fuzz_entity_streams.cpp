// Feeds arbitrary bytes, as a hostile peer or a damaged saved game could hold them,
// through the readers of entity data: the session stream, a batch of entity comms
// messages (as a client and as the server) and the messages of the join and data
// exchange, on a small world of the entity tests' own types.
//
// Built five times, one reader each (FX_FUZZ_READER): 0 the session stream, 1 batches
// of entity comms messages, 2 the messages of the join and data exchange, 3 the session
// stream and batches of a world that also holds helicopters, jets and cargo (the mobile,
// aircraft, helicopter, fixed-wing and cargo readers; its first helicopter is this
// machine's gunship, which takes target lists from other players), 4 the session stream of a world
// whose owners are real groups, with a keysite and its landing (the group reader and the
// keysite block).
//
// Input: one mode byte, then the bytes.
//   session stream (with or without helicopters): mode % 3 is the pack mode; unpacked
//   into a fresh world; with helicopters, modes with bit 2 set are batches
//   batches: even modes applied by a client, odd ones by the server
//   messages: the type is the next byte (mod 16), the join state mode % 6, and the side
//   the client unless the type is one the server takes
//
// "--write-seeds DIR" writes real packed streams, batches or messages as seeds.

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/3d/3d_lightning.h"
#include "engine/3d/3d_objects.h"
#include "engine/dplay/dplay.h"
#include "engine/system/fatal.h"
#include "source/comms/comms.h"
#include "source/comms/data_exchange.h"
#include "source/entity/entity_types.h"
#include "source/entity/special/force/force.h"
#include "source/entity/special/group/group.h"
#include "source/entity/special/keysite/keysite.h"
#include "source/entity/special/landing/landing.h"
#include "source/entity/special/pilot/pilot.h"
#include "source/entity/special/regen/regen.h"
#include "source/entity/special/sector/sector.h"
#include "source/entity/special/session/session.h"
#include "source/entity/system/en_comms.h"
#include "source/entity/system/en_create.h"
#include "source/entity/system/en_funcs.h"
#include "source/entity/system/en_list.h"
#include "source/entity/system/en_main.h"
#include "source/entity/system/en_pack.h"
#include "source/entity/system/en_session.h"
#include "source/entity/system/en_world.h"
#include "engine/system/memory.h"
#include "engine/system/timing.h"
#include "source/global_options.h"
#include "source/options.h"
#include "tests/entity/entity_fixture.h"
#include "tests/fuzz/fuzz_seeds.h"
#include "engine/3d/3d_instances.h"
#include "engine/terrain/terrain_grid.h"
#include "engine/3d/3d_objects.h"
#include "source/entity/mobile/aircraft/aircraft.h"
#include "source/entity/mobile/aircraft/helicop/helicop.h"
#include "source/avionics/targets.h"
#include "source/entity/mobile/aircraft/fixwing/fixwing.h"
#include "source/entity/mobile/cargo/cargo.h"
#include "source/entity/mobile/vehicle/routed/routed.h"
#include "source/entity/mobile/weapon/weapon.h"
#include "source/entity/special/camera/camera.h"
#include "source/entity/special/effect/effect.h"
#include "source/entity/special/effect/soundeff/soundeff.h"
#include "source/entity/system/en_3d_objects.h"
#include "source/entity/system/en_draw.h"
#include "source/entity/system/en_line_of_sight.h"
#include "source/global/game_state.h"

#ifndef FX_FUZZ_READER
#define FX_FUZZ_READER 0
#endif

namespace {

// room for the largest map a peer may describe, a sector an entity
constexpr int entity_count = 256 * 256 + 4096;
constexpr int server_id = 101;
std::uint32_t clock_now = 5000;

}  // namespace

// ---- what the readers need of the rest of the program ----

global_options_data global_options;
// the options as the readers meet them: the built-in tour of duty and city block range
command_line_settings command_line = [] {
	command_line_settings c{};
	c.command_line_player_initial_tour_of_duty = 1.0f;
	c.command_line_city_block_approximation_range = 500.0f;
	return c;
}();
float delta_time;

std::uint32_t get_system_milliseconds(void)
{
	return clock_now;
}

void set_delta_time(float value)
{
	delta_time = value;
}

void update_delta_time(void)
{
}

int get_fixed_frame_rate_mode(void)
{
	return 0;
}

void *allocate_memory(int size)
{
	void *block = std::malloc(static_cast<std::size_t>(size > 0 ? size : 1));
	if (!block)
		std::abort();
	return block;
}

void free_memory(void *block)
{
	std::free(block);
}

void *allocate_memory_block(int size)
{
	return allocate_memory(size);
}

void *allocate_general_memory_block(int size)
{
	return allocate_memory(size);
}

void free_memory_block(void *block)
{
	std::free(block);
}

void platform_sleep_milliseconds(std::uint32_t)
{
}

// What the campaign root's types reach beyond the entity system: no objects, no sky.
int total_number_of_objects;

object_3d_bounds *get_object_3d_bounding_box(int)
{
	static object_3d_bounds none;
	return &none;
}

void start_3d_lightning_strike(int, float, float, float)
{
}

void report_fatal_error(const char *format, ...)
{
	va_list arguments;
	va_start(arguments, format);
	std::vfprintf(stderr, format, arguments);
	va_end(arguments);
	std::fputc('\n', stderr);
	std::abort();
}

int send_direct_play_message(std::uint32_t, const void *, int)
{
	return DP_OK;
}

int receive_direct_play_message(void *, int, std::uint32_t *)
{
	return 0;
}

std::uint32_t get_direct_play_player_id(void)
{
	return 555;
}

// the session is connected: the readers' relays and answers are packed
direct_play_state_record *get_direct_play_state(void)
{
	static direct_play_state_record state = [] {
		direct_play_state_record s{};
		s.flags = DIRECT_PLAY_FLAG_COMMS_ON;
		s.session_open = 1;
		return s;
	}();
	return &state;
}

int join_direct_play_group(void)
{
	return 1;
}

int close_direct_play_session(void)
{
	return 1;
}

int create_direct_play_session(int)
{
	return 1;
}

int update_direct_play_session_description(void)
{
	return 1;
}

int create_direct_play_group(void)
{
	return 1;
}

int create_direct_play_player(void)
{
	return 1;
}

void set_direct_play_session_user_value(int)
{
}

std::uint32_t get_direct_play_group_id(void)
{
	return 999;
}

int get_direct_play_session_max_players(void)
{
	return 4;
}

void set_direct_play_connection_ready(int)
{
}

// What the aircraft base reaches beyond its readers.

object_3d_instance *create_object_3d_instance(int object_3d_index)
{
	object_3d_instance *instance = static_cast<object_3d_instance *>(allocate_memory((int)sizeof(object_3d_instance)));
	std::memset(instance, 0, sizeof *instance);
	instance->object_3d_index = object_3d_index;
	return instance;
}

void destroy_object_3d_instance(object_3d_instance *instance)
{
	free_memory(instance);
}

int find_sub_object_type(object_3d_instance *, int, int, object_3d_sub_object_search_data *)
{
	return 0;
}

// one damage smoke point on a jet, so that its join transfer names its smoke lists
int count_sub_object_type(object_3d_instance *, int sub_object_type)
{
	return sub_object_type == FIXED_WING_SUB_OBJECT_DAMAGE_SMOKE ? 1 : 0;
}

float get_terrain_grid_elevation(float, float)
{
	return 0.0f;
}

entity *get_line_of_sight_collision_entity(entity *, entity *, const vec3d *, const vec3d *, vec3d *, vec3d *)
{
	return nullptr;
}


void set_entity_sub_object_number_digits(entity *, int, int, int, int, int) {}
void set_global_gunship_type(int) {}

void lower_entity_undercarriage(entity *) {}
void raise_entity_undercarriage(entity *) {}
void open_entity_loading_doors(entity *) {}

void keep_killed_owner(entity *)
{
}

void install_fuzz_aircraft(void)
{
	overload_helicopter_functions();
	overload_helicopter_message_responses();
	overload_fixed_wing_functions();
	overload_fixed_wing_message_responses();
	overload_cargo_functions();
	overload_cargo_message_responses();
	// the owners stand in for groups, which a last member's kill kills
	fn_kill_local_entity[ENTITY_TYPE_GROUP] = keep_killed_owner;
	for (int model = 0; model < NUM_COMMS_MODEL_TYPES; model++)
		fn_kill_client_server_entity[ENTITY_TYPE_GROUP][model] = keep_killed_owner;
	// and the weapons they launch
	overload_weapon_functions();
	overload_weapon_message_responses();
#if FX_FUZZ_READER == 4
	// the owners are groups
	install_default_entity_functions(ENTITY_TYPE_GROUP);
	install_default_entity_message_responses(ENTITY_TYPE_GROUP);
	overload_group_functions();
	overload_group_message_responses();
	// and pilots on the forces' lists, one in a crew
	overload_pilot_functions();
	overload_pilot_message_responses();
	// and a regeneration point, which no stream of ours carries
	overload_regen_functions();
	overload_regen_message_responses();
#endif
#if FX_FUZZ_READER == 3
	// the vehicles: air defences (their alive runs), road vehicles and ships
	overload_anti_aircraft_functions();
	overload_anti_aircraft_message_responses();
	overload_routed_vehicle_functions();
	overload_routed_vehicle_message_responses();
	overload_ship_vehicle_functions();
	overload_ship_vehicle_message_responses();
#endif
}

namespace {

std::vector<int> world_indices;

// A keysite with a helicopter landing, made as the campaign's files make them on every
// machine before a session is read (keysites travel only as the states of the keysite
// block).
void make_campaign_keysites(void)
{
#if FX_FUZZ_READER == 4
	entity *keysite = create_local_entity(ENTITY_TYPE_KEYSITE, 9000, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, KEYSITE_FARP,
		ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_AMMO_SUPPLY_LEVEL, 60.0, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, 5000.0, 0.0, 5000.0, ENTITY_ATTR_END);
	create_local_entity(ENTITY_TYPE_LANDING, 9001, ENTITY_ATTR_PARENT, LIST_TYPE_LANDING_SITE, keysite, ENTITY_ATTR_INT_VALUE,
		INT_TYPE_ENTITY_SUB_TYPE, LANDING_HELICOPTER, ENTITY_ATTR_INT_VALUE, INT_TYPE_TOTAL_LANDING_SITES, 4, ENTITY_ATTR_END);
#endif
}

// The campaign world's root as a loader makes it: the session and the two forces.
void make_campaign_root(void)
{
	entity *session = create_local_entity(ENTITY_TYPE_SESSION, -1, ENTITY_ATTR_END);
	for (int side : {SIDE_BLUE_FORCE, SIDE_RED_FORCE})
		create_local_entity(ENTITY_TYPE_FORCE, -1, ENTITY_ATTR_PARENT, LIST_TYPE_FORCE, session, ENTITY_ATTR_INT_VALUE, INT_TYPE_SIDE, side,
			ENTITY_ATTR_END);
}

// A world with owners, things on their member lists and on one another's target lists,
// and a gunship with its crew.
void make_world(void)
{
	set_raw_gunship_entity(nullptr);
	// the test types log what they are told; nothing here reads it
	message_log.clear();
	transmission_log.clear();
	reinitialise_entity_system();
	install_test_entity_types();
	install_test_owner_packing();
	install_fuzz_aircraft();
	create_local_only_entities(0);
	// an earlier input's session may have set the map's size: the world is the fuzzer's own
	set_map_dimensions(16, 16, 1024);
	create_sector_grid();
	make_campaign_keysites();
	make_campaign_root();
	entity *blue = get_local_force_entity(SIDE_BLUE_FORCE);
	set_force_task_generation_row(blue, TASK_RECON, 1.0f, 50.0f, 25.0f);
	add_force_campaign_criteria(blue, 2, 5, 1, TASK_RECON, 0, 2, 0, 0, nullptr, nullptr);
	for (int x = 0; x < 16; x++)
		set_local_entity_int_value(get_local_raw_sector_entity(x, 3), INT_TYPE_SIDE, x < 9 ? SIDE_BLUE_FORCE : SIDE_RED_FORCE);
	world_indices.clear();
	entity *owners[3];
	for (entity *&owner : owners)
	{
		owner = create_test_owner();
		world_indices.push_back(get_local_entity_index(owner));
	}
#if FX_FUZZ_READER == 4
	// groups of both sides on their registries, one killed and kept on the free registry,
	// and a local-only one that no stream carries
	entity *red = get_local_force_entity(SIDE_RED_FORCE);
	for (int i = 0; i < 3; i++)
	{
		set_local_entity_int_value(owners[i], INT_TYPE_ENTITY_SUB_TYPE, i == 2 ? GROUP_MAIN_BATTLE_TANK : GROUP_ATTACK_HELICOPTER);
		set_local_entity_int_value(owners[i], INT_TYPE_SIDE, i == 2 ? SIDE_RED_FORCE : SIDE_BLUE_FORCE);
		set_local_entity_int_value(owners[i], INT_TYPE_GROUP_KILLS, 10 * i);
	}
	create_local_entity(ENTITY_TYPE_GROUP, -1, ENTITY_ATTR_PARENT, LIST_TYPE_GROUP, blue, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE,
		GROUP_RECON_ATTACK_HELICOPTER, ENTITY_ATTR_INT_VALUE, INT_TYPE_LIST_TYPE, LIST_TYPE_AIR_REGISTRY, ENTITY_ATTR_END);
	entity *lost = create_local_entity(ENTITY_TYPE_GROUP, -1, ENTITY_ATTR_PARENT, LIST_TYPE_GROUP, red, ENTITY_ATTR_INT_VALUE,
		INT_TYPE_ENTITY_SUB_TYPE, GROUP_SCOUT_CAR, ENTITY_ATTR_INT_VALUE, INT_TYPE_LIST_TYPE, LIST_TYPE_GROUND_REGISTRY, ENTITY_ATTR_END);
	kill_local_entity(lost);
	create_local_entity(ENTITY_TYPE_GROUP, -1, ENTITY_ATTR_PARENT, LIST_TYPE_GROUP, red, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE,
		GROUP_ANTI_AIRCRAFT, ENTITY_ATTR_END);
	if (entity *landing = get_local_entity_from_index(9001))
		set_local_entity_int_value(landing, INT_TYPE_RESERVED_LANDING_SITES, 2);
#endif
	entity *previous = nullptr;
	for (int i = 0; i < 24; i++)
	{
		entity *thing = create_test_thing(-1, owners[i % 3], i % 2);
		get_test_thing(thing)->side = i % 4;
		std::snprintf(get_test_thing(thing)->name, sizeof get_test_thing(thing)->name, "thing %d", i);
		if (previous)
			insert_local_entity_into_parents_child_list(thing, LIST_TYPE_TARGET, previous, nullptr);
		previous = thing;
		world_indices.push_back(get_local_entity_index(thing));
	}
	entity *crew = create_test_thing();
	insert_local_entity_into_parents_child_list(crew, LIST_TYPE_AIRCREW, previous, nullptr);
#if FX_FUZZ_READER == 4
	for (int i = 0; i < 3; i++)
	{
		entity *pilot = create_local_entity(ENTITY_TYPE_PILOT, -1, ENTITY_ATTR_PARENT, LIST_TYPE_PILOT, i == 2 ? red : blue, ENTITY_ATTR_INT_VALUE,
			INT_TYPE_ENTITY_SUB_TYPE, i % 2, ENTITY_ATTR_INT_VALUE, INT_TYPE_KILLS, 7 * i - 3, ENTITY_ATTR_INT_VALUE, INT_TYPE_PLAYER, i,
			ENTITY_ATTR_INT_VALUE, INT_TYPE_SIDE, i == 2 ? SIDE_RED_FORCE : SIDE_BLUE_FORCE, ENTITY_ATTR_INT_VALUE, INT_TYPE_DIFFICULTY_LEVEL, i,
			ENTITY_ATTR_STRING, STRING_TYPE_PILOTS_NAME, i == 1 ? "Wing Commander With A Long Name" : "UNKNOWN", ENTITY_ATTR_END);
		if (i == 0)
			insert_local_entity_into_parents_child_list(pilot, LIST_TYPE_AIRCREW, previous, nullptr);
	}
	create_local_entity(ENTITY_TYPE_REGEN, -1, ENTITY_ATTR_PARENT, LIST_TYPE_REGEN, red, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE,
		REGEN_GROUND, ENTITY_ATTR_INT_VALUE, INT_TYPE_SIDE, SIDE_RED_FORCE, ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_FREQUENCY, 600.0, ENTITY_ATTR_END);
#endif
#if FX_FUZZ_READER == 3
	entity *first_helicopter = nullptr;
	for (int i = 0; i < 4; i++)
	{
		entity *en = create_local_entity(ENTITY_TYPE_HELICOPTER, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, i * 5, ENTITY_ATTR_INT_VALUE,
			INT_TYPE_OPERATIONAL_STATE, i % 2 ? (int)OPERATIONAL_STATE_LANDED : (int)OPERATIONAL_STATE_NAVIGATING, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION,
			1000.0 + i * 700.0, 200.0, 3000.0, ENTITY_ATTR_VEC3D, VEC3D_TYPE_MOTION_VECTOR, 10.0, 0.0, -5.0, ENTITY_ATTR_INT_VALUE, INT_TYPE_DAMAGE_LEVEL,
			500 - i, ENTITY_ATTR_INT_VALUE, INT_TYPE_WEAPON_CONFIG_TYPE, 34, ENTITY_ATTR_END);
		insert_local_entity_into_parents_child_list(en, LIST_TYPE_MEMBER, owners[i % 3], nullptr);
		insert_local_entity_into_parents_child_list(en, LIST_TYPE_TARGET, previous, nullptr);
		if (i == 0)
			first_helicopter = en;
		if (i == 0)
			set_raw_gunship_entity(en);
		world_indices.push_back(get_local_entity_index(en));
		for (int type : {(int)WEAPON_AGM114K_HELLFIRE_II, (int)WEAPON_FLARE})
		{
			entity *shot = create_local_entity(ENTITY_TYPE_WEAPON, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, type, ENTITY_ATTR_INT_VALUE,
				INT_TYPE_WEAPON_BURST_SIZE, 1, ENTITY_ATTR_PARENT, LIST_TYPE_LAUNCHED_WEAPON, en, ENTITY_ATTR_END);
			if (shot)
				world_indices.push_back(get_local_entity_index(shot));
		}
	}
	// jets, one on its take-off run with its afterburner lit and one already dead, and cargo,
	// one lying on its own and one carried by the first helicopter
	std::vector<int> mobiles;
	for (int i = 0; i < 2; i++)
	{
		entity *jet = create_local_entity(ENTITY_TYPE_FIXED_WING, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, 12 + i * 3, ENTITY_ATTR_INT_VALUE,
			INT_TYPE_OPERATIONAL_STATE, i ? (int)OPERATIONAL_STATE_DYING : (int)OPERATIONAL_STATE_TAXIING, ENTITY_ATTR_INT_VALUE, INT_TYPE_ALIVE, 1 - i,
			ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION,
			1500.0 + i * 900.0, 150.0, 3500.0, ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_VELOCITY, 60.0 + i * 100.0, ENTITY_ATTR_FLOAT_VALUE,
			FLOAT_TYPE_AFTERBURNER_STATE, i ? 0.0 : 3.5, ENTITY_ATTR_END);
		insert_local_entity_into_parents_child_list(jet, LIST_TYPE_MEMBER, owners[i], nullptr);
		mobiles.push_back(get_local_entity_index(jet));
	}
	const vec3d store = {2200.0f, 20.0f, 2600.0f};
	mobiles.push_back(get_local_entity_index(create_local_cargo(-1, CARGO_AMMO, nullptr, &store)));
	entity *carried = create_local_cargo(-1, CARGO_FUEL, nullptr, &store);
	insert_local_entity_into_parents_child_list(carried, LIST_TYPE_MOVEMENT_DEPENDENT, first_helicopter, nullptr);
	mobiles.push_back(get_local_entity_index(carried));
	world_indices.insert(world_indices.begin() + 27, mobiles.begin(), mobiles.end());
	// every effect type: a large explosion with debris and smoke, a missile's trail on a
	// helicopter
	// (made as the server makes them, whichever side this run reads as)
	const int model = get_comms_model();
	set_comms_model(COMMS_MODEL_SERVER);
	const vec3d centre = {2000.0f, 100.0f, 2500.0f};
	create_local_meta_explosion(14, &centre, nullptr, nullptr);
	const vec3d offset = {0.0f, 0.0f, -2.0f};
	create_local_meta_smoke_list(META_SMOKE_LIST_TYPE_MISSILE_TRAIL, get_local_entity_safe_ptr(world_indices.back()), &offset, nullptr);
	// sounds: a helicopter's rotor set, a sequence, and a lock-on tone packed with its owner
	entity *heard = get_local_entity_safe_ptr(world_indices[world_indices.size() - 3]);
	create_helicopter_rotor_sounds(heard);
	const int sequence[] = {21, 22, 23};
	create_local_sound_effect(-1, ENTITY_SUB_TYPE_EFFECT_SOUND_MISC, heard, SOUND_LOCALITY_EXTERIOR, nullptr, 0.5f, 1, 0, 3, sequence);
	const int tone = 7;
	create_local_sound_effect(-1, ENTITY_SUB_TYPE_EFFECT_SOUND_LOCK_ON_TONE, heard, SOUND_LOCALITY_INTERIOR, nullptr, 1.0f, 1, 1, 1, &tone);
	set_comms_model(model);
	// road vehicles on a link, a moving ship and air defences, one of them dead
	for (int i = 0; i < 2; i++)
	{
		const vec3d p = {1500.0f + 300.0f * (float)i, 0.0f, 3500.0f};
		entity *tank = create_local_entity(ENTITY_TYPE_ROUTED_VEHICLE, -1, ENTITY_ATTR_PARENT, LIST_TYPE_MEMBER, owners[i], ENTITY_ATTR_INT_VALUE,
			INT_TYPE_ENTITY_SUB_TYPE, VEHICLE_M1A2_ABRAMS + i, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, p.x, p.y, p.z, ENTITY_ATTR_END);
		set_local_entity_int_value(tank, INT_TYPE_WAYPOINT_THIS_INDEX, 4 + i);
		set_local_entity_int_value(tank, INT_TYPE_WAYPOINT_NEXT_INDEX, 7);
		set_local_entity_int_value(tank, INT_TYPE_SUB_WAYPOINT_COUNT, 3);
		set_local_entity_float_value(tank, FLOAT_TYPE_DESIRED_VELOCITY, 4.0f);
		world_indices.push_back(get_local_entity_index(tank));
		const vec3d q = {6000.0f + 200.0f * (float)i, 0.0f, 1000.0f};
		entity *site = create_local_entity(ENTITY_TYPE_ANTI_AIRCRAFT, -1, ENTITY_ATTR_PARENT, LIST_TYPE_MEMBER, owners[2], ENTITY_ATTR_INT_VALUE,
			INT_TYPE_ENTITY_SUB_TYPE, VEHICLE_SA19_GRISON, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, q.x, q.y, q.z, ENTITY_ATTR_END);
		if (i)
			kill_local_entity(site);
	}
	const vec3d sea = {9000.0f, 0.0f, 5000.0f};
	entity *ship = create_local_entity(ENTITY_TYPE_SHIP_VEHICLE, -1, ENTITY_ATTR_PARENT, LIST_TYPE_MEMBER, owners[1], ENTITY_ATTR_INT_VALUE,
		INT_TYPE_ENTITY_SUB_TYPE, VEHICLE_KIEV_CLASS, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, sea.x, sea.y, sea.z, ENTITY_ATTR_END);
	set_local_entity_int_value(ship, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_NAVIGATING);
	world_indices.push_back(get_local_entity_index(ship));
#endif
}

void empty_world(void)
{
	set_raw_gunship_entity(nullptr);
	message_log.clear();
	transmission_log.clear();
	reinitialise_entity_system();
	install_test_entity_types();
	install_test_owner_packing();
	install_fuzz_aircraft();
	create_local_only_entities(1);
	set_map_dimensions(16, 16, 1024);
	create_sector_grid();
	make_campaign_keysites();
}

void start(void)
{
	static bool started;
	if (started)
		return;
	started = true;
	command_line.command_line_comms_pack_buffer_size = 65536;
	command_line.command_line_comms_data_record_size = 4096;
	command_line.command_line_max_update_rate = 15;
	set_map_dimensions(16, 16, 1024);
	// the camera, a local-only entity on the update list, as the program makes it
	install_camera_type();
	initialise_entity_system(entity_count);
	install_test_entity_types();
	install_test_owner_packing();
	install_fuzz_aircraft();
	initialise_comms();
	comms_data_exchange_game.reinitialise_entity_system = empty_world;
#if FX_FUZZ_READER == 3
	// target lists of other players reach the gunship's avionics
	entity_comms_game.get_gunship_entity = get_gunship_entity;
	entity_comms_game.count_gunship_targets_near = count_gunship_targets_near;
	entity_comms_game.get_gunship_target_near = get_gunship_target_near;
	entity_comms_game.add_gunship_target_by_index = add_gunship_target_by_index;
#endif
	comms_data_exchange_game.find_requested_gunship = [](int, int index) {
		entity *en = get_local_entity_safe_ptr(index);
		return en && get_local_entity_type(en) == TEST_THING ? en : nullptr;
	};
}

std::vector<unsigned char> packed_session(int pack_mode)
{
	std::vector<unsigned char> stream(1 << 16);
	int size = static_cast<int>(stream.size());
	if (pack_session(stream.data(), &size, pack_mode))
		std::abort();
	stream.resize(static_cast<std::size_t>(size));
	return stream;
}

// What the server of a session transmits about the seed world.
std::vector<unsigned char> packed_batch(void)
{
	static unsigned char memory[8192];
	set_comms_model(COMMS_MODEL_SERVER);
	set_entity_comms_packer(pack_entity_comms_message_data);
	open_pack_buffer(memory, sizeof memory);
	entity *a = get_local_entity_from_index(world_indices[3]);
	entity *b = get_local_entity_from_index(world_indices[4]);
	entity *owner = get_local_entity_from_index(world_indices[0]);
	set_client_server_entity_int_value(a, INT_TYPE_SIDE, 2);
	set_client_server_entity_float_value(a, FLOAT_TYPE_RADIUS, 3.5f);
	set_client_server_entity_string(a, STRING_TYPE_FULL_NAME, "renamed");
	set_client_server_entity_char_value(a, CHAR_TYPE_TAG, 'q');
	vec3d position = {100.0f, 50.0f, 200.0f};
	set_client_server_entity_vec3d(a, VEC3D_TYPE_POSITION, &position);
	set_client_server_entity_attitude_angles(a, 0.5f, 0.25f, -0.25f);
	set_client_server_entity_parent(b, LIST_TYPE_MEMBER, owner);
	transmit_entity_comms_message(ENTITY_COMMS_UPDATE, a);
	create_client_server_entity(TEST_THING, -1, ENTITY_ATTR_PARENT, LIST_TYPE_MEMBER, owner, ENTITY_ATTR_INT_VALUE, INT_TYPE_SIDE, 1,
		ENTITY_ATTR_STRING, STRING_TYPE_FULL_NAME, "made", ENTITY_ATTR_END);
	kill_client_server_entity(b);
	destroy_client_server_entity(b);
	transmit_entity_comms_message(ENTITY_COMMS_PILOT_COMMUNICATION, a, -1, "hello");
#if FX_FUZZ_READER == 3
	// a helicopter's update, its rotor and player values, and its kill
	entity *helicopter = get_local_entity_from_index(world_indices.back());
	transmit_entity_comms_message(ENTITY_COMMS_UPDATE, helicopter);
	set_client_server_entity_float_value(helicopter, FLOAT_TYPE_MAIN_ROTOR_RPM, 80.0f);
	set_client_server_entity_int_value(helicopter, INT_TYPE_PLAYER, 2);
	set_client_server_entity_int_value(helicopter, INT_TYPE_TAIL_ROTOR_DAMAGED, 1);
	kill_client_server_entity(helicopter);
	entity *heard = get_local_entity_from_index(world_indices[world_indices.size() - 3]);
	// another player's answer to the gunship's request for its target list, and a request
	entity *gunship = get_gunship_entity();
	const int targets[] = {world_indices.back(), world_indices[world_indices.size() - 2], 0, get_local_entity_index(heard)};
	transmit_entity_comms_message(ENTITY_COMMS_SEND_TARGET_LIST, heard, gunship, 4, targets);
	transmit_entity_comms_message(ENTITY_COMMS_REQUEST_TARGET_LIST, heard, gunship);
	// sounds and speech on the last helicopter
	const int samples[] = {1, 2};
	create_client_server_sound_effect(ENTITY_SUB_TYPE_EFFECT_SOUND_ENGINE, heard, 0, nullptr, 0.75f, 1, 1, 2, samples);
	pause_client_server_entity_sound_type(heard, ENTITY_SUB_TYPE_EFFECT_SOUND_ENGINE, 0.5f);
	pause_client_server_weapon_sound_type(heard, WEAPON_AGM114K_HELLFIRE_II);
	transmit_entity_comms_message(ENTITY_COMMS_PLAY_CPG_MESSAGE, heard, 12, 5, 3.0f);
	transmit_entity_comms_message(ENTITY_COMMS_PLAY_WARNING_MESSAGE, heard, 3);
#endif
	transmit_entity_comms_message(ENTITY_COMMS_END, nullptr);
	int n = close_pack_buffer();
	set_entity_comms_packer(nullptr);
	return std::vector<unsigned char>(memory, memory + n);
}

void put32(std::vector<unsigned char> &out, int v)
{
	for (int i = 0; i < 4; i++)
		out.push_back(static_cast<unsigned char>(static_cast<unsigned>(v) >> (8 * i)));
}

void put_text(std::vector<unsigned char> &out, const char *text)
{
	out.insert(out.end(), text, text + std::strlen(text) + 1);
}

void write_seeds(const char *folder)
{
	start();
	make_world();
	std::string dir(folder);
	for (int mode = 0; mode < 3 && (FX_FUZZ_READER == 0 || FX_FUZZ_READER == 3 || FX_FUZZ_READER == 4); mode++)
	{
		std::vector<unsigned char> seed{static_cast<unsigned char>(mode)};
		std::vector<unsigned char> stream = packed_session(mode);
		seed.insert(seed.end(), stream.begin(), stream.end());
		write_seed_file(dir + "/session_" + std::to_string(mode), seed);
	}
	std::vector<unsigned char> batch = packed_batch();
	make_world();
	for (int mode = 0; mode < 2 && (FX_FUZZ_READER == 1 || FX_FUZZ_READER == 3); mode++)
	{
		// the helicopters' reader takes batches on the modes with bit 2 set
		std::vector<unsigned char> seed{static_cast<unsigned char>(FX_FUZZ_READER == 3 ? 4 + mode : mode)};
		seed.insert(seed.end(), batch.begin(), batch.end());
		write_seed_file(dir + "/batch_" + std::to_string(mode), seed);
	}
	if (FX_FUZZ_READER != 2)
		return;

	// the messages of the join, each in the state that takes it
	struct message_seed
	{
		int state;
		int type;
		std::vector<unsigned char> payload;
	};
	std::vector<message_seed> seeds;
	std::vector<unsigned char> record;
	put32(record, static_cast<int>(batch.size()));
	record.insert(record.end(), batch.begin(), batch.end());
	seeds.push_back({COMMS_JOIN_IN_SESSION, PACKET_TYPE_DATA, record});
	// the server's digest of this world behind the batch, one gunship set aside
	comms_world_digest digest = get_comms_world_digest(nullptr, 0);
	std::vector<unsigned char> with_digest = record;
	for (int v : {static_cast<int>(COMMS_DIGEST_ITEM), 20, static_cast<int>(digest.sum), static_cast<int>(digest.sum >> 32), digest.entities, 1,
		world_indices.back()})
		put32(with_digest, v);
	seeds.push_back({COMMS_JOIN_IN_SESSION, PACKET_TYPE_DATA, with_digest});
	std::vector<unsigned char> dropped;
	put32(dropped, COMMS_DROPPED_TOO_FAR_BEHIND);
	seeds.push_back({COMMS_JOIN_IN_SESSION, PACKET_TYPE_DROPPED, dropped});
	std::vector<unsigned char> information;
	for (int v : {0, 16, 16, 1024})
		put32(information, v);
	put_text(information, "MAPS\\MAP1\\CAMP01");
	put_text(information, "POPULATE.BIN");
	put_text(information, "SIDES.SID");
	put_text(information, "");
	for (int v : {0x447a0000, 0x44fa0000, 2, 1})
		put32(information, v);
	std::vector<unsigned char> browse = packed_session(PACK_MODE_BROWSE_TRANSFER);
	information.insert(information.end(), browse.begin(), browse.end());
	seeds.push_back({COMMS_JOIN_BROWSING, PACKET_TYPE_SESSION_INFORMATION, information});
	seeds.push_back({COMMS_JOIN_REQUESTED, PACKET_TYPE_CAMPAIGN_DATA, packed_session(PACK_MODE_JOIN_TRANSFER)});
	std::vector<unsigned char> number;
	put32(number, 12);
	seeds.push_back({COMMS_JOIN_LOADED, PACKET_TYPE_GROUP_PACKET_NUMBER, number});
	seeds.push_back({COMMS_JOIN_NONE, PACKET_TYPE_GROUP_RESEND_REQUEST, number});
	std::vector<unsigned char> assigned;
	put32(assigned, world_indices.back());
	put32(assigned, -1);
	seeds.push_back({COMMS_JOIN_IN_SESSION, PACKET_TYPE_GUNSHIP_ASSIGNED, assigned});
	std::vector<unsigned char> request;
	for (int v : {0, world_indices.back(), 0, 0, 0, 1, 0, 0, 777})
		put32(request, v);
	seeds.push_back({COMMS_JOIN_NONE, PACKET_TYPE_GUNSHIP_REQUEST, request});
	std::vector<unsigned char> leaving;
	put32(leaving, world_indices.back());
	seeds.push_back({COMMS_JOIN_NONE, PACKET_TYPE_LEAVING, leaving});
	int n = 0;
	for (const message_seed &m : seeds)
	{
		std::vector<unsigned char> seed{static_cast<unsigned char>(m.state), static_cast<unsigned char>(m.type)};
		seed.insert(seed.end(), m.payload.begin(), m.payload.end());
		write_seed_file(dir + "/message_" + std::to_string(n++), seed);
	}
}

bool server_takes(int type)
{
	switch (type)
	{
		case PACKET_TYPE_GUNSHIP_REQUEST:
		case PACKET_TYPE_CAMPAIGN_DATA_REQUEST:
		case PACKET_TYPE_GROUP_RESEND_REQUEST:
		case PACKET_TYPE_BROWSE_REQUEST:
		case PACKET_TYPE_LEAVING:
			return true;
		default:
			return false;
	}
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
	if (*argc >= 3 && std::strcmp((*argv)[1], "--write-seeds") == 0)
	{
		write_seeds((*argv)[2]);
		std::exit(0);
	}
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	if (size < 1)
		return 0;
	start();
	int mode = data[0];
	const unsigned char *bytes = data + 1;
	int length = static_cast<int>(size - 1);
	set_comms_data_flow(0);
	if (FX_FUZZ_READER == 0 || FX_FUZZ_READER == 4 || (FX_FUZZ_READER == 3 && !(mode & 4)))
	{
		empty_world();
		set_comms_model(COMMS_MODEL_SERVER);
		// a saved game is read into the root its loader made
		if (mode % 3 == PACK_MODE_SAVED_GAME)
			make_campaign_root();
		unpack_session(bytes, length, mode % 3);
		// emptied now, so that a world the input left unsound fails on this input
		empty_world();
		return 0;
	}

	if (FX_FUZZ_READER == 1 || FX_FUZZ_READER == 3)
	{
		make_world();
		set_comms_model(mode % 2 ? COMMS_MODEL_SERVER : COMMS_MODEL_CLIENT);
		// a server relays into its open batch
		static unsigned char relays[1 << 16];
		set_entity_comms_packer(pack_entity_comms_message_data);
		open_pack_buffer(relays, sizeof relays);
		open_unpack_buffer(bytes, length);
		receive_entity_comms_messages();
		close_unpack_buffer();
		close_pack_buffer();
		set_entity_comms_packer(nullptr);
		set_comms_model(COMMS_MODEL_SERVER);
		empty_world();
		return 0;
	}

	if (length < 1)
		return 0;
	int type = bytes[0] % 16;
	// the campaign data loads a whole session: a client asks for it from the front end,
	// with no world of its own
	if (type == PACKET_TYPE_CAMPAIGN_DATA)
		empty_world();
	else
		make_world();
	comms_context *context = create_comms_context();
	select_comms_context(context);
	comms_data_exchange_context *exchange = create_comms_data_exchange_context();
	select_comms_data_exchange_context(exchange);
	initialise_comms_data_exchange();
	set_comms_model(server_takes(type) ? COMMS_MODEL_SERVER : COMMS_MODEL_CLIENT);
	set_server_id(server_id);
	comms_connection *connection = register_connection(server_id);
	set_comms_join_state(mode % NUM_COMMS_JOIN_STATES);
	handle_comms_message(connection, type, server_id, bytes + 1, length - 1);
	deinitialise_comms_data_exchange();
	select_comms_data_exchange_context(nullptr);
	destroy_comms_data_exchange_context(exchange);
	select_comms_context(nullptr);
	destroy_comms_context(context);
	set_comms_model(COMMS_MODEL_SERVER);
	return 0;
}
