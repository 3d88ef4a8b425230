// The UI's drawing primitives. Everything writes into the locked active screen and is
// cut at its edges, whatever the caller's rectangle.

#include "engine/ui/ui_draw.h"

#include <algorithm>
#include <cstring>

#include "engine/graphics/2d_draw.h"
#include "engine/graphics/screens.h"
#include "engine/ui/ui_object.h"
#include "engine/system/byte_reader.h"

// Draws the UI's boxes, graphics and sprites into 16-bit screen memory. Boxes and rgb graphics
// pass through clip_relative_box, which cuts them to the viewport and screen and turns float
// corners into whole absolute pixels, and end in fill_screen_rectangle or copy_graphic_part. The
// sprite copies work on bare pointers and pitches and do no clipping. A draw needs an active
// screen with pixel data, which ui_target_lock sets up and undoes around it, and uses whatever
// origin set_ui_draw_origin stored last.
float ui_draw_origin_x;
float ui_draw_origin_y;

const colour ui_bevel_fill = {33, 49, 115, 0};
const colour ui_bevel_first_edge = {115, 148, 222, 0};
const colour ui_bevel_second_edge = {16, 24, 66, 0};
// Pressing reverses the shading. The first edge goes to the top and left: the lighter of the two
// when raised, the darker when pressed, so the box looks sunken.
const colour ui_bevel_pressed_fill = {148, 57, 0, 0};
const colour ui_bevel_pressed_first_edge = {82, 33, 0, 0};
const colour ui_bevel_pressed_second_edge = {255, 156, 82, 0};
const colour ui_panel_fill = {0, 0, 35, 0};
const colour ui_panel_light_edge = {100, 100, 100, 0};
const colour ui_panel_dark_edge = {75, 75, 75, 0};
const colour ui_highlight_colour = {255, 255, 255, 0};

namespace {

bool screen_ready(void)
{
	return active_screen && active_screen->data;
}

std::uint16_t *screen_row(int y)
{
	return reinterpret_cast<std::uint16_t *>(reinterpret_cast<std::uint8_t *>(active_screen->data) + (std::size_t)y * active_screen->pitch);
}

const std::uint16_t *graphic_pixels(const void *graphic)
{
	return reinterpret_cast<const std::uint16_t *>(static_cast<const std::uint8_t *>(graphic) + 4);
}

const std::uint8_t *graphic_alpha(const void *graphic)
{
	return static_cast<const std::uint8_t *>(graphic) + 4 + (std::size_t)get_ui_graphic_width(graphic) * get_ui_graphic_height(graphic) * 2;
}

// A rectangle relative to the origin clipped and made absolute, with which sides
// survived the clipping.
struct clipped_box
{
	int x1, y1, x2, y2;
	bool left, top, right, bottom;
};

// Clips first and adds the origin afterwards, as clip_ui_rectangle works in relative coordinates.
// The resulting corners are inclusive, so a width is x2 - x1 + 1.
clipped_box clip_relative_box(float x1, float y1, float x2, float y2)
{
	float cx1 = x1, cy1 = y1, cx2 = x2, cy2 = y2;
	clip_ui_rectangle(&cx1, &cy1, &cx2, &cy2);
	clipped_box box;
	// Exact float comparison works because the clipper writes a corner only when it moves it. A
	// side that moved was cut, and draw_box_edges then leaves out its edge instead of drawing a
	// border along the viewport.
	box.left = cx1 == x1;
	box.top = cy1 == y1;
	box.right = cx2 == x2;
	box.bottom = cy2 == y2;
	box.x1 = (int)(cx1 + ui_draw_origin_x);
	box.y1 = (int)(cy1 + ui_draw_origin_y);
	box.x2 = (int)(cx2 + ui_draw_origin_x);
	box.y2 = (int)(cy2 + ui_draw_origin_y);
	return box;
}

// The bottom and right edges start a pixel in, so the bottom-left and top-right corners keep the
// top_left colour.
void draw_box_edges(const clipped_box &b, colour top_left, colour bottom_right)
{
	if (b.top)
		fill_screen_rectangle(b.x1, b.y1, b.x2, b.y1, top_left);
	if (b.left)
		fill_screen_rectangle(b.x1, b.y1, b.x1, b.y2, top_left);
	if (b.bottom)
		fill_screen_rectangle(b.x1 + 1, b.y2, b.x2, b.y2, bottom_right);
	if (b.right)
		fill_screen_rectangle(b.x2, b.y1 + 1, b.x2, b.y2, bottom_right);
}

// Copies a part of a graphic (colour plane) to the screen, cut at both.
void copy_graphic_part(const void *graphic, int source_x, int source_y, int x, int y, int width, int height)
{
	if (!graphic || !screen_ready())
		return;
	int gw = get_ui_graphic_width(graphic), gh = get_ui_graphic_height(graphic);
	// A negative start moves the destination and shrinks the copy by the same amount: source_x -3,
	// x 10 and width 20 become 0, 13 and 17. Such starts can come from boxes right of or below the
	// viewport, which the clipper collapses onto its border; their size then drops to zero or
	// less.
	if (source_x < 0) { x -= source_x; width += source_x; source_x = 0; }
	if (source_y < 0) { y -= source_y; height += source_y; source_y = 0; }
	if (x < 0) { source_x -= x; width += x; x = 0; }
	if (y < 0) { source_y -= y; height += y; y = 0; }
	// The test below must follow these limits, since a negative width would become huge when cast
	// to size_t for memcpy.
	width = std::min({width, gw - source_x, active_screen->width - x});
	height = std::min({height, gh - source_y, active_screen->height - y});
	if (width <= 0 || height <= 0)
		return;
	const std::uint16_t *pixels = graphic_pixels(graphic);
	for (int row = 0; row < height; row++)
		std::memcpy(screen_row(y + row) + x, pixels + (std::size_t)(source_y + row) * gw + source_x, (std::size_t)width * 2);
}

// Moves source towards screen_value by alpha/255, rounded to nearest. Division truncates towards
// zero, so negative differences are rounded by magnitude: for source 31, screen 0 and alpha 128, d
// is -3968, 4095 / 255 gives 16 and the result is 15.
int blend_channel(int source, int screen_value, int alpha)
{
	int d = (screen_value - source) * alpha;
	return source + (d >= 0 ? (d + 127) / 255 : -((-d + 127) / 255));
}

}  // namespace

