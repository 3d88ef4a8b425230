// The flight shell's player services: screenshots and frame capture, "userdef.key", and
// the radio message menu with the received messages.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/graphics/display.h"
#include "engine/graphics/screens.h"
#include "engine/graphics/tga.h"
#include "engine/input/events.h"
#include "engine/input/key_chars.h"
#include "engine/platform/paths.h"
#include "engine/platform/scan_codes.h"
#include "engine/system/fatal.h"
#include "engine/system/memory.h"
#include "engine/system/timing.h"
#include "source/dynamics/dynamics.h"
#include "source/entity/mobile/aircraft/helicop/helicop.h"
#include "source/entity/system/en_comms.h"
#include "source/entity/system/en_funcs.h"
#include "source/flight/message_menu.h"
#include "source/flight/screenshots.h"
#include "source/flight/user_keys.h"
#include "source/view3d/view3d_main.h"
#include "tests/mobile/mobile_fixture.h"
#include "tests/support/shell_runner.h"
#include "tests/support/test_support.h"

// Bytes of a literal, its NULs included.
#define BYTES(LITERAL) std::string(LITERAL, sizeof(LITERAL) - 1)

namespace
{
namespace fs = std::filesystem;

// ---- screenshots ----

std::uint16_t pattern_pixel(int x, int y)
{
	// red across, green down, blue in a checker
	return (std::uint16_t)(((x * 31 / 639) << 11) | ((y * 63 / 479) << 5) | (((x / 40 + y / 40) & 1) ? 31 : 0));
}

// Draws the known pattern that the saved picture is later compared with. A failed lock leaves only
// this function, not the caller.
void fill_main_screen(void)
{
	ASSERT_TRUE(lock_screen(main_screen));
	for (int y = 0; y < main_screen->height; y++)
	{
		// The pitch is in bytes and may be more than width times two, so the row is found through
		// a byte pointer before it is used as 16-bit pixels.
		auto *row = reinterpret_cast<std::uint16_t *>(reinterpret_cast<std::uint8_t *>(main_screen->data) + (std::ptrdiff_t)y * main_screen->pitch);
		for (int x = 0; x < main_screen->width; x++)
			row[x] = pattern_pixel(x, y);
	}
	unlock_screen(main_screen);
}

// Asks the file system itself, past the platform's path cache, so it sees files as they are on
// disk.
bool exists(const char *name)
{
	return fs::exists(name);
}

// Runs as one sequence in the current folder: each step relies on the files and the picture number
// left by the one before it.
void take_screenshots(void)
{
	// EXPECT_FATAL below needs fatal errors to be thrown.
	set_fatal_errors_throw(true);
	initialise_memory_blocks();
	ASSERT_EQ(initialise_graphics_system(nullptr), 1);
	ASSERT_EQ(set_display_resolution(640, 480, 16, WINDOW_STATUS_WINDOWED), 1);

	// without its folder the viewpoint text cannot be written
	screenshots.number = 0;
	// This has to come before the folders are made, as the missing folder is what causes the
	// error.
	EXPECT_FATAL(save_screenshot(), "Error opening file for writing: SCRNSHOT\\IMAGE000.TXT");
	clear_fatal_error_pending();

	fs::create_directories("SCRNSHOT/LARGE");
	fs::create_directories("SCRNSHOT/SMALL");
	// Takes the numbers 000 to 004, so that the search for a free one must stop at 005.
	for (int n = 0; n < 5; n++)
		write_text_file("SCRNSHOT/LARGE/IMAGE00" + std::to_string(n) + ".TGA", "kept");
	// The files were made behind the platform layer's back, so its remembered view of the folders
	// has to be dropped before it looks for them.
	platform_clear_path_cache();
	fill_main_screen();
	// These values come back in the text file: x 1234.5 lies in sector 0 and z 4100 in sector 2.
	main_vp.position = {1234.5f, 300.0f, 4100.0f};
	get_3d_transformation_matrix(main_vp.attitude, 0.5f, 0.0f, 0.0f);

	// Starts the search at 0 again, whatever the failed save did to the number.
	screenshots.number = 0;
	save_screenshot();
	EXPECT_TRUE(exists("SCRNSHOT/LARGE/IMAGE005.TGA")) << "the first free number";
	EXPECT_TRUE(exists("SCRNSHOT/SMALL/IMAGE005.TGA")) << "the thumbnail at 640 x 480";
	ASSERT_TRUE(exists("SCRNSHOT/IMAGE005.TXT"));

	// the picture is the frame on the screen
	int width = 0, height = 0, bits = 0;
	unsigned char *picture = load_tga_file("SCRNSHOT\\LARGE\\IMAGE005.TGA", &width, &height, &bits);
	ASSERT_NE(picture, nullptr);
	EXPECT_EQ(width, 640);
	EXPECT_EQ(height, 480);
	EXPECT_EQ(bits, 24);
	// Every seventh row and fifth column is sampled, 69 by 128 or 8832 pixels, and the misses are
	// counted so that a bad picture gives one failure instead of thousands.
	int wrong = 0;
	for (int y = 0; y < 480; y += 7)
		for (int x = 0; x < 640; x += 5)
		{
			const std::uint16_t p = pattern_pixel(x, y);
			// The loaded picture has its top row first, with no padding between rows and three
			// bytes a pixel in the order blue, green, red.
			const unsigned char *bgr = picture + ((std::size_t)y * 640 + x) * 3;
			// Stretches the 5 and 6 bit channels to 0..255, so that full red 31 and full green 63
			// both become 255.
			const int red = (p >> 11) * 255 / 31, green = ((p >> 5) & 63) * 255 / 63, blue = (p & 31) * 255 / 31;
			// The margin of 8 allows for another way of widening the bits: 31 shifted left by
			// three gives 248 where the line above gives 255.
			wrong += std::abs(bgr[2] - red) > 8 || std::abs(bgr[1] - green) > 8 || std::abs(bgr[0] - blue) > 8;
		}
	EXPECT_EQ(wrong, 0);
	free_memory(picture);

	const std::string text = read_text_file("SCRNSHOT/IMAGE005.TXT");
	EXPECT_NE(text.find("Image viewpoint data:\n\nMap           : unknown\nX             : 1234.50\n"), std::string::npos) << text;
	EXPECT_NE(text.find("X sector (3D) : 0\nZ sector (3D) : 2\n"), std::string::npos) << text;
	// The attitude was built with a heading of 0.5 radians, which is 28.65 degrees.
	EXPECT_NE(text.find("Heading (degs): 28.65\n"), std::string::npos) << text;

	// a picture the player kept under the next number is left alone
	write_text_file("SCRNSHOT/LARGE/IMAGE006.TGA", "kept");
	platform_clear_path_cache();
	save_screenshot();
	EXPECT_EQ(read_text_file("SCRNSHOT/LARGE/IMAGE006.TGA"), "kept");
	EXPECT_TRUE(exists("SCRNSHOT/LARGE/IMAGE007.TGA"));
	// 006 was taken, so the picture went to 007 and the number moved on to 8.
	EXPECT_EQ(screenshots.number, 8);

	// all numbered pictures go; the next is IMAGE000
	write_text_file("SCRNSHOT/LARGE/IMAGE012.PSD", "large");
	// The number has to start over along with the files: had it stayed at 8, the next save would
	// write IMAGE008.
	delete_all_screenshots();
	platform_clear_path_cache();
	for (const char *gone : {"SCRNSHOT/LARGE/IMAGE000.TGA", "SCRNSHOT/LARGE/IMAGE007.TGA", "SCRNSHOT/SMALL/IMAGE005.TGA", "SCRNSHOT/IMAGE005.TXT"})
		EXPECT_FALSE(exists(gone)) << gone;
	EXPECT_TRUE(exists("SCRNSHOT/LARGE/IMAGE012.PSD")) << "large pictures stay";
	save_screenshot();
	EXPECT_TRUE(exists("SCRNSHOT/LARGE/IMAGE000.TGA"));

	// beyond 999 nothing is saved
	screenshots.number = 1000;
	save_screenshot();
	// The number neither wraps nor grows, so further attempts are refused in the same way.
	EXPECT_EQ(screenshots.number, 1000);
	EXPECT_FALSE(exists("SCRNSHOT/IMAGE1000.TXT"));

	// frame capture steps a fixed 1/30 s
	toggle_frame_capture();
	EXPECT_EQ(screenshots.frame_capture, 1);
	// The timing system is asked as well as the flag, since the capture depends on the fixed step
	// being in force.
	EXPECT_EQ(get_fixed_frame_rate_mode(), 1);
	toggle_frame_capture();
	EXPECT_EQ(get_fixed_frame_rate_mode(), 0);
	screenshots = {};
}
}

