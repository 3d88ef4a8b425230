#pragma once
// Replacing a file whole or not at all, on file system paths (the engine's replace_file
// resolves the game's paths and comes here).
//
// The bytes go to a new file beside the old one (its name + ".new", made afresh, never
// through a link left there); every write and the close are checked, and only then is
// the new file renamed over the old. With durable set the data reach the disk before
// the rename, and the rename before the return, so that a crash or a power cut right
// after a save loses neither the old file nor the new one.
//
// Any thread. false on any failure, with errno set, the old file as it was and the new
// one removed.

#include <cstddef>
#include <string>

bool platform_replace_file(const std::string &path, const void *bytes, std::size_t size, bool durable);

// true when the new file could be made beside path now (it is made and removed again):
// for writers that must fail before slow work rather than after it.
bool platform_check_file_replaceable(const std::string &path);
