#include "tools/fxgen/gen_objects.h"
void generate_bridges_and_pylons(object_set &) {}
void generate_scenery(object_set &) {}
void generate_virtual_cockpits(object_set &) {}
void generate_horizon_object(object_set &) {}
