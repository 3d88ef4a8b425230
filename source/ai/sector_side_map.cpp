// The sector side map and the sector side file.

#include "source/ai/sector_side_map.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/graphics/psd.h"
#include "engine/system/byte_reader.h"
#include "engine/system/fatal.h"
#include "engine/system/files.h"
#include "engine/system/memory.h"
#include "source/ai/ai_warnings.h"
#include "source/entity/special/sector/sector.h"
#include "source/entity/system/entity.h"
#include "source/entity/system/en_world.h"
#include "source/global/front_end_sessions.h"
#include "source/global/game_state.h"

namespace {

// The values index side_map_layer_names, so both lists must stay in the same order. Layers are
// told apart only by name, and each kind sets its own values on the sectors.
enum
{
	SIDE_MAP_BACKGROUND,
	SIDE_MAP_RED_GROUND_WARMTH,
	SIDE_MAP_BLUE_GROUND_WARMTH,
	SIDE_MAP_RED_SEA_WARMTH,
	SIDE_MAP_BLUE_SEA_WARMTH,
	SIDE_MAP_RED_HOT_SPOTS,
	SIDE_MAP_BLUE_HOT_SPOTS,
	NUM_SIDE_MAP_LAYERS
};

const char *side_map_layer_names[NUM_SIDE_MAP_LAYERS] = {"BACKGROUND", "RED_GROUND_WARMTH", "BLUE_GROUND_WARMTH", "RED_SEA_WARMTH",
	"BLUE_SEA_WARMTH", "RED_HOT_SPOTS", "BLUE_HOT_SPOTS"};

// The last background as three bytes per pixel, row by row with the picture's top row (highest z)
// first. Empty means no background is kept, and get_sector_map_side then asks the sectors
// themselves.
std::vector<unsigned char> kept_background;
int kept_width, kept_height;

// Only the start of the layer's name is compared, with case: "RED_HOT_SPOTS 2" still matches
// RED_HOT_SPOTS. Gives -1 for a name that starts with none of them.
int find_layer_kind(const char *name)
{
	for (int i = 0; i < NUM_SIDE_MAP_LAYERS; i++)
		if (std::strncmp(name, side_map_layer_names[i], std::strlen(side_map_layer_names[i])) == 0)
			return i;
	return -1;
}

// The sector under pixel (column, row): the top row is the highest z.
entity *sector_at_pixel(int column, int row, int height)
{
	// With a height of 10, row 0 is z 9 and row 9 is z 0.
	return get_local_raw_sector_entity(column, height - 1 - row);
}

// Writes one layer into the sectors under its pixels. It relies on load_sector_side_map having
// cleared them, because a hot spot layer only adds bits and an absent layer writes nothing.
void apply_layer(int kind, const unsigned char *pixels, int channels, int width, int height, const char *path)
{
	if (kind == SIDE_MAP_BACKGROUND)
	{
		kept_width = width;
		kept_height = height;
		// Filled with zeros first, so a colour channel the layer lacks stays 0 in the kept copy.
		kept_background.assign((std::size_t)width * height * 3, 0);
		for (int i = 0; i < width * height; i++)
			for (int c = 0; c < 3 && c < channels; c++)
				kept_background[(std::size_t)i * 3 + c] = pixels[(std::size_t)i * channels + c];
	}
	for (int row = 0; row < height; row++)
		for (int column = 0; column < width; column++)
		{
			const unsigned char *p = pixels + ((std::size_t)row * width + column) * channels;
			// A layer with fewer than three channels has its first channel read in place of the
			// missing ones.
			unsigned char rgb[3] = {p[0], channels > 1 ? p[1] : p[0], channels > 2 ? p[2] : p[0]};
			entity *sector = sector_at_pixel(column, row, height);
			if (!sector)
				continue;
			switch (kind)
			{
				case SIDE_MAP_BACKGROUND:
				{
					const int side = get_sector_map_pixel_side(rgb);
					// Neutral ground is accepted only in these two game types; anywhere else one
					// unpainted pixel stops the load.
					if (side == 0 && gametype != GAME_TYPE_NO_MENU_ENTRY && gametype != GAME_TYPE_SPECIAL)
						report_fatal_error("POPREAD: neutral sector (%d, %d) in %s", column, height - 1 - row, path);
					set_local_entity_int_value(sector, INT_TYPE_SIDE, side);
					set_local_entity_int_value(sector, INT_TYPE_FRONTLINE_FLAG, 0);
					break;
				}
				case SIDE_MAP_RED_GROUND_WARMTH:
					// set_sector_warmth takes the ground and sea values together, so the one this
					// layer does not paint is read back and passed again. Without that, each
					// warmth layer would wipe out its partner.
					set_sector_warmth(sector, 2, rgb[0], get_sector_sea_warmth(sector, 2));
					break;
				case SIDE_MAP_BLUE_GROUND_WARMTH:
					set_sector_warmth(sector, 1, rgb[0], get_sector_sea_warmth(sector, 1));
					break;
				case SIDE_MAP_RED_SEA_WARMTH:
					set_sector_warmth(sector, 2, get_sector_ground_warmth(sector, 2), rgb[0]);
					break;
				case SIDE_MAP_BLUE_SEA_WARMTH:
					set_sector_warmth(sector, 1, get_sector_ground_warmth(sector, 1), rgb[0]);
					break;
				case SIDE_MAP_RED_HOT_SPOTS:
				case SIDE_MAP_BLUE_HOT_SPOTS:
					// Only a first channel of exactly 0 marks an objective. The bit is the side's
					// own number and is or-ed in, so a sector marked in both layers ends with 3.
					if (rgb[0] == 0)
					{
						const int bit = kind == SIDE_MAP_RED_HOT_SPOTS ? 2 : 1;
						set_local_entity_int_value(sector, INT_TYPE_SIDE_OBJECTIVE, get_local_entity_int_value(sector, INT_TYPE_SIDE_OBJECTIVE) | bit);
					}
					break;
			}
		}
}

// Low byte first whatever the machine's order: 2 becomes 02 00 00 00.
void write_int32(std::vector<std::uint8_t> *bytes, int value)
{
	const std::uint32_t v = (std::uint32_t)value;
	for (int i = 0; i < 4; i++)
		bytes->push_back((std::uint8_t)(v >> (8 * i)));
}

}  // namespace

