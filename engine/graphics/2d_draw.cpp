// Software 2D drawing: the clip rectangle, pixels, lines, triangles, circles and stipples.

#include "engine/graphics/2d_draw.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/graphics/screens.h"

// Draws 2D shapes in software straight into the 16-bit pixels of active_screen, within the bounds
// kept in clip_rectangle. Points, lines and circles turn the colour into a pixel value once and
// store it through screen_row. Polygons are gathered in a point_list, tested and clipped against
// the float rectangle, split into a fan and passed to rasterise_triangle, which hands out one span
// per row. The mask triangles share that rasteriser but use a span writer that fills mask_buffer
// instead. Plain lines are bounded by the surface alone, so a caller who wants the viewport
// respected runs clip_2d_line first.
clip_rectangle_record clip_rectangle = {0, 0, 639.999f, 479.999f, 0, 0, 639, 479};

// One word per row, with the top bit leftmost. The default is a checkerboard: 0xAAAAAAAA sets the
// even columns on even rows, and 0x55555555 the odd columns on odd rows.
std::uint32_t stipple_pattern[32] = {
	0xAAAAAAAA, 0x55555555, 0xAAAAAAAA, 0x55555555, 0xAAAAAAAA, 0x55555555, 0xAAAAAAAA, 0x55555555,
	0xAAAAAAAA, 0x55555555, 0xAAAAAAAA, 0x55555555, 0xAAAAAAAA, 0x55555555, 0xAAAAAAAA, 0x55555555,
	0xAAAAAAAA, 0x55555555, 0xAAAAAAAA, 0x55555555, 0xAAAAAAAA, 0x55555555, 0xAAAAAAAA, 0x55555555,
	0xAAAAAAAA, 0x55555555, 0xAAAAAAAA, 0x55555555, 0xAAAAAAAA, 0x55555555, 0xAAAAAAAA, 0x55555555,
};

void set_viewport(float x_min, float y_min, float x_max, float y_max)
{
	clip_rectangle.x_min = x_min;
	clip_rectangle.y_min = y_min;
	clip_rectangle.x_max = x_max;
	clip_rectangle.y_max = y_max;
	// The integer copies are inclusive limits, cut towards zero: a maximum of 639.999 gives 639,
	// the last column of a 640-wide screen.
	clip_rectangle.ix_min = (int)x_min;
	clip_rectangle.iy_min = (int)y_min;
	clip_rectangle.ix_max = (int)x_max;
	clip_rectangle.iy_max = (int)y_max;
}

void set_stipple_pattern(const std::uint8_t pattern[128])
{
	// rows as the file stores them: 32-bit little-endian words
	for (int i = 0; i < 32; i++)
		stipple_pattern[i] = (std::uint32_t)pattern[i * 4] | ((std::uint32_t)pattern[i * 4 + 1] << 8)
			| ((std::uint32_t)pattern[i * 4 + 2] << 16) | ((std::uint32_t)pattern[i * 4 + 3] << 24);
}

// ---- pixels ----

namespace {

inline std::uint16_t *screen_row(int y)
{
	// The pitch counts bytes, so the row offset is added to a byte pointer before the cast back to
	// 16-bit pixels.
	return reinterpret_cast<std::uint16_t *>(reinterpret_cast<std::uint8_t *>(active_screen->data) + (std::size_t)y * active_screen->pitch);
}

inline bool screen_ready(void)
{
	return active_screen && active_screen->data;
}

inline bool on_screen(int x, int y)
{
	// As unsigned, a negative coordinate becomes a huge number, so one comparison rejects both
	// ends of the range.
	return (unsigned)x < (unsigned)active_screen->width && (unsigned)y < (unsigned)active_screen->height;
}

inline void plot(int x, int y, std::uint16_t pixel)
{
	if (on_screen(x, y))
		screen_row(y)[x] = pixel;
}

inline bool in_clip_rectangle(int x, int y)
{
	return x >= clip_rectangle.ix_min && x <= clip_rectangle.ix_max && y >= clip_rectangle.iy_min && y <= clip_rectangle.iy_max;
}

// The integer clip rectangle cut to the active screen; false when nothing is left.
bool get_drawable_rectangle(int *x_min, int *y_min, int *x_max, int *y_max)
{
	*x_min = std::max(clip_rectangle.ix_min, 0);
	*y_min = std::max(clip_rectangle.iy_min, 0);
	*x_max = std::min(clip_rectangle.ix_max, active_screen->width - 1);
	*y_max = std::min(clip_rectangle.iy_max, active_screen->height - 1);
	// All four limits are inclusive. The caller must have passed screen_ready first, because the
	// surface size is read without a check.
	return *x_min <= *x_max && *y_min <= *y_max;
}

inline bool stipple_bit(int x, int y)
{
	// The pattern is tied to screen coordinates and repeats every 32 pixels, so neighbouring
	// shapes line up. Column 33 gives 33 & 31 = 1, which reads bit 30.
	return (stipple_pattern[y & 31] >> (31 - (x & 31))) & 1;
}

}  // namespace

