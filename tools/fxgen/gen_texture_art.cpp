#include "tools/fxgen/gen_texture_art.h"
#include "tools/fxgen/generator.h"

#include <algorithm>
#include <cmath>

const char *art_family_names[NUM_ART_FAMILIES + 1] =
{
	"ART_FAMILY_GRASS", "ART_FAMILY_SAND", "ART_FAMILY_WATER", "ART_FAMILY_FOREST", "ART_FAMILY_FIELDS",
	"ART_FAMILY_CITY", "ART_FAMILY_ROAD", "ART_FAMILY_SKY", "ART_FAMILY_FIRE", "ART_FAMILY_SMOKE",
	"ART_FAMILY_MARKINGS", "ART_FAMILY_CAMOUFLAGE", "ART_FAMILY_METAL", "ART_FAMILY_LIGHTS", "ART_FAMILY_GLASS",
	"ART_FAMILY_RUBBER", "NUM_ART_FAMILIES",
};

const char *art_picture_names[NUM_ART_PICTURES + 1] =
{
	"ART_GRASS", "ART_SAND", "ART_SEA", "ART_RIVER", "ART_FOREST", "ART_FIELD", "ART_CITY", "ART_CONCRETE",
	"ART_ROAD", "ART_TRACK", "ART_ALTERED_LAND", "ART_SNOW", "ART_DETAIL", "ART_NOISE",
	"ART_CLOUDS", "ART_SUN", "ART_SUN_GLARE", "ART_MOON", "ART_RAIN", "ART_LIGHTNING_FLASH", "ART_LIGHTNING_BOLT",
	"ART_SMOKE_PUFF", "ART_SMOKE_TRAIL", "ART_FIRE_GLOW", "ART_EXPLOSION", "ART_FLASH", "ART_MUZZLE_FLASH_SIDE",
	"ART_MUZZLE_FLASH_FRONT", "ART_WAKE", "ART_TRACKS", "ART_DIGIT",
	"ART_WET_GLASS", "ART_WIPER_MASK",
	"ART_CAMOUFLAGE", "ART_METAL_PANEL", "ART_COCKPIT_PANEL", "ART_INSTRUMENT_DIAL", "ART_DISPLAY_SURFACE",
	"ART_TYRE", "ART_GLASS", "ART_LIGHT", "ART_BRICK_WALL", "ART_ROOF", "ART_WOOD", "ART_COCKPIT_SURFACE",
	"NUM_ART_PICTURES",
};

