// The planner's base page: the combat groups at the planner base, what each does, its
// record, and the members and crews of the chosen group; Save, Status, View and Quit.

#include "source/planner/planner_pages.h"

#include <cstdio>
#include <string>

#include "engine/input/events.h"
#include "engine/input/mouse.h"
#include "engine/ui/ui_manager.h"
#include "engine/ui/ui_object.h"
#include "engine/ui/ui_types.h"
#include "source/entity/mobile/aircraft/helicop/helicop.h"
#include "source/entity/system/operational_states.h"
#include "source/entity/special/camera/camera.h"
#include "source/entity/special/camera/camera_actions.h"
#include "source/entity/special/force/force.h"
#include "source/entity/special/keysite/keysite_names.h"
#include "source/entity/special/regen/regen.h"
#include "source/entity/special/sector/sector.h"
#include "source/entity/special/task/task.h"
#include "source/entity/system/en_attributes.h"
#include "source/entity/system/en_comms.h"
#include "source/entity/system/en_funcs.h"
#include "source/entity/system/en_list.h"
#include "source/entity/system/en_main.h"
#include "source/entity/system/en_types.h"
#include "source/flight/flight.h"
#include "source/flight/game_exit.h"
#include "source/global/comms_model.h"
#include "source/global_options.h"
#include "source/misc/graphics_files.h"
#include "source/ui_menu/campaign_result_screen.h"
#include "source/ui_menu/front_end.h"
#include "source/planner/planner.h"
#include "source/ui_menu/player_log.h"
#include "source/ui_menu/session_list.h"
#include "source/update/update.h"

