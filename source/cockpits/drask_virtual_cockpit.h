#pragma once
// The Drask's cockpit as 3D objects at the pilot's eye: the body, ADI ball, HSI card and
// needles, compass, CRT, EKRAN and HUD screens with the HUD glass, the main rotor seen from
// inside, the wiper and the rain-streaked canopy. The virtual cockpit view and every 2D
// panel draw them through two passes; the external model's wiper moves with them.

#include "engine/maths/maths.h"

struct object_3d_instance;

enum drask_scene_flags
{
	DRASK_SCENE_HUD_VIEW = 0x2,
	DRASK_SCENE_ADI = 0x80,
	DRASK_SCENE_HSI_CARD = 0x200,
	DRASK_SCENE_COMPASS = 0x400,
	DRASK_SCENE_MAIN_ROTOR = 0x1000,
	DRASK_SCENE_PARKED_WIPER_GRAPHIC = 0x2000,
	DRASK_SCENE_PARKED_WIPER = 0x4000,
	DRASK_SCENE_MOVING_WIPER = 0x8000,
	DRASK_SCENE_GLASS = 0x10000,
};

enum drask_instrument_flags
{
	DRASK_INSTRUMENTS_BODY = 0x1,
	DRASK_INSTRUMENTS_LARGE_HUD_GLASS = 0x2,
	DRASK_INSTRUMENTS_HUD_GLASS = 0x4,
	DRASK_INSTRUMENTS_HUD = 0x8,
	DRASK_INSTRUMENTS_CRT = 0x10,
	DRASK_INSTRUMENTS_EKRAN = 0x800,
	DRASK_INSTRUMENTS_HSI_NEEDLES = 0x20000,
};

// The sub-objects the draws turn.
enum drask_virtual_cockpit_sub_objects
{
	DRASK_SUB_OBJECT_ADI_BALL = 148,
	DRASK_SUB_OBJECT_COMPASS_CARD = 150,
	DRASK_SUB_OBJECT_HSI_DOUBLE_NEEDLE = 154,
	DRASK_SUB_OBJECT_HSI_LONG_NEEDLE = 155,
	DRASK_SUB_OBJECT_HSI_SHORT_NEEDLE = 156,
	DRASK_SUB_OBJECT_HSI_CARD = 157,
	DRASK_SUB_OBJECT_WIPER_ARM_1 = 158,
	DRASK_SUB_OBJECT_WIPER_ARM_2 = 159,
	DRASK_SUB_OBJECT_WIPER_ROD = 160,
	DRASK_SUB_OBJECT_EXTERNAL_WIPER_1 = 61,
	DRASK_SUB_OBJECT_EXTERNAL_WIPER_2 = 62,
	DRASK_SUB_OBJECT_EXTERNAL_WIPER_3 = 64,
	DRASK_SUB_OBJECT_EXTERNAL_WIPER_4 = 65,
};

// The system texture the glass area A mask is drawn over.
constexpr int DRASK_WIPER_MASK_TEXTURE = 1097;

void initialise_drask_virtual_cockpit(void);
void create_drask_virtual_cockpit_glass(void);
void deinitialise_drask_virtual_cockpit(void);
void draw_drask_virtual_cockpit_scene(int flags, int parked_wiper_graphic);
void draw_drask_virtual_cockpit_instruments(int flags);
void set_drask_virtual_cockpit_lighting(const matrix3x3 attitude);
void draw_drask_virtual_cockpit_wiper(const vec3d *eye, const matrix3x3 attitude, int hud_view);
void draw_drask_virtual_cockpit_glass(const vec3d *eye, const matrix3x3 attitude, int hud_view);
void animate_drask_wiper(object_3d_instance *instance);

// The rolls of the wiper's first and second arm segment and of its rod at a wiper
// position (0 parked .. 127.99), and of the external model's four pieces.
void get_drask_wiper_rolls(float position, float *arm_1, float *arm_2, float *rod);
void get_drask_external_wiper_rolls(float position, float rolls[4]);

// The environment the glass pass draws in: B when the instrument pass ran, else A.
int get_drask_glass_environment(int scene_flags);
