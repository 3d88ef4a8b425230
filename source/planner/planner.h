#pragma once
// The planner of a flight: its map screen (zoom, scroll, overview, keys, bottom bar),
// what the map draws over its image (grid, frontline, city names, icons from the
// object lists, routes), route editing, and the selection the planner's pages share.

#include <vector>

#include "engine/maths/maths.h"

struct entity;
struct input_event;
struct ui_object;

// ---- the map view ----

enum
{
	PLANNER_MIN_ZOOM = 1,
	PLANNER_MAX_ZOOM = 8,
	PLANNER_MAP_AREA_WIDTH = 639,
	PLANNER_MAP_AREA_HEIGHT = 479,
	PLANNER_FRAME_BORDER = 14,
	NUM_PLANNER_OVERVIEW_CORNERS = 4,
};

struct planner_map_state
{
	int zoom_level;
	int image_base_zoom;
	int pixel_zoom;
	float inverse_pixel_zoom;
	int image_width, image_height;
	float metres_per_pixel_x, metres_per_pixel_z;
	float pixels_per_metre_x, pixels_per_metre_z;
	vec3d centre;   // x, y and far-edge z
	int half_width, half_height;
	int centre_pixel_x, centre_pixel_z;
	int view_left, view_top, view_right, view_bottom;
	int overview_left, overview_top, overview_right, overview_bottom;
	int overview_width, overview_height;
	float overview_metres_per_pixel_x, overview_metres_per_pixel_z;
	int overview_corner;
	int has_image;
};

extern planner_map_state planner_map;

// The view's sums alone (no objects, no images): a test gives the sizes.
void select_planner_map_zoom(int zoom_level);
void set_planner_map_image_size(int width, int height);
void update_planner_map_view(void);
// A point of the map area (screen pixels) as a world position on the map.
void get_planner_map_world_position(int mouse_x, int mouse_y, vec3d *position);
// The zoom that shows a box of this width and depth (metres): 1 to 8.
int get_planner_map_zoom_for_box(float width, float depth);
// The arrow keys' step in metres for a modifier.
float get_planner_scroll_step(int modifier);
void scroll_planner_map_by(int key, int modifier);

void create_planner_map_screen(void);
void initialise_planner_map(void);
void deinitialise_planner_map(void);
void set_planner_map_position(const vec3d *position);
void set_planner_map_zoom(int zoom_level);
void set_planner_map_extent(float x1, float z1, float x2, float z2);
void zoom_in_planner_map(ui_object *object, int event);
void zoom_out_planner_map(ui_object *object, int event);
void centre_planner_map_on_task(entity *task);
void set_planner_map_overview_corner(int corner);
void next_planner_map_overview_corner(input_event *event);
void planner_overview_click(ui_object *object, int event);
void scroll_planner_map(input_event *event);
void set_planner_events(void);
void toggle_planner_display(input_event *event);
void planner_quit_mission_button(ui_object *object, int event);
void planner_cockpit_button(ui_object *object, int event);
void planner_weapons_button(ui_object *object, int event);
void set_planner_map_exit_question_text(const char *text);
void set_planner_exit_questions_drawable(int visible);
ui_object *get_planner_map_screen(void);
ui_object *get_planner_map_area(void);
ui_object *get_planner_overview(void);
// the pictures the map loads: the small and large image, the frame (map folder)
int load_planner_map_images(const char *map_folder);

// ---- drawing and object lists ----

struct planner_map_object
{
	entity *en;
	unsigned char flags;   // bit 0: take the position at the next draw; bit 1: keep taking it
	vec3d position;
};

struct planner_map_object_list
{
	planner_map_object *entries;
	int capacity;
};

enum planner_map_object_lists
{
	PLANNER_LIST_OWN_UNITS,
	PLANNER_LIST_OWN_KEYSITES,
	PLANNER_LIST_OWN_PLAYERS,
	PLANNER_LIST_ENEMY_UNITS,
	PLANNER_LIST_ENEMY_KEYSITES,
	PLANNER_LIST_ENEMY_PLAYERS,
	NUM_PLANNER_MAP_OBJECT_LISTS
};

