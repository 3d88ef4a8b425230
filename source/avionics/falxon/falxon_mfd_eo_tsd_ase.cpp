// The Falxon's EO pages (the sensor picture and its symbology), the tactical situation
// display and the threat page.

#include <cmath>
#include <cstdio>

#include "engine/system/fatal.h"
#include "engine/system/timing.h"
#include "engine/ui/env2d.h"
#include "source/avionics/avionics_damage.h"
#include "source/avionics/eo_picture.h"
#include "source/avionics/eo_sensor.h"
#include "source/avionics/falxon/falxon_damage.h"
#include "source/avionics/falxon/falxon_eo.h"
#include "source/avionics/falxon/falxon_hud.h"
#include "source/avionics/falxon/falxon_mfd.h"
#include "source/avionics/falxon/falxon_mfd_pages.h"
#include "source/avionics/falxon/falxon_weapons.h"
#include "source/avionics/radar.h"
#include "source/avionics/targets.h"
#include "source/dynamics/dynamics.h"
#include "source/entity/mobile/aircraft/helicop/helicop.h"
#include "source/entity/mobile/weapon/weapon.h"
#include "source/entity/special/session/session.h"
#include "source/entity/special/waypoint/waypoint.h"
#include "source/entity/system/en_line_of_sight.h"
#include "source/entity/system/entity.h"
#include "source/global_options.h"
#include "source/view3d/view3d_main.h"

