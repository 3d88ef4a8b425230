#pragma once
// Colours and their conversion to the 16-bit pixels of a screen.

#include <cstdint>

struct screen;

// Red, green, blue, alpha bytes: 0xAABBGGRR as one 32-bit value.
struct colour
{
	std::uint8_t red;
	std::uint8_t green;
	std::uint8_t blue;
	std::uint8_t alpha;
};

inline colour make_colour(int red, int green, int blue, int alpha)
{
	return colour{(std::uint8_t)red, (std::uint8_t)green, (std::uint8_t)blue, (std::uint8_t)alpha};
}

inline std::uint32_t get_colour_value(colour c)
{
	return (std::uint32_t)c.red | ((std::uint32_t)c.green << 8) | ((std::uint32_t)c.blue << 16) | ((std::uint32_t)c.alpha << 24);
}

inline colour make_colour_from_value(std::uint32_t value)
{
	return colour{(std::uint8_t)value, (std::uint8_t)(value >> 8), (std::uint8_t)(value >> 16), (std::uint8_t)(value >> 24)};
}

// A channel mask moved up until its top bit is bit 31, and how far it moved.
struct colour_channel
{
	std::uint32_t mask;
	int shift;
};

enum colour_channels
{
	COLOUR_CHANNEL_RED,
	COLOUR_CHANNEL_GREEN,
	COLOUR_CHANNEL_BLUE,
	COLOUR_CHANNEL_ALPHA,
	NUM_COLOUR_CHANNELS
};

extern const char *colour_channel_names[NUM_COLOUR_CHANNELS + 1];

struct colour_mask_set
{
	colour_channel channels[NUM_COLOUR_CHANNELS];
};

// The active screen's set and the set of the conversion tools.
extern colour_mask_set active_screen_masks;
extern colour_mask_set conversion_screen_masks;

void normalise_colour_mask(std::uint32_t mask, colour_channel *channel);
void load_colour_mask_set(colour_mask_set *set, std::uint32_t red, std::uint32_t green, std::uint32_t blue, std::uint32_t alpha);

inline std::uint16_t convert_colour_to_pixel_with_masks(const colour_mask_set &set, colour c)
{
	std::uint32_t p = ((((std::uint32_t)c.red << 24) & set.channels[0].mask) >> set.channels[0].shift)
		| ((((std::uint32_t)c.green << 24) & set.channels[1].mask) >> set.channels[1].shift)
		| ((((std::uint32_t)c.blue << 24) & set.channels[2].mask) >> set.channels[2].shift)
		| ((((std::uint32_t)c.alpha << 24) & set.channels[3].mask) >> set.channels[3].shift);
	return (std::uint16_t)p;
}

inline colour convert_pixel_to_colour_with_masks(const colour_mask_set &set, std::uint32_t pixel)
{
	colour c;
	c.red = (std::uint8_t)((((pixel << set.channels[0].shift) & set.channels[0].mask)) >> 24);
	c.green = (std::uint8_t)((((pixel << set.channels[1].shift) & set.channels[1].mask)) >> 24);
	c.blue = (std::uint8_t)((((pixel << set.channels[2].shift) & set.channels[2].mask)) >> 24);
	c.alpha = (std::uint8_t)((((pixel << set.channels[3].shift) & set.channels[3].mask)) >> 24);
	return c;
}

// Through the active screen's masks.
inline std::uint16_t convert_colour_to_pixel(colour c)
{
	return convert_colour_to_pixel_with_masks(active_screen_masks, c);
}

inline colour convert_pixel_to_colour(std::uint16_t pixel)
{
	return convert_pixel_to_colour_with_masks(active_screen_masks, pixel);
}

void set_conversion_screen_masks(screen *s);
std::uint16_t convert_colour_to_conversion_pixel(colour c);
colour convert_conversion_pixel_to_colour(std::uint16_t pixel);

// ---- the application palette ----

struct palette_entry
{
	std::uint8_t red;
	std::uint8_t green;
	std::uint8_t blue;
	std::uint8_t flags;
};

enum { APPLICATION_PALETTE_SIZE = 256 };

extern palette_entry application_palette[APPLICATION_PALETTE_SIZE];
extern palette_entry application_palette_copy[APPLICATION_PALETTE_SIZE];

// Fills both copies with the palette the system starts with.
void reset_application_palette(void);
void initialise_application_palette(const char *filename);
int find_nearest_palette_colour(int red, int green, int blue);
