// Triangle set-up, compiled once per instruction set (raster_span.cpp and
// raster_span_avx2.cpp) after the standard headers. Channels are worked out side by side
// in vector lanes; each lane gets the same IEEE operations as a channel on its own (no
// fused multiply-add in either build), so every build makes the same set-up.

namespace
{
typedef double double2 __attribute__((vector_size(16)));
typedef double double4 __attribute__((vector_size(32)));
typedef std::int64_t int64x2 __attribute__((vector_size(16)));
typedef std::int64_t int64x4 __attribute__((vector_size(32)));
typedef std::int32_t int32x2 __attribute__((vector_size(8)));
typedef std::int32_t int32x4 __attribute__((vector_size(16)));
typedef float float4 __attribute__((vector_size(16)));

// The snapped corners in pixels: the first one and the other two relative to it.
struct plane_frame
{
	double fx0, fy0, dx1, dy1, dx2, dy2, inv_area;
};

// What a block's state asks of set-up, the same for every triangle of the block: each
// block gets a set-up made for its kind, so the state costs its triangles nothing.
struct setup_kind
{
	bool textured;
	bool gouraud;
	bool specular;    // highlights (Gouraud only)
	bool fog;         // fog from the vertices (Gouraud only)
	bool one_level;   // textured, and level 0 read with one filter whatever the footprint
	bool reference;   // tests: footprints worked out and every colour plane made
};

// Channels' change per pixel across and down, before any scale. Vectors go by reference:
// the generic build has no registers for four doubles to pass them in.
template <typename D>
RASTER_INLINE void gradients(const plane_frame &f, const D &a0, const D &a1, const D &a2, D &dadx, D &dady)
{
	dadx = ((a1 - a0) * f.dy2 - (a2 - a0) * f.dy1) * f.inv_area;
	dady = ((a2 - a0) * f.dx1 - (a1 - a0) * f.dx2) * f.inv_area;
}

// The lanes whose steps stay under 2^30 and values at the origin under 2^50 (NaN fails):
// fixed point holds them.
template <typename D, typename I>
RASTER_INLINE void fixed_point_lanes(const D &dadx, const D &dady, const D &base, I &fits)
{
	const I magnitude = I{} + 0x7FFFFFFFFFFFFFFF;
	const D ax = (D)((I)dadx & magnitude), ay = (D)((I)dady & magnitude), ab = (D)((I)base & magnitude);
	fits = (ax < 1.0e9) & (ay < 1.0e9) & (ab < 1.0e15);
}

// Values at pixels fit 32 bits and the spans work modulo 2^32, so a base keeps its low
// 32 bits only.
RASTER_INLINE std::int32_t low_bits(double base) { return (std::int32_t)(std::uint32_t)(std::int64_t)base; }

// Fixed-point planes of four channels, known to fit.
RASTER_INLINE void store_fixed(raster_affine_group &g, const double4 &base, const double4 &dadx, const double4 &dady)
{
#if defined(RASTER_SPANS_AVX2)
	// Whole numbers under 2^51 plus 1.5 2^52 keep their low bits in the mantissa's.
	const __m256d whole = _mm256_add_pd(_mm256_round_pd((__m256d)base, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC), _mm256_set1_pd(6755399441055744.0));
	const __m128i low = _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(_mm256_castpd_si256(whole), _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6)));
	_mm_storeu_si128(reinterpret_cast<__m128i *>(g.base), low);
#else
	for (int i = 0; i < 4; i++)
		g.base[i] = low_bits(base[i]);
#endif
	const int32x4 ix = __builtin_convertvector(dadx, int32x4), iy = __builtin_convertvector(dady, int32x4);
	std::memcpy(g.dx, &ix, sizeof ix);
	std::memcpy(g.dy, &iy, sizeof iy);
}

// The bytes of a packed colour, b g r a.
RASTER_INLINE void colour_lanes(std::uint32_t colour, double4 &c)
{
#if defined(RASTER_SPANS_AVX2)
	c = (double4)_mm256_cvtepi32_pd(_mm_cvtepu8_epi32(_mm_cvtsi32_si128((int)colour)));
#else
	const int32x4 bytes = {(int)(colour & 255), (int)((colour >> 8) & 255), (int)((colour >> 16) & 255), (int)(colour >> 24)};
	c = __builtin_convertvector(bytes, double4);
#endif
}

// Two bytes of a packed colour, times q.
RASTER_INLINE double2 colour_pair(std::uint32_t colour, int shift, double q)
{
	return double2{(double)((colour >> shift) & 255), (double)((colour >> (shift + 8)) & 255)} * q;
}

// A corner's u, v, z and 1/w side by side, from the two halves of its vertex.
RASTER_INLINE float4 corner_lanes(const raster_vertex &x)
{
	static_assert(offsetof(raster_vertex, z) == 8 && offsetof(raster_vertex, rhw) == 12 && offsetof(raster_vertex, diffuse) == 16 &&
			offsetof(raster_vertex, u) == 24 && offsetof(raster_vertex, v) == 28 && sizeof(raster_vertex) == 32,
		"u and v after the colours, z and 1/w after the position");
	const __m128 position = _mm_loadu_ps(&x.x), colours = _mm_loadu_ps(reinterpret_cast<const float *>(&x.diffuse));
	return (float4)_mm_shuffle_ps(colours, position, _MM_SHUFFLE(3, 2, 3, 2));
}

// The edge from (xa, ya) down to (xb, yb) in subpixels, from the given row on. Exact
// integers: the coverage is the same whichever tile a row is drawn in.
inline __attribute__((always_inline)) raster_edge_step start_edge(std::int64_t xa, std::int64_t ya, std::int64_t xb, std::int64_t yb, int row)
{
	const std::int64_t dy = yb - ya, d = dy * RASTER_SUBPIXEL;
	// The crossing at the row's centre is n / d and the step a row down step / d. With
	// values under 2^40 a product with the double reciprocal is within one of either
	// quotient, and the remainder settles it: the usual correction without a branch, the
	// rest (a whole quotient the product misses by a hair) in the loops.
	const double reciprocal = 1.0 / (double)d;
	const std::int64_t n = xa * dy + ((std::int64_t)row * RASTER_SUBPIXEL - ya) * (xb - xa);
	std::int64_t q = (std::int64_t)((double)n * reciprocal);
	std::int64_t r = n - q * d;
	// Rounded up: r in (-d, 0].
	const std::int64_t over = -(std::int64_t)(r > 0);
	q -= over;
	r -= d & over;
	const std::int64_t step = (std::int64_t)RASTER_SUBPIXEL * (xb - xa);
	std::int64_t step_q = (std::int64_t)((double)step * reciprocal);
	std::int64_t step_r = step - step_q * d;
	// Rounded down: step_r in [0, d).
	const std::int64_t under = step_r >> 63;
	step_q += under;
	step_r += d & under;
	if (__builtin_expect(r <= -d || step_r >= d, 0))
	{
		while (r <= -d)
		{
			q--;
			r += d;
		}
		while (step_r >= d)
		{
			step_q++;
			step_r -= d;
		}
	}
	return raster_edge_step{(std::int32_t)q, (std::int32_t)r, (std::int32_t)step_q, (std::int32_t)step_r, (std::int32_t)d};
}

