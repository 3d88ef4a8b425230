// What the planner map shows over its image: the overview, the grid, the frontline,
// the city names, the icons of the six object lists, the routes and the tour-of-duty
// clock.

#include "source/planner/planner.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>
#include <cstring>

#include "engine/graphics/2d_draw.h"
#include "engine/system/memory.h"
#include "engine/system/timing.h"
#include "engine/ui/env2d.h"
#include "engine/ui/ui_draw.h"
#include "engine/ui/ui_font.h"
#include "engine/ui/ui_object.h"
#include "source/ai/route_network.h"
#include "source/comms/comms.h"
#include "source/entity/mobile/aircraft/helicop/helicop.h"
#include "source/entity/mobile/vehicle/vehicle.h"
#include "source/entity/special/force/force.h"
#include "source/entity/special/keysite/keysite_names.h"
#include "source/entity/special/sector/sector.h"
#include "source/entity/special/task/task.h"
#include "source/entity/system/en_world.h"
#include "source/entity/system/entity.h"
#include "source/global/game_state.h"
#include "source/global_options.h"
#include "source/misc/map_symbols.h"

// Draws what lies over the map image and keeps the six object lists behind the icons, three for
// the player's side and three for the others. draw_planner_map sets the world to screen mapping,
// draws the grid and frontline, rebuilds lists whose timers ran out, then draws names, icons and
// routes. Rebuilding walks the map sectors and passes each visible object to
// add_planner_map_object, which may hide it, merge it with a near one or store it. The lists must
// be allocated first, and used entries stay contiguous because searching for a place stops at the
// first empty one.
const char *planner_map_object_list_names[NUM_PLANNER_MAP_OBJECT_LISTS + 1] = {
	"PLANNER_LIST_OWN_UNITS",
	"PLANNER_LIST_OWN_KEYSITES",
	"PLANNER_LIST_OWN_PLAYERS",
	"PLANNER_LIST_ENEMY_UNITS",
	"PLANNER_LIST_ENEMY_KEYSITES",
	"PLANNER_LIST_ENEMY_PLAYERS",
	"NUM_PLANNER_MAP_OBJECT_LISTS",
};

planner_map_object_list planner_map_objects[NUM_PLANNER_MAP_OBJECT_LISTS];
// Seconds until the next rebuild of each side's lists, counted down in draw_planner_map.
float planner_own_list_timer, planner_enemy_list_timer;

