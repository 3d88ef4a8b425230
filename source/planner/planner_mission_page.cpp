// The planner's mission page: the missions the player's group may fly by type, the
// chosen one's briefing, objective, risk and flight time, and committing to it.

#include "source/planner/planner_pages.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/input/events.h"
#include "engine/input/mouse.h"
#include "engine/system/fatal.h"
#include "engine/ui/ui_font.h"
#include "engine/ui/ui_manager.h"
#include "engine/ui/ui_object.h"
#include "engine/ui/ui_types.h"
#include "source/ai/briefing_texts.h"
#include "source/ai/route_network.h"
#include "source/ai/route_search.h"
#include "source/ai/task_assignment.h"
#include "source/ai/task_generation.h"
#include "source/entity/mobile/aircraft/helicop/helicop.h"
#include "source/entity/special/camera/camera.h"
#include "source/entity/special/camera/camera_actions.h"
#include "source/entity/special/force/force.h"
#include "source/entity/special/group/group.h"
#include "source/entity/special/group/group_behaviour.h"
#include "source/entity/special/task/task.h"
#include "source/entity/system/en_attributes.h"
#include "source/entity/system/en_comms.h"
#include "source/entity/system/en_funcs.h"
#include "source/entity/system/en_list.h"
#include "source/entity/system/en_main.h"
#include "source/entity/system/en_types.h"
#include "source/entity/system/en_world.h"
#include "source/flight/flight.h"
#include "source/global/comms_model.h"
#include "source/global/game_state.h"
#include "source/global/planner_access.h"
#include "source/global/player_view.h"
#include "source/global_options.h"
#include "source/misc/graphics_files.h"
#include "source/ui_menu/front_end.h"
#include "source/planner/planner.h"
#include "source/ui_menu/player_log.h"
#include "source/update/update.h"

// The array holds one string more than there are entry kinds; the last names the count itself, so
// looking up NUM_MISSION_ENTRY_KINDS still yields a valid string.
const char *mission_list_entry_kind_names[NUM_MISSION_ENTRY_KINDS + 1] = {"MISSION_ENTRY_TYPE", "MISSION_ENTRY_TASK",
	"MISSION_ENTRY_UNAVAILABLE_TASK", "MISSION_ENTRY_CREATE_MISSION", "NUM_MISSION_ENTRY_KINDS"};

