#pragma once
// The display device: the driver list, display modes, the display set full screen or
// in a window with its flip chain and z-buffer, resolution changes and presenting.

#include <cstdint>

#include "engine/platform/display.h"

enum graphics_failure_codes
{
	GRAPHICS_FAILURE_NONE,
	GRAPHICS_FAILURE_DRIVER_ENUMERATION,
	GRAPHICS_FAILURE_CREATE_OBJECT,
	GRAPHICS_FAILURE_NO_INTERFACE,
	GRAPHICS_FAILURE_MODE_ENUMERATION,
	GRAPHICS_FAILURE_NO_3D,
	NUM_GRAPHICS_FAILURE_CODES
};

extern const char *graphics_failure_code_names[NUM_GRAPHICS_FAILURE_CODES + 1];
extern int graphics_failure_code;

// Settings the game's main function sets before initialise_graphics_system.
extern int use_back_buffer;
extern int allow_secondary_driver;
extern int force_primary_driver;
extern int system_memory_render_buffer;
extern int use_zbuffer;

enum
{
	WINDOW_STATUS_WINDOWED = 1,
	WINDOW_STATUS_FULL_SCREEN = 2,
	COOPERATIVE_LEVEL_NONE = 0,
	COOPERATIVE_LEVEL_NORMAL = 1,
	COOPERATIVE_LEVEL_EXCLUSIVE = 2,
	MAX_ENUMERATED_DISPLAY_MODES = 255,
	MAX_DISPLAY_MODES = 256,
	DISPLAY_DEVICE_IDENTIFIER_SIZE = 16,
};

struct direct_draw_driver
{
	char *name;
	int score;
	int primary;
	std::uint8_t guid[16];
	direct_draw_driver *next;
};

struct enumerated_display_mode
{
	int red_bits;
	int green_bits;
	int blue_bits;
	int width;
	int height;
	int bits_per_pixel;
	std::uint32_t red_mask, green_mask, blue_mask, alpha_mask;
};

struct display_mode
{
	int width;
	int height;
	int reduced_textures;
};

// The device as the rest of the engine reads it.
struct display_device
{
	int created;                      // the device object exists
	display_surface *primary_surface;
	display_surface *back_buffer;
	display_surface *render_surface;
	display_surface *zbuffer_surface;
	int windowed;
	int width;
	int height;
	int depth;                        // bits, as asked for (surfaces stay 16-bit)
	int cooperative_level;
	int initialised;
};

extern display_device ddraw;

extern direct_draw_driver *direct_draw_drivers;
extern int number_of_direct_draw_drivers;
extern enumerated_display_mode enumerated_display_modes[MAX_ENUMERATED_DISPLAY_MODES];
extern int number_of_enumerated_display_modes;
extern display_mode display_mode_list[MAX_DISPLAY_MODES];
extern int number_of_display_modes;

// The capabilities of a 3D device, scored to pick the best driver.
struct d3d_device_capabilities
{
	int colour_model;
	std::uint32_t shade_caps;
	std::uint32_t texture_caps;
	std::uint32_t texture_filter_caps;
	std::uint32_t texture_blend_caps;
	std::uint32_t texture_address_caps;
	int zbuffer_bit_depth;
};

enum d3d_capability_bits
{
	D3D_SHADE_ALPHAFLATBLEND = 1 << 0,
	D3D_SHADE_ALPHAGOURAUDBLEND = 1 << 1,
	D3D_SHADE_COLORFLATRGB = 1 << 2,
	D3D_SHADE_COLORGOURAUDRGB = 1 << 3,
	D3D_SHADE_FOGFLAT = 1 << 4,
	D3D_SHADE_FOGGOURAUD = 1 << 5,

	D3D_TEXTURE_ALPHA = 1 << 0,
	D3D_TEXTURE_PERSPECTIVE = 1 << 1,
	D3D_TEXTURE_POW2 = 1 << 2,
	D3D_TEXTURE_SQUAREONLY = 1 << 3,
	D3D_TEXTURE_TRANSPARENCY = 1 << 4,

