/*
 * Renders the sensor's view of the scene and lays the symbols over it. The picture half turns
 * weather and time of day into tint and noise, draws the scene from eo_viewpoint into the picture
 * area, then puts back the earlier tint and noise if the full-screen window has a size. The
 * overlay half reads eo, eo_viewpoint and the gunship's target to draw texts, scales and target
 * box. Both halves use drask_mfd_drawing, so the frame must be filled in first, and both take the
 * same angles and picture area, which keeps the box on the target.
 */
#include "source/avionics/drask/drask_damage.h"
#include "source/avionics/drask/drask_mfd_eo.h"

#include <cmath>
#include <cstdio>

#include "engine/3d/3d_environment.h"
#include "engine/graphics/mono_font.h"
#include "engine/graphics/screens.h"
#include "engine/maths/maths.h"
#include "engine/system/fatal.h"
#include "engine/ui/env2d.h"
#include "source/avionics/avionics_damage.h"
#include "source/avionics/drask/drask_hud.h"
#include "source/avionics/drask/drask_mfd.h"
#include "source/avionics/eo_sensor.h"
#include "source/avionics/targets.h"
#include "source/entity/special/session/session.h"
#include "source/entity/system/en_funcs.h"
#include "source/entity/system/en_line_of_sight.h"
#include "source/entity/mobile/aircraft/helicop/helicop.h"
#include "source/entity/system/entity.h"
#include "source/view3d/view3d_main.h"
#include "source/view3d/view3d_window.h"

