// The view modes, the pilot's head, the eye of each update and the draw by mode.

#include "source/views/views.h"

#include <cmath>
#include <cstdio>

#include "engine/graphics/2d_draw.h"
#include "engine/graphics/convert_graphics_formats.h"
#include "engine/graphics/screens.h"
#include "engine/input/events.h"
#include "engine/input/joystick.h"
#include "engine/system/fatal.h"
#include "engine/system/timing.h"
#include "engine/terrain/terrain_elevation.h"
#include "engine/ui/ui_draw.h"
#include "engine/ui/ui_font.h"
#include "source/avionics/drask/drask_hms.h"
#include "source/avionics/drask/drask_mfd.h"
#include "source/avionics/falxon/falxon_hud.h"
#include "source/avionics/falxon/falxon_mfd.h"
#include "source/cockpits/cockpits.h"
#include "source/cockpits/drask_cockpit_panels.h"
#include "source/cockpits/drask_lamps_panel.h"
#include "source/cockpits/drask_virtual_cockpit.h"
#include "source/cockpits/falxon_cockpit_panels.h"
#include "source/cockpits/falxon_virtual_cockpit.h"
#include "source/entity/mobile/aircraft/helicop/helicop.h"
#include "source/entity/special/camera/camera.h"
#include "source/entity/special/force/force_update.h"
#include "source/entity/special/pilot/pilot.h"
#include "source/entity/special/task/task.h"
#include "source/entity/system/en_line_of_sight.h"
#include "source/entity/system/en_update.h"
#include "source/entity/system/en_world.h"
#include "source/entity/system/entity.h"
#include "source/flight/flight.h"
#include "source/flight/game_exit.h"
#include "source/flight/message_menu.h"
#include "source/global/game_state.h"
#include "source/global_options.h"
#include "source/misc/graphics_files.h"
#include "source/view3d/view3d_main.h"
#include "source/view3d/view3d_window.h"
#include "source/weapon_loading/weapon_loading.h"
#include "source/avionics/hud_state.h"
#include "source/global/front_end_records.h"

