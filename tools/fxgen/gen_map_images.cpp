/*
 * Turns a terrain world into pictures for the planner. The world is sampled once, on the large
 * grid; the small image is averaged from that, the frame picture from the small image, and the
 * height picture reads the large grid's heights. Colours stay full RGB through shading and
 * averaging and become palette indices just before a TGA is encoded, since indices can't be
 * averaged. The large size must stay twice the small one, because the halving and the height
 * picture both rely on it.
 */
#include "tools/fxgen/gen_map_images.h"

#include <algorithm>
#include <cmath>

#include "engine/graphics/psd.h"
#include "tools/fxgen/gen_terrain_world.h"
#include "tools/fxgen/generator.h"

namespace
{
void put_u16(std::vector<std::uint8_t> &out, int value)
{
	out.push_back((std::uint8_t)(value & 0xff));
	out.push_back((std::uint8_t)((value >> 8) & 0xff));
}

constexpr int CUBE_RED = 6, CUBE_GREEN = 7, CUBE_BLUE = 6;

// Adding 127 before the division rounds to the nearest level instead of down. With 6 levels, 128
// gives (640 + 127) / 255 = 3, which the palette shows as 153; 127 gives 2, shown as 102.
int cube_level(int value, int levels)
{
	return std::clamp((value * (levels - 1) + 127) / 255, 0, levels - 1);
}

// Heights and colours over a grid of size x size points, row 0 at the far edge.
struct map_samples
{
	int size;
	std::vector<float> height;
	std::vector<std::uint8_t> rgb;
};

void sample_map(const terrain_world &world, int size, int threads, map_samples &out)
{
	out.size = size;
	out.height.assign((std::size_t)size * size, 0.0f);
	out.rgb.assign((std::size_t)size * size * 3, 0);
	const float step = (float)DEMO_MAP_SIZE / (float)size;
	std::vector<int> covers((std::size_t)size * size);
	std::vector<world_sample> samples((std::size_t)size * size);
	// The shading below reads heights from neighbouring rows, so this pass must be complete before
	// the second one starts. Each job writes just its own row's entries, so rows don't collide
	// between threads.
	run_terrain_jobs(size, threads, [&](int row) {
		const float z = (float)DEMO_MAP_SIZE - ((float)row + 0.5f) * step;
		for (int column = 0; column < size; column++)
		{
			const float x = ((float)column + 0.5f) * step;
			world_sample &s = samples[(std::size_t)row * size + column];
			sample_terrain_world(world, x, z, s);
			covers[(std::size_t)row * size + column] = classify_world_cover(s.contour);
			out.height[(std::size_t)row * size + column] = s.height;
		}
	});
	run_terrain_jobs(size, threads, [&](int row) {
		const float z = (float)DEMO_MAP_SIZE - ((float)row + 0.5f) * step;
		for (int column = 0; column < size; column++)
		{
			const float x = ((float)column + 0.5f) * step;
			const std::size_t i = (std::size_t)row * size + column;
			auto h = [&](int r, int c) {
				// Clamping repeats the border height, so the neighbour reads of edge pixels stay
				// inside the grid.
				return out.height[(std::size_t)std::clamp(r, 0, size - 1) * size + std::clamp(c, 0, size - 1)];
			};
			// light from the north-west, as the preview's morning sun
			const float dx = (h(row, column + 1) - h(row, column - 1)) / (2.0f * step);
			// Rows run against z, so row - 1 lies at the larger z and this is the rise towards the
			// far edge.
			const float dz = (h(row - 1, column) - h(row + 1, column)) / (2.0f * step);
			const float slope = std::sqrt(dx * dx + dz * dz);
			std::uint8_t colour[3];
			get_world_cover_colour(world, covers[i], x, z, samples[i], slope, colour);
			const int cover = covers[i];
			const bool water = cover == WORLD_COVER_SEA || cover == WORLD_COVER_LAKE || cover == WORLD_COVER_RIVER;
			// Ground that rises with x and falls with z faces the light and brightens: dx = 0.1
			// and dz = 0 give 1.25. Water stays at 1 and keeps its plain colour.
			float shade = water ? 1.0f : std::clamp(1.0f + (dx - dz) * 2.5f, 0.55f, 1.35f);
			for (int k = 0; k < 3; k++)
				out.rgb[i * 3 + k] = (std::uint8_t)std::clamp((int)((float)colour[k] * shade), 0, 255);
		}
	});
}

// Each output byte is the mean of a 2 x 2 block in one channel, rounded down; an odd size would
// lose its last row and column.
std::vector<std::uint8_t> halve(const std::vector<std::uint8_t> &rgb, int size)
{
	const int half = size / 2;
	std::vector<std::uint8_t> out((std::size_t)half * half * 3);
	for (int r = 0; r < half; r++)
		for (int c = 0; c < half; c++)
			for (int k = 0; k < 3; k++)
			{
				int sum = 0;
				for (int dr = 0; dr < 2; dr++)
					for (int dc = 0; dc < 2; dc++)
						sum += rgb[((std::size_t)(r * 2 + dr) * size + (c * 2 + dc)) * 3 + k];
				out[((std::size_t)r * half + c) * 3 + k] = (std::uint8_t)(sum / 4);
			}
	return out;
}

// The overview's picture: the whole map in small inside a bevelled border 14 pixels
// wide; the planner draws its view and bases over the inside.
std::vector<std::uint8_t> make_frame_psd(const std::vector<std::uint8_t> &map_rgb, int map_size)
{
	const int size = PLANNER_FRAME_SIZE, border = 14, inside = size - 2 * border;
	std::vector<std::uint8_t> channels((std::size_t)size * size * 4);
	for (int y = 0; y < size; y++)
		for (int x = 0; x < size; x++)
		{
			std::uint8_t *p = &channels[((std::size_t)y * size + x) * 4];
			const int edge = std::min(std::min(x, y), std::min(size - 1 - x, size - 1 - y));
			p[3] = 255;
			if (edge >= border)
			{
				// the map's pixels that fall in this one, averaged
				const int x0 = (x - border) * map_size / inside, x1 = std::max(x0 + 1, (x - border + 1) * map_size / inside);
				// With a 640 map and 128 inside pixels, each pixel averages 5 x 5 map pixels: y =
				// 15 takes rows 5 to 9. The + 1 keeps at least one map pixel, so n is not 0 even
				// for a map smaller than the inside.
				const int y0 = (y - border) * map_size / inside, y1 = std::max(y0 + 1, (y - border + 1) * map_size / inside);
				int sum[3] = {0, 0, 0}, n = 0;
				for (int my = y0; my < y1; my++)
					for (int mx = x0; mx < x1; mx++, n++)
						for (int k = 0; k < 3; k++)
							sum[k] += map_rgb[((std::size_t)my * map_size + mx) * 3 + k];
				for (int k = 0; k < 3; k++)
					p[k] = (std::uint8_t)(sum[k] / n);
				continue;
			}
			// The outer two pixels are light, the inner two dark and the ten between them medium,
			// which gives the bevel.
			const int light = edge < 2 ? 150 : edge >= border - 2 ? 40 : 90;
			p[0] = (std::uint8_t)light;
			p[1] = (std::uint8_t)(light + 10);
			p[2] = (std::uint8_t)(light - 10);
		}
	return make_psd_channels_file(size, size, 4, channels.data());
}
}

