#include "engine/graphics/psd.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/system/memory.h"
#include "engine/graphics/colour.h"
#include "engine/graphics/graphics_file_bytes.h"
#include "engine/graphics/packbits.h"
#include "engine/graphics/screens.h"
#include "engine/system/fatal.h"
#include "engine/system/files.h"

psd_layer psd_layers[MAX_PSD_LAYERS];
int psd_layer_count;

namespace
{
// PSD's own limits; they also keep every buffer size inside an int.
const int PSD_MAX_SIZE = 30000;
const int PSD_MAX_CHANNELS = 56;
const std::int64_t PSD_MAX_BUFFER = 0x7fffffff;

struct psd_reader
{
	const unsigned char *start, *p, *end;
	const char *path;

	[[noreturn]] void fail(const char *fault) const
	{
		report_fatal_error("Invalid photoshop psd file %s: %s", path, fault);
	}
	std::size_t left(void) const { return (std::size_t)(end - p); }
	void need(std::uint64_t n) const
	{
		if (n > left())
			fail("the file ends early");
	}
	void skip(std::uint64_t n) { need(n); p += n; }
	std::uint32_t u32(void)
	{
		need(4);
		std::uint32_t v = ((std::uint32_t)p[0] << 24) | ((std::uint32_t)p[1] << 16) | ((std::uint32_t)p[2] << 8) | p[3];
		p += 4;
		return v;
	}
	std::int32_t s32(void) { return (std::int32_t)u32(); }
	int word(void)
	{
		need(2);
		int v = (std::int16_t)(std::uint16_t)((p[0] << 8) | p[1]);
		p += 2;
		return v;
	}
	int byte(void) { need(1); return *p++; }
};

// The fewest bytes a layer channel of rows x columns can take after its compression
// word: raw rows, or PackBits row counts and a header and a byte for every 128 bytes.
std::uint64_t get_least_psd_channel_length(int rows, int columns)
{
	const std::uint64_t packed = 2 + ((std::uint64_t)columns + 127) / 128 * 2;
	return 2 + (std::uint64_t)rows * std::min<std::uint64_t>((std::uint64_t)columns, packed);
}

void free_psd_layer_pixels(void)
{
	for (psd_layer &layer : psd_layers)
	{
		if (layer.pixels)
			free_memory(layer.pixels);
		layer.pixels = nullptr;
	}
}

// Decodes rows of one channel into every step-th byte of out, packed or raw.
void read_psd_channel_rows(psd_reader &r, const unsigned char *limit, int compression, int rows, int columns, unsigned char *out, std::size_t row_stride, int step)
{
	for (int row = 0; row < rows; row++)
	{
		unsigned char *destination = out + (std::size_t)row * row_stride;
		if (compression == 1)
		{
			if (!decode_packbits_row(&r.p, limit, destination, columns, step))
				r.fail("packed data runs past its row or its channel");
		}
		else
		{
			if ((std::size_t)(limit - r.p) < (std::size_t)columns)
				r.fail("raw data runs past its channel");
			for (int x = 0; x < columns; x++)
				destination[(std::size_t)x * step] = r.p[x];
			r.p += columns;
		}
	}
}

struct layer_record
{
	int top, left, bottom, right;
	std::vector<psd_layer_channel> channels;
};

void read_psd_layers(psd_reader &r, int rows, int columns)
{
	std::uint32_t section_length = r.u32();
	if (section_length == 0)
		return;
	r.need(section_length);
	const unsigned char *section_end = r.p + section_length;
	psd_reader section = r;
	section.end = section_end;

	section.u32();   // layer info length
	int count = std::abs(section.word());

	std::vector<layer_record> records((std::size_t)count);
	for (int i = 0; i < count; i++)
	{
		layer_record &record = records[(std::size_t)i];
		record.top = section.s32();
		record.left = section.s32();
		record.bottom = section.s32();
		record.right = section.s32();
		int channel_count = section.word();
		if (channel_count < 0 || channel_count > MAX_PSD_LAYER_CHANNELS)
			section.fail("a layer has more channels than a layer record holds");
		for (int c = 0; c < channel_count; c++)
		{
			psd_layer_channel channel;
			channel.id = section.word();
			std::uint32_t length = section.u32();
			if (length > PSD_MAX_BUFFER)
				section.fail("a layer channel is too long");
			channel.data_length = (int)length;
			record.channels.push_back(channel);
		}
		section.need(4);
		if (std::memcmp(section.p, "8BIM", 4) != 0)
			report_fatal_error("File not a photoshop multi-layered psd format: %s", r.path);
		section.skip(4 + 4 + 4);
		std::int64_t extra = section.u32();
		std::int64_t mask_length = section.u32();
		section.skip((std::uint64_t)mask_length);
		std::int64_t blend_length = section.u32();
		section.skip((std::uint64_t)blend_length);
		int name_length = section.byte();
		int padded = ((name_length + 1 + 3) & ~3) - 1;   // the padding is read into the name
		char name[256] = {};
		section.need((std::uint64_t)padded);
		std::memcpy(name, section.p, (std::size_t)padded);
		section.p += padded;
		if (extra - mask_length - blend_length - 8 != padded + 1)
			report_fatal_error("Extra data field in layer is too long: %s", r.path);
		if ((std::int64_t)record.bottom - record.top != rows || (std::int64_t)record.right - record.left != columns)
			report_fatal_error("Layer not same size as main image: ( %d, %d ) -> ( %d, %d ), ( %s ) - %s",
				record.top, record.left, record.bottom, record.right, name, r.path);
		if (i < MAX_PSD_LAYERS)
		{
			psd_layer &layer = psd_layers[i];
			std::memcpy(layer.name, name, sizeof(layer.name));
			layer.top = record.top;
			layer.left = record.left;
			layer.bottom = record.bottom;
			layer.right = record.right;
			layer.channel_count = channel_count;
			layer.colour_channel_count = 0;
			for (int c = 0; c < channel_count; c++)
			{
				layer.channels[c] = record.channels[(std::size_t)c];
				if (record.channels[(std::size_t)c].id >= 0)
					layer.colour_channel_count++;
			}
		}
	}
	psd_layer_count = count < MAX_PSD_LAYERS ? count : MAX_PSD_LAYERS;

	// Channel data; layers past the table's 16 are read over and dropped.
	for (int i = 0; i < count; i++)
	{
		psd_layer *layer = i < MAX_PSD_LAYERS ? &psd_layers[i] : nullptr;
		if (layer && layer->colour_channel_count > 0)
		{
			if ((std::int64_t)rows * columns * layer->colour_channel_count > PSD_MAX_BUFFER)
				section.fail("a layer is too large");
			// the file must hold the channels' data before pixels are made for it
			std::uint64_t data_length = 0;
			for (const psd_layer_channel &channel : records[(std::size_t)i].channels)
			{
				if (channel.id >= 0 && (std::uint64_t)channel.data_length < get_least_psd_channel_length(rows, columns))
					section.fail("a layer channel is shorter than its rows");
				data_length += (std::uint64_t)channel.data_length;
			}
			section.need(data_length);
			layer->pixels = static_cast<unsigned char *>(allocate_memory(rows * columns * layer->colour_channel_count));
			std::memset(layer->pixels, 0, (std::size_t)rows * columns * layer->colour_channel_count);
		}
		for (const psd_layer_channel &channel : records[(std::size_t)i].channels)
		{
			section.need((std::uint64_t)channel.data_length);
			const unsigned char *channel_end = section.p + channel.data_length;
			if (layer && channel.id >= 0)
			{
				if (channel.id >= layer->colour_channel_count)
					section.fail("a layer channel id is past the layer's colour channels");
				psd_reader data = section;
				data.end = channel_end;
				int compression = data.word();
				if (compression != 0 && compression != 1)
					data.fail("unsupported layer compression");
				if (compression == 1)
					data.skip((std::uint64_t)rows * 2);
				int cc = layer->colour_channel_count;
				read_psd_channel_rows(data, channel_end, compression, rows, columns, layer->pixels + channel.id, (std::size_t)columns * cc, cc);
			}
			section.p = channel_end;
		}
	}
	r.p = section_end;
}
}

