// The route networks in memory: loading, saving, node sides, city names.

#include "source/ai/route_network.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "engine/system/fatal.h"
#include "engine/system/files.h"
#include "engine/terrain/terrain.h"
#include "engine/terrain/terrain_types.h"
#include "source/ai/route_search.h"
#include "source/entity/system/en_attributes.h"
#include "source/entity/system/en_world.h"
#include "source/entity/special/waypoint/route_network_access.h"
#include "source/ai/route_search.h"
#include "source/entity/system/en_funcs.h"
#include "source/global/front_end_sessions.h"
#include "source/misc/file_tag.h"
#include "source/options.h"

// Keeps the four route networks and the city names in globals, and moves them between memory and
// the map folder's files. A load empties the network, then reads the data file, the positions and,
// for road and river, the link points, in that order because the later readers check against the
// nodes already read. A save gathers the positions, encodes every file in memory and then replaces
// the files as one set. Both find their folder through current_folder, which prefers the front end
// session's folder to the one last remembered. Entities reach the networks by movement type,
// through a function table installed at start-up.
route_network road_network, sea_network, air_network, river_network;
// Recomputed from the sector side when the file names are initialised and after each load of the
// networks.
int route_cost_limit;
// Head of a singly linked list that owns its entries and their name strings; null when there are
// none.
city_name *city_names;

