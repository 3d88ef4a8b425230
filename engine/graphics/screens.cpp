// The screen pool, the main and video screens, locking and the active screen, and
// whole-screen fills and blits.

#include "engine/graphics/screens.h"
#include "engine/system/hook_registry.h"

#include "engine/graphics/display.h"
#include "engine/system/fatal.h"
#include "engine/system/shell.h"

screen screen_pool[MAX_SCREENS];
screen *main_screen = nullptr;
screen *video_screen = nullptr;
screen *active_screen = nullptr;

namespace {

// The display screens live outside the pool, so get_free_screen cannot hand them out and
// deinitialise_screens does not destroy them.
screen main_screen_record;
screen video_screen_record;
screen_texture_functions texture_functions = {};
REGISTER_HOOK_TABLE(texture_functions, "screens: textures");

// Claims the first unused slot and wipes what its last user left. The slot counts as taken from
// here on, even before it has a surface.
screen *get_free_screen(void)
{
	for (screen &s : screen_pool)
	{
		if (!s.in_use)
		{
			s = {};
			s.in_use = 1;
			// 0 is a valid texture index, so a cleared record would claim the first system
			// texture.
			s.texture_index = -1;
			s.bytes_per_pixel = main_screen ? main_screen->bytes_per_pixel : DISPLAY_BITS_PER_PIXEL / 8;
			return &s;
		}
	}
	report_fatal_error("Run out of available screens");
}

}  // namespace

void set_screen_texture_functions(const screen_texture_functions &functions)
{
	texture_functions = functions;
}

void initialise_screens(void)
{
	for (screen &s : screen_pool)
	{
		s.texture_index = -1;
		s.in_use = 0;
	}
	register_exit_function(deinitialise_screens);
}

void deinitialise_screens(void)
{
	// destroy_screen only resets the locked flag, so a locked surface has to be unlocked before it
	// goes.
	for (screen &s : screen_pool)
	{
		if (!s.in_use)
			continue;
		if (s.locked)
			unlock_screen(&s);
		destroy_screen(&s);
	}
	// destroy_screen has already dropped active_screen where it named a pooled screen in use. This
	// catches one outside the pool, such as the main screen.
	if (active_screen && (active_screen < screen_pool || active_screen >= screen_pool + MAX_SCREENS))
		active_screen = nullptr;
}

screen *create_screen(int width, int height, int video_memory)
{
	screen *s = get_free_screen();
	s->width = width;
	s->height = height;
	s->video_memory = video_memory ? 1 : 0;
	s->surface = create_direct_draw_surface(width, height, s->video_memory);
	return s;
}

// The texture is made before a slot is claimed, and the texture's own surface becomes the
// screen's. Passing the screen back as owner lets the texture code keep this texture when a bank
// is unloaded.
screen *create_texture_screen(int width, int height, int system_texture_index, int texture_type)
{
	// needs the texture bank to make the texture; until it registers, there is none
	if (!texture_functions.create_system_texture)
		report_fatal_error("Unable to create texture screen %d: no texture bank", system_texture_index);
	display_surface *surface = texture_functions.create_system_texture(width, height, system_texture_index, texture_type);
	if (!surface)
		report_fatal_error("Unable to create texture %d for a texture screen", system_texture_index);
	screen *s = get_free_screen();
	s->width = width;
	s->height = height;
	s->surface = surface;
	s->texture_index = system_texture_index;
	if (texture_functions.set_system_texture_screen)
		texture_functions.set_system_texture_screen(system_texture_index, s);
	return s;
}

screen *create_system_texture_screen(int system_texture_index)
{
	int width = 0, height = 0;
	display_surface *surface = texture_functions.get_system_texture_surface
		? texture_functions.get_system_texture_surface(system_texture_index, &width, &height) : nullptr;
	if (!surface)
		report_fatal_error("Unable to create screen over system texture %d", system_texture_index);
	screen *s = get_free_screen();
	s->width = width;
	s->height = height;
	s->surface = surface;
	s->texture_index = system_texture_index;
	// destroy_screen reads this flag and then leaves both the texture and its surface alone, as
	// the texture's record still uses them.
	s->texture_not_owned = 1;
	if (texture_functions.set_system_texture_screen)
		texture_functions.set_system_texture_screen(system_texture_index, s);
	return s;
}

screen *create_texture_surface_screen(int width, int height)
{
	screen *s = get_free_screen();
	s->width = width;
	s->height = height;
	s->surface = create_direct_draw_texture_surface(width, height);
	// With no texture functions registered the index stays -1, and destroy_screen then releases
	// the surface directly.
	if (s->surface && texture_functions.attach_screen_texture)
		s->texture_index = texture_functions.attach_screen_texture(s->surface);
	return s;
}

int destroy_screen(screen *s)
{
	// Three cases: a borrowed texture is left alone; an owned one is given back by index, and its
	// record deals with the surface, so releasing that here too would free it twice; without a
	// texture the surface belongs to the screen itself.
	if (!s->texture_not_owned)
	{
		if (s->texture_index >= 0 && texture_functions.destroy_system_texture)
			texture_functions.destroy_system_texture(s->texture_index);
		else
			release_direct_draw_surface(s->surface);
	}
	s->surface = nullptr;
	s->texture_index = -1;
	s->locked = 0;
	s->data = nullptr;
	s->in_use = 0;
	if (active_screen == s)
		active_screen = nullptr;
	return 1;
}