namespace
{

// Full view angles in radians, about 60 and 46.8 degrees. The tangents of their halves, about
// 0.577 and 0.433, stand at 4:3 like the picture area, so changing one angle alone would stretch
// the wide picture.
constexpr double wide_horizontal_field_of_view = 1.047023018271467;
constexpr double wide_vertical_field_of_view = 0.8171631557837988;

struct sensor_look
{
	int tint, noise;
};

// [weather mode][day segment: dawn, day, dusk, night]
const sensor_look flir_looks[NUM_DRASK_EO_WEATHER_MODES][NUM_DRASK_EO_DAY_SEGMENTS] = {
	{{2, 1}, {2, 1}, {2, 1}, {2, 1}},
	{{2, 1}, {2, 1}, {2, 1}, {2, 1}},
	{{1, 2}, {1, 2}, {1, 2}, {1, 2}},
	{{0, 3}, {0, 3}, {0, 3}, {0, 3}},
	{{1, 2}, {1, 2}, {1, 2}, {1, 2}},
};

const sensor_look llltv_looks[NUM_DRASK_EO_WEATHER_MODES][NUM_DRASK_EO_DAY_SEGMENTS] = {
	{{2, 1}, {2, 1}, {2, 1}, {2, 1}},
	{{1, 2}, {2, 1}, {1, 2}, {0, 3}},
	{{0, 2}, {1, 1}, {0, 2}, {0, 3}},
	{{0, 2}, {0, 1}, {0, 2}, {0, 3}},
	{{0, 2}, {1, 1}, {0, 2}, {0, 3}},
};

// The picture: the CRT's glass reaches past the display's window.
struct picture_area
{
	// In screen pixels, unlike the symbols, which are placed in page units around the centre.
	float left, top, width, height;
};

// The margins are equal on both sides of a 332 pixel display: 78 + 332 + 78 = 488 across and 17 +
// 332 + 17 = 366 down. Both sizes keep a 4:3 shape, and get_picture_position relies on the same
// width and height.
picture_area get_picture_area(void)
{
	const drask_mfd_frame &f = drask_mfd_drawing;
	if (f.large)
		return {f.x_min - 78.0f, f.y_min - 17.0f, 488.0f, 366.0f};
	return {f.x_min - 31.0f, f.y_min - 10.0f, 176.0f, 132.0f};
}

void check_system(int system)
{
	if (system != TARGET_ACQUISITION_SYSTEM_FLIR && system != TARGET_ACQUISITION_SYSTEM_LLLTV)
		report_fatal_error("Invalid target acquisition system = %d", system);
}

void line(float x1, float y1, float x2, float y2)
{
	draw_2d_line(x1, y1, x2, y2, drask_mfd_main_colour);
}

int large(void)
{
	return drask_mfd_drawing.large;
}

// The range pointer and the offset markers.
// clang-format off
const std::uint8_t heading_marker_large[4 + 5 * 12] = {
	5, 12, (std::uint8_t)-2, 0,
	0,0,1,0,0,
	0,0,1,0,0,
	0,0,1,0,0,
	0,0,1,0,0,
	0,1,0,1,0,
	1,0,0,0,1,
	1,0,0,0,1,
	1,0,0,0,1,
	1,0,0,0,1,
	1,0,0,0,1,
	1,0,0,0,1,
	1,1,1,1,1,
};

// The first two header bytes repeat the width and height used in the array length, and the next
// two are signed values cast to bytes. A change of shape has to alter the header, the length and
// the cells together.
const std::uint8_t heading_marker_small[4 + 3 * 8] = {
	3, 8, (std::uint8_t)-1, 0,
	0,1,0,
	0,1,0,
	0,1,0,
	1,0,1,
	1,0,1,
	1,0,1,
	1,0,1,
	1,1,1,
};

const std::uint8_t pitch_marker_large[4 + 12 * 5] = {
	12, 5, 1, (std::uint8_t)-2,
	0,0,0,0,0,1,1,1,1,1,1,1,
	0,0,0,0,1,0,0,0,0,0,0,1,
	1,1,1,1,0,0,0,0,0,0,0,1,
	0,0,0,0,1,0,0,0,0,0,0,1,
	0,0,0,0,0,1,1,1,1,1,1,1,
};

const std::uint8_t pitch_marker_small[4 + 8 * 3] = {
	8, 3, 1, (std::uint8_t)-1,
	0,0,0,1,1,1,1,1,
	1,1,1,0,0,0,0,1,
	0,0,0,1,1,1,1,1,
};

const std::uint8_t range_pointer_large[4 + 12 * 5] = {
	12, 5, (std::uint8_t)-12, (std::uint8_t)-2,
	1,1,1,1,1,1,1,0,0,0,0,0,
	1,0,0,0,0,0,0,1,0,0,0,0,
	1,0,0,0,0,0,0,0,1,1,1,1,
	1,0,0,0,0,0,0,1,0,0,0,0,
	1,1,1,1,1,1,1,0,0,0,0,0,
};

const std::uint8_t range_pointer_small[4 + 8 * 3] = {
	8, 3, (std::uint8_t)-8, (std::uint8_t)-1,
	1,1,1,1,1,0,0,0,
	1,0,0,0,0,1,1,1,
	1,1,1,1,1,0,0,0,
};
// clang-format on

float get_target_range(entity *gunship, entity *target)
{
	// Neither entity may be null: the overlay checks the gunship, and the callers check the
	// target.
	vec3d a, b;
	get_local_entity_vec3d(gunship, VEC3D_TYPE_POSITION, &a);
	get_local_entity_vec3d(target, VEC3D_TYPE_POSITION, &b);
	return get_3d_range(&a, &b);
}

// Pixels for one text row in the font chosen by draw_texts, used to stack rows inward from the top
// and bottom edges.
float text_height(void)
{
	return large() ? 12.0f : 7.0f;
}

void draw_texts(int field_of_view, int system, entity *gunship, entity *target)
{
	const int font = large() ? 5 : 1;
	const colour c = drask_mfd_main_colour;
	// The third row of the attitude matrix is the sensor's forward direction, so the bearing is
	// where the sensor looks, not where the gunship points. Zero lies along +z and 90 along +x;
	// forward (-1, 0, 0) gives -90, which becomes 270.
	const float *forward = eo_viewpoint.attitude[2];
	int bearing = (int)(std::atan2(forward[0], forward[2]) * 57.29577951307855f);
	if (bearing < 0)
		bearing += 360;
	bearing %= 360;
	char s[32];
	// North is shown as 360, never as 0. The cast drops the fraction towards zero, so -0.5 degrees
	// also reads 360.
	std::snprintf(s, sizeof s, "%d", bearing == 0 ? 360 : bearing);
	draw_drask_centred_text(font, 0.0f, 1.0f, 0.0f, 1.0f, s, c);

	const char *name = system == TARGET_ACQUISITION_SYSTEM_FLIR ? "FLIR" : system == TARGET_ACQUISITION_SYSTEM_LLLTV ? "LLLTV" : "XXX";
	draw_drask_text(font, -1.0f, 1.0f, 1.0f, 1.0f, name, c);
	if (eo.low_light)
		draw_drask_text(font, -1.0f, 1.0f, 1.0f, 2.0f + text_height(), large() ? "LOW LIGHT" : "LOW", c);

	const char *view = "XXX";
	switch (field_of_view)
	{
		case DRASK_EO_FIELD_OF_VIEW_NARROW: view = large() ? "NARROW" : "NAR"; break;
		case DRASK_EO_FIELD_OF_VIEW_MEDIUM: view = large() ? "MEDIUM" : "MED"; break;
		case DRASK_EO_FIELD_OF_VIEW_WIDE: view = "WIDE"; break;
		default: break;
	}
	draw_drask_right_text(font, 1.0f, 1.0f, 0.0f, 1.0f, view, c);

	// Sits one row further in than the identification below: large, the offsets are -(21 + 12) =
	// -33 against -(8 + 12) = -20, so the two don't overlap.
	if (eo.target_locked)
		draw_drask_text(font, -1.0f, -1.0f, 1.0f, -((large() ? 21.0f : 11.0f) + text_height()), "LOCKED", c);
	if (!target)
		return;
	char buffer[64];
	if (const char *identification = get_target_identification_text(target, buffer, sizeof buffer, 0))
		draw_drask_text(font, -1.0f, -1.0f, 1.0f, -((large() ? 8.0f : 4.0f) + text_height()), identification, c);
	// The second argument is true while the laser is undamaged, so the range text can depend on
	// the laser's state.
	format_drask_range(get_target_range(gunship, target), !(drask_avionics_damage & DRASK_DAMAGE_LASER), s, sizeof s);
	draw_drask_right_text(font, 1.0f, -1.0f, 0.0f, -((large() ? 8.0f : 4.0f) + text_height()), s, c);
}

void draw_scales(entity *gunship, entity *target)
{
	const colour c = drask_mfd_main_colour;
	// the centre cross
	line(-0.075f, 0.0f, -0.025f, 0.0f);
	line(0.035f, 0.0f, 0.08f, 0.0f);
	line(0.0f, -0.075f, 0.0f, -0.025f);
	line(0.0f, 0.035f, 0.0f, 0.08f);

	// heading offset
	line(-0.5f, 0.8f, 0.5f, 0.8f);
	line(-0.5f, 0.78f, -0.5f, 0.82f);
	line(0.5f, 0.78f, 0.5f, 0.82f);
	line(0.0f, 0.79f, 0.0f, 0.81f);
	// Full offset to either side reaches the end of the scale at 0.5, and half of it lands at
	// 0.25. A zero maximum centres the marker instead of dividing by zero.
	const float hx = eo.max_heading_offset != 0.0f ? eo.heading_offset / eo.max_heading_offset * 0.5f : 0.0f;
	draw_2d_glyph(large() ? heading_marker_large : heading_marker_small, hx, 0.8f, 0, 0, c);

	// pitch offset
	line(-0.9f, 0.2f, -0.9f, -0.6f);
	line(-0.92f, 0.2f, -0.88f, 0.2f);
	line(-0.92f, -0.6f, -0.88f, -0.6f);
	line(-0.91f, 0.0f, -0.89f, 0.0f);
	// Scaled by the lower limit alone: with a minimum of -60 degrees, -30 gives -0.3 and +20 gives
	// +0.2, the top of the scale. Nothing is clamped here, so the marker follows whatever offset
	// eo holds.
	const float py = eo.min_pitch_offset != 0.0f ? eo.pitch_offset / eo.min_pitch_offset * -0.6f : 0.0f;
	draw_2d_glyph(large() ? pitch_marker_large : pitch_marker_small, -0.9f, py, 0, 0, c);

	// range
	line(0.9f, 0.0f, 0.9f, -0.5f);
	for (int i = 0; i <= 5; i++)
		line(0.9f, -0.1f * (float)i, 0.92f, -0.1f * (float)i);
	// Finer ticks cover only the part nearest zero, down to -0.275. Every fourth is skipped
	// because 4 x 0.025 = 0.1 already has a longer tick.
	for (int i = 1; i < 12; i++)
		if (i % 4)
			line(0.9f, -0.025f * (float)i, 0.91f, -0.025f * (float)i);
	if (target && eo.max_range > 0.0f)
	{
		// A target beyond the sensor's maximum range keeps the pointer at the far end. At 2000 of
		// 8000 the share is 0.25 and the pointer stands at -0.125.
		const float share = std::fmin(get_target_range(gunship, target) / eo.max_range, 1.0f);
		draw_2d_glyph(large() ? range_pointer_large : range_pointer_small, 0.9f, -0.5f * share, 0, 0, c);
	}
}

// Where the point lies in the picture in page units; 0 when it is outside it.
int get_picture_position(const vec3d &point, int field_of_view, float *x, float *y)
{
	const float factor = get_drask_eo_field_of_view_factor(field_of_view);
	vec3d d = {point.x - eo_viewpoint.position.x, point.y - eo_viewpoint.position.y, point.z - eo_viewpoint.position.z};
	// The transposed attitude turns the world offset into sensor axes: x across, y up, z forward.
	multiply_transpose_matrix3x3_vec3d(&d, eo_viewpoint.attitude, &d);
	// Rejects points behind the sensor or less than one unit ahead, which also keeps the divisions
	// by z sound.
	if (d.z <= 1.0f)
		return 0;
	// Scaled so that 1 is the picture's edge. In the medium view a point 100 ahead and 3 across
	// gives 0.03 / 0.0655, about 0.46.
	const float u = d.x / d.z / std::tan((float)wide_horizontal_field_of_view * factor * 0.5f);
	const float v = d.y / d.z / std::tan((float)wide_vertical_field_of_view * factor * 0.5f);
	if (std::fabs(u) > 1.0f || std::fabs(v) > 1.0f)
		return 0;
	// The picture is larger than the page, so its edge lies beyond 1 in page units: 488 / 332 is
	// about 1.47, and 0.46 across becomes about 0.67. A point can therefore be in the picture yet
	// past the page's edge.
	const picture_area p = get_picture_area();
	const drask_mfd_frame &f = drask_mfd_drawing;
	*x = u * p.width / f.size;
	*y = v * p.height / f.size;
	return 1;
}

void draw_target_box(entity *target, int field_of_view)
{
	if (!target)
		return;
	vec3d point;
	get_entity_target_point(target, &point);
	float x, y;
	if (!get_picture_position(point, field_of_view, &x, &y))
		return;
	for (float sx : {-1.0f, 1.0f})
		for (float sy : {-1.0f, 1.0f})
		{
			// The box has a fixed size on the page whatever the range or field of view. Each
			// corner's legs run back towards the centre: with the target at 0, the right corners
			// start at 0.2 and end at 0.15.
			const float cx = x + sx * 0.2f, cy = y + sy * 0.2f;
			line(cx, cy, cx - sx * 0.05f, cy);
			line(cx, cy, cx, cy - sy * 0.05f);
		}
}
}