void set_pixel(int x, int y, colour c)
{
	if (screen_ready())
		plot(x, y, convert_colour_to_pixel(c));
}

void set_clipped_pixel(int x, int y, colour c)
{
	// plot still checks the surface, because the viewport may reach beyond it.
	if (screen_ready() && in_clip_rectangle(x, y))
		plot(x, y, convert_colour_to_pixel(c));
}

void set_raw_pixel(int x, int y, std::uint16_t pixel)
{
	if (screen_ready())
		plot(x, y, pixel);
}

std::uint16_t get_raw_pixel(int x, int y)
{
	// A read outside the surface gives 0, which a caller cannot tell from a stored pixel of 0.
	if (!screen_ready() || !on_screen(x, y))
		return 0;
	return screen_row(y)[x];
}

void get_pixel_colour(int x, int y, std::uint8_t *red, std::uint8_t *green, std::uint8_t *blue, std::uint8_t *alpha)
{
	colour c = convert_pixel_to_colour(get_raw_pixel(x, y));
	*red = c.red;
	*green = c.green;
	*blue = c.blue;
	*alpha = c.alpha;
}

void fill_viewport(colour c)
{
	fill_screen_rectangle(clip_rectangle.ix_min, clip_rectangle.iy_min, clip_rectangle.ix_max, clip_rectangle.iy_max, c);
}

// ---- lines ----

namespace {

// Sets the width of a line across its direction: one, two or three pixels.
enum line_extra
{
	LINE_EXTRA_NONE,
	LINE_EXTRA_ONE_SIDE,
	LINE_EXTRA_BOTH_SIDES,
};

// Steps along the longer axis, and sideways when the error runs out. From (0,0) to (4,2) the error
// starts at 2 and loses 2 per pixel; falling below 1 moves y on and gives back 4. The pixels are
// (0,0), (1,1), (2,1), (3,2) and (4,2).
void draw_bresenham_line(int x1, int y1, int x2, int y2, std::uint16_t pixel, int extra, bool last_point)
{
	if (!screen_ready())
		return;
	int dx = x2 - x1, dy = y2 - y1;
	int adx = std::abs(dx), ady = std::abs(dy);
	int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
	bool x_major = adx > ady;
	int major = x_major ? adx : ady;
	int minor = x_major ? ady : adx;
	// Without the last point, joined segments do not draw their shared end twice, and a line of
	// zero length draws nothing.
	int count = last_point ? major + 1 : major;
	// the extra pixels lie across the line: above/below it, or left/right of it
	int ex = x_major ? 0 : -1, ey = x_major ? -1 : 0;
	// The fast path excludes thick lines, since their side pixels can fall off the surface even
	// when both ends are on it.
	bool unchecked = extra == LINE_EXTRA_NONE
		&& on_screen(x1, y1) && on_screen(x2, y2);
	int error = (major + 1) / 2;
	int x = x1, y = y1;
	if (unchecked)
	{
		// both ends on the screen: every pixel between is too
		int pitch = active_screen->pitch / 2;
		std::uint16_t *p = screen_row(y1) + x1;
		// Both steps are pointer offsets counted in pixels, which is why the byte pitch was
		// halved.
		int major_step = x_major ? sx : sy * pitch;
		int minor_step = x_major ? sy * pitch : sx;
		for (int i = 0; i < count; i++)
		{
			*p = pixel;
			error -= minor;
			if (error < 1)
			{
				p += minor_step;
				error += major;
			}
			p += major_step;
		}
		return;
	}
	for (int i = 0; i < count; i++)
	{
		plot(x, y, pixel);
		if (extra != LINE_EXTRA_NONE)
		{
			// The side pixels must pass the clip rectangle as well as the surface check in plot;
			// the centre pixel only needs the latter.
			if (in_clip_rectangle(x + ex, y + ey))
				plot(x + ex, y + ey, pixel);
			if (extra == LINE_EXTRA_BOTH_SIDES && in_clip_rectangle(x - ex, y - ey))
				plot(x - ex, y - ey, pixel);
		}
		error -= minor;
		if (error < 1)
		{
			if (x_major)
				y += sy;
			else
				x += sx;
			error += major;
		}
		if (x_major)
			x += sx;
		else
			y += sy;
	}
}

}  // namespace

