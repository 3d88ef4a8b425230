// Feeds arbitrary bytes to the front end's readers of campaign files and saved-game
// descriptions: the session list's header reader (title, saved game, war zone), the
// session screen's description reader (short text and version) and the saved-game
// version reader. Each reads to the end without looping and keeps texts that fit their
// fields. FX_FUZZ_SESSION_READER chooses the reader: 0 header, 1 description, 2 version.
//
// "--write-seeds DIR FILE..." takes the generator's campaign files and adds a saved
// game's description as the game writes it.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "source/ui_menu/session_file_headers.h"
#include "tests/fuzz/fuzz_files.h"

#ifndef FX_FUZZ_SESSION_READER
#define FX_FUZZ_SESSION_READER 0
#endif

namespace {

std::vector<std::uint8_t> bytes_of(const std::string &text)
{
	return std::vector<std::uint8_t>(text.begin(), text.end());
}

void write_seeds(const std::string &folder)
{
	write_seed(folder, "saved.FRE",
		bytes_of(":START\n:TITLE Saved Free Flight\n:SHORT_TEXT_START\nElapsed time 0 days, 00:10:00\nTour of Duty 01:50:00\n:TEXT_END\n"
				 ":CAMPAIGN_DATA :FILENAME campaign\\sides.psd\n:SAVED_CAMPAIGN :PATH ..\\common\\maps\\map1 :FILENAME campaign\\freefltA00.SAV\n"
				 ":WARZONE_NAME map1\n:VERSION_NUMBER 257\n:END\n"));
	write_seed(folder, "languages.FRE",
		bytes_of(":LANGUAGE_TEXT_START\n:LANGUAGE_FRENCH\n:TITLE Vol libre\n:LANGUAGE_ENGLISH\n:TITLE Free Flight\n:LANGUAGE_TEXT_STOP\n"
				 ":SHORT_TEXT_START\n\n\nFirst line\n:TEXT_END\n:END\n"));
}

void check_header(std::FILE *file)
{
	session_file_header header;
	read_session_file_header(file, &header);
	if (header.title.size() >= SESSION_HEADER_TITLE_SIZE || header.warzone_name.size() >= SESSION_HEADER_WARZONE_SIZE)
		std::abort();
}

void check_description(std::FILE *file)
{
	session_description description;
	read_session_description(file, &description);
	for (const std::string &line : description.lines)
		if (line.size() >= SESSION_DESCRIPTION_LINE_SIZE)
			std::abort();
	if (!description.lines.empty() && description.lines.front().empty())
		std::abort();
}

void check_version(std::FILE *file)
{
	int version = -12345;
	if (!read_saved_game_version(file, &version) && version != -12345)
		std::abort();
}

}  // namespace

FUZZ_TARGET_SEEDS(write_seeds)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	std::vector<std::uint8_t> copy(data, data + size);
	copy.push_back(0);
	std::FILE *file = fmemopen(copy.data(), size ? size : 1, "r");
	if (!file)
		return 0;
	read_fuzz_input([&] {
		switch (FX_FUZZ_SESSION_READER)
		{
			case 0:
				check_header(file);
				break;
			case 1:
				check_description(file);
				break;
			default:
				check_version(file);
				break;
		}
	});
	std::fclose(file);
	return 0;
}
