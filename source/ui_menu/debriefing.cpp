// The debriefing of the player's mission, its scoring and the tour of duty.

#include "source/ui_menu/debriefing.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/graphics/screens.h"
#include "engine/system/fatal.h"
#include "engine/system/timing.h"
#include "engine/ui/ui_draw.h"
#include "engine/ui/ui_font.h"
#include "source/comms/comms.h"
#include "source/entity/mobile/aircraft/helicop/helicop.h"
#include "source/entity/special/task/task.h"
#include "source/entity/system/entity.h"
#include "source/flight/flight.h"
#include "source/flight/game_exit.h"
#include "source/global/front_end_records.h"
#include "source/global/game_state.h"
#include "source/global/language.h"
#include "source/global/planner_access.h"
#include "source/global_options.h"
#include "source/entity/special/force/force.h"
#include "source/ui_menu/campaign_result_screen.h"
#include "source/misc/graphics_files.h"
#include "source/options.h"
#include "source/ui_menu/player_log.h"
#include "source/ui_menu/session_parameters_screen.h"
#include "source/view3d/view3d_window.h"

// Keeps the record of one mission from start to credit: flight time, kills, rating and points, and
// the tour of duty time they earn. start_mission_debriefing clears and opens the record, the
// flight adds to it, finish_mission_debriefing fixes the result, the page previews the outcome,
// and apply_mission_debriefing pays it into the player log and session, then clears it. Page and
// apply share get_tour_of_duty_bonus, so the time shown matches the time paid. The record owns its
// list of destroyed types but merely points at entities, so forget_debriefing_entity must be told
// when one goes away. install_front_end_records hands these functions to the modules below.
debriefing_record debriefing;

const char *debriefing_page_row_names[NUM_DEBRIEFING_PAGE_ROWS + 1] =
{
	"DEBRIEFING_ROW_MISSION",
	"DEBRIEFING_ROW_RATING",
	"DEBRIEFING_ROW_OBJECTIVE",
	"DEBRIEFING_ROW_DIFFICULTY",
	"DEBRIEFING_ROW_FLIGHT_TIME",
	"DEBRIEFING_ROW_TARGETS",
	"DEBRIEFING_ROW_FRIENDLY_FIRE",
	"DEBRIEFING_ROW_LOSSES",
	"DEBRIEFING_ROW_POINTS",
	"DEBRIEFING_ROW_TIME_BONUS",
	"NUM_DEBRIEFING_PAGE_ROWS",
};

