// The rasterizer on small pictures: coverage, interpolation, depth, blending, fog,
// texels, addressing, filtering, mip levels, lines, points and thread independence.

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <random>

#include <gtest/gtest.h>

#include "engine/platform/platform.h"
#include "engine/platform/raster/raster_internal.h"
#include "tests/raster/raster_fixture.h"
#include "tests/support/platform/platform_test_support.h"

namespace
{
raster_texture *make_texture(int format, int width, int height, const std::vector<std::uint16_t> &texels, int levels = 1)
{
	raster_texture *t = raster_create_texture(format, width, height, levels);
	std::uint16_t *p = raster_get_texture_texels(t, 0, nullptr);
	for (size_t i = 0; i < texels.size(); i++)
		p[i] = texels[i];
	raster_texture_changed(t);
	return t;
}

void draw_quad(float x0, float y0, float x1, float y1, std::uint32_t diffuse, float u = 0.0f, float v = 0.0f, float z = 0.5f)
{
	raster_vertex q[4] = {
		make_vertex(x0, y0, diffuse, u, v, z), make_vertex(x1, y0, diffuse, u, v, z),
		make_vertex(x1, y1, diffuse, u, v, z), make_vertex(x0, y1, diffuse, u, v, z)};
	raster_draw_triangle_fan(q, 4);
}

// One triangle, white, modulated by a point-sampled texture clamped at its edges.
void draw_clamped_textured_triangle(raster_texture *texture, const raster_vertex (&tri)[3])
{
	raster_state s = plain_state();
	s.texture = texture;
	s.colour_op = RASTER_TEXTURE_OP_MODULATE;
	s.address_u = s.address_v = RASTER_ADDRESS_CLAMP;
	raster_set_state(&s);
	raster_draw_triangle_fan(tri, 3);
	raster_finish();
}

struct worker_count_guard
{
	int saved = raster_get_worker_count();
	~worker_count_guard() { raster_set_worker_count(saved); }
};
}

TEST(raster, shared_edges_draw_every_pixel_once)
{
	// A jittered mesh over [2, 30) x [3, 27): additive red counts how often a pixel is drawn.
	test_target t(32, 32);
	raster_state s = plain_state();
	s.blend = RASTER_BLEND_ONE_ONE;
	raster_set_state(&s);
	std::mt19937 random(7);
	std::uniform_real_distribution<float> jitter(-1.2f, 1.2f);
	const int nx = 8, ny = 7;
	float px[nx][ny], py[nx][ny];
	for (int i = 0; i < nx; i++)
		for (int j = 0; j < ny; j++)
		{
			px[i][j] = 2.0f + 28.0f * i / (nx - 1);
			py[i][j] = 3.0f + 24.0f * j / (ny - 1);
			if (i > 0 && i < nx - 1)
				px[i][j] += (i + j) % 3 == 0 ? 0.5f : jitter(random);
			if (j > 0 && j < ny - 1)
				py[i][j] += (i + j) % 4 == 0 ? 0.0f : jitter(random);
		}
	for (int i = 0; i + 1 < nx; i++)
		for (int j = 0; j + 1 < ny; j++)
		{
			raster_vertex a = make_vertex(px[i][j], py[i][j], 0xFF080000);
			raster_vertex b = make_vertex(px[i + 1][j], py[i + 1][j], 0xFF080000);
			raster_vertex c = make_vertex(px[i + 1][j + 1], py[i + 1][j + 1], 0xFF080000);
			raster_vertex d = make_vertex(px[i][j + 1], py[i][j + 1], 0xFF080000);
			// Both windings, both diagonals.
			raster_vertex t1[3] = {a, b, c}, t2[3] = {a, d, c}, t3[3] = {a, b, d}, t4[3] = {b, c, d};
			if ((i + j) % 2)
			{
				raster_draw_triangle_fan(t1, 3);
				raster_draw_triangle_fan(t2, 3);
			}
			else
			{
				raster_draw_triangle_fan(t3, 3);
				raster_draw_triangle_fan(t4, 3);
			}
		}
	raster_finish();
	for (int y = 0; y < 32; y++)
		for (int x = 0; x < 32; x++)
		{
			int expected = (x >= 2 && x < 30 && y >= 3 && y < 27) ? 1 : 0;
			ASSERT_EQ(t.red(x, y), expected) << x << "," << y;
		}
}

TEST(raster, top_left_rule_on_pixel_centres)
{
	// Edges through pixel centres: left and top are drawn, right and bottom are not.
	test_target t(8, 8);
	raster_state s = plain_state();
	raster_set_state(&s);
	draw_quad(1.0f, 2.0f, 4.0f, 5.0f, 0xFFFFFFFF);
	raster_finish();
	for (int y = 0; y < 8; y++)
		for (int x = 0; x < 8; x++)
			EXPECT_EQ(t.pixel(x, y) != 0, x >= 1 && x < 4 && y >= 2 && y < 5) << x << "," << y;
}

TEST(raster, texture_coordinates_are_perspective_correct)
{
	// Green of texel i is i: the texel read at each pixel tells u.
	std::vector<std::uint16_t> texels(64);
	for (int i = 0; i < 64; i++)
		texels[i] = (std::uint16_t)(i << 5);
	raster_texture *texture = make_texture(RASTER_TEXEL_565, 64, 1, texels);
	test_target t(64, 16);
	const raster_vertex tri[3] = {
		make_vertex(0, 0, 0xFFFFFFFF, 0.0f, 0.0f, 0.5f, 1.0f),
		make_vertex(64, 0, 0xFFFFFFFF, 1.0f, 0.0f, 0.5f, 0.25f),
		make_vertex(0, 64, 0xFFFFFFFF, 0.0f, 0.0f, 0.5f, 1.0f)};
	draw_clamped_textured_triangle(texture, tri);
	for (int x = 0; x < 60; x++)
	{
		double q = 1.0 - 0.75 * x / 64.0, uq = 0.25 * x / 64.0;
		double u = uq / q * 64.0;
		EXPECT_NEAR(t.green(x, 2), u, 1.0) << x;
	}
	raster_destroy_texture(texture);
}

TEST(raster, ground_rows_keep_perspective_down_the_picture)
{
	// 1/w changes down the rows only, as on ground seen at a slant: rows are stepped in long
	// segments, and every pixel must still read the texel of its own perspective-correct u, v.
	// Green of texel (i, j) is i, red is j / 2.
	std::vector<std::uint16_t> texels(64 * 64);
	for (int j = 0; j < 64; j++)
		for (int i = 0; i < 64; i++)
			texels[(size_t)j * 64 + i] = (std::uint16_t)(((j / 2) << 11) | (i << 5));
	raster_texture *texture = make_texture(RASTER_TEXEL_565, 64, 64, texels);
	test_target t(64, 64);
	const raster_vertex tri[3] = {
		make_vertex(0, 0, 0xFFFFFFFF, 0.0f, 0.0f, 0.5f, 1.0f),
		make_vertex(64, 0, 0xFFFFFFFF, 1.0f, 0.0f, 0.5f, 1.0f),
		make_vertex(0, 64, 0xFFFFFFFF, 0.0f, 1.0f, 0.5f, 0.25f)};
	draw_clamped_textured_triangle(texture, tri);
	for (int y = 0; y < 60; y += 7)
		for (int x = 0; x + y < 60; x++)
		{
			const double q = 1.0 - 0.75 * y / 64.0;
			const double u = std::min(63.0, x / 64.0 / q * 64.0), v = std::min(63.0, 0.25 * y / 64.0 / q * 64.0);
			EXPECT_NEAR(t.green(x, y), u, 1.0) << x << ", " << y;
			EXPECT_NEAR(t.red(x, y), v / 2.0, 1.0) << x << ", " << y;
		}
	raster_destroy_texture(texture);
}

