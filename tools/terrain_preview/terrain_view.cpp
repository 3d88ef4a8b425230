/*
 * Runs the engine's 3D drawing into 16-bit colour and depth arrays owned by a terrain_view, and
 * writes pictures as PNG files. open_terrain_view must succeed before a frame is drawn; a frame
 * then goes through begin, insert, scene and end, the order draw_terrain_view follows. The device
 * reaches the arrays through give_target and the single target_view pointer, so one view can be
 * open at a time and it must stay in place until it is closed. The PNG writer needs no device and
 * takes any RGB bytes.
 */
#include "tools/terrain_preview/terrain_view.h"

#include <cmath>
#include <cstdio>

#include "engine/3d/3d_clip.h"
#include "engine/3d/3d_frame.h"
#include "engine/3d/3d_scene.h"
#include "engine/d3d/d3d.h"
#include "engine/d3d/d3d_translucent.h"
#include "engine/d3d/d3d_vertex.h"
#include "engine/graphics/textures.h"
#include "engine/maths/maths.h"
#include "engine/terrain/terrain.h"

namespace {

// Borrowed, not owned; null when no view is open.
terrain_view *target_view;

// Hands out pointers into the view's vectors, which must not be resized while the device uses
// them. Pitches are in bytes: 640 pixels of 16 bits make 1280.
bool give_target(raster_target *t)
{
	if (!target_view)
		return false;
	terrain_view &v = *target_view;
	*t = {v.colour.data(), v.width * 2, v.depth.data(), v.width * 2, v.width, v.height};
	return true;
}

// High byte first, as PNG stores its numbers.
void put32(std::vector<unsigned char> &out, std::uint32_t v)
{
	out.insert(out.end(), {(unsigned char)(v >> 24), (unsigned char)(v >> 16), (unsigned char)(v >> 8), (unsigned char)v});
}

// The length counts the data alone, while the checksum covers the type and the data; start is
// therefore taken after the length is written.
void chunk(std::vector<unsigned char> &file, const char *type, const std::vector<unsigned char> &data)
{
	put32(file, (std::uint32_t)data.size());
	const std::size_t start = file.size();
	file.insert(file.end(), type, type + 4);
	file.insert(file.end(), data.begin(), data.end());
	std::uint32_t crc = 0xffffffffu;
	for (std::size_t i = start; i < file.size(); i++)
	{
		crc ^= file[i];
		for (int k = 0; k < 8; k++)
			crc = crc & 1 ? (crc >> 1) ^ 0xedb88320u : crc >> 1;
	}
	put32(file, ~crc);
}

}  // namespace

// PNG, stored without compression: small code, big files.
bool write_rgb_png(const std::string &path, int width, int height, const std::vector<std::uint8_t> &rgb)
{
	std::vector<unsigned char> raw;
	for (int y = 0; y < height; y++)
	{
		// Each row begins with a filter byte, 0 for none, so a 2 x 2 picture makes 2 * (1 + 6) =
		// 14 raw bytes.
		raw.push_back(0);
		raw.insert(raw.end(), rgb.begin() + (std::ptrdiff_t)y * width * 3, rgb.begin() + (std::ptrdiff_t)(y + 1) * width * 3);
	}
	std::vector<unsigned char> z = {0x78, 0x01};
	for (std::size_t at = 0; at < raw.size();)
	{
		// A stored block holds at most 65535 bytes, so 70000 bytes become blocks of 65535 and
		// 4465. Only the last carries the final flag.
		const std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
		z.push_back(at + n == raw.size() ? 1 : 0);
		// The length goes low byte first, followed by its complement.
		z.insert(z.end(), {(unsigned char)n, (unsigned char)(n >> 8), (unsigned char)~n, (unsigned char)(~n >> 8)});
		z.insert(z.end(), raw.begin() + (std::ptrdiff_t)at, raw.begin() + (std::ptrdiff_t)(at + n));
		at += n;
	}
	// The Adler-32 sum is taken over the raw rows, without the block headers.
	std::uint32_t a = 1, b = 0;
	for (unsigned char c : raw)
	{
		a = (a + c) % 65521;
		b = (b + a) % 65521;
	}
	put32(z, b << 16 | a);
	std::vector<unsigned char> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
	std::vector<unsigned char> header;
	put32(header, (std::uint32_t)width);
	put32(header, (std::uint32_t)height);
	// Eight bits per channel, RGB colour, no interlacing.
	header.insert(header.end(), {8, 2, 0, 0, 0});
	chunk(file, "IHDR", header);
	chunk(file, "IDAT", z);
	chunk(file, "IEND", {});
	FILE *f = std::fopen(path.c_str(), "wb");
	if (!f)
		return false;
	const bool written = std::fwrite(file.data(), 1, file.size(), f) == file.size();
	// fclose comes first in the test so that the file is closed even after a short write, and a
	// failure while flushing also counts.
	return std::fclose(f) == 0 && written;
}

