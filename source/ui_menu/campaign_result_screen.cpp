// The campaign result screen: the end of a campaign, of a client's connection or of a
// deathmatch.

#include "source/ui_menu/campaign_result_screen.h"

#include <cmath>
#include <cstdio>

#include "engine/ui/ui_font.h"
#include "engine/ui/ui_manager.h"
#include "engine/ui/ui_object.h"
#include "engine/ui/ui_types.h"
#include "source/entity/special/force/force.h"
#include "source/entity/special/force/force_update.h"
#include "source/entity/special/pilot/pilot.h"
#include "source/entity/system/en_attributes.h"
#include "source/entity/system/en_funcs.h"
#include "source/entity/system/en_main.h"
#include "source/flight/flight.h"
#include "source/global/game_state.h"
#include "source/global_options.h"
#include "source/misc/cd_music.h"
#include "source/misc/graphics_files.h"
#include "source/ui_menu/front_end.h"

// Fills and shows the screen that ends a game. show_campaign_result_screen writes the texts for a
// given ending and remembers its kind, and push_campaign_result_screen brings the screen up. The
// screen's own function then decides by game type whether those texts stay, give way to a kills
// table, or the game type screen is pushed instead. A connection's reason must be set before the
// ending is shown, since showing it uses the reason up. The widgets come from
// create_campaign_result_screen, which has to run first, and the back button forgets the ending.
ui_object *campaign_result_screen;

// Indexed by kind, so the order must follow the enum, with the count's own name last. A kind added
// to the enum without a name here leaves a null pointer at the end of the table.
const char *campaign_result_kind_names[NUM_CAMPAIGN_RESULT_KINDS + 1] =
{
	"CAMPAIGN_RESULT_NONE",
	"CAMPAIGN_RESULT_KEEP_TITLE",
	"CAMPAIGN_RESULT_CAMPAIGN_OVER",
	"CAMPAIGN_RESULT_SERVER_TERMINATED",
	"CAMPAIGN_RESULT_NO_RESOURCES",
	"CAMPAIGN_RESULT_SERVER_REJECTED",
	"CAMPAIGN_RESULT_QUIT",
	"CAMPAIGN_RESULT_RELIEVED_FROM_DUTY",
	"NUM_CAMPAIGN_RESULT_KINDS",
};

// Indexed by object number under the same rule as the kind names.
const char *campaign_result_object_names[NUM_CAMPAIGN_RESULT_OBJECTS + 1] =
{
	"CAMPAIGN_RESULT_TITLE",
	"CAMPAIGN_RESULT_SUBTITLE",
	"CAMPAIGN_RESULT_OBJECTIVE_LINE",
	"CAMPAIGN_RESULT_ALLIED_LINE",
	"CAMPAIGN_RESULT_ENEMY_LINE",
	"CAMPAIGN_RESULT_STRIP",
	"CAMPAIGN_RESULT_TOUR_LINE",
	"CAMPAIGN_RESULT_TIME_LINE",
	"CAMPAIGN_RESULT_LEFT_SCORES",
	"CAMPAIGN_RESULT_RIGHT_SCORES",
	"NUM_CAMPAIGN_RESULT_OBJECTS",
};

