/*
 * Runs the registration of each entity type outside the standing ones, eleven calls in a fixed
 * order with no state or result of its own. Each installer lives with its type, so a new type
 * needs its header here and one more call.
 */
#include "source/entity/entity_types.h"

#include "source/entity/mobile/aircraft/fixwing/fixwing.h"
#include "source/entity/mobile/aircraft/helicop/helicop.h"
#include "source/entity/mobile/cargo/cargo.h"
#include "source/entity/mobile/vehicle/vehicle.h"
#include "source/entity/mobile/weapon/weapon.h"
#include "source/entity/special/bridge/bridge.h"
#include "source/entity/special/camera/camera.h"
#include "source/entity/special/pilot/pilot.h"
#include "source/entity/special/regen/regen.h"
#include "source/entity/special/task/task.h"
#include "source/entity/special/waypoint/waypoint.h"

void install_entity_type_masters(void)
{
	register_weapon_entity_type();
	install_helicopter_type();
	install_camera_type();
	install_waypoint_type();
	install_task_type();
	install_bridge_type();
	install_fixed_wing_type();
	install_cargo_type();
	install_vehicle_types();
	install_pilot_type();
	install_regen_type();
}
