// The pilots' texts over the 3D view and in the end-of-game lists: the kills table and
// the session title with its blinking prompt.

#include <cmath>
#include <cstdio>

#include "engine/graphics/screens.h"
#include "engine/system/timing.h"
#include "engine/ui/ui_font.h"
#include "engine/ui/ui_types.h"
#include "source/global/front_end_sessions.h"
#include "source/entity/special/pilot/pilot.h"

namespace {

// Turns the kills table into list box lines or into text over the 3D view, and draws the session
// title and prompt, placed by fixed offsets from the caller's draw area. The two draw functions
// share one blink timer. A flag keeps it from moving twice in a frame: the table's draw sets the
// flag, and the prompt's draw, coming after it, reads and clears it.
const int PROMPT_FONT = 30;
const int SIDE_1_FONT = 31;
const int OTHER_SIDE_FONT = 32;
// The timer runs from 0 to 1 and wraps, so the prompt shows for about two thirds of a cycle: at
// 0.5 it is drawn, at 0.7 it is not.
const float PROMPT_VISIBLE_PART = 0.666f;

// the table's draw moves the blink timer on; the prompt does when drawn alone
int blink_moved_by_table;

void draw_text_right_aligned(const char *text, float right, float y)
{
	draw_ui_font_string(text, right - get_ui_font_string_width(text), y);
}

void draw_text_centred(const char *text, float centre, float y)
{
	draw_ui_font_string(text, centre - get_ui_font_string_width(text) * 0.5f, y);
}

void advance_blink_timer(void)
{
	set_pilot_blink_timer(get_pilot_blink_timer() + delta_time);
}

}  // namespace

void add_pilot_kills_table_to_list(ui_object *list_box, ui_object *second_list_box)
{
	for (const pilot_kills_entry &e : pilot_kills_table)
	{
		if (!e.valid)
			continue;
		// The 16 extra bytes hold the separator, a sign, up to ten digits and the terminator.
		char text[PILOT_NAME_SIZE + 16];
		std::snprintf(text, sizeof text, "%s: %d", e.name, e.kills);
		if (e.side == 1)
			add_ui_list_box_item(text, list_box, 0, SIDE_1_FONT);
		else
			add_ui_list_box_item(text, second_list_box, 0, OTHER_SIDE_FONT);
	}
}

void draw_pilot_kills_table(const pilot_draw_area *area)
{
	screen *s = get_active_screen();
	// Leaving here moves neither timer nor flag, so the prompt's draw advances the timer itself.
	if (!s || !lock_screen(s))
		return;
	for (int i = 0; i < PILOT_KILLS_TABLE_SIZE; i++)
	{
		const pilot_kills_entry &e = pilot_kills_table[i];
		if (!e.valid)
			continue;
		set_ui_font(e.side == 1 ? SIDE_1_FONT : OTHER_SIDE_FONT);
		char text[PILOT_NAME_SIZE + 16];
		std::snprintf(text, sizeof text, "%s : %d", e.name, e.kills);
		draw_text_right_aligned(text, area->centre_x, area->top + 180.0f + (float)i * (get_ui_font_height() + 1.0f));
	}
	unlock_screen(s);
	advance_blink_timer();
	blink_moved_by_table = 1;
}

void draw_session_title_and_prompt(const pilot_draw_area *area)
{
	if (!blink_moved_by_table)
		advance_blink_timer();
	blink_moved_by_table = 0;
	if (const char *title = get_front_end_session_functions().get_current_session_title())
		draw_text_centred(title, area->centre_x, area->top + 73.0f);
	if (get_pilot_blink_timer() < PROMPT_VISIBLE_PART)
	{
		set_ui_font(PROMPT_FONT);
		draw_text_centred("PRESS SPACE", area->centre_x, area->top + 420.0f);
	}
}
