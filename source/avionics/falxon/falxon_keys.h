#pragma once
// The Falxon's key set, bound over the common avionics keys: most radar and sensor keys
// only count presses (and hold flags for the slew keys) for the next avionics update;
// the rest select a system or a page, or flip a setting, at once.

void set_falxon_avionics_events(void);
