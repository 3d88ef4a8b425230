// The Falxon's ground and air radar pages and the pieces the other pages take from
// them: the MFD heading scale, the EO sensor box, the range label, the target
// read-outs, arcs and the target symbols.

#include <cmath>
#include <cstdio>

#include "engine/3d/3d_objects.h"
#include "engine/graphics/2d_draw.h"
#include "engine/graphics/mono_font.h"
#include "engine/ui/env2d.h"
#include "source/avionics/avionics_damage.h"
#include "source/avionics/eo_sensor.h"
#include "source/avionics/falxon/falxon_damage.h"
#include "source/avionics/falxon/falxon_hud.h"
#include "source/avionics/falxon/falxon_mfd.h"
#include "source/avionics/falxon/falxon_mfd_pages.h"
#include "source/avionics/radar.h"
#include "source/avionics/targets.h"
#include "source/entity/mobile/aircraft/helicop/helicop.h"
#include "source/entity/system/entity.h"

namespace
{
constexpr float pi = 3.1415927f;
// Reach of the ground radar's sector in page units. The two side lines run to 0.965 on both axes,
// a length of about 1.3647, so their ends meet the ends of the 90 degree arc drawn at this radius.
constexpr float radar_radius = 1.3642136f;

// Read from the drawing frame at each call, so the layouts below follow whichever display is being
// drawn and nothing here has to remember its size.
int large(void)
{
	return falxon_mfd_drawing.large;
}

// True when at least one bit of the mask is set in the Falxon's avionics damage word.
int failed(std::uint32_t bits)
{
	return (falxon_avionics_damage & bits) != 0;
}

void line(float x1, float y1, float x2, float y2, colour c)
{
	draw_2d_line(x1, y1, x2, y2, c);
}


// Slant range between the two stored positions, height included. Neither entity is tested for
// null, so the radar pages call this for a target only once they know there is one and pass 0
// otherwise.
float get_3d_range_to(entity *a, entity *b)
{
	vec3d pa, pb;
	get_local_entity_vec3d(a, VEC3D_TYPE_POSITION, &pa);
	get_local_entity_vec3d(b, VEC3D_TYPE_POSITION, &pb);
	return get_3d_range(&pa, &pb);
}
}

colour get_falxon_mfd_main_colour(void) { return make_colour(0, 255, 0, 255); }
colour get_falxon_mfd_dim_colour(void) { return make_colour(0, 151, 0, 255); }
colour get_falxon_mfd_clutter_colour(void) { return make_colour(0, 149, 0, 255); }
colour get_falxon_mfd_outline_colour(void) { return make_colour(40, 68, 56, 255); }

// Measures in the given font and leaves that font selected, so code that goes on to use another
// font must select it again.
float get_falxon_mfd_text_width(int font_type, const char *text)
{
	set_mono_font_type(font_type);
	return get_mono_font_string_width(text);
}

// Places text in two steps: x and y are page units, then dx and dy shift the start in pixels, with
// positive dy going down the display. The position has to be set before the shift, because the
// shift is relative to it. The colour is set here too, so text drawn this way does not depend on
// what was drawn before.
void draw_falxon_mfd_text(int font_type, float x, float y, float dx, float dy, const char *text)
{
	set_mono_font_type(font_type);
	set_mono_font_colour(get_falxon_mfd_main_colour());
	set_2d_text_position(x, y);
	move_mono_font_position(dx, dy);
	print_mono_font_string(text);
}

// Right-aligns by measuring the text and starting that far to the left: with dx 0 and a width of
// 20, printing starts 20 pixels before x and ends at x.
void draw_falxon_mfd_right_text(int font_type, float x, float y, float dx, float dy, const char *text)
{
	draw_falxon_mfd_text(font_type, x, y, dx - get_falxon_mfd_text_width(font_type, text), dy, text);
}

// Spans the middle of whatever window is in force. The radar pages therefore restore the page
// window first, and draw the cross last so that it lies over the rest.
void draw_falxon_mfd_large_cross(void)
{
	const colour c = get_falxon_mfd_main_colour();
	line(-0.5f, -0.5f, 0.5f, 0.5f, c);
	line(0.5f, -0.5f, -0.5f, 0.5f, c);
}