namespace
{

// The page's widgets, made by create_base_page and shared by the functions below. base_screen
// stays null until then, and update_base_page, refresh_base_page and push_base_page test it and do
// nothing before the page exists.
ui_object *base_screen, *title, *tour_clock;
ui_object *group_list, *task_list, *record_list, *member_list, *crew_list;
ui_object *save_button, *status_button, *view_button, *forward_caption, *forward_button;
ui_object *exit_prompt_panel, *exit_prompt_text, *notice_text;

// Only the first num_base_groups entries are valid. fill_base_group_lists rewrites the table from
// the start, so a pointer to an entry must not be kept across an update.
base_group_entry base_groups[MAXIMUM_BASE_GROUPS];
int num_base_groups;
// The result of the last save. It is kept here so get_base_page_notice can return its text, and
// that pointer holds only until the next save changes the string.
std::string notice;

// Maps the option to side 1 or 2: 2 stays 2, and any other value, 0 included, becomes 1.
int side_of_player(void)
{
	return global_options.player_side == 2 ? 2 : 1;
}

int gunship_sub_type(void)
{
	return get_gunship_type_sub_type(global_options.gunship_type);
}

// Null is accepted and gives false, so validate_planner_base can pass the result of regenerate
// straight in.
bool is_gunship_type(entity *en)
{
	return en && get_local_entity_type(en) == ENTITY_TYPE_HELICOPTER && get_local_entity_int_value(en, INT_TYPE_ENTITY_SUB_TYPE) == gunship_sub_type();
}

bool arriving_state(int state)
{
	return state == OPERATIONAL_STATE_LANDING || state == OPERATIONAL_STATE_LANDING_HOLDING || state == OPERATIONAL_STATE_TAXIING;
}

// any member of the group landing, holding to land or taxiing
bool group_arriving(entity *group)
{
	// A null group starts the loop at null and gives false. base_member_list_function relies on
	// this when no group is chosen.
	for (entity *m = group ? get_local_entity_first_child(group, LIST_TYPE_MEMBER) : nullptr; m; m = get_local_entity_child_succ(m, LIST_TYPE_MEMBER))
		if (arriving_state(get_local_entity_int_value(m, INT_TYPE_OPERATIONAL_STATE)))
			return true;
	return false;
}

// A helicopter the player could take: of the gunship type and flown by no player; with
// the state test, not landing or taxiing either.
bool free_gunship(entity *en, bool state_test)
{
	if (!is_gunship_type(en) || get_local_entity_int_value(en, INT_TYPE_PLAYER) != 0)
		return false;
	if (!state_test)
		return true;
	const int state = get_local_entity_int_value(en, INT_TYPE_OPERATIONAL_STATE);
	return state != OPERATIONAL_STATE_LANDING && state != OPERATIONAL_STATE_TAXIING;
}

// Runs one test over the members of a keysite and stops at the first that passes. state_test is
// only handed on to the test; the keysite must not be null.
bool keysite_holds(entity *keysite, bool (*test)(entity *, bool), bool state_test)
{
	for (entity *m = get_local_entity_first_child(keysite, LIST_TYPE_KEYSITE_MEMBER); m; m = get_local_entity_child_succ(m, LIST_TYPE_KEYSITE_MEMBER))
		if (test(m, state_test))
			return true;
	return false;
}

// The unnamed bool is there only so the signature fits the test pointer of keysite_holds.
bool player_flown_gunship(entity *en, bool)
{
	return is_gunship_type(en) && get_local_entity_int_value(en, INT_TYPE_PLAYER) != 0;
}

bool usable_keysite(entity *keysite)
{
	return get_local_entity_int_value(keysite, INT_TYPE_IN_USE) && get_local_entity_int_value(keysite, INT_TYPE_ALIVE);
}

// The end for a player with no base to fly from: the result screen gives lack of resources as the
// reason, and the exit is a kick-out, unlike the exit in base_quit_button.
void end_campaign_without_base(void)
{
	show_campaign_result_screen(get_local_force_entity(global_options.player_side), CAMPAIGN_RESULT_NO_RESOURCES);
	start_game_exit(GAME_EXIT_KICK_OUT);
}

// A linear search of the valid entries. It lets fill_base_group_lists fold several helicopters of
// one group into a single entry; null means the group has none yet.
base_group_entry *find_entry(entity *group)
{
	for (int i = 0; i < num_base_groups; i++)
		if (base_groups[i].group == group)
			return &base_groups[i];
	return nullptr;
}

// A new entry; none past the table's end, so the 33rd group is not listed.
base_group_entry *append_entry(entity *group, entity *keysite)
{
	if (num_base_groups >= MAXIMUM_BASE_GROUPS)
		return nullptr;
	base_group_entry &e = base_groups[num_base_groups++];
	// The slot may still hold a group from an earlier fill, so every field is cleared before the
	// new ones are set.
	e = base_group_entry {};
	e.group = group;
	e.keysite = keysite;
	return &e;
}

// A negative spacing means a plain list: no backing area and items set with spacing 0. Zero or
// more also makes a cleared area of the same box. So -1 gives one object, while 4 gives two and
// puts 4 between items.
ui_object *make_list(ui_object *parent, int x, int y, int w, int h, int spacing, int font, int highlight, void (*function)(ui_object *, int))
{
	if (spacing >= 0)
		create_ui_object(UI_TYPE_AREA, UI_ATTR_PARENT, parent, UI_ATTR_POSITION, x, y, UI_ATTR_SIZE, w, h, UI_ATTR_CLEAR, 1, UI_ATTR_END);
	return create_ui_object(UI_TYPE_LIST_BOX,
		UI_ATTR_PARENT, parent,
		UI_ATTR_POSITION, x, y,
		UI_ATTR_SIZE, w, h,
		UI_ATTR_ITEM_SPACING, spacing < 0 ? 0 : spacing,
		UI_ATTR_FONT, font,
		UI_ATTR_HIGHLIGHTED_FONT, highlight,
		UI_ATTR_CLEAR, 1,
		UI_ATTR_FUNCTION, function,
		UI_ATTR_END);
}

ui_object *make_text(ui_object *parent, int x, int y, const char *text, int font)
{
	return create_ui_object(UI_TYPE_TEXT, UI_ATTR_PARENT, parent, UI_ATTR_POSITION, x, y, UI_ATTR_TEXT, text, UI_ATTR_FONT, font, UI_ATTR_END);
}

// Places a button in the bottom row at y 450. base_screen is the parent, so it must have been
// created first.
ui_object *make_small_button(int x, int w, const char *text, void (*function)(ui_object *, int))
{
	return create_ui_object(UI_TYPE_BUTTON,
		UI_ATTR_PARENT, base_screen,
		UI_ATTR_POSITION, x, 450,
		UI_ATTR_SIZE, w, 20,
		UI_ATTR_TEXT, text,
		UI_ATTR_FONT, 10,
		UI_ATTR_HIGHLIGHTED_FONT, 11,
		UI_ATTR_CLEAR, 1,
		UI_ATTR_FUNCTION, function,
		UI_ATTR_END);
}

// Each row carries its entity as the user pointer. That is how the list functions learn what was
// clicked, so a row added without it could not be chosen.
void add_row(ui_object *list, const char *text, int font, entity *en)
{
	if (!list)
		return;
	ui_object *item = add_ui_list_box_item(text, list, 0, font);
	if (item)
		set_ui_object_user_ptr(item, en);
}

void set_title(entity *base)
{
	char text[128];
	// The name is cut at 100 characters. With the 16 of the heading, a space and the terminator
	// that is at most 118, within the 128 of the buffer.
	std::snprintf(text, sizeof text, "%s %.100s", "Combat Groups at", base ? get_local_entity_string(base, STRING_TYPE_KEYSITE_NAME) : "");
	set_ui_object_text(title, text);
}

// Only sets the flag and never clears it, so one helicopter of the gunship type is enough to get
// its whole group listed.
void mark_flags(base_group_entry *e, entity *aircraft)
{
	if (is_gunship_type(aircraft))
		e->gunship_type = 1;
}

}  // namespace

