/*
 * Turns one terrain sector's packed points and polygons into triangles for the device. A sector's
 * points are first rotated, projected, lit and fogged four at a time into shared arrays indexed by
 * point number, which the next sector overwrites. The polygon loop then walks the packed
 * descriptors, rejects what lies wholly outside one edge, and calls the current type's drawer,
 * which finds its polygon through the current_ globals. Translucent detail vertices gather in a
 * queue of their own, flushed when the type changes, when it is full and at the sector's end. The
 * normals must be built once, then lit, and the detail fade updated, before a sector is drawn.
 */
#include "engine/terrain/terrain_3d_draw.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "engine/3d/3d_clip.h"
#include "engine/3d/3d_environment.h"
#include "engine/3d/3d_frame.h"
#include "engine/3d/3d_lights.h"
#include "engine/d3d/d3d.h"
#include "engine/system/fatal.h"
#include "engine/system/timing.h"

vec3d terrain_3d_normals[TERRAIN_3D_NUMBER_OF_NORMALS];
terrain_light terrain_light_table[TERRAIN_3D_NUMBER_OF_NORMALS];
terrain_point_record terrain_point_records[TERRAIN_3D_MAX_SECTOR_POINTS];
const terrain_3d_sector *current_terrain_3d_sector;
const terrain_type_3d *current_terrain_type;
const std::uint8_t *current_terrain_3d_polygon_points;

// Indexed by the clipping value, so the order must follow the enum. TERRAIN_3D_SECTOR_HIDDEN is -1
// and has no entry; it must not be used as an index here.
const char *terrain_3d_sector_clipping_names[NUM_TERRAIN_3D_SECTOR_CLIPPINGS + 1] =
{
	"TERRAIN_3D_SECTOR_CLIPPED",
	"TERRAIN_3D_SECTOR_EDGE_CLIPPED",
	"TERRAIN_3D_SECTOR_UNCLIPPED",
	"NUM_TERRAIN_3D_SECTOR_CLIPPINGS",
};

namespace {

// Held in d3d_zbuffer_constant while a sector's polygons go to their drawers; both sector drawers
// put 1.0 back afterwards.
constexpr double sector_depth_offset = 1.000061036087587;

int sector_scan_radius = 5;
float detail_fade_scale = 0.7f;
// The range is a divisor in the point transform, so it starts at 1 and is never left at 0 by the
// update.
float detail_fade_start, detail_fade_end, detail_fade_range = 1.0f;
int magnification_filter = D3DTFG_LINEAR, minification_filter = D3DTFN_LINEAR, mip_filter = D3DTFP_POINT;

struct vertex_batch
{
	int kind;   // 0 fan, 1 strip
	int vertex_count;
};

// The vertices of all queued batches lie back to back, in the order of the batches array, and
// batch_vertex_count is where the next batch begins.
tl_vertex batch_vertices[TERRAIN_3D_BATCH_VERTICES];
vertex_batch batches[TERRAIN_3D_BATCHES];
int batch_vertex_count, batch_count;
// One texture serves the whole queue: the last one added. Batches with different textures must
// therefore not be queued together, which the flush at each change of type prevents between types.
system_texture *batch_texture;

// Makes no check of its own for space. The caller must have called
// make_room_in_terrain_3d_vertex_batches and already written the vertices at the queue's end.
void add_batch(int kind, int vertex_count, system_texture *texture)
{
	batches[batch_count++] = {kind, vertex_count};
	batch_vertex_count += vertex_count;
	batch_texture = texture;
}

// The view matrix of the current viewpoint, its first two rows times the projection's
// scales, so that a rotated point is ready to divide by its depth.
struct sector_view
{
	float m[3][3];
	vec3d eye;
	float near_distance, far_distance, centre_x, centre_y;
};

sector_view make_sector_view(void)
{
	sector_view v;
	const environment_3d *e = active_3d_environment;
	const viewpoint *vp = current_3d_viewpoint;
	for (int j = 0; j < 3; j++)
	{
		v.m[0][j] = vp->attitude[0][j] * e->x_projection_scale;
		v.m[1][j] = vp->attitude[1][j] * e->y_projection_scale;
		// The depth row is left unscaled so that the rotated z can be compared directly with the
		// near, far and fog distances.
		v.m[2][j] = vp->attitude[2][j];
	}
	v.eye = vp->position;
	v.near_distance = e->near_clip_distance;
	v.far_distance = e->far_clip_distance;
	v.centre_x = e->screen_centre_x;
	v.centre_y = e->screen_centre_y;
	return v;
}

// Four points of a sector transformed, projected, coloured and fogged in four lanes: the
// same operations in the same order as one point at a time, the lanes' results picked
// point by point after.
struct four_points
{
	// The alignment is required by the aligned stores and loads used on these arrays.
	alignas(16) float vx[4], vy[4], vz[4], q[4], screen_x[4], screen_y[4];
	alignas(16) std::int32_t red[4], green[4], blue[4], fog[4], alpha[4];
	alignas(16) std::int32_t screen_outcodes[4];   // the bits of the screen's edges
};

struct sector_lanes
{
	// The initialiser in transform_sector_points fills these by position, so a member added or
	// moved here must be added or moved there too.
	__m128 ox, oy, oz, m00, m01, m02, m10, m11, m12, m20, m21, m22, centre_x, centre_y, elevation_step, fog_reference, fog_scale, fade_base,
		fade_range, x_min, x_max, y_min, y_max;
};

// make_d3d_colour_byte in lanes: NaN and below 0 give 0, 255 and above 255.
inline __m128i colour_bytes(__m128 v)
{
	// The operand order matters: _mm_max_ps returns its second operand when either is NaN, so zero
	// has to come second. Swapped, a NaN would pass through to the conversion.
	return _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), _mm_set1_ps(255.0f)));
}

