#pragma once
// The menus' key set "ui events": the mouse buttons reach the UI's objects.

void set_ui_events(void);
