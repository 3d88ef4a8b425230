// The sample bank: the sample table, the pack files and the game's sound start-up.

#include "engine/sound/sound_samples.h"

#include <cstdio>
#include <cstring>
#include <strings.h>
#include <vector>

#include "engine/platform/audio.h"
#include "engine/sound/sound_channels.h"
#include "engine/system/fatal.h"
#include "engine/system/byte_reader.h"
#include "engine/system/files.h"

// Start-up fills sound_sample_info from the built-in table, opens the sound channels and then
// copies each sample's bytes from sound.dat into a locked sample buffer. The parsed header
// entries, the flag that marks them as read and the open data file form one shared state:
// read_sound_pack_header sets all three together and free_sound_pack_header drops them. Lookups
// find something only between those two calls. A pack that cannot be read, or that lacks a table
// row, is rebuilt from the single sample files and read once more; a second failure is fatal.
sound_sample_information sound_sample_info[NUM_SOUND_SAMPLE_INFORMATION];
int no_sound = 0;

namespace {

int game_sound_enabled = 0;
// Said once a run, however often the sound options try again.
int no_sound_device_reported;

// get_sound_pack_entry hands out pointers into this vector, so they end with the next read or free
// of the header.
std::vector<sound_pack_entry> sound_pack_entries;
bool sound_pack_header_read = false;
FILE *sound_pack_data = nullptr;

// Reads from the current position until fread returns nothing: 150000 bytes arrive as 65536, 65536
// and 18928. A read error ends the loop just as the end of the file does, so the caller has to
// check the length or the contents.
std::vector<std::uint8_t> read_whole_file(FILE *file)
{
	std::vector<std::uint8_t> bytes;
	std::uint8_t chunk[65536];
	std::size_t n;
	while ((n = std::fread(chunk, 1, sizeof(chunk), file)) > 0)
		bytes.insert(bytes.end(), chunk, chunk + n);
	return bytes;
}

// Must answer true before load_samples_from_pack runs, because that function uses the lookup
// result as an index without testing it. Entries in the pack that no row asks for do not matter.
bool every_row_in_pack(void)
{
	char path[512];
	for (const sound_sample_table_row &row : sound_sample_table)
	{
		std::snprintf(path, sizeof(path), "%s\\%s", sound_samples_folder, row.name);
		if (find_sound_pack_entry(path, row.index) < 0)
			return false;
	}
	return true;
}

void load_samples_from_pack(void)
{
	char path[512];
	for (const sound_sample_table_row &row : sound_sample_table)
	{
		std::snprintf(path, sizeof(path), "%s\\%s", sound_samples_folder, row.name);
		const sound_pack_entry &entry = sound_pack_entries[(std::size_t)find_sound_pack_entry(path, row.index)];
		create_sound_sample(row.index, SOUND_SAMPLE_TYPE_8BIT_MONO, row.rate, entry.size);
		// build_sample_table leaves the size at zero when no header is loaded, as at a normal
		// start, so the real size is filled in here.
		sound_sample_info[row.index].size = entry.size;
		// a sample whose buffer could not be made stays silent
		void *p = lock_sound_sample(row.index);
		if (!p)
			continue;
		// The unlock below runs whether or not the seek worked, so each successful lock has its
		// unlock.
		if (std::fseek(sound_pack_data, entry.offset, SEEK_SET) == 0)
			std::fread(p, 1, (std::size_t)entry.size, sound_pack_data);
		unlock_sound_sample(row.index);
	}
}

// Writes the low byte first, the order load_le_int32 reads back. The row count 579 is 0x243 and
// becomes 43 02 00 00. The shift is done on the unsigned value, so negative numbers keep their bit
// pattern.
void put_i32(std::vector<std::uint8_t> &out, std::int32_t value)
{
	std::uint8_t bytes[4];
	for (int i = 0; i < 4; i++)
		bytes[i] = (std::uint8_t)((std::uint32_t)value >> (8 * i));
	out.insert(out.end(), bytes, bytes + 4);
}

// Both files are made in memory and each written whole: a sample missing half way, or a
// full disk, leaves the old pack as it was. The old header goes first, so that a pack
// cut off between the two files is rebuilt at the next start rather than read with
// the wrong offsets.
void rebuild_sound_pack(void)
{
	// The path buffer has the size of the name field in an entry, so the length stored below, NUL
	// included, stays within what parse_sound_pack_header accepts.
	char data_path[512], header_path[512], path[MAX_SOUND_PACK_NAME_LENGTH];
	std::snprintf(data_path, sizeof(data_path), "%s\\sound.dat", sound_samples_folder);
	std::snprintf(header_path, sizeof(header_path), "%s\\sound.hdr", sound_samples_folder);
	// Both targets are tested before any sample is read and before the old header is deleted, so a
	// folder that cannot be written to costs nothing.
	for (const char *pack_path : {data_path, header_path})
		if (!check_file_replaceable(pack_path))
			report_fatal_error("Error opening file for writing: %s (%s)", pack_path, get_file_path_on_disk(pack_path).c_str());

	std::vector<std::uint8_t> data, header;
	put_i32(header, NUM_SOUND_SAMPLE_TABLE_ROWS);
	for (const sound_sample_table_row &row : sound_sample_table)
	{
		std::snprintf(path, sizeof(path), "%s\\%s", sound_samples_folder, row.name);
		std::int64_t size = get_file_size(path);
		FILE *sample = safe_fopen(path, "rb");
		std::vector<std::uint8_t> bytes = read_whole_file(sample);
		safe_fclose(sample);
		// A length that differs from the size asked beforehand means a short read or a file that
		// changed meanwhile. The running total is added in 64 bits, so the comparison with the
		// limit cannot overflow.
		if (size < 0 || (std::int64_t)bytes.size() != size || (std::int64_t)data.size() + size > PLATFORM_AUDIO_MAX_BYTES)
			report_fatal_error("Error reading file: %s", path);
		const int name_length = (int)std::strlen(path) + 1;
		put_i32(header, row.index);
		// The offset is the length of the data so far, so it has to be written before this
		// sample's bytes are appended. Samples of 100 and 50 bytes get the offsets 0 and 100.
		put_i32(header, (std::int32_t)data.size());
		put_i32(header, (std::int32_t)size);
		put_i32(header, name_length);
		header.insert(header.end(), path, path + name_length);
		data.insert(data.end(), bytes.begin(), bytes.end());
	}

	delete_file(header_path);
	if (!replace_file(data_path, data.data(), data.size(), 0))
		report_fatal_error("Error writing file: %s (%s)", data_path, get_file_path_on_disk(data_path).c_str());
	if (!replace_file(header_path, header.data(), header.size(), 0))
		report_fatal_error("Error writing file: %s (%s)", header_path, get_file_path_on_disk(header_path).c_str());
}

}  // namespace

