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


// ---- avionics/: the Drask's own avionics (HUD, helmet sight symbols, MFD, EKRAN, target
// acquisition, lamps, threat tones, weapon firing, damage) ----
inline void initialise_drask_hud(void) {}
inline void deinitialise_drask_hud(void) {}
inline void initialise_drask_mfd(void) {}
inline void deinitialise_drask_mfd(void) {}
inline void initialise_drask_ekran(void) {}
inline void deinitialise_drask_ekran(void) {}
inline void initialise_drask_target_acquisition(void) {}
inline void deinitialise_drask_target_acquisition(void) {}
inline void initialise_drask_lamps(void) {}
inline void deinitialise_drask_lamps(void) {}
inline void initialise_drask_weapon_tones(void) {}
inline void deinitialise_drask_weapon_tones(void) {}
inline void update_drask_target_acquisition(void) {}
inline void update_drask_weapon_firing(void) {}
inline void update_drask_lamps(void) {}
inline void update_drask_threat_tones(void) {}
inline void update_drask_ekran(void) {}
// the Drask's key set, pushed over the common avionics keys
inline void set_drask_avionics_events(void) {}
inline void damage_drask_avionics(int damage_level) { (void)damage_level; }
inline void repair_drask_avionics(void) {}
inline void partially_repair_drask_avionics(void) {}
inline void show_drask_dynamics_damage(int damage) { (void)damage; }
inline void update_drask_weapon_station_damage(void) {}
// the sensor head's position over the gunship's, which the viewpoint holds
inline void get_drask_eo_viewpoint(viewpoint *vp) { (void)vp; }
// the Drask HUD drawn onto the screen, and the helmet sight's symbols
inline void draw_drask_hud(void) {}
inline void draw_drask_hms(void) {}
inline void draw_drask_mfd(float x, float y, int large, int draw_backing) { (void)x, (void)y, (void)large, (void)draw_backing; }
inline void draw_drask_threat_warning_display(int x, int y) { (void)x, (void)y; }
// a weapon or emitter that targets the player's Drask starts its threat tones
inline void react_to_drask_threat(entity *threat) { (void)threat; }
// the Drask's sensor head posed on the player's gunship's model
inline void animate_drask_eo_turret(object_3d_instance *instance) { (void)instance; }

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
// the wiper on or off (a sweep starts at once), and its pause between sweeps on or off
inline void toggle_wiper(void) {}
inline void toggle_wiper_intermittent(void) {}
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


// ---- ui_menu/: the planner and its mission and base screens ----
// the planner's state for a flight, and freed after it
inline void initialise_planner(void) {}
inline void deinitialise_planner(void) {}
// the planner's base, group, task and viewed entity forgotten
inline void clear_planner_selection(void) {}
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
// the task and group the planner has selected: the assignment walk leaves them alone
inline entity *get_planner_current_task(void) { return nullptr; }
inline entity *get_planner_current_group(void) { return nullptr; }
// the mission screen shows the tasks' new state
inline void update_mission_screen(void) {}

// ---- ui_menu/aitool/: the campaign editor ----
inline void set_aitool_events(void) {}
inline void set_up_campaign_editor(void) {}
inline void push_campaign_file_screen(void) {}

}  // namespace pending