// Fills the two fixed records afresh, so main_screen and video_screen keep the same addresses
// after each call while lock state, data and pitch are reset. The primary surface must already be
// in ddraw, as the video record differs from the main one only in that surface.
void set_display_screens(int width, int height, display_surface *render_surface)
{
	int bytes = DISPLAY_BITS_PER_PIXEL / 8;
	main_screen_record = {};
	main_screen_record.width = width;
	main_screen_record.height = height;
	main_screen_record.video_memory = 1;
	main_screen_record.surface = render_surface;
	main_screen_record.texture_index = -1;
	main_screen_record.bytes_per_pixel = bytes;
	main_screen_record.in_use = 1;
	video_screen_record = main_screen_record;
	video_screen_record.surface = ddraw.primary_surface;
	main_screen = &main_screen_record;
	video_screen = &video_screen_record;
}

// Locks do not nest: locking a locked screen succeeds without counting, and one unlock ends it. A
// failed lock returns 0 and leaves data and pitch as they were.
int lock_screen(screen *s)
{
	if (s->locked)
		return 1;
	std::uint16_t *data;
	int pitch;
	if (lock_direct_draw_surface(s->surface, &data, &pitch))
	{
		s->data = data;
		s->pitch = pitch;
		s->locked = 1;
	}
	return s->locked;
}

int unlock_screen(screen *s)
{
	if (!s->locked)
		return 0;
	if (!unlock_direct_draw_surface(s->surface))
		return 0;
	// The data pointer and pitch keep their old values, so test locked, not data, before writing
	// pixels.
	s->locked = 0;
	return 1;
}

void load_active_screen_masks(screen *s)
{
	std::uint32_t r, g, b, a;
	get_screen_colour_masks(s, &r, &g, &b, &a);
	load_colour_mask_set(&active_screen_masks, r, g, b, a);
}

// The shared masks in active_screen_masks must follow the active screen, so change it here and not
// by assigning the pointer. Null is accepted: the masks then load as zeros, and clears and fills
// do nothing.
int set_active_screen(screen *s)
{
	active_screen = s;
	load_active_screen_masks(s);
	return 1;
}

screen *get_active_screen(void)
{
	return active_screen;
}

int get_screen_width(screen *s) { return s->width; }
int get_screen_height(screen *s) { return s->height; }
int get_screen_pitch(screen *s) { return s->pitch; }
std::uint16_t *get_screen_data(screen *s) { return s->data; }
int get_screen_stored_bytes_per_pixel(screen *s) { return s->bytes_per_pixel; }
int get_screen_locked(screen *s) { return s->locked; }

// Works from the colour masks, not the stored field. A 565 surface without alpha counts 5 + 6 + 5
// = 16 bits and gives 2; a depth surface or a null screen has no colour masks and gives 1.
int get_screen_bytes_per_pixel(screen *s)
{
	std::uint32_t r, g, b, a;
	get_screen_colour_masks(s, &r, &g, &b, &a);
	if (!(r | g | b))
		return 1;
	int bits = 0;
	for (std::uint32_t m : {r, g, b, a})
		for (; m; m &= m - 1)
			bits++;
	return bits > 16 ? 4 : 2;
}

void get_screen_colour_masks(screen *s, std::uint32_t *red, std::uint32_t *green, std::uint32_t *blue, std::uint32_t *alpha)
{
	*red = *green = *blue = *alpha = 0;
	// every colour surface is 565; a depth surface has no colour
	if (!s || !s->surface || s->surface->kind == DISPLAY_SURFACE_ZBUFFER)
		return;
	*red = DISPLAY_RED_MASK;
	*green = DISPLAY_GREEN_MASK;
	*blue = DISPLAY_BLUE_MASK;
	*alpha = DISPLAY_ALPHA_MASK;
}

void get_active_screen_colour_masks(std::uint32_t *red, std::uint32_t *green, std::uint32_t *blue, std::uint32_t *alpha)
{
	get_screen_colour_masks(active_screen, red, green, blue, alpha);
}

void clear_screen(void)
{
	if (active_screen && active_screen->surface)
		platform_fill_surface(active_screen->surface, 0, 0, active_screen->width, active_screen->height, 0);
}

// The right and bottom edges are inclusive here but exclusive in platform_fill_surface, hence the
// + 1: corners 0,0 and 9,9 fill 10 x 10 pixels.
void fill_screen_rectangle(int x1, int y1, int x2, int y2, colour c)
{
	// cut at the surface whether locked or not: a caller's stray rectangle writes nothing outside
	if (active_screen && active_screen->surface)
		platform_fill_surface(active_screen->surface, x1, y1, x2 + 1, y2 + 1, convert_colour_to_pixel(c));
}

// Unlike the fill, the edges go on unchanged, so right and bottom must be given as
// platform_blit_surface takes them.
void blit_screen_rectangle(screen *source, screen *destination,
	int source_left, int source_top, int source_right, int source_bottom,
	int destination_left, int destination_top, int destination_right, int destination_bottom)
{
	if (!source || !destination)
		return;
	platform_blit_surface(source->surface, source_left, source_top, source_right, source_bottom,
		destination->surface, destination_left, destination_top, destination_right, destination_bottom, false, 0);
}
