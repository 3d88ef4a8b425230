// The pixel pipeline's spans, compiled once per instruction set after the standard
// headers; every copy makes the same pixels. raster_span_instances.h makes the instances,
// a share of them in each file; raster_span.cpp and raster_span_avx2.cpp use the rest.

#define RASTER_INLINE inline __attribute__((always_inline))
#define RASTER_LAMBDA_INLINE __attribute__((always_inline))

namespace
{
typedef int v4i __attribute__((vector_size(16)));
typedef float v4f __attribute__((vector_size(16)));
typedef unsigned v4u __attribute__((vector_size(16)));

constexpr std::uint8_t dither_matrix[16] =
{
	0, 8, 2, 10,
	12, 4, 14, 6,
	3, 11, 1, 9,
	15, 7, 13, 5,
};

// The tables are made by the compiler: the AVX2 copy of this file must run no code of its
// own before the machine has been found to have AVX2.
struct reciprocal_table
{
	float of[RASTER_LONGEST_SEGMENT + 1];
	constexpr float operator[](int n) const { return of[n]; }
};
constexpr reciprocal_table segment_reciprocal = [] {
	reciprocal_table t{};
	for (int i = 1; i <= RASTER_LONGEST_SEGMENT; i++)
		t.of[i] = 1.0f / (float)i;
	return t;
}();

struct sampler
{
	const std::uint32_t *argb;
	int width, height, width_mask, height_mask;
	int filter;
	int address_u, address_v;
	int row_shift, row_mask;   // wrapped power-of-two sizes: v in 16.16 to a row offset
	const std::uint32_t *padded;   // power-of-two sizes: rows of width + 1 texels
	int log2_width;
};

RASTER_INLINE int address(int i, int n, int mask, int mode)
{
	if (mode == RASTER_ADDRESS_WRAP && mask >= 0)
		return i & mask;
	if ((unsigned)i < (unsigned)n)
		return i;
	switch (mode)
	{
		case RASTER_ADDRESS_WRAP:
			return ((i % n) + n) % n;
		case RASTER_ADDRESS_MIRROR:
		{
			int period = 2 * n;
			int k = mask >= 0 ? (i & (period - 1)) : ((i % period) + period) % period;
			return k < n ? k : period - 1 - k;
		}
		default:
			return i < 0 ? 0 : n - 1;
	}
}

RASTER_INLINE std::uint32_t lerp_argb(std::uint32_t a, std::uint32_t b, std::uint32_t f)
{
	// f in 0..256; two channels at a time.
	std::uint32_t rb = ((a & 0x00FF00FF) * (256 - f) + (b & 0x00FF00FF) * f) >> 8;
	std::uint32_t ag = ((a >> 8) & 0x00FF00FF) * (256 - f) + ((b >> 8) & 0x00FF00FF) * f;
	return (rb & 0x00FF00FF) | (ag & 0xFF00FF00);
}

// Bilinear samples are weighed in 7 bits and kept in 1/128ths of a level until the last
// step; the spans do the same sums in vector lanes, so every path gives the same texels.
// A channel's value v stands for (v + 16384) / 128.
struct fine_texel
{
	int c[4];   // b, g, r, a
};

// (a b + 2^14) >> 15: the rounded high half of a product, as the vector instruction has it.
RASTER_INLINE int mulhrs(int a, int b) { return (a * b + 0x4000) >> 15; }

// Two texels weighed 128 - f and f (f 0..127), less 128 levels.
RASTER_INLINE int weigh_pair(std::uint32_t left, std::uint32_t right, int shift, int f)
{
	return (128 - f) * (int)((left >> shift) & 255) + f * (int)((right >> shift) & 255) - 16384;
}

// u, v in texels, 16.16 fixed.
RASTER_INLINE fine_texel sample_fine(const sampler &s, int u, int v)
{
	u -= 0x8000;
	v -= 0x8000;
	const int fu = (u >> 9) & 127, fv = (v >> 9) & 127;
	int u0 = address(u >> 16, s.width, s.width_mask, s.address_u);
	int u1 = address((u >> 16) + 1, s.width, s.width_mask, s.address_u);
	const std::uint32_t *row0 = s.argb + address(v >> 16, s.height, s.height_mask, s.address_v) * s.width;
	const std::uint32_t *row1 = s.argb + address((v >> 16) + 1, s.height, s.height_mask, s.address_v) * s.width;
	fine_texel t;
	for (int c = 0; c < 4; c++)
	{
		const int top = weigh_pair(row0[u0], row0[u1], 8 * c, fu), bottom = weigh_pair(row1[u0], row1[u1], 8 * c, fu);
		t.c[c] = top + mulhrs(bottom - top, fv << 8);
	}
	return t;
}

// The second level's samples weighed in by f, 0..255.
RASTER_INLINE fine_texel blend_fine(fine_texel a, const fine_texel &b, std::uint32_t f)
{
	for (int c = 0; c < 4; c++)
		a.c[c] += mulhrs(b.c[c] - a.c[c], (int)(f << 7));
	return a;
}

// Rounded down to 0..255.
RASTER_INLINE std::uint32_t finish_fine(const fine_texel &t)
{
	std::uint32_t argb = 0;
	for (int c = 0; c < 4; c++)
		argb |= (std::uint32_t)((t.c[c] + 16384) >> 7) << (8 * c);
	return argb;
}

RASTER_INLINE std::uint32_t sample(const sampler &s, int u, int v)
{
	if (s.filter == RASTER_FILTER_POINT)
	{
		int iu = address(u >> 16, s.width, s.width_mask, s.address_u);
		int iv = address(v >> 16, s.height, s.height_mask, s.address_v);
		return s.argb[iv * s.width + iu];
	}
	return finish_fine(sample_fine(s, u, v));
}

RASTER_INLINE int saturate(int v) { return v > 255 ? 255 : v; }

// A texel channel times a colour channel, both 0..255, as the spans do it: the colour
// with half a step added, about t c / 255, exact at both ends.
RASTER_INLINE int modulate(std::uint32_t t, int c)
{
	return (int)((t * 257u * (std::uint32_t)(c * 256 + 128)) >> 24);
}

// What a span or fragment needs from the state, held in registers.
struct pixel_constants
{
	bool texture_colour, texture_alpha, specular, dither;
	int fog_r, fog_g, fog_b;
};

inline pixel_constants make_constants(const raster_state_block &block)
{
	const std::uint32_t fc = block.state.fog_colour;
	return pixel_constants{block.texture_colour, block.texture_alpha, block.state.specular_enable != 0, block.state.dither_enable != 0,
		(int)((fc >> 16) & 255), (int)((fc >> 8) & 255), (int)(fc & 255)};
}

// Colour from the stage, specular, fog, blend, dither: the one place a pixel is made.
template <bool FOG, int BLEND>
RASTER_INLINE void write_pixel(const pixel_constants &k, std::uint16_t *out, int dither,
	bool textured, std::uint32_t texel, int r, int g, int b, int a, int sr, int sg, int sb, int fog)
{
	if (textured)
	{
		if (k.texture_colour)
		{
			r = modulate((texel >> 16) & 255, r);
			g = modulate((texel >> 8) & 255, g);
			b = modulate(texel & 255, b);
		}
		if (k.texture_alpha)
			a = modulate(texel >> 24, a);
	}
	if (k.specular)
	{
		r = saturate(r + sr);
		g = saturate(g + sg);
		b = saturate(b + sb);
	}
	if (FOG)
	{
		int w = fog + (fog >> 7);
		r = (r * w + k.fog_r * (256 - w)) >> 8;
		g = (g * w + k.fog_g * (256 - w)) >> 8;
		b = (b * w + k.fog_b * (256 - w)) >> 8;
	}
	if (BLEND != RASTER_BLEND_OFF)
	{
		// Dithered writes quantise v to floor((v + d) / step), which gives back level n only
		// for n * step: the stored colour is read back that way, or every blended pass, even
		// one that adds nothing, would creep the picture up a level.
		std::uint16_t d = *out;
		int dr = (d >> 11) << 3;
		int dg = ((d >> 5) & 63) << 2;
		int db = (d & 31) << 3;
		if (!k.dither)
		{
			dr |= d >> 13;
			dg |= (d >> 9) & 3;
			db |= (d >> 2) & 7;
		}
		if (BLEND == RASTER_BLEND_SRCALPHA_INVSRCALPHA)
		{
			int w = a + (a >> 7);
			r = (r * w + dr * (256 - w)) >> 8;
			g = (g * w + dg * (256 - w)) >> 8;
			b = (b * w + db * (256 - w)) >> 8;
		}
		else
		{
			r = saturate(r + dr);
			g = saturate(g + dg);
			b = saturate(b + db);
		}
	}
	if (k.dither)
	{
		r = std::min(255, r + (dither >> 1));
		g = std::min(255, g + (dither >> 2));
		b = std::min(255, b + (dither >> 1));
	}
	*out = (std::uint16_t)(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

RASTER_INLINE bool depth_passes(int mode, int z, int stored)
{
	switch (mode)
	{
		case 1: return z < stored;
		case 2: return z <= stored;
		default: return true;
	}
}

inline float fast_log2(float f)
{
	// Exponent and a linear mantissa: plenty for picking a mip level.
	union { float f; std::uint32_t i; } v{f};
	return (float)(int)((v.i >> 23) & 255) - 127.0f + (float)(v.i & 0x7FFFFF) * (1.0f / 8388608.0f);
}

// The level nearest a level of detail of at least zero, before the last level caps it.
RASTER_INLINE int nearest_level(float lod) { return (int)(lod + 0.5f); }

// The footprints at which the nearest level changes: edge[l] is the smallest footprint
// above 1 whose nearest level is l or a later one. The level only grows with the footprint
// (and a positive float with its bits), so a search over the bits finds each edge; made
// once, by the code the choice runs.
struct nearest_level_edges
{
	float edge[RASTER_MAX_TEXTURE_LEVELS];
};

inline const nearest_level_edges &level_edges(void)
{
	static const nearest_level_edges edges = [] {
		nearest_level_edges e{};
		for (int l = 1; l < RASTER_MAX_TEXTURE_LEVELS; l++)
		{
			// Below 1 (level 0) and infinity (level 64) bound every edge.
			std::uint32_t below = 0x3F800000u, at = 0x7F800000u;
			while (at - below > 1)
			{
				const std::uint32_t middle = below + (at - below) / 2;
				if (nearest_level(0.5f * fast_log2(std::bit_cast<float>(middle))) >= l)
					at = middle;
				else
					below = middle;
			}
			e.edge[l] = std::bit_cast<float>(at);
		}
		return e;
	}();
	return edges;
}

// The footprints [low, high) that choose level l of levels levels, where the nearest level
// is taken and one filter serves both sides of a footprint of 1.
RASTER_INLINE void nearest_level_range(int l, int levels, float &low, float &high)
{
	const nearest_level_edges &e = level_edges();
	low = l == 0 ? -HUGE_VALF : e.edge[l];
	high = l == levels - 1 ? HUGE_VALF : e.edge[l + 1];
}

// The mip level and filter for a texel footprint (squared texels per pixel).
RASTER_INLINE raster_level_choice choose_level(const raster_state &st, const raster_texture *t, float rho2)
{
	raster_level_choice c{0, 0, st.mag_filter, 0};
	if (!(rho2 > 1.0f))
		return c;
	c.filter = st.min_filter;
	if (st.mip_filter == RASTER_MIP_FILTER_NONE || t->level_count == 1)
		return c;
	float lod = 0.5f * fast_log2(rho2);
	int last = t->level_count - 1;
	if (st.mip_filter == RASTER_MIP_FILTER_POINT)
	{
		c.level0 = c.level1 = std::min(last, nearest_level(lod));
		return c;
	}
	int l = (int)lod;
	if (l >= last)
	{
		c.level0 = c.level1 = last;
		return c;
	}
	c.level0 = l;
	c.level1 = l + 1;
	c.blend = (std::uint32_t)((lod - (float)l) * 256.0f);
	return c;
}

// Not every file that includes the body makes spans that use this one or make_flat_colours.
[[maybe_unused]] sampler make_sampler(const raster_state &st, const raster_texture *t, int level, int filter)
{
	const raster_texture_level &l = t->levels[level];
	// Bits to hold any column: the log2 of a power-of-two width.
	const int log2_width = l.width > 1 ? 32 - __builtin_clz((unsigned)(l.width - 1)) : 0;
	return sampler{l.argb.get(), l.width, l.height, l.width_mask, l.height_mask, filter, st.address_u, st.address_v,
		16 - log2_width, l.height_mask << log2_width, l.argb_padded.get(), log2_width};
}

}

namespace
{
// Brings a texture coordinate near zero without changing what wrap or mirror read.
RASTER_INLINE float reduce(float a, float &b, int mode)
{
	float base;
	if (mode == RASTER_ADDRESS_WRAP)
		base = std::floor(a);
	else if (mode == RASTER_ADDRESS_MIRROR)
		base = 2.0f * std::floor(a * 0.5f);
	else
		return a;
	b -= base;
	return a - base;
}

RASTER_INLINE int to_fixed_texel(float f, int size)
{
	float t = f * (float)size * 65536.0f;
	t = std::clamp(t, -2.0e9f, 2.0e9f);
	return (int)t;
}

// The same operations in four lanes, for four rows' segments at once.
RASTER_INLINE v4f floor_lanes(v4f a)
{
#if defined(RASTER_SPANS_AVX2)
	return (v4f)_mm_floor_ps((__m128)a);
#else
	return v4f{std::floor(a[0]), std::floor(a[1]), std::floor(a[2]), std::floor(a[3])};
#endif
}

RASTER_INLINE v4f clamp_lanes(v4f a, float lo, float hi)
{
	const v4f l = v4f{} + lo, h = v4f{} + hi;
	a = a < l ? l : a;
	return h < a ? h : a;
}

RASTER_INLINE v4f reduce_lanes(v4f a, v4f &b, int mode)
{
	v4f base;
	if (mode == RASTER_ADDRESS_WRAP)
		base = floor_lanes(a);
	else if (mode == RASTER_ADDRESS_MIRROR)
		base = 2.0f * floor_lanes(a * 0.5f);
	else
		return a;
	b -= base;
	return a - base;
}

RASTER_INLINE v4i to_fixed_texel_lanes(v4f f, v4f size)
{
	return __builtin_convertvector(clamp_lanes(f * size * 65536.0f, -2.0e9f, 2.0e9f), v4i);
}

RASTER_INLINE v4f clamp_colour(v4f c)
{
	const v4f zero = {0, 0, 0, 0}, top = {255.0f, 255.0f, 255.0f, 255.0f};
	c = c < zero ? zero : c;
	return c > top ? top : c;
}

RASTER_INLINE v4i to_fixed(v4f c)
{
	const v4f scale = {65536.0f, 65536.0f, 65536.0f, 65536.0f};
	return __builtin_convertvector(c * scale, v4i);
}

// The perspective-divided values at one end of a segment.
struct endpoint
{
	float w, u, v, z;
	v4f diffuse;    // b, g, r, a
	v4f specular;   // b, g, r, fog
};

// One row's planes: value at x = 0 and the step per pixel.
struct row_planes
{
	float q, dq, u, du, v, dv, z, dz;
	v4f diffuse, d_diffuse, specular, d_specular;
};

RASTER_INLINE void endpoint_colours(const row_planes &p, float x, float w, endpoint &e)
{
	const v4f xs = {x, x, x, x}, ws = {w, w, w, w};
	e.diffuse = clamp_colour((p.diffuse + p.d_diffuse * xs) * ws);
	e.specular = clamp_colour((p.specular + p.d_specular * xs) * ws);
}

template <bool GOURAUD, int TEX>
RASTER_INLINE void evaluate(const row_planes &p, float x, endpoint &e)
{
	e.z = p.z + p.dz * x;
	if (TEX || GOURAUD)
		e.w = 1.0f / std::max(p.q + p.dq * x, 1.0e-20f);
	if (TEX)
	{
		e.u = (p.u + p.du * x) * e.w;
		e.v = (p.v + p.dv * x) * e.w;
	}
	if (GOURAUD)
		endpoint_colours(p, x, e.w, e);
}

// The flat colours of a triangle: its first vertex's.
struct flat_colours
{
	int r, g, b, a, sr, sg, sb, fog;
};

[[maybe_unused]] flat_colours make_flat_colours(std::uint32_t diffuse, std::uint32_t specular)
{
	return flat_colours{(int)((diffuse >> 16) & 255), (int)((diffuse >> 8) & 255), (int)(diffuse & 255), (int)(diffuse >> 24),
		(int)((specular >> 16) & 255), (int)((specular >> 8) & 255), (int)(specular & 255), (int)(specular >> 24)};
}

// ---- a group of pixels at a time ----
// Colours, weights and depths of a group sit in the 16-bit lanes of one register; depth
// and texel positions are stepped in 32 bits, in two registers. The generic build works
// eight pixels a group in 128 bits. The AVX2 build works sixteen in 256 bits: its packs,
// unpacks and shuffles act on each 128-bit half alone, so the 32-bit registers hold pixels
// 0-3 and 8-11 (lo) and 4-7 and 12-15 (hi), and every narrowing puts the sixteen back in
// order. A pixel's values never depend on the group it falls in (lane i of a group at x
// is the value at x + i, in the same modular integers), so both builds make the same
// pixels.

typedef short v8s __attribute__((vector_size(16)));
typedef int v8i __attribute__((vector_size(32)));
typedef float v8f __attribute__((vector_size(32)));

// Operations on either width, named once.
#define RASTER_LANE_OP2(name, narrow, wide) \
	RASTER_INLINE __m128i name(__m128i a, __m128i b) { return narrow(a, b); } \
	RASTER_WIDE_ONLY(RASTER_INLINE __m256i name(__m256i a, __m256i b) { return wide(a, b); })
#if defined(RASTER_SPANS_AVX2)
#define RASTER_WIDE_ONLY(...) __VA_ARGS__
#else
#define RASTER_WIDE_ONLY(...)
#endif

RASTER_LANE_OP2(add16, _mm_add_epi16, _mm256_add_epi16)
RASTER_LANE_OP2(sub16, _mm_sub_epi16, _mm256_sub_epi16)
RASTER_LANE_OP2(mullo16, _mm_mullo_epi16, _mm256_mullo_epi16)
RASTER_LANE_OP2(mulhi_u16, _mm_mulhi_epu16, _mm256_mulhi_epu16)
RASTER_LANE_OP2(mulhi_s16, _mm_mulhi_epi16, _mm256_mulhi_epi16)
RASTER_LANE_OP2(min16, _mm_min_epi16, _mm256_min_epi16)
RASTER_LANE_OP2(cmpeq16, _mm_cmpeq_epi16, _mm256_cmpeq_epi16)
RASTER_LANE_OP2(cmpgt16, _mm_cmpgt_epi16, _mm256_cmpgt_epi16)
RASTER_LANE_OP2(subs_u16, _mm_subs_epu16, _mm256_subs_epu16)
RASTER_LANE_OP2(adds_u8, _mm_adds_epu8, _mm256_adds_epu8)
RASTER_LANE_OP2(and_bits, _mm_and_si128, _mm256_and_si256)
RASTER_LANE_OP2(or_bits, _mm_or_si128, _mm256_or_si256)
RASTER_LANE_OP2(andnot_bits, _mm_andnot_si128, _mm256_andnot_si256)
RASTER_LANE_OP2(packs32, _mm_packs_epi32, _mm256_packs_epi32)

template <int N>
RASTER_INLINE __m128i srli16(__m128i a) { return _mm_srli_epi16(a, N); }
template <int N>
RASTER_INLINE __m128i slli16(__m128i a) { return _mm_slli_epi16(a, N); }
RASTER_INLINE int movemask(__m128i a) { return _mm_movemask_epi8(a); }
#if defined(RASTER_SPANS_AVX2)
template <int N>
RASTER_INLINE __m256i srli16(__m256i a) { return _mm256_srli_epi16(a, N); }
template <int N>
RASTER_INLINE __m256i slli16(__m256i a) { return _mm256_slli_epi16(a, N); }
RASTER_INLINE int movemask(__m256i a) { return _mm256_movemask_epi8(a); }
#endif

// What belongs to a width: the register, the 32-bit lane vectors, the pixel count and the
// constructors. Templates take these rather than the register types, whose attributes a
// template argument would drop.
struct lanes8
{
	using vec = __m128i;
	using i32 = v4i;
	static constexpr int pixels = 8;
	static RASTER_INLINE __m128i zero(void) { return _mm_setzero_si128(); }
	static RASTER_INLINE __m128i set1(short v) { return _mm_set1_epi16(v); }
	static RASTER_INLINE __m128i load(const void *p) { return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p)); }
	static RASTER_INLINE void store(void *p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i *>(p), v); }
	static RASTER_INLINE __m128i from_half(__m128i v) { return v; }
	// The pixel of every 32-bit lane of lo; hi's are four more.
	static RASTER_INLINE v4i lo_pixels(void) { return v4i{0, 1, 2, 3}; }
	static RASTER_INLINE __m128i pixel_index(void) { return _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7); }
};

