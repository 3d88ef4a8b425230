#pragma once
// A battle in front of the world viewer's eye, made as the game makes it and run for a
// while before the picture: a large explosion with debris, fire and smoke, a burning
// wreck's smoke column and a missile with its trail, the smoke blown by a steady wind.

struct world_eye;

// seconds: how long the world runs before it is drawn.
void place_world_view_effects(const world_eye &eye, float seconds);
