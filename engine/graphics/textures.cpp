// System textures: formats per texture type, the records, texel access and conversion,
// screen textures and what the 3D device draws with.

#include "engine/graphics/textures.h"

#include <algorithm>
#include <cstring>

#include "engine/graphics/display.h"
#include "engine/graphics/screens.h"
#include "engine/platform/memory_status.h"
#include "engine/system/fatal.h"
#include "engine/system/shell.h"

const char *texture_type_names[NUM_TEXTURE_TYPES + 1] =
{
	"TEXTURE_TYPE_NONE",
	"TEXTURE_TYPE_COLOUR",
	"TEXTURE_TYPE_SINGLE_ALPHA",
	"TEXTURE_TYPE_MULTIPLE_ALPHA",
	"TEXTURE_TYPE_SCREEN",
	"NUM_TEXTURE_TYPES",
};

// Indexed by texture type and filled by choose_texture_formats_from. Textures take their raster
// format from here when made, and texel writes take their masks from here.
chosen_texture_format chosen_texture_formats[NUM_TEXTURE_TYPES];
texture_format texture_formats[MAX_TEXTURE_FORMATS];
int number_of_texture_formats;
system_texture system_textures[MAX_SYSTEM_TEXTURES];

// Set by the display-mode probe when video memory is short. Our device textures from
// system memory, so the probe never needs it and it stays 0.
int reduced_texture_mode;

int texture_size_counts[NUM_TEXTURE_TYPES][TEXTURE_SIZE_COUNT_ROWS];
int texture_uploads;

