// The Falxon's 2D panels by the calls they make, the lamps each panel shows, and the
// frame around a wider window.

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "engine/system/fatal.h"
#include "source/avionics/falxon/falxon_lamps.h"
#include "source/avionics/targets.h"
#include "source/cockpits/falxon_cockpit_lamps.h"
#include "source/cockpits/falxon_cockpit_layout.h"
#include "source/cockpits/falxon_cockpit_panels.h"
#include "source/global_options.h"
#include "source/misc/graphics_files.h"
#include "source/view3d/view3d_window.h"
#include "tests/graphics/graphics_fixture.h"
#include "tests/support/test_support.h"

namespace
{
// Swaps the panel drawer's callbacks for recorders that append short texts to one shared list,
// then compares the joined list with an expected string, so that both the calls and their order
// are checked. The lamp tests do the same with a blit callback: they light chosen bits, draw all
// thirty panels and look at which panels drew something. The layout test reads the lamp table
// directly, and the frame test draws on a real 800 x 600 screen and reads single pixels back. The
// shared lists have to be cleared before each pass that is measured.
std::vector<std::string> calls;
// What the lock recorder returns. 0 plays a screen that does not lock; SetUp puts it back to 1 so
// that one test's refusal does not reach the next.
int lock_answer = 1;

// Declared apart from its definition to carry the format attribute, which lets the compiler check
// each recorder's arguments against its format string.
void record(const char *format, ...) __attribute__((format(printf, 1, 2)));
void record(const char *format, ...)
{
	char text[128];
	va_list args;
	va_start(args, format);
	std::vsnprintf(text, sizeof text, format, args);
	va_end(args);
	calls.push_back(text);
}

void frame(void) { record("frame"); }
// Graphics are written relative to the first Falxon cockpit file, so the expected strings hold
// wherever the set sits in the table: "scene 1B000 35" is the file 35 places after the first. A
// graphic of 0 means none and is written as -1.
void scene(int flags, int graphic) { record("scene %X %d", flags, graphic ? graphic - FIRST_FALXON_COCKPIT_GRAPHICS_FILE : -1); }
void instruments(int flags) { record("instruments %X", flags); }
int lock(void) { record("lock"); return lock_answer; }
void unlock(void) { record("unlock"); }
void graphic(int offset, int rgb) { record("graphic %d%s", offset, rgb ? " rgb" : ""); }
void lamps(int group, int panel) { record("lamps %d %d", group, panel); }
void drum(int panel) { record("drum %d", panel); }
void upfront(float x, float y) { record("upfront %g %g", x, y); }
void mfd(float x, float y, int large, int background, int side) { record("mfd %g %g %d %d %d", x, y, large, background, side); }
void hud(void) { record("hud"); }

// Filled by position, so the order must follow the fields of the struct. frame, unlock and hud
// have the same signature: swapping two of them would still compile and record the wrong names.
const falxon_cockpit_panel_functions recorders = {frame, scene, instruments, lock, unlock, graphic, lamps, drum, upfront, mfd, hud};

std::string joined(const std::vector<std::string> &v)
{
	std::string s;
	for (const std::string &c : v)
		s += (s.empty() ? "" : " | ") + c;
	return s;
}

struct FalxonPanels : ::testing::Test
{
	global_options_data kept_options;
	window_3d kept_window;
	int kept_system = 0;
	void SetUp() override
	{
		// Copies are taken before the defaults and the 640 x 480 window overwrite these globals;
		// TearDown writes them back.
		kept_options = global_options;
		kept_window = full_screen_3d_window;
		kept_system = target_acquisition_system;
		set_global_options_defaults();
		set_window(640, 480);
		set_falxon_cockpit_panel_functions(&recorders);
		calls.clear();
		lock_answer = 1;
	}
	void TearDown() override
	{
		set_falxon_cockpit_panel_functions(nullptr);
		global_options = kept_options;
		full_screen_3d_window = kept_window;
		target_acquisition_system = kept_system;
	}
	// Fills the window's fields by hand, without opening a display. The offsets centre the 640 x
	// 480 area: 1024 x 768 gives 192 and 144, while 512 x 384 gives -64 and -48. wide depends on
	// the width alone.
	static void set_window(int width, int height)
	{
		window_3d &w = full_screen_3d_window;
		w.width = (float)width, w.height = (float)height;
		w.integer_width = width, w.integer_height = height;
		w.ix_640_480 = (width - 640) / 2, w.iy_640_480 = (height - 480) / 2;
		w.x_640_480 = (float)w.ix_640_480, w.y_640_480 = (float)w.iy_640_480;
		w.wide = width > 640;
	}
	std::string draw(int panel)
	{
		// Starts from an empty list, so the string returned holds this one panel's calls.
		calls.clear();
		draw_falxon_cockpit_panel(panel);
		return joined(calls);
	}
};
}

