#pragma once
// The avionics' overlays as pictures for a look: a screen's pixels into a PNG in the
// overlay folder beside the avionics tests (FX_OVERLAY_DIR).

#include <string>

struct screen;

// "NAME.png" in the overlay folder, made when missing; false when it cannot be written.
bool write_overlay_png(screen *s, const std::string &name);