namespace {

// What the rasterizer offers, in this order.
const device_texture_format device_formats[] =
{
	{0, 16, 0xF800, 0x07E0, 0x001F, 0x0000},   // RGB565
	{0, 16, 0x7C00, 0x03E0, 0x001F, 0x8000},   // ARGB1555
	{0, 16, 0x0F00, 0x00F0, 0x000F, 0xF000},   // ARGB4444
};
// Runs parallel to device_formats: raster_format_of uses one index for both, so a format added or
// moved in one must be added or moved in the other.
const int device_raster_formats[] = {RASTER_TEXEL_565, RASTER_TEXEL_1555, RASTER_TEXEL_4444};

// Initialising can happen more than once, but the exit function must be registered a single time.
bool exit_registered;

int count_bits(std::uint32_t mask)
{
	// Each round clears the lowest set bit, so 0xF800 takes five rounds.
	int n = 0;
	for (; mask; mask &= mask - 1)
		n++;
	return n;
}

bool same_rgb_masks(const device_texture_format &a, const device_texture_format &b)
{
	return a.red_mask == b.red_mask && a.green_mask == b.green_mask && a.blue_mask == b.blue_mask;
}

// Matches on all four masks, so ARGB1555 without its alpha bit would not match. A result of -1
// makes make_raster_texture refuse the type.
int raster_format_of(const device_texture_format &f)
{
	for (int i = 0; i < (int)std::size(device_formats); i++)
		if (!f.palette_bits && same_rgb_masks(f, device_formats[i]) && f.alpha_mask == device_formats[i].alpha_mask)
			return device_raster_formats[i];
	return -1;
}

// The palette lookup of the last texture converted.
const palette_entry *lookup_palette;
int lookup_format = -1;
std::uint16_t lookup_texels[TEXTURE_PALETTE_SIZE];

// Fills the table with the palette's colours in the type's format, made with alpha 0;
// set_system_texture_texel adds the alpha bits afterwards. A null palette gives a table of zeros.
void build_palette_lookup(const palette_entry *palette, int type)
{
	const chosen_texture_format &f = chosen_texture_formats[type];
	if (palette == lookup_palette && f.raster_format == lookup_format)
		return;
	for (int i = 0; i < TEXTURE_PALETTE_SIZE; i++)
		lookup_texels[i] = palette ? convert_colour_to_pixel_with_masks(f.masks, make_colour(palette[i].red, palette[i].green, palette[i].blue, 0)) : 0;
	lookup_palette = palette;
	lookup_format = f.raster_format;
}

// The owner pointer alone proves nothing, because a pool slot can be freed and reused by another
// screen. The screen must be in use, own its texture and still name this very record. A screen
// laid over a bank texture does not count, so that texture goes with its bank.
bool screen_owns(const system_texture &t)
{
	const screen *s = t.owner;
	return s && s->in_use && !s->texture_not_owned && s->texture_index == (int)(&t - system_textures);
}

void release_record(system_texture &t)
{
	// At the exit the parked application thread may still point into them: leave the
	// memory to the end of the process.
	if (!exiting)
	{
		raster_destroy_texture(t.texture);
		release_direct_draw_surface(t.surface);
	}
	// Clearing the record also clears in_use, which lets find_free_record offer the index again.
	t = system_texture{};
}

// Finds the lowest free index without claiming it; the bank loader depends on that order to get
// index n for texture n.
int find_free_record(void)
{
	for (int i = 0; i < MAX_SYSTEM_TEXTURES; i++)
		if (!system_textures[i].in_use)
			return i;
	return -1;
}

bool valid_index(int index)
{
	return index >= 0 && index < MAX_SYSTEM_TEXTURES;
}

// 565 surface pixels as texels of the texture's format. A 565 surface has no alpha:
// black is clear, and for graded alpha the brightest channel gives the opacity.
std::uint16_t surface_pixel_to_texel(std::uint16_t p, int raster_format)
{
	switch (raster_format)
	{
		case RASTER_TEXEL_1555:
			// Red and green move down one bit, green losing its lowest, and a non-zero pixel gets
			// the alpha bit. Pure green 0x07E0 becomes 0x03E0 with 0x8000 added, 0x83E0.
			return (std::uint16_t)(((p & 0xF800) >> 1) | ((p & 0x07C0) >> 1) | (p & 0x001F) | (p ? 0x8000 : 0));
		case RASTER_TEXEL_4444:
		{
			// Keeps the top four bits of each channel: 0x8410 gives 8, 8 and 8, and with alpha 8
			// the texel is 0x8888.
			int r = p >> 12, g = (p >> 7) & 15, b = (p >> 1) & 15;
			// A very dark pixel such as 0x0001 loses all its colour bits in the cut to four. The 1
			// keeps it faintly opaque, as only true black is clear.
			int a = std::max({r, g, b, p ? 1 : 0});
			return (std::uint16_t)(a << 12 | r << 8 | g << 4 | b);
		}
		default:
			return p;
	}
}

std::uint16_t texel_to_surface_pixel(std::uint16_t t, int raster_format)
{
	switch (raster_format)
	{
		case RASTER_TEXEL_1555:
			// Alpha is dropped. Green grows from five bits to six by repeating its top bit at the
			// bottom, so full green 31 becomes 63 and not 62.
			return (std::uint16_t)(((t & 0x7C00) << 1) | ((t & 0x03E0) << 1) | ((t >> 4) & 0x0020) | (t & 0x001F));
		case RASTER_TEXEL_4444:
		{
			int r = (t >> 8) & 15, g = (t >> 4) & 15, b = t & 15;
			// The top bits are repeated at the bottom so that full stays full: 15 becomes 30 + 1 =
			// 31 in five bits and 60 + 3 = 63 in six.
			return (std::uint16_t)((r << 1 | r >> 3) << 11 | (g << 2 | g >> 2) << 5 | (b << 1 | b >> 3));
		}
		default:
			return t;
	}
}

const std::uint16_t *surface_row(const display_surface *s, int y)
{
	// The surface pitch is in bytes, so the row is found with a byte pointer before it is read as
	// 16-bit pixels.
	return reinterpret_cast<const std::uint16_t *>(reinterpret_cast<const std::uint8_t *>(s->pixels) + (std::size_t)y * s->pitch);
}

// Reloads level 0 from the surface when the surface was redrawn.
void load_surface_into_texture(system_texture &t)
{
	// Once per drawn frame is enough for a redraw nobody marked; a marked one is taken at once.
	std::uint64_t finishes = raster_get_statistics()->finishes;
	if (!t.invalidated && t.surface_checked == finishes)
		return;
	t.surface_checked = finishes;
	const display_surface *s = t.surface;
	// Surface and texture may differ in size, so only the area both have is compared and copied.
	int width = std::min(s->width, raster_get_texture_width(t.texture, 0));
	int height = std::min(s->height, raster_get_texture_height(t.texture, 0));
	// A new record has an empty copy, so the size test alone forces its first load. Otherwise rows
	// are compared until one differs.
	bool changed = t.invalidated || t.surface_copy.size() != (std::size_t)width * height;
	for (int y = 0; y < height && !changed; y++)
		changed = std::memcmp(surface_row(s, y), t.surface_copy.data() + (std::size_t)y * width, (std::size_t)width * 2) != 0;
	// The mark is cleared before the early return too, or an unchanged surface would be examined
	// again on each call.
	t.invalidated = 0;
	if (!changed)
		return;
	t.surface_copy.resize((std::size_t)width * height);
	int pitch;
	// This pitch counts texels, unlike the surface's, so it can index the texel pointer directly.
	std::uint16_t *texels = raster_get_texture_texels(t.texture, 0, &pitch);
	int format = raster_get_texture_format(t.texture);
	for (int y = 0; y < height; y++)
	{
		const std::uint16_t *row = surface_row(s, y);
		std::memcpy(t.surface_copy.data() + (std::size_t)y * width, row, (std::size_t)width * 2);
		for (int x = 0; x < width; x++)
			texels[(std::size_t)y * pitch + x] = surface_pixel_to_texel(row[x], format);
	}
	// Setting dirty is enough here: get_hardware_texture_interface tests it right after this call
	// and passes the change to the rasterizer.
	t.dirty = 1;
	texture_uploads++;
}

// Null means that the type has no format the rasterizer can hold, or that the rasterizer made no
// texture. Each caller must test for it.
raster_texture *make_raster_texture(int type, int width, int height, int levels)
{
	const chosen_texture_format &f = chosen_texture_formats[type];
	if (!f.found || f.raster_format < 0)
		return nullptr;
	return raster_create_texture(f.raster_format, width, height, levels);
}

// ---- what screens need of us ----

display_surface *screen_create_system_texture(int width, int height, int index, int type)
{
	system_texture *t = create_screen_system_texture(width, height, index, type);
	return t ? t->surface : nullptr;
}

display_surface *screen_get_system_texture_surface(int index, int *width, int *height)
{
	// An index that is only reserved has no texture yet and also gives null, which
	// create_system_texture_screen treats as fatal.
	if (!valid_index(index))
		return nullptr;
	system_texture &t = system_textures[index];
	if (!t.in_use || !t.texture)
		return nullptr;
	if (!t.surface)
	{
		// A screen over a bank texture: a 565 view of its top level.
		t.surface = create_direct_draw_texture_surface(t.width, t.height);
		if (!t.surface)
			return nullptr;
		int pitch;
		const std::uint16_t *texels = raster_get_texture_texels(t.texture, 0, &pitch);
		int format = raster_get_texture_format(t.texture);
		// The copy starts out equal to the new surface, so the next check finds no change and
		// leaves the texels alone. Otherwise they would be rebuilt from 565, which has no alpha,
		// and an opaque black texel would turn clear.
		t.surface_copy.resize((std::size_t)t.width * t.height);
		for (int y = 0; y < t.height; y++)
		{
			std::uint16_t *row = const_cast<std::uint16_t *>(surface_row(t.surface, y));
			for (int x = 0; x < t.width; x++)
				row[x] = texel_to_surface_pixel(texels[(std::size_t)y * pitch + x], format);
			std::memcpy(t.surface_copy.data() + (std::size_t)y * t.width, row, (std::size_t)t.width * 2);
		}
	}
	*width = t.width;
	*height = t.height;
	return t.surface;
}

void screen_set_system_texture_screen(int index, screen *owner)
{
	if (valid_index(index))
		system_textures[index].owner = owner;
}

// The record takes over the surface: releasing the texture releases it too. The owner is left
// unset here, and the caller has to link the screen, or screen_owns will not protect the texture
// from a bank unload.
int screen_attach_screen_texture(display_surface *surface)
{
	int index = find_free_record();
	if (index < 0)
		report_fatal_error("Unable to locate a free system texture slot");
	system_texture &t = system_textures[index];
	t = system_texture{};
	t.texture = make_raster_texture(TEXTURE_TYPE_SCREEN, surface->width, surface->height, 1);
	if (!t.texture)
		report_fatal_error("Unable to create texture interface: %s", get_d3d_error_string(D3DERR_TEXTURE_CREATE_FAILED));
	t.type = TEXTURE_TYPE_SCREEN;
	t.surface = surface;
	t.width = surface->width;
	t.height = surface->height;
	t.in_use = 1;
	t.lives_on_card = 1;
	// Marks the surface as redrawn so that the first use copies it without waiting for a new
	// frame.
	t.invalidated = 1;
	return index;
}

void screen_destroy_system_texture(int index)
{
	destroy_system_texture_index(index);
}

void register_screen_texture_functions(void)
{
	// The struct starts uninitialised, so each member must be assigned before it is registered,
	// including one added later.
	screen_texture_functions f;
	f.create_system_texture = screen_create_system_texture;
	f.get_system_texture_surface = screen_get_system_texture_surface;
	f.set_system_texture_screen = screen_set_system_texture_screen;
	f.attach_screen_texture = screen_attach_screen_texture;
	f.destroy_system_texture = screen_destroy_system_texture;
	set_screen_texture_functions(f);
}

}  // namespace

