// The editor's analysis files: "route\bridge.dat", a bridge wherever a road link's
// points cross a river link's over river terrain (read back by the bridge loader), and
// "ROAD_ERR.TXT", the road nodes and link points that stand off road terrain. Both are
// written whole through a new file and a rename; a failure is reported, never fatal.
// And "graphics\flatten.psd", where the ground lies under keysites and buildings.

#include "source/aitool/aitool.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/3d/3d_object_names.h"
#include "engine/3d/3d_objects.h"
#include "engine/graphics/psd.h"
#include "engine/platform/scan_codes.h"
#include "engine/system/byte_reader.h"
#include "engine/system/files.h"
#include "engine/terrain/terrain_3d.h"
#include "engine/terrain/terrain_elevation.h"
#include "engine/terrain/terrain_types.h"
#include "source/ai/campaign_file.h"
#include "source/ai/river_bridges.h"
#include "source/ai/route_network.h"
#include "source/entity/special/bridge/bridge.h"
#include "source/entity/system/en_world.h"
#include "source/entity/system/entity.h"
#include "source/global/front_end_sessions.h"

namespace {

// The elevation lookup must come first: it fills data, from which the type is then read. The
// caller clears data once and can reuse it for further points.
int terrain_type_at(float x, float z, terrain_point_data *data, float *height)
{
	*height = get_terrain_elevation(x, z, data);
	return get_terrain_point_data_type(data);
}

// The limits are tested before the terrain is asked. Callers use this ahead of terrain_type_at, so
// that no lookup is made for a point outside the map.
int on_map(float x, float z)
{
	return x >= minimum_map_x && x <= maximum_map_x && z >= minimum_map_z && z <= maximum_map_z && check_terrain_position_on_map(x, z);
}

// Ground callback for find_river_bridges; context is the terrain_point_data that
// find_editor_bridges passes. The height is left unset for a point off the map.
int terrain_bridge_ground(float x, float z, float *height, void *context)
{
	if (!on_map(x, z))
		return BRIDGE_GROUND_OFF_MAP;
	switch (terrain_type_at(x, z, static_cast<terrain_point_data *>(context), height))
	{
		case TERRAIN_TYPE_RIVER:
			return BRIDGE_GROUND_RIVER;
		// Reservoirs and banks count as water but not as river, so the search can tell them apart
		// from the river itself.
		case TERRAIN_TYPE_RESERVOIR:
		case TERRAIN_TYPE_RIVER_BANK:
			return BRIDGE_GROUND_WATER;
		default:
			return BRIDGE_GROUND_DRY;
	}
}

float terrain_bridge_clearance(const vec3d *start, const vec3d *end, int bridge_type, void *)
{
	return get_bridge_max_terrain_clearance(start, end, bridge_type);
}

// Returns 1 on success, or shows a message and returns 0. The text in what ends in its own
// preposition, as in "Cannot write the bridges to" and the path.
int write_whole(const std::string &path, const void *bytes, std::size_t size, const char *what)
{
	if (replace_file(path.c_str(), bytes, size, 0))
		return 1;
	char text[300];
	std::snprintf(text, sizeof text, "Cannot write %s %s", what, path.c_str());
	show_editor_message(text);
	return 0;
}

// The count at the head of a bridge file; 0 when there is none to read.
int count_bridge_file_records(const std::string &path)
{
	FILE *file = open_file(path.c_str(), "rb");
	if (!file)
		return 0;
	std::uint8_t head[4] = {};
	const std::size_t got = std::fread(head, 1, sizeof head, file);
	std::fclose(file);
	if (got != sizeof head)
		return 0;
	// The count is read as little endian whatever the machine. A negative count is treated as an
	// empty file.
	const std::int32_t count = load_le_int32(head);
	return count > 0 ? count : 0;
}

}  // namespace

// Without loaded terrain the result is empty, which write_bridge_file cannot tell from networks
// that do not cross. The terrain data lives on the stack and is lent for this one call.
std::vector<bridge_file_record> find_editor_bridges(void)
{
	if (!terrain_3d_map.loaded)
		return {};
	terrain_point_data data;
	clear_terrain_point_data(&data);
	return find_river_bridges(road_network, river_network, {terrain_bridge_ground, terrain_bridge_clearance, &data});
}

int write_bridge_file(void)
{
	const std::vector<bridge_file_record> records = find_editor_bridges();
	const std::string path = get_editor_session_folder() + "\\route\\bridge.dat";
	// networks that cross nowhere would wipe out the map's bridges: asked first
	if (records.empty())
		if (const int held = count_bridge_file_records(path))
		{
			char text[200];
			std::snprintf(text, sizeof text, "No bridges found: Y wipes the %d in route\\bridge.dat", held);
			// A timeout or a mouse click gives -1, so anything but the Y key keeps the file as it
			// is.
			if (show_editor_message_until_key(text) != KEY_Y)
				return 0;
		}
	const std::vector<std::uint8_t> bytes = encode_bridge_file(records);
	return write_whole(path, bytes.data(), bytes.size(), "the bridges to");
}

