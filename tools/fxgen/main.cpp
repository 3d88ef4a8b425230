// fxgen ROOT [NAME ...]: writes the demo installation into ROOT (only the named
// generators when names are given).

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "tools/fxgen/generator.h"

static void generate_folders(const generator_context &context)
{
	make_folders(context.game_folder);
	for (const char *sub : {"3ddata", "sounds", "maps", "ui", "music"})
		make_folders(context.common_folder + "/" + sub);
	// the graphics conversion and "game.cfg" log their files only into an existing log
	if (!std::filesystem::exists(context.root + "/install.log"))
		write_file_text(context.root + "/install.log", "");
}
FXGEN_REGISTER("folders", 0, generate_folders);

int main(int argc, char **argv)
{
	if (argc < 2)
	{
		std::fprintf(stderr, "usage: fxgen ROOT [GENERATOR ...]\n");
		return 2;
	}
	generator_context context;
	context.root = std::filesystem::absolute(argv[1]).lexically_normal().string();
	while (context.root.size() > 1 && context.root.back() == '/')
		context.root.pop_back();
	context.game_folder = context.root + "/fxdrask";
	context.common_folder = context.root + "/common";
	context.seed = 12345;

	for (const generator_entry &entry : get_generators())
	{
		bool wanted = argc == 2;
		for (int i = 2; i < argc; i++)
			if (std::strcmp(argv[i], entry.name) == 0 || std::strcmp(entry.name, "folders") == 0)
				wanted = true;
		if (!wanted)
			continue;
		std::printf("fxgen: %s\n", entry.name);
		set_manifest_generator(entry.name);
		entry.function(context);
	}
	write_manifest(context);
	return 0;
}
