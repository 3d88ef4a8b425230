#pragma once
// The high-level AI: the server's strategic layer. Ten timed functions look over the
// whole map at their own periods of game time and decide where tasks are needed
// (reconnaissance, scouting, air-defence suppression, troop insertion, air patrols,
// transfers, deep strikes, sea patrols) and move the frontline ground groups one road
// node on; the task generators make the tasks and the assignment hands them to groups.
// They are in the update-function registry from the flight's start to its end, on the
// server only. Application thread only.

#include "engine/maths/maths.h"

struct entity;

// At flight start and end; nothing on a client.
void register_ai_update_functions(void);
void unregister_ai_update_functions(void);

// The first run falls at the next time of day that equals the phase modulo the period,
// later runs every period (seconds of game time).
void register_ai_timed_function(void (*function)(void), float period, float phase);

void generate_recon_tasks(void);
void generate_scout_tasks(void);
void update_frontline_advance(void);
void generate_sead_tasks(void);
void generate_troop_insertion_tasks(void);
void generate_combat_air_patrol_tasks(void);
void generate_transfer_tasks(void);
void generate_deep_strike_tasks(void);
void generate_coastal_patrol_tasks(void);

// Suppression around an enemy keysite, and the strike on it unless two or more
// suppression tasks were made now.
void generate_keysite_strike_tasks(int side, entity *keysite, entity *originator);
// 1 when a suppression task was made in the sector (column, row).
int try_sector_sead_task(int side, int x_sector, int z_sector, entity *originator);

// The group the frontline advance moves next; none to start again from the first.
entity *get_frontline_group_cursor(void);
void forget_frontline_group_cursor(entity *group);

// The entities' way to the functions above (the start-up installs it).
void install_high_level_ai(void);
void uninstall_high_level_ai(void);