#if defined(RASTER_SPANS_AVX2)
struct lanes16
{
	using vec = __m256i;
	using i32 = v8i;
	static constexpr int pixels = 16;
	static RASTER_INLINE __m256i zero(void) { return _mm256_setzero_si256(); }
	static RASTER_INLINE __m256i set1(short v) { return _mm256_set1_epi16(v); }
	static RASTER_INLINE __m256i load(const void *p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p)); }
	static RASTER_INLINE void store(void *p, __m256i v) { _mm256_storeu_si256(reinterpret_cast<__m256i *>(p), v); }
	static RASTER_INLINE __m256i from_half(__m128i v) { return _mm256_broadcastsi128_si256(v); }
	static RASTER_INLINE v8i lo_pixels(void) { return v8i{0, 1, 2, 3, 8, 9, 10, 11}; }
	static RASTER_INLINE __m256i pixel_index(void) { return _mm256_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15); }
};
using span_lanes = lanes16;
#else
using span_lanes = lanes8;
#endif

// Colour steps from 16.16 to 8.8, cut towards zero, two sets of four packed side by side;
// only their low 16 bits matter, as the lanes wrap the same way.
RASTER_INLINE __m128i colour_steps_8_8(v4i lo, v4i hi)
{
	const v4i byte = {255, 255, 255, 255};
	const v4i sl = (lo + ((lo >> 31) & byte)) >> 8, sh = (hi + ((hi >> 31) & byte)) >> 8;
	return _mm_packs_epi32((__m128i)((sl << 16) >> 16), (__m128i)((sh << 16) >> 16));
}

// Lanes clamped to 0..65535 and narrowed.
RASTER_INLINE __m128i narrow_clamped(v4i lo, v4i hi)
{
#if defined(RASTER_SPANS_AVX2)
	return _mm_packus_epi32((__m128i)lo, (__m128i)hi);
#else
	const v4i zero = {0, 0, 0, 0}, top = zero + 65535;
	lo = lo < zero ? zero : lo;
	lo = lo > top ? top : lo;
	hi = hi < zero ? zero : hi;
	hi = hi > top ? top : hi;
	const __m128i bias = _mm_set1_epi32(32768);
	return _mm_xor_si128(_mm_packs_epi32(_mm_sub_epi32((__m128i)lo, bias), _mm_sub_epi32((__m128i)hi, bias)), _mm_set1_epi16((short)0x8000));
#endif
}

#if defined(RASTER_SPANS_AVX2)
RASTER_INLINE __m256i narrow_clamped(v8i lo, v8i hi) { return _mm256_packus_epi32((__m256i)lo, (__m256i)hi); }
#endif

// The channels of a group's 0xAARRGGBB texels in 16-bit lanes.
template <typename L>
struct texel_channels
{
	typename L::vec b, g, r, a;
};

RASTER_INLINE texel_channels<lanes8> split_texels(__m128i lo, __m128i hi)
{
#if defined(RASTER_SPANS_AVX2)
	const __m128i order = _mm_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
	const __m128i l = _mm_shuffle_epi8(lo, order), h = _mm_shuffle_epi8(hi, order);
	const __m128i bg = _mm_unpacklo_epi32(l, h), ra = _mm_unpackhi_epi32(l, h), zero = _mm_setzero_si128();
	return {_mm_unpacklo_epi8(bg, zero), _mm_unpackhi_epi8(bg, zero), _mm_unpacklo_epi8(ra, zero), _mm_unpackhi_epi8(ra, zero)};
#else
	const __m128i byte = _mm_set1_epi32(255);
	return {_mm_packs_epi32(_mm_and_si128(lo, byte), _mm_and_si128(hi, byte)),
		_mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(lo, 8), byte), _mm_and_si128(_mm_srli_epi32(hi, 8), byte)),
		_mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(lo, 16), byte), _mm_and_si128(_mm_srli_epi32(hi, 16), byte)),
		_mm_packs_epi32(_mm_srli_epi32(lo, 24), _mm_srli_epi32(hi, 24))};
#endif
}

// The same, each channel times 257: its byte in both halves of the lane.
RASTER_INLINE texel_channels<lanes8> split_texels_times_257(__m128i lo, __m128i hi)
{
#if defined(RASTER_SPANS_AVX2)
	const __m128i order = _mm_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
	const __m128i l = _mm_shuffle_epi8(lo, order), h = _mm_shuffle_epi8(hi, order);
	const __m128i bg = _mm_unpacklo_epi32(l, h), ra = _mm_unpackhi_epi32(l, h);
	return {_mm_unpacklo_epi8(bg, bg), _mm_unpackhi_epi8(bg, bg), _mm_unpacklo_epi8(ra, ra), _mm_unpackhi_epi8(ra, ra)};
#else
	texel_channels<lanes8> t = split_texels(lo, hi);
	t.b = _mm_or_si128(_mm_slli_epi16(t.b, 8), t.b);
	t.g = _mm_or_si128(_mm_slli_epi16(t.g, 8), t.g);
	t.r = _mm_or_si128(_mm_slli_epi16(t.r, 8), t.r);
	t.a = _mm_or_si128(_mm_slli_epi16(t.a, 8), t.a);
	return t;
#endif
}

#if defined(RASTER_SPANS_AVX2)
RASTER_INLINE texel_channels<lanes16> split_texels(__m256i lo, __m256i hi)
{
	const __m256i order = _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
	const __m256i l = _mm256_shuffle_epi8(lo, order), h = _mm256_shuffle_epi8(hi, order);
	const __m256i bg = _mm256_unpacklo_epi32(l, h), ra = _mm256_unpackhi_epi32(l, h), zero = _mm256_setzero_si256();
	return {_mm256_unpacklo_epi8(bg, zero), _mm256_unpackhi_epi8(bg, zero), _mm256_unpacklo_epi8(ra, zero), _mm256_unpackhi_epi8(ra, zero)};
}

RASTER_INLINE texel_channels<lanes16> split_texels_times_257(__m256i lo, __m256i hi)
{
	const __m256i order = _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15);
	const __m256i l = _mm256_shuffle_epi8(lo, order), h = _mm256_shuffle_epi8(hi, order);
	const __m256i bg = _mm256_unpacklo_epi32(l, h), ra = _mm256_unpackhi_epi32(l, h);
	return {_mm256_unpacklo_epi8(bg, bg), _mm256_unpackhi_epi8(bg, bg), _mm256_unpacklo_epi8(ra, ra), _mm256_unpackhi_epi8(ra, ra)};
}
#endif

// The texels of a group given pixel by pixel, in the lo / hi layout.
RASTER_INLINE texel_channels<lanes8> split_texels(const std::uint32_t *t, __m128i)
{
	return split_texels(_mm_setr_epi32((int)t[0], (int)t[1], (int)t[2], (int)t[3]), _mm_setr_epi32((int)t[4], (int)t[5], (int)t[6], (int)t[7]));
}

#if defined(RASTER_SPANS_AVX2)
RASTER_INLINE texel_channels<lanes16> split_texels(const std::uint32_t *t, __m256i)
{
	return split_texels(_mm256_setr_epi32((int)t[0], (int)t[1], (int)t[2], (int)t[3], (int)t[8], (int)t[9], (int)t[10], (int)t[11]),
		_mm256_setr_epi32((int)t[4], (int)t[5], (int)t[6], (int)t[7], (int)t[12], (int)t[13], (int)t[14], (int)t[15]));
}
#endif

// Four texels at the indices in the lanes (never negative). The indices come out two to a
// general register and the texels go back two at a time, which keeps the vector units free.
RASTER_INLINE __m128i gather4(const std::uint32_t *texels, __m128i index)
{
	const std::uint64_t i01 = (std::uint64_t)_mm_cvtsi128_si64(index);
	const std::uint64_t i23 = (std::uint64_t)_mm_cvtsi128_si64(_mm_unpackhi_epi64(index, index));
	const std::uint64_t t01 = texels[(std::uint32_t)i01] | (std::uint64_t)texels[i01 >> 32] << 32;
	const std::uint64_t t23 = texels[(std::uint32_t)i23] | (std::uint64_t)texels[i23 >> 32] << 32;
	return _mm_unpacklo_epi64(_mm_cvtsi64_si128((long long)t01), _mm_cvtsi64_si128((long long)t23));
}

RASTER_INLINE __m128i gather(const std::uint32_t *texels, v4i index) { return gather4(texels, (__m128i)index); }

#if defined(RASTER_SPANS_AVX2)
RASTER_INLINE __m256i gather(const std::uint32_t *texels, v8i index)
{
	const __m256i i = (__m256i)index;
	return _mm256_set_m128i(gather4(texels, _mm256_extracti128_si256(i, 1)), gather4(texels, _mm256_castsi256_si128(i)));
}
#endif

RASTER_INLINE __m128i select_lanes(__m128i mask, __m128i yes, __m128i no)
{
#if defined(RASTER_SPANS_AVX2)
	return _mm_blendv_epi8(no, yes, mask);
#else
	return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
#endif
}

#if defined(RASTER_SPANS_AVX2)
RASTER_INLINE __m256i select_lanes(__m256i mask, __m256i yes, __m256i no) { return _mm256_blendv_epi8(no, yes, mask); }
#endif

// (a (256 - f) + b f) >> 8 with g = 256 - f: 0..255 values and 0..256 weights stay in 16 bits.
RASTER_INLINE __m128i lerp_lanes(__m128i a, __m128i b, __m128i f, __m128i g)
{
	return srli16<8>(add16(mullo16(a, g), mullo16(b, f)));
}

#if defined(RASTER_SPANS_AVX2)
RASTER_INLINE __m256i lerp_lanes(__m256i a, __m256i b, __m256i f, __m256i g)
{
	return srli16<8>(add16(mullo16(a, g), mullo16(b, f)));
}
#endif

// Bilinear samples of a group in 1/128ths of a level less 128, as fine_texel: the
// AVX2 build keeps each pixel's four channels side by side, four pixels a register in
// the order their texel pairs were gathered; the generic build one channel a register.
template <typename L>
struct fine_lanes
{
	typename L::vec part[4];
};

// Constants of the bilinear lanes, made once a span (see make_span_constants).
template <typename L>
struct texel_constants
{
	typename L::vec top_bits, fraction, weight_scale, weight_bias;
};

// (a b + 2^14) >> 15 in 16-bit lanes, as mulhrs does it.
RASTER_INLINE __m128i mulhrs16(__m128i a, __m128i b)
{
#if defined(RASTER_SPANS_AVX2)
	return _mm_mulhrs_epi16(a, b);
#else
	// The product's bits 15 to 30, plus its bit 14.
	const __m128i low = _mm_mullo_epi16(a, b), high = _mm_mulhi_epi16(a, b);
	return _mm_add_epi16(_mm_or_si128(_mm_slli_epi16(high, 1), _mm_srli_epi16(low, 15)), _mm_and_si128(_mm_srli_epi16(low, 14), _mm_set1_epi16(1)));
#endif
}

#if defined(RASTER_SPANS_AVX2)
RASTER_INLINE __m256i mulhrs16(__m256i a, __m256i b) { return _mm256_mulhrs_epi16(a, b); }
#endif

// The second level weighed in by f (0..255), lane by lane.
template <typename L>
RASTER_INLINE fine_lanes<L> blend_fine(fine_lanes<L> a, const fine_lanes<L> &b, std::uint32_t f)
{
	const typename L::vec w = L::set1((short)(f << 7));
	for (int i = 0; i < 4; i++)
		a.part[i] = add16(a.part[i], mulhrs16(sub16(b.part[i], a.part[i]), w));
	return a;
}

// 7-bit fractions of texel coordinates moved by half a texel.
template <typename I>
RASTER_INLINE I fractions(I coordinate)
{
	return (coordinate >> 9) & 127;
}

// Left and right texels of four pixels from pairs of neighbours at four indices.
RASTER_INLINE void load_pairs(const std::uint32_t *texels, const std::uint32_t *at, __m128i &left, __m128i &right)
{
	auto two = [&](std::uint32_t a, std::uint32_t b) {
		return _mm_castpd_ps(_mm_loadh_pd(_mm_castsi128_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(texels + a))),
			reinterpret_cast<const double *>(texels + b)));
	};
	const __m128 a = two(at[0], at[1]), b = two(at[2], at[3]);
	left = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
	right = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
}

// A group's bilinear samples from the pairs at the upper rows' indices in upper and at the
// lower rows' in lower, with 7-bit fractions across and down. Biased texels have the top
// bit of every channel flipped (the wrapped levels' padded copies).
RASTER_INLINE fine_lanes<lanes8> bilinear_rows(const std::uint32_t *upper, const std::uint32_t *lower, v4i upper_lo, v4i upper_hi,
	v4i lower_lo, v4i lower_hi, v4i fu_lo, v4i fu_hi, v4i fv_lo, v4i fv_hi, bool biased, bool alpha, int)
{
	const __m128i fu = _mm_packs_epi32((__m128i)fu_lo, (__m128i)fu_hi), gu = _mm_sub_epi16(_mm_set1_epi16(128), fu);
	const __m128i fv = _mm_slli_epi16(_mm_packs_epi32((__m128i)fv_lo, (__m128i)fv_hi), 8);
	const __m128i bias = _mm_set1_epi32(biased ? (int)0x80808080u : 0), less = _mm_set1_epi16(16384);
	// Each channel's pair weighed 128 - f and f, less 128 levels: what the AVX2 build's
	// byte multiplies give on biased texels.
	auto row = [&](const std::uint32_t *texels, v4i lo, v4i hi) RASTER_LAMBDA_INLINE {
		alignas(16) std::uint32_t at[8];
		std::memcpy(at, &lo, sizeof lo);
		std::memcpy(at + 4, &hi, sizeof hi);
		__m128i l[2], r[2];
		load_pairs(texels, at, l[0], r[0]);
		load_pairs(texels, at + 4, l[1], r[1]);
		const texel_channels<lanes8> left = split_texels(_mm_xor_si128(l[0], bias), _mm_xor_si128(l[1], bias));
		const texel_channels<lanes8> right = split_texels(_mm_xor_si128(r[0], bias), _mm_xor_si128(r[1], bias));
		auto weigh = [&](__m128i a, __m128i b) RASTER_LAMBDA_INLINE { return _mm_sub_epi16(_mm_add_epi16(_mm_mullo_epi16(a, gu), _mm_mullo_epi16(b, fu)), less); };
		return fine_lanes<lanes8>{{weigh(left.b, right.b), weigh(left.g, right.g), weigh(left.r, right.r), alpha ? weigh(left.a, right.a) : less}};
	};
	const fine_lanes<lanes8> top = row(upper, upper_lo, upper_hi), bottom = row(lower, lower_lo, lower_hi);
	fine_lanes<lanes8> t;
	for (int i = 0; i < 4; i++)
		t.part[i] = _mm_add_epi16(top.part[i], mulhrs16(_mm_sub_epi16(bottom.part[i], top.part[i]), fv));
	return t;
}

