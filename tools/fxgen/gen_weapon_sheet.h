#pragma once
// The Falxon's "WPN_MFD" sheet, painted from the weapon page's table of cells.

#include "tools/fxgen/gen_graphics_art.h"

// The sheet's picture, or with mask its mask (each picture's pixels lit).
void paint_falxon_weapon_sheet(art_canvas &art, bool mask);
