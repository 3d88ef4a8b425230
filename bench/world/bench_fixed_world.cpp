// The fixed entities' share of a frame and of an update: a town of 400 buildings drawn
// by the game's main view at 1920 x 1080 (near, where every building is drawn; at range
// with the buildings' own approximations; at range with the city's approximation
// shape; and the same view with no town), and the update pass over 2,000 fixed entities
// (updatable sites turning their radars and moving their doors, craters counting down).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

#include "bench/world/world_bench_data.h"
#include "engine/3d/3d_object_names.h"
#include "engine/platform/raster/raster.h"
#include "engine/system/timing.h"
#include "engine/terrain/terrain_3d.h"
#include "engine/terrain/terrain_elevation.h"
#include "source/entity/entity_types.h"
#include "source/entity/fixed/crater.h"
#include "source/entity/fixed/fixed.h"
#include "source/entity/system/en_3d_objects.h"
#include "source/entity/system/entity.h"
#include "tools/worldview/world_fixed.h"

namespace {

world_view view;

enum town_kinds
{
	NO_TOWN,
	TOWN_NEAR,
	TOWN_AT_RANGE,
	TOWN_AT_RANGE_APPROXIMATED,
};

// A stand-in for a city block's approximation: the object table names none.
constexpr int TOWN_APPROXIMATION_SHAPE = OBJECT_3D_GRG_OFFICE_FR_SQUAREBLOCK;

void BM_fixed_town_frame(benchmark::State &state, int kind, float range)
{
	if (!open_world_bench_data(view) || !open_world_fixed_entities(20000))
	{
		state.SkipWithError("no world installation with power lines");
		return;
	}
	set_world_view_size(view, 1920, 1080);
	raster_set_worker_count(8);
	// open country in the middle of the map, the town 20 x 20 at 40 m
	const float cx = terrain_3d_map.maximum_x * 0.45f, cz = terrain_3d_map.maximum_z * 0.52f;
	entity *city = nullptr;
	if (kind != NO_TOWN)
	{
		std::vector<entity *> buildings;
		city = place_world_town({cx, 0.0f, cz}, 400, 40.0f, kind == TOWN_AT_RANGE_APPROXIMATED ? TOWN_APPROXIMATION_SHAPE : 0, &buildings);
	}
	const world_eye eye = {"town", cx / terrain_3d_map.maximum_x, 60.0f, (cz - range) / terrain_3d_map.maximum_z, 0.0f, -4.0f, 10.0f, 1};
	set_world_view_eye(eye);
	for (int i = 0; i < 3; i++)
		draw_world_view(view);
	double total = 0.0;
	int frames = 0;
	for (auto _ : state)
	{
		const auto t0 = std::chrono::steady_clock::now();
		draw_world_view(view);
		total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
		frames++;
	}
	state.counters["fps"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
	state.counters["frame_ms"] = total / frames;
	state.counters["buildings"] = city ? get_local_entity_child_count(city, LIST_TYPE_CITY_BUILDING) : 0;
	close_world_fixed_entities();
}

void BM_fixed_update_pass(benchmark::State &state)
{
	set_comms_model(COMMS_MODEL_SERVER);
	set_map_dimensions(64, 64, 2048);
	initialise_entity_system(20000);
	create_local_only_entities(0);
	set_entity_transmission_off();
	for (int i = 0; i < 1000; i++)
	{
		entity *site = create_local_entity(ENTITY_TYPE_SITE_UPDATABLE, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_OBJECT_3D_SHAPE,
			i % 2 ? (int)OBJECT_3D_AMERICAN_RADAR01 : (int)OBJECT_3D_AMERICAN_HANGAR03, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, 1000.0 + i * 50.0,
			0.0, 5000.0, ENTITY_ATTR_END);
		if (i % 2 == 0)
			open_entity_loading_doors(site);
		const vec3d p = {1000.0f + (float)i * 50.0f, 0.0f, 9000.0f};
		entity *crater = create_crater(CRATER_TYPE_STRUCTURE, &p);
		set_local_entity_float_value(crater, FLOAT_TYPE_CRATER_LIFETIME, 1.0e6f);
	}
	set_delta_time(1.0f / 30.0f);
	for (auto _ : state)
		update_local_entities();
	state.counters["entities"] = get_local_entity_child_count(get_update_entity(), LIST_TYPE_UPDATE);
	state.counters["per_entity_ns"] = benchmark::Counter(2000.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
	destroy_all_local_entities();
	deinitialise_entity_system();
}

}  // namespace

int main(int argc, char **argv)
{
	// each view with the town and without it, from 300 m and from 1500 m
	const struct
	{
		const char *name;
		int kind;
		float range;
	} towns[] = {{"no_town_300m", NO_TOWN, 300.0f}, {"town_300m", TOWN_NEAR, 300.0f}, {"no_town_1500m", NO_TOWN, 1500.0f},
		{"town_1500m", TOWN_AT_RANGE, 1500.0f}, {"town_1500m_approximated", TOWN_AT_RANGE_APPROXIMATED, 1500.0f}};
	for (const auto &t : towns)
		benchmark::RegisterBenchmark((std::string("BM_fixed_town_frame/") + t.name + "/1920x1080").c_str(), BM_fixed_town_frame, t.kind, t.range)
			->Unit(benchmark::kMillisecond)
			->UseRealTime();
	benchmark::RegisterBenchmark("BM_fixed_update_pass/2000", BM_fixed_update_pass)->Unit(benchmark::kMicrosecond);
	benchmark::Initialize(&argc, argv);
	benchmark::RunSpecifiedBenchmarks();
	close_world_view(view);
	benchmark::Shutdown();
	return 0;
}