namespace
{
constexpr float radar_radius = 1.3642136f;

// Tint and noise levels by sensor (FLIR, DTV, DVO), weather mode and day segment.
// clang-format off
const unsigned char eo_tint_levels[3][5][4] = {
	{{2, 2, 2, 2}, {2, 2, 2, 2}, {1, 1, 1, 1}, {0, 0, 0, 0}, {1, 1, 1, 1}},
	{{2, 2, 2, 2}, {1, 2, 1, 0}, {0, 1, 0, 0}, {0, 0, 0, 0}, {0, 1, 0, 0}},
	{{2, 2, 2, 2}, {0, 2, 0, 0}, {0, 1, 0, 0}, {0, 0, 0, 0}, {0, 1, 0, 0}},
};
// Indexed like the tint table. The FLIR rows repeat one value across the day segments, so weather
// alone changes its noise; the DTV and DVO rows follow the day segment except in weather row 0.
const unsigned char eo_noise_levels[3][5][4] = {
	{{1, 1, 1, 1}, {1, 1, 1, 1}, {2, 2, 2, 2}, {3, 3, 3, 3}, {2, 2, 2, 2}},
	{{1, 1, 1, 1}, {2, 1, 2, 3}, {2, 1, 2, 3}, {2, 1, 2, 3}, {2, 1, 2, 3}},
	{{1, 1, 1, 1}, {2, 1, 2, 3}, {2, 1, 2, 3}, {2, 1, 2, 3}, {2, 1, 2, 3}},
};
// clang-format on

int large(void)
{
	return falxon_mfd_drawing.large;
}

// Tests a mask: the result is 1 as soon as one of the given bits is set in the damage word.
int failed(std::uint32_t bits)
{
	return (falxon_avionics_damage & bits) != 0;
}

void line(float x1, float y1, float x2, float y2, colour c)
{
	draw_2d_line(x1, y1, x2, y2, c);
}


// Gives the first index of the tint and noise tables. A radar, the IHADSS or no system at all has
// no row there and ends in the fatal error.
int sensor_index(int system)
{
	switch (system)
	{
		case TARGET_ACQUISITION_SYSTEM_FLIR: return 0;
		case TARGET_ACQUISITION_SYSTEM_DTV: return 1;
		case TARGET_ACQUISITION_SYSTEM_DVO: return 2;
		default: report_fatal_error("Invalid target acquisition system = %d", system);
	}
}

int clamp_index(int value, int last)
{
	return value < 0 ? 0 : value > last ? last : value;
}

// A listed target that is not ground clutter, of another side than the gunship's.
int is_enemy_contact(entity *en, int side)
{
	return !get_local_entity_int_value(en, INT_TYPE_GROUND_RADAR_CLUTTER) && get_local_entity_int_value(en, INT_TYPE_SIDE) != side;
}

// All three radar threat types count here, but has_scan_range leaves out THREAT_TYPE_RADAR_1. Such
// an emitter therefore gets a symbol and a warning line, but no range circle.
int is_emitter(int threat_type)
{
	return threat_type == THREAT_TYPE_RADAR_1 || threat_type == THREAT_TYPE_RADAR_2 || threat_type == THREAT_TYPE_RADAR_3;
}

int has_scan_range(int threat_type)
{
	return threat_type == THREAT_TYPE_RADAR_2 || threat_type == THREAT_TYPE_RADAR_3;
}

// An emitter with a guided weapon of its own in flight toward the gunship.
int has_guided_weapon_toward(entity *emitter, entity *gunship)
{
	// Walks the weapons this emitter has launched and stops at the first match. Guidance type 0
	// does not count, nor does a weapon aimed at something else.
	for (entity *w = get_local_entity_first_child(emitter, LIST_TYPE_LAUNCHED_WEAPON); w; w = get_local_entity_child_succ(w, LIST_TYPE_LAUNCHED_WEAPON))
		if (get_local_entity_int_value(w, INT_TYPE_WEAPON_GUIDANCE_TYPE) != 0 && get_local_entity_parent(w, LIST_TYPE_TARGET) == gunship)
			return 1;
	return 0;
}

// Keeps a count inside the two characters the page texts have room for: -1 becomes 0 and 120
// becomes 99.
int two_digits(int count)
{
	return count < 0 ? 0 : count > 99 ? 99 : count;
}

// Called once per drawing of a page, with that page's own timer and phase. It flips the phase at
// most once a call and restarts from 0.1 s, so after a long frame the excess time is dropped
// rather than made up.
void count_down(float *timer, int *phase)
{
	*timer -= delta_time;
	if (*timer < 0.0f)
	{
		*timer = 0.1f;
		*phase = !*phase;
	}
}

// Threat circles, contact symbols and the lines to the emitters that target the gunship,
// in the view turned by the heading about the own ship.
void draw_threats(entity *gunship, const vec3d *origin, float scale, int phase, int emitters_only)
{
	// The caller must already have centred the window on the own ship and turned the view by the
	// heading: positions here are plain world offsets from origin, x to the right and z up, times
	// scale.
	const int side = get_local_entity_int_value(gunship, INT_TYPE_SIDE);
	const colour ring = make_colour(0, 200, 0, 255), c = get_falxon_mfd_main_colour();
	// The circles get a pass of their own ahead of the symbols, so that no circle is drawn across
	// a contact symbol.
	for (entity *en = get_local_entity_first_child(gunship, LIST_TYPE_GUNSHIP_TARGET); en; en = get_local_entity_child_succ(en, LIST_TYPE_GUNSHIP_TARGET))
		if (is_enemy_contact(en, side) && has_scan_range(get_entity_threat_type(en)))
		{
			vec3d p;
			get_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &p);
			draw_2d_circle((p.x - origin->x) * scale, (p.z - origin->z) * scale, get_local_entity_float_value(en, FLOAT_TYPE_AIR_SCAN_RANGE) * scale, ring);
		}
	for (entity *en = get_local_entity_first_child(gunship, LIST_TYPE_GUNSHIP_TARGET); en; en = get_local_entity_child_succ(en, LIST_TYPE_GUNSHIP_TARGET))
	{
		if (get_local_entity_int_value(en, INT_TYPE_GROUND_RADAR_CLUTTER))
			continue;
		// The threat page passes emitters_only and sees enemy radars alone. Without it, contacts
		// of both sides are drawn and just the clutter is left out.
		if (emitters_only && !(is_enemy_contact(en, side) && is_emitter(get_entity_threat_type(en))))
			continue;
		draw_falxon_radar_target_symbol(en, origin, scale, 0);
	}
	// The selected target is drawn again after the list, highlighted, so it lies over its
	// neighbours and shows even when it is not in the gunship's target list.
	if (!emitters_only)
		if (entity *target = get_local_entity_parent(gunship, LIST_TYPE_TARGET))
			draw_falxon_radar_target_symbol(target, origin, scale, 1);
	for (entity *en = get_local_entity_first_child(gunship, LIST_TYPE_GUNSHIP_TARGET); en; en = get_local_entity_child_succ(en, LIST_TYPE_GUNSHIP_TARGET))
	{
		// A line needs a radar that is switched on and has the gunship as its own target; an enemy
		// emitter that is merely in range gets none.
		if (!is_enemy_contact(en, side) || !get_local_entity_int_value(en, INT_TYPE_RADAR_ON) || !is_emitter(get_entity_threat_type(en)) ||
			get_local_entity_parent(en, LIST_TYPE_TARGET) != gunship)
			continue;
		// With a guided weapon on its way the line is skipped while phase is 0, which makes it
		// blink; otherwise it stays steady.
		if (has_guided_weapon_toward(en, gunship) && !phase)
			continue;
		vec3d p;
		get_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &p);
		line(0.0f, 0.0f, (p.x - origin->x) * scale, (p.z - origin->z) * scale, c);
	}
}

void draw_own_ship(void)
{
	// The outline goes down first so that the ship's shape in the main colour lies on top of it.
	draw_2d_glyph(get_falxon_mfd_own_ship(large(), 1), 0.0f, 0.0f, 0, 0, get_falxon_mfd_outline_colour());
	draw_2d_glyph(get_falxon_mfd_own_ship(large(), 0), 0.0f, 0.0f, 0, 0, get_falxon_mfd_main_colour());
}