typedef std::uint16_t uint16x16 __attribute__((vector_size(32)));
typedef std::int16_t int16x16 __attribute__((vector_size(32)));

// The pixels of a triangle inside four rows from row_first and four columns from stamp_x,
// each centre tested against the edges its row's walk would take: on or right of the
// left one, left of the right one. An edge's value at a centre is dy times how far right
// of the edge it lies; under 2^14 here, so 16-bit lanes hold it exactly (and the
// corners' low 16 bits are enough). Bit 4 r + c for row row_first + r, column stamp_x + c.
constexpr uint16x16 stamp_across = {0, 16, 32, 48, 0, 16, 32, 48, 0, 16, 32, 48, 0, 16, 32, 48};
constexpr uint16x16 stamp_down = {0, 0, 0, 0, 16, 16, 16, 16, 32, 32, 32, 32, 48, 48, 48, 48};

// Rows above the middle corner's take the upper edge. Vectors go by reference, as in
// gradients.
RASTER_INLINE void stamp_rows_above(const raster_triangle_setup &s, int16x16 &above)
{
	constexpr int16x16 row = {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3};
	above = row < (std::int16_t)(s.row_split - s.row_first);
}

// The mask from the values of the short edge (upper or lower, as the row takes) and the
// longest one at the centres.
// Bit i for lane i inside, whatever row the lane stands for.
RASTER_INLINE std::uint32_t stamp_lanes_inside(const raster_triangle_setup &s, const int16x16 &short_edge, const int16x16 &longest)
{
	const int16x16 left = s.long_edge_left ? longest : short_edge, right = s.long_edge_left ? short_edge : longest;
	// Negative where left >= 0 and right < 0.
	const int16x16 inside = ~left & right;
	__m128i low, high;
	std::memcpy(&low, &inside, sizeof low);
	std::memcpy(&high, (const char *)&inside + sizeof low, sizeof high);
	return (std::uint32_t)_mm_movemask_epi8(_mm_packs_epi16(low, high));
}

RASTER_INLINE std::uint32_t stamp_mask(const raster_triangle_setup &s, const int16x16 &short_edge, const int16x16 &longest)
{
	const std::uint32_t rows = (1u << 4 * (s.row_end - s.row_first)) - 1;
	return stamp_lanes_inside(s, short_edge, longest) & rows;
}

#if defined(RASTER_SPANS_AVX2)
// The three edges side by side, upper (0 to 1), lower (1 to 2) and longest (0 to 2), from
// the corners (subpixels, top to bottom) in lanes 0 to 2 of xs and ys: at_dy has each
// one's value at the first centre in words 0 to 2 and its dy in 4 to 6, dx its dx in words
// 0 to 2, in both halves. Vectors go by reference, as in gradients.
RASTER_INLINE void stamp_edges(__m128i xs, __m128i ys, const raster_triangle_setup &s, std::int32_t stamp_x, __m256i &at_dy, __m256i &dx)
{
	// Words x0 y0 x1 y1 x2 y2, then the first centre's x and y.
	const __m128i corners = _mm_insert_epi16(_mm_insert_epi16(_mm_blend_epi16(xs, _mm_slli_epi32(ys, 16), 0xAA), stamp_x * RASTER_SUBPIXEL, 6),
		s.row_first * RASTER_SUBPIXEL, 7);
	// Each edge's start and end: x in words 0 to 2, y in words 4 to 6.
	const __m128i from = _mm_shuffle_epi8(corners, _mm_setr_epi8(0, 1, 4, 5, 0, 1, 0, 1, 2, 3, 6, 7, 2, 3, 2, 3));
	const __m128i to = _mm_shuffle_epi8(corners, _mm_setr_epi8(4, 5, 8, 9, 8, 9, 8, 9, 6, 7, 10, 11, 10, 11, 10, 11));
	const __m128i centre = _mm_shuffle_epi8(corners, _mm_setr_epi8(12, 13, 12, 13, 12, 13, 12, 13, 14, 15, 14, 15, 14, 15, 14, 15));
	const __m128i d = _mm_sub_epi16(to, from);   // dx | dy
	const __m128i products = _mm_mullo_epi16(_mm_sub_epi16(centre, from), _mm_shuffle_epi32(d, 0x4E));
	at_dy = _mm256_broadcastsi128_si256(_mm_blend_epi16(_mm_sub_epi16(products, _mm_shuffle_epi32(products, 0x4E)), d, 0xF0));
	dx = _mm256_broadcastsi128_si256(d);
}

// The corners as stamp_edges takes them.
RASTER_INLINE std::uint32_t stamp_pixels(__m128i xs, __m128i ys, const raster_triangle_setup &s, std::int32_t stamp_x)
{
	__m256i at_dy, dx;
	stamp_edges(xs, ys, s, stamp_x, at_dy, dx);
	// A lane's edge by the bytes of its word: the upper edge's above the middle corner's
	// row, the lower one's from there on.
	int16x16 above;
	stamp_rows_above(s, above);
	const __m256i short_words = _mm256_sub_epi8(_mm256_set1_epi16(0x0302), _mm256_and_si256((__m256i)above, _mm256_set1_epi16(0x0202)));
	auto edge = [&](__m256i words, int16x16 &e) RASTER_LAMBDA_INLINE {
		const __m256i at = _mm256_shuffle_epi8(at_dy, words), step_x = _mm256_shuffle_epi8(at_dy, _mm256_add_epi8(words, _mm256_set1_epi8(8)));
		const __m256i step_y = _mm256_shuffle_epi8(dx, words);
		e = (int16x16)_mm256_sub_epi16(_mm256_add_epi16(at, _mm256_mullo_epi16((__m256i)stamp_across, step_x)), _mm256_mullo_epi16((__m256i)stamp_down, step_y));
	};
	int16x16 short_edge, longest;
	edge(short_words, short_edge);
	edge(_mm256_set1_epi16(0x0504), longest);
	return stamp_mask(s, short_edge, longest);
}