void initialise_game_sound(void)
{
	// Filled even when the sound is off, so names, rates, volumes and ranges can be read either
	// way.
	build_sample_table();
	if (no_sound)
	{
		game_sound_enabled = 0;
		return;
	}
	game_sound_enabled = initialise_sound_channels();
	if (game_sound_enabled)
		load_sound_samples();
	else if (!no_sound_device_reported)
	{
		std::fprintf(stderr, "No sound device (%s): the game runs without sound\n", platform_get_audio_open_error());
		no_sound_device_reported = 1;
	}
}

void reset_game_sound(void)
{
	free_sound_pack_header();
	// Names become null pointers here until build_sample_table runs again.
	std::memset(sound_sample_info, 0, sizeof(sound_sample_info));
	no_sound = 0;
	game_sound_enabled = 0;
	no_sound_device_reported = 0;
}

void deinitialise_game_sound(void)
{
	if (no_sound || !game_sound_enabled)
		return;
	game_sound_enabled = 0;
}

int get_game_sound_enabled(void)
{
	return game_sound_enabled;
}

void build_sample_table(void)
{
	// The table has 579 rows for 832 records, so at least 253 records stay zero with a null name.
	// A row's index is used unchecked and must lie in 0 to 831.
	std::memset(sound_sample_info, 0, sizeof(sound_sample_info));
	char path[512];
	for (const sound_sample_table_row &row : sound_sample_table)
	{
		sound_sample_information &info = sound_sample_info[row.index];
		info.name = row.name;
		info.rate = row.rate;
		info.volume = row.volume;
		info.range = row.range;
		if (sound_pack_header_read)
		{
			std::snprintf(path, sizeof(path), "%s\\%s", sound_samples_folder, row.name);
			int entry = find_sound_pack_entry(path, row.index);
			info.size = entry >= 0 ? sound_pack_entries[(std::size_t)entry].size : 0;
		}
	}
}

void load_sound_samples(void)
{
	allocate_sound_samples(NUM_SOUND_SAMPLE_SLOTS);
	// a pack that is missing, incomplete or damaged is built once from the samples
	for (int attempt = 0; attempt < 2; attempt++)
	{
		if (read_sound_pack_header(sound_samples_folder) && every_row_in_pack())
		{
			load_samples_from_pack();
			free_sound_pack_header();
			return;
		}
		// A readable pack that only lacks a row still has sound.dat open, so it is closed before
		// the rebuild replaces that file.
		free_sound_pack_header();
		if (attempt == 0)
			rebuild_sound_pack();
	}
	report_fatal_error("Unable to read the sound pack in %s after rebuilding it", sound_samples_folder);
}