namespace
{

constexpr int PLAYER_GUNSHIP_VIEW_MODE = 17;
// Both drawing and measuring the description use this font. If the two differed,
// split_description_line would decide on a width other than the one shown.
constexpr int DESCRIPTION_FONT = 15;

// These are set by create_mission_page and stay null until then, which is why functions that can
// run earlier test mission_screen or their own object first.
ui_object *mission_screen, *title, *tour_clock, *receiving_orders;
ui_object *types_list, *missions_list, *description_list;
ui_object *left_caption, *commit_caption, *commit_button, *map_button;
ui_object *exit_prompt_panel, *exit_prompt_text;

// The page's choice. chosen_mission_type is the task type whose missions are listed, with 0
// standing for "Create Mission". new_mission_type is the type to be created, or 0 when an existing
// task is meant. unavailable_mission_mark says that the planner's task is one the player may look
// at but not fly.
int chosen_mission_type, new_mission_type, unavailable_mission_mark;
int receiving_orders_on = 1;

// what the list items stand for; items carry their entry's index
std::vector<mission_list_entry> list_entries;

// The slot beyond the maximum leaves room for the end mark, a point of three -1 values, even when
// the route is full.
vec3d planned_route[MAXIMUM_PLANNED_ROUTE_POINTS + 1];
int planned_route_count;

// Only the first count entries of tasks are valid. Resetting count leaves old pointers behind, so
// never read past it.
struct type_missions
{
	int count;
	entity *tasks[MAXIMUM_TYPE_MISSIONS];
};

// Scratch space that fill_dynamic_mission_lists rebuilds on each call; the entity pointers are not
// meant to outlive that fill.
type_missions missions_by_type[NUM_ENTITY_SUB_TYPE_TASKS];

// Any setting other than 2 counts as side 1, so callers can shift by the result or pick between
// two pictures without checking the range.
int side_of_player(void)
{
	return global_options.player_side == 2 ? 2 : 1;
}

int gunship_sub_type(void)
{
	return get_gunship_type_sub_type(global_options.gunship_type);
}

ui_object *make_text(int x, int y, const char *text, int font)
{
	return create_ui_object(UI_TYPE_TEXT, UI_ATTR_PARENT, mission_screen, UI_ATTR_POSITION, x, y, UI_ATTR_TEXT, text, UI_ATTR_FONT, font,
		UI_ATTR_END);
}

// The highlight font, 11, is also the font the fill functions give to a chosen entry. The function
// may be null for a list that is only read.
ui_object *make_list(int x, int y, int w, int h, int spacing, int font, void (*function)(ui_object *, int))
{
	return create_ui_object(UI_TYPE_LIST_BOX,
		UI_ATTR_PARENT, mission_screen,
		UI_ATTR_POSITION, x, y,
		UI_ATTR_SIZE, w, h,
		UI_ATTR_ITEM_SPACING, spacing,
		UI_ATTR_FONT, font,
		UI_ATTR_HIGHLIGHTED_FONT, 11,
		UI_ATTR_CLEAR, 1,
		UI_ATTR_FUNCTION, function,
		UI_ATTR_END);
}

// The entry is stored first so that its index, size minus one, can go into the list item: the very
// first entry gets 0. Both clickable lists share this one table, so they have to be emptied and
// refilled together.
void add_entry(ui_object *list, const char *text, int font, const mission_list_entry &entry)
{
	list_entries.push_back(entry);
	add_ui_list_box_item(text, list, (int)list_entries.size() - 1, font);
}

// Turns a clicked item back into its entry, or null when there is no item or its number lies
// outside the table. The pointer goes into list_entries, so the next refill of the lists makes it
// invalid.
const mission_list_entry *entry_of(ui_object *item)
{
	if (!item)
		return nullptr;
	const int n = get_ui_object_item_number(item);
	return n >= 0 && n < (int)list_entries.size() ? &list_entries[(std::size_t)n] : nullptr;
}

// Description lines carry item number 0, which is not an entry index here. That does no harm
// because the description list has no click function.
void add_line(const char *text)
{
	add_ui_list_box_item(text, description_list, 0, DESCRIPTION_FONT);
}

// Matches the callback type of split_description_line. It changes the current UI font as a side
// effect and does not restore it.
float description_width(const char *text)
{
	set_ui_font(DESCRIPTION_FONT);
	return get_ui_font_string_width(text);
}

// Null or empty text adds nothing, so a deliberate blank line has to go through add_line instead.
// Text longer than the 1024-byte buffers is cut off.
void add_description_text(const char *text)
{
	if (!text || !*text)
		return;
	char first[1024], second[1024];
	if (split_description_line(text, description_width, first, second, sizeof first) == 2)
	{
		add_line(first);
		add_line(second);
	}
	else
		add_line(first);
}

// Without a player log the rank counts as 6, which keeps tasks of difficulty 6 and below open.
int pilot_rank_value(void)
{
	player_log *log = get_current_player_log();
	return log ? get_rank_insignia_index(log, global_options.gunship_type) : 6;
}

bool group_may_fly(entity *group, entity *task)
{
	return group && check_group_type_valid_for_task(get_local_entity_int_value(group, INT_TYPE_ENTITY_SUB_TYPE), task);
}

// Finds the first suitable gunship at the keysite whose group has no primary task. A gunship
// without a group is passed over, so the caller can rely on the result having a parent group. A
// null keysite gives null.
entity *free_gunship_at(entity *keysite)
{
	for (entity *m = keysite ? get_local_entity_first_child(keysite, LIST_TYPE_KEYSITE_MEMBER) : nullptr; m;
		m = get_local_entity_child_succ(m, LIST_TYPE_KEYSITE_MEMBER))
	{
		if (!check_suitable_gunship_entity(m))
			continue;
		entity *group = get_local_entity_parent(m, LIST_TYPE_MEMBER);
		if (group && !get_local_group_primary_task(group))
			return m;
	}
	return nullptr;
}

const char *keysite_name(entity *keysite)
{
	return keysite ? get_local_entity_string(keysite, STRING_TYPE_KEYSITE_NAME) : "";
}

// Tries three sources in turn: the keysite of the first member of the group that holds the task,
// then the keysite offering the task, then the planner's base. The result can still be null, which
// keysite_name turns into an empty string.
entity *task_home_keysite(entity *task)
{
	entity *group = get_local_entity_parent(task, LIST_TYPE_TASK_STACK);
	entity *member = group ? get_local_entity_first_child(group, LIST_TYPE_MEMBER) : nullptr;
	if (entity *k = member ? get_local_entity_parent(member, LIST_TYPE_KEYSITE_MEMBER) : nullptr)
		return k;
	entity *offer = get_local_entity_parent(task, LIST_TYPE_AIR_TASK);
	if (offer && get_local_entity_type(offer) == ENTITY_TYPE_KEYSITE)
		return offer;
	return get_planner_base();
}

// The objective line of a task type; none for types without one.
bool objective_line(entity *task, const char *home, char *text, std::size_t size)
{
	// There are two separate answers here. The return value says whether the type has an objective
	// at all, and an empty text with a true result means that only this one line is left out.
	const int type = get_local_entity_int_value(task, INT_TYPE_ENTITY_SUB_TYPE);
	entity *dependent = get_local_entity_parent(task, LIST_TYPE_TASK_DEPENDENT);
	switch (type)
	{
	case TASK_BATTLEFIELD_AIR_INTERDICTION:
	case TASK_CLOSE_AIR_SUPPORT:
	case TASK_FARP_RECON:
	case TASK_RECON:
	case TASK_SCOUT:
	case TASK_SECTOR_RECON:
	case TASK_SUPPRESSION_OF_ENEMY_AIR_DEFENCES:
	case TASK_TANK_BUSTING:
	{
		text[0] = '\0';
		// A task without a route has no stop position worth showing, so the text stays empty.
		const int length = get_local_entity_int_value(task, INT_TYPE_ROUTE_LENGTH);
		if (length > 0)
		{
			const vec3d stop = *get_local_entity_vec3d_ptr(task, VEC3D_TYPE_STOP_POSITION);
			// Keeps the division below from dividing by zero. The position is cut to whole units
			// first and then divided as integers: with a sector side of 2000, x = 5000 and z =
			// 1200 give "002, 000".
			const int side_length = world_sector_side > 0 ? world_sector_side : 1;
			std::snprintf(text, size, "%s: %s %03d, %03d", "Objective", "Sector", (int)stop.x / side_length, (int)stop.z / side_length);
		}
		return true;
	}
	case TASK_COMBAT_AIR_PATROL:
	case TASK_RETURN:
		std::snprintf(text, size, "%s: %.100s", "Objective", home);
		return true;
	case TASK_INTERCEPT:
		std::snprintf(text, size, "%s: %.100s", "Objective", dependent ? get_local_entity_string(dependent, STRING_TYPE_FULL_NAME) : "");
		// Without a dependent entity the bare label is wiped, so the caller shows no line instead
		// of "Objective: " with nothing after it.
		if (!dependent)
			text[0] = '\0';
		return true;
	case TASK_DEEP_STRIKE:
		std::snprintf(text, size, "%s: %.100s", "Objective", dependent ? get_local_entity_string(dependent, STRING_TYPE_KEYSITE_NAME) : "");
		if (!dependent)
			text[0] = '\0';
		return true;
	case TASK_TRANSFER:
		std::snprintf(text, size, "%s: %.100s", "Destination", dependent ? get_local_entity_string(dependent, STRING_TYPE_KEYSITE_NAME) : "");
		if (!dependent)
			text[0] = '\0';
		return true;
	case TASK_PICK_UP_AND_DROP_OFF:
		text[0] = '\0';
		return true;
	default:
		// A false result makes describe_planner_task stop, so these types show neither risk nor
		// flight time.
		return false;
	}
}

// The route of a committed task, without a group: planned within the air planner's
// default distance, and for a mission of the player's own making straight through its
// points, not over the route networks.
int build_committed_task_route(entity *task)
{
	// The limit is in world units, fifty sector sides, and it keeps this value after the call.
	route_cost_limit = 50 * world_sector_side;
	if (new_mission_type)
		route_search_enabled = 0;
	const int built = create_group_task_route(nullptr, task);
	// Searching is switched back on whether or not the route was built. Left off, it would affect
	// every later route.
	route_search_enabled = 1;
	return built;
}

// Makes the given entity the player's gunship. The planner's event set is taken off for the switch
// and pushed again afterwards, so it ends up on top once the change is done.
void gunship_change(entity *view)
{
	pop_event_set(set_planner_events);
	set_gunship_entity(view);
	push_event_set(set_planner_events, "planner events");
}

}  // namespace

