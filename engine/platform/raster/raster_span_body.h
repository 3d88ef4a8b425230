// The pixel pipeline's spans, compiled once per instruction set (raster_span.cpp and
// raster_span_avx2.cpp) after the standard headers; every copy makes the same pixels.

#define RASTER_INLINE inline __attribute__((always_inline))

namespace
{
typedef int v4i __attribute__((vector_size(16)));
typedef float v4f __attribute__((vector_size(16)));
typedef unsigned v4u __attribute__((vector_size(16)));

// Four 16-bit values to and from lanes.
#if defined(__SSE2__)
RASTER_INLINE v4i load4(const std::uint16_t *p)
{
	const __m128i w = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(p));
	return (v4i)_mm_unpacklo_epi16(w, _mm_setzero_si128());
}

// Lanes hold 0..65535; whole lanes of pass (all bits set) take the new value.
RASTER_INLINE void store4(std::uint16_t *p, v4i value, v4i pass)
{
	const __m128i bias = _mm_set1_epi32(32768);
	const __m128i packed = _mm_xor_si128(_mm_packs_epi32(_mm_sub_epi32((__m128i)value, bias), _mm_sub_epi32((__m128i)value, bias)), _mm_set1_epi16((short)0x8000));
	const __m128i mask = _mm_packs_epi32((__m128i)pass, (__m128i)pass);
	const __m128i old = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(p));
	_mm_storel_epi64(reinterpret_cast<__m128i *>(p), _mm_or_si128(_mm_and_si128(mask, packed), _mm_andnot_si128(mask, old)));
}

RASTER_INLINE bool any_lane(v4i pass)
{
	return _mm_movemask_epi8((__m128i)pass) != 0;
}

#else
RASTER_INLINE bool any_lane(v4i pass)
{
	return (pass[0] | pass[1] | pass[2] | pass[3]) != 0;
}

RASTER_INLINE v4i load4(const std::uint16_t *p)
{
	return v4i{p[0], p[1], p[2], p[3]};
}

RASTER_INLINE void store4(std::uint16_t *p, v4i value, v4i pass)
{
	for (int i = 0; i < 4; i++)
		if (pass[i])
			p[i] = (std::uint16_t)value[i];
}
#endif

// Products of 16-bit halves: a byte times at most 256 never carries into the next half,
// so this is the 32-bit product at the cost of one short multiply.
RASTER_INLINE v4u multiply_halves(v4u a, v4u b)
{
#if defined(__SSE2__)
	return (v4u)_mm_mullo_epi16((__m128i)a, (__m128i)b);
#else
	return a * b;
#endif
}

// Four lerps of 0xAARRGGBB texels, two channels at a time; f in 0..256.
RASTER_INLINE v4u lerp_argb4(v4u a, v4u b, v4u f)
{
	const v4u low = {0x00FF00FF, 0x00FF00FF, 0x00FF00FF, 0x00FF00FF}, high = low << 8;
	const v4u g = 256 - f;
#if defined(__SSE2__)
	// The weights in both halves of each lane.
	const v4u f2 = f | (f << 16), g2 = g | (g << 16);
#else
	const v4u f2 = f, g2 = g;
#endif
	const v4u rb = ((multiply_halves(a & low, g2) + multiply_halves(b & low, f2)) >> 8) & low;
	const v4u ag = (multiply_halves((a >> 8) & low, g2) + multiply_halves((b >> 8) & low, f2)) & high;
	return rb | ag;
}

const std::uint8_t dither_matrix[16] =
{
	0, 8, 2, 10,
	12, 4, 14, 6,
	3, 11, 1, 9,
	15, 7, 13, 5,
};

float segment_reciprocal[RASTER_SEGMENT + 1];
const bool reciprocals_made = [] {
	for (int i = 1; i <= RASTER_SEGMENT; i++)
		segment_reciprocal[i] = 1.0f / (float)i;
	return true;
}();

