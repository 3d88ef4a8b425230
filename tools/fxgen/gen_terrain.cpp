// The demo map's terrain: "..\common\maps\map1\terrain\" with the five files the
// terrain loader reads (the program builds "terrain.sel" itself on first use).

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <thread>

#include "tools/fxgen/gen_bridges.h"
#include "tools/fxgen/gen_campaign_world.h"
#include "tools/fxgen/gen_map_images.h"
#include "tools/fxgen/gen_route_networks.h"
#include "tools/fxgen/gen_terrain_mesh.h"
#include "tools/fxgen/gen_utilities.h"
#include "tools/fxgen/generator.h"

namespace {

// One sector's encoded output, held apart from the others so that sectors can be encoded
// independently. Offsets count from the start of this sector's own blocks; generate_terrain adds
// the base when it joins the blocks together.
struct sector_files
{
	std::vector<std::uint8_t> ffp, rgb;
	// offsets within the two blocks above: heights, positions, indices, descriptors,
	// types, shades; colour indices, colour table
	std::uint32_t ffp_offsets[6], rgb_offsets[2];
	int points, polygons, radius, minimum, maximum, centre;
	// Eight bytes per tree: x, z and foot as 16 bits each, then colour and size as a byte each.
	std::vector<std::uint8_t> trees;
	int tree_count;
};

// The sector's colour table: every colour its points and trees use, coarser until 256 fit.
std::vector<std::uint32_t> make_colour_table(sector_mesh &mesh)
{
	// Each pass keeps fewer high bits per channel. 0xf8 leaves 32 levels and 0xc0 leaves 4, so the
	// last pass can give at most 4 * 4 * 4 = 64 colours.
	for (std::uint8_t mask : {0xf8, 0xf0, 0xe0, 0xc0})
	{
		std::map<std::uint32_t, int> used;
		// Packs the masked channels as 0xRRGGBB: with mask 0xf8, (200, 100, 50) becomes 0xc86030.
		// Points and trees must go through the same mask for the lookups below to find their
		// entries.
		auto colour = [&](const std::uint8_t rgb[3]) {
			return (std::uint32_t)(rgb[0] & mask) << 16 | (std::uint32_t)(rgb[1] & mask) << 8 | (rgb[2] & mask);
		};
		for (const mesh_point &p : mesh.points)
			used[colour(p.rgb)] = 0;
		for (const mesh_tree &t : mesh.trees)
			used[colour(t.rgb)] = 0;
		if (used.size() > 256)
			continue;
		std::vector<std::uint32_t> table;
		// The map is walked in ascending colour order, so the table doesn't depend on the order of
		// the points. The index is a reference into the map, which then serves as the lookup from
		// colour to table position.
		for (auto &[c, index] : used)
		{
			index = (int)table.size();
			table.push_back(c);
		}
		for (mesh_point &p : mesh.points)
			p.colour = used[colour(p.rgb)];
		for (mesh_tree &t : mesh.trees)
			t.colour = used[colour(t.rgb)];
		return table;
	}
	std::fprintf(stderr, "fxgen: a terrain sector has too many colours\n");
	std::exit(1);
}

// Packs the mesh into the blocks in the order of the sector record, noting each part's offset just
// before writing it. The mesh isn't const because the colour table step stores colour indices in
// its points and trees.
sector_files encode_sector(sector_mesh &mesh, const height_encoding &encoding)
{
	sector_files f{};
	if (mesh.points.size() > 4096)
	{
		std::fprintf(stderr, "fxgen: a terrain sector has %zu points\n", mesh.points.size());
		std::exit(1);
	}
	// Has to come before the colour and tree bytes are written, as it sets the indices they hold.
	const std::vector<std::uint32_t> colours = make_colour_table(mesh);
	f.points = (int)mesh.points.size();
	f.polygons = (int)mesh.polygons.size();

	f.ffp_offsets[0] = (std::uint32_t)f.ffp.size();
	for (std::size_t i = 0; i < mesh.points.size(); i++)
	{
		// Shades are stored once per run of equal neighbours, and bit 15 of a height marks the
		// point where a new run starts. Shades 5, 5, 7 give flags 0, 0, 1 and the shade list 5, 7.
		// The first point has no flag: its run is implied. Heights must therefore stay within 15
		// bits.
		const bool new_run = i > 0 && mesh.points[i].shade != mesh.points[i - 1].shade;
		put_u16(f.ffp, (std::uint32_t)mesh.points[i].height | (new_run ? 0x8000u : 0u));
	}
	f.ffp_offsets[1] = (std::uint32_t)f.ffp.size();
	for (const mesh_point &p : mesh.points)
	{
		put_u16(f.ffp, (std::uint32_t)(std::uint16_t)p.x);
		put_u16(f.ffp, (std::uint32_t)(std::uint16_t)p.z);
	}
	f.ffp_offsets[2] = (std::uint32_t)f.ffp.size();
	// Up to 256 points, indices 0 to 255 fit in a byte. The width isn't stored: a reader has to
	// derive it from the point count in the sector record with this same limit.
	const bool words = mesh.points.size() > 256;
	for (const mesh_polygon &p : mesh.polygons)
		for (int index : p.points)
		{
			if (words)
				put_u16(f.ffp, (std::uint32_t)index);
			else
				put_u8(f.ffp, (std::uint32_t)index);
		}
	f.ffp_offsets[3] = (std::uint32_t)f.ffp.size();
	for (std::size_t i = 0; i < mesh.polygons.size(); i++)
	{
		// The same run scheme for polygon types, with the corner count in the low seven bits: a
		// triangle that starts a new type is written as 0x83.
		const bool new_run = i > 0 && mesh.polygons[i].type != mesh.polygons[i - 1].type;
		put_u8(f.ffp, (std::uint32_t)mesh.polygons[i].points.size() | (new_run ? 0x80u : 0u));
	}
	f.ffp_offsets[4] = (std::uint32_t)f.ffp.size();
	for (std::size_t i = 0; i < mesh.polygons.size(); i++)
		if (i == 0 || mesh.polygons[i].type != mesh.polygons[i - 1].type)
			put_u8(f.ffp, (std::uint32_t)mesh.polygons[i].type);
	f.ffp_offsets[5] = (std::uint32_t)f.ffp.size();
	for (std::size_t i = 0; i < mesh.points.size(); i++)
		if (i == 0 || mesh.points[i].shade != mesh.points[i - 1].shade)
			put_u8(f.ffp, (std::uint32_t)mesh.points[i].shade);

	f.rgb_offsets[0] = (std::uint32_t)f.rgb.size();
	for (const mesh_point &p : mesh.points)
		put_u8(f.rgb, (std::uint32_t)p.colour);
	f.rgb_offsets[1] = (std::uint32_t)f.rgb.size();
	for (std::uint32_t c : colours)
	{
		put_u8(f.rgb, c >> 16);
		put_u8(f.rgb, (c >> 8) & 0xff);
		put_u8(f.rgb, c & 0xff);
	}

	// heights as the loader decodes them: the sector's range holds every point
	float low = 1.0e9f, high = -1.0e9f;
	for (const mesh_point &p : mesh.points)
	{
		const float h = encoding.decode(p.height);
		low = std::min(low, h);
		high = std::max(high, h);
	}
	// Rounded outwards so the whole-number range still encloses each point: heights from 10.3 to
	// 55.2 give 10, 56 and the centre 33.
	f.minimum = (int)std::floor(low);
	f.maximum = (int)std::ceil(high);
	f.centre = (f.minimum + f.maximum) / 2;
	double radius = 0.0;
	for (const mesh_point &p : mesh.points)
	{
		// Point positions are in sixteenths of the height unit, hence the division. Distance is
		// measured from the sector's local origin at the centre height, so centre must be set
		// first.
		const double dx = p.x / 16.0, dz = p.z / 16.0, dy = encoding.decode(p.height) - f.centre;
		radius = std::max(radius, std::sqrt(dx * dx + dy * dy + dz * dz));
	}
	// Rounded up with one unit to spare: a farthest point at 50.0 gives 51.
	f.radius = (int)std::ceil(radius) + 1;

	for (const mesh_tree &t : mesh.trees)
	{
		put_u16(f.trees, (std::uint32_t)(std::uint16_t)t.x);
		put_u16(f.trees, (std::uint32_t)(std::uint16_t)t.z);
		put_u16(f.trees, (std::uint32_t)t.foot);
		put_u8(f.trees, (std::uint32_t)t.colour);
		put_u8(f.trees, (std::uint32_t)t.size);
	}
	f.tree_count = (int)mesh.trees.size();
	return f;
}

// Builds the world, encodes its sectors in parallel, then joins them in sector order into the five
// files. The route, campaign and map image files follow from the same world.
void generate_terrain(const generator_context &context)
{
	const auto start = std::chrono::steady_clock::now();
	// hardware_concurrency may return 0 when the count is unknown; the clamp then gives one
	// thread.
	const int threads = std::clamp((int)std::thread::hardware_concurrency(), 1, 8);
	terrain_world world;
	build_terrain_world(world, context.seed, threads);
	terrain_quadtree tree;
	build_terrain_quadtree(world, tree, threads);

	height_encoding encoding;
	encoding.minimum = 0.0f;
	encoding.maximum = DEMO_MAP_MAXIMUM_ELEVATION;
	// 32767 steps span the elevation range, so a height code fits in 15 bits and leaves the top
	// bit for the run flag.
	encoding.step = (encoding.maximum - encoding.minimum) * (1.0f / 32767.0f);

	const int sectors = DEMO_MAP_SECTORS * DEMO_MAP_SECTORS;
	// Sized before the jobs start: each job fills just its own slot, so the vector never
	// reallocates under them and the joined files don't depend on which job ends first.
	std::vector<sector_files> files((std::size_t)sectors);
	run_terrain_jobs(sectors, threads, [&](int s) {
		sector_mesh mesh;
		// Sectors are numbered row by row: the remainder is the column and the quotient the row.
		build_sector_mesh(world, tree, encoding, s % DEMO_MAP_SECTORS, s / DEMO_MAP_SECTORS, mesh);
		files[(std::size_t)s] = encode_sector(mesh, encoding);
	});
	// The meshes are finished, so the quadtree's memory can go before the files are joined; clear
	// alone would keep the capacity.
	tree.levels.clear();
	tree.levels.shrink_to_fit();

	std::vector<std::uint8_t> sec, ffp, rgb, tree_sec, tree_dat;
	put_u32(sec, DEMO_MAP_KIND);
	put_u16(sec, DEMO_MAP_SECTORS);
	put_u16(sec, DEMO_MAP_SECTORS);
	put_f32(sec, encoding.minimum);
	put_f32(sec, encoding.maximum);
	put_u32(tree_sec, DEMO_MAP_SECTORS);
	put_u32(tree_sec, DEMO_MAP_SECTORS);
	std::size_t points = 0, polygons = 0, trees = 0;
	for (const sector_files &f : files)
	{
		// Taken before the blocks are appended, so they are where this sector's data begins in the
		// joined files.
		const std::uint32_t ffp_base = (std::uint32_t)ffp.size(), rgb_base = (std::uint32_t)rgb.size();
		ffp.insert(ffp.end(), f.ffp.begin(), f.ffp.end());
		rgb.insert(rgb.end(), f.rgb.begin(), f.rgb.end());
		put_u16(sec, (std::uint32_t)f.points);
		put_u16(sec, 0);
		put_u16(sec, (std::uint32_t)f.polygons);
		put_u16(sec, (std::uint32_t)f.radius);
		// Heights go through a 16-bit cast so that a negative value keeps its two's complement
		// pattern.
		put_u16(sec, (std::uint32_t)(std::uint16_t)f.minimum);
		put_u16(sec, (std::uint32_t)(std::uint16_t)f.maximum);
		put_u16(sec, (std::uint32_t)(std::uint16_t)f.centre);
		put_u16(sec, 0);
		// the record's order: heights, positions, indices, descriptors, types, shades
		for (int i = 0; i < 6; i++)
			put_u32(sec, ffp_base + f.ffp_offsets[i]);
		put_u32(sec, rgb_base + f.rgb_offsets[0]);
		put_u32(sec, rgb_base + f.rgb_offsets[1]);
		put_u32(tree_sec, (std::uint32_t)f.tree_count);
		// The index of the sector's first tree, counted in trees and not bytes, so the total is
		// raised only after this is written.
		put_u32(tree_sec, (std::uint32_t)trees);
		tree_dat.insert(tree_dat.end(), f.trees.begin(), f.trees.end());
		points += (std::size_t)f.points;
		polygons += (std::size_t)f.polygons;
		trees += (std::size_t)f.tree_count;
	}
	put_u32(sec, 0);   // no trailing records

	const std::string folder = context.common_folder + "/maps/map1/terrain";
	write_file_bytes(folder + "/default.sec", sec);
	write_file_bytes(folder + "/terrain.ffp", ffp);
	write_file_bytes(folder + "/default.rgb", rgb);
	write_file_bytes(folder + "/tree_pos.sec", tree_sec);
	write_file_bytes(folder + "/tree_pos.dat", tree_dat);
	const generated_utility_network utilities = build_utility_network(world);
	const std::string route = context.common_folder + "/maps/map1/route";
	write_file_bytes(route + "/utildata.nde", encode_utility_nodes(utilities));
	write_file_bytes(route + "/utildata.wp", encode_utility_lines(utilities));
	generated_route_networks networks;
	// The networks come before the bridges, which need the road and river ones, and before the
	// campaign world, which takes them all.
	build_route_networks(world, &networks);
	write_route_networks(networks, route);
	const std::vector<bridge_file_record> bridges = build_bridge_records(world, networks.road, networks.river);
	write_file_bytes(route + "/bridge.dat", encode_bridge_file(bridges));
	generated_campaign_world campaign;
	build_campaign_world(world, networks, &campaign);
	write_campaign_world(campaign, context.common_folder + "/maps/map1");
	write_planner_map_images(world, context.common_folder + "/maps/map1", threads);
	const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
	std::printf("fxgen: terrain: %zu points, %zu polygons, %zu trees, %zu rivers, %zu lakes, %zu sites, %zu road, %zu sea and %zu air nodes, %zu bridges, %.1f MB, %.1f s\n",
		points, polygons, trees, world.rivers.size(), world.lakes.size(), world.sites.size(), networks.road.nodes.size(), networks.sea.nodes.size(),
		networks.air.nodes.size(), bridges.size(),
		(double)(sec.size() + ffp.size() + rgb.size() + tree_sec.size() + tree_dat.size()) / 1.0e6, seconds);
}

}  // namespace

FXGEN_REGISTER("terrain", 40, generate_terrain);