// ---- the pure parts ----

int is_planner_listed_task_type(int task_type)
{
	// Tasks of a type not named here stay out of the types list in both fill functions, even when
	// a keysite offers them.
	switch (task_type)
	{
	case TASK_BATTLEFIELD_AIR_INTERDICTION:
	case TASK_CLOSE_AIR_SUPPORT:
	case TASK_COMBAT_AIR_PATROL:
	case TASK_DEEP_STRIKE:
	case TASK_ESCORT:
	case TASK_FARP_RECON:
	case TASK_INTERCEPT:
	case TASK_PICK_UP_AND_DROP_OFF:
	case TASK_RECON:
	case TASK_SCOUT:
	case TASK_SECTOR_RECON:
	case TASK_SUPPRESSION_OF_ENEMY_AIR_DEFENCES:
	case TASK_TANK_BUSTING:
	case TASK_TRANSFER:
	case TASK_TROOP_INSERTION:
		return 1;
	default:
		return 0;
	}
}

// Builds one line of the campaign's mission list. A full name over 20 characters is replaced by
// the short name, and only the last three digits of the index are shown. Short name "AB", index
// 1234, difficulty 3 and full name "Recon" give "AB234 (3) : Recon". A type outside the database
// gets an empty short name.
void make_campaign_mission_entry_text(int task_type, int index, int difficulty, const char *full_name, char *text, std::size_t size)
{
	const char *short_name = task_type >= 0 && task_type < NUM_ENTITY_SUB_TYPE_TASKS && task_database[task_type].short_name ?
		task_database[task_type].short_name : "";
	const char *name = full_name && std::strlen(full_name) <= 20 ? full_name : short_name;
	std::snprintf(text, size, "%s%03d (%d) : %s", short_name, index % 1000, difficulty, name);
}

// Shows half of the estimate it is given, and drops the seconds. An input of 9000 becomes 4500
// seconds, "1 hrs 15 mins"; an input of 300 becomes 150 seconds, "2 mins".
void make_flight_time_text(float estimated_seconds, char *text, std::size_t size)
{
	int hours, minutes, seconds;
	convert_seconds_to_int_clock_time(estimated_seconds * 0.5f, &hours, &minutes, &seconds);
	if (hours != 0)
		std::snprintf(text, size, "%s: %d %s %d %s", "Estimated flight time", hours, "hrs", minutes, "mins");
	else
		std::snprintf(text, size, "%s: %d %s", "Estimated flight time", minutes, "mins");
}

// Returns how many lines were made, 1 or 2; second is empty when the result is 1. A line that is
// too wide is cut at the first space at or after its middle, and that space is dropped. "Fly
// patrol now" has 14 characters, so the search starts at index 7 and yields "Fly patrol" and
// "now". The halves are not measured again.
int split_description_line(const char *line, float (*width_of)(const char *), char *first, char *second, std::size_t size)
{
	std::snprintf(first, size, "%s", line);
	second[0] = '\0';
	if (width_of(line) <= (float)MISSION_DESCRIPTION_MAXIMUM_WIDTH)
		return 1;
	const std::size_t length = std::strlen(line);
	const char *space = std::strchr(line + length / 2, ' ');
	// With no space in the second half the line stays whole, even though it is too wide.
	if (!space)
		return 1;
	const std::size_t cut = (std::size_t)(space - line);
	std::snprintf(first, size, "%.*s", (int)cut, line);
	std::snprintf(second, size, "%s", space + 1);
	return 2;
}

// Puts the end mark in the last slot but zeros in all the others, so an empty route is recognised
// by its count of 0 and not by a mark at index 0.
void clear_planned_air_route(void)
{
	for (vec3d &p : planned_route)
		p = vec3d {0.0f, 0.0f, 0.0f};
	planned_route[MAXIMUM_PLANNED_ROUTE_POINTS] = vec3d {-1.0f, -1.0f, -1.0f};
	planned_route_count = 0;
}

// The old route is cleared before anything is copied, so points must not refer to the planned
// route itself. Null points or a count of zero or less leave the route empty, and points beyond
// the maximum are dropped. Three points fill indexes 0 to 2 and put the end mark at 3.
void set_planned_air_route(const vec3d *points, int count)
{
	clear_planned_air_route();
	if (!points || count <= 0)
		return;
	if (count > MAXIMUM_PLANNED_ROUTE_POINTS)
		count = MAXIMUM_PLANNED_ROUTE_POINTS;
	for (int i = 0; i < count; i++)
		planned_route[i] = points[i];
	planned_route[count] = vec3d {-1.0f, -1.0f, -1.0f};
	planned_route_count = count;
}

int get_planned_air_route_count(void) { return planned_route_count; }
const vec3d *get_planned_air_route(void) { return planned_route; }
int get_chosen_mission_type(void) { return chosen_mission_type; }
int get_new_mission_type(void) { return new_mission_type; }
int get_unavailable_mission_mark(void) { return unavailable_mission_mark; }

// Puts the page back on "Create Mission" with nothing selected. The planner's own task and the
// lists are left as they are until the next refill.
void reset_mission_page_choice(void)
{
	chosen_mission_type = new_mission_type = unavailable_mission_mark = 0;
}

// ---- the page ----

