/*
 * Provokes fatal errors and checks the traces they leave: the reported text, the pending flag, the
 * text kept for the box and the log on disk. The fixture makes a fresh temporary folder the
 * current one, so relative log names land there, and clears the pending error before and after
 * each of its tests. A log must be set up before an error is reported, or the error leaves only
 * the box text.
 */
#include <gtest/gtest.h>

#include <string>

#include <unistd.h>

#include "engine/system/fatal.h"
#include "engine/system/files.h"
#include "engine/system/shell.h"
#include "tests/support/test_support.h"

namespace {

struct log_fixture : ::testing::Test
{
	// Members are destroyed in reverse order, so keep_folder goes before the folder it was
	// declared after; swapping the two would turn that round.
	temporary_folder folder;
	current_folder_guard keep_folder;
	void SetUp() override
	{
		chdir(folder.path.c_str());
		clear_fatal_error_pending();
	}
	void TearDown() override
	{
		set_debug_log_enabled(0);
		clear_fatal_error_pending();
	}
};

const std::string banner = "************************************ FATAL ***********************************\n";

TEST_F(log_fixture, FatalMessageGoesToLogAndBox)
{
	initialise_debug_log(1);
	EXPECT_FATAL(report_fatal_error("FLIGHT: unknown gametype %d", 9), "FLIGHT: unknown gametype 9");
	EXPECT_TRUE(get_fatal_error_pending());
	EXPECT_STREQ(get_fatal_error_text(), "FLIGHT: unknown gametype 9");
	EXPECT_EQ(read_text_file(folder.file("DEBUG.LOG")), banner + "FLIGHT: unknown gametype 9\n");
}

TEST_F(log_fixture, LengthLimitsOfLogAndBox)
{
	// The log keeps at most 999 characters of a message and the box at most 279. So 300 characters
	// reach the log whole but lose 21 in the box, and 1500 are cut in both.
	struct limit { size_t length; size_t logged; size_t boxed; } cases[] = {
		{300, 300, 279},
		{279, 279, 279},
		{1500, 999, 279},
	};
	initialise_debug_log(1);
	for (const limit &c : cases)
	{
		// With the previous case's log gone, the file must hold exactly one banner and one
		// message.
		delete_file("DEBUG.LOG");
		std::string text(c.length, 'm');
		EXPECT_FATAL(report_fatal_error("%s", text.c_str()), "mmm");
		EXPECT_EQ(read_text_file(folder.file("DEBUG.LOG")), banner + std::string(c.logged, 'm') + "\n");
		EXPECT_EQ(std::string(get_fatal_error_text()).size(), c.boxed);
	}
}

TEST_F(log_fixture, NoLogBeforeInitialisation)
{
	set_debug_log_enabled(0);
	EXPECT_FATAL(report_fatal_error("early"), "early");
	EXPECT_FALSE(file_exists_on_disk(folder.file("DEBUG.LOG")));
	EXPECT_STREQ(get_fatal_error_text(), "early");
}

TEST_F(log_fixture, AssertionReportNamesExpressionFileAndLine)
{
	EXPECT_FATAL(report_assertion_failure("x > 0", "source/a.cpp", 12), "ASSERT x > 0 (source/a.cpp:12)");
	int x = 0;
	EXPECT_FATAL(ASSERT(x > 0), "ASSERT x > 0 (");
}

TEST_F(log_fixture, SetDebugLogFileMovesTheLog)
{
	initialise_debug_log(1);
	write_text_file(folder.file("other.log"), "to be replaced");
	set_debug_log_file("other.log");
	EXPECT_STREQ(get_debug_log_file(), "other.log");
	// Naming the new log empties the file at once, before any message is written to it.
	EXPECT_EQ(read_text_file(folder.file("other.log")), "");
	EXPECT_FATAL(report_fatal_error("moved"), "moved");
	EXPECT_EQ(read_text_file(folder.file("other.log")), banner + "moved\n");
	EXPECT_FALSE(file_exists_on_disk(folder.file("DEBUG.LOG")));
}

TEST(Fatal, DebugModesAreOnOnlyForTwo)
{
	EXPECT_EQ(set_debug_windows_mode(2), 1);
	EXPECT_EQ(set_debug_windows_mode(1), 0);
	EXPECT_EQ(set_debug_watch_thread_mode(2), 1);
	EXPECT_EQ(set_debug_watch_thread_mode(0), 0);
}

}  // namespace