// The panel table as the pilot's cockpit lays it out, at a 640 x 480 window.
TEST_F(FalxonPanels, EachPanelDrawsItsSceneLampsInstrumentsDisplaysMaskAndHud)
{
	global_options.cockpit_panels = 1;
	target_acquisition_system = TARGET_ACQUISITION_SYSTEM_OFF;
	const std::string plain_tail = " | lock | graphic %d | unlock | hud";
	// The seventeen plain panels of the loop and the thirteen rows after it fill all thirty
	// places. A place left empty would expect no calls at all and fail.
	std::vector<std::string> expected(30);
	for (int p : {0, 1, 2, 3, 4, 5, 6, 7, 8, 12, 13, 14, 15, 19, 20, 21, 27})
	{
		char text[96];
		// The %d inside plain_tail takes the panel number, which is also its graphic's offset:
		// panel 5 expects "frame | scene 11000 -1 | lock | graphic 5 | unlock | hud".
		std::snprintf(text, sizeof text, ("frame | scene 11000 -1" + plain_tail).c_str(), p);
		expected[(std::size_t)p] = text;
	}
	expected[9] = "frame | scene 1B000 35 | lock | graphic 9 | unlock | hud";
	expected[10] = "frame | scene 1B000 36 | lock | graphic 10 | unlock | hud";
	expected[11] = "frame | scene 19000 -1 | lock | graphic 11 | unlock | hud";
	expected[16] = "frame | scene 1B000 37 | lock | graphic 16 | lamps 1 16 | lamps 2 16 | unlock | hud";
	expected[17] = "frame | scene 1B000 38 | lock | graphic 17 | lamps 1 17 | lamps 2 17 | unlock | upfront 338 428 | hud";
	expected[18] = "frame | scene 1B000 39 | lock | graphic 18 | lamps 1 18 | unlock | instruments 80000 | hud";
	// The instruments run between two locks: the first covers the panel's picture and lamps, the
	// second lays graphic 30 over what the instruments drew. Moving them inside a lock or after
	// the last graphic changes the string.
	expected[22] = "frame | scene 11000 -1 | lock | graphic 22 | lamps 3 22 | unlock | instruments 20000 | hud";
	expected[23] = "frame | scene 1B000 40 | lock | graphic 23 | lamps 1 23 | lamps 2 23 | lamps 3 23 | lamps 4 23 | unlock"
		" | instruments A0060 | lock | graphic 30 | unlock | hud";
	expected[24] = "frame | scene 1B480 41 | lock | graphic 24 | drum 24 | lamps 1 24 | lamps 2 24 | lamps 3 24 | lamps 4 24 | unlock"
		" | instruments 20000 | upfront 334 226 | mfd 226 367 0 0 0 | mfd 414 367 0 0 1 | lock | graphic 31 | unlock";
	expected[25] = "frame | scene 1B480 42 | lock | graphic 25 | lamps 1 25 | lamps 4 25 | unlock | instruments A0060 | lock | graphic 32 | unlock | hud";
	expected[26] = "frame | scene 11480 -1 | lock | graphic 26 | unlock | instruments 20000 | hud";
	// The two close-ups differ: panel 28 has no scene pass and its picture is the one blitted with
	// the rgb flag, while panel 29 has a scene and instruments. Both ask for the large display,
	// side 0 on 28 and side 1 on 29.
	expected[28] = "frame | lock | graphic 28 rgb | lamps 3 28 | lamps 4 28 | unlock | mfd 320 235 1 0 0 | lock | graphic 33 | unlock";
	expected[29] = "frame | scene 100 -1 | lock | graphic 29 | lamps 4 29 | unlock | instruments 40000 | mfd 320 235 1 0 1 | lock | graphic 34 | unlock";
	for (int p = 0; p < 30; p++)
		EXPECT_EQ(draw(p), expected[(std::size_t)p]) << "panel " << p;

	// the HUD over panel 24 only with the helmet sight
	target_acquisition_system = TARGET_ACQUISITION_SYSTEM_IHADSS;
	EXPECT_EQ(draw(24), expected[24] + " | hud");
	// 30 and -1 are the first numbers outside the range 0 to 29 at either end.
	EXPECT_FATAL(draw_falxon_cockpit_panel(30), "Invalid cockpit panel = 30");
	EXPECT_FATAL(draw_falxon_cockpit_panel(-1), "Invalid cockpit panel = -1");
}

