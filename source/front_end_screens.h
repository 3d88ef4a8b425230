#pragma once
// The screen set: every screen of the front end, the planner and the campaign editor,
// created once by the second start-up phase. It stands above all three modules.

void create_front_end_screens(void);
