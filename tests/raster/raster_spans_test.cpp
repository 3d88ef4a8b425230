// The span functions are built twice (generic and AVX2, chosen at run time): both must
// make the same pixels, or the picture would depend on the machine.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "engine/platform/raster/raster_internal.h"
#include "tests/raster/raster_fixture.h"

namespace
{
raster_texture *random_texture(int format, int width, int height, int levels, std::mt19937 &random)
{
	raster_texture *t = raster_create_texture(format, width, height, levels);
	for (int level = 0; level < levels; level++)
	{
		int pitch = 0;
		std::uint16_t *p = raster_get_texture_texels(t, level, &pitch);
		for (int y = 0; y < raster_get_texture_height(t, level); y++)
			for (int x = 0; x < raster_get_texture_width(t, level); x++)
				p[y * pitch + x] = (std::uint16_t)random();
	}
	raster_texture_changed(t);
	return t;
}

// A texture modulating the colour, bilinear in a level, levels chosen by the mip filter.
raster_state filtered_state(raster_texture *texture, int mip_filter)
{
	raster_state s = plain_state();
	s.texture = texture;
	s.colour_op = RASTER_TEXTURE_OP_MODULATE;
	s.mag_filter = s.min_filter = RASTER_FILTER_LINEAR;
	s.mip_filter = (std::uint8_t)mip_filter;
	return s;
}

struct generic_spans_guard
{
	~generic_spans_guard() { raster_use_generic_spans(false); }
};

// A test switch turned off again at the end of the test, whatever happens in it.
struct switch_guard
{
	void (*turn)(bool on);
	~switch_guard() { turn(false); }
};

// Draws a frame on a target of the given size (neither a multiple of 8 in the tests, and
// wider than a tile) by the generic spans and by the AVX2 ones where the machine has them,
// each with a test switch off and on: the switch must change no pixel and no depth, and
// the frame must draw over more than least_drawn pixels.
void expect_the_switch_changes_nothing(void (*turn)(bool on), int width, int height, int least_drawn, const std::function<void()> &draw)
{
	generic_spans_guard guard;
	switch_guard off{turn};
	for (int generic = 0; generic < 2; generic++)
	{
		std::vector<std::uint16_t> pictures[2], depths[2];
		for (int on = 0; on < 2; on++)
		{
			raster_use_generic_spans(generic == 1);
			turn(on == 1);
			test_target t(width, height, 0x1234, 0xC000);
			draw();
			raster_finish();
			pictures[on] = t.colour;
			depths[on] = t.depth;
			EXPECT_GT(std::count_if(t.colour.begin(), t.colour.end(), [](std::uint16_t c) { return c != 0x1234; }), least_drawn);
		}
		EXPECT_TRUE(pictures[0] == pictures[1]) << (generic ? "generic spans" : "AVX2 spans where the machine has them");
		EXPECT_TRUE(depths[0] == depths[1]);
	}
}

// A state of the pixel pipeline for affine triangles.
struct state_case
{
	raster_texture *texture;
	int filter, mip_filter, address, shade, blend;
	bool z, fog, specular, dither;
};

raster_state state_of(const state_case &sc)
{
	raster_state s = filtered_state(sc.texture, sc.mip_filter);
	s.colour_op = sc.texture ? RASTER_TEXTURE_OP_MODULATE : RASTER_TEXTURE_OP_DISABLE;
	s.alpha_op = RASTER_TEXTURE_OP_MODULATE;
	s.mag_filter = s.min_filter = (std::uint8_t)sc.filter;
	s.address_u = s.address_v = (std::uint8_t)sc.address;
	s.shade = (std::uint8_t)sc.shade;
	s.blend = (std::uint8_t)sc.blend;
	s.z_enable = sc.z;
	s.z_write = sc.z;
	s.z_compare = RASTER_COMPARE_LESSEQUAL;
	s.fog_enable = sc.fog;
	s.fog_colour = 0x40A020;
	s.specular_enable = sc.specular;
	s.dither_enable = sc.dither;
	return s;
}
}

