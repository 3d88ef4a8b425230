// The campaign world's start and its saved games, over the generator's demo map: loading
// each game type's campaign file (map, forces, population, keysites with their landing
// routes, route networks, groups and members), saving the loaded world as a saved game
// (the description and the packed session) and loading that saved game again.

#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>

#include "engine/3d/3d_object_routes.h"
#include "engine/3d/3d_objects.h"
#include "engine/platform/paths.h"
#include "engine/maths/maths.h"
#include "engine/system/fatal.h"
#include "engine/terrain/terrain_3d.h"
#include "source/ai/ai_system.h"
#include "source/ai/campaign_file.h"
#include "source/ai/frontline.h"
#include "source/ai/high_level.h"
#include "source/ai/route_search.h"
#include "source/ai/task_assignment.h"
#include "source/ai/task_generation.h"
#include "source/entity/entity_types.h"
#include "source/entity/mobile/aircraft/aircraft.h"
#include "source/entity/mobile/aircraft/helicop/helicop.h"
#include "source/entity/mobile/weapon/weapon.h"
#include "source/entity/special/force/force.h"
#include "source/entity/special/force/force_names.h"
#include "source/entity/special/keysite/keysite_names.h"
#include "source/entity/special/regen/regen.h"
#include "source/entity/special/task/task_names.h"
#include "source/entity/special/session/session.h"
#include "source/entity/system/en_create.h"
#include "source/entity/system/en_main.h"
#include "source/entity/system/entity.h"
#include "source/global/comms_model.h"
#include "source/global/game_state.h"
#include "source/global_options.h"
#include "source/misc/terrain_type_classes.h"
#include "source/update/update.h"
#include "engine/system/timing.h"
#include "tools/fxgen/gen_campaign_files.h"

