// Vectors, ranges, scalar helpers and the geometry tests.

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>

#include "engine/maths/maths.h"

namespace {

TEST(Vectors, RangesExactAndApproximate)
{
	// The 2D forms use x and z and leave out the height y, so the first row is 5 apart despite 100
	// in y. The approximations take the largest difference plus a quarter of the others: 4 + 0.25
	// * 3 = 4.75 in 2D, and 100 + 0.25 * (3 + 4) = 101.75 in 3D.
	struct range_case { vec3d a, b; float r2d, r3d, approx_2d, approx_3d; } cases[] = {
		{{0, 0, 0}, {3, 100, 4}, 5.0f, std::sqrt(10025.0f), 4.75f, 100.0f + 0.25f * 7.0f},
		{{1, 1, 1}, {1, 1, 1}, 0.0f, 0.0f, 0.0f, 0.0f},
		{{-2, 0, 5}, {2, 3, 5}, 4.0f, 5.0f, 4.0f, 4.75f},
	};
	for (const range_case &c : cases)
	{
		EXPECT_FLOAT_EQ(get_2d_range(&c.a, &c.b), c.r2d);
		EXPECT_FLOAT_EQ(get_2d_range_squared(&c.a, &c.b), c.r2d * c.r2d);
		EXPECT_FLOAT_EQ(get_3d_range(&c.a, &c.b), c.r3d);
		// Squaring a rounded root does not give back exactly 10025, so the comparison allows a few
		// units in the last place.
		EXPECT_FLOAT_EQ(get_3d_range_squared(&c.a, &c.b), c.r3d * c.r3d);
		EXPECT_FLOAT_EQ(get_approx_2d_range(&c.a, &c.b), c.approx_2d);
		EXPECT_FLOAT_EQ(get_approx_3d_range(&c.a, &c.b), c.approx_3d);
	}
}

TEST(Vectors, NormalisingAndSigns)
{
	vec3d v = {3, 0, 4};
	// The return value is the length before normalising, here the 5 of a 3-4-5 triangle.
	EXPECT_FLOAT_EQ(normalise_3d_vector(&v), 5.0f);
	EXPECT_FLOAT_EQ(v.x, 0.6f);
	EXPECT_FLOAT_EQ(v.z, 0.8f);
	// This form accepts a vector without length: it returns 0 and leaves the zeros alone, where a
	// plain division by the length would give NaN.
	vec3d zero = {0, 0, 0};
	EXPECT_EQ(normalise_any_3d_vector(&zero), 0.0f);
	EXPECT_EQ(zero.x, 0.0f);
	EXPECT_FALSE(std::isnan(zero.y));
	// The length is stored in w as well as returned, so the 9 is overwritten with 2.
	vec4d w = {0, 2, 0, 9};
	EXPECT_FLOAT_EQ(normalise_3d_vector_with_length(&w), 2.0f);
	EXPECT_FLOAT_EQ(w.y, 1.0f);
	EXPECT_FLOAT_EQ(w.w, 2.0f);
	vec2d p = {0, -3};
	EXPECT_FLOAT_EQ(normalise_2d_vector(&p), 3.0f);
	EXPECT_FLOAT_EQ(p.y, -1.0f);
	// Works on the vector normalised just above, so -1 becomes -0.25.
	divide_2d_vector(&p, 4.0f);
	EXPECT_FLOAT_EQ(p.y, -0.25f);
	vec3d d = {2, 4, 8};
	divide_3d_vector(&d, 2.0f);
	EXPECT_FLOAT_EQ(d.z, 4.0f);

	vec3d s = {0.0f, -1.5f, 2.0f};
	invert_3d_vector(&s);
	// Comparing floats could not show this, because -0.0 equals 0.0; the bits have to be looked
	// at.
	EXPECT_EQ(std::bit_cast<std::uint32_t>(s.x), 0x80000000u);   // the sign bit, even of 0
	EXPECT_EQ(s.y, 1.5f);
	EXPECT_EQ(s.z, -2.0f);
}

TEST(Vectors, DotProductsAreClamped)
{
	// a unit vector whose dot product with itself rounds above 1
	vec3d u = {1, 1, 1};
	normalise_3d_vector(&u);
	bool found = false;
	// Which vectors round above 1 depends on the arithmetic, so candidates are tried until one
	// does. Each is normalised with the same function the game code uses.
	for (int i = 0; i < 100 && !found; i++)
	{
		// The sum is written out here because the library's dot product clamps and would hide the
		// excess.
		if (u.x * u.x + u.y * u.y + u.z * u.z > 1.0f)
			found = true;
		else
		{
			u = {1.0f + i * 0.01f, 1.0f, 0.7f};
			normalise_3d_vector(&u);
		}
	}
	// Without such a vector the exact checks below would pass even with no clamp, so the test
	// stops here.
	ASSERT_TRUE(found);
	// The comparison is exact because a value just above 1 makes acos return NaN, which the clamp
	// prevents.
	EXPECT_EQ(get_3d_unit_vector_dot_product(&u, &u), 1.0f);
	vec3d minus = u;
	invert_3d_vector(&minus);
	EXPECT_EQ(get_3d_unit_vector_dot_product(&u, &minus), -1.0f);

	vec3d a = {2, 0, 0}, b = {5, 5, 0};
	// The cosine form divides by both lengths, so its inputs need not be unit vectors: 10 / (2 *
	// sqrt(50)) is about 0.7071.
	EXPECT_NEAR(get_3d_vector_cosine(&a, &b), std::sqrt(0.5f), 1e-6f);
	vec2d c = {0, 3}, e = {-4, 0};
	EXPECT_NEAR(get_2d_vector_cosine(&c, &e), 0.0f, 1e-7f);
	vec2d f = {0.6f, 0.8f};
	EXPECT_FLOAT_EQ(get_2d_unit_vector_dot_product(&f, &f), 1.0f);

	vec3d cross;
	vec3d x = {1, 0, 0}, y = {0, 1, 0};
	get_3d_vector_cross_product(&cross, &x, &y);
	// x cross y gives +z, which fixes the order of the operands; swapping them would give -1.
	EXPECT_EQ(cross.z, 1.0f);
}

TEST(Vectors, HeadingAndPitch)
{
	vec3d v;
	// Angles are in radians. The pitch stays well away from straight up or down, where the heading
	// could not be recovered from the vector.
	get_3d_vector_from_heading_and_pitch(&v, 0.7f, -0.3f);
	EXPECT_NEAR(get_3d_vector_magnitude(&v), 1.0f, 1e-6f);
	float heading, pitch;
	get_heading_and_pitch_from_3d_unit_vector(&v, &heading, &pitch);
	EXPECT_NEAR(heading, 0.7f, 1e-6f);
	EXPECT_NEAR(pitch, -0.3f, 1e-6f);
}

TEST(Scalars, FractionsLogsAndBounds)
{
	// The integer part is cut toward zero and the fraction keeps the sign, so the two add up to
	// the input: -2 + -0.75 = -2.75. Rounding down would give -3 and 0.25.
	struct fraction_case { float x, integer, fraction; } fractions[] = {
		{2.75f, 2.0f, 0.75f}, {-2.75f, -2.0f, -0.75f}, {5.0f, 5.0f, 0.0f}, {-0.5f, 0.0f, -0.5f},
	};
	for (const fraction_case &c : fractions)
	{
		// The 99 shows that the function really writes the integer, even when it is 0.
		float integer = 99.0f;
		EXPECT_FLOAT_EQ(get_integer_and_fraction(c.x, &integer), c.fraction);
		EXPECT_FLOAT_EQ(integer, c.integer);
		EXPECT_FLOAT_EQ(get_fraction(c.x), c.fraction);
	}
	// The logarithm is rounded down, so 1025 still gives 10. An input of 0 has no logarithm and is
	// answered with 0.
	struct log_case { unsigned n; int log; } logs[] = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {1024, 10}, {1025, 10}, {0xffffffffu, 31}};
	for (const log_case &c : logs)
		EXPECT_EQ(get_integer_log2(c.n), c.log) << c.n;

