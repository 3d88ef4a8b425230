// The debug pages' lines from a session, a gunship, its target and pursuers of the
// tests' own entity types, the developers' keys that switch the pages, and the fatal
// CP/G assistance value; the keysite, session, entity and task stack pages over a small
// world of records.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/graphics/screens.h"
#include "engine/input/events.h"
#include "engine/platform/scan_codes.h"
#include "engine/system/fatal.h"
#include "source/comms/comms.h"
#include "source/entity/entity_types.h"
#include "source/entity/system/operational_states.h"
#include "source/entity/special/force/force.h"
#include "source/entity/special/group/group_modes.h"
#include "source/entity/special/keysite/keysite_names.h"
#include "source/entity/special/session/session_calendar.h"
#include "source/entity/special/task/task_names.h"
#include "source/entity/special/waypoint/waypoint_names.h"
#include "source/flight/debug_display.h"
#include "source/flight/flight.h"
#include "source/flight/ui_events.h"
#include "source/global_options.h"
#include "tests/entity/entity_fixture.h"
#include "tests/ui/ui_fixture.h"

namespace
{
// Points at the running test's lines. The line function is a lambda without captures, so it cannot
// reach the fixture and writes through this pointer.
std::vector<std::string> *seen;
// What the game hook and the target list answer with. SetUp clears both, so a test begins with no
// gunship and no target.
entity *gunship, *gunship_target;

// The things keep no gunship-target list: the gunship's holds at most gunship_target.
void give_things_a_gunship_target_list(void)
{
	// Whichever thing is asked, the first child is gunship_target and nothing follows it, so the
	// list has one entry, or none when the pointer is null.
	fn_get_local_entity_first_child[TEST_THING][LIST_TYPE_GUNSHIP_TARGET] = [](entity *, int) { return gunship_target; };
	fn_get_local_entity_child_succ[TEST_THING][LIST_TYPE_GUNSHIP_TARGET] = [](entity *, int) -> entity * { return nullptr; };
}

// Collects the text the pages would draw, so that tests compare lines and not pixels. It sets
// global hooks, flags and options, all of which TearDown must put back.
struct debug_display_test : ui_fixture
{
	std::vector<std::string> lines;
	// The option is global and one test gives it an invalid value, so the value found at the start
	// is kept for TearDown.
	int saved_assist = 0;

	void SetUp() override
	{
		ui_fixture::SetUp();
		set_comms_model(COMMS_MODEL_SERVER);
		set_map_dimensions(64, 64, 1024);
		initialise_entity_system(TEST_ENTITY_COUNT);
		// Has to come before give_things_a_gunship_target_list, which replaces two entries in the
		// function tables of the test things.
		install_test_entity_types();
		create_local_only_entities(0);
		seen = &lines;
		set_debug_display_line_function([](const char *line) { seen->push_back(line); });
		gunship = gunship_target = nullptr;
		give_things_a_gunship_target_list();
		// Reads the global each time it is called, so a test can assign gunship at any moment and
		// the next draw sees it.
		entity_comms_game.get_gunship_entity = [] { return gunship; };
		saved_assist = global_options.cpg_assist_type;
	}

	void TearDown() override
	{
		// The flags outlive the test, and a page left on would add its lines to the next test's
		// draw.
		for (int &flag : debug_display_page_flags)
			flag = 0;
		set_debug_display_line_function(nullptr);
		entity_comms_game.get_gunship_entity = nullptr;
		// The entity goes with the entity system below, and a pointer left here would make the
		// next test see a session that no longer exists.
		session_entity = nullptr;
		global_options.cpg_assist_type = saved_assist;
		deinitialise_entity_system();
		ui_fixture::TearDown();
	}

	// Turns on exactly one page and returns a copy of its lines. The flag stays set afterwards,
	// but the next call clears all flags first.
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

	// A key with a modifier key held, as typed.
	void press(int modifier_key, int key)
	{
		// The modifier goes down first and up last, so it is held for the whole keystroke. Nothing
		// acts on the keys until process_events takes them from the queue.
		queue_key_event(modifier_key, KEY_STATE_DOWN);
		queue_key_event(key, KEY_STATE_DOWN);
		queue_key_event(key, KEY_STATE_UP);
		queue_key_event(modifier_key, KEY_STATE_UP);
		process_events();
	}
};
}