TEST(raster, depth_functions_and_writes)
{
	struct { int compare; int z_write; int offset; bool drawn; } cases[] = {
		{RASTER_COMPARE_LESS, 1, -1, true}, {RASTER_COMPARE_LESS, 1, 0, false}, {RASTER_COMPARE_LESS, 1, 1, false},
		{RASTER_COMPARE_LESSEQUAL, 1, -1, true}, {RASTER_COMPARE_LESSEQUAL, 1, 0, true}, {RASTER_COMPARE_LESSEQUAL, 0, 1, false},
		{RASTER_COMPARE_ALWAYS, 1, 1, true}, {RASTER_COMPARE_ALWAYS, 0, 1, true},
	};
	for (auto c : cases)
	{
		test_target t(8, 8, 0, 0x8000);
		raster_state s = plain_state();
		s.z_enable = 1;
		s.z_write = (std::uint8_t)c.z_write;
		s.z_compare = (std::uint8_t)c.compare;
		raster_set_state(&s);
		float z = (0x8000 + c.offset) / 65536.0f;
		draw_quad(0, 0, 8, 8, 0xFFFFFFFF, 0, 0, z);
		raster_finish();
		SCOPED_TRACE(raster_compare_names[c.compare]);
		EXPECT_EQ(t.pixel(3, 3) != 0, c.drawn) << c.offset;
		EXPECT_EQ(t.z(3, 3), c.drawn && c.z_write ? 0x8000 + c.offset : 0x8000);
	}
}

TEST(raster, depth_quantisation)
{
	struct { float z; int expected; } cases[] = {
		{-0.5f, 0}, {0.0f, 0}, {1.0f / 65536.0f, 1}, {0.5f, 0x8000}, {0.99999f, 65535}, {1.0f, 0xFFFF}, {3.0f, 0xFFFF}, {NAN, 0},
	};
	for (auto c : cases)
		EXPECT_EQ(raster_quantise_depth(c.z), c.expected) << c.z;
	// And through the pipeline: a depth beyond 1 is stored as the far value.
	test_target t(4, 4, 0, 0);
	raster_state s = plain_state();
	s.z_enable = 1;
	s.z_write = 1;
	s.z_compare = RASTER_COMPARE_ALWAYS;
	raster_set_state(&s);
	draw_quad(0, 0, 4, 4, 0xFFFFFFFF, 0, 0, 1.5f);
	raster_finish();
	EXPECT_EQ(t.z(1, 1), 0xFFFF);
}

TEST(raster, blend_pairs)
{
	struct { int blend; std::uint32_t source; std::uint16_t destination; int red, green, blue; } cases[] = {
		{RASTER_BLEND_OFF, 0x80FF0000, 0x001F, 31, 0, 0},
		{RASTER_BLEND_SRCALPHA_INVSRCALPHA, 0x80FF0000, 0x001F, 16, 0, 15},
		{RASTER_BLEND_SRCALPHA_INVSRCALPHA, 0xFF00FF00, 0xF800, 0, 63, 0},
		{RASTER_BLEND_SRCALPHA_INVSRCALPHA, 0x00FFFFFF, 0x07E0, 0, 63, 0},
		{RASTER_BLEND_ONE_ONE, 0x00808080, 0x8410, 31, 63, 31},
		{RASTER_BLEND_ONE_ONE, 0x00200000, 0x0000, 4, 0, 0},
	};
	for (auto c : cases)
	{
		test_target t(4, 4, c.destination);
		raster_state s = plain_state();
		s.blend = (std::uint8_t)c.blend;
		raster_set_state(&s);
		draw_quad(0, 0, 4, 4, c.source);
		raster_finish();
		SCOPED_TRACE(raster_blend_names[c.blend]);
		EXPECT_NEAR(t.red(1, 1), c.red, 1);
		EXPECT_NEAR(t.green(1, 1), c.green, 1);
		EXPECT_NEAR(t.blue(1, 1), c.blue, 1);
	}
}

TEST(raster, flat_takes_the_first_vertex_gouraud_blends)
{
	for (int shade : {RASTER_SHADE_FLAT, RASTER_SHADE_GOURAUD})
	{
		test_target t(32, 32);
		raster_state s = plain_state();
		s.shade = (std::uint8_t)shade;
		s.specular_enable = 1;
		raster_set_state(&s);
		raster_vertex tri[3] = {
			make_vertex(0, 0, 0xFFFF0000), make_vertex(32, 0, 0xFF00FF00), make_vertex(0, 32, 0xFF000000, 0, 0, 0.5f, 1.0f, 0xFF0000FF)};
		raster_draw_triangle_fan(tri, 3);
		raster_finish();
		if (shade == RASTER_SHADE_FLAT)
		{
			EXPECT_EQ(t.pixel(0, 0), 0xF800);
			EXPECT_EQ(t.pixel(28, 1), 0xF800);
			EXPECT_EQ(t.pixel(1, 28), 0xF800);
		}
		else
		{
			EXPECT_GE(t.red(0, 0), 30);
			EXPECT_GE(t.green(28, 1), 50);
			EXPECT_LE(t.red(28, 1), 3);
			EXPECT_GE(t.blue(1, 28), 25);   // the specular of the third vertex
			EXPECT_NEAR(t.red(8, 8), 15, 2);
		}
	}
}

// Colours step along a row from its values at both ends; no pixel may pass either end,
// however long or steep the ramp and whatever the perspective.
TEST(raster, gouraud_ramps_stay_between_their_ends)
{
	struct ramp
	{
		float width, rhw_right;
		std::uint32_t left, right;
	};
	const ramp ramps[] = {
		{120, 1.0f, 0xFFFFFFFF, 0xFF000000},   // affine, a tile wide
		{120, 1.0f, 0xFF000000, 0xFFFFFFFF},
		{120, 0.25f, 0xFFFFFFFF, 0xFF000000},  // perspective
		{120, 0.25f, 0xFF000000, 0xFFFFFFFF},
		{3, 1.0f, 0xFFFFFFFF, 0xFF000000},     // steep: a whole ramp in three pixels
		{2, 0.5f, 0xFF000000, 0xFFFFFFFF},
	};
	for (const ramp &r : ramps)
	{
		test_target t(128, 8);
		raster_state s = plain_state();
		raster_set_state(&s);
		raster_vertex quad[4] = {make_vertex(0, 0, r.left), make_vertex(r.width, 0, r.right, 0, 0, 0.5f, r.rhw_right),
			make_vertex(r.width, 8, r.right, 0, 0, 0.5f, r.rhw_right), make_vertex(0, 8, r.left)};
		raster_draw_triangle_fan(quad, 4);
		raster_finish();
		const bool rising = r.right > r.left;
		const int columns = (int)r.width;
		for (int y = 0; y < 8; y++)
			for (int x = 1; x < columns; x++)
			{
				const int before = t.green(x - 1, y), here = t.green(x, y);
				EXPECT_TRUE(rising ? here >= before : here <= before) << "width " << r.width << " row " << y << " column " << x << ": " << before << " then " << here;
			}
		if (columns >= 8)
		{
			EXPECT_EQ(t.green(0, 4), rising ? 0 : 63) << r.width;
			EXPECT_NEAR(t.green(columns - 1, 4), rising ? 63 : 0, 2) << r.width;
		}
	}
}

TEST(raster, vertex_fog_blends_toward_the_fog_colour)
{
	struct { int fog; int red; int blue; } cases[] = {{255, 31, 0}, {0, 0, 31}, {128, 16, 15}};
	for (auto c : cases)
	{
		test_target t(4, 4);
		raster_state s = plain_state();
		s.fog_enable = 1;
		s.fog_colour = 0x0000FF;
		raster_set_state(&s);
		raster_vertex q[4] = {
			make_vertex(0, 0, 0xFFFF0000, 0, 0, 0.5f, 1.0f, (std::uint32_t)c.fog << 24),
			make_vertex(4, 0, 0xFFFF0000, 0, 0, 0.5f, 1.0f, (std::uint32_t)c.fog << 24),
			make_vertex(4, 4, 0xFFFF0000, 0, 0, 0.5f, 1.0f, (std::uint32_t)c.fog << 24),
			make_vertex(0, 4, 0xFFFF0000, 0, 0, 0.5f, 1.0f, (std::uint32_t)c.fog << 24)};
		raster_draw_triangle_fan(q, 4);
		raster_finish();
		EXPECT_NEAR(t.red(1, 1), c.red, 1) << c.fog;
		EXPECT_NEAR(t.blue(1, 1), c.blue, 1) << c.fog;
	}
}

