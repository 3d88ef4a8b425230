// terrain_preview ROOT MODE OUT.png [...]: pictures of a map's terrain, read through
// the terrain loader and the elevation query, for looking at a generated map without
// the 3D device.
//
//   map SIZE                         the whole map from above, SIZE x SIZE pixels:
//                                    the ground's type colours, shaded by its normals
//   routes SIZE                      the map with its road (red, nodes dark), sea (white)
//                                    and air (pale blue) networks and towns (yellow)
//   mesh X Z EXTENT SIZE             a square of the map from above with the mesh's
//                                    edges drawn over it
//   view X Y Z HEADING PITCH W H     a perspective view (degrees), the meshes lit by
//                                    their shade normals, fogged towards 10000 units
//   device X Y Z HEADING PITCH W H   the same through the 3D device with the texture
//                                    bank, as the game draws it
//   height X Z                       prints the ground's height (OUT is X here)

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/graphics/textures.h"
#include "engine/platform/paths.h"
#include "engine/system/fatal.h"
#include "engine/terrain/terrain.h"
#include "source/ai/route_network.h"
#include "source/entity/system/en_world.h"
#include "tools/terrain_preview/terrain_view.h"

namespace {

// Channels are floats so that light can push them past 255 before image::set clamps them.
// world_vertex also holds a plain tint here, around 0 to 1.2, until a type colour multiplies it.
struct rgb
{
	float r, g, b;
};

// Roughly the look of each type's texture and colour.
rgb type_colour(int type)
{
	switch (type)
	{
		case TERRAIN_TYPE_SEA: return {28, 92, 125};
		case TERRAIN_TYPE_RIVER: case TERRAIN_TYPE_RESERVOIR: return {35, 100, 130};
		case TERRAIN_TYPE_BEACH: return {215, 198, 150};
		case TERRAIN_TYPE_RIVER_BANK: return {165, 148, 110};
		case TERRAIN_TYPE_LAND: return {80, 125, 58};
		case TERRAIN_TYPE_FIELD1: case TERRAIN_TYPE_FIELD8: return {205, 192, 85};
		case TERRAIN_TYPE_FIELD2: case TERRAIN_TYPE_FIELD9: return {112, 82, 52};
		case TERRAIN_TYPE_FIELD3: case TERRAIN_TYPE_FIELD10: return {140, 80, 58};
		case TERRAIN_TYPE_FIELD4: case TERRAIN_TYPE_FIELD11: return {190, 170, 80};
		case TERRAIN_TYPE_FIELD5: return {175, 155, 105};
		case TERRAIN_TYPE_FIELD6: return {98, 150, 68};
		case TERRAIN_TYPE_FIELD7: return {70, 120, 50};
		case TERRAIN_TYPE_FOREST_TOP: case TERRAIN_TYPE_FOREST_FLOOR: return {40, 78, 32};
		case TERRAIN_TYPE_ALTERED_LAND2: return {235, 238, 245};
		// The forest sides are matched as a range, so their enum values must stay together between
		// these two names. A type without a colour comes out magenta.
		default:
			if (type >= TERRAIN_TYPE_FOREST_SIDE_BOTTOM_X && type <= TERRAIN_TYPE_FOREST_SIDE_TOP_Z)
				return {30, 55, 25};
			return {255, 0, 255};
	}
}

// An 8-bit picture with its top row first and no padding between rows.
struct image
{
	int width, height;
	std::vector<unsigned char> pixels;   // blue, green, red
	image(int w, int h) : width(w), height(h), pixels((std::size_t)w * h * 3, 0) {}
	// Does no bounds check, so callers must keep x and y inside the picture. Values are clamped,
	// then truncated: 255 lit by 1.2 gives 306 and is stored as 255.
	void set(int x, int y, rgb c)
	{
		unsigned char *p = &pixels[((std::size_t)y * width + x) * 3];
		p[0] = (unsigned char)std::clamp(c.b, 0.0f, 255.0f);
		p[1] = (unsigned char)std::clamp(c.g, 0.0f, 255.0f);
		p[2] = (unsigned char)std::clamp(c.r, 0.0f, 255.0f);
	}
	void save(const char *path) const
	{
		std::vector<std::uint8_t> rgb;
		// The pixels are held blue first and the PNG writer takes red first, so each triple is
		// turned round here.
		for (std::size_t i = 0; i < pixels.size(); i += 3)
			rgb.insert(rgb.end(), {pixels[i + 2], pixels[i + 1], pixels[i]});
		write_rgb_png(path, width, height, rgb);
	}
};

// Not quite unit length (about 0.9987), which is why light divides by its length.
const vec3d sun = {-0.5f, 0.75f, -0.43f};

// Brightness from 0.45 for a surface facing away from the sun to 1.2 for one facing it, given a
// unit normal. Level ground, (0, 1, 0), gets 0.45 + 0.75 * 0.751, about 1.01.
float light(const vec3d &n)
{
	const float length = std::sqrt(sun.x * sun.x + sun.y * sun.y + sun.z * sun.z);
	const float d = (n.x * sun.x + n.y * sun.y + n.z * sun.z) / length;
	return 0.45f + 0.75f * std::max(0.0f, d);
}

// Asks the elevation query once per pixel, at the pixel's centre, so the terrain must be loaded
// first. One scale, taken from the map's x extent, serves both axes.
image draw_map_image(int size)
{
	image picture(size, size);
	terrain_point_data data{};
	// World units per pixel. The extent is maximum_x + 1, so the last pixel's centre falls half a
	// pixel inside the far edge.
	const float scale = (terrain_3d_map.maximum_x + 1.0f) / (float)size;
	for (int y = 0; y < size; y++)
	{
		for (int x = 0; x < size; x++)
		{
			// north (high z) at the top
			const float wx = ((float)x + 0.5f) * scale, wz = ((float)(size - 1 - y) + 0.5f) * scale;
			get_terrain_elevation(wx, wz, &data);
			rgb c = type_colour(data.terrain_type);
			const float l = light(data.normal);
			picture.set(x, y, {c.r * l, c.g * l, c.b * l});
		}
	}
	return picture;
}

void draw_map(int size, const char *out)
{
	draw_map_image(size).save(out);
}

// The map with the route networks read from its files over it: the roads along the
// points they follow (nodes as dots), the sea lanes and the air network's links.
void draw_route_map(int size, const char *out)
{
	image picture = draw_map_image(size);
	set_map_dimensions(terrain_3d_map.columns, terrain_3d_map.rows, TERRAIN_3D_SECTOR_SIDE_LENGTH);
	initialise_route_networks();
	load_route_networks_in_folder("..\\common\\maps\\map1");
	load_city_names_in_folder("..\\common\\maps\\map1");
	// Pixels per world unit, the inverse of the scale in draw_map_image.
	const float scale = (float)size / (terrain_3d_map.maximum_x + 1.0f);
	// Paints a square of 2 * half + 1 pixels a side: 1 gives 3 x 3 and 3 gives 7 x 7. Each pixel
	// is tested against the picture, so a mark at the edge is cut off and not written outside the
	// buffer.
	auto plot = [&](float wx, float wz, rgb c, int half) {
		const int px = (int)(wx * scale), py = size - 1 - (int)(wz * scale);
		for (int dy = -half; dy <= half; dy++)
			for (int dx = -half; dx <= half; dx++)
				if (px + dx >= 0 && px + dx < size && py + dy >= 0 && py + dy < size)
					picture.set(px + dx, py + dy, c);
	};
	// Steps along the longer axis in moves shorter than a pixel, so the line has no gaps. A length
	// of 10.4 pixels takes 11 steps; a zero length still takes one, which keeps the division by
	// steps valid.
	auto line = [&](const vec3d &a, const vec3d &b, rgb c) {
		const float length = std::max(std::fabs(b.x - a.x), std::fabs(b.z - a.z)) * scale;
		const int steps = (int)length + 1;
		for (int i = 0; i <= steps; i++)
		{
			const float t = (float)i / (float)steps;
			plot(a.x + (b.x - a.x) * t, a.z + (b.z - a.z) * t, c, 0);
		}
	};
	// Draws straight lines between node positions, with the node's id as the index into positions.
	auto links = [&](const route_network &network, rgb c) {
		for (const route_node &node : network.nodes)
			for (const route_link &link : node.links)
				line(network.positions[(std::size_t)get_route_node_id(&node)], network.positions[(std::size_t)get_route_link_node(&link)], c);
	};
	// Later drawing covers earlier: air links lie at the bottom, then sea lanes, roads, road nodes
	// and towns.
	links(air_network, {200, 200, 255});
	links(sea_network, {255, 255, 255});
	// Roads follow their recorded points, not the straight line between nodes. A record with fewer
	// than two points draws nothing.
	for (const route_link_points &record : road_network.link_points)
		for (std::size_t i = 1; i < record.points.size(); i++)
			line(record.points[i - 1], record.points[i], {250, 60, 30});
	for (const vec3d &p : road_network.positions)
		plot(p.x, p.z, {40, 20, 10}, 1);
	for (const city_name *city = city_names; city; city = city->next)
		plot(city->x, city->z, {255, 255, 0}, 3);
	std::printf("%zu road nodes, %zu road links, %zu sea nodes, %zu air nodes\n", road_network.nodes.size(), road_network.link_points.size(),
		sea_network.nodes.size(), air_network.nodes.size());
	// Must follow the last read of the networks, which is the printf above. The picture owns its
	// pixels and can be saved afterwards.
	deinitialise_route_networks();
	picture.save(out);
}

// The 254 shade directions, as the terrain's drawing has them.
std::vector<vec3d> make_normals(void)
{
	// The table has to be filled before it is copied.
	initialise_terrain_3d_normals();
	return std::vector<vec3d>(terrain_3d_normals, terrain_3d_normals + TERRAIN_3D_NUMBER_OF_NORMALS);
}

struct world_vertex
{
	float x, y, z;
	rgb colour;
};

// The triangles of a sector with their lit colours.
void sector_triangles(int column, int row, const std::vector<vec3d> &normals, std::vector<world_vertex> &out)
{
	const terrain_3d_sector *s = get_terrain_3d_sector_record(column, row);
	std::vector<world_vertex> points((std::size_t)s->number_of_points);
	// Shades are stored per run of points, and bit 0x8000 of a height word starts the next run.
	// The first point uses the first entry whatever its flag, so flags 0, 0, 1, 0, 1 pick entries
	// 0, 0, 1, 1, 2. The points must therefore be visited in order.
	const std::uint8_t *shade = s->normal_changes;
	for (int i = 0; i < s->number_of_points; i++)
	{
		const unsigned word = get_terrain_3d_point_height_word(s, i);
		if (i > 0 && (word & 0x8000))
			shade++;
		world_vertex &v = points[(std::size_t)i];
		// Points are offsets from the sector's centre in sixteenths of a unit. In column 3 the
		// centre is 7168, so an offset of -800 gives 7168 - 50 = 7118.
		v.x = (float)(column * 2048 + 1024) + (float)get_terrain_3d_point_x(s, i) / 16.0f;
		v.z = (float)(row * 2048 + 1024) + (float)get_terrain_3d_point_z(s, i) / 16.0f;
		v.y = decode_terrain_3d_height(word);
		// The palette has three bytes per colour: index 5 starts at byte 15.
		const std::uint8_t *c = s->colours + s->colour_indices[i] * 3;
		const float l = light(normals[*shade]);
		v.colour = {c[0] / 255.0f * l, c[1] / 255.0f * l, c[2] / 255.0f * l};
	}
	const std::uint8_t *types = s->surface_types, *refs = s->point_references;
	for (int p = 0; p < s->number_of_polygons; p++)
	{
		// The top bit moves on to the next surface type and the low seven bits count the points.
		// 0x85 means the next type and five points, which make three triangles.
		if (s->polygons[p] & 0x80)
			types++;
		const int n = s->polygons[p] & 0x7f;
		const rgb base = type_colour(*types);
		// Whatever is not a fan is walked as a strip.
		const int kind = terrain_type_information[*types].polygon_type == POLYGON_TYPE_FAN ? POLYGON_TYPE_FAN : POLYGON_TYPE_STRIP;
		for (int k = 0; k + 2 < n; k++)
		{
			int corners[3];
			get_terrain_3d_triangle_points(s, refs, kind, k, corners);
			const int a = corners[0], b = corners[1], c = corners[2];
			for (int i : {a, b, c})
			{
				world_vertex v = points[(std::size_t)i];
				// Only the copy takes the type's colour, because a point may be shared by polygons
				// of different types.
				v.colour = {v.colour.r * base.r, v.colour.g * base.g, v.colour.b * base.b};
				out.push_back(v);
			}
		}
		// The references are packed end to end with a size that depends on the sector. This step
		// must run for each polygon, even one too short for a triangle, or the later ones read the
		// wrong points.
		refs += n * get_terrain_3d_point_reference_size(s);
	}
}

void draw_mesh(float cx, float cz, float extent, int size, const char *out)
{
	image picture(size, size);
	const float scale = extent / (float)size;
	const float x0 = cx - extent * 0.5f, z0 = cz - extent * 0.5f;
	terrain_point_data data{};
	for (int y = 0; y < size; y++)
		for (int x = 0; x < size; x++)
		{
			const float wx = x0 + ((float)x + 0.5f) * scale, wz = z0 + ((float)(size - 1 - y) + 0.5f) * scale;
			// Pixels off the map are not queried and stay black.
			if (!check_terrain_position_on_map(wx, wz))
				continue;
			get_terrain_elevation(wx, wz, &data);
			const rgb c = type_colour(data.terrain_type);
			const float l = light(data.normal);
			picture.set(x, y, {c.r * l, c.g * l, c.b * l});
		}
	const std::vector<vec3d> normals = make_normals();
	std::vector<world_vertex> triangles;
	int column0, row0, column1, row1;
	// The corners are pulled back to the map's limits, so a square that reaches over an edge still
	// looks up sectors on the map.
	get_terrain_3d_sector(std::max(0.0f, x0), std::max(0.0f, z0), &column0, &row0);
	get_terrain_3d_sector(std::min(terrain_3d_map.maximum_x, x0 + extent), std::min(terrain_3d_map.maximum_z, z0 + extent), &column1, &row1);
	for (int r = row0; r <= row1; r++)
		for (int c = column0; c <= column1; c++)
			sector_triangles(c, r, normals, triangles);
	// Whole sectors are gathered, so many edges lie outside the square; they are dropped pixel by
	// pixel. With an extent of 2048 and 512 pixels the scale is 4, and a point 400 units north of
	// z0 lands on row 512 - 100 = 412.
	auto line = [&](const world_vertex &a, const world_vertex &b) {
		const float ax = (a.x - x0) / scale, ay = (float)size - (a.z - z0) / scale;
		const float bx = (b.x - x0) / scale, by = (float)size - (b.z - z0) / scale;
		const int steps = (int)std::max(std::fabs(bx - ax), std::fabs(by - ay)) + 1;
		for (int i = 0; i <= steps; i++)
		{
			const int px = (int)(ax + (bx - ax) * (float)i / (float)steps), py = (int)(ay + (by - ay) * (float)i / (float)steps);
			if (px >= 0 && py >= 0 && px < size && py < size)
				picture.set(px, py, {255, 255, 255});
		}
	};
	for (std::size_t t = 0; t + 2 < triangles.size(); t += 3)
	{
		line(triangles[t], triangles[t + 1]);
		line(triangles[t + 1], triangles[t + 2]);
		line(triangles[t + 2], triangles[t]);
	}
	picture.save(out);
}

// A small software renderer: gathers the sectors round the eye, moves their triangles into view
// space, clips them at the near plane and fills them against a depth buffer. Heading 0 looks along
// +z and 90 along +x; a positive pitch looks up.
void draw_view(float ex, float ey, float ez, float heading_degrees, float pitch_degrees, int width, int height, const char *out)
{
	image picture(width, height);
	// Holds distance along the view direction, so smaller is nearer and the huge start value lets
	// the first surface in.
	std::vector<float> depth((std::size_t)width * height, 1.0e30f);
	const float h = heading_degrees * 3.14159265f / 180.0f, p = pitch_degrees * 3.14159265f / 180.0f;
	// view axes: right, up, forward
	const vec3d forward = {std::cos(p) * std::sin(h), std::sin(p), std::cos(p) * std::cos(h)};
	const vec3d right = {std::cos(h), 0.0f, -std::sin(h)};
	// The cross product of forward and right. Right has no height part, so the view never rolls.
	const vec3d up = {forward.y * right.z - forward.z * right.y, forward.z * right.x - forward.x * right.z, forward.x * right.y - forward.y * right.x};
	// Gives a 70 degree horizontal field: 640 pixels wide makes 320 / tan 35, about 457. The same
	// value is used vertically, so pixels are square.
	const float focal = (float)width * 0.5f / std::tan(0.5f * 70.0f * 3.14159265f / 180.0f);
	// near_z must stay above zero because fill divides by z.
	const float near_z = 2.0f, far_z = 10000.0f;
	const rgb fog = {178, 192, 210};
	for (int y = 0; y < height; y++)
		for (int x = 0; x < width; x++)
		{
			// The sky runs from blue at the top to the fog colour at the bottom.
			const float t = (float)y / (float)height;
			picture.set(x, y, {110 + 68 * t, 150 + 42 * t, 210 + 0 * t});
		}
	const std::vector<vec3d> normals = make_normals();
	int ec, er;
	get_terrain_3d_sector(ex, ez, &ec, &er);
	std::vector<world_vertex> triangles;
	// Five sectors of 2048 units on each side reach at least 10240 units from the eye, just past
	// far_z. Raising far_z needs a wider range here.
	for (int r = std::max(0, er - 5); r <= std::min(terrain_3d_map.rows - 1, er + 5); r++)
		for (int c = std::max(0, ec - 5); c <= std::min(terrain_3d_map.columns - 1, ec + 5); c++)
			sector_triangles(c, r, normals, triangles);

	struct view_vertex
	{
		float x, y, z;
		rgb colour;
	};
	auto to_view = [&](const world_vertex &v) {
		const float dx = v.x - ex, dy = v.y - ey, dz = v.z - ez;
		return view_vertex{dx * right.x + dy * right.y + dz * right.z, dx * up.x + dy * up.y + dz * up.z,
			dx * forward.x + dy * forward.y + dz * forward.z, v.colour};
	};
	// Expects all three z values to be at least near_z, which the clipping below ensures.
	auto fill = [&](const view_vertex v[3]) {
		float sx[3], sy[3];
		for (int i = 0; i < 3; i++)
		{
			sx[i] = (float)width * 0.5f + v[i].x / v[i].z * focal;
			sy[i] = (float)height * 0.5f - v[i].y / v[i].z * focal;
		}
		// Twice the signed area. Dividing the weights by it cancels the sign, so triangles of
		// either winding are drawn. A nearly zero area is skipped to avoid that division.
		const float area = (sx[1] - sx[0]) * (sy[2] - sy[0]) - (sx[2] - sx[0]) * (sy[1] - sy[0]);
		if (std::fabs(area) < 1e-6f)
			return;
		// The box is cut to the picture, which keeps the writes in bounds; a triangle wholly off
		// the picture leaves an empty loop.
		const int x0 = std::max(0, (int)std::floor(std::min({sx[0], sx[1], sx[2]})));
		const int x1 = std::min(width - 1, (int)std::ceil(std::max({sx[0], sx[1], sx[2]})));
		const int y0 = std::max(0, (int)std::floor(std::min({sy[0], sy[1], sy[2]})));
		const int y1 = std::min(height - 1, (int)std::ceil(std::max({sy[0], sy[1], sy[2]})));
		for (int y = y0; y <= y1; y++)
			for (int x = x0; x <= x1; x++)
			{
				const float px = (float)x + 0.5f, py = (float)y + 0.5f;
				float w0 = ((sx[1] - px) * (sy[2] - py) - (sx[2] - px) * (sy[1] - py)) / area;
				float w1 = ((sx[2] - px) * (sy[0] - py) - (sx[0] - px) * (sy[2] - py)) / area;
				float w2 = 1.0f - w0 - w1;
				if (w0 < 0.0f || w1 < 0.0f || w2 < 0.0f)
					continue;
				// perspective-correct weights
				const float q0 = w0 / v[0].z, q1 = w1 / v[1].z, q2 = w2 / v[2].z, q = q0 + q1 + q2;
				// 1/z, not z, runs evenly across the screen. Halfway between corners at 10 and 30,
				// q is 0.05 + 0.0167 and z is 15, not 20.
				const float z = 1.0f / q;
				float &d = depth[(std::size_t)y * width + x];
				if (z >= d)
					continue;
				d = z;
				// Fog starts at 1000 units and is full at far_z: a distance of 5500 gives one
				// half.
				const float f = std::clamp((z - 1000.0f) / (far_z - 1000.0f), 0.0f, 1.0f);
				rgb c = {(v[0].colour.r * q0 + v[1].colour.r * q1 + v[2].colour.r * q2) / q,
					(v[0].colour.g * q0 + v[1].colour.g * q1 + v[2].colour.g * q2) / q,
					(v[0].colour.b * q0 + v[1].colour.b * q1 + v[2].colour.b * q2) / q};
				picture.set(x, y, {c.r + (fog.r - c.r) * f, c.g + (fog.g - c.g) * f, c.b + (fog.b - c.b) * f});
			}
	};
	for (std::size_t t = 0; t + 2 < triangles.size(); t += 3)
	{
		view_vertex v[3] = {to_view(triangles[t]), to_view(triangles[t + 1]), to_view(triangles[t + 2])};
		// clip against the near plane
		std::vector<view_vertex> polygon;
		// Keeps each corner in front of the plane and adds a point where an edge crosses it, so
		// the result has 0, 3 or 4 points.
		for (int i = 0; i < 3; i++)
		{
			const view_vertex &a = v[i], &b = v[(i + 1) % 3];
			if (a.z >= near_z)
				polygon.push_back(a);
			if ((a.z >= near_z) != (b.z >= near_z))
			{
				// The ends lie on different sides, so the divisor is not zero. From z 1 to z 5 the
				// crossing at 2 has s = 0.25.
				const float s = (near_z - a.z) / (b.z - a.z);
				polygon.push_back({a.x + (b.x - a.x) * s, a.y + (b.y - a.y) * s, near_z,
					{a.colour.r + (b.colour.r - a.colour.r) * s, a.colour.g + (b.colour.g - a.colour.g) * s, a.colour.b + (b.colour.b - a.colour.b) * s}});
			}
		}
		// Splits the polygon into a fan from its first point; an empty one gives no triangles.
		for (std::size_t i = 1; i + 1 < polygon.size(); i++)
		{
			const view_vertex tri[3] = {polygon[0], polygon[i], polygon[i + 1]};
			// Dropped only when all three corners are too far. A triangle that straddles the limit
			// is drawn, its far part in plain fog colour.
			if (tri[0].z > far_z && tri[1].z > far_z && tri[2].z > far_z)
				continue;
			fill(tri);
		}
	}
	picture.save(out);
}

}  // namespace

