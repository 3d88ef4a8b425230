// The update entity type.

#include "source/entity/special/update/update_entity.h"

#include "source/entity/system/en_create.h"
#include "source/entity/system/en_funcs.h"
#include "source/entity/system/en_messages.h"
#include "source/entity/system/en_update.h"

namespace {

struct update_data
{
	list_root update_root;
};

entity *create_local(int type, int index, const entity_argument_list *attributes)
{
	entity *en = allocate_local_entity(type, index);
	if (!en)
		return nullptr;
	set_local_entity_attributes(en, attributes);
	// Set only once allocation has succeeded, so a failed creation leaves the current update
	// entity in place. The pass position is cleared with it, as it would belong to another list.
	update_entity = en;
	next_update_entity = nullptr;
	return en;
}

void destroy_local(entity *en)
{
	// The children must leave the list before the entity that holds its root is freed. They are
	// unlinked, not destroyed.
	unlink_local_entity_children(en, LIST_TYPE_UPDATE);
	// Destroying an update entity that is no longer the current one leaves the globals alone.
	if (update_entity == en)
	{
		update_entity = nullptr;
		next_update_entity = nullptr;
	}
	free_local_entity(en);
}

void destroy_local_family(entity *en)
{
	destroy_local_entity(en);
}

void pack_local_data(entity *, int)
{
}

void unpack_local_data(entity *, int, int)
{
}

// A child leaving the list while the pass holds it as the next to update: the pass
// goes on with the one that followed it.
int response_to_unlink_child(int, entity *, entity *sender, entity_argument_reader *args)
{
	int list_type = read_entity_argument_int(args);
	// The arguments are read in order, the list type first; the follower is optional and null when
	// absent.
	entity *follower = get_entity_arguments_left(args) > 0 ? read_entity_argument_entity(args) : nullptr;
	// With A, B and C listed and B next, unlinking B with follower C moves the pass to C.
	// Unlinking A or C changes nothing here.
	if (list_type == LIST_TYPE_UPDATE && sender == next_update_entity)
		next_update_entity = follower;
	return 1;
}

}  // namespace

void overload_update_functions(void)
{
	set_entity_type_data_size(ENTITY_TYPE_UPDATE, sizeof(update_data));
	fn_create_local_entity[ENTITY_TYPE_UPDATE] = create_local;
	fn_destroy_local_entity[ENTITY_TYPE_UPDATE] = destroy_local;
	fn_destroy_local_entity_family[ENTITY_TYPE_UPDATE] = destroy_local_family;
	// Kill and family destruction share one function, since neither does more than a plain
	// destroy.
	fn_kill_local_entity[ENTITY_TYPE_UPDATE] = destroy_local_family;
	install_list_root<update_data, &update_data::update_root>(ENTITY_TYPE_UPDATE, LIST_TYPE_UPDATE);
	fn_pack_local_entity_data[ENTITY_TYPE_UPDATE] = pack_local_data;
	fn_unpack_local_entity_data[ENTITY_TYPE_UPDATE] = unpack_local_data;
}

void overload_update_message_responses(void)
{
	fn_notify_local_entity[ENTITY_TYPE_UPDATE][UNLINK_CHILD] = response_to_unlink_child;
}

entity *create_local_update_entity(void)
{
	return create_local_entity(ENTITY_TYPE_UPDATE, -1, ENTITY_ATTR_END);
}
