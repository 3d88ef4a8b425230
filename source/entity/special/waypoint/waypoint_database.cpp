// The waypoint database's rows.

#include "source/entity/special/waypoint/waypoint_database.h"

#include "engine/system/fatal.h"
#include "source/entity/system/en_types.h"

// verbose operational state (the index of verbose_operational_state_names), planner
// moveable (0x40); per mover class: radius, velocity (whole knots x 0.51537), not read, delta time, criteria, position type
const waypoint_data waypoint_database[NUM_ENTITY_SUB_TYPE_WAYPOINTS] = {
	{"WAYPOINT_APPROACH", 18, {{1000.0f, 72.1518f, 0.0f, 0, 0x4, 0}, {1000.0f, 41.2296f, 0.0f, 0, 0x4, 0}, {1000.0f, 10.3074f, 0.0f, 0, 0x4, 0}, {1000.0f, 10.3074f, 0.0f, 0, 0x4, 0}}},
	{"WAYPOINT_ATTACK", 2 | 0x40, {{1000.0f, 103.0740f, 0.0f, 0, 0x4, 0}, {1000.0f, 41.2296f, 0.0f, 0, 0x4, 0}, {1000.0f, 10.3074f, 0.0f, 0, 0x4, 0}, {1000.0f, 10.3074f, 0.0f, 0, 0x4, 0}}},
	{"WAYPOINT_CONVOY", 11, {{20.0f, 10.3074f, 0.0f, 0, 0x4, 0}, {20.0f, 10.3074f, 0.0f, 0, 0x4, 0}, {1.0f, 5.1537f, 0.0f, 0, 0x6, 0}, {20.0f, 10.3074f, 0.0f, 0, 0x4, 0}}},
	{"WAYPOINT_DEFEND", 11, {{20.0f, 10.3074f, 0.0f, 0, 0x4, 0}, {20.0f, 10.3074f, 0.0f, 0, 0x4, 0}, {1.0f, 5.1537f, 0.0f, 0, 0x206, 0}, {20.0f, 10.3074f, 0.0f, 0, 0x4, 0}}},
	{"WAYPOINT_DROP_OFF", 13, {{20.0f, 10.3074f, 0.0f, 0, 0x4, 0}, {20.0f, 30.9222f, 20.0f, 0, 0x4, 0}, {1.0f, 10.3074f, 0.0f, 0, 0x4, 0}, {20.0f, 10.3074f, 0.0f, 0, 0x4, 0}}},
	{"WAYPOINT_END", 7 | 0x40, {{20.0f, 103.0740f, 0.0f, 0, 0x4, 0}, {20.0f, 61.8444f, 0.0f, 0, 0x4, 0}, {1.0f, 10.3074f, 0.0f, 0, 0x4, 0}, {20.0f, 10.3074f, 0.0f, 0, 0x4, 0}}},
	{"WAYPOINT_ESCORT", 1, {{50.0f, 72.1518f, 0.0f, 0, 0x4, 2}, {50.0f, 20.6148f, 0.0f, 0, 0x4, 2}, {1.0f, 10.3074f, 0.0f, 0, 0x4, 2}, {20.0f, 10.3074f, 0.0f, 0, 0x4, 2}}},
	{"WAYPOINT_ESCORTED", 7, {{0.0f, 0.0f, 0.0f, 0, 0x4, 2}, {0.0f, 30.9222f, 0.0f, 0, 0x4, 2}, {20.0f, 10.3074f, 0.0f, 0, 0x4, 2}, {0.0f, 0.0f, 0.0f, 0, 0x4, 2}}},
	{"WAYPOINT_ESCORT_END", 1, {{20.0f, 20.6148f, 0.0f, 0, 0x4, 0}, {20.0f, 20.6148f, 0.0f, 0, 0x4, 0}, {1.0f, 10.3074f, 0.0f, 0, 0x4, 2}, {20.0f, 10.3074f, 0.0f, 0, 0x4, 2}}},
	{"WAYPOINT_ESCORT_RESYNC", 7, {{0.0f, 0.0f, 0.0f, 0, 0x4, 0}, {0.0f, 10.3074f, 0.0f, 0, 0x4, 0}, {20.0f, 10.3074f, 0.0f, 0, 0x4, 2}, {0.0f, 0.0f, 0.0f, 0, 0x4, 2}}},
	{"WAYPOINT_FARP_RECON", 12 | 0x40, {{20.0f, 103.0740f, 20.0f, 0, 0x104, 0}, {10.0f, 51.5370f, 0.0f, 0, 0x324, 0}, {0.0f, 0.0f, 0.0f, 0, 0x4, 0}, {0.0f, 0.0f, 0.0f, 0, 0x4, 0}}},
	{"WAYPOINT_IMPOSSIBLE", 2 | 0x40, {{1000.0f, 154.6110f, 0.0f, 0, 0x4, 0}, {1000.0f, 36.0759f, 0.0f, 0, 0x4, 0}, {5.0f, 5.1537f, 0.0f, 0, 0x4, 0}, {50.0f, 5.1537f, 0.0f, 0, 0x4, 0}}},
	{"WAYPOINT_INTERCEPT", 2 | 0x40, {{1000.0f, 154.6110f, 0.0f, 0, 0x4, 0}, {1000.0f, 66.9981f, 0.0f, 0, 0x204, 0}, {5.0f, 5.1537f, 0.0f, 0, 0x4, 0}, {50.0f, 5.1537f, 0.0f, 0, 0x4, 0}}},
	{"WAYPOINT_LAND", 10, {{10.0f, 103.0740f, 0.0f, 0, 0x4, 0}, {10.0f, 51.5370f, 0.0f, 0, 0x4, 0}, {1.0f, 10.3074f, 0.0f, 0, 0x4, 0}, {10.0f, 5.1537f, 0.0f, 0, 0x4, 0}}},
	{"WAYPOINT_LANDED", 17, {{1.0f, 5.1537f, 0.0f, 0, 0x4, 0}, {2.0f, 2.5768f, 0.0f, 0, 0x34, 0}, {1.0f, 10.3074f, 0.0f, 0, 0x4, 0}, {20.0f, 10.3074f, 0.0f, 0, 0x4, 0}}},
	{"WAYPOINT_LIFT_OFF", 20, {{20.0f, 82.4592f, 0.0f, 0, 0x4, 0}, {0.0f, 0.0f, 0.0f, 0, 0x4, 0}, {0.0f, 0.0f, 0.0f, 0, 0x4, 0}, {0.0f, 0.0f, 0.0f, 0, 0x4, 0}}},
	{"WAYPOINT_LOOP", 9, {{20.0f, 61.8444f, 0.0f, 0, 0x4, 0}, {20.0f, 10.3074f, 0.0f, 0, 0x4, 0}, {1.0f, 10.3074f, 0.0f, 0, 0x4, 0}, {20.0f, 10.3074f, 0.0f, 0, 0x4, 0}}},
	{"WAYPOINT_LOWER_UNDERCARRIAGE", 10, {{20.0f, 61.8444f, 0.0f, 0, 0x4, 0}, {10.0f, 20.6148f, 0.0f, 0, 0x4, 0}, {1.0f, 10.3074f, 0.0f, 0, 0x4, 0}, {20.0f, 10.3074f, 0.0f, 0, 0x4, 0}}},
	{"WAYPOINT_NAVIGATION", 7 | 0x40, {{20.0f, 154.6110f, 0.0f, 0, 0x4, 0}, {20.0f, 61.8444f, 0.0f, 0, 0x4, 0}, {1.0f, 10.3074f, 0.0f, 0, 0x4, 0}, {20.0f, 10.3074f, 0.0f, 0, 0x4, 0}}},
	{"WAYPOINT_PICK_UP", 13, {{1.0f, 10.3074f, 0.0f, 0, 0x4, 0}, {1.0f, 41.2296f, 20.0f, 0, 0x4, 0}, {1.0f, 10.3074f, 0.0f, 0, 0x4, 0}, {20.0f, 10.3074f, 0.0f, 0, 0x4, 0}}},
	{"WAYPOINT_RAISE_UNDERCARRIAGE", 20, {{20.0f, 82.4592f, 0.0f, 0, 0x4, 0}, {10.0f, 20.6148f, 0.0f, 0, 0x4, 0}, {1.0f, 10.3074f, 0.0f, 0, 0x4, 0}, {20.0f, 10.3074f, 0.0f, 0, 0x4, 0}}},
	{"WAYPOINT_RECON", 12 | 0x40, {{20.0f, 103.0740f, 0.0f, 0, 0x104, 0}, {20.0f, 61.8444f, 0.0f, 0, 0x104, 0}, {1.0f, 10.3074f, 0.0f, 0, 0x4, 0}, {20.0f, 10.3074f, 0.0f, 0, 0x4, 0}}},
	{"WAYPOINT_REVERSE_CONVOY", 11, {{20.0f, 10.3074f, 0.0f, 0, 0x4, 0}, {20.0f, 10.3074f, 0.0f, 0, 0x4, 0}, {1.0f, 5.1537f, 0.0f, 0, 0x4, 0}, {20.0f, 10.3074f, 0.0f, 0, 0x4, 0}}},
	{"WAYPOINT_START_UP", 14, {{2.0f, 10.3074f, 0.0f, 5, 0x206, 0}, {0.0f, 0.0f, 0.0f, 0, 0x4, 0}, {0.0f, 0.0f, 0.0f, 0, 0x4, 0}, {0.0f, 0.0f, 0.0f, 0, 0x4, 0}}},
	{"WAYPOINT_SUB_ROUTE_NAVIGATION", 11, {{0.0f, 0.0f, 0.0f, 0, 0x4, 0}, {0.0f, 0.0f, 0.0f, 0, 0x4, 0}, {1.0f, 10.3074f, 0.0f, 0, 0x4, 0}, {0.0f, 0.0f, 0.0f, 0, 0x4, 0}}},
	{"WAYPOINT_TAKEN_OFF", 20, {{20.0f, 82.4592f, 0.0f, 0, 0x4, 0}, {20.0f, 41.2296f, 0.0f, 0, 0x4, 0}, {1.0f, 10.3074f, 0.0f, 0, 0x4, 0}, {20.0f, 10.3074f, 0.0f, 0, 0x4, 0}}},
	{"WAYPOINT_TARGET", 6 | 0x40, {{500.0f, 103.0740f, 0.0f, 0, 0x4, 2}, {200.0f, 41.2296f, 0.0f, 0, 0x4, 2}, {10.0f, 10.3074f, 0.0f, 0, 0x4, 2}, {1000.0f, 10.3074f, 0.0f, 0, 0x4, 2}}},
	{"WAYPOINT_TAXI", 21, {{10.0f, 10.3074f, 0.0f, 0, 0x4, 0}, {10.0f, 10.3074f, 0.0f, 0, 0x4, 0}, {1.0f, 5.1537f, 0.0f, 0, 0x4, 0}, {20.0f, 5.1537f, 0.0f, 0, 0x4, 0}}},
	{"WAYPOINT_TOUCH_DOWN", 21, {{20.0f, 61.8444f, 0.0f, 0, 0x4, 0}, {0.0f, 0.0f, 0.0f, 0, 0x4, 0}, {0.0f, 0.0f, 0.0f, 0, 0x4, 0}, {0.0f, 0.0f, 0.0f, 0, 0x4, 0}}},
	{"WAYPOINT_TROOP_EXTRACT", 13, {{0.0f, 0.0f, 0.0f, 0, 0x4, 0}, {1.0f, 10.3074f, 20.0f, 5000, 0x26, 0}, {0.0f, 0.0f, 0.0f, 0, 0x4, 0}, {0.0f, 0.0f, 0.0f, 0, 0x4, 0}}},
	{"WAYPOINT_TROOP_INSERT", 13, {{0.0f, 0.0f, 0.0f, 0, 0x4, 0}, {1.0f, 10.3074f, 20.0f, 5000, 0x26, 0}, {0.0f, 0.0f, 0.0f, 0, 0x4, 0}, {0.0f, 0.0f, 0.0f, 0, 0x4, 0}}},
};