// Entries are written as they are parsed, so after a false answer the array may be partly filled;
// count is set only on success.
bool parse_sound_pack_header(const std::uint8_t *bytes, std::int64_t size, std::int64_t data_size, int *count, sound_pack_entry *entries, int max_entries)
{
	if (size < 4)
		return false;
	std::int32_t n = load_le_int32(bytes);
	// the smallest entry is four numbers and a name of one NUL
	if (n < 0 || n > max_entries || (std::int64_t)n * 17 > size - 4)
		return false;
	std::int64_t at = 4;
	for (int i = 0; i < n; i++)
	{
		// The test of the count assumed the shortest names. Longer ones may have used up the
		// bytes, so each entry is tested again.
		if (at + 16 > size)
			return false;
		sound_pack_entry &entry = entries[i];
		entry.sample_index = load_le_int32(bytes + at);
		entry.offset = load_le_int32(bytes + at + 4);
		entry.size = load_le_int32(bytes + at + 8);
		std::int32_t name_length = load_le_int32(bytes + at + 12);
		at += 16;
		if (name_length < 1 || name_length > MAX_SOUND_PACK_NAME_LENGTH || at + name_length > size)
			return false;
		const char *name = reinterpret_cast<const char *>(bytes + at);
		// The only NUL must be the last byte: "abc" is stored with length 4 and strnlen gives 3. A
		// NUL further in would make the compared name shorter than the stored one.
		if (name[name_length - 1] != 0 || (std::int32_t)strnlen(name, (std::size_t)name_length) != name_length - 1)
			return false;
		std::memcpy(entry.name, name, (std::size_t)name_length);
		at += name_length;
		// Widened before adding, since two large 32-bit values could overflow. A sample may end
		// exactly at the end of the data.
		if (entry.offset < 0 || entry.size < 0 || (std::int64_t)entry.offset + entry.size > data_size)
			return false;
	}
	*count = n;
	return true;
}

int read_sound_pack_header(const char *folder)
{
	free_sound_pack_header();
	char header_path[512], data_path[512];
	std::snprintf(header_path, sizeof(header_path), "%s\\sound.hdr", folder);
	std::snprintf(data_path, sizeof(data_path), "%s\\sound.dat", folder);
	if (!check_file_exists(header_path) || !check_file_exists(data_path))
		return 0;

	FILE *header = open_file(header_path, "rb");
	if (!header)
		return 0;
	std::vector<std::uint8_t> bytes = read_whole_file(header);
	std::fclose(header);
	std::int64_t data_size = get_file_size(data_path);
	if (data_size < 0)
		return 0;

	// a damaged header counts as a missing one
	std::vector<sound_pack_entry> entries(NUM_SOUND_SAMPLE_INFORMATION);
	int count = 0;
	if (!parse_sound_pack_header(bytes.data(), (std::int64_t)bytes.size(), data_size, &count, entries.data(), (int)entries.size()))
		return 0;
	// The array was made for the largest count; cutting it to the parsed entries keeps searches
	// and the entry count off the unused rest.
	entries.resize((std::size_t)count);

	sound_pack_data = open_file(data_path, "rb");
	if (!sound_pack_data)
		return 0;
	// Published only once the data file is open, so each failure above leaves the state empty, as
	// the free at the start made it.
	sound_pack_entries = std::move(entries);
	sound_pack_header_read = true;
	return 1;
}

// Index and path must both match, so a table row that was renumbered or renamed counts as missing
// and leads to a rebuild. The first match wins, and without a loaded header the answer is -1.
int find_sound_pack_entry(const char *path, int sample_index)
{
	for (std::size_t i = 0; i < sound_pack_entries.size(); i++)
		if (sound_pack_entries[i].sample_index == sample_index && strcasecmp(sound_pack_entries[i].name, path) == 0)
			return (int)i;
	return -1;
}

void free_sound_pack_header(void)
{
	sound_pack_entries.clear();
	sound_pack_header_read = false;
	if (sound_pack_data)
		std::fclose(sound_pack_data);
	sound_pack_data = nullptr;
}

int get_sound_pack_entry_count(void)
{
	return (int)sound_pack_entries.size();
}

const sound_pack_entry *get_sound_pack_entry(int entry)
{
	if (entry < 0 || entry >= (int)sound_pack_entries.size())
		return nullptr;
	return &sound_pack_entries[(std::size_t)entry];
}

sound_buffer *load_sound_file_buffer(const char *path, int sample_type, int rate)
{
	if (!check_file_exists(path))
		return nullptr;
	std::int64_t size = get_file_size(path);
	// get_file_size also answers 0 for a file it cannot read, so this refuses that case together
	// with empty files.
	if (size <= 0 || size > PLATFORM_AUDIO_MAX_BYTES)
		return nullptr;
	FILE *file = open_file(path, "rb");
	if (!file)
		return nullptr;
	sound_buffer *buffer = create_sound_buffer(sample_type, rate, (int)size);
	if (buffer)
	{
		void *p = lock_sound_buffer(buffer, 0, (int)size);
		if (p)
		{
			std::fread(p, 1, (std::size_t)size, file);
			unlock_sound_buffer(buffer, p, (int)size);
		}
	}
	std::fclose(file);
	return buffer;
}
