#pragma once
// The demo installation, generated once for a whole run of the suite into the build
// folder: the CTest fixture "demo_installation" makes it (scripts/demo_installation.sh),
// and a test program run on its own makes it there the same way when it is missing or
// older than the generator. Every test shares it: copy what you need from it, never
// write into it.

#include <string>
#include <vector>

// Its root; "" when it cannot be had (why in *error).
std::string get_demo_installation(std::string *error = nullptr);

// Copies into root what the named generators wrote ("sounds", "graphics", ...; the
// folders and "install.log" always come along), the same as running the generator with
// those names on root; with no names, the whole installation. false (why in *error)
// when the installation cannot be had or a copy fails.
bool copy_demo_installation(const std::string &root, const std::vector<std::string> &generators, std::string *error = nullptr);

// A copy of the world's data (textures, objects, sky, stars, displacement maps,
// terrain), made once a test program and shared by its tests; "" when it cannot be had
// (why in *error).
std::string get_demo_world_copy(std::string *error = nullptr);

// Makes a copy of the installation the current one: its program folder the working
// folder and the installation root, fatal errors thrown. false when the folder is missing.
bool enter_installation_copy(const std::string &installation);
