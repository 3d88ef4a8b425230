// "game.cfg": the global options record as stored, little-endian, field by field.

#include "source/global_options.h"
#include "source/global/install_log.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/system/byte_reader.h"
#include "engine/system/fatal.h"
#include "engine/system/files.h"

// The one live record: loading fills it, saving writes it out, and the setters at the end change
// it in memory only.
global_options_data global_options;

const char *cpg_assist_type_names[NUM_CPG_ASSIST_TYPES + 1] =
{
	"CPG_ASSIST_TYPE_NONE",
	"CPG_ASSIST_TYPE_EASY",
	"CPG_ASSIST_TYPE_REAL",
	"NUM_CPG_ASSIST_TYPES",
};

namespace {

const char *global_options_file_name = "game.cfg";

// One walk over the layout serves both directions, so reader and writer cannot drift apart.
struct layout_cursor
{
	std::uint8_t *bytes;
	int offset;
	bool writing;

	// Bytes are placed one by one, so the file is little-endian on any host: 640 (0x280) is stored
	// as 80 02 00 00. The offset moves on by 4 in both directions, which keeps later fields at the
	// same places.
	void transfer_u32(std::uint32_t &value)
	{
		std::uint8_t *p = bytes + offset;
		if (writing)
		{
			p[0] = static_cast<std::uint8_t>(value);
			p[1] = static_cast<std::uint8_t>(value >> 8);
			p[2] = static_cast<std::uint8_t>(value >> 16);
			p[3] = static_cast<std::uint8_t>(value >> 24);
		}
		else
			value = load_le_uint32(p);
		offset += 4;
	}

	// Goes through unsigned bits, so -1 is stored as four ff bytes and read back as -1. When
	// writing, the value is assigned back to itself unchanged, which is why even a writer needs a
	// modifiable record.
	void transfer_int(int &value)
	{
		std::uint32_t bits = static_cast<std::uint32_t>(value);
		transfer_u32(bits);
		value = static_cast<int>(bits);
	}

	// Copying the bit pattern avoids a numeric conversion: 640.0f has the bits 0x44200000 and is
	// stored as 00 00 20 44.
	void transfer_float(float &value)
	{
		std::uint32_t bits;
		std::memcpy(&bits, &value, 4);
		transfer_u32(bits);
		std::memcpy(&value, &bits, 4);
	}

