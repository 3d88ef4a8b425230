// Vectors, ranges and scalar helpers.

#include "engine/maths/maths.h"

#include <algorithm>
#include <bit>
#include <cmath>

// Measures ranges and magnitudes, normalises and combines vectors, and offers small helpers for
// bounds, fractions and times of day. 2D ranges lie in the horizontal x and z plane and ignore y,
// while vec2d functions use x and y. The squared ranges avoid the root when distances are only
// compared. Most normalising functions need a vector of nonzero length; normalise_any_3d_vector
// also accepts zero.
float get_2d_range(const vec3d *a, const vec3d *b)
{
	return std::sqrt(get_2d_range_squared(a, b));
}

float get_2d_range_squared(const vec3d *a, const vec3d *b)
{
	float dx = a->x - b->x, dz = a->z - b->z;
	return dx * dx + dz * dz;
}

float get_3d_range(const vec3d *a, const vec3d *b)
{
	return std::sqrt(get_3d_range_squared(a, b));
}

float get_3d_range_squared(const vec3d *a, const vec3d *b)
{
	float dx = a->x - b->x, dy = a->y - b->y, dz = a->z - b->z;
	return dx * dx + dy * dy + dz * dz;
}

float get_approx_2d_range(const vec3d *a, const vec3d *b)
{
	float dx = std::fabs(a->x - b->x), dz = std::fabs(a->z - b->z);
	return 0.25f * (std::min(dx, dz) + 4.0f * std::max(dx, dz));
}

// The same idea in three dimensions: differences of 2, 3 and 6 give 6 + 5/4 = 7.25, where the true
// range is 7.
float get_approx_3d_range(const vec3d *a, const vec3d *b)
{
	float dx = std::fabs(a->x - b->x), dy = std::fabs(a->y - b->y), dz = std::fabs(a->z - b->z);
	float largest = std::max(dx, std::max(dy, dz));
	return largest + 0.25f * (dx + dy + dz - largest);
}

float normalise_3d_vector(vec3d *v)
{
	float length = get_3d_vector_magnitude(v);
	divide_3d_vector(v, length);
	return length;
}

// A zero vector stays zero and returns 0, where normalise_3d_vector would divide by zero and fill
// it with NaN.
float normalise_any_3d_vector(vec3d *v)
{
	float length = get_3d_vector_magnitude(v);
	if (length <= 0.0f)
	{
		*v = {0.0f, 0.0f, 0.0f};
		return length;
	}
	divide_3d_vector(v, length);
	return length;
}

// Overwrites w with the length before scaling; the incoming w is ignored.
float normalise_3d_vector_with_length(vec4d *v)
{
	float length = std::sqrt(v->x * v->x + v->y * v->y + v->z * v->z);
	float scale = 1.0f / length;
	v->x *= scale;
	v->y *= scale;
	v->z *= scale;
	v->w = length;
	return length;
}

float normalise_2d_vector(vec2d *v)
{
	float length = get_2d_vector_magnitude(v);
	divide_2d_vector(v, length);
	return length;
}

float get_3d_vector_magnitude(const vec3d *v)
{
	return std::sqrt(v->x * v->x + v->y * v->y + v->z * v->z);
}

float get_2d_vector_magnitude(const vec2d *v)
{
	return std::sqrt(v->x * v->x + v->y * v->y);
}

void divide_3d_vector(vec3d *v, float d)
{
	float scale = 1.0f / d;
	v->x *= scale;
	v->y *= scale;
	v->z *= scale;
}

void divide_2d_vector(vec2d *v, float d)
{
	float scale = 1.0f / d;
	v->x *= scale;
	v->y *= scale;
}