void make_colour_cube_palette(std::uint8_t palette[256][3])
{
	for (int i = 0; i < 256; i++)
		palette[i][0] = palette[i][1] = palette[i][2] = 0;
	for (int r = 0; r < CUBE_RED; r++)
		for (int g = 0; g < CUBE_GREEN; g++)
			for (int b = 0; b < CUBE_BLUE; b++)
			{
				// Blue runs fastest, then green, then red; quantise_to_colour_cube builds its
				// index the same way, so both must change together. The last index is (5 * 7 + 6)
				// * 6 + 5 = 251, and 252 to 255 stay black.
				const int i = (r * CUBE_GREEN + g) * CUBE_BLUE + b;
				palette[i][0] = (std::uint8_t)(r * 255 / (CUBE_RED - 1));
				palette[i][1] = (std::uint8_t)(g * 255 / (CUBE_GREEN - 1));
				palette[i][2] = (std::uint8_t)(b * 255 / (CUBE_BLUE - 1));
			}
}

std::vector<std::uint8_t> quantise_to_colour_cube(const std::vector<std::uint8_t> &rgb)
{
	std::vector<std::uint8_t> out(rgb.size() / 3);
	for (std::size_t i = 0; i < out.size(); i++)
		out[i] = (std::uint8_t)((cube_level(rgb[i * 3], CUBE_RED) * CUBE_GREEN + cube_level(rgb[i * 3 + 1], CUBE_GREEN)) * CUBE_BLUE
			+ cube_level(rgb[i * 3 + 2], CUBE_BLUE));
	return out;
}