struct sampler
{
	const std::uint32_t *argb;
	int width, height, width_mask, height_mask;
	int filter;
	int address_u, address_v;
	int row_shift, row_mask;   // wrapped power-of-two sizes: v in 16.16 to a row offset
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

// u, v in texels, 16.16 fixed.
RASTER_INLINE std::uint32_t sample(const sampler &s, int u, int v)
{
	if (s.filter == RASTER_FILTER_POINT)
	{
		int iu = address(u >> 16, s.width, s.width_mask, s.address_u);
		int iv = address(v >> 16, s.height, s.height_mask, s.address_v);
		return s.argb[iv * s.width + iu];
	}
	u -= 0x8000;
	v -= 0x8000;
	std::uint32_t fu = (u >> 8) & 255, fv = (v >> 8) & 255;
	fu += fu >> 7;
	fv += fv >> 7;
	int u0 = address(u >> 16, s.width, s.width_mask, s.address_u);
	int u1 = address((u >> 16) + 1, s.width, s.width_mask, s.address_u);
	const std::uint32_t *row0 = s.argb + address(v >> 16, s.height, s.height_mask, s.address_v) * s.width;
	const std::uint32_t *row1 = s.argb + address((v >> 16) + 1, s.height, s.height_mask, s.address_v) * s.width;
	std::uint32_t top = lerp_argb(row0[u0], row0[u1], fu);
	std::uint32_t bottom = lerp_argb(row1[u0], row1[u1], fu);
	return lerp_argb(top, bottom, fv);
}

// Texel kinds of a span: 1 any sampler; 2 point and 3 bilinear on a wrapped power-of-two level;
// 4 bilinear clamped on both axes, any size.
template <int TEX>
RASTER_INLINE std::uint32_t fetch(const sampler &s, int u, int v)
{
	if (TEX == 2)
		return s.argb[((v >> s.row_shift) & s.row_mask) | ((u >> 16) & s.width_mask)];
	if (TEX == 3)
	{
		u -= 0x8000;
		v -= 0x8000;
		std::uint32_t fu = (u >> 8) & 255, fv = (v >> 8) & 255;
		fu += fu >> 7;
		fv += fv >> 7;
		const int u0 = (u >> 16) & s.width_mask, u1 = (u0 + 1) & s.width_mask;
		const int r0 = (v >> s.row_shift) & s.row_mask, r1 = (r0 + s.width) & s.row_mask;
		std::uint32_t top = lerp_argb(s.argb[r0 | u0], s.argb[r0 | u1], fu);
		std::uint32_t bottom = lerp_argb(s.argb[r1 | u0], s.argb[r1 | u1], fu);
		return lerp_argb(top, bottom, fv);
	}
	return sample(s, u, v);
}

RASTER_INLINE int saturate(int v) { return v > 255 ? 255 : v; }

// What a span or fragment needs from the state, held in registers.
struct pixel_constants
{
	bool texture_colour, texture_alpha, specular, dither;
	int fog_r, fog_g, fog_b;
};

pixel_constants make_constants(const raster_state_block &block)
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
			r = (int)(((texel >> 16) & 255) * (std::uint32_t)(r + 1)) >> 8;
			g = (int)(((texel >> 8) & 255) * (std::uint32_t)(g + 1)) >> 8;
			b = (int)((texel & 255) * (std::uint32_t)(b + 1)) >> 8;
		}
		if (k.texture_alpha)
			a = (int)((texel >> 24) * (std::uint32_t)(a + 1)) >> 8;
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
		std::uint16_t d = *out;
		int dr = ((d >> 11) << 3) | (d >> 13);
		int dg = (((d >> 5) & 63) << 2) | ((d >> 9) & 3);
		int db = ((d & 31) << 3) | ((d >> 2) & 7);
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

sampler make_sampler(const raster_state &st, const raster_texture *t, int level, int filter)
{
	const raster_texture_level &l = t->levels[level];
	// Bits to hold any column: the log2 of a power-of-two width.
	const int log2_width = l.width > 1 ? 32 - __builtin_clz((unsigned)(l.width - 1)) : 0;
	return sampler{l.argb.data(), l.width, l.height, l.width_mask, l.height_mask, filter, st.address_u, st.address_v,
		16 - log2_width, l.height_mask << log2_width};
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
	{
		const v4f xs = {x, x, x, x}, ws = {e.w, e.w, e.w, e.w};
		e.diffuse = clamp_colour((p.diffuse + p.d_diffuse * xs) * ws);
		e.specular = clamp_colour((p.specular + p.d_specular * xs) * ws);
	}
}

// The flat colours of a triangle: its first vertex's.
struct flat_colours
{
	int r, g, b, a, sr, sg, sb, fog;
};

