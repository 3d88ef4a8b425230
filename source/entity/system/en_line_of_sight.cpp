// Line of sight against entities, trees and the ground; target points; the radio call
// for a destroyed structure.
//
// The AI asks these thousands of times a second, so each test throws cases out by the
// cheapest means first: the sectors the segment reaches, a sector's tallest structure,
// each entity's height range and the cube of its radius, then per collision face the
// face's box and the side of its plane each end lies on, and only then the exact
// crossing test. The segment is turned into the shape's own axes once, rather than
// every face into the world.

#include "source/entity/system/en_line_of_sight.h"

#include <algorithm>
#include <cmath>

#include "engine/3d/3d_instances.h"
#include "engine/system/fatal.h"
#include "engine/system/timing.h"
#include "engine/terrain/terrain_3d.h"
#include "engine/terrain/terrain_elevation.h"
#include "source/entity/system/en_3d_objects.h"
#include "source/entity/system/en_attributes.h"
#include "source/entity/system/en_draw.h"
#include "source/entity/system/en_funcs.h"
#include "source/entity/system/en_list.h"
#include "source/entity/system/en_world.h"
#include "source/misc/terrain_type_classes.h"

// Offsets from an entity's position in the shape's own axes, indexed by shape number and read by
// get_entity_target_point for entities without a 3D instance. The table starts as zeros, so a
// shape whose row is never filled is aimed at by its plain position.
vec3d object_3d_target_point_offset[OBJECT_3D_LAST];

namespace {

// How far beyond the segment's box the entity test looks for sectors.
constexpr float SECTOR_MARGIN = 150.0f;

// Trees: the height above the ground above which a segment meets none, half the width
// of a tree's planes, the band around the line in which trees are tried.
constexpr float TREE_CLEARANCE = 35.0f;
constexpr float TREE_HALF_WIDTH = 2.5f;
constexpr float TREE_BAND = 5.0f;
// The part of a tree's height that blocks a line: a tree 20 high blocks up to 15 above its foot.
constexpr float TREE_HEIGHT_SHARE = 0.75f;

struct box3
{
	float xmin, xmax, ymin, ymax, zmin, zmax;
};

// The ends may come in either order. A segment parallel to an axis gives a box of no thickness,
// which overlaps still accepts because its ranges are closed.
box3 get_segment_box(const vec3d &a, const vec3d &b)
{
	return {std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y), std::min(a.z, b.z), std::max(a.z, b.z)};
}

// Touching ranges count as overlapping: 0 to 2 meets 2 to 5. A NaN in any bound makes the result
// false, so the callers throw that case out.
inline bool overlaps(float amin, float amax, float bmin, float bmax)
{
	return amin <= bmax && amax >= bmin;
}

inline vec3d add(const vec3d &a, const vec3d &b)
{
	return {a.x + b.x, a.y + b.y, a.z + b.z};
}

inline vec3d subtract(const vec3d &a, const vec3d &b)
{
	return {a.x - b.x, a.y - b.y, a.z - b.z};
}

inline vec3d scale(const vec3d &a, float s)
{
	return {a.x * s, a.y * s, a.z * s};
}

inline float dot(const vec3d &a, const vec3d &b)
{
	return a.x * b.x + a.y * b.y + a.z * b.z;
}

// A cheap size for a vector, without a square root. The product of two such sums is never less
// than the size of the vectors' dot product, which is what makes it fit for scaling the tolerance
// in may_cross.
inline float abs_sum(const vec3d &a)
{
	return std::fabs(a.x) + std::fabs(a.y) + std::fabs(a.z);
}

// Shape 0 counts as no shape. The check must come before the shape number is used as an index into
// the object database.
bool valid_shape(int shape)
{
	return shape > 0 && shape < OBJECT_3D_LAST && get_3d_objects_initialised();
}

// ---- faces in a shape's own axes ----

// A segment in the axes of one placement of a shape.
struct local_segment
{
	vec3d from, to;
	box3 box;
};

// The attitude must be a pure rotation: to_local uses its transpose as its inverse, which would be
// wrong for a matrix that also scales.
struct pose
{
	vec3d position;
	matrix3x3 attitude;
};

// The position comes off before the turn, and to_world undoes the two steps in the opposite order.
// Crossing points and normals found with the result are in the shape's axes until to_world has
// been run with the same pose.
local_segment to_local(const pose &p, const vec3d &from, const vec3d &to)
{
	local_segment s;
	vec3d a = subtract(from, p.position), b = subtract(to, p.position);
	multiply_transpose_matrix3x3_vec3d(&s.from, p.attitude, &a);
	multiply_transpose_matrix3x3_vec3d(&s.to, p.attitude, &b);
	s.box = get_segment_box(s.from, s.to);
	return s;
}