// The pixels of a triangle inside eight rows from row_first and eight columns from
// stamp_x, tested as stamp_pixels tests them: bit 8 r + c. Every corner and centre lies
// in a square of under 144 subpixels a side, so an edge's value at a centre (twice the
// area of a triangle in it) is under 2^15: 16-bit lanes still hold it exactly.
RASTER_INLINE std::uint64_t stamp_pixels8(__m128i xs, __m128i ys, const raster_triangle_setup &s, std::int32_t stamp_x)
{
	__m256i at_dy, dx;
	stamp_edges(xs, ys, s, stamp_x, at_dy, dx);
	// Two rows of eight centres a vector: row 2 g in the low half, 2 g + 1 in the high one.
	const __m256i across = _mm256_setr_epi16(0, 16, 32, 48, 64, 80, 96, 112, 0, 16, 32, 48, 64, 80, 96, 112);
	const __m256i down = _mm256_setr_epi16(0, 0, 0, 0, 0, 0, 0, 0, 16, 16, 16, 16, 16, 16, 16, 16);
	auto edge = [&](int e, __m256i *v) RASTER_LAMBDA_INLINE {
		const __m256i words = _mm256_set1_epi16((short)(0x0100 + 0x0202 * e));
		const __m256i at = _mm256_shuffle_epi8(at_dy, words), step_x = _mm256_shuffle_epi8(at_dy, _mm256_add_epi8(words, _mm256_set1_epi8(8)));
		const __m256i step_y = _mm256_shuffle_epi8(dx, words), two_rows = _mm256_slli_epi16(step_y, 5);
		v[0] = _mm256_sub_epi16(_mm256_add_epi16(at, _mm256_mullo_epi16(across, step_x)), _mm256_mullo_epi16(down, step_y));
		for (int g = 1; g < 4; g++)
			v[g] = _mm256_sub_epi16(v[g - 1], two_rows);
	};
	__m256i upper[4], lower[4], longest[4];
	edge(0, upper);
	edge(1, lower);
	edge(2, longest);
	// Rows above the middle corner's take the upper edge; a centre is inside where the
	// left edge is not negative and the right one is.
	const __m256i split = _mm256_set1_epi16((short)(s.row_split - s.row_first));
	// The signs differ where a centre is between the edges; then it is inside where the
	// longest edge's sign says it lies on its inner side (not negative where it is left).
	const __m256i long_left = _mm256_set1_epi16(s.long_edge_left ? -1 : 0);
	__m256i inside[4];
	for (int g = 0; g < 4; g++)
	{
		const __m256i row = _mm256_add_epi16(_mm256_srli_epi16(down, 4), _mm256_set1_epi16((short)(2 * g)));
		const __m256i short_edge = _mm256_blendv_epi8(lower[g], upper[g], _mm256_cmpgt_epi16(split, row));
		inside[g] = _mm256_and_si256(_mm256_xor_si256(longest[g], short_edge), _mm256_xor_si256(longest[g], long_left));
	}
	// Packed, rows 0, 2, 1, 3 in the quarters; put in order.
	const std::uint32_t above = (std::uint32_t)_mm256_movemask_epi8(_mm256_permute4x64_epi64(_mm256_packs_epi16(inside[0], inside[1]), 0xD8));
	const std::uint32_t below = (std::uint32_t)_mm256_movemask_epi8(_mm256_permute4x64_epi64(_mm256_packs_epi16(inside[2], inside[3]), 0xD8));
	return ((std::uint64_t)below << 32 | above) & ~0ull >> (64 - 8 * (s.row_end - s.row_first));
}
#else
RASTER_INLINE std::uint32_t stamp_pixels(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2,
	const raster_triangle_setup &s, std::int64_t stamp_x)
{
	const std::int64_t cx = stamp_x * RASTER_SUBPIXEL, cy = (std::int64_t)s.row_first * RASTER_SUBPIXEL;
	// Vectors go by reference, as in gradients.
	auto edge = [&](std::int64_t xa, std::int64_t ya, std::int64_t xb, std::int64_t yb, int16x16 &e) RASTER_LAMBDA_INLINE {
		const std::uint16_t dx = (std::uint16_t)(xb - xa), dy = (std::uint16_t)(yb - ya);
		const std::uint16_t at = (std::uint16_t)((cx - xa) * (yb - ya) - (cy - ya) * (xb - xa));
		e = (int16x16)(at + stamp_across * dy - stamp_down * dx);
	};
	int16x16 upper, lower, longest;
	edge(x0, y0, x1, y1, upper);
	edge(x1, y1, x2, y2, lower);
	edge(x0, y0, x2, y2, longest);
	int16x16 above;
	stamp_rows_above(s, above);
	const int16x16 short_edge = (upper & above) | (lower & ~above);
	return stamp_mask(s, short_edge, longest);
}

// stamp_pixels8 of the AVX2 build: the same bits.
RASTER_INLINE std::uint64_t stamp_pixels8(std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2,
	const raster_triangle_setup &s, std::int64_t stamp_x)
{
	const std::int64_t cx = stamp_x * RASTER_SUBPIXEL, cy = (std::int64_t)s.row_first * RASTER_SUBPIXEL;
	// Two rows of eight centres a vector: row 2 g in the first eight lanes.
	constexpr uint16x16 across = {0, 16, 32, 48, 64, 80, 96, 112, 0, 16, 32, 48, 64, 80, 96, 112};
	constexpr uint16x16 row = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1};
	const std::uint16_t split = (std::uint16_t)(s.row_split - s.row_first);
	std::uint64_t bits = 0;
	for (int g = 0; g < 4; g++)
	{
		const uint16x16 rows = row + (std::uint16_t)(2 * g);
		// Vectors go by reference, as in gradients.
		auto edge = [&](std::int64_t xa, std::int64_t ya, std::int64_t xb, std::int64_t yb, int16x16 &e) RASTER_LAMBDA_INLINE {
			const std::uint16_t dx = (std::uint16_t)(xb - xa), dy = (std::uint16_t)(yb - ya);
			const std::uint16_t at = (std::uint16_t)((cx - xa) * (yb - ya) - (cy - ya) * (xb - xa));
			e = (int16x16)(at + across * dy - rows * (std::uint16_t)(16 * dx));
		};
		int16x16 upper, lower, longest;
		edge(x0, y0, x1, y1, upper);
		edge(x1, y1, x2, y2, lower);
		edge(x0, y0, x2, y2, longest);
		const int16x16 above = (int16x16)(rows < split);
		const int16x16 short_edge = (upper & above) | (lower & ~above);
		bits |= (std::uint64_t)stamp_lanes_inside(s, short_edge, longest) << 16 * g;
	}
	return bits & ~0ull >> (64 - 8 * (s.row_end - s.row_first));
}
#endif

