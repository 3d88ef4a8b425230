// Paletted images with zoom, the IFF ILBM/PBM reader and error-diffusion dithering.

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "engine/graphics/2d_draw.h"
#include "engine/graphics/paletted_tga.h"
#include "engine/graphics/screens.h"
#include "engine/system/files.h"
#include "engine/system/memory.h"

// ---- paletted images ----

paletted_image *load_paletted_tga_image(const char *path)
{
	// The mapping stays open after a successful load, because the image's pixels are read straight
	// from it. Only the palette and the struct are allocated. A file that can't be mapped or
	// parsed gives null, and the parse failure path unmaps first.
	void *view = map_file(path);
	if (!view)
		return nullptr;
	const std::uint8_t *bytes = static_cast<const std::uint8_t *>(view);
	paletted_tga_layout layout;
	if (!parse_paletted_tga(bytes, (std::size_t)get_mapped_file_size(view), &layout))
	{
		unmap_file(view);
		return nullptr;
	}
	paletted_image *image = static_cast<paletted_image *>(allocate_memory_block(sizeof(paletted_image)));
	*image = {};
	image->file_mapping = view;
	image->width = layout.width;
	image->height = layout.height;
	// Bit 0x20 of a TGA descriptor marks the top row as stored first. When it is clear, the blit
	// has to flip rows.
	image->bottom_up = (layout.descriptor & 0x20) == 0;
	image->pixels = bytes + layout.pixel_offset;
	image->palette = static_cast<std::uint32_t *>(allocate_memory(256 * sizeof(std::uint32_t)));
	// Colours become screen pixels once, here, so the blit copies palette words without
	// converting. A pixel of 0x1234 is stored as 0x12341234.
	for (int i = 0; i < 256; i++)
	{
		std::uint32_t p = convert_colour_to_pixel(make_colour(layout.colour_map[i][0], layout.colour_map[i][1], layout.colour_map[i][2], 255));
		image->palette[i] = p | (p << 16);
	}
	// page the mapped pixels in now rather than during drawing
	std::size_t pixel_bytes = (std::size_t)image->width * image->height;
	int sum = 0;
	for (std::size_t i = 0; i < pixel_bytes; i += 2048)
		sum += image->pixels[i];
	// Keeping the sum gives the reads above a visible result, so they can't be dropped as dead
	// code.
	image->page_touch_sum = sum;
	return image;
}

int get_paletted_image_width(const paletted_image *image)
{
	return image->width;
}

int get_paletted_image_height(const paletted_image *image)
{
	return image->height;
}

void destroy_paletted_image(paletted_image *image)
{
	// Null is accepted. The struct goes last because it holds the pointers to the palette and the
	// mapping.
	if (!image)
		return;
	free_memory(image->palette);
	unmap_file(image->file_mapping);
	free_memory_block(image);
}