// Flips the sign bits directly, so 0.0 becomes -0.0.
void invert_3d_vector(vec3d *v)
{
	v->x = std::bit_cast<float>(std::bit_cast<std::uint32_t>(v->x) ^ 0x80000000u);
	v->y = std::bit_cast<float>(std::bit_cast<std::uint32_t>(v->y) ^ 0x80000000u);
	v->z = std::bit_cast<float>(std::bit_cast<std::uint32_t>(v->z) ^ 0x80000000u);
}

// Result may be either operand. The order sets the sign: +x cross +y gives +z.
vec3d *get_3d_vector_cross_product(vec3d *result, const vec3d *a, const vec3d *b)
{
	vec3d r = {a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x};
	*result = r;
	return result;
}

float get_3d_unit_vector_dot_product(const vec3d *a, const vec3d *b)
{
	float d = a->x * b->x + a->y * b->y + a->z * b->z;
	// Rounding can carry the product of two unit vectors slightly past 1, where acos would return
	// NaN.
	return std::clamp(d, -1.0f, 1.0f);
}

float get_2d_unit_vector_dot_product(const vec2d *a, const vec2d *b)
{
	float d = a->x * b->x + a->y * b->y;
	return std::clamp(d, -1.0f, 1.0f);
}

// Normalises copies, so the arguments keep their lengths; both must be nonzero.
float get_3d_vector_cosine(const vec3d *a, const vec3d *b)
{
	vec3d ua = *a, ub = *b;
	normalise_3d_vector(&ua);
	normalise_3d_vector(&ub);
	return get_3d_unit_vector_dot_product(&ua, &ub);
}

float get_2d_vector_cosine(const vec2d *a, const vec2d *b)
{
	vec2d ua = *a, ub = *b;
	normalise_2d_vector(&ua);
	normalise_2d_vector(&ub);
	return get_2d_unit_vector_dot_product(&ua, &ub);
}

vec3d *get_3d_vector_from_heading_and_pitch(vec3d *result, float heading, float pitch)
{
	float sh = std::sin(heading), ch = std::cos(heading), sp = std::sin(pitch), cp = std::cos(pitch);
	*result = {sh * cp, sp, ch * cp};
	// The formula already has unit length; this only trims rounding errors.
	normalise_3d_vector(result);
	return result;
}

// Undoes get_3d_vector_from_heading_and_pitch for pitches within a quarter turn either way. The
// vector must be of unit length, or asin may leave its domain.
void get_heading_and_pitch_from_3d_unit_vector(const vec3d *v, float *heading, float *pitch)
{
	*heading = std::atan2(v->x, v->z);
	*pitch = std::asin(v->y);
}

// Truncates toward zero, so the fraction keeps the sign of x: -1.25 splits into -1 and -0.25.
float get_integer_and_fraction(float x, float *integer)
{
	*integer = std::trunc(x);
	return x - *integer;
}

float get_fraction(float x)
{
	return x - std::trunc(x);
}

// Rounds down, so 10 gives 3; both 0 and 1 give 0.
int get_integer_log2(unsigned int n)
{
	int halvings = 0;
	while (n > 1)
	{
		n >>= 1;
		halvings++;
	}
	return halvings;
}

int bound_int(int x, int low, int high)
{
	return x < low ? low : x > high ? high : x;
}

unsigned int bound_unsigned(unsigned int x, unsigned int low, unsigned int high)
{
	return x < low ? low : x > high ? high : x;
}

double bound_double(double x, double low, double high)
{
	return x < low ? low : x > high ? high : x;
}

// Returns 0 when time falls inside the interval and 1 when it does not, leaving fraction untouched
// in the second case. The end itself is outside, so a zero duration never reaches the division.
int get_time_of_day_interval_fraction(float start, float duration, float time, float *fraction)
{
	// A time before the start is taken as belonging to the next day. From 79200 for 14400 seconds,
	// a time of 3600 becomes 90000 and gives the fraction 0.75.
	if (start > time)
		time += 86400.0f;
	if (start + duration > time)
	{
		*fraction = (time - start) / duration;
		return 0;
	}
	return 1;
}
