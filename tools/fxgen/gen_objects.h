#pragma once
// The generated object set: every scene the game names, built from simple solids. The
// groups are made by their own files; this header holds what they share: the
// sub-object ids the game looks for, the bank textures used, colours and the common
// rigs (rotors, weapon hardpoints, wheels, cameras, identification digits).

#include <vector>

#include "engine/3d/3d_object_names.h"
#include "tools/fxgen/gen_object_model.h"

// Sub-object ids the game's code searches for.
enum generated_sub_object_ids
{
	ID_MAIN_ROTOR = 2,
	ID_WEAPON_HEADING = 3,
	ID_WHEEL_POINT = 5,
	ID_FUSELAGE_POINT = 6,
	ID_MAIN_ROTOR_POINT = 7,
	ID_TAIL_ROTOR_POINT = 8,
	ID_WING_TIP_POINT = 9,
	ID_HEAD_SENSOR = 10,
	ID_SENSOR_TURRET = 11,
	ID_TARGET_POINT = 13,
	ID_LOADING_FRAME = 15,
	ID_FLOODLIGHT_POSITION = 16,
	ID_FLOODLIGHT = 17,
	ID_NOSE_GUN_POINT = 18,
	ID_TAIL_ROTOR_BLADES = 19,
	ID_TAIL_ROTOR_DISC = 20,
	ID_ROTOR_SLOW_PART = 21,
	ID_ROTOR_FAST_PART = 22,
	ID_ROTOR_HEAD = 23,
	ID_ROTOR_HUB = 24,
	ID_ROTOR_DISC = 25,
	ID_ROTOR_BLADE = 26,
	ID_ROTOR_BLADE_SEGMENT = 27,
	ID_WEAPON_PITCH = 30,
	ID_WEAPON_ROUND = 31,
	ID_WEAPON_MUZZLE = 33,
	ID_SENSOR_PITCH = 37,
	ID_BOARD_0_UNSELECTED = 38,
	ID_BOARD_0_SELECTED = 39,
	ID_BOARD_TEXT_SELECTED = 40,
	ID_BOARD_TEXT_UNSELECTED = 41,
	ID_BOARD_1_UNSELECTED = 42,
	ID_BOARD_1_SELECTED = 43,
	ID_BOARD_2_UNSELECTED = 44,
	ID_BOARD_2_SELECTED = 45,
	ID_WIPER = 46,
	ID_GAUGE_TEXT = 47,
	ID_FUEL_GAUGE = 48,
	ID_FUEL_GAUGE_BAR = 49,
	ID_DAMAGE_GAUGE = 50,
	ID_DAMAGE_GAUGE_BAR = 51,
	ID_BOARD_3_UNSELECTED = 52,
	ID_BOARD_3_SELECTED = 53,
	ID_LOADING_DOOR = 54,
	ID_UNDERCARRIAGE = 56,
	ID_DRASK_WIPER_ARM_INNER = 61,
	ID_DRASK_WIPER_ROD_INNER = 62,
	ID_DRASK_SENSOR_HEAD = 63,
	ID_DRASK_WIPER_ARM_OUTER = 64,
	ID_DRASK_WIPER_ROD_OUTER = 65,
	ID_WEAPON_SYSTEM = 90,
	ID_DAMAGE_SMOKE = 96,
	ID_AFTERBURNER = 104,
	ID_HIDDEN_MARKER = 115,
	ID_LANDING_ROUTE_FIXED_WING = 116,
	ID_TAKEOFF_ROUTE_FIXED_WING = 117,
	ID_LANDING_ROUTE_HELICOPTER = 118,
	ID_TAKEOFF_ROUTE_HELICOPTER = 119,
	ID_LANDING_ROUTE_GROUND = 120,
	ID_TAKEOFF_ROUTE_GROUND = 121,
	ID_LANDING_HOLDING_FIXED_WING = 122,
	ID_TAKEOFF_HOLDING_FIXED_WING = 123,
	ID_LANDING_HOLDING_HELICOPTER = 124,
	ID_TAKEOFF_HOLDING_HELICOPTER = 125,
	ID_LANDING_HOLDING_GROUND = 126,
	ID_TAKEOFF_HOLDING_GROUND = 127,
	ID_REGEN_FIXED_WING = 128,
	ID_REGEN_MARKER = 129,
	ID_REGEN_HELICOPTER = 130,
	ID_REGEN_GROUND = 131,
	ID_RADAR = 132,
	ID_BRIDGE_PIER = 133,
	ID_ADI_BALL = 137,
	ID_COMPASS_CARD = 139,
	ID_AIRSPEED_NEEDLE = 141,
	ID_SIDEWAYS_AIRSPEED_NEEDLE = 142,
	ID_ALTIMETER_NEEDLE = 143,
	ID_CLOCK_HOUR_HAND = 144,
	ID_CLOCK_SECOND_HAND = 145,
	ID_CLOCK_MINUTE_HAND = 146,
	ID_DRASK_ADI_BALL = 148,
	ID_DRASK_COMPASS_CARD = 150,
	ID_HSI_DOUBLE_ARROW = 154,
	ID_HSI_LONG_ARROW = 155,
	ID_HSI_SHORT_ARROW = 156,
	ID_HSI_CARD = 157,
	ID_DRASK_WIPER_SEGMENT_1 = 158,
	ID_DRASK_WIPER_SEGMENT_2 = 159,
	ID_DRASK_WIPER_ROD = 160,
	ID_PROPELLER = 161,
	ID_PROPELLER_STILL = 162,
	ID_PROPELLER_BLURRED = 163,
	ID_SHIP_WAKE_2 = 167,
	ID_EXHAUST_WIDTH = 168,
	ID_SHIP_WAKE_1 = 170,
	ID_LANDING_ROUTE_SEA = 173,
	ID_LANDING_HOLDING_SEA = 172,
	ID_TAKEOFF_HOLDING_SEA = 174,
	ID_TAKEOFF_ROUTE_SEA = 175,
	ID_WHEELS_REAR = 180,
	ID_WHEELS = 181,
	ID_WHEELS_REAR_BLURRED = 182,
	ID_WHEELS_BLURRED = 183,
	ID_VEHICLE_WAKE = 184,
	ID_VEHICLE_LIGHTS = 185,
};