	void transfer_bytes(void *data, int size)
	{
		if (writing)
			std::memcpy(bytes + offset, data, size);
		else
			std::memcpy(data, bytes + offset, size);
		offset += size;
	}
};

// The order of these calls is the file format. Moving or resizing one shifts the fields after it,
// and existing files would be read at the wrong places. The hexadecimal marks give the offset
// where their line starts: 0x038 plus a 16-byte identifier gives 0x048 for cd_music.
void transfer_global_options(layout_cursor &c, global_options_data &o)
{
	c.transfer_int(o.version_number);                                   // 0x000
	c.transfer_int(o.player_side);
	c.transfer_int(o.gunship_type);
	c.transfer_int(o.hud_colour_index);
	c.transfer_int(o.unused_setting);                                   // 0x010
	c.transfer_int(o.large_hud);
	c.transfer_int(o.cockpit_rotors);
	c.transfer_int(o.view_information_text);
	c.transfer_int(o.graphics_converted);                               // 0x020
	c.transfer_int(o.cyclic_input);
	c.transfer_int(o.collective_input);
	c.transfer_int(o.pedal_input);
	c.transfer_int(o.joystick_device_index);                            // 0x030
	c.transfer_int(o.dynamics_options_marker);
	c.transfer_bytes(o.connection_identifier.data(), 16);               // 0x038
	c.transfer_int(o.cd_music);                                         // 0x048
	c.transfer_u32(o.option_flags);
	c.transfer_bytes(o.graphics_device_identifier.data(), 16);          // 0x050
	c.transfer_int(o.pixel_format_changed);                             // 0x060
	c.transfer_u32(o.red_mask);
	c.transfer_u32(o.green_mask);
	c.transfer_u32(o.blue_mask);
	c.transfer_u32(o.alpha_mask);                                       // 0x070
	c.transfer_int(o.serial_port);
	c.transfer_int(o.serial_speed);
	c.transfer_int(o.serial_stop_bits);
	c.transfer_int(o.serial_parity);
	c.transfer_int(o.serial_flow_control);
	c.transfer_int(o.cpg_assist_type);                                  // 0x088
	c.transfer_int(o.automatic_mode);
	c.transfer_bytes(o.connection_text_1, GLOBAL_OPTIONS_TEXT_SIZE);    // 0x090
	c.transfer_bytes(o.connection_text_2, GLOBAL_OPTIONS_TEXT_SIZE);    // 0x110
	c.transfer_int(o.object_detail_level);                              // 0x190
	c.transfer_int(o.terrain_detail_level);
	for (int &value : o.session_time_of_day)                            // 0x198
		c.transfer_int(value);
	for (int &value : o.session_weather)                                // 0x1a8
		c.transfer_int(value);
	c.transfer_int(o.difficulty_level);                                 // 0x1b8
	c.transfer_int(o.session_options);
	c.transfer_int(o.external_view_hud);                                // 0x1c0
	c.transfer_int(o.cockpit_panels);
	c.transfer_int(o.mfds_without_panels);
	c.transfer_int(o.optional_speech);
	c.transfer_int(o.tour_of_duty_on);                                  // 0x1d0
	c.transfer_int(o.session_time_limit);
	c.transfer_int(o.session_kill_limit);
	c.transfer_int(o.multiplayer_game_type);
	c.transfer_float(o.window_3d_width);                                // 0x1e0
	c.transfer_float(o.window_3d_height);
	c.transfer_bytes(o.display_modes_device_identifier.data(), 16);     // 0x1e8
	c.transfer_int(o.number_of_display_modes);                          // 0x1f8
	// Three ints make 12 bytes a mode, and 0x1fc to 0x37c is 384 bytes, so 32 modes are stored
	// however few number_of_display_modes counts.
	for (global_display_mode &mode : o.display_modes)                   // 0x1fc
	{
		c.transfer_int(mode.width);
		c.transfer_int(mode.height);
		c.transfer_int(mode.reduced_textures);
	}
	c.transfer_bytes(o.reserved, GLOBAL_OPTIONS_RESERVED_SIZE);         // 0x37c
	// A new int put before the reserved block has to take its 4 bytes from
	// GLOBAL_OPTIONS_RESERVED_SIZE, or the walk ends 4 bytes too far and this check fails.
	ASSERT(c.offset == GLOBAL_OPTIONS_FILE_SIZE);
}

bool in_range(int value, int low, int high)
{
	return value >= low && value <= high;
}

// The search stops at the field's size, so text that fills it without a zero byte is detected
// without reading beyond it.
bool text_terminated(const char *text)
{
	return std::memchr(text, 0, GLOBAL_OPTIONS_TEXT_SIZE) != nullptr;
}

// The file is the player's to edit or break: a value that the readers would index a
// table with, or that a later switch would find fatal, returns to its default. Values
// that are only compared (control devices, music, serial choices) are left as read.
void validate_global_options(void)
{
	// The fallbacks equal the values set by set_global_options_defaults and
	// reset_global_graphics_options; a default changed there has to be changed here too.
	global_options_data &o = global_options;

	if (!in_range(o.gunship_type, 0, 1))
		o.gunship_type = 0;
	if (!in_range(o.hud_colour_index, 0, 4))
		o.hud_colour_index = 0;
	// -1 is the default and the lowest value kept: -7 becomes -1, while 2 stays.
	if (o.joystick_device_index < -1)
		o.joystick_device_index = -1;
	if (!in_range(o.cpg_assist_type, CPG_ASSIST_TYPE_NONE, NUM_CPG_ASSIST_TYPES - 1))
		o.cpg_assist_type = CPG_ASSIST_TYPE_REAL;
	if (!text_terminated(o.connection_text_1))
		std::memset(o.connection_text_1, 0, GLOBAL_OPTIONS_TEXT_SIZE);
	if (!text_terminated(o.connection_text_2))
		std::memset(o.connection_text_2, 0, GLOBAL_OPTIONS_TEXT_SIZE);
	if (!in_range(o.object_detail_level, 1, 3))
		o.object_detail_level = 3;
	if (!in_range(o.terrain_detail_level, 1, 3))
		o.terrain_detail_level = 3;
	// Each slot is judged alone: 2, 9, 6, 0 becomes 2, 1, 6, 1.
	for (int &value : o.session_time_of_day)
		if (!in_range(value, 1, 6))
			value = 1;
	for (int &value : o.session_weather)
		if (!in_range(value, 1, 4))
			value = 1;
	if (!in_range(o.tour_of_duty_on, 0, 1))
		o.tour_of_duty_on = 1;
	if (!in_range(o.multiplayer_game_type, 1, 2))
		o.multiplayer_game_type = 1;
	// The limits are clamped, not reset: a time limit of 75 becomes 60 and -5 becomes 0; a kill
	// limit of 40000 becomes 32767.
	o.session_time_limit = o.session_time_limit < 0 ? 0 : o.session_time_limit > 60 ? 60 : o.session_time_limit;
	o.session_kill_limit = o.session_kill_limit < 0 ? 0 : o.session_kill_limit > 32767 ? 32767 : o.session_kill_limit;

	// The stored modes stand or fall together: without a sound count the card is
	// probed again rather than given an empty or half-read list.
	if (!in_range(o.number_of_display_modes, 0, MAX_GLOBAL_OPTIONS_DISPLAY_MODES))
	{
		o.display_modes_device_identifier.fill(0);
		o.number_of_display_modes = 0;
		std::memset(o.display_modes, 0, sizeof(o.display_modes));
	}
}

}  // namespace