TEST(raster_spans, same_pixels_whatever_the_instruction_set)
{
	generic_spans_guard guard;
	std::mt19937 texel_random(5);
	raster_texture *textures[] = {
		random_texture(RASTER_TEXEL_565, 64, 64, 7, texel_random),    // wrapped power of two, mip levels
		random_texture(RASTER_TEXEL_4444, 32, 32, 1, texel_random),
		random_texture(RASTER_TEXEL_1555, 24, 40, 1, texel_random),   // not a power of two
		random_texture(RASTER_TEXEL_4444, 1, 16, 1, texel_random),    // one column
		random_texture(RASTER_TEXEL_4444, 32, 16, 6, texel_random),   // alpha in every level
	};
	const int texture_count = (int)(sizeof textures / sizeof textures[0]);
	std::vector<std::uint16_t> pictures[2], depths[2];
	for (int run = 0; run < 2; run++)
	{
		raster_use_generic_spans(run == 0);
		// Neither size a multiple of 8: the last columns and the last row of the target
		// have no neighbours to draw with.
		test_target t(157, 119);
		std::mt19937 r(17);
		std::uniform_real_distribution<float> coordinate(-20.0f, 180.0f), unit(0.0f, 1.0f), near(-12.0f, 12.0f);
		for (int i = 0; i < 1200; i++)
		{
			raster_state s = plain_state();
			s.texture = i % 4 ? textures[(i + i / 4) % texture_count] : nullptr;
			s.colour_op = RASTER_TEXTURE_OP_MODULATE;
			s.alpha_op = (std::uint8_t)(i % 2 ? RASTER_TEXTURE_OP_MODULATE : RASTER_TEXTURE_OP_SELECT_DIFFUSE);
			s.blend = (std::uint8_t)(i % 3);
			s.z_enable = (std::uint8_t)(i % 5 != 0);
			s.z_write = (std::uint8_t)(i % 2);
			s.z_compare = (std::uint8_t)(i % 3);
			s.address_u = s.address_v = (std::uint8_t)((i / 3) % NUM_RASTER_ADDRESSES);
			s.mag_filter = (std::uint8_t)((i / 2) % 2);
			s.min_filter = (std::uint8_t)(i % 7 == 0 ? 1 - s.mag_filter : s.mag_filter);
			s.mip_filter = (std::uint8_t)((i / 5) % NUM_RASTER_MIP_FILTERS);
			s.specular_enable = (std::uint8_t)(i % 6 == 0);
			s.fog_enable = (std::uint8_t)(i % 4 == 1);
			s.fog_colour = 0x4080C0;
			s.dither_enable = (std::uint8_t)(i % 2);
			s.shade = (std::uint8_t)(i % 5 == 0 ? RASTER_SHADE_FLAT : RASTER_SHADE_GOURAUD);
			raster_set_state(&s);
			// Triangles that keep one depth are drawn affine, others in perspective; about
			// half are small (a few rows of a few pixels, texels near a pixel each, so
			// mostly affine), the rest anything up to larger than the target.
			const bool same_depth = r() % 2, small = r() % 2;
			const float rhw = 0.2f + unit(r);
			const float cx = coordinate(r), cy = coordinate(r) * 0.75f, cu = unit(r) * 6 - 3, cv = unit(r) * 6 - 3;
			raster_vertex v[3];
			for (auto &x : v)
			{
				const float dx = near(r), dy = near(r);
				x = make_vertex(small ? cx + dx : coordinate(r), small ? cy + dy : coordinate(r) * 0.75f, (std::uint32_t)r(),
					small ? cu + dx / 40 : unit(r) * 6 - 3, small ? cv + dy / 40 : unit(r) * 6 - 3, unit(r),
					same_depth ? rhw : 0.2f + unit(r), (std::uint32_t)r());
			}
			raster_draw_triangle_fan(v, 3);
		}
		raster_finish();
		pictures[run] = t.colour;
		depths[run] = t.depth;
	}
	EXPECT_TRUE(pictures[0] == pictures[1]);
	EXPECT_TRUE(depths[0] == depths[1]);
	for (raster_texture *texture : textures)
		raster_destroy_texture(texture);
}

TEST(raster_spans, trilinear_spans_read_what_the_general_sampler_reads)
{
	// Away from the edges a wrapped, a clamped and a mirrored texture read the same texels:
	// the wrapped one takes the wrapped trilinear spans, the clamped one the clamped ones and
	// the mirrored one the general sampler.
	std::mt19937 texel_random(9);
	raster_texture *texture = random_texture(RASTER_TEXEL_565, 64, 64, 7, texel_random);
	const int modes[] = {RASTER_ADDRESS_WRAP, RASTER_ADDRESS_CLAMP, RASTER_ADDRESS_MIRROR};
	std::vector<std::uint16_t> pictures[3];
	for (int run = 0; run < 3; run++)
	{
		test_target t(96, 64);
		raster_state s = filtered_state(texture, RASTER_MIP_FILTER_LINEAR);
		s.address_u = s.address_v = (std::uint8_t)modes[run];
		s.fog_enable = 1;
		s.dither_enable = 1;
		raster_set_state(&s);
		// Squares from 6 to 27 pixels over the same texels: from one level to a blend of the
		// third and fourth; even ones flat (affine), odd ones in perspective.
		int x = 0, y = 0;
		for (int i = 0; i < 8; i++)
		{
			const float size = 6.0f + 3.0f * (float)i, near_rhw = 1.0f, far_rhw = i % 2 ? 0.4f : 1.0f;
			if (x + size > 96.0f)
			{
				x = 0;
				y += 32;
			}
			raster_vertex q[4] = {
				make_vertex((float)x, (float)y, 0xFFC08040u, 0.3f, 0.3f, 0.5f, far_rhw, 0x80000000u),
				make_vertex((float)x + size, (float)y, 0xFF40C080u, 0.7f, 0.3f, 0.5f, far_rhw, 0x80000000u),
				make_vertex((float)x + size, (float)y + size, 0xFF8040C0u, 0.7f, 0.7f, 0.5f, near_rhw, 0xFF000000u),
				make_vertex((float)x, (float)y + size, 0xFFFFFFFFu, 0.3f, 0.7f, 0.5f, near_rhw, 0xFF000000u)};
			raster_draw_triangle_fan(q, 4);
			x += (int)size + 2;
		}
		raster_finish();
		pictures[run] = t.colour;
	}
	EXPECT_TRUE(pictures[0] == pictures[1]);
	EXPECT_TRUE(pictures[0] == pictures[2]);
	raster_destroy_texture(texture);
}

