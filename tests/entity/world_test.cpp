// The world's extents and the clamps into the map area and volume.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "source/entity/system/en_world.h"

namespace {

TEST(WorldExtents, AMapOf64By64SectorsOf1024)
{
	set_map_dimensions(64, 64, 1024);
	// The last coordinate is one short of the full side: 64 * 1024 - 1 = 65535. Each middle is
	// halfway between the two limits, so y, which starts at -8000, gets (-8000 + 65535) / 2 =
	// 28767.5.
	EXPECT_EQ(maximum_map_x, 65535.0f);
	EXPECT_EQ(maximum_map_z, 65535.0f);
	EXPECT_EQ(middle_map_x, 32767.5f);
	EXPECT_EQ(middle_map_y, 28767.5f);
	EXPECT_EQ(middle_map_z, 32767.5f);
	EXPECT_EQ(maximum_map_x_sector, 63);
	EXPECT_EQ(maximum_map_z_sector, 63);
	EXPECT_EQ(minimum_map_x_sector, 0);
	EXPECT_EQ(num_map_sectors, 4096);
	EXPECT_EQ(world_sector_side, 1024);
	EXPECT_EQ(world_sector_side_minus_one, 1023);
	EXPECT_EQ(minimum_map_y, -8000.0f);
	EXPECT_EQ(maximum_map_y, 65535.0f);

	// A second call must replace the first values. Unequal sides keep x and z apart: 10 * 2048 - 1
	// = 20479 and 3 * 2048 - 1 = 6143.
	set_map_dimensions(10, 3, 2048);
	EXPECT_EQ(maximum_map_x, 20479.0f);
	EXPECT_EQ(maximum_map_z, 6143.0f);
	EXPECT_EQ(maximum_map_z_sector, 2);
	EXPECT_EQ(num_map_sectors, 30);
}

// The bound functions clamp the vector in place and return 1 if a coordinate was changed,
// otherwise 0.
struct bound_case
{
	const char *label;
	int (*bound)(vec3d *);
	vec3d in;
	vec3d out;
	int changed;
};

TEST(WorldExtents, ClampsIntoTheAreaAndTheVolumes)
{
	set_map_dimensions(64, 64, 1024);
	const float nan = std::numeric_limits<float>::quiet_NaN();
	// The adjusted volume keeps 5000 clear of the x and z edges but not of y, so x and z end at
	// 65535 - 5000 = 60535. A NaN compares false with every number, so a clamp that only asks
	// whether a value lies below the minimum would let it through.
	const bound_case cases[] = {
		{"volume, beyond every edge", bound_position_to_map_volume, {70000, 70000, 70000}, {65535, 65535, 65535}, 1},
		{"adjusted volume", bound_position_to_adjusted_map_volume, {70000, 70000, 70000}, {60535, 65535, 60535}, 1},
		{"adjusted volume, low side", bound_position_to_adjusted_map_volume, {10, -9000, 4999}, {5000, -8000, 5000}, 1},
		{"area, inside", bound_position_to_map_area, {100, 5, 200}, {100, 5, 200}, 0},
		{"area, below x", bound_position_to_map_area, {-1, 0, 10}, {0, 0, 10}, 1},
		{"area leaves y alone", bound_position_to_map_area, {10, -100000, 10}, {10, -100000, 10}, 0},
		{"volume, on the edges", bound_position_to_map_volume, {0, -8000, 65535}, {0, -8000, 65535}, 0},
		{"a NaN takes the lower bound", bound_position_to_map_volume, {nan, nan, 5}, {0, -8000, 5}, 1},
	};
	for (const bound_case &c : cases)
	{
		SCOPED_TRACE(c.label);
		vec3d v = c.in;
		EXPECT_EQ(c.bound(&v), c.changed);
		EXPECT_EQ(v.x, c.out.x);
		EXPECT_EQ(v.y, c.out.y);
		EXPECT_EQ(v.z, c.out.z);
	}

	// One return value covers all three coordinates; z is inside and must keep its fraction.
	double x = 70000.5, y = -8000.5, z = 30000.25;
	EXPECT_EQ(bound_double_position_to_adjusted_map_volume(&x, &y, &z), 1);
	EXPECT_EQ(x, 60535.0);
	EXPECT_EQ(y, -8000.0);
	EXPECT_EQ(z, 30000.25);
}

}  // namespace
