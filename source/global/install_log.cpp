/*
 * Adds a written file to the installation log unless a line there already mentions it.
 */
#include "source/global/install_log.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/platform/file_system.h"
#include "engine/system/files.h"

void record_installed_file(const char *path)
{
	FILE *log = open_file("..\\install.log", "r");
	// Opening for reading first matters: append mode would create a missing log.
	if (!log)
		return;
	// the line names the file as the system does: one separator, '/', throughout
	std::string system_path = path;
	for (char &c : system_path)
		if (c == '\\')
			c = '/';
	char line[1024];
	// Both spellings are searched for, so an entry written with either separator counts as listed.
	bool listed = false;
	while (!listed && std::fgets(line, sizeof(line), log))
		listed = std::strstr(line, path) != nullptr || std::strstr(line, system_path.c_str()) != nullptr;
	std::fclose(log);
	if (listed)
		return;

	std::string folder;
	if (!platform_get_current_folder(&folder))
		folder.clear();
	log = open_file("..\\install.log", "a");
	if (!log)
		return;
	std::fprintf(log, "File Copy: %s/%s\n", folder.c_str(), system_path.c_str());
	std::fclose(log);
}
