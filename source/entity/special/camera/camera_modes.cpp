// The camera's modes: where each puts the camera and how it follows the viewed entity.

#include "source/entity/special/camera/camera_modes.h"

#include <cmath>

#include "engine/3d/3d_instances.h"
#include "engine/system/fatal.h"
#include "engine/system/timing.h"
#include "engine/terrain/terrain_3d.h"
#include "source/entity/special/camera/camera.h"
#include "source/entity/special/force/force_names.h"
#include "source/entity/system/en_comms.h"
#include "source/entity/system/en_funcs.h"
#include "source/entity/system/en_line_of_sight.h"
#include "source/entity/system/en_world.h"

// Works out where the camera stands and looks in each mode. A set-up runs when a mode is chosen or
// the viewed entity changes, and an update runs each time update_camera is called in the external
// view. A set-up may refuse an entity, and the camera then falls back to the chase, which accepts
// anything. Most updates share a path: build the attitude, place the camera from it or from a path
// of the 3D object, lift it off the ground and copy the entity's motion. Fly-by and cinematic
// shots run out, then renew themselves or let auto edit choose what follows.
const char *camera_mode_names[NUM_CAMERA_MODES + 1] = {"CAMERA_MODE_CHASE", "CAMERA_MODE_DROP", "CAMERA_MODE_FLY_BY",
	"CAMERA_MODE_CINEMATIC", "CAMERA_MODE_WEAPON_LOADING", "CAMERA_MODE_DEBRIEFING", "CAMERA_MODE_RECOGNITION_GUIDE_TOP_VIEW",
	"CAMERA_MODE_RECOGNITION_GUIDE_SIDE_VIEW", "CAMERA_MODE_RECOGNITION_GUIDE_FRONT_VIEW", "CAMERA_MODE_RECOGNITION_GUIDE_3D_VIEW",
	"NUM_CAMERA_MODES"};

namespace {

constexpr float PI = 3.14159265f;
constexpr float TWO_PI = 2.0f * PI;
constexpr float DEGREES = PI / 180.0f;
// Negative pitch looks down, so a camera placed behind its target at this pitch stands above it.
constexpr float CHASE_PITCH = -15.0f * DEGREES;

float r(void)
{
	return (float)get_random_value() / 32767.0f;
}

// in [-1, 1)
float u(void)
{
	return (float)(get_random_value() - 16384) / 16384.0f;
}

entity *player_gunship(void)
{
	return entity_comms_game.get_gunship_entity ? entity_comms_game.get_gunship_entity() : nullptr;
}

entity *viewed(entity *camera)
{
	return get_camera_data(camera)->external_view_entity;
}

// Null for an entity without a 3D object; users test it or check camera_path_count first.
object_3d_instance *instance_of(entity *en)
{
	return static_cast<object_3d_instance *>(get_local_entity_ptr_value(en, PTR_TYPE_INSTANCE_3D_OBJECT));
}

// The instance where the entity stands, so that its camera paths are evaluated there.
object_3d_instance *placed_instance_of(entity *en)
{
	object_3d_instance *instance = instance_of(en);
	if (instance)
	{
		get_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &instance->position);
		get_local_entity_attitude_matrix(en, instance->attitude);
	}
	return instance;
}

// A count above 0 also proves that the entity has an instance, which the duration calls below rely
// on.
int camera_path_count(entity *en, int camera_type)
{
	object_3d_instance *instance = instance_of(en);
	return instance ? get_object_3d_camera_count(instance, camera_type) : 0;
}

float minimum_distance(entity *en)
{
	return get_local_entity_float_value(en, FLOAT_TYPE_CHASE_VIEW_MIN_DISTANCE);
}

float maximum_distance(entity *en)
{
	return get_local_entity_float_value(en, FLOAT_TYPE_CHASE_VIEW_MAX_DISTANCE);
}