// Null means there is no picture for this base: either no base is set or its type is not one of
// the three below. set_base_page_background then leaves the screen as it is.
void *get_planner_base_background(void)
{
	entity *base = get_planner_base();
	if (!base)
		return nullptr;
	const int folder = side_of_player() == 1 ? GRAPHICS_FOLDER_UI_FALXON : GRAPHICS_FOLDER_UI_DRASK;
	switch (get_local_entity_int_value(base, INT_TYPE_ENTITY_SUB_TYPE))
	{
	case KEYSITE_AIRBASE: return get_front_end_graphic(folder, "AIRBASE");
	case KEYSITE_ANCHORAGE: return get_front_end_graphic(folder, "SHIP");
	case KEYSITE_FARP: return get_front_end_graphic(folder, "FARP");
	default: return nullptr;
	}
}

void create_base_page(void)
{
	// The FARP picture is only a start. base_page_screen_function puts in the one for the real
	// base each time it runs with a valid base.
	base_screen = create_front_end_screen(get_front_end_graphic(GRAPHICS_FOLDER_UI_FALXON, "FARP"), base_page_screen_function);
	title = make_text(base_screen, 45, 30, "", 7);
	create_ui_object(UI_TYPE_AREA, UI_ATTR_PARENT, base_screen, UI_ATTR_POSITION, 360, 283, UI_ATTR_SIZE, 280, 60,
		UI_ATTR_RGB_ALPHA_GRAPHIC, get_front_end_graphic(GRAPHICS_FOLDER_UI_COMMON, "UA_GSHIP"), UI_ATTR_END);
	create_ui_object(UI_TYPE_AREA, UI_ATTR_PARENT, base_screen, UI_ATTR_POSITION, 175, 68, UI_ATTR_SIZE, 8, 338,
		UI_ATTR_RGB_ALPHA_GRAPHIC, get_front_end_graphic(GRAPHICS_FOLDER_UI_COMMON, "UA_VLINE"), UI_ATTR_END);
	tour_clock = make_text(base_screen, 463, 38, "", 23);
	ui_object *panel = create_ui_object(UI_TYPE_AREA, UI_ATTR_PARENT, base_screen, UI_ATTR_POSITION, 0, 20, UI_ATTR_SIZE, 640, 430,
		UI_ATTR_CLEAR, 1, UI_ATTR_END);
	group_list = make_list(base_screen, 20, 60, 150, 230, -1, 10, 11, base_group_list_function);
	// Tasks and records have no click function, so a group is chosen only through its name in
	// group_list.
	task_list = make_list(panel, 185, 43, 275, 227, 4, 15, 12, nullptr);
	record_list = make_list(panel, 470, 43, 150, 227, 4, 15, 12, nullptr);
	member_list = make_list(panel, 380, 300, 260, 90, -1, 10, 11, base_member_list_function);
	// Shares the members' function. A crew row carries the same helicopter as its member row, so
	// clicking either one chooses it.
	crew_list = make_list(panel, 185, 303, 193, 87, 4, 10, 11, base_member_list_function);
	create_front_end_button(base_screen, FRONT_END_BACK_BUTTON, 0, 450, 120, 30, base_quit_button);
	make_planner_caption(base_screen, 55, 450, "Quit");
	save_button = make_small_button(230, 55, "Save", base_save_button);
	status_button = make_small_button(290, 75, "Status", base_status_button);
	view_button = make_small_button(370, 55, "View", base_view_button);
	// Hidden at first, as are the forward button and its caption; refresh_base_page shows them
	// once a helicopter is chosen.
	set_ui_object_drawable(view_button, 0);
	forward_button = create_front_end_button(base_screen, FRONT_END_FORWARD_BUTTON, 520, 450, 120, 30, base_forward_button);
	set_ui_object_drawable(forward_button, 0);
	forward_caption = make_planner_caption(base_screen, 520, 450, "Missions");
	set_ui_object_drawable(forward_caption, 0);
	notice_text = make_text(base_screen, 230, 428, "", 10);
	exit_prompt_panel = create_ui_object(UI_TYPE_AREA, UI_ATTR_PARENT, base_screen, UI_ATTR_POSITION, 220, 180, UI_ATTR_SIZE, 240, 160,
		UI_ATTR_RGB_ALPHA_GRAPHIC, get_front_end_graphic(GRAPHICS_FOLDER_UI_COMMON, "UA_V"), UI_ATTR_DRAWABLE, 0, UI_ATTR_END);
	exit_prompt_text = create_ui_object(UI_TYPE_AREA, UI_ATTR_PARENT, base_screen, UI_ATTR_POSITION, 205, 175, UI_ATTR_SIZE, 240, 160,
		UI_ATTR_TEXT, "Quit Campaign? (Y/N)", UI_ATTR_FONT, 34, UI_ATTR_CLEAR, 1, UI_ATTR_DRAWABLE, 0, UI_ATTR_END);
}

