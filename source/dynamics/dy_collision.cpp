// The gunship's collision points (from its 3D object's marked sub-objects), their
// tests against terrain, objects and trees, the push out of an obstacle, and the
// touchdown, take-off, hard and crash landings that the fixed points decide.

#include <cmath>
#include <cstring>

#include "engine/3d/3d_instances.h"
#include "engine/3d/3d_objects.h"
#include "engine/system/memory.h"
#include "engine/terrain/terrain_3d.h"
#include "engine/terrain/terrain_elevation.h"
#include "source/dynamics/dynamics.h"
#include "source/entity/mobile/aircraft/aircraft.h"
#include "source/entity/system/en_3d_objects.h"
#include "source/entity/system/en_draw.h"
#include "source/entity/system/en_funcs.h"
#include "source/entity/system/en_line_of_sight.h"
#include "source/entity/system/en_list.h"
#include "source/entity/system/en_main.h"
#include "source/entity/system/en_messages.h"
#include "source/entity/system/en_world.h"
#include "source/global/game_state.h"
#include "source/global_options.h"
#include "source/misc/terrain_type_classes.h"
#include "source/entity/special/camera/camera.h"
#include "source/entity/special/force/force.h"

// Indexed by collision point type, in the same order as the rows of the table below. The extra
// last entry is the name of the count itself.
const char *dynamics_collision_point_type_names[NUM_DYNAMICS_COLLISION_POINT_TYPES + 1] = {
	"DYNAMICS_COLLISION_POINT_MAIN_ROTOR",
	"DYNAMICS_COLLISION_POINT_TAIL_ROTOR",
	"DYNAMICS_COLLISION_POINT_FUSELAGE",
	"DYNAMICS_COLLISION_POINT_NOSE_GUN",
	"DYNAMICS_COLLISION_POINT_WHEEL",
	"DYNAMICS_COLLISION_POINT_WING_TIP",
	"NUM_DYNAMICS_COLLISION_POINT_TYPES",
};

// A row's index is the type stored in each point, so rows must keep the order of the enum. After
// the name come the sub-object searched for in the 3D model, whether the point goes into the rotor
// array (1) or the fixed one (0), and the damage a contact does. Only rotor contacts read the
// damage, which is why the fixed rows hold 0.
const dynamics_collision_point_type_data dynamics_collision_point_types[NUM_DYNAMICS_COLLISION_POINT_TYPES] = {
	{"DYNAMICS_COLLISION_POINT_MAIN_ROTOR", 7, 1, DYNAMICS_DAMAGE_MAIN_ROTOR},
	{"DYNAMICS_COLLISION_POINT_TAIL_ROTOR", 8, 1, DYNAMICS_DAMAGE_TAIL_ROTOR | DYNAMICS_DAMAGE_STABILISER},
	{"DYNAMICS_COLLISION_POINT_FUSELAGE", 6, 0, 0},
	{"DYNAMICS_COLLISION_POINT_NOSE_GUN", 18, 0, 0},
	{"DYNAMICS_COLLISION_POINT_WHEEL", 5, 0, 0},
	{"DYNAMICS_COLLISION_POINT_WING_TIP", 9, 0, 0},
};

// Both counts add up over the terrain, object and tree passes of one update and are cleared only
// at its start. A count above zero therefore does not mean that the current pass hit something;
// the collided flag of each point tells that.
int fixed_collision_count;
int rotor_collision_count;