// Matches exactly, which works because these whole numbers have exact float values. A range that
// is not one of the five steps, even 4000.5, reads "XXX".
const char *get_falxon_radar_range_label(float range)
{
	if (range == 500.0f)
		return "500m";
	if (range == 1000.0f)
		return "1Km";
	if (range == 2000.0f)
		return "2Km";
	if (range == 4000.0f)
		return "4Km";
	if (range == 8000.0f)
		return "8Km";
	return "XXX";
}

// Returns null for a priority outside 0 to 3, and the ground page then prints no priority. The
// small display gets the shorter "MED".
const char *get_falxon_radar_priority_text(int priority, int large_display)
{
	switch (priority)
	{
		case 0: return "ALL";
		case 1: return "LOW";
		case 2: return large_display ? "MEDIUM" : "MED";
		case 3: return "HIGH";
		default: return nullptr;
	}
}

int get_falxon_mfd_arc_chords(float arc)
{
	// the nearest whole number of five-degree chords: truncating would stop every arc
	// one chord short of its end
	return (int)std::floor(arc * (180.0f / pi / 5.0f) + 0.5f);
}

void format_falxon_mfd_target_range(float range, int laser_working, char *buffer, int size)
{
	if (range < 1000.0f && laser_working)
		std::snprintf(buffer, (std::size_t)size, "%dm", (int)range);
	else
		std::snprintf(buffer, (std::size_t)size, "%.1fKm", (double)(range / 1000.0f));
}

// Slides a row of 21 ticks, ten degrees apart, behind a fixed centre mark. It narrows the window
// for this and puts the page window back at the end, so a caller that has moved the window's
// centre or turned the view must do so again afterwards.
void draw_falxon_mfd_heading_scale(float heading)
{
	const falxon_mfd_frame &f = falxon_mfd_drawing;
	const float w = large() ? 0.4f : 0.3f;
	const float half = f.size / 2.0f;
	// Extent and window shrink by the same factor w, so one unit still covers half the display and
	// the tick sizes below stay in page units.
	set_2d_extent(falxon_mfd_env, -w, -1.0f, 0.999f * w, 0.999f);
	set_2d_window(falxon_mfd_env, f.centre_x - w * half, f.top, f.centre_x + w * half - 0.001f, f.bottom);
	const colour c = get_falxon_mfd_main_colour();
	const float top = large() ? 0.9375f : 0.875f;
	const float long_bottom = large() ? 0.8525f : 0.79f;
	const float short_top = large() ? 0.9225f : 0.86f, short_bottom = large() ? 0.8775f : 0.815f;
	const float lubber_top = large() ? 0.8625f : 0.8f, lubber_bottom = large() ? 0.8075f : 0.745f;
	const float spacing = large() ? 0.0615385f : 0.08f;

	float degrees = heading * 180.0f / pi;
	// fmod keeps the sign of its input, so a negative heading needs the extra turn: -30 becomes
	// 330. From here on the split into tens and remainder works on a value that is not negative.
	degrees = std::fmod(degrees, 360.0f);
	if (degrees < 0.0f)
		degrees += 360.0f;
	const float tens = degrees / 10.0f;
	const int whole = (int)tens;
	// Tick 10 carries the current ten and sits left of centre by the remainder. At 123 degrees
	// tens is 12.3 and whole is 12, so tick 10 stands at -0.3 * spacing and tick 11, for 130
	// degrees, at +0.7 * spacing.
	float x = -spacing * ((tens - (float)whole) + 10.0f);
	for (int i = 0; i < 21; i++, x += spacing)
	{
		// The argument can fall below 0 or pass 35 near north, for example -10 for the first tick
		// at heading 0, so the label function has to wrap it into the circle.
		const int label = get_falxon_heading_scale_label(whole - 10 + i);
		// Every third label, that is every 30 degrees, gets a long tick and text; the others get a
		// short tick.
		if (label % 3 == 0)
		{
			line(x, top, x, long_bottom, c);
			char s[8];
			switch (label)
			{
				case 0: std::snprintf(s, sizeof s, "N"); break;
				case 9: std::snprintf(s, sizeof s, "E"); break;
				case 18: std::snprintf(s, sizeof s, "S"); break;
				case 27: std::snprintf(s, sizeof s, "W"); break;
				default: std::snprintf(s, sizeof s, "%d", label); break;
			}
			// s[1] is the terminator for a one-character label, so this tells one character from
			// two and shifts the text left to suit, keeping it centred on its tick.
			const float dx = s[1] ? (large() ? -5.0f : -3.0f) : (large() ? -2.0f : -1.0f);
			draw_falxon_mfd_text(large() ? 2 : 0, x, top, dx, large() ? -8.0f : -6.0f, s);
		}
		else
			line(x, short_top, x, short_bottom, c);
	}
	line(0.0f, lubber_top, 0.0f, lubber_bottom, c);
	set_falxon_mfd_page_window();
}

