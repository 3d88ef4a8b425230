#pragma once
// The global options record: every menu setting and what the program learnt about the
// machine, kept for the whole run and stored in "game.cfg".

#include <array>
#include <cstdint>

using device_identifier = std::array<std::uint8_t, 16>;

enum
{
	GLOBAL_OPTIONS_VERSION_NUMBER = 257,
	GLOBAL_OPTIONS_FILE_SIZE = 1892,
	MAX_GLOBAL_OPTIONS_DISPLAY_MODES = 32,
	GLOBAL_OPTIONS_TEXT_SIZE = 128,
	GLOBAL_OPTIONS_RESERVED_SIZE = 1000,
	NUM_SESSION_GAME_TYPE_SETTINGS = 4,
	NUM_SERIAL_CONNECTION_CHOICES = 5,
};

enum cpg_assist_types
{
	CPG_ASSIST_TYPE_NONE,
	CPG_ASSIST_TYPE_EASY,
	CPG_ASSIST_TYPE_REAL,
	NUM_CPG_ASSIST_TYPES
};

extern const char *cpg_assist_type_names[NUM_CPG_ASSIST_TYPES + 1];

// Bits of option_flags.
enum
{
	GLOBAL_OPTION_SOUND_EFFECTS = 1 << 0,
	GLOBAL_OPTION_SPEECH = 1 << 1,
	GLOBAL_OPTION_RAIN_TEXTURES = 1 << 2,
	GLOBAL_OPTION_DYNAMICS_OPTIONS_MASK = 0xfff8,   // bits 3-15 belong to the flight model
	GLOBAL_OPTION_DEFAULT_3D_DRIVER = 1 << 16,
	GLOBAL_OPTION_PRIMARY_DISPLAY_DRIVER = 1 << 17,
};

// Bits of session_options.
enum
{
	SESSION_OPTION_INFINITE_WEAPONS = 1 << 0,
	SESSION_OPTION_INFINITE_FUEL = 1 << 1,
	SESSION_OPTION_INVULNERABLE = 1 << 2,
	SESSION_OPTION_SUPPRESS_AI_FIRE = 1 << 3,
};

struct global_display_mode
{
	int width;
	int height;
	int reduced_textures;
};

// In memory with natural sizes; the file layout lives in the reader and writer only.
struct global_options_data
{
	int version_number;
	int player_side;
	int gunship_type;
	int hud_colour_index;
	int unused_setting;
	int large_hud;
	int cockpit_rotors;
	int view_information_text;
	int graphics_converted;
	int cyclic_input;
	int collective_input;
	int pedal_input;
	int joystick_device_index;
	int dynamics_options_marker;
	device_identifier connection_identifier;
	int cd_music;
	std::uint32_t option_flags;
	device_identifier graphics_device_identifier;
	int pixel_format_changed;
	std::uint32_t red_mask;
	std::uint32_t green_mask;
	std::uint32_t blue_mask;
	std::uint32_t alpha_mask;
	int serial_port;
	int serial_speed;
	int serial_stop_bits;
	int serial_parity;
	int serial_flow_control;
	int cpg_assist_type;
	int automatic_mode;
	char connection_text_1[GLOBAL_OPTIONS_TEXT_SIZE];
	char connection_text_2[GLOBAL_OPTIONS_TEXT_SIZE];
	int object_detail_level;
	int terrain_detail_level;
	int session_time_of_day[NUM_SESSION_GAME_TYPE_SETTINGS];
	int session_weather[NUM_SESSION_GAME_TYPE_SETTINGS];
	int difficulty_level;
	int session_options;
	int external_view_hud;
	int cockpit_panels;
	int mfds_without_panels;
	int optional_speech;
	int tour_of_duty_on;
	int session_time_limit;
	int session_kill_limit;
	int multiplayer_game_type;
	float window_3d_width;
	float window_3d_height;
	device_identifier display_modes_device_identifier;
	int number_of_display_modes;
	global_display_mode display_modes[MAX_GLOBAL_OPTIONS_DISPLAY_MODES];
	std::uint8_t reserved[GLOBAL_OPTIONS_RESERVED_SIZE];
};

extern global_options_data global_options;

void set_global_options_defaults(void);
void reset_global_graphics_options(void);
// Reads "game.cfg" over the defaults. A file cut short or longer than the record is no
// record of ours: it is kept aside (keep_damaged_file), the defaults stand, and the
// answer is the message that says so; none otherwise.
const char *load_global_options_data(void);
void save_global_options_data(void);

void set_global_gunship_type(int type);
void set_global_hud_colour_index(int index);
void set_global_3d_device_guid(const device_identifier &identifier);

// The exact file image of a record, and a record from one (no checks: the loader checks).
void pack_global_options_data(const global_options_data &options, std::uint8_t buffer[GLOBAL_OPTIONS_FILE_SIZE]);
void unpack_global_options_data(const std::uint8_t buffer[GLOBAL_OPTIONS_FILE_SIZE], global_options_data &options);