TEST_F(FalxonPanels, WithoutCockpitGraphicsOnlyTheHudAndTheOverlaidMfds)
{
	global_options.cockpit_panels = 0;
	global_options.mfds_without_panels = 0;
	target_acquisition_system = TARGET_ACQUISITION_SYSTEM_OFF;
	for (int p = 0; p < 28; p++)
		EXPECT_EQ(draw(p), "hud") << p;
	// the close-ups draw whatever the option says, and never the HUD
	EXPECT_EQ(draw(28).find("hud"), std::string::npos);
	EXPECT_EQ(draw(28).substr(0, 20), "frame | lock | graph");
	EXPECT_EQ(draw(24), "hud") << "without cockpit graphics panel 24 has its HUD";

	global_options.mfds_without_panels = 1;
	set_window(1024, 768);
	// The overlaid displays sit 68 pixels in from the lower corners: 1024 - 68 = 956 and 768 - 68
	// = 700. Both are small and ask for a background, unlike those drawn on panel 24.
	EXPECT_EQ(draw(17), "mfd 68 700 0 1 0 | mfd 956 700 0 1 1 | hud");
	EXPECT_EQ(draw(29).find("mfd 68"), std::string::npos);
}

TEST_F(FalxonPanels, CentredInAWiderWindowAndNoPicturesInASmallerOne)
{
	global_options.cockpit_panels = 1;
	set_window(800, 600);
	// The area moves by (800 - 640) / 2 = 80 and (600 - 480) / 2 = 60, so the upfront display goes
	// from 338, 428 to 418, 488.
	EXPECT_EQ(draw(17), "frame | scene 1B000 38 | lock | graphic 17 | lamps 1 17 | lamps 2 17 | unlock | upfront 418 488 | hud");
	// a hand-made 512 x 384 mode: the 3D passes and the HUD, nothing blitted
	set_window(512, 384);
	EXPECT_EQ(draw(24), "frame | scene 1B480 41 | instruments 20000");
	EXPECT_EQ(draw(17), "frame | scene 1B000 38 | hud");
	// a screen that does not lock skips its 2D parts only
	set_window(640, 480);
	lock_answer = 0;
	// Each 2D part tries its own lock, so two locks are recorded. A refused lock must not be
	// followed by an unlock, and the instruments and HUD between and after them still run.
	EXPECT_EQ(draw(23), "frame | scene 1B000 40 | lock | instruments A0060 | lock | hud");
}

