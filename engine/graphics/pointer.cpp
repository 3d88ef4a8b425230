// The software mouse pointer and the save areas that put back what lay under it.

#include "engine/graphics/pointer.h"

#include <algorithm>
#include <utility>

#include "engine/graphics/display.h"
#include "engine/graphics/screens.h"
#include "engine/input/mouse.h"
#include "engine/platform/platform.h"
#include "engine/system/byte_reader.h"
#include "engine/system/fatal.h"

namespace {

struct pointer_save_area
{
	screen *save;
	int left, top, right, bottom;      // in the surface it was saved from
	int source_right, source_bottom;   // in the save screen
	int valid;
};

screen *pointer_screen = nullptr;
pointer_save_area current_save = {};
pointer_save_area spare_save = {};
int pointer_shown = 0;
int drawn_x = 0, drawn_y = 0;
int drawn = 0;

bool pointer_ready(void)
{
	return pointer_screen && ddraw.created && ddraw.primary_surface && ddraw.back_buffer;
}

// The pointer's rectangle at (x, y), cut at the 640 x 480 the mouse moves in.
void pointer_rectangle(int x, int y, int *left, int *top, int *right, int *bottom)
{
	*left = x;
	*top = y;
	*right = std::min(x + MOUSE_POINTER_WIDTH, 640);
	*bottom = std::min(y + MOUSE_POINTER_HEIGHT, 480);
}

void save_under_pointer(display_surface *surface, int x, int y, pointer_save_area *area)
{
	pointer_rectangle(x, y, &area->left, &area->top, &area->right, &area->bottom);
	area->source_right = area->right - area->left;
	area->source_bottom = area->bottom - area->top;
	area->valid = area->source_right > 0 && area->source_bottom > 0;
	if (area->valid)
		platform_blit_surface(surface, area->left, area->top, area->right, area->bottom,
			area->save->surface, 0, 0, area->source_right, area->source_bottom, false, 0);
}

void restore_under_pointer(display_surface *surface, const pointer_save_area &area)
{
	if (area.valid)
		platform_blit_surface(area.save->surface, 0, 0, area.source_right, area.source_bottom,
			surface, area.left, area.top, area.right, area.bottom, false, 0);
}

void blit_pointer(display_surface *surface, int x, int y)
{
	int left, top, right, bottom;
	pointer_rectangle(x, y, &left, &top, &right, &bottom);
	if (right > left && bottom > top)
		platform_blit_surface(pointer_screen->surface, 0, 0, right - left, bottom - top,
			surface, left, top, right, bottom, true, 0);
}

}  // namespace

void initialise_mouse_pointer(const std::uint8_t *image)
{
	// shown and hidden with the mouse pointer from now on
	set_mouse_pointer_display_functions(set_mouse_pointer_display_on, set_mouse_pointer_display_off);
	pointer_shown = get_mouse_pointer_on();
	screen *previous = get_active_screen();
	pointer_screen = create_screen(MOUSE_POINTER_WIDTH, MOUSE_POINTER_HEIGHT, 0);
	current_save = {};
	spare_save = {};
	current_save.save = create_screen(MOUSE_POINTER_WIDTH, MOUSE_POINTER_HEIGHT, 0);
	spare_save.save = create_screen(MOUSE_POINTER_WIDTH, MOUSE_POINTER_HEIGHT, 0);
	drawn = 0;

	// a lock that keeps failing would hang the start-up: give up after a while
	int attempts = 0;
	while (!lock_screen(pointer_screen))
	{
		if (++attempts >= MOUSE_POINTER_LOCK_ATTEMPTS)
			report_fatal_error("Unable to lock the mouse pointer screen");
		platform_sleep_milliseconds(100);
	}
	const std::uint8_t *pixels = image + MOUSE_POINTER_IMAGE_HEADER_SIZE;
	for (int y = 0; y < MOUSE_POINTER_HEIGHT; y++)
	{
		std::uint16_t *row = reinterpret_cast<std::uint16_t *>(reinterpret_cast<std::uint8_t *>(pointer_screen->data) + y * pointer_screen->pitch);
		for (int x = 0; x < MOUSE_POINTER_WIDTH; x++)
		{
			const std::uint8_t *p = pixels + (y * MOUSE_POINTER_WIDTH + x) * 2;
			row[x] = load_le_uint16(p);
		}
	}
	unlock_screen(pointer_screen);
	if (previous)
		set_active_screen(previous);
}

void set_mouse_pointer_display_on(void)
{
	pointer_shown = 1;
}

void set_mouse_pointer_display_off(void)
{
	pointer_shown = 0;
}

int get_mouse_pointer_display(void)
{
	return pointer_shown;
}

void update_mouse_pointer(void)
{
	int x = get_mouse_x(), y = get_mouse_y();
	if (!pointer_shown)
		return;
	if (drawn && x == drawn_x && y == drawn_y)
		return;
	draw_mouse_pointer_on_video_surface(x, y);
	drawn_x = x;
	drawn_y = y;
	drawn = 1;
}

void draw_mouse_pointer_on_video_surface(int x, int y)
{
	if (!pointer_shown || !pointer_ready())
		return;
	display_surface *primary = ddraw.primary_surface;
	restore_under_pointer(primary, current_save);
	save_under_pointer(primary, x, y, &current_save);
	blit_pointer(primary, x, y);
	platform_present_primary();
}

int flip_screen_with_mouse_pointer(void)
{
	int x = get_mouse_x(), y = get_mouse_y();
	if (!pointer_ready())
		return flip_screen();
	display_surface *back = ddraw.back_buffer;
	if (!pointer_shown)
	{
		// a pointer left in the buffer that comes back must not stay there
		int result = flip_screen();
		restore_under_pointer(back, current_save);
		current_save.valid = 0;
		return result;
	}
	save_under_pointer(back, x, y, &spare_save);
	blit_pointer(back, x, y);
	int result = flip_screen();
	// the buffer that is now the back buffer had the pointer drawn as current_save records
	restore_under_pointer(back, current_save);
	std::swap(current_save, spare_save);
	drawn_x = x;
	drawn_y = y;
	drawn = 1;
	return result;
}