int main(int argc, char **argv)
{
	if (argc < 4)
	{
		std::fprintf(stderr, "usage: terrain_preview ROOT map|mesh|view OUT.png ...\n");
		return 2;
	}
	// The final 0 keeps a value already set in the environment.
	setenv("SDL_VIDEODRIVER", "dummy", 0);
	const std::string root = argv[1];
	// The data paths below start with "..", so they depend on this folder being current. A
	// relative OUT.png is also resolved from here.
	if (chdir((root + "/fxdrask").c_str()) != 0)
	{
		std::fprintf(stderr, "terrain_preview: no folder %s/fxdrask\n", root.c_str());
		return 1;
	}
	platform_set_installation_root(root.c_str());
	// Set before the first load, so that a fatal error arrives at the catch below and becomes a
	// message and exit code 1.
	set_fatal_errors_throw(true);
	try
	{
		load_3d_terrain("..\\common\\maps\\map1\\terrain");
		const std::string mode = argv[2];
		if (mode == "map" && argc >= 5)
			draw_map(std::atoi(argv[4]), argv[3]);
		else if (mode == "routes" && argc >= 5)
			draw_route_map(std::atoi(argv[4]), argv[3]);
		else if (mode == "device" && argc >= 11)
		{
			terrain_view view;
			if (!open_terrain_view(view, std::atoi(argv[9]), std::atoi(argv[10])))
			{
				std::fprintf(stderr, "terrain_preview: no 3D device or texture bank\n");
				return 1;
			}
			set_terrain_view_eye(view, std::atof(argv[4]), std::atof(argv[5]), std::atof(argv[6]), std::atof(argv[7]), std::atof(argv[8]));
			draw_terrain_view(view);
			write_terrain_view_png(view, argv[3]);
			std::printf("%d sectors\n", view.sectors_drawn);
			close_terrain_view(view);
		}
		else if (mode == "textures" && argc >= 4)
		{
			// the terrain's textures side by side: each first level, 128 x 128
			terrain_view view;
			// Opening a view is what loads the texture bank; nothing is drawn into this one, so
			// its size does not matter.
			if (!open_terrain_view(view, 64, 64))
				return 1;
			std::vector<int> numbers;
			for (int i = 4; i < argc; i++)
				numbers.push_back(std::atoi(argv[i]));
			image picture(128 * (int)numbers.size(), 128);
			for (std::size_t n = 0; n < numbers.size(); n++)
			{
				system_texture *t = get_system_texture(numbers[n]);
				// A texture that cannot be locked leaves its tile black.
				if (!lock_system_texture_level(t, 0))
					continue;
				const int w = get_system_texture_width(t), h = get_system_texture_height(t);
				for (int y = 0; y < 128; y++)
					for (int x = 0; x < 128; x++)
					{
						// Picks the nearest texel, scaling any size to 128: in a texture 256 wide,
						// x = 10 reads texel 20. The pitch is in bytes, so the row is found on a
						// byte pointer before the cast to 16 bits.
						const std::uint16_t p = reinterpret_cast<const std::uint16_t *>(reinterpret_cast<const std::uint8_t *>(get_system_texture_data(t))
							+ (y * h / 128) * get_system_texture_pitch(t))[x * w / 128];
						picture.set((int)n * 128 + x, y, {(float)((p >> 11) << 3), (float)(((p >> 5) & 63) << 2), (float)((p & 31) << 3)});
					}
				unlock_system_texture(t);
			}
			picture.save(argv[3]);
			close_terrain_view(view);
		}
		else if (mode == "height" && argc >= 5)
			std::printf("%.1f\n", get_terrain_elevation(std::atof(argv[3]), std::atof(argv[4]), nullptr));
		else if (mode == "mesh" && argc >= 8)
			draw_mesh(std::atof(argv[4]), std::atof(argv[5]), std::atof(argv[6]), std::atoi(argv[7]), argv[3]);
		else if (mode == "view" && argc >= 11)
			draw_view(std::atof(argv[4]), std::atof(argv[5]), std::atof(argv[6]), std::atof(argv[7]), std::atof(argv[8]), std::atoi(argv[9]), std::atoi(argv[10]), argv[3]);
		else
		{
			std::fprintf(stderr, "terrain_preview: bad arguments\n");
			return 2;
		}
	}
	catch (const fatal_error_exception &e)
	{
		std::fprintf(stderr, "terrain_preview: %s\n", e.what());
		return 1;
	}
	return 0;
}
