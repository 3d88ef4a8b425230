// The planner's map screen: its objects, the map images and how zoom levels use them,
// the view window over the image, the overview inset, scrolling, zooming and the keys.

#include "source/planner/planner.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "engine/graphics/2d_draw.h"
#include "source/entity/special/force/force.h"
#include "source/global_options.h"
#include "source/ui_menu/campaign_result_screen.h"
#include "engine/graphics/convert_graphics_formats.h"
#include "engine/graphics/psd.h"
#include "engine/input/events.h"
#include "engine/input/mouse.h"
#include "engine/platform/scan_codes.h"
#include "engine/system/fatal.h"
#include "engine/system/memory.h"
#include "engine/ui/ui_manager.h"
#include "engine/ui/ui_object.h"
#include "source/comms/comms.h"
#include "source/dynamics/dynamics.h"
#include "source/entity/mobile/aircraft/helicop/helicop.h"
#include "source/entity/special/camera/camera.h"
#include "source/entity/special/camera/camera_actions.h"
#include "source/entity/special/task/task.h"
#include "source/entity/system/en_world.h"
#include "source/entity/system/entity.h"
#include "source/flight/flight.h"
#include "source/flight/game_exit.h"
#include "source/global/front_end_sessions.h"
#include "source/global/game_state.h"
#include "source/global/player_view.h"
#include "source/misc/graphics_files.h"
#include "source/options.h"
#include "source/ui_menu/front_end.h"
#include "source/planner/planner_pages.h"

// Keeps the planner map's view state and screen objects, and turns a centre point and a zoom level
// into a window of image pixels. initialise_planner_map loads the images, sizes the overview
// inset, then sets position and zoom; deinitialise_planner_map detaches and frees them. Moving,
// scrolling, zooming and overview clicks go through update_planner_map_view, which works out the
// visible pixels and moves the map area and the overview rectangle to match. The centre's z is
// counted down from the map's top edge, so world positions are flipped on the way in and out.
planner_map_state planner_map = {};