// The generic build reads every pixel's texels.
RASTER_INLINE int drawn_quarters(__m128i) { return 0xFFFF; }

// Bilinear samples of a wrapped power-of-two level: a row of the padded copy is width + 1
// texels.
RASTER_INLINE fine_lanes<lanes8> wrapped_rows(const sampler &s, v4i ulo, v4i uhi, v4i vlo, v4i vhi, bool alpha, int quarters, const texel_constants<lanes8> &)
{
	const v4i width_mask = v4i{} + s.width_mask, height_mask = v4i{} + s.height_mask;
	auto index = [&](v4i u, v4i v) RASTER_LAMBDA_INLINE {
		const v4i row = (v >> 16) & height_mask;
		return (row << s.log2_width) + row + ((u >> 16) & width_mask);
	};
	const v4i first = index(ulo, vlo), second = index(uhi, vhi);
	return bilinear_rows(s.padded, s.padded + s.width + 1, first, second, first, second, fractions(ulo), fractions(uhi),
		fractions(vlo), fractions(vhi), true, alpha, quarters);
}

// The texels, rounded down to 0..255, times 257.
RASTER_INLINE texel_channels<lanes8> finish_fine(const fine_lanes<lanes8> &t, const texel_constants<lanes8> &)
{
	const __m128i level = _mm_set1_epi16(16384);
	auto channel = [&](__m128i v) RASTER_LAMBDA_INLINE {
		v = _mm_srli_epi16(_mm_add_epi16(v, level), 7);
		return _mm_or_si128(_mm_slli_epi16(v, 8), v);
	};
	return {channel(t.part[0]), channel(t.part[1]), channel(t.part[2]), channel(t.part[3])};
}

#if defined(RASTER_SPANS_AVX2)
// A bilinear group's texels are read four pixels at a time, the k-th four (a quarter)
// being pixels 2k, 2k + 1, 2k + 8 and 2k + 9: the first two of each 128-bit half of a
// position lane vector, then its last two, so that a quarter's weights stay in their half.
// Bits 4k to 4k + 3 not all clear where any pixel of the k-th quarter is in a mask of
// 16-bit lanes: the rows' byte masks laid over each other, no bits to gather.
RASTER_INLINE int drawn_quarters(__m256i pass)
{
	const unsigned m = (unsigned)_mm256_movemask_epi8(pass);
	return (int)((m | m >> 16) & 0xFFFF);
}

// The low (HIGH 0) or high 16 bits of 32-bit lanes 0 and 1 (PAIR 0) or 2 and 3 of each
// 128-bit half to the four 16-bit lanes of their pixel's pair of texels.
template <int PAIR, int HIGH>
RASTER_INLINE __m256i spread(__m256i v)
{
	const char a = (char)(8 * PAIR + 2 * HIGH), b = (char)(a + 4);
	return _mm256_shuffle_epi8(v, _mm256_setr_epi8(a, a + 1, a, a + 1, a, a + 1, a, a + 1, b, b + 1, b, b + 1, b, b + 1, b, b + 1,
		a, a + 1, a, a + 1, a, a + 1, a, a + 1, b, b + 1, b, b + 1, b, b + 1, b, b + 1));
}

// Four pixels' pairs of texels (64 bits each) weighed by bytes 128 - f and f: each
// pixel's b, g, r, a side by side. Texels not biased yet get their top bits flipped.
RASTER_INLINE __m256i weigh_pairs(__m256i pairs, __m256i weights, bool biased)
{
	const __m256i order = _mm256_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15, 0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15);
	if (!biased)
		pairs = _mm256_xor_si256(pairs, _mm256_set1_epi8((char)0x80));
	return _mm256_maddubs_epi16(weights, _mm256_shuffle_epi8(pairs, order));
}

// The pairs of texels at lanes 2 PAIR and 2 PAIR + 1 of both halves of index. Pairs are
// loaded through general registers: on this work quicker than the gather instruction.
// Each index comes out on its own, already the zero-extended offset an address takes.
template <int PAIR>
RASTER_INLINE __m256i load_pairs4(const std::uint32_t *texels, __m128i low, __m128i high)
{
	auto two = [&](std::uint32_t a, std::uint32_t b) RASTER_LAMBDA_INLINE {
		return _mm_castpd_si128(_mm_loadh_pd(_mm_castsi128_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(texels + a))),
			reinterpret_cast<const double *>(texels + b)));
	};
	return _mm256_set_m128i(two((std::uint32_t)_mm_extract_epi32(high, 2 * PAIR), (std::uint32_t)_mm_extract_epi32(high, 2 * PAIR + 1)),
		two((std::uint32_t)_mm_extract_epi32(low, 2 * PAIR), (std::uint32_t)_mm_extract_epi32(low, 2 * PAIR + 1)));
}

// A quarter's samples: both rows weighed across, then down. The lower row reuses the upper
// row's indices where they are the same.
template <int PAIR>
RASTER_INLINE __m256i weigh_quarter(const std::uint32_t *upper, const std::uint32_t *lower, __m128i upper_low, __m128i upper_high,
	__m128i lower_low, __m128i lower_high, __m256i weights, bool biased)
{
	const __m256i across = spread<PAIR, 0>(weights);
	const __m256i top = weigh_pairs(load_pairs4<PAIR>(upper, upper_low, upper_high), across, biased);
	const __m256i bottom = weigh_pairs(load_pairs4<PAIR>(lower, lower_low, lower_high), across, biased);
	return _mm256_add_epi16(top, _mm256_mulhrs_epi16(_mm256_sub_epi16(bottom, top), spread<PAIR, 1>(weights)));
}

// quarters: bits 4k to 4k + 3 not all clear where the k-th quarter's pixels are drawn
// (see drawn_quarters); the others are left at zero, unread: a small triangle draws few.
// A lane's weights: bytes 128 - f and f across in its low 16 bits, f << 8 down in its high.
RASTER_INLINE fine_lanes<lanes16> weigh_rows(const std::uint32_t *upper, const std::uint32_t *lower, v8i upper_lo, v8i upper_hi,
	v8i lower_lo, v8i lower_hi, __m256i weights_lo, __m256i weights_hi, bool biased, int quarters)
{
	// The indices' high halves, taken out once for the two quarters that read each.
	const __m128i ul[2] = {_mm256_castsi256_si128((__m256i)upper_lo), _mm256_extracti128_si256((__m256i)upper_lo, 1)};
	const __m128i uh[2] = {_mm256_castsi256_si128((__m256i)upper_hi), _mm256_extracti128_si256((__m256i)upper_hi, 1)};
	const __m128i ll[2] = {_mm256_castsi256_si128((__m256i)lower_lo), _mm256_extracti128_si256((__m256i)lower_lo, 1)};
	const __m128i lh[2] = {_mm256_castsi256_si128((__m256i)lower_hi), _mm256_extracti128_si256((__m256i)lower_hi, 1)};
	auto quarter = [&](int k, const __m128i *u, const __m128i *l, __m256i weights) RASTER_LAMBDA_INLINE {
		if (!(quarters >> 4 * k & 15))
			return _mm256_setzero_si256();
		return k & 1 ? weigh_quarter<1>(upper, lower, u[0], u[1], l[0], l[1], weights, biased)
					 : weigh_quarter<0>(upper, lower, u[0], u[1], l[0], l[1], weights, biased);
	};
	return {{quarter(0, ul, ll, weights_lo), quarter(1, ul, ll, weights_lo), quarter(2, uh, lh, weights_hi), quarter(3, uh, lh, weights_hi)}};
}

RASTER_INLINE fine_lanes<lanes16> bilinear_rows(const std::uint32_t *upper, const std::uint32_t *lower, v8i upper_lo, v8i upper_hi,
	v8i lower_lo, v8i lower_hi, v8i fu_lo, v8i fu_hi, v8i fv_lo, v8i fv_hi, bool biased, bool, int quarters)
{
	return weigh_rows(upper, lower, upper_lo, upper_hi, lower_lo, lower_hi, (__m256i)(fu_lo * 255 + 128 + (fv_lo << 24)),
		(__m256i)(fu_hi * 255 + 128 + (fv_hi << 24)), biased, quarters);
}

// Bilinear samples of a wrapped power-of-two level: a lane's column and row go to its
// 16-bit halves, masked together, and one multiply-add makes the index of the padded
// rows (column + row (width + 1)); the fractions are the low halves' top seven bits.
RASTER_INLINE fine_lanes<lanes16> wrapped_rows(const sampler &s, v8i ulo, v8i uhi, v8i vlo, v8i vhi, bool, int quarters, const texel_constants<lanes16> &k)
{
	const __m256i masks = _mm256_set1_epi32(s.height_mask << 16 | s.width_mask), row_step = _mm256_set1_epi32((s.width + 1) << 16 | 1);
	auto index = [&](v8i u, v8i v) RASTER_LAMBDA_INLINE {
		return (v8i)_mm256_madd_epi16(_mm256_and_si256(_mm256_blend_epi16(_mm256_srli_epi32((__m256i)u, 16), (__m256i)v, 0xAA), masks), row_step);
	};
	// The fractions f in place, f << 9, across in the low 16 bits and down in the high: a
	// high multiply gives 255 f and 256 f from them.
	auto weights = [&](v8i u, v8i v) RASTER_LAMBDA_INLINE {
		const __m256i f = _mm256_and_si256(_mm256_blend_epi16((__m256i)u, _mm256_slli_epi32((__m256i)v, 16), 0xAA), k.fraction);
		return _mm256_add_epi16(_mm256_mulhi_epu16(f, k.weight_scale), k.weight_bias);
	};
	const v8i first = index(ulo, vlo), second = index(uhi, vhi);
	return weigh_rows(s.padded, s.padded + s.width + 1, first, second, first, second, weights(ulo, vlo), weights(uhi, vhi), true, quarters);
}

// (v + 16384) >> 7 is v >> 7 with the top bit of its byte flipped: one flip for every
// four channels' bytes, not an add for every two.
RASTER_INLINE __m256i finish_pair(__m256i a, __m256i b, const texel_constants<lanes16> &k)
{
	return _mm256_xor_si256(_mm256_packs_epi16(_mm256_srai_epi16(a, 7), _mm256_srai_epi16(b, 7)), k.top_bits);
}

RASTER_INLINE texel_channels<lanes16> finish_fine(const fine_lanes<lanes16> &t, const texel_constants<lanes16> &k)
{
	// Pixels 0-3 and 8-11, then 4-7 and 12-15, as the texels of a group come.
	return split_texels_times_257(finish_pair(t.part[0], t.part[1], k), finish_pair(t.part[2], t.part[3], k));
}

// drawn_quarters for a row group whose k-th quarter is pixels 4k to 4k + 3: each pair of
// pixels moved to the lane where drawn_quarters looks for its quarter.
RASTER_INLINE int drawn_row_quarters(__m256i pass)
{
	return drawn_quarters(_mm256_permutevar8x32_epi32(pass, _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7)));
}

// finish_fine for a row group whose k-th quarter is pixels 4k to 4k + 3 (halves 4k, 4k + 1
// and 4k + 2, 4k + 3): quarters 0 and 2 packed give pixels 0-1, 8-9, 2-3, 10-11, put back in
// the order the texels of a group come.
RASTER_INLINE texel_channels<lanes16> finish_row_quarters(const fine_lanes<lanes16> &t, const texel_constants<lanes16> &k)
{
	return split_texels_times_257(_mm256_permute4x64_epi64(finish_pair(t.part[0], t.part[2], k), _MM_SHUFFLE(3, 1, 2, 0)),
		_mm256_permute4x64_epi64(finish_pair(t.part[1], t.part[3], k), _MM_SHUFFLE(3, 1, 2, 0)));
}
#endif

// Lanes below n.
template <typename L>
RASTER_INLINE typename L::vec first_lanes(int n)
{
	return cmpgt16(L::set1((short)n), L::pixel_index());
}

// The dither of four columns in eight lanes, by row and by the first column: red and
// blue take half of it, green a quarter. Sixteen lanes repeat the eight.
struct dither_lanes
{
	__m128i rb[4][4], g[4][4];
};

// Four lanes of the dither of row y from column x on (lanes 4 half to 4 half + 3), each
// matrix value shifted right by shift, the first lane lowest.
constexpr long long dither_quarter(int y, int x, int half, int shift)
{
	unsigned long long q = 0;
	for (int i = 0; i < 4; i++)
		q |= (unsigned long long)(dither_matrix[((y & 3) << 2) | ((x + 4 * half + i) & 3)] >> shift) << (16 * i);
	return (long long)q;
}

constexpr dither_lanes dither_table = [] {
	dither_lanes t{};
	for (int y = 0; y < 4; y++)
		for (int x = 0; x < 4; x++)
		{
			t.rb[y][x] = __m128i{dither_quarter(y, x, 0, 1), dither_quarter(y, x, 1, 1)};
			t.g[y][x] = __m128i{dither_quarter(y, x, 0, 2), dither_quarter(y, x, 1, 2)};
		}
	return t;
}();

#if defined(RASTER_SPANS_AVX2)
// The dither of a group at a column aligned to four, by its first row: a block's two rows
// (the first in the low half), a stamp's four in the lanes' quarters 0, 2, 1, 3.
struct group_dither_lanes
{
	__m256i block_rb[4], block_g[4], stamp_rb[4], stamp_g[4];
};

// Made from the matrix: a vector's lanes cannot be read in a constant expression everywhere.
constexpr group_dither_lanes group_dither_table = [] {
	group_dither_lanes t{};
	for (int y = 0; y < 4; y++)
		for (int shift = 1; shift <= 2; shift++)
		{
			// Every row starts at a column aligned to four.
			auto q = [&](int row, int half) { return dither_quarter(y + row, 0, half, shift); };
			(shift == 1 ? t.block_rb : t.block_g)[y] = __m256i{q(0, 0), q(0, 1), q(1, 0), q(1, 1)};
			(shift == 1 ? t.stamp_rb : t.stamp_g)[y] = __m256i{q(0, 0), q(2, 0), q(1, 0), q(3, 0)};
		}
	return t;
}();
#endif

// What a span needs from the state, in lanes.
template <typename L>
struct span_constants
{
	using V = typename L::vec;
	V less, always, write;        // depth: the test is less, always passes, writes
	V fog_r, fog_g, fog_b;
	V fog_r16, fog_g16, fog_b16;   // times 16
	// Read from here rather than made again in every group, which costs registers.
	V byte, full, top5, top6;
	texel_constants<L> texel;
	bool texture_colour, texture_alpha, specular, dither;
};

template <typename L>
RASTER_INLINE span_constants<L> make_span_constants(const raster_state_block &block)
{
	span_constants<L> k;
	const raster_state &st = block.state;
	k.less = L::set1(block.z_mode == 1 ? -1 : 0);
	k.always = L::set1(block.z_mode == 3 ? -1 : 0);
	k.write = L::set1(block.z_write ? -1 : 0);
	k.fog_r = L::set1((short)((st.fog_colour >> 16) & 255));
	k.fog_g = L::set1((short)((st.fog_colour >> 8) & 255));
	k.fog_b = L::set1((short)(st.fog_colour & 255));
	k.fog_r16 = slli16<4>(k.fog_r);
	k.fog_g16 = slli16<4>(k.fog_g);
	k.fog_b16 = slli16<4>(k.fog_b);
	k.byte = L::set1(255);
	k.full = L::set1(256);
	k.top5 = L::set1(0xF8);
	k.top6 = L::set1(0xFC);
	// Hidden from the optimiser: otherwise every group makes them again from immediates,
	// three instructions each, where a register or a memory operand costs nothing.
	k.texel.top_bits = L::set1((short)0x8080);
	k.texel.fraction = L::set1((short)0xFE00);
	// 255 f + 128 from f << 9 in the low 16 bits of a 32-bit lane, 256 f in the high.
	k.texel.weight_scale = (typename L::vec)(typename L::i32{} + (int)(0x8000u << 16 | 255 * 128));
	k.texel.weight_bias = (typename L::vec)(typename L::i32{} + 128);
	__asm__("" : "+x"(k.byte), "+x"(k.full), "+x"(k.top5), "+x"(k.top6));
	__asm__("" : "+x"(k.texel.top_bits), "+x"(k.texel.fraction), "+x"(k.texel.weight_scale), "+x"(k.texel.weight_bias));
	__asm__("" : "+x"(k.fog_r), "+x"(k.fog_g), "+x"(k.fog_b), "+x"(k.less), "+x"(k.always), "+x"(k.write));
	__asm__("" : "+x"(k.fog_r16), "+x"(k.fog_g16), "+x"(k.fog_b16));
	k.texture_colour = block.texture_colour;
	k.texture_alpha = block.texture_alpha;
	k.specular = st.specular_enable != 0;
	k.dither = st.dither_enable != 0;
	return k;
}

// Channels of the colour accumulators: diffuse b, g, r, a, specular b, g, r and fog.
enum
{
	RUN_B, RUN_G, RUN_R, RUN_A, RUN_SB, RUN_SG, RUN_SR, RUN_FOG, NUM_RUN_CHANNELS
};

// How a group's pixels lie: along a row, two rows of eight (blocks) or four of four (stamps).
// A row shorter than a group may keep its bilinear texel positions so that each four
// neighbouring pixels are read together (see start_group): it reads only the quarters
// it covers.
enum
{
	SHAPE_ROW,
	SHAPE_BLOCK,
	SHAPE_STAMP,
	SHAPE_ROW_QUARTERS
};

