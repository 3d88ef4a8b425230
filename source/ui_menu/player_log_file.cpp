// The bytes of "players.bin": a count, the current pilot's index, then per pilot its
// name (length with the zero, then the bytes), id, date and five blocks of 22 words, all
// little-endian.

#include "source/ui_menu/player_log.h"

#include <cstring>

#include "engine/system/byte_reader.h"

namespace
{
// The block as its 22 words, in the file's order.
void get_block_words(const player_log_gunship &block, std::uint32_t *words)
{
	for (int i = 0; i < NUM_PLAYER_LOG_LEVELS; i++)
		words[i] = (std::uint32_t)block.level[i];
	const int rest[] = {block.experience, block.rank, block.flight_time, block.missions_flown, block.failed_tours, block.successful_tours};
	for (int i = 0; i < 6; i++)
		words[10 + i] = (std::uint32_t)rest[i];
	std::memcpy(&words[16], &block.mean_success_rate, 4);
	const int kills[] = {block.air_kills, block.ground_kills, block.sea_kills, block.structure_kills, block.losses};
	for (int i = 0; i < 5; i++)
		words[17 + i] = (std::uint32_t)kills[i];
}

void set_block_words(player_log_gunship &block, const std::uint32_t *words)
{
	for (int i = 0; i < NUM_PLAYER_LOG_LEVELS; i++)
		block.level[i] = (int)words[i];
	int *rest[] = {&block.experience, &block.rank, &block.flight_time, &block.missions_flown, &block.failed_tours, &block.successful_tours};
	for (int i = 0; i < 6; i++)
		*rest[i] = (int)words[10 + i];
	std::memcpy(&block.mean_success_rate, &words[16], 4);
	int *kills[] = {&block.air_kills, &block.ground_kills, &block.sea_kills, &block.structure_kills, &block.losses};
	for (int i = 0; i < 5; i++)
		*kills[i] = (int)words[17 + i];
}

// Counts what it would write past the end, so a first pass measures the file.
struct byte_writer
{
	std::uint8_t *bytes;
	std::size_t capacity, at;

	void u32(std::uint32_t v)
	{
		for (int i = 0; i < 4; i++, at++)
			if (at < capacity)
				bytes[at] = (std::uint8_t)(v >> (8 * i));
	}
	void u16(std::uint16_t v)
	{
		for (int i = 0; i < 2; i++, at++)
			if (at < capacity)
				bytes[at] = (std::uint8_t)(v >> (8 * i));
	}
	void raw(const char *text, std::size_t count)
	{
		for (std::size_t i = 0; i < count; i++, at++)
			if (at < capacity)
				bytes[at] = (std::uint8_t)text[i];
	}
};
}

void cut_player_log_name(const char *text, char *name)
{
	int length = 0;
	if (text)
		while (length < PLAYER_LOG_NAME_LENGTH && (unsigned char)text[length] >= 32 && text[length] != 127)
		{
			name[length] = text[length];
			length++;
		}
	name[length] = '\0';
}

int decode_player_log_file(const std::uint8_t *bytes, std::size_t size, int start_rank, player_log *records, int *count, int *current_index,
	const char **fault)
{
	byte_reader in{bytes, size, 0};
	*count = 0;
	*current_index = -1;
	const char *unused;
	const char *&why = fault ? *fault : unused;
	why = "its entries do not fit it";
	std::uint32_t head[2];
	if (!bytes || !read_uint32(&in, &head[0]) || !read_uint32(&in, &head[1]))
	{
		why = "too short";
		return 0;
	}
	const int n = (int)head[0];
	const int current = (int)head[1];
	if (n < 0 || n > MAX_PLAYER_LOGS)
		return 0;
	for (int i = 0; i < n; i++)
	{
		player_log &log = records[i];
		log = player_log{};
		std::uint32_t length;
		if (!read_uint32(&in, &length))
			return 0;
		// the name ends in its zero inside the entry
		if (length > MAX_PLAYER_LOG_FILE_NAME_BYTES || bytes_left(&in) < length || (length > 0 && bytes[in.at + length - 1] != 0))
			return 0;
		if (length > 0)
			cut_player_log_name(reinterpret_cast<const char *>(bytes + in.at), log.name);
		skip_bytes(&in, length);
		// the rest of the entry is there whole before any of it is kept
		if (bytes_left(&in) < PLAYER_LOG_ENTRY_FIXED_BYTES - 4)
			return 0;
		std::uint32_t id;
		read_uint32(&in, &id);
		log.id = (int)id;
		read_uint16(&in, &log.date_commissioned);
		for (player_log_gunship &block : log.gunship)
		{
			std::uint32_t words[PLAYER_LOG_BLOCK_WORDS];
			for (std::uint32_t &word : words)
				read_uint32(&in, &word);
			set_block_words(block, words);
			for (int &level : block.level)
				if (level < start_rank)
					level = start_rank;
		}
	}
	// what follows the last entry is no part of a file the game wrote
	if (in.at != size)
		return 0;
	// a pilot is found by its id: two of one id would be one pilot twice
	for (int i = 0; i < n; i++)
		for (int j = 0; j < i; j++)
			if (records[i].id == records[j].id)
			{
				why = "two pilots with one id";
				return 0;
			}
	*count = n;
	*current_index = current;
	return 1;
}

std::size_t encode_player_log_file(const player_log *head, const player_log *current, std::uint8_t *bytes, std::size_t capacity)
{
	byte_writer out{bytes, capacity, 0};
	int count = 0, current_index = -1;
	out.u32(0);
	out.u32((std::uint32_t)-1);
	for (const player_log *log = head; log; log = log->next, count++)
	{
		if (log == current)
			current_index = count;
		const std::size_t length = log->name[0] ? std::strlen(log->name) + 1 : 0;
		out.u32((std::uint32_t)length);
		out.raw(log->name, length);
		out.u32((std::uint32_t)log->id);
		out.u16(log->date_commissioned);
		for (const player_log_gunship &block : log->gunship)
		{
			std::uint32_t words[PLAYER_LOG_BLOCK_WORDS];
			get_block_words(block, words);
			for (std::uint32_t word : words)
				out.u32(word);
		}
	}
	const std::size_t end = out.at;
	out.at = 0;
	out.u32((std::uint32_t)count);
	out.u32((std::uint32_t)current_index);
	return end;
}
