// The views handed to the modules below them: the flight loop, the 3D view and the
// gunship's own code.

#include "source/avionics/helmet_sight.h"
#include "source/avionics/hud_state.h"
#include "source/cockpits/canopy_rain.h"
#include "source/cockpits/cockpits.h"
#include "source/entity/mobile/aircraft/helicop/helicop.h"
#include "source/entity/special/camera/camera.h"
#include "source/entity/special/session/session.h"
#include "source/entity/system/entity.h"
#include "source/flight/flight.h"
#include "source/global/player_view.h"
#include "source/global_options.h"
#include "source/view3d/view3d_main.h"
#include "source/views/views.h"

namespace
{
int get_view_gunship_type(void)
{
	return get_gunship_entity() ? global_options.gunship_type : -1;
}

// The cockpit views take the gunship's sensor tint while its night vision is on.
int get_monochrome_view(void)
{
	return get_gunship_entity() && night_vision;
}

// The rain falls past the eye's own motion less the wind's: the gunship's inside the
// cockpit, the camera's outside.
int get_precipitation_viewer_motion(vec3d *relative_motion)
{
	entity *viewer = nullptr;
	if (view.mode <= VIEW_MODE_VIRTUAL_COCKPIT_PADLOCK)
		viewer = get_gunship_entity();
	else if (view.mode == VIEW_MODE_EXTERNAL)
		viewer = get_camera_entity();
	if (!viewer)
		return 0;
	vec3d motion, position, wind = {0.0f, 0.0f, 0.0f};
	get_local_entity_vec3d(viewer, VEC3D_TYPE_MOTION_VECTOR, &motion);
	get_local_entity_vec3d(viewer, VEC3D_TYPE_POSITION, &position);
	get_session_wind_velocity(&position, &wind);
	*relative_motion = {motion.x - wind.x, motion.y, motion.z - wind.z};
	return 1;
}

// The helmet sight looks from the pilot's head.
void get_helmet_sight_head(viewpoint *vp, float *heading, float *pitch)
{
	get_pilot_head_viewpoint();
	*vp = view.head_viewpoint;
	*heading = view.head_heading;
	*pitch = view.head_pitch;
}

void set_helmet_sight_head(const viewpoint *vp, float heading, float pitch)
{
	view.head_viewpoint = *vp;
	view.head_heading = heading;
	view.head_pitch = pitch;
}
}

void install_views(void)
{
	static const player_view_functions player = {get_view_mode, set_view_mode, get_view_inside_cockpit, initialise_cockpits, deinitialise_cockpits,
		update_cockpits, toggle_wiper, toggle_wiper_intermittent, animate_helicopter_exterior_parts};
	set_player_view_functions(&player);
	static const main_3d_view_functions view_3d = {get_view_gunship_type, get_monochrome_view, get_precipitation_viewer_motion};
	set_main_3d_view_functions(&view_3d);
	static const flight_view_functions flight = {initialise_views, deinitialise_views, update_view, draw_view, set_demo_view_mode_events};
	set_flight_view_functions(&flight);
	static const helmet_sight_view_functions helmet = {get_helmet_sight_head, set_helmet_sight_head, point_pilot_head_at_target,
		get_closest_cockpit_view_mode, push_numpad_cockpit_view_events, pop_numpad_cockpit_view_events};
	set_helmet_sight_view_functions(&helmet);
}
