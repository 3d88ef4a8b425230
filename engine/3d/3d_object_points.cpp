// The software transform and lighting of object points into the frame's point arrays.

#include <cstring>

#include <emmintrin.h>

#include "engine/3d/3d_clip.h"
#include "engine/3d/3d_frame.h"
#include "engine/system/timing.h"

matrix3x3 object_view_matrix;
std::uint8_t object_3d_light_alpha = 255;

namespace
{
constexpr float NORMAL_SCALE = 1.0f / 32767.0f;

// The lights of one call, copied out of their list once, so that the loop over the
// normals reads them from a small array rather than chasing links per normal.
struct packed_light
{
	float x, y, z;            // toward the light, times 1 / 32767
	float hx, hy, hz;         // highlight direction, times 1 / 32767
	float red, green, blue;
	float specular;
};

packed_light packed_lights[MAX_3D_FRAME_LIGHTS];

int pack_lights(const light_3d *lights)
{
	int n = 0;
	for (const light_3d *l = lights; l && n < MAX_3D_FRAME_LIGHTS; l = l->next, n++)
	{
		packed_light &p = packed_lights[n];
		p.x = l->position.x * NORMAL_SCALE;
		p.y = l->position.y * NORMAL_SCALE;
		p.z = l->position.z * NORMAL_SCALE;
		p.hx = l->highlight_direction.x * NORMAL_SCALE;
		p.hy = l->highlight_direction.y * NORMAL_SCALE;
		p.hz = l->highlight_direction.z * NORMAL_SCALE;
		p.red = l->colour.red;
		p.green = l->colour.green;
		p.blue = l->colour.blue;
		p.specular = l->specular_intensity;
	}
	return n;
}

inline std::uint32_t lit_colour(float red, float green, float blue)
{
	red = red > 1.0f ? 1.0f : red;
	green = green > 1.0f ? 1.0f : green;
	blue = blue > 1.0f ? 1.0f : blue;
	return (std::uint32_t)object_3d_light_alpha << 24 | (std::uint32_t)(std::uint8_t)(int)(red * 255.0f) << 16 |
		(std::uint32_t)(std::uint8_t)(int)(green * 255.0f) << 8 | (std::uint32_t)(std::uint8_t)(int)(blue * 255.0f);
}

// The matrix with the projection scales folded into its x and y columns, and the view
// position scaled the same way, so each point costs one matrix product.
struct folded_transform
{
	matrix3x3 m;
	vec3d offset;
	float centre_x, centre_y;

	// Scaled view x and y, and the depth; the flat form leaves the y terms out.
	template <bool FLAT>
	vec3d apply(const vec3d &p) const
	{
		vec3d v = {p.x * m[0][0] + p.z * m[2][0] + offset.x, p.x * m[0][1] + p.z * m[2][1] + offset.y, p.x * m[0][2] + p.z * m[2][2] + offset.z};
		if (!FLAT)
		{
			v.x += p.y * m[1][0];
			v.y += p.y * m[1][1];
			v.z += p.y * m[1][2];
		}
		return v;
	}
};

folded_transform fold(const vec3d *view_position)
{
	const float x_scale = active_3d_environment->x_projection_scale, y_scale = active_3d_environment->y_projection_scale;
	folded_transform f;
	for (int row = 0; row < 3; row++)
	{
		f.m[row][0] = object_view_matrix[row][0] * x_scale;
		f.m[row][1] = object_view_matrix[row][1] * y_scale;
		f.m[row][2] = object_view_matrix[row][2];
	}
	f.offset = {view_position->x * x_scale, view_position->y * y_scale, view_position->z};
	f.centre_x = active_3d_environment->screen_centre_x;
	f.centre_y = active_3d_environment->screen_centre_y;
	return f;
}

template <bool FLAT>
void transform_clipped(const vec3d *points, int count, const vec3d *view_position, int first)
{
	set_fpu_precision_single();
	const folded_transform f = fold(view_position);
	const float near_distance = clip_3d.near_distance;
	for (int i = 0; i < count; i++)
	{
		const vec3d v = f.apply<FLAT>(points[i]);
		const float x = v.x, y = v.y, z = v.z;
		const int n = first + i;
		view_points[n] = {x, y};
		object_3d_projected_point &projected = projected_points[n];
		projected.z = z;
		if (z < near_distance)
		{
			point_outcodes[n] = CLIP_NEAR;
			continue;
		}
		float q = 1.0f / z;
		projected.q = q;
		projected.screen_x = f.centre_x + x * q;
		projected.screen_y = f.centre_y - y * q;
		point_outcodes[n] = (std::uint8_t)get_3d_screen_outcode(projected.screen_x, projected.screen_y);
	}
	set_fpu_precision_double();
}

template <bool FLAT>
void transform_unclipped(const vec3d *points, int count, const vec3d *view_position, int first)
{
	set_fpu_precision_single();
	const folded_transform f = fold(view_position);
	for (int i = 0; i < count; i++)
	{
		const vec3d v = f.apply<FLAT>(points[i]);
		const float x = v.x, y = v.y, z = v.z;
		float q = 1.0f / z;
		projected_points[first + i] = {f.centre_x + x * q, f.centre_y - y * q, q, z};
		// inside the view: the face tests of the drawers must not read the last object's codes
		point_outcodes[first + i] = 0;
	}
	set_fpu_precision_double();
}
}

