#pragma once
// The displacement map file's writer (the generator's, and the fuzz target's seeds).

#include <cstdint>
#include <vector>

std::vector<std::uint8_t> build_displacement_file(std::uint32_t seed, int width, int height);