namespace
{
// Angles are in radians, with heading positive to the left and pitch positive upward: 0.6981317 is
// 40 degrees up and 1.5707964 is 90 degrees left. The same constants fill the view table and limit
// the turning head, so a change here moves both.
constexpr float UP40 = 0.6981317f, UP20 = 0.34906584f, DOWN20 = -0.34906584f;
constexpr float L90 = 1.5707964f, L60 = 1.0471976f, L30 = 0.5235988f;

// Expands to seven table entries, columns 0 to 6, running from 90 degrees left to 90 degrees right
// in steps of 30. Four such rows in a row make a mode equal to row * 7 + column, so level ahead is
// 2 * 7 + 3 = 17, as the enum has it.
#define VIEW_GRID_ROW(cockpit, row, pitch)                                                                                                       \
	{cockpit, row, 0, pitch, L90}, {cockpit, row, 1, pitch, L60}, {cockpit, row, 2, pitch, L30}, {cockpit, row, 3, pitch, 0.0f},                   \
		{cockpit, row, 4, pitch, -L30}, {cockpit, row, 5, pitch, -L60}, {cockpit, row, 6, pitch, -L90}

constexpr int CYCLIC_INPUT_JOYSTICK = 2;
constexpr float HEAD_TURN_RATE = 2.3561945f;   // 3 pi / 4 a second
constexpr float PADLOCK_TURN_RATE = 0.785398f;
// One degree in radians: how near to straight ahead the head must come before the padlock without
// a target gives way to the panel view.
constexpr float PADLOCK_CENTRE_LIMIT = 0.017453293f;
// Applied to x and z separately, so the drift over the ground is 55.5556 times the square root of
// two, about 78.6 a second.
constexpr float FIXED_VIEW_SPEED = 55.5556f;
constexpr float FIXED_VIEW_HEIGHT = 50.0f;

void invalid_view_mode(int mode)
{
	report_fatal_error("Invalid view mode = %d", mode);
}

// Null both when there is no gunship and when it has no target, so callers can use the result as a
// plain test for a target.
entity *get_gunship_target(void)
{
	entity *gunship = get_gunship_entity();
	return gunship ? get_local_entity_parent(gunship, LIST_TYPE_TARGET) : nullptr;
}

void set_map_centre_viewpoint(void)
{
	view.head_viewpoint.position = {middle_map_x, middle_map_y, middle_map_z};
	get_identity_matrix3x3(view.head_viewpoint.attitude);
}

float move_toward(float value, float wanted, float step)
{
	if (value < wanted)
		return std::fmin(value + step, wanted);
	return std::fmax(value - step, wanted);
}

// The index is checked against the device count before the array is read. Without a usable hat it
// still passes -1, so that hat flags held from an earlier reading are cleared.
void update_joystick_hat(void)
{
	const int index = global_options.joystick_device_index;
	if (global_options.cyclic_input == CYCLIC_INPUT_JOYSTICK && index >= 0 && index < number_of_joystick_devices
		&& (joystick_devices[index].flags & JOYSTICK_HAS_POV))
		set_view_hat_value((int)joystick_devices[index].current_state.pov[0]);
	else
		set_view_hat_value(-1);
}

// Keys and hat are joined by "or", so holding both turns no faster than one. Left wins over right
// and up over down when both are held. The head stops at 90 degrees to either side, 40 up and 20
// down.
void turn_head_in_virtual_cockpit(void)
{
	const view_key_state &k = view.keys;
	const float step = delta_time * HEAD_TURN_RATE;
	if (k.head_left || k.hat_left)
		view.head_heading = std::fmin(view.head_heading + step, L90);
	else if (k.head_right || k.hat_right)
		view.head_heading = std::fmax(view.head_heading - step, -L90);
	if (k.head_up || k.hat_up)
		view.head_pitch = std::fmin(view.head_pitch + step, UP40);
	else if (k.head_down || k.hat_down)
		view.head_pitch = std::fmax(view.head_pitch - step, DOWN20);
}

// Lets point_pilot_head_at_target write the wanted angles into the view, then replaces them with a
// step from the old angles toward them. With the target gone the head eases back to the centre,
// and the padlock ends there.
void update_padlock(void)
{
	const float step = delta_time * PADLOCK_TURN_RATE;
	if (entity *target = get_gunship_target())
	{
		// The old angles must be copied before the call below, which overwrites both of them.
		const float heading = view.head_heading, pitch = view.head_pitch;
		point_pilot_head_at_target(target);
		view.head_heading = move_toward(heading, view.head_heading, step);
		view.head_pitch = move_toward(pitch, view.head_pitch, step);
		return;
	}
	view.head_heading = move_toward(view.head_heading, 0.0f, step);
	view.head_pitch = move_toward(view.head_pitch, 0.0f, step);
	// Both angles must be within the limit. Entering the panel mode then sets them to exactly zero
	// from the table, which takes up the last degree.
	if (std::fabs(view.head_heading) <= PADLOCK_CENTRE_LIMIT && std::fabs(view.head_pitch) <= PADLOCK_CENTRE_LIMIT)
		set_view_mode(VIEW_MODE_COCKPIT_PANEL_LEVEL_AHEAD);
}

namespace {

// The screen's own texts over the view: the cockpit's displays leave the viewport and
// origin on their last panel, which would clip them away.
struct whole_screen_drawing
{
	// These initialisers run before the constructor's body, so they hold the clip and origin as
	// they were before the body changes them. The destructor puts them back, which ties the change
	// to the scope of the object.
	clip_rectangle_record clip = clip_rectangle;
	float origin_x = ui_draw_origin_x, origin_y = ui_draw_origin_y;