TEST_F(debug_display_test, the_general_page_shows_the_session_and_the_gunship)
{
	using lines_t = std::vector<std::string>;
	// The later counts build on this: one line alone, four more with a session, two more with a
	// gunship, seven in all.
	ASSERT_EQ(draw(DEBUG_DISPLAY_PAGE_GENERAL).size(), 1u);   // no session, no camera: the frame rate
	// the session sets itself as the world's
	ASSERT_NE(create_local_entity(ENTITY_TYPE_SESSION, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_INFINITE_WEAPONS, 1, ENTITY_ATTR_END), nullptr);
	ASSERT_NE(session_entity, nullptr);
	lines_t with_session = draw(DEBUG_DISPLAY_PAGE_GENERAL);
	// Starts from the second line, since the frame rate in the first has no fixed text.
	EXPECT_EQ(lines_t(with_session.begin() + 1, with_session.end()),
		(lines_t{"Infinite weapons    : 1", "Infinite fuel       : 0", "Suppress AI fire    : 0", "Invulnerable        : 0"}));

	gunship = thing_at(100.0f, 50.0f, 100.0f);
	global_options.cpg_assist_type = CPG_ASSIST_TYPE_EASY;
	lines_t with_gunship = draw(DEBUG_DISPLAY_PAGE_GENERAL);
	ASSERT_EQ(with_gunship.size(), 7u);
	// a new session's wind, at the gunship inside its effect cell
	EXPECT_EQ(with_gunship[5], "Wind                : 24.98 kts, Heading -135.00");
	EXPECT_EQ(with_gunship[6], "CP/G Assistance     : CPG_ASSIST_TYPE_EASY");

	// A value the page has no name for. The fatal error arrives here as an exception.
	global_options.cpg_assist_type = 3;
	try
	{
		draw(DEBUG_DISPLAY_PAGE_GENERAL);
		// Reached only when the draw did not throw, and without it the test would pass in that
		// case.
		ADD_FAILURE() << "no fatal error";
	}
	catch (const fatal_error_exception &e)
	{
		EXPECT_NE(std::string(e.what()).find("Invalid cpg assist type = 3"), std::string::npos) << e.what();
	}
	// The exception left the draw before it could unlock the screen, so the test does it;
	// otherwise the screen would go locked into TearDown.
	unlock_screen(get_active_screen());
}

TEST_F(debug_display_test, the_weapons_page_shows_the_target_and_the_pursuers)
{
	// Without a gunship the page is this single line.
	EXPECT_EQ(draw(DEBUG_DISPLAY_PAGE_WEAPONS), std::vector<std::string>{"NO WEAPONS"});

	gunship = thing_at(0.0f, 0.0f, 0.0f);
	// The entry belongs to the type, so it switches the radar on for the target and the pursuer
	// made later as well.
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
	// The one who aims is the child and the one aimed at is the parent. So the gunship's target is
	// its parent on this list, and its pursuers are its own children there.
	insert_local_entity_into_parents_child_list(gunship, LIST_TYPE_TARGET, target, nullptr);
	insert_local_entity_into_parents_child_list(pursuer, LIST_TYPE_TARGET, gunship, nullptr);
	std::vector<std::string> engaged = draw(DEBUG_DISPLAY_PAGE_WEAPONS);
	// Two more than before: a line of details now follows the target's heading, and another the
	// pursuers' heading.
	ASSERT_EQ(engaged.size(), 14u);
	EXPECT_EQ(engaged[10], "TARGET (TARGET SCAN TIMER = 0.00):");
	char expected[200];
	// The name is cut or padded to 25 characters, as the page does it, and the index is known only
	// once the entity exists.
	std::snprintf(expected, sizeof expected, "%-25.25s (INDEX = %5d, RANGE = %8.2f, DAMAGE = %d)", get_local_entity_type_name(target),
		get_local_entity_index(target), 300.0, 0);
	EXPECT_EQ(engaged[11], expected);
	EXPECT_EQ(engaged[12], "PERSUERS:");
	// The width of 8 puts two extra spaces before 400.00, which is why three stand after the
	// equals sign.
	EXPECT_NE(engaged[13].find("RANGE =   400.00"), std::string::npos) << engaged[13];
}

TEST_F(debug_display_test, the_gunship_target_page_needs_a_gunship)
{
	EXPECT_TRUE(draw(DEBUG_DISPLAY_PAGE_GUNSHIP_TARGETS).empty());
	// Drawing begins at 0 each time, so a page with no lines leaves the position there.
	EXPECT_EQ(get_debug_display_y(), 0.0f);
	gunship = thing_at(0.0f, 0.0f, 0.0f);
	EXPECT_EQ(draw(DEBUG_DISPLAY_PAGE_GUNSHIP_TARGETS), std::vector<std::string>{"GUNSHIP TARGET LIST: "});
	// 30 across and 40 up make a range of 50, which shows that the height counts in the distance.
	gunship_target = thing_at(30.0f, 40.0f, 0.0f);
	char expected[100];
	std::snprintf(expected, sizeof expected, " %-25.25s (INDEX = %5d, RANGE = %8.2f)", get_local_entity_type_name(gunship_target),
		get_local_entity_index(gunship_target), 50.0);
	EXPECT_EQ(draw(DEBUG_DISPLAY_PAGE_GUNSHIP_TARGETS), (std::vector<std::string>{"GUNSHIP TARGET LIST: ", expected}));
}

TEST_F(debug_display_test, pages_follow_each_other_down_the_window)
{
	// There is no session here, so the general page keeps to its frame rate line even with a
	// gunship, and two pages give two lines.
	gunship = thing_at(0.0f, 0.0f, 0.0f);
	debug_display_page_flags[DEBUG_DISPLAY_PAGE_GENERAL] = 1;
	debug_display_page_flags[DEBUG_DISPLAY_PAGE_GUNSHIP_TARGETS] = 1;
	draw_debug_display();
	ASSERT_EQ(lines.size(), 2u);
	EXPECT_EQ(lines[1], "GUNSHIP TARGET LIST: ");
	// Has to be read before the next draw, which starts again from the top.
	const float two_lines = get_debug_display_y();
	lines.clear();
	debug_display_page_flags[DEBUG_DISPLAY_PAGE_GENERAL] = 0;
	draw_debug_display();
	// The second page alone ends at half the height: with both pages on it began one line down.
	EXPECT_FLOAT_EQ(get_debug_display_y() * 2.0f, two_lines);
}