namespace {

const art_rgb family_keys[NUM_ART_FAMILIES][ART_RAMPS] =
{
	{{70, 125, 55}, {100, 145, 62}, {115, 98, 62}, {45, 85, 38}},         // grass, lush, earth, dark
	{{205, 185, 135}, {180, 160, 112}, {150, 128, 90}, {225, 215, 178}},  // sands
	{{22, 92, 112}, {34, 116, 146}, {215, 230, 235}, {12, 62, 84}},       // water, light water, foam, deep
	{{34, 78, 28}, {58, 100, 38}, {78, 64, 34}, {22, 48, 22}},            // canopy, light canopy, floor, shade
	{{235, 222, 92}, {122, 86, 50}, {152, 82, 56}, {104, 165, 72}},       // crops, ploughed, red soil, meadow
	{{158, 156, 150}, {112, 112, 114}, {168, 84, 62}, {68, 68, 74}},      // concrete, asphalt, roofs, shadow
	{{62, 62, 64}, {235, 235, 225}, {132, 112, 82}, {96, 86, 68}},        // asphalt, paint, dirt, ruts
	{{255, 255, 255}, {172, 176, 186}, {255, 236, 170}, {185, 205, 255}}, // white, grey, sun, blue-white
	{{255, 242, 190}, {255, 150, 40}, {205, 52, 12}, {64, 58, 52}},       // white heat, orange, red, soot
	{{210, 210, 210}, {128, 128, 128}, {86, 76, 64}, {255, 255, 255}},    // smoke, grey, dust, white
	{{242, 242, 242}, {22, 22, 22}, {242, 204, 44}, {204, 32, 32}},       // white, black, yellow, red
	{{92, 102, 58}, {112, 88, 58}, {172, 152, 112}, {122, 128, 128}},     // olive, brown, sand, grey
	{{132, 137, 142}, {46, 49, 54}, {86, 102, 96}, {24, 24, 24}},         // grey, dark, green-grey, black
	{{255, 62, 42}, {62, 255, 82}, {255, 255, 242}, {255, 182, 42}},      // red, green, white, amber
	{{182, 202, 212}, {142, 172, 192}, {232, 242, 252}, {92, 112, 122}},  // glass tints
	{{42, 42, 42}, {72, 72, 72}, {102, 96, 90}, {26, 26, 26}},            // rubber, worn, mud, black
};

std::uint32_t hash3(int x, int y, std::uint32_t seed)
{
	return hash_generator_cell(x, y, seed);
}

float random01(int x, int y, std::uint32_t seed)
{
	return (float)(hash3(x, y, seed) & 0xFFFFFF) / 16777216.0f;
}

float smooth(float t) { return t * t * (3.0f - 2.0f * t); }

// Value noise on a lattice of period cells, so that it tiles.
float lattice_noise(float x, float y, int period, std::uint32_t seed)
{
	int x0 = (int)std::floor(x), y0 = (int)std::floor(y);
	float fx = smooth(x - (float)x0), fy = smooth(y - (float)y0);
	auto at = [&](int xi, int yi) {
		xi = ((xi % period) + period) % period;
		yi = ((yi % period) + period) % period;
		return random01(xi, yi, seed);
	};
	float a = at(x0, y0), b = at(x0 + 1, y0), c = at(x0, y0 + 1), d = at(x0 + 1, y0 + 1);
	return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

// Tiling fractal noise over texture coordinates u, v in [0, 1): about 0..1.
float fbm(float u, float v, int period, int octaves, std::uint32_t seed)
{
	float sum = 0.0f, amplitude = 0.5f, total = 0.0f;
	for (int o = 0; o < octaves; o++)
	{
		sum += amplitude * lattice_noise(u * (float)period, v * (float)period, period, seed + (std::uint32_t)o * 101u);
		total += amplitude;
		amplitude *= 0.5f;
		period *= 2;
	}
	return sum / total;
}

float clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }

float smoothstep(float a, float b, float v) { return smooth(clamp01((v - a) / (b - a))); }

struct painter
{
	art_image &image;
	int n;
	void set(int x, int y, int ramp, float bright, float alpha = 1.0f)
	{
		std::size_t i = (std::size_t)y * n + x;
		image.ramp[i] = (std::uint8_t)ramp;
		image.shade[i] = (std::uint8_t)std::clamp((int)std::lround(clamp01(bright) * 63.0f), 1, 63);
		image.alpha[i] = (std::uint8_t)std::lround(clamp01(alpha) * 255.0f);
	}
	void clear(int x, int y)
	{
		std::size_t i = (std::size_t)y * n + x;
		image.ramp[i] = 0;
		image.shade[i] = 0;
		image.alpha[i] = 0;
	}
	// For textures drawn by adding them to the picture (sun, glare, lightning): the colour
	// itself fades with the alpha, to black where nothing shows.
	void glow(int x, int y, int ramp, float bright, float alpha)
	{
		float brightness = (0.2f + 1.1f * clamp01(bright)) * clamp01(alpha);
		float shade = (brightness - 0.2f) / 1.1f;
		if (shade * 63.0f < 0.5f)
			clear(x, y);
		else
			set(x, y, ramp, shade, alpha);
	}
	// Fire drawn by adding it to the picture (explosion flashes): a heat 0..1 picks white
	// heat, orange or red at the matching brightness, so the colour dies away to black
	// through red instead of stopping at a ramp's dimmest shade.
	void fire_glow(int x, int y, float heat, float alpha)
	{
		// lowest heat of each ramp and the luminance of its key colour
		static const struct { float from, luminance; } ramps[3] = {{0.7f, 240.0f}, {0.35f, 170.0f}, {0.0f, 94.0f}};
		heat = clamp01(heat);
		int ramp = 0;
		while (ramp < 2 && heat <= ramps[ramp].from)
			ramp++;
		const float brightness = heat * 260.0f / ramps[ramp].luminance;
		const float shade = (brightness - 0.2f) / 1.1f;
		if (brightness < 0.11f)
			clear(x, y);
		else
			set(x, y, ramp, shade, alpha);
	}
};

// The cockpit surfaces: a ramp of the metal family and the brightness that gives the
// 2D panels' paint, and the finish.
enum cockpit_finish
{
	FINISH_PANEL,     // sheets with seams and screws
	FINISH_BRUSHED,   // frame members: streaks along, a row of rivets
	FINISH_CRINKLE,   // anti-glare paint
	FINISH_TREAD,     // floor plate
};

struct cockpit_surface_look
{
	int ramp;
	float bright;
	int finish;
};

const cockpit_surface_look cockpit_surface_looks[NUM_ART_COCKPIT_SURFACES] =
{
	{0, 0.218f, FINISH_PANEL},      // Falxon panel (58, 60, 66)
	{1, 0.845f, FINISH_PANEL},      // console (52, 54, 60)
	{0, 0.31f, FINISH_BRUSHED},     // frame (72, 74, 80)
	{1, 0.364f, FINISH_CRINKLE},    // glareshield (28, 29, 33)
	{1, 0.6f, FINISH_PANEL},        // walls (40, 42, 47)
	{3, 0.8f, FINISH_TREAD},        // floor (26, 26, 28)
	{2, 0.47f, FINISH_PANEL},       // Drask panel (62, 74, 66)
	{2, 0.23f, FINISH_CRINKLE},     // coaming (40, 46, 42)
	{2, 0.29f, FINISH_BRUSHED},     // frame (44, 54, 48)
};

// One texel of a cockpit surface: the brightness relative to the paint's own.
float cockpit_surface_texel(int finish, int x, int y, int n, float u, float v, float grain, std::uint32_t seed)
{
	switch (finish)
	{
		case FINISH_PANEL:
		{
			const int sheet = n / 2, at_x = x % sheet, at_y = y % sheet;
			if (at_x == 0 || at_y == 0)
				return 0.55f;
			if (at_x == 1 || at_y == 1)
				return 1.15f;
			// a screw near each corner of the sheet, a slot across it
			const float sx = (float)std::min(at_x, sheet - at_x), sy = (float)std::min(at_y, sheet - at_y);
			const float d = std::hypot(sx - 5.0f, sy - 5.0f);
			if (d < 2.2f)
				return std::fabs(sx - 5.0f) < 0.6f ? 0.6f : 1.35f - 0.15f * d;
			return 0.94f + 0.12f * fbm(u, v, 4, 3, seed) + 0.05f * grain;
		}
		case FINISH_BRUSHED:
		{
			const float streak = 0.5f * random01(0, y, seed) + 0.5f * random01(0, y / 2, seed + 1u);
			const int pitch = n / 8;
			const float d = std::hypot((float)(x % pitch) - (float)pitch * 0.5f, (float)y - (float)n * 0.5f);
			if (d < 1.8f)
				return 1.3f;
			return 0.9f + 0.16f * streak + 0.04f * grain;
		}
		case FINISH_CRINKLE:
			return 0.8f + 0.35f * fbm(u, v, 32, 2, seed) + 0.08f * grain;
		default:
		{
			// raised bars in pairs at right angles
			const int cell = n / 8;
			const float cu = ((float)(x % cell) + 0.5f) / (float)cell * 2.0f - 1.0f, cv = ((float)(y % cell) + 0.5f) / (float)cell * 2.0f - 1.0f;
			const float s = ((x / cell + y / cell) % 2) ? 1.0f : -1.0f;
			const float across = std::fabs(cu * 0.7071f + s * cv * 0.7071f), along = std::fabs(cu * 0.7071f - s * cv * 0.7071f);
			if (across < 0.2f && along < 0.62f)
				return 1.25f;
			return 0.85f + 0.1f * fbm(u, v, 8, 2, seed) + 0.05f * grain;
		}
	}
}

// Distance from the centre in units of the half size.
float radius_at(int x, int y, int n)
{
	float c = (float)n * 0.5f - 0.5f;
	return std::hypot((float)x - c, (float)y - c) / ((float)n * 0.5f);
}

// 5 x 7 digits, top row first, bit 4 leftmost.
const std::uint8_t digit_rows[10][7] =
{
	{0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}, {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},
	{0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}, {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},
	{0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}, {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},
	{0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}, {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},
	{0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}, {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C},
};

void draw_picture(int picture, int variant, std::uint32_t seed, painter &p)
{
	const int n = p.n;
	for (int y = 0; y < n; y++)
	{
		for (int x = 0; x < n; x++)
		{
			const float u = ((float)x + 0.5f) / (float)n, v = ((float)y + 0.5f) / (float)n;
			const float r = radius_at(x, y, n);
			const float grain = random01(x, y, seed + 7u);
			switch (picture)
			{
				case ART_GRASS:
				{
					// meadow: lush and darker greens, a little bare earth in small specks
					float patch = fbm(u, v, 4, 3, seed);
					float detail = fbm(u, v, 16, 3, seed + 1u);
					int ramp = patch > 0.56f ? 1 : patch < 0.34f ? 3 : 0;
					if (detail > 0.74f && grain > 0.6f)
						ramp = 2;
					p.set(x, y, ramp, 0.5f + 0.3f * detail + 0.1f * grain);
					break;
				}
				case ART_SAND:
				{
					float ripple = 0.5f + 0.5f * std::sin((v * 12.0f + fbm(u, v, 4, 2, seed) * 3.0f) * 6.2831853f);
					float detail = fbm(u, v, 16, 3, seed + 1u);
					p.set(x, y, detail > 0.62f ? 3 : 0, 0.5f + 0.12f * ripple + 0.2f * detail + 0.08f * grain);
					break;
				}
				case ART_SEA:
				case ART_RIVER:
				{
					float waves = fbm(u, v, picture == ART_SEA ? 8 : 4, 4, seed);
					float crest = 0.5f + 0.5f * std::sin((u * 6.0f + v * 3.0f + waves * 2.0f) * 6.2831853f);
					int ramp = waves > 0.6f ? 1 : waves < 0.38f ? 3 : 0;
					if (picture == ART_SEA && crest > 0.97f && waves > 0.55f)
						ramp = 2;
					p.set(x, y, ramp, 0.5f + 0.25f * waves + 0.1f * crest);
					break;
				}
				case ART_FOREST:
				{
					float crowns = fbm(u, v, 16, 2, seed);
					float fine = fbm(u, v, 32, 2, seed + 3u);
					int ramp = crowns > 0.6f ? 1 : crowns < 0.35f ? 3 : 0;
					if (variant && crowns < 0.3f)
						ramp = 2;
					p.set(x, y, ramp, 0.35f + 0.5f * crowns * fine + 0.1f * grain);
					break;
				}
				case ART_FIELD:
				{
					float furrow = 0.5f + 0.5f * std::sin(v * 24.0f * 6.2831853f);
					float patch = fbm(u, v, 4, 3, seed);
					p.set(x, y, variant & 3, 0.45f + 0.12f * furrow + 0.25f * patch + 0.06f * grain);
					break;
				}
				case ART_CITY:
				{
					// blocks between streets; the layout changes with the variant
					int blocks = 4 + (variant % 3) * 2;
					float bu = u * (float)blocks, bv = v * (float)blocks;
					int cx = (int)bu, cy = (int)bv;
					float fu = bu - (float)cx, fv = bv - (float)cy;
					float street = 0.12f;
					if (fu < street || fv < street)
						p.set(x, y, 1, 0.45f + 0.1f * grain);
					else
					{
						float kind = random01(cx, cy, seed);
						int sub = (int)(fu * 3.0f) + 3 * (int)(fv * 3.0f);
						float roof = random01(cx * 8 + sub, cy, seed + 5u);
						bool edge = fu < street + 0.03f || fv < street + 0.03f;
						if (kind < 0.12f)
							p.set(x, y, 3, 0.3f + 0.2f * grain);                       // yard in shadow
						else
							p.set(x, y, roof < 0.45f ? 2 : 0, (edge ? 0.35f : 0.55f) + 0.25f * roof + 0.05f * grain);
					}
					break;
				}
				case ART_CONCRETE:
				{
					bool joint = (x % (n / 4)) == 0 || (y % (n / 4)) == 0;
					float stain = fbm(u, v, 8, 3, seed);
					p.set(x, y, joint ? 3 : 0, joint ? 0.4f : 0.5f + 0.2f * stain + 0.08f * grain);
					break;
				}
				case ART_ROAD:
				{
					float edge = std::fabs(u - 0.5f);
					bool centre = edge < 0.02f && std::fmod(v * 4.0f, 1.0f) < 0.5f;
					bool side = edge > 0.44f && edge < 0.47f;
					if (centre || side)
						p.set(x, y, 1, 0.7f + 0.1f * grain);
					else
						p.set(x, y, 0, 0.5f + 0.15f * fbm(u, v, 8, 3, seed) + 0.1f * grain);
					break;
				}
				case ART_TRACK:
				{
					float edge = std::fabs(u - 0.5f);
					bool rut = (edge > 0.16f && edge < 0.26f);
					p.set(x, y, rut ? 3 : 2, 0.45f + 0.25f * fbm(u, v, 8, 3, seed) + 0.1f * grain);
					break;
				}
				case ART_ALTERED_LAND:
				{
					float earth = fbm(u, v, 4, 4, seed);
					float crater = fbm(u, v, 8, 2, seed + 9u);
					int ramp = variant == 1 ? (earth > 0.5f ? 0 : 2) : (earth > 0.55f ? 2 : 0);
					if (crater > 0.72f)
						ramp = 3;
					p.set(x, y, ramp, 0.4f + 0.35f * earth + 0.1f * grain);
					break;
				}
				case ART_DETAIL:
				{
					// grain close up: light enough not to grey the ground it lies on
					float d = fbm(u, v, 16 << (variant & 1), 3, seed);
					p.set(x, y, 1, 0.35f + 0.5f * d, 0.06f + 0.26f * d);
					break;
				}
				case ART_SNOW:
				{
					// drifts in white, blue shadows in the hollows, rock showing through
					float drift = fbm(u, v, 4, 4, seed);
					float fine = fbm(u, v, 16, 2, seed + 3u);
					int ramp = drift < 0.3f ? 3 : 0;
					if (fine > 0.82f && drift < 0.4f)
						ramp = 1;
					p.set(x, y, ramp, 0.8f + 0.16f * drift + 0.04f * grain);
					break;
				}
				case ART_NOISE:
					p.set(x, y, 0, 0.2f + 0.8f * grain);
					break;
				case ART_CLOUDS:
				{
					// more cover and greyer in rain
					static const float cover[4] = {0.5f, 0.15f, 0.3f, 0.25f};
					float c = clamp01((fbm(u, v, 8, 4, seed) - 0.5f) * 2.5f + 0.5f);
					float density = smoothstep(cover[variant & 3], cover[variant & 3] + 0.3f, c);
					int ramp = variant == 1 || variant == 2 ? 1 : 0;
					p.set(x, y, ramp, 0.55f + 0.4f * (1.0f - density * 0.5f) * c, density);
					break;
				}
				case ART_SUN:
				{
					// the square is many times the sun: a small hot core in a soft corona
					const float core = r < 0.12f ? 1.0f : smoothstep(0.2f, 0.12f, r);
					const float corona = clamp01(1.0f - r) * clamp01(1.0f - r) * clamp01(1.0f - r) * 0.6f;
					p.glow(x, y, 2, 1.0f - 0.2f * r, std::max(core, corona));
					break;
				}
				case ART_SUN_GLARE:
					p.glow(x, y, 2, 0.8f, clamp01(1.0f - r) * clamp01(1.0f - r) * 0.8f);
					break;
				case ART_MOON:
					if (r > 0.95f)
						p.clear(x, y);
					else
						p.set(x, y, 1, 0.55f + 0.35f * fbm(u, v, 4, 3, seed) - (fbm(u, v, 8, 1, seed + 2u) > 0.7f ? 0.2f : 0.0f));
					break;
				case ART_RAIN:
				{
					int column = x / 4;
					float offset = random01(column, 0, seed);
					float streak = std::fmod(v + offset, 1.0f);
					bool on = (x % 4) == 0 && random01(column, 1, seed) > 0.3f && streak < 0.35f;
					p.set(x, y, 0, 0.9f, on ? 0.9f * (1.0f - streak / 0.35f) : 0.0f);
					break;
				}
				case ART_LIGHTNING_FLASH:
					p.glow(x, y, 3, 0.95f, clamp01(1.0f - r) * clamp01(1.0f - r));
					break;
				case ART_LIGHTNING_BOLT:
				{
					// a jagged stroke from top to bottom, its path different per frame
					float path = 0.5f + 0.3f * (fbm(0.5f, v, 4, 3, seed + (std::uint32_t)variant * 31u) - 0.5f) * 2.0f;
					float d = std::fabs(u - path) * (float)n;
					p.glow(x, y, 3, 1.0f, d < 1.0f ? 1.0f : clamp01(1.0f - (d - 1.0f) / 4.0f) * 0.6f);
					break;
				}
				case ART_SMOKE_PUFF:
				{
					float billow = fbm(u, v, 4, 4, seed + (std::uint32_t)variant * 17u);
					float edge = 0.7f + 0.25f * billow;
					float a = smoothstep(edge, edge - 0.35f, r) * (0.55f + 0.45f * billow);
					p.set(x, y, 0, 0.5f + 0.45f * billow, a);
					break;
				}
				case ART_SMOKE_TRAIL:
				{
					float across = std::fabs(v - 0.5f) * 2.0f;
					float billow = fbm(u, v, 4, 4, seed);
					p.set(x, y, 0, 0.55f + 0.4f * billow, smoothstep(0.9f, 0.3f, across + 0.3f * (billow - 0.5f)));
					break;
				}
				case ART_FIRE_GLOW:
					p.set(x, y, r < 0.25f ? 0 : 1, 0.95f - 0.3f * r, clamp01(1.0f - r));
					break;
				case ART_EXPLOSION:
				{
					// a fireball that grows, then darkens to smoke
					float t = (float)variant / 6.0f;
					float billow = fbm(u, v, 4, 4, seed + (std::uint32_t)variant);
					float size = 0.45f + 0.45f * t + 0.15f * (billow - 0.5f);
					float heat = clamp01(1.0f - r / size) * (1.0f - 0.6f * t) + 0.3f * billow - 0.15f;
					const float body = smoothstep(size, size * 0.75f, r);
					// added to the screen too: outside the ball nothing may show, not even soot
					p.fire_glow(x, y, body * (0.3f + 0.7f * clamp01(heat)), body);
					break;
				}
				case ART_FLASH:
				{
					float angle = std::atan2((float)y - (float)n * 0.5f, (float)x - (float)n * 0.5f);
					float rays = std::pow(std::fabs(std::cos(angle * (float)(2 + variant))), 8.0f);
					// a round glow, faint rays in it; dark where clear too, as it is added to
					// the screen, and gone before the square's edge
					float fall = clamp01(1.0f - r / 0.95f);
					float a = fall * fall * (0.8f + 0.2f * rays) + 0.4f * clamp01(1.0f - r * 3.0f);
					p.fire_glow(x, y, a, clamp01(a * 1.5f));
					break;
				}
				case ART_MUZZLE_FLASH_SIDE:
				{
					// a flame cone leaving the muzzle at the left edge
					float len = 0.75f + 0.2f * (float)(variant % 3) / 2.0f;
					float along = u / len;
					float half = 0.08f + 0.3f * along;
					float flicker = fbm(u, v, 8, 2, seed + (std::uint32_t)variant * 13u);
					float across = std::fabs(v - 0.5f) / half;
					float a = along < 1.0f ? smoothstep(1.0f, 0.5f, across + 0.4f * flicker) * (1.0f - along) : 0.0f;
					p.set(x, y, across < 0.4f ? 0 : 1, 0.9f, clamp01(a * 1.6f));
					break;
				}
				case ART_MUZZLE_FLASH_FRONT:
				{
					float angle = std::atan2((float)y - (float)n * 0.5f, (float)x - (float)n * 0.5f);
					float star = std::pow(std::fabs(std::cos(angle * 2.0f + (float)variant)), 4.0f);
					float a = clamp01(1.0f - r / (0.35f + 0.6f * star));
					p.set(x, y, r < 0.25f ? 0 : 1, 0.95f, a);
					break;
				}
				case ART_WAKE:
				{
					float foam = fbm(u, v, 8, 4, seed);
					p.set(x, y, 3, 0.7f + 0.3f * foam, smoothstep(0.35f, 0.7f, foam));
					break;
				}
				case ART_TRACKS:
				{
					// tread bars that move a third of a link per frame
					int link = n / 4;
					int phase = (y + variant * link / 3) % link;
					bool bar = phase < link / 3;
					bool guide = std::fabs(u - 0.5f) < 0.06f;
					p.set(x, y, guide ? 2 : bar ? 1 : 0, (bar ? 0.6f : 0.35f) + 0.1f * grain);
					break;
				}
				case ART_DIGIT:
				{
					int digit = variant % 10;
					int colour_ramp = (variant / 10) % 4;
					int gx = (x * 8) / n - 1, gy = (y * 9) / n - 1;   // 5 x 7 in an 8 x 9 grid, a margin around
					bool on = gx >= 0 && gx < 5 && gy >= 0 && gy < 7 && (digit_rows[digit][gy] >> (4 - gx)) & 1;
					if (on)
						p.set(x, y, colour_ramp, 0.72f);
					else
						p.clear(x, y);
					break;
				}
				case ART_WET_GLASS:
				{
					// drops: a few small beads on clear glass, faint at the rim with a bright
					// point of light, so that the world shows through them; the glass is
					// magnified several times across the canopy, so a bead is a texel or two
					int cell = 11;
					int cx = x / cell, cy = y / cell;
					float dx = (float)(x % cell) - (1.5f + random01(cx, cy, seed) * (float)(cell - 3));
					float dy = (float)(y % cell) - (1.5f + random01(cx, cy, seed + 1u) * (float)(cell - 3));
					float size = 0.6f + 0.9f * random01(cx, cy, seed + 2u);
					float d = std::hypot(dx, dy) / size;
					if (d < 1.0f && random01(cx, cy, seed + 3u) > 0.55f)
						p.set(x, y, d < 0.35f ? 2 : 0, 0.95f - 0.25f * d, 0.45f - 0.25f * d);
					else
						p.clear(x, y);
					break;
				}
				case ART_WIPER_MASK:
				{
					// clear (index 0) where the blade sweeps: an arc about a pivot below the glass
					float pivot_x = variant == 3 ? 0.75f : variant == 2 ? 0.25f : 0.5f;
					float d = std::hypot(u - pivot_x, v - 1.1f);
					bool swept = d > 0.35f && d < 1.05f && v < 1.0f;
					if (swept)
						p.clear(x, y);
					else
						p.set(x, y, 0, 0.7f);
					break;
				}
				case ART_CAMOUFLAGE:
				{
					float blot = fbm(u, v, 4, 3, seed);
					int ramp = blot > 0.58f ? 1 : blot < 0.4f ? ((variant & 1) ? 2 : 3) : 0;
					p.set(x, y, ramp, 0.55f + 0.15f * fbm(u, v, 16, 2, seed + 4u) + 0.05f * grain);
					break;
				}
				case ART_METAL_PANEL:
				{
					int panel = n / 2;
					bool seam = x % panel == 0 || y % panel == 0;
					bool rivet = (x % panel == 3 || y % panel == 3) && ((x + y) % 4 == 0);
					p.set(x, y, seam ? 1 : 0, seam ? 0.3f : rivet ? 0.8f : 0.55f + 0.1f * fbm(u, v, 8, 2, seed) + 0.04f * grain);
					break;
				}
				case ART_COCKPIT_PANEL:
				{
					// dark panel with round gauges and switches
					int cell = n / 4;
					float cu = (float)(x % cell) - (float)cell * 0.5f, cv = (float)(y % cell) - (float)cell * 0.5f;
					float d = std::hypot(cu, cv) / ((float)cell * 0.5f);
					int which = (int)(random01(x / cell, y / cell, seed) * 3.0f);
					if (which == 0 && d < 0.8f)
						p.set(x, y, d > 0.7f ? 0 : 3, d > 0.7f ? 0.6f : 0.2f);
					else if (which == 1 && std::fabs(cu) < 1.5f && std::fabs(cv) < (float)cell * 0.3f)
						p.set(x, y, 0, 0.85f);
					else
						p.set(x, y, 1, 0.45f + 0.06f * grain);
					break;
				}
				case ART_INSTRUMENT_DIAL:
				{
					float angle = std::atan2((float)y - (float)n * 0.5f, (float)x - (float)n * 0.5f);
					bool tick = r > 0.72f && r < 0.85f && std::fmod(angle / 6.2831853f * 12.0f + 12.0f, 1.0f) < 0.12f;
					if (r > 0.95f)
						p.set(x, y, 1, 0.5f);
					else
						p.set(x, y, tick ? 0 : 3, tick ? 1.0f : 0.2f);
					break;
				}
				case ART_DISPLAY_SURFACE:
				{
					bool grid = x % (n / 8) == 0 || y % (n / 8) == 0;
					p.set(x, y, grid ? 2 : 3, grid ? 0.5f : 0.25f + 0.05f * grain);
					break;
				}
				case ART_TYRE:
				{
					bool tread = (y / (n / 16)) % 2 == 0 && std::fabs(u - 0.5f) < 0.4f;
					p.set(x, y, tread ? 1 : 0, 0.45f + 0.1f * grain);
					break;
				}
				case ART_GLASS:
					p.set(x, y, variant & 3, 0.75f + 0.2f * (1.0f - v), 0.35f + 0.15f * u);
					break;
				case ART_LIGHT:
					p.set(x, y, variant & 3, 1.0f, clamp01(1.0f - r) * clamp01(1.2f - r));
					break;
				case ART_BRICK_WALL:
				{
					int row = y / (n / 16);
					int brick = (x + (row % 2) * (n / 16)) / (n / 8);
					bool mortar = y % (n / 16) == 0 || (x + (row % 2) * (n / 16)) % (n / 8) == 0;
					p.set(x, y, mortar ? 0 : 2, mortar ? 0.6f : 0.45f + 0.15f * random01(brick, row, seed) + 0.05f * grain);
					break;
				}
				case ART_ROOF:
				{
					bool ridge = (y % (n / 8)) < 2;
					p.set(x, y, 2, (ridge ? 0.35f : 0.55f) + 0.1f * fbm(u, v, 8, 2, seed) + 0.05f * grain);
					break;
				}
				case ART_WOOD:
				{
					float ring = 0.5f + 0.5f * std::sin((u * 10.0f + 2.0f * fbm(u, v, 4, 3, seed)) * 6.2831853f);
					p.set(x, y, 1, 0.4f + 0.25f * ring + 0.05f * grain);
					break;
				}
				case ART_COCKPIT_SURFACE:
				{
					const cockpit_surface_look &look = cockpit_surface_looks[(variant % NUM_ART_COCKPIT_SURFACES + NUM_ART_COCKPIT_SURFACES) % NUM_ART_COCKPIT_SURFACES];
					p.set(x, y, look.ramp, look.bright * cockpit_surface_texel(look.finish, x, y, n, u, v, grain, seed));
					break;
				}
				default:
					p.set(x, y, 0, 0.5f);
					break;
			}
		}
	}
}

}  // namespace