	explicit whole_screen_drawing(const screen *s)
	{
		set_viewport(0.0f, 0.0f, (float)s->width - 0.001f, (float)s->height - 0.001f);
		set_ui_draw_origin(0.0f, 0.0f);
	}
	~whole_screen_drawing()
	{
		clip_rectangle = clip;
		set_ui_draw_origin(origin_x, origin_y);
	}
};

}  // namespace

// Text over the 3D window on the locked active screen.
void draw_overlay_text(int font, const char *text, float x_fraction)
{
	// The lock is tried last, so no early return leaves the screen locked. A negative fraction
	// sets the text against the right edge, any other centres it there: in a window 640 wide, a
	// text 40 wide starts at 600 for -1 and at 300 for 0.5.
	if (!text[0] || !active_screen || !lock_screen(active_screen))
		return;
	whole_screen_drawing whole(active_screen);
	set_ui_font(font);
	const float width = get_ui_font_string_width(text);
	const float x = x_fraction < 0.0f ? full_screen_3d_window.width - width : full_screen_3d_window.width * x_fraction - width * 0.5f;
	draw_ui_font_string(text, x, 0.0f);
	unlock_screen(active_screen);
}

// Reads main_vp, which update_view has set from the pilot's head, so an update must come before
// the draw.
void draw_cockpit_scene(void)
{
	set_main_3d_view_for_gunship();
	draw_main_3d_scene_from_viewpoint(&main_vp);
}

// The outside scene is drawn first, the cockpit over it and the sight symbols last, so that each
// covers what lies behind it. The full panels win over the option for displays without panels, and
// a gunship of neither type gets the scene alone.
void draw_virtual_cockpit_view(void)
{
	draw_cockpit_scene();
	const window_3d &w = full_screen_3d_window;
	switch (global_options.gunship_type)
	{
		case COCKPIT_TYPE_FALXON:
			if (global_options.cockpit_panels)
			{
				draw_cockpit_frame();
				draw_falxon_virtual_cockpit_scene(0x1D480, 0);
				draw_falxon_virtual_cockpit_instruments(0xA0061);
			}
			else if (global_options.mfds_without_panels)
			{
				draw_falxon_mfd(68.0f, w.height - 68.0f, 0, 1, 0);
				draw_falxon_mfd(w.width - 68.0f, w.height - 68.0f, 0, 1, 1);
			}
			draw_falxon_hud();
			break;
		case COCKPIT_TYPE_DRASK:
			if (global_options.cockpit_panels)
			{
				draw_drask_cockpit_frame();
				draw_drask_virtual_cockpit_scene(0x1D680, 0);
				draw_drask_virtual_cockpit_instruments(0x2081D);
			}
			else if (global_options.mfds_without_panels)
			{
				draw_drask_mfd(92.0f, w.height - 69.0f, 0, 1);
				draw_drask_threat_warning_display(w.integer_width - 64, w.integer_height - 84);
			}
			draw_drask_hms();
			break;
		default:
			break;
	}
}

// Two centred lines near the bottom: the viewed entity's name, then its group's record.
void draw_view_information_line(entity *en)
{
	if (!en || !active_screen || !lock_screen(active_screen))
		return;
	const window_3d &w = full_screen_3d_window;
	const char *name = get_local_entity_string(en, STRING_TYPE_FULL_NAME);
	// Stays null unless the entity is flown by a player. The search then takes the first aircrew
	// member of sub type 0, and the loop stops as soon as one is found.
	entity *pilot = nullptr;
	if (get_local_entity_int_value(en, INT_TYPE_PLAYER))
		for (entity *p = get_local_entity_first_child(en, LIST_TYPE_AIRCREW); p && !pilot; p = get_local_entity_child_succ(p, LIST_TYPE_AIRCREW))
			if (get_local_entity_int_value(p, INT_TYPE_ENTITY_SUB_TYPE) == 0)
				pilot = p;
	char line[256];
	if (name && name[0])
	{
		std::snprintf(line, sizeof line, "%s", name);
		if (pilot)
		{
			const char *rank = get_front_end_record_functions().get_rank_name(get_local_entity_int_value(pilot, INT_TYPE_PILOT_RANK));
			const char *pilot_name = get_local_entity_string(pilot, STRING_TYPE_PILOTS_NAME);
			// The plain name is already in the line, and is replaced only when both rank and
			// pilot's name have text, so no empty brackets are shown.
			if (rank && rank[0] && pilot_name && pilot_name[0])
				std::snprintf(line, sizeof line, "%s (%s %s)", name, rank, pilot_name);
		}
		set_ui_font(get_local_entity_int_value(en, INT_TYPE_SIDE) == 1 ? 31 : 32);
		// The two lines stand at 11/12 and 23/24 of the window's lower bound: with y_max at 480
		// that is 440 and 460.
		draw_ui_font_string(line, (w.width - get_ui_font_string_width(line)) * 0.5f, w.y_max * 0.9166667f);
	}
	// The buffer is used again for the second line. Emptying it keeps the name from being drawn
	// twice when nothing below writes to it, as for an entity without a group.
	line[0] = 0;
	if (gametype == GAME_TYPE_NO_MENU_ENTRY || gametype == GAME_TYPE_SPECIAL)
	{
		if (pilot)
			std::snprintf(line, sizeof line, "Kills:%d", get_local_entity_int_value(pilot, INT_TYPE_KILLS));
	}
	else if (entity *group = get_local_entity_parent(en, LIST_TYPE_MEMBER))
	{
		const char *callsign = get_local_entity_string(group, STRING_TYPE_GROUP_CALLSIGN);
		int n = get_local_entity_int_value(en, INT_TYPE_IDENTIFY_HELICOPTER) && callsign && callsign[0]
			? std::snprintf(line, sizeof line, "Group '%s' ", callsign)
			: std::snprintf(line, sizeof line, "Group ");
		n += std::snprintf(line + n, sizeof line - n, "Kills:%d Losses:%d", get_local_entity_int_value(group, INT_TYPE_GROUP_KILLS),
			get_local_entity_int_value(group, INT_TYPE_GROUP_LOSSES));
		if (entity *task = get_local_entity_primary_task(en))
		{
			// n counts the characters the group text needed, which may be more than fitted, so it
			// is compared with the buffer's size before the task is added behind it.
			const char *task_name = get_local_entity_string(task, STRING_TYPE_FULL_NAME);
			if (task_name && task_name[0] && n < (int)sizeof line)
				std::snprintf(line + n, sizeof line - n, " Task:%s", task_name);
		}
	}
	if (line[0])
	{
		set_ui_font(25);
		draw_ui_font_string(line, (w.width - get_ui_font_string_width(line)) * 0.5f, w.y_max * 0.9583333f);
	}
	unlock_screen(active_screen);
}

// The demo's logo in the top-left corner over the camera's view.
void draw_demo_logo(void)
{
	const int index = get_graphics_file_index(GRAPHICS_FOLDER_COCKPITS, "LOGO", "RGA");
	const void *logo = index < 0 ? nullptr : get_graphics_file_data(index);
	if (!logo || !active_screen || !lock_screen(active_screen))
		return;
	draw_rgb_alpha_graphic(0.0f, 0.0f, (float)get_converted_graphic_width(logo), (float)get_converted_graphic_height(logo), logo);
	unlock_screen(active_screen);
}

// Replaces the head viewpoint that update_view left in main_vp with the camera's. Without a camera
// entity it falls back to the fixed view.
void draw_external_view(void)
{
	entity *camera = get_camera_entity();
	if (!camera)
	{
		draw_fixed_view();
		return;
	}
	get_local_entity_vec3d(camera, VEC3D_TYPE_POSITION, &main_vp.position);
	get_local_entity_attitude_matrix(camera, main_vp.attitude);
	const int camera_mode = get_local_entity_int_value(camera, INT_TYPE_CAMERA_MODE);
	// The gauges and lights change the model's visible parts, scales and lighting, so they are
	// brought up to date before the scene is drawn; the matching text is laid over it afterwards.
	if (camera_mode == CAMERA_MODE_WEAPON_LOADING)
	{
		update_weapon_loading_gauges();
		update_weapon_loading_lights();
	}
	set_main_3d_full_view(MAIN_3D_ENVIRONMENT_KIND_NORMAL, 2, 0);
	draw_main_3d_scene_from_viewpoint(&main_vp);
	if (camera_mode == CAMERA_MODE_WEAPON_LOADING)
		draw_weapon_loading_text();
	else if (camera_mode == CAMERA_MODE_DEBRIEFING)
	{
		// the deathmatch games show the pilots' kills instead of a debriefing
		if (gametype == GAME_TYPE_NO_MENU_ENTRY || gametype == GAME_TYPE_SPECIAL)
		{
			const pilot_draw_area area = {full_screen_3d_window.centre_x, full_screen_3d_window.y_min};
			draw_pilot_kills_table(&area);
		}
		else
			get_front_end_record_functions().draw_debriefing_page();
	}
	else if (!get_game_exit_display())
	{
		entity *viewed = get_external_view_entity();
		if (global_options.view_information_text)
			draw_view_information_line(viewed);
		// The overlay belongs to the player's own living gunship seen by the chase camera; any
		// other viewed entity or camera mode goes without it.
		if (global_options.external_view_hud && viewed && viewed == get_gunship_entity() && get_local_entity_int_value(viewed, INT_TYPE_ALIVE)
			&& camera_mode == CAMERA_MODE_CHASE)
			draw_gunship_hud_overlay();
	}
	if (gametype == GAME_TYPE_DEMO)
		draw_demo_logo();
}

void draw_resolution_overlay(void)
{
	// A reference, so the countdown at the end changes the window's own timer. One frame takes off
	// at most a second: a timer of 3 after a 5 second stall goes to 2, and the size remains
	// readable after a slow change of mode.
	float &timer = full_screen_3d_window.size_display_timer;
	if (timer <= 0.0f)
		return;
	char text[32];
	std::snprintf(text, sizeof text, "%dx%d", full_screen_3d_window.integer_width, full_screen_3d_window.integer_height);
	draw_overlay_text(30, text, 0.5f);
	timer = std::fmax(timer - std::fmin(delta_time, 1.0f), 0.0f);
}
}