namespace
{
// The two force lines keep a gap of 20 pixels on either side of the centre: one ends at 300 and
// the other starts at 340.
enum
{
	TITLE_FONT = 7,
	SUBTITLE_FONT = 11,
	LINE_FONT = 10,
	SCORE_HIGHLIGHT_FONT = 11,
	CENTRE_X = 320,
	ALLIED_LINE_END_X = 300,
	ENEMY_LINE_START_X = 340,
	NAME_FIELD_SIZE = 64,
};

const char *const text_victory = "VICTORY";
const char *const text_campaign_over = "Campaign Over";
const char *const text_allied_victory = "Allied Victory";
const char *const text_enemy_victory = "Enemy Victory";
const char *const text_no_resources = "Insufficient resources left for conflict";
const char *const text_server_rejected = "Server rejected connection";
const char *const text_server_terminated = "Server terminated connection";
const char *const text_quit = "Campaign abandoned";
const char *const text_relieved = "Relieved from active duty";

// Ordered for get_campaign_time_format: adding 1 picks the plural of hours, adding 2 the plural of
// days.
const char *const time_formats[4] =
{
	"Time in Campaign: %d day %d hour",
	"Time in Campaign: %d day %d hours",
	"Time in Campaign: %d days %d hour",
	"Time in Campaign: %d days %d hours",
};

ui_object *objects[NUM_CAMPAIGN_RESULT_OBJECTS];
ui_object *backdrop;
// Kept after the texts are written so that the screen function can tell a lost connection from a
// finished deathmatch.
int last_kind = CAMPAIGN_RESULT_NONE;
// Holds at most 127 characters, waiting for the next ending to be shown.
char reason[128];

// No range check, unlike get_campaign_result_object, so it is for the enum's own values.
ui_object *object(int which)
{
	return objects[which];
}

// Measuring needs the font to be the current one, so the former font is put back for whatever
// draws next.
float text_width(int font, const char *text)
{
	const int before = get_ui_font();
	set_ui_font(font);
	const float width = get_ui_font_string_width(text);
	set_ui_font(before);
	return width;
}

// The text set in its font with its left edge at x, or centred on the screen.
void place_text(int which, int font, const char *text, float x)
{
	ui_object *o = object(which);
	set_ui_object_font(o, font);
	set_ui_object_text(o, text);
	set_ui_object_x(o, x);
	// Placing a text also shows it, which undoes an earlier hide of the same line.
	set_ui_object_drawable(o, 1);
}

// A text 100 pixels wide starts at 320 - 50 = 270.
void centre_text(int which, int font, const char *text)
{
	place_text(which, font, text, (float)CENTRE_X - text_width(font, text) * 0.5f);
}

void hide(int which)
{
	set_ui_object_drawable(object(which), 0);
}

int force_side(entity *force)
{
	return get_local_entity_int_value(force, INT_TYPE_SIDE);
}

// Writes the page for a decided campaign. The force must not be null; show_campaign_result_screen
// sees to that. Its side against the player's picks the title and which way round the percentages
// go.
void show_campaign_lines(entity *force, int kind)
{
	const int players = force_side(force) == global_options.player_side;
	// The lack of resources is named only when the force is the player's; otherwise the title is
	// the enemy's victory for either kind.
	const char *title = !players ? text_enemy_victory : kind == CAMPAIGN_RESULT_NO_RESOURCES ? text_no_resources : text_allied_victory;
	centre_text(CAMPAIGN_RESULT_TITLE, TITLE_FONT, title);
	centre_text(CAMPAIGN_RESULT_SUBTITLE, SUBTITLE_FONT, text_campaign_over);

	char text[128];
	float hours = 0.0f, minutes = 0.0f, seconds = 0.0f;
	const float tour = session_entity ? get_local_entity_float_value(session_entity, FLOAT_TYPE_TOUR_OF_DUTY_TIME) : 0.0f;
	convert_seconds_to_clock_time(tour, &hours, &minutes, &seconds);
	// Must be formatted before the next conversion, which writes the elapsed time into the same
	// three variables.
	std::snprintf(text, sizeof text, "Tour of duty: %02d:%02d:%02d", (int)hours, (int)minutes, (int)seconds);
	centre_text(CAMPAIGN_RESULT_TOUR_LINE, LINE_FONT, text);

	const int days = session_entity ? get_local_entity_int_value(session_entity, INT_TYPE_ELAPSED_DAYS) : 0;
	const float elapsed = session_entity ? get_local_entity_float_value(session_entity, FLOAT_TYPE_ELAPSED_TIME_OF_DAY) : 0.0f;
	convert_seconds_to_clock_time(elapsed, &hours, &minutes, &seconds);
	std::snprintf(text, sizeof text, get_campaign_time_format(days, (int)hours), days, (int)hours);
	centre_text(CAMPAIGN_RESULT_TIME_LINE, LINE_FONT, text);

	int allied = 0, enemy = 0;
	get_campaign_result_percentages(get_local_entity_float_value(force, FLOAT_TYPE_FORCE_PERCENTAGE), players, &allied, &enemy);
	std::snprintf(text, sizeof text, "Allied forces %d%%", allied);
	place_text(CAMPAIGN_RESULT_ALLIED_LINE, LINE_FONT, text, (float)ALLIED_LINE_END_X - text_width(LINE_FONT, text));
	std::snprintf(text, sizeof text, "Enemy forces %d%%", enemy);
	place_text(CAMPAIGN_RESULT_ENEMY_LINE, LINE_FONT, text, (float)ENEMY_LINE_START_X);

	// The objectives shown are those of the player's side. If the given force is the other one,
	// the opposite side's entity is looked up, and it may be null.
	entity *counted = players ? force : get_local_force_entity(force_side(force) == 1 ? 2 : 1);
	campaign_criteria_type *captured = counted ? get_force_campaign_criteria(counted, CAMPAIGN_CRITERIA_CAPTURED_SECTORS, -1) : nullptr;
	if (captured)
	{
		// Only the low 16 bits of each value are shown: 65541, which is 0x10005, prints as 5.
		std::snprintf(text, sizeof text, "Objective Sectors Captured: %d/%d", captured->value2 & 0xffff, captured->value1 & 0xffff);
		centre_text(CAMPAIGN_RESULT_OBJECTIVE_LINE, LINE_FONT, text);
	}
	else
	{
		// a campaign without objectives shows none rather than the last campaign's
		set_ui_object_text(object(CAMPAIGN_RESULT_OBJECTIVE_LINE), "");
		hide(CAMPAIGN_RESULT_OBJECTIVE_LINE);
	}
}

// Writes the endings that have no campaign figures. The lines are emptied as well as hidden, so
// nothing of an earlier campaign remains in them.
void show_ending_title(int kind)
{
	for (int which : {CAMPAIGN_RESULT_TOUR_LINE, CAMPAIGN_RESULT_TIME_LINE, CAMPAIGN_RESULT_ALLIED_LINE, CAMPAIGN_RESULT_ENEMY_LINE,
			 CAMPAIGN_RESULT_OBJECTIVE_LINE})
	{
		set_ui_object_text(object(which), "");
		hide(which);
	}
	const char *title = nullptr;
	switch (kind)
	{
		case CAMPAIGN_RESULT_SERVER_REJECTED: title = text_server_rejected; break;
		case CAMPAIGN_RESULT_SERVER_TERMINATED: title = text_server_terminated; break;
		case CAMPAIGN_RESULT_QUIT: title = text_quit; break;
		case CAMPAIGN_RESULT_RELIEVED_FROM_DUTY: title = text_relieved; break;
		default: break;
	}
	// Kinds without a title of their own, such as CAMPAIGN_RESULT_KEEP_TITLE, leave the title
	// already on the screen.
	if (title)
		centre_text(CAMPAIGN_RESULT_TITLE, TITLE_FONT, title);
	// the subtitle says why a connection ended, and nothing else
	centre_text(CAMPAIGN_RESULT_SUBTITLE, SUBTITLE_FONT, reason);
}

int connection_ended(int kind)
{
	return kind == CAMPAIGN_RESULT_SERVER_TERMINATED || kind == CAMPAIGN_RESULT_SERVER_REJECTED;
}

// Replaces the campaign's texts with the winner's name and the kills table in two lists. The
// screen function has hidden both lists just before, so they are made drawable again here.
void show_deathmatch_scores(void)
{
	// Room for a name of 64 characters, " Wins" and the terminator, 70 in all. The precision in
	// the format stops reading after 64 characters, so a name that fills its field without a
	// terminator is not overrun.
	char title[NAME_FIELD_SIZE + 8] = "";
	if (const char *winner = get_pilot_kills_table_leader())
		std::snprintf(title, sizeof title, "%.*s Wins", (int)NAME_FIELD_SIZE, winner);
	centre_text(CAMPAIGN_RESULT_TITLE, TITLE_FONT, title);
	for (int which : {CAMPAIGN_RESULT_SUBTITLE, CAMPAIGN_RESULT_TOUR_LINE, CAMPAIGN_RESULT_TIME_LINE, CAMPAIGN_RESULT_ALLIED_LINE,
			 CAMPAIGN_RESULT_ENEMY_LINE, CAMPAIGN_RESULT_OBJECTIVE_LINE, CAMPAIGN_RESULT_STRIP})
		hide(which);
	ui_object *left = object(CAMPAIGN_RESULT_LEFT_SCORES), *right = object(CAMPAIGN_RESULT_RIGHT_SCORES);
	set_ui_object_drawable(left, 1);
	set_ui_object_drawable(right, 1);
	// Old rows go before the table is added, or opening the screen again would list the pilots
	// twice.
	destroy_ui_object_children(left);
	destroy_ui_object_children(right);
	add_pilot_kills_table_to_list(left, right);
}

void go_to_game_type_screen(void)
{
	push_ui_screen(game_type_screen);
}

// Runs for the screen itself and sorts by game type. The lists are hidden first because only the
// deathmatch branch wants them; types that match no case keep the texts already written.
void campaign_result_screen_function(ui_object *screen_object, int *)
{
	set_cd_music(1);
	hide(CAMPAIGN_RESULT_LEFT_SCORES);
	hide(CAMPAIGN_RESULT_RIGHT_SCORES);
	set_ui_object_drawable(backdrop, 1);
	switch (gametype)
	{
		case GAME_TYPE_FREE_FLIGHT:
		case GAME_TYPE_DYNAMIC_MISSIONS:
		case GAME_TYPE_DEMO:
			go_to_game_type_screen();
			// Returns without setting the graphic or asking for a redraw, as these game types go
			// straight on to the game type screen.
			return;
		case GAME_TYPE_NO_MENU_ENTRY:
		case GAME_TYPE_SPECIAL:
			// a client whose connection ended knows no winner: it keeps the reason
			if (!connection_ended(last_kind))
				show_deathmatch_scores();
			break;
		default:
			break;
	}
	set_ui_object_graphic(screen_object, get_front_end_graphic(GRAPHICS_FOLDER_UI_FALXON, "CAMPOVER"));
	set_ui_object_redraw(screen_object, 1);
}

void back_to_game_type_screen(ui_object *)
{
	// the next game's ending is its own
	last_kind = CAMPAIGN_RESULT_NONE;
	set_cd_music(1);
	go_to_game_type_screen();
}

void campaign_result_back_button_function(ui_object *button, int event)
{
	notify_front_end_button(button, event, FRONT_END_BACK_BUTTON, back_to_game_type_screen);
}

ui_object *make_text(int x, int y, int font, const char *text)
{
	return create_ui_object(UI_TYPE_TEXT,
		UI_ATTR_PARENT, campaign_result_screen,
		UI_ATTR_POSITION, x, y,
		UI_ATTR_FONT, font,
		UI_ATTR_TEXT, text,
		UI_ATTR_END);
}

// Created hidden; only show_deathmatch_scores makes the lists visible. The two differ in x alone,
// so their rows stay level.
ui_object *make_score_list(int x)
{
	return create_ui_object(UI_TYPE_LIST_BOX,
		UI_ATTR_PARENT, campaign_result_screen,
		UI_ATTR_POSITION, x, 330,
		UI_ATTR_SIZE, 160, 149,
		UI_ATTR_FONT, LINE_FONT,
		UI_ATTR_HIGHLIGHTED_FONT, SCORE_HIGHLIGHT_FONT,
		UI_ATTR_CLEAR, 1,
		UI_ATTR_DRAWABLE, 0,
		UI_ATTR_END);
}
}