// ---- formats ----

const device_texture_format *get_device_texture_formats(int *count)
{
	*count = (int)std::size(device_formats);
	return device_formats;
}

// Accepts 8-bit palettes and direct colour; other palette depths and formats beyond the table's
// capacity are dropped without an error.
void enumerate_texture_format(const device_texture_format &format)
{
	if (number_of_texture_formats >= MAX_TEXTURE_FORMATS)
		return;
	texture_format f{};
	f.pixel_format = format;
	if (format.palette_bits == 8)
	{
		f.paletted = 1;
		f.usable = 1;
		f.palette_bits = 8;
	}
	else if (format.palette_bits == 0)
	{
		f.red_bits = count_bits(format.red_mask);
		f.green_bits = count_bits(format.green_mask);
		f.blue_bits = count_bits(format.blue_mask);
		f.alpha_bits = count_bits(format.alpha_mask);
		f.rgb_bits = format.bit_count;
		// More than 16 bits is kept only with alpha: 8 + 8 + 8 without alpha is dropped, while 8 +
		// 8 + 8 + 8 is kept.
		if (f.red_bits + f.green_bits + f.blue_bits + f.alpha_bits > 16 && !f.alpha_bits)
			return;
		f.usable = 1;
	}
	else
		return;
	texture_formats[number_of_texture_formats++] = f;
}

