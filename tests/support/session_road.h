#pragma once
// The road into a flight by the front end's own functions, for the tests that fly: the
// installation's session list of a game type as the session screen lists it, its first
// new campaign chosen and current with this copy its host, and the campaign's world made
// as the session screen's start and the gunship screen's choice make it. The current
// folder is the installation's program folder.

struct session_list_entry;

// What the program's start-up installs for a campaign's world: every entity type, the
// AI's modules, the update functions; and all of it taken away again with the world.
void install_campaign_modules(void);
void uninstall_campaign_modules(void);

// The display's 3D device, its hardware textures and the 3D system, as the program's
// start-up makes them; 0 when the device or the textures cannot be made.
int start_flight_3d_device(void);
// And taken away again.
void stop_flight_3d_device(void);

// The first new campaign of the game type, to be flown at midday in good weather; none
// when the installation has none.
session_list_entry *choose_first_new_campaign(int game_type);
// The war zone's terrain loaded and the entities cleared, as the session screen's start
// leaves them for the gunship screen.
void load_chosen_campaign_terrain(void);
// That, and the chosen campaign's world made; 1 when the world is there.
int start_chosen_campaign(void);
// The list and the choice forgotten, the session functions' defaults back.
void forget_chosen_campaign(void);
// The campaign's world gone: no gunship, no entities, the entity system ended and the
// campaign modules uninstalled.
void stop_campaign_world(void);