TEST(raster, texel_formats)
{
	struct { int format; std::uint16_t texel; std::uint16_t expected; } cases[] = {
		{RASTER_TEXEL_565, 0xF81F, 0xF81F},
		{RASTER_TEXEL_565, 0x07E0, 0x07E0},
		{RASTER_TEXEL_1555, 0xFC00, 0xF800},   // opaque red
		{RASTER_TEXEL_1555, 0x7C00, 0x001F},   // transparent: the blue below stays
		{RASTER_TEXEL_4444, 0xF0F0, 0x07E0},   // opaque green
		{RASTER_TEXEL_4444, 0x8F00, 0x880E},   // about half-transparent red over blue
	};
	for (auto c : cases)
	{
		raster_texture *texture = make_texture(c.format, 1, 1, {c.texel});
		test_target t(4, 4, 0x001F);
		raster_state s = plain_state();
		s.texture = texture;
		s.colour_op = RASTER_TEXTURE_OP_MODULATE;
		s.alpha_op = RASTER_TEXTURE_OP_MODULATE;
		s.blend = RASTER_BLEND_SRCALPHA_INVSRCALPHA;
		raster_set_state(&s);
		draw_quad(0, 0, 4, 4, 0xFFFFFFFF, 0.5f, 0.5f);
		raster_finish();
		std::uint16_t p = t.pixel(1, 1);
		SCOPED_TRACE(raster_texel_format_names[c.format]);
		EXPECT_NEAR(p >> 11, c.expected >> 11, 1) << std::hex << c.texel;
		EXPECT_NEAR((p >> 5) & 63, (c.expected >> 5) & 63, 1) << std::hex << c.texel;
		EXPECT_NEAR(p & 31, c.expected & 31, 1) << std::hex << c.texel;
		raster_destroy_texture(texture);
	}
}

TEST(raster, a_texture_drawn_before_any_change_reads_its_texels)
{
	// Sizes with and without the padded rows; new texels are zero, written ones are read
	// at the first draw even though nobody announced them.
	for (int size : {4, 3})
		for (bool written : {false, true})
		{
			SCOPED_TRACE(testing::Message() << size << (written ? " written" : " fresh"));
			raster_texture *texture = raster_create_texture(RASTER_TEXEL_565, size, size, 1);
			std::uint16_t *texels = raster_get_texture_texels(texture, 0, nullptr);
			for (int i = 0; i < size * size; i++)
			{
				EXPECT_EQ(texels[i], 0);
				if (written)
					texels[i] = 0x07E0;
			}
			test_target t(4, 4, 0x001F);
			raster_state s = plain_state();
			s.texture = texture;
			s.colour_op = RASTER_TEXTURE_OP_MODULATE;
			s.mag_filter = s.min_filter = RASTER_FILTER_LINEAR;
			raster_set_state(&s);
			draw_quad(0, 0, 4, 4, 0xFFFFFFFF, 0.5f, 0.5f);
			raster_finish();
			EXPECT_EQ(t.pixel(1, 1), written ? 0x07E0 : 0x0000);
			raster_destroy_texture(texture);
		}
}

TEST(raster, a_destroyed_texture_leaves_the_state)
{
	// Clearing after the last draw makes a state block from the state in force: it must not
	// touch a texture that is gone.
	test_target t(4, 4, 0x001F);
	raster_texture *texture = raster_create_texture(RASTER_TEXEL_565, 4, 4, 1);
	raster_state s = plain_state();
	s.texture = texture;
	s.colour_op = RASTER_TEXTURE_OP_MODULATE;
	raster_set_state(&s);
	raster_destroy_texture(texture);
	EXPECT_EQ(raster_get_state()->texture, nullptr);
	raster_clear(true, 0x07E0, false, 0);
	draw_quad(0, 0, 4, 4, 0xFFFFFFFF);
	raster_finish();
	EXPECT_EQ(t.pixel(1, 1), 0xFFFF);   // untextured white
}

TEST(raster, addressing_modes)
{
	// Four texels told apart by green: 0, 20, 40, 60.
	raster_texture *texture = make_texture(RASTER_TEXEL_565, 4, 1, {0 << 5, 20 << 5, 40 << 5, 60 << 5});
	struct { int mode; float u; int texel; } cases[] = {
		{RASTER_ADDRESS_WRAP, 1.125f, 0}, {RASTER_ADDRESS_MIRROR, 1.125f, 3}, {RASTER_ADDRESS_CLAMP, 1.125f, 3},
		{RASTER_ADDRESS_WRAP, -0.125f, 3}, {RASTER_ADDRESS_MIRROR, -0.125f, 0}, {RASTER_ADDRESS_CLAMP, -0.125f, 0},
		{RASTER_ADDRESS_WRAP, 1.375f, 1}, {RASTER_ADDRESS_MIRROR, 1.375f, 2}, {RASTER_ADDRESS_CLAMP, 1.375f, 3},
		{RASTER_ADDRESS_WRAP, 7.625f, 2}, {RASTER_ADDRESS_MIRROR, 7.625f, 1},
	};
	for (auto c : cases)
	{
		test_target t(4, 4);
		raster_state s = plain_state();
		s.texture = texture;
		s.colour_op = RASTER_TEXTURE_OP_MODULATE;
		s.address_u = s.address_v = (std::uint8_t)c.mode;
		raster_set_state(&s);
		draw_quad(0, 0, 4, 4, 0xFFFFFFFF, c.u, 0.5f);
		raster_finish();
		EXPECT_EQ(t.green(1, 1), c.texel * 20) << raster_address_names[c.mode] << " " << c.u;
	}
	raster_destroy_texture(texture);
}

TEST(raster, bilinear_filter_weighs_neighbours)
{
	raster_texture *texture = make_texture(RASTER_TEXEL_565, 2, 1, {0x0000, 0xFFFF});
	// Wrapped power-of-two textures take their own fast samplers: the same weights.
	struct { int filter; int mode; float u; int green; } cases[] = {
		{RASTER_FILTER_POINT, RASTER_ADDRESS_CLAMP, 0.49f, 0}, {RASTER_FILTER_LINEAR, RASTER_ADDRESS_CLAMP, 0.5f, 32},
		{RASTER_FILTER_LINEAR, RASTER_ADDRESS_CLAMP, 0.375f, 16}, {RASTER_FILTER_LINEAR, RASTER_ADDRESS_CLAMP, 0.25f, 0},
		{RASTER_FILTER_LINEAR, RASTER_ADDRESS_CLAMP, 0.75f, 63}, {RASTER_FILTER_LINEAR, RASTER_ADDRESS_CLAMP, 0.0f, 0},
		{RASTER_FILTER_POINT, RASTER_ADDRESS_WRAP, 0.51f, 63}, {RASTER_FILTER_LINEAR, RASTER_ADDRESS_WRAP, 0.5f, 32},
		{RASTER_FILTER_LINEAR, RASTER_ADDRESS_WRAP, 0.375f, 16}, {RASTER_FILTER_LINEAR, RASTER_ADDRESS_WRAP, 0.0f, 32},
		{RASTER_FILTER_LINEAR, RASTER_ADDRESS_WRAP, -0.75f, 0}, {RASTER_FILTER_LINEAR, RASTER_ADDRESS_WRAP, -0.25f, 63}, {RASTER_FILTER_LINEAR, RASTER_ADDRESS_WRAP, 2.25f, 0},
	};
	for (auto c : cases)
	{
		test_target t(4, 4);
		raster_state s = plain_state();
		s.texture = texture;
		s.colour_op = RASTER_TEXTURE_OP_MODULATE;
		s.address_u = s.address_v = (std::uint8_t)c.mode;
		s.mag_filter = s.min_filter = (std::uint8_t)c.filter;
		raster_set_state(&s);
		draw_quad(0, 0, 4, 4, 0xFFFFFFFF, c.u, 0.5f);
		raster_finish();
		EXPECT_NEAR(t.green(1, 1), c.green, 1) << raster_filter_names[c.filter] << " " << raster_address_names[c.mode] << " " << c.u;
	}
	raster_destroy_texture(texture);
}

TEST(raster, clamped_bilinear_on_one_column_weighs_down_only)
{
	// One texel wide, two high: black over white.
	raster_texture *texture = make_texture(RASTER_TEXEL_565, 1, 2, {0x0000, 0xFFFF});
	struct { float v; int green; } cases[] = {{0.5f, 32}, {0.375f, 16}, {0.0f, 0}, {1.0f, 63}};
	for (auto c : cases)
	{
		test_target t(4, 4);
		raster_state s = plain_state();
		s.texture = texture;
		s.colour_op = RASTER_TEXTURE_OP_MODULATE;
		s.address_u = s.address_v = RASTER_ADDRESS_CLAMP;
		s.mag_filter = s.min_filter = RASTER_FILTER_LINEAR;
		raster_set_state(&s);
		draw_quad(0, 0, 4, 4, 0xFFFFFFFF, 0.3f, c.v);
		raster_finish();
		EXPECT_NEAR(t.green(1, 1), c.green, 1) << c.v;
	}
	raster_destroy_texture(texture);
}

