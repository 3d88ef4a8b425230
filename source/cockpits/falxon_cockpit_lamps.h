#pragma once
// The lit lamps of the Falxon's 2D panels: for each set bit of the lamp word its lit
// picture is copied from the "SPRITES" sheet onto the panel where that panel shows it.
// Four groups, each drawn on the locked active screen between the panel bitmap and the
// unlock.

#include <cstdint>

struct falxon_lamp_record;

void initialise_falxon_lamps(void);
void draw_falxon_lamps_1(int panel);
void draw_falxon_lamps_2(int panel);
void draw_falxon_lamps_3(int panel);
void draw_falxon_lamps_4(int panel);

// The record of a bit on a panel, or null when the panel does not show it.
const falxon_lamp_record *find_falxon_lamp_record(int panel, int bit);

// Where a blit goes: by default onto the locked active screen from the loaded sheet.
using falxon_lamp_blit_function = void (*)(const falxon_lamp_record &record, int x, int y);
void set_falxon_lamp_blit_function(falxon_lamp_blit_function function);