// Indexed by view mode, so the order must follow the enum: 28 grid entries, three close-ups
// looking 20 degrees down (28 to 30), three level ones (31 to 33), then the external and fixed
// views, whose first field 0 marks them as outside the cockpit.
const view_mode_row view_mode_table[NUM_VIEW_MODES] = {
	VIEW_GRID_ROW(1, 0, UP40),
	VIEW_GRID_ROW(1, 1, UP20),
	VIEW_GRID_ROW(1, 2, 0.0f),
	VIEW_GRID_ROW(1, 3, DOWN20),
	{1, 2, 3, DOWN20, 0.0f},
	{1, 2, 3, DOWN20, 0.0f},
	{1, 2, 3, DOWN20, 0.0f},
	{1, 2, 3, 0.0f, 0.0f},
	{1, 2, 3, 0.0f, 0.0f},
	{1, 2, 3, 0.0f, 0.0f},
	{0, 2, 3, 0.0f, 0.0f},
	{0, 2, 3, 0.0f, 0.0f},
};

view_state view = {VIEW_MODE_FIXED, 0, 2, 3, 0.0f, 0.0f, {}, {}, {}, 1.0f, -1.0f, 0.0f};

int get_view_mode(void)
{
	return view.mode;
}

// Cockpit modes need a living gunship, the padlock also a target, and the external view a camera
// with something in its view list. The fixed view has no condition, which makes it the last
// resort. A number out of range is reported as fatal and refused.
int check_view_mode_available(int mode)
{
	if (mode < 0 || mode >= NUM_VIEW_MODES)
	{
		invalid_view_mode(mode);
		return 0;
	}
	if (mode <= VIEW_MODE_VIRTUAL_COCKPIT_PADLOCK)
	{
		entity *gunship = get_gunship_entity();
		if (!gunship || !get_local_entity_int_value(gunship, INT_TYPE_ALIVE))
			return 0;
		// each gunship has only its own close-up panels
		if (global_options.gunship_type == COCKPIT_TYPE_FALXON && (mode == VIEW_MODE_COCKPIT_PANEL_SPECIAL_DRASK_MFD || mode == VIEW_MODE_COCKPIT_PANEL_SPECIAL_DRASK_TWD))
			return 0;
		if (global_options.gunship_type == COCKPIT_TYPE_DRASK
			&& (mode == VIEW_MODE_COCKPIT_PANEL_SPECIAL_FALXON_LHS_MFD || mode == VIEW_MODE_COCKPIT_PANEL_SPECIAL_FALXON_RHS_MFD))
			return 0;
		return mode != VIEW_MODE_VIRTUAL_COCKPIT_PADLOCK || get_gunship_target();
	}
	if (mode == VIEW_MODE_EXTERNAL)
	{
		entity *camera = get_camera_entity();
		return camera && get_local_entity_first_child(camera, LIST_TYPE_VIEW);
	}
	return 1;
}