// Converts in place. The point is turned and then moved, while the normal is a direction and is
// only turned.
void to_world(const pose &p, vec3d *point, vec3d *normal)
{
	vec3d q;
	multiply_matrix3x3_vec3d(&q, p.attitude, point);
	*point = add(q, p.position);
	multiply_matrix3x3_vec3d(normal, p.attitude, normal);
}

// false only when the segment cannot cross the face: it lies clear of the face's box
// (with room for the crossing test's tolerance at the edges), or both ends lie clearly
// on one side of its plane.
bool may_cross(const local_segment &s, const vec3d *const *corners, int count)
{
	box3 b = {corners[0]->x, corners[0]->x, corners[0]->y, corners[0]->y, corners[0]->z, corners[0]->z};
	for (int i = 1; i < count; i++)
	{
		b.xmin = std::min(b.xmin, corners[i]->x);
		b.xmax = std::max(b.xmax, corners[i]->x);
		b.ymin = std::min(b.ymin, corners[i]->y);
		b.ymax = std::max(b.ymax, corners[i]->y);
		b.zmin = std::min(b.zmin, corners[i]->z);
		b.zmax = std::max(b.zmax, corners[i]->z);
	}
	// The room is a hundredth of the face's longest side plus a small constant, so a face 10 by 4
	// gets 0.101. It also gives thickness to a face that lies flat along an axis, whose box would
	// otherwise have none.
	const float margin = 0.01f * std::max({b.xmax - b.xmin, b.ymax - b.ymin, b.zmax - b.zmin}) + 0.001f;
	if (!overlaps(b.xmin - margin, b.xmax + margin, s.box.xmin, s.box.xmax) || !overlaps(b.ymin - margin, b.ymax + margin, s.box.ymin, s.box.ymax)
		|| !overlaps(b.zmin - margin, b.zmax + margin, s.box.zmin, s.box.zmax))
		return false;

	// The plane comes from the first three corners, for a quad too. The normal is left unscaled
	// because only the signs of da and dc matter, and the tolerance grows with the normal in the
	// same measure.
	const vec3d &p1 = *corners[0];
	vec3d e1 = subtract(*corners[1], p1), e2 = subtract(*corners[2], p1), n;
	get_3d_vector_cross_product(&n, &e1, &e2);
	const vec3d a = subtract(s.from, p1), c = subtract(s.to, p1);
	const float da = dot(n, a), dc = dot(n, c);
	// Rounding error grows with the size of the numbers multiplied, so the tolerance does too. A
	// face whose three corners lie on one line has a zero normal: da, dc and the tolerance are all
	// 0, neither side test holds, and the face is passed on to the exact test.
	const float tolerance = 1e-5f * abs_sum(n) * (abs_sum(a) + abs_sum(c));
	return !((da > tolerance && dc > tolerance) || (da < -tolerance && dc < -tolerance));
}

// The cheap screen runs first and the exact test only when it passes. Point and normal come out in
// the shape's axes, and the caller must turn them into the world.
bool hit_triangle(const local_segment &s, const vec3d &p1, const vec3d &p2, const vec3d &p3, vec3d *point, vec3d *normal)
{
	const vec3d *corners[3] = {&p1, &p2, &p3};
	return may_cross(s, corners, 3) && check_line_triangle_intersection(&s.from, &s.to, &p1, &p2, &p3, point, normal);
}

bool hit_quad(const local_segment &s, const vec3d &p1, const vec3d &p2, const vec3d &p3, const vec3d &p4, vec3d *point, vec3d *normal)
{
	const vec3d *corners[4] = {&p1, &p2, &p3, &p4};
	return may_cross(s, corners, 4) && check_line_quad_intersection(&s.from, &s.to, &p1, &p2, &p3, &p4, point, normal);
}

// The six faces of a box, each wound so that its normal points out, in the order they
// are tried: z min, x max, z max, x min, y max, y min.
bool hit_box(const local_segment &s, const object_3d_bounds &b, vec3d *point, vec3d *normal)
{
	const float x0 = b.xmin, x1 = b.xmax, y0 = b.ymin, y1 = b.ymax, z0 = b.zmin, z1 = b.zmax;
	const vec3d faces[6][4] = {
		{{x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}, {x1, y0, z0}},
		{{x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}, {x1, y0, z1}},
		{{x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}, {x0, y0, z1}},
		{{x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0}, {x0, y0, z0}},
		{{x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0}},
		{{x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}},
	};
	// The first face that passes ends the search, so the answer follows the order of the table and
	// not the distance along the segment.
	for (const auto &f : faces)
		if (hit_quad(s, f[0], f[1], f[2], f[3], point, normal))
			return true;
	return false;
}

