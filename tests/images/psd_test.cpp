/*
 * Checks the PSD reader and writers with files made by the savers or by make_psd. A good file must
 * give back its merged image as interleaved pixels, with its layers left in the shared psd_layers
 * table and psd_layer_count. Malformed files are made by changing one working layered fixture, and
 * each must stop with its own fatal message. The table describes the latest load, so it is checked
 * before another file is loaded.
 */
#include <gtest/gtest.h>

#include <climits>

#include <cstring>

#include "engine/system/memory.h"
#include "engine/graphics/psd.h"
#include "tests/images/image_fixtures.h"
#include "tests/support/test_support.h"

// The loader fills in the width, height and channel count, which give the size to copy. The pixels
// belong to the caller, so they are freed once copied.
static bytes load(const std::string &path, int *w, int *h, int *channels)
{
	unsigned char *pixels = load_psd_file(path.c_str(), w, h, channels);
	bytes out(pixels, pixels + (std::size_t)*w * *h * *channels);
	free_memory(pixels);
	return out;
}

TEST(psd, written_files_read_back_for_one_three_and_four_channels)
{
	image_test_folder folder;
	for (int channels : {1, 3, 4})
	{
		SCOPED_TRACE(channels);
		const int width = 37, height = 5;   // rows with runs and literals
		bytes pixels((std::size_t)width * height * channels);
		// In a grey image neighbouring bytes always differ, which makes literals. With three
		// channels, bytes 3 apart are often equal, which makes short runs within a channel.
		for (std::size_t i = 0; i < pixels.size(); i++)
			pixels[i] = (std::uint8_t)((i / 7) * 13 + (i % 3));
		std::string path = folder.file("image.psd");
		save_psd_channels_file(path.c_str(), width, height, channels, pixels.data());

		bytes file = read_bytes(path);
		ASSERT_GE(file.size(), 26u);
		EXPECT_EQ(std::memcmp(file.data(), "8BPS", 4), 0);
		// Byte 25 is the low byte of the mode, the last field of the 26-byte header: 1 is
		// greyscale and 3 is RGB.
		EXPECT_EQ(file[25], channels == 1 ? 1 : 3);   // the mode

		int w, h, c;
		EXPECT_EQ(load(path, &w, &h, &c), pixels);
		EXPECT_EQ(w, width);
		EXPECT_EQ(h, height);
		EXPECT_EQ(c, channels);
		EXPECT_EQ(psd_layer_count, 0);
		// No file with the .new suffix may be left beside the saved one.
		EXPECT_FALSE(file_exists_on_disk(path + ".new"));
	}
}

TEST(psd, greyscale_writer_follows_the_pitch)
{
	image_test_folder folder;
	bytes data = {1, 2, 3, 99, 4, 5, 6, 99};   // 3 x 2 with a pitch of 4
	std::string path = folder.file("grey.psd");
	save_psd_greyscale_file(path.c_str(), 3, 2, 4, data.data());
	int w, h, c;
	// The 99s fill each row up to the pitch and must not reach the file.
	EXPECT_EQ(load(path, &w, &h, &c), (bytes{1, 2, 3, 4, 5, 6}));
	EXPECT_EQ(c, 1);
}

static psd_fixture layered_fixture(void)
{
	// 3 x 2 RGB; one layer with packed red (with a -128 no-op), raw green, a skipped
	// transparency channel and a packed blue
	psd_fixture f;
	psd_fixture_layer layer;
	layer.bottom = 2;
	layer.right = 3;
	layer.name = "RED_GROUND_WARMTH";
	// Two 16-bit row counts come first. Each row is then a skipped 0x80 and a run of three, giving
	// 10 10 10 and 11 11 11.
	layer.channels.push_back({0, 1, {0, 3, 0, 2, 0x80, 0xfe, 10, 0x80, 0xfe, 11}});
	layer.channels.push_back({1, 0, {20, 21, 22, 23, 24, 25}});
	// Transparency has id -1. It is counted among the layer's channels, but its 255s must not show
	// up in the pixels.
	layer.channels.push_back({-1, 1, {0, 2, 0, 2, 0xfe, 255, 0xfe, 255}});
	// A header of 2 copies three bytes, so the rows are 30 31 32 and 33 34 35.
	layer.channels.push_back({2, 1, {0, 4, 0, 4, 2, 30, 31, 32, 2, 33, 34, 35}});
	f.layers.push_back(layer);
	bytes merged = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
	f.image = planar(merged, 3);
	return f;
}