namespace
{
// the page's labels, each ending at its x, its value 3 pixels on
#define PAGE_TEXT(ID, TEXT, X, Y) \
	{ID, {{1, TEXT, X, Y, 0, 0}, {2, TEXT, X, Y, 0, 0}, {3, TEXT, X, Y, 0, 0}, {4, TEXT, X, Y, 0, 0}, {5, TEXT, X, Y, 0, 0}}}

// The entry's place is its row number, as the page asks for labels by row. Rows are 22 pixels
// apart, with a gap of 44 before rows 5 and 8 to set off the groups; all five language entries
// carry the same text.
const language_list_entry page_texts[NUM_DEBRIEFING_PAGE_ROWS] =
{
	PAGE_TEXT(0, "Mission:", 200, 72),
	PAGE_TEXT(1, "Mission rating:", 200, 94),
	PAGE_TEXT(2, "Primary objective:", 200, 116),
	PAGE_TEXT(3, "Difficulty level:", 200, 138),
	PAGE_TEXT(4, "Flight time:", 200, 160),
	PAGE_TEXT(5, "Targets destroyed:", 200, 204),
	PAGE_TEXT(6, "Friendly fire:", 200, 226),
	PAGE_TEXT(7, "Mission losses:", 200, 248),
	PAGE_TEXT(8, "Points awarded:", 200, 292),
	PAGE_TEXT(9, "Time bonus:", 200, 314),
};

#undef PAGE_TEXT

const language_list page_text_list = {page_texts, NUM_DEBRIEFING_PAGE_ROWS};

constexpr int PAGE_TITLE_FONT = 7, PAGE_FONT = 10, PAGE_TOUR_FONT = 11, PAGE_RANK_FONT = 0;

int view_flag;
// Set once the rating row has assessed the task, so that drawing the page again doesn't repeat it;
// starting a debriefing resets it.
int rating_assessed;

void free_destroyed_list(void)
{
	while (debriefing.destroyed)
	{
		// The next pointer is read before the delete, and the head ends up null, so a second call
		// finds nothing to free.
		debriefing_destroyed_entity *next = debriefing.destroyed->next;
		delete debriefing.destroyed;
		debriefing.destroyed = next;
	}
}

void clear_debriefing(void)
{
	// The nodes must go first, since the assignment overwrites the only pointer to them.
	free_destroyed_list();
	debriefing = debriefing_record{};
}

int get_task_level(int task_type)
{
	return task_type >= 0 && task_type < NUM_ENTITY_SUB_TYPE_TASKS ? task_database[task_type].base_risk : 0;
}

// A task type outside the database passes at 50 percent.
int get_task_type_pass_percentage(int task_type)
{
	return task_type >= 0 && task_type < NUM_ENTITY_SUB_TYPE_TASKS ? task_database[task_type].pass_percentage : 50;
}

// Falls back to rank 0 without a log or when the gunship type has no block in it.
int get_current_pilot_rank(void)
{
	player_log *log = get_current_player_log();
	const int type = global_options.gunship_type;
	return log && type >= 0 && type < NUM_PLAYER_LOG_GUNSHIP_BLOCKS ? get_player_log_rank(log, type) : 0;
}

float get_session_tour_of_duty(void)
{
	return session_entity ? get_local_entity_float_value(session_entity, FLOAT_TYPE_TOUR_OF_DUTY_TIME) : 0.0f;
}

void set_session_tour_of_duty(float seconds)
{
	if (session_entity)
		set_local_entity_float_value(session_entity, FLOAT_TYPE_TOUR_OF_DUTY_TIME, seconds);
}

// The clock runs in a dynamic campaign alone, with the option on, no other connections and no
// command line switch against it.
bool tour_of_duty_runs(void)
{
	return gametype == GAME_TYPE_DYNAMIC_CAMPAIGN && !command_line.command_line_no_pilot_rejection && !get_comms_connection_list()
		&& global_options.tour_of_duty_on;
}

void format_clock(int seconds, char *text, int size)
{
	// The sign is taken off first, because dividing a negative number would put a minus into each
	// field; -3725 gives "-01:02:05".
	const int sign = seconds < 0;
	if (sign)
		seconds = -seconds;
	std::snprintf(text, size, "%s%02d:%02d:%02d", sign ? "-" : "", seconds / 3600, (seconds / 60) % 60, seconds % 60);
}

// Label right-aligned to end at x, the value from x + 3, relative to the page's origin.
void draw_page_row(float ox, float oy, int row, const char *value)
{
	const char *label = get_language_item_text(page_text_list, row);
	const float x = ox + (float)get_language_item_x(page_text_list, row), y = oy + (float)get_language_item_y(page_text_list, row);
	draw_ui_font_string(label, x - get_ui_font_string_width(label), y);
	draw_ui_font_string(value, x + 3.0f, y);
}

void draw_framing_graphic(const char *name, float x, float y)
{
	// The common folder is tried first, then the other; a graphic found in neither is left out
	// without an error.
	for (int folder : {GRAPHICS_FOLDER_UI_COMMON, GRAPHICS_FOLDER_UI_FALXON})
	{
		const int index = get_graphics_file_index(folder, name, nullptr);
		if (const void *graphic = index >= 0 ? get_graphics_file_data(index) : nullptr)
		{
			draw_rgb_alpha_graphic(x, y, x + (float)get_ui_graphic_width(graphic), y + (float)get_ui_graphic_height(graphic), graphic);
			return;
		}
	}
}

// One translucent black over the 3D window, on the locked 16-bit screen.
void darken_screen(screen *s, int x1, int y1, int x2, int y2)
{
	// The blend works on 16-bit pixels, so a screen of another depth is left as it is.
	if (get_screen_bytes_per_pixel(s) != 2)
		return;
	std::uint16_t *data = get_screen_data(s);
	// The pitch comes in bytes; halved, it steps the 16-bit pointer by one row.
	const int pitch = get_screen_pitch(s) / 2;
	x1 = x1 < 0 ? 0 : x1;
	y1 = y1 < 0 ? 0 : y1;
	// x2 and y2 lie one past the last pixel, which is why they may equal the screen's width and
	// height.
	x2 = x2 > get_screen_width(s) ? get_screen_width(s) : x2;
	y2 = y2 > get_screen_height(s) ? get_screen_height(s) : y2;
	if (!data)
		return;
	for (int y = y1; y < y2; y++)
		for (int x = x1; x < x2; x++)
			data[y * pitch + x] = blend_ui_pixel(0, data[y * pitch + x], 96);
}
}

