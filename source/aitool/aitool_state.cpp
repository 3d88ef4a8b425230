/*
 * Holds the one state object the editor's screens and tools share, along with the names shown for
 * modes and types and the rules that tie a type to its route network. Starting the editor resets
 * everything; loading a campaign resets only what belongs to the world being replaced. The full
 * reset ends by calling the load reset, so values common to both are set in one place.
 */
#include "source/aitool/aitool.h"

#include <cstring>

#include "source/ai/route_network.h"

const char *const aitool_mode_type_names[NUM_AITOOL_MODE_TYPES] = {
	"Splice",
	"Break",
	"Insert",
	"Edit",
	"Destroy",
};

// Indexed by type, so the order must match the enum; the dashed rows take up an index too.
const char *const aitool_type_type_names[NUM_AITOOL_TYPE_TYPES] = {
	"None",
	"Drag Box",
	"Set Grid",
	"Set Side",
	"Select route",
	"Draw Entities",
	"Set Point Snap",
	"--------------",
	"Draw Sectors",
	"Fill Sectors",
	"Set Sector",
	"River type",
	"--------------",
	"No Routes",
	"Air_node",
	"Air_link",
	"River_node",
	"River_link",
	"Road_node",
	"Road_link",
	"Sea_node",
	"Sea_link",
	"Pylon",
	"Bridge",
	"--------------",
	"3D Object",
	"City Block",
	"Keysite",
	"Mobile",
	"Terrain Object",
	"Traffic route",
	"Waypoint",
};

aitool_state editor;

int is_editor_route_type(int type)
{
	return type >= AITOOL_TYPE_AIR_NODE && type <= AITOOL_TYPE_SEA_LINK;
}

// Nodes and links alternate from AIR_NODE on, so an odd offset is a link: Air_link is 1, Sea_link
// is 7. A new network must be added as a pair.
int is_editor_link_type(int type)
{
	return is_editor_route_type(type) && ((type - AITOOL_TYPE_AIR_NODE) & 1);
}

route_network *get_editor_type_network(int type)
{
	switch (type)
	{
	case AITOOL_TYPE_AIR_NODE:
	case AITOOL_TYPE_AIR_LINK:
		return &air_network;
	case AITOOL_TYPE_RIVER_NODE:
	case AITOOL_TYPE_RIVER_LINK:
		return &river_network;
	case AITOOL_TYPE_ROAD_NODE:
	case AITOOL_TYPE_ROAD_LINK:
		return &road_network;
	case AITOOL_TYPE_SEA_NODE:
	case AITOOL_TYPE_SEA_LINK:
		return &sea_network;
	default:
		return nullptr;
	}
}

// No pick is marked by -1 for an index and null for a point.
static void clear_route_picks(aitool_route_picks *picks)
{
	picks->link_first_node = -1;
	picks->splice_first_node = -1;
	picks->splice_second_node = -1;
	picks->splice_first_position = {};
	picks->splice_second_position = {};
	picks->break_first_node = -1;
	picks->river_select_first_node = -1;
	picks->snap_first_node = -1;
	picks->snap_first_point = nullptr;
	picks->selected_river_link = -1;
	picks->dragged_node = -1;
	picks->dragged_point = nullptr;
	picks->drag_accumulator_x = 0;
	picks->drag_accumulator_z = 0;
}

void initialise_editor_state(void)
{
	editor = aitool_state{};
	editor.mode = AITOOL_MODE_SPLICE;
	editor.type = AITOOL_TYPE_NONE;
	editor.sub_type = -1;
	editor.cost = 1;
	editor.zoom = 1;
	editor.zoom_base = 4;
	editor.map_2d_colour = 1;
	editor.display.network = AITOOL_NETWORK_NONE;
	editor.display.focus_marker = 1;
	editor.display.hover_readout = 1;
	clear_route_picks(&editor.picks);
	reset_editor_state_for_load();
}

// Leaves the mode, type, zoom, cost, focus and changed flags alone.
void reset_editor_state_for_load(void)
{
	editor.current_side = 1;
	editor.current_keysite = nullptr;
	editor.current_waypoint = nullptr;
	editor.current_landing = nullptr;
	editor.current_task = nullptr;
	editor.current_pylon = nullptr;
	editor.last_placed = nullptr;
	editor.objective_velocity = editor.navigation_velocity = 10.0f;
	editor.objective_altitude = editor.navigation_altitude = 10.0f;
	editor.waypoint_radius = 10.0f;
	editor.objective_criteria = editor.navigation_criteria = 4;
	editor.multi_select = 0;
	editor.objective_formation = editor.navigation_formation = 15.0f;
	editor.navigation_count = 5.0f;
	std::memset(editor.selection, 0, sizeof editor.selection);
	editor.selection_last = 0;
	editor.pick_memory = nullptr;
	editor.pick_memory_distance = 0;
	editor.step_entity = nullptr;
	clear_route_picks(&editor.picks);
}
