// The real program, started headless on a generated installation.

#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_support.h"

namespace {

TEST(Executable, StartsAndEndsHeadless)
{
	temporary_folder folder;
	std::string out;
	ASSERT_EQ(run_command(std::string(FXGEN_EXECUTABLE) + " " + folder.path, &out), 0) << out;
	ASSERT_EQ(run_command("cp " + std::string(FXDRASK_EXECUTABLE) + " " + folder.path + "/fxdrask/fxdrask"), 0);
	int code = run_command("cd " + folder.path + "/fxdrask && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 60 ./fxdrask", &out);
	EXPECT_EQ(code, 0) << out;
	EXPECT_EQ(out.find("DEBUG FATAL"), std::string::npos) << out;
}

}  // namespace
