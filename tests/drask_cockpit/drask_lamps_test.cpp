// The Drask's lamps: every lamp of the main panel from its own piece of the sheet, the
// groups' panels, and the stand-alone threat warning display.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/graphics/convert_graphics_formats.h"
#include "source/avionics/drask/drask_lamps.h"
#include "source/cockpits/drask_cockpit_layout.h"
#include "source/cockpits/drask_cockpit_panels.h"
#include "source/cockpits/drask_lamps_panel.h"
#include "source/misc/graphics_files.h"
#include "source/view3d/view3d_window.h"
#include "tests/graphics/graphics_fixture.h"
#include "tests/support/test_support.h"

namespace
{
// Checks the lamps by lighting bits in the global lamp state, drawing them from a sheet made by
// the fixture and counting pixels that are not zero. The sheet and its mask stand in
// graphics_files, where the drawing functions find them. A lamp's layout gives its piece of the
// sheet and its place on the main panel; a panel's view says which lamps of a group it shows and
// how far they are shifted. Dark lamps leave the screen black, so a lit pixel means a lamp that is
// on.
constexpr int SHEET_WIDTH = 640, SHEET_HEIGHT = 480;

// A white sheet whose mask holds each lamp's value over its piece, painted as the
// generator paints it: larger pieces first.
struct DraskLamps : graphics_fixture
{
	window_3d kept_window;
	// These own the graphics that graphics_files points to, so they have to live until TearDown
	// has set those pointers to null.
	std::vector<std::uint8_t> sheet, mask;
	// One byte a pixel, kept beside the finished mask so that own_pixels can look values up
	// directly.
	std::vector<std::uint8_t> mask_bytes;
	void SetUp() override
	{
		open_display(640, 480);
		kept_window = full_screen_3d_window;
		window_3d &w = full_screen_3d_window;
		w.width = 640.0f, w.height = 480.0f, w.integer_width = 640, w.integer_height = 480;
		w.ix_640_480 = w.iy_640_480 = 0, w.x_640_480 = w.y_640_480 = 0.0f, w.wide = 0;
		std::vector<std::uint16_t> pixels((std::size_t)SHEET_WIDTH * SHEET_HEIGHT, 0xffff);
		mask_bytes.assign(pixels.size(), 0);
		// Has to run before the mask graphic is made from these bytes.
		paint_drask_sprite_mask(mask_bytes.data(), SHEET_WIDTH, SHEET_HEIGHT);
		sheet = make_rgb_graphic(SHEET_WIDTH, SHEET_HEIGHT, pixels.data());
		mask = make_alpha_mask_graphic(SHEET_WIDTH, SHEET_HEIGHT, mask_bytes.data(), 1);
		graphics_files[FIRST_DRASK_COCKPIT_GRAPHICS_FILE + (int)DRASK_GRAPHIC_SPRITES].data = sheet.data();
		graphics_files[FIRST_DRASK_COCKPIT_GRAPHICS_FILE + (int)DRASK_GRAPHIC_SPRITES_MASK].data = mask.data();
		// The lamp state is global, so lamps left on elsewhere would light here too.
		clear_drask_lamp_state();
	}
	void TearDown() override
	{
		graphics_files[FIRST_DRASK_COCKPIT_GRAPHICS_FILE + (int)DRASK_GRAPHIC_SPRITES].data = nullptr;
		graphics_files[FIRST_DRASK_COCKPIT_GRAPHICS_FILE + (int)DRASK_GRAPHIC_SPRITES_MASK].data = nullptr;
		clear_drask_lamp_state();
		full_screen_3d_window = kept_window;
		close_display();
	}
	static void light_all(void)
	{
		// Thirteen bytes with one bit a lamp make 104 lamps.
		std::memset(drask_lamp_state.bytes, 0xff, 13);
	}
	static void draw_main_panel_lamps(void)
	{
		for (auto draw : {draw_drask_weapon_lamps, draw_drask_damage_lamps, draw_drask_threat_warning_lamps, draw_drask_master_warning_lamp,
				 draw_drask_status_lamps, draw_drask_unassigned_lamp, draw_drask_fixed_lamps})
			draw(24);
	}
	int lit_in(int x, int y, int width, int height) const
	{
		int n = 0;
		// The bounds test comes before pixel, so a rectangle that reaches past the screen counts
		// only its visible part.
		for (int j = y; j < y + height; j++)
			for (int i = x; i < x + width; i++)
				n += i >= 0 && j >= 0 && i < 640 && j < 480 && pixel(i, j) != 0;
		return n;
	}
	// Counts the pixels of the lamp's piece that still hold its mask value. Smaller pieces are
	// painted over larger ones, so a piece that was wholly covered by others with different values
	// would give 0.
	int own_pixels(const drask_sprite_layout &s) const
	{
		int n = 0;
		for (int j = 0; j < s.height; j++)
			for (int i = 0; i < s.width; i++)
				n += mask_bytes[(std::size_t)(s.source_y + j) * SHEET_WIDTH + s.source_x + i] == s.mask_value;
		return n;
	}
};
}

