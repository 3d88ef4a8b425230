#pragma once
// The weapons: the weapon database, the weapon entity (rounds, shells, rockets,
// missiles and decoys in flight), launch, guidance and flight, the armed entities'
// packages and configurations, aiming and turret articulation, the damage model and the
// AI's weapon choice. Application thread only.

#include "engine/maths/maths.h"
#include "source/entity/mobile/aircraft/aircraft.h"
#include "source/entity/mobile/mobile.h"
#include "source/entity/special/effect/effect.h"

constexpr float WEAPON_PI = 3.14159265f;

// ---- the database ----

enum entity_sub_type_weapon
{
	WEAPON_NO_WEAPON,
	WEAPON_M2_12P7MM_ROUND,
	WEAPON_M61A1_20MM_ROUND,
	WEAPON_M197_20MM_ROUND,
	WEAPON_GAU12U_25MM_ROUND,
	WEAPON_M242_25MM_ROUND,
	WEAPON_GAU8A_30MM_ROUND,
	WEAPON_M230_30MM_ROUND,
	WEAPON_M75_76MM_ROUND,
	WEAPON_M256_120MM_ROUND,
	WEAPON_M284_155MM_ROUND,   // 10
	WEAPON_M270_227MM_ROCKET,
	WEAPON_NSV_12P7MM_ROUND,
	WEAPON_9A642_12P7MM_ROUND,
	WEAPON_KPV_14P5MM_ROUND,
	WEAPON_GSH23_23MM_ROUND,
	WEAPON_GSH301_30MM_ROUND,
	WEAPON_2A38M_30MM_ROUND,
	WEAPON_2A42_30MM_ROUND,
	WEAPON_2A42_30MM_HE_ROUND,
	WEAPON_2A42_30MM_AP_ROUND,   // 20
	WEAPON_2A72_30MM_ROUND,
	WEAPON_AO17A_30MM_ROUND,
	WEAPON_ADMG_630_30MM_ROUND,
	WEAPON_CIS_NAVAL_76MM_ROUND,
	WEAPON_CIS_NAVAL_100MM_ROUND,
	WEAPON_2K23_100MM_ROUND,
	WEAPON_BM21_122MM_ROCKET,
	WEAPON_2A46M1_125MM_ROUND,
	WEAPON_2A65_152MM_ROUND,
	WEAPON_HYDRA70_M255,   // 30
	WEAPON_HYDRA70_M261,
	WEAPON_LAU69A,
	WEAPON_S5,
	WEAPON_S8,
	WEAPON_S13,
	WEAPON_AIM92_STINGER,
	WEAPON_AIM9M_SIDEWINDER,
	WEAPON_AIM120_AMRAAM,
	WEAPON_IGLA_V,
	WEAPON_AA8A_APHID,   // 40
	WEAPON_AA8B_APHID,
	WEAPON_AA10A_ALAMO,
	WEAPON_AA10B_ALAMO,
	WEAPON_AA11_ARCHER,
	WEAPON_AGM114L_LONGBOW_HELLFIRE,
	WEAPON_AGM114K_HELLFIRE_II,
	WEAPON_AGM65D_MAVERICK,
	WEAPON_AGM65F_MAVERICK,
	WEAPON_ATAKA,
	WEAPON_VIKHR,   // 50
	WEAPON_AT6_SPIRAL,
	WEAPON_AS10_KAREN,
	WEAPON_AS14_KEDGE,
	WEAPON_CHAPARRAL,
	WEAPON_FIM92A_STINGER,
	WEAPON_SM1MR_STANDARD,
	WEAPON_SEA_SPARROW,
	WEAPON_SA7_GRAIL,
	WEAPON_SA13_GOPHER,
	WEAPON_SA19_GRISON,   // 60
	WEAPON_SAN3_GOBLET,
	WEAPON_SAN4_GECKO,
	WEAPON_M220_TOW2B,
	WEAPON_AT5_SPANDREL,
	WEAPON_AT10_STABBER,
	WEAPON_AT11_SNIPER,
	WEAPON_CHAFF,
	WEAPON_FLARE,
	WEAPON_SMOKE_GRENADE,
	NUM_ENTITY_SUB_TYPE_WEAPONS
};

extern const char *entity_sub_type_weapon_names[NUM_ENTITY_SUB_TYPE_WEAPONS + 1];

