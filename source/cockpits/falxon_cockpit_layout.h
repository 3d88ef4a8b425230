#pragma once
// Where things stand on the Falxon's 640 x 480 cockpit panels: the 2D displays, the
// altitude drum's window and every lamp with its sprite on the "SPRITES" sheet. The panel
// code draws at these places and the generator paints the artwork around them, so both
// read this one table. Plain data: it includes nothing.

enum falxon_panel_numbers
{
	FALXON_PANEL_UP40_LEFT90 = 0,
	FALXON_PANEL_UP20_LEFT30 = 9,
	FALXON_PANEL_UP20_AHEAD = 10,
	FALXON_PANEL_UP20_RIGHT30 = 11,
	FALXON_PANEL_LEVEL_LEFT30 = 16,
	FALXON_PANEL_LEVEL_AHEAD = 17,
	FALXON_PANEL_LEVEL_RIGHT30 = 18,
	FALXON_PANEL_DOWN20_LEFT60 = 22,
	FALXON_PANEL_DOWN20_LEFT30 = 23,
	FALXON_PANEL_DOWN20_AHEAD = 24,
	FALXON_PANEL_DOWN20_RIGHT30 = 25,
	FALXON_PANEL_DOWN20_RIGHT60 = 26,
	FALXON_PANEL_LHS_MFD = 28,
	FALXON_PANEL_RHS_MFD = 29,
	NUM_FALXON_PANELS = 30,
	FALXON_PANEL_WIDTH = 640,
	FALXON_PANEL_HEIGHT = 480,
	NUM_FALXON_LAMP_RECORDS = 66,
	NUM_FALXON_LAMP_BITS = 16,
	// the sheet's pixels that belong to no lamp
	FALXON_LAMP_SHEET_BACKGROUND_MASK = 255,
};

struct falxon_panel_rectangle
{
	int x1, y1, x2, y2;   // inclusive
};

// One lamp as one panel shows it: where on the panel, where its lit picture is on the
// sheet, its size and the mask value its pixels carry there.
struct falxon_lamp_record
{
	int panel;
	int bit;
	int x, y;
	int source_x, source_y;
	int width, height;
	int mask_value;
};

struct falxon_cockpit_layout_table
{
	// top-left of the upfront display's text (84 x 40) on panels 17 and 24
	int upfront_level_x, upfront_level_y;
	int upfront_down_x, upfront_down_y;
	// centres of the 128 x 128 MFDs on panel 24, and of the 331 x 331 close-ups
	int left_mfd_x, left_mfd_y;
	int right_mfd_x, right_mfd_y;
	int large_mfd_x, large_mfd_y;
	int mfd_size, large_mfd_size;
	int upfront_width, upfront_height;
	falxon_panel_rectangle drum_window;
	falxon_lamp_record lamps[NUM_FALXON_LAMP_RECORDS];
};

// Lamps of a row: 22 x 16 sprites at a 26-pixel pitch on the sheet; each record has its
// own rectangle on the sheet, the rest of which is background.
#define FALXON_LAMP(panel, bit, x, y, sx, sy, value) {panel, bit, x, y, sx, sy, 22, 16, value}

