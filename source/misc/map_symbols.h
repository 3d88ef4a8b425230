#pragma once
// The 2D map symbols (the front end's graphics rows of map icons), drawn centred on a
// screen point of the active screen, which the caller has locked.

// The symbol's graphic; none for a row outside the table, or one not loaded.
const void *get_map_symbol_graphic(int symbol);
// Plain RGB rows are drawn as they are, RGB with alpha masked; any other kind is fatal.
void draw_map_symbol_at_screen(int symbol, float sx, float sy);
