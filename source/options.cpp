// Options from the environment and the command line: key or key:value words matched
// against one table, long key before short key.

#include "source/options.h"
#include "engine/system/hook_registry.h"

#include "engine/dplay/dplay.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/system/fatal.h"
#include "engine/system/files.h"
#include "source/global_options.h"

// Zero until the static initialiser further down runs the reset, so another file's static
// initialiser may still see zeros here.
command_line_settings command_line;

const char *option_format_names[NUM_OPTION_FORMATS + 1] =
{
	"OPTION_FORMAT_NONE",
	"OPTION_FORMAT_INT",
	"OPTION_FORMAT_FLOAT",
	"OPTION_FORMAT_TEXT",
	"OPTION_FORMAT_CHAR",
	"NUM_OPTION_FORMATS",
};

namespace {

const char *default_debug_log_name = "DEBUG.LOG";

// Files of the working folder that a debug log must never replace.
const char *protected_file_names[] =
{
	"game.cfg",
	"game.cfg.new",
	"players.bin",
	"players.log",
	"userdef.key",
};

// Compares names without regard to the case of A to Z. The loop stops at the end of the shorter
// name, and the last test then tells a prefix from a match: "ab" against "abc" compares 0 with 'c'
// and fails.
bool same_name(const char *a, const char *b)
{
	for (; *a && *b; a++, b++)
	{
		char ca = (*a >= 'A' && *a <= 'Z') ? *a - 'A' + 'a' : *a;
		char cb = (*b >= 'A' && *b <= 'Z') ? *b - 'A' + 'a' : *b;
		if (ca != cb)
			return false;
	}
	return *a == *b;
}

void limit_int(int &value, int low, int high)
{
	if (value < low)
		value = low;
	else if (value > high)
		value = high;
}

// Side effects, run after each use of their row.
//
// Where the other options go once their modules are in (they read the globals):
//   debug_input          the game's main: input mode 2 instead of 1 for the input devices
//   full_screen          the game's main: allow_secondary_driver, screen mode 2 or 1
//   no_sound             the game sound is not started
//   cgs                  the DirectPlay transport's send flags
//   new_graphics, clean_graphics, no_convert_graphics, run_mode: the first start-up phase
//   eufr, 3dce, dump_session, the comms sizes and timers, the dynamics values, cist, npr,
//   goto, psr, pitod, cbar, agp: read where they matter; hw, tp, cdrom are stored only.

void debug_log_timing_info_effect(bool)
{
	set_debug_log_timing_flag(!command_line.command_line_debug_log_timing_info);
}

// Starts a search on the name itself and looks at the type of what it finds first. A search that
// cannot start counts as "not a folder", so a log that does not exist yet passes.
bool is_folder(const char *name)
{
	directory_search *search = start_directory_search(name);
	if (!search)
		return false;
	// Read before the search is stopped, while its handle is still valid.
	const bool folder = get_directory_search_file_type(search) == DIRECTORY_SEARCH_TYPE_DIRECTORY;
	stop_directory_search(search);
	return folder;
}

// The new name is already stored when this runs, so a refusal has to put the current log's name
// back into the option.
void debug_log_effect(bool)
{
	// The default name takes 10 bytes with its terminator, well within the 100 of the buffer.
	if (!command_line.command_line_debug_log[0])
		std::strcpy(command_line.command_line_debug_log, default_debug_log_name);

	const char *current = get_debug_log_file();
	// The name check comes first, so the folder search is only started for a plain name.
	if (!check_debug_log_name(command_line.command_line_debug_log) || is_folder(command_line.command_line_debug_log))
	{
		// Refused: the log stays where it is and the option says so.
		std::fprintf(stderr, "debug_log: \"%s\" is not a plain file name ending in \".log\": the debug log stays \"%s\"\n",
			command_line.command_line_debug_log, current);
		std::snprintf(command_line.command_line_debug_log, sizeof(command_line.command_line_debug_log), "%s", current);
		return;
	}
	// Moving the log onto its own name would only empty it.
	if (!same_name(command_line.command_line_debug_log, current))
		set_debug_log_file(command_line.command_line_debug_log);
}

void window_3d_width_effect(bool)
{
	// Runs only when the option is given: the built-in 640 is not copied to the global options
	// from here.
	global_options.window_3d_width = static_cast<float>(command_line.command_line_3d_window_width);
}

void window_3d_height_effect(bool)
{
	global_options.window_3d_height = static_cast<float>(command_line.command_line_3d_window_height);
}

void window_3d_reset_effect(bool)
{
	// Works in word order: "3dreset 3dw:800" ends at 800 by 480, "3dw:800 3dreset" at 640 by 480.
	// The fields of the 3dw and 3dh options are left as they were.
	global_options.window_3d_width = 640.0f;
	global_options.window_3d_height = 480.0f;
}

void version_number_effect(bool)
{
	// Zero stands for "not given" and leaves the global version number alone.
	if (command_line.command_line_version_number)
		global_options.version_number = command_line.command_line_version_number;
}

// The comms protocol keeps its own settings; each comms row hands them on.
void (*comms_options_function)(void);
REGISTER_HOOK_TABLE(comms_options_function, "options: comms");

void comms_settings_effect(bool)
{
	// Called once for each such word, while the words after it are still unread; the call for the
	// last one sees the complete settings.
	if (comms_options_function)
		comms_options_function();
}

void comms_packet_data_size_effect(bool value_read)
{
	// The limit goes first, so that the comms function sees only a size in range: 0 is handed on
	// as 1 and 40000 as 32767.
	limit_int(command_line.command_line_comms_packet_data_size, MIN_COMMS_PACKET_DATA_SIZE, MAX_COMMS_PACKET_DATA_SIZE);
	comms_settings_effect(value_read);
}

void comms_guaranteed_send_effect(bool)
{
	// Any value but 0 asks for guaranteed sending. The row's value for the bare word is 0, so
	// "cgs" without a value leaves the flags at 0.
	direct_play_send_flags = command_line.command_line_comms_guaranteed_send ? DIRECT_PLAY_SEND_GUARANTEED : 0;
}

// The frame limiter and the data exchange divide by these.
void max_frame_rate_effect(bool)
{
	limit_int(command_line.command_line_max_frame_rate, 1, INT_MAX);
}

void max_update_rate_effect(bool value_read)
{
	limit_int(command_line.command_line_max_update_rate, 1, INT_MAX);
	// False for a bare "mur" and for an unreadable "mur:abc". The mark is then left alone, so one
	// set by an earlier "mur:20" stays.
	if (value_read)
		command_line.max_update_rate_given = 1;
}

void session_port_effect(bool)
{
	// Ports are 16 bits wide: 70000 becomes 65535 before the transport gets its copy.
	limit_int(command_line.command_line_session_port, 0, 65535);
	direct_play_session_port = command_line.command_line_session_port;
}

// Builds an integer row. "initial" is what the reset stores, "alone" what the bare word stores;
// the float and text fields are fillers that this format does not read.
constexpr command_line_option int_option(const char *key, const char *short_key, int *variable, int initial, int alone, void (*effect)(bool) = nullptr)
{
	return {key, short_key, OPTION_FORMAT_INT, variable, initial, 0.0f, nullptr, alone, 0.0f, nullptr, false, effect};
}

// The same for a float row, with the integer fields as fillers.
constexpr command_line_option float_option(const char *key, const char *short_key, float *variable, float initial, float alone, void (*effect)(bool) = nullptr)
{
	return {key, short_key, OPTION_FORMAT_FLOAT, variable, 0, initial, nullptr, 0, alone, nullptr, false, effect};
}

}  // namespace

