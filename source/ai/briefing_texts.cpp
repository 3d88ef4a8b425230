// The briefing templates of the task types.

#include "source/ai/briefing_texts.h"

#include <string>
#include <vector>

#include "engine/system/files.h"
#include "source/ai/ai_warnings.h"
#include "source/ai/campaign_file.h"
#include "source/entity/special/task/task_names.h"
#include "source/misc/file_tag.h"

namespace
{

enum { NUM_BRIEFING_TEXTS = 5, BRIEFING_TEXT_BUFFER = 512 };

struct briefing_entry
{
	int task_type;
	std::string texts[NUM_BRIEFING_TEXTS];
};

std::vector<briefing_entry> briefing_table;

bool at_end(FILE *file, int tag)
{
	return tag == FILE_TAG_UNKNOWN && std::feof(file);
}

// Tags are dropped up to one of the two (or the end of the file); the tag found is answered.
int skip_to(FILE *file, int first, int second)
{
	for (;;)
	{
		const int tag = get_next_file_tag(file);
		if (tag == first || tag == second || at_end(file, tag))
			return tag;
	}
}

}  // namespace

void read_briefing_texts(FILE *file)
{
	free_briefing_texts();
	for (;;)
	{
		const int tag = get_next_file_tag(file);
		if (tag == FILE_TAG_END || at_end(file, tag))
			return;
		switch (tag)
		{
		case FILE_TAG_LANGUAGE_TEXT_END:
			skip_to(file, FILE_TAG_LANGUAGE_TEXT_STOP, FILE_TAG_LANGUAGE_TEXT_STOP);
			break;
		case FILE_TAG_LANGUAGE_TEXT_START:
			skip_to(file, FILE_TAG_LANGUAGE_ENGLISH, FILE_TAG_LANGUAGE_TEXT_STOP);
			break;
		case FILE_TAG_TYPE:
		{
			briefing_entry entry;
			entry.task_type = get_next_file_enum(file, entity_sub_type_task_names, NUM_ENTITY_SUB_TYPE_TASKS - 1);
			for (std::string &text : entry.texts)
			{
				char buffer[BRIEFING_TEXT_BUFFER];
				buffer[0] = '\0';
				get_next_file_tag(file);
				get_next_file_string(file, buffer, sizeof buffer);
				text = buffer;
			}
			// one block per task type: a repeated type keeps the first
			if ((int)briefing_table.size() < NUM_ENTITY_SUB_TYPE_TASKS && !get_briefing_text(entry.task_type, 1))
				briefing_table.push_back(std::move(entry));
			break;
		}
		default:
			break;
		}
	}
}

void load_briefing_texts(void)
{
	free_briefing_texts();
	const std::string path = std::string(get_campaign_folder()) + "\\campaign\\briefing.dat";
	FILE *file = open_file(path.c_str(), "r");
	if (!file)
	{
		report_ai_warning("no briefing texts in %s", path.c_str());
		return;
	}
	read_briefing_texts(file);
	std::fclose(file);
}

void free_briefing_texts(void)
{
	briefing_table.clear();
	briefing_table.shrink_to_fit();
}

const char *get_briefing_text(int task_type, int number)
{
	if (number < 1 || number > NUM_BRIEFING_TEXTS)
		return nullptr;
	for (const briefing_entry &entry : briefing_table)
		if (entry.task_type == task_type)
			return entry.texts[number - 1].c_str();
	return nullptr;
}

int get_briefing_entry_count(void)
{
	return (int)briefing_table.size();
}