namespace
{
// Units, keysites and players, first for the player's side and then for the enemy. These are only
// starting sizes, as add_growing doubles a full list.
const int starting_capacities[NUM_PLANNER_MAP_OBJECT_LISTS] = {50, 20, 5, 50, 20, 5};

enum
{
	SYMBOL_US_SML4 = 404,
	SYMBOL_US_SML8 = 405,
	SYMBOL_US_WPNV = 409,
	SYMBOL_CIS_SML4 = 435,
	SYMBOL_CIS_SML8 = 436,
	SYMBOL_CIS_WPNV = 440,
	GRID_FONT = 17,
	NAME_FONT = 24,
	TOUR_FONT = 25,
};

const colour col_black = make_colour(0, 0, 0, 255);
const colour col_blue = make_colour(0, 0, 255, 255);
const colour col_red = make_colour(255, 0, 0, 255);
const colour col_waypoint_route = make_colour(255, 255, 0, 255);
const colour col_grid = make_colour(90, 90, 100, 255);

float overview_blink_timer, frontline_blink_timer;
// Created on the first draw and used again for later ones.
environment_2d *map_env;

int player_side(void)
{
	return global_options.player_side;
}

entity *player_gunship(void)
{
	return get_gunship_entity();
}

// The map's own area: its window on the screen and the visible world rectangle.
void set_map_environment(void)
{
	const planner_map_state &m = planner_map;
	if (!map_env)
		map_env = create_2d_environment();
	set_2d_window(map_env, 0.0f, 0.0f, (float)PLANNER_MAP_AREA_WIDTH, (float)PLANNER_MAP_AREA_HEIGHT);
	const float left = (float)m.view_left * m.metres_per_pixel_x;
	// Computed from the area's size and not from view_right, which is clamped to the image; the
	// scale therefore stays true when the image is smaller than the window. At 2x and 250 metres
	// per pixel, an area 640 wide spans 641 * 0.5 * 250 = 80125 metres.
	const float right = left + ((float)PLANNER_MAP_AREA_WIDTH + 1.0f) * m.inverse_pixel_zoom * m.metres_per_pixel_x;
	const float top = maximum_map_z - (float)m.view_top * m.metres_per_pixel_z;
	const float bottom = top - ((float)PLANNER_MAP_AREA_HEIGHT + 1.0f) * m.inverse_pixel_zoom * m.metres_per_pixel_z;
	set_2d_extent(map_env, left, bottom, right, top);
	set_2d_active_environment(map_env);
}

// Uses the active 2D environment, so set_map_environment has to have run first.
void world_to_screen(float x, float z, float *sx, float *sy)
{
	get_2d_screen_position(x, z, sx, sy);
}

void draw_symbol(int symbol, float x, float z)
{
	float sx, sy;
	world_to_screen(x, z, &sx, &sy);
	// The margin of 32 pixels keeps symbols whose centre is just outside the area but whose edge
	// may still show.
	if (sx < -32.0f || sy < -32.0f || sx > (float)PLANNER_MAP_AREA_WIDTH + 32.0f || sy > (float)PLANNER_MAP_AREA_HEIGHT + 32.0f)
		return;
	draw_map_symbol_at_screen(symbol, sx, sy);
}

void draw_text_at(const char *text, float sx, float sy)
{
	draw_ui_font_string(text, sx, sy);
}

// ---- the overview ----

void draw_planner_overview(void)
{
	// Counts down from one second and starts again. The player's home base is skipped in the lower
	// half, so it blinks twice as fast as the frontline's outline.
	overview_blink_timer -= delta_time;
	if (overview_blink_timer <= 0.0f)
		overview_blink_timer = 1.0f;
	const planner_map_state &m = planner_map;
	ui_object *inset = get_planner_overview();
	if (!inset || m.overview_width <= 0 || m.overview_height <= 0)
		return;
	// The inset's position is taken as screen coordinates, which is why the caller sets the UI
	// draw origin to zero.
	const float ox = get_ui_object_x(inset), oy = get_ui_object_y(inset);
	const float ow = (float)m.overview_width, oh = (float)m.overview_height;
	// the frame picture holds the whole map; the view and the bases go over it
	set_viewport(ox, oy, ox + ow - 1.0f, oy + oh - 1.0f);
	const float l = ox + (float)m.overview_left, r = ox + (float)m.overview_right;
	const float t = oy + (float)m.overview_top, b = oy + (float)m.overview_bottom;
	draw_line(l, t, r, t, col_red);
	draw_line(r, t, r, b, col_red);
	draw_line(r, b, l, b, col_red);
	draw_line(l, b, l, t, col_red);
	entity *force = get_local_force_entity(player_side());
	entity *gunship = player_gunship();
	// Without a gunship home is null, so no base matches it and none blinks.
	entity *home = gunship ? get_local_entity_parent(gunship, LIST_TYPE_KEYSITE_MEMBER) : nullptr;
	for (entity *k = force ? get_local_entity_first_child(force, LIST_TYPE_KEYSITE_FORCE) : nullptr; k;
		k = get_local_entity_child_succ(k, LIST_TYPE_KEYSITE_FORCE))
	{
		// Bases not in use are left out, and so are keysites of other kinds than the four tested
		// below.
		if (!get_local_entity_int_value(k, INT_TYPE_IN_USE))
			continue;
		const int sub = get_local_entity_int_value(k, INT_TYPE_ENTITY_SUB_TYPE);
		if (sub != KEYSITE_AIRBASE && sub != KEYSITE_ANCHORAGE && sub != KEYSITE_FARP && sub != KEYSITE_SPECIAL)
			continue;
		if (k == home && overview_blink_timer <= 0.5f)
			continue;
		vec3d p;
		get_local_entity_vec3d(k, VEC3D_TYPE_POSITION, &p);
		// z is flipped because the picture's top is the map's highest z. On an overview 128 wide
		// and a map 256000 metres across, x 64000 falls on pixel 32.
		const float sx = ox + (float)(int)(p.x * ow / maximum_map_x), sy = oy + (float)(int)((maximum_map_z - p.z) * oh / maximum_map_z);
		draw_map_symbol_at_screen(player_side() == 1 ? SYMBOL_US_SML4 : SYMBOL_CIS_SML4, sx, sy);
	}
	set_viewport(0.0f, 0.0f, (float)PLANNER_MAP_AREA_WIDTH, (float)PLANNER_MAP_AREA_HEIGHT);
}

// ---- grid, frontline, city names ----

void draw_planner_grid(void)
{
	const planner_map_state &m = planner_map;
	const float sector = (float)world_sector_side;
	const float left = (float)m.view_left * m.metres_per_pixel_x, right = (float)m.view_right * m.metres_per_pixel_x;
	const float top = maximum_map_z - (float)m.view_top * m.metres_per_pixel_z;
	const float bottom = maximum_map_z - (float)m.view_bottom * m.metres_per_pixel_z;
	// The longer side of the view decides, so both directions share one spacing.
	const float spacing = get_planner_grid_spacing(std::max(right - left, top - bottom), sector);
	char text[64];
	// The font is chosen before any text is measured, since the label positions depend on its
	// widths.
	set_ui_font(GRID_FONT);
	get_planner_grid_label(spacing, text, sizeof(text));
	// clear of the map's right edge, which would cut the last letter's overhang
	const float label_x = (float)PLANNER_MAP_AREA_WIDTH - get_ui_font_string_width(text) - 4.0f;
	draw_text_at(text, label_x, 10.0f);
	// Lines start at a multiple of the spacing at or before the view's edge, so they stay fixed to
	// the world while scrolling. With a spacing of 8000 and a left edge at 21000, the first is at
	// 16000.
	const float first_x = std::trunc(left / spacing) * spacing, first_z = std::trunc(bottom / spacing) * spacing;
	for (float x = first_x; x < right; x += spacing)
	{
		draw_2d_line(x, first_z, x, top, col_grid);
		// Labels count sectors, not lines: with a spacing of two sectors they read 000, 002, 004.
		std::snprintf(text, sizeof(text), "%03d", (int)(x / sector));
		float sx, sy;
		world_to_screen(x, top, &sx, &sy);
		// a line left of the view is cut off; so would its label be; one under the grid
		// label would be written over by it
		if (sx >= 0.0f && sx + get_ui_font_string_width(text) < label_x - 2.0f)
			draw_text_at(text, sx, 0.0f);
	}
	for (float z = first_z; z < top; z += spacing)
	{
		draw_2d_line(first_x, z, right, z, col_grid);
		std::snprintf(text, sizeof(text), "%03d", (int)(z / sector));
		float sx, sy;
		world_to_screen(left, z, &sx, &sy);
		// The number sits 10 pixels above its line and is left out where it would be cut off at
		// the top.
		if (sy - 10.0f >= 0.0f)
			draw_text_at(text, 0.0f, sy - 10.0f);
	}
}

void draw_planner_frontline(void)
{
	frontline_blink_timer -= delta_time;
	// Adding the period keeps the overshoot, so the two second blink does not drift with the frame
	// rate. The outline shows in the lower second.
	if (frontline_blink_timer < 0.0f)
		frontline_blink_timer += 2.0f;
	const bool outline = frontline_blink_timer <= 1.0f;
	// Side 1 is blue and the other side red, whichever of them the player is on.
	const colour own = player_side() == 1 ? col_blue : col_red, other = player_side() == 1 ? col_red : col_blue;
	const float s = (float)world_sector_side;
	// Three image pixels in metres, by which the coloured box is drawn inside the sector, clear of
	// the black outline.
	const float ix = 3.0f * planner_map.metres_per_pixel_x, iz = 3.0f * planner_map.metres_per_pixel_z;
	// A sector that does not exist counts as not on the frontline.
	auto frontline = [](int x, int z) {
		entity *sector = get_local_raw_sector_entity(x, z);
		return sector && get_local_entity_int_value(sector, INT_TYPE_FRONTLINE_FLAG) != 0;
	};
	for (int z = 0; z < num_map_z_sectors; z++)
		for (int x = 0; x < num_map_x_sectors; x++)
		{
			if (!frontline(x, z))
				continue;
			entity *sector = get_local_raw_sector_entity(x, z);
			const float x1 = (float)x * s, z1 = (float)z * s, x2 = x1 + s, z2 = z1 + s;
			if (outline)
			{
				// An edge is drawn only where the neighbour is not on the frontline, so touching
				// sectors share one outline. The map border is tested first, which keeps the
				// lookup within range.
				if (x == 0 || !frontline(x - 1, z))
					draw_2d_line_3_pixels(x1, z1, x1, z2, col_black);
				if (x == num_map_x_sectors - 1 || !frontline(x + 1, z))
					draw_2d_line_3_pixels(x2, z1, x2, z2, col_black);
				if (z == 0 || !frontline(x, z - 1))
					draw_2d_line_3_pixels(x1, z1, x2, z1, col_black);
				if (z == num_map_z_sectors - 1 || !frontline(x, z + 1))
					draw_2d_line_3_pixels(x1, z2, x2, z2, col_black);
			}
			const colour c = get_local_entity_int_value(sector, INT_TYPE_SIDE) == player_side() ? own : other;
			draw_2d_line_3_pixels(x1 + ix, z1 + iz, x2 - ix, z1 + iz, c);
			draw_2d_line_3_pixels(x2 - ix, z1 + iz, x2 - ix, z2 - iz, c);
			draw_2d_line_3_pixels(x2 - ix, z2 - iz, x1 + ix, z2 - iz, c);
			draw_2d_line_3_pixels(x1 + ix, z2 - iz, x1 + ix, z1 + iz, c);
		}
}

void draw_planner_city_names(void)
{
	set_ui_font(NAME_FONT);
	for (const city_name *c = city_names; c; c = c->next)
	{
		// Compared with the magnification and not the zoom level: a city marked 2 first appears at
		// 2x, which is zoom level 3.
		if (c->zoom_level > planner_map.pixel_zoom || !c->name)
			continue;
		float sx, sy;
		world_to_screen(c->x, c->z, &sx, &sy);
		// The test is on the point where the name starts, so a name may still run over the right
		// or bottom edge.
		if (sx >= 0.0f && sy >= 0.0f && sx < (float)PLANNER_MAP_AREA_WIDTH && sy < (float)PLANNER_MAP_AREA_HEIGHT)
			draw_text_at(c->name, sx, sy);
	}
}

// ---- icons and routes ----

void draw_planner_icon(entity *en, const vec3d &position, int generic)
{
	// An object whose symbol is 0 has no icon.
	int symbol = get_local_entity_int_value(en, INT_TYPE_2D_SYMBOL_ICON);
	if (symbol == 0)
		return;
	// At levels 1 and 2 the unit lists show one small symbol for each side in place of the
	// detailed icons.
	if (generic && planner_map.zoom_level <= 2)
		symbol = get_local_entity_int_value(en, INT_TYPE_SIDE) == 1 ? SYMBOL_US_SML8 : SYMBOL_CIS_SML8;
	draw_symbol(symbol, position.x, position.z);
}

// A keysite draws itself, its reach and its landings' crosses; the others their icons.
void draw_list(int list, int generic)
{
	planner_map_object_list &l = planner_map_objects[list];
	for (int i = 0; i < l.capacity && l.entries; i++)
	{
		planner_map_object &e = l.entries[i];
		if (!e.en || get_local_entity_type(e.en) == ENTITY_TYPE_UNKNOWN)
			continue;
		// Bit 0 asks for a fresh position at this draw; without it the position stored when the
		// entry was added is used.
		if (e.flags & 1)
			get_local_entity_vec3d(e.en, VEC3D_TYPE_POSITION, &e.position);
		// Bit 1 is copied into bit 0 for the next draw. Flags of 3 stay 3, so the object is
		// followed continuously, while 1 becomes 0 after a single refresh.
		e.flags = (unsigned char)((e.flags & ~1) | ((e.flags >> 1) & 1));
		if (get_local_entity_type(e.en) != ENTITY_TYPE_KEYSITE)
		{
			draw_planner_icon(e.en, e.position, generic);
			continue;
		}
		// the landings' crosses under the keysite's symbol
		for (entity *landing = get_local_entity_first_child(e.en, LIST_TYPE_LANDING_SITE); landing;
			landing = get_local_entity_child_succ(landing, LIST_TYPE_LANDING_SITE))
			draw_local_entity_on_map(landing);
		draw_local_entity_on_map(e.en);
	}
}

}  // namespace

