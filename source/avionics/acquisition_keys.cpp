/*
 * Turns avionics key events into queued presses and held flags, then turns those into changes to
 * the radars, the optical sensor and target selection. The handlers just write to
 * pending_key_presses; an update function later takes the counts, which clears them, or reads the
 * held flags to slew. Each update function works through the keys in a fixed order, so different
 * keys pressed between two updates are not applied in the order typed. The remaining functions act
 * at once on the system that target_acquisition_system names, on the player's view, or on the
 * gunship entity's shared flags.
 */
#include "source/avionics/acquisition_keys.h"

#include "engine/input/events.h"
#include "engine/system/fatal.h"
#include "engine/system/timing.h"
#include "source/avionics/helmet_sight.h"
#include "source/entity/mobile/aircraft/helicop/helicop.h"
#include "source/entity/system/entity.h"
#include "source/global/player_view.h"

namespace
{
constexpr float pi = 3.1415927f;
// The ground scan's edges, datum plus or minus half the arc, stay within 45 degrees either side of
// the nose.
constexpr float ground_radar_limit = pi / 4.0f;
constexpr int padlock_view_mode = 33;

// The steps compare the stored value with these exact floats; one off the list stays.
const float ground_radar_arcs[] = {pi / 12.0f, pi / 6.0f, pi / 4.0f, pi / 3.0f, pi / 2.0f};
// 30, 45, 60, 90 and 180 degrees, then the full circle, which update_air_radar_keys treats
// specially because it also sets the sweep direction. Entries must stay in ascending order for
// step_up and step_down.
const float air_radar_arcs[] = {pi / 6.0f, pi / 4.0f, pi / 3.0f, pi / 2.0f, pi, radar_full_circle};
constexpr int number_of_ground_radar_arcs = (int)(sizeof(ground_radar_arcs) / sizeof(ground_radar_arcs[0]));
constexpr int number_of_air_radar_arcs = (int)(sizeof(air_radar_arcs) / sizeof(air_radar_arcs[0]));

// Column order of slew_rates. These values are also the speed argument that callers pass to
// get_eo_slew_rate.
enum slew_speeds
{
	SLEW_PLAIN,
	SLEW_ALT,
	SLEW_SHIFT,
	NUM_SLEW_SPEEDS
};

// Radians per second, a row for each field of view index, the narrowest first. In each row left
// alt is a fifth of the plain speed and left shift four times it: row 0 is 0.25, 0.05 and 1 degree
// a second, row 2 is 20, 4 and 80.
const float slew_rates[3][NUM_SLEW_SPEEDS] = {
	{0.0043633f, 0.00087266f, 0.0174533f},
	{0.0436332f, 0.0087266f, 0.1745329f},
	{0.3490659f, 0.0698132f, 1.3962634f},
};

float step_up(const float *list, int n, float value)
{
	// Stops before the last entry, so a value already at the top finds no match and comes back
	// unchanged.
	for (int i = 0; i < n - 1; i++)
		if (list[i] == value)
			return list[i + 1];
	return value;
}

float step_down(const float *list, int n, float value)
{
	// Starts at the second entry, so the lowest value has nothing below it and comes back
	// unchanged.
	for (int i = 1; i < n; i++)
		if (list[i] == value)
			return list[i - 1];
	return value;
}

float clamp(float v, float low, float high)
{
	return v < low ? low : v > high ? high : v;
}

// ---- the handlers ----

void count(int key, int modifier)
{
	pending_key_presses.count[key][modifier]++;
}

// Down: held and one press; any other state lets go without counting.
void hold(input_event *event, int key, int modifier)
{
	// The slot belongs to one key and one modifier, so plain and shift are tracked apart and
	// get_held_step can rank them when both are set.
	if (event->state == KEY_STATE_DOWN)
	{
		pending_key_presses.held[key][modifier] = 1;
		count(key, modifier);
	}
	else
		pending_key_presses.held[key][modifier] = 0;
}

void hold_only(input_event *event, int key, int modifier)
{
	pending_key_presses.held[key][modifier] = event->state == KEY_STATE_DOWN;
}

// Makes three handlers for a slew key. Plain and shift both hold and count, because the radars
// step once a press while the optical sensor moves for as long as the key is down; alt has no
// counted use, so it just holds.
#define HELD_KEY(NAME, KEY) \
	void NAME##_key(input_event *e) { hold(e, KEY, PENDING_AVIONICS_MODIFIER_NONE); } \
	void NAME##_shift_key(input_event *e) { hold(e, KEY, PENDING_AVIONICS_MODIFIER_SHIFT); } \
	void NAME##_alt_key(input_event *e) { hold_only(e, KEY, PENDING_AVIONICS_MODIFIER_ALT); }

HELD_KEY(numpad_4, PENDING_AVIONICS_KEY_NUMPAD_4)
HELD_KEY(numpad_6, PENDING_AVIONICS_KEY_NUMPAD_6)
HELD_KEY(numpad_8, PENDING_AVIONICS_KEY_NUMPAD_8)
HELD_KEY(numpad_2, PENDING_AVIONICS_KEY_NUMPAD_2)
#undef HELD_KEY

#define COUNTED_KEY(NAME, KEY) \
	void NAME##_key(input_event *) { count(KEY, PENDING_AVIONICS_MODIFIER_NONE); } \
	void NAME##_shift_key(input_event *) { count(KEY, PENDING_AVIONICS_MODIFIER_SHIFT); }

COUNTED_KEY(numpad_plus, PENDING_AVIONICS_KEY_NUMPAD_PLUS)
COUNTED_KEY(numpad_minus, PENDING_AVIONICS_KEY_NUMPAD_MINUS)
COUNTED_KEY(numpad_9, PENDING_AVIONICS_KEY_NUMPAD_9)
COUNTED_KEY(numpad_3, PENDING_AVIONICS_KEY_NUMPAD_3)
COUNTED_KEY(numpad_0, PENDING_AVIONICS_KEY_NUMPAD_0)
#undef COUNTED_KEY

// ---- the radar steps ----

void clamp_ground_radar_datum(radar_params &r)
{
	// Moves the datum just far enough to bring the arc's edge back to the limit. With a 45-degree
	// arc at datum 30 the right edge is 52.5, so the datum becomes 22.5. An arc of 90 degrees
	// leaves 0 as the sole possible datum.
	if (r.scan_datum - r.scan_arc_size * 0.5f < -ground_radar_limit)
		r.scan_datum = -ground_radar_limit + r.scan_arc_size * 0.5f;
	if (r.scan_datum + r.scan_arc_size * 0.5f > ground_radar_limit)
		r.scan_datum = ground_radar_limit - r.scan_arc_size * 0.5f;
}

// The datum moves, the beam keeps its bearing.
void move_datum_to(radar_params &r, float datum)
{
	// The beam's bearing is datum plus sweep_offset, so the offset must lose what the datum gains.
	// It has to be changed first, while scan_datum still holds the old value.
	r.sweep_offset -= datum - r.scan_datum;
	r.scan_datum = datum;
}

float wrap_air_datum(float datum)
{
	// Corrects by one turn, which is enough for a datum within plus or minus pi and a change of at
	// most pi / 2. For example 150 + 90 = 240 degrees becomes -120.
	if (datum < -pi)
		return datum + 2.0f * pi;
	if (datum > pi)
		return datum - 2.0f * pi;
	return datum;
}

// A step up or down the ranges, or straight to the longest or shortest.
void take_radar_range_presses(radar_params &r, const float *ranges, int n)
{
	// Presses are applied one at a time and stop at the ends of the list: three plus presses from
	// one below the longest range give the longest. Minus comes after plus, so one of each at the
	// longest range ends one step below it.
	for (int k = take_pending_avionics_key_presses(PENDING_AVIONICS_KEY_NUMPAD_PLUS, PENDING_AVIONICS_MODIFIER_NONE); k > 0; k--)
		r.scan_range = step_up(ranges, n, r.scan_range);
	// A jump to an end gives the same result however often it is pressed, so a single test of the
	// count is enough. The list needs at least one entry.
	if (take_pending_avionics_key_presses(PENDING_AVIONICS_KEY_NUMPAD_PLUS, PENDING_AVIONICS_MODIFIER_SHIFT))
		r.scan_range = ranges[n - 1];
	for (int k = take_pending_avionics_key_presses(PENDING_AVIONICS_KEY_NUMPAD_MINUS, PENDING_AVIONICS_MODIFIER_NONE); k > 0; k--)
		r.scan_range = step_down(ranges, n, r.scan_range);
	if (take_pending_avionics_key_presses(PENDING_AVIONICS_KEY_NUMPAD_MINUS, PENDING_AVIONICS_MODIFIER_SHIFT))
		r.scan_range = ranges[0];
}

// The step of the held key of one direction: left shift before left alt before the plain key.
float get_held_step(int key, int field_of_view)
{
	const int(&held)[NUM_PENDING_AVIONICS_MODIFIERS] = pending_key_presses.held[key];
	int speed;
	// Shift wins over alt and alt over plain when several slots are set, so the speeds never add
	// up.
	if (held[PENDING_AVIONICS_MODIFIER_SHIFT])
		speed = SLEW_SHIFT;
	else if (held[PENDING_AVIONICS_MODIFIER_ALT])
		speed = SLEW_ALT;
	else if (held[PENDING_AVIONICS_MODIFIER_NONE])
		speed = SLEW_PLAIN;
	else
		return 0.0f;
	// Scaling by the time since the last update keeps the slew speed independent of the update
	// rate. The held flag is read and not cleared, so the movement goes on until the key is
	// released.
	return get_eo_slew_rate(field_of_view, speed) * delta_time;
}
}