TEST(raster, mip_levels_follow_the_texel_footprint)
{
	// Level colours: 0 red, 1 green, 2 blue.
	raster_texture *texture = raster_create_texture(RASTER_TEXEL_565, 16, 16, 3);
	const std::uint16_t level_colour[3] = {0xF800, 0x07E0, 0x001F};
	for (int l = 0; l < 3; l++)
	{
		std::uint16_t *p = raster_get_texture_texels(texture, l, nullptr);
		int n = raster_get_texture_width(texture, l) * raster_get_texture_height(texture, l);
		std::fill(p, p + n, level_colour[l]);
	}
	raster_texture_changed(texture);
	struct { int mip; float repeats; std::uint16_t expected; } cases[] = {
		{RASTER_MIP_FILTER_NONE, 4.0f, 0xF800},     // 64 texels over 16 pixels, but no mips
		{RASTER_MIP_FILTER_POINT, 0.5f, 0xF800},    // magnified
		{RASTER_MIP_FILTER_POINT, 2.0f, 0x07E0},    // two texels a pixel
		{RASTER_MIP_FILTER_POINT, 4.0f, 0x001F},    // four texels a pixel
		{RASTER_MIP_FILTER_POINT, 64.0f, 0x001F},   // beyond the last level
	};
	for (auto c : cases)
	{
		test_target t(16, 16);
		raster_state s = plain_state();
		s.texture = texture;
		s.colour_op = RASTER_TEXTURE_OP_MODULATE;
		s.mip_filter = (std::uint8_t)c.mip;
		raster_set_state(&s);
		raster_vertex q[4] = {
			make_vertex(0, 0, 0xFFFFFFFF, 0, 0), make_vertex(16, 0, 0xFFFFFFFF, c.repeats, 0),
			make_vertex(16, 16, 0xFFFFFFFF, c.repeats, c.repeats), make_vertex(0, 16, 0xFFFFFFFF, 0, c.repeats)};
		raster_draw_triangle_fan(q, 4);
		raster_finish();
		EXPECT_EQ(t.pixel(5, 5), c.expected) << raster_mip_filter_names[c.mip] << " " << c.repeats;
	}
	raster_destroy_texture(texture);
}

TEST(raster, counter_clockwise_cull)
{
	for (int cull : {RASTER_CULL_NONE, RASTER_CULL_CCW})
	{
		test_target t(8, 8);
		raster_state s = plain_state();
		s.cull = (std::uint8_t)cull;
		raster_set_state(&s);
		raster_vertex clockwise[3] = {make_vertex(0, 0), make_vertex(8, 0), make_vertex(0, 8)};
		raster_vertex counter[3] = {make_vertex(8, 8, 0xFF00FF00), make_vertex(8, 0, 0xFF00FF00), make_vertex(0, 8, 0xFF00FF00)};
		raster_draw_triangle_fan(clockwise, 3);
		raster_draw_triangle_fan(counter, 3);
		raster_finish();
		EXPECT_EQ(t.pixel(1, 1), 0xFFFF);
		EXPECT_EQ(t.pixel(6, 6), cull == RASTER_CULL_NONE ? 0x07E0 : 0);
	}
}

// Corners far apart, near the coordinate limit, in sixteenths of a pixel: twice the area
// is a difference of products near 2^38 and the slivers' is one subpixel; its sign alone
// decides the cull.
TEST(raster, slivers_near_the_coordinate_limit_are_culled_by_their_exact_area)
{
	struct sliver_case
	{
		float bx, by, cx, cy;   // the first corner is at -16000, -16000
		std::uint64_t culled_none, culled_ccw;
	};
	const sliver_case cases[] = {
		{16000.0f, 15999.9375f, 16000.0625f, 16000.0f, 0, 0},   // clockwise
		{16000.0625f, 16000.0f, 16000.0f, 15999.9375f, 0, 1},   // counter-clockwise
		{16000.0f, 15999.875f, 0.0f, -0.0625f, 1, 1},           // on one line: no area
	};
	for (const sliver_case &k : cases)
		for (int cull : {RASTER_CULL_NONE, RASTER_CULL_CCW})
		{
			test_target t(8, 8);
			raster_state s = plain_state();
			s.cull = (std::uint8_t)cull;
			raster_set_state(&s);
			const raster_vertex v[3] = {make_vertex(-16000.0f, -16000.0f), make_vertex(k.bx, k.by), make_vertex(k.cx, k.cy)};
			const std::uint64_t before = raster_get_statistics()->triangles_culled;
			raster_draw_triangle_fan(v, 3);
			raster_finish();
			EXPECT_EQ(raster_get_statistics()->triangles_culled - before, cull == RASTER_CULL_NONE ? k.culled_none : k.culled_ccw)
				<< k.bx << " " << k.by << " " << k.cx << " " << k.cy << " cull " << cull;
		}
}

TEST(raster, lines_include_the_last_pixel_and_points_one_pixel)
{
	test_target t(16, 16);
	raster_state s = plain_state();
	raster_set_state(&s);
	raster_vertex lines[6] = {
		make_vertex(2, 2), make_vertex(6, 2),            // horizontal
		make_vertex(10, 12), make_vertex(10, 8),         // vertical, upward
		make_vertex(1, 10), make_vertex(4, 13)};         // diagonal
	raster_draw_lines(lines, 6);
	raster_vertex point = make_vertex(13.4f, 3.6f);
	raster_draw_points(&point, 1);
	raster_finish();
	int count = 0;
	for (int y = 0; y < 16; y++)
		for (int x = 0; x < 16; x++)
			count += t.pixel(x, y) != 0;
	EXPECT_EQ(count, 5 + 5 + 4 + 1);
	for (int x = 2; x <= 6; x++)
		EXPECT_NE(t.pixel(x, 2), 0);
	for (int y = 8; y <= 12; y++)
		EXPECT_NE(t.pixel(10, y), 0);
	for (int i = 0; i <= 3; i++)
		EXPECT_NE(t.pixel(1 + i, 10 + i), 0);
	EXPECT_NE(t.pixel(13, 4), 0);
}

TEST(raster, states_outside_the_set_are_fatal)
{
	raster_state s = plain_state();
	s.blend = NUM_RASTER_BLENDS;
	EXPECT_PLATFORM_FATAL(raster_set_state(&s), "blend");
	s = plain_state();
	s.address_u = 7;
	EXPECT_PLATFORM_FATAL(raster_set_state(&s), "address u");
	s = plain_state();
	s.z_compare = NUM_RASTER_COMPARES;
	EXPECT_PLATFORM_FATAL(raster_set_state(&s), "z compare");
	s = plain_state();
	raster_set_state(&s);
}

namespace
{
// Several chunks of submissions (binned on different workers) with a depth clear and
// points and lines among them: each tile must still draw in submission order.
void draw_random_frame(raster_texture *texture, int width, int height)
{
	std::mt19937 r(11);
	std::uniform_real_distribution<float> x_coordinate(-20.0f, width + 20.0f), y_coordinate(-20.0f, height + 20.0f), unit(0.0f, 1.0f);
	for (int i = 0; i < 900; i++)
	{
		if (i == 500)
			raster_clear(false, 0, true, 0xFFFF);
		raster_state s = plain_state();
		s.texture = (i % 3) ? texture : nullptr;
		s.colour_op = RASTER_TEXTURE_OP_MODULATE;
		s.alpha_op = RASTER_TEXTURE_OP_MODULATE;
		s.blend = (std::uint8_t)(i % 3);
		s.z_enable = 1;
		s.z_write = (std::uint8_t)(i % 2);
		s.z_compare = (std::uint8_t)(i % 3);
		s.mag_filter = s.min_filter = (std::uint8_t)(i % 2);
		s.fog_enable = (std::uint8_t)(i % 4 == 0);
		s.dither_enable = 1;
		s.shade = (std::uint8_t)(i % 5 == 0 ? RASTER_SHADE_FLAT : RASTER_SHADE_GOURAUD);
		raster_set_state(&s);
		raster_vertex v[3];
		for (auto &x : v)
			x = make_vertex(x_coordinate(r), y_coordinate(r), (std::uint32_t)r(), unit(r) * 4, unit(r) * 4, unit(r), 0.2f + unit(r), (std::uint32_t)r());
		if (i % 7 == 0)
			raster_draw_lines(v, 2);
		else if (i % 11 == 0)
			raster_draw_points(v, 3);
		else
			raster_draw_triangle_fan(v, 3);
	}
	raster_finish();
}

struct tile_rows_guard
{
	~tile_rows_guard() { raster_set_tile_rows(0); }
};

// A 64 x 64 texture of random texels.
raster_texture *make_noise_texture(unsigned seed)
{
	std::vector<std::uint16_t> texels(64 * 64);
	std::mt19937 random(seed);
	for (auto &texel : texels)
		texel = (std::uint16_t)random();
	return make_texture(RASTER_TEXEL_4444, 64, 64, texels);
}
}