// ---- the record ----

void start_mission_debriefing(entity *task)
{
	// A null task leaves the previous record as it was.
	if (!task)
		return;
	clear_debriefing();
	rating_assessed = 0;
	view_flag = 0;
	debriefing.task_type = get_local_entity_int_value(task, INT_TYPE_ENTITY_SUB_TYPE);
	debriefing.task = task;
	entity *first = get_local_entity_first_child(task, LIST_TYPE_WAYPOINT);
	// A task without waypoints has no route to estimate and gets 0.
	debriefing.estimated_time = first ? get_estimated_route_time(task, first) : 0;
	debriefing.difficulty = get_local_entity_int_value(task, INT_TYPE_TASK_DIFFICULTY);
	debriefing.active = 1;
}

void update_debriefing_flight_time(void)
{
	debriefing.flight_time += delta_time;
}

// Counts a kill in the record's totals and in one node per pair of type and sub type; nothing is
// counted before a debriefing starts.
void add_debriefing_destroyed_entity(entity *en)
{
	if (!debriefing.active || !en)
		return;
	const int type = get_local_entity_type(en), sub_type = get_local_entity_int_value(en, INT_TYPE_ENTITY_SUB_TYPE);
	debriefing_destroyed_entity *node = debriefing.destroyed;
	while (node && !(node->type == type && node->sub_type == sub_type))
		node = node->next;
	if (!node)
	{
		// A new node goes to the head of the list, so the latest new type comes first.
		node = new debriefing_destroyed_entity{type, sub_type, 0, 0, debriefing.destroyed};
		debriefing.destroyed = node;
	}
	// Friendly means the victim's side equals the player's, whatever destroyed it.
	if (get_local_entity_int_value(en, INT_TYPE_SIDE) == global_options.player_side)
	{
		debriefing.friendly_kills++;
		node->friendly_count++;
	}
	else
	{
		debriefing.enemy_kills++;
		node->enemy_count++;
	}
}

void set_debriefing_player_killed(entity *killer)
{
	debriefing.player_killed = 1;
	// A call without a killer still marks the player dead but keeps a killer already known; with
	// none known, the page says "Crashed".
	if (killer)
		debriefing.killer = killer;
}

// Call this before an entity is destroyed, or the page and apply would follow a dangling pointer.
// Once the task is forgotten, finish_mission_debriefing no longer matches it.
void forget_debriefing_entity(entity *en)
{
	if (!en)
		return;
	if (debriefing.killer == en)
		debriefing.killer = nullptr;
	if (debriefing.objective == en)
		debriefing.objective = nullptr;
	if (debriefing.task == en)
		debriefing.task = nullptr;
}

int get_mission_points(int task_level, float rating, int enemy_kills, int friendly_kills)
{
	// Level 3, rating 0.75 and two enemy kills give 3 * 75 + 20 = 245; one friendly kill takes off
	// 1000, and the negative sum becomes 0.
	const double points = std::trunc((double)task_level * ((double)rating * 100.0) + (double)(enemy_kills * 10 - friendly_kills * 1000));
	return points < 0.0 ? 0 : (int)points;
}

