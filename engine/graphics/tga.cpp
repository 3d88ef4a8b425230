/*
 * Reads uncompressed TGA images, either into an allocated copy or in place through a file mapping,
 * and writes image buffers and screen captures as TGA files. Both readers pass the file through
 * one header check before touching the pixels, then leave the colour map and the row order in
 * shared globals. A caller has to use those globals before it reads another file, which can
 * overwrite them. The writers go the other way: they build a header, gather the pixels in blue,
 * green, red order or as palette indices, and hand the joined bytes to a single file replacement.
 */
#include "engine/graphics/tga.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/graphics/2d_draw.h"
#include "engine/graphics/colour.h"
#include "engine/graphics/graphics_file_bytes.h"
#include "engine/graphics/screens.h"
#include "engine/system/byte_reader.h"
#include "engine/system/memory.h"
#include "engine/system/fatal.h"
#include "engine/system/files.h"

tga_palette_entry tga_palette[256];
int tga_bottom_up;

namespace
{
constexpr std::size_t TGA_FOOTER_SIZE = 26;
// The header decoded into plain integers, plus two derived values. pixel_offset and pixel_bytes
// can be relied on only after parse_tga_header has returned null.
struct tga_header
{
	int id_length, colour_map_type, image_type;
	int colour_map_first, colour_map_length, colour_map_entry_size;
	int width, height, depth, descriptor;
	std::size_t pixel_offset, pixel_bytes;
};

// The checks every TGA passes before a byte of it is used: null or what is wrong.
const char *parse_tga_header(const unsigned char *file, std::size_t size, tga_header *h)
{
	if (size < TGA_HEADER_SIZE)
		return "the header is incomplete";
	h->id_length = file[0];
	h->colour_map_type = file[1];
	h->image_type = file[2];
	h->colour_map_first = load_le_uint16(file + 3);
	h->colour_map_length = load_le_uint16(file + 5);
	h->colour_map_entry_size = file[7];
	h->width = load_le_uint16(file + 12);
	h->height = load_le_uint16(file + 14);
	h->depth = file[16];
	h->descriptor = file[17];

	if (h->image_type != 1 && h->image_type != 2 && h->image_type != 3)
		return "only uncompressed colour-mapped, true-colour and greyscale images are read";
	if (h->colour_map_type != 0 && h->colour_map_type != 1)
		return "unknown colour map type";
	if (h->image_type == 1 && h->colour_map_type != 1)
		return "a colour-mapped image has no colour map";
	// A true-colour or greyscale file may carry a map as well. It meets the same limits, since
	// copy_tga_colour_map copies it whatever the image type and tga_palette holds 256 entries of
	// three colour bytes.
	if (h->colour_map_type == 1)
	{
		if (h->colour_map_entry_size != 24)
			return "colour map entries must be 24 bits";
		if (h->colour_map_length > 256)
			return "the colour map has more than 256 entries";
	}
	if (h->image_type == 2 ? (h->depth != 16 && h->depth != 24 && h->depth != 32) : h->depth != 8)
		return "unsupported pixel depth for the image type";
	if (h->width == 0 || h->height == 0)
		return "the image is empty";

	std::size_t colour_map_bytes = h->colour_map_type == 1 ? (std::size_t)h->colour_map_length * 3 : 0;
	// The pixels follow the header, the id field and the map. A file with no id and a full map
	// starts them at 18 + 0 + 768 = 786; a 640 x 480 image of 24 bits then takes 921600 bytes.
	h->pixel_offset = TGA_HEADER_SIZE + (std::size_t)h->id_length + colour_map_bytes;
	h->pixel_bytes = (std::size_t)h->width * h->height * (h->depth / 8);
	// The offset is tested first because the subtraction is unsigned: with an offset beyond the
	// size it would wrap to a huge number and pass.
	if (h->pixel_offset > size || size - h->pixel_offset < h->pixel_bytes)
		return "the file is shorter than its image";
	// After the pixels only the areas of a version 2 file may follow, ended by its footer.
	const std::size_t after = size - h->pixel_offset - h->pixel_bytes;
	static const char signature[] = "TRUEVISION-XFILE.";
	// The signature's size of 18 includes its terminating zero, which the file must hold too.
	// Requiring 26 trailing bytes first keeps the comparison clear of the pixels.
	if (after > 0 && (after < TGA_FOOTER_SIZE || std::memcmp(file + size - sizeof signature, signature, sizeof signature) != 0))
		return "bytes after the image that are no version 2 footer";
	return nullptr;
}

void copy_tga_colour_map(const unsigned char *file, const tga_header &h)
{
	// Without a map the palette keeps what an earlier file put there.
	if (h.colour_map_type != 1)
		return;
	const unsigned char *entry = file + TGA_HEADER_SIZE + h.id_length;
	for (int i = 0; i < h.colour_map_length; i++, entry += 3)
	{
		tga_palette[i].blue = entry[0];
		tga_palette[i].green = entry[1];
		tga_palette[i].red = entry[2];
	}
}

void check_tga_header(const char *path, const unsigned char *file, std::size_t size, tga_header *h)
{
	if (const char *fault = parse_tga_header(file, size, h))
		report_fatal_error("Invalid TGA file %s: %s", path, fault);
	copy_tga_colour_map(file, *h);
	// Bit 0x20 of the descriptor means the top row is stored first.
	tga_bottom_up = (h->descriptor & 0x20) ? 0 : 1;
}
}

