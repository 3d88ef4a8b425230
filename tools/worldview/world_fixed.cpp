/*
 * Builds a small demo scene of fixed entities and works out camera eyes for it.
 * open_world_fixed_entities has to run first, because place_world_fixed_scene collects the pylons
 * made there and creates its other entities in the same system. Placement takes the widest gap in
 * the first power line as its origin and lays out bridge, town and airbase along two level axes.
 * The results stay in world_fixed_scene, which the hit and eye functions read. Its entity pointers
 * are good only until close_world_fixed_entities destroys the entities.
 */
#include "tools/worldview/world_fixed.h"

#include <cmath>

#include "engine/3d/3d_object_names.h"
#include "engine/system/timing.h"
#include "engine/terrain/terrain_3d.h"
#include "engine/terrain/terrain_elevation.h"
#include "source/entity/entity_types.h"
#include "source/entity/fixed/fixed.h"
#include "source/entity/fixed/pylon.h"
#include "source/entity/fixed/segment.h"
#include "source/entity/system/en_draw.h"
#include "source/entity/system/entity.h"
#include "source/global/comms_model.h"

const char *const world_fixed_part_names[4] = {"town", "base", "power_line", "bridge"};

namespace
{
const char *const MAP_FOLDER = "..\\common\\maps\\map1";

// Heights below zero count as zero, so nothing placed through this sinks under level 0.
float ground(float x, float z)
{
	return std::fmax(get_terrain_elevation(x, z, nullptr), 0.0f);
}

vec3d on_ground(vec3d p)
{
	p.y = ground(p.x, p.z);
	return p;
}

// Moves p level by along on d and across on e. With d = (0, 0, 1) and e = (1, 0, 0), along 10 and
// across 5 add 10 to z and 5 to x. The y of p passes through unchanged, so a caller that needs the
// ground height wraps the result in on_ground.
vec3d offset(const vec3d &p, const vec3d &d, float along, const vec3d &e, float across)
{
	return {p.x + d.x * along + e.x * across, p.y, p.z + d.z * along + e.z * across};
}

entity *place(int type, int shape, vec3d p, float heading, int sub_type)
{
	return create_local_entity(type, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, sub_type, ENTITY_ATTR_INT_VALUE, INT_TYPE_OBJECT_3D_SHAPE,
		shape, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, (double)p.x, (double)p.y, (double)p.z, ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_HEADING,
		(double)heading, ENTITY_ATTR_END);
}

const int town_shapes[] = {
	OBJECT_3D_GRG_HOUSING1_2X2, OBJECT_3D_GRG_HOUSING2_2X2, OBJECT_3D_GRG_HOUSING3_2X2, OBJECT_3D_GRG_OFFICE1_2X2, OBJECT_3D_GRG_HOUSING4_2X2,
	OBJECT_3D_GRG_CHURCH1_1X1, OBJECT_3D_GRG_HOUSING5_2X2, OBJECT_3D_GRG_OFFICE2_2X2, OBJECT_3D_HOUSING_FC_STONEAPART002_10M,
	OBJECT_3D_GRG_HOUSING6_2X2, OBJECT_3D_GRG_HOUSING7_2X2, OBJECT_3D_GRG_OFFICE3_2X2, OBJECT_3D_CULTURAL_FC_TOWNHALL001_19M,
};
}

// Succeeds as soon as one pylon is found in the entity list. A false return undoes nothing: the
// entity system is still up and has to be closed.
bool open_world_fixed_entities(int entity_count)
{
	set_comms_model(COMMS_MODEL_SERVER);
	set_comms_data_flow(0);
	initialise_entity_system(entity_count);
	// the sector grid among them
	create_local_only_entities(0);
	set_entity_transmission_off();
	create_pylon_entities_in_map_folder(0, MAP_FOLDER);
	for (entity *en = get_local_entity_list(); en; en = get_local_entity_succ(en))
		if (en->type == ENTITY_TYPE_PYLON)
			return true;
	return false;
}

void close_world_fixed_entities(void)
{
	destroy_all_local_entities();
	deinitialise_entity_system();
	unregister_entity_type_masters();
}