// The leg to the next waypoint is drawn before this symbol, so the symbol covers the line's end.
// The last waypoint has no leg.
void draw_map_waypoint(entity *waypoint)
{
	vec3d p;
	get_local_entity_vec3d(waypoint, VEC3D_TYPE_POSITION, &p);
	if (entity *next = get_local_entity_child_succ(waypoint, LIST_TYPE_WAYPOINT))
	{
		vec3d q;
		get_local_entity_vec3d(next, VEC3D_TYPE_POSITION, &q);
		draw_2d_line_2_pixels(p.x, p.z, q.x, q.z, col_waypoint_route);
	}
	int symbol = get_local_entity_int_value(waypoint, INT_TYPE_2D_SYMBOL_ICON);
	// A waypoint whose symbol has no picture gets a general one for the player's side.
	if (!get_map_symbol_graphic(symbol))
		symbol = player_side() == 1 ? SYMBOL_US_WPNV : SYMBOL_CIS_WPNV;
	draw_symbol(symbol, p.x, p.z);
	float sx, sy;
	world_to_screen(p.x, p.z, &sx, &sy);
	// The selected waypoint is framed by a square 14 pixels wide.
	if (waypoint == get_planner_selected_waypoint())
	{
		draw_line(sx - 7.0f, sy - 7.0f, sx + 7.0f, sy - 7.0f, col_waypoint_route);
		draw_line(sx + 7.0f, sy - 7.0f, sx + 7.0f, sy + 7.0f, col_waypoint_route);
		draw_line(sx + 7.0f, sy + 7.0f, sx - 7.0f, sy + 7.0f, col_waypoint_route);
		draw_line(sx - 7.0f, sy + 7.0f, sx - 7.0f, sy - 7.0f, col_waypoint_route);
	}
}

