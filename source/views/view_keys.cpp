// The view keys: cockpit look directions, the head, the panels, the display size, the
// camera's actions and four display options.

#include "engine/input/events.h"
#include "engine/platform/scan_codes.h"
#include "source/cockpits/cockpits.h"
#include "source/entity/mobile/aircraft/helicop/helicop.h"
#include "source/entity/special/camera/camera.h"
#include "source/entity/system/entity.h"
#include "source/global_options.h"
#include "source/views/views.h"
#include "source/view3d/view3d_window.h"

namespace
{
// Ties keys to handlers and turns key events into changes of view, options or camera. The
// functions that set events register the handlers; a handler then reads the key from the event,
// and the arrow handlers reduce it to one of four directions shared by stepping, jumping to an
// edge and turning the head. Cockpit look directions form a grid of rows and columns, and a cell's
// number, row times columns plus column, is the view mode itself. Head and camera keys only record
// in view.keys whether they are down, while camera actions go to the camera entity as messages.
constexpr float RESOLUTION_OVERLAY_SECONDS = 3.0f;

int clamp(int value, int low, int high)
{
	return value < low ? low : value > high ? high : value;
}

// Arrow keys and the numeric pad's arrows: left, right, up, down.
struct direction_key
{
	// Rows count downwards and columns to the right, so up is a row delta of -1.
	int row_delta, column_delta;
};
// The order is fixed by direction_of_key, which returns an index into this table; the flag list in
// head_view_key follows it too.
const direction_key directions[4] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};

int direction_of_key(int key)
{
	switch (key)
	{
		case KEY_LEFT_ARROW:
		case KEY_NUMPAD_4:
			return 0;
		case KEY_RIGHT_ARROW:
		case KEY_NUMPAD_6:
			return 1;
		case KEY_UP_ARROW:
		case KEY_NUMPAD_8:
			return 2;
		// Down is the remaining case, so an unlisted key would also count as down. The handlers
		// that use this are registered for arrow and pad keys only.
		default:
			return 3;
	}
}

// Moves one cell from the current look direction; at the border the same cell is chosen again.
void step_view_key(input_event *event)
{
	const direction_key &d = directions[direction_of_key(event->key)];
	set_view_mode(get_cockpit_view_mode_step(d.row_delta, d.column_delta));
}

// Goes to the outermost cell in the key's direction and keeps the other coordinate.
void edge_view_key(input_event *event)
{
	const direction_key &d = directions[direction_of_key(event->key)];
	set_view_mode(get_cockpit_view_mode_edge(d.row_delta, d.column_delta));
}

// Registered for either key state, so it runs on the press and on the release, and the release is
// what clears the flag.
void head_view_key(input_event *event)
{
	const int down = event->state == KEY_STATE_DOWN;
	// Only a press changes the mode, and only from modes numbered up to the padlock view. From a
	// later mode the flag is still recorded but the view stays.
	if (down && view.mode <= VIEW_MODE_VIRTUAL_COCKPIT_PADLOCK)
		set_view_mode(VIEW_MODE_VIRTUAL_COCKPIT);
	// Left, right, up, down, as in directions.
	int *flags[4] = {&view.keys.head_left, &view.keys.head_right, &view.keys.head_up, &view.keys.head_down};
	*flags[direction_of_key(event->key)] = down;
}

// Ends looking around with the head: with a target the view locks on to it, otherwise it settles
// on the fixed cockpit view nearest to where the head points.
void left_alt_released(input_event *)
{
	// Letting go of Alt in another mode must not change the view, since Alt is also part of other
	// key combinations.
	if (view.mode != VIEW_MODE_VIRTUAL_COCKPIT)
		return;
	entity *gunship = get_gunship_entity();
	// Without a gunship there is no target to ask for, and the nearest fixed view is taken.
	if (gunship && get_local_entity_parent(gunship, LIST_TYPE_TARGET))
		set_view_mode(VIEW_MODE_VIRTUAL_COCKPIT_PADLOCK);
	else
		set_view_mode(get_closest_cockpit_view_mode(view.head_heading, view.head_pitch));
}

