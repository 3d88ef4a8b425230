/*
 * Draws simple pictures in memory by writing colour and alpha bytes straight into one pixel
 * buffer. Rectangles, frames, bevels, gradients and letters are built from fill(), and fill(),
 * lines, discs and triangles all store their pixels through set(), which clips at the canvas edge.
 * Nothing is blended: a later call replaces the colour and alpha of what it covers, so callers
 * draw from back to front and adjust alpha afterwards. pixels() then copies the finished buffer
 * out.
 */
#include "tools/fxgen/gen_graphics_art.h"

#include <algorithm>
#include <cstdlib>

namespace
{
struct glyph
{
	char c;
	std::uint8_t rows[7];   // five bits each, bit 4 at the left
};

const glyph glyphs[] =
{
	{'A', {0x0e, 0x11, 0x11, 0x1f, 0x11, 0x11, 0x11}}, {'B', {0x1e, 0x11, 0x11, 0x1e, 0x11, 0x11, 0x1e}},
	{'C', {0x0e, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0e}}, {'D', {0x1e, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1e}},
	{'E', {0x1f, 0x10, 0x10, 0x1e, 0x10, 0x10, 0x1f}}, {'F', {0x1f, 0x10, 0x10, 0x1e, 0x10, 0x10, 0x10}},
	{'G', {0x0e, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0f}}, {'H', {0x11, 0x11, 0x11, 0x1f, 0x11, 0x11, 0x11}},
	{'I', {0x0e, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0e}}, {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0c}},
	{'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}}, {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1f}},
	{'M', {0x11, 0x1b, 0x15, 0x15, 0x11, 0x11, 0x11}}, {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
	{'O', {0x0e, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0e}}, {'P', {0x1e, 0x11, 0x11, 0x1e, 0x10, 0x10, 0x10}},
	{'Q', {0x0e, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0d}}, {'R', {0x1e, 0x11, 0x11, 0x1e, 0x14, 0x12, 0x11}},
	{'S', {0x0f, 0x10, 0x10, 0x0e, 0x01, 0x01, 0x1e}}, {'T', {0x1f, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
	{'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0e}}, {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0a, 0x04}},
	{'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0a}}, {'X', {0x11, 0x11, 0x0a, 0x04, 0x0a, 0x11, 0x11}},
	{'Y', {0x11, 0x11, 0x0a, 0x04, 0x04, 0x04, 0x04}}, {'Z', {0x1f, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1f}},
	{'0', {0x0e, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0e}}, {'1', {0x04, 0x0c, 0x04, 0x04, 0x04, 0x04, 0x0e}},
	{'2', {0x0e, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1f}}, {'3', {0x1f, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0e}},
	{'4', {0x02, 0x06, 0x0a, 0x12, 0x1f, 0x02, 0x02}}, {'5', {0x1f, 0x10, 0x1e, 0x01, 0x01, 0x11, 0x0e}},
	{'6', {0x06, 0x08, 0x10, 0x1e, 0x11, 0x11, 0x0e}}, {'7', {0x1f, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
	{'8', {0x0e, 0x11, 0x11, 0x0e, 0x11, 0x11, 0x0e}}, {'9', {0x0e, 0x11, 0x11, 0x0f, 0x01, 0x02, 0x0c}},
	{'-', {0x00, 0x00, 0x00, 0x1f, 0x00, 0x00, 0x00}}, {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0c, 0x0c}},
	{':', {0x00, 0x0c, 0x0c, 0x00, 0x0c, 0x0c, 0x00}}, {'<', {0x02, 0x04, 0x08, 0x10, 0x08, 0x04, 0x02}},
	{'>', {0x08, 0x04, 0x02, 0x01, 0x02, 0x04, 0x08}}, {'_', {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1f}},
};

// Returns null for a character without a glyph, such as a space or a lower-case letter; text()
// relies on that to leave a blank cell.
const glyph *find_glyph(char c)
{
	for (const glyph &g : glyphs)
		if (g.c == c)
			return &g;
	return nullptr;
}

// Colours are plain ints so that callers can brighten them by adding: 235 + 70 = 305 is stored as
// 255 instead of wrapping to 49.
int clamp_byte(int v)
{
	return v < 0 ? 0 : v > 255 ? 255 : v;
}
}

// The zero fill makes a new canvas opaque black, as alpha 0 means opaque here.
art_canvas::art_canvas(int w, int h) : width(w), height(h), rgba((std::size_t)w * h * 4, 0)
{
}

void art_canvas::set(int x, int y, art_colour c, int alpha)
{
	// Shapes may hang over the edge: line(), disc() and triangle() do no bounds check of their
	// own.
	if (x < 0 || y < 0 || x >= width || y >= height)
		return;
	std::uint8_t *p = &rgba[((std::size_t)y * width + x) * 4];
	p[0] = (std::uint8_t)clamp_byte(c.r);
	p[1] = (std::uint8_t)clamp_byte(c.g);
	p[2] = (std::uint8_t)clamp_byte(c.b);
	p[3] = (std::uint8_t)clamp_byte(alpha);
}

void art_canvas::set_alpha(int x, int y, int alpha)
{
	if (x >= 0 && y >= 0 && x < width && y < height)
		rgba[((std::size_t)y * width + x) * 4 + 3] = (std::uint8_t)clamp_byte(alpha);
}

void art_canvas::fill(int x1, int y1, int x2, int y2, art_colour c, int alpha)
{
	// The limits are clipped before looping, so a huge rectangle costs no more than the canvas,
	// and an empty or reversed one draws nothing.
	for (int y = std::max(0, y1); y < std::min(height, y2); y++)
		for (int x = std::max(0, x1); x < std::min(width, x2); x++)
			set(x, y, c, alpha);
}

void art_canvas::frame(int x1, int y1, int x2, int y2, art_colour c, int thickness)
{
	// The border grows inwards, staying within the exclusive x2, y2.
	fill(x1, y1, x2, y1 + thickness, c);
	fill(x1, y2 - thickness, x2, y2, c);
	fill(x1, y1, x1 + thickness, y2, c);
	fill(x2 - thickness, y1, x2, y2, c);
}

void art_canvas::gradient(art_colour top, art_colour bottom)
{
	for (int y = 0; y < height; y++)
	{
		// t runs from 0 to 256, so the last row gets the bottom colour exactly: with height 480,
		// row 479 gives 479 * 256 / 479 = 256. A single row would divide by zero, so it takes the
		// top colour.
		int t = height > 1 ? y * 256 / (height - 1) : 0;
		art_colour c{top.r + (bottom.r - top.r) * t / 256, top.g + (bottom.g - top.g) * t / 256, top.b + (bottom.b - top.b) * t / 256};
		fill(0, y, width, y + 1, c);
	}
}

void art_canvas::bevel(int x1, int y1, int x2, int y2, art_colour face, bool pressed)
{
	art_colour light{face.r + 70, face.g + 70, face.b + 70};
	art_colour dark{face.r / 2, face.g / 2, face.b / 2};
	fill(x1, y1, x2, y2, face);
	fill(x1, y1, x2, y1 + 2, pressed ? dark : light);
	fill(x1, y1, x1 + 2, y2, pressed ? dark : light);
	// Drawn last, the bottom and right edges own the corners they share with the left and top
	// ones.
	fill(x1, y2 - 2, x2, y2, pressed ? light : dark);
	fill(x2 - 2, y1, x2, y2, pressed ? light : dark);
}

void art_canvas::line(int x1, int y1, int x2, int y2, art_colour c, int alpha)
{
	int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
	// Stepping along the longer axis leaves no gaps. From (0, 0) to (9, 11) there are 11 steps,
	// and step 5 lands on (4, 5). Coinciding ends give 0 steps and one pixel.
	int steps = std::max(dx, dy);
	for (int i = 0; i <= steps; i++)
	{
		int x = steps ? x1 + (x2 - x1) * i / steps : x1;
		int y = steps ? y1 + (y2 - y1) * i / steps : y1;
		set(x, y, c, alpha);
	}
}

void art_canvas::disc(int cx, int cy, int radius, art_colour c, int alpha)
{
	// Both ends are included, so a disc is 2 * radius + 1 pixels across: radius 2 spans 5.
	for (int y = -radius; y <= radius; y++)
		for (int x = -radius; x <= radius; x++)
			if (x * x + y * y <= radius * radius)
				set(cx + x, cy + y, c, alpha);
}

void art_canvas::triangle(int x1, int y1, int x2, int y2, int x3, int y3, art_colour c, int alpha)
{
	int min_x = std::min({x1, x2, x3}), max_x = std::max({x1, x2, x3});
	int min_y = std::min({y1, y2, y3}), max_y = std::max({y1, y2, y3});
	auto edge = [](int ax, int ay, int bx, int by, int px, int py) { return (bx - ax) * (py - ay) - (by - ay) * (px - ax); };
	for (int y = min_y; y <= max_y; y++)
		for (int x = min_x; x <= max_x; x++)
		{
			int a = edge(x1, y1, x2, y2, x, y), b = edge(x2, y2, x3, y3, x, y), d = edge(x3, y3, x1, y1, x, y);
			// The signs tell which side of each edge the pixel is on. Accepting all positive or
			// all negative lets corners come in either winding order, and zero keeps the outline
			// itself.
			if ((a >= 0 && b >= 0 && d >= 0) || (a <= 0 && b <= 0 && d <= 0))
				set(x, y, c, alpha);
		}
}

int art_canvas::text_width(const std::string &s, int scale)
{
	// Each character takes 6 cells, less the gap after the last: "GO" at scale 2 is (2 * 6 - 1) *
	// 2 = 22 pixels.
	return s.empty() ? 0 : ((int)s.size() * 6 - 1) * scale;
}

void art_canvas::text(int x, int y, const std::string &s, int scale, art_colour c)
{
	for (char ch : s)
	{
		// Column 0 tests bit 4, so a row of 0x11 lights columns 0 and 4.
		if (const glyph *g = find_glyph(ch))
			for (int row = 0; row < 7; row++)
				for (int column = 0; column < 5; column++)
					if (g->rows[row] & (0x10 >> column))
						fill(x + column * scale, y + row * scale, x + (column + 1) * scale, y + (row + 1) * scale, c);
		x += 6 * scale;
	}
}

void art_canvas::text_centred(int cx, int y, const std::string &s, int scale, art_colour c)
{
	// Only x is centred; y stays the top of the letters.
	text(cx - text_width(s, scale) / 2, y, s, scale, c);
}

std::vector<std::uint8_t> art_canvas::pixels(int channels) const
{
	// Any count other than 4 yields three bytes a pixel.
	if (channels == 4)
		return rgba;
	std::vector<std::uint8_t> out;
	out.reserve((std::size_t)width * height * 3);
	for (std::size_t i = 0; i < rgba.size(); i += 4)
		out.insert(out.end(), rgba.begin() + (std::ptrdiff_t)i, rgba.begin() + (std::ptrdiff_t)i + 3);
	return out;
}
