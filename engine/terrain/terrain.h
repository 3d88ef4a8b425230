#pragma once
// The terrain module: what the game includes.

#include "engine/terrain/terrain_2d_map.h"
#include "engine/terrain/terrain_3d.h"
#include "engine/terrain/terrain_3d_draw.h"
#include "engine/terrain/terrain_elevation.h"
#include "engine/terrain/terrain_export.h"
#include "engine/terrain/terrain_grid.h"
#include "engine/terrain/terrain_types.h"