ui_object *get_base_page_screen(void) { return base_screen; }
ui_object *get_base_group_list(void) { return group_list; }
ui_object *get_base_task_list(void) { return task_list; }
ui_object *get_base_member_list(void) { return member_list; }
ui_object *get_base_crew_list(void) { return crew_list; }
ui_object *get_base_save_button(void) { return save_button; }
ui_object *get_base_view_button(void) { return view_button; }
ui_object *get_base_forward_button(void) { return forward_button; }
ui_object *get_base_forward_caption(void) { return forward_caption; }
// Counts table entries, not visible rows: groups without a gunship type helicopter are in the
// table but get no row.
int get_base_group_count(void) { return num_base_groups; }
const char *get_base_page_notice(void) { return notice.c_str(); }

// Returns null for an index outside the valid entries. The pointer leads into the table itself, so
// the next fill changes what it shows.
const base_group_entry *get_base_group_entry(int n)
{
	return n >= 0 && n < num_base_groups ? &base_groups[n] : nullptr;
}

void base_page_screen_function(ui_object *, int *)
{
	set_mouse_pointer_on();
	// The base comes first because the title, lists and background all read it. Without one the
	// campaign ends and nothing else is drawn.
	if (!validate_planner_base())
	{
		end_campaign_without_base();
		return;
	}
	set_title(get_planner_base());
	register_planner_update_functions();
	refresh_planner_pages();
	update_base_page();
	set_base_page_background();
}

// Rebuilds the whole page from the current state. The base is checked again each time, since it
// may have been lost or run out of free helicopters since the last update.
void update_base_page(void)
{
	if (!base_screen)
		return;
	if (!validate_planner_base())
	{
		end_campaign_without_base();
		return;
	}
	set_title(get_planner_base());
	// The fill functions only add rows, so without this every update would list the groups and
	// members again. It also destroys the row that was clicked, so a list function must read its
	// item before updating.
	for (ui_object *list : {group_list, task_list, record_list, member_list, crew_list})
		destroy_ui_object_children(list);
	fill_base_group_lists();
	fill_base_member_lists();
	// the group's task may have come or gone: the forward caption says where it leads
	refresh_base_page();
	set_ui_object_redraw(base_screen, 1);
}

void update_base_page_clock(void)
{
	show_planner_tour_of_duty_clock(tour_clock);
}