const char *get_range_text(float range)
{
	// The range has to equal one of the four steps exactly. These whole numbers are exact in a
	// float, so the comparison holds; a range of 4000 gives "XXX".
	if (range == 2000.0f)
		return "2Km";
	if (range == 5000.0f)
		return "5Km";
	if (range == 10000.0f)
		return "10Km";
	if (range == 25000.0f)
		return "25Km";
	return "XXX";
}

// Prefers the point for the gunship's place in its formation and falls back on the waypoint's own
// position. The result is 1 either way, so position is filled in both cases.
int get_waypoint_position(entity *gunship, entity *waypoint, vec3d *position)
{
	if (!get_waypoint_formation_position(get_local_entity_int_value(gunship, INT_TYPE_FORMATION_POSITION), waypoint, position))
		get_local_entity_vec3d(waypoint, VEC3D_TYPE_POSITION, position);
	return 1;
}

void draw_route(entity *gunship, const vec3d *origin, float scale)
{
	entity *current = get_local_entity_current_waypoint(gunship);
	if (!current)
		return;
	// The waypoint's parent is the task that holds the whole list. Starting at the task's first
	// child shows the legs before the current waypoint too; with no task, the current waypoint is
	// drawn alone.
	entity *task = get_local_entity_parent(current, LIST_TYPE_WAYPOINT);
	entity *first = task ? get_local_entity_first_child(task, LIST_TYPE_WAYPOINT) : current;
	const colour c = make_colour(0, 200, 0, 255);
	vec3d previous{};
	int have_previous = 0;
	// Legs first, markers in a second pass, so that the markers and tags lie over the lines.
	// Without a task the step yields null and the loop ends after one waypoint.
	for (entity *w = first; w; w = task ? get_local_entity_child_succ(w, LIST_TYPE_WAYPOINT) : nullptr)
	{
		vec3d p;
		get_waypoint_position(gunship, w, &p);
		// The first waypoint has nothing to be joined to, so four waypoints give three legs.
		if (have_previous)
		{
			const float x1 = (previous.x - origin->x) * scale, y1 = (previous.z - origin->z) * scale;
			const float x2 = (p.x - origin->x) * scale, y2 = (p.z - origin->z) * scale;
			if (large())
				draw_2d_line_2_pixels(x1, y1, x2, y2, c);
			else
				draw_2d_line(x1, y1, x2, y2, c);
		}
		previous = p;
		have_previous = 1;
	}
	for (entity *w = first; w; w = task ? get_local_entity_child_succ(w, LIST_TYPE_WAYPOINT) : nullptr)
	{
		vec3d p;
		get_waypoint_position(gunship, w, &p);
		const float x = (p.x - origin->x) * scale, y = (p.z - origin->z) * scale;
		draw_2d_glyph(get_falxon_mfd_waypoint_marker(large()), x, y, 0, 0, c);
		// The tag is a single character, and the text drawer needs a terminated string.
		const char tag[2] = {get_local_entity_char_value(w, CHAR_TYPE_TAG), 0};
		draw_falxon_mfd_text(get_falxon_mfd_page_font(), x, y, -2.0f, large() ? -4.0f : -2.0f, tag);
	}
}
}

float get_falxon_mfd_eo_field_of_view(int field_of_view)
{
	// Wide is about 60 degrees, medium an eighth of that (7.5 degrees) and narrow a 128th (about
	// 0.47 degrees).
	switch (field_of_view)
	{
		case 0: return 1.047023f / 128.0f;
		case 1: return 1.047023f / 8.0f;
		case 2: return 1.047023f;
		default: report_fatal_error("Invalid field of view = %d", field_of_view);
	}
}

void get_falxon_eo_picture_levels(int system, int weather_mode, int day_segment, int *tint_level, int *noise_level)
{
	// For example, the DTV in weather mode 1 and day segment 3 gets tint 0 and noise 3. Weather
	// mode 7 and segment 5 are clamped to row 4 and column 3, which also gives 0 and 3.
	const int sensor = sensor_index(system);
	// a weather mode or day segment beyond the tables takes the nearest row or column
	const int row = clamp_index(weather_mode, 4), column = clamp_index(day_segment, 3);
	*tint_level = eo_tint_levels[sensor][row][column];
	*noise_level = eo_noise_levels[sensor][row][column];
}

