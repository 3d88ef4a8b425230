// The display device over the platform's surfaces: one driver (the software
// rasterizer), its modes, the display in a window or full screen, presenting.

#include "engine/graphics/display.h"
#include "engine/system/hook_registry.h"

#include <cstdlib>
#include <cstring>

#include "engine/graphics/2d_draw.h"
#include "engine/graphics/colour.h"
#include "engine/graphics/screens.h"
#include "engine/system/fatal.h"
#include "engine/system/shell.h"
#include "engine/system/timing.h"

// Indexed by graphics_failure_code. The extra last entry names the count itself, so the order here
// must follow enum graphics_failure_codes.
const char *graphics_failure_code_names[NUM_GRAPHICS_FAILURE_CODES + 1] = {
	"GRAPHICS_FAILURE_NONE", "GRAPHICS_FAILURE_DRIVER_ENUMERATION", "GRAPHICS_FAILURE_CREATE_OBJECT",
	"GRAPHICS_FAILURE_NO_INTERFACE", "GRAPHICS_FAILURE_MODE_ENUMERATION", "GRAPHICS_FAILURE_NO_3D",
	"NUM_GRAPHICS_FAILURE_CODES",
};

// Holds the step at which the last initialisation failed. initialise_graphics_system clears it,
// and initialise_direct_draw sets it just before each return of 0.
int graphics_failure_code = GRAPHICS_FAILURE_NONE;

// Chooses the drawing target in take_display_surfaces and decides whether flip_screen has anything
// to flip.
int use_back_buffer = 1;
int allow_secondary_driver = 1;
// Skips both the stored driver and the best-scored one, so initialise_direct_draw falls through to
// creating the device with a null driver, which counts as primary.
int force_primary_driver = 0;
int system_memory_render_buffer = 0;
int use_zbuffer = 0;

// Starts all zero. The created field is the gate: functions that set the mode, flip or lock return
// 0 until a driver has been chosen.
display_device ddraw = {};

// Owned list: nodes come from new and their names from strdup, and free_driver_list releases both.
direct_draw_driver *direct_draw_drivers = nullptr;
int number_of_direct_draw_drivers = 0;
// Modes that passed the filter in enumerate_display_mode. display_mode_list below is the narrower
// list, filled when find_valid_display_modes has test-created the surfaces for each mode.
enumerated_display_mode enumerated_display_modes[MAX_ENUMERATED_DISPLAY_MODES];
int number_of_enumerated_display_modes = 0;
display_mode display_mode_list[MAX_DISPLAY_MODES];
int number_of_display_modes = 0;

// Every bit that score_rows asks about is set here. The rows add up to 60 + 30 + 60 + 70 + 30 =
// 250, and the non-zero z-buffer depth adds 100, so this device scores 350.
const d3d_device_capabilities software_device_capabilities = {
	1,
	D3D_SHADE_ALPHAFLATBLEND | D3D_SHADE_ALPHAGOURAUDBLEND | D3D_SHADE_COLORFLATRGB | D3D_SHADE_COLORGOURAUDRGB
		| D3D_SHADE_FOGFLAT | D3D_SHADE_FOGGOURAUD,
	D3D_TEXTURE_ALPHA | D3D_TEXTURE_PERSPECTIVE | D3D_TEXTURE_POW2 | D3D_TEXTURE_SQUAREONLY | D3D_TEXTURE_TRANSPARENCY,
	D3D_FILTER_LINEAR | D3D_FILTER_LINEARMIPLINEAR | D3D_FILTER_LINEARMIPNEAREST | D3D_FILTER_MIPLINEAR
		| D3D_FILTER_MIPNEAREST | D3D_FILTER_NEAREST,
	D3D_BLEND_COPY | D3D_BLEND_DECAL | D3D_BLEND_DECALALPHA | D3D_BLEND_DECALMASK | D3D_BLEND_MODULATE
		| D3D_BLEND_MODULATEALPHA | D3D_BLEND_MODULATEMASK,
	D3D_ADDRESS_CLAMP | D3D_ADDRESS_MIRROR | D3D_ADDRESS_WRAP,
	16,
};

