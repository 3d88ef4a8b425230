#pragma once
// Rain on the canopy of the player's gunship, for both cockpits: three 128 x 128 glass
// textures painted with drops while it rains, dried pixel by pixel for a minute after it
// stops, and wiped clean in the bands the windscreen wiper sweeps. The wiper's position
// (0 to 127.99) also turns the 3D wiper objects. Application thread.

struct screen;

enum
{
	RAIN_TEXTURE_SIZE = 128,
	RAIN_SOURCE_TEXTURE = 1124,
	RAIN_MAIN_TEXTURE = 1125,
	RAIN_AREA_A_TEXTURE = 1118,
	RAIN_AREA_B_TEXTURE = 1091,
};

enum rain_states
{
	RAIN_STATE_DRY,
	RAIN_STATE_RAINING,
	RAIN_STATE_DRYING,
};

enum wiper_modes
{
	WIPER_MODE_PARKED,
	WIPER_MODE_SWEEPING_OUT,
	WIPER_MODE_SWEEPING_BACK,
};

// The wiped band: columns from the right, columns from the left, rows from the bottom,
// rows from the top.
enum wipe_types
{
	WIPE_TYPE_INVALID,
	WIPE_TYPE_RIGHT_TO_LEFT,
	WIPE_TYPE_LEFT_TO_RIGHT,
	WIPE_TYPE_BOTTOM_TO_TOP,
	WIPE_TYPE_TOP_TO_BOTTOM,
	NUM_WIPE_TYPES
};

enum
{
	CANOPY_GLASS_AREA_A,
	CANOPY_GLASS_AREA_B,
	NUM_CANOPY_GLASS_AREAS
};

struct canopy_glass_area
{
	int present;
	screen *mask;       // alpha bits clear where the blade sweeps
	screen *texture;
	int wipe_type;
};

struct canopy_rain_state
{
	screen *source;
	screen *main_texture;
	canopy_glass_area areas[NUM_CANOPY_GLASS_AREAS];
	int rain_level;
	int rain_state;
	float drying_timer;

	int wiper_on;
	int intermittent;
	float pause_length;
	float pause_countdown;
	int wiper_mode;
	float wiper_position;
	int whole_position;
	int previous_whole_position;
};

extern canopy_rain_state canopy_rain;

constexpr float WIPER_POSITION_MAX = 127.99f;
constexpr float DRYING_TIME = 60.0f;
constexpr float INTERMITTENT_PAUSE = 5.0f;

// The virtual cockpit's set-up registers its glass areas before initialise_canopy_rain:
// a present area needs a wipe type 1 to 4; an absent one is never painted nor wiped.
void register_canopy_glass_area(int area, int present, screen *mask, int wipe_type);
void clear_canopy_glass_areas(void);

void initialise_canopy_rain(void);
void deinitialise_canopy_rain(void);
void update_canopy_rain(void);
void toggle_wiper(void);
void toggle_wiper_intermittent(void);
int get_canopy_rain_level(void);
// 0 none, 1 light, 2 heavy, from a weather mode 1..4 (other modes are fatal); 0 above the
// cloud base.
int get_rain_level_for_weather(int weather_mode, int above_cloud_base);

void update_wiper(void);
void update_rain_state(void);
// The rain state machine at a rain level 0..2.
void step_rain_state(int rain_level);
int get_rain_drop_count(float frame_time, int rain_level);
int get_rain_dry_count(float frame_time);
// A texel of the glass from two draws of the shared generator (0..32767 each).
int get_rain_texel(int value);
void add_rain_drops(screen *source, screen *texture);
void dry_rain_texture(screen *texture);
void wipe_rain_texture(screen *mask, screen *texture, int wipe_type);
// The wiped band of a wipe type between two whole wiper positions, inclusive.
void get_wipe_band(int wipe_type, int previous, int current, int *x1, int *y1, int *x2, int *y2);
void reset_rain_texture(screen *source, screen *texture);
void clear_rain_texture(screen *texture);