void draw_line(float x1, float y1, float x2, float y2, colour c)
{
	draw_bresenham_line((int)x1, (int)y1, (int)x2, (int)y2, convert_colour_to_pixel(c), LINE_EXTRA_NONE, true);
}

void draw_double_line(float x1, float y1, float x2, float y2, colour c)
{
	draw_bresenham_line((int)x1, (int)y1, (int)x2, (int)y2, convert_colour_to_pixel(c), LINE_EXTRA_ONE_SIDE, true);
}

void draw_thick_line(float x1, float y1, float x2, float y2, colour c)
{
	draw_bresenham_line((int)x1, (int)y1, (int)x2, (int)y2, convert_colour_to_pixel(c), LINE_EXTRA_BOTH_SIDES, true);
}

void draw_2d_half_open_line(float x1, float y1, float x2, float y2, colour c)
{
	draw_bresenham_line((int)x1, (int)y1, (int)x2, (int)y2, convert_colour_to_pixel(c), LINE_EXTRA_NONE, false);
}

// A point exactly on an edge counts as inside. With the default rectangle, (-5, 500) is both left
// and bottom.
int get_2d_outcode(float x, float y)
{
	int code = 0;
	if (x - clip_rectangle.x_min < 0)
		code |= OUTCODE_LEFT;
	if (y - clip_rectangle.y_min < 0)
		code |= OUTCODE_TOP;
	if (clip_rectangle.x_max - x < 0)
		code |= OUTCODE_RIGHT;
	if (clip_rectangle.y_max - y < 0)
		code |= OUTCODE_BOTTOM;
	return code;
}

namespace {

// Moves (x, y) along the line to (x_other, y_other) onto the vertical line X.
void move_to_vertical_edge(float *x, float *y, float x_other, float y_other, float edge)
{
	*y = y_other + (y_other - *y) * (edge - x_other) / (x_other - *x);
	*x = edge;
}

// Divides by the difference in y, so the two ends must not lie at the same height.
void move_to_horizontal_edge(float *x, float *y, float x_other, float y_other, float edge)
{
	*x = x_other + (x_other - *x) * (edge - y_other) / (y_other - *y);
	*y = edge;
}

}  // namespace

int clip_2d_line(float *x1, float *y1, float *x2, float *y2)
{
	int c1 = get_2d_outcode(*x1, *y1), c2 = get_2d_outcode(*x2, *y2);
	// A shared bit means both ends lie beyond the same edge, so no part of the line can be
	// visible.
	if (c1 & c2)
		return 0;
	if (!(c1 | c2))
		return 1;
	const clip_rectangle_record &r = clip_rectangle;
	// Each move uses the ends as already moved. They stay on the same line, so the order affects
	// only rounding. The caller's values are overwritten even when the result is 0.
	if (*x1 < r.x_min) move_to_vertical_edge(x1, y1, *x2, *y2, r.x_min);
	if (*x2 < r.x_min) move_to_vertical_edge(x2, y2, *x1, *y1, r.x_min);
	if (*x1 > r.x_max) move_to_vertical_edge(x1, y1, *x2, *y2, r.x_max);
	if (*x2 > r.x_max) move_to_vertical_edge(x2, y2, *x1, *y1, r.x_max);
	if (*y1 < r.y_min) move_to_horizontal_edge(x1, y1, *x2, *y2, r.y_min);
	if (*y2 < r.y_min) move_to_horizontal_edge(x2, y2, *x1, *y1, r.y_min);
	if (*y1 > r.y_max) move_to_horizontal_edge(x1, y1, *x2, *y2, r.y_max);
	if (*y2 > r.y_max) move_to_horizontal_edge(x2, y2, *x1, *y1, r.y_max);
	// Lines that pass outside a corner are only found here. With minimums of 0, (-6,5) to (5,-6)
	// ends with both points at (-1,0), still left of the edge, and gives 0.
	return (get_2d_outcode(*x1, *y1) | get_2d_outcode(*x2, *y2)) ? 0 : 1;
}

