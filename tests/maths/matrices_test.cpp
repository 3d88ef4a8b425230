// Attitude matrices, products, inverses and quaternions.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "engine/maths/maths.h"

namespace {

const float pi = 3.14159265358979f;

// Compares one matrix row with a vector; the label and the row number in the message tell which
// check in a loop has failed.
void expect_row(const matrix3x3 m, int row, vec3d expected, float tolerance, const char *what)
{
	EXPECT_NEAR(m[row][0], expected.x, tolerance) << what << " row " << row;
	EXPECT_NEAR(m[row][1], expected.y, tolerance) << what << " row " << row;
	EXPECT_NEAR(m[row][2], expected.z, tolerance) << what << " row " << row;
}

// Compares row by row. A tolerance of 0 demands equal values, though it still lets -0 pass for 0.
void expect_matrix(const matrix3x3 m, const matrix3x3 expected, float tolerance, const char *what)
{
	for (int i = 0; i < 3; i++)
		expect_row(m, i, {expected[i][0], expected[i][1], expected[i][2]}, tolerance, what);
}

TEST(Matrices, AttitudeFromHeadingPitchAndRoll)
{
	// The rows of the matrix are the right, up and forward axes in world coordinates, so m[0][1]
	// is how far the right side is raised. In the last row the roll is negative, so the right side
	// rises by sin(0.4), reduced by cos(0.2) for the pitch.
	struct attitude_case { float h, p, r; vec3d forward; float right_side_height; } cases[] = {
		{0.0f, 0.0f, 0.0f, {0, 0, 1}, 0.0f},
		{pi / 2, 0.0f, 0.0f, {1, 0, 0}, 0.0f},           // heading grows toward +x
		{0.0f, pi / 2, 0.0f, {0, 1, 0}, 0.0f},           // pitch pi / 2: nose straight up
		{0.0f, 0.3f, 0.0f, {0, std::sin(0.3f), std::cos(0.3f)}, 0.0f},
		{0.0f, 0.0f, 0.5f, {0, 0, 1}, -std::sin(0.5f)}, // positive roll lowers the right side
		{-pi / 4, 0.2f, -0.4f, {std::cos(0.2f) * std::sin(-pi / 4), std::sin(0.2f), std::cos(0.2f) * std::cos(-pi / 4)}, std::sin(0.4f) * std::cos(0.2f)},
	};
	for (const attitude_case &c : cases)
	{
		matrix3x3 m, fast;
		// The function also returns the matrix it filled, so a call can be used inside an
		// expression.
		EXPECT_EQ(get_3d_transformation_matrix(m, c.h, c.p, c.r), m);
		expect_row(m, 2, c.forward, 1e-6f, "forward");
		EXPECT_NEAR(m[0][1], c.right_side_height, 1e-6f);
		// the rows are an orthonormal right-handed frame
		vec3d x = {m[0][0], m[0][1], m[0][2]}, y = {m[1][0], m[1][1], m[1][2]}, z = {m[2][0], m[2][1], m[2][2]}, x_cross_y;
		// Right cross up has to give forward. A mirrored frame would also have unit axes at right
		// angles, but would give minus forward here.
		get_3d_vector_cross_product(&x_cross_y, &x, &y);
		EXPECT_NEAR(x_cross_y.x, z.x, 1e-6f);
		EXPECT_NEAR(x_cross_y.y, z.y, 1e-6f);
		EXPECT_NEAR(x_cross_y.z, z.z, 1e-6f);
		EXPECT_NEAR(get_3d_vector_magnitude(&x), 1.0f, 1e-6f);
		EXPECT_NEAR(get_3d_vector_magnitude(&y), 1.0f, 1e-6f);

		// The fast form takes its sines from this table, so the table has to be filled first. The
		// coarse steps are why it is held to 0.005 only.
		initialise_sine_table();
		get_3d_transformation_matrix_fast(fast, c.h, c.p, c.r);
		expect_matrix(fast, m, 0.005f, "fast");
	}
}

TEST(Matrices, HeadingOnlyAndHeadingPitchForms)
{
	for (float h : {0.0f, 0.7f, -2.5f})
	{
		matrix3x3 m, full;
		get_3d_transformation_heading_matrix(m, h);
		// Written out by hand, so the short and the full form are both checked against the formula
		// and not just against each other.
		const matrix3x3 expected = {{std::cos(h), 0, -std::sin(h)}, {0, 1, 0}, {std::sin(h), 0, std::cos(h)}};
		expect_matrix(m, expected, 1e-6f, "heading");
		get_3d_transformation_matrix(full, h, 0.0f, 0.0f);
		expect_matrix(full, expected, 1e-6f, "full");
		// With roll 0 the shorter form has to agree with the full one.
		get_3d_transformation_heading_pitch_matrix(m, h, 0.4f);
		get_3d_transformation_matrix(full, h, 0.4f, 0.0f);
		expect_matrix(m, full, 1e-6f, "heading pitch");
	}
}

TEST(Matrices, RotationsAboutAnAxis)
{
	// Its length is 3, so it has to be normalised before it can serve as an axis.
	vec3d axis = {1.0f, 2.0f, 2.0f};
	normalise_3d_vector(&axis);
	// The dot product with the axis is 2 - 2 + 0 = 0. Only a vector at right angles turns through
	// the full angle, which the cosine check below depends on.
	vec3d across = {2.0f, -1.0f, 0.0f};   // at right angles to the axis
	normalise_3d_vector(&across);
	for (float angle : {0.0f, 0.5f, pi / 2, pi, -1.2f})
	{
		matrix3x3 m;
		get_arbitrary_rotation_matrix(m, &axis, angle);
		vec3d fixed, turned;
		// A vector along the axis must not move, whatever the angle.
		multiply_transpose_matrix3x3_vec3d(&fixed, m, &axis);
		EXPECT_NEAR(fixed.x, axis.x, 1e-6f);
		EXPECT_NEAR(fixed.y, axis.y, 1e-6f);
		EXPECT_NEAR(fixed.z, axis.z, 1e-6f);
		multiply_transpose_matrix3x3_vec3d(&turned, m, &across);
		EXPECT_NEAR(get_3d_vector_magnitude(&turned), 1.0f, 1e-6f);
		// The cosine is the same for an angle and its negative, so this checks the size of the
		// turn but not its sense.
		EXPECT_NEAR(get_3d_unit_vector_dot_product(&turned, &across), std::cos(angle), 1e-6f) << angle;
	}
	matrix3x3 half, full;
	// The half turn has a form of its own without an angle, which must match the general one at
	// pi.
	get_half_turn_rotation_matrix(half, &axis);
	get_arbitrary_rotation_matrix(full, &axis, pi);
	expect_matrix(half, full, 1e-6f, "half turn");
}

TEST(Matrices, IdentityIsBitExact)
{
	matrix3x3 m;
	get_identity_matrix3x3(m);
	EXPECT_TRUE(check_identity_matrix3x3(m));
	// -0.0 equals 0.0 as a float but differs in its sign bit, and the check has to notice it.
	m[1][0] = -0.0f;
	EXPECT_FALSE(check_identity_matrix3x3(m));
	// The cosine of such a small angle rounds to exactly 1 in a float, so only the sine terms give
	// the turn away.
	get_3d_transformation_heading_matrix(m, 1e-4f);
	EXPECT_FALSE(check_identity_matrix3x3(m));
}

TEST(Matrices, ProductsInverseAndVectors)
{
	matrix3x3 a, b, product, expected;
	get_3d_transformation_heading_matrix(a, 0.3f);
	get_3d_transformation_heading_matrix(b, 0.5f);
	// Headings about the same axis simply add up: 0.3 + 0.5 = 0.8.
	multiply_matrix3x3_matrix3x3(product, a, b);
	get_3d_transformation_heading_matrix(expected, 0.8f);
	expect_matrix(product, expected, 1e-6f, "product");
	// The output is also an input here, so the product must not overwrite elements of a that it
	// still has to read.
	multiply_matrix3x3_matrix3x3(a, a, b);   // in place
	expect_matrix(a, expected, 1e-6f, "in place");

	// Not a rotation, so its transpose is not its inverse and a shortcut by transposing would
	// fail. The determinant is 23, so an inverse exists.
	const matrix3x3 skewed = {{2.0f, 1.0f, 0.0f}, {0.5f, 3.0f, 1.0f}, {1.0f, 0.0f, 4.0f}};
	matrix3x3 inverse, identity;
	invert_matrix3x3(inverse, skewed);
	multiply_matrix3x3_matrix3x3(product, skewed, inverse);
	get_identity_matrix3x3(identity);
	expect_matrix(product, identity, 1e-6f, "inverse");

	matrix3x3 m;
	get_3d_transformation_matrix(m, 0.4f, -0.2f, 0.9f);
	vec3d forward = {0.0f, 0.0f, 1.0f}, world, local;
	// Local to world: the local forward axis comes out as the matrix's forward row.
	multiply_matrix3x3_vec3d(&world, m, &forward);
	expect_row(m, 2, world, 1e-7f, "local to world");
	// The transpose undoes a rotation because its rows are orthonormal, so this brings the vector
	// back to (0, 0, 1).
	multiply_transpose_matrix3x3_vec3d(&local, m, &world);
	EXPECT_NEAR(local.x, 0.0f, 1e-6f);
	EXPECT_NEAR(local.y, 0.0f, 1e-6f);
	EXPECT_NEAR(local.z, 1.0f, 1e-6f);
}

TEST(Matrices, TwoDimensionalAndFourByFour)
{
	// scale 2, then move by (10, 20): (1, 1) -> (12, 22)
	const matrix3x3 scale = {{2, 0, 0}, {0, 2, 0}, {0, 0, 1}};
	// Vectors are rows multiplied from the left, so the translation stands in the last row and the
	// left matrix of a product acts first. The other order would move first and then scale, taking
	// (1, 1) to (22, 42).
	const matrix3x3 move = {{1, 0, 0}, {0, 1, 0}, {10, 20, 1}};
	matrix3x3 both;
	multiply_2d_transform_matrices(both, scale, move);
	// The last column of a 2D transform stays 0, 0, 1, and the combined matrix has to keep it so.
	EXPECT_EQ(both[0][2], 0.0f);
	EXPECT_EQ(both[1][2], 0.0f);
	EXPECT_EQ(both[2][2], 1.0f);
	EXPECT_FLOAT_EQ(1 * both[0][0] + 1 * both[1][0] + both[2][0], 12.0f);
	EXPECT_FLOAT_EQ(1 * both[0][1] + 1 * both[1][1] + both[2][1], 22.0f);

	const matrix4x4 translate = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {3, 4, 5, 1}};
	const matrix4x4 scale4 = {{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 0}, {0, 0, 0, 1}};
	matrix4x4 m4;
	// Translates first and then scales: (1 + 3) * 2 = 8, and likewise 10 and 12. Scaling first
	// would give 5, 6, 7.
	multiply_matrix4x4_matrix4x4(m4, translate, scale4);
	vec4d p = {1, 1, 1, 1}, q;
	multiply_vec4d_matrix4x4(&q, m4, &p);
	EXPECT_FLOAT_EQ(q.x, 8.0f);
	EXPECT_FLOAT_EQ(q.y, 10.0f);
	EXPECT_FLOAT_EQ(q.z, 12.0f);
	EXPECT_FLOAT_EQ(q.w, 1.0f);
}

