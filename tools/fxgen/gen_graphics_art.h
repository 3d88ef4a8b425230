#pragma once
// A small RGBA canvas for the generated artwork: fills, frames, bevels and block text.

#include <cstdint>
#include <string>
#include <vector>

struct art_colour
{
	int r, g, b;
};

struct art_canvas
{
	int width, height;
	std::vector<std::uint8_t> rgba;   // top row first; the fourth byte: 0 opaque, 255 clear

	art_canvas(int w, int h);
	void set(int x, int y, art_colour c, int alpha = 0);
	void set_alpha(int x, int y, int alpha);
	void fill(int x1, int y1, int x2, int y2, art_colour c, int alpha = 0);   // x2, y2 exclusive
	void frame(int x1, int y1, int x2, int y2, art_colour c, int thickness = 1);
	void gradient(art_colour top, art_colour bottom);
	void bevel(int x1, int y1, int x2, int y2, art_colour face, bool pressed);
	void line(int x1, int y1, int x2, int y2, art_colour c, int alpha = 0);
	void disc(int cx, int cy, int radius, art_colour c, int alpha = 0);
	void triangle(int x1, int y1, int x2, int y2, int x3, int y3, art_colour c, int alpha = 0);
	// Block capitals 5 x 7 cells of scale pixels, with a one-cell gap.
	void text(int x, int y, const std::string &s, int scale, art_colour c);
	void text_centred(int cx, int y, const std::string &s, int scale, art_colour c);
	static int text_width(const std::string &s, int scale);
	// The image in channels bytes a pixel (3 drops the fourth byte).
	std::vector<std::uint8_t> pixels(int channels) const;
};
