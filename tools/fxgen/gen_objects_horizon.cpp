// The sky: the dome object HORIZON and its 28 images, one per weather and time of day.
//
// The dome is a sphere of rings round the eye, denser near the horizon where the sky's
// colours change fastest, faces turned inward, smooth and untextured (the horizon draws
// nothing else). An image's columns run round the dome by heading from +z toward +x,
// its rows up from the horizon (row 0, stored first: also every point below the eye and
// the fog colour) to the top of the dome, which is reached at the top row.
//
// The skies follow the sun of the game's day: it rises in the east (heading 1.22 in dry
// weather, 1.57 otherwise) at 6am, stands high at noon, is low in the west at the
// "3pm" key (17:00), sets at "6pm" (19:30); "9pm" (22:00) keeps a last glow in the west
// and "12am" is night. Rain and snow grey the sky and hide the glow.

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/graphics/tga.h"
#include "tools/fxgen/gen_objects.h"
#include "tools/fxgen/generator.h"

namespace {

constexpr float pi = 3.14159265f;
constexpr float DOME_RADIUS = 100.0f;
constexpr int DOME_SEGMENTS = 32;

}  // namespace

void generate_horizon_object(object_set &set)
{
	model_mesh m;
	const int style = m.add_style(make_style(255, 255, 255, SURFACE_FLAG_SMOOTH));
	// ring elevations in degrees, top to bottom; the top point and the bottom point close it
	const float rings[] = {75.0f, 55.0f, 38.0f, 24.0f, 14.0f, 7.0f, 2.5f, 0.0f, -4.0f, -15.0f, -40.0f, -70.0f};
	const int ring_count = (int)(sizeof rings / sizeof rings[0]);
	const int top = m.add_point({0.0f, DOME_RADIUS, 0.0f});
	std::vector<int> first(ring_count);
	for (int r = 0; r < ring_count; r++)
	{
		const float e = rings[r] * pi / 180.0f;
		first[r] = (int)m.points.size();
		for (int s = 0; s < DOME_SEGMENTS; s++)
		{
			const float h = 2.0f * pi * (float)s / (float)DOME_SEGMENTS;
			m.add_point({DOME_RADIUS * std::cos(e) * std::sin(h), DOME_RADIUS * std::sin(e), DOME_RADIUS * std::cos(e) * std::cos(h)});
		}
	}
	const int bottom = m.add_point({0.0f, -DOME_RADIUS, 0.0f});
	auto at = [&](int r, int s) { return first[r] + s % DOME_SEGMENTS; };
	// clockwise seen from the eye inside
	for (int s = 0; s < DOME_SEGMENTS; s++)
		m.add_face({top, at(0, s + 1), at(0, s)}, style);
	for (int r = 0; r + 1 < ring_count; r++)
		for (int s = 0; s < DOME_SEGMENTS; s++)
			m.add_face({at(r, s), at(r, s + 1), at(r + 1, s + 1), at(r + 1, s)}, style);
	for (int s = 0; s < DOME_SEGMENTS; s++)
		m.add_face({at(ring_count - 1, s), at(ring_count - 1, s + 1), bottom}, style);

	model_scene scene = make_scene(OBJECT_3D_HORIZON, set.add_object(m, "HORIZON", false));
	set.add_scene(scene);
}

