#pragma once
// Rasterizer internals shared by its source files.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include <emmintrin.h>

#include "engine/platform/raster/raster.h"

struct raster_free
{
	void operator()(void *p) const { std::free(p); }
};

struct raster_texture_level
{
	int width;
	int height;
	int width_mask;     // width - 1 when a power of two, else -1
	int height_mask;
	// Zero until written; from calloc, so large levels cost no clearing pass.
	std::unique_ptr<std::uint16_t[], raster_free> texels;
	// The texels expanded to 0xAARRGGBB for filtering; made from them, never cleared first.
	std::unique_ptr<std::uint32_t[]> argb;
	// Power-of-two levels again with one more texel a row, the row's first, and one more
	// row, the first: a wrapped bilinear sample reads its two neighbours in a row with one
	// load, and the row below at the same index a row on. The top bit of every channel is
	// flipped (signed bytes for the spans' byte multiplies). Null otherwise.
	std::unique_ptr<std::uint32_t[]> argb_padded;
};

struct raster_texture
{
	int format;
	int level_count;
	std::uint32_t version;   // new at every change, unique across textures
	bool expanded;           // argb and argb_padded hold the current texels
	raster_texture_level levels[RASTER_MAX_TEXTURE_LEVELS];
};

// Makes the expanded copies of a texture that has none yet (before its first use).
void raster_expand_texture(raster_texture *texture);
// A texture being destroyed leaves the current state.
void raster_forget_texture(const raster_texture *texture);

enum
{
	RASTER_SUBPIXEL_BITS = 4,
	RASTER_SUBPIXEL = 1 << RASTER_SUBPIXEL_BITS,
	RASTER_TILE_WIDTH = 128,     // a multiple of the longest span segment
	RASTER_TILE_HEIGHT = 128,   // the most rows a tile has; fewer on small targets
	RASTER_MIN_TILE_HEIGHT = 16,
	RASTER_MAX_WORKERS = 64,
	RASTER_SEGMENT = 16,        // the usual span segment
	RASTER_LONGEST_SEGMENT = 128,   // where 1/w hardly changes along rows; at most a tile's width
};

// Interpolated channels, each divided by w (multiplied by rhw) for perspective.
enum raster_channel
{
	RASTER_CHANNEL_Q,
	RASTER_CHANNEL_U,
	RASTER_CHANNEL_V,
	RASTER_CHANNEL_B,
	RASTER_CHANNEL_G,
	RASTER_CHANNEL_R,
	RASTER_CHANNEL_A,
	RASTER_CHANNEL_SB,
	RASTER_CHANNEL_SG,
	RASTER_CHANNEL_SR,
	RASTER_CHANNEL_FOG,
	NUM_RASTER_CHANNELS
};

// Fixed-point channels of an affine triangle: z in 1/2^28, texels and colours in 1/65536.
enum raster_affine_channel
{
	RASTER_AFFINE_Z,
	RASTER_AFFINE_U,
	RASTER_AFFINE_V,
	RASTER_AFFINE_U1,
	RASTER_AFFINE_V1,
	RASTER_AFFINE_B,   // b, g, r, a, then specular b, g, r and fog
	NUM_RASTER_AFFINE_CHANNELS = RASTER_AFFINE_B + 8
};

// n / d rounded up, for d > 0.
inline std::int64_t raster_ceil_div(std::int64_t n, std::int64_t d)
{
	// A 32-bit divide where the values fit is several times quicker.
	std::int64_t q = n == (std::int32_t)n && d == (std::int32_t)d ? (std::int64_t)((std::int32_t)n / (std::int32_t)d) : n / d;
	if (q * d < n)
		q++;
	return q;
}

// An edge stepped down the rows in exact integers. On the row it starts on, it crosses
// x = q + r / d pixels with r in (-d, 0], so q is the first pixel centre at or right of it;
// each row below moves it by step_q + step_r / d with step_r in [0, d).
struct raster_edge_step
{
	std::int32_t q, r, step_q, step_r, d;
};