void create_mission_page(void)
{
	// The screen has to exist before anything else, because make_text and make_list attach their
	// objects to it.
	mission_screen = create_front_end_screen(get_front_end_graphic(GRAPHICS_FOLDER_UI_FALXON, "FARP"), mission_page_screen_function);
	title = make_text(45, 30, "", 7);
	tour_clock = make_text(463, 38, "", 23);
	create_ui_object(UI_TYPE_AREA, UI_ATTR_PARENT, mission_screen, UI_ATTR_POSITION, 360, 73, UI_ATTR_SIZE, 280, 60,
		UI_ATTR_RGB_ALPHA_GRAPHIC, get_front_end_graphic(GRAPHICS_FOLDER_UI_COMMON, "UA_TASKS"), UI_ATTR_END);
	receiving_orders = make_text(25, 60, "Receiving Orders ...", 10);
	types_list = make_list(20, 90, 330, 280, 0, 10, mission_types_list_function);
	missions_list = make_list(430, 132, 210, 210, 0, 10, missions_list_function);
	create_ui_object(UI_TYPE_AREA, UI_ATTR_PARENT, mission_screen, UI_ATTR_POSITION, 20, 352, UI_ATTR_SIZE, 620, 78, UI_ATTR_CLEAR, 1, UI_ATTR_END);
	// The null function makes this list read-only: clicking a line does nothing.
	description_list = make_list(20, 352, 620, 78, 1, DESCRIPTION_FONT, nullptr);
	create_front_end_button(mission_screen, FRONT_END_BACK_BUTTON, 0, 450, 120, 30, mission_left_button);
	left_caption = make_planner_caption(mission_screen, 55, 450, "Groups");
	commit_button = create_front_end_button(mission_screen, FRONT_END_FORWARD_BUTTON, 520, 450, 120, 30, mission_commit_button);
	commit_caption = make_planner_caption(mission_screen, 523, 450, "Commit");
	map_button = create_ui_object(UI_TYPE_BUTTON, UI_ATTR_PARENT, mission_screen, UI_ATTR_POSITION, 280, 450, UI_ATTR_SIZE, 69, 20,
		UI_ATTR_TEXT, "Map", UI_ATTR_FONT, 10, UI_ATTR_HIGHLIGHTED_FONT, 11, UI_ATTR_CLEAR, 1, UI_ATTR_FUNCTION, mission_map_button,
		UI_ATTR_END);
	// The prompt's panel and text are created undrawn.
	exit_prompt_panel = create_ui_object(UI_TYPE_AREA, UI_ATTR_PARENT, mission_screen, UI_ATTR_POSITION, 218, 177, UI_ATTR_SIZE, 204, 126,
		UI_ATTR_RGB_ALPHA_GRAPHIC, get_front_end_graphic(GRAPHICS_FOLDER_UI_COMMON, "UA_V"), UI_ATTR_DRAWABLE, 0, UI_ATTR_END);
	exit_prompt_text = create_ui_object(UI_TYPE_AREA, UI_ATTR_PARENT, mission_screen, UI_ATTR_POSITION, 0, 175, UI_ATTR_SIZE, 640, 160,
		UI_ATTR_TEXT, "Quit Campaign? (Y/N)", UI_ATTR_FONT, 34, UI_ATTR_CLEAR, 1, UI_ATTR_DRAWABLE, 0, UI_ATTR_END);
	clear_planned_air_route();
}

ui_object *get_mission_page_screen(void) { return mission_screen; }
ui_object *get_mission_types_list(void) { return types_list; }
ui_object *get_missions_list(void) { return missions_list; }
ui_object *get_mission_description_list(void) { return description_list; }
ui_object *get_mission_commit_button(void) { return commit_button; }
ui_object *get_mission_map_button(void) { return map_button; }

// Prepares the page each time the screen is shown. The choice of type survives from the last
// visit, while the task does so only in dynamic missions.
void mission_page_screen_function(ui_object *, int *)
{
	set_mouse_pointer_on();
	register_mission_page_update_functions();
	// Dropping the task lets fill_campaign_mission_lists pick the first available one of the
	// chosen type again, for the group and base now in the planner.
	if (gametype != GAME_TYPE_DYNAMIC_MISSIONS)
		set_planner_task(nullptr);
	refresh_planner_pages();
	update_mission_screen();
	set_mission_page_background();
	if (gametype == GAME_TYPE_DYNAMIC_MISSIONS)
	{
		// Both layouts end at x = 640 (430 + 210 and 380 + 260). The campaign's entries also carry
		// a difficulty and a name, so they get the wider list.
		set_ui_object_x(missions_list, 430.0f);
		set_ui_object_width(missions_list, 210.0f);
	}
	else
	{
		set_ui_object_x(missions_list, 380.0f);
		set_ui_object_width(missions_list, 260.0f);
	}
}

// In the demo, and when the base has no picture, the background already set stays in place.
void set_mission_page_background(void)
{
	if (!mission_screen)
		return;
	if (gametype == GAME_TYPE_DYNAMIC_MISSIONS)
		set_ui_object_graphic(mission_screen,
			get_front_end_graphic(side_of_player() == 1 ? GRAPHICS_FOLDER_UI_FALXON : GRAPHICS_FOLDER_UI_DRASK, "DYN_MIS"));
	else if (gametype != GAME_TYPE_DEMO)
		if (void *picture = get_planner_base_background())
			set_ui_object_graphic(mission_screen, picture);
}

// Empties and refills all three lists. It runs on every selection as well as from the timed
// update, so anything the player has chosen must live in the page's variables or the planner and
// not in the list items.
void update_mission_screen(void)
{
	if (!mission_screen)
		return;
	for (ui_object *list : {types_list, missions_list, description_list})
		destroy_ui_object_children(list);
	// The items go before the table, because each item holds an index into it.
	list_entries.clear();
	if (gametype == GAME_TYPE_DYNAMIC_MISSIONS)
		fill_dynamic_mission_lists();
	else
		fill_campaign_mission_lists();
	// Comes after the fill, which may itself have chosen a task or a new mission type that is to
	// be described.
	describe_planner_task();
	set_ui_object_redraw(mission_screen, 1);
}

