/*
 * Gets the shared demo installation from an outside command and copies chosen parts of it into
 * folders that tests may change. copy_demo_installation asks get_demo_installation for the source,
 * then walks its manifest line by line; get_demo_world_copy runs that copy once into a folder of
 * its own. Outcomes are kept in function statics, so later calls in the same process get the first
 * answer, failure included.
 */
#include "tests/support/demo_installation.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "engine/platform/paths.h"
#include "engine/system/fatal.h"
#include "tests/support/test_support.h"

std::string get_demo_installation(std::string *error)
{
	// once a process: the script only checks the stamp when the fixture has made it
	static std::string made, failure;
	static bool asked = false;
	if (!asked)
	{
		// Set before the command runs, so a failed attempt is not repeated; later calls report the
		// stored output.
		asked = true;
		std::string out;
		if (run_command(FX_DEMO_INSTALLATION_COMMAND, &out) == 0)
			made = FX_DEMO_INSTALLATION;
		else
			failure = "demo installation: " + out;
	}
	if (error && made.empty())
		*error = failure;
	return made;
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
		// A line is generator, tab, kind, tab, path; the path takes the rest, and a line with
		// fewer fields is passed over.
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
	// Folder entries count too, so this catches an empty or unreadable manifest, or one with no
	// line for the wanted names.
	if (copied == 0)
	{
		if (error)
			*error = "nothing to copy from " + from;
		return false;
	}
	return true;
}

std::string get_demo_world_copy(std::string *error)
{
	static temporary_folder root;
	static bool copied = false;
	static std::string failure;
	if (!copied && failure.empty())
	{
		copied = copy_demo_installation(root.path, {"textures", "objects", "horizon", "stars", "displacement maps", "terrain"}, &failure);
		if (!copied && failure.empty())
			failure = "the world's data could not be copied";
	}
	if (!copied && error)
		*error = failure;
	return copied ? root.path : std::string();
}

bool enter_installation_copy(const std::string &installation)
{
	// Changing folder comes first: if it fails, the root and the fatal setting stay as they were.
	if (installation.empty() || chdir((installation + "/fxdrask").c_str()) != 0)
		return false;
	platform_set_installation_root(installation.c_str());
	set_fatal_errors_throw(true);
	return true;
}
