#pragma once
// The player's view in flight: one of 36 view modes (28 cockpit look directions, two
// panel close-ups a gunship, the virtual cockpit and its padlock, the external view
// through the camera entity and the fixed view that drifts over the map), the pilot's
// head, the eye that becomes the main 3D viewpoint each update, the draw of each frame
// by mode with its overlays, and the view keys. Application thread.

#include "engine/maths/maths.h"

struct entity;
struct input_event;

enum view_modes
{
	VIEW_MODE_COCKPIT_PANEL_UP40_LEFT90,
	VIEW_MODE_COCKPIT_PANEL_LEVEL_AHEAD = 17,
	VIEW_MODE_COCKPIT_PANEL_DOWN20_AHEAD = 24,
	VIEW_MODE_COCKPIT_PANEL_SPECIAL_FALXON_LHS_MFD = 28,
	VIEW_MODE_COCKPIT_PANEL_SPECIAL_FALXON_RHS_MFD = 29,
	VIEW_MODE_COCKPIT_PANEL_SPECIAL_DRASK_MFD = 30,
	VIEW_MODE_COCKPIT_PANEL_SPECIAL_DRASK_TWD = 31,
	VIEW_MODE_VIRTUAL_COCKPIT = 32,
	VIEW_MODE_VIRTUAL_COCKPIT_PADLOCK = 33,
	VIEW_MODE_EXTERNAL = 34,
	VIEW_MODE_FIXED = 35,
	NUM_VIEW_MODES = 36
};

enum
{
	NUM_COCKPIT_VIEW_ROWS = 4,
	NUM_COCKPIT_VIEW_COLUMNS = 7,
	NUM_COCKPIT_GRID_VIEW_MODES = 28,
};

struct view_mode_row
{
	int cockpit_view;
	int row, column;
	float pitch, heading;
};

extern const view_mode_row view_mode_table[NUM_VIEW_MODES];

// The held-key and hat flags of the view.
struct view_key_state
{
	int head_left, head_right, head_up, head_down;
	int camera_comma, camera_full_stop;
	int hat_centred, hat_up, hat_down, hat_left, hat_right;
	int hat_just_pressed, hat_just_released;
};

struct view_state
{
	int mode;
	int cockpit_view, row, column;
	float head_heading, head_pitch;
	viewpoint head_viewpoint;
	view_key_state keys;
	vec3d fixed_position;
	float fixed_direction_x, fixed_direction_z;
	float resolution_timer;   // seconds the 3D size is shown for
};

extern view_state view;

int get_view_mode(void);
int set_view_mode(int mode);
int check_view_mode_available(int mode);
void leave_view_mode(int mode);
void enter_view_mode(int mode);
int get_view_inside_cockpit(void);
int get_closest_cockpit_view_mode(float heading, float pitch);
void get_pilot_head_viewpoint(void);
void point_pilot_head_at_target(entity *target);
entity *get_view_mode_entity(void);
// The ten held flags the chase camera turns and zooms by: heading up x2, heading down
// x2, pitch down x2, pitch up x2, zoom in, zoom out (keys, then hat).
const int *get_view_control_key_states(void);

void initialise_views(void);
void deinitialise_views(void);
void update_view(void);
void draw_view(void);

void initialise_fixed_view(void);
void update_fixed_view(void);
void draw_fixed_view(void);

// The joystick hat's raw value (hundredths of degrees, 0xFFFF centred; negative: no hat)
// into the hat flags.
void set_view_hat_value(int value);

// The time-acceleration and resolution overlay texts ("" when none is shown).
const char *get_time_acceleration_overlay_text(int acceleration, char *buffer, int size);

// ---- keys ----

int get_cockpit_view_mode_step(int row_delta, int column_delta);
int get_cockpit_view_mode_edge(int row_sign, int column_sign);
void set_view_mode_events(void);
void set_numpad_cockpit_view_events(void);
void push_numpad_cockpit_view_events(void);
void pop_numpad_cockpit_view_events(void);
void set_demo_view_mode_events(void);

// The views reached by the modules below them, the flight loop and the 3D view (the
// program's start-up).
void install_views(void);
