// The texture bank: reading and converting hand-made banks, and broken ones.

#include <functional>

#include "source/view3d/view3d_system.h"
#include "tests/textures/texture_fixture.h"

namespace {

using BankTest = texture_fixture;

// One entry of each kind is built by hand and its texels are read back. The expected values follow
// the builder's pattern, where a texel's palette index is x + y * level width + level.
TEST_F(BankTest, KindsAreConvertedIntoTheirFormatsLevelByLevel)
{
	texture_bank_builder b;
	b.palettes(2);
	// The entry count stands between the palettes and the textures and has to equal the number of
	// texture() calls below, since missing entries and left-over bytes are both fatal.
	b.int32(5);
	b.texture("colour", 1, 1, 8, 4, 3);
	b.texture("Single", 2, 0, 4, 4, 3);
	b.texture("multiple", 3, 0, 4, 4, 1);
	b.texture("screen", 4, 0, 0, 0, 0);
	b.texture(std::string(128, 'n'), 1, 0, 4, 4, 1);   // a name without its end
	write_bank(b.bytes);

	ASSERT_EQ(load_system_textures(bank_path), 1);
	EXPECT_EQ(get_number_of_bank_textures(), 5);

	system_texture *colour_texture = get_system_texture(0);
	ASSERT_TRUE(colour_texture->in_use);
	EXPECT_EQ(colour_texture->type, TEXTURE_TYPE_COLOUR);
	EXPECT_EQ(raster_get_texture_format(colour_texture->texture), RASTER_TEXEL_565);
	EXPECT_EQ(raster_get_texture_level_count(colour_texture->texture), 3);
	// Both sides halve with each level, so level 2 of an 8 x 4 texture is 8 >> 2 = 2 wide and 4 >>
	// 2 = 1 high.
	EXPECT_EQ(raster_get_texture_width(colour_texture->texture, 2), 2);
	EXPECT_EQ(raster_get_texture_height(colour_texture->texture, 2), 1);
	EXPECT_EQ(texel(colour_texture, 0, 3, 2), palette_565(3 + 2 * 8));
	// Level 1 is 4 wide, so (1, 1) holds 1 + 1 * 4, plus 1 for the level: index 6.
	EXPECT_EQ(texel(colour_texture, 1, 1, 1), palette_565(1 + 1 * 4 + 1));
	EXPECT_EQ(texel(colour_texture, 2, 1, 0), palette_565(1 + 2));

	// index 0 is clear, every other index opaque
	system_texture *single = get_system_texture(1);
	EXPECT_EQ(raster_get_texture_format(single->texture), RASTER_TEXEL_1555);
	EXPECT_EQ(texel(single, 0, 0, 0) & 0x8000, 0);
	EXPECT_EQ(texel(single, 0, 1, 0), 0x8000 | palette_1555(1));
	// The level is added to the index, so (0, 0) holds index 1 at level 1 and is opaque where
	// level 0 is clear.
	EXPECT_EQ(texel(single, 1, 0, 0), 0x8000 | palette_1555(1));

	// opacity is 255 - transparency; the builder's transparency is 17 x
	system_texture *multiple = get_system_texture(2);
	EXPECT_EQ(raster_get_texture_format(multiple->texture), RASTER_TEXEL_4444);
	// Columns 0 to 3 have opacities 255, 238, 221 and 204, whose top four bits 15, 14, 13 and 12
	// land in the alpha nibble. Row 1 makes the palette index x + 4.
	for (int x = 0; x < 4; x++)
		EXPECT_EQ(texel(multiple, 0, x, 1), ((255 - 17 * x) >> 4) << 12 | palette_4444(x + 4)) << x;

	// a screen entry holds its index and nothing else
	system_texture *screen_entry = get_system_texture(3);
	EXPECT_TRUE(screen_entry->in_use);
	EXPECT_EQ(screen_entry->texture, nullptr);
	EXPECT_EQ(get_hardware_texture_interface(screen_entry), nullptr);

	EXPECT_STREQ(get_system_texture_name(1), "SINGLE");
	// The lookup ignores case and a file extension, while the stored name comes back in capitals.
	EXPECT_EQ(get_system_texture_index_by_name("single.psd"), 1);
	EXPECT_EQ(std::string(get_system_texture_name(4)), std::string(128, 'N'));
	EXPECT_EQ(get_system_texture_index_by_name((std::string(128, 'n') + ".tga").c_str()), 4);
	EXPECT_EQ(get_system_texture_index_by_name("missing"), -1);
	EXPECT_EQ(get_system_texture_name(5), nullptr);
	EXPECT_EQ(get_system_texture_name(-1), nullptr);
	// The bank's five entries take 0 to 4, so the first free index follows directly.
	EXPECT_EQ(get_free_system_texture_index(), 5);
	// The counts are kept per type: two other entries here are 4 x 4 as well, but of other types,
	// so they must not show up.
	EXPECT_EQ(texture_size_counts[TEXTURE_TYPE_SINGLE_ALPHA][20], 1);   // 4 x 4
}

// The second, shorter bank is loaded with no explicit release in between. Nothing of the first may
// remain, neither the entries past the new count nor their names.
TEST_F(BankTest, ANewBankReplacesTheOld)
{
	texture_bank_builder first;
	first.palettes(1);
	first.int32(3);
	for (const char *n : {"a", "b", "c"})
		first.texture(n, 1, 0, 4, 4, 1);
	write_bank(first.bytes);
	ASSERT_EQ(load_system_textures(bank_path), 1);

	texture_bank_builder second;
	second.palettes(1);
	second.int32(1);
	second.texture("only", 2, 0, 8, 8, 1);
	write_bank(second.bytes);
	ASSERT_EQ(load_system_textures(bank_path), 1);
	EXPECT_EQ(get_number_of_bank_textures(), 1);
	// Entry 0 exists in both banks, so its type tells them apart: colour in the first, single
	// alpha in the second.
	EXPECT_EQ(get_system_texture(0)->type, TEXTURE_TYPE_SINGLE_ALPHA);
	EXPECT_FALSE(get_system_texture(1)->in_use);
	EXPECT_EQ(get_system_texture_index_by_name("b"), -1);
}

TEST_F(BankTest, TheThreeDSystemReleasesTheBankAtItsEnd)
{
	texture_bank_builder bank;
	bank.palettes(1);
	bank.int32(2);
	bank.texture("a", 1, 0, 4, 4, 1);
	bank.texture("b", 2, 0, 8, 8, 1);
	write_bank(bank.bytes);
	ASSERT_EQ(load_system_textures(bank_path), 1);
	ASSERT_EQ(get_number_of_bank_textures(), 2);
	deinitialise_3d_system();
	EXPECT_EQ(get_number_of_bank_textures(), 0);
	EXPECT_EQ(get_system_texture_index_by_name("a"), -1);
	for (int i = 0; i < 2; i++)
		EXPECT_FALSE(get_system_texture(i)->in_use) << i;
	// A release that did not take a texture off its size count would leave a non-zero value here.
	for (const auto &row : texture_size_counts)
		for (int count : row)
			EXPECT_EQ(count, 0);
}

TEST_F(BankTest, TexelsAreWrittenThroughALockWithinTheLevel)
{
	texture_bank_builder b;
	b.palettes(1);
	b.int32(1);
	b.texture("t", 1, 0, 4, 4, 1);
	write_bank(b.bytes);
	ASSERT_EQ(load_system_textures(bank_path), 1);
	system_texture *t = get_system_texture(0);

	ASSERT_EQ(lock_system_texture_level(t, 0), 1);
	// The arguments are x, y, palette index and opacity. The texel reads back as the palette's 565
	// colour, not as the index.
	set_system_texture_texel(t, 2, 3, 200, 255);
	set_system_texture_texel(t, 4, 0, 1, 255);    // outside: nothing written
	set_system_texture_texel(t, -1, 0, 1, 255);
	unlock_system_texture(t);
	EXPECT_EQ(get_hardware_texture_interface(t), t->texture);
	EXPECT_EQ(texel(t, 0, 2, 3), palette_565(200));
	// The bank gave this texture one level, so 0 is the only level that can be locked.
	EXPECT_EQ(lock_system_texture_level(t, 1), 0);
}

// Each case writes a valid first texture, then breaks something; the message must name
// the file and, past the counts, the entry.
struct broken_bank
{
	const char *what;
	// Fills an empty builder with the whole file. The bytes are written out only afterwards, so a
	// case may also cut or extend b.bytes directly.
	std::function<void(texture_bank_builder &)> build;
	// Only part of the full message, as the same failure is also matched against the text that
	// names the file.
	const char *message;
};

// Declares the given number of entries but writes only entry 0. With 2, the case supplies entry 1,
// hence "texture 1" in the messages; with 1, whatever is added is surplus.
void good_start(texture_bank_builder &b, int textures)
{
	b.palettes(2);
	b.int32(textures);
	b.texture("first", 1, 0, 4, 4, 1);
}

TEST_F(BankTest, BrokenBanksAreFatalAndNameTheEntry)
{
	// header() writes an entry without pixels. Such a case expects the bad field to be named
	// rather than an early end, so the loader has to check the header before it reads texels.
	// Levels are limited by the short side: 16 x 4 allows 16 x 4, 8 x 2 and 4 x 1, and a fourth is
	// refused. Where the entry's name could not be read whole, the message shows it empty.
	const broken_bank cases[] = {
		{"empty file", [](texture_bank_builder &) {}, "the file ends early"},
		{"too many palettes", [](texture_bank_builder &b) { b.palettes(33, 0); }, "palette count 33"},
		{"negative palettes", [](texture_bank_builder &b) { b.palettes(-1, 0); }, "palette count -1"},
		{"cut in a palette", [](texture_bank_builder &b) { b.palettes(2, 1); }, "the file ends early"},
		{"too many textures", [](texture_bank_builder &b) { b.palettes(1); b.int32(2049); }, "texture count 2049"},
		{"negative textures", [](texture_bank_builder &b) { b.palettes(1); b.int32(-5); }, "texture count -5"},
		{"more textures than written", [](texture_bank_builder &b) { good_start(b, 2); }, "texture 1 \"\": the file ends early"},
		{"cut in a name", [](texture_bank_builder &b) { good_start(b, 2); b.bytes.resize(b.bytes.size() + 20, 'x'); }, "texture 1 \"\": the file ends early"},
		{"type 0", [](texture_bank_builder &b) { good_start(b, 2); b.header("second", 0, 0, 4, 4, 1); }, "texture 1 \"SECOND\": type"},
		{"type 5", [](texture_bank_builder &b) { good_start(b, 2); b.header("second", 5, 0, 4, 4, 1); }, "texture 1 \"SECOND\": type"},
		{"palette past the count", [](texture_bank_builder &b) { good_start(b, 2); b.texture("second", 1, 2, 4, 4, 1); }, "texture 1 \"SECOND\": palette"},
		{"negative palette", [](texture_bank_builder &b) { good_start(b, 2); b.texture("second", 1, -1, 4, 4, 1); }, "texture 1 \"SECOND\": palette"},
		{"width not a power of two", [](texture_bank_builder &b) { good_start(b, 2); b.texture("second", 1, 0, 48, 16, 1); }, "texture 1 \"SECOND\": size"},
		{"height not a power of two", [](texture_bank_builder &b) { good_start(b, 2); b.texture("second", 1, 0, 16, 12, 1); }, "texture 1 \"SECOND\": size"},
		{"zero height", [](texture_bank_builder &b) { good_start(b, 2); b.header("second", 1, 0, 16, 0, 1); }, "texture 1 \"SECOND\": size"},
		{"over 256", [](texture_bank_builder &b) { good_start(b, 2); b.header("second", 1, 0, 512, 512, 1); }, "texture 1 \"SECOND\": size"},
		{"negative width", [](texture_bank_builder &b) { good_start(b, 2); b.header("second", 1, 0, -64, 64, 1); }, "texture 1 \"SECOND\": size"},
		{"no levels", [](texture_bank_builder &b) { good_start(b, 2); b.header("second", 1, 0, 4, 4, 0); }, "texture 1 \"SECOND\": mip level"},
		{"a level below 1 x 1", [](texture_bank_builder &b) { good_start(b, 2); b.texture("second", 1, 0, 4, 4, 4); }, "texture 1 \"SECOND\": mip level"},
		{"a level below the short side", [](texture_bank_builder &b) { good_start(b, 2); b.texture("second", 2, 0, 16, 4, 4); }, "texture 1 \"SECOND\": mip level"},
		{"huge level count", [](texture_bank_builder &b) { good_start(b, 2); b.header("second", 3, 0, 256, 256, 0x7FFFFFFF); }, "texture 1 \"SECOND\": mip level"},
		{"cut in the pixels", [](texture_bank_builder &b) { good_start(b, 2); b.texture("second", 3, 0, 8, 8, 2); b.bytes.pop_back(); }, "texture 1 \"SECOND\": the file ends early"},
		{"cut before a mip level", [](texture_bank_builder &b) { good_start(b, 2); b.header("second", 1, 0, 8, 8, 2); b.texels(1, 8, 8, 1); }, "texture 1 \"SECOND\": the file ends early"},
		{"bytes after the last texture", [](texture_bank_builder &b) { good_start(b, 1); b.int32(0); }, "4 bytes after the last texture"},
	};
	for (const broken_bank &c : cases)
	{
		SCOPED_TRACE(c.what);
		texture_bank_builder b;
		c.build(b);
		write_bank(b.bytes);
		EXPECT_FATAL(load_system_textures(bank_path), c.message);
		EXPECT_FATAL(load_system_textures(bank_path), "Error reading texture file ..\\common\\3ddata\\textures.bin");
		// Drops whatever the failed loads left in the table, such as the valid first texture,
		// before the next case.
		free_system_textures();
	}
}

TEST_F(BankTest, AMissingBankIsFatal)
{
	// This test writes no bank, and the message must still name the file.
	EXPECT_FATAL(load_system_textures(bank_path), "textures.bin");
}

TEST(TextureMipLevels, CountFollowsTheShortSide)
{
	struct mip_case { int type, width, height, levels; };
	// The short side is halved down to 1: for 64 x 16 that is 16, 8, 4, 2, 1, so five levels. A
	// zero side gives no levels, and a screen texture has a single level even at 128 x 128.
	const mip_case cases[] = {
		{TEXTURE_TYPE_COLOUR, 256, 256, 9},
		{TEXTURE_TYPE_SINGLE_ALPHA, 64, 16, 5},
		{TEXTURE_TYPE_MULTIPLE_ALPHA, 4, 4, 3},
		{TEXTURE_TYPE_COLOUR, 1, 1, 1},
		{TEXTURE_TYPE_COLOUR, 8, 0, 0},
		{TEXTURE_TYPE_SCREEN, 128, 128, 1},
	};
	for (const mip_case &c : cases)
		EXPECT_EQ(get_texture_mip_level_count(c.type, c.width, c.height), c.levels) << c.width << " x " << c.height;
}

}  // namespace