// The shape's collision object, or none.
const object_3d *get_collision_object(int shape)
{
	const int index = objects_3d_scene_database[shape].collision_object;
	if (index < 0 || index > total_number_of_objects || !objects_3d_data)
		return nullptr;
	return &objects_3d_data[index];
}

// Calls visit on each collision triangle of the shape in order until it returns true;
// the result is 1 when it did, 0 when it never did, -1 when the shape has no triangles.
template <typename VISIT>
int for_each_collision_triangle(int shape, VISIT visit)
{
	const object_3d *o = get_collision_object(shape);
	if (!o)
		return -1;
	// Tells a shape without triangles (-1) from one whose triangles were all missed (0). The
	// callers fall back on the bounding box only for -1.
	bool any = false;
	const std::uint16_t *indices = o->point_indices;
	for (int p = 0; p < o->number_of_polygons; p++)
	{
		const int c = o->polygon_point_counts[p];
		// Each polygon is split into a fan around its first point: five points give the triangles
		// 0 1 2, 0 2 3 and 0 3 4. A polygon of one or two points gives none.
		for (int k = 0; k + 2 < c; k++)
		{
			any = true;
			if (visit(o->points[indices[0]], o->points[indices[k + 1]], o->points[indices[k + 2]]))
				return 1;
		}
		// The polygons' indices lie end to end, so the step is the polygon's full point count,
		// even when it gave no triangle.
		indices += c;
	}
	return any ? 0 : -1;
}

// Gives the placement used for a collision test. A mobile entity supplies its own attitude, while
// a fixed one has its attitude built from its heading and, if it follows the ground, the slope
// under it. An entity that takes part in neither kind of test is a fatal error, so callers must
// screen for that first.
void get_entity_pose(entity *en, pose *p)
{
	get_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &p->position);
	if (get_local_entity_int_value(en, INT_TYPE_COLLISION_TEST_MOBILE))
	{
		get_local_entity_attitude_matrix(en, p->attitude);
		return;
	}
	if (!get_local_entity_int_value(en, INT_TYPE_COLLISION_TEST_FIXED))
		report_fatal_error("Invalid target (type = %s)", get_local_entity_type_name(en));
	const float heading = get_local_entity_float_value(en, FLOAT_TYPE_HEADING);
	// Off the ground's map there is no slope to follow: the heading alone.
	if (get_local_entity_int_value(en, INT_TYPE_ALIGN_WITH_TERRAIN) && terrain_3d_map.loaded
		&& check_terrain_position_on_map(p->position.x, p->position.z))
	{
		vec3d normal;
		get_terrain_normal(&normal, p->position.x, p->position.z);
		get_matrix3x3_from_normal_and_heading(p->attitude, &normal, heading);
	}
	else
		get_3d_transformation_heading_matrix(p->attitude, heading);
}

// ---- entities in sectors ----

// false when the segment passes clear of the box (slabs, with a little room). Entities
// are screened by their box of radius first; this one also throws out the many whose
// box a long diagonal segment's box takes in.
bool segment_meets_box(const vec3d &from, const vec3d &to, const box3 &b)
{
	constexpr float ROOM = 0.01f;
	// t0 and t1 bound the share of the segment, 0 at from and 1 at to, that lies inside every axis
	// range tried so far. Going from x = 0 to 10 against a range of 4 to 6 leaves 0.4 to 0.6. If
	// the z range is then entered only at 0.7, t0 passes t1 and the box is missed.
	float t0 = 0.0f, t1 = 1.0f;
	const float start[3] = {from.x, from.y, from.z}, delta[3] = {to.x - from.x, to.y - from.y, to.z - from.z};
	const float low[3] = {b.xmin - ROOM, b.ymin - ROOM, b.zmin - ROOM}, high[3] = {b.xmax + ROOM, b.ymax + ROOM, b.zmax + ROOM};
	for (int i = 0; i < 3; i++)
	{
		// Without movement along this axis the division below would be by zero. The segment is
		// then wholly inside or wholly outside the range, so its start decides.
		if (delta[i] == 0.0f)
		{
			if (start[i] < low[i] || start[i] > high[i])
				return false;
			continue;
		}
		float a = (low[i] - start[i]) / delta[i], c = (high[i] - start[i]) / delta[i];
		// A segment running towards lower values meets the high side first, so the two are swapped
		// to keep a as the entry and c as the exit.
		if (a > c)
			std::swap(a, c);
		t0 = std::max(t0, a);
		t1 = std::min(t1, c);
		if (t0 > t1)
			return false;
	}
	return true;
}