bool open_terrain_view(terrain_view &view, int width, int height)
{
	view.width = width;
	view.height = height;
	view.colour.assign((std::size_t)width * height, 0);
	view.depth.assign((std::size_t)width * height, 0xffff);
	// Set before the device is created, so give_target can answer from then on.
	target_view = &view;
	initialise_maths();
	set_d3d_render_target_function(give_target);
	if (!create_d3d_device())
		return false;
	create_d3d_vertex_buffers();
	reset_translucent_polygon_buffers();
	if (!initialise_hardware_textures() || !load_system_textures("..\\common\\3ddata\\textures.bin"))
		return false;
	initialise_terrain_3d();

	environment_3d *e = create_3d_environment();
	view.environment = e;
	get_identity_matrix3x3(view.eye.attitude);
	set_3d_environment_viewpoint(e, &view.eye);
	set_3d_field_of_view(e, (float)width, (float)height, MAIN_3D_HORIZONTAL_FIELD_OF_VIEW, MAIN_3D_VERTICAL_FIELD_OF_VIEW);
	// Kept just under the full size, so a coordinate at the right edge truncates to the last
	// column, 639 for a width of 640.
	set_3d_viewport(e, 0.0f, 0.0f, (float)width - 0.001f, (float)height - 0.001f);
	set_3d_screen_centre(e, (float)width * 0.5f, (float)height * 0.5f);
	set_3d_clip_distances(e, 10000.0f, 1.0f);
	set_3d_light_mode(e, LIGHTMODE_KEYFRAMED);
	set_3d_fogmode(e, FOGMODE_KEYFRAMED);
	add_main_3d_environment_keys(e);
	set_3d_weather_mode(e, WEATHERMODE_DRY);
	set_3d_target_weather_mode(e, WEATHERMODE_DRY);
	set_3d_time_of_day(e, 10.0f * 3600.0f);
	e->visual_mode = VISUAL_MODE_NORMAL;
	set_3d_active_environment(e);
	update_3d_environment(e);
	// Five sectors of 2048 units reach past the 10000 unit clip distance set above.
	set_terrain_3d_sector_scan_radius(5);
	set_terrain_3d_detail_fade_scale(0.7f);
	return true;
}

void close_terrain_view(terrain_view &view)
{
	if (view.environment)
		destroy_3d_environment(view.environment);
	view.environment = nullptr;
	// Textures go before the device, and target_view is cleared last so that give_target works
	// until then.
	free_system_textures();
	deinitialise_d3d_device();
	target_view = nullptr;
}

void set_terrain_view_eye(terrain_view &view, float x, float y, float z, float heading_degrees, float pitch_degrees)
{
	const float to_radians = 3.14159265f / 180.0f;
	view.eye.position = {x, y, z};
	get_3d_transformation_matrix(view.eye.attitude, heading_degrees * to_radians, pitch_degrees * to_radians, 0.0f);
}

void begin_terrain_view_frame(terrain_view &view)
{
	update_3d_environment(view.environment);
	// without a horizon to blend it the fog has the colour of a hazy sky
	const colour fog = {186, 200, 216, 255};
	// Comes after the update, so it replaces whatever fog colour the update leaves.
	set_3d_fog_colour(view.environment, fog);
	set_3d_active_environment(view.environment);
	// the sky: the fog's colour, as the far terrain fades into it
	const std::uint16_t sky = (std::uint16_t)((fog.red >> 3) << 11 | (fog.green >> 2) << 5 | (fog.blue >> 3));
	std::fill(view.colour.begin(), view.colour.end(), sky);
	std::fill(view.depth.begin(), view.depth.end(), (std::uint16_t)0xffff);
	begin_3d_frame();
	set_d3d_render_state(D3DRENDERSTATE_ZENABLE, 1);
	set_d3d_render_state(D3DRENDERSTATE_ZWRITEENABLE, 1);
	set_d3d_render_state(D3DRENDERSTATE_ZFUNC, D3DCMP_LESSEQUAL);
}

void insert_terrain_view(terrain_view &view)
{
	insert_terrain_3d_into_scene();
	// Counts the scene's nodes at this moment, so anything inserted earlier in the frame is
	// included.
	view.sectors_drawn = scene_lists.nodes_used;
}

void draw_terrain_view_scene(terrain_view &)
{
	draw_3d_scene();
}

void end_terrain_view_frame(terrain_view &)
{
	end_3d_frame();
}

void draw_terrain_view(terrain_view &view)
{
	begin_terrain_view_frame(view);
	insert_terrain_view(view);
	draw_terrain_view_scene(view);
	end_terrain_view_frame(view);
}

std::vector<std::uint8_t> get_rgb_of_565_pixels(const std::vector<std::uint16_t> &pixels)
{
	std::vector<std::uint8_t> rgb;
	rgb.reserve(pixels.size() * 3);
	for (std::uint16_t p : pixels)
	{
		// The top bits are repeated in the low ones so that full scale stays full: 31 becomes 255,
		// not 248, and 16 becomes 132.
		const int r = p >> 11, g = (p >> 5) & 63, b = p & 31;
		rgb.insert(rgb.end(), {(std::uint8_t)(r << 3 | r >> 2), (std::uint8_t)(g << 2 | g >> 4), (std::uint8_t)(b << 3 | b >> 2)});
	}
	return rgb;
}

std::vector<std::uint8_t> get_terrain_view_rgb(const terrain_view &view)
{
	return get_rgb_of_565_pixels(view.colour);
}

bool write_terrain_view_png(const terrain_view &view, const std::string &path)
{
	return write_rgb_png(path, view.width, view.height, get_terrain_view_rgb(view));
}
