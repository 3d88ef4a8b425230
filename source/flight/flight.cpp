// The flight loop, the frame limiter and time acceleration.

#include "source/flight/flight.h"
#include "engine/system/hook_registry.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>

#include "engine/graphics/display.h"
#include "engine/graphics/screens.h"
#include "engine/input/events.h"
#include "engine/input/joystick.h"
#include "engine/input/mouse.h"
#include "engine/platform/platform.h"
#include "engine/platform/raster/raster.h"
#include "engine/platform/scan_codes.h"
#include "engine/sound/sound_channels.h"
#include "engine/system/fatal.h"
#include "engine/system/frame_pacer.h"
#include "engine/system/timing.h"
#include "engine/ui/ui_manager.h"
#include "source/entity/mobile/aircraft/aircraft.h"
#include "source/ai/high_level.h"
#include "source/entity/mobile/aircraft/helicop/helicop.h"
#include "source/comms/comms.h"
#include "source/entity/special/effect/soundeff/speech.h"
#include "source/entity/special/camera/camera.h"
#include "source/entity/system/en_funcs.h"
#include "source/entity/system/en_messages.h"
#include "source/entity/system/en_draw.h"
#include "source/entity/system/en_main.h"
#include "source/entity/system/en_update.h"
#include "source/ai/task_assignment.h"
#include "source/ai/task_generation.h"
#include "source/comms/data_exchange.h"
#include "source/entity/special/session/session.h"
#include "source/entity/special/task/task_names.h"
#include "source/entity/system/en_comms.h"
#include "source/entity/system/en_list.h"
#include "source/flight/debug_display.h"
#include "source/flight/flight_report.h"
#include "source/flight/flight_world.h"
#include "source/global/comms_model.h"
#include "source/global/front_end_sessions.h"
#include "source/global/player_view.h"
#include "source/global/game_state.h"
#include "source/global_options.h"
#include "source/flight/game_exit.h"
#include "source/flight/screenshots.h"
#include "source/flight/ui_events.h"
#include "source/options.h"
#include "source/update/update.h"
#include "source/view3d/view3d_main.h"
#include "source/view3d/view3d_window.h"
#include "source/global/front_end_records.h"
#include "source/global/planner_access.h"
#include "source/entity/special/keysite/keysite.h"

const char *flight_display_mode_names[NUM_FLIGHT_DISPLAY_MODES + 1] = {"FLIGHT_DISPLAY_MODE_3D_VIEW",
	"FLIGHT_DISPLAY_MODE_PLANNER", "NUM_FLIGHT_DISPLAY_MODES"};

int flight_exit_flag;
int flight_display_mode;
int flight_clear_count;