TEST(raster_spans, narrow_perspective_triangles_read_what_the_general_sampler_reads)
{
	// Narrow triangles in strong perspective (rows of a few pixels, each in one segment)
	// over texels away from the edges: a wrapped texture takes the fast spans, a mirrored
	// one the general sampler, and both must give the same pixels and depths, point
	// sampled and bilinear, with levels chosen row by row, on both span builds. The first
	// half are far at the top (the footprint shrinks from row to row), the others far at
	// the bottom (it grows).
	generic_spans_guard guard;
	std::mt19937 texel_random(11);
	raster_texture *texture = random_texture(RASTER_TEXEL_565, 64, 64, 7, texel_random);
	for (int generic = 0; generic < 2; generic++)
		for (int filter = 0; filter < 2; filter++)
		{
			raster_use_generic_spans(generic == 1);
			std::vector<std::uint16_t> pictures[2], depths[2];
			for (int mirrored = 0; mirrored < 2; mirrored++)
			{
				test_target t(157, 119);
				std::mt19937 r(23);
				std::uniform_real_distribution<float> unit(0.0f, 1.0f);
				for (int i = 0; i < 800; i++)
				{
					raster_state s = filtered_state(texture, RASTER_MIP_FILTER_POINT);
					s.mag_filter = s.min_filter = (std::uint8_t)(filter ? RASTER_FILTER_LINEAR : RASTER_FILTER_POINT);
					s.address_u = s.address_v = (std::uint8_t)(mirrored ? RASTER_ADDRESS_MIRROR : RASTER_ADDRESS_WRAP);
					s.z_enable = 1;
					s.z_write = (std::uint8_t)(i % 3 != 0);
					s.fog_enable = (std::uint8_t)(i % 2);
					s.fog_colour = 0x4080C0;
					s.specular_enable = (std::uint8_t)(i % 5 == 0);
					s.dither_enable = (std::uint8_t)(i % 3 == 1);
					s.shade = (std::uint8_t)(i % 7 == 0 ? RASTER_SHADE_FLAT : RASTER_SHADE_GOURAUD);
					raster_set_state(&s);
					// Up to 14 pixels wide and 40 high, reading 0.25 to 0.75 of the texture
					// (a texel a pixel to several, never a level so small that a bilinear
					// sample reaches its edge), far at one end.
					const float x = unit(r) * 150.0f, y = unit(r) * 110.0f - 10.0f, width = 2.0f + unit(r) * 12.0f, height = 8.0f + unit(r) * 32.0f;
					const float u0 = 0.25f + 0.25f * unit(r), v0 = 0.25f + 0.25f * unit(r), span = 0.02f + 0.23f * unit(r);
					const float far_rhw = 0.1f + 0.3f * unit(r), top_rhw = i < 400 ? far_rhw : 1.0f, bottom_rhw = i < 400 ? 1.0f : far_rhw;
					raster_vertex v[3] = {
						make_vertex(x, y, (std::uint32_t)r(), u0, v0, unit(r), top_rhw, (std::uint32_t)r()),
						make_vertex(x + width, y + unit(r) * 6.0f, (std::uint32_t)r(), u0 + span, v0, unit(r), top_rhw, (std::uint32_t)r()),
						make_vertex(x + width * unit(r), y + height, (std::uint32_t)r(), u0 + span * unit(r), v0 + span, unit(r), bottom_rhw, (std::uint32_t)r())};
					raster_draw_triangle_fan(v, 3);
				}
				raster_finish();
				pictures[mirrored] = t.colour;
				depths[mirrored] = t.depth;
			}
			EXPECT_TRUE(pictures[0] == pictures[1]) << "generic " << generic << " bilinear " << filter;
			EXPECT_TRUE(depths[0] == depths[1]) << "generic " << generic << " bilinear " << filter;
		}
	raster_destroy_texture(texture);
}

TEST(raster_spans, a_dithered_blend_that_adds_nothing_leaves_the_picture)
{
	// Transparent and additive-black passes over a picture of every colour, dithered, in
	// every span kind and both instruction sets: reading the stored colour back with its
	// low bits filled made the next dithered write round up, a level per pass.
	generic_spans_guard guard;
	std::mt19937 texel_random(3);
	raster_texture *texture = random_texture(RASTER_TEXEL_565, 64, 64, 7, texel_random);
	struct pass
	{
		int blend;
		std::uint32_t diffuse;
		bool textured, bilinear, perspective;
	} passes[] = {
		{RASTER_BLEND_ONE_ONE, 0x00000000, false, false, false},
		{RASTER_BLEND_ONE_ONE, 0x00000000, true, true, true},    // texture times black, as a glow over the sky
		{RASTER_BLEND_ONE_ONE, 0x00000000, true, false, false},
		{RASTER_BLEND_SRCALPHA_INVSRCALPHA, 0x00FFFFFF, false, false, false},
		{RASTER_BLEND_SRCALPHA_INVSRCALPHA, 0x00FFFFFF, true, true, false},
		{RASTER_BLEND_SRCALPHA_INVSRCALPHA, 0x00FFFFFF, true, true, true},
	};
	for (int generic = 0; generic < 2; generic++)
	{
		raster_use_generic_spans(generic != 0);
		for (const pass &p : passes)
		{
			SCOPED_TRACE(testing::Message() << "generic " << generic << " blend " << p.blend << " textured " << p.textured
											<< " bilinear " << p.bilinear << " perspective " << p.perspective);
			test_target t(64, 64);
			std::mt19937 r(11);
			for (std::uint16_t &c : t.colour)
				c = (std::uint16_t)r();
			const std::vector<std::uint16_t> before = t.colour;
			raster_state s = plain_state();
			s.blend = (std::uint8_t)p.blend;
			s.dither_enable = 1;
			s.colour_op = RASTER_TEXTURE_OP_MODULATE;
			s.texture = p.textured ? texture : nullptr;
			s.mag_filter = s.min_filter = (std::uint8_t)(p.bilinear ? RASTER_FILTER_LINEAR : RASTER_FILTER_POINT);
			s.mip_filter = (std::uint8_t)(p.bilinear ? RASTER_MIP_FILTER_LINEAR : RASTER_MIP_FILTER_NONE);
			raster_set_state(&s);
			const float far_rhw = p.perspective ? 0.3f : 1.0f;
			raster_vertex q[4] = {make_vertex(0, 0, p.diffuse, 0, 0, 0.5f, far_rhw), make_vertex(64, 0, p.diffuse, 3, 0, 0.5f, far_rhw),
				make_vertex(64, 64, p.diffuse, 3, 3), make_vertex(0, 64, p.diffuse, 0, 3)};
			for (int repeat = 0; repeat < 3; repeat++)
				raster_draw_triangle_fan(q, 4);
			raster_finish();
			int changed = 0;
			for (size_t i = 0; i < before.size(); i++)
				changed += t.colour[i] != before[i];
			EXPECT_EQ(changed, 0);
		}
	}
	raster_destroy_texture(texture);
}

