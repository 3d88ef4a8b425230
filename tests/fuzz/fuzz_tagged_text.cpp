// Tagged text files: tags, numbers, texts, words and conditional lines on variables,
// read as the loaders of campaign and map files read them.

#include <cstdio>
#include <cstring>
#include <vector>

#include "source/misc/file_tag.h"
#include "tests/fuzz/fuzz_files.h"

namespace {

// The condition names "fuzz", the variable that LLVMFuzzerInitialize registers, and compares it
// with 1, the value set before each input is read.
void write_seeds(const std::string &folder)
{
	const char *text =
		"// a campaign\n"
		":CAMPAIGN_DATA\n"
		":INT 12 :FLOAT -3.5\n"
		":IF fuzz == 1\n"
		":TEXT \"a text\" :NAME word\n"
		":ENDIF\n"
		":COUNT 3\n"
		":END\n";
	write_seed(folder, "campaign.txt", std::vector<std::uint8_t>(text, text + std::strlen(text)));
}

int fuzz_variable;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
	start_fuzz_target(argc, argv, write_seeds);
	register_file_tag_variable("fuzz", &fuzz_variable);
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	// fmemopen may refuse a size of 0, and the data() of an empty vector may be null.
	if (size == 0)
		return 0;
	// fmemopen takes a writable buffer, so it gets a copy, which has to outlive the stream.
	std::vector<std::uint8_t> copy(data, data + size);
	std::FILE *file = fmemopen(copy.data(), copy.size(), "r");
	if (!file)
		return 0;
	fuzz_variable = 1;
	read_fuzz_input([&] {
		char text[256];
		// The bound ends inputs on which no reader advances. Tag reader and value reader follow i
		// % 3 and i % 5, so 15 rounds pair each with each.
		for (int i = 0; i < 256 && !std::feof(file); i++)
		{
			const int tag = i % 3 == 2 ? check_next_file_tag(file) : get_next_file_tag(file);
			if (tag == FILE_TAG_END)
				break;
			switch (i % 5)
			{
				case 0: get_next_file_int(file); break;
				case 1: get_next_file_float(file); break;
				case 2: get_next_file_string(file, text, (int)sizeof(text)); break;
				case 3: get_next_file_word(file, text, (int)sizeof(text)); break;
				default: break;
			}
		}
	});
	std::fclose(file);
	return 0;
}
