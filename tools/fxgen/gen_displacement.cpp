// "..\common\3ddata\displace.bin": the 30 maps an explosion's fireball swells through.
// Each map is a grid over directions round the origin (columns by heading, rows by pitch
// from straight down to straight up) of how far a point in that direction is pushed out.
// A dozen billows, each a smooth bump round a random direction, rise and sink over the
// sequence at their own pace and drift a little, so the ball boils rather than pulses;
// the poles get no seam because the bumps are measured as angles between directions.

#include <cmath>
#include <random>
#include <vector>

#include "tools/fxgen/gen_displacement.h"
#include "tools/fxgen/generator.h"

namespace
{
constexpr int MAPS = 30;
constexpr int BILLOWS = 12;
constexpr float PI = 3.14159265358979f;

struct billow
{
	float heading, pitch;        // where it starts
	float drift_heading, drift_pitch;
	float width;                 // radians
	float start, length;         // part of the sequence it lives in
	float strength;
};

struct direction
{
	float x, y, z;
};

direction from_angles(float heading, float pitch)
{
	return {std::cos(pitch) * std::sin(heading), std::sin(pitch), std::cos(pitch) * std::cos(heading)};
}
}

std::vector<std::uint8_t> build_displacement_file(std::uint32_t seed, int width, int height)
{
	std::mt19937 random(seed ^ 0x5eed0d15u);
	std::uniform_real_distribution<float> unit(0.0f, 1.0f);
	std::vector<billow> billows(BILLOWS);
	for (billow &b : billows)
	{
		b.heading = unit(random) * 2.0f * PI - PI;
		b.pitch = std::asin(unit(random) * 2.0f - 1.0f);
		b.drift_heading = (unit(random) - 0.5f) * 0.8f;
		b.drift_pitch = (unit(random) - 0.5f) * 0.4f;
		b.width = 0.45f + unit(random) * 0.5f;
		b.start = unit(random) * 0.6f - 0.2f;
		b.length = 0.5f + unit(random) * 0.6f;
		b.strength = 0.5f + unit(random) * 0.5f;
	}

	std::vector<std::uint8_t> out;
	put_u32(out, MAPS);
	for (int m = 0; m < MAPS; m++)
	{
		const float t = (float)m / (float)(MAPS - 1);
		put_u32(out, (std::uint32_t)width);
		put_u32(out, (std::uint32_t)height);
		for (int row = 0; row < height; row++)
		{
			const float pitch = (float)row / (float)(height - 1) * PI - PI * 0.5f;
			for (int column = 0; column < width; column++)
			{
				const float heading = (float)column / (float)(width - 1) * 2.0f * PI - PI;
				const direction d = from_angles(heading, pitch);
				// a low swell everywhere, growing a little as the ball ages
				float value = 0.18f + 0.1f * t;
				for (const billow &b : billows)
				{
					const float age = (t - b.start) / b.length;
					if (age <= 0.0f || age >= 1.0f)
						continue;
					const direction c = from_angles(b.heading + b.drift_heading * t, b.pitch + b.drift_pitch * t);
					const float cosine = d.x * c.x + d.y * c.y + d.z * c.z;
					const float angle = std::acos(cosine > 1.0f ? 1.0f : (cosine < -1.0f ? -1.0f : cosine));
					const float bump = std::exp(-(angle * angle) / (b.width * b.width));
					value += b.strength * bump * std::sin(age * PI) * 0.55f;
				}
				value = value > 1.0f ? 1.0f : value;
				out.push_back((std::uint8_t)(value * 255.0f));
			}
		}
	}
	return out;
}

namespace
{
void generate_displacement_maps(const generator_context &context)
{
	write_file_bytes(context.common_folder + "/3ddata/displace.bin", build_displacement_file(context.seed, 64, 32));
}
}

FXGEN_REGISTER("displacement maps", 22, generate_displacement_maps);