// Does only the cleaning up a mode needs, which is closing the weapon loading camera. It leaves
// view.mode as it is, so enter_view_mode has to follow.
void leave_view_mode(int mode)
{
	if (mode < 0 || mode >= NUM_VIEW_MODES)
	{
		invalid_view_mode(mode);
		return;
	}
	if (mode == VIEW_MODE_EXTERNAL)
		if (entity *camera = get_camera_entity())
			if (get_local_entity_int_value(camera, INT_TYPE_CAMERA_MODE) == CAMERA_MODE_WEAPON_LOADING)
				leave_weapon_loading_camera(camera);
}

// Makes no test of availability; set_view_mode does that before calling it.
void enter_view_mode(int mode)
{
	if (mode < 0 || mode >= NUM_VIEW_MODES)
	{
		invalid_view_mode(mode);
		return;
	}
	const view_mode_row &r = view_mode_table[mode];
	view.mode = mode;
	view.cockpit_view = r.cockpit_view;
	view.row = r.row;
	view.column = r.column;
	// Grid and close-up modes take their head angles from the table. The virtual cockpit and
	// padlock keep the present angles, so the head starts turning from where the panel view was
	// looking instead of jumping to the centre.
	if (mode < VIEW_MODE_VIRTUAL_COCKPIT)
	{
		view.head_heading = r.heading;
		view.head_pitch = r.pitch;
	}
}

// The check comes first, so a refused mode leaves the current view untouched. The old mode must be
// left before entering the new one, since entering overwrites view.mode.
int set_view_mode(int mode)
{
	if (!check_view_mode_available(mode))
		return 0;
	leave_view_mode(view.mode);
	enter_view_mode(mode);
	return 1;
}

int get_view_inside_cockpit(void)
{
	return view.mode >= 0 && view.mode < NUM_VIEW_MODES && view_mode_table[view.mode].cockpit_view;
}

// Compares squared angular distances over the 28 grid modes only, never a close-up; on a tie the
// lower mode stays. Heading 0.4 and pitch 0.1 lie nearest to 30 degrees left and level, which is
// row 2, column 2, mode 16.
int get_closest_cockpit_view_mode(float heading, float pitch)
{
	float best = 1.0e9f;
	int mode = VIEW_MODE_COCKPIT_PANEL_LEVEL_AHEAD;
	for (int m = 0; m < NUM_COCKPIT_GRID_VIEW_MODES; m++)
	{
		const float dh = heading - view_mode_table[m].heading, dp = pitch - view_mode_table[m].pitch;
		const float d = dh * dh + dp * dp;
		if (d < best)
		{
			best = d;
			mode = m;
		}
	}
	return mode;
}

