#pragma once
// Where things stand on the Drask's 640 x 480 cockpit panels: every needle dial and bar
// gauge with the arc or column its breakpoint table follows, the screens, the ADI and HSI
// holes, and every lamp with its lit piece on the "SPRITES" sheet. The panel code builds
// its tables from this description and the generator paints the scales and lamps at the
// same points, so each needle tip lands on its painted mark. Plain data: it includes
// nothing of the game.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

enum drask_dial_element
{
	DRASK_DIAL_ALTIMETER_LONG,
	DRASK_DIAL_ALTIMETER_SHORT,
	DRASK_DIAL_AIRSPEED,
	DRASK_DIAL_SIDEWAYS_AIRSPEED,
	DRASK_DIAL_ROTOR_RPM,
	DRASK_DIAL_G_METER,
	DRASK_DIAL_VERTICAL_SPEED,
	DRASK_DIAL_CLOCK_HOUR,
	DRASK_DIAL_CLOCK_MINUTE,
	DRASK_DIAL_RADAR_ALTIMETER,
	DRASK_DIAL_FUEL,
	NUM_DRASK_DIAL_ELEMENTS
};

// A needle's tips: entries evenly spaced from the first value to the last and from the
// first angle to the last (degrees clockwise from straight up) at the needle's length.
struct drask_dial_layout
{
	int panel, element;
	int centre_x, centre_y;
	int entries;
	float first_value, last_value;
	float length;
	float first_angle, last_angle;
};

// A full-turn dial's last entry stops one step short of the turn.
constexpr float drask_turn(float range, int entries)
{
	return range * (float)(entries - 1) / (float)entries;
}

inline constexpr drask_dial_layout drask_dial_layouts[] =
{
	{22, DRASK_DIAL_ALTIMETER_LONG, 614, 407, 135, 0.0f, drask_turn(1000.0f, 135), 24.0f, 0.0f, drask_turn(360.0f, 135)},
	{23, DRASK_DIAL_ALTIMETER_LONG, 340, 361, 110, 0.0f, drask_turn(1000.0f, 110), 19.0f, 0.0f, drask_turn(360.0f, 110)},
	{24, DRASK_DIAL_ALTIMETER_LONG, 75, 394, 126, 0.0f, drask_turn(1000.0f, 126), 22.0f, 0.0f, drask_turn(360.0f, 126)},
	{22, DRASK_DIAL_ALTIMETER_SHORT, 614, 407, 81, 0.0f, drask_turn(10000.0f, 81), 14.0f, 0.0f, drask_turn(360.0f, 81)},
	{23, DRASK_DIAL_ALTIMETER_SHORT, 340, 361, 67, 0.0f, drask_turn(10000.0f, 67), 12.0f, 0.0f, drask_turn(360.0f, 67)},
	{24, DRASK_DIAL_ALTIMETER_SHORT, 75, 394, 78, 0.0f, drask_turn(10000.0f, 78), 14.0f, 0.0f, drask_turn(360.0f, 78)},
	{23, DRASK_DIAL_AIRSPEED, 415, 320, 78, -50.0f, 450.0f, 21.0f, 246.8f, 546.8f},
	{24, DRASK_DIAL_AIRSPEED, 150, 329, 81, -50.0f, 450.0f, 22.85f, 246.8f, 546.8f},
	{23, DRASK_DIAL_SIDEWAYS_AIRSPEED, 415, 320, 31, -100.0f, 100.0f, 21.0f, 240.0f, 120.0f},
	{24, DRASK_DIAL_SIDEWAYS_AIRSPEED, 150, 329, 32, -100.0f, 100.0f, 22.0f, 240.0f, 120.0f},
	{23, DRASK_DIAL_ROTOR_RPM, 361, 307, 95, 0.0f, 99.99f, 20.0f, 210.0f, 510.0f},
	{24, DRASK_DIAL_ROTOR_RPM, 88, 329, 107, 0.0f, 99.99f, 22.0f, 210.0f, 510.0f},
	{16, DRASK_DIAL_G_METER, 418, 368, 79, -2.0f, 4.0f, 16.0f, 255.0f, 495.0f},
	{17, DRASK_DIAL_G_METER, 117, 374, 85, -2.0f, 4.0f, 17.0f, 255.0f, 495.0f},
	{23, DRASK_DIAL_G_METER, 416, 171, 77, -2.0f, 4.0f, 15.0f, 255.0f, 495.0f},
	{24, DRASK_DIAL_G_METER, 122, 177, 83, -2.0f, 4.0f, 16.5f, 255.0f, 495.0f},
	{23, DRASK_DIAL_VERTICAL_SPEED, 391, 377, 118, -300.0f, 294.444f, 21.0f, 100.0f, 437.0f},
	{24, DRASK_DIAL_VERTICAL_SPEED, 135, 394, 126, -300.0f, 294.118f, 22.0f, 100.0f, 437.0f},
	{23, DRASK_DIAL_CLOCK_HOUR, 539, 469, 76, 0.0f, drask_turn(12.0f, 76), 13.0f, 0.0f, drask_turn(360.0f, 76)},
	{24, DRASK_DIAL_CLOCK_HOUR, 290, 436, 68, 0.0f, drask_turn(12.0f, 68), 12.0f, 0.0f, drask_turn(360.0f, 68)},
	{23, DRASK_DIAL_CLOCK_MINUTE, 539, 469, 108, 0.0f, drask_turn(60.0f, 108), 18.0f, 0.0f, drask_turn(360.0f, 108)},
	{24, DRASK_DIAL_CLOCK_MINUTE, 290, 436, 98, 0.0f, drask_turn(60.0f, 98), 18.0f, 0.0f, drask_turn(360.0f, 98)},
	{16, DRASK_DIAL_RADAR_ALTIMETER, 404, 419, 102, 0.0f, 300.0f, 20.0f, 210.0f, 510.0f},
	{17, DRASK_DIAL_RADAR_ALTIMETER, 102, 430, 111, 0.0f, 300.0f, 22.0f, 210.0f, 510.0f},
	{23, DRASK_DIAL_RADAR_ALTIMETER, 400, 219, 93, 0.0f, 300.0f, 19.0f, 210.0f, 510.0f},
	{24, DRASK_DIAL_RADAR_ALTIMETER, 114, 229, 101, 0.0f, 300.0f, 20.0f, 210.0f, 510.0f},
	{24, DRASK_DIAL_FUEL, 419, 436, 62, 0.0f, 1600.0f, 14.0f, 240.0f, 480.0f},
	{25, DRASK_DIAL_FUEL, 176, 443, 65, 0.0f, 1600.0f, 14.0f, 240.0f, 480.0f},
};