// Rows must follow the order of the pending key values and columns that of the modifier values.
// Each handler writes to a slot fixed in its own body, so a misplaced entry would count under
// another key without any error. Callers must check for null before binding the alt column.
const pending_avionics_key_handler pending_avionics_key_handlers[NUM_PENDING_AVIONICS_KEYS][NUM_PENDING_AVIONICS_MODIFIERS] = {
	{numpad_4_key, numpad_4_shift_key, numpad_4_alt_key},
	{numpad_6_key, numpad_6_shift_key, numpad_6_alt_key},
	{numpad_8_key, numpad_8_shift_key, numpad_8_alt_key},
	{numpad_2_key, numpad_2_shift_key, numpad_2_alt_key},
	{numpad_plus_key, numpad_plus_shift_key, nullptr},
	{numpad_minus_key, numpad_minus_shift_key, nullptr},
	{numpad_9_key, numpad_9_shift_key, nullptr},
	{numpad_3_key, numpad_3_shift_key, nullptr},
	{numpad_0_key, numpad_0_shift_key, nullptr},
};

int take_pending_avionics_key_presses(int key, int modifier)
{
	// Reading also clears, so each press is used once and the first function to ask for a key in
	// an update gets all of its presses.
	const int presses = pending_key_presses.count[key][modifier];
	pending_key_presses.count[key][modifier] = 0;
	return presses;
}

