// The window thread: SDL, the main window, the message loop, the hand-off of calls
// from other threads, and the hooks through which the platform tells the engine.

#include <atomic>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

#include "engine/platform/platform_internal.h"
#include "engine/platform/testing/testing.h"

namespace {

// Owns the SDL window on one thread and lets the other threads hand it work.
// platform_initialise_window makes its caller the window thread, and platform_run_message_loop
// passes events through handle_event to the listeners and then to a call, a post, a quit or the
// window event handler. platform_run_on_window_thread pushes an event and sleeps until run_call
// has stored the result; platform_post_to_window_thread does not wait. platform_shutdown_window
// undoes the set-up, after which calls from other threads park their callers until
// platform_reset_window_thread clears the state.
SDL_Window *main_window = nullptr;
platform_window_event_function event_handler = nullptr;
// A default id equals that of no running thread, so platform_is_window_thread is false everywhere
// until a thread is marked.
std::thread::id window_thread_id;
std::thread::id application_thread_id;
std::uint32_t call_event_type = (std::uint32_t)-1;   // a caller waits for the result
std::uint32_t post_event_type = (std::uint32_t)-1;   // fire-and-forget
std::uint32_t quit_event_type = (std::uint32_t)-1;
// Not guarded by a lock: handle_event walks it on the window thread, so add listeners there and
// not from inside a listener, since growing the vector would break the walk.
std::vector<platform_sdl_listener> sdl_listeners;

// A call in flight: lives on its caller's stack until done is set.
struct window_call
{
	platform_window_thread_function function;
	void *argument;
	std::int64_t result;
	bool done;
};

// Heap objects that are never freed: a thread parked on them must not see them die
// under it when the process ends.
std::mutex &call_lock = *new std::mutex;
// Shared by all waiting callers, so each wake-up goes to all of them and each checks its own
// call's done.
std::condition_variable &call_done = *new std::condition_variable;

// Set while the window thread's loop can take calls.
std::atomic<bool> loop_running{false};
// With loop_running this gives three states: both false, calls run on their caller; running, they
// are queued; ended, the caller is parked.
std::atomic<bool> loop_ended{false};
std::atomic<bool> exiting_flag{false};
// A plain bool because the loop reads it on the window thread; platform_post_quit sends an event
// when called from elsewhere.
bool loop_done = false;
int quit_code = 0;

platform_fatal_function fatal_hook = nullptr;
platform_exit_hook exit_hook = nullptr;
std::mutex &hook_lock = *new std::mutex;
std::vector<platform_exit_function> &unhooked_exit_functions = *new std::vector<platform_exit_function>;

void report_event(int event, std::int64_t a)
{
	if (event_handler)
		event_handler(event, a);
}

void handle_window_event(const SDL_WindowEvent &w)
{
	switch (w.event)
	{
		// Two SDL events lead to each state, so the handler may be told the same state twice in a
		// row.
		case SDL_WINDOWEVENT_FOCUS_GAINED:
		case SDL_WINDOWEVENT_RESTORED:
			report_event(PLATFORM_EVENT_ACTIVATE, 1);
			break;
		case SDL_WINDOWEVENT_FOCUS_LOST:
		case SDL_WINDOWEVENT_MINIMIZED:
			report_event(PLATFORM_EVENT_ACTIVATE, 0);
			break;
		case SDL_WINDOWEVENT_EXPOSED:
			report_event(PLATFORM_EVENT_PAINT, 0);
			break;
		case SDL_WINDOWEVENT_MOVED:
			report_event(PLATFORM_EVENT_MOVE, 0);
			break;
		case SDL_WINDOWEVENT_CLOSE:
			report_event(PLATFORM_EVENT_CLOSE, 0);
			break;
		default:
			break;
	}
}

void run_call(window_call *call)
{
	std::int64_t result = call->function(call->argument);
	// The function has run without the lock, so other calls can finish meanwhile. Once done is set
	// and the lock released, the caller may return and its window_call is gone, so nothing may
	// touch call after this block.
	std::lock_guard<std::mutex> g(call_lock);
	call->result = result;
	call->done = true;
	call_done.notify_all();
}

void handle_event(const SDL_Event &event)
{
	// Listeners see each event first, including the calls, posts and quits of this platform.
	for (platform_sdl_listener l : sdl_listeners)
		l(event);

	if (event.type == call_event_type)
	{
		run_call(static_cast<window_call *>(event.user.data1));
	}
	else if (event.type == post_event_type)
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
		// the game decides whether a close request ends it
		report_event(PLATFORM_EVENT_CLOSE, 0);
	}
}

std::uint32_t timer_callback(std::uint32_t interval, void *param);

// An id of 0 marks a free slot; timer_lock guards the whole slot.
struct timer_slot {
	SDL_TimerID id;
	void (*fn)(void *);
	void *arg;
};
timer_slot timer_slots[16];
std::mutex &timer_lock = *new std::mutex;

// Runs on SDL's timer thread, so it only posts fn to the window thread. A slot cleared by a stop
// gives a null fn and posts nothing; returning the interval keeps the timer repeating.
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

const char *platform_window_event_names[NUM_PLATFORM_WINDOW_EVENTS + 1] = {
	"PLATFORM_EVENT_ACTIVATE", "PLATFORM_EVENT_PAINT", "PLATFORM_EVENT_MOVE", "PLATFORM_EVENT_CLOSE",
	"NUM_PLATFORM_WINDOW_EVENTS",
};