namespace {

// Returns the table cell for one waypoint sub type and one mover class; the five per-mover getters
// below go through it. The sub type is used directly as the row index, so the rows must stand in
// the order of the sub type values; a row put in the wrong place would hand its defaults to
// another sub type without any error. The result refers into the constant table, so it stays valid
// and nothing has to be freed.
const waypoint_mover_defaults &get_column(int waypoint_type, int entity_type)
{
	// The range is checked before the switch because the value indexes the table with no further
	// test; valid values run from 0 to NUM_ENTITY_SUB_TYPE_WAYPOINTS - 1.
	ASSERT(waypoint_type >= 0 && waypoint_type < NUM_ENTITY_SUB_TYPE_WAYPOINTS);
	int mover;
	// Entity types are mapped by name, not by arithmetic, since four columns serve five types.
	// mover has no initial value, so a case added here must set it before its break.
	switch (entity_type)
	{
		case ENTITY_TYPE_FIXED_WING: mover = WAYPOINT_MOVER_FIXED_WING; break;
		case ENTITY_TYPE_HELICOPTER: mover = WAYPOINT_MOVER_HELICOPTER; break;
		// Anti-aircraft and routed vehicles share one column, so a change to a ground vehicle cell
		// affects both. For example, either type at WAYPOINT_CONVOY gets radius 1.0, velocity
		// 5.1537 and criteria 0x6.
		case ENTITY_TYPE_ANTI_AIRCRAFT:
		case ENTITY_TYPE_ROUTED_VEHICLE: mover = WAYPOINT_MOVER_GROUND_VEHICLE; break;
		case ENTITY_TYPE_SHIP_VEHICLE: mover = WAYPOINT_MOVER_SHIP; break;
		// A type without a column has no usable defaults, so it ends in a fatal error that names
		// the type and does not fall back to another column.
		default: report_fatal_error("WP_DBASE : Invalid entity type (%s)", get_entity_type_name(entity_type));
	}
	return waypoint_database[waypoint_type].movers[mover];
}

}  // namespace