enum weapon_guidance_types
{
	WEAPON_GUIDANCE_TYPE_NONE,
	WEAPON_GUIDANCE_TYPE_INFRA_RED,
	WEAPON_GUIDANCE_TYPE_SEMI_ACTIVE_RADAR,
	WEAPON_GUIDANCE_TYPE_ACTIVE_RADAR,
	WEAPON_GUIDANCE_TYPE_SEMI_ACTIVE_LASER,
	WEAPON_GUIDANCE_TYPE_LASER_BEAM_RIDER,
	WEAPON_GUIDANCE_TYPE_OPTICAL,
	WEAPON_GUIDANCE_TYPE_RADIO_COMMAND,
	WEAPON_GUIDANCE_TYPE_WIRE,
	NUM_WEAPON_GUIDANCE_TYPES
};

enum weapon_aiming_types
{
	WEAPON_AIMING_TYPE_NONE,
	WEAPON_AIMING_TYPE_DIRECT,
	WEAPON_AIMING_TYPE_BALLISTIC,
	NUM_WEAPON_AIMING_TYPES
};

enum weapon_decoy_types
{
	WEAPON_DECOY_TYPE_NONE,
	WEAPON_DECOY_TYPE_CHAFF,
	WEAPON_DECOY_TYPE_FLARE,
	WEAPON_DECOY_TYPE_SMOKE,
	NUM_WEAPON_DECOY_TYPES
};

enum weapon_warhead_types
{
	WEAPON_WARHEAD_TYPE_NONE,
	WEAPON_WARHEAD_TYPE_BALL,
	WEAPON_WARHEAD_TYPE_HIGH_EXPLOSIVE,
	WEAPON_WARHEAD_TYPE_ARMOUR_PIERCING,
	WEAPON_WARHEAD_TYPE_ANTI_TANK,
	WEAPON_WARHEAD_TYPE_SMOKE,
	NUM_WEAPON_WARHEAD_TYPES
};

extern const char *weapon_guidance_type_names[NUM_WEAPON_GUIDANCE_TYPES + 1];
extern const char *weapon_aiming_type_names[NUM_WEAPON_AIMING_TYPES + 1];
extern const char *weapon_decoy_type_names[NUM_WEAPON_DECOY_TYPES + 1];
extern const char *weapon_warhead_type_names[NUM_WEAPON_WARHEAD_TYPES + 1];

enum
{
	NUM_THREAT_TYPES = 7,
	NUM_WEAPON_DESCRIPTION_TEXT_ITEMS = 13,
	WEAPON_CLASS_AIR_TO_AIR = 1,
	WEAPON_CLASS_AIR_TO_SURFACE = 2,
	WEAPON_CLASS_SURFACE_TO_AIR = 4,
	WEAPON_CLASS_SURFACE_TO_SURFACE = 8,
	WEAPON_CLASS_DECOY = 16,
	WEAPON_SPEECH_GROUP = 7,
};

struct weapon_data
{
	const char *full_name;
	const char *hud_name;
	const char *weapon_loading_list_name;
	const char *weapon_loading_name_text;
	int weapon_loading_description_index;
	int default_3d_shape;
	int guidance_type;
	int aiming_type;
	int decoy_type;
	int warhead_type;
	int threat_type;
	int launch_sound_effect_sub_type;
	int interior_launch_sound_effect;
	int exterior_launch_sound_effect;
	int weapon_selected_speech;
	int weapon_launched_speech;
	int weapon_low_speech;
	int weapon_out_speech;
	int weapon_low_rounds;
	int soft_damage_capability;
	int hard_damage_capability;
	int smoke_trail_type;
	int acquire_parent_forward_velocity;
	int ignore_gravity;
	int survive_ground_impact;
	int in_flight_collision_check;
	int viewable;
	int boresight_weapon;
	int hellfire_flight_profile;
	int weapon_class;
	float weight;
	float min_range;
	float max_range;
	float min_range_loal;
	float max_range_loal;
	float max_range_error_ratio;
	float muzzle_velocity;
	float muzzle_velocity_max_error;
	float cruise_velocity;
	float g_max;
	float burn_time;
	float cruise_time;
	float cruise_time_max_error;
	float inhibit_time;
	float burst_duration;
	float rate_of_fire;
	float max_launch_angle_error;
};

extern const weapon_data weapon_database[NUM_ENTITY_SUB_TYPE_WEAPONS];

inline int check_weapon_sub_type(int sub_type)
{
	return sub_type >= 0 && sub_type < NUM_ENTITY_SUB_TYPE_WEAPONS;
}

// Validates records 1 to 69 of the table given; a fault is fatal through the assertion
// report naming the failed expression.
void check_weapon_database_records(const weapon_data *database);
void check_weapon_database(void);
// The target point of every 3D object (the object files must be loaded): 1.
int initialise_object_3d_target_point_offsets(void);