namespace
{
const float tree_radius = 5.0f;

aircraft *get_gunship_aircraft(void)
{
	entity *en = get_dynamics_gunship();
	return en ? get_aircraft_data(en) : nullptr;
}

void free_points(dynamics_collision_point *&points)
{
	if (points)
		free_memory_block(points);
	points = nullptr;
}

// Turns each model position by the record's attitude and adds the record's position. It also
// clears the collided flags, so it has to run before each pass: otherwise contacts of the pass
// before would be pushed out and damaged a second time.
void place_points(dynamics_collision_point *points, int count)
{
	const dynamics_record *d = current_flight_dynamics;
	for (int i = 0; i < count; i++)
	{
		dynamics_collision_point &p = points[i];
		multiply_matrix3x3_vec3d(&p.world_position, d->attitude, &p.model_position);
		p.world_position.x += (float)d->position[0];
		p.world_position.y += (float)d->position[1];
		p.world_position.z += (float)d->position[2];
		bound_position_to_map_area(&p.world_position);
		p.collided = 0;
	}
}

void test_terrain(dynamics_collision_point *points, int count, int *collision_count, int fixed)
{
	aircraft *raw = get_gunship_aircraft();
	terrain_point_data local;
	clear_terrain_point_data(&local);
	// With a gunship the lookups go through the aircraft's own terrain data, which is left
	// describing the last point tested; without one a cleared local record serves.
	terrain_point_data *data = raw ? &raw->terrain_info : &local;
	for (int i = 0; i < count; i++)
	{
		dynamics_collision_point &p = points[i];
		p.terrain_elevation = get_terrain_elevation(p.world_position.x, p.world_position.z, data);
		// The type is read from the data the elevation lookup has just filled, so this must follow
		// it. Fixed points over anything but land may sink 2 units below the surface before they
		// count as touching; rotor points get no such allowance.
		const float e = (!fixed || get_terrain_type_class(get_terrain_point_data_type(data)) == TERRAIN_CLASS_LAND) ? 0.0f : -2.0f;
		// Written as a negated comparison, so a height that is not a number counts as no contact.
		if (!(p.terrain_elevation + e > p.world_position.y))
			continue;
		// Only a fixed point more than 2 units under a surface that is not land gets here with an
		// offset, and that is a crash at once, whatever the speed.
		if (e != 0.0f)
			crash_dynamics(0, nullptr);
		// The depth is measured from the lowered surface. With the surface at 10 and a point at
		// 7.5, the offset of -2 gives a depth of 2.5 - 2 = 0.5 and a contact height of 8.
		p.depth = std::fabs(p.terrain_elevation - p.world_position.y) + e;
		p.collided = 1;
		(*collision_count)++;
		p.normal = *get_terrain_point_data_normal(data);
		p.contact_position = p.world_position;
		p.contact_position.y = p.terrain_elevation + e;
	}
}

// Tests the line between each point's present position and its previous one, so an obstacle
// crossed between two updates is still found. The previous positions must have been filled by
// copy_previous, which the callers check through the valid flags.
void test_objects(dynamics_collision_point *points, dynamics_collision_point *previous, int count, int *collision_count)
{
	dynamics_record *d = current_flight_dynamics;
	entity *gunship = get_dynamics_gunship();
	for (int i = 0; i < count; i++)
	{
		dynamics_collision_point &p = points[i];
		if (!get_line_of_sight_collision_entity(gunship, nullptr, &p.world_position, &previous[i].world_position, &p.contact_position, &p.normal))
			continue;
		p.collided = 1;
		// The gunship is stopped dead by the contact, so the vertical speed that
		// decide_dynamics_landing reads later is no longer the one it struck with.
		d->world_velocity = d->body_acceleration = {0.0f, 0.0f, 0.0f};
		(*collision_count)++;
		vec3d offset = {p.world_position.x - p.contact_position.x, p.world_position.y - p.contact_position.y, p.world_position.z - p.contact_position.z};
		// The depth is the distance travelled past the contact, plus 0.02 so that the push ends
		// slightly clear of the surface instead of exactly on it.
		p.depth = get_3d_vector_magnitude(&offset) + 0.02f;
	}
}

void test_trees(dynamics_collision_point *points, int count, int *collision_count)
{
	dynamics_record *d = current_flight_dynamics;
	for (int i = 0; i < count; i++)
	{
		dynamics_collision_point &p = points[i];
		vec3d offset, normal;
		if (!get_tree_collision(&p.world_position, 0.5f, 1, &offset, &normal))
			continue;
		p.collided = 1;
		d->world_velocity = d->body_acceleration = {0.0f, 0.0f, 0.0f};
		p.contact_position = p.world_position;
		(*collision_count)++;
		// out of the tree's sphere along the horizontal line from its base
		p.normal = normal;
		// The 0.5 is the point radius passed to the search above and must stay equal to it. A
		// point 4 units from the tree's base horizontally gets a depth of 0.5 + 5 - 4 = 1.5; the
		// clamp keeps rounding from giving a negative push.
		p.depth = std::fmax(0.0f, 0.5f + tree_radius - std::sqrt(offset.x * offset.x + offset.z * offset.z));
	}
}

// Moves the gunship by the largest push on each axis, not by the sum. Two wheels both 0.3 deep in
// level ground raise it by 0.3, where adding them would throw it up by 0.6. The points themselves
// are not moved, so they must be placed again before the next test.
void push_out(dynamics_collision_point *points, int count, int collisions)
{
	dynamics_record *d = current_flight_dynamics;
	if (!collisions)
		return;
	float push[3] = {0.0f, 0.0f, 0.0f};
	for (int i = 0; i < count; i++)
	{
		const dynamics_collision_point &p = points[i];
		if (!p.collided)
			continue;
		const float products[3] = {p.depth * p.normal.x, p.depth * p.normal.y, p.depth * p.normal.z};
		for (int axis = 0; axis < 3; axis++)
			if (std::fabs(products[axis]) > std::fabs(push[axis]))
				push[axis] = products[axis];
	}
	for (int axis = 0; axis < 3; axis++)
		d->position[axis] += (double)push[axis];
}

// Tells the forces of both sides of the loss before the crash itself. Callers check that the
// gunship is still alive first, so that one already destroyed is not reported again.
void destroy_gunship(void)
{
	entity *gunship = get_dynamics_gunship();
	const int side = global_options.player_side;
	if (entity *force = get_local_force_entity(side))
		notify_local_entity(FORCE_DESTROYED, force, gunship, nullptr);
	if (entity *force = get_local_force_entity(side == 2 ? 1 : 2))
		notify_local_entity(FORCE_DESTROYED, force, gunship, nullptr);
	if (gametype == 4 || gametype == 6)
		if (entity *camera = get_camera_entity())
			notify_local_entity(SET_CAMERA_ACTION, camera, nullptr, (int)CAMERA_ACTION_AUTO_EDIT);
	crash_dynamics(0, nullptr);
}

int gunship_int(int int_type)
{
	entity *gunship = get_dynamics_gunship();
	return gunship ? get_local_entity_int_value(gunship, int_type) : 0;
}

// A landed gunship neither sinks nor falls (the ground holds it), so when it tilts on its
// wheels and lifts them clear of the ground it is set back down on the lowest one. One
// standing on something higher (a deck, a roof) stays there.
void settle_onto_the_ground(void)
{
	dynamics_record *d = current_flight_dynamics;
	const float highest_settle = 1.0f;
	// Starting at the limit means that a gunship without fixed points, or with all of them 1 unit
	// or more above the ground, is left alone. With wheels at 0.3 and 0.5 the gap becomes 0.3 and
	// the gunship drops by that much.
	float gap = highest_settle;
	for (int i = 0; i < d->number_of_fixed_collision_points; i++)
	{
		const dynamics_collision_point &p = d->fixed_collision_points[i];
		gap = std::fmin(gap, p.world_position.y - p.terrain_elevation);
	}
	if (gap > 0.0f && gap < highest_settle)
		d->position[1] -= (double)gap;
}

// Stores where the points are at the end of this update, as the start of the next update's object
// test. World positions are worked out afresh from the record's position, because the last push
// came after the points were placed.
void copy_previous(dynamics_collision_point *points, dynamics_collision_point *previous, int count, const matrix3x3 attitude)
{
	const dynamics_record *d = current_flight_dynamics;
	for (int i = 0; i < count; i++)
	{
		previous[i] = points[i];
		multiply_matrix3x3_vec3d(&previous[i].world_position, attitude, &points[i].model_position);
		previous[i].world_position.x += (float)d->position[0];
		previous[i].world_position.y += (float)d->position[1];
		previous[i].world_position.z += (float)d->position[2];
		bound_position_to_map_area(&previous[i].world_position);
	}
}
}