namespace
{
// the planner map's texts
const char *const quit_campaign_text = "Quit Campaign ? (Y/N)";
const char *const zoom_in_text = "Zoom In >";
const char *const zoom_out_text = "Zoom Out <";
const char *const goto_text = "Goto";
const char *const weapons_text = "Weapons";
const char *const quit_mission_text = "Quit Mission";
const char *const missions_text = "Missions";
const char *const cockpit_text = "Cockpit";

// These positions serve at creation; set_planner_map_overview_corner later places the frame and
// the side panel with numbers of its own.
constexpr int OVERVIEW_FRAME_X = 30, OVERVIEW_FRAME_Y = 10, SIDE_PANEL_X = 10, SIDE_PANEL_Y = 24;
constexpr int PLAYER_GUNSHIP_VIEW_MODE = 17;

// Null until create_planner_map_screen runs. The view helpers test the objects they touch, so the
// sums also work without a screen.
ui_object *map_screen, *map_area, *overview_frame, *overview, *overview_viewport, *side_panel;
ui_object *exit_prompt_panel, *exit_prompt_text, *bottom_bar, *zoom_in_button, *zoom_out_button;
ui_object *goto_toggle, *left_caption, *left_button, *right_caption, *right_button, *weapons_button;

// Filled by load_planner_map_images and destroyed by deinitialise_planner_map. small_image serves
// zoom level 1 and large_image the levels above it.
paletted_image *small_image, *large_image;
// overview_frame is handed this buffer's data pointer, so the buffer must not be resized or
// emptied while the frame still uses it.
std::vector<std::uint8_t> frame_graphic;
int frame_width, frame_height;

entity *player_gunship(void)
{
	return get_gunship_entity();
}

// The constant size stands in until the map area exists, so the view and zoom sums do not depend
// on the UI.
float map_area_width(void)
{
	return map_area ? get_ui_object_width(map_area) : (float)PLANNER_MAP_AREA_WIDTH;
}

float map_area_height(void)
{
	return map_area ? get_ui_object_height(map_area) : (float)PLANNER_MAP_AREA_HEIGHT;
}

// Width and height are kept to at least one pixel, because a small overview can round two opposite
// edges of the view to the same number.
void place_overview_viewport(void)
{
	if (!overview_viewport)
		return;
	set_ui_object_x(overview_viewport, (float)planner_map.overview_left);
	set_ui_object_y(overview_viewport, (float)planner_map.overview_top);
	set_ui_object_width(overview_viewport, (float)std::max(1, planner_map.overview_right - planner_map.overview_left));
	set_ui_object_height(overview_viewport, (float)std::max(1, planner_map.overview_bottom - planner_map.overview_top));
}

// pixel_zoom has to be chosen by select_planner_map_zoom beforehand, as it is passed to the map
// area along with the image.
void show_map_image(paletted_image *image)
{
	if (!map_area)
		return;
	set_ui_object_paletted_graphic(map_area, image);
	set_ui_object_image_zoom(map_area, planner_map.pixel_zoom);
}

// The frame picture with its alpha, as the UI draws RGB-alpha graphics, made in memory
// (two programs on one installation, or a read-only one, never write beside the maps).
void make_frame_graphic(const char *path)
{
	int width = 0, height = 0, channels = 0;
	unsigned char *pixels = load_psd_file(path, &width, &height, &channels);
	if (!pixels)
		report_fatal_error("Error opening file for reading: %s", path);
	std::vector<std::uint8_t> rgba((std::size_t)width * height * 4);
	for (int i = 0; i < width * height; i++)
	{
		// A picture with fewer than three channels is treated as grey: its first channel is copied
		// into red, green and blue.
		for (int k = 0; k < 3; k++)
			rgba[(std::size_t)i * 4 + k] = pixels[(std::size_t)i * channels + (channels >= 3 ? k : 0)];
		// Without a fourth channel every pixel counts as opaque.
		rgba[(std::size_t)i * 4 + 3] = channels >= 4 ? pixels[(std::size_t)i * channels + 3] : 255;
	}
	free_memory(pixels);
	std::vector<std::uint16_t> screen_pixels((std::size_t)width * height);
	dither_rgba_to_screen_pixels(width, height, rgba.data(), screen_pixels.data());
	// the UI's alpha is how much of the screen shows through
	std::vector<std::uint8_t> alpha((std::size_t)width * height);
	// An opaque 255 becomes 0, and an alpha of 64 becomes 191.
	for (int i = 0; i < width * height; i++)
		alpha[(std::size_t)i] = (std::uint8_t)(255 - rgba[(std::size_t)i * 4 + 3]);
	frame_graphic = make_rgb_alpha_graphic(width, height, screen_pixels.data(), alpha.data(), 1);
	frame_width = width;
	frame_height = height;
}

// Clears the click tool and releases the Goto toggle together, so that the button does not show as
// pressed with no tool set.
void planner_map_screen_function(ui_object *, int *)
{
	refresh_planner_pages();
	set_mouse_pointer_on();
	if (goto_toggle)
		set_ui_object_state(goto_toggle, 0);
	set_planner_map_click_tool(nullptr);
}

// bottom_bar must exist before this is called, since it is passed as the parent.
ui_object *make_bar_button(int type, int x, int y, int width, int height, const char *text, int font, int highlight, ui_function function)
{
	return create_ui_object(type,
		UI_ATTR_PARENT, bottom_bar,
		UI_ATTR_POSITION, x, y,
		UI_ATTR_SIZE, width, height,
		UI_ATTR_TEXT, text,
		UI_ATTR_FONT, font,
		UI_ATTR_HIGHLIGHTED_FONT, highlight,
		UI_ATTR_CLEAR, 1,
		UI_ATTR_FUNCTION, function,
		UI_ATTR_END);
}

void *menu_graphic(const char *name)
{
	return get_front_end_graphic(GRAPHICS_FOLDER_UI_COMMON, name);
}

// A null image sets has_image to 0, which makes the view sums and the map drawing return early,
// and also takes the old image off the map area. Otherwise the new size is recorded first, because
// the metres per pixel differ between the two images.
void update_with_image(paletted_image *image)
{
	if (image)
		set_planner_map_image_size(get_paletted_image_width(image), get_paletted_image_height(image));
	else
		planner_map.has_image = 0;
	show_map_image(image);
}
}

// ---- the view's sums ----

void select_planner_map_zoom(int zoom_level)
{
	planner_map.zoom_level = std::clamp(zoom_level, (int)PLANNER_MIN_ZOOM, (int)PLANNER_MAX_ZOOM);
	planner_map.image_base_zoom = planner_map.zoom_level == 1 ? 1 : 2;
	planner_map.pixel_zoom = planner_map.zoom_level - planner_map.image_base_zoom + 1;
	planner_map.inverse_pixel_zoom = 1.0f / (float)planner_map.pixel_zoom;
}

// Works out the scale between world metres and image pixels. A map 256000 metres wide on an image
// 1024 pixels wide gives 250 metres per pixel. An empty size clears has_image and leaves the old
// scale alone, which also avoids dividing by zero.
void set_planner_map_image_size(int width, int height)
{
	planner_map.has_image = width > 0 && height > 0;
	if (!planner_map.has_image)
		return;
	planner_map.image_width = width;
	planner_map.image_height = height;
	planner_map.metres_per_pixel_x = (maximum_map_x - minimum_map_x) / (float)width;
	planner_map.metres_per_pixel_z = (maximum_map_z - minimum_map_z) / (float)height;
	planner_map.pixels_per_metre_x = 1.0f / planner_map.metres_per_pixel_x;
	planner_map.pixels_per_metre_z = 1.0f / planner_map.metres_per_pixel_z;
}