void pack_global_options_data(const global_options_data &options, std::uint8_t buffer[GLOBAL_OPTIONS_FILE_SIZE])
{
	// The walk takes a modifiable record even when writing, so the const input is copied first.
	global_options_data copy = options;
	layout_cursor c{buffer, 0, true};
	transfer_global_options(c, copy);
}

void unpack_global_options_data(const std::uint8_t buffer[GLOBAL_OPTIONS_FILE_SIZE], global_options_data &options)
{
	// The cast is possible because a cursor with writing false only reads from its bytes.
	layout_cursor c{const_cast<std::uint8_t *>(buffer), 0, false};
	transfer_global_options(c, options);
}

// Has to run before load_global_options_data, which leaves the record alone when the file is
// missing or has the wrong size. Fields not set here, such as player_side and the colour masks,
// keep what they held.
void set_global_options_defaults(void)
{
	global_options_data &o = global_options;

	o.version_number = GLOBAL_OPTIONS_VERSION_NUMBER;
	o.gunship_type = 0;
	o.hud_colour_index = 0;
	o.unused_setting = 1;
	o.large_hud = 0;
	o.cockpit_rotors = 1;
	o.view_information_text = 1;
	o.graphics_converted = 0;
	o.cyclic_input = 1;
	o.collective_input = 1;
	o.pedal_input = 1;
	o.joystick_device_index = -1;
	o.dynamics_options_marker = 4;
	o.cd_music = 2;
	// These two steps clear bits 6, 7 and 15 and set bits 0 to 5, 8 to 14 and 16; bits 17 and up
	// keep their state. Starting from 0, the flags become 0x17f3f.
	o.option_flags &= ~((1u << 6) | (1u << 7) | (1u << 15));
	o.option_flags |= 0x7f38 | 0x10007;
	o.pixel_format_changed = 0;
	o.serial_port = 1;
	o.serial_speed = 1;
	o.serial_stop_bits = 1;
	o.serial_parity = 1;
	o.serial_flow_control = 1;
	o.cpg_assist_type = CPG_ASSIST_TYPE_REAL;
	std::memset(o.connection_text_1, 0, GLOBAL_OPTIONS_TEXT_SIZE);
	std::memset(o.connection_text_2, 0, GLOBAL_OPTIONS_TEXT_SIZE);
	o.external_view_hud = 1;
	o.tour_of_duty_on = 1;
	std::memset(o.reserved, 0, GLOBAL_OPTIONS_RESERVED_SIZE);

	reset_global_graphics_options();
}