// A triangle ready for scan conversion: a record's start, which every primitive has (a
// line's, a point's or a clear's only its kind and block). Records are packed in their
// chunk at the size their kind needs: a frame writes one per triangle and reads it back
// from every tile the triangle touches. The planes follow: at RASTER_STAMP_PLANES bytes
// for a stamp, RASTER_EDGE_PLANES after the edges otherwise.
struct raster_triangle_setup
{
	// Left unset: a frame's records are all written by set-up, and clearing them when the
	// buffer grows cost more than the first frame's drawing.
	raster_triangle_setup() {}

	std::uint8_t kind;  // the primitive's kind, so tiles need not read the primitive
	bool long_edge_left;
	bool affine;
	std::uint8_t stamp; // RASTER_ONE_STAMP or RASTER_FOUR_STAMPS: pixels from set-up, no edges
	std::uint32_t block;
	int row_first;      // first row drawn
	int row_split;      // first row below the middle vertex
	int row_end;        // one past the last row
	union
	{
		// The long and upper edges start on row_first, the lower one on row_split.
		struct
		{
			raster_edge_step long_edge, upper_edge, lower_edge;
		};
		// A stamp's pixels, the same the edges would give, tested directly; stamp_x is a
		// multiple of four. One stamp: bit 4 r + c of stamp_mask is row row_first + r,
		// column stamp_x + c. Four: bit 8 r + c of the two words (raster_stamp_bits).
		struct
		{
			std::uint32_t stamp_mask;
			int stamp_x;
			std::uint32_t stamp_mask_below;   // four stamps: rows 4 to 7
		};
	};
};

enum
{
	RASTER_ONE_STAMP = 1,     // inside four rows and four columns from a multiple of four
	RASTER_FOUR_STAMPS = 2,   // inside eight rows and eight columns from a multiple of four
};

// The pixels of four stamps: bit 8 r + c for row row_first + r, column stamp_x + c.
inline std::uint64_t raster_stamp_bits(const raster_triangle_setup &s)
{
	return (std::uint64_t)s.stamp_mask_below << 32 | s.stamp_mask;
}

inline void raster_set_stamp_bits(raster_triangle_setup &s, std::uint64_t bits)
{
	s.stamp_mask = (std::uint32_t)bits;
	s.stamp_mask_below = (std::uint32_t)(bits >> 32);
}

enum
{
	RASTER_RECORD_ALIGN = 16,   // records start at multiples of it: the planes' vector loads stay in lines
	RASTER_KIND_RECORD = 16,    // a line's, a point's or a clear's record
	RASTER_STAMP_PLANES = 32,
	RASTER_EDGE_PLANES = (int)sizeof(raster_triangle_setup),
};
static_assert(offsetof(raster_triangle_setup, stamp_mask_below) + sizeof(std::uint32_t) <= RASTER_STAMP_PLANES && RASTER_EDGE_PLANES % RASTER_RECORD_ALIGN == 0,
	"the planes after the stamp or the edges");

// Four fixed-point channels side by side: value(x, y) = base + dx x + dy y, the bases'
// low 32 bits.
struct raster_affine_group
{
	std::int32_t base[4], dx[4], dy[4];
};
struct raster_affine_plane
{
	std::int32_t base, dx, dy;
};

// Where perspective changes nothing visible, values are stepped straight across the
// triangle in fixed point. Set-up writes what the block's state reads and no more: z, u
// and v, the levels, then the colours with Gouraud shading or the flat ones without, then
// the second level's v where two levels are blended.
struct raster_affine_planes
{
	raster_affine_group zuv;   // z, u and v (zero untextured), the second level's u
	int level0, level1, filter;
	std::uint32_t mip_blend;
	union
	{
		raster_affine_group colours[2];   // diffuse b, g, r, a; specular b, g, r and fog
		struct
		{
			std::uint32_t flat_diffuse, flat_specular;
		};
	};
};
constexpr int raster_affine_colours_end(bool gouraud)
{
	return gouraud ? (int)sizeof(raster_affine_planes) : (int)offsetof(raster_affine_planes, colours) + RASTER_RECORD_ALIGN;
}