void update_ground_radar_keys(const float *ranges, int number_of_ranges)
{
	radar_params &r = ground_radar;
	// 7.5 degrees a press.
	const float step = pi / 24.0f;
	for (int n = take_pending_avionics_key_presses(PENDING_AVIONICS_KEY_NUMPAD_4, PENDING_AVIONICS_MODIFIER_NONE); n > 0; n--)
	{
		// Tests where the left edge would land before moving. With a 30-degree arc at datum -30
		// the edge is already at -45, so a further press leaves the datum at the limit instead of
		// stepping past it.
		if (r.scan_datum - step - r.scan_arc_size * 0.5f < -ground_radar_limit)
			r.scan_datum = -ground_radar_limit + r.scan_arc_size * 0.5f;
		else
		{
			// The offset takes the opposite step, so the beam's bearing holds while the scan area
			// moves under it.
			r.scan_datum -= step;
			r.sweep_offset += step;
		}
		clamp_radar_sweep(&r);
	}
	for (int n = take_pending_avionics_key_presses(PENDING_AVIONICS_KEY_NUMPAD_4, PENDING_AVIONICS_MODIFIER_SHIFT); n > 0; n--)
	{
		// Puts the scan's left edge on the limit: -45 + 15 = -30 degrees for a 30-degree arc.
		move_datum_to(r, -ground_radar_limit + r.scan_arc_size * 0.5f);
		clamp_radar_sweep(&r);
	}
	for (int n = take_pending_avionics_key_presses(PENDING_AVIONICS_KEY_NUMPAD_6, PENDING_AVIONICS_MODIFIER_NONE); n > 0; n--)
	{
		if (r.scan_datum + step + r.scan_arc_size * 0.5f > ground_radar_limit)
			r.scan_datum = ground_radar_limit - r.scan_arc_size * 0.5f;
		else
		{
			r.scan_datum += step;
			r.sweep_offset -= step;
		}
		clamp_radar_sweep(&r);
	}
	for (int n = take_pending_avionics_key_presses(PENDING_AVIONICS_KEY_NUMPAD_6, PENDING_AVIONICS_MODIFIER_SHIFT); n > 0; n--)
	{
		move_datum_to(r, ground_radar_limit - r.scan_arc_size * 0.5f);
		clamp_radar_sweep(&r);
	}
	for (int n = take_pending_avionics_key_presses(PENDING_AVIONICS_KEY_NUMPAD_8, PENDING_AVIONICS_MODIFIER_NONE); n > 0; n--)
	{
		// Growing the arc can push an edge past the limit, so the datum is corrected before the
		// sweep is clamped to the new area.
		r.scan_arc_size = step_up(ground_radar_arcs, number_of_ground_radar_arcs, r.scan_arc_size);
		clamp_ground_radar_datum(r);
		clamp_radar_sweep(&r);
	}
	for (int n = take_pending_avionics_key_presses(PENDING_AVIONICS_KEY_NUMPAD_8, PENDING_AVIONICS_MODIFIER_SHIFT); n > 0; n--)
	{
		// The widest ground arc fits within the limit at datum 0 alone. The value is written
		// exactly as in ground_radar_arcs, so a later step down finds its match.
		r.scan_arc_size = pi / 2.0f;
		r.scan_datum = 0.0f;
		clamp_radar_sweep(&r);
	}
	for (int n = take_pending_avionics_key_presses(PENDING_AVIONICS_KEY_NUMPAD_2, PENDING_AVIONICS_MODIFIER_NONE); n > 0; n--)
	{
		// A narrower arc round the same datum stays inside the wider one, so the datum needs no
		// correction here.
		r.scan_arc_size = step_down(ground_radar_arcs, number_of_ground_radar_arcs, r.scan_arc_size);
		clamp_radar_sweep(&r);
	}
	for (int n = take_pending_avionics_key_presses(PENDING_AVIONICS_KEY_NUMPAD_2, PENDING_AVIONICS_MODIFIER_SHIFT); n > 0; n--)
	{
		r.scan_arc_size = pi / 12.0f;
		clamp_radar_sweep(&r);
	}
	take_radar_range_presses(r, ranges, number_of_ranges);
	// Priority stays within 0 to 3. Raising comes before lowering, so one press of each at 3 ends
	// at 2, and shift 3 has the last word over anything the 9 key did.
	for (int n = take_pending_avionics_key_presses(PENDING_AVIONICS_KEY_NUMPAD_9, PENDING_AVIONICS_MODIFIER_NONE); n > 0; n--)
		r.target_priority = r.target_priority < 3 ? r.target_priority + 1 : 3;
	if (take_pending_avionics_key_presses(PENDING_AVIONICS_KEY_NUMPAD_9, PENDING_AVIONICS_MODIFIER_SHIFT))
		r.target_priority = 3;
	for (int n = take_pending_avionics_key_presses(PENDING_AVIONICS_KEY_NUMPAD_3, PENDING_AVIONICS_MODIFIER_NONE); n > 0; n--)
		r.target_priority = r.target_priority > 0 ? r.target_priority - 1 : 0;
	if (take_pending_avionics_key_presses(PENDING_AVIONICS_KEY_NUMPAD_3, PENDING_AVIONICS_MODIFIER_SHIFT))
		r.target_priority = 0;
	for (int n = take_pending_avionics_key_presses(PENDING_AVIONICS_KEY_NUMPAD_0, PENDING_AVIONICS_MODIFIER_NONE); n > 0; n--)
		select_next_ground_radar_target();
	for (int n = take_pending_avionics_key_presses(PENDING_AVIONICS_KEY_NUMPAD_0, PENDING_AVIONICS_MODIFIER_SHIFT); n > 0; n--)
		select_previous_ground_radar_target();
}

