#pragma once
// What the tests share: temporary folders, generated installations and fatal checks.

#include <string>

#include "engine/system/fatal.h"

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

// Runs statement and expects a fatal error whose message contains the text.
#define EXPECT_FATAL(STATEMENT, TEXT)                                                   \
	do {                                                                                \
		bool fatal_seen_ = false;                                                       \
		try { STATEMENT; } catch (const fatal_error_exception &e_) {                    \
			fatal_seen_ = true;                                                         \
			EXPECT_NE(std::string(e_.what()).find(TEXT), std::string::npos) << e_.what(); \
		}                                                                               \
		EXPECT_TRUE(fatal_seen_) << "no fatal error from " #STATEMENT;                  \
	} while (0)
