#pragma once
// The fixed entity tests' world: the real fixed types on a map of 4 x 4 sectors of 2048,
// each sector a stand-in entity of the tests' own that holds a LIST_TYPE_SECTOR list,
// and a log of what was transmitted.

#include <gtest/gtest.h>

#include <vector>

#include "source/entity/system/entity.h"

struct transmitted
{
	int message;
	int entity_index;
};

extern std::vector<transmitted> transmissions;

entity *get_test_sector(int x, int z);

struct FixedTest : ::testing::Test
{
	void SetUp() override;
	void TearDown() override;
	// The world emptied and its local-only entities and sectors made again.
	void restart(void);
};
