/*
 * Turns TGA and PSD images into the four converted formats, checks converted files and draws them
 * into 16-bit screens. A converter number picks a row of convert_tools, and that row steers the
 * prepare, make and write steps: prepare reads the source and copies the active masks, make builds
 * the bytes from that alone, and write stores them. The drawers named _into take any destination
 * and trust the graphic's own numbers, so a loaded file has to pass check_converted_graphic_size
 * first. The drawers without that suffix fetch the active screen, which must be locked, and pass
 * it on.
 */
#include "engine/graphics/convert_graphics_formats.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/system/byte_reader.h"
#include "engine/system/memory.h"
#include "engine/graphics/psd.h"
#include "engine/graphics/2d_draw.h"
#include "engine/graphics/colour.h"
#include "engine/graphics/screens.h"
#include "engine/graphics/tga.h"
#include "engine/system/fatal.h"
#include "engine/system/files.h"

// put_word writes header words low byte first, while pixels and rle words are copied with memcpy
// in the machine's own order. The two agree only on a little-endian machine.
static_assert(std::endian::native == std::endian::little, "converted graphics are copied as little-endian words");

const char *const graphics_converter_type_names[NUM_GRAPHICS_CONVERTER_TYPES + 1] =
{
	"CONVERT_TGA_TO_ALPHA_MASK",
	"CONVERT_TGA_TO_RGB",
	"CONVERT_TGA_TO_RGB_ALPHA",
	"CONVERT_TGA_TO_RLE",
	"CONVERT_PSD_TO_ALPHA_MASK",
	"CONVERT_PSD_TO_RGB",
	"CONVERT_PSD_TO_RGB_ALPHA",
	"CONVERT_PSD_TO_RLE",
	"CONVERT_AND_DITHER_PSD_TO_RGB",
	"CONVERT_AND_DITHER_PSD_TO_RGB_ALPHA",
	"CONVERT_AND_DITHER_PSD_TO_RLE",
	"NUM_GRAPHICS_CONVERTER_TYPES",
};

const char *const converted_graphic_format_names[NUM_CONVERTED_GRAPHIC_FORMATS + 1] =
{
	"CONVERTED_ALPHA_MASK",
	"CONVERTED_RGB",
	"CONVERTED_RGB_ALPHA",
	"CONVERTED_RLE",
	"NUM_CONVERTED_GRAPHIC_FORMATS",
};

// Indexed by graphics_converter_type, so the order must follow that enum, as must the order of the
// names above and of convert_tools below.
const graphics_converter_function graphics_converter_functions[NUM_GRAPHICS_CONVERTER_TYPES] =
{
	convert_tga_to_alpha_mask,
	convert_tga_to_rgb,
	convert_tga_to_rgb_alpha,
	convert_tga_to_rle,
	convert_psd_to_alpha_mask,
	convert_psd_to_rgb,
	convert_psd_to_rgb_alpha,
	convert_psd_to_rle,
	convert_and_dither_psd_to_rgb,
	convert_and_dither_psd_to_rgb_alpha,
	convert_and_dither_psd_to_rle,
};

////////////////////////////////////////////////////////////////////////////////
// The formats
////////////////////////////////////////////////////////////////////////////////

static void put_word(std::vector<std::uint8_t> &out, unsigned value)
{
	// Two bytes are kept, so a width or height has to be below 65536.
	out.push_back((std::uint8_t)(value & 0xff));
	out.push_back((std::uint8_t)(value >> 8));
}

static void put_pixels(std::vector<std::uint8_t> &out, const std::uint16_t *pixels, std::size_t count)
{
	// The old length is kept as an offset because resize may move the storage; a pointer taken
	// before it could dangle.
	std::size_t at = out.size();
	out.resize(at + count * 2);
	std::memcpy(out.data() + at, pixels, count * 2);
}

// A 2 x 2 graphic takes 4 header bytes and 4 * 2 pixel bytes, 12 in all.
std::vector<std::uint8_t> make_rgb_graphic(int width, int height, const std::uint16_t *pixels)
{
	std::vector<std::uint8_t> out;
	out.reserve(4 + (std::size_t)width * height * 2);
	put_word(out, (unsigned)width);
	put_word(out, (unsigned)height);
	put_pixels(out, pixels, (std::size_t)width * height);
	return out;
}

