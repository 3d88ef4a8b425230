#pragma once
// A fresh entity system with the mobile world's types for each test: an 8 x 8 map of
// 2048-unit sectors of side 1, the server's comms model, no packer.

#include <gtest/gtest.h>

#include <vector>

#include "engine/system/fatal.h"
#include "engine/system/timing.h"
#include "source/entity/mobile/aircraft/aircraft.h"
#include "tests/mobile/mobile_world.h"

struct logged_mobile_transmission
{
	int message;
	entity *en;
};

extern std::vector<logged_mobile_transmission> mobile_transmissions;

struct MobileTest : ::testing::Test
{
	void SetUp() override;
	void TearDown() override;
	// Transmissions are logged (a connected session).
	void connect(void);
	// A flat elevation grid over the map at the height, with an optional ridge: the
	// cells whose x lies in [ridge_x0, ridge_x1] stand at ridge_height.
	void set_elevation_grid(float height, float ridge_x0 = -1.0f, float ridge_x1 = -1.0f, float ridge_height = 0.0f);

	std::vector<unsigned char> grid_bytes;
};