inline constexpr int num_drask_dial_layouts = sizeof(drask_dial_layouts) / sizeof(drask_dial_layouts[0]);

struct drask_point
{
	int x, y;
	float value;
};

inline drask_point get_drask_dial_point(const drask_dial_layout &d, int k)
{
	const float t = d.entries > 1 ? (float)k / (float)(d.entries - 1) : 0.0f;
	const float angle = (d.first_angle + (d.last_angle - d.first_angle) * t) * 0.017453292f;
	drask_point p;
	p.x = (int)std::lround((float)d.centre_x + d.length * std::sin(angle));
	p.y = (int)std::lround((float)d.centre_y - d.length * std::cos(angle));
	p.value = d.first_value + (d.last_value - d.first_value) * t;
	return p;
}

enum drask_bar_gauge
{
	DRASK_BAR_TORQUE_1,
	DRASK_BAR_TORQUE_2,
	DRASK_BAR_TEMPERATURE_1,
	DRASK_BAR_TEMPERATURE_2,
	DRASK_BAR_RPM_1,
	DRASK_BAR_RPM_2,
	NUM_DRASK_BAR_GAUGES
};

// The scales of the bars: torque even all the way, temperature one pixel per 25 up to
// 600 then expanded, rpm coarse up to 60 then expanded.
enum drask_bar_scale
{
	DRASK_BAR_SCALE_TORQUE,
	DRASK_BAR_SCALE_TEMPERATURE,
	DRASK_BAR_SCALE_RPM,
};

// One pixel column of a bar gauge: from its bottom pixel upward, leaning by slant pixels
// per entry on the panels that see the gauge from the side.
struct drask_bar_layout
{
	int panel, gauge, scale;
	int x, y;
	int entries;
	float slant;
};