// Appends one alpha byte per pixel to a finished rgb graphic, so the rgb readers work on it
// unchanged. With a stride of 4, alpha must point at the first pixel's fourth byte, and every
// fourth byte from there is taken.
std::vector<std::uint8_t> make_rgb_alpha_graphic(int width, int height, const std::uint16_t *pixels, const std::uint8_t *alpha, int alpha_stride)
{
	std::vector<std::uint8_t> out = make_rgb_graphic(width, height, pixels);
	std::size_t count = (std::size_t)width * height;
	out.reserve(out.size() + count);
	for (std::size_t i = 0; i < count; i++)
		out.push_back(alpha[i * alpha_stride]);
	return out;
}

std::vector<std::uint8_t> make_alpha_mask_graphic(int width, int height, const std::uint8_t *alpha, int alpha_stride)
{
	std::vector<std::uint8_t> out;
	std::size_t count = (std::size_t)width * height;
	out.reserve(4 + count);
	put_word(out, (unsigned)width);
	put_word(out, (unsigned)height);
	for (std::size_t i = 0; i < count; i++)
		out.push_back(alpha[i * alpha_stride]);
	return out;
}

// Scans each row for runs of alpha 0. A row y = 2 of width 6 that is opaque at x = 1, 2 and 5
// becomes the words 1, 2, 4, two pixels, 4, 2, one pixel, 0xFFFF: the first x, the row, a span of
// 4 bytes, a gap of (5 - 3) * 2 bytes, a span of 2 bytes and the row's end.
std::vector<std::uint8_t> make_rle_graphic(int width, int height, const std::uint16_t *pixels, const std::uint8_t *alpha, int alpha_stride)
{
	std::vector<std::uint16_t> words;
	// Reserves the worst case, so the vector does not have to grow while the spans are added.
	words.reserve(get_rle_graphic_word_limit(width, height));
	for (int y = 0; y < height; y++)
	{
		const std::uint16_t *row = pixels + (std::size_t)y * width;
		const std::uint8_t *row_alpha = alpha + (std::size_t)y * width * alpha_stride;
		int start = -1;
		// Stays -1 until the row's first span closes. That decides whether a span is led by its x
		// and row or by a gap, and whether the row needs an end marker; a row with no opaque pixel
		// leaves no words at all.
		int previous_end = -1;
		// x == width acts as a clear pixel that closes an open span
		for (int x = 0; x <= width; x++)
		{
			bool opaque = x < width && row_alpha[(std::size_t)x * alpha_stride] == 0;
			if (opaque)
			{
				if (start < 0)
					start = x;
				continue;
			}
			if (start < 0)
				continue;
			if (previous_end < 0)
			{
				words.push_back((std::uint16_t)start);
				words.push_back((std::uint16_t)y);
			}
			else
				words.push_back((std::uint16_t)((start - previous_end) * 2));
			// Lengths and gaps are doubled pixel counts and therefore even, so neither can be
			// mistaken for the odd RLE_END.
			words.push_back((std::uint16_t)((x - start) * 2));
			words.insert(words.end(), row + start, row + x);
			previous_end = x;
			start = -1;
		}
		if (previous_end >= 0)
			words.push_back(RLE_END);
	}
	// Stands where the next row's x would be. A wholly clear image consists of this single word.
	words.push_back(RLE_END);

	std::vector<std::uint8_t> out(words.size() * 2);
	std::memcpy(out.data(), words.data(), out.size());
	return out;
}

// Walks the spans as draw_rle_graphic_into does, without drawing.
static bool check_rle_graphic_size(const std::uint8_t *bytes, std::int64_t size)
{
	if (size % 2 != 0)
		return false;
	const std::int64_t words = size / 2;
	std::int64_t at = 0;
	// Reads one word and steps past it without a bounds test of its own, so each call has to
	// follow a comparison of at with words.
	auto word = [&](void) { unsigned w = load_le_uint16(bytes + at * 2); at++; return w; };
	for (;;)
	{
		if (at >= words)
			return false;
		// The position is already past the marker here, so equality means that it was the last
		// word; anything left over fails the check.
		if (word() == RLE_END)
			return at == words;
		if (at >= words)
			return false;
		word();   // the row
		for (;;)
		{
			if (at >= words)
				return false;
			const unsigned length = word();
			// The length is in bytes: an odd one cannot hold whole pixels, and half of it must not
			// exceed the words that remain.
			if (length % 2 != 0 || length / 2 > words - at)
				return false;
			at += length / 2;
			if (at >= words)
				return false;
			// Any other value is the gap to the next span, so the loop goes on to read that span's
			// length. The gap itself is not limited here, because an rle graphic stores no width
			// to compare it with.
			if (word() == RLE_END)
				break;
		}
	}
}