// Lists the tasks offered by the planner's base, as seen by the planner's group. One pass over the
// tasks counts each type and notes whether the group can fly any of it; a second pass, only for
// the chosen type, lists the single missions. Without a base or a group the lists stay empty.
void fill_campaign_mission_lists(void)
{
	entity *base = get_planner_base(), *group = get_planner_group();
	if (!base || !group)
		return;
	char text[160];
	if (gametype != GAME_TYPE_DYNAMIC_MISSIONS)
	{
		std::snprintf(text, sizeof text, "%s '%.60s'", "Mission types for ", get_local_entity_string(group, STRING_TYPE_GROUP_CALLSIGN));
		set_ui_object_text(title, text);
	}
	int count[NUM_ENTITY_SUB_TYPE_TASKS] = {};
	bool suitable[NUM_ENTITY_SUB_TYPE_TASKS] = {};
	for (entity *t = get_local_entity_first_child(base, LIST_TYPE_AIR_TASK); t; t = get_local_entity_child_succ(t, LIST_TYPE_AIR_TASK))
	{
		const int type = get_local_entity_int_value(t, INT_TYPE_ENTITY_SUB_TYPE);
		if (type < 0 || type >= NUM_ENTITY_SUB_TYPE_TASKS)
			continue;
		count[type]++;
		if (group_may_fly(group, t))
			suitable[type] = true;
	}
	const int rank_value = pilot_rank_value();
	for (int type = 0; type < NUM_ENTITY_SUB_TYPE_TASKS; type++)
	{
		if (count[type] == 0 || !is_planner_listed_task_type(type))
			continue;
		// 11 marks the chosen type, 10 a type with at least one task this group may fly, and 12
		// one with none. The last can still be opened.
		const int font = type == chosen_mission_type ? 11 : suitable[type] ? 10 : 12;
		add_entry(types_list, task_database[type].full_name, font, mission_list_entry {MISSION_ENTRY_TYPE, nullptr, type});
		if (type != chosen_mission_type)
			continue;
		for (entity *t = get_local_entity_first_child(base, LIST_TYPE_AIR_TASK); t; t = get_local_entity_child_succ(t, LIST_TYPE_AIR_TASK))
		{
			if (get_local_entity_int_value(t, INT_TYPE_ENTITY_SUB_TYPE) != type)
				continue;
			const int difficulty = get_local_entity_int_value(t, INT_TYPE_TASK_DIFFICULTY);
			// Both conditions must hold: with a rank value of 3, a task of difficulty 4 is
			// unavailable even to a group of the right type.
			const bool available = rank_value >= difficulty && group_may_fly(group, t);
			entity *chosen = get_planner_task();
			// Selects the first available mission when nothing is selected, or when the selection
			// is of another type. Later tasks then match the type and leave the selection alone.
			// This has to come before the entry's font is worked out, so that the new selection is
			// shown as chosen.
			if (available && (!chosen || get_local_entity_int_value(chosen, INT_TYPE_ENTITY_SUB_TYPE) != type))
			{
				new_mission_type = 0;
				set_planner_task(t);
			}
			// The mark describes the planner's task, so it cannot stand when there is none.
			if (!get_planner_task())
				unavailable_mission_mark = 0;
			make_campaign_mission_entry_text(type, get_local_entity_index(t), difficulty, get_local_entity_string(t, STRING_TYPE_FULL_NAME), text,
				sizeof text);
			const int entry_font = t == get_planner_task() ? 11 : available ? 10 : 12;
			add_entry(missions_list, text, entry_font,
				mission_list_entry {available ? MISSION_ENTRY_TASK : MISSION_ENTRY_UNAVAILABLE_TASK, t, type});
		}
	}
	// Type 0 is what links this entry to the creation mode: clicking it sets chosen_mission_type
	// to 0, which the test below looks for.
	add_entry(types_list, "Create Mission", 10, mission_list_entry {MISSION_ENTRY_TYPE, nullptr, 0});
	if (chosen_mission_type == 0)
	{
		// Creation mode starts with a scout mission selected. The pages are refreshed after the
		// type is set because whether the commit button shows depends on it.
		if (new_mission_type == 0)
		{
			new_mission_type = TASK_SCOUT;
			refresh_planner_pages();
		}
		for (int type : {TASK_SCOUT, TASK_COMBAT_AIR_PATROL})
			add_entry(missions_list, task_database[type].full_name, type == new_mission_type ? 11 : 10,
				mission_list_entry {MISSION_ENTRY_CREATE_MISSION, nullptr, type});
	}
}

// Gathers the missions of the whole side and not of one base: first the tasks its keysites offer,
// then those already assigned to groups with a suitable gunship. They are sorted into
// missions_by_type, and from there into the lists.
void fill_dynamic_mission_lists(void)
{
	if (gametype == GAME_TYPE_DYNAMIC_MISSIONS)
		set_ui_object_text(title, "Dynamic Missions");
	for (type_missions &m : missions_by_type)
		m.count = 0;
	// Rejects a type outside the table, and drops tasks once a type holds MAXIMUM_TYPE_MISSIONS.
	auto enter = [](entity *task) {
		const int type = get_local_entity_int_value(task, INT_TYPE_ENTITY_SUB_TYPE);
		if (type < 0 || type >= NUM_ENTITY_SUB_TYPE_TASKS || missions_by_type[type].count >= MAXIMUM_TYPE_MISSIONS)
			return false;
		missions_by_type[type].tasks[missions_by_type[type].count++] = task;
		return true;
	};
	entity *force = get_local_force_entity(side_of_player());
	for (entity *k = force ? get_local_entity_first_child(force, LIST_TYPE_KEYSITE_FORCE) : nullptr; k;
		k = get_local_entity_child_succ(k, LIST_TYPE_KEYSITE_FORCE))
		for (entity *t = get_local_entity_first_child(k, LIST_TYPE_AIR_TASK); t; t = get_local_entity_child_succ(t, LIST_TYPE_AIR_TASK))
		{
			// An offered task is shown only if a gunship is free at the same keysite, which is
			// also what choose_group_for_task needs later.
			if (!check_group_type_valid_for_task(GROUP_ATTACK_HELICOPTER, t) || !free_gunship_at(k))
				continue;
			const int type = get_local_entity_int_value(t, INT_TYPE_ENTITY_SUB_TYPE);
			// Repeats the checks made in enter so that no route is built for a task that could not
			// be listed anyway.
			if (type < 0 || type >= NUM_ENTITY_SUB_TYPE_TASKS || missions_by_type[type].count >= MAXIMUM_TYPE_MISSIONS)
				continue;
			// A client lists the task without building a route. Otherwise the route is made here,
			// and a task whose route fails is left out.
			if (get_comms_model() == COMMS_MODEL_CLIENT || create_group_task_route(nullptr, t))
				enter(t);
		}
	for (entity *t = session_entity ? get_local_entity_first_child(session_entity, LIST_TYPE_ASSIGNED_AIR_TASK) : nullptr; t;
		t = get_local_entity_child_succ(t, LIST_TYPE_ASSIGNED_AIR_TASK))
	{
		entity *group = get_local_entity_parent(t, LIST_TYPE_TASK_STACK);
		for (entity *m = group ? get_local_entity_first_child(group, LIST_TYPE_MEMBER) : nullptr; m; m = get_local_entity_child_succ(m, LIST_TYPE_MEMBER))
			if (check_suitable_gunship_entity(m))
			{
				enter(t);
				// One suitable member is enough; going on would enter the same task once for each
				// gunship in the group.
				break;
			}
	}
	for (int type = 0; type < NUM_ENTITY_SUB_TYPE_TASKS; type++)
	{
		const type_missions &m = missions_by_type[type];
		if (m.count == 0 || !is_planner_listed_task_type(type))
			continue;
		add_entry(types_list, task_database[type].full_name, type == chosen_mission_type ? 11 : 10, mission_list_entry {MISSION_ENTRY_TYPE, nullptr, type});
		if (type != chosen_mission_type)
			continue;
		for (int i = 0; i < m.count; i++)
		{
			entity *t = m.tasks[i];
			// With nothing selected, the first listed task that can be given a gunship becomes the
			// selection, along with its base and group. Tasks already held by a group are refused
			// there and so are passed over.
			if (!get_planner_task())
				choose_group_for_task(t);
			char text[96];
			std::snprintf(text, sizeof text, "#%s%03d", task_database[type].short_name ? task_database[type].short_name : "",
				get_local_entity_index(t) % 1000);
			// Only a task held by a group gets a state after its number. The multiplayer flag wins
			// over the operational state.
			if (entity *group = get_local_entity_parent(t, LIST_TYPE_TASK_STACK))
			{
				const int verbose = get_local_entity_int_value(group, INT_TYPE_VERBOSE_OPERATIONAL_STATE);
				const char *state = get_local_entity_int_value(group, INT_TYPE_MULTIPLAYER_GROUP) ? "Multiplayer" :
					(verbose == 5 || verbose == 14 || verbose == 20 || verbose == 21) ? "Starting" : "In Progress";
				const std::size_t used = std::strlen(text);
				std::snprintf(text + used, sizeof text - used, " : %s", state);
			}
			add_entry(missions_list, text, t == get_planner_task() ? 11 : 10, mission_list_entry {MISSION_ENTRY_TASK, t, type});
		}
	}
}

