// Windows-form game paths to paths of the installation, case-insensitively.

#include "engine/platform/paths.h"

#include "engine/platform/file_system.h"

#include <cctype>
#include <ctime>
#include <mutex>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// A listing is trusted only once the folder had been still for this long when it was
// read: file systems stamp changes with a coarse clock.
constexpr std::int64_t SETTLED_LISTING_NANOSECONDS = 2000000000LL;

// One folder as last read. The set answers exact matches and the map leads from a lower-case name
// to the name on disk; where two names differ only in case, the map keeps the one listed first.
struct folder_listing
{
	std::int64_t changed = 0;     // the folder's modification time when read
	std::int64_t read_at = 0;     // when it was read
	std::unordered_set<std::string> names;
	std::unordered_map<std::string, std::string> by_lower_case;
};

// Guards the root and the cache below. It is not recursive, so a function that holds it must not
// call one of the public functions that take it.
std::mutex resolver_lock;
std::string installation_root;   // empty: the default
std::unordered_map<std::string, folder_listing> folder_cache;

std::string to_lower_case(std::string_view text)
{
	std::string lower(text);
	// tolower is undefined for negative values other than EOF, so bytes above 127 go through
	// unsigned char.
	for (char &c : lower)
		c = (char)std::tolower((unsigned char)c);
	return lower;
}

std::int64_t get_wall_clock_nanoseconds(void)
{
	timespec ts;
	clock_gettime(CLOCK_REALTIME, &ts);
	return (std::int64_t)ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

// Empty pieces are skipped, so "/a//b/" gives "a" and "b"; a leading or trailing slash adds
// nothing.
void split_components(std::string_view path, std::vector<std::string> *components)
{
	std::size_t start = 0;
	while (start <= path.size())
	{
		std::size_t end = path.find('/', start);
		if (end == std::string_view::npos)
			end = path.size();
		if (end > start)
			components->emplace_back(path.substr(start, end - start));
		start = end + 1;
	}
}

std::string get_parent_folder(const std::string &folder)
{
	std::size_t slash = folder.rfind('/');
	if (slash == std::string::npos || slash == 0)
		return "/";
	return folder.substr(0, slash);
}

// Treats "/" apart so that the result does not begin with two slashes.
std::string join_path(const std::string &folder, const std::string &name)
{
	return folder == "/" ? "/" + name : folder + "/" + name;
}

bool read_folder(const std::string &folder, folder_listing *listing)
{
	std::vector<platform_folder_entry> entries;
	// stamps first: a change while reading then shows as a newer time next time
	listing->read_at = get_wall_clock_nanoseconds();
	if (!platform_list_folder(folder, false, &entries, &listing->changed))
		return false;
	listing->names.clear();
	listing->by_lower_case.clear();
	for (platform_folder_entry &entry : entries)
	{
		if (entry.name == "." || entry.name == "..")
			continue;
		// Must come before the insert below, which moves the name out of the entry.
		listing->by_lower_case.emplace(to_lower_case(entry.name), entry.name);
		listing->names.insert(std::move(entry.name));
	}
	return true;
}

// The name on disk of a component in a folder, or nullptr. Caller holds the lock.
const std::string *find_in_folder(const std::string &folder, const std::string &name)
{
	// The folder's time is asked for on every lookup, which is how changes made by other programs
	// are noticed.
	std::int64_t changed;
	if (!platform_get_folder_time(folder, &changed))
	{
		folder_cache.erase(folder);
		return nullptr;
	}
	// a listing is read again when the folder changed, or when it was read while the
	// folder was still changing (a second change may carry the same time stamp)
	auto it = folder_cache.find(folder);
	// A folder changed at 10.0 s and read at 11.5 s is read again on the next lookup; read at 12.5
	// s, its listing is kept until the time changes. A clock set back makes the difference
	// negative, which also forces a new read.
	if (it == folder_cache.end() || it->second.changed != changed
		|| it->second.read_at - it->second.changed <= SETTLED_LISTING_NANOSECONDS)
	{
		folder_listing listing;
		if (!read_folder(folder, &listing))
		{
			folder_cache.erase(folder);
			return nullptr;
		}
		// Replacing a listing frees its strings, so a pointer returned from here is good only
		// until the next lookup or erase; the caller copies the name at once.
		it = folder_cache.insert_or_assign(folder, std::move(listing)).first;
	}
	const folder_listing &listing = it->second;
	auto exact = listing.names.find(name);
	if (exact != listing.names.end())
		return &*exact;
	auto other_case = listing.by_lower_case.find(to_lower_case(name));
	if (other_case != listing.by_lower_case.end())
		return &other_case->second;
	return nullptr;
}

// The slash test keeps "/games/fx2" from counting as inside "/games/fx". Both paths are expected
// without a trailing slash.
bool is_inside(const std::string &folder, const std::string &root)
{
	if (root == "/")
		return true;
	return folder == root || (folder.size() > root.size() && folder.compare(0, root.size(), root) == 0 && folder[root.size()] == '/');
}

// The root and the current folder's components below it. Caller holds the lock.
bool get_root_and_current_components(std::string *root, std::vector<std::string> *components)
{
	std::string current;
	if (!platform_get_current_folder(&current))
		return false;
	if (!installation_root.empty() && is_inside(current, installation_root))
		*root = installation_root;
	else
		*root = get_parent_folder(current);
	// With root "/games/fx" and current folder "/games/fx/bin" this gives "bin"; when the two are
	// equal it gives nothing.
	if (current.size() > root->size())
		split_components(std::string_view(current).substr(root->size()), components);
	return true;
}

}  // namespace