// Builds both point arrays from the gunship's 3D model. Existing points are freed first, so it may
// be called again; without a gunship or a usable shape the arrays stay empty.
void initialise_dynamics_collision_points(void)
{
	dynamics_record *d = current_flight_dynamics;
	deinitialise_dynamics_collision_points();
	entity *gunship = get_dynamics_gunship();
	if (!gunship)
		return;
	const int shape = get_local_entity_int_value(gunship, INT_TYPE_OBJECT_3D_SHAPE);
	if (shape <= 0 || shape >= OBJECT_3D_LAST)
		return;
	object_3d_instance *instance = create_object_3d_instance(shape);
	// At the origin with no rotation, the world position of a sub-object is also its position in
	// the model, which is what the points keep.
	instance->position = {0.0f, 0.0f, 0.0f};
	get_identity_matrix3x3(instance->attitude);
	for (int type = 0; type < NUM_DYNAMICS_COLLISION_POINT_TYPES; type++)
	{
		const dynamics_collision_point_type_data &row = dynamics_collision_point_types[type];
		const int k = count_sub_object_type(instance, row.sub_object_id);
		if (k <= 0)
			continue;
		// Several types share one array, so these references select the array, its previous copy
		// and its count, and the code below grows whichever was chosen.
		dynamics_collision_point *&points = row.rotor ? d->rotor_collision_points : d->fixed_collision_points;
		dynamics_collision_point *&previous = row.rotor ? d->rotor_collision_points_previous : d->fixed_collision_points_previous;
		int &count = row.rotor ? d->number_of_rotor_collision_points : d->number_of_fixed_collision_points;
		// If the main rotor gave 4 points and the tail rotor has 2, the new block holds 6: the
		// first 4 are copied over and the new ones start at slot 4.
		const int size = (int)sizeof(dynamics_collision_point) * (count + k);
		auto *new_points = static_cast<dynamics_collision_point *>(allocate_general_memory_block(size));
		auto *new_previous = static_cast<dynamics_collision_point *>(allocate_general_memory_block(size));
		std::memset(new_points, 0, (size_t)size);
		std::memset(new_previous, 0, (size_t)size);
		if (points)
		{
			std::memcpy(new_points, points, sizeof(dynamics_collision_point) * (size_t)count);
			free_points(points);
			free_points(previous);
		}
		points = new_points;
		// The previous positions are not carried over but left at zero. That is why the valid flag
		// is cleared: the object test must not draw lines from them before copy_previous has
		// filled them.
		previous = new_previous;
		(row.rotor ? d->rotor_collision_points_valid : d->fixed_collision_points_valid) = 0;
		int slot = count;
		count += k;
		for (int n = k - 1; n >= 0; n--)
		{
			object_3d_sub_object_search_data search;
			if (!find_sub_object_type(instance, row.sub_object_id, n, &search))
				continue;
			viewpoint vp;
			get_3d_sub_object_world_viewpoint(search.result_sub_object, &vp);
			dynamics_collision_point &p = points[slot++];
			p.model_position = vp.position;
			p.type = type;
			p.terrain_elevation = 0.0f;
			p.collided = 0;
		}
	}
	destroy_object_3d_instance(instance);
}