void blit_paletted_image_scaled(const paletted_image *image, int source_x, int source_y, int x1, int y1, int x2, int y2, int zoom)
{
	if (!image || !active_screen || !active_screen->data)
		return;
	// zoom 1 and 0 both copy one to one
	int magnify = zoom > 0 ? zoom : 1;
	// A positive zoom repeats source pixels and a negative one skips them: zoom 2 reads columns 0,
	// 0, 1, 1 and zoom -2 reads 0, 2, 4.
	int step = zoom < 0 ? -zoom : 1;
	// what lands outside the screen or reads outside the image is not drawn
	int column_begin = std::max(x1, 0), column_end = std::min(x2, active_screen->width - 1);
	// The corners x2 and y2 are inclusive, hence the minus one on the screen size. With an empty
	// intersection the loops don't run.
	int row_begin = std::max(y1, 0), row_end = std::min(y2, active_screen->height - 1);
	for (int y = row_begin; y <= row_end; y++)
	{
		// Offsets are measured from the unclipped y1, and x1 below, so a picture partly off screen
		// doesn't slide. With x1 = -4 and zoom 2, screen column 0 reads source_x + 2.
		int row = zoom > 0 ? source_y + (y - y1) / magnify : source_y + (y - y1) * step;
		// A row beyond the image takes the nearest edge row, whereas a column beyond it is skipped
		// below.
		row = std::clamp(row, 0, image->height - 1);
		int stored = image->bottom_up ? image->height - 1 - row : row;
		const std::uint8_t *from = image->pixels + (std::size_t)stored * image->width;
		// The pitch counts bytes, so the row address is worked out on a byte pointer before the
		// cast to 16-bit pixels.
		std::uint16_t *to = reinterpret_cast<std::uint16_t *>(reinterpret_cast<std::uint8_t *>(active_screen->data) + (std::size_t)y * active_screen->pitch);
		for (int x = column_begin; x <= column_end; x++)
		{
			int column = zoom > 0 ? source_x + (x - x1) / magnify : source_x + (x - x1) * step;
			if (column < 0 || column >= image->width)
				continue;
			to[x] = (std::uint16_t)image->palette[from[column]];
		}
	}
}

// ---- IFF ILBM / PBM ----

namespace {

std::uint32_t read_be32(const std::uint8_t *p)
{
	// Each byte is widened before shifting, since a top byte of 0x80 or more would overflow a
	// signed int.
	return ((std::uint32_t)p[0] << 24) | ((std::uint32_t)p[1] << 16) | ((std::uint32_t)p[2] << 8) | p[3];
}

int read_be16(const std::uint8_t *p)
{
	// The result is 0 to 65535; callers cast it to int16 for signed fields.
	return (p[0] << 8) | p[1];
}

// PackBits into exactly out_size bytes; false when the input runs out first.
bool unpack_byte_run(const std::uint8_t *in, std::size_t in_size, std::uint8_t *out, std::size_t out_size)
{
	std::size_t i = 0, o = 0;
	while (o < out_size)
	{
		if (i >= in_size)
			return false;
		// The control byte is signed. 0 to 127 copies the next n + 1 bytes, -1 to -127 repeats the
		// next byte 1 - n times, and -128 does nothing. So 0xFE 0x55 is n = -2 and writes 0x55
		// three times.
		int n = (std::int8_t)in[i++];
		if (n >= 0)
		{
			std::size_t count = (std::size_t)n + 1;
			// The whole literal must be present in the input, even if the output has room for only
			// part of it.
			if (count > in_size - i)
				return false;
			count = std::min(count, out_size - o);
			std::memcpy(out + o, in + i, count);
			i += (std::size_t)n + 1;
			o += count;
		}
		else if (n != -128)
		{
			if (i >= in_size)
				return false;
			std::size_t count = std::min((std::size_t)(-n + 1), out_size - o);
			std::memset(out + o, in[i++], count);
			o += count;
		}
	}
	return true;
}

}  // namespace

void free_ilbm_image(ilbm_image *image)
{
	// Clearing the pointer makes a second call harmless, as freeing null does nothing.
	std::free(image->pixels);
	image->pixels = nullptr;
}