TEST(raster, same_pixels_whatever_the_worker_count_and_tile_rows)
{
	worker_count_guard guard;
	tile_rows_guard rows_guard;
	raster_texture *texture = make_noise_texture(3);
	// Targets whose sides are not whole tiles, one of them narrower than a tile; rows of
	// 0 are the ones chosen for the target and the workers.
	const int sizes[][2] = {{200, 150}, {97, 301}, {640, 33}};
	const int runs[][2] = {{1, 0}, {3, 0}, {8, 0}, {1, 16}, {8, 16}, {2, 32}, {8, 64}, {5, 128}};
	for (const auto &size : sizes)
	{
		std::vector<std::uint16_t> picture, depth;
		for (const auto &run : runs)
		{
			raster_set_worker_count(run[0]);
			raster_set_tile_rows(run[1]);
			test_target t(size[0], size[1]);
			draw_random_frame(texture, size[0], size[1]);
			if (picture.empty())
			{
				picture = t.colour;
				depth = t.depth;
				continue;
			}
			EXPECT_TRUE(picture == t.colour) << size[0] << " x " << size[1] << ", " << run[0] << " workers, " << run[1] << " rows";
			EXPECT_TRUE(depth == t.depth) << size[0] << " x " << size[1] << ", " << run[0] << " workers, " << run[1] << " rows";
		}
	}
	raster_destroy_texture(texture);
}

// Each worker draws first the tiles it drew in the frame before: frames after changes of
// the worker count, the tile rows and the target, with tiles owned by threads that are
// gone or by tiles of another size, keep the pixels of one worker.
TEST(raster, frames_after_changes_of_workers_and_tiles_keep_their_pixels)
{
	worker_count_guard guard;
	tile_rows_guard rows_guard;
	raster_texture *texture = make_noise_texture(7);
	const int sizes[][2] = {{700, 300}, {250, 450}};
	std::vector<std::uint16_t> pictures[2];
	for (int s = 0; s < 2; s++)
	{
		raster_set_worker_count(1);
		test_target t(sizes[s][0], sizes[s][1]);
		draw_random_frame(texture, sizes[s][0], sizes[s][1]);
		pictures[s] = t.colour;
	}
	// workers, rows, size
	const int runs[][3] = {{8, 0, 0}, {8, 0, 0}, {3, 0, 0}, {8, 16, 0}, {8, 16, 1}, {6, 0, 1}, {8, 0, 0}};
	for (const auto &run : runs)
	{
		raster_set_worker_count(run[0]);
		raster_set_tile_rows(run[1]);
		const int *size = sizes[run[2]];
		test_target t(size[0], size[1]);
		for (int frame = 0; frame < 2; frame++)
		{
			std::fill(t.colour.begin(), t.colour.end(), 0);
			std::fill(t.depth.begin(), t.depth.end(), 0xFFFF);
			draw_random_frame(texture, size[0], size[1]);
			EXPECT_TRUE(t.colour == pictures[run[2]]) << run[0] << " workers, " << run[1] << " rows, frame " << frame;
		}
	}
	raster_destroy_texture(texture);
}

// The worker count and the tile rows change with the target in place, and the frames
// start with triangles: their tiles are those of the new rows.
TEST(raster, changes_of_workers_and_rows_on_the_same_target_keep_the_pixels)
{
	worker_count_guard guard;
	tile_rows_guard rows_guard;
	raster_texture *texture = make_noise_texture(5);
	// A triangle over the lower rows first, then triangles, lines and points.
	auto draw_frame = [&] {
		raster_state s = plain_state();
		raster_set_state(&s);
		const raster_vertex v[3] = {make_vertex(10, 200, 0xFF2060A0u, 0, 0, 0.5f, 1.0f, 0), make_vertex(240, 260, 0xFFA06020u, 0, 0, 0.5f, 1.0f, 0),
			make_vertex(60, 440, 0xFF20A060u, 0, 0, 0.5f, 1.0f, 0)};
		raster_draw_triangle_fan(v, 3);
		draw_random_frame(texture, 250, 450);
	};
	raster_set_worker_count(1);
	test_target t(250, 450);
	draw_frame();
	const std::vector<std::uint16_t> picture = t.colour;
	// workers, rows: from the one worker's 128 rows down to 32 or 16, and back up
	const int runs[][2] = {{8, 0}, {1, 0}, {1, 16}, {8, 0}, {1, 128}, {8, 16}, {1, 0}};
	for (const auto &run : runs)
	{
		raster_set_worker_count(run[0]);
		raster_set_tile_rows(run[1]);
		std::fill(t.colour.begin(), t.colour.end(), 0);
		std::fill(t.depth.begin(), t.depth.end(), 0xFFFF);
		draw_frame();
		EXPECT_TRUE(t.colour == picture) << run[0] << " workers, " << run[1] << " rows";
	}
	raster_destroy_texture(texture);
}

// With several workers tiles start while the last chunks are still set up, each waiting
// for the chunk it reaches, and in the busiest-first order of the frame before. Frames of
// many chunks, whose last ones cover every tile, one after another with their busy tiles
// in other places, keep the pixels of one worker.
TEST(raster, tiles_drawn_before_every_chunk_is_set_up_keep_the_pixels)
{
	worker_count_guard guard;
	raster_texture *texture = make_noise_texture(9);
	const int width = 300, height = 200;
	// Small triangles over the part of the target given (x0, y0, x1, y1 in eighths), a
	// depth clear among them, then blended triangles over the whole target.
	auto draw_frame = [&](const int (&area)[4], unsigned seed) {
		std::mt19937 r(seed);
		std::uniform_real_distribution<float> x_coordinate(area[0] * width / 8.0f, area[2] * width / 8.0f), y_coordinate(area[1] * height / 8.0f, area[3] * height / 8.0f),
			near(-6.0f, 6.0f), unit(0.0f, 1.0f);
		raster_state s = plain_state();
		s.texture = texture;
		s.colour_op = RASTER_TEXTURE_OP_MODULATE;
		s.z_enable = 1;
		s.z_write = 1;
		raster_set_state(&s);
		for (int i = 0; i < 6000; i++)
		{
			if (i == 3000)
				raster_clear(false, 0, true, 0xFFFF);
			const float x = x_coordinate(r), y = y_coordinate(r);
			raster_vertex v[3];
			for (auto &corner : v)
				corner = make_vertex(x + near(r), y + near(r), (std::uint32_t)r(), unit(r), unit(r), unit(r));
			raster_draw_triangle_fan(v, 3);
		}
		s.blend = RASTER_BLEND_SRCALPHA_INVSRCALPHA;
		s.z_compare = RASTER_COMPARE_ALWAYS;
		raster_set_state(&s);
		for (int i = 0; i < 40; i++)
		{
			const raster_vertex v[3] = {make_vertex(-10.0f, -10.0f, 0x40FFFFFFu ^ (std::uint32_t)r(), 0, 0), make_vertex(width * 2.0f, -10.0f, 0x40000000u, 1, 0),
				make_vertex(-10.0f, height * 2.0f, 0x40808080u, 0, 1)};
			raster_draw_triangle_fan(v, 3);
		}
		raster_finish();
	};
	// The busy part of each frame in turn: the top left, the bottom right, everywhere.
	const int areas[][4] = {{0, 0, 3, 3}, {5, 4, 8, 8}, {0, 0, 8, 8}, {0, 0, 3, 3}};
	std::vector<std::vector<std::uint16_t>> reference;
	for (int workers : {1, 2, 5, 8})
	{
		raster_set_worker_count(workers);
		test_target t(width, height);
		for (size_t frame = 0; frame < std::size(areas); frame++)
		{
			std::fill(t.colour.begin(), t.colour.end(), 0);
			draw_frame(areas[frame], (unsigned)frame + 1);
			if (workers == 1)
				reference.push_back(t.colour);
			else
				EXPECT_TRUE(t.colour == reference[frame]) << workers << " workers, frame " << frame;
		}
	}
	raster_destroy_texture(texture);
}