// The low byte of get_d3d_fog_value_integer in lanes: 0 for NaN and for the lowest values
// (INT32_MIN), 255 for the highest (INT32_MAX); the lanes' conversion elsewhere.
inline __m128i fog_bytes(__m128 v)
{
	// The "not greater than" comparison is also true for NaN, so a single mask covers both cases
	// that must give 0.
	const __m128i lowest = _mm_castps_si128(_mm_cmpngt_ps(v, _mm_set1_ps(-2147483520.0f)));
	const __m128i highest = _mm_castps_si128(_mm_cmpge_ps(v, _mm_set1_ps(2147483520.0f)));
	const __m128i i = _mm_andnot_si128(lowest, _mm_cvttps_epi32(v));
	// Keeping the low byte wraps instead of clamping: 300.7 converts to 300, which is 0x12c, and
	// gives 44, while -1.0 gives 255. Only the extremes are forced, because the lanes' conversion
	// returns 0x80000000 for anything too large and its low byte would be 0.
	return _mm_and_si128(_mm_or_si128(i, _mm_and_si128(highest, _mm_set1_epi32(255))), _mm_set1_epi32(255));
}

// xz: the points' x and z words side by side; heights: their height words (both
// little-endian, as the lanes load them); c0..c2 their colours' bytes and light_* the
// light factors of their normals.
inline void transform_four_points(const sector_lanes &l, __m128i xz, __m128i heights, __m128i colour_red, __m128i colour_green, __m128i colour_blue, __m128 light_red,
	__m128 light_green, __m128 light_blue, bool monochrome, four_points &out)
{
	const __m128 sixteenth = _mm_set1_ps(1.0f / 16.0f);
	// Each 32-bit lane holds x in its low half and z in its high half, both signed sixteenths.
	// Shifting left and then arithmetically right extends the sign of x; z needs the right shift
	// alone. The lane 0xfff00020 gives x = 32 / 16 = 2.0 and z = -16 / 16 = -1.0.
	const __m128 px = _mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(_mm_srai_epi32(_mm_slli_epi32(xz, 16), 16)), sixteenth), l.ox);
	const __m128 pz = _mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(_mm_srai_epi32(xz, 16)), sixteenth), l.oz);
	// The top bit of a height word marks a change of normal and is no part of the height, so it is
	// masked off after widening to 32 bits.
	const __m128i height = _mm_and_si128(_mm_unpacklo_epi16(heights, _mm_setzero_si128()), _mm_set1_epi32(0x7fff));
	const __m128 py = _mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(height), l.elevation_step), l.oy);
	const __m128 vx = _mm_add_ps(_mm_add_ps(_mm_mul_ps(l.m00, px), _mm_mul_ps(l.m01, py)), _mm_mul_ps(l.m02, pz));
	const __m128 vy = _mm_add_ps(_mm_add_ps(_mm_mul_ps(l.m10, px), _mm_mul_ps(l.m11, py)), _mm_mul_ps(l.m12, pz));
	const __m128 vz = _mm_add_ps(_mm_add_ps(_mm_mul_ps(l.m20, px), _mm_mul_ps(l.m21, py)), _mm_mul_ps(l.m22, pz));
	// No test for a zero or negative depth is made here. Only fully clipped sectors have such
	// points replaced later, so the other clipping kinds rely on every point being in front of the
	// eye.
	const __m128 q = _mm_div_ps(_mm_set1_ps(1.0f), vz);
	const __m128 screen_x = _mm_add_ps(_mm_mul_ps(vx, q), l.centre_x);
	// Subtracted because screen y grows downwards while view y grows upwards.
	const __m128 screen_y = _mm_sub_ps(l.centre_y, _mm_mul_ps(vy, q));
	_mm_store_ps(out.vx, vx);
	_mm_store_ps(out.vy, vy);
	_mm_store_ps(out.vz, vz);
	_mm_store_ps(out.q, q);
	_mm_store_ps(out.screen_x, screen_x);
	_mm_store_ps(out.screen_y, screen_y);
	__m128 c0 = _mm_cvtepi32_ps(colour_red), c1 = _mm_cvtepi32_ps(colour_green), c2 = _mm_cvtepi32_ps(colour_blue);
	if (monochrome)
	{
		// The grey is made from the unlit colour, so each channel is still multiplied by its own
		// light factor afterwards.
		const __m128 grey = _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(0.3f), c0), _mm_mul_ps(_mm_set1_ps(0.59f), c1)),
			_mm_mul_ps(_mm_set1_ps(0.11f), c2));
		c0 = c1 = c2 = grey;
	}
	_mm_store_si128((__m128i *)out.red, colour_bytes(_mm_mul_ps(c0, light_red)));
	_mm_store_si128((__m128i *)out.green, colour_bytes(_mm_mul_ps(c1, light_green)));
	_mm_store_si128((__m128i *)out.blue, colour_bytes(_mm_mul_ps(c2, light_blue)));
	_mm_store_si128((__m128i *)out.fog, fog_bytes(_mm_mul_ps(_mm_sub_ps(l.fog_reference, vz), l.fog_scale)));
	// (int) of the fade, held between 0 and 255 by the saturating packs
	const __m128i fade = _mm_cvttps_epi32(_mm_div_ps(_mm_mul_ps(_mm_sub_ps(l.fade_base, vz), _mm_set1_ps(255.0f)), l.fade_range));
	// The first pack limits to signed 16 bits and the second to 0 to 255: 70000 becomes 32767 and
	// then 255, and -20 becomes 0. The unpacks that follow widen the bytes back to one per 32-bit
	// lane.
	const __m128i fade_bytes = _mm_packus_epi16(_mm_packs_epi32(fade, fade), _mm_setzero_si128());
	_mm_store_si128((__m128i *)out.alpha, _mm_unpacklo_epi16(_mm_unpacklo_epi8(fade_bytes, _mm_setzero_si128()), _mm_setzero_si128()));
	// get_3d_screen_outcode: an edge's bit where the distance inside it has its sign bit set
	auto edge = [](__m128 distance, int bit) { return _mm_and_si128(_mm_srai_epi32(_mm_castps_si128(distance), 31), _mm_set1_epi32(bit)); };
	_mm_store_si128((__m128i *)out.screen_outcodes,
		_mm_or_si128(_mm_or_si128(edge(_mm_sub_ps(screen_x, l.x_min), CLIP_LEFT), edge(_mm_sub_ps(l.x_max, screen_x), CLIP_RIGHT)),
			_mm_or_si128(edge(_mm_sub_ps(screen_y, l.y_min), CLIP_TOP), edge(_mm_sub_ps(l.y_max, screen_y), CLIP_BOTTOM))));
}