int check_converted_graphic_size(const void *graphic, std::int64_t size, converted_graphic_format format)
{
	const std::uint8_t *bytes = static_cast<const std::uint8_t *>(graphic);
	// A null graphic or a negative size counts as not whole, so the result of a failed load can be
	// passed straight in.
	if (!bytes || size < 0)
		return 0;
	// Has to come before the header is read, since an rle graphic starts with its first span and
	// not with a width and height.
	if (format == CONVERTED_RLE)
		return check_rle_graphic_size(bytes, size);
	if (size < 4)
		return 0;
	// Worked out in 64 bits, because 65535 x 65535 pixels would overflow an int.
	const std::int64_t count = (std::int64_t)get_converted_graphic_width(graphic) * get_converted_graphic_height(graphic);
	const std::int64_t bytes_per_pixel = format == CONVERTED_ALPHA_MASK ? 1 : format == CONVERTED_RGB ? 2 : 3;
	// A 10 x 4 rgb_alpha graphic must be exactly 4 + 40 * 3 = 124 bytes; a longer file is refused
	// as well as a shorter one.
	return size == 4 + count * bytes_per_pixel;
}

int get_converted_graphic_width(const void *graphic)
{
	const std::uint8_t *p = static_cast<const std::uint8_t *>(graphic);
	return load_le_uint16(p);
}

int get_converted_graphic_height(const void *graphic)
{
	const std::uint8_t *p = static_cast<const std::uint8_t *>(graphic);
	return load_le_uint16(p + 2);
}

const std::uint16_t *get_rgb_graphic_pixels(const void *graphic)
{
	// Points into the graphic past its two header words and copies nothing, so the graphic must
	// outlive the pointer and be aligned for 16-bit reads.
	return reinterpret_cast<const std::uint16_t *>(static_cast<const std::uint8_t *>(graphic) + 4);
}

const std::uint8_t *get_rgb_alpha_graphic_alpha(const void *graphic)
{
	// The alpha bytes start after two bytes for each pixel. This holds for rgb_alpha graphics
	// only; in a plain rgb graphic the same address is its end.
	std::size_t count = (std::size_t)get_converted_graphic_width(graphic) * get_converted_graphic_height(graphic);
	return static_cast<const std::uint8_t *>(graphic) + 4 + count * 2;
}

const std::uint8_t *get_alpha_mask_graphic_bytes(const void *graphic)
{
	return static_cast<const std::uint8_t *>(graphic) + 4;
}

////////////////////////////////////////////////////////////////////////////////
// The convert tools
////////////////////////////////////////////////////////////////////////////////

