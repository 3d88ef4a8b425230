#pragma once
// The options of the command line and of the environment variable "FALXON_DRASK".
// Each is a field of one record, with a built-in value; a later source overrides an
// earlier one.

enum
{
	DEBUG_LOG_NAME_SIZE = 100,
	MAX_ENVIRONMENT_VARIABLE_WORDS = 127,
	NUM_COMMAND_LINE_OPTIONS = 47,
	MIN_COMMS_PACKET_DATA_SIZE = 1,
	MAX_COMMS_PACKET_DATA_SIZE = 32767,
};

// The options' values: one record, filled from the environment and the command line.
struct command_line_settings
{
	int command_line_debug_input;
	int command_line_debug_log_timing_info;
	// the developers' in-flight keys (debug pages, screenshots, frame capture); off by default
	int command_line_developer_keys;
	char command_line_debug_log[DEBUG_LOG_NAME_SIZE];
	int command_line_dump_session;
	int command_line_entity_update_frame_rate;
	int command_line_full_screen;
	int command_line_hardware_render;
	int command_line_no_sound;
	int command_line_3d_window_width;
	int command_line_3d_window_height;
	int command_line_3d_clear_edges;
	int command_line_version_number;
	float command_line_dynamics_cyclic_dead_zone;
	float command_line_aitool_grid_pitch;
	float command_line_comms_packet_timer;
	float command_line_player_initial_tour_of_duty;
	float command_line_city_block_approximation_range;
	int command_line_comms_resend_list_size;
	int command_line_comms_packet_data_size;
	int command_line_comms_rerequest_limit;
	int command_line_comms_connection_receive_size;
	int command_line_comms_data_record_size;
	int command_line_comms_timeout;
	float command_line_comms_resend_timeout;
	int command_line_comms_pack_buffer_size;
	int command_line_comms_initial_sleep_time;
	int command_line_comms_guaranteed_send;
	int command_line_max_frame_rate;
	int command_line_max_update_rate;
	// The UDP port a host takes players on (the transport's default unless given).
	int command_line_session_port;
	int command_line_run_mode;
	char command_line_cdrom;
	int command_line_new_graphics;
	int command_line_clean_graphics;
	int command_line_no_convert_graphics;
	int command_line_vector_flight_model;
	int command_line_target_point;
	int command_line_no_pilot_rejection;
	int command_line_planner_goto_button;
	int command_line_dynamics_sonic_buildup;
	int command_line_player_start_rank;
	float command_line_dynamics_rudder_value;
	float command_line_dynamics_rudder_acceleration;
	float command_line_dynamics_rotor_drag;
	float command_line_dynamics_tail_rotor_drag;

	// Set when max_update_rate was given with a value: the connection screen then keeps it.
	int max_update_rate_given;
};
extern command_line_settings command_line;

enum option_format
{
	OPTION_FORMAT_NONE,
	OPTION_FORMAT_INT,
	OPTION_FORMAT_FLOAT,
	OPTION_FORMAT_TEXT,
	OPTION_FORMAT_CHAR,
	NUM_OPTION_FORMATS
};

extern const char *option_format_names[NUM_OPTION_FORMATS + 1];

struct command_line_option
{
	const char *key;
	const char *short_key;         // null when the row has none
	option_format format;
	void *variable;
	int initial_int;               // int and char rows
	float initial_float;
	const char *initial_text;
	int alone_int;
	float alone_float;
	const char *alone_text;
	bool alone_keeps_value;        // given without a value, the variable stays as it is
	void (*side_effect)(bool value_read);
};

extern const command_line_option command_line_options[NUM_COMMAND_LINE_OPTIONS];

// The comms protocol keeps its own settings: the comms rows hand their values on through
// this function, which the program's start-up installs before it reads the options (the
// comms protocol's apply_comms_options); without one they only store their values.
void set_comms_options_function(void (*apply)(void));

// Every option back to its built-in value (tests; the program starts with them).
void reset_command_line_options(void);

void parse_command_line_options(int argc, char **argv);
void parse_environment_variable_options(const char *variable_name);

// The word's text behind the key when the key matches, else null.
const char *match_option_key(const char *word, const char *key);

// A debug log may only be a plain file of the working folder that is not one of ours.
bool check_debug_log_name(const char *name);
