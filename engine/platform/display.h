#pragma once
// The display as the engine sees it: surfaces in CPU memory (always R5 G6 B5, or
// 16-bit depths), the flip chain of a primary and a back buffer, and presentation to
// the main window. No SDL type appears here.
//
// The 3D device reads a surface's pixels, pitch, width and height directly: the back
// buffer and the z-buffer are plain 16-bit memory. A flip swaps the memory of the
// primary and the back buffer, so read `pixels` again after every flip.

#include <cstdint>
#include <vector>

enum display_surface_kind
{
	DISPLAY_SURFACE_OFFSCREEN,
	DISPLAY_SURFACE_PRIMARY,
	DISPLAY_SURFACE_BACK_BUFFER,
	DISPLAY_SURFACE_ZBUFFER,
	DISPLAY_SURFACE_TEXTURE,
	NUM_DISPLAY_SURFACE_KINDS
};

extern const char *display_surface_kind_names[NUM_DISPLAY_SURFACE_KINDS + 1];

// Every colour surface is 565.
enum
{
	DISPLAY_RED_MASK = 0xF800,
	DISPLAY_GREEN_MASK = 0x07E0,
	DISPLAY_BLUE_MASK = 0x001F,
	DISPLAY_ALPHA_MASK = 0,
	DISPLAY_BITS_PER_PIXEL = 16,
	DISPLAY_MAX_SURFACE_SIZE = 8192,
};

struct display_surface
{
	std::uint16_t *pixels;   // width x height 16-bit values, rows pitch bytes apart
	int width;
	int height;
	int pitch;               // bytes
	int kind;                // display_surface_kind
	int video_memory;
	int lock_count;
};

// null when the size is out of range or memory runs out.
display_surface *platform_create_surface(int width, int height, int kind);
void platform_release_surface(display_surface *surface);

// Locks never fail and surfaces are never lost.
std::uint16_t *platform_lock_surface(display_surface *surface, int *pitch);
// false when the surface was not locked.
bool platform_unlock_surface(display_surface *surface);

// Fills x1 <= x < x2, y1 <= y < y2 with a 16-bit value, cut at the surface's edges.
void platform_fill_surface(display_surface *surface, int x1, int y1, int x2, int y2, std::uint16_t value);

// count pixels of one value, written a machine word at a time.
void platform_fill_pixels(std::uint16_t *to, int count, std::uint16_t value);

// Copies the source rectangle onto the destination rectangle (right and bottom
// exclusive), stretching when the sizes differ. With a colour key, source pixels of
// that value are not written. Both rectangles are cut at their surfaces' edges, the
// other side shrinking in proportion. false when a rectangle is empty or inverted.
bool platform_blit_surface(display_surface *source, int sx1, int sy1, int sx2, int sy2,
	display_surface *destination, int dx1, int dy1, int dx2, int dy2,
	bool use_colour_key, std::uint16_t colour_key);

// ---- the display device ----

struct platform_display_mode
{
	int width;
	int height;
	int bits_per_pixel;
};

// The one device: our software rasterizer.
const char *platform_get_display_device_name(void);
// Its identifier, the same on every run (kept in "game.cfg").
void platform_get_display_device_identifier(std::uint8_t identifier[16]);

// The modes offered, smallest first. Returns the count written (at most max).
int platform_get_display_modes(platform_display_mode *modes, int max);

// Makes a new primary and back buffer (and z-buffer when asked) of the mode's size and
// shows the window at that size, or full screen on the desktop with the frame scaled
// and its aspect kept. The previous surfaces are released. false when the size is out
// of range or the surfaces cannot be made; the previous mode then stays.
bool platform_set_display_mode(int width, int height, bool full_screen, bool with_zbuffer);
void platform_release_display_mode(void);

display_surface *platform_get_primary_surface(void);
display_surface *platform_get_back_buffer_surface(void);
display_surface *platform_get_zbuffer_surface(void);
bool platform_get_display_full_screen(void);

// Swaps the primary and the back buffer and hands the new front to the window thread.
bool platform_flip_display(void);

// The primary was drawn into directly (the mouse pointer): show it again.
void platform_present_primary(void);