TEST_F(debug_display_test, the_developers_keys_switch_the_pages)
{
	// The flight keys go in first and the developers' keys over them, so the test also shows that
	// the flight keys do not take these combinations.
	push_event_set(set_flight_events, "flight_events");
	push_event_overlay(set_debug_flight_events, "debug flight events");
	const struct
	{
		// The same letter can serve two pages: D with the right Alt is the drone page, and with
		// the right Control the task stack.
		int modifier_key, key, page;
	} keys[] = {
		{KEY_RIGHT_CONTROL, KEY_I, DEBUG_DISPLAY_PAGE_GENERAL},
		{KEY_RIGHT_CONTROL, KEY_K, DEBUG_DISPLAY_PAGE_KEYSITES},
		{KEY_RIGHT_ALT, KEY_F, DEBUG_DISPLAY_PAGE_SESSION},
		{KEY_RIGHT_ALT, KEY_D, DEBUG_DISPLAY_PAGE_DRONE},
		{KEY_RIGHT_CONTROL, KEY_D, DEBUG_DISPLAY_PAGE_TASK_STACK},
		{KEY_RIGHT_CONTROL, KEY_W, DEBUG_DISPLAY_PAGE_WEAPONS},
		{KEY_RIGHT_ALT, KEY_L, DEBUG_DISPLAY_PAGE_GUNSHIP_TARGETS},
	};
	for (const auto &k : keys)
	{
		press(k.modifier_key, k.key);
		// All pages are looked at and not just the expected one, so a key that also switches
		// another page fails.
		for (int page = 0; page < NUM_DEBUG_DISPLAY_PAGES; page++)
			EXPECT_EQ(debug_display_page_flags[page], page == k.page) << debug_display_page_names[k.page] << " page " << page;
		// A second press turns the page off again, which also leaves every flag clear for the next
		// row of the table.
		press(k.modifier_key, k.key);
		EXPECT_EQ(debug_display_page_flags[k.page], 0) << debug_display_page_names[k.page];
	}
	// the left-hand modifiers are not the developers'
	press(KEY_LEFT_CONTROL, KEY_I);
	press(KEY_LEFT_ALT, KEY_F);
	for (int page = 0; page < NUM_DEBUG_DISPLAY_PAGES; page++)
		EXPECT_EQ(debug_display_page_flags[page], 0) << page;

	// Values other than 0, so that the checks after the key can tell a reset from a load that was
	// empty all along.
	processor_load.largest = 5.0;
	processor_load.samples[3] = 2.0;
	press(KEY_RIGHT_SHIFT, KEY_0);
	EXPECT_EQ(processor_load.largest, 0.0);
	EXPECT_EQ(processor_load.samples[3], 0.0);
	// The event sets are global; taking them off keeps these keys out of later tests.
	pop_event_sets_to_empty_set();
}

