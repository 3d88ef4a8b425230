// Time and process services on POSIX.

#include <cstring>
#include <ctime>
#include <climits>
#include <sched.h>
#include <unistd.h>

#include "engine/platform/platform.h"

// Thin wrappers over POSIX clocks, sleeping and paths that keep no state of their own; those
// returning bool give false on failure.
std::uint32_t platform_get_milliseconds(void)
{
	timespec ts;
	clock_gettime(CLOCK_MONOTONIC, &ts);
	std::uint64_t ms = (std::uint64_t)ts.tv_sec * 1000u + (std::uint64_t)ts.tv_nsec / 1000000u;
	// Keeps the low 32 bits, so the count wraps about every 49.7 days; unsigned subtraction still
	// gives right intervals across one wrap.
	return (std::uint32_t)ms;
}

void platform_sleep_milliseconds(std::uint32_t ms)
{
	if (ms == 0)
	{
		sched_yield();
		return;
	}
	timespec ts;
	ts.tv_sec = ms / 1000;
	// 1500 ms becomes 1 s and 500000000 ns; nanosleep rejects a tv_nsec of a billion or more.
	ts.tv_nsec = (long)(ms % 1000) * 1000000L;
	// A signal ends nanosleep early with the time left written to ts, so the retry sleeps only the
	// rest.
	while (nanosleep(&ts, &ts) != 0)
	{
	}
}

double platform_get_thread_cpu_milliseconds(void)
{
	timespec ts;
	if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts) != 0)
		return 0.0;
	return (double)ts.tv_sec * 1000.0 + (double)ts.tv_nsec * 1e-6;
}

bool platform_get_utc_time(int *year, int *month, int *day, int *hour, int *minute, int *second)
{
	std::time_t now = std::time(nullptr);
	if (now == (std::time_t)-1)
		return false;
	std::tm tm;
	if (!gmtime_r(&now, &tm))
		return false;
	if (year) *year = tm.tm_year + 1900;
	if (month) *month = tm.tm_mon + 1;
	if (day) *day = tm.tm_mday;
	if (hour) *hour = tm.tm_hour;
	if (minute) *minute = tm.tm_min;
	if (second) *second = tm.tm_sec;
	return true;
}

bool platform_get_executable_folder(char *buffer, int size)
{
	char path[PATH_MAX];
	// readlink adds no terminator, so a byte is kept for it.
	ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
	if (n <= 0)
		return false;
	path[n] = 0;
	char *slash = std::strrchr(path, '/');
	if (!slash)
		return false;
	// For "/game" the slash stays, giving "/" instead of an empty path.
	if (slash == path)
		slash[1] = 0;
	else
		*slash = 0;
	// The 1 counts the terminator; a buffer too small is left unwritten.
	if ((int)std::strlen(path) + 1 > size)
		return false;
	std::strcpy(buffer, path);
	return true;
}

bool platform_set_current_folder(const char *folder)
{
	return chdir(folder) == 0;
}