// Derives the whole visible window from centre, zoom and image size, so it has to run after a
// change to any of them. The clamped centre goes into centre_pixel_x and centre_pixel_z, while
// m.centre itself is left as it was set.
void update_planner_map_view(void)
{
	planner_map_state &m = planner_map;
	if (!m.has_image || m.pixel_zoom < 1)
		return;
	// Half the window, in image pixels: an area 640 wide gives 641 / 2 = 320 at 1x and 641 / 4 =
	// 160 at 2x.
	m.half_width = (int)((map_area_width() + 1.0f) / (2.0f * (float)m.pixel_zoom));
	m.half_height = (int)((map_area_height() + 1.0f) / (2.0f * (float)m.pixel_zoom));
	// The centre is held far enough from the edges for the window to stay on the image. With an
	// image 1024 wide and a half width of 320, cx stays between 320 and 702.
	int cx = (int)(m.centre.x * m.pixels_per_metre_x), cz = (int)(m.centre.z * m.pixels_per_metre_z);
	// the lower bound wins when the two cross
	cx = std::max(std::min(cx, m.image_width - m.half_width - 2), m.half_width);
	cz = std::max(std::min(cz, m.image_height - m.half_height - 2), m.half_height);
	m.centre_pixel_x = cx;
	m.centre_pixel_z = cz;
	// Clamped again for an image smaller than the window: 500 pixels wide with a half width of 320
	// puts cx at 320, and the right edge is cut from 640 to 499.
	m.view_left = std::clamp(cx - m.half_width, 0, m.image_width - 1);
	m.view_right = std::clamp(cx + m.half_width, 0, m.image_width - 1);
	m.view_top = std::clamp(cz - m.half_height, 0, m.image_height - 1);
	m.view_bottom = std::clamp(cz + m.half_height, 0, m.image_height - 1);
	if (m.overview_width > 0 && m.overview_height > 0)
	{
		// Scales image pixels to overview pixels. With an overview 128 wide and an image 1024
		// wide, a left edge at 320 lands at 40.
		const float sx = (float)m.overview_width / (float)m.image_width, sz = (float)m.overview_height / (float)m.image_height;
		m.overview_left = (int)((float)m.view_left * sx);
		m.overview_right = (int)((float)m.view_right * sx);
		m.overview_top = (int)((float)m.view_top * sz);
		m.overview_bottom = (int)((float)m.view_bottom * sz);
		place_overview_viewport();
	}
	if (map_area)
	{
		// The image offset is given in unmagnified image pixels; the magnification was set
		// separately in show_map_image.
		set_ui_object_image_x(map_area, (float)m.view_left);
		set_ui_object_image_y(map_area, (float)m.view_top);
		set_ui_object_redraw(map_area, 1);
	}
}

// Turns a mouse position into world metres on the ground. With view_left at 320, a 2x
// magnification and 250 metres per pixel, mouse x 100 is image pixel 370, or 92500 metres. z is
// counted from the top edge until the last step turns it into world z, so the bounding works on
// the flipped value.
void get_planner_map_world_position(int mouse_x, int mouse_y, vec3d *position)
{
	const planner_map_state &m = planner_map;
	position->x = ((float)m.view_left + (float)mouse_x * m.inverse_pixel_zoom) * m.metres_per_pixel_x;
	position->y = 0.0f;
	position->z = ((float)m.view_top + (float)mouse_y * m.inverse_pixel_zoom) * m.metres_per_pixel_z;
	bound_position_to_map_area(position);
	position->z = maximum_map_z - position->z;
}

// Picks the level at which a box of the given size in metres fits the map area, from how many
// times the box goes into the map. The tighter of the two directions decides.
int get_planner_map_zoom_for_box(float width, float depth)
{
	// a box with no width or no depth is measured by its other side alone; a point
	// shows the whole map
	const float a = width > 0.0f ? maximum_map_x / width : 0.0f;
	// The depth is corrected for the shape of the map area. With an area of 640 by 480, a map
	// 200000 metres wide and a box 50000 deep, this gives 3, where a width of 50000 gives 4.
	const float b = depth > 0.0f ? map_area_height() * maximum_map_x / (map_area_width() * depth) : 0.0f;
	float ratio;
	if (a > 0.0f && b > 0.0f)
		ratio = std::min(a, b);
	else if (a > 0.0f || b > 0.0f)
		ratio = std::max(a, b);
	else
		return PLANNER_MIN_ZOOM;
	// Each level doubles the scale, hence the base 2 logarithm, rounded to the nearest whole
	// level. A ratio of 3 gives 1.58 + 0.5, cut to 2; a ratio of 6 gives 2.58 + 0.5, cut to 3.
	const int level = (int)std::trunc(std::log2(ratio) + 0.5f);
	return std::clamp(level, (int)PLANNER_MIN_ZOOM, (int)PLANNER_MAX_ZOOM);
}

// Steps are in metres and shrink with the zoom, so that a key press moves the picture by a more
// even amount. At level 4 a plain press moves 5000 metres, left shift 25000 and left alt 1250.
float get_planner_scroll_step(int modifier)
{
	// planner_map starts out zeroed, so a level of 0 is possible before a zoom is chosen and must
	// not reach the division.
	const float zoom = (float)std::max(1, planner_map.zoom_level);
	switch (modifier)
	{
		case MODIFIER_LEFT_SHIFT: return 100000.0f / zoom;
		case MODIFIER_LEFT_ALT: return 5000.0f / zoom;
		default: return 20000.0f / zoom;
	}
}

