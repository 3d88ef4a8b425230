// The groups of creation attribute lists: one row per tag.

#include "source/entity/system/en_attribute_list.h"

#include "engine/system/fatal.h"
#include "source/entity/system/en_comms.h"
#include "source/entity/system/en_create.h"
#include "source/entity/system/en_funcs.h"
#include "source/entity/system/en_list.h"
#include "source/entity/system/en_pack.h"

namespace {

// Moves the groups of a creation attribute list between their forms: values in an argument list,
// an entity_attribute record, packed data and the state of an entity. The rows table holds each
// tag's layout and handlers; the functions after it look up the row by tag and either walk the
// layout, to read or append values, or call a handler, to apply, pack or unpack. A handler pair
// must pack and unpack the same fields in the same order, since nothing in the packed data names
// them.
vec3d float_values_as_vec3d(const entity_attribute *a)
{
	return vec3d{a->float_values[0], a->float_values[1], a->float_values[2]};
}

// ---- ENTITY_ATTR_END ----

void pack_end_group(const entity_attribute *)
{
}

// The end has nothing after its tag, yet it needs its two empty handlers: a null pack would mark
// the tag as one that never travels.
void unpack_end_group(entity_attribute *, received_attribute_list *)
{
}

// ---- ENTITY_ATTR_ATTITUDE_ANGLES ----

void apply_attitude_angles(entity *en, const entity_attribute *a)
{
	set_local_entity_raw_attitude_angles(en, a->float_values[0], a->float_values[1], a->float_values[2]);
}

// No attribute type is sent, as the tag alone settles that three angles follow; nullptr stands
// where an entity would be passed.
void pack_attitude_angles_group(const entity_attribute *a)
{
	pack_attitude_angles(nullptr, a->float_values[0], a->float_values[1], a->float_values[2]);
}

void unpack_attitude_angles_group(entity_attribute *a, received_attribute_list *)
{
	unpack_attitude_angles(nullptr, &a->float_values[0], &a->float_values[1], &a->float_values[2]);
}

// ---- ENTITY_ATTR_CHAR_VALUE ----

void apply_char_value(entity *en, const entity_attribute *a)
{
	const int char_type = a->type;
	// The type comes from a list or from received data, so its range is checked before it reaches
	// the setter.
	ASSERT(char_type >= 0 && char_type < NUM_CHAR_TYPES);
	set_local_entity_raw_char_value(en, char_type, (char)a->int_value);
}

void pack_char_value_group(const entity_attribute *a)
{
	pack_char_type(a->type);
	pack_char_value(nullptr, a->type, (char)a->int_value);
}

// The type has to be unpacked first: unpack_char_value is told which type it reads, and the
// packing side wrote them in that order.
void unpack_char_value_group(entity_attribute *a, received_attribute_list *)
{
	a->type = unpack_char_type();
	a->int_value = unpack_char_value(nullptr, a->type);
}

// ---- ENTITY_ATTR_CHILD_PRED and ENTITY_ATTR_PARENT ----

void apply_child_pred(entity *en, const entity_attribute *a)
{
	const int list_type = a->type;
	ASSERT(list_type >= 0 && list_type < NUM_LIST_TYPES);
	set_local_entity_child_pred(en, list_type, a->en);
}

void apply_parent(entity *en, const entity_attribute *a)
{
	const int list_type = a->type;
	ASSERT(list_type >= 0 && list_type < NUM_LIST_TYPES);
	set_local_entity_parent(en, list_type, a->en);
}

// Shared by the child pred and parent rows: both groups are a list type and an entity, and only
// the tag tells them apart.
void pack_link_group(const entity_attribute *a)
{
	pack_list_type(a->type);
	pack_entity_safe_ptr(a->en);
}

void unpack_link_group(entity_attribute *a, received_attribute_list *)
{
	a->type = unpack_list_type();
	a->en = unpack_entity_safe_ptr();
}

// ---- ENTITY_ATTR_FLOAT_VALUE ----

void apply_float_value(entity *en, const entity_attribute *a)
{
	const int float_type = a->type;
	ASSERT(float_type >= 0 && float_type < NUM_FLOAT_TYPES);
	set_local_entity_raw_float_value(en, float_type, a->float_values[0]);
}

void pack_float_value_group(const entity_attribute *a)
{
	pack_float_type(a->type);
	pack_float_value(nullptr, a->type, a->float_values[0]);
}

void unpack_float_value_group(entity_attribute *a, received_attribute_list *)
{
	a->type = unpack_float_type();
	// A single value uses slot 0; the other two slots keep the zero set before unpacking.
	a->float_values[0] = unpack_float_value(nullptr, a->type);
}

// ---- ENTITY_ATTR_INT_VALUE ----

void apply_int_value(entity *en, const entity_attribute *a)
{
	const int int_type = a->type;
	ASSERT(int_type >= 0 && int_type < NUM_INT_TYPES);
	set_local_entity_raw_int_value(en, int_type, a->int_value);
}

void pack_int_value_group(const entity_attribute *a)
{
	pack_int_type(a->type);
	pack_int_value(nullptr, a->type, a->int_value);
}

void unpack_int_value_group(entity_attribute *a, received_attribute_list *)
{
	a->type = unpack_int_type();
	a->int_value = unpack_int_value(nullptr, a->type);
}

// ---- ENTITY_ATTR_PTR_VALUE: local only ----

void apply_ptr_value(entity *en, const entity_attribute *a)
{
	const int ptr_type = a->type;
	ASSERT(ptr_type >= 0 && ptr_type < NUM_PTR_TYPES);
	// An address means nothing in another process, which is why this group has no pack or unpack
	// handler in its row.
	set_local_entity_ptr_value(en, ptr_type, a->pointer);
}

// ---- ENTITY_ATTR_STRING ----

void apply_string(entity *en, const entity_attribute *a)
{
	const int string_type = a->type;
	ASSERT(string_type >= 0 && string_type < NUM_STRING_TYPES);
	set_local_entity_raw_string(en, string_type, a->text);
}

void pack_string_group(const entity_attribute *a)
{
	pack_string_type(a->type);
	pack_string(nullptr, a->type, a->text);
}

// One text per string type: a later group of the same type takes the place of the
// earlier one, which is what applying the list would leave anyway.
void unpack_string_group(entity_attribute *a, received_attribute_list *received)
{
	a->type = unpack_string_type();
	// The attribute holds only a pointer, so the text is written into the received list, which
	// must outlive every use of the attribute.
	unpack_string(nullptr, a->type, received->texts[a->type]);
	a->text = received->texts[a->type];
}

// ---- ENTITY_ATTR_VEC3D ----

void apply_vec3d(entity *en, const entity_attribute *a)
{
	const int vec3d_type = a->type;
	const vec3d value = float_values_as_vec3d(a);
	ASSERT(vec3d_type >= 0 && vec3d_type < NUM_VEC3D_TYPES);
	set_local_entity_raw_vec3d(en, vec3d_type, &value);
}

void pack_vec3d_group(const entity_attribute *a)
{
	const vec3d value = float_values_as_vec3d(a);
	pack_vec3d_type(a->type);
	pack_vec3d(nullptr, a->type, &value);
}

void unpack_vec3d_group(entity_attribute *a, received_attribute_list *)
{
	vec3d value;
	a->type = unpack_vec3d_type();
	unpack_vec3d(nullptr, a->type, &value);
	a->float_values[0] = value.x;
	a->float_values[1] = value.y;
	a->float_values[2] = value.z;
}

// ---- the rows ----

struct attribute_row
{
	int tag;
	int typed;         // an attribute type comes before the values
	int value_kind;    // ENTITY_ARGUMENT_ kind of the values in a list
	int value_count;
	void (*apply)(entity *en, const entity_attribute *attribute);
	void (*pack)(const entity_attribute *attribute);   // null: never travels
	void (*unpack)(entity_attribute *attribute, received_attribute_list *received);
};

// Indexed by tag, so the rows must follow the enumeration's order. A vec3d group takes five list
// values, the tag, the type and three floats; the attitude angles take four, as they have no type.
constexpr attribute_row rows[NUM_ENTITY_ATTRIBUTES] =
{
	{ENTITY_ATTR_END, 0, ENTITY_ARGUMENT_NULL, 0, nullptr, pack_end_group, unpack_end_group},
	{ENTITY_ATTR_ATTITUDE_ANGLES, 0, ENTITY_ARGUMENT_FLOAT, 3, apply_attitude_angles, pack_attitude_angles_group, unpack_attitude_angles_group},
	{ENTITY_ATTR_CHAR_VALUE, 1, ENTITY_ARGUMENT_INT, 1, apply_char_value, pack_char_value_group, unpack_char_value_group},
	{ENTITY_ATTR_CHILD_PRED, 1, ENTITY_ARGUMENT_ENTITY, 1, apply_child_pred, pack_link_group, unpack_link_group},
	{ENTITY_ATTR_FLOAT_VALUE, 1, ENTITY_ARGUMENT_FLOAT, 1, apply_float_value, pack_float_value_group, unpack_float_value_group},
	{ENTITY_ATTR_INT_VALUE, 1, ENTITY_ARGUMENT_INT, 1, apply_int_value, pack_int_value_group, unpack_int_value_group},
	{ENTITY_ATTR_PARENT, 1, ENTITY_ARGUMENT_ENTITY, 1, apply_parent, pack_link_group, unpack_link_group},
	{ENTITY_ATTR_PTR_VALUE, 1, ENTITY_ARGUMENT_POINTER, 1, apply_ptr_value, nullptr, nullptr},
	{ENTITY_ATTR_STRING, 1, ENTITY_ARGUMENT_TEXT, 1, apply_string, pack_string_group, unpack_string_group},
	{ENTITY_ATTR_VEC3D, 1, ENTITY_ARGUMENT_FLOAT, 3, apply_vec3d, pack_vec3d_group, unpack_vec3d_group},
};

// A tag without its row, or a row that can be packed but not unpacked, does not build.
constexpr bool rows_complete(void)
{
	for (int tag = 0; tag < NUM_ENTITY_ATTRIBUTES; tag++)
	{
		const attribute_row &row = rows[tag];
		// A row left out at the end of the table would be filled with zeros, so its tag would not
		// match its place. The negations turn each handler into yes or no: both null passes, as in
		// the pointer row, while one null alone fails.
		if (row.tag != tag || (tag != ENTITY_ATTR_END && !row.apply) || !row.pack != !row.unpack)
			return false;
		// float_values has three slots and the other kinds have one field each, so a second int or
		// entity would overwrite the first. More than one value is therefore allowed for floats
		// only.
		if (row.value_count < 0 || row.value_count > 3 || (row.value_count > 1 && row.value_kind != ENTITY_ARGUMENT_FLOAT))
			return false;
	}
	return true;
}

static_assert(rows_complete(), "every ENTITY_ATTR tag needs its row, in order");

}  // namespace

