// The campaign status page: objective sectors, losses, the base's supplies and the
// balance of the two forces with the campaign's target marks.

#include "source/planner/planner_pages.h"

#include <cmath>
#include <cstdio>

#include "engine/graphics/2d_draw.h"
#include "engine/graphics/colour.h"
#include "engine/ui/ui_font.h"
#include "engine/ui/ui_manager.h"
#include "engine/ui/ui_object.h"
#include "source/entity/special/force/force.h"
#include "source/entity/special/force/force_names.h"
#include "source/entity/special/force/force_update.h"
#include "source/entity/special/keysite/keysite_names.h"
#include "source/entity/system/en_attributes.h"
#include "source/entity/system/en_funcs.h"
#include "source/entity/system/en_main.h"
#include "source/flight/flight.h"
#include "source/global_options.h"
#include "source/misc/graphics_files.h"
#include "source/ui_menu/front_end.h"
#include "source/planner/planner.h"
#include "source/update/update.h"

namespace
{

// Builds one planner screen and keeps its texts and marks filled from the two force entities, the
// planner's base and the session. create_status_page makes the widgets and stores their pointers
// in the variables here; until it has run, the updates and the push do nothing. update_status_page
// reads the figures and leaves the balance in bar_fraction, which draw_balance_bar reads when the
// bar is drawn. The clock texts have an update of their own. The player's side fills the allied
// half of the page, whichever side it is, and the other side fills the enemy half.
ui_object *status_screen, *title, *elapsed_text, *tour_clock;
// Indexed 2 * f for sectors required and 2 * f + 1 for sectors held, where f is 0 for the player's
// force and 1 for the other.
ui_object *objective_values[4];
// First index 0 for the player's force and 1 for the other; second index air, ground, sea.
ui_object *loss_values[2][3];
ui_object *ammo_value, *fuel_value;
ui_object *balance_bar, *allied_mark, *enemy_mark, *allied_target_text, *enemy_target_text;
ui_object *allied_value, *enemy_value, *allied_label, *enemy_label;
ui_object *exit_prompt_panel, *exit_prompt_text;

// what the bar draws, set by the update
float bar_fraction = 0.5f;

const colour blue_side = make_colour(3, 92, 255, 255);
const colour red_side = make_colour(222, 47, 6, 255);
const colour target_yellow = make_colour(255, 255, 0, 255);
const colour outline_white = make_colour(255, 255, 255, 255);

ui_object *make_text(ui_object *parent, int x, int y, const char *text, int font)
{
	return create_ui_object(UI_TYPE_TEXT,
		UI_ATTR_PARENT, parent,
		UI_ATTR_POSITION, x, y,
		UI_ATTR_TEXT, text,
		UI_ATTR_FONT, font,
		UI_ATTR_END);
}

// Folds any setting other than 2 into side 1, so callers can take the opposing side as "1 gives 2,
// else 1" without meeting a third value.
int player_force_side(void)
{
	return global_options.player_side == 2 ? 2 : 1;
}

// A filled rectangle of the bar, in the bar's own pixels.
void fill_bar_rectangle(float x0, float y0, int x1, int y1, int x2, int y2, colour c)
{
	// Both end rows are drawn: y1 = 0 and y2 = 19 give 20 lines. Nothing is drawn when y2 is less
	// than y1.
	for (int y = y1; y <= y2; y++)
		draw_line(x0 + (float)x1, y0 + (float)y, x0 + (float)x2, y0 + (float)y, c);
}

// Draw callback of the bar. It takes the split from bar_fraction and works the colours out afresh
// from the player's side, so the left part has the player's colour on either side.
void draw_balance_bar(ui_object *object)
{
	const float x0 = get_ui_object_x(object), y0 = get_ui_object_y(object);
	const colour own = player_force_side() == 1 ? blue_side : red_side;
	const colour other = player_force_side() == 1 ? red_side : blue_side;
	const int w = get_status_bar_own_width(bar_fraction);
	fill_bar_rectangle(x0, y0, 1, 0, w, STATUS_BAR_HEIGHT, own);
	// Starts one pixel after the player's part. At a full share w equals STATUS_BAR_WIDTH, so this
	// shrinks to a single column at STATUS_BAR_WIDTH + 1 instead of running backwards.
	fill_bar_rectangle(x0, y0, w + 1, 0, STATUS_BAR_WIDTH + 1, STATUS_BAR_HEIGHT, other);
	const float r = (float)STATUS_BAR_WIDTH, b = (float)STATUS_BAR_HEIGHT;
	// The frame and the divider at w come after the fills, which cover the same pixels and would
	// otherwise paint over them.
	draw_line(x0, y0, x0 + r, y0, outline_white);
	draw_line(x0, y0 + b, x0 + r, y0 + b, outline_white);
	draw_line(x0, y0, x0, y0 + b, outline_white);
	draw_line(x0 + r, y0, x0 + r, y0 + b, outline_white);
	draw_line(x0 + (float)w, y0, x0 + (float)w, y0 + b, outline_white);
}

void draw_target_mark(ui_object *object)
{
	const float x0 = get_ui_object_x(object), y0 = get_ui_object_y(object);
	fill_bar_rectangle(x0, y0, 0, 0, 1, 19, target_yellow);
}

// Returns 1 and writes the target, clamped to 0..100, only when the force has a balance of power
// criterion. On 0 the target keeps its former value, so callers must test the result before using
// it.
int first_balance_target(entity *force, int *target)
{
	campaign_criteria_type *c = force ? get_force_campaign_criteria(force, CAMPAIGN_CRITERIA_BALANCE_OF_POWER, -1) : nullptr;
	if (!c)
		return 0;
	*target = c->value1 < 0 ? 0 : c->value1 > 100 ? 100 : c->value1;
	return 1;
}

// Sums the destroyed counts of count consecutive hardware categories, starting at first. It relies
// on the categories of one group being neighbours in their enum: ARMED_FIXED_WING with a count of
// 4 takes that value and the next three. A null force, or a category whose counts can't be had,
// adds nothing.
int force_losses(entity *force, int first, int count)
{
	int sum = 0;
	for (int category = first; category < first + count; category++)
	{
		force_hardware_counts counts {};
		if (force && get_force_hardware_counts(force, category, &counts))
			sum += counts.destroyed;
	}
	return sum;
}

// The format must take exactly one int. A text longer than 31 characters is cut to fit.
void set_number(ui_object *object, const char *format, int value)
{
	char text[32];
	std::snprintf(text, sizeof text, format, value);
	set_ui_object_text(object, text);
}

}  // namespace

