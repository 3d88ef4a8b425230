#pragma once
// The UI font sheets written by the generator into a temporary installation once per
// test program, and the converted rgb_alpha files made from them by name.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct generated_ui_fonts
{
	bool ok = false;
	std::string error;
	std::string game_folder;
	std::map<std::string, std::vector<std::uint8_t>> converted;
};

const generated_ui_fonts &get_generated_ui_fonts(void);