std::uint16_t blend_ui_pixel(std::uint16_t source, std::uint16_t screen_pixel, int alpha)
{
	// Up to 8 counts as opaque and from 248 as fully transparent. The drawing loops test the same
	// 248 to avoid writing pixels that would not change.
	if (alpha <= 8)
		return source;
	if (alpha >= 248)
		return screen_pixel;
	int r = blend_channel(source >> 11, screen_pixel >> 11, alpha);
	int g = blend_channel((source >> 5) & 0x3f, (screen_pixel >> 5) & 0x3f, alpha);
	int b = blend_channel(source & 0x1f, screen_pixel & 0x1f, alpha);
	return (std::uint16_t)((r << 11) | (g << 5) | b);
}

int get_ui_graphic_width(const void *graphic)
{
	const std::uint8_t *b = static_cast<const std::uint8_t *>(graphic);
	return load_le_uint16(b);
}

int get_ui_graphic_height(const void *graphic)
{
	const std::uint8_t *b = static_cast<const std::uint8_t *>(graphic);
	return load_le_uint16(b + 2);
}

void set_ui_draw_origin(float x, float y)
{
	ui_draw_origin_x = x;
	ui_draw_origin_y = y;
}

// Each axis ends with its low corner no greater than its high one, even for a rectangle wholly
// outside, which collapses onto the border; the order of the steps ensures this. With origin 100,
// a viewport of 0 to 639 and a 640-pixel screen, x from -150 to 700 becomes -100 to 539, or 0 to
// 639 on screen.
int clip_ui_rectangle(float *x1, float *y1, float *x2, float *y2)
{
	float ox = ui_draw_origin_x, oy = ui_draw_origin_y;
	float screen_width = active_screen ? (float)active_screen->width : 0.0f;
	float screen_height = active_screen ? (float)active_screen->height : 0.0f;
	int changed = 0;
	auto raise = [&changed](float *v, float limit) { if (*v < limit) { *v = limit; changed = 1; } };
	auto lower = [&changed](float *v, float limit) { if (*v > limit) { *v = limit; changed = 1; } };

	raise(x1, clip_rectangle.x_min - ox);
	raise(x1, -ox);
	raise(x2, *x1);
	lower(x2, clip_rectangle.x_max - ox);
	lower(x2, screen_width - ox - 1);
	lower(x1, *x2);

	raise(y1, clip_rectangle.y_min - oy);
	raise(y1, -oy);
	raise(y2, *y1);
	lower(y2, clip_rectangle.y_max - oy);
	lower(y2, screen_height - oy - 1);
	lower(y1, *y2);
	return changed;
}

