/*
 * Ignores SIGXFSZ and lowers only the soft file-size limit, so the destructor can raise it back to
 * the saved value.
 */
#include "tests/support/file_size_limit.h"

#include <csignal>

file_size_limit::file_size_limit(std::size_t bytes)
{
	saved_handler = std::signal(SIGXFSZ, SIG_IGN);
	getrlimit(RLIMIT_FSIZE, &saved);
	struct rlimit limit = saved;
	limit.rlim_cur = (rlim_t)bytes;
	setrlimit(RLIMIT_FSIZE, &limit);
}

file_size_limit::~file_size_limit()
{
	setrlimit(RLIMIT_FSIZE, &saved);
	std::signal(SIGXFSZ, saved_handler);
}