// ---- stippled areas and circles ----

void fill_stippled_rectangle(int x1, int y1, int x2, int y2, colour c)
{
	if (!screen_ready())
		return;
	std::uint16_t pixel = convert_colour_to_pixel(c);
	x1 = std::max(x1, 0);
	y1 = std::max(y1, 0);
	// The right and bottom limits are exclusive here, unlike those of the clip rectangle, and the
	// area is cut to the surface only.
	x2 = std::min(x2, active_screen->width);
	y2 = std::min(y2, active_screen->height);
	for (int y = y1; y < y2; y++)
	{
		std::uint16_t *row = screen_row(y);
		for (int x = x1; x < x2; x++)
			if (stipple_bit(x, y))
				row[x] = pixel;
	}
}

void draw_circle(float fx, float fy, float fradius, colour c)
{
	if (!screen_ready())
		return;
	int cx = (int)fx, cy = (int)fy, r = (int)fradius;
	std::uint16_t pixel = convert_colour_to_pixel(c);
	int x_min, y_min, x_max, y_max;
	bool any = get_drawable_rectangle(&x_min, &y_min, &x_max, &y_max);
	// One test of the bounding box spares the per-pixel tests when the whole circle is drawable.
	bool inside = any && cx - r >= x_min && cx + r <= x_max && cy - r >= y_min && cy + r <= y_max;
	auto point = [&](int px, int py) {
		if (inside)
			screen_row(py)[px] = pixel;
		else if (any && px >= x_min && px <= x_max && py >= y_min && py <= y_max)
			screen_row(py)[px] = pixel;
	};
	// Walks one eighth of the circle and mirrors it, with d choosing when y shrinks. For radius 3,
	// d starts at -3 and the offsets are (0,3), (1,3) and (2,2). Radius 0 draws one pixel, and a
	// negative radius none.
	int x = 0, y = r, d = 3 - 2 * r;
	while (x <= y)
	{
		point(cx + x, cy + y); point(cx - x, cy + y); point(cx + x, cy - y); point(cx - x, cy - y);
		point(cx + y, cy + x); point(cx - y, cy + x); point(cx + y, cy - x); point(cx - y, cy - x);
		if (d < 0)
			d += 4 * x + 6;
		else
		{
			d += 4 * (x - y) + 10;
			y--;
		}
		x++;
	}
}

void fill_stippled_circle(float fx, float fy, float fradius, colour c)
{
	if (!screen_ready())
		return;
	int cx = (int)fx, cy = (int)fy, r = (int)fradius;
	int x_min, y_min, x_max, y_max;
	if (!get_drawable_rectangle(&x_min, &y_min, &x_max, &y_max))
		return;
	// Leaves early when the bounding box misses the drawable area.
	if (cx + r < x_min || cx - r > x_max || cy + r < y_min || cy - r > y_max)
		return;
	std::uint16_t pixel = convert_colour_to_pixel(c);
	auto span = [&](int left, int right, int row) {
		if (row < y_min || row > y_max)
			return;
		left = std::max(left, x_min);
		right = std::min(right, x_max);
		std::uint16_t *p = screen_row(row);
		for (int x = left; x <= right; x++)
			if (stipple_bit(x, row))
				p[x] = pixel;
	};
	int x = 0, y = r, d = 3 - 2 * r;
	while (x <= y)
	{
		// Each step fills four rows, mirrored above and below the centre. Some rows are filled
		// more than once, which is harmless because the pixels are stored, not blended.
		span(cx - x, cx + x, cy + y);
		span(cx - x, cx + x, cy - y);
		span(cx - y, cx + y, cy + x);
		span(cx - y, cx + y, cy - x);
		if (d < 0)
			d += 4 * x + 6;
		else
		{
			d += 4 * (x - y) + 10;
			y--;
		}
		x++;
	}
}