namespace
{
// The destination is checked (a folder where it should go, a path the resolver refuses)
// before the conversion and written whole when complete, so that an interrupted
// conversion never leaves a file that looks converted.
void check_destination(const char *destination, const char *tool)
{
	if (!check_file_replaceable(destination))
		report_fatal_error("Unable to open file %s during %s", destination, tool);
}

// Frees a loader's buffer when the reader's scope ends, on every return path. Copying is deleted
// because two copies would free the same memory twice.
struct memory_buffer
{
	unsigned char *p;
	explicit memory_buffer(unsigned char *buffer) : p(buffer) {}
	~memory_buffer() { free_memory(p); }
	memory_buffer(const memory_buffer &) = delete;
	memory_buffer &operator=(const memory_buffer &) = delete;
};

// Gives rows top first and colours as red, green, blue, whatever the row order of the file.
converted_graphic_source read_tga_source(const char *path)
{
	converted_graphic_source image;
	int bits = 0;
	memory_buffer pixels(load_tga_file(path, &image.width, &image.height, &bits));
	image.channels = bits / 8;
	image.bytes.resize((std::size_t)image.width * image.height * image.channels);
	// A 16-bit file gives 2 channels here and an 8-bit one gives 1. Setting the count to 0 makes
	// check_channels refuse the image with the tool's own message.
	if (image.channels < 3)
	{
		image.channels = 0;   // the tools only take 24 and 32 bits
		return image;
	}
	std::size_t row_bytes = (std::size_t)image.width * image.channels;
	for (int y = 0; y < image.height; y++)
	{
		// stored bottom-up unless the file says it starts at the top
		int stored = tga_bottom_up ? image.height - 1 - y : y;
		// With a height of 3 and bottom-up storage, output row 0 comes from stored row 2 and
		// output row 2 from stored row 0.
		const std::uint8_t *in = pixels.p + (std::size_t)stored * row_bytes;
		std::uint8_t *out = image.bytes.data() + (std::size_t)y * row_bytes;
		for (int x = 0; x < image.width; x++, in += image.channels, out += image.channels)
		{
			// TGA stores blue first, so the first and third bytes change places.
			out[0] = in[2];
			out[1] = in[1];
			out[2] = in[0];
			if (image.channels == 4)
				out[3] = in[3];
		}
	}
	return image;
}

converted_graphic_source read_psd_source(const char *path)
{
	converted_graphic_source image;
	memory_buffer pixels(load_psd_file(path, &image.width, &image.height, &image.channels));
	// Copied as loaded, with no reordering, into a vector the image owns; the loader's buffer is
	// freed on return.
	image.bytes.assign(pixels.p, pixels.p + (std::size_t)image.width * image.height * image.channels);
	return image;
}

// Each pixel as convert_colour_to_pixel makes it: alpha as the format wants it (the
// source's for rgb_alpha, opaque for rle, none for rgb).
enum source_alpha_use { ALPHA_NONE, ALPHA_SOURCE, ALPHA_OPAQUE };

// Packs each pixel through the given masks and not through the global set. In 565, red 255, green
// 128, blue 0 gives 0xF800 | 0x0400 = 0xFC00. The alpha choice shows only when the masks have an
// alpha channel, as 565 has none.
std::vector<std::uint16_t> convert_source_pixels(const colour_mask_set &masks, const converted_graphic_source &image, source_alpha_use use)
{
	std::vector<std::uint16_t> pixels((std::size_t)image.width * image.height);
	const std::uint8_t *p = image.bytes.data();
	for (std::uint16_t &pixel : pixels)
	{
		int alpha = use == ALPHA_OPAQUE ? 0xff : use == ALPHA_SOURCE && image.channels == 4 ? p[3] : 0;
		pixel = convert_colour_to_pixel_with_masks(masks, make_colour(p[0], p[1], p[2], alpha));
		p += image.channels;
	}
	return pixels;
}

// Passes the channel count as the step between source pixels. No source_alpha_use reaches this
// path, so the dithered formats all get their pixels in the same way.
std::vector<std::uint16_t> dither_source_pixels(const colour_mask_set &masks, const converted_graphic_source &image)
{
	std::vector<std::uint16_t> pixels((std::size_t)image.width * image.height);
	dither_to_pixels_with_masks(masks, image.width, image.height, image.bytes.data(), image.channels, pixels.data());
	return pixels;
}

// Points at the first pixel's alpha, to be read with a stride of 4. It needs a four-channel image,
// which the table ensures: only the rgb tools allow three channels, and they do not call this.
const std::uint8_t *source_alpha(const converted_graphic_source &image)
{
	return image.bytes.data() + 3;
}

void check_channels(const converted_graphic_source &image, const char *path, bool three_allowed, const char *message)
{
	if (image.channels == 4 || (three_allowed && image.channels == 3))
		return;
	report_fatal_error(message, path);
}

// What one convert tool reads, checks and writes; the name is the one its errors give.
struct convert_tool
{
	const char *name;
	converted_graphic_source (*read)(const char *path);
	bool three_channels_allowed;
	// A format string with one %s, which check_channels fills with the source path.
	const char *channels_message;
	converted_graphic_format format;
	bool dither;
	bool destination_first;   // decides which fault is reported when both files fail
};

// One row per graphics_converter_type, in the order of the enum, because the converter number is
// the index.
const convert_tool convert_tools[NUM_GRAPHICS_CONVERTER_TYPES] =
{
	{"convert_tga_to_alpha_mask", read_tga_source, false, "%s must have 32 bits/pixel for convert_tga_to_alpha_mask", CONVERTED_ALPHA_MASK, false, true},
	{"convert_tga_to_rgb", read_tga_source, true, "%s must have either 24 or 32 bits/pixel for convert_tga_to_rgb", CONVERTED_RGB, false, true},
	{"convert_tga_to_rgb_alpha", read_tga_source, false, "%s must have 32 bits/pixel for convert_tga_to_rgb_alpha", CONVERTED_RGB_ALPHA, false, true},
	{"convert_tga_to_rle", read_tga_source, false, "%s must have 32 bits/pixel for convert_tga_to_rle", CONVERTED_RLE, false, false},
	{"convert_psd_to_alpha_mask", read_psd_source, false, "%s must have 4 channels/pixel for convert_psd_to_alpha_mask", CONVERTED_ALPHA_MASK, false, false},
	{"convert_psd_to_rgb", read_psd_source, true, "%s must have either 3 or 4 channels/pixel for convert_psd_to_rgb", CONVERTED_RGB, false, false},
	{"convert_psd_to_rgb_alpha", read_psd_source, false, "%s must have 4 channels/pixel for convert_psd_to_rgb_alpha", CONVERTED_RGB_ALPHA, false, false},
	{"convert_psd_to_rle", read_psd_source, false, "%s must have 4 channels/pixel for convert_psd_to_rle", CONVERTED_RLE, false, false},
	{"convert_and_dither_psd_to_rgb", read_psd_source, true, "%s must have either 3 or 4 channels/pixel for convert_psd_to_rgb", CONVERTED_RGB, true, false},
	{"convert_psd_to_rgb_alpha", read_psd_source, false, "%s must have 4 channels/pixel for convert_psd_to_rgb_alpha", CONVERTED_RGB_ALPHA, true, false},
	{"convert_psd_to_rle", read_psd_source, false, "%s must have 4 channels/pixel for convert_psd_to_rle", CONVERTED_RLE, true, false},
};

// The range test comes before the table is indexed, so a bad number ends in the fatal error.
const convert_tool &get_convert_tool(int converter)
{
	if (converter < 0 || converter >= NUM_GRAPHICS_CONVERTER_TYPES)
		report_fatal_error("Invalid graphics converter = %d", converter);
	return convert_tools[converter];
}

converted_graphic_source read_checked_source(const convert_tool &tool, const char *source)
{
	converted_graphic_source image = tool.read(source);
	check_channels(image, source, tool.three_channels_allowed, tool.channels_message);
	return image;
}

void run_convert_tool(int converter, const char *source, const char *destination)
{
	const prepared_graphic_conversion conversion = prepare_graphic_conversion(converter, source, destination);
	write_converted_graphic(destination, make_prepared_graphic(conversion));
}
}