// Goes through the formats in order and lets each texture type keep its best so far. With 565,
// 1555 and 4444 offered and a 565 display, screen and colour stay at 565. Single alpha moves to
// 1555 and stays, as 4444 has no more bits in total. Graded alpha moves on to 4444, because 4
// alpha bits beat 1.
int choose_texture_formats_from(const device_texture_format *formats, int count, const device_texture_format &render_format)
{
	number_of_texture_formats = 0;
	for (int i = 0; i < count; i++)
		enumerate_texture_format(formats[i]);
	for (chosen_texture_format &c : chosen_texture_formats)
		c = chosen_texture_format{};
	chosen_texture_format &screen_choice = chosen_texture_formats[TEXTURE_TYPE_SCREEN];
	chosen_texture_format &colour_choice = chosen_texture_formats[TEXTURE_TYPE_COLOUR];
	chosen_texture_format &single = chosen_texture_formats[TEXTURE_TYPE_SINGLE_ALPHA];
	chosen_texture_format &multiple = chosen_texture_formats[TEXTURE_TYPE_MULTIPLE_ALPHA];
	auto take = [](chosen_texture_format &c, const texture_format &f) { c.format = f; c.found = 1; };
	for (int i = 0; i < number_of_texture_formats; i++)
	{
		const texture_format &f = texture_formats[i];
		// Screen textures must match the display's colour masks, as only then are surface pixels
		// copied across unchanged.
		if (!screen_choice.found && !f.paletted && same_rgb_masks(f.pixel_format, render_format))
			take(screen_choice, f);
		if (f.paletted)
		{
			// A palette replaces any direct format for plain colour, and a later direct format
			// cannot take it back. The alpha types accept a palette only while their choice has no
			// alpha bits.
			take(colour_choice, f);
			if (!single.found || !single.format.alpha_bits)
				take(single, f);
			if (!multiple.found || !multiple.format.alpha_bits)
				take(multiple, f);
			continue;
		}
		// Channels of three bits or fewer are too coarse for anything but a screen match, which
		// was tested above.
		if (f.red_bits <= 3 || f.green_bits <= 3 || f.blue_bits <= 3)
			continue;
		// Among direct formats plain colour takes the most bits up to 16; on a tie the earlier one
		// stays.
		if (!colour_choice.found || (!colour_choice.format.paletted && f.rgb_bits > colour_choice.format.rgb_bits && f.rgb_bits <= 16))
			take(colour_choice, f);
		if (!single.found)
			take(single, f);
		else if (f.alpha_bits && (!single.format.alpha_bits || (single.format.rgb_bits < f.rgb_bits && f.rgb_bits <= 16)))
			take(single, f);
		if (!multiple.found)
			take(multiple, f);
		else if (f.alpha_bits && f.alpha_bits > multiple.format.alpha_bits)
			take(multiple, f);
		else if (!f.alpha_bits && !multiple.format.paletted && multiple.format.alpha_bits <= 1 && multiple.format.rgb_bits < f.rgb_bits)
			take(multiple, f);
	}
	// Only plain colour is essential. Another type may be left without a format, and making a
	// texture of that type then fails.
	if (!colour_choice.found)
		return 0;
	for (chosen_texture_format &c : chosen_texture_formats)
	{
		// Set before the skip below, so that missing and paletted choices also say that the
		// rasterizer cannot hold them.
		c.raster_format = -1;
		if (!c.found || c.format.paletted)
			continue;
		const device_texture_format &p = c.format.pixel_format;
		load_colour_mask_set(&c.masks, p.red_mask, p.green_mask, p.blue_mask, p.alpha_mask);
		c.texels_32bit = p.bit_count > 16;
		c.raster_format = raster_format_of(p);
	}
	return 1;
}