flat_colours make_flat_colours(const raster_triangle_setup &s)
{
	return flat_colours{(int)((s.flat_diffuse >> 16) & 255), (int)((s.flat_diffuse >> 8) & 255), (int)(s.flat_diffuse & 255),
		(int)(s.flat_diffuse >> 24), (int)((s.flat_specular >> 16) & 255), (int)((s.flat_specular >> 8) & 255),
		(int)(s.flat_specular & 255), (int)(s.flat_specular >> 24)};
}

// Fixed-point values stepped along a run of pixels, drawn four at a time: the values of
// each pixel are the same as stepping one by one.
template <int TEX, bool GOURAUD, bool FOG, int BLEND, int ZMODE>
struct pixel_run
{
	int z, dz;
	int u, v, du, dv, u1, v1, du1, dv1;
	std::uint32_t mip_blend;
	sampler s0, s1;
	v4i cd, dcd, cs, dcs;   // b, g, r, a and specular b, g, r, fog; 16.16
	// Lane offsets of the steps, made once for every run that shares them.
	v4i z_steps, u_steps, v_steps, d_steps[4], s_steps[4];

	RASTER_INLINE void prepare(void)
	{
		const v4i lane = {0, 1, 2, 3};
		z_steps = lane * dz;
		if (TEX >= 2)
		{
			u_steps = lane * du;
			v_steps = lane * dv;
		}
		if (GOURAUD)
			for (int c = 0; c < 4; c++)
			{
				d_steps[c] = lane * dcd[c];
				s_steps[c] = lane * dcs[c];
			}
	}

	RASTER_INLINE void draw(const pixel_constants &k, std::uint16_t *colour, std::uint16_t *depth, bool z_write,
		const std::uint8_t *dither_row, int x, int xe, const flat_colours &flat)
	{
		prepare();
		draw_prepared(k, colour, depth, z_write, dither_row, x, xe, flat);
	}

