// Feeds arbitrary bytes to the horizon cache's reader for a few dome sizes: it either
// refuses them and leaves the image as it was, or fills the image so that writing it
// again gives back the very same bytes.
//
// "--write-seeds DIR" writes caches made by the cache's writer, whole and damaged.

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/3d/3d_horizon.h"
#include "tests/fuzz/fuzz_seeds.h"

namespace {

// What the seeds say they were made from; the reader is asked for the same.
constexpr std::uint32_t PICTURE_SIZE = 3090, PICTURE_CHECKSUM = 0x9E3779B9u;
// Larger domes than this are not worth the fuzzer's time.
constexpr std::uint32_t MOST_POINTS = 1 << 16;

std::vector<std::uint8_t> make_cache(int point_count, std::uint32_t picture_size, std::uint32_t picture_checksum)
{
	std::vector<std::uint8_t> colours((std::size_t)point_count * 4 + 4);
	for (std::size_t i = 0; i < colours.size(); i++)
		colours[i] = (std::uint8_t)(i * 37 + 11);
	horizon_image_3d image{};
	image.point_colours = colours.data();
	const std::uint8_t fog[4] = {200, 150, 100, 0};
	std::memcpy(image.fog_colour, fog, sizeof fog);
	std::vector<std::uint8_t> bytes(get_3d_horizon_cache_size(point_count));
	write_3d_horizon_cache(bytes.data(), &image, point_count, picture_size, picture_checksum);
	return bytes;
}

void write_seeds(const char *folder)
{
	int n = 0;
	auto seed = [&](const std::vector<std::uint8_t> &bytes) { write_seed_file(std::string(folder) + "/seed" + std::to_string(n++), bytes); };
	for (int points : {0, 1, 33, 300})
	{
		const std::vector<std::uint8_t> whole = make_cache(points, PICTURE_SIZE, PICTURE_CHECKSUM);
		seed(whole);
		std::vector<std::uint8_t> damaged(whole.begin(), whole.end() - 1);
		seed(damaged);
		damaged = whole;
		damaged.push_back(0);
		seed(damaged);
		damaged = whole;
		damaged.back() ^= 0x01;
		seed(damaged);
		damaged = whole;
		damaged[12] ^= 0x80;
		seed(damaged);
		seed(make_cache(points, PICTURE_SIZE, PICTURE_CHECKSUM + 1));
		seed(make_cache(points, PICTURE_SIZE + 1, PICTURE_CHECKSUM));
	}
}

void read_for(const std::uint8_t *data, std::size_t size, std::uint32_t point_count)
{
	// exactly the room the reader may fill, so that a byte more is caught
	const std::size_t room = (std::size_t)point_count * 4;
	std::uint8_t *colours = static_cast<std::uint8_t *>(std::malloc(room ? room : 1));
	std::memset(colours, 0xA5, room);
	horizon_image_3d image{};
	image.point_colours = colours;
	std::memset(image.fog_colour, 0x5A, sizeof image.fog_colour);

	if (read_3d_horizon_cache(data, size, (int)point_count, PICTURE_SIZE, PICTURE_CHECKSUM, &image))
	{
		// every byte of an accepted cache is checked, so it is the one the writer makes
		if (size != get_3d_horizon_cache_size((int)point_count))
			std::abort();
		std::vector<std::uint8_t> again(size);
		write_3d_horizon_cache(again.data(), &image, (int)point_count, PICTURE_SIZE, PICTURE_CHECKSUM);
		if (std::memcmp(again.data(), data, size) != 0)
			std::abort();
	}
	else
	{
		for (std::size_t i = 0; i < room; i++)
			if (colours[i] != 0xA5)
				std::abort();
		for (std::uint8_t b : image.fog_colour)
			if (b != 0x5A)
				std::abort();
	}
	std::free(colours);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
	write_seeds_when_asked(*argc, *argv, write_seeds);
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	// The dome the bytes' length fits and the one their first word names, so that both
	// the length and the header are put to the test.
	const std::size_t empty = get_3d_horizon_cache_size(0);
	std::uint32_t by_size = size >= empty ? (std::uint32_t)((size - empty) / 4) : 0;
	read_for(data, size, by_size < MOST_POINTS ? by_size : 0);
	if (size >= 4)
	{
		std::uint32_t named = (std::uint32_t)data[0] | (std::uint32_t)data[1] << 8 | (std::uint32_t)data[2] << 16 | (std::uint32_t)data[3] << 24;
		if (named < MOST_POINTS && named != by_size)
			read_for(data, size, named);
	}
	return 0;
}
