// The object viewer's pictures with the generated installation: the gunships by day and
// by night in front of the sky, objects found by name, an effect played by fraction,
// and a shadow cast on the map's ground.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/3d/3d_instances.h"
#include "engine/3d/3d_object_names.h"
#include "engine/platform/paths.h"
#include "tests/support/demo_installation.h"
#include "tests/support/test_support.h"
#include "tools/objview/object_view.h"

namespace
{
std::string viewer_root(void)
{
	std::string error;
	const std::string root = get_demo_world_copy(&error);
	EXPECT_FALSE(root.empty()) << error;
	return root;
}

// Each test calls open() itself, because the choice of ground differs: the coverage counts need it
// absent, while the shadow needs it to fall on.
struct object_viewer : ::testing::Test
{
	static constexpr int width = 160, height = 120;
	current_folder_guard keep_folder;
	object_view view;
	std::string pictures;   // the test's own folder, for pictures to look at

	void open(bool ground)
	{
		// Taken before the chdir below, so that pictures land in the folder the test started in
		// and not inside the installation copy.
		pictures = std::filesystem::current_path().string() + "/";
		const std::string root = viewer_root();
		ASSERT_EQ(chdir((root + "/fxdrask").c_str()), 0);
		platform_set_installation_root(root.c_str());
		ASSERT_TRUE(open_object_view(view, width, height, ground));
	}

	void TearDown() override
	{
		close_object_view(view);
		platform_set_installation_root(nullptr);
	}

	// Unpacks a 5-6-5 pixel and scales each channel to about 0 to 255 before adding them. Black
	// gives 0 and white 248 + 252 + 248 = 748, so thresholds elsewhere are on that scale.
	static int brightness(std::uint16_t p)
	{
		return ((p >> 11) << 3) + (((p >> 5) & 63) << 2) + ((p & 31) << 3);
	}

	// The pixels the object wrote depth into (nothing else does without the ground) and
	// their mean brightness.
	struct coverage
	{
		int pixels = 0;
		double brightness = 0.0;
		int centre_x = 0, centre_y = 0;
	};

	coverage covered(void) const
	{
		coverage c;
		long sx = 0, sy = 0;
		for (int y = 0; y < height; y++)
			for (int x = 0; x < width; x++)
			{
				const std::size_t i = (std::size_t)y * width + x;
				// 0xffff is the farthest depth and marks a pixel that nothing was drawn into.
				if (view.depth[i] == 0xffff)
					continue;
				c.pixels++;
				c.brightness += brightness(view.colour[i]);
				sx += x;
				sy += y;
			}
		// With no pixels covered the means stay at zero, which avoids a division by zero.
		if (c.pixels)
		{
			c.brightness /= c.pixels;
			c.centre_x = (int)(sx / c.pixels);
			c.centre_y = (int)(sy / c.pixels);
		}
		return c;
	}
};
}

TEST_F(object_viewer, TheGunshipsStandInTheMiddleLitByDayAndDarkByNight)
{
	open(false);
	for (const char *name : {"AH64D_FALXON_LONGBOW", "MI28N_DRASK"})
	{
		object_view_shot shot;
		shot.object = find_object_view_object(name);
		ASSERT_NE(shot.object, 0) << name;
		shot.hours = 12.0f;
		draw_object_view(view, shot);
		const coverage day = covered();
		if (std::string(name) == "AH64D_FALXON_LONGBOW")
			write_object_view_picture(view, pictures + "object_view_falxon_day.png");
		// At 160 by 120 this asks for more than 480 pixels. The mean position may then stray 20
		// pixels from the middle (80, 60) on either axis.
		EXPECT_GT(day.pixels, width * height / 40) << name;
		EXPECT_NEAR(day.centre_x, width / 2, width / 8) << name;
		EXPECT_NEAR(day.centre_y, height / 2, height / 6) << name;
		shot.hours = 0.5f;
		draw_object_view(view, shot);
		const coverage night = covered();
		// Only the hour changed between the two draws, so the outline should cover nearly the same
		// pixels while its mean brightness falls below half.
		EXPECT_NEAR(night.pixels, day.pixels, day.pixels / 10) << name;
		EXPECT_LT(night.brightness * 2.0, day.brightness) << name;
	}
}