	EXPECT_EQ(bound_int(-5, 0, 10), 0);
	EXPECT_EQ(bound_int(15, 0, 10), 10);
	EXPECT_EQ(bound_int(7, 0, 10), 7);
	// As a signed number this value is -1 and would be bounded to 1; the expected 3 proves an
	// unsigned comparison.
	EXPECT_EQ(bound_unsigned(0xffffffffu, 1, 3), 3u);
	EXPECT_EQ(bound_unsigned(0, 1, 3), 1u);
	EXPECT_EQ(bound_double(0.5, -1.0, 1.0), 0.5);
	EXPECT_EQ(bound_double(-7.0, -1.0, 1.0), -1.0);
}

TEST(Scalars, TimeOfDayIntervals)
{
	// The result is 0 inside the interval and 1 after it. Across midnight a day of 86400 seconds
	// is added: 1800 - 82800 + 86400 = 5400, and 5400 / 7200 = 0.75. The start belongs to the
	// interval with fraction 0, while the end, 7200 in the fourth row, is already outside.
	struct interval_case { float start, duration, time; int result; float fraction; } cases[] = {
		{23 * 3600.0f, 7200.0f, 1800.0f, 0, 0.75f},      // across midnight
		{23 * 3600.0f, 7200.0f, 5400.0f, 1, -1.0f},      // over: fraction untouched
		{3600.0f, 3600.0f, 5400.0f, 0, 0.5f},
		{3600.0f, 3600.0f, 7200.0f, 1, -1.0f},
		{3600.0f, 3600.0f, 3600.0f, 0, 0.0f},
	};
	for (const interval_case &c : cases)
	{
		// A value no fraction can have, so the rows that are over can show that it was not
		// written.
		float fraction = -1.0f;
		EXPECT_EQ(get_time_of_day_interval_fraction(c.start, c.duration, c.time, &fraction), c.result) << c.time;
		EXPECT_FLOAT_EQ(fraction, c.fraction) << c.time;
	}
}

