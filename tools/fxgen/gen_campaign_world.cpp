// The demo map's campaign world: sector sides, keysites and their routes, population.

#include "tools/fxgen/gen_campaign_world.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/3d/3d_object_names.h"
#include "source/ai/keysite_route_file.h"
#include "source/ai/population_file.h"
#include "source/ai/sector_side_map.h"
#include "source/entity/special/force/force_names.h"
#include "source/entity/special/group/formation.h"
#include "source/entity/special/keysite/keysite_names.h"
#include "source/entity/special/landing/landing.h"
#include "source/entity/special/regen/regen.h"
#include "source/entity/special/task/task_names.h"
#include "source/entity/special/waypoint/waypoint_names.h"
#include "tools/fxgen/gen_terrain_world.h"
#include "tools/fxgen/generator.h"

namespace {

constexpr int N = DEMO_MAP_SECTORS;
constexpr float SECTOR = (float)DEMO_MAP_SECTOR_SIZE;
constexpr float FILE_Z_TOP = (float)DEMO_MAP_SIZE - 1.0f;

void put_be(std::vector<std::uint8_t> &out, std::uint32_t value, int bytes)
{
	for (int i = bytes - 1; i >= 0; i--)
		out.push_back((std::uint8_t)(value >> (8 * i)));
}

// ---- places ----

struct place
{
	float x, z;
};

bool dry_and_flat(const terrain_world &world, float x, float z)
{
	if (x < 4000.0f || z < 4000.0f || x > DEMO_MAP_SIZE - 4000.0f || z > DEMO_MAP_SIZE - 4000.0f)
		return false;
	float low = 1e9f, high = -1e9f;
	for (int i = -1; i <= 1; i++)
		for (int j = -1; j <= 1; j++)
		{
			world_sample s;
			sample_terrain_world(world, x + 60.0f * (float)i, z + 60.0f * (float)j, s);
			if (classify_world_cover(s.contour) != WORLD_COVER_OPEN || s.height < 3.0f)
				return false;
			low = std::min(low, s.height);
			high = std::max(high, s.height);
		}
	return high - low < 10.0f;
}

// The nearest dry, flat place to (x, z) on the given side of the front (side 0 blue,
// 1 red), searched outwards in rings.
place find_ground(const terrain_world &world, float x, float z, int side, const place &a, const place &b)
{
	const float mx = (a.x + b.x) * 0.5f, mz = (a.z + b.z) * 0.5f, dx = b.x - a.x, dz = b.z - a.z;
	auto on_side = [&](float px, float pz) { return ((px - mx) * dx + (pz - mz) * dz < 0.0f) == (side == 0); };
	for (float r = 0.0f; r < 8000.0f; r += 150.0f)
		for (int k = 0; k < (r == 0.0f ? 1 : 16); k++)
		{
			const float angle = (float)k * 0.3926991f;
			const float px = x + r * std::cos(angle), pz = z + r * std::sin(angle);
			if (on_side(px, pz) && dry_and_flat(world, px, pz))
				return {px, pz};
		}
	return {x, z};
}

float ground_height(const terrain_world &world, float x, float z)
{
	world_sample s;
	sample_terrain_world(world, x, z, s);
	return s.height;
}

// ---- the sector side map ----

void build_sides(const terrain_world &world, generated_campaign_world *c, const place &blue, const place &red)
{
	const float mx = (blue.x + red.x) * 0.5f, mz = (blue.z + red.z) * 0.5f;
	const float dx = red.x - blue.x, dz = red.z - blue.z, length = std::hypot(dx, dz);
	c->sides.assign((std::size_t)N * N, 0);
	std::vector<psd_layer_image> layers(7);
	const char *names[7] = {"BACKGROUND", "RED_GROUND_WARMTH", "BLUE_GROUND_WARMTH", "RED_SEA_WARMTH", "BLUE_SEA_WARMTH", "RED_HOT_SPOTS",
		"BLUE_HOT_SPOTS"};
	for (int i = 0; i < 7; i++)
	{
		layers[(std::size_t)i].name = names[i];
		layers[(std::size_t)i].rgb.assign((std::size_t)N * N * 3, i >= 5 ? 255 : 0);
	}
	for (int z = 0; z < N; z++)
		for (int x = 0; x < N; x++)
		{
			const float cx = ((float)x + 0.5f) * SECTOR, cz = ((float)z + 0.5f) * SECTOR;
			// signed distance from the front, positive on the red side
			const float d = ((cx - mx) * dx + (cz - mz) * dz) / length;
			const int side = d >= 0.0f ? SIDE_RED_FORCE : SIDE_BLUE_FORCE;
			c->sides[(std::size_t)z * N + (std::size_t)x] = side;
			const std::size_t pixel = ((std::size_t)(N - 1 - z) * N + (std::size_t)x) * 3;
			layers[0].rgb[pixel] = side == SIDE_RED_FORCE ? 255 : 0;
			layers[0].rgb[pixel + 2] = side == SIDE_BLUE_FORCE ? 255 : 0;
			// warm near the front, cold 25 km behind it
			const std::uint8_t warmth = (std::uint8_t)std::max(0.0f, 255.0f - std::fabs(d) / 100.0f);
			world_sample s;
			sample_terrain_world(world, cx, cz, s);
			const int layer = s.base < 0.0f ? 3 : 1;   // the sea's or the ground's
			layers[(std::size_t)layer].rgb[pixel] = layers[(std::size_t)layer + 1].rgb[pixel] = warmth;
		}
	// each side's objectives: the other side's bases
	for (int side = 0; side < 2; side++)
		for (const float *p : {c->airbase[1 - side], c->farp[1 - side]})
		{
			const int x = std::clamp((int)(p[0] / SECTOR), 0, N - 1), z = std::clamp((int)(p[1] / SECTOR), 0, N - 1);
			std::uint8_t *pixel = &layers[side == 0 ? 6 : 5].rgb[((std::size_t)(N - 1 - z) * N + (std::size_t)x) * 3];
			pixel[0] = pixel[1] = pixel[2] = 0;
		}
	c->side_map = make_layered_psd(N, N, layers);
	std::vector<int> by_column;
	for (int x = 0; x < N; x++)
		for (int z = 0; z < N; z++)
			by_column.push_back(c->sides[(std::size_t)z * N + (std::size_t)x]);
	c->side_file = make_sector_side_file_bytes(by_column);
}

// ---- routes ----

route_file_waypoint waypoint(int type, int formation, float x, float y, float z, float velocity, float radius)
{
	return {type, formation, {x, y, z}, 0, velocity, radius};
}

// A route given in route order, stored as the files keep it: from its end to its start.
route_file_route route(int task_type, std::vector<route_file_waypoint> in_route_order)
{
	std::reverse(in_route_order.begin(), in_route_order.end());
	return {task_type, in_route_order};
}

std::vector<route_file_route> helicopter_routes(void)
{
	// every waypoint keeps the landing sites' formation: a flight keeps its places
	const int pads = FORMATION_5_ROW_LEFT_LOOSE, route_formation = pads;
	const float v = 20.0f, r = 40.0f;
	return {
		route(TASK_LANDING, {waypoint(WAYPOINT_NAVIGATION, route_formation, 0.0f, 150.0f, 1500.0f, v * 2.0f, 100.0f),
			waypoint(WAYPOINT_NAVIGATION, route_formation, 0.0f, 60.0f, 600.0f, v, r),
			waypoint(WAYPOINT_NAVIGATION, route_formation, 0.0f, 15.0f, 150.0f, v * 0.5f, r),
			waypoint(WAYPOINT_LANDED, pads, 0.0f, 0.0f, 0.0f, 0.0f, 10.0f)}),
		route(TASK_LANDING_HOLDING, {waypoint(WAYPOINT_NAVIGATION, route_formation, 800.0f, 150.0f, 1500.0f, v, 100.0f),
			waypoint(WAYPOINT_NAVIGATION, route_formation, 0.0f, 150.0f, 2300.0f, v, 100.0f),
			waypoint(WAYPOINT_NAVIGATION, route_formation, -800.0f, 150.0f, 1500.0f, v, 100.0f),
			waypoint(WAYPOINT_LOOP, route_formation, 0.0f, 150.0f, 700.0f, v, 100.0f)}),
		route(TASK_TAKEOFF, {waypoint(WAYPOINT_NAVIGATION, pads, 0.0f, 10.0f, 0.0f, v * 0.5f, r),
			waypoint(WAYPOINT_NAVIGATION, route_formation, 0.0f, 60.0f, -600.0f, v, r),
			waypoint(WAYPOINT_TAKEN_OFF, route_formation, 0.0f, 150.0f, -1500.0f, v * 2.0f, 100.0f)}),
		route(TASK_TAKEOFF_HOLDING, {waypoint(WAYPOINT_NAVIGATION, route_formation, 600.0f, 40.0f, 0.0f, v * 0.5f, r),
			waypoint(WAYPOINT_NAVIGATION, route_formation, 600.0f, 40.0f, 400.0f, v * 0.5f, r),
			waypoint(WAYPOINT_LOOP, route_formation, 300.0f, 40.0f, 400.0f, v * 0.5f, r)}),
	};
}

std::vector<route_file_route> ground_routes(void)
{
	const int park = FORMATION_4_COLUMN, route_formation = park;
	const float v = 8.0f, r = 20.0f;
	return {
		route(TASK_LANDING, {waypoint(WAYPOINT_NAVIGATION, route_formation, 400.0f, 0.0f, 300.0f, v, r),
			waypoint(WAYPOINT_NAVIGATION, route_formation, 150.0f, 0.0f, 100.0f, v, r), waypoint(WAYPOINT_LANDED, park, 100.0f, 0.0f, 0.0f, 0.0f, 5.0f)}),
		route(TASK_LANDING_HOLDING, {waypoint(WAYPOINT_NAVIGATION, route_formation, 500.0f, 0.0f, 400.0f, v, r),
			waypoint(WAYPOINT_LOOP, route_formation, 450.0f, 0.0f, 350.0f, v, r)}),
		route(TASK_TAKEOFF, {waypoint(WAYPOINT_NAVIGATION, park, 100.0f, 0.0f, 0.0f, v, r),
			waypoint(WAYPOINT_NAVIGATION, route_formation, 150.0f, 0.0f, -100.0f, v, r),
			waypoint(WAYPOINT_TAKEN_OFF, route_formation, 400.0f, 0.0f, -300.0f, v, r)}),
		route(TASK_TAKEOFF_HOLDING, {waypoint(WAYPOINT_NAVIGATION, route_formation, 200.0f, 0.0f, -50.0f, v, r),
			waypoint(WAYPOINT_LOOP, route_formation, 250.0f, 0.0f, -50.0f, v, r)}),
	};
}

// ---- keysites ----

keysite_route_record record(int kind)
{
	keysite_route_record r{};
	r.kind = kind;
	r.side = -1;
	r.scaling = {1.0f, 1.0f, 1.0f};
	return r;
}

// The hangar regenerates helicopters and, where there is a ground landing, the second
// hangar vehicles; one attempt every ten minutes of game time.
constexpr float REGEN_PERIOD = 600.0f;

void add_keysite(std::vector<keysite_route_record> *records, int type, const std::string &name, int side, float x, float y, float z,
	bool ground_landing)
{
	keysite_route_record k = record(KEYSITE_ROUTE_RECORD_KEYSITE);
	k.sub_type = type;
	k.text = name;
	k.side = side;
	k.position = {x, y, z};
	records->push_back(k);
	keysite_route_record l = record(KEYSITE_ROUTE_RECORD_TRAFFIC_ROUTE);
	l.sub_type = LANDING_HELICOPTER;
	l.count = 5;
	l.text = "HELICOP.RT";
	records->push_back(l);
	if (ground_landing)
	{
		l.sub_type = LANDING_GROUND;
		l.count = 4;
		l.text = "GROUND.RT";
		records->push_back(l);
	}
	const bool blue = side == SIDE_BLUE_FORCE;
	struct building
	{
		int object;
		float x, z, heading;
	};
	std::vector<building> buildings;
	// The regeneration hangars leave the buildings' group for their regens, taking their
	// share of the strength but not of the maximum: the other buildings keep an untouched
	// airbase at three fifths of its strength, well above its minimum efficiency, so that
	// losing a hangar and the tower brings it below.
	if (type == KEYSITE_AIRBASE)
		buildings = {{blue ? OBJECT_3D_AMERICAN_HANGAR01 : OBJECT_3D_RUSSIAN_HANGAR01, -120.0f, -60.0f, 0.0f},
			{blue ? OBJECT_3D_AMERICAN_HANGAR02 : OBJECT_3D_RUSSIAN_HANGAR02, -120.0f, 40.0f, 0.0f},
			{blue ? OBJECT_3D_AMERICAN_CONTROL_TOWER01 : OBJECT_3D_RUSSIAN_CONTROL_TOWER01, -60.0f, 120.0f, 90.0f},
			{blue ? OBJECT_3D_AMERICAN_HANGAR03 : OBJECT_3D_RUSSIAN_HANGAR03, -120.0f, 140.0f, 0.0f},
			{blue ? OBJECT_3D_AMERICAN_BARRACKS01 : OBJECT_3D_RUSSIAN_BUILDING01, -200.0f, -20.0f, 90.0f},
			{blue ? OBJECT_3D_AMERICAN_RADAR01 : OBJECT_3D_RUSSIAN_RADAR01, 80.0f, -200.0f, 0.0f}};
	else if (type == KEYSITE_SPECIAL)
		buildings = {{blue ? OBJECT_3D_AMERICAN_TENT01 : OBJECT_3D_AMERICAN_TENT02, -60.0f, 20.0f, 0.0f}};
	else
		buildings = {{blue ? OBJECT_3D_AMERICAN_TENT01 : OBJECT_3D_AMERICAN_TENT02, -60.0f, 20.0f, 0.0f},
			{OBJECT_3D_AMERICAN_MOBILE_FUEL01, -60.0f, -30.0f, 90.0f}};
	for (std::size_t i = 0; i < buildings.size(); i++)
	{
		const building &b = buildings[i];
		keysite_route_record r = record(KEYSITE_ROUTE_RECORD_BUILDING);
		r.object = b.object;
		r.heading = b.heading * 0.017453292519944f;
		r.position = {b.x, 0.0f, b.z};
		if (type == KEYSITE_AIRBASE && (i == 0 || (i == 1 && ground_landing)))
		{
			r.has_regen = 1;
			r.regen_type = i == 0 ? REGEN_HELICOPTER : REGEN_GROUND;
			r.regen_frequency = REGEN_PERIOD;
		}
		records->push_back(r);
	}
	records->push_back(record(KEYSITE_ROUTE_RECORD_KEYSITE_END));
}

// ---- population ----

population_block_type block(int kind, std::vector<population_building> buildings)
{
	return {kind, 0, 0, std::move(buildings)};
}

}  // namespace

