#pragma once
// The mobiles' operational states (INT_TYPE_OPERATIONAL_STATE) with their name table and
// display texts, and the verbose states that say what an aircraft is doing.

enum operational_state_types
{
	OPERATIONAL_STATE_UNKNOWN,
	OPERATIONAL_STATE_AIMING,
	OPERATIONAL_STATE_ASLEEP,
	OPERATIONAL_STATE_DEAD,
	OPERATIONAL_STATE_DYING,
	OPERATIONAL_STATE_LANDED,
	OPERATIONAL_STATE_LANDING,
	OPERATIONAL_STATE_LANDING_HOLDING,
	OPERATIONAL_STATE_NAVIGATING,
	OPERATIONAL_STATE_STOPPED,
	OPERATIONAL_STATE_TAKEOFF,
	OPERATIONAL_STATE_TAKEOFF_HOLDING,
	OPERATIONAL_STATE_TAXIING,
	OPERATIONAL_STATE_WAITING,
	NUM_OPERATIONAL_STATE_TYPES
};

extern const char *operational_state_names[NUM_OPERATIONAL_STATE_TYPES + 1];

// "Aiming", "Asleep", ... in the order above.
extern const char *operational_state_display_names[NUM_OPERATIONAL_STATE_TYPES];

// INT_TYPE_VERBOSE_OPERATIONAL_STATE: texts only, in their order.
enum { NUM_VERBOSE_OPERATIONAL_STATES = 23 };
extern const char *verbose_operational_state_names[NUM_VERBOSE_OPERATIONAL_STATES];
