/*
 * Draws the needles, bars, clock, range counter and waypoint letter of the 2D panels, and works
 * out the angles for the HSI and ADI. Dial and bar layouts are expanded once into tables of pixel
 * positions with their values, each closed by an FLT_MAX entry. A draw function checks its panel
 * number, takes a value from the flight dynamics, session or waypoint, usually limits it to the
 * scale, and looks up the pixel to draw to. set_drask_instrument_colours must have run before any
 * drawing, since the colours are globals that start at zero. Positions are relative to the 640 x
 * 480 panel area of the 3D window.
 */
#include "source/cockpits/drask_instruments.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "engine/graphics/2d_draw.h"
#include "engine/graphics/mono_font.h"
#include "engine/system/fatal.h"
#include "source/avionics/drask/drask_damage.h"
#include "source/avionics/avionics_damage.h"
#include "source/cockpits/drask_cockpit_layout.h"
#include "source/cockpits/drask_lamps_panel.h"
#include "source/dynamics/dynamics.h"
#include "source/entity/mobile/aircraft/helicop/helicop.h"
#include "source/entity/special/session/session.h"
#include "source/entity/special/waypoint/waypoint.h"
#include "source/entity/system/en_list.h"
#include "source/entity/system/entity.h"
#include "source/flight/flight.h"
#include "source/view3d/view3d_window.h"

colour drask_red_instrument_colour;
colour drask_orange_instrument_colour;
colour drask_white_instrument_colour;
colour drask_amber_range_colour;
colour drask_amber_sideways_colour;
colour drask_second_white_instrument_colour;

void set_drask_instrument_colours(void)
{
	drask_red_instrument_colour = make_colour(188, 58, 26, 255);
	drask_orange_instrument_colour = make_colour(255, 147, 0, 255);
	drask_white_instrument_colour = make_colour(200, 200, 200, 255);
	drask_amber_range_colour = make_colour(205, 183, 13, 255);
	drask_amber_sideways_colour = make_colour(205, 183, 13, 255);
	drask_second_white_instrument_colour = make_colour(200, 200, 200, 255);
}