// Serves two keys: whatever is not the comma sets the full stop's flag. Like the head keys it
// needs both press and release.
void camera_flag_key(input_event *event)
{
	(event->key == KEY_COMMA ? view.keys.camera_comma : view.keys.camera_full_stop) = event->state == KEY_STATE_DOWN;
}

void f1_key(input_event *)
{
	set_view_mode(VIEW_MODE_COCKPIT_PANEL_LEVEL_AHEAD);
}

void f2_key(input_event *)
{
	set_view_mode(VIEW_MODE_COCKPIT_PANEL_DOWN20_AHEAD);
}

void toggle_cockpit_graphics_key(input_event *)
{
	// Flips the lowest bit, so an option held as 0 or 1 changes to the other value.
	global_options.cockpit_panels ^= 1;
}

void toggle_overlaid_mfds_key(input_event *)
{
	global_options.mfds_without_panels ^= 1;
}

void toggle_external_view_hud_key(input_event *)
{
	global_options.external_view_hud ^= 1;
}

void toggle_view_info_line_key(input_event *)
{
	global_options.view_information_text ^= 1;
}

// Besides the size it switches both panel options on, whatever they were; unlike display_size_key
// it does not start the size display.
void small_display_key(input_event *)
{
	set_3d_resolution(640.0f, 480.0f);
	global_options.cockpit_panels = 1;
	global_options.mfds_without_panels = 1;
}

// Each key works as a toggle: the first press shows its panel and a second press, with that panel
// still showing, goes back. Registered for F3 and F4, so not F3 means F4.
void special_panel_key(input_event *event)
{
	const int f3 = event->key == KEY_F3;
	switch (global_options.gunship_type)
	{
		case COCKPIT_TYPE_FALXON:
		{
			const int panel = f3 ? VIEW_MODE_COCKPIT_PANEL_SPECIAL_FALXON_LHS_MFD : VIEW_MODE_COCKPIT_PANEL_SPECIAL_FALXON_RHS_MFD;
			// Both keys return to the same view here. F4 pressed while the F3 panel shows goes
			// straight to the other panel.
			set_view_mode(view.mode == panel ? VIEW_MODE_COCKPIT_PANEL_DOWN20_AHEAD : panel);
			break;
		}
		case COCKPIT_TYPE_DRASK:
		{
			const int panel = f3 ? VIEW_MODE_COCKPIT_PANEL_SPECIAL_DRASK_MFD : VIEW_MODE_COCKPIT_PANEL_SPECIAL_DRASK_TWD;
			// Here the way back depends on the key: F3 returns to the view 20 down, F4 to the
			// level one.
			const int back = f3 ? VIEW_MODE_COCKPIT_PANEL_DOWN20_AHEAD : VIEW_MODE_COCKPIT_PANEL_LEVEL_AHEAD;
			set_view_mode(view.mode == panel ? back : panel);
			break;
		}
		// Other gunship types have no special panels, and the keys do nothing.
		default:
			break;
	}
}

void display_size_key(input_event *event)
{
	if (event->key == KEY_F3)
		step_3d_resolution_down();
	else
		step_3d_resolution_up();
	// The step has already started the timer with its own constant, which is equal at present; for
	// these keys the value written here is the one that counts.
	full_screen_3d_window.size_display_timer = RESOLUTION_OVERLAY_SECONDS;
}