void platform_set_fatal_hook(platform_fatal_function hook)
{
	std::lock_guard<std::mutex> g(hook_lock);
	fatal_hook = hook;
}

void platform_report_fatal(const char *format, ...)
{
	char message[1000];
	va_list arguments;
	va_start(arguments, format);
	std::vsnprintf(message, sizeof(message), format, arguments);
	va_end(arguments);
	platform_fatal_function hook;
	{
		// The hook is copied and called after the lock is released, because a hook that used these
		// functions itself would otherwise deadlock on hook_lock.
		std::lock_guard<std::mutex> g(hook_lock);
		hook = fatal_hook;
	}
	if (hook)
		hook(message);
	std::fprintf(stderr, "FATAL: %s\n", message);
	std::fflush(stderr);
	std::abort();
}

void platform_set_exit_hook(platform_exit_hook hook)
{
	std::lock_guard<std::mutex> g(hook_lock);
	// Functions already held in unhooked_exit_functions are not passed on to the new hook;
	// platform_shutdown_window runs them.
	exit_hook = hook;
}

void platform_register_exit_function(platform_exit_function function)
{
	platform_exit_hook hook;
	{
		std::lock_guard<std::mutex> g(hook_lock);
		hook = exit_hook;
		if (!hook)
		{
			for (platform_exit_function f : unhooked_exit_functions)
				if (f == function)
					return;
			unhooked_exit_functions.push_back(function);
			return;
		}
	}
	hook(function);
}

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
	// Before SDL has a video driver the environment variable decides; with neither, the answer is
	// false.
	const char *driver = SDL_GetCurrentVideoDriver();
	if (!driver)
	{
		driver = SDL_getenv("SDL_VIDEODRIVER");
		if (!driver)
			return false;
	}
	return std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0;
}

bool platform_initialise_window(const char *caption, platform_window_event_function handler)
{
	platform_mark_window_thread();
	event_handler = handler;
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
	// Registered once per process and kept for later windows. The three numbers are consecutive: a
	// base of 0x8000 gives 0x8000, 0x8001 and 0x8002.
	if (call_event_type == (std::uint32_t)-1)
	{
		std::uint32_t base = SDL_RegisterEvents(3);
		if (base == (std::uint32_t)-1)
			return false;
		call_event_type = base;
		post_event_type = base + 1;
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
	// Cleared before loop_running is set, because a caller that saw both set would park forever.
	// From then on calls from other threads are queued until the message loop takes them.
	loop_ended = false;
	loop_running = true;
	platform_start_input_script();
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
		// The inner loop of platform_run_message_loop still handles the events already waiting
		// before the flag is looked at.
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
	loop_running = false;
	loop_ended = true;
	std::vector<platform_exit_function> exit_functions;
	{
		std::lock_guard<std::mutex> g(hook_lock);
		// Taking the list leaves it empty, so a second shutdown does not run the functions again,
		// and they run without hook_lock held.
		exit_functions.swap(unhooked_exit_functions);
	}
	// Last registered runs first, while the window and SDL still exist.
	for (auto f = exit_functions.rbegin(); f != exit_functions.rend(); ++f)
		(*f)();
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

// The event numbers and the fatal and exit hooks are kept; only the thread ids, the handler and
// the loop's state go back to their start.
void platform_reset_window_thread(void)
{
	window_thread_id = {};
	application_thread_id = {};
	event_handler = nullptr;
	loop_running = false;
	loop_ended = false;
	exiting_flag = false;
	loop_done = false;
	quit_code = 0;
}

std::int64_t platform_run_on_window_thread(platform_window_thread_function function, void *argument)
{
	// Queueing from the window thread would wait for itself.
	if (platform_is_window_thread() || (!loop_running && !loop_ended))
		return function(argument);
	if (loop_ended)
		platform_park_forever();   // nobody is left to run it

	window_call call = {function, argument, 0, false};
	SDL_Event event = {};
	event.type = call_event_type;
	event.user.data1 = &call;
	if (SDL_PushEvent(&event) != 1)
		platform_park_forever();   // the window thread is gone
	std::unique_lock<std::mutex> g(call_lock);
	// Testing done also covers a call that finished before the wait began. Not returning earlier
	// is what keeps call alive for run_call.
	call_done.wait(g, [&] { return call.done; });
	return call.result;
}

// Nothing tells the poster when fn has run, so arg must stay valid until then.
void platform_post_to_window_thread(void (*fn)(void *), void *arg)
{
	SDL_Event event = {};
	event.type = post_event_type;
	event.user.data1 = reinterpret_cast<void *>(fn);
	event.user.data2 = arg;
	SDL_PushEvent(&event);
}

void platform_start_application_thread(void (*fn)(void *), void *arg)
{
	std::mutex ready_lock;
	std::condition_variable ready;
	bool started = false;
	// fn and arg are copied because the thread uses them after this function has returned; the
	// captured references are used only inside the locked block.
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
	// The window thread is let through, as parking it would stop the loop that serves the others.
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
	// _exit runs no destructors or exit handlers and flushes no streams, so the output is flushed
	// here first.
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
			// Filled in before the timer starts, and under the lock, so that a callback firing at
			// once finds the complete slot. The id returned is the slot's index plus 1, which
			// keeps 0 for failure: slot 0 gives 1, and sixteen timers in use give 0.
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
		// Clearing the slot stops later callbacks from posting, but a post already queued still
		// runs, so arg must outlast it.
		timer_slots[id - 1] = {};
	}
	if (timer)
		SDL_RemoveTimer(timer);
}