namespace
{
// Sizes the tables and bounds the getters, so it has to cover each panel number used in the
// layouts.
constexpr int NUM_PANELS = 32;

// Built once from the layout: one table per dial element and bar column of each panel.
struct built_tables
{
	// An empty vector means the panel has no such dial or bar; the getters turn that into null.
	std::vector<drask_instrument_entry> dials[NUM_PANELS][NUM_DRASK_DIAL_ELEMENTS];
	std::vector<drask_instrument_entry> bars[NUM_PANELS][NUM_DRASK_BAR_GAUGES][3];
};

const built_tables &get_tables(void)
{
	// Built on first use and kept until the program ends. The vectors don't change afterwards, so
	// the pointers handed out by the getters stay valid.
	static const built_tables *tables = [] {
		built_tables *t = new built_tables;
		// The closing entry that every table walk stops at. Its FLT_MAX value is compared exactly
		// in is_end, so no real layout point may use that value.
		const drask_instrument_entry end = {0, 0, FLT_MAX};
		for (const drask_dial_layout &d : drask_dial_layouts)
		{
			std::vector<drask_instrument_entry> &table = t->dials[d.panel][d.element];
			for (int k = 0; k < d.entries; k++)
			{
				drask_point p = get_drask_dial_point(d, k);
				table.push_back({(std::int16_t)p.x, (std::int16_t)p.y, p.value});
			}
			table.push_back(end);
		}
		for (const drask_bar_layout &b : drask_bar_layouts)
		{
			// Each layout row of a gauge takes the first column still empty, so the order of the
			// rows decides the column number. A column counts as used once its closing entry is
			// stored, even with no points. There is room for three rows per panel and gauge.
			int column = 0;
			while (column < 3 && !t->bars[b.panel][b.gauge][column].empty())
				column++;
			std::vector<drask_instrument_entry> &table = t->bars[b.panel][b.gauge][column];
			for (int k = 0; k < b.entries; k++)
			{
				drask_point p = get_drask_bar_point(b, k);
				table.push_back({(std::int16_t)p.x, (std::int16_t)p.y, p.value});
			}
			table.push_back(end);
		}
		return t;
	}();
	return *tables;
}

bool is_end(const drask_instrument_entry *e)
{
	return e->value == FLT_MAX;
}

// Marked noreturn so that callers such as dial_layout can end here without returning a value.
[[noreturn]] void no_layout(void)
{
	report_fatal_error("Cannot draw instrument on panel");
}

const drask_instrument_entry *table_or_fatal(int panel, int element)
{
	const drask_instrument_entry *t = get_drask_dial_table(panel, element);
	if (!t)
		no_layout();
	return t;
}

const drask_dial_layout &dial_layout(int panel, int element)
{
	for (const drask_dial_layout &d : drask_dial_layouts)
		if (d.panel == panel && d.element == element)
			return d;
	no_layout();
}

// A needle from the dial's centre to the entry covering the value.
void draw_needle(int panel, int element, float value, colour c)
{
	const drask_instrument_entry *table = table_or_fatal(panel, element);
	// A value that isn't finite finds no entry, and the needle is left off for this frame.
	const drask_instrument_entry *e = find_instrument_table_entry(table, value);
	if (!e)
		return;
	const drask_dial_layout &d = dial_layout(panel, element);
	const float x0 = (float)full_screen_3d_window.ix_640_480, y0 = (float)full_screen_3d_window.iy_640_480;
	draw_line(x0 + (float)d.centre_x, y0 + (float)d.centre_y, x0 + (float)e->x, y0 + (float)e->y, c);
}

// Columns fill from 0 upwards, so an empty column 0 proves that the panel lacks the gauge. Columns
// 1 and 2 are optional, and those present are lit to the same value.
void draw_bar_gauge(int panel, int gauge, float value, colour c)
{
	const drask_instrument_entry *first = get_drask_bar_table(panel, gauge, 0);
	if (!first)
		no_layout();
	for (int column = 0; column < 3; column++)
		if (const drask_instrument_entry *t = get_drask_bar_table(panel, gauge, column))
			draw_instrument_bar(t, value, c);
}

// Reads as 0 while there is no flight dynamics record, so the instruments rest at their zero
// reading.
float dynamics_value(dynamics_variable dynamics_record::*field)
{
	return current_flight_dynamics ? (current_flight_dynamics->*field).value : 0.0f;
}

// A draw called for a panel that isn't listed is a fatal error. Adding an instrument to another
// panel therefore takes a layout, an entry in this list and an entry in the panel's table row.
void check_panel(int panel, std::initializer_list<int> panels)
{
	for (int p : panels)
		if (p == panel)
			return;
	no_layout();
}

int nav_computer_failed(void)
{
	return (drask_avionics_damage & DRASK_DAMAGE_NAVIGATION_COMPUTER) != 0;
}

// A non-null result implies a non-null gunship, which lets callers test the waypoint alone before
// using both.
entity *current_waypoint(entity *gunship)
{
	return gunship ? get_local_entity_current_waypoint(gunship) : nullptr;
}

// Prefers the point for the gunship's place in the formation, and falls back to the waypoint's own
// position when the formation lookup reports none.
void waypoint_position(entity *gunship, entity *waypoint, vec3d *position)
{
	if (!get_waypoint_formation_position(get_local_entity_int_value(gunship, INT_TYPE_FORMATION_POSITION), waypoint, position))
		get_local_entity_vec3d(waypoint, VEC3D_TYPE_POSITION, position);
}

// The viewport a drum or letter is printed through, and the caller's back afterwards.
struct saved_viewport
{
	clip_rectangle_record saved = clip_rectangle;
	~saved_viewport() { set_viewport(saved.x_min, saved.y_min, saved.x_max, saved.y_max); }
};
}

// Returns the last entry whose value doesn't exceed v, so values must ascend. For entries at 0, 10
// and 20, v = 14 gives the 10 entry, 99 gives the 20 entry, and -5 still gives the 0 entry. The
// first entry is taken untested, so the table needs at least one real point before its closing
// entry.
const drask_instrument_entry *find_instrument_table_entry(const drask_instrument_entry *table, float v)
{
	if (!table || !std::isfinite(v))
		return nullptr;
	const drask_instrument_entry *e = table;
	while (!is_end(e + 1) && v >= e[1].value)
		e++;
	return e;
}

// Lights a pixel for each entry up to v: with entries at 0, 10 and 20, a value of 14 lights two.
// Unlike a needle, a value below the first entry draws nothing.
void draw_instrument_bar(const drask_instrument_entry *table, float v, colour c)
{
	if (!table || !std::isfinite(v))
		return;
	const int x0 = full_screen_3d_window.ix_640_480, y0 = full_screen_3d_window.iy_640_480;
	for (const drask_instrument_entry *e = table; !is_end(e) && v >= e->value; e++)
		set_pixel(x0 + e->x, y0 + e->y, c);
}

