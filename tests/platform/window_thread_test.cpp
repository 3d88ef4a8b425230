// The window thread's hand-off with nothing of the engine above it: calls from many
// threads at once, calls inside calls, posts, and the hooks the engine would install.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "engine/platform/platform.h"
#include "engine/platform/testing/testing.h"
#include "tests/support/platform/platform_test_support.h"

namespace {

struct numbered_call
{
	int caller;
	int index;
	bool on_window_thread;
};

std::int64_t answer_call(void *p)
{
	numbered_call *call = static_cast<numbered_call *>(p);
	call->on_window_thread = platform_is_window_thread();
	return (std::int64_t)call->caller * 1000000 + call->index;
}

std::int64_t call_inside_call(void *)
{
	numbered_call inner = {7, 8, false};
	// already on the window thread: runs at once instead of waiting on itself
	return platform_run_on_window_thread(answer_call, &inner) + (inner.on_window_thread ? 1 : 0);
}

std::vector<int> events_seen;

void note_event(int event, std::int64_t)
{
	events_seen.push_back(event);
}

// The calling thread becomes the window thread: opens the window, lets body run on a
// thread of its own against the loop, and leaves when body is done.
template <typename Body>
void run_with_window_loop(Body body)
{
	ASSERT_TRUE(platform_initialise_window("window thread test", note_event));
	std::thread driver([&] {
		body();
		platform_post_quit(0);
	});
	EXPECT_EQ(platform_run_message_loop(), 0);
	driver.join();
	platform_shutdown_window();
	platform_reset_window_thread();
}

TEST(window_thread, without_a_window_loop_a_call_runs_on_the_caller)
{
	platform_reset_window_thread();
	numbered_call call = {3, 4, true};
	EXPECT_EQ(platform_run_on_window_thread(answer_call, &call), 3000004);
	EXPECT_FALSE(call.on_window_thread);
}

TEST(window_thread, many_threads_calling_at_once_each_get_their_own_result)
{
	const int threads = 16;
	const int calls = 200;
	std::atomic<int> wrong{0}, off_thread{0};
	run_with_window_loop([&] {
		std::vector<std::thread> callers;
		for (int t = 0; t < threads; t++)
			callers.emplace_back([&, t] {
				for (int i = 0; i < calls; i++)
				{
					numbered_call call = {t, i, false};
					if (platform_run_on_window_thread(answer_call, &call) != (std::int64_t)t * 1000000 + i)
						wrong++;
					if (!call.on_window_thread)
						off_thread++;
				}
			});
		for (std::thread &c : callers)
			c.join();
	});
	EXPECT_EQ(wrong.load(), 0);
	EXPECT_EQ(off_thread.load(), 0);
}

TEST(window_thread, a_call_inside_a_call_runs_at_once_and_posts_arrive_in_order)
{
	std::int64_t nested = 0;
	std::vector<int> posted;
	run_with_window_loop([&] {
		nested = platform_run_on_window_thread(call_inside_call, nullptr);
		for (int i = 0; i < 5; i++)
			platform_post_to_window_thread([](void *p) {
				std::vector<int> *v = static_cast<std::vector<int> *>(p);
				v->push_back((int)v->size());
			}, &posted);
		// a call queues behind the posts before it
		platform_run_on_window_thread([](void *) -> std::int64_t { return 0; }, nullptr);
	});
	EXPECT_EQ(nested, 7000008 + 1);
	EXPECT_EQ(posted, (std::vector<int>{0, 1, 2, 3, 4}));
}

std::vector<int> exit_order;

TEST(window_thread, exit_functions_without_a_hook_run_at_shutdown_newest_first_once)
{
	exit_order.clear();
	platform_set_exit_hook(nullptr);
	run_with_window_loop([] {
		platform_register_exit_function([] { exit_order.push_back(1); });
		platform_register_exit_function([] { exit_order.push_back(2); });
	});
	EXPECT_EQ(exit_order, (std::vector<int>{2, 1}));
	run_with_window_loop([] {});
	EXPECT_EQ(exit_order, (std::vector<int>{2, 1}));
}

std::vector<platform_exit_function> hooked;

TEST(window_thread, exit_functions_go_to_the_hook_when_one_is_installed)
{
	hooked.clear();
	platform_set_exit_hook([](platform_exit_function f) { hooked.push_back(f); });
	platform_exit_function f = [] {};
	platform_register_exit_function(f);
	platform_set_exit_hook(nullptr);
	ASSERT_EQ(hooked.size(), 1u);
	EXPECT_EQ(hooked[0], f);
}

TEST(window_thread, fatal_errors_reach_the_hook_formatted)
{
	EXPECT_PLATFORM_FATAL(platform_report_fatal("RASTER: %s %d", "value", 42), "RASTER: value 42");
}

}  // namespace
