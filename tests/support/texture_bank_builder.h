#pragma once
// A "textures.bin" made byte by byte, for tests that need a bank.

#include <cstdint>
#include <string>
#include <vector>

// Palette p, entry i: red i, green 3i, blue 255 - i, and p in the flags byte (which the
// loader replaces).
struct texture_bank_builder
{
	std::vector<std::uint8_t> bytes;

	void int32(std::int32_t v)
	{
		for (int i = 0; i < 4; i++)
			bytes.push_back((std::uint8_t)((std::uint32_t)v >> (i * 8)));
	}
	void palettes(int count, int written = -1)
	{
		int32(count);
		for (int p = 0; p < (written < 0 ? count : written); p++)
			for (int i = 0; i < 256; i++)
				bytes.insert(bytes.end(), {(std::uint8_t)i, (std::uint8_t)(i * 3), (std::uint8_t)(255 - i), (std::uint8_t)p});
	}
	void name(const std::string &text)
	{
		std::string padded = text;
		padded.resize(128, '\0');
		bytes.insert(bytes.end(), padded.begin(), padded.end());
	}
	// The record's header; its levels follow from texels().
	void header(const std::string &text, int type, int palette, int width, int height, int levels)
	{
		name(text);
		int32(type);
		if (type == 4)
			return;
		int32(palette);
		int32(width);
		int32(height);
		int32(0x5EED);   // reserved
		int32(levels);
	}
	// Level l, texel (x, y) holds index (x + y * width + l) & 255; for type 3 the
	// transparency before it is 17 * x.
	void texels(int type, int width, int height, int levels)
	{
		for (int l = 0; l < levels; l++, width /= 2, height /= 2)
			for (int y = 0; y < height; y++)
				for (int x = 0; x < width; x++)
				{
					if (type == 3)
						bytes.push_back((std::uint8_t)(17 * x));
					bytes.push_back((std::uint8_t)((x + y * width + l) & 255));
				}
	}
	void texture(const std::string &text, int type, int palette, int width, int height, int levels)
	{
		header(text, type, palette, width, height, levels);
		if (type != 4)
			texels(type, width, height, levels);
	}
};
