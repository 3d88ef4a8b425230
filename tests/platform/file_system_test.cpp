// Files, folders and mappings of the system, alone.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "engine/platform/file_system.h"
#include "tests/support/platform/platform_test_support.h"

namespace {

// Exercises the platform's file calls on real files, with each test working in a temporary_folder
// of its own. Test helpers and std::filesystem set the scene, then the platform call answers with
// a bool and fills out-parameters. Where later lines need those results, ASSERT ends the test on
// failure; EXPECT lets independent checks carry on.
TEST(file_system, a_mapping_shows_the_whole_file_and_outlives_its_removal)
{
	temporary_folder folder;
	write_text_file(folder.file("data.bin"), "mapped bytes");
	const void *view = nullptr;
	std::size_t size = 0;
	ASSERT_TRUE(platform_map_file(folder.file("data.bin").c_str(), &view, &size));
	// The name goes before the bytes are compared, so the view has to hold without its path.
	std::filesystem::remove(folder.file("data.bin"));
	ASSERT_EQ(size, 12u);
	EXPECT_EQ(std::memcmp(view, "mapped bytes", 12), 0);
	platform_unmap_file(view, size);

	// view and size still hold the first mapping's values here, so the null and zero below must be
	// written by the call itself.
	write_text_file(folder.file("empty"), "");
	ASSERT_TRUE(platform_map_file(folder.file("empty").c_str(), &view, &size));
	EXPECT_EQ(view, nullptr);
	EXPECT_EQ(size, 0u);
}

TEST(file_system, folders_and_missing_files_are_not_files)
{
	temporary_folder folder;
	std::filesystem::create_directory(folder.file("sub"));
	write_text_file(folder.file("six"), "123456");
	std::int64_t size = -1;
	EXPECT_TRUE(platform_check_readable_file(folder.file("six").c_str(), &size));
	EXPECT_EQ(size, 6);
	// Cleared first so that an EISDIR left by an earlier call cannot satisfy the check.
	errno = 0;
	EXPECT_FALSE(platform_check_readable_file(folder.file("sub").c_str(), &size));
	EXPECT_EQ(errno, EISDIR);
	const void *view;
	std::size_t mapped;
	EXPECT_FALSE(platform_map_file(folder.file("sub").c_str(), &view, &mapped));
	EXPECT_FALSE(platform_map_file(folder.file("none").c_str(), &view, &mapped));
	// The folder is empty, so the refusal cannot be put down to its contents.
	EXPECT_FALSE(platform_delete_file(folder.file("sub").c_str()));
	EXPECT_TRUE(std::filesystem::is_directory(folder.file("sub")));
	EXPECT_FALSE(platform_delete_file(folder.file("none").c_str()));
}

TEST(file_system, a_rename_replaces_and_a_delete_removes_a_link_not_its_target)
{
	temporary_folder folder;
	write_text_file(folder.file("new"), "new");
	write_text_file(folder.file("old"), "old");
	ASSERT_TRUE(platform_rename_file(folder.file("new").c_str(), folder.file("old").c_str()));
	EXPECT_EQ(read_text_file(folder.file("old")), "new");
	EXPECT_FALSE(file_exists_on_disk(folder.file("new")));

	std::filesystem::create_symlink(folder.file("old"), folder.file("link"));
	EXPECT_TRUE(platform_delete_file(folder.file("link").c_str()));
	EXPECT_EQ(read_text_file(folder.file("old")), "new");
}

TEST(file_system, a_listing_gives_names_kinds_and_times)
{
	temporary_folder folder;
	std::filesystem::create_directory(folder.file("Sub"));
	write_text_file(folder.file("File.TXT"), "x");
	std::vector<platform_folder_entry> entries;
	std::int64_t changed = 0, folder_time = 0;
	ASSERT_TRUE(platform_list_folder(folder.path, true, &entries, &changed));
	ASSERT_TRUE(platform_get_folder_time(folder.path, &folder_time));
	EXPECT_EQ(changed, folder_time);
	// The test relies on no listing order. By character value '.' sorts before 'F' and 'F' before
	// 'S', which fixes the indexes used below.
	std::sort(entries.begin(), entries.end(), [](const auto &a, const auto &b) { return a.name < b.name; });
	ASSERT_EQ(entries.size(), 4u);
	EXPECT_EQ(entries[0].name, ".");
	EXPECT_TRUE(entries[0].is_folder);
	EXPECT_EQ(entries[0].write_time, folder_time);
	EXPECT_EQ(entries[1].name, "..");
	EXPECT_EQ(entries[1].write_time, folder_time);   // nothing above the folder is looked at
	EXPECT_EQ(entries[2].name, "File.TXT");
	EXPECT_FALSE(entries[2].is_folder);
	EXPECT_TRUE(entries[2].status_known);
	EXPECT_GT(entries[2].write_time, 0);
	EXPECT_EQ(entries[3].name, "Sub");
	EXPECT_TRUE(entries[3].is_folder);

	// names alone
	ASSERT_TRUE(platform_list_folder(folder.path, false, &entries, nullptr));
	// entries still held four items before this call, so a listing that appended would give eight.
	EXPECT_EQ(entries.size(), 4u);
	EXPECT_FALSE(platform_list_folder(folder.file("File.TXT"), false, &entries, nullptr));
}

}  // namespace
