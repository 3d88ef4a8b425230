/*
 * Reduces 8-bit RGB to R5 G6 B5 and carries each pixel's rounding error to its right, lower and
 * lower-right neighbours. Conversion must run left to right and top to bottom, because the error
 * for a pixel has to be complete before that pixel is rounded; two error rows swap roles after
 * each image row.
 */
#include "engine/graphics/screen_pixels.h"

#include <vector>

// Every surface is R5 G6 B5: only the top bits of each channel survive.
std::uint16_t convert_rgb_to_screen_pixel(int red, int green, int blue)
{
	return (std::uint16_t)(((red & 0xf8) << 8) | ((green & 0xfc) << 3) | (blue >> 3));
}

static void screen_pixel_to_rgb(std::uint16_t pixel, int rgb[3])
{
	rgb[0] = (pixel >> 8) & 0xf8;
	rgb[1] = (pixel >> 3) & 0xfc;
	rgb[2] = (pixel << 3) & 0xf8;
}

void dither_bytes_to_screen_pixels(int width, int height, const std::uint8_t *source, int channels, std::uint16_t *out)
{
	std::vector<int> current((std::size_t)width * 3, 0), next((std::size_t)width * 3, 0);
	for (int y = 0; y < height; y++)
	{
		std::fill(next.begin(), next.end(), 0);
		for (int x = 0; x < width; x++)
		{
			const std::uint8_t *p = source + ((std::size_t)y * width + x) * channels;
			int value[3];
			for (int c = 0; c < 3; c++)
			{
				int v = p[c] + current[(std::size_t)x * 3 + c];
				value[c] = v < 0 ? 0 : v > 255 ? 255 : v;
			}
			std::uint16_t pixel = convert_rgb_to_screen_pixel(value[0], value[1], value[2]);
			out[(std::size_t)y * width + x] = pixel;
			int quantised[3];
			screen_pixel_to_rgb(pixel, quantised);
			for (int c = 0; c < 3; c++)
			{
				// A red of 100 is stored as 96, leaving 4: integer division passes 1 right, 1
				// below and 1 diagonally, and drops the rest.
				int error = value[c] - quantised[c];
				if (x + 1 < width)
					current[(std::size_t)(x + 1) * 3 + c] += error * 6 / 16;
				if (y + 1 < height)
				{
					next[(std::size_t)x * 3 + c] += error * 6 / 16;
					if (x + 1 < width)
						next[(std::size_t)(x + 1) * 3 + c] += error * 4 / 16;
				}
			}
		}
		current.swap(next);
	}
}
