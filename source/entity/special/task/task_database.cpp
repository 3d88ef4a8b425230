// The task database's rows.

#include "source/entity/special/task/task.h"
#include "source/entity/special/waypoint/waypoint_names.h"

// full and short name, priority, base risk, target class, source, type mask, default
// updateable, start waypoint, formation and position type, stop waypoint, route formation
// and position type, a word not read, assess landing, route search, pass percentage,
// perform debrief, assignment flags, transport capacity, suitability profile
const task_data task_database[NUM_ENTITY_SUB_TYPE_TASKS] = {
	{"Nothing", nullptr, 0.0f, 0, 0, 5, 0x0, 1, WAYPOINT_NAVIGATION, 24, 0, WAYPOINT_END, 24, 0, 7, 1, 1, 50, 0, 0x0, 0, {0, 0, 0, 4, 0, 0, 0}},
	{"Advance", "ADV", 9.0f, 0, 0, 1, 0x400, 0, WAYPOINT_NAVIGATION, 1, 0, WAYPOINT_END, 1, 0, 7, 0, 0, 50, 1, 0x0, 0, {6, 0, 0, 4, 0, 0, 10}},
	{"Battlefield Air Interdiction", "BAI", 7.0f, 3, 2, 5, 0x8000, 1, WAYPOINT_NAVIGATION, 24, 0, WAYPOINT_END, 24, 0, 7, 1, 1, 50, 1, 0x3f, 0, {5, 6, 4, 4, 5, 5, 5}},
	{"Close Air Support", "CAS", 6.0f, 3, 2, 5, 0x8000, 1, WAYPOINT_NAVIGATION, 24, 0, WAYPOINT_END, 24, 0, 7, 1, 1, 50, 1, 0x3f, 0, {6, 6, 4, 4, 5, 5, 5}},
	{"Combat Air Patrol", "CAP", 5.0f, 1, 1, 0, 0x1, 1, WAYPOINT_NAVIGATION, 24, 0, WAYPOINT_END, 24, 0, 7, 1, 0, 50, 1, 0x1f, 0, {3, 6, 4, 4, 8, 4, 5}},
	{"Deep Strike", "STK", 6.0f, 4, 2, 5, 0x8, 1, WAYPOINT_NAVIGATION, 24, 0, WAYPOINT_END, 24, 0, 7, 1, 1, 50, 1, 0x3f, 0, {7, 6, 4, 4, 5, 5, 5}},
	{"Engage", "ENG", 10.0f, 0, 0, 4, 0x4, 1, WAYPOINT_NAVIGATION, 24, 0, WAYPOINT_END, 24, 2, 4, 0, 0, 50, 0, 0x4, 0, {5, 3, 3, 4, 2, 5, 4}},
	{"Escort", "ESC", 6.0f, 1, 0, 3, 0x400, 1, WAYPOINT_ESCORT, 20, 0, WAYPOINT_ESCORT_RESYNC, 20, 0, 7, 1, 1, 50, 1, 0x1f, 0, {3, 4, 3, 4, 3, 5, 7}},
	{"FARP Recon", "FRP", 10.0f, 1, 0, 5, 0x0, 1, WAYPOINT_NAVIGATION, 24, 0, WAYPOINT_FARP_RECON, 24, 0, 7, 1, 1, 50, 1, 0x1f, 0, {3, 6, 4, 4, 8, 4, 5}},
	{"Flight Command", "FLGHT", 10.0f, 1, 0, 5, 0x0, 1, WAYPOINT_NAVIGATION, 24, 0, WAYPOINT_FARP_RECON, 24, 0, 7, 0, 0, 0, 0, 0x0, 0, {0, 0, 0, 4, 0, 0, 0}},
	{"Intercept", "ITC", 8.0f, 3, 1, 5, 0x400, 1, WAYPOINT_NAVIGATION, 24, 0, WAYPOINT_TARGET, 24, 0, 7, 1, 1, 50, 1, 0x1e, 0, {3, 7, 5, 4, 8, 3, 7}},
	{"Landing", nullptr, 10.0f, 0, 0, 5, 0x0, 0, WAYPOINT_NAVIGATION, 24, 1, WAYPOINT_LANDED, 24, 1, 7, 0, 0, 50, 0, 0x0, 0, {0, 0, 0, 4, 0, 5, 5}},
	{"Landing Holding", nullptr, 10.0f, 0, 0, 5, 0x0, 0, WAYPOINT_NAVIGATION, 24, 1, WAYPOINT_LANDED, 24, 1, 7, 0, 0, 50, 0, 0x0, 0, {0, 0, 0, 4, 0, 5, 5}},
	{"Supply", "PD", 4.0f, 0, 0, 5, 0x0, 1, WAYPOINT_PICK_UP, 24, 0, WAYPOINT_DROP_OFF, 24, 0, 7, 1, 1, 50, 1, 0xe, 3, {0, 0, 0, 4, 4, 5, 6}},
	{"Recon", "REC", 7.0f, 1, 0, 5, 0x0, 1, WAYPOINT_NAVIGATION, 24, 0, WAYPOINT_RECON, 24, 0, 7, 1, 1, 50, 1, 0x1f, 0, {1, 1, 0, 4, 5, 5, 10}},
	{"Repair", "REP", 3.0f, 0, 0, 5, 0x0, 1, WAYPOINT_NAVIGATION, 24, 0, WAYPOINT_END, 24, 0, 7, 1, 1, 50, 1, 0xf, 6, {0, 0, 0, 4, 2, 5, 6}},
	{"Rescue", "RES", 7.0f, 0, 0, 5, 0x0, 1, WAYPOINT_PICK_UP, 24, 0, WAYPOINT_DROP_OFF, 1, 0, 7, 1, 1, 50, 1, 0xf, 2, {0, 0, 0, 4, 2, 5, 6}},
	{"Retreat", "RET", 9.0f, 0, 0, 1, 0x8000, 0, WAYPOINT_NAVIGATION, 1, 0, WAYPOINT_END, 1, 0, 7, 0, 0, 50, 1, 0x0, 0, {5, 0, 0, 4, 0, 0, 10}},
	{"Return", nullptr, 9.0f, 0, 0, 5, 0x0, 0, WAYPOINT_NAVIGATION, 24, 0, WAYPOINT_LAND, 24, 0, 7, 0, 1, 50, 0, 0x0, 0, {0, 0, 0, 4, 0, 0, 10}},
	{"Scout", "SCT", 4.0f, 2, 0, 1, 0x408, 1, WAYPOINT_NAVIGATION, 24, 0, WAYPOINT_END, 24, 0, 7, 1, 1, 50, 1, 0x1f, 0, {3, 2, 0, 4, 4, 5, 6}},
	{"Sector Recon", "SCR", 5.0f, 3, 0, 1, 0x408, 1, WAYPOINT_NAVIGATION, 24, 0, WAYPOINT_RECON, 24, 0, 7, 1, 1, 50, 1, 0x1f, 0, {3, 2, 0, 4, 4, 5, 5}},
	{"SEAD", "SEAD", 7.0f, 4, 2, 5, 0x8000, 1, WAYPOINT_NAVIGATION, 24, 0, WAYPOINT_END, 24, 0, 7, 1, 1, 50, 1, 0x3f, 0, {5, 4, 4, 4, 5, 6, 6}},
	{"Takeoff", nullptr, 10.0f, 0, 0, 5, 0x0, 0, WAYPOINT_NAVIGATION, 24, 1, WAYPOINT_LANDED, 24, 1, 7, 0, 0, 50, 0, 0x0, 0, {0, 0, 0, 4, 0, 5, 5}},
	{"Takeoff Holding", nullptr, 10.0f, 0, 0, 5, 0x0, 0, WAYPOINT_NAVIGATION, 24, 1, WAYPOINT_LANDED, 24, 1, 7, 0, 0, 50, 0, 0x0, 0, {0, 0, 0, 4, 0, 5, 5}},
	{"Tank Busting", "TB", 6.0f, 3, 2, 5, 0x8000, 1, WAYPOINT_NAVIGATION, 24, 0, WAYPOINT_END, 24, 0, 7, 1, 1, 50, 1, 0x3f, 0, {5, 6, 4, 4, 4, 4, 4}},
	{"Transfer", "TR", 6.0f, 1, 0, 5, 0x0, 1, WAYPOINT_NAVIGATION, 24, 0, WAYPOINT_END, 24, 0, 7, 1, 1, 50, 1, 0xf, 0, {0, 0, 0, 4, 3, 3, 3}},
	{"Troop Insertion", "TI", 5.0f, 2, 0, 5, 0x0, 1, WAYPOINT_NAVIGATION, 24, 0, WAYPOINT_END, 24, 0, 7, 1, 1, 50, 1, 0xf, 3, {0, 0, 0, 4, 4, 5, 6}},
	{"Coastal Patrol", "CPTL", 1.0f, 0, 0, 5, 0x0, 1, WAYPOINT_NAVIGATION, 24, 0, WAYPOINT_END, 24, 0, 7, 1, 1, 50, 1, 0x7, 0, {0, 0, 0, 4, 0, 0, 10}},
};
