// The input script player's own rules: comments and blank lines, malformed commands
// and waits that give up stop the script, and the log says so.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include "engine/platform/input.h"
#include "engine/platform/testing/testing.h"
#include "tests/support/test_support.h"

namespace {

TEST(InputScript, MalformedCommandOrAGivenUpWaitStopsTheScript)
{
	temporary_folder folder;
	struct { const char *script; bool ok; const char *log; } cases[] =
	{
		{"# nothing but a comment\n\n   \n", true, "done\n"},
		{"frames 0\r\n", true, "played: frames 0\ndone\n"},
		{"frames +0\nframes x\n", false, "played: frames +0\nfailed: frames x\n"},
		{"frames +\n", false, "failed: frames +\n"},
		{"frames +2\n", false, "failed: frames +2\n"},   // none presented here: given up
		{"key x 1\nframes 0\n", false, "failed: key x 1\n"},
		{"key 300 1\n", false, "failed: key 300 1\n"},
		{"key KEY_NOTHING 1\n", false, "failed: key KEY_NOTHING 1\n"},
		{"key key_space 1\n", false, "failed: key key_space 1\n"},
		{"button KEY_SPACE 1\n", false, "failed: button KEY_SPACE 1\n"},
		{"jump 1 2\n", false, "failed: jump 1 2\n"},
		// no frame is ever presented here: the wait gives up at once with no time left
		{"frames 5   # title\nframes 0\n", false, "failed: frames 5\n"},
		{"graphic 0 0 missing.rgb\n", false, "failed: graphic 0 0 missing.rgb\n"},
		{"part 0 0 0 5 missing.rgb\n", false, "failed: part 0 0 0 5 missing.rgb\n"},
		{"part 0 0 5 5 missing.rgb\n", false, "failed: part 0 0 5 5 missing.rgb\n"},
		{"save frame.ppm\n", false, "failed: save frame.ppm\n"},   // nothing presented to save
		{"times 0 t.txt\n", false, "failed: times 0 t.txt\n"},
		{"times 5\n", false, "failed: times 5\n"},
		{"times 5 t.txt\n", false, "failed: times 5 t.txt\n"},   // no frame comes
		{"wait 0\nwait x\n", false, "played: wait 0\nfailed: wait x\n"},
		{"wait 10\n", false, "failed: wait 10\n"},   // longer than the waits may take
		{"file /nonexistent/run.done\n", false, "failed: file /nonexistent/run.done\n"},
		{"handled\n", false, "failed: handled\n"},   // no loop here takes input
	};
	for (const auto &c : cases)
	{
		write_text_file(folder.file("script"), c.script);
		EXPECT_EQ(platform_play_input_script(folder.file("script").c_str(), folder.file("log").c_str(), 0), c.ok) << c.script;
		EXPECT_EQ(read_text_file(folder.file("log")), c.log) << c.script;
	}
	EXPECT_FALSE(platform_play_input_script(folder.file("absent").c_str(), nullptr, 0));

	// another run's file ends the wait for it; a short wait fits in the time given
	write_text_file(folder.file("script"), "file " + folder.file("log") + "\nwait 20\n");
	EXPECT_TRUE(platform_play_input_script(folder.file("script").c_str(), nullptr, 1));
}

// "handled" ends once the program's loop has come round for its input three times more.
TEST(InputScript, HandledWaitsForTheLoopToTakeItsInputAndComeRound)
{
	temporary_folder folder;
	write_text_file(folder.file("script"), "handled\n");
	std::atomic<bool> playing{true};
	std::thread loop([&] {
		while (playing)
		{
			platform_note_input_handled();
			std::this_thread::sleep_for(std::chrono::milliseconds(5));
		}
	});
	const std::uint32_t before = platform_get_input_handled_count();
	const bool ok = platform_play_input_script(folder.file("script").c_str(), folder.file("log").c_str(), 10);
	const std::uint32_t after = platform_get_input_handled_count();
	playing = false;
	loop.join();
	EXPECT_TRUE(ok);
	EXPECT_EQ(read_text_file(folder.file("log")), "played: handled\ndone\n");
	EXPECT_GE(after - before, 3u);
}

}  // namespace