namespace
{
int time_acceleration = NORMAL_TIME_ACCELERATION;
flight_view_functions view_functions;
REGISTER_HOOK_TABLE(view_functions, "flight: views");

// The cyclic control device value that means the joystick.
constexpr int CYCLIC_INPUT_JOYSTICK = 2;

frame_pacer limiter = {};

// The frame record: a ring of the last passes.
flight_frame_time frame_record[FLIGHT_FRAME_RECORD_SIZE];
long long frame_count;

using frame_clock = std::chrono::steady_clock;

float milliseconds_between(frame_clock::time_point from, frame_clock::time_point to)
{
	return std::chrono::duration<float, std::milli>(to - from).count();
}

// The work of the last pass: its frame time less what the limiter slept in it. Counting
// the sleep as work would let every pass after a sleep run unchecked, so short and long
// frames would alternate above the maximum rate.
float time_spent_on_frame(void)
{
	return std::max(0.0f, delta_time - limiter.last_sleep_milliseconds * 0.001f);
}

void call(void (*function)(void))
{
	if (function)
		function();
}

// The session's force hierarchy into the debug log at a flight's start and end (option
// dump_session).
void dump_session_data(const char *title)
{
	if (command_line.command_line_dump_session)
		debug_log_entity_force_hierarchy(session_entity, title);
}

void set_display_for_planner(void)
{
	if (ddraw.width != 640 || ddraw.depth != 16)
		change_display_resolution(640, 480, 16);
}

void set_time_acceleration_value(int value)
{
	int previous = time_acceleration;
	if (value == 0)
		time_acceleration = 0;
	else if (value < 1)
		time_acceleration = 1;
	else if (value > TIME_ACCELERATION_LIMIT)
		time_acceleration = TIME_ACCELERATION_LIMIT;
	else
		time_acceleration = value;
	if (previous == 0 && time_acceleration != 0)
		resume_all_sound_channels();
	else if (previous != 0 && time_acceleration == 0)
		pause_all_sound_channels();
}

void run_simulation_updates(void)
{
	int k = time_acceleration;
	if (k > 0)
		for (int i = 0; i < k; i++)
		{
			get_front_end_record_functions().update_tour_of_duty();
			set_active_screen(main_screen);
			receive_comms_data();
			process_comms_data_exchange();
			if (get_comms_model() == COMMS_MODEL_CLIENT)
				update_client_comms_data_exchange();
			update_local_entities();
			process_update_functions();
			update_processor_load_average();
			call(view_functions.update);
			update_global_timers();
		}
	else
		set_active_screen(main_screen);
}

// The parts of the pass being drawn, for its frame record.
struct draw_parts
{
	float scene_ms, flip_ms;
};

void draw_3d_view_pass(draw_parts *parts)
{
	const window_3d &w = full_screen_3d_window;
	if (w.integer_width != ddraw.width || w.colour_depth != ddraw.depth)
		change_display_resolution(w.integer_width, w.integer_height, w.colour_depth);
	const frame_clock::time_point scene_start = frame_clock::now();
	if (view_functions.draw)
		view_functions.draw();
	else if (main_3d_env)
		draw_main_3d_scene();
	parts->scene_ms = milliseconds_between(scene_start, frame_clock::now());
	if (main_3d_env)
		update_main_3d_viewpoint_sound_effects();
	draw_debug_display();
	if (get_game_exit_display())
		draw_game_exit_box();
	// frame capture keeps each frame as it is about to be shown
	if (screenshots.frame_capture)
		save_screenshot();
	const frame_clock::time_point flip_start = frame_clock::now();
	flip_screen();
	parts->flip_ms = milliseconds_between(flip_start, frame_clock::now());
}
}

void set_flight_view_functions(const flight_view_functions *functions)
{
	view_functions = functions ? *functions : flight_view_functions{};
}

void set_flight_demo_view_events(void)
{
	call(view_functions.set_demo_events);
}

namespace
{
// The debug display's page switches of the developers' keys, in page order.
struct debug_page_key
{
	int key, modifier;
};
const debug_page_key debug_page_keys[NUM_DEBUG_DISPLAY_PAGES] = {
	{KEY_I, MODIFIER_RIGHT_CONTROL},   // general
	{KEY_K, MODIFIER_RIGHT_CONTROL},   // keysites
	{KEY_F, MODIFIER_RIGHT_ALT},       // session
	{KEY_D, MODIFIER_RIGHT_ALT},       // entity
	{KEY_D, MODIFIER_RIGHT_CONTROL},   // task stack
	{KEY_W, MODIFIER_RIGHT_CONTROL},   // weapons
	{KEY_L, MODIFIER_RIGHT_ALT},       // gunship targets
};

void toggle_debug_page_key(input_event *event)
{
	for (int page = 0; page < NUM_DEBUG_DISPLAY_PAGES; page++)
		if (debug_page_keys[page].key == event->key && debug_page_keys[page].modifier == event->modifier)
		{
			debug_display_page_flags[page] = !debug_display_page_flags[page];
			if (page == DEBUG_DISPLAY_PAGE_KEYSITES)
				write_keysite_report();
		}
}

void clear_processor_load_key(input_event *)
{
	clear_processor_load_average();
}

// The developers' camera keys: each sends its action to the camera.
struct camera_action_key
{
	int key, modifier, action;
};
const camera_action_key camera_action_keys[] = {
	{KEY_F6, MODIFIER_RIGHT_SHIFT, CAMERA_ACTION_WEAPON_LOADING},
	{KEY_F5, MODIFIER_RIGHT_SHIFT, CAMERA_ACTION_VIEW_EXTERNAL_VIEW_ENTITY_TARGET},
	{KEY_F5, MODIFIER_RIGHT_ALT, CAMERA_ACTION_DEBRIEFING},
	{KEY_F9, MODIFIER_RIGHT_ALT, CAMERA_ACTION_RECOGNITION_GUIDE_TOP_VIEW},
	{KEY_F10, MODIFIER_RIGHT_ALT, CAMERA_ACTION_RECOGNITION_GUIDE_SIDE_VIEW},
	{KEY_F11, MODIFIER_RIGHT_ALT, CAMERA_ACTION_RECOGNITION_GUIDE_FRONT_VIEW},
	{KEY_F12, MODIFIER_RIGHT_ALT, CAMERA_ACTION_RECOGNITION_GUIDE_3D_VIEW},
};

void screenshot_key(input_event *event)
{
	if (event->modifier == MODIFIER_RIGHT_SHIFT)
		save_screenshot();
	else if (event->modifier == MODIFIER_RIGHT_CONTROL)
		save_large_screenshot();
	else
		delete_all_screenshots();
}

void frame_capture_key(input_event *)
{
	toggle_frame_capture();
}

void camera_action_key_pressed(input_event *event)
{
	entity *camera = get_camera_entity();
	for (const camera_action_key &k : camera_action_keys)
		if (camera && k.key == event->key && k.modifier == event->modifier)
			notify_local_entity(SET_CAMERA_ACTION, camera, nullptr, k.action);
}
}