// A stamp's row of each pixel: pixels 0-3 are its first row, 4-7 its third, 8-11 its
// second and 12-15 its last.
template <typename I>
RASTER_INLINE I stamp_row(I pixels)
{
	return ((pixels >> 3) & 1) | ((pixels >> 1) & 2);
}

// Fixed-point values stepped along a run of pixels, a group at a time. Depth and texel
// positions are stepped exactly in 32-bit lanes; colours in 16-bit lanes as 8.8, their
// steps cut towards zero so that no pixel's colour passes the run's ends.
template <int TEX, bool GOURAUD, bool FOG, int BLEND, bool ZTEST, typename L = span_lanes>
struct pixel_run
{
	using V = typename L::vec;
	using I = typename L::i32;
	static constexpr int P = L::pixels;

	// Set by the caller: starting values and steps a pixel.
	int z, dz;
	int u, v, du, dv, u1, v1, du1, dv1;
	std::uint32_t mip_blend;
	sampler s0, s1;
	v4i cd, cs, dcd, dcs;   // diffuse b, g, r, a and specular b, g, r, fog in 16.16, and their steps
	// Made by prepare() for every run that shares the steps: lane offsets and steps of a group.
	I z_off_lo, z_off_hi, u_off_lo, u_off_hi, v_off_lo, v_off_hi, z_group, u_group, v_group;
	I u1_off_lo, u1_off_hi, v1_off_lo, v1_off_hi, u1_group, v1_group;   // the second level (trilinear)
	V c_off[NUM_RUN_CHANNELS], c_group[NUM_RUN_CHANNELS];
	// The lanes of the group being drawn, made by start() and stepped by next_group().
	I z_lo, z_hi, u_lo, u_hi, v_lo, v_hi, u1_lo, u1_hi, v1_lo, v1_hi;
	V c[NUM_RUN_CHANNELS];
	V flat[NUM_RUN_CHANNELS];
	V texel_lo, texel_hi, ahead_lo, ahead_hi;   // point samples of this group and the next
	bool step_specular;

	static constexpr bool alpha_needed = BLEND == RASTER_BLEND_SRCALPHA_INVSRCALPHA;
	// Texels of the fast samplers come already times 257 (the byte in both halves).
	static constexpr bool texels_times_257 = TEX >= 2;
	// Bilinear on two levels blended: trilinear spans, wrapped or clamped.
	static constexpr bool two_levels = TEX == 4 || TEX == 5;
	// Whether a group of the shape reads its bilinear texels a row's four neighbours a quarter.
	static constexpr bool row_quarters(int shape) { return shape == SHAPE_ROW_QUARTERS && P == 16 && TEX >= 3; }

	// Calls f for every colour channel the pixels read, written out so that the lanes stay
	// in registers.
	template <typename F>
	RASTER_INLINE void each_channel(F f) const
	{
		f(RUN_B);
		f(RUN_G);
		f(RUN_R);
		if constexpr (alpha_needed)
			f(RUN_A);
		if (step_specular)
		{
			f(RUN_SB);
			f(RUN_SG);
			f(RUN_SR);
		}
		if constexpr (FOG)
			f(RUN_FOG);
	}

	RASTER_INLINE void prepare(const span_constants<L> &k)
	{
		prepare_positions(SHAPE_ROW, P, 0, 0, 0, 0, 0);
		step_specular = k.specular;
		if constexpr (GOURAUD)
			prepare_colour_steps(L::pixel_index(), P);
	}

	// The pixel of every texel position lane of lo.
	static RASTER_INLINE I texel_pixels(void) { return L::lo_pixels(); }

	// The depth and texel lane offsets of lo (hi's pixels are four on): a span's pixel is a
	// column, a block's pixel p is at column p % 8 of row p / 8, a stamp's at column p % 4
	// of its row (see stamp_row). The step to the next group is width columns; dzy and the
	// others step a row down.
	RASTER_INLINE void prepare_positions(int shape, int width, int dzy, int duy, int dvy, int du1y, int dv1y)
	{
		auto offsets = [&](I pixels, int dx, int dy, I &lo, I &hi, I &group) {
			if (shape == SHAPE_STAMP)
			{
				lo = (pixels & 3) * dx + stamp_row(pixels) * dy;
				hi = lo + (I{} + 2) * dy;
			}
			else
			{
				lo = shape == SHAPE_BLOCK ? (pixels & 7) * dx + (pixels >> 3) * dy : pixels * dx;
				hi = lo + (I{} + 4) * dx;
			}
			group = (I{} + width) * dx;
		};
		offsets(L::lo_pixels(), dz, dzy, z_off_lo, z_off_hi, z_group);
		if constexpr (TEX >= 2)
		{
			offsets(texel_pixels(), du, duy, u_off_lo, u_off_hi, u_group);
			offsets(texel_pixels(), dv, dvy, v_off_lo, v_off_hi, v_group);
		}
		if constexpr (two_levels)
		{
			offsets(texel_pixels(), du1, du1y, u1_off_lo, u1_off_hi, u1_group);
			offsets(texel_pixels(), dv1, dv1y, v1_off_lo, v1_off_hi, v1_group);
		}
	}

	// The colours' 8.8 steps a pixel, b g r a and specular b g r fog.
	RASTER_INLINE __m128i colour_steps(void) const
	{
		return colour_steps_8_8(dcd, dcs);
	}

	// Colour lane offsets for lanes at the given columns from the group's first, and the
	// step to the next group, width columns on.
	RASTER_INLINE void prepare_colour_steps(V columns, short width)
	{
		alignas(16) std::int16_t step[NUM_RUN_CHANNELS];
		_mm_store_si128(reinterpret_cast<__m128i *>(step), colour_steps());
		if (!step_specular)
			for (int i = RUN_SB; i <= RUN_SR; i++)
				c_off[i] = c_group[i] = L::zero();
		each_channel([&](int i) {
			const V d = L::set1(step[i]);
			c_off[i] = mullo16(d, columns);
			c_group[i] = mullo16(d, L::set1(width));
		});
	}

#if defined(RASTER_SPANS_AVX2)
	// ---- blocks: eight columns of two rows, pixel p at column p % 8 of row p / 8 ----
	// A block's lanes hold the values the rows' spans would give the same pixels: depth and
	// texel positions are exact planes, and a row's colours are its span's first value plus
	// a step a pixel, in the same modular lanes.
	static constexpr int block_width = 8;

	// The lane offsets and a block's step to the right, from the steps a row down.
	RASTER_INLINE void prepare_block(const span_constants<L> &k, int dzy, int duy, int dvy, int du1y, int dv1y)
	{
		static_assert(P == 2 * block_width, "a block is a group of two rows");
		prepare_positions(SHAPE_BLOCK, block_width, dzy, duy, dvy, du1y, dv1y);
		step_specular = k.specular;
		if constexpr (GOURAUD)
			prepare_colour_steps(_mm256_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7), block_width);
	}

	// The colour lanes of a strip's first block from each row's colours at its column (the
	// first row's in the low half).
	RASTER_INLINE void start_block_colours(__m256i both)
	{
		if (!step_specular)
			c[RUN_SB] = c[RUN_SG] = c[RUN_SR] = L::zero();
		each_channel([&](int i) { c[i] = add16(_mm256_shuffle_epi8(both, _mm256_set1_epi16((short)((2 * i + 1) << 8 | 2 * i))), c_off[i]); });
	}

	// ---- stamps: four columns of four rows, the rows in the lanes' quarters 0, 2, 1, 3 ----
	// so that each four pixels whose texels a bilinear group reads together are a square
	// of two by two. The lanes hold the values the rows' spans would give, as in blocks.
	static constexpr int stamp_width = 4;
	// The most stamps a triangle takes: bands of four rows, columns of four.
	static constexpr int stamp_bands = 2, stamp_cells = 2;

	RASTER_INLINE void prepare_stamp(const span_constants<L> &k, int dzy, int duy, int dvy, int du1y, int dv1y)
	{
		prepare_positions(SHAPE_STAMP, stamp_width, dzy, duy, dvy, du1y, dv1y);
		step_specular = k.specular;
		if constexpr (GOURAUD)
			prepare_colour_steps(_mm256_setr_epi16(0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3), stamp_width);
	}

	// The colour lanes from each row's colours at the stamp's first column: rows 0 and 1 in
	// upper, 2 and 3 in lower, the first of each in the low half.
	RASTER_INLINE void start_stamp_colours(__m256i upper, __m256i lower)
	{
		// Each half's channels with the upper row's and the lower row's side by side.
		const __m256i first = _mm256_unpacklo_epi16(upper, lower), second = _mm256_unpackhi_epi16(upper, lower);
		if (!step_specular)
			c[RUN_SB] = c[RUN_SG] = c[RUN_SR] = L::zero();
		each_channel([&](int i) {
			const int at = 4 * (i & 3);
			const __m256i order = _mm256_setr_epi8(at, at + 1, at, at + 1, at, at + 1, at, at + 1, at + 2, at + 3, at + 2, at + 3, at + 2, at + 3, at + 2, at + 3,
				at, at + 1, at, at + 1, at, at + 1, at, at + 1, at + 2, at + 3, at + 2, at + 3, at + 2, at + 3, at + 2, at + 3);
			c[i] = add16(_mm256_shuffle_epi8(i < 4 ? first : second, order), c_off[i]);
		});
	}
#endif

	// The lanes of the first group from the starting values.
	RASTER_INLINE void start(void)
	{
		start_positions();
		if constexpr (GOURAUD)
		{
			alignas(16) std::int16_t value[NUM_RUN_CHANNELS];
			_mm_store_si128(reinterpret_cast<__m128i *>(value), narrow_clamped(cd >> 8, cs >> 8));
			// Specular lanes are read only where stepped; zero keeps them defined.
			if (!step_specular)
				c[RUN_SB] = c[RUN_SG] = c[RUN_SR] = L::zero();
			each_channel([&](int i) { c[i] = add16(L::set1(value[i]), c_off[i]); });
		}
	}

	// Depth and texel lanes of a run's only group from its values and steps. In a group of
	// row quarters the texel lanes of lo hold pixels 0, 1, 4, 5 and 2, 3, 6, 7 (hi's are eight
	// more), so that the k-th quarter's pixels (see drawn_quarters) are 4k to 4k + 3.
	template <int SHAPE = SHAPE_ROW>
	RASTER_INLINE void start_group(int z0, int dz0, int u0, int du0, int v0, int dv0)
	{
		z_lo = (I{} + z0) + L::lo_pixels() * dz0;
		z_hi = z_lo + (I{} + 4) * dz0;
		const int half = TEX >= 3 ? 0x8000 : 0;
		if constexpr (row_quarters(SHAPE))
		{
			const I pixels = {0, 1, 4, 5, 2, 3, 6, 7};
			u_lo = (I{} + (int)((unsigned)u0 - half)) + pixels * du0;
			u_hi = u_lo + (I{} + 8) * du0;
			v_lo = (I{} + (int)((unsigned)v0 - half)) + pixels * dv0;
			v_hi = v_lo + (I{} + 8) * dv0;
		}
		else if constexpr (TEX >= 2)
		{
			u_lo = (I{} + (int)((unsigned)u0 - half)) + texel_pixels() * du0;
			u_hi = u_lo + (I{} + 4) * du0;
			v_lo = (I{} + (int)((unsigned)v0 - half)) + texel_pixels() * dv0;
			v_hi = v_lo + (I{} + 4) * dv0;
		}
	}

	// Depth and texel lanes from the starting values.
	RASTER_INLINE void start_positions(void)
	{
		const I zb = I{} + z;
		z_lo = zb + z_off_lo;
		z_hi = zb + z_off_hi;
		// Bilinear samples read their texels half a texel back.
		const int half = TEX >= 3 ? 0x8000 : 0;
		if constexpr (TEX >= 2)
		{
			const I ub = I{} + (int)((unsigned)u - half), vb = I{} + (int)((unsigned)v - half);
			u_lo = ub + u_off_lo;
			u_hi = ub + u_off_hi;
			v_lo = vb + v_off_lo;
			v_hi = vb + v_off_hi;
		}
		if constexpr (two_levels)
		{
			const I ub = I{} + (int)((unsigned)u1 - half), vb = I{} + (int)((unsigned)v1 - half);
			u1_lo = ub + u1_off_lo;
			u1_hi = ub + u1_off_hi;
			v1_lo = vb + v1_off_lo;
			v1_hi = vb + v1_off_hi;
		}
	}

	// Point samples of a wrapped power-of-two level at the given lanes, read a group ahead of
	// their use so that the loads' latency hides behind the group before.
	RASTER_INLINE void gather_ahead(I ulo, I uhi, I vlo, I vhi)
	{
		if constexpr (TEX == 2)
		{
			const I width_mask = I{} + s0.width_mask, row_mask = I{} + s0.row_mask;
			auto index = [&](I uu, I vv) RASTER_LAMBDA_INLINE { return ((vv >> s0.row_shift) & row_mask) | ((uu >> 16) & width_mask); };
			ahead_lo = gather(s0.argb, index(ulo, vlo));
			ahead_hi = gather(s0.argb, index(uhi, vhi));
		}
	}

	// The samples read ahead become this group's.
	RASTER_INLINE void take_ahead(void)
	{
		if constexpr (TEX == 2)
		{
			texel_lo = ahead_lo;
			texel_hi = ahead_hi;
		}
	}

	// The first vertex's colours for flat triangles.
	RASTER_INLINE void prepare_flat(const flat_colours &f)
	{
		const int values[NUM_RUN_CHANNELS] = {f.b, f.g, f.r, f.a, f.sb, f.sg, f.sr, f.fog};
		for (int i = 0; i < NUM_RUN_CHANNELS; i++)
			flat[i] = L::set1((short)(values[i] << 8 | 0x80));
	}

	// A channel's 8.8 lanes, and its 0..255 values.
	RASTER_INLINE V lanes(int i) const
	{
		if constexpr (!GOURAUD)
			return flat[i];
		return c[i];
	}

	RASTER_INLINE V channel(int i) const { return srli16<8>(lanes(i)); }

	// Bilinear samples of a wrapped power-of-two level at the given lanes (moved by half a
	// texel): each row's two neighbours in one load from the padded rows, whose copy of
	// the first row after the last gives the lower row at the same index.
	static RASTER_INLINE fine_lanes<L> wrapped_bilinear(const sampler &s, I ulo, I uhi, I vlo, I vhi, bool alpha, int quarters, const texel_constants<L> &k)
	{
		return wrapped_rows(s, ulo, uhi, vlo, vhi, alpha, quarters, k);
	}

	// Bilinear samples of any size clamped to the edges (sprites, the sun's glow) at the
	// given lanes (moved by half a texel). A row's two texels come in one load from the
	// column clamped to one before the last; past either edge both are the edge texel, so
	// the weight takes it whole, and one column weighs only its first.
	static RASTER_INLINE fine_lanes<L> clamped_bilinear(const sampler &s, I ulo, I uhi, I vlo, I vhi, bool alpha, int quarters)
	{
		const I zero = {}, last_row = zero + (s.height - 1), width = zero + s.width, last_pair = zero + std::max(s.width - 2, 0);
		auto clamp_lanes = [&](I i, I last) RASTER_LAMBDA_INLINE {
			i = i < zero ? zero : i;
			return i > last ? last : i;
		};
		auto weight = [&](I u) RASTER_LAMBDA_INLINE {
			const I column = u >> 16;
			I f = column < zero ? zero : fractions(u);
			f = column > last_pair ? zero + 128 : f;
			return s.width == 1 ? zero : f;
		};
		auto index = [&](I u, I row) RASTER_LAMBDA_INLINE { return clamp_lanes(row, last_row) * width + clamp_lanes(u >> 16, last_pair); };
		const I row_first = vlo >> 16, row_second = vhi >> 16;
		return bilinear_rows(s.argb, s.argb, index(ulo, row_first), index(uhi, row_second), index(ulo, row_first + 1), index(uhi, row_second + 1),
			weight(ulo), weight(uhi), fractions(vlo), fractions(vhi), false, alpha, quarters);
	}

	static RASTER_INLINE fine_lanes<L> bilinear(const sampler &s, I ulo, I uhi, I vlo, I vhi, bool alpha, int quarters, const texel_constants<L> &k)
	{
		if constexpr (TEX == 4)
			return clamped_bilinear(s, ulo, uhi, vlo, vhi, alpha, quarters);
		return wrapped_bilinear(s, ulo, uhi, vlo, vhi, alpha, quarters, k);
	}

	// pass: the pixels drawn; bilinear samples are made for those only.
	template <int SHAPE = SHAPE_ROW>
	RASTER_INLINE texel_channels<L> fetch_texels(const span_constants<L> &k, V pass) const
	{
		if constexpr (TEX == 2)
			return split_texels_times_257(texel_lo, texel_hi);
		if constexpr (TEX >= 3)
		{
			const bool alpha = alpha_needed && k.texture_alpha;
#if defined(RASTER_SPANS_AVX2)
			if constexpr (row_quarters(SHAPE))
			{
				const int quarters = drawn_row_quarters(pass);
				fine_lanes<L> t = bilinear(s0, u_lo, u_hi, v_lo, v_hi, alpha, quarters, k.texel);
				if (two_levels && mip_blend)
					t = blend_fine<L>(t, bilinear(s1, u1_lo, u1_hi, v1_lo, v1_hi, alpha, quarters, k.texel), mip_blend);
				return finish_row_quarters(t, k.texel);
			}
#endif
			const int quarters = drawn_quarters(pass);
			fine_lanes<L> t = bilinear(s0, u_lo, u_hi, v_lo, v_hi, alpha, quarters, k.texel);
			if (two_levels && mip_blend)
				t = blend_fine<L>(t, bilinear(s1, u1_lo, u1_hi, v1_lo, v1_hi, alpha, quarters, k.texel), mip_blend);
			return finish_fine(t, k.texel);
		}
		// Any sampler, with a second level blended in.
		alignas(32) std::uint32_t t[P];
		for (int i = 0; i < P; i++)
		{
			if (!mip_blend)
				t[i] = sample(s0, u + du * i, v + dv * i);
			else if (s0.filter == RASTER_FILTER_POINT)
				t[i] = lerp_argb(sample(s0, u + du * i, v + dv * i), sample(s1, u1 + du1 * i, v1 + dv1 * i), mip_blend);
			else
				t[i] = finish_fine(blend_fine(sample_fine(s0, u + du * i, v + dv * i), sample_fine(s1, u1 + du1 * i, v1 + dv1 * i), mip_blend));
		}
		return split_texels(t, V{});
	}

	// A group's pixels in memory: one row; a block's eight pixels of a row in the low half
	// and eight of the row below in the high half; a stamp's four of each row, its rows in
	// the order 0, 2, 1, 3.
	template <int SHAPE>
	static RASTER_INLINE V load_pixels(const std::uint16_t *row0, [[maybe_unused]] const std::uint16_t *row1,
		[[maybe_unused]] const std::uint16_t *row2, [[maybe_unused]] const std::uint16_t *row3)
	{
#if defined(RASTER_SPANS_AVX2)
		if constexpr (SHAPE == SHAPE_BLOCK)
			return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i *>(row0))),
				_mm_loadu_si128(reinterpret_cast<const __m128i *>(row1)), 1);
		if constexpr (SHAPE == SHAPE_STAMP)
		{
			auto two = [](const std::uint16_t *a, const std::uint16_t *b) RASTER_LAMBDA_INLINE {
				return _mm_castpd_si128(_mm_loadh_pd(_mm_castsi128_pd(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(a))), reinterpret_cast<const double *>(b)));
			};
			return _mm256_set_m128i(two(row1, row3), two(row0, row2));
		}