TEST(raster_spans, rows_of_one_triangle_read_the_level_their_footprint_asks)
{
	// Ground seen at a slant in one tile: the far rows read coarser levels than the near
	// ones, and every segment must show the level its own footprint picks, not the one a
	// segment or a row before it read. Each level is one colour.
	const int levels = 7;
	raster_texture *texture = raster_create_texture(RASTER_TEXEL_565, 64, 64, levels);
	std::uint16_t level_colour[levels];
	for (int l = 0; l < levels; l++)
	{
		level_colour[l] = (std::uint16_t)((4 * l) << 11 | (63 - 9 * l) << 5 | 31);
		std::uint16_t *p = raster_get_texture_texels(texture, l, nullptr);
		std::fill(p, p + raster_get_texture_width(texture, l) * raster_get_texture_height(texture, l), level_colour[l]);
	}
	raster_texture_changed(texture);
	for (int generic = 0; generic < 2; generic++)
	{
		generic_spans_guard guard;
		raster_use_generic_spans(generic == 1);
		test_target t(64, 120);
		const raster_state s = filtered_state(texture, RASTER_MIP_FILTER_POINT);
		raster_set_state(&s);
		// One triangle over the whole target: 1/w grows from far_rhw at the top to 1 at the
		// bottom, u is one texel a pixel across and v runs 16 repeats down.
		const float far_rhw = 0.05f, corner_rhw = 2.0f - far_rhw;
		raster_vertex q[3] = {make_vertex(0, 0, 0xFFFFFFFF, 0, 0, 0.5f, far_rhw), make_vertex(128, 0, 0xFFFFFFFF, 2, 0, 0.5f, far_rhw),
			make_vertex(0, 240, 0xFFFFFFFF, 0, 32.0f / corner_rhw, 0.5f, corner_rhw)};
		raster_draw_triangle_fan(q, 3);
		raster_finish();
		// Up every column the footprint only grows.
		bool seen[levels] = {};
		for (int x = 0; x < 64; x++)
		{
			int previous = 0;
			for (int y = 119; y >= 0; y--)
			{
				const int level = (int)(std::find(level_colour, level_colour + levels, t.pixel(x, y)) - level_colour);
				ASSERT_LT(level, levels) << "column " << x << " row " << y;
				ASSERT_GE(level, previous) << "column " << x << " row " << y;
				previous = level;
				seen[level] = true;
			}
		}
		EXPECT_GE(std::count(seen, seen + levels, true), 4);
	}
	raster_destroy_texture(texture);
}

// Tiny triangles take a block of two rows and eight columns and read texels only for the
// groups of four pixels they draw; a triangle at any column of a block, one that reaches
// into the next block, and one partly hidden by depth must read the texels the generic
// build reads.
TEST(raster_spans, tiny_triangles_read_their_texels_at_any_column)
{
	generic_spans_guard guard;
	std::mt19937 texel_random(9);
	raster_texture *wrapped = random_texture(RASTER_TEXEL_565, 32, 32, 6, texel_random);
	raster_texture *odd = random_texture(RASTER_TEXEL_4444, 24, 20, 1, texel_random);
	struct shape_case
	{
		float width, height;
	};
	// One column, one group of four, across two groups, across two blocks.
	const shape_case shapes[] = {{1.0f, 2.0f}, {3.0f, 3.0f}, {4.0f, 2.0f}, {6.0f, 4.0f}, {10.0f, 3.0f}};
	struct state_case
	{
		raster_texture *texture;
		int address, mip_filter;
	};
	const state_case states[] = {
		{wrapped, RASTER_ADDRESS_WRAP, RASTER_MIP_FILTER_NONE},     // bilinear, wrapped
		{wrapped, RASTER_ADDRESS_WRAP, RASTER_MIP_FILTER_LINEAR},   // trilinear, wrapped
		{odd, RASTER_ADDRESS_CLAMP, RASTER_MIP_FILTER_NONE},        // bilinear, clamped
		{wrapped, RASTER_ADDRESS_CLAMP, RASTER_MIP_FILTER_LINEAR},  // trilinear, clamped
	};
	std::vector<std::uint16_t> pictures[2];
	for (int run = 0; run < 2; run++)
	{
		raster_use_generic_spans(run == 0);
		test_target t(200, 120, 0x1234, 0x8000);
		int row = 0;
		for (const state_case &sc : states)
		{
			raster_state s = filtered_state(sc.texture, sc.mip_filter);
			s.address_u = s.address_v = (std::uint8_t)sc.address;
			s.z_enable = 1;
			s.z_write = 1;
			s.fog_enable = 1;
			s.fog_colour = 0x40A020;
			raster_set_state(&s);
			for (const shape_case &shape : shapes)
			{
				for (int column = 0; column < 16; column++)
				{
					const float x = (float)(column * 12 + column % 8), y = (float)(row * 6) + (column % 2 ? 0.5f : 0.0f);
					// Depth across: the stored 0x8000 hides the right part of odd columns.
					const float z_left = 0.3f, z_right = column % 2 ? 0.8f : 0.4f;
					const float u = 0.37f * (float)column, v = 0.11f * (float)row;
					raster_vertex tri[3] = {
						make_vertex(x - 0.5f, y - 0.5f, 0xFFC08040, u, v, z_left, 1.0f, 0x80FFFFFF),
						make_vertex(x + shape.width - 0.5f, y - 0.5f, 0xFF40C0FF, u + shape.width / 30.0f, v, z_right, 1.0f, 0x20FFFFFF),
						make_vertex(x - 0.5f, y + shape.height - 0.5f, 0xFFFFFFFF, u, v + shape.height / 30.0f, z_left, 1.0f, 0xFFFFFFFF),
					};
					raster_draw_triangle_fan(tri, 3);
				}
				row++;
			}
		}
		raster_finish();
		pictures[run] = t.colour;
	}
	EXPECT_TRUE(pictures[0] == pictures[1]);
	raster_destroy_texture(wrapped);
	raster_destroy_texture(odd);
}

