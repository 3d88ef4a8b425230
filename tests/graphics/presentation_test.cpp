// The game's two threads: the application thread draws and flips, the window thread
// presents, and the presented frame is read back, in a window and in full screen.

#include <cstdlib>

#include "engine/graphics/mono_font.h"
#include "engine/platform/platform.h"
#include "engine/platform/testing/testing.h"
#include "engine/system/shell.h"
#include "tests/graphics/graphics_fixture.h"
#include "tests/support/test_support.h"

namespace {

struct presented_frame
{
	bool presented;
	std::vector<std::uint16_t> pixels;
	int width, height;
};

presented_frame windowed_frame, full_screen_frame;

// The window thread presents; the application thread waits for it before reading.
bool present_and_read(presented_frame *frame)
{
	// The count is taken before the flip, so count + 1 can be reached only by a frame presented
	// after this point. Read after the flip, it might already include the new frame, and the wait
	// would then be for a frame nobody draws.
	std::uint32_t count = platform_get_presented_frame_count();
	if (!flip_screen())
		return false;
	// The wait's result is stored, not returned, and the read below runs even when the wait fails.
	// The test therefore asserts presented before it trusts any pixel.
	frame->presented = platform_wait_for_presented_frame(count + 1, 20000);
	// to look at the window under a real X server: FX_PRESENTATION_HOLD_MS=3000
	if (const char *hold = std::getenv("FX_PRESENTATION_HOLD_MS"))
		platform_sleep_milliseconds((std::uint32_t)std::atoi(hold));
	return platform_read_presented_frame(&frame->pixels, &frame->width, &frame->height);
}

void draw_test_frame(colour background)
{
	set_active_screen(main_screen);
	lock_screen(main_screen);
	fill_screen_rectangle(0, 0, main_screen->width - 1, main_screen->height - 1, background);
	draw_line(10, 10, 100, 10, make_colour(255, 0, 0, 255));
	draw_2d_triangle(200, 100, 300, 100, 200, 200, make_colour(0, 255, 0, 255));
	set_mono_font_type(MONO_FONT_TYPE_7X12);
	set_mono_font_position(20, 300);
	print_mono_font_string("FALXON");
	unlock_screen(main_screen);
}

// Results leave through the two global frames. A step that fails leaves presented false, as the
// test set it, and the ASSERT_TRUE on that frame reports it.
int presentation_main(int, char **)
{
	platform_set_frame_read_back(true);
	use_zbuffer = 1;
	if (initialise_graphics_system(nullptr) && set_display_resolution(640, 480, 16, WINDOW_STATUS_WINDOWED))
	{
		draw_test_frame(make_colour(0, 0, 64, 255));
		present_and_read(&windowed_frame);
		if (set_display_resolution(800, 600, 16, WINDOW_STATUS_FULL_SCREEN))
		{
			draw_test_frame(make_colour(64, 64, 64, 255));
			present_and_read(&full_screen_frame);
		}
	}
	exit_application();
}

// Rows are packed without padding: (10, 10) in a 640 wide frame is entry 6410.
std::uint16_t at(const presented_frame &f, int x, int y)
{
	return f.pixels[(std::size_t)y * f.width + x];
}

TEST(Presentation, TheWindowThreadPresentsWhatTheApplicationDrew)
{
	temporary_folder folder;
	current_folder_guard keep_folder;
	windowed_frame = {};
	full_screen_frame = {};
	reset_mono_font();
	set_program_directory_override(folder.path.c_str());
	set_application_main_function(presentation_main);
	EXPECT_EQ(WinMain("", 1), 0);
	// The overrides are undone before the first ASSERT, which would return early and leave them
	// set for later tests.
	reset_shell_exit();
	set_program_directory_override(nullptr);
	platform_set_frame_read_back(false);

	ASSERT_TRUE(windowed_frame.presented);
	ASSERT_EQ(windowed_frame.width, 640);
	ASSERT_EQ(windowed_frame.height, 480);
	EXPECT_EQ(at(windowed_frame, 10, 10), 0xF800);
	EXPECT_EQ(at(windowed_frame, 100, 10), 0xF800);
	// The line ends at x = 100 inclusive, so 101 is background: blue 64 cut to five bits is 8.
	EXPECT_EQ(at(windowed_frame, 101, 10), 0x0008);
	EXPECT_EQ(at(windowed_frame, 210, 110), 0x07E0);
	EXPECT_EQ(at(windowed_frame, 639, 479), 0x0008);
	int text = 0;
	for (int y = 300; y < 312; y++)
		for (int x = 20; x < 68; x++)
			text += at(windowed_frame, x, y) == 0xFFFF;
	EXPECT_GT(text, 30);

	ASSERT_TRUE(full_screen_frame.presented);
	ASSERT_EQ(full_screen_frame.width, 800);
	ASSERT_EQ(full_screen_frame.height, 600);
	EXPECT_EQ(at(full_screen_frame, 50, 10), 0xF800);
	// Grey 64 becomes 8 << 11 | 16 << 5 | 8 = 0x4208.
	EXPECT_EQ(at(full_screen_frame, 799, 599), 0x4208);
}

}  // namespace
