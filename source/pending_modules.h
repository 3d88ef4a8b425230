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
// a group's members engage what they find of the target types around the centre
inline void engage_targets_in_area(entity *group, const vec3d *centre, float radius, int task_target_type)
{
	(void)group, (void)centre, (void)radius, (void)task_target_type;
}
inline void engage_group_members(entity *group, entity *target) { (void)group, (void)target; }
// The route networks by movement type (1 air, 2 road, 3 sea): the number of nodes, a
// node's radius, and its side and recon masks.
inline int get_route_node_count(int movement_type) { (void)movement_type; return 0; }
inline float get_route_node_radius(int movement_type, int node) { (void)movement_type, (void)node; return 0.0f; }
inline void add_route_node_side(int movement_type, int node, int side) { (void)movement_type, (void)node, (void)side; }
inline void clear_route_node_recon_side(int movement_type, int node, int side) { (void)movement_type, (void)node, (void)side; }
// the road link between two nodes: 1 when there is one, with its number of points
inline int find_road_link(int node_a, int node_b, int *point_count)
{
	(void)node_a, (void)node_b;
	*point_count = 0;
	return 0;
}

// ---- entity/special/bridge/: the bridges ----
// the bridges of the map's bridge file; mode 0 a loaded campaign, 1 a joined session
inline void create_local_bridge_entities(int mode) { (void)mode; }

// ---- entity/special/camera/: the camera entity ----
inline entity *get_camera_entity(void) { return nullptr; }
// the camera's weapon loading action, and its auto-edit action after the gunship is lost
inline void set_camera_weapon_loading_action(entity *camera) { (void)camera; }
inline void set_camera_auto_edit_action(entity *camera) { (void)camera; }
// whether its auto-edit chooses the camera's modes
inline int get_camera_auto_edit(entity *camera) { (void)camera; return 0; }
// the one camera of the world, made with the other local-only entities
inline void create_local_camera_entity(void) {}

// ---- entity/special/force/: the force entity ----
// the force's hardware by force info category; 0 while no force keeps the counts
inline int get_force_hardware_counts(entity *force, int category, int *present, int *reserve, int *capacity)
{
	(void)force;
	(void)category;
	*present = *reserve = *capacity = 0;
	return 0;
}
// the session's forces, groups, members and waypoints into the debug log
inline void debug_log_entity_force_hierarchy(entity *session, const char *title) { (void)session; (void)title; }
// the force of a side; none while there is none
inline entity *get_local_force_entity(int side) { (void)side; return nullptr; }
// the FARP keysites around a sector, evaluated again for the force
inline void update_local_farp_keysites(entity *force, int x_sector, int z_sector) { (void)force, (void)x_sector, (void)z_sector; }

// ---- entity/special/group/: the group entity and its formations ----
inline entity *get_local_group_primary_task(entity *group) { (void)group; return nullptr; }
// 1 when the other group's members joined the group
inline int merge_local_groups(entity *group, entity *other) { (void)group, (void)other; return 0; }
inline void set_group_formation_positions(entity *group) { (void)group; }
// a formation position's offset from the leader; 0 (and no offset) without formations
inline int get_formation_position_offset(int formation, int formation_position, vec3d *offset)
{
	(void)formation, (void)formation_position;
	*offset = {0.0f, 0.0f, 0.0f};
	return 0;
}
inline float get_formation_radius(int formation, int member_count) { (void)formation, (void)member_count; return 0.0f; }

// ---- entity/special/keysite/: the keysite entity ----
inline void debug_log_keysite_report(void) {}
// a structure of a keysite lost: the keysite's strength goes down by the structure's share
inline void reduce_keysite_strength_for_object(entity *object) { (void)object; }
// the closest keysite of the side within the range of the position (none without)
inline entity *get_closest_keysite(int side, const vec3d *position, float range) { (void)side, (void)position, (void)range; return nullptr; }

// ---- entity/special/landing/: the landing entity ----
// the player's landing task at the keysite ends when its landing site is taken
inline void terminate_player_landing_task(entity *keysite, entity *gunship) { (void)keysite, (void)gunship; }
inline entity *get_landing_route_first_waypoint(entity *landing, int task_type) { (void)landing, (void)task_type; return nullptr; }
// the tower's departure call to the player
inline void play_player_departure_message(entity *mobile, entity *landing) { (void)mobile, (void)landing; }

// ---- entity/special/pilot/: the pilot entity ----
inline void draw_session_title_and_prompt(void) {}

// ---- entity/special/sector/: the sector grid ----
// a sector entity for every sector of the map's grid (after set_map_dimensions)
inline void create_local_sector_entities(void) {}

// ---- entity/special/session/: the session entity ----
// the folder of the session's map ("..\\common\\maps\\map1"); none without a session
inline const char *get_session_map_directory(void) { return nullptr; }
inline void get_session_wind_velocity_at_point(const vec3d *position, vec3d *velocity)
{
	(void)position;
	*velocity = {0.0f, 0.0f, 0.0f};
}
// the segment of the day of the session's time of day (3 is night)
inline int get_session_day_segment_type(void) { return 0; }
// the session's cheats: weapons reload when empty; the player's gunship takes no damage
inline int get_session_infinite_weapons(void) { return 0; }
inline int get_session_invulnerable(void) { return 0; }

// ---- entity/special/task/: the task entity ----
// the task of the mobile's group that its other tasks come back to
inline entity *get_local_entity_primary_task(entity *mobile) { (void)mobile; return nullptr; }

