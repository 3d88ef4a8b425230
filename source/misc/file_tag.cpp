// Tagged text files. Every read is bounded and every value stops at its own enders, so
// a damaged or hand-edited file can end a read early but never overrun a buffer.

#include "source/misc/file_tag.h"

#include <climits>
#include <cstring>
#include <string>
#include <utility>
#include <vector>
#include "engine/system/fatal.h"
#include "engine/system/memory.h"

namespace {

// The files being read that have a name for the messages, the latest last.
std::vector<std::pair<FILE *, std::string>> named_files;

// " (name)" for a named file, else nothing: the tail of a fatal message.
std::string named(FILE *file)
{
	const char *name = get_file_tag_file_name(file);
	return *name ? std::string(" (") + name + ")" : std::string();
}

}  // namespace

file_tag_file_name::file_tag_file_name(FILE *file_ptr, const char *name) : file(file_ptr)
{
	// A null name is stored as "", which reads back just like a file that has no entry, so
	// messages simply lose their tail.
	named_files.emplace_back(file_ptr, name ? name : "");
}

file_tag_file_name::~file_tag_file_name()
{
	// Searched from the latest entry, so when two guards name the same file the inner one goes
	// first and the outer name applies again.
	for (auto it = named_files.rbegin(); it != named_files.rend(); ++it)
		if (it->first == file)
		{
			// erase wants a forward iterator, and a reverse iterator's base() points one past its
			// element; stepping on first makes base() land on the entry itself.
			named_files.erase(std::next(it).base());
			return;
		}
}

// The answer points into named_files, so it holds only until the next guard is made or destroyed;
// named copies it at once for that reason.
const char *get_file_tag_file_name(FILE *file_ptr)
{
	for (auto it = named_files.rbegin(); it != named_files.rend(); ++it)
		if (it->first == file_ptr)
			return it->second.c_str();
	return "";
}

