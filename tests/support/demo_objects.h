#pragma once
// The demo installation's 3D objects loaded from a copy of it, with the installation
// folder and the current folder set as the program sets them; undone when it goes.
// Made once a test suite (SetUpTestSuite) by the tests that draw or measure real shapes.

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

#include "engine/3d/3d_objects.h"
#include "engine/platform/paths.h"
#include "tests/support/demo_installation.h"
#include "tests/support/test_support.h"

struct demo_objects
{
	temporary_folder root;
	current_folder_guard keep_folder;
	bool ready = false;

	demo_objects()
	{
		std::string error;
		if (!copy_demo_installation(root.path, {"objects"}, &error))
		{
			ADD_FAILURE() << error;
			return;
		}
		EXPECT_EQ(chdir(root.file("fxdrask").c_str()), 0);
		platform_set_installation_root(root.path.c_str());
		load_3d_objects("..\\common\\3ddata\\3dobjs.bin", "..\\common\\3ddata\\3dobjs.pts", "..\\common\\3ddata\\3dobjs.tex",
			"..\\common\\3ddata\\3dobjdb.bin");
		ready = true;
	}
	~demo_objects()
	{
		deinitialise_3d_objects();
		platform_set_installation_root(nullptr);
	}
};