void draw_instrument_scale(const drask_instrument_entry *table, float from, float to, float step)
{
	// Written as a negated test so that a NaN step is rejected along with zero and negative ones,
	// which would keep the loop from ending.
	if (!table || !(step > 0.0f))
		return;
	const int x0 = full_screen_3d_window.ix_640_480, y0 = full_screen_3d_window.iy_640_480;
	// Both ends are included: from 0 to 100 in steps of 25 marks five values.
	for (float v = from; v <= to; v += step)
		if (const drask_instrument_entry *e = find_instrument_table_entry(table, v))
			set_pixel(x0 + e->x, y0 + e->y, drask_white_instrument_colour);
}

const drask_instrument_entry *get_drask_dial_table(int panel, int element)
{
	if (panel < 0 || panel >= NUM_PANELS || element < 0 || element >= NUM_DRASK_DIAL_ELEMENTS)
		return nullptr;
	const std::vector<drask_instrument_entry> &t = get_tables().dials[panel][element];
	return t.empty() ? nullptr : t.data();
}

const drask_instrument_entry *get_drask_bar_table(int panel, int gauge, int column)
{
	if (panel < 0 || panel >= NUM_PANELS || gauge < 0 || gauge >= NUM_DRASK_BAR_GAUGES || column < 0 || column >= 3)
		return nullptr;
	const std::vector<drask_instrument_entry> &t = get_tables().bars[panel][gauge][column];
	return t.empty() ? nullptr : t.data();
}

void draw_drask_altimeter(int panel)
{
	check_panel(panel, {22, 23, 24});
	// The long needle turns once per 1000 and the short one once per 10000. An altitude of 2345
	// puts them at 345 and 2345 on their own tables.
	const float altitude = dynamics_value(&dynamics_record::barometric_altitude);
	draw_needle(panel, DRASK_DIAL_ALTIMETER_LONG, std::fmod(altitude, 1000.0f), drask_white_instrument_colour);
	draw_needle(panel, DRASK_DIAL_ALTIMETER_SHORT, std::fmod(altitude, 10000.0f), drask_white_instrument_colour);
}

void draw_drask_airspeed_indicator(int panel)
{
	check_panel(panel, {23, 24});
	// The factor 3.6 turns metres per second into kilometres per hour, so 20 becomes 72. The
	// limits then stop the needle at the ends of the scale.
	const float sideways = std::clamp(dynamics_value(&dynamics_record::indicated_lateral_airspeed) * 3.6f, -100.0f, 100.0f);
	const float airspeed = std::clamp(dynamics_value(&dynamics_record::indicated_airspeed) * 3.6f, -50.0f, 450.0f);
	draw_needle(panel, DRASK_DIAL_SIDEWAYS_AIRSPEED, sideways, drask_amber_sideways_colour);
	draw_needle(panel, DRASK_DIAL_AIRSPEED, airspeed, drask_white_instrument_colour);
}

void draw_drask_rotor_rpm_indicator(int panel)
{
	check_panel(panel, {23, 24});
	draw_needle(panel, DRASK_DIAL_ROTOR_RPM, std::clamp(dynamics_value(&dynamics_record::main_rotor_rpm), 0.0f, 100.0f), drask_white_instrument_colour);
}

void draw_drask_g_meter(int panel)
{
	check_panel(panel, {16, 17, 23, 24});
	// the flight model keeps no load factor of its own: level flight's 1 g
	const float load_factor = 1.0f;
	draw_needle(panel, DRASK_DIAL_G_METER, std::clamp(load_factor, -2.0f, 4.0f), drask_white_instrument_colour);
}

void draw_drask_torque_gauges(int panel)
{
	check_panel(panel, {24, 25});
	// The limit keeps an overtorque at the top of the bar: 120 is shown as 110.
	draw_bar_gauge(panel, DRASK_BAR_TORQUE_1, std::clamp(dynamics_value(&dynamics_record::left_engine_torque), 0.0f, 110.0f), drask_white_instrument_colour);
	draw_bar_gauge(panel, DRASK_BAR_TORQUE_2, std::clamp(dynamics_value(&dynamics_record::right_engine_torque), 0.0f, 110.0f), drask_white_instrument_colour);
}