entity *place_world_town(vec3d centre, int count, float spacing, int approximation_shape, std::vector<entity *> *buildings)
{
	centre = on_ground(centre);
	entity *city = create_local_entity(ENTITY_TYPE_CITY, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, (int)FIXED_CITY,
		ENTITY_ATTR_INT_VALUE, INT_TYPE_APPROXIMATION_OBJECT_3D_SHAPE, approximation_shape, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION,
		(double)centre.x, (double)centre.y, (double)centre.z, ENTITY_ATTR_END);
	// The smallest square grid that holds count, filled row by row: 36 gives 6 by 6, while 10
	// gives side 4 with rows of 4, 4 and 2. A count of 0 gives side 0, but the loop that divides
	// by it then never runs.
	const int side = (int)std::ceil(std::sqrt((float)count));
	const int shape_count = (int)(sizeof(town_shapes) / sizeof(town_shapes[0]));
	for (int i = 0; i < count; i++)
	{
		const int gx = i % side, gz = i / side;
		// Subtracting half of side - 1 centres the grid: with side 6 and spacing 42 the columns
		// run from -105 to +105 around the centre.
		const vec3d p = on_ground({centre.x + ((float)gx - 0.5f * (float)(side - 1)) * spacing, 0.0f,
			centre.z + ((float)gz - 0.5f * (float)(side - 1)) * spacing});
		// Shape and heading come from the index alone, so each run builds the same town. Building
		// 7 (gz 1) takes shape 50 % 13 = 11 and quarter turn 22 % 4 = 2. As 7 and 13 share no
		// factor, up to 13 buildings in one row all differ in shape.
		entity *b = create_local_entity(ENTITY_TYPE_CITY_BUILDING, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, (int)FIXED_CITY_BUILDING,
			ENTITY_ATTR_INT_VALUE, INT_TYPE_OBJECT_3D_SHAPE, town_shapes[(i * 7 + gz) % shape_count], ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION,
			(double)p.x, (double)p.y, (double)p.z, ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_HEADING, 1.5707963 * (double)((i * 3 + gz) % 4),
			ENTITY_ATTR_PARENT, LIST_TYPE_CITY_BUILDING, city, ENTITY_ATTR_END);
		if (buildings)
			buildings->push_back(b);
	}
	return city;
}

void place_world_fixed_scene(world_fixed_scene *scene)
{
	utility_network network;
	load_utility_network(MAP_FOLDER, &network);
	// The layout hangs on this line alone, which needs at least two pylons to have a gap.
	const utility_line &line = network.lines[0];
	// the valley: the widest gap between neighbouring pylons (none stands in the river)
	std::size_t gap = 0;
	float widest = -1.0f;
	// Written as i + 1 < size because size() - 1 would wrap round on an empty list.
	for (std::size_t i = 0; i + 1 < line.pylons.size(); i++)
	{
		const float d = get_approx_3d_range(&line.pylons[i], &line.pylons[i + 1]);
		if (d > widest)
			widest = d, gap = i;
	}
	const vec3d &a = line.pylons[gap], &b = line.pylons[gap + 1];
	scene->crossing = on_ground({(a.x + b.x) * 0.5f, 0.0f, (a.z + b.z) * 0.5f});
	scene->along = {b.x - a.x, 0.0f, b.z - a.z};
	normalise_3d_vector(&scene->along);
	// A quarter turn of along in the level plane, so it stays unit length and at right angles to
	// it: along (0, 0, 1) gives across (1, 0, 0).
	scene->across = {scene->along.z, 0.0f, -scene->along.x};
	const vec3d &d = scene->along, &e = scene->across;
	const float line_heading = std::atan2(d.x, d.z);
	// Takes the pylons of the whole entity list, not just those of the first line; inserting at
	// the front reverses the list's order.
	for (entity *en = get_local_entity_list(); en; en = get_local_entity_succ(en))
		if (en->type == ENTITY_TYPE_PYLON)
			scene->pylons.insert(scene->pylons.begin(), en);

	// the bridge, beside the line over the same valley: girder pieces centred on their spans
	scene->bridge = offset(scene->crossing, d, 0.0f, e, 260.0f);
	const int pieces[] = {14, 17, 16, 17, 16, 17, 16, 17, 15};
	float span = 0.0f;
	for (int p : pieces)
		span += get_segment_type_data(p).length;
	// The pieces are laid from half the total span before the middle. With two pieces of length 10
	// and 20, start is at -15 and the centres fall at -10 and +5.
	const vec3d start = offset(scene->bridge, d, -0.5f * span, e, 0.0f), end = offset(scene->bridge, d, 0.5f * span, e, 0.0f);
	// One height for all pieces, taken from the higher end so that the level deck clears the
	// ground at both ends by at least 1.
	const float deck = std::fmax(ground(start.x, start.z), ground(end.x, end.z)) + 1.0f;
	float at = 0.0f;
	for (int p : pieces)
	{
		const segment_type_data &row = get_segment_type_data(p);
		vec3d centre = offset(start, d, at + 0.5f * row.length, e, 0.0f);
		centre.y = deck;
		at += row.length;
		scene->bridge_pieces.push_back(create_local_entity(ENTITY_TYPE_SEGMENT, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, row.sub_type,
			ENTITY_ATTR_INT_VALUE, INT_TYPE_BRIDGE_SEGMENT_TYPE, p, ENTITY_ATTR_INT_VALUE, INT_TYPE_OBJECT_3D_SHAPE, row.shapes[SEGMENT_SHAPE_INTACT],
			ENTITY_ATTR_INT_VALUE, INT_TYPE_DAMAGE_LEVEL, row.initial_damage_level, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, (double)centre.x,
			(double)centre.y, (double)centre.z, ENTITY_ATTR_FLOAT_VALUE, FLOAT_TYPE_HEADING, (double)line_heading, ENTITY_ATTR_END));
	}
	// Until here bridge carried the ground height of the crossing; the eye for part 3 aims at this
	// y.
	scene->bridge.y = deck;

	// the town on the near side, the airbase along the line on the far side
	scene->town = on_ground(offset(scene->crossing, d, -900.0f, e, -450.0f));
	scene->city = place_world_town(scene->town, 36, 42.0f, 0, &scene->buildings);
	scene->base = on_ground(offset(scene->crossing, d, 900.0f, e, -500.0f));
	for (int i = 0; i < 3; i++)
	{
		const vec3d p = on_ground(offset(scene->base, d, 0.0f, e, -90.0f + 90.0f * (float)i));
		entity *hangar = place(ENTITY_TYPE_SITE_UPDATABLE, OBJECT_3D_AMERICAN_HANGAR03, p, line_heading + 3.14159265f, FIXED_MILITARY_BUILDING);
		set_local_entity_float_value(hangar, FLOAT_TYPE_LOADING_DOOR_STATE, i == 1 ? 0.0f : 2.0f);
		set_local_entity_float_value(hangar, FLOAT_TYPE_LOADING_DOOR_TIMER, 1.0e6f);
		scene->hangars.push_back(hangar);
	}
	scene->radar = place(ENTITY_TYPE_SITE_UPDATABLE, OBJECT_3D_AMERICAN_RADAR01, on_ground(offset(scene->base, d, -120.0f, e, 10.0f)), line_heading,
		FIXED_MILITARY_BUILDING);
	set_local_entity_float_value(scene->radar, FLOAT_TYPE_RADAR_ROTATION_STATE, 0.3f);
	scene->tower = place(ENTITY_TYPE_SITE, OBJECT_3D_AMERICAN_CONTROL_TOWER01, on_ground(offset(scene->base, d, 150.0f, e, -120.0f)), line_heading,
		FIXED_MILITARY_BUILDING);
}