namespace {

struct rgb
{
	float r, g, b;
};

rgb mix(rgb a, rgb b, float f)
{
	return {a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f};
}

rgb scaled(rgb a, float f)
{
	return {a.r * f, a.g * f, a.b * f};
}

float luminance(rgb c)
{
	return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
}

// One time of day in clear weather.
struct sky_time
{
	const char *name;
	rgb zenith, horizon;   // the sky overhead and along the horizon, away from the sun
	rgb glow;              // added round the sun (or where it went down)
	float sun_elevation;   // radians, of the glow's centre
	bool west;             // the glow is opposite the rising sun
	float glow_strength;
	float glow_width;      // radians
};

const sky_time sky_times[] = {
	{"6am", {60, 80, 136}, {164, 142, 152}, {255, 150, 60}, 0.0f, false, 1.0f, 0.85f},
	{"9am", {58, 112, 196}, {172, 196, 224}, {255, 244, 214}, 0.78f, false, 0.55f, 0.45f},
	{"12pm", {46, 100, 196}, {176, 204, 232}, {255, 255, 240}, 1.45f, false, 0.3f, 0.35f},
	{"3pm", {60, 102, 186}, {200, 198, 206}, {255, 214, 160}, 0.6f, true, 0.6f, 0.6f},
	{"6pm", {44, 52, 104}, {156, 112, 118}, {255, 92, 36}, 0.0f, true, 1.0f, 1.0f},
	{"9pm", {10, 14, 38}, {38, 38, 68}, {96, 44, 64}, -0.1f, true, 0.6f, 0.8f},
	{"12am", {4, 7, 20}, {18, 24, 40}, {0, 0, 0}, 0.0f, false, 0.0f, 1.0f},
};

// How a weather changes the clear sky: toward a grey of the sky's own brightness.
struct sky_weather
{
	const char *name;
	float sun_heading;
	rgb grey;          // the overcast's tint
	float cover;       // 0 clear .. 1 all grey
	float brightness;  // of the grey against the clear sky's
};

const sky_weather sky_weathers[] = {
	{"dry", 1.22173f, {1.0f, 1.0f, 1.0f}, 0.0f, 1.0f},
	{"lr", 1.5708f, {0.94f, 0.98f, 1.06f}, 0.55f, 0.92f},
	{"hr", 1.5708f, {0.92f, 0.96f, 1.04f}, 0.85f, 0.7f},
	{"snow", 1.5708f, {1.02f, 1.02f, 1.06f}, 0.75f, 1.12f},
};

std::uint8_t channel(float v)
{
	return (std::uint8_t)std::clamp((int)(v + 0.5f), 0, 255);
}

// The angle between two directions given by heading and elevation.
float angle_between(float h1, float e1, float h2, float e2)
{
	const float c = std::sin(e1) * std::sin(e2) + std::cos(e1) * std::cos(e2) * std::cos(h1 - h2);
	return std::acos(std::clamp(c, -1.0f, 1.0f));
}

rgb sky_colour(const sky_time &t, const sky_weather &w, float heading, float elevation)
{
	// the gradient: the horizon colour rises quickly into the zenith colour
	const float up = std::clamp(elevation / (0.5f * pi), 0.0f, 1.0f);
	rgb c = mix(t.horizon, t.zenith, std::pow(up, 0.55f));

	// the glow round the sun, flattened along the horizon when the sun is low
	const float sun_heading = t.west ? w.sun_heading + pi : w.sun_heading;
	const float a = angle_between(heading, elevation, sun_heading, std::max(t.sun_elevation, 0.0f));
	float glow = t.glow_strength * std::exp(-(a * a) / (t.glow_width * t.glow_width));
	if (t.sun_elevation < 0.3f)
		glow *= std::clamp(1.0f - elevation / 0.9f, 0.0f, 1.0f);
	glow *= 1.0f - w.cover;
	c = mix(c, t.glow, std::clamp(glow, 0.0f, 1.0f) * 0.85f);

	// the overcast: a grey as bright as the sky would have been, a little lighter low down
	const float l = luminance(c) * w.brightness * (1.0f + 0.12f * (1.0f - up));
	const rgb grey = {l * w.grey.r, l * w.grey.g, l * w.grey.b};
	return mix(c, grey, w.cover);
}

// 24-bit, stored from the horizon row up; row 0 is one colour: the fog's.
std::vector<std::uint8_t> sky_image(const sky_time &t, const sky_weather &w, int width, int height)
{
	std::vector<std::uint8_t> file(TGA_HEADER_SIZE);
	write_tga_header(file.data(), 0, 2, 0, width, height, 24, 0);
	// the horizon row: the mean of the horizon all round, so that fogged ground meets the sky evenly
	rgb horizon = {0, 0, 0};
	for (int k = 0; k < 16; k++)
	{
		const rgb s = sky_colour(t, w, 2.0f * pi * (float)k / 16.0f, 0.0f);
		horizon = {horizon.r + s.r, horizon.g + s.g, horizon.b + s.b};
	}
	horizon = scaled(horizon, 1.0f / 16.0f);
	for (int row = 0; row < height; row++)
	{
		// the row's elevation: rows are the dome's heights over its radius
		const float elevation = std::asin(std::clamp((float)row / (float)(height - 1), 0.0f, 1.0f));
		for (int column = 0; column < width; column++)
		{
			const float heading = 2.0f * pi * (float)column / (float)(width - 1);
			const rgb c = row == 0 ? horizon : sky_colour(t, w, heading, elevation);
			file.push_back(channel(c.b));
			file.push_back(channel(c.g));
			file.push_back(channel(c.r));
		}
	}
	return file;
}

void generate_horizon_images(const generator_context &context)
{
	const std::string folder = context.common_folder + "/3ddata/horizon/";
	for (const sky_weather &w : sky_weathers)
		for (const sky_time &t : sky_times)
			write_file_bytes(folder + w.name + t.name + ".tga", sky_image(t, w, 128, 64));
}

}  // namespace

FXGEN_REGISTER("horizon", 31, generate_horizon_images);