TEST(raster_spans, a_triangle_stepped_without_perspective_stays_near_the_perspective_values)
{
	// Random triangles, from magnified to far and minified, with 1/w spread up to half its
	// least value. Where set-up steps one straight across (fixed-point planes), its texel
	// positions must stay within half a texel of level 0 or an eighth of a texel of the
	// level it reads, and its colours within 4 of 255, of the perspective values.
	std::mt19937 texel_random(3);
	raster_texture *texture = random_texture(RASTER_TEXEL_565, 64, 32, 7, texel_random);
	generic_spans_guard guard;
	int affine_minified = 0, affine_level0 = 0;
	for (int mip = RASTER_MIP_FILTER_POINT; mip <= RASTER_MIP_FILTER_LINEAR; mip++)
	{
		raster_state_block block{};
		block.state = filtered_state(texture, mip);
		block.state.address_u = block.state.address_v = RASTER_ADDRESS_WRAP;
		block.state.fog_enable = 1;
		block.texture_colour = block.texture_alpha = true;
		const raster_setup_function setup = raster_select_setup_function(block);
		raster_use_generic_spans(true);
		const raster_setup_function generic_setup = raster_select_setup_function(block);
		raster_use_generic_spans(false);
		std::mt19937 r(23);
		std::uniform_real_distribution<float> unit(0.0f, 1.0f);
		for (int i = 0; i < 4000; i++)
		{
			const float size = 4.0f + 60.0f * unit(r), repeats = std::pow(2.0f, 8.0f * unit(r) - 5.0f);
			const float rhw = 0.05f + unit(r), spread = unit(r) < 0.3f ? 0.0f : 0.5f * unit(r) * unit(r);
			const std::uint32_t colour = i % 3 ? 0xFFFFFFFFu : (std::uint32_t)r();
			raster_vertex v[3];
			for (auto &c : v)
				c = make_vertex(10.0f + size * unit(r), 10.0f + size * unit(r), colour, repeats * unit(r) + 7.0f, repeats * unit(r) - 3.0f,
					0.5f, rhw * (1.0f + spread * unit(r)), (std::uint32_t)(r() & 0xFF000000u));
			std::int32_t sx[3], sy[3];
			for (int k = 0; k < 3; k++)
			{
				sx[k] = (std::int32_t)std::floor(v[k].x * (float)RASTER_SUBPIXEL + 0.5f);
				sy[k] = (std::int32_t)std::floor(v[k].y * (float)RASTER_SUBPIXEL + 0.5f);
			}
			const double area = (double)(sx[1] - sx[0]) * (sy[2] - sy[0]) - (double)(sx[2] - sx[0]) * (sy[1] - sy[0]);
			if (std::fabs(area) < 4.0 * (double)(RASTER_SUBPIXEL * RASTER_SUBPIXEL))
				continue;
			raster_record_room room, generic_room;
			raster_triangle_setup &s = room.setup(), &generic = generic_room.setup();
			setup(sx, sy, v, block, s);
			generic_setup(sx, sy, v, block, generic);
			ASSERT_EQ(s.affine, generic.affine) << i;
			if (!s.affine)
				continue;
			double q_min = v[0].rhw, q_max = v[0].rhw, u_range = 0.0, v_range = 0.0;
			for (int k = 1; k < 3; k++)
			{
				q_min = std::min(q_min, (double)v[k].rhw);
				q_max = std::max(q_max, (double)v[k].rhw);
				u_range = std::max(u_range, (double)std::fabs(v[k].u - v[0].u));
				v_range = std::max(v_range, (double)std::fabs(v[k].v - v[0].v));
			}
			const raster_affine_planes &planes = raster_affine(s);
			if (planes.level0 == 0)
				affine_level0++;
			else if ((q_max / q_min - 1.0) * std::max(u_range * 64, v_range * 32) >= 2.0)
				affine_minified++;
			const raster_texture_level &l = texture->levels[planes.level0];
			// Half a texel of level 0 in the level read, or an eighth of one of its own.
			const double u_tolerance = std::max(0.5 * l.width / texture->levels[0].width, 0.125);
			const double v_tolerance = std::max(0.5 * l.height / texture->levels[0].height, 0.125);
			// Every pixel centre inside the triangle.
			for (int y = 0; y < 80; y++)
				for (int x = 0; x < 80; x++)
				{
					double b[3];
					for (int k = 0; k < 3; k++)
					{
						const int k1 = (k + 1) % 3, k2 = (k + 2) % 3;
						b[k] = ((double)(sx[k2] - sx[k1]) * (y * RASTER_SUBPIXEL - sy[k1]) - (double)(sy[k2] - sy[k1]) * (x * RASTER_SUBPIXEL - sx[k1])) / area;
					}
					if (b[0] < 0.0 || b[1] < 0.0 || b[2] < 0.0)
						continue;
					double q = 0.0;
					for (int k = 0; k < 3; k++)
						q += b[k] * v[k].rhw;
					auto perspective = [&](auto value) {
						double sum = 0.0;
						for (int k = 0; k < 3; k++)
							sum += b[k] * v[k].rhw * value(v[k]);
						return sum / q;
					};
					// Channel c of group g.
					auto stepped = [&](const raster_affine_group &g, int c, double unit_value) {
						const std::uint32_t fixed = (std::uint32_t)g.base[c] + (std::uint32_t)g.dx[c] * (std::uint32_t)x + (std::uint32_t)g.dy[c] * (std::uint32_t)y;
						return (double)(std::int32_t)fixed / unit_value;
					};
					// Texel positions from the first vertex's whole repeat (set-up takes that off).
					const double u = (perspective([](const raster_vertex &c) { return (double)c.u; }) - std::floor(v[0].u)) * l.width;
					const double t = (perspective([](const raster_vertex &c) { return (double)c.v; }) - std::floor(v[0].v)) * l.height;
					ASSERT_NEAR(stepped(planes.zuv, 1, 65536.0), u, u_tolerance) << i << " at " << x << ", " << y << " level " << planes.level0;
					ASSERT_NEAR(stepped(planes.zuv, 2, 65536.0), t, v_tolerance) << i << " at " << x << ", " << y << " level " << planes.level0;
					for (int c = 0; c < 4; c++)
						ASSERT_NEAR(stepped(planes.colours[0], c, 65536.0), perspective([c](const raster_vertex &k) { return (double)((k.diffuse >> (8 * c)) & 255); }), 4.0) << i;
					ASSERT_NEAR(stepped(planes.colours[1], 3, 65536.0), perspective([](const raster_vertex &k) { return (double)(k.specular >> 24); }), 4.0) << i;
				}
		}
	}
	// Both bounds are in use: far triangles reading smaller levels go without perspective
	// where half a texel of level 0 would not allow it.
	EXPECT_GT(affine_minified, 100);
	EXPECT_GT(affine_level0, 100);
	raster_destroy_texture(texture);
}

