#pragma once
// The Falxon's cockpit as 3D objects at the pilot's eye: the body, the needles, attitude
// balls and compass, the MFD and upfront screens, the rotor seen from inside, the wiper
// and the rain-streaked glass. Drawn in passes into the two cockpit environments with
// depth testing off, for the virtual cockpit view and for the 2D panels' holes.

struct object_3d_instance;

// Sub-object ids the passes animate.
enum falxon_virtual_cockpit_sub_objects
{
	FALXON_SUB_OBJECT_WIPER_ARM = 46,
	FALXON_SUB_OBJECT_ADI_BALL = 137,
	FALXON_SUB_OBJECT_COMPASS_CARD = 139,
	FALXON_SUB_OBJECT_AIRSPEED_NEEDLE = 141,
	FALXON_SUB_OBJECT_SIDEWAYS_AIRSPEED_NEEDLE = 142,
	FALXON_SUB_OBJECT_ALTIMETER_NEEDLE = 143,
	FALXON_SUB_OBJECT_CLOCK_HOUR_HAND = 144,
	FALXON_SUB_OBJECT_CLOCK_SECOND_HAND = 145,
	FALXON_SUB_OBJECT_CLOCK_MINUTE_HAND = 146,
};

// The wipers' mask textures: alpha clear where the blade sweeps.
enum
{
	FALXON_WIPER_MASK_A_TEXTURE = 1038,
	FALXON_WIPER_MASK_B_TEXTURE = 1037,
};

constexpr float FALXON_WIPER_FRACTION_SCALE = 0.00781311f;

void initialise_falxon_virtual_cockpit(void);
void deinitialise_falxon_virtual_cockpit(void);
void draw_falxon_virtual_cockpit_scene(int flags, int parked_wiper_graphic);
void draw_falxon_virtual_cockpit_instruments(int flags);
void animate_falxon_wiper(object_3d_instance *instance);
// The wiper arm's animation fraction at a wiper position 0..127.99.
float get_falxon_wiper_fraction(float position);
