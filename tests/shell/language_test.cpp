/*
 * Checks look-ups in a language list, where an entry has one item for each of five languages. A
 * good list shows that the plain getters give the English item, and malformed ones show that a
 * wrong number, language or list ends in a fatal assertion.
 */
#include <gtest/gtest.h>

#include "source/global/language.h"
#include "tests/support/test_support.h"

namespace {

// The languages are numbered 1 to 5 in this order, and the tests read values from the English and
// Spanish items only.
#define ITEMS(ENGLISH, X, Y) \
	{{1, ENGLISH, X, Y, 100, 20}, {2, "de", 0, 0, 0, 0}, {3, "fr", 0, 0, 0, 0}, {4, "it", 0, 0, 0, 0}, {5, "es", 7, 8, 9, 10}}

const language_list_entry good_entries[] = {
	{0, ITEMS("Yes", 10, 'Y')},
	{1, ITEMS("No", 20, 'N')},
};

const language_list_entry misnumbered_entries[] = {
	{0, ITEMS("First", 0, 0)},
	{2, ITEMS("Second", 0, 0)},
};

// Languages 2 and 3 have changed places, so the item found for 2 says 3.
const language_list_entry wrong_language_entries[] = {
	{0, {{1, "English", 0, 0, 0, 0}, {3, "swapped", 0, 0, 0, 0}, {2, "swapped", 0, 0, 0, 0}, {4, "it", 0, 0, 0, 0}, {5, "es", 0, 0, 0, 0}}},
};

const language_list good_list = {good_entries, 2};

TEST(language_lists, EnglishIsShownAndEveryColumnIsReachable)
{
	EXPECT_STREQ(get_language_item_text(good_list, 1), "No");
	EXPECT_EQ(get_language_item_x(good_list, 0), 10);
	EXPECT_EQ(get_language_item_y(good_list, 1), 'N');
	EXPECT_EQ(get_language_item_width(good_list, 0), 100);
	EXPECT_EQ(get_language_item_height(good_list, 0), 20);
	EXPECT_STREQ(get_language_item(good_list, 0, LANGUAGE_SPANISH)->text, "es");
	EXPECT_EQ(get_language_item(good_list, 0, LANGUAGE_SPANISH)->height, 10);
	EXPECT_EQ(get_current_language_index(), 0);
}

TEST(language_lists, BadLookUpsAreFatal)
{
	// Number and position must agree: entry 1 of the misnumbered list says 2. Languages 0 and 6
	// lie just outside 1 to 5.
	struct bad_case { language_list list; int button_id; int language; const char *assertion; } cases[] = {
		{{nullptr, 0}, 0, 1, "ASSERT list ("},
		{good_list, 2, 1, "button_id < text_list.size"},
		{good_list, -1, 1, "button_id >= 0"},
		{{misnumbered_entries, 2}, 1, 1, "list [button_id].button_id == button_id"},
		{good_list, 0, 0, "(language_index >=0) && (language_index < NUM_LANGUAGES)"},
		{good_list, 0, 6, "(language_index >=0) && (language_index < NUM_LANGUAGES)"},
		{{wrong_language_entries, 1}, 0, 2, "language_item->language == language"},
	};
	for (const bad_case &c : cases)
		EXPECT_FATAL(get_language_item(c.list, c.button_id, c.language), c.assertion);
}

}  // namespace