void platform_set_installation_root(const char *folder)
{
	std::lock_guard<std::mutex> guard(resolver_lock);
	installation_root.clear();
	if (!folder || !*folder)
		return;
	if (!platform_get_real_path(folder, &installation_root))
		installation_root = folder;
	// is_inside and join_path need a root without a trailing slash, but "/" itself must remain.
	while (installation_root.size() > 1 && installation_root.back() == '/')
		installation_root.pop_back();
}

std::string platform_get_installation_root(void)
{
	std::lock_guard<std::mutex> guard(resolver_lock);
	std::string root;
	std::vector<std::string> components;
	// When the current folder cannot be told, the configured root is returned, which is empty if
	// none was set.
	if (!get_root_and_current_components(&root, &components))
		return installation_root;
	return root;
}

// Builds the component list from the current folder and the game path, then walks it from the root
// to find each name's case on disk. From ROOT/bin, "..\common\a.bin" starts as "bin", drops it,
// and becomes ROOT/common/a.bin.
bool platform_resolve_path(std::string_view game_path, std::string *result)
{
	if (game_path.empty() || game_path.find('\0') != std::string_view::npos)
		return false;
	std::string path(game_path);
	for (char &c : path)
		if (c == '\\')
			c = '/';

	std::lock_guard<std::mutex> guard(resolver_lock);
	std::string root;
	std::vector<std::string> components;
	// How many leading components ".." may not remove: none normally, one for a drive's folder.
	std::size_t floor = 0;
	std::string_view rest = path;
	if (path.size() >= 2 && std::isalpha((unsigned char)path[0]) && path[1] == ':')
	{
		if (!get_root_and_current_components(&root, &components))
			return false;
		// Replaces the current folder's components, so "C:x" and "C:\x" name the same file.
		components.assign(1, std::string("drive_") + (char)std::tolower((unsigned char)path[0]));
		floor = 1;
		rest = rest.substr(2);
	}
	else if (path[0] == '/')
		return false;
	else if (!get_root_and_current_components(&root, &components))
		return false;

	std::vector<std::string> parts;
	split_components(rest, &parts);
	for (std::string &part : parts)
	{
		if (part == ".")
			continue;
		if (part == "..")
		{
			// ".." is worked out on the names alone, before the disk is asked, so "missing\..\x"
			// resolves even if "missing" does not exist.
			if (components.size() <= floor)
				return false;
			components.pop_back();
			continue;
		}
		components.push_back(std::move(part));
	}

	std::string resolved = root;
	bool on_disk = true;
	for (const std::string &component : components)
	{
		// Once one component is absent nothing below it can exist, so the remaining ones are
		// joined as given without further lookups.
		const std::string *found = on_disk ? find_in_folder(resolved, component) : nullptr;
		if (!found)
			on_disk = false;
		resolved = join_path(resolved, found ? *found : component);
	}
	*result = std::move(resolved);
	return true;
}

// Dropping the parent's listing makes the next lookup read it afresh, even if the change left the
// folder's time stamp the same.
void platform_note_path_created(const std::string &resolved_path)
{
	std::lock_guard<std::mutex> guard(resolver_lock);
	folder_cache.erase(get_parent_folder(resolved_path));
}

void platform_note_path_removed(const std::string &resolved_path)
{
	// Takes no lock here, because the call does so itself.
	platform_note_path_created(resolved_path);
}

void platform_clear_path_cache(void)
{
	std::lock_guard<std::mutex> guard(resolver_lock);
	// Only the listings go; the installation root stays as set.
	folder_cache.clear();
}
