// The world's lifetime over the entity core: the standing types, the types' static
// tables and the entities every machine makes for itself.

#include "source/entity/entity_types.h"

#include <iterator>

#include "source/entity/fixed/fixed.h"
#include "source/entity/fixed/pylon.h"
#include "source/entity/fixed/structure_damage.h"
#include "source/entity/mobile/aircraft/aircraft.h"
#include "source/entity/special/bridge/bridge.h"
#include "source/entity/special/camera/camera.h"
#include "source/entity/special/effect/effect.h"
#include "source/entity/special/effect/soundeff/speech.h"
#include "source/entity/special/force/force.h"
#include "source/entity/special/group/group.h"
#include "source/entity/special/keysite/keysite.h"
#include "source/entity/special/landing/landing.h"
#include "source/entity/special/sector/sector.h"
#include "source/entity/special/session/session.h"
#include "source/entity/special/update/update_entity.h"
#include "source/entity/system/en_comms.h"
#include "source/entity/system/en_create.h"
#include "source/entity/system/en_destroyed_objects.h"
#include "source/entity/system/en_funcs.h"
#include "source/entity/system/en_main.h"
#include "source/global/comms_model.h"

namespace {

// Every world has these; a type registered later may build on them.
const entity_type_registration standing_entity_types[] = {
	{overload_city_functions, overload_city_message_responses},
	{overload_city_building_functions, overload_city_building_message_responses},
	{overload_crater_functions, overload_crater_message_responses},
	{overload_object_functions, overload_object_message_responses},
	{overload_pylon_functions, overload_pylon_message_responses},
	{overload_segment_functions, overload_segment_message_responses},
	{overload_scenic_functions, overload_scenic_message_responses},
	{overload_site_functions, overload_site_message_responses},
	{overload_site_updatable_functions, overload_site_updatable_message_responses},
	{overload_effect_type_functions, overload_effect_type_message_responses},
	{overload_force_functions, overload_force_message_responses},
	{overload_group_functions, overload_group_message_responses},
	{overload_keysite_functions, overload_keysite_message_responses},
	{overload_landing_functions, overload_landing_message_responses},
	{overload_sector_functions, overload_sector_message_responses},
	{overload_session_functions, overload_session_message_responses},
	{overload_update_functions, overload_update_message_responses},
};

void register_standing_entity_types(void)
{
	register_entity_type_masters_ahead(standing_entity_types, static_cast<int>(std::size(standing_entity_types)));
}

// The types' static tables: the destroyed shapes, speech, structure damage.
void initialise_entity_type_tables(void)
{
	initialise_destroyed_object_3d_indices();
	initialise_speech_tables();
	initialise_structure_damage_table();
}

void deinitialise_entity_type_tables(void)
{
	deinitialise_destroyed_object_3d_indices();
	deinitialise_speech_tables();
}

// The radio calls choose each variant after the side's last one: each session starts
// from the first, as its world does, so that a campaign started again says what it said.
void reset_radio_call_variants(void)
{
	reset_speech_message_variants();
	reset_aircraft_speech_variants();
}

}  // namespace

void initialise_entity_system(int count)
{
	register_standing_entity_types();
	initialise_entity_type_tables();
	initialise_entity_core(count);
	reset_radio_call_variants();
}

void reinitialise_entity_system(void)
{
	register_standing_entity_types();
	reinitialise_entity_core();
	reset_radio_call_variants();
}

void deinitialise_entity_system(void)
{
	deinitialise_entity_core();
	deinitialise_entity_type_tables();
}

void create_local_only_entities(int mode)
{
	int comms_model = get_comms_model();
	int data_flow = get_comms_data_flow();
	set_comms_model(COMMS_MODEL_SERVER);
	set_comms_data_flow(0);
	set_entity_transmission_off();

	create_local_sector_grid();
	create_pylon_entities(mode);
	load_bridges(mode);
	create_local_update_entity();
	create_camera_entity();                        // when its type is installed

	set_comms_model(comms_model);
	set_comms_data_flow(data_flow);
	set_entity_transmission_on();
}