// A perspective triangle's planes, each channel divided by w (multiplied by rhw): the
// colours only with Gouraud shading.
struct raster_perspective_planes
{
	float z[3];         // value at the origin, d/dx, d/dy
	int segment;        // span segment length: shorter where the perspective is strong
	std::uint32_t flat_diffuse, flat_specular;
	float plane[NUM_RASTER_CHANNELS][3];
};
constexpr int raster_perspective_end(bool gouraud)
{
	return gouraud ? (int)sizeof(raster_perspective_planes) : (int)offsetof(raster_perspective_planes, plane[RASTER_CHANNEL_B]);
}

// The most bytes a record takes, rounded.
constexpr int RASTER_MAX_RECORD = RASTER_EDGE_PLANES + (int)sizeof(raster_affine_planes) + RASTER_RECORD_ALIGN > RASTER_EDGE_PLANES + (int)sizeof(raster_perspective_planes)
	? RASTER_EDGE_PLANES + (int)sizeof(raster_affine_planes) + RASTER_RECORD_ALIGN
	: (RASTER_EDGE_PLANES + (int)sizeof(raster_perspective_planes) + RASTER_RECORD_ALIGN - 1) / RASTER_RECORD_ALIGN * RASTER_RECORD_ALIGN;

inline int raster_planes_at(const raster_triangle_setup &s)
{
	return s.stamp ? RASTER_STAMP_PLANES : RASTER_EDGE_PLANES;
}
inline const raster_affine_planes &raster_affine(const raster_triangle_setup &s)
{
	return *reinterpret_cast<const raster_affine_planes *>(reinterpret_cast<const char *>(&s) + raster_planes_at(s));
}
// The second level's v, after the colours.
inline const raster_affine_plane &raster_affine_v1(const raster_affine_planes &a, bool gouraud)
{
	return *reinterpret_cast<const raster_affine_plane *>(reinterpret_cast<const char *>(&a) + raster_affine_colours_end(gouraud));
}
inline raster_affine_plane &raster_affine_v1(raster_affine_planes &a, bool gouraud)
{
	return *reinterpret_cast<raster_affine_plane *>(reinterpret_cast<char *>(&a) + raster_affine_colours_end(gouraud));
}
inline const raster_perspective_planes &raster_perspective(const raster_triangle_setup &s)
{
	return *reinterpret_cast<const raster_perspective_planes *>(reinterpret_cast<const char *>(&s) + raster_planes_at(s));
}

// Room for any one record (tests, benchmarks).
struct raster_record_room
{
	alignas(64) unsigned char bytes[RASTER_MAX_RECORD];
	raster_triangle_setup &setup(void) { return *reinterpret_cast<raster_triangle_setup *>(bytes); }
};

// A chunk's records: record i starts RASTER_RECORD_ALIGN places[i] bytes into bytes and
// ends where record i + 1 starts.
struct raster_records
{
	const unsigned char *bytes;
	const std::uint16_t *places;
};
inline const raster_triangle_setup &raster_record(const raster_records &r, int i)
{
	return *reinterpret_cast<const raster_triangle_setup *>(r.bytes + (std::size_t)r.places[i] * RASTER_RECORD_ALIGN);
}

struct raster_tile_context;
struct raster_state_block;
// The columns [x0, x1) a triangle covers on one row of a tile; empty when x0 >= x1.
struct raster_row_extent
{
	int x0, x1;
};
// Draws the rows [y_first, y_end) of a triangle in a tile; rows[0] is y_first's.
using raster_span_function = void (*)(const raster_tile_context &tile, const raster_state_block &block,
	const struct raster_triangle_setup &setup, int y_first, int y_end, const raster_row_extent *rows);
// Draws record entries[0] and the entries after it while they are affine triangles of
// this block, up to count; returns how many it drew (at least the first, which must be
// one). What depends on the block alone is made once for them all.
using raster_affine_run_function = int (*)(const raster_tile_context &tile, const raster_state_block &block,
	const raster_records &records, const std::uint16_t *entries, int count);
// A record's kind for triangles (lines, points and clears have others).
constexpr std::uint8_t RASTER_KIND_TRIANGLE = 0;

// Sets a triangle up from its corners snapped to subpixels and its vertices, in a record
// with room for RASTER_MAX_RECORD bytes; returns the bytes it took.
using raster_setup_function = int (*)(const std::int32_t *sx, const std::int32_t *sy, const raster_vertex *v,
	const raster_state_block &block, raster_triangle_setup &s);