namespace {

// Each used slot owns a heap copy of its name; a null slot makes get_route_path fall back to the
// default.
char *route_file_names[NUM_ROUTE_FILE_NAME_SLOTS];

// The map folder the networks were last loaded from, for the editor's save.
std::string route_folder;

// The road network's heights are put on the terrain the first time it is saved.
int road_network_saved;

// Indexed by route_file_name_slot, so the order must match that enum. Slots share a stem because
// the extension tells the files of one network apart.
const char *const default_route_file_names[NUM_ROUTE_FILE_NAME_SLOTS] = {"route\\roaddata", "route\\roaddata", "route\\roaddata",
	"route\\seadata", "route\\seadata", "route\\airdata", "route\\airdata", "route\\rivdata", "route\\rivdata", "route\\rivdata"};

void reset_route_cost_limit(void)
{
	// Scales with the map's sectors: a sector side of 2000 gives a limit of 100000. The sector
	// side must be set before this runs.
	route_cost_limit = 50 * world_sector_side;
}

// Leaves the additions alone; they have their own initialise and free functions.
void empty_network(route_network *network)
{
	network->nodes.clear();
	network->positions.clear();
	network->link_points.clear();
	network->loaded = 0;
}

// Joins folder, name and extension: slot ROUTE_FILE_ROAD_NODES with ".nde" gives the folder
// followed by "\route\roaddata.nde" under the default names.
std::string get_route_path(const char *folder, int slot, const char *extension)
{
	const char *name = route_file_names[slot] ? route_file_names[slot] : default_route_file_names[slot];
	return std::string(folder) + "\\" + name + extension;
}

// The file's bytes; false when there is no file.
bool read_whole_file(const std::string &path, std::vector<unsigned char> *bytes)
{
	// Tested before opening, so a missing file is an ordinary false and bytes keeps its old
	// contents.
	if (!check_file_exists(path.c_str()))
		return false;
	FILE *file = safe_fopen(path.c_str(), "rb");
	bytes->clear();
	unsigned char buffer[65536];
	std::size_t n;
	// A short read still adds its n bytes and only a count of 0 ends the loop, so an empty file
	// gives true with no bytes.
	while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
		bytes->insert(bytes->end(), buffer, buffer + n);
	safe_fclose(file);
	return true;
}

// The file of the last network save that failed.
std::string failed_route_path;

// A network's files (".dat", ".nde" and, with link points, ".wp") in the folder.
std::vector<std::string> get_network_paths(const char *folder, int data_slot, int nodes_slot, int link_points_slot)
{
	// The order .dat, .nde, .wp is also the order in which save_network lists its contents; change
	// both together.
	std::vector<std::string> paths = {get_route_path(folder, data_slot, ".dat"), get_route_path(folder, nodes_slot, ".nde")};
	if (link_points_slot >= 0)
		paths.push_back(get_route_path(folder, link_points_slot, ".wp"));
	return paths;
}

// The readers see only bytes, so the path is joined to their reason here.
void refuse_route_file(const std::string &path, const std::string &error)
{
	report_fatal_error("AI_ROUTE: bad route file %s: %s", path.c_str(), error.c_str());
}

// A node off the map would be looked up in a sector that is not there, far from the file
// that put it there: it is refused here, naming the file.
void refuse_positions_off_the_map(const std::string &path, const route_network *network)
{
	// Without a map size there is nothing to compare with, so every position passes.
	if (maximum_map_x <= 0.0f || maximum_map_z <= 0.0f)
		return;
	for (std::size_t i = 0; i < network->positions.size(); i++)
	{
		const vec3d &p = network->positions[i];
		// Both edges count as on the map: x equal to maximum_map_x is accepted. The height is not
		// looked at.
		if (p.x >= 0.0f && p.x <= maximum_map_x && p.z >= 0.0f && p.z <= maximum_map_z)
			continue;
		char why[160];
		std::snprintf(why, sizeof why, "node %d at (%.1f, %.1f) lies off the map of %.0f x %.0f metres", (int)i, (double)p.x, (double)p.z,
			(double)maximum_map_x, (double)maximum_map_z);
		refuse_route_file(path, why);
	}
}

// Reads a network's files; a damaged file is refused whole.
void load_network(route_network *network, const char *folder, int data_slot, int nodes_slot, int link_points_slot)
{
	// Emptied first, so when the files are missing the network ends with no nodes and loaded at 0.
	empty_network(network);
	// a save cut short between its renames is finished, or undone, first
	recover_file_set(get_network_paths(folder, data_slot, nodes_slot, link_points_slot));
	std::vector<unsigned char> bytes;
	std::string error;
	const std::string data_path = get_route_path(folder, data_slot, ".dat");
	// A missing data file is no error: the network just stays without nodes. Only a file that
	// exists and cannot be read is refused.
	if (read_whole_file(data_path, &bytes) && !read_route_network_data(bytes.data(), bytes.size(), network, &error))
		refuse_route_file(data_path, error);
	const std::string nodes_path = get_route_path(folder, nodes_slot, ".nde");
	if (read_whole_file(nodes_path, &bytes))
	{
		// Needs the nodes from the data file, as it refuses a file with fewer positions than
		// nodes.
		if (!read_route_network_nodes(bytes.data(), bytes.size(), network, &error))
			refuse_route_file(nodes_path, error);
		refuse_positions_off_the_map(nodes_path, network);
		// The last file a network needs marks it loaded: the node file here, or the .wp file below
		// when there is a slot for one.
		if (link_points_slot < 0)
			network->loaded = 1;
	}
	else if (!network->nodes.empty())
		refuse_route_file(nodes_path, "no node file for the network's nodes");
	if (link_points_slot >= 0)
	{
		const std::string wp_path = get_route_path(folder, link_points_slot, ".wp");
		if (read_whole_file(wp_path, &bytes))
		{
			if (!read_route_network_link_points(bytes.data(), bytes.size(), maximum_map_x, maximum_map_z, network, &error))
				refuse_route_file(wp_path, error);
			// A road or river network with no .wp file keeps its nodes and positions, but loaded
			// stays 0.
			network->loaded = 1;
		}
	}
}

const char *current_folder(void)
{
	// The session's folder wins whenever there is one; route_folder serves only when the session
	// gives null.
	if (const char *folder = get_front_end_session_functions().get_session_map_directory())
		return folder;
	return route_folder.c_str();
}

float terrain_height_or(float x, float z, float otherwise)
{
	// With no terrain loaded the caller's own height comes back, so a save can still go on without
	// one.
	return terrain_3d_map.loaded ? get_terrain_elevation(x, z, nullptr) : otherwise;
}

// The positions the node file gets: the loaded nodes' (on the terrain where asked),
// then the additions' at the height given.
std::vector<vec3d> get_positions_to_write(route_network *network, int loaded_on_terrain, int additions_on_terrain)
{
	std::vector<vec3d> positions;
	for (std::size_t i = 0; i < network->nodes.size(); i++)
	{
		// A node without a position gets the origin, so that the file still holds one position per
		// node. Positions beyond the last node are not written.
		vec3d p = i < network->positions.size() ? network->positions[i] : vec3d{0.0f, 0.0f, 0.0f};
		if (loaded_on_terrain)
			p.y = terrain_height_or(p.x, p.z, p.y);
		positions.push_back(p);
	}
	// Additions carry only x and z, so their height is the terrain's or 0. They follow the loaded
	// nodes just as the data encoder writes them, which keeps each position at its node's id.
	for (const route_node_addition &added : network->additions)
		positions.push_back({added.x, additions_on_terrain ? terrain_height_or(added.x, added.z, 0.0f) : 0.0f, added.z});
	return positions;
}

// The files are read together: they are replaced as one set, or not at all.
int save_network(route_network *network, int data_slot, int nodes_slot, int link_points_slot, const std::vector<vec3d> &positions)
{
	// All the bytes are made before any file is touched.
	std::vector<std::vector<std::uint8_t>> contents = {encode_route_network_data(network, maximum_map_x, maximum_map_z),
		encode_route_network_nodes(positions)};
	// Only the river leaves out the records deleted in the editor; the road writes them with both
	// ends 0, which the reader accepts.
	if (link_points_slot >= 0)
		contents.push_back(encode_route_network_link_points(network, network == &river_network));
	// Cleared so that the path of an earlier failure does not outlast this save.
	failed_route_path.clear();
	return replace_file_set(get_network_paths(current_folder(), data_slot, nodes_slot, link_points_slot), contents, &failed_route_path);
}

// Null for an unknown type or a node out of range, which lets the entity functions below ignore
// bad ids. The id can index the nodes directly because the reader insists that each id equals its
// place in the file.
route_node *get_checked_node(int movement_type, int node)
{
	route_network *network = get_route_network(movement_type);
	if (!network || node < 0 || node >= (int)network->nodes.size())
		return nullptr;
	return &network->nodes[(std::size_t)node];
}

}  // namespace