float clamp_status_strength_fraction(float fraction)
{
	// A NaN fails both comparisons below and would come out unchanged, to be cast to int by the
	// callers, so it is turned into an even split first.
	if (std::isnan(fraction))
		return 0.5f;
	return fraction < 0.0f ? 0.0f : fraction > 1.0f ? 1.0f : fraction;
}

// Pixel column where the player's part ends. The product is cut down to a whole number and held at
// 2 or more, so a share of 0 still shows a thin strip of the player's colour.
int get_status_bar_own_width(float fraction)
{
	const int w = (int)(clamp_status_strength_fraction(fraction) * (float)STATUS_BAR_WIDTH);
	return w <= 2 ? 2 : w;
}

// Cuts off the fraction rather than rounding: 0.678 gives 67. The page shows the enemy as 100
// minus this, here 33, so the two always add up to 100.
int get_status_allied_strength_percent(float fraction)
{
	return (int)(clamp_status_strength_fraction(fraction) * 100.0f);
}

// The scale runs rightwards from x = 115, one pixel left of where the bar is placed. A target of 0
// gives 115, 50 gives 115 plus half the bar's width, and 130 is treated as 100.
int get_status_allied_target_mark_x(int target)
{
	const int t = target < 0 ? 0 : target > 100 ? 100 : target;
	return (int)((float)t * 0.01f * (float)STATUS_BAR_WIDTH + 115.0f);
}