#endif
		return L::load(row0);
	}

	template <int SHAPE>
	static RASTER_INLINE void store_pixels(std::uint16_t *row0, [[maybe_unused]] std::uint16_t *row1, [[maybe_unused]] std::uint16_t *row2,
		[[maybe_unused]] std::uint16_t *row3, V v)
	{
#if defined(RASTER_SPANS_AVX2)
		if constexpr (SHAPE == SHAPE_BLOCK)
		{
			_mm_storeu_si128(reinterpret_cast<__m128i *>(row0), _mm256_castsi256_si128(v));
			_mm_storeu_si128(reinterpret_cast<__m128i *>(row1), _mm256_extracti128_si256(v, 1));
			return;
		}
		if constexpr (SHAPE == SHAPE_STAMP)
		{
			const __m128i first = _mm256_castsi256_si128(v), second = _mm256_extracti128_si256(v, 1);
			_mm_storel_epi64(reinterpret_cast<__m128i *>(row0), first);
			_mm_storeh_pd(reinterpret_cast<double *>(row2), _mm_castsi128_pd(first));
			_mm_storel_epi64(reinterpret_cast<__m128i *>(row1), second);
			_mm_storeh_pd(reinterpret_cast<double *>(row3), _mm_castsi128_pd(second));
			return;
		}
#endif
		L::store(row0, v);
	}

	// A group of pixels from x; lanes not in pass are left as they are. A block's or a
	// stamp's other rows are at colour1 and depth1 and so on.
	template <int SHAPE = SHAPE_ROW>
	RASTER_INLINE void draw_group(const span_constants<L> &k, std::uint16_t *colour, std::uint16_t *depth,
		V dither_rb, V dither_g, V pass, std::uint16_t *colour1 = nullptr, std::uint16_t *depth1 = nullptr,
		std::uint16_t *colour2 = nullptr, std::uint16_t *depth2 = nullptr, std::uint16_t *colour3 = nullptr, std::uint16_t *depth3 = nullptr)
	{
		V stored_depth = L::zero(), zq = L::zero();
		if constexpr (ZTEST)
		{
			zq = narrow_clamped(z_lo >> 12, z_hi >> 12);
			stored_depth = load_pixels<SHAPE>(depth, depth1, depth2, depth3);
			const V zero = L::zero();
			const V less_equal = cmpeq16(subs_u16(zq, stored_depth), zero);
			const V equal = cmpeq16(zq, stored_depth);
			pass = and_bits(pass, or_bits(andnot_bits(and_bits(equal, k.less), less_equal), k.always));
			if (movemask(pass) == 0)
				return;
			store_pixels<SHAPE>(depth, depth1, depth2, depth3, select_lanes(and_bits(pass, k.write), zq, stored_depth));
		}
		V r = L::zero(), g = r, b = r, a = r;
		const V byte = k.byte;
		bool modulated = false;
		if constexpr (TEX != 0)
			if (k.texture_colour || (alpha_needed && k.texture_alpha))
			{
				// Texels times 257 against the 8.8 colours: the high half is the product in 8.8.
				const texel_channels<L> t = fetch_texels<SHAPE>(k, pass);
				auto times = [&](V texel, int i) {
					return srli16<8>(mulhi_u16(texels_times_257 ? texel : or_bits(slli16<8>(texel), texel), lanes(i)));
				};
				if (k.texture_colour)
				{
					r = times(t.r, RUN_R);
					g = times(t.g, RUN_G);
					b = times(t.b, RUN_B);
					modulated = true;
				}
				if constexpr (alpha_needed)
					a = k.texture_alpha ? times(t.a, RUN_A) : channel(RUN_A);
			}
		if (!modulated)
		{
			r = channel(RUN_R);
			g = channel(RUN_G);
			b = channel(RUN_B);
		}
		if constexpr (alpha_needed)
			if (TEX == 0 || !(k.texture_colour || k.texture_alpha))
				a = channel(RUN_A);
		if (k.specular)
		{
			r = min16(add16(r, channel(RUN_SR)), byte);
			g = min16(add16(g, channel(RUN_SG)), byte);
			b = min16(add16(b, channel(RUN_SB)), byte);
		}
		if constexpr (FOG)
		{
			// fog + (c - fog) w / 256, rounded down: the signed product's high half of both
			// shifted up by four.
			const V f = channel(RUN_FOG);
			const V w16 = slli16<4>(add16(f, srli16<7>(f)));
			auto fog = [&](V c, V fog_colour, V fog_colour_16) {
				return add16(fog_colour, mulhi_s16(sub16(slli16<4>(c), fog_colour_16), w16));
			};
			r = fog(r, k.fog_r, k.fog_r16);
			g = fog(g, k.fog_g, k.fog_g16);
			b = fog(b, k.fog_b, k.fog_b16);
		}
		const V old = load_pixels<SHAPE>(colour, colour1, colour2, colour3);
		if constexpr (BLEND != RASTER_BLEND_OFF)
		{
			// Read back as the scalar writer does: no low bits under dither.
			V dr = and_bits(srli16<8>(old), k.top5), dg = and_bits(srli16<3>(old), k.top6), db = and_bits(slli16<3>(old), k.top5);
			if (!k.dither)
			{
				dr = or_bits(dr, srli16<13>(old));
				dg = or_bits(dg, and_bits(srli16<9>(old), L::set1(3)));
				db = or_bits(db, and_bits(srli16<2>(old), L::set1(7)));
			}
			if constexpr (BLEND == RASTER_BLEND_SRCALPHA_INVSRCALPHA)
			{
				const V w = add16(a, srli16<7>(a)), iw = sub16(k.full, w);
				r = lerp_lanes(dr, r, w, iw);
				g = lerp_lanes(dg, g, w, iw);
				b = lerp_lanes(db, b, w, iw);
			}
			else
			{
				r = min16(add16(r, dr), byte);
				g = min16(add16(g, dg), byte);
				b = min16(add16(b, db), byte);
			}
		}
		if (k.dither)
		{
			// Channels and dither are 0..255 here: a byte's saturating add is the sum
			// capped at 255, and the high bytes stay clear.
			r = adds_u8(r, dither_rb);
			g = adds_u8(g, dither_g);
			b = adds_u8(b, dither_rb);
		}
		const V out = or_bits(or_bits(slli16<8>(and_bits(r, k.top5)), slli16<3>(and_bits(g, k.top6))), srli16<3>(b));
		store_pixels<SHAPE>(colour, colour1, colour2, colour3, select_lanes(pass, out, old));
	}

	RASTER_INLINE void next_group(void)
	{
		z_lo += z_group;
		z_hi += z_group;
		if constexpr (TEX >= 2)
		{
			u_lo += u_group;
			u_hi += u_group;
			v_lo += v_group;
			v_hi += v_group;
		}
		if constexpr (two_levels)
		{
			u1_lo += u1_group;
			u1_hi += u1_group;
			v1_lo += v1_group;
			v1_hi += v1_group;
		}
		if constexpr (TEX == 1)
		{
			u += P * du;
			v += P * dv;
			u1 += P * du1;
			v1 += P * dv1;
		}
		if constexpr (GOURAUD)
			each_channel([&](int i) { c[i] = add16(c[i], c_group[i]); });
	}

	// The pixels [x, xe) of a row of the tile that ends at tile_x1. A last group that would
	// reach past the tile goes through a copy, so no pixel of another tile is touched.
	template <int SHAPE = SHAPE_ROW>
	RASTER_INLINE void draw(const span_constants<L> &k, std::uint16_t *colour_row, std::uint16_t *depth_row, int y, int x, int xe, int tile_x1)
	{
		const V dither_rb = L::from_half(dither_table.rb[y & 3][x & 3]), dither_g = L::from_half(dither_table.g[y & 3][x & 3]);
		const V all = L::set1(-1);
		gather_ahead(u_lo, u_hi, v_lo, v_hi);
		for (; x + P <= xe; x += P)
		{
			// Wrapped indices stay inside the level, so reading past the run is harmless.
			take_ahead();
			gather_ahead(u_lo + u_group, u_hi + u_group, v_lo + v_group, v_hi + v_group);
			draw_group<SHAPE>(k, colour_row + x, ZTEST ? depth_row + x : nullptr, dither_rb, dither_g, all);
			next_group();
		}
		if (x >= xe)
			return;
		take_ahead();
		const int n = xe - x;
		if (x + P <= tile_x1)
		{
			draw_group<SHAPE>(k, colour_row + x, ZTEST ? depth_row + x : nullptr, dither_rb, dither_g, first_lanes<L>(n));
			return;
		}
		alignas(32) std::uint16_t colour[P] = {}, depth[P] = {};
		for (int i = 0; i < n; i++)
		{
			colour[i] = colour_row[x + i];
			if constexpr (ZTEST)
				depth[i] = depth_row[x + i];
		}
		draw_group<SHAPE>(k, colour, depth, dither_rb, dither_g, first_lanes<L>(n));
		for (int i = 0; i < n; i++)
		{
			colour_row[x + i] = colour[i];
			if constexpr (ZTEST)
				depth_row[x + i] = depth[i];
		}
	}
};

// What every row of a perspective triangle shares: the colour planes as vectors, and the
// level and filter of the sampler its run holds (rows mostly keep their neighbours').
struct span_triangle
{
	v4f diffuse, diffuse_dy, d_diffuse, specular, specular_dy, d_specular;
	bool choose_levels;
	int sampled_level, sampled_filter, second_level;
	float level_low, level_high;   // footprints known to choose the sampled level and filter
};

template <int TEX, bool GOURAUD, typename RUN>
span_triangle make_span_triangle(const raster_state_block &block, const raster_triangle_setup &s, RUN &run)
{
	span_triangle tri{};
	tri.sampled_level = tri.sampled_filter = tri.second_level = -1;
	const raster_perspective_planes &planes = raster_perspective(s);
	const float (*pl)[3] = planes.plane;
	if constexpr (GOURAUD)
		for (int c = 0; c < 4; c++)
		{
			tri.diffuse[c] = pl[RASTER_CHANNEL_B + c][0];
			tri.d_diffuse[c] = pl[RASTER_CHANNEL_B + c][1];
			tri.diffuse_dy[c] = pl[RASTER_CHANNEL_B + c][2];
			tri.specular[c] = pl[RASTER_CHANNEL_SB + c][0];
			tri.d_specular[c] = pl[RASTER_CHANNEL_SB + c][1];
			tri.specular_dy[c] = pl[RASTER_CHANNEL_SB + c][2];
		}
	// One level and one filter for the whole triangle unless the footprint can choose.
	if constexpr (TEX)
	{
		const raster_state &st = block.state;
		tri.choose_levels = st.mag_filter != st.min_filter || (st.mip_filter != RASTER_MIP_FILTER_NONE && st.texture->level_count > 1);
		// Otherwise the segments make them as they need them.
		run.s0 = tri.choose_levels ? sampler{} : make_sampler(st, st.texture, 0, st.mag_filter);
		run.s1 = sampler{};
	}
	if constexpr (!GOURAUD)
		run.prepare_flat(make_flat_colours(planes.flat_diffuse, planes.flat_specular));
	return tri;
}

// A segment's colours in fixed point from its ends.
template <typename RUN>
RASTER_INLINE void segment_colours(RUN &run, const endpoint &a, const endpoint &b, float inv)
{
	const v4f invs = {inv, inv, inv, inv};
	const v4i cd = to_fixed(a.diffuse), dcd = to_fixed((b.diffuse - a.diffuse) * invs);
	const v4i cs = to_fixed(a.specular), dcs = to_fixed((b.specular - a.specular) * invs);
	// Rounded like the affine rows: truncating made a lit 255 into 254, and a white
	// surface then lost a step of the texture's colour.
	const v4i half = {0x8000, 0x8000, 0x8000, 0x8000};
	run.cd = cd + half;
	run.dcd = dcd;
	run.cs = cs + half;
	run.dcs = dcs;
}

// One row: the run keeps its samplers and flat colours from row to row.
template <int TEX, bool GOURAUD, bool FOG, int BLEND, bool ZTEST>
void draw_span(const raster_tile_context &tile, const raster_state_block &block, const span_constants<span_lanes> &k,
	const raster_triangle_setup &s, span_triangle &tri, pixel_run<TEX, GOURAUD, FOG, BLEND, ZTEST> &run, int y, int x0, int x1)
{
	const raster_target &t = *tile.target;
	std::uint16_t *colour = (std::uint16_t *)((char *)t.colour + (size_t)y * t.colour_pitch);
	std::uint16_t *depth = ZTEST ? (std::uint16_t *)((char *)t.depth + (size_t)y * t.depth_pitch) : nullptr;
	const raster_state &st = block.state;
	const raster_texture *texture = st.texture;

	// The planes along this row.
	const float fy = (float)y;
	row_planes p;
	const raster_perspective_planes &planes = raster_perspective(s);
	const float (*pl)[3] = planes.plane;
	p.z = planes.z[0] + planes.z[2] * fy;
	p.dz = planes.z[1];
	p.q = pl[RASTER_CHANNEL_Q][0] + pl[RASTER_CHANNEL_Q][2] * fy;
	p.dq = pl[RASTER_CHANNEL_Q][1];
	p.u = pl[RASTER_CHANNEL_U][0] + pl[RASTER_CHANNEL_U][2] * fy;
	p.du = pl[RASTER_CHANNEL_U][1];
	p.v = pl[RASTER_CHANNEL_V][0] + pl[RASTER_CHANNEL_V][2] * fy;
	p.dv = pl[RASTER_CHANNEL_V][1];
	if constexpr (GOURAUD)
	{
		const v4f ys = {fy, fy, fy, fy};
		p.diffuse = tri.diffuse + tri.diffuse_dy * ys;
		p.d_diffuse = tri.d_diffuse;
		p.specular = tri.specular + tri.specular_dy * ys;
		p.d_specular = tri.d_specular;
	}
	const bool choose_levels = tri.choose_levels;

	endpoint a, b;
	evaluate<GOURAUD, TEX>(p, (float)x0, a);
	const int segment = planes.segment;
	int x = x0;
	while (x < x1)
	{
		int xe = std::min((x & ~(segment - 1)) + segment, x1);
		evaluate<GOURAUD, TEX>(p, (float)xe, b);
		const float inv = segment_reciprocal[xe - x];

		const float za = std::clamp(a.z, -1.0f, 2.0f), zb = std::clamp(b.z, -1.0f, 2.0f);
		run.z = (int)(za * 268435456.0f);
		run.dz = (int)((zb - za) * inv * 268435456.0f);

		run.u = run.v = run.du = run.dv = run.u1 = run.v1 = run.du1 = run.dv1 = 0;
		run.mip_blend = 0;
		if constexpr (TEX)
		{
			int second_level = 0;
			if (choose_levels)
			{
				const int w0 = texture->levels[0].width, h0 = texture->levels[0].height;
				float dudx = (pl[RASTER_CHANNEL_U][1] - a.u * pl[RASTER_CHANNEL_Q][1]) * a.w * (float)w0;
				float dvdx = (pl[RASTER_CHANNEL_V][1] - a.v * pl[RASTER_CHANNEL_Q][1]) * a.w * (float)h0;
				float dudy = (pl[RASTER_CHANNEL_U][2] - a.u * pl[RASTER_CHANNEL_Q][2]) * a.w * (float)w0;
				float dvdy = (pl[RASTER_CHANNEL_V][2] - a.v * pl[RASTER_CHANNEL_Q][2]) * a.w * (float)h0;
				float rho2 = std::max(dudx * dudx + dvdx * dvdx, dudy * dudy + dvdy * dvdy);
				raster_level_choice lc = choose_level(st, texture, rho2);
				// Neighbouring segments mostly keep their level.
				if (lc.level0 != tri.sampled_level || lc.filter != tri.sampled_filter)
				{
					run.s0 = make_sampler(st, texture, lc.level0, lc.filter);
					tri.sampled_level = lc.level0;
					tri.sampled_filter = lc.filter;
					tri.second_level = -1;
				}
				run.mip_blend = lc.blend;
				second_level = lc.level1;
			}
			// The second level is read only where blended in.
			if (run.mip_blend && second_level != tri.second_level)
			{
				run.s1 = make_sampler(st, texture, second_level, run.s0.filter);
				tri.second_level = second_level;
			}
			float ub = b.u, vb = b.v;
			float ua = reduce(a.u, ub, st.address_u);
			float va = reduce(a.v, vb, st.address_v);
			run.u = to_fixed_texel(ua, run.s0.width);
			run.v = to_fixed_texel(va, run.s0.height);
			run.du = (int)((float)(to_fixed_texel(ub, run.s0.width) - run.u) * inv);
			run.dv = (int)((float)(to_fixed_texel(vb, run.s0.height) - run.v) * inv);
			if (run.mip_blend)
			{
				run.u1 = to_fixed_texel(ua, run.s1.width);
				run.v1 = to_fixed_texel(va, run.s1.height);
				run.du1 = (int)((float)(to_fixed_texel(ub, run.s1.width) - run.u1) * inv);
				run.dv1 = (int)((float)(to_fixed_texel(vb, run.s1.height) - run.v1) * inv);
			}
		}

		if constexpr (GOURAUD)
			segment_colours(run, a, b, inv);
		run.prepare(k);
		run.start();
		run.draw(k, colour, depth, y, x, xe, tile.x1);
		x = xe;
		a = b;
	}
}

