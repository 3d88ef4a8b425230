#include <cstdlib>

#include <gtest/gtest.h>

#include "tests/support/platform/platform_test_support.h"

int main(int argc, char **argv)
{
	// No test ever needs a screen or a sound card.
	setenv("SDL_VIDEODRIVER", "dummy", 0);
	setenv("SDL_AUDIODRIVER", "dummy", 0);
	install_throwing_platform_fatal_hook();
	::testing::InitGoogleTest(&argc, argv);
	return RUN_ALL_TESTS();
}
