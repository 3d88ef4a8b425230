// The shell's registries, the exit order, the argument split and the two-thread run.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <string>
#include <vector>

#include "engine/platform/platform.h"
#include "engine/system/shell.h"
#include "tests/support/shell_runner.h"
#include "tests/support/test_support.h"

namespace {

// One command line and the words expected from it.
struct split_case {
	const char *line;
	std::vector<std::string> words;   // behind "APPLICATION"
};

TEST(ShellCommandLine, SplitsAtSingleBlanks)
{
	// Each blank ends a word, so two blanks in a row enclose an empty word and a leading blank
	// makes an empty first word. A trailing blank adds nothing: "a " gives argc 2, not 3.
	const split_case cases[] = {
		{"", {}},
		{"a", {"a"}},
		{"a b", {"a", "b"}},
		{"a  b", {"a", "", "b"}},
		{"windowed debug_log:x.log", {"windowed", "debug_log:x.log"}},
		{"a ", {"a"}},
		{" a", {"", "a"}},
	};
	for (const split_case &c : cases)
	{
		char slots[MAX_APPLICATION_ARGUMENTS][MAX_APPLICATION_ARGUMENT_LENGTH];
		char *argv[MAX_APPLICATION_ARGUMENTS];
		int argc = split_command_line(c.line, slots, argv);
		// This has to stop the test on a mismatch, since the loop below reads argv up to the
		// expected count and entries that were never filled are uninitialised.
		ASSERT_EQ(argc, (int)c.words.size() + 1) << "\"" << c.line << "\"";
		EXPECT_STREQ(argv[0], "APPLICATION");
		for (size_t i = 0; i < c.words.size(); i++)
			EXPECT_EQ(argv[i + 1], c.words[i]) << "\"" << c.line << "\" word " << i;
	}
}

TEST(ShellCommandLine, KeepsThirtyTwoEntriesAndCutsLongWords)
{
	// The words are w0 to w39. The 32 entries include argv[0], which leaves room for 31 words: w30
	// lands in argv[31] and the last nine are dropped.
	std::string line;
	for (int i = 0; i < 40; i++)
		line += (i ? " w" : "w") + std::to_string(i);
	char slots[MAX_APPLICATION_ARGUMENTS][MAX_APPLICATION_ARGUMENT_LENGTH];
	char *argv[MAX_APPLICATION_ARGUMENTS];
	EXPECT_EQ(split_command_line(line.c_str(), slots, argv), 32);
	EXPECT_STREQ(argv[31], "w30");

	// The rest of an overlong word is dropped, not carried into the next entry: 70 characters give
	// one word of 63 and argc stays 2.
	std::string long_word(70, 'x');
	EXPECT_EQ(split_command_line(long_word.c_str(), slots, argv), 2);
	EXPECT_EQ(std::strlen(argv[1]), 63u);
}

TEST(ShellCommandLine, JoinsProcessArguments)
{
	// argv[0] is left out of the joined line. With a count of 1 nothing remains, and the text of
	// the earlier call must be overwritten by an empty string.
	char arg0[] = "fxdrask", arg1[] = "windowed", arg2[] = "x:1";
	char *argv[] = {arg0, arg1, arg2};
	char line[64];
	build_command_line(3, argv, line, sizeof(line));
	EXPECT_STREQ(line, "windowed x:1");
	build_command_line(1, argv, line, sizeof(line));
	EXPECT_STREQ(line, "");
}

// ---- the two-thread shell, headless ----

std::vector<std::string> exit_calls;
int window_thread_result_seen;
bool message_handler_ran_during_exit;

void exit_a(void) { exit_calls.push_back("a"); }
void exit_b(void) { exit_calls.push_back("b"); }
void exit_c(void)
{
	exit_calls.push_back("c");
	// during the exit no module handler runs any more
	main_window_procedure(WM_PAINT, 0, 0);
}

std::int64_t test_paint_handler(int, std::int64_t, std::int64_t)
{
	message_handler_ran_during_exit = true;
	return 7;
}

// The answer proves two things at once: that the argument arrived and that the call ran on the
// window thread. 21 gives 42 there and -1 on another thread.
int on_window_thread(int argument)
{
	return platform_is_window_thread() ? argument * 2 : -1;
}

int test_application_main(int argc, char **argv)
{
	// Exit functions run in reverse order of registration. The list becomes a, b, c, because the
	// second exit_a neither adds an entry nor moves the first, so the calls come as c, b, a.
	register_exit_function(exit_a);
	register_exit_function(exit_b);
	register_exit_function(exit_a);   // listed already: runs once
	register_exit_function(exit_c);
	window_thread_result_seen = call_function_on_window_thread(on_window_thread, 21);
	if (argc == 3 && std::strcmp(argv[1], "one") == 0 && std::strcmp(argv[2], "two") == 0)
		window_thread_result_seen += 1000;
	// Control must not come back from this call, as the function has no value to return after it.
	exit_application();
}

TEST(ShellThreads, RunsTheApplicationThreadAndEndsThroughTheExitRequest)
{
	temporary_folder folder;
	current_folder_guard keep_folder;
	// A log left from an earlier run; starting the shell has to remove it, which is checked after
	// WinMain.
	write_text_file(folder.file("debug.log"), "old");
	exit_calls.clear();
	window_thread_result_seen = 0;
	message_handler_ran_during_exit = false;

	// Both settings must be in place before WinMain, which uses them for the run. The folder
	// override is taken back afterwards so that later tests don't inherit this test's folder.
	set_program_directory_override(folder.path.c_str());
	set_application_main_function(test_application_main);
	int code = WinMain("one two", 1);
	set_program_directory_override(nullptr);

	EXPECT_EQ(code, 0);
	// 21 doubled on the window thread is 42, and 1000 is added only if "one two" arrived as two
	// separate arguments.
	EXPECT_EQ(window_thread_result_seen, 1042);
	// the timers' exit function (registered first) runs last
	ASSERT_GE(exit_calls.size(), 3u);
	EXPECT_EQ(exit_calls[0], "c");
	EXPECT_EQ(exit_calls[1], "b");
	EXPECT_EQ(exit_calls[2], "a");
	// The exact count shows that exit_a ran once although it was registered twice.
	EXPECT_EQ(exit_calls.size(), 3u);
	EXPECT_FALSE(message_handler_ran_during_exit);
	EXPECT_FALSE(file_exists_on_disk(folder.file("debug.log")));
	EXPECT_EQ(exiting.load(), 1);
}

// Runs on the application thread inside the shell, because the shell's own handlers must already
// be registered for the refusals to show.
void registries_in_shell(void)
{
	// Registering returns 1 when the handler is taken and 0 when the slot is occupied; the handler
	// that came first stays.
	EXPECT_EQ(register_window_message_function(WM_PAINT, test_paint_handler), 0);   // the shell's stays
	EXPECT_EQ(register_window_message_function(WM_TIMER, test_paint_handler), 0);   // the timers' stays
	EXPECT_EQ(register_window_request_function(CALL_REQUEST_ID, on_window_thread), 0);
	// Each call hands out the next free number, here 3 and then 4, so an id must be kept by
	// whoever asked for it.
	int id = get_new_window_request_id();
	EXPECT_EQ(id, 3);
	EXPECT_EQ(register_window_request_function(id, on_window_thread), 1);
	EXPECT_EQ(register_window_request_function(id, on_window_thread), 0);
	EXPECT_EQ(get_new_window_request_id(), 4);
	// an unknown request id yields 0
	EXPECT_EQ(send_window_message(WM_USER, 99, 5), 0);
	// 10 is 5 doubled by on_window_thread, so the request found its handler and ran on the window
	// thread.
	EXPECT_EQ(send_window_message(WM_USER, id, 5), 10);
}

TEST(ShellThreads, RegistriesKeepTheFirstHandler)
{
	EXPECT_EQ(run_in_shell(registries_in_shell), 0);
}

// Threads besides the application thread (the input script, CD audio, the session
// layer) call at once: each must run its own function and get its own result.
int triple_on_window_thread(int value)
{
	// -1 can't pass for a right answer, since the values passed in are positive and their triples
	// are too.
	return platform_is_window_thread() ? value * 3 : -1;
}

int negate_on_window_thread(int value)
{
	// The right answers here are negative, so the wrong-thread mark has to be positive.
	return platform_is_window_thread() ? -value : 1;
}

// Atomic because eight caller threads may count at the same time.
std::atomic<int> wrong_results;

void many_callers_in_shell(void)
{
	std::vector<std::thread> callers;
	for (int t = 0; t < 8; t++)
		callers.emplace_back([t] {
			for (int i = 1; i <= 100; i++)
			{
				// Values differ between threads and passes: thread 3 in pass 5 sends 3005 and
				// expects 9015, while thread 2 sends 2005 and expects -2005. A result or function
				// swapped between two callers therefore shows up as wrong.
				int value = t * 1000 + i;
				if (t % 2 ? call_function_on_window_thread(triple_on_window_thread, value) != value * 3
				          : call_function_on_window_thread(negate_on_window_thread, value) != -value)
					wrong_results++;
			}
		});
	// The callers must be joined before this function returns, while the window thread is still
	// there to answer them.
	for (std::thread &c : callers)
		c.join();
}

TEST(ShellThreads, CallsFromManyThreadsAtOnceEachGetTheirOwnResult)
{
	wrong_results = 0;
	EXPECT_EQ(run_in_shell(many_callers_in_shell), 0);
	EXPECT_EQ(wrong_results.load(), 0);
}

int activations;
// An activation counts 1 and a deactivation 100, so one sum tells how often each came. One of each
// makes 101; had the refused second registration been kept as well, it would be 202.
void count_activation(int active) { activations += active ? 1 : 100; }

void activation_in_shell(void)
{
	EXPECT_EQ(register_activate_function(count_activation), 1);
	EXPECT_EQ(register_activate_function(count_activation), 0);
	send_window_message(WM_ACTIVATE, 0, 0);
	EXPECT_EQ(application_active.load(), 0);
	send_window_message(WM_ACTIVATE, 1, 0);
	EXPECT_EQ(application_active.load(), 1);
	// closing the window does nothing
	send_window_message(WM_CLOSE, 0, 0);
}

TEST(ShellThreads, ActivationReachesTheActivateFunctions)
{
	activations = 0;
	EXPECT_EQ(run_in_shell(activation_in_shell), 0);
	EXPECT_EQ(activations, 101);
}

int fatal_application_main(int, char **)
{
	initialise_debug_log(1);
	report_fatal_error("TEST: broken %d", 42);
}

TEST(ShellThreads, FatalErrorEndsTheRunWithTheLogAndAFailureCode)
{
	temporary_folder folder;
	current_folder_guard keep_folder;
	set_program_directory_override(folder.path.c_str());
	set_application_main_function(fatal_application_main);
	// The error raised on the application thread ends the run, yet WinMain returns here with 1 and
	// the process lives on, so the traces can be examined.
	EXPECT_EQ(WinMain("", 1), 1);
	set_program_directory_override(nullptr);
	EXPECT_TRUE(get_fatal_error_pending());
	EXPECT_STREQ(get_fatal_error_text(), "TEST: broken 42");
	std::string log = read_text_file(folder.file("DEBUG.LOG"));
	EXPECT_EQ(log, "************************************ FATAL ***********************************\nTEST: broken 42\n");
	// No fixture resets this state, so the test clears it itself to keep the error and the log
	// from reaching later tests.
	clear_fatal_error_pending();
	set_debug_log_enabled(0);
}

}  // namespace

