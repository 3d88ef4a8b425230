#pragma once
// A disk that fills up: while one of these lives, no file of this process can grow past
// the given size (writes beyond it fail with EFBIG instead of raising SIGXFSZ).

#include <cstddef>
#include <sys/resource.h>

struct file_size_limit
{
	explicit file_size_limit(std::size_t bytes);
	~file_size_limit();
	file_size_limit(const file_size_limit &) = delete;
	file_size_limit &operator=(const file_size_limit &) = delete;
	struct rlimit saved;
	void (*saved_handler)(int);
};
