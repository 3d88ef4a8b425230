#pragma once
// The installation's log, "..\install.log" beside the program's folder: a file the game
// writes (converted graphics, "game.cfg") is listed there once, as a line "File Copy:
// FOLDER/PATH" with '/' throughout. Without a log nothing is written.

void record_installed_file(const char *path);
