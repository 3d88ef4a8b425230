// The briefing templates of the task types.

#include "source/ai/briefing_texts.h"

#include <cstring>
#include <string>
#include <vector>

#include "engine/system/files.h"
#include "source/ai/ai_warnings.h"
#include "source/ai/campaign_file.h"
#include "source/ai/task_generation.h"
#include "source/entity/special/task/task.h"
#include "source/entity/system/en_attributes.h"
#include "source/entity/system/en_funcs.h"
#include "source/entity/system/en_main.h"
#include "source/entity/system/en_world.h"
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

// An unknown tag alone is just a word the reader has no use for; it means the end once the
// stream's end flag is set as well.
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
		// Within a START .. STOP section this case and the next leave just the TYPE blocks from
		// LANGUAGE_ENGLISH to LANGUAGE_TEXT_END: whatever stands before the English part, or
		// behind it up to STOP, is dropped.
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
				// Each text stands behind a tag of its own, dropped unchecked: the place in the
				// block, not the tag, gives a text its number.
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
	{
		// The inner block ends the naming object's life before the file is closed.
		const file_tag_file_name naming(file, path.c_str());
		read_briefing_texts(file);
	}
	std::fclose(file);
}

void free_briefing_texts(void)
{
	briefing_table.clear();
	// clear() alone keeps the vector's storage. Pointers handed out by get_briefing_text are dead
	// from here on.
	briefing_table.shrink_to_fit();
}

// The pointer leads into the table's own string and holds until the table is read again or freed.
// An entry with an empty text still gives a non-null pointer, which is how read_briefing_texts
// recognises a repeated type.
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

int get_briefing_texts(int task_type, const char **first, const char **second)
{
	*first = get_briefing_text(task_type, 5);
	*second = get_briefing_text(task_type, 4);
	// Both texts come from the same entry, so a missing first one means there is no second either.
	if (!*first)
	{
		*second = nullptr;
		return 0;
	}
	return 1;
}

namespace
{

// The order is that of the case numbers in expand_briefing_text.
const char *const briefing_keywords[] = {"MISSION", "RESULT", "SECTOR", "KEYSITE"};
enum { NUM_BRIEFING_KEYWORDS = 4 };

// Appends to out while room is left; out stays terminated.
void append_text(char *out, std::size_t size, std::size_t *used, const char *text)
{
	// One byte is kept back for the terminator: a size of 8 takes at most seven characters.
	while (*text && *used + 1 < size)
		out[(*used)++] = *text++;
	out[*used] = '\0';
}

}  // namespace

void expand_briefing_text(const briefing_context *context, const char *templ, char *out, std::size_t size)
{
	if (!out || size == 0)
		return;
	out[0] = '\0';
	if (!templ)
		return;
	const char *first[NUM_BRIEFING_KEYWORDS];
	// The search runs over the template, not the output, so a keyword inside an inserted mission
	// name is left as it is.
	for (int k = 0; k < NUM_BRIEFING_KEYWORDS; k++)
		first[k] = std::strstr(templ, briefing_keywords[k]);
	std::size_t used = 0;
	const char *p = templ;
	while (*p && used + 1 < size)
	{
		int keyword = -1;
		for (int k = 0; k < NUM_BRIEFING_KEYWORDS; k++)
			if (first[k] == p)
				keyword = k;
		if (keyword < 0)
		{
			out[used++] = *p++;
			out[used] = '\0';
			continue;
		}
		char value[64];
		// KEYSITE has no case below: its value stays empty and the word vanishes from the text.
		value[0] = '\0';
		switch (keyword)
		{
		case 0:
			// With the mark, the two blanks and the terminator, 60 characters of the name fit.
			std::snprintf(value, sizeof value, "# %s ", context->text ? context->text : "");
			break;
		case 1:
			std::snprintf(value, sizeof value, "%s", context->result > 0.5f ? "successful" : "failed");
			break;
		case 2:
			// Sectors 7 and 12 give "007 : 012".
			std::snprintf(value, sizeof value, "%03d : %03d", context->x_sector, context->z_sector);
			break;
		default:
			break;
		}
		append_text(out, size, &used, value);
		p += std::strlen(briefing_keywords[keyword]);
	}
	out[used] = '\0';
}

void make_mission_briefing_texts(entity *task, char *thread_text, std::size_t thread_size, char *mission_text, std::size_t mission_size)
{
	// Cleared before the first return, so that callers may show the texts even without a task.
	if (thread_text && thread_size)
		thread_text[0] = '\0';
	if (mission_text && mission_size)
		mission_text[0] = '\0';
	if (!task)
		return;
	const vec3d stop = *get_local_entity_vec3d_ptr(task, VEC3D_TYPE_STOP_POSITION);
	// Keeps the divisions below from dividing by zero while no map size is set.
	const int side_length = world_sector_side > 0 ? world_sector_side : 1;
	briefing_context context {};
	// Whole sectors: a position of 5000 with a sector side of 2048 lies in sector 2.
	context.x_sector = (int)stop.x / side_length;
	context.z_sector = (int)stop.z / side_length;
	// Above the 0.5 limit, so RESULT is worded as "successful".
	context.result = 1.0f;
	const task_thread_record *thread =
		static_cast<const task_thread_record *>(get_local_entity_ptr_value(task, PTR_TYPE_TASK_THREAD_DATA));
	if (thread && thread_text)
	{
		const int number = get_local_entity_int_value(task, INT_TYPE_SIDE) == thread->side ? 1 : 2;
		// The extra byte ends the copy even when the thread's name fills its whole array.
		char name[sizeof thread->name + 1];
		std::memcpy(name, thread->name, sizeof thread->name);
		name[sizeof thread->name] = '\0';
		context.text = name;
		expand_briefing_text(&context, get_briefing_text(thread->task_type, number), thread_text, thread_size);
	}
	const int type = get_local_entity_int_value(task, INT_TYPE_ENTITY_SUB_TYPE);
	if (mission_text && type >= 0 && type < NUM_ENTITY_SUB_TYPE_TASKS)
	{
		const char *short_name = task_database[type].short_name;
		char name[32];
		// The remainder keeps the number to three digits: index 12345 gives 345, index 7 gives
		// 007.
		std::snprintf(name, sizeof name, "%s%03d", short_name ? short_name : "", get_local_entity_index(task) % 1000);
		context.text = name;
		expand_briefing_text(&context, get_briefing_text(type, 3), mission_text, mission_size);
	}
}