void draw_screen_crosshair(int x, int y, int width, int height)
{
	// The main screen stays active afterwards, so a caller drawing elsewhere must select its own
	// screen again.
	set_active_screen(main_screen);
	if (!screen_ready())
		return;
	std::uint16_t pixel = convert_colour_to_pixel(make_colour(255, 255, 255, 255));
	for (int i = 0; i < width; i++)
		plot(i, y, pixel);
	for (int i = 0; i < height; i++)
		plot(x, i, pixel);
}

// Copies the full row and column that draw_screen_crosshair would cover, so it has to run before
// the crosshair is drawn to capture what lies beneath. The buffers need room for width and height
// pixels; positions off the surface read as 0.
void read_screen_crosshair(int x, int y, int width, int height, std::uint16_t *row_pixels, std::uint16_t *column_pixels)
{
	set_active_screen(main_screen);
	for (int i = 0; i < width; i++)
		row_pixels[i] = get_raw_pixel(i, y);
	for (int i = 0; i < height; i++)
		column_pixels[i] = get_raw_pixel(x, i);
}

// ---- fixed point ----

void floor_divide(int numerator, int denominator, int *quotient, int *remainder)
{
	int q = numerator / denominator, r = numerator % denominator;
	// C++ division rounds towards zero, so a remainder whose sign differs from the denominator's
	// needs a correction: -7 / 2 gives -3 and -1, which becomes -4 and 1. The denominator must not
	// be zero.
	if (r != 0 && ((r < 0) != (denominator < 0)))
	{
		q--;
		r += denominator;
	}
	*quotient = q;
	*remainder = r;
}

int ceil_fixed_28_4(int value)
{
	// Adding 15 sixteenths before the shift rounds up: 16 gives 1, 17 gives 2.
	return (value + 15) >> 4;
}

// ---- triangles ----

namespace {

// The same rounding in 64 bits, because products of two fixed-point coordinates can exceed 32
// bits.
void floor_divide_64(std::int64_t numerator, std::int64_t denominator, std::int64_t *quotient, std::int64_t *remainder)
{
	std::int64_t q = numerator / denominator, r = numerator % denominator;
	if (r != 0 && ((r < 0) != (denominator < 0)))
	{
		q--;
		r += denominator;
	}
	*quotient = q;
	*remainder = r;
}

// An edge of a triangle in 28.4 fixed point, stepped one row at a time.
struct triangle_edge
{
	// The first whole column at or right of the edge on row y.
	int x;
	int x_step;
	std::int64_t numerator;
	std::int64_t denominator;
	// The fraction carried between rows, kept from 0 up to but not including the denominator.
	std::int64_t error;
	int y;
	// Rows left to step; zero or less means the edge crosses no row.
	int height;

	void set_up(int x0, int y0, int x1, int y1)
	{
		y = ceil_fixed_28_4(y0);
		height = ceil_fixed_28_4(y1) - y;
		x = 0;
		x_step = 0;
		numerator = 0;
		denominator = 1;
		error = 0;
		if (height <= 0)
			return;
		std::int64_t dn = y1 - y0, dm = x1 - x0;
		// Finds the edge's column at the first row, rounded up: subtracting 1 and adding one whole
		// denominator turns the floor division into a ceiling. An edge from (0,0) to (2,4) is
		// (32,64) in fixed point and gives 1023 / 1024, so x is 0 and the error 1023. With a step
		// fraction of 512, the next rows give 1, 1 and 2.
		std::int64_t initial = dm * 16 * y - dm * y0 + dn * x0 - 1 + dn * 16;
		std::int64_t q, r;
		floor_divide_64(initial, dn * 16, &q, &r);
		x = (int)q;
		error = r;
		floor_divide_64(dm * 16, dn * 16, &q, &r);
		x_step = (int)q;
		numerator = r;
		denominator = dn * 16;
	}

