// The map's bridges, made from its bridge file for the view.

#include "source/entity/entity_types.h"
#include "tools/worldview/world_view.h"

#include "source/entity/special/bridge/bridge.h"
#include "source/entity/system/entity.h"
#include "source/entity/system/en_world.h"
#include "source/global/comms_model.h"

namespace {

bool bridges_placed = false;

}  // namespace

int place_world_view_bridges(void)
{
	// The set-up runs once and holds until the removal clears the flag, while the loading and the
	// count run on every call.
	if (!bridges_placed)
	{
		register_entity_type_master(overload_bridge_functions, overload_bridge_message_responses);
		initialise_bridge_type_database();
		set_comms_model(COMMS_MODEL_SERVER);
		initialise_entity_system(num_map_sectors + 20000);
		// the sector grid among them
		create_local_only_entities(0);
		bridges_placed = true;
	}
	load_bridges_in_folder(0, "..\\common\\maps\\map1");
	// Counted by type over the whole entity list, and a result of 0 makes the caller report a map
	// without bridges.
	int count = 0;
	for (entity *en = get_local_entity_list(); en; en = get_local_entity_succ(en))
		count += en->type == ENTITY_TYPE_BRIDGE;
	return count;
}

void remove_world_view_bridges(void)
{
	// The viewer calls this at the end of every run, so without the test it would tear down an
	// entity system that another placement had set up.
	if (!bridges_placed)
		return;
	destroy_all_local_entities();
	deinitialise_entity_system();
	unregister_entity_type_masters();
	deinitialise_bridge_type_database();
	bridges_placed = false;
}
