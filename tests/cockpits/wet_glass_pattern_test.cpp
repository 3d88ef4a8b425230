// The generator's wet-glass pattern, the drops the canopy's glass takes from it: the glass
// is magnified several times across the canopy, so the drops must be few, small and faint
// enough that the world shows through them.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tools/fxgen/gen_texture_art.h"

namespace {

// the texels of one drop, grown from a wet texel over its wet neighbours
int drop_size(const art_image &image, std::vector<bool> &seen, int start)
{
	std::vector<int> open = {start};
	seen[(std::size_t)start] = true;
	int count = 0;
	while (!open.empty())
	{
		const int at = open.back();
		open.pop_back();
		count++;
		const int x = at % image.size, y = at / image.size;
		for (const auto &step : {std::make_pair(1, 0), std::make_pair(-1, 0), std::make_pair(0, 1), std::make_pair(0, -1)})
		{
			const int nx = x + step.first, ny = y + step.second;
			if (nx < 0 || ny < 0 || nx >= image.size || ny >= image.size)
				continue;
			const int next = ny * image.size + nx;
			if (!seen[(std::size_t)next] && image.alpha[(std::size_t)next] > 0)
			{
				seen[(std::size_t)next] = true;
				open.push_back(next);
			}
		}
	}
	return count;
}

}  // namespace

TEST(WetGlassPattern, FewSmallFaintDropsOnClearGlass)
{
	for (std::uint32_t seed : {1u, 77u, 1124u})
	{
		SCOPED_TRACE(seed);
		art_image image(128);
		draw_art_picture(ART_WET_GLASS, 0, seed, image);
		int wet = 0, drops = 0, largest = 0, most_opaque = 0;
		std::vector<bool> seen(image.alpha.size(), false);
		for (std::size_t i = 0; i < image.alpha.size(); i++)
		{
			if (image.alpha[i] == 0)
				continue;
			wet++;
			most_opaque = std::max(most_opaque, (int)image.alpha[i]);
			if (!seen[i])
			{
				drops++;
				largest = std::max(largest, drop_size(image, seen, (int)i));
			}
		}
		EXPECT_GT(drops, 20) << "rain shows";
		EXPECT_LT(wet, 128 * 128 / 20) << "most of the glass stays clear";
		EXPECT_LE(largest, 12) << "a drop is a bead, not a blotch";
		EXPECT_LE(most_opaque, 128) << "the world shows through a drop";
	}
}