// Also run when a loaded file has another version number, so the settings listed here are lost on
// a version change, while those set only in set_global_options_defaults, such as gunship_type, are
// kept from the file.
void reset_global_graphics_options(void)
{
	global_options_data &o = global_options;

	o.automatic_mode = 1;
	o.object_detail_level = 3;
	o.terrain_detail_level = 3;
	for (int &value : o.session_time_of_day)
		value = 1;
	for (int &value : o.session_weather)
		value = 1;
	o.difficulty_level = 2;
	o.session_options = SESSION_OPTION_INFINITE_FUEL;
	o.cockpit_panels = 1;
	o.mfds_without_panels = 1;
	o.optional_speech = 1;
	o.session_time_limit = 0;
	o.session_kill_limit = 0;
	o.multiplayer_game_type = 1;
	o.window_3d_width = 640.0f;
	o.window_3d_height = 480.0f;
	o.display_modes_device_identifier.fill(0);
	o.number_of_display_modes = 0;
	std::memset(o.display_modes, 0, sizeof(o.display_modes));
}

// Returns null both when the file was taken and when there is none, and a message for the player
// when its size is wrong.
const char *load_global_options_data(void)
{
	const char *name = global_options_file_name;

	if (!check_file_exists(name))
		return nullptr;

	FILE *file = open_file(name, "rb");
	if (!file)
		report_fatal_error("Global: Error loading global options data (file : %s)", name);

	// One byte more than the record tells an oversized file apart without trusting a size.
	std::uint8_t buffer[GLOBAL_OPTIONS_FILE_SIZE + 1];
	std::size_t size = std::fread(buffer, 1, sizeof(buffer), file);
	bool read_failed = std::ferror(file) != 0;
	std::fclose(file);

	if (read_failed)
		report_fatal_error("Global: Error loading global options data (file : %s)", name);
	// a record cut short or overlong is not one this program wrote: its fields would be
	// read at the wrong places, so none of it is taken
	if (size != GLOBAL_OPTIONS_FILE_SIZE)
	{
		// Static, so the returned text outlives the call; the caller must not free it, and the
		// next message overwrites it.
		static char message[256];
		const char *what = size > GLOBAL_OPTIONS_FILE_SIZE ? "oversized" : "cut short";
		const std::string kept = keep_damaged_file(name);
		if (!kept.empty())
			std::snprintf(message, sizeof message, "Options file %s is %s: the defaults are used, the file kept as %s", name, what, kept.c_str());
		else
			std::snprintf(message, sizeof message, "Options file %s is %s: the defaults are used", name, what);
		return message;
	}

	std::uint8_t image[GLOBAL_OPTIONS_FILE_SIZE];
	std::memcpy(image, buffer, size);
	unpack_global_options_data(image, global_options);

	if (global_options.version_number != GLOBAL_OPTIONS_VERSION_NUMBER)
		reset_global_graphics_options();

	validate_global_options();

	// Stamped with the current number, so that once saved, the record does not trigger the reset
	// again at the next load.
	global_options.version_number = GLOBAL_OPTIONS_VERSION_NUMBER;
	return nullptr;
}

void save_global_options_data(void)
{
	std::uint8_t image[GLOBAL_OPTIONS_FILE_SIZE];
	pack_global_options_data(global_options, image);

	// on the disk before it replaces the old record: a player's settings are never lost
	if (!replace_file(global_options_file_name, image, sizeof(image), 1))
		report_fatal_error("Global: Error saving global options data (file : %s)", get_file_path_on_disk(global_options_file_name).c_str());

	// After the first save the log already lists the file, and this adds nothing.
	record_installed_file(global_options_file_name);
}

// A saved value other than 0 or 1 comes back as 0 at the next load.
void set_global_gunship_type(int type)
{
	global_options.gunship_type = type;
}

// Loading accepts 0 to 4 and turns any other index into 0.
void set_global_hud_colour_index(int index)
{
	global_options.hud_colour_index = index;
}

void set_global_3d_device_guid(const device_identifier &identifier)
{
	global_options.graphics_device_identifier = identifier;
}