// With several workers each tile is drawn part way while the frame is recorded, and the
// rest at the finish: a tile drawn twice, or a part left out, shows in blended and
// depth-tested triangles of a few layers a pixel, and in the depth clears among them.
TEST(raster, tiles_drawn_part_way_during_the_recording_keep_the_pixels)
{
	worker_count_guard guard;
	raster_texture *texture = make_noise_texture(13);
	const int width = 400, height = 300, count = 14000;
	auto draw_layers = [&](unsigned seed) {
		std::mt19937 r(seed);
		std::uniform_real_distribution<float> x_coordinate(0.0f, (float)width), y_coordinate(0.0f, (float)height), near(-12.0f, 12.0f), unit(0.0f, 1.0f);
		for (int i = 0; i < count; i++)
		{
			if (i % 5000 == 4000)
				raster_clear(false, 0, true, 0xFFFF);
			raster_state s = plain_state();
			s.texture = (i % 3) ? texture : nullptr;
			s.colour_op = RASTER_TEXTURE_OP_MODULATE;
			s.alpha_op = RASTER_TEXTURE_OP_MODULATE;
			s.blend = (std::uint8_t)(i % 4 == 0 ? RASTER_BLEND_ONE_ONE : i % 4 == 1 ? RASTER_BLEND_OFF : RASTER_BLEND_SRCALPHA_INVSRCALPHA);
			s.z_enable = 1;
			s.z_write = (std::uint8_t)(i % 2);
			s.z_compare = (std::uint8_t)(i % 3);
			raster_set_state(&s);
			const float x = x_coordinate(r), y = y_coordinate(r);
			raster_vertex v[3];
			for (auto &corner : v)
				corner = make_vertex(x + near(r), y + near(r), (std::uint32_t)r() & (i % 4 == 0 ? 0xFF1F1F1Fu : 0xFFFFFFFFu), unit(r), unit(r), unit(r));
			raster_draw_triangle_fan(v, 3);
		}
		raster_finish();
	};
	std::vector<std::vector<std::uint16_t>> pictures, depths;
	raster_set_worker_count(1);
	{
		test_target t(width, height);
		for (unsigned frame = 0; frame < 3; frame++)
		{
			draw_layers(20 + frame);
			pictures.push_back(t.colour);
			depths.push_back(t.depth);
		}
	}
	for (int workers : {2, 3, 8})
	{
		raster_set_worker_count(workers);
		test_target t(width, height);
		const std::uint64_t early = raster_get_statistics()->tiles_drawn_early;
		for (unsigned frame = 0; frame < 3; frame++)
		{
			draw_layers(20 + frame);
			EXPECT_TRUE(t.colour == pictures[frame]) << workers << " workers, frame " << frame;
			EXPECT_TRUE(t.depth == depths[frame]) << workers << " workers, frame " << frame;
		}
		EXPECT_GT(raster_get_statistics()->tiles_drawn_early, early) << workers << " workers drew no tile before the finish";
	}
	raster_destroy_texture(texture);
}

TEST(raster, tile_rows_outside_the_range_are_fatal)
{
	for (int rows : {8, 24, 256})
		EXPECT_PLATFORM_FATAL(raster_set_tile_rows(rows), "rows a tile");
}

TEST(raster, the_pool_runs_every_item_once_before_a_job_returns)
{
	// Jobs back to back, most shorter than the workers need to wake: a worker late for one
	// job must not claim or count an item of the next.
	worker_count_guard guard;
	raster_set_worker_count(8);
	std::vector<std::atomic<int>> hits(64);
	auto hit = [](void *arg, int i) { (*(std::vector<std::atomic<int>> *)arg)[(size_t)i].fetch_add(1); };
	for (int job = 0; job < 3000; job++)
	{
		const int count = 1 + job % 53;
		for (auto &h : hits)
			h.store(0);
		if (job % 2)
			raster_parallel_for(count, hit, &hits);
		else
		{
			// Items made available while the job runs, as a frame's chunks are.
			raster_open_job(hit, &hits);
			for (int available = 1; available < count; available += 7)
				raster_make_available(available);
			raster_close_job(count);
		}
		int wrong = 0;
		for (int i = 0; i < 64; i++)
			wrong += hits[(size_t)i].load() != (i < count ? 1 : 0);
		ASSERT_EQ(wrong, 0) << "job " << job << " of " << count << " items";
	}
}

TEST(raster, the_caller_waits_asleep_for_an_item_a_worker_holds)
{
	// A worker that holds the job's last item may have lost its processor on a loaded
	// machine: the caller, with nothing left to run, must not keep a processor spinning
	// for it. Here the items a worker takes sleep 60 ms, the caller's wait for a worker to
	// take one; the caller's own processor time over the job stays far below the 60 ms.
	worker_count_guard guard;
	raster_set_worker_count(4);
	static std::atomic<int> taken_by_workers;
	taken_by_workers = 0;
	auto item = [](void *, int) {
		if (raster_thread_index() != 0)
		{
			taken_by_workers.fetch_add(1);
			platform_sleep_milliseconds(60);
			return;
		}
		for (int i = 0; i < 1000 && taken_by_workers.load() == 0; i++)
			platform_sleep_milliseconds(1);
	};
	const double cpu_start = platform_get_thread_cpu_milliseconds();
	raster_parallel_for(4, item, nullptr);
	const double cpu_ms = platform_get_thread_cpu_milliseconds() - cpu_start;
	ASSERT_GT(taken_by_workers.load(), 0) << "no worker took an item";
	EXPECT_LT(cpu_ms, 20.0);
}

TEST(raster, a_frame_longer_than_the_record_is_drawn_in_parts_in_order)
{
	// More primitives than a frame records at once: the frame is drawn in two parts, and
	// the picture must equal the same primitives drawn with finishes elsewhere. Opaque
	// one-pixel triangles keep the last colour of each pixel; the additive stretch at the
	// end shows a state lost at the break.
	worker_count_guard guard;
	const int count = 540000;
	auto draw = [&](int workers, int finish_every) {
		raster_set_worker_count(workers);
		test_target t(64, 64);
		for (int i = 0; i < count; i++)
		{
			if (i % 100000 == 0)
			{
				raster_state s = plain_state();
				s.blend = (std::uint8_t)(i >= 500000 ? RASTER_BLEND_ONE_ONE : RASTER_BLEND_OFF);
				raster_set_state(&s);
			}
			const float x = (float)(i % 61), y = (float)(i / 61 % 64);
			const std::uint32_t colour = 0xFF000000u | ((std::uint32_t)i * 2654435761u >> 12);
			const raster_vertex v[3] = {make_vertex(x - 0.5f, y - 0.5f, colour), make_vertex(x + 0.75f, y - 0.5f, colour), make_vertex(x - 0.5f, y + 0.75f, colour)};
			raster_draw_triangle_fan(v, 3);
			if (finish_every && i % finish_every == 0)
				raster_finish();
		}
		const std::uint64_t finishes = raster_get_statistics()->finishes;
		raster_finish();
		return std::make_pair(t.colour, raster_get_statistics()->finishes - finishes);
	};
	const auto reference = draw(1, 200000);
	const auto whole = draw(8, 0);
	EXPECT_EQ(whole.second, 1u) << "the recorded primitives were drawn before the frame's end";
	EXPECT_TRUE(reference.first == whole.first);
}