int choose_texture_formats(void)
{
	const device_texture_format render = {0, DISPLAY_BITS_PER_PIXEL, DISPLAY_RED_MASK, DISPLAY_GREEN_MASK, DISPLAY_BLUE_MASK, DISPLAY_ALPHA_MASK};
	int count;
	const device_texture_format *formats = get_device_texture_formats(&count);
	return choose_texture_formats_from(formats, count, render);
}

// ---- device ----

int initialise_hardware_textures(void)
{
	if (!exit_registered)
	{
		register_exit_function(deinitialise_textures);
		exit_registered = true;
	}
	if (!choose_texture_formats())
		report_fatal_error("Unable to find a suitable texture format on this card!");
	// Until this runs, create_texture_screen and create_system_texture_screen end in a fatal error
	// for want of these functions.
	register_screen_texture_functions();
	initialise_hardware_texture_slots();
	return 1;
}

// Hardware slots are a cache in the card's memory for textures kept in system memory.
// Our device textures from system memory itself, so there are no slots: every texture
// is drawn from its own record.
int initialise_hardware_texture_slots(void)
{
	clear_hardware_texture_slot_tables();
	return 1;
}

// Without video-memory texturing every mode holds the textures: never reduced.
int test_hardware_texture_slots(void)
{
	return 1;
}

void clear_hardware_texture_slot_tables(void)
{
}

// The rasterizer's textures live in system memory and are never lost: a device rebuild
// keeps every texture with its texels, and screens keep their surfaces.
void release_hardware_texture_slots(void)
{
}

int restore_hardware_texture_slots(void)
{
	return 1;
}

void deinitialise_textures(void)
{
	// What a texture holds is memory, left to the end of the process (see release_record).
	for (system_texture &t : system_textures)
		if (t.in_use && !screen_owns(t))
			release_record(t);
}

// Call this before each draw to get the texture. A redrawn surface is brought in first, because
// that may set dirty; then the rasterizer is told of changed texels. The record still owns the
// result, and a reserved index without a texture gives null.
raster_texture *get_hardware_texture_interface(system_texture *texture)
{
	if (!texture || !texture->in_use || !texture->texture)
		return nullptr;
	if (texture->surface)
		load_surface_into_texture(*texture);
	if (texture->dirty)
	{
		raster_texture_changed(texture->texture);
		texture->dirty = 0;
	}
	return texture->texture;
}

// Call after drawing into a screen whose texture is needed in the same frame. Without the mark, a
// surface already checked in this frame is not looked at again until the next.
void invalidate_screen_texture(screen *s)
{
	if (s && valid_index(s->texture_index))
		system_textures[s->texture_index].invalidated = 1;
}

// ---- records ----