bool inside_world(float x, float z)
{
	// The order matters: the terrain is asked only about a point within the map bounds and with a
	// map loaded.
	return x >= minimum_map_x && x <= maximum_map_x && z >= minimum_map_z && z <= maximum_map_z && terrain_3d_map.loaded &&
		   check_terrain_position_on_map(x, z);
}

// Never below half a metre over the ground inside the world.
void clamp_to_ground(camera_data *d)
{
	// Outside the world the height is left free and terrain_info keeps its last value.
	if (!inside_world(d->position.x, d->position.z))
		return;
	// With ground at 120 the limit is 120.5: a camera at 118 is lifted to it, one at 130 stays.
	// The call is also given terrain_info, which the radar altitude reads.
	const float ground = get_terrain_elevation(d->position.x, d->position.z, &d->terrain_info) + 0.5f;
	if (d->position.y < ground)
		d->position.y = ground;
}

// The camera reports the viewed entity's motion as its own through VEC3D_TYPE_MOTION_VECTOR.
void copy_motion_vector(camera_data *d, entity *en)
{
	get_local_entity_vec3d(en, VEC3D_TYPE_MOTION_VECTOR, &d->motion_vector);
}

// The camera at the attitude, the distance behind the target point along its view.
void place_behind(camera_data *d, const vec3d *target, float distance)
{
	// The offset is turned by the attitude, so that must be set before the call. With an identity
	// attitude and distance 20 the camera stands at the target's z minus 20.
	const vec3d back = {0.0f, 0.0f, -distance};
	vec3d offset;
	multiply_matrix3x3_vec3d(&offset, d->attitude, &back);
	d->position = {target->x + offset.x, target->y + offset.y, target->z + offset.z};
}

void look_along(camera_data *d, vec3d direction)
{
	// Too short a vector cannot be normalised into a direction, so the camera looks along +z
	// instead.
	if (get_3d_vector_magnitude(&direction) < 0.001f)
		direction = {0.0f, 0.0f, 1.0f};
	normalise_3d_vector(&direction);
	get_matrix3x3_from_unit_vec3d(d->attitude, &direction);
}

void set_viewpoint(camera_data *d, const viewpoint &vp)
{
	d->position = vp.position;
	for (int i = 0; i < 3; i++)
		for (int j = 0; j < 3; j++)
			d->attitude[i][j] = vp.attitude[i][j];
}

// ---- set-ups: 0 when the mode cannot show the entity ----

int set_up_chase(entity *camera)
{
	// Leaves heading, pitch and zoom alone, so the player's chosen angle survives a change of
	// entity. It cannot refuse, which makes it the fallback for the other modes.
	camera_data *d = get_camera_data(camera);
	d->chase_rotate_direction = u() >= 0.0f ? 1.0f : -1.0f;
	if (entity *en = viewed(camera))
		copy_motion_vector(d, en);
	return 1;
}

int set_up_drop(entity *camera)
{
	camera_data *d = get_camera_data(camera);
	entity *en = viewed(camera);
	// Without an entity the mode is accepted as it is; set_camera_view_entity runs the set-up
	// again when one arrives.
	if (!en)
		return 1;
	vec3d target;
	get_entity_target_point(en, &target);
	get_3d_transformation_matrix(d->attitude, get_local_entity_float_value(en, FLOAT_TYPE_HEADING), CHASE_PITCH, 0.0f);
	const float minimum = minimum_distance(en);
	// A tenth of the way from the minimum to the maximum distance: 20 and 120 give 30. The
	// position is fixed here once, and update_drop only turns the camera.
	place_behind(d, &target, minimum + (maximum_distance(en) - minimum) * 0.1f);
	clamp_to_ground(d);
	copy_motion_vector(d, en);
	return 1;
}

int set_up_fly_by(entity *camera)
{
	return viewed(camera) ? initialise_fly_by_camera(camera) : 1;
}

int set_up_cinematic(entity *camera)
{
	if (viewed(camera))
		initialise_cinematic_camera(camera);
	return 1;
}