TEST(psd, layers_are_read_into_the_layer_table)
{
	image_test_folder folder;
	std::string path = folder.file("layers.psd");
	// PSD allows a negative layer count, whose absolute value is the number of layers. Both signs
	// must load the same, and the count must be 1 each time, not add up across loads.
	for (int sign : {1, -1})
	{
		psd_fixture f = layered_fixture();
		f.layer_count_sign = sign;
		write_bytes(path, make_psd(f));
		int w, h, c;
		EXPECT_EQ(load(path, &w, &h, &c), (bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}));
		ASSERT_EQ(psd_layer_count, 1);
		const psd_layer &layer = psd_layers[0];
		EXPECT_STREQ(layer.name, "RED_GROUND_WARMTH");
		EXPECT_EQ(layer.channel_count, 4);
		EXPECT_EQ(layer.colour_channel_count, 3);
		EXPECT_EQ(layer.channels[2].id, -1);
		ASSERT_TRUE(layer.pixels);
		// The separate channels come out interleaved: the first pixel takes 10 from red, 20 from
		// green and 30 from blue.
		EXPECT_EQ(bytes(layer.pixels, layer.pixels + 18), (bytes{10, 20, 30, 10, 21, 31, 10, 22, 32, 11, 23, 33, 11, 24, 34, 11, 25, 35}));
	}
}

TEST(psd, layers_past_sixteen_are_read_over_and_dropped)
{
	psd_fixture f;
	for (int i = 0; i < 18; i++)
	{
		psd_fixture_layer layer;
		layer.bottom = 2;
		layer.right = 3;
		layer.name = "L" + std::to_string(i);
		layer.channels.push_back({0, 0, bytes(6, (std::uint8_t)i)});
		f.layers.push_back(layer);
	}
	// The merged image lies after the data of all 18 layers, so these 7s are found only if the two
	// dropped layers are passed over in full.
	f.image = bytes(18, 7);
	image_test_folder folder;
	std::string path = folder.file("many.psd");
	write_bytes(path, make_psd(f));
	int w, h, c;
	EXPECT_EQ(load(path, &w, &h, &c), bytes(18, 7));
	EXPECT_EQ(psd_layer_count, 16);
	EXPECT_STREQ(psd_layers[15].name, "L15");
	// A layer with a single channel has 6 bytes here, so index 5 is the last one.
	EXPECT_EQ(psd_layers[15].pixels[5], 15);
}

TEST(psd, packed_merged_image_with_a_minus_128_header)
{
	psd_fixture f;
	f.channels = 1;
	f.mode = 1;
	f.rows = 1;
	f.columns = 4;
	f.compression = 1;
	// The row count of 5 is larger than the three bytes after it. 0x80 is skipped and 0xfd repeats
	// 9 four times, which fills the row.
	f.image = {0, 5, 0x80, 0xfd, 9};   // one row count, then a skipped header and a run
	image_test_folder folder;
	std::string path = folder.file("packed.psd");
	write_bytes(path, make_psd(f));
	int w, h, c;
	EXPECT_EQ(load(path, &w, &h, &c), bytes(4, 9));
}

