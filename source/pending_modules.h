#pragma once
// Entry points the start-up and shut-down call in modules that are not part of the
// program yet. Each does nothing; when its module arrives, the call drops the
// "pending::" and reaches the module itself.

namespace pending {

// 3D device over the rasterizer
inline void initialise_d3d_system(void) {}

// CD audio and music
inline void open_cd_audio(void) {}
inline void close_cd_audio(void) {}
inline void stop_cd_music(void) {}
inline void set_cd_music(int) {}

// DirectPlay transport and comms
enum { COMMS_MODEL_SERVER };
inline void set_comms_model(int) {}
inline void initialise_direct_play(void) {}
inline void register_direct_play_lobby_application(const char *, const char *) {}
inline void initialise_comms_data_exchange(void) {}
inline void initialise_comms(void) {}
inline void reset_comms_counters(void) {}
inline void deinitialise_comms_data_exchange(void) {}
inline void deinitialise_comms(void) {}

// 3D system and terrain type classes
inline void initialise_3d_system(void) {}
inline void deinitialise_3d_system(void) {}
inline void initialise_terrain_type_classes(void) {}

// Entity system
inline void initialise_entity_system(int) {}
inline void deinitialise_entity_system(void) {}
inline void debug_log_entity_force_hierarchy(const char *) {}

// AI, user-defined keys and the campaign editor's keys
inline void initialise_ai_system(void) {}
inline void deinitialise_ai_system(void) {}
inline void read_user_defined_keys(void) {}
inline void set_aitool_events(void) {}

// Pilot records and sessions of the front end
inline void load_pilot_records(void) {}
inline void save_pilot_records(void) {}
inline void leave_current_session(void) {}

// Game sound
inline void initialise_game_sound(void) {}
inline void deinitialise_game_sound(void) {}

}  // namespace pending

// The UI system and the front-end screens built on it
struct ui_object;
namespace pending {

inline void initialise_ui_manager(int) {}
inline void deinitialise_ui_manager(void) {}
inline void initialise_ui_fonts(void) {}
inline void deinitialise_ui_fonts(void) {}
inline void reset_ui_object_count(void) {}
inline void check_ui_object_count(void) {}
inline void run_ui_manager(void) {}
inline void process_ui_frame(void) {}
inline void set_ui_events(void) {}
inline void create_title_screen(void) {}
inline void create_loading_screen(void) {}
inline void create_front_end_screens(void) {}
inline ui_object *add_ui_list_box_item(const char *, ui_object *, int, int) { return nullptr; }
inline void set_ui_object_text(ui_object *, const char *) {}
inline void set_ui_object_redraw(ui_object *, int) {}
inline ui_object *loading_screen_list_box = nullptr;

}  // namespace pending