// Scales the angles themselves, not their tangents: 60 degrees becomes 7.5 in the medium view and
// about 0.47 in the narrow one. The picture and the target box must both use it.
float get_drask_eo_field_of_view_factor(int field_of_view)
{
	switch (field_of_view)
	{
		case DRASK_EO_FIELD_OF_VIEW_NARROW: return 1.0f / 128.0f;
		case DRASK_EO_FIELD_OF_VIEW_MEDIUM: return 1.0f / 8.0f;
		case DRASK_EO_FIELD_OF_VIEW_WIDE: return 1.0f;
		default: report_fatal_error("Invalid field of view = %d", field_of_view);
	}
}

void get_drask_eo_sensor_look(int system, int weather_mode, int day_segment, int *tint_level, int *noise_level)
{
	// All three arguments are checked before they choose a table or index it; the outputs are
	// written last.
	check_system(system);
	if (weather_mode < 0 || weather_mode >= NUM_DRASK_EO_WEATHER_MODES)
		report_fatal_error("Invalid weather mode = %d", weather_mode);
	if (day_segment < 0 || day_segment >= NUM_DRASK_EO_DAY_SEGMENTS)
		report_fatal_error("Invalid day segment type = %d", day_segment);
	const sensor_look &look = (system == TARGET_ACQUISITION_SYSTEM_FLIR ? flir_looks : llltv_looks)[weather_mode][day_segment];
	*tint_level = look.tint;
	*noise_level = look.noise;
}