namespace {

// The reach times of the player's own selected route, after all its symbols, so that no
// symbol covers a time and no time another.
void draw_waypoint_time_labels(entity *task, int font)
{
	// The first pass reserves a 16 pixel box for each symbol of the route, before any label is
	// placed, so that an early label also avoids later waypoints.
	std::vector<planner_label_box> taken;
	for (entity *w = get_local_entity_first_child(task, LIST_TYPE_WAYPOINT); w; w = get_local_entity_child_succ(w, LIST_TYPE_WAYPOINT))
	{
		vec3d p;
		get_local_entity_vec3d(w, VEC3D_TYPE_POSITION, &p);
		float sx, sy;
		world_to_screen(p.x, p.z, &sx, &sy);
		taken.push_back({sx - 8.0f, sy - 8.0f, sx + 8.0f, sy + 8.0f});
	}
	set_ui_font(font);
	for (entity *w = get_local_entity_first_child(task, LIST_TYPE_WAYPOINT); w; w = get_local_entity_child_succ(w, LIST_TYPE_WAYPOINT))
	{
		vec3d p;
		get_local_entity_vec3d(w, VEC3D_TYPE_POSITION, &p);
		float sx, sy;
		world_to_screen(p.x, p.z, &sx, &sy);
		int h, m, s;
		get_waypoint_time_hms(w, &h, &m, &s);
		char text[32];
		std::snprintf(text, sizeof(text), "%02d:%02d:%02d", h, m, s);
		float x, y;
		place_planner_time_label(&taken, get_ui_font_string_width(text), get_ui_font_height(), sx, sy, &x, &y);
		draw_text_at(text, x, y);
	}
}

void draw_task_route(entity *task, int own, int selected, int font)
{
	for (entity *w = get_local_entity_first_child(task, LIST_TYPE_WAYPOINT); w; w = get_local_entity_child_succ(w, LIST_TYPE_WAYPOINT))
		draw_map_waypoint(w);
	if (selected && own)
		draw_waypoint_time_labels(task, font);
}

// Draws the tasks of multiplayer groups, reached from each pilot through the aircraft to its
// group. A pilot without an aircraft or group is passed over. own_task is skipped because
// draw_planner_routes draws it itself, with its times.
void draw_pilot_routes(int side, entity *own_task)
{
	entity *force = get_local_force_entity(side);
	for (entity *pilot = force ? get_local_entity_first_child(force, LIST_TYPE_PILOT) : nullptr; pilot;
		pilot = get_local_entity_child_succ(pilot, LIST_TYPE_PILOT))
	{
		entity *aircraft = get_local_entity_parent(pilot, LIST_TYPE_AIRCREW);
		entity *group = aircraft ? get_local_entity_parent(aircraft, LIST_TYPE_MEMBER) : nullptr;
		if (!group || !get_local_entity_int_value(group, INT_TYPE_MULTIPLAYER_GROUP))
			continue;
		entity *task = get_local_group_primary_task(group);
		if (task && task != own_task)
			draw_task_route(task, 0, 0, 9);
	}
}

void draw_planner_routes(void)
{
	entity *gunship = player_gunship();
	entity *own_task = gunship ? get_local_entity_primary_task(gunship) : nullptr;
	draw_pilot_routes(player_side(), own_task);
	// Sides are numbered 1 and 2, so this picks the other one. Nothing is skipped there, as the
	// player's task belongs to the first call.
	draw_pilot_routes(player_side() == 1 ? 2 : 1, nullptr);
	entity *task = nullptr;
	if (gunship)
		task = own_task;
	else
	{
		// Without a gunship the route comes from the task chosen in the planner, or else from the
		// chosen group's primary task.
		task = get_planner_task();
		if (!task && get_planner_group())
			task = get_local_group_primary_task(get_planner_group());
	}
	if (!task)
		return;
	entity *group = gunship ? get_local_entity_parent(gunship, LIST_TYPE_MEMBER) : nullptr;
	// Times are shown only for a task on the stack of the gunship's own group, so a route merely
	// looked at in the planner has none.
	const int own = gunship && get_local_entity_parent(task, LIST_TYPE_TASK_STACK) == group;
	draw_task_route(task, own, 1, NAME_FONT);
	// the mission page's planned air route is drawn when that page is built
}

// The order is the layering: the enemy lies lowest, own units and keysites come above it, then the
// routes, and own players on top.
void draw_planner_icons(void)
{
	draw_list(PLANNER_LIST_ENEMY_UNITS, 1);
	draw_list(PLANNER_LIST_ENEMY_KEYSITES, 0);
	draw_list(PLANNER_LIST_ENEMY_PLAYERS, 0);
	draw_list(PLANNER_LIST_OWN_UNITS, 1);
	draw_list(PLANNER_LIST_OWN_KEYSITES, 0);
	draw_planner_routes();
	draw_list(PLANNER_LIST_OWN_PLAYERS, 0);
	// Set again because drawing the routes may have changed the font.
	set_ui_font(NAME_FONT);
	const planner_map_object_list &l = planner_map_objects[PLANNER_LIST_OWN_KEYSITES];
	for (int i = 0; i < l.capacity && l.entries; i++)
	{
		entity *k = l.entries[i].en;
		if (!k || !get_local_entity_int_value(k, INT_TYPE_IN_USE) || get_local_entity_int_value(k, INT_TYPE_ENTITY_SUB_TYPE) != KEYSITE_FARP)
			continue;
		const char *name = get_local_entity_string(k, STRING_TYPE_KEYSITE_NAME);
		if (!name)
			continue;
		float sx, sy;
		world_to_screen(l.entries[i].position.x, l.entries[i].position.z, &sx, &sy);
		// The name is centred 12 pixels below its base.
		draw_text_at(name, sx - get_ui_font_string_width(name) * 0.5f, sy + 12.0f);
	}
}

void draw_planner_tour_of_duty(void)
{
	// Shown only in a campaign played without a connection and with the option on. session_entity
	// is tested because the time is read from it.
	if (gametype != GAME_TYPE_DYNAMIC_CAMPAIGN || get_comms_connection_list() || !global_options.tour_of_duty_on || !session_entity)
		return;
	float t = get_local_entity_float_value(session_entity, FLOAT_TYPE_TOUR_OF_DUTY_TIME);
	// The highest value is one second short of a day, which keeps the clock at 23:59:59 or less.
	t = std::clamp(t, 0.0f, 86399.0f);
	const int s = (int)t;
	char text[64];
	// Takes the hours and minutes off in turn: 3725 seconds give 1, then 62 - 60 = 2, then 3725 -
	// 3720 = 5, shown as 01:02:05.
	std::snprintf(text, sizeof(text), "%s %02d:%02d:%02d", "Tour of duty", s / 3600, s / 60 - (s / 3600) * 60, s - (s / 60) * 60);
	set_ui_font(TOUR_FONT);
	draw_text_at(text, 463.0f, 28.0f);
}

// Whatever is not the player's side counts as enemy, whichever number it has.
bool is_enemy_side(int side)
{
	return side != player_side();
}

// Empties the three lists from first on but keeps their memory. Bit 1 is cleared so that the next
// object in a place does not inherit the tracking.
void clear_lists(int first)
{
	for (int list = first; list < first + 3; list++)
	{
		planner_map_object_list &l = planner_map_objects[list];
		for (int i = 0; i < l.capacity && l.entries; i++)
		{
			l.entries[i].en = nullptr;
			l.entries[i].flags &= (unsigned char)~2;
		}
	}
}

// Relies on add_planner_map_object returning 0 only when there is no free entry; an object hidden
// or merged returns 1 and ends the loop. After growing, the call is repeated and finds an empty
// place.
void add_growing(int list, entity *en)
{
	while (!add_planner_map_object(list, en))
	{
		planner_map_object_list &l = planner_map_objects[list];
		// A list of 50 grows to 100, and an unallocated one with capacity 0 gets a single entry.
		const int capacity = std::max(1, l.capacity * 2);
		planner_map_object *entries = static_cast<planner_map_object *>(allocate_memory((int)sizeof(planner_map_object) * capacity));
		// Zeroed so that the added entries read as empty, with no flags set.
		std::memset(static_cast<void *>(entries), 0, sizeof(planner_map_object) * (std::size_t)capacity);
		if (l.entries)
			std::memcpy(static_cast<void *>(entries), l.entries, sizeof(planner_map_object) * (std::size_t)l.capacity);
		free_memory(l.entries);
		l.entries = entries;
		l.capacity = capacity;
	}
}

// Fills one side's three lists from the sectors the box touches. Each object goes to players,
// keysites or units, found as offsets from first, so the list numbers must keep that order.
void rebuild_lists(bool enemy, float x1, float z1, float x2, float z2)
{
	const int first = enemy ? PLANNER_LIST_ENEMY_UNITS : PLANNER_LIST_OWN_UNITS;
	clear_lists(first);
	// The lists are already cleared here, so without a sector size they stay empty and the
	// divisions below are avoided.
	if (world_sector_side <= 0)
		return;
	// Turns metres into sector numbers and limits them to the map: with sectors of 2000 metres,
	// 7000 falls in sector 3.
	const int cx1 = std::max(0, (int)x1 / world_sector_side), cx2 = std::min(num_map_x_sectors - 1, (int)x2 / world_sector_side);
	const int cz1 = std::max(0, (int)z1 / world_sector_side), cz2 = std::min(num_map_z_sectors - 1, (int)z2 / world_sector_side);
	for (int z = cz1; z <= cz2; z++)
		for (int x = cx1; x <= cx2; x++)
		{
			entity *sector = get_local_raw_sector_entity(x, z);
			for (entity *en = sector ? get_local_entity_first_child(sector, LIST_TYPE_SECTOR) : nullptr; en;
				en = get_local_entity_child_succ(en, LIST_TYPE_SECTOR))
			{
				const int side = get_local_entity_int_value(en, INT_TYPE_SIDE);
				// Keeps objects of the wanted side that also say they are to be drawn on the map.
				if (is_enemy_side(side) != enemy || !get_local_entity_map_draw_overloaded(en))
					continue;
				const int type = get_local_entity_type(en);
				if (enemy && type == ENTITY_TYPE_ANTI_AIRCRAFT)
				{
					const int sub = get_local_entity_int_value(en, INT_TYPE_ENTITY_SUB_TYPE);
					// Enemy infantry with missiles is not shown. The test is a range, so it
					// depends on the order of the vehicle types.
					if (sub >= VEHICLE_US_INFANTRY_SAM_STANDING && sub <= VEHICLE_CIS_INFANTRY_SAM_KNEELING)
						continue;
				}
				if (type == ENTITY_TYPE_HELICOPTER && get_local_entity_int_value(en, INT_TYPE_PLAYER))
					add_growing(first + 2, en);
				else if (type == ENTITY_TYPE_KEYSITE)
					add_growing(first + 1, en);
				else
					add_growing(first, en);
			}
		}
	// The player's group is followed at each draw rather than at each rebuild. This runs after the
	// lists are filled, because marking works on entries already there; a member that was merged
	// into another has none.
	if (!enemy)
		if (entity *gunship = player_gunship())
			if (entity *group = get_local_entity_parent(gunship, LIST_TYPE_MEMBER))
				for (entity *m = get_local_entity_first_child(group, LIST_TYPE_MEMBER); m; m = get_local_entity_child_succ(m, LIST_TYPE_MEMBER))
					mark_planner_map_object(m, 1);
}
}