// The state of one primitive with what is worked out from it once.
struct raster_state_block
{
	raster_state state;
	bool texture_colour;   // colour modulated by the texture
	bool texture_alpha;    // alpha modulated by the texture
	int z_mode;            // 0 no test, 1 less, 2 less-equal, 3 always
	bool z_write;
	raster_span_function span;         // perspective triangles
	raster_affine_run_function affine_run;
	raster_setup_function setup;
};

// The mip levels and filter chosen for a texel footprint.
struct raster_level_choice
{
	int level0, level1;
	int filter;
	std::uint32_t blend;   // 0..256 weight of level1; 0 when one level is read
};

// Fragment values of one pixel of a line or point.
struct raster_fragment
{
	float z;
	float u, v;
	int r, g, b, a;
	int sr, sg, sb;
	int fog;
};

// The target rectangle one tile owns.
struct raster_tile_context
{
	const raster_target *target;
	int x0, y0, x1, y1;
};

// A block's spans: rows of any triangle, and runs of affine triangles.
struct raster_span_functions
{
	raster_span_function span;
	raster_affine_run_function affine_run;
};

raster_span_functions raster_select_span_functions(const raster_state_block &block);
// Tests: every triangle drawn alone, not in runs of the same block, from the next frame on.
void raster_draw_triangles_alone(bool alone);
// The set-up for a block's state (its texture, shading, highlights, fog and filters).
raster_setup_function raster_select_setup_function(const raster_state_block &block);
// Tests: set-up that reads the state triangle by triangle, chooses levels for every
// textured triangle and makes every colour plane, for blocks made from now on.
void raster_use_reference_setup(bool reference);
// Tests: with false, the smallest triangles get their rows from the edges and affine
// ones are drawn in blocks of two rows like the others instead of in one stamp of four
// rows (AVX2 spans), from the next frame on.
void raster_use_stamps(bool stamps);
extern bool raster_stamps_enabled;
// Tests: the generic spans and set-up even where AVX2 is there, for primitives recorded
// from now on.
void raster_use_generic_spans(bool generic);
// Tests: the rows of a tile from the next frame on, a power of two from
// RASTER_MIN_TILE_HEIGHT to RASTER_TILE_HEIGHT; 0 chooses them by the target and workers.
void raster_set_tile_rows(int rows);
void raster_draw_fragment(const raster_tile_context &tile, const raster_state_block &block, int x, int y, const raster_fragment &fragment);

std::uint32_t raster_convert_texel(int format, std::uint16_t texel);

// The worker pool: runs fn(arg, i) for i in [0, count) on the workers and the caller.
void raster_parallel_for(int count, void (*fn)(void *arg, int index), void *arg);
// The same with items made while it runs: the workers start on fn(arg, i) for i below
// the count given to raster_make_available while the caller goes on; raster_close_job
// makes [0, count) available, runs what is left on the caller too and returns when all
// are done. Without pool threads everything runs in raster_close_job.
void raster_open_job(void (*fn)(void *arg, int index), void *arg);
void raster_make_available(int count);
void raster_close_job(int count);
// The calling thread's place in the pool: 0 for the caller, 1 to the worker count - 1 for
// the pool's threads, the same from one job to the next.
int raster_thread_index(void);

// Record i asked for ahead of its use.
inline void raster_prefetch_record(const raster_records &r, int i)
{
	const char *start = (const char *)r.bytes + (std::size_t)r.places[i] * RASTER_RECORD_ALIGN;
	const char *end = (const char *)r.bytes + (std::size_t)r.places[i + 1] * RASTER_RECORD_ALIGN;
	for (const char *line = start; line < end; line += 64)
		__builtin_prefetch(line);
	// The last line when the record starts in one and ends in another a line on.
	__builtin_prefetch(end - 1);
}