// One line of sight question, handed unchanged to every test. The box is worked out once for the
// whole search. The pointers are the caller's own and must outlive the search, and point and
// normal mean something only after a test reports a hit.
struct segment_query
{
	entity *source;
	entity *target;
	const vec3d *from;
	const vec3d *to;
	box3 box;
	vec3d *point;
	vec3d *normal;
};

// Tests an entity where it stands now. It serves fixed objects, the buildings of a city, and
// mobile entities that are slow enough to count as still.
bool test_fixed_object(entity *en, const segment_query &q)
{
	const int shape = get_local_entity_int_value(en, INT_TYPE_OBJECT_3D_SHAPE);
	if (!valid_shape(shape))
		return false;
	const object_3d_bounds *box = get_object_3d_collision_bounding_box(shape);
	const float r = get_object_3d_radius(shape);
	vec3d position;
	get_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &position);
	if (!overlaps(position.y + box->ymin, position.y + box->ymax, q.box.ymin, q.box.ymax))
		return false;
	if (!overlaps(position.x - r, position.x + r, q.box.xmin, q.box.xmax) || !overlaps(position.z - r, position.z + r, q.box.zmin, q.box.zmax))
		return false;
	const box3 cube = {position.x - r, position.x + r, position.y - r, position.y + r, position.z - r, position.z + r};
	if (!segment_meets_box(*q.from, *q.to, cube))
		return false;
	return check_line_entity_shape_collision(en, q.from, q.to, shape, box, q.point, q.normal);
}

// The city's own box, given relative to its position, rules out all its buildings at once. The
// result is the building that was hit, not the city, and the first one in list order wins.
entity *test_city(entity *city, const segment_query &q)
{
	vec3d position, low, high;
	get_local_entity_vec3d(city, VEC3D_TYPE_POSITION, &position);
	get_local_entity_vec3d(city, VEC3D_TYPE_BOUNDING_BOX_MIN, &low);
	get_local_entity_vec3d(city, VEC3D_TYPE_BOUNDING_BOX_MAX, &high);
	if (!overlaps(position.y + low.y, position.y + high.y, q.box.ymin, q.box.ymax) || !overlaps(position.x + low.x, position.x + high.x, q.box.xmin, q.box.xmax)
		|| !overlaps(position.z + low.z, position.z + high.z, q.box.zmin, q.box.zmax))
		return nullptr;
	for (entity *building = get_local_entity_first_child(city, LIST_TYPE_CITY_BUILDING); building;
		 building = get_local_entity_child_succ(building, LIST_TYPE_CITY_BUILDING))
		if (test_fixed_object(building, q))
			return building;
	return nullptr;
}

bool test_mobile(entity *en, const segment_query &q)
{
	vec3d motion;
	get_local_entity_vec3d(en, VEC3D_TYPE_MOTION_VECTOR, &motion);
	// This compares the square of the speed, so anything up to a speed of 1 is tested as standing
	// still and skips the swept test.
	if (dot(motion, motion) <= 1.0f)
		return test_fixed_object(en, q);

	const int shape = get_local_entity_int_value(en, INT_TYPE_OBJECT_3D_SHAPE);
	if (!valid_shape(shape))
		return false;
	vec3d position, start, end;
	get_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &position);
	const vec3d step = scale(motion, delta_time);
	// Entities move one after another within a frame, so the position may be from before or after
	// this frame's move. With a motion of 20 along x, a delta_time of 0.05 and a position of 100,
	// the path is 100 to 101 before the update and 99 to 100 after it.
	if (!get_local_entity_int_value(en, INT_TYPE_UPDATED))
	{
		start = position;
		end = add(position, step);
	}
	else
	{
		start = subtract(position, step);
		end = position;
	}
	const float r = get_object_3d_radius(shape);
	box3 swept = get_segment_box(start, end);
	// Widening the path's box by the radius covers the body at every point of the move, whatever
	// its attitude.
	swept = {swept.xmin - r, swept.xmax + r, swept.ymin - r, swept.ymax + r, swept.zmin - r, swept.zmax + r};
	if (!overlaps(swept.xmin, swept.xmax, q.box.xmin, q.box.xmax) || !overlaps(swept.ymin, swept.ymax, q.box.ymin, q.box.ymax)
		|| !overlaps(swept.zmin, swept.zmax, q.box.zmin, q.box.zmax) || !segment_meets_box(*q.from, *q.to, swept))
		return false;
	return check_line_moving_entity_shape_collision(en, q.from, q.to, &start, &end, shape, get_object_3d_collision_bounding_box(shape), q.point, q.normal);
}

