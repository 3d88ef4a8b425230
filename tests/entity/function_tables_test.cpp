// The function tables: what each family gives for a type that lacks an attribute, the
// fatal defaults and their texts, the client/server forms, and the refill at a restart.

#include "source/entity/entity_types.h"
#include "tests/entity/entity_fixture.h"

#include <cmath>
#include <cstring>
#include <iterator>
#include <set>

#include "engine/3d/3d_object_names.h"
#include "tests/support/test_support.h"

namespace {

using FunctionTables = EntityTest;

// Reads one attribute family after another through its getters on an entity whose type has none of
// the attributes asked for, then tries the setters. Outputs passed by pointer start with values
// that differ from the expected default, so a getter that writes nothing is caught.
TEST_F(FunctionTables, AttributesATypeLacksReadAsTheirFamilysDefault)
{
	entity *owner = create_test_owner();

	// The last row names its type by arithmetic, as the one numbered just before
	// INT_TYPE_Z_SECTOR. What it covers therefore depends on the order of that enumeration, and
	// inserting a type there changes the row.
	struct int_case { int type, value; } ints[] = {
		{INT_TYPE_ALIVE, 0}, {INT_TYPE_DAY_SEGMENT_TYPE, 1}, {INT_TYPE_STRATEGY, 3},
		{INT_TYPE_WEAPON_SMOKE_TRAIL_TYPE, -1}, {INT_TYPE_X_SECTOR, 0}, {INT_TYPE_Z_SECTOR, 0}, {INT_TYPE_Z_SECTOR - 1, 0},
	};
	for (const int_case &c : ints)
		EXPECT_EQ(get_local_entity_int_value(owner, c.type), c.value) << int_type_names[c.type];

	EXPECT_EQ(get_local_entity_float_value(owner, FLOAT_TYPE_MAX_3D_OBJECT_VISUAL_RANGE), 5000.0f);
	EXPECT_EQ(get_local_entity_float_value(owner, FLOAT_TYPE_HEADING), 0.0f);
	EXPECT_EQ(get_local_entity_char_value(owner, CHAR_TYPE_TAG), '?');
	EXPECT_EQ(get_local_entity_char_value(owner, CHAR_TYPE_VALUE), ' ');
	EXPECT_EQ(get_local_entity_ptr_value(owner, PTR_TYPE_INSTANCE_3D_OBJECT), nullptr);
	EXPECT_EQ(get_local_entity_attitude_matrix_ptr(owner), nullptr);

	matrix3x3 m;
	// The 0x55 pattern is no identity matrix, so the check below passes only if the getter writes
	// the matrix itself.
	std::memset(m, 0x55, sizeof(m));
	get_local_entity_attitude_matrix(owner, m);
	EXPECT_TRUE(check_identity_matrix3x3(m));
	// Left untouched, the three angles would sum to 27, so the zero below shows that the getter
	// wrote to them.
	float heading = 9.0f, pitch = 9.0f, roll = 9.0f;
	get_local_entity_attitude_angles(owner, &heading, &pitch, &roll);
	EXPECT_EQ(heading + pitch + roll, 0.0f);

	// the names callers print are never null
	struct string_case { int type; const char *text; } strings[] = {
		{STRING_TYPE_EASY_DISPLAY_NAME, "UNKNOWN"}, {STRING_TYPE_FULL_NAME, "Unknown"}, {STRING_TYPE_GROUP_CALLSIGN, "Unknown"},
		{STRING_TYPE_GROUP_SHORT_NAME, "Unknown"}, {STRING_TYPE_HUD_NAME, "Unknown"}, {STRING_TYPE_KEYSITE_NAME, ""},
		{STRING_TYPE_LONG_DISPLAY_NAME, "UNKNOWN"}, {STRING_TYPE_PILOT_MESSAGE, ""}, {STRING_TYPE_PILOTS_NAME, ""},
		{STRING_TYPE_PLAYERS_NAME, "Anonymous"}, {STRING_TYPE_SHORT_DISPLAY_NAME, "UNKNOWN"},
	};
	for (const string_case &c : strings)
	{
		const char *text = get_local_entity_string(owner, c.type);
		// A null text ends the test here, with the name of the string type in the message, before
		// the comparison is reached.
		ASSERT_NE(text, nullptr) << string_type_names[c.type];
		EXPECT_STREQ(text, c.text) << string_type_names[c.type];
	}

	// By the formula tested further down, 32767.5 is the middle of a map 65536 units long on that
	// axis: (65536 - 1) / 2. Three direction vectors default to unit length along z, and the
	// weapon-to-target one points the other way.
	struct vec3d_case { int type; vec3d value; } vectors[] = {
		{VEC3D_TYPE_MOTION_VECTOR, {0, 0, 1}}, {VEC3D_TYPE_WEAPON_VECTOR, {0, 0, 1}}, {VEC3D_TYPE_WEAPON_TO_TARGET_VECTOR, {0, 0, -1}},
		{VEC3D_TYPE_START_POSITION, {32767.5f, 0, 32767.5f}}, {VEC3D_TYPE_STOP_POSITION, {32767.5f, 0, 32767.5f}},
		{VEC3D_TYPE_POSITION, {0, 0, 0}}, {VEC3D_TYPE_WIND_EFFECT_VELOCITY, {0, 0, 0}},
	};
	for (const vec3d_case &c : vectors)
	{
		// No expected component is 7, so one left unwritten shows up.
		vec3d v = {7, 7, 7};
		get_local_entity_vec3d(owner, c.type, &v);
		EXPECT_EQ(v.x, c.value.x) << vec3d_type_names[c.type];
		EXPECT_EQ(v.y, c.value.y) << vec3d_type_names[c.type];
		EXPECT_EQ(v.z, c.value.z) << vec3d_type_names[c.type];
		// A type without the attribute has no storage to point at, so the pointer is null even
		// where the copying getter above supplies a vector.
		EXPECT_EQ(get_local_entity_vec3d_ptr(owner, c.type), nullptr);
		// The magnitude is a default of its own and isn't worked out from the default vector: the
		// motion vector reads as (0, 0, 1) here, yet its magnitude is 0, not 1.
		EXPECT_EQ(get_local_entity_vec3d_magnitude(owner, c.type), 0.0f);
	}

	// writes to what the type lacks do nothing, on every setter
	set_local_entity_int_value(owner, INT_TYPE_ALIVE, 5);
	set_local_entity_raw_int_value(owner, INT_TYPE_ALIVE, 5);
	set_client_server_entity_int_value(owner, INT_TYPE_ALIVE, 5);
	vec3d p = {1, 2, 3};
	// Nothing reads the position back: the call only has to return without a fatal error, unlike
	// the operations tested further down.
	set_local_entity_vec3d(owner, VEC3D_TYPE_POSITION, &p);
	set_local_entity_string(owner, STRING_TYPE_FULL_NAME, "x");
	// Three setters tried to store 5 in this attribute, so a 0 here clears the plain, the raw and
	// the client/server form at once.
	EXPECT_EQ(get_local_entity_int_value(owner, INT_TYPE_ALIVE), 0);
	EXPECT_STREQ(get_local_entity_string(owner, STRING_TYPE_FULL_NAME), "Unknown");
}

// Checks that the defaults that depend on the map follow its current size. Width and depth differ,
// so mixing up x and z would be noticed.
TEST_F(FunctionTables, TheDefaultSectorNumbersAreTheLowestOfTheMapGrid)
{
	entity *owner = create_test_owner();
	// The owner already exists when the size changes, so a default fixed at its creation would
	// fail below.
	set_map_dimensions(10, 20, 2048);
	EXPECT_EQ(get_local_entity_int_value(owner, INT_TYPE_X_SECTOR), minimum_map_x_sector);
	vec3d start;
	get_local_entity_vec3d(owner, VEC3D_TYPE_START_POSITION, &start);
	// The middle is half of the last coordinate, not half of the size: 10 sectors of 2048 give
	// (20480 - 1) / 2 = 10239.5 in x, and 20 sectors give 20479.5 in z.
	EXPECT_FLOAT_EQ(start.x, (10.0f * 2048.0f - 1.0f) / 2.0f);
	EXPECT_FLOAT_EQ(start.z, (20.0f * 2048.0f - 1.0f) / 2.0f);
}

// The counterpart of the default tests: a type that has the attributes must answer from its own
// data.
TEST_F(FunctionTables, ATypesOwnValuesAndTheMagnitudeOfItsVectors)
{
	// The components are chosen for a whole length: 9 + 16 + 144 = 169, whose root is 13.
	entity *thing = create_local_entity(TEST_THING, -1, ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, 3.0, 4.0, 12.0, ENTITY_ATTR_END);
	EXPECT_FLOAT_EQ(get_local_entity_vec3d_magnitude(thing, VEC3D_TYPE_POSITION), 13.0f);
	// The pointer leads straight into the entity's own data and not to a copy, so a caller writing
	// through it changes the entity.
	EXPECT_EQ(get_local_entity_vec3d_ptr(thing, VEC3D_TYPE_POSITION), &get_test_thing(thing)->position);
	set_local_entity_int_value(thing, INT_TYPE_SIDE, 2);
	EXPECT_EQ(get_local_entity_int_value(thing, INT_TYPE_SIDE), 2);
}

TEST_F(FunctionTables, OperationsNoTypeMayLackAreFatalWithTheirTexts)
{
	// The index is fixed at 9 because the expected texts contain it.
	entity *owner = create_test_owner(9);
	// Captureless lambdas convert to plain function pointers, which lets one table hold calls of
	// different shapes. The owner is reported as ENTITY_TYPE_GROUP since it occupies that type's
	// row. Unpacking a new entity passes no entity, so its text has no index. The list texts stop
	// at or before the line number, which would change with edits to the reporting source.
	struct fatal_case { const char *label; void (*call)(entity *); const char *text; } cases[] = {
		{"kill", [](entity *en) { kill_local_entity(en); }, "default_kill_entity invoked: ENTITY_TYPE_GROUP (index = 9)"},
		{"client/server kill", [](entity *en) { kill_client_server_entity(en); }, "default_kill_entity invoked: ENTITY_TYPE_GROUP (index = 9)"},
		{"client/server destroy", [](entity *en) { destroy_client_server_entity(en); }, "default_destroy_entity invoked: ENTITY_TYPE_GROUP (index = 9)"},
		{"client/server family", [](entity *en) { destroy_client_server_entity_family(en); },
			"default_destroy_entity_family invoked: ENTITY_TYPE_GROUP (index = 9)"},
		{"pack", [](entity *en) { pack_local_entity_data(en, PACK_MODE_SAVED_GAME); }, "default_pack_entity_data invoked: ENTITY_TYPE_GROUP (index = 9)"},
		{"unpack an update", [](entity *en) { unpack_local_entity_data(en, TEST_OWNER, PACK_MODE_UPDATE_ENTITY); },
			"default_unpack_entity_data invoked: ENTITY_TYPE_GROUP (index = 9)"},
		{"unpack a new entity", [](entity *) { unpack_local_entity_data(nullptr, ENTITY_TYPE_REGEN, PACK_MODE_JOIN_TRANSFER); },
			"default_unpack_entity_data invoked: ENTITY_TYPE_REGEN"},
		{"list of another type", [](entity *en) { get_local_entity_first_child(en, LIST_TYPE_UPDATE); },
			"Invalid list type (entity type = ENTITY_TYPE_GROUP, index = 9, list type = LIST_TYPE_UPDATE, file = entity\\system\\en_funcs\\en_list, line = "},
		{"link of another type", [](entity *en) { set_local_entity_child_pred(en, LIST_TYPE_SECTOR, nullptr); },
			"Invalid list type (entity type = ENTITY_TYPE_GROUP, index = 9, list type = LIST_TYPE_SECTOR, file = entity\\system\\en_funcs\\en_list"},
	};
	for (const fatal_case &c : cases)
	{
		SCOPED_TRACE(c.label);
		// The same owner serves all the cases, so a fatal default has to leave it as it was for
		// the next one.
		EXPECT_FATAL(c.call(owner), c.text);
	}
	// Creation stands outside the table as it needs no existing entity. The index in its text is
	// the one asked for, 44.
	EXPECT_FATAL(create_local_entity(ENTITY_TYPE_REGEN, 44, ENTITY_ATTR_END), "default_create_entity invoked: ENTITY_TYPE_REGEN (index = 44)");
}

// Provokes the fatal error of eight list accessors and compares only the line number each reports.
// A number shared by two of them would not tell a reader which accessor was called.
TEST_F(FunctionTables, EachListDefaultNamesALineOfItsOwn)
{
	entity *owner = create_test_owner();
	void (*calls[])(entity *) = {
		[](entity *en) { get_local_entity_first_child(en, LIST_TYPE_SECTOR); },
		[](entity *en) { set_local_entity_first_child(en, LIST_TYPE_SECTOR, nullptr); },
		[](entity *en) { get_local_entity_parent(en, LIST_TYPE_SECTOR); },
		[](entity *en) { set_local_entity_parent(en, LIST_TYPE_SECTOR, nullptr); },
		[](entity *en) { get_local_entity_child_succ(en, LIST_TYPE_SECTOR); },
		[](entity *en) { set_local_entity_child_succ(en, LIST_TYPE_SECTOR, nullptr); },
		[](entity *en) { get_local_entity_child_pred(en, LIST_TYPE_SECTOR); },
		[](entity *en) { set_local_entity_child_pred(en, LIST_TYPE_SECTOR, nullptr); },
	};
	// A set drops repeats, so its size is the number of different lines reported.
	std::set<std::string> lines;
	for (auto call : calls)
	{
		try
		{
			call(owner);
			// Records the failure without ending the test, so the remaining accessors are still
			// tried.
			ADD_FAILURE() << "no fatal error";
		}
		catch (const fatal_error_exception &e)
		{
			std::string text = e.what();
			// Keeps the text from "line = " to its end. The type and index before it are the same
			// for all the calls and would add nothing to the comparison.
			lines.insert(text.substr(text.find("line = ")));
		}
	}
	// Two accessors reporting from the same line would leave 7 entries.
	EXPECT_EQ(lines.size(), 8u);
}

// Calls the report functions directly, with invented file names and lines, and runs the same table
// twice: as local calls, which must be fatal, and as received data, which must only be counted.
TEST_F(FunctionTables, AnAttributeATypesSwitchDoesNotKnowIsFatalForLocalCalls)
{
	entity *thing = create_test_thing(3);
	// Each family names both the entity and the attribute. The last row passes 250, outside the
	// int types, to show that the name lookup answers INVALID_INT_TYPE for such a number; its text
	// leaves out the start of the message.
	struct invalid_case { const char *label; void (*report)(entity *); const char *text; } cases[] = {
		{"char", [](entity *en) { report_invalid_char_type(en, CHAR_TYPE_VALUE, "ab_char", 10); },
			"Invalid char type (entity type = ENTITY_TYPE_OBJECT, index = 3, char type = CHAR_TYPE_VALUE, file = ab_char, line = 10)"},
		{"float", [](entity *en) { report_invalid_float_type(en, FLOAT_TYPE_WEIGHT, "ab_float", 11); },
			"Invalid float type (entity type = ENTITY_TYPE_OBJECT, index = 3, float type = FLOAT_TYPE_WEIGHT, file = ab_float, line = 11)"},
		{"int", [](entity *en) { report_invalid_int_type(en, INT_TYPE_KILLS, "ab_int", 12); },
			"Invalid int type (entity type = ENTITY_TYPE_OBJECT, index = 3, int type = INT_TYPE_KILLS, file = ab_int, line = 12)"},
		{"list", [](entity *en) { report_invalid_list_type(en, LIST_TYPE_PILOT, "ab_list", 13); },
			"Invalid list type (entity type = ENTITY_TYPE_OBJECT, index = 3, list type = LIST_TYPE_PILOT, file = ab_list, line = 13)"},
		{"ptr", [](entity *en) { report_invalid_ptr_type(en, PTR_TYPE_SUCC, "ab_ptr", 14); },
			"Invalid ptr type (entity type = ENTITY_TYPE_OBJECT, index = 3, ptr type = PTR_TYPE_SUCC, file = ab_ptr, line = 14)"},
		{"string", [](entity *en) { report_invalid_string_type(en, STRING_TYPE_HUD_NAME, "ab_str", 15); },
			"Invalid string type (entity type = ENTITY_TYPE_OBJECT, index = 3, string type = STRING_TYPE_HUD_NAME, file = ab_str, line = 15)"},
		{"vec3d", [](entity *en) { report_invalid_vec3d_type(en, VEC3D_TYPE_WEATHER_POSITION, "ab_vec3d", 16); },
			"Invalid vec3d type (entity type = ENTITY_TYPE_OBJECT, index = 3, vec3d type = VEC3D_TYPE_WEATHER_POSITION, file = ab_vec3d, line = 16)"},
		{"a value out of range", [](entity *en) { report_invalid_int_type(en, 250, "ab_int", 17); },
			"int type = INVALID_INT_TYPE, file = ab_int, line = 17)"},
	};
	for (const invalid_case &c : cases)
	{
		SCOPED_TRACE(c.label);
		EXPECT_FATAL(c.report(thing), c.text);
	}

	// the same attribute from received data is a data error, and the entity is left alone
	set_comms_data_flow(1);
	for (const invalid_case &c : cases)
	{
		// Read afresh for each case, so the check is that one report adds exactly one error,
		// whatever was counted before.
		int errors = get_entity_data_error_count();
		// With the data flow set the report must return normally; an exception here would end the
		// test.
		c.report(thing);
		EXPECT_EQ(get_entity_data_error_count(), errors + 1) << c.label;
		EXPECT_NE(std::string(get_last_entity_data_error()).find(c.text), std::string::npos) << get_last_entity_data_error();
	}
	// Cleared again so that later calls count as local ones.
	set_comms_data_flow(0);
}

// Makes six calls that can't be carried out, as if the server's data had asked for them. Each must
// add one data error and leave both records unchanged.
TEST_F(FunctionTables, ReceivedDataNamingAFreeRecordOrAnotherTypeIsAReportedError)
{
	entity *owner = create_test_owner(30);
	// Index 31 has not been created, so this is the record of no entity, and its type reads as
	// ENTITY_TYPE_UNKNOWN.
	entity *free_record = get_local_entity_from_index(31);
	set_comms_data_flow(1);
	// A client with the data flow set is applying what the server sent, so the calls below try to
	// act at once instead of sending a request.
	set_comms_model(COMMS_MODEL_CLIENT);
	destroy_client_server_entity(free_record);
	kill_client_server_entity(owner);
	destroy_client_server_entity_family(free_record);
	destroy_local_entity(free_record);
	// After the error the getter still has to return something usable, and null reads as an empty
	// list.
	EXPECT_EQ(get_local_entity_first_child(owner, LIST_TYPE_UPDATE), nullptr);
	set_local_entity_parent(owner, LIST_TYPE_SECTOR, owner);
	// One error for each of the six calls above: four destructions or kills by the client/server
	// and local forms, one list read and one list write.
	EXPECT_EQ(get_entity_data_error_count(), 6);
	// rfind with position 0 can match only at the start of the text, so a result of 0 means the
	// message begins with these words. The line number after them is left open.
	EXPECT_EQ(std::string(get_last_entity_data_error()).rfind(
		"Invalid list type (entity type = ENTITY_TYPE_GROUP, index = 30, list type = LIST_TYPE_SECTOR, file = entity\\system\\en_funcs\\en_list, line = ", 0), 0u)
		<< get_last_entity_data_error();
	set_comms_data_flow(0);
	set_comms_model(COMMS_MODEL_SERVER);
	EXPECT_EQ(get_local_entity_type(owner), TEST_OWNER);
	EXPECT_EQ(get_local_entity_type(free_record), ENTITY_TYPE_UNKNOWN);
}

// ---- client/server forms ----

TEST_F(FunctionTables, ServerSettersChangeAndTransmit)
{
	connect();
	entity *thing = create_test_thing(8);
	// Drops whatever creating the thing may have sent, so entry 0 is the first setter's message.
	transmission_log.clear();

	set_client_server_entity_int_value(thing, INT_TYPE_SIDE, 2);
	set_client_server_entity_float_value(thing, FLOAT_TYPE_RADIUS, 4.5f);
	vec3d p = {10, 20, 30};
	set_client_server_entity_vec3d(thing, VEC3D_TYPE_POSITION, &p);
	set_client_server_entity_string(thing, STRING_TYPE_FULL_NAME, "Alpha");
	set_client_server_entity_char_value(thing, CHAR_TYPE_TAG, 'B');
	set_client_server_entity_attitude_angles(thing, 0.5f, 0.25f, 0.125f);

	EXPECT_EQ(get_local_entity_int_value(thing, INT_TYPE_SIDE), 2);
	EXPECT_EQ(get_local_entity_float_value(thing, FLOAT_TYPE_RADIUS), 4.5f);
	EXPECT_EQ(get_test_thing(thing)->position.y, 20.0f);
	EXPECT_STREQ(get_local_entity_string(thing, STRING_TYPE_FULL_NAME), "Alpha");
	EXPECT_EQ(get_local_entity_char_value(thing, CHAR_TYPE_TAG), 'B');
	EXPECT_EQ(get_test_thing(thing)->pitch, 0.25f);

	const int expected[] = {ENTITY_COMMS_INT_VALUE, ENTITY_COMMS_FLOAT_VALUE, ENTITY_COMMS_VEC3D, ENTITY_COMMS_STRING,
		ENTITY_COMMS_CHAR_VALUE, ENTITY_COMMS_ATTITUDE_ANGLES};
	// A wrong count ends the test here, before the loop indexes the log by the expected length.
	ASSERT_EQ(transmission_log.size(), std::size(expected));
	for (std::size_t i = 0; i < std::size(expected); i++)
	{
		EXPECT_EQ(transmission_log[i].message, expected[i]) << i;
		EXPECT_EQ(transmission_log[i].entity_index, 8) << i;
	}
	const logged_transmission &int_value = transmission_log[0];
	// The fields hold what follows the entity: the attribute's type first, then its value.
	ASSERT_EQ(int_value.fields.size(), 2u);
	EXPECT_EQ(int_value.fields[0].i, INT_TYPE_SIDE);
	EXPECT_EQ(int_value.fields[1].i, 2);
	EXPECT_EQ(transmission_log[1].fields[1].kind, ENTITY_ARGUMENT_FLOAT);
	// 4.5 is exact both as a float and as a double, so comparing for equality is sound.
	EXPECT_EQ(transmission_log[1].fields[1].f, 4.5);
	// The logged field is the caller's own pointer and not a copy of the vector, so p has to stay
	// alive as long as the log entry is examined.
	EXPECT_EQ(transmission_log[2].fields[1].pointer, &p);
}

// On a client the same call has two meanings. Without the data flow it is a request and changes
// nothing locally; with the data flow it applies the server's answer and sends nothing.
TEST_F(FunctionTables, AClientAsksUnlessItAppliesTheServersData)
{
	connect();
	entity *thing = create_test_thing(8);
	transmission_log.clear();
	// The switch comes after the thing is created and the log emptied, so only the client's own
	// calls are logged.
	set_comms_model(COMMS_MODEL_CLIENT);

	set_client_server_entity_int_value(thing, INT_TYPE_SIDE, 2);
	EXPECT_EQ(get_local_entity_int_value(thing, INT_TYPE_SIDE), 0);
	ASSERT_EQ(transmission_log.size(), 1u);
	EXPECT_EQ(transmission_log[0].message, ENTITY_COMMS_INT_VALUE);
	EXPECT_EQ(transmission_log[0].fields[1].i, 2);

	set_comms_data_flow(1);
	set_client_server_entity_int_value(thing, INT_TYPE_SIDE, 2);
	set_comms_data_flow(0);
	EXPECT_EQ(get_local_entity_int_value(thing, INT_TYPE_SIDE), 2);
	// Still one message: applying received data must not send it back, or server and client would
	// keep answering each other.
	EXPECT_EQ(transmission_log.size(), 1u);

	// the same for destruction: a request first, the change when the server's answer comes
	destroy_client_server_entity(thing);
	// The request alone leaves the entity in place, since the decision is the server's.
	EXPECT_EQ(get_local_entity_type(thing), TEST_THING);
	ASSERT_EQ(transmission_log.size(), 2u);
	EXPECT_EQ(transmission_log[1].message, ENTITY_COMMS_DESTROY);
	set_comms_data_flow(1);
	destroy_client_server_entity(thing);
	set_comms_data_flow(0);
	EXPECT_EQ(get_local_entity_type(thing), ENTITY_TYPE_UNKNOWN);
	EXPECT_EQ(transmission_log.size(), 2u);
}

// The order matters because a packer reads the entity it is given: once the record is freed, its
// type is ENTITY_TYPE_UNKNOWN and there is nothing left to describe.
TEST_F(FunctionTables, TheServerTransmitsADestructionBeforeTheRecordIsFreed)
{
	entity *thing = create_test_thing(8);
	// Static so that the captureless lambda below can write to it; a captured local would stop the
	// lambda from converting to a plain function pointer.
	static int type_when_sent;
	set_entity_comms_packer([](int, entity *en, entity_argument_reader *) { type_when_sent = get_local_entity_type(en); });
	destroy_client_server_entity(thing);
	EXPECT_EQ(type_when_sent, TEST_THING);
	EXPECT_EQ(get_local_entity_type(thing), ENTITY_TYPE_UNKNOWN);

	entity *killed = create_test_thing();
	// Connecting only after the second thing exists keeps its creation out of the log, which must
	// then hold the kill alone.
	connect();
	kill_client_server_entity(killed);
	// A killed thing is marked as not alive but keeps its record, so it can still be read.
	EXPECT_EQ(get_local_entity_int_value(killed, INT_TYPE_ALIVE), 0);
	ASSERT_EQ(transmission_log.size(), 1u);
	EXPECT_EQ(transmission_log[0].message, ENTITY_COMMS_KILL);
}

// The local change must not depend on whether anyone is listening. It is tried first with no
// packer installed, then with one installed but transmission off.
TEST_F(FunctionTables, WithoutAPackerOrWithTransmissionOffNothingIsSent)
{
	entity *thing = create_test_thing();
	set_client_server_entity_int_value(thing, INT_TYPE_SIDE, 1);
	EXPECT_EQ(get_local_entity_int_value(thing, INT_TYPE_SIDE), 1);
	connect();
	set_entity_transmission_off();
	set_client_server_entity_int_value(thing, INT_TYPE_SIDE, 2);
	set_entity_transmission_on();
	// Looked at only after transmission is on again, so a message merely held back until then
	// would be caught too.
	EXPECT_TRUE(transmission_log.empty());
	EXPECT_EQ(get_local_entity_int_value(thing, INT_TYPE_SIDE), 2);
}

// ---- restart ----

TEST_F(FunctionTables, ARestartHoldsOnlyTheDefaultsAndTheMasters)
{
	// Gives the restart an entity to throw away, so the empty list and the zero count below mean
	// something.
	entity *thing = create_test_thing();
	(void)thing;
	reinitialise_entity_system();
	EXPECT_EQ(get_local_entity_list(), nullptr);
	EXPECT_EQ(total_entities_current, 0);

	// the test types are gone: the owner's row holds the group type's own again, the
	// thing's the object type's own, and a row no master fills the defaults
	EXPECT_NE(entity_type_database[TEST_OWNER].data_size, (int)sizeof(test_owner_data));
	// The default response is back because the test type's own handler for this message went with
	// its row.
	EXPECT_EQ(fn_notify_local_entity[TEST_OWNER][COLLISION], default_entity_message_response);
	EXPECT_EQ(entity_type_database[ENTITY_TYPE_PILOT].data_size, 0);
	EXPECT_FATAL(create_local_entity(ENTITY_TYPE_PILOT, -1, ENTITY_ATTR_END), "default_create_entity invoked: ENTITY_TYPE_PILOT (index = -1)");
	EXPECT_FALSE(get_entity_type_list_root_served(ENTITY_TYPE_PILOT, LIST_TYPE_MEMBER));
	EXPECT_FALSE(get_entity_type_list_link_served(TEST_THING, LIST_TYPE_MEMBER));
	EXPECT_NE(entity_type_database[TEST_THING].data_size, (int)sizeof(test_thing_data));
	// the update type's master ran again
	EXPECT_TRUE(get_entity_type_list_root_served(ENTITY_TYPE_UPDATE, LIST_TYPE_UPDATE));
	// Differing from the default response shows that the update type's own message handlers were
	// installed again, not just its list functions.
	EXPECT_NE(fn_notify_local_entity[ENTITY_TYPE_UPDATE][UNLINK_CHILD], default_entity_message_response);

	// Both settings are moved off their initial values first, otherwise the restart's resetting of
	// them could not be seen.
	entity_fixed_draw_range_flag = 1;
	entity_sound_range = 1.0f;
	reinitialise_entity_system();
	EXPECT_EQ(entity_fixed_draw_range_flag, 0);
	EXPECT_EQ(entity_sound_range, 5000.0f);
	// The restart removed the test types, so they are put back for what runs after this point.
	install_test_entity_types();
}

// ---- the registration table ----

struct master_runs
{
	int functions = 0;
	int responses = 0;
	bool session_created_before = false;
	bool update_responded_before = false;
};
// Kept at namespace scope because the masters are plain functions without arguments and have no
// other way to report to the test.
master_runs runs;

void counting_functions_master(void)
{
	runs.functions++;
	// No master fills the pilot row, so it holds the default creator. The session row differing
	// from it proves that the session's functions were installed before this master ran.
	runs.session_created_before = fn_create_local_entity[ENTITY_TYPE_SESSION] != fn_create_local_entity[ENTITY_TYPE_PILOT];
}

void counting_responses_master(void)
{
	runs.responses++;
	// Likewise for the messages: a handler other than the default means that the update type's
	// responses were already in place.
	runs.update_responded_before = fn_notify_local_entity[ENTITY_TYPE_UPDATE][UNLINK_CHILD] != default_entity_message_response;
}

// A type registered before the world is made still runs after the standing types, so it
// may build on them, and once per fill however often the world is made again.
TEST_F(FunctionTables, ARegisteredTypeRunsAfterTheStandingTypesOncePerFill)
{
	// The counters outlive a single test, so they start from zero here.
	runs = {};
	register_entity_type_master(counting_functions_master, counting_responses_master);
	reinitialise_entity_system();
	// The second restart shows that a registration survives the first one and isn't added again by
	// it: the counts must be 2, one for each fill.
	reinitialise_entity_system();
	// Taken out before the checks, so a failed one doesn't leave the counting masters in later
	// fills.
	unregister_entity_type_masters();
	EXPECT_EQ(runs.functions, 2);
	EXPECT_EQ(runs.responses, 2);
	EXPECT_TRUE(runs.session_created_before);
	EXPECT_TRUE(runs.update_responded_before);

	// without it the standing types come back on their own
	runs = {};
	reinitialise_entity_system();
	EXPECT_EQ(runs.functions, 0);
	EXPECT_TRUE(get_entity_type_list_root_served(ENTITY_TYPE_UPDATE, LIST_TYPE_UPDATE));
	install_test_entity_types();
}

TEST_F(FunctionTables, DrawHooksReportWhetherATypeDrawsItself)
{
	entity *thing = create_test_thing();
	EXPECT_FALSE(get_local_entity_3d_draw_overloaded(thing));
	EXPECT_FALSE(get_local_entity_map_draw_overloaded(thing));
	// The hook does nothing; filling the row is enough, as the query asks whether the type has a
	// drawing function of its own and not what it draws. Only the 3D row is set, so the map query
	// must stay false.
	fn_draw_local_entity_3d_object[TEST_THING] = [](entity *, float) {};
	EXPECT_TRUE(get_local_entity_3d_draw_overloaded(thing));
	EXPECT_FALSE(get_local_entity_map_draw_overloaded(thing));
}

}  // namespace

