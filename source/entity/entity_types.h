#pragma once
// The program's entity types and the world's lifetime. Each type joins the function
// tables through the one registration table of the entity core
// (register_entity_type_master); these files name the types, so the core names none.

// Makes a world of `count` records: registers the standing types (the session, sectors,
// forces, groups, keysites, landing sites, the update entity, the fixed types and the
// effects) ahead of every other type, builds the types' static tables, then fills the
// function tables and the array.
void initialise_entity_system(int count);
// Empties the world and fills every table again, the standing types first.
void reinitialise_entity_system(void);
void deinitialise_entity_system(void);

// The entities every machine makes for itself and never sends (mode 0 when a campaign
// is loaded from its files, 1 when a session is joined), in this order: the sector grid
// of the current map dimensions, the pylons, the bridges, the update entity and the
// camera; made as the server, with the data flow off and transmission off; both are
// restored afterwards.
void create_local_only_entities(int mode);

// The other types of the program (aircraft, vehicles, cargo, weapons, the camera, pilots,
// regeneration, bridges, tasks, waypoints). Called before initialise_entity_system, by
// the start-up and by whatever else builds a whole world (tests, tools, fuzzing).
void install_entity_type_masters(void);
