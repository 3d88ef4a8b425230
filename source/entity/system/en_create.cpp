// Creation from attribute lists.

#include "source/entity/system/en_create.h"
#include "engine/system/hook_registry.h"

#include <cstring>

#include "engine/system/fatal.h"
#include "engine/system/memory.h"
#include "source/global/comms_model.h"
#include "source/entity/system/en_attribute_list.h"
#include "source/entity/system/en_comms.h"
#include "source/entity/system/en_funcs.h"
#include "source/entity/system/en_pack.h"

// Creates entities by passing a type, an index and an attribute list to a create function looked
// up by type, and supplies steps for such functions: allocate_local_entity for the record and its
// data block, then set_local_entity_attributes to write the list into it. The name table follows
// the order of the tag enumeration, so ENTITY_ATTR_PARENT, value 6, finds its name at [6]. The
// sector grid is made and destroyed through two installed function pointers.
const char *entity_attribute_names[NUM_ENTITY_ATTRIBUTES + 1] =
{
	"ENTITY_ATTR_END",
	"ENTITY_ATTR_ATTITUDE_ANGLES",
	"ENTITY_ATTR_CHAR_VALUE",
	"ENTITY_ATTR_CHILD_PRED",
	"ENTITY_ATTR_FLOAT_VALUE",
	"ENTITY_ATTR_INT_VALUE",
	"ENTITY_ATTR_PARENT",
	"ENTITY_ATTR_PTR_VALUE",
	"ENTITY_ATTR_STRING",
	"ENTITY_ATTR_VEC3D",
	"NUM_ENTITY_ATTRIBUTES",
};

entity *create_local_entity_from_list(int type, int index, const entity_argument_list *attributes)
{
	ASSERT(type >= 0 && type < NUM_ENTITY_TYPES);
	count_entity_creation(type);
	entity *en = fn_create_local_entity[type](type, index, attributes);
	if (!en)
	{
		// The count was raised before the create function ran, so a failure has to lower it again.
		uncount_entity_creation(type);
		if (get_entity_data_from_outside())
			report_entity_data_error("EN_CREATE: CREATE_LOCAL_ENTITY : unable to create entity %s. Limit of %d reached", get_entity_type_name(type), number_of_entities);
		else
			report_fatal_error("EN_CREATE: CREATE_LOCAL_ENTITY : unable to create entity %s. Limit of %d reached", get_entity_type_name(type), number_of_entities);
	}
	return en;
}

entity *create_client_server_entity_from_list(int type, int index, const entity_argument_list *attributes)
{
	ASSERT(type >= 0 && type < NUM_ENTITY_TYPES);
	count_entity_creation(type);
	// The table is indexed by type and then by comms model, so the same call can run different
	// code on server and client. A failure takes the count back under either model.
	entity *en = fn_create_client_server_entity[type][get_comms_model()](type, index, attributes);
	if (!en)
		uncount_entity_creation(type);
	if (!en && get_comms_model() == COMMS_MODEL_SERVER)
	{
		if (get_entity_data_from_outside())
			report_entity_data_error("EN_CREATE: CREATE_CLIENT_SERVER_ENTITY : unable to create entity %s. Limit of %d reached", get_entity_type_name(type), number_of_entities);
		else
			report_fatal_error("EN_CREATE: CREATE_CLIENT_SERVER_ENTITY : unable to create entity %s. Limit of %d reached", get_entity_type_name(type), number_of_entities);
	}
	return en;
}

void set_local_entity_attributes(entity *en, const entity_argument_list *attributes)
{
	entity_argument_reader reader = start_entity_argument_reader(attributes);
	entity_attribute attribute;
	while (read_entity_attribute(&reader, &attribute))
		apply_entity_attribute(en, &attribute);
}

entity *allocate_local_entity(int type, int index)
{
	entity *en = get_free_entity(index);
	if (!en)
		return nullptr;
	en->type = type;
	int size = entity_type_database[type].data_size;
	en->raw = allocate_memory_block(size);
	// Clears whatever the block held, so a field that nothing sets later reads as zero.
	std::memset(en->raw, 0, (std::size_t)size);
	return en;
}

entity *allocate_unpacked_local_entity(int type, int pack_mode)
{
	// Tested before anything is read, so an unsupported mode leaves the stream where it was.
	if (pack_mode != PACK_MODE_SAVED_GAME && pack_mode != PACK_MODE_JOIN_TRANSFER)
		return nullptr;
	const int index = unpack_entity_index();
	// An index read past the end of the stream must not be used to claim a record.
	if (get_unpack_buffer_overflow())
		return nullptr;
	entity *en = allocate_local_entity(type, index);
	// only the type's reader knows where its record ends: what follows cannot be read
	if (!en)
		set_unpack_buffer_overflow();
	return en;
}

void free_local_entity(entity *en)
{
	// Goes first, while en->raw can still be read from the record.
	free_memory_block(en->raw);
	set_free_entity(en);
}

namespace {

create_sector_grid_function create_sector_grid;
REGISTER_HOOK_TABLE(create_sector_grid, "entities: sector grid create");

}  // namespace

void set_create_sector_grid_function(create_sector_grid_function function)
{
	create_sector_grid = function;
}


void create_local_sector_grid(void)
{
	// Null until a function is installed; installing null turns the call off again.
	if (create_sector_grid)
		create_sector_grid();
}

namespace {

destroy_sector_grid_function destroy_sector_grid;
REGISTER_HOOK_TABLE(destroy_sector_grid, "entities: sector grid destroy");

}  // namespace

void set_destroy_sector_grid_function(destroy_sector_grid_function function)
{
	destroy_sector_grid = function;
}

void destroy_local_only_entities(void)
{
	if (destroy_sector_grid)
		destroy_sector_grid();
}
