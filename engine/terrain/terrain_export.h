#pragma once
// Writes one terrain sector's mesh as an object file for a modelling tool.

// Fatal when the file cannot be opened for writing.
void export_terrain_3d_sector(int column, int row, const char *path);
