#pragma once
// A frame of the game's own mix, drawn through the 3D device and recorded as a trace:
// terrain strips and fans under a sky, textured objects, translucent sprites and lines.

#include <string>

// Records one frame at the size into the file; false when it cannot be written.
bool record_game_scene_trace(const std::string &file_name, int width, int height);
