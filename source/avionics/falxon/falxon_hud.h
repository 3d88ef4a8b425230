#pragma once
// The Falxon's head-up display: line symbols, bitmap symbols and texts in the HUD colour
// over a 256 x 256 pixel square at the centre of the 3D view, in navigation or weapon
// mode. Nothing is kept between frames but the HUD state.

#include <cstdint>

struct environment_2d;

extern environment_2d *falxon_hud_env;

// The bitmap symbols: width, height, x and y offset, then the mask row by row.
extern const std::uint8_t falxon_hud_reference_marker[4 + 11 * 6];
extern const std::uint8_t falxon_hud_waypoint_marker[4 + 11 * 7];
extern const std::uint8_t falxon_hud_radar_scan_marker[4 + 7 * 9];
extern const std::uint8_t falxon_hud_vertical_speed_caret[4 + 5 * 9];

void initialise_falxon_hud(void);
void deinitialise_falxon_hud(void);
void draw_falxon_hud(void);
// The number a rung shows: folded past the vertical (above 9, below -9).
int get_falxon_pitch_ladder_rung(int rung, int *folded);
// The waypoint range text for the waypoint's tag ("A:999m", "A:1.0Km", "A:123Km").
void format_falxon_hud_waypoint_range(char tag, float range, int navigation_working, char *buffer, int size);
// The heading scale's label for a mark number of tens of degrees, wrapped into 0..35.
int get_falxon_heading_scale_label(int mark);