// Fills the description list for the current choice. The order of the tests matters: creation mode
// has no task yet, and an unavailable task is still set as the planner's task, so its mark must be
// checked before any briefing is written.
void describe_planner_task(void)
{
	if (!get_planner_base())
		return;
	if (chosen_mission_type == 0)
	{
		if (gametype != GAME_TYPE_DYNAMIC_CAMPAIGN)
			return;
		static const char *const scout_lines[4] = {"Explore the surrounding countryside, checking for enemy presence.",
			"Local intelligence will be of more use to your base, and may result in strike missions.",
			"Assign your waypoints for the outgoing journey. A return route will be generated automatically.", ""};
		static const char *const patrol_lines[4] = {"Fly patrol to protect local airspace against enemy threats",
			"The Main waypoints will be fed into your Navigation Computer.",
			"You may add extra waypoints to make better use of terrain and cover nearby ground forces.", ""};
		// Any other new type leaves lines null, and the loop then adds nothing.
		const char *const *lines = new_mission_type == TASK_SCOUT ? scout_lines : new_mission_type == TASK_COMBAT_AIR_PATROL ? patrol_lines : nullptr;
		// The empty last string is added directly as a blank line, since add_description_text
		// would ignore it.
		for (int i = 0; lines && i < 4; i++)
			if (*lines[i])
				add_description_text(lines[i]);
			else
				add_line(lines[i]);
		return;
	}
	if (unavailable_mission_mark)
	{
		add_line("Classified Information");
		return;
	}
	entity *task = get_planner_task();
	if (!task)
		return;
	char thread[512], mission[512];
	make_mission_briefing_texts(task, thread, sizeof thread, mission, sizeof mission);
	add_description_text(thread);
	add_description_text(mission);
	const char *home = keysite_name(task_home_keysite(task));
	char text[256];
	std::snprintf(text, sizeof text, "%.100s %s %.100s", get_local_entity_string(task, STRING_TYPE_FULL_NAME), "from", home);
	add_line(text);
	// Text is reused for the objective here, after the line before it has already been added to
	// the list.
	if (!objective_line(task, home, text, sizeof text))
		return;
	if (text[0])
		add_line(text);
	int threats = 0, enemy_sectors = 0;
	const int risk = assess_task_route_risk(task, &threats, &enemy_sectors);
	std::snprintf(text, sizeof text, "%s: %d / 10 ( %s: %d, %s: %d )", "Difficulty level", risk, "Estimated threats", threats, "Enemy sectors",
		enemy_sectors);
	add_line(text);
	make_flight_time_text(get_task_estimated_flight_time(task), text, sizeof text);
	add_line(text);
}

// Changes the listed type. The old task is dropped first, so the refill can select a mission of
// the new type. The entry is read before the refill, which clears the table it points into.
void mission_types_list_function(ui_object *item, int)
{
	const mission_list_entry *e = entry_of(item);
	set_planner_task(nullptr);
	unavailable_mission_mark = 0;
	if (e && e->kind == MISSION_ENTRY_TYPE)
		chosen_mission_type = e->task_type;
	update_mission_screen();
}

void missions_list_function(ui_object *item, int)
{
	const mission_list_entry *e = entry_of(item);
	if (!e)
		return;
	// Works on a copy, because update_mission_screen clears list_entries while this function is
	// still running.
	const mission_list_entry entry = *e;
	unavailable_mission_mark = 0;
	new_mission_type = 0;
	switch (entry.kind)
	{
	case MISSION_ENTRY_CREATE_MISSION:
		if (chosen_mission_type == 0)
			new_mission_type = entry.task_type;
		set_planner_task(nullptr);
		update_mission_screen();
		return;
	case MISSION_ENTRY_UNAVAILABLE_TASK:
		// The task is set all the same, so that its entry is shown as chosen; the mark replaces
		// the briefing with "Classified Information" and hides the commit and map buttons.
		unavailable_mission_mark = 1;
		set_planner_task(entry.task);
		update_mission_screen();
		return;
	case MISSION_ENTRY_TASK:
		// An unassigned dynamic mission needs a free gunship at its keysite, and
		// choose_group_for_task sets the planner's base, group and view entity on success. If the
		// last gunship has been taken since the list was filled, the selection is dropped.
		if (gametype == GAME_TYPE_DYNAMIC_MISSIONS && !get_local_entity_parent(entry.task, LIST_TYPE_TASK_STACK) && !choose_group_for_task(entry.task))
		{
			set_planner_task(nullptr);
			return;
		}
		plan_planner_task_route(entry.task);
		set_planner_task(entry.task);
		update_mission_screen();
		return;
	default:
		return;
	}
}