void draw_ui_bevel_box(float x1, float y1, float x2, float y2, int pressed)
{
	if (!screen_ready())
		return;
	// The corners come in absolute, so the origin is subtracted here for clip_relative_box to add
	// again.
	clipped_box b = clip_relative_box(x1 - ui_draw_origin_x, y1 - ui_draw_origin_y, x2 - ui_draw_origin_x, y2 - ui_draw_origin_y);
	// Three pixels each way are the least that leaves fill between two edges; anything smaller is
	// not drawn.
	if (b.x2 - b.x1 < 2 || b.y2 - b.y1 < 2)
		return;
	fill_screen_rectangle(b.x1, b.y1, b.x2, b.y2, pressed ? ui_bevel_pressed_fill : ui_bevel_fill);
	if (pressed)
		draw_box_edges(b, ui_bevel_pressed_first_edge, ui_bevel_pressed_second_edge);
	else
		draw_box_edges(b, ui_bevel_first_edge, ui_bevel_second_edge);
}

void draw_ui_panel_box(float x1, float y1, float x2, float y2)
{
	if (!screen_ready())
		return;
	clipped_box b = clip_relative_box(x1, y1, x2, y2);
	if (b.x2 - b.x1 < 2 || b.y2 - b.y1 < 2)
		return;
	fill_screen_rectangle(b.x1, b.y1, b.x2, b.y2, ui_panel_fill);
	draw_box_edges(b, ui_panel_light_edge, ui_panel_dark_edge);
}

// object and object->data are read without a test, so both must be set.
void draw_ui_object_background(ui_object *object, float x1, float y1, float x2, float y2)
{
	const void *graphic = object->data->graphic;
	if (graphic && get_ui_object_graphic_type(object) == UI_GRAPHIC_RGB)
		draw_ui_rgb_graphic(x1, y1, x2, y2, graphic);
	else
		draw_ui_panel_box(x1, y1, x2, y2);
}

void draw_ui_highlight_frame(float x1, float y1, float x2, float y2)
{
	if (!screen_ready())
		return;
	clipped_box b = clip_relative_box(x1, y1, x2, y2);
	// Draws edges only, so the inside stays visible. The height test is stricter than the width
	// test: three columns are enough, but four rows are needed.
	if (b.x2 - b.x1 < 2 || b.y2 - b.y1 <= 2)
		return;
	draw_box_edges(b, ui_highlight_colour, ui_highlight_colour);
}

void draw_ui_rgb_graphic(float x1, float y1, float x2, float y2, const void *graphic)
{
	if (!graphic || !screen_ready())
		return;
	clipped_box b = clip_relative_box(x1, y1, x2, y2);
	if (b.x2 - b.x1 < 2 || b.y2 - b.y1 < 2)
		return;
	// How far clipping moved the corner, used as the start inside the graphic so that the picture
	// stays in place. With x1 10 and origin -30 the box starts at -20, is cut to 0, and copying
	// begins at source column 20.
	int offset_x = b.x1 - (int)(x1 + ui_draw_origin_x);
	int offset_y = b.y1 - (int)(y1 + ui_draw_origin_y);
	copy_graphic_part(graphic, offset_x, offset_y, b.x1, b.y1, b.x2 - b.x1 + 1, b.y2 - b.y1 + 1);
}