void deinitialise_dynamics_collision_points(void)
{
	dynamics_record *d = current_flight_dynamics;
	free_points(d->fixed_collision_points);
	free_points(d->fixed_collision_points_previous);
	free_points(d->rotor_collision_points);
	free_points(d->rotor_collision_points_previous);
	d->fixed_collision_points_valid = d->rotor_collision_points_valid = 0;
	d->number_of_fixed_collision_points = d->number_of_rotor_collision_points = 0;
}

void place_fixed_collision_points(void)
{
	const dynamics_record *d = current_flight_dynamics;
	place_points(d->fixed_collision_points, d->number_of_fixed_collision_points);
}

void place_rotor_collision_points(void)
{
	const dynamics_record *d = current_flight_dynamics;
	place_points(d->rotor_collision_points, d->number_of_rotor_collision_points);
}

void update_dynamics_fixed_point_terrain_collisions(void)
{
	const dynamics_record *d = current_flight_dynamics;
	test_terrain(d->fixed_collision_points, d->number_of_fixed_collision_points, &fixed_collision_count, 1);
}

void update_dynamics_rotor_point_terrain_collisions(void)
{
	const dynamics_record *d = current_flight_dynamics;
	test_terrain(d->rotor_collision_points, d->number_of_rotor_collision_points, &rotor_collision_count, 0);
}

