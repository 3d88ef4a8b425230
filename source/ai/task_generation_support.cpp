// Helpers of task generation and assignment.

#include "source/ai/task_generation_support.h"

#include "engine/system/fatal.h"
#include "source/entity/system/entity.h"
#include "source/global/comms_model.h"

// Stops a non-server caller with a fatal error, and reads an entity's list links only after its
// type is known to serve them.
void assert_task_server(const char *file, int line)
{
	if (get_comms_model() != COMMS_MODEL_SERVER)
		report_fatal_error("ASSERT %s (%s:%d)", "get_comms_model () == COMMS_MODEL_SERVER", file, line);
}

entity *get_linked_parent(entity *en, int list_type)
{
	// The null test comes first because the type is read from the entity.
	if (!en || !get_entity_type_list_link_served(get_local_entity_type(en), list_type))
		return nullptr;
	return get_local_entity_parent(en, list_type);
}

entity *get_first_linked_child(entity *en, int list_type)
{
	// Asks about the list's root, not its link as above: here the entity is the parent.
	if (!en || !get_entity_type_list_root_served(get_local_entity_type(en), list_type))
		return nullptr;
	return get_local_entity_first_child(en, list_type);
}