void make_art_palette(int family, art_rgb palette[256])
{
	for (int ramp = 0; ramp < ART_RAMPS; ramp++)
	{
		const art_rgb key = family_keys[family][ramp];
		for (int s = 0; s < ART_SHADES; s++)
		{
			float f = 0.2f + 1.1f * (float)s / 63.0f;
			auto scale = [f](int c) { return (std::uint8_t)std::min(255, (int)((float)c * f)); };
			palette[ramp * ART_SHADES + s] = {scale(key.red), scale(key.green), scale(key.blue)};
		}
	}
	palette[0] = {0, 0, 0};
}

void draw_art_picture(int picture, int variant, std::uint32_t seed, art_image &image)
{
	painter p{image, image.size};
	draw_picture(picture, variant, seed, p);
}

art_image shrink_art_image(const art_image &image)
{
	int n = image.size / 2;
	art_image out(n);
	for (int y = 0; y < n; y++)
	{
		for (int x = 0; x < n; x++)
		{
			std::size_t at[4];
			for (int k = 0; k < 4; k++)
				at[k] = (std::size_t)(y * 2 + k / 2) * image.size + (std::size_t)(x * 2 + k % 2);
			int counts[ART_RAMPS] = {};
			for (std::size_t i : at)
				counts[image.ramp[i]]++;
			int ramp = (int)(std::max_element(counts, counts + ART_RAMPS) - counts);
			int shade = 0, alpha = 0;
			for (std::size_t i : at)
			{
				if (image.ramp[i] == ramp)
					shade += image.shade[i];
				alpha += image.alpha[i];
			}
			std::size_t o = (std::size_t)y * n + x;
			out.ramp[o] = (std::uint8_t)ramp;
			out.shade[o] = (std::uint8_t)(shade / counts[ramp]);
			out.alpha[o] = (std::uint8_t)(alpha / 4);
		}
	}
	return out;
}