// source_x and source_y choose the graphic pixel that belongs at the unclipped corner. Boxes one
// pixel wide or high are drawn too, unlike in draw_ui_rgb_graphic.
void draw_rgb_graphic_area(float x1, float y1, float x2, float y2, float source_x, float source_y, const void *graphic)
{
	if (!graphic || !screen_ready())
		return;
	clipped_box b = clip_relative_box(x1, y1, x2, y2);
	if (b.x2 < b.x1 || b.y2 < b.y1)
		return;
	int sx = (int)source_x + b.x1 - (int)(x1 + ui_draw_origin_x);
	int sy = (int)source_y + b.y1 - (int)(y1 + ui_draw_origin_y);
	copy_graphic_part(graphic, sx, sy, b.x1, b.y1, b.x2 - b.x1 + 1, b.y2 - b.y1 + 1);
}

// The alpha plane is not read, so the pixels land opaque.
void draw_rgb_alpha_graphic_area(float x1, float y1, float x2, float y2, float source_x, float source_y, const void *graphic)
{
	// the colour plane leads the rgb_alpha layout just as in rgb
	draw_rgb_graphic_area(x1, y1, x2, y2, source_x, source_y, graphic);
}

// Uses neither the origin nor the viewport. The size comes from the graphic's header, so the
// second corner is ignored.
void draw_rgb_alpha_graphic(float x1, float y1, float, float, const void *graphic)
{
	if (!graphic || !screen_ready())
		return;
	int gw = get_ui_graphic_width(graphic), gh = get_ui_graphic_height(graphic);
	int left = (int)x1, top = (int)y1;
	const std::uint16_t *pixels = graphic_pixels(graphic);
	const std::uint8_t *alpha = graphic_alpha(graphic);
	// The range of graphic pixels that fall on the screen. With left -10 and a width of 32,
	// columns 10 to 31 land on screen columns 0 to 21.
	int sx1 = std::max(0, -left), sy1 = std::max(0, -top);
	int sx2 = std::min(gw, active_screen->width - left), sy2 = std::min(gh, active_screen->height - top);
	for (int sy = sy1; sy < sy2; sy++)
	{
		std::uint16_t *row = screen_row(top + sy) + left;
		const std::uint16_t *source = pixels + (std::size_t)sy * gw;
		const std::uint8_t *a = alpha + (std::size_t)sy * gw;
		for (int sx = sx1; sx < sx2; sx++)
			if (a[sx] < 248)
				row[sx] = blend_ui_pixel(source[sx], row[sx], a[sx]);
	}
}

void draw_ui_memory_screen(ui_object *object, float x1, float y1, float x2, float y2, int width, int height, int, int transparent)
{
	screen *memory = get_ui_object_memory_graphic(object);
	if (!memory || !screen_ready())
		return;
	clipped_box b = clip_relative_box(x1, y1, x2, y2);
	int offset_x = b.x1 - (int)(x1 + ui_draw_origin_x);
	int offset_y = b.y1 - (int)(y1 + ui_draw_origin_y);
	int w = std::min({b.x2 - b.x1 + 1, width - offset_x, memory->width - offset_x});
	int h = std::min({b.y2 - b.y1 + 1, height - offset_y, memory->height - offset_y});
	if (w <= 0 || h <= 0)
		return;
	// Noted before locking, so that a lock the caller already holds survives this draw. The memory
	// screen's data is read only after lock_screen succeeds.
	int was_locked = memory->locked;
	if (!lock_screen(memory))
		return;
	const std::uint16_t *source = reinterpret_cast<const std::uint16_t *>(reinterpret_cast<const std::uint8_t *>(memory->data) + (std::size_t)offset_y * memory->pitch) + offset_x;
	std::uint16_t *destination = screen_row(b.y1) + b.x1;
	if (transparent)
		copy_sprite_transparent(0, 0, w - 1, h - 1, active_screen->pitch, memory->pitch, source, destination);
	else
		copy_screen_rectangle(w, h, active_screen->pitch, memory->pitch, source, destination);
	if (!was_locked)
		unlock_screen(memory);
}

// Goes row by row because the pitches may differ. memcpy requires that source and destination do
// not overlap.
void copy_screen_rectangle(int width, int height, int destination_pitch, int source_pitch, const std::uint16_t *source, std::uint16_t *destination)
{
	for (int y = 0; y < height; y++)
		std::memcpy(reinterpret_cast<std::uint8_t *>(destination) + (std::size_t)y * destination_pitch,
			reinterpret_cast<const std::uint8_t *>(source) + (std::size_t)y * source_pitch, (std::size_t)width * 2);
}