// Rows of one segment and one group each (narrow triangles: most of their rows), four at
// a time: their ends are divided and every value made fixed point side by side in lanes, a
// row to a lane, by the same operations as draw_span's, so with the same values. Only for
// spans that read one level a pixel, never two blended.
template <int TEX, bool GOURAUD, bool FOG, int BLEND, bool ZTEST>
void draw_segment_rows(const raster_tile_context &tile, const raster_state_block &block, const span_constants<span_lanes> &k,
	const raster_triangle_setup &s, span_triangle &tri, pixel_run<TEX, GOURAUD, FOG, BLEND, ZTEST> &run, int count, const int *ys, const raster_row_extent *extents)
{
	static_assert(TEX == 0 || TEX == 2 || TEX == 3, "one level, no blend between levels");
	const raster_target &t = *tile.target;
	const raster_state &st = block.state;
	const raster_texture *texture = st.texture;
	const raster_perspective_planes &planes = raster_perspective(s);
	const float (*pl)[3] = planes.plane;
	// Lanes past count repeat the first row.
	int y[4], x0[4], x1[4];
	for (int i = 0; i < 4; i++)
	{
		const int r = i < count ? i : 0;
		y[i] = ys[r];
		x0[i] = extents[r].x0;
		x1[i] = extents[r].x1;
	}
	const v4f fy = {(float)y[0], (float)y[1], (float)y[2], (float)y[3]};
	const v4f xa = {(float)x0[0], (float)x0[1], (float)x0[2], (float)x0[3]};
	const v4f xb = {(float)x1[0], (float)x1[1], (float)x1[2], (float)x1[3]};
	const v4f inv = {segment_reciprocal[x1[0] - x0[0]], segment_reciprocal[x1[1] - x0[1]], segment_reciprocal[x1[2] - x0[2]],
		segment_reciprocal[x1[3] - x0[3]]};

	alignas(16) int z[4], dz[4], u[4] = {}, du[4] = {}, v[4] = {}, dv[4] = {};
	const v4f pz = planes.z[0] + planes.z[2] * fy;
	const v4f za = clamp_lanes(pz + planes.z[1] * xa, -1.0f, 2.0f), zb = clamp_lanes(pz + planes.z[1] * xb, -1.0f, 2.0f);
	_mm_store_si128((__m128i *)z, (__m128i)__builtin_convertvector(za * 268435456.0f, v4i));
	_mm_store_si128((__m128i *)dz, (__m128i)__builtin_convertvector((zb - za) * inv * 268435456.0f, v4i));

	v4f wa{}, wb{};
	if constexpr (TEX || GOURAUD)
	{
		const v4f pq = pl[RASTER_CHANNEL_Q][0] + pl[RASTER_CHANNEL_Q][2] * fy, tiny = v4f{} + 1.0e-20f;
		v4f qa = pq + pl[RASTER_CHANNEL_Q][1] * xa, qb = pq + pl[RASTER_CHANNEL_Q][1] * xb;
		qa = qa < tiny ? tiny : qa;
		qb = qb < tiny ? tiny : qb;
		wa = 1.0f / qa;
		wb = 1.0f / qb;
	}
	if constexpr (TEX != 0)
	{
		const v4f pu = pl[RASTER_CHANNEL_U][0] + pl[RASTER_CHANNEL_U][2] * fy, pv = pl[RASTER_CHANNEL_V][0] + pl[RASTER_CHANNEL_V][2] * fy;
		const v4f ua = (pu + pl[RASTER_CHANNEL_U][1] * xa) * wa, va = (pv + pl[RASTER_CHANNEL_V][1] * xa) * wa;
		v4f ub = (pu + pl[RASTER_CHANNEL_U][1] * xb) * wb, vb = (pv + pl[RASTER_CHANNEL_V][1] * xb) * wb;
		v4f width = v4f{} + (float)run.s0.width, height = v4f{} + (float)run.s0.height;
		if (tri.choose_levels)
		{
			const float w0 = (float)texture->levels[0].width, h0 = (float)texture->levels[0].height;
			const v4f dudx = (pl[RASTER_CHANNEL_U][1] - ua * pl[RASTER_CHANNEL_Q][1]) * wa * w0;
			const v4f dvdx = (pl[RASTER_CHANNEL_V][1] - va * pl[RASTER_CHANNEL_Q][1]) * wa * h0;
			const v4f dudy = (pl[RASTER_CHANNEL_U][2] - ua * pl[RASTER_CHANNEL_Q][2]) * wa * w0;
			const v4f dvdy = (pl[RASTER_CHANNEL_V][2] - va * pl[RASTER_CHANNEL_Q][2]) * wa * h0;
			const v4f along = dudx * dudx + dvdx * dvdx, down = dudy * dudy + dvdy * dvdy;
			const v4f rho2 = along < down ? down : along;
			// Here one filter serves every footprint and the nearest level is taken (see
			// make_span_triangle and span_texel_kind), so the footprints that keep the
			// sampled level are known.
			if (_mm_movemask_ps((__m128)((rho2 >= tri.level_low) & (rho2 < tri.level_high))) != 15)
			{
				// The first row's level; the others keep it where their footprints lie in its
				// range (lanes past count repeat the first row).
				const raster_level_choice lc = choose_level(st, texture, rho2[0]);
				const bool changed = lc.level0 != tri.sampled_level || lc.filter != tri.sampled_filter;
				tri.sampled_level = lc.level0;
				tri.sampled_filter = lc.filter;
				nearest_level_range(tri.sampled_level, texture->level_count, tri.level_low, tri.level_high);
				const bool one_level = _mm_movemask_ps((__m128)((rho2 >= tri.level_low) & (rho2 < tri.level_high))) == 15;
				if (!one_level)
				{
					// Rare: neighbouring rows on either side of a level's edge. The run's
					// sampler is not the one recorded any more.
					tri.level_low = HUGE_VALF;
					tri.level_high = -HUGE_VALF;
					tri.sampled_level = -1;
					for (int i = 0; i < count; i++)
						draw_span<TEX, GOURAUD, FOG, BLEND, ZTEST>(tile, block, k, s, tri, run, y[i], x0[i], x1[i]);
					return;
				}
				if (changed)
				{
					run.s0 = make_sampler(st, texture, tri.sampled_level, tri.sampled_filter);
					tri.second_level = -1;
					width = v4f{} + (float)run.s0.width;
					height = v4f{} + (float)run.s0.height;
				}
			}
		}
		const v4f ur = reduce_lanes(ua, ub, st.address_u), vr = reduce_lanes(va, vb, st.address_v);
		const v4i uf = to_fixed_texel_lanes(ur, width), vf = to_fixed_texel_lanes(vr, height);
		_mm_store_si128((__m128i *)u, (__m128i)uf);
		_mm_store_si128((__m128i *)v, (__m128i)vf);
		_mm_store_si128((__m128i *)du, (__m128i)__builtin_convertvector(__builtin_convertvector(to_fixed_texel_lanes(ub, width) - uf, v4f) * inv, v4i));
		_mm_store_si128((__m128i *)dv, (__m128i)__builtin_convertvector(__builtin_convertvector(to_fixed_texel_lanes(vb, height) - vf, v4f) * inv, v4i));
	}

	// Each colour channel's 8.8 value at the row's first pixel and its step, four rows a
	// channel, two channels side by side (the same operations lane by lane as four).
	alignas(16) std::int16_t value[NUM_RUN_CHANNELS][4], step[NUM_RUN_CHANNELS][4];
	if constexpr (GOURAUD)
	{
		const v8f fy2 = __builtin_shufflevector(fy, fy, 0, 1, 2, 3, 0, 1, 2, 3), xa2 = __builtin_shufflevector(xa, xa, 0, 1, 2, 3, 0, 1, 2, 3);
		const v8f xb2 = __builtin_shufflevector(xb, xb, 0, 1, 2, 3, 0, 1, 2, 3), inv2 = __builtin_shufflevector(inv, inv, 0, 1, 2, 3, 0, 1, 2, 3);
		const v8f wa2 = __builtin_shufflevector(wa, wa, 0, 1, 2, 3, 0, 1, 2, 3), wb2 = __builtin_shufflevector(wb, wb, 0, 1, 2, 3, 0, 1, 2, 3);
		const v8f zero = {}, top = zero + 255.0f;
		// Channels c and c + 1 of a plane's four (diffuse or specular), to the run's channels
		// from channel on.
		auto two = [&](int channel, v4f plane, v4f plane_dx, v4f plane_dy, int c) RASTER_LAMBDA_INLINE {
			const v8f p = c == 0 ? __builtin_shufflevector(plane, plane, 0, 0, 0, 0, 1, 1, 1, 1) : __builtin_shufflevector(plane, plane, 2, 2, 2, 2, 3, 3, 3, 3);
			const v8f p_dx = c == 0 ? __builtin_shufflevector(plane_dx, plane_dx, 0, 0, 0, 0, 1, 1, 1, 1) : __builtin_shufflevector(plane_dx, plane_dx, 2, 2, 2, 2, 3, 3, 3, 3);
			const v8f p_dy = c == 0 ? __builtin_shufflevector(plane_dy, plane_dy, 0, 0, 0, 0, 1, 1, 1, 1) : __builtin_shufflevector(plane_dy, plane_dy, 2, 2, 2, 2, 3, 3, 3, 3);
			const v8f pc = p + p_dy * fy2;
			v8f ca = (pc + p_dx * xa2) * wa2, cb = (pc + p_dx * xb2) * wb2;
			ca = ca < zero ? zero : ca;
			ca = ca > top ? top : ca;
			cb = cb < zero ? zero : cb;
			cb = cb > top ? top : cb;
			const v8i start = (__builtin_convertvector(ca * 65536.0f, v8i) + 0x8000) >> 8, d = __builtin_convertvector((cb - ca) * inv2 * 65536.0f, v8i);
			_mm_store_si128((__m128i *)value[channel], narrow_clamped(__builtin_shufflevector(start, start, 0, 1, 2, 3), __builtin_shufflevector(start, start, 4, 5, 6, 7)));
			// The steps as colour_steps_8_8 cuts them: their low 16 bits.
			const v8i cut = ((d + ((d >> 31) & 255)) >> 8) & 0xFFFF;
			_mm_store_si128((__m128i *)step[channel], narrow_clamped(__builtin_shufflevector(cut, cut, 0, 1, 2, 3), __builtin_shufflevector(cut, cut, 4, 5, 6, 7)));
		};
		two(RUN_B, tri.diffuse, tri.d_diffuse, tri.diffuse_dy, 0);
		two(RUN_R, tri.diffuse, tri.d_diffuse, tri.diffuse_dy, 2);
		if (run.step_specular)
			two(RUN_SB, tri.specular, tri.d_specular, tri.specular_dy, 0);
		if (run.step_specular || FOG)
			two(RUN_SR, tri.specular, tri.d_specular, tri.specular_dy, 2);
	}

	for (int i = 0; i < count; i++)
	{
		std::uint16_t *colour = (std::uint16_t *)((char *)t.colour + (size_t)y[i] * t.colour_pitch);
		std::uint16_t *depth = ZTEST ? (std::uint16_t *)((char *)t.depth + (size_t)y[i] * t.depth_pitch) : nullptr;
		run.template start_group<SHAPE_ROW_QUARTERS>(z[i], dz[i], u[i], du[i], v[i], dv[i]);
		if constexpr (GOURAUD)
			run.each_channel([&](int c) { run.c[c] = add16(span_lanes::set1(value[c][i]), mullo16(span_lanes::set1(step[c][i]), span_lanes::pixel_index())); });
		run.template draw<SHAPE_ROW_QUARTERS>(k, colour, depth, y[i], x0[i], x1[i], tile.x1);
	}
}

template <int TEX, bool GOURAUD, bool FOG, int BLEND, bool ZTEST>
void draw_rows(const raster_tile_context &tile, const raster_state_block &block, const raster_triangle_setup &s, int y_first, int y_end, const raster_row_extent *rows)
{
	const span_constants<span_lanes> k = make_span_constants<span_lanes>(block);
	pixel_run<TEX, GOURAUD, FOG, BLEND, ZTEST> run;
	span_triangle tri = make_span_triangle<TEX, GOURAUD>(block, s, run);
	if constexpr (TEX == 0 || TEX == 2 || TEX == 3)
	{
		// Rows are drawn in any order: none shares a pixel with another.
		const int segment = raster_perspective(s).segment;
		run.step_specular = k.specular;
		tri.level_low = HUGE_VALF;
		tri.level_high = -HUGE_VALF;
		int ys[4];
		raster_row_extent extents[4];
		int count = 0;
		for (int y = y_first; y < y_end; y++, rows++)
		{
			if (rows->x0 >= rows->x1)
				continue;
			if (rows->x1 > (rows->x0 & ~(segment - 1)) + segment || rows->x1 - rows->x0 >= span_lanes::pixels)
			{
				draw_span<TEX, GOURAUD, FOG, BLEND, ZTEST>(tile, block, k, s, tri, run, y, rows->x0, rows->x1);
				// It may have changed the sampler.
				tri.level_low = HUGE_VALF;
				tri.level_high = -HUGE_VALF;
				continue;
			}
			ys[count] = y;
			extents[count] = *rows;
			if (++count == 4)
			{
				draw_segment_rows<TEX, GOURAUD, FOG, BLEND, ZTEST>(tile, block, k, s, tri, run, count, ys, extents);
				count = 0;
			}
		}
		if (count)
			draw_segment_rows<TEX, GOURAUD, FOG, BLEND, ZTEST>(tile, block, k, s, tri, run, count, ys, extents);
	}
	else
		for (int y = y_first; y < y_end; y++, rows++)
			if (rows->x0 < rows->x1)
				draw_span<TEX, GOURAUD, FOG, BLEND, ZTEST>(tile, block, k, s, tri, run, y, rows->x0, rows->x1);
}

#if defined(RASTER_SPANS_AVX2)
// Whether a triangle's rows are short enough to be drawn in blocks of two rows.
inline bool blocks_pay(int widest)
{
	return widest <= 32;
}

typedef unsigned v8u __attribute__((vector_size(32)));

// Four lanes for both rows of a block.
RASTER_INLINE v8u both_rows(v4i a) { return (v8u)_mm256_broadcastsi128_si256((__m128i)a); }
#endif

// What the affine triangles of one block share: the span constants, and the samplers of
// the levels the last one read (small neighbours mostly read the same).
struct affine_shared
{
	span_constants<span_lanes> k;
	int level0, level1, filter;
	sampler s0, s1;
	// The line the last group of a band of stamps (first or second) or of a block's rows
	// prefetched from its first row, and whether a stamp's (four rows) or a block's (two):
	// the next triangles along the rows mostly come to the same lines, which need it once.
	std::uintptr_t prefetched[2];

	explicit affine_shared(const raster_state_block &block)
		: k(make_span_constants<span_lanes>(block)), level0(-1), level1(-1), filter(-1), prefetched{} {}

	// Whether the line p lies in was not the last prefetched in this slot for a group of
	// this kind; it is now.
	RASTER_INLINE bool prefetch_anew(int slot, const std::uint16_t *p, int kind)
	{
		const std::uintptr_t line = ((std::uintptr_t)p & ~(std::uintptr_t)63) | (std::uintptr_t)kind;
		std::uintptr_t &last = prefetched[slot];
		if (last == line)
			return false;
		last = line;
		return true;
	}
};