int set_up_weapon_loading(entity *camera)
{
	camera_data *d = get_camera_data(camera);
	entity *en = viewed(camera);
	// Only the player's gunship with a loading path qualifies. The checks come before the hooks,
	// so a refused set-up neither enters the loading screen nor sets the brake.
	if (!en || en != player_gunship() || camera_path_count(en, CAMERA_PATH_WEAPON_LOADING) == 0)
		return 0;
	d->weapon_loading_duration = get_object_3d_camera_duration(instance_of(en), CAMERA_PATH_WEAPON_LOADING, 0);
	d->weapon_loading_time = 0.0f;
	copy_motion_vector(d, en);
	const camera_game_functions &game = get_camera_game_functions();
	if (game.enter_weapon_loading)
		game.enter_weapon_loading();
	if (game.set_wheel_brake)
		game.set_wheel_brake(1);
	return 1;
}

// Only checks the entity and raises the flag; the camera is placed by update_debriefing.
int set_up_debriefing(entity *camera)
{
	entity *en = viewed(camera);
	if (!en || en != player_gunship())
		return 0;
	copy_motion_vector(get_camera_data(camera), en);
	if (get_camera_game_functions().set_debriefing_view_flag)
		get_camera_game_functions().set_debriefing_view_flag();
	return 1;
}

int set_up_recognition_guide(entity *camera, int mode)
{
	entity *en = viewed(camera);
	// Modes and path types run in parallel: top view is path 4, and the 3D view, three modes
	// later, is path 7. An entity lacking that path is refused.
	if (!en || camera_path_count(en, CAMERA_PATH_RECOGNITION_GUIDE_TOP_VIEW + mode - CAMERA_MODE_RECOGNITION_GUIDE_TOP_VIEW) == 0)
		return 0;
	copy_motion_vector(get_camera_data(camera), en);
	return 1;
}

// Returns 0 for a refusal and leaves the stored mode alone; the callers decide what to do instead.
int set_up_mode(entity *camera, int mode)
{
	switch (mode)
	{
		case CAMERA_MODE_CHASE:
			return set_up_chase(camera);
		case CAMERA_MODE_DROP:
			return set_up_drop(camera);
		case CAMERA_MODE_FLY_BY:
			return set_up_fly_by(camera);
		case CAMERA_MODE_CINEMATIC:
			return set_up_cinematic(camera);
		case CAMERA_MODE_WEAPON_LOADING:
			return set_up_weapon_loading(camera);
		case CAMERA_MODE_DEBRIEFING:
			return set_up_debriefing(camera);
		case CAMERA_MODE_RECOGNITION_GUIDE_TOP_VIEW:
		case CAMERA_MODE_RECOGNITION_GUIDE_SIDE_VIEW:
		case CAMERA_MODE_RECOGNITION_GUIDE_FRONT_VIEW:
		case CAMERA_MODE_RECOGNITION_GUIDE_3D_VIEW:
			return set_up_recognition_guide(camera, mode);
		default:
			report_fatal_error("Invalid camera mode = %d", mode);
			return 0;
	}
}

// A new fly-by where the old one ended; the chase camera when the entity has none.
int renew_fly_by(entity *camera)
{
	// The result tells the caller whether a fly-by is still running; on 0 the chase has taken over
	// and must not be aimed as a fly-by.
	if (initialise_fly_by_camera(camera))
		return 1;
	set_camera_mode(camera, CAMERA_MODE_CHASE, 0);
	return 0;
}

// ---- updates ----