void draw_drask_engine_temperature_gauges(int panel)
{
	check_panel(panel, {24, 25});
	draw_bar_gauge(panel, DRASK_BAR_TEMPERATURE_1, std::clamp(dynamics_value(&dynamics_record::left_engine_temperature), 0.0f, 1000.0f), drask_orange_instrument_colour);
	draw_bar_gauge(panel, DRASK_BAR_TEMPERATURE_2, std::clamp(dynamics_value(&dynamics_record::right_engine_temperature), 0.0f, 1000.0f), drask_orange_instrument_colour);
}

void draw_drask_engine_rpm_gauges(int panel)
{
	check_panel(panel, {24, 25});
	draw_bar_gauge(panel, DRASK_BAR_RPM_1, std::clamp(dynamics_value(&dynamics_record::left_engine_rpm), 0.0f, 110.0f), drask_white_instrument_colour);
	draw_bar_gauge(panel, DRASK_BAR_RPM_2, std::clamp(dynamics_value(&dynamics_record::right_engine_rpm), 0.0f, 110.0f), drask_white_instrument_colour);
}

void draw_drask_engine_gauge_marks(int panel)
{
	check_panel(panel, {24, 25});
	// check_panel has let through only 24 and 25, so the second choice stands for panel 25.
	for (const drask_sprite_layout &s : panel == 24 ? drask_engine_gauge_marks_24 : drask_engine_gauge_marks_25)
		draw_drask_sprite(s, 0, 0);
}

void draw_drask_vertical_speed_indicator(int panel)
{
	check_panel(panel, {23, 24});
	// The rate is scaled from per second to per minute before it is limited: 2 shows as 120, while
	// 6 gives 360 and stops at 300.
	draw_needle(panel, DRASK_DIAL_VERTICAL_SPEED, std::clamp(dynamics_value(&dynamics_record::vertical_speed) * 60.0f, -300.0f, 300.0f), drask_white_instrument_colour);
}

void draw_drask_clock(int panel)
{
	check_panel(panel, {23, 24});
	float hours = 0.0f, minutes = 0.0f, seconds = 0.0f;
	convert_seconds_to_analogue_clock(session_entity ? get_local_entity_float_value(session_entity, FLOAT_TYPE_TIME_OF_DAY) : 0.0f, &hours, &minutes, &seconds);
	draw_needle(panel, DRASK_DIAL_CLOCK_HOUR, hours, drask_white_instrument_colour);
	draw_needle(panel, DRASK_DIAL_CLOCK_MINUTE, minutes, drask_white_instrument_colour);
	// The second hand borrows the minute hand's table and is told apart by its red colour. It is
	// drawn last, so it lies over the other two.
	draw_needle(panel, DRASK_DIAL_CLOCK_MINUTE, seconds, drask_red_instrument_colour);
}

void draw_drask_radar_altimeter(int panel)
{
	check_panel(panel, {16, 17, 23, 24});
	draw_needle(panel, DRASK_DIAL_RADAR_ALTIMETER, std::clamp(dynamics_value(&dynamics_record::radar_altitude), 0.0f, 300.0f), drask_white_instrument_colour);
}

void draw_drask_fuel_gauge(int panel)
{
	check_panel(panel, {24, 25});
	draw_needle(panel, DRASK_DIAL_FUEL, std::clamp(dynamics_value(&dynamics_record::fuel), 0.0f, 1600.0f), drask_white_instrument_colour);
	// The cap goes on after the needle so that it lies over it.
	draw_drask_sprite(panel == 24 ? drask_fuel_cap_24 : drask_fuel_cap_25, 0, 0);
}

// Splits a range into tenths, ones and tens, lowest first, with a pixel offset for a drum about to
// turn or just turned. 12.34 gives digits 3, 2 and 1 with no roll. The count wraps at 100, so
// 123.4 reads as 23.4.
drask_range_drums get_drask_range_drums(float r)
{
	drask_range_drums d = {};
	if (!std::isfinite(r) || r < 0.0f)
		r = 0.0f;
	// Each drum's distance into its current digit: the tenths drum steps every 0.1, the ones drum
	// every 1 and the tens drum every 10. The top values mark where the last 0.01 before a step
	// begins.
	const float g[3] = {std::fmod(r, 0.1f), std::fmod(r, 1.0f), std::fmod(r, 10.0f)};
	const float top[3] = {0.09f, 0.99f, 9.99f};
	d.digit[0] = (int)(std::fmod(r, 1.0f) * 10.0f);
	d.digit[1] = (int)std::fmod(r, 10.0f);
	d.digit[2] = (int)(std::fmod(r, 100.0f) * 0.1f);
	for (int i = 0; i < 3; i++)
	{
		d.digit[i] = std::clamp(d.digit[i], 0, 9);
		d.roll[i] = 0.0f;
		// Keeps the drums square at zero. Without this test a range of 0 would roll each one by
		// -3, halfway between 9 and 0.
		if (r >= 0.01f)
		{
			// The roll grows to +3 just before a step and restarts at -3 just after it. As digits
			// are 6 pixels apart, the drum moves on without a jump. At 12.995 the tenths and ones
			// drums are both rolled by about 1.5, while the tens drum stays still.
			if (g[i] <= 0.01f)
				d.roll[i] = (g[i] - 0.01f) * 300.0f;
			else if (g[i] >= top[i])
				d.roll[i] = (g[i] - top[i]) * 300.0f;
		}
	}
	return d;
}

