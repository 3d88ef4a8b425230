// Textures of the rasterizer: 16-bit texels as the game writes them, kept beside an
// expanded copy that the filters read.

#include <algorithm>
#include <cstdlib>

#include "engine/platform/raster/raster_internal.h"
#include "engine/platform/platform.h"

// Each texture level is kept as the 16-bit texels the caller writes, as a 32-bit ARGB copy and,
// where both sides are powers of two, as a second ARGB copy with a repeated border. A texture is
// created, filled through raster_get_texture_texels, then passed to raster_texture_changed, which
// waits for the rasterizer and rebuilds the copies of every level. One counter, shared by all
// textures, gives a fresh version number at each creation and change.
const char *raster_texel_format_names[NUM_RASTER_TEXEL_FORMATS + 1] =
{
	"RASTER_TEXEL_565",
	"RASTER_TEXEL_1555",
	"RASTER_TEXEL_4444",
	"NUM_RASTER_TEXEL_FORMATS",
};

// The top bits are repeated in the empty low bits, so the full range is reached: 31 gives 248 | 7
// = 255, 16 gives 128 | 4 = 132, and 0 stays 0.
static int expand5(int v) { return (v << 3) | (v >> 2); }
static int expand6(int v) { return (v << 2) | (v >> 4); }

// Packs alpha into the top byte, then red, green and blue: the 565 texel 0xF800 becomes
// 0xFFFF0000.
static inline std::uint32_t convert_texel(int format, std::uint16_t t)
{
	int a, r, g, b;
	switch (format)
	{
		case RASTER_TEXEL_565:
			a = 255;
			r = expand5(t >> 11);
			g = expand6((t >> 5) & 63);
			b = expand5(t & 31);
			break;
		case RASTER_TEXEL_1555:
			// One bit of alpha is either clear or opaque, and the colour is kept even when clear:
			// 0x7FFF becomes 0x00FFFFFF.
			a = (t & 0x8000) ? 255 : 0;
			r = expand5((t >> 10) & 31);
			g = expand5((t >> 5) & 31);
			b = expand5(t & 31);
			break;
		default:
			// Multiplying by 17 repeats the four bits in both halves of the byte: 8 gives 136
			// (0x88), 15 gives 255.
			a = ((t >> 12) & 15) * 17;
			r = ((t >> 8) & 15) * 17;
			g = ((t >> 4) & 15) * 17;
			b = (t & 15) * 17;
			break;
	}
	return (std::uint32_t)a << 24 | (std::uint32_t)r << 16 | (std::uint32_t)g << 8 | (std::uint32_t)b;
}

std::uint32_t raster_convert_texel(int format, std::uint16_t t) { return convert_texel(format, t); }

// Incremented before use, so the first texture gets version 1.
static std::uint32_t texture_versions;

// n & (n - 1) clears the lowest set bit: 64 leaves 0, 48 leaves 32.
static bool power_of_two(int n) { return n > 0 && (n & (n - 1)) == 0; }

raster_texture *raster_create_texture(int format, int width, int height, int levels)
{
	if (format < 0 || format >= NUM_RASTER_TEXEL_FORMATS)
		platform_report_fatal("RASTER: invalid texel format %d", format);
	if (width < 1 || height < 1 || width > RASTER_MAX_TEXTURE_SIZE || height > RASTER_MAX_TEXTURE_SIZE)
		platform_report_fatal("RASTER: invalid texture size %d x %d", width, height);
	if (levels < 1 || levels > RASTER_MAX_TEXTURE_LEVELS)
		platform_report_fatal("RASTER: invalid texture level count %d", levels);
	auto *texture = new raster_texture;
	texture->format = format;
	texture->level_count = levels;
	texture->version = ++texture_versions;
	texture->expanded = false;
	int w = width, h = height;
	for (int i = 0; i < levels; i++)
	{
		raster_texture_level &l = texture->levels[i];
		l.width = w;
		l.height = h;
		// A width of 64 gives the mask 63, and a width of 1 gives 0. The -1 marks a side that
		// can't be wrapped by masking, which is why the test below is for >= 0.
		l.width_mask = power_of_two(w) ? w - 1 : -1;
		l.height_mask = power_of_two(h) ? h - 1 : -1;
		// The game writes every texel before it draws: only the 16-bit copy starts as zero,
		// and calloc gives large blocks as fresh zero pages. The expanded copies are made at
		// the first change or use.
		l.texels.reset(static_cast<std::uint16_t *>(std::calloc((size_t)w * h, sizeof(std::uint16_t))));
		if (!l.texels)
			platform_report_fatal("RASTER: out of memory for a %d x %d texture", w, h);
		// One texel more: clamped bilinear spans read the last texel with its right neighbour.
		l.argb.reset(new std::uint32_t[(size_t)w * h + 1]);
		// expand_level never writes this extra texel, so it is set here once.
		l.argb[(size_t)w * h] = 0;
		if (l.width_mask >= 0 && l.height_mask >= 0)
			l.argb_padded.reset(new std::uint32_t[(size_t)(w + 1) * (h + 1)]);
		// Halves round down and stop at 1: 8 x 2 is followed by 4 x 1, 2 x 1 and 1 x 1.
		w = std::max(1, w / 2);
		h = std::max(1, h / 2);
	}
	return texture;
}

