// The software pointer: drawn before a flip, moved on the front buffer, and what lay
// under it put back.

#include "engine/graphics/pointer.h"
#include "engine/input/mouse.h"
#include "tests/graphics/graphics_fixture.h"
#include "tests/support/test_support.h"

namespace {

// Black (transparent) where (x + y) is a multiple of 3.
std::uint16_t pointer_pixel(int x, int y)
{
	return (x + y) % 3 == 0 ? 0 : (std::uint16_t)(0x8000 | (y << 5) | x);
}

std::vector<std::uint8_t> make_pointer_image(void)
{
	std::vector<std::uint8_t> image(MOUSE_POINTER_IMAGE_SIZE, 0);
	for (int y = 0; y < MOUSE_POINTER_HEIGHT; y++)
		for (int x = 0; x < MOUSE_POINTER_WIDTH; x++)
		{
			std::uint16_t p = pointer_pixel(x, y);
			image[4 + (y * MOUSE_POINTER_WIDTH + x) * 2] = (std::uint8_t)p;
			image[5 + (y * MOUSE_POINTER_WIDTH + x) * 2] = (std::uint8_t)(p >> 8);
		}
	return image;
}

std::uint16_t surface_pixel(const display_surface *s, int x, int y)
{
	return s->pixels[y * s->pitch / 2 + x];
}

struct PointerTest : graphics_fixture
{
	void SetUp() override
	{
		open_display(640, 480);
		unlock_screen(main_screen);
		std::vector<std::uint8_t> image = make_pointer_image();
		initialise_mouse_pointer(image.data());
		set_mouse_pointer_display_on();
	}
	void TearDown() override
	{
		set_mouse_pointer_display_off();
		close_display();
	}

	// A frame of one colour drawn into the back buffer.
	void draw_frame(std::uint16_t value)
	{
		platform_fill_surface(ddraw.back_buffer, 0, 0, 640, 480, value);
	}

	// Pixels of the surface that differ from value: the pointer and nothing else.
	int count_not(const display_surface *s, std::uint16_t value)
	{
		int n = 0;
		for (int y = 0; y < s->height; y++)
			for (int x = 0; x < s->width; x++)
				n += surface_pixel(s, x, y) != value;
		return n;
	}