void update_chase(entity *camera, entity *en)
{
	camera_data *d = get_camera_data(camera);
	const camera_game_functions &game = get_camera_game_functions();
	// Stands in for the hook's table, so the key tests below need no null check.
	static const int no_keys[10] = {};
	const int *keys = game.get_view_control_key_states ? game.get_view_control_key_states() : no_keys;
	// Scaled by the frame time, so the speed does not depend on the frame rate: 90 degrees a
	// second is 1.8 degrees in a frame of 0.02 s.
	const float turn = 90.0f * DEGREES * delta_time;
	// Automatic rotation replaces the heading keys only; pitch and zoom still answer. A full turn
	// takes 12 seconds.
	if (d->chase_auto_rotate)
		d->chase_heading += d->chase_rotate_direction * 30.0f * DEGREES * delta_time;
	else
	{
		if (keys[0] || keys[1])
			d->chase_heading += turn;
		if (keys[2] || keys[3])
			d->chase_heading -= turn;
	}
	// Keeps the value small over long turning; fmod keeps the sign, so the heading lies between
	// minus and plus one turn.
	d->chase_heading = std::fmod(d->chase_heading, TWO_PI);
	// Pitch stops at straight down and straight up, so the view cannot tip over.
	if (keys[4] || keys[5])
		d->chase_pitch = std::fmax(d->chase_pitch - turn, -PI / 2.0f);
	if (keys[6] || keys[7])
		d->chase_pitch = std::fmin(d->chase_pitch + turn, PI / 2.0f);
	// The whole zoom range takes 2 seconds; 0 is the minimum distance and 1 the maximum.
	if (keys[8])
		d->chase_zoom = std::fmax(d->chase_zoom - 0.5f * delta_time, 0.0f);
	if (keys[9])
		d->chase_zoom = std::fmin(d->chase_zoom + 0.5f * delta_time, 1.0f);

	// Only a living entity is followed round with the lock on; otherwise chase_heading is taken as
	// a world heading.
	const float base = get_local_entity_int_value(en, INT_TYPE_ALIVE) && d->chase_lock_rotate ? get_local_entity_float_value(en, FLOAT_TYPE_HEADING) : 0.0f;
	get_3d_transformation_matrix(d->attitude, base + d->chase_heading, d->chase_pitch, 0.0f);
	const float minimum = minimum_distance(en);
	vec3d target;
	get_entity_target_point(en, &target);
	// Squaring the zoom makes steps finer close in: a zoom of 0.333 is about 0.11 of the way, so
	// limits of 20 and 120 give about 31.
	place_behind(d, &target, minimum + (maximum_distance(en) - minimum) * d->chase_zoom * d->chase_zoom);
	clamp_to_ground(d);
	copy_motion_vector(d, en);
}

// The camera stays where set_up_drop left it and only turns after the entity.
void update_drop(entity *camera, entity *en)
{
	camera_data *d = get_camera_data(camera);
	vec3d target;
	get_entity_target_point(en, &target);
	look_along(d, {target.x - d->position.x, target.y - d->position.y, target.z - d->position.z});
}

void update_fly_by(entity *camera)
{
	camera_data *d = get_camera_data(camera);
	d->fly_by_time -= delta_time;
	if (d->fly_by_time < 0.0f)
	{
		if (d->auto_edit)
		{
			// Auto edit may change the entity first, then the mode. If the mode changed, the new
			// shot is already placed and nothing more is done here; otherwise a fresh fly-by
			// starts.
			auto_edit_view_entity(camera);
			if (auto_edit_camera_mode(camera))
				return;
		}
		if (!renew_fly_by(camera))
			return;
	}
	aim_fly_by_camera(camera);
}

// Counts up to the duration, unlike the fly-by's countdown. A shot that ran out is drawn anew
// before the viewpoint is taken, so the same update already shows the new one.
void update_cinematic(entity *camera)
{
	camera_data *d = get_camera_data(camera);
	d->cinematic_time += delta_time;
	if (d->cinematic_time > d->cinematic_duration)
	{
		if (d->auto_edit)
		{
			auto_edit_view_entity(camera);
			if (auto_edit_camera_mode(camera))
				return;
		}
		initialise_cinematic_camera(camera);
	}
	get_cinematic_camera_viewpoint(camera);
}

