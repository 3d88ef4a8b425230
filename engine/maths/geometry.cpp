// Distances to lines, closest points, crossings and the segment against polygon tests.

#include "engine/maths/maths.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

// Works out distances, nearest points and crossings from the caller's points alone, keeping no
// state between calls. The triangle and quad tests share a path: find where the segment meets the
// plane of the first three corners, then add up the angles the corners make around that point to
// see whether it is inside. normalise_3d_vector does not test for a zero vector, so lengths that
// could be zero are checked before it is called, or must be ruled out by the caller.
vec3d subtract(const vec3d *a, const vec3d *b)
{
	return {a->x - b->x, a->y - b->y, a->z - b->z};
}

// Not clamped, so it suits vectors of any length; get_angle needs the clamped unit version
// instead.
float dot(const vec3d &a, const vec3d &b)
{
	return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Angles seen from the point between its vectors to the corners: all round (2 pi, less
// a margin) when the point lies inside the polygon.
constexpr float FULL_TURN_LESS_MARGIN = 6.27318530718f;

// From the centre of an equilateral triangle the three angles are 2.0944 each, 6.2832 together,
// which passes. Outside, they sum to less than a full turn; the margin absorbs rounding and also
// lets in points a hair outside an edge.
bool is_full_turn(float sum)
{
	return sum > FULL_TURN_LESS_MARGIN || sum < -FULL_TURN_LESS_MARGIN;
}

// Steps 1 to 3 of both polygon tests: the plane of p1, p2, p3 and where the segment
// meets it.
bool get_segment_plane_point(const vec3d *start, const vec3d *end, const vec3d *p1, const vec3d *p2, const vec3d *p3, vec3d *point, vec3d *normal)
{
	vec3d e1 = subtract(p2, p1), e2 = subtract(p3, p1);
	get_3d_vector_cross_product(normal, &e1, &e2);
	// Corners in one line, or two that coincide, span no plane. The normal is still written on
	// this path, as zero.
	if (get_3d_vector_magnitude(normal) == 0.0f)
		return false;
	normalise_3d_vector(normal);
	vec3d direction = subtract(end, start);
	float den = dot(*normal, direction);
	// A segment parallel to the plane is a miss, even when it lies in it.
	if (den == 0.0f)
		return false;
	// The fraction of the segment at which it meets the plane. With the plane y = 0, a start at y
	// = 3 and an end at y = -1, den is -4 and t is 0.75.
	float t = -(dot(*normal, *start) - dot(*normal, *p1)) / den;
	if (t < 0.0f || t > 1.0f)
		return false;
	*point = {start->x + t * direction.x, start->y + t * direction.y, start->z + t * direction.z};
	return true;
}

// The unit vector from the point to a corner; false when the point is on the corner.
bool get_corner_vector(const vec3d *point, const vec3d *corner, vec3d *v)
{
	*v = subtract(corner, point);
	return normalise_any_3d_vector(v) > 0.0f;
}

float get_angle(const vec3d *a, const vec3d *b)
{
	// clamped: a dot product a hair above 1 must not make the angle NaN
	return std::acos(get_3d_unit_vector_dot_product(a, b));
}

}  // namespace

int get_ballistic_pitch_angle(const vec3d *from, const vec3d *to, float speed, float *pitch)
{
	float x = get_2d_range(from, to);
	// Also keeps the divisions by speed and by a below away from zero.
	if (speed <= 0.001f || x <= 0.001f)
	{
		*pitch = 0.0f;
		return 0;
	}
	// The drop over range x is a(1 + T^2), T being the tangent of the pitch, which leaves a
	// quadratic in T. For speed 100, range 500 and level ground, a is 122.6, T is 0.262 and the
	// pitch 0.256 radians.
	float a = x * x * 9.81f / (2.0f * speed * speed);
	float dy = to->y - from->y;
	float disc = x * x - 4.0f * a * a - 4.0f * a * dy;
	// No real root means the target is out of reach at this speed.
	if (disc < 0.0f)
	{
		*pitch = 0.0f;
		return 0;
	}
	// the lower of the two trajectories
	*pitch = std::atan((x - std::sqrt(disc)) / (2.0f * a));
	return 1;
}

float get_3d_point_to_line_distance(const vec3d *a, const vec3d *b, const vec3d *p, vec3d *nearest)
{
	vec3d d = subtract(b, a);
	float line_length = get_3d_vector_magnitude(&d);
	if (line_length == 0.0f)
	{
		if (nearest)
			*nearest = *a;
		return FLT_MAX;
	}
	normalise_3d_vector(&d);
	vec3d w = subtract(p, a);
	float point_length = get_3d_vector_magnitude(&w);
	if (point_length == 0.0f)
	{
		if (nearest)
			*nearest = *a;
		return FLT_MAX;
	}
	normalise_3d_vector(&w);
	float c = get_3d_unit_vector_dot_product(&d, &w);
	// The foot falls before a. Here and past b, nearest still receives that end point although the
	// distance is FLT_MAX.
	if (c < 0.0f)
	{
		if (nearest)
			*nearest = *a;
		return FLT_MAX;
	}
	float s = point_length * c;
	if (s > line_length)
	{
		if (nearest)
			*nearest = *b;
		return FLT_MAX;
	}
	if (nearest)
		*nearest = {a->x + s * d.x, a->y + s * d.y, a->z + s * d.z};
	// With a at the origin, b at (10, 0, 0) and p at (3, 4, 0), c is 0.6 and the length 5, so the
	// foot is at 3 and the distance is 0.8 x 5 = 4.
	return std::sin(std::acos(c)) * point_length;
}

vec3d *get_3d_point_to_line_offset(const vec3d *a, const vec3d *b, const vec3d *p, vec3d *result)
{
	vec3d w = subtract(p, a);
	if (get_3d_vector_magnitude(&w) == 0.0f)
	{
		*result = {0.0f, 0.0f, 0.0f};
		return result;
	}
	vec3d u = subtract(b, a);
	// With a and b equal there is no direction, so the offset is taken from a itself.
	if (get_3d_vector_magnitude(&u) == 0.0f)
	{
		*result = w;
		return result;
	}
	normalise_3d_vector(&u);
	float s = std::fabs(dot(u, w));
	*result = {p->x - (a->x + u.x * s), p->y - (a->y + u.y * s), p->z - (a->z + u.z * s)};
	return result;
}

float get_2d_point_to_line_distance(const vec3d *a, const vec3d *b, const vec3d *p, float *along)
{
	if (along)
		*along = 0.0f;
	vec3d u = {b->x - a->x, 0.0f, b->z - a->z};
	float line_length = get_3d_vector_magnitude(&u);
	// a segment of no length has no foot on it (rather than a NaN distance)
	if (line_length == 0.0f)
		return FLT_MAX;
	normalise_3d_vector(&u);
	vec3d w = {p->x - a->x, 0.0f, p->z - a->z};
	// This version accepts a zero vector, so p directly on a gives c = 0, along 0 and distance 0.
	float point_length = normalise_any_3d_vector(&w);
	float c = dot(u, w);
	if (c < 0.0f || point_length * c > line_length)
		return FLT_MAX;
	if (along)
		*along = point_length * c;
	return get_2d_point_to_infinite_line_distance(a, b, p);
}

// The line's direction turned a quarter in the x-z plane gives its normal, and the distance is how
// far p and a differ along it. The line's points must differ in x or z, or the normal has no
// length.
float get_2d_point_to_infinite_line_distance(const vec3d *a, const vec3d *b, const vec3d *p)
{
	vec3d n = {b->z - a->z, 0.0f, -(b->x - a->x)};
	normalise_3d_vector(&n);
	return std::fabs((n.x * p->x + n.z * p->z) - (n.x * a->x + n.z * a->z));
}

int get_closest_points_of_3d_lines(const vec3d *a1, const vec3d *a2, const vec3d *b1, const vec3d *b2, vec3d *on_a, vec3d *on_b)
{
	vec3d u = subtract(a2, a1), v = subtract(b2, b1), n;
	get_3d_vector_cross_product(&n, &u, &v);
	float nn = dot(n, n);
	// The cross product also vanishes when either segment has no length, so that case is answered
	// from the end points too.
	if (nn == 0.0f)
	{
		// parallel: the nearest pair of end points, the first found on a tie
		const vec3d *pairs[4][2] = {{a1, b1}, {a1, b2}, {a2, b1}, {a2, b2}};
		int best = 0;
		float best_distance = get_3d_range_squared(a1, b1);
		for (int i = 1; i < 4; i++)
		{
			float distance = get_3d_range_squared(pairs[i][0], pairs[i][1]);
			if (distance < best_distance)
			{
				best = i;
				best_distance = distance;
			}
		}
		*on_a = *pairs[best][0];
		*on_b = *pairs[best][1];
		return 0;
	}
	vec3d w = subtract(b1, a1), v_cross_n, u_cross_n;
	get_3d_vector_cross_product(&v_cross_n, &v, &n);
	get_3d_vector_cross_product(&u_cross_n, &u, &n);
	// Both parameters run from 0 to 1 along their segments. For a from (0, 0, 0) to (4, 0, 0) and
	// b from (1, 2, -1) to (1, 2, 1), s is 16/64 = 0.25 and t is 32/64 = 0.5, giving (1, 0, 0) and
	// (1, 2, 0).
	float s = dot(w, v_cross_n) / nn;
	float t = dot(w, u_cross_n) / nn;
	vec3d point_a = {a1->x + s * u.x, a1->y + s * u.y, a1->z + s * u.z};
	vec3d point_b = {b1->x + t * v.x, b1->y + t * v.y, b1->z + t * v.z};
	*on_a = point_a;
	*on_b = point_b;
	// Only s is tested, and neither point is clamped; on_b may lie beyond its segment whichever
	// value is returned.
	return s >= 0.0f && s <= 1.0f ? 1 : 2;
}

int get_2d_line_intersection(const vec2d *a1, const vec2d *a2, const vec2d *b1, const vec2d *b2, vec2d *point)
{
	float dxa = a2->x - a1->x, dya = a2->y - a1->y;
	float dxb = b2->x - b1->x, dyb = b2->y - b1->y;
	// Two vertical lines are parallel, and point is left untouched, as it is for equal slopes
	// below. A single vertical line has no slope, so its x is put into the other line's equation.
	if (dxa == 0.0f && dxb == 0.0f)
		return 0;
	float x, y;
	if (dxa == 0.0f)
	{
		float mb = dyb / dxb;
		x = a1->x;
		y = b1->y + mb * (x - b1->x);
	}
	else if (dxb == 0.0f)
	{
		float ma = dya / dxa;
		x = b1->x;
		y = a1->y + ma * (x - a1->x);
	}
	else
	{
		float ma = dya / dxa, mb = dyb / dxb;
		if (ma == mb)
			return 0;
		float ca = a1->y - ma * a1->x, cb = b1->y - mb * b1->x;
		// For (0, 0)-(4, 4) and (0, 4)-(4, 0) the slopes are 1 and -1 and the intercepts 0 and 4,
		// so x = 4 / 2 = 2 and y = 2.
		x = (cb - ca) / (ma - mb);
		y = ma * x + ca;
	}
	*point = {x, y};
	// each segment's parameter along its larger axis
	float ta = std::fabs(dxa) >= std::fabs(dya) ? (x - a1->x) / dxa : (y - a1->y) / dya;
	// Dividing by the larger extent avoids a zero divisor on vertical or level segments.
	float tb = std::fabs(dxb) >= std::fabs(dyb) ? (x - b1->x) / dxb : (y - b1->y) / dyb;
	return ta >= 0.0f && ta <= 1.0f && tb >= 0.0f && tb <= 1.0f;
}

// The corners may come in any order, since each axis is sorted first. Boxes that only touch count
// as overlapping.
int check_3d_boxes_overlap(const vec3d *a1, const vec3d *a2, const vec3d *b1, const vec3d *b2)
{
	const float a_low[3] = {std::min(a1->x, a2->x), std::min(a1->y, a2->y), std::min(a1->z, a2->z)};
	const float a_high[3] = {std::max(a1->x, a2->x), std::max(a1->y, a2->y), std::max(a1->z, a2->z)};
	const float b_low[3] = {std::min(b1->x, b2->x), std::min(b1->y, b2->y), std::min(b1->z, b2->z)};
	const float b_high[3] = {std::max(b1->x, b2->x), std::max(b1->y, b2->y), std::max(b1->z, b2->z)};
	for (int i = 0; i < 3; i++)
		if (a_high[i] < b_low[i] || b_high[i] < a_low[i])
			return 0;
	return 1;
}

int check_line_triangle_intersection(const vec3d *start, const vec3d *end, const vec3d *p1, const vec3d *p2, const vec3d *p3, vec3d *point, vec3d *normal)
{
	if (!get_segment_plane_point(start, end, p1, p2, p3, point, normal))
		return 0;
	vec3d v1, v2, v3;
	// A point on a corner has no direction to it, so no angle can be formed; it counts as a hit.
	if (!get_corner_vector(point, p1, &v1) || !get_corner_vector(point, p2, &v2) || !get_corner_vector(point, p3, &v3))
		return 1;
	return is_full_turn(get_angle(&v1, &v2) + get_angle(&v2, &v3) + get_angle(&v3, &v1));
}

// Tests triangle 1-2-3, then 1-3-4, at the same point. That point comes from the plane of the
// first three corners, so p4 should lie in that plane too.
int check_line_quad_intersection(const vec3d *start, const vec3d *end, const vec3d *p1, const vec3d *p2, const vec3d *p3, const vec3d *p4, vec3d *point, vec3d *normal)
{
	if (!get_segment_plane_point(start, end, p1, p2, p3, point, normal))
		return 0;
	vec3d v1, v2, v3, v4;
	if (!get_corner_vector(point, p1, &v1) || !get_corner_vector(point, p2, &v2) || !get_corner_vector(point, p3, &v3))
		return 1;
	// The angle across the shared diagonal belongs to both triangles, so it is worked out once.
	float angle_1_3 = get_angle(&v3, &v1);
	if (is_full_turn(get_angle(&v1, &v2) + get_angle(&v2, &v3) + angle_1_3))
		return 1;
	if (!get_corner_vector(point, p4, &v4))
		return 1;
	return is_full_turn(angle_1_3 + get_angle(&v3, &v4) + get_angle(&v4, &v1));
}
