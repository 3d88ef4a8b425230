// The MFD pages' bitmap symbols as mono-font glyph records, made once from the shapes
// they show: the eight radar target symbols in their filled and hollow forms at two
// sizes with the dark outlines drawn under highlighted ones, the highlight marker, and
// the own-ship, waypoint and missile symbols of the TSD and threat pages.

#include <cmath>
#include <cstdint>
#include <vector>

#include "source/avionics/falxon/falxon_mfd_pages.h"

namespace
{
// u and v run from -1 to 1 across the bitmap's pixel centres, v upwards.
using shape_function = bool (*)(float u, float v);

// The limit counts pixels from the diagonal: at width 7 the pixel pitch is 2/7, about 0.29, so an
// arm is three pixels across in a row, and at width 11 (pitch 0.18) five.
bool diagonal_cross(float u, float v) { return std::fabs(u - v) <= 0.45f || std::fabs(u + v) <= 0.45f; }
// The limit lies above 1 because small bitmaps have few pixels. At 7 by 7 a pixel at (0.857,
// 0.571) gives 1.06 and stays on, so only the four corners, at 1.47, are cut.
bool disc(float u, float v) { return u * u + v * v <= 1.1f; }
bool letter_h(float u, float v) { return std::fabs(u) >= 0.6f || std::fabs(v) <= 0.2f; }
bool triangle(float u, float v) { return std::fabs(u) <= (1.05f - v) / 2.0f; }
bool diamond(float u, float v) { return std::fabs(u) + std::fabs(v) <= 1.05f; }
bool bow_tie(float u, float v) { return std::fabs(v) <= std::fabs(u) + 0.05f; }
bool hourglass_over_bar(float u, float v)
{
	if (v <= -0.7f)
		return true;
	if (v <= -0.4f)
		return false;
	// The waist is at v = 0.3 and the full width is reached at v = 1 and v = -0.4, where the blank
	// gap above the bar begins.
	const float w = std::fabs(v - 0.3f) / 0.7f;
	return std::fabs(u) <= w + 0.05f;
}
bool square(float, float) { return true; }

// Indexed by radar symbol type. The order matters elsewhere: get_symbols gives entry 6 its own
// height, and the radar getters fall back to entry 7.
const shape_function radar_shapes[8] = {diagonal_cross, disc, letter_h, triangle, diamond, bow_tie, hourglass_over_bar, square};

bool own_ship(float u, float v)
{
	// Inside this box the rounded outline alone decides, so the wing and tail tests below see only
	// pixels outside it. The half width is 0.46 at v = 0.4, which the box trims to 0.34, and about
	// 0.26 at the box's top and bottom.
	if (std::fabs(u) <= 0.34f && v >= -0.15f && v <= 0.95f)   // cabin and nose
		return std::fabs(u) <= 0.34f * std::sqrt(std::fmax(0.0f, 1.0f - ((v - 0.4f) / 0.6f) * ((v - 0.4f) / 0.6f))) + 0.12f;
	// The band is 0.12 high, just over the 0.118 row pitch of the 17-row bitmap, so the wings get
	// one row there and two in the 37-row one. A thinner band could fall between rows and vanish.
	if (std::fabs(v - 0.25f) <= 0.06f)   // stub wings
		return true;
	if (std::fabs(u) <= 0.13f && v < -0.15f)   // tail boom
		return true;
	return std::fabs(v + 0.82f) <= 0.06f && std::fabs(u) <= 0.5f;   // tail plane
}

bool waypoint_disc(float u, float v) { return u * u + v * v <= 1.05f; }

bool missile(float u, float v)
{
	if (std::fabs(u) <= 0.3f && v <= 0.85f)
		return true;
	// The nose narrows from 0.3 at v = 0.85 to 0.15 at v = 1. The top row of the 15-row bitmap, at
	// v = 0.93, allows 0.22, which leaves only the middle one of the body's three columns.
	if (v > 0.85f)
		return std::fabs(u) <= 0.3f * (1.0f - (v - 0.85f) / 0.3f);
	// The limit equals -v, so the fins widen towards the tail, from 0.55 to nearly the full width.
	return v <= -0.55f && std::fabs(u) <= 1.0f - (v + 1.0f);   // fins
}

struct bitmap
{
	int width, height;
	std::vector<std::uint8_t> on;
};

// Samples the shape once at each pixel's centre, with row 0 at the top. At width 7 the columns
// fall at u = -0.857, -0.571 and so on to 0.857, so the shapes are never asked about exactly -1 or
// 1.
bitmap make_shape(shape_function shape, int width, int height)
{
	bitmap b{width, height, std::vector<std::uint8_t>((std::size_t)(width * height))};
	for (int row = 0; row < height; row++)
		for (int column = 0; column < width; column++)
		{
			const float u = (2.0f * (float)column + 1.0f) / (float)width - 1.0f;
			const float v = 1.0f - (2.0f * (float)row + 1.0f) / (float)height;
			b.on[(std::size_t)(row * width + column)] = shape(u, v) ? 1 : 0;
		}
	return b;
}

// Pixels outside the bitmap read as off, which lets the hollow and outline makers look at
// neighbours without bounds checks of their own.
int at(const bitmap &b, int column, int row)
{
	if (column < 0 || row < 0 || column >= b.width || row >= b.height)
		return 0;
	return b.on[(std::size_t)(row * b.width + column)];
}

// Only the pixels on the shape's edge.
bitmap make_hollow(const bitmap &filled)
{
	bitmap b = filled;
	// Neighbours are read from the untouched source, not from the copy being cleared; otherwise
	// each cleared pixel would make the next one look like an edge. Pixels on the bitmap's border
	// count as edges, so the square keeps its frame.
	for (int row = 0; row < filled.height; row++)
		for (int column = 0; column < filled.width; column++)
			if (at(filled, column, row) && at(filled, column - 1, row) && at(filled, column + 1, row) && at(filled, column, row - 1) &&
				at(filled, column, row + 1))
				b.on[(std::size_t)(row * b.width + column)] = 0;
	return b;
}

// One pixel larger all round, covering every pixel next to the shape.
bitmap make_outline(const bitmap &filled)
{
	bitmap b{filled.width + 2, filled.height + 2, std::vector<std::uint8_t>((std::size_t)((filled.width + 2) * (filled.height + 2)))};
	for (int row = 0; row < b.height; row++)
		for (int column = 0; column < b.width; column++)
		{
			int on = 0;
			// Pixel (column, row) here lies over (column - 1, row - 1) of the source and is on if
			// that pixel or one of its eight neighbours is. The shape itself is therefore covered
			// too, and the outline has to be drawn before it.
			for (int dy = -1; dy <= 1 && !on; dy++)
				for (int dx = -1; dx <= 1 && !on; dx++)
					on = at(filled, column - 1 + dx, row - 1 + dy);
			b.on[(std::size_t)(row * b.width + column)] = (std::uint8_t)on;
		}
	return b;
}

// Four solid triangles at the middles of the edges pointing to the centre.
bitmap make_highlight(int size, int triangle_width, int depth)
{
	bitmap b{size, size, std::vector<std::uint8_t>((std::size_t)(size * size))};
	const int middle = size / 2;
	for (int d = 0; d < depth; d++)
	{
		// The half width shrinks by whole-number division from the edge inwards: a width of 7 and
		// a depth of 4 give 3, 2, 1, 0, which are rows of 7, 5, 3 and 1 pixels. An odd size keeps
		// the triangles centred on the middle.
		const int half = (triangle_width / 2) * (depth - d) / depth;
		for (int k = -half; k <= half; k++)
		{
			b.on[(std::size_t)(d * size + middle + k)] = 1;
			b.on[(std::size_t)((size - 1 - d) * size + middle + k)] = 1;
			b.on[(std::size_t)((middle + k) * size + d)] = 1;
			b.on[(std::size_t)((middle + k) * size + size - 1 - d)] = 1;
		}
	}
	return b;
}

// A glyph is width, height, signed x and y offsets, then one byte per pixel in rows from the top.
// The offsets centre the bitmap on the drawing position: 7 wide gives -3, stored as 253. An
// outline is two wider and gets -4, so it surrounds its shape when both are drawn at the same
// position.
std::vector<std::uint8_t> make_glyph(const bitmap &b)
{
	std::vector<std::uint8_t> glyph(4 + b.on.size());
	glyph[0] = (std::uint8_t)b.width;
	glyph[1] = (std::uint8_t)b.height;
	glyph[2] = (std::uint8_t)(std::int8_t)(-(b.width / 2));
	glyph[3] = (std::uint8_t)(std::int8_t)(-(b.height / 2));
	for (std::size_t i = 0; i < b.on.size(); i++)
		glyph[4 + i] = b.on[i];
	return glyph;
}

struct symbol_set
{
	std::vector<std::uint8_t> radar[8][2][2];   // type, filled, large
	std::vector<std::uint8_t> radar_outline[8][2];
	std::vector<std::uint8_t> highlight[2][2];  // large, outline
	std::vector<std::uint8_t> own_ship[2][2];
	std::vector<std::uint8_t> waypoint[2];
	std::vector<std::uint8_t> missile[2][2];
};

const symbol_set &get_symbols(void)
{
	// Built on the first call and kept for the rest of the program, so the data pointers the
	// getters hand out stay valid and belong to this set, not to the caller.
	static const symbol_set symbols = [] {
		symbol_set s;
		for (int type = 0; type < 8; type++)
			for (int large = 0; large < 2; large++)
			{
				const int width = large ? 11 : 7;
				const int height = large && type == 6 ? 9 : width;
				const bitmap filled = make_shape(radar_shapes[type], width, height);
				s.radar[type][1][large] = make_glyph(filled);
				s.radar[type][0][large] = make_glyph(make_hollow(filled));
				s.radar_outline[type][large] = make_glyph(make_outline(filled));
			}
		for (int large = 0; large < 2; large++)
		{
			const bitmap marker = large ? make_highlight(21, 7, 4) : make_highlight(15, 5, 3);
			s.highlight[large][0] = make_glyph(marker);
			s.highlight[large][1] = make_glyph(make_outline(marker));
			const bitmap ship = large ? make_shape(own_ship, 17, 37) : make_shape(own_ship, 9, 17);
			s.own_ship[large][0] = make_glyph(ship);
			s.own_ship[large][1] = make_glyph(make_outline(ship));
			s.waypoint[large] = make_glyph(large ? make_shape(waypoint_disc, 12, 13) : make_shape(waypoint_disc, 9, 9));
			const bitmap m = large ? make_shape(missile, 7, 15) : make_shape(missile, 5, 9);
			s.missile[large][0] = make_glyph(m);
			s.missile[large][1] = make_glyph(make_outline(m));
		}
		return s;
	}();
	return symbols;
}

// Turns a nonzero flag into 1, so that it can index the two-entry arrays.
int index_of(int flag)
{
	return flag ? 1 : 0;
}
}

const unsigned char *get_falxon_radar_symbol(int type, int filled, int large)
{
	// a symbol type beyond the eight shapes takes the square
	if (type < 0 || type > 7)
		type = 7;
	return get_symbols().radar[type][index_of(filled)][index_of(large)].data();
}

const unsigned char *get_falxon_radar_symbol_outline(int type, int large)
{
	// The same fallback as for the symbol itself, so an unknown type gets the outline that fits
	// its square.
	if (type < 0 || type > 7)
		type = 7;
	return get_symbols().radar_outline[type][index_of(large)].data();
}

const unsigned char *get_falxon_radar_highlight(int large, int outline)
{
	return get_symbols().highlight[index_of(large)][index_of(outline)].data();
}

const unsigned char *get_falxon_mfd_own_ship(int large, int outline)
{
	return get_symbols().own_ship[index_of(large)][index_of(outline)].data();
}

const unsigned char *get_falxon_mfd_waypoint_marker(int large)
{
	return get_symbols().waypoint[index_of(large)].data();
}

const unsigned char *get_falxon_mfd_missile(int large, int outline)
{
	return get_symbols().missile[index_of(large)][index_of(outline)].data();
}