// Makes sure the planner has a base and returns 1, or 0 if none can be had. It tries in turn the
// current base, the keysite of the player's gunship, the best keysite of the side and, except on a
// client, a newly regenerated helicopter. It may change the chosen base, group and view entity on
// the way.
int validate_planner_base(void)
{
	entity *base = get_planner_base();
	// The current base is kept only while it is in use, alive and holds a gunship that is free and
	// neither landing nor taxiing.
	if (base && !(usable_keysite(base) && keysite_holds(base, free_gunship, true)))
	{
		set_planner_base(nullptr);
		base = nullptr;
	}
	entity *gunship = get_gunship_entity();
	if (!base && gunship)
	{
		set_planner_base(get_local_entity_parent(gunship, LIST_TYPE_KEYSITE_MEMBER));
		base = get_planner_base();
	}
	// The search runs only for a player without a gunship; with one, the base comes from the
	// gunship's own keysite.
	if (!base && !gunship)
	{
		entity *force = get_local_force_entity(side_of_player());
		int best = 0;
		for (entity *k = force ? get_local_entity_first_child(force, LIST_TYPE_KEYSITE_FORCE) : nullptr; k;
			k = get_local_entity_child_succ(k, LIST_TYPE_KEYSITE_FORCE))
		{
			// Looser than the test on the current base: a helicopter still landing or taxiing is
			// enough here.
			if (!usable_keysite(k) || !keysite_holds(k, free_gunship, false))
				continue;
			int score = 0;
			// A keysite where a player already flies gets a fixed 1000; the others are scored by
			// the ground warmth of their sector for this side, or 0 if no sector is found.
			if (keysite_holds(k, player_flown_gunship, false))
				score = 1000;
			else
			{
				vec3d position;
				get_local_entity_vec3d(k, VEC3D_TYPE_POSITION, &position);
				entity *sector = get_local_sector_entity(&position);
				score = sector ? get_sector_ground_warmth(sector, side_of_player()) : 0;
			}
			// Strictly greater, with best starting at 0, so a keysite scoring 0 is never taken and
			// the first of equals wins. With scores 0, 40, 40 and 1000 the second is set, the
			// third passed over and the fourth set in its place.
			if (score > best)
			{
				best = score;
				set_planner_base(k);
				// The group and helicopter chosen before belonged to another base, so they are
				// dropped with it.
				set_planner_group(nullptr);
				set_planner_view_entity(nullptr);
			}
		}
		base = get_planner_base();
	}
	if (base)
		return 1;
	// A client does not regenerate entities itself, so for it the search ends here.
	if (get_comms_model() == COMMS_MODEL_CLIENT)
	{
		end_campaign_without_base();
		return 0;
	}
	entity *force = get_local_force_entity(side_of_player());
	for (entity *r = force ? get_local_entity_first_child(force, LIST_TYPE_REGEN) : nullptr; r; r = get_local_entity_child_succ(r, LIST_TYPE_REGEN))
	{
		// Each regen entry is tried in turn until one yields a helicopter of the gunship type.
		// Anything else made on the way stays in the game.
		entity *made = regenerate(r);
		if (is_gunship_type(made))
		{
			set_planner_view_entity(made);
			set_planner_group(get_local_entity_parent(made, LIST_TYPE_MEMBER));
			set_planner_base(get_local_entity_parent(made, LIST_TYPE_KEYSITE_MEMBER));
			return 1;
		}
	}
	return 0;
}