// ---- entity/special/waypoint/: the waypoint entity ----
// A member's place at a waypoint in its formation: 1 when given; with 0 the waypoint's
// own position serves.
inline int get_waypoint_formation_position(int formation_position, entity *waypoint, vec3d *position)
{
	(void)formation_position, (void)waypoint, (void)position;
	return 0;
}
inline void clear_waypoint_route_member_flags(entity *waypoint, entity *mobile) { (void)waypoint, (void)mobile; }
// the player's gunship reached its current waypoint: the pilot log's time, then on to
// the next waypoint as its current and internal one
inline void take_player_next_waypoint(entity *gunship, entity *waypoint) { (void)gunship, (void)waypoint; }

// ---- entity/special/effect/soundeff/: the sound effects ----
inline void pack_sound_effect(entity *sound_effect, int pack_mode) { (void)sound_effect, (void)pack_mode; }
inline void unpack_sound_effect(entity *parent, int pack_mode) { (void)parent, (void)pack_mode; }
inline entity *create_client_server_sound_effect(int sub_type, entity *parent, int locality, const vec3d *position, float amplification,
	int valid, int looping, int sample_count, const int *samples)
{
	(void)sub_type, (void)parent, (void)locality, (void)position, (void)amplification, (void)valid, (void)looping, (void)sample_count,
		(void)samples;
	return nullptr;
}
// the launcher's launch sound of the weapon paused; resumed: 1 when there was one to resume
inline void pause_client_server_weapon_sound_type(entity *launcher, int weapon_type) { (void)launcher, (void)weapon_type; }
inline int resume_client_server_weapon_sound_type(entity *launcher, int weapon_type) { (void)launcher, (void)weapon_type; return 0; }
inline void pause_local_entity_sound_type(entity *en, int sound_sub_type) { (void)en, (void)sound_sub_type; }
inline void kill_local_entity_sound_effects_of_type(entity *en, int sound_sub_type) { (void)en, (void)sound_sub_type; }
inline void destroy_local_entity_sound_effects(entity *en) { (void)en; }

// ---- the weapon loading screen ----
// the weapon loading screen shows the gunship's weapons again when it is open
inline void refresh_player_weapon_state(void) {}

// ---- entity/mobile/vehicle/: the vehicles ----
inline void set_vehicle_lights(entity *vehicle, int on) { (void)vehicle, (void)on; }
// a routed vehicle's two road node words: 1 for a routed vehicle
inline int get_routed_vehicle_node_words(entity *vehicle, int *first_word, int *second_word)
{
	(void)vehicle;
	*first_word = *second_word = 0;
	return 0;
}
inline void set_routed_vehicle_sub_route_point(entity *vehicle, int node_a, int node_b, int point)
{
	(void)vehicle, (void)node_a, (void)node_b, (void)point;
}
// the position of the routed vehicle's sub-route point: 1 when it has one
inline int get_routed_vehicle_sub_route_point(entity *vehicle, vec3d *position) { (void)vehicle, (void)position; return 0; }

// ---- entity/mobile/helicopter/: the helicopter type ----
inline void update_helicopter_strobe_timer(void) {}
// the helicopter's rotor sounds: 1 winding up, 0 winding down
inline void switch_helicopter_rotor_sounds(entity *helicopter, int wind_up) { (void)helicopter, (void)wind_up; }
// the shared flag that the player's gunship was lost
inline void set_player_gunship_lost(void) {}

// ---- entity/mobile/fixed_wing/: the fixed-wing type ----
inline void update_fixed_wing_strobe_timer(void) {}
inline void set_client_server_fixed_wing_afterburner(entity *aircraft, int on) { (void)aircraft, (void)on; }
inline void notify_fixed_wing_damage_level(entity *aircraft, int old_level, int new_level) { (void)aircraft, (void)old_level, (void)new_level; }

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

// ---- speech, beside the sound effects (entity/special/effect/soundeff/) ----
// A variant drawn by weight from the caller's table of count records, never the last
// one used twice running.
inline int get_speech_message_variant(int variant_count, int last_variant) { (void)variant_count; (void)last_variant; return 0; }
inline int get_speech_callsign_flag(int callsign_mode) { (void)callsign_mode; return 0; }
// a warning message of the gunship's speech table, through the client/server form
inline void play_client_server_warning_message(entity *speaker, int speech_index) { (void)speaker, (void)speech_index; }
// the hidden pilot-name mode: the player's launches are called on the radio instead
inline int get_speech_hidden_pilot_names(void) { return 0; }
inline void play_player_speech_message(entity *speaker, int originator, float originator_silence, int category, float category_silence,
	int phrase_group, int phrase, int variant, int *last_variant)
{
	(void)speaker, (void)originator, (void)originator_silence, (void)category, (void)category_silence;
	(void)phrase_group, (void)phrase, (void)variant, (void)last_variant;
}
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
inline void mark_planner_map_object(entity *en, int value) { (void)en, (void)value; }

// ---- ui_menu/: the campaign result screen ----
inline void push_campaign_result_screen(void) {}
inline void show_campaign_result_screen(int result_kind) { (void)result_kind; }

// ---- ui_menu/: the debriefing ----
inline void complete_player_debriefing(void) {}
// the frame time added to the debriefing's flight time
inline void update_debriefing_flight_time(void) {}

// ---- ui_menu/aitool/: the campaign editor ----
inline void set_aitool_events(void) {}
inline void set_up_campaign_editor(void) {}
inline void push_campaign_file_screen(void) {}

}  // namespace pending