system_texture *create_system_texture(int width, int height, int type, int mip_levels, const palette_entry *palette_entries)
{
	int index = find_free_record();
	if (index < 0)
		report_fatal_error("Unable to locate a free system texture slot");
	// The record is marked in use only at the end, once its texture exists.
	system_texture &t = system_textures[index];
	t = system_texture{};
	if (type < TEXTURE_TYPE_COLOUR || type > TEXTURE_TYPE_SCREEN || mip_levels < 1 || mip_levels > RASTER_MAX_TEXTURE_LEVELS
		|| width < 1 || height < 1 || width > RASTER_MAX_TEXTURE_SIZE || height > RASTER_MAX_TEXTURE_SIZE)
		report_fatal_error("Unable to create texture surface: %s ( %d, %d )", get_ddraw_error_string(DDERR_INVALIDPARAMS), width, height);
	// The rasterizer takes any power-of-two shape and mip levels, so a texture is never
	// widened to a square nor stripped of its levels.
	t.texture = make_raster_texture(type, width, height, mip_levels);
	if (!t.texture)
		report_fatal_error("Unable to create texture interface: %s", get_d3d_error_string(D3DERR_TEXTURE_CREATE_FAILED));
	t.type = type;
	t.width = width;
	t.height = height;
	// Only the pointer is stored, so the caller's palette must stay in place for as long as texels
	// are written through it.
	t.palette_entries = palette_entries;
	t.in_use = 1;
	// the device does not texture from video memory: the texture itself is drawn from
	t.lives_on_card = 1;
	return &t;
}

// Puts a one-level texture with its own surface at a given index, replacing a reserved place or a
// bank texture there. Bad arguments are refused before the old record is touched; a failure after
// that leaves the index empty.
system_texture *create_screen_system_texture(int width, int height, int index, int type)
{
	if (!valid_index(index) || type < TEXTURE_TYPE_COLOUR || type > TEXTURE_TYPE_SCREEN)
		return nullptr;
	if (width < 1 || height < 1 || width > RASTER_MAX_TEXTURE_SIZE || height > RASTER_MAX_TEXTURE_SIZE)
		return nullptr;
	system_texture &t = system_textures[index];
	// another screen's texture stays its own
	if (t.in_use && screen_owns(t))
		return nullptr;
	// Saved first, because release_record wipes it; the new texture keeps the palette of the one
	// it replaces.
	const palette_entry *palette = t.palette_entries;
	release_record(t);
	t.texture = make_raster_texture(type, width, height, 1);
	t.surface = create_direct_draw_texture_surface(width, height);
	if (!t.texture || !t.surface)
	{
		// One of the two may have been made, so the whole record is released and not just left
		// unused.
		release_record(t);
		return nullptr;
	}
	t.type = type;
	t.width = width;
	t.height = height;
	t.palette_entries = palette;
	t.in_use = 1;
	t.lives_on_card = 1;
	t.invalidated = 1;
	return &t;
}

// Links both ways, texture to screen and screen to index, since screen_owns needs both to agree.
void attach_system_texture_to_screen(screen *s)
{
	int index = screen_attach_screen_texture(s->surface);
	system_textures[index].owner = s;
	s->texture_index = index;
}

// Like attach_system_texture_to_screen but at a chosen index, whose earlier texture is released
// unless a screen owns it. The record takes over the screen's surface, and the texture takes its
// size.
void attach_system_texture_index_to_screen(screen *s, int index)
{
	if (!valid_index(index))
		report_fatal_error("Unable to locate a free system texture slot");
	system_texture &t = system_textures[index];
	if (t.in_use && screen_owns(t))
		report_fatal_error("Unable to locate a free system texture slot");
	release_record(t);
	t.texture = make_raster_texture(TEXTURE_TYPE_SCREEN, s->surface->width, s->surface->height, 1);
	if (!t.texture)
		report_fatal_error("Unable to create texture interface: %s", get_d3d_error_string(D3DERR_TEXTURE_CREATE_FAILED));
	t.type = TEXTURE_TYPE_SCREEN;
	t.surface = s->surface;
	t.width = s->surface->width;
	t.height = s->surface->height;
	t.in_use = 1;
	t.lives_on_card = 1;
	t.invalidated = 1;
	t.owner = s;
	s->texture_index = index;
}

void destroy_system_texture_index(int index)
{
	if (!valid_index(index) || !system_textures[index].in_use)
		return;
	release_record(system_textures[index]);
}

void destroy_system_texture(screen *s)
{
	if (!s)
		return;
	destroy_system_texture_index(s->texture_index);
	// The record released this surface together with the texture, so the screen must not keep the
	// pointer.
	s->surface = nullptr;
	s->texture_index = -1;
}

