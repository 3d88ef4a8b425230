#pragma once
// The campaign editor ("AI-Tool"): run_mode 1 opens it instead of the game. A person
// picks a campaign and a war zone, sees its map, paints sectors, places keysites,
// objects and routes, edits the route networks and saves them back.
//
// This header is what the editor's parts share: the edit modes and object types with
// their name tables, the editor state, and the functions each part offers the others.
// Application thread only, inside the UI loop and its key and mouse handlers.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/maths/maths.h"

struct entity;
struct ui_object;
struct route_network;
struct bridge_file_record;
struct input_event;

// ---- modes and types ----

enum aitool_mode_types
{
	AITOOL_MODE_SPLICE,
	AITOOL_MODE_BREAK,
	AITOOL_MODE_INSERT,
	AITOOL_MODE_EDIT,
	AITOOL_MODE_DESTROY,
	NUM_AITOOL_MODE_TYPES
};

extern const char *const aitool_mode_type_names[NUM_AITOOL_MODE_TYPES];

enum aitool_type_types
{
	AITOOL_TYPE_NONE,
	AITOOL_TYPE_DRAG_BOX,
	AITOOL_TYPE_SET_GRID,
	AITOOL_TYPE_SET_SIDE,
	AITOOL_TYPE_SELECT_ROUTE,
	AITOOL_TYPE_DRAW_ENTITIES,
	AITOOL_TYPE_SET_POINT_SNAP,
	AITOOL_TYPE_SEPARATOR_1,
	AITOOL_TYPE_DRAW_SECTORS,
	AITOOL_TYPE_FILL_SECTORS,
	AITOOL_TYPE_SET_SECTOR,
	AITOOL_TYPE_RIVER_TYPE,
	AITOOL_TYPE_SEPARATOR_2,
	AITOOL_TYPE_NO_ROUTES,
	AITOOL_TYPE_AIR_NODE,
	AITOOL_TYPE_AIR_LINK,
	AITOOL_TYPE_RIVER_NODE,
	AITOOL_TYPE_RIVER_LINK,
	AITOOL_TYPE_ROAD_NODE,
	AITOOL_TYPE_ROAD_LINK,
	AITOOL_TYPE_SEA_NODE,
	AITOOL_TYPE_SEA_LINK,
	AITOOL_TYPE_PYLON,
	AITOOL_TYPE_BRIDGE,
	AITOOL_TYPE_SEPARATOR_3,
	AITOOL_TYPE_OBJECT_3D,
	AITOOL_TYPE_CITY_BLOCK,
	AITOOL_TYPE_KEYSITE,
	AITOOL_TYPE_MOBILE,
	AITOOL_TYPE_TERRAIN_OBJECT,
	AITOOL_TYPE_TRAFFIC_ROUTE,
	AITOOL_TYPE_WAYPOINT,
	NUM_AITOOL_TYPE_TYPES
};

// Both the enumeration's names and the Type list's items ("None", "Drag Box", ...).
extern const char *const aitool_type_type_names[NUM_AITOOL_TYPE_TYPES];

// Types 14 to 21: the route network a type edits (air, river, road, sea; route_network.h
// numbering), and whether it is a link type. None / 0 for the other types.
int is_editor_route_type(int type);
int is_editor_link_type(int type);
route_network *get_editor_type_network(int type);

// The network shown and edited.
enum aitool_network_shown
{
	AITOOL_NETWORK_NONE,
	AITOOL_NETWORK_ROAD,
	AITOOL_NETWORK_SEA,
	AITOOL_NETWORK_AIR,
	AITOOL_NETWORK_RIVER,
};

// ---- the editor state ----

// What a left click on the map does, given the world position under the pointer (y is
// the terrain height there).
typedef void (*aitool_click_tool)(vec3d *position);

enum { AITOOL_SELECTION_SIZE = 101 };

struct aitool_changed_flags
{
	int population, road, sea, air, river, sectors;
};

struct aitool_display_flags
{
	int grid, entities, sectors, pylons;
	int network;          // aitool_network_shown
	int drag_box;         // the drag box is drawn
	int focus_marker;
	int hover_readout;
};

