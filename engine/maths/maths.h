#pragma once
// The maths library: vectors, matrices from heading, pitch and roll, quaternions,
// ranges, intersection tests, the shared random generator and the precomputed tables
// (sines, reciprocals, inverse square roots) that replace library calls in per-vertex
// and per-polygon code.
//
// Angles are radians. y is up; the ground is addressed by x and z. A matrix's rows are
// an object's x (right), y (up) and z (forward) axes in world coordinates, and a row
// vector times the matrix turns local into world coordinates. Every operation that
// fills a result takes the result's address first and returns it.

#include <bit>
#include <cstdint>

struct vec2d   // a float pair; in the x-z plane x is x and y is z
{
	float x, y;
};

struct vec3d
{
	float x, y, z;
};

struct vec4d
{
	float x, y, z, w;
};

struct quaternion
{
	float w, x, y, z;
};

typedef float matrix3x3[3][3];
typedef float matrix4x4[4][4];
typedef float (*matrix3x3_pointer)[3];
typedef float (*matrix4x4_pointer)[4];

struct viewpoint
{
	vec3d position;
	matrix3x3 attitude;
};

// ---- tables ----

enum
{
	SINE_TABLE_SIZE = 4096,
	SINE_TABLE_MASK = 0xfff,
	SINE_TABLE_QUARTER_TURN = 1024,
	RECIPROCAL_TABLE_SIZE = 16384,
	SMALL_RECIPROCAL_TABLE_SIZE = 1024,
	INVERSE_SQUARE_ROOT_TABLE_SIZE = 512,
};

// 4096 / 6.28318530718: radians to table steps.
constexpr double SINE_TABLE_INDEX_SCALE = 651.8986469043604;

extern float sine_table[SINE_TABLE_SIZE];
// Entry i = 1 / i (2 / i, ...) from 1 up; entry 0 is never used.
extern float *reciprocal_table;
extern float *reciprocal_2_table;
extern float *reciprocal_4_table;
extern float *reciprocal_8_table;
extern float *reciprocal_16_table;
extern int inverse_square_root_table[INVERSE_SQUARE_ROOT_TABLE_SIZE];

void initialise_maths(void);
void initialise_sine_table(void);
void initialise_reciprocal_tables(void);

// The table index of an angle: truncated steps, any sign, wrapped to one turn.
inline int get_sine_table_index(float angle)
{
	return (int)((std::int64_t)((double)angle * SINE_TABLE_INDEX_SCALE) & SINE_TABLE_MASK);
}

inline float get_table_sine(float angle)
{
	return sine_table[get_sine_table_index(angle)];
}

inline float get_table_cosine(float angle)
{
	return sine_table[(get_sine_table_index(angle) + SINE_TABLE_QUARTER_TURN) & SINE_TABLE_MASK];
}

// ---- the shared random generator ----

// Its state: seed := seed x 1103515245 + 12345; each value is (seed >> 16) & 0x7fff.
extern int random_seed;

void set_random_seed_from_time(void);
void set_random_seed(int seed);
int get_random_seed(void);
// The next value (0 to 32767) of the shared generator.
int get_random_value(void);
// The same step on a state of the caller's own (weapons seeded by their index, rain).
int get_seeded_random_value(int *seed);

// ---- matrices ----

matrix3x3_pointer get_3d_transformation_matrix(matrix3x3 m, float heading, float pitch, float roll);
matrix3x3_pointer get_3d_transformation_matrix_fast(matrix3x3 m, float heading, float pitch, float roll);
matrix3x3_pointer get_3d_transformation_heading_pitch_matrix(matrix3x3 m, float heading, float pitch);
matrix3x3_pointer get_3d_transformation_heading_matrix(matrix3x3 m, float heading);
matrix3x3_pointer get_arbitrary_rotation_matrix(matrix3x3 m, const vec3d *unit_axis, float angle);
matrix3x3_pointer get_half_turn_rotation_matrix(matrix3x3 m, const vec3d *unit_axis);
matrix3x3_pointer get_identity_matrix3x3(matrix3x3 m);
int check_identity_matrix3x3(const matrix3x3 m);
// No test for a singular matrix.
matrix3x3_pointer invert_matrix3x3(matrix3x3 result, const matrix3x3 m);
// result = a x b: the local attitude a placed in the frame b. result may be a or b.
matrix3x3_pointer multiply_matrix3x3_matrix3x3(matrix3x3 result, const matrix3x3 a, const matrix3x3 b);
// v x m: local to world. result may be v.
vec3d *multiply_matrix3x3_vec3d(vec3d *result, const matrix3x3 m, const vec3d *v);
// m x v: world to local. result may be v.
vec3d *multiply_transpose_matrix3x3_vec3d(vec3d *result, const matrix3x3 m, const vec3d *v);
// 2D affine transforms: rows (a, b, 0), (c, d, 0), (tx, ty, 1).
matrix3x3_pointer multiply_2d_transform_matrices(matrix3x3 result, const matrix3x3 a, const matrix3x3 b);
matrix4x4_pointer multiply_matrix4x4_matrix4x4(matrix4x4 result, const matrix4x4 a, const matrix4x4 b);
vec4d *multiply_vec4d_matrix4x4(vec4d *result, const matrix4x4 m, const vec4d *v);
matrix3x3_pointer get_matrix3x3_from_unit_vec3d(matrix3x3 m, const vec3d *direction);
matrix3x3_pointer get_matrix3x3_from_unit_vec3d_and_roll(matrix3x3 m, const vec3d *direction, float roll);
matrix3x3_pointer get_matrix3x3_from_normal_and_heading(matrix3x3 m, const vec3d *normal, float heading);

// ---- quaternions ----

