// TGA files of both kinds: read whole or mapped (true colour, grey, colour-mapped),
// and the colour maps of the paletted pictures.

#include <cstdint>
#include <vector>

#include "engine/graphics/paletted_tga.h"
#include "engine/graphics/tga.h"
#include "engine/system/files.h"
#include "engine/system/memory.h"
#include "tests/fuzz/fuzz_files.h"

namespace {

void write_seeds(const std::string &folder)
{
	// 5 x 3 pixels of three bytes, 45 in all. The cast wraps the values: i = 7 gives 259, stored
	// as 3.
	std::vector<unsigned char> pixels(5 * 3 * 3);
	for (std::size_t i = 0; i < pixels.size(); i++)
		pixels[i] = (unsigned char)(i * 37);
	save_tga_rgb_file("rgb.tga", 5, 3, pixels.data());
	save_tga_greyscale_file("grey.tga", 5, 3, pixels.data());
	// The seeds are the program's own output, read back from where the save functions put it.
	write_seed(folder, "rgb.tga", read_fuzz_file("rgb.tga"));
	write_seed(folder, "grey.tga", read_fuzz_file("grey.tga"));
}

}  // namespace

FUZZ_TARGET_SEEDS(write_seeds)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	write_fuzz_file("fxdrask/input.tga", data, size);
	read_fuzz_input([] {
		int width, height, bits;
		free_memory(load_tga_file("input.tga", &width, &height, &bits));
	});
	// Each reader has its own guarded read, so a file refused by one still reaches the others.
	read_fuzz_input([] {
		int width, height, bits;
		void *mapping = nullptr;
		const unsigned char *pixels = map_tga_file("input.tga", &mapping, &width, &height, &bits);
		// The mapping is released only when pixels were returned; until then they must stay
		// mapped.
		if (pixels)
			unmap_file(mapping);
	});
	std::uint8_t map[256][3];
	read_fuzz_input([&] { read_tga_colour_map("input.tga", map); });
	paletted_tga_layout layout;
	// Takes the input's bytes directly, without the file written above.
	parse_paletted_tga(data, size, &layout);
	return 0;
}