namespace {

direct_draw_driver *best_driver = nullptr;
int best_driver_score = 0;
std::uint8_t chosen_guid[16];
int chosen_primary = 1;

// Both hooks stay null until the 3D device registers them, so change_display_resolution tests each
// before calling it.
void (*release_3d_device)(void) = nullptr;
REGISTER_HOOK_TABLE(release_3d_device, "display: release 3D device");
int (*rebuild_3d_device)(void) = nullptr;
REGISTER_HOOK_TABLE(rebuild_3d_device, "display: rebuild 3D device");

// The extra render surface, only when system_memory_render_buffer is on.
display_surface *system_render_surface = nullptr;

// The Direct3D results, which the DirectDraw names cover as well.
const result_name d3d_result_names[] = {
	{D3DERR_INITFAILED, "D3DERR_INITFAILED"},
	{D3DERR_INVALID_DEVICE, "D3DERR_INVALID_DEVICE"},
	{D3DERR_DEVICEAGGREGATED, "D3DERR_DEVICEAGGREGATED"},
	{D3DERR_VBUF_CREATE_FAILED, "D3DERR_VBUF_CREATE_FAILED"},
	{D3DERR_VERTEXBUFFERLOCKED, "D3DERR_VERTEXBUFFERLOCKED"},
	{D3DERR_TEXTURE_CREATE_FAILED, "D3DERR_TEXTURE_CREATE_FAILED"},
	{D3DERR_TEXTURE_LOAD_FAILED, "D3DERR_TEXTURE_LOAD_FAILED"},
	{D3DERR_INVALIDVERTEXFORMAT, "D3DERR_INVALIDVERTEXFORMAT"},
	{D3DERR_SCENE_IN_SCENE, "D3DERR_SCENE_IN_SCENE"},
	{D3DERR_SCENE_NOT_IN_SCENE, "D3DERR_SCENE_NOT_IN_SCENE"},
	{D3DERR_ZBUFF_NEEDS_VIDEOMEMORY, "D3DERR_ZBUFF_NEEDS_VIDEOMEMORY"},
	{D3DERR_VIEWPORTHASNODEVICE, "D3DERR_VIEWPORTHASNODEVICE"},
};

const result_name ddraw_result_names[] = {
	{DDERR_GENERIC, "DDERR_GENERIC"},
	{DDERR_INVALIDPARAMS, "DDERR_INVALIDPARAMS"},
	{DDERR_OUTOFMEMORY, "DDERR_OUTOFMEMORY"},
	{DDERR_INVALIDMODE, "DDERR_INVALIDMODE"},
	{DDERR_UNSUPPORTED, "DDERR_UNSUPPORTED"},
	{DDERR_NOTLOCKED, "DDERR_NOTLOCKED"},
	{DDERR_INVALIDOBJECT, "DDERR_INVALIDOBJECT"},
	{DDERR_NOZBUFFERHW, "DDERR_NOZBUFFERHW"},
	{DDERR_NOTFOUND, "DDERR_NOTFOUND"},
};

// The array is taken by reference so that N is deduced and the loop covers exactly the rows of
// whichever table is passed. A result with no row gives null, which callers turn into their own
// default text.
template <std::size_t N>
const char *find_result_name(const result_name (&rows)[N], int result)
{
	for (const result_name &row : rows)
		if (row.result == result)
			return row.name;
	return nullptr;
}

// Points for a capability bit that is set, or clear.
struct score_row
{
	// Also the index into the words array in score_d3d_device, so the two orders must match.
	int word;           // 0 shade, 1 texture, 2 filter, 3 blend, 4 address
	std::uint32_t bit;
	int set_points;
	int clear_points;
};

// The -10000 rows are features a device cannot do without: one missing outweighs all the points
// the rest can earn. POW2 and SQUAREONLY earn nothing when set but still cost 10 when clear.
const score_row score_rows[] = {
	{0, D3D_SHADE_ALPHAFLATBLEND, 10, -10},
	{0, D3D_SHADE_ALPHAGOURAUDBLEND, 10, -10},
	{0, D3D_SHADE_COLORFLATRGB, 10, -10},
	{0, D3D_SHADE_COLORGOURAUDRGB, 10, -10000},
	{0, D3D_SHADE_FOGFLAT, 10, -10},
	{0, D3D_SHADE_FOGGOURAUD, 10, -10},
	{1, D3D_TEXTURE_ALPHA, 10, -10},
	{1, D3D_TEXTURE_PERSPECTIVE, 10, -10},
	{1, D3D_TEXTURE_POW2, 0, -10},
	{1, D3D_TEXTURE_SQUAREONLY, 0, -10},
	{1, D3D_TEXTURE_TRANSPARENCY, 10, -10},
	{2, D3D_FILTER_LINEAR, 10, -10},
	{2, D3D_FILTER_LINEARMIPLINEAR, 10, -10},
	{2, D3D_FILTER_LINEARMIPNEAREST, 10, -10},
	{2, D3D_FILTER_MIPLINEAR, 10, -10},
	{2, D3D_FILTER_MIPNEAREST, 10, -10},
	{2, D3D_FILTER_NEAREST, 10, -10},
	{3, D3D_BLEND_COPY, 10, -10},
	{3, D3D_BLEND_DECAL, 10, -10},
	{3, D3D_BLEND_DECALALPHA, 10, -10},
	{3, D3D_BLEND_DECALMASK, 10, -10},
	{3, D3D_BLEND_MODULATE, 10, -10},
	{3, D3D_BLEND_MODULATEALPHA, 10, -10},
	{3, D3D_BLEND_MODULATEMASK, 10, -10},
	{4, D3D_ADDRESS_CLAMP, 10, -10},
	{4, D3D_ADDRESS_MIRROR, 10, -10},
	{4, D3D_ADDRESS_WRAP, 10, -10000},
};

// The failure to provoke, as opposed to graphics_failure_code, which reports one. Each
// initialisation step compares it with its own code and fails on a match.
int graphics_initialise_fault = GRAPHICS_FAILURE_NONE;

void free_driver_list(void)
{
	while (direct_draw_drivers)
	{
		// The link has to be read before the node is deleted.
		direct_draw_driver *next = direct_draw_drivers->next;
		std::free(direct_draw_drivers->name);
		delete direct_draw_drivers;
		direct_draw_drivers = next;
	}
	number_of_direct_draw_drivers = 0;
	// best_driver points into the list just freed, so it must be cleared with it. The zero score
	// lets the next enumeration choose afresh.
	best_driver = nullptr;
	best_driver_score = 0;
}

// Gives the width of the lowest run of set bits, which is the whole channel when the mask is
// contiguous. 0x07E0 is shifted right five times to 0x3F and then counts 6.
int count_mask_bits(std::uint32_t mask)
{
	// Without this test the shift loop below would never end, as a zero mask has no low bit to
	// find.
	if (!mask)
		return 0;
	while (!(mask & 1))
		mask >>= 1;
	int n = 0;
	while (mask & 1)
	{
		n++;
		mask >>= 1;
	}
	return n;
}

// The one driver the platform offers: the primary display driver.
int enumerate_direct_draw_drivers(void)
{
	if (graphics_initialise_fault == GRAPHICS_FAILURE_DRIVER_ENUMERATION)
		return 0;
	// The braces zero the node, so guid is all zero and score stays 0 unless it is set below.
	direct_draw_driver *d = new direct_draw_driver{};
	d->name = strdup(platform_get_display_device_name());
	d->primary = 1;
	d->next = direct_draw_drivers;
	direct_draw_drivers = d;
	number_of_direct_draw_drivers++;
	int score = get_direct_draw_driver_score();
	if (score >= 0)
	{
		// A primary driver is capped at 10, so a secondary driver scoring more than that would be
		// preferred. The software device's 350 becomes 10 here.
		if (d->primary && score > 10)
			score = 10;
		d->score = score;
		// Strictly greater: on a tie the driver found first is kept, and a driver scoring 0 is
		// never chosen.
		if (score > best_driver_score)
		{
			best_driver_score = score;
			best_driver = d;
		}
	}
	return 1;
}

bool create_direct_draw_object(const direct_draw_driver *driver)
{
	if (graphics_initialise_fault == GRAPHICS_FAILURE_CREATE_OBJECT)
		return false;
	// A null driver means the primary display, so no guid is copied for it.
	chosen_primary = !driver || driver->primary;
	if (driver && !driver->primary)
		std::memcpy(chosen_guid, driver->guid, 16);
	ddraw.created = 1;
	return true;
}

int check_direct_draw_3d_capabilities(void)
{
	if (graphics_initialise_fault == GRAPHICS_FAILURE_NO_3D)
		return 0;
	return get_direct_draw_driver_score() > 0;
}

void set_clip_rectangle_for_display(int width, int height)
{
	// The far edges stop just short of the size, so a coordinate clipped to them still truncates
	// to the last pixel: a width of 640 gives 639.999, which is column 639.
	set_viewport(0, 0, width - 0.001f, height - 0.001f);
}

// Returns false only when a surface was wanted and could not be made; with the setting off, having
// none is success. The old surface goes first because its size may no longer fit the mode.
bool make_system_render_surface(int width, int height)
{
	platform_release_surface(system_render_surface);
	system_render_surface = nullptr;
	if (!system_memory_render_buffer)
		return true;
	system_render_surface = platform_create_surface(width, height, DISPLAY_SURFACE_OFFSCREEN);
	return system_render_surface != nullptr;
}

// Takes the platform's new flip chain into the device record and the screens.
void take_display_surfaces(void)
{
	// These pointers are borrowed from the platform and go stale whenever the mode is set, so this
	// must run after every platform_set_display_mode and after make_system_render_surface.
	ddraw.primary_surface = platform_get_primary_surface();
	ddraw.back_buffer = platform_get_back_buffer_surface();
	ddraw.zbuffer_surface = platform_get_zbuffer_surface();
	// The system memory surface wins if there is one, then the back buffer, then drawing straight
	// to the primary surface.
	ddraw.render_surface = system_render_surface ? system_render_surface
		: use_back_buffer ? ddraw.back_buffer : ddraw.primary_surface;
	set_display_screens(ddraw.width, ddraw.height, ddraw.render_surface);
}

}  // namespace