// One affine triangle's rows: they share everything but their starting values, so it is
// all made once.
template <int TEX, bool GOURAUD, bool FOG, int BLEND, bool ZTEST>
RASTER_INLINE void affine_triangle(const raster_tile_context &tile, const raster_state_block &block, affine_shared &shared,
	const raster_triangle_setup &s, int y_first, int y_end, const raster_row_extent *rows, [[maybe_unused]] int widest,
	[[maybe_unused]] std::uint32_t stamp_bits)
{
	const raster_target &t = *tile.target;
	const span_constants<span_lanes> &k = shared.k;
	using run_type = pixel_run<TEX, GOURAUD, FOG, BLEND, ZTEST>;
	const raster_affine_planes &a = raster_affine(s);
	// A channel's value at the origin and its steps across and down.
	auto channel = [&](int c, int which) RASTER_LAMBDA_INLINE {
		if (c == RASTER_AFFINE_V1)
		{
			const raster_affine_plane &v1 = raster_affine_v1(a, GOURAUD);
			return which == 0 ? v1.base : which == 1 ? v1.dx : v1.dy;
		}
		const raster_affine_group &g = c < RASTER_AFFINE_V1 ? a.zuv : a.colours[(c - RASTER_AFFINE_B) / 4];
		const int lane = c < RASTER_AFFINE_V1 ? c : (c - RASTER_AFFINE_B) % 4;
		return which == 0 ? g.base[lane] : which == 1 ? g.dx[lane] : g.dy[lane];
	};
	auto step_x = [&](int c) RASTER_LAMBDA_INLINE { return channel(c, 1); };
	auto step_y = [&](int c) RASTER_LAMBDA_INLINE { return channel(c, 2); };
	// Only what the run reads is set: clearing the whole record costs more than short spans.
	run_type run;
	run.dz = step_x(RASTER_AFFINE_Z);
	run.u = run.v = run.du = run.dv = 0;
	run.u1 = run.v1 = run.du1 = run.dv1 = 0;
	run.mip_blend = 0;
	if constexpr (TEX)
	{
		const raster_state &st = block.state;
		if (a.level0 != shared.level0 || a.filter != shared.filter)
		{
			shared.s0 = make_sampler(st, st.texture, a.level0, a.filter);
			shared.level0 = a.level0;
			shared.filter = a.filter;
			shared.level1 = -1;
		}
		run.s0 = shared.s0;
		run.du = step_x(RASTER_AFFINE_U);
		run.dv = step_x(RASTER_AFFINE_V);
		run.mip_blend = a.mip_blend;
		run.s1 = run.s0;
		if (a.mip_blend)
		{
			if (a.level1 != shared.level1)
			{
				shared.s1 = make_sampler(st, st.texture, a.level1, a.filter);
				shared.level1 = a.level1;
			}
			run.s1 = shared.s1;
			run.du1 = step_x(RASTER_AFFINE_U1);
			run.dv1 = step_x(RASTER_AFFINE_V1);
		}
	}
	if constexpr (GOURAUD)
	{
		const std::int32_t *diffuse = a.colours[0].dx, *specular = a.colours[1].dx;
		run.dcd = v4i{diffuse[0], diffuse[1], diffuse[2], diffuse[3]};
		run.dcs = v4i{specular[0], specular[1], specular[2], specular[3]};
	}
	else
		run.prepare_flat(make_flat_colours(a.flat_diffuse, a.flat_specular));
	// Values at pixels fit 32 bits, so the row starts are worked out modulo 2^32 from the
	// bases' low bits: the same low bits as in 64 bits.
	auto low = [&](int c) RASTER_LAMBDA_INLINE { return channel(c, 0); };
	auto at = [&](int c, int x, int y) RASTER_LAMBDA_INLINE {
		return (int)((std::uint32_t)low(c) + (std::uint32_t)step_x(c) * (std::uint32_t)x + (std::uint32_t)step_y(c) * (std::uint32_t)y);
	};
	// Depth and texel positions from a pixel on.
	auto place = [&](int x, int y) RASTER_LAMBDA_INLINE {
		run.z = at(RASTER_AFFINE_Z, x, y);
		if constexpr (TEX != 0)
		{
			run.u = at(RASTER_AFFINE_U, x, y);
			run.v = at(RASTER_AFFINE_V, x, y);
			if (a.mip_blend)
			{
				run.u1 = at(RASTER_AFFINE_U1, x, y);
				run.v1 = at(RASTER_AFFINE_V1, x, y);
			}
		}
	};
	// Without Gouraud shading the colours are never read (the flat ones are in their place).
	const v4i half = {0x8000, 0x8000, 0x8000, 0x8000};
	v4i diffuse_base{}, specular_base{}, diffuse_dy{}, specular_dy{};
	if constexpr (GOURAUD)
	{
		const raster_affine_group &d = a.colours[0], &sp = a.colours[1];
		diffuse_base = v4i{d.base[0], d.base[1], d.base[2], d.base[3]} + half;
		specular_base = v4i{sp.base[0], sp.base[1], sp.base[2], sp.base[3]} + half;
		diffuse_dy = v4i{d.dy[0], d.dy[1], d.dy[2], d.dy[3]};
		specular_dy = v4i{sp.dy[0], sp.dy[1], sp.dy[2], sp.dy[3]};
	}
#if defined(RASTER_SPANS_AVX2)
	// Short rows go two at a time in blocks of eight columns aligned to the screen: a row's
	// group would be mostly empty, and groups at other alignments over the same pixels
	// make loads wait for overlapping stores.
	if constexpr (TEX != 1)
	{
		// A triangle inside four rows and four columns aligned to four (the smallest ones of
		// a frame, mostly) is one stamp: one group where blocks would take two. Drawn from
		// its pixels (the lanes that pass) and each row's first column (its colours start
		// there, as its span's would). A band of four rows from y, in cells stamps side by
		// side (pass_right the second's pixels); prepare for a triangle's first band.
		auto draw_stamp = [&](int xa, __m256i pass, __m128i starts, int y = 0, bool prepare = true, int cells = 1, __m256i pass_right = __m256i{}) RASTER_LAMBDA_INLINE {
			if (prepare)
			{
				run.prepare_stamp(k, step_y(RASTER_AFFINE_Z), step_y(RASTER_AFFINE_U), step_y(RASTER_AFFINE_V),
					step_y(RASTER_AFFINE_U1), step_y(RASTER_AFFINE_V1));
				y = y_first;
			}
			place(xa, y);
			run.start_positions();
			if constexpr (GOURAUD)
			{
				// Each row's colours as its span starts them, then stepped on to column xa,
				// two rows side by side (rows below the triangle draw nothing).
				const __m256i steps = _mm256_broadcastsi128_si256(run.colour_steps());
				const __m256i row_starts = _mm256_castsi128_si256(starts);
				auto pair_colours = [&](int j) {
					const v8u x0s = (v8u)_mm256_permutevar8x32_epi32(row_starts, _mm256_add_epi32(_mm256_setr_epi32(0, 0, 0, 0, 1, 1, 1, 1), _mm256_set1_epi32(j)));
					const v8u ys = v8u{0, 0, 0, 0, 1, 1, 1, 1} + (unsigned)(y + j);
					const v8i cd = (v8i)(both_rows(diffuse_base) + both_rows(diffuse_dy) * ys + both_rows(run.dcd) * x0s);
					const v8i cs = (v8i)(both_rows(specular_base) + both_rows(specular_dy) * ys + both_rows(run.dcs) * x0s);
					const __m256i to_xa = _mm256_sub_epi32(_mm256_set1_epi32(xa), (__m256i)x0s);
					return _mm256_add_epi16(narrow_clamped(cd >> 8, cs >> 8), _mm256_mullo_epi16(steps, _mm256_blend_epi16(to_xa, _mm256_slli_epi32(to_xa, 16), 0xAA)));
				};
				run.start_stamp_colours(pair_colours(0), pair_colours(2));
			}
			// Without a depth test the depth rows are never read.
			const std::ptrdiff_t colour_pitch = t.colour_pitch, depth_pitch = ZTEST ? t.depth_pitch : t.colour_pitch;
			std::uint16_t *colour = (std::uint16_t *)((char *)t.colour + (size_t)y * t.colour_pitch) + xa;
			std::uint16_t *depth = ZTEST ? (std::uint16_t *)((char *)t.depth + (size_t)y * t.depth_pitch) + xa : colour;
			auto row = [](std::uint16_t *p, std::ptrdiff_t pitch, int j) { return (std::uint16_t *)((char *)p + pitch * j); };
			// The next triangles along these rows mostly come to the next line of them.
			if (shared.prefetch_anew(prepare ? 0 : 1, colour + 32, 1))
				for (int j = 0; j < 4; j++)
				{
					__builtin_prefetch(row(colour, colour_pitch, j) + 32, 1);
					if constexpr (ZTEST)
						__builtin_prefetch(row(depth, depth_pitch, j) + 32, 1);
				}
			// A band four rows down has the same rows of the dither.
			const __m256i dither_rb = group_dither_table.stamp_rb[y_first & 3], dither_g = group_dither_table.stamp_g[y_first & 3];
			auto cell = [&](std::uint16_t *c, std::uint16_t *d, __m256i lanes) RASTER_LAMBDA_INLINE {
				run.gather_ahead(run.u_lo, run.u_hi, run.v_lo, run.v_hi);
				run.take_ahead();
				run.template draw_group<SHAPE_STAMP>(k, c, d, dither_rb, dither_g, lanes, row(c, colour_pitch, 1), row(d, depth_pitch, 1),
					row(c, colour_pitch, 2), row(d, depth_pitch, 2), row(c, colour_pitch, 3), row(d, depth_pitch, 3));
			};
			if (cells == 1 || _mm256_movemask_epi8(pass) != 0)
				cell(colour, depth, pass);
			if (cells > 1)
			{
				run.next_group();
				if (_mm256_movemask_epi8(pass_right) != 0)
					cell(colour + run.stamp_width, depth + run.stamp_width, pass_right);
			}
		};
		if (stamp_bits)
		{
			// Set-up found the pixels: each lane's bit, the rows in quarters 0, 2, 1, 3.
			const __m256i bit = _mm256_setr_epi16(1, 2, 4, 8, 0x100, 0x200, 0x400, 0x800, 0x10, 0x20, 0x40, 0x80, 0x1000, 0x2000, 0x4000, (short)0x8000);
			const __m256i pass = _mm256_cmpeq_epi16(_mm256_and_si256(_mm256_set1_epi16((short)stamp_bits), bit), bit);
			__m128i starts = _mm_setzero_si128();
			if constexpr (GOURAUD)
			{
				// A row's first column is its lowest bit's, looked up for each row's four bits.
				const __m128i bits = _mm_cvtsi32_si128((int)stamp_bits);
				const __m128i fours = _mm_and_si128(_mm_unpacklo_epi8(bits, _mm_srli_epi16(bits, 4)), _mm_set1_epi8(15));
				const __m128i lowest = _mm_shuffle_epi8(_mm_setr_epi8(0, 0, 1, 0, 2, 0, 1, 0, 3, 0, 1, 0, 2, 0, 1, 0), fours);
				starts = _mm_add_epi32(_mm_cvtepu8_epi32(lowest), _mm_set1_epi32(s.stamp_x));
			}
			draw_stamp(s.stamp_x, pass, starts);
			return;
		}
		const int count = y_end - y_first;
		if (widest <= run.stamp_width && count <= 4 && y_first + 4 <= tile.y1 && raster_stamps_enabled)
		{
			// The rows' first and end columns side by side, rows below the triangle empty.
			const __m256i inside = _mm256_cmpgt_epi32(_mm256_set1_epi32(count), _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3));
			const __m256i extents = _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(rows)), inside);
			const __m128i x0 = _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(extents, _mm256_setr_epi32(0, 2, 4, 6, 0, 2, 4, 6)));
			const __m128i x1 = _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(extents, _mm256_setr_epi32(1, 3, 5, 7, 1, 3, 5, 7)));
			const __m128i filled = _mm_cmpgt_epi32(x1, x0);
			__m128i first4 = _mm_blendv_epi8(_mm_set1_epi32(INT32_MAX), x0, filled), end4 = _mm_blendv_epi8(_mm_set1_epi32(INT32_MIN), x1, filled);
			first4 = _mm_min_epi32(first4, _mm_shuffle_epi32(first4, 0x4E));
			end4 = _mm_max_epi32(end4, _mm_shuffle_epi32(end4, 0x4E));
			const int first = _mm_cvtsi128_si32(_mm_min_epi32(first4, _mm_shuffle_epi32(first4, 0xB1)));
			const int end = _mm_cvtsi128_si32(_mm_max_epi32(end4, _mm_shuffle_epi32(end4, 0xB1)));
			const int xa = first & ~(run.stamp_width - 1);
			if (first < end && end <= xa + run.stamp_width && xa + run.stamp_width <= tile.x1)
			{
				// Each row's columns in its quarter of the lanes (rows 0, 2, 1, 3), in both
				// halves of the 32-bit lanes.
				auto quarters = [&](int odd) {
					const __m256i v = _mm256_permutevar8x32_epi32(extents, _mm256_add_epi32(_mm256_setr_epi32(0, 0, 4, 4, 2, 2, 6, 6), _mm256_set1_epi32(odd)));
					return _mm256_blend_epi16(v, _mm256_slli_epi32(v, 16), 0xAA);
				};
				const __m256i xs = _mm256_add_epi16(_mm256_set1_epi16((short)xa), _mm256_setr_epi16(0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3));
				const __m256i pass = _mm256_and_si256(_mm256_cmpgt_epi16(_mm256_add_epi16(xs, _mm256_set1_epi16(1)), quarters(0)), _mm256_cmpgt_epi16(quarters(1), xs));
				draw_stamp(xa, pass, x0);
				return;
			}
		}
		// A triangle whose rows in the tile fit two bands of four rows by two columns of four
		// aligned to four is drawn in up to four stamps, one group each where blocks would
		// take a group for every two rows; empty ones are skipped.
		if (widest <= run.stamp_cells * run.stamp_width && count <= run.stamp_bands * 4 && raster_stamps_enabled)
		{
			// Each band's rows' first and end columns side by side, rows below the triangle
			// empty.
			const __m256i row_of_lane = _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3);
			const __m256i upper_band = _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(rows)),
				_mm256_cmpgt_epi32(_mm256_set1_epi32(count), row_of_lane));
			const __m256i lower_band = _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(rows + 4)),
				_mm256_cmpgt_epi32(_mm256_set1_epi32(count - 4), row_of_lane));
			// Each band's first columns, then its ends.
			const __m256i apart = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
			const __m256i upper_apart = _mm256_permutevar8x32_epi32(upper_band, apart), lower_apart = _mm256_permutevar8x32_epi32(lower_band, apart);
			const __m256i x0 = _mm256_permute2x128_si256(upper_apart, lower_apart, 0x20), x1 = _mm256_permute2x128_si256(upper_apart, lower_apart, 0x31);
			const __m256i filled = _mm256_cmpgt_epi32(x1, x0);
			__m256i first8 = _mm256_blendv_epi8(_mm256_set1_epi32(INT32_MAX), x0, filled), end8 = _mm256_blendv_epi8(_mm256_set1_epi32(INT32_MIN), x1, filled);
			__m128i first4 = _mm_min_epi32(_mm256_castsi256_si128(first8), _mm256_extracti128_si256(first8, 1));
			__m128i end4 = _mm_max_epi32(_mm256_castsi256_si128(end8), _mm256_extracti128_si256(end8, 1));
			first4 = _mm_min_epi32(first4, _mm_shuffle_epi32(first4, 0x4E));
			end4 = _mm_max_epi32(end4, _mm_shuffle_epi32(end4, 0x4E));
			const int first = _mm_cvtsi128_si32(_mm_min_epi32(first4, _mm_shuffle_epi32(first4, 0xB1)));
			const int end = _mm_cvtsi128_si32(_mm_max_epi32(end4, _mm_shuffle_epi32(end4, 0xB1)));
			if (first >= end)
				return;
			const int xa = first & ~(run.stamp_width - 1);
			const int cells = 1 + (end > xa + run.stamp_width), bands = 1 + (count > 4);
			if (end <= xa + run.stamp_cells * run.stamp_width && xa + cells * run.stamp_width <= tile.x1 && y_first + 4 * bands <= tile.y1)
			{
				const __m256i columns = _mm256_setr_epi16(0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3);
				auto band = [&](const __m256i extents, __m128i starts, int b) RASTER_LAMBDA_INLINE {
					// Each row's columns in its quarter of the lanes (rows 0, 2, 1, 3), in both
					// halves of the 32-bit lanes.
					auto quarters = [&](int odd) {
						const __m256i v = _mm256_permutevar8x32_epi32(extents, _mm256_add_epi32(_mm256_setr_epi32(0, 0, 4, 4, 2, 2, 6, 6), _mm256_set1_epi32(odd)));
						return _mm256_blend_epi16(v, _mm256_slli_epi32(v, 16), 0xAA);
					};
					const __m256i row_starts = _mm256_sub_epi16(quarters(0), _mm256_set1_epi16(1)), ends = quarters(1);
					auto pass = [&](int c) RASTER_LAMBDA_INLINE {
						const __m256i xs = _mm256_add_epi16(_mm256_set1_epi16((short)(xa + c * run.stamp_width)), columns);
						return _mm256_and_si256(_mm256_cmpgt_epi16(xs, row_starts), _mm256_cmpgt_epi16(ends, xs));
					};
					draw_stamp(xa, pass(0), starts, y_first + 4 * b, b == 0, cells, cells > 1 ? pass(1) : pass(0));
				};
				band(upper_band, _mm256_castsi256_si128(x0), 0);
				if (bands > 1)
					band(lower_band, _mm256_extracti128_si256(x0, 1), 1);
				return;
			}
		}
		if (blocks_pay(widest))
		{
			run.prepare_block(k, step_y(RASTER_AFFINE_Z), step_y(RASTER_AFFINE_U), step_y(RASTER_AFFINE_V),
				step_y(RASTER_AFFINE_U1), step_y(RASTER_AFFINE_V1));
			// Both rows of a pair side by side, the first in the low half: the colours' steps
			// a pixel, and the colours (diffuse, specular) and positions at column 0, stepped
			// a pair down from row to row.
			const __m256i steps = GOURAUD ? _mm256_broadcastsi128_si256(run.colour_steps()) : _mm256_setzero_si256();
			const v8u first_rows = v8u{0, 0, 0, 0, 1, 1, 1, 1} + (unsigned)y_first;
			const v8u diffuse_dx = GOURAUD ? both_rows(run.dcd) : v8u{}, specular_dx = GOURAUD ? both_rows(run.dcs) : v8u{};
			const v8u diffuse_pair_dy = both_rows(diffuse_dy) * 2u, specular_pair_dy = both_rows(specular_dy) * 2u;
			v8u diffuse_rows = both_rows(diffuse_base) + both_rows(diffuse_dy) * first_rows;
			v8u specular_rows = both_rows(specular_base) + both_rows(specular_dy) * first_rows;
			auto row_value = [&](int c) { return (std::uint32_t)low(c) + (std::uint32_t)step_y(c) * (std::uint32_t)y_first; };
			std::uint32_t z_row = row_value(RASTER_AFFINE_Z), u_row = 0, v_row = 0, u1_row = 0, v1_row = 0;
			if constexpr (TEX != 0)
			{
				u_row = row_value(RASTER_AFFINE_U);
				v_row = row_value(RASTER_AFFINE_V);
			}
			// Blocks read the second level's positions only in two-level spans.
			if constexpr (run_type::two_levels)
			{
				u1_row = row_value(RASTER_AFFINE_U1);
				v1_row = row_value(RASTER_AFFINE_V1);
			}
			auto next_pair = [&] {
				z_row += 2 * (std::uint32_t)step_y(RASTER_AFFINE_Z);
				if constexpr (TEX != 0)
				{
					u_row += 2 * (std::uint32_t)step_y(RASTER_AFFINE_U);
					v_row += 2 * (std::uint32_t)step_y(RASTER_AFFINE_V);
				}
				if constexpr (run_type::two_levels)
				{
					u1_row += 2 * (std::uint32_t)step_y(RASTER_AFFINE_U1);
					v1_row += 2 * (std::uint32_t)step_y(RASTER_AFFINE_V1);
				}
				if constexpr (GOURAUD)
				{
					diffuse_rows += diffuse_pair_dy;
					specular_rows += specular_pair_dy;
				}
			};
			auto position = [&](std::uint32_t row, int c, int x) { return (int)(row + (std::uint32_t)step_x(c) * (std::uint32_t)x); };
			const __m256i column = _mm256_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7);
			// Rows outside the triangle or the tile go to scratch.
			alignas(32) std::uint16_t spare[4][8];
			for (int y = y_first; y < y_end; y += 2, rows += 2, next_pair())
			{
				raster_row_extent r0 = rows[0], r1 = y + 1 < y_end ? rows[1] : raster_row_extent{0, 0};
				if (r0.x0 >= r0.x1)
					r0 = raster_row_extent{r1.x0, r1.x0};
				if (r1.x0 >= r1.x1)
					r1 = raster_row_extent{r0.x0, r0.x0};
				const int first = std::min(r0.x0, r1.x0), end = std::max(r0.x1, r1.x1);
				if (first >= end)
					continue;
				const int xb0 = first & ~(run.block_width - 1);
				std::uint16_t *colour0 = (std::uint16_t *)((char *)t.colour + (size_t)y * t.colour_pitch);
				std::uint16_t *depth0 = ZTEST ? (std::uint16_t *)((char *)t.depth + (size_t)y * t.depth_pitch) : nullptr;
				const bool second_row = y + 1 < tile.y1;
				std::uint16_t *colour1 = second_row ? (std::uint16_t *)((char *)colour0 + t.colour_pitch) : nullptr;
				std::uint16_t *depth1 = ZTEST && second_row ? (std::uint16_t *)((char *)depth0 + t.depth_pitch) : nullptr;
				// The next triangles along these rows mostly come to the next line of them.
				if (shared.prefetch_anew(0, colour0 + xb0 + 32, 0))
				{
					__builtin_prefetch(colour0 + xb0 + 32, 1);
					if (second_row)
						__builtin_prefetch(colour1 + xb0 + 32, 1);
					if constexpr (ZTEST)
					{
						__builtin_prefetch(depth0 + xb0 + 32, 1);
						if (second_row)
							__builtin_prefetch(depth1 + xb0 + 32, 1);
					}
				}
				run.z = position(z_row, RASTER_AFFINE_Z, xb0);
				if constexpr (TEX != 0)
				{
					run.u = position(u_row, RASTER_AFFINE_U, xb0);
					run.v = position(v_row, RASTER_AFFINE_V, xb0);
				}
				if constexpr (run_type::two_levels)
					if (a.mip_blend)
					{
						run.u1 = position(u1_row, RASTER_AFFINE_U1, xb0);
						run.v1 = position(v1_row, RASTER_AFFINE_V1, xb0);
					}
				run.start_positions();
				const __m256i starts = _mm256_set_m128i(_mm_set1_epi16((short)(r1.x0 - 1)), _mm_set1_epi16((short)(r0.x0 - 1)));
				if constexpr (GOURAUD)
				{
					// Each row's colours as its span starts them, then stepped on to column xb0.
					const v8u x0s = (v8u)_mm256_set_m128i(_mm_set1_epi32(r1.x0), _mm_set1_epi32(r0.x0));
					const v8i cd = (v8i)(diffuse_rows + diffuse_dx * x0s), cs = (v8i)(specular_rows + specular_dx * x0s);
					const __m256i to_xb0 = _mm256_sub_epi16(_mm256_set1_epi16((short)(xb0 - 1)), starts);
					run.start_block_colours(_mm256_add_epi16(narrow_clamped(cd >> 8, cs >> 8), _mm256_mullo_epi16(steps, to_xb0)));
				}
				const __m256i dither_rb = group_dither_table.block_rb[y & 3], dither_g = group_dither_table.block_g[y & 3];
				const __m256i ends = _mm256_set_m128i(_mm_set1_epi16((short)r1.x1), _mm_set1_epi16((short)r0.x1));
				for (int xb = xb0; xb < end; xb += run.block_width)
				{
					const __m256i xs = _mm256_add_epi16(_mm256_set1_epi16((short)xb), column);
					const __m256i pass = _mm256_and_si256(_mm256_cmpgt_epi16(xs, starts), _mm256_cmpgt_epi16(ends, xs));
					if (_mm256_movemask_epi8(pass) != 0)
					{
						run.gather_ahead(run.u_lo, run.u_hi, run.v_lo, run.v_hi);
						run.take_ahead();
						std::uint16_t *colour_rows[2] = {colour0 + xb, second_row ? colour1 + xb : spare[0]};
						std::uint16_t *depth_rows[2] = {ZTEST ? depth0 + xb : nullptr, ZTEST ? (second_row ? depth1 + xb : spare[1]) : nullptr};
						if (xb + run.block_width <= tile.x1)
							run.template draw_group<SHAPE_BLOCK>(k, colour_rows[0], depth_rows[0], dither_rb, dither_g, pass, colour_rows[1], depth_rows[1]);
						else
						{
							// The target's last columns: only those in the tile are read and written.
							const int n = tile.x1 - xb;
							alignas(32) std::uint16_t copy[4][8] = {};
							for (int row = 0; row < 2; row++)
								for (int i = 0; i < n; i++)
								{
									copy[row][i] = colour_rows[row][i];
									if constexpr (ZTEST)
										copy[2 + row][i] = depth_rows[row][i];
								}
							run.template draw_group<SHAPE_BLOCK>(k, copy[0], ZTEST ? copy[2] : nullptr, dither_rb, dither_g, pass, copy[1], ZTEST ? copy[3] : nullptr);
							for (int row = 0; row < 2; row++)
								for (int i = 0; i < n; i++)
								{
									colour_rows[row][i] = copy[row][i];
									if constexpr (ZTEST)
										depth_rows[row][i] = copy[2 + row][i];
								}
						}
					}
					if (xb + run.block_width >= end)
						break;
					run.next_group();
				}
			}
			return;
		}
	}