inline constexpr drask_bar_layout drask_bar_layouts[] =
{
	{24, DRASK_BAR_TORQUE_1, DRASK_BAR_SCALE_TORQUE, 457, 450, 72, 0.0f},
	{24, DRASK_BAR_TORQUE_1, DRASK_BAR_SCALE_TORQUE, 458, 450, 72, 0.0f},
	{24, DRASK_BAR_TORQUE_2, DRASK_BAR_SCALE_TORQUE, 471, 450, 72, 0.0f},
	{24, DRASK_BAR_TORQUE_2, DRASK_BAR_SCALE_TORQUE, 472, 450, 72, 0.0f},
	{24, DRASK_BAR_TEMPERATURE_1, DRASK_BAR_SCALE_TEMPERATURE, 496, 454, 74, 0.0f},
	{24, DRASK_BAR_TEMPERATURE_2, DRASK_BAR_SCALE_TEMPERATURE, 520, 454, 74, 0.0f},
	{24, DRASK_BAR_RPM_1, DRASK_BAR_SCALE_RPM, 499, 454, 78, 0.0f},
	{24, DRASK_BAR_RPM_1, DRASK_BAR_SCALE_RPM, 500, 454, 78, 0.0f},
	{24, DRASK_BAR_RPM_1, DRASK_BAR_SCALE_RPM, 501, 454, 78, 0.0f},
	{24, DRASK_BAR_RPM_2, DRASK_BAR_SCALE_RPM, 515, 454, 78, 0.0f},
	{24, DRASK_BAR_RPM_2, DRASK_BAR_SCALE_RPM, 516, 454, 78, 0.0f},
	{24, DRASK_BAR_RPM_2, DRASK_BAR_SCALE_RPM, 517, 454, 78, 0.0f},
	{25, DRASK_BAR_TORQUE_1, DRASK_BAR_SCALE_TORQUE, 215, 444, 69, -0.2f},
	{25, DRASK_BAR_TORQUE_1, DRASK_BAR_SCALE_TORQUE, 216, 444, 69, -0.2f},
	{25, DRASK_BAR_TORQUE_2, DRASK_BAR_SCALE_TORQUE, 228, 440, 68, -0.2f},
	{25, DRASK_BAR_TORQUE_2, DRASK_BAR_SCALE_TORQUE, 229, 440, 68, -0.2f},
	{25, DRASK_BAR_TEMPERATURE_1, DRASK_BAR_SCALE_TEMPERATURE, 251, 436, 69, -0.2f},
	{25, DRASK_BAR_TEMPERATURE_2, DRASK_BAR_SCALE_TEMPERATURE, 272, 427, 67, -0.2f},
	{25, DRASK_BAR_RPM_1, DRASK_BAR_SCALE_RPM, 254, 433, 73, -0.2f},
	{25, DRASK_BAR_RPM_1, DRASK_BAR_SCALE_RPM, 255, 433, 73, -0.2f},
	{25, DRASK_BAR_RPM_1, DRASK_BAR_SCALE_RPM, 256, 433, 73, -0.2f},
	{25, DRASK_BAR_RPM_2, DRASK_BAR_SCALE_RPM, 268, 430, 73, -0.2f},
	{25, DRASK_BAR_RPM_2, DRASK_BAR_SCALE_RPM, 269, 430, 73, -0.2f},
	{25, DRASK_BAR_RPM_2, DRASK_BAR_SCALE_RPM, 270, 430, 73, -0.2f},
};

inline constexpr int num_drask_bar_layouts = sizeof(drask_bar_layouts) / sizeof(drask_bar_layouts[0]);

inline drask_point get_drask_bar_point(const drask_bar_layout &b, int k)
{
	drask_point p;
	p.x = b.x + (int)std::lround((float)k * b.slant);
	p.y = b.y - k;
	const int n = b.entries;
	switch (b.scale)
	{
		case DRASK_BAR_SCALE_TEMPERATURE:
			p.value = k < 24 ? 25.0f * (float)k : 600.0f + 400.0f * (float)(k - 24) / (float)(n - 25);
			break;
		case DRASK_BAR_SCALE_RPM:
			p.value = k < 18 ? 60.0f * (float)k / 18.0f : 60.0f + 50.0f * (float)(k - 18) / (float)(n - 19);
			break;
		default:
			p.value = 110.0f * (float)k / (float)(n - 1);
			break;
	}
	return p;
}

// A sprite piece: where on the panel, where on the sheet, its size and its mask value.
struct drask_sprite_layout
{
	int x, y;
	int source_x, source_y;
	int width, height;
	int mask_value;
};

// The engine gauges' marks (four per panel) and the fuel gauge's centre cap.
inline constexpr drask_sprite_layout drask_engine_gauge_marks_24[4] = {
	{493, 409, 137, 213, 7, 4, 237}, {517, 409, 161, 213, 7, 4, 237}, {498, 388, 142, 192, 7, 3, 237}, {512, 388, 156, 192, 7, 3, 237},
};
inline constexpr drask_sprite_layout drask_engine_gauge_marks_25[4] = {
	{241, 393, 177, 217, 7, 5, 237}, {262, 386, 198, 210, 7, 5, 237}, {242, 372, 178, 196, 7, 3, 237}, {255, 368, 191, 192, 6, 3, 237},
};
inline constexpr drask_sprite_layout drask_fuel_cap_24 = {414, 431, 135, 230, 12, 12, 235};
inline constexpr drask_sprite_layout drask_fuel_cap_25 = {171, 439, 157, 230, 11, 11, 235};

