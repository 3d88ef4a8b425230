#pragma once
// Procedural pictures for the texture bank. A picture is drawn in a family's palette:
// each texel picks one of the family's four key colours (a ramp) and a brightness
// along it, so the palette index follows without any colour search.

#include <cstdint>
#include <string>
#include <vector>

enum
{
	ART_RAMPS = 4,
	ART_SHADES = 64,
};

enum art_family
{
	ART_FAMILY_GRASS,
	ART_FAMILY_SAND,
	ART_FAMILY_WATER,
	ART_FAMILY_FOREST,
	ART_FAMILY_FIELDS,
	ART_FAMILY_CITY,
	ART_FAMILY_ROAD,
	ART_FAMILY_SKY,
	ART_FAMILY_FIRE,
	ART_FAMILY_SMOKE,
	ART_FAMILY_MARKINGS,
	ART_FAMILY_CAMOUFLAGE,
	ART_FAMILY_METAL,
	ART_FAMILY_LIGHTS,
	ART_FAMILY_GLASS,
	ART_FAMILY_RUBBER,
	NUM_ART_FAMILIES
};

extern const char *art_family_names[NUM_ART_FAMILIES + 1];

struct art_rgb
{
	std::uint8_t red, green, blue;
};

// The family's palette: 4 ramps of 64 shades, shade 0 darkest (index 0 is black).
void make_art_palette(int family, art_rgb palette[256]);

enum art_picture
{
	ART_GRASS, ART_SAND, ART_SEA, ART_RIVER, ART_FOREST, ART_FIELD, ART_CITY, ART_CONCRETE,
	ART_ROAD, ART_TRACK, ART_ALTERED_LAND, ART_SNOW, ART_DETAIL, ART_NOISE,
	ART_CLOUDS, ART_SUN, ART_SUN_GLARE, ART_MOON, ART_RAIN, ART_LIGHTNING_FLASH, ART_LIGHTNING_BOLT,
	ART_SMOKE_PUFF, ART_SMOKE_TRAIL, ART_FIRE_GLOW, ART_EXPLOSION, ART_FLASH, ART_MUZZLE_FLASH_SIDE,
	ART_MUZZLE_FLASH_FRONT, ART_WAKE, ART_TRACKS, ART_DIGIT,
	ART_WET_GLASS, ART_WIPER_MASK,
	ART_CAMOUFLAGE, ART_METAL_PANEL, ART_COCKPIT_PANEL, ART_INSTRUMENT_DIAL, ART_DISPLAY_SURFACE,
	ART_TYRE, ART_GLASS, ART_LIGHT, ART_BRICK_WALL, ART_ROOF, ART_WOOD, ART_COCKPIT_SURFACE,
	NUM_ART_PICTURES
};

extern const char *art_picture_names[NUM_ART_PICTURES + 1];

// The virtual cockpits' surfaces (the variants of ART_COCKPIT_SURFACE): painted metal in
// the tones the 2D panels paint them, each on its own bank number after the bank's others.
enum art_cockpit_surface
{
	ART_COCKPIT_FALXON_PANEL,
	ART_COCKPIT_FALXON_CONSOLE,
	ART_COCKPIT_FALXON_FRAME,
	ART_COCKPIT_FALXON_GLARESHIELD,
	ART_COCKPIT_FALXON_WALL,
	ART_COCKPIT_FALXON_FLOOR,
	ART_COCKPIT_DRASK_PANEL,
	ART_COCKPIT_DRASK_SHIELD,
	ART_COCKPIT_DRASK_FRAME,
	NUM_ART_COCKPIT_SURFACES
};

constexpr int ART_FIRST_COCKPIT_SURFACE_TEXTURE = 1269;

constexpr int cockpit_surface_texture(int surface)
{
	return ART_FIRST_COCKPIT_SURFACE_TEXTURE + surface;
}

// One level of a picture: per texel a ramp, a shade and an opacity (255 opaque).
struct art_image
{
	int size;
	std::vector<std::uint8_t> ramp, shade, alpha;
	explicit art_image(int s) : size(s), ramp((std::size_t)s * s), shade((std::size_t)s * s), alpha((std::size_t)s * s, 255) {}
};

// variant picks colours, frames and shapes within the picture's kind.
void draw_art_picture(int picture, int variant, std::uint32_t seed, art_image &image);

// Half size: the most common ramp of each 2 x 2 block, its mean shade, the mean opacity.
art_image shrink_art_image(const art_image &image);