// A mesh's triangles are recorded with its vertices stored once a call, or each
// triangle with its own where a call uses a few vertices of a large buffer, or as fans;
// the caller's buffer may change as soon as a call returns, and a store filled up ends
// the frame's part (with several workers). Every way draws the same picture, and counts the same triangles.
TEST(raster, every_way_of_submitting_triangles_draws_the_same_picture)
{
	worker_count_guard guard;
	raster_texture *texture = make_noise_texture(5);
	const int width = 300, height = 200;
	std::mt19937 r(17);
	std::uniform_real_distribution<float> unit(0.0f, 1.0f);
	// A grid of 60 x 50 vertices a little out of place, over the target and past its sides.
	std::vector<raster_vertex> mesh(3000);
	for (int i = 0; i < 3000; i++)
		mesh[(size_t)i] = make_vertex((float)(i % 60) * 6.0f - 30.0f + unit(r) * 4, (float)(i / 60) * 5.0f - 30.0f + unit(r) * 4,
			(std::uint32_t)r(), unit(r) * 4, unit(r) * 4, unit(r), 0.2f + unit(r), (std::uint32_t)r());
	// Vertices no triangle with them may draw.
	mesh[7].x = NAN;
	mesh[8].y = 1.0e9f;
	mesh[9].x = -20000.0f;
	mesh[10].y = INFINITY;
	// Small triangles of near vertices over one another, so that the order shows; more
	// than one part of a call holds.
	std::vector<std::uint16_t> indices;
	auto near = [&](int a, int rows) { return (std::uint16_t)std::clamp(a + 60 * rows + (int)(r() % 7) - 3, 0, (int)mesh.size() - 1); };
	for (int i = 0; i < 25000; i++)
	{
		const int a = (int)(r() % mesh.size());
		indices.push_back((std::uint16_t)a);
		indices.push_back(near(a, 0));
		indices.push_back(near(a, r() % 2 ? 1 : -1));
	}
	// A call whose triangles are all culled, its vertices stored all the same.
	std::vector<raster_vertex> culled(65536, make_vertex(1.0f, 1.0f));
	std::vector<std::uint16_t> culled_indices(3 * 21845);
	for (size_t i = 0; i < culled_indices.size(); i++)
		culled_indices[i] = (std::uint16_t)i;

	enum { WHOLE, PARTS_CHANGED_AFTER, FEW_OF_A_LARGE_BUFFER, FANS, STORE_FILLED, NUM_WAYS };
	const char *names[NUM_WAYS] = {"whole", "parts changed after", "few of a large buffer", "fans", "store filled"};
	auto draw = [&](int way, int workers) {
		raster_set_worker_count(workers);
		test_target t(width, height);
		raster_state s = plain_state();
		s.texture = texture;
		s.colour_op = RASTER_TEXTURE_OP_MODULATE;
		s.cull = RASTER_CULL_CCW;
		s.mag_filter = s.min_filter = RASTER_FILTER_LINEAR;
		raster_set_state(&s);
		const raster_statistics before = *raster_get_statistics();
		const int count = (int)indices.size();
		std::vector<raster_vertex> copy;
		switch (way)
		{
			case WHOLE:
				raster_draw_indexed_triangles(mesh.data(), (int)mesh.size(), indices.data(), count);
				break;
			case PARTS_CHANGED_AFTER:
			case STORE_FILLED:
				for (int i = 0; i < count; i += 4500)
				{
					for (int k = 0; k < (way == STORE_FILLED ? 2 : 0); k++)
						raster_draw_indexed_triangles(culled.data(), (int)culled.size(), culled_indices.data(), (int)culled_indices.size());
					copy = mesh;
					raster_draw_indexed_triangles(copy.data(), (int)copy.size(), indices.data() + i, std::min(4500, count - i));
					std::fill(copy.begin(), copy.end(), make_vertex(5.0f, 5.0f, 0xFFFF0000u));
				}
				break;
			case FEW_OF_A_LARGE_BUFFER:
				for (int i = 0; i < count; i += 90)
					raster_draw_indexed_triangles(mesh.data(), (int)mesh.size(), indices.data() + i, std::min(90, count - i));
				break;
			case FANS:
				for (int i = 0; i < count; i += 3)
				{
					raster_vertex fan[3] = {mesh[indices[(size_t)i]], mesh[indices[(size_t)i + 1]], mesh[indices[(size_t)i + 2]]};
					raster_draw_triangle_fan(fan, 3);
					std::fill(fan, fan + 3, make_vertex(5.0f, 5.0f, 0xFFFF0000u));
				}
				break;
		}
		raster_finish();
		const raster_statistics &after = *raster_get_statistics();
		std::uint64_t submitted = after.triangles_submitted - before.triangles_submitted, dropped = after.triangles_culled - before.triangles_culled;
		if (way == STORE_FILLED)
		{
			const std::uint64_t culled_calls = 2 * (std::uint64_t)((count + 4499) / 4500);
			submitted -= culled_calls * 21845;
			dropped -= culled_calls * 21845;
		}
		return std::make_tuple(t.colour, submitted, dropped, after.finishes - before.finishes);
	};
	const auto reference = draw(WHOLE, 1);
	EXPECT_EQ(std::get<1>(reference), 25000u);
	EXPECT_GT(std::get<2>(reference), 10000u) << "about half the triangles face away";
	for (int way = 0; way < NUM_WAYS; way++)
	{
		for (int workers : {1, 8})
		{
			const auto picture = draw(way, workers);
			EXPECT_TRUE(std::get<0>(picture) == std::get<0>(reference)) << names[way] << ", " << workers << " workers";
			EXPECT_EQ(std::get<1>(picture), std::get<1>(reference)) << names[way];
			EXPECT_EQ(std::get<2>(picture), std::get<2>(reference)) << names[way];
			// One worker draws a frame of small triangles as it goes and starts the store
			// again instead.
			if (way == STORE_FILLED && workers > 1)
			{
				EXPECT_GT(std::get<3>(picture), 1u) << "the store never filled";
			}
		}
	}
	raster_destroy_texture(texture);
}

// One worker draws the chunks of a frame of small triangles as they fill and then fills
// the store again from its start; large triangles wait for the frame's end. Sequences that
// switch between the two, with the store pushed past the point where it starts again while
// a chunk is being filled, draw what several workers draw, which never draw early.
TEST(raster, one_worker_drawing_early_draws_what_several_workers_draw)
{
	worker_count_guard guard;
	const int width = 256, height = 160;
	// A call whose triangles are all dropped (no area) but whose vertices are stored.
	std::vector<raster_vertex> dropped(65536, make_vertex(3.0f, 3.0f));
	std::vector<std::uint16_t> dropped_indices(3 * 21845);
	for (size_t i = 0; i < dropped_indices.size(); i++)
		dropped_indices[i] = (std::uint16_t)i;
	std::mt19937 r(5);
	// Triangles over one another in colours of their own, so that a lost or reordered one
	// shows: small ones inside 4 x 4 pixels, large ones up to 60 pixels across.
	auto triangles = [&](int count, float size) {
		std::vector<raster_vertex> v;
		for (int i = 0; i < count; i++)
		{
			const float x = (float)(r() % (width - 8)), y = (float)(r() % (height - 8));
			const std::uint32_t colour = 0xFF000000u | (r() & 0xFFFFFF);
			const float a = size * (float)(r() % 100) / 100.0f + 1.0f, b = size * (float)(r() % 100) / 100.0f + 1.0f;
			v.push_back(make_vertex(x, y, colour));
			v.push_back(make_vertex(x + a, y, colour));
			v.push_back(make_vertex(x, y + b, colour));
		}
		return v;
	};
	enum step_kind { SMALL, LARGE, DROPPED };
	struct step
	{
		step_kind kind;
		int count;   // triangles, or calls of dropped ones
	};
	struct sequence
	{
		const char *name;
		std::vector<step> steps;
	};
	const sequence sequences[] = {
		{"small ones past the store's size", {{SMALL, 3000}, {DROPPED, 30}, {SMALL, 3000}}},
		{"small ones, then large", {{SMALL, 2500}, {DROPPED, 1}, {LARGE, 300}, {SMALL, 2500}}},
		{"a chunk of large ones being filled when the store is started again", {{LARGE, 50}, {DROPPED, 1}, {LARGE, 50}, {LARGE, 50}, {SMALL, 3000}}},
		{"small ones, then a few large in the chunk being filled", {{SMALL, 2100}, {LARGE, 30}, {DROPPED, 1}, {LARGE, 30}, {SMALL, 2100}}},
	};
	for (const sequence &q : sequences)
	{
		// The same triangles for each worker count.
		std::vector<std::vector<raster_vertex>> calls;
		for (const step &p : q.steps)
			if (p.kind != DROPPED)
				for (int i = 0; i < p.count; i += 100)
					calls.push_back(triangles(std::min(100, p.count - i), p.kind == SMALL ? 2.0f : 60.0f));
		std::vector<std::uint16_t> indices(300);
		for (int i = 0; i < 300; i++)
			indices[(size_t)i] = (std::uint16_t)i;
		auto draw = [&](int workers) {
			raster_set_worker_count(workers);
			test_target t(width, height);
			raster_state s = plain_state();
			raster_set_state(&s);
			const std::uint64_t submitted = raster_get_statistics()->triangles_submitted;
			size_t next = 0;
			for (const step &p : q.steps)
			{
				if (p.kind == DROPPED)
				{
					for (int i = 0; i < p.count; i++)
						raster_draw_indexed_triangles(dropped.data(), (int)dropped.size(), dropped_indices.data(), (int)dropped_indices.size());
					continue;
				}
				for (int i = 0; i < p.count; i += 100, next++)
					raster_draw_indexed_triangles(calls[next].data(), (int)calls[next].size(), indices.data(), (int)calls[next].size());
			}
			raster_finish();
			return std::make_pair(t.colour, raster_get_statistics()->triangles_submitted - submitted);
		};
		const auto several = draw(8), one = draw(1);
		EXPECT_TRUE(one.first == several.first) << q.name;
		EXPECT_EQ(one.second, several.second) << q.name;
	}
}