// Filling the tables gives every shape without a visual range of its own the default
// one, leaves a shape's own range and the invalid shape alone.
TEST(FunctionTableVisualRanges, ShapesWithoutARangeOfTheirOwnGetTheDefault)
{
	// The name table is global and this test has no fixture to restore it, so the three entries it
	// changes are saved first. Entry 0 is the invalid shape.
	const float saved_first = object_3d_name_table[1].maximum_visual_range;
	const float saved_last = object_3d_name_table[OBJECT_3D_LAST - 1].maximum_visual_range;
	const float saved_invalid = object_3d_name_table[0].maximum_visual_range;
	object_3d_name_table[1].maximum_visual_range = 0.0f;
	// A range above zero counts as the shape's own and must survive the fill.
	object_3d_name_table[OBJECT_3D_LAST - 1].maximum_visual_range = 1234.0f;
	object_3d_name_table[0].maximum_visual_range = 0.0f;
	initialise_entity_function_tables();
	EXPECT_EQ(object_3d_name_table[1].maximum_visual_range, 5000.0f);
	EXPECT_EQ(object_3d_name_table[OBJECT_3D_LAST - 1].maximum_visual_range, 1234.0f);
	EXPECT_EQ(object_3d_name_table[0].maximum_visual_range, 0.0f);
	// Starts at 1 because the invalid shape keeps its 0. No other shape may be left without a
	// range.
	for (int shape = 1; shape < OBJECT_3D_LAST; shape++)
		ASSERT_GT(object_3d_name_table[shape].maximum_visual_range, 0.0f) << object_3d_name_table[shape].name;
	object_3d_name_table[1].maximum_visual_range = saved_first;
	object_3d_name_table[OBJECT_3D_LAST - 1].maximum_visual_range = saved_last;
	object_3d_name_table[0].maximum_visual_range = saved_invalid;
}