// One row per key combination. The table drives both the registration and the lookup on a press,
// so a new action needs only a new row.
struct camera_action_key
{
	int key, modifier, action;
};
const camera_action_key camera_action_keys[] = {
	{KEY_F5, MODIFIER_NONE, CAMERA_ACTION_VIEW_PLAYER},
	{KEY_F5, MODIFIER_LEFT_SHIFT, CAMERA_ACTION_VIEW_PLAYER_TARGET},
	{KEY_F6, MODIFIER_NONE, CAMERA_ACTION_VIEW_NEXT_FORCE},
	{KEY_F6, MODIFIER_LEFT_SHIFT, CAMERA_ACTION_VIEW_PREVIOUS_FORCE},
	{KEY_F6, MODIFIER_LEFT_CONTROL, CAMERA_ACTION_TOGGLE_SIDE},
	{KEY_F7, MODIFIER_NONE, CAMERA_ACTION_VIEW_NEXT_OBJECT},
	{KEY_F7, MODIFIER_LEFT_SHIFT, CAMERA_ACTION_VIEW_PREVIOUS_OBJECT},
	{KEY_F7, MODIFIER_LEFT_CONTROL, CAMERA_ACTION_VIEW_NEAREST_OBJECT},
	{KEY_F9, MODIFIER_NONE, CAMERA_ACTION_CHASE},
	{KEY_F9, MODIFIER_LEFT_SHIFT, CAMERA_ACTION_RESET_CHASE_POSITION},
	{KEY_F9, MODIFIER_LEFT_CONTROL, CAMERA_ACTION_TOGGLE_CHASE_AUTO_ROTATE},
	{KEY_F9, MODIFIER_LEFT_ALT, CAMERA_ACTION_TOGGLE_CHASE_LOCK_ROTATE},
	{KEY_F10, MODIFIER_NONE, CAMERA_ACTION_FLY_BY},
	{KEY_F10, MODIFIER_LEFT_SHIFT, CAMERA_ACTION_DROP},
	{KEY_F11, MODIFIER_NONE, CAMERA_ACTION_AUTO_EDIT},
	{KEY_F11, MODIFIER_LEFT_SHIFT, CAMERA_ACTION_CINEMATIC},
};

void camera_action_key_pressed(input_event *event)
{
	// With no camera entity the key press is dropped.
	entity *camera = get_camera_entity();
	if (!camera)
		return;
	for (const camera_action_key &k : camera_action_keys)
		if (k.key == event->key && k.modifier == event->modifier)
			notify_local_entity(SET_CAMERA_ACTION, camera, nullptr, k.action);
}

// The order of keys does not matter, because the handlers work out the direction from the event's
// key. The three modifiers must differ, or one key and modifier pair would be given two handlers.
void set_arrow_events(const int keys[4], int step_modifier, int edge_modifier, int head_modifier)
{
	for (int i = 0; i < 4; i++)
	{
		set_event(keys[i], step_modifier, KEY_STATE_DOWN, step_view_key);
		set_event(keys[i], edge_modifier, KEY_STATE_DOWN, edge_view_key);
	}
	for (int i = 0; i < 4; i++)
		set_event(keys[i], head_modifier, KEY_STATE_EITHER, head_view_key);
}

// The subset of the view keys the demo uses for the head and camera flags; set_view_mode_events
// registers the same pairs itself.
void set_head_and_camera_flag_events(void)
{
	static const int arrows[4] = {KEY_LEFT_ARROW, KEY_RIGHT_ARROW, KEY_UP_ARROW, KEY_DOWN_ARROW};
	for (int key : arrows)
		set_event(key, MODIFIER_LEFT_ALT, KEY_STATE_EITHER, head_view_key);
	set_event(KEY_COMMA, MODIFIER_LEFT_ALT, KEY_STATE_EITHER, camera_flag_key);
	set_event(KEY_FULL_STOP, MODIFIER_LEFT_ALT, KEY_STATE_EITHER, camera_flag_key);
}

void set_camera_action_events(bool demo)
{
	// The demo leaves out plain F5 alone; F5 with left Shift stays.
	for (const camera_action_key &k : camera_action_keys)
		if (!demo || !(k.key == KEY_F5 && k.modifier == MODIFIER_NONE))
			set_event(k.key, k.modifier, KEY_STATE_DOWN, camera_action_key_pressed);
}
}

// Each axis is clamped separately, so the result is a valid cell while the deltas move past a
// border: up from row 0 stays in row 0. Row 1, column 2 gives NUM_COCKPIT_VIEW_COLUMNS + 2.
int get_cockpit_view_mode_step(int row_delta, int column_delta)
{
	const int row = clamp(view.row + row_delta, 0, NUM_COCKPIT_VIEW_ROWS - 1);
	const int column = clamp(view.column + column_delta, 0, NUM_COCKPIT_VIEW_COLUMNS - 1);
	return row * NUM_COCKPIT_VIEW_COLUMNS + column;
}

// Only the signs count, and zero keeps the current row or column. A left key in row 1 gives row 1,
// column 0.
int get_cockpit_view_mode_edge(int row_sign, int column_sign)
{
	const int row = row_sign < 0 ? 0 : row_sign > 0 ? NUM_COCKPIT_VIEW_ROWS - 1 : view.row;
	const int column = column_sign < 0 ? 0 : column_sign > 0 ? NUM_COCKPIT_VIEW_COLUMNS - 1 : view.column;
	return row * NUM_COCKPIT_VIEW_COLUMNS + column;
}

