// The keyword expansion of the briefing templates and the reader's limits.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/system/fatal.h"
#include "source/ai/briefing_texts.h"
#include "source/entity/special/task/task_names.h"

namespace {

TEST(BriefingTexts, KeywordsExpandAtTheirFirstOccurrenceOnly)
{
	struct expansion_case
	{
		const char *templ;
		float result;
		const char *expected;
	};
	const expansion_case cases[] = {
		{"MISSION in SECTOR", 1.0f, "# CAS042  in 012 : 007"},
		{"SECTOR and SECTOR", 1.0f, "012 : 007 and SECTOR"},
		{"The attack was RESULT.", 0.5f, "The attack was failed."},
		{"The attack was RESULT.", 0.6f, "The attack was successful."},
		{"Hold KEYSITE now", 1.0f, "Hold  now"},
		{"RESULT MISSION RESULT", 0.0f, "failed # CAS042  RESULT"},
		{"", 1.0f, ""},
	};
	for (const expansion_case &c : cases)
	{
		SCOPED_TRACE(c.templ);
		const briefing_context context {"CAS042", 12, 7, c.result};
		char out[128];
		expand_briefing_text(&context, c.templ, out, sizeof out);
		EXPECT_STREQ(out, c.expected);
	}
}

// A small output is filled and terminated, never overrun.
TEST(BriefingTexts, TheExpansionStopsAtTheEndOfItsOutput)
{
	const briefing_context context {"CAS042", 12, 7, 1.0f};
	char out[12];
	out[11] = 'x';
	expand_briefing_text(&context, "MISSION in SECTOR and more", out, 10);
	EXPECT_STREQ(out, "# CAS042 ");
	EXPECT_EQ(out[11], 'x');
	expand_briefing_text(&context, "MISSION", out, 1);
	EXPECT_STREQ(out, "");
	expand_briefing_text(&context, nullptr, out, sizeof out);
	EXPECT_STREQ(out, "");
}

// Every task type once, then a 29th block: the table holds 28 and refuses the rest; a
// type the file names nowhere answers no texts.
TEST(BriefingTexts, TheTableHoldsOneBlockPerTaskTypeAndRefusesMore)
{
	std::string text;
	for (int type = 0; type < NUM_ENTITY_SUB_TYPE_TASKS; type++)
		text += std::string(":TYPE ") + entity_sub_type_task_names[type] + "\n:A a\n:B b\n:C c\n:D d\n:E e\n";
	text += ":TYPE TASK_SCOUT\n:A x\n:B x\n:C extra\n:D x\n:E x\n:END\n";
	FILE *file = fmemopen(text.data(), text.size(), "r");
	ASSERT_NE(file, nullptr);
	read_briefing_texts(file);
	std::fclose(file);
	EXPECT_EQ(get_briefing_entry_count(), NUM_ENTITY_SUB_TYPE_TASKS);
	EXPECT_STREQ(get_briefing_text(TASK_SCOUT, 3), "c");
	const char *first = nullptr, *second = nullptr;
	EXPECT_EQ(get_briefing_texts(TASK_SCOUT, &first, &second), 1);
	EXPECT_STREQ(first, "e");
	EXPECT_STREQ(second, "d");
	free_briefing_texts();
	EXPECT_EQ(get_briefing_texts(TASK_SCOUT, &first, &second), 0);
	EXPECT_EQ(first, nullptr);
	EXPECT_EQ(second, nullptr);
}

// A text longer than the 512-byte read is cut, not overrun.
TEST(BriefingTexts, ALongTextIsCutAtTheReadBuffer)
{
	std::string text = ":TYPE TASK_SCOUT\n:A " + std::string(2000, 'w') + "\n:B b\n:C c\n:D d\n:E e\n:END\n";
	FILE *file = fmemopen(text.data(), text.size(), "r");
	ASSERT_NE(file, nullptr);
	read_briefing_texts(file);
	std::fclose(file);
	ASSERT_NE(get_briefing_text(TASK_SCOUT, 1), nullptr);
	EXPECT_LT(std::string(get_briefing_text(TASK_SCOUT, 1)).size(), 512u);
	free_briefing_texts();
}

}  // namespace
