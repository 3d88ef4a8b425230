// The options record "game.cfg": short, long and damaged records over the defaults.

#include "source/global_options.h"
#include "tests/fuzz/fuzz_files.h"

namespace {

void write_seeds(const std::string &folder)
{
	set_global_options_defaults();
	save_global_options_data();
	write_seed(folder, "game.cfg", read_fuzz_file("game.cfg"));
}

}  // namespace

FUZZ_TARGET_SEEDS(write_seeds)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	write_fuzz_file("fxdrask/game.cfg", data, size);
	set_global_options_defaults();
	read_fuzz_input([] { load_global_options_data(); });
	return 0;
}
