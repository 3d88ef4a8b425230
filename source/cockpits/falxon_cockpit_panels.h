#pragma once
// The Falxon's 2D cockpit: in view modes 0 to 29 a 640 x 480 picture of the cockpit for
// the look direction, centred in the 3D window, with the outside scene, rotor, wiper and
// rain showing through its canopy holes, and lamps, instruments, displays and the HUD
// over it. Application thread.

#include "engine/graphics/colour.h"

// Scene pass flags of the virtual cockpit.
enum falxon_virtual_cockpit_scene_flags
{
	FALXON_SCENE_ADI = 0x80,
	FALXON_SCENE_LARGE_ADI = 0x100,
	FALXON_SCENE_COMPASS = 0x400,
	FALXON_SCENE_MAIN_ROTOR = 0x1000,
	FALXON_SCENE_PARKED_WIPER = 0x2000,
	FALXON_SCENE_PARKED_WIPER_OBJECT = 0x4000,
	FALXON_SCENE_SWEEPING_WIPER = 0x8000,
	FALXON_SCENE_RAIN = 0x10000,
};

// Instrument pass flags of the virtual cockpit.
enum falxon_virtual_cockpit_instrument_flags
{
	FALXON_INSTRUMENTS_BODY = 0x1,
	FALXON_INSTRUMENTS_LEFT_MFD = 0x20,
	FALXON_INSTRUMENTS_RIGHT_MFD = 0x40,
	FALXON_INSTRUMENTS_NEEDLES = 0x20000,
	FALXON_INSTRUMENTS_LARGE_NEEDLES = 0x40000,
	FALXON_INSTRUMENTS_UPFRONT = 0x80000,
};

// The rows of the panel graphics set, by offset from its first row.
enum falxon_panel_graphics
{
	FALXON_GRAPHIC_LHS_MFD = 28,
	FALXON_GRAPHIC_RHS_MFD = 29,
	FALXON_GRAPHIC_MD20_L30 = 30,
	FALXON_GRAPHIC_MD20_AHD = 31,
	FALXON_GRAPHIC_MD20_R30 = 32,
	FALXON_GRAPHIC_MLHS_MFD = 33,
	FALXON_GRAPHIC_MRHS_MFD = 34,
	FALXON_GRAPHIC_WU20_L30 = 35,
	FALXON_GRAPHIC_WU20_AHD = 36,
	FALXON_GRAPHIC_WLVL_L30 = 37,
	FALXON_GRAPHIC_WLVL_AHD = 38,
	FALXON_GRAPHIC_WLVL_R30 = 39,
	FALXON_GRAPHIC_WD20_L30 = 40,
	FALXON_GRAPHIC_WD20_AHD = 41,
	FALXON_GRAPHIC_WD20_R30 = 42,
	FALXON_GRAPHIC_SPRITES = 43,
	FALXON_GRAPHIC_SPRITES_MASK = 44,
	NO_FALXON_GRAPHIC = -1,
};

enum falxon_panel_hud_rules
{
	FALXON_PANEL_NO_HUD,
	FALXON_PANEL_HUD,
	FALXON_PANEL_HUD_WITH_HELMET_SIGHT,
};

// The 2D displays of a panel.
enum falxon_panel_display_bits
{
	FALXON_PANEL_UPFRONT_LEVEL = 1 << 0,
	FALXON_PANEL_DOWN_DISPLAYS = 1 << 1,   // upfront and both MFDs, panel 24
	FALXON_PANEL_LARGE_LEFT_MFD = 1 << 2,
	FALXON_PANEL_LARGE_RIGHT_MFD = 1 << 3,
};

struct falxon_panel_row
{
	int scene;              // -1: no scene pass
	int parked_wiper;       // graphic offset, or NO_FALXON_GRAPHIC
	int lamp_groups;        // bit n: lamp group n + 1
	int altitude_drum;
	int instruments;
	int displays;
	int mask;               // graphic offset, or NO_FALXON_GRAPHIC
	int hud;
};

extern const falxon_panel_row falxon_panel_rows[30];

// What a panel draw calls; the default table reaches the real drawers. Tests record.
struct falxon_cockpit_panel_functions
{
	void (*draw_cockpit_frame)(void);
	void (*draw_scene)(int flags, int parked_wiper_graphic);
	void (*draw_instruments)(int flags);
	int (*lock)(void);
	void (*unlock)(void);
	void (*draw_graphic)(int offset, int rgb);       // at the area's corner
	void (*draw_lamps)(int group, int panel);         // group 1..4
	void (*draw_altitude_drum)(int panel);
	void (*draw_upfront)(float x, float y);
	void (*draw_mfd)(float x, float y, int large, int background, int side);
	void (*draw_hud)(void);
};
// Null restores the real drawers.
void set_falxon_cockpit_panel_functions(const falxon_cockpit_panel_functions *functions);

extern const colour falxon_needle_colour;
extern const colour falxon_drum_digit_colour;
extern const colour falxon_second_instrument_colour;
extern const colour cockpit_frame_colour;

void initialise_falxon_cockpit_panels(void);
void draw_falxon_cockpit_panel(int panel);
void draw_cockpit_frame(void);
// A graphic of the panel set's first level by offset (0 to 46): its table row.
int get_falxon_panel_graphic_index(int offset);
