// The display device on SDL: the flip chain, the window or full screen, and the
// presentation of the front buffer on the window thread.

#include <atomic>
#include <cstring>
#include <mutex>
#include <utility>

#include "engine/platform/display.h"
#include "engine/platform/display_internal.h"
#include "engine/platform/platform_internal.h"

namespace {

// Keeps a primary, a back buffer and an optional z-buffer, and shows the primary through an SDL
// renderer, passing it to a listener when one is set. Flips swap pixel memory under
// presentation_lock and post a job; the renderer, the texture and the window are touched on the
// window thread. A mode set must come before the first flip. It builds the new surfaces before it
// replaces the old ones, and the renderer is made later, by the first present_frame that finds
// none.
const platform_display_mode offered_modes[] = {
	{640, 480, 16}, {800, 600, 16}, {1024, 768, 16}, {1152, 864, 16},
	{1280, 960, 16}, {1280, 1024, 16}, {1600, 1200, 16},
};

// A fixed identifier: the same device on every run and every machine.
const std::uint8_t device_identifier[16] = {
	0x46, 0x58, 0x44, 0x52, 0x53, 0x4f, 0x46, 0x54, 0x52, 0x41, 0x53, 0x54, 0x00, 0x00, 0x00, 0x01,
};

// Guards the flip chain against the window thread reading the front buffer.
std::mutex &presentation_lock = *new std::mutex;
display_surface *primary = nullptr;
display_surface *back_buffer = nullptr;
display_surface *zbuffer = nullptr;
bool full_screen = false;
std::atomic<bool> fail_next_mode{false};

std::atomic<presented_frame_listener> frame_listener{nullptr};

// True from the post until present_frame starts, so at most one job waits: three flips before the
// window thread gets to it cost one present, which shows the newest frame.
std::atomic<bool> present_posted{false};

// Window thread only.
SDL_Renderer *renderer = nullptr;
SDL_Texture *texture = nullptr;
int texture_width = 0;
int texture_height = 0;

bool have_window(void)
{
	return platform_get_sdl_window() != nullptr;
}

// Shows the front buffer to the testing part when it asked. presentation_lock held.
void note_presented_frame(void)
{
	// Loaded once into a local, because set_presented_frame_listener stores without the
	// presentation lock and could clear it between the test and the call.
	if (presented_frame_listener listener = frame_listener.load())
		if (primary)
			listener(primary);
}

void release_renderer(void)
{
	// The texture goes first: SDL frees a renderer's textures along with it, and the handle would
	// then be stale. The cleared fields make the next present_frame build both anew.
	if (texture)
		SDL_DestroyTexture(texture);
	texture = nullptr;
	texture_width = texture_height = 0;
	if (renderer)
		SDL_DestroyRenderer(renderer);
	renderer = nullptr;
}

// Window thread: uploads the front buffer and shows it.
void present_frame(void *)
{
	// Cleared before the frame is read, so that a flip during the drawing posts a new job; cleared
	// at the end, that flip's frame could stay unshown.
	present_posted = false;
	if (platform_is_exiting() || !have_window())
		return;
	if (!renderer)
		renderer = SDL_CreateRenderer(platform_get_sdl_window(), -1, 0);
	{
		std::lock_guard<std::mutex> g(presentation_lock);
		note_presented_frame();
		// no way to draw here (headless), or no frame
		if (!renderer || !primary)
			return;
		if (!texture || texture_width != primary->width || texture_height != primary->height)
		{
			if (texture)
				SDL_DestroyTexture(texture);
			texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING, primary->width, primary->height);
			if (!texture)
				return;
			texture_width = primary->width;
			texture_height = primary->height;
			// full screen: the frame scaled to the desktop, its aspect kept
			SDL_RenderSetLogicalSize(renderer, texture_width, texture_height);
		}
		// The lock ends after this copy. The drawing below uses only the texture, so a flip need
		// not wait for SDL_RenderPresent.
		SDL_UpdateTexture(texture, nullptr, primary->pixels, primary->pitch);
	}
	SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
	// Black fills the bars that the kept aspect leaves: 640x480 on a 1920x1080 desktop is drawn as
	// 1440x1080, with 240 pixels free at each side.
	SDL_RenderClear(renderer);
	SDL_RenderCopy(renderer, texture, nullptr, nullptr);
	SDL_RenderPresent(renderer);
}

void request_present(void)
{
	if (!have_window())
	{
		// nothing to show it on: presented at once
		std::lock_guard<std::mutex> g(presentation_lock);
		note_presented_frame();
		return;
	}
	if (!present_posted.exchange(true))
		platform_post_to_window_thread(present_frame, nullptr);
}

struct window_mode_request
{
	int width, height;
	bool full_screen;
};

