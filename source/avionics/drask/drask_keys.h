#pragma once
// The Drask's key set, bound over the common avionics keys: the radar and sensor keys
// only count presses (and hold flags for the slew keys) for the next avionics update;
// the rest select a system or flip a setting at once.

void set_drask_avionics_events(void);