// Only exactly 1 counts as singular. 1 day and 3 hours gives index 1, "day" and "hours"; 0 days
// and 1 hour gives index 2, "days" and "hour".
const char *get_campaign_time_format(int days, int hours)
{
	return time_formats[(days != 1 ? 2 : 0) + (hours != 1 ? 1 : 0)];
}

// Rounds the share to the nearest percent, clamps it to 0..100 and gives the other side the rest,
// so the two add up to 100. A share of 0.64 gives allied 64 and enemy 36 for the player's force,
// and the reverse for the other.
void get_campaign_result_percentages(float share, int force_is_players, int *allied, int *enemy)
{
	int p = (int)std::lround(share * 100.0f);
	if (p < 0)
		p = 0;
	if (p > 100)
		p = 100;
	*allied = force_is_players ? p : 100 - p;
	*enemy = 100 - *allied;
}

// Copies the text, so the caller's string need not outlive the call. Null clears the reason.
void set_campaign_result_reason(const char *why)
{
	std::snprintf(reason, sizeof reason, "%s", why ? why : "");
}

// An early return leaves the texts, last_kind and any waiting reason as they were.
void show_campaign_result_screen(entity *force, int result_kind)
{
	const int campaign_over = result_kind == CAMPAIGN_RESULT_CAMPAIGN_OVER || result_kind == CAMPAIGN_RESULT_NO_RESOURCES;
	// a client whose connection ended has often lost its world, forces and all, by now:
	// the endings that name no side are shown without one
	if (!campaign_result_screen || (!force && (campaign_over || result_kind == CAMPAIGN_RESULT_NONE || result_kind == CAMPAIGN_RESULT_KEEP_TITLE)))
		return;
	last_kind = result_kind;
	if (campaign_over)
		show_campaign_lines(force, result_kind);
	else
		show_ending_title(result_kind);
	// Cleared after either branch, so a reason is shown for one ending at most and can't turn up
	// under a later one.
	reason[0] = '\0';
	hide(CAMPAIGN_RESULT_STRIP);
}

