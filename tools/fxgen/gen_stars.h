#pragma once
// The star file's writer (the generator's, and the fuzz target's seeds).

#include <cstdint>
#include <vector>

std::vector<std::uint8_t> build_stars_file(std::uint32_t seed, int star_count);