void draw_drask_waypoint_range_counter(int panel)
{
	entity *gunship = get_gunship_entity();
	float r = 0.0f;
	// Without a waypoint, or with the navigation computer failed, the range stays 0 and the
	// counter is still drawn.
	if (entity *waypoint = current_waypoint(gunship); waypoint && !nav_computer_failed())
	{
		vec3d w;
		waypoint_position(gunship, waypoint, &w);
		r = get_2d_range(get_local_entity_vec3d_ptr(gunship, VEC3D_TYPE_POSITION), &w) * 0.001f;
	}
	if (panel != 24)
		no_layout();
	const float x0 = (float)full_screen_3d_window.ix_640_480, y0 = (float)full_screen_3d_window.iy_640_480;
	const drask_panel_24_layout &l = drask_panel_24;
	// Has to come before set_viewport, because it copies the rectangle in force at this point and
	// puts it back when the function ends.
	saved_viewport keep;
	set_mono_font_type(MONO_FONT_TYPE_3X6);
	// The added 0.999 takes in the whole of the last pixel column and row of the counter window.
	set_viewport(x0 + (float)l.counter_x1, y0 + (float)l.counter_y1, x0 + (float)l.counter_x2 + 0.999f, y0 + (float)l.counter_y2 + 0.999f);
	const drask_range_drums drums = get_drask_range_drums(r);
	// One drum's digits, with a 9 before the 0 and a 0 after the 9, so that a drum rolling past
	// either end still shows its neighbour.
	static const char column[12] = {'9', '0', '1', '2', '3', '4', '5', '6', '7', '8', '9', '0'};
	const float x[3] = {x0 + 187.0f, x0 + 183.0f, x0 + 179.0f};
	const colour c[3] = {drask_amber_range_colour, drask_second_white_instrument_colour, drask_second_white_instrument_colour};
	for (int i = 0; i < 3; i++)
	{
		set_mono_font_colour(c[i]);
		// Digit d sits at index d + 1, so with no roll it lands at y0 + 384 whatever its value.
		// All twelve characters are printed, and the viewport clips those outside the window.
		const float ytop = y0 + 390.0f + 6.0f * (float)drums.digit[i] + drums.roll[i];
		for (int k = 0; k < 12; k++)
		{
			set_mono_font_position(x[i], ytop - 6.0f * (float)k);
			print_mono_font_char(column[k]);
		}
	}
}

void draw_drask_waypoint_letter(int panel)
{
	entity *gunship = get_gunship_entity();
	entity *waypoint = current_waypoint(gunship);
	if (!waypoint)
		return;
	if (panel != 24)
		no_layout();
	const float x0 = (float)full_screen_3d_window.ix_640_480, y0 = (float)full_screen_3d_window.iy_640_480;
	const drask_panel_24_layout &l = drask_panel_24;
	saved_viewport keep;
	set_mono_font_type(MONO_FONT_TYPE_3X6);
	set_viewport(x0 + (float)l.letter_x1, y0 + (float)l.letter_y1, x0 + (float)l.letter_x2 + 0.999f, y0 + (float)l.letter_y2 + 0.999f);
	set_mono_font_colour(drask_second_white_instrument_colour);
	set_mono_font_position(x0 + (float)l.letter_x1, y0 + (float)l.letter_y1);
	// A failed navigation computer shows a fixed 'A' in place of the waypoint's tag. With no
	// waypoint the function has already returned and the window stays blank.
	print_mono_font_char(nav_computer_failed() ? 'A' : get_local_entity_char_value(waypoint, CHAR_TYPE_TAG));
}

float clamp_drask_drift(float drift)
{
	// The limit is pi / 6 radians, or 30 degrees to either side.
	return std::clamp(drift, -0.5235988f, 0.5235988f);
}