TEST(Screenshots, NumberedPicturesOfTheScreenNeverReplaceOneThatIsThere)
{
	ASSERT_EQ(run_in_shell(take_screenshots), 0);
}

TEST(Screenshots, CountSetBits)
{
	EXPECT_EQ(count_set_bits(0), 0);
	EXPECT_EQ(count_set_bits(0xFFFFFFFFu), 32);
	// Bits 31, 8 and 0 are set, so the top bit has to be counted too.
	EXPECT_EQ(count_set_bits(0x80000101u), 3);
}

// ---- userdef.key ----

TEST(UserKeys, DefaultFileReadsBackAsTheDefaults)
{
	std::vector<user_defined_key> defaults, read;
	get_default_user_defined_keys(&defaults);
	ASSERT_EQ(defaults.size(), 9u);
	const std::string text = format_user_defined_keys(defaults);
	// A line is the name, a blank, the key byte, a blank, the modifier byte and a new line: 13 + 5
	// = 18 bytes here. The modifier is a NUL, which is why BYTES is needed on the right.
	EXPECT_EQ(text.substr(0, 18), BYTES("COLLECTIVE_UP \x10 \0\n"));
	std::string error;
	// The length goes along because the text holds NULs and cannot be read as a C string.
	ASSERT_EQ(parse_user_defined_keys(reinterpret_cast<const unsigned char *>(text.data()), text.size(), &read, &error), 1) << error;
	ASSERT_EQ(read.size(), 9u);
	for (size_t i = 0; i < read.size(); i++)
	{
		// The type is the key's place in the default list, so the order of that list is part of
		// what is checked.
		EXPECT_EQ(read[i].type, (int)i);
		EXPECT_EQ(read[i].key, defaults[i].key);
		EXPECT_EQ(read[i].modifier, 0);
	}
	EXPECT_EQ(read[2].key, KEY_LEFT_ARROW);
	EXPECT_EQ(read[8].key, KEY_SPACE);
}