namespace
{
// The sensor's picture on the display being drawn: its rectangle, field of view and look.
eo_picture get_falxon_mfd_eo_picture(int field_of_view, int system)
{
	// Both the picture and the target brackets drawn over it take their geometry from here. If the
	// two used different rectangles or angles, the brackets would drift off the target.
	const float angle = get_falxon_mfd_eo_field_of_view(field_of_view);
	entity *gunship = get_gunship_entity();
	// Used as they stand when there is no gunship or no session to ask: dry weather and the first
	// day segment.
	int weather = WEATHERMODE_DRY, day_segment = 0;
	if (gunship)
	{
		vec3d position;
		get_local_entity_vec3d(gunship, VEC3D_TYPE_POSITION, &position);
		weather = get_weather_mode_at_position(&position);
	}
	if (session_entity)
		day_segment = get_local_entity_int_value(session_entity, INT_TYPE_DAY_SEGMENT_TYPE);
	int tint = 0, noise = 0;
	get_falxon_eo_picture_levels(system, weather, day_segment, &tint, &noise);
	const falxon_mfd_frame &f = falxon_mfd_drawing;
	eo_picture picture{};
	picture.kind = MAIN_3D_ENVIRONMENT_KIND_GREEN;
	picture.tint_level = (unsigned)tint;
	picture.noise_level = (unsigned)noise;
	// The large picture starts 1.5 pixels outside the frame's left and top edges and has a fixed
	// size, so it does not follow f.size.
	if (f.large)
		picture.x = f.left - 1.5f, picture.y = f.top - 1.5f, picture.width = 333.0f, picture.height = 334.0f;
	else
		picture.x = f.left, picture.y = f.top, picture.width = 128.0f, picture.height = 128.0f;
	picture.field_of_view = angle;
	return picture;
}
}

void draw_falxon_mfd_eo_view(int field_of_view, int system, int mfd)
{
	(void)mfd;
	const eo_picture picture = get_falxon_mfd_eo_picture(field_of_view, system);
	draw_eo_picture(&picture, &eo_viewpoint);
}

void draw_falxon_mfd_flir_view(int mfd)
{
	// A failed sensor gets no picture at all; draw_falxon_mfd_flir_page still runs its page, which
	// shows the name and the cross.
	if (!failed(FALXON_DAMAGE_FLIR))
		draw_falxon_mfd_eo_view(falxon_flir_field_of_view.current, TARGET_ACQUISITION_SYSTEM_FLIR, mfd);
}

void draw_falxon_mfd_dtv_view(int mfd)
{
	if (!failed(FALXON_DAMAGE_DTV))
		draw_falxon_mfd_eo_view(falxon_dtv_field_of_view.current, TARGET_ACQUISITION_SYSTEM_DTV, mfd);
}

void draw_falxon_mfd_dvo_view(int mfd)
{
	if (!failed(FALXON_DAMAGE_DVO))
		draw_falxon_mfd_eo_view(falxon_dvo_field_of_view.current, TARGET_ACQUISITION_SYSTEM_DVO, mfd);
}