std::int64_t apply_window_mode(void *p)
{
	const window_mode_request *r = static_cast<const window_mode_request *>(p);
	SDL_Window *window = platform_get_sdl_window();
	if (!window || platform_is_exiting())
		return 0;
	if (r->full_screen)
	{
		// cover the desktop first: without a window manager the full-screen state
		// alone does not move or size the window
		SDL_Rect desktop;
		if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window), &desktop) == 0)
		{
			SDL_SetWindowBordered(window, SDL_FALSE);
			SDL_SetWindowPosition(window, desktop.x, desktop.y);
			SDL_SetWindowSize(window, desktop.w, desktop.h);
		}
		SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
	}
	else
	{
		// SDL does not change the border or the resizing of a full-screen window, so that state
		// has to end before the calls below.
		SDL_SetWindowFullscreen(window, 0);
		SDL_SetWindowBordered(window, SDL_TRUE);
		SDL_SetWindowResizable(window, SDL_FALSE);
		SDL_SetWindowSize(window, r->width, r->height);
		SDL_SetWindowAlwaysOnTop(window, SDL_FALSE);
		// keep the top left corner inside the desktop's work area
		SDL_Rect area;
		int x, y;
		SDL_GetWindowPosition(window, &x, &y);
		if (SDL_GetDisplayUsableBounds(SDL_GetWindowDisplayIndex(window), &area) == 0)
		{
			int top, left;
			if (SDL_GetWindowBordersSize(window, &top, &left, nullptr, nullptr) != 0)
				top = left = 0;
			// SDL's position is that of the client area, so the borders are taken off for the
			// test. With a work area from 0,0, a window at 0,0 and borders of 4 on the left and 30
			// on top, the window moves to 4,30.
			if (x - left < area.x || y - top < area.y)
				SDL_SetWindowPosition(window, std::max(x, area.x + left), std::max(y, area.y + top));
		}
	}
	SDL_ShowWindow(window);
	if (renderer)
		SDL_RenderSetLogicalSize(renderer, r->width, r->height);
	return 1;
}

std::int64_t release_renderer_job(void *)
{
	release_renderer();
	return 1;
}

}  // namespace

std::mutex &get_presentation_lock(void)
{
	return presentation_lock;
}

void set_presented_frame_listener(presented_frame_listener listener)
{
	frame_listener = listener;
}

void set_display_mode_failure_pending(bool fail)
{
	fail_next_mode = fail;
}

const char *platform_get_display_device_name(void)
{
	return "Software Rasterizer";
}

void platform_get_display_device_identifier(std::uint8_t identifier[16])
{
	std::memcpy(identifier, device_identifier, 16);
}

int platform_get_display_modes(platform_display_mode *modes, int max)
{
	int n = 0;
	for (const platform_display_mode &m : offered_modes)
		if (n < max)
			modes[n++] = m;
	return n;
}

bool platform_set_display_mode(int width, int height, bool want_full_screen, bool with_zbuffer)
{
	platform_park_if_exiting();
	if (fail_next_mode.exchange(false))
		return false;
	// The size is not looked up in offered_modes: any from 1 to DISPLAY_MAX_SURFACE_SIZE on a side
	// will do. The current surfaces stay untouched until all the new ones exist.
	display_surface *p = platform_create_surface(width, height, DISPLAY_SURFACE_PRIMARY);
	display_surface *b = platform_create_surface(width, height, DISPLAY_SURFACE_BACK_BUFFER);
	display_surface *z = with_zbuffer ? platform_create_surface(width, height, DISPLAY_SURFACE_ZBUFFER) : nullptr;
	if (!p || !b || (with_zbuffer && !z))
	{
		platform_release_surface(p);
		platform_release_surface(b);
		platform_release_surface(z);
		return false;
	}
	{
		std::lock_guard<std::mutex> g(presentation_lock);
		std::swap(primary, p);
		std::swap(back_buffer, b);
		std::swap(zbuffer, z);
		full_screen = want_full_screen;
	}
	// After the swaps these hold the previous surfaces, or null on the first mode set.
	// present_frame reads primary only under the lock, so it cannot still be uploading from them.
	platform_release_surface(p);
	platform_release_surface(b);
	platform_release_surface(z);

	if (have_window())
	{
		window_mode_request r = {width, height, want_full_screen};
		platform_run_on_window_thread(apply_window_mode, &r);
	}
	return true;
}

void platform_release_display_mode(void)
{
	if (have_window() && !platform_is_exiting())
		platform_run_on_window_thread(release_renderer_job, nullptr);
	else if (platform_is_window_thread())
		release_renderer();
	display_surface *p, *b, *z;
	{
		std::lock_guard<std::mutex> g(presentation_lock);
		p = primary;
		b = back_buffer;
		z = zbuffer;
		primary = back_buffer = zbuffer = nullptr;
	}
	platform_release_surface(p);
	platform_release_surface(b);
	platform_release_surface(z);
}

display_surface *platform_get_primary_surface(void)
{
	return primary;
}

display_surface *platform_get_back_buffer_surface(void)
{
	return back_buffer;
}

display_surface *platform_get_zbuffer_surface(void)
{
	return zbuffer;
}

bool platform_get_display_full_screen(void)
{
	return full_screen;
}

bool platform_flip_display(void)
{
	platform_park_if_exiting();
	{
		std::lock_guard<std::mutex> g(presentation_lock);
		if (!primary || !back_buffer)
			return false;
		// Only the memory changes hands: pointers to the two display_surface objects stay good,
		// and size and pitch still fit because platform_set_display_mode makes both alike.
		std::swap(primary->pixels, back_buffer->pixels);
	}
	request_present();
	return true;
}

void platform_present_primary(void)
{
	platform_park_if_exiting();
	request_present();
}