// Rebuilt from the gunship's position and attitude at each call, so turns don't add up from one
// call to the next. The eye's offset is turned into world axes, then the view is turned by heading
// and after that by pitch.
void get_pilot_head_viewpoint(void)
{
	entity *gunship = get_gunship_entity();
	if (!gunship)
	{
		set_map_centre_viewpoint();
		return;
	}
	viewpoint &vp = view.head_viewpoint;
	vec3d position;
	get_local_entity_vec3d(gunship, VEC3D_TYPE_POSITION, &position);
	get_local_entity_attitude_matrix(gunship, vp.attitude);
	const vec3d eye = global_options.gunship_type == COCKPIT_TYPE_DRASK ? vec3d{0.0f, -0.86575f, 1.252f} : vec3d{0.0f, -1.2705f, 1.2325f};
	vec3d offset;
	multiply_matrix3x3_vec3d(&offset, vp.attitude, &eye);
	vp.position = {position.x + offset.x, position.y + offset.y, position.z + offset.z};
	matrix3x3 turn;
	// Row 1 of the attitude is the up axis. It is the axis of this turn and stays as it is, so
	// just the side and forward rows are rotated.
	vec3d axis = {vp.attitude[1][0], vp.attitude[1][1], vp.attitude[1][2]};
	get_arbitrary_rotation_matrix(turn, &axis, view.head_heading);
	for (int row : {0, 2})
	{
		const vec3d v = {vp.attitude[row][0], vp.attitude[row][1], vp.attitude[row][2]};
		vec3d r;
		multiply_matrix3x3_vec3d(&r, turn, &v);
		vp.attitude[row][0] = r.x, vp.attitude[row][1] = r.y, vp.attitude[row][2] = r.z;
	}
	// The side axis is read after the heading turn, so the head nods about its own side axis.
	// Taken earlier, it would roll the view when looking to the left or right.
	axis = {vp.attitude[0][0], vp.attitude[0][1], vp.attitude[0][2]};
	get_arbitrary_rotation_matrix(turn, &axis, view.head_pitch);
	for (int row : {1, 2})
	{
		const vec3d v = {vp.attitude[row][0], vp.attitude[row][1], vp.attitude[row][2]};
		vec3d r;
		multiply_matrix3x3_vec3d(&r, turn, &v);
		vp.attitude[row][0] = r.x, vp.attitude[row][1] = r.y, vp.attitude[row][2] = r.z;
	}
}

// Overwrites the head angles, and leaves them centred when the target is null. The head viewpoint
// is left at the centred direction, so get_pilot_head_viewpoint must run again before the new
// angles show.
void point_pilot_head_at_target(entity *target)
{
	view.head_heading = 0.0f;
	view.head_pitch = 0.0f;
	get_pilot_head_viewpoint();
	if (!target)
		return;
	vec3d point;
	get_entity_target_point(target, &point);
	const viewpoint &vp = view.head_viewpoint;
	const vec3d d = {point.x - vp.position.x, point.y - vp.position.y, point.z - vp.position.z};
	entity *gunship = get_gunship_entity();
	matrix3x3 attitude;
	if (gunship)
		get_local_entity_attitude_matrix(gunship, attitude);
	else
		get_identity_matrix3x3(attitude);
	vec3d local;
	// The transposed attitude undoes the gunship's rotation, giving the direction in its own axes:
	// x to the side, y up, z forward.
	multiply_transpose_matrix3x3_vec3d(&local, attitude, &d);
	// The minus turns x to the right into a heading positive to the left: a target at x = 1, z = 1
	// gives -0.785, which is 45 degrees right. The limits below hold the head at 90 degrees for a
	// target behind.
	const float heading = -std::atan2(local.x, local.z);
	const float pitch = std::atan2(local.y, std::sqrt(local.x * local.x + local.z * local.z));
	view.head_heading = std::fmin(std::fmax(heading, -1.570796326795f), 1.570796326795f);
	view.head_pitch = std::fmin(std::fmax(pitch, -0.3490658503988889f), 0.6981317007977778f);
}

entity *get_view_mode_entity(void)
{
	if (view.mode <= VIEW_MODE_VIRTUAL_COCKPIT_PADLOCK)
		return get_gunship_entity();
	if (view.mode == VIEW_MODE_EXTERNAL)
		return get_external_view_entity();
	return nullptr;
}

// The array is static and filled anew at each call, so the pointer stays valid but its contents
// change with the next call. The order is what its reader relies on.
const int *get_view_control_key_states(void)
{
	static int states[10];
	const view_key_state &k = view.keys;
	const int values[10] = {k.head_left, k.hat_left, k.head_right, k.hat_right, k.head_down, k.hat_down, k.head_up, k.hat_up, k.camera_comma,
		k.camera_full_stop};
	for (int i = 0; i < 10; i++)
		states[i] = values[i];
	return states;
}

