// Drawing with system textures: bank textures of each kind, screen textures redrawn in
// 2D, and the generated bank.

#include <cmath>

#include "engine/d3d/d3d.h"
#include "engine/d3d/d3d_vertex.h"
#include "engine/graphics/2d_draw.h"
#include "tests/d3d/d3d_fixture.h"
#include "tests/support/demo_installation.h"
#include "tests/textures/texture_fixture.h"

namespace {

// Sets up a 3D device that draws straight into the main screen, so a test can fill the background,
// draw a quad and compare single pixels. The device and the screens are global state, which is why
// the device is reset both before and after each test.
struct DrawTest : texture_fixture
{
	// Pure green in 565, with no red or blue, so the share of background in a blended pixel can be
	// read from its green channel.
	static constexpr std::uint16_t background = 0x07E0;

	void fill_background(void)
	{
		platform_fill_surface(main_screen->surface, 0, 0, main_screen->width, main_screen->height, background);
	}

	// Points the device at the main screen's own pixels, so 3D drawing and platform_fill_surface
	// work on the same memory. It is static because it is registered as a plain callback.
	static bool give_target(raster_target *t)
	{
		const display_surface *s = main_screen->surface;
		*t = {s->pixels, s->pitch, nullptr, 0, s->width, s->height};
		return true;
	}

	void SetUp() override
	{
		texture_fixture::SetUp();
		reset_d3d_device();
		set_d3d_render_target_function(give_target);
		ASSERT_EQ(create_d3d_device(), 1);
		create_d3d_vertex_buffers();
		// draw_quad gives its corners only a position and texture coordinates, so depth and fog
		// come from these constants.
		set_d3d_zbuffer_constant(1.0f);
		set_d3d_constant_fog_value(255);
	}
	void TearDown() override
	{
		// The reverse order of SetUp: the device goes before the things the base fixture made.
		reset_d3d_device();
		texture_fixture::TearDown();
	}

