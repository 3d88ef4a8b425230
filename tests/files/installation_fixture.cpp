/*
 * Writes straight to the disk below the temporary root, making missing parent folders first, so
 * tests can plant files without the resolver.
 */
#include "tests/files/installation_fixture.h"

#include <filesystem>

void installation_fixture::make_file(const std::string &below_root, const std::string &text)
{
	std::filesystem::path p = root.file(below_root);
	std::filesystem::create_directories(p.parent_path());
	write_text_file(p.string(), text);
}

void installation_fixture::make_folder(const std::string &below_root)
{
	std::filesystem::create_directories(root.file(below_root));
}