void update_air_radar_keys(const float *ranges, int number_of_ranges)
{
	radar_params &r = air_radar;
	// The order of the entries is the order in which the turns are applied: left by 15 then 90
	// degrees, then right by the same. There is no edge limit here, as the air datum can go all
	// the way round.
	const struct
	{
		int key, modifier;
		float datum_change;
	} turns[] = {
		{PENDING_AVIONICS_KEY_NUMPAD_4, PENDING_AVIONICS_MODIFIER_NONE, -pi / 12.0f},
		{PENDING_AVIONICS_KEY_NUMPAD_4, PENDING_AVIONICS_MODIFIER_SHIFT, -pi / 2.0f},
		{PENDING_AVIONICS_KEY_NUMPAD_6, PENDING_AVIONICS_MODIFIER_NONE, pi / 12.0f},
		{PENDING_AVIONICS_KEY_NUMPAD_6, PENDING_AVIONICS_MODIFIER_SHIFT, pi / 2.0f},
	};
	for (const auto &turn : turns)
		for (int n = take_pending_avionics_key_presses(turn.key, turn.modifier); n > 0; n--)
		{
			r.scan_datum = wrap_air_datum(r.scan_datum + turn.datum_change);
			// Uses the change itself and not the difference between the wrapped datums. Going from
			// 150 to -120 degrees must take 90 off the offset; the difference would add 270 and
			// leave the offset a full turn out.
			r.sweep_offset -= turn.datum_change;
			clamp_radar_sweep(&r);
		}
	for (int n = take_pending_avionics_key_presses(PENDING_AVIONICS_KEY_NUMPAD_8, PENDING_AVIONICS_MODIFIER_NONE); n > 0; n--)
	{
		const float arc = step_up(air_radar_arcs, number_of_air_radar_arcs, r.scan_arc_size);
		// The sweep direction is set just when the arc becomes a full circle. A further press at
		// the top of the list gives the same arc back and leaves the direction alone.
		if (arc == radar_full_circle && r.scan_arc_size != radar_full_circle)
			r.sweep_direction = 1.0f;
		r.scan_arc_size = arc;
		clamp_radar_sweep(&r);
	}
	for (int n = take_pending_avionics_key_presses(PENDING_AVIONICS_KEY_NUMPAD_8, PENDING_AVIONICS_MODIFIER_SHIFT); n > 0; n--)
	{
		// Unlike the single step, this sets the direction even when the arc is already a full
		// circle.
		r.scan_arc_size = radar_full_circle;
		r.sweep_direction = 1.0f;
		clamp_radar_sweep(&r);
	}
	for (int n = take_pending_avionics_key_presses(PENDING_AVIONICS_KEY_NUMPAD_2, PENDING_AVIONICS_MODIFIER_NONE); n > 0; n--)
	{
		r.scan_arc_size = step_down(air_radar_arcs, number_of_air_radar_arcs, r.scan_arc_size);
		clamp_radar_sweep(&r);
	}
	for (int n = take_pending_avionics_key_presses(PENDING_AVIONICS_KEY_NUMPAD_2, PENDING_AVIONICS_MODIFIER_SHIFT); n > 0; n--)
	{
		// Same expression as the first entry of air_radar_arcs, so numpad 8 can step up from it
		// again.
		r.scan_arc_size = pi / 6.0f;
		clamp_radar_sweep(&r);
	}
	take_radar_range_presses(r, ranges, number_of_ranges);
	for (int n = take_pending_avionics_key_presses(PENDING_AVIONICS_KEY_NUMPAD_0, PENDING_AVIONICS_MODIFIER_NONE); n > 0; n--)
		select_next_air_radar_target();
	for (int n = take_pending_avionics_key_presses(PENDING_AVIONICS_KEY_NUMPAD_0, PENDING_AVIONICS_MODIFIER_SHIFT); n > 0; n--)
		select_previous_air_radar_target();
}