TEST(psd, malformed_files_are_rejected)
{
	struct case_type { const char *what; psd_fixture f; const char *message; };
	std::vector<case_type> cases;
	// Each case starts from a fresh layered fixture and changes only what it tests, so the
	// expected message can come only from that change.
	auto add = [&](const char *what, const char *message, auto change) {
		psd_fixture f = layered_fixture();
		change(f);
		cases.push_back({what, f, message});
	};
	add("signature", "not a photoshop psd format", [](psd_fixture &f) { f.signature = "8BPX"; });
	add("version", "not correct photoshop version", [](psd_fixture &f) { f.version = 2; });
	add("16-bit channels", "Unsupported number of bits per channel", [](psd_fixture &f) { f.depth = 16; });
	add("CMYK", "Unsupported image mode", [](psd_fixture &f) { f.mode = 4; });
	add("blend signature", "not a photoshop multi-layered psd format", [](psd_fixture &f) { f.layers[0].bad_signature = true; });
	// The extra data length claims 4 bytes more than the record holds.
	add("extra data", "Extra data field in layer is too long", [](psd_fixture &f) { f.layers[0].extra_adjust = 4; });
	// The layer becomes 1 row by 3 columns in an image of 2 by 3. The message gives the corner as
	// row, then column.
	add("layer size", "Layer not same size as main image: ( 0, 0 ) -> ( 1, 3 ), ( RED_GROUND_WARMTH )", [](psd_fixture &f) { f.layers[0].bottom = 1; });
	add("no channels", "bad channel count", [](psd_fixture &f) { f.channels = 0; });
	add("zero rows", "bad image size", [](psd_fixture &f) { f.rows = 0; });
	// With 3 columns this is over 3.2 billion pixels, already past the range of int.
	add("huge image", "bad image size", [](psd_fixture &f) { f.rows = 0x40000001; });
	// Each dimension is reasonable alone, but 30000 * 30000 * 4 is 3.6 billion bytes, more than an
	// int can hold.
	add("size product", "too large", [](psd_fixture &f) { f.rows = 30000; f.columns = 30000; f.channels = 4; });
	add("17 layer channels", "more channels than a layer record", [](psd_fixture &f) {
		// With the fixture's own four channels, the record lists 18.
		for (int i = 0; i < 14; i++)
			f.layers[0].channels.push_back({-2, 0, {}});
	});
	add("channel id past the colours", "channel id is past", [](psd_fixture &f) { f.layers[0].channels[1].id = 5; });
	// 0xfc is a run of 5 in a row of 3.
	add("layer run past the row", "packed data runs past", [](psd_fixture &f) { f.layers[0].channels[0].data = {0, 2, 0, 2, 0xfc, 10, 0xfe, 11}; });
	// The second row's header promises three bytes, but the channel ends after one.
	add("layer literal past the channel", "packed data runs past", [](psd_fixture &f) { f.layers[0].channels[3].data = {0, 4, 0, 4, 2, 30, 31, 32, 2, 33}; });
	// A raw 3 x 2 channel needs 6 bytes and gets 3.
	add("raw layer channel short", "shorter than its rows", [](psd_fixture &f) { f.layers[0].channels[1].data = {20, 21, 22}; });
	add("layer compression", "unsupported layer compression", [](psd_fixture &f) { f.layers[0].channels[1].compression = 2; });
	add("merged compression", "unsupported image compression", [](psd_fixture &f) { f.compression = 3; });
	add("merged data short", "the file ends early", [](psd_fixture &f) { f.image.resize(10); });
	add("merged run past the row", "packed data runs past", [](psd_fixture &f) {
		f.compression = 1;
		// Six row counts come first, one per row of each channel. Then 0xfb asks for a run of 6 in
		// a row of 3.
		f.image = {0, 2, 0, 2, 0, 2, 0, 2, 0, 2, 0, 2, 0xfb, 1, 0xfe, 1, 0, 0, 0, 0, 0, 0, 0, 0};
	});
	// sizes a header claims are held against the file before anything is made for them
	add("layer top at the lowest int", "Layer not same size as main image", [](psd_fixture &f) {
		// The height, 2 - INT_MIN, does not fit in an int, so a plain int subtraction would
		// overflow.
		f.layers[0].top = INT_MIN;
		f.layers[0].bottom = 2;
	});
	add("huge layer in a small file", "shorter than its rows", [](psd_fixture &f) {
		// 20000 * 20000 * 3 is 1.2 billion, which still fits in an int, so the refusal has to come
		// from comparing the claimed size with the bytes in the file.
		f.rows = f.columns = 20000;
		f.layers[0].bottom = f.layers[0].right = 20000;
	});
	add("huge merged image in a small file", "the file ends early", [](psd_fixture &f) {
		f.rows = f.columns = 20000;
		f.layers.clear();
	});
	add("huge packed merged image in a small file", "the file ends early", [](psd_fixture &f) {
		f.rows = f.columns = 20000;
		f.layers.clear();
		// The row counts alone would take 20000 * 3 * 2 = 120000 bytes, far more than the 18 bytes
		// of image data.
		f.compression = 1;
	});

	image_test_folder folder;
	std::string path = folder.file("bad.psd");
	for (const case_type &c : cases)
	{
		SCOPED_TRACE(c.what);
		write_bytes(path, make_psd(c.f));
		int w, h, channels;
		EXPECT_FATAL(load_psd_file(path.c_str(), &w, &h, &channels), c.message);
	}

	// a file cut anywhere is refused, never read past its end
	bytes whole = make_psd(layered_fixture());
	// The cuts start with an empty file and move on 3 bytes at a time, landing in the header, the
	// layer records, the channel data and the merged image.
	for (std::size_t size = 0; size < whole.size(); size += 3)
	{
		write_bytes(path, bytes(whole.begin(), whole.begin() + (std::ptrdiff_t)size));
		int w, h, channels;
		EXPECT_FATAL(load_psd_file(path.c_str(), &w, &h, &channels), "");
	}
}

TEST(psd, a_missing_file_is_fatal)
{
	image_test_folder folder;
	int w, h, c;
	EXPECT_FATAL(load_psd_file(folder.file("none.psd").c_str(), &w, &h, &c), "Error opening file for reading");
	// One valid pixel is enough here, since the save must fail on opening a path whose folder does
	// not exist.
	unsigned char pixel = 0;
	EXPECT_FATAL(save_psd_greyscale_file(folder.file("no/folder/x.psd").c_str(), 1, 1, 1, &pixel), "Error opening file for writing");
}