// Draws the sensor's field as a frame and a small box for where the sensor points inside it. It
// reads the shared eo state and expects the page window, unrotated and not recentred.
void draw_falxon_mfd_eo_position(void)
{
	const colour c = get_falxon_mfd_main_colour();
	const float half_width = large() ? 0.3f : 0.2f;
	const float top = large() ? -0.675f : -0.725f, bottom = large() ? -0.9f : -0.875f;
	const float tick = large() ? 0.225f : 0.15f;
	const float level = large() ? -0.75f : -0.775f, side_tick = large() ? 0.02f : 0.0225f;
	const float k = large() ? 0.15f : 0.1f;
	const float box_x = large() ? 0.04f : 0.0267f, box_y = large() ? 0.03f : 0.02f;
	line(-half_width, top, half_width, top, c);
	line(half_width, top, half_width, bottom, c);
	line(half_width, bottom, -half_width, bottom, c);
	line(-half_width, bottom, -half_width, top, c);
	for (float x : {-tick, 0.0f, tick})
	{
		line(x, top, x, top - 0.02f, c);
		line(x, bottom, x, bottom + 0.02f, c);
	}
	line(-half_width, level, -half_width + side_tick, level, c);
	line(half_width, level, half_width - side_tick, level, c);
	// Each offset is taken as a fraction of its limit, and a limit of zero leaves the box at its
	// rest place rather than dividing by it. Heading at its maximum puts the box centre on the
	// right edge.
	const float x = eo.max_heading_offset != 0.0f ? half_width * eo.heading_offset / eo.max_heading_offset : 0.0f;
	// Dividing by the minimum pitch turns full depression into 1, which puts the box centre on the
	// frame's bottom: -0.75 - 0.15 is -0.9 on the large display. The top is only 0.075 above the
	// level mark, so half that angle upwards already reaches it.
	const float y = eo.min_pitch_offset != 0.0f ? level - k * eo.pitch_offset / eo.min_pitch_offset : level;
	line(x - box_x, y - box_y, x + box_x, y - box_y, c);
	line(x + box_x, y - box_y, x + box_x, y + box_y, c);
	line(x + box_x, y + box_y, x - box_x, y + box_y, c);
	line(x - box_x, y + box_y, x - box_x, y - box_y, c);
}

void draw_falxon_radar_range_label(float range)
{
	draw_falxon_mfd_right_text(get_falxon_mfd_page_font(), 0.8f, 1.0f, 0.0f, large() ? 5.0f : 2.0f, get_falxon_radar_range_label(range));
}