entity *test_sector_member(entity *en, bool low, const segment_query &q)
{
	// Mobile entities are tested before low is looked at, because the sector's tallest structure
	// says nothing about how high they are.
	if (get_local_entity_int_value(en, INT_TYPE_COLLISION_TEST_MOBILE))
		return test_mobile(en, q) ? en : nullptr;
	if (low || !get_local_entity_int_value(en, INT_TYPE_COLLISION_TEST_FIXED))
		return nullptr;
	if (en->type == ENTITY_TYPE_CITY)
		return test_city(en, q);
	// Buildings are tested through their city in test_city, so one met in the sector's own list is
	// passed over.
	if (en->type == ENTITY_TYPE_CITY_BUILDING)
		return nullptr;
	return test_fixed_object(en, q) ? en : nullptr;
}

// The sector numbers from lo - margin to hi + margin, cut to the world; false when
// nothing of the world is left (a NaN included).
bool get_sector_range(float lo, float hi, float world_lo, float world_hi, int *first, int *last)
{
	// The margin is added before the cut to the world. With a span of 1000 to 1300, a world of 0
	// to 10000 and sectors of side 500, the range is 850 to 1450, which gives sectors 1 to 2.
	const float a = std::max(lo - SECTOR_MARGIN, world_lo);
	const float b = std::min(hi + SECTOR_MARGIN, world_hi);
	// The comparisons are written negated so that a NaN, for which every comparison is false, ends
	// in the failing branch and never reaches the conversion to int.
	if (!(a <= b) || !(a >= world_lo) || !(b <= world_hi))
		return false;
	*first = (int)a / world_sector_side;
	*last = (int)b / world_sector_side;
	return true;
}

// ---- trees ----

float clamp_to(float v, float lo, float hi)
{
	// The negated first test sends a NaN to lo, so the result can always be converted to an int or
	// used as a map position.
	return !(v >= lo) ? lo : v > hi ? hi : v;
}

// Height of a point above the ground, or fallback off the map.
float get_height_above_terrain(const vec3d &p, float fallback, terrain_point_data *data)
{
	if (!check_terrain_position_on_map(p.x, p.z))
		return fallback;
	return p.y - get_terrain_elevation(p.x, p.z, data);
}

// The ground's elevation at (x, z), beyond the map's edge the edge's.
float get_clamped_terrain_elevation(float x, float z, terrain_point_data *data)
{
	return get_terrain_elevation(clamp_to(x, 0.0f, terrain_3d_map.maximum_x), clamp_to(z, 0.0f, terrain_3d_map.maximum_z), data);
}

}  // namespace

// ---- entities ----

entity *get_line_of_sight_collision_entity(entity *source, entity *target, const vec3d *from, const vec3d *to, vec3d *point, vec3d *normal)
{
	// A side of zero means there are no sectors to search, and get_sector_range would divide by
	// it.
	if (world_sector_side <= 0)
		return nullptr;
	const segment_query q = {source, target, from, to, get_segment_box(*from, *to), point, normal};
	int x1, x2, z1, z2;
	if (!get_sector_range(q.box.xmin, q.box.xmax, minimum_map_x, maximum_map_x, &x1, &x2)
		|| !get_sector_range(q.box.zmin, q.box.zmax, minimum_map_z, maximum_map_z, &z1, &z2))
		return nullptr;

	for (int x = x1; x <= x2; x++)
		for (int z = z1; z <= z2; z++)
		{
			entity *sector = get_local_raw_sector_entity(x, z);
			if (!sector)
				continue;
			// Set when even the lowest point of the segment passes over the sector's tallest
			// structure. Fixed entities of the sector are then skipped without a test.
			const bool low = get_local_entity_float_value(sector, FLOAT_TYPE_TALLEST_STRUCTURE_HEIGHT) < q.box.ymin;
			entity *last = get_local_entity_first_child(sector, LIST_TYPE_SECTOR);
			if (!last)
				continue;
			// The list is walked to its tail and then searched backwards. The first hit is
			// returned, so list and sector order decide which entity is reported when several
			// block the line. It need not be the one nearest to from.
			while (entity *next = get_local_entity_child_succ(last, LIST_TYPE_SECTOR))
				last = next;
			for (entity *en = last; en; en = get_local_entity_child_pred(en, LIST_TYPE_SECTOR))
			{
				if (en == source || en == target)
					continue;
				if (entity *hit = test_sector_member(en, low, q))
					return hit;
			}
		}
	return nullptr;
}