namespace
{
// One normal's light: the sums and products in the order the lanes below keep.
object_3d_lit_normal light_one_normal(const object_3d_normal &normal, int light_count, float ambient_red, float ambient_green, float ambient_blue)
{
	const float nx = normal.x, ny = normal.y, nz = normal.z;
	float red = ambient_red, green = ambient_green, blue = ambient_blue, specular = 0.0f;
	for (int l = 0; l < light_count; l++)
	{
		const packed_light &light = packed_lights[l];
		float d = nx * light.x + ny * light.y + nz * light.z;
		if (d > 0.0f)
		{
			d *= d;
			red += d * light.red;
			green += d * light.green;
			blue += d * light.blue;
		}
		float e = nx * light.hx + ny * light.hy + nz * light.hz;
		if (e > 0.0f)
		{
			e *= e;
			e *= e;
			e *= e;
			e *= e;
			e *= e;
			specular += e * light.specular;
		}
	}
	return {lit_colour(red, green, blue), specular > 1.0f ? 1.0f : specular};
}

// The lights' fields each in all four lanes.
struct lane_light
{
	__m128 x, y, z, hx, hy, hz, red, green, blue, specular;
};

lane_light lane_lights[MAX_3D_FRAME_LIGHTS];

// mask ? a : b
inline __m128 select(__m128 mask, __m128 a, __m128 b)
{
	return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b));
}

// (std::uint8_t)(int)(min(1, v) * 255) in lanes: the truncation's out-of-range and NaN
// result (0x80000000) keeps its low byte, 0, as the scalar conversion does.
inline __m128i channel_bytes(__m128 v)
{
	// min(1, v) is 1 only where v > 1, and keeps a NaN, as "v > 1 ? 1 : v"
	return _mm_and_si128(_mm_cvttps_epi32(_mm_mul_ps(_mm_min_ps(_mm_set1_ps(1.0f), v), _mm_set1_ps(255.0f))), _mm_set1_epi32(255));
}
}

