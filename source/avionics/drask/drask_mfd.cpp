/*
 * Draws the cockpit's multi-function display, either straight onto the active screen or into a
 * texture for the virtual cockpit. Both entry points first apply the TV damage rule to the stored
 * mode, then set the shared frame and window, and then hand over to draw_page, which locks the
 * screen and picks the page. Pages work in coordinates from -1 to 1 across the frame; radar pages
 * move the origin to the gunship, turn the view for the targets, and put the full window back when
 * done. Target symbols and markers are small bitmaps built from formulas on first request and kept
 * from then on. The frame must be set before any page function runs, since sizes, fonts and text
 * positions are read from it.
 */
#include "source/avionics/drask/drask_damage.h"
#include "source/avionics/drask/drask_mfd.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/graphics/2d_draw.h"
#include "engine/graphics/mono_font.h"
#include "engine/graphics/screens.h"
#include "engine/graphics/textures.h"
#include "engine/maths/maths.h"
#include "engine/system/fatal.h"
#include "engine/ui/env2d.h"
#include "source/avionics/avionics.h"
#include "source/avionics/avionics_damage.h"
#include "source/avionics/display_backing.h"
#include "source/avionics/drask/drask_hud.h"
#include "source/avionics/drask/drask_eo.h"
#include "source/avionics/drask/drask_mfd_eo.h"
#include "source/avionics/eo_sensor.h"
#include "source/avionics/radar.h"
#include "source/avionics/targets.h"
#include "source/entity/mobile/aircraft/helicop/helicop.h"
#include "source/entity/system/entity.h"

int drask_mfd_mode;
// Overwritten by each draw; the large and small displays and the texture share this one frame.
drask_mfd_frame drask_mfd_drawing;
environment_2d *drask_mfd_env;
// Stays null until the texture is first drawn, and is null again after deinitialising.
screen *drask_mfd_screen;

const colour drask_mfd_main_colour = make_colour(255, 255, 0, 255);
const colour drask_mfd_second_colour = make_colour(200, 200, 0, 255);
const colour drask_mfd_ring_colour = make_colour(151, 151, 0, 255);
const colour drask_mfd_clutter_colour = make_colour(140, 140, 0, 255);
const colour drask_mfd_backing_colour = make_colour(80, 52, 8, 255);

