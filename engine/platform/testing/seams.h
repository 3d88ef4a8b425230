#pragma once
// The platform's test seams: where a test watches or changes what the platform does.
// Each one starts at the program's real behaviour, and the program never moves it off
// that (the input script only switches the frame read-back on). Any thread.

#include <cstddef>
#include <cstdint>
#include <vector>

// ---- the network's loss filter ----

enum net_filter_verdicts
{
	NET_FILTER_DELIVER,
	NET_FILTER_LOSE,
	NET_FILTER_BUSY,
	NUM_NET_FILTER_VERDICTS
};
using net_loss_filter = int (*)(std::uint32_t from, std::uint32_t to, const void *data, std::size_t size);
// Every player message an endpoint sends (before the host relays it) goes out, is lost
// as on a bad link, or finds the link busy, as the filter says; none delivers them all.
void net_set_loss_filter(net_loss_filter filter);

// ---- frames read back ----

// While on, every frame the window thread presents is counted and copied for the
// functions below (off at start).
void platform_set_frame_read_back(bool on);
// The last frame presented while read-back was on; false when none has been.
bool platform_read_presented_frame(std::vector<std::uint16_t> *pixels, int *width, int *height);
// Frames presented while read-back was on.
std::uint32_t platform_get_presented_frame_count(void);
// When frame number (1 = the first presented) was presented, in microseconds of a steady
// clock; false for a frame not presented yet or too long ago (the last 4096 are kept).
bool platform_get_presented_frame_time(std::uint32_t number, std::int64_t *microseconds);
// Waits until at least count frames have been presented; false when the wait gave up.
bool platform_wait_for_presented_frame(std::uint32_t count, std::uint32_t timeout_ms);

// ---- a display mode refused ----

// The next display mode set fails, as a mode the system refuses would.
void platform_set_display_mode_failure(bool fail);

// ---- the window thread ----

// After platform_shutdown_window: back to a process that never had a window, so that the
// next call runs on its caller again and any thread may open the next window.
void platform_reset_window_thread(void);