	RASTER_INLINE void draw_prepared(const pixel_constants &k, std::uint16_t *colour, std::uint16_t *depth, bool z_write,
		const std::uint8_t *dither_row, int x, int xe, const flat_colours &flat)
	{
		const v4i lane = {0, 1, 2, 3};
		const v4i zero = {0, 0, 0, 0}, byte = {255, 255, 255, 255}, one = {1, 1, 1, 1};
		// Colours stay in 0..255 and weights in 0..256 (plane values inside the triangle,
		// clamped segment ends), so every product fits 16 bits: one short multiply each.
		auto mul = [](v4i a, v4i b) { return (v4i)multiply_halves((v4u)a, (v4u)b); };
		const v4i fog_r = zero + k.fog_r, fog_g = zero + k.fog_g, fog_b = zero + k.fog_b;
		// x moves in fours, so each lane keeps its dither column.
		const v4i dither = {dither_row[x & 3], dither_row[(x + 1) & 3], dither_row[(x + 2) & 3], dither_row[(x + 3) & 3]};
		while (x < xe)
		{
			const int n = std::min(4, xe - x);
			v4i pass = lane < n;
			v4i zq = zero;
			if (ZMODE)
			{
				zq = (z + z_steps) >> 12;
				zq = zq < zero ? zero : zq;
				zq = zq > 65535 ? zero + 65535 : zq;
				v4i stored;
				if (n == 4)
					stored = load4(depth + x);
				else
					stored = v4i{depth[x], n > 1 ? depth[x + 1] : 0, n > 2 ? depth[x + 2] : 0, 0};
				if (ZMODE == 1)
					pass &= zq < stored;
				else if (ZMODE == 2)
					pass &= zq <= stored;
			}
			if (any_lane(pass))
			{
				if (ZMODE && z_write)
				{
					if (n == 4)
						store4(depth + x, zq, pass);
					else
						for (int i = 0; i < 4; i++)
							if (pass[i])
								depth[x + i] = (std::uint16_t)zq[i];
				}
				v4i r, g, b, a, sr, sg, sb, f;
				if (GOURAUD)
				{
					b = (cd[0] + d_steps[0]) >> 16;
					g = (cd[1] + d_steps[1]) >> 16;
					r = (cd[2] + d_steps[2]) >> 16;
					a = (cd[3] + d_steps[3]) >> 16;
					sb = (cs[0] + s_steps[0]) >> 16;
					sg = (cs[1] + s_steps[1]) >> 16;
					sr = (cs[2] + s_steps[2]) >> 16;
					f = (cs[3] + s_steps[3]) >> 16;
				}
				else
				{
					r = zero + flat.r; g = zero + flat.g; b = zero + flat.b; a = zero + flat.a;
					sr = zero + flat.sr; sg = zero + flat.sg; sb = zero + flat.sb; f = zero + flat.fog;
				}
				if (TEX)
				{
					// Every lane samples: addressing keeps any coordinate inside the texture.
					std::uint32_t t[4];
					if (TEX == 2)
					{
						// Point samples of a wrapped power-of-two level: the four addresses at once.
						const v4i uu = u + u_steps, vv = v + v_steps;
						const v4i index = ((vv >> s0.row_shift) & s0.row_mask) | ((uu >> 16) & s0.width_mask);
						for (int i = 0; i < 4; i++)
							t[i] = s0.argb[index[i]];
					}
					else if (TEX == 3)
					{
						// Bilinear samples of a wrapped power-of-two level, weighed four at a time.
						const v4i uu = u + u_steps - 0x8000, vv = v + v_steps - 0x8000;
						v4u fu = (v4u)((uu >> 8) & 255), fv = (v4u)((vv >> 8) & 255);
						fu += fu >> 7;
						fv += fv >> 7;
						const v4i u0 = (uu >> 16) & s0.width_mask, u1 = (u0 + 1) & s0.width_mask;
						const v4i r0 = (vv >> s0.row_shift) & s0.row_mask, r1 = (r0 + s0.width) & s0.row_mask;
						const std::uint32_t *texels = s0.argb;
						const v4u t00 = {texels[r0[0] | u0[0]], texels[r0[1] | u0[1]], texels[r0[2] | u0[2]], texels[r0[3] | u0[3]]};
						const v4u t01 = {texels[r0[0] | u1[0]], texels[r0[1] | u1[1]], texels[r0[2] | u1[2]], texels[r0[3] | u1[3]]};
						const v4u t10 = {texels[r1[0] | u0[0]], texels[r1[1] | u0[1]], texels[r1[2] | u0[2]], texels[r1[3] | u0[3]]};
						const v4u t11 = {texels[r1[0] | u1[0]], texels[r1[1] | u1[1]], texels[r1[2] | u1[2]], texels[r1[3] | u1[3]]};
						const v4u top = lerp_argb4(t00, t01, fu), bottom = lerp_argb4(t10, t11, fu);
						const v4u mixed = lerp_argb4(top, bottom, fv);
						for (int i = 0; i < 4; i++)
							t[i] = mixed[i];
					}
					else if (TEX == 4)
					{
						// Bilinear samples clamped to the edges (sprites), four at a time.
						const v4i uu = u + u_steps - 0x8000, vv = v + v_steps - 0x8000;
						v4u fu = (v4u)((uu >> 8) & 255), fv = (v4u)((vv >> 8) & 255);
						fu += fu >> 7;
						fv += fv >> 7;
						const v4i last_u = zero + (s0.width - 1), last_v = zero + (s0.height - 1);
						auto clamp_lanes = [&](v4i i, v4i last) {
							i = i < zero ? zero : i;
							return i > last ? last : i;
						};
						const v4i iu = uu >> 16, iv = vv >> 16;
						const v4i u0 = clamp_lanes(iu, last_u), u1 = clamp_lanes(iu + 1, last_u);
						const v4i r0 = clamp_lanes(iv, last_v) * s0.width, r1 = clamp_lanes(iv + 1, last_v) * s0.width;
						const std::uint32_t *texels = s0.argb;
						const v4u t00 = {texels[r0[0] + u0[0]], texels[r0[1] + u0[1]], texels[r0[2] + u0[2]], texels[r0[3] + u0[3]]};
						const v4u t01 = {texels[r0[0] + u1[0]], texels[r0[1] + u1[1]], texels[r0[2] + u1[2]], texels[r0[3] + u1[3]]};
						const v4u t10 = {texels[r1[0] + u0[0]], texels[r1[1] + u0[1]], texels[r1[2] + u0[2]], texels[r1[3] + u0[3]]};
						const v4u t11 = {texels[r1[0] + u1[0]], texels[r1[1] + u1[1]], texels[r1[2] + u1[2]], texels[r1[3] + u1[3]]};
						const v4u top = lerp_argb4(t00, t01, fu), bottom = lerp_argb4(t10, t11, fu);
						const v4u mixed = lerp_argb4(top, bottom, fv);
						for (int i = 0; i < 4; i++)
							t[i] = mixed[i];
					}
					else
						for (int i = 0; i < 4; i++)
						{
							t[i] = fetch<TEX>(s0, u + du * i, v + dv * i);
							if (TEX == 1 && mip_blend)
								t[i] = lerp_argb(t[i], sample(s1, u1 + du1 * i, v1 + dv1 * i), mip_blend);
						}
					const v4i texel = {(int)t[0], (int)t[1], (int)t[2], (int)t[3]};
					if (k.texture_colour)
					{
						r = mul(((texel >> 16) & 255), r + one) >> 8;
						g = mul(((texel >> 8) & 255), g + one) >> 8;
						b = mul(texel & 255, b + one) >> 8;
					}
					if (k.texture_alpha)
						a = mul(((texel >> 24) & 255), a + one) >> 8;
				}
				if (k.specular)
				{
					r += sr; g += sg; b += sb;
					r = r > byte ? byte : r;
					g = g > byte ? byte : g;
					b = b > byte ? byte : b;
				}
				if (FOG)
				{
					const v4i w = f + (f >> 7), iw = 256 - w;
					r = (mul(r, w) + mul(fog_r, iw)) >> 8;
					g = (mul(g, w) + mul(fog_g, iw)) >> 8;
					b = (mul(b, w) + mul(fog_b, iw)) >> 8;
				}
				if (BLEND != RASTER_BLEND_OFF)
				{
					const v4i d = n == 4 ? load4(colour + x)
						: v4i{colour[x], n > 1 ? colour[x + 1] : 0, n > 2 ? colour[x + 2] : 0, 0};
					const v4i dr = ((d >> 11) << 3) | (d >> 13);
					const v4i dg = (((d >> 5) & 63) << 2) | ((d >> 9) & 3);
					const v4i db = ((d & 31) << 3) | ((d >> 2) & 7);
					if (BLEND == RASTER_BLEND_SRCALPHA_INVSRCALPHA)
					{
						const v4i w = a + (a >> 7), iw = 256 - w;
						r = (mul(r, w) + mul(dr, iw)) >> 8;
						g = (mul(g, w) + mul(dg, iw)) >> 8;
						b = (mul(b, w) + mul(db, iw)) >> 8;
					}
					else
					{
						r += dr; g += dg; b += db;
						r = r > byte ? byte : r;
						g = g > byte ? byte : g;
						b = b > byte ? byte : b;
					}
				}
				if (k.dither)
				{
					r += dither >> 1;
					g += dither >> 2;
					b += dither >> 1;
					r = r > byte ? byte : r;
					g = g > byte ? byte : g;
					b = b > byte ? byte : b;
				}
				const v4i out = ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
				if (n == 4)
					store4(colour + x, out, pass);
				else
					for (int i = 0; i < 4; i++)
						if (pass[i])
							colour[x + i] = (std::uint16_t)out[i];
			}
			z += 4 * dz;
			if (TEX)
			{
				u += 4 * du; v += 4 * dv; u1 += 4 * du1; v1 += 4 * dv1;
			}
			if (GOURAUD)
			{
				cd += dcd * 4;
				cs += dcs * 4;
			}
			x += 4;
		}
	}
};

