/*
 * Checks how words from the command line and from an environment variable become settings in
 * command_line, in the global options record, in the comms variables and in the name of the debug
 * log. parse_words builds an argv and hands it to the parser, whose results are then read from
 * globals. As those outlive a parse, options_fixture resets the options before and after each of
 * its tests, and the table tests reset them again for each row. The debug log tests extend that
 * fixture with a temporary working folder, because files found there decide which names are
 * accepted.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/system/fatal.h"
#include "source/global_options.h"
#include "source/options.h"
#include "engine/dplay/dplay.h"
#include "source/comms/comms.h"
#include "tests/support/test_support.h"

namespace {

// The words are taken by value, so argv points at writable characters that live until the parser
// returns. The first entry fills the place of the program's name.
void parse_words(std::vector<std::string> words)
{
	std::vector<char *> argv;
	static char program[] = "APPLICATION";
	argv.push_back(program);
	for (std::string &word : words)
		argv.push_back(word.data());
	parse_command_line_options(static_cast<int>(argv.size()), argv.data());
}

struct options_fixture : ::testing::Test
{
	void SetUp() override
	{
		// With no function set, the comms rows only store their values, so the tests that look at
		// the comms variables need this one.
		set_comms_options_function(apply_comms_options);
		reset_command_line_options();
		set_global_options_defaults();
		unsetenv("FALXON_DRASK");
	}
	void TearDown() override
	{
		set_comms_options_function(nullptr);
		reset_command_line_options();
		unsetenv("FALXON_DRASK");
	}
};

TEST(option_keys, MatchingRules)
{
	// The result points at the rest of the word after the key, or is null when nothing matches.
	// "dsb:0" fails for "ds" because a 'b' follows where only ':' or the end is allowed, and
	// "--fs" fails because the second dash meets the 'f'.
	struct match_case { const char *word; const char *key; const char *rest; } cases[] = {
		{"fs", "fs", ""},
		{"-FS:0", "fs", ":0"},
		{"/fs:0", "fs", ":0"},
		{"Full_Screen:1", "full_screen", ":1"},
		{"--fs", "fs", nullptr},       // only one leading marker
		{"fs0", "fs", nullptr},        // the key must end at ':' or the word's end
		{"f", "fs", nullptr},
		{"dsb:0", "ds", nullptr},
		{"3DW:800", "3dw", ":800"},
		{"", "fs", nullptr},
	};
	for (const match_case &c : cases)
	{
		const char *rest = match_option_key(c.word, c.key);
		if (!c.rest)
			EXPECT_EQ(rest, nullptr) << c.word;
		else
		{
			ASSERT_NE(rest, nullptr) << c.word;
			EXPECT_STREQ(rest, c.rest) << c.word;
		}
	}
}

TEST(option_keys, NoRowIsShadowedByAnEarlierOne)
{
	// Every key must reach its own row first, or that option could never be given.
	for (int row = 0; row < NUM_COMMAND_LINE_OPTIONS; row++)
		for (const char *key : {command_line_options[row].key, command_line_options[row].short_key})
		{
			if (!key)
				continue;
			std::string word = std::string(key) + ":1";
			int first = -1;
			// Rows are tried in table order, long key before short, and the loop stops at the
			// first that matches. A key that an earlier row takes, or that matches nowhere, leaves
			// first different from row.
			for (int other = 0; other < NUM_COMMAND_LINE_OPTIONS && first < 0; other++)
				if (match_option_key(word.c_str(), command_line_options[other].key) ||
					(command_line_options[other].short_key && match_option_key(word.c_str(), command_line_options[other].short_key)))
					first = other;
			EXPECT_EQ(first, row) << key;
		}
}

TEST_F(options_fixture, WordsSetOptions)
{
	struct option_case
	{
		std::vector<std::string> words;
		std::function<void()> check;
	};
	// A key alone and a missing key can mean different values: pitod gives 5.0 alone and 1.0 when
	// absent. A value that is not a number counts as none, so mur:x leaves 15 and
	// max_update_rate_given at 0. Numbers are held within limits: mfr:-5 becomes 1 and cpds:100000
	// becomes 32767. For mfr:99999999999, which is beyond a 32 bit int, only the lower limit is
	// expected.
	const option_case cases[] = {
		{{"-FS:0"}, [] { EXPECT_EQ(command_line.command_line_full_screen, 0); }},
		{{"/fs:0"}, [] { EXPECT_EQ(command_line.command_line_full_screen, 0); }},
		{{"full_screen:0"}, [] { EXPECT_EQ(command_line.command_line_full_screen, 0); }},
		{{"fs:0", "fs1"}, [] { EXPECT_EQ(command_line.command_line_full_screen, 0); }},
		{{"dsb:0"}, [] { EXPECT_EQ(command_line.command_line_dynamics_sonic_buildup, 0); EXPECT_EQ(command_line.command_line_dump_session, 0); }},
		{{"ds"}, [] { EXPECT_EQ(command_line.command_line_dump_session, 1); EXPECT_EQ(command_line.command_line_dynamics_sonic_buildup, 1); }},
		{{"dtrd:0.5"}, [] { EXPECT_FLOAT_EQ(command_line.command_line_dynamics_tail_rotor_drag, 0.5f); EXPECT_EQ(command_line.command_line_debug_log_timing_info, 1); }},
		{{"debug_log_timing_info:0"}, [] { EXPECT_EQ(command_line.command_line_debug_log_timing_info, 0); EXPECT_STREQ(command_line.command_line_debug_log, "DEBUG.LOG"); }},
		{{}, [] { EXPECT_FLOAT_EQ(command_line.command_line_player_initial_tour_of_duty, 1.0f); }},
		{{"pitod"}, [] { EXPECT_FLOAT_EQ(command_line.command_line_player_initial_tour_of_duty, 5.0f); }},
		{{"cgs"}, [] { EXPECT_EQ(command_line.command_line_comms_guaranteed_send, 0); EXPECT_EQ(direct_play_send_flags, 0); }},
		{{"cgs:7"}, [] { EXPECT_EQ(command_line.command_line_comms_guaranteed_send, 7); EXPECT_EQ(direct_play_send_flags, (int)DIRECT_PLAY_SEND_GUARANTEED); }},
		{{"cgs:7", "cgs"}, [] { EXPECT_EQ(command_line.command_line_comms_guaranteed_send, 0); EXPECT_EQ(direct_play_send_flags, 0); }},
		{{"mur:20"}, [] { EXPECT_EQ(command_line.command_line_max_update_rate, 20); EXPECT_EQ(command_line.max_update_rate_given, 1); }},
		{{"mur"}, [] { EXPECT_EQ(command_line.command_line_max_update_rate, 15); EXPECT_EQ(command_line.max_update_rate_given, 0); }},
		{{"mur:x"}, [] { EXPECT_EQ(command_line.command_line_max_update_rate, 15); EXPECT_EQ(command_line.max_update_rate_given, 0); }},
		{{"mfr:abc"}, [] { EXPECT_EQ(command_line.command_line_max_frame_rate, 30); }},
		{{"eufr:3.7"}, [] { EXPECT_EQ(command_line.command_line_entity_update_frame_rate, 3); }},
		{{"dra:"}, [] { EXPECT_FLOAT_EQ(command_line.command_line_dynamics_rudder_acceleration, 0.8f); }},
		{{"DEBUG_INPUT"}, [] { EXPECT_EQ(command_line.command_line_debug_input, 1); }},
		{{"rm:1", "unknown_word", "-x:3"}, [] { EXPECT_EQ(command_line.command_line_run_mode, 1); }},
		{{"cdrom"}, [] { EXPECT_EQ(command_line.command_line_cdrom, 'Z'); }},
		{{"cdrom:D"}, [] { EXPECT_EQ(command_line.command_line_cdrom, 'D'); }},
		// a value read and then a later plain key: the later word wins
		{{"ng:0", "ng"}, [] { EXPECT_EQ(command_line.command_line_new_graphics, 1); }},
		// values the frame limiter, the data exchange and the packet code divide by or size with
		{{"mfr:0"}, [] { EXPECT_EQ(command_line.command_line_max_frame_rate, 1); }},
		{{"mfr:-5"}, [] { EXPECT_EQ(command_line.command_line_max_frame_rate, 1); }},
		{{"mur:0"}, [] { EXPECT_EQ(command_line.command_line_max_update_rate, 1); EXPECT_EQ(command_line.max_update_rate_given, 1); }},
		{{"cpds:0"}, [] { EXPECT_EQ(command_line.command_line_comms_packet_data_size, 1); }},
		{{"cpds:-3"}, [] { EXPECT_EQ(command_line.command_line_comms_packet_data_size, 1); }},
		{{"cpds:100000"}, [] { EXPECT_EQ(command_line.command_line_comms_packet_data_size, 32767); }},
		{{"cpds:32767"}, [] { EXPECT_EQ(command_line.command_line_comms_packet_data_size, 32767); }},
		{{"mfr:99999999999"}, [] { EXPECT_GE(command_line.command_line_max_frame_rate, 1); }},
		// the comms protocol takes its settings from the options
		{{"cpds:1024", "cto:30", "crto:0.5", "crl:4"}, [] {
			EXPECT_EQ(comms_packet_data_size, 1024);
			EXPECT_EQ(comms_timeout, 30);
			EXPECT_FLOAT_EQ(comms_resend_timeout, 0.5f);
			EXPECT_EQ(comms_rerequest_limit, 4);
		}},
		{{"cpds:512", "cto:120", "crto:2.0", "crl:10"}, [] { EXPECT_EQ(comms_packet_data_size, 512); }},
	};
	for (const option_case &c : cases)
	{
		SCOPED_TRACE(c.words.empty() ? std::string("(none)") : c.words[0]);
		// A parse leaves the options it is not given as they were, so each row has to start from
		// the defaults.
		reset_command_line_options();
		parse_words(c.words);
		c.check();
	}
}

TEST_F(options_fixture, OptionsReachTheGlobalOptionsRecord)
{
	struct record_case
	{
		std::vector<std::string> words;
		float width, height;
		int version;
	};
	const record_case cases[] = {
		{{"3dw:800", "3dh:600"}, 800.0f, 600.0f, 257},
		{{"3dw:800", "3dh:600", "3dreset"}, 640.0f, 480.0f, 257},
		{{"3dw"}, 640.0f, 768.0f, 257},
		{{"vn:300"}, 1024.0f, 768.0f, 300},
		{{"vn:300", "vn:0"}, 1024.0f, 768.0f, 300},   // zero leaves the record alone
		{{"vn"}, 1024.0f, 768.0f, 257},
	};
	for (const record_case &c : cases)
	{
		SCOPED_TRACE(c.words.back());
		set_global_options_defaults();
		// 1024 by 768 is neither the default 640 by 480 nor a size given in the table, so a field
		// left alone can be told from one that was set: "3dw" alone gives 640 by 768.
		global_options.window_3d_width = 1024.0f;
		global_options.window_3d_height = 768.0f;
		reset_command_line_options();
		parse_words(c.words);
		EXPECT_FLOAT_EQ(global_options.window_3d_width, c.width);
		EXPECT_FLOAT_EQ(global_options.window_3d_height, c.height);
		EXPECT_EQ(global_options.version_number, c.version);
	}
	reset_command_line_options();
	parse_words({"vn:300", "vn"});
	EXPECT_EQ(command_line.command_line_version_number, 300);   // given alone it keeps its value
}

// The options lie below the comms protocol: without its function the comms rows only
// store their values, and the protocol keeps its own.
TEST_F(options_fixture, CommsRowsWithoutTheCommsFunctionOnlyStore)
{
	parse_words({"cpds:512", "cto:120", "crl:10"});
	// From here the values go into command_line only: 1024 is stored, and the 512 handed over
	// before stays in use.
	set_comms_options_function(nullptr);
	parse_words({"cpds:1024", "cto:30", "crl:4"});
	EXPECT_EQ(command_line.command_line_comms_packet_data_size, 1024);
	EXPECT_EQ(command_line.command_line_comms_timeout, 30);
	EXPECT_EQ(comms_packet_data_size, 512);
	EXPECT_EQ(comms_timeout, 120);
	EXPECT_EQ(comms_rerequest_limit, 10);

	set_comms_options_function(apply_comms_options);
	// Only the size is given, yet the timeout of 30 that was stored without the function is handed
	// over with it.
	parse_words({"cpds:2048"});
	EXPECT_EQ(comms_packet_data_size, 2048);
	EXPECT_EQ(comms_timeout, 30);   // every comms setting follows its option
	parse_words({"cpds:512", "cto:120", "crl:10"});
}

TEST_F(options_fixture, CommandLineWinsOverEnvironment)
{
	// Words are split at blanks and tabs, and those before the first and after the last do no
	// harm. The environment has to be parsed first, since the later word wins: fs ends at 1, and
	// mfr stays 20 because the command line does not name it.
	setenv("FALXON_DRASK", "  fs:0\tmfr:20   ", 1);
	parse_environment_variable_options("FALXON_DRASK");
	EXPECT_EQ(command_line.command_line_full_screen, 0);
	parse_words({"fs:1"});
	EXPECT_EQ(command_line.command_line_full_screen, 1);
	EXPECT_EQ(command_line.command_line_max_frame_rate, 20);
}

TEST_F(options_fixture, EnvironmentTakesAtMost127Words)
{
	std::string value;
	// 126 fillers make mfr:20 word 127 and fs:0 word 128.
	for (int i = 0; i < MAX_ENVIRONMENT_VARIABLE_WORDS - 1; i++)
		value += "filler ";
	setenv("FALXON_DRASK", (value + "mfr:20 fs:0").c_str(), 1);
	parse_environment_variable_options("FALXON_DRASK");
	EXPECT_EQ(command_line.command_line_max_frame_rate, 20);   // word 127
	EXPECT_EQ(command_line.command_line_full_screen, 1);       // word 128 is not taken

	reset_command_line_options();
	unsetenv("FALXON_DRASK");
	parse_environment_variable_options("FALXON_DRASK");
	EXPECT_EQ(command_line.command_line_full_screen, 1);
}

TEST(debug_log_names, OnlyPlainFilesThatAreNotOurs)
{
	// The name alone is judged, with no file made: it needs something before a .log ending, in
	// either case of letters, and no slash, backslash or drive letter.
	struct name_case { const char *name; bool accepted; } cases[] = {
		{"mylog.log", true},
		{"DEBUG.LOG", true},
		{"Flight.Log", true},
		{"mylog.txt", false},
		{"fxdrask", false},
		{".log", false},
		{"GRAPHICS", false},
		{"", false},
		{"..", false},
		{"../escape.log", false},
		{"logs/debug.log", false},
		{"..\\debug.log", false},
		{"C:debug.log", false},
		{"/tmp/debug.log", false},
		{"game.cfg", false},
		{"GAME.CFG", false},
		{"players.bin", false},
	};
	for (const name_case &c : cases)
		EXPECT_EQ(check_debug_log_name(c.name), c.accepted) << c.name;
}

struct debug_log_fixture : options_fixture
{
	temporary_folder folder;
	current_folder_guard keep_folder;
	void SetUp() override
	{
		// An override replaces the base's version, which has to be called by name. The folder is
		// changed before the log is started, so that DEBUG.LOG lands in the temporary folder.
		options_fixture::SetUp();
		ASSERT_EQ(chdir(folder.path.c_str()), 0);
		initialise_debug_log(1);
		clear_fatal_error_pending();
	}
	void TearDown() override
	{
		// Undone in reverse: the log is switched off while the temporary folder still exists, and
		// the base comes last.
		set_debug_log_enabled(0);
		clear_fatal_error_pending();
		options_fixture::TearDown();
	}
};

TEST_F(debug_log_fixture, OptionMovesTheLog)
{
	parse_words({"dl:moved.log"});
	EXPECT_STREQ(get_debug_log_file(), "moved.log");
	EXPECT_FATAL(report_fatal_error("logged"), "logged");
	EXPECT_NE(read_text_file(folder.file("moved.log")).find("logged"), std::string::npos);

	parse_words({"dl"});
	EXPECT_STREQ(get_debug_log_file(), "DEBUG.LOG");
}

TEST_F(debug_log_fixture, OptionNeverReplacesOtherFiles)
{
	write_text_file(folder.file("game.cfg"), "settings");
	// There is no reset between the words: each refusal has to leave both the log's name and the
	// stored option at DEBUG.LOG.
	for (const char *word : {"dl:game.cfg", "dl:../outside.log", "debug_log:sub/x.log"})
	{
		parse_words({word});
		EXPECT_STREQ(get_debug_log_file(), "DEBUG.LOG") << word;
		EXPECT_STREQ(command_line.command_line_debug_log, "DEBUG.LOG") << word;
	}
	EXPECT_EQ(read_text_file(folder.file("game.cfg")), "settings");
}

TEST_F(debug_log_fixture, OptionKeepsTheExecutableAndFoldersAndSaysSo)
{
	write_text_file(folder.file("fxdrask"), "the program");
	std::filesystem::create_directories(folder.file("GRAPHICS"));
	// This name has the right ending but belongs to a folder, so it can only be refused by looking
	// at the disk.
	std::filesystem::create_directories(folder.file("old.log"));
	// Puts an entry into DEBUG.LOG first; finding it at the end shows that the refusals did not
	// start the log afresh.
	EXPECT_FATAL(report_fatal_error("kept"), "kept");
	for (const char *word : {"debug_log:fxdrask", "dl:GRAPHICS", "dl:old.log"})
	{
		testing::internal::CaptureStderr();
		parse_words({word});
		const std::string said = testing::internal::GetCapturedStderr();
		EXPECT_STREQ(get_debug_log_file(), "DEBUG.LOG") << word;
		EXPECT_NE(said.find("the debug log stays \"DEBUG.LOG\""), std::string::npos) << said;
	}
	EXPECT_EQ(read_text_file(folder.file("fxdrask")), "the program");
	EXPECT_TRUE(std::filesystem::is_directory(folder.file("old.log")));
	EXPECT_NE(read_text_file(folder.file("DEBUG.LOG")).find("kept"), std::string::npos);
}

}  // namespace
