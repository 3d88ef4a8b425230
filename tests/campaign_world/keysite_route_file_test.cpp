// Keysite route files and route files: what the parser keeps, the world they make, the
// landing route check, and the files it refuses.

#include <gtest/gtest.h>

#include <filesystem>

#include "source/ai/ai_warnings.h"
#include "source/ai/keysite_route_file.h"
#include "source/entity/special/group/formation.h"
#include "source/entity/special/keysite/keysite_names.h"
#include "source/entity/special/landing/landing.h"
#include "source/entity/special/task/task_names.h"
#include "source/entity/special/waypoint/waypoint_names.h"
#include "source/misc/file_tag.h"
#include "tests/campaign_world/campaign_world_fixture.h"

namespace {

// Runs the keysite route parser over a string held in memory. The stream reads straight out of the
// local copy, so the copy has to outlive it, and the name test.dat is what the refusal tests look
// for in the messages.
std::vector<keysite_route_record> parse_text(const std::string &text)
{
	std::vector<char> copy(text.begin(), text.end());
	// The extra zero keeps the buffer from being empty, so data() points at a real byte even for
	// an empty text. The size handed to fmemopen leaves it out, so the parser meets the end of the
	// file right after the last character.
	copy.push_back(0);
	FILE *file = fmemopen(copy.data(), text.size(), "r");
	std::vector<keysite_route_record> records;
	try
	{
		records = parse_keysite_route_file(file, "test.dat");
	}
	catch (...)
	{
		// A refused text arrives here as an exception. The stream is closed first and the same
		// exception is passed on, so the refusal tests can still see its message.
		std::fclose(file);
		throw;
	}
	std::fclose(file);
	return records;
}

// The same wrapper for the route file parser, with test.rt as the name to look for in its
// messages.
std::vector<route_file_route> parse_route_text(const std::string &text)
{
	std::vector<char> copy(text.begin(), text.end());
	copy.push_back(0);
	FILE *file = fmemopen(copy.data(), text.size(), "r");
	std::vector<route_file_route> routes;
	try
	{
		routes = parse_route_file(file, "test.rt");
	}
	catch (...)
	{
		std::fclose(file);
		throw;
	}
	std::fclose(file);
	return routes;
}

// A waypoint in FORMATION_1 whose offset differs from zero in z alone. The last three values are
// fixed filler, so a test built on this varies nothing but type and place.
route_file_waypoint wp(int type, float z = 0.0f)
{
	return {type, FORMATION_1, {0.0f, 0.0f, z}, 0, 10.0f, 20.0f};
}

// A route as the file keeps it: the given waypoints in the file's order.
route_file_route file_route(int task_type, std::vector<int> file_order)
{
	route_file_route r{task_type, {}};
	float z = 0.0f;
	// z is stepped before it is used, so three waypoints lie at 100, 200 and 300 and no two share
	// a place.
	for (int type : file_order)
		r.waypoints.push_back(wp(type, z += 100.0f));
	return r;
}

// Routes that pass for a landing of any type (helicopter form).
std::vector<route_file_route> good_helicopter_routes(void)
{
	// Each route is listed end first, so LANDED, TAKEN_OFF and LOOP stand at the front here and
	// come last once the route is in the world. The terrain test edits element 0, waypoint 2, so
	// the landing route has to stay first and keep three waypoints.
	return {file_route(TASK_LANDING, {WAYPOINT_LANDED, WAYPOINT_NAVIGATION, WAYPOINT_NAVIGATION}),
		file_route(TASK_TAKEOFF, {WAYPOINT_TAKEN_OFF, WAYPOINT_NAVIGATION}),
		file_route(TASK_LANDING_HOLDING, {WAYPOINT_LOOP, WAYPOINT_NAVIGATION}),
		file_route(TASK_TAKEOFF_HOLDING, {WAYPOINT_LOOP, WAYPOINT_APPROACH})};
}

// A blank record of the given kind. Side -1 stands for no side of its own, since zero would be
// read as a value, and the scaling is set to 1 because zero-filling would leave a size of nothing.
keysite_route_record rec(int kind)
{
	keysite_route_record r{};
	r.kind = kind;
	r.side = -1;
	r.scaling = {1.0f, 1.0f, 1.0f};
	return r;
}

// The smallest complete keysite: element 0 is the keysite, 1 its traffic route and 2 its end.
// Tests rely on these places: inserting at begin() + 2 puts a building inside the keysite, and
// changing records[1].text swaps the route file. The count becomes the landing's number of sites.
std::vector<keysite_route_record> one_keysite(int landing_type, const char *route_file, int count = 4)
{
	keysite_route_record k = rec(KEYSITE_ROUTE_RECORD_KEYSITE);
	k.sub_type = KEYSITE_FARP;
	k.text = "Forward base two";
	k.side = SIDE_RED_FORCE;
	k.position = {5000.0f, 0.0f, 6000.0f};
	keysite_route_record l = rec(KEYSITE_ROUTE_RECORD_TRAFFIC_ROUTE);
	l.sub_type = landing_type;
	l.count = count;
	l.text = route_file;
	return {k, l, rec(KEYSITE_ROUTE_RECORD_KEYSITE_END)};
}

struct KeysiteRouteFileTest : CampaignWorldTest
{
	// Goes through a real file, so the writer, the parser and the world building are exercised
	// together. The route file that the records name has to be written under route/ before this is
	// called, or the load ends in a fatal error.
	void load(const std::vector<keysite_route_record> &records)
	{
		const std::string path = write("keysite.dat", write_keysite_route_file_text(records));
		load_keysite_route_file_in_folder(path.c_str(), folder.c_str());
	}