template <int TEX, bool GOURAUD, bool FOG, int BLEND, int ZMODE>
void draw_span(const raster_tile_context &tile, const raster_state_block &block, const raster_triangle_setup &s, int y, int x0, int x1)
{
	const raster_target &t = *tile.target;
	std::uint16_t *colour = (std::uint16_t *)((char *)t.colour + (size_t)y * t.colour_pitch);
	std::uint16_t *depth = ZMODE ? (std::uint16_t *)((char *)t.depth + (size_t)y * t.depth_pitch) : nullptr;
	const raster_state &st = block.state;
	const raster_texture *texture = st.texture;
	const bool z_write = block.z_write;
	const pixel_constants k = make_constants(block);
	const std::uint8_t *dither_row = dither_matrix + ((y & 3) << 2);

	// The planes along this row.
	const float fy = (float)y;
	row_planes p;
	const float (*pl)[3] = s.plane;
	p.z = s.z[0] + s.z[2] * fy;
	p.dz = s.z[1];
	p.q = pl[RASTER_CHANNEL_Q][0] + pl[RASTER_CHANNEL_Q][2] * fy;
	p.dq = pl[RASTER_CHANNEL_Q][1];
	p.u = pl[RASTER_CHANNEL_U][0] + pl[RASTER_CHANNEL_U][2] * fy;
	p.du = pl[RASTER_CHANNEL_U][1];
	p.v = pl[RASTER_CHANNEL_V][0] + pl[RASTER_CHANNEL_V][2] * fy;
	p.dv = pl[RASTER_CHANNEL_V][1];
	if (GOURAUD)
		for (int c = 0; c < 4; c++)
		{
			p.diffuse[c] = pl[RASTER_CHANNEL_B + c][0] + pl[RASTER_CHANNEL_B + c][2] * fy;
			p.d_diffuse[c] = pl[RASTER_CHANNEL_B + c][1];
			p.specular[c] = pl[RASTER_CHANNEL_SB + c][0] + pl[RASTER_CHANNEL_SB + c][2] * fy;
			p.d_specular[c] = pl[RASTER_CHANNEL_SB + c][1];
		}

	const flat_colours flat = make_flat_colours(s);

	// One level and one filter for the whole span unless the footprint can choose.
	bool choose_levels = false;
	sampler fixed_sampler{};
	if (TEX)
	{
		choose_levels = st.mag_filter != st.min_filter || (st.mip_filter != RASTER_MIP_FILTER_NONE && texture->level_count > 1);
		if (!choose_levels)
			fixed_sampler = make_sampler(st, texture, 0, st.mag_filter);
	}

	endpoint a, b;
	evaluate<GOURAUD, TEX>(p, (float)x0, a);
	const int segment = s.segment;
	int x = x0;
	while (x < x1)
	{
		int xe = std::min((x & ~(segment - 1)) + segment, x1);
		evaluate<GOURAUD, TEX>(p, (float)xe, b);
		const float inv = segment_reciprocal[xe - x];

		const float za = std::clamp(a.z, -1.0f, 2.0f), zb = std::clamp(b.z, -1.0f, 2.0f);
		int z = (int)(za * 268435456.0f);
		const int dz = (int)((zb - za) * inv * 268435456.0f);

		int u = 0, v = 0, du = 0, dv = 0, u1 = 0, v1 = 0, du1 = 0, dv1 = 0;
		sampler s0 = fixed_sampler, s1{};
		std::uint32_t mip_blend = 0;
		if (TEX)
		{
			if (choose_levels)
			{
				const int w0 = texture->levels[0].width, h0 = texture->levels[0].height;
				float dudx = (pl[RASTER_CHANNEL_U][1] - a.u * pl[RASTER_CHANNEL_Q][1]) * a.w * (float)w0;
				float dvdx = (pl[RASTER_CHANNEL_V][1] - a.v * pl[RASTER_CHANNEL_Q][1]) * a.w * (float)h0;
				float dudy = (pl[RASTER_CHANNEL_U][2] - a.u * pl[RASTER_CHANNEL_Q][2]) * a.w * (float)w0;
				float dvdy = (pl[RASTER_CHANNEL_V][2] - a.v * pl[RASTER_CHANNEL_Q][2]) * a.w * (float)h0;
				float rho2 = std::max(dudx * dudx + dvdx * dvdx, dudy * dudy + dvdy * dvdy);
				raster_level_choice lc = raster_choose_level(st, texture, rho2);
				s0 = make_sampler(st, texture, lc.level0, lc.filter);
				mip_blend = lc.blend;
				if (mip_blend)
					s1 = make_sampler(st, texture, lc.level1, lc.filter);
			}
			float ub = b.u, vb = b.v;
			float ua = reduce(a.u, ub, st.address_u);
			float va = reduce(a.v, vb, st.address_v);
			u = to_fixed_texel(ua, s0.width);
			v = to_fixed_texel(va, s0.height);
			du = (int)((float)(to_fixed_texel(ub, s0.width) - u) * inv);
			dv = (int)((float)(to_fixed_texel(vb, s0.height) - v) * inv);
			if (mip_blend)
			{
				u1 = to_fixed_texel(ua, s1.width);
				v1 = to_fixed_texel(va, s1.height);
				du1 = (int)((float)(to_fixed_texel(ub, s1.width) - u1) * inv);
				dv1 = (int)((float)(to_fixed_texel(vb, s1.height) - v1) * inv);
			}
		}

		v4i cd{}, dcd{}, cs{}, dcs{};
		if (GOURAUD)
		{
			const v4f invs = {inv, inv, inv, inv};
			cd = to_fixed(a.diffuse);
			dcd = to_fixed((b.diffuse - a.diffuse) * invs);
			cs = to_fixed(a.specular);
			dcs = to_fixed((b.specular - a.specular) * invs);
		}

		pixel_run<TEX, GOURAUD, FOG, BLEND, ZMODE> run{z, dz, u, v, du, dv, u1, v1, du1, dv1, mip_blend, s0, s1, cd, dcd, cs, dcs, {}, {}, {}, {}, {}};
		run.draw(k, colour, depth, z_write, dither_row, x, xe, flat);
		x = xe;
		a = b;
	}
}