unsigned char *load_tga_file(const char *path, int *width, int *height, int *bits_per_pixel)
{
	std::vector<unsigned char> bytes = read_graphics_file_bytes(path);

	tga_header h;
	check_tga_header(path, bytes.data(), bytes.size(), &h);
	// allocate_memory is given an int, while a 16-bit width and height at 4 bytes a pixel can
	// exceed its range.
	if (h.pixel_bytes > 0x7fffffff)
		report_fatal_error("Invalid TGA file %s: %s", path, "the image is too large");

	unsigned char *pixels = static_cast<unsigned char *>(allocate_memory((int)h.pixel_bytes));
	std::memcpy(pixels, bytes.data() + h.pixel_offset, h.pixel_bytes);
	*width = h.width;
	*height = h.height;
	*bits_per_pixel = h.depth;
	return pixels;
}

const unsigned char *map_tga_file(const char *path, void **mapping, int *width, int *height, int *bits_per_pixel)
{
	*mapping = nullptr;
	void *view = map_file(path);
	if (!view)
		return nullptr;
	const unsigned char *file = static_cast<const unsigned char *>(view);
	std::size_t size = (std::size_t)get_mapped_file_size(view);
	tga_header h;
	if (const char *fault = parse_tga_header(file, size, &h))
	{
		// The view is released before the error is reported. The fault text is a string literal,
		// so it outlives the mapping.
		unmap_file(view);
		report_fatal_error("Invalid TGA file %s: %s", path, fault);
	}
	copy_tga_colour_map(file, h);
	tga_bottom_up = (h.descriptor & 0x20) ? 0 : 1;
	*mapping = view;
	*width = h.width;
	*height = h.height;
	*bits_per_pixel = h.depth;
	// This points inside the view, past the header, so it can't be used for unmapping; that takes
	// the pointer stored in *mapping.
	return file + h.pixel_offset;
}

void write_tga_header(unsigned char out[TGA_HEADER_SIZE], int colour_map_type, int image_type, int colour_map_length, int width, int height, int depth, int descriptor)
{
	out[0] = 0;
	out[1] = (unsigned char)colour_map_type;
	out[2] = (unsigned char)image_type;
	out[3] = 0;
	out[4] = 0;
	// Two-byte fields are stored low byte first: a length of 256 becomes 0, 1 and a width of 640
	// becomes 0x80, 0x02. Values above 65535 don't fit.
	out[5] = (unsigned char)(colour_map_length & 0xff);
	out[6] = (unsigned char)(colour_map_length >> 8);
	out[7] = 24;
	out[8] = out[9] = out[10] = out[11] = 0;
	out[12] = (unsigned char)(width & 0xff);
	out[13] = (unsigned char)(width >> 8);
	out[14] = (unsigned char)(height & 0xff);
	out[15] = (unsigned char)(height >> 8);
	out[16] = (unsigned char)depth;
	out[17] = (unsigned char)descriptor;
}

// A header and the image bytes written whole or not at all.
static int write_tga_file(const char *path, const unsigned char *header, const std::vector<unsigned char> &body)
{
	std::vector<unsigned char> bytes(header, header + TGA_HEADER_SIZE);
	bytes.insert(bytes.end(), body.begin(), body.end());
	return replace_file(path, bytes.data(), bytes.size(), 0);
}

int save_tga_rgb_file(const char *path, int width, int height, const unsigned char *data)
{
	unsigned char header[TGA_HEADER_SIZE];
	write_tga_header(header, 0, 2, 0, width, height, 24, 0);
	return write_tga_file(path, header, std::vector<unsigned char>(data, data + (std::size_t)width * height * 3));
}

