// Reading argument lists with their kinds checked.

#include "source/entity/system/en_arguments.h"

#include "engine/system/fatal.h"

// Takes typed values one by one off an argument list, through a reader that holds the position.
// The read functions share one path: next_argument checks the end and steps the position, then the
// read compares the kind and either returns the matching union member or ends in
// wrong_argument_kind. Values must be read in the order the list was built, as nothing steps back.
// The names below are indexed by kind and follow the enumeration's order.
const char *entity_argument_kind_names[NUM_ENTITY_ARGUMENT_KINDS + 1] =
{
	"ENTITY_ARGUMENT_INT",
	"ENTITY_ARGUMENT_FLOAT",
	"ENTITY_ARGUMENT_TEXT",
	"ENTITY_ARGUMENT_ENTITY",
	"ENTITY_ARGUMENT_POINTER",
	"ENTITY_ARGUMENT_LIST",
	"ENTITY_ARGUMENT_NULL",
	"NUM_ENTITY_ARGUMENT_KINDS",
};

namespace {

const entity_argument &next_argument(entity_argument_reader *reader, const char *wanted)
{
	if (reader->position >= reader->count)
		report_fatal_error("Entity argument list ended where %s was wanted (argument %d)", wanted, reader->position);
	// The position moves on before the kind is known, which is why wrong_argument_kind reports
	// position - 1.
	return reader->values[reader->position++];
}

[[noreturn]] void wrong_argument_kind(const entity_argument_reader *reader, const entity_argument &value, const char *wanted)
{
	report_fatal_error("Entity argument %d is %s where %s was wanted", reader->position - 1,
		entity_argument_kind_names[value.kind], wanted);
}

}  // namespace

int read_entity_argument_int(entity_argument_reader *reader)
{
	const entity_argument &value = next_argument(reader, "an integer");
	if (value.kind != ENTITY_ARGUMENT_INT)
		wrong_argument_kind(reader, value, "an integer");
	return value.i;
}

double read_entity_argument_float(entity_argument_reader *reader)
{
	const entity_argument &value = next_argument(reader, "a number");
	if (value.kind == ENTITY_ARGUMENT_FLOAT)
		return value.f;
	// A whole number in a list, such as 0 given for a float value, is stored as an int and comes
	// out here as 0.0.
	if (value.kind == ENTITY_ARGUMENT_INT)
		return value.i;
	wrong_argument_kind(reader, value, "a number");
}

const char *read_entity_argument_text(entity_argument_reader *reader)
{
	const entity_argument &value = next_argument(reader, "a text");
	// A bare nullptr has the null kind; a null const char * keeps the text kind and comes back as
	// null from the last line.
	if (value.kind == ENTITY_ARGUMENT_NULL)
		return nullptr;
	if (value.kind != ENTITY_ARGUMENT_TEXT)
		wrong_argument_kind(reader, value, "a text");
	return value.text;
}

entity *read_entity_argument_entity(entity_argument_reader *reader)
{
	const entity_argument &value = next_argument(reader, "an entity");
	if (value.kind == ENTITY_ARGUMENT_NULL)
		return nullptr;
	if (value.kind != ENTITY_ARGUMENT_ENTITY)
		wrong_argument_kind(reader, value, "an entity");
	return value.en;
}

void *read_entity_argument_pointer(entity_argument_reader *reader)
{
	const entity_argument &value = next_argument(reader, "a pointer");
	if (value.kind == ENTITY_ARGUMENT_NULL)
		return nullptr;
	// An entity given where a plain pointer is wanted carries the entity kind, because entity *
	// has its own constructor.
	if (value.kind == ENTITY_ARGUMENT_ENTITY)
		return value.en;
	if (value.kind != ENTITY_ARGUMENT_POINTER)
		wrong_argument_kind(reader, value, "a pointer");
	return value.pointer;
}

const entity_argument_list *read_entity_argument_list(entity_argument_reader *reader)
{
	const entity_argument &value = next_argument(reader, "an argument list");
	if (value.kind == ENTITY_ARGUMENT_NULL)
		return nullptr;
	if (value.kind != ENTITY_ARGUMENT_LIST)
		wrong_argument_kind(reader, value, "an argument list");
	return value.list;
}

int get_entity_arguments_left(const entity_argument_reader *reader)
{
	return reader->count - reader->position;
}