TEST(raster_spans, triangles_drawn_in_runs_match_triangles_drawn_alone)
{
	// A tile hands its consecutive affine triangles of one state to one call, which keeps
	// the samplers of the last levels read: the pictures must be those of each triangle
	// drawn by itself, in every state, with levels changing inside a run and runs broken
	// by lines, points and state changes.
	std::mt19937 texel_random(13);
	raster_texture *mipped = random_texture(RASTER_TEXEL_565, 64, 64, 7, texel_random);
	raster_texture *odd = random_texture(RASTER_TEXEL_4444, 24, 40, 1, texel_random);
	const state_case states[] = {
		{nullptr, RASTER_FILTER_POINT, RASTER_MIP_FILTER_NONE, RASTER_ADDRESS_WRAP, RASTER_SHADE_GOURAUD, RASTER_BLEND_OFF, true, true, false, true},
		{mipped, RASTER_FILTER_POINT, RASTER_MIP_FILTER_POINT, RASTER_ADDRESS_WRAP, RASTER_SHADE_GOURAUD, RASTER_BLEND_OFF, true, false, true, true},
		{mipped, RASTER_FILTER_LINEAR, RASTER_MIP_FILTER_POINT, RASTER_ADDRESS_WRAP, RASTER_SHADE_GOURAUD, RASTER_BLEND_OFF, true, true, false, true},
		{mipped, RASTER_FILTER_LINEAR, RASTER_MIP_FILTER_LINEAR, RASTER_ADDRESS_WRAP, RASTER_SHADE_FLAT, RASTER_BLEND_SRCALPHA_INVSRCALPHA, true, true, false, false},
		{mipped, RASTER_FILTER_LINEAR, RASTER_MIP_FILTER_LINEAR, RASTER_ADDRESS_CLAMP, RASTER_SHADE_GOURAUD, RASTER_BLEND_ONE_ONE, false, false, true, true},
		{odd, RASTER_FILTER_LINEAR, RASTER_MIP_FILTER_NONE, RASTER_ADDRESS_CLAMP, RASTER_SHADE_GOURAUD, RASTER_BLEND_OFF, true, true, false, true},
		{odd, RASTER_FILTER_POINT, RASTER_MIP_FILTER_NONE, RASTER_ADDRESS_MIRROR, RASTER_SHADE_GOURAUD, RASTER_BLEND_SRCALPHA_INVSRCALPHA, true, false, false, true},
	};
	expect_the_switch_changes_nothing(raster_draw_triangles_alone, 203, 141, 203 * 141 / 4, [&] {
		std::mt19937 r(29);
		std::uniform_real_distribution<float> unit(0.0f, 1.0f);
		for (const state_case &sc : states)
		{
			const raster_state s = state_of(sc);
			raster_set_state(&s);
			for (int i = 0; i < 300; i++)
			{
				// Mostly a few pixels, some up to 40 across (rows too wide for blocks);
				// texels from magnified to 16 a pixel, so the level changes within a run.
				const float size = i % 7 == 0 ? 8.0f + 32.0f * unit(r) : 1.0f + 5.0f * unit(r);
				const float density = std::exp2(-3.0f + 7.0f * unit(r)) / 64.0f;
				const float x = -10.0f + 220.0f * unit(r), y = -10.0f + 155.0f * unit(r), u = 4.0f * unit(r), v = 4.0f * unit(r);
				const float z = 0.2f + 0.6f * unit(r);
				raster_vertex tri[3];
				for (int k = 0; k < 3; k++)
				{
					const float dx = size * (unit(r) - 0.3f), dy = size * (unit(r) - 0.3f);
					tri[k] = make_vertex(x + dx, y + dy, (std::uint32_t)r(), u + dx * density, v + dy * density, z + 0.05f * unit(r), 1.0f, (std::uint32_t)r());
				}
				raster_draw_triangle_fan(tri, 3);
				if (i % 50 == 49)
				{
					raster_draw_lines(tri, 2);
					raster_draw_points(tri + 2, 1);
				}
			}
		}
	});
	raster_destroy_texture(mipped);
	raster_destroy_texture(odd);
}