namespace
{
// One lamp drawn. The panel is the one being drawn, not the record's own, so a lamp drawn on a
// panel it does not belong to shows up in the results.
struct blit
{
	int panel, bit, x, y;
};
std::vector<blit> blits;
int current_panel = -1;

void record_blit(const falxon_lamp_record &r, int x, int y)
{
	blits.push_back({current_panel, r.bit, x, y});
}

struct FalxonLamps : ::testing::Test
{
	std::uint32_t kept = 0;
	void SetUp() override
	{
		kept = falxon_lamps;
		set_falxon_lamp_blit_function(record_blit);
		blits.clear();
		full_screen_3d_window.ix_640_480 = 0;
		full_screen_3d_window.iy_640_480 = 0;
	}
	void TearDown() override
	{
		set_falxon_lamp_blit_function(nullptr);
		falxon_lamps = kept;
	}
	// every group a panel draws, as the panel draw calls them
	void draw_panel_lamps(int panel)
	{
		current_panel = panel;
		void (*groups[4])(int) = {draw_falxon_lamps_1, draw_falxon_lamps_2, draw_falxon_lamps_3, draw_falxon_lamps_4};
		// One bit for each group, bit 0 for group 1: a value of 5 draws groups 1 and 3. Calling a
		// group the row does not name could end in the fatal error that GroupsRefuseOtherPanels
		// expects.
		const int shown = falxon_panel_rows[panel].lamp_groups;
		for (int g = 0; g < 4; g++)
			if (shown & (1 << g))
				groups[g](panel);
	}
	// Lights a single bit, draws every panel and gathers those that blitted something. The set
	// folds several blits on one panel into one entry. falxon_lamps keeps the bit afterwards.
	std::set<int> panels_showing(int bit)
	{
		falxon_lamps = 1u << bit;
		blits.clear();
		for (int p = 0; p < 30; p++)
			draw_panel_lamps(p);
		std::set<int> panels;
		for (const blit &b : blits)
			panels.insert(b.panel);
		return panels;
	}
};
}

TEST_F(FalxonLamps, EachBitShowsOnThePanelsThatSeeItsLamp)
{
	const struct
	{
		int bit;
		std::set<int> panels;
	} cases[] = {
		{0, {16, 17, 23, 24}}, {4, {16, 17, 18, 23, 24, 25}}, {5, {17, 18, 24, 25}}, {8, {17, 18, 24, 25}},
		{9, {16, 17, 23, 24}}, {11, {16, 17, 23, 24}}, {12, {22, 23, 24}}, {13, {23, 24, 28}}, {14, {23, 24, 25, 28, 29}},
		{15, {23, 24, 25, 28, 29}},
	};
	for (const auto &c : cases)
		EXPECT_EQ(panels_showing(c.bit), c.panels) << "bit " << c.bit;

	falxon_lamps = 0;
	blits.clear();
	for (int p = 0; p < 30; p++)
		draw_panel_lamps(p);
	EXPECT_TRUE(blits.empty()) << "an unlit word draws nothing";

	// all lit: one blit per record
	falxon_lamps = 0xFFFF;
	// blits is still empty from the pass above, so the count belongs to this pass alone. A record
	// missed or drawn by two groups would change it.
	for (int p = 0; p < 30; p++)
		draw_panel_lamps(p);
	EXPECT_EQ(blits.size(), (std::size_t)NUM_FALXON_LAMP_RECORDS);

	// panel 18 shows bit 4 at its left edge
	const falxon_lamp_record *r = find_falxon_lamp_record(18, 4);
	ASSERT_NE(r, nullptr);
	EXPECT_EQ(r->x, 0);
	EXPECT_EQ(find_falxon_lamp_record(18, 3), nullptr);
}

TEST_F(FalxonLamps, GroupsRefuseOtherPanels)
{
	// Panel 18 has group 1 alone, 25 has groups 1 and 4, and 22 has group 3 alone, so each call
	// asks for a group its panel lacks. 40 lies past the last panel and has to be refused before
	// it indexes a table.
	EXPECT_FATAL(draw_falxon_lamps_1(1), "Cannot draw lamps on panel");
	EXPECT_FATAL(draw_falxon_lamps_2(18), "Cannot draw lamps on panel");
	EXPECT_FATAL(draw_falxon_lamps_3(25), "Cannot draw lamps on panel");
	EXPECT_FATAL(draw_falxon_lamps_4(22), "Cannot draw lamps on panel");
	EXPECT_FATAL(draw_falxon_lamps_4(40), "Cannot draw lamps on panel");
}

