// The span functions are built twice (generic and AVX2, chosen at run time): both must
// make the same pixels, or the picture would depend on the machine.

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

struct generic_spans_guard
{
	~generic_spans_guard() { raster_use_generic_spans(false); }
};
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
	};
	std::vector<std::uint16_t> pictures[2], depths[2];
	for (int run = 0; run < 2; run++)
	{
		raster_use_generic_spans(run == 0);
		test_target t(160, 120);
		std::mt19937 r(17);
		std::uniform_real_distribution<float> coordinate(-20.0f, 180.0f), unit(0.0f, 1.0f);
		for (int i = 0; i < 600; i++)
		{
			raster_state s = plain_state();
			s.texture = i % 4 ? textures[(i + i / 4) % 4] : nullptr;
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
			// Even triangles keep one depth (affine spans), odd ones vary it (perspective).
			const float rhw = 0.2f + unit(r);
			raster_vertex v[3];
			for (auto &x : v)
				x = make_vertex(coordinate(r), coordinate(r) * 0.75f, (std::uint32_t)r(), unit(r) * 6 - 3, unit(r) * 6 - 3, unit(r),
					i % 2 ? 0.2f + unit(r) : rhw, (std::uint32_t)r());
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
