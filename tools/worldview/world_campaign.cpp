// The game type's campaign of the first map in the world viewer's view: the program's
// entity types and AI start-up, the campaign file read as a session's start reads it.

#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "source/ai/ai_system.h"
#include "source/ai/campaign_file.h"
#include "source/ai/frontline.h"
#include "source/entity/entity_types.h"
#include "source/entity/special/force/force.h"
#include "source/entity/system/en_create.h"
#include "source/entity/system/en_main.h"
#include "source/entity/system/entity.h"
#include "source/flight/flight_world.h"
#include "source/global/comms_model.h"
#include "source/global/game_state.h"
#include "source/global_options.h"
#include "source/misc/terrain_type_classes.h"
#include "engine/terrain/terrain_3d.h"
#include "tools/worldview/world_view.h"

namespace
{
bool campaign_placed;

// One line a place: towns and bridges are many entities each (blocks, segments), so a
// town block or bridge segment within a kilometre of one listed already is passed over.
void list_places(void)
{
	std::vector<std::pair<int, vec3d>> listed;
	for (entity *e = get_local_entity_list(); e; e = get_local_entity_succ(e))
	{
		const int type = get_local_entity_type(e);
		if (type != ENTITY_TYPE_KEYSITE && type != ENTITY_TYPE_CITY && type != ENTITY_TYPE_SEGMENT)
			continue;
		vec3d p;
		get_local_entity_vec3d(e, VEC3D_TYPE_POSITION, &p);
		bool near = false;
		for (const auto &[t, q] : listed)
			near = near || (t == type && type != ENTITY_TYPE_KEYSITE && std::hypot(p.x - q.x, p.z - q.z) < 1000.0f);
		if (near)
			continue;
		listed.push_back({type, p});
		std::printf("%s %d %s at x %.4f z %.4f (%.0f, %.0f)\n", entity_type_names[type], get_local_entity_int_value(e, INT_TYPE_ENTITY_SUB_TYPE),
			type == ENTITY_TYPE_KEYSITE ? get_local_entity_string(e, STRING_TYPE_KEYSITE_NAME) : "", p.x / terrain_3d_map.maximum_x,
			p.z / terrain_3d_map.maximum_z, p.x, p.z);
	}
}
}  // namespace

bool place_world_view_campaign(int game_type, bool list)
{
	if (campaign_placed)
		return true;
	const char *folder = "..\\common\\maps\\map1";
	gametype = game_type;
	const std::string file = find_campaign_file(folder, game_type);
	if (file.empty())
		return false;
	set_comms_model(COMMS_MODEL_SERVER);
	set_comms_data_flow(0);
	initialise_terrain_type_classes();
	install_entity_type_masters();
	initialise_entity_system(102400);
	initialise_ai_system();
	install_frontline_functions();
	global_options.player_side = SIDE_BLUE_FORCE;
	reset_campaign_file_state();
	set_game_status(GAME_STATUS_INITIALISING);
	const int loaded = parse_campaign_file(folder, file.c_str());
	set_game_status(GAME_STATUS_INITIALISED);
	campaign_placed = true;
	if (list)
		list_places();
	return loaded == 1;
}

void remove_world_view_campaign(void)
{
	if (!campaign_placed)
		return;
	destroy_all_local_entities();
	destroy_local_only_entities();
	deinitialise_ai_system();
	deinitialise_entity_system();
	unregister_entity_type_masters();
	campaign_placed = false;
}
