#include <cstdlib>

#include <gtest/gtest.h>

#include "engine/system/fatal.h"
#include "engine/system/shell.h"

int main(int argc, char **argv)
{
	// No test ever needs a screen or a sound card.
	setenv("SDL_VIDEODRIVER", "dummy", 0);
	setenv("SDL_AUDIODRIVER", "dummy", 0);
	set_fatal_errors_throw(true);
	install_platform_hooks();
	::testing::InitGoogleTest(&argc, argv);
	return RUN_ALL_TESTS();
}
