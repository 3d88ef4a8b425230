// Vehicles placed in the world viewer's view (world_view.h): a convoy on a road of the
// map, an air defence site beside it and a ship at sea.

#include <cmath>
#include <vector>

#include "engine/maths/maths.h"
#include "engine/system/timing.h"
#include "engine/terrain/terrain_elevation.h"
#include "engine/terrain/terrain_types.h"
#include "source/entity/entity_types.h"
#include "source/entity/mobile/vehicle/routed/routed.h"
#include "source/entity/system/en_create.h"
#include "source/entity/system/en_draw.h"
#include "source/entity/system/en_funcs.h"
#include "source/entity/system/en_main.h"
#include "source/entity/system/en_update.h"
#include "source/entity/system/en_world.h"
#include "source/view3d/view3d_main.h"
#include "tools/worldview/world_view.h"

namespace
{
bool vehicles_placed;
std::vector<vec3d> road_points;   // the one road link, node 0 to node 1

int terrain_type_at(float x, float z)
{
	terrain_point_data data = {};
	get_terrain_elevation(x, z, &data);
	return data.terrain_type;
}

bool on_map(float x, float z)
{
	return x > 10.0f && z > 10.0f && x < maximum_map_x - 10.0f && z < maximum_map_z - 10.0f;
}

float ground(float x, float z)
{
	return std::fmax(get_terrain_elevation(x, z, nullptr), 0.0f);
}

// The road ground nearest the eye's line of sight, searched ahead of the eye.
bool find_road(const vec3d &eye, float heading, vec3d *found)
{
	for (float ahead = 60.0f; ahead < 1500.0f; ahead += 10.0f)
		for (float side = 0.0f; side < 600.0f; side += 10.0f)
			for (float s : {side, -side})
			{
				const float x = eye.x + std::sin(heading) * ahead + std::cos(heading) * s;
				const float z = eye.z + std::cos(heading) * ahead - std::sin(heading) * s;
				if (on_map(x, z) && terrain_type_at(x, z) == TERRAIN_TYPE_ROAD)
				{
					*found = {x, ground(x, z), z};
					return true;
				}
			}
	return false;
}

// Points 25 m apart along the road from the start, each step turning as little as
// keeps it on the road.
std::vector<vec3d> follow_road(const vec3d &start, float heading, int count)
{
	std::vector<vec3d> points = {start};
	float direction = heading;
	for (int i = 1; i < count; i++)
	{
		const vec3d &p = points.back();
		bool stepped = false;
		for (float turn = 0.0f; turn <= 1.6f && !stepped; turn += 0.05f)
			for (float t : {turn, -turn})
			{
				const float a = direction + t;
				const float x = p.x + std::sin(a) * 25.0f, z = p.z + std::cos(a) * 25.0f;
				if (on_map(x, z) && terrain_type_at(x, z) == TERRAIN_TYPE_ROAD)
				{
					points.push_back({x, ground(x, z), z});
					direction = a;
					stepped = true;
					break;
				}
			}
		if (!stepped)
			break;
	}
	return points;
}

bool find_sea(const vec3d &eye, float heading, vec3d *found)
{
	for (float ahead = 150.0f; ahead < 2000.0f; ahead += 25.0f)
		for (float side = 0.0f; side < 400.0f; side += 25.0f)
			for (float s : {side, -side})
			{
				const float x = eye.x + std::sin(heading) * ahead + std::cos(heading) * s;
				const float z = eye.z + std::cos(heading) * ahead - std::sin(heading) * s;
				if (on_map(x, z) && terrain_type_at(x, z) == TERRAIN_TYPE_SEA && get_terrain_elevation(x, z, nullptr) <= 0.0f)
				{
					*found = {x, 0.0f, z};
					return true;
				}
			}
	return false;
}

}

