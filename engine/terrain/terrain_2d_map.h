#pragma once
// The terrain from straight above, for the campaign editor's map: the sectors a world
// rectangle touches drawn into a screen rectangle with their meshes, colours, textures
// and drawers, without heights, lighting or fog. Screen x grows with world x and
// screen y with world z.

void set_2d_terrain_map_dimensions(float x1, float z1, float x2, float z2, float sx1, float sy1, float sx2, float sy2);
// On from the start: polygons carry their types' first textures; off: flat colours.
void set_2d_terrain_map_texture_flag(int flag);
void draw_2d_terrain_map(void);
