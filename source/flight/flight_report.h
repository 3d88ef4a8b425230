#pragma once
// A flight seen from outside, for tests of the whole program: when the environment
// variable FXDRASK_FLIGHT_REPORT names a file, each second of game time in a flight adds
// a line there for every player's gunship in this copy's world:
//   SECOND own|other ENTITY_INDEX X Y Z TASK_TYPE WAYPOINT_INDEX
// "own" is this copy's gunship, "other" another player's; the task type is that of the
// gunship's group's primary task, the waypoint its current one's entity index, -1 for
// none. Then a line for each force of the session:
//   SECOND front SIDE SECTOR_COUNT HASH
// its frontline list's length and a hash of its sectors' x and z in list order, so that
// copies can be compared. Then
//   SECOND world COMPARED DIFFERED
// the server's world digests this copy compared with its own so far, and how many of
// them differed (both 0 on a server or alone). Idle while the variable is not set.
// Application thread only.

void start_flight_report(void);
void stop_flight_report(void);