TEST(Matrices, FromDirectionsAndNormals)
{
	vec3d d = {1.0f, 1.0f, -1.0f};
	normalise_3d_vector(&d);
	matrix3x3 m;
	get_matrix3x3_from_unit_vec3d(m, &d);
	expect_row(m, 2, d, 1e-6f, "direction");
	EXPECT_NEAR(m[0][1], 0.0f, 1e-6f);   // no roll: the right axis stays level
	// Roll turns the frame about the direction, so the forward row stays the same while the right
	// side drops below level.
	get_matrix3x3_from_unit_vec3d_and_roll(m, &d, 0.3f);
	expect_row(m, 2, d, 1e-6f, "direction with roll");
	EXPECT_LT(m[0][1], 0.0f);

	matrix3x3 identity;
	get_identity_matrix3x3(identity);
	// The wall's normal is almost horizontal, so a heading seen from above can hardly be laid onto
	// its surface. The identity is expected there, and the heading of 1 is ignored.
	vec3d up = {0.0f, 1.0f, 0.0f}, wall = {1.0f, 0.00005f, 0.0f};
	get_matrix3x3_from_normal_and_heading(m, &up, 0.0f);
	expect_matrix(m, identity, 0.0f, "level ground");
	get_matrix3x3_from_normal_and_heading(m, &wall, 1.0f);
	expect_matrix(m, identity, 0.0f, "wall");

	vec3d slope = {0.3f, 0.9f, -0.2f};
	normalise_3d_vector(&slope);
	get_matrix3x3_from_normal_and_heading(m, &slope, 0.6f);
	// The up row is the surface normal itself, and the forward row has to lie in the surface.
	expect_row(m, 1, slope, 1e-6f, "normal");
	vec3d z = {m[2][0], m[2][1], m[2][2]};
	EXPECT_NEAR(get_3d_unit_vector_dot_product(&z, &slope), 0.0f, 1e-6f);
	EXPECT_NEAR(get_3d_vector_magnitude(&z), 1.0f, 1e-6f);
	EXPECT_NEAR(std::atan2(z.x, z.z), 0.6f, 1e-5f);   // still the heading, seen from above
}