void set_display_device_change_functions(void (*release)(void), int (*rebuild)(void))
{
	release_3d_device = release;
	rebuild_3d_device = rebuild;
}

void set_graphics_initialise_fault(int code)
{
	graphics_initialise_fault = code;
}

// Adds set or clear points for each row, so the result can be far below zero. The software device
// without wrap addressing would get 350 - 10 - 10000 = -9660.
int score_d3d_device(const d3d_device_capabilities &caps)
{
	// A device with no colour model is worth 0 whatever else it offers.
	if (!caps.colour_model)
		return 0;
	const std::uint32_t words[5] = {caps.shade_caps, caps.texture_caps, caps.texture_filter_caps,
		caps.texture_blend_caps, caps.texture_address_caps};
	int score = 0;
	for (const score_row &row : score_rows)
		score += (words[row.word] & row.bit) ? row.set_points : row.clear_points;
	score += caps.zbuffer_bit_depth ? 100 : -10000;
	return score;
}

int get_direct_draw_driver_score(void)
{
	// the best of the device scores, starting from 0
	int best = 0;
	// Starting from 0 hides negative scores, so a device lacking a required feature gives 0, which
	// check_direct_draw_3d_capabilities reads as no 3D.
	int score = score_d3d_device(software_device_capabilities);
	if (score > best)
		best = score;
	return best;
}

