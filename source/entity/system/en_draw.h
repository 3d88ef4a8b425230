#pragma once
// Entities drawn and heard by position. The drawing pass puts into the 3D scene every
// entity near enough to the viewpoint, reached through the map's sectors within the far
// clip distance; the sound pass runs the sound hooks of sound effects around the listener
// and stops the channels of sounds that finished or went out of range. Ranges are the
// cheap approximate distance. Application thread.

#include "engine/maths/maths.h"

struct entity;

// Entities within this of the viewpoint with the fixed draw range flag set.
constexpr float ENTITY_FIXED_DRAW_RANGE = 6000.0f;

void insert_local_entities_into_3d_scene(const viewpoint *vp);
void clear_local_entities_drawn_flags(void);
void draw_local_entities_on_map(float x1, float z1, float x2, float z2);
void update_local_entity_sound_effects(const vec3d *listener);
// Every channel that belongs to an entity is destroyed and its sound data cleared.
void stop_local_entity_sound_channels(void);