void reset_psd_layers(void)
{
	for (psd_layer &layer : psd_layers)
		layer.pixels = nullptr;
	psd_layer_count = 0;
}

unsigned char *load_psd_file(const char *path, int *width, int *height, int *channels)
{
	free_psd_layer_pixels();
	psd_layer_count = 0;

	std::vector<unsigned char> bytes = read_graphics_file_bytes(path);

	psd_reader r{bytes.data(), bytes.data(), bytes.data() + bytes.size(), path};
	if (r.left() < 4 || std::memcmp(r.p, "8BPS", 4) != 0)
		report_fatal_error("File not a photoshop psd format: %s", path);
	r.skip(4);
	if (r.word() != 1)
		report_fatal_error("File not correct photoshop version: %s", path);
	r.skip(6);
	int channel_count = r.word();
	std::uint32_t rows = r.u32();
	std::uint32_t columns = r.u32();
	int depth = r.word();
	int mode = r.word();
	if (depth != 8)
		report_fatal_error("Unsupported number of bits per channel: %s", path);
	if (mode != PSD_MODE_RGB && mode != PSD_MODE_GREYSCALE)
		report_fatal_error("Unsupported image mode: %s", path);
	if (channel_count < 1 || channel_count > PSD_MAX_CHANNELS)
		r.fail("bad channel count");
	if (rows < 1 || rows > (std::uint32_t)PSD_MAX_SIZE || columns < 1 || columns > (std::uint32_t)PSD_MAX_SIZE)
		r.fail("bad image size");
	if ((std::int64_t)rows * columns * channel_count > PSD_MAX_BUFFER)
		r.fail("the image is too large");

	r.skip(r.u32());   // colour mode data
	r.skip(r.u32());   // image resources
	read_psd_layers(r, (int)rows, (int)columns);

	int compression = r.word();
	if (compression != 0 && compression != 1)
		r.fail("unsupported image compression");
	// as for the layers: what the header claims must fit in the file before it is made
	const std::uint64_t least_row = compression == 1 ? 2 + ((std::uint64_t)columns + 127) / 128 * 2 : columns;
	r.need(least_row * rows * (std::uint64_t)channel_count);
	std::size_t size = (std::size_t)rows * columns * channel_count;
	unsigned char *pixels = static_cast<unsigned char *>(allocate_memory((int)size));
	// the buffer is freed when a fatal error leaves (tests go on after one)
	struct buffer_guard { unsigned char *p; ~buffer_guard() { if (p) free_memory(p); } } guard{pixels};
	if (compression == 1)
		r.skip((std::uint64_t)rows * channel_count * 2);
	for (int c = 0; c < channel_count; c++)
		read_psd_channel_rows(r, r.end, compression, (int)rows, (int)columns, pixels + c, (std::size_t)columns * channel_count, channel_count);
	guard.p = nullptr;
	*width = (int)columns;
	*height = (int)rows;
	*channels = channel_count;
	return pixels;
}

