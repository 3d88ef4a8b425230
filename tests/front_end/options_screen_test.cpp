// The options screen driven by the mouse: the joystick list against the sticks found, the
// sound system following effects, speech and co-pilot speech, the dynamics toggles onto
// their option bits, and "game.cfg" written on Back.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/input/joystick.h"
#include "engine/sound/sound_samples.h"
#include "source/dynamics/dynamics.h"
#include "source/global_options.h"
#include "source/misc/graphics_files.h"
#include "source/ui_menu/front_end.h"
#include "source/ui_menu/options_screen.h"
#include "tests/game/front_end_pictures.h"
#include "tests/support/test_support.h"
#include "tests/ui/ui_fixture.h"

namespace {

// Drives the options screen through clicks and checks what reaches global_options and, after Back,
// the bytes of game.cfg. The fixture stands in for the input layer by filling the global
// joystick_devices array, works in a temporary folder so that the written file stays out of the
// way, and turns the game sound off. A test sets its sticks and options first and opens the screen
// afterwards, because opening it checks the stored joystick and highlights the stored choices.
const std::uint8_t guid_a[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
// The first identifier backwards: the two differ in every one of the 16 bytes.
const std::uint8_t guid_b[16] = {16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1};

struct OptionsScreen : ui_fixture
{
	fake_front_end_pictures pictures;
	temporary_folder folder;
	// Declared after the temporary folder and so destroyed before it.
	current_folder_guard keep_folder;

	void SetUp() override
	{
		ui_fixture::SetUp();
		// Back writes game.cfg into the current folder, so this has to come before anything is
		// clicked.
		ASSERT_EQ(chdir(folder.path.c_str()), 0);
		pictures.put({{GRAPHICS_FOLDER_UI_FALXON, "PLAN_BU"}, {GRAPHICS_FOLDER_UI_FALXON, "PLAN_BS"}, {GRAPHICS_FOLDER_UI_FALXON, "GAMEOP"}});
		set_global_options_defaults();
		set_sticks({});
		// the choices may start and stop the game sound: here it has none to start
		kept_no_sound = no_sound;
		no_sound = 1;
	}

	// The value no_sound had before the test. It is a global of the sound code, so TearDown puts
	// it back.
	int kept_no_sound = 0;

	void TearDown() override
	{
		no_sound = kept_no_sound;
		set_sticks({});
		pictures.take_away();
		ui_fixture::TearDown();
	}

	// The devices the input layer found, each with its name and identifier.
	void set_sticks(std::vector<const std::uint8_t *> guids)
	{
		// Clears the whole array first, so that no device of a longer, earlier list stays behind
		// the new ones.
		std::memset(joystick_devices, 0, sizeof joystick_devices);
		number_of_joystick_devices = (int)guids.size();
		for (std::size_t i = 0; i < guids.size(); i++)
		{
			std::snprintf(joystick_devices[i].product_name, sizeof joystick_devices[i].product_name, "Stick %d", (int)i);
			std::memcpy(joystick_devices[i].guid, guids[i], 16);
		}
	}

	void open_screen()
	{
		create_options_screen();
		push_ui_screen(options_screen);
	}

	// Presses and releases at one point slightly inside the object's top left corner, since a
	// click needs both on the same object. The null check catches a list item that item() did not
	// find.
	void click_object(ui_object *object)
	{
		ASSERT_NE(object, nullptr);
		const int x = (int)get_ui_object_x(object) + 2, y = (int)get_ui_object_y(object) + 4;
		press(x, y);
		release(x, y);
	}

	// Counts from 0 along the list's children and gives null when there are too few.
	ui_object *item(ui_object *list, int n)
	{
		ui_object *it = get_ui_object_child(list);
		for (int i = 0; i < n && it; i++)
			it = get_ui_object_next(it);
		return it;
	}

	// Collects the item numbers of the children whose state is not 0, in list order; an empty
	// result means nothing is highlighted.
	std::vector<int> highlighted(ui_object *list)
	{
		std::vector<int> values;
		for (ui_object *it = get_ui_object_child(list); it; it = get_ui_object_next(it))
			if (get_ui_object_state(it))
				values.push_back(get_ui_object_item_number(it));
		return values;
	}
};

TEST_F(OptionsScreen, JoystickNumberIsCheckedAgainstTheSticksFound)
{
	// With no stick the number becomes -1 and the cyclic falls back to choice 1, the keyboard.
	// With sticks, a number outside the list becomes 0 and the cyclic keeps choice 2: a stored 5
	// with two sticks gives 0, while a stored 1 stays 1.
	struct row
	{
		int stored, sticks;
		int number, cyclic;
	} rows[] = {
		{-1, 0, -1, 1},
		{-1, 2, 0, 2},
		{5, 0, -1, 1},
		{5, 2, 0, 2},
		{1, 2, 1, 2},
	};
	for (const row &r : rows)
	{
		SCOPED_TRACE(testing::Message() << "stored " << r.stored << ", sticks " << r.sticks);
		set_global_options_defaults();
		global_options.joystick_device_index = r.stored;
		// These three choices need a joystick, so the check on opening has something to change
		// when no stick is found.
		global_options.cyclic_input = 2;
		global_options.collective_input = 5;
		global_options.pedal_input = 4;
		set_sticks(r.sticks ? std::vector<const std::uint8_t *>{guid_a, guid_b} : std::vector<const std::uint8_t *>{});
		open_screen();
		EXPECT_EQ(global_options.joystick_device_index, r.number);
		EXPECT_EQ(global_options.cyclic_input, r.cyclic);
		ui_object *list = get_options_joystick_list();
		int items = 0;
		for (ui_object *it = get_ui_object_child(list); it; it = get_ui_object_next(it))
			EXPECT_STREQ(get_ui_object_text(it), items++ == 0 ? "Stick 0" : "Stick 1");
		EXPECT_EQ(items, r.sticks) << "one item per stick, by its name";
		EXPECT_EQ(highlighted(list), r.number < 0 ? std::vector<int>{} : std::vector<int>{r.number});
		pop_ui_screen();
		// The screen is popped and the manager started anew for each row, because open_screen
		// creates the whole screen again.
		deinitialise_ui_manager();
		initialise_ui_manager(pool_size);
	}
}

TEST_F(OptionsScreen, StoredStickIsFoundAgainByItsIdentifierAfterTheDevicesMove)
{
	set_sticks({guid_a, guid_b});
	open_screen();
	// The click stores the number and also copies the stick's identifier into the reserved bytes;
	// the steps below depend on that copy.
	click_object(item(get_options_joystick_list(), 1));
	EXPECT_EQ(global_options.joystick_device_index, 1);
	EXPECT_EQ(std::memcmp(global_options.reserved + JOYSTICK_GUID_RESERVED_OFFSET, guid_b, 16), 0);

	// the next start finds a third stick first and the two others the other way round
	const std::uint8_t guid_c[16] = {7};
	// Place 1 still holds guid_b here, so the number may stay. In the next list place 1 holds
	// guid_a and guid_b is at 2, so the number follows the identifier.
	set_sticks({guid_c, guid_b, guid_a});
	fill_joystick_list();
	EXPECT_EQ(global_options.joystick_device_index, 1) << "the stored number still names the stored stick";
	set_sticks({guid_c, guid_a, guid_b});
	fill_joystick_list();
	EXPECT_EQ(global_options.joystick_device_index, 2) << "found again by its identifier";
	// The stored number is 2 by now, past the end of a list of two; the identifier still leads to
	// place 0.
	set_sticks({guid_b, guid_a});
	fill_joystick_list();
	EXPECT_EQ(global_options.joystick_device_index, 0) << "the stick with the stored identifier";
}

TEST_F(OptionsScreen, WithoutAJoystickTheDevicesStayOnTheKeyboard)
{
	open_screen();
	// Each click asks for a device that needs a stick. Choice 1 has to stay both highlighted and
	// stored, or the player would be left without a control.
	for (auto [row, value] : {std::pair{OPTIONS_ROW_CYCLIC, 2}, {OPTIONS_ROW_COLLECTIVE, 5}, {OPTIONS_ROW_PEDAL, 4}})
	{
		click_object(get_options_choice(row, value));
		EXPECT_EQ(get_ui_object_state(get_options_choice(row, value)), 0) << options_screen_row_names[row];
		EXPECT_EQ(get_ui_object_state(get_options_choice(row, 1)), 1);
	}
	EXPECT_EQ(global_options.cyclic_input, 1);
	EXPECT_EQ(global_options.collective_input, 1);
	EXPECT_EQ(global_options.pedal_input, 1);
}

TEST_F(OptionsScreen, SoundStopsOnlyWhenEffectsSpeechAndCoPilotSpeechAreAllOff)
{
	// The sound is wanted when at least one of the three is on. The change is 1 to start it, -1 to
	// stop it and 0 to leave it: all off with the sound running gives -1, and effects alone with
	// it running gives 0.
	struct row
	{
		int effects, speech, copilot, running, change;
	} rows[] = {
		{1, 0, 0, 0, 1}, {0, 1, 0, 0, 1}, {0, 0, 1, 0, 1}, {0, 0, 0, 0, 0},
		{0, 0, 0, 1, -1}, {1, 0, 0, 1, 0}, {0, 1, 0, 1, 0}, {0, 0, 1, 1, 0}, {1, 1, 1, 1, 0},
	};
	open_screen();
	for (const row &r : rows)
	{
		SCOPED_TRACE(testing::Message() << "effects " << r.effects << " speech " << r.speech << " co-pilot " << r.copilot << " running " << r.running);
		// the choices as the buttons make them
		click_object(get_options_choice(OPTIONS_ROW_EFFECTS, r.effects ? 1 : 2));
		// All three rows are clicked for each case, 1 for on and 2 for off, so nothing carries
		// over from the case before.
		click_object(get_options_choice(OPTIONS_ROW_SPEECH, r.speech ? 1 : 2));
		click_object(get_options_choice(OPTIONS_ROW_COPILOT_SPEECH, r.copilot ? 1 : 2));
		EXPECT_EQ((global_options.option_flags & GLOBAL_OPTION_SOUND_EFFECTS) != 0, r.effects != 0);
		EXPECT_EQ((global_options.option_flags & GLOBAL_OPTION_SPEECH) != 0, r.speech != 0);
		EXPECT_EQ(global_options.optional_speech, r.copilot);
		// The running state is passed in, so starting and stopping can both be checked although
		// no_sound is set.
		EXPECT_EQ(get_options_sound_change(r.running), r.change);
	}
}

TEST_F(OptionsScreen, DynamicsTogglesSetTheirOptionBits)
{
	// Cleared first, because the checks compare all the dynamics bits with a single one.
	global_options.option_flags &= ~(std::uint32_t)GLOBAL_OPTION_DYNAMICS_OPTIONS_MASK;
	open_screen();
	// The bit for each place on the screen. The order is not ascending, so a place cannot be used
	// as a bit number: place 4 sets bit 14 and place 5 sets bit 7.
	const int expected_bits[NUM_OPTIONS_DYNAMICS_TOGGLES] = {3, 6, 9, 10, 14, 7, 8};
	for (int place = 0; place < NUM_OPTIONS_DYNAMICS_TOGGLES; place++)
	{
		SCOPED_TRACE(place);
		ui_object *toggle = get_options_dynamics_toggle(place);
		EXPECT_EQ(get_ui_object_state(toggle), 0);
		click_object(toggle);
		// Comparing under the whole mask also shows that the click changed no other dynamics bit.
		EXPECT_EQ(global_options.option_flags & GLOBAL_OPTION_DYNAMICS_OPTIONS_MASK, 1u << expected_bits[place]);
		EXPECT_EQ(get_dynamics_option_flag_bit(get_options_dynamics_toggle_option(place)), expected_bits[place]);
		click_object(toggle);
		EXPECT_EQ(global_options.option_flags & GLOBAL_OPTION_DYNAMICS_OPTIONS_MASK, 0u);
	}
	// entering the screen shows the stored bits
	global_options.option_flags |= 1u << 9;
	// The flag was changed behind the toggles, which show it only once the screen's function has
	// read the options again.
	options_screen_function(options_screen, nullptr);
	EXPECT_EQ(get_ui_object_state(get_options_dynamics_toggle(2)), 1) << "Cross Coupling";
	EXPECT_EQ(get_ui_object_state(get_options_dynamics_toggle(0)), 0);
}

TEST_F(OptionsScreen, ChoicesAreInTheFileAfterBack)
{
	set_sticks({guid_a});
	open_screen();
	push_ui_screen(options_screen);
	click_object(get_options_choice(OPTIONS_ROW_CYCLIC, 2));
	click_object(get_options_choice(OPTIONS_ROW_MUSIC, 1));
	click_object(get_options_choice(OPTIONS_ROW_RAIN_TEXTURES, 2));
	click_object(get_options_choice(OPTIONS_ROW_COCKPIT_ROTORS, 2));
	click_object(get_options_choice(OPTIONS_ROW_TARGET_ID, 3));
	click_object(get_options_choice(OPTIONS_ROW_COUNTER_MEASURES, 2));
	click_object(get_options_choice(OPTIONS_ROW_DIFFICULTY, 3));
	click_object(get_options_choice(OPTIONS_ROW_TERRAIN_DETAIL, 1));
	click_object(get_options_choice(OPTIONS_ROW_OBJECT_DETAIL, 2));
	EXPECT_FALSE(file_exists_on_disk(folder.path + "/game.cfg")) << "nothing is written before Back";
	// This point lies on the Back button, whose release writes the file and pops the screen.
	press(20, 460);
	release(20, 460);

	std::ifstream file(folder.path + "/game.cfg", std::ios::binary);
	const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
	// Stops the test when the size is wrong, since the checks below read at fixed offsets.
	ASSERT_EQ(bytes.size(), (std::size_t)GLOBAL_OPTIONS_FILE_SIZE);
	// Puts four bytes together with the lowest first. The top byte is made unsigned before its
	// shift, as a value of 0x80 or more would not fit a signed int.
	auto at = [&bytes](int offset) { return (int)(bytes[offset] | bytes[offset + 1] << 8 | bytes[offset + 2] << 16 | (std::uint32_t)bytes[offset + 3] << 24); };
	EXPECT_EQ(at(0x024), 2) << "cyclic: joystick";
	EXPECT_EQ(at(0x030), 0) << "joystick number";
	EXPECT_EQ(at(0x048), 1) << "music off";
	EXPECT_EQ(at(0x04c) & GLOBAL_OPTION_RAIN_TEXTURES, 0);
	// A stored value is not always the number of its choice: choice 2 for the rotors and for the
	// counter measures is written as 0, but choice 3 for the difficulty as 3.
	EXPECT_EQ(at(0x018), 0) << "cockpit rotors off";
	EXPECT_EQ(at(0x088), CPG_ASSIST_TYPE_NONE);
	EXPECT_EQ(at(0x08c), 0) << "counter measures off";
	EXPECT_EQ(at(0x1b8), 3) << "easy";
	EXPECT_EQ(at(0x194), 1) << "terrain detail low";
	EXPECT_EQ(at(0x190), 2) << "object detail medium";
	// The joystick list is never clicked in this test, and the identifier of the one stick is
	// still in the file.
	EXPECT_EQ(std::memcmp(&bytes[0x37c + JOYSTICK_GUID_RESERVED_OFFSET], guid_a, 16), 0) << "the stick's identifier in the reserved bytes";
	EXPECT_NE(get_ui_top_screen(), options_screen) << "Back pops the screen";
}

TEST_F(OptionsScreen, AutomaticCardChoiceShowsRestartOnlyWhenItChanges)
{
	global_options.option_flags |= GLOBAL_OPTION_DEFAULT_3D_DRIVER;
	open_screen();
	ui_object *cards = get_options_3d_card_list();
	EXPECT_EQ(highlighted(cards), std::vector<int>{0});
	click_object(item(cards, 0));
	EXPECT_EQ(get_ui_object_drawable(get_options_restart_text()), 0) << "the stored choice again";
	// Takes the stored choice away behind the screen, so that the same click on the same item now
	// counts as a change and brings up the restart text.
	global_options.option_flags &= ~(std::uint32_t)GLOBAL_OPTION_DEFAULT_3D_DRIVER;
	click_object(item(cards, 0));
	EXPECT_NE(global_options.option_flags & GLOBAL_OPTION_DEFAULT_3D_DRIVER, 0u);
	EXPECT_EQ(get_ui_object_drawable(get_options_restart_text()), 1);
}

}  // namespace