void scroll_planner_map_by(int key, int modifier)
{
	const float step = get_planner_scroll_step(modifier);
	switch (key)
	{
		// Up subtracts because the centre's z grows downwards from the top edge.
		case KEY_UP_ARROW: planner_map.centre.z -= step; break;
		case KEY_DOWN_ARROW: planner_map.centre.z += step; break;
		case KEY_LEFT_ARROW: planner_map.centre.x -= step; break;
		case KEY_RIGHT_ARROW: planner_map.centre.x += step; break;
		default: return;
	}
	update_planner_map_view();
}

// ---- the screen ----

void create_planner_map_screen(void)
{
	// Parents are created before their children, because each child is given its parent's pointer
	// on creation.
	map_screen = create_ui_object(UI_TYPE_SCREEN,
		UI_ATTR_POSITION, 0, 0,
		UI_ATTR_SIZE, FRONT_END_SCREEN_WIDTH, FRONT_END_SCREEN_HEIGHT,
		UI_ATTR_FUNCTION, (ui_screen_function)planner_map_screen_function,
		UI_ATTR_END);
	map_area = create_ui_object(UI_TYPE_AREA,
		UI_ATTR_PARENT, map_screen,
		UI_ATTR_POSITION, 0, 0,
		UI_ATTR_SIZE, PLANNER_MAP_AREA_WIDTH, PLANNER_MAP_AREA_HEIGHT,
		UI_ATTR_FUNCTION, planner_map_click,
		UI_ATTR_RIGHT_FUNCTION, planner_map_click,
		UI_ATTR_DRAW_FUNCTION, draw_planner_map,
		UI_ATTR_STATE_TYPE, UI_STATE_TYPE_PRESS,
		UI_ATTR_END);
	// The frame and the overview inside it start at one pixel; initialise_planner_map gives them
	// their size once the frame picture is loaded.
	overview_frame = create_ui_object(UI_TYPE_AREA,
		UI_ATTR_PARENT, map_area,
		UI_ATTR_POSITION, OVERVIEW_FRAME_X, OVERVIEW_FRAME_Y,
		UI_ATTR_SIZE, 1, 1,
		UI_ATTR_CLEAR, 1,
		UI_ATTR_END);
	overview = create_ui_object(UI_TYPE_AREA,
		UI_ATTR_PARENT, overview_frame,
		UI_ATTR_POSITION, PLANNER_FRAME_BORDER, PLANNER_FRAME_BORDER,
		UI_ATTR_SIZE, 1, 1,
		UI_ATTR_FUNCTION, planner_overview_click,
		UI_ATTR_DRAW_FUNCTION, draw_planner_overview_area,
		UI_ATTR_CLEAR, 1,
		UI_ATTR_STATE_TYPE, UI_STATE_TYPE_PRESS,
		UI_ATTR_END);
	// The rectangle lies over the overview, so it carries the same click function and a press on
	// it recentres the map as well.
	overview_viewport = create_ui_object(UI_TYPE_AREA,
		UI_ATTR_PARENT, overview,
		UI_ATTR_POSITION, 0, 0,
		UI_ATTR_SIZE, 1, 1,
		UI_ATTR_FUNCTION, planner_overview_click,
		UI_ATTR_CLEAR, 1,
		UI_ATTR_STATE_TYPE, UI_STATE_TYPE_PRESS,
		UI_ATTR_END);
	side_panel = create_ui_object(UI_TYPE_AREA,
		UI_ATTR_PARENT, map_area,
		UI_ATTR_POSITION, SIDE_PANEL_X, SIDE_PANEL_Y,
		UI_ATTR_SIZE, 22, 200,
		UI_ATTR_CLEAR, 1,
		UI_ATTR_END);
	// The panel and its text start hidden; set_planner_exit_questions_drawable shows and hides
	// them together.
	exit_prompt_panel = create_ui_object(UI_TYPE_AREA,
		UI_ATTR_PARENT, map_area,
		UI_ATTR_POSITION, 220, 180,
		UI_ATTR_SIZE, 240, 160,
		UI_ATTR_RGB_ALPHA_GRAPHIC, menu_graphic("UA_V"),
		UI_ATTR_DRAWABLE, 0,
		UI_ATTR_END);
	exit_prompt_text = create_ui_object(UI_TYPE_AREA,
		UI_ATTR_PARENT, map_area,
		UI_ATTR_POSITION, 207, 175,
		UI_ATTR_SIZE, 240, 160,
		UI_ATTR_TEXT, quit_campaign_text,
		UI_ATTR_FONT, 34,
		UI_ATTR_CLEAR, 1,
		UI_ATTR_DRAWABLE, 0,
		UI_ATTR_END);
	bottom_bar = create_ui_object(UI_TYPE_AREA,
		UI_ATTR_PARENT, map_area,
		UI_ATTR_POSITION, 0, 431,
		UI_ATTR_SIZE, 640, 48,
		UI_ATTR_RGB_ALPHA_GRAPHIC, menu_graphic("UA_MPBAR"),
		UI_ATTR_END);
	zoom_in_button = make_bar_button(UI_TYPE_BUTTON, 406, 14, 80, 14, zoom_in_text, 15, 23, zoom_in_planner_map);
	zoom_out_button = make_bar_button(UI_TYPE_BUTTON, 406, 29, 80, 14, zoom_out_text, 15, 23, zoom_out_planner_map);
	goto_toggle = make_bar_button(UI_TYPE_TOGGLE, 201, 18, 40, 20, goto_text, 10, 11, planner_goto_toggle_function);
	// A first setting only; refresh_planner_map_buttons decides again from the game type and the
	// connection.
	set_ui_object_drawable(goto_toggle, command_line.command_line_planner_goto_button != 0);
	// the captions over their buttons
	left_button = create_front_end_button(bottom_bar, FRONT_END_BACK_BUTTON, 0, 19, 120, 30, planner_quit_mission_button);
	left_caption = make_planner_caption(bottom_bar, 55, 19, "Mission");
	right_button = create_front_end_button(bottom_bar, FRONT_END_FORWARD_BUTTON, 520, 19, 120, 30, planner_cockpit_button);
	right_caption = make_planner_caption(bottom_bar, 526, 19, cockpit_text);
	weapons_button = make_bar_button(UI_TYPE_BUTTON, 290, 18, 78, 20, weapons_text, 10, 11, planner_weapons_button);
	// Only the number is set here. The layout follows in initialise_planner_map, when the frame
	// has its real size.
	planner_map.overview_corner = 0;
}