// Camera path types.
enum generated_camera_types
{
	CAMERA_CINEMATIC_MOVING = 1,
	CAMERA_CINEMATIC_FIXED = 2,
	CAMERA_WEAPON_LOADING = 3,
	CAMERA_RECOGNITION_TOP = 4,
	CAMERA_RECOGNITION_SIDE = 5,
	CAMERA_RECOGNITION_FRONT = 6,
	CAMERA_RECOGNITION_3D = 7,
};

// Bank textures the objects use (the bank gives every number a picture).
enum generated_textures
{
	TEXTURE_CAMOUFLAGE_WOODLAND = 24,
	TEXTURE_CAMOUFLAGE_DESERT = 36,
	TEXTURE_METAL = 13,
	TEXTURE_METAL_DARK = 25,
	TEXTURE_COCKPIT_PANEL = 14,
	TEXTURE_INSTRUMENT_DIAL = 15,
	TEXTURE_DISPLAY = 16,
	TEXTURE_TYRE = 17,
	TEXTURE_GLASS = 18,
	TEXTURE_LIGHT = 19,
	TEXTURE_BRICK = 20,
	TEXTURE_ROOF = 21,
	TEXTURE_WOOD = 22,
	TEXTURE_BRICK_2 = 32,
	TEXTURE_ROOF_2 = 33,
	TEXTURE_FALXON_MFD_LEFT = 215,
	TEXTURE_FALXON_MFD_RIGHT = 216,
	TEXTURE_FALXON_UPFRONT = 217,
	TEXTURE_DRASK_MFD = 840,
	TEXTURE_DRASK_EKRAN = 841,
	TEXTURE_DRASK_HUD = 848,
	TEXTURE_RAIN_GLASS_AREA_B = 1091,
	TEXTURE_RAIN_GLASS_AREA_A = 1118,
	TEXTURE_RAIN_GLASS_MAIN = 1125,
	TEXTURE_EXHAUST_GLOW = 735,
};