TEST_F(object_viewer, ObjectsAreFoundByNumberOrName)
{
	// Case does not matter and the OBJECT_3D_ prefix may be left out.
	EXPECT_EQ(find_object_view_object("m1a2_abrams"), OBJECT_3D_M1A2_ABRAMS);
	EXPECT_EQ(find_object_view_object("OBJECT_3D_MI28N_DRASK"), OBJECT_3D_MI28N_DRASK);
	EXPECT_EQ(find_object_view_object("7"), 7);
	// Zero doubles as the answer for nothing found, so object number 0 cannot be asked for by
	// number.
	EXPECT_EQ(find_object_view_object("0"), 0);
	EXPECT_EQ(find_object_view_object("99999"), 0);
	EXPECT_EQ(find_object_view_object("NO_SUCH_THING"), 0);
}

TEST_F(object_viewer, AnEffectGrowsAsItPlays)
{
	open(false);
	object_view_shot shot;
	shot.object = OBJECT_3D_EXPLOSION_FIREBALL;
	shot.scale = 8.0f;
	shot.distance = 60.0f;
	shot.pitch = 0.0f;
	// fire in front of the blue sky: the pixels redder than they are blue
	auto fiery = [&](float fraction) {
		shot.fraction = fraction;
		draw_object_view(view, shot);
		int n = 0;
		// Red and blue are both 5-bit fields, so they compare directly. With blue at 16, red must
		// be at least 21 to count.
		for (std::uint16_t p : view.colour)
			n += (p >> 11) > (p & 31) + 4;
		return n;
	};
	const int early = fiery(0.0f), later = fiery(0.3f);
	EXPECT_GT(early, 20);
	// Area grows with the square of the scale, so three times the pixels needs only about 1.73
	// times the size.
	EXPECT_GT(later, early * 3) << "its keys scale it from 0.3 to 1";
}

TEST_F(object_viewer, AShadowFallsOnTheGround)
{
	open(true);
	object_view_shot shot;
	shot.object = OBJECT_3D_M1A2_ABRAMS;
	shot.hours = 16.5f;   // the sun low in the west: a long shadow
	shot.pitch = -35.0f;
	shot.distance = 22.0f;
	shot.place_x = 0.55f;
	shot.place_z = 0.45f;
	draw_object_view(view, shot);
	write_object_view_picture(view, pictures + "object_view_shadow.png");
	// A copy is needed because the second draw overwrites view.colour.
	const std::vector<std::uint16_t> with_shadow = view.colour;
	object_3d_instance *tank = get_object_view_instance();
	ASSERT_NE(tank, nullptr);
	ASSERT_TRUE(tank->flags & INSTANCE_FLAG_SHADOW);
	// Only the shadow bit is cleared and the view is left alone, so differences between the two
	// pictures come from the shadow.
	tank->flags &= ~(std::uint32_t)INSTANCE_FLAG_SHADOW;
	draw_object_view_again(view);
	int darker = 0, lighter = 0;
	for (std::size_t i = 0; i < view.colour.size(); i++)
	{
		// The margin of 12 ignores small differences: one step of green is worth 4 and one of red
		// or blue 8, so a pixel must change by more than one step of each of two channels.
		darker += brightness(with_shadow[i]) + 12 < brightness(view.colour[i]);
		lighter += brightness(with_shadow[i]) > brightness(view.colour[i]) + 12;
	}
	EXPECT_GT(darker, 100) << "the shadow darkens the ground round the tank";
	// A few lighter pixels are tolerated, fewer than a tenth of the darker ones: with 250 darker,
	// at most 24.
	EXPECT_LT(lighter, darker / 10);
}