namespace
{

constexpr float pi = 3.14159265f;
constexpr float degrees = pi / 180.0f;
// The length of the 45-degree edges from the origin to (-1, 1) and (1, 1), so the outer arc meets
// their tips.
constexpr float ground_radar_radius = 1.414213562f;
constexpr float air_radar_radius = 0.85f;

// ---- target symbols, made once from their shapes ----

// The largest record: the current target marker's backing.
constexpr int max_glyph = 4 + 23 * 23;

// Width, height, the two anchor offsets, then one byte per pixel, row by row. The 21-pixel marker
// grows to 23 with its ring, which sets the size.
struct glyph_record
{
	std::uint8_t bytes[max_glyph];
};

// [type][large][solid][backing]
glyph_record symbols[NUM_DRASK_TARGET_SYMBOL_TYPES][2][2][2];
glyph_record markers[2][2];
// Set last in make_symbols. The bitmaps depend on no display state, so they outlive initialising
// and deinitialising.
int symbols_made;

// Must come before any pixel is set, because set_glyph_pixel takes the row length from the record.
void start_glyph(glyph_record &g, int width, int height)
{
	std::memset(g.bytes, 0, sizeof g.bytes);
	g.bytes[0] = (std::uint8_t)width;
	g.bytes[1] = (std::uint8_t)height;
	// the anchor is the centre pixel
	g.bytes[2] = (std::uint8_t)(std::int8_t)(-(width / 2));
	// A signed offset kept in an unsigned byte: a height of 11 gives -5, stored as 251.
	g.bytes[3] = (std::uint8_t)(std::int8_t)(-(height / 2));
}

int glyph_pixel(const glyph_record &g, int x, int y)
{
	const int width = g.bytes[0], height = g.bytes[1];
	// Outside pixels read as unlit, which lets make_backing look one or two pixels past the edge.
	if (x < 0 || y < 0 || x >= width || y >= height)
		return 0;
	return g.bytes[4 + y * width + x];
}

// Has no bounds test, so the caller must keep x and y inside the record.
void set_glyph_pixel(glyph_record &g, int x, int y)
{
	g.bytes[4 + y * g.bytes[0] + x] = 1;
}

// Tells whether a pixel belongs to a shape, on a grid of 11 or 7 with row 0 at the top. It does
// not check the grid's limits: type 7 answers 1 everywhere, so callers test the bounds themselves.
int in_symbol(int type, int large, int x, int y)
{
	const int n = large ? 11 : 7;
	const int c = n / 2;
	const int dx = std::abs(x - c), dy = std::abs(y - c);
	switch (type)
	{
		case 0: return std::abs(x - y) <= (large ? 1 : 0) || std::abs(x + y - (n - 1)) <= (large ? 1 : 0);
		// The extra c / 2 rounds the disc out: at the small size the limit is 10, so (3, 1) from
		// the centre is in and (3, 2) is out.
		case 1: return dx * dx + dy * dy <= c * c + c / 2;
		// A square with notches cut into the middle of its top and bottom, much like an H.
		case 2: return !((y < 2 || y >= n - 2) && dx <= (large ? 2 : 1));
		case 3: return 2 * dx <= y;
		case 4: return dx + dy <= c;
		// Two triangles lying on their sides, touching at the centre pixel.
		case 5: return dx >= dy;
		// A triangle pointing down onto a block: the top row is full width, the row at tip is one
		// pixel, and the rows below are full again.
		case 6:
		{
			const int tip = large ? 5 : 3;
			return y <= tip ? dx <= tip - y : 1;
		}
		case 7: return 1;
		default: return 0;
	}
}

// A ring one pixel wide round the lit pixels, in a record two pixels larger each way.
void make_backing(const glyph_record &lit, glyph_record &backing)
{
	const int width = lit.bytes[0], height = lit.bytes[1];
	// Two pixels more each way also moves the centre by one: a width of 11 is anchored at -5 and
	// its backing of 13 at -6. Drawn at the same point, the ring therefore fits round the symbol.
	start_glyph(backing, width + 2, height + 2);
	for (int y = 0; y < height + 2; y++)
		for (int x = 0; x < width + 2; x++)
		{
			// Lit pixels are left out of the backing. For a hollow shape the ring also runs along
			// the inside of its walls.
			if (glyph_pixel(lit, x - 1, y - 1))
				continue;
			int next_to_lit = 0;
			for (int j = -1; j <= 1; j++)
				for (int i = -1; i <= 1; i++)
					next_to_lit |= glyph_pixel(lit, x - 1 + i, y - 1 + j);
			if (next_to_lit)
				set_glyph_pixel(backing, x, y);
		}
}

void make_symbols(void)
{
	for (int type = 0; type < NUM_DRASK_TARGET_SYMBOL_TYPES; type++)
		for (int large = 0; large < 2; large++)
		{
			// Large type 6 is cut to 9 rows, which leaves three full rows under its triangle, as
			// in the small one.
			const int width = large ? 11 : 7, height = type == 6 && large ? 9 : width;
			glyph_record &solid = symbols[type][large][1][0];
			glyph_record &hollow = symbols[type][large][0][0];
			start_glyph(solid, width, height);
			start_glyph(hollow, width, height);
			const int wall = large ? 2 : 1;
			for (int y = 0; y < height; y++)
				for (int x = 0; x < width; x++)
				{
					if (!in_symbol(type, large, x, y))
						continue;
					set_glyph_pixel(solid, x, y);
					// the cross thins to a checkered one; the others keep their walls
					int wall_pixel = 0;
					if (type == 0)
						wall_pixel = (x + y) % 2 == 0;
					else
						for (int j = -wall; j <= wall; j++)
							for (int i = -wall; i <= wall; i++)
							{
								// A lit pixel is wall when anything within the wall's thickness is
								// outside the shape or the record. The large square, with a wall
								// of 2, keeps a 7 by 7 hole; the small one, with a wall of 1, a 5
								// by 5 hole.
								const int u = x + i, v = y + j;
								if (u < 0 || v < 0 || u >= width || v >= height || !in_symbol(type, large, u, v))
									wall_pixel = 1;
							}
					if (wall_pixel)
						set_glyph_pixel(hollow, x, y);
				}
			make_backing(solid, symbols[type][large][1][1]);
			make_backing(hollow, symbols[type][large][0][1]);
		}
	for (int large = 0; large < 2; large++)
	{
		glyph_record &m = markers[large][0];
		const int n = large ? 21 : 15, c = n / 2;
		// Four triangles sit on the edges and point inward. The large marker's are 7 pixels at the
		// base and 4 deep; an 11-pixel symbol centred in 21 begins at pixel 5, so one pixel stays
		// free between them.
		const int depth = large ? 4 : 3;
		start_glyph(m, n, n);
		// top and bottom: rows narrowing from the edge inward
		for (int row = 0; row < depth; row++)
			for (int x = c - (depth - 1 - row); x <= c + (depth - 1 - row); x++)
			{
				set_glyph_pixel(m, x, row);
				set_glyph_pixel(m, x, n - 1 - row);
			}
		// left and right: columns growing to the middle row
		const int half = large ? 3 : 2;
		for (int y = c - half; y <= c + half; y++)
		{
			const int width = half + 1 - std::abs(y - c);
			for (int x = 0; x < width; x++)
			{
				set_glyph_pixel(m, x, y);
				set_glyph_pixel(m, n - 1 - x, y);
			}
		}
		make_backing(m, markers[large][1]);
	}
	symbols_made = 1;
}

// ---- the frame ----

void set_frame(float x, float y, int large, float size)
{
	drask_mfd_frame &f = drask_mfd_drawing;
	f.large = large;
	f.size = size;
	f.centre_x = x;
	f.centre_y = y;
	// The far edges stop just short of the next pixel: the texture's frame, 114 wide about 64,
	// runs from 7 to 120.999.
	f.x_min = x - size / 2.0f;
	f.y_min = y - size / 2.0f;
	f.x_max = x + size / 2.0f - 0.001f;
	f.y_max = y + size / 2.0f - 0.001f;
}

// Also the way back from set_gunship_origin: it takes off the turn, so texts and fixed lines stand
// upright again.
void set_full_window(void)
{
	const drask_mfd_frame &f = drask_mfd_drawing;
	set_2d_extent(drask_mfd_env, -1.0f, -1.0f, 0.999f, 0.999f);
	set_2d_window(drask_mfd_env, f.x_min, f.y_min, f.x_max, f.y_max);
	set_2d_view_rotation(drask_mfd_env, 0.0f);
}

int large(void)
{
	return drask_mfd_drawing.large;
}

int text_font(void)
{
	return large() ? 5 : 1;
}

float text_height(void)
{
	return large() ? 12.0f : 7.0f;
}

void line(float x1, float y1, float x2, float y2, colour c)
{
	draw_2d_line(x1, y1, x2, y2, c);
}

// An arc about the origin from one bearing to another, clockwise from up, in 5-degree steps.
void arc(float radius, float from, float to, colour c)
{
	// The small deduction keeps rounding from adding a step when the arc is a whole multiple of 5
	// degrees: 90 degrees takes 18. The last step is cut at the end bearing, and an empty arc
	// draws nothing.
	const int steps = (int)std::ceil((to - from) / (5.0f * degrees) - 0.001f);
	float a = from;
	for (int i = 0; i < steps; i++)
	{
		const float b = std::fmin(a + 5.0f * degrees, to);
		line(radius * std::sin(a), radius * std::cos(a), radius * std::sin(b), radius * std::cos(b), c);
		a = b;
	}
}

void ray(float bearing, float length, colour c)
{
	line(0.0f, 0.0f, length * std::sin(bearing), length * std::cos(bearing), c);
}

void draw_streaks(void)
{
	const int streaks = large() ? 150 : 75;
	for (int i = 0; i < streaks; i++)
	{
		// The scaling takes random values of 0 to 32767, giving brightness 128 to 255 and, below,
		// half lengths of 0.25 to 0.75. New values are drawn on each call, so the streaks jump
		// about.
		const int level = 128 + (int)((float)get_random_value() / 32767.0f * 127.0f);
		const float x = (float)(get_random_value() - 16384) / 16384.0f;
		const float half_length = 0.25f + 0.5f * (float)get_random_value() / 32767.0f;
		const float y = (float)(get_random_value() - 16384) / 16384.0f;
		line(x - half_length, y, x + half_length, y, make_colour(level, level, 0, 255));
	}
}

// ---- targets ----

// Origin on the gunship's place on the page, turned so that the page is heading up.
void set_gunship_origin(float page_x, float page_y, float heading)
{
	// The page point is turned into a screen point with the plain window, so an origin or turn
	// left by an earlier call cannot shift it.
	set_full_window();
	float sx, sy;
	get_2d_screen_position(page_x, page_y, &sx, &sy);
	// The centre is given relative to the frame's corner, hence the subtraction.
	set_2d_window_centre(drask_mfd_env, sx - drask_mfd_drawing.x_min, sy - drask_mfd_drawing.y_min);
	set_2d_view_rotation(drask_mfd_env, heading);
}

// Gives the offset along world x and z without turning it; the view rotation from
// set_gunship_origin makes it heading up. With a scan range of 4000 on the ground page, a target
// 2000 away lies 0.707 from the origin.
void get_page_position(entity *gunship, entity *target, float scale, float *x, float *y)
{
	vec3d a, b;
	get_local_entity_vec3d(gunship, VEC3D_TYPE_POSITION, &a);
	get_local_entity_vec3d(target, VEC3D_TYPE_POSITION, &b);
	*x = (b.x - a.x) * scale;
	*y = (b.z - a.z) * scale;
}

// Odd entity indices in the second yellow, so that neighbours tell apart.
colour get_target_colour(entity *target)
{
	return get_local_entity_index(target) % 2 ? drask_mfd_second_colour : drask_mfd_main_colour;
}

void draw_target_symbol(entity *gunship, entity *target, float scale, int current)
{
	const int type = get_local_entity_int_value(target, INT_TYPE_TARGET_SYMBOL_TYPE);
	// A clear radar line of sight gives the solid picture, otherwise the hollow one.
	const int solid = get_local_entity_int_value(target, INT_TYPE_GUNSHIP_RADAR_LOS_CLEAR) != 0;
	// a symbol type from outside the table has no picture
	const std::uint8_t *symbol = get_drask_target_symbol(type, large(), solid, 0);
	if (!symbol)
		return;
	float x, y;
	get_page_position(gunship, target, scale, &x, &y);
	const colour c = get_target_colour(target);
	// Each backing goes down before the picture it surrounds. The null test above covers this call
	// too, as the type is the same.
	if (current)
		draw_2d_glyph(get_drask_target_symbol(type, large(), solid, 1), x, y, 0, 0, drask_mfd_backing_colour);
	draw_2d_glyph(symbol, x, y, 0, 0, c);
	if (current)
	{
		draw_2d_glyph(get_drask_current_target_marker(large(), 1), x, y, 0, 0, drask_mfd_backing_colour);
		draw_2d_glyph(get_drask_current_target_marker(large(), 0), x, y, 0, 0, c);
	}
}

// Includes the height difference, so the text can read more than the symbol's distance on the
// page, which uses x and z alone.
float get_range_to(entity *gunship, entity *target)
{
	vec3d a, b;
	get_local_entity_vec3d(gunship, VEC3D_TYPE_POSITION, &a);
	get_local_entity_vec3d(target, VEC3D_TYPE_POSITION, &b);
	return get_3d_range(&a, &b);
}

// Texts at the bottom sit with their last row the given pixels above the page's bottom.
float above_bottom(float pixels)
{
	// Measured to the text's top row, downwards being positive: on the large display 8 pixels
	// gives -20 and 21 gives -33, one line above the other.
	return -(pixels + text_height());
}

void draw_target_texts(entity *gunship, const radar_params &radar)
{
	const colour c = drask_mfd_main_colour;
	const int font = text_font();
	if (radar.auto_target)
		draw_drask_text(font, -1.0f, 1.0f, 1.0f, large() ? 14.0f : 8.0f, "AUTO", c);
	if (radar.target_locked)
		draw_drask_text(font, -1.0f, -1.0f, 1.0f, above_bottom(large() ? 21.0f : 11.0f), "LOCKED", c);
	// The parent on the target list is the gunship's current target. Without one, the texts above
	// still show.
	entity *target = get_local_entity_parent(gunship, LIST_TYPE_TARGET);
	if (!target)
		return;
	char buffer[64];
	if (const char *identification = get_target_identification_text(target, buffer, sizeof buffer, 0))
		draw_drask_text(font, -1.0f, -1.0f, 1.0f, above_bottom(large() ? 8.0f : 4.0f), identification, c);
	char s[32];
	// The laser's state is passed to the formatter; the range itself comes from the positions
	// either way.
	format_drask_range(get_range_to(gunship, target), !(drask_avionics_damage & DRASK_DAMAGE_LASER), s, sizeof s);
	draw_drask_right_text(font, 1.0f, -1.0f, 0.0f, above_bottom(large() ? 8.0f : 4.0f), s, c);
	// from where the range starts, but kept inside the page when the range is shorter
	if (!get_local_entity_int_value(gunship, INT_TYPE_LOS_TO_TARGET))
		draw_drask_text(font, 1.0f, -1.0f, -std::fmax(get_drask_text_width(font, s), get_drask_text_width(font, "NO LOS")),
			above_bottom(large() ? 21.0f : 11.0f), "NO LOS", c);
}

void draw_range_text(const radar_params &radar)
{
	// Stays in place for a scan range that has no text of its own below.
	const char *s = "XXX";
	switch ((int)radar.scan_range)
	{
		case 1000: s = "1Km"; break;
		case 2000: s = "2Km"; break;
		case 4000: s = "4Km"; break;
		case 6000: s = "6Km"; break;
		default: break;
	}
	draw_drask_right_text(text_font(), 1.0f, 1.0f, 0.0f, 1.0f, s, drask_mfd_main_colour);
}

void draw_heading_scale(float y)
{
	// The heading scale is shared with the HUD and takes the HUD's frame type, so the current
	// frame is copied across on each call.
	drask_hud_frame f;
	const drask_mfd_frame &m = drask_mfd_drawing;
	f.large = m.large;
	f.size = m.size;
	f.centre_x = m.centre_x;
	f.centre_y = m.centre_y;
	f.x_min = m.x_min;
	f.y_min = m.y_min;
	f.x_max = m.x_max;
	f.y_max = m.y_max;
	draw_drask_heading_scale(drask_mfd_env, f, y, m.large, drask_mfd_main_colour);
}

// One pixel in four lit: on even rows each fourth pixel, on odd rows two further along.
void set_clutter_stipple(void)
{
	std::uint8_t pattern[128];
	for (int row = 0; row < 32; row++)
	{
		// Each group of four bits is 1000 on even rows and 0010 on odd ones. All four bytes of a
		// row are equal, so their order does not matter.
		const std::uint32_t bits = row % 2 == 0 ? 0x88888888u : 0x22222222u;
		for (int b = 0; b < 4; b++)
			pattern[row * 4 + b] = (std::uint8_t)(bits >> (8 * b));
	}
	set_stipple_pattern(pattern);
}

void draw_ground_radar_clutter(entity *gunship, float page_y, float scale)
{
	std::uint32_t kept[32];
	// The stipple pattern is global. It is kept here and put back at the end, so the clutter
	// pattern does not reach later filled shapes.
	std::memcpy(kept, stipple_pattern, sizeof kept);
	set_clutter_stipple();
	set_gunship_origin(0.0f, page_y, get_local_entity_float_value(gunship, FLOAT_TYPE_HEADING));
	vec3d position;
	get_local_entity_vec3d(gunship, VEC3D_TYPE_POSITION, &position);
	for (entity *en = get_local_entity_first_child(gunship, LIST_TYPE_GUNSHIP_TARGET); en; en = get_local_entity_child_succ(en, LIST_TYPE_GUNSHIP_TARGET))
	{
		if (!get_local_entity_int_value(en, INT_TYPE_GROUND_RADAR_CLUTTER))
			continue;
		vec3d low, high, p;
		get_local_entity_vec3d(en, VEC3D_TYPE_BOUNDING_BOX_MIN, &low);
		get_local_entity_vec3d(en, VEC3D_TYPE_BOUNDING_BOX_MAX, &high);
		// The distance between the box's corners serves as the circle's radius: 100 at a scan
		// range of 4000 draws a radius of about 0.035. Boxes of 2000 or more are left out.
		const float d = get_approx_2d_range(&low, &high);
		if (d >= 2000.0f)
			continue;
		get_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &p);
		draw_2d_filled_circle((p.x - position.x) * scale, (p.z - position.z) * scale, d * scale, drask_mfd_clutter_colour);
	}
	set_full_window();
	std::memcpy(stipple_pattern, kept, sizeof kept);
}