void push_campaign_result_screen(void)
{
	if (campaign_result_screen)
		push_ui_screen(campaign_result_screen);
}

// Gives null for a number out of range, and also for a valid one before the screen is created.
ui_object *get_campaign_result_object(int which)
{
	if (which < 0 || which >= NUM_CAMPAIGN_RESULT_OBJECTS)
		return nullptr;
	return objects[which];
}

// Starts with no ending and no reason. The screen must be made before the texts, which take it as
// their parent. Their y positions here are final, since place_text changes only x.
void create_campaign_result_screen(void)
{
	last_kind = CAMPAIGN_RESULT_NONE;
	reason[0] = '\0';
	campaign_result_screen = create_front_end_screen(get_front_end_graphic(GRAPHICS_FOLDER_UI_FALXON, "CAMPOVER"), campaign_result_screen_function);
	backdrop = create_ui_object(UI_TYPE_AREA,
		UI_ATTR_PARENT, campaign_result_screen,
		UI_ATTR_POSITION, 0, 0,
		UI_ATTR_SIZE, 639, 479,
		UI_ATTR_CLEAR, 1,
		UI_ATTR_END);
	objects[CAMPAIGN_RESULT_TITLE] = make_text(278, 76, TITLE_FONT, text_victory);
	objects[CAMPAIGN_RESULT_SUBTITLE] = make_text(262, 100, SUBTITLE_FONT, text_campaign_over);
	objects[CAMPAIGN_RESULT_OBJECTIVE_LINE] = make_text(220, 350, LINE_FONT, "Objective Sectors Captured");
	objects[CAMPAIGN_RESULT_ALLIED_LINE] = make_text(184, 330, LINE_FONT, "Allied forces ");
	objects[CAMPAIGN_RESULT_ENEMY_LINE] = make_text(184, 330, LINE_FONT, "Enemy forces ");
	objects[CAMPAIGN_RESULT_STRIP] = create_ui_object(UI_TYPE_AREA,
		UI_ATTR_PARENT, campaign_result_screen,
		UI_ATTR_POSITION, 10, 330,
		UI_ATTR_SIZE, 620, 30,
		UI_ATTR_FONT, TITLE_FONT,
		UI_ATTR_CLEAR, 1,
		UI_ATTR_END);
	create_ui_object(UI_TYPE_TEXT,
		UI_ATTR_PARENT, objects[CAMPAIGN_RESULT_STRIP],
		UI_ATTR_POSITION, 40, 50,
		UI_ATTR_FONT, LINE_FONT,
		UI_ATTR_TEXT, "",
		UI_ATTR_END);
	objects[CAMPAIGN_RESULT_TOUR_LINE] = make_text(160, 380, LINE_FONT, "");
	objects[CAMPAIGN_RESULT_TIME_LINE] = make_text(480, 400, LINE_FONT, "");
	// the lines stand in one place until a campaign's end places them: none is shown before
	for (int which : {CAMPAIGN_RESULT_OBJECTIVE_LINE, CAMPAIGN_RESULT_ALLIED_LINE, CAMPAIGN_RESULT_ENEMY_LINE, CAMPAIGN_RESULT_TOUR_LINE,
			 CAMPAIGN_RESULT_TIME_LINE})
		hide(which);
	objects[CAMPAIGN_RESULT_LEFT_SCORES] = make_score_list(100);
	objects[CAMPAIGN_RESULT_RIGHT_SCORES] = make_score_list(420);
	create_front_end_button(campaign_result_screen, FRONT_END_BACK_BUTTON, 10, 450, 120, 28, campaign_result_back_button_function);
}