	void step(void)
	{
		x += x_step;
		y++;
		height--;
		error += numerator;
		// One carry is enough, since the error and the numerator were both below the denominator.
		if (error >= denominator)
		{
			x++;
			error -= denominator;
		}
	}
};

using span_writer = void (*)(int y, int x_left, int x_right, void *context);

// Fills rows from the first edge pair, sorted top to bottom; spans are [left, right).
void rasterise_triangle(float fx1, float fy1, float fx2, float fy2, float fx3, float fy3, span_writer write, void *context)
{
	// three collinear points cover nothing
	float cross = (fx2 - fx1) * (fy3 - fy1) - (fx3 - fx1) * (fy2 - fy1);
	if (cross == 0)
		return;
	struct fixed_point { int x, y; float fx, fy; };
	fixed_point v[3] = {
		{(int)(fx1 * 16), (int)(fy1 * 16), fx1, fy1},
		{(int)(fx2 * 16), (int)(fy2 * 16), fx2, fy2},
		{(int)(fx3 * 16), (int)(fy3 * 16), fx3, fy3},
	};
	// Sorts by the same fixed-point y that the edges use, and the float position travels with each
	// vertex.
	if (v[1].y < v[0].y) std::swap(v[0], v[1]);
	if (v[2].y < v[1].y) std::swap(v[1], v[2]);
	if (v[1].y < v[0].y) std::swap(v[0], v[1]);
	// is the middle vertex left of the long edge?
	float sorted_cross = (v[1].fx - v[0].fx) * (v[2].fy - v[0].fy) - (v[2].fx - v[0].fx) * (v[1].fy - v[0].fy);
	// Since y grows downwards, a negative value means left: (0,0), (-4,4), (0,8) gives -32.
	bool middle_is_left = sorted_cross < 0;

	triangle_edge top_to_bottom, top_to_middle, middle_to_bottom;
	top_to_bottom.set_up(v[0].x, v[0].y, v[2].x, v[2].y);
	top_to_middle.set_up(v[0].x, v[0].y, v[1].x, v[1].y);
	middle_to_bottom.set_up(v[1].x, v[1].y, v[2].x, v[2].y);

	// Parameter a is the long edge, which keeps its position between the two calls, so the upper
	// half must run first. The row count is read beforehand because step() reduces b.height.
	auto half = [&](triangle_edge &a, triangle_edge &b) {
		triangle_edge &left = middle_is_left ? b : a;
		triangle_edge &right = middle_is_left ? a : b;
		int rows = b.height;
		while (rows-- > 0)
		{
			// Both bounds are rounded up and the right one is excluded, so triangles that share an
			// edge neither overlap nor leave a gap along it.
			if (right.x > left.x)
				write(b.y, left.x, right.x, context);
			a.step();
			b.step();
		}
	};
	half(top_to_bottom, top_to_middle);
	half(top_to_bottom, middle_to_bottom);
}

struct screen_span_context
{
	std::uint16_t pixel;
	int x_min, y_min, x_max, y_max;    // the surface's bounds, inclusive
};

void write_screen_span(int y, int x_left, int x_right, void *p)
{
	const screen_span_context &c = *static_cast<const screen_span_context *>(p);
	if (y < c.y_min || y > c.y_max)
		return;
	x_left = std::max(x_left, c.x_min);
	// The limit is inclusive but the span's right end is exclusive, hence the 1.
	x_right = std::min(x_right, c.x_max + 1);
	if (x_left < x_right)
		platform_fill_pixels(screen_row(y) + x_left, x_right - x_left, c.pixel);
}

struct mask_span_context
{
	std::uint8_t value;
};

void write_mask_span(int y, int x_left, int x_right, void *p)
{
	// the mask is 128 x 128: what lies outside it is dropped
	if (y < 0 || y >= MASK_BUFFER_SIZE)
		return;
	x_left = std::max(x_left, 0);
	x_right = std::min(x_right, (int)MASK_BUFFER_SIZE);
	if (x_left < x_right)
		std::memset(mask_buffer + y * MASK_BUFFER_SIZE + x_left, static_cast<mask_span_context *>(p)->value, x_right - x_left);
}

enum { MAX_POLYGON_POINTS = 64 };

struct point_list
{
	float x[MAX_POLYGON_POINTS];
	float y[MAX_POLYGON_POINTS];
	int count;
};

// One edge of the Sutherland-Hodgman clip: keep the side where inside() holds.
template <typename inside_test, typename crossing>
void clip_polygon_edge(const point_list &in, point_list &out, inside_test inside, crossing cross)
{
	out.count = 0;
	for (int i = 0; i < in.count; i++)
	{
		int j = (i + 1) % in.count;
		bool a = inside(in.x[i], in.y[i]), b = inside(in.x[j], in.y[j]);
		if (a && out.count < MAX_POLYGON_POINTS)
		{
			out.x[out.count] = in.x[i];
			out.y[out.count++] = in.y[i];
		}
		// A crossing is computed only when the two ends lie on different sides, so the division in
		// cross has a nonzero divisor. A triangle with one corner cut off keeps two points and
		// gains two.
		if (a != b && out.count < MAX_POLYGON_POINTS)
		{
			cross(in.x[i], in.y[i], in.x[j], in.y[j], &out.x[out.count], &out.y[out.count]);
			out.count++;
		}
	}
}

bool clip_polygon_to_rectangle(point_list &p)
{
	const clip_rectangle_record r = clip_rectangle;
	point_list t;
	auto at_x = [](float edge) {
		return [edge](float x1, float y1, float x2, float y2, float *x, float *y) {
			*y = y1 + (y2 - y1) * (edge - x1) / (x2 - x1);
			*x = edge;
		};
	};
	auto at_y = [](float edge) {
		return [edge](float x1, float y1, float x2, float y2, float *x, float *y) {
			*x = x1 + (x2 - x1) * (edge - y1) / (y2 - y1);
			*y = edge;
		};
	};
	clip_polygon_edge(p, t, [&](float x, float) { return x >= r.x_min; }, at_x(r.x_min));
	// The passes alternate between p and t, and the fourth leaves its result in p. A right edge of
	// 639.999 becomes 10239 in fixed point and rounds up to an exclusive 640, so column 639 is
	// still filled.
	clip_polygon_edge(t, p, [&](float x, float) { return x <= r.x_max; }, at_x(r.x_max));
	clip_polygon_edge(p, t, [&](float, float y) { return y >= r.y_min; }, at_y(r.y_min));
	clip_polygon_edge(t, p, [&](float, float y) { return y <= r.y_max; }, at_y(r.y_max));
	return p.count >= 3;
}

void draw_point_list(point_list &p, colour c)
{
	if (!screen_ready() || p.count < 3)
		return;
	int codes_and = 0xF, codes_or = 0;
	for (int i = 0; i < p.count; i++)
	{
		int code = get_2d_outcode(p.x[i], p.y[i]);
		codes_and &= code;
		codes_or |= code;
	}
	// Some edge has all the points beyond it, so nothing can show.
	if (codes_and)
		return;
	if (codes_or && !clip_polygon_to_rectangle(p))
		return;
	// The spans are bounded by the surface too, as the viewport may be larger than it.
	screen_span_context context = {convert_colour_to_pixel(c), 0, 0, active_screen->width - 1, active_screen->height - 1};
	// The fan around the first point suits convex shapes; five points make three triangles.
	for (int i = 1; i + 1 < p.count; i++)
		rasterise_triangle(p.x[0], p.y[0], p.x[i], p.y[i], p.x[i + 1], p.y[i + 1], write_screen_span, &context);
}

}  // namespace

