#pragma once
// The game's main function: everything the application thread runs.

int game_application_main(int argc, char **argv);
