/*
 * Converts small PSD and TGA pictures, draws the results into 16-bit buffers in memory and
 * compares them with the source pixels. One computed red, green, blue, alpha image is the
 * reference: helpers reorder it into what each source format stores, a converter writes a file,
 * and the file's bytes go to the drawing functions. Alpha runs from 0 for opaque to 255 for clear,
 * and a run-length graphic keeps just the pixels whose alpha is 0. Later tests skip the source
 * files and hand graphics built in memory to the drawing and size-check functions. Failures are
 * expected to be fatal and to leave no output behind.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "engine/graphics/convert_graphics_formats.h"
#include "engine/graphics/psd.h"
#include "engine/graphics/colour.h"
#include "tests/images/image_fixtures.h"
#include "tests/support/test_support.h"

namespace
{
// Width and height differ, so code that swaps them or mixes up the row step fails the comparisons.
const int W = 7, H = 4;

// Top-row-first red, green, blue, alpha with opaque (0), clear (255) and part alpha.
bytes source_rgba(void)
{
	bytes out;
	for (int y = 0; y < H; y++)
		for (int x = 0; x < W; x++)
		{
			// Red changes with x, green with y and blue with both, so a swapped channel or a
			// flipped row shows up. Blue can pass 255 and wraps: x = 6, y = 3 gives 407, stored as
			// 151.
			out.push_back((std::uint8_t)(x * 37 + 3));
			out.push_back((std::uint8_t)(y * 61 + 5));
			out.push_back((std::uint8_t)(x * y * 17 + 101));
			// Row 0 gets alpha 0, 0, 255, 128, 0, 0, 255, and each further row is shifted by two.
			// Rows thus begin with either an opaque or a clear pixel and hold several spans.
			int k = (x + 2 * y) % 4;
			out.push_back(k == 0 || k == 1 ? 0 : k == 2 ? 255 : 128);
		}
	return out;
}

bytes drop_alpha(const bytes &rgba)
{
	bytes out;
	// Steps by whole four-byte pixels and copies the first three, so the size must be a multiple
	// of 4.
	for (std::size_t i = 0; i < rgba.size(); i += 4)
		out.insert(out.end(), rgba.begin() + (std::ptrdiff_t)i, rgba.begin() + (std::ptrdiff_t)i + 3);
	return out;
}

// Bottom-up blue, green, red(, alpha) as a TGA stores it.
bytes tga_pixels(const bytes &rgba, int channels)
{
	bytes out;
	// The last row goes out first, because a TGA without the top-down descriptor bit is stored
	// from the bottom up.
	for (int y = H - 1; y >= 0; y--)
		for (int x = 0; x < W; x++)
		{
			const std::uint8_t *p = &rgba[((std::size_t)y * W + x) * 4];
			out.push_back(p[2]);
			out.push_back(p[1]);
			out.push_back(p[0]);
			if (channels == 4)
				out.push_back(p[3]);
		}
	return out;
}

struct screen_buffer
{
	std::vector<std::uint16_t> pixels;
	int width, height;
	screen_buffer(int w, int h, std::uint16_t fill) : pixels((std::size_t)w * h, fill), width(w), height(h) {}
	// The second value is the pitch in bytes, two per pixel. The result points into pixels, so it
	// must not outlive this buffer.
	graphic_destination destination(void) { return {pixels.data(), width * 2, width, height}; }
	std::uint16_t at(int x, int y) const { return pixels[(std::size_t)y * width + x]; }
};

// Widens a 565 pixel to eight bits a channel, with zeros in the lost bits, and gives the largest
// difference of the three channels. The shifts are fixed, so the result means nothing for another
// pixel layout.
int channel_distance(std::uint16_t pixel, const std::uint8_t *rgb)
{
	int r = (pixel >> 8) & 0xf8, g = (pixel >> 3) & 0xfc, b = (pixel << 3) & 0xf8;
	return std::max({std::abs(r - rgb[0]), std::abs(g - rgb[1]), std::abs(b - rgb[2])});
}
}

TEST(convert_graphics_formats, every_converter_output_draws_back_as_its_source)
{
	image_test_folder folder;
	bytes rgba = source_rgba();
	std::string psd = folder.file("source.psd");
	std::string tga = folder.file("source.tga");
	save_psd_channels_file(psd.c_str(), W, H, 4, rgba.data());
	// Descriptor 8 states eight alpha bits and leaves the top-down bit clear, which matches the
	// bottom-up rows of tga_pixels.
	write_bytes(tga, make_tga(0, 2, 0, 24, W, H, 32, 8, {}, tga_pixels(rgba, 4)));

	enum format { RGB, RGA, MSK, RLE };
	// The source members are references to the two strings above, which must stay alive while the
	// table is used.
	struct { graphics_converter_type type; const std::string &source; format kind; bool dithered; } cases[] = {
		{CONVERT_TGA_TO_ALPHA_MASK, tga, MSK, false},
		{CONVERT_TGA_TO_RGB, tga, RGB, false},
		{CONVERT_TGA_TO_RGB_ALPHA, tga, RGA, false},
		{CONVERT_TGA_TO_RLE, tga, RLE, false},
		{CONVERT_PSD_TO_ALPHA_MASK, psd, MSK, false},
		{CONVERT_PSD_TO_RGB, psd, RGB, false},
		{CONVERT_PSD_TO_RGB_ALPHA, psd, RGA, false},
		{CONVERT_PSD_TO_RLE, psd, RLE, false},
		{CONVERT_AND_DITHER_PSD_TO_RGB, psd, RGB, true},
		{CONVERT_AND_DITHER_PSD_TO_RGB_ALPHA, psd, RGA, true},
		{CONVERT_AND_DITHER_PSD_TO_RLE, psd, RLE, true},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(graphics_converter_type_names[c.type]);
		// All cases write to the same name, so a converter must replace what the previous case
		// left there.
		std::string out = folder.file("out.bin");
		graphics_converter_functions[c.type](c.source.c_str(), out.c_str());
		bytes file = read_bytes(out);
		ASSERT_GE(file.size(), 2u);
		// The output is built under a .new name; none may remain once the converter has returned.
		EXPECT_FALSE(file_exists_on_disk(out + ".new"));

		if (c.kind == MSK)
		{
			// Four header bytes hold width and height, then comes one byte per pixel: 4 + 28 = 32.
			ASSERT_EQ(file.size(), 4u + W * H);
			EXPECT_EQ(get_converted_graphic_width(file.data()), W);
			EXPECT_EQ(get_converted_graphic_height(file.data()), H);
			for (int i = 0; i < W * H; i++)
				EXPECT_EQ(file[4 + (std::size_t)i], rgba[(std::size_t)i * 4 + 3]);
			continue;
		}
		if (c.kind != RLE)
		{
			// Two bytes per pixel give 4 + 56 = 60, and a third byte for alpha gives 88. A
			// run-length file has no fixed size, as it depends on the alpha.
			ASSERT_EQ(file.size(), 4u + W * H * (c.kind == RGB ? 2 : 3));
		}

		// drawn at an offset into a larger screen; holes keep the screen's pixel
		screen_buffer screen(W + 4, H + 3, 0xdead);
		if (c.kind == RLE)
			draw_rle_graphic_into(screen.destination(), file.data(), 3, 2);
		else
			draw_rgb_graphic_into(screen.destination(), file.data(), 3, 2);
		for (int y = 0; y < screen.height; y++)
			for (int x = 0; x < screen.width; x++)
			{
				int sx = x - 3, sy = y - 2;
				bool inside = sx >= 0 && sx < W && sy >= 0 && sy < H;
				const std::uint8_t *p = inside ? &rgba[((std::size_t)sy * W + sx) * 4] : nullptr;
				// Only the run-length form leaves holes, and part alpha (128) counts as a hole
				// too. The other two kinds draw all their pixels whatever their alpha is.
				if (!inside || (c.kind == RLE && p[3] != 0))
				{
					EXPECT_EQ(screen.at(x, y), 0xdead) << x << "," << y;
					continue;
				}
				if (c.dithered)
				{
					// Dithering may move a pixel to a neighbouring level, so an exact match cannot
					// be asked for. Five-bit levels are 8 apart, and a difference below 16 is
					// accepted.
					EXPECT_LT(channel_distance(screen.at(x, y), p), 16) << x << "," << y;
				}
				else
				{
					EXPECT_EQ(screen.at(x, y), convert_colour_to_pixel(make_colour(p[0], p[1], p[2], 0))) << x << "," << y;
				}
			}
		if (c.kind == RGA)
		{
			// The alpha bytes are stored unreduced, so part alpha comes back as exactly 128.
			const std::uint8_t *alpha = get_rgb_alpha_graphic_alpha(file.data());
			for (int i = 0; i < W * H; i++)
				EXPECT_EQ(alpha[i], rgba[(std::size_t)i * 4 + 3]);
		}
	}
}

TEST(convert_graphics_formats, three_channel_sources_make_rgb)
{
	image_test_folder folder;
	bytes rgba = source_rgba();
	std::string psd = folder.file("rgb.psd"), tga = folder.file("rgb.tga"), out = folder.file("out.rgb");
	save_psd_channels_file(psd.c_str(), W, H, 3, drop_alpha(rgba).data());
	write_bytes(tga, make_tga(0, 2, 0, 24, W, H, 24, 0, {}, tga_pixels(rgba, 3)));
	for (const std::string &source : {psd, tga})
	{
		if (source == psd)
			convert_psd_to_rgb(source.c_str(), out.c_str());
		else
			convert_tga_to_rgb(source.c_str(), out.c_str());
		bytes file = read_bytes(out);
		// The pointer leads into file, which has to stay alive while the pixels are read.
		const std::uint16_t *pixels = get_rgb_graphic_pixels(file.data());
		for (int i = 0; i < W * H; i++)
			EXPECT_EQ(pixels[i], convert_colour_to_pixel(make_colour(rgba[(std::size_t)i * 4], rgba[(std::size_t)i * 4 + 1], rgba[(std::size_t)i * 4 + 2], 0)));
	}
}

TEST(convert_graphics_formats, a_tga_stored_top_down_is_not_turned_over)
{
	image_test_folder folder;
	// 1 x 2, top row red then blue, stored top first (descriptor 0x20)
	std::string tga = folder.file("top.tga"), out = folder.file("out.rgb");
	// Pixels are blue, green, red: 0, 0, 255 is red and 255, 0, 0 is blue.
	write_bytes(tga, make_tga(0, 2, 0, 24, 1, 2, 24, 0x20, {}, {0, 0, 255, 255, 0, 0}));
	convert_tga_to_rgb(tga.c_str(), out.c_str());
	bytes file = read_bytes(out);
	EXPECT_EQ(get_rgb_graphic_pixels(file.data())[0], convert_colour_to_pixel(make_colour(255, 0, 0, 0)));
	EXPECT_EQ(get_rgb_graphic_pixels(file.data())[1], convert_colour_to_pixel(make_colour(0, 0, 255, 0)));
}

TEST(convert_graphics_formats, rle_rows_spans_and_gaps)
{
	// one row: opaque at x = 2..4 and 7..8 of 10
	std::uint8_t alpha[10] = {1, 1, 0, 0, 0, 1, 9, 0, 0, 1};
	std::uint16_t pixels[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
	// A row is its start x and y, then a byte count and the pixels of each span, with a byte count
	// for the gap between spans. Here x 2, y 0, 6 bytes for pixels 2 to 4, a gap of 4 bytes, and 4
	// bytes for pixels 7 and 8. One 0xffff ends the row and another the graphic. The clear pixel
	// after the last span is not stored.
	bytes rle = make_rle_graphic(10, 1, pixels, alpha, 1);
	std::vector<std::uint16_t> words(rle.size() / 2);
	std::memcpy(words.data(), rle.data(), rle.size());
	EXPECT_EQ(words, (std::vector<std::uint16_t>{2, 0, 6, 2, 3, 4, 4, 4, 7, 8, 0xffff, 0xffff}));

	std::vector<std::uint16_t> block(12, 0x1234);
	std::vector<std::uint8_t> opaque(12, 0), clear(12, 200);
	bytes all = make_rle_graphic(4, 3, block.data(), opaque.data(), 1);
	std::vector<std::uint16_t> all_words(all.size() / 2);
	std::memcpy(all_words.data(), all.data(), all.size());
	// Each row is x, y, one byte count, four pixels and the row end, 8 words; with the final end
	// mark that makes 25.
	ASSERT_EQ(all_words.size(), 3u * (2 + 1 + 4 + 1) + 1);
	EXPECT_EQ(all_words[8], 0);   // second row starts at x 0
	EXPECT_EQ(all_words[9], 1);   // with y 1
	// A row without an opaque pixel is left out altogether, so a wholly clear picture is just the
	// end mark.
	EXPECT_EQ(make_rle_graphic(4, 3, block.data(), clear.data(), 1), (bytes{0xff, 0xff}));
}

TEST(convert_graphics_formats, rle_of_narrow_alternating_images_fits_the_worst_case)
{
	for (int width = 1; width <= 9; width++)
	{
		const int height = 5;
		std::vector<std::uint16_t> pixels((std::size_t)width * height, 7);
		std::vector<std::uint8_t> alpha((std::size_t)width * height);
		// Even columns are opaque and odd ones clear, which gives the most spans a row can have
		// and so the most extra words per pixel.
		for (std::size_t i = 0; i < alpha.size(); i++)
			alpha[i] = (i % (std::size_t)width) % 2 ? 255 : 0;
		bytes rle = make_rle_graphic(width, height, pixels.data(), alpha.data(), 1);
		EXPECT_LE(rle.size(), get_rle_graphic_word_limit(width, height) * 2);
		if (width < 2)
		{
			// At width 1 a row takes x, y, count, pixel and end, so five rows and the final mark
			// are 26 words or 52 bytes, against 1 * 5 * 4 = 20.
			EXPECT_GT(rle.size(), (std::size_t)width * height * 4);   // more than the old buffer held
		}

		std::vector<std::uint16_t> screen((std::size_t)width * height, 0);
		draw_rle_graphic_into({screen.data(), width * 2, width, height}, rle.data(), 0, 0);
		for (std::size_t i = 0; i < screen.size(); i++)
			EXPECT_EQ(screen[i], alpha[i] == 0 ? 7 : 0);
	}
}

TEST(convert_graphics_formats, sources_of_the_wrong_kind_are_fatal)
{
	image_test_folder folder;
	bytes rgba = source_rgba();
	std::string psd3 = folder.file("rgb.psd"), grey = folder.file("grey.psd"), tga24 = folder.file("rgb.tga"), out = folder.file("out");
	save_psd_channels_file(psd3.c_str(), W, H, 3, drop_alpha(rgba).data());
	save_psd_channels_file(grey.c_str(), W, H, 1, bytes(W * H, 9).data());
	write_bytes(tga24, make_tga(0, 2, 0, 24, W, H, 24, 0, {}, tga_pixels(rgba, 3)));
	std::string grey_tga = folder.file("grey.tga");
	// Image type 3 with 8 bits is a greyscale TGA, here a single pixel.
	write_bytes(grey_tga, make_tga(0, 3, 0, 24, 1, 1, 8, 0, {}, {5}));

	struct { graphics_converter_type type; const std::string &source; const char *message; } cases[] = {
		{CONVERT_TGA_TO_ALPHA_MASK, tga24, "must have 32 bits/pixel for convert_tga_to_alpha_mask"},
		{CONVERT_TGA_TO_RGB, grey_tga, "must have either 24 or 32 bits/pixel for convert_tga_to_rgb"},
		{CONVERT_TGA_TO_RGB_ALPHA, tga24, "must have 32 bits/pixel for convert_tga_to_rgb_alpha"},
		{CONVERT_TGA_TO_RLE, tga24, "must have 32 bits/pixel for convert_tga_to_rle"},
		{CONVERT_PSD_TO_ALPHA_MASK, psd3, "must have 4 channels/pixel for convert_psd_to_alpha_mask"},
		{CONVERT_PSD_TO_RGB, grey, "must have either 3 or 4 channels/pixel for convert_psd_to_rgb"},
		{CONVERT_PSD_TO_RGB_ALPHA, psd3, "must have 4 channels/pixel for convert_psd_to_rgb_alpha"},
		{CONVERT_PSD_TO_RLE, psd3, "must have 4 channels/pixel for convert_psd_to_rle"},
		{CONVERT_AND_DITHER_PSD_TO_RGB, grey, "must have either 3 or 4 channels/pixel for convert_psd_to_rgb"},
		{CONVERT_AND_DITHER_PSD_TO_RGB_ALPHA, psd3, "must have 4 channels/pixel for convert_psd_to_rgb_alpha"},
		{CONVERT_AND_DITHER_PSD_TO_RLE, psd3, "must have 4 channels/pixel for convert_psd_to_rle"},
	};
	for (const auto &c : cases)
	{
		SCOPED_TRACE(graphics_converter_type_names[c.type]);
		// The message starts with the source path. The dithering converters report the name of the
		// plain converter, so the expected texts of the two match.
		EXPECT_FATAL(graphics_converter_functions[c.type](c.source.c_str(), out.c_str()), c.source + " " + c.message);
		// A refused source must leave neither the file nor its .new form, even from the TGA
		// converters, which open the destination first.
		EXPECT_FALSE(file_exists_on_disk(out));
		EXPECT_FALSE(file_exists_on_disk(out + ".new"));
	}
}

TEST(convert_graphics_formats, a_destination_that_does_not_open_is_fatal)
{
	image_test_folder folder;
	bytes rgba = source_rgba();
	std::string psd = folder.file("a.psd");
	save_psd_channels_file(psd.c_str(), W, H, 4, rgba.data());
	// The folder missing is not created, so opening the output has to fail.
	std::string bad = folder.file("missing/out.rgb");
	EXPECT_FATAL(convert_psd_to_rgb(psd.c_str(), bad.c_str()), "Unable to open file " + bad + " during convert_psd_to_rgb");
	EXPECT_FATAL(convert_and_dither_psd_to_rle(psd.c_str(), bad.c_str()), "during convert_psd_to_rle");
	// the TGA tools open the destination before they read the source
	EXPECT_FATAL(convert_tga_to_rgb_alpha(folder.file("none.tga").c_str(), bad.c_str()), "during convert_tga_to_rgb_alpha");
}

TEST(convert_graphics_formats, centred_clipped_and_masked_drawing)
{
	// a 10 x 10 graphic of pixel values y * 10 + x
	std::vector<std::uint16_t> pixels(100);
	for (int i = 0; i < 100; i++)
		pixels[(std::size_t)i] = (std::uint16_t)i;
	bytes graphic = make_rgb_graphic(10, 10, pixels.data());

	screen_buffer screen(8, 8, 0xffff);
	// Centring a 10 x 10 graphic on (0, 0) puts its corner at (-5, -5). Screen (0, 0) then shows
	// column 5 of row 5, value 55, and (4, 4) the last pixel, 99.
	draw_rgb_graphic_centred_into(screen.destination(), graphic.data(), 0, 0);
	EXPECT_EQ(screen.at(0, 0), 55);
	EXPECT_EQ(screen.at(4, 4), 99);
	EXPECT_EQ(screen.at(5, 0), 0xffff);
	EXPECT_EQ(screen.at(0, 5), 0xffff);

	screen_buffer right(8, 8, 0xffff);
	// Here the position is the top left corner: seven rows are cut off above, so screen row 0
	// shows row 7, starting with 70. Screen (7, 2) is column 2 of row 9, value 92, and row 3 lies
	// past the graphic's end.
	draw_rgb_graphic_clipped_into(right.destination(), graphic.data(), 5, -7);
	EXPECT_EQ(right.at(5, 0), 70);
	EXPECT_EQ(right.at(7, 2), 92);
	EXPECT_EQ(right.at(4, 0), 0xffff);
	EXPECT_EQ(right.at(5, 3), 0xffff);
	draw_rgb_graphic_clipped_into(right.destination(), graphic.data(), 8, 0);   // wholly off
	draw_rgb_graphic_clipped_into(right.destination(), graphic.data(), -10, 0);

	std::vector<std::uint8_t> mask(100, 255);
	// Entry 55 is the only one that differs from the mask value 255 passed below, and it is the
	// only pixel drawn.
	mask[55] = 3;
	screen_buffer masked(8, 8, 0xffff);
	draw_rgb_graphic_centred_masked_into(masked.destination(), graphic.data(), mask.data(), 255, 0, 0);
	EXPECT_EQ(masked.at(0, 0), 55);
	EXPECT_EQ(masked.at(1, 0), 0xffff);
}

TEST(convert_graphics_formats, regions_by_mask_value_and_by_alpha_mask)
{
	std::vector<std::uint16_t> pixels(16);
	for (int i = 0; i < 16; i++)
		pixels[(std::size_t)i] = (std::uint16_t)(100 + i);
	bytes graphic = make_rgb_graphic(4, 4, pixels.data());
	std::uint8_t mask_bytes[16] = {0, 0, 0, 0,
	                               0, 5, 6, 0,
	                               0, 5, 0, 0,
	                               0, 0, 0, 0};
	bytes mask = make_alpha_mask_graphic(4, 4, mask_bytes, 1);
	// Destination (2, 3), source (1, 1), size 2 x 2, mask value 5. The mask bytes in that square
	// are 5, 6 above 5, 0.
	graphic_region region{2, 3, 1, 1, 2, 2, 5};

	screen_buffer by_value(6, 6, 0);
	draw_rgb_graphic_region_by_mask_value_into(by_value.destination(), graphic.data(), mask.data(), region);
	EXPECT_EQ(by_value.at(2, 3), 105);
	// The mask byte here is 6, not 5, so drawing by value skips it, while drawing by alpha mask
	// below accepts any of the nonzero bytes.
	EXPECT_EQ(by_value.at(3, 3), 0);
	EXPECT_EQ(by_value.at(2, 4), 109);
	EXPECT_EQ(by_value.at(3, 4), 0);

	screen_buffer by_alpha(6, 6, 0);
	draw_rgb_graphic_region_by_alpha_mask_into(by_alpha.destination(), graphic.data(), mask.data(), region);
	EXPECT_EQ(by_alpha.at(2, 3), 105);
	EXPECT_EQ(by_alpha.at(3, 3), 106);
	EXPECT_EQ(by_alpha.at(3, 4), 0);
}

TEST(convert_graphics_formats, only_a_whole_converted_file_passes_its_size_check)
{
	const std::uint16_t pixels[6] = {1, 2, 3, 4, 5, 6};
	const std::uint8_t alpha[6] = {0, 0, 255, 0, 255, 0};
	const struct { converted_graphic_format format; std::vector<std::uint8_t> bytes; } files[] = {
		{CONVERTED_RGB, make_rgb_graphic(3, 2, pixels)},
		{CONVERTED_RGB_ALPHA, make_rgb_alpha_graphic(3, 2, pixels, alpha, 1)},
		{CONVERTED_ALPHA_MASK, make_alpha_mask_graphic(3, 2, alpha, 1)},
		{CONVERTED_RLE, make_rle_graphic(3, 2, pixels, alpha, 1)},
		{CONVERTED_RLE, make_rle_graphic(3, 2, pixels, std::vector<std::uint8_t>(6, 255).data(), 1)},
	};
	for (const auto &f : files)
	{
		SCOPED_TRACE(converted_graphic_format_names[f.format]);
		const std::int64_t size = (std::int64_t)f.bytes.size();
		std::vector<std::uint8_t> padded = f.bytes;
		// The check at size + 2 claims more bytes than the graphic has; the zero padding keeps
		// whatever it reads inside the buffer.
		padded.resize(f.bytes.size() + 8, 0);
		EXPECT_TRUE(check_converted_graphic_size(padded.data(), size, f.format));
		// Every shorter length is tried, which covers an empty file, a header cut in half and a
		// run-length picture that has lost only part of its end mark.
		for (std::int64_t cut = 0; cut < size; cut++)
			EXPECT_FALSE(check_converted_graphic_size(padded.data(), cut, f.format)) << cut;
		EXPECT_FALSE(check_converted_graphic_size(padded.data(), size + 2, f.format));
	}

	// an rle span whose length runs past the end of the file
	const std::uint16_t rle[] = {0, 0, 200, 7, RLE_END, RLE_END};
	EXPECT_FALSE(check_converted_graphic_size(rle, sizeof(rle), CONVERTED_RLE));
	// Span lengths count bytes of 16-bit pixels, so an odd length such as 3 is refused although
	// the end marks are there.
	const std::uint16_t odd[] = {0, 0, 3, 7, 7, RLE_END, RLE_END};
	EXPECT_FALSE(check_converted_graphic_size(odd, sizeof(odd), CONVERTED_RLE));
}