// Mirror of the allied scale: 0 lies at x = 527 and higher targets move left, because the enemy's
// part of the bar grows from the right.
int get_status_enemy_target_mark_x(int target)
{
	const int t = target < 0 ? 0 : target > 100 ? 100 : target;
	return (int)(527.0f - (float)t * 0.01f * (float)STATUS_BAR_WIDTH);
}

// Several texts, fonts and x positions given here are placeholders which update_status_page
// replaces. The y positions stay, as the updates only move things sideways.
void create_status_page(void)
{
	status_screen = create_front_end_screen(get_front_end_graphic(GRAPHICS_FOLDER_UI_FALXON, "FARP"), status_page_screen_function);
	title = make_text(status_screen, 45, 30, "Status", 7);
	create_ui_object(UI_TYPE_AREA,
		UI_ATTR_PARENT, status_screen,
		UI_ATTR_POSITION, 360, 239,
		UI_ATTR_SIZE, 280, 60,
		UI_ATTR_RGB_ALPHA_GRAPHIC, get_front_end_graphic(GRAPHICS_FOLDER_UI_COMMON, "UA_BAL"),
		UI_ATTR_END);
	elapsed_text = make_text(status_screen, 250, 38, "", 15);
	tour_clock = make_text(status_screen, 463, 38, "", 23);
	ui_object *panel = create_ui_object(UI_TYPE_AREA,
		UI_ATTR_PARENT, status_screen,
		UI_ATTR_POSITION, 0, 20,
		UI_ATTR_SIZE, 640, 430,
		UI_ATTR_CLEAR, 1,
		UI_ATTR_END);
	// This order must match the indexing in update_status_page: required then held for the
	// player's force, then the same for the other.
	const char *const objective_labels[4] = {"Objective Sectors Required:", "Objective Sectors Held:", "Enemy Sectors Required:", "Enemy Sectors Held:"};
	const int objective_rows[4] = {58, 76, 113, 131};
	for (int i = 0; i < 4; i++)
	{
		ui_object *label = make_text(panel, 252, objective_rows[i], objective_labels[i], 10);
		set_ui_object_text_justify(label, UI_JUSTIFY_RIGHT);
		objective_values[i] = make_text(panel, 258, objective_rows[i], "0", 10);
	}
	make_text(panel, 482, 40, "Losses", 10);
	make_text(panel, 482, 58, "Allied", 10);
	make_text(panel, 567, 58, "Enemy", 10);
	const char *const loss_rows[3] = {"Air", "Ground", "Sea"};
	for (int row = 0; row < 3; row++)
	{
		make_text(panel, 400, 76 + 18 * row, loss_rows[row], 10);
		loss_values[0][row] = make_text(panel, 482, 76 + 18 * row, "0", 10);
		loss_values[1][row] = make_text(panel, 567, 76 + 18 * row, "0", 10);
	}
	make_text(panel, 36, 176, "Base Supply Levels:", 10);
	make_text(panel, 56, 194, "Ammo:", 10);
	ammo_value = make_text(panel, 120, 194, "90%", 10);
	make_text(panel, 56, 212, "Fuel:", 10);
	fuel_value = make_text(panel, 120, 212, "90%", 10);
	// The marks share this bar's parent, so their x values from the mark functions are on the same
	// scale as the bar's 116.
	balance_bar = create_ui_object(UI_TYPE_AREA,
		UI_ATTR_PARENT, panel,
		UI_ATTR_POSITION, 116, 308,
		UI_ATTR_SIZE, STATUS_BAR_WIDTH, STATUS_BAR_HEIGHT,
		UI_ATTR_DRAW_FUNCTION, draw_balance_bar,
		UI_ATTR_END);
	allied_mark = create_ui_object(UI_TYPE_AREA,
		UI_ATTR_PARENT, panel,
		UI_ATTR_POSITION, 332, 287,
		UI_ATTR_SIZE, 2, 20,
		UI_ATTR_DRAW_FUNCTION, draw_target_mark,
		UI_ATTR_END);
	allied_target_text = make_text(panel, 60, 307, "Target 0%", 9);
	enemy_mark = create_ui_object(UI_TYPE_AREA,
		UI_ATTR_PARENT, panel,
		UI_ATTR_POSITION, 332, 349,
		UI_ATTR_SIZE, 2, 20,
		UI_ATTR_DRAW_FUNCTION, draw_target_mark,
		UI_ATTR_END);
	enemy_target_text = make_text(panel, 60, 377, "Target 0%", 8);
	allied_value = make_text(panel, 60, 338, "", 3);
	enemy_value = make_text(panel, 540, 338, "", 6);
	allied_label = make_text(panel, 116, 287, "Allied forces strength", 9);
	enemy_label = make_text(panel, 528, 357, "Enemy forces strength", 8);
	set_ui_object_text_justify(enemy_label, UI_JUSTIFY_RIGHT);
	create_front_end_button(status_screen, FRONT_END_BACK_BUTTON, 0, 450, 120, 30, status_page_back_button);
	make_planner_caption(status_screen, 55, 450, "Groups");
	// The prompt's panel and text are both created undrawable, so neither shows on a newly made
	// page.
	exit_prompt_panel = create_ui_object(UI_TYPE_AREA,
		UI_ATTR_PARENT, status_screen,
		UI_ATTR_POSITION, 220, 180,
		UI_ATTR_SIZE, 240, 160,
		UI_ATTR_RGB_ALPHA_GRAPHIC, get_front_end_graphic(GRAPHICS_FOLDER_UI_COMMON, "UA_V"),
		UI_ATTR_DRAWABLE, 0,
		UI_ATTR_END);
	exit_prompt_text = create_ui_object(UI_TYPE_AREA,
		UI_ATTR_PARENT, status_screen,
		UI_ATTR_POSITION, 205, 175,
		UI_ATTR_SIZE, 240, 160,
		UI_ATTR_TEXT, "Quit Campaign? (Y/N)",
		UI_ATTR_CLEAR, 1,
		UI_ATTR_DRAWABLE, 0,
		UI_ATTR_END);
}

