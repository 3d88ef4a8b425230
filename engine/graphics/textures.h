#pragma once
// System textures: the 2048 textures the 3D code draws with. Almost all come from the
// texture bank, where a texture's index is its system-texture index; a few are made at
// run time as screens that cockpit displays draw into in 2D.
//
// Our 3D card is the software rasterizer: it textures from system memory, so every
// texture is its own rasterizer texture (there are no hardware slots to copy into) and
// textures are never lost when the device is rebuilt.

#include <cstdint>
#include <vector>

#include "engine/graphics/colour.h"
#include "engine/platform/display.h"
#include "engine/platform/raster/raster.h"

struct screen;

enum texture_types
{
	TEXTURE_TYPE_NONE,
	TEXTURE_TYPE_COLOUR,
	TEXTURE_TYPE_SINGLE_ALPHA,
	TEXTURE_TYPE_MULTIPLE_ALPHA,
	TEXTURE_TYPE_SCREEN,
	NUM_TEXTURE_TYPES
};

extern const char *texture_type_names[NUM_TEXTURE_TYPES + 1];

enum
{
	MAX_SYSTEM_TEXTURES = 2048,
	MAX_TEXTURE_PALETTES = 32,
	TEXTURE_PALETTE_SIZE = 256,
	TEXTURE_NAME_SIZE = 128,
	MAX_TEXTURE_FORMATS = 260,
	MAX_BANK_TEXTURE_SIZE = 256,
	TEXTURE_PALETTE_FLAGS = 0x44,
};

// A pixel format a device offers for textures.
struct device_texture_format
{
	int palette_bits;            // 8 or 4 for a paletted format, else 0
	int bit_count;
	std::uint32_t red_mask, green_mask, blue_mask, alpha_mask;
};

struct texture_format
{
	int paletted;
	int usable;
	int palette_bits;
	int rgb_bits;
	int red_bits, green_bits, blue_bits, alpha_bits;
	device_texture_format pixel_format;
};

// The format chosen for one texture type.
struct chosen_texture_format
{
	texture_format format;
	int found;
	colour_mask_set masks;       // non-paletted formats
	int texels_32bit;
	int raster_format;           // raster_texel_format
};

extern chosen_texture_format chosen_texture_formats[NUM_TEXTURE_TYPES];
extern texture_format texture_formats[MAX_TEXTURE_FORMATS];
extern int number_of_texture_formats;

struct system_texture
{
	int type;
	display_surface *surface;          // 2D view, for screens; null until a screen needs one
	int locked_level;
	raster_texture *texture;           // what the rasterizer draws with
	const palette_entry *palette_entries;
	screen *owner;
	std::uint16_t *data;               // locked level
	int pitch;                         // bytes
	int width;
	int height;
	int in_use;
	int locked;
	int lives_on_card;
	int dirty;                         // texels written since the rasterizer last saw them
	int invalidated;                   // the screen was redrawn: reload from its surface
	std::vector<std::uint16_t> surface_copy;   // the surface as last loaded
	std::uint64_t surface_checked;     // the rasterizer's finish count when last compared
};

extern system_texture system_textures[MAX_SYSTEM_TEXTURES];

extern int reduced_texture_mode;

// ---- formats ----
const device_texture_format *get_device_texture_formats(int *count);
void enumerate_texture_format(const device_texture_format &format);
int choose_texture_formats(void);
// The choice over a given list (what choose_texture_formats does with the device's).
int choose_texture_formats_from(const device_texture_format *formats, int count, const device_texture_format &render_format);

// ---- device ----
int initialise_hardware_textures(void);
void deinitialise_textures(void);
int initialise_hardware_texture_slots(void);
int test_hardware_texture_slots(void);
void release_hardware_texture_slots(void);
int restore_hardware_texture_slots(void);
void clear_hardware_texture_slot_tables(void);
raster_texture *get_hardware_texture_interface(system_texture *texture);
void invalidate_screen_texture(screen *s);

// ---- records ----
system_texture *create_system_texture(int width, int height, int type, int mip_levels, const palette_entry *palette_entries);
system_texture *create_screen_system_texture(int width, int height, int index, int type);
void attach_system_texture_to_screen(screen *s);
void attach_system_texture_index_to_screen(screen *s, int index);
void destroy_system_texture(screen *s);
void destroy_system_texture_index(int index);
int reserve_system_texture_index(void);
int get_free_system_texture_index(void);
system_texture *get_system_texture(int index);
int get_system_texture_index(const system_texture *texture);
// Frees every texture no screen owns (a new bank, or the end of a test).
void free_system_textures(void);

// ---- texel access ----
int lock_system_texture_level(system_texture *texture, int level);
void unlock_system_texture(system_texture *texture);
std::uint16_t *get_system_texture_data(system_texture *texture);
int get_system_texture_pitch(system_texture *texture);
int get_system_texture_width(system_texture *texture);
int get_system_texture_height(system_texture *texture);
void set_system_texture_texel(system_texture *texture, int x, int y, int index, int alpha);
const palette_entry *get_system_texture_palette_entries(system_texture *texture);
int get_texture_mip_level_count(int type, int width, int height);
std::int64_t get_available_texture_memory(void);

// ---- the bank ----
int load_system_textures(const char *path);
// Frees the bank's textures and forgets their names and counts.
void unload_system_textures(void);
int get_system_texture_index_by_name(const char *name);
const char *get_system_texture_name(int index);
int get_number_of_bank_textures(void);

// Bank textures by size: widths 128 to 4, each with heights from the width down to 4.
enum { TEXTURE_SIZE_COUNT_ROWS = 21 };
extern int texture_size_counts[NUM_TEXTURE_TYPES][TEXTURE_SIZE_COUNT_ROWS];
extern int texture_uploads;