// A group's results into the point arrays as the loop over its points below would write
// them: a point nearer than the near plane keeps the screen position it had, its q 0, its
// alpha and fog 255; one beyond the far plane takes alpha and fog 0.
inline void store_four_points(const four_points &four, const std::uint8_t normals[4], bool near_and_far, bool screen_edges, float near_distance,
	float far_distance, object_3d_view_point *views, object_3d_projected_point *projected, terrain_point_record *records, std::uint8_t *outcodes)
{
	// The stores below write whole 16-byte blocks across neighbouring records, so a change of size
	// or member order in any of the three structures breaks them.
	static_assert(sizeof(object_3d_view_point) == 8 && sizeof(object_3d_projected_point) == 16 && sizeof(terrain_point_record) == 8,
		"the arrays' records as the lanes write them");
	const __m128 vx = _mm_load_ps(four.vx), vy = _mm_load_ps(four.vy), vz = _mm_load_ps(four.vz);
	_mm_storeu_ps(&views[0].x, _mm_unpacklo_ps(vx, vy));
	_mm_storeu_ps(&views[2].x, _mm_unpackhi_ps(vx, vy));
	// With both masks left at zero the selections below take the computed values unchanged, so
	// sectors without near and far clipping need no branch of their own.
	__m128 nearer = _mm_setzero_ps(), farther = _mm_setzero_ps();
	if (near_and_far)
	{
		nearer = _mm_cmplt_ps(vz, _mm_set1_ps(near_distance));
		// Taking out the nearer lanes keeps the two masks from ever both being set for a point.
		farther = _mm_andnot_ps(nearer, _mm_cmpgt_ps(vz, _mm_set1_ps(far_distance)));
	}
	const __m128i near_lanes = _mm_castps_si128(nearer), far_lanes = _mm_castps_si128(farther);

	// screen x, screen y, q and z, the nearer points' screen positions as they were
	__m128 old0 = _mm_loadu_ps(&projected[0].screen_x), old1 = _mm_loadu_ps(&projected[1].screen_x), old2 = _mm_loadu_ps(&projected[2].screen_x),
		   old3 = _mm_loadu_ps(&projected[3].screen_x);
	// Turns four records into four columns, so old0 holds the four old screen x values and old1
	// the screen y values. The second transpose turns the merged columns back into records.
	_MM_TRANSPOSE4_PS(old0, old1, old2, old3);
	__m128 sx = _mm_or_ps(_mm_and_ps(nearer, old0), _mm_andnot_ps(nearer, _mm_load_ps(four.screen_x)));
	__m128 sy = _mm_or_ps(_mm_and_ps(nearer, old1), _mm_andnot_ps(nearer, _mm_load_ps(four.screen_y)));
	__m128 q = _mm_andnot_ps(nearer, _mm_load_ps(four.q));
	// The depth is stored for nearer points as well, unlike their screen position and q.
	__m128 z = vz;
	_MM_TRANSPOSE4_PS(sx, sy, q, z);
	_mm_storeu_ps(&projected[0].screen_x, sx);
	_mm_storeu_ps(&projected[1].screen_x, sy);
	_mm_storeu_ps(&projected[2].screen_x, q);
	_mm_storeu_ps(&projected[3].screen_x, z);

	const __m128i either = _mm_or_si128(near_lanes, far_lanes), full = _mm_set1_epi32(255);
	const __m128i alpha = _mm_or_si128(_mm_andnot_si128(either, _mm_load_si128((const __m128i *)four.alpha)), _mm_and_si128(near_lanes, full));
	const __m128i fog = _mm_or_si128(_mm_andnot_si128(either, _mm_load_si128((const __m128i *)four.fog)), _mm_and_si128(near_lanes, full));
	// Little-endian byte order puts blue, green, red and alpha in memory in the order
	// terrain_point_record declares them.
	const __m128i colour = _mm_or_si128(_mm_or_si128(_mm_load_si128((const __m128i *)four.blue), _mm_slli_epi32(_mm_load_si128((const __m128i *)four.green), 8)),
		_mm_or_si128(_mm_slli_epi32(_mm_load_si128((const __m128i *)four.red), 16), _mm_slli_epi32(alpha, 24)));
	const __m128i normal = _mm_setr_epi32(normals[0], normals[1], normals[2], normals[3]);
	const __m128i rest = _mm_or_si128(fog, _mm_slli_epi32(normal, 8));   // fog, normal index, the spare bytes 0
	_mm_storeu_si128((__m128i *)&records[0], _mm_unpacklo_epi32(colour, rest));
	_mm_storeu_si128((__m128i *)&records[2], _mm_unpackhi_epi32(colour, rest));

	__m128i codes = _mm_and_si128(far_lanes, _mm_set1_epi32(CLIP_FAR));
	if (screen_edges)
		codes = _mm_or_si128(codes, _mm_load_si128((const __m128i *)four.screen_outcodes));
	// A nearer point gets CLIP_NEAR and nothing else, because edge bits worked out from a depth at
	// or behind the eye would mean nothing.
	codes = _mm_or_si128(_mm_andnot_si128(near_lanes, codes), _mm_and_si128(near_lanes, _mm_set1_epi32(CLIP_NEAR)));
	// Two saturating packs narrow the four codes to four adjacent bytes. They clamp instead of
	// masking, so the clip bits must all fit in one byte.
	const __m128i words = _mm_packs_epi32(codes, codes);
	const std::uint32_t bytes = (std::uint32_t)_mm_cvtsi128_si32(_mm_packus_epi16(words, words));
	std::memcpy(outcodes, &bytes, 4);
}

