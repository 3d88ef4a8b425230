// The display device: start-up failures, drivers and scores, modes, result names,
// flips and resolution changes.

#include <cstring>

#include "engine/platform/testing/testing.h"
#include "tests/graphics/graphics_fixture.h"
#include "tests/support/test_support.h"

namespace {

using DisplayTest = graphics_fixture;

TEST(GraphicsStartUp, EachFailingStepGivesItsCode)
{
	for (int code = GRAPHICS_FAILURE_DRIVER_ENUMERATION; code < NUM_GRAPHICS_FAILURE_CODES; code++)
	{
		set_graphics_initialise_fault(code);
		EXPECT_EQ(initialise_graphics_system(nullptr), 0) << graphics_failure_code_names[code];
		EXPECT_EQ(graphics_failure_code, code);
		EXPECT_EQ(get_graphics_system_initialised(), 0);
		deinitialise_direct_draw();
	}
	set_graphics_initialise_fault(GRAPHICS_FAILURE_NONE);
	EXPECT_EQ(initialise_graphics_system(nullptr), 1);
	EXPECT_EQ(graphics_failure_code, GRAPHICS_FAILURE_NONE);
	EXPECT_EQ(get_graphics_system_initialised(), 1);
	deinitialise_direct_draw();
}

TEST(GraphicsStartUp, OneDriverWithAStableIdentifier)
{
	std::uint8_t stored[16];
	std::memset(stored, 0x5A, 16);   // a card that is no longer there
	ASSERT_EQ(initialise_graphics_system(stored), 1);
	ASSERT_EQ(number_of_direct_draw_drivers, 1);
	EXPECT_EQ(direct_draw_drivers->primary, 1);
	EXPECT_EQ(direct_draw_drivers->score, 10);   // the primary driver's cap
	EXPECT_STREQ(direct_draw_drivers->name, "Software Rasterizer");
	std::uint8_t first[16], second[16];
	EXPECT_EQ(get_graphics_device_identifier(first), 16);
	deinitialise_direct_draw();
	EXPECT_EQ(get_graphics_device_identifier(second), 0);
	ASSERT_EQ(initialise_graphics_system(nullptr), 1);
	EXPECT_EQ(get_graphics_device_identifier(second), 16);
	EXPECT_EQ(std::memcmp(first, second, 16), 0);
	deinitialise_direct_draw();
}

TEST(GraphicsStartUp, DeviceScores)
{
	EXPECT_EQ(score_d3d_device(software_device_capabilities), 350);
	d3d_device_capabilities caps = software_device_capabilities;
	caps.zbuffer_bit_depth = 0;
	EXPECT_LT(score_d3d_device(caps), 0);
	caps = software_device_capabilities;
	caps.shade_caps &= ~D3D_SHADE_COLORGOURAUDRGB;
	EXPECT_LT(score_d3d_device(caps), 0);
	caps = software_device_capabilities;
	caps.texture_address_caps &= ~D3D_ADDRESS_WRAP;
	EXPECT_LT(score_d3d_device(caps), 0);
	caps = software_device_capabilities;
	caps.texture_caps &= ~D3D_TEXTURE_SQUAREONLY;
	caps.texture_filter_caps &= ~D3D_FILTER_LINEAR;
	EXPECT_EQ(score_d3d_device(caps), 320);
	caps.colour_model = 0;
	EXPECT_EQ(score_d3d_device(caps), 0);
}

TEST(ResultNames, KnownUnknownAndEnds)
{
	EXPECT_STREQ(get_ddraw_error_string(DDERR_OUTOFMEMORY), "DDERR_OUTOFMEMORY");
	EXPECT_STREQ(get_ddraw_error_string(D3DERR_INVALID_DEVICE), "D3DERR_INVALID_DEVICE");
	EXPECT_STREQ(get_ddraw_error_string(12345), "NO ERROR");
	EXPECT_STREQ(get_ddraw_error_string(DD_OK), "NO ERROR");
	EXPECT_STREQ(get_d3d_error_string(D3D_OK), "D3D_OK");
	EXPECT_STREQ(get_d3d_error_string(D3DERR_VBUF_CREATE_FAILED), "D3DERR_VBUF_CREATE_FAILED");
	EXPECT_STREQ(get_d3d_error_string(DDERR_OUTOFMEMORY), "D3D_UNKNOWN ERROR");
}

TEST(DisplayModes, EnumerationKeepsSixteenBitModesOfAtLeast640By480)
{
	number_of_enumerated_display_modes = 0;
	struct mode_case { int width, height, bits; std::uint32_t r, g, b, a; bool kept; };
	const mode_case cases[] = {
		{640, 480, 16, 0xF800, 0x07E0, 0x001F, 0, true},
		{800, 600, 15, 0x7C00, 0x03E0, 0x001F, 0, true},
		{800, 600, 32, 0xFF0000, 0xFF00, 0xFF, 0, false},
		{800, 600, 24, 0xFF0000, 0xFF00, 0xFF, 0, false},
		{800, 600, 8, 0, 0, 0, 0, false},
		{800, 600, 16, 0x0F00, 0x00F0, 0x000F, 0xF000, false},
		{320, 240, 16, 0xF800, 0x07E0, 0x001F, 0, false},
		{640, 400, 16, 0xF800, 0x07E0, 0x001F, 0, false},
	};
	for (const mode_case &c : cases)
	{
		int before = number_of_enumerated_display_modes;
		enumerated_display_mode m = {};
		m.width = c.width;
		m.height = c.height;
		m.bits_per_pixel = c.bits;
		m.red_mask = c.r;
		m.green_mask = c.g;
		m.blue_mask = c.b;
		m.alpha_mask = c.a;
		EXPECT_EQ(enumerate_display_mode(m), 1);
		EXPECT_EQ(number_of_enumerated_display_modes - before, c.kept ? 1 : 0) << c.width << "x" << c.height << "x" << c.bits;
	}
	enumerated_display_mode m = {};
	m.width = 640;
	m.height = 480;
	m.bits_per_pixel = 16;
	m.red_mask = 0xF800;
	while (number_of_enumerated_display_modes < MAX_ENUMERATED_DISPLAY_MODES)
		enumerate_display_mode(m);
	EXPECT_EQ(enumerate_display_mode(m), 0);
	EXPECT_EQ(number_of_enumerated_display_modes, MAX_ENUMERATED_DISPLAY_MODES);
	number_of_enumerated_display_modes = 0;
}

TEST(DisplayModes, ProbeFindsTheDesignModes)
{
	ASSERT_EQ(initialise_graphics_system(nullptr), 1);
	EXPECT_EQ(number_of_display_modes, 0);
	EXPECT_EQ(find_valid_display_modes(), 1);
	const int expected[][2] = {{640, 480}, {800, 600}, {1024, 768}, {1152, 864}, {1280, 960}, {1280, 1024}, {1600, 1200}};
	ASSERT_EQ(number_of_display_modes, 7);
	for (int i = 0; i < 7; i++)
	{
		EXPECT_EQ(display_mode_list[i].width, expected[i][0]);
		EXPECT_EQ(display_mode_list[i].height, expected[i][1]);
		EXPECT_EQ(display_mode_list[i].reduced_textures, 0);
	}
	EXPECT_EQ(get_display_mode_index(1024, 768), 2);
	EXPECT_EQ(get_display_mode_index(1024, 769), -1);
	display_mode_list[number_of_display_modes++] = {640, 480, 1};
	EXPECT_EQ(get_display_mode_index(640, 480), 0);
	reset_display_mode_list();
	EXPECT_EQ(get_display_mode_index(640, 480), -1);
	deinitialise_direct_draw();
}

TEST_F(DisplayTest, UnknownWindowStatusIsFatal)
{
	EXPECT_FATAL(set_display_resolution(640, 480, 16, 0), "Unknown window status passed to set_display_resolution");
	EXPECT_FATAL(set_display_resolution(640, 480, 16, 3), "Unknown window status passed to set_display_resolution");
}

TEST_F(DisplayTest, SettingTheDisplayMakesTheFlipChainAndTheClipRectangle)
{
	ASSERT_EQ(set_display_resolution(800, 600, 32, WINDOW_STATUS_FULL_SCREEN), 1);
	EXPECT_EQ(ddraw.windowed, 0);
	EXPECT_EQ(ddraw.depth, 32);
	EXPECT_TRUE(platform_get_display_full_screen());
	EXPECT_EQ(clip_rectangle.ix_max, 799);
	EXPECT_EQ(clip_rectangle.iy_max, 599);
	EXPECT_EQ(main_screen->width, 800);
	EXPECT_EQ(main_screen->surface, ddraw.back_buffer);
	EXPECT_EQ(ddraw.render_surface, ddraw.back_buffer);
	ASSERT_NE(ddraw.zbuffer_surface, nullptr);
	EXPECT_EQ(ddraw.zbuffer_surface->width, 800);
	EXPECT_EQ(ddraw.back_buffer->pitch % 2, 0);
	// still 565 at a 32-bit request
	EXPECT_EQ(get_screen_bytes_per_pixel(main_screen), 2);
}

TEST_F(DisplayTest, FlipSwapsAndPresentsTheFrame)
{
	fill_screen_rectangle(0, 0, 9, 9, make_colour(255, 0, 0, 255));
	unlock_screen(main_screen);
	std::uint16_t *front_memory = ddraw.primary_surface->pixels;
	std::uint16_t *back_memory = ddraw.back_buffer->pixels;
	std::uint32_t presented = platform_get_presented_frame_count();
	// no copy is kept while no test asks for one
	ASSERT_EQ(flip_screen(), 1);
	EXPECT_EQ(platform_get_presented_frame_count(), presented);
	ASSERT_EQ(flip_screen(), 1);
	platform_set_frame_read_back(true);
	ASSERT_EQ(flip_screen(), 1);
	platform_set_frame_read_back(false);
	EXPECT_EQ(ddraw.primary_surface->pixels, back_memory);
	EXPECT_EQ(ddraw.back_buffer->pixels, front_memory);
	EXPECT_EQ(platform_get_presented_frame_count(), presented + 1);
	std::vector<std::uint16_t> frame;
	int w, h;
	ASSERT_TRUE(platform_read_presented_frame(&frame, &w, &h));
	ASSERT_EQ(w, 64);
	ASSERT_EQ(h, 48);
	EXPECT_EQ(frame[0], 0xF800);
	EXPECT_EQ(frame[9 * 64 + 9], 0xF800);
	EXPECT_EQ(frame[10 * 64 + 10], 0);
	use_back_buffer = 0;
	platform_set_frame_read_back(true);
	EXPECT_EQ(flip_screen(), 1);
	EXPECT_EQ(platform_get_presented_frame_count(), presented + 1);
	platform_set_frame_read_back(false);
	use_back_buffer = 1;
}

int release_calls, rebuild_calls, rebuild_result;
void count_release(void) { release_calls++; }
int count_rebuild(void) { rebuild_calls++; return rebuild_result; }

TEST_F(DisplayTest, ChangingResolutionRebuildsTheScreensAndTheDevice)
{
	release_calls = rebuild_calls = 0;
	rebuild_result = 1;
	set_display_device_change_functions(count_release, count_rebuild);
	unlock_screen(main_screen);
	ASSERT_EQ(change_display_resolution(1024, 768, 16), 1);
	EXPECT_EQ(release_calls, 1);
	EXPECT_EQ(rebuild_calls, 1);
	EXPECT_EQ(main_screen->width, 1024);
	EXPECT_EQ(main_screen->surface, platform_get_back_buffer_surface());
	EXPECT_EQ(clip_rectangle.ix_max, 1023);
	EXPECT_EQ(ddraw.zbuffer_surface->height, 768);
	set_display_device_change_functions(nullptr, nullptr);
}

TEST_F(DisplayTest, AFailedChangeKeepsThePreviousModeAndDevice)
{
	release_calls = rebuild_calls = 0;
	rebuild_result = 1;
	set_display_device_change_functions(count_release, count_rebuild);
	unlock_screen(main_screen);
	ASSERT_EQ(set_display_resolution(640, 480, 16, WINDOW_STATUS_FULL_SCREEN), 1);
	display_surface *back = ddraw.back_buffer;
	platform_set_display_mode_failure(true);
	EXPECT_EQ(change_display_resolution(1280, 1024, 16), 0);
	EXPECT_EQ(ddraw.width, 640);
	EXPECT_EQ(ddraw.height, 480);
	EXPECT_EQ(ddraw.back_buffer, back);
	EXPECT_EQ(main_screen->width, 640);
	EXPECT_EQ(clip_rectangle.ix_max, 639);
	// the device released for the change is there again
	EXPECT_EQ(release_calls, 1);
	EXPECT_EQ(rebuild_calls, 1);
	EXPECT_EQ(flip_screen(), 1);

	// with no device to come back to, the failure says what failed
	rebuild_result = 0;
	platform_set_display_mode_failure(true);
	EXPECT_FATAL(change_display_resolution(1280, 1024, 16), "failing to change to display resolution 1280 x 1024");
	set_display_device_change_functions(nullptr, nullptr);
}

TEST_F(DisplayTest, SurfacesForScreens)
{
	display_surface *s = create_direct_draw_surface(30, 20, 1);
	ASSERT_NE(s, nullptr);
	EXPECT_EQ(s->video_memory, 1);
	std::uint16_t *data;
	int pitch;
	EXPECT_EQ(lock_direct_draw_surface(s, &data, &pitch), 1);
	EXPECT_EQ(data, s->pixels);
	EXPECT_GE(pitch, 60);
	EXPECT_EQ(unlock_direct_draw_surface(s), 1);
	EXPECT_EQ(unlock_direct_draw_surface(s), 0);
	EXPECT_EQ(release_direct_draw_surface(s), 1);
	EXPECT_EQ(lock_direct_draw_surface(nullptr, &data, &pitch), 0);
	EXPECT_EQ(data, nullptr);
	EXPECT_EQ(create_direct_draw_surface(0, 10, 0), nullptr);
	EXPECT_EQ(create_direct_draw_surface(10, DISPLAY_MAX_SURFACE_SIZE + 1, 0), nullptr);
	display_surface *t = create_direct_draw_texture_surface(16, 16);
	ASSERT_NE(t, nullptr);
	EXPECT_EQ(t->kind, DISPLAY_SURFACE_TEXTURE);
	release_direct_draw_surface(t);
}

}  // namespace