// The most a channel of 0..255 changes across the triangle, in each of the channels the
// state interpolates: the bytes of the three corners' colours side by side, diffuse in
// the low half, specular in the high one.
RASTER_INLINE double colour_range(const raster_vertex *v, const setup_kind &k)
{
	if (!k.gouraud)
		return 0.0;
	auto colours = [](const raster_vertex &c) { return _mm_cvtsi64_si128((long long)((std::uint64_t)c.specular << 32 | c.diffuse)); };
	const __m128i a = colours(v[0]), b = colours(v[1]), c = colours(v[2]);
	// Specular b, g, r with highlights, its alpha with fog.
	const std::uint64_t read = 0xFFFFFFFFu | (k.specular ? 0x00FFFFFFull << 32 : 0) | (k.fog ? 0xFF000000ull << 32 : 0);
	__m128i range = _mm_and_si128(_mm_sub_epi8(_mm_max_epu8(_mm_max_epu8(a, b), c), _mm_min_epu8(_mm_min_epu8(a, b), c)), _mm_cvtsi64_si128((long long)read));
	range = _mm_max_epu8(range, _mm_srli_epi64(range, 32));
	range = _mm_max_epu8(range, _mm_srli_epi64(range, 16));
	range = _mm_max_epu8(range, _mm_srli_epi64(range, 8));
	return (double)(_mm_cvtsi128_si32(range) & 255);
}

// Fixed-point planes of four colour channels from the bytes of the corners' colours
// that the mask keeps, into g where the record has them; planes of nothing when it keeps
// none. Fails where a sliver's planes do not fit. The frame's 1/area comes times 65536,
// the planes' unit.
RASTER_INLINE bool colour_planes(raster_affine_group *g, const plane_frame &f, bool sliver, std::uint32_t c0, std::uint32_t c1, std::uint32_t c2, std::uint32_t read)
{
	if (!read)
	{
		if (g)
			std::memset(g, 0, sizeof *g);
		return true;
	}
	double4 c[3];
	colour_lanes(c0 & read, c[0]);
	colour_lanes(c1 & read, c[1]);
	colour_lanes(c2 & read, c[2]);
	double4 dadx, dady;
	gradients(f, c[0], c[1], c[2], dadx, dady);
	const double4 origin = c[0] * 65536.0 - dadx * f.fx0 - dady * f.fy0;
	if (sliver)
	{
		int64x4 ok;
		fixed_point_lanes(dadx, dady, origin, ok);
		if (!(ok[0] && ok[1] && ok[2] && ok[3]))
			return false;
	}
	if (g)
		store_fixed(*g, origin, dadx, dady);
	return true;
}

RASTER_INLINE bool setup_affine(const setup_kind &k, const raster_vertex *v, const float4 *corner, const raster_state_block &block, raster_triangle_setup &s,
	raster_affine_planes &a, const plane_frame &f, double q_min, double q_max)
{
	s.affine = false;
	const bool textured = k.textured;
	const raster_texture *texture = block.state.texture;
	// Stepping a value straight across the triangle instead of with perspective is off by
	// at most a quarter of the spread of 1/w times the value's range over the triangle.
	// Colours stay within 4 of 255. The spread is not negative and rounding keeps the
	// order, so where a range of 255 passes every range does: no colour need be read.
	const double spread = q_max / q_min - 1.0;
	if ((k.reference || !(spread * 255.0 < 16.0)) && !(spread * colour_range(v, k) < 16.0))
		return false;
	// Texels stay within half a texel of level 0, or, where the triangle reads a smaller
	// level, within an eighth of one of its texels (half of one showed on detailed
	// textures, where each pixel covers a texel or more): checked with the level below.
	double u_range = 0.0, v_range = 0.0;
	bool level0_close = true;
	if (textured)
	{
		// u and v side by side. A NaN among them, whichever way these take it, fails the
		// fixed-point check below.
		const __m128 a = (__m128)corner[0], b = (__m128)corner[1], c = (__m128)corner[2];
		const float4 range = (float4)_mm_sub_ps(_mm_max_ps(_mm_max_ps(a, b), c), _mm_min_ps(_mm_min_ps(a, b), c));
		u_range = range[0];
		v_range = range[1];
		const raster_texture_level &l0 = texture->levels[0];
		level0_close = spread * std::max(u_range * l0.width, v_range * l0.height) < 2.0;
		if (!level0_close && (k.one_level || texture->level_count == 1 || block.state.mip_filter == RASTER_MIP_FILTER_NONE))
			return false;
	}

	// Fixed point fits where the steps stay under 2^30 and the values at the origin under
	// 2^50; a triangle that does not is drawn with perspective.
	// u, v and z side by side: z in 1/2^28, u and v in 1/65536 texels of the level read,
	// brought near zero without changing what wrap or mirror read.
	// z clamped to [-1, 2] as std::clamp does it (NaN stays); u and v zero when untextured.
	const float inf = HUGE_VALF;
	const float4 low = {-inf, -inf, -1.0f, -inf}, high = {inf, inf, 2.0f, inf};
	const int32x4 read = {-textured, -textured, -1, 0};
	double4 t[3];
	auto lanes = [&](const float4 &x, double4 &lane) {
		const float4 c = (float4)((int32x4)_mm_min_ps(high, _mm_max_ps(low, (__m128)x)) & read);
#if defined(RASTER_SPANS_AVX2)
		lane = (double4)_mm256_cvtps_pd((__m128)c);
#else
		lane = __builtin_convertvector(c, double4);
#endif
	};
	lanes(corner[0], t[0]);
	lanes(corner[1], t[1]);
	lanes(corner[2], t[2]);
	if (textured)
	{
		auto reduce = [&](double c, int mode) {
			return mode == RASTER_ADDRESS_WRAP ? std::floor(c) : mode == RASTER_ADDRESS_MIRROR ? 2.0 * std::floor(c * 0.5) : 0.0;
		};
		// Taking zero from z and the unused lane leaves them as they are.
		const double4 base = {reduce(t[0][0], block.state.address_u), reduce(t[0][1], block.state.address_v), 0.0, 0.0};
		for (int i = 0; i < 3; i++)
			t[i] -= base;
	}
	double4 gx, gy;
	gradients(f, t[0], t[1], t[2], gx, gy);
	double4 scale = {0.0, 0.0, 268435456.0, 0.0};
	raster_level_choice lc{};
	if (textured)
	{
		if (k.one_level)
			lc = raster_level_choice{0, 0, block.state.mag_filter, 0};
		else
		{
			const double w0 = texture->levels[0].width, h0 = texture->levels[0].height;
			const double dudx = gx[0] * w0, dudy = gy[0] * w0, dvdx = gx[1] * h0, dvdy = gy[1] * h0;
			float rho2 = (float)std::max(dudx * dudx + dvdx * dvdx, dudy * dudy + dvdy * dvdy);
			lc = choose_level(block.state, texture, rho2);
			const raster_texture_level &read = texture->levels[lc.level0];
			if (!level0_close && !(spread * std::max(u_range * read.width, v_range * read.height) < 0.5))
				return false;
		}
		a.level0 = lc.level0;
		a.level1 = lc.level1;
		a.filter = lc.filter;
		a.mip_blend = lc.blend;
		const raster_texture_level &l0 = texture->levels[lc.level0];
		scale[0] = 65536.0 * l0.width;
		scale[1] = 65536.0 * l0.height;
	}
	const double4 dx = gx * scale, dy = gy * scale, base = t[0] * scale - dx * f.fx0 - dy * f.fy0;
	int64x4 fits;
	fixed_point_lanes(dx, dy, base, fits);
#if defined(RASTER_SPANS_AVX2)
	const int need = textured ? 7 : 4;
	if ((_mm256_movemask_pd((__m256d)fits) & need) != need)
		return false;
	// z, u and v as they lie in the record, in one store each: u and v are zero where
	// nothing is textured, and the fourth, the second level's u, is written over where it
	// is read.
	const __m256d whole = _mm256_add_pd(_mm256_round_pd((__m256d)base, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC), _mm256_set1_pd(6755399441055744.0));
	const __m128i base_low = _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(_mm256_castpd_si256(whole), _mm256_setr_epi32(4, 0, 2, 6, 4, 0, 2, 6)));
	_mm_storeu_si128(reinterpret_cast<__m128i *>(a.zuv.base), base_low);
	const __m128i ix = (__m128i)__builtin_convertvector(dx, int32x4), iy = (__m128i)__builtin_convertvector(dy, int32x4);
	_mm_storeu_si128(reinterpret_cast<__m128i *>(a.zuv.dx), _mm_shuffle_epi32(ix, _MM_SHUFFLE(3, 1, 0, 2)));
	_mm_storeu_si128(reinterpret_cast<__m128i *>(a.zuv.dy), _mm_shuffle_epi32(iy, _MM_SHUFFLE(3, 1, 0, 2)));