void fill_base_group_lists(void)
{
	// Reset before the base is tested, so that without a base the table is empty rather than
	// stale.
	num_base_groups = 0;
	entity *base = get_planner_base();
	if (!base)
		return;
	for (entity *m = get_local_entity_first_child(base, LIST_TYPE_KEYSITE_MEMBER); m; m = get_local_entity_child_succ(m, LIST_TYPE_KEYSITE_MEMBER))
	{
		if (!get_local_entity_int_value(m, INT_TYPE_IDENTIFY_HELICOPTER))
			continue;
		entity *group = get_local_entity_parent(m, LIST_TYPE_MEMBER);
		if (!group)
			continue;
		if (base_group_entry *e = find_entry(group))
		{
			e->settled = 1;
			mark_flags(e, m);
			continue;
		}
		// The first helicopter of a group makes its entry; later ones find it through find_entry.
		// When the table is full the group is skipped.
		base_group_entry *e = append_entry(group, get_local_entity_parent(m, LIST_TYPE_KEYSITE_MEMBER));
		if (!e)
			continue;
		mark_flags(e, m);
		e->settled = 1;
		for (entity *g = get_local_entity_first_child(group, LIST_TYPE_MEMBER); g; g = get_local_entity_child_succ(g, LIST_TYPE_MEMBER))
		{
			if (get_local_entity_int_value(g, INT_TYPE_PLAYER) == 2)
				e->multiplayer = 1;
			if (arriving_state(get_local_entity_int_value(g, INT_TYPE_OPERATIONAL_STATE)))
				e->settled = 0;
		}
	}
	entity *force = get_local_force_entity(side_of_player());
	// Adds the groups of pilots whose player value is 2, wherever they are, so groups of other
	// players show up even when they are not at this base.
	for (entity *p = force ? get_local_entity_first_child(force, LIST_TYPE_PILOT) : nullptr; p; p = get_local_entity_child_succ(p, LIST_TYPE_PILOT))
	{
		if (get_local_entity_int_value(p, INT_TYPE_PLAYER) != 2)
			continue;
		entity *aircraft = get_local_entity_parent(p, LIST_TYPE_AIRCREW);
		entity *group = aircraft ? get_local_entity_parent(aircraft, LIST_TYPE_MEMBER) : nullptr;
		if (!group)
			continue;
		base_group_entry *e = find_entry(group);
		// The group may already be listed from the base's own members; a second entry would show
		// it twice.
		if (!e)
			e = append_entry(group, get_local_entity_parent(aircraft, LIST_TYPE_KEYSITE_MEMBER));
		if (!e)
			continue;
		e->multiplayer = 1;
		e->settled = 1;
		mark_flags(e, aircraft);
	}
	for (int i = 0; i < num_base_groups; i++)
	{
		const base_group_entry &e = base_groups[i];
		// Skipped only now, not while filling, because a later member or pilot can still set the
		// flag on an entry already made.
		if (!e.gunship_type)
			continue;
		const bool chosen = e.group == get_planner_group();
		char text[160];
		std::snprintf(text, sizeof text, "%.60s %.60s", get_local_entity_string(e.group, STRING_TYPE_GROUP_CALLSIGN),
			get_local_entity_string(e.group, STRING_TYPE_GROUP_SHORT_NAME));
		add_row(group_list, text, chosen ? 11 : 10, e.group);
		entity *task = get_local_group_primary_task(e.group);
		if (!e.settled)
			std::snprintf(text, sizeof text, "%s", "Still Landing");
		else
		{
			if (task)
				std::snprintf(text, sizeof text, "%.100s", get_local_entity_string(task, STRING_TYPE_FULL_NAME));
			else
			{
				// The state indexes a name table, so it is checked against the table's range
				// first; outside it the name is left blank.
				const int verbose = get_local_entity_int_value(e.group, INT_TYPE_VERBOSE_OPERATIONAL_STATE);
				std::snprintf(text, sizeof text, "%s : %s", "Unassigned",
					verbose >= 0 && verbose < NUM_VERBOSE_OPERATIONAL_STATES ? verbose_operational_state_names[verbose] : "");
			}
			// Appends in place: it writes from the terminator on with only the space left, so the
			// text is never both source and target of one call.
			if (e.multiplayer)
				std::snprintf(text + std::string(text).size(), sizeof text - std::string(text).size(), " : %s", "Multiplayer");
		}
		add_row(task_list, text, chosen ? 23 : 15, e.group);
		const int kills = get_local_entity_int_value(e.group, INT_TYPE_GROUP_KILLS), losses = get_local_entity_int_value(e.group, INT_TYPE_GROUP_LOSSES);
		// A group from another keysite shows that keysite's name with short counts. One at this
		// base shows them in words if it has a task, such as "kills 3 losses 1", and otherwise
		// nothing.
		if (e.keysite && e.keysite != base)
			std::snprintf(text, sizeof text, "%.100s (k %d l %d)", get_local_entity_string(e.keysite, STRING_TYPE_FULL_NAME), kills, losses);
		else if (task)
			std::snprintf(text, sizeof text, "kills %d losses %d", kills, losses);
		else
			text[0] = '\0';
		// Added even when the text is empty, so that the same row number means the same group in
		// all three lists.
		add_row(record_list, text, chosen ? 23 : 15, e.group);
	}
}