int read_entity_attribute(entity_argument_reader *reader, entity_attribute *attribute)
{
	*attribute = entity_attribute{};
	const int tag = read_entity_argument_int(reader);
	// The tag becomes an index into the rows, so it must be checked before the lookup.
	if (tag < 0 || tag >= NUM_ENTITY_ATTRIBUTES)
		report_fatal_error("Invalid entity attribute = %d", tag);
	const attribute_row &row = rows[tag];
	attribute->tag = tag;
	if (row.typed)
		attribute->type = read_entity_argument_int(reader);
	for (int n = 0; n < row.value_count; n++)
	{
		switch (row.value_kind)
		{
			case ENTITY_ARGUMENT_INT:
				attribute->int_value = read_entity_argument_int(reader);
				break;
			case ENTITY_ARGUMENT_FLOAT:
				attribute->float_values[n] = (float)read_entity_argument_float(reader);
				break;
			case ENTITY_ARGUMENT_ENTITY:
				attribute->en = read_entity_argument_entity(reader);
				break;
			case ENTITY_ARGUMENT_POINTER:
				attribute->pointer = read_entity_argument_pointer(reader);
				break;
			case ENTITY_ARGUMENT_TEXT:
				attribute->text = read_entity_argument_text(reader);
				break;
		}
	}
	// The end has no type and no values, so by now the reader has moved past its tag alone.
	return tag != ENTITY_ATTR_END;
}