// The route tools' pending picks; -1 (nodes) or none (points) when unset.
struct aitool_route_picks
{
	int link_first_node;                 // insert link
	int splice_first_node, splice_second_node;
	vec3d splice_first_position, splice_second_position;
	int break_first_node;
	int river_select_first_node;         // select river link
	int snap_first_node;
	vec3d *snap_first_point;
	int selected_river_link;             // index into the river network's link points, -1 none
	int dragged_node;
	vec3d *dragged_point;
	int drag_accumulator_x, drag_accumulator_z;
};

struct aitool_state
{
	int mode;                 // aitool_mode_types
	int type;                 // aitool_type_types
	int sub_type;             // the chosen Sub Type item's value; -1 after every type choice
	aitool_click_tool click_tool;
	int current_side;

	entity *current_keysite, *current_waypoint, *current_landing, *current_task, *current_pylon;
	entity *last_placed;

	float objective_formation, navigation_formation;
	int objective_criteria, navigation_criteria;
	float objective_velocity, navigation_velocity;
	float objective_altitude, navigation_altitude;
	float waypoint_radius;
	float navigation_count;
	float heading;            // degrees

	int cost;                 // 0 .. 100
	int zoom, zoom_base;
	float focus_x, focus_z;   // focus_z: the world's maximum z minus z
	int map_3d;               // "3DMap" on
	int map_2d_colour;        // "2DMap" on: the colour map shown, else the height map
	int first_load_done;

	float world_units_per_pixel_x, world_units_per_pixel_z;   // of the map picture
	int picture_width, picture_height;
	float grid_pitch;         // the last the grid drawing computed, 0 until shown

	int multi_select;
	entity *selection[AITOOL_SELECTION_SIZE];
	int selection_last;       // index of the last used entry (0 when empty)

	entity *pick_memory;
	int pick_memory_distance;

	int bridge_waiting;
	vec3d bridge_first_position;

	int network_index[5];     // the stepping index of each network shown (aitool_network_shown)
	entity *step_entity;      // the pylon or bridge stepped to last

	vec3d drag_box_corner_a, drag_box_corner_b;

	aitool_changed_flags changed;
	aitool_display_flags display;
	aitool_route_picks picks;
};

extern aitool_state editor;

// Program start values (mode 0, type 0, sub type -1, no tool, the flags off).
void initialise_editor_state(void);
// The per-campaign values a load resets (side 1, no current entities, the panel's
// values), as every entry into the editor screen does.
void reset_editor_state_for_load(void);

// ================================================================================
// The campaign file screen, the editor screen, modes and keys, the map view
// (aitool_file_screen.cpp, aitool_screen.cpp, aitool_modes.cpp, aitool_draw.cpp)
// ================================================================================

extern ui_object *campaign_file_screen, *editor_screen;

// Start-up (run_mode 1): the two screens built; the key set bound; the file screen shown.
void set_up_campaign_editor(void);
void set_aitool_events(void);
void push_campaign_file_screen(void);
// The loading screen's way on in run mode 1: the editor set up and its file screen shown.
void install_campaign_editor(void);

// A timed message on the editor screen's message area (up to 3 s, or until a key or a
// mouse release), and the area itself for the save's progress texts.
void show_editor_message(const char *text);
ui_object *get_editor_message_area(void);

// The tool bar's Mode, Type and Sub Type buttons (their texts show the choices).
ui_object *get_editor_mode_button(void);
ui_object *get_editor_type_button(void);
ui_object *get_editor_sub_type_button(void);
// The title bar's entity name text.
ui_object *get_editor_entity_name_text(void);
// The editor's texts keep their places, made for a narrower type than ours: a text that
// would run past its room (into the next text or off its button) is set smaller.
void fit_editor_text(ui_object *text, float room);
// A value's room kept with it, and the value fitted to it after each change.
void set_editor_text_room(ui_object *text, float room);
void fit_editor_text(ui_object *text);
// A value's place (from its parent's left) after its caption: where it belongs, or past a
// caption that runs longer.
int get_editor_value_x(ui_object *caption, int x);
// The title bar's entity name, set smaller when it would run into the grid pitch.
void set_editor_entity_name_text(const char *text);

