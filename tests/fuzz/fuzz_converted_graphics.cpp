// Converted graphics as the game loads them: the first byte says the format (rgb,
// rgb_alpha, alpha_mask or rle), the second a place, the rest is the file. A picture
// that passes the size check is drawn clipped into a small screen at that place.

#include <vector>

#include "engine/graphics/convert_graphics_formats.h"
#include "tests/fuzz/fuzz_files.h"

namespace {

void write_seeds(const std::string &folder)
{
	const std::uint16_t pixels[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
	const std::uint8_t alpha[12] = {0, 255, 0, 0, 128, 0, 255, 255, 0, 0, 0, 255};
	const struct { converted_graphic_format format; std::vector<std::uint8_t> bytes; const char *name; } seeds[] = {
		{CONVERTED_ALPHA_MASK, make_alpha_mask_graphic(4, 3, alpha, 1), "mask"},
		{CONVERTED_RGB, make_rgb_graphic(4, 3, pixels), "rgb"},
		{CONVERTED_RGB_ALPHA, make_rgb_alpha_graphic(4, 3, pixels, alpha, 1), "rga"},
		{CONVERTED_RLE, make_rle_graphic(4, 3, pixels, alpha, 1), "rle"},
	};
	for (const auto &seed : seeds)
	{
		std::vector<std::uint8_t> bytes = {(std::uint8_t)seed.format, 0x35};
		bytes.insert(bytes.end(), seed.bytes.begin(), seed.bytes.end());
		write_seed(folder, seed.name, bytes);
	}
}

}  // namespace

FUZZ_TARGET_SEEDS(write_seeds)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	if (size < 2)
		return 0;
	const converted_graphic_format format = (converted_graphic_format)(data[0] % NUM_CONVERTED_GRAPHIC_FORMATS);
	const int x = (data[1] & 15) - 8, y = (data[1] >> 4) - 8;
	// the file as a mapping gives it: word-aligned, nothing after it
	std::vector<std::uint8_t> file(data + 2, data + size);
	if (!check_converted_graphic_size(file.data(), (std::int64_t)file.size(), format))
		return 0;
	std::vector<std::uint16_t> pixels(32 * 24);
	graphic_destination screen = {pixels.data(), 32 * 2, 32, 24};
	if (format == CONVERTED_RGB || format == CONVERTED_RGB_ALPHA)
		draw_rgb_graphic_clipped_into(screen, file.data(), x, y);
	return 0;
}
