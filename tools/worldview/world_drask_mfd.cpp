// The Drask's MFD over the world viewer's view (world_view.h): the player's Drask at the
// eye, its sensor looking where the eye looks, and the CRT's EO page drawn large in the
// middle of the picture, the sensor's picture through the main 3D view and its symbols.

#include <cmath>

#include "engine/3d/3d_environment.h"
#include "engine/graphics/2d_draw.h"
#include "engine/graphics/screens.h"
#include "source/avionics/avionics.h"
#include "source/avionics/drask/drask_hud.h"
#include "source/avionics/drask/drask_mfd.h"
#include "source/avionics/eo_sensor.h"
#include "source/avionics/targets.h"
#include "source/entity/entity_types.h"
#include "source/entity/mobile/aircraft/helicop/helicop.h"
#include "source/entity/special/session/session.h"
#include "source/entity/system/en_create.h"
#include "source/entity/system/en_funcs.h"
#include "source/entity/system/en_main.h"
#include "source/entity/system/en_world.h"
#include "source/global/comms_model.h"
#include "source/global_options.h"
#include "source/view3d/view3d_main.h"
#include "tools/worldview/world_view.h"

namespace
{
bool drask_placed;
}

bool place_world_view_drask_mfd(int system, int weather)
{
	if (system != TARGET_ACQUISITION_SYSTEM_FLIR && system != TARGET_ACQUISITION_SYSTEM_LLLTV)
		return false;
	register_entity_type_master(overload_helicopter_functions, overload_helicopter_message_responses);
	register_entity_type_master(overload_session_functions, overload_session_message_responses);
	set_comms_model(COMMS_MODEL_SERVER);
	initialise_entity_system(num_map_sectors + 1024);
	create_local_only_entities(0);
	drask_placed = true;
	global_options.gunship_type = GUNSHIP_TYPE_DRASK;
	global_options.player_side = 2;

	// the session keeps the time of day and the weather the sensor's look goes by
	entity *session = create_world_view_session();
	set_session_weather_mode(session, weather);

	// behind the eye, so that the sensor at the eye does not see its own gunship
	const float heading = std::atan2(main_vp.attitude[2][0], main_vp.attitude[2][2]);
	const vec3d eye = {main_vp.position.x - std::sin(heading) * 60.0f, main_vp.position.y, main_vp.position.z - std::cos(heading) * 60.0f};
	entity *gunship = create_local_entity(ENTITY_TYPE_HELICOPTER, -1, ENTITY_ATTR_INT_VALUE, INT_TYPE_ENTITY_SUB_TYPE, AIRCRAFT_MI28N_DRASK_B,
		ENTITY_ATTR_INT_VALUE, INT_TYPE_SIDE, 2, ENTITY_ATTR_INT_VALUE, INT_TYPE_OPERATIONAL_STATE, OPERATIONAL_STATE_NAVIGATING, ENTITY_ATTR_VEC3D,
		VEC3D_TYPE_POSITION, eye.x, eye.y, eye.z, ENTITY_ATTR_ATTITUDE_ANGLES, heading, 0.0, 0.0, ENTITY_ATTR_END);
	set_raw_gunship_entity(gunship);

	// the Drask's displays alone, as its avionics start them
	avionics_gunship_type = GUNSHIP_TYPE_DRASK;
	avionics_initialised = 1;
	initialise_drask_hud();
	initialise_drask_mfd();
	set_drask_mfd_mode(system == TARGET_ACQUISITION_SYSTEM_FLIR ? MFD_MODE_FLIR : MFD_MODE_LLLTV);
	target_acquisition_system = system;
	eo = {};
	eo.eo_sensor = system;
	eo.min_heading_offset = -1.91986f;
	eo.max_heading_offset = 1.91986f;
	eo.min_pitch_offset = -0.698132f;
	eo.max_pitch_offset = 0.226893f;
	eo.pitch_offset = std::asin(main_vp.attitude[2][1]);
	eo.max_range = 5000.0f;
	eo.low_light = system == TARGET_ACQUISITION_SYSTEM_LLLTV && get_local_entity_int_value(session, INT_TYPE_DAY_SEGMENT_TYPE) == 3;
	eo_viewpoint = main_vp;
	return true;
}

void draw_world_view_drask_mfd(world_view &view)
{
	// the 16-bit picture as the screen the page's symbols are drawn on
	screen picture = {};
	picture.width = view.width;
	picture.height = view.height;
	picture.locked = 1;
	picture.bytes_per_pixel = 2;
	picture.pitch = view.width * 2;
	picture.data = view.colour.data();
	screen *was = active_screen;
	active_screen = &picture;
	draw_drask_mfd((float)view.width / 2.0f, (float)view.height / 2.0f, 1, 0);
	active_screen = was;
}

void remove_world_view_drask_mfd(void)
{
	if (!drask_placed)
		return;
	deinitialise_drask_mfd();
	deinitialise_drask_hud();
	avionics_initialised = 0;
	set_raw_gunship_entity(nullptr);
	set_session_entity(nullptr);
	destroy_all_local_entities();
	deinitialise_entity_system();
	unregister_entity_type_masters();
	drask_placed = false;
}
