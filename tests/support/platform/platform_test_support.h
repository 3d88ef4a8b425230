#pragma once
// What every test shares, the platform's own tests included: temporary folders, files
// on disk, commands, and fatal errors of the platform caught as exceptions.

#include <stdexcept>
#include <string>

// A fresh empty folder below the build's temporary area; removed by the destructor.
struct temporary_folder
{
	temporary_folder();
	~temporary_folder();
	temporary_folder(const temporary_folder &) = delete;
	temporary_folder &operator=(const temporary_folder &) = delete;
	std::string path;
	std::string file(const std::string &name) const { return path + "/" + name; }
};

// Restores the current folder when it goes out of scope.
struct current_folder_guard
{
	current_folder_guard();
	~current_folder_guard();
	std::string saved;
};

void write_text_file(const std::string &path, const std::string &text);
std::string read_text_file(const std::string &path);
bool file_exists_on_disk(const std::string &path);

// Runs a command; its exit status (or -1), its output in *output when given.
int run_command(const std::string &command, std::string *output = nullptr);

// Tests that link only the platform: its fatal hook throws this.
struct platform_fatal_exception : std::runtime_error
{
	explicit platform_fatal_exception(const std::string &message) : std::runtime_error(message) {}
};
void install_throwing_platform_fatal_hook(void);

// Runs statement and expects an exception of the type whose message contains the text.
#define EXPECT_THROWN_MESSAGE(EXCEPTION, STATEMENT, TEXT)                               \
	do {                                                                                \
		bool thrown_ = false;                                                           \
		try { STATEMENT; } catch (const EXCEPTION &e_) {                                \
			thrown_ = true;                                                             \
			EXPECT_NE(std::string(e_.what()).find(TEXT), std::string::npos) << e_.what(); \
		}                                                                               \
		EXPECT_TRUE(thrown_) << "no " #EXCEPTION " from " #STATEMENT;                   \
	} while (0)

// A fatal error of the platform whose message contains the text.
#define EXPECT_PLATFORM_FATAL(STATEMENT, TEXT) EXPECT_THROWN_MESSAGE(platform_fatal_exception, STATEMENT, TEXT)
