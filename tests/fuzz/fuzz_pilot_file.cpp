// Feeds damaged "players.bin" files to their reader: it either refuses them or gives at
// most sixteen pilots whose names fit their field, and what it gives writes back as a
// file that reads the same.
//
// "--write-seeds DIR" writes pilot files of one, three and sixteen pilots as the game
// writes them.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "source/ui_menu/player_log.h"
#include "tests/fuzz/fuzz_seeds.h"

namespace {

std::vector<unsigned char> encode(std::vector<player_log> &logs, int current)
{
	for (std::size_t i = 0; i < logs.size(); i++)
		logs[i].next = i + 1 < logs.size() ? &logs[i + 1] : nullptr;
	const player_log *head = logs.empty() ? nullptr : &logs[0];
	const player_log *chosen = current >= 0 && current < (int)logs.size() ? &logs[current] : nullptr;
	std::vector<unsigned char> bytes(encode_player_log_file(head, chosen, nullptr, 0));
	encode_player_log_file(head, chosen, bytes.data(), bytes.size());
	return bytes;
}

void write_seeds(const char *folder)
{
	const int counts[] = {1, 3, MAX_PLAYER_LOGS};
	for (int s = 0; s < 3; s++)
	{
		std::vector<player_log> logs(counts[s]);
		for (int i = 0; i < counts[s]; i++)
		{
			logs[i] = player_log{};
			std::snprintf(logs[i].name, sizeof logs[i].name, "Pilot %d", i + 1);
			logs[i].id = i + 1;
			logs[i].date_commissioned = (std::uint16_t)(17 | 12 << 5 | 26 << 9);
			for (int g = 0; g < NUM_PLAYER_LOG_GUNSHIP_BLOCKS; g++)
			{
				logs[i].gunship[g].experience = 5000 * i + g;
				logs[i].gunship[g].mean_success_rate = 0.5f;
				logs[i].gunship[g].level[0] = 1;
			}
		}
		if (s == 1)
			logs[2].name[0] = '\0';   // a pilot without a name
		write_seed_file(std::string(folder) + "/seed" + std::to_string(s), encode(logs, s == 0 ? 0 : 1));
	}
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
	write_seeds_when_asked(*argc, *argv, write_seeds);
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	// a copy of its own, so reads past it are caught
	std::vector<std::uint8_t> bytes(data, data + size);
	static player_log records[MAX_PLAYER_LOGS];
	int count = -1, current = 0;
	if (!decode_player_log_file(bytes.data(), bytes.size(), 2, records, &count, &current))
		return 0;
	if (count < 0 || count > MAX_PLAYER_LOGS)
		std::abort();
	std::vector<player_log> logs(records, records + count);
	for (const player_log &log : logs)
	{
		if (std::strlen(log.name) > PLAYER_LOG_NAME_LENGTH)
			std::abort();
		for (const char *c = log.name; *c; c++)
			if ((unsigned char)*c < 32)
				std::abort();
		for (const player_log_gunship &block : log.gunship)
			for (int level : block.level)
				if (level < 2)
					std::abort();
	}
	const std::vector<unsigned char> again = encode(logs, current);
	player_log reread[MAX_PLAYER_LOGS];
	int count2 = -1, current2 = 0;
	if (!decode_player_log_file(again.data(), again.size(), 2, reread, &count2, &current2) || count2 != count)
		std::abort();
	for (int i = 0; i < count; i++)
		if (std::strcmp(reread[i].name, logs[i].name) != 0 || reread[i].id != logs[i].id)
			std::abort();
	return 0;
}
