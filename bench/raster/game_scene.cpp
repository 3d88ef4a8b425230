// The benchmark's frame: about 20,000 triangles with an overdraw near 3, built from the
// same calls the 3D renderer makes.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "bench/raster/game_scene.h"
#include "engine/d3d/d3d.h"
#include "engine/d3d/d3d_trace.h"
#include "engine/d3d/d3d_translucent.h"
#include "engine/d3d/d3d_vertex.h"

namespace
{
// Builds one synthetic frame in memory and records the draw calls for it as a trace file. The
// entry point at the bottom allocates the colour and depth buffers, installs the two hooks that
// hand the target and textures to the renderer, then draws sky, terrain, objects, lines and
// sprites in that order. Geometry goes through face_builder as linked vertex lists, except the
// terrain strips, which are written straight into the renderer's vertex buffer. Random values come
// from one shared seed, so adding or moving a random_unit call changes everything drawn after it.
std::vector<std::uint16_t> scene_colour, scene_depth;
raster_target scene_target;

bool give_target(raster_target *t)
{
	*t = scene_target;
	return true;
}

// The scene passes its raster textures off as system textures through as_system, and this hook
// casts the same address on to the renderer's type. It only works for pointers that began as a
// raster_texture.
d3d_texture *as_texture(system_texture *t) { return reinterpret_cast<d3d_texture *>(t); }
system_texture *as_system(raster_texture *t) { return reinterpret_cast<system_texture *>(t); }

std::uint32_t seed = 12345;
// Steps a linear congruential generator and returns 15 of its upper bits scaled to 0..1, both ends
// included. From seed 12345 the first draw is 21468 / 32767, about 0.655.
float random_unit(void)
{
	seed = seed * 1103515245u + 12345u;
	return (float)((seed >> 16) & 0x7fff) / 32767.0f;
}

raster_texture *make_texture(int format, int size, int levels, std::uint32_t pattern)
{
	raster_texture *t = raster_create_texture(format, size, size, levels);
	for (int l = 0; l < levels; l++)
	{
		int w = raster_get_texture_width(t, l), h = raster_get_texture_height(t, l);
		std::uint16_t *p = raster_get_texture_texels(t, l, nullptr);
		for (int y = 0; y < h; y++)
			for (int x = 0; x < w; x++)
			{
				// The product is shifted after the multiply, so the second term is the top 12 bits
				// of a hash of x ^ y. It breaks up the regular gradient of the first term.
				std::uint32_t v = (std::uint32_t)(x * 7 + y * 13) * pattern + (std::uint32_t)((x ^ y) * 2654435761u >> 20);
				std::uint16_t texel = (std::uint16_t)v;
				if (format == RASTER_TEXEL_4444)
				{
					// A soft round sprite: alpha falls off from the centre.
					float dx = (x + 0.5f) / w - 0.5f, dy = (y + 0.5f) / h - 0.5f;
					// In a 32-texel sprite the texel at (16, 16) gets alpha 14, while a corner
					// works out negative and is clamped to 0.
					int a = std::clamp((int)(15.0f * (1.0f - 2.0f * std::sqrt(dx * dx + dy * dy))), 0, 15);
					texel = (std::uint16_t)((a << 12) | (texel & 0x0FFF));
				}
				p[y * w + x] = texel;
			}
	}
	raster_texture_changed(t);
	return t;
}

// Collects one polygon in a fixed array. add has no bounds check, so a polygon must stay within 64
// vertices; the largest here has 10. n is never reset, so each polygon needs a fresh builder.
struct face_builder
{
	clip_vertex v[64];
	int n = 0;
	void add(float x, float y, float depth, float u, float v_, std::uint32_t colour, int fog)
	{
		clip_vertex &c = v[n++];
		c = clip_vertex{};
		c.screen_x = x;
		c.screen_y = y;
		c.z = depth;
		// The reciprocal is taken unguarded, so depth must not be zero.
		c.q = 1.0f / depth;
		c.u = u;
		c.v = v_;
		c.colour = colour;
		c.fog = (std::uint8_t)std::clamp(fog, 0, 255);
		c.specular = 0;
	}
	// Links the vertices in the order they were added and ends the chain with null. Call it after
	// the last add. The links point into this object, so the builder must stay alive and in place
	// while the list is used.
	clip_vertex *list(void)
	{
		for (int i = 0; i < n; i++)
			v[i].next = i + 1 < n ? &v[i + 1] : nullptr;
		return v;
	}
};

// Falls linearly from 255 at depth 0 through 127 at 600 to 0 at 1200, the same range given to
// set_d3d_fog_parameters. Beyond 1200 it goes negative, which add clamps but the terrain strips do
// not.
int fog_at(float depth) { return (int)(255.0f * (1.0f - depth / 1200.0f)); }

// Packs an opaque, slightly green-tinted grey. A shade of 0.5 gives red 127, green 147 and blue
// 95, or 0xFF7F935F.
std::uint32_t lit(float shade)
{
	int c = std::clamp((int)(shade * 255.0f), 0, 255);
	return 0xFF000000u | (std::uint32_t)c << 16 | (std::uint32_t)std::min(255, c + 20) << 8 | (std::uint32_t)(c * 3 / 4);
}

void draw_terrain(int width, int height, raster_texture *texture)
{
	const int rows = 50, columns = 120;
	const float horizon = 0.36f * height;
	set_d3d_textured_gouraud_shading(as_system(texture));
	set_d3d_texture_stage_state(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
	set_d3d_texture_stage_state(0, D3DTSS_MINFILTER, D3DTFN_LINEAR);
	set_d3d_texture_stage_state(0, D3DTSS_MIPFILTER, D3DTFP_POINT);
	for (int r = rows - 1; r >= 0; r--)
	{
		// Far rows first; a row is one strip, every eighth row fans instead.
		float t0 = (float)r / rows, t1 = (float)(r + 1) / rows;
		// Squaring t packs the rows tightly near the horizon and spreads them towards the bottom
		// edge. Depth runs from 1000 at r = 0 to about 32 at the screen bottom, where the loop
		// starts.
		float y0 = horizon + (height - horizon) * t0 * t0, y1 = horizon + (height - horizon) * t1 * t1;
		float d0 = 1000.0f / (1.0f + 30.0f * t0 * t0), d1 = 1000.0f / (1.0f + 30.0f * t1 * t1);
		// Rows 7, 15, 23, 31, 39 and 47 take the polygon path. Their 120 quads make 240 triangles,
		// as many as a strip row, so the mix changes the kind of call but not the load.
		if (r % 8 == 7)
		{
			for (int c = 0; c < columns; c++)
			{
				float x0 = (float)width * c / columns, x1 = (float)width * (c + 1) / columns;
				face_builder f;
				f.add(x0, y0, d0, c * 0.5f, d0 * 0.02f, lit(0.6f + 0.3f * random_unit()), fog_at(d0));
				f.add(x1, y0, d0, c * 0.5f + 0.5f, d0 * 0.02f, lit(0.6f + 0.3f * random_unit()), fog_at(d0));
				f.add(x1, y1, d1, c * 0.5f + 0.5f, d1 * 0.02f, lit(0.6f + 0.3f * random_unit()), fog_at(d1));
				f.add(x0, y1, d1, c * 0.5f, d1 * 0.02f, lit(0.6f + 0.3f * random_unit()), fog_at(d1));
				draw_d3d_textured_lit_fogged_polygon(f.list(), 0);
			}
			continue;
		}
		tl_vertex *v = get_d3d_triangle_vertices();
		int n = 0;
		for (int c = 0; c <= columns; c++)
		{
			float x = (float)width * c / columns;
			// Each column emits its upper vertex and then its lower one, the zigzag a triangle
			// strip needs. 121 columns give 242 vertices and 240 triangles.
			for (int k = 0; k < 2; k++)
			{
				float y = k ? y1 : y0, d = k ? d1 : d0;
				tl_vertex &t = v[n++];
				t.x = x;
				t.y = y;
				t.rhw = 1.0f / d;
				// Nearer vertices get a smaller z. With the constant at 1, depth 1000 gives 0.999
				// and depth 32 about 0.969, so the constant must be set before this runs.
				t.z = (float)(d3d_zbuffer_constant - t.rhw);
				t.diffuse = lit(0.6f + 0.3f * random_unit());
				// Fog travels in the top byte of specular. Terrain depths keep it between 42 and
				// 248, so it fits without a clamp.
				t.specular = (std::uint32_t)fog_at(d) << 24;
				t.u = c * 0.5f;
				t.v = d * 0.02f;
			}
		}
		commit_d3d_triangle_strip(n);
	}
}

// Sizes grow with the screen's area, so the overdraw stays the same at every size.
float size_scale(int width, int height) { return std::sqrt((float)width * (float)height / (640.0f * 480.0f)); }

void draw_objects(int width, int height, raster_texture *texture)
{
	const float s = size_scale(width, height);
	set_d3d_textured_gouraud_shading(as_system(texture));
	set_d3d_texture_stage_state(0, D3DTSS_MIPFILTER, D3DTFP_NONE);
	// Discs and boxes list their vertices clockwise on screen, since y grows downwards, so this
	// mode keeps them. Reversing either order would make the shapes vanish. The mode is put back
	// to none afterwards for the later draws.
	set_d3d_render_state(D3DRENDERSTATE_CULLMODE, D3DCULL_CCW);
	for (int i = 0; i < 350; i++)
	{
		float cx = random_unit() * width, cy = (0.3f + 0.7f * random_unit()) * height;
		float depth = 40.0f + 700.0f * random_unit();
		// At 640 by 480 the scale is 1 and sizes run from 8 to 24 pixels; at 1280 by 960 it is 2.
		float size = (8.0f + 16.0f * random_unit()) * s;
		// A disc of 8 triangles and three faces of a box: 14 triangles, plus 3 more fans.
		face_builder disc;
		for (int k = 0; k < 10; k++)
		{
			float a = 6.2831853f * k / 10.0f;
			disc.add(cx + size * std::cos(a), cy + size * std::sin(a), depth, 0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a), lit(0.5f + 0.5f * random_unit()), fog_at(depth));
		}
		draw_d3d_textured_lit_fogged_polygon(disc.list(), 0);
		for (int k = 0; k < 5; k++)
		{
			// k - 2 centres the five quads on the disc, at offsets from -1.2 to 1.2 times size.
			// Their depth is one unit less than the disc's, which puts them in front where they
			// overlap.
			float ox = cx + (k - 2) * size * 0.6f, oy = cy - size * 0.8f;
			face_builder box;
			box.add(ox, oy, depth - 1, 0, 0, lit(0.8f), fog_at(depth));
			box.add(ox + size * 0.5f, oy - size * 0.2f, depth - 1, 1, 0, lit(0.7f), fog_at(depth));
			box.add(ox + size * 0.5f, oy + size * 0.3f, depth - 1, 1, 1, lit(0.6f), fog_at(depth));
			box.add(ox, oy + size * 0.5f, depth - 1, 0, 1, lit(0.5f), fog_at(depth));
			draw_d3d_textured_lit_fogged_polygon(box.list(), 0);
		}
	}
	set_d3d_render_state(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
}

void draw_sprites_and_lines(int width, int height, raster_texture *texture)
{
	const float s = size_scale(width, height);
	set_d3d_untextured_flat_shading();
	for (int i = 0; i < 300; i++)
	{
		face_builder pair;
		float x = random_unit() * width, y = random_unit() * height, d = 50.0f + 500.0f * random_unit();
		pair.add(x, y, d, 0, 0, 0xFFFFFF00, 255);
		// The second end lies within 50 scaled pixels of the first on each axis and is clamped to
		// the last pixel column and row.
		pair.add(std::clamp(x + (random_unit() - 0.5f) * 100.0f * s, 0.0f, width - 1.0f), std::clamp(y + (random_unit() - 0.5f) * 100.0f * s, 0.0f, height - 1.0f), d, 0, 0, 0xFFFFFF00, 255);
		draw_d3d_flat_line(pair.list(), 0xFFFFC040);
	}
	set_d3d_translucent_render_states();
	// The list is emptied, opened, filled, closed and only then drawn, under the translucent
	// states set just before. The opaque states are restored at the end.
	reset_translucent_polygon_buffers();
	translucent_polygon_list *list = begin_translucent_polygon_list();
	for (int i = 0; i < 200; i++)
	{
		float x = random_unit() * width, y = random_unit() * height * 0.8f, d = 30.0f + 600.0f * random_unit();
		float r = (10.0f + 12.0f * random_unit()) * s;
		face_builder quad;
		quad.add(x - r, y - r, d, 0, 0, 0xC0FFFFFF, 255);
		quad.add(x + r, y - r, d, 1, 0, 0xC0FFFFFF, 255);
		quad.add(x + r, y + r, d, 1, 1, 0xC0FFFFFF, 255);
		quad.add(x - r, y + r, d, 0, 1, 0xC0FFFFFF, 255);
		add_translucent_textured_polygon(quad.list(), as_system(texture), D3DTFG_LINEAR, D3DTFP_NONE, D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP,
			0xC0C0C0C0, 0xFF000000, i % 4 == 0);
	}
	end_translucent_polygon_list(list);
	draw_translucent_polygon_list(list);
	set_d3d_opaque_render_states();
}

void draw_sky(int width, int height)
{
	set_d3d_untextured_gouraud_shading();
	face_builder sky;
	// The same 0.36 fraction as the terrain's horizon; change both together or a gap or overlap
	// appears between sky and ground.
	float h = 0.36f * height;
	sky.add(0, 0, 5000.0f, 0, 0, 0xFF4060C0, 255);
	sky.add((float)width, 0, 5000.0f, 0, 0, 0xFF4060C0, 255);
	sky.add((float)width, h, 5000.0f, 0, 0, 0xFFA0B0D0, 255);
	sky.add(0, h, 5000.0f, 0, 0, 0xFFA0B0D0, 255);
	// With depth writes off, the sky leaves the depth buffer untouched for what follows. They must
	// be switched on again before the terrain is drawn.
	set_d3d_render_state(D3DRENDERSTATE_ZWRITEENABLE, 0);
	draw_d3d_gouraud_polygon(sky.list(), 1.0f, 1.0f, 1.0f);
	set_d3d_render_state(D3DRENDERSTATE_ZWRITEENABLE, 1);
}
}

bool record_game_scene_trace(const std::string &file_name, int width, int height)
{
	scene_colour.assign((size_t)width * height, 0);
	scene_depth.assign((size_t)width * height, 0xFFFF);
	// The target holds raw pointers into the two vectors, so it is filled in after assign, which
	// may move their storage. Pitches are in bytes, two per pixel.
	scene_target = {scene_colour.data(), width * 2, scene_depth.data(), width * 2, width, height};
	set_d3d_render_target_function(give_target);
	set_d3d_hardware_texture_function(as_texture);
	// Restarting the sequence makes repeated recordings in one process use the same random values.
	seed = 12345;
	if (!create_d3d_device())
		return false;
	create_d3d_vertex_buffers();
	// Seven levels take the 64-texel terrain texture down to 1 by 1, for the point mip filter. The
	// other two have a single level and are drawn with mip filtering off.
	raster_texture *terrain = make_texture(RASTER_TEXEL_565, 64, 7, 0x9E37);
	raster_texture *object = make_texture(RASTER_TEXEL_1555, 32, 1, 0x7F4A | 0x8000);
	raster_texture *sprite = make_texture(RASTER_TEXEL_4444, 32, 1, 0x3C6E);
	if (!start_d3d_trace(file_name.c_str(), 1))
		return false;
	set_d3d_zbuffer_constant(1.0f);
	set_d3d_fog_parameters(1, 0x00C0B0A0, 0.0f, 1200.0f);
	bool ok = begin_d3d_scene() == 1;
	if (ok)
	{
		set_d3d_fog_render_states();
		draw_sky(width, height);
		draw_terrain(width, height, terrain);
		draw_objects(width, height, object);
		draw_sprites_and_lines(width, height, sprite);
		end_d3d_scene();
	}
	// Runs whether or not the scene began, so the trace, device and textures are released on both
	// outcomes.
	stop_d3d_trace();
	deinitialise_d3d_device();
	raster_destroy_texture(terrain);
	raster_destroy_texture(object);
	raster_destroy_texture(sprite);
	return ok;
}