TEST(FalxonLampLayout, PanelSixteenAsGivenAndEverySpriteOnItsOwnPartOfTheSheet)
{
	const struct
	{
		int bit, x, y, sx, sy, w, h, value;
	} panel_16[] = {
		{0, 533, 383, 9, 45, 22, 21, 0}, {1, 556, 386, 32, 48, 22, 22, 13}, {2, 579, 389, 55, 51, 23, 22, 25},
		{3, 603, 392, 79, 54, 24, 22, 38}, {4, 628, 394, 104, 56, 12, 22, 51},
	};
	// Each sprite lies on the sheet at its panel position less 524 and 338: bit 0 at 533, 383
	// comes from 9, 45. Bit 4 is 12 wide because 628 + 12 reaches the panel's right edge at 640.
	for (const auto &c : panel_16)
	{
		const falxon_lamp_record *r = find_falxon_lamp_record(16, c.bit);
		ASSERT_NE(r, nullptr) << c.bit;
		EXPECT_EQ(r->x, c.x);
		EXPECT_EQ(r->y, c.y);
		EXPECT_EQ(r->source_x, c.sx);
		EXPECT_EQ(r->source_y, c.sy);
		EXPECT_EQ(r->width, c.w);
		EXPECT_EQ(r->height, c.h);
		EXPECT_EQ(r->mask_value, c.value);
	}
	const auto &lamps = falxon_cockpit_layout.lamps;
	for (int i = 0; i < NUM_FALXON_LAMP_RECORDS; i++)
	{
		const falxon_lamp_record &a = lamps[i];
		EXPECT_GE(a.x, 0);
		EXPECT_LE(a.x + a.width, 640) << i;
		EXPECT_LE(a.y + a.height, 480) << i;
		EXPECT_NE(a.mask_value, FALXON_LAMP_SHEET_BACKGROUND_MASK);
		// Starting at i + 1 compares each pair once and no record with itself.
		for (int j = i + 1; j < NUM_FALXON_LAMP_RECORDS; j++)
		{
			const falxon_lamp_record &b = lamps[j];
			// Two rectangles are apart when one ends at or before the other's start along either
			// axis. Bits 0 and 1 of panel 16 pass on x, as 9 + 22 = 31 is not beyond 32.
			const bool apart = a.source_x + a.width <= b.source_x || b.source_x + b.width <= a.source_x || a.source_y + a.height <= b.source_y
				|| b.source_y + b.height <= a.source_y;
			EXPECT_TRUE(apart) << i << " and " << j << " share sheet pixels";
			EXPECT_FALSE(a.panel == b.panel && a.bit == b.bit) << i << " and " << j;
		}
	}
}

namespace
{
struct CockpitFrame : graphics_fixture
{
	window_3d kept;
	void SetUp() override
	{
		open_display(800, 600);
		// The frame is drawn with the screen unlocked; the test locks it again to read the pixels.
		unlock_screen(main_screen);
		kept = full_screen_3d_window;
	}
	void TearDown() override
	{
		full_screen_3d_window = kept;
		graphics_fixture::TearDown();
	}
};
}

TEST_F(CockpitFrame, GreyLinesAroundTheAreaOfAWiderWindow)
{
	window_3d &w = full_screen_3d_window;
	// The centred area covers x 80 to 719 and y 60 to 539, so the lines are expected one pixel
	// outside it, at 79, 720, 59 and 540.
	w.width = 800.0f, w.height = 600.0f, w.ix_640_480 = 80, w.iy_640_480 = 60;
	draw_cockpit_frame();
	ASSERT_EQ(lock_screen(main_screen), 1);
	const struct
	{
		// The first six points lie on the lines, corners included. The last three must stay black:
		// one just inside the area and two just beyond the lines, which holds them to one pixel
		// wide.
		int x, y, grey;
	} pixels[] = {{79, 59, 89}, {720, 540, 89}, {400, 59, 89}, {79, 300, 89}, {720, 300, 89}, {400, 540, 89}, {80, 60, 0}, {78, 59, 0}, {721, 541, 0}};
	for (const auto &p : pixels)
	{
		std::uint8_t r, g, b, a;
		get_pixel_colour(p.x, p.y, &r, &g, &b, &a);
		EXPECT_NEAR(r, p.grey, 8) << p.x << ", " << p.y;
	}
	unlock_screen(main_screen);
}