radar_params *get_radar_in_use(void)
{
	if (target_acquisition_system == TARGET_ACQUISITION_SYSTEM_GROUND_RADAR)
		return &ground_radar;
	if (target_acquisition_system == TARGET_ACQUISITION_SYSTEM_AIR_RADAR)
		return &air_radar;
	return nullptr;
}

int *get_target_acquisition_lock(void)
{
	// Returns the address of the flag so that the caller can change it as well as read it. The
	// four optical systems share one flag and so do the two helmet sights, which means a lock
	// carries over when switching within a group.
	switch (target_acquisition_system)
	{
		case TARGET_ACQUISITION_SYSTEM_GROUND_RADAR: return &ground_radar.target_locked;
		case TARGET_ACQUISITION_SYSTEM_AIR_RADAR: return &air_radar.target_locked;
		case TARGET_ACQUISITION_SYSTEM_FLIR:
		case TARGET_ACQUISITION_SYSTEM_DTV:
		case TARGET_ACQUISITION_SYSTEM_DVO:
		case TARGET_ACQUISITION_SYSTEM_LLLTV: return &eo.target_locked;
		case TARGET_ACQUISITION_SYSTEM_IHADSS:
		case TARGET_ACQUISITION_SYSTEM_HMS: return &helmet_sight.target_locked;
		default: return nullptr;
	}
}