// Texture animations.
enum generated_texture_animations
{
	ANIMATION_EXPLOSION = 14,
	ANIMATION_MUZZLE_FLASH_SIDE = 16,
	ANIMATION_MUZZLE_FLASH_FRONT = 17,
	ANIMATION_MUZZLE_FLASH_LARGE_SIDE = 18,
	ANIMATION_MUZZLE_FLASH_LARGE_FRONT = 19,
	ANIMATION_SMOKE = 23,
	ANIMATION_TRACKS = 33,
};

// ---- colours ----

model_style paint(int red, int green, int blue, int specular = 0);
model_style smooth_paint(int red, int green, int blue, int specular = 0);
model_style glass_style(void);
model_style dark_glass_style(void);
model_style self_lit(int red, int green, int blue);
model_style charred(const model_style &style);
model_style camouflage_style(int texture, float size, bool smooth = false);

// ---- shared rigs ----

struct rotor_design
{
	vec3d hub;           // position of the rotor node in the body
	int blades;
	float radius;
	float chord;
	float start_angle;   // heading of the first blade
	model_style blade;
	model_style hub_style;
};

// The blades' chord of the rotors over the virtual cockpits.
constexpr float COCKPIT_ROTOR_CHORD = 0.22f;

// The main rotor sub-object tree: rotor (2), head (23), hub (24) with the blurred disc
// (25) and the blades (26) of three segments (26 then two 27), and the slow and fast
// hub parts (21, 22).
model_node make_main_rotor(object_set &set, const rotor_design &rotor);
// Broken rotor of a wreck: the same tree with stubs of blades.
model_node make_broken_main_rotor(object_set &set, const rotor_design &rotor);
// Points on the rim of the rotor disc for the flight model's collisions (7).
void add_rotor_points(std::vector<model_node> &nodes, const rotor_design &rotor);

struct tail_rotor_design
{
	vec3d hub;
	int blades;
	float radius;
	float side;          // +1 right of the fin, -1 left
	model_style blade;
};
// Blades (19) and blurred disc (20) turning about x, with collision points (8).
void add_tail_rotor(object_set &set, std::vector<model_node> &nodes, const tail_rotor_design &rotor);

// A weapon hardpoint (3) whose pitch parts (30) hold rounds (31) and muzzles (33).
struct weapon_rack
{
	int object;                     // the rack or launcher; 0 for none
	vec3d position;                 // of the pitch part, in the hardpoint's axes
	int round_object;
	std::vector<vec3d> rounds;      // in the pitch part's axes
	std::vector<vec3d> muzzles;
};
model_node make_hardpoint(int mount_object, vec3d position, float heading, const std::vector<weapon_rack> &racks);

// Rounds and launchers along +z from their centres.
int make_small_missile(object_set &set, float length, float radius, const model_style &body, const model_style &fins, const model_style &nose);
int make_rocket_tip(object_set &set, float radius, const model_style &style);
int make_rocket_pod(object_set &set, float length, float radius, const model_style &style);
// The tips of a pod's rockets: one in the middle, the others round it.
std::vector<vec3d> pod_tips(float length, float radius, int count);
int make_dispenser(object_set &set, const model_style &style);

// Identification digit plates: one textured quad per texture animation, placed in a
// row along the frame's x axis facing -x... the frame's z axis away from the viewer.
void add_digit_plates(model_mesh &m, const model_frame &f, const std::vector<int> &animations, float height);

// Cameras: cinematic (moving and fixed) and the four recognition views, for an object
// of the given size centred at a height.
void add_standard_cameras(model_scene &scene, float radius, float centre_height);

model_node make_point_node(int id, vec3d position);

// The target point (13) of an object.
model_node make_target_point(vec3d position);

// ---- the groups ----

void generate_helicopters(object_set &set);
void generate_fixed_wing_aircraft(object_set &set);
void generate_ground_vehicles(object_set &set);
void generate_ships(object_set &set);
void generate_weapons_and_effects(object_set &set);
void generate_military_buildings(object_set &set);
void generate_keysite_objects(object_set &set);
void generate_city_buildings(object_set &set);
void generate_bridges_and_pylons(object_set &set);
void generate_scenery(object_set &set);
void generate_virtual_cockpits(object_set &set);
void generate_horizon_object(object_set &set);

// The whole set (the generator and the tests make it the same way).
object_set build_object_set(void);