	void expect_pointer_at(const display_surface *s, int px, int py, std::uint16_t background)
	{
		for (int y = 0; y < MOUSE_POINTER_HEIGHT && py + y < 480; y++)
			for (int x = 0; x < MOUSE_POINTER_WIDTH && px + x < 640; x++)
			{
				std::uint16_t p = pointer_pixel(x, y);
				ASSERT_EQ(surface_pixel(s, px + x, py + y), p ? p : background) << x << "," << y;
			}
	}
};

// The mouse at (x, y), then the UI's frame or the pointer's update.
int flip_with_pointer_at(int x, int y)
{
	set_mouse_x(x);
	set_mouse_y(y);
	return flip_screen_with_mouse_pointer();
}

void move_pointer_to(int x, int y)
{
	set_mouse_x(x);
	set_mouse_y(y);
	update_mouse_pointer();
}

int pointer_opaque_pixels(int columns, int rows)
{
	int n = 0;
	for (int y = 0; y < rows; y++)
		for (int x = 0; x < columns; x++)
			n += pointer_pixel(x, y) != 0;
	return n;
}

TEST_F(PointerTest, FlipShowsThePointerAndLeavesNoGhostBehind)
{
	draw_frame(0x1111);
	flip_with_pointer_at(100, 100);
	expect_pointer_at(ddraw.primary_surface, 100, 100, 0x1111);
	EXPECT_EQ(count_not(ddraw.primary_surface, 0x1111), pointer_opaque_pixels(10, 20));

	draw_frame(0x2222);
	flip_with_pointer_at(100, 100);
	expect_pointer_at(ddraw.primary_surface, 100, 100, 0x2222);
	// the buffer that came back holds the first frame without its pointer
	EXPECT_EQ(count_not(ddraw.back_buffer, 0x1111), 0);

	// a UI frame that redraws nothing flips the same buffers again: still no ghost
	flip_with_pointer_at(100, 100);
	EXPECT_EQ(count_not(ddraw.back_buffer, 0x2222), 0);
	expect_pointer_at(ddraw.primary_surface, 100, 100, 0x1111);
}

TEST_F(PointerTest, MovingOnTheFrontBufferLeavesNoTrail)
{
	draw_frame(0x1111);
	flip_with_pointer_at(100, 100);
	move_pointer_to(200, 150);
	expect_pointer_at(ddraw.primary_surface, 200, 150, 0x1111);
	EXPECT_EQ(count_not(ddraw.primary_surface, 0x1111), pointer_opaque_pixels(10, 20));
	move_pointer_to(205, 152);
	move_pointer_to(205, 152);
	expect_pointer_at(ddraw.primary_surface, 205, 152, 0x1111);
	EXPECT_EQ(count_not(ddraw.primary_surface, 0x1111), pointer_opaque_pixels(10, 20));

	// then a UI frame: the buffer that comes back loses the pointer drawn on it
	draw_frame(0x2222);
	flip_with_pointer_at(300, 300);
	EXPECT_EQ(count_not(ddraw.back_buffer, 0x1111), 0);
	EXPECT_EQ(count_not(ddraw.primary_surface, 0x2222), pointer_opaque_pixels(10, 20));
}

TEST_F(PointerTest, PointerAtTheEdgesIsCut)
{
	draw_frame(0x1111);
	flip_with_pointer_at(0, 0);
	move_pointer_to(635, 470);
	expect_pointer_at(ddraw.primary_surface, 635, 470, 0x1111);
	EXPECT_EQ(count_not(ddraw.primary_surface, 0x1111), pointer_opaque_pixels(5, 10));
	move_pointer_to(10, 10);
	EXPECT_EQ(count_not(ddraw.primary_surface, 0x1111), pointer_opaque_pixels(10, 20));
	expect_pointer_at(ddraw.primary_surface, 10, 10, 0x1111);
}

TEST_F(PointerTest, HiddenPointerLeavesTheScreenAlone)
{
	set_mouse_pointer_display_off();
	EXPECT_EQ(get_mouse_pointer_display(), 0);
	draw_frame(0x1111);
	flip_with_pointer_at(100, 100);
	move_pointer_to(50, 50);
	EXPECT_EQ(count_not(ddraw.primary_surface, 0x1111), 0);
	EXPECT_EQ(count_not(ddraw.back_buffer, 0), 0);
}

TEST_F(PointerTest, HidingThePointerTakesItOutOfTheReturningBuffer)
{
	draw_frame(0x1111);
	flip_with_pointer_at(100, 100);
	set_mouse_pointer_display_off();
	draw_frame(0x2222);
	flip_with_pointer_at(100, 100);
	EXPECT_EQ(count_not(ddraw.primary_surface, 0x2222), 0);
	EXPECT_EQ(count_not(ddraw.back_buffer, 0x1111), 0);
}

TEST_F(PointerTest, OnceMadeThePointerShowsAndHidesWithTheMousePointer)
{
	set_mouse_pointer_off();
	EXPECT_EQ(get_mouse_pointer_display(), 0);
	set_mouse_pointer_on();
	EXPECT_EQ(get_mouse_pointer_display(), 1);
	// made again while the mouse pointer is on: shown at once
	std::vector<std::uint8_t> image = make_pointer_image();
	set_mouse_pointer_display_off();
	initialise_mouse_pointer(image.data());
	EXPECT_EQ(get_mouse_pointer_display(), 1);
	set_mouse_pointer_off();
	EXPECT_EQ(get_mouse_pointer_display(), 0);
}

TEST(PointerLock, AFailingLockEndsInAFatalError)
{
	// without a display device no surface locks
	deinitialise_direct_draw();
	std::vector<std::uint8_t> image = make_pointer_image();
	EXPECT_FATAL(initialise_mouse_pointer(image.data()), "Unable to lock the mouse pointer screen");
	deinitialise_screens();
}

}  // namespace