void draw_falxon_mfd_eo_page(int field_of_view, int system, int sensor_failed)
{
	const colour c = get_falxon_mfd_main_colour();
	const char *name = system == TARGET_ACQUISITION_SYSTEM_FLIR ? "FLIR" : system == TARGET_ACQUISITION_SYSTEM_DTV ? "DTV" : system == TARGET_ACQUISITION_SYSTEM_DVO ? "DVO" : "XXX";
	draw_falxon_mfd_text(get_falxon_mfd_page_font(), -0.8f, 1.0f, 1.0f, large() ? 5.0f : 2.0f, name);
	// Leaves just the sensor's name and the cross: field of view, target data, heading and
	// cross-hair are all skipped.
	if (sensor_failed)
	{
		draw_falxon_mfd_large_cross();
		return;
	}
	if (eo.low_light)
		draw_falxon_mfd_text(get_falxon_mfd_page_font(), -0.8f, 0.9f, 1.0f, 2.0f, large() ? "LO LIGHT" : "LO");
	const char *width = "XXX";
	switch (field_of_view)
	{
		case 0: width = large() ? "NARROW" : "NAR"; break;
		case 1: width = large() ? "MEDIUM" : "MED"; break;
		case 2: width = "WIDE"; break;
		default: break;
	}
	draw_falxon_mfd_right_text(get_falxon_mfd_page_font(), 0.8f, 1.0f, 0.0f, large() ? 5.0f : 2.0f, width);

	entity *gunship = get_gunship_entity();
	entity *target = gunship ? get_local_entity_parent(gunship, LIST_TYPE_TARGET) : nullptr;
	float range = 0.0f;
	// Without a target the range stays 0 and the read-out below is still called, with a null
	// target.
	if (target)
	{
		vec3d p, target_position;
		get_local_entity_vec3d(gunship, VEC3D_TYPE_POSITION, &p);
		get_local_entity_vec3d(target, VEC3D_TYPE_POSITION, &target_position);
		range = get_3d_range(&p, &target_position);
	}
	draw_falxon_radar_target_information(target, range, nullptr);

	// Row 2 of the attitude is the forward axis, so this is the direction the sensor looks in, not
	// the aircraft's heading. Forward along z gives 0, forward along x gives a quarter turn.
	const float heading = std::atan2(eo_viewpoint.attitude[2][0], eo_viewpoint.attitude[2][2]);
	draw_falxon_mfd_heading_scale(heading);
	draw_falxon_mfd_eo_position();

	const float reach = large() ? 0.08f : 0.09f;
	// Four separate strokes leave the middle of the cross-hair open, so the point aimed at is not
	// covered.
	line(-0.075f, 0.0f, -0.025f, 0.0f, c);
	line(0.035f, 0.0f, reach, 0.0f, c);
	line(0.0f, -0.075f, 0.0f, -0.025f, c);
	line(0.0f, 0.035f, 0.0f, reach, c);

	// The field of view is checked here because get_falxon_mfd_eo_field_of_view is fatal outside
	// 0..2, while the texts above just show "XXX" for such a value.
	if (!target || field_of_view < 0 || field_of_view > 2)
		return;
	// the aim point where the sensor's own picture shows it
	vec3d aim_point;
	get_entity_target_point(target, &aim_point);
	const eo_picture picture = get_falxon_mfd_eo_picture(field_of_view, system);
	float sx, sy, x, y;
	// The coordinates are used only for results 1 and 2; with another result no brackets are
	// drawn.
	const int result = get_eo_picture_point_screen_position(&picture, &eo_viewpoint, &aim_point, &sx, &sy);
	if (result != 1 && result != 2)
		return;
	// The projection answers in screen pixels, while the lines are drawn in MFD units.
	get_2d_world_position(sx, sy, &x, &y);
	// Each corner of a square round the aim point gets two short arms running inward. For an aim
	// point at (0.1, 0) the upper right corner is (0.3, 0.2), with arms to (0.25, 0.2) and (0.3,
	// 0.15).
	const float half = 0.2f, arm = 0.05f;
	for (float dx : {-1.0f, 1.0f})
		for (float dy : {-1.0f, 1.0f})
		{
			line(x + dx * half, y + dy * half, x + dx * (half - arm), y + dy * half, c);
			line(x + dx * half, y + dy * half, x + dx * half, y + dy * (half - arm), c);
		}
}

void draw_falxon_mfd_flir_page(void)
{
	draw_falxon_mfd_eo_page(falxon_flir_field_of_view.current, TARGET_ACQUISITION_SYSTEM_FLIR, failed(FALXON_DAMAGE_FLIR));
}

void draw_falxon_mfd_dtv_page(void)
{
	draw_falxon_mfd_eo_page(falxon_dtv_field_of_view.current, TARGET_ACQUISITION_SYSTEM_DTV, failed(FALXON_DAMAGE_DTV));
}

void draw_falxon_mfd_dvo_page(void)
{
	draw_falxon_mfd_eo_page(falxon_dvo_field_of_view.current, TARGET_ACQUISITION_SYSTEM_DVO, failed(FALXON_DAMAGE_DVO));
}

entity *find_falxon_incoming_missile(int threat_type, const vec3d *gunship_position, float *time)
{
	// Walks everything that has the gunship as its target and keeps the entry of the wanted threat
	// type with the shortest time, range divided by speed. On equal times the first one found
	// stays.
	entity *gunship = get_gunship_entity();
	entity *best = nullptr;
	float best_time = 1000000.0f;
	if (gunship)
		for (entity *en = get_local_entity_first_child(gunship, LIST_TYPE_TARGET); en; en = get_local_entity_child_succ(en, LIST_TYPE_TARGET))
		{
			if (get_entity_threat_type(en) != threat_type)
				continue;
			vec3d p;
			get_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &p);
			const float range = get_3d_range(&p, gunship_position);
			// The floor of 1 keeps a stationary missile from causing a division by zero. A missile
			// 800 m away at 400 m/s has 2 seconds left.
			float velocity = get_local_entity_float_value(en, FLOAT_TYPE_VELOCITY);
			if (velocity <= 1.0f)
				velocity = 1.0f;
			const float t = range / velocity;
			// Inside the last second a missile may already have gone past, and its range alone
			// would still make it look urgent. One at 300 m and 400 m/s (0.75 s) is therefore
			// tested for direction as well.
			if (t < 1.0f)
			{
				// close in: only one still flying toward the gunship
				if (range <= 1.0f)
					continue;
				matrix3x3 m;
				get_local_entity_attitude_matrix(en, m);
				// Cosine of the angle between the missile's forward axis and the direction to the
				// gunship; below zero it points away. The range check before it keeps this
				// division away from zero.
				const float toward = (m[2][0] * (gunship_position->x - p.x) + m[2][1] * (gunship_position->y - p.y) + m[2][2] * (gunship_position->z - p.z)) / range;
				if (toward < 0.0f)
					continue;
			}
			if (t < best_time)
			{
				best_time = t;
				best = en;
			}
		}
	// The caller may pass null for time. With no missile found it is set to 0, so the returned
	// pointer, not the time, tells whether there is one.
	if (time)
		*time = best ? best_time : 0.0f;
	return best;
}

