// The sound files' headers: the music tracks' WAV headers (an input that starts as
// one, "RIFF") and otherwise the pack's index "sound.hdr", against a data file of
// 1 MiB.

#include <cstring>
#include <vector>

#include "engine/sound/cd_audio.h"
#include "engine/sound/sound_samples.h"
#include "tests/fuzz/fuzz_files.h"

namespace {

void put_i32(std::vector<std::uint8_t> &out, std::uint32_t v)
{
	for (int i = 0; i < 4; i++)
		out.push_back((std::uint8_t)(v >> (8 * i)));
}

void write_seeds(const std::string &folder)
{
	// an index of three samples over 100 bytes of data, as the rebuild writes it
	std::vector<std::uint8_t> header;
	put_i32(header, 3);
	const char *names[3] = {"..\\common\\sounds\\fxrotore.pcm", "..\\common\\sounds\\speech\\us\\atc\\1-1.pcm", "..\\common\\sounds\\sea.pcm"};
	int offset = 0;
	for (int i = 0; i < 3; i++)
	{
		put_i32(header, (std::uint32_t)(i * 40 + 1));
		put_i32(header, (std::uint32_t)offset);
		put_i32(header, 30);
		put_i32(header, (std::uint32_t)std::strlen(names[i]) + 1);
		header.insert(header.end(), names[i], names[i] + std::strlen(names[i]) + 1);
		offset += 30;
	}
	write_seed(folder, "sound.hdr", header);
}

}  // namespace

FUZZ_TARGET_SEEDS(write_seeds)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	if (size >= 4 && std::memcmp(data, "RIFF", 4) == 0)
	{
		wave_file_format format;
		read_wave_file_format(data, size, &format);
		return 0;
	}
	static std::vector<sound_pack_entry> entries(NUM_SOUND_SAMPLE_INFORMATION);
	int count = 0;
	parse_sound_pack_header(data, (std::int64_t)size, 1 << 20, &count, entries.data(), (int)entries.size());
	return 0;
}