// One byte per cell, row after row. Triangles write over what is already there.
std::uint8_t mask_buffer[MASK_BUFFER_SIZE * MASK_BUFFER_SIZE];

void draw_2d_triangle(float x1, float y1, float x2, float y2, float x3, float y3, colour c)
{
	point_list p;
	p.x[0] = x1; p.y[0] = y1;
	p.x[1] = x2; p.y[1] = y2;
	p.x[2] = x3; p.y[2] = y3;
	p.count = 3;
	draw_point_list(p, c);
}

void draw_2d_polygon(const polygon_point *polygon, colour c)
{
	point_list p;
	p.count = 0;
	// Takes at most 32 points and ignores the rest, leaving half the list for points added by
	// clipping. A null list gives no points and draws nothing.
	for (; polygon && p.count < MAX_POLYGON_POINTS / 2; polygon = polygon->next)
	{
		p.x[p.count] = polygon->x;
		p.y[p.count++] = polygon->y;
	}
	draw_point_list(p, c);
}

void rasterise_mask_triangle(float x1, float y1, float x2, float y2, float x3, float y3, std::uint8_t value)
{
	mask_span_context context = {value};
	rasterise_triangle(x1, y1, x2, y2, x3, y3, write_mask_span, &context);
}

void draw_mask_triangle(const polygon_point *polygon, std::uint8_t value)
{
	if (!polygon || !polygon->next)
		return;
	const polygon_point *first = polygon;
	// Walks the linked list directly, so the point limit of draw_2d_polygon does not apply. Two
	// points make no triangle.
	for (const polygon_point *a = first->next; a && a->next; a = a->next)
		rasterise_mask_triangle(first->x, first->y, a->x, a->y, a->next->x, a->next->y, value);
}