void set_debug_flight_events(void)
{
	for (const debug_page_key &k : debug_page_keys)
		set_event(k.key, k.modifier, KEY_STATE_DOWN, toggle_debug_page_key);
	set_event(KEY_0, MODIFIER_RIGHT_SHIFT, KEY_STATE_DOWN, clear_processor_load_key);
	for (const camera_action_key &k : camera_action_keys)
		set_event(k.key, k.modifier, KEY_STATE_DOWN, camera_action_key_pressed);
	for (int modifier : {MODIFIER_RIGHT_SHIFT, MODIFIER_RIGHT_CONTROL, MODIFIER_RIGHT_ALT})
		set_event(KEY_S, modifier, KEY_STATE_DOWN, screenshot_key);
	set_event(KEY_R, MODIFIER_RIGHT_SHIFT, KEY_STATE_DOWN, frame_capture_key);
	// The developers' other keys act on sessions, weapons and avionics: they join with
	// those modules.
}

namespace
{
// The session list's saved-game entries.
constexpr int SAVED_GAME_SESSION_TYPE = 4;
// The demo's days pass quickly, and nights are skipped.
constexpr float DEMO_TIME_OF_DAY_ACCELERATION = 120.0f;
// The player's gunship is flown from the cockpit.
constexpr int PLAYER_GUNSHIP_VIEW_MODE = 17;

entity *get_player_gunship(void)
{
	return entity_comms_game.get_gunship_entity ? entity_comms_game.get_gunship_entity() : nullptr;
}

// A free flight's gunship gets its own task: the server makes it and gives it to the
// gunship's group, a client asks the server for it.
void request_free_flight_task(entity *gunship, int task_type)
{
	if (get_comms_model() == COMMS_MODEL_CLIENT)
	{
		transmit_entity_comms_message(ENTITY_COMMS_CREATE_TASK_REQUEST, gunship, task_type);
		return;
	}
	entity *group = get_local_entity_parent(gunship, LIST_TYPE_MEMBER);
	if (!group)
		return;
	if (entity *task = create_player_task(gunship, task_type, get_local_entity_vec3d_ptr(gunship, VEC3D_TYPE_POSITION)))
		assign_task_to_group(group, task, -1);
}

// Each candidate in turn is offered as the player's gunship until one is taken.
entity *take_first_gunship(entity *first, int list_type)
{
	for (entity *en = first; en; en = get_local_entity_child_succ(en, list_type))
	{
		if (get_local_entity_type(en) != ENTITY_TYPE_HELICOPTER)
			continue;
		set_gunship_entity(en);
		if (get_player_gunship() == en)
			return en;
	}
	return nullptr;
}

void assign_player_gunship(void)
{
	if (!session_entity || !get_local_entity_int_value(session_entity, INT_TYPE_AUTO_ASSIGN_GUNSHIP))
		return;
	// the base the planner shows first, then anywhere in the world
	if (entity *base = get_planner_functions().get_planner_base())
		if (entity *gunship = take_first_gunship(get_local_entity_first_child(base, LIST_TYPE_KEYSITE_MEMBER), LIST_TYPE_KEYSITE_MEMBER))
		{
			if (gametype == GAME_TYPE_FREE_FLIGHT)
				request_free_flight_task(gunship, TASK_RECON);
			return;
		}
	entity *update = get_update_entity();
	if (entity *gunship = update ? take_first_gunship(get_local_entity_first_child(update, LIST_TYPE_UPDATE), LIST_TYPE_UPDATE) : nullptr)
		if (gametype == GAME_TYPE_FREE_FLIGHT)
			request_free_flight_task(gunship, TASK_VISIT);
}

void push_planner_events(void)
{
	if (event_set_function setup = get_planner_functions().set_planner_events)
		push_event_set(setup, "planner events");
}

void set_demo_time_of_day(float acceleration, int skip_night)
{
	if (!session_entity)
		return;
	set_local_entity_float_value(session_entity, FLOAT_TYPE_TIME_OF_DAY_ACCELERATION, acceleration);
	set_local_entity_int_value(session_entity, INT_TYPE_SKIP_NIGHT_TIME, skip_night);
}

void destroy_local_pilot(void)
{
	entity *pilot = entity_comms_game.get_pilot_entity ? entity_comms_game.get_pilot_entity() : nullptr;
	if (pilot)
		destroy_client_server_entity_family(pilot);
}
}