// ---- the lists ----

void allocate_planner_map_object_lists(void)
{
	// Frees what is there first, so that a second call does not lose the earlier memory.
	free_planner_map_object_lists();
	for (int list = 0; list < NUM_PLANNER_MAP_OBJECT_LISTS; list++)
	{
		planner_map_object_list &l = planner_map_objects[list];
		l.capacity = starting_capacities[list];
		l.entries = static_cast<planner_map_object *>(allocate_memory((int)sizeof(planner_map_object) * l.capacity));
		std::memset(static_cast<void *>(l.entries), 0, sizeof(planner_map_object) * (std::size_t)l.capacity);
	}
}

void free_planner_map_object_lists(void)
{
	for (planner_map_object_list &l : planner_map_objects)
	{
		free_memory(l.entries);
		// Null entries and zero capacity make the loops over the lists end at once, so drawing and
		// marking still work after this.
		l.entries = nullptr;
		l.capacity = 0;
	}
}

// Stores an object in the first empty entry, unless it is hidden or close to one already listed.
// Returns 1 when nothing more is to be done, including those two cases, and 0 when the list is
// full.
int add_planner_map_object(int list, entity *en)
{
	planner_map_object_list &l = planner_map_objects[list];
	// The merging distance is 22 screen pixels in metres: at 250 metres per pixel and 2x it is
	// 2750 metres.
	const float r = planner_map.metres_per_pixel_x * 22.0f * planner_map.inverse_pixel_zoom;
	vec3d position;
	get_local_entity_vec3d(en, VEC3D_TYPE_POSITION, &position);
	const int side = get_local_entity_int_value(en, INT_TYPE_SIDE);
	const int player = get_local_entity_int_value(en, INT_TYPE_PLAYER);
	// Only the sector lookup uses the bounded copy, since an object may be outside the map. The
	// entry keeps the true position.
	vec3d bounded = position;
	bound_position_to_map_area(&bounded);
	entity *sector = world_sector_side > 0 ? get_local_sector_entity(&bounded) : nullptr;
	if (sector && get_local_entity_int_value(sector, INT_TYPE_SIDE) != player_side() && session_entity)
	{
		// Both times are in seconds since the first day began: two days and 3600 seconds make
		// 176400.
		const float now = (float)get_local_entity_int_value(session_entity, INT_TYPE_ELAPSED_DAYS) * 86400.0f
			+ get_local_entity_float_value(session_entity, FLOAT_TYPE_ELAPSED_TIME_OF_DAY);
		// In a sector of another side, an object is hidden once the reconnaissance has expired.
		// Players on the player's own side are excepted.
		if (get_sector_reconnaissance_expiry(sector, player_side()) <= now && !(player && side == player_side()))
			return 1;
	}
	// Keysites and players always get entries of their own.
	const bool mergeable = get_local_entity_type(en) != ENTITY_TYPE_KEYSITE && player == 0;
	for (int i = 0; i < l.capacity && l.entries; i++)
	{
		planner_map_object &e = l.entries[i];
		if (!e.en)
		{
			e.en = en;
			e.position = position;
			return 1;
		}
		if (mergeable && get_local_entity_int_value(e.en, INT_TYPE_SIDE) == side)
		{
			const float dx = e.position.x - position.x, dz = e.position.z - position.z;
			// Squared distances are compared, which saves the root. The object listed first keeps
			// its icon and its position.
			if (dx * dx + dz * dz < r * r)
				return 1;
		}
	}
	return 0;
}