// Choosing a type and applying the mode's tool (as the lists and keys do).
void select_editor_type(int type);
void set_editor_click_tool(void);

void request_editor_redraw(int all);
void request_editor_overlay_redraw(int all);

// The map view's scale: map picture pixels per screen pixel (1 / e, or -e for e < 0).
float get_editor_zoom_scale(void);
// A mouse motion of (dx, dy) screen pixels as a world motion (x, z; z grows upwards on
// the map), so that what is dragged stays under the pointer at every zoom.
void get_editor_world_motion(float dx, float dy, float *world_dx, float *world_dz);

// The campaign file screen's parts.
void create_campaign_file_screen(void);
void create_editor_screen(void);
// Both screens and the editor's campaign list gone (the objects with the UI's).
void destroy_campaign_file_screen(void);
void destroy_editor_screens(void);
// The timed message; the scan code of the key that closed it, else -1.
int show_editor_message_until_key(const char *text);
enum
{
	AITOOL_CAMPAIGN_NAME_LENGTH = 40,   // what fits "campaign\NAME.cmp" in a session's file name
	AITOOL_MAXIMUM_MAP_SECTORS = 4096,  // per side, as the campaign loader accepts
	AITOOL_NEW_MAP_SECTOR_SIDE = 4096,
};
// 1 when a typed name may become a file name: 1 to AITOOL_CAMPAIGN_NAME_LENGTH letters,
// digits, '_' and '-'.
int check_editor_campaign_name(const char *name);
// The zone's sector counts from its "terrain\default.sec" (half its header's two sizes);
// 0 when they lie outside 1 .. AITOOL_MAXIMUM_MAP_SECTORS. A missing file is fatal.
int read_editor_zone_sectors(const char *zone_directory, int *x_sectors, int *z_sectors);
// The same from the file's first bytes (AITOOL_ZONE_HEADER_SIZE of them); a shorter
// header gives no map.
enum { AITOOL_ZONE_HEADER_SIZE = 8 };
int decode_editor_zone_sectors(const unsigned char *bytes, unsigned long size, int *x_sectors, int *z_sectors);
// A new campaign of the zone folder ("..\common\maps\ZONE"): "campaign\NAME.cmp" naming
// the zone, both forces and its keysite file "campaign\NAME.pop", which is written empty.
// The session entry it adds to the editor's list, or none (with a message shown).
struct session_list_entry;
session_list_entry *create_editor_campaign(const char *zone, const char *name);
// The two lists filled again from the folders (as every entry into the screen does).
void fill_editor_combat_zone_list(void);
void fill_editor_campaign_list(void);
ui_object *get_editor_combat_zone_list(void);
ui_object *get_editor_campaign_list(void);
session_list_entry *get_editor_session_list(void);
// A campaign list choice: the entry becomes current; 0 when its file is read only.
int open_editor_campaign(session_list_entry *entry);

// The editor screen's parts.
void load_editor_campaign(ui_object *screen_object, int *creation_count);
// The map pictures of the zone folder and the world scale computed from them (each zone).
void load_editor_map_pictures(const char *directory);
// Left with the editor.
void release_editor_map_pictures(void);
void set_editor_world_scale(int picture_width, int picture_height);
// Zoom in (+1) or out (-1); the zoom box's text.
void zoom_editor_map(int direction);
const char *get_editor_zoom_text(void);
void change_editor_cost(int delta);
void set_editor_3d_map(int on);
void set_editor_2d_map(int colour);
// "Quit": the session left and back to the campaign file screen.
void quit_editor(void);
// F12: the loaded world flown as it stands, then loaded again from its files.
void fly_editor_world(void);
// Esc: leaves at once when nothing changed; otherwise asks first. 1 when it left.
int request_editor_exit(void);
int get_editor_changed(void);

