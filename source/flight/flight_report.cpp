/*
 * Appends text lines about the player gunships, the frontlines and the digest counts to a file
 * once per update period, so that several running copies can be compared. start_flight_report
 * opens the file and registers the callback report_player_gunships; stop_flight_report unregisters
 * it and closes the file. The file pointer is also the running flag: start, stop and the callback
 * each test it before doing anything.
 */
#include "source/flight/flight_report.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "source/comms/data_exchange.h"
#include "source/entity/special/task/task.h"
#include "source/entity/system/en_comms.h"
#include "source/entity/system/en_funcs.h"
#include "source/entity/system/en_main.h"
#include "source/entity/system/en_list.h"
#include "source/entity/system/en_update.h"
#include "source/entity/system/entity.h"
#include "source/update/update.h"

namespace
{
// report_second counts callback runs and reads no clock, so it matches seconds only while this
// period is 1.
constexpr float REPORT_PERIOD = 1.0f;

FILE *report;
// Raised before the first line is written, so a flight's first block is numbered 1; all lines of
// one run share the number.
int report_second;

int primary_task_type(entity *gunship)
{
	// Goes from the gunship to its group, then to the group's primary task; -1 when either is
	// missing.
	entity *group = get_local_entity_parent(gunship, LIST_TYPE_MEMBER);
	entity *task = group ? get_local_group_primary_task(group) : nullptr;
	return task ? get_local_entity_int_value(task, INT_TYPE_ENTITY_SUB_TYPE) : -1;
}

void report_player_gunships(void)
{
	if (!report)
		return;
	report_second++;
	entity *own = entity_comms_game.get_gunship_entity ? entity_comms_game.get_gunship_entity() : nullptr;
	entity *update = get_update_entity();
	// Without an update entity no gunship lines are written, but the force and world lines still
	// follow.
	for (entity *en = update ? get_local_entity_first_child(update, LIST_TYPE_UPDATE) : nullptr; en; en = get_local_entity_child_succ(en, LIST_TYPE_UPDATE))
	{
		// The own gunship passes even when its player value is 0; any other helicopter needs that
		// value set.
		if (get_local_entity_type(en) != ENTITY_TYPE_HELICOPTER || (en != own && !get_local_entity_int_value(en, INT_TYPE_PLAYER)))
			continue;
		vec3d p;
		get_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &p);
		entity *waypoint = get_local_entity_parent(en, LIST_TYPE_CURRENT_WAYPOINT);
		std::fprintf(report, "%d %s %d %.2f %.2f %.2f %d %d\n", report_second, en == own ? "own" : "other", get_local_entity_index(en), p.x, p.y, p.z,
			primary_task_type(en), waypoint ? get_local_entity_index(waypoint) : -1);
	}
	// each force's frontline as this copy holds it: a capture on the server must reach
	// every client's
	for (entity *force = session_entity ? get_local_entity_first_child(session_entity, LIST_TYPE_FORCE) : nullptr; force;
		 force = get_local_entity_child_succ(force, LIST_TYPE_FORCE))
	{
		int count = 0;
		// FNV-1a constants, mixed with a whole 32-bit value per step; an empty frontline leaves
		// 2166136261.
		std::uint32_t hash = 2166136261u;
		for (entity *sector = get_local_entity_first_child(force, LIST_TYPE_SECTOR_FRONTLINE); sector;
			 sector = get_local_entity_child_succ(sector, LIST_TYPE_SECTOR_FRONTLINE))
		{
			count++;
			for (int value : {get_local_entity_int_value(sector, INT_TYPE_X_SECTOR), get_local_entity_int_value(sector, INT_TYPE_Z_SECTOR)})
				hash = (hash ^ (std::uint32_t)value) * 16777619u;
		}
		std::fprintf(report, "%d front %d %d %u\n", report_second, get_local_entity_int_value(force, INT_TYPE_SIDE), count, (unsigned)hash);
	}
	// the server's digests this copy compared with its own world, and how many differed
	std::fprintf(report, "%d world %d %d\n", report_second, get_comms_digests_compared(), get_comms_divergences());
	// a test may end the program at any moment: what is written stays
	std::fflush(report);
}
}

void start_flight_report(void)
{
	const char *name = std::getenv("FXDRASK_FLIGHT_REPORT");
	// An open report makes a second start do nothing, so the callback is not registered twice.
	if (!name || !*name || report)
		return;
	// Append mode keeps earlier flights' lines, so the numbers start again at 1 within one file.
	report = std::fopen(name, "a");
	if (!report)
		return;
	report_second = 0;
	register_update_function(report_player_gunships, REPORT_PERIOD, REPORT_PERIOD);
}

void stop_flight_report(void)
{
	if (!report)
		return;
	unregister_update_function(report_player_gunships);
	std::fclose(report);
	// Null again, so that a later start can open a new report.
	report = nullptr;
}
