// The pixel pipeline: spans of triangles and single fragments of lines and points.
// Along a span the perspective divide is made at the ends of 8-pixel segments aligned
// to the screen, and values are stepped in fixed point between them; segment ends
// never depend on the tile, so every tiling gives the same pixels.

#include <algorithm>
#include <cmath>

#include "engine/platform/raster/raster_internal.h"

namespace
{
const std::uint8_t dither_matrix[16] =
{
	0, 8, 2, 10,
	12, 4, 14, 6,
	3, 11, 1, 9,
	15, 7, 13, 5,
};

const float segment_reciprocal[RASTER_SEGMENT + 1] =
{
	0.0f, 1.0f, 1.0f / 2, 1.0f / 3, 1.0f / 4, 1.0f / 5, 1.0f / 6, 1.0f / 7, 1.0f / 8,
};

struct sampler
{
	const std::uint32_t *argb;
	int width, height, width_mask, height_mask;
	int filter;
	int address_u, address_v;
};

inline int address(int i, int n, int mask, int mode)
{
	if ((unsigned)i < (unsigned)n)
		return i;
	switch (mode)
	{
		case RASTER_ADDRESS_WRAP:
			return mask >= 0 ? (i & mask) : ((i % n) + n) % n;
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

inline std::uint32_t lerp_argb(std::uint32_t a, std::uint32_t b, std::uint32_t f)
{
	// f in 0..256; two channels at a time.
	std::uint32_t rb = ((a & 0x00FF00FF) * (256 - f) + (b & 0x00FF00FF) * f) >> 8;
	std::uint32_t ag = ((a >> 8) & 0x00FF00FF) * (256 - f) + ((b >> 8) & 0x00FF00FF) * f;
	return (rb & 0x00FF00FF) | (ag & 0xFF00FF00);
}

// u, v in texels, 16.16 fixed.
inline std::uint32_t sample(const sampler &s, int u, int v)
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

inline int saturate(int v) { return v > 255 ? 255 : v; }

// Colour from the stage, specular, fog, blend, dither: the one place a pixel is made.
template <bool FOG, int BLEND>
inline void write_pixel(const raster_state_block &block, std::uint16_t *out, int x, int y,
	bool textured, std::uint32_t texel, int r, int g, int b, int a, int sr, int sg, int sb, int fog)
{
	if (textured)
	{
		if (block.texture_colour)
		{
			r = (int)(((texel >> 16) & 255) * (std::uint32_t)(r + 1)) >> 8;
			g = (int)(((texel >> 8) & 255) * (std::uint32_t)(g + 1)) >> 8;
			b = (int)((texel & 255) * (std::uint32_t)(b + 1)) >> 8;
		}
		if (block.texture_alpha)
			a = (int)((texel >> 24) * (std::uint32_t)(a + 1)) >> 8;
	}
	if (block.state.specular_enable)
	{
		r = saturate(r + sr);
		g = saturate(g + sg);
		b = saturate(b + sb);
	}
	if (FOG)
	{
		int w = fog + (fog >> 7);
		std::uint32_t fc = block.state.fog_colour;
		r = (r * w + (int)((fc >> 16) & 255) * (256 - w)) >> 8;
		g = (g * w + (int)((fc >> 8) & 255) * (256 - w)) >> 8;
		b = (b * w + (int)(fc & 255) * (256 - w)) >> 8;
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
	if (block.state.dither_enable)
	{
		int d = dither_matrix[((y & 3) << 2) | (x & 3)];
		r = std::min(255, r + (d >> 1));
		g = std::min(255, g + (d >> 2));
		b = std::min(255, b + (d >> 1));
	}
	*out = (std::uint16_t)(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
}

inline bool depth_passes(int mode, int z, int stored)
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
	return (float)(int)((v.i >> 23) & 255) - 128.0f + (float)(v.i & 0x7FFFFF) * (1.0f / 8388608.0f) + 1.0f;
}

struct level_choice
{
	int level0, level1;
	int filter;
	std::uint32_t blend;   // 0..256 weight of level1; 0 when one level is read
};

level_choice choose_level(const raster_state &st, const raster_texture *t, float rho2)
{
	level_choice c{0, 0, st.mag_filter, 0};
	if (!(rho2 > 1.0f))
		return c;
	c.filter = st.min_filter;
	if (st.mip_filter == RASTER_MIP_FILTER_NONE || t->level_count == 1)
		return c;
	float lod = 0.5f * fast_log2(rho2);
	int last = t->level_count - 1;
	if (st.mip_filter == RASTER_MIP_FILTER_POINT)
	{
		c.level0 = c.level1 = std::min(last, (int)(lod + 0.5f));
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

sampler make_sampler(const raster_state &st, const raster_texture *t, int level, int filter)
{
	const raster_texture_level &l = t->levels[level];
	return sampler{l.argb.data(), l.width, l.height, l.width_mask, l.height_mask, filter, st.address_u, st.address_v};
}

// Brings a texture coordinate near zero without changing what wrap or mirror read.
inline float reduce(float a, float &b, int mode)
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

inline int to_fixed_texel(float f, int size)
{
	float t = f * (float)size * 65536.0f;
	t = std::clamp(t, -2.0e9f, 2.0e9f);
	return (int)t;
}

inline int to_fixed_colour(float f) { return (int)(std::clamp(f, 0.0f, 255.0f) * 65536.0f); }

struct endpoint
{
	float q, w, u, v, z;
	float c[8];   // b, g, r, a, sb, sg, sr, fog
};

template <bool GOURAUD, bool TEX>
inline void evaluate(const raster_triangle_setup &s, float x, float y, endpoint &e)
{
	const float (*p)[3] = s.plane;
	e.z = s.z[0] + s.z[1] * x + s.z[2] * y;
	if (TEX || GOURAUD)
	{
		e.q = std::max(p[RASTER_CHANNEL_Q][0] + p[RASTER_CHANNEL_Q][1] * x + p[RASTER_CHANNEL_Q][2] * y, 1.0e-20f);
		e.w = 1.0f / e.q;
	}
	if (TEX)
	{
		e.u = (p[RASTER_CHANNEL_U][0] + p[RASTER_CHANNEL_U][1] * x + p[RASTER_CHANNEL_U][2] * y) * e.w;
		e.v = (p[RASTER_CHANNEL_V][0] + p[RASTER_CHANNEL_V][1] * x + p[RASTER_CHANNEL_V][2] * y) * e.w;
	}
	if (GOURAUD)
		for (int c = 0; c < 8; c++)
		{
			const float *pc = p[RASTER_CHANNEL_B + c];
			e.c[c] = (pc[0] + pc[1] * x + pc[2] * y) * e.w;
		}
}

template <bool TEX, bool GOURAUD, bool FOG, int BLEND, int ZMODE>
void draw_span(const raster_tile_context &tile, const raster_state_block &block, const raster_triangle_setup &s, int y, int x0, int x1)
{
	const raster_target &t = *tile.target;
	std::uint16_t *colour = (std::uint16_t *)((char *)t.colour + (size_t)y * t.colour_pitch);
	std::uint16_t *depth = ZMODE ? (std::uint16_t *)((char *)t.depth + (size_t)y * t.depth_pitch) : nullptr;
	const raster_state &st = block.state;
	const raster_texture *texture = st.texture;
	const bool z_write = block.z_write;

	int fr = 0, fg = 0, fb = 0, fa = 0, fsr = 0, fsg = 0, fsb = 0, ffog = 255;
	if (!GOURAUD)
	{
		fb = s.flat_diffuse & 255;
		fg = (s.flat_diffuse >> 8) & 255;
		fr = (s.flat_diffuse >> 16) & 255;
		fa = s.flat_diffuse >> 24;
		fsb = s.flat_specular & 255;
		fsg = (s.flat_specular >> 8) & 255;
		fsr = (s.flat_specular >> 16) & 255;
		ffog = s.flat_specular >> 24;
	}

	const float fy = (float)y;
	endpoint a, b;
	evaluate<GOURAUD, TEX>(s, (float)x0, fy, a);
	int x = x0;
	while (x < x1)
	{
		int xe = std::min((x & ~(RASTER_SEGMENT - 1)) + RASTER_SEGMENT, x1);
		evaluate<GOURAUD, TEX>(s, (float)xe, fy, b);
		const float inv = segment_reciprocal[xe - x];

		int z = (int)(std::clamp(a.z, -1.0f, 2.0f) * 268435456.0f);
		int dz = (int)((std::clamp(b.z, -1.0f, 2.0f) - std::clamp(a.z, -1.0f, 2.0f)) * inv * 268435456.0f);

		int u = 0, v = 0, du = 0, dv = 0, u1 = 0, v1 = 0, du1 = 0, dv1 = 0;
		sampler s0{}, s1{};
		std::uint32_t mip_blend = 0;
		if (TEX)
		{
			const float (*p)[3] = s.plane;
			const int w0 = texture->levels[0].width, h0 = texture->levels[0].height;
			float dudx = (p[RASTER_CHANNEL_U][1] - a.u * p[RASTER_CHANNEL_Q][1]) * a.w * w0;
			float dvdx = (p[RASTER_CHANNEL_V][1] - a.v * p[RASTER_CHANNEL_Q][1]) * a.w * h0;
			float dudy = (p[RASTER_CHANNEL_U][2] - a.u * p[RASTER_CHANNEL_Q][2]) * a.w * w0;
			float dvdy = (p[RASTER_CHANNEL_V][2] - a.v * p[RASTER_CHANNEL_Q][2]) * a.w * h0;
			float rho2 = std::max(dudx * dudx + dvdx * dvdx, dudy * dudy + dvdy * dvdy);
			level_choice lc = choose_level(st, texture, rho2);
			float ub = b.u, vb = b.v;
			float ua = reduce(a.u, ub, st.address_u);
			float va = reduce(a.v, vb, st.address_v);
			s0 = make_sampler(st, texture, lc.level0, lc.filter);
			u = to_fixed_texel(ua, s0.width);
			v = to_fixed_texel(va, s0.height);
			du = (int)((to_fixed_texel(ub, s0.width) - (float)u) * inv);
			dv = (int)((to_fixed_texel(vb, s0.height) - (float)v) * inv);
			mip_blend = lc.blend;
			if (mip_blend)
			{
				s1 = make_sampler(st, texture, lc.level1, lc.filter);
				u1 = to_fixed_texel(ua, s1.width);
				v1 = to_fixed_texel(va, s1.height);
				du1 = (int)((to_fixed_texel(ub, s1.width) - (float)u1) * inv);
				dv1 = (int)((to_fixed_texel(vb, s1.height) - (float)v1) * inv);
			}
		}

		int c[8], dc[8];
		if (GOURAUD)
			for (int k = 0; k < 8; k++)
			{
				c[k] = to_fixed_colour(a.c[k]);
				dc[k] = (int)((to_fixed_colour(b.c[k]) - c[k]) * inv);
			}

		for (; x < xe; x++)
		{
			if (ZMODE)
			{
				int zq = std::clamp(z >> 12, 0, 65535);
				z += dz;
				if (!depth_passes(ZMODE, zq, depth[x]))
				{
					if (TEX)
					{
						u += du; v += dv; u1 += du1; v1 += dv1;
					}
					if (GOURAUD)
						for (int k = 0; k < 8; k++)
							c[k] += dc[k];
					continue;
				}
				if (z_write)
					depth[x] = (std::uint16_t)zq;
			}
			std::uint32_t texel = 0;
			if (TEX)
			{
				texel = sample(s0, u, v);
				if (mip_blend)
				{
					texel = lerp_argb(texel, sample(s1, u1, v1), mip_blend);
					u1 += du1;
					v1 += dv1;
				}
				u += du;
				v += dv;
			}
			if (GOURAUD)
			{
				write_pixel<FOG, BLEND>(block, colour + x, x, y, TEX, texel,
					c[2] >> 16, c[1] >> 16, c[0] >> 16, c[3] >> 16, c[6] >> 16, c[5] >> 16, c[4] >> 16, c[7] >> 16);
				for (int k = 0; k < 8; k++)
					c[k] += dc[k];
			}
			else
				write_pixel<FOG, BLEND>(block, colour + x, x, y, TEX, texel, fr, fg, fb, fa, fsr, fsg, fsb, ffog);
		}
		a = b;
	}
}

// The table of span functions: [textured][gouraud][fog][blend][z mode].
template <bool TEX, bool GOURAUD, bool FOG, int BLEND>
raster_span_function pick_z(int z_mode)
{
	switch (z_mode)
	{
		case 0: return draw_span<TEX, GOURAUD, FOG, BLEND, 0>;
		case 1: return draw_span<TEX, GOURAUD, FOG, BLEND, 1>;
		case 2: return draw_span<TEX, GOURAUD, FOG, BLEND, 2>;
		default: return draw_span<TEX, GOURAUD, FOG, BLEND, 3>;
	}
}

template <bool TEX, bool GOURAUD, bool FOG>
raster_span_function pick_blend(int blend, int z_mode)
{
	switch (blend)
	{
		case RASTER_BLEND_OFF: return pick_z<TEX, GOURAUD, FOG, RASTER_BLEND_OFF>(z_mode);
		case RASTER_BLEND_SRCALPHA_INVSRCALPHA: return pick_z<TEX, GOURAUD, FOG, RASTER_BLEND_SRCALPHA_INVSRCALPHA>(z_mode);
		default: return pick_z<TEX, GOURAUD, FOG, RASTER_BLEND_ONE_ONE>(z_mode);
	}
}

template <bool TEX, bool GOURAUD>
raster_span_function pick_fog(bool fog, int blend, int z_mode)
{
	return fog ? pick_blend<TEX, GOURAUD, true>(blend, z_mode) : pick_blend<TEX, GOURAUD, false>(blend, z_mode);
}

template <bool FOG, int BLEND>
void write_fragment(const raster_state_block &block, std::uint16_t *out, int x, int y, bool textured, std::uint32_t texel, const raster_fragment &f)
{
	write_pixel<FOG, BLEND>(block, out, x, y, textured, texel, f.r, f.g, f.b, f.a, f.sr, f.sg, f.sb, f.fog);
}
}

raster_span_function raster_select_span_function(const raster_state_block &block)
{
	bool tex = block.texture_colour || block.texture_alpha;
	bool gouraud = block.state.shade == RASTER_SHADE_GOURAUD;
	bool fog = block.state.fog_enable;
	int blend = block.state.blend, z = block.z_mode;
	if (tex)
		return gouraud ? pick_fog<true, true>(fog, blend, z) : pick_fog<true, false>(fog, blend, z);
	return gouraud ? pick_fog<false, true>(fog, blend, z) : pick_fog<false, false>(fog, blend, z);
}

void raster_draw_fragment(const raster_tile_context &tile, const raster_state_block &block, int x, int y, const raster_fragment &f)
{
	const raster_target &t = *tile.target;
	if (block.z_mode)
	{
		std::uint16_t *depth = (std::uint16_t *)((char *)t.depth + (size_t)y * t.depth_pitch) + x;
		int zq = raster_quantise_depth(f.z);
		if (!depth_passes(block.z_mode, zq, *depth))
			return;
		if (block.z_write)
			*depth = (std::uint16_t)zq;
	}
	bool textured = block.texture_colour || block.texture_alpha;
	std::uint32_t texel = 0;
	if (textured)
	{
		const raster_texture *texture = block.state.texture;
		sampler s = make_sampler(block.state, texture, 0, block.state.mag_filter);
		float u = f.u, v = f.v, unused = 0.0f;
		u = reduce(u, unused, block.state.address_u);
		v = reduce(v, unused, block.state.address_v);
		texel = sample(s, to_fixed_texel(u, s.width), to_fixed_texel(v, s.height));
	}
	std::uint16_t *out = (std::uint16_t *)((char *)t.colour + (size_t)y * t.colour_pitch) + x;
	bool fog = block.state.fog_enable;
	switch (block.state.blend)
	{
		case RASTER_BLEND_OFF:
			fog ? write_fragment<true, RASTER_BLEND_OFF>(block, out, x, y, textured, texel, f) : write_fragment<false, RASTER_BLEND_OFF>(block, out, x, y, textured, texel, f);
			break;
		case RASTER_BLEND_SRCALPHA_INVSRCALPHA:
			fog ? write_fragment<true, RASTER_BLEND_SRCALPHA_INVSRCALPHA>(block, out, x, y, textured, texel, f) : write_fragment<false, RASTER_BLEND_SRCALPHA_INVSRCALPHA>(block, out, x, y, textured, texel, f);
			break;
		default:
			fog ? write_fragment<true, RASTER_BLEND_ONE_ONE>(block, out, x, y, textured, texel, f) : write_fragment<false, RASTER_BLEND_ONE_ONE>(block, out, x, y, textured, texel, f);
			break;
	}
}