// Takes one of two ways. For a task held by a group, the planner follows that group and its first
// helicopter of the player's gunship type, and the planned route is not touched. For a free task,
// an air route is planned from the base through the task's nodes.
void plan_planner_task_route(entity *task)
{
	if (!task)
		return;
	if (entity *group = get_local_entity_parent(task, LIST_TYPE_TASK_STACK))
	{
		set_planner_group(group);
		for (entity *m = get_local_entity_first_child(group, LIST_TYPE_MEMBER); m; m = get_local_entity_child_succ(m, LIST_TYPE_MEMBER))
			if (get_local_entity_type(m) == ENTITY_TYPE_HELICOPTER && get_local_entity_int_value(m, INT_TYPE_ENTITY_SUB_TYPE) == gunship_sub_type())
			{
				set_planner_view_entity(m);
				break;
			}
		centre_planner_map_on_task(get_planner_task());
		return;
	}
	entity *base = get_planner_base();
	const int length = get_local_entity_int_value(task, INT_TYPE_ROUTE_LENGTH);
	// The attribute yields the address of the node pointer, hence the extra dereference. The loop
	// below accepts a null pointer here.
	const vec3d *nodes = *static_cast<vec3d **>(get_local_entity_ptr_value(task, PTR_TYPE_ROUTE_NODE));
	std::vector<vec3d> positions;
	if (base)
	{
		vec3d p;
		get_local_entity_vec3d(base, VEC3D_TYPE_POSITION, &p);
		positions.push_back(p);
	}
	for (int i = 0; nodes && i < length; i++)
		positions.push_back(nodes[i]);
	// The end mark is added in every case, so a size above 1 in the test below means that there is
	// at least one real point.
	positions.push_back(vec3d {-1.0f, -1.0f, -1.0f});
	int count = 0;
	vec3d *points = nullptr;
	// The last argument is a bit mask of sides: side 1 gives 2 and side 2 gives 4. If planning
	// fails or returns no points, the old route is cleared so that it is not taken for this
	// task's.
	if (positions.size() > 1 && plan_air_route(positions.data(), &count, &points, 1 << side_of_player()) && points && count > 0)
		set_planned_air_route(points, count);
	else
		clear_planned_air_route();
	centre_planner_map_on_task(get_planner_task());
}

// Finds a free gunship for an unassigned task and points the planner's task, base, view entity and
// group at it. It returns the keysite on success. All checks come before the first setter, so a
// null result leaves the planner's choice unchanged.
entity *choose_group_for_task(entity *task)
{
	if (!task || get_local_entity_parent(task, LIST_TYPE_TASK_STACK))
		return nullptr;
	entity *keysite = get_local_entity_parent(task, LIST_TYPE_AIR_TASK);
	if (!keysite || get_local_entity_type(keysite) != ENTITY_TYPE_KEYSITE)
		return nullptr;
	entity *member = free_gunship_at(keysite);
	if (!member)
		return nullptr;
	set_planner_task(task);
	set_planner_base(keysite);
	set_planner_view_entity(member);
	set_planner_group(get_local_entity_parent(member, LIST_TYPE_MEMBER));
	return keysite;
}

// Turns the page's choice into an assigned task. A new mission is created first and then treated
// like any other task; after that the game type decides how the gunship is taken and the task
// given. A client only sends requests, while otherwise the route and the assignment are made here.
// Without a view entity nothing happens.
void commit_planner_mission(void)
{
	entity *view = get_planner_view_entity();
	entity *base = get_planner_base();
	if (!view)
		return;
	if (new_mission_type)
	{
		if (get_comms_model() == COMMS_MODEL_CLIENT)
		{
			// a client asks its server, which checks the request before it acts
			gunship_change(view);
			transmit_entity_comms_message(ENTITY_COMMS_CREATE_TASK_REQUEST, view, new_mission_type);
			return;
		}
		// The new task is placed at the base, or at the world's origin when there is no base.
		vec3d position {};
		if (base)
			get_local_entity_vec3d(base, VEC3D_TYPE_POSITION, &position);
		if (entity *task = create_player_task(view, new_mission_type, &position))
			set_planner_task(task);
	}
	// Read only now, since the step above may have just replaced it. new_mission_type is still
	// set, so build_committed_task_route goes straight through the points of a task made here.
	entity *task = get_planner_task();
	entity *group = get_local_entity_parent(view, LIST_TYPE_MEMBER);
	if (gametype == GAME_TYPE_DYNAMIC_MISSIONS && task)
	{
		// The gunship is taken first because the request below names get_gunship_entity() as its
		// sender.
		gunship_change(view);
		if (get_comms_model() == COMMS_MODEL_CLIENT)
			transmit_entity_comms_message(ENTITY_COMMS_TASK_ASSIGN_REQUEST, get_gunship_entity(), task);
		else if (group)
		{
			set_planner_group(group);
			if (!build_committed_task_route(task))
			{
				// a route that cannot be made is tried once more, and the task is not given
				build_committed_task_route(task);
				return;
			}
			// A failed assignment is tried once more.
			if (!assign_task_to_group(group, task, -1))
				assign_task_to_group(group, task, -1);
			set_local_entity_int_value(task, INT_TYPE_PLAYER_TASK, 1);
		}
		centre_planner_map_on_task(task);
	}
	else if (gametype == GAME_TYPE_DYNAMIC_CAMPAIGN)
	{
		// A view entity without a task of its own can take the chosen one. If its group already
		// has a task, the branch further down goes to the flight view instead.
		if (!get_local_entity_primary_task(view))
		{
			gunship_change(view);
			if (task && !get_local_entity_parent(task, LIST_TYPE_TASK_STACK) && get_comms_model() == COMMS_MODEL_CLIENT)
			{
				transmit_entity_comms_message(ENTITY_COMMS_TASK_ASSIGN_REQUEST, view, task);
				centre_planner_map_on_task(task);
			}
			else if (task && !get_local_entity_parent(task, LIST_TYPE_TASK_STACK))
			{
				// If the gunship could not be taken, the task stays unassigned.
				if (!get_gunship_entity())
					return;
				build_committed_task_route(task);
				if (group && !assign_task_to_group(group, task, -1))
					assign_task_to_group(group, task, -1);
				set_local_entity_int_value(task, INT_TYPE_PLAYER_TASK, 1);
				centre_planner_map_on_task(task);
			}
			else
				set_planner_task(nullptr);
		}
		else if (group && get_local_group_primary_task(group))
		{
			gunship_change(view);
			if (!get_gunship_entity())
				return;
			remove_planner_update_functions();
			centre_planner_map_on_task(get_local_group_primary_task(group));
			if (entity *camera = get_camera_entity())
				notify_local_entity(SET_CAMERA_ACTION, camera, nullptr, (int)CAMERA_ACTION_VIEW_PLAYER);
			get_player_view_functions().set_view_mode(PLAYER_GUNSHIP_VIEW_MODE);
			set_flight_display_mode(FLIGHT_DISPLAY_MODE_3D_VIEW);
			return;
		}
	}
	clear_planned_air_route();
	refresh_planner_pages();
}

