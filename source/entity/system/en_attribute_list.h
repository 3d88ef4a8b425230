#pragma once
// The groups of a creation attribute list (en_create.h), read one at a time. Creation,
// transmission and reception all go through here: one row per ENTITY_ATTR tag says how
// its group is laid out in a list and how it is applied to an entity, packed and
// unpacked, so that the three cannot disagree and a new tag is one row.

#include <vector>

#include "source/entity/system/en_arguments.h"

struct received_attribute_list;

// One group: its tag, the attribute type it names and its values.
struct entity_attribute
{
	int tag;
	int type;                // a char, float, int, list, ptr, string or vec3d type; 0 for the angles and the end
	int int_value;           // a char or int value
	float float_values[3];   // a float value; heading, pitch and roll; x, y and z
	entity *en;              // a parent or pred
	void *pointer;
	const char *text;
};

// Reads the next group of a list; 0 when it is the ENTITY_ATTR_END. A tag outside the
// enumeration is fatal "Invalid entity attribute = %d"; so are a list that ends before
// its end and a value of the wrong kind (en_arguments.h). Numbers are stored as floats.
int read_entity_attribute(entity_argument_reader *reader, entity_attribute *attribute);

// The group as the list values that read_entity_attribute takes back.
void append_entity_attribute(std::vector<entity_argument> *values, const entity_attribute *attribute);

// Through the raw setters (and the local ptr setter and the link setters); a type
// outside its table is fatal.
void apply_entity_attribute(entity *en, const entity_attribute *attribute);

// Pointers never travel; every other group does (the end as its tag alone).
int entity_attribute_travels(int tag);
// The values after the tag, each as wide as its attribute type's row.
void pack_entity_attribute_values(const entity_attribute *attribute);
// Reads the values of a travelling group; the unpack buffer's overflow flag tells
// whether they were there. Texts are kept in the received list.
void unpack_entity_attribute_values(int tag, entity_attribute *attribute, received_attribute_list *received);