// Indexed by the file_tags enum, so an entry added, removed or moved here needs the same change
// there. Writers print these names and find_tag matches them.
const char *file_tag_names[NUM_FILE_TAGS + 1] =
{
	"INVALID",
	"AIRBASE_SITE",
	"AIR_NODE_ROUTE_DATA",
	"AMMO_DUMP_SITE",
	"AMMO_SUPPLIES",
	"ANCHORAGE_SITE",
	"ATTITUDE",
	"AUTO_ASSIGN_GUNSHIP",
	"BUILDING",
	"BRIDGE",
	"BRIEFING_ALLIED_CAUSE_TEXT",
	"BRIEFING_ENEMY_CAUSE_TEXT",
	"BRIEFING_EFFECT_TEXT",
	"CAMPAIGN_CRITERIA",
	"CAMPAIGN_CRITERIA_RESULT",
	"CAMPAIGN_DATA",
	"COLOUR",
	"COUNT",
	"CREATE_GROUP",
	"CREATE_MEMBERS",
	"CREATE_MOBILE",
	"CREATE_TASK",
	"CREATE_WAYPOINT",
	"CRITERIA",
	"CURRENT_PLAYER",
	"DATE",
	"DAYS",
	"DEBRIEFING_TEXT",
	"DELTA_TIME",
	"DURATION",
	"END",
	"ENDIF",
	"EXPERIENCE_POINTS",
	"FACTION",
	"FACTORY_SITE",
	"FARP_SITE",
	"FILENAME",
	"FLAG_PYLONS",
	"FLIGHT_DYNAMICS",
	"FLOAT",
	"FORMATION",
	"FORMATION_COMPONENT",
	"FRONTLINE_FORCES",
	"FUEL_SUPPLIES",
	"GOAL",
	"GROUP",
	"HARDWARE_RESERVES",
	"HEADING",
	"HOURS",
	"IF",
	"INT",
	"KEYSITE",
	"KEYSITE_END",
	"LANGUAGE_ENGLISH",
	"LANGUAGE_FRENCH",
	"LANGUAGE_GERMAN",
	"LANGUAGE_ITALIAN",
	"LANGUAGE_SPANISH",
	"LANGUAGE_TEXT_END",
	"LANGUAGE_TEXT_START",
	"LANGUAGE_TEXT_STOP",
	"LENGTH",
	"LET",
	"LONG_TEXT_START",
	"MAP_SECTOR_SIZE",
	"MAP_X_SIZE",
	"MAP_Z_SIZE",
	"MAX_PLAYERS",
	"MEMBER",
	"MILITARY_SITE",
	"MINUTES",
	"MOBILE_KEYSITE",
	"MOVEMENT",
	"NAME",
	"OBJECT_NUMBER",
	"OBJECT_SCALING",
	"OIL_RIG_SITE",
	"OPTION_INFINITE_FUEL",
	"OPTION_INFINITE_WEAPONS",
	"OPTION_INVULNERABLE",
	"OPTION_SUPPRESS_AI_FIRE",
	"PATH",
	"PILOT",
	"PILOT_EXPERIENCE",
	"PILOT_LEVEL",
	"PILOT_RANK",
	"PLANNER_DATA",
	"PLAYER",
	"POPULATION_DATA",
	"POSITION",
	"POWER_STATION_SITE",
	"RADIUS",
	"RANK",
	"RANK_POINTS",
	"REGEN",
	"REGEN_FREQUENCY",
	"RESULT",
	"ROAD_NODE_ROUTE_DATA",
	"ROUTE",
	"SAM_AAA_SITE",
	"SAVED_CAMPAIGN",
	"SCENIC_OBJECT",
	"SEA_NODE_ROUTE_DATA",
	"SECONDS",
	"SHORT_TEXT_START",
	"SIDE",
	"SIZE",
	"START",
	"START_BASE",
	"SUPPRESS_POPULATION_KEYSITES",
	"TASK_GENERATION",
	"TERRAIN_OBJECT",
	"TEXT_END",
	"TIME",
	"TITLE",
	"TOUR_OF_DUTY",
	"TRAFFIC_ROUTE",
	"TYPE",
	"VARIABLE",
	"VELOCITY",
	"VERSION_NUMBER",
	"WARZONE_NAME",
	"WARZONE_SIZE",
	"WEATHER",
	"WIND",
	"X_SECTOR",
	"Z_SECTOR",
	"ZOOM",
	"UNKNOWN",
	"NUM_FILE_TAGS",
};