TEST(UserKeys, LinesAreReadOrRefused)
{
	struct
	{
		// A std::string, as most rows contain a NUL modifier that would cut a plain C string
		// short.
		std::string bytes;
		int ok;
		// A refused file gives no keys at all: the row with modifier 9 has a good first line, yet
		// expects 0.
		size_t keys;
		// Only a part of the message is looked for, so the wording around it may change.
		const char *error;
	} cases[] = {
		{"", 1, 0, ""},
		{BYTES("pedal_left , \x04\n"), 1, 1, ""},                               // any case; a comma key, modifier 4
		{BYTES("CYCLIC_UP   \x01\n"), 1, 1, ""},                                 // the key may be a blank
		{BYTES("UNKNOWN_CONTROL A \x00\nPEDAL_RIGHT X \x00\n"), 1, 1, ""},       // unknown names are skipped
		{BYTES("PEDAL_LEFT Z \x00\r\nPEDAL_RIGHT X \x00\r\n"), 1, 2, ""},        // CR LF line ends
		{BYTES("PEDAL_LEFT Z \x00\r\nPEDAL_RIGHT X \x00\n"), 1, 2, ""},          // the two mixed
		{BYTES("PEDAL_LEFT \r \x00\r\n"), 1, 1, ""},                            // a CR key is a key
		{BYTES("PEDAL_LEFT Z \x00\r"), 0, 0, "line 1"},                          // a CR alone ends no line
		{BYTES("PEDAL_RIGHT X \x00"), 0, 0, "line 1"},                           // no new line
		{BYTES("PEDAL_RIGHT X\x00\n"), 0, 0, "line 1"},                          // no blank
		{BYTES("PEDAL_LEFT Z \x00\nPEDAL_RIGHT X \x09\n"), 0, 0, "line 2 has modifier 9"},
		{BYTES("\n"), 0, 0, "line 1"},
		{std::string(40, 'A') + BYTES(" Z \x00\n"), 0, 0, "line 1"},             // a name longer than any
		{std::string(5000, '\n'), 0, 0, "longer than 4096 bytes"},
	};
	for (const auto &c : cases)
	{
		const std::string &bytes = c.bytes;
		std::vector<user_defined_key> keys;
		std::string error;
		EXPECT_EQ(parse_user_defined_keys(reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size(), &keys, &error), c.ok) << bytes;
		EXPECT_EQ(keys.size(), c.keys) << bytes;
		EXPECT_NE(error.find(c.error), std::string::npos) << error;
	}
}

