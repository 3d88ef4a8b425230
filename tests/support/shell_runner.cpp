/*
 * Hands a test body to the shell as its main function and returns the code the shell ends with.
 * The main function's signature has no room for the body, so it travels through shell_body; the
 * folder override and the main function are cleared after the run.
 */
#include "tests/support/shell_runner.h"

#include <filesystem>

#include "engine/input/events.h"
#include "engine/system/shell.h"
#include "tests/support/test_support.h"

namespace {

void (*shell_body)(void);

int shell_runner_main(int, char **)
{
	shell_body();
	exit_application();
}

}  // namespace

int run_in_shell(void (*body)(void))
{
	// the program folder inside its own installation root, so ".." stays in this test
	temporary_folder folder;
	// Declared after folder, so the working folder is restored before that folder is deleted.
	current_folder_guard keep_folder;
	std::filesystem::create_directories(folder.file("fxdrask"));
	shell_body = body;
	set_program_directory_override(folder.file("fxdrask").c_str());
	set_application_main_function(shell_runner_main);
	register_window_thread_start_function(initialise_events);
	int code = WinMain("", 1);
	reset_shell_exit();
	set_program_directory_override(nullptr);
	set_application_main_function(nullptr);
	return code;
}
