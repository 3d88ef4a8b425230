#pragma once
// Calls into modules that are not part of the program yet. Each entry does nothing, or
// answers "none", until its module arrives.
//
// The rules of this file:
// - One section per module to come, headed by the module and, where the layout gives
//   it, the folder it will be built in. Entries are kept in their module's section.
// - Functions only: no types, enumerations or constants. A type or constant belongs in
//   the real module's header when the module is built; until then a caller that needs
//   one keeps it itself, takes it from the module that owns it today, or passes plain
//   values that it names, so that one thing has one name.
// - Every parameter is named.
// - When a module arrives, its section goes in the same change: the callers drop the
//   "pending::" and reach the module, and the program's start-up installs what the
//   module needs. No entry stays here whose module exists.
// scripts/check_pending_modules.sh holds the file to the first three.

#include "engine/maths/maths.h"

struct entity;
struct input_event;
struct object_3d_instance;
struct screen;

namespace pending {

// ---- ai/: the AI and campaign world ----
// a waypoint reached by the player's gunship under auto pilot moves its route on
inline void update_player_waypoint_reached(entity *gunship) { (void)gunship; }
// a player's radio requests to the local base: an airstrike on the sender's target, and
// help from the nearby groups of the sender's force against what targets the sender
inline void radio_request_airstrike(entity *sender) { (void)sender; }
inline void radio_request_assistance(entity *sender) { (void)sender; }
// the reconnaissance the player's gunship gathered, to its force
inline void transmit_recon_data(entity *sender) { (void)sender; }

// ---- the campaign world's debug reports ----
// the session's forces, groups, members and waypoints into the debug log
inline void debug_log_entity_force_hierarchy(entity *session, const char *title) { (void)session; (void)title; }
inline void debug_log_keysite_report(void) {}

}  // namespace pending
