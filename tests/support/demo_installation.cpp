#include "tests/support/demo_installation.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/support/test_support.h"

namespace {

// Made by this program itself when no fixture made one.
std::string make_own_installation(std::string *error)
{
	static temporary_folder folder;
	static std::string made, failure;
	if (made.empty() && failure.empty())
	{
		std::string out;
		if (run_command("timeout 1800 " + std::string(FXGEN_EXECUTABLE) + " " + folder.path, &out) == 0)
			made = folder.path;
		else
			failure = "fxgen: " + out;
	}
	if (error && made.empty())
		*error = failure;
	return made;
}

}  // namespace

std::string get_demo_installation(std::string *error)
{
	const char *shared = std::getenv("FX_TEST_INSTALLATION");
	if (shared && *shared)
	{
		if (file_exists_on_disk(std::string(shared) + "/fxgen.stamp"))
			return shared;
		if (error)
			*error = std::string("no demo installation in ") + shared;
		return "";
	}
	return make_own_installation(error);
}

bool copy_demo_installation(const std::string &root, const std::vector<std::string> &generators, std::string *error)
{
	std::string reason;
	const std::string from = get_demo_installation(&reason);
	if (from.empty())
	{
		if (error)
			*error = reason;
		return false;
	}
	std::istringstream manifest(read_text_file(from + "/fxgen.manifest"));
	std::string line;
	int copied = 0;
	while (std::getline(manifest, line))
	{
		std::istringstream fields(line);
		std::string generator, kind, path;
		if (!std::getline(fields, generator, '\t') || !std::getline(fields, kind, '\t') || !std::getline(fields, path))
			continue;
		if (!generators.empty() && generator != "folders"
			&& std::find(generators.begin(), generators.end(), generator) == generators.end())
			continue;
		std::error_code ec;
		if (kind == "d")
			std::filesystem::create_directories(root + "/" + path, ec);
		else
		{
			std::filesystem::create_directories(std::filesystem::path(root + "/" + path).parent_path(), ec);
			if (!ec)
				std::filesystem::copy_file(from + "/" + path, root + "/" + path, std::filesystem::copy_options::overwrite_existing, ec);
		}
		if (ec)
		{
			if (error)
				*error = "copying " + path + ": " + ec.message();
			return false;
		}
		copied++;
	}
	if (copied == 0)
	{
		if (error)
			*error = "nothing to copy from " + from;
		return false;
	}
	return true;
}
