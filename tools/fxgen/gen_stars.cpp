// "..\common\3ddata\stars.bin": a night sky of a few thousand stars. Their count rises
// with faintness as in the real sky (about 3.4 times more per magnitude), a fifth of
// them crowd a band round a great circle tilted across the sky, and their colours run
// from blue-white to red as the stellar classes do. The brightest come first in the
// file: the renderer draws the first visible ones.

#include <algorithm>
#include <cmath>
#include <vector>

#include "tools/fxgen/gen_stars.h"
#include "tools/fxgen/generator.h"

namespace
{
constexpr int STARS = 3200;
constexpr float BRIGHTEST = -1.4f, FAINTEST = 6.0f;
constexpr int MAGNITUDE_STEPS = 8;

// Classes B, A, F, G, K, M: colour and share of the stars.
struct stellar_class
{
	float red, green, blue;
	float share;
};
const stellar_class classes[] =
{
	{0.62f, 0.70f, 1.00f, 0.10f},
	{0.80f, 0.85f, 1.00f, 0.22f},
	{0.98f, 0.97f, 1.00f, 0.20f},
	{1.00f, 0.96f, 0.90f, 0.18f},
	{1.00f, 0.83f, 0.63f, 0.20f},
	{1.00f, 0.75f, 0.50f, 0.10f},
};
constexpr int CLASSES = (int)(sizeof classes / sizeof classes[0]);

struct random_numbers
{
	std::uint32_t state;
	float next(void)   // 0 .. 1
	{
		state = state * 1664525u + 1013904223u;
		return (float)(state >> 8) / 16777216.0f;
	}
	float gaussian(void)
	{
		float u = std::max(next(), 1e-7f), v = next();
		return std::sqrt(-2.0f * std::log(u)) * std::cos(6.2831853f * v);
	}
};

struct star
{
	float x, y, z;
	float magnitude;
	int stellar_class;
};

// Brightness on the screen of a magnitude: the eye's response, not the flux, or the
// faint stars would vanish beside the bright ones.
float brightness_of(float magnitude)
{
	float t = (FAINTEST + 0.5f - magnitude) / (FAINTEST + 0.5f - BRIGHTEST);
	return std::clamp(0.3f + 0.7f * std::pow(t, 1.5f), 0.0f, 1.0f);
}

int magnitude_step(float magnitude)
{
	int step = (int)((magnitude - BRIGHTEST) / (FAINTEST - BRIGHTEST) * MAGNITUDE_STEPS);
	return std::clamp(step, 0, MAGNITUDE_STEPS - 1);
}

std::uint16_t to_u16(float unit)
{
	return (std::uint16_t)std::lround(std::clamp((unit + 1.0f) * 0.5f, 0.0f, 1.0f) * 65535.0f);
}
}

std::vector<std::uint8_t> build_stars_file(std::uint32_t seed, int star_count)
{
	random_numbers random{seed * 2654435761u + 17u};
	// The band's pole.
	float pole[3] = {0.35f, 0.45f, 0.82f};
	float length = std::sqrt(pole[0] * pole[0] + pole[1] * pole[1] + pole[2] * pole[2]);
	for (float &p : pole)
		p /= length;
	// Two axes in the band's plane.
	float a[3] = {pole[1], -pole[0], 0.0f};
	float la = std::sqrt(a[0] * a[0] + a[1] * a[1]);
	for (float &c : a)
		c /= la;
	float b[3] = {pole[1] * a[2] - pole[2] * a[1], pole[2] * a[0] - pole[0] * a[2], pole[0] * a[1] - pole[1] * a[0]};

	std::vector<star> stars;
	const double ratio = std::pow(10.0, 0.53 * (BRIGHTEST - FAINTEST));
	for (int i = 0; i < star_count; i++)
	{
		star s;
		// Counts growing as 10^(0.53 m) between the brightest and the faintest.
		double u = random.next();
		s.magnitude = (float)(FAINTEST + std::log10(ratio + u * (1.0 - ratio)) / 0.53);
		if (random.next() < 0.2f)
		{
			float angle = 6.2831853f * random.next(), latitude = random.gaussian() * 0.12f;
			float c = std::cos(latitude), sn = std::sin(latitude);
			s.x = c * (std::cos(angle) * a[0] + std::sin(angle) * b[0]) + sn * pole[0];
			s.y = c * (std::cos(angle) * a[1] + std::sin(angle) * b[1]) + sn * pole[1];
			s.z = c * (std::cos(angle) * a[2] + std::sin(angle) * b[2]) + sn * pole[2];
		}
		else
		{
			float z = random.next() * 2.0f - 1.0f, angle = 6.2831853f * random.next(), r = std::sqrt(std::max(0.0f, 1.0f - z * z));
			s.x = r * std::cos(angle);
			s.y = z;
			s.z = r * std::sin(angle);
		}
		float pick = random.next();
		s.stellar_class = CLASSES - 1;
		for (int c = 0; c < CLASSES; c++)
		{
			if (pick < classes[c].share)
			{
				s.stellar_class = c;
				break;
			}
			pick -= classes[c].share;
		}
		stars.push_back(s);
	}
	std::sort(stars.begin(), stars.end(), [](const star &l, const star &r) { return l.magnitude < r.magnitude; });

	std::vector<std::uint8_t> out;
	put_u32(out, (std::uint32_t)stars.size());
	put_u32(out, (std::uint32_t)(CLASSES * MAGNITUDE_STEPS));
	for (int c = 0; c < CLASSES; c++)
		for (int m = 0; m < MAGNITUDE_STEPS; m++)
		{
			put_f32(out, classes[c].red);
			put_f32(out, classes[c].green);
			put_f32(out, classes[c].blue);
			put_f32(out, brightness_of(BRIGHTEST + (FAINTEST - BRIGHTEST) * ((float)m + 0.5f) / MAGNITUDE_STEPS));
		}
	// Unit directions held in 16 bits: -1 at 0, +1 at 65535.
	for (int i = 0; i < 3; i++)
		put_f32(out, -1.0f);
	for (int i = 0; i < 3; i++)
		put_f32(out, 2.0f / 65535.0f);
	for (const star &s : stars)
	{
		put_u16(out, to_u16(s.x));
		put_u16(out, to_u16(s.y));
		put_u16(out, to_u16(s.z));
		put_u16(out, (std::uint32_t)(s.stellar_class * MAGNITUDE_STEPS + magnitude_step(s.magnitude)));
	}
	return out;
}

namespace
{
void generate_stars(const generator_context &context)
{
	write_file_bytes(context.common_folder + "/3ddata/stars.bin", build_stars_file(context.seed, STARS));
}
}

FXGEN_REGISTER("stars", 22, generate_stars);
