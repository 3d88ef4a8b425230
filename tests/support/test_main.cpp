#include <cstdlib>

#include <gtest/gtest.h>

#include "engine/system/fatal.h"
#include "engine/system/shell.h"

namespace
{
// A fatal in a test throws, whatever the test before it left behind: a test that
// turned throwing off would otherwise park a later test's fatal forever.
class fatal_errors_throw_listener : public ::testing::EmptyTestEventListener
{
	void OnTestStart(const ::testing::TestInfo &) override { set_fatal_errors_throw(true); }
};
}  // namespace

int main(int argc, char **argv)
{
	// No test ever needs a screen or a sound card.
	setenv("SDL_VIDEODRIVER", "dummy", 0);
	setenv("SDL_AUDIODRIVER", "dummy", 0);
	set_fatal_errors_throw(true);
	install_platform_hooks();
	::testing::InitGoogleTest(&argc, argv);
	::testing::UnitTest::GetInstance()->listeners().Append(new fatal_errors_throw_listener);
	return RUN_ALL_TESTS();
}
