#pragma once
// What both gunships' target acquisition keys share: the handlers that count presses and
// hold the slew keys, the radar key steps over a gunship's own ranges, the lock and radar
// switches of the system in use, the EO sensor's zoom and slew step, and the padlock.

#include "source/avionics/eo_sensor.h"
#include "source/avionics/radar.h"
#include "source/avionics/targets.h"

struct input_event;

using pending_avionics_key_handler = void (*)(input_event *event);

// One binding of a gunship's key set.
struct avionics_key_binding
{
	int key;
	int modifier;
	int state;
	void (*handler)(input_event *event);
};

// The player's gunship's radar, laser and line-of-sight flags from the system in use: a
// radar sees its target when the target's radar line of sight is clear; an optical
// system (a sensor or the helmet sight) always does.
void set_gunship_acquisition_flags(int system, int laser_working, int optical_system);

// A gunship's bindings set over the current key set; none without a player's gunship.
void set_avionics_key_bindings(const avionics_key_binding *bindings, int count);

// By key and modifier: the slew keys hold and count (left alt only holds), the others
// count; null where a key has no handler with that modifier.
extern const pending_avionics_key_handler pending_avionics_key_handlers[NUM_PENDING_AVIONICS_KEYS][NUM_PENDING_AVIONICS_MODIFIERS];

// The presses of one key and modifier, leaving none.
int take_pending_avionics_key_presses(int key, int modifier);

// The queued radar presses in their fixed order, with the gunship's ranges (ascending;
// shift plus and minus go to the ends).
void update_ground_radar_keys(const float *ranges, int number_of_ranges);
void update_air_radar_keys(const float *ranges, int number_of_ranges);

// The radar of the system in use; null for the others.
radar_params *get_radar_in_use(void);
// The lock flag of the system in use; null with none.
int *get_target_acquisition_lock(void);
void toggle_radar_auto_target(void);
void toggle_radar_single_sweep(void);
void restart_radar_single_sweep(void);
void toggle_air_radar_allied_targets(void);
// A radar's datum back to the nose with the beam keeping its bearing, or the EO sensor
// straight ahead.
void centre_target_acquisition_scan(void);

void zoom_in_eo_field_of_view(eo_field_of_view *record);
void zoom_in_eo_field_of_view_fully(eo_field_of_view *record);
void zoom_out_eo_field_of_view(eo_field_of_view *record);
void zoom_out_eo_field_of_view_fully(eo_field_of_view *record);
// Slew speed (rad/s) of a field-of-view index with the plain key (0), left alt (1) or
// left shift (2).
float get_eo_slew_rate(int field_of_view, int speed);
// The EO channel's zoom presses, the held slew keys and the target steps.
void update_eo_field_of_view_keys(eo_field_of_view *record);

// One next helmet sight target step for each numpad 0 press, then one previous step for
// each shift numpad 0 press.
void update_helmet_sight_target_keys(void);

// In the padlock view back to the nearest cockpit view, else into it locking the system
// in use through the gunship's own lock.
void padlock_gunship_target(void (*set_lock)(int flag));
// The gunship's attribute with its lowest bit flipped, through the client/server setter.
void flip_gunship_int_value(int int_type);
