// Game paths in Windows form resolved inside the installation, without regard to case.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/platform/paths.h"
#include "engine/system/files.h"
#include "engine/system/shell.h"
#include "tests/files/installation_fixture.h"

namespace {

// Adds to the small installation a drive_z tree in mixed case and two files whose names differ
// only in case, so the disk below the temporary folder has to tell case apart.
struct paths_fixture : installation_fixture
{
	// Canonical, because resolved paths are compared with it as text: a temporary folder reached
	// through a symbolic link would otherwise never match.
	std::string real_root;
	void SetUp() override
	{
		// Has to come first: it moves into the game folder and sets the root that every path in
		// the tests is resolved against.
		installation_fixture::SetUp();
		make_file("drive_z/FXDRASK/Graphics/Menu.psd", "psd");
		make_file("fxdrask/Mixed.txt", "exact");
		make_file("fxdrask/mixed.TXT", "other");
		real_root = std::filesystem::canonical(root.path).string();
	}
	// The resolved path below the root, or "REFUSED".
	std::string resolve(std::string_view path)
	{
		std::string resolved;
		if (!platform_resolve_path(path, &resolved))
			return "REFUSED";
		// The root itself has no slash after it, so it must be caught before the prefix check
		// below.
		if (resolved == real_root)
			return "";
		// The slash belongs to the comparison: with a root of /tmp/r, /tmp/r/common gives
		// "common", while a neighbour such as /tmp/r2/common fails.
		EXPECT_EQ(resolved.compare(0, real_root.size() + 1, real_root + "/"), 0) << resolved;
		return resolved.substr(real_root.size() + 1);
	}
};

TEST_F(paths_fixture, ResolvesWithoutRegardToCaseAndRefusesEscapes)
{
	struct resolve_case { const char *path; const char *expected; } cases[] = {
		{"..\\COMMON\\3DDATA\\Textures.BIN", "common/3ddata/textures.bin"},
		{"../common/3ddata/TEXTURES.BIN", "common/3ddata/textures.bin"},
		{"GAME.CFG", "fxdrask/game.cfg"},
		{".\\.\\Game.Cfg", "fxdrask/game.cfg"},
		{"nothing\\..\\game.cfg", "fxdrask/game.cfg"},
		{"..\\fxdrask\\\\game.cfg", "fxdrask/game.cfg"},
		{"Mixed.txt", "fxdrask/Mixed.txt"},            // the exact name wins
		{"mixed.TXT", "fxdrask/mixed.TXT"},
		{"New File.TXT", "fxdrask/New File.TXT"},      // a new file keeps the game's case
		{"SCRNSHOT\\LARGE\\", "fxdrask/SCRNSHOT/LARGE"},
		{"..\\Common\\New\\3DDATA", "common/New/3DDATA"},
		{"Z:\\FXDRASK\\GRAPHICS\\menu.PSD", "drive_z/FXDRASK/Graphics/Menu.psd"},
		{"z:fxdrask", "drive_z/FXDRASK"},
		{"C:\\Graphics\\a.tga", "drive_c/Graphics/a.tga"},
		{"C:\\x\\..\\y", "drive_c/y"},
		{"..", ""},
		{"..\\..\\..\\etc\\passwd", "REFUSED"},
		{"..\\..", "REFUSED"},
		{"..\\fxdrask\\..\\..\\x", "REFUSED"},
		{"C:\\..\\..\\x", "REFUSED"},
		{"C:\\..\\fxdrask", "REFUSED"},                // a drive's folder is its top
		{"\\etc\\passwd", "REFUSED"},
		{"/etc/passwd", "REFUSED"},
		{"\\\\server\\share\\x", "REFUSED"},
		{"", "REFUSED"},
	};
	for (const resolve_case &c : cases)
		EXPECT_EQ(resolve(c.path), c.expected) << c.path;
	// The length is given because a view made from the bare literal would end at the zero byte and
	// name game.cfg, which exists. All 13 characters, 8 + 1 + 4, must reach the resolver.
	EXPECT_EQ(resolve(std::string_view("game.cfg\0.bin", 13)), "REFUSED");
}

TEST_F(paths_fixture, FileFunctionsFindTheFileAndRefuseEscapes)
{
	EXPECT_TRUE(check_file_exists("..\\COMMON\\3DDATA\\Textures.BIN"));
	// The length of "texels", so the size comes from the file the fixture wrote.
	EXPECT_EQ(get_file_size("..\\COMMON\\3DDATA\\Textures.BIN"), 6);
	FILE *file = open_file("..\\COMMON\\3DDATA\\Textures.BIN", "rb");
	ASSERT_NE(file, nullptr);
	std::fclose(file);

	// Lands beside the root, where the first path below points. That file really exists, so its
	// refusal can't be put down to a missing file.
	make_file("../outside.txt", "secret");
	for (const char *path : {"..\\..\\outside.txt", "..\\..\\..\\etc\\passwd", "C:\\..\\..\\x", "/etc/passwd"})
	{
		EXPECT_FALSE(check_file_exists(path)) << path;
		EXPECT_EQ(open_file(path, "r"), nullptr) << path;
		EXPECT_EQ(open_file(path, "w"), nullptr) << path;
		EXPECT_FALSE(delete_file(path)) << path;
		EXPECT_FALSE(rename_file("game.cfg", path)) << path;
	}
	// It lies outside the temporary folder, so it is removed by hand.
	std::filesystem::remove(root.file("../outside.txt"));
	// The refused renames must leave their source where it was.
	EXPECT_TRUE(file_exists_on_disk(root.file("fxdrask/game.cfg")));
}

TEST_F(paths_fixture, DefaultRootIsTheParentOfTheCurrentFolder)
{
	platform_set_installation_root(nullptr);
	EXPECT_EQ(platform_get_installation_root(), real_root);
	EXPECT_EQ(resolve("..\\common\\3ddata\\textures.bin"), "common/3ddata/textures.bin");
	EXPECT_EQ(resolve("..\\..\\x"), "REFUSED");

	// a root set elsewhere does not hold while the current folder lies outside it
	temporary_folder elsewhere;
	platform_set_installation_root(elsewhere.path.c_str());
	EXPECT_EQ(platform_get_installation_root(), real_root);
	// This root lies inside the installation, but the current folder, fxdrask, is not below it, so
	// the parent of the current folder is used again.
	platform_set_installation_root(root.file("common").c_str());
	EXPECT_EQ(platform_get_installation_root(), real_root);

	// the root set by the shell holds below the program's folder too
	make_folder("fxdrask/saves");
	platform_set_installation_root(root.path.c_str());
	ASSERT_EQ(chdir(root.file("fxdrask/saves").c_str()), 0);
	// Two steps up from saves is the root. Under the parent rule fxdrask would be the top and this
	// path would be refused.
	EXPECT_EQ(resolve("..\\..\\common"), "common");
	EXPECT_EQ(resolve("..\\..\\..\\x"), "REFUSED");
}

TEST_F(paths_fixture, TheShellSetsTheRootToTheProgramFoldersParent)
{
	make_folder("fxdrask/saves");
	ASSERT_EQ(chdir(root.file("fxdrask/saves").c_str()), 0);
	platform_set_installation_root(nullptr);
	set_program_directory_override(game.c_str());
	set_program_directory();
	// Cleared before the checks, so a failing check can't leave the override to later tests.
	set_program_directory_override(nullptr);
	EXPECT_EQ(std::filesystem::current_path().string(), std::filesystem::canonical(game).string());
	EXPECT_EQ(platform_get_installation_root(), real_root);
	EXPECT_EQ(resolve("..\\..\\x"), "REFUSED");
}

TEST_F(paths_fixture, CacheFollowsTheGamesOwnChanges)
{
	FILE *file = open_file("Log.TXT", "w");
	ASSERT_NE(file, nullptr);
	std::fclose(file);
	EXPECT_TRUE(file_exists_on_disk(game + "/Log.TXT"));
	EXPECT_TRUE(check_file_exists("LOG.txt"));

	EXPECT_TRUE(delete_file("log.txt"));
	EXPECT_FALSE(check_file_exists("Log.TXT"));
	// With Log.TXT deleted no name matches, so the new file takes the case asked for now and not
	// the one remembered from before.
	file = open_file("LOG.txt", "w");
	ASSERT_NE(file, nullptr);
	std::fclose(file);
	EXPECT_TRUE(file_exists_on_disk(game + "/LOG.txt"));
	EXPECT_FALSE(file_exists_on_disk(game + "/Log.TXT"));

	// renaming onto a name in another case replaces that file
	write_text_file(game + "/new.tmp", "fresh");
	// Both names are matched without case: the source finds new.tmp and the target finds game.cfg,
	// whose spelling on disk stays.
	EXPECT_TRUE(rename_file("NEW.TMP", "Game.Cfg"));
	EXPECT_EQ(read_text_file(game + "/game.cfg"), "fresh");
	EXPECT_FALSE(file_exists_on_disk(game + "/Game.Cfg"));
	EXPECT_FALSE(check_file_exists("new.tmp"));
	EXPECT_TRUE(rename_file("game.cfg", "Renamed.CFG"));
	EXPECT_TRUE(check_file_exists("renamed.cfg"));
	EXPECT_FALSE(check_file_exists("game.cfg"));
}

TEST_F(paths_fixture, CacheSeesChangesMadeBehindItsBack)
{
	make_folder("fxdrask/old");
	// Nothing matches yet, so the name comes back as given. This miss must not hide the file made
	// next.
	EXPECT_EQ(resolve("old\\A.DAT"), "fxdrask/old/A.DAT");
	make_file("fxdrask/old/a.dat", "x");   // at once, within the folder's time stamp
	EXPECT_EQ(resolve("old\\A.DAT"), "fxdrask/old/a.dat");

	// a folder still for long is trusted for misses until its time stamp moves
	timespec long_ago[2] = {{1000000, 0}, {1000000, 0}};
	// Sets the folder's times to 1000000 seconds after the epoch, far enough back for the next
	// miss to be remembered.
	ASSERT_EQ(utimensat(AT_FDCWD, (game + "/old").c_str(), long_ago, 0), 0);
	EXPECT_EQ(resolve("old\\B.DAT"), "fxdrask/old/B.DAT");
	// Making the file moves the folder's time stamp to the present, which ends the trust in the
	// remembered miss.
	make_file("fxdrask/old/b.dat", "x");
	EXPECT_EQ(resolve("old\\B.DAT"), "fxdrask/old/b.dat");
	std::filesystem::remove(game + "/old/b.dat");
	make_file("fxdrask/old/B.dat", "x");
	// The name asked for matches neither spelling exactly, so a remembered b.dat would show up
	// here as a wrong answer.
	EXPECT_EQ(resolve("old\\b.DAT"), "fxdrask/old/B.dat");
}

}  // namespace