// A cheap search for any collidable entity nearby decides whether the costly line tests are run at
// all. Nothing is tested in the first update after the points are built, as there are no previous
// positions yet.
void update_dynamics_object_collisions(void)
{
	const dynamics_record *d = current_flight_dynamics;
	entity *gunship = get_dynamics_gunship();
	if ((!d->fixed_collision_points_valid && !d->rotor_collision_points_valid) || !gunship)
		return;
	const int shape = get_local_entity_int_value(gunship, INT_TYPE_OBJECT_3D_SHAPE);
	const float r1 = shape > 0 && shape < OBJECT_3D_LAST ? get_object_3d_radius(shape) : 0.0f;
	vec3d position;
	get_local_entity_vec3d(gunship, VEC3D_TYPE_POSITION, &position);
	const int side = world_sector_side > 0 ? world_sector_side : 1;
	const int column = (int)position.x / side, row = (int)position.z / side;
	int near = 0;
	// Looks at the gunship's sector and its eight neighbours, skipping those off the map. One
	// entity in reach is enough, so both loops also stop once near is set.
	for (int z = row - 1; z <= row + 1 && !near; z++)
		for (int x = column - 1; x <= column + 1 && !near; x++)
		{
			if (x < 0 || z < 0 || x >= num_map_x_sectors || z >= num_map_z_sectors)
				continue;
			entity *sector = get_local_raw_sector_entity(x, z);
			for (entity *en = sector ? get_local_entity_first_child(sector, LIST_TYPE_SECTOR) : nullptr; en; en = get_local_entity_child_succ(en, LIST_TYPE_SECTOR))
			{
				if (en == gunship)
					continue;
				if (!get_local_entity_int_value(en, INT_TYPE_COLLISION_TEST_FIXED) && !get_local_entity_int_value(en, INT_TYPE_COLLISION_TEST_MOBILE))
					continue;
				const int other_shape = get_local_entity_int_value(en, INT_TYPE_OBJECT_3D_SHAPE);
				const float r2 = other_shape > 0 && other_shape < OBJECT_3D_LAST ? get_object_3d_radius(other_shape) : 0.0f;
				vec3d other;
				get_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &other);
				// Bounding spheres are compared by squared distance: radii of 8 and 20 mean in
				// reach below 28 units, or 784 squared.
				if (get_3d_range_squared(&position, &other) < (r1 + r2) * (r1 + r2))
				{
					near = 1;
					break;
				}
			}
		}
	if (!near)
		return;
	if (d->fixed_collision_points_valid)
		test_objects(d->fixed_collision_points, d->fixed_collision_points_previous, d->number_of_fixed_collision_points, &fixed_collision_count);
	if (d->rotor_collision_points_valid)
		test_objects(d->rotor_collision_points, d->rotor_collision_points_previous, d->number_of_rotor_collision_points, &rotor_collision_count);
}

