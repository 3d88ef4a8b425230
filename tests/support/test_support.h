#pragma once
// What the tests share: temporary folders, generated installations and fatal checks.

#include <string>

#include "engine/system/fatal.h"
#include "tests/support/platform/platform_test_support.h"

// Runs statement and expects a fatal error whose message contains the text.
#define EXPECT_FATAL(STATEMENT, TEXT) EXPECT_THROWN_MESSAGE(fatal_error_exception, STATEMENT, TEXT)
