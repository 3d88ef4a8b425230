#pragma once
// The path resolver: the game names its files in Windows form, such as
// "..\common\3ddata\textures.bin", "SCRNSHOT\LARGE" or "Z:\FXDRASK\GRAPHICS\menu.psd";
// every file function of the game and the engine turns them into paths of the
// installation through here.
//
// - '\' and '/' both separate components; "." and empty components are skipped.
// - Each component is matched without regard to case against what is on disk (an
//   exact match wins over a match in another case); a component not on disk keeps
//   the case the game gives, so new files are created as named.
// - The installation root is the folder set by platform_set_installation_root (the
//   shell sets the parent of the program's folder) while the current folder lies
//   inside it; otherwise the parent of the current folder.
// - A drive letter ("C:\x", "C:x") stands for the folder ROOT/drive_c (the letter in
//   lower case), so "Z:\FXDRASK\GRAPHICS" is ROOT/drive_z/FXDRASK/GRAPHICS.
// - Refused: an empty path, a NUL inside it, a path from the top ("\x", "\\host\x"),
//   a ".." that would climb above the root (or above a drive's folder).

#include <string>
#include <string_view>

// nullptr or "" returns to the default (the parent of the current folder).
void platform_set_installation_root(const char *folder);
// The root in force now: absolute, no trailing slash (but "/" itself).
std::string platform_get_installation_root(void);

// The file system path for a game path; false (result untouched) when refused.
bool platform_resolve_path(std::string_view game_path, std::string *result);

// Keeps the directory cache true when the engine creates or removes files itself
// (the file functions do this); the paths are resolved ones.
void platform_note_path_created(const std::string &resolved_path);
void platform_note_path_removed(const std::string &resolved_path);
void platform_clear_path_cache(void);
