#pragma once
// The flight model of the player's gunship: one record of the whole physical state,
// advanced in 50 Hz sub-steps inside the frame and copied back into the helicopter
// entity after every sub-step. The western and eastern models share all code and differ
// in a few values. Everything runs on the application thread.

#include <cstdint>

#include "engine/maths/maths.h"
#include "source/global/dynamics_options.h"

struct entity;
struct input_event;

struct dynamics_variable
{
	float value;
	float delta;
	float min;
	float max;
	std::int16_t damaged;
};

struct dynamics_force
{
	vec3d direction;
	vec3d point;
	float lifetime;
	float magnitude;
	char *name;
	std::int16_t active;
};

enum dynamics_collision_point_types
{
	DYNAMICS_COLLISION_POINT_MAIN_ROTOR,
	DYNAMICS_COLLISION_POINT_TAIL_ROTOR,
	DYNAMICS_COLLISION_POINT_FUSELAGE,
	DYNAMICS_COLLISION_POINT_NOSE_GUN,
	DYNAMICS_COLLISION_POINT_WHEEL,
	DYNAMICS_COLLISION_POINT_WING_TIP,
	NUM_DYNAMICS_COLLISION_POINT_TYPES
};

extern const char *dynamics_collision_point_type_names[NUM_DYNAMICS_COLLISION_POINT_TYPES + 1];

struct dynamics_collision_point_type_data
{
	const char *name;
	int sub_object_id;
	int rotor;
	int damage;
};

extern const dynamics_collision_point_type_data dynamics_collision_point_types[NUM_DYNAMICS_COLLISION_POINT_TYPES];

struct dynamics_collision_point
{
	int type;
	vec3d normal;
	vec3d world_position;
	vec3d model_position;
	vec3d contact_position;
	float terrain_elevation;
	float depth;
	std::int16_t collided;
};

enum dynamics_flag_bits
{
	DYNAMICS_FLAG_LEFT_ENGINE_OVER_TORQUE = 1 << 0,
	DYNAMICS_FLAG_RIGHT_ENGINE_OVER_TORQUE = 1 << 1,
	DYNAMICS_FLAG_REFUELLING = 1 << 2,
	DYNAMICS_FLAG_REPAIRING = 1 << 3,
	DYNAMICS_FLAG_ENGINES_SHUT_DOWN = 1 << 5,
	DYNAMICS_FLAG_WHEEL_BRAKE = 1 << 6,
	DYNAMICS_FLAG_HOVER_HOLD = 1 << 7,
};

// The option's bit in the global options' option_flags.
int get_dynamics_option_flag_bit(int option);

// Damage bits: row n of the damage table is bit 1 << n.
enum dynamics_damage_types
{
	DYNAMICS_DAMAGE_NONE = 0x1,
	DYNAMICS_DAMAGE_MAIN_ROTOR = 0x2,
	DYNAMICS_DAMAGE_TAIL_ROTOR = 0x4,
	DYNAMICS_DAMAGE_LEFT_ENGINE = 0x8,
	DYNAMICS_DAMAGE_RIGHT_ENGINE = 0x10,
	DYNAMICS_DAMAGE_LEFT_ENGINE_FIRE = 0x20,
	DYNAMICS_DAMAGE_RIGHT_ENGINE_FIRE = 0x40,
	DYNAMICS_DAMAGE_LOW_HYDRAULICS = 0x80,
	DYNAMICS_DAMAGE_STABILISER = 0x100,
	DYNAMICS_DAMAGE_FUEL_LEAK = 0x200,
	DYNAMICS_DAMAGE_LOW_OIL_PRESSURE = 0x400,
	DYNAMICS_DAMAGE_HIGH_OIL_PRESSURE = 0x800,
	DYNAMICS_DAMAGE_AVIONICS = 0x1000,
	DYNAMICS_DAMAGE_FIRE_EXTINGUISHER = 0x2000,
	NUM_DYNAMICS_DAMAGE_TYPES = 14,   // rows of the table
};

struct dynamics_damage_type_data
{
	const char *name;
	int damage;
	float hit_point_threshold;
	float severity;
	float repair_time;
	int store_collision_entity;
	int repairable;
};

extern const dynamics_damage_type_data dynamics_damage_database[NUM_DYNAMICS_DAMAGE_TYPES];

struct dynamics_record
{
	int gunship_type;
	int sub_steps_left;
	float sub_step_time;
	double position[3];
	matrix3x3 attitude;

