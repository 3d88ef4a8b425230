// PSD files as the convert tools read them: header, layers with their channels, the
// merged image, packed or raw.

#include "engine/graphics/psd.h"
#include "engine/system/memory.h"
#include "tests/fuzz/fuzz_files.h"

namespace {

void write_seeds(const std::string &folder)
{
	// a layered picture is not made by the writers: the generator's files carry those
	const unsigned char rgba[4 * 3 * 4] = {1, 2, 3, 0, 9, 9, 9, 255, 200, 100, 50, 128, 7, 7, 7, 0, 1, 1, 1, 1, 2, 2, 2, 2,
		3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 6, 6, 6, 6, 250, 0, 0, 0, 0, 250, 0, 0};
	write_seed(folder, "rgba.psd", make_psd_channels_file(4, 3, 4, rgba));
	write_seed(folder, "rgb.psd", make_psd_channels_file(4, 4, 3, rgba));
}

}  // namespace

FUZZ_TARGET_SEEDS(write_seeds)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	write_fuzz_file("fxdrask/input.psd", data, size);
	read_fuzz_input([] {
		int width, height, channels;
		free_memory(load_psd_file("input.psd", &width, &height, &channels));
	});
	return 0;
}
