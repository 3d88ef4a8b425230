#pragma once
// The software mouse pointer: a 10 x 20 image whose black pixels are transparent,
// drawn into the back buffer before a flip or moved directly on the front buffer.
// The position is the input layer's mouse position.

#include <cstdint>

enum
{
	MOUSE_POINTER_WIDTH = 10,
	MOUSE_POINTER_HEIGHT = 20,
	MOUSE_POINTER_IMAGE_HEADER_SIZE = 4,
	MOUSE_POINTER_IMAGE_SIZE = MOUSE_POINTER_IMAGE_HEADER_SIZE + MOUSE_POINTER_WIDTH * MOUSE_POINTER_HEIGHT * 2,
	MOUSE_POINTER_LOCK_ATTEMPTS = 10,
};

// A 4-byte header, then 20 rows of 10 little-endian 16-bit pixels in the display's format.
void initialise_mouse_pointer(const std::uint8_t *image);

void set_mouse_pointer_display_on(void);
void set_mouse_pointer_display_off(void);
int get_mouse_pointer_display(void);

void update_mouse_pointer(void);
void draw_mouse_pointer_on_video_surface(int x, int y);
int flip_screen_with_mouse_pointer(void);
