// Matrices from heading, pitch and roll, products and inverses.

#include "engine/maths/maths.h"

#include <cmath>
#include <cstring>

namespace {

// The one formula for every attitude: heading 0 looks along +z and grows toward +x,
// positive pitch raises the nose, positive roll lowers the right side.
matrix3x3_pointer fill_transformation_matrix(matrix3x3 m, float sh, float ch, float sp, float cp, float sr, float cr)
{
	// The rows are the turned body's own axes: row 0 its right side, row 1 its top, row 2 its
	// nose. They stay perpendicular and of unit length only if each sine and cosine belong to the
	// same angle, and then the transpose is also the inverse.
	m[0][0] = cr * ch + sr * sp * sh;
	m[0][1] = -sr * cp;
	m[0][2] = sr * sp * ch - cr * sh;
	m[1][0] = sr * ch - cr * sp * sh;
	m[1][1] = cr * cp;
	m[1][2] = -sr * sh - cr * sp * ch;
	m[2][0] = cp * sh;
	m[2][1] = sp;
	m[2][2] = cp * ch;
	return m;
}

const matrix3x3 identity_matrix3x3 = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}};

}  // namespace

matrix3x3_pointer get_3d_transformation_matrix(matrix3x3 m, float heading, float pitch, float roll)
{
	return fill_transformation_matrix(m, std::sin(heading), std::cos(heading), std::sin(pitch), std::cos(pitch), std::sin(roll), std::cos(roll));
}

// Differs from get_3d_transformation_matrix only in where the sines and cosines come from, so the
// two agree only as closely as the table lookups do.
matrix3x3_pointer get_3d_transformation_matrix_fast(matrix3x3 m, float heading, float pitch, float roll)
{
	return fill_transformation_matrix(m, get_table_sine(heading), get_table_cosine(heading), get_table_sine(pitch), get_table_cosine(pitch), get_table_sine(roll), get_table_cosine(roll));
}

matrix3x3_pointer get_3d_transformation_heading_pitch_matrix(matrix3x3 m, float heading, float pitch)
{
	// Sine 0 and cosine 1 stand for a roll of zero.
	return fill_transformation_matrix(m, std::sin(heading), std::cos(heading), std::sin(pitch), std::cos(pitch), 0.0f, 1.0f);
}

matrix3x3_pointer get_3d_transformation_heading_matrix(matrix3x3 m, float heading)
{
	float sh = std::sin(heading), ch = std::cos(heading);
	m[0][0] = ch;   m[0][1] = 0.0f; m[0][2] = -sh;
	m[1][0] = 0.0f; m[1][1] = 1.0f; m[1][2] = 0.0f;
	m[2][0] = sh;   m[2][1] = 0.0f; m[2][2] = ch;
	return m;
}

// Rodrigues' formula, which needs u to be of unit length. Its sense is opposite to heading under
// multiply_matrix3x3_vec3d: u = (0, 1, 0) gives the same matrix as a heading of minus angle.
matrix3x3_pointer get_arbitrary_rotation_matrix(matrix3x3 m, const vec3d *u, float angle)
{
	float c = std::cos(angle), s = std::sin(angle), k = 1.0f - c;
	m[0][0] = u->x * u->x + (1.0f - u->x * u->x) * c;
	m[1][1] = u->y * u->y + (1.0f - u->y * u->y) * c;
	m[2][2] = u->z * u->z + (1.0f - u->z * u->z) * c;
	m[0][1] = u->x * u->y * k - u->z * s;
	m[0][2] = u->x * u->z * k + u->y * s;
	m[1][0] = u->x * u->y * k + u->z * s;
	m[1][2] = u->y * u->z * k - u->x * s;
	m[2][0] = u->x * u->z * k - u->y * s;
	m[2][1] = u->y * u->z * k + u->x * s;
	return m;
}