// Modes and keys.
void set_editor_mode(int mode);
// N and L: the node or link type of the same network (nothing for other types).
void set_editor_node_or_link_type(int link);
// The entity panel's title the last placement type gave ("Keysite", "Traffic route 30").
const char *get_editor_entity_panel_title(void);
// Space / Shift+Space (+1 / -1); Tab / Shift+Tab set "Bridge" first.
void step_editor(int direction);
// The bridge box's number: the n-th item of the chosen type (from 1; a node index for
// route types). The number shown.
int go_to_editor_item(int number);
// v to the nearest multiple of the pitch.
float snap_to_editor_grid(float v, float pitch);
// The drag box's click and motion (screen pixels) and its end.
void start_editor_drag_box(vec3d *position);
void move_editor_drag_box(int dx, int dy);
void end_editor_drag_box(void);
// Arrow keys: the focus by grid pitches (z up the map).
void move_editor_focus(int dx, int dz);
// Every sector to the current side; painting at a world point (off the map: nothing).
void fill_editor_sectors(void);
void paint_editor_sector(float x, float z, int moving);
void start_editor_sector_painting(void);
void end_editor_sector_painting(void);
// The square a sector is drawn as: the same sector the game finds at every point in it.
void get_editor_sector_square(int x_sector, int z_sector, float *x1, float *z1, float *x2, float *z2);

// The map view.
// A point of the map area (pixels from its top left) in the world (off the map where
// the pointer is).
void get_editor_map_world_position(float sx, float sy, float *x, float *z);
void set_up_editor_view(void);
void get_editor_view_world_rectangle(float *x1, float *z1, float *x2, float *z2);
// The grid's pitch for the view and how many lines it draws (capped).
float get_editor_grid_pitch(void);
int count_editor_grid_lines(float pitch);
enum { AITOOL_MAXIMUM_GRID_LINES = 400 };
void editor_update_function(void);
int editor_redraw_test(int redraw_count);
void draw_editor_map_area(ui_object *area);
void update_editor_hover_readout(void);
ui_object *get_editor_map_area(void);
void set_editor_title_readouts(const char *altitude, const char *position);
void set_editor_grid_text(const char *text);
void set_editor_bridge_text(const char *text);

// ================================================================================
// Entities, route networks, saving, analysis files, drop-downs and the entity panel
// (aitool_entities.cpp, aitool_routes.cpp, aitool_save.cpp, aitool_files.cpp,
// aitool_lists.cpp)
// ================================================================================

// The selection.
void add_editor_selection(entity *en);
void clear_editor_selection(void);
entity *get_editor_selected_entity(void);

// Entity click tools.
entity *find_editor_entity(vec3d *position);
void place_editor_entity(vec3d *position);
void edit_editor_entity(vec3d *position);
void destroy_editor_entity(vec3d *position);
// A Traffic route sub type chosen while a keysite is current.
void choose_editor_landing(int landing_sub_type);

// Route click tools, by mode and route type.
int find_editor_route_node(route_network *network, vec3d *position);
vec3d *find_editor_link_point(route_network *network, vec3d *position);
void add_editor_route_link(route_network *network, int a, int b);
void remove_editor_route_link(route_network *network, int a, int b);
void insert_editor_route_node(vec3d *position);
void insert_editor_route_link(vec3d *position);
void splice_editor_route_link(vec3d *position);
void break_editor_route_link(vec3d *position);
void destroy_editor_route_node(vec3d *position);
void edit_editor_route_node(vec3d *position);
void edit_editor_link_point(vec3d *position);
void select_editor_river_link(vec3d *position);
void snap_editor_link_point(vec3d *position);
void cycle_editor_river_type(void);
void reset_editor_route_picks(void);
// "Rclc"
void recalculate_editor_road_clearance(void);

// "Save", and the keysite text (also written for a new campaign).
void save_editor_campaign(void);
int write_editor_campaign_file(const char *path);

// "Brdg" and "RdErr"; 1 when written, 0 with a message shown. Brdg asks before no
// bridges replace a file that holds some; 0 when the answer keeps it.
int write_bridge_file(void);
int write_road_error_file(void);
// "graphics\flatten.psd": one pixel each 128 m, 255 under the turned bounding box of
// every keysite's, building's and site's object, rows from the bottom; the picture
// alone for make_flatten_mask. Not called from a button; a file that cannot be
// written is fatal.
std::vector<std::uint8_t> make_flatten_mask(int *width, int *height);
void write_flatten_mask(void);