	D3D_FILTER_LINEAR = 1 << 0,
	D3D_FILTER_LINEARMIPLINEAR = 1 << 1,
	D3D_FILTER_LINEARMIPNEAREST = 1 << 2,
	D3D_FILTER_MIPLINEAR = 1 << 3,
	D3D_FILTER_MIPNEAREST = 1 << 4,
	D3D_FILTER_NEAREST = 1 << 5,

	D3D_BLEND_COPY = 1 << 0,
	D3D_BLEND_DECAL = 1 << 1,
	D3D_BLEND_DECALALPHA = 1 << 2,
	D3D_BLEND_DECALMASK = 1 << 3,
	D3D_BLEND_MODULATE = 1 << 4,
	D3D_BLEND_MODULATEALPHA = 1 << 5,
	D3D_BLEND_MODULATEMASK = 1 << 6,

	D3D_ADDRESS_CLAMP = 1 << 0,
	D3D_ADDRESS_MIRROR = 1 << 1,
	D3D_ADDRESS_WRAP = 1 << 2,
};

// Our software rasterizer's capabilities.
extern const d3d_device_capabilities software_device_capabilities;

int score_d3d_device(const d3d_device_capabilities &caps);

// Results our display layer returns, named in fatal messages.
enum display_results
{
	DD_OK = 0,
	DDERR_GENERIC = 0x8001,
	DDERR_INVALIDPARAMS,
	DDERR_OUTOFMEMORY,
	DDERR_INVALIDMODE,
	DDERR_UNSUPPORTED,
	DDERR_NOTLOCKED,
	DDERR_INVALIDOBJECT,
	DDERR_NOZBUFFERHW,
	DDERR_NOTFOUND,
	D3D_OK = 0,
	D3DERR_INITFAILED = 0x9001,
	D3DERR_INVALID_DEVICE,
	D3DERR_DEVICEAGGREGATED,
	D3DERR_VBUF_CREATE_FAILED,
	D3DERR_VERTEXBUFFERLOCKED,
	D3DERR_TEXTURE_CREATE_FAILED,
	D3DERR_TEXTURE_LOAD_FAILED,
	D3DERR_INVALIDVERTEXFORMAT,
	D3DERR_SCENE_IN_SCENE,
	D3DERR_SCENE_NOT_IN_SCENE,
	D3DERR_ZBUFF_NEEDS_VIDEOMEMORY,
	D3DERR_VIEWPORTHASNODEVICE,
};

struct result_name
{
	int result;
	const char *name;
};

const char *get_ddraw_error_string(int result);
const char *get_d3d_error_string(int result);

// The 3D device's part in a resolution change: released before, rebuilt after (1 on
// success). Registered by the 3D device.
void set_display_device_change_functions(void (*release)(void), int (*rebuild)(void));

int initialise_graphics_system(const std::uint8_t *stored_guid);
int get_graphics_system_initialised(void);
int get_graphics_device_identifier(std::uint8_t identifier[DISPLAY_DEVICE_IDENTIFIER_SIZE]);
int initialise_direct_draw(const std::uint8_t *stored_guid);
void deinitialise_direct_draw(void);
void restore_direct_draw_surfaces(int active);

int get_direct_draw_driver_score(void);

int set_display_resolution(int width, int height, int depth, int window_status);
int change_display_resolution(int width, int height, int depth);
int flip_screen(void);
int set_direct_draw_cooperative_level(int level);

int lock_direct_draw_surface(display_surface *surface, std::uint16_t **data, int *pitch);
int unlock_direct_draw_surface(display_surface *surface);
display_surface *create_direct_draw_surface(int width, int height, int video_memory);
display_surface *create_direct_draw_texture_surface(int width, int height);
int release_direct_draw_surface(display_surface *surface);

void reset_display_mode_list(void);
int get_display_mode_index(int width, int height);
int find_valid_display_modes(void);
int enumerate_display_mode(const enumerated_display_mode &mode);


// Tests: make initialise_graphics_system fail with a failure code's step (0 for none).
void set_graphics_initialise_fault(int code);
