// Frames read back for tests, and display modes that fail on request.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include "engine/platform/display_internal.h"
#include "engine/platform/testing/testing.h"

namespace {

// Heap objects that are never freed: a waiter may outlive the statics at the end.
std::mutex &presented_lock = *new std::mutex;
std::condition_variable &presented_changed = *new std::condition_variable;
std::vector<std::uint16_t> presented_pixels;
int presented_width = 0;
int presented_height = 0;
std::uint32_t presented_count = 0;
// When each of the last frames was presented (microseconds of the steady clock), by number.
constexpr std::uint32_t PRESENTED_TIMES = 4096;
std::int64_t presented_times[PRESENTED_TIMES];

// With the presentation lock held: the front buffer cannot change under the copy.
void copy_presented_frame(const display_surface *front)
{
	std::lock_guard<std::mutex> g(presented_lock);
	presented_width = front->width;
	presented_height = front->height;
	presented_pixels.resize((std::size_t)front->width * front->height);
	for (int y = 0; y < front->height; y++)
		std::memcpy(&presented_pixels[(std::size_t)y * front->width],
			reinterpret_cast<const std::uint8_t *>(front->pixels) + (std::size_t)y * front->pitch,
			(std::size_t)front->width * 2);
	presented_count++;
	presented_times[presented_count % PRESENTED_TIMES] =
		std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
	presented_changed.notify_all();
}

}  // namespace

void platform_set_frame_read_back(bool on)
{
	set_presented_frame_listener(on ? copy_presented_frame : nullptr);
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

bool platform_get_presented_frame_time(std::uint32_t number, std::int64_t *microseconds)
{
	std::lock_guard<std::mutex> g(presented_lock);
	if (number == 0 || (std::int32_t)(presented_count - number) < 0 || presented_count - number >= PRESENTED_TIMES)
		return false;
	*microseconds = presented_times[number % PRESENTED_TIMES];
	return true;
}

bool platform_wait_for_presented_frame(std::uint32_t count, std::uint32_t timeout_ms)
{
	std::unique_lock<std::mutex> g(presented_lock);
	return presented_changed.wait_for(g, std::chrono::milliseconds(timeout_ms),
		[&] { return (std::int32_t)(presented_count - count) >= 0; });
}

void platform_set_display_mode_failure(bool fail)
{
	set_display_mode_failure_pending(fail);
}