// An edge moved rows_down rows below its first row (see raster_edge_step).
inline raster_edge_step raster_edge_below(const raster_edge_step &e, int rows_down)
{
	raster_edge_step moved = e;
	if (rows_down > 0)
	{
		// The remainders' sum carries whole pixels into q; one divide, not a row loop.
		const std::int64_t remainder = e.r + (std::int64_t)rows_down * e.step_r;
		std::int64_t carry = 0;
		if (remainder > 0)
		{
			const std::int64_t t = remainder + e.d - 1;
			carry = t <= INT32_MAX ? (std::int64_t)((std::int32_t)t / e.d) : t / e.d;
		}
		moved.q = (std::int32_t)(e.q + (std::int64_t)rows_down * e.step_q + carry);
		moved.r = (std::int32_t)(remainder - carry * e.d);
	}
	return moved;
}

// A left and a right edge side by side for raster_walk_row_pairs: the low two lanes of
// each hold the left edge's value and the right one's.
struct raster_edge_lanes
{
	__m128i q, r, step_q, step_r, d;
};

inline raster_edge_lanes raster_lanes_of_edges(const raster_edge_step &left, const raster_edge_step &right)
{
	static_assert(sizeof(raster_edge_step) == 20, "q, r, step_q and step_r in one load");
	const __m128i l = _mm_loadu_si128((const __m128i *)&left), r = _mm_loadu_si128((const __m128i *)&right);
	const __m128i values = _mm_unpacklo_epi32(l, r), steps = _mm_unpackhi_epi32(l, r);
	return {values, _mm_srli_si128(values, 8), steps, _mm_srli_si128(steps, 8), _mm_unpacklo_epi32(_mm_cvtsi32_si128(left.d), _mm_cvtsi32_si128(right.d))};
}

// A left and a right edge's crossings on a row and the next (lanes 0 and 1, then 2 and 3)
// from e's row, and their step of two rows with its remainder back in [0, d): one carry a
// step still settles it.
struct raster_row_pair_lanes
{
	__m128i q, r, step_q, step_r, d;
};

inline raster_row_pair_lanes raster_row_pairs_of(const raster_edge_lanes &e)
{
	const __m128i zero = _mm_setzero_si128(), d1 = _mm_unpacklo_epi64(e.d, e.d);
	// The second row's crossings.
	__m128i q1 = _mm_add_epi32(e.q, e.step_q), r1 = _mm_add_epi32(e.r, e.step_r);
	const __m128i carry1 = _mm_cmpgt_epi32(r1, zero);
	q1 = _mm_sub_epi32(q1, carry1);
	r1 = _mm_sub_epi32(r1, _mm_and_si128(d1, carry1));
	__m128i step_r2 = _mm_add_epi32(e.step_r, e.step_r);
	const __m128i over = _mm_cmpgt_epi32(step_r2, _mm_sub_epi32(d1, _mm_set1_epi32(1)));
	const __m128i step_q2 = _mm_sub_epi32(_mm_add_epi32(e.step_q, e.step_q), over);
	step_r2 = _mm_sub_epi32(step_r2, _mm_and_si128(d1, over));
	return {_mm_unpacklo_epi64(e.q, q1), _mm_unpacklo_epi64(e.r, r1), _mm_unpacklo_epi64(step_q2, step_q2), _mm_unpacklo_epi64(step_r2, step_r2), d1};
}