// Unpacks the low six bits of the row's word. The state belongs to the sub type alone, so no mover
// type is asked for and get_column is not used.
int get_waypoint_database_verbose_operational_state(int waypoint_type)
{
	ASSERT(waypoint_type >= 0 && waypoint_type < NUM_ENTITY_SUB_TYPE_WAYPOINTS);
	// a signed 6-bit field
	const int state = waypoint_database[waypoint_type].word & 0x3f;
	// Sign extension by hand: 0 to 31 stand for themselves, 32 to 63 for -32 to -1, so a stored 63
	// would read as -1. The rows now hold states from 1 to 21, which come back unchanged;
	// WAYPOINT_ATTACK, with word 2 | 0x40 = 66, gives 66 & 0x3f = 2.
	return state >= 32 ? state - 64 : state;
}

// Answers 1 or 0 from bit 6 of the same word that holds the operational state, so a state written
// into a row must stay within six bits or it would change this answer.
int get_waypoint_database_planner_moveable(int waypoint_type)
{
	ASSERT(waypoint_type >= 0 && waypoint_type < NUM_ENTITY_SUB_TYPE_WAYPOINTS);
	// The shift drops the six state bits and the mask leaves just the flag: WAYPOINT_ATTACK has 66
	// >> 6 = 1, while WAYPOINT_APPROACH has 18 >> 6 = 0.
	return (waypoint_database[waypoint_type].word >> 6) & 1;
}