ui_object *get_planner_map_screen(void)
{
	return map_screen;
}

ui_object *get_planner_map_area(void)
{
	return map_area;
}

ui_object *get_planner_overview(void)
{
	return overview;
}

// size_3 becomes the large image, size_2 the small one and size_1 the overview's frame picture. A
// missing picture is reported as a fatal error, and the return value is always 1.
int load_planner_map_images(const char *map_folder)
{
	char path[512];
	std::snprintf(path, sizeof(path), "%s\\graphics\\size_3.tga", map_folder);
	large_image = load_paletted_tga_image(path);
	if (!large_image)
		report_fatal_error("Error opening file for reading: %s", path);
	std::snprintf(path, sizeof(path), "%s\\graphics\\size_2.tga", map_folder);
	small_image = load_paletted_tga_image(path);
	if (!small_image)
		report_fatal_error("Error opening file for reading: %s", path);
	std::snprintf(path, sizeof(path), "%s\\graphics\\size_1.psd", map_folder);
	make_frame_graphic(path);
	return 1;
}

// Prepares the map for a session. The screen should have been created, or the overview frame is
// left without its picture and size.
void initialise_planner_map(void)
{
	clear_deleted_planner_waypoints();
	// The middle of the map is used unless there is a gunship, whose position then replaces it.
	vec3d centre = {middle_map_x, 0.0f, middle_map_z};
	if (entity *gunship = player_gunship())
		get_local_entity_vec3d(gunship, VEC3D_TYPE_POSITION, &centre);
	set_planner_map_click_tool(nullptr);
	set_planner_selected_waypoint(nullptr);
	// At zero both timers run out on the first draw, so the object lists are filled at once.
	planner_own_list_timer = planner_enemy_list_timer = 0.0f;
	allocate_planner_map_object_lists();
	const char *folder = get_front_end_session_functions().get_session_map_directory();
	if (folder)
		load_planner_map_images(folder);
	if (overview_frame && !frame_graphic.empty())
	{
		set_ui_object_clear(overview_frame, 0);
		// setting the graphic makes it plain RGB; the type comes after
		set_ui_object_graphic(overview_frame, frame_graphic.data());
		set_ui_object_graphic_type(overview_frame, UI_GRAPHIC_RGB_ALPHA);
		set_ui_object_width(overview_frame, (float)frame_width);
		set_ui_object_height(overview_frame, (float)frame_height);
		set_ui_object_width(overview, (float)std::max(1, frame_width - 2 * PLANNER_FRAME_BORDER));
		set_ui_object_height(overview, (float)std::max(1, frame_height - 2 * PLANNER_FRAME_BORDER));
		// a frame no wider than its border has no overview inside
		planner_map.overview_width = std::max(0, frame_width - 2 * PLANNER_FRAME_BORDER);
		planner_map.overview_height = std::max(0, frame_height - 2 * PLANNER_FRAME_BORDER);
		// An overview of zero width or height must not become a divisor.
		planner_map.overview_metres_per_pixel_x = (maximum_map_x - minimum_map_x) / (float)std::max(1, planner_map.overview_width);
		planner_map.overview_metres_per_pixel_z = (maximum_map_z - minimum_map_z) / (float)std::max(1, planner_map.overview_height);
	}
	// The corner layout reads the frame's width and height, so it has to come after the sizing
	// above.
	set_planner_map_overview_corner(0);
	// The position goes in before the zoom, because set_planner_map_zoom selects the image and
	// then computes the view around this centre. The zoom level left from before is used again,
	// clamped if it was never set.
	set_planner_map_position(&centre);
	set_planner_map_zoom(planner_map.zoom_level);
}