// Goes back by game type: the types without a group page quit, while the campaign returns to the
// base page. An unlisted game type is a fatal error.
void mission_left_button(ui_object *button, int event)
{
	notify_front_end_button(button, event, FRONT_END_BACK_BUTTON, [](ui_object *b) {
		switch (gametype)
		{
		case GAME_TYPE_DYNAMIC_MISSIONS:
		case GAME_TYPE_NO_MENU_ENTRY:
		case GAME_TYPE_SPECIAL:
			// The callback receives no event of its own, so the release is passed on explicitly.
			base_quit_button(b, UI_NOTIFY_RELEASE);
			break;
		case GAME_TYPE_DYNAMIC_CAMPAIGN:
			// The player gives up the gunship before going back to choose another group.
			if (get_gunship_entity())
				set_gunship_entity(nullptr);
			push_base_page();
			break;
		default:
			report_fatal_error("MISS_FN: unknown game type %d", gametype);
		}
	});
}

// If the planner's group already has a primary task, the player joins it and goes to the 3D view.
// Otherwise the chosen mission is committed and the planner map is shown. Without both a group and
// a view entity the press has no effect on the mission.
void mission_commit_button(ui_object *button, int event)
{
	notify_front_end_button(button, event, FRONT_END_FORWARD_BUTTON, [](ui_object *) {
		entity *group = get_planner_group(), *view = get_planner_view_entity();
		if (group && view)
		{
			if (entity *task = get_local_group_primary_task(group))
			{
				if (get_comms_model() == COMMS_MODEL_CLIENT)
					transmit_entity_comms_message(ENTITY_COMMS_TASK_REQUEST_CREATE_WAYPOINT_ROUTE, view, task);
				gunship_change(view);
				// Taking the gunship can fail, and then the display stays on the planner.
				if (get_gunship_entity())
					set_flight_display_mode(FLIGHT_DISPLAY_MODE_3D_VIEW);
			}
			else
			{
				commit_planner_mission();
				get_planner_functions().show_planner_map_screen();
			}
		}
	});
	if (event == UI_NOTIFY_RELEASE)
		remove_planner_update_functions();
}

// Plans the route before the map opens, so the map has the chosen task's route ready. With no task
// chosen the planning step returns at once and the map opens all the same.
void mission_map_button(ui_object *, int event)
{
	if (event != UI_NOTIFY_RELEASE)
		return;
	plan_planner_task_route(get_planner_task());
	if (entity *camera = get_camera_entity())
		notify_local_entity(SET_CAMERA_ACTION, camera, nullptr, (int)CAMERA_ACTION_CINEMATIC);
	remove_planner_update_functions();
	get_planner_functions().show_planner_map_screen();
}

// What the modules below ask for when tasks are given or go: the page is refilled
// while a player sees it; pushed again later, it refills itself.
void update_shown_mission_screen(void)
{
	if (mission_screen && flight_display_mode == FLIGHT_DISPLAY_MODE_PLANNER && get_ui_top_screen() == mission_screen)
		update_mission_screen();
}

void update_mission_page_clock(void)
{
	show_planner_tour_of_duty_clock(tour_clock);
}

// Each call flips the flag, so the text is drawn on every second call. The flag keeps flipping
// even before the text exists.
void blink_receiving_orders(void)
{
	receiving_orders_on = !receiving_orders_on;
	if (receiving_orders)
		set_ui_object_drawable(receiving_orders, receiving_orders_on);
}

void push_mission_page(void)
{
	if (mission_screen)
		push_ui_screen(mission_screen);
}

// Changes only the wording; whether the prompt is drawn is not affected.
void set_mission_exit_question_text(const char *text)
{
	if (exit_prompt_text)
		set_ui_object_text(exit_prompt_text, text);
}

void register_mission_page_update_functions(void)
{
	register_planner_update_function(update_mission_screen, 5.0f, 0.0f);
	register_planner_update_function(update_mission_page_clock, 1.0f, 0.0f);
	register_planner_update_function(blink_receiving_orders, 1.0f, 0.0f);
}

void remove_mission_page_update_functions(void)
{
	unregister_update_function(update_mission_screen);
	unregister_update_function(update_mission_page_clock);
	unregister_update_function(blink_receiving_orders);
}

// Brings the captions and buttons in line with the current choice without refilling the lists. It
// has to run again after the planner's task, new_mission_type or the mark changes.
void refresh_mission_page(void)
{
	if (!mission_screen)
		return;
	set_ui_object_drawable(tour_clock, planner_tour_of_duty_shown());
	// Game types not named here keep the caption they had.
	if (gametype == GAME_TYPE_DYNAMIC_MISSIONS || gametype == GAME_TYPE_NO_MENU_ENTRY || gametype == GAME_TYPE_SPECIAL)
		set_ui_object_text(left_caption, "Quit");
	else if (gametype == GAME_TYPE_DYNAMIC_CAMPAIGN)
		set_ui_object_text(left_caption, "Groups");
	// Something must be there to commit, either a task or a type to create, and it must not be
	// marked unavailable. With a new scout mission chosen, commit is shown and the map button
	// hidden; with an unavailable task chosen, both are hidden.
	const int commit = !unavailable_mission_mark && (get_planner_task() || new_mission_type);
	set_ui_object_drawable(commit_caption, commit);
	set_ui_object_drawable(commit_button, commit);
	set_ui_object_drawable(map_button, !new_mission_type && !unavailable_mission_mark);
}
