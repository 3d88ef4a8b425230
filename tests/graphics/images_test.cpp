// Paletted TGA images with zoom, the ILBM reader and dithering.

#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "engine/graphics/2d_draw.h"
#include "tests/graphics/graphics_fixture.h"
#include "tests/support/test_support.h"

namespace {

using PalettedImageTest = graphics_fixture;

// Builds image files byte by byte and checks what the loaders, the scaled blit and the ditherer
// make of them. TGA files, whose numbers are stored low byte first, are written to a temporary
// folder and loaded by relative name. ILBM files, stored high byte first, are mostly assembled in
// memory and passed straight to the reader. The palette index or sample of each test pixel is
// chosen so that its expected value can be worked out from its position.
void put16(std::vector<std::uint8_t> &b, int v)
{
	b.push_back((std::uint8_t)v);
	b.push_back((std::uint8_t)(v >> 8));
}

// An 8-bit colour-mapped TGA: palette entry i is (i, 0, 0) in red; pixels as given.
std::vector<std::uint8_t> make_tga(int width, int height, bool top_down, const std::vector<std::uint8_t> &pixels)
{
	// No identification text, a colour map present, and uncompressed colour-mapped pixels. The
	// fields up to the descriptor byte make an 18-byte header.
	std::vector<std::uint8_t> b = {0, 1, 1};
	put16(b, 0);
	put16(b, 256);
	b.push_back(24);
	put16(b, 0);
	put16(b, 0);
	put16(b, width);
	put16(b, height);
	b.push_back(8);
	// Bit 0x20 says that the first stored row is the top one; without it rows are stored from the
	// bottom up.
	b.push_back(top_down ? 0x20 : 0);
	for (int i = 0; i < 256; i++)
	{
		b.push_back(0);            // blue
		b.push_back(0);            // green
		// Steps of 8 give neighbouring indices different red levels in a 16-bit pixel. The value
		// wraps at 256, so entry 32 is 0 again and entry 255 is 248.
		b.push_back((std::uint8_t)(i * 8));   // red
	}
	b.insert(b.end(), pixels.begin(), pixels.end());
	return b;
}

void write_bytes(const std::string &path, const std::vector<std::uint8_t> &bytes)
{
	FILE *f = std::fopen(path.c_str(), "wb");
	ASSERT_NE(f, nullptr);
	std::fwrite(bytes.data(), 1, bytes.size(), f);
	std::fclose(f);
}

// Pixel i of a 4 x 4 image has palette index i + 1, so its red is (i + 1) * 8.
std::uint16_t image_pixel(int index)
{
	// The index counts from the top left of the picture by rows, whatever order the file stores.
	// Index 10 is row 2, column 2, with red 88.
	return convert_colour_to_pixel(make_colour((index + 1) * 8, 0, 0, 255));
}

// The game names files relative to its folder: work inside the temporary one.
struct inside_folder
{
	// Members are built in this order and destroyed in reverse, so keep exists before the
	// constructor changes folder and is gone before the temporary folder is.
	temporary_folder folder;
	current_folder_guard keep;
	inside_folder() { EXPECT_EQ(chdir(folder.path.c_str()), 0); }
	std::string file(const std::string &name) const { return folder.file(name); }
};

// Both storage orders describe the same picture, so tests can expect identical output. The caller
// frees the result with destroy_paletted_image.
paletted_image *load_test_image(const inside_folder &folder, bool top_down)
{
	std::vector<std::uint8_t> pixels(16);
	for (int y = 0; y < 4; y++)
		for (int x = 0; x < 4; x++)
		{
			// In a bottom-up file the top picture row, y = 0, is stored as row 3.
			int stored_row = top_down ? y : 3 - y;
			pixels[stored_row * 4 + x] = (std::uint8_t)(y * 4 + x + 1);
		}
	write_bytes(folder.file("image.tga"), make_tga(4, 4, top_down, pixels));
	return load_paletted_tga_image("image.tga");
}

TEST_F(PalettedImageTest, LoadsAndRejects)
{
	inside_folder folder;
	paletted_image *image = load_test_image(folder, true);
	ASSERT_NE(image, nullptr);
	EXPECT_EQ(get_paletted_image_width(image), 4);
	EXPECT_EQ(get_paletted_image_height(image), 4);
	EXPECT_EQ(image->bottom_up, 0);
	// A palette entry holds the 16-bit pixel twice, in the low and high halves of 32 bits; the
	// multiplication by 0x10001 makes that copy.
	EXPECT_EQ(image->palette[2], (std::uint32_t)image_pixel(1) * 0x10001u);
	destroy_paletted_image(image);

	std::vector<std::uint8_t> tga = make_tga(4, 4, true, std::vector<std::uint8_t>(16));
	std::vector<std::uint8_t> not_8_bit = tga;
	// Byte 16 of the header is the pixel depth.
	not_8_bit[16] = 16;
	// One byte less leaves the last of the 16 pixels missing.
	std::vector<std::uint8_t> cut_short(tga.begin(), tga.end() - 1);
	for (const auto &bytes : {not_8_bit, cut_short})
	{
		write_bytes(folder.file("bad.tga"), bytes);
		EXPECT_EQ(load_paletted_tga_image("bad.tga"), nullptr);
	}
	EXPECT_EQ(load_paletted_tga_image("missing.tga"), nullptr);
}

TEST_F(PalettedImageTest, ZoomMagnifiesAndMinifies)
{
	inside_folder folder;
	for (bool top_down : {true, false})
	{
		paletted_image *image = load_test_image(folder, top_down);
		ASSERT_NE(image, nullptr);
		clear();
		// After the image come the source corner, the inclusive screen rectangle and the zoom.
		// Eight pixels at zoom 2 show four source pixels: screen (13, 15) is 3 across and 5 down,
		// so it shows column 1 of row 2, index 9.
		blit_paletted_image_scaled(image, 0, 0, 10, 10, 17, 17, 2);
		for (int y = 0; y < 8; y++)
			for (int x = 0; x < 8; x++)
				ASSERT_EQ(pixel(10 + x, 10 + y), image_pixel((y / 2) * 4 + x / 2)) << x << "," << y << " top down " << top_down;
		clear();
		// A negative zoom shrinks: -2 takes every second pixel, so screen (1, 1) shows column 2 of
		// row 2, index 10.
		blit_paletted_image_scaled(image, 0, 0, 0, 0, 1, 1, -2);
		EXPECT_EQ(pixel(0, 0), image_pixel(0));
		EXPECT_EQ(pixel(1, 0), image_pixel(2));
		EXPECT_EQ(pixel(0, 1), image_pixel(8));
		EXPECT_EQ(pixel(1, 1), image_pixel(10));
		clear();
		// Zoom 1 copies pixel for pixel from column 1 of row 2, whose index is 2 * 4 + 1 = 9.
		blit_paletted_image_scaled(image, 1, 2, 0, 0, 1, 0, 1);
		EXPECT_EQ(pixel(0, 0), image_pixel(9));
		EXPECT_EQ(pixel(1, 0), image_pixel(10));
		destroy_paletted_image(image);
	}
}

TEST_F(PalettedImageTest, BlitStaysOnTheScreenAndInsideTheImage)
{
	inside_folder folder;
	paletted_image *image = load_test_image(folder, true);
	ASSERT_NE(image, nullptr);
	// off every edge of the screen
	blit_paletted_image_scaled(image, 0, 0, -4, -4, 3, 3, 2);
	blit_paletted_image_scaled(image, 0, 0, 60, 44, 67, 51, 2);
	EXPECT_EQ(pixel(0, 0), image_pixel(10));
	EXPECT_EQ(pixel(63, 47), image_pixel(5));
	EXPECT_TRUE(padding_clean());
	// a rectangle wider than the image reads no column beyond it
	clear();
	// Ten columns are asked for, but from column 2 the image has two left.
	blit_paletted_image_scaled(image, 2, 0, 0, 0, 9, 0, 1);
	EXPECT_EQ(count_set(), 2);
	destroy_paletted_image(image);
}

TEST(ApplicationPalette, ComesFromATgaColourMap)
{
	inside_folder folder;
	// The single pixel is there to make a valid file; the colour map is what gets read.
	write_bytes(folder.file("palette.tga"), make_tga(1, 1, true, {0}));
	initialise_application_palette("palette.tga");
	EXPECT_EQ(application_palette[3].red, 24);
	EXPECT_EQ(application_palette[3].green, 0);
	EXPECT_EQ(application_palette[255].red, (std::uint8_t)(255 * 8));
	// A missing palette ends in a fatal error, whereas a missing image above just gives a null
	// pointer.
	EXPECT_FATAL(initialise_application_palette("missing.tga"), "Error during initialise_application_palette missing.tga");
	// The palette is global and would otherwise carry over into later tests.
	reset_application_palette();
}

// ---- ILBM ----

struct iff_writer
{
	std::vector<std::uint8_t> bytes;
	void be32(std::uint32_t v) { for (int s = 24; s >= 0; s -= 8) bytes.push_back((std::uint8_t)(v >> s)); }
	void be16(int v) { bytes.push_back((std::uint8_t)(v >> 8)); bytes.push_back((std::uint8_t)v); }
	void tag(const char *t) { bytes.insert(bytes.end(), t, t + 4); }
	// The stated size is separate from the content so that a test can write a chunk that lies
	// about its length.
	void chunk(const char *t, const std::vector<std::uint8_t> &content, std::uint32_t stated_size)
	{
		tag(t);
		be32(stated_size);
		bytes.insert(bytes.end(), content.begin(), content.end());
		// Chunks are padded to an even length and the padding is not counted: three content bytes
		// state size 3 but take four after the chunk's header.
		if (content.size() & 1)
			bytes.push_back(0);
	}
	void chunk(const char *t, const std::vector<std::uint8_t> &content) { chunk(t, content, (std::uint32_t)content.size()); }
};

std::vector<std::uint8_t> bmhd(int width, int height, int planes, int compression)
{
	iff_writer w;
	// Width and height are followed by the image's position, x 3 and y -2. The mask turns -2 into
	// 0xFFFE, which the reader must take as signed.
	w.be16(width); w.be16(height); w.be16(3); w.be16(-2 & 0xffff);
	w.bytes.push_back((std::uint8_t)planes);
	w.bytes.push_back(0);
	w.bytes.push_back((std::uint8_t)compression);
	w.bytes.push_back(0);
	w.be16(5);
	w.bytes.push_back(10); w.bytes.push_back(11);
	w.be16(320); w.be16(200);
	return w.bytes;
}

// The names run parallel to the chunks. A cmap_stated of zero or more replaces the stated size of
// CMAP chunks; -1 keeps the true one.
std::vector<std::uint8_t> form(const char *type, const std::vector<std::vector<std::uint8_t>> &chunks, const std::vector<std::string> &names, int cmap_stated = -1)
{
	iff_writer body;
	body.tag(type);
	for (std::size_t i = 0; i < chunks.size(); i++)
	{
		std::uint32_t stated = (names[i] == "CMAP" && cmap_stated >= 0) ? (std::uint32_t)cmap_stated : (std::uint32_t)chunks[i].size();
		body.chunk(names[i].c_str(), chunks[i], stated);
	}
	iff_writer file;
	file.tag("FORM");
	// The FORM size covers the type tag and the chunks, not its own eight-byte header.
	file.be32((std::uint32_t)body.bytes.size());
	file.bytes.insert(file.bytes.end(), body.bytes.begin(), body.bytes.end());
	return file.bytes;
}

// A 3 x 2 image of 2 planes: row 0 pixels 1, 2, 3; row 1 pixels 0, 3, 1.
std::vector<std::uint8_t> planar_body(void)
{
	// A plane's row is padded to 16 bits, so three pixels take two bytes. Plane 0 supplies the low
	// bit: the third pixel of row 0 has 1 in both planes and becomes 1 + 2 = 3.
	return {
		0xA0, 0x00,  // row 0, plane 0: 1 0 1
		0x60, 0x00,  // row 0, plane 1: 0 1 1
		0x60, 0x00,  // row 1, plane 0: 0 1 1
		0x40, 0x00,  // row 1, plane 1: 0 1 0
	};
}

TEST(IlbmReader, ReadsPlanarChunkyAndPacked)
{
	std::vector<std::uint8_t> cmap = {10, 20, 30, 40, 50, 60};
	ilbm_image image;
	auto planar = form("ILBM", {bmhd(3, 2, 2, 0), cmap, planar_body()}, {"BMHD", "CMAP", "BODY"});
	ASSERT_EQ(read_ilbm_image(planar.data(), planar.size(), &image), 1);
	EXPECT_EQ(image.width, 3);
	EXPECT_EQ(image.height, 2);
	EXPECT_EQ(image.y, -2);
	EXPECT_EQ(image.transparent_colour, 5);
	EXPECT_EQ(image.page_width, 320);
	EXPECT_EQ(image.palette_size, 2);
	EXPECT_EQ(image.palette[1][2], 60);
	const std::uint8_t expected[] = {1, 2, 3, 0, 3, 1};
	EXPECT_EQ(std::memcmp(image.pixels, expected, 6), 0);
	free_ilbm_image(&image);

	// packed: literal runs, a repeat and a no-op
	std::vector<std::uint8_t> packed = {0x01, 0xA0, 0x00, 0xFF, 0x60, 0x80, 0x03, 0x60, 0x40, 0x00, 0x00};
	auto compressed = form("ILBM", {bmhd(3, 2, 2, 1), packed}, {"BMHD", "BODY"});
	ASSERT_EQ(read_ilbm_image(compressed.data(), compressed.size(), &image), 1);
	// The runs unpack to A0 00, 60 60, 60 40 and 00 00: 0x01 copies two bytes, 0xFF repeats one
	// twice, 0x80 does nothing and 0x03 copies four. Row 1 has an empty plane 1, which gives 0, 1,
	// 1.
	const std::uint8_t expected_packed[] = {1, 2, 3, 0, 1, 1};
	EXPECT_EQ(std::memcmp(image.pixels, expected_packed, 6), 0);
	free_ilbm_image(&image);

	// Here a byte is a whole pixel and rows are padded to an even length, so the fourth byte of
	// each row must be skipped.
	auto chunky = form("PBM ", {bmhd(3, 2, 8, 0), {7, 8, 9, 0, 4, 5, 6, 0}}, {"BMHD", "BODY"});
	ASSERT_EQ(read_ilbm_image(chunky.data(), chunky.size(), &image), 1);
	const std::uint8_t expected_chunky[] = {7, 8, 9, 4, 5, 6};
	EXPECT_EQ(std::memcmp(image.pixels, expected_chunky, 6), 0);
	free_ilbm_image(&image);
}

TEST(IlbmReader, BoundsSizesAndRuns)
{
	ilbm_image image;
	// a 65535 x 65535 header over a few bytes of body is refused before anything is made
	for (int compression : {0, 1})
	{
		// The header asks for over four thousand million pixels, while two bytes of body could
		// never supply them, packed or not.
		auto huge = form("PBM ", {bmhd(65535, 65535, 8, compression), {0x7f, 1}}, {"BMHD", "BODY"});
		EXPECT_EQ(read_ilbm_image(huge.data(), huge.size(), &image), 0) << compression;
		EXPECT_EQ(image.pixels, nullptr);
	}
	// a CMAP that says it is larger than the file
	auto big_cmap = form("ILBM", {bmhd(3, 2, 2, 0), {1, 2, 3}, planar_body()}, {"BMHD", "CMAP", "BODY"}, 100000);
	EXPECT_EQ(read_ilbm_image(big_cmap.data(), big_cmap.size(), &image), 0);
	// more than 256 colours: only 256 are taken
	auto long_cmap = form("ILBM", {bmhd(3, 2, 2, 0), std::vector<std::uint8_t>(300 * 3, 1), planar_body()}, {"BMHD", "CMAP", "BODY"});
	ASSERT_EQ(read_ilbm_image(long_cmap.data(), long_cmap.size(), &image), 1);
	EXPECT_EQ(image.palette_size, 256);
	free_ilbm_image(&image);

	struct bad_case { const char *what; std::vector<std::uint8_t> file; };
	std::vector<std::uint8_t> truncated = form("ILBM", {bmhd(3, 2, 2, 0), planar_body()}, {"BMHD", "BODY"});
	// The sizes in the file still state the full length, while five of the eight body bytes
	// remain.
	truncated.resize(truncated.size() - 3);
	// An unpacked 3 by 2 body with two planes needs eight bytes, so three are too few. 0x7F
	// announces 128 literal bytes where two follow, 0xFF lacks the byte to repeat, and nine planes
	// do not fit a one-byte pixel.
	const bad_case cases[] = {
		{"no body", form("ILBM", {bmhd(3, 2, 2, 0)}, {"BMHD"})},
		{"no header", form("ILBM", {planar_body()}, {"BODY"})},
		{"body cut short", truncated},
		{"short unpacked body", form("ILBM", {bmhd(3, 2, 2, 0), {0xA0, 0, 0x60}}, {"BMHD", "BODY"})},
		{"run past the input", form("ILBM", {bmhd(3, 2, 2, 1), {0x7F, 1, 2}}, {"BMHD", "BODY"})},
		{"repeat without its byte", form("ILBM", {bmhd(3, 2, 2, 1), {0xFF}}, {"BMHD", "BODY"})},
		{"too many planes", form("ILBM", {bmhd(3, 2, 9, 0), std::vector<std::uint8_t>(64)}, {"BMHD", "BODY"})},
		{"not a FORM", {'F', 'O', 'R', 'X', 0, 0, 0, 4, 'I', 'L', 'B', 'M'}},
	};
	for (const bad_case &c : cases)
	{
		EXPECT_EQ(read_ilbm_image(c.file.data(), c.file.size(), &image), 0) << c.what;
		// A failed read must leave the image in a state that can be freed, since the same one is
		// used for the next case.
		free_ilbm_image(&image);
	}

	// runs longer than the image stop at its end
	std::vector<std::uint8_t> overrun = {0x81, 0x55, 0x81, 0x55};
	// 0x81 repeats its byte 128 times, far more than the eight bytes two padded rows need. The
	// surplus is dropped and the read still succeeds.
	auto long_runs = form("PBM ", {bmhd(3, 2, 8, 1), overrun}, {"BMHD", "BODY"});
	ASSERT_EQ(read_ilbm_image(long_runs.data(), long_runs.size(), &image), 1);
	EXPECT_EQ(image.pixels[5], 0x55);
	free_ilbm_image(&image);
}

TEST(IlbmReader, MissingFileFails)
{
	ilbm_image image;
	EXPECT_EQ(load_ilbm_image("no such file.lbm", &image), 0);
}

TEST(Dithering, UniformGreyAveragesToTheSource)
{
	// No display is opened in this test, so the masks that the pixel conversions use are loaded by
	// hand.
	load_colour_mask_set(&active_screen_masks, DISPLAY_RED_MASK, DISPLAY_GREEN_MASK, DISPLAY_BLUE_MASK, 0);
	const int w = 32, h = 32;
	for (int bytes : {3, 4})
	{
		// 0x85 is 133, five eighths of the way from 128 to 136, the nearest levels five bits of
		// red can hold. Dithering must mix the two in about that proportion.
		std::vector<std::uint8_t> source((std::size_t)w * h * bytes, 0x85);
		std::vector<std::uint16_t> out((std::size_t)w * h);
		if (bytes == 3)
			dither_rgb_to_screen_pixels(w, h, source.data(), out.data());
		else
			dither_rgba_to_screen_pixels(w, h, source.data(), out.data());
		double red = 0;
		int levels_seen[256] = {};
		for (std::uint16_t p : out)
		{
			colour c = convert_pixel_to_colour(p);
			red += c.red;
			levels_seen[c.red] = 1;
		}
		red /= w * h;
		EXPECT_NEAR(red, 0x85, 2.0);
		// a mixture of the two nearest levels 0x80 and 0x88
		EXPECT_TRUE(levels_seen[0x80] && levels_seen[0x88]);
		int others = 0;
		// A level other than the two neighbours would mean error spreading too far, even if the
		// average still came out right.
		for (int i = 0; i < 256; i++)
			others += levels_seen[i] && i != 0x80 && i != 0x88;
		EXPECT_EQ(others, 0);
	}
}

}  // namespace
