// The sample bank: the table, loading from "sound.hdr" + "sound.dat", rebuilding them
// from the ".pcm" files, and refusing what cannot be used.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/platform/audio.h"
#include "engine/sound/sound_channels.h"
#include "engine/sound/sound_samples.h"
#include "tests/sound/sound_installation.h"
#include "tests/support/file_size_limit.h"
#include "tests/sound/sound_test_helpers.h"
#include "tests/support/demo_installation.h"

namespace {

// The table writes its names with backslashes; the tests need forward slashes to reach the same
// files on disk.
std::string disk_name(const char *table_name)
{
	std::string s = table_name;
	std::replace(s.begin(), s.end(), '\\', '/');
	return s;
}

// Small made-up samples, a few bytes each, different for every row.
std::vector<std::uint8_t> sample_bytes(int index, int salt = 0)
{
	// The size runs from 2 to 6 bytes and does not depend on the salt. Row 7 gets 4 bytes, 49 to
	// 52, or 149 to 152 with a salt of 100, so two sets differ in content only.
	std::vector<std::uint8_t> bytes((std::size_t)(2 + index % 5));
	for (std::size_t k = 0; k < bytes.size(); k++)
		bytes[k] = (std::uint8_t)(index * 7 + (int)k + salt);
	return bytes;
}

// Appends the lowest byte first, whatever the byte order of the machine running the test.
void put_i32(std::vector<std::uint8_t> &out, std::int32_t v)
{
	for (int i = 0; i < 4; i++)
		out.push_back((std::uint8_t)((std::uint32_t)v >> (8 * i)));
}

// The bytes are widened to unsigned before shifting, so that a top byte of 0x80 or more is not
// shifted into the sign of an int.
std::int32_t get_i32(const std::vector<std::uint8_t> &in, std::size_t at)
{
	return (std::int32_t)((std::uint32_t)in[at] | ((std::uint32_t)in[at + 1] << 8) | ((std::uint32_t)in[at + 2] << 16) | ((std::uint32_t)in[at + 3] << 24));
}

// One record of "sound.hdr". The name is kept here without its closing NUL, which make_header adds
// and read_header drops.
struct header_entry
{
	std::int32_t index, offset, size;
	std::string name;
};

// Lays out a count, then for each entry its index, offset, size and name length as 32-bit values,
// followed by the name. The length counts the NUL, so an entry named "a" takes 16 + 2 bytes.
// Nothing is checked, which lets the tests write impossible values.
std::vector<std::uint8_t> make_header(const std::vector<header_entry> &entries)
{
	std::vector<std::uint8_t> out;
	put_i32(out, (std::int32_t)entries.size());
	for (const header_entry &e : entries)
	{
		put_i32(out, e.index);
		put_i32(out, e.offset);
		put_i32(out, e.size);
		put_i32(out, (std::int32_t)e.name.size() + 1);
		out.insert(out.end(), e.name.begin(), e.name.end());
		out.push_back(0);
	}
	return out;
}

// The reverse of make_header, for well-formed headers only: it trusts the count and the lengths,
// and a length of 0 would wrap when the NUL is taken off.
std::vector<header_entry> read_header(const std::vector<std::uint8_t> &bytes)
{
	std::vector<header_entry> entries;
	std::size_t at = 4;
	for (int i = 0; i < get_i32(bytes, 0); i++)
	{
		header_entry e;
		e.index = get_i32(bytes, at);
		e.offset = get_i32(bytes, at + 4);
		e.size = get_i32(bytes, at + 8);
		std::int32_t length = get_i32(bytes, at + 12);
		e.name = std::string(reinterpret_cast<const char *>(&bytes[at + 16]), (std::size_t)length - 1);
		at += 16 + (std::size_t)length;
		entries.push_back(e);
	}
	return entries;
}

// Gives each test its own installation and an engine that mixes without a sound device, so that
// the output can be fetched with mix_frames.
struct bank_fixture : sound_installation
{
	void SetUp() override
	{
		sound_installation::SetUp();
		platform_set_audio_without_device(true);
		// The flag is global and one of the tests leaves it set, so it has to be cleared for each
		// test.
		no_sound = 0;
	}
	void TearDown() override
	{
		// Channels go before the samples they play, and the sound system is shut down only after
		// both.
		destroy_all_sound_channels();
		free_sound_samples();
		free_sound_pack_header();
		deinitialise_game_sound();
		deinitialise_sound_system();
		platform_set_audio_without_device(false);
		reset_game_sound();
		sound_installation::TearDown();
	}
	void write_all_samples(int salt = 0)
	{
		for (const sound_sample_table_row &row : sound_sample_table)
			write_bytes(sounds(disk_name(row.name)), sample_bytes(row.index, salt));
	}
	// Every slot holds its sample's bytes.
	void expect_samples_loaded(int salt = 0)
	{
		// A failing ASSERT returns from this helper only, not from the test that called it. The
		// size is compared first because the copy below reads as many bytes as are expected, not
		// as many as the slot holds.
		for (const sound_sample_table_row &row : sound_sample_table)
		{
			std::vector<std::uint8_t> expected = sample_bytes(row.index, salt);
			ASSERT_EQ(sound_sample_info[row.index].size, (int)expected.size()) << row.name;
			std::uint8_t *p = static_cast<std::uint8_t *>(lock_sound_sample(row.index));
			ASSERT_NE(p, nullptr) << row.name;
			EXPECT_EQ(std::vector<std::uint8_t>(p, p + expected.size()), expected) << row.name;
			unlock_sound_sample(row.index);
		}
	}
};

TEST(SoundSampleTable, HoldsTheGamesSamples)
{
	struct row_case { int index; const char *name; int rate; int volume; float range; };
	const row_case cases[] = {
		{1, "fxrotore.pcm", 22050, 200, 2000.0f},
		{80, "grstrafe.pcm", 11025, 250, 500.0f},
		{93, "thunder.pcm", 22050, 250, 10000.0f},
		{157, "speech\\us\\atc\\silence.pcm", 22050, 255, 0.0f},
		{512, "speech\\cis\\wingmen\\wing-1\\gladiatr.pcm", 22050, 255, 0.0f},
		{816, "speech\\cis\\cpg\\call-44.pcm", 22050, 255, 0.0f},
	};
	// Fills in the information alone; no sound system and no sample files are needed for it.
	build_sample_table();
	for (const row_case &c : cases)
	{
		EXPECT_STREQ(sound_sample_info[c.index].name, c.name);
		EXPECT_EQ(sound_sample_info[c.index].rate, c.rate) << c.name;
		EXPECT_EQ(sound_sample_info[c.index].volume, c.volume) << c.name;
		EXPECT_EQ(sound_sample_info[c.index].range, c.range) << c.name;
	}
	// indices are unique and within the information table
	std::vector<int> seen(NUM_SOUND_SAMPLE_INFORMATION, 0);
	for (const sound_sample_table_row &row : sound_sample_table)
	{
		// Both bounds are asserted before the index is used as a subscript below. Index 0 belongs
		// to no row.
		ASSERT_GT(row.index, 0);
		ASSERT_LT(row.index, NUM_SOUND_SAMPLE_INFORMATION);
		// The count is compared before it is raised, so the first use of an index sees 0 and a
		// duplicate sees 1.
		EXPECT_EQ(seen[(std::size_t)row.index]++, 0) << row.index;
	}
	// The indices have gaps: no row uses 26, so its entry stays without a name.
	EXPECT_EQ(sound_sample_info[26].name, nullptr);
}

TEST_F(bank_fixture, GeneratedBankLoads)
{
	std::string error;
	ASSERT_TRUE(copy_demo_installation(root.path, {"sounds"}, &error)) << error;
	// Needed after files are added or removed directly on disk, so that the engine does not look
	// them up from what it remembered earlier.
	platform_clear_path_cache();
	// Kept from before the start, to tell a pack that was loaded from one that was written again.
	std::vector<std::uint8_t> header = read_bytes(sounds("sound.hdr"));

	initialise_game_sound();
	ASSERT_EQ(get_game_sound_enabled(), 1);
	for (const sound_sample_table_row &row : sound_sample_table)
	{
		int size = (int)std::filesystem::file_size(sounds(disk_name(row.name)));
		EXPECT_GT(size, 0) << row.name;
		EXPECT_EQ(sound_sample_info[row.index].size, size) << row.name;
		ASSERT_NE(get_sound_sample_slot(row.index)->buffer, nullptr) << row.name;
	}
	// loaded as it was: the pack is not rebuilt
	EXPECT_EQ(read_bytes(sounds("sound.hdr")), header);

	// a rotor plays
	sound_channel *channel = create_sound_channel(1, 0, 0, 255, 1, nullptr);
	ASSERT_NE(channel, nullptr);
	play_sound_channel(channel, 0);
	// Each frame holds a left and a right value, so 4410 frames give 8820 values, and more than
	// half of them must be sounding.
	std::vector<std::int16_t> mix = mix_frames(4410);
	EXPECT_GT(std::count_if(mix.begin(), mix.end(), [](std::int16_t v) { return v != 0; }), 4410);
}

TEST_F(bank_fixture, MissingHeaderIsRebuiltAndTheNextStartLoadsThePack)
{
	write_all_samples();
	initialise_game_sound();
	ASSERT_EQ(get_game_sound_enabled(), 1);
	expect_samples_loaded();

	// the pack: every row in table order, its bytes one after another
	std::vector<header_entry> entries = read_header(read_bytes(sounds("sound.hdr")));
	std::vector<std::uint8_t> data = read_bytes(sounds("sound.dat"));
	ASSERT_EQ(entries.size(), (std::size_t)NUM_SOUND_SAMPLE_TABLE_ROWS);
	// Running sum of the sizes so far, which is where the next sample has to begin if the pack has
	// no gaps and no overlaps.
	std::int32_t offset = 0;
	for (std::size_t i = 0; i < entries.size(); i++)
	{
		const sound_sample_table_row &row = sound_sample_table[i];
		EXPECT_EQ(entries[i].index, row.index);
		// The header stores the path as the game uses it, with the folder in front, and not the
		// bare name from the table.
		EXPECT_EQ(entries[i].name, std::string("..\\common\\sounds\\") + row.name);
		EXPECT_EQ(entries[i].offset, offset);
		std::vector<std::uint8_t> expected = sample_bytes(row.index);
		ASSERT_EQ(entries[i].size, (std::int32_t)expected.size());
		EXPECT_TRUE(std::equal(expected.begin(), expected.end(), data.begin() + offset)) << row.name;
		offset += entries[i].size;
	}
	// The last sample ends exactly where the file does, so nothing follows it.
	EXPECT_EQ((std::size_t)offset, data.size());

	// the next start reads the pack, not the loose files
	write_all_samples(100);
	// Calling this again stands for another start. The loose files now have the same sizes but
	// other bytes, so only the content tells where the samples came from.
	initialise_game_sound();
	expect_samples_loaded();

	// and deleting the header rebuilds both files from the files as they are now
	std::filesystem::remove(sounds("sound.hdr"));
	platform_clear_path_cache();
	initialise_game_sound();
	// The bytes salted with 100 show up only now, since the pack read before still held the old
	// ones.
	expect_samples_loaded(100);
}

TEST_F(bank_fixture, HeaderLackingASampleIsRebuilt)
{
	write_all_samples();
	initialise_game_sound();
	std::vector<header_entry> entries = read_header(read_bytes(sounds("sound.hdr")));
	// The header stays well formed and its count matches its entries; it just lacks one row of the
	// table, which is enough to have it rebuilt.
	entries.erase(entries.begin() + 100);
	write_bytes(sounds("sound.hdr"), make_header(entries));

	initialise_game_sound();
	EXPECT_EQ(read_header(read_bytes(sounds("sound.hdr"))).size(), (std::size_t)NUM_SOUND_SAMPLE_TABLE_ROWS);
	expect_samples_loaded();
}

TEST_F(bank_fixture, NameInAnotherCaseIsAccepted)
{
	write_all_samples();
	initialise_game_sound();
	std::vector<header_entry> entries = read_header(read_bytes(sounds("sound.hdr")));
	// The character goes through unsigned char because toupper is undefined for negative values
	// other than EOF.
	for (header_entry &e : entries)
		std::transform(e.name.begin(), e.name.end(), e.name.begin(), [](char c) { return (char)std::toupper((unsigned char)c); });
	std::vector<std::uint8_t> upper = make_header(entries);
	write_bytes(sounds("sound.hdr"), upper);

	initialise_game_sound();
	// Unchanged bytes prove that the header was accepted: a rebuild would have put the table's own
	// spelling back.
	EXPECT_EQ(read_bytes(sounds("sound.hdr")), upper);
	expect_samples_loaded();
}

TEST_F(bank_fixture, DamagedPackIsRebuilt)
{
	write_all_samples();
	initialise_game_sound();
	std::vector<std::uint8_t> good = read_bytes(sounds("sound.hdr"));
	std::vector<header_entry> entries = read_header(good);
	// one sample said to lie past the end of "sound.dat"
	entries[5].offset = (std::int32_t)read_bytes(sounds("sound.dat")).size();
	// The offset equals the size of the data, so even the first byte of that sample would lie
	// outside it. The header can still be parsed; only the comparison with "sound.dat" gives it
	// away.
	write_bytes(sounds("sound.hdr"), make_header(entries));

	initialise_game_sound();
	// The loose files have not changed, so the rebuilt header is the same as the first one, byte
	// for byte.
	EXPECT_EQ(read_bytes(sounds("sound.hdr")), good);
	expect_samples_loaded();
}

TEST(SoundPackHeader, RefusesWhatDoesNotFit)
{
	// The two entries of the valid header cover bytes 0 to 9 and 10 to 99, so a sample that ends
	// exactly at the end of the data must be accepted.
	const std::int64_t data_size = 100;
	// Builds a new header on each call, so the damage done in one case does not carry over to the
	// next.
	auto valid = [] { return make_header({{1, 0, 10, "..\\common\\sounds\\a.pcm"}, {2, 10, 90, "b"}}); };
	struct damage_case {
		const char *what;
		std::vector<std::uint8_t> bytes;
	};
	// The first four bytes are the count. All 0xff reads as -1, and 0x7f in the top byte over the
	// 2 already there gives 2130706434 entries.
	std::vector<damage_case> cases;
	{ auto b = valid(); b.resize(3); cases.push_back({"no count", b}); }
	{ auto b = valid(); b[0] = 0xff; b[1] = 0xff; b[2] = 0xff; b[3] = 0xff; cases.push_back({"negative count", b}); }
	{ auto b = valid(); b[0] = 3; cases.push_back({"count past the entries", b}); }
	{ auto b = valid(); b[3] = 0x7f; cases.push_back({"huge count", b}); }
	{ auto b = valid(); b.resize(b.size() - 1); cases.push_back({"cut short", b}); }
	// The offset alone is inside the data, but 95 + 10 = 105 passes the 100 bytes.
	cases.push_back({"offset past the data", make_header({{1, 95, 10, "a"}})});
	cases.push_back({"negative offset", make_header({{1, -1, 10, "a"}})});
	cases.push_back({"negative size", make_header({{1, 0, -10, "a"}})});
	// The sum 10 + 2147483640 is 2147483650, just over the largest 32-bit signed value. Added in
	// 32 bits it would turn negative and seem to fit, so the check has to hold without wrapping.
	cases.push_back({"size wrapping past the data", make_header({{1, 10, 0x7ffffff8, "a"}})});
	{
		auto b = make_header({{1, 0, 10, "abc"}});
		// Bytes 16 to 19 are the first entry's name length, after the count, index, offset and
		// size.
		b[16] = 0; b[17] = 0; b[18] = 0; b[19] = 0;   // name length 0
		cases.push_back({"empty name length", b});
	}
	{
		auto b = make_header({{1, 0, 10, "abc"}});
		// The length becomes 65535 in a header of only 24 bytes.
		b[16] = 0xff; b[17] = 0xff; b[18] = 0; b[19] = 0;
		cases.push_back({"name past the end", b});
	}
	{ auto b = make_header({{1, 0, 10, "abc"}}); b.back() = 'x'; cases.push_back({"name without its NUL", b}); }
	{ auto b = make_header({{1, 0, 10, "abc"}}); b[b.size() - 3] = 0; cases.push_back({"NUL inside the name", b}); }
	// Here the length field is right and all the name's bytes are present, so the length itself is
	// the only reason to refuse.
	cases.push_back({"name longer than a path", make_header({{1, 0, 10, std::string(300, 'n')}})});

	// Room for 8 entries, which is passed as the limit. The case with a count of 3 stays under it
	// and so fails for lack of bytes, not of room.
	std::vector<sound_pack_entry> entries(8);
	// Starts at a value that no valid header gives, so the check for 2 shows that the parser set
	// it.
	int count = -1;
	std::vector<std::uint8_t> good = valid();
	ASSERT_TRUE(parse_sound_pack_header(good.data(), (std::int64_t)good.size(), data_size, &count, entries.data(), 8));
	EXPECT_EQ(count, 2);
	EXPECT_STREQ(entries[0].name, "..\\common\\sounds\\a.pcm");
	EXPECT_EQ(entries[1].offset, 10);
	EXPECT_EQ(entries[1].size, 90);
	for (const damage_case &c : cases)
		EXPECT_FALSE(parse_sound_pack_header(c.bytes.data(), (std::int64_t)c.bytes.size(), data_size, &count, entries.data(), 8)) << c.what;
}

TEST_F(bank_fixture, PackThatCannotBeWrittenIsRefusedNotRetried)
{
	write_all_samples();
	// A directory in the place of "sound.dat" makes opening it for writing fail. With no header
	// there, the start has to try a rebuild.
	std::filesystem::create_directories(sounds("sound.dat"));
	platform_clear_path_cache();
	EXPECT_FATAL(initialise_game_sound(), "Error opening file for writing: ..\\common\\sounds\\sound.dat");
}

TEST_F(bank_fixture, PackRebuiltOverALinkIsAFileOfItsOwn)
{
	// a pack file that is a link to a device: the rebuilt one replaces the link
	write_all_samples();
	// Anything written through this link would be lost, so the samples can only be read back if a
	// real file takes its place.
	std::filesystem::create_symlink("/dev/null", sounds("sound.dat"));
	platform_clear_path_cache();
	initialise_game_sound();
	expect_samples_loaded();
	EXPECT_FALSE(std::filesystem::is_symlink(sounds("sound.dat")));
	EXPECT_EQ(read_header(read_bytes(sounds("sound.hdr"))).size(), (std::size_t)NUM_SOUND_SAMPLE_TABLE_ROWS);
}

TEST_F(bank_fixture, MissingSampleWhileRebuildingIsFatalAndKeepsTheOldPack)
{
	write_all_samples();
	// There is no header beside it, so a rebuild is due, and these three bytes show whether the
	// old data was touched.
	write_bytes(sounds("sound.dat"), {1, 2, 3});
	std::filesystem::remove(sounds("lock1.pcm"));
	platform_clear_path_cache();
	// The message gives the game's own path and, in brackets, the path on disk that it was
	// resolved to.
	EXPECT_FATAL(initialise_game_sound(), "Error opening file for reading: ..\\common\\sounds\\lock1.pcm (" + sounds("lock1.pcm") + ")");
	EXPECT_EQ(read_bytes(sounds("sound.dat")), (std::vector<std::uint8_t>{1, 2, 3}));
	EXPECT_FALSE(file_exists_on_disk(sounds("sound.dat.new")));
	EXPECT_FALSE(file_exists_on_disk(sounds("sound.hdr")));
}

TEST_F(bank_fixture, PackOnAFullDiskIsFatalAndLeavesNoHalfPack)
{
	write_all_samples();
	{
		// The limit has to stay below the total size of the samples for the write to fail. It
		// lasts only for this block, as the later start must be able to write the whole pack.
		file_size_limit full_disk(600);
		EXPECT_FATAL(initialise_game_sound(), "Error writing file: ..\\common\\sounds\\sound.dat");
	}
	EXPECT_FALSE(file_exists_on_disk(sounds("sound.dat")));
	EXPECT_FALSE(file_exists_on_disk(sounds("sound.dat.new")));
	EXPECT_FALSE(file_exists_on_disk(sounds("sound.hdr")));
	// the next start builds it whole
	initialise_game_sound();
	expect_samples_loaded();
}

TEST_F(bank_fixture, EmptySampleLeavesOnlyItsSlotSilent)
{
	write_all_samples();
	write_bytes(sounds("sweep1.pcm"), {});
	initialise_game_sound();
	ASSERT_EQ(get_game_sound_enabled(), 1);
	// Slot 39 belongs to "sweep1.pcm". A file of no bytes is not an error, unlike a missing one:
	// the size is 0, no buffer is made and no channel can be created on it, while slot 40 works as
	// usual.
	EXPECT_EQ(sound_sample_info[39].size, 0);
	EXPECT_EQ(get_sound_sample_slot(39)->buffer, nullptr);
	EXPECT_EQ(create_sound_channel(39, 0, 0, 255, 0, nullptr), nullptr);
	EXPECT_NE(create_sound_channel(40, 0, 0, 255, 0, nullptr), nullptr);
}

TEST_F(bank_fixture, NoSoundReadsAndWritesNoPack)
{
	write_all_samples();
	// Three bytes are too few even for the count. With sound on this header would be rebuilt, so
	// finding it unchanged shows that the pack was left alone.
	write_bytes(sounds("sound.hdr"), {1, 2, 3});
	no_sound = 1;
	initialise_game_sound();
	EXPECT_EQ(get_game_sound_enabled(), 0);
	EXPECT_FALSE(file_exists_on_disk(sounds("sound.dat")));
	EXPECT_EQ(read_bytes(sounds("sound.hdr")), (std::vector<std::uint8_t>{1, 2, 3}));
	// the information is there for the game all the same
	EXPECT_EQ(sound_sample_info[80].rate, 11025);
	EXPECT_EQ(create_sound_channel(1, 0, 0, 255, 0, nullptr), nullptr);
}

TEST_F(bank_fixture, WithoutASoundDeviceNothingIsLoaded)
{
	write_all_samples();
	platform_set_audio_without_device(false);
	// A driver name that SDL does not know makes opening the device fail on any machine.
	setenv("SDL_AUDIODRIVER", "no_such_sound_driver", 1);
	testing::internal::CaptureStderr();
	initialise_game_sound();
	initialise_game_sound();   // the sound options switched on again
	const std::string said = testing::internal::GetCapturedStderr();
	// Put back before the first ASSERT, which could leave the test early and pass the bad driver
	// on to later tests.
	setenv("SDL_AUDIODRIVER", "dummy", 1);
	EXPECT_EQ(get_game_sound_enabled(), 0);
	EXPECT_FALSE(file_exists_on_disk(sounds("sound.hdr")));
	EXPECT_EQ(get_number_of_sound_samples(), 0);
	// said once, with the reason
	const std::string line = "No sound device (";
	ASSERT_NE(said.find(line), std::string::npos) << said;
	// Searches again from one past the first match; finding nothing means that the second start
	// stayed quiet.
	EXPECT_EQ(said.find(line, said.find(line) + 1), std::string::npos) << said;
	EXPECT_NE(said.find("no_such_sound_driver"), std::string::npos) << said;
}

TEST_F(bank_fixture, TheAudioLibrariesSayNothingWhileLookingForADevice)
{
	// a real driver: without a sound card its library would print its search
	platform_set_audio_without_device(false);
	setenv("SDL_AUDIODRIVER", "alsa", 1);
	testing::internal::CaptureStderr();
	// Either result will do, since it depends on the machine; only the silence is checked, and a
	// device that did open is closed again.
	const bool opened = platform_open_audio();
	const std::string said = testing::internal::GetCapturedStderr();
	if (opened)
		platform_close_audio();
	setenv("SDL_AUDIODRIVER", "dummy", 1);
	EXPECT_EQ(said, "");
}

TEST_F(bank_fixture, SoundSwitchedOffAndOnAgain)
{
	write_all_samples();
	initialise_game_sound();
	deinitialise_game_sound();
	EXPECT_EQ(get_game_sound_enabled(), 0);
	// Switching sound off must leave nothing behind that stops a later start in the same run from
	// filling every slot.
	initialise_game_sound();
	EXPECT_EQ(get_game_sound_enabled(), 1);
	expect_samples_loaded();
}

TEST_F(bank_fixture, SampleFileIntoABuffer)
{
	write_bytes(sounds("loose.pcm"), {0x80, 0xc0, 0xc0, 0x80});
	sound_buffer *buffer = nullptr;
	// Buffers need the sound system, which is started directly here because this test loads no
	// bank.
	ASSERT_EQ(initialise_sound_system(), 1);
	// The name differs from the file in case and uses backslashes, yet has to find it. Its 4 bytes
	// are two 16-bit samples.
	buffer = load_sound_file_buffer("..\\common\\sounds\\LOOSE.PCM", SOUND_SAMPLE_TYPE_16BIT_MONO, 22050);
	ASSERT_NE(buffer, nullptr);
	EXPECT_EQ(platform_get_audio_buffer_bytes(buffer), 4);
	release_sound_buffer(buffer);
	// A missing file gives null here, where the same thing during a rebuild of the pack is fatal.
	EXPECT_EQ(load_sound_file_buffer("..\\common\\sounds\\none.pcm", SOUND_SAMPLE_TYPE_8BIT_MONO, 22050), nullptr);
}

}  // namespace