// Rows [i, count) of raster_walk_row_pairs, p's lanes at row i; widths' words 0 and 2 hold
// the widest so far.
inline void raster_finish_row_pairs(raster_edge_lanes &e, raster_row_pair_lanes p, raster_row_extent *rows, int i, int count, __m128i clip_low,
	__m128i clip_high, __m128i widths, int &widest)
{
	const __m128i zero = _mm_setzero_si128();
	__m128i q = p.q, r = p.r;
	for (; i + 2 <= count; i += 2)
	{
		// Words: left and right of the first row, of the second, then the same again.
		const __m128i x = _mm_min_epi16(_mm_max_epi16(_mm_packs_epi32(q, q), clip_low), clip_high);
		_mm_storeu_si128((__m128i *)(rows + i), _mm_srai_epi32(_mm_unpacklo_epi16(x, x), 16));
		widths = _mm_max_epi16(widths, _mm_subs_epi16(_mm_srli_epi32(x, 16), x));
		q = _mm_add_epi32(q, p.step_q);
		r = _mm_add_epi32(r, p.step_r);
		const __m128i carry = _mm_cmpgt_epi32(r, zero);
		q = _mm_sub_epi32(q, carry);
		r = _mm_sub_epi32(r, _mm_and_si128(p.d, carry));
	}
	if (i < count)
	{
		// The last row alone, from the first row's lanes; the row after it is in the second's.
		const __m128i x = _mm_min_epi16(_mm_max_epi16(_mm_packs_epi32(q, q), clip_low), clip_high);
		_mm_storel_epi64((__m128i *)(rows + i), _mm_srai_epi32(_mm_unpacklo_epi16(x, x), 16));
		widths = _mm_max_epi16(widths, _mm_and_si128(_mm_subs_epi16(_mm_srli_epi32(x, 16), x), _mm_cvtsi32_si128(0xFFFF)));
		q = _mm_srli_si128(q, 8);
		r = _mm_srli_si128(r, 8);
	}
	e.q = q;
	e.r = r;
	const int w0 = (std::int16_t)_mm_extract_epi16(widths, 0), w1 = (std::int16_t)_mm_extract_epi16(widths, 2);
	widest = w0 > widest ? w0 : widest;
	widest = w1 > widest ? w1 : widest;
}

// The rows of a left and a right edge for count rows (at least one) into rows, two rows at
// a time: lanes 0 and 1 hold a row's crossings, lanes 2 and 3 the next row's, stepped two
// rows at once. Columns are clipped to the tile and the widths taken in 16-bit words: a
// crossing lies between its edge's corners, inside the coordinate range. Raises widest to the widest row's
// width; e's q and r are left at the row after the last.
inline void raster_walk_row_pairs(raster_edge_lanes &e, raster_row_extent *rows, int count, __m128i clip_low, __m128i clip_high, int &widest)
{
	raster_finish_row_pairs(e, raster_row_pairs_of(e), rows, 0, count, clip_low, clip_high, _mm_setzero_si128(), widest);
}

// raster_walk_rows' walk of a stretch of rows between the same two edges.
struct raster_row_pairs
{
	static void walk(raster_edge_lanes &e, raster_row_extent *rows, int count, __m128i clip_low, __m128i clip_high, int &widest)
	{
		raster_walk_row_pairs(e, rows, count, clip_low, clip_high, widest);
	}
};

// A tile's columns as the walk clips its rows to them, in the words of
// raster_walk_row_pairs: the left column's bound, then the right one's. The same for every
// triangle of the tile, so made once for a run of them.
struct raster_row_clip
{
	__m128i low, high;
};

inline raster_row_clip raster_row_clip_of(const raster_tile_context &tile)
{
	// Columns beyond 16 bits are cut there: no crossing reaches them, so the rows are
	// empty either way.
	auto word = [](int column) { return (std::uint32_t)(std::uint16_t)(column < INT16_MIN ? INT16_MIN : column > INT16_MAX ? INT16_MAX : column); };
	return {_mm_set1_epi32((std::int32_t)(word(INT16_MIN) << 16 | word(tile.x0))), _mm_set1_epi32((std::int32_t)(word(tile.x1) << 16 | word(INT16_MAX)))};
}

