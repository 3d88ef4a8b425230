#pragma once
// What the tests share: temporary folders, generated installations and fatal checks.

#include <string>

#include "engine/system/fatal.h"
#include "tests/support/platform/platform_test_support.h"

// Runs statement and expects a fatal error whose message contains the text.
#define EXPECT_FATAL(STATEMENT, TEXT)                                                   \
	do {                                                                                \
		bool fatal_seen_ = false;                                                       \
		try { STATEMENT; } catch (const fatal_error_exception &e_) {                    \
			fatal_seen_ = true;                                                         \
			EXPECT_NE(std::string(e_.what()).find(TEXT), std::string::npos) << e_.what(); \
		}                                                                               \
		EXPECT_TRUE(fatal_seen_) << "no fatal error from " #STATEMENT;                  \
	} while (0)