int read_ilbm_image(const std::uint8_t *data, std::size_t size, ilbm_image *image)
{
	// Pixels stay null on every failure below. An earlier pixel pointer is overwritten without
	// being freed, so free an image before reusing it.
	std::memset(image, 0, sizeof(*image));
	if (size < 12 || std::memcmp(data, "FORM", 4) != 0)
		return 0;
	bool pbm;
	if (std::memcmp(data + 8, "ILBM", 4) == 0)
		pbm = false;
	else if (std::memcmp(data + 8, "PBM ", 4) == 0)
		pbm = true;
	else
		return 0;
	// the chunks end at the FORM's end or the file's, whichever comes first
	std::size_t end = std::min(size, (std::size_t)read_be32(data + 4) + 8);
	bool have_header = false;
	const std::uint8_t *body = nullptr;
	std::size_t body_size = 0;
	std::size_t at = 12;
	while (at < end && end - at >= 8)
	{
		const std::uint8_t *chunk = data + at;
		std::size_t chunk_size = read_be32(chunk + 4);
		const std::uint8_t *content = chunk + 8;
		std::size_t available = end - at - 8;
		if (chunk_size > available)
			return 0;
		if (std::memcmp(chunk, "BMHD", 4) == 0)
		{
			if (chunk_size < 20)
				return 0;
			image->width = read_be16(content);
			image->height = read_be16(content + 2);
			// The position is signed, unlike the sizes.
			image->x = (std::int16_t)read_be16(content + 4);
			image->y = (std::int16_t)read_be16(content + 6);
			image->planes = content[8];
			image->masking = content[9];
			image->compression = content[10];
			image->pad = content[11];
			image->transparent_colour = read_be16(content + 12);
			image->x_aspect = content[14];
			image->y_aspect = content[15];
			image->page_width = read_be16(content + 16);
			image->page_height = read_be16(content + 18);
			have_header = true;
		}
		else if (std::memcmp(chunk, "CMAP", 4) == 0)
		{
			int entries = (int)std::min<std::size_t>(chunk_size / 3, 256);
			for (int i = 0; i < entries; i++)
			{
				image->palette[i][0] = content[i * 3];
				image->palette[i][1] = content[i * 3 + 1];
				image->palette[i][2] = content[i * 3 + 2];
				image->palette[i][3] = 0;
			}
			image->palette_size = entries;
		}
		else if (std::memcmp(chunk, "BODY", 4) == 0)
		{
			// Only remembered here: decoding waits until the loop ends, so it doesn't depend on
			// the order of chunks.
			body = content;
			body_size = chunk_size;
		}
		// Chunks are padded to an even length that the size field leaves out: a size of 5 advances
		// 14 bytes.
		at += 8 + chunk_size + (chunk_size & 1);
		if (at > end)
			break;
	}
	if (!have_header || !body || image->width == 0 || image->height == 0)
		return 0;
	if (pbm ? image->planes != 8 : (image->planes < 1 || image->planes > 8))
		return 0;

	// Masking 1 adds a mask plane after the colour planes of each row. It counts towards the row
	// size, but the decoding loop never reads it.
	int stored_planes = image->planes + (image->masking == 1 ? 1 : 0);
	// Plane rows are padded to 16 bits, PBM rows to an even byte count. An ILBM 20 pixels wide
	// with 5 planes takes 4 bytes a plane, 20 a row, or 24 with a mask.
	std::size_t row_bytes = pbm ? (std::size_t)((image->width + 1) & ~1) : (std::size_t)((image->width + 15) / 16) * 2 * stored_planes;
	std::size_t body_bytes = row_bytes * image->height;
	// The body can hold no more than this: a header claiming more is not believed,
	// before anything is allocated for it (a run of two bytes makes at most 128).
	const std::size_t most = image->compression ? (body_size + 1) / 2 * 128 : body_size;
	if (body_bytes > most)
		return 0;
	std::vector<std::uint8_t> unpacked;
	try
	{
		unpacked.resize(body_bytes);
	}
	catch (const std::bad_alloc &)
	{
		return 0;
	}
	if (image->compression)
	{
		// The body is unpacked as one stream, so a run may cross from one row into the next.
		if (!unpack_byte_run(body, body_size, unpacked.data(), body_bytes))
			return 0;
	}
	else
	{
		if (body_size < body_bytes)
			return 0;
		std::memcpy(unpacked.data(), body, body_bytes);
	}

	// Allocated with malloc because free_ilbm_image releases it with free.
	image->pixels = static_cast<std::uint8_t *>(std::malloc((std::size_t)image->width * image->height));
	if (!image->pixels)
		return 0;
	for (int y = 0; y < image->height; y++)
	{
		const std::uint8_t *row = unpacked.data() + row_bytes * y;
		std::uint8_t *out = image->pixels + (std::size_t)image->width * y;
		if (pbm)
		{
			// Copies the width only, leaving out the pad byte of an odd row.
			std::memcpy(out, row, image->width);
			continue;
		}
		std::size_t plane_bytes = (std::size_t)((image->width + 15) / 16) * 2;
		for (int x = 0; x < image->width; x++)
		{
			int value = 0;
			// Plane p supplies bit p of the palette index, with the leftmost pixel in the highest
			// bit. Pixel 10 is mask 0x20 of byte 1; set in planes 0 and 2 only, it gives 5.
			for (int p = 0; p < image->planes; p++)
				if (row[plane_bytes * p + (x >> 3)] & (0x80 >> (x & 7)))
					value |= 1 << p;
			out[x] = (std::uint8_t)value;
		}
	}
	return 1;
}

