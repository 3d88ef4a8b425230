#pragma once
// The game's key sets: the menus' "ui events", the flight's "flight_events" and the
// demo's "Demo events". Each is a set-up that push_event_set calls to bind its keys.

void set_ui_events(void);
void set_flight_events(void);
void set_demo_events(void);