namespace
{
// Tiny affine triangles drawn by the generic spans, by AVX2 blocks alone and by AVX2
// stamps, and by the generic spans from the stamps' pixels found in set-up, must give the
// same pictures and depths. Meshes share every edge (a pixel covered
// twice or missed shows under the additive state), corners lie on pixel centres, on half
// pixels or anywhere, triangles face either way, and some reach across a tile's edge or
// the target's last columns. Mesh cells are smallest_cell to smallest_cell + 3 pixels,
// lone triangles up to lone_size across.
void expect_stamps_draw_what_the_rows_draw(int smallest_cell, float lone_size)
{
	generic_spans_guard guard;
	struct guards
	{
		~guards()
		{
			raster_use_stamps(true);
			raster_set_tile_rows(0);
		}
	} restore;
	std::mt19937 texel_random(31);
	raster_texture *wrapped = random_texture(RASTER_TEXEL_565, 32, 32, 6, texel_random);
	raster_texture *odd = random_texture(RASTER_TEXEL_4444, 24, 20, 1, texel_random);
	const state_case states[] = {
		{wrapped, RASTER_FILTER_LINEAR, RASTER_MIP_FILTER_NONE, RASTER_ADDRESS_WRAP, RASTER_SHADE_GOURAUD, RASTER_BLEND_OFF, true, true, false, true},
		{nullptr, RASTER_FILTER_POINT, RASTER_MIP_FILTER_NONE, RASTER_ADDRESS_WRAP, RASTER_SHADE_GOURAUD, RASTER_BLEND_ONE_ONE, false, false, false, true},
		{wrapped, RASTER_FILTER_POINT, RASTER_MIP_FILTER_NONE, RASTER_ADDRESS_WRAP, RASTER_SHADE_FLAT, RASTER_BLEND_ONE_ONE, false, false, true, true},
		{wrapped, RASTER_FILTER_LINEAR, RASTER_MIP_FILTER_LINEAR, RASTER_ADDRESS_WRAP, RASTER_SHADE_GOURAUD, RASTER_BLEND_SRCALPHA_INVSRCALPHA, true, true, true, true},
		{odd, RASTER_FILTER_LINEAR, RASTER_MIP_FILTER_NONE, RASTER_ADDRESS_CLAMP, RASTER_SHADE_GOURAUD, RASTER_BLEND_OFF, true, false, false, true},
	};
	std::vector<std::uint16_t> pictures[4], depths[4];
	for (int run = 0; run < 4; run++)
	{
		raster_use_generic_spans(run == 0 || run == 3);
		raster_use_stamps(run >= 2);
		// Tiles of 16 rows, so that many triangles cross one; not a multiple of 4 across.
		raster_set_tile_rows(16);
		test_target t(203, 141, 0x1234, 0xC000);
		std::mt19937 r(37);
		std::uniform_real_distribution<float> unit(0.0f, 1.0f);
		// A corner's offset: on a pixel centre, on a half pixel, or anywhere in sixteenths.
		auto offset = [&] {
			const int kind = (int)(r() % 3);
			return kind == 0 ? 0.0f : kind == 1 ? 0.5f : (float)(r() % 16) / 16.0f;
		};
		auto vertex = [&](float x, float y, float z) {
			return make_vertex(x, y, (std::uint32_t)r() & 0x3FFFFFFF, x / 23.0f, y / 29.0f, z, 1.0f, (std::uint32_t)r());
		};
		for (const state_case &sc : states)
		{
			const raster_state s = state_of(sc);
			raster_set_state(&s);
			// A mesh of square cells over the target, each cut along either
			// diagonal, its triangles wound either way.
			const float cell = (float)(smallest_cell + (int)(r() % 4));
			const int columns = (int)(203.0f / cell) + 1, rows = (int)(141.0f / cell) + 1;
			std::vector<raster_vertex> grid;
			for (int j = 0; j <= rows; j++)
				for (int i = 0; i <= columns; i++)
					grid.push_back(vertex((float)i * cell + offset() - 0.5f, (float)j * cell + offset() - 0.5f, 0.2f + 0.6f * unit(r)));
			for (int j = 0; j < rows; j++)
				for (int i = 0; i < columns; i++)
				{
					const raster_vertex &a = grid[(size_t)(j * (columns + 1) + i)], &b = grid[(size_t)(j * (columns + 1) + i + 1)];
					const raster_vertex &c = grid[(size_t)((j + 1) * (columns + 1) + i)], &d = grid[(size_t)((j + 1) * (columns + 1) + i + 1)];
					raster_vertex tri[2][3] = {{a, b, d}, {a, d, c}};
					if (r() % 2)
					{
						const raster_vertex other[2][3] = {{a, b, c}, {b, d, c}};
						std::memcpy(tri, other, sizeof tri);
					}
					for (auto &one : tri)
					{
						if (r() % 2)
							std::swap(one[1], one[2]);
						raster_draw_triangle_fan(one, 3);
					}
				}
			// Triangles alone, anywhere and in any orientation, many near a tile's edges and
			// the target's last columns.
			for (int i = 0; i < 3000; i++)
			{
				const float near_edge[] = {128.0f, 203.0f, 16.0f * (float)(r() % 9), 0.0f};
				const float x = i % 3 ? 205.0f * unit(r) - 2.0f : near_edge[i % 2] - 6.0f + 8.0f * unit(r);
				const float y = i % 3 == 2 ? near_edge[2] - 6.0f + 8.0f * unit(r) : 143.0f * unit(r) - 2.0f;
				const float size = 1.0f + (lone_size - 1.0f) * unit(r);
				raster_vertex tri[3];
				for (auto &v : tri)
					v = vertex(std::floor(x + size * unit(r)) + offset() - 0.5f, std::floor(y + size * unit(r)) + offset() - 0.5f, 0.2f + 0.6f * unit(r));
				raster_draw_triangle_fan(tri, 3);
			}
			raster_finish();
		}
		pictures[run] = t.colour;
		depths[run] = t.depth;
	}
	EXPECT_TRUE(pictures[1] == pictures[0]) << "blocks";
	EXPECT_TRUE(pictures[2] == pictures[0]) << "stamps";
	EXPECT_TRUE(pictures[3] == pictures[0]) << "generic spans from the stamps' pixels";
	EXPECT_TRUE(depths[1] == depths[0]);
	EXPECT_TRUE(depths[2] == depths[0]);
	EXPECT_TRUE(depths[3] == depths[0]);
	raster_destroy_texture(wrapped);
	raster_destroy_texture(odd);
}
}