void run_flight_loop(void)
{
	if (gametype == GAME_TYPE_DEMO)
		start_chosen_session();
	flight_exit_flag = 0;
	push_empty_event_set();
	push_event_set(set_flight_events, "flight_events");
	// the developers' keys delete screenshots and toggle the debug pages: asked for only
	if (command_line.command_line_developer_keys)
		push_event_overlay(set_debug_flight_events, "debug flight events");
	call(view_functions.initialise);
	get_planner_functions().initialise_planner();

	if (gametype != GAME_TYPE_DEMO)
	{
		assign_player_gunship();
		// a saved game's gunship gets its flight model, cockpit and avionics again
		if (get_chosen_session_type() == SAVED_GAME_SESSION_TYPE)
			set_gunship_entity(get_player_gunship());
	}

	initialise_time_acceleration(NORMAL_TIME_ACCELERATION);
	initialise_delta_time();
	set_game_exit_display(0);
	set_flight_display_mode_value(FLIGHT_DISPLAY_MODE_PLANNER);

	const planner_functions &planner = get_planner_functions();
	switch (gametype)
	{
		case GAME_TYPE_FREE_FLIGHT:
		case GAME_TYPE_NO_MENU_ENTRY:
		case GAME_TYPE_SPECIAL:
			planner.show_planner_map_screen();
			push_planner_events();
			break;
		case GAME_TYPE_DYNAMIC_MISSIONS:
			planner.show_planner_map_screen();
			push_planner_events();
			planner.register_planner_update_functions();
			get_planner_functions().push_mission_screen();
			break;
		case GAME_TYPE_DYNAMIC_CAMPAIGN:
			planner.show_planner_map_screen();
			push_planner_events();
			get_planner_functions().push_base_screen();
			break;
		case GAME_TYPE_DEMO:
			set_flight_display_mode_value(FLIGHT_DISPLAY_MODE_3D_VIEW);
			set_demo_time_of_day(DEMO_TIME_OF_DAY_ACCELERATION, 1);
			push_event_set(set_demo_events, "Demo events");
			break;
		default:
			report_fatal_error("FLIGHT: unknown gametype %d", gametype);
	}
	if (get_player_gunship())
	{
		get_player_view_functions().set_view_mode(PLAYER_GUNSHIP_VIEW_MODE);
		set_flight_display_mode(FLIGHT_DISPLAY_MODE_3D_VIEW);
	}
	// dynamic missions and campaigns open on the planner's page: the player chooses a
	// helicopter and a mission there
	else if (gametype == GAME_TYPE_DYNAMIC_MISSIONS || gametype == GAME_TYPE_DYNAMIC_CAMPAIGN)
		set_flight_display_mode(FLIGHT_DISPLAY_MODE_PLANNER);
	// Until every road into a flight gives the player a gunship, a flight without one
	// opens on the 3D view too; Enter brings the planner up.
	else if (gametype != GAME_TYPE_DEMO)
		set_flight_display_mode(FLIGHT_DISPLAY_MODE_3D_VIEW);

	register_ai_update_functions();
	dump_session_data("ENTRY SESSION DATA");
	if (get_comms_model() == COMMS_MODEL_SERVER)
		open_server_comms_session();
	set_game_status(GAME_STATUS_INITIALISED);
	start_flight_report();
	// the demo watches the world through the camera's automatic editing
	if (gametype == GAME_TYPE_DEMO)
		if (entity *camera = get_camera_entity())
			notify_local_entity(SET_CAMERA_ACTION, camera, nullptr, (int)CAMERA_ACTION_AUTO_EDIT);
	flight_clear_count = 0;
	defer_group_packet_timers();
	if (global_options.cyclic_input == CYCLIC_INPUT_JOYSTICK)
		poll_joystick(global_options.joystick_device_index);

	frame_count = 0;
	while (!flight_exit_flag)
	{
		const frame_clock::time_point pass_start = frame_clock::now();
		const double cpu_start = platform_get_thread_cpu_milliseconds();
		if (flight_clear_count < 2)
		{
			flight_clear_count++;
			set_active_screen(video_screen);
			clear_screen();
		}
		platform_sleep_milliseconds(0);
		const frame_clock::time_point update_start = frame_clock::now();
		run_simulation_updates();
		const frame_clock::time_point draw_start = frame_clock::now();
		const std::uint64_t finish_start = raster_get_statistics()->finish_nanoseconds;
		draw_parts parts = {};

		switch (flight_display_mode)
		{
			case FLIGHT_DISPLAY_MODE_3D_VIEW:
				draw_3d_view_pass(&parts);
				break;
			case FLIGHT_DISPLAY_MODE_PLANNER:
			{
				set_display_for_planner();
				const frame_clock::time_point scene_start = frame_clock::now();
				draw_planner_frame();
				parts.scene_ms = milliseconds_between(scene_start, frame_clock::now());
				if (main_3d_env)
					update_planner_view_sound_effects();
				break;
			}
		}
		const frame_clock::time_point draw_end = frame_clock::now();
		const std::uint64_t finish_nanoseconds = raster_get_statistics()->finish_nanoseconds - finish_start;

		process_events();
		if (global_options.cyclic_input == CYCLIC_INPUT_JOYSTICK)
			poll_joystick(global_options.joystick_device_index);   // errors ignored
		const frame_clock::time_point wait_start = frame_clock::now();
		limit_flight_frame_rate();
		const frame_clock::time_point wait_end = frame_clock::now();
		update_delta_time();

		flight_frame_time &t = frame_record[frame_count % FLIGHT_FRAME_RECORD_SIZE];
		t.update_ms = milliseconds_between(update_start, draw_start);
		t.draw_ms = milliseconds_between(draw_start, draw_end);
		t.wait_ms = milliseconds_between(wait_start, wait_end);
		t.scene_ms = parts.scene_ms;
		t.finish_ms = (float)((double)finish_nanoseconds * 1e-6);
		t.flip_ms = parts.flip_ms;
		t.frame_ms = milliseconds_between(pass_start, frame_clock::now());
		t.cpu_ms = (float)(platform_get_thread_cpu_milliseconds() - cpu_start);
		frame_count++;
	}

	set_game_status(GAME_STATUS_UNINITIALISING);
	stop_flight_report();
	set_display_for_planner();
	dump_session_data("EXIT SESSION DATA");
	pop_event_sets_to_empty_set();
	set_gunship_entity(nullptr);
	stop_local_entity_sound_channels();
	if (gametype == GAME_TYPE_DEMO)
		set_demo_time_of_day(1.0f, 0);
	destroy_local_pilot();
	get_front_end_record_functions().apply_mission_debriefing();
	update_comms_data_exchange();
	get_front_end_session_functions().leave_current_session();
	unregister_ai_update_functions();
	reset_comms_counters();
	call(view_functions.deinitialise);
	get_planner_functions().deinitialise_planner();
}

