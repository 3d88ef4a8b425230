// Channel masks, colour and pixel conversion, and the application palette.

#include "engine/graphics/colour.h"

#include <cstdio>
#include <vector>

#include "engine/graphics/screens.h"
#include "engine/graphics/paletted_tga.h"
#include "engine/system/fatal.h"

const char *colour_channel_names[NUM_COLOUR_CHANNELS + 1] = {
	"COLOUR_CHANNEL_RED", "COLOUR_CHANNEL_GREEN", "COLOUR_CHANNEL_BLUE", "COLOUR_CHANNEL_ALPHA",
	"NUM_COLOUR_CHANNELS",
};

// Until a screen is made active, conversions use the display's 565 format.
colour_mask_set active_screen_masks = {{{0xF8000000u, 16}, {0xFC000000u, 21}, {0xF8000000u, 27}, {0, 0}}};
// A copy, not an alias, so a later change to the active set does not reach the conversion tools
// until set_conversion_screen_masks is called. It must stay below active_screen_masks, which it is
// initialised from.
colour_mask_set conversion_screen_masks = active_screen_masks;

palette_entry application_palette[APPLICATION_PALETTE_SIZE];
palette_entry application_palette_copy[APPLICATION_PALETTE_SIZE];

// Shifts the mask left until bit 31 is set and counts the steps: the 565 green mask 0x07E0 becomes
// 0xFC000000 with shift 21. A zero mask must return early, since no bit could ever reach bit 31
// and the loop would not end; its channel then adds nothing to a pixel and reads back as 0.
void normalise_colour_mask(std::uint32_t mask, colour_channel *channel)
{
	channel->mask = mask;
	channel->shift = 0;
	if (!mask)
		return;
	while (!(channel->mask & 0x80000000u))
	{
		channel->mask <<= 1;
		channel->shift++;
	}
}

void load_colour_mask_set(colour_mask_set *set, std::uint32_t red, std::uint32_t green, std::uint32_t blue, std::uint32_t alpha)
{
	normalise_colour_mask(red, &set->channels[COLOUR_CHANNEL_RED]);
	normalise_colour_mask(green, &set->channels[COLOUR_CHANNEL_GREEN]);
	normalise_colour_mask(blue, &set->channels[COLOUR_CHANNEL_BLUE]);
	normalise_colour_mask(alpha, &set->channels[COLOUR_CHANNEL_ALPHA]);
}

// Overwrites the one shared conversion set, which stays in force for later conversions until the
// next call.
void set_conversion_screen_masks(screen *s)
{
	std::uint32_t r, g, b, a;
	get_screen_colour_masks(s, &r, &g, &b, &a);
	load_colour_mask_set(&conversion_screen_masks, r, g, b, a);
}

std::uint16_t convert_colour_to_conversion_pixel(colour c)
{
	return convert_colour_to_pixel_with_masks(conversion_screen_masks, c);
}

colour convert_conversion_pixel_to_colour(std::uint16_t pixel)
{
	return convert_pixel_to_colour_with_masks(conversion_screen_masks, pixel);
}

void reset_application_palette(void)
{
	// there is no system palette here: start from an even 3-3-2 spread
	for (int i = 0; i < APPLICATION_PALETTE_SIZE; i++)
	{
		palette_entry e;
		// Index 181 is 101 101 01 in binary, so red and green are 5 * 255 / 7 = 182 and blue is 1
		// * 255 / 3 = 85.
		e.red = (std::uint8_t)(((i >> 5) & 7) * 255 / 7);
		e.green = (std::uint8_t)(((i >> 2) & 7) * 255 / 7);
		e.blue = (std::uint8_t)((i & 3) * 255 / 3);
		e.flags = 0;
		application_palette[i] = e;
		application_palette_copy[i] = e;
	}
}

void initialise_application_palette(const char *filename)
{
	std::uint8_t map[256][3];
	if (!read_tga_colour_map(filename, map))
		report_fatal_error("Error during initialise_application_palette %s", filename);
	for (int i = 0; i < APPLICATION_PALETTE_SIZE; i++)
	{
		// Only the three colours of the working palette change; flags and application_palette_copy
		// keep what they held.
		application_palette[i].red = map[i][0];
		application_palette[i].green = map[i][1];
		application_palette[i].blue = map[i][2];
	}
}

int find_nearest_palette_colour(int red, int green, int blue)
{
	int best = 0;
	// Byte colours are at most 3 * 255 * 255 = 195075 apart, so entry 0 replaces this start value.
	// On a tie the lower index wins.
	int best_distance = 1 << 24;
	for (int i = 0; i < APPLICATION_PALETTE_SIZE; i++)
	{
		int dr = red - application_palette[i].red;
		int dg = green - application_palette[i].green;
		int db = blue - application_palette[i].blue;
		int d = dr * dr + dg * dg + db * db;
		if (d < best_distance)
		{
			best_distance = d;
			best = i;
		}
	}
	return best;
}