void toggle_radar_auto_target(void)
{
	if (radar_params *r = get_radar_in_use())
		r->auto_target = !r->auto_target;
}

void toggle_radar_single_sweep(void)
{
	// Both single modes, active and finished, go to continuous; continuous goes to a fresh single
	// sweep.
	if (radar_params *r = get_radar_in_use())
		r->sweep_mode = r->sweep_mode != RADAR_SWEEP_MODE_CONTINUOUS ? RADAR_SWEEP_MODE_CONTINUOUS : RADAR_SWEEP_MODE_SINGLE_ACTIVE;
}

void restart_radar_single_sweep(void)
{
	radar_params *r = get_radar_in_use();
	// Affects a finished single sweep and nothing else, so a running sweep or continuous mode is
	// not disturbed.
	if (r && r->sweep_mode == RADAR_SWEEP_MODE_SINGLE_INACTIVE)
		r->sweep_mode = RADAR_SWEEP_MODE_SINGLE_ACTIVE;
}

void toggle_air_radar_allied_targets(void)
{
	if (target_acquisition_system == TARGET_ACQUISITION_SYSTEM_AIR_RADAR)
		air_radar.show_allied_targets = !air_radar.show_allied_targets;
}

void centre_target_acquisition_scan(void)
{
	if (radar_params *r = get_radar_in_use())
	{
		// Adds the old datum to the offset before zeroing it, which keeps their sum. A datum of 30
		// degrees with offset -10 becomes 0 with 20, a bearing of 20 both times.
		r->sweep_offset += r->scan_datum;
		r->scan_datum = 0.0f;
		clamp_radar_sweep(r);
		return;
	}
	switch (target_acquisition_system)
	{
		case TARGET_ACQUISITION_SYSTEM_FLIR:
		case TARGET_ACQUISITION_SYSTEM_DTV:
		case TARGET_ACQUISITION_SYSTEM_DVO:
		case TARGET_ACQUISITION_SYSTEM_LLLTV:
			eo.heading_offset = 0.0f;
			eo.pitch_offset = 0.0f;
			break;
		default: break;
	}
}