#endif
	run.prepare(k);
	for (int y = y_first; y < y_end; y++, rows++)
	{
		const int x0 = rows->x0, x1 = rows->x1;
		if (x0 >= x1)
			continue;
		std::uint16_t *colour = (std::uint16_t *)((char *)t.colour + (size_t)y * t.colour_pitch);
		std::uint16_t *depth = ZTEST ? (std::uint16_t *)((char *)t.depth + (size_t)y * t.depth_pitch) : nullptr;
		place(x0, y);
		if constexpr (GOURAUD)
		{
			const v4i xs = {x0, x0, x0, x0}, ys = {y, y, y, y};
			run.cd = (v4i)((v4u)diffuse_base + (v4u)run.dcd * (v4u)xs + (v4u)diffuse_dy * (v4u)ys);
			run.cs = (v4i)((v4u)specular_base + (v4u)run.dcs * (v4u)xs + (v4u)specular_dy * (v4u)ys);
		}
		run.start();
		run.draw(k, colour, depth, y, x0, x1, tile.x1);
	}
}

#if defined(RASTER_SPANS_AVX2)
// raster_row_pairs four rows at a time: rows i and i + 1 in the low half of the lanes, i + 2
// and i + 3 in the high half, stepped four rows at once, and each four rows written with
// one store, as the stamps of triangles of up to eight rows read them. The last rows go
// in pairs.
struct row_quads
{
	static void walk(raster_edge_lanes &e, raster_row_extent *rows, int count, __m128i clip_low, __m128i clip_high, int &widest)
	{
		raster_row_pair_lanes p = raster_row_pairs_of(e);
		__m128i widths = _mm_setzero_si128();
		int i = 0;
		if (count >= 4)
		{
			// Rows 2 and 3 a pair's step on, and the step of four rows with its remainder
			// back in [0, d), as the pair's.
			__m128i q23 = _mm_add_epi32(p.q, p.step_q), r23 = _mm_add_epi32(p.r, p.step_r);
			const __m128i carry23 = _mm_cmpgt_epi32(r23, _mm_setzero_si128());
			q23 = _mm_sub_epi32(q23, carry23);
			r23 = _mm_sub_epi32(r23, _mm_and_si128(p.d, carry23));
			const __m128i step_r4 = _mm_add_epi32(p.step_r, p.step_r);
			const __m128i over = _mm_cmpgt_epi32(step_r4, _mm_sub_epi32(p.d, _mm_set1_epi32(1)));
			const __m256i step_q = _mm256_broadcastsi128_si256(_mm_sub_epi32(_mm_add_epi32(p.step_q, p.step_q), over));
			const __m256i step_r = _mm256_broadcastsi128_si256(_mm_sub_epi32(step_r4, _mm_and_si128(p.d, over)));
			const __m256i zero = _mm256_setzero_si256(), d = _mm256_broadcastsi128_si256(p.d);
			const __m256i low = _mm256_broadcastsi128_si256(clip_low), high = _mm256_broadcastsi128_si256(clip_high);
			__m256i q = _mm256_set_m128i(q23, p.q), r = _mm256_set_m128i(r23, p.r), widths4 = zero;
			for (; i + 4 <= count; i += 4)
			{
				const __m256i x = _mm256_min_epi16(_mm256_max_epi16(_mm256_packs_epi32(q, q), low), high);
				_mm256_storeu_si256(reinterpret_cast<__m256i *>(rows + i), _mm256_srai_epi32(_mm256_unpacklo_epi16(x, x), 16));
				widths4 = _mm256_max_epi16(widths4, _mm256_subs_epi16(_mm256_srli_epi32(x, 16), x));
				q = _mm256_add_epi32(q, step_q);
				r = _mm256_add_epi32(r, step_r);
				const __m256i carry = _mm256_cmpgt_epi32(r, zero);
				q = _mm256_sub_epi32(q, carry);
				r = _mm256_sub_epi32(r, _mm256_and_si256(d, carry));
			}
			widths = _mm_max_epi16(_mm256_castsi256_si128(widths4), _mm256_extracti128_si256(widths4, 1));
			p.q = _mm256_castsi256_si128(q);
			p.r = _mm256_castsi256_si128(r);
		}
		raster_finish_row_pairs(e, p, rows, i, count, clip_low, clip_high, widths, widest);
	}
};
using row_walk = row_quads;
#else
using row_walk = raster_row_pairs;
#endif

// A triangle's rows in a tile with its walk built for this file's instructions, out of the
// runs' code: every run calls one copy. (Files without instances have no runs.)
[[maybe_unused]] __attribute__((noinline, flatten)) int walked_rows(const raster_tile_context &tile, const raster_row_clip &clip, const raster_triangle_setup &s,
	raster_row_extent *rows, int &y_first, int &y_end)
{
#if defined(RASTER_SPANS_AVX2)
	// Four stamps' rows inside the tile's columns from their pixels, eight rows at once:
	// each row's first column from its byte's lowest bit, its end from its highest (an empty
	// row ends before it starts), rows above the tile dropped.
	if (s.stamp == RASTER_FOUR_STAMPS && s.stamp_x >= tile.x0 && s.stamp_x + 8 <= tile.x1)
	{
		y_first = s.row_first > tile.y0 ? s.row_first : tile.y0;
		y_end = s.row_end < tile.y1 ? s.row_end : tile.y1;
		if (y_first >= y_end)
			return -1;
		const __m128i bytes = _mm_cvtsi64_si128((long long)(raster_stamp_bits(s) >> 8 * (y_first - s.row_first) & ~0ull >> (64 - 8 * (y_end - y_first))));
		const __m128i low4 = _mm_and_si128(bytes, _mm_set1_epi8(15)), high4 = _mm_and_si128(_mm_srli_epi16(bytes, 4), _mm_set1_epi8(15));
		const __m128i lowest = _mm_setr_epi8(4, 0, 1, 0, 2, 0, 1, 0, 3, 0, 1, 0, 2, 0, 1, 0);
		const __m128i length = _mm_setr_epi8(0, 1, 2, 2, 3, 3, 3, 3, 4, 4, 4, 4, 4, 4, 4, 4);
		const __m128i no_low = _mm_cmpeq_epi8(low4, _mm_setzero_si128()), no_high = _mm_cmpeq_epi8(high4, _mm_setzero_si128());
		const __m128i first = _mm_blendv_epi8(_mm_shuffle_epi8(lowest, low4), _mm_add_epi8(_mm_shuffle_epi8(lowest, high4), _mm_set1_epi8(4)), no_low);
		const __m128i end = _mm_blendv_epi8(_mm_add_epi8(_mm_shuffle_epi8(length, high4), _mm_set1_epi8(4)), _mm_shuffle_epi8(length, low4), no_high);
		// Rows' first and end columns side by side.
		const __m128i pairs = _mm_unpacklo_epi8(first, end);
		const __m256i x = _mm256_set1_epi32(s.stamp_x);
		_mm256_storeu_si256(reinterpret_cast<__m256i *>(rows), _mm256_add_epi32(_mm256_cvtepu8_epi32(pairs), x));
		_mm256_storeu_si256(reinterpret_cast<__m256i *>(rows + 4), _mm256_add_epi32(_mm256_cvtepu8_epi32(_mm_srli_si128(pairs, 8)), x));
		__m128i widths = _mm_subs_epu8(end, first);
		widths = _mm_max_epu8(widths, _mm_srli_epi64(widths, 32));
		widths = _mm_max_epu8(widths, _mm_srli_epi64(widths, 16));
		widths = _mm_max_epu8(widths, _mm_srli_epi64(widths, 8));
		return _mm_cvtsi128_si32(widths) & 255;
	}
#endif
	return raster_triangle_rows<row_walk>(tile, clip, s, rows, y_first, y_end);
}

// A tile's run of affine triangles of one block (see raster_affine_run_function): a
// frame of small triangles has hundreds of thousands, each drawn in a few blocks, so
// what every one of them would make again is made once.
template <int TEX, bool GOURAUD, bool FOG, int BLEND, bool ZTEST>
int draw_affine_run(const raster_tile_context &tile, const raster_state_block &block, const raster_records &records, const std::uint16_t *entries, int count)
{
	affine_shared shared(block);
	const raster_row_clip clip = raster_row_clip_of(tile);
	const std::uint32_t block_index = raster_record(records, entries[0]).block;
	raster_row_extent rows[RASTER_TILE_HEIGHT];
	int i = 0;
	do
	{
		// The records were written by set-up a while ago, most of them out of the caches.
		if (i + 4 < count)
			raster_prefetch_record(records, entries[i + 4]);
		const raster_triangle_setup &s = raster_record(records, entries[i]);
		int y_first, y_end, widest = -1;
		std::uint32_t stamp_bits = 0;
#if defined(RASTER_SPANS_AVX2)
		// A stamp inside the tile needs no rows: its pixels are known (those in rows above
		// the tile dropped).
		if (TEX != 1 && s.stamp == RASTER_ONE_STAMP)
		{
			y_first = s.row_first > tile.y0 ? s.row_first : tile.y0;
			y_end = s.row_end;
			if (y_first + 4 <= tile.y1 && s.stamp_x >= tile.x0 && s.stamp_x + 4 <= tile.x1)
			{
				stamp_bits = y_first < y_end ? s.stamp_mask >> 4 * (y_first - s.row_first) : 0;
				widest = stamp_bits ? 0 : -1;
			}
			else
				widest = walked_rows(tile, clip, s, rows, y_first, y_end);
		}
		else
#endif
			widest = walked_rows(tile, clip, s, rows, y_first, y_end);
		if (widest >= 0)
			affine_triangle<TEX, GOURAUD, FOG, BLEND, ZTEST>(tile, block, shared, s, y_first, y_end, rows, widest, stamp_bits);
		i++;
	} while (i < count && raster_record(records, entries[i]).kind == RASTER_KIND_TRIANGLE && raster_record(records, entries[i]).affine &&
		raster_record(records, entries[i]).block == block_index);
	return i;
}

template <bool FOG, int BLEND>
void write_fragment(const pixel_constants &k, std::uint16_t *out, int dither, bool textured, std::uint32_t texel, const raster_fragment &f)
{
	write_pixel<FOG, BLEND>(k, out, dither, textured, texel, f.r, f.g, f.b, f.a, f.sr, f.sg, f.sb, f.fog);
}
}