void rebuild_planner_own_object_lists(float x1, float z1, float x2, float z2)
{
	rebuild_lists(false, x1, z1, x2, z2);
}

void rebuild_planner_enemy_object_lists(float x1, float z1, float x2, float z2)
{
	rebuild_lists(true, x1, z1, x2, z2);
}

// Asks for a fresh position at the next draw, and at the following ones too if track is 1. The
// flags become 3 with tracking and 1 without; draw_list shows how they are used up. Returns 0 if
// the object has no entry.
int mark_planner_map_object(entity *en, int track)
{
	static const int order[NUM_PLANNER_MAP_OBJECT_LISTS] = {PLANNER_LIST_OWN_PLAYERS, PLANNER_LIST_OWN_UNITS, PLANNER_LIST_OWN_KEYSITES,
		PLANNER_LIST_ENEMY_UNITS, PLANNER_LIST_ENEMY_KEYSITES, PLANNER_LIST_ENEMY_PLAYERS};
	if (!en)
		return 0;
	for (int list : order)
	{
		planner_map_object_list &l = planner_map_objects[list];
		for (int i = 0; i < l.capacity && l.entries; i++)
			if (l.entries[i].en == en)
			{
				l.entries[i].flags = (unsigned char)((l.entries[i].flags & ~2) | 1 | ((track & 1) << 1));
				return 1;
			}
	}
	return 0;
}