// Fills the lower corners with the target's identification and range, and adds "NO LOS", "AUTO"
// and "LOCKED" where they apply. A null radar marks a call from an EO page: the line-of-sight and
// auto texts are then left out and the lock is read from the eo state.
void draw_falxon_radar_target_information(entity *target, float range, const radar_params *radar)
{
	// the radar's read-outs go with the radar; the EO pages pass no radar
	if (radar && failed(FALXON_DAMAGE_RADAR))
		return;
	const float dy = large() ? -12.0f : -5.0f;
	char buffer[64];
	if (const char *identification = get_target_identification_text(target, buffer, sizeof buffer, large()))
		draw_falxon_mfd_text(get_falxon_mfd_page_font(), -0.8f, -1.0f, 1.0f, dy, identification);
	if (target)
	{
		char s[32];
		// A failed laser designator makes the range coarser instead of removing it.
		format_falxon_mfd_target_range(range, !failed(FALXON_DAMAGE_LASER_DESIGNATOR), s, sizeof s);
		draw_falxon_mfd_right_text(get_falxon_mfd_page_font(), 0.8f, -1.0f, 0.0f, dy, s);
		if (radar && !get_local_entity_int_value(target, INT_TYPE_GUNSHIP_RADAR_LOS_CLEAR))
			draw_falxon_mfd_right_text(get_falxon_mfd_page_font(), 0.8f, -1.0f, 0.0f, large() ? -25.0f : -12.0f, "NO LOS");
	}
	if (radar && radar->auto_target)
		draw_falxon_mfd_text(get_falxon_mfd_page_font(), -0.8f, 1.0f, 1.0f, large() ? 18.0f : 9.0f, "AUTO");
	if (radar ? radar->target_locked : eo.target_locked)
		draw_falxon_mfd_text(get_falxon_mfd_page_font(), -0.8f, -1.0f, 1.0f, large() ? -25.0f : -12.0f, "LOCKED");
}

// Draws the arc as straight chords, centred on straight up and running from its right end to its
// left. To point it elsewhere the caller turns the view first.
void draw_falxon_mfd_arc(float arc, float radius, colour c)
{
	const int chords = get_falxon_mfd_arc_chords(arc);
	// An arc under 2.5 degrees rounds to no chords and is not drawn, which also keeps the division
	// below from dividing by zero.
	if (chords < 1)
		return;
	// The step is the arc shared out over the chords, not a fixed five degrees, so the last chord
	// ends on the arc's end: 72 degrees gives 14 chords of about 5.14 degrees.
	const float step = arc / (float)chords;
	float a = -arc / 2.0f;
	float x1 = -radius * get_table_sine(a), y1 = radius * get_table_cosine(a);
	for (int i = 0; i < chords; i++)
	{
		a += step;
		const float x2 = -radius * get_table_sine(a), y2 = radius * get_table_cosine(a);
		line(x1, y1, x2, y2, c);
		x1 = x2, y1 = y2;
	}
}

// Plots a target in plan, x across and z up, relative to origin. The caller must already have
// centred the window and turned the view to the heading. A clear line of sight selects the filled
// symbol.
void draw_falxon_radar_target_symbol(entity *target, const vec3d *origin, float scale, int highlight)
{
	vec3d position;
	get_local_entity_vec3d(target, VEC3D_TYPE_POSITION, &position);
	const float x = (position.x - origin->x) * scale, y = (position.z - origin->z) * scale;
	// Odd and even entity indices get slightly different greens, which helps tell overlapping
	// symbols apart.
	const colour c = get_local_entity_index(target) & 1 ? make_colour(0, 200, 0, 255) : get_falxon_mfd_main_colour();
	const int type = get_local_entity_int_value(target, INT_TYPE_TARGET_SYMBOL_TYPE);
	const int filled = get_local_entity_int_value(target, INT_TYPE_GUNSHIP_RADAR_LOS_CLEAR) != 0;
	// The outline goes down before the symbol so that the symbol lies on top of it; the highlight
	// glyphs follow in the same order, outline first.
	if (highlight)
		draw_2d_glyph(get_falxon_radar_symbol_outline(type, large()), x, y, 0, 0, get_falxon_mfd_outline_colour());
	draw_2d_glyph(get_falxon_radar_symbol(type, filled, large()), x, y, 0, 0, c);
	if (highlight)
	{
		draw_2d_glyph(get_falxon_radar_highlight(large(), 1), x, y, 0, 0, get_falxon_mfd_outline_colour());
		draw_2d_glyph(get_falxon_radar_highlight(large(), 0), x, y, 0, 0, get_falxon_mfd_main_colour());
	}
}