namespace {

struct file_tag_variable
{
	// The node's own copy of the name, freed with it; the integer below belongs to whoever
	// registered it and must outlive the registration.
	char *name;
	int *variable;
	file_tag_variable *next;
};

// Head of the list, newest first. Names are unique without regard to case, because registering
// looks for the name before adding it.
file_tag_variable *file_tag_variables = nullptr;

void free_file_tag_variable(file_tag_variable *node)
{
	free_memory(node->name);
	free_memory(node);
}

// A carriage return is a blank: files edited elsewhere end their lines with CR LF.
bool is_blank(int c)
{
	return c == ' ' || c == '\t' || c == '\r';
}

char lower_case(char c)
{
	return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Compares ASCII letters without regard to case. The last test is true only when both texts ended
// together, so "END" does not match "ENDIF".
bool same_text(const char *a, const char *b)
{
	for (; *a && *b; a++, b++)
		if (lower_case(*a) != lower_case(*b))
			return false;
	return *a == *b;
}

void skip_rest_of_line(FILE *file)
{
	int c;
	do
		c = std::fgetc(file);
	while (c != '\n' && c != EOF);
}

// An ender CR takes its LF with it, so CR LF files read as LF ones do.
void finish_ender(FILE *file, int c)
{
	if (c != '\r')
		return;
	int d = std::fgetc(file);
	if (d != '\n' && d != EOF)
		std::ungetc(d, file);
}

// Collects characters up to one that is_ender accepts (consumed) or the end of the
// file; keeps at most size - 1 of them and tells how many there were.
int read_until(FILE *file, char *buffer, int size, bool (*is_ender)(int c))
{
	// The count goes on past what the buffer keeps, so callers can tell a cut text from one that
	// just fits: with size 257, a 300-character value stores 256 and returns 300.
	int count = 0;
	int c;
	while ((c = std::fgetc(file)) != EOF && !is_ender(c))
	{
		if (count < size - 1)
			buffer[count] = static_cast<char>(c);
		if (count < INT_MAX)
			count++;
	}
	finish_ender(file, c);
	if (size > 0)
		buffer[count < size - 1 ? count : size - 1] = 0;
	return count;
}

// Passes over everything up to the next ':' (comments included): false at the end.
bool skip_to_next_tag(FILE *file)
{
	int c;
	while ((c = std::fgetc(file)) != EOF)
	{
		if (c == ':')
			return true;
		if (c == '/')
		{
			// Only a double slash starts a comment. Any other character is given back, so a ':'
			// straight after a single '/' is still found as a tag.
			int d = std::fgetc(file);
			if (d == '/')
				skip_rest_of_line(file);
			else if (d != EOF)
				std::ungetc(d, file);
		}
	}
	return false;
}

int find_tag(const char *name)
{
	// The range stops before UNKNOWN, so a file spelling that word gets it as a stranger. INVALID
	// is a readable name and gives 0.
	for (int tag = 0; tag < NUM_READABLE_FILE_TAGS; tag++)
		if (same_text(name, file_tag_names[tag]))
			return tag;
	return FILE_TAG_UNKNOWN;
}

// The tag's name into name (MAX_FILE_TAG_LENGTH + 2 bytes); its length, or -1 at the end.
int read_next_tag_name(FILE *file, char *name)
{
	if (!skip_to_next_tag(file))
		return -1;
	// The two spare bytes hold the terminator and one character over the limit, enough to show
	// that a name is too long. '=' ends a name too, so ":COUNT=5" leaves "5" for the value reader.
	return read_until(file, name, MAX_FILE_TAG_LENGTH + 2, [](int c) { return is_blank(c) || c == '\n' || c == '='; });
}

}  // namespace

void write_file_tag(FILE *file_ptr, int tag)
{
	ASSERT(file_ptr);
	ASSERT((tag >= 0) && (tag < NUM_FILE_TAGS));
	// The line feed in front ends whatever was written before, a string or comment included. The
	// blank behind is the one ender the tag reader consumes, so the value must follow directly.
	std::fprintf(file_ptr, "\n:%s ", file_tag_names[tag]);
}

void write_file_int(FILE *file_ptr, int value)
{
	ASSERT(file_ptr);
	std::fprintf(file_ptr, "%d ", value);
}

void write_file_float(FILE *file_ptr, float value)
{
	ASSERT(file_ptr);
	// Two decimals are kept, so 1.256 is written as 1.26 and reads back as that.
	std::fprintf(file_ptr, "%.02f ", value);
}

// Unlike the number writers it adds no blank, since get_next_file_string reads to the line end;
// the caller has to end the line, or write a tag next.
void write_file_string(FILE *file_ptr, const char *text)
{
	ASSERT(file_ptr);
	std::fprintf(file_ptr, "%s", text ? text : "");
}

void write_file_enum(FILE *file_ptr, const char **names, int value)
{
	ASSERT(file_ptr);
	ASSERT(names);
	// The value is not checked against the table, so the caller must pass a valid index.
	std::fprintf(file_ptr, "%s ", names[value]);
}

void write_file_new_lines(FILE *file_ptr, int count)
{
	ASSERT(file_ptr);
	for (int i = 0; i < count; i++)
		std::fputc('\n', file_ptr);
}

// The comment's line is left open: anything written before the next line feed becomes part of the
// comment.
void write_file_comment(FILE *file_ptr, const char *text)
{
	ASSERT(file_ptr);
	std::fprintf(file_ptr, "\n//%s", text ? text : "");
}

int get_file_tag_index(const char *text)
{
	if (!text || text[0] != ':')
		return FILE_TAG_UNKNOWN;
	return find_tag(text + 1);
}

// Passes over unread values and comments on the way to the next ':'. UNKNOWN stands both for a
// strange name and for the end of the file; file_tag_at_end tells them apart.
int get_next_file_tag(FILE *file_ptr)
{
	ASSERT(file_ptr);
	char name[MAX_FILE_TAG_LENGTH + 2];
	int length = read_next_tag_name(file_ptr, name);
	if (length < 0)
		return FILE_TAG_UNKNOWN;
	if (length > MAX_FILE_TAG_LENGTH)
	{
		name[MAX_FILE_TAG_LENGTH] = 0;
		report_fatal_error("FILE_TAG: tag too long %s%s", name, named(file_ptr).c_str());
	}
	return find_tag(name);
}

// Looks ahead: the tag found is read again by the next get_next_file_tag. When there is no further
// tag the stream stays at its end, where file_tag_at_end can recognise it.
int check_next_file_tag(FILE *file_ptr)
{
	ASSERT(file_ptr);
	// Back to where we were, not back by the name's length: that is right whatever was
	// skipped before the tag, and never seeks before the start of the file.
	long position = std::ftell(file_ptr);
	char name[MAX_FILE_TAG_LENGTH + 2];
	int length = read_next_tag_name(file_ptr, name);
	if (length < 0)
		return FILE_TAG_UNKNOWN;
	if (length > MAX_FILE_TAG_LENGTH)
		report_fatal_error("FILE_TAG: check tag too long%s", named(file_ptr).c_str());
	if (position >= 0)
		std::fseek(file_ptr, position, SEEK_SET);
	return find_tag(name);
}

int get_next_file_int(FILE *file_ptr)
{
	ASSERT(file_ptr);
	char text[MAX_FILE_VALUE_LENGTH + 1];
	// A '.' ends the number as well, so "12.5" gives 12 and leaves "5" for the next read.
	int length = read_until(file_ptr, text, sizeof(text), [](int c) { return is_blank(c) || c == '\n' || c == ',' || c == '.'; });
	if (length > MAX_FILE_VALUE_LENGTH)
		report_fatal_error("FILE_TAG: get next int too long%s", named(file_ptr).c_str());

	const char *p = text;
	while (is_blank(*p))
		p++;
	long long sign = 1;
	if (*p == '+' || *p == '-')
		sign = *p++ == '-' ? -1 : 1;
	long long value = 0;
	// Digits stop counting once the value is past INT_MAX, so at most one digit goes beyond it and
	// long long cannot overflow. "99999999999" stops at 9999999999 and is answered as INT_MAX;
	// text without digits gives 0.
	for (; *p >= '0' && *p <= '9'; p++)
		if (value <= INT_MAX)
			value = value * 10 + (*p - '0');
	value *= sign;
	if (value > INT_MAX)
		return INT_MAX;
	if (value < INT_MIN)
		return INT_MIN;
	return static_cast<int>(value);
}

float get_next_file_float(FILE *file_ptr)
{
	ASSERT(file_ptr);
	int c;
	// Everything before the first digit or minus sign is passed over, line ends and letters
	// included, so a missing number takes the next one in the file.
	do
		c = std::fgetc(file_ptr);
	while (c != EOF && !(c >= '0' && c <= '9') && c != '-');
	if (c == EOF)
		return 0.0f;

	double sign = 1.0;
	if (c == '-')
	{
		sign = -1.0;
		c = std::fgetc(file_ptr);
	}

	double value = 0.0;
	while (c != EOF && c != '.' && c != ',' && !is_blank(c) && c != '\n')
	{
		value = value * 10.0 + (c - '0');
		c = std::fgetc(file_ptr);
	}
	if (c == '.')
	{
		double divisor = 1.0;
		while ((c = std::fgetc(file_ptr)) != EOF && c != ',' && !is_blank(c) && c != '\n')
		{
			// Each decimal is added at its own weight: "-12.75" builds 12, adds 7/10 and 5/100,
			// and gets its sign at the end.
			divisor *= 10.0;
			value += (c - '0') / divisor;
		}
	}
	finish_ender(file_ptr, c);
	return static_cast<float>(sign * value);
}

namespace {

// After a line end (LF, CR LF, or CR at the end of the file) has been read as c, true;
// otherwise c is given back and false.
bool take_line_end(FILE *file, int c)
{
	if (c == '\n' || c == EOF)
		return true;
	if (c != '\r')
	{
		std::ungetc(c, file);
		return false;
	}
	// The position just after the CR is kept because two characters may need returning, and ungetc
	// guarantees only one.
	long position = std::ftell(file);
	int d = std::fgetc(file);
	if (d == '\n' || d == EOF)
		return true;
	// a lone CR stays in the text: step back over both characters
	std::fseek(file, position - 1, SEEK_SET);
	return false;
}

}  // namespace

int get_next_file_string(FILE *file_ptr, char *buffer, int size)
{
	ASSERT(file_ptr);
	// One character is tried first, so that an empty line (1, empty text) differs from the end of
	// the file (0).
	int c = std::fgetc(file_ptr);
	if (c == EOF)
	{
		if (buffer && size > 0)
			buffer[0] = 0;
		return 0;
	}
	std::ungetc(c, file_ptr);

	if (!buffer || size <= 2)
	{
		// No room for a character: the line is passed over so that a reading loop moves on.
		skip_rest_of_line(file_ptr);
		if (buffer && size > 0)
			buffer[0] = 0;
		return 1;
	}

	int room = size - 2;
	int length = 0;
	while (!take_line_end(file_ptr, c = std::fgetc(file_ptr)))
	{
		if (length == room)
			break;   // the rest of a long line is left for the next read
		// take_line_end gave the character back, so it is read again here; a lone CR comes through
		// the same way.
		buffer[length++] = static_cast<char>(std::fgetc(file_ptr));
	}
	buffer[length] = 0;
	return 1;
}

int get_next_file_word(FILE *file_ptr, char *buffer, int size)
{
	ASSERT(file_ptr);
	// Without a buffer the word is still consumed: a size of 1 leaves room for the terminator
	// only. The result is 1 even at the end of the file, so it cannot end a loop.
	char scratch[1];
	if (!buffer || size <= 0)
	{
		buffer = scratch;
		size = 1;
	}
	read_until(file_ptr, buffer, size, [](int c) { return is_blank(c) || c == '\n' || c == ','; });
	return 1;
}

int get_next_file_enum(FILE *file_ptr, const char **names, int last_index)
{
	ASSERT(file_ptr);
	ASSERT(names);
	char word[MAX_FILE_VALUE_LENGTH + 1];
	int length = read_until(file_ptr, word, sizeof(word), [](int c) { return is_blank(c) || c == '\n' || c == ','; });
	if (length > MAX_FILE_VALUE_LENGTH)
		report_fatal_error("FILE_TAG: get next enum too long%s", named(file_ptr).c_str());
	// An empty word, as between two commas or at the end of the file, counts as the first name.
	if (!word[0])
		return 0;
	// last_index is itself a valid index, not a count. Null entries are skipped, and a word that
	// matches nothing is fatal.
	for (int index = 0; index <= last_index; index++)
		if (names[index] && same_text(word, names[index]))
			return index;
	report_fatal_error("FILE_TAG: unrecognised tag %s%s", word, named(file_ptr).c_str());
}

void register_file_tag_variable(const char *name, int *variable)
{
	ASSERT(name);
	// The first registration of a name stands: a second one is ignored and does not redirect it to
	// another integer.
	if (get_file_tag_variable(name))
		return;
	file_tag_variable *node = static_cast<file_tag_variable *>(allocate_memory(sizeof(file_tag_variable)));
	int size = static_cast<int>(std::strlen(name)) + 1;
	node->name = static_cast<char *>(allocate_memory(size));
	std::memcpy(node->name, name, size);
	node->variable = variable;
	node->next = file_tag_variables;
	file_tag_variables = node;
}

void unregister_file_tag_variable(const char *name)
{
	if (!name)
		return;
	// Walks the links rather than the nodes, so removing the head and removing a later node are
	// the same assignment.
	for (file_tag_variable **link = &file_tag_variables; *link; link = &(*link)->next)
		if (same_text((*link)->name, name))
		{
			file_tag_variable *node = *link;
			*link = node->next;
			free_file_tag_variable(node);
			return;
		}
}

int *get_file_tag_variable(const char *name)
{
	if (!name)
		return nullptr;
	for (file_tag_variable *node = file_tag_variables; node; node = node->next)
		if (same_text(node->name, name))
			return node->variable;
	return nullptr;
}

int check_file_tag_variable(const char *name, const char *operator_text, int value)
{
	// Only the operator's first character is looked at, and equality is the only test: any other
	// operator makes the condition false, as does an unregistered name.
	if (!operator_text || operator_text[0] != '=')
		return 0;
	int *variable = get_file_tag_variable(name);
	return variable && *variable == value;
}

// Writes through to the registered integer, so its owner sees the new value; 0 means that no such
// name is registered.
int set_file_tag_variable(const char *name, int value)
{
	int *variable = get_file_tag_variable(name);
	if (!variable)
		return 0;
	*variable = value;
	return 1;
}

void clear_file_tag_variables(void)
{
	while (file_tag_variables)
	{
		file_tag_variable *node = file_tag_variables;
		// The head moves on before the node is freed, since its next pointer cannot be read
		// afterwards.
		file_tag_variables = node->next;
		free_file_tag_variable(node);
	}
}

int file_tag_at_end(FILE *file_ptr, int tag)
{
	// A strange name that runs right up to the end of the file also counts as the end, as reading
	// it set the end-of-file flag.
	return tag == FILE_TAG_UNKNOWN && std::feof(file_ptr);
}

int skip_file_tags_to(FILE *file_ptr, int first, int second)
{
	for (;;)
	{
		const int tag = get_next_file_tag(file_ptr);
		// The tag found has been consumed, so the caller goes on after it. END and the end of the
		// file stop the search too, so a missing closing tag cannot loop forever; callers that
		// care must check which tag came back.
		if (tag == first || tag == second || file_tag_at_end(file_ptr, tag) || tag == FILE_TAG_INVALID || tag == FILE_TAG_END)
			return tag;
	}
}

int read_conditional_and_language_file_tag(FILE *file_ptr, int tag)
{
	char word[MAX_FILE_VALUE_LENGTH + 1];
	switch (tag)
	{
		case FILE_TAG_IF:
		{
			char op[MAX_FILE_VALUE_LENGTH + 1];
			get_next_file_word(file_ptr, word, sizeof word);
			get_next_file_word(file_ptr, op, sizeof op);
			const int value = get_next_file_int(file_ptr);
			// When the condition holds nothing is skipped and the caller reads the body as usual.
			// It then meets the ENDIF itself, for which this function answers 0.
			if (!check_file_tag_variable(word, op, value))
				skip_file_tags_to(file_ptr, FILE_TAG_ENDIF, FILE_TAG_ENDIF);
			return 1;
		}
		case FILE_TAG_LANGUAGE_TEXT_END:
			get_next_file_word(file_ptr, word, sizeof word);
			// Reached after the English block, so the languages behind it are passed over up to
			// the closing STOP.
			skip_file_tags_to(file_ptr, FILE_TAG_LANGUAGE_TEXT_STOP, FILE_TAG_LANGUAGE_TEXT_STOP);
			return 1;
		case FILE_TAG_LANGUAGE_TEXT_START:
			get_next_file_word(file_ptr, word, sizeof word);
			// Stops at the English block, whose text the caller reads next, or at STOP when the
			// text has no English.
			skip_file_tags_to(file_ptr, FILE_TAG_LANGUAGE_ENGLISH, FILE_TAG_LANGUAGE_TEXT_STOP);
			return 1;
		default:
			return 0;
	}
}