const char *get_ddraw_error_string(int result)
{
	const char *name = find_result_name(ddraw_result_names, result);
	if (!name)
		name = find_result_name(d3d_result_names, result);
	// Any result found in neither table ends here, DD_OK included, so this text does not prove
	// that a call succeeded.
	return name ? name : "NO ERROR";
}

const char *get_d3d_error_string(int result)
{
	// Tested first because the table holds only errors; otherwise 0 would be reported as unknown.
	if (result == D3D_OK)
		return "D3D_OK";
	const char *name = find_result_name(d3d_result_names, result);
	return name ? name : "D3D_UNKNOWN ERROR";
}

// Picks a driver, collects its modes and checks for 3D, in that order. Each failure after the
// device is created sets created back to 0, so the rest of the module sees no device.
int initialise_direct_draw(const std::uint8_t *stored_guid)
{
	ddraw.created = 0;
	// Makes a repeated call start from an empty list instead of adding the same driver twice.
	free_driver_list();

	if (!enumerate_direct_draw_drivers())
	{
		graphics_failure_code = GRAPHICS_FAILURE_DRIVER_ENUMERATION;
		return 0;
	}

	// First choice is the secondary driver remembered by the caller, matched by guid. Primary
	// drivers are skipped in the search, so with just the primary one listed nothing matches and
	// the best driver is used.
	if (stored_guid && allow_secondary_driver && !force_primary_driver)
	{
		for (direct_draw_driver *d = direct_draw_drivers; d; d = d->next)
			if (!d->primary && std::memcmp(d->guid, stored_guid, 16) == 0 && create_direct_draw_object(d))
				break;
	}
	if (!ddraw.created && best_driver && !force_primary_driver && (best_driver->primary || allow_secondary_driver))
		create_direct_draw_object(best_driver);
	// Last resort, reached when the primary driver is forced or no driver was accepted above.
	if (!ddraw.created && !create_direct_draw_object(nullptr))
	{
		graphics_failure_code = GRAPHICS_FAILURE_CREATE_OBJECT;
		return 0;
	}

	if (graphics_initialise_fault == GRAPHICS_FAILURE_NO_INTERFACE)
	{
		ddraw.created = 0;
		graphics_failure_code = GRAPHICS_FAILURE_NO_INTERFACE;
		return 0;
	}

	number_of_enumerated_display_modes = 0;
	if (graphics_initialise_fault == GRAPHICS_FAILURE_MODE_ENUMERATION)
	{
		ddraw.created = 0;
		graphics_failure_code = GRAPHICS_FAILURE_MODE_ENUMERATION;
		return 0;
	}
	// Sized like the global table, so the platform's list cannot hold more modes than
	// enumerate_display_mode has room for.
	platform_display_mode modes[MAX_ENUMERATED_DISPLAY_MODES];
	int n = platform_get_display_modes(modes, MAX_ENUMERATED_DISPLAY_MODES);
	for (int i = 0; i < n; i++)
	{
		enumerated_display_mode m = {};
		m.width = modes[i].width;
		m.height = modes[i].height;
		m.bits_per_pixel = modes[i].bits_per_pixel;
		// The same channel masks are given to every mode, whatever its reported depth, because
		// they describe the engine's surfaces.
		m.red_mask = DISPLAY_RED_MASK;
		m.green_mask = DISPLAY_GREEN_MASK;
		m.blue_mask = DISPLAY_BLUE_MASK;
		m.alpha_mask = DISPLAY_ALPHA_MASK;
		if (!enumerate_display_mode(m))
			break;
	}

	if (!check_direct_draw_3d_capabilities())
	{
		ddraw.created = 0;
		graphics_failure_code = GRAPHICS_FAILURE_NO_3D;
		return 0;
	}

	// Only the enumerated modes are ready at this point; display_mode_list stays empty until
	// find_valid_display_modes is called.
	reset_display_mode_list();
	return 1;
}

