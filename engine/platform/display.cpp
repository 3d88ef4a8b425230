// The display device on SDL: the flip chain, the window or full screen, and the
// presentation of the front buffer on the window thread.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <utility>

#include "engine/platform/display.h"
#include "engine/platform/display_internal.h"
#include "engine/platform/platform_internal.h"

namespace {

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
bool fail_next_mode = false;

// The last presented frame, kept for read-back.
std::mutex &presented_lock = *new std::mutex;
std::condition_variable &presented_changed = *new std::condition_variable;
std::vector<std::uint16_t> presented_pixels;
int presented_width = 0;
int presented_height = 0;
std::uint32_t presented_count = 0;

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

// Copies the front buffer into the presented frame. Called with presentation_lock held.
void capture_front_buffer(void)
{
	std::lock_guard<std::mutex> g(presented_lock);
	if (!primary)
		return;
	presented_width = primary->width;
	presented_height = primary->height;
	presented_pixels.resize((std::size_t)primary->width * primary->height);
	for (int y = 0; y < primary->height; y++)
		std::memcpy(&presented_pixels[(std::size_t)y * primary->width],
			reinterpret_cast<std::uint8_t *>(primary->pixels) + (std::size_t)y * primary->pitch,
			(std::size_t)primary->width * 2);
	presented_count++;
	presented_changed.notify_all();
}

void release_renderer(void)
{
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
	present_posted = false;
	if (platform_is_exiting() || !have_window())
		return;
	{
		std::lock_guard<std::mutex> g(presentation_lock);
		capture_front_buffer();
	}
	if (!renderer)
	{
		renderer = SDL_CreateRenderer(platform_get_sdl_window(), -1, 0);
		if (!renderer)
			return;   // no way to draw here (headless): the read-back still has the frame
	}
	std::lock_guard<std::mutex> g(presented_lock);
	if (presented_pixels.empty())
		return;
	if (!texture || texture_width != presented_width || texture_height != presented_height)
	{
		if (texture)
			SDL_DestroyTexture(texture);
		texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING, presented_width, presented_height);
		if (!texture)
			return;
		texture_width = presented_width;
		texture_height = presented_height;
		// full screen: the frame scaled to the desktop, its aspect kept
		SDL_RenderSetLogicalSize(renderer, presented_width, presented_height);
	}
	SDL_UpdateTexture(texture, nullptr, presented_pixels.data(), presented_width * 2);
	SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
	SDL_RenderClear(renderer);
	SDL_RenderCopy(renderer, texture, nullptr, nullptr);
	SDL_RenderPresent(renderer);
}

void request_present(void)
{
	if (!have_window())
	{
		// nothing to show it on: keep it for the read-back at once
		std::lock_guard<std::mutex> g(presentation_lock);
		capture_front_buffer();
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
	if (fail_next_mode)
	{
		fail_next_mode = false;
		return false;
	}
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

bool platform_read_presented_frame(std::vector<std::uint16_t> *pixels, int *width, int *height)
{
	std::lock_guard<std::mutex> g(presented_lock);
	if (presented_count == 0)
		return false;
	*pixels = presented_pixels;
	*width = presented_width;
	*height = presented_height;
	return true;
}

std::uint32_t platform_get_presented_frame_count(void)
{
	std::lock_guard<std::mutex> g(presented_lock);
	return presented_count;
}

bool platform_wait_for_presented_frame(std::uint32_t count, std::uint32_t timeout_ms)
{
	std::unique_lock<std::mutex> g(presented_lock);
	return presented_changed.wait_for(g, std::chrono::milliseconds(timeout_ms),
		[&] { return (std::int32_t)(presented_count - count) >= 0; });
}

void platform_set_display_mode_failure(bool fail)
{
	fail_next_mode = fail;
}