// ---- geometry ----

TEST(Geometry, BallisticPitch)
{
	// The first target is 500 away on the ground, giving half of asin(0.4905), about 0.256
	// radians. At speed 100 the longest level range is 10000 / 9.81, about 1019, so 2000 cannot be
	// reached.
	struct ballistic_case { vec3d to; float speed; int result; float pitch; } cases[] = {
		// level: the lower of the two angles with sin 2p = range g / v^2
		{{300, 0, 400}, 100.0f, 1, 0.5f * std::asin(500.0f * 9.81f / 10000.0f)},
		{{2000, 0, 0}, 100.0f, 0, 0.0f},    // out of reach
		{{0, 50, 0}, 100.0f, 0, 0.0f},      // straight above: no range
		{{500, 0, 0}, 0.0005f, 0, 0.0f},
	};
	for (const ballistic_case &c : cases)
	{
		vec3d from = {0, 0, 0};
		// A failed call still has to write the pitch: the 99 must become 0 in the rows with result
		// 0.
		float pitch = 99.0f;
		EXPECT_EQ(get_ballistic_pitch_angle(&from, &c.to, c.speed, &pitch), c.result);
		EXPECT_NEAR(pitch, c.pitch, 1e-5f);
	}
	// a target above needs a steeper shot than the same range level
	vec3d from = {0, 0, 0}, level = {500, 0, 0}, above = {500, 100, 0};
	float level_pitch, above_pitch;
	get_ballistic_pitch_angle(&from, &level, 150.0f, &level_pitch);
	// An assertion, because the comparison below means nothing unless this shot has a solution.
	ASSERT_EQ(get_ballistic_pitch_angle(&from, &above, 150.0f, &above_pitch), 1);
	EXPECT_GT(above_pitch, level_pitch);
}

