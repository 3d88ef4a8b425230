#pragma once
// The "3D System" step of the start-up and its shut-down: the 3D data files from
// "..\common\3ddata\" (textures, objects, stars, the horizon images), the terrain drawing,
// the main environment with its whole day and weather (lights, fog, sky, clouds, rain and
// lightning), the object-view environment and the detail options. Every failure inside
// is fatal where it is met. Application thread.

struct light_3d;

void initialise_3d_system(void);
void deinitialise_3d_system(void);

// The light of the weapon-loading display, made by the start-up.
extern light_3d *weapon_loading_light;

// The terrain of a map: "MAP_FOLDER\terrain" (fatal "ZONE_FN: unable to load terrain"
// when it cannot be loaded) and its elevation grid from "MAP_FOLDER\terrain\terrain.sel",
// or, when that is missing or does not fit the terrain, built at cells of 512.0 and
// saved there.
void load_warzone_terrain(const char *map_folder);
