#pragma once
// The pages of the Falxon's MFDs, drawn into the frame falxon_mfd sets up (its 2D
// environment active, MFD units -1 to 0.999 with y up, the screen locked): the radar
// pages, the EO pictures and their symbology, the tactical situation and threat pages,
// and the weapon, system and engine pages, with the pieces the pages share.

#include "engine/graphics/colour.h"
#include "engine/maths/maths.h"

struct entity;
struct radar_params;

// ---- shared by the pages ----

colour get_falxon_mfd_main_colour(void);      // symbology, texts, sweep, scan edges
colour get_falxon_mfd_dim_colour(void);       // range rings, field arcs, axis ticks
colour get_falxon_mfd_clutter_colour(void);
colour get_falxon_mfd_outline_colour(void);   // under highlighted symbols
// A text at an MFD point moved by whole pixels (dy down), in the main colour.
// What every page draws with: the font of the display's size, the frame's window over
// the whole display, the window centred on a display point, and a line from the origin
// at a bearing (clockwise from up).
int get_falxon_mfd_page_font(void);
void set_falxon_mfd_page_window(void);
void centre_falxon_mfd_page_window_on(float x, float y);
void draw_falxon_mfd_bearing_line(float bearing, float length, colour c);

void draw_falxon_mfd_text(int font, float x, float y, float dx, float dy, const char *text);
// The same with its right end at the point (dx is added after the width is taken off).
void draw_falxon_mfd_right_text(int font, float x, float y, float dx, float dy, const char *text);
float get_falxon_mfd_text_width(int font, const char *text);
// The large cross of a failed sensor.
void draw_falxon_mfd_large_cross(void);

// ---- radar pages ----

void draw_falxon_ground_radar_page(void);
void draw_falxon_air_radar_page(void);
void draw_falxon_mfd_heading_scale(float heading);
void draw_falxon_mfd_eo_position(void);
void draw_falxon_radar_range_label(float range);
void draw_falxon_radar_target_information(entity *target, float range, const radar_params *radar);
void draw_falxon_mfd_arc(float arc, float radius, colour c);
void draw_falxon_radar_target_symbol(entity *target, const vec3d *origin, float scale, int highlight);
void draw_falxon_radar_clutter(entity *en, const vec3d *origin, float scale);
// "500m" .. "8Km" for the five range steps, else "XXX".
const char *get_falxon_radar_range_label(float range);
// The ground radar's priority word; null for a value outside 0..3.
const char *get_falxon_radar_priority_text(int priority, int large);
// Five-degree chords of an arc: the nearest whole number, so that it reaches both ends.
int get_falxon_mfd_arc_chords(float arc);
// The range of a target read-out: "%dm" below 1000 m (when the laser works), else "%.1fKm".
void format_falxon_mfd_target_range(float range, int laser_working, char *buffer, int size);

// The radar target symbols (type 0..7, filled or hollow, large or small) and their
// outlines, and the highlight marker: mono-font glyph records.
const unsigned char *get_falxon_radar_symbol(int type, int filled, int large);
const unsigned char *get_falxon_radar_symbol_outline(int type, int large);
const unsigned char *get_falxon_radar_highlight(int large, int outline);

// ---- EO, TSD and threat pages ----

// The sensor picture into the display's rectangle, before the screen is locked.
void draw_falxon_mfd_eo_view(int field_of_view, int system, int mfd);
void draw_falxon_mfd_flir_view(int mfd);
void draw_falxon_mfd_dtv_view(int mfd);
void draw_falxon_mfd_dvo_view(int mfd);
// The symbology over the picture.
void draw_falxon_mfd_eo_page(int field_of_view, int system, int failed);
void draw_falxon_mfd_flir_page(void);
void draw_falxon_mfd_dtv_page(void);
void draw_falxon_mfd_dvo_page(void);
void draw_falxon_tsd_page(void);
void draw_falxon_ase_page(void);
// The most urgent missile of the threat type aimed at the gunship, with its seconds to
// impact; null for none.
entity *find_falxon_incoming_missile(int threat_type, const vec3d *gunship_position, float *time);

// A sensor field of view (0 narrow, 1 medium, 2 wide) in radians; another is fatal.
float get_falxon_mfd_eo_field_of_view(int field_of_view);
// The tint and noise levels of a sensor's picture by weather mode (0..4) and day
// segment (0..3); values outside the tables take the nearest row and column.
void get_falxon_eo_picture_levels(int system, int weather_mode, int day_segment, int *tint_level, int *noise_level);
// The own-ship, waypoint and missile bitmaps (large or small) and their outlines.
const unsigned char *get_falxon_mfd_own_ship(int large, int outline);
const unsigned char *get_falxon_mfd_waypoint_marker(int large);
const unsigned char *get_falxon_mfd_missile(int large, int outline);

// ---- weapon, system and engine pages ----

void draw_falxon_weapon_page(int mfd, int texture_form);
void draw_falxon_weapon_page_element(int destination_x, int destination_y, int source_x, int source_y, int width, int height);
void draw_falxon_weapon_hardpoint(int hardpoint, int weapon, int selected_weapon);
void draw_falxon_system_page(void);
float draw_falxon_status_line(const char *label, const char *state, int failed, float y_offset);
void draw_falxon_engine_page(void);

// One engine-page gauge: the value clamped to 0..maximum, its text and bar height.
struct falxon_engine_gauge
{
	float x;
	const char *label;
	float maximum;
	float scale;
	int digits;
	const char *under;   // the engine number or "LBS"; null for none
};
enum { NUM_FALXON_ENGINE_GAUGES = 8 };
extern const falxon_engine_gauge falxon_engine_gauges[NUM_FALXON_ENGINE_GAUGES];
// The eight values from the flight model in the table's order.
void get_falxon_engine_gauge_values(float values[NUM_FALXON_ENGINE_GAUGES]);
float clamp_falxon_engine_gauge_value(int gauge, float value);
void format_falxon_engine_gauge_value(int gauge, float value, char *buffer, int size);