TEST(Geometry, PointToSegment)
{
	const vec3d a = {0, 0, 0}, b = {10, 0, 0};
	// A distance is given only where the perpendicular from the point meets the segment. Elsewhere
	// the result is FLT_MAX while nearest still receives the closer end. The foot may lie exactly
	// on the far end, as in the second row, but a point on the start itself gives FLT_MAX, not 0.
	struct point_case { vec3d p; float distance; vec3d nearest; } cases[] = {
		{{5, 3, 0}, 3.0f, {5, 0, 0}},
		{{10, 0, 2}, 2.0f, {10, 0, 0}},
		{{-1, 1, 0}, FLT_MAX, {0, 0, 0}},    // behind the start
		{{11, 1, 0}, FLT_MAX, {10, 0, 0}},   // beyond the end
		{{0, 0, 0}, FLT_MAX, {0, 0, 0}},     // on the start itself
	};
	for (const point_case &c : cases)
	{
		vec3d nearest = {99, 99, 99};
		float distance = get_3d_point_to_line_distance(&a, &b, &c.p, &nearest);
		// FLT_MAX is a marker and not a measurement, so it is compared exactly.
		if (c.distance == FLT_MAX)
			EXPECT_EQ(distance, FLT_MAX) << c.p.x;
		else
			EXPECT_NEAR(distance, c.distance, 1e-5f) << c.p.x;
		EXPECT_NEAR(nearest.x, c.nearest.x, 1e-5f);
		EXPECT_NEAR(nearest.y, c.nearest.y, 1e-5f);
		EXPECT_NEAR(nearest.z, c.nearest.z, 1e-5f);
		// The nearest point is optional; this call only shows that a null pointer is accepted.
		get_3d_point_to_line_distance(&a, &b, &c.p, nullptr);
	}
	vec3d p = {3, 3, 0};
	// A segment without length has no direction to project onto, and is reported like a miss.
	EXPECT_EQ(get_3d_point_to_line_distance(&a, &a, &p, nullptr), FLT_MAX);

	vec3d offset;
	// The offset leads from the foot of the perpendicular, (3, 0, 0), to the point (3, 3, 0).
	get_3d_point_to_line_offset(&a, &b, &p, &offset);
	EXPECT_NEAR(offset.x, 0.0f, 1e-6f);
	EXPECT_NEAR(offset.y, 3.0f, 1e-6f);
	get_3d_point_to_line_offset(&a, &b, &a, &offset);
	EXPECT_EQ(offset.x, 0.0f);
	// With both ends equal, the offset is taken from that single point, so it is p - a = (3, 3,
	// 0).
	get_3d_point_to_line_offset(&a, &a, &p, &offset);
	EXPECT_EQ(offset.x, 3.0f);
	EXPECT_EQ(offset.y, 3.0f);
}

TEST(Geometry, PointToSegmentInTheGroundPlane)
{
	const vec3d a = {0, 50, 0}, b = {0, -50, 10};   // heights do not count
	// On the ground the segment runs 10 along z, and the first point lies 3 to the side after 4 of
	// it, whatever its height of 999. Past either end the distance is FLT_MAX and along is held at
	// 0 or 10.
	struct point_case { vec3d p; float distance; float along; } cases[] = {
		{{3, 999, 4}, 3.0f, 4.0f},
		{{-2, 0, 10}, 2.0f, 10.0f},
		{{1, 0, -1}, FLT_MAX, 0.0f},
		{{1, 0, 11}, FLT_MAX, 0.0f},
	};
	for (const point_case &c : cases)
	{
		float along = 99.0f;
		float distance = get_2d_point_to_line_distance(&a, &b, &c.p, &along);
		if (c.distance == FLT_MAX)
			EXPECT_EQ(distance, FLT_MAX) << c.p.z;
		else
			EXPECT_NEAR(distance, c.distance, 1e-5f) << c.p.z;
		EXPECT_NEAR(along, c.along, 1e-5f);
	}
	// The point lies 20 past the end of the segment. The infinite line still gives the sideways
	// distance of 2.
	vec3d beyond = {-2, 0, 30};
	EXPECT_NEAR(get_2d_point_to_infinite_line_distance(&a, &b, &beyond), 2.0f, 1e-5f);
	EXPECT_EQ(get_2d_point_to_line_distance(&a, &a, &beyond, nullptr), FLT_MAX);
}

