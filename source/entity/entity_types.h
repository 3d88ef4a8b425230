#pragma once
// The program's entity types that join through their masters (the core's own types are
// installed with the entity system). Called before initialise_entity_system, by the
// start-up and by whatever else builds a whole world (tests, tools, fuzzing).

void install_entity_type_masters(void);
