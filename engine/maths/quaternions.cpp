// Quaternions (w first): products, matrices and spherical interpolation.

#include "engine/maths/maths.h"

#include <cmath>

// Multiplies quaternions, converts them to and from 3x3 matrices and blends between two of them.
// The two conversions undo each other for unit quaternions, apart from rounding and the sign,
// since q and -q give the same matrix. Their matrices follow the same sense as
// get_arbitrary_rotation_matrix. The functions keep no state, and results may overwrite the
// quaternion or vector operands.
quaternion *multiply_quaternions(quaternion *result, const quaternion *a, const quaternion *b)
{
	// the Hamilton product with eight multiplications
	float A = (a->w + a->x) * (b->w + b->x);
	float B = (a->z - a->y) * (b->y - b->z);
	float C = (a->w - a->x) * (b->y + b->z);
	float D = (a->y + a->z) * (b->w - b->x);
	float E = (a->x + a->z) * (b->x + b->y);
	float F = (a->x - a->z) * (b->x - b->y);
	float G = (a->w + a->y) * (b->w - b->z);
	float H = (a->w - a->y) * (b->w + b->z);
	quaternion r;
	r.w = B + 0.5f * (-E - F + G + H);
	r.x = A - 0.5f * (E + F + G + H);
	r.y = C + 0.5f * (E - F + G - H);
	r.z = D + 0.5f * (E - F - G + H);
	*result = r;
	return result;
}

// Gives only the vector part of the product, not the rotated vector, which would need a further
// product with the conjugate of q. The term B of the full scheme is missing because it feeds only
// w.
vec3d *multiply_quaternion_vec3d(vec3d *result, const quaternion *q, const vec3d *v)
{
	// q times the pure quaternion (0, v), the same scheme with its w = 0
	float A = (q->w + q->x) * v->x;
	float C = (q->w - q->x) * (v->y + v->z);
	float D = (q->y + q->z) * -v->x;
	float E = (q->x + q->z) * (v->x + v->y);
	float F = (q->x - q->z) * (v->x - v->y);
	float G = (q->w + q->y) * -v->z;
	float H = (q->w - q->y) * v->z;
	vec3d r;
	r.x = A - 0.5f * (E + F + G + H);
	r.y = C + 0.5f * (E - F + G - H);
	r.z = D + 0.5f * (E - F - G + H);
	*result = r;
	return result;
}

matrix3x3_pointer get_matrix3x3_from_quaternion(matrix3x3 m, const quaternion *q)
{
	float w = q->w, x = q->x, y = q->y, z = q->z;
	vec3d rows[3] = {
		{1.0f - 2.0f * y * y - 2.0f * z * z, 2.0f * x * y - 2.0f * w * z, 2.0f * x * z + 2.0f * w * y},
		{2.0f * x * y + 2.0f * w * z, 1.0f - 2.0f * x * x - 2.0f * z * z, 2.0f * y * z - 2.0f * w * x},
		{2.0f * x * z - 2.0f * w * y, 2.0f * y * z + 2.0f * w * x, 1.0f - 2.0f * x * x - 2.0f * y * y},
	};
	for (int i = 0; i < 3; i++)
	{
		// Removes the stretch that a quaternion slightly off unit length leaves in each row. Rows
		// are scaled separately, so this does not make them perpendicular again.
		normalise_3d_vector(&rows[i]);
		m[i][0] = rows[i].x;
		m[i][1] = rows[i].y;
		m[i][2] = rows[i].z;
	}
	return m;
}

quaternion *get_quaternion_from_matrix3x3(quaternion *q, const matrix3x3 m)
{
	float trace = m[0][0] + m[1][1] + m[2][2];
	// With a positive trace s is above 1, so the division by it is well conditioned. Here s equals
	// 2w, and each difference of mirrored entries equals 4w times one component.
	if (trace > 0.0f)
	{
		float s = std::sqrt(trace + 1.0f);
		float f = 0.5f / s;
		q->w = 0.5f * s;
		q->x = (m[2][1] - m[1][2]) * f;
		q->y = (m[0][2] - m[2][0]) * f;
		q->z = (m[1][0] - m[0][1]) * f;
		return q;
	}
	// Otherwise w may be near zero, so the largest diagonal entry picks the largest of x, y and z
	// to divide by. A half turn about x has the diagonal 1, -1, -1: i = 0, s = 2, and the result
	// is w = 0, x = 1.
	int i = 0;
	if (m[1][1] > m[0][0])
		i = 1;
	if (m[2][2] > m[i][i])
		i = 2;
	// The indices follow i cyclically, which keeps the sign of w right for each choice of i.
	int j = (i + 1) % 3, k = (j + 1) % 3;
	float s = std::sqrt(m[i][i] - (m[j][j] + m[k][k]) + 1.0f);
	float f = 0.5f / s;
	float v[3];
	v[i] = 0.5f * s;
	v[j] = (m[j][i] + m[i][j]) * f;
	v[k] = (m[k][i] + m[i][k]) * f;
	q->w = (m[k][j] - m[j][k]) * f;
	q->x = v[0];
	q->y = v[1];
	q->z = v[2];
	return q;
}

quaternion *interpolate_quaternions(quaternion *result, const quaternion *a, const quaternion *b, float t)
{
	quaternion to = *b;
	float d = a->w * b->w + a->x * b->x + a->y * b->y + a->z * b->z;
	// Opposite quaternions stand for the same rotation, so negating b when the dot product is
	// negative takes the shorter way round.
	if (d < 0.0f)
	{
		d = -d;
		to = {-b->w, -b->x, -b->y, -b->z};
	}
	float weight_a, weight_b;
	// Equal inputs would make the sine zero, and rounding can push d above 1, where acos has no
	// value. Linear weights cover both cases.
	if (1.0f - d <= 0.0f)
	{
		weight_a = 1.0f - t;
		weight_b = t;
	}
	else
	{
		float angle = std::acos(d);
		float s = std::sin(angle);
		// Weights for constant angular speed. At right angles (d = 0) with t = 0.5 both are about
		// 0.7071, so unit inputs give a unit result.
		weight_a = std::sin((1.0f - t) * angle) / s;
		weight_b = std::sin(t * angle) / s;
	}
	result->w = weight_a * a->w + weight_b * to.w;
	result->x = weight_a * a->x + weight_b * to.x;
	result->y = weight_a * a->y + weight_b * to.y;
	result->z = weight_a * a->z + weight_b * to.z;
	return result;
}
