// The window thread: SDL, the main window, the message loop and the hand-off of
// requests from the application thread.

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

#include "engine/platform/platform_internal.h"
#include "engine/system/shell.h"

namespace {

SDL_Window *main_window = nullptr;
platform_message_dispatch dispatch_message = nullptr;
std::thread::id window_thread_id;
std::thread::id application_thread_id;
std::uint32_t request_event_type = (std::uint32_t)-1;  // a request waits in the record
std::uint32_t call_event_type = (std::uint32_t)-1;     // fire-and-forget call
std::uint32_t quit_event_type = (std::uint32_t)-1;
std::vector<platform_sdl_listener> sdl_listeners;

// One request is in flight at a time (serialised by request_lock).
struct request_record {
	int message;
	std::int64_t wparam, lparam, result;
	bool done;
};

// Heap objects that are never freed: a thread parked on them must not see them die
// under it when the process ends.
std::mutex &request_lock = *new std::mutex;
std::mutex &request_state_lock = *new std::mutex;
std::condition_variable &request_done = *new std::condition_variable;
request_record request = {};

std::atomic<bool> exiting_flag{false};
bool loop_done = false;
int quit_code = 0;

void handle_window_event(const SDL_WindowEvent &w)
{
	switch (w.event)
	{
		case SDL_WINDOWEVENT_FOCUS_GAINED:
		case SDL_WINDOWEVENT_RESTORED:
			dispatch_message(WM_ACTIVATE, 1, 0);
			dispatch_message(WM_ACTIVATEAPP, 1, 0);
			break;
		case SDL_WINDOWEVENT_FOCUS_LOST:
		case SDL_WINDOWEVENT_MINIMIZED:
			dispatch_message(WM_ACTIVATE, 0, 0);
			dispatch_message(WM_ACTIVATEAPP, 0, 0);
			break;
		case SDL_WINDOWEVENT_EXPOSED:
			dispatch_message(WM_PAINT, 0, 0);
			break;
		case SDL_WINDOWEVENT_MOVED:
			dispatch_message(WM_MOVE, 0, 0);
			break;
		case SDL_WINDOWEVENT_CLOSE:
			dispatch_message(WM_CLOSE, 0, 0);
			break;
		default:
			break;
	}
}

void handle_event(const SDL_Event &event)
{
	for (platform_sdl_listener l : sdl_listeners)
		l(event);

	if (event.type == request_event_type)
	{
		std::int64_t result = dispatch_message(request.message, request.wparam, request.lparam);
		std::lock_guard<std::mutex> g(request_state_lock);
		request.result = result;
		request.done = true;
		request_done.notify_all();
	}
	else if (event.type == call_event_type)
	{
		auto fn = reinterpret_cast<void (*)(void *)>(event.user.data1);
		fn(event.user.data2);
	}
	else if (event.type == quit_event_type)
	{
		loop_done = true;
		quit_code = event.user.code;
	}
	else if (event.type == SDL_WINDOWEVENT)
	{
		handle_window_event(event.window);
	}
	else if (event.type == SDL_QUIT)
	{
		// the game cannot be closed by the window manager
		dispatch_message(WM_CLOSE, 0, 0);
	}
}

std::uint32_t timer_callback(std::uint32_t interval, void *param);

struct timer_slot {
	SDL_TimerID id;
	void (*fn)(void *);
	void *arg;
};
timer_slot timer_slots[16];
std::mutex &timer_lock = *new std::mutex;

std::uint32_t timer_callback(std::uint32_t interval, void *param)
{
	timer_slot *slot = static_cast<timer_slot *>(param);
	void (*fn)(void *);
	void *arg;
	{
		std::lock_guard<std::mutex> g(timer_lock);
		fn = slot->fn;
		arg = slot->arg;
	}
	if (fn)
		platform_post_to_window_thread(fn, arg);
	return interval;
}

}  // namespace

void platform_add_sdl_listener(platform_sdl_listener listener)
{
	for (platform_sdl_listener l : sdl_listeners)
		if (l == listener)
			return;
	sdl_listeners.push_back(listener);
}

SDL_Window *platform_get_sdl_window(void)
{
	return main_window;
}

const char *platform_get_window_caption(void)
{
	return main_window ? SDL_GetWindowTitle(main_window) : "";
}

void platform_mark_window_thread(void)
{
	window_thread_id = std::this_thread::get_id();
}

bool platform_is_window_thread(void)
{
	return std::this_thread::get_id() == window_thread_id;
}

bool platform_is_application_thread(void)
{
	return std::this_thread::get_id() == application_thread_id;
}

bool platform_is_headless(void)
{
	const char *driver = SDL_GetCurrentVideoDriver();
	if (!driver)
	{
		driver = SDL_getenv("SDL_VIDEODRIVER");
		if (!driver)
			return false;
	}
	return std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0;
}