void draw_priority_text(void)
{
	const char *s = nullptr;
	switch (ground_radar.target_priority)
	{
		case 0: s = "ALL"; break;
		case 1: s = "LOW"; break;
		case 2: s = large() ? "MEDIUM" : "MED"; break;
		case 3: s = "HIGH"; break;
		default: break;
	}
	if (s)
		draw_drask_text(text_font(), -1.0f, 1.0f, 1.0f, 1.0f, s, drask_mfd_main_colour);
}

void draw_eo_sensor_box(void)
{
	const colour c = drask_mfd_main_colour;
	const float half = large() ? 0.3f : 0.2f, top = large() ? -0.7f : -0.75f, bottom = large() ? -0.8445f : -0.8464f;
	line(-half, top, half, top, c);
	line(half, top, half, bottom, c);
	line(half, bottom, -half, bottom, c);
	line(-half, bottom, -half, top, c);
	const float tick = 0.025f;
	line(0.0f, top, 0.0f, top - tick, c);
	line(0.0f, bottom, 0.0f, bottom + tick, c);
	// The share of the heading limit, stretched over half the box. A limit of zero would divide by
	// zero, so the marker then stays in the middle.
	const float x = eo.max_heading_offset != 0.0f ? eo.heading_offset / eo.max_heading_offset * half : 0.0f;
	const float zero = large() ? -0.7354f : -0.7736f;
	// At the lowest pitch the share is 1 and the marker's centre meets the box's lower edge:
	// -0.7354 - 0.1091 = -0.8445 on the large display. At zero pitch it is level with the side
	// ticks.
	const float y = eo.min_pitch_offset != 0.0f ? eo.pitch_offset / eo.min_pitch_offset * (large() ? -0.1091f : -0.0727f) + zero : zero;
	line(-half, zero, -half + tick, zero, c);
	line(half, zero, half - tick, zero, c);
	draw_2d_circle(x, y, 0.04f, c);
}