// The result points at a global, so it stays valid across loads, though the nodes inside do not.
// Callers must expect null for other types.
route_network *get_route_network(int type)
{
	switch (type)
	{
		case ROUTE_NETWORK_AIR: return &air_network;
		case ROUTE_NETWORK_ROAD: return &road_network;
		case ROUTE_NETWORK_SEA: return &sea_network;
		case ROUTE_NETWORK_RIVER: return &river_network;
		default: return nullptr;
	}
}

void set_route_file_name(int slot, const char *text)
{
	ASSERT(slot >= 0 && slot < NUM_ROUTE_FILE_NAME_SLOTS);
	// The old name is deleted before text is read, so text must not be the slot's own stored name.
	free_route_file_name(slot);
	const std::size_t n = std::strlen(text) + 1;
	route_file_names[slot] = new char[n];
	std::memcpy(route_file_names[slot], text, n);
}

void free_route_file_name(int slot)
{
	ASSERT(slot >= 0 && slot < NUM_ROUTE_FILE_NAME_SLOTS);
	delete[] route_file_names[slot];
	// Null makes a second free harmless and sends get_route_path back to the default name.
	route_file_names[slot] = nullptr;
}

const char *get_route_file_name(int slot)
{
	ASSERT(slot >= 0 && slot < NUM_ROUTE_FILE_NAME_SLOTS);
	// Null after a free; otherwise the pointer holds only until the slot is next set or freed.
	return route_file_names[slot];
}

void initialise_route_network_file_names(void)
{
	// Must come before the names are set, because it frees the name slots as well as the networks.
	free_route_networks();
	for (int slot = 0; slot < NUM_ROUTE_FILE_NAME_SLOTS; slot++)
		set_route_file_name(slot, default_route_file_names[slot]);
	reset_route_cost_limit();
}

