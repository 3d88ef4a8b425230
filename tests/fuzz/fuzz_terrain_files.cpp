// Feeds damaged terrain files through the terrain loader, and, when a map loads, the
// elevation query, the sector type runs and the trees over all of it; then the
// elevation grid's file over the loaded map.
//
// Input: six uint32 lengths, then the bytes of "default.sec", "terrain.ffp",
// "default.rgb", "tree_pos.sec", "tree_pos.dat" and "terrain.sel" in that order (a
// length of 0xffffffff leaves that file out).
//
// "--write-seeds DIR" writes small maps made as the generator makes them.

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/3d/3d_environment.h"
#include "engine/3d/3d_instances.h"
#include "engine/3d/3d_precipitation.h"
#include "engine/d3d/d3d.h"
#include "engine/graphics/textures.h"
#include "engine/system/fatal.h"
#include "engine/system/files.h"
#include "engine/system/memory.h"
#include "engine/terrain/terrain.h"
#include "tests/fuzz/fuzz_seeds.h"

namespace {

// The order is that of the lengths and contents in the input, and the position is the index into
// files[].
const char *const file_names[6] = {"default.sec", "terrain.ffp", "default.rgb", "tree_pos.sec", "tree_pos.dat", "terrain.sel"};

struct fuzz_file
{
	// Tells a file that is left out from one that is there with no bytes.
	bool present;
	std::vector<unsigned char> bytes;   // a copy of its own, so reads past it are caught
};

// Filled by LLVMFuzzerTestOneInput for each input and read by the file functions below, which take
// the place of the disk.
fuzz_file files[6];
std::map<const void *, int> views;   // mapped view -> file
// Stands for a present file of 0 bytes: an empty vector's data() may be null, which map_file's
// callers would take for a missing file.
unsigned char empty_view[1];

// Carries a fatal error from report_fatal_error up to the handlers in LLVMFuzzerTestOneInput.
struct fatal_stop
{
};

// Matches the end of the path only, so the folder does not matter: "map\terrain\terrain.ffp" and
// "terrain.ffp" both give 1. Any other name gives -1.
int file_of(const char *path)
{
	const std::string p = path;
	for (int i = 0; i < 6; i++)
	{
		const std::string name = file_names[i];
		if (p.size() >= name.size() && p.compare(p.size() - name.size(), name.size(), name) == 0)
			return i;
	}
	return -1;
}

}  // namespace

// ---- what the terrain needs of the rest of the program ----

d3d_device_state d3d_state;
system_texture system_textures[MAX_SYSTEM_TEXTURES];
environment_3d *active_3d_environment;

int get_3d_visual_mode(environment_3d *)
{
	return VISUAL_MODE_NORMAL;
}

void set_3d_precipitation_terrain_check(int)
{
}

// Must not return, since the caller does not expect to go on after a fatal error; the throw
// unwinds to the entry point.
void report_fatal_error(const char *, ...)
{
	throw fatal_stop{};
}

// A size of 0 or less still gives a block of one byte, so the result is never null. Running out of
// memory aborts instead of returning.
void *allocate_memory(int size)
{
	void *p = std::malloc(size > 0 ? (std::size_t)size : 1);
	if (!p)
		std::abort();
	return p;
}

void free_memory(void *block)
{
	std::free(block);
}

// The shared tree instance and the static objects: the instances themselves are the
// object module's, not read from these files.
object_3d_instance *create_object_3d_instance(int)
{
	// The 64 bytes are left unset; destroy_object_3d_instance gives them back through free_memory.
	return static_cast<object_3d_instance *>(allocate_memory(64));
}

void destroy_object_3d_instance(object_3d_instance *instance)
{
	free_memory(instance);
}

// The view is the file's own buffer and not a copy, so files[] must not change while a view is in
// use. The size is found later by the view's address.
void *map_file(const char *path)
{
	const int f = file_of(path);
	if (f < 0 || !files[f].present)
		return nullptr;
	void *view = files[f].bytes.empty() ? static_cast<void *>(empty_view) : files[f].bytes.data();
	views[view] = f;
	return view;
}

// Does not return null: report_fatal_error throws when the file is absent.
void *load_mapped_file(const char *path)
{
	void *view = map_file(path);
	if (!view)
		report_fatal_error("Unable to load file %s", path);
	return view;
}

