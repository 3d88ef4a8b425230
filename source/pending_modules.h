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

namespace pending {

// ---- ai/: the AI and campaign world ----
inline void initialise_ai_system(void) {}
inline void deinitialise_ai_system(void) {}
// a joined session's population and keysite routes, read again from the campaign's files
inline void reload_campaign_population_and_routes(void) {}
// a suppression task against the air defences a side's group has seen in a sector
inline void create_sead_task(int side, entity *sector, entity *group) { (void)side, (void)sector, (void)group; }
inline void generate_keysite_strike_tasks(int side, entity *keysite, entity *group) { (void)side, (void)keysite, (void)group; }

// ---- entity/special/camera/: the camera entity ----
inline entity *get_camera_entity(void) { return nullptr; }
// whether its auto-edit chooses the camera's modes
inline int get_camera_auto_edit(entity *camera) { (void)camera; return 0; }

// ---- entity/special/group/: the group entity ----
// the session's forces, groups, members and waypoints into the debug log
inline void debug_log_entity_force_hierarchy(entity *session, const char *title) { (void)session; (void)title; }

// ---- entity/special/keysite/: the keysite entity ----
inline void debug_log_keysite_report(void) {}
// a force's frontline keysites around a sector it took or lost
inline void check_keysite_frontline(entity *force, int x_sector, int z_sector) { (void)force, (void)x_sector, (void)z_sector; }

// ---- entity/special/pilot/: the pilot entity ----
inline void draw_session_title_and_prompt(void) {}
// the pilots' kill table, emptied when a session of game type 4 or 6 is made
inline void reset_kill_table(void) {}

// ---- speech, beside the sound effects (entity/special/effect/soundeff/) ----
// A variant drawn by weight from the caller's table of count records, never the last
// one used twice running.
inline int get_speech_message_variant(int variant_count, int last_variant) { (void)variant_count; (void)last_variant; return 0; }
inline int get_speech_callsign_flag(int callsign_mode) { (void)callsign_mode; return 0; }
// a ground unit's radio report of what it sighted (phrase 8 or 11 of speech group 4)
inline void play_ground_unit_sighting_speech(entity *speaker, int side, int phrase) { (void)speaker, (void)side, (void)phrase; }
// the strike and thunder sounds of a lightning strike, on the sector under it
inline void create_thunder_sound_effects(entity *sector, const vec3d *position) { (void)sector, (void)position; }
// the session's six looping ambient sounds: rain, wind, sea and jungle
inline void create_session_ambient_sound_effects(entity *session) { (void)session; }
inline void play_member_radio_speech(entity *speaker, int side, int originator, float originator_silence, int category,
	float category_silence, int callsign_flag, int phrase_group, int phrase, int variant, int *last_variant)
{
	(void)speaker, (void)side, (void)originator, (void)originator_silence, (void)category, (void)category_silence;
	(void)callsign_flag, (void)phrase_group, (void)phrase, (void)variant, (void)last_variant;
}

// ---- views/: the view modes ----
inline void set_view_mode(int view_mode) { (void)view_mode; }
// the demo's view and camera keys, into the key set being built
inline void set_demo_view_events(void) {}

// ---- the message menu: radio and typed messages in flight ----
inline void open_message_menu(input_event *event) { (void)event; }
inline void close_message_menu(input_event *event) { (void)event; }
inline void recall_received_message(input_event *event) { (void)event; }

// ---- screenshots in flight ----
inline void save_screenshot(void) {}

// ---- the user-defined keys file ----
inline void read_user_defined_keys(void) {}
// its flight-control keys, into the flight key set being built
inline void set_user_defined_key_events(void) {}

// ---- ui_menu/: the sessions of the front end ----
inline void leave_current_session(void) {}

// ---- ui_menu/: the pilot records ----
inline void load_pilot_records(void) {}
inline void save_pilot_records(void) {}

// ---- ui_menu/: the planner and its mission and base screens ----
inline void push_mission_screen(void) {}
inline void push_base_screen(void) {}
inline void set_planner_map_exit_question_text(const char *text) { (void)text; }
inline void set_mission_exit_question_text(const char *text) { (void)text; }
inline void set_planner_exit_questions_drawable(int visible) { (void)visible; }

// ---- ui_menu/: the campaign result screen ----
inline void push_campaign_result_screen(void) {}
inline void show_campaign_result_screen(int result_kind) { (void)result_kind; }

// ---- ui_menu/: the debriefing ----
inline void complete_player_debriefing(void) {}

// ---- ui_menu/aitool/: the campaign editor ----
inline void set_aitool_events(void) {}
inline void set_up_campaign_editor(void) {}
inline void push_campaign_file_screen(void) {}

}  // namespace pending
