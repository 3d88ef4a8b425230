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

namespace pending {

// ---- ai/: the AI and campaign world ----
inline void initialise_ai_system(void) {}
inline void deinitialise_ai_system(void) {}
// a joined session's population and keysite routes, read again from the campaign's files
inline void reload_campaign_population_and_routes(void) {}
// a suppression task against the air defences a side's group has seen in a sector
inline void create_sead_task(int side, entity *sector, entity *group) { (void)side, (void)sector, (void)group; }
inline void generate_keysite_strike_tasks(int side, entity *keysite, entity *group) { (void)side, (void)keysite, (void)group; }
// a group's members engage what they find of the target types around the centre
inline void engage_targets_in_area(entity *group, const vec3d *centre, float radius, int task_target_type)
{
	(void)group, (void)centre, (void)radius, (void)task_target_type;
}
inline void engage_group_members(entity *group, entity *target) { (void)group, (void)target; }
// a waypoint reached by the player's gunship under auto pilot moves its route on
inline void update_player_waypoint_reached(entity *gunship) { (void)gunship; }
// a repair task for the side at the position (a bridge segment destroyed there)
inline entity *create_repair_task(int side, const vec3d *position, entity *originator)
{
	(void)side, (void)position, (void)originator;
	return nullptr;
}
// a group's engage task against a target, for the one who asked (none when refused)
inline entity *create_engage_task(entity *group, entity *target, entity *originator) { (void)group, (void)target, (void)originator; return nullptr; }
// a player's radio requests to the local base: an airstrike on the sender's target, and
// help from the nearby groups of the sender's force against what targets the sender
inline void radio_request_airstrike(entity *sender) { (void)sender; }
inline void radio_request_assistance(entity *sender) { (void)sender; }
// the reconnaissance the player's gunship gathered, to its force
inline void transmit_recon_data(entity *sender) { (void)sender; }
// a task of the type for the side (none when the side's force has the type disabled):
// timers as given, the objective it depends on, the route's points (position, dependent
// entity, waypoint type, formation; route_count of them before the closing sentinel
// point) and the keysite it is put under
inline entity *create_task(int sub_type, int side, int movement_type, entity *originator, float start_time, float stop_time, float expire_time,
	entity *objective, float priority, const vec3d *route_positions, entity *const *route_dependents, const int *route_waypoint_types,
	const int *route_formations, int route_count, entity *keysite)
{
	(void)sub_type, (void)side, (void)movement_type, (void)originator, (void)start_time, (void)stop_time, (void)expire_time, (void)objective;
	(void)priority, (void)route_positions, (void)route_dependents, (void)route_waypoint_types, (void)route_formations, (void)route_count;
	(void)keysite;
	return nullptr;
}
// the task given to the group's members of the mask (bit n: formation position n; -1
// all); 1 when assigned
inline int assign_task_to_group(entity *group, entity *task, int member_mask) { (void)group, (void)task, (void)member_mask; return 0; }
// the high-level AI's frontline cursor forgets a group that is going
inline void forget_frontline_group_cursor(entity *group) { (void)group; }

// ---- entity/special/regen/: the regen entity (regeneration points) ----
// a regeneration point of the force, its current waypoint the given one; none until
// the regen entity arrives, and a building then stays on its keysite's buildings group
inline entity *create_regen_entity(entity *force, entity *waypoint, int regen_type, int side, const vec3d *position, float frequency)
{
	(void)force, (void)waypoint, (void)regen_type, (void)side, (void)position, (void)frequency;
	return nullptr;
}

// ---- entity/special/group/: group behaviour (the group's messages, update and whole-group routines) ----
// 1 when the other group's members joined the group
inline int merge_local_groups(entity *group, entity *other) { (void)group, (void)other; return 0; }
inline void set_group_formation_positions(entity *group) { (void)group; }

// ---- the campaign world's debug reports ----
// the session's forces, groups, members and waypoints into the debug log
inline void debug_log_entity_force_hierarchy(entity *session, const char *title) { (void)session; (void)title; }
inline void debug_log_keysite_report(void) {}

// ---- entity/special/pilot/: the pilot entity ----
inline void draw_session_title_and_prompt(void) {}
// the pilots' kill table, emptied when a session of game type 4 or 6 is made
inline void reset_kill_table(void) {}
inline void set_player_pilot_entity(entity *pilot) { (void)pilot; }
// the top ten pilots' kills over the 3D view
inline void draw_pilot_kills_table(void) {}


// ---- avionics/: the gunships' avionics ----
// a weapon selected on the player's gunship: the rocket salvo counter back to 0, the
// HUD's weapon mode on or off
inline void reset_player_weapon_avionics(int weapon_selected) { (void)weapon_selected; }
// the flight model's damage bits for the current gunship type's warning displays
inline void notify_avionics_of_dynamics_damage(int damage) { (void)damage; }
inline void repair_avionics_damage(entity *gunship) { (void)gunship; }
inline void repair_avionics_damage_by_chance(entity *gunship) { (void)gunship; }
// the fire extinguisher can be used again
inline void reset_avionics_fire_extinguisher(void) {}
// the gunship's weapons changed (loaded or reloaded)
inline void refresh_gunship_avionics_weapons(entity *gunship) { (void)gunship; }
inline void initialise_avionics(void) {}
inline void deinitialise_avionics(void) {}
inline void update_avionics(void) {}
inline void damage_gunship_avionics(int severity) { (void)severity; }
inline void activate_threat_warning(entity *threat) { (void)threat; }
// whether the fire key is held
inline int get_fire_trigger_held(void) { return 0; }
// the gunship's radio damaged: radio messages are not heard
inline int get_avionics_comms_damaged(void) { return 0; }

// the HUD of the external chase view of the player's gunship, and the gunships' HUD,
// helmet sight, MFDs and threat warning display over the virtual cockpit
inline void draw_external_hud(void) {}
inline void draw_falxon_hud(void) {}
inline void draw_drask_hms(void) {}
inline void draw_falxon_mfd(float x, float y, int large, int draw_background, int mfd) { (void)x, (void)y, (void)large, (void)draw_background, (void)mfd; }
inline void draw_drask_mfd(float x, float y, int large, int draw_backing) { (void)x, (void)y, (void)large, (void)draw_backing; }
inline void draw_drask_threat_warning_display(int x, int y) { (void)x, (void)y; }

// ---- cockpits/: the gunships' 2D panels, virtual cockpits and canopy rain ----
inline void initialise_falxon_cockpit_panels(void) {}
inline void initialise_falxon_virtual_cockpit(void) {}
inline void deinitialise_falxon_virtual_cockpit(void) {}
inline void initialise_drask_cockpit_panels(void) {}
inline void initialise_drask_virtual_cockpit(void) {}
inline void deinitialise_drask_virtual_cockpit(void) {}
inline void initialise_canopy_rain(void) {}
inline void deinitialise_canopy_rain(void) {}
inline void update_canopy_rain(void) {}
inline void draw_falxon_cockpit_panel(int panel) { (void)panel; }
inline void draw_drask_cockpit_panel(int panel) { (void)panel; }
// the grey frame around the 640 x 480 cockpit area of a wider 3D window
inline void draw_cockpit_frame(void) {}
inline void draw_drask_cockpit_frame(void) {}
inline void draw_falxon_virtual_cockpit_scene(int flags, int parked_wiper) { (void)flags, (void)parked_wiper; }
inline void draw_falxon_virtual_cockpit_instruments(int flags) { (void)flags; }
inline void draw_drask_virtual_cockpit_scene(int flags, int parked_wiper) { (void)flags, (void)parked_wiper; }
inline void draw_drask_virtual_cockpit_instruments(int flags) { (void)flags; }
// the player's gunship's exterior wipers and sensor turret
inline void animate_helicopter_exterior_parts(entity *gunship) { (void)gunship; }

// ---- entity/special/force/: the campaign's time limit ----
// the countdown over the 3D view while a force's time limit runs out
inline void draw_force_time_limit_countdown(void) {}

// ---- ui_menu/: the sessions of the front end ----
// the current session's map folder ("..\\common\\maps\\map1"); none without a session
inline const char *get_session_map_directory(void) { return nullptr; }
// the current session's campaign file under its map folder ("campaign\\freeflt.FRE")
inline const char *get_session_campaign_file_name(void) { return nullptr; }
inline void leave_current_session(void) {}

// ---- ui_menu/: the planner and its mission and base screens ----
inline void push_mission_screen(void) {}
inline void push_base_screen(void) {}
inline void set_planner_map_exit_question_text(const char *text) { (void)text; }
inline void set_mission_exit_question_text(const char *text) { (void)text; }
inline void set_planner_exit_questions_drawable(int visible) { (void)visible; }
inline void mark_planner_map_object(entity *en, int value) { (void)en, (void)value; }
// the base the planner shows, kept in saved games
inline entity *get_planner_base(void) { return nullptr; }
inline void set_planner_base(entity *keysite) { (void)keysite; }
// the planner forgets an entity that is going: its view entity
inline void forget_planner_view_entity(entity *en) { (void)en; }
// the entity the planner views (none forgets it)
inline void set_planner_view_entity(entity *en) { (void)en; }
// the planner's map centred on a position (the entity the external camera views)
inline void set_planner_map_position(const vec3d *position) { (void)position; }
// the planner's current group is cleared when it is that group
inline void forget_planner_group(entity *group) { (void)group; }

// ---- ui_menu/: the campaign result screen ----
inline void push_campaign_result_screen(void) {}
inline void show_campaign_result_screen(int result_kind) { (void)result_kind; }

// ---- ui_menu/aitool/: the campaign editor ----
inline void set_aitool_events(void) {}
inline void set_up_campaign_editor(void) {}
inline void push_campaign_file_screen(void) {}

}  // namespace pending