TEST(raster_spans, one_stamp_draws_what_the_rows_draw)
{
	// The smallest affine triangles are drawn as one stamp of four rows by four columns:
	// it must cover the pixels the edge walk's rows cover, with their values.
	expect_stamps_draw_what_the_rows_draw(1, 5.0f);
}

TEST(raster_spans, several_stamps_draw_what_the_rows_draw)
{
	// Triangles up to eight rows by eight columns are drawn as up to four stamps, the
	// empty ones skipped, each stepped on from the one before; from the pixels set-up found
	// where they lie inside a tile, from their rows where not.
	expect_stamps_draw_what_the_rows_draw(4, 11.0f);
}

TEST(raster_spans, each_state_s_set_up_draws_what_a_set_up_of_every_plane_draws)
{
	// Set-up is made for each state: it leaves out the planes no span of the state reads and
	// the footprint where the state reads level 0 with one filter whatever it is. Against
	// set-up that reads the state triangle by triangle, works the footprint out for every
	// textured triangle and makes every colour plane, the pictures must be the same in every
	// state: textured or not (colour, alpha or both), flat or Gouraud, highlights, fog,
	// filters equal or not, levels or none, blended, with triangles from a few pixels to
	// large, slivers, magnified to minified, with and without perspective.
	std::mt19937 texel_random(31);
	raster_texture *textures[] = {
		nullptr,
		random_texture(RASTER_TEXEL_565, 64, 64, 7, texel_random),
		random_texture(RASTER_TEXEL_4444, 32, 32, 1, texel_random),
		random_texture(RASTER_TEXEL_1555, 24, 40, 1, texel_random),
	};
	expect_the_switch_changes_nothing(raster_use_reference_setup, 161, 117, 161 * 117 * 3 / 4, [&] {
		std::mt19937 r(37);
		std::uniform_real_distribution<float> unit(0.0f, 1.0f);
		int state_index = 0;
		for (raster_texture *texture : textures)
			for (int filters = 0; filters < 3; filters++)
				for (int mip = 0; mip < NUM_RASTER_MIP_FILTERS; mip++)
					for (int lights = 0; lights < 8; lights++, state_index++)
					{
						raster_state s = plain_state();
						s.texture = texture;
						// Colour and alpha from the texture, or only one of them.
						s.colour_op = (std::uint8_t)(state_index % 3 == 2 ? RASTER_TEXTURE_OP_SELECT_DIFFUSE : RASTER_TEXTURE_OP_MODULATE);
						s.alpha_op = (std::uint8_t)(state_index % 3 == 1 ? RASTER_TEXTURE_OP_SELECT_DIFFUSE : RASTER_TEXTURE_OP_MODULATE);
						s.mag_filter = (std::uint8_t)(filters == 1 ? RASTER_FILTER_POINT : RASTER_FILTER_LINEAR);
						s.min_filter = (std::uint8_t)(filters == 2 ? (int)RASTER_FILTER_POINT : (int)s.mag_filter);
						s.mip_filter = (std::uint8_t)mip;
						s.address_u = s.address_v = (std::uint8_t)(state_index % NUM_RASTER_ADDRESSES);
						s.shade = (std::uint8_t)(lights & 1 ? RASTER_SHADE_GOURAUD : RASTER_SHADE_FLAT);
						s.specular_enable = (std::uint8_t)((lights >> 1) & 1);
						s.fog_enable = (std::uint8_t)((lights >> 2) & 1);
						s.fog_colour = 0x30A050;
						s.blend = (std::uint8_t)(state_index % 3);
						s.z_enable = 1;
						s.z_write = (std::uint8_t)(state_index % 2);
						s.z_compare = RASTER_COMPARE_LESSEQUAL;
						s.dither_enable = (std::uint8_t)(state_index % 2);
						raster_set_state(&s);
						for (int i = 0; i < 12; i++)
						{
							// A few pixels, up to half the target, or a sliver; texels from 8
							// pixels each to 16 a pixel; 1/w the same at the corners or not.
							const int shape = i % 4;
							const float size = shape == 0 ? 2.0f + 6.0f * unit(r) : shape == 1 ? 10.0f + 50.0f * unit(r) : 30.0f + 60.0f * unit(r);
							const float density = std::exp2(-3.0f + 7.0f * unit(r)) / 32.0f;
							const float x = -10.0f + 180.0f * unit(r), y = -10.0f + 135.0f * unit(r), u = 4.0f * unit(r) - 2.0f, v = 4.0f * unit(r) - 2.0f;
							const float rhw = 0.2f + unit(r), spread = i % 3 ? 0.0f : 0.6f * unit(r);
							raster_vertex tri[3];
							for (int k = 0; k < 3; k++)
							{
								// Slivers: the third corner close to the line through the first two.
								float dx = size * (unit(r) - 0.3f), dy = size * (unit(r) - 0.3f);
								if (shape == 3 && k == 2)
								{
									const float along = unit(r);
									dx = tri[0].x - x + (tri[1].x - tri[0].x) * along + 0.3f * unit(r);
									dy = tri[0].y - y + (tri[1].y - tri[0].y) * along + 0.3f * unit(r);
								}
								tri[k] = make_vertex(x + dx, y + dy, (std::uint32_t)r(), u + dx * density, v + dy * density, 0.1f + 0.8f * unit(r),
									rhw * (1.0f + spread * unit(r)), (std::uint32_t)r());
							}
							raster_draw_triangle_fan(tri, 3);
						}
					}
	});
	for (raster_texture *texture : textures)
		if (texture)
			raster_destroy_texture(texture);
}