void update_weapon_loading(entity *camera, entity *en)
{
	camera_data *d = get_camera_data(camera);
	object_3d_instance *instance = placed_instance_of(en);
	// Stops at the duration, so the shot holds the end of its path instead of starting over.
	d->weapon_loading_time = std::fmin(d->weapon_loading_time + delta_time, d->weapon_loading_duration);
	// A path without duration counts as finished, which also avoids dividing by zero.
	const float fraction = d->weapon_loading_duration > 0.0f ? d->weapon_loading_time / d->weapon_loading_duration : 1.0f;
	viewpoint vp;
	// If no viewpoint comes back, the camera keeps its last position and attitude.
	if (instance && get_object_3d_camera_viewpoint(instance, CAMERA_PATH_WEAPON_LOADING, 0, fraction, &vp))
		set_viewpoint(d, vp);
	clamp_to_ground(d);
	copy_motion_vector(d, en);
	if (get_camera_game_functions().animate_weapon_loading_boards)
		get_camera_game_functions().animate_weapon_loading_boards(fraction);
}

void update_debriefing(entity *camera, entity *en)
{
	camera_data *d = get_camera_data(camera);
	// Half a turn from the gunship's heading: the camera stands ahead of it and looks back at its
	// nose.
	get_3d_transformation_matrix(d->attitude, get_local_entity_float_value(en, FLOAT_TYPE_HEADING) + PI, CHASE_PITCH, 0.0f);
	vec3d target;
	get_entity_target_point(en, &target);
	place_behind(d, &target, minimum_distance(en));
	clamp_to_ground(d);
	copy_motion_vector(d, en);
}

void update_recognition_guide(entity *camera, entity *en)
{
	camera_data *d = get_camera_data(camera);
	object_3d_instance *instance = placed_instance_of(en);
	const int camera_type = CAMERA_PATH_RECOGNITION_GUIDE_TOP_VIEW + d->camera_mode - CAMERA_MODE_RECOGNITION_GUIDE_TOP_VIEW;
	viewpoint vp;
	// The fraction stays 0, so the shot does not travel along its path, but it is evaluated on
	// each update and so moves with the entity.
	if (instance && get_object_3d_camera_viewpoint(instance, camera_type, 0, 0.0f, &vp))
		set_viewpoint(d, vp);
	clamp_to_ground(d);
	copy_motion_vector(d, en);
}

// Before the mode runs: an entity to view, or the fixed view when there is none.
bool make_sure_of_view_entity(entity *camera)
{
	camera_data *d = get_camera_data(camera);
	validate_camera_view_entity(camera);
	entity *en = d->external_view_entity;
	// An entity that went into a hangar gives way to the next of its force and side. With none,
	// the view is cleared and the wider search below takes over.
	if (en && get_local_entity_int_value(en, INT_TYPE_INSIDE_HANGAR))
	{
		entity *next = get_view_entity(en, 0, &d->view_selection);
		if (next && next != en)
			set_camera_view_entity(camera, next);
		else
			d->external_view_entity = nullptr;
	}
	if (d->external_view_entity)
		return true;
	// First a match for the last force and side, then the gunship, then the list's head; the
	// gunship is tried even when the view list is empty.
	entity *candidate = get_local_entity_first_child(camera, LIST_TYPE_VIEW) ? get_view_entity(nullptr, 0, &d->view_selection) : nullptr;
	if (!candidate)
		candidate = player_gunship();
	if (!candidate)
		candidate = get_local_entity_first_child(camera, LIST_TYPE_VIEW);
	if (!candidate)
	{
		if (get_camera_game_functions().set_view_mode)
			get_camera_game_functions().set_view_mode(CAMERA_VIEW_MODE_FIXED);
		return false;
	}
	set_camera_view_entity(camera, candidate);
	return d->external_view_entity != nullptr;
}

}  // namespace