// Only forgets the address; the bytes stay in files[]. Gives 0 for a view that is not mapped.
int unmap_file(void *view)
{
	return views.erase(view) ? 1 : 0;
}

int unload_mapped_file(void *view)
{
	return unmap_file(view);
}

std::int64_t get_mapped_file_size(const void *view)
{
	auto it = views.find(view);
	return it == views.end() ? 0 : (std::int64_t)files[it->second].bytes.size();
}

int check_file_exists(const char *path)
{
	const int f = file_of(path);
	return f >= 0 && files[f].present;
}

FILE *open_file(const char *, const char *)
{
	return nullptr;
}

int rename_file(const char *, const char *)
{
	return 0;
}

int delete_file(const char *)
{
	return 0;
}

// Returns the length from before the division. A zero vector is left as it is, which avoids
// dividing by 0.
float normalise_3d_vector(vec3d *v)
{
	const float length = std::sqrt(v->x * v->x + v->y * v->y + v->z * v->z);
	if (length > 0.0f)
	{
		v->x /= length;
		v->y /= length;
		v->z /= length;
	}
	return length;
}

namespace {

// Little-endian at any alignment. The casts come before the shifts because a byte of 0x80 or more
// shifted by 24 would not fit an int.
std::uint32_t read32(const std::uint8_t *p)
{
	return (std::uint32_t)p[0] | (std::uint32_t)p[1] << 8 | (std::uint32_t)p[2] << 16 | (std::uint32_t)p[3] << 24;
}

void put16(std::vector<unsigned char> &out, unsigned v)
{
	out.push_back((unsigned char)v);
	out.push_back((unsigned char)(v >> 8));
}

// The low half goes first, so 0x12345678 becomes 78 56 34 12, the order read32 expects.
void put32(std::vector<unsigned char> &out, std::uint32_t v)
{
	put16(out, v & 0xffff);
	put16(out, v >> 16);
}

// Everything a loaded map can be asked.
void exercise_loaded_map(void)
{
	terrain_point_data data{};
	const float x_end = terrain_3d_map.maximum_x, z_end = terrain_3d_map.maximum_z;
	// At most 8 x 8 sectors are visited, which bounds the time spent on a header that claims a
	// huge map.
	for (int row = 0; row < terrain_3d_map.rows && row < 8; row++)
		for (int column = 0; column < terrain_3d_map.columns && column < 8; column++)
		{
			for (int j = 0; j < 9; j++)
				for (int i = 0; i < 9; i++)
				{
					// Nine steps of 255.9 reach 2047.2, just inside a sector of 2048; the minimum
					// keeps points on the map when its edge comes sooner.
					const float x = std::min(x_end, (float)column * 2048.0f + (float)i * 255.9f);
					const float z = std::min(z_end, (float)row * 2048.0f + (float)j * 255.9f);
					get_terrain_elevation(x, z, &data);
					get_terrain_elevation(x, z, nullptr);
				}
			get_terrain_3d_sector_terrain_types((float)column * 2048.0f, (float)row * 2048.0f);
			const terrain_3d_tree_data *trees = nullptr;
			const int count = get_terrain_3d_sector_trees(column, row, &trees);
			const terrain_3d_sector *sector = get_terrain_3d_sector_record(column, row);
			// Volatile, so that the compiler cannot drop the reads of the colour tables, which are
			// the point of the loops.
			volatile int sum = 0;
			// Colours are three bytes each, and + 2 reads the last of them: colour 4 takes bytes
			// 12 to 14, and byte 14 is read.
			for (int t = 0; t < count; t++)
				sum = sum + sector->colours[get_terrain_tree_colour_index(&trees[t]) * 3 + 2] + (int)get_terrain_tree_height(&trees[t]);
			for (int p = 0; p < sector->number_of_points; p++)
				sum = sum + sector->colours[sector->colour_indices[p] * 3];
		}
	// The 16 points run along a diagonal, from x = 0 at the far z edge to the far x edge at z = 0,
	// so both ends of each axis are asked for.
	if (load_terrain_elevation_grid("terrain.sel"))
		for (int i = 0; i < 16; i++)
			get_terrain_grid_elevation(x_end * (float)i / 15.0f, z_end * (float)(15 - i) / 15.0f);
	free_terrain_elevation_grid();
}

// A map of 2 x 2 sectors as the generator writes them: fans and strips, byte and word
// indices, shade runs, trees.
std::vector<unsigned char> make_seed(int variant)
{
	std::vector<unsigned char> sec, ffp, rgb, tree_sec, tree_dat, sel;
	put32(sec, 3);
	put16(sec, 2);
	put16(sec, 2);
	const float minimum = 0.0f, maximum = 2047.9375f;
	std::uint32_t bits;
	// Copies the float's bit pattern into an integer for put32; a cast would convert the value
	// instead.
	std::memcpy(&bits, &minimum, 4);
	put32(sec, bits);
	std::memcpy(&bits, &maximum, 4);
	put32(sec, bits);
	put32(tree_sec, 2);
	put32(tree_sec, 2);
	int trees = 0;
	for (int s = 0; s < 4; s++)
	{
		// a grid of n x n points in fans (land, field) and strips (beach)
		const int n = (s == 3 || variant) ? 17 : 5;
		// 5 x 5 gives 25 points and byte indices, 17 x 17 gives 289 and word indices. Variant 0
		// has both kinds, variant 1 only the larger.
		const int points = n * n;
		// Each table's offset is the buffer's size just before the table is appended, so it must
		// be taken before the loop that follows it.
		const std::uint32_t heights = (std::uint32_t)ffp.size();
		// The height stays below 3000 and leaves the top bit free. That bit marks every fourth
		// point after the first as the start of a new shade run.
		for (int i = 0; i < points; i++)
			put16(ffp, (unsigned)(i * 37 % 3000) | ((i % 4 == 0 && i > 0) ? 0x8000u : 0u));
		const std::uint32_t positions = (std::uint32_t)ffp.size();
		for (int j = 0; j < n; j++)
			for (int i = 0; i < n; i++)
			{
				// Spreads the points evenly from -16384 to 16384: with n = 5 they lie at -16384,
				// -8192, 0, 8192 and 16384.
				put16(ffp, (unsigned)(std::int16_t)(-16384 + i * 32768 / (n - 1)));
				put16(ffp, (unsigned)(std::int16_t)(-16384 + j * 32768 / (n - 1)));
			}
		std::vector<std::vector<int>> polygons;
		std::vector<int> types;
		for (int j = 0; j + 1 < n; j++)
			for (int i = 0; i + 1 < n; i++)
			{
				// The corners of one cell: with n = 5, j = 1 and i = 0 they are a = 5, b = 10, c =
				// 11, d = 6. A strip zigzags a, b, d, c, while a fan goes round the edge.
				const int a = j * n + i, b = a + n, c = b + 1, d = a + 1;
				if (j == 0)
				{
					polygons.push_back({a, b, d, c});
					types.push_back(TERRAIN_TYPE_BEACH);
				}
				else
				{
					polygons.push_back({a, b, c, d});
					types.push_back(i < n / 2 ? TERRAIN_TYPE_LAND : TERRAIN_TYPE_FIELD6);
				}
			}
		const std::uint32_t references = (std::uint32_t)ffp.size();
		for (const std::vector<int> &p : polygons)
			for (int index : p)
			{
				// The width depends on the sector's point count, not on the single index: 289
				// points need two bytes for all of them.
				if (points > 256)
					put16(ffp, (unsigned)index);
				else
					ffp.push_back((unsigned char)index);
			}
		const std::uint32_t descriptors = (std::uint32_t)ffp.size();
		// The low bits hold the corner count, 4, and 0x80 marks a type that differs from the
		// polygon before. With n = 5 polygon 0 is 0x04 and polygon 4, the first land, 0x84.
		for (std::size_t i = 0; i < polygons.size(); i++)
			ffp.push_back((unsigned char)(polygons[i].size() | (i > 0 && types[i] != types[i - 1] ? 0x80 : 0)));
		const std::uint32_t type_runs = (std::uint32_t)ffp.size();
		// One byte for the first polygon and one for each 0x80 above, so the runs and the marks
		// must be made by the same test.
		for (std::size_t i = 0; i < types.size(); i++)
			if (i == 0 || types[i] != types[i - 1])
				ffp.push_back((unsigned char)types[i]);
		const std::uint32_t shades = (std::uint32_t)ffp.size();
		// One shade for each run: 25 points give 7, for the first point and the six marked ones.
		for (int i = 0; i < points; i += 4)
			ffp.push_back((unsigned char)(240 - i % 20));
		const std::uint32_t colour_indices = (std::uint32_t)rgb.size();
		// Indices 0 to 2 only, since the nine bytes that follow make three colours.
		for (int i = 0; i < points; i++)
			rgb.push_back((unsigned char)(i % 3));
		const std::uint32_t colours = (std::uint32_t)rgb.size();
		for (int i = 0; i < 9; i++)
			rgb.push_back((unsigned char)(40 + 20 * i));
		put16(sec, (unsigned)points);
		put16(sec, 0);
		put16(sec, (unsigned)polygons.size());
		put16(sec, 1500);
		put16(sec, 0);
		put16(sec, 3000);
		put16(sec, 1500);
		put16(sec, 0);
		// The order of the offsets is part of the record: eight of them after eight 16-bit values,
		// 48 bytes a sector.
		for (std::uint32_t offset : {heights, positions, references, descriptors, type_runs, shades, colour_indices, colours})
			put32(sec, offset);
		put32(tree_sec, 3);
		// The running total is the sector's first tree: 0, 3, 6 and 9.
		put32(tree_sec, (std::uint32_t)trees);
		for (int t = 0; t < 3; t++)
		{
			put16(tree_dat, (unsigned)(std::int16_t)(t * 9000 - 9000));
			put16(tree_dat, (unsigned)(std::int16_t)(t * 4000));
			put16(tree_dat, 1000);
			tree_dat.push_back((unsigned char)t);
			tree_dat.push_back((unsigned char)(60 + t * 50));
			trees++;
		}
	}
	put32(sec, 0);
	// 8 x 8 cells of 512 span 4096, the width of two sectors, and the 64 heights below must match
	// these counts.
	put32(sel, 8);
	put32(sel, 8);
	const float cell = 512.0f;
	std::memcpy(&bits, &cell, 4);
	put32(sel, bits);
	for (int i = 0; i < 64; i++)
	{
		const float h = (float)i;
		std::memcpy(&bits, &h, 4);
		put32(sel, bits);
	}
	std::vector<unsigned char> seed;
	// Both loops must keep the order of file_names, as the entry point hands the lengths and bytes
	// out by position.
	for (const std::vector<unsigned char> *f : {&sec, &ffp, &rgb, &tree_sec, &tree_dat, &sel})
		put32(seed, (std::uint32_t)f->size());
	for (const std::vector<unsigned char> *f : {&sec, &ffp, &rgb, &tree_sec, &tree_dat, &sel})
		seed.insert(seed.end(), f->begin(), f->end());
	return seed;
}

void write_seeds(const char *folder)
{
	for (int variant = 0; variant < 2; variant++)
	{
		write_seed_file(std::string(folder) + "/seed_" + std::to_string(variant), make_seed(variant));
	}
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
	write_seeds_when_asked(*argc, *argv, write_seeds);
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	if (size < 24)
		return 0;
	std::size_t at = 24;
	for (int i = 0; i < 6; i++)
	{
		const std::uint32_t length = read32(data + i * 4);
		files[i].present = length != 0xffffffffu;
		files[i].bytes.clear();
		if (!files[i].present)
			continue;
		// A length beyond the input is cut to what is left, so at never passes size. With 30 bytes
		// and a first length of 100, the first file gets 6 and later ones are empty.
		const std::size_t n = std::min<std::size_t>(length, size - at);
		files[i].bytes.assign(data + at, data + at + n);
		// The vector may keep a larger buffer from an earlier input; trimming it lets a read past
		// the end be noticed.
		files[i].bytes.shrink_to_fit();
		at += n;
	}
	// A load stopped by a fatal error can leave views mapped, and their addresses mean nothing for
	// the new contents.
	views.clear();
	try
	{
		if (load_3d_terrain("map\\terrain"))
			exercise_loaded_map();
	}
	catch (const fatal_stop &)
	{
		// refused, as a damaged file must be
	}
	// A load that was stopped halfway may not have set this, yet what it had taken must be
	// released before the next input.
	terrain_3d_map.loaded = 1;
	try
	{
		unload_3d_terrain();
	}
	catch (const fatal_stop &)
	{
	}
	// Clears what the unload leaves behind, so that each input starts from an empty map.
	terrain_3d_map = {};
	return 0;
}