void draw_scan_sector(const radar_params &radar, float radius, int rings)
{
	// The arc is centred on the datum: 60 degrees about a datum of 10 runs from -20 to 40. These
	// are angles off the nose, so the view must not be turned while this draws.
	const float low = radar.scan_datum - radar.scan_arc_size * 0.5f, high = radar.scan_datum + radar.scan_arc_size * 0.5f;
	arc(radius, low, high, drask_mfd_main_colour);
	if (rings)
		for (float share : {0.25f, 0.5f, 0.75f})
			arc(radius * share, low, high, drask_mfd_ring_colour);
	ray(low, radius, drask_mfd_main_colour);
	ray(high, radius, drask_mfd_main_colour);
	ray(radar.scan_datum + radar.sweep_offset, radius, drask_mfd_main_colour);
}

void draw_ground_radar_page(void)
{
	entity *gunship = get_gunship_entity();
	const float page_y = large() ? -0.65f : -0.7f;
	// Page units per world unit, putting the scan range on the outer arc. A range of zero gives a
	// scale of 0 instead of a division by zero.
	const float scale = ground_radar.scan_range > 0.0f ? ground_radar_radius / ground_radar.scan_range : 0.0f;
	// Drawn first so that texts, scan lines and symbols lie on top of it.
	draw_ground_radar_clutter(gunship, page_y, scale);
	draw_priority_text();
	draw_range_text(ground_radar);
	draw_target_texts(gunship, ground_radar);
	draw_heading_scale(large() ? 0.9f : 0.8375f);
	draw_eo_sensor_box();

	// the scan, about the gunship, relative to the nose
	set_gunship_origin(0.0f, page_y, 0.0f);
	line(0.0f, 0.0f, -1.0f, 1.0f, drask_mfd_ring_colour);
	line(0.0f, 0.0f, 1.0f, 1.0f, drask_mfd_ring_colour);
	arc(ground_radar_radius, -45.0f * degrees, 45.0f * degrees, drask_mfd_ring_colour);
	draw_scan_sector(ground_radar, ground_radar_radius, 1);

	// the targets, heading up
	set_gunship_origin(0.0f, page_y, get_local_entity_float_value(gunship, FLOAT_TYPE_HEADING));
	for (entity *en = get_local_entity_first_child(gunship, LIST_TYPE_GUNSHIP_TARGET); en; en = get_local_entity_child_succ(en, LIST_TYPE_GUNSHIP_TARGET))
		if (check_ground_radar_target(en) && check_ground_radar_target_priority(en))
			draw_target_symbol(gunship, en, scale, 0);
	// Drawn after the others so that its marker is not covered, and without the filters, so the
	// current target shows even when its priority is filtered out.
	if (entity *target = get_local_entity_parent(gunship, LIST_TYPE_TARGET))
		draw_target_symbol(gunship, target, scale, 1);
	set_full_window();
}

