#pragma once
// Weapons in flight in front of the world viewer's eye: a missile crossing the view and
// a stream of gun rounds, made as the game makes them (the weapon entity type over the
// entity system, on a grid of sectors of the viewer's own), for looking at how they
// are drawn.

struct world_eye;

void place_world_view_weapons(const world_eye &eye);
// Clears what either placement made.
void clear_world_view_weapons(void);

// The entity system of the viewer: its sectors, the weapon and effect types and the
// update entity.
void open_world_view_entities(void);