// The single placement test: the segment is taken into the shape's axes once, tried against the
// collision triangles, and a hit is turned back into the world. The entity must be one
// get_entity_pose accepts, since the pose is fetched before the shape is checked.
int check_line_entity_shape_collision(entity *en, const vec3d *from, const vec3d *to, int shape, const object_3d_bounds *box, vec3d *point, vec3d *normal)
{
	pose p;
	get_entity_pose(en, &p);
	if (!valid_shape(shape))
		return 0;
	const local_segment s = to_local(p, *from, *to);
	int found = for_each_collision_triangle(shape, [&](const vec3d &a, const vec3d &b, const vec3d &c) {
		return hit_triangle(s, a, b, c, point, normal);
	});
	// Only a shape without triangles is tested by its box. A line that passes through the box but
	// misses the triangles stays a miss. The box may be null, which then also means no hit.
	if (found < 0)
		found = box && hit_box(s, *box, point, normal);
	if (!found)
		return 0;
	to_world(p, point, normal);
	return 1;
}

// Stands in for a continuous sweep by testing the shape at up to three places between start and
// end, all with the entity's present attitude.
int check_line_moving_entity_shape_collision(entity *en, const vec3d *from, const vec3d *to, const vec3d *start, const vec3d *end, int shape,
	const object_3d_bounds *box, vec3d *point, vec3d *normal)
{
	if (!valid_shape(shape))
		return 0;
	pose poses[3];
	int count = 0;
	vec3d motion;
	get_local_entity_vec3d(en, VEC3D_TYPE_MOTION_VECTOR, &motion);
	const float speed = get_3d_vector_magnitude(&motion);
	const float length = box ? box->zmax - box->zmin : 0.0f;
	const vec3d middle = scale(add(*start, *end), 0.5f);
	// The speed is weighed against the body's length along z. For a length of 10, a speed of 2
	// tests the middle only, 5 tests start and end, and 20 tests start, end and middle. Without a
	// box the length is 0, so any movement gives all three.
	if (speed > 0.25f * length)
	{
		poses[count++].position = *start;
		poses[count++].position = *end;
	}
	if (speed > length || count == 0)
		poses[count++].position = middle;

	matrix3x3 attitude;
	get_local_entity_attitude_matrix(en, attitude);
	local_segment segments[3];
	for (int i = 0; i < count; i++)
	{
		for (int r = 0; r < 3; r++)
			for (int c = 0; c < 3; c++)
				poses[i].attitude[r][c] = attitude[r][c];
		segments[i] = to_local(poses[i], *from, *to);
	}

	// Remembers which placement was hit, because point and normal are in that placement's axes and
	// must be turned back with the same pose.
	int placement = -1;
	const int found = for_each_collision_triangle(shape, [&](const vec3d &a, const vec3d &b, const vec3d &c) {
		// Every placement is tried on one triangle before the next triangle, so the shape's
		// polygons are walked only once. The order of poses decides between placements hit by the
		// same triangle.
		for (int i = 0; i < count; i++)
			if (hit_triangle(segments[i], a, b, c, point, normal))
			{
				placement = i;
				return true;
			}
		return false;
	});
	if (found < 0 && box)
		for (int i = 0; i < count && placement < 0; i++)
			if (hit_box(segments[i], *box, point, normal))
				placement = i;
	if (placement < 0)
		return 0;
	to_world(poses[placement], point, normal);
	return 1;
}

// ---- trees ----