void finish_mission_debriefing(entity *task, float rating, int result)
{
	// Results of other tasks than the player's are ignored.
	if (!task || task != debriefing.task)
		return;
	debriefing.rating = rating;
	debriefing.result = result;
	// Taken from the kills counted so far, so kills must be recorded before the mission is
	// finished.
	debriefing.points = get_mission_points(get_task_level(debriefing.task_type), rating, debriefing.enemy_kills, debriefing.friendly_kills);
	debriefing.finished = 1;
	// The time bonus uses this value from the task itself; the rating row compares with the task
	// type's value from the database.
	debriefing.pass_percentage = get_local_entity_int_value(task, INT_TYPE_TASK_PASS_PERCENTAGE);
	debriefing.difficulty = get_local_entity_int_value(task, INT_TYPE_TASK_DIFFICULTY);
	debriefing.objective = get_local_entity_parent(task, LIST_TYPE_TASK_DEPENDENT);
	debriefing.task_losses = get_local_entity_int_value(task, INT_TYPE_TASK_LOSSES);
	// These task types earn extra flight time in get_tour_of_duty_bonus.
	debriefing.objective_less = debriefing.task_type == TASK_COMBAT_AIR_PATROL || debriefing.task_type == TASK_RECON
		|| debriefing.task_type == TASK_SCOUT;
}

// A campaign always counts towards the log; dynamic missions count unless the session has infinite
// weapons, infinite fuel or invulnerability; no other game does.
int get_debriefing_counts(void)
{
	if (gametype == GAME_TYPE_DYNAMIC_CAMPAIGN)
		return 1;
	if (gametype == GAME_TYPE_DYNAMIC_MISSIONS)
		return !(get_session_realism_bits(GAME_TYPE_DYNAMIC_MISSIONS) & (SESSION_OPTION_INFINITE_WEAPONS | SESSION_OPTION_INFINITE_FUEL | SESSION_OPTION_INVULNERABLE));
	return 0;
}

int get_tour_of_duty_bonus(void)
{
	// Each rank raises the bar by 10 points: a pass mark of 50 at rank 2 needs more than 70
	// percent. The cap of 95 keeps the bonus within reach of a full rating.
	int d = (int)std::trunc((float)debriefing.pass_percentage + (float)(get_current_pilot_rank() * 10));
	d = d < 0 ? 0 : d > 95 ? 95 : d;
	int bonus = 0;
	if ((float)d < debriefing.rating * 100.0f && !debriefing.player_killed)
	{
		bonus = (int)std::trunc(debriefing.flight_time);
		if (debriefing.objective_less)
		{
			// Half the flight time again, at most 1800 seconds: 3000 seconds flown give 1500 more,
			// and the cap bites above 3600.
			int extra = (int)std::trunc(debriefing.flight_time * 0.5f);
			bonus += extra < 0 ? 0 : extra > 1800 ? 1800 : extra;
		}
	}
	if (debriefing.destroyed)
	{
		const int k = debriefing.enemy_kills;
		// The first enemy kill brings 900 seconds and each further one 60, while a friendly kill
		// costs 3600. Three enemy kills and one friendly make 1020 - 3600 = -2580.
		bonus += (k <= 0 ? 0 : 900 + 60 * (k - 1)) - debriefing.friendly_kills * 3600;
	}
	// Death costs 1800 seconds on top of the lost flight time, so the whole bonus can be negative.
	if (debriefing.player_killed)
		bonus -= 1800;
	return bonus;
}

void apply_mission_debriefing(void)
{
	float tour = get_session_tour_of_duty();
	if (debriefing.active && get_debriefing_counts())
	{
		if (gametype == GAME_TYPE_DYNAMIC_CAMPAIGN)
		{
			// The bonus must be worked out while the destroyed list still exists, because it
			// counts kills only when that list isn't empty.
			tour += (float)get_tour_of_duty_bonus();
			set_session_tour_of_duty(tour);
		}
		player_log *log = get_current_player_log();
		const int type = global_options.gunship_type;
		// A killed player still has the tour time changed but gets no points.
		if (!debriefing.player_killed && log && type >= 0 && type < NUM_PLAYER_LOG_GUNSHIP_BLOCKS)
		{
			add_player_log_experience(log, type, debriefing.points);
			// The points are added first, so the rank follows from the new total; it is held
			// within 0 to 4.
			int rank = get_rank_from_points(get_player_log_experience(log, type));
			set_player_log_rank(log, type, rank < 0 ? 0 : rank > 4 ? 4 : rank);
		}
	}
	free_destroyed_list();
	entity *task = debriefing.task;
	// A task still on a task stack belongs to that stack and is left alone; any other is removed
	// here. The pointer was copied out, since the record is cleared next.
	if (task && !get_local_entity_parent(task, LIST_TYPE_TASK_STACK))
		kill_client_server_entity(task);
	clear_debriefing();
	get_planner_functions().set_planner_view_entity(nullptr);
}