matrix3x3_pointer get_half_turn_rotation_matrix(matrix3x3 m, const vec3d *u)
{
	const float a[3] = {u->x, u->y, u->z};
	for (int i = 0; i < 3; i++)
		for (int j = 0; j < 3; j++)
			m[i][j] = 2.0f * a[i] * a[j] - (i == j ? 1.0f : 0.0f);
	return m;
}

matrix3x3_pointer get_identity_matrix3x3(matrix3x3 m)
{
	// The size must come from the type: m is a pointer here, and sizeof(m) would copy only a few
	// bytes.
	std::memcpy(m, identity_matrix3x3, sizeof(matrix3x3));
	return m;
}

int check_identity_matrix3x3(const matrix3x3 m)
{
	// Compares bits, not values, so a matrix holding -0.0 or a slight rounding error does not
	// count as the identity.
	return std::memcmp(m, identity_matrix3x3, sizeof(matrix3x3)) == 0;
}

// Divides the adjugate by the determinant, which must not be zero. For a pure rotation the
// transpose gives the same answer, so multiply_transpose_matrix3x3_vec3d avoids the need for this.
matrix3x3_pointer invert_matrix3x3(matrix3x3 result, const matrix3x3 m)
{
	// Nothing is written to result until every cofactor is known, so result may be m itself.
	matrix3x3 c;
	c[0][0] = m[1][1] * m[2][2] - m[1][2] * m[2][1];
	c[0][1] = m[0][2] * m[2][1] - m[0][1] * m[2][2];
	c[0][2] = m[0][1] * m[1][2] - m[0][2] * m[1][1];
	c[1][0] = m[1][2] * m[2][0] - m[1][0] * m[2][2];
	c[1][1] = m[0][0] * m[2][2] - m[0][2] * m[2][0];
	c[1][2] = m[0][2] * m[1][0] - m[0][0] * m[1][2];
	c[2][0] = m[1][0] * m[2][1] - m[1][1] * m[2][0];
	c[2][1] = m[0][1] * m[2][0] - m[0][0] * m[2][1];
	c[2][2] = m[0][0] * m[1][1] - m[0][1] * m[1][0];
	// The first row of m times the first column of the adjugate reuses three cofactors already
	// computed.
	float determinant = m[0][0] * c[0][0] + m[0][1] * c[1][0] + m[0][2] * c[2][0];
	float scale = 1.0f / determinant;
	for (int i = 0; i < 3; i++)
		for (int j = 0; j < 3; j++)
			result[i][j] = c[i][j] * scale;
	return result;
}

// Vectors multiply from the left as rows, so the product applies a first and then b. The local
// copy lets result be a or b.
matrix3x3_pointer multiply_matrix3x3_matrix3x3(matrix3x3 result, const matrix3x3 a, const matrix3x3 b)
{
	matrix3x3 r;
	for (int i = 0; i < 3; i++)
		for (int j = 0; j < 3; j++)
			r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
	std::memcpy(result, r, sizeof(r));
	return result;
}

// Treats v as a row vector, summing the rows of m weighted by its components: (0, 0, 1) gives row
// 2, the nose direction of an attitude matrix. This takes body coordinates to world coordinates,
// and result may be v.
vec3d *multiply_matrix3x3_vec3d(vec3d *result, const matrix3x3 m, const vec3d *v)
{
	vec3d r;
	r.x = v->x * m[0][0] + v->y * m[1][0] + v->z * m[2][0];
	r.y = v->x * m[0][1] + v->y * m[1][1] + v->z * m[2][1];
	r.z = v->x * m[0][2] + v->y * m[1][2] + v->z * m[2][2];
	*result = r;
	return result;
}

// Takes the dot product of v with each row. For a rotation matrix this undoes
// multiply_matrix3x3_vec3d, taking world coordinates back to the body's.
vec3d *multiply_transpose_matrix3x3_vec3d(vec3d *result, const matrix3x3 m, const vec3d *v)
{
	vec3d r;
	r.x = m[0][0] * v->x + m[0][1] * v->y + m[0][2] * v->z;
	r.y = m[1][0] * v->x + m[1][1] * v->y + m[1][2] * v->z;
	r.z = m[2][0] * v->x + m[2][1] * v->y + m[2][2] * v->z;
	*result = r;
	return result;
}

