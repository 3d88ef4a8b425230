// The tagged headers of campaign files and saved-game descriptions.

#include "source/ui_menu/session_file_headers.h"

#include <cstring>

#include "source/misc/file_tag.h"

namespace
{
// The next tag that is not a condition or language block; FILE_TAG_END at the end.
int next_header_tag(std::FILE *file)
{
	for (;;)
	{
		const int tag = get_next_file_tag(file);
		// An invalid tag ends the header just as the end of the file does, so the callers keep
		// what they had read before it.
		if (tag == FILE_TAG_END || file_tag_at_end(file, tag) || tag == FILE_TAG_INVALID)
			return FILE_TAG_END;
		if (!read_conditional_and_language_file_tag(file, tag))
			return tag;
	}
}
}

// The header is reset first, so a file without a title leaves titled at 0 and the title empty. A
// tag that appears twice overwrites the earlier value.
void read_session_file_header(std::FILE *file, session_file_header *header)
{
	*header = {};
	for (int tag; (tag = next_header_tag(file)) != FILE_TAG_END;)
		switch (tag)
		{
			case FILE_TAG_SAVED_CAMPAIGN:
				header->saved_game = 1;
				break;
			case FILE_TAG_TITLE:
			{
				std::vector<char> text(SESSION_HEADER_TITLE_SIZE);
				get_next_file_string(file, text.data(), SESSION_HEADER_TITLE_SIZE);
				header->title = text.data();
				header->titled = 1;
				break;
			}
			case FILE_TAG_WARZONE_NAME:
			{
				char text[SESSION_HEADER_WARZONE_SIZE];
				get_next_file_string(file, text, sizeof text);
				header->warzone_name = text;
				break;
			}
			default:
				break;
		}
}

void read_session_description(std::FILE *file, session_description *description)
{
	description->lines.clear();
	description->version = -1;
	for (int tag; (tag = next_header_tag(file)) != FILE_TAG_END;)
		switch (tag)
		{
			case FILE_TAG_SHORT_TEXT_START:
			{
				char line[SESSION_DESCRIPTION_LINE_SIZE];
				// A line too long for the buffer arrives in several pieces, and each piece is
				// stored as a line of its own.
				while (std::fgets(line, sizeof line, file))
				{
					std::size_t length = std::strlen(line);
					while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r'))
						line[--length] = '\0';
					// The comparison starts at the second character and covers 8, so the tag's
					// lead character is not checked and anything may follow TEXT_END.
					if (line[0] && std::strncmp(line + 1, "TEXT_END", 8) == 0)
						break;
					// Empty lines are dropped only until one line is stored: "", "A", "", "B" is
					// kept as "A", "", "B".
					if (length > 0 || !description->lines.empty())
						description->lines.push_back(line);
				}
				break;
			}
			case FILE_TAG_VERSION_NUMBER:
				description->version = get_next_file_int(file);
				break;
			default:
				break;
		}
}

// Condition and language tags get no special handling here. With several version tags the last one
// wins, and *version is left untouched when the answer is 0.
int read_saved_game_version(std::FILE *file, int *version)
{
	int found = 0;
	for (;;)
	{
		const int tag = get_next_file_tag(file);
		if (tag == FILE_TAG_END || file_tag_at_end(file, tag) || tag == FILE_TAG_INVALID)
			break;
		if (tag == FILE_TAG_VERSION_NUMBER)
		{
			*version = get_next_file_int(file);
			found = 1;
		}
	}
	return found;
}