// ---- quaternions ----

quaternion hamilton(const quaternion &a, const quaternion &b)
{
	// The product written out term by term with w first, as a reference independent of the
	// library's own code.
	return {a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z,
	        a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
	        a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
	        a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w};
}

// The first four are 1, i, j and k, whose products test every sign of the multiplication rule one
// at a time. The others mix all the terms, and not all have unit length, so the product may not
// rely on that.
const quaternion sample_quaternions[] = {
	{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1},
	{0.5f, -0.5f, 0.5f, 0.5f}, {0.9f, 0.1f, -0.3f, 0.2f}, {-0.2f, 0.7f, 0.4f, -0.5f},
};

TEST(Quaternions, ProductsAreHamiltons)
{
	for (const quaternion &a : sample_quaternions)
		for (const quaternion &b : sample_quaternions)
		{
			quaternion r, e = hamilton(a, b);
			multiply_quaternions(&r, &a, &b);
			EXPECT_NEAR(r.w, e.w, 1e-6f);
			EXPECT_NEAR(r.x, e.x, 1e-6f);
			EXPECT_NEAR(r.y, e.y, 1e-6f);
			EXPECT_NEAR(r.z, e.z, 1e-6f);
			vec3d v = {b.x, b.y, b.z}, rv;
			// Multiplying by a vector treats it as a quaternion with w = 0 and keeps only x, y and
			// z of the result.
			quaternion pure = hamilton(a, {0, b.x, b.y, b.z});
			multiply_quaternion_vec3d(&rv, &a, &v);
			EXPECT_NEAR(rv.x, pure.x, 1e-6f);
			EXPECT_NEAR(rv.y, pure.y, 1e-6f);
			EXPECT_NEAR(rv.z, pure.z, 1e-6f);
		}
}

