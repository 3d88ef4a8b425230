// Choosing a format for each texture kind from what a device offers.

#include <gtest/gtest.h>

#include "engine/graphics/textures.h"

namespace {

// The last four numbers are the red, green, blue and alpha masks. An alpha mask of 0 means no
// alpha, and the paletted formats have no masks at all.
const device_texture_format rgb565 = {0, 16, 0xF800, 0x07E0, 0x001F, 0};
const device_texture_format argb1555 = {0, 16, 0x7C00, 0x03E0, 0x001F, 0x8000};
const device_texture_format argb4444 = {0, 16, 0x0F00, 0x00F0, 0x000F, 0xF000};
const device_texture_format rgb332 = {0, 8, 0xE0, 0x1C, 0x03, 0};
const device_texture_format paletted8 = {8, 8, 0, 0, 0, 0};
const device_texture_format paletted4 = {4, 4, 0, 0, 0, 0};
const device_texture_format xrgb8888 = {0, 32, 0xFF0000, 0xFF00, 0xFF, 0};

// Reads the global table that the latest choice filled, so a test has to choose formats first.
const device_texture_format &chosen(int type)
{
	return chosen_texture_formats[type].format.pixel_format;
}

TEST(TextureFormats, OurDeviceGivesEachKindItsRasterFormat)
{
	ASSERT_EQ(choose_texture_formats(), 1);
	EXPECT_EQ(chosen_texture_formats[TEXTURE_TYPE_COLOUR].raster_format, RASTER_TEXEL_565);
	EXPECT_EQ(chosen_texture_formats[TEXTURE_TYPE_SINGLE_ALPHA].raster_format, RASTER_TEXEL_1555);
	EXPECT_EQ(chosen_texture_formats[TEXTURE_TYPE_MULTIPLE_ALPHA].raster_format, RASTER_TEXEL_4444);
	EXPECT_EQ(chosen_texture_formats[TEXTURE_TYPE_SCREEN].raster_format, RASTER_TEXEL_565);
	EXPECT_EQ(chosen_texture_formats[TEXTURE_TYPE_MULTIPLE_ALPHA].masks.channels[COLOUR_CHANNEL_ALPHA].shift, 16);
}

TEST(TextureFormats, PalettedCardsKeepPalettesForColourAndAlphaFormatsForAlpha)
{
	// the alpha format takes over the alpha kinds wherever it stands in the list
	const device_texture_format before[] = {argb1555, paletted8};
	// Both lists lack rgb565, the format passed as the last argument below. The screen kind
	// therefore stays unfound, yet the choice as a whole still succeeds.
	const device_texture_format after[] = {paletted8, paletted4, argb1555};
	for (const auto &list : {std::vector<device_texture_format>(std::begin(before), std::end(before)),
	                         std::vector<device_texture_format>(std::begin(after), std::end(after))})
	{
		ASSERT_EQ(choose_texture_formats_from(list.data(), (int)list.size(), rgb565), 1);
		EXPECT_TRUE(chosen_texture_formats[TEXTURE_TYPE_COLOUR].format.paletted);
		EXPECT_EQ(chosen(TEXTURE_TYPE_SINGLE_ALPHA).alpha_mask, 0x8000u);
		EXPECT_EQ(chosen(TEXTURE_TYPE_MULTIPLE_ALPHA).alpha_mask, 0x8000u);
		EXPECT_FALSE(chosen_texture_formats[TEXTURE_TYPE_SCREEN].found);
	}
	// without an alpha format the palette serves every kind
	ASSERT_EQ(choose_texture_formats_from(&paletted8, 1, rgb565), 1);
	EXPECT_TRUE(chosen_texture_formats[TEXTURE_TYPE_MULTIPLE_ALPHA].format.paletted);
}

TEST(TextureFormats, ChoiceAmongRgbFormats)
{
	// The colour kind takes argb4444 although rgb565 has no alpha to waste, because it stands
	// first and no kept format is larger. Only the screen kind goes by the format passed as the
	// last argument, and so gets rgb565.
	const device_texture_format list[] = {argb4444, rgb565, argb1555, xrgb8888};
	ASSERT_EQ(choose_texture_formats_from(list, 4, rgb565), 1);
	// a 32-bit format without alpha is not kept
	EXPECT_EQ(number_of_texture_formats, 3);
	EXPECT_EQ(chosen(TEXTURE_TYPE_COLOUR).alpha_mask, 0xF000u);   // the first taken, none larger
	EXPECT_EQ(chosen(TEXTURE_TYPE_SINGLE_ALPHA).alpha_mask, 0xF000u);
	EXPECT_EQ(chosen(TEXTURE_TYPE_MULTIPLE_ALPHA).alpha_mask, 0xF000u);
	EXPECT_EQ(chosen(TEXTURE_TYPE_SCREEN).red_mask, 0xF800u);
}

TEST(TextureFormats, NoUsableFormatFails)
{
	// Neither an 8-bit RGB format nor a 4-bit palette is enough for the choice to succeed.
	const device_texture_format list[] = {rgb332, paletted4};
	EXPECT_EQ(choose_texture_formats_from(list, 2, rgb565), 0);
	// The failed choice worked on the global table, so the device's own formats are chosen again
	// for whatever runs next.
	ASSERT_EQ(choose_texture_formats(), 1);
}

}  // namespace
