// UI objects: attribute lists, the pool, the tables' defaults, links and redraw marking.

#include <cstring>
#include <string>

#include "tests/support/test_support.h"
#include "tests/ui/ui_fixture.h"

namespace {

using ui_object_test = ui_fixture;

// Has the shape of a draw function, a single ui_object pointer and nothing else. That makes it a
// valid value for UI_ATTR_DRAW_FUNCTION and, for lack of the int argument, a wrong one for
// UI_ATTR_FUNCTION.
void draw_nothing(ui_object *) {}
// Differs from a button function only in taking an int pointer where that takes an int. It exists
// to be refused, with a message of its own.
void screen_function(ui_object *, int *) {}

TEST_F(ui_object_test, an_area_from_an_attribute_list_has_its_initial_values)
{
	ui_object *area = create_ui_object(UI_TYPE_AREA, UI_ATTR_POSITION, 10.0, 20.0, UI_ATTR_SIZE, 50.0, 8.0, UI_ATTR_END);
	ASSERT_NE(area, nullptr);
	// The values here have exact float forms, so plain equality holds after the doubles in the
	// list are stored as floats.
	EXPECT_EQ(get_ui_object_x(area), 10.0f);
	EXPECT_EQ(get_ui_object_y(area), 20.0f);
	EXPECT_EQ(get_ui_object_width(area), 50.0f);
	EXPECT_EQ(get_ui_object_height(area), 8.0f);
	EXPECT_EQ(get_ui_object_state_type(area), UI_STATE_TYPE_RELEASE);
	EXPECT_EQ(get_ui_object_drawable(area), 1);
	// -1 stands for no item number, which leaves 0 free as a real one.
	EXPECT_EQ(get_ui_object_item_number(area), -1);
	EXPECT_EQ(get_ui_object_font(area), 0);
	EXPECT_EQ(get_ui_object_highlighted_font(area), 0);
	// The count is of the whole pool, so 1 also shows that the test began with no objects left
	// over.
	EXPECT_EQ(get_ui_object_count(), 1);
}

// Every kind of value is read as what it was given as.
TEST_F(ui_object_test, the_reader_takes_each_value_with_its_own_type)
{
	int user_value = 7;
	ui_object *parent = create_ui_object(UI_TYPE_AREA, UI_ATTR_END);
	// UI_ATTR_ADD_TEXT appends to the text set by the tag before it, so "Fire" and "ball" give
	// "Fireball"; the order of the two matters.
	ui_object *area = create_ui_object(UI_TYPE_AREA,
		UI_ATTR_PARENT, parent,
		UI_ATTR_POSITION, 3, 4.5f,                // an int and a float where numbers go
		UI_ATTR_VIRTUAL_POSITION, -2.0, 6.25,
		UI_ATTR_TEXT, "Fire",
		UI_ATTR_ADD_TEXT, "ball",
		UI_ATTR_USER_PTR, &user_value,
		UI_ATTR_FUNCTION, record_notification,
		UI_ATTR_DRAW_FUNCTION, draw_nothing,
		UI_ATTR_ITEM_NUMBER, 42,
		UI_ATTR_TEXT_JUSTIFY, UI_JUSTIFY_RIGHT_BOTTOM,
		UI_ATTR_IMAGE_POSITION, 1.5, 2.5,
		UI_ATTR_IMAGE_ZOOM, 3,
		UI_ATTR_FONT, 1,
		UI_ATTR_USER_FLAG1, 1,
		UI_ATTR_END);
	EXPECT_EQ(get_ui_object_parent(area), parent);
	// An only child is also its parent's first child, so UI_ATTR_PARENT has to set the link in
	// both directions.
	EXPECT_EQ(get_ui_object_child(parent), area);
	EXPECT_EQ(get_ui_object_x(area), 3.0f);
	EXPECT_EQ(get_ui_object_y(area), 4.5f);
	// The virtual position is read straight from the data record. It is the scroll offset and is
	// kept apart from x and y, which stay at 3 and 4.5.
	EXPECT_EQ(area->data->virtual_x, -2.0f);
	EXPECT_EQ(area->data->virtual_y, 6.25f);
	EXPECT_STREQ(get_ui_object_text(area), "Fireball");
	EXPECT_EQ(get_ui_object_user_ptr(area), &user_value);
	EXPECT_EQ(get_ui_object_function(area), record_notification);
	EXPECT_EQ(get_ui_object_draw_function(area), draw_nothing);
	EXPECT_EQ(get_ui_object_item_number(area), 42);
	EXPECT_EQ(get_ui_object_text_justify(area), UI_JUSTIFY_RIGHT_BOTTOM);
	EXPECT_EQ(get_ui_object_image_x(area), 1.5f);
	EXPECT_EQ(get_ui_object_image_zoom(area), 3);
	EXPECT_EQ(get_ui_object_font(area), 1);
	// The list never names a highlighted font: UI_ATTR_FONT sets both, so a list that wants two
	// different fonts has to give the highlighted one as well.
	EXPECT_EQ(get_ui_object_highlighted_font(area), 1);
	EXPECT_EQ(get_ui_object_user_flag1(area), 1);
	EXPECT_EQ(get_ui_object_user_flag2(area), 0);
}

TEST_F(ui_object_test, a_later_tag_overrides_an_earlier_one)
{
	// Tags take effect in the order they are read. The second position replaces (1, 2) with (5,
	// 6), and a null text after "a" removes the text instead of being skipped.
	ui_object *area = create_ui_object(UI_TYPE_AREA, UI_ATTR_POSITION, 1, 2, UI_ATTR_TEXT, "a", UI_ATTR_POSITION, 5, 6,
		UI_ATTR_TEXT, nullptr, UI_ATTR_END);
	EXPECT_EQ(get_ui_object_x(area), 5.0f);
	EXPECT_EQ(get_ui_object_y(area), 6.0f);
	EXPECT_EQ(get_ui_object_text(area), nullptr);
}

TEST_F(ui_object_test, malformed_lists_are_fatal)
{
	// One of these tags is followed by a value and the next is not. Both have to fail on the tag
	// itself, with its number in the message, before a value is looked for.
	EXPECT_FATAL(create_ui_object(UI_TYPE_AREA, UI_ATTR_INVALID_36, 1, UI_ATTR_END), "Invalid ui_object attribute = 36");
	EXPECT_FATAL(create_ui_object(UI_TYPE_AREA, UI_ATTR_INVALID_37, UI_ATTR_END), "Invalid ui_object attribute = 37");
	EXPECT_FATAL(create_ui_object(UI_TYPE_AREA, 51, UI_ATTR_END), "Invalid ui_object attribute = 51");
	EXPECT_FATAL(create_ui_object(UI_TYPE_AREA, -1, UI_ATTR_END), "Invalid ui_object attribute = -1");
	// no end: the reader stops at the list's end instead of reading past it
	EXPECT_FATAL(create_ui_object(UI_TYPE_AREA, UI_ATTR_POSITION, 1, 2), "has no end");
	// The list breaks off inside a tag: a position needs two numbers and gets one. It is reported
	// as a missing end, like the list that stops after a complete tag.
	EXPECT_FATAL(create_ui_object(UI_TYPE_AREA, UI_ATTR_POSITION, 1), "has no end");
	// a value of the wrong kind
	EXPECT_FATAL(create_ui_object(UI_TYPE_AREA, UI_ATTR_DRAWABLE, 1.0, UI_ATTR_END), "not an integer");
	EXPECT_FATAL(create_ui_object(UI_TYPE_AREA, UI_ATTR_TEXT, 5, UI_ATTR_END), "not a text");
	EXPECT_FATAL(create_ui_object(UI_TYPE_AREA, UI_ATTR_PARENT, "x", UI_ATTR_END), "not a ui_object");
	// The value is a function, but one without the int argument, so it is refused by its signature
	// and not merely for failing to be a function.
	EXPECT_FATAL(create_ui_object(UI_TYPE_AREA, UI_ATTR_FUNCTION, draw_nothing, UI_ATTR_END), "not a button function");
	EXPECT_FATAL(create_ui_object(UI_TYPE_AREA, UI_ATTR_FUNCTION, screen_function, UI_ATTR_END), "screen function");
	EXPECT_FATAL(create_ui_object(UI_TYPE_AREA, UI_ATTR_POSITION, "x", 1, UI_ATTR_END), "not a number");
	// The list is well formed here, so the type number alone is what fails.
	EXPECT_FATAL(create_ui_object(99, UI_ATTR_END), "Invalid ui_object type = 99");
}

TEST_F(ui_object_test, tags_that_nothing_reads_change_nothing_drawn_or_hit)
{
	ui_object *plain = create_ui_object(UI_TYPE_AREA, UI_ATTR_END);
	// The unused tag still has a value that must be taken off the list. If the 9 were left there
	// it would be read as the next tag, and the user flag after it would not be set as expected
	// below.
	ui_object *flagged = create_ui_object(UI_TYPE_AREA, UI_ATTR_UNUSED_42, 9, UI_ATTR_USER_FLAG4, 1, UI_ATTR_END);
	// The user flag's own bit is masked out first, since it is meant to differ. Whatever remains
	// must equal the flags of an object made with no tags.
	EXPECT_EQ(flagged->data->flags & ~(std::uint32_t)UI_FLAG_USER_FLAG4, plain->data->flags);
	EXPECT_EQ(get_ui_object_user_flag4(flagged), 1);
}

TEST_F(ui_object_test, unregistered_types_keep_the_defaults)
{
	// A type without a registration gets a node from the pool but no data record. Getters
	// therefore have to answer with defaults when data is null: 1 for the state type and the image
	// zoom, 0 for the width, null for the text.
	ui_object *node = create_ui_object(UI_TYPE_UNUSED_9, UI_ATTR_END);
	EXPECT_EQ(node->type, UI_TYPE_UNUSED_9);
	EXPECT_EQ(node->data, nullptr);
	EXPECT_EQ(get_ui_object_state_type(node), 1);
	EXPECT_EQ(get_ui_object_image_zoom(node), 1);
	EXPECT_EQ(get_ui_object_width(node), 0.0f);
	EXPECT_EQ(get_ui_object_text(node), nullptr);
	set_ui_object_x(node, 5);   // does nothing
	// Destroying must also cope with a node that has no record to free.
	destroy_ui_object(node);
}

TEST_F(ui_object_test, destroying_an_object_destroys_its_children_and_frees_their_nodes)
{
	// Taken before anything is created, so that the comparison after the destroy covers all four
	// nodes.
	int free_before = get_number_of_free_ui_object_nodes();
	ui_object *parent = create_ui_object(UI_TYPE_AREA, UI_ATTR_TEXT, "p", UI_ATTR_END);
	ui_object *children[3];
	// The loop variable is a reference to the array's element; a plain copy would leave the array
	// unset.
	for (ui_object *&c : children)
		c = create_ui_object(UI_TYPE_AREA, UI_ATTR_PARENT, parent, UI_ATTR_TEXT, "c", UI_ATTR_END);
	// New children go to the end of the parent's list, so sibling order is creation order. Sliders
	// and list boxes rely on this.
	EXPECT_EQ(get_ui_object_next(children[0]), children[1]);
	EXPECT_EQ(get_ui_object_previous(children[2]), children[1]);
	EXPECT_EQ(get_ui_object_count(), 4);
	// Taken after the objects are built, so the difference below counts only what the destroy
	// gives back.
	int blocks = get_allocation_count();
	destroy_ui_object(parent);
	EXPECT_EQ(get_number_of_free_ui_object_nodes(), free_before);
	EXPECT_EQ(get_ui_object_count(), 0);
	// Eight blocks account for the records and texts alone. The nodes add nothing to the number,
	// because they go back to the pool.
	EXPECT_EQ(get_allocation_count(), blocks - 8);   // four records, four texts
}

TEST_F(ui_object_test, destroying_a_middle_child_joins_its_siblings)
{
	ui_object *parent = create_ui_object(UI_TYPE_AREA, UI_ATTR_END);
	ui_object *a = create_ui_object(UI_TYPE_AREA, UI_ATTR_PARENT, parent, UI_ATTR_END);
	ui_object *b = create_ui_object(UI_TYPE_AREA, UI_ATTR_PARENT, parent, UI_ATTR_END);
	ui_object *c = create_ui_object(UI_TYPE_AREA, UI_ATTR_PARENT, parent, UI_ATTR_END);
	// With a, b, c in the list, removing b has to mend both directions: a's next and c's previous.
	destroy_ui_object(b);
	EXPECT_EQ(get_ui_object_next(a), c);
	EXPECT_EQ(get_ui_object_previous(c), a);
	// Removing the first child is the other case: the parent's child pointer must move on to c,
	// and c must no longer point back at a.
	destroy_ui_object(a);
	EXPECT_EQ(get_ui_object_child(parent), c);
	EXPECT_EQ(get_ui_object_previous(c), nullptr);
}

// The size is set in the constructor because googletest constructs the fixture before it calls
// SetUp, so whatever SetUp builds already sees 3.
struct small_pool_test : ui_fixture
{
	small_pool_test() { pool_size = 3; }
};

TEST_F(small_pool_test, an_exhausted_pool_is_fatal_with_a_message)
{
	// Fills the pool exactly; each of the three must still succeed, or the failure below would
	// come too early.
	for (int i = 0; i < 3; i++)
		ASSERT_NE(create_ui_object(UI_TYPE_AREA, UI_ATTR_END), nullptr);
	// The fourth request fails. It asks for a button while the pool holds areas, which shows that
	// the message names the type asked for and not one already in use.
	EXPECT_FATAL(create_ui_object(UI_TYPE_BUTTON, UI_ATTR_END), "no free ui_object (all 3 in use) for a UI_TYPE_BUTTON");
}

TEST_F(ui_object_test, shutting_down_destroys_every_object)
{
	ui_object *screen_object = make_screen();
	create_ui_object(UI_TYPE_BUTTON, UI_ATTR_PARENT, screen_object, UI_ATTR_TEXT, "x", UI_ATTR_END);
	// This object has no parent and is on no screen, so shutting down has to find it some other
	// way than by walking the screen's tree.
	create_ui_object(UI_TYPE_AREA, UI_ATTR_END);
	deinitialise_ui_manager();
	EXPECT_EQ(get_ui_object_count(), 0);
	// Started again with the same size, the manager must offer every node, with nothing still held
	// from the first run.
	initialise_ui_manager(pool_size);
	EXPECT_EQ(get_number_of_free_ui_object_nodes(), pool_size);
}

TEST_F(ui_object_test, setting_a_value_it_already_has_marks_nothing)
{
	ui_object *area = create_ui_object(UI_TYPE_AREA, UI_ATTR_POSITION, 10, 10, UI_ATTR_END);
	// Clears the marks left by creation, so that a later non-zero value can only come from the
	// setter.
	set_ui_object_tree_redraw(area, 0);
	set_ui_object_x(area, 10);
	EXPECT_EQ(get_ui_object_redraw(area), 0);
	// A real change stores 2, not 1. The value is a count that goes down as the object is drawn,
	// so one change is drawn for two frames.
	set_ui_object_x(area, 11);
	EXPECT_EQ(get_ui_object_redraw(area), 2);
}

TEST_F(ui_object_test, marking_for_redraw_reaches_the_subtree_and_through_clear_objects_upwards)
{
	// The tree is root, clear, leaf, grandchild in one line, with sibling beside clear under root.
	// Only clear and leaf have the clear flag, and root ends the climb because it does not.
	ui_object *root = create_ui_object(UI_TYPE_AREA, UI_ATTR_END);
	ui_object *clear = create_ui_object(UI_TYPE_AREA, UI_ATTR_PARENT, root, UI_ATTR_CLEAR, 1, UI_ATTR_END);
	ui_object *leaf = create_ui_object(UI_TYPE_AREA, UI_ATTR_PARENT, clear, UI_ATTR_CLEAR, 1, UI_ATTR_END);
	ui_object *grandchild = create_ui_object(UI_TYPE_AREA, UI_ATTR_PARENT, leaf, UI_ATTR_END);
	ui_object *sibling = create_ui_object(UI_TYPE_AREA, UI_ATTR_PARENT, root, UI_ATTR_END);
	set_ui_object_tree_redraw(root, 0);

	// The 1 passed in means "mark" and is stored as 2. Marking this way goes down to the
	// grandchild but not up, so the parent stays at 0.
	set_ui_object_redraw(leaf, 1);
	EXPECT_EQ(get_ui_object_redraw(leaf), 2);
	EXPECT_EQ(get_ui_object_redraw(grandchild), 2);
	EXPECT_EQ(get_ui_object_redraw(clear), 0);

	set_ui_object_tree_redraw(root, 0);
	set_ui_object_redraw_up(leaf);
	// the clear leaf shows its parent, which is clear too and shows the root
	EXPECT_EQ(get_ui_object_redraw(clear), 2);
	EXPECT_EQ(get_ui_object_redraw(root), 2);
	EXPECT_EQ(get_ui_object_redraw(sibling), 2);   // the root's subtree

	set_ui_object_tree_redraw(root, 0);
	// The grandchild is not clear itself, but hiding it uncovers the leaf behind it. The leaf is
	// clear, so the marking climbs on to the root.
	set_ui_object_drawable(grandchild, 0);   // hiding shows what was under it
	EXPECT_EQ(get_ui_object_redraw(leaf), 2);
	EXPECT_EQ(get_ui_object_redraw(root), 2);
}

TEST_F(ui_object_test, graphics_set_their_graphic_type)
{
	// Static, because the object keeps this very pointer, as the comparison below shows; the array
	// has to outlive the object.
	static const std::uint8_t graphic[4 + 8] = {2, 0, 2, 0};
	ui_object *area = create_ui_object(UI_TYPE_AREA, UI_ATTR_GRAPHIC, graphic, UI_ATTR_END);
	EXPECT_EQ(get_ui_object_graphic_type(area), UI_GRAPHIC_RGB);
	EXPECT_EQ(get_ui_object_graphic(area), graphic);
	// A null graphic also resets the type, so type and pointer do not disagree.
	set_ui_object_graphic(area, nullptr);
	EXPECT_EQ(get_ui_object_graphic_type(area), UI_GRAPHIC_NONE);
	// The same bytes give another type here: it follows from the tag used, not from the data.
	ui_object *alpha = create_ui_object(UI_TYPE_AREA, UI_ATTR_RGB_ALPHA_GRAPHIC, graphic, UI_ATTR_END);
	EXPECT_EQ(get_ui_object_graphic_type(alpha), UI_GRAPHIC_RGB_ALPHA);

	// an own memory screen is replaced, not leaked, and goes with its object
	ui_object *memory = create_ui_object(UI_TYPE_AREA, UI_ATTR_MEMORY_GRAPHIC, 8, 8, UI_ATTR_MEMORY_GRAPHIC, 16, 4, UI_ATTR_END);
	EXPECT_EQ(get_ui_object_graphic_type(memory), UI_GRAPHIC_MEMORY_SCREEN);
	EXPECT_EQ(get_ui_object_memory_graphic(memory)->width, 16);
	// Counted after the object is built and again after it is destroyed. The drop of one is the
	// screen the object held at the end, the one 16 wide.
	int screens_in_use = 0;
	for (const screen &s : screen_pool)
		screens_in_use += s.in_use;
	destroy_ui_object(memory);
	int after = 0;
	for (const screen &s : screen_pool)
		after += s.in_use;
	EXPECT_EQ(after, screens_in_use - 1);
}

TEST_F(ui_object_test, autosize_on_a_button_is_fatal_when_drawn)
{
	ui_object *screen_object = make_screen();
	create_ui_object(UI_TYPE_BUTTON, UI_ATTR_PARENT, screen_object, UI_ATTR_AUTOSIZE, 1, UI_ATTR_SIZE, 40, 20, UI_ATTR_END);
	// Creating and pushing the button must both succeed, since the size is only worked out, and
	// the fatal error only raised, when the tree is drawn.
	push_ui_screen(screen_object);
	EXPECT_FATAL(draw_ui_screen_tree(), "UI_AUTOSIZE - NOT CODED YET!");
}

}  // namespace
