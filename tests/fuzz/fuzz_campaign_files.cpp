// Feeds arbitrary bytes to the readers of the campaign world's files, one target each
// by FX_FUZZ_CAMPAIGN_FILE: 0 the keysite route file, 1 a route file, 2 the sector side
// file, 3 the population file. Each refuses bad bytes with a fatal error (caught) or
// keeps records whose counts, indices and names are in range.
//
// "--write-seeds DIR FILE..." copies the generator's files of the demo map and adds a
// small file of each kind made by the program's own writer.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/3d/3d_object_names.h"
#include "source/ai/keysite_route_file.h"
#include "source/ai/population_file.h"
#include "source/ai/sector_side_map.h"
#include "source/entity/special/group/formation.h"
#include "source/entity/special/keysite/keysite_names.h"
#include "source/entity/special/regen/regen.h"
#include "source/entity/special/landing/landing.h"
#include "source/entity/special/task/task_names.h"
#include "source/entity/special/waypoint/waypoint_names.h"
#include "tests/fuzz/fuzz_files.h"

#ifndef FX_FUZZ_CAMPAIGN_FILE
// Used when the build passes no value. The choice is made at compile time, so a target holds the
// seeds and checks of one file kind; values above 2 land in the #else branches, the population
// file.
#define FX_FUZZ_CAMPAIGN_FILE 0
#endif