#else
	if (!(fits[2] && (!textured || (fits[0] && fits[1]))))
		return false;
	a.zuv.base[0] = low_bits(base[2]);
	a.zuv.dx[0] = (std::int32_t)dx[2];
	a.zuv.dy[0] = (std::int32_t)dy[2];
	for (int i = 1; i < 3; i++)
	{
		a.zuv.base[i] = textured ? low_bits(base[i - 1]) : 0;
		a.zuv.dx[i] = textured ? (std::int32_t)dx[i - 1] : 0;
		a.zuv.dy[i] = textured ? (std::int32_t)dy[i - 1] : 0;
	}
#endif
	if (textured)
	{
		// The second level is read only when blended; being no larger, it fits when the first does.
		if (lc.blend)
		{
			const raster_texture_level &l1 = texture->levels[lc.level1];
			const double2 scale1 = double2{65536.0 * l1.width, 65536.0 * l1.height};
			const double2 g1x = double2{gx[0], gx[1]}, g1y = double2{gy[0], gy[1]}, t0 = double2{t[0][0], t[0][1]};
			const double2 dx1 = g1x * scale1, dy1 = g1y * scale1, base1 = t0 * scale1 - dx1 * f.fx0 - dy1 * f.fy0;
			int64x2 fits1;
			fixed_point_lanes(dx1, dy1, base1, fits1);
			if (!(fits1[0] && fits1[1]))
				return false;
			const int32x2 ix1 = __builtin_convertvector(dx1, int32x2), iy1 = __builtin_convertvector(dy1, int32x2);
			a.zuv.base[3] = low_bits(base1[0]);
			a.zuv.dx[3] = ix1[0];
			a.zuv.dy[3] = iy1[0];
			raster_affine_plane &v1 = raster_affine_v1(a, k.gouraud);
			v1.base = low_bits(base1[1]);
			v1.dx = ix1[1];
			v1.dy = iy1[1];
		}
	}

	// Colours in 0..255 need checking only on slivers: elsewhere their steps are bounded
	// well under the limit, and so are their values at the origin.
	const double bound = 255.0 * 65536.0 * std::fabs(f.inv_area) * std::max(std::fabs(f.dx1) + std::fabs(f.dx2), std::fabs(f.dy1) + std::fabs(f.dy2));
	const bool sliver = !(bound < 0.999e9);
	const bool gouraud = k.gouraud;
	const bool specular = gouraud && k.specular;
	const bool fog = gouraud && k.fog;
	// Diffuse b g r a, then specular b g r and fog: the channels this state reads (all on
	// slivers); the others stay zero, as fog without highlights leaves specular b and g.
	// Colours are in 1/65536: a power of two, so taking it into 1/area changes no bit.
	// Without Gouraud shading the record holds the flat colours in their place.
	plane_frame fc = f;
	fc.inv_area *= 65536.0;
	if (!colour_planes(gouraud ? &a.colours[0] : nullptr, fc, sliver, v[0].diffuse, v[1].diffuse, v[2].diffuse, k.reference || sliver || gouraud ? ~0u : 0u))
		return false;
	const std::uint32_t specular_read = k.reference || sliver || specular ? ~0u : fog ? 0xFFFF0000u : 0u;
	if (!colour_planes(gouraud ? &a.colours[1] : nullptr, fc, sliver, v[0].specular, v[1].specular, v[2].specular, specular_read))
		return false;
	if (!gouraud)
	{
		a.flat_diffuse = v[0].diffuse;
		a.flat_specular = v[0].specular;
	}
	s.affine = true;
	return true;
}

// The corners from top to bottom (two bits each, the top one lowest) by
// (y1 < y0) | (y2 < y1) << 1 | (y2 < y0) << 2; corners on one row keep their order.
// Orders 3 and 4 cannot happen.
constexpr std::uint8_t corner_orders[8] = {
	0 | 1 << 2 | 2 << 4, 1 | 0 << 2 | 2 << 4, 0 | 2 << 2 | 1 << 4, 0 | 1 << 2 | 2 << 4,
	0 | 1 << 2 | 2 << 4, 1 | 2 << 2 | 0 << 4, 2 | 0 << 2 | 1 << 4, 2 | 1 << 2 | 0 << 4};

#if defined(RASTER_SPANS_AVX2)
// The same orders as lanes to take: the top corner's, the middle one's, the bottom one's
// and the bottom one's again.
struct corner_permutation_table
{
	alignas(16) std::int32_t lanes[8][4];
};
constexpr corner_permutation_table corner_permutations = [] {
	corner_permutation_table t{};
	for (int i = 0; i < 8; i++)
	{
		const int o = corner_orders[i];
		t.lanes[i][0] = o & 3;
		t.lanes[i][1] = o >> 2 & 3;
		t.lanes[i][2] = t.lanes[i][3] = o >> 4;
	}
	return t;
}();
#endif

// The first row whose centre is at or below y subpixels: y / RASTER_SUBPIXEL rounded up.
RASTER_INLINE int first_row_at(std::int64_t y) { return (int)((y + RASTER_SUBPIXEL - 1) >> RASTER_SUBPIXEL_BITS); }