namespace
{
// A record answers every attribute and serves every list: the world of the keysite,
// session, entity and task stack pages is made of records standing in for the session,
// forces, keysites, groups, helicopters, tasks and waypoints.
struct record
{
	// Each array is indexed by the attribute's type number, so a test sets any value directly and
	// the page reads it back through the function tables.
	int ints[NUM_INT_TYPES];
	float floats[NUM_FLOAT_TYPES];
	vec3d vectors[NUM_VEC3D_TYPES];
	// 31 characters and the terminating zero; longer names are cut by the snprintf calls that fill
	// them.
	char strings[NUM_STRING_TYPES][32];
	void *ptrs[NUM_PTR_TYPES];
	// Used when the record is a parent on a list.
	list_root roots[NUM_LIST_TYPES];
	// Used when the record is a child: its parent and its neighbours, one set for each list, so it
	// can be on several lists at once.
	list_link links[NUM_LIST_TYPES];
};

// Only for entities of record_types. The cast is unchecked, and the session and forces hold data
// of another layout.
record *get_record(entity *en)
{
	return static_cast<record *>(en->raw);
}

// The session and the forces are the real ones.
const int record_types[] = {ENTITY_TYPE_KEYSITE, ENTITY_TYPE_GROUP, ENTITY_TYPE_HELICOPTER, ENTITY_TYPE_TASK, ENTITY_TYPE_WAYPOINT};

// Fills the function tables of one entity type so that every attribute and list leads to the
// entity's record. Values have getters only, as tests write into the record; lists have setters
// too, because linking goes through the tables.
void install_record_type(int t)
{
	// Has to come first: it fills the whole type with defaults, and the entries below replace some
	// of them.
	install_default_entity_functions(t);
	// Must be set before an entity is created, so that its raw block is large enough for a record.
	set_entity_type_data_size(t, sizeof(record));
	fn_create_local_entity[t] = [](int type, int index, const entity_argument_list *attributes) {
		entity *en = allocate_local_entity(type, index);
		set_local_entity_attributes(en, attributes);
		return en;
	};
	// The lambda's own type parameter is the attribute asked for; i only picks the table slot.
	// Nothing is captured, so one function serves all slots.
	for (int i = 0; i < NUM_INT_TYPES; i++)
		fn_get_local_entity_int_value[t][i] = [](entity *en, int type) { return get_record(en)->ints[type]; };
	for (int i = 0; i < NUM_FLOAT_TYPES; i++)
		fn_get_local_entity_float_value[t][i] = [](entity *en, int type) { return get_record(en)->floats[type]; };
	for (int i = 0; i < NUM_VEC3D_TYPES; i++)
		fn_get_local_entity_vec3d[t][i] = [](entity *en, int type, vec3d *v) { *v = get_record(en)->vectors[type]; };
	for (int i = 0; i < NUM_STRING_TYPES; i++)
		fn_get_local_entity_string[t][i] = [](entity *en, int type) -> const char * { return get_record(en)->strings[type]; };
	for (int i = 0; i < NUM_PTR_TYPES; i++)
		fn_get_local_entity_ptr_value[t][i] = [](entity *en, int type) { return get_record(en)->ptrs[type]; };
	for (int l = 0; l < NUM_LIST_TYPES; l++)
	{
		fn_get_local_entity_first_child[t][l] = [](entity *en, int list) { return get_record(en)->roots[list].first_child; };
		fn_set_local_entity_first_child[t][l] = [](entity *en, int list, entity *v) { get_record(en)->roots[list].first_child = v; };
		fn_get_local_entity_parent[t][l] = [](entity *en, int list) { return get_record(en)->links[list].parent; };
		fn_set_local_entity_parent[t][l] = [](entity *en, int list, entity *v) { get_record(en)->links[list].parent = v; };
		fn_get_local_entity_child_succ[t][l] = [](entity *en, int list) { return get_record(en)->links[list].child_succ; };
		fn_set_local_entity_child_succ[t][l] = [](entity *en, int list, entity *v) { get_record(en)->links[list].child_succ = v; };
		fn_get_local_entity_child_pred[t][l] = [](entity *en, int list) { return get_record(en)->links[list].child_pred; };
		fn_set_local_entity_child_pred[t][l] = [](entity *en, int list, entity *v) { get_record(en)->links[list].child_pred = v; };
	}
}

// Adds the record types to the fixture, with helpers that build a small world in the order the
// pages print it.
struct debug_pages_test : debug_display_test
{
	void SetUp() override
	{
		// The base starts the entity system and must run before the types are put into its tables.
		debug_display_test::SetUp();
		for (int t : record_types)
			install_record_type(t);
	}

	void TearDown() override
	{
		// The page remembers this entity between draws, and the entities are about to go.
		set_debug_display_entity(nullptr);
		if (session_entity)
		{
			// the records go by themselves: the forces let go of their keysites first
			for (entity *force = get_local_entity_first_child(session_entity, LIST_TYPE_FORCE); force;
				 force = get_local_entity_child_succ(force, LIST_TYPE_FORCE))
				set_local_entity_first_child(force, LIST_TYPE_KEYSITE_FORCE, nullptr);
			// Takes the forces along with the session. Only record entities are left for the loop
			// below.
			destroy_local_entity_family(session_entity);
		}
		for (entity *en = get_local_entity_list(); en;)
		{
			// The successor is fetched before the entity is freed, since its links cannot be read
			// afterwards.
			entity *next = get_local_entity_succ(en);
			if (std::find(std::begin(record_types), std::end(record_types), get_local_entity_type(en)) != std::end(record_types))
				free_local_entity(en);
			en = next;
		}
		// Last, because it shuts down the entity system that the steps above still use.
		debug_display_test::TearDown();
	}

	// A record of a type, last on its parent's list when it has one.
	entity *make(int type, entity *parent = nullptr, int list_type = LIST_TYPE_INVALID)
	{
		entity *en = create_local_entity(type, -1, ENTITY_ATTR_END);
		if (parent)
			link(en, list_type, parent);
		return en;
	}

	// Walks to the end of the parent's list and inserts there, so the pages list entities in the
	// order the test made them. On an empty list last is null and the child becomes the first.
	void link(entity *child, int list_type, entity *parent)
	{
		entity *last = get_local_entity_first_child(parent, list_type);
		while (last && get_local_entity_child_succ(last, list_type))
			last = get_local_entity_child_succ(last, list_type);
		insert_local_entity_into_parents_child_list(child, list_type, parent, last);
	}

	// Has to come before make_force: the new session sets session_entity, and the forces are
	// linked to that.
	entity *make_session(void)
	{
		return make(ENTITY_TYPE_SESSION);
	}

	entity *make_force(int side, int attitude)
	{
		entity *force = make(ENTITY_TYPE_FORCE, session_entity, LIST_TYPE_FORCE);
		// A force is a real entity and not a record, so its values go through the setters.
		set_local_entity_int_value(force, INT_TYPE_SIDE, side);
		set_local_entity_int_value(force, INT_TYPE_FORCE_ATTITUDE, attitude);
		return force;
	}