namespace {

// Nearest-pixel scaling between two inclusive rectangles. Nothing is clipped, so the caller must
// keep both inside their buffers.
void copy_scaled(int sx1, int sy1, int sx2, int sy2, int source_pitch, int dx1, int dy1, int dx2, int dy2, int destination_pitch,
	const std::uint16_t *source, std::uint16_t *destination, bool transparent)
{
	int dw = dx2 - dx1 + 1, dh = dy2 - dy1 + 1;
	int sw = sx2 - sx1 + 1, sh = sy2 - sy1 + 1;
	if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0)
		return;
	// Source steps in 16.16 fixed point, rounded down so that the last sample stays inside the
	// source. Scaling 10 columns to 4 gives a step of 2.5 and reads columns 0, 2, 5 and 7.
	int step_x = (int)(((std::int64_t)sw << 16) / dw);
	int step_y = (int)(((std::int64_t)sh << 16) / dh);
	int v = 0;
	for (int y = 0; y < dh; y++, v += step_y)
	{
		const std::uint16_t *srow = reinterpret_cast<const std::uint16_t *>(reinterpret_cast<const std::uint8_t *>(source) + (std::size_t)(sy1 + (v >> 16)) * source_pitch) + sx1;
		std::uint16_t *drow = reinterpret_cast<std::uint16_t *>(reinterpret_cast<std::uint8_t *>(destination) + (std::size_t)(dy1 + y) * destination_pitch) + dx1;
		int u = 0;
		for (int x = 0; x < dw; x++, u += step_x)
		{
			std::uint16_t p = srow[u >> 16];
			if (!transparent || p)
				drow[x] = p;
		}
	}
}

}  // namespace

void copy_sprite_scaled(int source_x1, int source_y1, int source_x2, int source_y2, int source_pitch,
	int destination_x1, int destination_y1, int destination_x2, int destination_y2, int destination_pitch,
	const std::uint16_t *source, std::uint16_t *destination)
{
	copy_scaled(source_x1, source_y1, source_x2, source_y2, source_pitch, destination_x1, destination_y1, destination_x2,
		destination_y2, destination_pitch, source, destination, false);
}

void copy_sprite_scaled_transparent(int source_x1, int source_y1, int source_x2, int source_y2, int source_pitch,
	int destination_x1, int destination_y1, int destination_x2, int destination_y2, int destination_pitch,
	const std::uint16_t *source, std::uint16_t *destination)
{
	copy_scaled(source_x1, source_y1, source_x2, source_y2, source_pitch, destination_x1, destination_y1, destination_x2,
		destination_y2, destination_pitch, source, destination, true);
}

void copy_sprite_transparent(int x1, int y1, int x2, int y2, int destination_pitch, int source_pitch,
	const std::uint16_t *source, std::uint16_t *destination)
{
	int width = x2 - x1 + 1, height = y2 - y1 + 1;
	for (int y = 0; y < height; y++)
	{
		const std::uint16_t *s = reinterpret_cast<const std::uint16_t *>(reinterpret_cast<const std::uint8_t *>(source) + (std::size_t)y * source_pitch);
		std::uint16_t *d = reinterpret_cast<std::uint16_t *>(reinterpret_cast<std::uint8_t *>(destination) + (std::size_t)y * destination_pitch);
		for (int x = 0; x < width; x++)
			if (s[x])
				d[x] = s[x];
	}
}

ui_target_lock::ui_target_lock(ui_object *object) : saved_active(active_screen), target(nullptr), was_locked(0), locked(0)
{
	target = get_ui_object_target_screen(object);
	if (!target)
		target = main_screen;
	if (!target)
		return;
	// The target becomes active even if locking it fails; locked records the outcome for the
	// destructor.
	set_active_screen(target);
	was_locked = target->locked;
	locked = lock_screen(target);
}

// Unlocks only what this object locked, so a nested lock on the same screen leaves the outer one
// in force. Nested objects must end in reverse order for the right active screen to return.
ui_target_lock::~ui_target_lock()
{
	if (target && locked && !was_locked)
		unlock_screen(target);
	if (saved_active)
		set_active_screen(saved_active);
	else
		active_screen = nullptr;
}
