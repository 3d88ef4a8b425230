/*
 * Takes a test from nothing to a running campaign world and back. install_campaign_modules comes
 * first, choose_first_new_campaign then picks a session, and start_chosen_campaign loads the
 * terrain and starts it. stop_campaign_world removes the entities and uninstalls the modules, so
 * another world needs them installed again; it leaves the session list and choice, which
 * forget_chosen_campaign drops. The 3D device has its own start and stop pair. The steps share
 * state through the program's globals, not through parameters.
 */
#include "tests/support/session_road.h"

#include "engine/3d/3d_objects.h"
#include "engine/d3d/d3d.h"
#include "engine/d3d/d3d_translucent.h"
#include "engine/d3d/d3d_vertex.h"
#include "engine/graphics/textures.h"
#include "engine/maths/maths.h"
#include "source/ai/campaign_file.h"
#include "source/ai/frontline.h"
#include "source/ai/high_level.h"
#include "source/ai/route_network.h"
#include "source/ai/sector_side_map.h"
#include "source/ai/task_generation.h"
#include "source/entity/entity_types.h"
#include "source/entity/mobile/aircraft/helicop/helicop.h"
#include "source/entity/system/en_funcs.h"
#include "source/entity/special/group/formation.h"
#include "source/entity/special/task/task_ai_access.h"
#include "source/entity/system/en_update.h"
#include "source/misc/terrain_type_classes.h"
#include "source/update/update.h"
#include "source/view3d/view3d_system.h"
#include "source/entity/system/en_main.h"
#include "source/global/comms_model.h"
#include "source/global/front_end_sessions.h"
#include "source/global/game_state.h"
#include "source/ui_menu/front_end.h"
#include "source/global_options.h"
#include "source/ui_menu/session_list.h"
#include "source/ui_menu/session_parameters_screen.h"

void install_campaign_modules(void)
{
	initialise_terrain_type_classes();
	install_entity_type_masters();
	initialise_route_networks();
	install_frontline_functions();
	install_high_level_ai();
	install_task_generation_functions();
	initialise_update_functions();
	reset_campaign_file_state();
}

void uninstall_campaign_modules(void)
{
	unregister_ai_update_functions();
	uninstall_high_level_ai();
	install_task_ai_functions(nullptr);
	free_route_networks();
	free_city_names();
	free_sector_side_map();
	reset_campaign_file_state();
	unload_formations();
	unload_formation_components();
}

session_list_entry *choose_first_new_campaign(int game_type)
{
	// Drops the choice and the list of an earlier call, so the new list does not replace one still
	// held.
	forget_chosen_campaign();
	gametype = game_type;
	// a new game takes the stored session parameters, random time and weather unless the
	// player sets them: the tests fly at midday in good weather
	const int slot = get_session_parameters_slot(game_type);
	// A negative slot would index outside the arrays, so such a game type keeps its options as
	// they are.
	if (slot >= 0)
	{
		global_options.session_time_of_day[slot] = 3;
		global_options.session_weather[slot] = 2;
	}
	set_comms_model(COMMS_MODEL_SERVER);
	install_front_end_sessions();
	session_list_entry *list = nullptr;
	add_local_session_entries(&list);
	set_session_list(list);
	// The first host entry becomes both chosen and current; start_chosen_campaign returns 0
	// without a current one. With no host entry the list stays installed and null is returned.
	for (session_list_entry *entry = list; entry; entry = entry->next)
		if (entry->type == SESSION_LIST_TYPE_HOST)
		{
			set_chosen_session(entry);
			set_current_session(entry);
			return entry;
		}
	return nullptr;
}

void load_chosen_campaign_terrain(void)
{
	load_warzone_terrain();
	load_city_names();
	reinitialise_entity_system();
}

int start_chosen_campaign(void)
{
	if (!get_current_session())
		return 0;
	load_chosen_campaign_terrain();
	return start_current_session();
}

void forget_chosen_campaign(void)
{
	// Both pointers lead into the list, so they are cleared before its entries are freed.
	set_current_session(nullptr);
	set_chosen_session(nullptr);
	session_list_entry *list = get_session_list();
	free_session_list(&list);
	// Only a local copy of the list pointer went to free_session_list, so the stored one is
	// cleared here.
	set_session_list(nullptr);
	set_front_end_session_functions(nullptr);
}

int start_flight_3d_device(void)
{
	initialise_maths();
	bind_d3d_device_to_display();
	if (create_d3d_device() != 1)
		return 0;
	create_d3d_vertex_buffers();
	reset_translucent_polygon_buffers();
	if (initialise_hardware_textures() != 1)
		return 0;
	initialise_3d_system();
	return 1;
}

void stop_flight_3d_device(void)
{
	deinitialise_3d_system();
	free_system_textures();
	deinitialise_d3d_device();
}

void stop_campaign_world(void)
{
	// Cleared while the entity still exists, so the gunship pointer is not left on a destroyed
	// one.
	set_raw_gunship_entity(nullptr);
	destroy_all_local_entities();
	destroy_local_only_entities();
	deinitialise_entity_system();
	unregister_entity_type_masters();
	uninstall_campaign_modules();
}