prepared_graphic_conversion prepare_graphic_conversion(int converter, const char *source, const char *destination)
{
	const convert_tool &tool = get_convert_tool(converter);
	prepared_graphic_conversion conversion;
	conversion.converter = converter;
	// Kept by value, so a change of active screen between prepare and make does not alter the
	// pixels or race with a worker thread.
	conversion.masks = active_screen_masks;
	if (tool.destination_first)
		check_destination(destination, tool.name);
	// The channel check is part of this step, so an unsuitable source stops the tool before any
	// pixel is converted.
	conversion.source = read_checked_source(tool, source);
	if (!tool.destination_first)
		check_destination(destination, tool.name);
	return conversion;
}

std::vector<std::uint8_t> make_prepared_graphic(const prepared_graphic_conversion &conversion)
{
	const converted_graphic_source &image = conversion.source;
	// Indexed without a test, because prepare_graphic_conversion has already checked the number it
	// stored.
	const convert_tool &tool = convert_tools[conversion.converter];
	// An alpha mask holds no colours, so it is finished before any pixels are converted and does
	// not depend on the masks.
	if (tool.format == CONVERTED_ALPHA_MASK)
		return make_alpha_mask_graphic(image.width, image.height, source_alpha(image), 4);
	// An rle graphic holds only pixels that are drawn, so each is made opaque. An rgb_alpha pixel
	// takes the source's alpha byte and the graphic also carries that byte separately.
	source_alpha_use use = tool.format == CONVERTED_RGB ? ALPHA_NONE : tool.format == CONVERTED_RGB_ALPHA ? ALPHA_SOURCE : ALPHA_OPAQUE;
	std::vector<std::uint16_t> pixels = tool.dither ? dither_source_pixels(conversion.masks, image) : convert_source_pixels(conversion.masks, image, use);
	if (tool.format == CONVERTED_RGB)
		return make_rgb_graphic(image.width, image.height, pixels.data());
	if (tool.format == CONVERTED_RGB_ALPHA)
		return make_rgb_alpha_graphic(image.width, image.height, pixels.data(), source_alpha(image), 4);
	return make_rle_graphic(image.width, image.height, pixels.data(), source_alpha(image), 4);
}