void set_flight_display_mode(int mode)
{
	flight_display_mode = mode;
	const planner_functions &planner = get_planner_functions();
	if (mode == FLIGHT_DISPLAY_MODE_PLANNER)
	{
		if (get_top_event_set_function() != planner.set_planner_events)
			push_planner_events();
		planner.register_planner_update_functions();
		set_mouse_pointer_on();
		if (entity *gunship = get_gunship_entity())
		{
			vec3d position;
			get_local_entity_vec3d(gunship, VEC3D_TYPE_POSITION, &position);
			planner.set_planner_map_position(&position);
			planner.go_to_planner_map_screen();
		}
		else
			planner.reenter_planner_screen();
	}
	else if (mode == FLIGHT_DISPLAY_MODE_3D_VIEW)
	{
		// The planner's keys come off the top: pushing the flight's set again would pop
		// the gunship's and the views' overlays above it with them.
		if (planner.set_planner_events && get_top_event_set_function() == planner.set_planner_events)
			pop_event_set(planner.set_planner_events);
		// the flight's keys may already stand under the gunship's and the views' overlays
		if (get_active_base_event_set_function() != set_flight_events)
			push_event_set(set_flight_events, "flight events");
		planner.remove_planner_update_functions();
		set_mouse_pointer_off();
	}
}