int get_sector_map_pixel_side(const unsigned char *rgb)
{
	// Red is tested first, so a white or magenta pixel gives 2. The limit is strict: a channel at
	// 240 does not count.
	if (rgb[0] > 240)
		return 2;
	if (rgb[2] > 240)
		return 1;
	return 0;
}

void load_sector_side_map(const char *path)
{
	if (!path)
		return;
	if (!check_file_exists(path))
	{
		report_ai_warning("sector side map %s cannot be read: the sectors keep their sides", path);
		return;
	}
	int width = 0, height = 0, channels = 0;
	unsigned char *image = load_psd_file(path, &width, &height, &channels);
	if (!image)
	{
		report_ai_warning("sector side map %s cannot be read: the sectors keep their sides", path);
		return;
	}
	// Checked before any sector is touched, since the pixels are matched to sectors one to one.
	if (width != num_map_x_sectors || height != num_map_z_sectors || channels < 3)
	{
		free_memory(image);
		report_fatal_error("POPREAD: sector side map %s is %d x %d with %d channels, the sector grid %d x %d", path, width, height, channels,
			num_map_x_sectors, num_map_z_sectors);
	}
	// Every value the layers can set is cleared first, so nothing from an earlier map survives
	// where this one has no layer.
	for (int z = 0; z < height; z++)
		for (int x = 0; x < width; x++)
		{
			entity *sector = get_local_raw_sector_entity(x, z);
			if (!sector)
				continue;
			set_local_entity_int_value(sector, INT_TYPE_SIDE, 0);
			set_local_entity_int_value(sector, INT_TYPE_FRONTLINE_FLAG, 0);
			for (int side = 0; side < 3; side++)
				set_sector_warmth(sector, side, 0, 0);
			set_local_entity_int_value(sector, INT_TYPE_SIDE_OBJECTIVE, 0);
		}
	// A picture without layers is taken as the background alone: it gives sides, but no warmth or
	// objectives.
	if (psd_layer_count == 0)
		apply_layer(SIDE_MAP_BACKGROUND, image, channels, width, height, path);
	else
		for (int i = 0; i < psd_layer_count && i < MAX_PSD_LAYERS; i++)
		{
			const psd_layer &layer = psd_layers[i];
			const int kind = find_layer_kind(layer.name);
			if (kind < 0 || !layer.pixels || layer.colour_channel_count < 1)
				continue;
			apply_layer(kind, layer.pixels, layer.colour_channel_count, width, height, path);
		}
	free_memory(image);
}

int get_sector_map_side(int x_sector, int z_sector)
{
	if (kept_background.empty())
	{
		entity *sector = get_local_raw_sector_entity(x_sector, z_sector);
		return sector ? get_local_entity_int_value(sector, INT_TYPE_SIDE) : 0;
	}
	if (x_sector < 0 || x_sector >= kept_width || z_sector < 0 || z_sector >= kept_height)
		return 0;
	// The kept rows run from the highest z down, so z is turned over as in sector_at_pixel.
	const int row = kept_height - 1 - z_sector;
	return get_sector_map_pixel_side(&kept_background[((std::size_t)row * kept_width + x_sector) * 3]);
}

void free_sector_side_map(void)
{
	kept_background.clear();
	kept_width = kept_height = 0;
}

std::vector<std::uint8_t> make_sector_side_file_bytes(const std::vector<int> &sides)
{
	std::vector<std::uint8_t> bytes;
	bytes.reserve(sides.size() * 4);
	for (int side : sides)
		write_int32(&bytes, side);
	return bytes;
}