// The format must agree with the type behind the variable pointer, since the value is written
// through an unchecked cast; a text row needs a buffer of DEBUG_LOG_NAME_SIZE bytes. Rows are
// searched from the top and the first match wins, so a new key must not repeat one already in use.
// The initial and alone values may differ: the tour of duty starts at 1.0, but a bare "pitod"
// makes it 5.0.
const command_line_option command_line_options[NUM_COMMAND_LINE_OPTIONS] =
{
	int_option("debug_input", "di", &command_line.command_line_debug_input, 0, 1),
	int_option("debug_log_timing_info", "dt", &command_line.command_line_debug_log_timing_info, 1, 1, debug_log_timing_info_effect),
	{"debug_log", "dl", OPTION_FORMAT_TEXT, command_line.command_line_debug_log, 0, 0.0f, "DEBUG.LOG", 0, 0.0f, "DEBUG.LOG", false, debug_log_effect},
	int_option("dump_session", "ds", &command_line.command_line_dump_session, 0, 1),
	int_option("developer_keys", "dvk", &command_line.command_line_developer_keys, 0, 1),
	int_option("entity_update_frame_rate", "eufr", &command_line.command_line_entity_update_frame_rate, 2, 2),
	int_option("full_screen", "fs", &command_line.command_line_full_screen, 1, 1),
	int_option("hardware_render", "hw", &command_line.command_line_hardware_render, 0, 1),
	int_option("no_sound", "ns", &command_line.command_line_no_sound, 0, 1),
	int_option("3dw", nullptr, &command_line.command_line_3d_window_width, 640, 640, window_3d_width_effect),
	int_option("3dh", nullptr, &command_line.command_line_3d_window_height, 480, 480, window_3d_height_effect),
	int_option("3dce", nullptr, &command_line.command_line_3d_clear_edges, 0, 1),
	{"3dreset", nullptr, OPTION_FORMAT_NONE, nullptr, 0, 0.0f, nullptr, 0, 0.0f, nullptr, false, window_3d_reset_effect},
	{"version_number", "vn", OPTION_FORMAT_INT, &command_line.command_line_version_number, 0, 0.0f, nullptr, 0, 0.0f, nullptr, true, version_number_effect},
	float_option("dynamics_cyclic_dead_zone", "dcdz", &command_line.command_line_dynamics_cyclic_dead_zone, 0.0f, 0.0f),
	float_option("aitool_grid_pitch", "agp", &command_line.command_line_aitool_grid_pitch, 0.0f, 0.0f),
	float_option("comms_packet_timer", "cpt", &command_line.command_line_comms_packet_timer, 5.0f, 5.0f, comms_settings_effect),
	float_option("player_initial_tour_of_duty", "pitod", &command_line.command_line_player_initial_tour_of_duty, 1.0f, 5.0f),
	float_option("city_block_approximation_range", "cbar", &command_line.command_line_city_block_approximation_range, 500.0f, 500.0f),
	int_option("comms_resend_list_size", "crls", &command_line.command_line_comms_resend_list_size, 1000, 1000, comms_settings_effect),
	int_option("comms_packet_data_size", "cpds", &command_line.command_line_comms_packet_data_size, 512, 512, comms_packet_data_size_effect),
	int_option("comms_rerequest_limit", "crl", &command_line.command_line_comms_rerequest_limit, 10, 10, comms_settings_effect),
	int_option("comms_connection_receive_size", "ccrs", &command_line.command_line_comms_connection_receive_size, 204800, 204800, comms_settings_effect),
	int_option("comms_data_record_size", "cdrs", &command_line.command_line_comms_data_record_size, 204800, 204800),
	int_option("comms_timeout", "cto", &command_line.command_line_comms_timeout, 120, 120, comms_settings_effect),
	float_option("comms_resend_timeout", "crto", &command_line.command_line_comms_resend_timeout, 2.0f, 2.0f, comms_settings_effect),
	int_option("comms_pack_buffer_size", "cpbs", &command_line.command_line_comms_pack_buffer_size, 204800, 204800),
	int_option("command_line_comms_initial_sleep_time", "cist", &command_line.command_line_comms_initial_sleep_time, 500, 500),
	int_option("command_line_comms_guaranteed_send", "cgs", &command_line.command_line_comms_guaranteed_send, 0, 0, comms_guaranteed_send_effect),
	int_option("max_frame_rate", "mfr", &command_line.command_line_max_frame_rate, 30, 30, max_frame_rate_effect),
	int_option("max_update_rate", "mur", &command_line.command_line_max_update_rate, 15, 15, max_update_rate_effect),
	int_option("session_port", "spt", &command_line.command_line_session_port, DIRECT_PLAY_DEFAULT_PORT, DIRECT_PLAY_DEFAULT_PORT, session_port_effect),
	int_option("run_mode", "rm", &command_line.command_line_run_mode, 0, 0),
	{"cdrom", nullptr, OPTION_FORMAT_CHAR, &command_line.command_line_cdrom, 0, 0.0f, nullptr, 'Z', 0.0f, nullptr, false, nullptr},
	int_option("new_graphics", "ng", &command_line.command_line_new_graphics, 1, 1),
	int_option("clean_graphics", "cg", &command_line.command_line_clean_graphics, 0, 1),
	int_option("no_convert_graphics", "ncg", &command_line.command_line_no_convert_graphics, 0, 1),
	int_option("vector_flight_model", "vfm", &command_line.command_line_vector_flight_model, 0, 0),
	int_option("target_point", "tp", &command_line.command_line_target_point, 0, 1),
	int_option("no_pilot_rejection", "npr", &command_line.command_line_no_pilot_rejection, 0, 0),
	int_option("planner_goto_button", "goto", &command_line.command_line_planner_goto_button, 0, 0),
	int_option("dynamics_sonic_buildup", "dsb", &command_line.command_line_dynamics_sonic_buildup, 1, 1),
	int_option("player_start_rank", "psr", &command_line.command_line_player_start_rank, 0, 0),
	float_option("dynamics_rudder_value", "drv", &command_line.command_line_dynamics_rudder_value, 1.0f, 1.0f),
	float_option("dynamics_rudder_acceleration", "dra", &command_line.command_line_dynamics_rudder_acceleration, 0.8f, 0.8f),
	float_option("dynamics_rotor_drag", "drd", &command_line.command_line_dynamics_rotor_drag, 1.0f, 1.0f),
	float_option("dynamics_tail_rotor_drag", "dtrd", &command_line.command_line_dynamics_tail_rotor_drag, 1.0f, 1.0f),
};

