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

// Game exit
inline void request_program_exit(input_event *) {}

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