void fill_base_member_lists(void)
{
	entity *group = get_planner_group();
	if (!group)
		return;
	const bool arriving = group_arriving(group);
	entity *last = nullptr;
	// Walks to the tail of the member list, because the rows below are added from the last member
	// back to the first.
	for (entity *m = get_local_entity_first_child(group, LIST_TYPE_MEMBER); m; m = get_local_entity_child_succ(m, LIST_TYPE_MEMBER))
		last = m;
	for (entity *m = last; m; m = get_local_entity_child_pred(m, LIST_TYPE_MEMBER))
	{
		char text[160];
		std::snprintf(text, sizeof text, "1-%d %.100s", get_local_entity_int_value(m, INT_TYPE_GROUP_MEMBER_NUMBER),
			get_local_entity_string(m, STRING_TYPE_FULL_NAME));
		int member_font = 12, crew_font = 20;
		const int player = get_local_entity_int_value(m, INT_TYPE_PLAYER);
		// Fonts 10 and 15 mark a helicopter the player can take: right type, no player in it and
		// no member of its group arriving. Others keep 12 and 20.
		if (is_gunship_type(m) && player == 0 && !arriving)
			member_font = 10, crew_font = 15;
		// Comes after the test above so that the chosen helicopter's fonts win over both other
		// cases.
		if (m == get_planner_view_entity())
			member_font = 11, crew_font = 23;
		// every player's rank and name, held to the crew text's length
		std::string crew;
		if (is_gunship_type(m))
		{
			if (player == 0 && m == get_planner_view_entity())
			{
				// Nobody flies the chosen helicopter yet, so its crew text shows the local player
				// from the current log, with the rank for this gunship type.
				if (player_log *log = get_current_player_log())
					crew = std::string(get_rank_short_name(get_current_player_log_rank(global_options.gunship_type))) + " " + get_player_log_name(log);
			}
			else if (player != 0)
			{
				for (entity *c = get_local_entity_first_child(m, LIST_TYPE_AIRCREW); c; c = get_local_entity_child_succ(c, LIST_TYPE_AIRCREW))
					if (get_local_entity_int_value(c, INT_TYPE_PLAYER) != 0)
						crew += std::string(get_rank_short_name(get_local_entity_int_value(c, INT_TYPE_PILOT_RANK))) + " " +
							get_local_entity_string(c, STRING_TYPE_PILOTS_NAME);
			}
		}
		// Leaves one character for a terminator within MAXIMUM_CREW_TEXT. The size test matters,
		// as resize would otherwise lengthen a short text.
		if (crew.size() > MAXIMUM_CREW_TEXT - 1)
			crew.resize(MAXIMUM_CREW_TEXT - 1);
		add_row(member_list, text, member_font, m);
		// An empty crew still gets its row, which keeps this list in step with the member list
		// beside it.
		add_row(crew_list, crew.c_str(), crew_font, m);
	}
}

// Chooses a group, then a helicopter in it. The entity is read from the item first, because
// update_base_page destroys the rows. A new group clears the view entity, which belonged to the
// old one.
void base_group_list_function(ui_object *item, int)
{
	entity *group = item ? static_cast<entity *>(get_ui_object_user_ptr(item)) : nullptr;
	if (group && group != get_planner_group())
	{
		set_planner_group(group);
		set_planner_view_entity(nullptr);
	}
	update_base_page();
	if (get_planner_group())
		base_member_list_function(nullptr, 0);
}

// Chooses the helicopter to view. With an item it takes that row's entity; with null it looks for
// the first member of the gunship type that no player flies. If the members are a flown gunship, a
// free one and another free one, the second is taken.
void base_member_list_function(ui_object *item, int)
{
	entity *candidate = item ? static_cast<entity *>(get_ui_object_user_ptr(item)) : nullptr;
	entity *group = get_planner_group();
	if (!item && group)
	{
		const bool arriving = group_arriving(group);
		for (entity *m = get_local_entity_first_child(group, LIST_TYPE_MEMBER); m; m = get_local_entity_child_succ(m, LIST_TYPE_MEMBER))
		{
			// Set before the test, so if no member passes, the last one remains the candidate.
			candidate = m;
			if (is_gunship_type(m) && get_local_entity_int_value(m, INT_TYPE_PLAYER) == 0 && !arriving)
				break;
		}
	}
	if (candidate && candidate != get_planner_view_entity())
		set_planner_view_entity(candidate);
	// While any member of the group is arriving no helicopter may stay chosen, whether clicked or
	// found. This also hides the View and forward buttons at the update below.
	if (get_planner_view_entity() && group_arriving(group))
		set_planner_view_entity(nullptr);
	update_base_page();
}

