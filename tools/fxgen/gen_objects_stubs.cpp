/*
 * Leaves the given object set unchanged, adding no cockpit objects.
 */
#include "tools/fxgen/gen_objects.h"
void generate_virtual_cockpits(object_set &) {}