// The sector's points transformed, projected, coloured by their lit normals and fogged,
// four at a time. Everything the loop reads is held in locals first: its byte stores could
// alias any global, which made the compiler load the matrix and the sector again for
// every point.
void transform_sector_points(const terrain_3d_sector *sector, int column, int row, int clipping, int monochrome)
{
	const sector_view view = make_sector_view();
	// The eye is subtracted here once for the sector, so the lanes need only rotate each point and
	// add no translation afterwards.
	const float ox = (float)(column * TERRAIN_3D_SECTOR_SIDE_LENGTH + 1024) - view.eye.x;
	const float oy = terrain_3d_map.minimum_elevation - view.eye.y;
	const float oz = (float)(row * TERRAIN_3D_SECTOR_SIDE_LENGTH + 1024) - view.eye.z;
	const float near_distance = view.near_distance, far_distance = view.far_distance;
	const float fade_base = detail_fade_range - detail_fade_start, fade_range = detail_fade_range;
	const clip_rectangle_record &edges = clip_rectangle;
	const sector_lanes lanes = {_mm_set1_ps(ox), _mm_set1_ps(oy), _mm_set1_ps(oz), _mm_set1_ps(view.m[0][0]), _mm_set1_ps(view.m[0][1]),
		_mm_set1_ps(view.m[0][2]), _mm_set1_ps(view.m[1][0]), _mm_set1_ps(view.m[1][1]), _mm_set1_ps(view.m[1][2]), _mm_set1_ps(view.m[2][0]),
		_mm_set1_ps(view.m[2][1]), _mm_set1_ps(view.m[2][2]), _mm_set1_ps(view.centre_x), _mm_set1_ps(view.centre_y),
		_mm_set1_ps(terrain_3d_map.elevation_step), _mm_set1_ps(d3d_state.fog_reference_distance), _mm_set1_ps(d3d_state.fog_scale),
		_mm_set1_ps(fade_base), _mm_set1_ps(fade_range), _mm_set1_ps(edges.x_min), _mm_set1_ps(edges.x_max), _mm_set1_ps(edges.y_min),
		_mm_set1_ps(edges.y_max)};
	// An unclipped sector has both flags false, so all its outcodes are written as 0.
	const bool near_and_far = clipping == TERRAIN_3D_SECTOR_CLIPPED, screen_edges = clipping != TERRAIN_3D_SECTOR_UNCLIPPED;
	const int count = sector->number_of_points;
	const std::uint8_t *const colours = sector->colours;
	const std::uint8_t *const colour_indices = sector->colour_indices;
	const std::uint8_t *const xz_words = sector->point_xz;
	const std::uint8_t *const height_words = sector->point_heights;
	terrain_point_record *const records = terrain_point_records;
	object_3d_view_point *const views = view_points;
	object_3d_projected_point *const projected = projected_points;
	std::uint8_t *const outcodes = point_outcodes;
	// Normals are stored by run: one entry for the first point and one more for each later point
	// whose height word has its top bit set. Points must be visited in order from 0. Flags 0, 0,
	// 1, 0, 1 select entries 0, 0, 1, 1, 2.
	const std::uint8_t *shade = sector->normal_changes;
	four_points four;
	for (int first = 0; first < count; first += 4)
	{
		const int in_group = std::min(4, count - first);
		std::uint8_t normals[4];
		alignas(16) std::int32_t c[3][4];
		alignas(16) float light[3][4];
		for (int k = 0; k < in_group; k++)
		{
			const int i = first + k;
			// Point 0 already has the first entry, so its flag is ignored.
			if (i > 0 && (get_terrain_3d_point_height_word(sector, i) & 0x8000))
				shade++;
			normals[k] = *shade;
			const terrain_light &l = terrain_light_table[normals[k]];
			// A point holds only an index into the sector's palette, which has three bytes to a
			// colour in the order red, green, blue.
			const std::uint8_t *colour = colours + colour_indices[i] * 3;
			c[0][k] = colour[0];
			c[1][k] = colour[1];
			c[2][k] = colour[2];
			light[0][k] = l.red;
			light[1][k] = l.green;
			light[2][k] = l.blue;
		}
		__m128i xz, heights;
		if (in_group == 4)
		{
			xz = _mm_loadu_si128((const __m128i *)(xz_words + first * 4));
			heights = _mm_loadl_epi64((const __m128i *)(height_words + first * 2));
		}
		else
		{
			// the last few: no reading past the sector's words, the lanes left empty
			alignas(16) std::uint8_t xz_bytes[16] = {}, height_bytes[16] = {};
			std::memcpy(xz_bytes, xz_words + first * 4, (size_t)in_group * 4);
			std::memcpy(height_bytes, height_words + first * 2, (size_t)in_group * 2);
			xz = _mm_load_si128((const __m128i *)xz_bytes);
			heights = _mm_load_si128((const __m128i *)height_bytes);
			// The lanes without a point are still computed, so they get defined inputs; their
			// results are not copied out.
			for (int k = in_group; k < 4; k++)
			{
				for (int channel = 0; channel < 3; channel++)
				{
					c[channel][k] = 0;
					light[channel][k] = 0.0f;
				}
			}
		}
		transform_four_points(lanes, xz, heights, _mm_load_si128((const __m128i *)c[0]), _mm_load_si128((const __m128i *)c[1]),
			_mm_load_si128((const __m128i *)c[2]), _mm_load_ps(light[0]), _mm_load_ps(light[1]), _mm_load_ps(light[2]), monochrome != 0, four);
		// A sector of 10 points makes groups of 4, 4 and 2. The last goes through the loop below,
		// because store_four_points would write past the sector's points in each array.
		if (in_group == 4)
		{
			store_four_points(four, normals, near_and_far, screen_edges, near_distance, far_distance, views + first, projected + first,
				records + first, outcodes + first);
			continue;
		}
		// Has to agree with store_four_points case by case, or the last one to three points of a
		// sector would behave differently from the rest.
		for (int k = 0; k < in_group; k++)
		{
			const int i = first + k;
			const float vz = four.vz[k];
			views[i] = {four.vx[k], four.vy[k]};
			object_3d_projected_point &pp = projected[i];
			pp.z = vz;
			terrain_point_record &r = records[i];
			r.red = (std::uint8_t)four.red[k];
			r.green = (std::uint8_t)four.green[k];
			r.blue = (std::uint8_t)four.blue[k];
			r.normal_index = normals[k];
			if (near_and_far && vz < near_distance)
			{
				outcodes[i] = CLIP_NEAR;
				r.alpha = 255;
				r.fog = 255;
				pp.q = 0.0f;
				continue;
			}
			std::uint8_t outcode;
			if (near_and_far && vz > far_distance)
			{
				outcode = CLIP_FAR;
				r.alpha = 0;
				r.fog = 0;
			}
			else
			{
				r.fog = (std::uint8_t)four.fog[k];
				r.alpha = (std::uint8_t)four.alpha[k];
				outcode = 0;
			}
			pp.q = four.q[k];
			pp.screen_x = four.screen_x[k];
			pp.screen_y = four.screen_y[k];
			// Edge bits are added to CLIP_FAR, since a far point still has a valid screen
			// position.
			if (screen_edges)
				outcode |= (std::uint8_t)four.screen_outcodes[k];
			outcodes[i] = outcode;
		}
	}
}

