#pragma once
// The camera entity: the one viewpoint of the external view. It looks at one entity of
// its view list (LIST_TYPE_VIEW, which viewable mobiles join at creation) and places
// itself by its mode: chase, drop, fly-by, cinematic, the weapon loading shot, the
// debriefing shot and the recognition guide shots. One camera per machine, made with the
// world's local-only entities; never packed or sent; updated the same way whatever the
// comms model.
//
// Others reach it through get_camera_entity, set_external_view_entity,
// get_external_view_entity and the SET_CAMERA_ACTION message. Its position
// (VEC3D_TYPE_POSITION) and attitude (get_local_entity_attitude_matrix) are where the
// external view and its sound are from.

#include "engine/maths/maths.h"
#include "engine/terrain/terrain_elevation.h"
#include "source/entity/special/camera/camera_actions.h"
#include "source/entity/special/camera/camera_modes.h"
#include "source/entity/system/en_list.h"
#include "source/entity/system/en_main.h"

// The view modes the camera asks for.
enum
{
	CAMERA_VIEW_MODE_EXTERNAL = 34,
	CAMERA_VIEW_MODE_FIXED = 35,
};

// The camera paths of a 3D object the camera uses, by type.
enum
{
	CAMERA_PATH_CINEMATIC_MOVING = 1,
	CAMERA_PATH_CINEMATIC_FIXED = 2,
	CAMERA_PATH_WEAPON_LOADING = 3,
	CAMERA_PATH_RECOGNITION_GUIDE_TOP_VIEW = 4,   // then side, front and 3D view
};

struct camera_view_selection
{
	int valid;   // 0 until the first entity is viewed
	int force;
	int side;
};

struct camera_data
{
	vec3d position;
	vec3d motion_vector;
	matrix3x3 attitude;
	int camera_mode;
	list_link update_link;
	int auto_edit;
	terrain_point_data terrain_info;
	int chase_auto_rotate;
	int chase_lock_rotate;
	float chase_heading;
	float chase_pitch;
	float chase_zoom;
	float chase_rotate_direction;
	float fly_by_time;
	float cinematic_duration;
	float cinematic_time;
	float cinematic_heading;
	float cinematic_pitch;
	int cinematic_camera_type;   // 0 pathless, 1 moving path, 2 fixed path
	int cinematic_camera_index;
	int last_moving_camera_index;
	int last_fixed_camera_index;
	float weapon_loading_duration;
	float weapon_loading_time;
	list_root view_root;
	camera_view_selection view_selection;
	entity *external_view_entity;
	entity *force_view_entity[4];   // by force
};

inline camera_data *get_camera_data(entity *camera)
{
	return static_cast<camera_data *>(camera->raw);
}

// What the camera needs of the modules above the entity system, handed in by the
// program's start-up; each may be null (no view mode: the external view is never on).
struct camera_game_functions
{
	int (*get_view_mode)(void);
	int (*set_view_mode)(int view_mode);   // 1 entered, 0 refused
	// ten held flags: heading up x2, heading down x2, pitch down x2, pitch up x2, zoom in, zoom out
	const int *(*get_view_control_key_states)(void);
	void (*set_planner_map_position)(const vec3d *position);
	void (*set_debriefing_view_flag)(void);
	void (*set_wheel_brake)(int flag);
	void (*enter_weapon_loading)(void);
	void (*leave_weapon_loading)(void);
	void (*animate_weapon_loading_boards)(float fraction);
	// the weapon loading screen's sub-objects of a gunship, and its loads shown again
	void (*hide_weapon_loading_sub_objects)(entity *en);
	void (*refresh_weapon_loading_choices)(void);
};

void set_camera_game_functions(const camera_game_functions *functions);
const camera_game_functions &get_camera_game_functions(void);

// ---- the entity ----

void overload_camera_functions(void);
void overload_camera_message_responses(void);
// The camera type's master registered with the entity system (the program's start-up).
void install_camera_type(void);

entity *get_camera_entity(void);
void set_camera_entity(entity *camera);
entity *create_camera_entity(void);
int get_camera_auto_edit(entity *camera);

// A gunship's weapon loading boards, gauges and light hidden (at creation and unpacking);
// the loads the open screen shows taken again from the gunship (its configuration changed).
void hide_gunship_weapon_loading_sub_objects(entity *en);
void refresh_weapon_loading_screen(void);

// The viewed entity's FLOAT_TYPE_VIEW_INTEREST_LEVEL sinks by the frame time to 0.
void update_view_interest_level(entity *en);

// ---- modes ----

void set_camera_mode(entity *camera, int mode, int auto_edit);
void reset_chase_camera_position(entity *camera);
void update_camera(entity *camera);
// 0 when the entity's force has no fly-by (the caller falls back to the chase camera).
int initialise_fly_by_camera(entity *camera);
void aim_fly_by_camera(entity *camera);
void initialise_cinematic_camera(entity *camera);
void get_cinematic_camera_viewpoint(entity *camera);
void leave_weapon_loading_camera(entity *camera);
// The mode's set-up again on the entity now viewed; a mode it cannot show becomes the chase.
void reinitialise_camera_mode(entity *camera);

// ---- actions and the choice of entity ----

void set_camera_action(entity *camera, int action);
void set_external_view_entity(entity *en);
entity *get_external_view_entity(void);
void set_camera_view_entity(entity *camera, entity *en);
void validate_camera_view_entity(entity *camera);
// Over the camera's view list; mode 0 next, 1 previous, 2 nearest to the player's gunship.
entity *get_view_entity(entity *current, int mode, const camera_view_selection *selection);
entity *camera_view_entity_matches(entity *en, const camera_view_selection *selection);
entity *get_force_view_entity(entity *camera, const camera_view_selection *selection);
void get_next_view_force(camera_view_selection *selection);
void get_previous_view_force(camera_view_selection *selection);
void toggle_view_side(camera_view_selection *selection);
entity *auto_edit_view_entity(entity *camera);
entity *choose_interesting_view_entity(entity *camera);
entity *get_interesting_view_entity(entity *camera, int force, int side, int motion);
int choose_auto_edit_camera_mode(entity *camera);
int auto_edit_camera_mode(entity *camera);
void set_chase_camera_view_from_entity(entity *camera, entity *source);
