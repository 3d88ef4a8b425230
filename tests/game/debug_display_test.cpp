// The debug pages' lines from a session, a gunship, its target and pursuers of the
// tests' own entity types, the developers' keys that switch the pages, and the fatal
// CP/G assistance value.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/graphics/screens.h"
#include "engine/input/events.h"
#include "engine/system/fatal.h"
#include "source/comms/comms.h"
#include "source/flight/debug_display.h"
#include "source/flight/flight.h"
#include "source/misc/ui_events.h"
#include "source/global_options.h"
#include "tests/entity/entity_fixture.h"
#include "tests/ui/ui_fixture.h"

namespace
{
std::vector<std::string> *seen;
entity *gunship, *gunship_target;

// The things keep no gunship-target list: the gunship's holds at most gunship_target.
void give_things_a_gunship_target_list(void)
{
	fn_get_local_entity_first_child[TEST_THING][LIST_TYPE_GUNSHIP_TARGET] = [](entity *, int) { return gunship_target; };
	fn_get_local_entity_child_succ[TEST_THING][LIST_TYPE_GUNSHIP_TARGET] = [](entity *, int) -> entity * { return nullptr; };
}

struct debug_display_test : ui_fixture
{
	std::vector<std::string> lines;
	int saved_assist = 0;

	void SetUp() override
	{
		ui_fixture::SetUp();
		set_comms_model(COMMS_MODEL_SERVER);
		set_map_dimensions(64, 64, 1024);
		initialise_entity_system(TEST_ENTITY_COUNT);
		install_test_entity_types();
		create_local_only_entities(0);
		seen = &lines;
		set_debug_display_line_function([](const char *line) { seen->push_back(line); });
		gunship = gunship_target = nullptr;
		give_things_a_gunship_target_list();
		entity_comms_game.get_gunship_entity = [] { return gunship; };
		saved_assist = global_options.cpg_assist_type;
	}

	void TearDown() override
	{
		for (int &flag : debug_display_page_flags)
			flag = 0;
		set_debug_display_line_function(nullptr);
		entity_comms_game.get_gunship_entity = nullptr;
		session_entity = nullptr;
		global_options.cpg_assist_type = saved_assist;
		deinitialise_entity_system();
		ui_fixture::TearDown();
	}

	std::vector<std::string> draw(int page)
	{
		lines.clear();
		for (int &flag : debug_display_page_flags)
			flag = 0;
		debug_display_page_flags[page] = 1;
		draw_debug_display();
		return lines;
	}

	entity *thing_at(float x, float y, float z)
	{
		entity *en = create_test_thing();
		get_test_thing(en)->position = {x, y, z};
		return en;
	}

	// The keyboard queues a right-hand modifier as the left one, so the developers'
	// columns are held here directly.
	void press(int column, int key)
	{
		modifier_mask = 1 << column;
		queue_key_event(key, KEY_STATE_DOWN);
		queue_key_event(key, KEY_STATE_UP);
		process_events();
		modifier_mask = 0;
	}
};
}

TEST_F(debug_display_test, the_general_page_shows_the_session_and_the_gunship)
{
	using lines_t = std::vector<std::string>;
	ASSERT_EQ(draw(DEBUG_DISPLAY_PAGE_GENERAL).size(), 1u);   // no session, no camera: the frame rate
	session_entity = create_test_thing();
	fn_get_local_entity_int_value[TEST_THING][INT_TYPE_INFINITE_WEAPONS] = [](entity *, int) { return 1; };
	lines_t with_session = draw(DEBUG_DISPLAY_PAGE_GENERAL);
	EXPECT_EQ(lines_t(with_session.begin() + 1, with_session.end()),
		(lines_t{"Infinite weapons    : 1", "Infinite fuel       : 0", "Suppress AI fire    : 0", "Invulnerable        : 0"}));

	gunship = thing_at(100.0f, 50.0f, 100.0f);
	global_options.cpg_assist_type = CPG_ASSIST_TYPE_EASY;
	lines_t with_gunship = draw(DEBUG_DISPLAY_PAGE_GENERAL);
	ASSERT_EQ(with_gunship.size(), 7u);
	EXPECT_EQ(with_gunship[5], "Wind                : 0.00 kts, Heading 0.00");
	EXPECT_EQ(with_gunship[6], "CP/G Assistance     : CPG_ASSIST_TYPE_EASY");

	global_options.cpg_assist_type = 3;
	try
	{
		draw(DEBUG_DISPLAY_PAGE_GENERAL);
		ADD_FAILURE() << "no fatal error";
	}
	catch (const fatal_error_exception &e)
	{
		EXPECT_NE(std::string(e.what()).find("Invalid cpg assist type = 3"), std::string::npos) << e.what();
	}
	unlock_screen(get_active_screen());
}

