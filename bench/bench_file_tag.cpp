// Campaign files, route names and population data are read tag by tag at load time.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "source/misc/file_tag.h"
#include "source/update/update.h"

// Times tag-by-tag reading of a generated campaign text from a temporary file, and the walk over
// registered update functions. The reader rewinds on each iteration and goes on until the end tag
// or an unknown one.
static void BM_read_tagged_text(benchmark::State &state)
{
	std::string text = "// campaign\n";
	for (int i = 0; i < 1000; i++)
		text += "\n:CREATE_GROUP " + std::to_string(i) + " 12.75 \n:NAME ALPHA \n:POSITION 1234.50 56.25 9870.00 ";
	text += "\n:END ";
	FILE *file = std::tmpfile();
	std::fwrite(text.data(), 1, text.size(), file);

	for (auto _ : state)
	{
		std::rewind(file);
		int tag;
		char word[128];
		while ((tag = get_next_file_tag(file)) != FILE_TAG_END && tag != FILE_TAG_UNKNOWN)
		{
			// Each tag's values must be consumed before the next tag is read: an int and a float
			// for a group, a word for a name, three floats for a position.
			if (tag == FILE_TAG_CREATE_GROUP)
			{
				benchmark::DoNotOptimize(get_next_file_int(file));
				benchmark::DoNotOptimize(get_next_file_float(file));
			}
			else if (tag == FILE_TAG_NAME)
				get_next_file_word(file, word, sizeof(word));
			else
				for (int i = 0; i < 3; i++)
					benchmark::DoNotOptimize(get_next_file_float(file));
		}
	}
	state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
	std::fclose(file);
}
BENCHMARK(BM_read_tagged_text);

static void dummy_update(void)
{
}

// The update functions are walked once per simulation update.
static void BM_process_update_functions(benchmark::State &state)
{
	initialise_update_functions();
	// Twelve empty functions, so the time is the walk's own.
	for (int i = 0; i < 12; i++)
		register_update_function(dummy_update, 0.5f, 0.1f * i);
	for (auto _ : state)
		process_update_functions();
	deinitialise_update_functions();
}
BENCHMARK(BM_process_update_functions);

BENCHMARK_MAIN();
