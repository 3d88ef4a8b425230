// Feeds arbitrary bytes to the reader of "campaign\briefing.dat": it either refuses them
// with a fatal error or keeps at most one entry per task type, each with its five texts,
// and never loops at the end of the file.
//
// "--write-seeds DIR" writes the generator's file, a cut copy and one with language blocks.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "source/ai/briefing_texts.h"
#include "source/entity/special/task/task_names.h"
#include "tests/fuzz/fuzz_files.h"
#include "tools/fxgen/gen_campaign_files.h"

namespace {

std::vector<std::uint8_t> bytes_of(const std::string &text)
{
	return std::vector<std::uint8_t>(text.begin(), text.end());
}

void write_seeds(const std::string &folder)
{
	const std::string text = build_briefing_text();
	write_seed(folder, "generated.dat", bytes_of(text));
	write_seed(folder, "cut.dat", bytes_of(text.substr(0, text.size() / 3)));
	write_seed(folder, "languages.dat",
		bytes_of(":LANGUAGE_TEXT_START\n:LANGUAGE_FRENCH\n:TYPE TASK_COMBAT_AIR_PATROL\n:A a\n:B b\n:C c\n:D d\n:E e\n:LANGUAGE_ENGLISH\n"
				 ":TYPE TASK_COMBAT_AIR_PATROL\n:A a\n:B b\n:C c\n:D d\n:E e\n:LANGUAGE_TEXT_STOP\n:END\n"));
}

void check_what_was_kept(void)
{
	if (get_briefing_entry_count() < 0 || get_briefing_entry_count() > NUM_ENTITY_SUB_TYPE_TASKS)
		std::abort();
	for (int type = 0; type < NUM_ENTITY_SUB_TYPE_TASKS; type++)
		for (int number = 1; number <= 5; number++)
			if (const char *text = get_briefing_text(type, number))
				if (std::string(text).size() > 512)
					std::abort();
}

}  // namespace

FUZZ_TARGET_SEEDS(write_seeds)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	std::vector<std::uint8_t> copy(data, data + size);
	copy.push_back(0);
	std::FILE *file = fmemopen(copy.data(), size ? size : 1, "r");
	if (!file)
		return 0;
	read_fuzz_input([&] {
		read_briefing_texts(file);
		check_what_was_kept();
	});
	std::fclose(file);
	free_briefing_texts();
	return 0;
}
