/*
 * Forwards the gunship's calls to a table of function pointers filled by the flight model. Each
 * wrapper tests its own entry before calling it, so a table that is filled in part still works for
 * the entries it has. The table is looked up anew on every call, so nothing is cached here and a
 * change to it shows at the next call.
 */
#pragma once
// The player's gunship reaches the flight model, which lies above the entities, through
// the functions it installs; without them each call does nothing or answers 0.

#include "source/entity/mobile/mobile.h"

namespace gunship_dynamics {

// Hands back a reference, so the test and the call in a wrapper both read the live table rather
// than a copy.
inline const mobile_dynamics_functions &installed(void)
{
	return get_mobile_dynamics_functions();
}

inline int get_flight_dynamics_current(void)
{
	return installed().get_flight_dynamics_current ? installed().get_flight_dynamics_current() : 0;
}

inline void initialise_flight_dynamics(entity *gunship)
{
	if (installed().initialise_flight_dynamics)
		installed().initialise_flight_dynamics(gunship);
}

inline void deinitialise_flight_dynamics(void)
{
	if (installed().deinitialise_flight_dynamics)
		installed().deinitialise_flight_dynamics();
}

inline void update_flight_dynamics(void)
{
	if (installed().update_flight_dynamics)
		installed().update_flight_dynamics();
}

inline void update_dynamics_fuel_consumption(void)
{
	if (installed().update_dynamics_fuel_consumption)
		installed().update_dynamics_fuel_consumption();
}

inline void set_dynamics_auto_pilot(int on)
{
	if (installed().set_dynamics_auto_pilot)
		installed().set_dynamics_auto_pilot(on);
}

inline void set_dynamics_engine_shutdown(int shutdown)
{
	if (installed().set_dynamics_engine_shutdown)
		installed().set_dynamics_engine_shutdown(shutdown);
}

inline void set_dynamics_from_entity(entity *gunship)
{
	if (installed().set_dynamics_from_entity)
		installed().set_dynamics_from_entity(gunship);
}

inline void set_entity_damage_from_dynamics(entity *gunship)
{
	if (installed().set_entity_damage_from_dynamics)
		installed().set_entity_damage_from_dynamics(gunship);
}

inline entity *get_dynamics_landed_keysite(void)
{
	// A null answer may mean a missing function as well as no keysite, and a caller can't tell the
	// two apart; get_helicopter_map_icon takes it as not standing at a keysite and keeps the icon
	// on the map.
	return installed().get_dynamics_landed_keysite ? installed().get_dynamics_landed_keysite() : nullptr;
}

inline void damage_dynamics_from_hit_points(entity *gunship, entity *attacker)
{
	if (installed().damage_dynamics_from_hit_points)
		installed().damage_dynamics_from_hit_points(gunship, attacker);
}

inline void crash_dynamics(int reason, entity *collision_entity)
{
	if (installed().crash_dynamics)
		installed().crash_dynamics(reason, collision_entity);
}

inline void update_player_waypoint_reached(void)
{
	if (installed().update_player_waypoint_reached)
		installed().update_player_waypoint_reached();
}

}  // namespace gunship_dynamics