ui_object *get_status_page_screen(void)
{
	return status_screen;
}

// Fills the page directly, so its figures don't have to wait for the next registered update.
void status_page_screen_function(ui_object *, int *)
{
	refresh_planner_pages();
	update_status_page();
	set_status_page_background();
}

// Without a base or a created screen it returns before touching anything, so the page keeps its
// last figures.
void update_status_page(void)
{
	entity *base = get_planner_base();
	if (!base || !status_screen)
		return;
	const int side = player_force_side();
	entity *own = get_local_force_entity(side);
	entity *enemy = get_local_force_entity(side == 1 ? 2 : 1);
	// The number fonts swap with the player's side, as the bar's colours do.
	set_ui_object_font(allied_value, side == 1 ? 3 : 6);
	set_ui_object_font(enemy_value, side == 1 ? 6 : 3);
	for (ui_object *o : {allied_label, enemy_label, allied_target_text, enemy_target_text})
		set_ui_object_font(o, 11);

	set_number(ammo_value, "%d%%", (int)get_local_entity_float_value(base, FLOAT_TYPE_AMMO_SUPPLY_LEVEL));
	set_number(fuel_value, "%d%%", (int)get_local_entity_float_value(base, FLOAT_TYPE_FUEL_SUPPLY_LEVEL));

	// A missing force shows zeros in its sectors and losses instead of leaving old numbers behind.
	entity *forces[2] = {own, enemy};
	for (int f = 0; f < 2; f++)
	{
		set_number(objective_values[2 * f], "%d", forces[f] ? get_local_entity_int_value(forces[f], INT_TYPE_OBJECTIVE_SECTORS_REQUIRED) : 0);
		set_number(objective_values[2 * f + 1], "%d", forces[f] ? get_local_entity_int_value(forces[f], INT_TYPE_OBJECTIVE_SECTORS_HELD) : 0);
		set_number(loss_values[f][0], "%d", force_losses(forces[f], ARMED_FIXED_WING, 4));
		set_number(loss_values[f][1], "%d", force_losses(forces[f], ARMED_ROUTED_VEHICLE, 2));
		set_number(loss_values[f][2], "%d", force_losses(forces[f], ARMED_SHIP_VEHICLE, 2));
	}

	// Only the player's force is asked for its share; the enemy's is derived from it. Without that
	// force the bar stands at an even split.
	bar_fraction = clamp_status_strength_fraction(own ? get_local_entity_float_value(own, FLOAT_TYPE_FORCE_PERCENTAGE) : 0.5f);
	const int allied = get_status_allied_strength_percent(bar_fraction);
	set_number(allied_value, "%d%%", allied);
	set_number(enemy_value, "%d%%", 100 - allied);

	int target = 0;
	const int allied_shown = first_balance_target(own, &target);
	// Without a target, both the mark and its label are hidden and their old positions don't
	// matter.
	set_ui_object_drawable(allied_mark, allied_shown);
	set_ui_object_drawable(allied_target_text, allied_shown);
	if (allied_shown)
	{
		const int x = get_status_allied_target_mark_x(target);
		set_ui_object_x(allied_mark, (float)x);
		set_number(allied_target_text, "Target %d%%", target);
		set_ui_object_x(allied_target_text, (float)(x + 8));
	}
	// Reuses target, which still holds the allied value if the enemy has none; it is read only
	// when enemy_shown is set.
	const int enemy_shown = first_balance_target(enemy, &target);
	set_ui_object_drawable(enemy_mark, enemy_shown);
	set_ui_object_drawable(enemy_target_text, enemy_shown);
	if (enemy_shown)
	{
		const int x = get_status_enemy_target_mark_x(target);
		set_ui_object_x(enemy_mark, (float)x);
		set_number(enemy_target_text, "Target %d%%", target);
		// The width is measured in the current UI font, so the label's font is selected first,
		// after its new text is set. The label then ends 8 pixels left of the mark: with the mark
		// at 400 and a width of 60 it starts at 332.
		set_ui_font(get_ui_object_font(enemy_target_text));
		const int width = (int)get_ui_font_string_width(get_ui_object_text(enemy_target_text));
		set_ui_object_x(enemy_target_text, (float)(x - width - 8));
	}
	set_ui_object_redraw(status_screen, 1);
}

