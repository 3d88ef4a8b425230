// The texture bank "textures.bin": palettes, then every texture in index order with its
// mip levels as palette indices. Everything read is checked against the file's size
// and the limits of the tables before use.

#include <cctype>
#include <cstring>

#include "engine/graphics/textures.h"
#include "engine/system/byte_reader.h"
#include "engine/system/fatal.h"
#include "engine/system/files.h"

namespace {

// Entry n names system texture n, in upper case. The extra byte holds the terminator, since a name
// in the file may use its full width.
char texture_names[MAX_SYSTEM_TEXTURES][TEXTURE_NAME_SIZE + 1];
palette_entry bank_palettes[MAX_TEXTURE_PALETTES][TEXTURE_PALETTE_SIZE];
int number_of_bank_palettes;
int number_of_bank_textures;

// A cursor over the mapped file. fail does not return, so callers of take and int32 can use the
// result without testing it.
struct bank_reader
{
	const char *path;
	byte_reader in;
	int entry;           // texture being read, -1 before the textures
	const char *name;

	[[noreturn]] void fail(const char *what) const
	{
		if (entry < 0)
			report_fatal_error("Error reading texture file %s: %s", path, what);
		report_fatal_error("Error reading texture file %s: texture %d \"%s\": %s", path, entry, name ? name : "", what);
	}

	// Returns a pointer into the mapped view, not a copy; it is good only until the load ends. The
	// address is noted before skip_bytes moves the cursor.
	const std::uint8_t *take(std::size_t bytes)
	{
		const std::uint8_t *p = in.bytes + in.at;
		if (!skip_bytes(&in, bytes))
			fail("the file ends early");
		return p;
	}

	std::int32_t int32(void)
	{
		int v;
		if (!read_int32(&in, &v))
			fail("the file ends early");
		return v;
	}
};

bool power_of_two(int n)
{
	return n > 0 && (n & (n - 1)) == 0;
}

// Gives the statistics row for a size, or -1 when a side is not a power of two from 4 to 128 or
// the texture is taller than wide. For 64 x 16, w is 4 and h is 2, so the row is 6 + (4 - 2) = 8.
int size_count_row(int width, int height)
{
	static const int first_row[] = {20, 18, 15, 11, 6, 0};   // widths 4, 8, 16, 32, 64, 128
	int w = 0, h = 0;
	while ((4 << w) < width) w++;
	while ((4 << h) < height) h++;
	if ((4 << w) != width || (4 << h) != height || w > 5 || h > w)
		return -1;
	return first_row[w] + (w - h);
}

// Expects the level to be locked, as texel writes are ignored otherwise. Graded alpha stores two
// bytes per texel, transparency then palette index: a first byte of 0 gives alpha 255. For single
// alpha, index 0 is the clear colour.
void convert_level(system_texture *texture, const std::uint8_t *pixels, int width, int height)
{
	const int type = texture->type;
	for (int y = 0; y < height; y++)
	{
		for (int x = 0; x < width; x++)
		{
			if (type == TEXTURE_TYPE_MULTIPLE_ALPHA)
			{
				const std::uint8_t *pair = pixels + ((std::size_t)y * width + x) * 2;
				set_system_texture_texel(texture, x, y, pair[1], 255 - pair[0]);
			}
			else
			{
				int index = pixels[(std::size_t)y * width + x];
				set_system_texture_texel(texture, x, y, index, (type == TEXTURE_TYPE_SINGLE_ALPHA && index == 0) ? 0 : 255);
			}
		}
	}
}

}  // namespace

void unload_system_textures(void)
{
	// screens keep their own textures
	free_system_textures();
	std::memset(texture_size_counts, 0, sizeof texture_size_counts);
	std::memset(texture_names, 0, sizeof texture_names);
	number_of_bank_palettes = 0;
	number_of_bank_textures = 0;
}