void write_converted_graphic(const char *destination, const std::vector<std::uint8_t> &bytes)
{
	// The error gives both the name as passed and the path it stands for on disk.
	if (!replace_file(destination, bytes.data(), bytes.size(), 0))
		report_fatal_error("Error writing file %s (%s)", destination, get_file_path_on_disk(destination).c_str());
}

// These functions only supply their converter number, which gives each tool the plain two-argument
// form that graphics_converter_functions needs.
void convert_tga_to_alpha_mask(const char *source, const char *destination) { run_convert_tool(CONVERT_TGA_TO_ALPHA_MASK, source, destination); }
void convert_tga_to_rgb(const char *source, const char *destination) { run_convert_tool(CONVERT_TGA_TO_RGB, source, destination); }
void convert_tga_to_rgb_alpha(const char *source, const char *destination) { run_convert_tool(CONVERT_TGA_TO_RGB_ALPHA, source, destination); }
void convert_tga_to_rle(const char *source, const char *destination) { run_convert_tool(CONVERT_TGA_TO_RLE, source, destination); }
void convert_psd_to_alpha_mask(const char *source, const char *destination) { run_convert_tool(CONVERT_PSD_TO_ALPHA_MASK, source, destination); }
void convert_psd_to_rgb(const char *source, const char *destination) { run_convert_tool(CONVERT_PSD_TO_RGB, source, destination); }
void convert_psd_to_rgb_alpha(const char *source, const char *destination) { run_convert_tool(CONVERT_PSD_TO_RGB_ALPHA, source, destination); }
void convert_psd_to_rle(const char *source, const char *destination) { run_convert_tool(CONVERT_PSD_TO_RLE, source, destination); }
void convert_and_dither_psd_to_rgb(const char *source, const char *destination) { run_convert_tool(CONVERT_AND_DITHER_PSD_TO_RGB, source, destination); }
void convert_and_dither_psd_to_rgb_alpha(const char *source, const char *destination) { run_convert_tool(CONVERT_AND_DITHER_PSD_TO_RGB_ALPHA, source, destination); }
void convert_and_dither_psd_to_rle(const char *source, const char *destination) { run_convert_tool(CONVERT_AND_DITHER_PSD_TO_RLE, source, destination); }

////////////////////////////////////////////////////////////////////////////////
// The drawers
////////////////////////////////////////////////////////////////////////////////

static inline std::uint16_t *destination_row(const graphic_destination &screen, int y)
{
	// The step is made on a byte pointer because pitch is in bytes and may be larger than width *
	// 2. With a pitch of 1280, row 3 starts at byte 3840.
	return reinterpret_cast<std::uint16_t *>(reinterpret_cast<std::uint8_t *>(screen.pixels) + (std::ptrdiff_t)y * screen.pitch);
}

// Copies whole spans without clipping, so every span must fall inside the destination once x and y
// are added. The graphic must end in its marker, as nothing else stops the outer loop.
void draw_rle_graphic_into(const graphic_destination &screen, const void *graphic, int x, int y)
{
	const std::uint16_t *word = static_cast<const std::uint16_t *>(graphic);
	for (;;)
	{
		unsigned column = *word++;
		if (column == RLE_END)
			return;
		// The word after the first x is the row. Both are relative to the graphic's corner, so y
		// and x are added here once for the whole row.
		std::uint16_t *row = destination_row(screen, y + *word++) + x;
		for (;;)
		{
			unsigned count = *word++ / 2;
			std::memcpy(row + column, word, count * 2);
			word += count;
			// Gaps are measured from the end of the span before. In a row starting at x = 1 with a
			// 4-byte span, column moves to 3, and a gap of 4 bytes then takes it to 5.
			column += count;
			unsigned gap = *word++;
			if (gap == RLE_END)
				break;
			column += gap / 2;
		}
	}
}