int get_terrain_line_of_sight_collision(const vec3d *from, const vec3d *to, vec3d *point, vec3d *normal, int flagged_trees_only, int no_crown)
{
	if (!terrain_3d_map.loaded || !terrain_3d_map.tree_sectors)
		return 0;
	terrain_point_data data = {};
	// An unknown height must not rule trees out by itself. With from off the map its height counts
	// as 0, which keeps the test going. With only to off the map, the height of from decides
	// alone.
	const float from_height = get_height_above_terrain(*from, 0.0f, &data);
	const float to_height = get_height_above_terrain(*to, from_height, &data);
	if (std::min(from_height, to_height) > TREE_CLEARANCE)
		return 0;
	const float dx = to->x - from->x, dz = to->z - from->z;
	const float length = std::sqrt(dx * dx + dz * dz);
	// A line that covers almost no ground, or holds a NaN, is taken to meet no tree. This also
	// keeps the slope from being divided by zero.
	if (!(length >= 0.1f))
		return 0;
	const float slope = (to->y - from->y) / length;

	box3 box = get_segment_box(*from, *to);
	box.xmin = clamp_to(box.xmin, minimum_map_x, maximum_map_x);
	box.xmax = clamp_to(box.xmax, minimum_map_x, maximum_map_x);
	box.zmin = clamp_to(box.zmin, minimum_map_z, maximum_map_z);
	box.zmax = clamp_to(box.zmax, minimum_map_z, maximum_map_z);
	// The clamp puts a position on the far edge of the map into the last column or row instead of
	// one past it.
	const int column1 = std::clamp((int)box.xmin / TERRAIN_3D_SECTOR_SIDE_LENGTH, 0, terrain_3d_map.columns - 1);
	const int column2 = std::clamp((int)box.xmax / TERRAIN_3D_SECTOR_SIDE_LENGTH, 0, terrain_3d_map.columns - 1);
	const int row1 = std::clamp((int)box.zmin / TERRAIN_3D_SECTOR_SIDE_LENGTH, 0, terrain_3d_map.rows - 1);
	const int row2 = std::clamp((int)box.zmax / TERRAIN_3D_SECTOR_SIDE_LENGTH, 0, terrain_3d_map.rows - 1);

	// The ground distance from the start to the nearest tree accepted so far. Unlike the entity
	// search, this one goes through all the sectors and keeps the nearest tree.
	float best = 1.0e30f;
	bool hit = false;
	vec3d best_point = {}, best_normal = {};
	for (int row = row1; row <= row2; row++)
		for (int column = column1; column <= column2; column++)
		{
			const terrain_3d_tree_data *tree;
			const int count = get_terrain_3d_sector_trees(column, row, &tree);
			const float centre_x = (float)(column * TERRAIN_3D_SECTOR_SIDE_LENGTH + TERRAIN_3D_SECTOR_SIDE_LENGTH / 2);
			const float centre_z = (float)(row * TERRAIN_3D_SECTOR_SIDE_LENGTH + TERRAIN_3D_SECTOR_SIDE_LENGTH / 2);
			for (int i = 0; i < count; i++, tree++)
			{
				if (flagged_trees_only && !get_terrain_tree_far_visible(tree))
					continue;
				// Tree positions are stored relative to the sector's centre in steps of 1/32, so a
				// stored 64 lies 2 units from the centre.
				const float tx = (float)get_terrain_tree_x(tree) * (1.0f / 32.0f) + centre_x;
				if (tx < box.xmin || tx > box.xmax)
					continue;
				const float tz = (float)get_terrain_tree_z(tree) * (1.0f / 32.0f) + centre_z;
				if (tz < box.zmin || tz > box.zmax)
					continue;
				const float foot = get_terrain_tree_foot_height(tree);
				if (foot > box.ymax)
					continue;
				const float top = foot + get_terrain_tree_height(tree) * TREE_HEIGHT_SHARE;
				if (top < box.ymin)
					continue;

				// Offsets from the line across the ground, along x at the tree's z and
				// along z at its x; a line parallel to an axis has only the other one.
				const float rx = tx - from->x, rz = tz - from->z;
				// Being near along either axis is enough, which keeps the test fair for lines
				// running mostly along one of them. For dx = 100 and dz = 10, a tree at rx = 50,
				// rz = 8 is 30 away along x but only 3 along z, so it is kept.
				const bool near_in_x = dz != 0.0f && std::fabs(rx - rz * dx / dz) < TREE_BAND;
				const bool near_in_z = dx != 0.0f && std::fabs(dz * rx / dx - rz) < TREE_BAND;
				if (!near_in_x && !near_in_z)
					continue;
				const float d = std::sqrt(rx * rx + rz * rz);
				// The line's height where it passes the tree: starting at 10 with a slope of -0.1,
				// it is at 5 after 50 units. That must lie between foot and top, and a tree no
				// nearer than the best one is dropped before the costlier quad tests.
				const float y = from->y + d * slope;
				if (!(foot <= y && y <= top) || !(d < best))
					continue;

				const float x0 = tx - TREE_HALF_WIDTH, x1 = tx + TREE_HALF_WIDTH, z0 = tz - TREE_HALF_WIDTH, z1 = tz + TREE_HALF_WIDTH;
				// A tree is two upright planes crossing at its centre line and a level one across
				// the top. The level one is left out when no_crown is set.
				const vec3d across_x[4] = {{x0, foot, tz}, {x1, foot, tz}, {x1, top, tz}, {x0, top, tz}};
				const vec3d across_z[4] = {{tx, foot, z0}, {tx, foot, z1}, {tx, top, z1}, {tx, top, z0}};
				const vec3d crown[4] = {{x0, top, z0}, {x0, top, z1}, {x1, top, z1}, {x1, top, z0}};
				vec3d p, n;
				if (check_line_quad_intersection(from, to, &across_x[0], &across_x[1], &across_x[2], &across_x[3], &p, &n)
					|| check_line_quad_intersection(from, to, &across_z[0], &across_z[1], &across_z[2], &across_z[3], &p, &n)
					|| (!no_crown && check_line_quad_intersection(from, to, &crown[0], &crown[1], &crown[2], &crown[3], &p, &n)))
				{
					// The distance kept is that to the tree's centre, not to the crossing point,
					// so it compares directly with d of later trees. The caller's point and normal
					// are written only after the search, and stay untouched on a miss.
					best = d;
					best_point = p;
					best_normal = n;
					hit = true;
				}
			}
		}
	if (!hit)
		return 0;
	*point = best_point;
	*normal = best_normal;
	return 1;
}