matrix3x3_pointer multiply_2d_transform_matrices(matrix3x3 result, const matrix3x3 a, const matrix3x3 b)
{
	multiply_matrix3x3_matrix3x3(result, a, b);
	// A 2D transform keeps its translation in row 2, so its last column is fixed at 0, 0, 1.
	// Writing it outright stops rounding errors from building up over repeated products.
	result[0][2] = 0.0f;
	result[1][2] = 0.0f;
	result[2][2] = 1.0f;
	return result;
}

// As with the 3x3 product, a acts first and result may be either operand.
matrix4x4_pointer multiply_matrix4x4_matrix4x4(matrix4x4 result, const matrix4x4 a, const matrix4x4 b)
{
	matrix4x4 r;
	for (int i = 0; i < 4; i++)
		for (int j = 0; j < 4; j++)
			r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j] + a[i][3] * b[3][j];
	std::memcpy(result, r, sizeof(r));
	return result;
}

// A row vector again, so row 3 of m is added in proportion to w: a translation there moves points
// with w = 1 and leaves directions with w = 0 alone.
vec4d *multiply_vec4d_matrix4x4(vec4d *result, const matrix4x4 m, const vec4d *v)
{
	vec4d r;
	r.x = v->x * m[0][0] + v->y * m[1][0] + v->z * m[2][0] + v->w * m[3][0];
	r.y = v->x * m[0][1] + v->y * m[1][1] + v->z * m[2][1] + v->w * m[3][1];
	r.z = v->x * m[0][2] + v->y * m[1][2] + v->z * m[2][2] + v->w * m[3][2];
	r.w = v->x * m[0][3] + v->y * m[1][3] + v->z * m[2][3] + v->w * m[3][3];
	*result = r;
	return result;
}

matrix3x3_pointer get_matrix3x3_from_unit_vec3d(matrix3x3 m, const vec3d *d)
{
	return get_matrix3x3_from_unit_vec3d_and_roll(m, d, 0.0f);
}

matrix3x3_pointer get_matrix3x3_from_unit_vec3d_and_roll(matrix3x3 m, const vec3d *d, float roll)
{
	// Reads the angles back from row 2 of the attitude formula, (cp * sh, sp, cp * ch). For
	// example (1, 0, 0) gives a heading of a quarter turn and no pitch. The y component must lie
	// within -1 to 1 for asin.
	return get_3d_transformation_matrix(m, std::atan2(d->x, d->z), std::asin(d->y), roll);
}

matrix3x3_pointer get_matrix3x3_from_normal_and_heading(matrix3x3 m, const vec3d *n, float heading)
{
	// The slope below divides by n->y, so a surface this close to vertical gets the identity
	// instead, whatever the heading.
	if (std::fabs(n->y) <= 0.0001f)
		return get_identity_matrix3x3(m);
	float sh = std::sin(heading), ch = std::cos(heading);
	// A unit normal becomes the up axis unchanged. With heading 0 and n = (0, 0.8, 0.6), z starts
	// as (0, -0.75, 1) and normalises to (0, -0.6, 0.8), perpendicular to n.
	vec3d y = *n;
	// the heading direction lifted onto the plane of the normal
	vec3d z = {sh, -(n->z * ch + n->x * sh) / n->y, ch};
	normalise_3d_vector(&z);
	vec3d x;
	// The order matters: y cross z gives +x, while z cross y would mirror the matrix. Both inputs
	// are perpendicular unit vectors, so x needs no normalising.
	get_3d_vector_cross_product(&x, &y, &z);
	m[0][0] = x.x; m[0][1] = x.y; m[0][2] = x.z;
	m[1][0] = y.x; m[1][1] = y.y; m[1][2] = y.z;
	m[2][0] = z.x; m[2][1] = z.y; m[2][2] = z.z;
	return m;
}
