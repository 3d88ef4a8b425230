#pragma once
// The planner's pages beside its map: the base page (the groups at the planner base),
// the mission page (missions, their briefings, committing) and the campaign status page.

#include <cstddef>

#include "engine/maths/maths.h"

struct entity;
struct ui_object;

// Whether the pages' tour-of-duty clocks show: a campaign without a connection, the
// option on.
int planner_tour_of_duty_shown(void);
// "Tour of duty hh:mm:ss" from the session, on a page's clock.
void show_planner_tour_of_duty_clock(ui_object *clock);
// A button's caption, drawn over its picture and letting clicks through to it.
ui_object *make_planner_caption(ui_object *parent, int x, int y, const char *text);
// The planner's way of listing a timed function: one already listed stays listed once.
void register_planner_update_function(void (*function)(void), float period, float first_countdown);

// ---- the campaign status page ----

enum
{
	STATUS_BAR_WIDTH = 412,
	STATUS_BAR_HEIGHT = 40,
};

// The own strength fraction held to 0..1 (a NaN as an even balance).
float clamp_status_strength_fraction(float fraction);
// The width of the own side's part of the bar: at least 2 pixels.
int get_status_bar_own_width(float fraction);
// The allied value in percent; the enemy's is 100 minus it.
int get_status_allied_strength_percent(float fraction);
// The marks' x for a target in percent (held to 0..100).
int get_status_allied_target_mark_x(int target);
int get_status_enemy_target_mark_x(int target);

void create_status_page(void);
void status_page_screen_function(ui_object *screen, int *message);
void update_status_page(void);
void update_status_page_clock(void);
void status_page_back_button(ui_object *button, int event);
void set_status_page_background(void);
void push_status_page(void);
void register_status_page_update_functions(void);
void remove_status_page_update_functions(void);
void refresh_status_page(void);
ui_object *get_status_page_screen(void);

// The picture of the page backgrounds for the planner base (by its type and the side),
// none to leave the picture as it is.
void *get_planner_base_background(void);

// ---- the base page ----

enum
{
	MAXIMUM_BASE_GROUPS = 32,
	MAXIMUM_CREW_TEXT = 256,
};

struct base_group_entry
{
	entity *keysite;
	entity *group;
	unsigned multiplayer : 1;
	unsigned gunship_type : 1;
	unsigned settled : 1;
};

void create_base_page(void);
void base_page_screen_function(ui_object *screen, int *message);
void update_base_page(void);
void update_base_page_clock(void);
int validate_planner_base(void);
void fill_base_group_lists(void);
void fill_base_member_lists(void);
void base_group_list_function(ui_object *item, int event);
void base_member_list_function(ui_object *item, int event);
void base_quit_button(ui_object *button, int event);
void base_forward_button(ui_object *button, int event);
void base_save_button(ui_object *button, int event);
void base_status_button(ui_object *button, int event);
void base_view_button(ui_object *button, int event);
void set_base_page_background(void);
void push_base_page(void);
void refresh_base_page(void);
ui_object *get_base_page_screen(void);
// The group table of the last fill.
int get_base_group_count(void);
const base_group_entry *get_base_group_entry(int n);
// Whether a save from the page failed (the page says so; play goes on).
const char *get_base_page_notice(void);
// The list boxes, for what the pages show.
ui_object *get_base_group_list(void);
ui_object *get_base_task_list(void);
ui_object *get_base_member_list(void);
ui_object *get_base_crew_list(void);
ui_object *get_base_save_button(void);
ui_object *get_base_view_button(void);
ui_object *get_base_forward_button(void);
ui_object *get_base_forward_caption(void);

// ---- the mission page ----

enum
{
	MAXIMUM_PLANNED_ROUTE_POINTS = 50,
	MAXIMUM_TYPE_MISSIONS = 10,
	MISSION_DESCRIPTION_MAXIMUM_WIDTH = 600,
};

// What an entry of the types or missions list stands for: the kind is kept apart from
// the task, so no value of a task can read as another kind.
enum mission_list_entry_kinds
{
	MISSION_ENTRY_TYPE,
	MISSION_ENTRY_TASK,
	MISSION_ENTRY_UNAVAILABLE_TASK,
	MISSION_ENTRY_CREATE_MISSION,
	NUM_MISSION_ENTRY_KINDS
};

extern const char *mission_list_entry_kind_names[NUM_MISSION_ENTRY_KINDS + 1];

struct mission_list_entry
{
	int kind;
	entity *task;
	int task_type;
};

// The task types the planner ever lists.
int is_planner_listed_task_type(int task_type);
// The missions list's text of a task: its name cut to the type's short name past 20
// characters.
void make_campaign_mission_entry_text(int task_type, int index, int difficulty, const char *full_name, char *text, std::size_t size);
// "Estimated flight time: ..." of half the estimate (seconds).
void make_flight_time_text(float estimated_seconds, char *text, std::size_t size);
// A description line wider than the page split at the first space from its middle on;
// answers the count of lines (1 or 2).
int split_description_line(const char *line, float (*width_of)(const char *), char *first, char *second, std::size_t size);

// The planned air route, bounded to its 50 points and the end marker.
void clear_planned_air_route(void);
void set_planned_air_route(const vec3d *points, int count);
int get_planned_air_route_count(void);
const vec3d *get_planned_air_route(void);

void create_mission_page(void);
void mission_page_screen_function(ui_object *screen, int *message);
void update_mission_screen(void);
// update_mission_screen while the page is on screen in the planner.
void update_shown_mission_screen(void);
void fill_campaign_mission_lists(void);
void fill_dynamic_mission_lists(void);
void describe_planner_task(void);
void mission_types_list_function(ui_object *item, int event);
void missions_list_function(ui_object *item, int event);
void plan_planner_task_route(entity *task);
entity *choose_group_for_task(entity *task);
void commit_planner_mission(void);
void mission_left_button(ui_object *button, int event);
void mission_commit_button(ui_object *button, int event);
void mission_map_button(ui_object *button, int event);
void set_mission_page_background(void);
void update_mission_page_clock(void);
void blink_receiving_orders(void);
void push_mission_page(void);
void set_mission_exit_question_text(const char *text);
void register_mission_page_update_functions(void);
void remove_mission_page_update_functions(void);
void refresh_mission_page(void);
ui_object *get_mission_page_screen(void);
ui_object *get_mission_types_list(void);
ui_object *get_missions_list(void);
ui_object *get_mission_description_list(void);
ui_object *get_mission_commit_button(void);
ui_object *get_mission_map_button(void);
// The page's choice state.
int get_chosen_mission_type(void);
int get_new_mission_type(void);
int get_unavailable_mission_mark(void);
void reset_mission_page_choice(void);