// ---- the ground ----

int get_line_terrain_intersection(const vec3d *above, const vec3d *below, vec3d *point)
{
	if (!terrain_3d_map.loaded)
	{
		*point = *below;
		return TERRAIN_CLASS_NONE;
	}
	// Halves the segment, keeping a as the end above the ground and b as the end below it, until
	// they are at most 1 unit apart. Ends 1000 units apart take ten rounds. The caller must pass
	// the ends in that order, and if the line crosses the ground several times, the crossing found
	// need not be the first.
	vec3d a = *above, b = *below;
	terrain_point_data data = {};
	do
	{
		const vec3d m = scale(add(a, b), 0.5f);
		const float mx = clamp_to(m.x, 0.0f, terrain_3d_map.maximum_x), mz = clamp_to(m.z, 0.0f, terrain_3d_map.maximum_z);
		// The sector's highest elevation is asked first, so the exact elevation is looked up only
		// where the middle point could be under the ground.
		if (get_terrain_3d_sector_maximum_elevation(mx, mz) > m.y && get_terrain_elevation(mx, mz, &data) > m.y)
			b = m;
		else
			a = m;
	} while (get_3d_range_squared(&a, &b) > 1.0f);
	// Puts the result exactly on the ground. It also refills data for this point, which the class
	// lookup below depends on, as the loop may last have filled it for another one.
	b.y = get_clamped_terrain_elevation(b.x, b.z, &data);
	*point = b;
	const int type = get_terrain_point_data_type(&data);
	return type >= 0 && type < NUM_TERRAIN_TYPE_CLASS_ROWS ? get_terrain_type_class(type) : TERRAIN_CLASS_NONE;
}

// ---- target points ----

void get_entity_target_point(entity *en, vec3d *point)
{
	// The entity's position is stored in point first, so each early return below leaves a usable
	// answer.
	object_3d_instance *instance = static_cast<object_3d_instance *>(get_local_entity_ptr_value(en, PTR_TYPE_INSTANCE_3D_OBJECT));
	get_local_entity_vec3d(en, VEC3D_TYPE_POSITION, point);
	if (instance)
	{
		object_3d_sub_object_search_data search;
		if (!find_sub_object_type(instance, OBJECT_3D_SUB_OBJECT_TARGET_POINT, 0, &search))
			return;
		// The instance may still hold an older placement, so it is given the entity's present one
		// before the sub-object's world position is read from it. This changes the instance
		// itself.
		instance->position = *point;
		get_local_entity_attitude_matrix(en, instance->attitude);
		viewpoint vp;
		get_3d_sub_object_world_viewpoint(search.result_sub_object, &vp);
		*point = vp.position;
		return;
	}
	if (!get_local_entity_int_value(en, INT_TYPE_IDENTIFY_FIXED))
		return;
	const int shape = get_local_entity_int_value(en, INT_TYPE_OBJECT_3D_SHAPE);
	if (shape <= 0 || shape >= OBJECT_3D_LAST)
		return;
	const vec3d &offset = object_3d_target_point_offset[shape];
	const float heading = get_local_entity_float_value(en, FLOAT_TYPE_HEADING);
	// Turns the offset about the vertical by the heading alone, leaving its height as it is. At
	// heading 0 the offset is simply added. At a quarter turn, s = 1 and c = 0, an offset of z =
	// 10 moves the point 10 along x, and one of x = 3 moves it 3 back along z.
	const float s = std::sin(heading), c = std::cos(heading);
	point->x += s * offset.z + c * offset.x;
	point->z += c * offset.z - s * offset.x;
	point->y += offset.y;
}