int save_tga_greyscale_file(const char *path, int width, int height, const unsigned char *data)
{
	unsigned char header[TGA_HEADER_SIZE];
	// The grey image is stored as colour-mapped, with a map in which entry i is the grey (i, i,
	// i), so the data bytes serve unchanged as indices.
	write_tga_header(header, 1, 1, 256, width, height, 8, 0);
	std::vector<unsigned char> body(256 * 3 + (std::size_t)width * height);
	for (int i = 0; i < 256; i++)
		body[(std::size_t)i * 3] = body[(std::size_t)i * 3 + 1] = body[(std::size_t)i * 3 + 2] = (unsigned char)i;
	// bottom-left origin: the last row goes first
	unsigned char *out = body.data() + 256 * 3;
	for (int y = height - 1; y >= 0; y--, out += width)
		std::memcpy(out, data + (std::size_t)y * width, (std::size_t)width);
	return write_tga_file(path, header, body);
}

void save_active_screen_as_tga(const char *path)
{
	screen *s = get_active_screen();
	int width = get_screen_width(s), height = get_screen_height(s);
	// Tested before the pixels are gathered, so an unwritable path is reported early.
	if (!check_file_replaceable(path))
		report_fatal_error("Error opening file for writing: %s (%s)", path, get_file_path_on_disk(path).c_str());
	unsigned char header[TGA_HEADER_SIZE];
	write_tga_header(header, 0, 2, 0, width, height, 24, 0);
	std::vector<unsigned char> body((std::size_t)width * height * 3);
	unsigned char *out = body.data();
	// Descriptor 0 declares a bottom-left origin, so rows are taken from the last to the first.
	for (int y = height - 1; y >= 0; y--)
	{
		for (int x = 0; x < width; x++, out += 3)
		{
			std::uint8_t red, green, blue, alpha;
			get_pixel_colour(x, y, &red, &green, &blue, &alpha);
			out[0] = blue;
			out[1] = green;
			out[2] = red;
		}
	}
	if (!write_tga_file(path, header, body))
		report_fatal_error("Error writing file %s (%s)", path, get_file_path_on_disk(path).c_str());
}

// A screenshot of the top row first.
static int write_top_down_tga_file(const char *path, int width, int height, const std::vector<unsigned char> &pixels)
{
	unsigned char header[TGA_HEADER_SIZE];
	write_tga_header(header, 0, 2, 0, width, height, 24, 0x20);
	return write_tga_file(path, header, pixels);
}

int save_main_screen_as_tga(const char *path, const char *thumbnail_path)
{
	screen *s = main_screen;
	// Remembers whether this call took the lock, so a screen the caller had already locked stays
	// locked afterwards.
	int locked_here = !s->locked && lock_screen(s);
	if (!s->locked)
		return 0;
	int width = s->width, height = s->height;
	std::vector<unsigned char> pixels((std::size_t)width * height * 3);
	for (int y = 0; y < height; y++)
	{
		// The pitch counts bytes and may differ from width x 2, so the row is found through a byte
		// pointer before being read as 16-bit pixels.
		const std::uint16_t *row = reinterpret_cast<const std::uint16_t *>(reinterpret_cast<const std::uint8_t *>(s->data) + (std::ptrdiff_t)y * s->pitch);
		unsigned char *out = &pixels[(std::size_t)y * width * 3];
		for (int x = 0; x < width; x++, out += 3)
		{
			colour c = convert_pixel_to_colour(row[x]);
			out[0] = c.blue;
			out[1] = c.green;
			out[2] = c.red;
		}
	}
	if (locked_here)
		unlock_screen(s);

	int written = write_top_down_tga_file(path, width, height, pixels);
	if (width == 640 && height == 480)
	{
		// Thumbnail pixel (x, y) copies screen pixel (4x, 4y) without averaging; the last one,
		// (159, 119), comes from (636, 476).
		std::vector<unsigned char> thumbnail(160 * 120 * 3);
		for (int y = 0; y < 120; y++)
			for (int x = 0; x < 160; x++)
				std::memcpy(&thumbnail[((std::size_t)y * 160 + x) * 3], &pixels[((std::size_t)y * 4 * width + x * 4) * 3], 3);
		// The write stands before && so that the thumbnail is still attempted when the full
		// picture failed.
		written = write_top_down_tga_file(thumbnail_path, 160, 120, thumbnail) && written;
	}
	return written;
}
