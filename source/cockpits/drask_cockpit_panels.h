#pragma once
// The Drask's 2D cockpit panels: for each cockpit view mode the 3D parts behind the
// panel art, the panel bitmap, its needle instruments and lamps, the 3D screens in front
// of it, the screens painted onto it and the helmet sight; the overlays without cockpit
// graphics; the frame around the 640 x 480 panel area of a wider window.

// The Drask cockpit graphics set by offset from its first row (level 1).
enum drask_cockpit_graphic
{
	DRASK_GRAPHIC_CRT = 28,
	DRASK_GRAPHIC_HUD = 29,
	DRASK_GRAPHIC_MD20_AHD = 30,
	DRASK_GRAPHIC_MCRT = 31,
	DRASK_GRAPHIC_WU40_AHD = 32,
	DRASK_GRAPHIC_WU40_R30 = 33,
	DRASK_GRAPHIC_WU20_AHD = 34,
	DRASK_GRAPHIC_WU20_R30 = 35,
	DRASK_GRAPHIC_WLVL_L30 = 36,
	DRASK_GRAPHIC_WLVL_AHD = 37,
	DRASK_GRAPHIC_WLVL_R30 = 38,
	DRASK_GRAPHIC_WD20_L30 = 39,
	DRASK_GRAPHIC_WD20_AHD = 40,
	DRASK_GRAPHIC_WD20_R30 = 41,
	DRASK_GRAPHIC_WHUD = 42,
	DRASK_GRAPHIC_SPRITES = 43,
	DRASK_GRAPHIC_SPRITES_MASK = 44,
	DRASK_GRAPHIC_TWD = 45,
	NO_DRASK_GRAPHIC = -1,
};

enum
{
	DRASK_PANEL_MAIN = 24,
	DRASK_PANEL_CRT = 30,
	DRASK_PANEL_HUD = 31,
	NUM_DRASK_PANELS = 32,
};

// The row of the graphics table the panels address by offset; written at every draw.
extern int drask_cockpit_graphics_base;

// The loaded graphic at an offset of the set, or null.
const void *get_drask_cockpit_graphic(int offset);

void initialise_drask_cockpit(void);
void deinitialise_drask_cockpit(void);
void update_drask_cockpit(void);
void draw_drask_cockpit_panel(int panel);
void draw_drask_cockpit_frame(void);

// What a panel draws: its 3D scene and parked wiper, the instruments and lamp groups in
// order, its 3D instruments and whether the HUD is drawn over the screen (0 none,
// 1 normal, 2 large).
enum { MAX_DRASK_PANEL_DRAWS = 24 };
using drask_panel_draw_function = void (*)(int panel);
struct drask_panel_row
{
	int scene_flags;
	int parked_wiper;
	drask_panel_draw_function draws[MAX_DRASK_PANEL_DRAWS];
	int instrument_flags;
	int hud;
};

// The row of a panel 0 to 27 or 31 (null for the CRT close-up and the panels that do
// not exist).
const drask_panel_row *get_drask_panel_row(int panel);