void draw_air_radar_page(void)
{
	entity *gunship = get_gunship_entity();
	const colour ring = drask_mfd_ring_colour;
	// A quarter, half and three quarters of the 0.85 radius. They are drawn for every scan size,
	// which is why the sector below is asked for without rings.
	for (float r : {0.2125f, 0.425f, 0.6375f})
		draw_2d_circle(0.0f, 0.0f, r, ring);
	line(0.0f, 0.690625f, 0.0f, 0.796875f, ring);
	line(0.0f, -0.690625f, 0.0f, -0.796875f, ring);
	line(0.690625f, 0.0f, 0.796875f, 0.0f, ring);
	line(-0.690625f, 0.0f, -0.796875f, 0.0f, ring);
	draw_drask_text(text_font(), -1.0f, 1.0f, 1.0f, 1.0f, air_radar.show_allied_targets ? "ALL" : "ENEMY", drask_mfd_main_colour);
	draw_range_text(air_radar);
	draw_target_texts(gunship, air_radar);

	// A full circle has no side edges to draw, so it gets a plain circle and the sweep line.
	if (air_radar.scan_arc_size >= radar_full_circle)
	{
		draw_2d_circle(0.0f, 0.0f, air_radar_radius, drask_mfd_main_colour);
		ray(air_radar.scan_datum + air_radar.sweep_offset, air_radar_radius, drask_mfd_main_colour);
	}
	else
		draw_scan_sector(air_radar, air_radar_radius, 0);

	const float scale = air_radar.scan_range > 0.0f ? air_radar_radius / air_radar.scan_range : 0.0f;
	set_gunship_origin(0.0f, 0.0f, get_local_entity_float_value(gunship, FLOAT_TYPE_HEADING));
	const int side = get_local_entity_int_value(gunship, INT_TYPE_SIDE);
	for (entity *en = get_local_entity_first_child(gunship, LIST_TYPE_GUNSHIP_TARGET); en; en = get_local_entity_child_succ(en, LIST_TYPE_GUNSHIP_TARGET))
		if (check_air_radar_target(en) && check_air_radar_target_side(en, side))
			draw_target_symbol(gunship, en, scale, 0);
	if (entity *target = get_local_entity_parent(gunship, LIST_TYPE_TARGET))
		draw_target_symbol(gunship, target, scale, 1);
	set_full_window();
}