namespace {

const char *const map_folder = "..\\common\\maps\\map1";

// Generated into the build tree on first use, again when the generator is newer.
bool open_campaign_data(void)
{
	static int opened = -1;
	if (opened >= 0)
		return opened == 1;
	opened = 0;
	const std::string root = std::string(FX_BENCH_DATA) + "/campaign";
	struct stat generator, made;
	if (stat(FXGEN_EXECUTABLE, &generator) != 0 || stat((root + "/made-with-objects").c_str(), &made) != 0 || made.st_mtime < generator.st_mtime)
	{
		const std::string command = "rm -rf " + root + " && " + FXGEN_EXECUTABLE + " " + root +
			" terrain formations \"campaign files\" objects > /dev/null && touch " + root + "/made-with-objects";
		if (std::system(command.c_str()) != 0)
			return false;
	}
	if (chdir((root + "/fxdrask").c_str()) != 0)
		return false;
	platform_set_installation_root(root.c_str());
	set_fatal_errors_throw(true);
	try
	{
		if (load_3d_terrain("..\\common\\maps\\map1\\terrain") != 1)
			return false;
		// the weapons aim from their mounts in the objects, as in a flight
		load_3d_objects("..\\common\\3ddata\\3dobjs.bin", "..\\common\\3ddata\\3dobjs.pts", "..\\common\\3ddata\\3dobjs.tex",
			"..\\common\\3ddata\\3dobjdb.bin");
		// the keysite objects' landing routes, as the flight's 3D start-up reads them
		load_object_3d_route_graphs("..\\common\\3ddata\\3droute.bin");
		initialise_terrain_type_classes();
		set_comms_model(COMMS_MODEL_SERVER);
		set_comms_data_flow(0);
		install_entity_type_masters();
		initialise_entity_system(102400);
		initialise_object_3d_target_point_offsets();
		initialise_ai_system();
		install_frontline_functions();
		install_high_level_ai();
		install_task_generation_functions();
		global_options.player_side = SIDE_BLUE_FORCE;
	}
	catch (const fatal_error_exception &e)
	{
		std::fprintf(stderr, "bench_campaign: %s\n", e.what());
		return false;
	}
	opened = 1;
	return true;
}

void empty_world(void)
{
	destroy_all_local_entities();
	destroy_local_only_entities();
	reinitialise_entity_system();
	reset_campaign_file_state();
}

// As a session's start does it: the world made while the game initialises.
bool load_campaign(const char *file_name)
{
	set_game_status(GAME_STATUS_INITIALISING);
	const int loaded = parse_campaign_file(map_folder, file_name);
	set_game_status(GAME_STATUS_INITIALISED);
	return loaded == 1 && session_entity;
}

// A flight's start: the world loaded empty of the last, the update functions with the AI's
// timed functions registered and the random numbers from the seed.
bool start_campaign_flight(int seed)
{
	empty_world();
	initialise_update_functions();
	// no route kept from an earlier benchmark of the process
	forget_kept_route_paths();
	// seeded before the load too, so that every run starts from the same world
	set_random_seed(seed);
	if (!load_campaign(get_generated_campaign_file_name(gametype).c_str()))
		return false;
	register_ai_update_functions();
	set_random_seed(seed);
	return true;
}

// This thread's processor time: the machine is shared, and a busy machine stretches the
// wall time of a single update far beyond its work.
double thread_cpu_ms(void)
{
	timespec t{};
	clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
	return (double)t.tv_sec * 1000.0 + (double)t.tv_nsec / 1e6;
}

int count_entities(void)
{
	int n = 0;
	for (entity *e = get_local_entity_list(); e; e = get_local_entity_succ(e))
		n++;
	return n;
}

void BM_load_campaign(benchmark::State &state)
{
	if (!open_campaign_data())
	{
		state.SkipWithError("no campaign installation");
		return;
	}
	gametype = (int)state.range(0);
	const std::string name = get_generated_campaign_file_name(gametype);
	for (auto _ : state)
	{
		state.PauseTiming();
		empty_world();
		state.ResumeTiming();
		if (!load_campaign(name.c_str()))
		{
			state.SkipWithError("the campaign did not load");
			break;
		}
	}
	state.counters["entities"] = count_entities();
	empty_world();
}

void BM_save_campaign(benchmark::State &state)
{
	if (!open_campaign_data())
	{
		state.SkipWithError("no campaign installation");
		return;
	}
	gametype = (int)state.range(0);
	const std::string name = get_generated_campaign_file_name(gametype);
	empty_world();
	if (!load_campaign(name.c_str()))
	{
		state.SkipWithError("the campaign did not load");
		return;
	}
	set_local_entity_int_value(session_entity, INT_TYPE_VERSION_NUMBER, global_options.version_number);
	for (auto _ : state)
		if (!save_campaign_game(map_folder, name.c_str(), "Bench", 0))
		{
			state.SkipWithError("the game was not saved");
			break;
		}
	state.counters["stream_bytes"] = (double)make_saved_game_bytes(global_options.version_number).size();
	empty_world();
}

void BM_load_saved_game(benchmark::State &state)
{
	if (!open_campaign_data())
	{
		state.SkipWithError("no campaign installation");
		return;
	}
	gametype = (int)state.range(0);
	const std::string name = get_generated_campaign_file_name(gametype);
	empty_world();
	if (!load_campaign(name.c_str()))
	{
		state.SkipWithError("the campaign did not load");
		return;
	}
	set_local_entity_int_value(session_entity, INT_TYPE_VERSION_NUMBER, global_options.version_number);
	const int saved_entities = count_entities();
	if (!save_campaign_game(map_folder, name.c_str(), "Bench", 0))
	{
		state.SkipWithError("the game was not saved");
		return;
	}
	const std::string description = get_saved_game_description_name(name.c_str(), 0);
	for (auto _ : state)
	{
		state.PauseTiming();
		empty_world();
		state.ResumeTiming();
		if (!load_campaign(description.c_str()))
		{
			state.SkipWithError(get_campaign_load_error());
			break;
		}
	}
	state.counters["entities"] = count_entities();
	state.counters["saved_entities"] = saved_entities;
	empty_world();
}

// One simulation update of the whole campaign world on one thread, as the flight loop runs
// it at a fifth of a second a frame: every entity's update, then the update functions (the
// AI's timed functions with the task assignment). The iterations are half an hour of game
// time, so that every timed function runs at least once; the counters give the mean and
// the worst update. The first argument 0 plans every route leg with the depth-first search
// itself, 1 with the planners' search and its kept results; the second 0 leaves out the
// planning of the waiting tasks' routes ahead of the walk, 1 runs it as a flight does; to
// compare them in one run. The planners' node expansions per update give the search's share
// whatever the machine's load; the first two game minutes hold the first assignment walks.
// The give-ups are the bounded searches that had to run in full.
void BM_campaign_update(benchmark::State &state)
{
	route_path_cache_enabled = (int)state.range(0);
	if (!open_campaign_data())
	{
		state.SkipWithError("no campaign installation");
		return;
	}
	gametype = GAME_TYPE_DYNAMIC_CAMPAIGN;
	if (!start_campaign_flight(7))
	{
		state.SkipWithError("the campaign did not load");
		return;
	}
	if (state.range(1) == 0)
		unregister_update_function(plan_task_assignment_routes_ahead);
	double total = 0.0, worst = 0.0, worst_cpu = 0.0;
	long long updates = 0, worst_update = 0, worst_cpu_update = 0, worst_expansions_update = 0;
	unsigned long long worst_expansions = 0, first_minutes_worst_expansions = 0;
	int largest = 0;
	const unsigned long long give_ups = route_search_give_ups;
	for (auto _ : state)
	{
		const auto start = std::chrono::steady_clock::now();
		const double cpu_start = thread_cpu_ms();
		const unsigned long long expansions = route_search_expansions;
		set_delta_time(0.2f);
		update_local_entities();
		process_update_functions();
		const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
		const double cpu = thread_cpu_ms() - cpu_start;
		if (cpu > worst_cpu)
		{
			worst_cpu = cpu;
			worst_cpu_update = updates;
		}
		if (updates < 600)
			first_minutes_worst_expansions = std::max(first_minutes_worst_expansions, route_search_expansions - expansions);
		if (route_search_expansions - expansions > worst_expansions)
		{
			worst_expansions = route_search_expansions - expansions;
			worst_expansions_update = updates;
		}
		total += ms;
		if (ms > worst)
		{
			worst = ms;
			worst_update = updates;
		}
		updates++;
		if (updates % 300 == 0)
		{
			state.PauseTiming();
			largest = std::max(largest, count_entities());
			state.ResumeTiming();
		}
	}
	state.counters["mean_ms"] = updates ? total / (double)updates : 0.0;
	state.counters["worst_ms"] = worst;
	state.counters["worst_update"] = (double)worst_update;
	state.counters["worst_cpu_ms"] = worst_cpu;
	state.counters["worst_cpu_update"] = (double)worst_cpu_update;
	state.counters["worst_expansions"] = (double)worst_expansions;
	state.counters["worst_expansions_update"] = (double)worst_expansions_update;
	state.counters["first_2min_worst_expansions"] = (double)first_minutes_worst_expansions;
	state.counters["search_give_ups"] = (double)(route_search_give_ups - give_ups);
	state.counters["largest_world"] = largest;
	unregister_ai_update_functions();
	empty_world();
	route_path_cache_enabled = 1;
}

// What the war of one game hour was made of, for each side: the tasks made and given to a
// group, the weapons fired by the kind of launcher, the losses by category and the minutes
// a player who lost his gunship would have found a free one of each type at a gunship pad.
struct war_record
{
	int assigned[3][NUM_ENTITY_SUB_TYPE_TASKS] = {};
	std::map<std::string, int> fired[3];
	double free_minutes[4] = {};
	float supplies_after_a_minute[3][2] = {};
};

void note_assigned_tasks(std::set<entity *> *was_assigned, war_record *r)
{
	std::set<entity *> now;
	for (entity *e = get_local_entity_list(); e; e = get_local_entity_succ(e))
		if (get_local_entity_type(e) == ENTITY_TYPE_TASK && get_local_entity_parent(e, LIST_TYPE_TASK_STACK))
		{
			now.insert(e);
			const int side = get_local_entity_int_value(e, INT_TYPE_SIDE), type = get_local_entity_int_value(e, INT_TYPE_ENTITY_SUB_TYPE);
			if (!was_assigned->count(e) && side >= 0 && side < 3 && type >= 0 && type < NUM_ENTITY_SUB_TYPE_TASKS)
				r->assigned[side][type]++;
		}
	*was_assigned = std::move(now);
}

void note_fired_weapons(std::set<entity *> *known, war_record *r)
{
	std::set<entity *> now;
	for (entity *e = get_local_entity_list(); e; e = get_local_entity_succ(e))
		if (get_local_entity_type(e) == ENTITY_TYPE_WEAPON)
		{
			now.insert(e);
			entity *launcher = get_local_entity_parent(e, LIST_TYPE_LAUNCHED_WEAPON);
			if (known->count(e) || !launcher)
				continue;
			const int side = get_local_entity_int_value(launcher, INT_TYPE_SIDE);
			if (side >= 0 && side < 3)
				r->fired[side][get_local_entity_type_name(launcher)]++;
		}
	*known = std::move(now);
}

// the gunship pad's search as a player's request makes it, without moving the game's
// random numbers on
void note_free_gunships(double minutes, war_record *r)
{
	const int seed = get_random_seed();
	for (int type = 0; type < 4; type++)
		if (find_free_gunship_of_type(type))
			r->free_minutes[type] += minutes;
	set_random_seed(seed);
}

void note_supplies(war_record *r)
{
	for (int side : {SIDE_BLUE_FORCE, SIDE_RED_FORCE})
	{
		float lowest[2] = {100.0f, 100.0f};
		for (entity *k = get_local_entity_first_child(get_local_force_entity(side), LIST_TYPE_KEYSITE_FORCE); k;
			 k = get_local_entity_child_succ(k, LIST_TYPE_KEYSITE_FORCE))
		{
			const int type = get_local_entity_int_value(k, INT_TYPE_ENTITY_SUB_TYPE);
			if (type != KEYSITE_AIRBASE && type != KEYSITE_FARP && type != KEYSITE_SPECIAL)
				continue;
			lowest[0] = std::min(lowest[0], get_local_entity_float_value(k, FLOAT_TYPE_AMMO_SUPPLY_LEVEL));
			lowest[1] = std::min(lowest[1], get_local_entity_float_value(k, FLOAT_TYPE_FUEL_SUPPLY_LEVEL));
		}
		r->supplies_after_a_minute[side][0] = lowest[0];
		r->supplies_after_a_minute[side][1] = lowest[1];
	}
}

void print_war_record(int game_type, int seed, const war_record &r)
{
	std::printf("\n== %s, seed %d, one game hour ==\n", get_generated_campaign_file_name(game_type).c_str(), seed);
	std::printf("%-32s %14s %14s\n", "task (made/assigned)", "blue", "red");
	for (int type = 0; type < NUM_ENTITY_SUB_TYPE_TASKS; type++)
	{
		int made[3] = {};
		for (int side : {SIDE_BLUE_FORCE, SIDE_RED_FORCE})
			if (force_task_generation_row *row = get_force_task_generation_row(get_local_force_entity(side), type))
				made[side] = row->created;
		if (made[1] + made[2] + r.assigned[1][type] + r.assigned[2][type] == 0)
			continue;
		char blue[32], red[32];
		std::snprintf(blue, sizeof blue, "%d/%d", made[1], r.assigned[1][type]);
		std::snprintf(red, sizeof red, "%d/%d", made[2], r.assigned[2][type]);
		std::printf("%-32s %14s %14s\n", entity_sub_type_task_names[type], blue, red);
	}
	for (int side : {SIDE_BLUE_FORCE, SIDE_RED_FORCE})
	{
		std::printf("%s fired:", side == SIDE_BLUE_FORCE ? "blue" : "red");
		for (const auto &f : r.fired[side])
			std::printf(" %s %d", f.first.c_str(), f.second);
		std::printf("\n%s lost:", side == SIDE_BLUE_FORCE ? "blue" : "red");
		for (int category = 0; category < NUM_FORCE_INFO_CATAGORIES; category++)
		{
			force_hardware_counts counts{};
			get_force_hardware_counts(get_local_force_entity(side), category, &counts);
			if (counts.destroyed)
				std::printf(" %s %d", force_info_catagory_names[category], counts.destroyed);
		}
		std::printf("\n%s lowest base supplies after a minute: ammo %.0f%%, fuel %.0f%%\n", side == SIDE_BLUE_FORCE ? "blue" : "red",
			(double)r.supplies_after_a_minute[side][0], (double)r.supplies_after_a_minute[side][1]);
	}
	std::printf("free gunship minutes:");
	for (int type = 0; type < 4; type++)
		std::printf(" %s %.1f", entity_sub_type_aircraft_names[get_gunship_type_sub_type(type)], r.free_minutes[type]);
	std::printf("\n");
	std::fflush(stdout);
}

// One game hour of a generated campaign on the flight's update path, printing its war.
// Arguments: the game type and the random seed.
void BM_campaign_hour(benchmark::State &state)
{
	if (!open_campaign_data())
	{
		state.SkipWithError("no campaign installation");
		return;
	}
	gametype = (int)state.range(0);
	const int seed = (int)state.range(1);
	for (auto _ : state)
	{
		if (!start_campaign_flight(seed))
		{
			state.SkipWithError("the campaign did not load");
			return;
		}
		war_record record;
		std::set<entity *> assigned, weapons;
		const float frame = 0.2f;
		const int updates_a_minute = 300, free_check_every = 50;
		for (int update = 0; update < 60 * updates_a_minute; update++)
		{
			set_delta_time(frame);
			update_local_entities();
			process_update_functions();
			note_assigned_tasks(&assigned, &record);
			note_fired_weapons(&weapons, &record);
			if (update % free_check_every == 0)
				note_free_gunships((double)(free_check_every * frame) / 60.0, &record);
			if (update == updates_a_minute)
				note_supplies(&record);
		}
		print_war_record(gametype, seed, record);
		unregister_ai_update_functions();
		empty_world();
	}
}

void generated_game_types(benchmark::internal::Benchmark *b)
{
	for (int type : {GAME_TYPE_FREE_FLIGHT, GAME_TYPE_DYNAMIC_CAMPAIGN, GAME_TYPE_DEMO, GAME_TYPE_SPECIAL})
		b->Arg(type);
	b->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(BM_load_campaign)->Apply(generated_game_types);
BENCHMARK(BM_save_campaign)->Apply(generated_game_types);
BENCHMARK(BM_load_saved_game)->Apply(generated_game_types);
BENCHMARK(BM_campaign_hour)
	->ArgsProduct({{GAME_TYPE_FREE_FLIGHT, GAME_TYPE_DYNAMIC_MISSIONS, GAME_TYPE_DYNAMIC_CAMPAIGN, GAME_TYPE_DEMO, GAME_TYPE_SPECIAL}, {7, 11}})
	->Iterations(1)
	->Unit(benchmark::kSecond);
BENCHMARK(BM_campaign_update)->ArgsProduct({{0, 1}, {0, 1}})->Iterations(30 * 60 * 5)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
