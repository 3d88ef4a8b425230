#pragma once
// Screens: the 2D drawing targets. The main screen wraps the back buffer, the video
// screen the primary; a pool of 256 more serves images, texture displays and the
// mouse pointer. Every 2D drawing operation writes into the active screen while it
// is locked.

#include <cstdint>

#include "engine/graphics/colour.h"
#include "engine/platform/display.h"

struct screen
{
	int width;
	int height;
	int locked;
	int video_memory;
	display_surface *surface;
	int texture_index;           // the system texture it draws into, -1 for none
	int texture_not_owned;       // the texture belongs to the texture bank
	int bytes_per_pixel;
	int pitch;                   // bytes, valid while locked
	int in_use;
	std::uint16_t *data;         // valid while locked
};

enum { MAX_SCREENS = 256 };

extern screen screen_pool[MAX_SCREENS];
extern screen *main_screen;
extern screen *video_screen;
extern screen *active_screen;

void initialise_screens(void);
void deinitialise_screens(void);

screen *create_screen(int width, int height, int video_memory);
screen *create_texture_screen(int width, int height, int system_texture_index, int texture_type);
screen *create_system_texture_screen(int system_texture_index);
screen *create_texture_surface_screen(int width, int height);
int destroy_screen(screen *s);

void set_display_screens(int width, int height, display_surface *render_surface);

// What screens need of the texture bank, registered by it.
struct screen_texture_functions
{
	// a new system texture of the type at the index with its own surface, or null
	display_surface *(*create_system_texture)(int width, int height, int index, int type);
	// an existing system texture: its surface, width and height; null when there is none
	display_surface *(*get_system_texture_surface)(int index, int *width, int *height);
	void (*set_system_texture_screen)(int index, screen *owner);
	// a free system texture attached to a surface as a screen texture; -1 when none is free
	int (*attach_screen_texture)(display_surface *surface);
	void (*destroy_system_texture)(int index);
};
void set_screen_texture_functions(const screen_texture_functions &functions);

int lock_screen(screen *s);
int unlock_screen(screen *s);
int set_active_screen(screen *s);
screen *get_active_screen(void);

int get_screen_width(screen *s);
int get_screen_height(screen *s);
int get_screen_pitch(screen *s);
std::uint16_t *get_screen_data(screen *s);
int get_screen_stored_bytes_per_pixel(screen *s);
int get_screen_locked(screen *s);
int get_screen_bytes_per_pixel(screen *s);
void get_screen_colour_masks(screen *s, std::uint32_t *red, std::uint32_t *green, std::uint32_t *blue, std::uint32_t *alpha);
void get_active_screen_colour_masks(std::uint32_t *red, std::uint32_t *green, std::uint32_t *blue, std::uint32_t *alpha);
void load_active_screen_masks(screen *s);

void clear_screen(void);
void fill_screen_rectangle(int x1, int y1, int x2, int y2, colour c);
void blit_screen_rectangle(screen *source, screen *destination,
	int source_left, int source_top, int source_right, int source_bottom,
	int destination_left, int destination_top, int destination_right, int destination_bottom);