inline constexpr falxon_cockpit_layout_table falxon_cockpit_layout =
{
	338, 428,
	334, 226,
	226, 367,
	414, 367,
	320, 235,
	128, 331,
	84, 40,
	{579, 438, 587, 442},
	{
		// panel 16: the lamp strip at the right edge, seen from the left
		{16, 0, 533, 383, 9, 45, 22, 21, 0},
		{16, 1, 556, 386, 32, 48, 22, 22, 13},
		{16, 2, 579, 389, 55, 51, 23, 22, 25},
		{16, 3, 603, 392, 79, 54, 24, 22, 38},
		{16, 4, 628, 394, 104, 56, 12, 22, 51},
		FALXON_LAMP(16, 9, 540, 340, 9, 100, 60),
		FALXON_LAMP(16, 10, 566, 340, 35, 100, 62),
		FALXON_LAMP(16, 11, 592, 340, 61, 100, 64),
		// panel 17: the whole strip ahead, the fire lamps above it
		FALXON_LAMP(17, 0, 203, 380, 9, 130, 66),
		FALXON_LAMP(17, 1, 229, 380, 35, 130, 68),
		FALXON_LAMP(17, 2, 255, 380, 61, 130, 70),
		FALXON_LAMP(17, 3, 281, 380, 87, 130, 72),
		FALXON_LAMP(17, 4, 307, 380, 113, 130, 74),
		FALXON_LAMP(17, 5, 333, 380, 139, 130, 76),
		FALXON_LAMP(17, 6, 359, 380, 165, 130, 78),
		FALXON_LAMP(17, 7, 385, 380, 191, 130, 80),
		FALXON_LAMP(17, 8, 411, 380, 217, 130, 82),
		FALXON_LAMP(17, 9, 450, 340, 9, 160, 84),
		FALXON_LAMP(17, 10, 476, 340, 35, 160, 86),
		FALXON_LAMP(17, 11, 502, 340, 61, 160, 88),
		// panel 18: the strip's right half, bit 4 at the left edge
		FALXON_LAMP(18, 4, 0, 392, 9, 190, 90),
		FALXON_LAMP(18, 5, 26, 392, 35, 190, 92),
		FALXON_LAMP(18, 6, 52, 392, 61, 190, 94),
		FALXON_LAMP(18, 7, 78, 392, 87, 190, 96),
		FALXON_LAMP(18, 8, 104, 392, 113, 190, 98),
		// panel 22: the rotor brake lamp on the left console
		FALXON_LAMP(22, 12, 560, 300, 9, 220, 100),
		// panel 23
		FALXON_LAMP(23, 0, 470, 150, 9, 250, 102),
		FALXON_LAMP(23, 1, 496, 150, 35, 250, 104),
		FALXON_LAMP(23, 2, 522, 150, 61, 250, 106),
		FALXON_LAMP(23, 3, 548, 150, 87, 250, 108),
		FALXON_LAMP(23, 4, 574, 150, 113, 250, 110),
		FALXON_LAMP(23, 9, 500, 120, 9, 280, 112),
		FALXON_LAMP(23, 10, 526, 120, 35, 280, 114),
		FALXON_LAMP(23, 11, 552, 120, 61, 280, 116),
		FALXON_LAMP(23, 12, 100, 250, 9, 310, 118),
		FALXON_LAMP(23, 13, 100, 276, 35, 310, 120),
		FALXON_LAMP(23, 14, 500, 260, 61, 310, 122),
		FALXON_LAMP(23, 15, 590, 260, 87, 310, 124),
		// panel 24: the strip over the upfront display, the fire lamps at the right, the
		// rotor lamps at the left and each MFD's acquisition lamp over its bezel
		FALXON_LAMP(24, 0, 203, 186, 260, 130, 126),
		FALXON_LAMP(24, 1, 229, 186, 286, 130, 128),
		FALXON_LAMP(24, 2, 255, 186, 312, 130, 130),
		FALXON_LAMP(24, 3, 281, 186, 338, 130, 132),
		FALXON_LAMP(24, 4, 307, 186, 364, 130, 134),
		FALXON_LAMP(24, 5, 333, 186, 390, 130, 136),
		FALXON_LAMP(24, 6, 359, 186, 416, 130, 138),
		FALXON_LAMP(24, 7, 385, 186, 442, 130, 140),
		FALXON_LAMP(24, 8, 411, 186, 468, 130, 142),
		FALXON_LAMP(24, 9, 500, 220, 260, 160, 144),
		FALXON_LAMP(24, 10, 500, 246, 286, 160, 146),
		FALXON_LAMP(24, 11, 500, 272, 312, 160, 148),
		FALXON_LAMP(24, 12, 118, 220, 260, 190, 150),
		FALXON_LAMP(24, 13, 118, 246, 286, 190, 152),
		FALXON_LAMP(24, 14, 215, 282, 312, 190, 154),
		FALXON_LAMP(24, 15, 403, 282, 338, 190, 156),
		// panel 25
		FALXON_LAMP(25, 4, 40, 150, 260, 250, 158),
		FALXON_LAMP(25, 5, 66, 150, 286, 250, 160),
		FALXON_LAMP(25, 6, 92, 150, 312, 250, 162),
		FALXON_LAMP(25, 7, 118, 150, 338, 250, 164),
		FALXON_LAMP(25, 8, 144, 150, 364, 250, 166),
		FALXON_LAMP(25, 14, 40, 260, 260, 280, 168),
		FALXON_LAMP(25, 15, 130, 260, 286, 280, 170),
		// panels 28 and 29: the MFD close-ups
		FALXON_LAMP(28, 13, 60, 220, 260, 310, 172),
		FALXON_LAMP(28, 14, 140, 420, 286, 310, 174),
		FALXON_LAMP(28, 15, 478, 420, 312, 310, 176),
		FALXON_LAMP(29, 14, 140, 420, 338, 310, 178),
		FALXON_LAMP(29, 15, 478, 420, 364, 310, 180),
	},
};

#undef FALXON_LAMP
