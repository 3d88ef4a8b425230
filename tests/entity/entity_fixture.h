#pragma once
// Small entity types of the tests' own, in rows the real types do not use yet, and a
// fixture that starts a fresh entity system with them for each test.
//
// A "thing" (ENTITY_TYPE_OBJECT) has int, float, char, string, ptr and vec3d values and
// attitude angles, joins LIST_TYPE_MEMBER, LIST_TYPE_TARGET, LIST_TYPE_UPDATE and
// LIST_TYPE_AIRCREW, owns a LIST_TYPE_TARGET and a LIST_TYPE_AIRCREW list and answers the four link messages and COLLISION. Its update
// counts itself and runs the thing's action. An "owner" (ENTITY_TYPE_GROUP) owns a
// LIST_TYPE_MEMBER list and answers the link messages; its family takes its members. A
// thing packs everything it holds for saves and joins; its update carries its position
// and attitude.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "source/comms/comms.h"
#include "source/entity/entity_types.h"
#include "source/entity/system/entity.h"

enum
{
	TEST_THING = ENTITY_TYPE_OBJECT,
	TEST_OWNER = ENTITY_TYPE_GROUP,
	TEST_ENTITY_COUNT = 102400,
};

struct test_thing_data
{
	int alive;
	int side;
	float heading;
	float pitch;
	float roll;
	float radius;
	char tag;
	char name[64];
	void *pointer;
	vec3d position;
	list_link member_link;
	list_link target_link;
	list_link update_link;
	list_root target_root;
	// a thing flown by a crew of things (the gunships of the session tests)
	list_root aircrew_root;
	list_link aircrew_link;
	int updates;
	void (*action)(entity *en);   // run by the update
	entity *action_target;
};

struct test_owner_data
{
	list_root member_root;
	int side;
};

inline test_thing_data *get_test_thing(entity *en)
{
	return static_cast<test_thing_data *>(en->raw);
}

// What the test types' responses saw, in order.
struct logged_message
{
	int message;
	int receiver;
	int sender;
	int list_type;
	double damage;
};

extern std::vector<logged_message> message_log;

// What transmit_entity_comms_message handed to the packer.
struct logged_transmission
{
	int message;
	int entity_index;
	std::vector<entity_argument> fields;
	std::vector<entity_argument> list_values;   // of an argument list among the fields
};

extern std::vector<logged_transmission> transmission_log;

// The world these make has no sector grid: create_local_only_entities makes only the
// update entity, and a test that wants sectors calls create_sector_grid itself.
void install_test_entity_types(void);
// Owners have no side and pack nothing unless this is called: then they get a side, and
// their type, index, side and member list travel in the session stream of saves and
// joins.
void install_test_owner_packing(void);

// With a parent on LIST_TYPE_MEMBER the thing joins it (after its CHILD_PRED when
// given); with update 1 it joins the update list at the head.
entity *create_test_thing(int index = -1, entity *owner = nullptr, int update = 0);
entity *create_test_owner(int index = -1);

struct EntityTest : ::testing::Test
{
	void SetUp() override;
	void TearDown() override;
	// Restarts the system (every table refilled) and installs the test types again.
	void reinitialise(void);
	// The packer logs every transmission; single play has none.
	void connect(void);
};