void base_quit_button(ui_object *button, int event)
{
	notify_front_end_button(button, event, FRONT_END_BACK_BUTTON, [](ui_object *) {
		// Undoes the registration made in base_page_screen_function before the page is left for
		// good.
		remove_planner_update_functions();
		show_campaign_result_screen(get_local_force_entity(global_options.player_side), CAMPAIGN_RESULT_QUIT);
		start_game_exit(GAME_EXIT_EXIT_CAMPAIGN);
	});
}

// The road on from the chosen helicopter: to the cockpit when its group already has a
// task, else to the mission page to choose one.
void base_forward_button(ui_object *button, int event)
{
	notify_front_end_button(button, event, FRONT_END_FORWARD_BUTTON, [](ui_object *) {
		entity *group = get_planner_group(), *view = get_planner_view_entity();
		if (!group || !view)
			return;
		if (entity *task = get_local_group_primary_task(group))
		{
			// A client asks for the waypoint route by naming the helicopter and the task, before
			// it takes the gunship. Any other machine creates the route itself further down, once
			// the gunship is set.
			if (get_comms_model() == COMMS_MODEL_CLIENT)
				transmit_entity_comms_message(ENTITY_COMMS_TASK_REQUEST_CREATE_WAYPOINT_ROUTE, view, task);
			// The planner's events are taken off before the gunship is set and pushed again after
			// it, so they end up above any event set that call may add.
			pop_event_set(set_planner_events);
			set_gunship_entity(view);
			push_event_set(set_planner_events, "planner events");
			if (get_comms_model() != COMMS_MODEL_CLIENT)
				transmit_entity_comms_message(ENTITY_COMMS_CREATE_WAYPOINT_ROUTE, task, group);
			// Read again rather than assumed: the 3D view is entered only if there really is a
			// gunship now.
			if (get_gunship_entity())
				set_flight_display_mode(FLIGHT_DISPLAY_MODE_3D_VIEW);
			return;
		}
		if (get_comms_model() == COMMS_MODEL_CLIENT)
		{
			pop_event_set(set_planner_events);
			push_event_set(set_planner_events, "planner events");
		}
		push_mission_page();
	});
}

// A failed save is told on the page and play goes on.
void base_save_button(ui_object *, int event)
{
	if (event != UI_NOTIFY_RELEASE)
		return;
	session_list_entry *entry = get_current_session();
	// Having no current session counts as a failed save and gives the same notice.
	const int saved = entry ? save_current_game(entry) : 0;
	notice = saved ? "Game saved" : "Failed to save game";
	set_ui_object_text(notice_text, notice.c_str());
	set_ui_object_redraw(base_screen, 1);
}

void base_status_button(ui_object *, int event)
{
	if (event == UI_NOTIFY_RELEASE)
		push_status_page();
}

void base_view_button(ui_object *, int event)
{
	if (event != UI_NOTIFY_RELEASE)
		return;
	entity *en = get_planner_view_entity();
	if (!en)
		return;
	// The external view is pointed at the helicopter before the camera gets its action. Without a
	// camera entity only that action is left out.
	set_external_view_entity(en);
	if (entity *camera = get_camera_entity())
		notify_local_entity(SET_CAMERA_ACTION, camera, nullptr, (int)CAMERA_ACTION_CINEMATIC);
	toggle_planner_display(nullptr);
}

void set_base_page_background(void)
{
	// A null picture leaves the one already shown, so the screen is never without a background.
	if (void *picture = get_planner_base_background())
		set_ui_object_graphic(base_screen, picture);
}

void push_base_page(void)
{
	if (base_screen)
		push_ui_screen(base_screen);
}

// Sets only what is shown and the caption, and leaves the list rows alone; update_base_page calls
// it after refilling them.
void refresh_base_page(void)
{
	if (!base_screen)
		return;
	set_ui_object_drawable(tour_clock, planner_tour_of_duty_shown());
	set_ui_object_drawable(view_button, get_planner_view_entity() != nullptr);
	// Saving is not offered on a client.
	set_ui_object_drawable(save_button, get_comms_model() != COMMS_MODEL_CLIENT);
	// the road on to the mission page or the cockpit, for a chosen helicopter
	entity *group = get_planner_group();
	const int forward = group && get_planner_view_entity();
	// Uses the same primary task test as base_forward_button, so the caption names the place the
	// button leads to. The two must change together.
	set_ui_object_text(forward_caption, forward && get_local_group_primary_task(group) ? "Cockpit" : "Missions");
	set_ui_object_drawable(forward_caption, forward);
	set_ui_object_drawable(forward_button, forward);
}
