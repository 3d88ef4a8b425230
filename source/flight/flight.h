#pragma once
// The flight loop: one flight runs inside the UI loop, from the flight screen, and
// returns when the flight is over. Each pass runs the simulation k times (k the time
// acceleration; only the camera while paused), draws the 3D view or the planner, reads
// input and holds the frame rate down through the frame pacer's wait. Application thread.

enum flight_display_modes
{
	FLIGHT_DISPLAY_MODE_3D_VIEW,
	FLIGHT_DISPLAY_MODE_PLANNER,
	NUM_FLIGHT_DISPLAY_MODES
};

extern const char *flight_display_mode_names[NUM_FLIGHT_DISPLAY_MODES + 1];

// Non-zero ends the loop after the current pass.
extern int flight_exit_flag;
extern int flight_display_mode;
// While below 2 each pass clears the screen first (after the start and the planner).
extern int flight_clear_count;

void run_flight_loop(void);

void set_flight_display_mode(int mode);
void toggle_flight_display_mode(void);
void set_flight_display_mode_value(int mode);
void draw_planner_frame(void);
void update_global_timers(void);
void limit_flight_frame_rate(void);
// The milliseconds the limiter slept last.
unsigned get_flight_limiter_last_sleep(void);

// ---- frame times ----

// One pass of the loop in wall milliseconds: the simulation updates, the drawing (3D view
// or planner, with the flip), the limiter's wait, and the whole pass from its start to
// the next (so frame - update - draw - wait is the events, the joystick and the clear).
// The drawing's parts: the view's own drawing (the 3D scene and the overlays it draws,
// or the planner's frame), of all the drawing the time the rasterizer took to finish
// (the scene's building is scene - finish), and the flip; draw - scene - flip is the
// sounds heard from the view, the debug display and the exit box. cpu_ms is the
// processor time of the loop's own thread in the pass: far below frame_ms, the pass
// waited (for the rasterizer's workers, the limiter or a processor).
struct flight_frame_time
{
	float update_ms, draw_ms, wait_ms, frame_ms;
	float scene_ms, finish_ms, flip_ms, cpu_ms;
};

// The last passes are kept, always: cheap enough to leave on in every flight.
enum
{
	FLIGHT_FRAME_RECORD_SIZE = 1024,
};

// The passes of the current (or last) flight, counted from its start.
long long get_flight_frame_count(void);
// The pass numbered frame (0 the flight's first); false when it is not kept (not yet
// run, or more than FLIGHT_FRAME_RECORD_SIZE passes ago).
bool get_flight_frame_time(long long frame, flight_frame_time *time);

// ---- what other modules give the loop ----

// The view code: its set-up and tear-down around a flight, its per-update step, the
// drawing of the 3D view (the scene and everything over it) and the demo's view keys.
// Until it registers, the 3D view is the main 3D scene alone, from the main viewpoint.
struct flight_view_functions
{
	void (*initialise)(void);
	void (*deinitialise)(void);
	void (*update)(void);
	void (*draw)(void);
	void (*set_demo_events)(void);
};
void set_flight_view_functions(const flight_view_functions *functions);
// The registered view's demo keys, into the key set being built.
void set_flight_demo_view_events(void);

// The developers' keys, pushed as an overlay by whoever wants them (the released flight
// does not): today the debug display's page switches and its processor-load clear.
void set_debug_flight_events(void);

// ---- time acceleration ----

enum
{
	NORMAL_TIME_ACCELERATION = 1,
	TIME_ACCELERATION_LIMIT = 4,
};

int get_time_acceleration(void);
int get_normal_time_acceleration(void);
int get_time_acceleration_limit(void);
// Nothing on a client or while any connection exists; else 0 pauses, and any other value
// is held within 1..4 (a negative one gives 1). Going to or from 0 pauses or resumes the
// sound channels.
void set_time_acceleration(int value);
// In every comms model: a negative value pauses, any other is held at 4 at most.
void initialise_time_acceleration(int value);
// A new comms connection sets the time back to normal (the start-up installs it).
void install_flight_comms_functions(void);
void reset_time_acceleration(void);
void pause_time_acceleration(void);
void maximise_time_acceleration(void);
void increase_time_acceleration(void);
void decrease_time_acceleration(void);
void toggle_time_acceleration_pause(void);


// ---- clock conversions (the time of day clamped to 0..86399 seconds) ----

void convert_seconds_to_clock_time(float t, float *hours, float *minutes, float *seconds);
void convert_seconds_to_int_clock_time(float t, int *hours, int *minutes, int *seconds);
// Continuous, for clock faces: hours 0..12.
void convert_seconds_to_analogue_clock(float t, float *hours, float *minutes, float *seconds);
float convert_clock_time_to_seconds(float hours, float minutes, float seconds);
