#pragma once
// Argument lists of the entity system: creation attribute lists, the further arguments
// of entity messages and the fields of entity comms messages. Each value remembers the
// kind it was given as (numbers are kept as doubles, as a variable argument list would
// pass them), and every read checks the kind and the end of the list, so that a caller
// and a reader that disagree stop with a message instead of reading garbage.

#include <array>
#include <cstddef>
#include <type_traits>

struct entity;
struct entity_argument_list;

enum entity_argument_kinds
{
	ENTITY_ARGUMENT_INT,
	ENTITY_ARGUMENT_FLOAT,
	ENTITY_ARGUMENT_TEXT,
	ENTITY_ARGUMENT_ENTITY,
	ENTITY_ARGUMENT_POINTER,
	ENTITY_ARGUMENT_LIST,
	ENTITY_ARGUMENT_NULL,
	NUM_ENTITY_ARGUMENT_KINDS
};

extern const char *entity_argument_kind_names[NUM_ENTITY_ARGUMENT_KINDS + 1];

struct entity_argument
{
	int kind;
	union
	{
		int i;
		double f;
		const char *text;
		entity *en;
		void *pointer;
		const entity_argument_list *list;
	};

	entity_argument() : kind(ENTITY_ARGUMENT_NULL), pointer(nullptr) {}
	template <typename T, std::enable_if_t<std::is_integral_v<T> || std::is_enum_v<T>, int> = 0>
	entity_argument(T value) : kind(ENTITY_ARGUMENT_INT), i((int)value) {}
	entity_argument(double value) : kind(ENTITY_ARGUMENT_FLOAT), f(value) {}
	entity_argument(float value) : kind(ENTITY_ARGUMENT_FLOAT), f(value) {}
	entity_argument(const char *value) : kind(ENTITY_ARGUMENT_TEXT), text(value) {}
	entity_argument(char *value) : kind(ENTITY_ARGUMENT_TEXT), text(value) {}
	entity_argument(entity *value) : kind(ENTITY_ARGUMENT_ENTITY), en(value) {}
	entity_argument(const entity *value) : kind(ENTITY_ARGUMENT_ENTITY), en(const_cast<entity *>(value)) {}
	entity_argument(const entity_argument_list *value) : kind(ENTITY_ARGUMENT_LIST), list(value) {}
	entity_argument(entity_argument_list *value) : kind(ENTITY_ARGUMENT_LIST), list(value) {}
	entity_argument(std::nullptr_t) : kind(ENTITY_ARGUMENT_NULL), pointer(nullptr) {}
	template <typename T, std::enable_if_t<!std::is_function_v<T>, int> = 0>
	entity_argument(T *value) : kind(ENTITY_ARGUMENT_POINTER), pointer((void *)value) {}
};

// A list as given: the values and their count.
struct entity_argument_list
{
	const entity_argument *values;
	int count;
};

// A list being read.
struct entity_argument_reader
{
	const entity_argument *values;
	int count;
	int position;
};

inline entity_argument_reader start_entity_argument_reader(const entity_argument_list *list)
{
	return entity_argument_reader{list->values, list->count, 0};
}

// Each read takes the next value; running past the end or a value of another kind is
// fatal, naming the kind wanted and the position.
int read_entity_argument_int(entity_argument_reader *reader);
// A double; an int is taken as its value.
double read_entity_argument_float(entity_argument_reader *reader);
// A text or null.
const char *read_entity_argument_text(entity_argument_reader *reader);
// An entity or null.
entity *read_entity_argument_entity(entity_argument_reader *reader);
// A pointer, an entity or null.
void *read_entity_argument_pointer(entity_argument_reader *reader);
// An argument list or null.
const entity_argument_list *read_entity_argument_list(entity_argument_reader *reader);

int get_entity_arguments_left(const entity_argument_reader *reader);