void draw_falxon_tsd_page(void)
{
	entity *gunship = get_gunship_entity();
	if (!gunship)
		return;
	// Level 0 shows everything, 1 drops the route and waypoint texts, and 2 drops the radar
	// sector, threats, acquisition system and target range.
	const int level = falxon_tsd_declutter_level;
	const float range = falxon_tsd_ase_range;
	// A range of zero or less gives scale 0, which puts every position on the own ship instead of
	// dividing by zero. At 5000 m, a contact 1000 m away is drawn about 0.27 from it.
	const float scale = range > 0.0f ? radar_radius / range : 0.0f;
	const float origin_y = large() ? -0.65f : -0.7f;
	const float heading = get_local_entity_float_value(gunship, FLOAT_TYPE_HEADING);
	vec3d origin;
	get_local_entity_vec3d(gunship, VEC3D_TYPE_POSITION, &origin);
	const colour dim = get_falxon_mfd_dim_colour();

	// From here to set_falxon_mfd_page_window the own ship is at (0, 0). The page texts use
	// whole-display coordinates and so have to wait until the window is put back.
	centre_falxon_mfd_page_window_on(0.0f, origin_y);
	if (level != 2)
	{
		const int ground = target_acquisition_system == TARGET_ACQUISITION_SYSTEM_GROUND_RADAR;
		if (ground || target_acquisition_system == TARGET_ACQUISITION_SYSTEM_AIR_RADAR)
		{
			const radar_params &r = ground ? ground_radar : air_radar;
			const float radius = r.scan_range * scale;
			// Only the air radar can be shown as a full circle; the small margin absorbs rounding
			// in the arc size. The ground radar takes the sector branch whatever its arc.
			if (!ground && r.scan_arc_size >= radar_full_circle - 0.001f)
				draw_2d_circle(0.0f, 0.0f, radius, dim);
			else
			{
				// The arc drawer takes no bearing, so the view is turned to the scan datum for it.
				// The rotation must be zero again before the bearing lines, which add the datum
				// themselves.
				set_2d_view_rotation(falxon_mfd_env, -r.scan_datum);
				draw_falxon_mfd_arc(r.scan_arc_size, radius, dim);
				set_2d_view_rotation(falxon_mfd_env, 0.0f);
				if (!ground)
					draw_falxon_mfd_bearing_line(r.scan_datum, radius, dim);
				// The sector's edges lie half the arc to each side of the datum: a 90 degree arc
				// about 10 degrees runs from -35 to 55.
				draw_falxon_mfd_bearing_line(r.scan_datum - r.scan_arc_size / 2.0f, radius, dim);
				draw_falxon_mfd_bearing_line(r.scan_datum + r.scan_arc_size / 2.0f, radius, dim);
			}
		}
	}
	if (level != 1)
	{
		// Waypoints are world positions and need the heading rotation, unlike the radar sector,
		// which is relative to the nose. It is reset afterwards so that later drawing is not
		// turned.
		set_2d_view_rotation(falxon_mfd_env, heading);
		draw_route(gunship, &origin, scale);
		set_2d_view_rotation(falxon_mfd_env, 0.0f);
	}
	if (level != 2)
	{
		count_down(&falxon_tsd_symbol_timer, &falxon_tsd_symbol_phase);
		set_2d_view_rotation(falxon_mfd_env, heading);
		draw_threats(gunship, &origin, scale, falxon_tsd_symbol_phase, 0);
		set_2d_view_rotation(falxon_mfd_env, 0.0f);
	}
	draw_own_ship();
	set_falxon_mfd_page_window();

	const float top_dy = large() ? 5.0f : 2.0f;
	if (level != 2)
	{
		// A null system means there is no second line, as for "NO ACQ" and "IHADSS"; "XXX" marks a
		// value the switch does not know.
		const char *group = "XXX", *system = "XXX";
		switch (target_acquisition_system)
		{
			case TARGET_ACQUISITION_SYSTEM_OFF: group = "NO ACQ", system = nullptr; break;
			case TARGET_ACQUISITION_SYSTEM_GROUND_RADAR: group = "FCR", system = "GND"; break;
			case TARGET_ACQUISITION_SYSTEM_AIR_RADAR: group = "FCR", system = "AIR"; break;
			case TARGET_ACQUISITION_SYSTEM_FLIR: group = "TADS", system = "FLIR"; break;
			case TARGET_ACQUISITION_SYSTEM_DTV: group = "TADS", system = "DTV"; break;
			case TARGET_ACQUISITION_SYSTEM_DVO: group = "TADS", system = "DVO"; break;
			case TARGET_ACQUISITION_SYSTEM_IHADSS: group = "IHADSS", system = nullptr; break;
			default: break;
		}
		draw_falxon_mfd_text(get_falxon_mfd_page_font(), -0.8f, 1.0f, 1.0f, top_dy, group);
		if (system)
			draw_falxon_mfd_text(get_falxon_mfd_page_font(), -0.8f, 0.9f, 1.0f, 2.0f, system);
	}
	draw_falxon_mfd_right_text(get_falxon_mfd_page_font(), 0.8f, 1.0f, 0.0f, top_dy, get_range_text(range));
	static const char *const levels[3] = {"ALL", "TGT", "NAV"};
	// Guards the index into the three level names.
	if (level >= 0 && level <= 2)
		draw_falxon_mfd_right_text(get_falxon_mfd_page_font(), 0.8f, 0.9f, 0.0f, 2.0f, levels[level]);

	entity *target = get_local_entity_parent(gunship, LIST_TYPE_TARGET);
	if (level != 2 && target)
	{
		vec3d p;
		get_local_entity_vec3d(target, VEC3D_TYPE_POSITION, &p);
		char s[32];
		format_falxon_mfd_target_range(get_3d_range(&origin, &p), !failed(FALXON_DAMAGE_LASER_DESIGNATOR), s, sizeof s);
		draw_falxon_mfd_right_text(get_falxon_mfd_page_font(), 0.8f, -1.0f, 0.0f, large() ? -12.0f : -5.0f, s);
	}
	entity *waypoint = get_local_entity_current_waypoint(gunship);
	if (level != 1 && waypoint)
	{
		const int navigation = !failed(FALXON_DAMAGE_NAVIGATION_COMPUTER);
		vec3d p;
		get_waypoint_position(gunship, waypoint, &p);
		// Measured in two dimensions, so a height difference to the waypoint does not count,
		// unlike the target range above.
		const float distance = get_2d_range(&origin, &p);
		char s[32];
		format_falxon_hud_waypoint_range(get_local_entity_char_value(waypoint, CHAR_TYPE_TAG), distance, navigation, s, sizeof s);
		draw_falxon_mfd_text(get_falxon_mfd_page_font(), -0.8f, -1.0f, 1.0f, large() ? -25.0f : -12.0f, s);
		const float airspeed = current_flight_dynamics ? current_flight_dynamics->indicated_airspeed.value : 0.0f;
		// Time to go needs a working navigation computer and enough airspeed to divide by;
		// otherwise dashes are shown. A distance of 9000 m at 50 m/s is 180 seconds, shown as
		// 00:03:00. Hours wrap at 100 to keep two digits.
		if (navigation && airspeed > 0.1f)
		{
			const int seconds = (int)(distance / airspeed);
			std::snprintf(s, sizeof s, "%02d:%02d:%02d", seconds / 3600 % 100, seconds / 60 % 60, seconds % 60);
		}
		else
			std::snprintf(s, sizeof s, "--:--:--");
		draw_falxon_mfd_text(get_falxon_mfd_page_font(), -0.8f, -1.0f, 1.0f, large() ? -12.0f : -5.0f, s);
	}
}

