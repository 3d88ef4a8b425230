// Jets placed in the world viewer's view (world_view.h): the entity system with the
// fixed-wing type over the map's sector grid.

#include <cmath>

#include "engine/maths/maths.h"
#include "engine/system/timing.h"
#include "engine/terrain/terrain_elevation.h"
#include "source/entity/entity_types.h"
#include "source/entity/mobile/aircraft/fixwing/fixwing.h"
#include "source/entity/special/session/session.h"
#include "source/entity/system/en_create.h"
#include "source/entity/system/en_draw.h"
#include "source/entity/system/en_funcs.h"
#include "source/entity/system/en_main.h"
#include "source/view3d/view3d_main.h"
#include "tools/worldview/world_view.h"

namespace
{
bool jets_placed;

entity *place(int sub_type, const vec3d &p, float heading, float pitch, int state)
{
	return create_local_entity(ENTITY_TYPE_FIXED_WING, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, sub_type, ENTITY_ATTR_INT_VALUE, INT_TYPE_SIDE,
		sub_type == AIRCRAFT_MIG29_FULCRUM || sub_type == AIRCRAFT_SU25_FROGFOOT ? 2 : 1, ENTITY_ATTR_INT_VALUE, INT_TYPE_OPERATIONAL_STATE, state,
		ENTITY_ATTR_VEC3D, VEC3D_TYPE_POSITION, p.x, p.y, p.z, ENTITY_ATTR_ATTITUDE_ANGLES, heading, pitch, 0.0, ENTITY_ATTR_END);
}
}

void place_world_view_jets(void)
{
	if (!jets_placed)
	{
		register_entity_type_master(overload_fixed_wing_functions, overload_fixed_wing_message_responses);
		register_entity_type_master(overload_session_functions, overload_session_message_responses);
		initialise_entity_system(num_map_sectors + 1024);
		// the sector grid among them
		create_local_only_entities(0);
		create_world_view_session();
		jets_placed = true;
	}
	const vec3d eye = main_vp.position;
	const vec3d ahead = {main_vp.attitude[2][0], 0.0f, main_vp.attitude[2][2]};
	const float heading = std::atan2(ahead.x, ahead.z);
	// one on its take-off run 60 m ahead, crossing the view with its afterburner lit as
	// the start-up lit it, its wheels down and its nose at its fuselage angle
	vec3d t = {eye.x + ahead.x * 60.0f, 0.0f, eye.z + ahead.z * 60.0f};
	entity *runner = place(AIRCRAFT_F16_FIGHTING_FALCON, t, heading + 1.45f, 0.0f, OPERATIONAL_STATE_TAXIING);
	t.y = std::fmax(get_terrain_elevation(t.x, t.z, nullptr), 0.0f) + get_local_entity_float_value(runner, FLOAT_TYPE_CENTRE_OF_GRAVITY_TO_GROUND_DISTANCE);
	set_local_entity_vec3d(runner, VEC3D_TYPE_POSITION, &t);
	set_local_entity_attitude_angles(runner, heading + 1.45f, get_local_entity_float_value(runner, FLOAT_TYPE_FUSELAGE_ANGLE), 0.0f);
	set_local_fixed_wing_afterburner(runner, 1);
	set_delta_time(1.0f);
	for (int second = 0; second < 3; second++)
		update_fixed_wing_afterburner(runner);
	// one in cruise 250 m beyond, wheels up, afterburner off, banking gently
	vec3d c = {eye.x + ahead.x * 250.0f - ahead.z * 40.0f, 0.0f, eye.z + ahead.z * 250.0f + ahead.x * 40.0f};
	c.y = std::fmax(eye.y + 25.0f, std::fmax(get_terrain_elevation(c.x, c.z, nullptr), 0.0f) + 60.0f);
	entity *cruiser = place(AIRCRAFT_MIG29_FULCRUM, c, heading - 1.3f, 0.05f, OPERATIONAL_STATE_NAVIGATING);
	set_local_entity_attitude_angles(cruiser, heading - 1.3f, 0.05f, 0.3f);
	set_local_entity_float_value(cruiser, FLOAT_TYPE_UNDERCARRIAGE_STATE, 0.0f);
	clear_local_entities_drawn_flags();
}

void remove_world_view_jets(void)
{
	if (!jets_placed)
		return;
	destroy_all_local_entities();
	deinitialise_entity_system();
	unregister_entity_type_masters();
	jets_placed = false;
}