template <int TEX, bool GOURAUD, bool FOG, int BLEND, int ZMODE>
void draw_rows(const raster_tile_context &tile, const raster_state_block &block, const raster_triangle_setup &s, int y_first, int y_end, const raster_row_extent *rows)
{
	for (int y = y_first; y < y_end; y++, rows++)
		if (rows->x0 < rows->x1)
			draw_span<TEX, GOURAUD, FOG, BLEND, ZMODE>(tile, block, s, y, rows->x0, rows->x1);
}

// Affine rows share everything but their starting values, so it is all made once.
template <int TEX, bool GOURAUD, bool FOG, int BLEND, int ZMODE>
void draw_rows_affine(const raster_tile_context &tile, const raster_state_block &block, const raster_triangle_setup &s, int y_first, int y_end, const raster_row_extent *rows)
{
	const raster_target &t = *tile.target;
	const pixel_constants k = make_constants(block);
	const flat_colours flat = make_flat_colours(s);
	// Only what the run reads is set: clearing the whole record costs more than short spans.
	pixel_run<TEX, GOURAUD, FOG, BLEND, ZMODE> run;
	run.dz = s.affine_dx[RASTER_AFFINE_Z];
	run.u = run.v = run.du = run.dv = 0;
	run.u1 = run.v1 = run.du1 = run.dv1 = 0;
	run.mip_blend = 0;
	if (TEX)
	{
		const raster_state &st = block.state;
		run.s0 = make_sampler(st, st.texture, s.level0, s.filter);
		run.du = s.affine_dx[RASTER_AFFINE_U];
		run.dv = s.affine_dx[RASTER_AFFINE_V];
		run.mip_blend = s.mip_blend;
		run.s1 = run.s0;
		if (s.mip_blend)
		{
			run.s1 = make_sampler(st, st.texture, s.level1, s.filter);
			run.du1 = s.affine_dx[RASTER_AFFINE_U1];
			run.dv1 = s.affine_dx[RASTER_AFFINE_V1];
		}
	}
	if (GOURAUD)
		for (int c = 0; c < 4; c++)
		{
			run.dcd[c] = s.affine_dx[RASTER_AFFINE_B + c];
			run.dcs[c] = s.affine_dx[RASTER_AFFINE_B + 4 + c];
		}
	run.prepare();
	for (int y = y_first; y < y_end; y++, rows++)
	{
		const int x0 = rows->x0, x1 = rows->x1;
		if (x0 >= x1)
			continue;
		auto at = [&](int c) {
			return (int)(s.affine_base[c] + (std::int64_t)s.affine_dx[c] * x0 + (std::int64_t)s.affine_dy[c] * y);
		};
		std::uint16_t *colour = (std::uint16_t *)((char *)t.colour + (size_t)y * t.colour_pitch);
		std::uint16_t *depth = ZMODE ? (std::uint16_t *)((char *)t.depth + (size_t)y * t.depth_pitch) : nullptr;
		run.z = at(RASTER_AFFINE_Z);
		if (TEX)
		{
			run.u = at(RASTER_AFFINE_U);
			run.v = at(RASTER_AFFINE_V);
			if (s.mip_blend)
			{
				run.u1 = at(RASTER_AFFINE_U1);
				run.v1 = at(RASTER_AFFINE_V1);
			}
		}
		if (GOURAUD)
			for (int c = 0; c < 4; c++)
			{
				run.cd[c] = at(RASTER_AFFINE_B + c) + 0x8000;
				run.cs[c] = at(RASTER_AFFINE_B + 4 + c) + 0x8000;
			}
		run.draw_prepared(k, colour, depth, block.z_write, dither_matrix + ((y & 3) << 2), x0, x1, flat);
	}
}

