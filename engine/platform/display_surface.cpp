// Surfaces in CPU memory and the blitter's fills and copies.

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/platform/display.h"
#include "engine/platform/display_internal.h"

// Allocates 16-bit surfaces and fills, copies and stretches them on the CPU. Fills and blits find
// their rows through surface_row, which steps by the pitch in bytes because rows may be padded
// past the width. They cut their rectangles to the surfaces before writing, and hold the
// presentation lock when the target is the primary, so that the window thread does not upload a
// half-done operation. Locks from platform_lock_surface are only counted and take no mutex.
const char *display_surface_kind_names[NUM_DISPLAY_SURFACE_KINDS + 1] = {
	"DISPLAY_SURFACE_OFFSCREEN", "DISPLAY_SURFACE_PRIMARY", "DISPLAY_SURFACE_BACK_BUFFER",
	"DISPLAY_SURFACE_ZBUFFER", "DISPLAY_SURFACE_TEXTURE", "NUM_DISPLAY_SURFACE_KINDS",
};

display_surface *platform_create_surface(int width, int height, int kind)
{
	if (width < 1 || height < 1 || width > DISPLAY_MAX_SURFACE_SIZE || height > DISPLAY_MAX_SURFACE_SIZE)
		return nullptr;
	if (kind < 0 || kind >= NUM_DISPLAY_SURFACE_KINDS)
		return nullptr;
	// rows start on 64-byte lines so that row copies and fills stream
	int pitch = (width * 2 + 63) & ~63;
	// A width of 801 needs 1602 bytes and gets a pitch of 1664. The total is then a multiple of 64
	// too, as aligned_alloc may require.
	std::size_t bytes = (std::size_t)pitch * (std::size_t)height;
	void *memory = std::aligned_alloc(64, bytes);
	if (!memory)
		return nullptr;
	std::memset(memory, 0, bytes);
	display_surface *s = new display_surface{};
	s->pixels = static_cast<std::uint16_t *>(memory);
	s->width = width;
	s->height = height;
	s->pitch = pitch;
	s->kind = kind;
	s->video_memory = kind == DISPLAY_SURFACE_PRIMARY || kind == DISPLAY_SURFACE_BACK_BUFFER;
	s->lock_count = 0;
	return s;
}

void platform_release_surface(display_surface *surface)
{
	if (!surface)
		return;
	// Flips exchange pixels between surfaces, so this may be memory made for the other one; each
	// block still has one owner and is freed once.
	std::free(surface->pixels);
	delete surface;
}

std::uint16_t *platform_lock_surface(display_surface *surface, int *pitch)
{
	surface->lock_count++;
	if (pitch)
		*pitch = surface->pitch;
	return surface->pixels;
}

bool platform_unlock_surface(display_surface *surface)
{
	if (surface->lock_count <= 0)
		return false;
	surface->lock_count--;
	return true;
}

static inline std::uint16_t *surface_row(display_surface *s, int y)
{
	return reinterpret_cast<std::uint16_t *>(reinterpret_cast<std::uint8_t *>(s->pixels) + (std::size_t)y * s->pitch);
}

void platform_fill_pixels(std::uint16_t *to, int count, std::uint16_t value)
{
	// eight pixels a store once aligned, as a block fill does
	typedef std::uint16_t eight_pixels __attribute__((vector_size(16)));
	// Single pixels up to a 16-byte boundary, which the vector stores need: an address ending in 6
	// takes five of them.
	while (count > 0 && (reinterpret_cast<std::uintptr_t>(to) & 15))
	{
		*to++ = value;
		count--;
	}
	eight_pixels eight = {value, value, value, value, value, value, value, value};
	for (; count >= 32; count -= 32, to += 32)
	{
		reinterpret_cast<eight_pixels *>(to)[0] = eight;
		reinterpret_cast<eight_pixels *>(to)[1] = eight;
		reinterpret_cast<eight_pixels *>(to)[2] = eight;
		reinterpret_cast<eight_pixels *>(to)[3] = eight;
	}
	// What the 32-pixel loop left: 45 aligned pixels are one round of 32, one store of 8 and 5
	// single pixels.
	for (; count >= 8; count -= 8, to += 8)
		*reinterpret_cast<eight_pixels *>(to) = eight;
	while (count-- > 0)
		*to++ = value;
}