// Sets the mode up first and stores it afterwards, so a refused mode is never stored: the chase is
// set up and stored in its place.
void set_camera_mode(entity *camera, int mode, int auto_edit)
{
	camera_data *d = get_camera_data(camera);
	if (mode < 0 || mode >= NUM_CAMERA_MODES)
	{
		d->camera_mode = mode;
		report_fatal_error("Invalid camera mode = %d", mode);
		return;
	}
	if (!set_up_mode(camera, mode))
	{
		set_up_chase(camera);
		mode = CAMERA_MODE_CHASE;
		// The chase has no end at which auto edit could take over, so the flag is dropped with the
		// refused mode.
		auto_edit = 0;
	}
	d->camera_mode = mode;
	d->auto_edit = auto_edit;
}

// An accepted set-up leaves auto_edit as it was, so automatic editing carries on across a change
// of entity; the fallback to the chase ends it.
void reinitialise_camera_mode(entity *camera)
{
	camera_data *d = get_camera_data(camera);
	if (d->camera_mode < 0 || d->camera_mode >= NUM_CAMERA_MODES)
		report_fatal_error("Invalid camera mode = %d", d->camera_mode);
	else if (!set_up_mode(camera, d->camera_mode))
		set_camera_mode(camera, CAMERA_MODE_CHASE, 0);
}

void reset_chase_camera_position(entity *camera)
{
	camera_data *d = get_camera_data(camera);
	d->chase_heading = 0.0f;
	// Unlocked headings are world headings, so the entity's own is needed to stand behind it; with
	// the lock on, 0 means the same.
	if (!d->chase_lock_rotate && d->external_view_entity)
		d->chase_heading = get_local_entity_float_value(d->external_view_entity, FLOAT_TYPE_HEADING);
	d->chase_pitch = CHASE_PITCH;
	d->chase_zoom = 0.333f;
}

// Needs a viewed entity. Draws an angle in degrees and a duration by the entity's force, then
// places the camera beside the path ahead; aim_fly_by_camera turns it.
int initialise_fly_by_camera(entity *camera)
{
	camera_data *d = get_camera_data(camera);
	entity *en = d->external_view_entity;
	vec3d target, velocity;
	get_entity_target_point(en, &target);
	get_local_entity_vec3d(en, VEC3D_TYPE_MOTION_VECTOR, &velocity);
	const float minimum = minimum_distance(en);
	float angle, duration;
	switch (get_local_entity_int_value(en, INT_TYPE_FORCE))
	{
		case FORCE_AIR:
		{
			float height = 0.0f;
			const bool inside = inside_world(target.x, target.z);
			if (inside)
				height = std::fmax(0.0f, target.y - get_terrain_elevation(target.x, target.z, nullptr));
			// The angle tilts away from straight above, so past 90 degrees the camera is below a
			// level path. At 175 degrees and a minimum distance of 20 it is about 19.9 lower,
			// hence the demand for at least that height. Otherwise the angle stays within 80
			// degrees.
			const bool wide = inside && get_local_entity_int_value(en, INT_TYPE_AIRBORNE_AIRCRAFT) && height >= minimum;
			angle = wide ? 5.0f + r() * 170.0f : 5.0f + r() * 75.0f;
			duration = 2.0f + r() * 6.0f;
			break;
		}
		case FORCE_GROUND:
			angle = 30.0f + r() * 50.0f;
			duration = 4.0f + r() * 4.0f;
			break;
		case FORCE_SEA:
			angle = 60.0f + r() * 20.0f;
			duration = 6.0f + r() * 4.0f;
			break;
		default:
			// a force no fly-by knows (bad data from a stream or a peer): the caller chases
			return 0;
	}
	// Half the time the camera goes to the other side of the path.
	if (u() < 0.0f)
		angle = -angle;
	d->fly_by_time = duration;
	// An almost still entity has no usable direction, so a random level one of length 1 stands in;
	// copy_motion_vector below still stores the real motion.
	if (get_3d_vector_magnitude(&velocity) < 1.0f)
	{
		const float b = u() * PI;
		velocity = {std::sin(b), 0.0f, std::cos(b)};
	}
	// A normalised copy for the matrix; the velocity keeps its length for the lead. At speed 50
	// and a duration of 4 the camera stands 100 ahead, reached after 2 seconds.
	vec3d direction = velocity;
	normalise_3d_vector(&direction);
	matrix3x3 m;
	get_matrix3x3_from_unit_vec3d_and_roll(m, &direction, angle * DEGREES);
	// beside the path at the angle, half the fly-by ahead: the entity passes half-way
	d->position = {target.x + m[1][0] * minimum + velocity.x * duration * 0.5f, target.y + m[1][1] * minimum + velocity.y * duration * 0.5f,
		target.z + m[1][2] * minimum + velocity.z * duration * 0.5f};
	clamp_to_ground(d);
	copy_motion_vector(d, en);
	return 1;
}

