/*
 * Holds the constant texts for operational states, looked up by state number with no range check,
 * so each table must keep the order of its numbering.
 */
#include "source/entity/system/operational_states.h"

// The extra last entry names the count itself, so an index equal to NUM_OPERATIONAL_STATE_TYPES
// still reads a valid string.
const char *operational_state_names[NUM_OPERATIONAL_STATE_TYPES + 1] = {"OPERATIONAL_STATE_UNKNOWN", "OPERATIONAL_STATE_AIMING",
	"OPERATIONAL_STATE_ASLEEP", "OPERATIONAL_STATE_DEAD", "OPERATIONAL_STATE_DYING", "OPERATIONAL_STATE_LANDED",
	"OPERATIONAL_STATE_LANDING", "OPERATIONAL_STATE_LANDING_HOLDING", "OPERATIONAL_STATE_NAVIGATING", "OPERATIONAL_STATE_STOPPED",
	"OPERATIONAL_STATE_TAKEOFF", "OPERATIONAL_STATE_TAKEOFF_HOLDING", "OPERATIONAL_STATE_TAXIING", "OPERATIONAL_STATE_WAITING",
	"NUM_OPERATIONAL_STATE_TYPES"};

// This table has no such extra entry: 13, "Waiting", is its last index.
const char *operational_state_display_names[NUM_OPERATIONAL_STATE_TYPES] = {"OPERATIONAL_STATE_UNKNOWN", "Aiming", "Asleep", "Dead",
	"Dying", "Landed", "Landing", "Landing-holding", "Navigating", "Stopped", "Takeoff", "Takeoff-holding", "Taxiing", "Waiting"};

// Numbered apart from operational_state_types, so the two kinds of index can't be exchanged.
// "Waiting" stands at both 0 and 22, so a text doesn't always lead back to one number.
const char *verbose_operational_state_names[NUM_VERBOSE_OPERATIONAL_STATES] = {"Waiting", "Air patrol", "Approaching target",
	"Approaching waypoint", "Awaiting landing clearance", "Awaiting takeoff clearance", "Engaging target", "En route",
	"En route to target", "Holding", "Landing", "Manoeuvring", "Performing Recon", "Performing Task", "Preparing for takeoff",
	"Rearming", "Refueling", "Repairing", "Returing to base", "Searching for target", "Take off", "Taxiing", "Waiting"};