// Holds an index with a record that has no texture or owner. Other textures then skip it, while
// create_screen_system_texture or attach_system_texture_index_to_screen can still fill it.
int reserve_system_texture_index(void)
{
	int index = find_free_record();
	if (index < 0)
		report_fatal_error("Unable to locate a free system texture slot");
	system_textures[index] = system_texture{};
	system_textures[index].in_use = 1;
	return index;
}

// Claims nothing: two calls in a row give the same index unless a record is taken in between. -1
// means the table is full.
int get_free_system_texture_index(void)
{
	return find_free_record();
}

system_texture *get_system_texture(int index)
{
	return valid_index(index) ? &system_textures[index] : nullptr;
}

// The index is the record's place in the table, so a pointer from anywhere else, null included,
// gives -1.
int get_system_texture_index(const system_texture *texture)
{
	if (texture < system_textures || texture >= system_textures + MAX_SYSTEM_TEXTURES)
		return -1;
	return (int)(texture - system_textures);
}

// Frees bank textures and reserved places but passes over those a screen owns, so the remaining
// records may leave gaps in the free indices.
void free_system_textures(void)
{
	for (system_texture &t : system_textures)
		if (t.in_use && !screen_owns(t))
			release_record(t);
}

// ---- texel access ----

int lock_system_texture_level(system_texture *texture, int level)
{
	if (!texture || !texture->texture || level < 0 || level >= raster_get_texture_level_count(texture->texture))
		return 0;
	int pitch;
	texture->data = raster_get_texture_texels(texture->texture, level, &pitch);
	// The rasterizer counts texels and this field bytes, at two bytes each: a row of 64 texels
	// gives 128.
	texture->pitch = pitch * 2;
	texture->locked_level = level;
	texture->locked = 1;
	return 1;
}

void unlock_system_texture(system_texture *texture)
{
	if (!texture || !texture->locked)
		return;
	texture->locked = 0;
	texture->data = nullptr;
	// the rasterizer reads its own copy: it takes the new texels before the next draw
	texture->dirty = 1;
}

std::uint16_t *get_system_texture_data(system_texture *texture) { return texture->data; }
int get_system_texture_pitch(system_texture *texture) { return texture->pitch; }
int get_system_texture_width(system_texture *texture) { return texture->width; }
int get_system_texture_height(system_texture *texture) { return texture->height; }
const palette_entry *get_system_texture_palette_entries(system_texture *texture) { return texture->palette_entries; }

// Writes one texel from a palette index and an alpha of 0 to 255. The texture must be locked, and
// the bounds are those of the locked level, not of the whole texture; a write outside either rule
// is ignored.
void set_system_texture_texel(system_texture *texture, int x, int y, int index, int alpha)
{
	if (!texture->locked || !texture->data)
		return;
	int w = raster_get_texture_width(texture->texture, texture->locked_level);
	int h = raster_get_texture_height(texture->texture, texture->locked_level);
	if (x < 0 || y < 0 || x >= w || y >= h)
		return;
	int type = texture->type;
	build_palette_lookup(texture->palette_entries, type);
	std::uint32_t texel = lookup_texels[index & 0xFF];
	if (type == TEXTURE_TYPE_SINGLE_ALPHA || type == TEXTURE_TYPE_MULTIPLE_ALPHA)
	{
		const colour_channel &a = chosen_texture_formats[type].masks.channels[COLOUR_CHANNEL_ALPHA];
		// Alpha is placed in the top byte, the mask keeps the bits the format has and the shift
		// moves them into place: for 4444, 0x80 becomes 0x8000.
		texel |= (((std::uint32_t)alpha << 24) & a.mask) >> a.shift;
	}
	auto *row = reinterpret_cast<std::uint16_t *>(reinterpret_cast<std::uint8_t *>(texture->data) + (std::size_t)y * texture->pitch);
	row[x] = (std::uint16_t)texel;
}

// Counts halvings of the shorter side down to 1: 32 x 8 gives 8, 4, 2, 1, so 4 levels. A size of
// zero or less gives 0, which lets no level count pass the bank's check. Screen textures have a
// single level, as only level 0 is loaded from the surface.
int get_texture_mip_level_count(int type, int width, int height)
{
	if (type == TEXTURE_TYPE_SCREEN)
		return 1;
	int size = std::min(width, height);
	if (size <= 0)
		return 0;
	int levels = 1;
	while (size > 1)
	{
		size >>= 1;
		levels++;
	}
	return levels;
}

// Textures share the machine's memory.
std::int64_t get_available_texture_memory(void)
{
	return platform_get_available_memory();
}