// ---- the weapon entity ----

struct weapon
{
	mobile mob;
	float weapon_lifetime;
	float decoy_timer;
	int burst_size;
	int kill_code;   // 3 bits
	int on_ground;
	list_link launched_weapon_link;
};

inline weapon *get_weapon_data(entity *en)
{
	return static_cast<weapon *>(en->raw);
}

void overload_weapon_functions(void);
void overload_weapon_message_responses(void);
// The weapon type's master with the entity system, its comms receivers, the database
// check; run once by the start-up before the entity system is set up.
void register_weapon_entity_type(void);

// The n-th value (n from 1) of the generator seeded with the weapon's entity index: the
// same on every machine.
int get_weapon_random_value(entity *weapon, int n);
float get_weapon_random_fraction(entity *weapon, int n);
// The cruise time plus the weapon's own share of its random extra.
float get_weapon_total_cruise_time(entity *weapon);
// The counter-decoy of the weapon's guidance (a weapon sub type, 0 none).
int get_decoy_type_for_weapon(entity *weapon);
int get_decoy_type_for_guidance(int guidance_type);

// ---- launch ----

struct weapon_launch_viewpoint
{
	vec3d position;
	matrix3x3 attitude;
};

int launch_weapon(entity *launcher, int weapon_type);
void launch_weapon_worker(entity *launcher, int weapon_type, int weapon_index, int burst_size, const int *smoke_indices);
void get_weapon_launch_viewpoint(entity *launcher, int weapon_type, int burst_size, weapon_launch_viewpoint *vp);
int get_selected_weapon_launch_point(entity *launcher, vec3d *point);
// Rounds of a gun's burst in one update of the frame time: the rate of the database is
// kept by carrying the fraction of a round over to the next update (see wn_launch).
int get_weapon_burst_size(entity *launcher, int weapon_type, float frame_time);

// What the co-pilot says of a launch that left rounds_after of rounds_before: the out
// phrase for the last round, the low phrase once on crossing the weapon's low mark,
// else the launched phrase.
enum weapon_launch_phrases
{
	WEAPON_LAUNCH_PHRASE_LAUNCHED,
	WEAPON_LAUNCH_PHRASE_LOW,
	WEAPON_LAUNCH_PHRASE_OUT,
};
int get_weapon_launch_phrase(int weapon_type, int rounds_before, int rounds_after);

// ---- guidance and flight ----

void update_server_weapon(entity *en);
void update_client_weapon(entity *en);
void update_weapon_flight(entity *en);
int get_weapon_target_point(entity *en, vec3d *point);
void get_intercept_point(entity *en, entity *target, vec3d *point);
void update_weapon_target(entity *en);
void steer_weapon_to_point(entity *en, vec3d *new_position, const vec3d *aim_point);
void move_unguided_weapon(entity *en, vec3d *new_position);
int check_weapon_hit_target(entity *en, entity *target, const vec3d *from, vec3d *to);
entity *get_weapon_collision_entity(entity *en, const vec3d *from, vec3d *to);
int check_weapon_terrain_collision(const vec3d *from, vec3d *to);
float get_decoy_release_delay(int decoy_type);
int check_decoy_effective(int decoy_type);
void update_decoy_pulse(entity *en);
// The distance from a point to the segment; -1 when the foot of the perpendicular lies
// outside it.
float get_point_to_segment_distance(const vec3d *point, const vec3d *from, const vec3d *to, vec3d *foot);

// ---- packages and configurations ----

struct weapon_package
{
	int sub_type;
	int number;
	int heading_depth;
	int pitch_depth;
	int muzzle_depth;
	int make_ready;
	int rotate;
	float heading_rate;
	float min_heading_limit;
	float max_heading_limit;
	float pitch_rate;
	float min_pitch_limit;
	float max_pitch_limit;
	float muzzle_rotate_rate;
	float max_aiming_speed;
	int heading_share_mask;
	int pitch_share_mask;
	int muzzle_flash_type;
};

enum { NUM_WEAPON_CONFIGURATION_TYPES = 133 };

// The configuration's packages (16), or none for a number outside the table.
const weapon_package *get_weapon_configuration(int config_type);
// A configuration's package: 1 while it exists, with its weapon type and whether it turns.
int get_weapon_config_package(int config_type, int package, int *weapon_type, int *rotates);