// The screens and 3D holes of panel 24: the small MFD's centre and half size, the EKRAN's
// corner and size, the ADI and HSI holes (centre, radius), the range counter's and the
// waypoint letter's windows.
struct drask_panel_24_layout
{
	int mfd_x, mfd_y, mfd_half_size;
	int ekran_x, ekran_y, ekran_size;
	int adi_x, adi_y, adi_radius;
	int hsi_x, hsi_y, hsi_radius;
	int counter_x1, counter_y1, counter_x2, counter_y2;
	int letter_x1, letter_y1, letter_x2, letter_y2;
	int coaming_y;
};

inline constexpr drask_panel_24_layout drask_panel_24 = {
	354, 337, 57,
	459, 310, 36,
	222, 196, 40,
	214, 408, 44,
	179, 384, 189, 388,
	238, 384, 240, 388,
	118,
};

// The CRT close-up: the large MFD's centre and half size.
inline constexpr int drask_large_mfd_x = 321, drask_large_mfd_y = 229, drask_large_mfd_half_size = 166;

// The stand-alone threat warning display shows panel 24's area from this corner.
inline constexpr int drask_threat_display_x = 451, drask_threat_display_y = 180;
inline constexpr int drask_threat_display_width = 64, drask_threat_display_height = 84;

// Lamp n.b as number n x 8 + b.
constexpr int drask_lamp_number(int byte, int bit)
{
	return byte * 8 + bit;
}

enum drask_lamp_group
{
	DRASK_LAMPS_WEAPON,
	DRASK_LAMPS_DAMAGE,
	DRASK_LAMPS_THREAT_WARNING,
	DRASK_LAMPS_MASTER_WARNING,
	DRASK_LAMPS_STATUS,
	DRASK_LAMPS_UNASSIGNED,
	DRASK_LAMPS_FIXED,
	NUM_DRASK_LAMP_GROUPS
};

// A lamp as panel 24 holds it. The weapon lamps of stations 2, 0 and 1 lie left of
// panel 24's edge: only the panels that look left see them.
struct drask_lamp_layout
{
	int lamp, group;
	drask_sprite_layout sprite;
};