// ---- the tour of duty ----

void update_tour_of_duty(void)
{
	if (tour_of_duty_runs())
		set_session_tour_of_duty(get_session_tour_of_duty() - delta_time);
}

// Returns 1 when the tour has run out, after filling the result screen and starting the exit. Each
// such call with a valid log adds a failed tour, so a caller should not keep asking after a 1.
int check_tour_of_duty_expired(void)
{
	if (!tour_of_duty_runs() || get_session_tour_of_duty() > 0.0f)
		return 0;
	player_log *log = get_current_player_log();
	const int type = global_options.gunship_type;
	if (log && type >= 0 && type < NUM_PLAYER_LOG_GUNSHIP_BLOCKS)
		increment_player_log_failed_tours(log, type);
	show_campaign_result_screen(get_local_force_entity(global_options.player_side), CAMPAIGN_RESULT_RELIEVED_FROM_DUTY);
	start_game_exit(GAME_EXIT_KICK_OUT);
	return 1;
}

// ---- the page ----

void set_debriefing_view_flag(void)
{
	view_flag = 1;
}

int get_debriefing_view_flag(void)
{
	return view_flag;
}

// Writes one row's value, or an empty text when the row has none; size must be at least 1. It is
// not a pure read: the rating row may assess the task and the points row zeroes a killed player's
// points.
void get_debriefing_row_value(int row, char *text, int size)
{
	text[0] = '\0';
	const bool listed = debriefing.destroyed != nullptr;
	const bool counts = get_debriefing_counts() != 0;
	switch (row)
	{
		case DEBRIEFING_ROW_MISSION:
			if (debriefing.task_type >= 0 && debriefing.task_type < NUM_ENTITY_SUB_TYPE_TASKS)
				std::snprintf(text, size, "%s", task_database[debriefing.task_type].full_name);
			break;
		case DEBRIEFING_ROW_RATING:
		{
			int n;
			if (debriefing.finished)
			{
				// Assessed on first display, and only while the task exists; otherwise the rating
				// given at the finish stands.
				if (!rating_assessed && debriefing.task)
				{
					debriefing.rating = assess_task_success(debriefing.task, debriefing.result);
					rating_assessed = 1;
				}
				const float percent = debriefing.rating * 100.0f;
				// The rating must exceed the pass mark: with a mark of 50, 0.75 reads "75% -
				// Success", while exactly 50 percent fails.
				const bool success = (float)get_task_type_pass_percentage(debriefing.task_type) < percent && !debriefing.player_killed;
				n = std::snprintf(text, size, "%1.0f%% - %s", percent, success ? "Success" : "Failure");
			}
			else
				n = std::snprintf(text, size, "Incomplete");
			// snprintf returns the length it wanted, so the ending is appended only when the first
			// part fitted and n is a valid offset.
			if (debriefing.player_killed && n >= 0 && n < size)
			{
				const char *killer = debriefing.killer ? get_local_entity_string(debriefing.killer, STRING_TYPE_FULL_NAME) : nullptr;
				if (killer)
					std::snprintf(text + n, size - n, " - Shot down by %s", killer);
				else
					std::snprintf(text + n, size - n, " - Crashed");
			}
			break;
		}
		case DEBRIEFING_ROW_OBJECTIVE:
			if (debriefing.objective)
				std::snprintf(text, size, "%s", get_local_entity_string(debriefing.objective, STRING_TYPE_FULL_NAME));
			break;
		case DEBRIEFING_ROW_DIFFICULTY:
			std::snprintf(text, size, "%d", debriefing.difficulty);
			break;
		case DEBRIEFING_ROW_FLIGHT_TIME:
			format_clock((int)debriefing.flight_time, text, size);
			break;
		case DEBRIEFING_ROW_TARGETS:
			// Both kill rows stay blank until something is destroyed; after that each shows its
			// count, even 0.
			if (listed)
				std::snprintf(text, size, "%d", debriefing.enemy_kills);
			break;
		case DEBRIEFING_ROW_FRIENDLY_FIRE:
			if (listed)
				std::snprintf(text, size, "%d", debriefing.friendly_kills);
			break;
		case DEBRIEFING_ROW_LOSSES:
			// Read from the living task, so the number can still rise while the page is open.
			if (debriefing.task)
				std::snprintf(text, size, "%d", get_local_entity_int_value(debriefing.task, INT_TYPE_TASK_LOSSES));
			break;
		case DEBRIEFING_ROW_POINTS:
			if (counts)
			{
				if (debriefing.player_killed)
					debriefing.points = 0;
				std::snprintf(text, size, "%d", debriefing.points);
			}
			break;
		case DEBRIEFING_ROW_TIME_BONUS:
			if (gametype == GAME_TYPE_DYNAMIC_CAMPAIGN)
				format_clock(get_tour_of_duty_bonus(), text, size);
			break;
		default:
			break;
	}
}