void zoom_in_eo_field_of_view(eo_field_of_view *record)
{
	// A lower index is a narrower view, and it also selects a slower row of slew_rates. The
	// record's own limits bound the index.
	if (record->current > record->smallest)
		record->current--;
}

void zoom_in_eo_field_of_view_fully(eo_field_of_view *record)
{
	record->current = record->smallest;
}

void zoom_out_eo_field_of_view(eo_field_of_view *record)
{
	if (record->current < record->largest)
		record->current++;
}

void zoom_out_eo_field_of_view_fully(eo_field_of_view *record)
{
	record->current = record->largest;
}

float get_eo_slew_rate(int field_of_view, int speed)
{
	// The index picks a row, so it is checked before the table is read. The return covers the case
	// where the error report comes back, and a rate of 0 means no movement.
	if (field_of_view < 0 || field_of_view > 2)
	{
		report_fatal_error("Invalid field of view = %d", field_of_view);
		return 0.0f;
	}
	// A speed outside the columns is brought to the nearest one: -1 gives the plain rate, 5 the
	// left shift rate.
	return slew_rates[field_of_view][speed < 0 ? 0 : speed >= NUM_SLEW_SPEEDS ? NUM_SLEW_SPEEDS - 1 : speed];
}

void update_eo_field_of_view_keys(eo_field_of_view *record)
{
	for (int n = take_pending_avionics_key_presses(PENDING_AVIONICS_KEY_NUMPAD_PLUS, PENDING_AVIONICS_MODIFIER_NONE); n > 0; n--)
		zoom_in_eo_field_of_view(record);
	if (take_pending_avionics_key_presses(PENDING_AVIONICS_KEY_NUMPAD_PLUS, PENDING_AVIONICS_MODIFIER_SHIFT))
		zoom_in_eo_field_of_view_fully(record);
	for (int n = take_pending_avionics_key_presses(PENDING_AVIONICS_KEY_NUMPAD_MINUS, PENDING_AVIONICS_MODIFIER_NONE); n > 0; n--)
		zoom_out_eo_field_of_view(record);
	if (take_pending_avionics_key_presses(PENDING_AVIONICS_KEY_NUMPAD_MINUS, PENDING_AVIONICS_MODIFIER_SHIFT))
		zoom_out_eo_field_of_view_fully(record);

	// Read after the zoom presses, so the slew below already uses the speed of the new field of
	// view.
	const int fov = record->current;
	// Each direction is clamped by itself. With 4 and 6 both held the two steps cancel in
	// mid-range, but at the minimum heading the first is absorbed and the second still moves the
	// sensor off the stop.
	eo.heading_offset = clamp(eo.heading_offset - get_held_step(PENDING_AVIONICS_KEY_NUMPAD_4, fov), eo.min_heading_offset, eo.max_heading_offset);
	eo.heading_offset = clamp(eo.heading_offset + get_held_step(PENDING_AVIONICS_KEY_NUMPAD_6, fov), eo.min_heading_offset, eo.max_heading_offset);
	eo.pitch_offset = clamp(eo.pitch_offset + get_held_step(PENDING_AVIONICS_KEY_NUMPAD_8, fov), eo.min_pitch_offset, eo.max_pitch_offset);
	eo.pitch_offset = clamp(eo.pitch_offset - get_held_step(PENDING_AVIONICS_KEY_NUMPAD_2, fov), eo.min_pitch_offset, eo.max_pitch_offset);

	for (int n = take_pending_avionics_key_presses(PENDING_AVIONICS_KEY_NUMPAD_0, PENDING_AVIONICS_MODIFIER_NONE); n > 0; n--)
		select_next_eo_target();
	for (int n = take_pending_avionics_key_presses(PENDING_AVIONICS_KEY_NUMPAD_0, PENDING_AVIONICS_MODIFIER_SHIFT); n > 0; n--)
		select_previous_eo_target();
}