// Returns the bytes of the record, rounded.
RASTER_INLINE int setup_triangle_body(const setup_kind &k, const std::int32_t *sx, const std::int32_t *sy, const raster_vertex *v, const raster_state_block &block, raster_triangle_setup &s)
{
	// The edges of a triangle that is not a stamp, from its corners top to bottom.
	auto edges = [&](std::int64_t x0, std::int64_t y0, std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2) RASTER_LAMBDA_INLINE {
		if (s.row_first < s.row_end)
			s.long_edge = start_edge(x0, y0, x2, y2, s.row_first);
		if (s.row_first < s.row_split)
			s.upper_edge = start_edge(x0, y0, x1, y1, s.row_first);
		if (s.row_split < s.row_end)
			s.lower_edge = start_edge(x1, y1, x2, y2, s.row_split);
	};
	bool stamp;
#if defined(RASTER_SPANS_AVX2)
	// The corners side by side: sorted by a permutation of the lanes, the rows and the
	// columns rounded all at once.
	// A load each: the caller has just stored them one by one, and a wider load would wait
	// for the stores to reach the cache instead of taking their values.
	const __m128i xs = _mm_setr_epi32(sx[0], sx[1], sx[2], 0), ys = _mm_setr_epi32(sy[0], sy[1], sy[2], 0);
	// y0 > y1, y1 > y2 and y0 > y2 in lanes 0 to 2.
	const __m128i later = _mm_cmpgt_epi32(_mm_shuffle_epi32(ys, _MM_SHUFFLE(0, 0, 1, 0)), _mm_shuffle_epi32(ys, _MM_SHUFFLE(2, 2, 2, 1)));
	const __m128i order = _mm_load_si128(reinterpret_cast<const __m128i *>(corner_permutations.lanes[_mm_movemask_ps(_mm_castsi128_ps(later)) & 7]));
	// Top to bottom in lanes 0 to 2, the bottom one again in lane 3.
	const __m128i sorted_x = _mm_castps_si128(_mm_permutevar_ps(_mm_castsi128_ps(xs), order));
	const __m128i sorted_y = _mm_castps_si128(_mm_permutevar_ps(_mm_castsi128_ps(ys), order));
	// The sign of (x1 - x0) (y2 - y0) - (x2 - x0) (y1 - y0): products of differences
	// under 2^19, in 64 bits.
	const __m128i ex = _mm_sub_epi32(sorted_x, _mm_shuffle_epi32(sorted_x, 0)), ey = _mm_sub_epi32(sorted_y, _mm_shuffle_epi32(sorted_y, 0));
	const __m128i products = _mm_mul_epi32(_mm_shuffle_epi32(ex, _MM_SHUFFLE(2, 2, 1, 1)), _mm_shuffle_epi32(ey, _MM_SHUFFLE(1, 1, 2, 2)));
	s.long_edge_left = _mm_movemask_pd(_mm_castsi128_pd(_mm_cmpgt_epi64(products, _mm_shuffle_epi32(products, 0x4E)))) & 1;
	// Rows whose centres lie in [top, bottom): the top-left rule down the screen.
	static_assert(offsetof(raster_triangle_setup, row_end) == offsetof(raster_triangle_setup, row_first) + 2 * sizeof(int), "rows side by side");
	const __m128i rows = _mm_srai_epi32(_mm_add_epi32(sorted_y, _mm_set1_epi32(RASTER_SUBPIXEL - 1)), RASTER_SUBPIXEL_BITS);
	_mm_storel_epi64(reinterpret_cast<__m128i *>(&s.row_first), rows);
	s.row_end = _mm_extract_epi32(rows, 2);
	// Columns whose centres may be covered: [first, end). The fourth lane repeats the third.
	__m128i low = _mm_min_epi32(sorted_x, _mm_shuffle_epi32(sorted_x, _MM_SHUFFLE(2, 3, 0, 1)));
	__m128i high = _mm_max_epi32(sorted_x, _mm_shuffle_epi32(sorted_x, _MM_SHUFFLE(2, 3, 0, 1)));
	low = _mm_min_epi32(low, _mm_shuffle_epi32(low, _MM_SHUFFLE(1, 0, 3, 2)));
	high = _mm_max_epi32(high, _mm_shuffle_epi32(high, _MM_SHUFFLE(1, 0, 3, 2)));
	const __m128i columns = _mm_srai_epi32(_mm_add_epi32(_mm_unpacklo_epi32(low, high), _mm_set1_epi32(RASTER_SUBPIXEL - 1)), RASTER_SUBPIXEL_BITS);
	const std::int32_t first = _mm_cvtsi128_si32(columns), end = _mm_extract_epi32(columns, 1);
	const std::int32_t stamp_x = first & ~3;
	stamp = raster_stamps_enabled && s.row_first < s.row_end && s.row_end - s.row_first <= 4 && end <= stamp_x + 4;
	s.stamp = stamp ? RASTER_ONE_STAMP : 0;
	if (stamp)
	{
		s.stamp_mask = stamp_pixels(sorted_x, sorted_y, s, stamp_x);
		s.stamp_x = stamp_x;
	}
	else if (raster_stamps_enabled && s.row_first < s.row_end && s.row_end - s.row_first <= 8 && end <= stamp_x + 8)
	{
		stamp = true;
		s.stamp = RASTER_FOUR_STAMPS;
		raster_set_stamp_bits(s, stamp_pixels8(sorted_x, sorted_y, s, stamp_x));
		s.stamp_x = stamp_x;
	}
	else
		edges(_mm_cvtsi128_si32(sorted_x), _mm_cvtsi128_si32(sorted_y), _mm_extract_epi32(sorted_x, 1), _mm_extract_epi32(sorted_y, 1),
			_mm_extract_epi32(sorted_x, 2), _mm_extract_epi32(sorted_y, 2));
#else
	// Sorted by y, equal rows in the submission order, without a branch.
	const unsigned order = corner_orders[(sy[1] < sy[0]) | (sy[2] < sy[1]) << 1 | (sy[2] < sy[0]) << 2];
	const std::int64_t x0 = sx[order & 3], y0 = sy[order & 3];
	const std::int64_t x1 = sx[order >> 2 & 3], y1 = sy[order >> 2 & 3];
	const std::int64_t x2 = sx[order >> 4], y2 = sy[order >> 4];
	const std::int64_t area = (x1 - x0) * (y2 - y0) - (x2 - x0) * (y1 - y0);
	s.long_edge_left = area > 0;
	// Rows whose centres lie in [top, bottom): the top-left rule down the screen.
	s.row_first = first_row_at(y0);
	s.row_split = first_row_at(y1);
	s.row_end = first_row_at(y2);
	// Columns whose centres may be covered: [first, end).
	const std::int64_t first = (std::min({x0, x1, x2}) + RASTER_SUBPIXEL - 1) >> RASTER_SUBPIXEL_BITS;
	const std::int64_t end = (std::max({x0, x1, x2}) + RASTER_SUBPIXEL - 1) >> RASTER_SUBPIXEL_BITS;
	const std::int64_t stamp_x = first & ~3;
	stamp = raster_stamps_enabled && s.row_first < s.row_end && s.row_end - s.row_first <= 4 && end <= stamp_x + 4;
	s.stamp = stamp ? RASTER_ONE_STAMP : 0;
	if (stamp)
	{
		s.stamp_mask = stamp_pixels(x0, y0, x1, y1, x2, y2, s, stamp_x);
		s.stamp_x = (int)stamp_x;
	}
	else if (raster_stamps_enabled && s.row_first < s.row_end && s.row_end - s.row_first <= 8 && end <= stamp_x + 8)
	{
		stamp = true;
		s.stamp = RASTER_FOUR_STAMPS;
		raster_set_stamp_bits(s, stamp_pixels8(x0, y0, x1, y1, x2, y2, s, stamp_x));
		s.stamp_x = (int)stamp_x;
	}
	else
		edges(x0, y0, x1, y1, x2, y2);
#endif

	// Planes from the snapped positions, in submission order.
	plane_frame f;
#if defined(RASTER_SPANS_AVX2)
	// The three corners at once, each less the first.
	const double4 px = (double4)_mm256_mul_pd(_mm256_cvtepi32_pd(xs), _mm256_set1_pd(1.0 / (double)RASTER_SUBPIXEL));
	const double4 py = (double4)_mm256_mul_pd(_mm256_cvtepi32_pd(ys), _mm256_set1_pd(1.0 / (double)RASTER_SUBPIXEL));
	const double4 rx = px - px[0], ry = py - py[0];
	f.fx0 = px[0];
	f.fy0 = py[0];
	f.dx1 = rx[1];
	f.dy1 = ry[1];
	f.dx2 = rx[2];
	f.dy2 = ry[2];
#else
	f.fx0 = sx[0] / (double)RASTER_SUBPIXEL;
	f.fy0 = sy[0] / (double)RASTER_SUBPIXEL;
	f.dx1 = sx[1] / (double)RASTER_SUBPIXEL - f.fx0;
	f.dy1 = sy[1] / (double)RASTER_SUBPIXEL - f.fy0;
	f.dx2 = sx[2] / (double)RASTER_SUBPIXEL - f.fx0;
	f.dy2 = sy[2] / (double)RASTER_SUBPIXEL - f.fy0;
#endif
	f.inv_area = 1.0 / (f.dx1 * f.dy2 - f.dx2 * f.dy1);
	const float4 corner[3] = {corner_lanes(v[0]), corner_lanes(v[1]), corner_lanes(v[2])};
	// 1/w where it is usable (positive and finite), else 1.
	const __m128 one = _mm_set1_ps(1.0f);
	const float4 rhw = (float4)_mm_movehl_ps(_mm_unpackhi_ps((__m128)corner[2], one), _mm_unpackhi_ps((__m128)corner[0], (__m128)corner[1]));
	const int32x4 usable = (rhw > 0.0f) & (rhw < HUGE_VALF);
	const float4 qs = (float4)(((int32x4)rhw & usable) | ((int32x4)(float4{} + 1.0f) & ~usable));
	// Neither NaN nor of another sign: min and max without branches.
	const double q_min = std::min(std::min(qs[0], qs[1]), qs[2]), q_max = std::max(std::max(qs[0], qs[1]), qs[2]);
	// The planes follow the stamp or the edges.
	const int planes_at = stamp ? RASTER_STAMP_PLANES : RASTER_EDGE_PLANES;
	auto rounded = [](int bytes) { return (bytes + RASTER_RECORD_ALIGN - 1) & -RASTER_RECORD_ALIGN; };
	raster_affine_planes &affine = *reinterpret_cast<raster_affine_planes *>(reinterpret_cast<char *>(&s) + planes_at);
	if (setup_affine(k, v, corner, block, s, affine, f, q_min, q_max))
		return rounded(planes_at + raster_affine_colours_end(k.gouraud) + (k.textured && affine.mip_blend ? RASTER_RECORD_ALIGN : 0));
	const double q[3] = {qs[0], qs[1], qs[2]};
	raster_perspective_planes &p = *reinterpret_cast<raster_perspective_planes *>(reinterpret_cast<char *>(&s) + planes_at);
	p.flat_diffuse = v[0].diffuse;
	p.flat_specular = v[0].specular;

	// Perspective: every channel times 1/w. Channels the state never reads are left at zero;
	// colours go in the record only with Gouraud shading.
	const bool textured = k.textured || k.reference;
	const bool gouraud = k.gouraud || k.reference;
	const bool specular_or_fog = (k.gouraud && (k.specular || k.fog)) || k.reference;
	float spare[4][3];
	auto colour_plane = [&](int channel) { return k.gouraud ? p.plane[channel] : spare[(channel - RASTER_CHANNEL_B) & 3]; };
	auto planes = [&](double2 a0, double2 a1, double2 a2, float first[3], float second[3]) {
		double2 dadx, dady;
		gradients(f, a0, a1, a2, dadx, dady);
		const double2 base = a0 - dadx * f.fx0 - dady * f.fy0;
		first[0] = (float)base[0];
		first[1] = (float)dadx[0];
		first[2] = (float)dady[0];
		second[0] = (float)base[1];
		second[1] = (float)dadx[1];
		second[2] = (float)dady[1];
	};
	const raster_vertex &a = v[0], &b = v[1], &c = v[2];
	planes(double2{q[0], a.z}, double2{q[1], b.z}, double2{q[2], c.z}, p.plane[RASTER_CHANNEL_Q], p.z);
	if (textured)
		planes(double2{a.u, a.v} * q[0], double2{b.u, b.v} * q[1], double2{c.u, c.v} * q[2], p.plane[RASTER_CHANNEL_U], p.plane[RASTER_CHANNEL_V]);
	else
		std::memset(p.plane[RASTER_CHANNEL_U], 0, sizeof(float) * 6);
	if (gouraud)
	{
		planes(colour_pair(a.diffuse, 0, q[0]), colour_pair(b.diffuse, 0, q[1]), colour_pair(c.diffuse, 0, q[2]), colour_plane(RASTER_CHANNEL_B), colour_plane(RASTER_CHANNEL_G));
		planes(colour_pair(a.diffuse, 16, q[0]), colour_pair(b.diffuse, 16, q[1]), colour_pair(c.diffuse, 16, q[2]), colour_plane(RASTER_CHANNEL_R), colour_plane(RASTER_CHANNEL_A));
	}
	if (specular_or_fog)
	{
		planes(colour_pair(a.specular, 0, q[0]), colour_pair(b.specular, 0, q[1]), colour_pair(c.specular, 0, q[2]), colour_plane(RASTER_CHANNEL_SB), colour_plane(RASTER_CHANNEL_SG));
		planes(colour_pair(a.specular, 16, q[0]), colour_pair(b.specular, 16, q[1]), colour_pair(c.specular, 16, q[2]), colour_plane(RASTER_CHANNEL_SR), colour_plane(RASTER_CHANNEL_FOG));
	}
	else if (k.gouraud)
		std::memset(p.plane[RASTER_CHANNEL_SB], 0, sizeof(float) * 12);
	// How much 1/w changes over a long segment, against its smallest value.
	const double relative = std::fabs((double)p.plane[RASTER_CHANNEL_Q][1]) / q_min;   // along a row, a pixel
	p.segment = relative * (double)RASTER_SEGMENT > 0.05 ? RASTER_SEGMENT / 2 : RASTER_SEGMENT;
	if (p.segment == RASTER_SEGMENT)
	{
		// Where 1/w hardly changes along rows (ground seen at a slant) segments grow: stepping
		// straight across one is off by about a quarter of its change of 1/w times the texels
		// it spans, the same bound as for a whole triangle.
		double rate = 0.0;   // texels a pixel along a row, at most
		if (k.textured)
		{
			const double dq = std::fabs((double)p.plane[RASTER_CHANNEL_Q][1]);
			const double u_most = std::max({std::fabs(a.u), std::fabs(b.u), std::fabs(c.u)});
			const double v_most = std::max({std::fabs(a.v), std::fabs(b.v), std::fabs(c.v)});
			const raster_texture_level &l = block.state.texture->levels[0];
			rate = std::max((std::fabs((double)p.plane[RASTER_CHANNEL_U][1]) + u_most * dq) * l.width,
				(std::fabs((double)p.plane[RASTER_CHANNEL_V][1]) + v_most * dq) * l.height) / q_min;
		}
		for (int length = RASTER_LONGEST_SEGMENT; length > RASTER_SEGMENT; length /= 2)
			if (relative * length * std::max(rate * length, 32.0) < 2.0)
			{
				p.segment = length;
				break;
			}
	}
	return rounded(planes_at + raster_perspective_end(k.gouraud));
}

