#pragma once
// The modes of the game exit (flight/game_exit.h), named here for the modules below the
// flight loop that start one through the functions it hands them.

enum game_exit_modes
{
	GAME_EXIT_INVALID,
	GAME_EXIT_QUIT_MISSION,
	GAME_EXIT_EXIT_CAMPAIGN,
	GAME_EXIT_QUIT_DYNAMIC_MISSIONS,   // never a mode; its text serves the mission screen
	GAME_EXIT_EXIT_PROGRAM,
	GAME_EXIT_ENGINES_SHUT_DOWN,
	GAME_EXIT_KICK_OUT,
	GAME_EXIT_EXIT_DEMO,
	GAME_EXIT_NEW_GUNSHIP,
	GAME_EXIT_PLAYER_LOST,
	GAME_EXIT_KEYS,                    // the text list's entry of the yes and no keys
	NUM_GAME_EXIT_TYPES
};
