#pragma once
// The Drask's one multi-function display, a yellow CRT: its page follows the target
// acquisition system (off, ground radar, air radar, FLIR, LLLTV) and shows random
// streaks while the TV has failed. Drawn on the 2D panel (114 or 332 pixels) or into the
// 128 x 128 texture of the virtual cockpit.

#include <cstdint>

#include "engine/graphics/colour.h"
#include "source/avionics/mfd_modes.h"

struct environment_2d;
struct screen;

enum
{
	DRASK_MFD_TEXTURE_INDEX = 840,
	NUM_DRASK_TARGET_SYMBOL_TYPES = 8,
};

// The display being drawn, in screen pixels.
struct drask_mfd_frame
{
	int large;
	float size;
	float centre_x, centre_y;
	float x_min, y_min, x_max, y_max;
};

extern int drask_mfd_mode;
extern drask_mfd_frame drask_mfd_drawing;
extern environment_2d *drask_mfd_env;
extern screen *drask_mfd_screen;

// The CRT's colours.
extern const colour drask_mfd_main_colour;
extern const colour drask_mfd_second_colour;
extern const colour drask_mfd_ring_colour;
extern const colour drask_mfd_clutter_colour;
extern const colour drask_mfd_backing_colour;

void initialise_drask_mfd(void);
void deinitialise_drask_mfd(void);
void set_drask_mfd_mode(int mode);
void draw_drask_mfd(float x, float y, int large, int draw_backing);
void draw_drask_mfd_texture(void);

// The mode after the TV damage rule: a failed TV shows streaks instead of any page, a
// working one drops the streaks for a blank display.
int get_drask_mfd_damaged_mode(int mode, int tv_failed);
// A target symbol's glyph record for the symbol type (0..7), large or small, solid or
// hollow, or its backing; null for a type outside the table.
const std::uint8_t *get_drask_target_symbol(int symbol_type, int large, int solid, int backing);
// The current target marker, or its backing.
const std::uint8_t *get_drask_current_target_marker(int large, int backing);