std::vector<std::uint8_t> make_layered_psd(int width, int height, const std::vector<psd_layer_image> &layers)
{
	std::vector<std::uint8_t> out = {'8', 'B', 'P', 'S'};
	put_be(out, 1, 2);
	out.insert(out.end(), 6, 0);
	put_be(out, 3, 2);
	put_be(out, (std::uint32_t)height, 4);
	put_be(out, (std::uint32_t)width, 4);
	put_be(out, 8, 2);
	put_be(out, 3, 2);
	put_be(out, 0, 4);   // colour mode data
	put_be(out, 0, 4);   // image resources
	const std::uint32_t plane = (std::uint32_t)(width * height);
	std::vector<std::uint8_t> info;
	put_be(info, (std::uint32_t)layers.size(), 2);
	for (const psd_layer_image &layer : layers)
	{
		put_be(info, 0, 4);
		put_be(info, 0, 4);
		put_be(info, (std::uint32_t)height, 4);
		put_be(info, (std::uint32_t)width, 4);
		put_be(info, 3, 2);
		for (int c = 0; c < 3; c++)
		{
			put_be(info, (std::uint32_t)c, 2);
			put_be(info, 2 + plane, 4);
		}
		info.insert(info.end(), {'8', 'B', 'I', 'M', 'n', 'o', 'r', 'm', 255, 0, 0, 0});
		const std::size_t name_length = std::min<std::size_t>(layer.name.size(), 255);
		const std::size_t padded = ((name_length + 1 + 3) & ~(std::size_t)3);
		put_be(info, (std::uint32_t)(8 + padded), 4);   // extra data: mask and blending lengths, then the name
		put_be(info, 0, 4);
		put_be(info, 0, 4);
		info.push_back((std::uint8_t)name_length);
		info.insert(info.end(), layer.name.begin(), layer.name.begin() + (std::ptrdiff_t)name_length);
		info.insert(info.end(), padded - 1 - name_length, 0);
	}
	for (const psd_layer_image &layer : layers)
		for (int c = 0; c < 3; c++)
		{
			put_be(info, 0, 2);
			for (std::uint32_t i = 0; i < plane; i++)
				info.push_back(layer.rgb[(std::size_t)i * 3 + (std::size_t)c]);
		}
	if (info.size() % 2)
		info.push_back(0);
	put_be(out, (std::uint32_t)(info.size() + 4 + 4), 4);   // layer and mask section
	put_be(out, (std::uint32_t)info.size(), 4);             // layer info
	out.insert(out.end(), info.begin(), info.end());
	put_be(out, 0, 4);                                      // global layer mask
	put_be(out, 0, 2);                                      // the merged image, raw: the first layer
	for (int c = 0; c < 3; c++)
		for (std::uint32_t i = 0; i < plane; i++)
			out.push_back(layers.empty() ? 0 : layers[0].rgb[(std::size_t)i * 3 + (std::size_t)c]);
	return out;
}

