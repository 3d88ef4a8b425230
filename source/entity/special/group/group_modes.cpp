/*
 * Holds the printable group mode names, indexed by the mode's value.
 */
#include "source/entity/special/group/group_modes.h"

const char *group_mode_names[NUM_GROUP_MODE_TYPES + 1] = {"GROUP_MODE_INVALID", "Idle", "Busy", "NUM_GROUP_MODE_TYPES"};
