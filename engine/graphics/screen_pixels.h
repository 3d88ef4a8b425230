#pragma once
// Source colours as pixels of the active screen, as the convert tools make them.

#include <cstdint>

std::uint16_t convert_rgb_to_screen_pixel(int red, int green, int blue);

// Error-diffused pixels of width x height source pixels of channels bytes (red, green,
// blue first), top row first.
void dither_bytes_to_screen_pixels(int width, int height, const std::uint8_t *source, int channels, std::uint16_t *out);