TEST(UserKeys, FileIsBoundIntoTheFlightKeysAndADamagedOneGivesTheDefaults)
{
	temporary_folder folder;
	// Declared after the folder and so destroyed before it.
	current_folder_guard keep;
	ASSERT_EQ(chdir(folder.path.c_str()), 0);
	// Relative names mean other files after the change of folder, so earlier lookups must be
	// forgotten.
	platform_clear_path_cache();

	// no file: no keys
	read_user_defined_keys();
	EXPECT_TRUE(user_defined_keys.empty());

	// Key and modifier are raw bytes: \x1e with \x02 turns up below as KEY_A with the left Control
	// key. The repeated line is kept as an entry of its own, which makes three keys, though both
	// bind the same place in the event table.
	write_text_file(folder.file(USER_DEFINED_KEYS_FILE), BYTES("PEDAL_LEFT \x1e \x02\nPEDAL_LEFT \x1e \x02\nFIRE_WEAPON \x39 \0\n"));
	platform_clear_path_cache();
	read_user_defined_keys();
	ASSERT_EQ(user_defined_keys.size(), 3u);
	// Emptied first, so that any handler found below was put there by the user keys.
	clear_event_table();
	set_user_defined_key_events();
	EXPECT_EQ(event_table[KEY_A][MODIFIER_LEFT_CONTROL].handler, pedal_left_key_event);
	EXPECT_EQ(event_table[KEY_A][MODIFIER_LEFT_CONTROL].wanted_state, KEY_STATE_EITHER);
	EXPECT_EQ(event_table[KEY_SPACE][MODIFIER_NONE].handler, nullptr) << "the fire key binds nothing";

	// A damaged file is not treated like a missing one: it gives the nine defaults, where no file
	// gave no keys.
	write_text_file(folder.file(USER_DEFINED_KEYS_FILE), "damaged");
	platform_clear_path_cache();
	read_user_defined_keys();
	EXPECT_EQ(user_defined_keys.size(), 9u) << "the defaults";
	clear_event_table();
	set_user_defined_key_events();
	// Key byte \x10, the default for COLLECTIVE_UP, is KEY_Q.
	EXPECT_EQ(event_table[KEY_Q][MODIFIER_NONE].handler, collective_up_key_event);
	clear_event_table();

	ASSERT_EQ(write_default_user_defined_keys(), 1);
	platform_clear_path_cache();
	read_user_defined_keys();
	EXPECT_EQ(user_defined_keys.size(), 9u);
	// The list is global and would otherwise reach the tests that follow.
	user_defined_keys.clear();
}

// ---- messages ----

namespace
{
// Kept outside the fixture because the pilot hook is a plain function pointer, whose lambda can
// capture nothing.
entity *player_pilot;

// Starts each test with a closed menu, an empty event table and no pilot, and takes the hook out
// again afterwards.
struct MessageMenuTest : MobileTest
{
	void SetUp() override
	{
		MobileTest::SetUp();
		player_pilot = nullptr;
		// The variable is read at each call, so a test can set the pilot after SetUp and the menu
		// will see it.
		entity_comms_game.get_pilot_entity = [] { return player_pilot; };
		clear_event_table();
		message_menu = {};
		set_fatal_errors_throw(true);
	}

