/*
 * Gives the file-reading fuzz targets a temporary installation to work in, and writes their inputs
 * and seeds. start_fuzz_target runs first: it makes the given paths absolute, then enters the
 * installation, which changes the current folder for the whole process. It either returns for
 * fuzzing, where write_fuzz_file places each input below the shared root, or writes the seeds and
 * exits.
 */
#include "tests/fuzz/fuzz_files.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <unistd.h>

#include "engine/platform/paths.h"

namespace
{
std::string installation_root;
const std::size_t MAX_SEED_SIZE = 64 * 1024;
}

void enter_fuzz_installation(void)
{
	// A non-empty root marks the installation as entered, so a repeated call changes nothing.
	if (!installation_root.empty())
		return;
	// mkdtemp replaces the X's in place, so this must be a writable array.
	char pattern[] = "/tmp/fx_fuzz_XXXXXX";
	const char *root = mkdtemp(pattern);
	if (!root)
		std::abort();
	installation_root = root;
	std::filesystem::create_directories(installation_root + "/fxdrask");
	std::filesystem::create_directories(installation_root + "/common/3ddata");
	std::filesystem::create_directories(installation_root + "/common/sounds");
	// Readers can then open "input.psd" for what was written as "fxdrask/input.psd".
	if (chdir((installation_root + "/fxdrask").c_str()) != 0)
		std::abort();
	platform_set_installation_root(installation_root.c_str());
	set_fatal_errors_throw(true);
	std::atexit([] { std::filesystem::remove_all(installation_root); });
}

void write_fuzz_file(const std::string &below_root, const std::uint8_t *data, std::size_t size)
{
	const std::string path = installation_root + "/" + below_root;
	std::FILE *file = std::fopen(path.c_str(), "wb");
	if (!file)
	{
		// Folders are made only after a failed open, which spares later inputs the work.
		std::filesystem::create_directories(std::filesystem::path(path).parent_path());
		file = std::fopen(path.c_str(), "wb");
	}
	// An empty input skips fwrite and leaves an empty file.
	if (!file || (size && std::fwrite(data, 1, size, file) != size) || std::fclose(file) != 0)
		std::abort();
	// made behind the resolver's back: it learns of each file once
	static std::set<std::string> known;
	if (known.insert(path).second)
		platform_clear_path_cache();
}

std::vector<std::uint8_t> read_fuzz_file(const std::string &path)
{
	std::ifstream file(path, std::ios::binary);
	return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

void write_seed(const std::string &folder, const std::string &name, const std::vector<std::uint8_t> &bytes)
{
	std::ofstream file(folder + "/" + name, std::ios::binary | std::ios::trunc);
	file.write(reinterpret_cast<const char *>(bytes.data()), (std::streamsize)bytes.size());
	if (!file)
		std::abort();
}

void start_fuzz_target(int *argc, char ***argv, void (*write_own_seeds)(const std::string &folder))
{
	// named from where the target was started; the installation becomes the current folder
	std::vector<std::filesystem::path> paths;
	// Starts at 2, so paths[0] is the seed folder and the rest are source files.
	for (int i = 2; i < *argc; i++)
		paths.push_back(std::filesystem::absolute((*argv)[i]));
	enter_fuzz_installation();
	if (*argc < 3 || std::strcmp((*argv)[1], "--write-seeds") != 0)
		return;
	const std::string folder = paths[0].string();
	std::filesystem::create_directories(folder);
	for (std::size_t i = 1; i < paths.size(); i++)
	{
		// the start of a large file (a music track) is seed enough
		const std::filesystem::path &from = paths[i];
		std::vector<std::uint8_t> bytes = read_fuzz_file(from.string());
		if (bytes.size() > MAX_SEED_SIZE)
			bytes.resize(MAX_SEED_SIZE);
		// The index keeps files of the same name from different folders apart.
		write_seed(folder, "generated_" + std::to_string(i) + "_" + from.filename().string(), bytes);
	}
	if (write_own_seeds)
		write_own_seeds(folder);
	std::exit(0);
}