// A type's texture waits in the queue until a polygon of it is drawn.
void select_queued_type(int type)
{
	current_terrain_type = &terrain_type_information[type];
	clear_queued_d3d_states();
	queue_d3d_texture(0, get_d3d_hardware_texture(current_terrain_type->texture));
}

// Sets the texture directly, for the unclipped sectors of draw_terrain_3d_sector: the polygon loop
// commits queued states only in its clipping form.
void select_type_at_once(int type)
{
	current_terrain_type = &terrain_type_information[type];
	set_d3d_texture(0, get_d3d_hardware_texture(current_terrain_type->texture));
}

// Culling is switched on here and each sector drawer switches it off again once its polygons are
// done.
void set_sector_render_states(void)
{
	set_d3d_render_state(D3DRENDERSTATE_CULLMODE, D3DCULL_CCW);
	set_d3d_render_state(D3DRENDERSTATE_SPECULARENABLE, 0);
	set_d3d_render_state(D3DRENDERSTATE_SHADEMODE, D3DSHADE_GOURAUD);
	set_d3d_texture_stage_state(0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
	set_d3d_texture_stage_state(0, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);
	set_d3d_texture_stage_state(0, D3DTSS_MAGFILTER, (std::uint32_t)magnification_filter);
	set_d3d_texture_stage_state(0, D3DTSS_MINFILTER, (std::uint32_t)minification_filter);
	set_d3d_texture_stage_state(0, D3DTSS_MIPFILTER, (std::uint32_t)mip_filter);
	set_d3d_texture_stage_state(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
}

}  // namespace

// ---- set-up ----

void set_terrain_3d_sector_scan_radius(int radius)
{
	// Both 0 and 20 are accepted. The tests come before the store so that a bad radius is reported
	// first.
	if (radius > 20)
		report_fatal_error("Unable to set sector scan radius above 20. Tried to set to %d", radius);
	if (radius < 0)
		report_fatal_error("Unable to set sector scan radius below 0. Tried to set to %d", radius);
	sector_scan_radius = radius;
}

int get_terrain_3d_sector_scan_radius(void)
{
	return sector_scan_radius;
}

void set_terrain_3d_detail_fade_scale(float scale)
{
	// Takes effect at the next update_terrain_3d_detail_fade, which multiplies the fog distances
	// by it.
	detail_fade_scale = scale;
}

void initialise_terrain_3d_normals(void)
{
	// Sector data refers to these normals by number, so the order they are added in must not
	// change. Entries 0 to 239 are ten rings of 24, 240 points straight up, 241 to 252 slope down
	// at 45 degrees and 253 points straight down.
	int n = 0;
	auto add = [&](float heading_degrees, float pitch_degrees) {
		const float h = heading_degrees * 3.14159265358979f / 180.0f, p = pitch_degrees * 3.14159265358979f / 180.0f;
		// Heading 0 looks along +z and 90 along +x. Ring 2, heading 6 is entry 2 * 24 + 6 = 54,
		// with pitch 18 and heading 90 degrees, or about (0.95, 0.31, 0).
		terrain_3d_normals[n++] = {std::cos(p) * std::sin(h), std::sin(p), std::cos(p) * std::cos(h)};
	};
	for (int ring = 0; ring < 10; ring++)
		for (int heading = 0; heading < 24; heading++)
			add((float)heading * 15.0f, (float)ring * 9.0f);
	add(0.0f, 90.0f);
	for (int heading = 0; heading < 12; heading++)
		add((float)heading * 30.0f, -45.0f);
	add(0.0f, -90.0f);
}

void initialise_terrain_3d(void)
{
	initialise_terrain_3d_type_textures();
	initialise_terrain_3d_polygon_drawers();
	initialise_terrain_3d_normals();
	register_terrain_3d_scene_functions();
	magnification_filter = D3DTFG_LINEAR;
	minification_filter = D3DTFN_LINEAR;
	// The trilinear setting is read only here, so d3d_state must hold it before this call, and a
	// later change needs another call.
	mip_filter = d3d_state.trilinear_filtering ? D3DTFP_LINEAR : D3DTFP_POINT;
}

void light_terrain_3d_normals(void)
{
	const light_colour ambient = ambient_3d_light.colour;
	for (int n = 0; n < TERRAIN_3D_NUMBER_OF_NORMALS; n++)
	{
		float red = ambient.red, green = ambient.green, blue = ambient.blue;
		int count = 0;
		// The limit counts every light walked, not just the directional ones, because the skip
		// below still runs the loop's increment.
		for (const light_3d *l = current_3d_lights; l && count < MAX_3D_FRAME_LIGHTS; l = l->next, count++)
		{
			if (l->type != LIGHT_3D_TYPE_DIRECTIONAL)
				continue;
			const vec3d &v = terrain_3d_normals[n];
			// The light's position serves as a direction pointing towards it. It is not normalised
			// here, so its length scales the light; a normal facing away gets nothing from it.
			const float d = v.x * l->position.x + v.y * l->position.y + v.z * l->position.z;
			if (d > 0.0f)
			{
				red += d * l->colour.red;
				green += d * l->colour.green;
				blue += d * l->colour.blue;
			}
		}
		terrain_light &t = terrain_light_table[n];
		// Lights add up before the limit: ambient 0.3 and two lights giving 0.5 each make 1.3,
		// stored as 1.0.
		t.red = std::min(red, 1.0f);
		t.green = std::min(green, 1.0f);
		t.blue = std::min(blue, 1.0f);
		t.colour = (std::uint32_t)make_d3d_colour_byte(t.red * 255.0f) << 16 | (std::uint32_t)make_d3d_colour_byte(t.green * 255.0f) << 8
			| (std::uint32_t)make_d3d_colour_byte(t.blue * 255.0f);
	}
}

void update_terrain_3d_detail_fade(void)
{
	// With fog from 1000 to 5000 and a scale of 0.7, the fade runs from 700 to 3500 and its range
	// is 2800.
	detail_fade_start = d3d_state.fog_start * detail_fade_scale;
	detail_fade_end = d3d_state.fog_end * detail_fade_scale;
	detail_fade_range = detail_fade_end - detail_fade_start;
	// Equal fog distances or a scale of 0 would otherwise make the point transform divide by zero.
	if (detail_fade_range == 0.0f)
		detail_fade_range = 1.0f;
}

// ---- a sector ----

namespace {

// The polygon loop for each kind of index and clipping: most polygons of a sector that
// needs clipping lie wholly off the screen or behind the eye, and are rejected here by
// their points' outcodes without a call. What the loop reads is held in locals.
template <bool WORD, bool UNCLIPPED>
void draw_sector_polygons(const terrain_3d_sector *sector, void (*select_type)(int type))
{
	const std::uint8_t *types = sector->surface_types;
	const std::uint8_t *points = sector->point_references;
	const std::uint8_t *const descriptors = sector->polygons;
	const std::uint8_t *const codes = point_outcodes;
	const int count = sector->number_of_polygons;
	// Starts the queue empty, so nothing left from an earlier sector is drawn with this one's
	// types.
	reset_terrain_3d_vertex_batches();
	select_type(*types);
	for (int i = 0; i < count; i++)
	{
		const unsigned descriptor = descriptors[i];
		// The top bit moves on to the next surface type and the low seven bits are the point
		// count: 0x84 means a new type and 4 points. The bit counts on the first polygon too,
		// where it moves past the type just selected.
		if (descriptor & 0x80)
		{
			types++;
			// Must come before select_type: the flush draws the old type's detail and leaves the
			// detail texture set, which the new selection then replaces.
			draw_terrain_3d_vertex_batches();
			select_type(*types);
		}
		const int n = (int)(descriptor & 0x7f);
		const std::uint8_t *const polygon = points;
		// The drawer is given only the point count and finds the polygon's indices through this
		// global.
		current_terrain_3d_polygon_points = polygon;
		// Advanced before any rejection, so a skipped polygon cannot put the following ones out of
		// step with their indices.
		points += n * (WORD ? 2 : 1);
		const terrain_type_3d &t = *current_terrain_type;
		if (!t.installed)
			continue;   // a type without drawers is not drawn
		int outcode = 0;
		if (!UNCLIPPED)
		{
			auto code = [&](int k) { return (int)codes[WORD ? (int)read_terrain_uint16(polygon + k * 2) : polygon[k]]; };
			// Starting from all bits set makes the AND work for any count. A descriptor with no
			// points keeps 0xff and is rejected.
			int all = 0xff, any = 0, k = 0;
			if (n >= 3)
			{
				// every face has three points at least: the first three without the loop
				const int a = code(0), b = code(1), c = code(2);
				all = a & b & c;
				any = a | b | c;
				k = 3;
			}
			for (; k < n; k++)
			{
				const int c = code(k);
				all &= c;
				any |= c;
			}
			// A bit left in the AND means every point is beyond the same edge or plane. LEFT,
			// LEFT|TOP, LEFT leaves LEFT and is skipped; LEFT, 0, RIGHT leaves 0, and its OR sends
			// it to the clipped drawer.
			if (all)
				continue;
			outcode = any;
			// Reached only by polygons that survive the test, so a type whose polygons are all
			// rejected never has its texture set.
			commit_queued_d3d_states();
		}
		terrain_polygon_drawer drawer = outcode ? (WORD ? t.clipped_word : t.clipped_byte) : (WORD ? t.unclipped_word : t.unclipped_byte);
		if (drawer)
			drawer(n);
	}
}

}  // namespace

void draw_terrain_3d_sector_polygons(const terrain_3d_sector *sector, bool unclipped, void (*select_type)(int type))
{
	// The index width and the clipping are settled once per sector by choosing one of four
	// instances, which keeps both tests out of the polygon loop. The sector's points must already
	// be in the shared arrays.
	const bool word = get_terrain_3d_sector_uses_word_indices(sector);
	if (word)
		(unclipped ? draw_sector_polygons<true, true> : draw_sector_polygons<true, false>)(sector, select_type);
	else
		(unclipped ? draw_sector_polygons<false, true> : draw_sector_polygons<false, false>)(sector, select_type);
}

void draw_terrain_3d_sector(int column, int row, int clipping, int monochrome)
{
	const terrain_3d_sector *sector = get_terrain_3d_sector_record(column, row);
	// Set before anything is drawn, since the polygon drawers take no sector argument.
	current_terrain_3d_sector = sector;
	set_fpu_precision_single();
	transform_sector_points(sector, column, row, clipping, monochrome);
	set_fpu_precision_double();
	set_sector_render_states();
	d3d_zbuffer_constant = sector_depth_offset;

	const bool unclipped = clipping == TERRAIN_3D_SECTOR_UNCLIPPED;
	draw_terrain_3d_sector_polygons(sector, unclipped, unclipped ? select_type_at_once : select_queued_type);
	d3d_zbuffer_constant = 1.0;
	// The loop flushes detail only when a type changes, so the last type's batches are still
	// waiting here.
	draw_terrain_3d_vertex_batches();
	set_d3d_render_state(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
}

namespace {

void draw_point_lit_sector(int column, int row, int clipping)
{
	const terrain_3d_sector *sector = get_terrain_3d_sector_record(column, row);
	current_terrain_3d_sector = sector;
	// Run for the positions and outcodes; the colour, alpha and fog it writes are replaced below.
	transform_sector_points(sector, column, row, clipping, 0);
	// one intensity per point from the point lights, no fog and no detail layer
	const std::uint8_t *shade = sector->normal_changes;
	// The eye is not subtracted here, because the points are compared with the lights' own
	// positions.
	const float ox = (float)(column * TERRAIN_3D_SECTOR_SIDE_LENGTH + 1024), oz = (float)(row * TERRAIN_3D_SECTOR_SIDE_LENGTH + 1024);
	for (int i = 0; i < sector->number_of_points; i++)
	{
		const unsigned word = get_terrain_3d_point_height_word(sector, i);
		if (i > 0 && (word & 0x8000))
			shade++;
		const vec3d p = {ox + (float)get_terrain_3d_point_x(sector, i) / 16.0f, decode_terrain_3d_height(word), oz + (float)get_terrain_3d_point_z(sector, i) / 16.0f};
		float intensity = 0.0f;
		int count = 0;
		for (const light_3d *l = current_3d_lights; l && count < MAX_3D_FRAME_LIGHTS; l = l->next, count++)
		{
			if (l->type != LIGHT_3D_TYPE_POINT)
				continue;
			vec3d to = {l->position.x - p.x, l->position.y - p.y, l->position.z - p.z};
			const float distance = std::sqrt(to.x * to.x + to.y * to.y + to.z * to.z);
			// The stored radius is used as a squared distance: a value of 10000 reaches 100 units.
			const float reach = std::sqrt(l->radius);
			// The zero test protects the division by distance below.
			if (distance <= 0.0f || distance >= reach)
				continue;
			const vec3d &n = terrain_3d_normals[*shade];
			const float d = (n.x * to.x + n.y * to.y + n.z * to.z) / distance;
			// Falls off linearly to nothing at the reach: facing 0.8 at distance 25 of 100 adds
			// 0.8 * 0.75 = 0.6 times the light's red. Red alone sets the strength, as the result
			// is a grey.
			if (d > 0.0f)
				intensity += d * (1.0f - distance / reach) * l->colour.red;
		}
		const std::uint8_t grey = (std::uint8_t)make_d3d_colour_byte(std::clamp(intensity, 0.0f, 1.0f) * 255.0f);
		terrain_point_record &r = terrain_point_records[i];
		r.red = r.green = r.blue = grey;
		r.alpha = 0;
		r.fog = 255;
	}
	set_sector_render_states();
	d3d_zbuffer_constant = sector_depth_offset;
	draw_terrain_3d_sector_polygons(sector, clipping == TERRAIN_3D_SECTOR_UNCLIPPED, select_queued_type);
	// Empties the queue without drawing it.
	reset_terrain_3d_vertex_batches();
	d3d_zbuffer_constant = 1.0;
	set_d3d_render_state(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
}

}  // namespace

void draw_terrain_3d_sector_point_lit(int column, int row)
{
	draw_point_lit_sector(column, row, TERRAIN_3D_SECTOR_CLIPPED);
}

void draw_terrain_3d_sector_point_lit_unclipped(int column, int row)
{
	draw_point_lit_sector(column, row, TERRAIN_3D_SECTOR_UNCLIPPED);
}

// ---- the detail batches ----

void reset_terrain_3d_vertex_batches(void)
{
	// Only the counts are cleared; old vertices stay in the array until overwritten.
	batch_vertex_count = 0;
	batch_count = 0;
}

tl_vertex *get_terrain_3d_vertex_batch_vertices(void)
{
	// The caller writes its vertices here and then adds the batch, which moves this position on.
	// Until it is added, a second call returns the same place.
	return batch_vertices + batch_vertex_count;
}

void make_room_in_terrain_3d_vertex_batches(int vertex_count)
{
	// Filling the queue exactly is allowed: 2040 queued and 8 more fit, while 9 more draw the
	// queue first. One batch must not itself exceed TERRAIN_3D_BATCH_VERTICES, since drawing the
	// queue cannot make room for it.
	if (batch_vertex_count + vertex_count > TERRAIN_3D_BATCH_VERTICES || batch_count >= TERRAIN_3D_BATCHES)
	{
		draw_terrain_3d_vertex_batches();
		// the type's own texture again for the rest of its run
		if (current_terrain_type)
			set_d3d_texture(0, get_d3d_hardware_texture(current_terrain_type->texture));
	}
}

void add_terrain_3d_vertex_fan_batch(int vertex_count, system_texture *texture)
{
	add_batch(0, vertex_count, texture);
}

void add_terrain_3d_vertex_strip_batch(int vertex_count, system_texture *texture)
{
	add_batch(1, vertex_count, texture);
}

int get_terrain_3d_vertex_batch_count(void)
{
	return batch_count;
}

void draw_terrain_3d_vertex_batches(void)
{
	// With nothing queued the render states and the texture are left untouched.
	if (batch_count == 0)
		return;
	set_d3d_translucent_render_states();
	set_d3d_texture(0, get_d3d_hardware_texture(batch_texture));
	const tl_vertex *source = batch_vertices;
	for (int b = 0; b < batch_count; b++)
	{
		const int n = batches[b].vertex_count;
		// The write position is asked for again for each batch, since each is committed separately
		// as its own fan or strip.
		tl_vertex *v = get_d3d_triangle_vertices();
		std::copy(source, source + n, v);
		if (batches[b].kind == 0)
			commit_d3d_triangle_fan(n);
		else
			commit_d3d_triangle_strip(n);
		source += n;
	}
	// The opaque states are put back but the detail texture stays selected, so a caller with more
	// polygons to draw must select its own again.
	set_d3d_opaque_render_states();
	reset_terrain_3d_vertex_batches();
}
