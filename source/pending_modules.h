#pragma once
// Entry points the start-up and shut-down call in modules that are not part of the
// program yet. Each does nothing; when its module arrives, the call drops the
// "pending::" and reaches the module itself.

#include "engine/maths/maths.h"

struct entity;
struct input_event;

namespace pending {

// The comms counters
inline void reset_comms_counters(void) {}

// Entity system
inline void debug_log_entity_force_hierarchy(const char *) {}

// AI and the user-defined keys
inline void initialise_ai_system(void) {}
inline void deinitialise_ai_system(void) {}
inline void read_user_defined_keys(void) {}

// Campaign editor
inline void set_aitool_events(void) {}
inline void set_up_campaign_editor(void) {}
inline void push_campaign_file_screen(void) {}

// Pilot records and sessions of the front end
inline void load_pilot_records(void) {}
inline void save_pilot_records(void) {}
inline void leave_current_session(void) {}

// What the game exit asks of the camera, the views, the front end's planner, mission, base
// and campaign result screens, the debriefing, the message menu, screenshots and the
// session's kills table.
enum
{
	CAMERA_ACTION_VIEW_PLAYER = 0,
	CAMERA_ACTION_AUTO_EDIT = 14,
	CAMERA_ACTION_DEBRIEFING = 16,
};
inline void notify_camera_action(int) {}
inline void set_view_mode(int) {}
inline void push_mission_screen(void) {}
inline void push_base_screen(void) {}
inline void push_campaign_result_screen(void) {}
inline void show_campaign_result_screen(int) {}
inline void complete_player_debriefing(void) {}
inline void set_planner_map_exit_question_text(const char *) {}
inline void set_mission_exit_question_text(const char *) {}
inline void set_planner_exit_questions_drawable(int) {}
inline void close_message_menu(input_event *) {}
inline void open_message_menu(input_event *) {}
inline void recall_received_message(input_event *) {}
inline void save_screenshot(void) {}
inline void draw_session_title_and_prompt(void) {}

// The user-defined flight-control keys of the flight key set
inline void set_user_defined_key_events(void) {}
// The demo's view and camera keys
inline void set_demo_view_events(void) {}

// The camera: the machine's camera entity and whether its auto-edit drives the modes
inline entity *get_camera_entity(void) { return nullptr; }
inline int get_camera_auto_edit(entity *) { return 0; }

// The forces' hardware counts by force info category; 0 while no force keeps them
inline int get_force_hardware_counts(entity *, int, int *present, int *reserve, int *capacity)
{
	*present = *reserve = *capacity = 0;
	return 0;
}

// Session weather and keysite reports
inline void get_session_wind_velocity_at_point(const vec3d *, vec3d *velocity) { *velocity = {0.0f, 0.0f, 0.0f}; }
inline void debug_log_keysite_report(void) {}

// Speech: radio messages of group members, a variant drawn from a table by weight
struct speech_message_variant
{
	int phrase;
	int phrase_group;
	int weight;
	int callsign_mode;
};
inline int get_speech_message_variant(const speech_message_variant *, int, int) { return 0; }
inline int get_speech_callsign_flag(int) { return 0; }
inline void play_member_radio_speech(entity *, int, int, float, int, float, int, int, int, int, int *) {}

}  // namespace pending
