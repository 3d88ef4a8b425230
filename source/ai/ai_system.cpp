// The AI system's start-up and shut-down, and the AI data of each campaign.

#include "source/ai/ai_system.h"

#include <string>

#include "engine/system/files.h"
#include "source/ai/ai_warnings.h"
#include "source/ai/briefing_texts.h"
#include "source/ai/campaign_file.h"
#include "source/ai/keysite_route_file.h"
#include "source/ai/population_file.h"
#include "source/ai/route_network.h"
#include "source/ai/route_search.h"
#include "source/ai/task_assignment.h"
#include "source/entity/special/effect/soundeff/speech.h"
#include "source/entity/special/force/force.h"
#include "source/entity/special/regen/regen.h"
#include "source/entity/special/group/formation.h"
#include "source/entity/special/keysite/keysite.h"
#include "source/entity/special/waypoint/route_network_access.h"
#include "source/entity/system/en_session.h"
#include "source/global/comms_model.h"

namespace
{

// The campaign's formation files, read afresh; a missing one leaves its list empty with
// a warning, as a campaign without its files still loads.
void read_campaign_formations(const std::string &folder)
{
	const std::string forms = folder + "\\campaign\\forms.dat", components = folder + "\\campaign\\formcomp.dat";
	unload_formations();
	if (FILE *file = open_file(forms.c_str(), "r"))
	{
		read_formations(file);
		std::fclose(file);
		// The index is built from the list just read, so it has to follow the read.
		build_formation_index();
	}
	else
		report_ai_warning("no formations in %s", forms.c_str());
	// Handled apart from the formations, so that one missing file does not keep the other from
	// loading.
	unload_formation_components();
	if (FILE *file = open_file(components.c_str(), "r"))
	{
		read_formation_components(file);
		std::fclose(file);
	}
	else
		report_ai_warning("no formation components in %s", components.c_str());
}

}  // namespace

void initialise_ai_system(void)
{
	initialise_route_node_additions();
	initialise_route_network_file_names();
	install_route_network_functions();
	initialise_regen_tables();
	// Session unpacking reaches the reload through this pointer, so it must be set before a
	// session is unpacked.
	session_unpack_game.reload_campaign_population_and_routes = reload_campaign_population_and_routes;
}

void deinitialise_ai_system(void)
{
	free_briefing_texts();
	free_route_node_additions();
	unload_formations();
	unload_formation_components();
	free_route_networks();
	free_city_names();
	install_route_network_access(nullptr);
	// Cleared so that the hook cannot be called once the AI data has been freed.
	session_unpack_game.reload_campaign_population_and_routes = nullptr;
}

void initialise_campaign_ai_data(void)
{
	load_briefing_texts();
	reset_road_route_search();
	reset_air_route_search();
	reset_sea_route_search();
	// Needs the campaign folder to be set already, since both formation paths are built from it.
	read_campaign_formations(get_campaign_folder());
	reset_speech_silence_timers();
	route_search_enabled = 1;
}

// Reads the files under a temporary server role with data flow 0, then puts both settings back.
// The function has no early return, so the restoring lines are always reached unless a call in
// between does not return.
void reload_campaign_population_and_routes(void)
{
	const int comms_model = get_comms_model();
	const int data_flow = get_comms_data_flow();
	set_comms_model(COMMS_MODEL_SERVER);
	set_comms_data_flow(0);
	// Kept as a string of its own, because it is used for both paths and passed on to the route
	// reader.
	const std::string folder = get_campaign_folder();
	// the forces came with their landing capacities, which the landing sites made below
	// add themselves to: counted from 0, they come to the server's figures again
	for (int side : {SIDE_BLUE_FORCE, SIDE_RED_FORCE})
		if (entity *force = get_local_force_entity(side))
			clear_force_landing_capacity(force);
	// An empty name means the campaign names no such file, and that step is skipped; the
	// population and route files are tested separately.
	if (get_campaign_population_name()[0])
		load_population_file((folder + "\\" + get_campaign_population_name()).c_str());
	if (get_campaign_keysite_route_name()[0])
		load_keysite_route_file_in_folder((folder + "\\" + get_campaign_keysite_route_name()).c_str(), folder.c_str());
	// Restored before the FARPs are activated, so that step runs under the session's own model and
	// data flow.
	set_comms_model(comms_model);
	set_comms_data_flow(data_flow);
	// A side without a local force is passed over, as in the loop above.
	for (int side : {SIDE_BLUE_FORCE, SIDE_RED_FORCE})
		if (entity *force = get_local_force_entity(side))
			activate_frontline_farps(force);
	load_briefing_texts();
	route_search_enabled = 1;
}