void deinitialise_planner_map(void)
{
	clear_deleted_planner_waypoints();
	if (overview_frame)
	{
		// The frame lets go of the picture before its buffer is emptied below.
		set_ui_object_graphic(overview_frame, nullptr);
		set_ui_object_clear(overview_frame, 1);
	}
	frame_graphic.clear();
	frame_graphic.shrink_to_fit();
	// Takes the image off the map area and clears has_image before the images are destroyed.
	update_with_image(nullptr);
	if (large_image)
		destroy_paletted_image(large_image);
	if (small_image)
		destroy_paletted_image(small_image);
	large_image = small_image = nullptr;
	free_planner_map_object_lists();
	remove_planner_update_functions();
}

// Takes a world position and stores z measured from the top edge. A null position changes nothing.
void set_planner_map_position(const vec3d *position)
{
	if (!position)
		return;
	planner_map.centre.x = position->x;
	planner_map.centre.y = position->y;
	planner_map.centre.z = maximum_map_z - position->z;
	update_planner_map_view();
}

// Level 1 uses the small image and higher levels the large one. If that image is not loaded, the
// level still changes but the recorded image size stays.
void set_planner_map_zoom(int zoom_level)
{
	select_planner_map_zoom(zoom_level);
	paletted_image *image = planner_map.image_base_zoom == 1 ? small_image : large_image;
	if (image)
		update_with_image(image);
	update_planner_map_view();
}

// Shows a world box given by two corners, the first being the lower one in x and z. A side that
// comes out negative is treated like a side of zero length when the zoom is chosen.
void set_planner_map_extent(float x1, float z1, float x2, float z2)
{
	set_planner_selected_waypoint(nullptr);
	const vec3d centre = {(x1 + x2) * 0.5f, 0.0f, (z1 + z2) * 0.5f};
	set_planner_map_position(&centre);
	set_planner_map_zoom(get_planner_map_zoom_for_box(x2 - x1, z2 - z1));
	// Rebuilt after the zoom, because the distance at which icons merge depends on it.
	rebuild_planner_own_object_lists(minimum_map_x, minimum_map_z, maximum_map_x, maximum_map_z);
}

namespace
{
// Both sets of lists are rebuilt at once, since add_planner_map_object merges nearby objects by a
// distance that shrinks as the map is magnified.
void zoom_by(int step)
{
	set_planner_map_zoom(planner_map.zoom_level + step);
	rebuild_planner_own_object_lists(minimum_map_x, minimum_map_z, maximum_map_x, maximum_map_z);
	rebuild_planner_enemy_object_lists(minimum_map_x, minimum_map_z, maximum_map_x, maximum_map_z);
}

void zoom_in_key(input_event *)
{
	zoom_by(1);
}

void zoom_out_key(input_event *)
{
	zoom_by(-1);
}
}

void zoom_in_planner_map(ui_object *, int event)
{
	if (event == UI_NOTIFY_RELEASE)
		zoom_by(1);
}

void zoom_out_planner_map(ui_object *, int event)
{
	if (event == UI_NOTIFY_RELEASE)
		zoom_by(-1);
}

// Frames the box around a task's waypoints. A task without waypoints is framed by its keysite and
// its stored route instead, and if its parent is not a keysite the map stays where it is.
void centre_planner_map_on_task(entity *task)
{
	if (!task)
		return;
	// The limits start inside out, so the first point taken sets both ends. Points at x 20000 and
	// 60000 give a centre of 40000 and a width of 40000.
	float min_x = maximum_map_x, min_z = maximum_map_z, max_x = 0.0f, max_z = 0.0f;
	bool any = false;
	auto take = [&](const vec3d &p) {
		min_x = std::min(min_x, p.x);
		min_z = std::min(min_z, p.z);
		max_x = std::max(max_x, p.x);
		max_z = std::max(max_z, p.z);
		any = true;
	};
	for (entity *w = get_local_entity_first_child(task, LIST_TYPE_WAYPOINT); w; w = get_local_entity_child_succ(w, LIST_TYPE_WAYPOINT))
	{
		vec3d p;
		get_local_entity_vec3d(w, VEC3D_TYPE_POSITION, &p);
		take(p);
	}
	if (!any)
	{
		entity *keysite = get_local_entity_parent(task, LIST_TYPE_AIR_TASK);
		if (!keysite || get_local_entity_type(keysite) != ENTITY_TYPE_KEYSITE)
			return;
		vec3d p;
		get_local_entity_vec3d(keysite, VEC3D_TYPE_POSITION, &p);
		take(p);
		const int length = get_local_entity_int_value(task, INT_TYPE_ROUTE_LENGTH);
		const vec3d *route = get_local_entity_vec3d_ptr(task, VEC3D_TYPE_START_POSITION);
		// A null route ends the loop before the first read, leaving the keysite as the single
		// point.
		for (int i = 0; route && i < length; i++)
			take(route[i]);
	}
	const vec3d centre = {(min_x + max_x) * 0.5f, 0.0f, (min_z + max_z) * 0.5f};
	set_planner_map_position(&centre);
	set_planner_map_zoom(get_planner_map_zoom_for_box(max_x - min_x, max_z - min_z));
}