	// Fills only what the pages print about a keysite. The name is cut to 31 characters.
	entity *make_keysite(entity *force, const char *name, int sub_type, int state, float ammo, float fuel, int awaiting)
	{
		entity *keysite = make(ENTITY_TYPE_KEYSITE, force, LIST_TYPE_KEYSITE_FORCE);
		record *r = get_record(keysite);
		std::snprintf(r->strings[STRING_TYPE_KEYSITE_NAME], sizeof r->strings[0], "%s", name);
		r->ints[INT_TYPE_ENTITY_SUB_TYPE] = sub_type;
		r->ints[INT_TYPE_KEYSITE_USABLE_STATE] = state;
		r->ints[INT_TYPE_AWAITING_SUPPLY] = awaiting;
		r->floats[FLOAT_TYPE_AMMO_SUPPLY_LEVEL] = ammo;
		r->floats[FLOAT_TYPE_FUEL_SUPPLY_LEVEL] = fuel;
		return keysite;
	}
};

using lines_t = std::vector<std::string>;
}

TEST_F(debug_pages_test, the_keysite_page_walks_the_forces_keysites)
{
	// The heading is printed even when there are no forces to walk.
	EXPECT_EQ(draw(DEBUG_DISPLAY_PAGE_KEYSITES), lines_t{"Keysite data"});   // no session
	make_session();
	// Blue is made first, so its two keysites stand before red's in the expected lines.
	entity *blue = make_force(SIDE_BLUE_FORCE, FORCE_ATTITUDE_NORMAL), *red = make_force(SIDE_RED_FORCE, FORCE_ATTITUDE_AGGRESSIVE);
	make_keysite(blue, "Alpha Base", KEYSITE_AIRBASE, KEYSITE_USABLE_COMPLETE, 50.0f, 75.5f, 3);
	make_keysite(blue, "Depot", KEYSITE_AMMO_DUMP, KEYSITE_USABLE_BUILDING, 10.0f, 10.0f, 0);
	make_keysite(red, "Forward", KEYSITE_FARP, 7, 100.0f, 12.25f, 0x2);   // a state outside the table
	EXPECT_EQ(draw(DEBUG_DISPLAY_PAGE_KEYSITES), (lines_t{
		"Keysite data",
		"Alpha Base: KEYSITE_AIRBASE: KEYSITE_USABLE_COMPLETE",
		"     ammo 50.000000, fuel 75.500000. Awaiting 3",
		"Depot: KEYSITE_AMMO_DUMP: KEYSITE_USABLE_BUILDING",
		"     ammo 10.000000, fuel 10.000000. Awaiting 0",
		"Forward: KEYSITE_FARP: INVALID",
		"     ammo 100.000000, fuel 12.250000. Awaiting 2",
	}));
}

TEST_F(debug_pages_test, the_session_page_shows_the_date_the_forces_and_their_supplies)
{
	EXPECT_TRUE(draw(DEBUG_DISPLAY_PAGE_SESSION).empty());
	entity *s = make_session();
	// 37845 seconds after midnight, printed as 10.30:45.
	set_local_entity_float_value(s, FLOAT_TYPE_TIME_OF_DAY, 10 * 3600 + 30 * 60 + 45);
	// 3725 seconds are 1 hour, 2 minutes and 5 seconds; the elapsed days are a value of their own.
	set_local_entity_float_value(s, FLOAT_TYPE_ELAPSED_TIME_OF_DAY, 3725.0f);
	set_local_entity_int_value(s, INT_TYPE_DAY, 14);
	// Months count from 1, so 2 is February.
	set_local_entity_int_value(s, INT_TYPE_MONTH, 2);
	set_local_entity_int_value(s, INT_TYPE_YEAR, 1998);
	set_local_entity_int_value(s, INT_TYPE_ELAPSED_DAYS, 3);
	entity *blue = make_force(SIDE_BLUE_FORCE, FORCE_ATTITUDE_CAUTIOUS), *red = make_force(SIDE_RED_FORCE, FORCE_ATTITUDE_ERRATIC);
	// 30 of 40 sectors give blue 75 % of the land, and 10 of 40 give red 25 %.
	set_local_entity_int_value(blue, INT_TYPE_FORCE_SECTOR_COUNT, 30);
	set_local_entity_int_value(red, INT_TYPE_FORCE_SECTOR_COUNT, 10);
	// The supplies are averages over a side's keysites: ammo (80 + 40) / 2 = 60 and fuel (30 + 50)
	// / 2 = 40 for blue.
	make_keysite(blue, "A", KEYSITE_AIRBASE, KEYSITE_USABLE_COMPLETE, 80.0f, 30.0f, 0);
	make_keysite(blue, "B", KEYSITE_PORT, KEYSITE_USABLE_COMPLETE, 40.0f, 50.0f, 0);
	// three blue helicopters and one red, the red with a reserve of three and landing for two
	entity *helicopter = make(ENTITY_TYPE_HELICOPTER);
	// Only the category is read from the helicopter, so this one record can be counted several
	// times, for both sides.
	get_record(helicopter)->ints[INT_TYPE_FORCE_INFO_CATAGORY] = ARMED_HELICOPTER;
	for (int i = 0; i < 3; i++)
		add_entity_to_force_info(blue, helicopter);
	add_entity_to_force_info(red, helicopter);
	set_force_hardware_reserve(red, ARMED_HELICOPTER, 3);
	add_force_landing_capacity(red, ARMED_HELICOPTER, 2);

	lines_t expected = {"Date : 10.30:45 DAY_SEGMENT_TYPE_DAY 14 FEBRUARY 1998. Elapsed 3 days 1 Hrs 2 Mins 5 Secs"};
	// In the order the forces were made, each with a line for every category. All but the armed
	// helicopters stay at 0.
	for (entity *force : {blue, red})
	{
		expected.push_back(force == blue ? "side SIDE_BLUE_FORCE, attitude FORCE_ATTITUDE_CAUTIOUS" : "side SIDE_RED_FORCE, attitude FORCE_ATTITUDE_ERRATIC");
		for (int category = 0; category < NUM_FORCE_INFO_CATAGORIES; category++)
			expected.push_back(std::string("     ") + force_info_catagory_names[category] +
				(category != ARMED_HELICOPTER ? " = cur 0, res 0, cap 0" : force == blue ? " = cur 3, res 0, cap 0" : " = cur 1, res 3, cap 2"));
	}
	expected.push_back("Percentages :");
	// Blue has 3 of the 4 helicopters, 75 %. The capacity figures fit current against current plus
	// reserve: 3 of 3 is 100 % for blue, 1 of 4 is 25 % for red. Empty categories must print 0.0.
	for (int category = 0; category < NUM_FORCE_INFO_CATAGORIES; category++)
		expected.push_back(std::string("     ") + force_info_catagory_names[category] + ":" +
			(category != ARMED_HELICOPTER ? "0.0 % (0.0 % capacity)   0.0 % (0.0 % capacity)   " : "75.0 % (100.0 % capacity)   25.0 % (25.0 % capacity)   "));
	for (const char *line : {"     Land 75.0 %                   25.0 %", "Supplies", "SIDE_BLUE_FORCE     Ammo 60.000000 %     Fuel 40.0 %",
			 "SIDE_RED_FORCE     Ammo 0.000000 %     Fuel 0.0 %"})   // red has no keysites
		expected.push_back(line);
	EXPECT_EQ(draw(DEBUG_DISPLAY_PAGE_SESSION), expected);
}