// Needs a scene filled by place_world_fixed_scene, whose 36 buildings, three hangars and nine
// bridge pieces make the fixed indices valid.
void hit_world_fixed_scene(world_fixed_scene *scene)
{
	for (std::size_t i : {7u, 14u, 15u})
		kill_client_server_entity(scene->buildings[i]);
	kill_client_server_entity(scene->hangars[0]);
	kill_client_server_entity(scene->radar);
	// the pylon on the near side of the valley
	entity *nearest = nullptr;
	float best = 1.0e9f;
	for (entity *p : scene->pylons)
	{
		vec3d position;
		get_local_entity_vec3d(p, VEC3D_TYPE_POSITION, &position);
		const float r = get_approx_3d_range(&position, &scene->crossing);
		vec3d to = {position.x - scene->crossing.x, 0.0f, position.z - scene->crossing.z};
		// A negative dot product with along means the pylon stands before the crossing, the side
		// the town is on. If none does, nearest stays null and no pylon is hit.
		if (to.x * scene->along.x + to.z * scene->along.z < 0.0f && r < best)
			best = r, nearest = p;
	}
	if (nearest)
		kill_client_server_entity(nearest);
	kill_client_server_entity(scene->bridge_pieces[3]);
}

// The part must be 0 to 3, as it also picks the name. The eye goes back in the form
// set_world_view_eye expects: x and z as fractions of the map, height above the ground and angles
// in degrees.
world_eye get_world_fixed_eye(const world_fixed_scene *scene, int part)
{
	const vec3d &d = scene->along, &e = scene->across;
	vec3d target, from;
	float height;
	switch (part)
	{
		case 0: target = scene->town, from = offset(scene->town, d, -80.0f, e, -380.0f), height = 110.0f; break;
		case 1: target = scene->base, from = offset(scene->base, d, -210.0f, e, -70.0f), height = 22.0f; break;
		case 2: target = scene->crossing, from = offset(scene->crossing, d, -120.0f, e, -750.0f), height = 50.0f; break;
		default: target = scene->bridge, from = offset(scene->bridge, d, -60.0f, e, 230.0f), height = 20.0f; break;
	}
	const float eye_y = ground(from.x, from.z) + height;
	const float dx = target.x - from.x, dz = target.z - from.z;
	// Aims 10 above the target. For the town on level ground the eye is 110 up and about 388 away,
	// so it looks down 100 over 388, a pitch of about -14.4 degrees.
	const float heading = std::atan2(dx, dz), pitch = std::atan2(target.y + 10.0f - eye_y, std::sqrt(dx * dx + dz * dz));
	const float to_degrees = 180.0f / 3.14159265f;
	return {world_fixed_part_names[part], from.x / terrain_3d_map.maximum_x, height, from.z / terrain_3d_map.maximum_z, heading * to_degrees,
		pitch * to_degrees, 10.0f, 1};
}

void update_world_fixed_entities(float seconds)
{
	// The step has to be set before the update pass that uses it.
	set_delta_time(seconds);
	update_local_entities();
}