void draw_debriefing_page(void)
{
	// the deathmatch games show the pilots' kills instead (the views draw them)
	if (gametype == GAME_TYPE_NO_MENU_ENTRY || gametype == GAME_TYPE_SPECIAL)
		return;
	if (!debriefing.active || !get_gunship_entity() || gametype == GAME_TYPE_FREE_FLIGHT)
		return;
	screen *s = get_active_screen();
	// From here to unlock_screen there must be no early return, or the screen would stay locked.
	if (!s || !lock_screen(s))
		return;

	const window_3d &w = full_screen_3d_window;
	// The page is laid out for 640 by 480 and centred in the window: a centre of 400, 300 puts its
	// origin at 80, 60.
	const float ox = std::trunc(w.centre_x - 320.0f), oy = std::trunc(w.centre_y - 240.0f);
	// One is added because the window's maxima are its last pixels, while darken_screen stops
	// before its end values.
	darken_screen(s, (int)w.x_min, (int)w.y_min, (int)w.x_max + 1, (int)w.y_max + 1);
	draw_framing_graphic("UA_DTOP", ox, oy + 45.0f);
	draw_framing_graphic("UA_DLOW", ox + 150.0f, oy + 408.0f);

	char text[256];
	entity *group = get_local_entity_parent(get_gunship_entity(), LIST_TYPE_MEMBER);
	const char *callsign = group ? get_local_entity_string(group, STRING_TYPE_GROUP_CALLSIGN) : nullptr;
	if (callsign && callsign[0])
		std::snprintf(text, sizeof text, "Debriefing for group '%s'", callsign);
	else
		std::snprintf(text, sizeof text, "Debriefing");
	set_ui_font(PAGE_TITLE_FONT);
	draw_ui_font_string(text, ox + 45.0f, oy + 30.0f);

	set_ui_font(PAGE_FONT);
	for (int row = 0; row < NUM_DEBRIEFING_PAGE_ROWS; row++)
	{
		get_debriefing_row_value(row, text, sizeof text);
		// These four rows keep their label even without a value; the others vanish when their text
		// is empty.
		const bool always = row == DEBRIEFING_ROW_MISSION || row == DEBRIEFING_ROW_RATING || row == DEBRIEFING_ROW_DIFFICULTY
			|| row == DEBRIEFING_ROW_FLIGHT_TIME;
		if (always || text[0])
			draw_page_row(ox, oy, row, text);
	}

	player_log *log = get_current_player_log();
	const int type = global_options.gunship_type;
	if (gametype == GAME_TYPE_DYNAMIC_CAMPAIGN)
	{
		char clock[32];
		// A preview of what apply_mission_debriefing will store; the session's own time is not
		// changed here.
		format_clock((int)get_session_tour_of_duty() + get_tour_of_duty_bonus(), clock, sizeof clock);
		std::snprintf(text, sizeof text, "Tour of duty %s", clock);
		set_ui_font(PAGE_TOUR_FONT);
		draw_ui_font_string(text, ox + 35.0f, oy + 398.0f);
	}
	if (log && type >= 0 && type < NUM_PLAYER_LOG_GUNSHIP_BLOCKS)
	{
		// The points are not in the log yet, so they are added for display, except for a killed
		// player, who won't receive them.
		const int total = get_player_log_experience(log, type) + (debriefing.player_killed ? 0 : debriefing.points);
		std::snprintf(text, sizeof text, "Total points: %d", total);
		set_ui_font(PAGE_FONT);
		// The width is measured in the current font, so the font has to be set before the text is
		// placed to end at x = 595.
		draw_ui_font_string(text, ox + 595.0f - get_ui_font_string_width(text), oy + 415.0f);
		const char *rank = get_rank_name(get_rank_from_points(total));
		std::snprintf(text, sizeof text, "Rank: %s", rank ? rank : "");
		set_ui_font(PAGE_RANK_FONT);
		draw_ui_font_string(text, ox + 595.0f - get_ui_font_string_width(text), oy + 392.0f);
	}
	unlock_screen(s);
}