void build_campaign_world(const terrain_world &world, const generated_route_networks &networks, generated_campaign_world *c)
{
	// the bases: the first two airbase sites, or two places across the middle of the map
	std::vector<place> airbases;
	for (const world_site &site : world.sites)
		if (site.kind == WORLD_SITE_AIRBASE)
			airbases.push_back({site.x, site.z});
	if (airbases.size() < 2)
		airbases = {{DEMO_MAP_SIZE * 0.3f, DEMO_MAP_SIZE * 0.5f}, {DEMO_MAP_SIZE * 0.7f, DEMO_MAP_SIZE * 0.5f}};
	const place blue = airbases[0], red = airbases[1];
	place farps[2];
	for (int side = 0; side < 2; side++)
	{
		// a forward base a third of the way from the front to its own airbase
		const float t = side == 0 ? 0.35f : 0.65f;
		farps[side] = find_ground(world, blue.x + (red.x - blue.x) * t, blue.z + (red.z - blue.z) * t, side, blue, red);
		const place &own = side == 0 ? blue : red;
		c->airbase[side][0] = own.x;
		c->airbase[side][1] = own.z;
		c->farp[side][0] = farps[side].x;
		c->farp[side][1] = farps[side].z;
		// the gunship pad: the players' free gunships, 1.5 km behind the airbase
		const place &other = side == 0 ? red : blue;
		const float away_x = own.x - other.x, away_z = own.z - other.z, d = std::hypot(away_x, away_z);
		const place pad = find_ground(world, own.x + away_x / d * 1500.0f, own.z + away_z / d * 1500.0f, side, blue, red);
		c->gunship_pad[side][0] = pad.x;
		c->gunship_pad[side][1] = pad.z;
	}
	// the rear bases: a dry, flat place of each side far behind the front, too far from it
	// for the tasks at the front to be based there (more than 50 km), and as far as can be
	// beyond the side's bases from the stretches of the front more than 50 km from them,
	// whose tasks go to the side's nearest place
	{
		const float mx = (blue.x + red.x) * 0.5f, mz = (blue.z + red.z) * 0.5f, dx = red.x - blue.x, dz = red.z - blue.z;
		const float length = std::hypot(dx, dz);
		std::vector<place> front;
		for (float t = -2.0f * DEMO_MAP_SIZE; t <= 2.0f * DEMO_MAP_SIZE; t += 2000.0f)
		{
			const float x = mx - dz / length * t, z = mz + dx / length * t;
			if (x >= 0.0f && z >= 0.0f && x <= DEMO_MAP_SIZE && z <= DEMO_MAP_SIZE)
				front.push_back({x, z});
		}
		for (int side = 0; side < 2; side++)
		{
			const place &own = side == 0 ? blue : red;
			place best = own;
			float best_margin = -1e9f, farthest = 0.0f;
			for (float x = 8000.0f; x <= DEMO_MAP_SIZE - 8000.0f; x += 2000.0f)
				for (float z = 8000.0f; z <= DEMO_MAP_SIZE - 8000.0f; z += 2000.0f)
				{
					const float behind = ((x - mx) * dx + (z - mz) * dz) / length * (side == 0 ? -1.0f : 1.0f);
					if (behind < 55000.0f || !dry_and_flat(world, x, z))
						continue;
					// how much farther than the bases from the far stretches of the front, at
					// most 10 km counted, so that of the places far enough the farthest behind wins
					float margin = 10000.0f;
					for (const place &p : front)
					{
						const float base = std::min(std::hypot(own.x - p.x, own.z - p.z), std::hypot(farps[side].x - p.x, farps[side].z - p.z));
						if (base >= 50000.0f)
							margin = std::min(margin, std::hypot(x - p.x, z - p.z) - base);
					}
					if (margin > best_margin || (margin == best_margin && behind > farthest))
					{
						best_margin = margin;
						farthest = behind;
						best = {x, z};
					}
				}
			c->rear_base[side][0] = best.x;
			c->rear_base[side][1] = best.z;
		}
	}
	build_sides(world, c, blue, red);

	// the keysite route file and its route files
	std::vector<keysite_route_record> records;
	const char *base_names[2] = {"Blue Airbase", "Red Airbase"};
	const char *farp_names[2] = {"Blue FARP", "Red FARP"};
	const char *gunship_pad_names[2] = {"Blue Gunship Pad", "Red Gunship Pad"};
	for (int side = 0; side < 2; side++)
	{
		const int s = side == 0 ? SIDE_BLUE_FORCE : SIDE_RED_FORCE;
		add_keysite(&records, KEYSITE_AIRBASE, base_names[side], s, c->airbase[side][0], ground_height(world, c->airbase[side][0], c->airbase[side][1]),
			c->airbase[side][1], true);
		add_keysite(&records, KEYSITE_FARP, farp_names[side], s, c->farp[side][0], ground_height(world, c->farp[side][0], c->farp[side][1]),
			c->farp[side][1], false);
		add_keysite(&records, KEYSITE_SPECIAL, gunship_pad_names[side], s, c->gunship_pad[side][0],
			ground_height(world, c->gunship_pad[side][0], c->gunship_pad[side][1]), c->gunship_pad[side][1], false);
		add_keysite(&records, KEYSITE_AIRBASE, generated_rear_base_names[side], s, c->rear_base[side][0],
			ground_height(world, c->rear_base[side][0], c->rear_base[side][1]), c->rear_base[side][1], false);
	}
	c->keysite_routes = write_keysite_route_file_text(records);
	c->helicopter_routes = write_route_file_text(helicopter_routes());
	c->ground_routes = write_route_file_text(ground_routes());

	// the population: town blocks, an industrial area for each side, air defences
	population_file_data population;
	population.block_types = {
		block(1, {{-40.0f, -40.0f, 0.0f, OBJECT_3D_GRG_HOUSING1_2X2}, {40.0f, -40.0f, 90.0f, OBJECT_3D_GRG_HOUSING2_2X2},
					 {-40.0f, 40.0f, 0.0f, OBJECT_3D_GRG_HOUSING3_2X2}, {40.0f, 40.0f, 0.0f, OBJECT_3D_GRG_HOUSING4_2X2},
					 {0.0f, 0.0f, 0.0f, OBJECT_3D_GRG_CHURCH1_1X1}}),
		block(1, {{0.0f, 0.0f, 0.0f, OBJECT_3D_CULTURAL_FC_TOWNHALL001_19M}, {60.0f, 0.0f, 0.0f, OBJECT_3D_GRG_OFFICE1_2X2}}),
		block(4, {{0.0f, 0.0f, 0.0f, OBJECT_3D_AMERICAN_FACTORY01}}),
		block(4, {{0.0f, 0.0f, 0.0f, OBJECT_3D_AMERICAN_OIL_TANK01}, {40.0f, 0.0f, 0.0f, OBJECT_3D_AMERICAN_OIL_TANK02}}),
	};
	for (const generated_route_networks::city &town : networks.cities)
		for (int i = 0; i < 5; i++)
		{
			const float ox = i == 0 ? 0.0f : (i % 2 ? 220.0f : -220.0f), oz = i < 3 ? 0.0f : (i == 3 ? 220.0f : -220.0f);
			population.placements.push_back({i == 0 ? 1 : 0, town.x + ox, FILE_Z_TOP - (town.z + oz)});
		}
	// an industrial area behind each airbase: 21 blocks, so that each area's first gets a
	// factory keysite (one in 21 industrial blocks does)
	for (int side = 0; side < 2; side++)
	{
		const place &own = side == 0 ? blue : red;
		const place &other = side == 0 ? red : blue;
		const float away_x = own.x - other.x, away_z = own.z - other.z, d = std::hypot(away_x, away_z);
		const place area = find_ground(world, own.x + away_x / d * 4000.0f, own.z + away_z / d * 4000.0f, side, blue, red);
		for (int i = 0; i < 21; i++)
			population.placements.push_back(
				{i == 0 ? 2 : 3, area.x + (float)(i % 7) * 90.0f, FILE_Z_TOP - (area.z + (float)(i / 7) * 90.0f)});
	}
	// air defences at each base and along the front, on each side
	for (int side = 0; side < 2; side++)
	{
		std::vector<place> wanted = {{c->airbase[side][0] + 700.0f, c->airbase[side][1]}, {c->airbase[side][0] - 700.0f, c->airbase[side][1]},
			{c->farp[side][0] + 400.0f, c->farp[side][1] + 400.0f}};
		const float mx = (blue.x + red.x) * 0.5f, mz = (blue.z + red.z) * 0.5f;
		const float dx = red.x - blue.x, dz = red.z - blue.z, d = std::hypot(dx, dz);
		const float back = side == 0 ? -3000.0f : 3000.0f;
		for (float along : {-6000.0f, 6000.0f})
			wanted.push_back({mx + dx / d * back - dz / d * along, mz + dz / d * back + dx / d * along});
		for (const place &p : wanted)
		{
			const place at = find_ground(world, p.x, p.z, side, blue, red);
			population.air_defence_sites.push_back({at.x, FILE_Z_TOP - at.z});
		}
	}
	// a second airbase and forward base for each side placed from their 3D objects, whose
	// landings come from the objects' route graphs
	for (int side = 0; side < 2; side++)
	{
		const place &own = side == 0 ? blue : red;
		const float dx = red.x - blue.x, dz = red.z - blue.z, d = std::hypot(dx, dz), across_x = -dz / d, across_z = dx / d;
		// no town within 5 km, so that the reader names it "Airfield 1" (blue, placed first) or
		// "Airfield 2" and the campaign files find it by that name
		place base = find_ground(world, own.x + across_x * 4000.0f, own.z + across_z * 4000.0f, side, blue, red);
		for (float across : {4000.0f, -4000.0f, 6000.0f, -6000.0f, 8000.0f, -8000.0f})
		{
			const place at = find_ground(world, own.x + across_x * across, own.z + across_z * across, side, blue, red);
			if (std::none_of(networks.cities.begin(), networks.cities.end(),
					[&](const generated_route_networks::city &town) { return std::hypot(town.x - at.x, town.z - at.z) < 5500.0f; }))
			{
				base = at;
				break;
			}
		}
		const place farp = find_ground(world, c->farp[side][0] + across_x * 3000.0f, c->farp[side][1] + across_z * 3000.0f, side, blue, red);
		population.keysite_objects.push_back({base.x, FILE_Z_TOP - base.z, side == 0 ? OBJECT_3D_AMERICAN_AIRPORT01 : OBJECT_3D_RUSSIAN_AIRPORT01});
		population.keysite_objects.push_back({farp.x, FILE_Z_TOP - farp.z, side == 0 ? OBJECT_3D_AMERICAN_FARP01 : OBJECT_3D_RUSSIAN_FARP01});
	}
	c->population = make_population_file_bytes(population);
}

void write_campaign_world(const generated_campaign_world &c, const std::string &map_folder)
{
	write_file_bytes(map_folder + "/campaign/sides.psd", c.side_map);
	write_file_bytes(map_folder + "/campaign/sector.dat", c.side_file);
	write_file_text(map_folder + "/campaign/keysite.dat", c.keysite_routes);
	write_file_text(map_folder + "/route/HELICOP.RT", c.helicopter_routes);
	write_file_text(map_folder + "/route/GROUND.RT", c.ground_routes);
	write_file_bytes(map_folder + "/campaign/populate.dat", c.population);
}