namespace {

bool is_blank(char c)
{
	return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// As sscanf would read it: an integer prefix; an unreadable or empty text reads nothing.
bool read_int_value(const char *text, int *value)
{
	char *end;
	// Read as long long, so that a value beyond int can be seen and limited even where long has 32
	// bits.
	long long result = std::strtoll(text, &end, 10);
	if (end == text)
		return false;
	// 99999999999 becomes INT_MAX. A text too long for long long is covered as well, since strtoll
	// then returns its own largest or smallest value.
	if (result < INT_MIN)
		result = INT_MIN;
	else if (result > INT_MAX)
		result = INT_MAX;
	*value = static_cast<int>(result);
	return true;
}

bool read_float_value(const char *text, float *value)
{
	char *end;
	float result = std::strtof(text, &end);
	// Nothing was converted: the variable keeps its value, as with the integer reader.
	if (end == text)
		return false;
	*value = result;
	return true;
}

// Takes one word, without the blanks around it. A text of blanks alone returns false before
// anything is written, so the old value survives.
bool read_text_value(const char *text, char *value, int size)
{
	while (is_blank(*text))
		text++;
	if (!*text)
		return false;
	int length = 0;
	// One byte is kept for the terminator: with a size of 100, a longer word is cut at 99
	// characters.
	while (text[length] && !is_blank(text[length]) && length < size - 1)
		length++;
	std::memcpy(value, text, length);
	value[length] = 0;
	return true;
}

// Writes one of the three values, picked by the row's format; the other two are ignored. Serves
// both the reset and the bare word.
void store_option_value(const command_line_option &row, int int_value, float float_value, const char *text_value)
{
	switch (row.format)
	{
		case OPTION_FORMAT_NONE:
			break;
		case OPTION_FORMAT_INT:
			*static_cast<int *>(row.variable) = int_value;
			break;
		case OPTION_FORMAT_FLOAT:
			*static_cast<float *>(row.variable) = float_value;
			break;
		case OPTION_FORMAT_TEXT:
			std::snprintf(static_cast<char *>(row.variable), DEBUG_LOG_NAME_SIZE, "%s", text_value);
			break;
		// A char row borrows the integer fields: a bare "cdrom" carries 'Z' as an int.
		case OPTION_FORMAT_CHAR:
			*static_cast<char *>(row.variable) = static_cast<char>(int_value);
			break;
		default:
			report_fatal_error("Invalid option format = %d", row.format);
	}
}

void store_initial_value(const command_line_option &row)
{
	store_option_value(row, row.initial_int, row.initial_float, row.initial_text);
}

void store_alone_value(const command_line_option &row)
{
	// A bare "vn" changes nothing, and its side effect then works with the value already there.
	if (row.alone_keeps_value)
		return;
	store_option_value(row, row.alone_int, row.alone_float, row.alone_text);
}

// Returns whether a value was stored. On false the variable keeps what it had and does not fall
// back to the alone value: "mfr:60 mfr:abc" stays at 60.
bool read_value(const command_line_option &row, const char *text)
{
	switch (row.format)
	{
		case OPTION_FORMAT_NONE:
			// The text is ignored, but the caller still runs the side effect, so "3dreset:5" acts
			// like "3dreset".
			return false;
		case OPTION_FORMAT_INT:
			return read_int_value(text, static_cast<int *>(row.variable));
		case OPTION_FORMAT_FLOAT:
			return read_float_value(text, static_cast<float *>(row.variable));
		case OPTION_FORMAT_TEXT:
			return read_text_value(text, static_cast<char *>(row.variable), DEBUG_LOG_NAME_SIZE);
		case OPTION_FORMAT_CHAR:
			// Only the first character counts: "cdrom:DE" stores 'D'.
			if (!*text)
				return false;
			*static_cast<char *>(row.variable) = *text;
			return true;
		default:
			report_fatal_error("Invalid option format = %d", row.format);
	}
}

// Gives the word to the first row whose long or short key matches it, then stops. A word that
// matches no row is passed over without a message.
void apply_option_word(const char *word)
{
	for (const command_line_option &row : command_line_options)
	{
		// On a match this points at the ':' or at the word's end, which is how the two forms are
		// told apart below.
		const char *rest = match_option_key(word, row.key);
		if (!rest && row.short_key)
			rest = match_option_key(word, row.short_key);
		if (!rest)
			continue;

		bool value_read = false;
		if (*rest == ':')
			value_read = read_value(row, rest + 1);
		else
			store_alone_value(row);

		// Runs after the variable has its value, because several effects limit it in place or copy
		// it on. It also runs when the value could not be read; value_read tells the effect so.
		if (row.side_effect)
			row.side_effect(value_read);
		return;
	}
}

// The program starts with the built-in values, as if reset had run.
const bool options_start_with_initial_values = (reset_command_line_options(), true);

}  // namespace

void set_comms_options_function(void (*apply)(void))
{
	// Only keeps the pointer. Values read earlier are not handed on until the next comms word.
	comms_options_function = apply;
}

// Stores the values without running side effects, so the debug log is not moved and the comms
// function is not called.
void reset_command_line_options(void)
{
	for (const command_line_option &row : command_line_options)
		store_initial_value(row);
	// Has no row in the table, so the loop above does not reach it.
	command_line.max_update_rate_given = 0;
	// Matches the built-in 0 of comms_guaranteed_send, whose effect is not run here.
	direct_play_send_flags = 0;
}

// The whole key has to match, without regard to case. "-MFR:60" with the key "mfr" returns ":60",
// and "mfr" returns the empty rest at the terminator.
const char *match_option_key(const char *word, const char *key)
{
	if (!word || !key)
		return nullptr;
	// One leading sign is skipped, no more: "--mfr" goes on as "-mfr" and matches nothing.
	if (*word == '-' || *word == '/')
		word++;
	for (; *key; key++, word++)
	{
		char a = *word;
		char b = *key;
		if (a >= 'A' && a <= 'Z')
			a = a - 'A' + 'a';
		if (b >= 'A' && b <= 'Z')
			b = b - 'A' + 'a';
		if (!a || a != b)
			return nullptr;
	}
	// The key must end where the word's name ends. Without this, "dsb:0" would match the key "ds"
	// and be taken by dump_session, which comes earlier in the table.
	if (*word != ':' && *word != 0)
		return nullptr;
	return word;
}

void parse_command_line_options(int argc, char **argv)
{
	// Word 0 is the program's name. The words are applied in order, so the later of two settings
	// of one option holds.
	for (int i = 1; i < argc; i++)
		if (argv[i])
			apply_option_word(argv[i]);
}

// Splits the variable into words and passes them on in the form of an argument list, so both
// sources follow the same rules.
void parse_environment_variable_options(const char *variable_name)
{
	const char *value = std::getenv(variable_name);
	if (!value)
		return;

	// The splitting writes terminators into the text, which must not be done to getenv's own
	// string. The word pointers lead into this copy, so it has to outlive the parsing.
	std::string copy = value;
	std::vector<char *> words;
	// Fills the place of the program's name, which the parser skips; without it the first option
	// would be lost.
	static char program_name[] = "ENVIRONMENT VARIABLE";
	words.push_back(program_name);

	char *p = copy.data();
	// The list already holds the program's name, so "<=" lets 127 real words in; the rest is
	// dropped.
	while (*p && static_cast<int>(words.size()) <= MAX_ENVIRONMENT_VARIABLE_WORDS)
	{
		while (*p == ' ' || *p == '\t')
			p++;
		// Reached when the text ends in blanks; no empty word is added.
		if (!*p)
			break;
		words.push_back(p);
		while (*p && *p != ' ' && *p != '\t')
			p++;
		// Ends the word and steps past the blank. At the end of the text p stays on the
		// terminator, which stops the outer loop.
		if (*p)
			*p++ = 0;
	}

	parse_command_line_options(static_cast<int>(words.size()), words.data());
}

bool check_debug_log_name(const char *name)
{
	if (!name || !*name)
		return false;
	if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
		return false;
	for (const char *p = name; *p; p++)
	{
		// Where char is signed, a byte above 127 would be negative and be refused as a control
		// character.
		unsigned char c = static_cast<unsigned char>(*p);
		// no folder, no drive, nothing the resolver or a shell would read another way
		if (c < 32 || c == '/' || c == '\\' || c == ':')
			return false;
	}
	for (const char *protected_name : protected_file_names)
		if (same_name(name, protected_name))
			return false;
	// a log and nothing else: the executable or a data file is never replaced
	const std::size_t length = std::strlen(name);
	// At least one character must stand before the ending: "a.log" passes, ".log" does not. The
	// length is tested first, so the pointer cannot fall before the start of a short name.
	return length > 4 && same_name(name + length - 4, ".log");
}