// Does no clipping, so the whole graphic has to fit the destination at (x, y);
// draw_rgb_graphic_clipped_into handles the other cases.
void draw_rgb_graphic_into(const graphic_destination &screen, const void *graphic, int x, int y)
{
	int width = get_converted_graphic_width(graphic);
	int height = get_converted_graphic_height(graphic);
	const std::uint16_t *pixels = get_rgb_graphic_pixels(graphic);
	for (int row = 0; row < height; row++)
		std::memcpy(destination_row(screen, y + row) + x, pixels + (std::size_t)row * width, (std::size_t)width * 2);
}

namespace
{
// The part of a width x height image at (x, y) that lies on the screen.
struct clipped_area
{
	// The source pair is the first visible pixel within the image, and x, y is where that pixel
	// lands on the screen.
	int source_x, source_y, x, y, width, height;
};

// Cuts the rectangle to the screen with exclusive right and bottom edges. An image 30 wide at x =
// -10 on a 640-wide screen gives x1 = 0 and x2 = 20, so 20 columns are drawn from source column
// 10. It returns false, leaving area unset, when nothing is visible or the image is empty.
bool clip_to_screen(const graphic_destination &screen, int x, int y, int width, int height, clipped_area *area)
{
	int x1 = x < 0 ? 0 : x;
	int y1 = y < 0 ? 0 : y;
	int x2 = x + width < screen.width ? x + width : screen.width;
	int y2 = y + height < screen.height ? y + height : screen.height;
	if (x1 >= x2 || y1 >= y2)
		return false;
	*area = {x1 - x, y1 - y, x1, y1, x2 - x1, y2 - y1};
	return true;
}
}

void draw_rgb_graphic_clipped_into(const graphic_destination &screen, const void *graphic, int x, int y)
{
	int width = get_converted_graphic_width(graphic);
	clipped_area area;
	if (!clip_to_screen(screen, x, y, width, get_converted_graphic_height(graphic), &area))
		return;
	const std::uint16_t *pixels = get_rgb_graphic_pixels(graphic);
	// Source rows step by the graphic's full width although only area.width pixels are copied, so
	// the parts cut off at the sides are skipped.
	for (int row = 0; row < area.height; row++)
		std::memcpy(destination_row(screen, area.y + row) + area.x, pixels + (std::size_t)(area.source_y + row) * width + area.source_x, (std::size_t)area.width * 2);
}

void draw_rgb_graphic_centred_into(const graphic_destination &screen, const void *graphic, int x, int y)
{
	// The halves round down: a graphic 5 wide centred on x = 100 starts at 98.
	draw_rgb_graphic_clipped_into(screen, graphic, x - get_converted_graphic_width(graphic) / 2, y - get_converted_graphic_height(graphic) / 2);
}

// The mask is a bare array of bytes without a header, one for each pixel of the graphic and with
// the same width. A skip_value outside 0 to 255 matches no byte, so every visible pixel is drawn.
void draw_rgb_graphic_centred_masked_into(const graphic_destination &screen, const void *graphic, const std::uint8_t *mask, int skip_value, int x, int y)
{
	int width = get_converted_graphic_width(graphic);
	int height = get_converted_graphic_height(graphic);
	clipped_area area;
	if (!clip_to_screen(screen, x - width / 2, y - height / 2, width, height, &area))
		return;
	const std::uint16_t *pixels = get_rgb_graphic_pixels(graphic);
	for (int row = 0; row < area.height; row++)
	{
		// One index serves both mask and pixels, which is why their layouts have to match.
		std::size_t from = (std::size_t)(area.source_y + row) * width + area.source_x;
		std::uint16_t *out = destination_row(screen, area.y + row) + area.x;
		for (int i = 0; i < area.width; i++)
			if (mask[from + i] != skip_value)
				out[i] = pixels[from + i];
	}
}