void light_object_3d_points(const object_3d_normal *normals, int count, const light_3d *lights, int first)
{
	const float ambient_red = ambient_3d_light.colour.red, ambient_green = ambient_3d_light.colour.green,
		ambient_blue = ambient_3d_light.colour.blue;
	const int light_count = pack_lights(lights);
	if (light_count == 0)
	{
		const std::uint32_t ambient = lit_colour(ambient_red, ambient_green, ambient_blue);
		for (int i = 0; i < count; i++)
			lit_normals[first + i] = {ambient, 0.0f};
		return;
	}
	for (int l = 0; l < light_count; l++)
	{
		const packed_light &p = packed_lights[l];
		lane_lights[l] = {_mm_set1_ps(p.x), _mm_set1_ps(p.y), _mm_set1_ps(p.z), _mm_set1_ps(p.hx), _mm_set1_ps(p.hy), _mm_set1_ps(p.hz),
			_mm_set1_ps(p.red), _mm_set1_ps(p.green), _mm_set1_ps(p.blue), _mm_set1_ps(p.specular)};
	}
	// Four normals at a time in lanes, each lane the same operations in the same order as
	// light_one_normal; a lane takes a light's sum only where its product is positive.
	const __m128 zero = _mm_setzero_ps();
	const __m128i alpha = _mm_set1_epi32((int)((std::uint32_t)object_3d_light_alpha << 24));
	int i = 0;
	for (; i + 4 <= count; i += 4)
	{
		const object_3d_normal *n = normals + i;
		const __m128 nx = _mm_setr_ps(n[0].x, n[1].x, n[2].x, n[3].x);
		const __m128 ny = _mm_setr_ps(n[0].y, n[1].y, n[2].y, n[3].y);
		const __m128 nz = _mm_setr_ps(n[0].z, n[1].z, n[2].z, n[3].z);
		__m128 red = _mm_set1_ps(ambient_red), green = _mm_set1_ps(ambient_green), blue = _mm_set1_ps(ambient_blue), specular = zero;
		for (int l = 0; l < light_count; l++)
		{
			const lane_light &light = lane_lights[l];
			__m128 d = _mm_add_ps(_mm_add_ps(_mm_mul_ps(nx, light.x), _mm_mul_ps(ny, light.y)), _mm_mul_ps(nz, light.z));
			const __m128 lit = _mm_cmpgt_ps(d, zero);
			d = _mm_mul_ps(d, d);
			red = select(lit, _mm_add_ps(red, _mm_mul_ps(d, light.red)), red);
			green = select(lit, _mm_add_ps(green, _mm_mul_ps(d, light.green)), green);
			blue = select(lit, _mm_add_ps(blue, _mm_mul_ps(d, light.blue)), blue);
			__m128 e = _mm_add_ps(_mm_add_ps(_mm_mul_ps(nx, light.hx), _mm_mul_ps(ny, light.hy)), _mm_mul_ps(nz, light.hz));
			const __m128 shines = _mm_cmpgt_ps(e, zero);
			for (int k = 0; k < 5; k++)
				e = _mm_mul_ps(e, e);
			specular = select(shines, _mm_add_ps(specular, _mm_mul_ps(e, light.specular)), specular);
		}
		const __m128i colours = _mm_or_si128(_mm_or_si128(alpha, _mm_slli_epi32(channel_bytes(red), 16)),
			_mm_or_si128(_mm_slli_epi32(channel_bytes(green), 8), channel_bytes(blue)));
		const __m128i held = _mm_castps_si128(_mm_min_ps(_mm_set1_ps(1.0f), specular));
		static_assert(sizeof(object_3d_lit_normal) == 8, "a lit normal is its colour then its highlight");
		_mm_storeu_si128((__m128i *)&lit_normals[first + i], _mm_unpacklo_epi32(colours, held));
		_mm_storeu_si128((__m128i *)&lit_normals[first + i + 2], _mm_unpackhi_epi32(colours, held));
	}
	for (; i < count; i++)
		lit_normals[first + i] = light_one_normal(normals[i], light_count, ambient_red, ambient_green, ambient_blue);
}

void get_object_3d_face_facing_values(const object_3d_normal *normals, int count, const vec3d *vector, int first)
{
	const float x = vector->x * NORMAL_SCALE, y = vector->y * NORMAL_SCALE, z = vector->z * NORMAL_SCALE;
	for (int i = 0; i < count; i++)
		facing_values[first + i] = normals[i].x * x + normals[i].y * y + normals[i].z * z;
}

void light_object_3d_normals(const object_3d *shape, const light_3d *lights, const vec3d *vector, int first)
{
	light_object_3d_points(shape->normals, shape->number_of_lit_normals, lights, first);
	if (vector)
	{
		const int face_normal = shape->first_facing_normal;
		get_object_3d_face_facing_values(shape->normals + face_normal, shape->number_of_normals - face_normal, vector, first + face_normal);
	}
}

void transform_object_3d_points(const object_3d *shape, const vec3d *view_position, int first)
{
	transform_clipped<false>(shape->points, shape->number_of_points, view_position, first);
}

void transform_flat_object_3d_points(const object_3d *shape, const vec3d *view_position, int first)
{
	transform_clipped<true>(shape->points, shape->number_of_points, view_position, first);
}

void transform_object_3d_points_unclipped(const object_3d *shape, const vec3d *view_position, int first)
{
	transform_unclipped<false>(shape->points, shape->number_of_points, view_position, first);
}

void transform_flat_object_3d_points_unclipped(const object_3d *shape, const vec3d *view_position, int first)
{
	transform_unclipped<true>(shape->points, shape->number_of_points, view_position, first);
}