TEST_F(debug_pages_test, the_entity_page_shows_the_entity_its_waypoint_and_its_group)
{
	EXPECT_TRUE(draw(DEBUG_DISPLAY_PAGE_DRONE).empty());
	entity *group = make(ENTITY_TYPE_GROUP);
	record *g = get_record(group);
	// Differs on purpose from the two helicopters linked below: the page prints both, the counted
	// members and the stored number.
	g->ints[INT_TYPE_MEMBER_COUNT] = 3;
	g->ints[INT_TYPE_ENGAGE_ENEMY] = 1;
	g->ints[INT_TYPE_GROUP_LOSSES] = 2;
	g->ints[INT_TYPE_GROUP_KILLS] = 5;
	g->floats[FLOAT_TYPE_SLEEP] = 1.5f;
	// Another member ahead of the drone, so the page has to count along the list to arrive at 2.
	make(ENTITY_TYPE_HELICOPTER, group, LIST_TYPE_MEMBER);
	entity *drone = make(ENTITY_TYPE_HELICOPTER, group, LIST_TYPE_MEMBER);
	record *d = get_record(drone);
	d->ints[INT_TYPE_ENTITY_SUB_TYPE] = 4;
	d->ints[INT_TYPE_OPERATIONAL_STATE] = OPERATIONAL_STATE_NAVIGATING;
	d->ints[INT_TYPE_DAMAGE_LEVEL] = 90;
	d->ints[INT_TYPE_FORMATION_POSITION] = 1;
	// At a height of 150 over terrain at 100 the page gives an altitude of 50.
	d->vectors[VEC3D_TYPE_POSITION] = {1000.0f, 150.0f, 2000.0f};
	d->vectors[VEC3D_TYPE_MOTION_VECTOR] = {10.0f, 0.0f, -5.5f};
	d->floats[FLOAT_TYPE_TERRAIN_ELEVATION] = 100.0f;
	// In metres per second, shown in knots: 10 becomes 19.438440 and the desired 20 becomes
	// 38.876881.
	d->floats[FLOAT_TYPE_VELOCITY] = 10.0f;
	d->floats[FLOAT_TYPE_DESIRED_VELOCITY] = 20.0f;
	d->floats[FLOAT_TYPE_VIEW_INTEREST_LEVEL] = 0.25f;
	d->floats[FLOAT_TYPE_MAIN_ROTOR_RPM] = 95.0f;
	d->floats[FLOAT_TYPE_TAIL_ROTOR_RPM] = 96.0f;

	entity *task = make(ENTITY_TYPE_TASK);
	// Linked before the drone's waypoint, so it is the one ahead of it in the task's list, and the
	// page shows it as the previous position.
	entity *previous = make(ENTITY_TYPE_WAYPOINT, task, LIST_TYPE_WAYPOINT);
	get_record(previous)->vectors[VEC3D_TYPE_POSITION] = {0.0f, 0.0f, 0.0f};
	entity *waypoint = make(ENTITY_TYPE_WAYPOINT, task, LIST_TYPE_WAYPOINT);
	record *w = get_record(waypoint);
	w->ints[INT_TYPE_ENTITY_SUB_TYPE] = WAYPOINT_NAVIGATION;
	w->ints[INT_TYPE_POSITION_TYPE] = 1;
	// Two bits are set, and each gives a criteria line of its own.
	w->ints[INT_TYPE_WAYPOINT_CRITERIA] = CRITERIA_MIN_RADIUS | CRITERIA_TRANSMIT_DATA;
	w->ints[INT_TYPE_WAYPOINT_FORMATION] = 24;
	w->ints[INT_TYPE_WAYPOINT_THIS_INDEX] = 2;
	w->ints[INT_TYPE_WAYPOINT_NEXT_INDEX] = 3;
	w->floats[FLOAT_TYPE_RADIUS] = 20.0f;
	// 300 and 400 away from the drone at the same height, so the range is 500.
	w->vectors[VEC3D_TYPE_POSITION] = {1300.0f, 150.0f, 2400.0f};
	// Makes the waypoint the drone's current one; the page finds the waypoint data through this
	// link.
	link(drone, LIST_TYPE_CURRENT_WAYPOINT, waypoint);

	set_debug_display_entity(drone);
	char heading[20];
	// The index is given out at run time, so the headings are built from the entities.
	std::snprintf(heading, sizeof heading, "Drone data (%d)", get_local_entity_index(drone));
	char group_heading[20];
	std::snprintf(group_heading, sizeof group_heading, "Group data (%d)", get_local_entity_index(group));
	EXPECT_EQ(draw(DEBUG_DISPLAY_PAGE_DRONE), (lines_t{
		heading,
		"   Type = ENTITY_TYPE_HELICOPTER",
		"   Sub type = 4",
		"   Position = 1000.000000, 150.000000, 2000.000000, alt 50.000000 el 100.000000",
		"   Heading = 0.000000, Pitch = 0.000000, Roll = 0.000000",
		"   Velocity = 19.438440 kts ( 10.00, 0.00, -5.50 )",
		"   Desired Velocity = 38.876881",
		"   Operational state = OPERATIONAL_STATE_NAVIGATING",
		"   Damage Level = 90",
		"   Formation position = 1",
		"   Interest level = 0.250000",
		"   Rotor rpm = 95.000000 (main), 96.000000 (tail)",
		"Waypoint data",
		"   Sub type = WAYPOINT_NAVIGATION, Position type = 1",
		"   Previous position = 0.000000, 0.000000, 0.000000",
		"   Current position = 1300.000000, 150.000000, 2400.000000",
		"   Criteria CRITERIA_MIN_RADIUS",
		"   Criteria CRITERIA_TRANSMIT_DATA",
		"   Terrain check = 0",
		"   Velocity = 0.000000 kts",
		"   Formation = 24",
		"   Radius = 20.000000",
		"   Index = 2, next index = 3",
		"   Range = 500.000000",
		group_heading,
		"   Members = 2 (member count 3)",
		"   Sleep timer = 1.500000",
		"   engage enemy 1 (losses 2 kills 5)",
	}));

	// A destroyed entity leaves the page empty.
	delete_local_entity_from_parents_child_list(drone, LIST_TYPE_MEMBER);
	// Off its lists before it is freed, or the group and the waypoint would still point at it.
	delete_local_entity_from_parents_child_list(drone, LIST_TYPE_CURRENT_WAYPOINT);
	free_local_entity(drone);
	EXPECT_TRUE(draw(DEBUG_DISPLAY_PAGE_DRONE).empty());
}