// Returns 1 for the first tree in the point's sector that it touches, not the nearest one. The
// offset runs from the point to the tree's foot, the normal horizontally away from the tree. Both
// are left untouched when 0 is returned.
int get_tree_collision(const vec3d *point, float radius, int flagged_only, vec3d *offset, vec3d *normal)
{
	if (!terrain_3d_map.loaded || !check_terrain_position_on_map(point->x, point->z))
		return 0;
	int column, row;
	get_terrain_3d_sector(point->x, point->z, &column, &row);
	const terrain_3d_tree_data *tree;
	const int count = get_terrain_3d_sector_trees(column, row, &tree);
	if (count <= 0)
		return 0;
	const float centre_x = (float)column * 2048.0f + 1024.0f, centre_z = (float)row * 2048.0f + 1024.0f;
	const dynamics_record *d = current_flight_dynamics;
	for (int i = 0; i < count; i++, tree++)
	{
		// This goes by the gunship's radar altitude, not the height of the point: a tree 12 high
		// is passed over once the gunship is at 9 or above.
		if (d->radar_altitude.value >= 0.75f * get_terrain_tree_height(tree))
			continue;
		if (flagged_only && !(tree->bytes[7] & 0x80))
			continue;
		// Tree positions are stored in 1/32 units relative to the sector's centre. In column 3 the
		// centre is 3 * 2048 + 1024 = 7168, so a stored x of 320 lies at 7178.
		const vec3d base = {centre_x + (float)get_terrain_tree_x(tree) / 32.0f, get_terrain_tree_foot_height(tree), centre_z + (float)get_terrain_tree_z(tree) / 32.0f};
		const float dx = base.x - point->x, dz = base.z - point->z;
		if (dx * dx + dz * dz >= (radius + tree_radius) * (radius + tree_radius))
			continue;
		*offset = {dx, base.y - point->y, dz};
		*normal = {-dx, 0.0f, -dz};
		// A point exactly over the base has no horizontal direction, so it is pushed straight up.
		if (normalise_any_3d_vector(normal) == 0.0f)
			*normal = {0.0f, 1.0f, 0.0f};
		return 1;
	}
	return 0;
}

void update_dynamics_tree_collisions(void)
{
	const dynamics_record *d = current_flight_dynamics;
	if (!d->fixed_collision_points_valid && !d->rotor_collision_points_valid)
		return;
	test_trees(d->fixed_collision_points, d->number_of_fixed_collision_points, &fixed_collision_count);
	if (d->rotor_collision_points_valid)
		test_trees(d->rotor_collision_points, d->number_of_rotor_collision_points, &rotor_collision_count);
}

// Pushes the gunship out, then destroys it if its damage has become severe. After a pass without
// new contacts the push is zero, but the damage is still checked while the count from an earlier
// pass stands.
void respond_to_fixed_point_collisions(void)
{
	const dynamics_record *d = current_flight_dynamics;
	if (!fixed_collision_count)
		return;
	push_out(d->fixed_collision_points, d->number_of_fixed_collision_points, fixed_collision_count);
	if (gunship_int(INT_TYPE_ALIVE) && get_dynamics_damage_severe())
		destroy_gunship();
}

void respond_to_rotor_point_collisions(void)
{
	const dynamics_record *d = current_flight_dynamics;
	push_out(d->rotor_collision_points, d->number_of_rotor_collision_points, rotor_collision_count);
	if (!rotor_collision_count)
		return;
	for (int i = 0; i < d->number_of_rotor_collision_points; i++)
	{
		const dynamics_collision_point &p = d->rotor_collision_points[i];
		if (!p.collided)
			continue;
		// In this state a tail rotor contact still pushes the gunship out but does no damage.
		if (p.type == DYNAMICS_COLLISION_POINT_TAIL_ROTOR && gunship_int(INT_TYPE_OPERATIONAL_STATE) == 5)
			continue;
		apply_dynamics_damage(dynamics_collision_point_types[p.type].damage, 1);
	}
}