bool platform_initialise_window(const char *caption, platform_message_dispatch dispatch)
{
	platform_mark_window_thread();
	dispatch_message = dispatch;
	loop_done = false;
	quit_code = 0;
	exiting_flag = false;

	// Ctrl-C in a terminal ends the process as usual; the game itself ignores closing.
	SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
	SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
	if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0)
	{
		std::fprintf(stderr, "SDL_Init failed: %s\n", SDL_GetError());
		return false;
	}
	if (request_event_type == (std::uint32_t)-1)
	{
		std::uint32_t base = SDL_RegisterEvents(3);
		if (base == (std::uint32_t)-1)
			return false;
		request_event_type = base;
		call_event_type = base + 1;
		quit_event_type = base + 2;
	}
	main_window = SDL_CreateWindow(caption, 0, 0, 200, 20, SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
	if (!main_window)
	{
		std::fprintf(stderr, "SDL_CreateWindow failed: %s\n", SDL_GetError());
		SDL_Quit();
		return false;
	}
	SDL_DisableScreenSaver();
	SDL_ShowCursor(SDL_DISABLE);
	return true;
}

int platform_run_message_loop(void)
{
	SDL_Event event;
	while (!loop_done)
	{
		if (!SDL_WaitEvent(&event))
			continue;
		handle_event(event);
		// take whatever else waits, as the loop takes every waiting message
		while (SDL_PollEvent(&event))
			handle_event(event);
	}
	return quit_code;
}

void platform_post_quit(int code)
{
	if (platform_is_window_thread())
	{
		loop_done = true;
		quit_code = code;
		return;
	}
	SDL_Event event = {};
	event.type = quit_event_type;
	event.user.code = code;
	SDL_PushEvent(&event);
}

void platform_shutdown_window(void)
{
	{
		std::lock_guard<std::mutex> g(timer_lock);
		for (timer_slot &slot : timer_slots)
		{
			if (slot.id)
				SDL_RemoveTimer(slot.id);
			slot = {};
		}
	}
	sdl_listeners.clear();
	if (main_window)
		SDL_DestroyWindow(main_window);
	main_window = nullptr;
	SDL_Quit();
}

std::int64_t platform_send_window_request(int message, std::int64_t wparam, std::int64_t lparam)
{
	if (platform_is_window_thread())
		return dispatch_message(message, wparam, lparam);

	std::lock_guard<std::mutex> one_at_a_time(request_lock);
	{
		std::lock_guard<std::mutex> g(request_state_lock);
		request = {message, wparam, lparam, 0, false};
	}
	SDL_Event event = {};
	event.type = request_event_type;
	if (SDL_PushEvent(&event) != 1)
		platform_park_forever();  // the window thread is gone
	std::unique_lock<std::mutex> g(request_state_lock);
	request_done.wait(g, [] { return request.done; });
	return request.result;
}

void platform_post_to_window_thread(void (*fn)(void *), void *arg)
{
	SDL_Event event = {};
	event.type = call_event_type;
	event.user.data1 = reinterpret_cast<void *>(fn);
	event.user.data2 = arg;
	SDL_PushEvent(&event);
}

void platform_start_application_thread(void (*fn)(void *), void *arg)
{
	std::mutex ready_lock;
	std::condition_variable ready;
	bool started = false;
	std::thread t([&, fn, arg] {
		{
			// notify under the lock: the waiter's variables live on its stack
			std::lock_guard<std::mutex> g(ready_lock);
			application_thread_id = std::this_thread::get_id();
			started = true;
			ready.notify_all();
		}
		fn(arg);
		platform_park_forever();
	});
	std::unique_lock<std::mutex> g(ready_lock);
	ready.wait(g, [&] { return started; });
	// the application thread ends only with the process
	t.detach();
}

void platform_set_exiting(bool exiting)
{
	exiting_flag = exiting;
}

bool platform_is_exiting(void)
{
	return exiting_flag;
}

void platform_park_if_exiting(void)
{
	if (exiting_flag && !platform_is_window_thread())
		platform_park_forever();
}

void platform_park_forever(void)
{
	static std::mutex &park_lock = *new std::mutex;
	static std::condition_variable &never = *new std::condition_variable;
	std::unique_lock<std::mutex> g(park_lock);
	for (;;)
		never.wait(g);
}

void platform_end_process(int code)
{
	std::fflush(nullptr);
	_exit(code);
}

void platform_show_message_box(const char *caption, const char *text)
{
	std::fprintf(stderr, "%s: %s\n", caption, text);
	std::fflush(stderr);
	if (!platform_is_headless() && SDL_WasInit(SDL_INIT_VIDEO))
		SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, nullptr);
}

int platform_start_periodic_timer(std::uint32_t period_ms, void (*fn)(void *), void *arg)
{
	std::lock_guard<std::mutex> g(timer_lock);
	for (int i = 0; i < 16; i++)
	{
		if (timer_slots[i].id == 0)
		{
			timer_slots[i].fn = fn;
			timer_slots[i].arg = arg;
			timer_slots[i].id = SDL_AddTimer(period_ms, timer_callback, &timer_slots[i]);
			if (timer_slots[i].id == 0)
			{
				timer_slots[i] = {};
				return 0;
			}
			return i + 1;
		}
	}
	return 0;
}

void platform_stop_periodic_timer(int id)
{
	if (id < 1 || id > 16)
		return;
	SDL_TimerID timer;
	{
		std::lock_guard<std::mutex> g(timer_lock);
		timer = timer_slots[id - 1].id;
		timer_slots[id - 1] = {};
	}
	if (timer)
		SDL_RemoveTimer(timer);
}