// Returns 0 only when the table is full, which stops the caller's loop. A rejected mode still
// returns 1 so that enumeration goes on.
int enumerate_display_mode(const enumerated_display_mode &mode)
{
	if (number_of_enumerated_display_modes >= MAX_ENUMERATED_DISPLAY_MODES)
		return 0;
	if (mode.bits_per_pixel <= 8 || mode.alpha_mask)
		return 1;
	enumerated_display_mode &m = enumerated_display_modes[number_of_enumerated_display_modes];
	// Written into the next free slot before it is judged. Unless the count is advanced below, the
	// following mode simply overwrites it.
	m = mode;
	m.red_bits = count_mask_bits(mode.red_mask);
	m.green_bits = count_mask_bits(mode.green_mask);
	m.blue_bits = count_mask_bits(mode.blue_mask);
	// Keeps modes of at most 16 colour bits and at least 640 x 480. Masks of 5, 6 and 5 bits make
	// 16 and pass; three of 8 make 24 and do not.
	if (m.red_bits + m.green_bits + m.blue_bits <= 16 && m.width >= 640 && m.height >= 480)
		number_of_enumerated_display_modes++;
	return 1;
}

int initialise_graphics_system(const std::uint8_t *stored_guid)
{
	reset_application_palette();
	// Registered before the device exists, which is harmless because deinitialise_direct_draw
	// returns at once while created is 0.
	register_exit_function(deinitialise_direct_draw);
	initialise_screens();
	graphics_failure_code = GRAPHICS_FAILURE_NONE;
	if (!initialise_direct_draw(stored_guid))
		return 0;
	// Set only after every step has succeeded, unlike created, which is already set while the
	// modes are being enumerated.
	ddraw.initialised = 1;
	register_activate_application_function(restore_direct_draw_surfaces);
	set_fpu_rounding_chop();
	return 1;
}