// Runs after all three passes, so a fixed point touching an object or a tree counts here as well
// as one touching the ground. Without contact, a landed gunship takes off if it is climbing and is
// settled otherwise.
void decide_dynamics_landing(void)
{
	const dynamics_record *d = current_flight_dynamics;
	if (!fixed_collision_count)
	{
		if (gunship_int(INT_TYPE_LANDED) && d->world_velocity.y > 0.0f)
			dynamics_takeoff();
		else if (gunship_int(INT_TYPE_LANDED))
			settle_onto_the_ground();
		return;
	}
	if (gunship_int(INT_TYPE_LANDED))
		return;
	const float v = d->world_velocity.y;
	int damaged = 0;
	// Sinking is a negative speed, so below the limit means faster. The crash limit has to be
	// tested first: with limits of -8 and -4, a speed of -9 is below both.
	if (v < d->crash_landing_speed)
	{
		for (int damage : {DYNAMICS_DAMAGE_MAIN_ROTOR, DYNAMICS_DAMAGE_TAIL_ROTOR, DYNAMICS_DAMAGE_LEFT_ENGINE, DYNAMICS_DAMAGE_RIGHT_ENGINE,
				 DYNAMICS_DAMAGE_FUEL_LEAK, DYNAMICS_DAMAGE_STABILISER, DYNAMICS_DAMAGE_HIGH_OIL_PRESSURE})
			apply_dynamics_damage(damage, 0);
		damaged = 1;
	}
	else if (v < d->hard_landing_speed)
	{
		apply_dynamics_damage(0xffe, 1);
		damaged = 1;
	}
	// Anything short of destruction ends as a touchdown, including a damaged landing and one with
	// no damage.
	if (gunship_int(INT_TYPE_ALIVE) && damaged && get_dynamics_damage_severe())
		destroy_gunship();
	else
		dynamics_touch_down();
}

// Runs the terrain, object and tree passes in turn, each one placing the points, testing them and
// pushing the gunship out. Points are placed again every time because the push before has moved
// the gunship. The previous positions are stored only after the last push, and the landing is
// decided last, from the contacts of all passes.
void update_dynamics_collisions(void)
{
	dynamics_record *d = current_flight_dynamics;
	fixed_collision_count = 0;
	rotor_collision_count = 0;

	place_fixed_collision_points();
	update_dynamics_fixed_point_terrain_collisions();
	respond_to_fixed_point_collisions();
	// In the terrain pass the rotors are placed only after the wheels and fuselage have been
	// pushed out, so they are tested at the corrected height.
	place_rotor_collision_points();
	update_dynamics_rotor_point_terrain_collisions();
	respond_to_rotor_point_collisions();

	place_fixed_collision_points();
	place_rotor_collision_points();
	update_dynamics_object_collisions();
	respond_to_fixed_point_collisions();
	respond_to_rotor_point_collisions();

	place_fixed_collision_points();
	place_rotor_collision_points();
	update_dynamics_tree_collisions();
	respond_to_fixed_point_collisions();
	respond_to_rotor_point_collisions();

	aircraft *raw = get_gunship_aircraft();
	matrix3x3 attitude;
	// The attitude of the displayed 3D instance is preferred for the previous positions; the
	// record's own is used when there is none.
	if (raw && raw->inst3d)
		std::memcpy(attitude, raw->inst3d->attitude, sizeof(matrix3x3));
	else
		std::memcpy(attitude, d->attitude, sizeof(matrix3x3));
	copy_previous(d->fixed_collision_points, d->fixed_collision_points_previous, d->number_of_fixed_collision_points, attitude);
	d->fixed_collision_points_valid = 1;
	copy_previous(d->rotor_collision_points, d->rotor_collision_points_previous, d->number_of_rotor_collision_points, attitude);
	d->rotor_collision_points_valid = 1;

	decide_dynamics_landing();
}

void notify_dynamics_collision(int value)
{
	(void)value;
}