// The table of span functions: [textured][gouraud][fog][blend][z mode].
template <int TEX, bool GOURAUD, bool FOG, int BLEND>
raster_span_function pick_z(int z_mode, bool affine)
{
	switch (z_mode)
	{
		case 0: return affine ? draw_rows_affine<TEX, GOURAUD, FOG, BLEND, 0> : draw_rows<TEX, GOURAUD, FOG, BLEND, 0>;
		case 1: return affine ? draw_rows_affine<TEX, GOURAUD, FOG, BLEND, 1> : draw_rows<TEX, GOURAUD, FOG, BLEND, 1>;
		case 2: return affine ? draw_rows_affine<TEX, GOURAUD, FOG, BLEND, 2> : draw_rows<TEX, GOURAUD, FOG, BLEND, 2>;
		default: return affine ? draw_rows_affine<TEX, GOURAUD, FOG, BLEND, 3> : draw_rows<TEX, GOURAUD, FOG, BLEND, 3>;
	}
}

template <int TEX, bool GOURAUD, bool FOG>
raster_span_function pick_blend(int blend, int z_mode, bool affine)
{
	switch (blend)
	{
		case RASTER_BLEND_OFF: return pick_z<TEX, GOURAUD, FOG, RASTER_BLEND_OFF>(z_mode, affine);
		case RASTER_BLEND_SRCALPHA_INVSRCALPHA: return pick_z<TEX, GOURAUD, FOG, RASTER_BLEND_SRCALPHA_INVSRCALPHA>(z_mode, affine);
		default: return pick_z<TEX, GOURAUD, FOG, RASTER_BLEND_ONE_ONE>(z_mode, affine);
	}
}