#define DRASK_LAMP(byte, bit) drask_lamp_number(byte, bit)
inline constexpr drask_lamp_layout drask_lamp_layouts[] =
{
	// weapon stations: loaded, then damaged in the same place with its own piece
	{DRASK_LAMP(0, 1), DRASK_LAMPS_WEAPON, {-104, 267, 1, 256, 35, 27, 252}},
	{DRASK_LAMP(0, 2), DRASK_LAMPS_WEAPON, {-68, 258, 37, 256, 28, 28, 250}},
	{DRASK_LAMP(0, 3), DRASK_LAMPS_WEAPON, {-65, 233, 66, 256, 26, 27, 247}},
	{DRASK_LAMP(0, 4), DRASK_LAMPS_WEAPON, {4, 267, 1, 226, 35, 27, 245}},
	{DRASK_LAMP(0, 5), DRASK_LAMPS_WEAPON, {40, 258, 37, 217, 28, 28, 242}},
	{DRASK_LAMP(0, 6), DRASK_LAMPS_WEAPON, {43, 233, 40, 192, 26, 27, 240}},
	{DRASK_LAMP(0, 7), DRASK_LAMPS_WEAPON, {-104, 267, 93, 256, 35, 27, 252}},
	{DRASK_LAMP(1, 0), DRASK_LAMPS_WEAPON, {-68, 258, 129, 256, 28, 28, 250}},
	{DRASK_LAMP(1, 1), DRASK_LAMPS_WEAPON, {-65, 233, 158, 256, 26, 27, 247}},
	{DRASK_LAMP(1, 2), DRASK_LAMPS_WEAPON, {4, 267, 67, 226, 35, 27, 245}},
	{DRASK_LAMP(1, 3), DRASK_LAMPS_WEAPON, {40, 258, 103, 217, 28, 28, 242}},
	{DRASK_LAMP(1, 4), DRASK_LAMPS_WEAPON, {43, 233, 106, 192, 26, 27, 240}},
	{DRASK_LAMP(1, 5), DRASK_LAMPS_WEAPON, {95, 282, 481, 79, 22, 11, 51}},
	{DRASK_LAMP(1, 6), DRASK_LAMPS_WEAPON, {117, 282, 503, 79, 22, 11, 48}},
	{DRASK_LAMP(1, 7), DRASK_LAMPS_WEAPON, {95, 282, 436, 54, 22, 11, 51}},
	{DRASK_LAMP(2, 0), DRASK_LAMPS_WEAPON, {117, 282, 458, 54, 22, 11, 48}},
	// status: 2 columns by 4 rows
	{DRASK_LAMP(2, 1), DRASK_LAMPS_STATUS, {459, 130, 539, 2, 22, 12, 71}},
	{DRASK_LAMP(2, 2), DRASK_LAMPS_STATUS, {481, 130, 561, 2, 23, 12, 69}},
	{DRASK_LAMP(2, 3), DRASK_LAMPS_STATUS, {459, 142, 539, 14, 22, 11, 66}},
	{DRASK_LAMP(2, 4), DRASK_LAMPS_STATUS, {481, 142, 561, 14, 23, 11, 64}},
	{DRASK_LAMP(2, 5), DRASK_LAMPS_STATUS, {459, 153, 539, 25, 22, 11, 61}},
	{DRASK_LAMP(2, 6), DRASK_LAMPS_STATUS, {481, 153, 561, 25, 23, 11, 59}},
	{DRASK_LAMP(2, 7), DRASK_LAMPS_STATUS, {459, 164, 539, 36, 22, 12, 56}},
	{DRASK_LAMP(3, 0), DRASK_LAMPS_STATUS, {481, 164, 561, 36, 23, 12, 54}},
	// damage: 3 columns by 6 rows
	{DRASK_LAMP(3, 1), DRASK_LAMPS_DAMAGE, {509, 290, 332, 2, 22, 11, 120}},
	{DRASK_LAMP(3, 2), DRASK_LAMPS_DAMAGE, {531, 290, 354, 2, 22, 11, 117}},
	{DRASK_LAMP(3, 3), DRASK_LAMPS_DAMAGE, {553, 290, 376, 2, 22, 11, 115}},
	{DRASK_LAMP(3, 4), DRASK_LAMPS_DAMAGE, {509, 301, 332, 13, 22, 11, 112}},
	{DRASK_LAMP(3, 5), DRASK_LAMPS_DAMAGE, {531, 301, 354, 13, 22, 11, 110}},
	{DRASK_LAMP(3, 6), DRASK_LAMPS_DAMAGE, {553, 301, 376, 13, 22, 11, 107}},
	{DRASK_LAMP(3, 7), DRASK_LAMPS_DAMAGE, {509, 312, 332, 24, 22, 11, 105}},
	{DRASK_LAMP(4, 0), DRASK_LAMPS_DAMAGE, {531, 312, 354, 24, 22, 11, 102}},
	{DRASK_LAMP(4, 1), DRASK_LAMPS_DAMAGE, {553, 312, 376, 24, 22, 11, 99}},
	{DRASK_LAMP(4, 2), DRASK_LAMPS_DAMAGE, {509, 323, 332, 35, 22, 11, 97}},
	{DRASK_LAMP(4, 3), DRASK_LAMPS_DAMAGE, {531, 323, 354, 35, 22, 11, 94}},
	{DRASK_LAMP(4, 4), DRASK_LAMPS_DAMAGE, {553, 323, 376, 35, 22, 11, 92}},
	{DRASK_LAMP(4, 5), DRASK_LAMPS_DAMAGE, {509, 334, 332, 46, 22, 11, 89}},
	{DRASK_LAMP(4, 6), DRASK_LAMPS_DAMAGE, {531, 334, 354, 46, 22, 11, 87}},
	{DRASK_LAMP(4, 7), DRASK_LAMPS_DAMAGE, {553, 334, 376, 46, 22, 11, 84}},
	{DRASK_LAMP(5, 0), DRASK_LAMPS_DAMAGE, {509, 345, 332, 57, 22, 11, 82}},
	{DRASK_LAMP(5, 1), DRASK_LAMPS_DAMAGE, {531, 345, 354, 57, 22, 11, 79}},
	{DRASK_LAMP(5, 2), DRASK_LAMPS_DAMAGE, {553, 345, 376, 57, 22, 11, 76}},
	// the threat warning display: type row, approach ring, missile and threat sector
	// arcs, missile below and above, missile warning, rear sectors
	{DRASK_LAMP(5, 3), DRASK_LAMPS_THREAT_WARNING, {458, 231, 274, 230, 8, 6, 229}},
	{DRASK_LAMP(5, 4), DRASK_LAMPS_THREAT_WARNING, {466, 231, 282, 230, 8, 6, 226}},
	{DRASK_LAMP(5, 5), DRASK_LAMPS_THREAT_WARNING, {474, 231, 290, 230, 8, 6, 224}},
	{DRASK_LAMP(5, 6), DRASK_LAMPS_THREAT_WARNING, {482, 231, 298, 230, 7, 6, 221}},
	{DRASK_LAMP(5, 7), DRASK_LAMPS_THREAT_WARNING, {489, 231, 305, 230, 8, 6, 219}},
	{DRASK_LAMP(6, 0), DRASK_LAMPS_THREAT_WARNING, {497, 231, 313, 230, 8, 6, 216}},
	{DRASK_LAMP(6, 1), DRASK_LAMPS_THREAT_WARNING, {465, 225, 281, 224, 7, 6, 214}},
	{DRASK_LAMP(6, 2), DRASK_LAMPS_THREAT_WARNING, {491, 225, 307, 224, 6, 6, 211}},
	{DRASK_LAMP(6, 3), DRASK_LAMPS_THREAT_WARNING, {473, 222, 289, 221, 5, 3, 209}},
	{DRASK_LAMP(6, 4), DRASK_LAMPS_THREAT_WARNING, {468, 218, 284, 217, 5, 5, 206}},
	{DRASK_LAMP(6, 5), DRASK_LAMPS_THREAT_WARNING, {465, 212, 281, 211, 4, 6, 204}},
	{DRASK_LAMP(6, 6), DRASK_LAMPS_THREAT_WARNING, {465, 206, 281, 205, 3, 6, 201}},
	{DRASK_LAMP(6, 7), DRASK_LAMPS_THREAT_WARNING, {466, 201, 282, 200, 3, 5, 198}},
	{DRASK_LAMP(7, 0), DRASK_LAMPS_THREAT_WARNING, {469, 196, 285, 195, 4, 5, 196}},
	{DRASK_LAMP(7, 1), DRASK_LAMPS_THREAT_WARNING, {473, 193, 289, 192, 6, 4, 193}},
	{DRASK_LAMP(7, 2), DRASK_LAMPS_THREAT_WARNING, {479, 193, 295, 192, 5, 2, 191}},
	{DRASK_LAMP(7, 3), DRASK_LAMPS_THREAT_WARNING, {484, 193, 300, 192, 6, 4, 188}},
	{DRASK_LAMP(7, 4), DRASK_LAMPS_THREAT_WARNING, {490, 196, 306, 195, 4, 5, 186}},
	{DRASK_LAMP(7, 5), DRASK_LAMPS_THREAT_WARNING, {494, 201, 310, 200, 3, 6, 183}},
	{DRASK_LAMP(7, 6), DRASK_LAMPS_THREAT_WARNING, {495, 207, 311, 206, 3, 5, 181}},
	{DRASK_LAMP(7, 7), DRASK_LAMPS_THREAT_WARNING, {493, 212, 309, 211, 5, 6, 178}},
	{DRASK_LAMP(8, 0), DRASK_LAMPS_THREAT_WARNING, {490, 218, 306, 217, 5, 4, 176}},
	{DRASK_LAMP(8, 1), DRASK_LAMPS_THREAT_WARNING, {484, 221, 300, 220, 6, 4, 173}},
	{DRASK_LAMP(8, 2), DRASK_LAMPS_THREAT_WARNING, {462, 204, 278, 203, 4, 4, 171}},
	{DRASK_LAMP(8, 3), DRASK_LAMPS_THREAT_WARNING, {465, 197, 281, 196, 4, 4, 168}},
	{DRASK_LAMP(8, 4), DRASK_LAMPS_THREAT_WARNING, {469, 192, 285, 191, 4, 4, 165}},
	{DRASK_LAMP(8, 5), DRASK_LAMPS_THREAT_WARNING, {476, 189, 292, 188, 4, 4, 163}},
	{DRASK_LAMP(8, 6), DRASK_LAMPS_THREAT_WARNING, {483, 189, 299, 188, 4, 4, 160}},
	{DRASK_LAMP(8, 7), DRASK_LAMPS_THREAT_WARNING, {489, 192, 305, 191, 4, 4, 158}},
	{DRASK_LAMP(9, 0), DRASK_LAMPS_THREAT_WARNING, {494, 197, 310, 196, 4, 4, 155}},
	{DRASK_LAMP(9, 1), DRASK_LAMPS_THREAT_WARNING, {497, 204, 313, 203, 4, 4, 153}},
	{DRASK_LAMP(9, 2), DRASK_LAMPS_THREAT_WARNING, {456, 201, 272, 200, 6, 7, 150}},
	{DRASK_LAMP(9, 3), DRASK_LAMPS_THREAT_WARNING, {459, 193, 275, 192, 7, 7, 148}},
	{DRASK_LAMP(9, 4), DRASK_LAMPS_THREAT_WARNING, {465, 187, 281, 186, 7, 6, 145}},
	{DRASK_LAMP(9, 5), DRASK_LAMPS_THREAT_WARNING, {474, 184, 290, 183, 6, 6, 142}},
	{DRASK_LAMP(9, 6), DRASK_LAMPS_THREAT_WARNING, {483, 184, 299, 183, 6, 6, 140}},
	{DRASK_LAMP(9, 7), DRASK_LAMPS_THREAT_WARNING, {491, 187, 307, 186, 6, 6, 137}},
	{DRASK_LAMP(10, 0), DRASK_LAMPS_THREAT_WARNING, {497, 193, 313, 192, 7, 7, 135}},
	{DRASK_LAMP(10, 1), DRASK_LAMPS_THREAT_WARNING, {501, 202, 317, 201, 6, 6, 132}},
	{DRASK_LAMP(10, 2), DRASK_LAMPS_THREAT_WARNING, {476, 207, 292, 206, 11, 5, 130}},
	{DRASK_LAMP(10, 3), DRASK_LAMPS_THREAT_WARNING, {476, 203, 292, 202, 11, 4, 127}},
	{DRASK_LAMP(10, 4), DRASK_LAMPS_THREAT_WARNING, {470, 198, 286, 197, 11, 23, 125}},
	{DRASK_LAMP(10, 5), DRASK_LAMPS_THREAT_WARNING, {482, 198, 298, 197, 11, 23, 122}},
	{DRASK_LAMP(10, 6), DRASK_LAMPS_THREAT_WARNING, {469, 223, 285, 222, 4, 4, 120}},
	{DRASK_LAMP(10, 7), DRASK_LAMPS_THREAT_WARNING, {489, 223, 305, 222, 5, 4, 117}},
	{DRASK_LAMP(0, 0), DRASK_LAMPS_MASTER_WARNING, {154, 132, 213, 150, 42, 29, 232}},
	{DRASK_LAMP(11, 0), DRASK_LAMPS_UNASSIGNED, {586, 377, 401, 50, 29, 17, 74}},
	{DRASK_LAMP(11, 1), DRASK_LAMPS_FIXED, {549, 385, 580, 55, 3, 13, 46}},
	{DRASK_LAMP(11, 2), DRASK_LAMPS_FIXED, {560, 385, 591, 55, 4, 13, 43}},
	{DRASK_LAMP(11, 3), DRASK_LAMPS_FIXED, {548, 394, 579, 90, 4, 5, 46}},
	{DRASK_LAMP(11, 4), DRASK_LAMPS_FIXED, {560, 394, 591, 90, 4, 5, 43}},
	{DRASK_LAMP(11, 5), DRASK_LAMPS_FIXED, {548, 421, 579, 72, 5, 15, 46}},
	{DRASK_LAMP(11, 6), DRASK_LAMPS_FIXED, {560, 421, 591, 72, 5, 15, 43}},
	{DRASK_LAMP(11, 7), DRASK_LAMPS_FIXED, {548, 411, 576, 99, 4, 25, 46}},
	{DRASK_LAMP(12, 0), DRASK_LAMPS_FIXED, {560, 411, 588, 99, 4, 25, 43}},
};

