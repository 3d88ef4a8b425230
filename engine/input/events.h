#pragma once
// Events: the event ring, the event table, event sets and text entry.

void initialise_events(void);