// The kinds of set-up: bits of textured, Gouraud, highlights, fog and one level.
enum
{
	SETUP_TEXTURED = 1,
	SETUP_GOURAUD = 2,
	SETUP_SPECULAR = 4,
	SETUP_FOG = 8,
	SETUP_ONE_LEVEL = 16,
};

template <int KIND>
int setup_triangle(const std::int32_t *sx, const std::int32_t *sy, const raster_vertex *v, const raster_state_block &block, raster_triangle_setup &s)
{
	constexpr setup_kind k{(KIND & SETUP_TEXTURED) != 0, (KIND & SETUP_GOURAUD) != 0, (KIND & SETUP_SPECULAR) != 0, (KIND & SETUP_FOG) != 0,
		(KIND & SETUP_ONE_LEVEL) != 0, false};
	return setup_triangle_body(k, sx, sy, v, block, s);
}

// Tests: the state read triangle by triangle, the footprint worked out for every textured
// triangle and every colour plane made, whether or not a span reads it.
int setup_triangle_reference(const std::int32_t *sx, const std::int32_t *sy, const raster_vertex *v, const raster_state_block &block, raster_triangle_setup &s)
{
	const raster_state &st = block.state;
	const bool gouraud = st.shade == RASTER_SHADE_GOURAUD;
	const setup_kind k{block.texture_colour || block.texture_alpha, gouraud, gouraud && st.specular_enable, gouraud && st.fog_enable, false, true};
	return setup_triangle_body(k, sx, sy, v, block, s);
}

