/*
 * Sends TGA images through the two writers and the two readers, one loading into allocated memory
 * and one mapping the file, and checks what is refused. A test makes its file with a writer or
 * from raw fields with make_tga, then reads it back and compares the pixels, the size or the
 * globals tga_bottom_up and tga_palette. Those globals outlive a load, so a test of the flag first
 * sets it to the opposite value. Loaded pixels are released with free_memory, a mapping with
 * unmap_file.
 */
#include <gtest/gtest.h>

#include "engine/system/memory.h"
#include "engine/graphics/tga.h"
#include "engine/system/files.h"
#include "tests/images/image_fixtures.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/test_support.h"

TEST(tga, rgb_file_round_trips_bottom_up)
{
	image_test_folder folder;
	bytes pixels;
	for (int i = 0; i < 4 * 3 * 3; i++)
		pixels.push_back((std::uint8_t)(i * 7));
	std::string path = folder.file("rgb.tga");
	ASSERT_EQ(save_tga_rgb_file(path.c_str(), 4, 3, pixels.data()), 1);

	bytes file = read_bytes(path);
	ASSERT_EQ(file.size(), 18u + pixels.size());
	// Image type 2 is uncompressed true colour; bytes 7 and 16 are the bits of a colour map entry
	// and of a pixel. A descriptor of 0 in byte 17 puts the first stored row at the bottom.
	EXPECT_EQ(file[2], 2);
	EXPECT_EQ(file[7], 24);
	EXPECT_EQ(file[16], 24);
	EXPECT_EQ(file[17], 0);

	int w, h, bits;
	tga_bottom_up = 0;
	unsigned char *back = load_tga_file(path.c_str(), &w, &h, &bits);
	EXPECT_EQ(w, 4);
	EXPECT_EQ(h, 3);
	EXPECT_EQ(bits, 24);
	EXPECT_EQ(tga_bottom_up, 1);
	EXPECT_EQ(bytes(back, back + pixels.size()), pixels);
	free_memory(back);
}

TEST(tga, greyscale_file_has_a_grey_ramp_and_stores_the_last_row_first)
{
	image_test_folder folder;
	bytes grey = {1, 2, 3, 4, 5, 6};   // 3 x 2, top row first
	std::string path = folder.file("grey.tga");
	ASSERT_EQ(save_tga_greyscale_file(path.c_str(), 3, 2, grey.data()), 1);

	int w, h, bits;
	unsigned char *back = load_tga_file(path.c_str(), &w, &h, &bits);
	EXPECT_EQ(bits, 8);
	// The greyscale writer is given the top row first and turns the rows over, so 4, 5, 6 is
	// stored ahead of 1, 2, 3. The RGB writer stores its rows in the order given.
	EXPECT_EQ(bytes(back, back + 6), (bytes{4, 5, 6, 1, 2, 3}));
	EXPECT_EQ(tga_palette[200].red, 200);
	EXPECT_EQ(tga_palette[200].green, 200);
	EXPECT_EQ(tga_palette[200].blue, 200);
	free_memory(back);

	void *mapping;
	const unsigned char *mapped = map_tga_file(path.c_str(), &mapping, &w, &h, &bits);
	ASSERT_TRUE(mapped);
	EXPECT_EQ(bytes(mapped, mapped + 6), (bytes{4, 5, 6, 1, 2, 3}));
	unmap_file(mapping);
}

TEST(tga, descriptor_sets_the_bottom_up_flag_and_the_colour_map_is_blue_green_red)
{
	image_test_folder folder;
	std::string path = folder.file("mapped.tga");
	// Bit 0x20 of the descriptor means the first stored row is the top one, which must bring the
	// flag from 1 down to 0. Map entry 1 is the bytes 40, 50, 60, read as blue, green, red.
	write_bytes(path, make_tga(1, 1, 2, 24, 2, 1, 8, 0x20, {10, 20, 30, 40, 50, 60}, {1, 0}));
	int w, h, bits;
	tga_bottom_up = 1;
	unsigned char *pixels = load_tga_file(path.c_str(), &w, &h, &bits);
	EXPECT_EQ(tga_bottom_up, 0);
	EXPECT_EQ(tga_palette[1].red, 60);
	EXPECT_EQ(tga_palette[1].blue, 40);
	free_memory(pixels);
}

TEST(tga, a_missing_file_is_fatal_to_load_and_null_to_map)
{
	image_test_folder folder;
	int w, h, bits;
	void *mapping;
	EXPECT_FATAL(load_tga_file(folder.file("none.tga").c_str(), &w, &h, &bits), "Error opening file for reading");
	EXPECT_EQ(map_tga_file(folder.file("none.tga").c_str(), &mapping, &w, &h, &bits), nullptr);
}

