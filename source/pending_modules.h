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
// a road link's point (0 .. point count - 1) between two nodes: 1 when there is one
inline int get_road_link_point(int node_a, int node_b, int point, vec3d *position)
{
	(void)node_a, (void)node_b, (void)point, (void)position;
	return 0;
}
// the frontlines of every force built again (a vehicle took a sector)
inline void build_all_force_frontlines(void) {}
// a waypoint reached by the player's gunship under auto pilot moves its route on
inline void update_player_waypoint_reached(entity *gunship) { (void)gunship; }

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
// how much the cinematic camera wants to look at the entity, moved on each update
inline void update_view_interest_level(entity *en) { (void)en; }

// ---- entity/special/group/: the group entity and its formations ----
// the session's forces, groups, members and waypoints into the debug log
inline void debug_log_entity_force_hierarchy(entity *session, const char *title) { (void)session; (void)title; }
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
// the member type a group of the sub type takes on the side by default; -1 none
inline int get_group_default_member_type(int group_sub_type, int side) { (void)group_sub_type, (void)side; return -1; }

// ---- entity/special/keysite/: the keysite entity ----
inline void debug_log_keysite_report(void) {}
// a force's frontline keysites around a sector it took or lost
inline void check_keysite_frontline(entity *force, int x_sector, int z_sector) { (void)force, (void)x_sector, (void)z_sector; }
// the FARP keysites around a sector, evaluated again for the force
inline void update_local_farp_keysites(entity *force, int x_sector, int z_sector) { (void)force, (void)x_sector, (void)z_sector; }
// a structure of a keysite lost: the keysite's strength goes down by the structure's share
inline void reduce_keysite_strength_for_object(entity *object) { (void)object; }
// a keysite's importance in the sectors around it (0 takes it away)
inline void update_keysite_sector_importance(entity *keysite, int importance) { (void)keysite, (void)importance; }
// the closest keysite of the side within the range of the position (none without)
inline entity *get_closest_keysite(int side, const vec3d *position, float range) { (void)side, (void)position, (void)range; return nullptr; }

// ---- entity/special/landing/: the landing entity ----
// the player's landing task at the keysite ends when its landing site is taken
inline void terminate_player_landing_task(entity *keysite, entity *gunship) { (void)keysite, (void)gunship; }
inline entity *get_landing_route_first_waypoint(entity *landing, int task_type) { (void)landing, (void)task_type; return nullptr; }
// the tower's departure call to the player
inline void play_player_departure_message(entity *mobile, entity *landing) { (void)mobile, (void)landing; }
// 1 when the member holds no landing or takeoff site of the landing
inline int check_member_landing_site_free(entity *landing, entity *member) { (void)landing, (void)member; return 1; }
inline int check_member_takeoff_site_free(entity *landing, entity *member) { (void)landing, (void)member; return 1; }

// ---- entity/special/pilot/: the pilot entity ----
inline void draw_session_title_and_prompt(void) {}
// the pilots' kill table, emptied when a session of game type 4 or 6 is made
inline void reset_kill_table(void) {}
inline void set_player_pilot_entity(entity *pilot) { (void)pilot; }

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
inline void resume_local_entity_sound_type(entity *en, int sound_sub_type) { (void)en, (void)sound_sub_type; }
inline void kill_local_entity_sound_effects_of_type(entity *en, int sound_sub_type) { (void)en, (void)sound_sub_type; }
inline void destroy_local_entity_sound_effects(entity *en) { (void)en; }
// where a sound effect is in its samples, in seconds, and how long its first sample lasts
inline float get_sound_effect_play_position(entity *sound_effect) { (void)sound_effect; return 0.0f; }
inline float get_sound_effect_first_sample_duration(entity *sound_effect) { (void)sound_effect; return 0.0f; }
inline void set_sound_effect_play_position(entity *sound_effect, float seconds) { (void)sound_effect, (void)seconds; }
// the entity's own sound channel freed, when it has one
inline void release_entity_sound_channel(entity *en) { (void)en; }
// the selected weapon's launch sound still sustained on the launcher
inline int get_weapon_launch_sound_sustained(entity *launcher, int weapon_type) { (void)launcher, (void)weapon_type; return 0; }