// Needs the session but no base, so the clock goes on when update_status_page returns early.
void update_status_page_clock(void)
{
	if (!session_entity || !status_screen)
		return;
	int hours, minutes, seconds;
	convert_seconds_to_int_clock_time(get_local_entity_float_value(session_entity, FLOAT_TYPE_ELAPSED_TIME_OF_DAY), &hours, &minutes, &seconds);
	char text[96];
	std::snprintf(text, sizeof text, "Time elapsed: %d days %02d:%02d:%02d", get_local_entity_int_value(session_entity, INT_TYPE_ELAPSED_DAYS),
		hours, minutes, seconds);
	set_ui_object_text(elapsed_text, text);
	show_planner_tour_of_duty_clock(tour_clock);
}

void status_page_back_button(ui_object *button, int event)
{
	notify_front_end_button(button, event, FRONT_END_BACK_BUTTON, [](ui_object *) { push_base_page(); });
}

// A base without a picture leaves the screen's present graphic in place. status_screen is passed
// on unchecked, so the page must have been created.
void set_status_page_background(void)
{
	if (void *picture = get_planner_base_background())
		set_ui_object_graphic(status_screen, picture);
}

void push_status_page(void)
{
	if (status_screen)
		push_ui_screen(status_screen);
}

// Must stay paired with remove_status_page_update_functions, which names the same two functions;
// an update added here has to be added there.
void register_status_page_update_functions(void)
{
	register_planner_update_function(update_status_page, 5.0f, 0.0f);
	register_planner_update_function(update_status_page_clock, 1.0f, 0.0f);
}

void remove_status_page_update_functions(void)
{
	unregister_update_function(update_status_page);
	unregister_update_function(update_status_page_clock);
}

// Does nothing before the page is created, when tour_clock is still null.
void refresh_status_page(void)
{
	if (tour_clock)
		set_ui_object_drawable(tour_clock, planner_tour_of_duty_shown());
}
