// The editor's drop-down lists and entity panel on a screen: a list opens at the mouse,
// a click on an item chooses it and closes the list, an empty Sub Type list stays shut,
// and a panel row takes typed text.

#include <gtest/gtest.h>

#include <cmath>

#include "source/entity/special/bridge/bridge.h"
#include "source/aitool/aitool.h"
#include "tests/ui/ui_fixture.h"

namespace {

struct AitoolDropDowns : ui_fixture
{
	ui_object *screen = nullptr;

	void SetUp() override
	{
		ui_fixture::SetUp();
		// the editor's lists are in font 15
		create_ui_font(font_sheet.data(), 15);
		set_ui_font(0);
		initialise_editor_state();
		screen = make_screen();
		create_editor_drop_downs(screen);
		push_ui_screen(screen);
	}

	void TearDown() override
	{
		forget_editor_drop_downs();
		ui_fixture::TearDown();
	}

	// The drawn children of the screen whose top left corner is near the point.
	ui_object *shown_pane_at(float x, float y)
	{
		for (ui_object *o = get_ui_object_child(screen); o; o = get_ui_object_next(o))
			if (get_ui_object_drawable(o) && std::fabs(get_ui_object_x(o) - x) < 1.0f && std::fabs(get_ui_object_y(o) - y) < 1.0f)
				return o;
		return nullptr;
	}

	int shown_panes(void)
	{
		int n = 0;
		for (ui_object *o = get_ui_object_child(screen); o; o = get_ui_object_next(o))
			n += get_ui_object_drawable(o) && get_ui_object_width(o) <= 230.0f;
		return n;
	}

	// Clicks the item of the open list whose text is given.
	void choose(ui_object *pane, const char *text)
	{
		ui_object *list = get_ui_object_child(pane);
		ASSERT_NE(list, nullptr);
		for (ui_object *item = get_ui_object_child(list); item; item = get_ui_object_next(item))
			if (std::string(get_ui_object_text(item) ? get_ui_object_text(item) : "") == text)
			{
				const int x = (int)(get_ui_object_x(item) + 2.0f), y = (int)(get_ui_object_y(item) + get_ui_object_height(item) * 0.5f);
				press(x, y);
				release(x, y);
				return;
			}
		ADD_FAILURE() << "no item " << text;
	}
};

TEST_F(AitoolDropDowns, TheModeListOpensAtTheMouseAndItsChoiceClosesIt)
{
	set_mouse_x(300);
	set_mouse_y(400);
	editor_mode_button_function(nullptr, 0);
	ASSERT_EQ(shown_panes(), 1);
	ui_object *pane = nullptr;
	for (ui_object *o = get_ui_object_child(screen); o; o = get_ui_object_next(o))
		if (get_ui_object_drawable(o) && get_ui_object_width(o) == 70.0f)
			pane = o;
	ASSERT_NE(pane, nullptr);
	EXPECT_FLOAT_EQ(get_ui_object_x(pane), 265.0f);
	EXPECT_FLOAT_EQ(get_ui_object_y(pane) + get_ui_object_height(pane), 380.0f);
	choose(pane, "Destroy");
	EXPECT_EQ(editor.mode, AITOOL_MODE_DESTROY);
	EXPECT_EQ(shown_panes(), 0);

	// at the screen's corner the list stays on the screen
	set_mouse_x(0);
	set_mouse_y(5);
	editor_type_button_function(nullptr, 0);
	ASSERT_NE(shown_pane_at(0.0f, 0.0f), nullptr);
	choose(shown_pane_at(0.0f, 0.0f), "Bridge");
	EXPECT_EQ(editor.type, AITOOL_TYPE_BRIDGE);
}

TEST_F(AitoolDropDowns, TheSubTypeListOpensOnlyWithItems)
{
	set_mouse_x(320);
	set_mouse_y(440);
	editor.type = AITOOL_TYPE_CITY_BLOCK;
	editor_sub_type_button_function(nullptr, 0);
	EXPECT_EQ(shown_panes(), 0);
	editor.type = AITOOL_TYPE_BRIDGE;
	// the placement tool stays while a sub type is chosen
	editor.click_tool = place_editor_entity;
	editor_sub_type_button_function(nullptr, 0);
	EXPECT_EQ(editor.click_tool, place_editor_entity);
	ui_object *pane = shown_pane_at(320.0f - 115.0f, 0.0f);
	for (ui_object *o = get_ui_object_child(screen); o && !pane; o = get_ui_object_next(o))
		if (get_ui_object_drawable(o) && get_ui_object_width(o) == 230.0f)
			pane = o;
	ASSERT_NE(pane, nullptr);
	choose(pane, "STONE_BRIDGE");
	EXPECT_EQ(editor.sub_type, STONE_BRIDGE);
	EXPECT_STREQ(get_editor_entity_panel_sub_type(), "Unknown");
}

TEST_F(AitoolDropDowns, APanelRowTakesTypedText)
{
	editor.type = AITOOL_TYPE_PYLON;
	show_editor_entity_panel();
	ASSERT_EQ(get_editor_entity_panel_row_shown(AITOOL_PANEL_OBJECTIVE, AITOOL_PANEL_HEADING), 1);
	// the Heading row of the Objective section: panel (150, 150), section (1, 30), row (5, 140)
	press(150 + 1 + 5 + 10, 150 + 30 + 140 + 10);
	release(150 + 1 + 5 + 10, 150 + 30 + 140 + 10);
	ASSERT_NE(get_ui_input_object(), nullptr);
	for (char c : std::string("45"))
		ui_text_input_character(c);
	ui_text_input_end(0);
	EXPECT_FLOAT_EQ(editor.heading, 45.0f);
	EXPECT_STREQ(get_editor_entity_panel_value(AITOOL_PANEL_OBJECTIVE, AITOOL_PANEL_HEADING), "45.00 deg");
}

}  // namespace