int get_graphics_system_initialised(void)
{
	return ddraw.initialised;
}

// Returns the number of bytes written, or 0 with the buffer untouched when there is no device.
int get_graphics_device_identifier(std::uint8_t identifier[DISPLAY_DEVICE_IDENTIFIER_SIZE])
{
	if (!ddraw.created)
		return 0;
	platform_get_display_device_identifier(identifier);
	return DISPLAY_DEVICE_IDENTIFIER_SIZE;
}

void restore_direct_draw_surfaces(int active)
{
	// our surfaces are never lost: show the frame again on return
	if (active && ddraw.created && ddraw.primary_surface)
		platform_present_primary();
}

void deinitialise_direct_draw(void)
{
	// Makes a second call do nothing, so an explicit shutdown and the registered exit function can
	// both run.
	if (!ddraw.created)
		return;
	platform_release_display_mode();
	// This surface is created apart from the platform's flip chain, so it needs its own release.
	// The pointers cleared next are borrowed and are only forgotten.
	platform_release_surface(system_render_surface);
	system_render_surface = nullptr;
	ddraw.primary_surface = ddraw.back_buffer = ddraw.render_surface = ddraw.zbuffer_surface = nullptr;
	ddraw.cooperative_level = COOPERATIVE_LEVEL_NONE;
	ddraw.created = 0;
	ddraw.initialised = 0;
	free_driver_list();
}

int set_direct_draw_cooperative_level(int level)
{
	if (!ddraw.created)
		return 0;
	// Anything other than EXCLUSIVE becomes NORMAL, even COOPERATIVE_LEVEL_NONE; only shutdown
	// stores NONE.
	ddraw.cooperative_level = level == COOPERATIVE_LEVEL_EXCLUSIVE ? COOPERATIVE_LEVEL_EXCLUSIVE : COOPERATIVE_LEVEL_NORMAL;
	return 1;
}

int set_display_resolution(int width, int height, int depth, int window_status)
{
	if (window_status != WINDOW_STATUS_WINDOWED && window_status != WINDOW_STATUS_FULL_SCREEN)
		report_fatal_error("Unknown window status passed to set_display_resolution");
	if (!ddraw.created)
		return 0;
	ddraw.windowed = window_status == WINDOW_STATUS_WINDOWED;
	ddraw.width = width;
	ddraw.height = height;
	ddraw.depth = depth;
	set_clip_rectangle_for_display(width, height);
	// Uses ddraw.windowed, so that field has to be set first.
	set_direct_draw_cooperative_level(ddraw.windowed ? COOPERATIVE_LEVEL_NORMAL : COOPERATIVE_LEVEL_EXCLUSIVE);
	if (!platform_set_display_mode(width, height, !ddraw.windowed, use_zbuffer != 0))
		return 0;
	if (!make_system_render_surface(width, height))
		report_fatal_error("Unable to create system memory surface: %s", get_ddraw_error_string(DDERR_OUTOFMEMORY));
	take_display_surfaces();
	return 1;
}

// Keeps the current windowed state. Returns 1 if the new mode was set and 0 if the old one was
// kept; in both cases the 3D device has been released and rebuilt.
int change_display_resolution(int width, int height, int depth)
{
	if (!ddraw.created)
		return 0;
	int old_width = ddraw.width, old_height = ddraw.height, old_depth = ddraw.depth;
	ddraw.width = width;
	ddraw.height = height;
	ddraw.depth = depth;
	set_clip_rectangle_for_display(width, height);
	// The 3D device must let go before the platform replaces the surfaces it draws to.
	if (release_3d_device)
		release_3d_device();
	int changed = platform_set_display_mode(width, height, !ddraw.windowed, use_zbuffer != 0);
	if (!changed)
	{
		// the previous surfaces are still there: keep that mode rather than run without a device
		ddraw.width = old_width;
		ddraw.height = old_height;
		ddraw.depth = old_depth;
		set_clip_rectangle_for_display(old_width, old_height);
	}
	else if (!make_system_render_surface(width, height))
		report_fatal_error("Unable to create system memory surface: %s", get_ddraw_error_string(DDERR_OUTOFMEMORY));
	// Runs after a failure too, when it puts the restored size and the surviving surfaces back
	// into the screens before the 3D device is rebuilt on them.
	take_display_surfaces();
	if (rebuild_3d_device && !rebuild_3d_device())
		report_fatal_error("Unable to rebuild the 3D device at %d x %d after %s display resolution %d x %d",
			ddraw.width, ddraw.height, changed ? "changing to" : "failing to change to", width, height);
	return changed;
}

