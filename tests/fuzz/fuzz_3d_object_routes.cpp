// Feeds arbitrary bytes to the reader of the objects' route graphs ("3droute.bin"): it
// refuses them with a reason, or keeps graphs whose objects, ids and segments are in
// range and whose groups hold exactly the segments, and that write back to the same bytes.
//
// "--write-seeds DIR FILE..." copies the generator's route graph file and adds a small
// one made by the program's own writer.

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/3d/3d_object_routes.h"
#include "engine/3d/3d_objects.h"
#include "tests/fuzz/fuzz_files.h"

namespace {

void write_seeds(const std::string &folder)
{
	object_3d_route_graph_entry e;
	e.object_3d_index = 74;
	e.sub_object_id = 118;
	e.graph.points = {{0, 0, 0}, {0, 5, 20}, {0, 20, 60}};
	e.graph.segments = {0, 1, 1, 2};
	e.graph.groups = {{1, 0, 0, 0}, {1, 0, 255, 0}};
	write_seed(folder, "own.bin", make_object_3d_route_graph_bytes({e}));
}

void check(bool ok)
{
	if (!ok)
		std::abort();
}

}  // namespace

FUZZ_TARGET_SEEDS(write_seeds)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	std::vector<object_3d_route_graph_entry> entries;
	const char *error = nullptr;
	if (!parse_object_3d_route_graphs(data, size, &entries, &error))
	{
		check(error != nullptr && entries.empty());
		return 0;
	}
	for (const object_3d_route_graph_entry &e : entries)
	{
		check(e.object_3d_index >= 1 && e.object_3d_index < OBJECT_3D_LAST);
		check(e.sub_object_id >= 0 && e.sub_object_id <= OBJECT_3D_MAXIMUM_SUB_OBJECT_ID);
		check(e.graph.segments.size() % 2 == 0);
		for (int p : e.graph.segments)
			check(p >= 0 && p < (int)e.graph.points.size());
		std::size_t total = 0;
		for (const object_3d_route_group &g : e.graph.groups)
			total += (std::size_t)g.segment_count;
		check(2 * total == e.graph.segments.size());
	}
	check(make_object_3d_route_graph_bytes(entries) == std::vector<std::uint8_t>(data, data + size));
	return 0;
}