extern const char *planner_map_object_list_names[NUM_PLANNER_MAP_OBJECT_LISTS + 1];
extern planner_map_object_list planner_map_objects[NUM_PLANNER_MAP_OBJECT_LISTS];
extern float planner_own_list_timer, planner_enemy_list_timer;

void allocate_planner_map_object_lists(void);
void free_planner_map_object_lists(void);
int add_planner_map_object(int list, entity *en);
void rebuild_planner_own_object_lists(float x1, float z1, float x2, float z2);
void rebuild_planner_enemy_object_lists(float x1, float z1, float x2, float z2);
int mark_planner_map_object(entity *en, int track);
// an entity that is going leaves every list at once, so a reused slot is never shown
void remove_planner_map_object(entity *en);
// the spacing and label of the grid over a visible extent (metres)
float get_planner_grid_spacing(float extent, float sector_size);
void get_planner_grid_label(float spacing, char *text, int size);
// A screen box a map text takes.
struct planner_label_box
{
	float x1, y1, x2, y2;
};
// Where a waypoint's time label of the size goes: right of its symbol at (sx, sy), or left
// of it where the map's right edge would cut it off; moved down past the boxes already
// taken (symbols, and the labels of waypoints close by), then taken itself.
void place_planner_time_label(std::vector<planner_label_box> *taken, float width, float height, float sx, float sy, float *x, float *y);
void get_waypoint_time_hms(entity *waypoint, int *hours, int *minutes, int *seconds);
void draw_planner_map(ui_object *object);
void draw_planner_overview_area(ui_object *object);
// A waypoint's symbol and its leg to the next on the active 2D map (the planner's or the
// campaign editor's), boxed when it is the planner's selected waypoint.
void draw_map_waypoint(entity *waypoint);

// ---- route editing ----

void planner_map_click(ui_object *object, int event);
// A press at a point of the map area (screen pixels): pick, start a drag, insert or recentre.
void edit_planner_route_at(int mouse_x, int mouse_y);
void push_planner_move_waypoint_events(void);
void drag_planner_waypoint(input_event *event);
void drop_planner_waypoint(input_event *event);
void delete_planner_waypoint(input_event *event);
void update_planner_route_times(entity *task, int client_server);
void add_deleted_planner_waypoint(entity *waypoint);
void remove_deleted_planner_waypoint(entity *waypoint);
void clear_deleted_planner_waypoints(void);
int is_deleted_planner_waypoint(entity *waypoint);
void planner_goto_toggle_function(ui_object *object, int event);
entity *get_planner_selected_waypoint(void);
void set_planner_selected_waypoint(entity *waypoint);
// the route's rules: may the planner insert into, move or delete it
int planner_route_can_insert(entity *task);
int planner_waypoint_can_move(entity *waypoint);
int planner_waypoint_can_delete(entity *waypoint);
using planner_map_click_tool = void (*)(ui_object *object, int event);
void set_planner_map_click_tool(planner_map_click_tool tool);

// ---- the selection and page updates ----

void set_planner_task(entity *task);
void set_planner_group(entity *group);
void set_planner_base(entity *keysite);
void set_planner_view_entity(entity *en);
entity *get_planner_task(void);
entity *get_planner_group(void);
entity *get_planner_base(void);
entity *get_planner_view_entity(void);
void clear_planner_selection(void);
void forget_planner_entity(entity *en);
void refresh_planner_pages(void);
// the map screen's share of the refresh (its buttons and captions)
void refresh_planner_map_buttons(void);
void register_planner_update_functions(void);
void remove_planner_update_functions(void);

// The flight loop's planner: the map and its state for one flight.
void initialise_planner(void);
void deinitialise_planner(void);
void install_planner_functions(void);
