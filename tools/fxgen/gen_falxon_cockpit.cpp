// The Falxon's cockpit: panels painted by projecting one cockpit of simple shapes into each
// look direction, the lamp sheet and overlays from the game's layout table, and the twelve
// virtual cockpit objects built from the same shapes.

#include "tools/fxgen/gen_falxon_cockpit.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/3d/3d_object_names.h"
#include "source/cockpits/falxon_cockpit_layout.h"
#include "tools/fxgen/gen_objects.h"
#include "tools/fxgen/gen_texture_art.h"

namespace
{
constexpr float PI = 3.14159265f;
constexpr float FOCAL = 554.26f;          // pixels: the 640 x 480 layout's 60 degree width
constexpr float PANEL_DISTANCE = 0.75f;   // metres from the eye to the instrument panel
constexpr float NEAR = 0.05f;

const art_colour panel_colour{58, 60, 66}, glareshield_colour{28, 29, 33}, frame_colour{72, 74, 80}, frame_dark{48, 50, 55};
const art_colour console_colour{52, 54, 60}, wall_colour{40, 42, 47}, floor_colour{26, 26, 28}, bezel_colour{86, 88, 94};
const art_colour face_colour{14, 14, 16}, tick_colour{225, 225, 225}, screen_colour{8, 14, 10}, label_colour{200, 200, 200};
const art_colour button_colour{34, 35, 38}, aircraft_symbol{240, 140, 30};

// ---- views ----

struct view_basis
{
	vec3d right, up, forward;
};

view_basis make_view(float heading, float pitch)
{
	// a positive heading looks left (toward -x)
	const float sh = std::sin(heading), ch = std::cos(heading), sp = std::sin(pitch), cp = std::cos(pitch);
	view_basis v;
	v.forward = {-sh * cp, sp, ch * cp};
	v.right = {ch, 0.0f, sh};
	v.up = {v.forward.y * v.right.z - v.forward.z * v.right.y, v.forward.z * v.right.x - v.forward.x * v.right.z,
		v.forward.x * v.right.y - v.forward.y * v.right.x};
	return v;
}

view_basis panel_view(int panel)
{
	static const float headings[7] = {90.0f, 60.0f, 30.0f, 0.0f, -30.0f, -60.0f, -90.0f};
	static const float pitches[4] = {40.0f, 20.0f, 0.0f, -20.0f};
	if (panel >= 28)
		panel = FALXON_PANEL_DOWN20_AHEAD;
	return make_view(headings[panel % 7] * PI / 180.0f, pitches[panel / 7] * PI / 180.0f);
}

float dot(vec3d a, vec3d b)
{
	return a.x * b.x + a.y * b.y + a.z * b.z;
}

vec3d scaled(vec3d a, float s)
{
	return {a.x * s, a.y * s, a.z * s};
}

vec3d sum(vec3d a, vec3d b)
{
	return {a.x + b.x, a.y + b.y, a.z + b.z};
}

vec3d difference(vec3d a, vec3d b)
{
	return {a.x - b.x, a.y - b.y, a.z - b.z};
}

vec3d cross(vec3d a, vec3d b)
{
	return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

vec3d unit(vec3d a)
{
	const float l = std::sqrt(dot(a, a));
	return l > 0.0f ? scaled(a, 1.0f / l) : a;
}

// A pixel of panel 24 on the instrument panel's plane.
vec3d panel_point(float x, float y)
{
	const view_basis v = panel_view(FALXON_PANEL_DOWN20_AHEAD);
	return scaled(sum(v.forward, sum(scaled(v.right, (x - 320.0f) / FOCAL), scaled(v.up, -(y - 240.0f) / FOCAL))), PANEL_DISTANCE);
}

// ---- shapes ----

enum shape_kind
{
	SHAPE_OPAQUE,
	SHAPE_CLEAR,     // a hole: the panel shows what was drawn before it
};

struct shape
{
	std::vector<vec3d> points;   // clockwise seen from the eye
	art_colour colour;
	int kind;
	int layer;                   // 0 the panel itself; higher lies over lower
};

using shape_list = std::vector<shape>;

// The layer the shapes made now lie on.
int building_layer = 0;

void add_quad(shape_list &s, vec3d a, vec3d b, vec3d c, vec3d d, art_colour colour, int kind = SHAPE_OPAQUE)
{
	s.push_back({{a, b, c, d}, colour, kind, building_layer});
}

void panel_rectangle(shape_list &s, float x1, float y1, float x2, float y2, art_colour colour, int kind = SHAPE_OPAQUE)
{
	add_quad(s, panel_point(x1, y1), panel_point(x2, y1), panel_point(x2, y2), panel_point(x1, y2), colour, kind);
}

void panel_disc(shape_list &s, float cx, float cy, float r, art_colour colour, int kind = SHAPE_OPAQUE)
{
	shape d{{}, colour, kind, building_layer};
	const int n = std::max(12, (int)(r * 0.8f));
	for (int i = 0; i < n; i++)
	{
		const float a = 2.0f * PI * (float)i / (float)n;
		d.points.push_back(panel_point(cx + r * std::sin(a), cy - r * std::cos(a)));
	}
	s.push_back(d);
}

// A ring between two radii (a bezel round a hole).
void panel_ring(shape_list &s, float cx, float cy, float r1, float r2, art_colour colour)
{
	const int n = 32;
	for (int i = 0; i < n; i++)
	{
		const float a = 2.0f * PI * (float)i / (float)n, b = 2.0f * PI * (float)(i + 1) / (float)n;
		add_quad(s, panel_point(cx + r1 * std::sin(a), cy - r1 * std::cos(a)), panel_point(cx + r2 * std::sin(a), cy - r2 * std::cos(a)),
			panel_point(cx + r2 * std::sin(b), cy - r2 * std::cos(b)), panel_point(cx + r1 * std::sin(b), cy - r1 * std::cos(b)), colour);
	}
}

// The panel between a round hole and the rectangle of panel tiles left out round it.
void panel_hole_filler(shape_list &s, float cx, float cy, float r, float x1, float y1, float x2, float y2, art_colour colour)
{
	auto edge_point = [&](float a, float *x, float *y) {
		const float dx = std::sin(a), dy = -std::cos(a);
		float t = 1.0e9f;
		if (dx > 1e-6f) t = std::min(t, (x2 - cx) / dx);
		if (dx < -1e-6f) t = std::min(t, (x1 - cx) / dx);
		if (dy > 1e-6f) t = std::min(t, (y2 - cy) / dy);
		if (dy < -1e-6f) t = std::min(t, (y1 - cy) / dy);
		*x = cx + dx * t, *y = cy + dy * t;
	};
	const float corner_angles[4] = {std::atan2(x2 - cx, cy - y1), std::atan2(x2 - cx, cy - y2), std::atan2(x1 - cx, cy - y2), std::atan2(x1 - cx, cy - y1)};
	const float corner_x[4] = {x2, x2, x1, x1}, corner_y[4] = {y1, y2, y2, y1};
	const int n = 32;
	for (int i = 0; i < n; i++)
	{
		const float a = 2.0f * PI * (float)i / (float)n, b = 2.0f * PI * (float)(i + 1) / (float)n;
		shape piece{{}, colour, SHAPE_OPAQUE, building_layer};
		float x, y;
		piece.points.push_back(panel_point(cx + r * std::sin(a), cy - r * std::cos(a)));
		edge_point(a, &x, &y);
		piece.points.push_back(panel_point(x, y));
		for (int c = 0; c < 4; c++)
		{
			float ca = corner_angles[c];
			if (ca < 0.0f)
				ca += 2.0f * PI;
			if (ca > a && ca < b)
				piece.points.push_back(panel_point(corner_x[c], corner_y[c]));
		}
		edge_point(b, &x, &y);
		piece.points.push_back(panel_point(x, y));
		piece.points.push_back(panel_point(cx + r * std::sin(b), cy - r * std::cos(b)));
		s.push_back(piece);
	}
}

// A radial mark of a dial from r1 to r2 at an angle clockwise from the top.
void panel_tick(shape_list &s, float cx, float cy, float r1, float r2, float angle, float width, art_colour colour)
{
	const float sx = std::sin(angle), sy = -std::cos(angle), nx = -sy * width * 0.5f, ny = sx * width * 0.5f;
	add_quad(s, panel_point(cx + sx * r1 - nx, cy + sy * r1 - ny), panel_point(cx + sx * r2 - nx, cy + sy * r2 - ny),
		panel_point(cx + sx * r2 + nx, cy + sy * r2 + ny), panel_point(cx + sx * r1 + nx, cy + sy * r1 + ny), colour);
}

// A frame member from a to b, its width across the line of sight.
void beam(shape_list &s, vec3d a, vec3d b, float width, art_colour colour)
{
	const vec3d side = scaled(unit(cross(difference(b, a), scaled(sum(a, b), 0.5f))), width * 0.5f);
	add_quad(s, difference(a, side), difference(b, side), sum(b, side), sum(a, side), colour);
}

struct dial
{
	float x, y, r;
	int ticks;
	bool clear;          // the ball or card of the scene pass shows through
	const char *label;
};

// The instruments of panel 24 and, large, of the right MFD's close-up.
const dial airspeed_dial = {92.0f, 335.0f, 40.0f, 10, false, "KTS"};
const dial sideways_dial = {92.0f, 430.0f, 30.0f, 6, false, "SIDE"};
const dial adi_dial = {565.0f, 335.0f, 38.0f, 0, true, "ATT"};
const dial altimeter_dial = {583.0f, 418.0f, 34.0f, 10, false, "ALT"};
const dial clock_dial = {560.0f, 250.0f, 24.0f, 12, false, ""};
const dial compass_window = {320.0f, 455.0f, 20.0f, 0, true, ""};
// (beside the close-up's bezel, which spans x 121 to 520)
const dial large_adi_dial = {582.0f, 140.0f, 50.0f, 0, true, "ATT"};
const dial large_airspeed_dial = {582.0f, 320.0f, 50.0f, 10, false, "KTS"};
const dial large_sideways_dial = {60.0f, 150.0f, 50.0f, 6, false, "SIDE"};

void add_dial(shape_list &s, const dial &d)
{
	building_layer = 1;
	if (d.clear)
		panel_ring(s, d.x, d.y, d.r + 2.0f, d.r + 6.0f, bezel_colour);
	else
		panel_disc(s, d.x, d.y, d.r + 6.0f, bezel_colour);
	building_layer = 2;
	if (d.clear)
		panel_ring(s, d.x, d.y, d.r, d.r + 2.0f, frame_dark);
	else
		panel_disc(s, d.x, d.y, d.r + 2.0f, frame_dark);
	building_layer = 3;
	panel_disc(s, d.x, d.y, d.r, face_colour, d.clear ? SHAPE_CLEAR : SHAPE_OPAQUE);
	building_layer = 4;
	for (int i = 0; i < d.ticks; i++)
	{
		const float a = 2.0f * PI * (float)i / (float)d.ticks;
		panel_tick(s, d.x, d.y, d.r * 0.78f, d.r * 0.95f, a, std::max(1.5f, d.r * 0.05f), tick_colour);
		for (int k = 1; k < 5 && d.ticks <= 12; k++)
			panel_tick(s, d.x, d.y, d.r * 0.88f, d.r * 0.95f, a + 2.0f * PI * (float)k / (float)(5 * d.ticks), 1.0f, tick_colour);
	}
	building_layer = 0;
}

art_colour lamp_colour(int bit, bool lit)
{
	art_colour c = bit <= 2 || (bit >= 9 && bit <= 11) ? art_colour{230, 50, 40} : bit == 3 || bit == 12 || bit == 13 ? art_colour{240, 170, 30}
		: art_colour{70, 220, 90};
	return lit ? c : art_colour{c.r / 5 + 12, c.g / 5 + 12, c.b / 5 + 12};
}

const char *lamp_legend(int bit)
{
	static const char *const legends[NUM_FALXON_LAMP_BITS] = {"ENG", "TRQ", "RPM", "BRK", "AP", "HH", "RDR", "RJ", "IRJ", "F1", "APU", "F2", "RB", "MC", "ACQ", "ACQ"};
	return legends[bit];
}

// The cockpit from the floor up, in the order it is painted (far and low first).
shape_list make_cockpit_shapes(void)
{
	shape_list s;
	// floor and side walls below the sills
	add_quad(s, {-0.6f, -1.0f, -0.6f}, {0.6f, -1.0f, -0.6f}, {0.6f, -1.0f, 1.0f}, {-0.6f, -1.0f, 1.0f}, floor_colour);
	for (float side : {-1.0f, 1.0f})
	{
		// the walls lean in toward the floor, so the light from above reaches them
		add_quad(s, {0.6f * side, -0.3f, -0.7f}, {0.6f * side, -0.3f, 1.0f}, {0.42f * side, -1.0f, 1.0f}, {0.42f * side, -1.0f, -0.7f}, wall_colour);
		// the consoles beside the seat, their tops and sloping inner faces
		add_quad(s, {0.6f * side, -0.45f, -0.5f}, {0.6f * side, -0.45f, 0.55f}, {0.32f * side, -0.45f, 0.55f}, {0.32f * side, -0.45f, -0.5f}, console_colour);
		add_quad(s, {0.32f * side, -0.45f, -0.5f}, {0.32f * side, -0.45f, 0.55f}, {0.2f * side, -1.0f, 0.55f}, {0.2f * side, -1.0f, -0.5f}, wall_colour);
		for (int k = 0; k < 4; k++)
		{
			const float z = -0.35f + 0.22f * (float)k;
			add_quad(s, {0.56f * side, -0.449f, z}, {0.56f * side, -0.449f, z + 0.16f}, {0.36f * side, -0.449f, z + 0.16f}, {0.36f * side, -0.449f, z},
				k % 2 ? button_colour : frame_dark);
		}
	}
	// the glareshield: a dark hood from the panel's top edge forward
	const vec3d top_left = panel_point(-140.0f, 160.0f), top_right = panel_point(780.0f, 160.0f);
	const vec3d front_left = {top_left.x * 0.95f, top_left.y + 0.02f, 0.98f}, front_right = {top_right.x * 0.95f, top_right.y + 0.02f, 0.98f};
	add_quad(s, front_left, front_right, top_right, top_left, glareshield_colour);
	// the instrument panel in tiles (the virtual cockpit's faces are drawn by the depth
	// of their middles: small tiles keep the panel behind what lies on it), and its edge
	// (none where the attitude ball and the compass show through: the 3D body has holes
	// there as the panels do)
	struct hole
	{
		float x1, y1, x2, y2;
	};
	const float adi_reach = adi_dial.r + 6.0f;
	const hole holes[2] = {
		{adi_dial.x - adi_reach, adi_dial.y - adi_reach, adi_dial.x + adi_reach, adi_dial.y + adi_reach},
		{compass_window.x - 32.0f, compass_window.y - 16.0f, compass_window.x + 32.0f, compass_window.y + 16.0f},
	};
	float tile_hole[2][4] = {{1e9f, 1e9f, -1e9f, -1e9f}, {1e9f, 1e9f, -1e9f, -1e9f}};
	for (float y = 160.0f; y < 640.0f; y += 40.0f)
		for (float x = -140.0f; x < 780.0f; x += 40.0f)
		{
			bool skipped = false;
			for (int h = 0; h < 2; h++)
				if (x < holes[h].x2 && x + 40.0f > holes[h].x1 && y < holes[h].y2 && y + 40.0f > holes[h].y1)
				{
					float *t = tile_hole[h];
					t[0] = std::min(t[0], x), t[1] = std::min(t[1], y), t[2] = std::max(t[2], x + 40.0f), t[3] = std::max(t[3], y + 40.0f);
					skipped = true;
				}
			if (!skipped)
				panel_rectangle(s, x, y, x + 40.0f, y + 40.0f, panel_colour);
		}
	panel_hole_filler(s, adi_dial.x, adi_dial.y, adi_reach, tile_hole[0][0], tile_hole[0][1], tile_hole[0][2], tile_hole[0][3], panel_colour);
	{
		const hole &c = holes[1];
		const float *t = tile_hole[1];
		panel_rectangle(s, t[0], t[1], t[2], c.y1, panel_colour);
		panel_rectangle(s, t[0], c.y2, t[2], t[3], panel_colour);
		panel_rectangle(s, t[0], c.y1, c.x1, c.y2, panel_colour);
		panel_rectangle(s, c.x2, c.y1, t[2], c.y2, panel_colour);
	}
	building_layer = 1;
	panel_rectangle(s, -140.0f, 160.0f, 780.0f, 168.0f, frame_colour);
	// MFDs: bezel, buttons and screen
	const falxon_cockpit_layout_table &t = falxon_cockpit_layout;
	for (int side = 0; side < 2; side++)
	{
		const float cx = (float)(side ? t.right_mfd_x : t.left_mfd_x), cy = (float)(side ? t.right_mfd_y : t.left_mfd_y), h = (float)t.mfd_size * 0.5f;
		building_layer = 1;
		panel_rectangle(s, cx - h - 16.0f, cy - h - 14.0f, cx + h + 16.0f, cy + h + 14.0f, bezel_colour);
		building_layer = 2;
		panel_rectangle(s, cx - h - 3.0f, cy - h - 3.0f, cx + h + 3.0f, cy + h + 3.0f, frame_dark);
		for (int k = 0; k < 5; k++)
		{
			const float y = cy - h + 12.0f + 24.0f * (float)k;
			panel_rectangle(s, cx - h - 13.0f, y, cx - h - 6.0f, y + 12.0f, button_colour);
			panel_rectangle(s, cx + h + 6.0f, y, cx + h + 13.0f, y + 12.0f, button_colour);
			const float x = cx - h + 12.0f + 24.0f * (float)k;
			panel_rectangle(s, x, cy + h + 5.0f, x + 12.0f, cy + h + 11.0f, button_colour);
		}
		building_layer = 3;
		panel_rectangle(s, cx - h, cy - h, cx + h, cy + h, screen_colour);
	}
	// the upfront display
	const float ux = (float)t.upfront_down_x, uy = (float)t.upfront_down_y;
	building_layer = 1;
	panel_rectangle(s, ux - 10.0f, uy - 8.0f, ux + (float)t.upfront_width + 10.0f, uy + (float)t.upfront_height + 8.0f, bezel_colour);
	building_layer = 3;
	panel_rectangle(s, ux - 2.0f, uy - 2.0f, ux + (float)t.upfront_width + 2.0f, uy + (float)t.upfront_height + 2.0f, screen_colour);
	// the instruments
	for (const dial *d : {&airspeed_dial, &sideways_dial, &adi_dial, &altimeter_dial, &clock_dial})
		add_dial(s, *d);
	// the altitude drum's window in the altimeter
	const falxon_panel_rectangle &w = t.drum_window;
	building_layer = 5;
	panel_rectangle(s, (float)w.x1 - 2.0f, (float)w.y1 - 2.0f, (float)w.x2 + 3.0f, (float)w.y2 + 3.0f, tick_colour);
	building_layer = 6;
	panel_rectangle(s, (float)w.x1 - 1.0f, (float)w.y1 - 1.0f, (float)w.x2 + 2.0f, (float)w.y2 + 2.0f, screen_colour);
	building_layer = 1;
	// the standby compass window under the MFDs
	{
		const float x1 = compass_window.x - 32.0f, y1 = compass_window.y - 16.0f, x2 = compass_window.x + 32.0f, y2 = compass_window.y + 16.0f;
		const float wx1 = compass_window.x - 26.0f, wy1 = compass_window.y - 11.0f, wx2 = compass_window.x + 26.0f, wy2 = compass_window.y + 11.0f;
		panel_rectangle(s, x1, y1, x2, wy1, bezel_colour);
		panel_rectangle(s, x1, wy2, x2, y2, bezel_colour);
		panel_rectangle(s, x1, wy1, wx1, wy2, bezel_colour);
		panel_rectangle(s, wx2, wy1, x2, wy2, bezel_colour);
		panel_rectangle(s, wx1, wy1, wx2, wy2, face_colour, SHAPE_CLEAR);
	}
	building_layer = 0;

	// the canopy frame: windscreen posts and arch, side sills and the bow overhead
	const vec3d sill_front_left = {-0.58f, -0.2f, 0.98f}, sill_front_right = {0.58f, -0.2f, 0.98f};
	const vec3d arch_left = {-0.46f, 0.48f, 0.5f}, arch_right = {0.46f, 0.48f, 0.5f};
	for (float side : {-1.0f, 1.0f})
	{
		beam(s, {0.6f * side, -0.3f, -0.8f}, {0.6f * side, -0.3f, 0.98f}, 0.06f, frame_colour);
		beam(s, {0.6f * side, -0.3f, 0.1f}, {0.5f * side, 0.5f, 0.05f}, 0.05f, frame_colour);
		beam(s, {0.5f * side, 0.5f, 0.05f}, {0.47f * side, 0.48f, 0.5f}, 0.05f, frame_colour);
		beam(s, {0.5f * side, 0.5f, 0.05f}, {0.55f * side, 0.4f, -0.8f}, 0.05f, frame_colour);
	}
	beam(s, {-0.5f, 0.5f, 0.05f}, {0.0f, 0.62f, 0.05f}, 0.05f, frame_colour);
	beam(s, {0.0f, 0.62f, 0.05f}, {0.5f, 0.5f, 0.05f}, 0.05f, frame_colour);
	beam(s, sill_front_left, arch_left, 0.06f, frame_colour);
	beam(s, sill_front_right, arch_right, 0.06f, frame_colour);
	beam(s, arch_left, arch_right, 0.05f, frame_colour);
	return s;
}

// The parked wiper: the arm pivots under the windscreen's middle and lies to the left.
const vec3d wiper_pivot = {0.0f, -0.2f, 0.97f};
constexpr float WIPER_LENGTH = 0.5f;
constexpr float WINDSCREEN_LEAN = 0.65f;   // the windscreen leans back this far from upright

shape_list make_parked_wiper_shapes(void)
{
	shape_list s;
	const vec3d end = {wiper_pivot.x - WIPER_LENGTH, wiper_pivot.y + 0.03f, wiper_pivot.z - 0.02f};
	beam(s, wiper_pivot, end, 0.018f, {18, 18, 20});
	beam(s, {end.x + 0.02f, end.y - 0.005f, end.z}, {wiper_pivot.x - 0.06f, end.y - 0.005f, end.z}, 0.01f, {10, 10, 10});
	return s;
}

// ---- painting ----

struct screen_point
{
	float x, y;
};

std::vector<vec3d> clip_near(const std::vector<vec3d> &view_points)
{
	std::vector<vec3d> out;
	for (std::size_t i = 0; i < view_points.size(); i++)
	{
		const vec3d a = view_points[i], b = view_points[(i + 1) % view_points.size()];
		const bool a_in = a.z >= NEAR, b_in = b.z >= NEAR;
		if (a_in)
			out.push_back(a);
		if (a_in != b_in)
		{
			const float t = (NEAR - a.z) / (b.z - a.z);
			out.push_back(sum(a, scaled(difference(b, a), t)));
		}
	}
	return out;
}

void paint_shape(art_canvas &art, const view_basis &v, const shape &sh)
{
	std::vector<vec3d> in;
	for (const vec3d &p : sh.points)
		in.push_back({dot(p, v.right), dot(p, v.up), dot(p, v.forward)});
	const std::vector<vec3d> clipped = clip_near(in);
	if (clipped.size() < 3)
		return;
	std::vector<screen_point> s;
	for (const vec3d &p : clipped)
		s.push_back({320.0f + FOCAL * p.x / p.z, 240.0f - FOCAL * p.y / p.z});
	const int alpha = sh.kind == SHAPE_CLEAR ? 255 : 0;
	for (std::size_t i = 1; i + 1 < s.size(); i++)
		art.triangle((int)std::lround(s[0].x), (int)std::lround(s[0].y), (int)std::lround(s[i].x), (int)std::lround(s[i].y),
			(int)std::lround(s[i + 1].x), (int)std::lround(s[i + 1].y), sh.colour, alpha);
}

void paint_shapes(art_canvas &art, int panel, const shape_list &shapes)
{
	const view_basis v = panel_view(panel);
	for (const shape &sh : shapes)
		paint_shape(art, v, sh);
}

// The unlit lamps of a panel on their bezels, where the game lights them.
void paint_lamp_bezels(art_canvas &art, int panel)
{
	for (const falxon_lamp_record &r : falxon_cockpit_layout.lamps)
		if (r.panel == panel)
		{
			art.fill(r.x - 2, r.y - 2, r.x + r.width + 2, r.y + r.height + 2, {20, 20, 22});
			art.fill(r.x, r.y, r.x + r.width, r.y + r.height, lamp_colour(r.bit, false));
			const char *legend = lamp_legend(r.bit);
			if (art_canvas::text_width(legend, 1) <= r.width)
				art.text_centred(r.x + r.width / 2, r.y + (r.height - 7) / 2, legend, 1, {r.bit > 8 ? 70 : 60, 60, 60});
		}
}

void paint_dial_labels(art_canvas &art, const dial &d)
{
	if (d.label[0])
		art.text_centred((int)d.x, (int)(d.y + d.r * 0.35f), d.label, 1, label_colour);
}

// What the ball and card show through: an aircraft symbol across the hole.
void paint_adi_symbol(art_canvas &art, const dial &d)
{
	const int x = (int)d.x, y = (int)d.y, w = (int)(d.r * 0.55f);
	art.fill(x - w, y - 1, x - w / 3, y + 2, aircraft_symbol);
	art.fill(x + w / 3, y - 1, x + w, y + 2, aircraft_symbol);
	art.fill(x - 2, y - 2, x + 3, y + 3, aircraft_symbol);
}

void paint_view_panel(art_canvas &art, int panel)
{
	art.fill(0, 0, art.width, art.height, {0, 0, 0}, 255);
	paint_shapes(art, panel, make_cockpit_shapes());
	if (panel == FALXON_PANEL_DOWN20_AHEAD)
	{
		for (const dial *d : {&airspeed_dial, &sideways_dial, &altimeter_dial})
			paint_dial_labels(art, *d);
		paint_adi_symbol(art, adi_dial);
		art.fill((int)compass_window.x, (int)compass_window.y - 11, (int)compass_window.x + 1, (int)compass_window.y + 11, aircraft_symbol);
		art.text_centred(226, 445, "LEFT", 1, label_colour);
		art.text_centred(414, 445, "RIGHT", 1, label_colour);
	}
	paint_lamp_bezels(art, panel);
}

// The MFD close-ups: the large screen in its bezel; the right one also has the large
// attitude ball and airspeed dials beside it.
void paint_close_up(art_canvas &art, int panel)
{
	const falxon_cockpit_layout_table &t = falxon_cockpit_layout;
	art.fill(0, 0, art.width, art.height, panel_colour);
	for (int y = 0; y < art.height; y += 4)
		art.fill(0, y, art.width, y + 1, {54, 56, 62});
	const int h = t.large_mfd_size / 2, cx = t.large_mfd_x, cy = t.large_mfd_y;
	art.bevel(cx - h - 34, cy - h - 30, cx + h + 35, cy + h + 48, bezel_colour, false);
	art.fill(cx - h - 4, cy - h - 4, cx + h + 5, cy + h + 5, frame_dark);
	for (int k = 0; k < 6; k++)
	{
		const int y = cy - h + 20 + 52 * k;
		art.bevel(cx - h - 28, y, cx - h - 10, y + 26, button_colour, false);
		art.bevel(cx + h + 11, y, cx + h + 29, y + 26, button_colour, false);
		const int x = cx - h + 20 + 52 * k;
		art.bevel(x, cy + h + 14, x + 26, cy + h + 32, button_colour, false);
	}
	art.fill(cx - h, cy - h, cx + h + 1, cy + h + 1, screen_colour);
	art.text_centred(cx, cy + h + 36, panel == FALXON_PANEL_LHS_MFD ? "LEFT MFD" : "RIGHT MFD", 1, label_colour);
	if (panel == FALXON_PANEL_RHS_MFD)
	{
		shape_list s;
		for (const dial *d : {&large_adi_dial, &large_airspeed_dial, &large_sideways_dial})
			add_dial(s, *d);
		paint_shapes(art, panel, s);
		paint_adi_symbol(art, large_adi_dial);
		paint_dial_labels(art, large_airspeed_dial);
		paint_dial_labels(art, large_sideways_dial);
	}
	paint_lamp_bezels(art, panel);
}

// The display frames drawn over the 2D displays: opaque only round them.
void paint_display_mask(art_canvas &art, int panel)
{
	art.fill(0, 0, art.width, art.height, {0, 0, 0}, 255);
	const falxon_cockpit_layout_table &t = falxon_cockpit_layout;
	auto frame = [&art](int x1, int y1, int x2, int y2) {
		art.frame(x1 - 3, y1 - 3, x2 + 3, y2 + 3, frame_dark, 3);
		art.frame(x1 - 1, y1 - 1, x2 + 1, y2 + 1, {20, 22, 20}, 1);
	};
	if (panel == FALXON_PANEL_LHS_MFD || panel == FALXON_PANEL_RHS_MFD)
	{
		const int h = t.large_mfd_size / 2;
		frame(t.large_mfd_x - h, t.large_mfd_y - h, t.large_mfd_x + h + 1, t.large_mfd_y + h + 1);
		return;
	}
	if (panel != FALXON_PANEL_DOWN20_AHEAD)
	{
		// the 3D screens of the side views sit in bezels the panel picture already has
		shape_list s;
		for (int side = 0; side < 2; side++)
		{
			const float cx = (float)(side ? t.right_mfd_x : t.left_mfd_x), cy = (float)(side ? t.right_mfd_y : t.left_mfd_y), h = (float)t.mfd_size * 0.5f;
			panel_rectangle(s, cx - h - 3.0f, cy - h - 3.0f, cx - h, cy + h + 3.0f, frame_dark);
			panel_rectangle(s, cx + h, cy - h - 3.0f, cx + h + 3.0f, cy + h + 3.0f, frame_dark);
			panel_rectangle(s, cx - h, cy - h - 3.0f, cx + h, cy - h, frame_dark);
			panel_rectangle(s, cx - h, cy + h, cx + h, cy + h + 3.0f, frame_dark);
		}
		paint_shapes(art, panel, s);
		return;
	}
	const int h = t.mfd_size / 2;
	frame(t.left_mfd_x - h, t.left_mfd_y - h, t.left_mfd_x + h, t.left_mfd_y + h);
	frame(t.right_mfd_x - h, t.right_mfd_y - h, t.right_mfd_x + h, t.right_mfd_y + h);
	frame(t.upfront_down_x, t.upfront_down_y, t.upfront_down_x + t.upfront_width, t.upfront_down_y + t.upfront_height);
}

// Each lamp's lit picture on its own part of the sheet, in the colour channels; the
// fourth channel (the MSK file's bytes: both rows are made from the one source) carries
// the lamp's value on its pixels and the background value everywhere else, so no lamp's
// rectangle holds another lamp's value (bit 0's value is 0).
void paint_lamp_sheet(art_canvas &art)
{
	art.fill(0, 0, art.width, art.height, {30, 30, 32}, FALXON_LAMP_SHEET_BACKGROUND_MASK);
	for (const falxon_lamp_record &r : falxon_cockpit_layout.lamps)
	{
		art.fill(r.source_x, r.source_y, r.source_x + r.width, r.source_y + r.height, lamp_colour(r.bit, true));
		art.fill(r.source_x + 1, r.source_y + 1, r.source_x + r.width - 1, r.source_y + 3, {255, 255, 230});
		const char *legend = lamp_legend(r.bit);
		if (art_canvas::text_width(legend, 1) <= r.width)
			art.text_centred(r.source_x + r.width / 2, r.source_y + (r.height - 7) / 2 + 1, legend, 1, {40, 20, 10});
		for (int y = r.source_y; y < r.source_y + r.height; y++)
			for (int x = r.source_x; x < r.source_x + r.width; x++)
				art.set_alpha(x, y, r.mask_value);
	}
}

int panel_of_view_name(const std::string &name)
{
	static const char *const pitches[4] = {"U40", "U20", "LVL", "D20"};
	static const char *const headings[7] = {"L90", "L60", "L30", "AHD", "R30", "R60", "R90"};
	for (int p = 0; p < 4; p++)
		for (int h = 0; h < 7; h++)
			if (name == std::string(pitches[p]) + "_" + headings[h])
				return p * 7 + h;
	return -1;
}
}

bool paint_falxon_cockpit_graphic(art_canvas &art, const std::string &name)
{
	const int view = panel_of_view_name(name);
	if (view >= 0)
		paint_view_panel(art, view);
	else if (name == "LHS_MFD")
		paint_close_up(art, FALXON_PANEL_LHS_MFD);
	else if (name == "RHS_MFD")
		paint_close_up(art, FALXON_PANEL_RHS_MFD);
	else if (name.size() > 1 && name[0] == 'M')
	{
		const int masked = name == "MLHS_MFD" ? FALXON_PANEL_LHS_MFD : name == "MRHS_MFD" ? FALXON_PANEL_RHS_MFD : panel_of_view_name(name.substr(1));
		if (masked < 0)
			return false;
		paint_display_mask(art, masked);
	}
	else if (name.size() > 1 && name[0] == 'W' && name != "WPN_MFD")
	{
		const int panel = panel_of_view_name(name.substr(1));
		if (panel < 0)
			return false;
		art.fill(0, 0, art.width, art.height, {0, 0, 0}, 255);
		paint_shapes(art, panel, make_parked_wiper_shapes());
	}
	else if (name == "SPRITES")
		paint_lamp_sheet(art);
	else
		return false;
	return true;
}

// ---- the virtual cockpit objects ----

namespace
{
model_style style_of(art_colour c)
{
	return paint(c.r, c.g, c.b);
}

bool same_colour(art_colour a, art_colour b)
{
	return a.r == b.r && a.g == b.g && a.b == b.b;
}

// The large surfaces in the bank's painted metal of their tone (the texture gives the
// colour), the small parts in flat paint; all self-lit, as the 2D panels paint them: the
// cockpit's light has no ambient part, so walls and posts that face sideways and the
// dark paints of buttons and bezels would be black.
model_style surface_style_of(art_colour c)
{
	static const struct
	{
		art_colour colour;
		int surface;
		float metres;   // per repeat of the texture
	} surfaces[] = {
		{panel_colour, ART_COCKPIT_FALXON_PANEL, 0.5f},
		{console_colour, ART_COCKPIT_FALXON_CONSOLE, 0.4f},
		{frame_colour, ART_COCKPIT_FALXON_FRAME, 0.3f},
		{glareshield_colour, ART_COCKPIT_FALXON_GLARESHIELD, 0.3f},
		{wall_colour, ART_COCKPIT_FALXON_WALL, 0.6f},
		{floor_colour, ART_COCKPIT_FALXON_FLOOR, 0.4f},
	};
	for (const auto &s : surfaces)
		if (same_colour(c, s.colour))
			return make_textured_style(cockpit_surface_texture(s.surface), s.metres, 255, 255, 255, SURFACE_FLAG_SELF_LIT);
	return self_lit(c.r, c.g, c.b);
}

// Shapes as faces in painting order. Drawn without depth, an object's faces go by
// surface, not by order: each run of one colour is an object of its own, and the runs are
// nodes in painting order.
std::vector<model_node> add_shape_objects(object_set &set, const shape_list &shapes, const char *what)
{
	std::vector<model_node> nodes;
	model_mesh m;
	for (std::size_t i = 0; i < shapes.size(); i++)
	{
		const shape &sh = shapes[i];
		if (sh.kind != SHAPE_CLEAR)
		{
			// a layer lies a little nearer the eye along the eye's lines: it looks the same
			// from the eye and its faces sort in front of the panel's
			const float nearer = 1.0f - 0.02f * (float)sh.layer;
			// and faces the eye, whichever way round it was made
			std::vector<vec3d> corners = sh.points;
			const vec3d normal = cross(difference(corners[1], corners[0]), difference(corners[2], corners[1]));
			if (dot(normal, corners[0]) > 0.0f)
				std::reverse(corners.begin(), corners.end());
			std::vector<int> points;
			for (const vec3d &p : corners)
				points.push_back(m.add_point(scaled(p, nearer)));
			m.add_face(points, m.add_style(surface_style_of(sh.colour)));
		}
		const bool last = i + 1 == shapes.size();
		const bool change = last || shapes[i + 1].kind == SHAPE_CLEAR || sh.kind == SHAPE_CLEAR || !same_colour(shapes[i + 1].colour, sh.colour);
		if (change && !m.empty())
		{
			nodes.push_back(make_node(set.add_object(m, what, false), {}, {0.0f, 0.0f, 0.0f}));
			m = model_mesh{};
		}
	}
	return nodes;
}

// A quad on the panel's plane from panel 24's pixels, textured over a part of a texture.
void add_screen(model_mesh &m, float x1, float y1, float x2, float y2, int texture, float u2, float v2)
{
	const int a = m.add_point(panel_point(x1, y1)), b = m.add_point(panel_point(x2, y1)), c = m.add_point(panel_point(x2, y2)), d = m.add_point(panel_point(x1, y2));
	model_style style = make_textured_style(texture, 1.0f, 255, 255, 255, SURFACE_FLAG_SELF_LIT);
	style.flags &= ~(std::uint32_t)(SURFACE_FLAG_WRAP_U | SURFACE_FLAG_WRAP_V);
	m.add_face({a, b, c, d}, m.add_style(style), {0.0f, 0.0f, u2, 0.0f, u2, v2, 0.0f, v2});
}

// The frame of a dial: its origin at the dial's centre on the panel, its z axis along the
// line of sight of panel 24 (so that roll turns a needle on the face).
model_node dial_node(int object, int id, const dial &d)
{
	return make_node(object, {id}, panel_point(d.x, d.y), 0.0f, 20.0f * PI / 180.0f, 0.0f);
}

// A needle pointing up the dial, a hair in front of the face.
int make_needle(object_set &set, float length, float width, art_colour colour, const char *what)
{
	model_mesh m;
	const float z = -0.002f, tail = length * 0.2f;
	const int a = m.add_point({-width, -tail, z}), b = m.add_point({0.0f, length, z}), c = m.add_point({width, -tail, z});
	const int style = m.add_style(style_of(colour));
	m.add_face({a, b, c}, style);
	m.add_face({c, b, a}, style);
	return set.add_object(m, what, false);
}

float metres(float pixels)
{
	return pixels * PANEL_DISTANCE / FOCAL;
}

void add_scene_of_nodes(object_set &set, int index, int main_object, std::vector<model_node> nodes)
{
	model_scene scene = make_scene(index, main_object);
	scene.nodes = std::move(nodes);
	set.add_scene(scene);
}

void add_needles(object_set &set, int index, const dial &airspeed, const dial &sideways, bool clock_and_altimeter)
{
	std::vector<model_node> nodes;
	const art_colour needle{235, 235, 235};
	nodes.push_back(dial_node(make_needle(set, metres(airspeed.r * 0.85f), metres(2.5f), needle, "airspeed needle"), ID_AIRSPEED_NEEDLE, airspeed));
	nodes.push_back(dial_node(make_needle(set, metres(sideways.r * 0.85f), metres(2.0f), needle, "sideways airspeed needle"), ID_SIDEWAYS_AIRSPEED_NEEDLE, sideways));
	if (clock_and_altimeter)
	{
		nodes.push_back(dial_node(make_needle(set, metres(altimeter_dial.r * 0.85f), metres(2.5f), needle, "altimeter needle"), ID_ALTIMETER_NEEDLE, altimeter_dial));
		nodes.push_back(dial_node(make_needle(set, metres(clock_dial.r * 0.55f), metres(2.0f), needle, "clock hour hand"), ID_CLOCK_HOUR_HAND, clock_dial));
		nodes.push_back(dial_node(make_needle(set, metres(clock_dial.r * 0.85f), metres(1.5f), needle, "clock minute hand"), ID_CLOCK_MINUTE_HAND, clock_dial));
		nodes.push_back(dial_node(make_needle(set, metres(clock_dial.r * 0.9f), metres(0.7f), {230, 60, 40}, "clock second hand"), ID_CLOCK_SECOND_HAND, clock_dial));
	}
	add_scene_of_nodes(set, index, 0, nodes);
}

// A point behind a hole of the panel, on the eye's line through it.
vec3d behind_panel(float x, float y, float depth)
{
	const vec3d p = panel_point(x, y);
	return scaled(p, 1.0f + depth / std::sqrt(dot(p, p)));
}

// The attitude ball: sky above, ground below, a horizon band, behind its window.
void add_adi(object_set &set, int index, const dial &d)
{
	model_mesh ball;
	const float r = metres(d.r) * 1.2f;
	add_dome(ball, make_frame(), {r, r, r}, 16, 6, paint(60, 130, 210));
	add_dome(ball, make_frame(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, PI), {r, r, r}, 16, 6, paint(120, 80, 40));
	add_cylinder(ball, make_frame(0.0f, 0.0f, 0.0f, 0.0f, PI * 0.5f), -r * 0.03f, r * 1.01f, r * 0.03f, r * 1.01f, 16, paint(240, 240, 240), false);
	const int object = set.add_object(ball, "attitude ball", false);
	model_node n = make_node(object, {ID_ADI_BALL}, behind_panel(d.x, d.y, r * 1.1f));
	add_scene_of_nodes(set, index, 0, {n});
}
}

void generate_virtual_cockpits(object_set &set)
{
	// the body: the same shapes as the panels
	// with panel 24's lamps, unlit (the panels light them in 2D)
	shape_list body = make_cockpit_shapes();
	for (const falxon_lamp_record &r : falxon_cockpit_layout.lamps)
		if (r.panel == FALXON_PANEL_DOWN20_AHEAD)
		{
			building_layer = 1;
			panel_rectangle(body, (float)r.x - 2.0f, (float)r.y - 2.0f, (float)(r.x + r.width) + 2.0f, (float)(r.y + r.height) + 2.0f, {20, 20, 22});
			building_layer = 2;
			panel_rectangle(body, (float)r.x, (float)r.y, (float)(r.x + r.width), (float)(r.y + r.height), lamp_colour(r.bit, false));
			building_layer = 0;
		}
	add_scene_of_nodes(set, OBJECT_3D_FALXON_VIRTUAL_COCKPIT_LEVEL1, 0, add_shape_objects(set, body, "Falxon cockpit"));

	// the rotor over the cockpit: the gunship's hub less the eye. Seen from a metre under
	// the hub the blades' undersides, lit by the ambient light alone, would sweep the view
	// as black wedges at the full chord: slim blades of a lighter paint read as blades.
	const rotor_design rotor = {{0.0f, 1.2705f, -0.9325f}, 4, 7.32f, COCKPIT_ROTOR_CHORD, 0.7854f, paint(96, 100, 92), paint(40, 40, 40)};
	add_scene_of_nodes(set, OBJECT_3D_FALXON_VIRTUAL_COCKPIT_MAIN_ROTOR, 0, {make_main_rotor(set, rotor)});

	add_adi(set, OBJECT_3D_FALXON_VIRTUAL_COCKPIT_INSTRUMENTS_ADI, adi_dial);
	add_adi(set, OBJECT_3D_FALXON_VIRTUAL_COCKPIT_INSTRUMENTS_LARGE_ADI, large_adi_dial);

	// the compass: a drum card turning about the vertical behind its window
	model_mesh card;
	const float cr = metres(30.0f);
	add_cylinder(card, make_frame(0.0f, 0.0f, 0.0f, 0.0f, PI * 0.5f), -metres(12.0f), cr, metres(12.0f), cr, 24, paint(20, 20, 22), false);
	for (int k = 0; k < 12; k++)
	{
		const float a = 2.0f * PI * (float)k / 12.0f;
		const float half = k % 3 == 0 ? metres(8.0f) : metres(4.0f);
		const vec3d p = {std::sin(a) * cr * 0.99f, 0.0f, -std::cos(a) * cr * 0.99f};
		const vec3d side = {std::cos(a) * metres(0.8f), 0.0f, std::sin(a) * metres(0.8f)};
		const int i0 = card.add_point({p.x - side.x, -half, p.z - side.z}), i1 = card.add_point({p.x + side.x, -half, p.z + side.z});
		const int i2 = card.add_point({p.x + side.x, half, p.z + side.z}), i3 = card.add_point({p.x - side.x, half, p.z - side.z});
		const int white = card.add_style(paint(230, 230, 230));
		card.add_face({i0, i1, i2, i3}, white);
		card.add_face({i3, i2, i1, i0}, white);
	}
	const int card_object = set.add_object(card, "compass card", false);
	const vec3d compass_centre = behind_panel(compass_window.x, compass_window.y, cr * 1.2f);
	add_scene_of_nodes(set, OBJECT_3D_FALXON_VIRTUAL_COCKPIT_INSTRUMENTS_COMPASS, 0, {make_node(card_object, {ID_COMPASS_CARD}, compass_centre)});

	add_needles(set, OBJECT_3D_FALXON_VIRTUAL_COCKPIT_INSTRUMENTS_NEEDLES, airspeed_dial, sideways_dial, true);
	add_needles(set, OBJECT_3D_FALXON_VIRTUAL_COCKPIT_INSTRUMENTS_LARGE_NEEDLES, large_airspeed_dial, large_sideways_dial, false);

	// the screens: the avionics draw their textures; the upfront text fills 84 x 40 of its 128
	const falxon_cockpit_layout_table &t = falxon_cockpit_layout;
	model_mesh upfront, left, right;
	add_screen(upfront, (float)t.upfront_down_x, (float)t.upfront_down_y, (float)(t.upfront_down_x + t.upfront_width),
		(float)(t.upfront_down_y + t.upfront_height), TEXTURE_FALXON_UPFRONT, (float)t.upfront_width / 128.0f, (float)t.upfront_height / 128.0f);
	const float h = (float)t.mfd_size * 0.5f;
	add_screen(left, (float)t.left_mfd_x - h, (float)t.left_mfd_y - h, (float)t.left_mfd_x + h, (float)t.left_mfd_y + h, TEXTURE_FALXON_MFD_LEFT, 1.0f, 1.0f);
	add_screen(right, (float)t.right_mfd_x - h, (float)t.right_mfd_y - h, (float)t.right_mfd_x + h, (float)t.right_mfd_y + h, TEXTURE_FALXON_MFD_RIGHT, 1.0f, 1.0f);
	add_scene_of_nodes(set, OBJECT_3D_FALXON_VIRTUAL_COCKPIT_DISPLAYS_UPFRONT, set.add_object(upfront, "upfront display screen", false), {});
	add_scene_of_nodes(set, OBJECT_3D_FALXON_VIRTUAL_COCKPIT_DISPLAYS_LHS_MFD, set.add_object(left, "left MFD screen", false), {});
	add_scene_of_nodes(set, OBJECT_3D_FALXON_VIRTUAL_COCKPIT_DISPLAYS_RHS_MFD, set.add_object(right, "right MFD screen", false), {});

	// the wiper: its arm (46) turns over the windscreen from the left to the right
	model_mesh arm;
	add_box(arm, make_frame(), {-WIPER_LENGTH, -0.008f, -0.01f}, {0.0f, 0.008f, 0.0f}, paint(18, 18, 20));
	add_box(arm, make_frame(), {-WIPER_LENGTH + 0.02f, -0.012f, -0.016f}, {-0.06f, -0.004f, -0.01f}, paint(10, 10, 10));
	const int arm_object = set.add_object(arm, "wiper arm", false);
	model_node wiper = make_node(arm_object, {ID_WIPER}, wiper_pivot, 0.0f, WINDSCREEN_LEAN, 0.0f);
	keyframe_3d parked = make_rest_key(0, wiper_pivot.x, wiper_pivot.y, wiper_pivot.z);
	parked.pitch = WINDSCREEN_LEAN;
	keyframe_3d across = parked;
	across.frame = 30;
	across.roll = -PI;
	wiper.keys = {parked, across};
	add_scene_of_nodes(set, OBJECT_3D_FALXON_VIRTUAL_COCKPIT_WIPER, 0, {wiper});

	// the glass: the windscreen (wiped area A), the roof (area B) and the side windows,
	// each showing its rain texture
	model_mesh glass;
	auto pane = [&glass](vec3d a, vec3d b, vec3d c, vec3d d, int texture) {
		// self-lit: a drop shows the light it catches, not the weather's dim light on it,
		// which drew drops as dark blots over a grey sky
		model_style style = make_textured_style(texture, 1.0f, 255, 255, 255, SURFACE_FLAG_TRANSLUCENT | SURFACE_FLAG_SELF_LIT);
		style.flags &= ~(std::uint32_t)(SURFACE_FLAG_WRAP_U | SURFACE_FLAG_WRAP_V);
		const int s = glass.add_style(style);
		const int i0 = glass.add_point(a), i1 = glass.add_point(b), i2 = glass.add_point(c), i3 = glass.add_point(d);
		glass.add_face({i0, i1, i2, i3}, s, {0, 0, 1, 0, 1, 1, 0, 1});
		glass.add_face({i3, i2, i1, i0}, s, {0, 1, 1, 1, 1, 0, 0, 0});
	};
	pane({-0.46f, 0.48f, 0.5f}, {0.46f, 0.48f, 0.5f}, {0.58f, -0.2f, 0.98f}, {-0.58f, -0.2f, 0.98f}, TEXTURE_RAIN_GLASS_AREA_A);
	pane({-0.5f, 0.5f, 0.05f}, {0.5f, 0.5f, 0.05f}, {0.46f, 0.48f, 0.5f}, {-0.46f, 0.48f, 0.5f}, TEXTURE_RAIN_GLASS_AREA_B);
	for (float side : {-1.0f, 1.0f})
		pane({0.5f * side, 0.5f, -0.8f}, {0.5f * side, 0.5f, 0.5f}, {0.6f * side, -0.3f, 0.98f}, {0.6f * side, -0.3f, -0.8f}, TEXTURE_RAIN_GLASS_MAIN);
	add_scene_of_nodes(set, OBJECT_3D_FALXON_GLASS, set.add_object(glass, "Falxon canopy glass", false), {});
}
