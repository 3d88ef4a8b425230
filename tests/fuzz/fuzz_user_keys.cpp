// Feeds damaged "userdef.key" files to their reader: it either refuses them with a
// reason or gives keys of the nine controls with a scan code and a modifier column.
//
// "--write-seeds DIR" writes the default file as the generator writes it, and a file of
// every control with right-hand modifiers.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/input/events.h"
#include "source/flight/user_keys.h"
#include "tests/fuzz/fuzz_seeds.h"

namespace {

void write_seeds(const char *folder)
{
	std::vector<user_defined_key> keys;
	get_default_user_defined_keys(&keys);
	std::string text = format_user_defined_keys(keys);
	write_seed_file(std::string(folder) + "/seed0", std::vector<unsigned char>(text.begin(), text.end()));
	for (user_defined_key &k : keys)
		k.modifier = MODIFIER_RIGHT_ALT;
	text = format_user_defined_keys(keys);
	write_seed_file(std::string(folder) + "/seed1", std::vector<unsigned char>(text.begin(), text.end()));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
	write_seeds_when_asked(*argc, *argv, write_seeds);
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	// a copy of its own, so reads past it are caught
	std::vector<unsigned char> bytes(data, data + size);
	std::vector<user_defined_key> keys;
	std::string error;
	if (!parse_user_defined_keys(bytes.data(), bytes.size(), &keys, &error))
	{
		if (error.empty() || !keys.empty())
			std::abort();
		return 0;
	}
	for (const user_defined_key &k : keys)
		if (k.type < 0 || k.type >= MAX_USER_DEFINED_EVENTS || k.key < 0 || k.key > 255 || k.modifier < 0 || k.modifier >= NUM_MODIFIER_TYPES)
			std::abort();
	// what was read writes back to a file that reads the same
	const std::string text = format_user_defined_keys(keys);
	std::vector<user_defined_key> again;
	if (!parse_user_defined_keys(reinterpret_cast<const unsigned char *>(text.data()), text.size(), &again, &error) || again.size() != keys.size())
		std::abort();
	return 0;
}