namespace
{
void put_be(std::vector<unsigned char> &out, std::uint32_t value, int bytes)
{
	for (int i = bytes - 1; i >= 0; i--)
		out.push_back((unsigned char)(value >> (8 * i)));
}

// A merged image of PackBits rows; row(channel, y, out) gives each row's bytes.
template <typename ROW>
std::vector<unsigned char> make_psd_image(int width, int height, int channels, int mode, ROW row)
{
	std::vector<unsigned char> out;
	out.insert(out.end(), {'8', 'B', 'P', 'S'});
	put_be(out, 1, 2);
	out.insert(out.end(), 6, 0);   // reserved
	put_be(out, (std::uint32_t)channels, 2);
	put_be(out, (std::uint32_t)height, 4);
	put_be(out, (std::uint32_t)width, 4);
	put_be(out, 8, 2);
	put_be(out, (std::uint32_t)mode, 2);
	put_be(out, 0, 4);   // colour mode data
	put_be(out, 0, 4);   // image resources
	put_be(out, 0, 4);   // layers and masks
	put_be(out, 1, 2);   // PackBits

	std::size_t counts = out.size();
	out.resize(counts + (std::size_t)height * channels * 2);
	std::vector<unsigned char> line((std::size_t)width);
	std::vector<unsigned char> packed((std::size_t)get_packbits_row_limit(width));
	for (int c = 0; c < channels; c++)
		for (int y = 0; y < height; y++)
		{
			row(c, y, line.data());
			int n = encode_packbits_row(line.data(), packed.data(), width);
			out.insert(out.end(), packed.begin(), packed.begin() + n);
			std::size_t at = counts + ((std::size_t)c * height + y) * 2;
			out[at] = (unsigned char)(n >> 8);
			out[at + 1] = (unsigned char)n;
		}
	return out;
}

void write_psd_file(const char *path, const std::vector<unsigned char> &out)
{
	// a file that cannot be made at all fails as an opening does
	if (!check_file_replaceable(path))
		report_fatal_error("Error opening file for writing: %s (%s)", path, get_file_path_on_disk(path).c_str());
	if (!replace_file(path, out.data(), out.size(), 0))
		report_fatal_error("Error writing file %s (%s)", path, get_file_path_on_disk(path).c_str());
}
}