void set_planner_map_overview_corner(int corner)
{
	// Adding the count before the second remainder keeps negative numbers in range: with four
	// corners, -1 becomes 3 and 4 becomes 0.
	planner_map.overview_corner = ((corner % NUM_PLANNER_OVERVIEW_CORNERS) + NUM_PLANNER_OVERVIEW_CORNERS) % NUM_PLANNER_OVERVIEW_CORNERS;
	if (!overview_frame || !side_panel)
		return;
	const float mx = 0.0f, my = 0.0f, mw = map_area_width(), mh = map_area_height();
	const float fw = get_ui_object_width(overview_frame), fh = get_ui_object_height(overview_frame);
	float fx = 10.0f, fy = 10.0f, sx = 10.0f, sy = 24.0f;
	// The corners go clockwise from the top left. At the bottom, 50 pixels are left for the bar:
	// in an area 480 high a frame 100 high sits at 330 and ends at 430, just above the bar at 431.
	// The side panel starts 14 pixels below the frame's top in each corner.
	switch (planner_map.overview_corner)
	{
		case 1: fx = mx + mw - (fw + 10.0f); sx = mx + mw - 10.0f; break;
		case 2: fx = mx + mw - (fw + 10.0f); fy = my + mh - (fh + 50.0f); sx = mx + mw - 10.0f; sy = my + mh - (fh + 36.0f); break;
		case 3: fy = my + mh - (fh + 50.0f); sy = my + mh - (fh + 36.0f); break;
		default: break;
	}
	set_ui_object_x(overview_frame, fx);
	set_ui_object_y(overview_frame, fy);
	set_ui_object_x(side_panel, sx);
	set_ui_object_y(side_panel, sy);
	if (map_area)
		set_ui_object_redraw(map_area, 1);
}

void next_planner_map_overview_corner(input_event *)
{
	set_planner_map_overview_corner(planner_map.overview_corner + 1);
}

void planner_overview_click(ui_object *, int event)
{
	if (event != UI_NOTIFY_PRESS || !overview)
		return;
	// The position stored with the mouse event is preferred, as the pointer may have moved since
	// the press.
	const input_event *e = get_ui_mouse_event();
	const float mouse_x = e ? (float)e->x : (float)get_mouse_x(), mouse_y = e ? (float)e->y : (float)get_mouse_y();
	planner_map.centre.x = planner_map.overview_metres_per_pixel_x * (mouse_x - get_ui_object_x(overview));
	planner_map.centre.z = planner_map.overview_metres_per_pixel_z * (mouse_y - get_ui_object_y(overview));
	update_planner_map_view();
	// Takes the clamped centre back, rounded to whole image pixels, so that later scrolling starts
	// from what is on the screen and not from a point too near the edge.
	planner_map.centre.x = (float)planner_map.centre_pixel_x * planner_map.metres_per_pixel_x;
	planner_map.centre.z = (float)planner_map.centre_pixel_z * planner_map.metres_per_pixel_z;
}

void scroll_planner_map(input_event *event)
{
	scroll_planner_map_by(event->key, event->modifier);
}

void toggle_planner_display(input_event *)
{
	toggle_flight_display_mode();
}

namespace
{
void pause_key(input_event *)
{
	set_time_acceleration(0);
}

void faster_key(input_event *)
{
	set_time_acceleration(get_time_acceleration() + 1);
}

void slower_key(input_event *)
{
	set_time_acceleration(get_time_acceleration() - 1);
}
}

void set_planner_events(void)
{
	set_event(KEY_S, MODIFIER_RIGHT_SHIFT, KEY_STATE_DOWN, save_ui_screenshot);
	set_event(KEY_Q, MODIFIER_LEFT_CONTROL, KEY_STATE_UP, request_game_exit);
	set_event(KEY_X, MODIFIER_LEFT_CONTROL, KEY_STATE_UP, request_program_exit);
	set_event(KEY_ENTER, MODIFIER_NONE, KEY_STATE_DOWN, toggle_planner_display);
	set_event(KEY_TAB, MODIFIER_NONE, KEY_STATE_DOWN, next_planner_map_overview_corner);
	// Four arrows with three modifiers each make twelve bindings to one handler, which reads the
	// key and the modifier from the event.
	for (int key : {KEY_LEFT_ARROW, KEY_RIGHT_ARROW, KEY_UP_ARROW, KEY_DOWN_ARROW})
		for (int modifier : {MODIFIER_NONE, MODIFIER_LEFT_SHIFT, MODIFIER_LEFT_ALT})
			set_event(key, modifier, KEY_STATE_DOWN, scroll_planner_map);
	set_event(KEY_COMMA, MODIFIER_NONE, KEY_STATE_DOWN, zoom_out_key);
	set_event(KEY_FULL_STOP, MODIFIER_NONE, KEY_STATE_DOWN, zoom_in_key);
	set_event(KEY_P, MODIFIER_NONE, KEY_STATE_DOWN, pause_key);
	set_event(KEY_EQUALS, MODIFIER_NONE, KEY_STATE_DOWN, faster_key);
	set_event(KEY_MINUS, MODIFIER_NONE, KEY_STATE_DOWN, slower_key);
	// Both states are bound because the UI needs the press as well as the release: the overview
	// acts on the press, the zoom buttons on the release.
	set_event(MOUSE_LEFT_BUTTON, MODIFIER_NONE, KEY_STATE_EITHER, handle_ui_left_mouse_button);
	// A plain right click goes to waypoint deletion; with left shift it goes to the UI's own right
	// button handler.
	set_event(MOUSE_RIGHT_BUTTON, MODIFIER_NONE, KEY_STATE_EITHER, delete_planner_waypoint);
	set_event(MOUSE_LEFT_BUTTON, MODIFIER_LEFT_SHIFT, KEY_STATE_EITHER, handle_ui_left_mouse_button);
	set_event(MOUSE_RIGHT_BUTTON, MODIFIER_LEFT_SHIFT, KEY_STATE_EITHER, handle_ui_right_mouse_button);
}