void platform_fill_surface(display_surface *surface, int x1, int y1, int x2, int y2, std::uint16_t value)
{
	if (!surface)
		return;
	x1 = std::max(x1, 0);
	y1 = std::max(y1, 0);
	x2 = std::min(x2, surface->width);
	y2 = std::min(y2, surface->height);
	if (x1 >= x2 || y1 >= y2)
		return;
	presentation_guard guard(surface);
	int count = x2 - x1;
	for (int y = y1; y < y2; y++)
		platform_fill_pixels(surface_row(surface, y) + x1, count, value);
}

bool platform_blit_surface(display_surface *source, int sx1, int sy1, int sx2, int sy2,
	display_surface *destination, int dx1, int dy1, int dx2, int dy2,
	bool use_colour_key, std::uint16_t colour_key)
{
	if (!source || !destination)
		return false;
	int sw = sx2 - sx1, sh = sy2 - sy1, dw = dx2 - dx1, dh = dy2 - dy1;
	// Tested before any cutting, so an empty or inverted rectangle fails, while a proper one that
	// lies wholly outside returns true and draws nothing.
	if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0)
		return false;
	presentation_guard guard(destination);

	if (sw == dw && sh == dh)
	{
		// cut both rectangles by the same amounts
		int left = std::max({0, -sx1, -dx1});
		int top = std::max({0, -sy1, -dy1});
		// Each side is cut by the largest overhang of either rectangle. A 64-wide copy to dx1 =
		// -10 loses 10 columns on the left: source column sx1 + 10 lands in column 0 and 54
		// remain.
		int right = std::max({0, sx2 - source->width, dx2 - destination->width});
		int bottom = std::max({0, sy2 - source->height, dy2 - destination->height});
		int w = sw - left - right, h = sh - top - bottom;
		if (w <= 0 || h <= 0)
			return true;
		sx1 += left; dx1 += left; sy1 += top; dy1 += top;
		// rows in the order that keeps an overlapping copy on one surface intact
		bool upward = source == destination && dy1 > sy1;
		for (int i = 0; i < h; i++)
		{
			// Moving down on one surface, the last row goes first; from the top, the copy would
			// overwrite source rows it has yet to read.
			int r = upward ? h - 1 - i : i;
			const std::uint16_t *from = surface_row(source, sy1 + r) + sx1;
			std::uint16_t *to = surface_row(destination, dy1 + r) + dx1;
			if (!use_colour_key)
				std::memmove(to, from, (std::size_t)w * 2);
			else
				for (int x = 0; x < w; x++)
					if (from[x] != colour_key)
						to[x] = from[x];
		}
		return true;
	}

	// stretch: each destination pixel takes the source pixel under its position
	int x_begin = std::max(dx1, 0), x_end = std::min(dx2, destination->width);
	int y_begin = std::max(dy1, 0), y_end = std::min(dy2, destination->height);
	static thread_local std::vector<int> column_map;
	column_map.clear();
	int first_column = x_end;
	for (int x = x_begin; x < x_end; x++)
	{
		// Measured from the uncut dx1, so cutting does not shift the picture. Stretching 2 pixels
		// to 4 reads source columns 0, 0, 1, 1. The product is 64-bit because it can exceed an
		// int.
		int sx = sx1 + (int)(((std::int64_t)(x - dx1) * sw) / dw);
		// the mapping only grows: keep the run of columns that read inside the source
		if (sx < 0)
			continue;
		if (sx >= source->width)
			break;
		if (first_column == x_end)
			first_column = x;
		column_map.push_back(sx);
	}
	int columns = (int)column_map.size();
	if (columns == 0 || y_begin >= y_end)
		return true;
	const int *map = column_map.data();
	for (int y = y_begin; y < y_end; y++)
	{
		int sy = sy1 + (int)(((std::int64_t)(y - dy1) * sh) / dh);
		if (sy < 0 || sy >= source->height)
			continue;
		const std::uint16_t *from = surface_row(source, sy);
		// Starts at the first column with a source pixel, so that to[i] pairs with map[i].
		std::uint16_t *to = surface_row(destination, y) + first_column;
		if (!use_colour_key)
			for (int i = 0; i < columns; i++)
				to[i] = from[map[i]];
		else
			for (int i = 0; i < columns; i++)
			{
				std::uint16_t p = from[map[i]];
				if (p != colour_key)
					to[i] = p;
			}
	}
	return true;
}