int load_system_textures(const char *path)
{
	// Textures can only be made once a format has been chosen for their type.
	if (!chosen_texture_formats[TEXTURE_TYPE_COLOUR].found)
		initialise_hardware_textures();
	// a new bank replaces the old one
	unload_system_textures();

	// Unmaps the file when the function returns, so the pixel pointers handed out by take must not
	// be kept.
	struct mapped_view
	{
		void *view;
		~mapped_view() { unload_mapped_file(view); }
	} mapped{load_mapped_file(path)};
	void *view = mapped.view;
	bank_reader r{path, {static_cast<const std::uint8_t *>(view), (std::size_t)get_mapped_file_size(view), 0}, -1, nullptr};

	std::int32_t palette_count = r.int32();
	if (palette_count < 0 || palette_count > MAX_TEXTURE_PALETTES)
		report_fatal_error("Error reading texture file %s: palette count %d is outside 0 to %d", path, palette_count, MAX_TEXTURE_PALETTES);
	// The fourth byte of each file entry is ignored and replaced by fixed flags. Textures point
	// into bank_palettes, so the table has to outlive them.
	for (int p = 0; p < palette_count; p++)
	{
		const std::uint8_t *entries = r.take(TEXTURE_PALETTE_SIZE * 4);
		for (int i = 0; i < TEXTURE_PALETTE_SIZE; i++)
			bank_palettes[p][i] = {entries[i * 4], entries[i * 4 + 1], entries[i * 4 + 2], TEXTURE_PALETTE_FLAGS};
	}
	number_of_bank_palettes = palette_count;

	std::int32_t texture_count = r.int32();
	if (texture_count < 0 || texture_count > MAX_SYSTEM_TEXTURES)
		report_fatal_error("Error reading texture file %s: texture count %d is outside 0 to %d", path, texture_count, MAX_SYSTEM_TEXTURES);

	for (int n = 0; n < texture_count; n++)
	{
		r.entry = n;
		r.name = nullptr;
		char *name = texture_names[n];
		std::memcpy(name, r.take(TEXTURE_NAME_SIZE), TEXTURE_NAME_SIZE);
		name[TEXTURE_NAME_SIZE] = '\0';
		for (int i = 0; i < TEXTURE_NAME_SIZE; i++)
			name[i] = (char)std::toupper((unsigned char)name[i]);
		r.name = name;

		std::int32_t type = r.int32();
		if (type < TEXTURE_TYPE_COLOUR || type > TEXTURE_TYPE_SCREEN)
			r.fail("type is not 1 to 4");
		// A screen entry has only a name and a type in the file; reading further fields would eat
		// into the next entry.
		if (type == TEXTURE_TYPE_SCREEN)
		{
			// a place for a screen texture made later at this index
			if (reserve_system_texture_index() != n)
				r.fail("its index is taken");
			// Raised entry by entry, so name lookups cover just the textures finished so far.
			number_of_bank_textures = n + 1;
			continue;
		}
		std::int32_t palette = r.int32();
		std::int32_t width = r.int32();
		std::int32_t height = r.int32();
		r.int32();   // reserved
		std::int32_t levels = r.int32();
		if (palette < 0 || palette >= number_of_bank_palettes)
			r.fail("palette index is not one of the file's palettes");
		if (!power_of_two(width) || !power_of_two(height) || width > MAX_BANK_TEXTURE_SIZE || height > MAX_BANK_TEXTURE_SIZE)
			r.fail("size is not a power of two up to 256");
		// The limit follows the shorter side, so halving never reaches 0: 64 x 16 allows 5 levels,
		// the last being 4 x 1.
		if (levels < 1 || levels > get_texture_mip_level_count(type, width, height))
			r.fail("mip level count does not fit its size");
		int row = size_count_row(width, height);
		if (row >= 0)
			texture_size_counts[type][row]++;

		system_texture *texture = create_system_texture(width, height, type, levels, bank_palettes[palette]);
		// Records are handed out lowest free index first. A screen that kept its texture through
		// the unload, say at 5, makes the file's texture 5 land elsewhere, and the load stops
		// because file order and index must agree.
		if (get_system_texture_index(texture) != n)
			r.fail("its index is taken");
		const std::size_t texel_bytes = type == TEXTURE_TYPE_MULTIPLE_ALPHA ? 2 : 1;
		int w = width, h = height;
		for (int level = 0; level < levels; level++)
		{
			const std::uint8_t *pixels = r.take((std::size_t)w * h * texel_bytes);
			if (!lock_system_texture_level(texture, level))
				r.fail("a mip level cannot be locked");
			convert_level(texture, pixels, w, h);
			unlock_system_texture(texture);
			w /= 2;
			h /= 2;
		}
		// the rasterizer takes all levels at once
		get_hardware_texture_interface(texture);
		number_of_bank_textures = n + 1;
	}
	if (bytes_left(&r.in) != 0)
		report_fatal_error("Error reading texture file %s: %zu bytes after the last texture", path, bytes_left(&r.in));
	return 1;
}

// Ignores case and anything from the first dot, so "wall.bmp" finds WALL. Longer names are cut to
// TEXTURE_NAME_SIZE, and the first of two equal names wins.
int get_system_texture_index_by_name(const char *name)
{
	char wanted[TEXTURE_NAME_SIZE + 1] = {};
	for (int i = 0; i < TEXTURE_NAME_SIZE && name[i] && name[i] != '.'; i++)
		wanted[i] = (char)std::toupper((unsigned char)name[i]);
	for (int i = 0; i < number_of_bank_textures; i++)
		if (std::strcmp(texture_names[i], wanted) == 0)
			return i;
	return -1;
}

// The pointer leads into the name table, whose text changes when another bank is loaded.
const char *get_system_texture_name(int index)
{
	if (index < 0 || index >= number_of_bank_textures)
		return nullptr;
	return texture_names[index];
}

int get_number_of_bank_textures(void)
{
	return number_of_bank_textures;
}
