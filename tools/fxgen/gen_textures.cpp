// The texture bank "..\common\3ddata\textures.bin": every texture number the game and
// its data use, each a generated picture that suits its use, with its mip levels.

#include <cstdio>
#include <string>
#include <vector>

#include "tools/fxgen/gen_texture_art.h"
#include "tools/fxgen/generator.h"

namespace {

// Builds one binary file that holds the colour palettes followed by the numbered textures with
// their mip levels. make_bank_entries decides what each number is: it first gives every slot an
// object surface from a repeating list, then overwrites chosen numbers. build_texture_bank walks
// that list, draws each picture, shrinks it level by level and appends the bytes through
// put_level. A texture's number is simply its position in the list, so the order carries meaning
// and no slot can be left out. The type sets how many bytes a pixel takes, and the family picks
// the palette.
enum
{
	// Every number given to set, screen or frames below has to stay under this count, since it
	// indexes the entries vector directly.
	BANK_TEXTURE_COUNT = ART_FIRST_COCKPIT_SURFACE_TEXTURE + NUM_ART_COCKPIT_SURFACES,
	NAME_SIZE = 128,
	TYPE_COLOUR = 1,
	TYPE_SINGLE_ALPHA = 2,
	TYPE_MULTIPLE_ALPHA = 3,
	TYPE_SCREEN = 4,
};

struct bank_entry
{
	std::string name;
	int type;
	int picture;
	int variant;
	int family;
	int size;
};

// Graded transparency costs an extra byte per pixel, a hard cut-out gives up index 0 as the clear
// one, and a picture not listed is opaque. A new picture with transparency must be added here, or
// put_level ignores its alpha.
int picture_type(int picture)
{
	switch (picture)
	{
		case ART_DETAIL: case ART_CLOUDS: case ART_SUN: case ART_SUN_GLARE: case ART_RAIN:
		case ART_LIGHTNING_FLASH: case ART_LIGHTNING_BOLT: case ART_SMOKE_PUFF: case ART_SMOKE_TRAIL:
		case ART_FIRE_GLOW: case ART_EXPLOSION: case ART_FLASH: case ART_MUZZLE_FLASH_SIDE:
		case ART_MUZZLE_FLASH_FRONT: case ART_WAKE: case ART_WET_GLASS: case ART_GLASS: case ART_LIGHT:
			return TYPE_MULTIPLE_ALPHA;
		case ART_MOON: case ART_DIGIT: case ART_WIPER_MASK:
			return TYPE_SINGLE_ALPHA;
		default:
			return TYPE_COLOUR;
	}
}

// The result is the index of a palette written by build_texture_bank, so it settles which colours
// the picture's ramps turn into. Pictures not listed fall back to metal.
int picture_family(int picture)
{
	switch (picture)
	{
		case ART_GRASS: case ART_ALTERED_LAND: return ART_FAMILY_GRASS;
		case ART_SAND: return ART_FAMILY_SAND;
		case ART_SEA: case ART_RIVER: return ART_FAMILY_WATER;
		case ART_FOREST: return ART_FAMILY_FOREST;
		case ART_FIELD: return ART_FAMILY_FIELDS;
		case ART_CITY: case ART_CONCRETE: case ART_BRICK_WALL: case ART_ROOF: return ART_FAMILY_CITY;
		case ART_ROAD: case ART_TRACK: return ART_FAMILY_ROAD;
		case ART_CLOUDS: case ART_SUN: case ART_SUN_GLARE: case ART_MOON: case ART_RAIN:
		case ART_LIGHTNING_FLASH: case ART_LIGHTNING_BOLT: case ART_SNOW: return ART_FAMILY_SKY;
		case ART_FIRE_GLOW: case ART_EXPLOSION: case ART_FLASH: case ART_MUZZLE_FLASH_SIDE:
		case ART_MUZZLE_FLASH_FRONT: return ART_FAMILY_FIRE;
		case ART_DETAIL: case ART_NOISE: case ART_SMOKE_PUFF: case ART_SMOKE_TRAIL: case ART_WAKE: return ART_FAMILY_SMOKE;
		case ART_DIGIT: return ART_FAMILY_MARKINGS;
		case ART_CAMOUFLAGE: case ART_WOOD: return ART_FAMILY_CAMOUFLAGE;
		case ART_METAL_PANEL: case ART_COCKPIT_PANEL: case ART_INSTRUMENT_DIAL: case ART_DISPLAY_SURFACE: return ART_FAMILY_METAL;
		case ART_LIGHT: return ART_FAMILY_LIGHTS;
		case ART_WET_GLASS: case ART_WIPER_MASK: case ART_GLASS: return ART_FAMILY_GLASS;
		case ART_TRACKS: case ART_TYRE: return ART_FAMILY_RUBBER;
		default: return ART_FAMILY_METAL;
	}
}

// Pictures are square and each side is a power of two, so the mip chain halves exactly down to 1.
int picture_size(int picture)
{
	switch (picture)
	{
		case ART_GRASS: case ART_SAND: case ART_SEA: case ART_RIVER: case ART_FOREST: case ART_FIELD:
		case ART_CITY: case ART_CONCRETE: case ART_ROAD: case ART_TRACK: case ART_ALTERED_LAND: case ART_SNOW: case ART_DETAIL:
		case ART_CLOUDS: case ART_WET_GLASS: case ART_WIPER_MASK: case ART_NOISE:
			return 128;
		case ART_DIGIT:
			return 32;
		case ART_COCKPIT_SURFACE:
			return 128;
		default:
			return 64;
	}
}

std::vector<bank_entry> make_bank_entries(void)
{
	// Every other number: a surface of the 3D objects (vehicles, buildings, cockpits).
	static const int object_pictures[] =
	{
		ART_CAMOUFLAGE, ART_METAL_PANEL, ART_COCKPIT_PANEL, ART_INSTRUMENT_DIAL, ART_DISPLAY_SURFACE, ART_TYRE,
		ART_GLASS, ART_LIGHT, ART_BRICK_WALL, ART_ROOF, ART_WOOD, ART_CAMOUFLAGE,
	};
	std::vector<bank_entry> entries(BANK_TEXTURE_COUNT);
	// Fills every slot before the named ones are set, so a number not named below still holds a
	// drawable picture.
	for (int i = 0; i < BANK_TEXTURE_COUNT; i++)
	{
		// The list has twelve pictures: number 13 takes 13 % 12 = 1, ART_METAL_PANEL, with variant
		// 13 / 12 = 1, so each further round of the list asks for the next variant.
		int picture = object_pictures[i % (int)std::size(object_pictures)];
		std::string kind = art_picture_names[picture] + 4;   // without "ART_"
		entries[(std::size_t)i] = {"OBJECT_" + kind + "_" + std::to_string(i), picture_type(picture), picture, i / (int)std::size(object_pictures), picture_family(picture), picture_size(picture)};
	}
	// Replaces the whole slot. Type and size follow from the picture, while family can be given to
	// use another palette, as the desert grounds do with sand; -1 means the picture's own.
	auto set = [&](int index, const std::string &name, int picture, int variant, int family = -1) {
		entries[(std::size_t)index] = {name, picture_type(picture), picture, variant, family < 0 ? picture_family(picture) : family, picture_size(picture)};
	};
	// The zeros are fillers: build_texture_bank writes only the name and type of a screen and
	// never reads its picture or size.
	auto screen = [&](int index, const std::string &name) {
		entries[(std::size_t)index] = {name, TYPE_SCREEN, 0, 0, 0, 0};
	};
	// Names count from 1, variants from first_variant: EXPLOSION_1 is number 712 with variant 1,
	// and EXPLOSION_6 is 717 with variant 6.
	auto frames = [&](int first, int count, const std::string &name, int picture, int first_variant) {
		for (int f = 0; f < count; f++)
			set(first + f, name + "_" + std::to_string(f + 1), picture, first_variant + f);
	};

	// terrain
	set(794, "TERRAIN_BEACH_SAND", ART_SAND, 0);
	set(795, "TERRAIN_FIELD_GOLDEN", ART_FIELD, 0);
	set(796, "TERRAIN_FIELD_DARK_GREEN", ART_FIELD, 3);
	set(797, "TERRAIN_GRASS", ART_GRASS, 0);
	set(799, "TERRAIN_FIELD_GREEN", ART_FIELD, 3);
	set(800, "TERRAIN_FIELD_YELLOW", ART_FIELD, 0);
	set(801, "TERRAIN_FIELD_PLOUGHED", ART_FIELD, 1);
	set(802, "TERRAIN_FIELD_RED_SOIL", ART_FIELD, 2);
	set(803, "TERRAIN_RIVER", ART_RIVER, 0);
	set(804, "TERRAIN_SEA", ART_SEA, 0);
	set(805, "TERRAIN_RIVER_DESERT", ART_RIVER, 1);
	set(806, "TERRAIN_FOREST", ART_FOREST, 1);
	set(807, "TERRAIN_FIELD_STUBBLE", ART_FIELD, 0, ART_FAMILY_SAND);
	set(988, "DETAIL_LAND", ART_DETAIL, 0);
	set(990, "DETAIL_FOREST", ART_DETAIL, 1);
	set(991, "DETAIL_SEA_SWELL", ART_DETAIL, 0);
	set(992, "DETAIL_ALTERED_LAND_1", ART_DETAIL, 1);
	set(993, "DETAIL_ALTERED_LAND_2", ART_DETAIL, 0);
	set(994, "DETAIL_SEA", ART_DETAIL, 1);
	set(995, "DETAIL_ALTERED_LAND_3", ART_DETAIL, 0);
	set(997, "DETAIL_ROAD", ART_DETAIL, 1);
	// the second altered land is the highland's snow, where rain falls as snow
	set(998, "TERRAIN_SNOW", ART_SNOW, 0);
	// Numbers rise while names and variants fall: i = 1 gives number 1000 the name ending in _3
	// and variant 2. The plain, north and mountain cities use variants 0 to 3, 4 to 7 and 8 to 11;
	// the sensor set repeats 0 to 3 with the smoke palette.
	for (int i = 0; i < 4; i++)
	{
		set(999 + i, "TERRAIN_CITY_SENSOR_" + std::to_string(4 - i), ART_CITY, 3 - i, ART_FAMILY_SMOKE);
		set(1003 + i, "TERRAIN_CITY_NORTH_" + std::to_string(4 - i), ART_CITY, 7 - i);
		set(1008 + i, "TERRAIN_CITY_MOUNTAIN_" + std::to_string(4 - i), ART_CITY, 11 - i);
		set(1017 + i, "TERRAIN_CITY_" + std::to_string(4 - i), ART_CITY, 3 - i);
	}
	set(1007, "TERRAIN_ROAD", ART_ROAD, 0);
	set(1012, "TERRAIN_ALTERED_LAND_3_DESERT", ART_CONCRETE, 1, ART_FAMILY_SAND);
	set(1013, "TERRAIN_ALTERED_LAND_1", ART_ALTERED_LAND, 0);
	set(1014, "TERRAIN_ALTERED_LAND_3", ART_CONCRETE, 0);
	set(1015, "TERRAIN_ALTERED_LAND_1_DESERT", ART_ALTERED_LAND, 0, ART_FAMILY_SAND);
	set(1016, "TERRAIN_ALTERED_LAND_2_DESERT", ART_ALTERED_LAND, 1, ART_FAMILY_SAND);
	set(1021, "TERRAIN_TRACK_DESERT", ART_TRACK, 1);
	set(1022, "TERRAIN_TRACK", ART_TRACK, 0);

	// sky and weather
	frames(759, 3, "LIGHTNING_BOLT", ART_LIGHTNING_BOLT, 0);
	set(762, "LIGHTNING_FLASH", ART_LIGHTNING_FLASH, 0);
	set(769, "MOON", ART_MOON, 0);
	set(770, "SENSOR_NOISE", ART_NOISE, 0);
	set(785, "RAIN", ART_RAIN, 0);
	set(791, "SUN", ART_SUN, 0);
	set(792, "SUN_GLARE", ART_SUN_GLARE, 0);
	set(984, "CLOUDS_DRY", ART_CLOUDS, 0);
	set(985, "CLOUDS_HEAVY_RAIN", ART_CLOUDS, 1);
	set(986, "CLOUDS_LIGHT_RAIN", ART_CLOUDS, 2);
	set(987, "CLOUDS_SNOW", ART_CLOUDS, 3);

	// effects
	frames(712, 6, "EXPLOSION", ART_EXPLOSION, 1);
	set(718, "EXPLOSION_FIREBALL", ART_EXPLOSION, 0);
	set(720, "FLASH_BRIGHT", ART_FLASH, 2);
	frames(722, 5, "MUZZLE_FLASH_SIDE", ART_MUZZLE_FLASH_SIDE, 0);
	set(727, "MUZZLE_FLASH_FRONT", ART_MUZZLE_FLASH_FRONT, 0);
	// Uses variants 1 to 4 of the same picture as the set above, so only the seed taken from the
	// number tells those drawings apart.
	frames(728, 4, "MUZZLE_FLASH_LARGE_SIDE", ART_MUZZLE_FLASH_SIDE, 1);
	set(732, "MUZZLE_FLASH_LARGE_FRONT", ART_MUZZLE_FLASH_FRONT, 1);
	set(733, "EXPLOSION_FLASH", ART_FLASH, 3);
	set(735, "EXHAUST_GLOW", ART_FIRE_GLOW, 0);
	set(778, "WAKE_FOAM", ART_WAKE, 0);
	frames(779, 5, "SMOKE_PUFF", ART_SMOKE_PUFF, 0);
	set(784, "SMOKE_TRAIL", ART_SMOKE_TRAIL, 0);
	frames(1266, 3, "TRACKS", ART_TRACKS, 0);

	// painted numbers: eight sets of the digits 0 to 9 in white, black, yellow and red
	static const int digit_sets[] = {1164, 1061, 1142, 1051, 1174, 1071, 1184, 1081};
	// The variant packs digit and colour together, and the four colours repeat after four sets.
	// Set 5 starts at 1071, so its digit 7 is number 1078, named NUMBER_F_7, with variant 7 + 10 *
	// (5 % 4) = 17.
	for (int s = 0; s < (int)std::size(digit_sets); s++)
		for (int d = 0; d < 10; d++)
			set(digit_sets[s] + d, std::string("NUMBER_") + (char)('A' + s) + "_" + std::to_string(d), ART_DIGIT, d + 10 * (s % 4));

	// cockpits: display screens are made at run time over these numbers
	screen(215, "FALXON_MFD_LEFT");
	screen(216, "FALXON_MFD_RIGHT");
	screen(217, "FALXON_UPFRONT_DISPLAY");
	screen(840, "DRASK_MFD");
	screen(841, "DRASK_EKRAN");
	screen(848, "DRASK_HUD");
	screen(1091, "RAIN_GLASS_AREA_B");
	screen(1118, "RAIN_GLASS_AREA_A");
	screen(1125, "RAIN_GLASS_MAIN");
	set(1124, "RAIN_SOURCE", ART_WET_GLASS, 0);
	set(1037, "FALXON_WIPER_MASK_B", ART_WIPER_MASK, 3);
	set(1038, "FALXON_WIPER_MASK_A", ART_WIPER_MASK, 2);
	set(1097, "DRASK_WIPER_MASK", ART_WIPER_MASK, 1);
	static const char *const surfaces[NUM_ART_COCKPIT_SURFACES] = {"FALXON_COCKPIT_PANEL", "FALXON_COCKPIT_CONSOLE", "FALXON_COCKPIT_FRAME",
		"FALXON_COCKPIT_GLARESHIELD", "FALXON_COCKPIT_WALL", "FALXON_COCKPIT_FLOOR", "DRASK_COCKPIT_PANEL", "DRASK_COCKPIT_COAMING", "DRASK_COCKPIT_FRAME"};
	// The same s picks the number, the name and the variant, so the names above must keep the
	// order of the cockpit surface variants.
	for (int s = 0; s < NUM_ART_COCKPIT_SURFACES; s++)
		set(cockpit_surface_texture(s), surfaces[s], ART_COCKPIT_SURFACE, s, ART_FAMILY_METAL);
	return entries;
}

// Counts the full size and each halving down to 1: 128 gives 8 levels, 64 gives 7 and 32 gives 6.
int mip_level_count(int size)
{
	int levels = 1;
	while (size > 1)
	{
		size >>= 1;
		levels++;
	}
	return levels;
}

// Appends one level's pixels with no header, so a reader needs the entry's size and type to know
// where the level ends. TYPE_MULTIPLE_ALPHA takes two bytes per pixel, the other types one.
void put_level(std::vector<std::uint8_t> &out, const art_image &image, int type)
{
	for (std::size_t i = 0; i < image.ramp.size(); i++)
	{
		// Each ramp owns ART_SHADES neighbouring palette entries. Ramp and shade together must
		// stay below 256, the palette's length.
		int index = image.ramp[i] * ART_SHADES + image.shade[i];
		if (type == TYPE_SINGLE_ALPHA)
		{
			// index 0 is the clear one
			if (image.alpha[i] < 128)
				index = 0;
			else if (index == 0)
				index = 1;
			put_u8(out, (std::uint32_t)index);
		}
		else if (type == TYPE_MULTIPLE_ALPHA)
		{
			// The file stores the reverse of alpha: a fully covered pixel, 255, is written as 0.
			put_u8(out, 255u - image.alpha[i]);   // transparency first
			put_u8(out, (std::uint32_t)index);
		}
		else
			put_u8(out, (std::uint32_t)index);
	}
}

// The entries follow the palettes back to back with no table of offsets. Their length varies with
// type and size, so a reader has to walk them from the start to reach a given number.
std::vector<std::uint8_t> build_texture_bank(std::uint32_t seed)
{
	std::vector<std::uint8_t> out;
	put_u32(out, NUM_ART_FAMILIES);
	for (int f = 0; f < NUM_ART_FAMILIES; f++)
	{
		art_rgb palette[256];
		make_art_palette(f, palette);
		for (const art_rgb &c : palette)
		{
			put_u8(out, c.red);
			put_u8(out, c.green);
			put_u8(out, c.blue);
			// Pads each colour to four bytes.
			put_u8(out, 0);
		}
	}
	const std::vector<bank_entry> entries = make_bank_entries();
	put_u32(out, (std::uint32_t)entries.size());
	for (std::size_t i = 0; i < entries.size(); i++)
	{
		const bank_entry &e = entries[i];
		char name[NAME_SIZE] = {};
		// The buffer starts zeroed and is written whole, so the field is always 128 bytes. A
		// longer name is cut to 127 characters and still ends in a zero.
		std::snprintf(name, sizeof name, "%s", e.name.c_str());
		put_bytes(out, name, sizeof name);
		put_u32(out, (std::uint32_t)e.type);
		if (e.type == TYPE_SCREEN)
			continue;
		int levels = mip_level_count(e.size);
		put_u32(out, (std::uint32_t)e.family);
		put_u32(out, (std::uint32_t)e.size);
		put_u32(out, (std::uint32_t)e.size);
		put_u32(out, 0);   // reserved
		put_u32(out, (std::uint32_t)levels);
		art_image image(e.size);
		// Mixing in the number gives two slots with the same picture and variant different seeds,
		// while the same context seed repeats the same values on every run. The unsigned product
		// may wrap, which is harmless here.
		draw_art_picture(e.picture, e.variant, seed * 7919u + (std::uint32_t)i, image);
		put_level(out, image, e.type);
		for (int level = 1; level < levels; level++)
		{
			// Each level is made from the one before, so they must be written from large to small.
			image = shrink_art_image(image);
			put_level(out, image, e.type);
		}
	}
	return out;
}

void generate_textures(const generator_context &context)
{
	write_file_bytes(context.common_folder + "/3ddata/textures.bin", build_texture_bank(context.seed));
}

}  // namespace

FXGEN_REGISTER("textures", 20, generate_textures);