// ---- the bottom bar ----

void planner_quit_mission_button(ui_object *object, int event)
{
	refresh_planner_pages();
	notify_front_end_button(object, event, FRONT_END_BACK_BUTTON, [](ui_object *) {
		if (gametype == GAME_TYPE_NO_MENU_ENTRY || gametype == GAME_TYPE_SPECIAL)
		{
			show_campaign_result_screen(get_local_force_entity(global_options.player_side), CAMPAIGN_RESULT_QUIT);
			start_game_exit(GAME_EXIT_QUIT_MISSION);
		}
		else if (player_gunship())
			start_game_exit(GAME_EXIT_QUIT_MISSION);
		else
			push_mission_page();
	});
}

void planner_cockpit_button(ui_object *object, int event)
{
	refresh_planner_pages();
	notify_front_end_button(object, event, FRONT_END_FORWARD_BUTTON, [](ui_object *) {
		// The camera and the view mode are set before the display is toggled away from the
		// planner.
		if (entity *camera = get_camera_entity())
			notify_local_entity(SET_CAMERA_ACTION, camera, nullptr, (int)CAMERA_ACTION_VIEW_PLAYER);
		get_player_view_functions().set_view_mode(PLAYER_GUNSHIP_VIEW_MODE);
		toggle_flight_display_mode();
	});
}

void planner_weapons_button(ui_object *, int event)
{
	refresh_planner_pages();
	if (event != UI_NOTIFY_RELEASE)
		return;
	// The display mode is switched first, then the camera, if there is one, is sent to the weapon
	// loading view.
	set_flight_display_mode(FLIGHT_DISPLAY_MODE_3D_VIEW);
	if (entity *camera = get_camera_entity())
		notify_local_entity(SET_CAMERA_ACTION, camera, nullptr, (int)CAMERA_ACTION_WEAPON_LOADING);
}

void set_planner_map_exit_question_text(const char *text)
{
	if (exit_prompt_text)
		set_ui_object_text(exit_prompt_text, text);
}

void set_planner_exit_questions_drawable(int visible)
{
	if (exit_prompt_panel)
		set_ui_object_drawable(exit_prompt_panel, visible);
	if (exit_prompt_text)
		set_ui_object_drawable(exit_prompt_text, visible);
	if (map_area)
		set_ui_object_redraw(map_area, 1);
}

// ---- the page refresh's map rules ----

void refresh_planner_map_buttons(void)
{
	// The buttons below are created together with map_screen, so this one test covers them.
	if (!map_screen)
		return;
	entity *gunship = player_gunship();
	const int left = gametype == GAME_TYPE_DYNAMIC_MISSIONS || gametype == GAME_TYPE_DYNAMIC_CAMPAIGN;
	set_ui_object_drawable(left_button, left);
	set_ui_object_drawable(left_caption, left);
	set_ui_object_drawable(right_button, gunship != nullptr);
	set_ui_object_drawable(right_caption, gunship != nullptr);
	set_ui_object_text(left_caption, gunship ? quit_mission_text : missions_text);
	const int connected = get_comms_connection_list() != nullptr;
	// The toggle shows if the command line asks for it, in free flight, or while connected in a
	// session that is neither special nor without a menu entry.
	set_ui_object_drawable(goto_toggle, command_line.command_line_planner_goto_button || gametype == GAME_TYPE_FREE_FLIGHT
		|| (connected && gametype != GAME_TYPE_NO_MENU_ENTRY && gametype != GAME_TYPE_SPECIAL));
	int weapons = 0;
	// Weapons can be changed only with the gunship landed at a keysite and its engines shut down.
	if (gunship && get_dynamics_landed_keysite() && get_local_entity_int_value(gunship, INT_TYPE_LANDED))
		weapons = current_flight_dynamics && (current_flight_dynamics->flags & DYNAMICS_FLAG_ENGINES_SHUT_DOWN);
	set_ui_object_drawable(weapons_button, weapons);
	set_ui_object_redraw(map_area, 1);
}
