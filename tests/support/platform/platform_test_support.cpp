/*
 * Gives tests folders and files on the real disk, shell commands with captured output, and
 * platform fatals that surface as exceptions. The two folder types do their work in the
 * constructor and undo it in the destructor, so a test that leaves early still cleans up.
 */
#include "tests/support/platform/platform_test_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/platform/platform.h"

temporary_folder::temporary_folder()
{
	static int counter = 0;
	std::filesystem::path base = std::filesystem::temp_directory_path() / "fxdrask_tests";
	std::filesystem::create_directories(base);
	// The process id keeps test programs running side by side apart, the counter keeps folders
	// within one process apart.
	path = (base / ("t" + std::to_string(getpid()) + "_" + std::to_string(counter++))).string();
	std::filesystem::remove_all(path);
	std::filesystem::create_directories(path);
}

temporary_folder::~temporary_folder()
{
	// With an error code a failed removal is ignored instead of throwing out of a destructor.
	std::error_code ec;
	std::filesystem::remove_all(path, ec);
}

current_folder_guard::current_folder_guard()
{
	saved = std::filesystem::current_path().string();
}

current_folder_guard::~current_folder_guard()
{
	std::error_code ec;
	std::filesystem::current_path(saved, ec);
}

void write_text_file(const std::string &path, const std::string &text)
{
	std::ofstream f(path, std::ios::binary);
	f << text;
}

std::string read_text_file(const std::string &path)
{
	std::ifstream f(path, std::ios::binary);
	std::stringstream s;
	s << f.rdbuf();
	return s.str();
}

bool file_exists_on_disk(const std::string &path)
{
	return std::filesystem::exists(path);
}

int run_command(const std::string &command, std::string *output)
{
	FILE *pipe = popen((command + " 2>&1").c_str(), "r");
	if (!pipe)
		return -1;
	std::string text;
	char buffer[4096];
	size_t n;
	while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
		text.append(buffer, n);
	int status = pclose(pipe);
	if (output)
		*output = text;
	// -1 also stands for a shell ended by a signal, which has no exit status.
	if (status == -1 || !WIFEXITED(status))
		return -1;
	return WEXITSTATUS(status);
}

namespace {

void throw_platform_fatal(const char *message)
{
	throw platform_fatal_exception(message);
}

}  // namespace

void install_throwing_platform_fatal_hook(void)
{
	platform_set_fatal_hook(throw_platform_fatal);
}