void append_entity_attribute(std::vector<entity_argument> *values, const entity_attribute *attribute)
{
	ASSERT(attribute->tag >= 0 && attribute->tag < NUM_ENTITY_ATTRIBUTES);
	const attribute_row &row = rows[attribute->tag];
	values->push_back(entity_argument(attribute->tag));
	if (row.typed)
		values->push_back(entity_argument(attribute->type));
	for (int n = 0; n < row.value_count; n++)
	{
		switch (row.value_kind)
		{
			case ENTITY_ARGUMENT_INT:
				values->push_back(entity_argument(attribute->int_value));
				break;
			case ENTITY_ARGUMENT_FLOAT:
				// The float is widened to a double in the argument and narrowed again on reading,
				// which gives the same number back.
				values->push_back(entity_argument(attribute->float_values[n]));
				break;
			case ENTITY_ARGUMENT_ENTITY:
				// A null entity keeps the entity kind here, and read_entity_argument_entity
				// returns it as null again.
				values->push_back(entity_argument(attribute->en));
				break;
			case ENTITY_ARGUMENT_POINTER:
				values->push_back(entity_argument(attribute->pointer));
				break;
			case ENTITY_ARGUMENT_TEXT:
				values->push_back(entity_argument(attribute->text));
				break;
		}
	}
}

void apply_entity_attribute(entity *en, const entity_attribute *attribute)
{
	// The end is shut out along with tags out of range, because its row has no apply handler to
	// call.
	ASSERT(attribute->tag > ENTITY_ATTR_END && attribute->tag < NUM_ENTITY_ATTRIBUTES);
	rows[attribute->tag].apply(en, attribute);
}

// Also gives 0 for a tag out of range, so a tag that has just been received can be tested here
// before its values are unpacked.
int entity_attribute_travels(int tag)
{
	return tag >= 0 && tag < NUM_ENTITY_ATTRIBUTES && rows[tag].pack;
}

void pack_entity_attribute_values(const entity_attribute *attribute)
{
	ASSERT(entity_attribute_travels(attribute->tag));
	rows[attribute->tag].pack(attribute);
}

void unpack_entity_attribute_values(int tag, entity_attribute *attribute, received_attribute_list *received)
{
	ASSERT(entity_attribute_travels(tag));
	*attribute = entity_attribute{};
	// The record has been cleared and gets its tag here, because the handlers fill only the fields
	// of their own group.
	attribute->tag = tag;
	rows[tag].unpack(attribute, received);
}