inline constexpr int num_drask_lamp_layouts = sizeof(drask_lamp_layouts) / sizeof(drask_lamp_layouts[0]);

// How another panel sees panel 24's lamps: shifted by its look direction. A group lists the
// panels it draws on; a panel shows the group's lamps from first to last lamp number only
// (-1: all), and a few lamps stand where the panel's own art puts them.
struct drask_lamp_view
{
	int panel, group;
	int dx, dy;
	int first_lamp, last_lamp;
	int skip_first, skip_last;   // a run the panel does not show (-1: none)
};

inline constexpr drask_lamp_view drask_lamp_views[] =
{
	{16, DRASK_LAMPS_WEAPON, 299, 196, DRASK_LAMP(0, 2), DRASK_LAMP(2, 0), DRASK_LAMP(0, 7), DRASK_LAMP(0, 7)},
	{17, DRASK_LAMPS_WEAPON, 8, 202, DRASK_LAMP(0, 4), DRASK_LAMP(1, 4), DRASK_LAMP(0, 7), DRASK_LAMP(1, 1)},
	{22, DRASK_LAMPS_WEAPON, 539, 13, DRASK_LAMP(0, 1), DRASK_LAMP(1, 3), DRASK_LAMP(0, 6), DRASK_LAMP(0, 6)},
	{23, DRASK_LAMPS_WEAPON, 265, -33, DRASK_LAMP(0, 1), DRASK_LAMP(2, 0), -1, -1},
	{24, DRASK_LAMPS_WEAPON, 0, 0, DRASK_LAMP(0, 4), DRASK_LAMP(2, 0), DRASK_LAMP(0, 7), DRASK_LAMP(1, 1)},
	{18, DRASK_LAMPS_DAMAGE, -290, 185, DRASK_LAMP(3, 3), DRASK_LAMP(3, 3), -1, -1},
	{24, DRASK_LAMPS_DAMAGE, 0, 0, -1, -1, -1, -1},
	{25, DRASK_LAMPS_DAMAGE, -274, -15, -1, -1, -1, -1},
	{26, DRASK_LAMPS_DAMAGE, -553, 14, -1, -1, -1, -1},
	{17, DRASK_LAMPS_THREAT_WARNING, 8, 202, -1, -1, -1, -1},
	{18, DRASK_LAMPS_THREAT_WARNING, -290, 185, -1, -1, -1, -1},
	{24, DRASK_LAMPS_THREAT_WARNING, 0, 0, -1, -1, -1, -1},
	{25, DRASK_LAMPS_THREAT_WARNING, -274, -15, -1, -1, -1, -1},
	{31, DRASK_LAMPS_THREAT_WARNING, 130, 238, DRASK_LAMP(9, 4), DRASK_LAMP(9, 5), -1, -1},
	{16, DRASK_LAMPS_MASTER_WARNING, 299, 196, -1, -1, -1, -1},
	{17, DRASK_LAMPS_MASTER_WARNING, 1, 196, -1, -1, -1, -1},
	{23, DRASK_LAMPS_MASTER_WARNING, 299, 0, -1, -1, -1, -1},
	{24, DRASK_LAMPS_MASTER_WARNING, 0, 0, -1, -1, -1, -1},
	{31, DRASK_LAMPS_MASTER_WARNING, -152, 241, -1, -1, -1, -1},
	{17, DRASK_LAMPS_STATUS, 8, 202, -1, -1, -1, -1},
	{18, DRASK_LAMPS_STATUS, -290, 185, -1, -1, -1, -1},
	{24, DRASK_LAMPS_STATUS, 0, 0, -1, -1, -1, -1},
	{25, DRASK_LAMPS_STATUS, -274, -15, -1, -1, -1, -1},
	{31, DRASK_LAMPS_STATUS, 130, 238, -1, -1, -1, -1},
	{24, DRASK_LAMPS_UNASSIGNED, 0, 0, -1, -1, -1, -1},
	{25, DRASK_LAMPS_UNASSIGNED, -272, -41, -1, -1, -1, -1},
	{26, DRASK_LAMPS_UNASSIGNED, -547, -8, -1, -1, -1, -1},
	{24, DRASK_LAMPS_FIXED, 0, 0, -1, -1, -1, -1},
	{25, DRASK_LAMPS_FIXED, -274, -15, -1, -1, -1, -1},
	{26, DRASK_LAMPS_FIXED, -553, 14, -1, -1, -1, -1},
};
#undef DRASK_LAMP