template <int TEX, bool GOURAUD>
raster_span_function pick_fog(bool fog, int blend, int z_mode, bool affine)
{
	return fog ? pick_blend<TEX, GOURAUD, true>(blend, z_mode, affine) : pick_blend<TEX, GOURAUD, false>(blend, z_mode, affine);
}

template <bool FOG, int BLEND>
void write_fragment(const pixel_constants &k, std::uint16_t *out, int dither, bool textured, std::uint32_t texel, const raster_fragment &f)
{
	write_pixel<FOG, BLEND>(k, out, dither, textured, texel, f.r, f.g, f.b, f.a, f.sr, f.sg, f.sb, f.fog);
}
}

namespace
{
raster_span_function select_span(const raster_state_block &block, bool affine)
{
	bool gouraud = block.state.shade == RASTER_SHADE_GOURAUD;
	bool fog = block.state.fog_enable;
	int blend = block.state.blend, z = block.z_mode;
	int tex = 0;
	if (block.texture_colour || block.texture_alpha)
	{
		const raster_state &st = block.state;
		const raster_texture_level &l = st.texture->levels[0];
		// Every level of a power-of-two texture is one too; one filter and one level a pixel.
		bool one_filter = st.mag_filter == st.min_filter && (st.mip_filter != RASTER_MIP_FILTER_LINEAR || st.texture->level_count == 1);
		bool wrapped = st.address_u == RASTER_ADDRESS_WRAP && st.address_v == RASTER_ADDRESS_WRAP && l.width_mask >= 0 && l.height_mask >= 0;
		bool clamped = st.address_u == RASTER_ADDRESS_CLAMP && st.address_v == RASTER_ADDRESS_CLAMP;
		if (one_filter && wrapped)
			tex = st.mag_filter == RASTER_FILTER_POINT ? 2 : 3;
		else
			tex = one_filter && clamped && st.mag_filter == RASTER_FILTER_LINEAR ? 4 : 1;
	}
	switch (tex)
	{
		case 0: return gouraud ? pick_fog<0, true>(fog, blend, z, affine) : pick_fog<0, false>(fog, blend, z, affine);
		case 1: return gouraud ? pick_fog<1, true>(fog, blend, z, affine) : pick_fog<1, false>(fog, blend, z, affine);
		case 2: return gouraud ? pick_fog<2, true>(fog, blend, z, affine) : pick_fog<2, false>(fog, blend, z, affine);
		case 3: return gouraud ? pick_fog<3, true>(fog, blend, z, affine) : pick_fog<3, false>(fog, blend, z, affine);
		default: return gouraud ? pick_fog<4, true>(fog, blend, z, affine) : pick_fog<4, false>(fog, blend, z, affine);
	}
}
}