void load_road_network(void)
{
	load_network(&road_network, current_folder(), ROUTE_FILE_ROAD_DATA, ROUTE_FILE_ROAD_NODES, ROUTE_FILE_ROAD_LINK_POINTS);
}

void load_sea_network(void)
{
	// The -1 says that there is no .wp file, so the node file alone marks the sea network as
	// loaded.
	load_network(&sea_network, current_folder(), ROUTE_FILE_SEA_DATA, ROUTE_FILE_SEA_NODES, -1);
}

void load_air_network(void)
{
	load_network(&air_network, current_folder(), ROUTE_FILE_AIR_DATA, ROUTE_FILE_AIR_NODES, -1);
}

void load_river_network(void)
{
	load_network(&river_network, current_folder(), ROUTE_FILE_RIVER_DATA, ROUTE_FILE_RIVER_NODES, ROUTE_FILE_RIVER_LINK_POINTS);
}

void free_road_network(void) { empty_network(&road_network); }
void free_sea_network(void) { empty_network(&sea_network); }
void free_air_network(void) { empty_network(&air_network); }
void free_river_network(void) { empty_network(&river_network); }

void free_route_networks(void)
{
	free_road_network();
	free_sea_network();
	free_air_network();
	free_river_network();
	// The custom names go too; a load after this uses the default names.
	for (int slot = 0; slot < NUM_ROUTE_FILE_NAME_SLOTS; slot++)
		free_route_file_name(slot);
	// Paths kept by the route search were found on the nodes just emptied.
	forget_kept_route_paths();
}

void load_route_networks_in_folder(const char *folder)
{
	// Set before the loads, which fall back to it through current_folder.
	route_folder = folder;
	load_road_network();
	load_sea_network();
	load_air_network();
	// The river is read in run mode 1 alone. Otherwise it is emptied, and its loaded flag of 0
	// keeps save_route_networks_in_folder from writing it.
	if (command_line.command_line_run_mode == 1)
		load_river_network();
	else
		free_river_network();
	reset_route_cost_limit();
}

void load_route_networks(void)
{
	load_route_networks_in_folder(current_folder());
}

int save_road_network(void)
{
	const int first = !road_network_saved;
	// Additions go on the terrain at each save, having no height of their own; the loaded nodes
	// only on the first.
	const std::vector<vec3d> positions = get_positions_to_write(&road_network, first, 1);
	if (first && terrain_3d_map.loaded)
	{
		terrain_point_data data;
		clear_terrain_point_data(&data);
		for (route_link_points &record : road_network.link_points)
			for (vec3d &p : record.points)
			{
				// One lookup gives both the height and the point data, so the type tested next
				// belongs to this very point.
				const float y = get_terrain_elevation(p.x, p.z, &data);
				const int type = get_terrain_point_data_type(&data);
				// Only points over road or track terrain take its height; the others keep the one
				// they had.
				if (type == TERRAIN_TYPE_ROAD || type == TERRAIN_TYPE_TRACK)
					p.y = y;
			}
	}
	if (!save_network(&road_network, ROUTE_FILE_ROAD_DATA, ROUTE_FILE_ROAD_NODES, ROUTE_FILE_ROAD_LINK_POINTS, positions))
		return 0;
	// Set only once the files are replaced, so a failed first save is tried again as a first save.
	road_network_saved = 1;
	return 1;
}

int save_sea_network(void)
{
	// Loaded nodes keep their heights and additions are written at height 0.
	return save_network(&sea_network, ROUTE_FILE_SEA_DATA, ROUTE_FILE_SEA_NODES, -1, get_positions_to_write(&sea_network, 0, 0));
}

