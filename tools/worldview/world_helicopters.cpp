// Helicopters placed in the world viewer's view (world_view.h): the entity system with
// the helicopter type over the map's sector grid.

#include <cmath>

#include "engine/maths/maths.h"
#include "engine/system/timing.h"
#include "engine/terrain/terrain_elevation.h"
#include "source/entity/entity_types.h"
#include "source/entity/mobile/aircraft/helicop/helicop.h"
#include "source/entity/special/session/session.h"
#include "source/entity/system/en_create.h"
#include "source/entity/system/en_draw.h"
#include "source/entity/system/en_funcs.h"
#include "source/entity/system/en_main.h"
#include "source/entity/system/en_world.h"
#include "source/global_options.h"
#include "source/view3d/view3d_main.h"
#include "tools/worldview/world_view.h"

namespace
{
bool helicopters_placed;

entity *place(int sub_type, const vec3d &p, float heading, float pitch, float rpm, int state)
{
	entity *en = create_local_entity(ENTITY_TYPE_HELICOPTER, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, sub_type, ENTITY_ATTR_INT_VALUE, INT_TYPE_SIDE,
		sub_type == AIRCRAFT_MI28N_DRASK_B || sub_type == AIRCRAFT_MI24D_HIND ? 2 : 1, ENTITY_ATTR_INT_VALUE, INT_TYPE_OPERATIONAL_STATE, state,
		ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, p.x, p.y, p.z, ENTITY_ATTR_ATTITUDE_ANGLES, heading, pitch, 0.0, ENTITY_ATTR_END);
	set_local_entity_float_value(en, FLOAT_TYPE_MAIN_ROTOR_RPM, rpm);
	set_local_entity_float_value(en, FLOAT_TYPE_TAIL_ROTOR_RPM, rpm);
	set_local_entity_float_value(en, FLOAT_TYPE_MAIN_ROTOR_BLADE_CONING_ANGLE, (0.06f * rpm + 1.0f) * HC_PI / 180.0f);
	return en;
}
}

void place_world_view_helicopters(float gunship_rotor_rpm)
{
	if (!helicopters_placed)
	{
		register_entity_type_master(overload_helicopter_functions, overload_helicopter_message_responses);
		register_entity_type_master(overload_session_functions, overload_session_message_responses);
		initialise_entity_system(num_map_sectors + 1024);
		// the sector grid among them
		create_local_only_entities(0);
		create_world_view_session();
		helicopters_placed = true;
	}
	// the gunship hovers 30 m ahead of the eye, a little below it and turned across the
	// view; an AI helicopter flies nose down 150 m beyond it
	const vec3d eye = main_vp.position;
	const vec3d ahead = {main_vp.attitude[2][0], 0.0f, main_vp.attitude[2][2]};
	const float heading = std::atan2(ahead.x, ahead.z);
	vec3d g = {eye.x + ahead.x * 30.0f, 0.0f, eye.z + ahead.z * 30.0f};
	g.y = std::fmax(eye.y - 6.0f, std::fmax(get_terrain_elevation(g.x, g.z, nullptr), 0.0f) + 3.0f);
	entity *gunship = place(AIRCRAFT_AH64D_FALXON_LONGBOW, g, heading + 1.2f, 0.0f, gunship_rotor_rpm, OPERATIONAL_STATE_NAVIGATING);
	set_raw_gunship_entity(gunship);
	// the player has its lights on at dusk and at night, as the others have theirs
	const int segment = get_local_entity_int_value(session_entity, INT_TYPE_DAY_SEGMENT_TYPE);
	set_local_entity_int_value(gunship, INT_TYPE_LIGHTS_ON, segment == DAY_SEGMENT_TYPE_DUSK || segment == DAY_SEGMENT_TYPE_NIGHT);
	vec3d f = {eye.x + ahead.x * 150.0f + ahead.z * 30.0f, 0.0f, eye.z + ahead.z * 150.0f - ahead.x * 30.0f};
	f.y = std::fmax(eye.y + 10.0f, std::fmax(get_terrain_elevation(f.x, f.z, nullptr), 0.0f) + 25.0f);
	place(AIRCRAFT_MI24D_HIND, f, heading - 1.4f, -0.2f, 90.0f, OPERATIONAL_STATE_NAVIGATING);
}

void turn_world_view_helicopter_rotors(float seconds)
{
	// each drawn frame turns the rotors by the frame time
	set_delta_time(seconds);
	clear_local_entities_drawn_flags();
}

void remove_world_view_helicopters(void)
{
	if (!helicopters_placed)
		return;
	set_raw_gunship_entity(nullptr);
	destroy_all_local_entities();
	deinitialise_entity_system();
	unregister_entity_type_masters();
	helicopters_placed = false;
}