void initialise_weapon_package_status(entity *en);
int check_weapon_available(entity *en, int weapon_type);
int get_weapon_rounds_available(entity *en, int weapon_type);
float get_weapon_load_weight(entity *en);
int get_weapon_package_status(entity *en, int heading_depth, int weapon_type, int *sub_type, int *rounds, int *damaged);
void damage_local_weapon_package(entity *en, int heading_depth, int weapon_type, int damaged);
void damage_client_server_weapon_package(entity *en, int heading_depth, int weapon_type, int damaged);
void set_weapon_package_3d_object_state(entity *en);
int get_first_available_weapon(entity *en);
int get_next_available_weapon(entity *en);
int get_previous_available_weapon(entity *en);
void play_weapon_selected_speech(entity *en, int weapon_type);
void play_weapon_launched_speech(entity *en, int weapon_type);
void play_weapon_low_speech(entity *en, int weapon_type);
void play_weapon_out_speech(entity *en, int weapon_type);
void get_weapon_configuration_stations(int config_type, int *station_0, int *station_2, int *station_4);
void get_two_station_weapon_configuration(int config_type, int *station_0, int *station_2);
// The package of the weapon, undamaged, with the most rounds (the first of equals): its
// number, or -1.
int get_best_weapon_package(entity *en, int weapon_type);
// The launch sound of the weapon on the launcher stops (a paused sound resumes later).
void pause_local_weapon_sound_type(entity *en, int weapon_type);
// By the weapon's launch sound (pause_local_weapon_sound_type, then sent); a weapon
// whose launch sound is the miscellaneous one has nothing to pause or resume.
void pause_client_server_weapon_sound_type(entity *en, int weapon_type);
int resume_client_server_weapon_sound_type(entity *en, int weapon_type);
// The weapon's launch sound still wanted on the launcher.
int get_weapon_launch_sound_sustained(entity *launcher, int weapon_type);

// ---- aiming and articulation ----

struct muzzle_flash_data
{
	int object_3d_shape;
	int texture_animation_a;
	int texture_animation_b;
	float duration;
};

enum { NUM_MUZZLE_FLASH_TYPES = 7 };

extern const muzzle_flash_data muzzle_flash_database[NUM_MUZZLE_FLASH_TYPES];

void get_lead_intercept_point(const vec3d *from, float speed, entity *target, vec3d *point);
int get_ballistic_intercept_point(const vec3d *from, float speed, entity *target, vec3d *point, float *pitch);
int get_weapon_aim_vector(entity *launcher, entity *target, int weapon_type, const vec3d *from, vec3d *vector);
void get_weapon_intercept_point(entity *launcher, entity *target, int weapon_type, vec3d *point);
int get_selected_weapon_aim_angles(entity *en, float *heading, float *pitch);
void update_weapon_system_heading_and_pitch(entity *en);
void update_weapon_and_target_vectors(entity *en);
void draw_weapon_muzzle_flashes(entity *en);
int check_entity_has_any_rounds(entity *en);
// One turret step toward the desired angle at the rate; full-circle heading ranges
// (exactly -pi to pi) turn the short way round through pi.
float step_weapon_system_heading(float current, float desired, float rate, float frame_time, int full_circle);
float step_weapon_system_pitch(float current, float desired, float rate, float frame_time);
// The package that computes the angles shared by a link mask: the lowest bit of the
// mask within the loaded packages, or of the mask itself when none of them is loaded.
int get_linked_package(int mask, int loaded);

// ---- damage ----

// One strike: the target's damage level lowered by the weapon's capability against it
// times the factor, spread; the damage done. The weapon type's master installs it for
// the fixed types too.
int damage_entity_with_weapon(entity *target, entity *weapon, float damage_factor);
int get_weapon_damage_capability(int weapon_type, entity *target, int full_damage);
int get_weapon_damage_capability_for_class(int weapon_type, entity *target, int full_damage);
int get_warhead_effective_class_mask(int warhead_type);
int get_weapon_effective_class_mask(int weapon_type);
float get_player_damage_modifier(entity *en);
float get_difficulty_damage_factor(int difficulty_level);
// The damage of one strike after the spread r (a shared random value 0..32767).
int get_spread_damage(float damage, int r);

// ---- AI weapon choice ----

int check_entity_has_weapon_for_target(entity *launcher, entity *target);
int get_best_weapon_for_target(entity *launcher, entity *target);
int check_guided_weapon_not_saturated(entity *launcher, entity *target, int weapon_type);

// The seeker cone of the weapon for a target after launch (radians); 0 for no weapon.
float get_weapon_max_launch_angle_error(int weapon_type);