// Any mode other than FLIR gives LLLTV, so call it for those two modes alone.
int eo_system(int mode)
{
	return mode == MFD_MODE_FLIR ? TARGET_ACQUISITION_SYSTEM_FLIR : TARGET_ACQUISITION_SYSTEM_LLLTV;
}

// The page of the mode on the active screen, locked here; nothing when it cannot be.
void draw_page(int mode, int picture)
{
	if (mode == MFD_MODE_OFF)
		return;
	// The scene is drawn before the lock below, and it may change the active 2D environment. The
	// texture passes 0 here and gets the overlay without the scene.
	if ((mode == MFD_MODE_FLIR || mode == MFD_MODE_LLLTV) && picture)
	{
		const int system = eo_system(mode);
		draw_drask_eo_picture(get_drask_eo_field_of_view(system)->current, system);
		// back to the display's own window after the scene
		set_2d_active_environment(drask_mfd_env);
		set_full_window();
	}
	if (!lock_screen(active_screen))
		return;
	switch (mode)
	{
		case MFD_MODE_DAMAGED: draw_streaks(); break;
		case MFD_MODE_GROUND_RADAR: draw_ground_radar_page(); break;
		case MFD_MODE_AIR_RADAR: draw_air_radar_page(); break;
		case MFD_MODE_FLIR:
		case MFD_MODE_LLLTV:
		{
			const int system = eo_system(mode);
			draw_drask_eo_overlay(get_drask_eo_field_of_view(system)->current, system);
			break;
		}
		default: break;
	}
	unlock_screen(active_screen);
}