// Takes an object out of each list that holds it, leaving no entry that points to it.
void remove_planner_map_object(entity *en)
{
	if (!en)
		return;
	for (planner_map_object_list &l : planner_map_objects)
		for (int i = 0; i < l.capacity && l.entries; i++)
			if (l.entries[i].en == en)
			{
				// the entries in use stay contiguous: the last one takes the freed place
				int last = i;
				while (last + 1 < l.capacity && l.entries[last + 1].en)
					last++;
				l.entries[i] = l.entries[last];
				l.entries[last] = planner_map_object{};
				// The moved entry now stands at this index and has to be looked at too. Removing A
				// from A, B, C leaves C, B, so the order may change.
				i--;
			}
}

// Doubles the spacing until at most 10 whole cells fit the view. An extent of 100000 with sectors
// of 2000 gives 50, 25, 12 and then 6 cells, so the spacing is 16000. A sector size of zero is
// replaced by 1, as doubling zero would not end.
float get_planner_grid_spacing(float extent, float sector_size)
{
	float spacing = sector_size > 0.0f ? sector_size : 1.0f;
	while ((int)(extent / spacing) > 10)
		spacing *= 2.0f;
	return spacing;
}

void get_planner_grid_label(float spacing, char *text, int size)
{
	// Fractions of a kilometre are dropped: 16000 reads 16 km, and 1500 reads 1 km.
	if (spacing > 999.0f)
		std::snprintf(text, (std::size_t)size, "%s : %d km", "Grid", (int)(spacing * 0.001f));
	else
		std::snprintf(text, (std::size_t)size, "%s : %d m", "Grid", (int)spacing);
}