namespace {

std::string caption_seen;

void caption_in_shell(void)
{
	// The caption is fetched while the shell and its window exist and compared only after the run.
	caption_seen = platform_get_window_caption();
}

TEST(ShellThreads, WindowCarriesTheGamesCaption)
{
	EXPECT_EQ(run_in_shell(caption_in_shell), 0);
	EXPECT_EQ(caption_seen, "Falxon Drask v1.1C Mar 17 1999");
}

// A fatal error raised on the window thread while the application thread keeps
// calling the platform: the exit functions must not see that thread run on.
std::atomic<long> application_steps{0};

// As an exit function it samples the step counter twice, 150 ms apart. The verdict goes to stderr
// because that is the output a death test matches.
void watch_application_thread(void)
{
	long before = application_steps.load();
	platform_sleep_milliseconds(150);
	long after = application_steps.load();
	// one step may have been past the park check when the exit began
	std::fprintf(stderr, after - before <= 1 ? "EXIT-FUNCTION-OK\n" : "APPLICATION-THREAD-RAN\n");
}

int raise_fatal_on_window_thread(int)
{
	report_fatal_error("WINDOW: failed %d", 3);
}

int busy_application_main(int, char **)
{
	register_exit_function(watch_application_thread);
	for (int i = 0; i < 20; i++)
	{
		// No exit has begun during these passes, so the park call must return every time.
		platform_park_if_exiting();
		application_steps++;
	}
	std::thread([] {}).join();
	// the window thread raises the fatal error while this thread keeps going
	platform_post_to_window_thread([](void *) { raise_fatal_on_window_thread(0); }, nullptr);
	// The loop has no end of its own: once the exit has begun, the park call is what must hold
	// this thread.
	for (;;)
	{
		platform_park_if_exiting();
		application_steps++;
	}
}

void run_shell_with_fatal_on_window_thread(const std::string &folder)
{
	// With throwing switched off, a fatal error takes the real way out and ends the process, which
	// is why this runs only inside a death test.
	set_fatal_errors_throw(false);
	set_program_directory_override(folder.c_str());
	set_application_main_function(busy_application_main);
	WinMain("", 1);
	// Exit code 0 differs from the expected 1, so getting here would fail the test.
	std::exit(0);   // never reached: the exit on the window thread ends the process
}

TEST(ShellThreadsDeathTest, FatalOnWindowThreadParksTheApplicationThread)
{
	::testing::FLAGS_gtest_death_test_style = "threadsafe";
	// In the threadsafe style the child process starts the test program anew and runs this test
	// from its top, so parent and child each make a folder of their own.
	temporary_folder folder;
	current_folder_guard keep_folder;
	// The pattern also fixes an order: the exit function's verdict has to appear before the fatal
	// text.
	EXPECT_EXIT(run_shell_with_fatal_on_window_thread(folder.path), ::testing::ExitedWithCode(1),
	            "EXIT-FUNCTION-OK(.|\n)*DEBUG FATAL: WINDOW: failed 3");
}

}  // namespace
