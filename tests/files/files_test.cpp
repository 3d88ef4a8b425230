// Checked file functions, memory-mapped files and the directory search.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "engine/system/files.h"
#include "tests/files/installation_fixture.h"

namespace {

using files_fixture = installation_fixture;

TEST_F(files_fixture, ExistenceAndSize)
{
	make_file("fxdrask/six.bin", "123456");
	make_file("fxdrask/empty.bin", "");
	make_folder("fxdrask/folder");
	// Names are looked up from the fxdrask folder without regard to case. One ".." reaches the
	// installation's root and a second would leave it, so that path counts as missing. Size 0 is
	// given for an empty file and for a missing one; only check_file_exists tells them apart.
	struct size_case { const char *path; int exists; std::int64_t size; } cases[] = {
		{"SIX.BIN", 1, 6},
		{"empty.bin", 1, 0},
		{"missing.bin", 0, 0},
		{"FOLDER", 0, 0},                  // a folder is no file
		{"..\\..\\fxdrask\\six.bin", 0, 0},
	};
	for (const size_case &c : cases)
	{
		EXPECT_EQ(check_file_exists(c.path), c.exists) << c.path;
		EXPECT_EQ(get_file_size(c.path), c.size) << c.path;
	}
}

TEST_F(files_fixture, SafeOpenIsFatalWithTheModesMessage)
{
	// The mode's first letter picks the message, in either case: r for reading, w for writing, and
	// a falls to the general wording. The name is quoted as the caller gave it, backslashes
	// included.
	struct open_case { const char *path; const char *mode; const char *message; } cases[] = {
		{"missing.bin", "rb", "Error opening file for reading: missing.bin"},
		{"missing.bin", "R", "Error opening file for reading: missing.bin"},
		{"NOFOLDER\\new.bin", "wb", "Error opening file for writing: NOFOLDER\\new.bin"},
		{"..\\..\\x.bin", "W", "Error opening file for writing: ..\\..\\x.bin"},
		{"NOFOLDER\\new.bin", "a", "Error opening file NOFOLDER\\new.bin"},
	};
	for (const open_case &c : cases)
		EXPECT_FATAL(safe_fopen(c.path, c.mode), c.message);

	// the game's name and where it leads on disk, the case found there kept
	make_folder("fxdrask/Graphics");
	// The folder is found as "Graphics" although the caller wrote "GRAPHICS"; the missing file has
	// no spelling on disk, so it keeps the caller's.
	const std::string on_disk = root.file("fxdrask/Graphics/missing.bin");
	EXPECT_FATAL(safe_fopen("GRAPHICS\\missing.bin", "rb"), "Error opening file for reading: GRAPHICS\\missing.bin (" + on_disk + ")");
	EXPECT_FATAL(load_mapped_file("GRAPHICS\\missing.bin"), "Unable to load file GRAPHICS\\missing.bin (" + on_disk + ")");
	EXPECT_EQ(get_file_path_on_disk("..\\..\\x.bin"), "..\\..\\x.bin");   // refused: as given

	FILE *file = safe_fopen("Game.CFG", "rt");
	// Zeroed and one longer than the read, because safe_fread adds no terminator to the six
	// characters.
	char text[7] = {};
	safe_fread(text, 1, 6, file);
	EXPECT_STREQ(text, "config");
	EXPECT_EQ(safe_fclose(file), 0);
}

TEST_F(files_fixture, SafeReadIsFatalPastTheEndAndOnError)
{
	make_file("fxdrask/six.bin", "123456");
	char buffer[16];
	FILE *file = safe_fopen("six.bin", "rb");
	safe_fread(buffer, 2, 3, file);   // exactly to the end
	std::rewind(file);
	// Ten bytes are asked of a six-byte file, so the read comes up short at the end of the file,
	// which has its own message.
	EXPECT_FATAL(safe_fread(buffer, 1, 10, file), "Read past end of file");
	std::fclose(file);

	// A stream opened for appending cannot be read, so this read fails with a stream error and not
	// with end of file.
	file = safe_fopen("six.bin", "ab");
	EXPECT_FATAL(safe_fread(buffer, 1, 1, file), "Error reading file");
	std::fclose(file);
}

TEST_F(files_fixture, SafeCloseIsFatalWhenTheCloseFails)
{
	FILE *file = safe_fopen("out.bin", "wb");
	// The text stays in the stream's buffer, so fclose has to write it and is the call that meets
	// the closed descriptor. Its result, EOF, is the -1 in the message.
	std::fputs("unflushed", file);
	close(fileno(file));   // the buffered data can no longer be written
	EXPECT_FATAL(safe_fclose(file), "Error closing file (error = -1)");
}

TEST(FileExtension, ComparesTheLastComponentsExtensionWithoutCase)
{
	// The extension starts after the first dot of the last path component, so "a.b.c" has "b.c".
	// Dots in folder names do not count, which leaves "dir.d\\name" with an empty extension, and
	// both kinds of slash end a folder.
	struct extension_case { const char *name; const char *extension; int result; } cases[] = {
		{"menu.psd", "psd", 1},
		{"MENU.PSD", "psd", 1},
		{"menu.psd", "tga", 0},
		{"..\\x\\y.psd", "psd", 1},
		{"..\\x\\y.psd", ".\\x\\y.psd", 0},
		{"../x/y.PSD", "psd", 1},
		{"dir.d\\name", "", 1},
		{"dir.d\\name", "d\\name", 0},
		{"name", "", 1},
		{"name", "psd", 0},
		{"a.b.c", "b.c", 1},
	};
	for (const extension_case &c : cases)
		EXPECT_EQ(check_file_extension(c.name, c.extension), c.result) << c.name << " " << c.extension;
}

TEST_F(files_fixture, MapsWholeFilesReadOnly)
{
	reset_file_load_count();
	// load_mapped_file and unload_mapped_file move the load count up and down, so a matched pair
	// brings it back to 0.
	void *view = load_mapped_file("..\\COMMON\\3DDATA\\TEXTURES.BIN");
	ASSERT_NE(view, nullptr);
	EXPECT_EQ(std::memcmp(view, "texels", 6), 0);
	EXPECT_EQ(get_mapped_file_size(view), 6);
	EXPECT_EQ(get_file_load_count(), 1);

	// unmap_file returns 1 only for a view that is currently mapped. A foreign pointer, null and a
	// view already released each give 0 and do no harm.
	int not_a_view = 0;
	EXPECT_EQ(unmap_file(&not_a_view), 0);
	EXPECT_EQ(unmap_file(nullptr), 0);
	EXPECT_EQ(unload_mapped_file(view), 1);
	EXPECT_EQ(get_file_load_count(), 0);
	EXPECT_EQ(unmap_file(view), 0);

	// The same failure shows in two ways: map_file returns null for the caller to handle, while
	// load_mapped_file is fatal.
	EXPECT_EQ(map_file("missing.bin"), nullptr);
	EXPECT_FATAL(load_mapped_file("missing.bin"), "Unable to load file missing.bin");
	make_folder("fxdrask/folder");
	EXPECT_EQ(map_file("folder"), nullptr);
}

TEST_F(files_fixture, EmptyFilesMapToEmptyViews)
{
	make_file("common/3ddata/3dobjs.tex", "");
	make_file("common/3ddata/other.tex", "");
	// A mapping of length zero is refused by mmap, so an empty file needs a view made another way.
	// It must not be null, which means failure, and must differ from other empty views, since the
	// pointer is what unmap_file goes by.
	void *first = load_mapped_file("..\\common\\3ddata\\3DOBJS.TEX");
	void *second = map_file("..\\common\\3ddata\\other.tex");
	ASSERT_NE(first, nullptr);
	ASSERT_NE(second, nullptr);
	EXPECT_NE(first, second);
	EXPECT_EQ(get_mapped_file_size(first), 0);
	EXPECT_EQ(unload_mapped_file(first), 1);
	EXPECT_EQ(unmap_file(second), 1);
	EXPECT_EQ(unmap_file(first), 0);
}

TEST_F(files_fixture, TheTableHoldsAThousandAndTwentyFourMaps)
{
	std::vector<void *> views;
	// Mapping one file repeatedly takes a new entry each time, so a single small file is enough to
	// fill the table.
	for (int i = 0; i < MAX_FILE_MAPS; i++)
	{
		void *view = map_file("game.cfg");
		ASSERT_NE(view, nullptr) << i;
		views.push_back(view);
	}
	EXPECT_EQ(map_file("game.cfg"), nullptr);
	EXPECT_FATAL(load_mapped_file("game.cfg"), "Unable to map file game.cfg (" + root.file("fxdrask/game.cfg") + ")\n\nThis may be due to lack of virtual memory");
	// Freeing an entry in the middle must make room for a new map, not just freeing the last one.
	EXPECT_EQ(unmap_file(views[500]), 1);
	void *again = map_file("game.cfg");
	EXPECT_NE(again, nullptr);
	// The new view replaces the released one, so the loop below unmaps each view exactly once and
	// leaves the table empty for later tests.
	views[500] = again;
	for (void *view : views)
		EXPECT_EQ(unmap_file(view), 1);
}

// ---- directory search ----

struct found_entry
{
	std::string name;
	int type;
	// Lets whole vectors of entries be compared in one expectation.
	bool operator==(const found_entry &) const = default;
};

std::vector<found_entry> search_all(const char *pattern)
{
	std::vector<found_entry> found;
	// A search that starts already stands on its first match, hence the do loop; null means that
	// nothing matched or the pattern was refused. A search that did start has to be stopped, even
	// after it has run out.
	directory_search *search = start_directory_search(pattern);
	if (!search)
		return found;
	EXPECT_STREQ(get_directory_search_pattern(search), pattern);
	do
		found.push_back({get_directory_search_filename(search), get_directory_search_file_type(search)});
	while (continue_directory_search(search));
	stop_directory_search(search);
	return found;
}

// GoogleTest finds this through the argument's namespace, so it has to stay beside found_entry; a
// failed comparison then prints name and type.
void PrintTo(const found_entry &e, std::ostream *os)
{
	*os << e.name << ":" << e.type;
}

TEST_F(files_fixture, DirectorySearchMatchesWildcardsWithoutCase)
{
	make_file("maps/B.txt", "");
	make_file("maps/a.TXT", "");
	make_file("maps/c.dat", "");
	make_file("maps/README", "");
	make_folder("maps/Sub");
	const int D = DIRECTORY_SEARCH_TYPE_DIRECTORY, F = DIRECTORY_SEARCH_TYPE_FILE;
	// Results come sorted without regard to case, folders among the files. "*.*" also matches
	// names without a dot, such as README, while "*." matches only names without an extension, "."
	// and ".." included. An empty last component finds nothing, and neither does a path that
	// leaves the installation.
	struct search_case { const char *pattern; std::vector<found_entry> expected; } cases[] = {
		{"..\\MAPS\\*.txt", {{"a.TXT", F}, {"B.txt", F}}},
		{"..\\maps\\*.*", {{".", D}, {"..", D}, {"a.TXT", F}, {"B.txt", F}, {"c.dat", F}, {"README", F}, {"Sub", D}}},
		{"..\\maps\\*", {{".", D}, {"..", D}, {"a.TXT", F}, {"B.txt", F}, {"c.dat", F}, {"README", F}, {"Sub", D}}},
		{"..\\maps\\*.", {{".", D}, {"..", D}, {"README", F}, {"Sub", D}}},
		{"../maps/?.DAT", {{"c.dat", F}}},
		{"..\\maps\\SUB", {{"Sub", D}}},
		{"..\\maps\\*.psd", {}},
		{"..\\nothing\\*.*", {}},
		{"..\\maps\\", {}},
		{"..\\..\\*.*", {}},
	};
	for (const search_case &c : cases)
		EXPECT_EQ(search_all(c.pattern), c.expected) << c.pattern;
}

TEST_F(files_fixture, DirectorySearchGivesComparableWriteTimes)
{
	make_file("maps/old.txt", "");
	make_file("maps/new.txt", "");
	// The first element is the access time and the second the modification time, each as seconds
	// and nanoseconds.
	timespec old_time[2] = {{1000, 5}, {1000, 5}}, new_time[2] = {{2000000000, 7}, {2000000000, 7}};
	ASSERT_EQ(utimensat(AT_FDCWD, root.file("maps/old.txt").c_str(), old_time, 0), 0);
	ASSERT_EQ(utimensat(AT_FDCWD, root.file("maps/new.txt").c_str(), new_time, 0), 0);
	directory_search *search = start_directory_search("..\\maps\\*.TXT");
	ASSERT_NE(search, nullptr);
	// Name order puts new.txt first, so the first time read is the newer one.
	EXPECT_STREQ(get_directory_search_filename(search), "new.txt");
	std::int64_t newer = get_directory_search_write_time(search);
	ASSERT_TRUE(continue_directory_search(search));
	std::int64_t older = get_directory_search_write_time(search);
	EXPECT_FALSE(continue_directory_search(search));
	stop_directory_search(search);
	// Write times count nanoseconds since 1970: 1000 s and 5 ns make 1000000000005. The larger
	// value below, about 2 * 10^18, still fits 64 signed bits.
	EXPECT_EQ(older, 1000LL * 1000000000LL + 5);
	EXPECT_EQ(newer, 2000000000LL * 1000000000LL + 7);
}

TEST_F(files_fixture, DirectorySearchRefusesOverlongPatterns)
{
	// 200 + 55 = 255 characters, the longest pattern this test expects to work. A star can match
	// nothing, so the pattern still fits the 200-letter name; one more character makes 256.
	std::string pattern = std::string(200, 'N') + std::string(55, '*');
	make_file("fxdrask/" + std::string(200, 'n'), "");
	EXPECT_EQ(search_all(pattern.c_str()).size(), 1u);
	pattern += "?";
	EXPECT_EQ(start_directory_search(pattern.c_str()), nullptr);
}

}  // namespace