void raster_destroy_texture(raster_texture *texture)
{
	if (!texture)
		return;
	// A primitive still waiting may read it.
	raster_finish();
	// Has to come before the delete, while the pointer still names a live texture.
	raster_forget_texture(texture);
	delete texture;
}

// The texture keeps ownership of the returned memory. Writing to it leaves the ARGB copies as they
// were until raster_texture_changed is called.
std::uint16_t *raster_get_texture_texels(raster_texture *texture, int level, int *pitch_in_texels)
{
	if (level < 0 || level >= texture->level_count)
		platform_report_fatal("RASTER: texture level %d of %d", level, texture->level_count);
	if (pitch_in_texels)
		*pitch_in_texels = texture->levels[level].width;
	return texture->levels[level].texels.get();
}

namespace
{
// One row of texels expanded, the format fixed so that the loop has no branch.
template <int FORMAT>
void expand_row(const std::uint16_t *from, std::uint32_t *to, int n)
{
	for (int i = 0; i < n; i++)
		to[i] = convert_texel(FORMAT, from[i]);
}

void expand_level(int format, raster_texture_level &l)
{
	for (int y = 0; y < l.height; y++)
	{
		const std::uint16_t *from = l.texels.get() + (size_t)y * l.width;
		std::uint32_t *to = l.argb.get() + (size_t)y * l.width;
		switch (format)
		{
			case RASTER_TEXEL_565: expand_row<RASTER_TEXEL_565>(from, to, l.width); break;
			case RASTER_TEXEL_1555: expand_row<RASTER_TEXEL_1555>(from, to, l.width); break;
			default: expand_row<RASTER_TEXEL_4444>(from, to, l.width); break;
		}
		if (l.argb_padded)
		{
			// Padded rows are one texel longer, and the extra one repeats column 0, so the right
			// neighbour of the last texel is found without wrapping. The XOR flips the top bit of
			// each channel, which moves 0..255 to -128..127 when read as signed bytes.
			std::uint32_t *padded = l.argb_padded.get() + (size_t)y * (l.width + 1);
			for (int x = 0; x < l.width; x++)
				padded[x] = to[x] ^ 0x80808080u;
			padded[l.width] = to[0] ^ 0x80808080u;
		}
	}
	// Row 0 is repeated below the last row, its extra texel included, so the corner holds texel
	// (0, 0) too. Row 0 must be filled by then.
	if (l.argb_padded)
		std::copy(l.argb_padded.get(), l.argb_padded.get() + l.width + 1, l.argb_padded.get() + (size_t)l.height * (l.width + 1));
}
}

void raster_expand_texture(raster_texture *texture)
{
	for (int i = 0; i < texture->level_count; i++)
		expand_level(texture->format, texture->levels[i]);
	texture->expanded = true;
}

// The wait comes first because the copies are rewritten in place, and a waiting primitive may
// still read them.
void raster_texture_changed(raster_texture *texture)
{
	raster_finish();
	texture->version = ++texture_versions;
	raster_expand_texture(texture);
}

int raster_get_texture_format(const raster_texture *texture) { return texture->format; }
int raster_get_texture_level_count(const raster_texture *texture) { return texture->level_count; }
std::uint32_t raster_get_texture_version(const raster_texture *texture) { return texture->version; }

// A level out of range gives 0 here, where raster_get_texture_texels reports a fatal error.
int raster_get_texture_width(const raster_texture *texture, int level)
{
	return (level >= 0 && level < texture->level_count) ? texture->levels[level].width : 0;
}

int raster_get_texture_height(const raster_texture *texture, int level)
{
	return (level >= 0 && level < texture->level_count) ? texture->levels[level].height : 0;
}