bool place_world_view_vehicles(float seconds)
{
	if (!vehicles_placed)
	{
		install_vehicle_types();
		initialise_entity_system(num_map_sectors + 4096);
		create_local_only_entities(0);
		vehicles_placed = true;
	}
	const vec3d eye = main_vp.position;
	const float heading = std::atan2(main_vp.attitude[2][0], main_vp.attitude[2][2]);
	bool placed = false;

	// a convoy of four on the road, 25 m apart, each turned along the road; a map without
	// road ground gets a road link laid across the view 90 m ahead
	vec3d road;
	if (find_road(eye, heading, &road))
		road_points = follow_road(road, heading, 6);
	else
	{
		const float across = heading + 1.5707963f;
		road_points.clear();
		for (int i = 0; i < 6; i++)
		{
			const float x = eye.x + std::sin(heading) * 90.0f + std::sin(across) * (25.0f * (float)i - 40.0f);
			const float z = eye.z + std::cos(heading) * 90.0f + std::cos(across) * (25.0f * (float)i - 40.0f);
			if (on_map(x, z) && get_terrain_elevation(x, z, nullptr) > 0.0f)
				road_points.push_back({x, ground(x, z), z});
		}
	}
	if (road_points.size() > 1)
	{
		const int kinds[] = {VEHICLE_M1A2_ABRAMS, VEHICLE_M2A2_BRADLEY, VEHICLE_M923A1_BIG_FOOT, VEHICLE_M978_HEMTT};
		for (size_t i = 0; i < 4 && i + 1 < road_points.size(); i++)
		{
			const vec3d &p = road_points[i], &q = road_points[i + 1];
			const float road_heading = std::atan2(p.x - q.x, p.z - q.z);   // driving back towards the eye's side
			entity *en = create_local_entity(ENTITY_TYPE_ROUTED_VEHICLE, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, kinds[i], ENTITY_ATTR_INT_VALUE,
				INT_TYPE_SIDE, 1, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, p.x, p.y, p.z, ENTITY_ATTR_ATTITUDE_ANGLES, road_heading, 0.0, 0.0, ENTITY_ATTR_END);
			if (en)
				set_local_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_NAVIGATING);
		}
		placed = true;
	}

	// an air defence site between the eye and the road, to the left
	if (!road_points.empty())
	{
		const vec3d p = {eye.x + std::sin(heading) * 50.0f - std::cos(heading) * 22.0f, 0.0f, eye.z + std::cos(heading) * 50.0f + std::sin(heading) * 22.0f};
		create_local_entity(ENTITY_TYPE_ANTI_AIRCRAFT, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, VEHICLE_M163_VULCAN, ENTITY_ATTR_INT_VALUE,
			INT_TYPE_SIDE, 1, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, p.x, ground(p.x, p.z), p.z, ENTITY_ATTR_ATTITUDE_ANGLES, heading + 0.6, 0.0, 0.0,
			ENTITY_ATTR_END);
	}

	// a frigate at sea, under way
	vec3d sea;
	if (find_sea(eye, heading, &sea))
	{
		entity *ship = create_local_entity(ENTITY_TYPE_SHIP_VEHICLE, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, VEHICLE_OLIVER_HAZARD_PERRY_CLASS,
			ENTITY_ATTR_INT_VALUE, INT_TYPE_SIDE, 1, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, sea.x, 0.0, sea.z, ENTITY_ATTR_ATTITUDE_ANGLES, heading + 1.3, 0.0,
			0.0, ENTITY_ATTR_END);
		if (ship)
			get_vehicle_data(ship)->mob.velocity = 12.0f;
		placed = true;
	}
	// the ship sails on and the vehicles move their parts for the time given
	for (float t = 0.0f; t < seconds; t += 1.0f / 15.0f)
	{
		set_delta_time(1.0f / 15.0f);
		update_local_entities();
	}
	return placed;
}

void remove_world_view_vehicles(void)
{
	if (!vehicles_placed)
		return;
	destroy_all_local_entities();
	deinitialise_entity_system();
	unregister_entity_type_masters();
	road_points.clear();
	vehicles_placed = false;
}