// ---- the weapon loading screen ----
// the weapon loading screen shows the gunship's weapons again when it is open
inline void refresh_player_weapon_state(void) {}
inline void hide_weapon_loading_sub_objects(object_3d_instance *instance) { (void)instance; }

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
inline void initialise_avionics(void) {}
inline void deinitialise_avionics(void) {}
inline void update_avionics(void) {}
inline void damage_gunship_avionics(int severity) { (void)severity; }
inline void activate_threat_warning(entity *threat) { (void)threat; }
// whether the fire key is held
inline int get_fire_trigger_held(void) { return 0; }

// ---- cockpits/: the cockpits ----
inline void initialise_cockpits(void) {}
inline void deinitialise_cockpits(void) {}
inline void update_cockpits(void) {}
// the player's gunship's exterior wipers and sensor turret
inline void animate_helicopter_exterior_parts(entity *gunship) { (void)gunship; }

// ---- speech, beside the sound effects (entity/special/effect/soundeff/) ----
// A variant drawn by weight from the caller's table of count records, never the last
// one used twice running.
inline int get_speech_message_variant(int variant_count, int last_variant) { (void)variant_count; (void)last_variant; return 0; }
inline int get_speech_callsign_flag(int callsign_mode) { (void)callsign_mode; return 0; }
// a ground unit's radio report of what it sighted (phrase 8 or 11 of speech group 4)
inline void play_ground_unit_sighting_speech(entity *speaker, int side, int phrase) { (void)speaker, (void)side, (void)phrase; }
// a ground unit's radio report on its side's net: phrase group 4, phrase 0 then the phrase
inline void play_ground_unit_radio_speech(entity *speaker, int side, int category, float category_silence, int phrase)
{
	(void)speaker, (void)side, (void)category, (void)category_silence, (void)phrase;
}
// a member's radio message drawn from a vehicle combat variant table (1 enemy hit, 2 the
// player's kill, 3 enemy destroyed)
inline void play_member_radio_speech_variant(entity *speaker, int side, int originator, int category, float category_silence, int use_callsign,
	int variant_table)
{
	(void)speaker, (void)side, (void)originator, (void)category, (void)category_silence, (void)use_callsign, (void)variant_table;
}
// the strike and thunder sounds of a lightning strike, on the sector under it
inline void create_thunder_sound_effects(entity *sector, const vec3d *position) { (void)sector, (void)position; }
// the session's six looping ambient sounds: rain, wind, sea and jungle
inline void create_session_ambient_sound_effects(entity *session) { (void)session; }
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
inline void set_external_view_entity(entity *en) { (void)en; }
// 1 while the view is inside the cockpit
inline int get_view_inside_cockpit(void) { return 0; }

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
// the current session's map folder ("..\\common\\maps\\map1"); none without a session
inline const char *get_session_map_directory(void) { return nullptr; }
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
// the base the planner shows, kept in saved games
inline entity *get_planner_base(void) { return nullptr; }
inline void set_planner_base(entity *keysite) { (void)keysite; }
// the planner forgets an entity that is going: its view entity
inline void forget_planner_view_entity(entity *en) { (void)en; }

// ---- ui_menu/: the campaign result screen ----
inline void push_campaign_result_screen(void) {}
inline void show_campaign_result_screen(int result_kind) { (void)result_kind; }

// ---- ui_menu/: the debriefing ----
inline void complete_player_debriefing(void) {}
// the frame time added to the debriefing's flight time
inline void update_debriefing_flight_time(void) {}
inline void set_debriefing_gunship_lost(void) {}
// the planner and the debriefing forget an entity that is going
inline void forget_planner_and_debriefing_entity(entity *en) { (void)en; }
// the debriefing of the player's task starts: its type, estimated flight time, under way
inline void start_player_task_debriefing(entity *task) { (void)task; }

// ---- ui_menu/aitool/: the campaign editor ----
inline void set_aitool_events(void) {}
inline void set_up_campaign_editor(void) {}
inline void push_campaign_file_screen(void) {}

}  // namespace pending