// Each direction covers 90 degrees about its centre: 9000 is right, 31499 still left and 31500 up
// again. The pressed and released flags last until the next call, and moving from one direction
// straight to another sets neither.
void set_view_hat_value(int value)
{
	view_key_state &k = view.keys;
	// Read before the flags change; the press and release below come from comparing it with the
	// new state.
	const int was_centred = k.hat_centred;
	k.hat_up = k.hat_down = k.hat_left = k.hat_right = 0;
	if (value < 0 || value == 0xFFFF)
		k.hat_centred = 1;
	else
	{
		k.hat_centred = 0;
		if (value < 4500 || value >= 31500)
			k.hat_up = 1;
		else if (value < 13500)
			k.hat_right = 1;
		else if (value < 22500)
			k.hat_down = 1;
		else
			k.hat_left = 1;
	}
	k.hat_just_pressed = was_centred && !k.hat_centred;
	k.hat_just_released = !was_centred && k.hat_centred;
}

// Sets up the fixed view first, so a valid mode stands if the others are refused. With a gunship
// it then tries the cockpit, otherwise the external view with the camera's cinematic and auto edit
// actions.
void initialise_views(void)
{
	view.row = 2;
	view.column = 3;
	set_map_centre_viewpoint();
	initialise_fixed_view();
	view.mode = VIEW_MODE_FIXED;
	view.cockpit_view = 0;
	if (get_gunship_entity())
		set_view_mode(VIEW_MODE_COCKPIT_PANEL_LEVEL_AHEAD);
	else if (set_view_mode(VIEW_MODE_EXTERNAL))
	{
		entity *camera = get_camera_entity();
		notify_local_entity(SET_CAMERA_ACTION, camera, nullptr, (int)CAMERA_ACTION_CINEMATIC);
		notify_local_entity(SET_CAMERA_ACTION, camera, nullptr, (int)CAMERA_ACTION_AUTO_EDIT);
	}
	else
		set_view_mode(VIEW_MODE_FIXED);
	view.keys = {};
	// Starting as centred keeps the first update from seeing a release. From zero, a centred hat
	// would count as just released and switch a cockpit view to the padlock or the nearest panel.
	view.keys.hat_centred = 1;
	push_event_overlay(set_view_mode_events, "view mode events");
}

void deinitialise_views(void)
{
	pop_event_set(set_view_mode_events);
}

// The hat is read first, as it may change the mode; then the mode moves its head or drifting eye;
// the viewpoint comes last, so it shows this update's angles and not the previous ones.
void update_view(void)
{
	update_joystick_hat();
	if (view.mode >= 0 && view.mode <= VIEW_MODE_VIRTUAL_COCKPIT_PADLOCK)
	{
		// Pressing the hat moves any cockpit mode to the virtual cockpit. Letting it go chooses
		// the padlock when there is a target, or else the panel view nearest to where the head
		// points.
		if (view.keys.hat_just_pressed)
			set_view_mode(VIEW_MODE_VIRTUAL_COCKPIT);
		else if (view.keys.hat_just_released)
		{
			if (get_gunship_target())
				set_view_mode(VIEW_MODE_VIRTUAL_COCKPIT_PADLOCK);
			else
				set_view_mode(get_closest_cockpit_view_mode(view.head_heading, view.head_pitch));
		}
	}
	// Reads view.mode again, so a mode chosen by the hat just above takes effect in this same
	// update.
	switch (view.mode)
	{
		case VIEW_MODE_VIRTUAL_COCKPIT:
			turn_head_in_virtual_cockpit();
			break;
		case VIEW_MODE_VIRTUAL_COCKPIT_PADLOCK:
			update_padlock();
			break;
		case VIEW_MODE_FIXED:
			update_fixed_view();
			break;
		default:
			if (view.mode < 0 || view.mode >= NUM_VIEW_MODES)
				invalid_view_mode(view.mode);
			break;
	}
	get_pilot_head_viewpoint();
	main_vp = view.head_viewpoint;
}

// The factor is about 1/32767, so a random value from 0 to 32767 spreads over the whole map. The
// height comes last because it needs the chosen x and z.
void initialise_fixed_view(void)
{
	view.fixed_direction_x = 1.0f;
	view.fixed_direction_z = -1.0f;
	const float r1 = (float)get_random_value() * 3.05185e-05f;
	const float r2 = (float)get_random_value() * 3.05185e-05f;
	view.fixed_position.z = minimum_map_z + r1 * (maximum_map_z - minimum_map_z);
	view.fixed_position.x = minimum_map_x + r2 * (maximum_map_x - minimum_map_x);
	view.fixed_position.y = get_terrain_elevation(view.fixed_position.x, view.fixed_position.z, nullptr) + FIXED_VIEW_HEIGHT;
}