TEST_F(debug_pages_test, the_task_stack_page_shows_the_players_group_tasks)
{
	EXPECT_EQ(draw(DEBUG_DISPLAY_PAGE_TASK_STACK), lines_t{"No Group"});   // no gunship
	entity *group = make(ENTITY_TYPE_GROUP);
	// Set on the group but printed under each of its tasks, so both tasks below show the mode
	// Busy.
	get_record(group)->ints[INT_TYPE_GROUP_MODE] = GROUP_MODE_BUSY;
	gunship = make(ENTITY_TYPE_HELICOPTER);
	EXPECT_EQ(draw(DEBUG_DISPLAY_PAGE_TASK_STACK), lines_t{"No Group"});   // a gunship of no group
	// With a group the page has its heading, even while the stack is empty.
	link(gunship, LIST_TYPE_MEMBER, group);
	EXPECT_EQ(draw(DEBUG_DISPLAY_PAGE_TASK_STACK), (lines_t{"Task stack data", "No Tasks"}));

	entity *base = make(ENTITY_TYPE_KEYSITE);
	std::snprintf(get_record(base)->strings[STRING_TYPE_KEYSITE_NAME], 32, "Home");
	// Gives the base line: the page names the keysite that the gunship belongs to.
	link(gunship, LIST_TYPE_KEYSITE_MEMBER, base);
	entity *strike = make(ENTITY_TYPE_TASK, group, LIST_TYPE_TASK_STACK);
	record *t = get_record(strike);
	t->ints[INT_TYPE_ENTITY_SUB_TYPE] = TASK_DEEP_STRIKE;
	t->ints[INT_TYPE_LIST_TYPE] = LIST_TYPE_ASSIGNED_AIR_TASK;
	t->ints[INT_TYPE_PLAYER_TASK] = 1;
	// 3725 seconds left, printed as 01 hrs 02 mins 05 secs. The landing task keeps a timer of 0
	// and prints as expired.
	t->floats[FLOAT_TYPE_STOP_TIMER] = 3725.0f;
	t->floats[FLOAT_TYPE_SLEEP] = 2.5f;
	// Only this task is put on the update list, so the line with the sleep timer appears once, for
	// the strike.
	link(strike, LIST_TYPE_UPDATE, get_update_entity());
	entity *waypoint = make(ENTITY_TYPE_WAYPOINT, strike, LIST_TYPE_WAYPOINT);
	get_record(waypoint)->ints[INT_TYPE_ENTITY_SUB_TYPE] = WAYPOINT_TARGET;
	get_record(waypoint)->ints[INT_TYPE_WAYPOINT_THIS_INDEX] = 1;
	// A set of bits printed in hexadecimal. The matching value for members that reached the
	// waypoint is left at 0.
	get_record(waypoint)->ints[INT_TYPE_MEMBERS_PURSUING] = 0x5;
	link(gunship, LIST_TYPE_CURRENT_WAYPOINT, waypoint);   // its time has passed: nothing left
	// Linked to the strike and not to the group's stack, so it appears as a dependent inside the
	// strike's data and gets no block of its own.
	entity *dependent = make(ENTITY_TYPE_TASK, strike, LIST_TYPE_TASK_DEPENDENT);
	entity *landing = make(ENTITY_TYPE_TASK, group, LIST_TYPE_TASK_STACK);
	get_record(landing)->ints[INT_TYPE_ENTITY_SUB_TYPE] = TASK_LANDING;
	// The strike's value is left at 0, which prints as TASK_TERMINATED_IN_PROGRESS, so the two
	// tasks cover two names.
	get_record(landing)->ints[INT_TYPE_TASK_TERMINATED] = TASK_TERMINATED_STOP_TIME_REACHED;
	get_record(landing)->ints[INT_TYPE_LIST_TYPE] = LIST_TYPE_COMPLETED_AIR_TASK;

	char strike_line[60], dependent_line[60], landing_line[60];
	std::snprintf(strike_line, sizeof strike_line, "ENTITY_TYPE_TASK (%d): sub type TASK_DEEP_STRIKE", get_local_entity_index(strike));
	std::snprintf(dependent_line, sizeof dependent_line, "   Dependent ENTITY_TYPE_TASK (%d)", get_local_entity_index(dependent));
	std::snprintf(landing_line, sizeof landing_line, "ENTITY_TYPE_TASK (%d): sub type TASK_LANDING", get_local_entity_index(landing));
	// The countdown stands above the page's heading, and each task has its waypoints before its
	// data. The landing has neither waypoints nor dependents, so those lines are absent.
	EXPECT_EQ(draw(DEBUG_DISPLAY_PAGE_TASK_STACK), (lines_t{
		"Waypoint countdown 00 hrs 00 mins 00 secs",
		"Task stack data",
		"   Base Home",
		strike_line,
		"   Waypoint 1 WAYPOINT_TARGET: pursuing 0x5, reached 0x0",
		"Task data",
		dependent_line,
		"   Time till stop = 01 hrs 02 mins 05 secs",
		"   Assigned list LIST_TYPE_ASSIGNED_AIR_TASK, terminated TASK_TERMINATED_IN_PROGRESS",
		"   Player task 1",
		"   Group mode Busy",
		"ON UPDATE LIST (sleep timer 2.50)",
		landing_line,
		"Task data",
		"   Time till stop = Expired...",
		"   Assigned list LIST_TYPE_COMPLETED_AIR_TASK, terminated TASK_TERMINATED_STOP_TIME_REACHED",
		"   Player task 0",
		"   Group mode Busy",
	}));
	// The update entity is not one of the records. TearDown frees the strike without unlinking it,
	// so it must leave that list here.
	delete_local_entity_from_parents_child_list(strike, LIST_TYPE_UPDATE);
}

