#pragma once
// The Falxon's two multi-function displays: the page each shows, the rules for changing
// it (failed displays, one page on one display, the page cycle, the pages that come up on
// their own) and the frames they are drawn in, on the screen or into their textures.

#include "source/avionics/mfd_modes.h"

struct environment_2d;
struct screen;

enum
{
	FALXON_LEFT_MFD,
	FALXON_RIGHT_MFD,
};

extern int left_falxon_mfd_mode;
extern int right_falxon_mfd_mode;
extern float falxon_tsd_ase_range;
extern int falxon_tsd_declutter_level;
extern int falxon_auto_ase_page;
extern float falxon_tsd_symbol_timer, falxon_ase_symbol_timer;
extern int falxon_tsd_symbol_phase, falxon_ase_symbol_phase;

// The frame of the display being drawn, in screen pixels, for the page drawers.
struct falxon_mfd_frame
{
	int large;
	float size;
	float centre_x, centre_y;
	float left, top, right, bottom;
};

extern falxon_mfd_frame falxon_mfd_drawing;
extern environment_2d *falxon_mfd_env;
extern screen *falxon_mfd_texture_screens[2];

enum
{
	FALXON_LEFT_MFD_TEXTURE = 215,
	FALXON_RIGHT_MFD_TEXTURE = 216,
};

void initialise_falxon_mfds(void);
void deinitialise_falxon_mfds(void);
void select_falxon_mfd_mode(int mode, int mfd);
int get_next_falxon_mfd_mode(int mode);
int get_previous_falxon_mfd_mode(int mode);
void select_next_left_falxon_mfd_mode(void);
void select_previous_left_falxon_mfd_mode(void);
void select_next_right_falxon_mfd_mode(void);
void select_previous_right_falxon_mfd_mode(void);
void toggle_left_falxon_mfd(void);
void toggle_right_falxon_mfd(void);
int get_falxon_eo_mfd_mode(void);
void show_falxon_mfd_ground_radar_page(void);
void show_falxon_mfd_air_radar_page(void);
void show_falxon_mfd_eo_page(void);
void show_falxon_mfd_ase_page(void);
int falxon_mfd_page_is_acquisition_page(int mfd);
void draw_falxon_mfd(float x, float y, int large, int background, int mfd);
void draw_falxon_mfd_texture(int mfd);
// The damaged page, in the frame being drawn.
void draw_falxon_mfd_noise(void);
