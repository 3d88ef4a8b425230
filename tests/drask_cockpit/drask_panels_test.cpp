// The Drask's panel draw's refusals and rows, its graphics set, and the virtual cockpit's
// wiper poses and glass pass environment.

#include <gtest/gtest.h>

#include <cstring>

#include "source/cockpits/cockpits.h"
#include "source/cockpits/drask_cockpit_panels.h"
#include "source/cockpits/drask_virtual_cockpit.h"
#include "source/misc/graphics_files.h"
#include "tests/support/test_support.h"

// Checks the Drask cockpit's lookup tables and pose functions against literal expected values,
// with no fixture, so each test stands alone. The table tests walk a list of cases and stream the
// panel number or graphics offset into each check, so a failure names its row. Changing a row, an
// offset or a sweep means changing the matching literal here.
TEST(DraskPanels, PanelsOutsideTheCockpitAndTheFalxonsCloseUpsAreFatal)
{
	// -1 and 32 lie just outside the panel numbers, while 28 and 29 lie among them and must still
	// be refused.
	for (int panel : {28, 29, -1, 32})
	{
		char message[64];
		std::snprintf(message, sizeof message, "Invalid cockpit panel = %d", panel);
		EXPECT_FATAL(draw_drask_cockpit_panel(panel), message);
	}
}

TEST(DraskPanels, RowsCarryTheirSceneAndInstrumentFlags)
{
	struct
	{
		int panel, scene, instruments, hud;
	} cases[] = {
		{0, 0x11000, 0, 0}, {2, 0x19400, 0, 0}, {3, 0x1B400, 0, 0}, {4, 0x1B000, 0, 0}, {9, 0x19400, 0xC, 0},
		{16, 0x1B000, 0xC, 0}, {17, 0x1B000, 0x4, 1}, {22, 0x11000, 0, 0}, {23, 0x1B280, 0x2001C, 0},
		{24, 0x1B280, 0x2000C, 0}, {25, 0x1B000, 0x81C, 0}, {26, 0x11000, 0, 0}, {31, 0x1B002, 0x6, 2},
	};
	for (const auto &c : cases)
	{
		// The assertion ends the test on a null row, before the checks below read through it.
		const drask_panel_row *row = get_drask_panel_row(c.panel);
		ASSERT_NE(row, nullptr) << c.panel;
		EXPECT_EQ(row->scene_flags, c.scene) << c.panel;
		EXPECT_EQ(row->instrument_flags, c.instruments) << c.panel;
		EXPECT_EQ(row->hud, c.hud) << c.panel;
	}
	// These numbers have no row, so a caller must test the pointer before using it.
	for (int panel : {28, 29, 30})
		EXPECT_EQ(get_drask_panel_row(panel), nullptr);
	int draws = 0;
	for (auto f : get_drask_panel_row(24)->draws)
		draws += f != nullptr;
	EXPECT_EQ(draws, 21);
}

TEST(DraskPanels, TheGraphicsSetHoldsThePanelsAndTheSheetsAtTheirOffsets)
{
	struct
	{
		int offset;
		const char *name, *kind;
	} cases[] = {
		{0, "U40_L90", "RLE"}, {24, "D20_AHD", "RLE"}, {27, "D20_R90", "RLE"}, {DRASK_GRAPHIC_CRT, "CRT", "RGB"},
		{DRASK_GRAPHIC_HUD, "HUD", "RLE"}, {DRASK_GRAPHIC_MD20_AHD, "MD20_AHD", "RLE"}, {DRASK_GRAPHIC_MCRT, "MCRT", "RLE"},
		{DRASK_GRAPHIC_WD20_AHD, "WD20_AHD", "RLE"}, {DRASK_GRAPHIC_WHUD, "WHUD", "RLE"}, {DRASK_GRAPHIC_SPRITES, "SPRITES", "RGB"},
		{DRASK_GRAPHIC_SPRITES_MASK, "SPRITES", "MSK"}, {DRASK_GRAPHIC_TWD, "TWD", "RGB"},
	};
	for (const auto &c : cases)
	{
		// Offsets count from the Drask's first entry; SPRITES appears twice, told apart only by
		// extension.
		const graphics_file &row = graphics_files[FIRST_DRASK_COCKPIT_GRAPHICS_FILE + c.offset];
		EXPECT_EQ(row.folder, GRAPHICS_FOLDER_DRASK_LEVEL1) << c.offset;
		EXPECT_STREQ(row.name, c.name) << c.offset;
		EXPECT_STREQ(row.destination_extension, c.kind) << c.offset;
	}
}

TEST(DraskVirtualCockpit, WiperPosesAtTheEndOfTheSweep)
{
	float arm_1, arm_2, rod;
	get_drask_wiper_rolls(127.99f, &arm_1, &arm_2, &rod);
	EXPECT_NEAR(arm_1, 1.141f, 0.001f);
	EXPECT_NEAR(arm_2, -1.223f, 0.001f);
	EXPECT_NEAR(rod, 1.141f, 0.001f);
	// At rest the second arm is already turned by 0.082, so it sweeps to -1.223, against the first
	// arm's direction.
	get_drask_wiper_rolls(0.0f, &arm_1, &arm_2, &rod);
	EXPECT_FLOAT_EQ(arm_1, 0.0f);
	EXPECT_NEAR(arm_2, 0.0820305f, 1.0e-6f);
	float rolls[4];
	get_drask_external_wiper_rolls(127.99f, rolls);
	EXPECT_NEAR(rolls[0], 1.141f, 0.001f);
	EXPECT_NEAR(rolls[1], -1.223f, 0.001f);
	EXPECT_NEAR(rolls[2], 1.5708f, 0.001f);
	EXPECT_NEAR(rolls[3], -1.6581f, 0.001f);
}

TEST(DraskVirtualCockpit, TheGlassGoesToTheInstrumentEnvironmentOnlyWhenThatPassRan)
{
	// Bits 0x280 or 0x400 accompany B; 0x1B000 shares 0x8000 with both yet gives A, so that bit
	// doesn't decide.
	EXPECT_EQ(get_drask_glass_environment(0x1B280), COCKPIT_ENVIRONMENT_B);
	EXPECT_EQ(get_drask_glass_environment(0x19400), COCKPIT_ENVIRONMENT_B);
	EXPECT_EQ(get_drask_glass_environment(0x1B000), COCKPIT_ENVIRONMENT_A);
	EXPECT_EQ(get_drask_glass_environment(0x11000), COCKPIT_ENVIRONMENT_A);
}