void apply_damage_rule(void)
{
	// The result is stored, so the page chosen before a TV failure is lost and does not return
	// after a repair.
	drask_mfd_mode = get_drask_mfd_damaged_mode(drask_mfd_mode, (drask_avionics_damage & DRASK_DAMAGE_TV) != 0);
}

// Only for a Drask whose avionics were started, whatever the options say now.
int drask_drawn(void)
{
	// The radar pages use the gunship entity without testing it, so its presence has to be settled
	// here.
	return avionics_initialised && avionics_gunship_type == GUNSHIP_TYPE_DRASK && drask_mfd_env && get_gunship_entity();
}
}

void initialise_drask_mfd(void)
{
	drask_mfd_mode = MFD_MODE_OFF;
	// An environment left from an earlier start is used again instead of being replaced.
	if (!drask_mfd_env)
		drask_mfd_env = create_2d_environment();
}

void deinitialise_drask_mfd(void)
{
	if (drask_mfd_env)
		destroy_2d_environment(drask_mfd_env);
	// Cleared so that a second call destroys nothing twice and the next start makes a new one.
	drask_mfd_env = nullptr;
	if (drask_mfd_screen)
		destroy_screen(drask_mfd_screen);
	drask_mfd_screen = nullptr;
}

void set_drask_mfd_mode(int mode)
{
	switch (mode)
	{
		case MFD_MODE_OFF:
		case MFD_MODE_DAMAGED:
		case MFD_MODE_GROUND_RADAR:
		case MFD_MODE_AIR_RADAR:
		case MFD_MODE_FLIR:
		case MFD_MODE_LLLTV: drask_mfd_mode = mode; break;
		// An unknown value is reported as a fatal error instead of being stored.
		default: report_fatal_error("Invalid mfd mode = %d", mode);
	}
}