TEST(Quaternions, MatrixRoundTripThroughEveryBranch)
{
	// trace above 0, then each diagonal element the largest
	const float angles[][3] = {{0.2f, 0.1f, -0.3f}, {0.0f, 0.0f, pi * 0.9f}, {pi, 0.0f, pi}, {pi * 0.9f, 0.0f, 0.0f}, {2.5f, -1.0f, 2.0f}};
	for (const auto &a : angles)
	{
		matrix3x3 m, back;
		get_3d_transformation_matrix(m, a[0], a[1], a[2]);
		quaternion q;
		get_quaternion_from_matrix3x3(&q, m);
		EXPECT_NEAR(q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z, 1.0f, 1e-5f);
		// The matrix is compared and not the quaternion, because q and -q stand for the same
		// attitude and the conversion may return either.
		get_matrix3x3_from_quaternion(back, &q);
		expect_matrix(back, m, 1e-5f, "round trip");
	}
}

TEST(Quaternions, SphericalInterpolation)
{
	// turns about z by 0 and by 1.2 radians: half way is a turn by 0.6
	quaternion a = {1, 0, 0, 0}, b = {std::cos(0.6f), 0, 0, std::sin(0.6f)}, r;
	// A quaternion holds half the angle, so the turn by 1.2 appears as 0.6 and the half way turn
	// by 0.6 as 0.3.
	interpolate_quaternions(&r, &a, &b, 0.5f);
	EXPECT_NEAR(r.w, std::cos(0.3f), 1e-6f);
	EXPECT_NEAR(r.z, std::sin(0.3f), 1e-6f);
	interpolate_quaternions(&r, &a, &b, 1.0f);
	EXPECT_NEAR(r.w, b.w, 1e-6f);
	EXPECT_NEAR(r.z, b.z, 1e-6f);
	// the same attitude written negated: the short way round
	quaternion negated = {-b.w, -b.x, -b.y, -b.z};
	// The dot product of the two ends is now -cos(0.6), so one end has to be negated first.
	// Otherwise the path would take the long way round and miss the turn by 0.6.
	interpolate_quaternions(&r, &a, &negated, 0.5f);
	EXPECT_NEAR(r.w, std::cos(0.3f), 1e-6f);
	EXPECT_NEAR(r.z, std::sin(0.3f), 1e-6f);
	// equal ends: plain weights, no division by a zero sine
	interpolate_quaternions(&r, &b, &b, 0.25f);
	// The angle between the ends is 0, so its sine cannot serve as a divisor; the result has to be
	// the common end, not NaN.
	EXPECT_FLOAT_EQ(r.w, b.w);
	EXPECT_FLOAT_EQ(r.z, b.z);
}

}  // namespace