// The set-up made for a block's state.
raster_setup_function select_setup(const raster_state_block &block, bool reference)
{
	if (reference)
		return setup_triangle_reference;
	const raster_state &st = block.state;
	const bool textured = block.texture_colour || block.texture_alpha;
	const bool gouraud = st.shade == RASTER_SHADE_GOURAUD;
	// The level and filter choice gives level 0 and one filter for any footprint.
	const bool one_level = textured && st.mag_filter == st.min_filter && (st.mip_filter == RASTER_MIP_FILTER_NONE || st.texture->level_count == 1);
	const int kind = (textured ? SETUP_TEXTURED : 0) | (gouraud ? SETUP_GOURAUD : 0) | (gouraud && st.specular_enable ? SETUP_SPECULAR : 0) |
		(gouraud && st.fog_enable ? SETUP_FOG : 0) | (one_level ? SETUP_ONE_LEVEL : 0);
	switch (kind)
	{
		case 0: return setup_triangle<0>;
		case SETUP_TEXTURED: return setup_triangle<SETUP_TEXTURED>;
		case SETUP_TEXTURED | SETUP_ONE_LEVEL: return setup_triangle<SETUP_TEXTURED | SETUP_ONE_LEVEL>;
		case SETUP_GOURAUD: return setup_triangle<SETUP_GOURAUD>;
		case SETUP_GOURAUD | SETUP_SPECULAR: return setup_triangle<SETUP_GOURAUD | SETUP_SPECULAR>;
		case SETUP_GOURAUD | SETUP_FOG: return setup_triangle<SETUP_GOURAUD | SETUP_FOG>;
		case SETUP_GOURAUD | SETUP_SPECULAR | SETUP_FOG: return setup_triangle<SETUP_GOURAUD | SETUP_SPECULAR | SETUP_FOG>;
		case SETUP_TEXTURED | SETUP_GOURAUD: return setup_triangle<SETUP_TEXTURED | SETUP_GOURAUD>;
		case SETUP_TEXTURED | SETUP_GOURAUD | SETUP_SPECULAR: return setup_triangle<SETUP_TEXTURED | SETUP_GOURAUD | SETUP_SPECULAR>;
		case SETUP_TEXTURED | SETUP_GOURAUD | SETUP_FOG: return setup_triangle<SETUP_TEXTURED | SETUP_GOURAUD | SETUP_FOG>;
		case SETUP_TEXTURED | SETUP_GOURAUD | SETUP_SPECULAR | SETUP_FOG: return setup_triangle<SETUP_TEXTURED | SETUP_GOURAUD | SETUP_SPECULAR | SETUP_FOG>;
		case SETUP_TEXTURED | SETUP_GOURAUD | SETUP_ONE_LEVEL: return setup_triangle<SETUP_TEXTURED | SETUP_GOURAUD | SETUP_ONE_LEVEL>;
		case SETUP_TEXTURED | SETUP_GOURAUD | SETUP_SPECULAR | SETUP_ONE_LEVEL: return setup_triangle<SETUP_TEXTURED | SETUP_GOURAUD | SETUP_SPECULAR | SETUP_ONE_LEVEL>;
		case SETUP_TEXTURED | SETUP_GOURAUD | SETUP_FOG | SETUP_ONE_LEVEL: return setup_triangle<SETUP_TEXTURED | SETUP_GOURAUD | SETUP_FOG | SETUP_ONE_LEVEL>;
		default: return setup_triangle<SETUP_TEXTURED | SETUP_GOURAUD | SETUP_SPECULAR | SETUP_FOG | SETUP_ONE_LEVEL>;
	}
}

}
