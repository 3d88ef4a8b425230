// Attributes a type's own functions do not know.

#include "engine/system/fatal.h"
#include "source/entity/system/en_funcs.h"

namespace {

// Every reporter below ends here with its family word and the attribute's name already looked up.
// The family word fills two places in the message, so "int" gives "Invalid int type (... int type
// = ...)". Both branches must keep the same format and argument order.
void report_invalid_attribute(const char *family, entity *en, const char *name, const char *file, int line)
{
	const char *type_name = get_local_entity_type_name(en);
	int index = get_local_entity_index(en);
	// The source of the change is asked for at the moment of the report. On the data error path
	// control comes back, so an attribute function that calls a reporter still needs a harmless
	// way out afterwards, such as a default return value.
	if (get_entity_data_from_outside())
		report_entity_data_error("Invalid %s type (entity type = %s, index = %d, %s type = %s, file = %s, line = %d)", family, type_name, index, family, name, file, line);
	else
		report_fatal_error("Invalid %s type (entity type = %s, index = %d, %s type = %s, file = %s, line = %d)", family, type_name, index, family, name, file, line);
}

}  // namespace

// The file and line are those the caller passes in, so the message points at the attribute
// function that met the unknown value, not at this one.
void report_invalid_char_type(entity *en, int char_type, const char *file, int line)
{
	report_invalid_attribute("char", en, get_char_type_name(char_type), file, line);
}

void report_invalid_float_type(entity *en, int float_type, const char *file, int line)
{
	report_invalid_attribute("float", en, get_float_type_name(float_type), file, line);
}

void report_invalid_int_type(entity *en, int int_type, const char *file, int line)
{
	report_invalid_attribute("int", en, get_int_type_name(int_type), file, line);
}

void report_invalid_list_type(entity *en, int list_type, const char *file, int line)
{
	report_invalid_attribute("list", en, get_list_type_name(list_type), file, line);
}

void report_invalid_ptr_type(entity *en, int ptr_type, const char *file, int line)
{
	report_invalid_attribute("ptr", en, get_ptr_type_name(ptr_type), file, line);
}

void report_invalid_string_type(entity *en, int string_type, const char *file, int line)
{
	report_invalid_attribute("string", en, get_string_type_name(string_type), file, line);
}

void report_invalid_vec3d_type(entity *en, int vec3d_type, const char *file, int line)
{
	report_invalid_attribute("vec3d", en, get_vec3d_type_name(vec3d_type), file, line);
}