// ---- what the modules below reach ----

namespace
{
// A peer's message can name any entity as the victim: one of no victim type is left out
// instead of ending the game.
void credit_player_kill(entity *victim)
{
	player_log *log = get_current_player_log();
	if (!log || !victim)
		return;
	// The player's own gunship skips the type check and goes straight to the log.
	if (victim != get_gunship_entity() && get_player_log_kill_kind(get_local_entity_type(victim)) == PLAYER_LOG_KILL_INVALID)
	{
		report_debug_log_message("PLAYER : no kill credited for a %s", get_local_entity_type_name(victim));
		return;
	}
	add_player_log_kill(log, global_options.gunship_type, victim);
}

void credit_mission_result(float success_rate)
{
	if (player_log *log = get_current_player_log())
		add_player_log_mission_result(log, global_options.gunship_type, success_rate);
}

// Tells whether the task type calls for a debriefing; a type outside the database does not.
int get_task_type_debriefing(int task_type)
{
	return task_type >= 0 && task_type < NUM_ENTITY_SUB_TYPE_TASKS && task_database[task_type].perform_debrief;
}
}

void set_debriefing_estimated_time(int milliseconds)
{
	debriefing.estimated_time = milliseconds;
}

void install_front_end_records(void)
{
	// Static, because the table is handed over by address and has to outlive this call.
	static const front_end_record_functions functions = {
		.get_current_player_log_name = get_current_player_log_name,
		.get_rank_name = get_rank_name,
		.start_mission_debriefing = start_mission_debriefing,
		.update_debriefing_flight_time = update_debriefing_flight_time,
		.set_debriefing_player_killed = set_debriefing_player_killed,
		.forget_debriefing_entity = forget_debriefing_entity,
		.apply_mission_debriefing = apply_mission_debriefing,
		.draw_debriefing_page = draw_debriefing_page,
		.update_tour_of_duty = update_tour_of_duty,
		.check_tour_of_duty_expired = check_tour_of_duty_expired,
		.get_current_player_log_rank = get_current_player_log_rank,
		.add_player_log_campaign_won = add_player_log_campaign_won,
		.add_player_log_campaign_lost = add_player_log_campaign_lost,
		.set_debriefing_estimated_time = set_debriefing_estimated_time,
		.show_campaign_result_screen = show_campaign_result_screen,
		.push_campaign_result_screen = push_campaign_result_screen,
		.add_player_log_waypoint_time = add_player_log_waypoint_time,
	};
	set_front_end_record_functions(&functions);
	// The network code reaches the log through these hooks; the kill goes through
	// credit_player_kill so that a victim type is checked before it gets there.
	entity_comms_game.add_player_log_kill = credit_player_kill;
	entity_comms_game.add_player_log_mission_result = credit_mission_result;
	entity_comms_game.finish_mission_debriefing = finish_mission_debriefing;
	entity_comms_game.start_mission_debriefing = start_mission_debriefing;
	entity_comms_game.get_task_debriefing = get_task_type_debriefing;
}