TEST(Geometry, ClosestPointsOfTwoLines)
{
	// Result 1 means that the closest points lie on both segments, 2 that they lie outside at
	// least one, 0 that the lines are parallel. With 2 the points are not pulled back: in the
	// second row a ends at x = 1, yet its point is (5, 0, 0). For parallel lines the closest pair
	// of ends is returned.
	struct lines_case { vec3d a1, a2, b1, b2; int result; vec3d on_a, on_b; } cases[] = {
		{{0, 0, 0}, {10, 0, 0}, {5, -5, 2}, {5, 5, 2}, 1, {5, 0, 0}, {5, 0, 2}},
		{{0, 0, 0}, {1, 0, 0}, {5, -5, 2}, {5, 5, 2}, 2, {5, 0, 0}, {5, 0, 2}},
		{{0, 0, 0}, {10, 0, 0}, {12, 1, 0}, {20, 1, 0}, 0, {10, 0, 0}, {12, 1, 0}},   // parallel
		{{0, 0, 0}, {10, 0, 0}, {-3, 1, 0}, {-5, 1, 0}, 0, {0, 0, 0}, {-3, 1, 0}},
	};
	for (const lines_case &c : cases)
	{
		vec3d on_a, on_b;
		EXPECT_EQ(get_closest_points_of_3d_lines(&c.a1, &c.a2, &c.b1, &c.b2, &on_a, &on_b), c.result);
		// Measuring the gap between the two points checks all three coordinates with one
		// tolerance.
		EXPECT_NEAR(get_3d_range(&on_a, &c.on_a), 0.0f, 1e-5f);
		EXPECT_NEAR(get_3d_range(&on_b, &c.on_b), 0.0f, 1e-5f);
	}
}

TEST(Geometry, SegmentCrossingsInTwoDimensions)
{
	// The point is written whenever the lines cross, even when the result is 0 because the
	// crossing lies beyond a segment, as in the third row. In the last row y = 100x meets y = 1 +
	// 98x at x = 0.5, y = 50, a test of two nearly parallel steep lines.
	struct crossing_case { vec2d a1, a2, b1, b2; int result; vec2d point; } cases[] = {
		{{0, 0}, {4, 4}, {0, 4}, {4, 0}, 1, {2, 2}},
		{{0, 0}, {2, 2}, {0, 4}, {4, 0}, 1, {2, 2}},     // ends on the other segment
		{{0, 0}, {1, 1}, {0, 4}, {4, 0}, 0, {2, 2}},     // the lines cross beyond a
		{{1, -5}, {1, 5}, {0, 0}, {4, 8}, 1, {1, 2}},    // a vertical
		{{0, 0}, {4, 8}, {3, -5}, {3, 50}, 1, {3, 6}},   // b vertical and steep a
		{{0, 0}, {1, 100}, {0, 1}, {1, 99}, 1, {0.5f, 50}},
	};
	for (const crossing_case &c : cases)
	{
		vec2d point = {99, 99};
		EXPECT_EQ(get_2d_line_intersection(&c.a1, &c.a2, &c.b1, &c.b2, &point), c.result) << c.a2.x;
		EXPECT_NEAR(point.x, c.point.x, 1e-4f);
		EXPECT_NEAR(point.y, c.point.y, 1e-4f);
	}
	// Parallel lines give 0 and leave the point alone, even where the segments overlap on one
	// line. A result of 0 therefore does not tell whether the point was written.
	struct parallel_case { vec2d a1, a2, b1, b2; } parallels[] = {
		{{0, 0}, {0, 4}, {1, 0}, {1, 4}},   // both vertical
		{{0, 0}, {2, 2}, {0, 1}, {4, 5}},
		{{0, 0}, {2, 2}, {1, 1}, {3, 3}},   // even on one line
	};
	for (const parallel_case &c : parallels)
	{
		vec2d point = {99, 99};
		EXPECT_EQ(get_2d_line_intersection(&c.a1, &c.a2, &c.b1, &c.b2, &point), 0);
		EXPECT_EQ(point.x, 99.0f);
	}
}

