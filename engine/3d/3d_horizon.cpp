/*
 * Colours a sky dome from pictures of the horizon at set times of day, and draws it round the
 * viewer. Each picture is reduced once to one colour per dome point plus a fog colour, cached on
 * disk and kept in a time-ordered list per weather mode. The update blends the images around the
 * current time, and during a weather change those of both weathers, into the environment's point
 * colours and fog colour. Drawing reads only those blended colours. The dome object must be set
 * before images are added, and images must exist for the current weather before an update.
 */
#include "engine/3d/3d_horizon.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/3d/3d_clip.h"
#include "engine/3d/3d_frame.h"
#include "engine/3d/3d_object_names.h"
#include "engine/3d/3d_objects.h"
#include "engine/d3d/d3d.h"
#include "engine/d3d/d3d_vertex.h"
#include "engine/graphics/tga.h"
#include "engine/system/fatal.h"
#include "engine/system/files.h"
#include "engine/system/memory.h"

namespace {

constexpr float SECONDS_PER_DAY = 86400.0f;
constexpr float TWO_PI = 6.28318530717958647692f;

// Valid only once set_3d_horizon_object has stored the shape index.
const object_3d &dome_shape(const environment_3d *environment)
{
	return objects_3d_data[environment->horizon.shape_index];
}

int dome_point_count(const environment_3d *environment)
{
	return dome_shape(environment).number_of_points;
}

// Four bytes a point, the fourth unused, with four to spare so the size is never zero. The point
// colours are not cleared: whoever calls this must fill them.
horizon_image_3d *make_image(float time_of_day, int point_count)
{
	horizon_image_3d *image = static_cast<horizon_image_3d *>(allocate_memory_block(sizeof(horizon_image_3d)));
	image->next = nullptr;
	image->time_of_day = time_of_day;
	std::memset(image->fog_colour, 0, sizeof image->fog_colour);
	image->point_colours = static_cast<std::uint8_t *>(allocate_memory(point_count * 4 + 4));
	return image;
}

void free_image(horizon_image_3d *image)
{
	free_memory(image->point_colours);
	free_memory_block(image);
}

// In time order; after the images of the same time.
void insert_image(environment_3d *environment, int weather_mode, horizon_image_3d *image)
{
	// Following the link rather than the node lets the head and the middle of the list be handled
	// alike.
	horizon_image_3d **link = &environment->horizon.images[weather_mode];
	while (*link && (*link)->time_of_day <= image->time_of_day)
		link = &(*link)->next;
	image->next = *link;
	*link = image;
}

// What the cache must have been made from: the picture's size and checksum. False when
// the picture cannot be read (the image reader then says why).
bool identify_picture(const std::string &path, std::uint32_t *size, std::uint32_t *checksum)
{
	FILE *file = open_file(path.c_str(), "rb");
	if (!file)
		return false;
	std::uint32_t hash = 2166136261u;
	std::uint64_t total = 0;
	std::uint8_t buffer[65536];
	std::size_t n;
	// The running hash goes into each call, so a picture of any size passes through one 64 KB
	// buffer.
	while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
	{
		hash = checksum_3d_horizon_bytes(buffer, n, hash);
		total += n;
	}
	// A read of 0 bytes means either the end or an error, and only ferror tells them apart. It has
	// to be asked before the file is closed.
	const bool read = !std::ferror(file);
	std::fclose(file);
	*size = (std::uint32_t)total;
	*checksum = hash;
	return read;
}

// The cache when it is there, whole, made for this dome and from this picture; null otherwise.
horizon_image_3d *read_cache(const std::string &path, float time_of_day, int point_count, std::uint32_t picture_size,
	std::uint32_t picture_checksum)
{
	FILE *file = open_file(path.c_str(), "rb");
	if (!file)
		return nullptr;
	const std::size_t size = get_3d_horizon_cache_size(point_count);
	std::uint8_t *bytes = static_cast<std::uint8_t *>(allocate_memory((int)size + 1));
	// One byte more than a whole cache: a longer file is not this cache.
	const std::size_t got = std::fread(bytes, 1, size + 1, file);
	std::fclose(file);
	// Made before the check, because the cache reader fills the image in place; a refused cache
	// means freeing it again.
	horizon_image_3d *image = make_image(time_of_day, point_count);
	if (!read_3d_horizon_cache(bytes, got, point_count, picture_size, picture_checksum, image))
	{
		free_image(image);
		image = nullptr;
	}
	free_memory(bytes);
	return image;
}

// A failure here is silent: the image in memory is good, and the next start simply maps the
// picture again.
void write_cache(const std::string &path, const horizon_image_3d *image, int point_count, std::uint32_t picture_size,
	std::uint32_t picture_checksum)
{
	const std::size_t size = get_3d_horizon_cache_size(point_count);
	std::uint8_t *bytes = static_cast<std::uint8_t *>(allocate_memory((int)size));
	write_3d_horizon_cache(bytes, image, point_count, picture_size, picture_checksum);
	FILE *file = open_file(path.c_str(), "wb");
	if (file)
	{
		bool written = std::fwrite(bytes, 1, size, file) == size;
		// Buffered bytes may fail to reach the disk until the close, so its result counts too.
		// fclose stands first in the condition so that it runs even after a short write.
		written = std::fclose(file) == 0 && written;
		// A cut-short cache would be refused and made again; better none at all.
		if (!written)
			delete_file(path.c_str());
	}
	free_memory(bytes);
}

// Fraction 0 gives the first entry and 1 the last. For 360 entries, 0.5 gives 359 * 0.5 = 179.5,
// cut to 179.
int bounded_index(float fraction, int size)
{
	int index = (int)((float)(size - 1) * fraction);
	return index < 0 ? 0 : (index > size - 1 ? size - 1 : index);
}

// Samples one pixel for each dome point: the heading round the dome picks the column, the share of
// the dome's height picks the row.
horizon_image_3d *map_image(const environment_3d *environment, const std::string &path, float time_of_day)
{
	int width, height, bits;
	unsigned char *pixels = load_tga_file(path.c_str(), &width, &height, &bits);
	if (bits != 24)
	{
		free_memory(pixels);
		report_fatal_error("Unable to read the horizon file - not a 24bit image");
	}

	const object_3d &shape = dome_shape(environment);
	const float dome_height = environment->horizon.dome_height;
	horizon_image_3d *image = make_image(time_of_day, shape.number_of_points);
	for (int i = 0; i < shape.number_of_points; i++)
	{
		vec3d p = shape.points[i];
		// Taken before the normalising below overwrites p. Points under the dome's base clamp to
		// 0, and a dome without height uses row 0 throughout.
		float v = dome_height > 0.0f ? p.y / dome_height : 0.0f;
		v = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
		normalise_any_3d_vector(&p);
		// Heading 0 is along z and grows toward x. A point on the x axis has 1.5708, a quarter
		// turn, so a picture 1024 wide gives 1023 * 0.25 = 255.75, column 255.
		float heading = std::atan2(p.x, p.z);
		if (heading < 0.0f)
			heading += TWO_PI;
		heading = heading < 0.0f ? 0.0f : (heading > TWO_PI ? TWO_PI : heading);
		int column = bounded_index(heading * 0.15915494309188485f, width);
		int row = bounded_index(v, height);
		const unsigned char *pixel = pixels + ((std::size_t)row * width + column) * 3;
		std::uint8_t *out = image->point_colours + i * 4;
		// A 24-bit TGA stores blue, green, red, and the point colours keep that order; make_vertex
		// relies on it.
		out[0] = pixel[0];
		out[1] = pixel[1];
		out[2] = pixel[2];
		out[3] = 0;
	}
	// The pixel counted height - 1 from the start of the data, whatever the width.
	std::size_t fog_pixel = (std::size_t)(height - 1) < (std::size_t)width * height ? (std::size_t)(height - 1) : 0;
	// Unlike the point colours, the fog colour is turned round to red, green, blue, the order in
	// which update_3d_horizon reads it.
	image->fog_colour[0] = pixels[fog_pixel * 3 + 2];
	image->fog_colour[1] = pixels[fog_pixel * 3 + 1];
	image->fog_colour[2] = pixels[fog_pixel * 3 + 0];
	image->fog_colour[3] = 0;
	free_memory(pixels);
	return image;
}

// The images either side of the time and how far between them the time lies.
struct image_pair
{
	const horizon_image_3d *previous, *next;
	float fraction;
};

// Needs at least one image. The loop leaves the previous time strictly below the wanted time and
// the next at or above it, so two images of equal time never cause a division by zero.
image_pair find_images(const horizon_image_3d *first, float time_of_day)
{
	const horizon_image_3d *previous = nullptr, *next = first;
	while (next && next->time_of_day < time_of_day)
	{
		previous = next;
		next = next->next;
	}
	// Past the last image the first one serves as tomorrow's. At 82800, with the last at 79200 and
	// the first at 0, the fraction is 3600 / 7200 = 0.5.
	if (!next)
		return {previous, first, (time_of_day - previous->time_of_day) / (first->time_of_day + SECONDS_PER_DAY - previous->time_of_day)};
	// At or before the first image there is no blending back to yesterday's last: the first is
	// used alone.
	if (!previous)
		return {next, next, 0.0f};
	return {previous, next, (time_of_day - previous->time_of_day) / (next->time_of_day - previous->time_of_day)};
}

// Null for a mode out of range as well as for one without images; the caller reports both the same
// way.
const horizon_image_3d *weather_images(const environment_3d *environment, int weather_mode)
{
	return weather_mode > WEATHERMODE_INVALID && weather_mode < WEATHERMODE_LAST ? environment->horizon.images[weather_mode] : nullptr;
}

// The step is cut toward zero before it is added: from 100 to 53 at 0.5 it is -23.5, cut to -23,
// giving 77.
std::uint8_t blend_byte(std::uint8_t previous, std::uint8_t next, float fraction)
{
	return (std::uint8_t)(previous + (int)(fraction * (float)(next - previous)));
}

// Blends each weather by time, then the two results by the transition, staying in floats so that
// only the last step rounds. With 100 to 200 at 0.5 in one weather, a steady 50 in the other and a
// transition of 0.25, the result is 150 - 25 = 125.
std::uint8_t blend_weather_byte(image_pair a, image_pair b, std::size_t offset, bool fog, float transition)
{
	auto byte = [&](const horizon_image_3d *image) { return (float)(fog ? image->fog_colour[offset] : image->point_colours[offset]); };
	float from = byte(a.previous) + a.fraction * (byte(a.next) - byte(a.previous));
	float to = byte(b.previous) + b.fraction * (byte(b.next) - byte(b.previous));
	return (std::uint8_t)(int)(from + transition * (to - from));
}

// One fan triangle or a whole face: clipped when it needs it, then emitted.
void emit_face(clip_vertex *first, int outcode_or, bool sensor, std::uint32_t sensor_colour)
{
	if (outcode_or)
	{
		// Vertices made by clipping live only until the face is emitted, so the pool can start
		// afresh for each face.
		reset_3d_clip_vertex_pool();
		if (outcode_or & CLIP_NEAR)
		{
			// The near clip gets the outcode by address and the value is tested again below, so
			// the near plane has to come before the screen edges. Null means nothing of the face
			// is left.
			first = clip_3d_polygon_to_near_plane(first, &outcode_or);
			if (!first)
				return;
		}
		if (outcode_or)
		{
			first = clip_3d_polygon_to_screen_edges(first, outcode_or);
			if (!first)
				return;
		}
	}
	int n;
	tl_vertex *v = get_d3d_polygon_vertices(first, &n);
	int i = 0;
	for (const clip_vertex *c = first; c; c = c->next, i++)
	{
		v[i].x = c->screen_x;
		v[i].y = c->screen_y;
		// The depth is fixed at the far end of the range, not the dome's own, so the dome's size
		// does not make it hide the scene.
		v[i].z = 1.0f;
		v[i].rhw = c->q;
		v[i].diffuse = sensor ? sensor_colour : (c->colour & 0x00FFFFFF);
		v[i].specular = 0x00FF0000;
		v[i].u = v[i].v = 0.0f;
	}
	commit_d3d_triangle_fan(n);
}

clip_vertex make_vertex(int point, const std::uint8_t *colours)
{
	clip_vertex c{};
	c.x = view_points[point].x;
	c.y = view_points[point].y;
	c.z = projected_points[point].z;
	c.q = projected_points[point].q;
	c.screen_x = projected_points[point].screen_x;
	c.screen_y = projected_points[point].screen_y;
	c.outcode = point_outcodes[point];
	c.fog = 255;
	const std::uint8_t *b = colours + point * 4;
	// The first byte lands lowest: 0x10, 0x20, 0x30 become 0x00302010, which is blue, green, red
	// in the device's colour layout.
	c.colour = (std::uint32_t)b[0] | (std::uint32_t)b[1] << 8 | (std::uint32_t)b[2] << 16;
	return c;
}

// Only the viewer's attitude is applied and no position subtracted, so the dome stays centred on
// the viewer wherever they go. It writes the shared point arrays from entry 0, so it must not run
// between another object's transform and its drawing.
void project_dome(const environment_3d *environment, const object_3d &shape)
{
	const matrix3x3 &a = environment->vp->attitude;
	const float near_distance = environment->near_clip_distance;
	for (int i = 0; i < shape.number_of_points; i++)
	{
		const vec3d &p = shape.points[i];
		float x = (p.x * a[0][0] + p.y * a[0][1] + p.z * a[0][2]) * environment->x_projection_scale;
		float y = (p.x * a[1][0] + p.y * a[1][1] + p.z * a[1][2]) * environment->y_projection_scale;
		float z = p.x * a[2][0] + p.y * a[2][1] + p.z * a[2][2];
		view_points[i] = {x, y};
		projected_points[i].z = z;
		if (z >= near_distance)
		{
			float q = 1.0f / z;
			projected_points[i].q = q;
			projected_points[i].screen_x = x * q + environment->screen_centre_x;
			projected_points[i].screen_y = environment->screen_centre_y - y * q;
			point_outcodes[i] = (std::uint8_t)get_3d_screen_outcode(projected_points[i].screen_x, projected_points[i].screen_y);
		}
		else
		{
			// No screen position is written for these points. Their faces must pass through the
			// near clip before anything reads one.
			projected_points[i].q = 0.0f;
			point_outcodes[i] = CLIP_NEAR;
		}
	}
}

// Colour comes from the vertices alone, without texture or fog. The depth test passes everything
// but still writes, so the dome leaves far depth wherever it is drawn; draw_3d_horizon restores
// the depth states afterwards.
void set_horizon_render_states(void)
{
	set_d3d_render_state(D3DRENDERSTATE_ALPHABLENDENABLE, 0);
	set_d3d_render_state(D3DRENDERSTATE_FOGENABLE, 0);
	set_d3d_render_state(D3DRENDERSTATE_ZENABLE, 1);
	set_d3d_render_state(D3DRENDERSTATE_ZWRITEENABLE, 1);
	set_d3d_render_state(D3DRENDERSTATE_ZFUNC, D3DCMP_ALWAYS);
	set_d3d_render_state(D3DRENDERSTATE_SPECULARENABLE, 0);
	set_d3d_render_state(D3DRENDERSTATE_SHADEMODE, D3DSHADE_GOURAUD);
	set_d3d_texture_stage_state(0, D3DTSS_COLOROP, D3DTOP_DISABLE);
	set_d3d_texture_stage_state(0, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
	set_d3d_texture(0, nullptr);
}

// Indexed by weather mode, so the order must follow the enumeration. Entry 0 is a placeholder: the
// loading loop starts at the dry mode.
const char *const weather_folders[WEATHERMODE_LAST] = {"", "dry", "lr", "hr", "snow"};

struct horizon_key
{
	const char *name;
	float time;
};

// The names only pick the picture; the times decide when it applies, so the 3pm picture stands at
// 61200, which is 17:00. Listing 12am twice holds the night sky unchanged from midnight to 04:30.
// Starting at 0 means every time of day has an image at or before it.
const horizon_key horizon_keys[] = {
	{"12am", 0.0f},
	{"12am", 16200.0f},
	{"6am", 21600.0f},
	{"9am", 32400.0f},
	{"12pm", 43200.0f},
	{"3pm", 61200.0f},
	{"6pm", 70200.0f},
	{"9pm", 79200.0f},
};

}  // namespace

// Also hands the update and free functions to the environment code. Every failure check comes
// before anything is released, so a bad index leaves the old horizon in place.
void set_3d_horizon_object(environment_3d *environment, int object_3d_index)
{
	if (!get_3d_objects_initialised() || object_3d_index <= 0 || object_3d_index >= OBJECT_3D_LAST)
		report_fatal_error("Unable to set the horizon object %d: no such 3D object", object_3d_index);
	set_3d_horizon_functions(update_3d_horizon, free_3d_horizon);

	// Images mapped for another dome would not fit this one.
	free_3d_horizon(environment);
	// The new shape may be stored only after the old images are gone, because their colour arrays
	// are sized for the old dome.
	horizon_3d &h = environment->horizon;
	h.object_index = object_3d_index;
	h.shape_index = objects_3d_scene_database[object_3d_index].main_object;
	const object_3d &shape = dome_shape(environment);
	h.point_colours = static_cast<std::uint8_t *>(allocate_memory(shape.number_of_points * 4 + 4));
	// The colours are black until the first update. A pointer that is not null here is also what
	// tells the other functions that a horizon exists.
	std::memset(h.point_colours, 0, (std::size_t)shape.number_of_points * 4 + 4);
	h.dome_height = shape.bounding_box.ymax;
}

// Takes the cached colours when they match the picture's size, checksum and the dome's point
// count, and otherwise maps the picture and writes a new cache. The picture is therefore read even
// when the cache is good.
void add_3d_horizon_image(environment_3d *environment, const char *image, float time_of_day, int weather_mode)
{
	if (weather_mode <= WEATHERMODE_INVALID || weather_mode >= WEATHERMODE_LAST)
		report_fatal_error("Unable to add the horizon image %s: weather mode %d", image, weather_mode);
	if (!environment->horizon.point_colours)
		report_fatal_error("Unable to add the horizon image %s: no horizon object", image);
	const int point_count = dome_point_count(environment);
	const std::string cache = std::string(image) + ".bin", picture = std::string(image) + ".tga";
	std::uint32_t picture_size = 0, picture_checksum = 0;
	horizon_image_3d *record = nullptr;
	if (identify_picture(picture, &picture_size, &picture_checksum))
		record = read_cache(cache, time_of_day, point_count, picture_size, picture_checksum);
	if (!record)
	{
		record = map_image(environment, picture, time_of_day);
		write_cache(cache, record, point_count, picture_size, picture_checksum);
	}
	insert_image(environment, weather_mode, record);
}

void free_3d_horizon_images(environment_3d *environment)
{
	for (int mode = WEATHERMODE_DRY; mode < WEATHERMODE_LAST; mode++)
	{
		horizon_image_3d *image = environment->horizon.images[mode];
		while (image)
		{
			// Read before the image is freed, as the link goes with it.
			horizon_image_3d *next = image->next;
			free_image(image);
			image = next;
		}
		environment->horizon.images[mode] = nullptr;
	}
}

void free_3d_horizon(environment_3d *environment)
{
	free_3d_horizon_images(environment);
	free_memory(environment->horizon.point_colours);
	// Cleared so that a later update or draw finds no horizon and returns at once.
	environment->horizon.point_colours = nullptr;
}

// Fills the dome's colours and fog colour for the current time; draw_3d_horizon shows whatever the
// last call left.
void update_3d_horizon(environment_3d *environment)
{
	horizon_3d &h = environment->horizon;
	if (!h.point_colours)
		return;
	const int m1 = environment->weather_mode, m2 = environment->target_weather_mode;
	const horizon_image_3d *first = weather_images(environment, m1);
	if (!first)
		report_fatal_error("Unable to update the horizon - no information for current weathermode: %d", m1);
	const float t = environment->time_of_day, x = environment->weather_transition;
	const image_pair a = find_images(first, t);
	const std::size_t bytes = (std::size_t)dome_point_count(environment) * 4;
	std::uint8_t fog[4];

	// The target weather's images are looked up only when a change is really under way, so a mode
	// without images is no error while it merely stands as an idle target.
	if (x != 0.0f && m2 != m1)
	{
		const horizon_image_3d *target = weather_images(environment, m2);
		if (!target)
			report_fatal_error("Unable to update the horizon - no information for weathermode: %d", m2);
		const image_pair b = find_images(target, t);
		for (std::size_t i = 0; i < bytes; i += 4)
		{
			for (std::size_t c = 0; c < 3; c++)
				h.point_colours[i + c] = blend_weather_byte(a, b, i + c, false, x);
			h.point_colours[i + 3] = 0;
		}
		for (std::size_t c = 0; c < 3; c++)
			fog[c] = blend_weather_byte(a, b, c, true, x);
	}
	else
	{
		const std::uint8_t *p = a.previous->point_colours, *n = a.next->point_colours;
		for (std::size_t i = 0; i < bytes; i += 4)
		{
			for (std::size_t c = 0; c < 3; c++)
				h.point_colours[i + c] = blend_byte(p[i + c], n[i + c], a.fraction);
			h.point_colours[i + 3] = 0;
		}
		for (std::size_t c = 0; c < 3; c++)
			fog[c] = blend_byte(a.previous->fog_colour[c], a.next->fog_colour[c], a.fraction);
	}
	// The fog colour is stored on the horizon record; its alpha is left as it was.
	h.fog_colour.red = fog[0];
	h.fog_colour.green = fog[1];
	h.fog_colour.blue = fog[2];
}

void draw_3d_horizon(void)
{
	environment_3d *environment = active_3d_environment;
	if (!environment || !environment->horizon.point_colours || !environment->vp)
		return;
	const object_3d &shape = dome_shape(environment);

	set_d3d_constant_fog_value(255);
	project_dome(environment, shape);
	set_horizon_render_states();

	const bool sensor = environment->visual_mode == VISUAL_MODE_SENSOR;
	const colour f = environment->fog_colour;
	// In the sensor view every vertex gets this one colour, the environment's fog colour, in place
	// of the blended ones.
	const std::uint32_t sensor_colour = (std::uint32_t)f.red << 16 | (std::uint32_t)f.green << 8 | f.blue;
	const std::uint8_t *colours = environment->horizon.point_colours;

	const std::uint16_t *indices = shape.point_indices;
	// Runs on across the surfaces, just as the index list does: the point counts are stored for
	// the whole shape, not per surface.
	int polygon = 0;
	for (int s = 0; s < shape.number_of_surfaces; s++)
	{
		const object_3d_surface &surface = shape.surfaces[s];
		for (int k = 0; k < surface.number_of_polygons; k++, polygon++)
		{
			const int n = shape.polygon_point_counts[polygon];
			if (surface.flags & SURFACE_FLAG_TEXTURED)
				report_fatal_error("Trying to draw a textured polygon in the horizon object");
			if (!(surface.flags & SURFACE_FLAG_SMOOTH))
				report_fatal_error("Trying to draw a flat shaded polygon in the horizon object");
			if (n < 3)
				report_fatal_error("Trying to draw a line/point in the horizon object");

			int outcode_or = 0, outcode_and = 0xFF;
			for (int i = 0; i < n; i++)
			{
				outcode_or |= point_outcodes[indices[i]];
				outcode_and &= point_outcodes[indices[i]];
			}
			// All points lie beyond one common plane, so nothing can show. The indices must still
			// be stepped past, or every later face would read the wrong points.
			if (outcode_and)
			{
				indices += n;
				continue;
			}
			if (!outcode_or)
			{
				// A face wholly in view goes out as a single fan, chained through next the way the
				// clipper's output is.
				clip_vertex vertices[256];
				for (int i = 0; i < n; i++)
				{
					vertices[i] = make_vertex(indices[i], colours);
					vertices[i].next = i + 1 < n ? &vertices[i + 1] : nullptr;
				}
				emit_face(vertices, 0, sensor, sensor_colour);
			}
			else
			{
				// A face that crosses an edge is split into triangles from its first point, each
				// clipped alone: five points give three. One that lies wholly off one side is
				// dropped here.
				for (int i = 1; i + 1 < n; i++)
				{
					clip_vertex triangle[3] = {make_vertex(indices[0], colours), make_vertex(indices[i], colours), make_vertex(indices[i + 1], colours)};
					triangle[0].next = &triangle[1];
					triangle[1].next = &triangle[2];
					const int triangle_or = triangle[0].outcode | triangle[1].outcode | triangle[2].outcode;
					if (!(triangle[0].outcode & triangle[1].outcode & triangle[2].outcode))
						emit_face(triangle, triangle_or, sensor, sensor_colour);
				}
			}
			indices += n;
		}
	}

	// Triangles still in the buffer must be drawn before the states change, or they would get the
	// scene's depth and fog settings.
	flush_d3d_triangle_buffer();
	resume_d3d_fog();
	set_d3d_render_state(D3DRENDERSTATE_ZENABLE, 1);
	set_d3d_render_state(D3DRENDERSTATE_ZWRITEENABLE, 1);
	set_d3d_render_state(D3DRENDERSTATE_ZFUNC, (std::uint32_t)d3d_state.zbuffer_compare_function);
}

// Loads eight images for each weather. The parts are joined without separators, so the folder has
// to end with its own: after it, the dry dawn picture is named dry6am.
void set_3d_game_horizon(environment_3d *environment, const char *folder)
{
	set_3d_horizon_object(environment, OBJECT_3D_HORIZON);
	for (int mode = WEATHERMODE_DRY; mode < WEATHERMODE_LAST; mode++)
		for (const horizon_key &key : horizon_keys)
			add_3d_horizon_image(environment, (std::string(folder) + weather_folders[mode] + key.name).c_str(), key.time, mode);
}