TEST_F(debug_display_test, the_weapons_page_shows_the_target_and_the_pursuers)
{
	EXPECT_EQ(draw(DEBUG_DISPLAY_PAGE_WEAPONS), std::vector<std::string>{"NO WEAPONS"});

	gunship = thing_at(0.0f, 0.0f, 0.0f);
	fn_get_local_entity_int_value[TEST_THING][INT_TYPE_RADAR_ON] = [](entity *, int) { return 1; };
	std::vector<std::string> alone = draw(DEBUG_DISPLAY_PAGE_WEAPONS);
	ASSERT_EQ(alone.size(), 12u);
	EXPECT_EQ(alone[3], "RADAR        : ON");
	EXPECT_EQ(alone[4], "LASER        : OFF");
	EXPECT_EQ(alone[5], "LOS TO TARGET: OBSCURED");
	EXPECT_EQ(alone[10], "NO TARGET (TARGET SCAN TIMER = 0.00):");
	EXPECT_EQ(alone[11], "NO PERSUERS");

	// the gunship aims at a target 300 away; a pursuer 400 away aims at the gunship
	entity *target = thing_at(300.0f, 0.0f, 0.0f), *pursuer = thing_at(0.0f, 0.0f, 400.0f);
	insert_local_entity_into_parents_child_list(gunship, LIST_TYPE_TARGET, target, nullptr);
	insert_local_entity_into_parents_child_list(pursuer, LIST_TYPE_TARGET, gunship, nullptr);
	std::vector<std::string> engaged = draw(DEBUG_DISPLAY_PAGE_WEAPONS);
	ASSERT_EQ(engaged.size(), 14u);
	EXPECT_EQ(engaged[10], "TARGET (TARGET SCAN TIMER = 0.00):");
	char expected[200];
	std::snprintf(expected, sizeof expected, "%-25.25s (INDEX = %5d, RANGE = %8.2f, DAMAGE = %d)", get_local_entity_type_name(target),
		get_local_entity_index(target), 300.0, 0);
	EXPECT_EQ(engaged[11], expected);
	EXPECT_EQ(engaged[12], "PERSUERS:");
	EXPECT_NE(engaged[13].find("RANGE =   400.00"), std::string::npos) << engaged[13];
}

TEST_F(debug_display_test, the_gunship_target_page_needs_a_gunship)
{
	EXPECT_TRUE(draw(DEBUG_DISPLAY_PAGE_GUNSHIP_TARGETS).empty());
	EXPECT_EQ(get_debug_display_y(), 0.0f);
	gunship = thing_at(0.0f, 0.0f, 0.0f);
	EXPECT_EQ(draw(DEBUG_DISPLAY_PAGE_GUNSHIP_TARGETS), std::vector<std::string>{"GUNSHIP TARGET LIST: "});
	gunship_target = thing_at(30.0f, 40.0f, 0.0f);
	char expected[100];
	std::snprintf(expected, sizeof expected, " %-25.25s (INDEX = %5d, RANGE = %8.2f)", get_local_entity_type_name(gunship_target),
		get_local_entity_index(gunship_target), 50.0);
	EXPECT_EQ(draw(DEBUG_DISPLAY_PAGE_GUNSHIP_TARGETS), (std::vector<std::string>{"GUNSHIP TARGET LIST: ", expected}));
}

TEST_F(debug_display_test, pages_follow_each_other_down_the_window)
{
	gunship = thing_at(0.0f, 0.0f, 0.0f);
	debug_display_page_flags[DEBUG_DISPLAY_PAGE_GENERAL] = 1;
	debug_display_page_flags[DEBUG_DISPLAY_PAGE_GUNSHIP_TARGETS] = 1;
	draw_debug_display();
	ASSERT_EQ(lines.size(), 2u);
	EXPECT_EQ(lines[1], "GUNSHIP TARGET LIST: ");
	const float two_lines = get_debug_display_y();
	lines.clear();
	debug_display_page_flags[DEBUG_DISPLAY_PAGE_GENERAL] = 0;
	draw_debug_display();
	EXPECT_FLOAT_EQ(get_debug_display_y() * 2.0f, two_lines);
}

TEST_F(debug_display_test, the_developers_keys_switch_the_pages)
{
	push_event_set(set_flight_events, "flight_events");
	push_event_overlay(set_debug_flight_events, "debug flight events");
	const struct
	{
		int modifier, key, page;
	} keys[] = {
		{MODIFIER_RIGHT_CONTROL, 23, DEBUG_DISPLAY_PAGE_GENERAL},
		{MODIFIER_RIGHT_CONTROL, 37, DEBUG_DISPLAY_PAGE_KEYSITES},
		{MODIFIER_RIGHT_ALT, 33, DEBUG_DISPLAY_PAGE_SESSION},
		{MODIFIER_RIGHT_ALT, 32, DEBUG_DISPLAY_PAGE_DRONE},
		{MODIFIER_RIGHT_CONTROL, 32, DEBUG_DISPLAY_PAGE_TASK_STACK},
		{MODIFIER_RIGHT_CONTROL, 17, DEBUG_DISPLAY_PAGE_WEAPONS},
		{MODIFIER_RIGHT_ALT, 38, DEBUG_DISPLAY_PAGE_GUNSHIP_TARGETS},
	};
	for (const auto &k : keys)
	{
		press(k.modifier, k.key);
		for (int page = 0; page < NUM_DEBUG_DISPLAY_PAGES; page++)
			EXPECT_EQ(debug_display_page_flags[page], page == k.page) << debug_display_page_names[k.page] << " page " << page;
		press(k.modifier, k.key);
		EXPECT_EQ(debug_display_page_flags[k.page], 0) << debug_display_page_names[k.page];
	}
	press(MODIFIER_LEFT_CONTROL, 23);   // the left-hand modifier is not a developer's key
	EXPECT_EQ(debug_display_page_flags[DEBUG_DISPLAY_PAGE_GENERAL], 0);

	processor_load.largest = 5.0;
	processor_load.samples[3] = 2.0;
	press(MODIFIER_RIGHT_SHIFT, 11);
	EXPECT_EQ(processor_load.largest, 0.0);
	EXPECT_EQ(processor_load.samples[3], 0.0);
	pop_event_sets_to_empty_set();
}