void place_planner_time_label(std::vector<planner_label_box> *taken, float width, float height, float sx, float sy, float *x, float *y)
{
	*x = sx + 8.0f + width > (float)PLANNER_MAP_AREA_WIDTH ? sx - 8.0f - width : sx + 8.0f;
	*y = sy - 4.0f;
	// Starts again after each move, because the new place may meet a box already passed. The label
	// only moves down, so it gets past the last box in the end. Boxes that merely touch do not
	// count, so a label may start right at its own symbol's edge.
	for (bool moved = true; moved;)
	{
		moved = false;
		for (const planner_label_box &b : *taken)
			if (*x < b.x2 && *x + width > b.x1 && *y < b.y2 && *y + height > b.y1)
			{
				*y = b.y2 + 1.0f;
				moved = true;
			}
	}
	// The label joins the taken boxes, so later labels avoid it.
	taken->push_back({*x, *y, *x + width, *y + height});
}

// The time is in milliseconds: 3725000 gives 1 hour, 2 minutes and 5 seconds. A null waypoint
// gives zeros, and hours are not wrapped at 24.
void get_waypoint_time_hms(entity *waypoint, int *hours, int *minutes, int *seconds)
{
	int t = waypoint ? get_local_entity_int_value(waypoint, INT_TYPE_TIME) : 0;
	*hours = t / 3600000;
	t -= *hours * 3600000;
	*minutes = t / 60000;
	t -= *minutes * 60000;
	*seconds = t / 1000;
}

// ---- the draw ----

// The overview is drawn over its frame picture, after it.
void draw_planner_overview_area(ui_object *)
{
	if (!planner_map.has_image)
		return;
	// the overview's points are screen points
	const float origin_x = ui_draw_origin_x, origin_y = ui_draw_origin_y;
	set_ui_draw_origin(0.0f, 0.0f);
	draw_planner_overview();
	set_ui_draw_origin(origin_x, origin_y);
}

void draw_planner_map(ui_object *)
{
	if (!planner_map.has_image)
		return;
	environment_2d *previous = get_2d_active_environment();
	const float origin_x = ui_draw_origin_x, origin_y = ui_draw_origin_y;
	set_ui_draw_origin(0.0f, 0.0f);
	// Must come before the grid, as the lines, symbols and labels that follow are placed through
	// this mapping.
	set_map_environment();
	// Leaves out the lowest 48 pixels, the height of the bottom bar.
	set_viewport(0.0f, 0.0f, (float)PLANNER_MAP_AREA_WIDTH, (float)(PLANNER_MAP_AREA_HEIGHT - 48));
	draw_planner_grid();
	draw_planner_frontline();
	planner_own_list_timer -= delta_time;
	// The timers run only while the map is drawn. The player's side is refreshed every 10 seconds
	// and the enemy every 20, in both cases before the icons are drawn.
	if (planner_own_list_timer <= 0.0f)
	{
		planner_own_list_timer = 10.0f;
		rebuild_planner_own_object_lists(minimum_map_x, minimum_map_z, maximum_map_x, maximum_map_z);
	}
	planner_enemy_list_timer -= delta_time;
	if (planner_enemy_list_timer <= 0.0f)
	{
		planner_enemy_list_timer = 20.0f;
		rebuild_planner_enemy_object_lists(minimum_map_x, minimum_map_z, maximum_map_x, maximum_map_z);
	}
	draw_planner_city_names();
	draw_planner_icons();
	draw_planner_tour_of_duty();
	set_viewport(0.0f, 0.0f, (float)PLANNER_MAP_AREA_WIDTH, (float)PLANNER_MAP_AREA_HEIGHT);
	// There may have been no active environment before; in that case the map's own stays active.
	if (previous)
		set_2d_active_environment(previous);
	set_ui_draw_origin(origin_x, origin_y);
}