// Copies the pixels whose mask byte passes keep, each changed by convert. Nothing is clipped, so
// the region must lie inside the graphic, the mask and the destination.
template <typename KEEP, typename CONVERT>
static void draw_region_by_mask(const graphic_destination &screen, const void *graphic, const void *alpha_mask, const graphic_region &region, KEEP keep, CONVERT convert)
{
	int width = get_converted_graphic_width(graphic);
	int mask_width = get_converted_graphic_width(alpha_mask);
	const std::uint16_t *pixels = get_rgb_graphic_pixels(graphic);
	const std::uint8_t *mask = get_alpha_mask_graphic_bytes(alpha_mask);
	for (int row = 0; row < region.height; row++)
	{
		const std::uint16_t *in = pixels + (std::size_t)(region.source_y + row) * width + region.source_x;
		// The mask is read at the same source position as the graphic but steps by its own width,
		// so the two images may differ in size.
		const std::uint8_t *m = mask + (std::size_t)(region.source_y + row) * mask_width + region.source_x;
		std::uint16_t *out = destination_row(screen, region.destination_y + row) + region.destination_x;
		for (int i = 0; i < region.width; i++)
			if (keep(m[i]))
				out[i] = convert(in[i]);
	}
}

void draw_rgb_graphic_region_by_mask_value_into(const graphic_destination &screen, const void *graphic, const void *alpha_mask, const graphic_region &region)
{
	// Compares with region.value, so one mask can mark several areas by number and a single one of
	// them is drawn.
	draw_region_by_mask(screen, graphic, alpha_mask, region, [&](std::uint8_t m) { return m == region.value; }, [](std::uint16_t p) { return p; });
}

void draw_rgb_graphic_region_by_alpha_mask_into(const graphic_destination &screen, const void *graphic, const void *alpha_mask, const graphic_region &region)
{
	// Any non-zero mask byte copies the pixel whole, without blending. This is the reverse of the
	// rle graphics, which keep the pixels whose alpha is 0.
	draw_region_by_mask(screen, graphic, alpha_mask, region, [](std::uint8_t m) { return m != 0; }, [](std::uint16_t p) { return p; });
}

////////////////////////////////////////////////////////////////////////////////
// The same into the locked active screen
////////////////////////////////////////////////////////////////////////////////

static graphic_destination get_active_screen_destination(void)
{
	screen *s = get_active_screen();
	// Pixels may be written only while the screen is locked. Its address and pitch are fetched
	// again for each draw and not kept between calls.
	ASSERT(s && s->locked);
	return {s->data, s->pitch, s->width, s->height};
}

void draw_rle_graphic(const void *graphic, int x, int y)
{
	draw_rle_graphic_into(get_active_screen_destination(), graphic, x, y);
}

void draw_rgb_graphic(const void *graphic, int x, int y)
{
	draw_rgb_graphic_into(get_active_screen_destination(), graphic, x, y);
}

void draw_rgb_graphic_clipped(const void *graphic, int x, int y)
{
	draw_rgb_graphic_clipped_into(get_active_screen_destination(), graphic, x, y);
}

void draw_rgb_graphic_centred(const void *graphic, int x, int y)
{
	draw_rgb_graphic_centred_into(get_active_screen_destination(), graphic, x, y);
}

void draw_rgb_graphic_centred_masked(const void *graphic, const std::uint8_t *mask, int skip_value, int x, int y)
{
	draw_rgb_graphic_centred_masked_into(get_active_screen_destination(), graphic, mask, skip_value, x, y);
}

void draw_rgb_graphic_region_by_mask_value(const void *graphic, const void *alpha_mask, const graphic_region &region)
{
	draw_rgb_graphic_region_by_mask_value_into(get_active_screen_destination(), graphic, alpha_mask, region);
}

void draw_rgb_graphic_region_by_alpha_mask(const void *graphic, const void *alpha_mask, const graphic_region &region)
{
	draw_rgb_graphic_region_by_alpha_mask_into(get_active_screen_destination(), graphic, alpha_mask, region);
}

void draw_converted_rgb_graphic_region_by_alpha_mask(const void *graphic, const void *alpha_mask, const graphic_region &region, screen *source_screen)
{
	// Must come before the drawing, because the conversion below reads these shared masks for each
	// pixel. They stay set to the source screen afterwards.
	set_conversion_screen_masks(source_screen);
	draw_region_by_mask(get_active_screen_destination(), graphic, alpha_mask, region, [](std::uint8_t m) { return m != 0; },
		[](std::uint16_t pixel)
		{
			colour c = convert_conversion_pixel_to_colour(pixel);
			// A source format without alpha bits reads back as alpha 0, so full alpha is set in
			// case the active format has them. Colours pass through 8 bits without filling the low
			// ones: a 5-bit green of 31 becomes 248, then 62 of 63 in 565.
			c.alpha = 0xff;
			return convert_colour_to_pixel(c);
		});
}