// A fan is recorded from its vertices stored once a call, in groups of four with the last
// group short: every length draws and counts what its triangles draw one at a time, also
// with a vertex no triangle may draw with and with triangles that face away.
TEST(raster, fans_of_every_length_draw_what_their_triangles_draw_alone)
{
	worker_count_guard guard;
	std::mt19937 r(23);
	std::uniform_real_distribution<float> unit(0.0f, 1.0f);
	for (int length = 3; length <= 11; length++)
	{
		std::vector<raster_vertex> fan;
		fan.push_back(make_vertex(40.0f + unit(r), 30.0f + unit(r), (std::uint32_t)r() | 0xFF000000u));
		for (int i = 1; i < length; i++)
		{
			// Spokes mostly clockwise, now and then back (facing away).
			const float angle = (float)i * 0.6f - (r() % 4 == 0 ? 1.5f : 0.0f), reach = 10.0f + 25.0f * unit(r);
			fan.push_back(make_vertex(40.0f + reach * std::cos(angle), 30.0f + reach * std::sin(angle), (std::uint32_t)r() | 0xFF000000u));
		}
		if (length % 3 == 0)
			fan[(size_t)(length - 2)].y = NAN;
		for (int workers : {1, 3})
		{
			raster_set_worker_count(workers);
			auto draw = [&](bool whole) {
				test_target t(80, 60);
				raster_state s = plain_state();
				s.cull = RASTER_CULL_CCW;
				raster_set_state(&s);
				const raster_statistics before = *raster_get_statistics();
				if (whole)
					raster_draw_triangle_fan(fan.data(), length);
				else
					for (int i = 1; i + 1 < length; i++)
					{
						const raster_vertex one[3] = {fan[0], fan[(size_t)i], fan[(size_t)i + 1]};
						raster_draw_triangle_fan(one, 3);
					}
				raster_finish();
				const raster_statistics &after = *raster_get_statistics();
				return std::make_tuple(t.colour, after.triangles_submitted - before.triangles_submitted, after.triangles_culled - before.triangles_culled);
			};
			const auto whole = draw(true), alone = draw(false);
			EXPECT_TRUE(std::get<0>(whole) == std::get<0>(alone)) << length << " vertices, " << workers << " workers";
			EXPECT_EQ(std::get<1>(whole), std::get<1>(alone)) << length << " vertices";
			EXPECT_EQ(std::get<2>(whole), std::get<2>(alone)) << length << " vertices";
		}
	}
}

TEST(raster, indices_past_the_vertices_are_fatal)
{
	test_target t(16, 16);
	const raster_vertex v[3] = {make_vertex(1, 1), make_vertex(9, 1), make_vertex(1, 9)};
	const std::uint16_t inside[3] = {0, 1, 2}, past[6] = {0, 1, 2, 0, 2, 3};
	raster_draw_indexed_triangles(v, 3, inside, 3);
	EXPECT_PLATFORM_FATAL(raster_draw_indexed_triangles(v, 3, past, 6), "triangle index out of range");
	EXPECT_PLATFORM_FATAL(raster_draw_indexed_lines(v, 3, past + 4, 2), "line index out of range");
	raster_finish();
}

// A chunk packs its records at the sizes their kinds take: stamps and larger triangles,
// affine and perspective ones, flat and Gouraud, one texture level or two blended, lines
// and points, side by side. Drawn in one frame they must give the pixels of each drawn in
// a frame of its own (a record alone in its chunk), whatever the worker count.
TEST(raster, records_of_every_size_side_by_side_draw_what_each_draws_alone)
{
	worker_count_guard guard;
	// Noise in every level, so that a second level read at the wrong place shows.
	raster_texture *texture = raster_create_texture(RASTER_TEXEL_4444, 64, 64, 7);
	std::mt19937 random(29);
	for (int level = 0; level < 7; level++)
	{
		std::uint16_t *texels = raster_get_texture_texels(texture, level, nullptr);
		for (int i = 0; i < (64 >> level) * (64 >> level); i++)
			texels[i] = (std::uint16_t)random();
	}
	raster_texture_changed(texture);
	std::uniform_real_distribution<float> unit(0.0f, 1.0f);
	struct primitive
	{
		raster_state state;
		int kind;   // 0 triangle, 1 line, 2 point
		raster_vertex v[3];
	};
	std::vector<primitive> primitives;
	for (int i = 0; i < 200; i++)
	{
		primitive p{};
		raster_state &s = p.state;
		s = plain_state();
		s.texture = i % 4 ? texture : nullptr;
		s.colour_op = RASTER_TEXTURE_OP_MODULATE;
		s.mag_filter = s.min_filter = (std::uint8_t)(i % 5 ? RASTER_FILTER_LINEAR : RASTER_FILTER_POINT);
		s.mip_filter = (std::uint8_t)(i % 3 ? RASTER_MIP_FILTER_LINEAR : RASTER_MIP_FILTER_NONE);
		s.shade = (std::uint8_t)(i / 2 % 3 ? RASTER_SHADE_GOURAUD : RASTER_SHADE_FLAT);
		s.specular_enable = (std::uint8_t)(i / 3 % 2);
		s.fog_enable = (std::uint8_t)(i / 5 % 2);
		s.z_enable = 1;
		s.z_write = 1;
		s.blend = (std::uint8_t)(i % 7 == 0 ? RASTER_BLEND_SRCALPHA_INVSRCALPHA : RASTER_BLEND_OFF);
		p.kind = i % 13 == 0 ? 1 : i % 17 == 0 ? 2 : 0;
		// Stamps (inside four pixels), small and large triangles; 1/w the same at the corners
		// (affine) or not (perspective); texels repeated so that levels are blended.
		const float size = i % 4 == 1 ? 3.0f : i % 4 == 2 ? 12.0f : 40.0f;
		const float x = 4.0f + 100.0f * unit(random), y = 4.0f + 60.0f * unit(random), repeats = 0.05f + 3.0f * unit(random);
		const float rhw = 0.5f, spread = i % 3 == 0 ? 0.8f : 0.0f;
		for (raster_vertex &c : p.v)
		{
			const float dx = size * unit(random), dy = size * unit(random);
			c = make_vertex(x + dx, y + dy, (std::uint32_t)random(), repeats * dx / size, repeats * dy / size, unit(random), rhw * (1.0f + spread * unit(random)),
				(std::uint32_t)random());
		}
		primitives.push_back(p);
	}
	auto draw = [&](const primitive &p) {
		raster_set_state(&p.state);
		if (p.kind == 1)
			raster_draw_lines(p.v, 2);
		else if (p.kind == 2)
			raster_draw_points(p.v, 3);
		else
			raster_draw_triangle_fan(p.v, 3);
	};
	for (int workers : {1, 3})
	{
		raster_set_worker_count(workers);
		test_target together(160, 100), alone(160, 100);
		raster_set_target(&together.target);
		for (const primitive &p : primitives)
			draw(p);
		raster_finish();
		raster_set_target(&alone.target);
		for (const primitive &p : primitives)
		{
			draw(p);
			raster_finish();
		}
		raster_set_target(nullptr);
		EXPECT_TRUE(together.colour == alone.colour) << workers << " workers";
		EXPECT_TRUE(together.depth == alone.depth) << workers << " workers";
	}
	raster_destroy_texture(texture);
}

// A process that drew with workers and ends without raster_shutdown still ends cleanly:
// the pool stops and joins its threads at exit whoever started it.
TEST(raster, a_process_that_never_shuts_the_pool_down_exits_cleanly)
{
	::testing::FLAGS_gtest_death_test_style = "threadsafe";
	EXPECT_EXIT(
		{
			raster_set_worker_count(8);
			raster_texture *texture = make_noise_texture(5);
			test_target t(200, 150);
			draw_random_frame(texture, 200, 150);
			raster_destroy_texture(texture);
			std::exit(0);
		},
		::testing::ExitedWithCode(0), "");
}