TEST(Geometry, BoxesOverlap)
{
	// The two corners may be any opposite pair, so low and high have to be sorted out on each
	// axis. The last three rows are apart on one axis only, y, x and z in turn, and that alone
	// rules out an overlap.
	struct box_case { vec3d a1, a2, b1, b2; int result; } cases[] = {
		{{0, 0, 0}, {2, 2, 2}, {1, 1, 1}, {3, 3, 3}, 1},
		{{2, 2, 2}, {0, 0, 0}, {3, 1, 3}, {1, 3, 1}, 1},   // corners in any order
		{{0, 0, 0}, {2, 2, 2}, {2, 2, 2}, {3, 3, 3}, 1},   // touching corners count
		{{0, 0, 0}, {2, 2, 2}, {0, 3, 0}, {2, 4, 2}, 0},
		{{0, 0, 0}, {2, 2, 2}, {-3, 0, 0}, {-1, 2, 2}, 0},
		{{0, 0, 0}, {2, 2, 2}, {0, 0, 2.5f}, {2, 2, 3}, 0},
	};
	for (const box_case &c : cases)
	{
		EXPECT_EQ(check_3d_boxes_overlap(&c.a1, &c.a2, &c.b1, &c.b2), c.result);
		// Swapping the boxes must not change the answer.
		EXPECT_EQ(check_3d_boxes_overlap(&c.b1, &c.b2, &c.a1, &c.a2), c.result);
	}
}

TEST(Geometry, SegmentsAgainstTrianglesAndQuads)
{
	// a triangle and a square in the plane y = 0
	const vec3d p1 = {0, 0, 0}, p2 = {0, 0, 4}, p3 = {4, 0, 0}, p4 = {4, 0, -4};
	// A point of 99 marks rows where the segment never meets the plane. In the row beside both
	// shapes the plane is hit, so the point is filled in although the result is 0. The row at (2,
	// -1) lies in the half p1, p3, p4, which only the quad has.
	struct hit_case { vec3d start, end; int triangle; int quad; vec3d point; } cases[] = {
		{{1, 5, 1}, {1, -5, 1}, 1, 1, {1, 0, 1}},
		{{1, 5, 1}, {1, 0, 1}, 1, 1, {1, 0, 1}},       // ends on the plane (t = 1)
		{{1, 5, 1}, {1, 1, 1}, 0, 0, {99, 99, 99}},    // stops short
		{{3, 5, 3}, {3, -5, 3}, 0, 0, {3, 0, 3}},      // beside both
		{{2, 5, -1}, {2, -5, -1}, 0, 1, {2, 0, -1}},   // in the square's second half
		{{0, 5, 0}, {0, -5, 0}, 1, 1, {0, 0, 0}},      // on a corner
		{{1, 0, 1}, {3, 0, 1}, 0, 0, {99, 99, 99}},    // in the plane, parallel
	};
	for (const hit_case &c : cases)
	{
		vec3d point = {99, 99, 99}, normal;
		EXPECT_EQ(check_line_triangle_intersection(&c.start, &c.end, &p1, &p2, &p3, &point, &normal), c.triangle) << c.start.x << " " << c.start.z;
		// The normal is checked under the same condition as the point, as neither is expected when
		// the plane is not met.
		if (c.point.x != 99.0f)
		{
			EXPECT_NEAR(get_3d_range(&point, &c.point), 0.0f, 1e-5f);
			// Only the direction of the line matters here; the normal may face up or down.
			EXPECT_NEAR(std::fabs(normal.y), 1.0f, 1e-6f);
		}
		point = {99, 99, 99};
		EXPECT_EQ(check_line_quad_intersection(&c.start, &c.end, &p1, &p2, &p3, &p4, &point, &normal), c.quad) << c.start.x << " " << c.start.z;
	}
	// Three points on one line span no plane and their normal has no length. The result has to be
	// 0 although the segment passes straight through the middle point.
	const vec3d line_a = {0, 0, 0}, line_b = {1, 0, 0}, line_c = {2, 0, 0};
	vec3d start = {1, 5, 0}, end = {1, -5, 0}, point, normal;
	EXPECT_EQ(check_line_triangle_intersection(&start, &end, &line_a, &line_b, &line_c, &point, &normal), 0);
}

}  // namespace