int load_ilbm_image(const char *path, ilbm_image *image)
{
	std::vector<std::uint8_t> bytes;
	// When the file can't be read, the image is left untouched, not zeroed.
	if (!read_whole_file(path, &bytes))
		return 0;
	return read_ilbm_image(bytes.data(), bytes.size(), image);
}

// ---- dithering ----

void dither_to_pixels_with_masks(const colour_mask_set &masks, int width, int height, const std::uint8_t *pixels, int bytes_per_pixel, std::uint16_t *output)
{
	if (width <= 0 || height <= 0)
		return;
	// Three error sums a pixel: current holds what this row has still to absorb, next collects for
	// the row below.
	std::vector<int> current((std::size_t)width * 3, 0), next((std::size_t)width * 3, 0);
	for (int y = 0; y < height; y++)
	{
		std::fill(next.begin(), next.end(), 0);
		for (int x = 0; x < width; x++)
		{
			const std::uint8_t *source = pixels + ((std::size_t)y * width + x) * bytes_per_pixel;
			int value[3];
			// Clamping keeps the sum a valid channel value; whatever is cut off is not carried on.
			for (int c = 0; c < 3; c++)
				value[c] = std::clamp(source[c] + current[x * 3 + c], 0, 255);
			std::uint16_t pixel = convert_colour_to_pixel_with_masks(masks, make_colour(value[0], value[1], value[2], 255));
			output[(std::size_t)y * width + x] = pixel;
			// Converting back shows which colour the pixel really holds, and so the error to
			// spread.
			colour quantised = convert_pixel_to_colour_with_masks(masks, pixel);
			const int kept[3] = {quantised.red, quantised.green, quantised.blue};
			for (int c = 0; c < 3; c++)
			{
				// The error goes 6/16 right, 6/16 down and 4/16 diagonally. An error of 16 splits
				// into 6, 6 and 4; division truncates towards zero, so an error of 2 passes on
				// nothing. Shares beyond the right or bottom edge are dropped.
				int error = value[c] - kept[c];
				if (x + 1 < width)
					current[(x + 1) * 3 + c] += error * 6 / 16;
				if (y + 1 < height)
				{
					next[x * 3 + c] += error * 6 / 16;
					if (x + 1 < width)
						next[(x + 1) * 3 + c] += error * 4 / 16;
				}
			}
		}
		// The used row becomes the new next, which is why it is zeroed at the top of the loop.
		std::swap(current, next);
	}
}

void dither_rgb_to_screen_pixels(int width, int height, const std::uint8_t *pixels, std::uint16_t *output)
{
	// Takes the masks of the active screen, so the result suits only that pixel format.
	dither_to_pixels_with_masks(active_screen_masks, width, height, pixels, 3, output);
}

void dither_rgba_to_screen_pixels(int width, int height, const std::uint8_t *pixels, std::uint16_t *output)
{
	// The fourth byte is stepped over; alpha doesn't affect the output.
	dither_to_pixels_with_masks(active_screen_masks, width, height, pixels, 4, output);
}