quaternion *multiply_quaternions(quaternion *result, const quaternion *a, const quaternion *b);
vec3d *multiply_quaternion_vec3d(vec3d *result, const quaternion *q, const vec3d *v);
matrix3x3_pointer get_matrix3x3_from_quaternion(matrix3x3 m, const quaternion *q);
quaternion *get_quaternion_from_matrix3x3(quaternion *q, const matrix3x3 m);
quaternion *interpolate_quaternions(quaternion *result, const quaternion *a, const quaternion *b, float t);

// ---- vectors, ranges and scalars ----

float get_2d_range(const vec3d *a, const vec3d *b);           // in the x-z plane
float get_2d_range_squared(const vec3d *a, const vec3d *b);
float get_3d_range(const vec3d *a, const vec3d *b);
float get_3d_range_squared(const vec3d *a, const vec3d *b);
// Without a square root, for distance gating: within about 12 percent.
float get_approx_2d_range(const vec3d *a, const vec3d *b);
float get_approx_3d_range(const vec3d *a, const vec3d *b);

// Each returns the old length; a zero vector is not tested for.
float normalise_3d_vector(vec3d *v);
// A length of 0 or less leaves (0, 0, 0).
float normalise_any_3d_vector(vec3d *v);
// The first three floats made unit, the old length stored in the fourth.
float normalise_3d_vector_with_length(vec4d *v);
float normalise_2d_vector(vec2d *v);
float get_3d_vector_magnitude(const vec3d *v);
float get_2d_vector_magnitude(const vec2d *v);
void divide_3d_vector(vec3d *v, float d);
void divide_2d_vector(vec2d *v, float d);
void invert_3d_vector(vec3d *v);
vec3d *get_3d_vector_cross_product(vec3d *result, const vec3d *a, const vec3d *b);
// Clamped to -1 .. 1.
float get_3d_unit_vector_dot_product(const vec3d *a, const vec3d *b);
float get_2d_unit_vector_dot_product(const vec2d *a, const vec2d *b);
float get_3d_vector_cosine(const vec3d *a, const vec3d *b);
float get_2d_vector_cosine(const vec2d *a, const vec2d *b);
vec3d *get_3d_vector_from_heading_and_pitch(vec3d *result, float heading, float pitch);
void get_heading_and_pitch_from_3d_unit_vector(const vec3d *v, float *heading, float *pitch);

// The integer part by truncation toward zero (as a float in *integer); returns the rest.
float get_integer_and_fraction(float x, float *integer);
float get_fraction(float x);
int get_integer_log2(unsigned int n);
int bound_int(int x, int low, int high);
unsigned int bound_unsigned(unsigned int x, unsigned int low, unsigned int high);
double bound_double(double x, double low, double high);
// 0 with the fraction of the interval passed (across midnight too) while inside it;
// 1, fraction untouched, once it is over.
int get_time_of_day_interval_fraction(float start, float duration, float time, float *fraction);

// Positive normal floats only; the estimate is good to about 8 bits. Inline: they
// stand in for a square root and a division in per-vertex code.
inline float get_inverse_square_root_estimate(float x)
{
	std::uint32_t bits = std::bit_cast<std::uint32_t>(x);
	std::uint32_t mantissa = (std::uint32_t)inverse_square_root_table[(bits >> 15) & 0x1FF] << 15;
	std::uint32_t exponent = (380u - ((bits >> 23) & 0xFF)) >> 1;
	return std::bit_cast<float>((exponent << 23) | mantissa);
}

inline float get_inverse_square_root_1_step(float x)
{
	float e = get_inverse_square_root_estimate(x);
	return 0.5f * e * (3.0f - x * e * e);
}

inline float get_inverse_square_root_2_steps(float x)
{
	float e = get_inverse_square_root_1_step(x);
	return 0.5f * e * (3.0f - x * e * e);
}

// ---- geometry tests ----

// 1 and the launch pitch (the lower trajectory) when a shell at speed reaches the target.
int get_ballistic_pitch_angle(const vec3d *from, const vec3d *to, float speed, float *pitch);
// Distance from p to the segment a-b; FLT_MAX when its foot lies outside. nearest may be null.
float get_3d_point_to_line_distance(const vec3d *a, const vec3d *b, const vec3d *p, vec3d *nearest);
vec3d *get_3d_point_to_line_offset(const vec3d *a, const vec3d *b, const vec3d *p, vec3d *result);
// In the x-z plane; FLT_MAX when the foot lies outside the segment. along may be null.
float get_2d_point_to_line_distance(const vec3d *a, const vec3d *b, const vec3d *p, float *along);
float get_2d_point_to_infinite_line_distance(const vec3d *a, const vec3d *b, const vec3d *p);
// 0 parallel (nearest end points), 1 the closest point lies on segment a, 2 beyond it.
int get_closest_points_of_3d_lines(const vec3d *a1, const vec3d *a2, const vec3d *b1, const vec3d *b2, vec3d *on_a, vec3d *on_b);
// 1 when the segments cross; the lines' crossing is written whenever they are not parallel.
int get_2d_line_intersection(const vec2d *a1, const vec2d *a2, const vec2d *b1, const vec2d *b2, vec2d *point);
int check_3d_boxes_overlap(const vec3d *a1, const vec3d *a2, const vec3d *b1, const vec3d *b2);
int check_line_triangle_intersection(const vec3d *start, const vec3d *end, const vec3d *p1, const vec3d *p2, const vec3d *p3, vec3d *point, vec3d *normal);
int check_line_quad_intersection(const vec3d *start, const vec3d *end, const vec3d *p1, const vec3d *p2, const vec3d *p3, const vec3d *p4, vec3d *point, vec3d *normal);