void set_view_mode_events(void)
{
	static const int arrows[4] = {KEY_LEFT_ARROW, KEY_RIGHT_ARROW, KEY_UP_ARROW, KEY_DOWN_ARROW};
	set_arrow_events(arrows, MODIFIER_LEFT_CONTROL, MODIFIER_LEFT_SHIFT, MODIFIER_LEFT_ALT);
	// The key is its own modifier here: the event is Alt being released, which ends the head
	// movement begun by Alt and an arrow.
	set_event(KEY_LEFT_ALT, MODIFIER_LEFT_ALT, KEY_STATE_UP, left_alt_released);
	set_event(KEY_COMMA, MODIFIER_LEFT_ALT, KEY_STATE_EITHER, camera_flag_key);
	set_event(KEY_FULL_STOP, MODIFIER_LEFT_ALT, KEY_STATE_EITHER, camera_flag_key);
	set_event(KEY_F1, MODIFIER_NONE, KEY_STATE_DOWN, f1_key);
	set_event(KEY_F1, MODIFIER_LEFT_CONTROL, KEY_STATE_DOWN, toggle_cockpit_graphics_key);
	set_event(KEY_F1, MODIFIER_LEFT_SHIFT, KEY_STATE_DOWN, small_display_key);
	set_event(KEY_F2, MODIFIER_NONE, KEY_STATE_DOWN, f2_key);
	set_event(KEY_F2, MODIFIER_LEFT_CONTROL, KEY_STATE_DOWN, toggle_overlaid_mfds_key);
	set_event(KEY_F3, MODIFIER_NONE, KEY_STATE_DOWN, special_panel_key);
	set_event(KEY_F4, MODIFIER_NONE, KEY_STATE_DOWN, special_panel_key);
	set_event(KEY_F3, MODIFIER_LEFT_CONTROL, KEY_STATE_DOWN, display_size_key);
	set_event(KEY_F4, MODIFIER_LEFT_CONTROL, KEY_STATE_DOWN, display_size_key);
	// The two Alt combinations registered after this, F5 and F7, are not in the camera table, so
	// they do not collide with it.
	set_camera_action_events(false);
	set_event(KEY_F5, MODIFIER_LEFT_ALT, KEY_STATE_DOWN, toggle_external_view_hud_key);
	set_event(KEY_F7, MODIFIER_LEFT_ALT, KEY_STATE_DOWN, toggle_view_info_line_key);
}

// Gives the pad the same three modifiers and handlers as the arrow keys, so both can be used side
// by side.
void set_numpad_cockpit_view_events(void)
{
	static const int pad[4] = {KEY_NUMPAD_4, KEY_NUMPAD_6, KEY_NUMPAD_8, KEY_NUMPAD_2};
	set_arrow_events(pad, MODIFIER_LEFT_CONTROL, MODIFIER_LEFT_SHIFT, MODIFIER_LEFT_ALT);
}

void push_numpad_cockpit_view_events(void)
{
	// The function doubles as the name of the set: removal passes the same pointer, so the two
	// must stay in step.
	push_event_overlay(set_numpad_cockpit_view_events, "numpad cockpit view events");
}

void pop_numpad_cockpit_view_events(void)
{
	// wherever it sits: the exit question's keys may stand above it
	remove_event_set(set_numpad_cockpit_view_events);
}

// Has no stepping, panel or cockpit option keys. The release of Alt is not registered either, so
// after a head key the view stays in the virtual cockpit when Alt is let go.
void set_demo_view_mode_events(void)
{
	set_head_and_camera_flag_events();
	set_event(KEY_F3, MODIFIER_LEFT_CONTROL, KEY_STATE_DOWN, display_size_key);
	set_event(KEY_F4, MODIFIER_LEFT_CONTROL, KEY_STATE_DOWN, display_size_key);
	set_camera_action_events(true);
	set_event(KEY_F7, MODIFIER_LEFT_ALT, KEY_STATE_DOWN, toggle_view_info_line_key);
}