// The drop-downs and the entity panel, made on the editor screen.
void create_editor_drop_downs(ui_object *screen);
void editor_mode_button_function(ui_object *button, int event);
void editor_type_button_function(ui_object *button, int event);
void editor_sub_type_button_function(ui_object *button, int event);
void update_editor_entity_panel(void);

// ---- the second half's own: what its key sets, lists and tests reach ----

// A drag's mouse motion applied: the selection (a segment takes its whole bridge), the
// dragged route node, the dragged link point (grid-stepped while the grid is shown).
void drag_editor_selection(float dx, float dy);
void drag_editor_route_node(float dx, float dy);
void drag_editor_link_point(int dx, int dy);

// A drag's key set is pushed from the press on the map: its left button entries start
// as held, so that the release of that press ends the drag.
void bind_editor_drag_end(void (*handler)(input_event *event));

// The network the route tools work on: the route type's, else the one shown.
route_network *get_editor_current_network(void);
// The added node's number made by the last insertion or splice, -1 when it was refused.
int get_editor_last_added_node(void);

// One item of a drop-down list: its text, its value and, for keysites in mode Edit, the
// keysite it names.
struct aitool_list_item
{
	const char *text;
	int value;
	entity *keysite;
};

// The drop-downs and the panel forgotten when their screen goes (the panel's state
// stays).
void forget_editor_drop_downs(void);

// The Sub Type list for the current type and mode (empty when it does not open).
int get_editor_sub_type_items(aitool_list_item *items, int size);
// A Sub Type item chosen (as a click on the list does).
void choose_editor_sub_type(const aitool_list_item *item, const char *text);

// The entity panel's sections and rows.
enum aitool_panel_sections
{
	AITOOL_PANEL_OBJECTIVE,
	AITOOL_PANEL_NAVIGATION,
	NUM_AITOOL_PANEL_SECTIONS
};

enum aitool_panel_rows
{
	AITOOL_PANEL_FORMATION,
	AITOOL_PANEL_CRITERIA,
	AITOOL_PANEL_NAME,
	AITOOL_PANEL_VELOCITY,
	AITOOL_PANEL_ALTITUDE,
	AITOOL_PANEL_HEADING,
	AITOOL_PANEL_COUNT,
	NUM_AITOOL_PANEL_ROWS
};

extern const char *const aitool_panel_row_names[NUM_AITOOL_PANEL_ROWS];

// The panel opened (after a placement or an Edit pick) with the current type's rows;
// update_editor_entity_panel fills it without opening it.
void show_editor_entity_panel(void);
int get_editor_entity_panel_shown(void);
int get_editor_entity_panel_section_shown(int section);
int get_editor_entity_panel_row_shown(int section, int row);
const char *get_editor_entity_panel_heading(void);
const char *get_editor_entity_panel_sub_type(void);
const char *get_editor_entity_panel_value(int section, int row);
// A row's typed text applied (as finishing its input does); 0 when refused.
int set_editor_entity_panel_value(int section, int row, const char *text);
// A Formation (item value) or Criteria (bit number) list item chosen.
void choose_editor_formation(int section, int value);
void choose_editor_criteria(int section, int value);

// Whether Save writes the keysite or building: it came from the keysite route file or
// was placed in the editor since (the population file's are that file's own).
int is_editor_entity_written(entity *en);
// The terrain objects the campaign's keysite route file holds, as entities the editor
// shows, moves and saves again; after each load of a campaign.
void make_editor_terrain_objects(void);

// The keysite route text Save writes (keysites with their traffic routes and site
// objects, buildings and terrain objects).
std::string make_editor_campaign_text(void);
// The bridge file's records for the road and river networks over the terrain.
std::vector<bridge_file_record> find_editor_bridges(void);
// "ROAD_ERR.TXT"'s text.
std::string make_road_error_text(void);
// The folder the editor's files are written to: the session's map folder, else the
// campaign's.
std::string get_editor_session_folder(void);