TEST(tga, malformed_files_are_rejected_by_both_readers)
{
	bytes map256(256 * 3, 9), map257(257 * 3, 9);
	// The arguments of make_tga run: colour map type, image type, map entries, bits per entry,
	// width, height, bits per pixel, descriptor, map bytes, pixel bytes. Some cases miss by a
	// single byte: 4 x 4 at 32 bits needs 64 and gets 63.
	struct { const char *what; bytes file; } cases[] = {
		{"short header", bytes(10, 0)},
		{"run-length image", make_tga(0, 10, 0, 24, 1, 1, 24, 0, {}, bytes(3, 0))},
		{"unknown image type", make_tga(0, 0, 0, 24, 1, 1, 24, 0, {}, bytes(3, 0))},
		{"colour map type 2", make_tga(2, 2, 0, 24, 1, 1, 24, 0, {}, bytes(3, 0))},
		{"mapped image without map", make_tga(0, 1, 0, 24, 1, 1, 8, 0, {}, bytes(1, 0))},
		{"257 map entries", make_tga(1, 1, 257, 24, 1, 1, 8, 0, map257, bytes(1, 0))},
		{"16-bit map entries", make_tga(1, 1, 2, 16, 1, 1, 8, 0, bytes(4, 0), bytes(1, 0))},
		{"mapped image of 24 bits", make_tga(1, 1, 256, 24, 1, 1, 24, 0, map256, bytes(3, 0))},
		{"true colour of 8 bits", make_tga(0, 2, 0, 24, 1, 1, 8, 0, {}, bytes(1, 0))},
		{"empty image", make_tga(0, 2, 0, 24, 0, 5, 24, 0, {}, {})},
		{"pixels cut short", make_tga(0, 2, 0, 24, 4, 4, 32, 0, {}, bytes(63, 0))},
		{"colour map cut short", make_tga(1, 1, 256, 24, 1, 1, 8, 0, bytes(100, 0), {})},
		{"mapped pixels cut short", make_tga(1, 1, 2, 24, 3, 3, 8, 0, bytes(6, 0), bytes(8, 0))},
		{"a byte after the pixels", make_tga(0, 2, 0, 24, 1, 1, 24, 0, {}, bytes(4, 0))},
		{"a megabyte after the pixels", make_tga(0, 2, 0, 24, 1, 1, 24, 0, {}, bytes(3 + (1 << 20), 0))},
	};
	image_test_folder folder;
	for (const auto &c : cases)
	{
		SCOPED_TRACE(c.what);
		std::string path = folder.file("bad.tga");
		write_bytes(path, c.file);
		int w, h, bits;
		void *mapping;
		// Both readers must stop with the same message here, although for a missing file the
		// mapping one returns null.
		EXPECT_FATAL(load_tga_file(path.c_str(), &w, &h, &bits), "Invalid TGA file");
		EXPECT_FATAL(map_tga_file(path.c_str(), &mapping, &w, &h, &bits), "Invalid TGA file");
	}
}

// A version 2 file's footer (and the areas before it) may follow the pixels.
TEST(tga, a_version_2_footer_after_the_pixels_is_read)
{
	// the pixel, then the extension and developer offsets (none) and the signature
	const std::string footer = std::string(8, '\0') + "TRUEVISION-XFILE." + std::string(1, '\0');
	// The footer is 8 + 17 + 1 = 26 bytes, handed to make_tga as if it were pixel data, 29 bytes
	// in all for a 1 x 1 image. Plain zero bytes in the same place are refused, as the malformed
	// cases show.
	bytes pixels(3 + footer.size(), 0);
	pixels[0] = 1, pixels[1] = 2, pixels[2] = 3;
	for (std::size_t i = 0; i < footer.size(); i++)
		pixels[3 + i] = (unsigned char)footer[i];
	image_test_folder folder;
	const std::string path = folder.file("v2.tga");
	write_bytes(path, make_tga(0, 2, 0, 24, 1, 1, 24, 0, {}, pixels));
	int w, h, bits;
	unsigned char *data = load_tga_file(path.c_str(), &w, &h, &bits);
	ASSERT_NE(data, nullptr);
	EXPECT_EQ(w, 1);
	EXPECT_EQ(bits, 24);
	free_memory(data);
}

TEST(tga, writers_report_a_file_that_does_not_open)
{
	image_test_folder folder;
	unsigned char pixel[3] = {};
	EXPECT_EQ(save_tga_rgb_file(folder.file("no/such/folder.tga").c_str(), 1, 1, pixel), 0);
	EXPECT_EQ(save_tga_greyscale_file(folder.file("no/such/folder.tga").c_str(), 1, 1, pixel), 0);
}

TEST(tga, a_full_disk_leaves_the_old_file_and_is_reported)
{
	image_test_folder folder;
	const std::string path = folder.file("shot.tga");
	// The RGB save needs all 12288 bytes and the greyscale one the first 4096, so both go past the
	// limit of 1000.
	std::vector<unsigned char> pixels(64 * 64 * 3, 7);
	write_bytes(path, {1, 2, 3});
	{
		file_size_limit full_disk(1000);
		EXPECT_EQ(save_tga_rgb_file(path.c_str(), 64, 64, pixels.data()), 0);
		EXPECT_EQ(save_tga_greyscale_file(path.c_str(), 64, 64, pixels.data()), 0);
	}
	EXPECT_EQ(read_bytes(path), (bytes{1, 2, 3}));
	EXPECT_FALSE(file_exists_on_disk(path + ".new"));
	EXPECT_EQ(save_tga_rgb_file(path.c_str(), 64, 64, pixels.data()), 1);
	EXPECT_EQ(read_bytes(path).size(), 18u + pixels.size());
}