// In metres, straight from the cell. Some cells hold 0, such as the fixed wing one of
// WAYPOINT_ESCORTED, so callers must be ready for a zero radius.
float get_waypoint_database_radius(int waypoint_type, int entity_type) { return get_column(waypoint_type, entity_type).radius; }
// In metres per second, though the rows were worked out from whole knots: 72.1518 is 140 x
// 0.51537. A new row should keep to that conversion.
float get_waypoint_database_velocity(int waypoint_type, int entity_type) { return get_column(waypoint_type, entity_type).velocity; }
// In milliseconds and 0 in nearly every cell; the helicopter cells of WAYPOINT_TROOP_INSERT and
// WAYPOINT_TROOP_EXTRACT hold 5000, which is five seconds.
int get_waypoint_database_delta_time(int waypoint_type, int entity_type) { return get_column(waypoint_type, entity_type).delta_time; }
// The whole set of criteria bits is returned unmasked, so callers test single bits: 0x206 is
// 0x200, 0x4 and 0x2 together.
int get_waypoint_database_criteria(int waypoint_type, int entity_type) { return get_column(waypoint_type, entity_type).criteria; }
// Just bits 0 and 1 count, so the result lies between 0 and 3 whatever the higher bits hold; the
// present rows use 0 and 2.
int get_waypoint_database_position_type(int waypoint_type, int entity_type) { return get_column(waypoint_type, entity_type).position_word & 3; }
