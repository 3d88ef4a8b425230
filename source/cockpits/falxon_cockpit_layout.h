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
	// Panel 24 holds the lamps straight on: the strip (bits 0 to 8) under the glareshield
	// with the fire lamps (9 to 11) at its left, the rotor lamps (12, 13) at the panel's
	// left edge and the acquisition lamps (14, 15) between the MFDs. Every other panel
	// shows them where its look direction sees them; the close-ups have their own.
	{
		{16, 0, 533, 383, 9, 45, 22, 21, 0},
		{16, 1, 556, 386, 32, 48, 22, 22, 13},
		{16, 2, 579, 389, 55, 51, 23, 22, 25},
		{16, 3, 603, 392, 79, 54, 24, 22, 38},
		{16, 4, 628, 394, 104, 56, 12, 22, 51},
		{16, 9, 466, 376, 9, 100, 20, 18, 56},
		{16, 10, 486, 378, 35, 100, 21, 19, 58},
		{16, 11, 507, 381, 62, 100, 21, 19, 60},
		{17, 0, 232, 376, 89, 100, 20, 16, 62},
		{17, 1, 252, 376, 115, 100, 19, 16, 64},
		{17, 2, 272, 376, 140, 100, 19, 16, 66},
		{17, 3, 292, 376, 165, 100, 18, 16, 68},
		{17, 4, 311, 376, 189, 100, 19, 16, 70},
		{17, 5, 331, 376, 214, 100, 19, 16, 72},
		{17, 6, 351, 376, 239, 100, 18, 16, 74},
		{17, 7, 370, 376, 263, 100, 19, 16, 76},
		{17, 8, 390, 376, 288, 100, 19, 16, 78},
		{17, 9, 169, 376, 313, 100, 20, 16, 80},
		{17, 10, 189, 376, 339, 100, 20, 16, 82},
		{17, 11, 209, 376, 365, 100, 19, 16, 84},
		{18, 4, 0, 395, 390, 100, 13, 22, 86},
		{18, 5, 15, 392, 409, 100, 23, 21, 88},
		{18, 6, 40, 389, 438, 100, 23, 21, 90},
		{18, 7, 64, 386, 467, 100, 22, 20, 92},
		{18, 8, 87, 384, 495, 100, 22, 19, 94},
		{22, 12, 593, 296, 523, 100, 22, 21, 96},
		{23, 0, 525, 187, 551, 100, 23, 18, 98},
		{23, 1, 546, 190, 580, 100, 24, 18, 100},
		{23, 2, 568, 192, 9, 128, 25, 19, 102},
		{23, 3, 591, 195, 40, 128, 26, 20, 104},
		{23, 4, 615, 198, 72, 128, 25, 20, 106},
		{23, 9, 461, 179, 103, 128, 21, 18, 108},
		{23, 10, 481, 182, 130, 128, 21, 17, 110},
		{23, 11, 500, 184, 157, 128, 22, 18, 112},
		{23, 12, 309, 268, 185, 128, 16, 16, 114},
		{23, 13, 306, 287, 207, 128, 16, 16, 116},
		{23, 14, 576, 300, 229, 128, 25, 21, 118},
		{23, 15, 601, 305, 260, 128, 26, 22, 120},
		{24, 0, 235, 180, 292, 128, 18, 14, 122},
		{24, 1, 254, 180, 316, 128, 18, 14, 124},
		{24, 2, 274, 180, 340, 128, 18, 14, 126},
		{24, 3, 293, 180, 364, 128, 18, 14, 128},
		{24, 4, 312, 180, 388, 128, 18, 14, 130},
		{24, 5, 331, 180, 412, 128, 18, 14, 132},
		{24, 6, 350, 180, 436, 128, 18, 14, 134},
		{24, 7, 369, 180, 460, 128, 18, 14, 136},
		{24, 8, 388, 180, 484, 128, 18, 14, 138},
		{24, 9, 174, 180, 508, 128, 18, 14, 140},
		{24, 10, 193, 180, 532, 128, 18, 14, 142},
		{24, 11, 212, 180, 556, 128, 18, 14, 144},
		{24, 12, 20, 300, 580, 128, 18, 15, 146},
		{24, 13, 20, 322, 604, 128, 18, 15, 148},
		{24, 14, 297, 275, 9, 156, 18, 15, 150},
		{24, 15, 317, 275, 33, 156, 18, 15, 152},
		{25, 4, 1, 198, 57, 156, 26, 20, 154},
		{25, 5, 25, 195, 89, 156, 25, 19, 156},
		{25, 6, 49, 192, 120, 156, 24, 19, 158},
		{25, 7, 71, 190, 150, 156, 24, 18, 160},
		{25, 8, 93, 187, 180, 156, 23, 18, 162},
		{25, 14, 3, 307, 209, 156, 26, 22, 164},
		{25, 15, 29, 302, 241, 156, 25, 21, 166},
		{28, 13, 60, 220, 272, 156, 22, 16, 168},
		{28, 14, 140, 420, 300, 156, 22, 16, 170},
		{28, 15, 478, 420, 328, 156, 22, 16, 172},
		{29, 14, 140, 420, 356, 156, 22, 16, 174},
		{29, 15, 478, 420, 384, 156, 22, 16, 176},
	},
};