// Draws an object as a disc sized by the diagonal of its bounding box. Shape numbers outside the
// table, shapes with no box and objects 2000 or more across are left out.
void draw_falxon_radar_clutter(entity *en, const vec3d *origin, float scale)
{
	const int shape = get_local_entity_int_value(en, INT_TYPE_OBJECT_3D_SHAPE);
	const object_3d_bounds *box = shape > 0 && shape < OBJECT_3D_LAST ? get_object_3d_bounding_box(shape) : nullptr;
	if (!box)
		return;
	const float dx = box->xmax - box->xmin, dy = box->ymax - box->ymin, dz = box->zmax - box->zmin;
	const float diagonal = std::sqrt(dx * dx + dy * dy + dz * dz);
	if (diagonal >= 2000.0f)
		return;
	vec3d position;
	get_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &position);
	draw_2d_filled_circle((position.x - origin->x) * scale, (position.z - origin->z) * scale, diagonal * scale, get_falxon_mfd_clutter_colour());
}

// Works in layers: stippled clutter, then texts and scales, then the scan sector, then targets. A
// failed radar loses clutter and targets and gains the cross, but the sector is still drawn. The
// target read-outs, the sweep line and the highlighted target appear only while the ground radar
// is the selected acquisition system.
void draw_falxon_ground_radar_page(void)
{
	entity *gunship = get_gunship_entity();
	if (!gunship)
		return;
	const radar_params &r = ground_radar;
	const int in_use = target_acquisition_system == TARGET_ACQUISITION_SYSTEM_GROUND_RADAR;
	const int radar_failed = failed(FALXON_DAMAGE_RADAR);
	// Page units per unit of range. A scan range that is not positive gives 0, which puts
	// everything at the origin instead of dividing by zero.
	const float scale = r.scan_range > 0.0f ? radar_radius / r.scan_range : 0.0f;
	// The helicopter sits low on the page, just above the EO box. On the large display the outer
	// arc peaks at -0.65 + 1.364, about 0.714, and so stays below the heading scale.
	const float origin_y = large() ? -0.65f : -0.7f;
	const float heading = get_local_entity_float_value(gunship, FLOAT_TYPE_HEADING);
	vec3d origin;
	get_local_entity_vec3d(gunship, VEC3D_TYPE_POSITION, &origin);
	entity *target = get_local_entity_parent(gunship, LIST_TYPE_TARGET);
	const colour main = get_falxon_mfd_main_colour(), dim = get_falxon_mfd_dim_colour();

	if (!radar_failed)
	{
		// one pixel in four: even rows every fourth pixel, odd rows those two further on;
		// the shared pattern is put back after
		std::uint32_t kept[32];
		for (int i = 0; i < 32; i++)
			kept[i] = stipple_pattern[i];
		std::uint8_t stipple[128];
		for (int row = 0; row < 32; row++)
		{
			const std::uint8_t b = row % 2 == 0 ? 0x88 : 0x22;
			for (int i = 0; i < 4; i++)
				stipple[row * 4 + i] = b;
		}
		set_stipple_pattern(stipple);
		centre_falxon_mfd_page_window_on(0.0f, origin_y);
		// Positions are in world axes, so turning the view by the heading makes the page
		// heading-up.
		set_2d_view_rotation(falxon_mfd_env, heading);
		for (entity *en = get_local_entity_first_child(gunship, LIST_TYPE_GUNSHIP_TARGET); en; en = get_local_entity_child_succ(en, LIST_TYPE_GUNSHIP_TARGET))
			if (get_local_entity_int_value(en, INT_TYPE_GROUND_RADAR_CLUTTER))
				draw_falxon_radar_clutter(en, &origin, scale);
		for (int i = 0; i < 32; i++)
			stipple_pattern[i] = kept[i];
		set_falxon_mfd_page_window();
	}

	if (const char *priority = get_falxon_radar_priority_text(r.target_priority, large()))
		draw_falxon_mfd_text(get_falxon_mfd_page_font(), -0.8f, 1.0f, 1.0f, large() ? 5.0f : 2.0f, priority);
	draw_falxon_radar_range_label(r.scan_range);
	if (in_use)
		draw_falxon_radar_target_information(target, target ? get_3d_range_to(gunship, target) : 0.0f, &r);

	draw_falxon_mfd_heading_scale(heading);
	draw_falxon_mfd_eo_position();

	// Drawing the heading scale restored the page window, so the origin is centred anew here.
	centre_falxon_mfd_page_window_on(0.0f, origin_y);
	line(0.0f, 0.0f, -0.965f, 0.965f, dim);
	line(0.0f, 0.0f, 0.965f, 0.965f, dim);
	draw_falxon_mfd_arc(pi / 2.0f, radar_radius, dim);
	// A view turned by -scan_datum brings an arc centred on straight up round to the bearing
	// scan_datum.
	set_2d_view_rotation(falxon_mfd_env, -r.scan_datum);
	draw_falxon_mfd_arc(r.scan_arc_size, radar_radius, main);
	for (float fraction : {0.25f, 0.5f, 0.75f})
		draw_falxon_mfd_arc(r.scan_arc_size, radar_radius * fraction, dim);
	// Bearing lines work out their own direction, so the turn is taken off first or the datum
	// would count twice.
	set_2d_view_rotation(falxon_mfd_env, 0.0f);
	draw_falxon_mfd_bearing_line(r.scan_datum - r.scan_arc_size / 2.0f, radar_radius, main);
	draw_falxon_mfd_bearing_line(r.scan_datum + r.scan_arc_size / 2.0f, radar_radius, main);
	if (in_use)
		draw_falxon_mfd_bearing_line(r.scan_datum + r.sweep_offset, radar_radius, main);

	if (!radar_failed)
	{
		set_2d_view_rotation(falxon_mfd_env, heading);
		for (entity *en = get_local_entity_first_child(gunship, LIST_TYPE_GUNSHIP_TARGET); en; en = get_local_entity_child_succ(en, LIST_TYPE_GUNSHIP_TARGET))
			if (check_ground_radar_target(en) && check_ground_radar_target_priority(en))
				draw_falxon_radar_target_symbol(en, &origin, scale, 0);
		// Drawn after the loop so that it lies on top, and without the loop's filters, so the
		// current target shows even when the priority setting hides others.
		if (in_use && target)
			draw_falxon_radar_target_symbol(target, &origin, scale, 1);
	}
	set_falxon_mfd_page_window();
	if (radar_failed)
		draw_falxon_mfd_large_cross();
}