std::vector<std::uint8_t> encode_paletted_tga(int width, int height, const std::vector<std::uint8_t> &indices,
	const std::uint8_t palette[256][3])
{
	std::vector<std::uint8_t> out;
	out.push_back(0);   // no id
	out.push_back(1);   // colour-mapped
	out.push_back(1);   // uncompressed, colour-mapped
	put_u16(out, 0);
	put_u16(out, 256);
	out.push_back(24);
	put_u16(out, 0);
	put_u16(out, 0);
	put_u16(out, width);
	put_u16(out, height);
	out.push_back(8);
	out.push_back(0x20);   // top row first
	// TGA stores 24-bit palette entries as blue, green, red.
	for (int i = 0; i < 256; i++)
	{
		out.push_back(palette[i][2]);
		out.push_back(palette[i][1]);
		out.push_back(palette[i][0]);
	}
	// The caller must pass width * height indices, since the header promises that many.
	out.insert(out.end(), indices.begin(), indices.end());
	return out;
}

void write_planner_map_images(const terrain_world &world, const std::string &map_folder, int threads)
{
	const std::string folder = map_folder + "/graphics";
	make_folders(folder);
	map_samples large;
	sample_map(world, PLANNER_LARGE_IMAGE_SIZE, threads, large);
	std::uint8_t palette[256][3];
	make_colour_cube_palette(palette);
	write_file_bytes(folder + "/size_3.tga",
		encode_paletted_tga(PLANNER_LARGE_IMAGE_SIZE, PLANNER_LARGE_IMAGE_SIZE, quantise_to_colour_cube(large.rgb), palette));
	const std::vector<std::uint8_t> small = halve(large.rgb, PLANNER_LARGE_IMAGE_SIZE);
	write_file_bytes(folder + "/size_2.tga",
		encode_paletted_tga(PLANNER_SMALL_IMAGE_SIZE, PLANNER_SMALL_IMAGE_SIZE, quantise_to_colour_cube(small), palette));
	write_file_bytes(folder + "/size_1.psd", make_frame_psd(small, PLANNER_SMALL_IMAGE_SIZE));

	// the height picture: grey by height over the small image's grid
	std::uint8_t grey[256][3];
	for (int i = 0; i < 256; i++)
		grey[i][0] = grey[i][1] = grey[i][2] = (std::uint8_t)i;
	std::vector<std::uint8_t> heights((std::size_t)PLANNER_SMALL_IMAGE_SIZE * PLANNER_SMALL_IMAGE_SIZE);
	for (int r = 0; r < PLANNER_SMALL_IMAGE_SIZE; r++)
		for (int c = 0; c < PLANNER_SMALL_IMAGE_SIZE; c++)
		{
			// Takes the upper left point of each 2 x 2 block without averaging; heights below 0
			// become black and those above the maximum elevation white.
			const float h = large.height[(std::size_t)(r * 2) * PLANNER_LARGE_IMAGE_SIZE + c * 2];
			heights[(std::size_t)r * PLANNER_SMALL_IMAGE_SIZE + c] = (std::uint8_t)std::clamp((int)(h * 255.0f / DEMO_MAP_MAXIMUM_ELEVATION), 0, 255);
		}
	write_file_bytes(folder + "/height.tga", encode_paletted_tga(PLANNER_SMALL_IMAGE_SIZE, PLANNER_SMALL_IMAGE_SIZE, heights, grey));
}