	dynamics_variable cyclic_horizontal, cyclic_vertical;
	dynamics_variable cyclic_horizontal_trim, cyclic_vertical_trim;
	dynamics_variable cyclic_vertical_rate, cyclic_horizontal_rate;
	int cyclic_joystick;
	int collective_joystick;
	// The collective the throttle last set, and whether it set one: the throttle sets the
	// collective only when it moves, so that hover hold can hold the height.
	float collective_throttle;
	int collective_throttle_read;
	std::uint8_t cyclic_keys;
	dynamics_variable collective, collective_rate;
	std::uint8_t collective_keys;
	dynamics_variable pedal, pedal_rate;
	std::uint8_t pedal_keys;

	vec3d centre_of_gravity;
	vec3d body_velocity, world_velocity;
	vec3d body_acceleration, world_acceleration;

	dynamics_variable left_engine_torque, left_engine_rpm, left_engine_temperature;
	dynamics_variable right_engine_torque, right_engine_rpm, right_engine_temperature;

	dynamics_variable main_rotor_thrust, main_rotor_diameter, main_rotor_area, main_rotor_induced_power;
	dynamics_variable main_rotor_roll, main_rotor_pitch, main_rotor_rpm, main_rotor_revolutions;
	dynamics_variable main_rotor_coning_angle, main_rotor_angle, main_rotor_blade_pitch;
	dynamics_variable main_rotor_cyclic_pitch_horizontal, main_rotor_cyclic_pitch_vertical;
	dynamics_variable tail_rotor_thrust, tail_rotor_rpm, tail_rotor_blade_pitch, tail_rotor_arm;
	dynamics_variable main_rotor_torque;

	dynamics_variable power_required, power_available;
	dynamics_variable power_pitch_term, power_speed_term, power_drag_term, power_deficit;

	dynamics_variable lateral_velocity, vertical_velocity, forward_velocity, vertical_speed;
	dynamics_variable air_density;
	dynamics_variable pitch, roll, heading;
	dynamics_variable lift_deficit, altitude;
	dynamics_variable yaw_moment_arm, pitch_damping, roll_damping;
	dynamics_variable yaw_acceleration, pitch_acceleration, roll_acceleration;
	dynamics_variable yaw_velocity, pitch_velocity, roll_velocity;
	float hard_landing_speed, crash_landing_speed;
	dynamics_variable mass;
	dynamics_variable indicated_airspeed, indicated_lateral_airspeed;
	dynamics_variable barometric_altitude, radar_altitude;
	dynamics_variable instrument_scale;
	dynamics_variable engine_torque_indicator, engine_rpm_indicator;
	dynamics_variable fuel;

	dynamics_collision_point *fixed_collision_points, *fixed_collision_points_previous;
	dynamics_collision_point *rotor_collision_points, *rotor_collision_points_previous;
	int fixed_collision_points_valid, rotor_collision_points_valid;
	int number_of_forces, force_capacity;
	int number_of_fixed_collision_points, number_of_rotor_collision_points;
	dynamics_force *forces;

	int options;
	float repair_time;
	std::int16_t repair_damage;
	std::int16_t damage;
	std::int16_t stall_direction;
	int flags;
};

// The controls, hover hold and stabiliser drift were tuned at 30 frames a second, whose
// frames run two sub-steps of 1/60 s; their per-frame and per-sub-step amounts become
// amounts per second through these, so the gunship answers alike at any frame rate.
constexpr float dynamics_reference_frame_rate = 30.0f;
constexpr float dynamics_reference_sub_step_time = 1.0f / 60.0f;

// ---- core ----
// The campaign's override of the options (bit n: option n); 0 takes the global options.
extern int override_flight_dynamics_options;
extern dynamics_record *current_flight_dynamics;
// Set while the weapon loading screen holds the model.
extern int dynamics_hold;

void initialise_flight_dynamics(entity *gunship);
void deinitialise_flight_dynamics(void);
void set_dynamics_from_entity(entity *gunship);
void update_flight_dynamics(void);
void set_entity_from_dynamics(void);
void update_dynamics_waypoint_check(void);
void update_dynamics_sub_steps(void);
void initialise_falxon_dynamics(void);
void initialise_drask_dynamics(void);
void reset_falxon_dynamics(void);
void reset_drask_dynamics(void);
void update_falxon_dynamics_sub_step(void);
void update_drask_dynamics_sub_step(void);
float get_dynamics_fuel_fraction(void);
// The helicopter the model flies (the one given to the set-up), or none.
entity *get_dynamics_gunship(void);
// The number of sub-steps a frame of this length runs in.
int get_dynamics_sub_step_count(float frame_time);
// Whether the gunship type flies the eastern model.
int get_dynamics_eastern_model(int gunship_type);