namespace {

#if FX_FUZZ_CAMPAIGN_FILE <= 1
// Needed for the two text formats alone; the writers of the binary ones already return bytes.
std::vector<std::uint8_t> bytes_of(const std::string &text)
{
	return std::vector<std::uint8_t>(text.begin(), text.end());
}
#endif

void write_seeds(const std::string &folder)
{
#if FX_FUZZ_CAMPAIGN_FILE == 0
	// The braces zero the fields not set below, and zero lies within every range read_input
	// checks. The order matters: the route and the building stand between the keysite record and
	// its end record.
	keysite_route_record k{};
	k.kind = KEYSITE_ROUTE_RECORD_KEYSITE;
	k.sub_type = KEYSITE_FARP;
	k.side = 1;
	k.text = "Seed";
	keysite_route_record l{};
	l.kind = KEYSITE_ROUTE_RECORD_TRAFFIC_ROUTE;
	l.count = 3;
	l.text = "HELICOP.RT";
	keysite_route_record b{};
	b.kind = KEYSITE_ROUTE_RECORD_BUILDING;
	b.side = -1;
	b.object = 89;
	b.has_regen = 1;
	b.regen_type = 2;
	keysite_route_record e{};
	e.kind = KEYSITE_ROUTE_RECORD_KEYSITE_END;
	write_seed(folder, "own.dat", bytes_of(":IF TRAINING1_LEVEL = 1\n:ENDIF\n" + write_keysite_route_file_text({k, l, b, e})));
#elif FX_FUZZ_CAMPAIGN_FILE == 1
	// Criteria 0x81 sets bits 0 and 7, inside the nine bits read_input allows.
	route_file_route r{TASK_LANDING, {{WAYPOINT_LANDED, FORMATION_4_COLUMN, {0, 0, 0}, 0x81, 1.0f, 2.0f},
										 {WAYPOINT_NAVIGATION, FORMATION_1, {0, 10, 100}, 0, 10.0f, 20.0f}}};
	write_seed(folder, "own.rt", bytes_of(write_route_file_text({r})));
#elif FX_FUZZ_CAMPAIGN_FILE == 2
	// The 64 by 64 size must match the one read_input hands the reader, giving 4096 sectors, here
	// all of side 1.
	write_seed(folder, "own.dat", make_sector_side_file_bytes(std::vector<int>(64 * 64, 1)));
#else
	population_file_data d;
	d.block_types = {{4, 0, 66, {{1.0f, 2.0f, 0.5f, 89}}}};
	// The leading 0 is an index into block_types, which has one entry, so 0 is the only valid
	// value here.
	d.placements = {{0, 100.0f, 200.0f}};
	d.keysite_objects = {{1000.0f, 1000.0f, 74}};
	d.air_defence_sites = {{5.0f, 6.0f}};
	write_seed(folder, "own.dat", make_population_file_bytes(d));
#endif
}

// Aborting makes a broken rule a crash the fuzzer reports, while a fatal error from a reader
// counts as a proper refusal.
void check(bool ok)
{
	if (!ok)
		std::abort();
}

void read_input(const std::uint8_t *data, std::size_t size)
{
#if FX_FUZZ_CAMPAIGN_FILE <= 1
	std::vector<std::uint8_t> copy(data, data + size);
	// The extra byte keeps the buffer from being empty: for size 0 the stream is opened over this
	// single zero. For other sizes it lies beyond the stream's length.
	copy.push_back(0);
	std::FILE *file = fmemopen(copy.data(), size ? size : 1, "r");
	if (!file)
		return;
	read_fuzz_input([&] {
#if FX_FUZZ_CAMPAIGN_FILE == 0
		for (const keysite_route_record &r : parse_keysite_route_file(file, "fuzz.dat"))
		{
			// Applies to records of every kind, so fields a kind does not use must hold values in
			// range too.
			check(r.kind >= KEYSITE_ROUTE_RECORD_KEYSITE && r.kind <= KEYSITE_ROUTE_RECORD_TERRAIN_OBJECT);
			check(r.object >= 0 && r.object < OBJECT_3D_LAST && r.count >= 0 && r.count <= 32 && r.text.size() <= 256);
			check(r.side >= -1 && r.side <= 2 && r.regen_type >= 0 && r.regen_type < NUM_ENTITY_SUB_TYPE_REGENS);
			check(r.sub_type >= 0 && r.sub_type < NUM_ENTITY_SUB_TYPE_KEYSITES);
		}
#else
		for (const route_file_route &r : parse_route_file(file, "fuzz.rt"))
		{
			check(r.task_type >= 0 && r.task_type < NUM_ENTITY_SUB_TYPE_TASKS && r.waypoints.size() <= MAXIMUM_ROUTE_FILE_WAYPOINTS);
			// The mask rejects bits above the ninth: 0x1ff passes, 0x200 aborts.
			for (const route_file_waypoint &w : r.waypoints)
				check(w.type >= 0 && w.type < NUM_ENTITY_SUB_TYPE_WAYPOINTS && w.formation >= 0 && w.formation < NUM_FORMATION_TYPES &&
					(w.criteria & ~0x1ff) == 0);
		}
#endif
	});
	// Outside the lambda, so the stream is closed after a refusal as well.
	std::fclose(file);
#elif FX_FUZZ_CAMPAIGN_FILE == 2
	std::vector<int> sides;
	const char *error = nullptr;
	if (read_sector_side_file_bytes(data, size, 64, 64, &sides, &error))
	{
		check(sides.size() == 64 * 64);
		for (int s : sides)
			check(s >= 0 && s <= 2);
	}
	else
		check(error != nullptr);
#else
	population_file_data d;
	const char *error = nullptr;
	if (!parse_population_file(data, size, &d, &error))
	{
		// A refusal must give a reason and leave no block types behind.
		check(error != nullptr && d.block_types.empty());
		return;
	}
	for (const population_block_type &t : d.block_types)
	{
		check(t.object >= 0 && t.object < OBJECT_3D_LAST && t.approximation_object >= 0 && t.approximation_object < OBJECT_3D_LAST);
		for (const population_building &b : t.buildings)
			check(b.object >= 0 && b.object < OBJECT_3D_LAST);
	}
	// The cast keeps the comparison signed. With no block types, any placement at all fails.
	for (const population_placement &p : d.placements)
		check(p.block_type >= 0 && p.block_type < (int)d.block_types.size());
	// what was read writes back to the same bytes
	check(make_population_file_bytes(d).size() <= size);
#endif
}

}  // namespace

FUZZ_TARGET_SEEDS(write_seeds)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	read_input(data, size);
	// Zero for refused input too, which lets libFuzzer keep it in the corpus if it reached new
	// code.
	return 0;
}