int flip_screen(void)
{
	if (!ddraw.created)
		return 0;
	// With no flip chain there is nothing to present, and that counts as success.
	if (!use_back_buffer || !ddraw.primary_surface || !ddraw.back_buffer)
		return 1;
	// Drawing went to the system memory surface, so the frame is copied at full size to the back
	// buffer before the flip shows it.
	if (system_render_surface)
		platform_blit_surface(system_render_surface, 0, 0, ddraw.width, ddraw.height,
			ddraw.back_buffer, 0, 0, ddraw.width, ddraw.height, false, 0);
	return platform_flip_display() ? 1 : 0;
}

// The outputs are cleared before any test, so a caller that gets 0 sees a null pointer and zero
// pitch. The pitch is filled in by the platform.
int lock_direct_draw_surface(display_surface *surface, std::uint16_t **data, int *pitch)
{
	*data = nullptr;
	*pitch = 0;
	if (!ddraw.created || !surface)
		return 0;
	*data = platform_lock_surface(surface, pitch);
	return 1;
}

int unlock_direct_draw_surface(display_surface *surface)
{
	if (!surface)
		return 0;
	return platform_unlock_surface(surface) ? 1 : 0;
}

display_surface *create_direct_draw_surface(int width, int height, int video_memory)
{
	display_surface *s = platform_create_surface(width, height, DISPLAY_SURFACE_OFFSCREEN);
	// The request is only recorded on the surface, as 0 or 1; the surface created is of the same
	// kind either way.
	if (s)
		s->video_memory = video_memory ? 1 : 0;
	return s;
}

display_surface *create_direct_draw_texture_surface(int width, int height)
{
	// the device never textures from video memory
	return platform_create_surface(width, height, DISPLAY_SURFACE_TEXTURE);
}

int release_direct_draw_surface(display_surface *surface)
{
	if (!surface)
		return 0;
	platform_release_surface(surface);
	return 1;
}

void reset_display_mode_list(void)
{
	number_of_display_modes = 0;
}

// Searches only the modes proved by find_valid_display_modes, so before that call the answer is
// -1. The first match wins if a size is listed twice.
int get_display_mode_index(int width, int height)
{
	for (int i = 0; i < number_of_display_modes; i++)
		if (display_mode_list[i].width == width && display_mode_list[i].height == height)
			return i;
	return -1;
}

int find_valid_display_modes(void)
{
	reset_display_mode_list();
	// An empty list is not an error, and the cooperative level is left alone.
	if (number_of_enumerated_display_modes == 0)
		return 1;
	set_direct_draw_cooperative_level(COOPERATIVE_LEVEL_EXCLUSIVE);
	for (int i = 0; i < number_of_enumerated_display_modes && number_of_display_modes < MAX_DISPLAY_MODES; i++)
	{
		const enumerated_display_mode &m = enumerated_display_modes[i];
		if (m.red_bits + m.green_bits + m.blue_bits > 16)
			continue;
		// the mode is usable when its flip chain and z-buffer can be made
		display_surface *p = platform_create_surface(m.width, m.height, DISPLAY_SURFACE_PRIMARY);
		display_surface *b = platform_create_surface(m.width, m.height, DISPLAY_SURFACE_BACK_BUFFER);
		display_surface *z = platform_create_surface(m.width, m.height, DISPLAY_SURFACE_ZBUFFER);
		bool ok = p && b && z;
		// The trial surfaces are released whether or not all three were made, so nothing is held
		// from one mode to the next.
		platform_release_surface(p);
		platform_release_surface(b);
		platform_release_surface(z);
		if (ok)
			display_mode_list[number_of_display_modes++] = {m.width, m.height, 0};
	}
	// The level ends at NORMAL whatever it was before; set_display_resolution sets its own level
	// afterwards.
	set_direct_draw_cooperative_level(COOPERATIVE_LEVEL_NORMAL);
	return 1;
}