// The rows [first, end) of a triangle between two edges into rows, clipped to the tile's
// columns; returns the widest row's width. WALK walks the rows between two edges (see
// raster_row_pairs).
template <bool LONG_EDGE_LEFT, typename WALK = raster_row_pairs>
inline int raster_walk_rows(const raster_row_clip &clip, const raster_triangle_setup &s, raster_row_extent *rows, int y_first, int y_end)
{
	const bool upper = y_first < s.row_split;
	int widest = 0;
	const int split = upper ? (s.row_split < y_end ? s.row_split : y_end) : y_first;
	const __m128i clip_low = clip.low, clip_high = clip.high;
	// The edges as they are recorded where the triangle starts in this tile, else walked
	// down to its first row here.
	const raster_edge_step &first_short = upper ? s.upper_edge : s.lower_edge;
	const int long_down = y_first - s.row_first, short_down = upper ? long_down : y_first - s.row_split;
	const raster_edge_step *long_edge = &s.long_edge, *short_edge = &first_short;
	raster_edge_step walked[2];
	if (long_down > 0 || short_down > 0)
	{
		walked[0] = raster_edge_below(s.long_edge, long_down);
		walked[1] = raster_edge_below(first_short, short_down);
		long_edge = &walked[0];
		short_edge = &walked[1];
	}
	raster_edge_lanes e = LONG_EDGE_LEFT ? raster_lanes_of_edges(*long_edge, *short_edge) : raster_lanes_of_edges(*short_edge, *long_edge);
	if (split > y_first)
		WALK::walk(e, rows, split - y_first, clip_low, clip_high, widest);
	if (split < y_end)
	{
		if (upper)
		{
			// The lower edge from its first row takes the upper one's lanes.
			const raster_edge_lanes lower = LONG_EDGE_LEFT ? raster_lanes_of_edges(s.long_edge, s.lower_edge) : raster_lanes_of_edges(s.lower_edge, s.long_edge);
			// Lane 0 is the left edge's, lane 1 the right one's.
			const __m128i short_lane = LONG_EDGE_LEFT ? _mm_setr_epi32(0, -1, 0, 0) : _mm_setr_epi32(-1, 0, 0, 0);
			auto take = [&](__m128i kept, __m128i taken) { return _mm_or_si128(_mm_andnot_si128(short_lane, kept), _mm_and_si128(short_lane, taken)); };
			e = {take(e.q, lower.q), take(e.r, lower.r), take(e.step_q, lower.step_q), take(e.step_r, lower.step_r), take(e.d, lower.d)};
		}
		WALK::walk(e, rows + (split - y_first), y_end - split, clip_low, clip_high, widest);
	}
	return widest;
}

// A stamp's rows [y_first, y_end) in a tile as raster_walk_rows gives them.
inline int raster_stamp_rows(const raster_tile_context &tile, const raster_triangle_setup &s, raster_row_extent *rows, int y_first, int y_end)
{
	const int width = s.stamp == RASTER_FOUR_STAMPS ? 8 : 4;
	const std::uint64_t bits = (s.stamp == RASTER_FOUR_STAMPS ? raster_stamp_bits(s) : s.stamp_mask) >> width * (y_first - s.row_first);
	int widest = 0;
	for (int i = 0; i < y_end - y_first; i++)
	{
		// A row's pixels are one run of bits; an empty row has no columns.
		const unsigned row = (unsigned)(bits >> width * i) & ((1u << width) - 1);
		int x0 = s.stamp_x + (row ? __builtin_ctz(row) : 0), x1 = s.stamp_x + (row ? 32 - __builtin_clz(row) : 0);
		x0 = x0 > tile.x0 ? x0 : tile.x0;
		x1 = x1 < tile.x1 ? x1 : tile.x1;
		rows[i] = raster_row_extent{x0, x1};
		widest = x1 - x0 > widest ? x1 - x0 : widest;
	}
	return widest;
}

// The columns a triangle covers on each of its rows in a tile, from y_first (rows[0]) to
// y_end, and the widest row's width (0 where all are empty); -1 where it has no row there.
// clip is the tile's (raster_row_clip_of), WALK as raster_walk_rows takes it.
template <typename WALK = raster_row_pairs>
inline int raster_triangle_rows(const raster_tile_context &tile, const raster_row_clip &clip, const raster_triangle_setup &s, raster_row_extent *rows,
	int &y_first, int &y_end)
{
	y_first = s.row_first > tile.y0 ? s.row_first : tile.y0;
	y_end = s.row_end < tile.y1 ? s.row_end : tile.y1;
	if (y_first >= y_end)
		return -1;
	if (s.stamp)
		return raster_stamp_rows(tile, s, rows, y_first, y_end);
	return s.long_edge_left ? raster_walk_rows<true, WALK>(clip, s, rows, y_first, y_end) : raster_walk_rows<false, WALK>(clip, s, rows, y_first, y_end);
}

inline int raster_triangle_rows(const raster_tile_context &tile, const raster_triangle_setup &s, raster_row_extent *rows, int &y_first, int &y_end)
{
	return raster_triangle_rows(tile, raster_row_clip_of(tile), s, rows, y_first, y_end);
}
