// The combat zone screen: the English long text of a campaign file line by line, the
// picture by its flag, and no text or terrain without a session.

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "source/misc/file_tag.h"
#include "source/misc/graphics_files.h"
#include "source/ui_menu/front_end.h"
#include "tests/game/front_end_pictures.h"
#include "tests/support/test_support.h"
#include "tests/ui/ui_fixture.h"

namespace {

// Each test writes its campaign files by relative name, so SetUp moves into a temporary folder.
// Members are destroyed in reverse order, which means keep_folder goes before folder; keep them
// declared in this order.
struct combat_zone_fixture : ui_fixture
{
	fake_front_end_pictures pictures;
	temporary_folder folder;
	current_folder_guard keep_folder;
	// Registered by address as a file tag variable, so a test can change it between two fills and
	// the next one sees the new value. TearDown clears the registration before the member goes
	// away.
	int training_level = 0;

	void SetUp() override
	{
		ui_fixture::SetUp();
		// A failed assertion in SetUp makes GoogleTest skip the test body, so no files are written
		// into the folder the tests were started from.
		ASSERT_EQ(chdir(folder.path.c_str()), 0);
		pictures.put({{GRAPHICS_FOLDER_UI_FALXON, "PLAN_BU"}, {GRAPHICS_FOLDER_UI_FALXON, "PLAN_BS"}, {GRAPHICS_FOLDER_UI_FALXON, "CZONE"},
			{GRAPHICS_FOLDER_UI_DRASK, "CZONE"}});
		clear_file_tag_variables();
		register_file_tag_variable("TRAINING1_LEVEL", &training_level);
		create_combat_zone_screen();
	}

	void TearDown() override
	{
		clear_file_tag_variables();
		pictures.take_away();
		ui_fixture::TearDown();
	}

	struct line
	{
		std::string text;
		int x, y;
		bool operator==(const line &o) const { return text == o.text && x == o.x && y == o.y; }
	};

	// Reads the children of the text area in their order. Positions are taken relative to the area
	// and cut to whole numbers, so the expected values do not depend on where the area lies on the
	// screen.
	std::vector<line> shown_lines()
	{
		std::vector<line> lines;
		ui_object *area = get_combat_zone_text_area();
		for (ui_object *t = get_ui_object_child(area); t; t = get_ui_object_next(t))
			lines.push_back({get_ui_object_text(t) ? get_ui_object_text(t) : "", (int)(get_ui_object_x(t) - get_ui_object_x(area)),
				(int)(get_ui_object_y(t) - get_ui_object_y(area))});
		return lines;
	}
};

// GoogleTest finds this through the type's namespace and uses it to print a line when a comparison
// fails; without it the raw bytes would be shown.
std::ostream &operator<<(std::ostream &out, const combat_zone_fixture::line &l)
{
	return out << "\"" << l.text << "\" at " << l.x << ", " << l.y;
}

// With the level at 0 the conditional block is skipped, and the French and German texts are passed
// over. Lines start at 10, 12 and step down by 12; the carriage return is dropped, and the blank
// line keeps its own step, which puts the third line at 36.
TEST_F(combat_zone_fixture, OnlyTheEnglishLongTextIsShownLineByLine)
{
	write_text_file("campaign.CMP",
		":START\n"
		":TITLE Hills\n"
		":IF TRAINING1_LEVEL = 3\n"
		":LONG_TEXT_START\n"
		"Only for the trained\n"
		":TEXT_END\n"
		":ENDIF\n"
		":LANGUAGE_TEXT_START TEXT\n"
		":LANGUAGE_FRENCH\n"
		":LONG_TEXT_START\n"
		"Bonjour\n"
		":TEXT_END\n"
		":LANGUAGE_ENGLISH\n"
		":LONG_TEXT_START\n"
		"The valley is held by the east.\r\n"
		"\n"
		"Take the bridges back.\n"
		":TEXT_END\n"
		":LANGUAGE_TEXT_END TEXT\n"
		":LANGUAGE_GERMAN\n"
		":LONG_TEXT_START\n"
		"Guten Tag\n"
		":TEXT_END\n"
		":LANGUAGE_TEXT_STOP\n"
		":END\n");
	EXPECT_EQ(fill_war_zone_description_from_file("campaign.CMP"), 1);
	EXPECT_EQ(shown_lines(), (std::vector<line>{{"The valley is held by the east.", 10, 12}, {"", 10, 24}, {"Take the bridges back.", 10, 36}}));

	// the condition met, its text comes first; a second fill replaces the first
	training_level = 3;
	EXPECT_EQ(fill_war_zone_description_from_file("campaign.CMP"), 1);
	// One conditional line and three English ones; seven would mean that the first fill's lines
	// had stayed.
	ASSERT_EQ(shown_lines().size(), 4u);
	EXPECT_EQ(shown_lines()[0], (line{"Only for the trained", 10, 12}));
	EXPECT_EQ(shown_lines()[1], (line{"The valley is held by the east.", 10, 12}));
}

TEST_F(combat_zone_fixture, ACampaignWithoutLongTextLeavesTheAreaEmpty)
{
	// Fills the area first, so that the next file has something to clear: a fill that finds no
	// long text returns 0 but still empties the area.
	write_text_file("campaign.CMP", ":START\n:LONG_TEXT_START\nOld\n:TEXT_END\n:END\n");
	fill_war_zone_description_from_file("campaign.CMP");
	ASSERT_EQ(shown_lines().size(), 1u);
	write_text_file("plain.FRE", ":START\n:TITLE Free Flight\n:END\n");
	EXPECT_EQ(fill_war_zone_description_from_file("plain.FRE"), 0);
	EXPECT_TRUE(shown_lines().empty());
	// a file that ends without END, inside its long text, still ends
	write_text_file("cut.FRE", ":START\n:LONG_TEXT_START\nHalf\n");
	EXPECT_EQ(fill_war_zone_description_from_file("cut.FRE"), 1);
	EXPECT_EQ(shown_lines(), (std::vector<line>{{"Half", 10, 12}}));
}

TEST_F(combat_zone_fixture, PictureByItsFlagAndNothingWithoutASession)
{
	// Lies beneath the combat zone screen, so the back button has a known screen to return to.
	ui_object *menu = make_screen();
	push_ui_screen(menu);
	// Goes back to 0 after 1, so the picture has to be chosen at every showing and not just the
	// first time.
	for (int drask : {0, 1, 0})
	{
		show_combat_zone_screen(drask);
		ASSERT_EQ(get_ui_top_screen(), combat_zone_screen);
		const int folder = drask ? GRAPHICS_FOLDER_UI_DRASK : GRAPHICS_FOLDER_UI_FALXON;
		EXPECT_EQ(get_ui_object_graphic(combat_zone_screen), get_graphics_file_data(get_graphics_file_index(folder, "CZONE", nullptr))) << drask;
		EXPECT_TRUE(shown_lines().empty()) << "no session: no campaign to describe";
		press(60, 455);
		release(60, 455);
		EXPECT_EQ(get_ui_top_screen(), menu) << "the back button";
	}
	EXPECT_EQ(fill_war_zone_description(), 0);
	// The fixture makes no session, so loading the terrain must end in the fatal error with this
	// text.
	EXPECT_FATAL(load_warzone_terrain(), "ZONE_FN: unable to load terrain");
}

}  // namespace