// ---- rotor, engine and motion state ----
float get_airspeed_density_factor(float altitude);
float get_indicated_airspeed(float true_airspeed, float altitude);
float get_true_airspeed(float indicated_airspeed, float altitude);
void update_dynamics_power(void);
void update_left_engine(void);
void update_right_engine(void);
void update_main_rotor_controls(void);
void update_tail_rotor_pitch(void);
void update_main_rotor_rpm(void);
void update_tail_rotor_rpm(void);
void update_main_rotor_coning(void);
void update_main_rotor_thrust(void);
void update_tail_rotor_thrust(void);
void update_air_density(void);
void update_dynamics_motion(void);

// ---- force terms, force list and integration ----
void add_dynamics_forces(void);
// The model's ground-effect, realignment and gust filters back to 0.
void reset_dynamics_force_filters(int eastern);
void initialise_dynamics_force_list(void);
void deinitialise_dynamics_force_list(void);
void add_dynamics_force(const char *name, float magnitude, float lifetime, const vec3d *point, const vec3d *direction, int keep_name);
void update_dynamics_force_list(void);
void integrate_dynamics_forces(void);
void get_dynamics_force_moments(float x, float y, float z, float *a, float *b, float *c);
void draw_dynamics_forces(void);
void add_dynamics_external_force(const vec3d *world_point, const vec3d *world_vector, float strength, float duration);

// ---- controls ----
void update_cyclic(void);
void update_collective(void);
void update_pedal(void);
void set_flight_dynamics_events(void);
// The held flight-control keys, for key sets that bind further keys to them (press and
// release).
void collective_up_key_event(input_event *event);
void collective_down_key_event(input_event *event);
void cyclic_left_key_event(input_event *event);
void cyclic_right_key_event(input_event *event);
void cyclic_forward_key_event(input_event *event);
void cyclic_backward_key_event(input_event *event);
void pedal_left_key_event(input_event *event);
void pedal_right_key_event(input_event *event);
void reset_dynamics_cyclic_trim(void);

// ---- options and damage ----
void set_dynamics_option(int option, int flag);
int get_dynamics_option(int option);
void apply_dynamics_damage(int damage, int pick_one);
void repair_dynamics_damage(int damage);
int get_dynamics_damage_severe(void);
void update_dynamics_damage_over_time(void);
void update_dynamics_repair(void);
void damage_dynamics_from_hit_points(entity *helicopter, entity *collision_entity);
void set_entity_damage_from_dynamics(entity *helicopter);
int get_dynamics_repair_damage_type(void);
// The share of the initial hit points left (1 when the initial level is 0).
float get_dynamics_damage_ratio(int damage_level, int initial_damage_level);

// ---- collisions ----
extern int fixed_collision_count;
extern int rotor_collision_count;
void initialise_dynamics_collision_points(void);
void deinitialise_dynamics_collision_points(void);
void update_dynamics_collisions(void);
void place_fixed_collision_points(void);
void place_rotor_collision_points(void);
void update_dynamics_fixed_point_terrain_collisions(void);
void update_dynamics_rotor_point_terrain_collisions(void);
void update_dynamics_object_collisions(void);
void update_dynamics_tree_collisions(void);
// A tree of the terrain sector under the point (only flagged trees when asked) within the
// radius plus the tree's: 1 with the offset to its base and a unit push direction.
int get_tree_collision(const vec3d *point, float radius, int flagged_only, vec3d *offset, vec3d *normal);
void respond_to_fixed_point_collisions(void);
void respond_to_rotor_point_collisions(void);
void decide_dynamics_landing(void);
void notify_dynamics_collision(int value);

// ---- flight states and keys ----
void set_dynamics_engine_shutdown(int flag);
void set_dynamics_wheel_brake(int flag);
void toggle_dynamics_hover_hold(void);
void set_dynamics_auto_pilot(int flag);
int get_dynamics_auto_pilot(void);
void dynamics_takeoff(void);
void dynamics_touch_down(void);
// Whether a gunship at the position lies strictly inside the keysite's landing area.
int check_dynamics_keysite_landing_area(entity *keysite, const vec3d *position);
entity *get_dynamics_landed_keysite(void);
void set_dynamics_landed_keysite(entity *keysite);
void update_dynamics_fuel_consumption(void);
void update_dynamics_refuelling(void);
void crash_dynamics(int reason, entity *collision_entity);
void update_vector_flight(void);
// The entity the gunship last struck (cleared when that entity goes).
entity *get_dynamics_last_collision_entity(void);
void set_dynamics_last_collision_entity(entity *en);

// Start-up: hands the mobile entities the flight model's calls.
void install_dynamics_functions(void);