void aim_fly_by_camera(entity *camera)
{
	camera_data *d = get_camera_data(camera);
	entity *en = d->external_view_entity;
	vec3d target;
	get_entity_target_point(en, &target);
	vec3d direction = {target.x - d->position.x, target.y - d->position.y, target.z - d->position.z};
	// The entity is almost on top of the camera, where the view would swing wildly, so a new
	// fly-by begins early.
	if (get_3d_vector_magnitude(&direction) < minimum_distance(en) * 0.5f)
	{
		if (!renew_fly_by(camera))
			return;
		// The camera has just moved, so the old direction no longer holds.
		direction = {target.x - d->position.x, target.y - d->position.y, target.z - d->position.z};
	}
	look_along(d, direction);
}

void initialise_cinematic_camera(entity *camera)
{
	camera_data *d = get_camera_data(camera);
	entity *en = d->external_view_entity;
	const int moving = camera_path_count(en, CAMERA_PATH_CINEMATIC_MOVING);
	const int fixed = camera_path_count(en, CAMERA_PATH_CINEMATIC_FIXED);
	// With both kinds of path, about one shot in three is a moving one. An entity with neither
	// gets type 0, a view worked out from its heading.
	if (moving > 0 && fixed > 0)
		d->cinematic_camera_type = r() < 0.333f ? CAMERA_PATH_CINEMATIC_MOVING : CAMERA_PATH_CINEMATIC_FIXED;
	else if (moving > 0)
		d->cinematic_camera_type = CAMERA_PATH_CINEMATIC_MOVING;
	else if (fixed > 0)
		d->cinematic_camera_type = CAMERA_PATH_CINEMATIC_FIXED;
	else
		d->cinematic_camera_type = 0;

	// Redraws up to ten times to avoid the path shown last, then accepts a repeat, so the loop is
	// bounded. With one path or none the index is 0.
	auto choose = [](int count, int last) {
		if (count <= 1)
			return 0;
		int index = get_random_value() % count;
		for (int tries = 0; tries < 10 && index == last; tries++)
			index = get_random_value() % count;
		return index;
	};
	switch (d->cinematic_camera_type)
	{
		case 0:
			d->cinematic_duration = 2.0f + r() * 2.0f;
			// One of eight directions 45 degrees apart, added to the entity's heading when the
			// viewpoint is taken.
			d->cinematic_heading = (float)(get_random_value() % 8) * 45.0f * DEGREES;
			d->cinematic_pitch = get_random_value() % 2 ? -45.0f * DEGREES : 0.0f;
			d->cinematic_camera_index = 0;
			break;
		case CAMERA_PATH_CINEMATIC_MOVING:
			d->cinematic_camera_index = choose(moving, d->last_moving_camera_index);
			d->last_moving_camera_index = d->cinematic_camera_index;
			// A moving path brings its own duration; the other two types last a random 2 to 4
			// seconds.
			d->cinematic_duration = get_object_3d_camera_duration(instance_of(en), CAMERA_PATH_CINEMATIC_MOVING, d->cinematic_camera_index);
			break;
		default:
			d->cinematic_camera_index = choose(fixed, d->last_fixed_camera_index);
			d->last_fixed_camera_index = d->cinematic_camera_index;
			d->cinematic_duration = 2.0f + r() * 2.0f;
			break;
	}
	// Without this restart the time would still exceed the duration, and update_cinematic could
	// draw a new shot on every update.
	d->cinematic_time = 0.0f;
	copy_motion_vector(d, en);
}