// On success sides holds exactly x_count * z_count values; a 3 x 2 grid needs 24 bytes. After a
// bad side it holds those read before it, so use it only when 1 is returned.
int read_sector_side_file_bytes(const std::uint8_t *bytes, std::size_t size, int x_count, int z_count, std::vector<int> *sides,
	const char **error)
{
	if (x_count < 0 || z_count < 0 || size != (std::size_t)x_count * (std::size_t)z_count * 4)
	{
		*error = "its length is not four bytes for each sector of the grid";
		return 0;
	}
	sides->clear();
	byte_reader in{bytes, size, 0};
	int side;
	while (read_int32(&in, &side))
	{
		if (side < 0 || side > 2)
		{
			*error = "a side is not 0, 1 or 2";
			return 0;
		}
		sides->push_back(side);
	}
	return 1;
}

int save_sector_side_file_to(const char *path)
{
	std::vector<int> sides;
	for (int x = 0; x < num_map_x_sectors; x++)
		for (int z = 0; z < num_map_z_sectors; z++)
		{
			entity *sector = get_local_raw_sector_entity(x, z);
			// A grid place without a sector still writes a 0, which keeps later sides in position:
			// with 4 sectors in z, sector (2, 1) is entry 2 * 4 + 1 = 9.
			sides.push_back(sector ? get_local_entity_int_value(sector, INT_TYPE_SIDE) : 0);
		}
	const std::vector<std::uint8_t> bytes = make_sector_side_file_bytes(sides);
	return replace_file(path, bytes.data(), bytes.size(), 0);
}

int save_sector_side_file(void)
{
	const char *folder = get_front_end_session_functions().get_session_map_directory();
	const std::string path = std::string(folder ? folder : ".") + "\\" + EDITOR_SECTOR_SIDE_FILE;
	return save_sector_side_file_to(path.c_str());
}

void load_sector_side_file(const char *path)
{
	FILE *file = path ? open_file(path, "rb") : nullptr;
	if (!file)
	{
		report_ai_warning("sector side file %s cannot be read: the sectors keep their sides", path ? path : "(none)");
		return;
	}
	std::vector<std::uint8_t> bytes;
	std::uint8_t buffer[4096];
	// A read that breaks off early also ends this loop; the length check below then refuses the
	// short data.
	for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
		bytes.insert(bytes.end(), buffer, buffer + n);
	std::fclose(file);
	std::vector<int> sides;
	const char *error = "";
	if (!read_sector_side_file_bytes(bytes.data(), bytes.size(), num_map_x_sectors, num_map_z_sectors, &sides, &error))
		report_fatal_error("POPREAD: sector side file %s refused: %s", path, error);
	// The index advances for places without a sector too, matching how the file is written.
	std::size_t i = 0;
	for (int x = 0; x < num_map_x_sectors; x++)
		for (int z = 0; z < num_map_z_sectors; z++, i++)
			if (entity *sector = get_local_raw_sector_entity(x, z))
				set_local_entity_int_value(sector, INT_TYPE_SIDE, sides[i]);
}

// The folder must not be null, while a null name loads nothing. "SID" is tested first, so a name
// holding both words is read as a map.
void load_campaign_sector_sides(const char *folder, const char *name)
{
	std::string upper = name ? name : "";
	for (char &c : upper)
		c = (char)std::toupper((unsigned char)c);
	const std::string path = std::string(folder) + "\\" + (name ? name : "");
	if (upper.find("SID") != std::string::npos)
	{
		load_sector_side_map(path.c_str());
		// the editor's painted sides over the map's, its other layers kept
		const std::string painted = std::string(folder) + "\\" + EDITOR_SECTOR_SIDE_FILE;
		if (!check_file_exists(painted.c_str()))
			return;
		// a new campaign of the zone may have saved another grid's sides there
		if (get_file_size(painted.c_str()) != (std::int64_t)num_map_x_sectors * num_map_z_sectors * 4)
		{
			report_ai_warning("sector side file %s is another grid's: the map's sides are kept", painted.c_str());
			return;
		}
		load_sector_side_file(painted.c_str());
		// Without a kept background of the grid's size, the pixel index below would run outside
		// the buffer.
		if (kept_width != num_map_x_sectors || kept_height != num_map_z_sectors)
			return;
		for (int x = 0; x < num_map_x_sectors; x++)
			for (int z = 0; z < num_map_z_sectors; z++)
				if (entity *sector = get_local_raw_sector_entity(x, z))
				{
					const int side = get_local_entity_int_value(sector, INT_TYPE_SIDE);
					// The kept background is repainted to match, or get_sector_map_side would go
					// on answering with the map's old sides. 255 is above the limit of 240, so
					// each pixel reads back as the side just loaded.
					unsigned char *pixel = &kept_background[((std::size_t)(kept_height - 1 - z) * kept_width + x) * 3];
					pixel[0] = side == 2 ? 255 : 0;
					pixel[1] = 0;
					pixel[2] = side == 1 ? 255 : 0;
					set_local_entity_int_value(sector, INT_TYPE_FRONTLINE_FLAG, 0);
				}
	}
	else if (upper.find("DAT") != std::string::npos)
		load_sector_side_file(path.c_str());
}