	void TearDown() override
	{
		// Closed before its state is wiped, while the menu still knows whether it is open.
		close_message_menu(nullptr);
		message_menu = {};
		entity_comms_game.get_pilot_entity = nullptr;
		set_raw_gunship_entity(nullptr);
		clear_event_table();
		MobileTest::TearDown();
	}

	// Adds another player's pilot to the force, with the caller's id to tell it from the rest.
	entity *remote_pilot(entity *force, int unique_id)
	{
		entity *pilot = create_bag_child(BAG_PILOT, LIST_TYPE_PILOT, force);
		set_local_entity_int_value(pilot, INT_TYPE_PLAYER, 2);
		set_local_entity_int_value(pilot, INT_TYPE_UNIQUE_ID, unique_id);
		return pilot;
	}
};

// Puts the number shown to the player before each text, so a comparison checks the numbering and
// order as well as the words.
std::vector<std::string> item_texts(const message_menu_page *page)
{
	std::vector<std::string> out;
	for (int i = 0; i < (int)page->items.size(); i++)
		out.push_back(std::to_string(get_message_menu_item_number(page, i)) + " " + page->items[i].text);
	return out;
}
}

TEST_F(MessageMenuTest, TabNeedsThePlayersPilotAndOpensOnce)
{
	open_message_menu(nullptr);
	EXPECT_EQ(message_menu.open, 0) << "no pilot";
	player_pilot = create_bag(BAG_PILOT);
	open_message_menu(nullptr);
	EXPECT_EQ(message_menu.open, 1);
	EXPECT_EQ(message_menu.page_type, MESSAGE_TYPE_ROOT);
	// A second Tab on an open menu must not build the pages again, which would show as a larger
	// count.
	const size_t pages = message_menu.pages.size();
	open_message_menu(nullptr);
	EXPECT_EQ(message_menu.pages.size(), pages);
	EXPECT_EQ(is_message_area_active(), 1);

	const message_menu_page *root = find_message_menu_page(MESSAGE_TYPE_ROOT, 0);
	ASSERT_NE(root, nullptr);
	EXPECT_EQ(item_texts(root), (std::vector<std::string>{"1 FLIGHT GROUP", "2 WINGMEN", "3 LOCAL BASE", "4 OTHER PLAYERS"}));
	// without a group there is no wingman list; the base page is there
	EXPECT_EQ(find_message_menu_page(MESSAGE_TYPE_WINGMAN_LIST, 0), nullptr);
	const message_menu_page *base = find_message_menu_page(MESSAGE_TYPE_LOCAL_BASE, 0);
	ASSERT_NE(base, nullptr);
	EXPECT_EQ(item_texts(base), (std::vector<std::string>{"1 REQUEST AIRSTRIKE", "2 REQUEST ASSISTANCE"}));

	// the number key goes to its page; Escape closes
	ASSERT_NE(event_table[KEY_3][MODIFIER_NONE].handler, nullptr);
	input_event three{};
	three.key = KEY_3;
	// Key 3 picks the third item of the root page, LOCAL BASE.
	select_message_menu_item(&three);
	EXPECT_EQ(message_menu.page_type, MESSAGE_TYPE_LOCAL_BASE);
	close_message_menu(nullptr);
	EXPECT_EQ(message_menu.open, 0);
	EXPECT_TRUE(message_menu.pages.empty());
	EXPECT_EQ(is_message_area_active(), 0);
}