void update_fixed_view(void)
{
	vec3d &p = view.fixed_position;
	p.x += view.fixed_direction_x * FIXED_VIEW_SPEED * delta_time;
	p.z += view.fixed_direction_z * FIXED_VIEW_SPEED * delta_time;
	// Turns back only when past the edge and still moving outward. Without the second test, a
	// point still outside after turning would be reversed again at the next update and could hang
	// at the edge.
	if (p.x < minimum_map_x && view.fixed_direction_x < 0.0f)
		view.fixed_direction_x = 1.0f;
	else if (p.x > maximum_map_x && view.fixed_direction_x > 0.0f)
		view.fixed_direction_x = -1.0f;
	if (p.z < minimum_map_z && view.fixed_direction_z < 0.0f)
		view.fixed_direction_z = 1.0f;
	else if (p.z > maximum_map_z && view.fixed_direction_z > 0.0f)
		view.fixed_direction_z = -1.0f;
	// The terrain is asked only for points within the map; just past an edge the eye keeps its
	// last height until it returns.
	if (p.x >= minimum_map_x && p.x <= maximum_map_x && p.z >= minimum_map_z && p.z <= maximum_map_z)
		p.y = get_terrain_elevation(p.x, p.z, nullptr) + FIXED_VIEW_HEIGHT;
}

void draw_fixed_view(void)
{
	viewpoint vp;
	vp.position = view.fixed_position;
	// Looks along the drift, 10 degrees down. The starting direction of 1, -1 gives a heading of
	// 2.356, or 135 degrees.
	get_3d_transformation_matrix(vp.attitude, std::atan2(view.fixed_direction_x, view.fixed_direction_z), -0.17453292f, 0.0f);
	set_main_3d_full_view(MAIN_3D_ENVIRONMENT_KIND_NORMAL, 2, 0);
	draw_main_3d_scene_from_viewpoint(&vp);
	// the frame's sounds are heard from where it was seen
	main_vp = vp;
}

// Zero gives the paused text and 2 gives "x2"; normal speed, 1, gives an empty string, which
// draw_overlay_text skips. The buffer needs room for at least one character and is returned for
// direct use as an argument.
const char *get_time_acceleration_overlay_text(int acceleration, char *buffer, int size)
{
	if (acceleration == 0)
		std::snprintf(buffer, size, "Paused");
	else if (acceleration > 1)
		std::snprintf(buffer, size, "x%d", acceleration);
	else
		buffer[0] = 0;
	return buffer;
}

void draw_view(void)
{
	// Clears the mark on each entity of the update list before anything is drawn, so marks from
	// the last frame can't count for this one.
	if (entity *update = get_update_entity())
		for (entity *en = get_local_entity_first_child(update, LIST_TYPE_UPDATE); en; en = get_local_entity_child_succ(en, LIST_TYPE_UPDATE))
			set_local_entity_int_value(en, INT_TYPE_OBJECT_DRAWN_ONCE_THIS_FRAME, 0);
	const int mode = view.mode;
	if (mode < 0 || mode >= NUM_VIEW_MODES)
		invalid_view_mode(mode);
	else if (mode < VIEW_MODE_COCKPIT_PANEL_SPECIAL_FALXON_LHS_MFD || mode == VIEW_MODE_COCKPIT_PANEL_SPECIAL_DRASK_TWD)
	{
		draw_cockpit_scene();
		draw_cockpit_panel(mode);
	}
	else if (mode < VIEW_MODE_COCKPIT_PANEL_SPECIAL_DRASK_TWD)
	{
		// The display close-ups draw the outside scene only in a wide window; otherwise the panel
		// is drawn alone. The fourth close-up was already taken by the branch above.
		if (full_screen_3d_window.wide)
			draw_cockpit_scene();
		draw_cockpit_panel(mode);
	}
	else if (mode <= VIEW_MODE_VIRTUAL_COCKPIT_PADLOCK)
		draw_virtual_cockpit_view();
	else if (mode == VIEW_MODE_EXTERNAL)
		draw_external_view();
	else
		draw_fixed_view();

	char text[32];
	draw_overlay_text(30, get_time_acceleration_overlay_text(get_time_acceleration(), text, sizeof text), -1.0f);
	if (is_message_area_active())
	{
		// The messages go to the main screen, which may not be the active one, so the active
		// screen is kept and put back. The inner block restores the clip and origin before that
		// switch.
		screen *previous = active_screen;
		set_active_screen(main_screen);
		if (lock_screen(main_screen))
		{
			whole_screen_drawing whole(main_screen);
			draw_message_area();
			unlock_screen(main_screen);
		}
		set_active_screen(previous);
	}
	draw_resolution_overlay();
	draw_force_time_limit_countdown();
}