TEST_F(debug_pages_test, every_page_continues_below_the_one_before)
{
	make_session();
	make_keysite(make_force(SIDE_BLUE_FORCE, FORCE_ATTITUDE_NORMAL), "K", KEYSITE_FARP, KEYSITE_USABLE_COMPLETE, 1.0f, 2.0f, 0);
	// The task stack must stay last: with no gunship it prints a single line, and the line height
	// is taken from it below.
	const int pages[] = {DEBUG_DISPLAY_PAGE_KEYSITES, DEBUG_DISPLAY_PAGE_SESSION, DEBUG_DISPLAY_PAGE_TASK_STACK};
	lines_t alone;
	// Draws each page by itself and joins the lines in the order in which the pages are expected
	// to follow one another.
	for (int page : pages)
	{
		lines_t page_lines = draw(page);
		alone.insert(alone.end(), page_lines.begin(), page_lines.end());
	}
	// Measured after the last draw of the loop, so it is the height of that page alone.
	const float line_height = get_debug_display_y();   // one line: "No Group"
	lines.clear();
	for (int page : pages)
		debug_display_page_flags[page] = 1;
	draw_debug_display();
	// Drawn together, the pages must give the same lines as they did one by one, in the same
	// order.
	EXPECT_EQ(lines, alone);
	// The end position counts every line once, so no page starts over at the top or leaves a gap
	// after the one before.
	EXPECT_FLOAT_EQ(get_debug_display_y(), line_height * (float)alone.size());
}