void draw_drask_eo_picture(int field_of_view, int system)
{
	const float factor = get_drask_eo_field_of_view_factor(field_of_view);
	check_system(system);
	entity *gunship = get_gunship_entity();
	if (!gunship || !main_3d_env)
		return;
	vec3d position;
	get_local_entity_vec3d(gunship, VEC3D_TYPE_POSITION, &position);
	// Without a session the day segment falls back to 1, day.
	const int day_segment = session_entity ? get_local_entity_int_value(session_entity, INT_TYPE_DAY_SEGMENT_TYPE) : 1;
	int tint, noise;
	get_drask_eo_sensor_look(system, get_weather_mode_at_position(&position), day_segment, &tint, &noise);
	const picture_area p = get_picture_area();
	// Copied before the next call overwrites the shared view state, so that it can be put back
	// after the scene is drawn.
	const main_3d_view_state kept = main_3d_view;
	set_main_3d_view(MAIN_3D_ENVIRONMENT_KIND_AMBER, (unsigned)tint, (unsigned)noise, p.left, p.top, p.width, p.height,
		(float)(wide_horizontal_field_of_view * factor), (float)(wide_vertical_field_of_view * factor));
	// the sensor sees as far as its lens, not as far as the eye's detail settings
	entity_fixed_draw_range_flag = 1;
	draw_main_3d_scene_from_viewpoint(&eo_viewpoint);
	// The flag is global, so it is cleared straight after this one draw; left set, it would affect
	// later scenes too. It goes to 0, not to its earlier value.
	entity_fixed_draw_range_flag = 0;
	// the view as the frame had it, for what is drawn over the 3D window after the page
	const window_3d &w = full_screen_3d_window;
	if (w.width > 0.0f && w.height > 0.0f)
		set_main_3d_full_view(kept.kind, kept.tint_level, kept.noise_level);
}

void draw_drask_eo_overlay(int field_of_view, int system)
{
	entity *gunship = get_gunship_entity();
	if (!gunship)
		return;
	// The target may be null: the texts, scales and cross are still drawn, while identification,
	// range and box are left out.
	entity *target = get_local_entity_parent(gunship, LIST_TYPE_TARGET);
	draw_texts(field_of_view, system, gunship, target);
	draw_scales(gunship, target);
	draw_target_box(target, field_of_view);
}