// Differs from the ground page in having the helicopter at the centre and a radius of 0.8, so the
// rings at 0.2, 0.4 and 0.6 mark a quarter, a half and three quarters of the scan range. At 8000 a
// contact 2000 away falls on the first ring.
void draw_falxon_air_radar_page(void)
{
	entity *gunship = get_gunship_entity();
	if (!gunship)
		return;
	const radar_params &r = air_radar;
	const int in_use = target_acquisition_system == TARGET_ACQUISITION_SYSTEM_AIR_RADAR;
	const int radar_failed = failed(FALXON_DAMAGE_RADAR);
	const float heading = get_local_entity_float_value(gunship, FLOAT_TYPE_HEADING);
	entity *target = get_local_entity_parent(gunship, LIST_TYPE_TARGET);
	const colour main = get_falxon_mfd_main_colour(), dim = get_falxon_mfd_dim_colour();

	draw_falxon_mfd_text(get_falxon_mfd_page_font(), -0.8f, 1.0f, 1.0f, large() ? 5.0f : 2.0f, r.show_allied_targets ? "ALL" : "ENEMY");
	draw_falxon_radar_range_label(r.scan_range);
	if (in_use)
		draw_falxon_radar_target_information(target, target ? get_3d_range_to(gunship, target) : 0.0f, &r);

	centre_falxon_mfd_page_window_on(0.0f, 0.0f);
	line(0.0f, 0.72f, 0.0f, 0.792f, dim);
	line(0.0f, -0.72f, 0.0f, -0.792f, dim);
	line(0.72f, 0.0f, 0.792f, 0.0f, dim);
	line(-0.72f, 0.0f, -0.792f, 0.0f, dim);
	for (float radius : {0.2f, 0.4f, 0.6f})
		draw_2d_circle(0.0f, 0.0f, radius, dim);
	// The small tolerance lets an arc that rounding leaves just short of a full turn still count
	// as one. A full scan lights the whole circle; a narrower one lights only its sector over a
	// dim circle and adds the centre and edge lines.
	if (r.scan_arc_size >= radar_full_circle - 0.001f)
		draw_2d_circle(0.0f, 0.0f, 0.8f, main);
	else
	{
		draw_2d_circle(0.0f, 0.0f, 0.8f, dim);
		set_2d_view_rotation(falxon_mfd_env, -r.scan_datum);
		draw_falxon_mfd_arc(r.scan_arc_size, 0.8f, main);
		set_2d_view_rotation(falxon_mfd_env, 0.0f);
		draw_falxon_mfd_bearing_line(r.scan_datum, 0.8f, main);
		draw_falxon_mfd_bearing_line(r.scan_datum - r.scan_arc_size / 2.0f, 0.8f, main);
		draw_falxon_mfd_bearing_line(r.scan_datum + r.scan_arc_size / 2.0f, 0.8f, main);
	}
	if (in_use)
		draw_falxon_mfd_bearing_line(r.scan_datum + r.sweep_offset, 0.8f, main);

	if (!radar_failed)
	{
		const float scale = r.scan_range > 0.0f ? 0.8f / r.scan_range : 0.0f;
		vec3d origin;
		get_local_entity_vec3d(gunship, VEC3D_TYPE_POSITION, &origin);
		const int side = get_local_entity_int_value(gunship, INT_TYPE_SIDE);
		set_2d_view_rotation(falxon_mfd_env, heading);
		for (entity *en = get_local_entity_first_child(gunship, LIST_TYPE_GUNSHIP_TARGET); en; en = get_local_entity_child_succ(en, LIST_TYPE_GUNSHIP_TARGET))
			if (check_air_radar_contact(en) && check_air_radar_target_side(en, side))
				draw_falxon_radar_target_symbol(en, &origin, scale, 0);
		if (in_use && target)
			draw_falxon_radar_target_symbol(target, &origin, scale, 1);
	}
	set_falxon_mfd_page_window();
	if (radar_failed)
		draw_falxon_mfd_large_cross();
}

