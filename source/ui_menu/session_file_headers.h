#pragma once
// What the session list and the session screen read of a campaign file or a saved game's
// description: its title, whether it names a saved game, its war zone, its short text
// and its version. Each reader reads the open file to its end tag (or its end).

#include <cstdio>
#include <string>
#include <vector>

enum
{
	SESSION_HEADER_TITLE_SIZE = 1024,
	SESSION_HEADER_WARZONE_SIZE = 128,
	SESSION_DESCRIPTION_LINE_SIZE = 1024,
};

struct session_file_header
{
	int titled;
	int saved_game;
	std::string title;          // shorter than SESSION_HEADER_TITLE_SIZE
	std::string warzone_name;   // shorter than SESSION_HEADER_WARZONE_SIZE
};

void read_session_file_header(std::FILE *file, session_file_header *header);

struct session_description
{
	// the short text's lines, each shorter than SESSION_DESCRIPTION_LINE_SIZE, leading
	// empty lines left out
	std::vector<std::string> lines;
	int version;   // -1 without one
};

void read_session_description(std::FILE *file, session_description *description);

// 1 with the version the file names in *version.
int read_saved_game_version(std::FILE *file, int *version);