inline constexpr int num_drask_lamp_views = sizeof(drask_lamp_views) / sizeof(drask_lamp_views[0]);

inline const drask_lamp_view *find_drask_lamp_view(int panel, int group)
{
	for (const drask_lamp_view &v : drask_lamp_views)
		if (v.panel == panel && v.group == group)
			return &v;
	return nullptr;
}

inline bool drask_lamp_view_shows(const drask_lamp_view &v, int lamp)
{
	if (v.first_lamp >= 0 && (lamp < v.first_lamp || lamp > v.last_lamp))
		return false;
	return v.skip_first < 0 || lamp < v.skip_first || lamp > v.skip_last;
}

// Every piece of the sprite sheet: the lamps' lit pieces, the gauge marks and fuel caps.
inline std::vector<drask_sprite_layout> get_drask_sprite_pieces(void)
{
	std::vector<drask_sprite_layout> pieces;
	for (const drask_lamp_layout &lamp : drask_lamp_layouts)
		pieces.push_back(lamp.sprite);
	for (const drask_sprite_layout &s : drask_engine_gauge_marks_24)
		pieces.push_back(s);
	for (const drask_sprite_layout &s : drask_engine_gauge_marks_25)
		pieces.push_back(s);
	pieces.push_back(drask_fuel_cap_24);
	pieces.push_back(drask_fuel_cap_25);
	return pieces;
}

// The sheet's mask: each piece's value over its rectangle, larger pieces first so that
// the small lamps laid over a large one keep their own value; 0 belongs to no piece.
inline void paint_drask_sprite_mask(std::uint8_t *mask, int width, int height)
{
	std::vector<drask_sprite_layout> pieces = get_drask_sprite_pieces();
	std::stable_sort(pieces.begin(), pieces.end(),
		[](const drask_sprite_layout &a, const drask_sprite_layout &b) { return a.width * a.height > b.width * b.height; });
	for (const drask_sprite_layout &s : pieces)
		for (int y = s.source_y; y < s.source_y + s.height && y < height; y++)
			for (int x = s.source_x; x < s.source_x + s.width && x < width; x++)
				mask[(std::size_t)y * (std::size_t)width + (std::size_t)x] = (std::uint8_t)s.mask_value;
}