int save_air_network(void)
{
	// Puts the heights on the terrain in the network itself, so get_positions_to_write below is
	// asked to copy the loaded nodes as they are.
	for (std::size_t i = 0; i < air_network.positions.size(); i++)
		air_network.positions[i].y = terrain_height_or(air_network.positions[i].x, air_network.positions[i].z, air_network.positions[i].y);
	return save_network(&air_network, ROUTE_FILE_AIR_DATA, ROUTE_FILE_AIR_NODES, -1, get_positions_to_write(&air_network, 0, 1));
}

int save_river_network(void)
{
	return save_network(&river_network, ROUTE_FILE_RIVER_DATA, ROUTE_FILE_RIVER_NODES, ROUTE_FILE_RIVER_LINK_POINTS,
		get_positions_to_write(&river_network, 0, 0));
}

const char *get_failed_route_network_path(void)
{
	// The text belongs to failed_route_path, so copy it if it is needed beyond the next save.
	return failed_route_path.c_str();
}

// Must name the same slots as the save functions above, or the list would differ from what a save
// writes.
std::vector<std::string> get_route_network_save_paths(int type)
{
	const char *folder = current_folder();
	switch (type)
	{
		case ROUTE_NETWORK_ROAD:
			return get_network_paths(folder, ROUTE_FILE_ROAD_DATA, ROUTE_FILE_ROAD_NODES, ROUTE_FILE_ROAD_LINK_POINTS);
		case ROUTE_NETWORK_SEA:
			return get_network_paths(folder, ROUTE_FILE_SEA_DATA, ROUTE_FILE_SEA_NODES, -1);
		case ROUTE_NETWORK_AIR:
			return get_network_paths(folder, ROUTE_FILE_AIR_DATA, ROUTE_FILE_AIR_NODES, -1);
		case ROUTE_NETWORK_RIVER:
			return get_network_paths(folder, ROUTE_FILE_RIVER_DATA, ROUTE_FILE_RIVER_NODES, ROUTE_FILE_RIVER_LINK_POINTS);
		default:
			return {};
	}
}

int save_route_networks_in_folder(const char *folder)
{
	route_folder = folder;
	int saved = save_road_network();
	// With &= each network is still tried after one fails, and the result is 1 only if all were
	// saved: 1, 0, 1 gives 0.
	saved &= save_sea_network();
	saved &= save_air_network();
	// An unloaded river is empty, and writing it would replace the river files with empty ones.
	if (river_network.loaded)
		saved &= save_river_network();
	return saved;
}

void set_route_node_sides(void)
{
	// The sector side is the divisor below.
	if (world_sector_side <= 0)
		return;
	// The river is left out, so its nodes keep the side 0 they were read with.
	for (route_network *network : {&air_network, &road_network, &sea_network})
		for (std::size_t i = 0; i < network->nodes.size() && i < network->positions.size(); i++)
		{
			const vec3d &p = network->positions[i];
			// The cast comes before the division, which is between integers: x 5000.7 with a side
			// of 2000 becomes 5000 / 2000, sector 2.
			entity *sector = get_local_raw_sector_entity((int)p.x / world_sector_side, (int)p.z / world_sector_side);
			// The side field has two bits; a node with no sector gets side 0.
			set_route_node_side(&network->nodes[i], sector ? get_local_entity_int_value(sector, INT_TYPE_SIDE) & 3 : 0);
		}
}

void initialise_route_node_additions(void)
{
	for (route_network *network : {&road_network, &sea_network, &air_network, &river_network})
	{
		network->additions.clear();
		// Room for the full number is taken at once, so adding up to that many does not move the
		// ones already there.
		network->additions.reserve(MAX_ROUTE_NODE_ADDITIONS);
	}
}

void free_route_node_additions(void)
{
	for (route_network *network : {&road_network, &sea_network, &air_network, &river_network})
		network->additions.clear();
}

// ---- city names ----

void free_city_names(void)
{
	while (city_names)
	{
		// Read before the entry is deleted. The loop leaves city_names null, so a repeated call
		// does nothing.
		city_name *next = city_names->next;
		delete[] city_names->name;
		delete city_names;
		city_names = next;
	}
}

