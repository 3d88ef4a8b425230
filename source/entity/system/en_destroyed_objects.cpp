/*
 * Maps each 3D object index to its destroyed twin by looking up suffixed names once, so that later
 * queries need just a bounds check and an array read.
 */
#include "source/entity/system/en_destroyed_objects.h"

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/3d/3d_object_names.h"

namespace {

std::vector<int> destroyed_object_3d_index;

}  // namespace

void initialise_destroyed_object_3d_indices(void)
{
	// by name, the first object of each name, as a search from index 0 would find it
	std::unordered_map<std::string, int> by_name;
	// emplace leaves an existing entry alone, so a name used by shapes 4 and 9 stays with 4.
	for (int k = 0; k < OBJECT_3D_LAST; k++)
		if (object_3d_name_table[k].name)
			by_name.emplace(object_3d_name_table[k].name, k);
	destroyed_object_3d_index.assign(OBJECT_3D_LAST, 0);
	for (int j = 0; j < OBJECT_3D_LAST; j++)
	{
		destroyed_object_3d_index[(size_t)j] = j;
		if (!object_3d_name_table[j].name)
			continue;
		auto found = by_name.find(std::string(object_3d_name_table[j].name) + "_DESTROYED");
		if (found != by_name.end())
			destroyed_object_3d_index[(size_t)j] = found->second;
	}
}

void deinitialise_destroyed_object_3d_indices(void)
{
	destroyed_object_3d_index.clear();
}

int get_destroyed_object_3d_index(int object_3d_index)
{
	// The table has size 0 before it is built and again after clearing, so the index then comes
	// back unchanged.
	if (object_3d_index < 0 || object_3d_index >= (int)destroyed_object_3d_index.size())
		return object_3d_index;
	return destroyed_object_3d_index[(size_t)object_3d_index];
}