void save_psd_greyscale_file(const char *path, int width, int height, int pitch, const unsigned char *data)
{
	write_psd_file(path, make_psd_image(width, height, 1, PSD_MODE_GREYSCALE, [&](int, int y, unsigned char *line)
	{
		std::memcpy(line, data + (std::size_t)y * pitch, (std::size_t)width);
	}));
}

std::vector<unsigned char> make_psd_channels_file(int width, int height, int channels, const unsigned char *data)
{
	int mode = channels >= 3 ? PSD_MODE_RGB : PSD_MODE_GREYSCALE;
	return make_psd_image(width, height, channels, mode, [&](int c, int y, unsigned char *line)
	{
		const unsigned char *p = data + (std::size_t)y * width * channels + c;
		for (int x = 0; x < width; x++)
			line[x] = p[(std::size_t)x * channels];
	});
}

void save_psd_channels_file(const char *path, int width, int height, int channels, const unsigned char *data)
{
	write_psd_file(path, make_psd_channels_file(width, height, channels, data));
}

void save_psd_rgb_file(const char *path, int width, int height, int pitch, const std::uint16_t *pixels)
{
	write_psd_file(path, make_psd_image(width, height, 3, PSD_MODE_RGB, [&](int c, int y, unsigned char *line)
	{
		const std::uint16_t *row = reinterpret_cast<const std::uint16_t *>(reinterpret_cast<const std::uint8_t *>(pixels) + (std::ptrdiff_t)y * pitch);
		for (int x = 0; x < width; x++)
		{
			std::uint32_t value = get_colour_value(convert_pixel_to_colour(row[x]));
			line[x] = (unsigned char)(value >> (8 * c));
		}
	}));
}

void save_main_screen_as_psd(const char *path)
{
	screen *s = main_screen;
	int locked_here = !s->locked && lock_screen(s);
	if (!s->locked)
		return;
	save_psd_rgb_file(path, s->width, s->height, s->pitch, s->data);
	if (locked_here)
		unlock_screen(s);
}
