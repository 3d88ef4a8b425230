#pragma once
// A small installation in a temporary folder: ROOT/fxdrask is the current folder.

#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

#include "engine/platform/paths.h"
#include "tests/support/test_support.h"

struct installation_fixture : ::testing::Test
{
	temporary_folder root;
	current_folder_guard keep_folder;
	std::string game;

	void SetUp() override
	{
		game = root.file("fxdrask");
		write_text_file(root.file("install.log"), "");
		make_file("common/3ddata/textures.bin", "texels");
		make_file("fxdrask/game.cfg", "config");
		ASSERT_EQ(chdir(game.c_str()), 0);
		platform_set_installation_root(root.path.c_str());
	}
	void TearDown() override
	{
		platform_set_installation_root(nullptr);
	}
	// Writes a file below the root behind the resolver's back.
	void make_file(const std::string &below_root, const std::string &text);
	void make_folder(const std::string &below_root);
};