void toggle_flight_display_mode(void)
{
	if (flight_display_mode == FLIGHT_DISPLAY_MODE_3D_VIEW)
	{
		get_planner_functions().show_whole_planner_map();
		set_flight_display_mode(FLIGHT_DISPLAY_MODE_PLANNER);
	}
	else
	{
		flight_clear_count = 0;
		set_flight_display_mode(FLIGHT_DISPLAY_MODE_3D_VIEW);
	}
}

void set_flight_display_mode_value(int mode)
{
	flight_display_mode = mode;
}

void draw_planner_frame(void)
{
	process_ui_frame();
	get_planner_functions().mark_planner_map_redraw();
	if (!get_gunship_entity())
		get_front_end_record_functions().check_tour_of_duty_expired();
}

void update_global_timers(void)
{
	update_speech_silence_timers();
	update_aircraft_strobe_timers();
	update_aircraft_pulse_timer();
}

void limit_flight_frame_rate(void)
{
	limiter.maximum_frame_rate = (float)command_line.command_line_max_frame_rate;
	limiter.get_time_spent = time_spent_on_frame;
	wait_for_next_frame(&limiter);
}

unsigned get_flight_limiter_last_sleep(void)
{
	return limiter.last_sleep_milliseconds;
}

long long get_flight_frame_count(void)
{
	return frame_count;
}

bool get_flight_frame_time(long long frame, flight_frame_time *time)
{
	if (frame < 0 || frame >= frame_count || frame_count - frame > FLIGHT_FRAME_RECORD_SIZE)
		return false;
	*time = frame_record[frame % FLIGHT_FRAME_RECORD_SIZE];
	return true;
}

// ---- time acceleration ----

int get_time_acceleration(void)
{
	return time_acceleration;
}

int get_normal_time_acceleration(void)
{
	return NORMAL_TIME_ACCELERATION;
}

int get_time_acceleration_limit(void)
{
	return TIME_ACCELERATION_LIMIT;
}

void set_time_acceleration(int value)
{
	if (get_comms_model() == COMMS_MODEL_CLIENT)
		return;
	// a multiplayer game keeps one time for all
	if (get_comms_connection_list())
		return;
	set_time_acceleration_value(value);
}

void install_flight_comms_functions(void)
{
	comms_game.reset_time_acceleration = reset_time_acceleration;
}

void initialise_time_acceleration(int value)
{
	time_acceleration = value < 0 ? 0 : value > TIME_ACCELERATION_LIMIT ? TIME_ACCELERATION_LIMIT : value;
	if (time_acceleration == 0)
		pause_all_sound_channels();
	else
		resume_all_sound_channels();
}

void reset_time_acceleration(void)
{
	set_time_acceleration(NORMAL_TIME_ACCELERATION);
}

void pause_time_acceleration(void)
{
	set_time_acceleration(0);
}

void maximise_time_acceleration(void)
{
	set_time_acceleration(time_acceleration + 20);
}

void increase_time_acceleration(void)
{
	set_time_acceleration(time_acceleration + 1);
}

void decrease_time_acceleration(void)
{
	set_time_acceleration(time_acceleration - 1);
}

void toggle_time_acceleration_pause(void)
{
	if (time_acceleration == 0)
		reset_time_acceleration();
	else
		pause_time_acceleration();
}

// ---- clock ----

namespace
{
float clamp_time_of_day(float t)
{
	if (!(t > 0.0f))
		return 0.0f;
	return t > 86399.0f ? 86399.0f : t;
}
}

void convert_seconds_to_int_clock_time(float t, int *hours, int *minutes, int *seconds)
{
	int s = (int)clamp_time_of_day(t);
	*hours = s / 3600;
	*minutes = s / 60 - *hours * 60;
	*seconds = s - (s / 60) * 60;
}

void convert_seconds_to_clock_time(float t, float *hours, float *minutes, float *seconds)
{
	int h, m, s;
	convert_seconds_to_int_clock_time(t, &h, &m, &s);
	*hours = (float)h;
	*minutes = (float)m;
	*seconds = (float)s;
}

void convert_seconds_to_analogue_clock(float t, float *hours, float *minutes, float *seconds)
{
	t = clamp_time_of_day(t);
	float h = t / 3600.0f;
	if (h >= 12.0f)
		h -= 12.0f;
	*hours = h;
	*minutes = std::fmod(t, 3600.0f) / 60.0f;
	*seconds = std::fmod(t, 60.0f);
}

float convert_clock_time_to_seconds(float hours, float minutes, float seconds)
{
	return hours * 3600.0f + minutes * 60.0f + seconds;
}
