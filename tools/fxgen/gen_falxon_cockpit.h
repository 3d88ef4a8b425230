#pragma once
// The Falxon's cockpit as the generator builds it: one set of shapes in the pilot's eye
// space (x right, y up, z ahead, metres) painted into the 2D panels of every look
// direction, and built into the virtual cockpit objects; the instrument panel's layout is
// that of panel 24 (20 degrees down, ahead) in the layout table the game also reads.

#include <string>

#include "tools/fxgen/gen_graphics_art.h"

struct object_set;

// Paints a Falxon cockpit graphic by its name ("U40_L90" .. "D20_R90", "LHS_MFD",
// "RHS_MFD", the display masks, the parked wipers and the "SPRITES" sheet with its mask
// values in the fourth channel). False for a name it does not paint.
bool paint_falxon_cockpit_graphic(art_canvas &art, const std::string &name);