	// A screen-aligned quad over pixels x..x+size-1, y..y+size-1 showing the whole
	// texture, drawn through the 3D device as the effects draw their sprites.
	void draw_quad(system_texture *t, int x, int y, int size, bool additive = false)
	{
		// A failed ASSERT leaves only this helper, not the calling test, which would go on and
		// compare undrawn pixels.
		ASSERT_EQ(begin_d3d_scene(), 1);
		// Sets the ordinary blending states first; the calls below override some of them, so they
		// have to come after it.
		set_d3d_translucent_render_states();
		if (additive)
		{
			// ONE and ONE add the texel to the pixel already there, whatever the texel's alpha.
			set_d3d_render_state(D3DRENDERSTATE_SRCBLEND, D3DBLEND_ONE);
			set_d3d_render_state(D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE);
		}
		// With depth testing off, a later quad covers an earlier one at the same place. With
		// dithering off, a texel keeps its exact 565 value, which the tests compare.
		set_d3d_render_state(D3DRENDERSTATE_ZENABLE, 0);
		set_d3d_render_state(D3DRENDERSTATE_DITHERENABLE, 0);
		// Point sampling without mip levels takes one unmixed texel of level 0 for each pixel, and
		// clamping keeps the edges from picking up the opposite side.
		set_d3d_texture_stage_state(0, D3DTSS_MAGFILTER, D3DTFG_POINT);
		set_d3d_texture_stage_state(0, D3DTSS_MINFILTER, D3DTFN_POINT);
		set_d3d_texture_stage_state(0, D3DTSS_MIPFILTER, D3DTFP_NONE);
		set_d3d_texture_stage_state(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
		set_d3d_texture_stage_state(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
		set_d3d_textured_flat_shading(t);
		set_d3d_polygon_colour(255.0f, 255.0f, 255.0f, 255.0f);
		// Direct3D 7 puts pixel centres at whole coordinates, so the quad starts half a pixel
		// early. At x = 8 and size 4 it spans 7.5 to 11.5 and covers pixels 8 to 11. Pixel 8 then
		// samples at 0.5 / 4 = 0.125, the middle of the first of four texels.
		float x1 = (float)x - 0.5f, y1 = (float)y - 0.5f, x2 = x1 + (float)size, y2 = y1 + (float)size;
		clip_face face({{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}});
		// In the same order as the corners above: top left, top right, bottom right, bottom left.
		const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
		for (int i = 0; i < 4; i++)
		{
			face.v[(std::size_t)i].u = uv[i][0];
			face.v[(std::size_t)i].v = uv[i][1];
		}
		draw_d3d_textured_polygon_current_colour(face.list(), t);
		end_d3d_scene();
	}

	static int red(std::uint16_t p) { return p >> 11; }
	static int green(std::uint16_t p) { return (p >> 5) & 63; }
	static int blue(std::uint16_t p) { return p & 31; }

	// Mean 565 channels over a square, each scaled to 0..255.
	void mean_colour(int x, int y, int size, int *r, int *g, int *b) const
	{
		long sr = 0, sg = 0, sb = 0;
		for (int j = y; j < y + size; j++)
			for (int i = x; i < x + size; i++)
			{
				std::uint16_t p = pixel(i, j);
				// Scaling makes the 5-bit and 6-bit channels comparable. The division truncates
				// for each pixel: red 16 becomes 16 * 255 / 31 = 131.
				sr += red(p) * 255 / 31;
				sg += green(p) * 255 / 63;
				sb += blue(p) * 255 / 31;
			}
		*r = (int)(sr / (size * size));
		*g = (int)(sg / (size * size));
		*b = (int)(sb / (size * size));
	}

	// The tests rely on these positions: 0 is colour, 1 single alpha, 2 multiple alpha, and 3 a
	// screen entry that has no texture until a screen is made over it.
	void load_hand_bank(void)
	{
		texture_bank_builder b;
		b.palettes(1);
		b.int32(4);
		b.texture("colour", 1, 0, 4, 4, 3);
		b.texture("single", 2, 0, 4, 4, 1);
		b.texture("multiple", 3, 0, 4, 4, 1);
		b.texture("display", 4, 0, 0, 0, 0);
		write_bank(b.bytes);
		ASSERT_EQ(load_system_textures(bank_path), 1);
	}

	// Compared before and after failed creations to show that they keep no screen.
	int screens_in_use(void) const
	{
		int n = 0;
		for (const screen &s : screen_pool)
			n += s.in_use;
		return n;
	}
};

TEST_F(DrawTest, EachKindDrawsItsTexels)
{
	load_hand_bank();
	fill_background();
	draw_quad(get_system_texture(0), 0, 0, 4);
	draw_quad(get_system_texture(1), 8, 0, 4);
	draw_quad(get_system_texture(2), 16, 0, 4);
	// Each 4 x 4 texture is drawn at size 4, one texel to a pixel, so pixel (x, y) shows index x +
	// 4 * y. Only (0, 0) has index 0, which is what (x | y) tests.
	for (int y = 0; y < 4; y++)
		for (int x = 0; x < 4; x++)
		{
			EXPECT_EQ(pixel(x, y), palette_565(x + 4 * y)) << x << ", " << y;
			// index 0 of a single-alpha texture is clear
			EXPECT_EQ(pixel(8 + x, y), (x | y) ? drawn_1555(palette_1555(x + 4 * y)) : background) << x << ", " << y;
		}
	// multiple alpha: column 0 opaque, then ever more of the background
	EXPECT_EQ(pixel(16, 1), drawn_4444(palette_4444(4)));
	// Opacity falls from 255 to 204 across the row, so each column must let through more of the
	// green background than the one before.
	int previous_green = green(pixel(16, 0));
	for (int x = 1; x < 4; x++)
	{
		EXPECT_GT(green(pixel(16 + x, 0)), previous_green) << x;
		previous_green = green(pixel(16 + x, 0));
	}
}

TEST_F(DrawTest, TexelsWrittenThroughALockAreDrawn)
{
	load_hand_bank();
	system_texture *t = get_system_texture(0);
	fill_background();
	// Drawing once before the lock shows that a write also reaches a texture the device has
	// already used.
	draw_quad(t, 0, 0, 4);
	ASSERT_EQ(lock_system_texture_level(t, 0), 1);
	set_system_texture_texel(t, 1, 1, 255, 255);
	unlock_system_texture(t);
	draw_quad(t, 0, 0, 4);
	EXPECT_EQ(pixel(1, 1), palette_565(255));
	// The neighbour keeps its own index, 2 + 4 * 1 = 6.
	EXPECT_EQ(pixel(2, 1), palette_565(6));
}

TEST_F(DrawTest, AScreenTextureShowsWhatWasLastDrawnInto)
{
	load_hand_bank();
	screen *display = create_texture_screen(16, 16, 3, TEXTURE_TYPE_SINGLE_ALPHA);
	ASSERT_NE(display, nullptr);
	system_texture *t = get_system_texture(3);
	EXPECT_EQ(t->owner, display);
	// The entry was of the screen type in the bank; making a screen over it gives it the type
	// asked for.
	EXPECT_EQ(t->type, TEXTURE_TYPE_SINGLE_ALPHA);

	// Fills the middle 8 x 8 of the 16 x 16 screen, as both corners are inclusive. The main screen
	// is made active again before any 3D drawing.
	auto redraw = [&](colour c, bool invalidate) {
		set_active_screen(display);
		clear_screen();
		ASSERT_EQ(lock_screen(display), 1);
		fill_screen_rectangle(4, 4, 11, 11, c);
		if (invalidate)
			invalidate_screen_texture(display);
		unlock_screen(display);
		set_active_screen(main_screen);
	};
	redraw(make_colour(255, 0, 0, 255), true);
	fill_background();
	draw_quad(t, 0, 0, 16);
	EXPECT_EQ(pixel(8, 8), 0xF800);
	EXPECT_EQ(pixel(1, 1), background);   // cleared to black: clear

	// redrawn without being marked: the next draw still sees it
	redraw(make_colour(0, 0, 255, 255), false);
	// The background is not refilled, so the red of the first quad is still there and only a fresh
	// copy of the screen can turn the pixel blue.
	draw_quad(t, 0, 0, 16);
	EXPECT_EQ(pixel(8, 8), 0x001F);

	destroy_screen(display);
	EXPECT_FALSE(t->in_use);
}

TEST_F(DrawTest, ATextureScreenWithoutItsTextureIsFatal)
{
	load_hand_bank();
	int before = screens_in_use();
	// MAX_SYSTEM_TEXTURES is the first index past the table. The other calls break one argument
	// each: the index, the type, then the width.
	EXPECT_FATAL(create_texture_screen(16, 16, MAX_SYSTEM_TEXTURES, TEXTURE_TYPE_COLOUR), "texture screen");
	EXPECT_FATAL(create_texture_screen(16, 16, -1, TEXTURE_TYPE_COLOUR), "texture screen");
	EXPECT_FATAL(create_texture_screen(16, 16, 3, 7), "texture screen");
	EXPECT_FATAL(create_texture_screen(0, 16, 3, TEXTURE_TYPE_COLOUR), "texture screen");
	// a texture another screen draws into stays that screen's
	screen *first = create_texture_screen(16, 16, 3, TEXTURE_TYPE_COLOUR);
	EXPECT_FATAL(create_texture_screen(32, 32, 3, TEXTURE_TYPE_COLOUR), "texture screen");
	// Only the screen that succeeded is counted, and the entry keeps that screen's owner and its
	// width of 16, not 32.
	EXPECT_EQ(screens_in_use(), before + 1);
	EXPECT_EQ(get_system_texture(3)->owner, first);
	EXPECT_EQ(get_system_texture(3)->width, 16);
}

TEST_F(DrawTest, AScreenOverABankTextureLeavesItIntact)
{
	load_hand_bank();
	system_texture *t = get_system_texture(0);
	// Kept to show that the entry still holds the very same texture afterwards, not a new one.
	raster_texture *before = t->texture;
	screen *s = create_system_texture_screen(0);
	ASSERT_NE(s, nullptr);
	EXPECT_EQ(s->width, 4);
	ASSERT_EQ(lock_screen(s), 1);
	EXPECT_EQ(s->data[1], palette_565(1));
	unlock_screen(s);
	destroy_screen(s);
	// Unlike an entry whose texture was made for the screen, a bank texture outlives the screen
	// laid over it.
	EXPECT_TRUE(t->in_use);
	EXPECT_EQ(t->texture, before);
	fill_background();
	draw_quad(t, 0, 0, 4);
	EXPECT_EQ(pixel(3, 3), palette_565(15));
}

TEST_F(DrawTest, ATextureSurfaceScreenDrawsAsAScreenTexture)
{
	load_hand_bank();
	screen *s = create_texture_surface_screen(8, 8);
	// The call picks the table entry itself, so its index has to be checked before it is used for
	// the lookup.
	ASSERT_GE(s->texture_index, 0);
	system_texture *t = get_system_texture(s->texture_index);
	EXPECT_EQ(t->type, TEXTURE_TYPE_SCREEN);
	set_active_screen(s);
	fill_screen_rectangle(0, 0, 7, 7, make_colour(255, 255, 255, 255));
	set_active_screen(main_screen);
	fill_background();
	draw_quad(t, 0, 0, 8);
	EXPECT_EQ(pixel(4, 4), 0xFFFF);
	destroy_screen(s);
	EXPECT_FALSE(t->in_use);
}

// The generated bank: every named number, each kind drawn and recognisable.
struct GeneratedBankTest : DrawTest
{
	void SetUp() override
	{
		// The device must be ready first; the bank is then copied into the test's own folder,
		// since loading reads it from there.
		DrawTest::SetUp();
		std::string error;
		ASSERT_TRUE(copy_demo_installation(root.path, {"textures"}, &error)) << error;
		ASSERT_EQ(load_system_textures(bank_path), 1);
	}
};

TEST_F(GeneratedBankTest, NamedNumbersHaveTheirKinds)
{
	// The highest number used below is 1268, so the bank needs at least 1269 entries.
	ASSERT_GE(get_number_of_bank_textures(), 1269);
	struct named { int index, type; };
	const named cases[] = {
		{804, TEXTURE_TYPE_COLOUR}, {797, TEXTURE_TYPE_COLOUR}, {1007, TEXTURE_TYPE_COLOUR}, {1020, TEXTURE_TYPE_COLOUR},
		{994, TEXTURE_TYPE_MULTIPLE_ALPHA}, {984, TEXTURE_TYPE_MULTIPLE_ALPHA}, {987, TEXTURE_TYPE_MULTIPLE_ALPHA},
		{718, TEXTURE_TYPE_MULTIPLE_ALPHA}, {779, TEXTURE_TYPE_MULTIPLE_ALPHA}, {722, TEXTURE_TYPE_MULTIPLE_ALPHA},
		{762, TEXTURE_TYPE_MULTIPLE_ALPHA}, {769, TEXTURE_TYPE_SINGLE_ALPHA}, {1164, TEXTURE_TYPE_SINGLE_ALPHA},
		{1090, TEXTURE_TYPE_SINGLE_ALPHA}, {1268, TEXTURE_TYPE_COLOUR}, {1124, TEXTURE_TYPE_MULTIPLE_ALPHA},
		{1038, TEXTURE_TYPE_SINGLE_ALPHA},
	};
	for (const named &c : cases)
	{
		system_texture *t = get_system_texture(c.index);
		EXPECT_EQ(t->type, c.type) << c.index << " " << get_system_texture_name(c.index);
		ASSERT_NE(t->texture, nullptr) << c.index;
		// These entries must carry the full chain of levels for their size, not just some of them.
		EXPECT_EQ(raster_get_texture_level_count(t->texture), get_texture_mip_level_count(t->type, t->width, t->height)) << c.index;
	}
	// display screens are made over these at run time
	for (int index : {215, 216, 217, 840, 841, 848, 1091, 1118, 1125})
	{
		EXPECT_TRUE(get_system_texture(index)->in_use) << index;
		EXPECT_EQ(get_system_texture(index)->texture, nullptr) << index;
		screen *s = create_texture_screen(128, 128, index, TEXTURE_TYPE_SINGLE_ALPHA);
		destroy_screen(s);
	}
	EXPECT_EQ(get_system_texture_index_by_name("terrain_sea"), 804);
}

TEST_F(GeneratedBankTest, TerrainAndEffectsLookLikeWhatTheyAre)
{
	int r, g, b;
	// On black, a blended texel is only darkened by its transparency and takes on no other hue.
	platform_fill_surface(main_screen->surface, 0, 0, main_screen->width, main_screen->height, 0);
	draw_quad(get_system_texture(804), 0, 0, 16);   // sea
	mean_colour(0, 0, 16, &r, &g, &b);
	EXPECT_GT(b, r + 40);
	draw_quad(get_system_texture(797), 16, 0, 16);  // grass
	mean_colour(16, 0, 16, &r, &g, &b);
	EXPECT_GT(g, b + 30);
	draw_quad(get_system_texture(794), 32, 0, 16);  // sand
	mean_colour(32, 0, 16, &r, &g, &b);
	EXPECT_GT(r, 120);
	EXPECT_GT(r, b + 30);

	// a fireball: white hot in the middle, orange overall, clear at the corners
	draw_quad(get_system_texture(718), 0, 16, 32);
	// The 32-pixel quad starts at (0, 16), so its centre is (16, 32). The limits are on the raw
	// scales, 31 for red and 63 for green.
	EXPECT_GT(red(pixel(16, 32)), 28);
	EXPECT_GT(green(pixel(16, 32)), 50);
	mean_colour(10, 26, 12, &r, &g, &b);
	EXPECT_GT(r, b + 40);
	EXPECT_EQ(pixel(0, 16), 0);
	// clouds: some sky shows through, some cloud is white
	platform_fill_surface(main_screen->surface, 32, 16, 64, 48, 0);
	draw_quad(get_system_texture(984), 32, 16, 32);
	int clear = 0, white = 0;
	for (int y = 16; y < 48; y++)
		for (int x = 32; x < 64; x++)
		{
			// Each comparison adds 0 or 1. Of the 32 * 32 = 1024 pixels, more than 32 must be
			// untouched black and more than 32 near white.
			clear += pixel(x, y) == 0;
			white += red(pixel(x, y)) > 24 && green(pixel(x, y)) > 48 && blue(pixel(x, y)) > 24;
		}
	EXPECT_GT(clear, 32);
	EXPECT_GT(white, 32);
}

// The explosion flashes are added to the screen, where alpha counts for nothing: the
// colour itself must be a round glow that dies to black well inside the square.
TEST_F(GeneratedBankTest, AddedFlashesAreRoundGlows)
{
	const int size = main_screen->height;
	for (int index : {718, 720, 733})
	{
		SCOPED_TRACE(index);
		platform_fill_surface(main_screen->surface, 0, 0, size, size, 0);
		draw_quad(get_system_texture(index), 0, 0, size, true);
		// mean brightness in rings from the centre outwards, the last beyond the disc
		const float rings[] = {0.0f, 0.2f, 0.4f, 0.6f, 0.8f, 1.0f, 1.5f};
		long sum[6] = {}, count[6] = {};
		for (int y = 0; y < size; y++)
			for (int x = 0; x < size; x++)
			{
				// The centre lies between pixels, at (size - 1) / 2, and r is 1 where the
				// inscribed circle meets the sides. Corners come to about 1.41, below the last
				// limit of 1.5, so every pixel falls into one ring.
				const float c = (float)size * 0.5f - 0.5f;
				const float r = std::hypot((float)x - c, (float)y - c) / ((float)size * 0.5f);
				const std::uint16_t p = pixel(x, y);
				for (int k = 0; k < 6; k++)
					if (r >= rings[k] && r < rings[k + 1])
					{
						// Red and blue reach 31 and green 63, so doubling the first two weighs the
						// channels about equally. White gives 62 + 63 + 62 = 187.
						sum[k] += red(p) * 2 + green(p) + blue(p) * 2;
						count[k]++;
					}
			}
		EXPECT_GT(sum[0] / count[0], 100) << "a bright centre";
		// Compares the means by cross-multiplying, as integer division would hide small rises: 7 /
		// 2 and 10 / 3 both give 3, but 7 * 3 > 10 * 2 shows the first is larger.
		for (int k = 1; k < 6; k++)
			EXPECT_LE(sum[k] * count[k - 1], sum[k - 1] * count[k]) << "ring " << k << " brighter than the one inside it";
		EXPECT_EQ(sum[5], 0) << "the edge and corners add something";
	}
}

}  // namespace