// Serves the radar read-outs; the system and engine pages choose 5 or 0 themselves, so a change
// here does not reach them.
int get_falxon_mfd_page_font(void)
{
	return falxon_mfd_drawing.large ? 5 : 1;
}

// The common starting state of the page code: the whole display from -1 to 0.999 with no rotation.
// Code that narrows, recentres or turns the view comes back here before page-wide drawing goes on.
void set_falxon_mfd_page_window(void)
{
	const falxon_mfd_frame &f = falxon_mfd_drawing;
	set_2d_extent(falxon_mfd_env, -1.0f, -1.0f, 0.999f, 0.999f);
	set_2d_window(falxon_mfd_env, f.left, f.top, f.right, f.bottom);
	set_2d_view_rotation(falxon_mfd_env, 0.0f);
}

// Moves the drawing origin to a page point. The point goes through screen coordinates, and the
// frame's left and top are taken off because the centre is given relative to the window. Call it
// with the page window in force, and set any rotation afterwards.
void centre_falxon_mfd_page_window_on(float x, float y)
{
	float sx, sy;
	get_2d_screen_position(x, y, &sx, &sy);
	set_2d_window_centre(falxon_mfd_env, sx - falxon_mfd_drawing.left, sy - falxon_mfd_drawing.top);
}

// Bearings run clockwise from straight up, in radians: 0 ends at (0, length) and a quarter turn at
// (length, 0).
void draw_falxon_mfd_bearing_line(float bearing, float length, colour c)
{
	draw_2d_line(0.0f, 0.0f, length * std::sin(bearing), length * std::cos(bearing), c);
}