// An empty text means either that no terrain is loaded or that every point is on a road, a road
// bank or a track.
std::string make_road_error_text(void)
{
	std::string text;
	if (!terrain_3d_map.loaded)
		return text;
	terrain_point_data data;
	clear_terrain_point_data(&data);
	const auto check = [&](const char *what, const vec3d &p) {
		float h;
		const int on_terrain = on_map(p.x, p.z);
		// The 0 for a point off the map is a filler: on_terrain is tested before the type wherever
		// the type is used.
		const int type = on_terrain ? terrain_type_at(p.x, p.z, &data, &h) : 0;
		if (on_terrain && (type == TERRAIN_TYPE_ROAD || type == TERRAIN_TYPE_ROAD_BANK || type == TERRAIN_TYPE_TRACK))
			return;
		char line[200];
		std::snprintf(line, sizeof line, "%s : %f, %f over %s\n", what, p.x, p.z, on_terrain ? get_terrain_type_name(type) : "no terrain");
		text += line;
	};
	for (std::size_t i = 0; i < road_network.nodes.size() && i < road_network.positions.size(); i++)
		check("NODE", road_network.positions[i]);
	// A link with fewer than two points is passed over.
	for (const route_link_points &record : road_network.link_points)
		if (record.points.size() >= 2)
			for (const vec3d &p : record.points)
				check("SUB-NODE", p);
	return text;
}

// An empty text is written as well, so that a report from an earlier run does not stay behind.
int write_road_error_file(void)
{
	const std::string text = make_road_error_text();
	return write_whole(get_editor_session_folder() + "\\ROAD_ERR.TXT", text.data(), text.size(), "the road errors to");
}

// Builds one byte per pixel, 255 under a building and 0 elsewhere, at 128 metres a pixel. A map
// whose maximum x is 262143 gives 2047.99, rounded to 2048 pixels.
std::vector<std::uint8_t> make_flatten_mask(int *width, int *height)
{
	constexpr float PIXELS_PER_METRE = 0.0078125f;
	*width = std::max(0, (int)(maximum_map_x * PIXELS_PER_METRE + 0.5f));
	*height = std::max(0, (int)(maximum_map_z * PIXELS_PER_METRE + 0.5f));
	std::vector<std::uint8_t> mask((std::size_t)*width * (std::size_t)*height, 0);
	for (entity *en = get_local_entity_list(); en; en = get_local_entity_succ(en))
	{
		const int type = get_local_entity_type(en);
		if (type != ENTITY_TYPE_KEYSITE && type != ENTITY_TYPE_SCENIC && type != ENTITY_TYPE_SITE)
			continue;
		const int shape = get_local_entity_int_value(en, INT_TYPE_OBJECT_3D_SHAPE);
		const object_3d_bounds *box = shape > 0 && shape < OBJECT_3D_LAST ? get_object_3d_bounding_box(shape) : nullptr;
		if (!box)
			continue;
		vec3d p;
		get_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &p);
		const float heading = get_local_entity_float_value(en, FLOAT_TYPE_HEADING);
		// Two opposite corners of the bounding box are turned by the heading and moved to the
		// entity's position. The marked area is the upright rectangle between them.
		const float c = std::cos(heading), s = std::sin(heading);
		const auto turned_x = [&](float x, float z) { return (x * c + z * s + p.x) * PIXELS_PER_METRE; };
		const auto turned_z = [&](float x, float z) { return (z * c - x * s + p.z) * PIXELS_PER_METRE; };
		const float x1 = turned_x(box->xmin, box->zmin), z1 = turned_z(box->xmin, box->zmin);
		const float x2 = turned_x(box->xmax, box->zmax), z2 = turned_z(box->xmax, box->zmax);
		// Clamping to the picture leaves left above right, or low above high, for a box wholly
		// outside, and the loops then mark nothing. In a picture 2048 high, z pixel 0 lands in row
		// 2047.
		const int left = std::max(0, (int)std::floor(std::fmin(x1, x2))), right = std::min(*width - 1, (int)std::floor(std::fmax(x1, x2)));
		const int low = std::max(0, (int)std::floor(std::fmin(z1, z2))), high = std::min(*height - 1, (int)std::floor(std::fmax(z1, z2)));
		// rows count from the picture's bottom
		for (int z = low; z <= high; z++)
			for (int x = left; x <= right; x++)
				mask[(std::size_t)(*height - 1 - z) * (std::size_t)*width + (std::size_t)x] = 255;
	}
	return mask;
}

void write_flatten_mask(void)
{
	int width, height;
	const std::vector<std::uint8_t> mask = make_flatten_mask(&width, &height);
	save_psd_greyscale_file((get_editor_session_folder() + "\\graphics\\flatten.psd").c_str(), width, height, width, mask.data());
}
