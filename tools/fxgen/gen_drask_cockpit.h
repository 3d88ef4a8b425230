#pragma once
// The Drask's cockpit art, painted from the layout the panel code reads: panels with dial
// faces and scales at their needles' tips, bar gauge slots, dark lamps, the screens' frames,
// the ADI and HSI holes; the CRT close-up and its frame; the lamp sheet and its mask; the
// stand-alone threat display.

#include "tools/fxgen/gen_graphics_art.h"

struct graphics_file;
struct object_set;

// 1 when the row is one this paints (into the canvas at the row's size).
int paint_drask_cockpit_graphic(art_canvas &art, const graphics_file &row);

// The virtual cockpit's objects (1253 to 1280) with the sub-objects its draws turn.
void generate_drask_virtual_cockpit(object_set &set);
