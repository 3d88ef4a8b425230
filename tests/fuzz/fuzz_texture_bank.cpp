// The texture bank "textures.bin": palettes, entries, names, sizes and mip levels.

#include "engine/graphics/textures.h"
#include "tests/fuzz/fuzz_files.h"
#include "tests/support/texture_bank_builder.h"

namespace {

void write_seeds(const std::string &folder)
{
	texture_bank_builder bank;
	bank.palettes(2);
	// The count of entries that follow; it must match the three texture calls.
	bank.int32(3);
	bank.texture("colour", 1, 0, 8, 8, 2);
	bank.texture("single", 2, 1, 4, 4, 1);
	bank.texture("multiple", 3, 0, 16, 8, 1);
	write_seed(folder, "small.bin", bank.bytes);
}

}  // namespace

FUZZ_TARGET_SEEDS(write_seeds)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	write_fuzz_file("common/3ddata/textures.bin", data, size);
	read_fuzz_input([] { load_system_textures("..\\common\\3ddata\\textures.bin"); });
	// Stands outside the guarded read, so it also runs after a bank that was refused, and no
	// textures are left for the next input.
	unload_system_textures();
	return 0;
}