void draw_falxon_ase_page(void)
{
	entity *gunship = get_gunship_entity();
	if (!gunship)
		return;
	const float range = falxon_tsd_ase_range;
	// The own ship sits in the middle here, so full range lies 0.8 from the centre in each
	// direction: at 10000 m, a threat 5000 m away is drawn at 0.4.
	const float scale = range > 0.0f ? 0.8f / range : 0.0f;
	const float heading = get_local_entity_float_value(gunship, FLOAT_TYPE_HEADING);
	vec3d origin;
	get_local_entity_vec3d(gunship, VEC3D_TYPE_POSITION, &origin);

	count_down(&falxon_ase_symbol_timer, &falxon_ase_symbol_phase);
	centre_falxon_mfd_page_window_on(0.0f, 0.0f);
	set_2d_view_rotation(falxon_mfd_env, heading);
	// The last argument limits the drawing to enemy emitters and also leaves out the highlighted
	// target symbol.
	draw_threats(gunship, &origin, scale, falxon_ase_symbol_phase, 1);
	// Draws every radar or infrared missile that has the gunship as its target, while the two
	// texts further down give the most urgent of each type. This has to come before the rotation
	// is reset.
	for (entity *en = get_local_entity_first_child(gunship, LIST_TYPE_TARGET); en; en = get_local_entity_child_succ(en, LIST_TYPE_TARGET))
	{
		const int type = get_entity_threat_type(en);
		if (type != THREAT_TYPE_RADAR_MISSILE && type != THREAT_TYPE_INFRARED_MISSILE)
			continue;
		vec3d p;
		get_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &p);
		const float x = (p.x - origin.x) * scale, y = (p.z - origin.z) * scale;
		draw_2d_glyph(get_falxon_mfd_missile(large(), 1), x, y, 0, 0, get_falxon_mfd_outline_colour());
		draw_2d_glyph(get_falxon_mfd_missile(large(), 0), x, y, 0, 0, get_falxon_mfd_main_colour());
	}
	set_2d_view_rotation(falxon_mfd_env, 0.0f);
	draw_own_ship();
	set_falxon_mfd_page_window();

	// labelled by what guides them: threat type 1 is the radar-guided missile
	char s[32];
	float time;
	// Each type has its own fixed line, infrared above radar, so a radar missile alone still
	// appears on the second line.
	if (find_falxon_incoming_missile(THREAT_TYPE_INFRARED_MISSILE, &origin, &time))
	{
		std::snprintf(s, sizeof s, "IR MSL:%.1f", (double)time);
		draw_falxon_mfd_text(get_falxon_mfd_page_font(), -0.8f, 1.0f, 1.0f, large() ? 5.0f : 2.0f, s);
	}
	if (find_falxon_incoming_missile(THREAT_TYPE_RADAR_MISSILE, &origin, &time))
	{
		std::snprintf(s, sizeof s, "RF MSL:%.1f", (double)time);
		draw_falxon_mfd_text(get_falxon_mfd_page_font(), -0.8f, 0.9f, 1.0f, 2.0f, s);
	}
	draw_falxon_mfd_right_text(get_falxon_mfd_page_font(), 0.8f, 1.0f, 0.0f, large() ? 5.0f : 2.0f, get_range_text(range));

	const char *ir, *rd;
	// Damage is tested before the switch, so a failed jammer reads XXX even while it is set to on.
	if (failed(FALXON_DAMAGE_IR_JAMMER))
		ir = large() ? "IR JAM XXX" : "IR XXX";
	else if (get_local_entity_int_value(gunship, INT_TYPE_INFRA_RED_JAMMER_ON))
		ir = large() ? "IR JAM ON" : "IR ON";
	else
		ir = large() ? "IR JAM OFF" : "IR OFF";
	if (failed(FALXON_DAMAGE_RADAR_JAMMER))
		rd = large() ? "RD JAM XXX" : "RD XXX";
	else if (get_local_entity_int_value(gunship, INT_TYPE_RADAR_JAMMER_ON))
		rd = large() ? "RD JAM ON" : "RD ON";
	else
		rd = large() ? "RD JAM OFF" : "RD OFF";
	draw_falxon_mfd_text(get_falxon_mfd_page_font(), -0.8f, -1.0f, 1.0f, large() ? -25.0f : -12.0f, ir);
	draw_falxon_mfd_text(get_falxon_mfd_page_font(), -0.8f, -1.0f, 1.0f, large() ? -12.0f : -5.0f, rd);
	if (global_options.automatic_mode)
	{
		draw_falxon_mfd_text(get_falxon_mfd_page_font(), -0.8f, -1.0f, 1.0f, large() ? -38.0f : -19.0f, "AUTO");
		draw_falxon_mfd_right_text(get_falxon_mfd_page_font(), 0.8f, -1.0f, 0.0f, large() ? -38.0f : -19.0f, "AUTO");
	}
	// The buffer s is shared by the chaff and flare texts, so each must be drawn before the next
	// is formatted. A failed dispenser shows XX instead of its count.
	if (failed(FALXON_DAMAGE_CHAFF_DISPENSER))
		std::snprintf(s, sizeof s, large() ? "CHAFF:XX" : "C:XX");
	else
		std::snprintf(s, sizeof s, large() ? "CHAFF:%02d" : "C:%02d", two_digits(get_weapon_rounds_available(gunship, WEAPON_CHAFF)));
	draw_falxon_mfd_right_text(get_falxon_mfd_page_font(), 0.8f, -1.0f, 0.0f, large() ? -25.0f : -12.0f, s);
	if (failed(FALXON_DAMAGE_FLARE_DISPENSER))
		std::snprintf(s, sizeof s, large() ? "FLARE:XX" : "F:XX");
	else
		std::snprintf(s, sizeof s, large() ? "FLARE:%02d" : "F:%02d", two_digits(get_weapon_rounds_available(gunship, WEAPON_FLARE)));
	draw_falxon_mfd_right_text(get_falxon_mfd_page_font(), 0.8f, -1.0f, 0.0f, large() ? -12.0f : -5.0f, s);
}
