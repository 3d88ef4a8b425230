#pragma once
// What the tests share: temporary folders, generated installations and fatal checks.

#include <cstddef>
#include <string>

#include "engine/system/fatal.h"
#include "tests/support/platform/platform_test_support.h"

// Runs statement and expects a fatal error whose message contains the text.
#define EXPECT_FATAL(STATEMENT, TEXT) EXPECT_THROWN_MESSAGE(fatal_error_exception, STATEMENT, TEXT)

// The bytes as two lower-case hex digits each: packed streams pinned by the tests.
inline std::string hex_of_bytes(const unsigned char *bytes, std::size_t count)
{
	static const char digits[] = "0123456789abcdef";
	std::string text;
	for (std::size_t i = 0; i < count; i++)
	{
		text += digits[bytes[i] >> 4];
		text += digits[bytes[i] & 15];
	}
	return text;
}