void load_city_names_in_folder(const char *folder)
{
	const std::string path = std::string(folder) + "\\route\\cityname.dat";
	FILE *file = open_file(path.c_str(), "r");
	// Without a file the present list stays, since it is freed only after the open succeeds.
	if (!file)
		return;
	const file_tag_file_name naming(file, path.c_str());
	free_city_names();
	for (;;)
	{
		const int tag = get_next_file_tag(file);
		// An unknown tag ends the list just as the end tag does; the names read so far are kept.
		if (tag == FILE_TAG_END || tag == FILE_TAG_UNKNOWN)
			break;
		if (tag != FILE_TAG_NAME)
			continue;
		char text[130];
		// A name that cannot be read becomes an empty string, and the rest of the record is still
		// read.
		if (!get_next_file_string(file, text, sizeof text))
			text[0] = 0;
		city_name *city = new city_name;
		const std::size_t n = std::strlen(text) + 1;
		city->name = new char[n];
		std::memcpy(city->name, text, n);
		// The tags before the position and the zoom level are read past without a check, so the
		// file must keep this order: name, x and z, zoom level.
		get_next_file_tag(file);
		city->x = get_next_file_float(file);
		city->z = get_next_file_float(file);
		get_next_file_tag(file);
		city->zoom_level = get_next_file_int(file);
		// Added at the front, so the list runs backwards: A, B, C in the file becomes C, B, A.
		city->next = city_names;
		city_names = city;
	}
	std::fclose(file);
}

void load_city_names(void)
{
	load_city_names_in_folder(current_folder());
}

// ---- what the mobiles ask ----

int get_route_network_node_count(int movement_type)
{
	route_network *network = get_route_network(movement_type);
	// The river is not a movement type, so it counts as having no nodes, like an unknown type.
	return network && movement_type != ROUTE_NETWORK_RIVER ? (int)network->nodes.size() : 0;
}

float get_route_network_node_radius(int movement_type, int node)
{
	route_node *n = get_checked_node(movement_type, node);
	// A node that does not exist has radius 0.
	return n ? (float)get_route_node_clear_radius(n) : 0.0f;
}

void add_route_network_node_side(int movement_type, int node, int side)
{
	if (route_node *n = get_checked_node(movement_type, node))
		set_route_node_side(n, get_route_node_side(n) | (side & 3));
}

void clear_route_network_node_recon_side(int movement_type, int node, int side)
{
	if (route_node *n = get_checked_node(movement_type, node))
		set_route_node_recon_sides(n, get_route_node_recon_sides(n) & ~side & 3);
}

namespace {

int find_road_link_point_count(int node_a, int node_b, int *point_count)
{
	return find_road_link(node_a, node_b, point_count, nullptr) != nullptr;
}

int get_road_link_point_position(int node_a, int node_b, int point, vec3d *position)
{
	int count;
	const route_link_points *link = find_road_link(node_a, node_b, &count, nullptr);
	// The point counts from 0 in the record's stored order, whichever node is named first. On 0
	// the position is left untouched.
	if (!link || point < 0 || point >= (int)link->points.size())
		return 0;
	*position = link->points[(std::size_t)point];
	return 1;
}

// Filled by position, so the entries must stay in the order of the structure's fields. The table
// is static because only its address is handed over.
const route_network_access_functions route_network_functions = {get_route_network_node_count, get_route_network_node_radius,
	add_route_network_node_side, clear_route_network_node_recon_side, find_road_link_point_count, get_closest_route_node,
	get_road_link_point_position, get_road_link_status, set_road_link_status};

}  // namespace

void install_route_network_functions(void)
{
	install_route_network_access(&route_network_functions);
}

void initialise_route_networks(void)
{
	initialise_route_network_file_names();
	initialise_route_node_additions();
	// Installed last, when the names and the addition tables are already in order.
	install_route_network_functions();
}

void deinitialise_route_networks(void)
{
	free_route_networks();
	free_route_node_additions();
	free_city_names();
	// Takes the table away again, so the entities no longer reach the networks after shut-down.
	install_route_network_access(nullptr);
}
