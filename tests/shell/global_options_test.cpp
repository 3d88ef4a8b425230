/*
 * Pins the layout of "game.cfg" and the way the one global_options record is loaded, saved and set
 * to defaults. field_cases ties offsets in the file to members, and hand_made_file builds a file
 * from that table byte by byte, so loading and saving are checked against bytes they did not make
 * themselves. The fixture gives its tests a temporary working folder and a fresh record, because
 * the code under test uses the current folder and a global. Other tests damage, cut or block the
 * file and look at the record, the message and the files left behind.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "source/global_options.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/test_support.h"

namespace {

using bytes = std::vector<std::uint8_t>;

// Lowest byte first on any machine: 0x00020005 becomes 05 00 02 00. The four bytes from offset on
// have to exist already.
void put_u32(bytes &b, int offset, std::uint32_t value)
{
	b[offset] = value & 0xff;
	b[offset + 1] = (value >> 8) & 0xff;
	b[offset + 2] = (value >> 16) & 0xff;
	b[offset + 3] = (value >> 24) & 0xff;
}

std::uint32_t get_u32(const bytes &b, int offset)
{
	// The top byte is made unsigned before its shift, because a byte is promoted to int and one of
	// 0x80 or more would not fit there after 24 places; the other three stay below 0x01000000.
	return b[offset] | (b[offset + 1] << 8) | (b[offset + 2] << 16) | (static_cast<std::uint32_t>(b[offset + 3]) << 24);
}

void put_float(bytes &b, int offset, float value)
{
	std::uint32_t bits;
	// Copies the bit pattern and converts nothing: 640.0f is stored as 0x44200000.
	std::memcpy(&bits, &value, 4);
	put_u32(b, offset, bits);
}

bytes read_file(const std::string &path)
{
	std::string text = read_text_file(path);
	return bytes(text.begin(), text.end());
}

void write_file(const std::string &path, const bytes &b)
{
	write_text_file(path, std::string(b.begin(), b.end()));
}

// Every int32 field at its offset with a value of its own, and what the record shows.
struct field_case
{
	int offset;
	std::int32_t value;
	// A function can reach array elements and nested display modes and cast the unsigned masks,
	// which one member pointer type could not.
	std::function<int(const global_options_data &)> field;
};

// The values have to be ones the loader accepts, or they would come back as defaults: version 257,
// a weather of 3 rather than 5, a mode count within 32. Several fields whose default is 1 hold 0
// here, so that one left unread shows.
const std::vector<field_case> &field_cases()
{
	// A display mode takes 12 bytes, so mode 31 begins at 0x1fc + 31 * 12 = 0x370 and ends at
	// 0x37c, where the reserved bytes start. The first and the last mode together pin that
	// spacing.
	static const std::vector<field_case> cases = {
		{0x000, 257, [](const global_options_data &o) { return o.version_number; }},
		{0x004, 1, [](const global_options_data &o) { return o.player_side; }},
		{0x008, 1, [](const global_options_data &o) { return o.gunship_type; }},
		{0x00c, 3, [](const global_options_data &o) { return o.hud_colour_index; }},
		{0x010, 9, [](const global_options_data &o) { return o.unused_setting; }},
		{0x014, 1, [](const global_options_data &o) { return o.large_hud; }},
		{0x018, 0, [](const global_options_data &o) { return o.cockpit_rotors; }},
		{0x01c, 0, [](const global_options_data &o) { return o.view_information_text; }},
		{0x020, 1, [](const global_options_data &o) { return o.graphics_converted; }},
		{0x024, 2, [](const global_options_data &o) { return o.cyclic_input; }},
		{0x028, 5, [](const global_options_data &o) { return o.collective_input; }},
		{0x02c, 4, [](const global_options_data &o) { return o.pedal_input; }},
		{0x030, 3, [](const global_options_data &o) { return o.joystick_device_index; }},
		{0x034, 0, [](const global_options_data &o) { return o.dynamics_options_marker; }},
		{0x048, 1, [](const global_options_data &o) { return o.cd_music; }},
		{0x04c, 0x00020005, [](const global_options_data &o) { return static_cast<int>(o.option_flags); }},
		{0x060, 1, [](const global_options_data &o) { return o.pixel_format_changed; }},
		{0x064, 0xf800, [](const global_options_data &o) { return static_cast<int>(o.red_mask); }},
		{0x068, 0x07e0, [](const global_options_data &o) { return static_cast<int>(o.green_mask); }},
		{0x06c, 0x001f, [](const global_options_data &o) { return static_cast<int>(o.blue_mask); }},
		{0x070, 0x8000, [](const global_options_data &o) { return static_cast<int>(o.alpha_mask); }},
		{0x074, 4, [](const global_options_data &o) { return o.serial_port; }},
		{0x078, 3, [](const global_options_data &o) { return o.serial_speed; }},
		{0x07c, 2, [](const global_options_data &o) { return o.serial_stop_bits; }},
		{0x080, 4, [](const global_options_data &o) { return o.serial_parity; }},
		{0x084, 5, [](const global_options_data &o) { return o.serial_flow_control; }},
		{0x088, 1, [](const global_options_data &o) { return o.cpg_assist_type; }},
		{0x08c, 0, [](const global_options_data &o) { return o.automatic_mode; }},
		{0x190, 1, [](const global_options_data &o) { return o.object_detail_level; }},
		{0x194, 2, [](const global_options_data &o) { return o.terrain_detail_level; }},
		{0x198, 2, [](const global_options_data &o) { return o.session_time_of_day[0]; }},
		{0x19c, 3, [](const global_options_data &o) { return o.session_time_of_day[1]; }},
		{0x1a0, 4, [](const global_options_data &o) { return o.session_time_of_day[2]; }},
		{0x1a4, 6, [](const global_options_data &o) { return o.session_time_of_day[3]; }},
		{0x1a8, 3, [](const global_options_data &o) { return o.session_weather[0]; }},
		{0x1ac, 2, [](const global_options_data &o) { return o.session_weather[1]; }},
		{0x1b0, 1, [](const global_options_data &o) { return o.session_weather[2]; }},
		{0x1b4, 4, [](const global_options_data &o) { return o.session_weather[3]; }},
		{0x1b8, 1, [](const global_options_data &o) { return o.difficulty_level; }},
		{0x1bc, 9, [](const global_options_data &o) { return o.session_options; }},
		{0x1c0, 0, [](const global_options_data &o) { return o.external_view_hud; }},
		{0x1c4, 0, [](const global_options_data &o) { return o.cockpit_panels; }},
		{0x1c8, 0, [](const global_options_data &o) { return o.mfds_without_panels; }},
		{0x1cc, 0, [](const global_options_data &o) { return o.optional_speech; }},
		{0x1d0, 0, [](const global_options_data &o) { return o.tour_of_duty_on; }},
		{0x1d4, 30, [](const global_options_data &o) { return o.session_time_limit; }},
		{0x1d8, 25, [](const global_options_data &o) { return o.session_kill_limit; }},
		{0x1dc, 2, [](const global_options_data &o) { return o.multiplayer_game_type; }},
		{0x1f8, 2, [](const global_options_data &o) { return o.number_of_display_modes; }},
		{0x1fc, 800, [](const global_options_data &o) { return o.display_modes[0].width; }},
		{0x200, 600, [](const global_options_data &o) { return o.display_modes[0].height; }},
		{0x204, 1, [](const global_options_data &o) { return o.display_modes[0].reduced_textures; }},
		{0x370, 1600, [](const global_options_data &o) { return o.display_modes[31].width; }},
		{0x374, 1200, [](const global_options_data &o) { return o.display_modes[31].height; }},
		{0x378, 1, [](const global_options_data &o) { return o.display_modes[31].reduced_textures; }},
	};
	return cases;
}

// A whole "game.cfg" made by hand, byte by byte, with no help from the record.
bytes hand_made_file(void)
{
	// Starts from zeros, which also end the two texts copied below without their terminators.
	bytes b(GLOBAL_OPTIONS_FILE_SIZE, 0);
	for (const field_case &c : field_cases())
		put_u32(b, c.offset, static_cast<std::uint32_t>(c.value));
	// Three identifiers of 16 bytes, each counting up from a start of its own, so that one stored
	// in another's place shows: the last bytes are 0x1f, 0x3f and 0x5f.
	for (int i = 0; i < 16; i++)
	{
		b[0x038 + i] = static_cast<std::uint8_t>(0x10 + i);   // connection
		b[0x050 + i] = static_cast<std::uint8_t>(0x30 + i);   // 3D card
		b[0x1e8 + i] = static_cast<std::uint8_t>(0x50 + i);   // card of the stored modes
	}
	std::memcpy(&b[0x090], "192.168.0.1", 11);
	std::memcpy(&b[0x110], "01234 567890", 12);
	put_float(b, 0x1e0, 800.0f);
	put_float(b, 0x1e4, 600.0f);
	b[0x37c] = 0xaa;              // reserved bytes travel untouched
	// With the first and the last reserved byte marked, a block that is shifted or too short
	// shows.
	b[GLOBAL_OPTIONS_FILE_SIZE - 1] = 0x55;
	return b;
}

struct global_options_fixture : ::testing::Test
{
	temporary_folder folder;
	// Declared after folder and so destroyed before it, while the folder still exists.
	current_folder_guard keep_folder;
	void SetUp() override
	{
		// An ASSERT, since a save after a failed change would write "game.cfg" into whatever
		// folder the tests were started in.
		ASSERT_EQ(chdir(folder.path.c_str()), 0);
		// Setting the defaults leaves some option bits as they were, so the record is emptied
		// first.
		global_options = global_options_data{};
		set_global_options_defaults();
	}
	std::string config(void) const { return folder.file("game.cfg"); }
};

TEST_F(global_options_fixture, HandMadeFileLoadsFieldByFieldAndSavesUnchanged)
{
	bytes file = hand_made_file();
	write_file(config(), file);
	load_global_options_data();

	for (const field_case &c : field_cases())
		EXPECT_EQ(c.field(global_options), c.value) << "offset 0x" << std::hex << c.offset;
	EXPECT_EQ(global_options.connection_identifier[0], 0x10);
	EXPECT_EQ(global_options.connection_identifier[15], 0x1f);
	EXPECT_EQ(global_options.graphics_device_identifier[0], 0x30);
	EXPECT_EQ(global_options.display_modes_device_identifier[15], 0x5f);
	EXPECT_STREQ(global_options.connection_text_1, "192.168.0.1");
	EXPECT_STREQ(global_options.connection_text_2, "01234 567890");
	EXPECT_FLOAT_EQ(global_options.window_3d_width, 800.0f);
	EXPECT_FLOAT_EQ(global_options.window_3d_height, 600.0f);
	EXPECT_EQ(global_options.reserved[0], 0xaa);
	EXPECT_EQ(global_options.reserved[GLOBAL_OPTIONS_RESERVED_SIZE - 1], 0x55);

	// Without the old file, the bytes read back can only come from the save.
	std::filesystem::remove(config());
	save_global_options_data();
	bytes saved = read_file(config());
	ASSERT_EQ(saved.size(), file.size());
	for (size_t i = 0; i < file.size(); i++)
		EXPECT_EQ(saved[i], file[i]) << "offset 0x" << std::hex << i;
	EXPECT_FALSE(file_exists_on_disk(folder.file("game.cfg.new")));
}

TEST_F(global_options_fixture, FirstSaveWritesTheDefaults)
{
	load_global_options_data();   // no file: the defaults stand
	save_global_options_data();

	bytes b = read_file(config());
	ASSERT_EQ(b.size(), static_cast<size_t>(GLOBAL_OPTIONS_FILE_SIZE));
	// Fields are compared as raw 32 bits: 0xffffffff is -1, 0x44200000 is 640.0f and 0x43f00000 is
	// 480.0f. A zero at 0x090 or 0x110 means that the text there is empty.
	struct default_case { int offset; std::uint32_t value; } cases[] = {
		{0x000, 257}, {0x010, 1}, {0x018, 1}, {0x01c, 1}, {0x024, 1}, {0x028, 1}, {0x02c, 1},
		{0x030, 0xffffffff}, {0x034, 4}, {0x048, 2}, {0x04c, 0x00017f3f},
		{0x074, 1}, {0x084, 1}, {0x088, 2}, {0x08c, 1}, {0x090, 0}, {0x110, 0},
		{0x190, 3}, {0x194, 3}, {0x198, 1}, {0x1a4, 1}, {0x1a8, 1}, {0x1b4, 1}, {0x1b8, 2}, {0x1bc, 2},
		{0x1c0, 1}, {0x1c4, 1}, {0x1c8, 1}, {0x1cc, 1}, {0x1d0, 1}, {0x1d4, 0}, {0x1dc, 1},
		{0x1e0, 0x44200000}, {0x1e4, 0x43f00000}, {0x1f8, 0}, {0x37c, 0},
	};
	for (const default_case &c : cases)
		EXPECT_EQ(get_u32(b, c.offset), c.value) << "offset 0x" << std::hex << c.offset;
}

// Starting from all ones, the lower half becomes 0x7f3f and the upper half stays 0xffff. From an
// emptied record the same call gives 0x00017f3f, as the first save above shows, so bit 0x10000 is
// switched on and the other upper bits are left alone.
TEST_F(global_options_fixture, DefaultsKeepTheUpperOptionBits)
{
	global_options.option_flags = 0xffffffff;
	set_global_options_defaults();
	EXPECT_EQ(global_options.option_flags, 0xffff7f3fu);
}

// Both rows end at version 257. For version 256 the window width, object detail and mode count
// fall back to 640, 3 and 0, while a field such as cpg_assist_type keeps the 1 from the file.
TEST_F(global_options_fixture, AnOlderFileLosesOnlyItsGraphicsSettings)
{
	struct load_case { const char *what; std::int32_t version; bool graphics_reset; } cases[] = {
		{"whole and current", 257, false},
		{"older version", 256, true},
	};
	for (const load_case &c : cases)
	{
		SCOPED_TRACE(c.what);
		bytes file = hand_made_file();
		put_u32(file, 0x000, static_cast<std::uint32_t>(c.version));
		write_file(config(), file);

		global_options = global_options_data{};
		set_global_options_defaults();
		EXPECT_EQ(load_global_options_data(), nullptr);

		EXPECT_EQ(global_options.version_number, 257);
		EXPECT_EQ(global_options.view_information_text, 0);   // taken from the file
		EXPECT_EQ(global_options.cpg_assist_type, 1);         // not a graphics field: as read
		EXPECT_FLOAT_EQ(global_options.window_3d_width, c.graphics_reset ? 640.0f : 800.0f);
		EXPECT_EQ(global_options.object_detail_level, c.graphics_reset ? 3 : 1);
		EXPECT_EQ(global_options.number_of_display_modes, c.graphics_reset ? 0 : 2);
	}
}

// A file cut short and one longer than the record are alike no record of ours: the
// defaults stand whole, the file is kept aside (never over a copy kept before) and the
// message names it.
TEST_F(global_options_fixture, ACutOrOversizedFileIsKeptAsideAndTheDefaultsStand)
{
	set_global_options_defaults();
	// Packed records are compared instead of single members, so the reserved bytes count as well.
	// Both buffers need the full file size.
	bytes defaults(GLOBAL_OPTIONS_FILE_SIZE), loaded(GLOBAL_OPTIONS_FILE_SIZE);
	pack_global_options_data(global_options, defaults.data());
	const bytes whole = hand_made_file();
	bytes oversized = whole;
	oversized.push_back(0);
	// The known fields end at 0x37c, which is 892, so the cut at 1000 lies among the reserved
	// bytes: a file is refused for its size even when all its known fields are there.
	struct damaged_case { const char *what; bytes file; const char *said; } cases[] = {
		{"empty", {}, "cut short"},
		{"only a version", bytes(whole.begin(), whole.begin() + 4), "cut short"},
		{"cut at 1000 bytes", bytes(whole.begin(), whole.begin() + 1000), "cut short"},
		{"one byte over", oversized, "oversized"},
	};
	std::vector<std::string> kept_as;
	for (const damaged_case &c : cases)
	{
		SCOPED_TRACE(c.what);
		write_file(config(), c.file);
		set_global_options_defaults();
		const char *message = load_global_options_data();
		ASSERT_NE(message, nullptr);
		const std::string said = message;
		EXPECT_NE(said.find("game.cfg"), std::string::npos) << said;
		EXPECT_NE(said.find(c.said), std::string::npos) << said;
		pack_global_options_data(global_options, loaded.data());
		EXPECT_EQ(loaded, defaults) << "nothing of the file taken";
		EXPECT_FALSE(std::filesystem::exists(config()));
		// The first copy is "game.bad"; later ones carry the number of copies kept before, so the
		// second row expects "game1.bad" and the fourth "game3.bad". The folder is not emptied
		// between rows, or that numbering could not be seen.
		const std::string kept = kept_as.empty() ? "game.bad" : "game" + std::to_string(kept_as.size()) + ".bad";
		EXPECT_NE(said.find(kept), std::string::npos) << said;
		EXPECT_EQ(read_file(folder.file(kept)), c.file) << "kept as it was";
		kept_as.push_back(kept);
	}
}

TEST_F(global_options_fixture, DamagedFieldsReturnToTheirDefaults)
{
	struct damage_case
	{
		const char *what;
		std::function<void(bytes &)> damage;
		std::function<void()> check;
	};
	// Some checks look at neighbours too: 5 at 0x1ac resets session_weather[1] to 1 while
	// session_weather[0] keeps its 3. A count of 33 exceeds the 32 modes and clears the modes and
	// their card as well, 32 is accepted, and 0x80000000 is the most negative count. The 128
	// letters fill 0x090 to 0x10f and leave the first text no terminator, while the second text,
	// from 0x110 on, has to survive.
	const damage_case cases[] = {
		{"co-pilot assistance", [](bytes &b) { put_u32(b, 0x088, 3); },
			[] { EXPECT_EQ(global_options.cpg_assist_type, CPG_ASSIST_TYPE_REAL); }},
		{"negative assistance", [](bytes &b) { put_u32(b, 0x088, 0xffffffff); },
			[] { EXPECT_EQ(global_options.cpg_assist_type, CPG_ASSIST_TYPE_REAL); }},
		{"weather", [](bytes &b) { put_u32(b, 0x1ac, 5); },
			[] { EXPECT_EQ(global_options.session_weather[1], 1); EXPECT_EQ(global_options.session_weather[0], 3); }},
		{"time of day", [](bytes &b) { put_u32(b, 0x1a0, 7); put_u32(b, 0x19c, 0); },
			[] { EXPECT_EQ(global_options.session_time_of_day[2], 1); EXPECT_EQ(global_options.session_time_of_day[1], 1);
			     EXPECT_EQ(global_options.session_time_of_day[0], 2);
			     EXPECT_EQ(global_options.session_time_of_day[3], 6); }},
		{"display mode count", [](bytes &b) { put_u32(b, 0x1f8, 33); },
			[] { EXPECT_EQ(global_options.number_of_display_modes, 0); EXPECT_EQ(global_options.display_modes[0].width, 0);
			     EXPECT_EQ(global_options.display_modes_device_identifier[0], 0); }},
		{"negative display mode count", [](bytes &b) { put_u32(b, 0x1f8, 0x80000000); },
			[] { EXPECT_EQ(global_options.number_of_display_modes, 0); }},
		{"unterminated text", [](bytes &b) { std::memset(&b[0x090], 'x', 128); },
			[] { EXPECT_STREQ(global_options.connection_text_1, ""); EXPECT_STREQ(global_options.connection_text_2, "01234 567890"); }},
		{"gunship type", [](bytes &b) { put_u32(b, 0x008, 2); },
			[] { EXPECT_EQ(global_options.gunship_type, 0); }},
		{"HUD colour", [](bytes &b) { put_u32(b, 0x00c, 5); },
			[] { EXPECT_EQ(global_options.hud_colour_index, 0); }},
		{"detail level", [](bytes &b) { put_u32(b, 0x190, 0); },
			[] { EXPECT_EQ(global_options.object_detail_level, 3); EXPECT_EQ(global_options.terrain_detail_level, 2); }},
		{"full count is sound", [](bytes &b) { put_u32(b, 0x1f8, 32); },
			[] { EXPECT_EQ(global_options.number_of_display_modes, 32); EXPECT_EQ(global_options.display_modes[31].width, 1600); }},
	};
	for (const damage_case &c : cases)
	{
		SCOPED_TRACE(c.what);
		bytes file = hand_made_file();
		c.damage(file);
		write_file(config(), file);
		global_options = global_options_data{};
		set_global_options_defaults();
		load_global_options_data();
		c.check();
		EXPECT_EQ(global_options.serial_port, 4);   // the sound fields around stay as read
	}
}

TEST_F(global_options_fixture, FailedSaveIsFatalAndKeepsTheOldFile)
{
	struct failure_case
	{
		const char *what;
		// Called with the test's folder to put the obstacle in place: a directory named
		// "game.cfg.new" cannot be opened for writing as a file.
		std::function<void(const temporary_folder &)> prepare;
	} cases[] = {
		{"new file cannot be made", [](const temporary_folder &f) { std::filesystem::create_directory(f.file("game.cfg.new")); }},
	};
	for (const failure_case &c : cases)
	{
		SCOPED_TRACE(c.what);
		write_text_file(config(), "old settings");
		c.prepare(folder);
		EXPECT_FATAL(save_global_options_data(), "Global: Error saving global options data");
		EXPECT_EQ(read_text_file(config()), "old settings");
		// The obstacle has to go, as the steps below need that name free.
		std::filesystem::remove_all(folder.file("game.cfg.new"));
	}

	// the disk fills up half way
	write_text_file(config(), "old settings");
	{
		// 100 bytes are fewer than the record needs, so the write breaks off part way. The block
		// ends this object before the next file is written.
		file_size_limit full_disk(100);
		EXPECT_FATAL(save_global_options_data(), "Global: Error saving global options data (file : " + config() + ")");
	}
	EXPECT_EQ(read_text_file(config()), "old settings");
	EXPECT_FALSE(file_exists_on_disk(folder.file("game.cfg.new")));

	// a link left under the new file's name is not written through
	write_text_file(folder.file("elsewhere.txt"), "someone's file");
	// Opening this name for writing would follow the link and overwrite elsewhere.txt, so the save
	// has to replace the link itself.
	std::filesystem::create_symlink(folder.file("elsewhere.txt"), folder.file("game.cfg.new"));
	save_global_options_data();
	EXPECT_EQ(read_text_file(folder.file("elsewhere.txt")), "someone's file");
	EXPECT_EQ(std::filesystem::file_size(config()), (std::uintmax_t)GLOBAL_OPTIONS_FILE_SIZE);
}

TEST_F(global_options_fixture, FailedRenameIsFatalAndLeavesNoNewFile)
{
	// "game.cfg" becomes a folder with something in it, which a file cannot be renamed over: the
	// new file can be written and only the last step fails.
	std::filesystem::create_directories(folder.file("game.cfg/in_the_way"));
	EXPECT_FATAL(save_global_options_data(), "Global: Error saving global options data");
	EXPECT_FALSE(file_exists_on_disk(folder.file("game.cfg.new")));
}

TEST_F(global_options_fixture, SettersStore)
{
	set_global_gunship_type(1);
	set_global_hud_colour_index(4);
	device_identifier card{};
	card[3] = 7;
	set_global_3d_device_guid(card);
	save_global_options_data();
	bytes b = read_file(config());
	EXPECT_EQ(get_u32(b, 0x008), 1u);
	EXPECT_EQ(get_u32(b, 0x00c), 4u);
	EXPECT_EQ(b[0x053], 7);
}

}  // namespace

namespace {

// The log is looked for one level above the working folder, so this test works in a folder inside
// its temporary one and does the fixture's preparations itself.
TEST(GlobalOptionsInstallLog, SaveIsRecordedOnceInAnExistingLog)
{
	temporary_folder root;
	current_folder_guard keep_folder;
	std::filesystem::create_directory(root.file("fxdrask"));
	ASSERT_EQ(chdir(root.file("fxdrask").c_str()), 0);
	global_options = global_options_data{};
	set_global_options_defaults();

	// no log: nothing is made
	save_global_options_data();
	EXPECT_FALSE(file_exists_on_disk(root.file("install.log")));

	write_text_file(root.file("install.log"), "");
	save_global_options_data();
	save_global_options_data();
	std::string log = read_text_file(root.file("install.log"));
	// The entry starts at position 0 and a search from position 1 finds no other, so two saves
	// have left a single entry.
	EXPECT_EQ(log.find("File Copy: "), 0u) << log;
	EXPECT_NE(log.find("game.cfg\n"), std::string::npos) << log;
	EXPECT_EQ(log.find("File Copy: ", 1), std::string::npos) << log;
}

}  // namespace