int get_drask_mfd_damaged_mode(int mode, int tv_failed)
{
	// With the TV failed, a radar page becomes the damaged page but a display that is off stays
	// off. Once repaired, the damaged page goes to off and other modes pass through unchanged.
	if (tv_failed)
		return mode == MFD_MODE_OFF ? MFD_MODE_OFF : MFD_MODE_DAMAGED;
	return mode == MFD_MODE_DAMAGED ? MFD_MODE_OFF : mode;
}

void draw_drask_mfd(float x, float y, int large_display, int draw_backing)
{
	if (!drask_drawn() || !active_screen)
		return;
	// Must come before the mode is read below, or a display that has just failed would show its
	// old page once more.
	apply_damage_rule();
	set_2d_active_environment(drask_mfd_env);
	set_frame(x, y, large_display ? 1 : 0, large_display ? 332.0f : 114.0f);
	set_full_window();
	const int mode = drask_mfd_mode;
	const drask_mfd_frame &f = drask_mfd_drawing;
	// The frame is a reference, so large is the value just set. The backing goes with the small
	// display's damaged and radar pages; the off and sensor modes do without it.
	if (draw_backing && !f.large && (mode == MFD_MODE_DAMAGED || mode == MFD_MODE_GROUND_RADAR || mode == MFD_MODE_AIR_RADAR))
		draw_display_backing(f.x_min - 31.0f, f.y_min - 10.0f, 176.0f, 132.0f);
	draw_page(mode, 1);
}

void draw_drask_mfd_texture(void)
{
	if (!drask_drawn())
		return;
	apply_damage_rule();
	// made when the virtual cockpit first asks: a flight without one needs none
	if (!drask_mfd_screen)
		drask_mfd_screen = create_texture_screen(128, 128, DRASK_MFD_TEXTURE_INDEX, 2);
	set_2d_active_environment(drask_mfd_env);
	set_frame(64.0f, 64.0f, 0, 114.0f);
	set_full_window();
	// Kept because draw_page draws on whichever screen is active, and the caller's has to be put
	// back.
	screen *previous = active_screen;
	set_active_screen(drask_mfd_screen);
	if (lock_screen(drask_mfd_screen))
	{
		clear_screen();
		// Released after clearing because draw_page takes the lock itself.
		unlock_screen(drask_mfd_screen);
		draw_page(drask_mfd_mode, 0);
		invalidate_screen_texture(drask_mfd_screen);
	}
	// If no screen was active before, the main one is made active instead of none.
	set_active_screen(previous ? previous : main_screen);
}

// The pointer leads into the static table and stays valid; the caller must not free it. The flags
// count as set for any nonzero value.
const std::uint8_t *get_drask_target_symbol(int symbol_type, int large_display, int solid, int backing)
{
	if (symbol_type < 0 || symbol_type >= NUM_DRASK_TARGET_SYMBOL_TYPES)
		return nullptr;
	if (!symbols_made)
		make_symbols();
	return symbols[symbol_type][large_display ? 1 : 0][solid ? 1 : 0][backing ? 1 : 0].bytes;
}

const std::uint8_t *get_drask_current_target_marker(int large_display, int backing)
{
	// Markers and symbols are built together, so whichever is asked for first makes both.
	if (!symbols_made)
		make_symbols();
	return markers[large_display ? 1 : 0][backing ? 1 : 0].bytes;
}