TEST_F(MessageMenuTest, SeventeenPlayersMakeThreePages)
{
	player_pilot = create_bag(BAG_PILOT);
	entity *session = create_bag(BAG_SESSION);
	// The force hangs under this session, and the global is how code that is not handed the
	// session can reach it.
	session_entity = session;
	entity *force = create_bag_child(BAG_FORCE, LIST_TYPE_FORCE, session);
	for (int i = 0; i < 17; i++)
		remote_pilot(force, 100 + i);
	open_message_menu(nullptr);
	// A page holds up to eight players, then MORE... if another page follows, then the entry for
	// all players. Seventeen players split into 8, 8 and 1, which gives 8 + 1 + 1 = 10 items twice
	// and 1 + 1 = 2 on the last page.
	const int counts[3] = {10, 10, 2};
	for (int p = 0; p < 3; p++)
	{
		const message_menu_page *page = find_message_menu_page(MESSAGE_TYPE_PLAYER_LIST, p);
		ASSERT_NE(page, nullptr) << p;
		EXPECT_EQ(page->title, "PLAYER LIST (" + std::to_string(p + 1) + "/3)");
		ASSERT_EQ((int)page->items.size(), counts[p]);
		const message_menu_item &last = page->items.back();
		EXPECT_EQ(last.type, MESSAGE_TYPE_PLAYER_MESSAGE);
		EXPECT_EQ(last.value, -1) << "0: all players";
		EXPECT_EQ(last.key, KEY_0);
		if (p < 2)
		{
			// Index 8 comes right after the eight players, and its value is the index of the page
			// it leads to. The last page has no such item.
			EXPECT_EQ(page->items[8].text, "MORE...");
			EXPECT_EQ(page->items[8].value, p + 1);
		}
	}
	EXPECT_EQ(find_message_menu_page(MESSAGE_TYPE_PLAYER_LIST, 3), nullptr);
}

TEST_F(MessageMenuTest, TypedTextAndReceivedMessages)
{
	// Seven characters more than fit: the text stops at 63 and the rest are dropped.
	for (int i = 0; i < 70; i++)
		add_message_input_character('a');
	EXPECT_EQ(std::strlen(message_menu.typed_text), 63u);
	// Empties the text, so that the backspace below has nothing to remove and must leave it as it
	// is.
	message_menu.typed_text[0] = 0;
	add_message_input_character(get_key_character(KEY_BACKSPACE));
	EXPECT_STREQ(message_menu.typed_text, "");

	entity *pilot = create_bag(BAG_PILOT);
	const std::string name = get_local_entity_string(pilot, STRING_TYPE_PILOTS_NAME);
	show_received_pilot_message(pilot, "on my way");
	EXPECT_EQ(message_menu.received_text, name + " : on my way") << "no aircraft: name and text";
	// The limit covers the whole line, so the pilot's name and the separator use up part of the 63
	// characters.
	show_received_pilot_message(pilot, std::string(100, 'x').c_str());
	EXPECT_EQ(std::strlen(message_menu.received_text), 63u);
	EXPECT_EQ(is_message_area_active(), 1);
	clear_received_message();
	EXPECT_EQ(is_message_area_active(), 0);
	// Recalling works after the message was cleared, and starts the full 8 second display time
	// again.
	recall_received_message(nullptr);
	EXPECT_EQ(message_menu.received_countdown, 8.0f);
}

TEST_F(MessageMenuTest, AttackTargetTextTurnsToKilometresAt1500Metres)
{
	// Sender and receiver stand on the same spot, so the range is the same from either. The target
	// is 1499 m away along z alone, which gives heading 000.
	entity *sender = create_test_aircraft(0, {1000.0f, 100.0f, 1000.0f}, 1, nullptr);
	entity *receiver = create_test_aircraft(0, {1000.0f, 100.0f, 1000.0f}, 1, nullptr);
	entity *target = create_test_aircraft(0, {1000.0f, 100.0f, 1000.0f + 1499.0f}, 0, nullptr);
	set_local_entity_parent(sender, LIST_TYPE_TARGET, target);
	// Copied into a string, so the later call cannot change it.
	const std::string near = get_attack_target_text(sender, receiver);
	EXPECT_EQ(near.substr(0, 19), "ATTACK MY TARGET - ");
	EXPECT_NE(near.find("Heading 000 Range 1499m"), std::string::npos) << near;
	// One metre further, exactly 1500 m from both, is where the text changes to 1.5km.
	const vec3d far = {1000.0f, 100.0f, 2500.0f};
	set_local_entity_vec3d(target, VEC3D_TYPE_POSITION, &far);
	const std::string km = get_attack_target_text(sender, receiver);
	EXPECT_NE(km.find("Range 1.5km"), std::string::npos) << km;
	// A sender without a target is a valid case and must still get a string back, not null.
	set_local_entity_parent(sender, LIST_TYPE_TARGET, nullptr);
	EXPECT_STREQ(get_attack_target_text(sender, receiver), "");
}