// Gives angles in radians. All three stay 0 without a waypoint or with the navigation computer
// failed, and that includes the drift, although it doesn't depend on the waypoint.
void get_drask_hsi_angles(float *bearing_to_waypoint, float *bearing_to_previous, float *drift)
{
	float b1 = 0.0f, b2 = 0.0f, d = 0.0f;
	entity *gunship = get_gunship_entity();
	entity *waypoint = current_waypoint(gunship);
	if (waypoint && !nav_computer_failed())
	{
		const vec3d *p = get_local_entity_vec3d_ptr(gunship, VEC3D_TYPE_POSITION);
		const float h = get_local_entity_float_value(gunship, FLOAT_TYPE_HEADING);
		vec3d w;
		waypoint_position(gunship, waypoint, &w);
		// Measured from the z axis towards x, then made relative to the heading. An offset of 100
		// in both x and z gives 0.785, and a heading of 0.5 leaves 0.285. The difference isn't
		// wrapped, so it can pass pi either way.
		b1 = std::atan2(w.x - p->x, w.z - p->z) - h;
		// With no separate previous waypoint both bearings are the same.
		b2 = b1;
		entity *previous = get_local_entity_previous_waypoint(gunship);
		if (previous && previous != waypoint)
		{
			vec3d q;
			waypoint_position(gunship, previous, &q);
			b2 = std::atan2(q.x - p->x, q.z - p->z) - h;
		}
		vec3d motion;
		get_local_entity_vec3d(gunship, VEC3D_TYPE_MOTION_VECTOR, &motion);
		const float m2 = motion.x * motion.x + motion.z * motion.z;
		// Almost no horizontal motion has no usable direction, so the drift stays 0. The second
		// test, on s2, covers wind that cancels the motion; both also keep the divisions below
		// away from zero.
		if (m2 > 0.001f)
		{
			vec3d wind = {0.0f, 0.0f, 0.0f};
			get_session_wind_velocity(p, &wind);
			vec2d sum = {motion.x + wind.x, motion.z + wind.z};
			const float s2 = sum.x * sum.x + sum.y * sum.y;
			if (s2 > 0.001f)
			{
				const float m = std::sqrt(m2), s = std::sqrt(s2);
				vec2d a = {motion.x / m, motion.z / m};
				vec2d b = {sum.x / s, sum.y / s};
				// The angle between the motion and the motion with wind added. Rounding can push
				// the dot product slightly past 1, where acos would return NaN.
				d = std::acos(std::clamp(get_2d_unit_vector_dot_product(&a, &b), -1.0f, 1.0f));
				// acos gives only the size, so the cross product supplies the sign. Motion of 10
				// along z with a wind of 5 along x gives a negative cross product, and the drift
				// stays positive at about 0.464.
				if (a.x * b.y - b.x * a.y > 0.0f)
					d = -d;
			}
		}
	}
	*bearing_to_waypoint = b1;
	*bearing_to_previous = b2;
	*drift = clamp_drask_drift(d);
}

void get_drask_virtual_cockpit_hsi_angles(float *bearing_to_waypoint, float *bearing_to_previous, float *drift)
{
	// The limit on the drift is symmetric, so reversing the sign afterwards keeps it within range.
	get_drask_hsi_angles(bearing_to_waypoint, bearing_to_previous, drift);
	*bearing_to_waypoint *= -1.0f;
	*bearing_to_previous *= -1.0f;
	*drift *= -1.0f;
}

// Expects m to be a pure rotation, since its transpose is used as its inverse.
void get_drask_adi_angles(const matrix3x3 m, float *heading, float *pitch, float *roll)
{
	matrix3x3 t, h, r;
	for (int i = 0; i < 3; i++)
		for (int j = 0; j < 3; j++)
			t[i][j] = m[j][i];
	// Builds a level attitude with the same heading as m, taken from its third row.
	get_3d_transformation_matrix(h, std::atan2(m[2][0], m[2][2]), 0.0f, 0.0f);
	// Multiplying by the inverse attitude cancels the shared heading and leaves the tilt. For an
	// aircraft that is level, all three angles come out as 0 whichever way it points, so the
	// heading returned is what remains after the cancelling and not a compass heading.
	multiply_matrix3x3_matrix3x3(r, h, t);
	*heading = std::atan2(r[2][0], r[2][2]);
	// a rounded element may pass 1
	*pitch = std::asin(std::clamp(r[2][1], -1.0f, 1.0f));
	*roll = std::atan2(-r[0][1], r[1][1]);
}