	// Follows the task's waypoint list in the world's order, which is the reverse of the order in
	// the route file.
	std::vector<int> route_types(entity *task)
	{
		std::vector<int> types;
		for (entity *w = get_local_entity_first_child(task, LIST_TYPE_WAYPOINT); w; w = get_local_entity_child_succ(w, LIST_TYPE_WAYPOINT))
			types.push_back(get_local_entity_int_value(w, INT_TYPE_ENTITY_SUB_TYPE));
		return types;
	}
};

TEST_F(KeysiteRouteFileTest, WrittenRecordsParseBackAsWritten)
{
	std::vector<keysite_route_record> records = one_keysite(LANDING_HELICOPTER, "HELICOP.RT", 5);
	keysite_route_record b = rec(KEYSITE_ROUTE_RECORD_BUILDING);
	b.object = 89;
	b.heading = 1.5707964f;
	b.position = {10.0f, 0.0f, -20.0f};
	b.has_regen = 1;
	b.regen_type = 2;
	b.regen_frequency = 300.0f;
	// The building goes in before the keysite's end, which gives the order keysite, traffic route,
	// building, end. The copy appended afterwards lies outside the keysite at index 4, and that is
	// why the checks below skip from 2 to 4.
	records.insert(records.begin() + 2, b);
	keysite_route_record outside = b;
	outside.has_regen = 0;
	outside.side = SIDE_BLUE_FORCE;
	records.push_back(outside);

	const std::vector<keysite_route_record> read = parse_text(write_keysite_route_file_text(records));
	ASSERT_EQ(read.size(), records.size());
	EXPECT_EQ(read[0].sub_type, KEYSITE_FARP);
	EXPECT_EQ(read[0].text, "Forward base two");
	EXPECT_EQ(read[0].side, SIDE_RED_FORCE);
	EXPECT_EQ(read[1].sub_type, LANDING_HELICOPTER);
	EXPECT_EQ(read[1].count, 5);
	EXPECT_EQ(read[1].text, "HELICOP.RT");
	EXPECT_EQ(read[2].object, 89);
	// The value is a quarter turn in radians. The trip through text may change it by up to a
	// thousandth.
	EXPECT_NEAR(read[2].heading, 1.5707964f, 1e-3f);
	EXPECT_EQ(read[2].has_regen, 1);
	EXPECT_EQ(read[2].regen_type, 2);
	EXPECT_FLOAT_EQ(read[2].regen_frequency, 300.0f);
	// A building inside a keysite may leave its side unset, and that has to come back as -1 and
	// not as some real side.
	EXPECT_EQ(read[2].side, -1);
	EXPECT_EQ(read[4].side, SIDE_BLUE_FORCE);
	EXPECT_EQ(read[4].has_regen, 0);
}

TEST_F(KeysiteRouteFileTest, FilesWithoutTheirEndOrWithBadCountsAreRefusedNamingTheFile)
{
	const std::string whole = write_keysite_route_file_text(one_keysite(LANDING_HELICOPTER, "HELICOP.RT"));
	// cut anywhere before the END tag: the parser stops with a message, never loops
	const std::size_t end = whole.rfind(":END");
	// The cut at 0 gives an empty text, the middle two usually break off inside a record, and the
	// last keeps the records whole and drops just the closing tag. The search for :END does not
	// match inside :KEYSITE_END, where an underscore comes before END.
	for (std::size_t cut : {std::size_t(0), whole.size() / 3, whole.size() / 2, end})
		EXPECT_FATAL(parse_text(whole.substr(0, cut)), "test.dat");
	EXPECT_FATAL(parse_text(":TRAFFIC_ROUTE :TYPE LANDING_GROUND :COUNT 33 :FILENAME X.RT\n:END\n"), "site count");
	// There is neither an ENDIF nor an END here, so the text runs out whether the condition holds
	// or not.
	EXPECT_FATAL(parse_text(":IF TRAINING1_LEVEL = 1\n:KEYSITE KEYSITE_FARP\n"), "test.dat");
	EXPECT_FATAL(parse_route_text(":ROUTE :TYPE TASK_LANDING :COUNT -1\n:END\n"), "waypoint count");
	// This number still fits a 32-bit int, so it reads as a valid count and has to be refused for
	// its size, before room is made for that many waypoints.
	EXPECT_FATAL(parse_route_text(":ROUTE :TYPE TASK_LANDING :COUNT 2000000000\n:END\n"), "waypoint count");
	// Three waypoints are promised and the text stops within the first.
	EXPECT_FATAL(parse_route_text(":ROUTE :TYPE TASK_LANDING :COUNT 3 :TYPE WAYPOINT_LANDED"), "test.rt");
	EXPECT_FATAL(parse_text(":KEYSITE KEYSITE_NOWHERE\n:END\n"), "unrecognised tag KEYSITE_NOWHERE");
}

TEST_F(KeysiteRouteFileTest, AFailingIfSkipsToTheFirstEndif)
{
	int level = 0;
	// The registry is given the address of a local variable. Changing level below therefore
	// changes what the next parse sees, without registering again.
	register_file_tag_variable("TEST_LEVEL", &level);
	const std::string text =
		":IF TEST_LEVEL = 1\n:KEYSITE_END\n:IF TEST_LEVEL = 0\n:KEYSITE_END\n:ENDIF\n:KEYSITE_END\n:ENDIF\n:KEYSITE_END\n:END\n";
	// the inner block's ENDIF ends the outer skip: the two KEYSITE_END after it are read
	EXPECT_EQ(parse_text(text).size(), 2u);
	// Now the outer block is read: its first KEYSITE_END counts, the inner IF fails and skips one,
	// and the two after the inner ENDIF count as well, three in all.
	level = 1;
	EXPECT_EQ(parse_text(text).size(), 3u);
	// The variable dies with this test, so its address must not stay registered for later ones.
	unregister_file_tag_variable("TEST_LEVEL");
}

TEST_F(KeysiteRouteFileTest, RoutesAreReadFromTheirEndToTheirStart)
{
	const std::vector<route_file_route> routes = {file_route(TASK_LANDING,
		{WAYPOINT_LANDED, WAYPOINT_TOUCH_DOWN, WAYPOINT_NAVIGATION, WAYPOINT_NAVIGATION})};
	const std::string text = write_route_file_text(routes);
	const std::vector<route_file_route> read = parse_route_text(text);
	ASSERT_EQ(read.size(), 1u);
	ASSERT_EQ(read[0].waypoints.size(), 4u);
	// The parser leaves the file's order alone, with LANDED still in front. The turning round
	// happens when the world is built, which the second half of this test checks.
	EXPECT_EQ(read[0].waypoints[0].type, WAYPOINT_LANDED);

	// a fixed-wing landing: the route becomes NAVIGATION, NAVIGATION, TOUCH_DOWN, LANDED and passes
	write(std::string("route/FIXED_W.RT"), text);
	load(one_keysite(LANDING_FIXED_WING, "FIXED_W.RT"));
	entity *force = get_local_force_entity(SIDE_RED_FORCE);
	entity *keysite = get_local_entity_first_child(force, LIST_TYPE_KEYSITE_FORCE);
	ASSERT_NE(keysite, nullptr);
	// The landing types are a bit mask with one bit per type, so equality also shows that no other
	// landing was made.
	EXPECT_EQ(get_local_entity_int_value(keysite, INT_TYPE_LANDING_TYPES), 1 << LANDING_FIXED_WING);
	entity *landing = get_keysite_landing_entity(keysite, LANDING_FIXED_WING);
	ASSERT_NE(landing, nullptr);
	// Four is the count that one_keysite puts in the traffic route when the caller gives none.
	EXPECT_EQ(get_local_entity_int_value(landing, INT_TYPE_TOTAL_LANDING_SITES), 4);
	EXPECT_EQ(route_types(get_landing_route_task(landing, TASK_LANDING)),
		(std::vector<int>{WAYPOINT_NAVIGATION, WAYPOINT_NAVIGATION, WAYPOINT_TOUCH_DOWN, WAYPOINT_LANDED}));
}

TEST_F(KeysiteRouteFileTest, TheRouteCheckRefusesMisplacedWaypoints)
{
	// Waypoints are listed in the file's order, so read each row backwards to follow the route.
	// NAVIGATION, LANDED, TOUCH_DOWN is flown as TOUCH_DOWN, LANDED, NAVIGATION, which is why the
	// complaint is about a waypoint after Landed.
	const struct
	{
		// The type picks the rules. A TOUCH_DOWN before LANDED is required for a fixed-wing
		// landing, while in a helicopter route the same waypoint counts as a non nav one.
		int landing_type;
		route_file_route route;
		const char *message;   // null: passes
	} cases[] = {
		{LANDING_FIXED_WING, file_route(TASK_LANDING, {WAYPOINT_LANDED, WAYPOINT_TOUCH_DOWN, WAYPOINT_NAVIGATION}), nullptr},
		{LANDING_FIXED_WING, file_route(TASK_LANDING, {WAYPOINT_LANDED, WAYPOINT_TOUCH_DOWN, WAYPOINT_TOUCH_DOWN}),
			"Incorrect number of Touch down waypoints"},
		{LANDING_FIXED_WING, file_route(TASK_LANDING, {WAYPOINT_LANDED, WAYPOINT_NAVIGATION}), "Incorrect number of Touch down waypoints"},
		{LANDING_FIXED_WING, file_route(TASK_LANDING, {WAYPOINT_LANDED, WAYPOINT_TOUCH_DOWN, WAYPOINT_APPROACH}), "Non nav waypoint in route"},
		{LANDING_FIXED_WING, file_route(TASK_LANDING, {WAYPOINT_NAVIGATION, WAYPOINT_LANDED, WAYPOINT_TOUCH_DOWN}),
			"Waypoint present after Landed waypoint"},
		{LANDING_FIXED_WING, file_route(TASK_LANDING, {WAYPOINT_TOUCH_DOWN}), "Landed waypoint not in correct place"},
		{LANDING_FIXED_WING, file_route(TASK_TAKEOFF, {WAYPOINT_TAKEN_OFF, WAYPOINT_LIFT_OFF, WAYPOINT_START_UP}), nullptr},
		{LANDING_FIXED_WING, file_route(TASK_TAKEOFF, {WAYPOINT_TAKEN_OFF, WAYPOINT_START_UP}), "Incorrect number of Lift off waypoints"},
		{LANDING_FIXED_WING, file_route(TASK_TAKEOFF, {WAYPOINT_LIFT_OFF}), "Taken off waypoint not in correct place"},
		{LANDING_HELICOPTER, file_route(TASK_LANDING, {WAYPOINT_NAVIGATION, WAYPOINT_NAVIGATION}), "Landed waypoint not in correct place"},
		{LANDING_HELICOPTER, file_route(TASK_LANDING, {WAYPOINT_LANDED, WAYPOINT_TOUCH_DOWN}), "Non nav waypoint in route"},
		{LANDING_GROUND, file_route(TASK_TAKEOFF, {WAYPOINT_TAKEN_OFF, WAYPOINT_LANDED}), "takeoff route. Non nav waypoint in route"},
		{LANDING_SEA, file_route(TASK_TAKEOFF, {WAYPOINT_NAVIGATION}), "Taken off waypoint not in correct place"},
		// a holding route's last waypoint (the file's first) must loop; the others may be anything
		{LANDING_GROUND, file_route(TASK_LANDING_HOLDING, {WAYPOINT_LOOP, WAYPOINT_LANDED, WAYPOINT_TOUCH_DOWN}), nullptr},
		{LANDING_GROUND, file_route(TASK_TAKEOFF_HOLDING, {WAYPOINT_NAVIGATION, WAYPOINT_LOOP}), "Loop waypoint not in correct place"},
	};
	int n = 0;
	for (const auto &c : cases)
	{
		// The trace takes the number before the next line raises it, so a failure reports the
		// index of its row in the table.
		SCOPED_TRACE(n);
		// A file name for each row, R0.RT, R1.RT and so on, keeps a case from reading the route of
		// an earlier one.
		const std::string name = "R" + std::to_string(n++) + ".RT";
		write("route/" + name, write_route_file_text({c.route}));
		if (c.message)
			EXPECT_FATAL(load(one_keysite(c.landing_type, name.c_str())), c.message);
		else
			EXPECT_NO_THROW(load(one_keysite(c.landing_type, name.c_str())));
	}
}

TEST_F(KeysiteRouteFileTest, AHelicopterLandingGetsItsFourRoutesAndTheirTerrainChecks)
{
	write("route/HELICOP.RT", write_route_file_text(good_helicopter_routes()));
	std::vector<keysite_route_record> records = one_keysite(LANDING_HELICOPTER, "HELICOP.RT", 5);
	// a waypoint far above the world's top comes down to it
	std::vector<route_file_route> high = good_helicopter_routes();
	// Waypoint 2 is the file's last and so the first one flown. That is why its height shows up in
	// heights[0] below.
	high[0].waypoints[2].offset.y = 70000.0f;
	write("route/HIGH.RT", write_route_file_text(high));
	records[1].text = "HIGH.RT";
	load(records);
	entity *keysite = get_local_entity_first_child(get_local_force_entity(SIDE_RED_FORCE), LIST_TYPE_KEYSITE_FORCE);
	entity *landing = get_keysite_landing_entity(keysite, LANDING_HELICOPTER);
	ASSERT_NE(landing, nullptr);
	EXPECT_EQ(get_local_entity_int_value(keysite, INT_TYPE_SIDE), SIDE_RED_FORCE);
	// The routes are fetched by task type, so this shows that each of the four in the file ended
	// up under its own task.
	for (int task : {TASK_LANDING, TASK_TAKEOFF, TASK_LANDING_HOLDING, TASK_TAKEOFF_HOLDING})
		EXPECT_FALSE(route_types(get_landing_route_task(landing, task)).empty()) << task;

	// the landing route: only its first waypoint (the file's last) is held to the terrain
	std::vector<int> checks;
	std::vector<float> heights;
	for (entity *w = get_landing_route_first_waypoint(landing, TASK_LANDING); w; w = get_local_entity_child_succ(w, LIST_TYPE_WAYPOINT))
	{
		checks.push_back(get_local_entity_int_value(w, INT_TYPE_TERRAIN_CHECK));
		vec3d p;
		get_local_entity_vec3d(w, VEC3D_TYPE_POSITION, &p);
		heights.push_back(p.y);
		EXPECT_EQ(get_local_entity_int_value(w, INT_TYPE_POSITION_TYPE), 1);
	}
	// The route is flown NAVIGATION, NAVIGATION, LANDED, so the flag sits on the end farthest from
	// the landing.
	EXPECT_EQ(checks, (std::vector<int>{1, 0, 0}));
	EXPECT_FLOAT_EQ(heights[0], maximum_map_y);
	// the take-off route: only its last waypoint (the file's first)
	checks.clear();
	for (entity *w = get_landing_route_first_waypoint(landing, TASK_TAKEOFF); w; w = get_local_entity_child_succ(w, LIST_TYPE_WAYPOINT))
		checks.push_back(get_local_entity_int_value(w, INT_TYPE_TERRAIN_CHECK));
	// Flown as NAVIGATION, TAKEN_OFF, so here too the flag is on the outer end, which for a
	// take-off is the last waypoint.
	EXPECT_EQ(checks, (std::vector<int>{0, 1}));
}

TEST_F(KeysiteRouteFileTest, BuildingsJoinTheirKeysiteAndARegenWithoutItsLandingIsWarnedOf)
{
	write("route/HELICOP.RT", write_route_file_text(good_helicopter_routes()));
	std::vector<keysite_route_record> records = one_keysite(LANDING_HELICOPTER, "HELICOP.RT");
	keysite_route_record b = rec(KEYSITE_ROUTE_RECORD_BUILDING);
	b.object = 89;
	b.position = {100.0f, 0.0f, 50.0f};
	b.has_regen = 1;
	b.regen_type = 3;   // ground: this keysite has no ground landing
	b.regen_frequency = 100.0f;
	records.insert(records.begin() + 2, b);
	// The count runs on across loads, so the test compares it with its value from before and not
	// with zero.
	const int warnings = get_ai_warning_count();
	load(records);
	EXPECT_EQ(get_ai_warning_count(), warnings + 1);
	// The mismatch is a warning and not a fatal error: the load goes on, and the checks below find
	// the building in place.
	EXPECT_NE(std::string(get_last_ai_warning()).find("without a matching landing"), std::string::npos);
	entity *keysite = get_local_entity_first_child(get_local_force_entity(SIDE_RED_FORCE), LIST_TYPE_KEYSITE_FORCE);
	// Buildings do not hang from the keysite directly. They are members of a group, and the group
	// is the keysite's child.
	entity *buildings = get_local_entity_first_child(keysite, LIST_TYPE_GROUP);
	ASSERT_NE(buildings, nullptr);
	entity *site = get_local_entity_first_child(buildings, LIST_TYPE_MEMBER);
	ASSERT_NE(site, nullptr);
	EXPECT_EQ(get_local_entity_type(site), ENTITY_TYPE_SITE);
	vec3d p;
	get_local_entity_vec3d(site, VEC3D_TYPE_POSITION, &p);
	// A building's position in the file is an offset from its keysite: 5000 + 100 in x and 6000 +
	// 50 in z.
	EXPECT_FLOAT_EQ(p.x, 5100.0f);
	EXPECT_FLOAT_EQ(p.z, 6050.0f);
	// The building's record has side -1, so the side seen here is the keysite's.
	EXPECT_EQ(get_local_entity_int_value(site, INT_TYPE_SIDE), SIDE_RED_FORCE);
}

TEST_F(KeysiteRouteFileTest, AMissingRouteFileIsFatal)
{
	// The keysite file itself is written and sound. The message has to name the route file it asks
	// for, so that a reader knows which of the two is missing.
	EXPECT_FATAL(load(one_keysite(LANDING_HELICOPTER, "NOWHERE.RT")), "NOWHERE.RT");
}

}  // namespace