void get_cinematic_camera_viewpoint(entity *camera)
{
	camera_data *d = get_camera_data(camera);
	entity *en = d->external_view_entity;
	if (d->cinematic_camera_type == 0)
	{
		get_3d_transformation_matrix(d->attitude, get_local_entity_float_value(en, FLOAT_TYPE_HEADING) + d->cinematic_heading, d->cinematic_pitch, 0.0f);
		vec3d target;
		get_entity_target_point(en, &target);
		const float minimum = minimum_distance(en);
		place_behind(d, &target, minimum + (maximum_distance(en) - minimum) * 0.1f);
	}
	else
	{
		// A fixed path stays at its start. A moving one follows the time, 3 seconds of 4 giving
		// 0.75, and is held at its end by the cap.
		float fraction = 0.0f;
		if (d->cinematic_camera_type == CAMERA_PATH_CINEMATIC_MOVING && d->cinematic_duration > 0.0f)
			fraction = std::fmin(d->cinematic_time / d->cinematic_duration, 1.0f);
		object_3d_instance *instance = placed_instance_of(en);
		viewpoint vp;
		if (instance && get_object_3d_camera_viewpoint(instance, d->cinematic_camera_type, d->cinematic_camera_index, fraction, &vp))
			set_viewpoint(d, vp);
	}
	clamp_to_ground(d);
	copy_motion_vector(d, en);
}

// Puts the boards back to fraction 0 before telling the program. The camera's mode is not changed
// here; the action that follows sees to that.
void leave_weapon_loading_camera(entity *)
{
	const camera_game_functions &game = get_camera_game_functions();
	if (game.animate_weapon_loading_boards)
		game.animate_weapon_loading_boards(0.0f);
	if (game.leave_weapon_loading)
		game.leave_weapon_loading();
}

void update_camera(entity *camera)
{
	// Comes before the view mode test, so the viewed entity is kept valid even while another view
	// is showing. Past this point the entity is not null.
	if (!make_sure_of_view_entity(camera))
		return;
	const camera_game_functions &game = get_camera_game_functions();
	if (!game.get_view_mode || game.get_view_mode() != CAMERA_VIEW_MODE_EXTERNAL)
		return;
	camera_data *d = get_camera_data(camera);
	entity *en = d->external_view_entity;
	// One mode runs per call: if its update switches to another, that one's own update first runs
	// on the next call.
	switch (d->camera_mode)
	{
		case CAMERA_MODE_CHASE:
			update_chase(camera, en);
			break;
		case CAMERA_MODE_DROP:
			update_drop(camera, en);
			break;
		case CAMERA_MODE_FLY_BY:
			update_fly_by(camera);
			break;
		case CAMERA_MODE_CINEMATIC:
			update_cinematic(camera);
			break;
		case CAMERA_MODE_WEAPON_LOADING:
			update_weapon_loading(camera, en);
			break;
		case CAMERA_MODE_DEBRIEFING:
			update_debriefing(camera, en);
			break;
		case CAMERA_MODE_RECOGNITION_GUIDE_TOP_VIEW:
		case CAMERA_MODE_RECOGNITION_GUIDE_SIDE_VIEW:
		case CAMERA_MODE_RECOGNITION_GUIDE_FRONT_VIEW:
		case CAMERA_MODE_RECOGNITION_GUIDE_3D_VIEW:
			update_recognition_guide(camera, en);
			break;
		default:
			report_fatal_error("Invalid camera mode = %d", d->camera_mode);
	}
}