TEST_F(DraskLamps, EveryLampOfTheMainPanelHasItsOwnPiecePaintedWhereItStands)
{
	int images = 0;
	// Indexed by group and used below without a null check, so panel 24 must have a view for each
	// group.
	const drask_lamp_view *views[NUM_DRASK_LAMP_GROUPS];
	for (int g = 0; g < NUM_DRASK_LAMP_GROUPS; g++)
		views[g] = find_drask_lamp_view(24, g);
	for (const drask_lamp_layout &lamp : drask_lamp_layouts)
		if (drask_lamp_view_shows(*views[lamp.group], lamp.lamp))
		{
			images++;
			// shared mask values (117) keep their pieces apart: each keeps pixels of its own
			EXPECT_GT(own_pixels(lamp.sprite), 0) << lamp.lamp;
		}
	EXPECT_EQ(images, 91);

	draw_main_panel_lamps();
	EXPECT_EQ(lit_in(0, 0, 640, 480), 0);   // every lamp dark
	light_all();
	draw_main_panel_lamps();
	for (const drask_lamp_layout &lamp : drask_lamp_layouts)
		if (drask_lamp_view_shows(*views[lamp.group], lamp.lamp))
		{
			// No shift is added here: on the main panel the lamps stand at their layout positions.
			EXPECT_GT(lit_in(lamp.sprite.x, lamp.sprite.y, lamp.sprite.width, lamp.sprite.height), 0) << lamp.lamp;
		}
}

TEST_F(DraskLamps, AGroupRefusesAPanelWithoutItsLayout)
{
	struct
	{
		void (*draw)(int panel);
		int panel;
	} cases[] = {
		{draw_drask_weapon_lamps, 18}, {draw_drask_damage_lamps, 17}, {draw_drask_threat_warning_lamps, 16},
		{draw_drask_master_warning_lamp, 25}, {draw_drask_status_lamps, 16}, {draw_drask_unassigned_lamp, 23},
		{draw_drask_fixed_lamps, 31},
	};
	// Each pair names a panel for which that group has no view; drawing there has to end in a
	// fatal error and not pass silently.
	for (const auto &c : cases)
		EXPECT_FATAL(c.draw(c.panel), "Cannot draw lamps on panel");
}

TEST_F(DraskLamps, TheHudCloseUpShowsOnlyTwoThreatLampsAndPanel18OneDamageLamp)
{
	light_all();
	draw_drask_threat_warning_lamps(31);
	const drask_lamp_view *v = find_drask_lamp_view(31, DRASK_LAMPS_THREAT_WARNING);
	int shown = 0;
	for (const drask_lamp_layout &lamp : drask_lamp_layouts)
		if (lamp.group == DRASK_LAMPS_THREAT_WARNING && drask_lamp_view_shows(*v, lamp.lamp))
		{
			shown++;
			// Layout positions are those of the main panel, and dx and dy move them to where this
			// panel shows them.
			EXPECT_GT(lit_in(lamp.sprite.x + v->dx, lamp.sprite.y + v->dy, lamp.sprite.width, lamp.sprite.height), 0);
		}
	EXPECT_EQ(shown, 2);
	// Removes the threat lamps, so that the last check can only be met by the damage lamp.
	clear();
	draw_drask_damage_lamps(18);
	const drask_lamp_view *d = find_drask_lamp_view(18, DRASK_LAMPS_DAMAGE);
	EXPECT_TRUE(drask_lamp_view_shows(*d, drask_lamp_number(3, 3)));
	EXPECT_FALSE(drask_lamp_view_shows(*d, drask_lamp_number(3, 4)));
	EXPECT_GT(lit_in(0, 0, 640, 480), 0);
}

TEST_F(DraskLamps, TheStandAloneDisplayPutsLamp53At583And447)
{
	set_drask_lamp(drask_lamp_number(5, 3), 1);
	// The stand-alone display is called with the screen unlocked, unlike the panel groups, and the
	// lock is taken again before pixels are read.
	unlock_screen(main_screen);
	draw_drask_threat_warning_display(576, 396);
	ASSERT_EQ(lock_screen(main_screen), 1);
	EXPECT_NE(pixel(583, 447), 0);
	EXPECT_NE(pixel(590, 452), 0);
	EXPECT_EQ(pixel(582, 447), 0);
	EXPECT_EQ(pixel(583, 446), 0);
	EXPECT_EQ(pixel(591, 452), 0);
	// The piece is 8 x 6, from (583, 447) to (590, 452), which is 7 right and 51 down from the
	// display's corner. A total of 48 shows that nothing else was drawn.
	EXPECT_EQ(lit_in(0, 0, 640, 480), 8 * 6);
}

TEST_F(DraskLamps, ClearingTheStateDarkensEveryLamp)
{
	light_all();
	clear_drask_lamp_state();
	// Covers every bit of the 13 bytes that light_all sets.
	for (int lamp = 0; lamp < 13 * 8; lamp++)
		EXPECT_EQ(get_drask_lamp(lamp), 0);
}