void update_helmet_sight_target_keys(void)
{
	// Draws on the same numpad 0 counts as the radar and optical updates, so presses already taken
	// by one of those are not seen here.
	for (int n = take_pending_avionics_key_presses(PENDING_AVIONICS_KEY_NUMPAD_0, PENDING_AVIONICS_MODIFIER_NONE); n > 0; n--)
		select_next_helmet_sight_target();
	for (int n = take_pending_avionics_key_presses(PENDING_AVIONICS_KEY_NUMPAD_0, PENDING_AVIONICS_MODIFIER_SHIFT); n > 0; n--)
		select_previous_helmet_sight_target();
}

void padlock_gunship_target(void (*set_lock)(int flag))
{
	const player_view_functions &views = get_player_view_functions();
	if (views.get_view_mode() == padlock_view_mode)
	{
		const helmet_sight_view_functions &head = get_helmet_sight_view_functions();
		entity *gunship = get_gunship_entity();
		// The head is turned to the target first, because the heading and pitch read next decide
		// which cockpit view is closest. Without a gunship or a target the head is left as it is.
		if (entity *target = gunship ? get_local_entity_parent(gunship, LIST_TYPE_TARGET) : nullptr)
			head.point_pilot_head_at_target(target);
		viewpoint vp;
		float heading = 0.0f, pitch = 0.0f;
		head.get_pilot_head_viewpoint(&vp, &heading, &pitch);
		views.set_view_mode(head.get_closest_cockpit_view_mode(heading, pitch));
		return;
	}
	// The lock is set just when the view change succeeds, so a refused padlock view leaves the
	// lock alone. Going back to the cockpit does not release it.
	if (views.set_view_mode(padlock_view_mode))
		set_lock(1);
}

void flip_gunship_int_value(int int_type)
{
	// Exclusive or with 1 turns 0 into 1 and 1 into 0.
	if (entity *gunship = get_gunship_entity())
		set_client_server_entity_int_value(gunship, int_type, get_local_entity_int_value(gunship, int_type) ^ 1);
}

void set_avionics_key_bindings(const avionics_key_binding *bindings, int count)
{
	if (!get_gunship_entity())
		return;
	for (int i = 0; i < count; i++)
		set_event(bindings[i].key, bindings[i].modifier, bindings[i].state, bindings[i].handler);
}

namespace
{
// Only a change goes to the server or the clients.
void set_gunship_int_value(entity *gunship, int int_type, int wanted)
{
	if (get_local_entity_int_value(gunship, int_type) != wanted)
		set_client_server_entity_int_value(gunship, int_type, wanted);
}
}

void set_gunship_acquisition_flags(int system, int laser_working, int optical_system)
{
	entity *gunship = get_gunship_entity();
	if (!gunship)
		return;
	// May be null, in which case the line of sight flag below ends up 0.
	entity *target = get_local_entity_parent(gunship, LIST_TYPE_TARGET);

	// A selected radar whose single sweep has finished counts as off.
	const int radar_on = (system == TARGET_ACQUISITION_SYSTEM_GROUND_RADAR && ground_radar.sweep_mode != RADAR_SWEEP_MODE_SINGLE_INACTIVE) ||
		(system == TARGET_ACQUISITION_SYSTEM_AIR_RADAR && air_radar.sweep_mode != RADAR_SWEEP_MODE_SINGLE_INACTIVE);
	set_gunship_int_value(gunship, INT_TYPE_RADAR_ON, radar_on);

	// The logical and yields exactly 0 or 1, so any nonzero laser_working compares equal to a
	// stored 1 and causes no needless update.
	set_gunship_int_value(gunship, INT_TYPE_LASER_ON, system != TARGET_ACQUISITION_SYSTEM_OFF && laser_working);

	int los = 0;
	if (target)
	{
		if (system == TARGET_ACQUISITION_SYSTEM_GROUND_RADAR || system == TARGET_ACQUISITION_SYSTEM_AIR_RADAR)
			los = get_local_entity_int_value(target, INT_TYPE_GUNSHIP_RADAR_LOS_CLEAR);
		else if (optical_system)
			los = 1;
	}
	set_gunship_int_value(gunship, INT_TYPE_LOS_TO_TARGET, los);
}
